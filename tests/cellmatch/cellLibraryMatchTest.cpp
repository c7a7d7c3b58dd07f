// Cells against their library definition, read from the library and through its cache:
// both ways give the same answers.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "comSymbMatchCell.h"
#include "comSymbReadCell.h"
#include "mainSettings.h"
#include "mdlCnv.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxCell.h"
#include "qxStringDynamic.h"
#include "tests/cell/cellFixture.h"
#include "tests/common/matchFixture.h"

namespace {

using matchtest::Outcome;

// One day in milliseconds, 24 * 60 * 60 * 1000, the unit of the modification times compared here.
const double kDay = 86400000.0;

// A library "lib.cel" with the cells DOOR and WINDOW, and the element record of a DOOR
// placed from it unchanged.
class LibraryMatching : public celltest::CellFiles
{
protected:
    // The feature holds what is required, placed is the untouched record made in SetUp, and
    // element is the working copy that a case may change. make_unique zeroes all three, so SetUp
    // fills in only the fields that matter.
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG>  feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> placed = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> element = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    // Copied when the fixture is constructed, before SetUp changes any setting, and written back
    // in TearDown.
    decltype(gSettings.config)              saved = gSettings.config;
    // The component count and date are read from the library in SetUp. Expected texts are built
    // from them, so they hold whatever the library writer produces.
    UInt32                                  libraryComponents = 0;
    double                                  libraryModified = 0;

    void SetUp() override
    {
        CellFiles::SetUp();
        writeLibrary(cells / "lib.cel", {{L"DOOR", true}, {L"WINDOW", true}});
        openDrawing();
        hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", (dir / "cache").wstring().c_str(), CFGVAR_LEVEL_User);
        hostTesting::defineCfgVar(L"MS_CELLLIST", (cells / "lib.cel").wstring().c_str(), CFGVAR_LEVEL_User);
        // With zero weights each check counts once, which the match and mismatch numbers in the
        // table depend on.
        std::memset(gSettings.config.weighting, 0, sizeof gSettings.config.weighting);
        gSettings.config.iWildcardType = 1;

        QXLIB_ELEMENTSYMBOLOGY& e = *placed;
        std::strcpy(e.cCellNameA, "DOOR");
        e.iElementType = 2;
        e.scale = DPoint3d{1, 1, 1};
        e.origin = DPoint3d{100, 50, 0};
        // Setting the diagonal gives the identity rotation, since the other terms are already
        // zero.
        e.rotMatrix.form3d[0][0] = e.rotMatrix.form3d[1][1] = e.rotMatrix.form3d[2][2] = 1;
        ASSERT_EQ(0, qxCell_attachLibrary(nullptr, L"lib.cel", nullptr, false, false));
        MSElementDescr* cell = nullptr;
        ASSERT_EQ(0, qxCell_getElmDscr(&cell, L"DOOR", &e.origin, &e.scale, &e.rotMatrix, 0, false, false, true));
        // The record gets the checksums of a DOOR built from the library in the same position,
        // scale and rotation, the way an unchanged placement would have them.
        comSymb_readCellChecksumsFromDgn(cell, mdlModelRef_getActive(), &e.iCellGeometryChecksum,
                                         &e.iCellLevelChecksum, true, false, L"DOOR", false);
        mdlElmdscr_freeAll(&cell);
        UInt32 geometry = 0, level = 0, fields = 0;
        // The definition is then read directly. The assertions below require the same two
        // checksums from it, since a difference here would make every later case meaningless.
        ASSERT_EQ(0, comSymb_readCellInfoFromLib(&geometry, &level, &libraryModified, &fields, &libraryComponents,
                                                 L"DOOR", &e.origin, &e.scale, &e.rotMatrix, mdlModelRef_getActive(),
                                                 0, false, true, false));
        ASSERT_EQ(geometry, e.iCellGeometryChecksum);
        ASSERT_EQ(level, e.iCellLevelChecksum);
        // Date and component count are taken over from the library, so the unchanged record is
        // neither older than the definition nor different in size.
        e.dLastModified = libraryModified;
        e.iCellComponentCount = Int32(libraryComponents);
        // Nothing stays attached, so the matcher has to find the library by itself.
        hostTesting::closeCellLibraries();
    }
    void TearDown() override
    {
        gSettings.config = saved;
        CellFiles::TearDown();
    }

    Outcome match(bool stop = false)
    {
        // The collector supplies the text list, the flags and the score that the matcher fills,
        // and returns them with the result as one Outcome.
        return matchtest::collect([&](wchar_t** list, QXLIB_SYMBOLOGYCHECKS* flags, QXLIB_MATCHSCORE* score) {
            return comSymbMatch_cell(feature.get(), element.get(), 1.0, 0, 0, nullptr, list, false, flags, stop, score,
                                     mdlModelRef_getActive());
        });
    }
};

// One row of the table: setup changes the zeroed feature and the copied element, and the rest is
// what the matcher must give. An empty flags function means that the flags are not checked. A row
// may expect both a match and a text, as the component rows do.
struct Case
{
    const char*                                                          name;
    std::function<void(QXLIB_SYMBOLOGYDIALOG&, QXLIB_ELEMENTSYMBOLOGY&)> setup;
    bool                                                                 match;
    std::wstring                                                         text;
    int                                                                  matches, mismatches;
    std::function<void(const QXLIB_SYMBOLOGYCHECKS&)>                    flags;
};

void library(QXLIB_SYMBOLOGYDIALOG& f, const char* path)
{
    // A library check needs both the switch and the path; the cases without this call leave the
    // path empty.
    f.checks.iCellLibrary = 1;
    std::strcpy(f.required.cCellLibraryA, path);
}

TEST_F(LibraryMatching, DefinitionChecksFromTheLibraryAndFromTheCache)
{
    ASSERT_GT(libraryComponents, 0u);
    // The text shows the date of the element, not of the library. The element starts at the
    // library's date and the case takes two days off, so the same two days are taken off here.
    wchar_t olderDate[16] = {0};
    ASSERT_EQ(SUCCESS, mdlCnv_millisToString(olderDate, 16, libraryModified - 2 * kDay, CNV_MILLIS_DATE));
    const int components = int(libraryComponents);
    // The element's count comes first and the library's second: with 1 component in the library
    // the text reads "3 components (expected 1)".
    const std::wstring componentText =
        std::to_wstring(components + 2) + L" components (expected " + std::to_wstring(components) + L")";

    // Flipping the lowest bit of a checksum makes it differ from the library for certain. The
    // counts follow from the first row: "geometry changed" keeps library, name and components as
    // its 3 matches and has the checksum as its 1 mismatch. A differing component count adds a
    // mismatch and a text but leaves the result true. A missing cell counts once for each check
    // that needed it, so "cell not in the library" gives 2 mismatches for one text.
    const Case cases[] = {
        {"unchanged", [](auto& f, auto&) { library(f, "lib.cel"); f.checks.iCellLibraryChecksum = f.checks.iCellLevelChecksum = f.checks.iCellLibraryDate = 1; },
         true, L"", 6, 0, nullptr},   // library, cell name, 3 checks, components
        {"geometry changed", [](auto& f, auto& e) { library(f, "lib.cel"); f.checks.iCellLibraryChecksum = 1; e.iCellGeometryChecksum ^= 1; },
         false, L"Cell differs from library definition", 3, 1, [](auto& c) { EXPECT_EQ(1, c.iCellLibraryChecksum); }},
        {"levels changed", [](auto& f, auto& e) { f.checks.iCellLevelChecksum = 1; e.iCellLevelChecksum ^= 1; },
         false, L"Cell levels are not correct", 1, 1, [](auto& c) { EXPECT_EQ(1, c.iCellLevelChecksum); }},
        {"shared instance skips the definition", [](auto& f, auto& e) { f.checks.iCellLibraryChecksum = 1; e.iCellGeometryChecksum ^= 1; e.iElementType = 35; },
         true, L"", 1, 0, nullptr},
        {"library is newer", [](auto& f, auto& e) { f.checks.iCellLibraryDate = 1; e.dLastModified -= 2 * kDay; },
         false, std::wstring(L"Cell lib definition is newer (") + olderDate + L")", 1, 1,
         [](auto& c) { EXPECT_EQ(1, c.iCellLibraryDate); }},
        {"element is newer", [](auto& f, auto& e) { f.checks.iCellLibraryDate = 1; e.dLastModified += kDay; },
         true, L"", 2, 0, nullptr},
        {"components differ, library only", [](auto& f, auto& e) { library(f, "lib.cel"); e.iCellComponentCount += 2; },
         true, componentText, 2, 1, nullptr},
        {"components differ", [](auto& f, auto& e) { library(f, "lib.cel"); f.checks.iCellLibraryChecksum = 1; e.iCellComponentCount += 2; },
         true, componentText, 3, 1, nullptr},
        {"data field count", [](auto& f, auto& e) { f.checks.iDataFieldCount = 1; e.iCellDataFieldCount = 2; },
         false, L"2 data fields (expected 0)", 1, 1, [](auto& c) { EXPECT_EQ(1, c.iDataFieldCount); }},
        {"cell not in the library", [](auto& f, auto& e) { library(f, "lib.cel"); f.checks.iCellLibraryChecksum = 1; std::strcpy(e.cCellNameA, "STAIR"); },
         false, L"Not in library 'lib.cel'", 0, 2, [](auto& c) { EXPECT_EQ(1, c.iCellLibrary); EXPECT_EQ(1, c.iCellLibraryChecksum); }},
        // the cache's fallback to MS_CELLLIST finds the cell, reading the library does not:
        // the texts agree, so no component count here
        {"library missing", [](auto& f, auto& e) { library(f, "missing.cel"); e.iCellComponentCount = 0; },
         false, L"Library not found: 'missing.cel'", 0, 1, [](auto& c) { EXPECT_EQ(1, c.iCellLibrary); }},
        {"not in the standard libraries", [](auto& f, auto& e) { f.checks.iCellLibraryChecksum = 1; std::strcpy(e.cCellNameA, "STAIR"); },
         false, L"Not in standard cell libraries", 0, 1, [](auto& c) { EXPECT_EQ(1, c.iCellLibraryChecksum); }},
        {"unnamed cell", [](auto& f, auto& e) { library(f, "C:/standards/cells/library.cel"); f.checks.iCellLibraryChecksum = f.checks.iDataFieldCount = 1;
                                                // Each of the three requested checks fails for an
                                                // unnamed cell, yet the text is given once. The long
                                                // path is shortened in the middle, keeping its start
                                                // and the file name. In the next row only the level
                                                // checksum is requested, but the library flag is
                                                // raised and counted too.
                                                e.cCellNameA[0] = 0; e.iCellFlags = QXSYMB_CELL_UNNAMED; },
         false, L"Not in library 'C:/st.../library.cel'", 0, 3,
         [](auto& c) { EXPECT_EQ(1, c.iCellLibrary); EXPECT_EQ(1, c.iCellLibraryChecksum); EXPECT_EQ(1, c.iDataFieldCount); EXPECT_EQ(0, c.iCellLibraryDate); }},
        {"unnamed cell, value checks only", [](auto& f, auto& e) { f.checks.iCellLevelChecksum = 1; e.cCellNameA[0] = 0; e.iCellFlags = QXSYMB_CELL_UNNAMED; },
         false, L"Not in library ''", 0, 2, [](auto& c) { EXPECT_EQ(1, c.iCellLibrary); EXPECT_EQ(1, c.iCellLevelChecksum); }},
    };
    // The same rows run with the cache off and then on, against one set of expected values.
    for (int caching = 0; caching < 2; ++caching)
    {
        gSettings.config.bCellCaching = UInt8(caching);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << (caching ? " (cache)" : " (library)"));
            // Each case starts from a zeroed feature and the untouched record, so changes made by
            // the row before do not carry over.
            std::memset(feature.get(), 0, sizeof *feature);
            std::memcpy(element.get(), placed.get(), sizeof *element);
            c.setup(*feature, *element);
            Outcome out = match();
            EXPECT_EQ(c.match, out.match);
            EXPECT_EQ(c.text, out.text);
            EXPECT_EQ(c.matches, out.score.iMatches);
            EXPECT_EQ(c.mismatches, out.score.iMismatches);
            if (c.flags)
                c.flags(out.flags);
            // Closing the libraries keeps one opened for this case from serving the next.
            hostTesting::closeCellLibraries();
        }
    }
}

TEST_F(LibraryMatching, ComponentCountOnlyLowersTheScore)
{
    // The settings and the feature are the same for both runs, so the lower score can come only
    // from the three extra components. The result stays true and the library flag stays down.
    feature->checks.iCellLibrary = feature->checks.iCellLibraryChecksum = 1;
    std::strcpy(feature->required.cCellLibraryA, "lib.cel");
    std::memcpy(element.get(), placed.get(), sizeof *element);
    Outcome equal = match();
    element->iCellComponentCount += 3;
    Outcome differs = match();
    EXPECT_TRUE(differs.match);
    EXPECT_EQ(0, differs.flags.iCellLibrary);
    EXPECT_LT(differs.score.iScore, equal.score.iScore);
    EXPECT_EQ(equal.score.iMatches - 1, differs.score.iMatches);

    // under stopAtFirst the text is still given and the difference is not counted
    Outcome stopped = match(true);
    // A component difference does not fail the match, even when the comparison is to stop at the
    // first difference.
    EXPECT_TRUE(stopped.match);
    EXPECT_EQ(differs.text, stopped.text);
    EXPECT_EQ(0, stopped.score.iMismatches);
}

TEST_F(LibraryMatching, LibraryNewerOnTheSameDayShowsTheTime)
{
    feature->checks.iCellLibraryDate = 1;
    std::memcpy(element.get(), placed.get(), sizeof *element);
    // One second earlier normally falls on the same day, so a date would read the same for both.
    // The matcher must then show the time instead.
    element->dLastModified = libraryModified - 1000;
    wchar_t date[16] = {0}, libraryDate[16] = {0}, time[16] = {0};
    mdlCnv_millisToString(date, 16, element->dLastModified, CNV_MILLIS_DATE);
    mdlCnv_millisToString(libraryDate, 16, libraryModified, CNV_MILLIS_DATE);
    mdlCnv_millisToString(time, 16, element->dLastModified, CNV_MILLIS_TIME);
    // When the library was written within a second after midnight, the element falls on the day
    // before and the date is the right text, so the case cannot be tested.
    if (std::wstring(date) != libraryDate)
        GTEST_SKIP() << "the library was written in the first second of a day";
    Outcome out = match();
    // The time shown is that of the element, as is the date when the days differ.
    EXPECT_EQ(std::wstring(L"Cell lib definition is newer (") + time + L")", out.text);
}

} // namespace
