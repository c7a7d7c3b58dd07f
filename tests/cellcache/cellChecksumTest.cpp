// The cell checksums: options from the settings, a placed cell against its library
// definition, a changed component, unnamed cells, the library reader's refusals.
#include <cstring>
#include "cellCacheFixture.h"
#include "comSymbCellCache.h"
#include "comSymbReadCell.h"
#include "qxCell.h"

using namespace cachetest;

namespace {

// GATE lists two points where DOOR takes the defaults, so the two definitions differ and a test
// can tell their checksums apart. Both come from the library attached here, which every Placed
// test relies on.
struct Placed : CacheFiles
{
    void SetUp() override
    {
        CacheFiles::SetUp();
        writeLibrary(cells / "parts.cel", {{L"DOOR"}, {L"GATE", true, {{0, 0, 0}, {2, 0, 0}}}});
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // without the library.
        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, L"parts.cel", nullptr, false, false));
    }

    /* the cell placed in the active model and read back from the file */
    MSElementDescr* place(const wchar_t* name, DPoint3d origin)
    {
        // The cell goes through the file on purpose: it is built from the library, added to the
        // model, freed, and read again at the position where it was written. The checksums are
        // therefore taken from a stored element, not from the descriptor the library handed out.
        // The caller owns the result and frees it with mdlElmdscr_freeAll.
        MSElementDescr* cell = nullptr;
        DPoint3d scale{1, 1, 1};
        EXPECT_EQ(SUCCESS, mdlCell_getElmDscr(&cell, nullptr, &origin, &scale, false, nullptr, nullptr, 0, 0, name,
                                              nullptr));
        // When the build failed there is nothing to add, and the position stays 0.
        UInt32 pos = cell ? mdlElmdscr_add(cell) : 0;
        mdlElmdscr_freeAll(&cell);
        MSElementDescr* read = nullptr;
        // EXPECT does not stop the test, so place can return null and callers check the pointer
        // before using it.
        EXPECT_NE(0u, mdlElmdscr_read(&read, pos, mdlModelRef_getActive(), 0, nullptr));
        return read;
    }
};

TEST_F(CacheFiles, ChecksumOptionsFollowTheSettings)
{
    // These bits are expected whatever the two font settings say. Only biMatchFontNum and
    // biMatchFontName come and go with them.
    const UInt32 base = biDontChecksumArchive | biFullTextLength | biIgnoreTags | biClearCoords |
                        biClearCustomLineStyle | biClearCustomLineStyleName | biClearHighColour | biMatchRGBColour |
                        biClearEDFColour | biClearModTimeOnAllDepLinks;
    struct { UInt8 nums, names; UInt32 flags; } cases[] = {
        {0, 0, base}, {1, 0, base | biMatchFontNum}, {0, 1, base | biMatchFontName},
        {1, 1, base | biMatchFontNum | biMatchFontName}};
    for (auto& c : cases)
    {
        gSettings.config.bWatermarksCheckFontNums = c.nums;
        gSettings.config.bWatermarksCheckFontNames = c.names;
        QXLIB_CHECKSUMOPTIONS o;
        // Filling the options with 0xFF shows any flag bit that the initialiser merely adds to
        // instead of setting: the exact comparison below would fail on leftover bits.
        std::memset(&o, 0xFF, sizeof o);
        EXPECT_EQ(0, comSymb_initCellChecksumOptions(&o));
        EXPECT_EQ(c.flags, o.flags);
    }
    gSettings.config.iClearByAttribCount = 70;   // more than the options hold
    // Slot n always receives 100 + n. The index wraps at QX_CLEAR_BYATTRIB_MAX, so the 70 rounds
    // stay inside the array and a slot written twice gets the same value again.
    for (int i = 0; i < 70; ++i)
        gSettings.config.clearByAttribIds[i % QX_CLEAR_BYATTRIB_MAX] = UInt32(100 + i % QX_CLEAR_BYATTRIB_MAX);
    QXLIB_CHECKSUMOPTIONS o;
    comSymb_initCellChecksumOptions(&o);
    // The count of 70 is cut to 64, and the last slot kept, 63, holds 100 + 63 = 163.
    EXPECT_EQ(64u, o.idCount);
    EXPECT_EQ(163u, o.attributeIds[63]);
}

TEST_F(Placed, UnmodifiedPlacementHasTheLibraryChecksums)
{
    DgnModelRefP model = mdlModelRef_getActive();
    MSElementDescr* door = place(L"DOOR", {100, 50, 0});
    MSElementDescr* moved = place(L"DOOR", {-7, 3, 0});
    MSElementDescr* gate = place(L"GATE", {0, 0, 0});
    ASSERT_TRUE(door && moved && gate);

    // The two DOORs differ only in origin, so equal checksums show that the place of a cell does
    // not count. GATE must differ, or a constant result would pass as well.
    UInt32 g = 0, l = 0, gMoved = 0, lMoved = 0, gGate = 0, lGate = 0;
    EXPECT_EQ(0, comSymb_readCellChecksumsFromDgn(door, model, &g, &l, true, false, L"DOOR", false));
    comSymb_readCellChecksumsFromDgn(moved, model, &gMoved, &lMoved, true, false, L"DOOR", false);
    comSymb_readCellChecksumsFromDgn(gate, model, &gGate, &lGate, true, false, L"GATE", false);
    EXPECT_NE(0u, g);
    EXPECT_EQ(g, gMoved);
    EXPECT_EQ(l, lMoved);
    EXPECT_NE(g, gGate);

    // The field count starts at 9 so that the 0 expected below has to be written by the reader.
    UInt32 lg = 0, ll = 0, fields = 9, comps = 0;
    double modified = 0;
    DPoint3d origin{100, 50, 0}, scale{1, 1, 1};
    EXPECT_EQ(0, comSymb_readCellInfoFromLib(&lg, &ll, &modified, &fields, &comps, L"DOOR", &origin, &scale, nullptr,
                                             model, 0, false, true, false));
    EXPECT_EQ(g, lg);
    EXPECT_EQ(l, ll);
    EXPECT_EQ(0u, fields);
    EXPECT_EQ(1u, comps);
    EXPECT_GT(modified, 0);

    // the cache holds the same values
    UInt32 cg = 0, cl = 0, cc = 0;
    int libFound = 0, cellFound = 0;
    // This lookup goes by library and cell name alone, with no origin or scale, and still has to
    // return the values of the placed cell.
    EXPECT_EQ(0, comSymbMatch_findCellInLibraryCached(L"parts.cel", L"DOOR", nullptr, &libFound, &cellFound, &cg, &cl,
                                                      &modified, nullptr, &cc, false, false, true, false));
    EXPECT_EQ(1, cellFound);
    EXPECT_EQ(g, cg);
    EXPECT_EQ(l, cl);
    EXPECT_EQ(1u, cc);

    // a component of another colour changes the geometry checksum, not the level checksum
    UInt32 colour = 5;
    // Only the colour is passed; the null weight and style leave those as they are. The change is
    // made in the descriptor in memory, after all comparisons that need the unchanged door.
    mdlElement_setSymbology(&door->h.firstElem->el, &colour, nullptr, nullptr);
    UInt32 g2 = 0, l2 = 0;
    comSymb_readCellChecksumsFromDgn(door, model, &g2, &l2, true, false, L"DOOR", false);
    EXPECT_NE(g, g2);
    EXPECT_EQ(l, l2);

    mdlElmdscr_freeAll(&door);
    mdlElmdscr_freeAll(&moved);
    mdlElmdscr_freeAll(&gate);
}

TEST_F(Placed, UnnamedCellsAreChecksummedOnlyWhenAsked)
{
    DgnModelRefP model = mdlModelRef_getActive();
    MSElementDescr* door = place(L"DOOR", {0, 0, 0});
    ASSERT_NE(nullptr, door);
    // The value 77 marks the outputs as untouched. With an empty name and the last argument false
    // the call returns 0 but writes neither checksum; with the last argument true it writes both,
    // even for a null name.
    UInt32 g = 77, l = 77;
    EXPECT_EQ(0, comSymb_readCellChecksumsFromDgn(door, model, &g, &l, true, false, L"", false));
    EXPECT_EQ(77u, g);
    EXPECT_EQ(77u, l);
    EXPECT_EQ(0, comSymb_readCellChecksumsFromDgn(door, model, &g, &l, true, false, nullptr, true));
    EXPECT_NE(77u, g);
    EXPECT_NE(77u, l);
    mdlElmdscr_freeAll(&door);
}

TEST_F(Placed, LibraryReaderRefusals)
{
    DgnModelRefP model = mdlModelRef_getActive();
    UInt32 g = 0, comps = 0;
    // A missing cell name and a missing geometry output are both refused with 32768. For an
    // unknown cell only a nonzero result is required, not a particular code.
    EXPECT_EQ(32768, comSymb_readCellInfoFromLib(&g, nullptr, nullptr, nullptr, &comps, nullptr, nullptr, nullptr,
                                                 nullptr, model, 0, false, true, false));
    EXPECT_EQ(32768, comSymb_readCellInfoFromLib(nullptr, nullptr, nullptr, nullptr, &comps, L"DOOR", nullptr,
                                                 nullptr, nullptr, model, 0, false, true, false));
    EXPECT_NE(0, comSymb_readCellInfoFromLib(&g, nullptr, nullptr, nullptr, nullptr, L"NOSUCH", nullptr, nullptr,
                                             nullptr, model, 0, false, true, false));
}

/* A 2D cell is checksummed on its 3D form: the same cell placed in a 2D and in a 3D
   drawing has one geometry checksum; a 2D arc has no 3D form here. */
TEST_F(CacheFiles, TwoDimensionalCellsAreChecksummedIn3D)
{
    // One round writes a library of the wanted dimension, opens a drawing of the same kind, places
    // DOOR and checks its checksum against the library's. It returns the checksum so that the two
    // rounds can be compared.
    auto placedChecksum = [&](bool threeD) {
        // Libraries left attached by the previous round are closed first, so that DOOR comes from
        // the library written in this one.
        hostTesting::closeCellLibraries();
        writeLibrary(cells / (threeD ? "p3.cel" : "p2.cel"), {{L"DOOR"}}, threeD);
        openDrawing(threeD);
        EXPECT_EQ(0, qxCell_attachLibrary(nullptr, threeD ? L"p3.cel" : L"p2.cel", nullptr, false, false));
        MSElementDescr* cell = nullptr;
        DPoint3d origin{5, 5, 0};
        EXPECT_EQ(SUCCESS, mdlCell_getElmDscr(&cell, nullptr, &origin, nullptr, false, nullptr, nullptr, 0, 0, L"DOOR",
                                              nullptr));
        // The checksums start at different values, so the comparison below fails when no cell was
        // built and neither reader ran.
        UInt32 g = 0, l = 0, lib = 1;
        if (cell)
        {
            EXPECT_EQ(threeD, mdlElement_is3D(&cell->el));
            comSymb_readCellChecksumsFromDgn(cell, mdlModelRef_getActive(), &g, &l, true, false, L"DOOR", false);
            comSymb_readCellInfoFromLib(&lib, nullptr, nullptr, nullptr, nullptr, L"DOOR", &origin, nullptr, nullptr,
                                        mdlModelRef_getActive(), 0, false, true, false);
        }
        mdlElmdscr_freeAll(&cell);
        EXPECT_EQ(g, lib);
        return g;
    };
    UInt32 g3 = placedChecksum(true);
    UInt32 g2 = placedChecksum(false);
    // Without this check two zero results would pass as equal.
    EXPECT_NE(0u, g2);
    EXPECT_EQ(g3, g2);

    // The second round left the 2D drawing open, which is why this arc comes out 2D. The assertion
    // on its dimension guards that order of calls.
    MSElement arc;
    DPoint3d centre{0, 0, 0};
    ASSERT_EQ(SUCCESS, mdlArc_create(&arc, nullptr, &centre, 2, 2, nullptr, 0, 1));
    ASSERT_FALSE(mdlElement_is3D(&arc));
    MSElementDescr* d = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &arc));
    // The pointer starts as a non-null dummy to show that a failed conversion clears it. It must
    // not be dereferenced or freed.
    MSElementDescr* out = reinterpret_cast<MSElementDescr*>(1);
    EXPECT_EQ(MDLERR_BADELEMENT, mdlElmdscr_convertTo3D(&out, d, mdlModelRef_getActive()));
    EXPECT_EQ(nullptr, out);
    mdlElmdscr_freeAll(&d);
}

} // namespace
