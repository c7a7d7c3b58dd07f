// Cell elements: names, flags, placement from a library, shared cells.
#include <cmath>
#include <cstring>
#include "cellFixture.h"
#include "mdlCell.h"
#include "mdlElmdscr.h"
#include "qxCell.h"
#include "qxDgnModel.h"
#include "qxSharedCell.h"

using namespace celltest;

namespace {

// Gives each test an open drawing and an attached library parts.cel with the single cell Box. The
// library writer puts one line string through (0,0), (10,0) and (10,5) into it, and the
// coordinates expected below follow from those points.
struct Elements : CellFiles
{
    void SetUp() override
    {
        CellFiles::SetUp();
        writeLibrary(cells / "parts.cel", {{L"Box", true}});
        openDrawing();
        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, L"parts.cel", nullptr, false, false));
    }

    /* the shared definitions of the active file's dictionary */
    static int definitions(const wchar_t* name)
    {
        // Walks the dictionary model by file position. The false argument lets the lookup go on
        // from a position where no element starts, and each round continues one past the element
        // found, so an element is counted once and a null reference ends the walk.
        DgnModelRefP dict = mdlDgnFileObj_getDictionaryModel(mdlDgnFileObj_getMasterFile());
        int n = 0;
        for (UInt32 pos = 1; ElementRefP ref = dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(dict), pos, false);
             pos = elementRef_getFilePos(ref) + 1)
        {
            MSElementDescr* d = nullptr;
            // The type is tested first, so a descriptor is read for shared cell definitions alone.
            if (elementRef_getElementType(ref) == SHAREDCELL_DEF_ELM &&
                mdlElmdscr_read(&d, elementRef_getFilePos(ref), dict, 0, nullptr))
            {
                WChar found[QXCELL_NAME_SIZE];
                qxCell_extractName(found, &d->el);
                // Compares with case, unlike the library lookups, so the definition must carry the
                // name as the library spells it.
                n += wcscmp(found, name) == 0;
            }
            mdlElmdscr_freeAll(&d);
        }
        return n;
    }
};

// Both forms empty the output for an element that is no cell and report an error. The buffers
// start with a text, so that an output left untouched would show.
TEST(CellNames, ExtractNameOfCellsAndOthers)
{
    MSElement cell, line;
    DPoint3d o{0, 0, 0}, pts[2] = {{0, 0, 0}, {1, 1, 0}};
    ASSERT_EQ(SUCCESS, mdlCell_create(&cell, L"DOOR", &o, false));
    ASSERT_EQ(SUCCESS, mdlLine_create(&line, nullptr, pts));

    WChar name[QXCELL_NAME_SIZE] = L"old";
    EXPECT_EQ(0, qxCell_extractName(name, &cell));
    EXPECT_STREQ(L"DOOR", name);
    int st = qxCell_extractName(name, &line);
    EXPECT_NE(0, st);
    EXPECT_NE(QX_ERROR, st);     // the host's own failure
    EXPECT_STREQ(L"", name);
    // Null arguments give the wrapper's own error code, which the test above keeps apart from the
    // host's.
    EXPECT_EQ(QX_ERROR, qxCell_extractName(nullptr, &cell));
    EXPECT_EQ(QX_ERROR, qxCell_extractName(name, nullptr));

    char nameA[QXCELL_NAME_SIZE] = "old";
    EXPECT_EQ(0, qxCell_extractNameA(nameA, &cell));
    EXPECT_STREQ("DOOR", nameA);
    EXPECT_NE(0, qxCell_extractNameA(nameA, &line));
    EXPECT_STREQ("", nameA);
}

// The point cell flag is given at creation and the annotation bit by writing the byte, so each can
// be seen to leave the other alone. 0x02 sets just the neighbouring bit and must not count, while
// 0xFF shows that the other bits do not hide bit zero.
TEST(CellFlags, AnnotationIsBitZeroOfByte110AndPointCellBitZeroOf108)
{
    MSElement cell;
    DPoint3d o{0, 0, 0};
    struct { UInt8 byte110; bool pointCell; bool annotation; } cases[] = {
        {0x00, false, false}, {0x01, true, true}, {0x02, false, false}, {0xFF, true, true}};
    for (auto& c : cases)
    {
        ASSERT_EQ(SUCCESS, mdlCell_create(&cell, L"A", &o, c.pointCell));
        cell.bytes[110] = c.byte110;
        EXPECT_EQ(c.annotation, qxCell_isAnnotationCell(&cell)) << int(c.byte110);
        EXPECT_EQ(c.pointCell, mdlCell_isPointCell(&cell)) << int(c.byte110);
    }
    EXPECT_FALSE(qxCell_isAnnotationCell(nullptr));
    EXPECT_FALSE(mdlCell_isPointCell(nullptr));
    EXPECT_EQ(QX_ERROR, qxCell_fixv7LevelMask(nullptr, nullptr, true));
}

// The name is given as "box" and finds "Box", so the lookup ignores case. The cell comes back as a
// header with the line string below it, already scaled and moved.
TEST_F(Elements, CellIsPlacedScaledAndRanged)
{
    MSElementDescr* cell = nullptr;
    DPoint3d origin{100, 200, 0}, scale{2, 2, 2};
    ASSERT_EQ(0, qxCell_getElmDscr(&cell, L"box", &origin, &scale, nullptr, 7, false, false, false));
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(CELL_HEADER_ELM, mdlElement_getType(&cell->el));
    ASSERT_NE(nullptr, cell->h.firstElem);
    EXPECT_EQ(LINE_STRING_ELM, mdlElement_getType(&cell->h.firstElem->el));

    DRange3d range;
    ASSERT_EQ(SUCCESS, mdlElement_extractRange(&range, &cell->el));
    EXPECT_DOUBLE_EQ(100, range.low.x);
    EXPECT_DOUBLE_EQ(200, range.low.y);
    // The far corner (10,5) is scaled by 2 to (20,10) and then moved by (100,200), which gives
    // (120,210). Moving before scaling would give (220,410).
    EXPECT_DOUBLE_EQ(120, range.high.x);
    EXPECT_DOUBLE_EQ(210, range.high.y);

    DPoint3d at, shape, sc;
    RotMatrix rot;
    WChar name[QXCELL_NAME_SIZE];
    EXPECT_EQ(0, qxCell_extract(&at, &shape, &rot, &sc, name, QXCELL_NAME_SIZE, &cell->el));
    EXPECT_STREQ(L"Box", name);
    EXPECT_DOUBLE_EQ(100, at.x);
    EXPECT_DOUBLE_EQ(2, sc.x);
    // The shape is the scaled extent without the origin: 10 * 2 = 20.
    EXPECT_DOUBLE_EQ(20, shape.x);
    EXPECT_EQ(QX_ERROR, qxCell_extract(nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(0, qxCell_setRange(cell, nullptr));
    // A null cell is accepted here as nothing to do, while qxCell_extract reports a null element
    // as an error.
    EXPECT_EQ(0, qxCell_setRange(nullptr, nullptr));
    mdlElmdscr_freeAll(&cell);

    // An unknown cell, a missing name and a missing output all end in the same error code.
    EXPECT_EQ(QX_ERROR, qxCell_getElmDscr(&cell, L"Missing", nullptr, nullptr, nullptr, 0, false, false, false));
    EXPECT_EQ(QX_ERROR, qxCell_getElmDscr(&cell, nullptr, nullptr, nullptr, nullptr, 0, false, false, false));
    EXPECT_EQ(QX_ERROR, qxCell_getElmDscr(nullptr, L"Box", nullptr, nullptr, nullptr, 0, false, false, false));
}

// Places the same shared cell twice. The first round has to create the definition in the
// dictionary model and the second has to reuse it, so the count is 1 after both.
TEST_F(Elements, SharedFlagGivesAnInstanceWithOneDefinitionInTheActiveFile)
{
    DPoint3d origin{5, 6, 0};
    // A quarter turn about z, which takes the x axis to the y axis; its entry [1][0] is the 1
    // looked for in the extracted rotation.
    RotMatrix quarter{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    for (int round = 0; round < 2; ++round)
    {
        MSElementDescr* inst = nullptr;
        ASSERT_EQ(0, qxCell_getElmDscrExt(&inst, L"Box", &origin, nullptr, &quarter, 0, true, false, false, nullptr,
                                          false));
        ASSERT_NE(nullptr, inst);
        EXPECT_EQ(SHARED_CELL_ELM, mdlElement_getType(&inst->el));
        DPoint3d at;
        RotMatrix rot;
        WChar name[QXCELL_NAME_SIZE];
        SCOverride over{1};
        EXPECT_EQ(0, qxSharedCell_extract(&at, nullptr, &rot, nullptr, &over, name, QXCELL_NAME_SIZE, &inst->el,
                                          nullptr));
        EXPECT_STREQ(L"Box", name);
        EXPECT_DOUBLE_EQ(5, at.x);
        EXPECT_NEAR(1, rot.form3d[1][0], 1e-12);
        mdlElmdscr_freeAll(&inst);
        EXPECT_EQ(1, definitions(L"Box")) << round;
    }
    UInt32 position = 0;
    DgnModelRefP model = nullptr;
    // The search ignores case, and the position it gives is valid in the model it gives, here the
    // dictionary model.
    EXPECT_EQ(SUCCESS, mdlSharedCell_find(&position, &model, L"BOX", SHAREDCELL_SEARCH_ACTIVE));
    EXPECT_NE(0u, position);
    EXPECT_EQ(mdlDgnFileObj_getDictionaryModel(mdlDgnFileObj_getMasterFile()), model);
    // the definition holds the cell's elements in the cell's own coordinates
    MSElementDescr* def = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&def, position, model, 0, nullptr));
    ASSERT_NE(nullptr, def->h.firstElem);
    DPoint3d second;
    // Skips the first vertex, three doubles of 8 bytes, to copy out the second. It is still (10,0)
    // as the library has it; had the placement gone into the definition, the turn and the origin
    // (5,6) would have made it (5,16).
    std::memcpy(&second, def->h.firstElem->el.bytes + 112 + 24, sizeof second);
    EXPECT_NEAR(10, second.x, 1e-9);
    EXPECT_NEAR(0, second.y, 1e-9);
    mdlElmdscr_freeAll(&def);
    EXPECT_EQ(QX_ERROR, qxSharedCell_extract(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr));

    // without the shared flag the Ext form gives a plain cell
    MSElementDescr* cell = nullptr;
    // Origin, scale and rotation may all be null.
    ASSERT_EQ(0, qxCell_getElmDscrExt(&cell, L"Box", nullptr, nullptr, nullptr, 0, false, false, false, nullptr, false));
    EXPECT_EQ(CELL_HEADER_ELM, mdlElement_getType(&cell->el));
    mdlElmdscr_freeAll(&cell);
}

// Placing a shared instance leaves a definition in the drawing, and detaching the library then
// makes that definition the one place where Box can be found.
TEST_F(Elements, FindCellExtFallsBackToSharedDefinitions)
{
    MSElementDescr* inst = nullptr;
    ASSERT_EQ(0, qxCell_getElmDscrExt(&inst, L"Box", nullptr, nullptr, nullptr, 0, true, false, false, nullptr, false));
    mdlElmdscr_freeAll(&inst);
    ASSERT_EQ(0, qxCell_detachLibrary());

    DgnFileP library = nullptr;
    UInt32 definition = 0;
    DgnModelRefP model = nullptr;
    // The fourth argument switches the fallback on: without it the cell is not found, and with it
    // a missing definition output is an error. When both outputs are given the call succeeds, and
    // library stays null because the cell comes from the drawing and not from a library file.
    EXPECT_EQ(MDLERR_NOTFOUND, qxCell_findCellExt(L"Box", &library, 1, false, nullptr, nullptr, 0));
    EXPECT_EQ(QX_ERROR, qxCell_findCellExt(L"Box", &library, 1, true, nullptr, &model, 0));
    EXPECT_EQ(0, qxCell_findCellExt(L"Box", &library, 1, true, &definition, &model, 0));
    EXPECT_EQ(nullptr, library);
    EXPECT_NE(0u, definition);
    EXPECT_EQ(mdlDgnFileObj_getDictionaryModel(mdlDgnFileObj_getMasterFile()), model);
}

// Gives a cell model a global origin, saves the library and places the cell with the flag that
// applies that origin.
TEST_F(Elements, GlobalOriginMovesThePlacementInTheActiveUnits)
{
    writeLibrary(cells / "offset.cel", {{L"Offset", true}});
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_open(&f, (cells / "offset.cel").wstring().c_str(), false));
        DgnModelRefP ref = nullptr;
        ASSERT_EQ(SUCCESS, mdlModelRef_createWorkingByName(&ref, f, L"Offset", false, false));
        ModelInfo info;
        ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, ref));
        info.globalOrigin = {3000, 0, 0};    // 3 master units of the cell model
        info.uorPerSub = 1;
        ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(ref, &info));
        // The working model is released before the file is saved and freed, and the file is closed
        // before the library is attached, so the attach sees the saved origin.
        mdlModelRef_freeWorking(ref);
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }
    ASSERT_EQ(0, qxCell_attachLibrary(nullptr, L"offset.cel", nullptr, false, false));
    double activeUors = mdlModelRef_getUorPerMaster(mdlModelRef_getActive());
    MSElementDescr* cell = nullptr;
    DPoint3d origin{1, 0, 0};
    ASSERT_EQ(0, qxCell_getElmDscr(&cell, L"Offset", &origin, nullptr, nullptr, 0, false, true, false));
    DPoint3d at;
    ASSERT_EQ(0, qxCell_extract(&at, nullptr, nullptr, nullptr, nullptr, 0, &cell->el));
    // The offset is carried over as 3 master units and not as 3000 raw units. If the drawing had
    // 10000 units to the master unit, the cell placed at x = 1 would land at 30001.
    EXPECT_DOUBLE_EQ(1 + 3 * activeUors, at.x);
    mdlElmdscr_freeAll(&cell);
}

// Adds a tag beside the line string in the Box model and expects it in a chain of its own, or
// dropped when no output for tags is given.
TEST_F(Elements, TagsComeAsTheirOwnChainOnlyWhenAsked)
{
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_open(&f, (cells / "parts.cel").wstring().c_str(), false));
        DgnModelRefP ref = nullptr;
        ASSERT_EQ(SUCCESS, mdlModelRef_createWorkingByName(&ref, f, L"Box", false, false));
        MSElement tag{};
        tag.bytes[0] = ATTRIBUTE_ELM;
        // Byte 3 is the high byte of a 16-bit flag word stored low byte first, hence the shift by
        // 8.
        tag.bytes[3] = ELMHDR_GRAPHIC >> 8;
        // Both lengths count 16-bit words, so 56 stands for the 112 bytes.
        tag.bytes[4] = tag.bytes[8] = 56;     // 112 bytes, no linkages
        tag.bytes[12] = 64;
        ASSERT_NE(0u, mdlElement_addByModelRef(&tag, ref));
        mdlModelRef_freeWorking(ref);
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }
    // SetUp has already attached parts.cel, so it is closed here to have the next attach read the
    // file that now holds the tag.
    hostTesting::closeCellLibraries();
    ASSERT_EQ(0, qxCell_attachLibrary(nullptr, L"parts.cel", nullptr, false, false));
    MSElementDescr *cell = nullptr, *tags = nullptr;
    ASSERT_EQ(0, qxCell_getElmDscrWithTags(&cell, &tags, L"Box", nullptr, nullptr, nullptr, 0, false, false, false,
                                           nullptr, false));
    ASSERT_NE(nullptr, tags);
    EXPECT_EQ(ATTRIBUTE_ELM, mdlElement_getType(&tags->el));
    EXPECT_EQ(nullptr, tags->h.next);
    ASSERT_NE(nullptr, cell->h.firstElem);
    EXPECT_EQ(nullptr, cell->h.firstElem->h.next);     // the tag is no component
    // The tags are not linked to the cell, so the caller frees two descriptors.
    mdlElmdscr_freeAll(&tags);
    mdlElmdscr_freeAll(&cell);
    ASSERT_EQ(0, qxCell_getElmDscrWithTags(&cell, nullptr, L"Box", nullptr, nullptr, nullptr, 0, false, false, false,
                                           nullptr, false));
    EXPECT_EQ(nullptr, cell->h.firstElem->h.next);
    mdlElmdscr_freeAll(&cell);
}

// Reaches one new element by file position and by id and expects the same reference both ways.
TEST_F(Elements, ModelsByPositionAndId)
{
    MSElement line;
    DPoint3d pts[2] = {{0, 0, 0}, {1, 1, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&line, nullptr, pts));
    UInt32 pos = mdlElement_add(&line);
    ASSERT_NE(0u, pos);
    DgnModelP model = qxDgnModel_getActive();
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(model, qxDgnModel_getFromModelRef(mdlModelRef_getActive()));
    ElementRefP ref = qxDgnModel_findElemByFilePos(model, pos, true);
    ASSERT_NE(nullptr, ref);
    EXPECT_EQ(ref, qxDgnModel_findElemByID(model, elementRef_getElemID(ref)));
    // With true the position must be exactly that of an element, so one past it finds nothing.
    EXPECT_EQ(nullptr, qxDgnModel_findElemByFilePos(model, pos + 1, true));
    EXPECT_EQ(nullptr, qxDgnModel_findElemByID(model, 999999));
}

} // namespace

namespace {

// A cell name longer than any cell's is looked for whole: cut, it found the cell of the
// 511-character name, and placed that one.
TEST_F(CellFiles, ACellNameLongerThanAnyCellsFindsNothing)
{
    // The second case adds one letter to this name, so its first 511 characters equal the cell in
    // the library. A lookup that cut the name would find that cell.
    const std::wstring longest(511, L'C');
    writeLibrary(cells / "long.cel", {{longest.c_str(), true}});
    openDrawing();
    ASSERT_EQ(0, qxCell_attachLibrary(nullptr, L"long.cel", nullptr, false, false));
    struct Case
    {
        std::wstring name;
        bool         found;
    } cases[] = {
        {longest, true},
        {longest + L"X", false},
    };
    for (const Case& c : cases)
    {
        // Labels a failure with the length, since the names themselves are hundreds of equal
        // letters.
        SCOPED_TRACE(c.name.size());
        EXPECT_EQ(c.found, qxCell_existsInLibrary(c.name.c_str()));
        DgnFileP library = nullptr;
        EXPECT_EQ(c.found ? 0 : MDLERR_NOTFOUND, qxCell_findCell(c.name.c_str(), &library, CELL_SEARCH_ACTIVE));
        EXPECT_EQ(c.found, library != nullptr);
        UInt32 definition = 0;
        DgnModelRefP model = nullptr;
        // The fallback to shared definitions is on, but the new drawing has none of this name, so
        // it cannot turn a miss into a hit.
        EXPECT_EQ(c.found, qxCell_findCellExt(c.name.c_str(), nullptr, CELL_SEARCH_ACTIVE, true, &definition, &model,
                                              SHAREDCELL_SEARCH_ACTIVE) == 0);
        MSElementDescr* cell = nullptr;
        DPoint3d origin{0, 0, 0};
        // A failed search reports not found, while a failed placement reports the general error
        // and leaves the descriptor null.
        EXPECT_EQ(c.found ? 0 : QX_ERROR,
                  qxCell_getElmDscr(&cell, c.name.c_str(), &origin, nullptr, nullptr, 0, false, false, false));
        EXPECT_EQ(c.found, cell != nullptr);
        mdlElmdscr_freeAll(&cell);
    }
}

} // namespace
