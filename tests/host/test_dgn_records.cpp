// Element records: the stored layout, fixed sizes, linkages, descriptors and bit masks.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <vector>
#include <string>
#include "mdlCell.h"
#include "mdlText.h"
#include "test_dgn_fixture.h"

using namespace dgntest;

namespace {

// The value is put together byte by byte with the low byte first, so neither alignment nor the
// byte order of the host matters. The bytes 34 12 give 0x1234.
UInt16 u16(const MSElement& el, int at) { return UInt16(el.bytes[at] | el.bytes[at + 1] << 8); }
// The lower 16 bits come first, as the bytes do in u16.
UInt32 u32(const MSElement& el, int at) { return UInt32(u16(el, at)) | UInt32(u16(el, at + 2)) << 16; }

// The empty class adds nothing to DgnFixture but gives these tests a suite name of their own.
class DgnRecords : public DgnFixture {};

/* a cell "BOX" of three lines, validated by the caller */
MSElementDescr* threeLineCell()
{
    MSElement hdr, comp;
    DPoint3d o{0, 0, 0};
    MSElementDescr* cell = nullptr;
    if (mdlCell_create(&hdr, L"BOX", &o, false) != SUCCESS || mdlElmdscr_new(&cell, nullptr, &hdr) != SUCCESS)
        return nullptr;
    for (int i = 0; i < 3; ++i)
    {
        // The lines run from (i, 0) to (i + 1, 5), so the three together span x from 0 to 3 and y
        // from 0 to 5. The range test further down expects those upper bounds.
        DPoint3d pts[2] = {{double(i), 0, 0}, {double(i) + 1, 5, 0}};
        mdlLine_create(&comp, nullptr, pts);
        if (mdlElmdscr_appendElement(cell, &comp) != SUCCESS)
        {
            // A half-built cell is freed here, so the caller gets either a complete cell to free
            // or null with nothing to clean up.
            mdlElmdscr_freeAll(&cell);
            return nullptr;
        }
    }
    return cell;
}

TEST_F(DgnRecords, RecordsHaveTheFixedSizesOfTheirTypeAndDimension)
{
    MSElement el;
    DPoint3d pts[2] = {{0, 0, 0}, {10, 5, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
    EXPECT_EQ(152u, mdlElement_size(&el));
    ASSERT_EQ(SUCCESS, mdlCell_create(&el, L"DOOR", &pts[0], false));
    EXPECT_EQ(256u, mdlElement_size(&el));

    // The create calls here are given no model and follow the active one, so activating model2d
    // turns the same calls into 2-D records.
    ASSERT_EQ(SUCCESS, mdlModelRef_activateAndDisplay(model2d));
    ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
    // This is 16 bytes less than in 3-D: the two end points each lose a z of 8 bytes.
    EXPECT_EQ(136u, mdlElement_size(&el));
    EXPECT_FALSE(u16(el, 40) & ELMPROP_3D);
    ASSERT_EQ(SUCCESS, mdlCell_create(&el, L"DOOR", &pts[0], false));
    EXPECT_EQ(192u, mdlElement_size(&el));

    // These records get their dimension from the argument. The 2-D model is still active here, and
    // the rows marked true must come out as 3-D all the same.
    struct { int type; bool d3; UInt32 bytes; } table[] = {
        {BSPLINE_CURVE_ELM, true, 120}, {BSPLINE_POLE_ELM, false, 136}, {CONE_ELM, true, 208},
        {BSURF_BOUNDARY_ELM, true, 56}, {BSPLINE_KNOT_ELM, false, 40}, {SURFACE_ELM, true, 120},
    };
    for (auto& c : table)
    {
        ASSERT_EQ(SUCCESS, mdlElement_createRecord(&el, c.type, c.d3, true));
        EXPECT_EQ(c.bytes, mdlElement_size(&el)) << "type " << c.type;
        EXPECT_EQ(c.type, mdlElement_getType(&el));
    }
}

TEST_F(DgnRecords, HeaderFieldsLieAtTheirStoredPlaces)
{
    MSElement el;
    DPoint3d pts[2] = {{0, 0, 0}, {1, 1, 1}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
    UInt32 color = 7, weight = 3;
    Int32 style = STYLE_BYLEVEL;
    LevelId level = 70;
    int cls = 2;
    mdlElement_setSymbology(&el, &color, &weight, &style);
    mdlElement_setProperties(&el, &level, nullptr, &cls, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The record is added and read back, so the checks below see what the file stores and not just
    // the buffer that was filled in.
    UInt32 pos = mdlElement_add(&el);
    ASSERT_NE(0u, pos);
    MSElement back;
    ASSERT_EQ(SUCCESS, mdlElement_read(&back, nullptr, pos));
    EXPECT_EQ(LINE_ELM, u16(back, 0));
    EXPECT_EQ(ELMHDR_GRAPHIC, u16(back, 2));
    EXPECT_EQ(76u, u32(back, 4));                 // 152 bytes in words
    EXPECT_EQ(76u, u32(back, 8));                 // no linkages
    EXPECT_EQ(70u, u32(back, 12));
    EXPECT_NE(0u, mdlElement_getID(&back));
    // The bound also tells the unit: the same time in seconds would be near 1.6e9 and fail.
    EXPECT_GT(back.ehdr.lastModified, 1.6e12);    // milliseconds of this century
    // The class shares its field with the property flags: it sits in the low bits as 2, next to
    // the 3-D flag.
    EXPECT_EQ(ELMPROP_3D | 2, u16(back, 40));
    // STYLE_BYLEVEL is expected in the record as this value and not as a small style number.
    EXPECT_EQ(0x7FFFFFFFu, u32(back, 44));
    EXPECT_EQ(3u, u32(back, 48));
    EXPECT_EQ(7u, u32(back, 52));
}

TEST_F(DgnRecords, TypeBodiesHoldWhatTheProductReads)
{
    MSElement el;
    DPoint3d o{1, 2, 3};
    ASSERT_EQ(SUCCESS, mdlText_create(&el, nullptr, L"ABC", &o, nullptr, 2, 3, 42, 0));
    EXPECT_EQ(42u, u32(el, 104));                  // font
    EXPECT_EQ(3, u16(el, 110));                    // character count
    // The three characters take two bytes each after the 208 bytes of the rest, whatever the size
    // of MSWChar in memory.
    EXPECT_EQ(208u + 6, mdlElement_size(&el));
    ASSERT_EQ(SUCCESS, mdlTextNode_create(&el, nullptr, &o, nullptr, 9, 1.5));
    EXPECT_EQ(9u, u32(el, 112));
    ASSERT_EQ(SUCCESS, mdlDim_create(&el, nullptr, 1, 0x1111, 0x2222, &o, 1));
    // Two different values are used so that swapped fields would show.
    EXPECT_EQ(0x1111, u16(el, 104));
    EXPECT_EQ(0x2222, u16(el, 106));
    ASSERT_EQ(SUCCESS, mdlCell_create(&el, L"DOOR", &o, false));
    MSWChar name[32];
    ASSERT_EQ(SUCCESS, mdlCell_extractName(name, 32, &el));
    EXPECT_STREQ(L"DOOR", name);
}

TEST_F(DgnRecords, CellFieldsOfARecordTooShortAreRefused)
{
    DPoint3d o{1, 2, 3};
    MSElement cell, shared;
    ASSERT_EQ(SUCCESS, mdlCell_create(&cell, L"DOOR", &o, false));        // 3-D: 256 bytes
    ASSERT_EQ(SUCCESS, mdlSharedCell_create(&shared, L"DOOR", &o, 2.0));  // scale at 168
    // The column name is the status expected from mdlCell_extractName and extract the one from the
    // full extraction. They differ where the cut lies behind the name: the name can still be read,
    // but the record as a whole is refused.
    struct { const MSElement* model; UInt32 bytes; StatusInt name, extract; } cases[] = {
        {&cell, 256, SUCCESS, SUCCESS},
        {&cell, 238, SUCCESS, MDLERR_BADELEMENT},            // the transform is cut
        {&cell, 166, SUCCESS, MDLERR_BADELEMENT},            // the origin is cut
        {&cell, 142, MDLERR_BADELEMENT, MDLERR_BADELEMENT},  // the name is cut
        {&cell, 32, MDLERR_BADELEMENT, MDLERR_BADELEMENT},
        {&shared, 176, SUCCESS, SUCCESS},
        {&shared, 174, SUCCESS, MDLERR_BADELEMENT},          // the scale is cut
        {&shared, 142, MDLERR_BADELEMENT, MDLERR_BADELEMENT},
    };
    for (auto& c : cases)
    {
        // The cut is made on a copy, so cell and shared stay whole for the next rows.
        MSElement el = *c.model;
        // The length is stored in 16-bit words with the low byte first, so bytes / 2 gives the low
        // byte and bytes / 512 the next one. For 238 bytes that is 119 and 0.
        el.bytes[4] = UInt8(c.bytes / 2), el.bytes[5] = UInt8(c.bytes / 512);
        // The attribute offset is set to the same length, so the shortened record claims no
        // linkages. An offset past its end would be a second error and hide the one under test.
        el.bytes[8] = el.bytes[4], el.bytes[9] = el.bytes[5];
        MSWChar name[16];
        DPoint3d origin, scale, shape[8];
        RotMatrix rotation;
        EXPECT_EQ(c.name, mdlCell_extractName(name, 16, &el)) << c.bytes;
        if (mdlElement_getType(&el) == CELL_HEADER_ELM)
        {
            EXPECT_EQ(c.extract, mdlCell_extract(&origin, nullptr, &rotation, &scale, name, 16, &el)) << c.bytes;
            // asked for the name alone, the record is still checked whole
            EXPECT_EQ(c.extract, mdlCell_extract(nullptr, nullptr, nullptr, nullptr, name, 16, &el)) << c.bytes;
        }
        else
            EXPECT_EQ(c.extract, mdlSharedCell_extract(&origin, shape, &rotation, &scale, nullptr, name, 16, &el, nullptr))
                << c.bytes;
    }
}

/* a cell "DOOR" at (5,5,0) over one line, ranged */
MSElementDescr* doorCell(DPoint3d from, DPoint3d to)
{
    MSElement hdr, el;
    // The origin is kept apart from the line's end points, so a mix-up of absolute and
    // cell-relative coordinates shows in the results.
    DPoint3d  o{5, 5, 0};
    mdlCell_create(&hdr, L"DOOR", &o, false);
    MSElementDescr* cell = nullptr;
    mdlElmdscr_new(&cell, nullptr, &hdr);
    DPoint3d pts[2] = {from, to};
    mdlLine_create(&el, nullptr, pts);
    mdlElmdscr_appendElement(cell, &el);
    // The range is set after the line is appended, because it has to take in the components. The
    // caller frees the cell.
    mdlCell_setRange(cell, nullptr);
    return cell;
}

TEST_F(DgnRecords, ASharedCellsShapeIsTheCornersOfItsRange)
{
    MSElementDescr* cell = doorCell({2, 3, -1}, {6, 9, 4});
    ASSERT_NE(nullptr, cell);
    MSElementDescr* instance = nullptr;
    ASSERT_EQ(SUCCESS, mdlSharedCell_fromCellHeader(&instance, cell, nullptr));
    DRange3d range;
    ASSERT_EQ(SUCCESS, mdlElement_extractRange(&range, &instance->el));
    // With an empty range the eight corners would fall together and the comparison below would
    // prove nothing about their order.
    ASSERT_LT(range.low.x, range.high.x);
    DPoint3d shape[8];
    ASSERT_EQ(SUCCESS, mdlSharedCell_extract(nullptr, shape, nullptr, nullptr, nullptr, nullptr, 0, &instance->el, nullptr));
    const DPoint3d l = range.low, h = range.high;
    // The corners go round the lower face first, starting at the low corner and going along x, and
    // then round the upper face in the same order.
    DPoint3d expected[8] = {{l.x, l.y, l.z}, {h.x, l.y, l.z}, {h.x, h.y, l.z}, {l.x, h.y, l.z},
                            {l.x, l.y, h.z}, {h.x, l.y, h.z}, {h.x, h.y, h.z}, {l.x, h.y, h.z}};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_DOUBLE_EQ(expected[i].x, shape[i].x) << i;
        EXPECT_DOUBLE_EQ(expected[i].y, shape[i].y) << i;
        EXPECT_DOUBLE_EQ(expected[i].z, shape[i].z) << i;
    }
    mdlElmdscr_freeAll(&instance);
    mdlElmdscr_freeAll(&cell);
}

TEST_F(DgnRecords, ASharedCellDropsToANewNormalCellPlacedAsTheInstance)
{
    // a definition "DOOR" of one line, made from a cell placed at (5,5)
    MSElementDescr* cell = doorCell({2, 3, 0}, {6, 9, 0});
    ASSERT_NE(nullptr, cell);
    ASSERT_EQ(SUCCESS, mdlSharedCell_makeSureDefExists(cell, nullptr));
    // its instance turned a quarter about z, on level 70, colour 3, written to the model
    const RotMatrix quarter = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    MSElementDescr* instance = nullptr;
    ASSERT_EQ(SUCCESS, mdlSharedCell_fromCellHeader(&instance, cell, &quarter));
    const LevelId level = 70;
    const UInt32  colour = 3;
    mdlElement_setProperties(&instance->el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mdlElement_setSymbology(&instance->el, &colour, nullptr, nullptr);
    const UInt32 at = mdlElmdscr_add(instance);
    ASSERT_NE(0u, at);
    mdlElmdscr_freeAll(&instance);
    // The instance is read back from the file, so the drop starts from an element that has a place
    // and an ID there.
    ASSERT_NE(0u, mdlElmdscr_read(&instance, at, model3d, 0, nullptr));
    // mdlElement_getFilePos takes the address of a model reference, hence the local copy.
    DgnModelRefP active = model3d;
    // The end of file is noted before the drop; finding it unchanged afterwards shows that nothing
    // was written.
    const UInt32 end = mdlElement_getFilePos(FILEPOS_EOF, &active);

    MSElementDescr* dropped = nullptr;
    ASSERT_EQ(SUCCESS, mdlSharedCell_drop(&dropped, instance, model3d));
    ASSERT_NE(nullptr, dropped);
    EXPECT_EQ(CELL_HEADER_ELM, mdlElement_getType(&dropped->el));
    MSWChar name[16];
    mdlCell_extractName(name, 16, &dropped->el);
    EXPECT_STREQ(L"DOOR", name);
    LevelId droppedLevel = 0;
    UInt32  droppedColour = 0;
    mdlElement_getProperties(&droppedLevel, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &dropped->el);
    mdlElement_getSymbology(&droppedColour, nullptr, nullptr, &dropped->el);
    // Level and colour were set on the instance and not on the definition, so finding them here
    // shows that the new header takes them from the instance.
    EXPECT_EQ(level, droppedLevel);
    EXPECT_EQ(colour, droppedColour);
    // The ID is 0 for the header and, below, for its line: the dropped cell is new and must not
    // carry the ID of the instance or of the definition.
    EXPECT_EQ(0u, mdlElement_getID(&dropped->el));
    ASSERT_NE(nullptr, dropped->h.firstElem);
    // The definition holds one line, so there must be one component and no sibling after it.
    EXPECT_EQ(nullptr, dropped->h.firstElem->h.next);
    EXPECT_EQ(0u, mdlElement_getID(&dropped->h.firstElem->el));
    // the line, relative to the cell's origin (-3,-2)..(1,4), turned and moved back to (5,5)
    DPoint3d line[2];
    int      count = 0;
    ASSERT_EQ(SUCCESS, mdlLinear_extract(line, &count, &dropped->h.firstElem->el, model3d));
    ASSERT_EQ(2, count);
    // (-3, -2) turns to (2, -3) and lands at (7, 2) once the origin (5, 5) is added. (1, 4) turns
    // to (-4, 1) and lands at (1, 6).
    EXPECT_NEAR(7, line[0].x, 1e-9);
    EXPECT_NEAR(2, line[0].y, 1e-9);
    EXPECT_NEAR(1, line[1].x, 1e-9);
    EXPECT_NEAR(6, line[1].y, 1e-9);
    // the file is left as it was
    EXPECT_EQ(end, mdlElement_getFilePos(FILEPOS_EOF, &active));
    // The first entry of the stored record is its type, so the instance in the file must still be
    // a shared cell and not the dropped one.
    EXPECT_EQ(SHARED_CELL_ELM, recordAt(model3d, at)[0]);
    // freeAll also sets dropped back to null, which the last refusal below relies on when it
    // checks that nothing was handed out.
    mdlElmdscr_freeAll(&dropped);

    // refusals: no arguments, no instance, no definition
    EXPECT_EQ(MDLERR_BADARG, mdlSharedCell_drop(nullptr, instance, model3d));
    EXPECT_EQ(MDLERR_BADARG, mdlSharedCell_drop(&dropped, nullptr, model3d));
    // A normal cell header is no shared cell instance, so it counts as a bad argument.
    EXPECT_EQ(MDLERR_BADARG, mdlSharedCell_drop(&dropped, cell, model3d));
    MSElement      orphan;
    const DPoint3d o{5, 5, 0};
    ASSERT_EQ(SUCCESS, mdlSharedCell_create(&orphan, L"NOSUCH", &o, 1.0));
    MSElementDescr* undefined = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&undefined, nullptr, &orphan));
    // The instance itself is valid but no definition bears its name, which is reported as not
    // found and not as a bad argument.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlSharedCell_drop(&dropped, undefined, model3d));
    EXPECT_EQ(nullptr, dropped);
    mdlElmdscr_freeAll(&undefined);
    mdlElmdscr_freeAll(&instance);
    mdlElmdscr_freeAll(&cell);
}

TEST(DgnLinkages, TheLowByteHoldsTheLengthLessOneAndKeepsTheUserBit)
{
    // The low byte is words - 1, so 2 gives 01, 8 gives 07 and 256 gives FF. Lengths of 1, 257 and
    // -1 are refused, and wtf must then keep its old value, stray bits included.
    struct { int words; StatusInt status; UInt16 wtf; } table[] = {
        {0, SUCCESS, 0x1000}, {2, SUCCESS, 0x1001}, {8, SUCCESS, 0x1007}, {256, SUCCESS, 0x10FF},
        {1, MDLERR_BADARG, 0x1F33}, {257, MDLERR_BADARG, 0x1F33}, {-1, MDLERR_BADARG, 0x1F33}};
    for (auto& c : table)
    {
        LinkageHeader h{0x1F33, 0x1234};   // stray bits 8-11 are cleared with a new length
        EXPECT_EQ(c.status, mdlLinkage_setWords(&h, c.words)) << c.words;
        EXPECT_EQ(c.wtf, h.wtf) << c.words;
        if (c.status == SUCCESS)
        {
            // The length has to survive the round trip. A low byte of 0 reads back as 0 words and
            // not as 1, since the header alone takes two.
            EXPECT_EQ(c.words, mdlLinkage_getWords(&h)) << c.words;
        }
    }
    /* the watermark header form: 0x1003 OR'ed with words - 1 */
    LinkageHeader wm{UInt16(0x1003 | 7), 0x4EFF};
    // 0x1003 | 7 is 0x1007, whose low byte 7 stands for 8 words.
    EXPECT_EQ(8, mdlLinkage_getWords(&wm));
    LinkageHeader stray{0x0F05, 0};   // bits 8-11 carry no length
    // The low byte 5 gives 6 words; taking the bits above it into account would give a far larger
    // number.
    EXPECT_EQ(6, mdlLinkage_getWords(&stray));
}

TEST_F(DgnRecords, ALinkageOfLengthZeroIsSteppedOverAsFourWords)
{
    MSElement el;
    DPoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
    std::vector<UInt8> zero(8, 0);                 // header with a zero length, then 2 words
    reinterpret_cast<LinkageHeader*>(zero.data())->primaryID = 0x11;
    // A normal linkage goes behind the zero-length one, so finding it proves that the walk got
    // past the first.
    std::vector<UInt8> user = userLinkage(0x22, 3, 0xAB);
    ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(&el, int(zero.size()), zero.data()));
    ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(&el, int(user.size()), user.data()));
    EXPECT_EQ(SUCCESS, mdlElement_validate(&el, 0));
    const LinkageHeader* found = mdlLinkage_find(&el, 0x22);
    ASSERT_NE(nullptr, found);
    // The line's own data ends at byte 152, and the zero-length linkage is stepped over as 4 words
    // or 8 bytes, so the second one starts at 160. Stepping by its stated length of 0 would never
    // get there.
    EXPECT_EQ(152 + 8, reinterpret_cast<const UInt8*>(found) - el.bytes);
    EXPECT_EQ(nullptr, mdlLinkage_find(&el, 0x11));   // a zero-length linkage is never found

    // The call returns how many linkages it deleted. The zero-length one stays, which leaves 152 +
    // 8 bytes.
    EXPECT_EQ(1, mdlLinkage_deleteFromElement(&el, 0x22));
    EXPECT_EQ(152u + 8, mdlElement_size(&el));
}

TEST_F(DgnRecords, ALinkageRunningPastTheElementIsCorrupt)
{
    MSElement el;
    DPoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
    std::vector<UInt8> user = userLinkage(0x22, 3, 0);
    ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(&el, int(user.size()), user.data()));
    // The line ends at byte 152, so its first linkage header is there. It is changed in place to
    // make the record corrupt.
    auto* h = reinterpret_cast<LinkageHeader*>(el.bytes + 152);
    mdlLinkage_setWords(h, 9);                      // longer than the 5 words present
    EXPECT_EQ(MDLERR_BADELEMENT, mdlElement_validate(&el, 0));
    EXPECT_EQ(0u, mdlElement_add(&el));             // refused, nothing written
    el.ehdr.attrOffset = 100;                       // past the element's 81 words
    EXPECT_EQ(MDLERR_BADELEMENT, mdlElement_validate(&el, 0));
}

TEST_F(DgnRecords, LinkagesAreAppendedAndDeletedThroughADescriptor)
{
    MSElement el;
    DPoint3d pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    ASSERT_EQ(SUCCESS, mdlShape_create(&el, nullptr, pts, 3, 0));
    MSElementDescr* d = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &el));
    std::vector<UInt8> a = userLinkage(0x30, 2, 1), b = userLinkage(0x31, 6, 2);
    // The descriptor goes in by address and d is read anew after the call, so the call is free to
    // replace the descriptor. A pointer kept from before must not be used.
    ASSERT_EQ(SUCCESS, mdlLinkage_appendUsingDescr(&d, a.data()));
    ASSERT_EQ(SUCCESS, mdlLinkage_appendUsingDescr(&d, b.data()));
    // The local el never received the linkages, so it still gives the size of the bare shape.
    UInt32 base = mdlElement_size(&el);
    EXPECT_EQ(base + a.size() + b.size(), mdlElement_size(&d->el));
    // The offset counts 16-bit words and the size counts bytes, hence the division by 2.
    EXPECT_EQ(base / 2, d->el.ehdr.attrOffset);
    EXPECT_EQ(1, mdlLinkage_deleteUsingDescr(&d, 0x30));
    ASSERT_NE(nullptr, mdlLinkage_find(&d->el, 0x31));
    // The linkage 0x30 lay in front, so deleting it moves 0x31 down. The comparison shows that its
    // bytes came through unchanged.
    EXPECT_EQ(0, std::memcmp(mdlLinkage_find(&d->el, 0x31), b.data(), b.size()));
    mdlElmdscr_freeAll(&d);
    EXPECT_EQ(nullptr, d);
}

TEST_F(DgnRecords, CellDescriptorsValidateToCountsFlagsAndRange)
{
    MSElementDescr* cell = threeLineCell();
    ASSERT_NE(nullptr, cell);
    ASSERT_EQ(SUCCESS, mdlElmdscr_validate(cell, nullptr));
    // For a cell header, validation leaves the number of components at byte 104.
    EXPECT_EQ(3u, u32(cell->el, 104));
    EXPECT_TRUE(cell->h.isHeader);
    EXPECT_TRUE(u16(cell->h.firstElem->el, 2) & ELMHDR_COMPLEX);
    DRange3d r;
    ASSERT_EQ(SUCCESS, mdlElement_extractRange(&r, &cell->el));
    // The last of the three lines ends at (3, 5), which makes those the upper bounds of the
    // header's range.
    EXPECT_DOUBLE_EQ(3.0, r.high.x);
    EXPECT_DOUBLE_EQ(5.0, r.high.y);

    int visited = 0;
    // The lambda captures nothing, so that it can convert to a plain function pointer, and the
    // counter travels through the void pointer instead. It returns 0, and the whole walk is
    // expected to return 0 too.
    auto count = [](MSElementDescr*, void* p, int, UInt32, MSElementDescr*) { ++*static_cast<int*>(p); return 0; };
    MSElementDescr* dup = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_duplicate(&dup, cell));
    // The copy becomes the neighbour of cell, so there are now two cells of four elements each for
    // the two walks below.
    ASSERT_EQ(SUCCESS, mdlElmdscr_addToChain(cell, dup));
    EXPECT_EQ(0, mdlElmdscr_operation(cell, count, &visited, ELMD_ELEMENT));
    EXPECT_EQ(4, visited);                          // the header counts
    visited = 0;
    EXPECT_EQ(0, mdlElmdscr_operation(cell, count, &visited, ELMD_ALL));
    // ELMD_ALL follows the chain as well: two headers with three lines each make 8, where
    // ELMD_ELEMENT stopped after the first cell.
    EXPECT_EQ(8, visited);

    UInt32 pos = mdlElmdscr_add(cell);
    ASSERT_NE(0u, pos);
    ElementRefP top = dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(model3d), pos, true);
    ASSERT_NE(nullptr, top);
    EXPECT_EQ(3u, elementRef_getComponentCount(top));
    // pos + 1 is the first line, so this is the second one.
    ElementRefP comp1 = dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(model3d), pos + 2, true);
    EXPECT_EQ(top, elementRef_getParent(comp1));
    EXPECT_EQ(top, elementRef_getOutermostParent(comp1));

    MSElementDescr* back = nullptr;
    UInt32 readPos = 0;
    ASSERT_NE(0u, mdlElmdscr_read(&back, pos + 2, model3d, 0, &readPos));   // a component reads its cell
    // The read was given the position of a component, and readPos must name the header where the
    // cell really starts.
    EXPECT_EQ(pos, readPos);
    ASSERT_NE(nullptr, back->h.firstElem);
    // the read cell and a copy of it link their components both ways, in file order
    MSElementDescr* copy = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_duplicate(&copy, back));
    for (MSElementDescr* d : {back, copy})
    {
        // It starts at the header, and the increment inside the check below moves it to pos + 1,
        // pos + 2 and pos + 3 in turn.
        UInt32          at = pos;
        MSElementDescr* previous = nullptr;
        for (MSElementDescr* c = d->h.firstElem; c; previous = c, c = c->h.next)
        {
            EXPECT_EQ(d, c->h.myHeader);
            EXPECT_EQ(previous, c->h.previous);
            EXPECT_EQ(++at, elementRef_getFilePos(c->h.elementRef));
        }
        // This catches a list that is too short: with a component lost, at would stop before pos +
        // 3.
        EXPECT_EQ(pos + 3, at);
    }
    mdlElmdscr_freeAll(&copy);
    MSElementDescr* single = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_duplicateSingle(&single, back->h.firstElem->h.next));
    EXPECT_EQ(nullptr, single->h.firstElem);
    // The second component is the record at pos + 2, the same one as comp1, and its copy keeps the
    // ID.
    EXPECT_EQ(elementRef_getElemID(comp1), mdlElement_getID(&single->el));
    mdlElmdscr_freeAll(&single);
    mdlElmdscr_freeAll(&back);
    // The copy chained on earlier is not freed by name, because it goes along with cell.
    mdlElmdscr_freeAll(&cell);
}

/* Descriptors are not taken zero-filled from the heap: one made where freed blocks of its
   size were left full of other bytes holds only its links and record. */
TEST_F(DgnRecords, DescriptorsMadeOverDirtyFreedBlocksHoldOnlyTheirLinksAndRecord)
{
    MSElementDescr* cell = threeLineCell();
    ASSERT_NE(nullptr, cell);
    ASSERT_EQ(SUCCESS, mdlElmdscr_validate(cell, nullptr));
    MSElement hdr{}, comp{};
    // Just the bytes of the record are copied, since a descriptor is allocated to the length of
    // its record. Copying sizeof(MSElement) would read past the end of the block.
    std::memcpy(&hdr, &cell->el, mdlElement_size(&cell->el));
    std::memcpy(&comp, &cell->h.firstElem->el, mdlElement_size(&cell->h.firstElem->el));
    const UInt32 pos = mdlElmdscr_add(cell);
    ASSERT_NE(0u, pos);
    mdlElmdscr_freeAll(&cell);

    /* blocks of every size the descriptors take, written over and freed */
    const auto dirtyTheHeap = [&] {
        for (size_t record : {size_t(mdlElement_size(&hdr)), size_t(mdlElement_size(&comp))})
        {
            std::vector<void*> blocks;
            // The blocks of one size are all held before the first is freed; freeing them one by
            // one could hand out the same block 64 times.
            for (int i = 0; i < 64; ++i)
            {
                blocks.push_back(std::malloc(offsetof(MSElementDescr, el) + record));
                // The fill is nonzero, so a link or flag that is left unset cannot pass for null
                // or false.
                std::memset(blocks.back(), 0xA5, offsetof(MSElementDescr, el) + record);
            }
            for (void* b : blocks)
                std::free(b);
        }
    };
    for (int round = 0; round < 3; ++round)
    {
        dirtyTheHeap();
        MSElementDescr* back = nullptr;
        ASSERT_NE(0u, mdlElmdscr_read(&back, pos, model3d, 0, nullptr));
        EXPECT_EQ(nullptr, back->h.next);
        EXPECT_EQ(nullptr, back->h.previous);
        EXPECT_EQ(nullptr, back->h.myHeader);
        EXPECT_TRUE(back->h.isHeader);
        int             n = 0;
        MSElementDescr* previous = nullptr;
        for (MSElementDescr* c = back->h.firstElem; c; previous = c, c = c->h.next, ++n)
        {
            // A stray next pointer could make the list endless, so the loop is stopped at a fourth
            // component instead of running on.
            ASSERT_LT(n, 3);
            EXPECT_EQ(back, c->h.myHeader);
            EXPECT_EQ(previous, c->h.previous);
            EXPECT_EQ(nullptr, c->h.firstElem);
            EXPECT_FALSE(c->h.isHeader);
            EXPECT_EQ(pos + 1 + UInt32(n), elementRef_getFilePos(c->h.elementRef));
        }
        EXPECT_EQ(3, n);
        mdlElmdscr_freeAll(&back);

        // The read may have used up and overwritten dirty blocks, so the heap is filled again
        // before the next descriptor is made.
        dirtyTheHeap();
        MSElementDescr* single = nullptr;
        ASSERT_EQ(SUCCESS, mdlElmdscr_new(&single, nullptr, &comp));
        EXPECT_EQ(nullptr, single->h.next);
        EXPECT_EQ(nullptr, single->h.previous);
        EXPECT_EQ(nullptr, single->h.myHeader);
        EXPECT_EQ(nullptr, single->h.firstElem);
        // This descriptor was built from a record in memory and not read from the file, so it has
        // no element to refer to.
        EXPECT_EQ(nullptr, single->h.elementRef);
        EXPECT_FALSE(single->h.isHeader);
        EXPECT_EQ(0, std::memcmp(&single->el, &comp, mdlElement_size(&comp)));
        mdlElmdscr_freeAll(&single);
    }
}

TEST(DgnBitMask, BitsGrowTestAndCombine)
{
    BitMaskP a = nullptr, b = nullptr, c = nullptr;
    ASSERT_EQ(SUCCESS, mdlBitMask_create(&a, false));
    EXPECT_EQ(0u, mdlBitMask_getNumValidBits(a));
    EXPECT_FALSE(mdlBitMask_anyBitSet(a));
    mdlBitMask_setBit(a, 1, true);
    mdlBitMask_setBit(a, 2, true);
    mdlBitMask_setBit(a, 3, true);
    mdlBitMask_setBit(a, 5, true);
    // Bit 7 was not touched before, so it starts from the default false and the inversion sets it.
    mdlBitMask_invertBit(a, 7);
    mdlBitMask_setBit(a, 8, true);
    // The highest bit touched is 8, which makes bits 0 to 8 valid.
    EXPECT_EQ(9u, mdlBitMask_getNumValidBits(a));
    WString text;
    mdlBitMask_getAsString(a, &text, 0);
    EXPECT_EQ(L"1-3,5,7-8", text);
    // The last argument is added to the printed numbers and leaves the mask alone, so 1-3 prints
    // as 2-4.
    mdlBitMask_getAsString(a, &text, 1);
    EXPECT_EQ(L"2-4,6,8-9", text);

    ASSERT_EQ(SUCCESS, mdlBitMask_clone(&b, a));
    mdlBitMask_invertAll(b);
    mdlBitMask_getAsString(b, &text, 0);
    EXPECT_EQ(L"0,4,6", text);                      // only the valid bits invert
    mdlBitMask_setBit(b, 2, true);
    // Bits 0, 2, 4 and 6 of b meet 1-3, 5, 7 and 8 of a, and bit 2 is the one they share.
    ASSERT_EQ(SUCCESS, mdlBitMask_operation(b, a, BITMASK_AND));
    mdlBitMask_getAsString(b, &text, 0);
    EXPECT_EQ(L"2", text);

    ASSERT_EQ(SUCCESS, mdlBitMask_create(&c, true));
    mdlBitMask_ensureCapacity(c, 4);
    // The mask was created with default true, so the bits it gains by growing are set without a
    // call to setBit.
    EXPECT_TRUE(mdlBitMask_testBit(c, 3));
    mdlBitMask_clearAll(c);
    EXPECT_FALSE(mdlBitMask_anyBitSet(c));
    mdlBitMask_setAll(c);
    EXPECT_EQ(4u, mdlBitMask_getNumValidBits(c));
    mdlBitMask_free(&a), mdlBitMask_free(&b), mdlBitMask_free(&c);
    EXPECT_EQ(nullptr, a);
}

// Whole-mask operations and the text form work a word at a time; they must read each bit as
// testBit does, the default past a mask's valid bits included.
TEST(DgnBitMask, WordOperationsReadEveryBitAsTestBitDoes)
{
    // Bits is the number of valid bits, and flipped lists those that differ from the default.
    struct Shape { UInt32 bits; bool defaultValue; std::vector<UInt32> flipped; };
    // The sizes and flipped bits lie on and around multiples of 64, where shifts and partly used
    // words go wrong most easily. The two masks of 0 bits consist of nothing but their default.
    const Shape shapes[] = {
        {0, false, {}}, {0, true, {}}, {5, true, {1, 3}}, {64, false, {0, 63}}, {65, true, {64}},
        {130, false, {1, 62, 63, 64, 65, 127, 128, 129}}, {200, true, {0, 100, 199}},
    };
    auto make = [](const Shape& s) {
        BitMaskP m = nullptr;
        mdlBitMask_create(&m, s.defaultValue);
        mdlBitMask_ensureCapacity(m, s.bits);
        for (UInt32 b : s.flipped)
            mdlBitMask_invertBit(m, b);
        return m;
    };
    auto textOf = [](const std::vector<bool>& bits) {
        std::wstring out;
        for (size_t b = 0; b < bits.size();)
        {
            if (!bits[b])
            {
                ++b;
                continue;
            }
            // The run is stretched from b to its last set bit e. Bits 1, 2, 3 and 5 give "1-3,5",
            // and a run of one bit prints without a dash.
            size_t e = b;
            while (e + 1 < bits.size() && bits[e + 1])
                ++e;
            out += (out.empty() ? L"" : L",") + std::to_wstring(b) + (e > b ? L"-" + std::to_wstring(e) : L"");
            b = e + 1;
        }
        return out;
    };
    for (const Shape& left : shapes)
        for (const Shape& right : shapes)
            for (int op : {BITMASK_OR, BITMASK_AND, BITMASK_XOR, BITMASK_ANDNOT})
            {
                BitMaskP a = make(left), o = make(right);
                // The result covers the longer mask, so past its own valid bits the shorter one
                // takes part with its default.
                const UInt32 n = std::max(left.bits, right.bits);
                std::vector<bool> want(n);
                for (UInt32 b = 0; b < n; ++b)
                {
                    // The wanted bits are worked out before the operation, because it writes its
                    // result into a.
                    bool x = mdlBitMask_testBit(a, b), y = mdlBitMask_testBit(o, b);
                    want[b] = op == BITMASK_OR ? x || y : op == BITMASK_AND ? x && y : op == BITMASK_XOR ? x != y : x && !y;
                }
                // n + 70 lies more than 64 bits past the last valid bit, outside the word that
                // holds the end of the mask.
                const bool beyond = mdlBitMask_testBit(a, n + 70);
                ASSERT_EQ(SUCCESS, mdlBitMask_operation(a, o, op));
                // The left mask must have grown to the longer length, even where the right one was
                // the longer.
                ASSERT_EQ(n, mdlBitMask_getNumValidBits(a));
                std::vector<bool> got(n);
                for (UInt32 b = 0; b < n; ++b)
                    got[b] = mdlBitMask_testBit(a, b);
                EXPECT_EQ(want, got) << left.bits << " op " << op << " " << right.bits;
                EXPECT_EQ(beyond, mdlBitMask_testBit(a, n + 70));   // the default stays the mask's own
                WString text;
                mdlBitMask_getAsString(a, &text, 0);
                EXPECT_EQ(textOf(want), std::wstring(text.c_str())) << left.bits << " op " << op << " " << right.bits;
                mdlBitMask_free(&a), mdlBitMask_free(&o);
            }
}

TEST(DgnBitMask, AbsurdCapacitiesAreRefusedWithoutGrowing)
{
    // The rows run in order on one mask. After bit 1000 it has 1001 valid bits, and the refused
    // rows must leave it at that until the last one grows it to 2^24.
    struct { UInt32 bit; StatusInt status; UInt32 validBits; } cases[] = {
        {1000, SUCCESS, 1001},
        {0x1000000u, MDLERR_BADARG, 1001},       // past 2^24 bits
        {0x40000000u, MDLERR_BADARG, 1001},
        {0xFFFFFFC1u, MDLERR_BADARG, 1001},       // 32-bit word counts wrapped from here
        {0xFFFFFFEFu, MDLERR_BADARG, 1001},
        {0xFFFFFFFFu, MDLERR_BADARG, 1001},
        {0xFFFFFFu, SUCCESS, 0x1000000u},         // the last bit a mask holds
    };
    BitMaskP mask = nullptr;
    ASSERT_EQ(SUCCESS, mdlBitMask_create(&mask, false));
    for (auto& c : cases)
    {
        EXPECT_EQ(c.status, mdlBitMask_setBit(mask, c.bit, true)) << c.bit;
        // A refused bit must read as the default false and not as set.
        EXPECT_EQ(c.status == SUCCESS, mdlBitMask_testBit(mask, c.bit)) << c.bit;
        // The capacity needed for a bit is bit + 1. For 0xFFFFFFFF that sum would wrap to 0 and be
        // granted, so this one value is passed as it is.
        EXPECT_EQ(c.status, mdlBitMask_ensureCapacity(mask, c.bit + UInt32(c.bit < 0xFFFFFFFFu))) << c.bit;
        EXPECT_EQ(c.validBits, mdlBitMask_getNumValidBits(mask)) << c.bit;
    }
    mdlBitMask_free(&mask);

    // a mask of set bits grows set, up to its last valid bit
    ASSERT_EQ(SUCCESS, mdlBitMask_create(&mask, true));
    ASSERT_EQ(SUCCESS, mdlBitMask_ensureCapacity(mask, 3));
    // Growing from 3 to 200 has to set the unused rest of the first word as well as the new words;
    // a gap would split the text 0-199.
    ASSERT_EQ(SUCCESS, mdlBitMask_ensureCapacity(mask, 200));
    WString text;
    mdlBitMask_getAsString(mask, &text, 0);
    EXPECT_EQ(L"0-199", text);
    mdlBitMask_invertAll(mask);
    // Inverting the set bits must leave none, so padding bits behind bit 199 may not count as set
    // either.
    EXPECT_FALSE(mdlBitMask_anyBitSet(mask));
    mdlBitMask_free(&mask);
}

} // namespace

/* a text's characters as extracted: pairs of surrogates joined, a lone one kept, and the
   caller's string replaced whatever it held */
TEST(DgnTextChars, ExtractedTextIsTheElementsCharacters)
{
    // The literals are split after an escape because \x takes as many hex digits as follow, and
    // the b would become part of the number. The pair D834 DD1E joins as 0x10000 + 0x34 * 0x400 +
    // 0x11E, which is 0x1D11E.
    const struct { const MSWChar* stored; std::wstring want; } cases[] = {
        {L"Gate", L"Gate"},
        {L"a\xD834\xDD1E" L"b", L"a\U0001D11Eb"},
        {L"\xD834\xDD1E\xD834\xDD1E", L"\U0001D11E\U0001D11E"},
        {L"a\xD834", L"a\xD834"},
        {L"\xDD1E" L"x", L"\xDD1E" L"x"},
    };
    for (const auto& c : cases)
    {
        MSElement el;
        DPoint3d  o{0, 0, 0};
        ASSERT_EQ(SUCCESS, mdlText_create(&el, nullptr, c.stored, &o, nullptr, 1, 1, 0, 0));
        // The string starts out filled, so an extraction that appends to it instead of replacing
        // it would fail.
        WString text = L"left over from before";
        ASSERT_EQ(SUCCESS, mdlText_extract(&text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el));
        EXPECT_EQ(c.want, text);
        WString alone = L"left over";
        // The shorter call is held to the same expectation, so the two ways to get the text cannot
        // drift apart.
        ASSERT_EQ(SUCCESS, mdlText_extractString(&alone, &el));
        EXPECT_EQ(c.want, alone);
    }
}
