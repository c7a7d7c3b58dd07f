// The whole comparison of a feature with an element, the tag checks and tag values, and
// the tag lookups they share with the editor.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "comSymbMatch.h"
#include "tests/common/matchFixture.h"
#include "comSymbMatchScore.h"
#include "common/forestFixture.h"
#include "featureElmTypes.h"
#include "featureTypes.h"
#include "fteTagValues.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "mdlTag.h"
#include "qxDgnFile.h"
#include "qxStringDynamic.h"

namespace {

namespace fs = std::filesystem;

using Dialog = QXLIB_SYMBOLOGYDIALOG;
using Record = QXLIB_ELEMENTSYMBOLOGY;

using matchtest::Outcome;

// A zeroed Linear feature for lines and a line in an active drawing; weightings 0 and the
// switches at their defaults unless a test sets them.
class FullMatch : public matchtest::MatchDrawing
{
protected:
    // The base fixture is set up first. The global settings and the two records are then brought
    // to a known state, so a test has to name only the fields it cares about.
    void SetUp() override
    {
        // The resets below write through feature and element, so they come after the base set-up.
        MatchDrawing::SetUp();
        resetSettings();
        resetRecords();
    }
    // a Linear feature for lines and a line
    void resetRecords()
    {
        *feature = Dialog{};
        *element = Record{};
        // Zeroing leaves no element type accepted, so the type, the two matching element types and
        // the switch for lines are put back after it. With no other check on, this pair compares
        // as a match with nothing counted.
        feature->iType = QXFEATURE_TYPE_Linear;
        required.iElementType = elm.iElementType = LINE_ELM;
        checks.iElmTypes[LINE_ELM] = 1;
    }
    // a row of a table: new records as the row sets them up, and the RGB switch
    template <class Setup>
    void startRow(const Setup& setup, bool rgbSwitch)
    {
        // The reset comes before the row's set-up, so no field carries over from the row above. A
        // colour table that a set-up fills does carry over to later rows, because only the records
        // and the RGB switch are renewed here.
        resetRecords();
        setup(*feature, *element);
        // Written after the set-up has run, so the row's own column decides the switch even if the
        // set-up touched it.
        gSettings.config.bCheckRgbColourMatch = rgbSwitch;
    }
    void TearDown() override
    {
        // gSettings is global and outlives the fixture. Without this reset a weighting or a colour
        // table from one test would change the scores of the tests that run after it.
        resetSettings();
        MatchDrawing::TearDown();
    }
    static void resetSettings()
    {
        // The sizes are taken from the members themselves, so the whole table is cleared even if
        // its length changes. This only holds while colourTable and weighting are arrays and not
        // pointers.
        std::memset(gSettings.colourTable, 0, sizeof gSettings.colourTable);
        std::memset(gSettings.config.weighting, 0, sizeof gSettings.config.weighting);
        gSettings.config.bCheckRgbColourMatch = 0;
        // The one switch that is on by default. With it off the tag checks are skipped, and a tag
        // test would then pass without comparing a tag.
        gSettings.config.bCheckAttachedTags = 1;
    }

    // Runs the whole comparison on the fixture's pair and gathers the answer, text, flags and
    // score in one Outcome. With stop set, the comparison ends at its first difference. The range
    // texts of the feature count only with useRanges set as well as their own check switch.
    Outcome match(bool stop = false, bool useRanges = false)
    {
        return matchtest::collect([&](wchar_t** list, QXLIB_SYMBOLOGYCHECKS* flags, QXLIB_MATCHSCORE* score) {
            return comSymb_match(feature.get(), element.get(), 1.0, 0, 0, nullptr, list, useRanges, flags, stop, score,
                                 model);
        });
    }

    // A tag set whose tags are the given names, in that order.
    void defineSet(const wchar_t* set, const std::vector<std::wstring>& tags)
    {
        // The vector zeroes its definitions, so fields not named below stay 0.
        std::vector<DgnTagDefinition> defs(tags.size());
        for (size_t i = 0; i < tags.size(); ++i)
        {
            // This copy has no length check, so the names given by a test must fit the name field
            // with its terminator.
            std::wcscpy(defs[i].name, tags[i].c_str());
            // The ids run from 1 while the positions used by the lookups run from 0: for {A, B}
            // the ids are 1 and 2, and the positions 0 and 1.
            defs[i].id = UInt16(i + 1);
            defs[i].value.type = MS_TAGTYPE_CHAR;
        }
        // A failed ASSERT leaves only this helper, and the calling test runs on without its set.
        // The set is made in the same model that the comparison and the lookups are given.
        ASSERT_EQ(SUCCESS, mdlTag_createSetDef(set, nullptr, defs.data(), int(defs.size()), model));
    }
};

// N is deduced from the array, so the limit follows the field and a plain pointer does not
// compile. The function has to return void because ASSERT_LT returns from it without a value.
template <size_t N>
void put(char (&field)[N], const char* text)
{
    // The comparison is strict to leave room for the terminator: a field of 8 takes at most 7
    // characters. On failure nothing is copied and the field keeps its earlier text.
    ASSERT_LT(std::strlen(text), N);
    std::strcpy(field, text);
}

// Every row sets up one pair and gives the expected answer, difference text and counts. A checked
// property normally counts as one match worth up to 100 or as one mismatch worth its partial
// closeness, so a score above 100 means that several counted.
TEST_F(FullMatch, MatcherTable)
{
    using Setup = std::function<void(Dialog&, Record&)>;
    struct Row
    {
        const char*    name;
        Setup          setup;
        bool           stop;
        bool           rgbSwitch;
        bool           match;
        // A null list leaves the text uncompared, whereas an empty one demands that no difference
        // is reported.
        const wchar_t* list;
        int            matches, mismatches, score;   // score -1: not compared
    };
    // The bit above the 24 RGB bits marks a true colour, which makes this 0x1FF0000. Without that
    // bit the value would be read as a colour index.
    const UInt32 trueRed = 0x1000000 | 0xFF0000;
    // Switches the level check on and fills both names. The inner lambda copies the two pointers,
    // which stay valid because they point to string literals.
    auto         levels = [](const char* r, const char* e) {
        return [=](Dialog& f, Record& el) {
            f.checks.iLevel = 1;
            std::strcpy(f.required.cLevelNameA, r);
            std::strcpy(el.cLevelNameA, e);
        };
    };
    // The index and the RGB bytes are set separately, so a row can give two different indexes the
    // same RGB and show what the RGB switch changes.
    auto colours = [](UInt32 r, UInt32 e, const UInt8* rgbR, const UInt8* rgbE) {
        return [=](Dialog& f, Record& el) {
            f.checks.iColour = 1;
            f.required.iColour = r;
            el.iColour = e;
            std::memcpy(f.required.rgbColour, rgbR, 3);
            std::memcpy(el.rgbColour, rgbE, 3);
        };
    };
    // The rows using this differ only in the cell flags: 0x800 is accepted as a 3D object, 0x400
    // is not.
    auto object3D = [](Int32 cellFlags) {
        return [=](Dialog& f, Record& e) {
            f.iType = QXFEATURE_TYPE_3DObject;
            f.checks.iElmTypes[CELL_HEADER_ELM] = 1;
            e.iElementType = CELL_HEADER_ELM;
            e.iCellFlags = cellFlags;
        };
    };
    static const UInt8 red[3] = {255, 0, 0}, black[3] = {0, 0, 0};
    const Row rows[] = {
        {"level case differs", levels("Walls", "WALLS"), false, false, true, L"", 1, 0, 100},
        {"wrong level, right colour",
         [&](Dialog& f, Record& e) {
             // The two set-ups touch different fields, so they can be combined. WALLS against
             // DOORS is the one mismatch and 3 against 3 the one match, and only the level appears
             // in the text.
             levels("WALLS", "DOORS")(f, e);
             colours(3, 3, red, red)(f, e);
         },
         false, false, false, L"Level (WALLS)", 1, 1, -1},
        {"ByLevel against ByCell", colours(COLOR_BYLEVEL, COLOR_BYCELL, black, black), false, false, false,
         L"Colour (ByLevel)", 0, 1, -1},
        {"ByLevel against ByLevel", colours(COLOR_BYLEVEL, COLOR_BYLEVEL, black, black), false, false, true, L"", 1, 0,
         100},
        {"ByLevel against true black", colours(COLOR_BYLEVEL, 0x1000000, black, black), false, true, false,
         L"Colour (ByLevel)", 0, 1, -1},
        {"index against true colour, no switch", colours(trueRed, 3, red, red), false, false, false, nullptr, 0, 1, -1},
        {"index against true colour, switch", colours(trueRed, 3, red, red), false, true, true, L"", 1, 0, 100},
        {"two indexes of one RGB, switch", colours(3, 10, red, red), false, true, true, L"", 1, 0, 99},
        // a mismatch scores the closeness of the table's two RGB entries whatever the switch:
        // red against black is 100 - 255 x 100 / 768, not the index distance's 97
        {"RGB partial score, no switch",
         [&](Dialog& f, Record& e) {
             // The records' RGB bytes decide nothing about the score here. It comes from the table
             // entries for indexes 3 and 10, which are written below.
             colours(3, 10, red, black)(f, e);
             // The rest of the table gets distinct colours, so reading a wrong entry would give
             // another score. Index 3, for example, first gets {3, 128, 252}.
             for (unsigned i = 0; i < 256; ++i)
                 gSettings.colourTable[mainSettings_colourTablePosition(i)] =
                     RgbColorDef{UInt8(i), 128, UInt8(255 - i)};
             // These two entries must be written after the loop, which would otherwise overwrite
             // them. In whole numbers 25500 / 768 is 33, and 100 - 33 gives the expected 67.
             gSettings.colourTable[mainSettings_colourTablePosition(3)] = RgbColorDef{255, 0, 0};
             gSettings.colourTable[mainSettings_colourTablePosition(10)] = RgbColorDef{0, 0, 0};
         },
         false, false, false, L"Colour (3)", 0, 1, 67},
        {"stop at first keeps one text",
         [&](Dialog& f, Record& e) {
             // Level and colour both differ, but only the first difference found is reported. The
             // counts are expected to be 0 although they start at 7, so stopping early still
             // clears the score and adds nothing to it.
             levels("WALLS", "DOORS")(f, e);
             colours(3, 4, red, black)(f, e);
         },
         true, false, false, L"Level (WALLS)", 0, 0, 0},
        {"style without scale check",
         [](Dialog& f, Record& e) {
             // With the scale check off, an equal style counts as two matches, hence 200.
             // LineStyleScaleOfCustomStyles shows the other case: with the scale check on, an
             // equal standard style counts once.
             f.checks.iStyle = 1;
             std::strcpy(f.required.cLineStyleA, "2");
             std::strcpy(e.cLineStyleA, "2");
         },
         false, false, true, L"", 2, 0, 200},
        {"maximum size equal",
         [](Dialog& f, Record& e) {
             // The limit is inclusive: 10 kB against a maximum of 10 passes.
             f.checks.iMaxSize = 1;
             f.checks.biMaxSizeByMemory = 1;
             f.required.dMemorySizeKB = e.dMemorySizeKB = 10;
         },
         false, false, true, L"", 1, 0, 100},
        {"maximum size one above",
         [](Dialog& f, Record& e) {
             // One above the limit fails, and the text gives the element's size first and the
             // limit second.
             f.checks.iMaxSize = 1;
             f.checks.biMaxSizeByMemory = 1;
             f.required.dMemorySizeKB = 10;
             e.dMemorySizeKB = 11;
         },
         false, false, false, L"Element over maximum size (11 / 10 kB)", 0, 1, -1},
        {"unsupported element type",
         [](Dialog&, Record& e) { e.iElementType = 5; }, false, false, false, L"Unsupported element (type 5)", 7, 7, 7},
        {"open element against a Shape feature",
         [](Dialog& f, Record& e) {
             // An open element fails a Shape feature with no check switched on at all, and the
             // mismatch gets no partial score.
             f.iType = QXFEATURE_TYPE_Shape;
             e.bOpen = 1;
         },
         false, false, false, L"Not closed element", 0, 1, 0},
        {"cell without 3D attributes", object3D(0x400), false, false, false, L"Cell missing 3D Object attributes", 0,
         1, 0},
        {"3D object cell", object3D(0x800), false, false, true, L"", 1, 0, 100},
        {"fill and fill colour",
         [](Dialog& f, Record& e) {
             // The element is unfilled and has fill colour -1, so both checks fail. Their texts
             // are joined with a comma and a blank, in the order in which the checks run.
             f.checks.iFill = f.checks.iFillColour = 1;
             f.required.iFilled = 1;
             f.required.iFillColour = 3;
             e.iFillColour = -1;
         },
         false, false, false, L"Fill type (filled), Fill colour (3)", 0, 2, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        startRow(row.setup, row.rgbSwitch);

        Outcome  out;
        wchar_t* list = nullptr;
        // The 7s tell an untouched score from a cleared one. An unsupported element type is turned
        // back before the score is written, so that row expects 7, 7, 7, while the row that stops
        // at the first difference expects zeros.
        out.score = {7, 7, 7};
        // Called directly and not through match(), because the score must hold the 7s before the
        // call.
        out.match = comSymb_match(feature.get(), element.get(), 1.0, 0, 0, nullptr, &list, false, &out.flags,
                                  row.stop, &out.score, model);
        // The list stays null when nothing differs, and a wide string cannot be built from null.
        // The text is copied before the list is freed.
        out.text = list ? list : L"";
        qxStringDynamic_freeW(&list);

        EXPECT_EQ(row.match, out.match);
        if (row.list)
        {
            EXPECT_EQ(std::wstring(row.list), out.text);
        }
        EXPECT_EQ(row.matches, out.score.iMatches);
        EXPECT_EQ(row.mismatches, out.score.iMismatches);
        // A row with -1 leaves the score open where the partial closeness of a mismatch is not
        // what the row is about.
        if (row.score >= 0)
        {
            EXPECT_EQ(row.score, out.score.iScore);
        }
    }
}

// Checks of single properties. The required value is what the text reports, as in Gfx Group (5),
// and class and attribute mismatches earn no partial score.
TEST_F(FullMatch, PropertiesAndAttributes)
{
    using Setup = std::function<void(Dialog&, Record&)>;
    struct Row
    {
        const char*    name;
        Setup          setup;
        bool           match;
        const wchar_t* text;
        int            score;   // -1: not compared
    };
    // The two attribute rows separate an element without any attribute, whose id is 0 and whose
    // text is No Attribute Set, from one with the wrong id 9, whose text names the required 22.
    const Row rows[] = {
        {"graphic group", [](Dialog& f, Record& e) { f.checks.iGraphicGroup = 1; f.required.iGraphicGroup = 5; e.iGraphicGroup = 5; },
         true, L"", 100},
        {"other graphic group", [](Dialog& f, Record&) { f.checks.iGraphicGroup = 1; f.required.iGraphicGroup = 5; },
         false, L"Gfx Group (5)", -1},
        {"class", [](Dialog& f, Record&) { f.checks.iClass = 1; f.required.iClass = 1; }, false, L"Class (Component)", 0},
        {"no attribute", [](Dialog& f, Record&) { f.checks.iUserData = 1; f.required.iAttributeId = 22; },
         false, L"No Attribute Set", 0},
        {"other attribute", [](Dialog& f, Record& e) { f.checks.iUserData = 1; f.required.iAttributeId = 22; e.iAttributeId = 9; },
         false, L"Attribute (22)", 0},
        {"model in list", [](Dialog& f, Record& e) {
             // The required field lists design and model pairs separated by semicolons, and one
             // equal pair is enough. The second pair matches although the element's name has a
             // blank after the comma.
             f.checks.iModelName = 1;
             std::strcpy(f.required.cModelNameA, "site.dgn,Default;road.dgn,Default");
             std::strcpy(e.cModelNameA, "road.dgn, Default");
         }, true, L"", 100},
        {"model not in list", [](Dialog& f, Record& e) {
             // With no pair equal, the text quotes the required names and not the element's own.
             f.checks.iModelName = 1;
             std::strcpy(f.required.cModelNameA, "site.dgn, Default");
             std::strcpy(e.cModelNameA, "road.dgn, Default");
         }, false, L"Not in design/model 'site.dgn, Default'", -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        resetRecords();
        row.setup(*feature, *element);
        Outcome out = match();
        EXPECT_EQ(row.match, out.match);
        if (row.text)
        {
            EXPECT_EQ(std::wstring(row.text), out.text);
        }
        if (row.score >= 0)
        {
            EXPECT_EQ(row.score, out.score.iScore);
        }
    }
}

TEST_F(FullMatch, LineStyleScaleOfCustomStyles)
{
    // The style and its scale are separate checks with separate flags. The equal names give the
    // one match and the scales 2 and 3 the one mismatch.
    checks.iStyle = checks.iLineStyleScale = 1;
    std::strcpy(required.cLineStyleA, "Border");
    std::strcpy(elm.cLineStyleA, "Border");
    required.dLineStyleScale = 2;
    elm.dLineStyleScale = 3;
    Outcome out = match();
    EXPECT_FALSE(out.match);
    wchar_t expected[64];
    // The text shows the element's scale 3, not the required 2. The number of decimals is asked
    // for at run time, so the expected text follows the setting.
    std::swprintf(expected, 64, L"Linestyle scale (%.*f)", qxDgnFile_getNumDecPlaces(), 3.0);
    EXPECT_EQ(expected, out.text);
    EXPECT_EQ(1, out.flags.iLineStyleScale);
    EXPECT_EQ(1, out.score.iMatches);
    EXPECT_EQ(1, out.score.iMismatches);

    // a stored 1.0 stands for an unset 0.0, and the reverse
    required.dLineStyleScale = 0;
    // An unset 0 and a stored 1 agree, but only as a near match: 100 for the style and 99 for the
    // scale make 199.
    elm.dLineStyleScale = 1;
    out = match();
    EXPECT_TRUE(out.match);
    EXPECT_EQ(2, out.score.iMatches);
    EXPECT_EQ(199, out.score.iScore);

    // a standard style has no scale to compare
    std::strcpy(required.cLineStyleA, "2");
    std::strcpy(elm.cLineStyleA, "2");
    // A scale of 5 against an unset one would fail for a named style. For style 2 it is not looked
    // at, so only the style itself is counted.
    elm.dLineStyleScale = 5;
    out = match();
    EXPECT_TRUE(out.match);
    EXPECT_EQ(1, out.score.iMatches);
}

TEST_F(FullMatch, FlagsAreSetOnlyForDifferences)
{
    // Level and weight differ and colour is equal, so a flag set merely because its property was
    // checked would show up in iColour.
    checks.iLevel = checks.iColour = checks.iWeight = 1;
    std::strcpy(required.cLevelNameA, "A");
    std::strcpy(elm.cLevelNameA, "B");
    required.iColour = elm.iColour = 4;
    required.iWeight = 2;
    elm.iWeight = 3;
    Outcome out = match();
    EXPECT_FALSE(out.match);
    EXPECT_EQ(1, out.flags.iLevel);
    EXPECT_EQ(0, out.flags.iColour);
    EXPECT_EQ(1, out.flags.iWeight);
    EXPECT_EQ(L"Level (A), Weight (2)", out.text);

    // without any output the answer is the same
    EXPECT_FALSE(comSymb_match(feature.get(), element.get(), 1.0, 0, 0, nullptr, nullptr, false, nullptr, true, nullptr,
                               model));
    // A null feature is answered with no match, even though the element is there.
    EXPECT_FALSE(comSymb_match(nullptr, element.get(), 1.0, 0, 0, nullptr, nullptr, false, nullptr, false, nullptr,
                               model));
}

// A weighting of 2 makes the level count three times, in the counts and in the score alike, while
// a weighting of 0 counts it once. A weighted mismatch therefore still earns three times its
// partial score.
TEST_F(FullMatch, WeightedMismatchCountsTimesThree)
{
    checks.iLevel = 1;
    std::strcpy(required.cLevelNameA, "WALLS");
    std::strcpy(elm.cLevelNameA, "WALLX");
    gSettings.config.weighting[QXWEIGHTING_LEVEL_NAME] = 2;
    Outcome out = match();
    EXPECT_FALSE(out.match);
    EXPECT_EQ(0, out.score.iMatches);
    EXPECT_EQ(3, out.score.iMismatches);
    int partial = comSymbMatch_getStringScore(L"WALLS", L"WALLX", false);
    // Guards the next line: if the partial score were 0, multiplying it by three would prove
    // nothing.
    EXPECT_GT(partial, 0);
    EXPECT_EQ(3 * partial, out.score.iScore);

    // a range hit is a near match, weighted too
    std::strcpy(feature->cLevelRangeA, "WALL*");
    // WALLX still differs from WALLS but fits WALL*. The range needs both this switch and the
    // useRanges argument. A range hit is worth 99 where an equal name is worth 100, so the
    // weighted score is 297.
    checks.iLevelRange = 1;
    out = match(false, true);
    EXPECT_TRUE(out.match);
    EXPECT_EQ(3, out.score.iMatches);
    EXPECT_EQ(3 * 99, out.score.iScore);
}

TEST_F(FullMatch, AnglesWithinAQuarterDegree)
{
    // The feature type, the type switch and both element types have to change together, since the
    // fixture starts with a line.
    feature->iType = QXFEATURE_TYPE_Text;
    checks.iElmTypes[TEXT_ELM] = 1;
    required.iElementType = elm.iElementType = TEXT_ELM;
    checks.iAngle = 1;
    required.dAngleZ = 10;
    struct C
    {
        double         angle;
        bool           match;
        const wchar_t* text;
    };
    // The tolerance includes its ends. 10.25 and 9.75 are exact in binary, so their distance from
    // 10 is exactly 0.25 and rounding cannot blur the limit. 10.26 lies just outside. The text
    // gives the required angle with one decimal.
    const C cases[] = {{10.25, true, L""}, {9.75, true, L""}, {10.26, false, L"Z angle (10.0\u00B0)"}};
    for (const C& c : cases)
    {
        elm.dAngleZ = c.angle;
        Outcome out = match();
        EXPECT_EQ(c.match, out.match) << c.angle;
        EXPECT_EQ(std::wstring(c.text), out.text) << c.angle;
        EXPECT_EQ(c.match ? 0 : 1, out.flags.iAngle);
    }
}

TEST_F(FullMatch, GraphicCellsSkipColourWeightAndStyle)
{
    feature->iType = QXFEATURE_TYPE_AnyElement;
    checks.iElmTypes[CELL_HEADER_ELM] = 1;
    required.iElementType = elm.iElementType = CELL_HEADER_ELM;
    // All three properties differ: colour 1 against 2, weight 1 against 0, and style 3 against an
    // empty text. The match that follows can therefore only come from skipping them.
    checks.iColour = checks.iWeight = checks.iStyle = 1;
    required.iColour = 1;
    elm.iColour = 2;
    required.iWeight = 1;
    std::strcpy(required.cLineStyleA, "3");
    elm.iGraphicCell = 1;
    EXPECT_TRUE(match().match);
    elm.iGraphicCell = 0;   // a point cell is checked
    EXPECT_EQ(L"Colour (1), Weight (1), Style (3)", match().text);

    QXLIB_ELEMENTSYMBOLOGY cell{};
    struct C
    {
        int  type, graphic;
        bool gfx;
    };
    // A graphic cell needs both a fitting element type and the graphic flag: type 2 without the
    // flag fails, and so does type 3 with it.
    for (const C& c : {C{1, 1, true}, C{2, 1, true}, C{34, 1, true}, C{35, 1, true}, C{2, 0, false}, C{3, 1, false}})
    {
        cell.iElementType = c.type;
        cell.iGraphicCell = c.graphic;
        EXPECT_EQ(c.gfx, feature_isGfxCell(&cell)) << c.type;
    }
    // A null element is answered with false and not read.
    EXPECT_FALSE(feature_isGfxCell(nullptr));
}

namespace digest {
// At namespace scope these can be used in lambdas without a capture. The digest rows need that,
// because they store their set-ups as plain function pointers.
const UInt8 red[3] = {255, 0, 0}, black[3] = {0, 0, 0};

// Switches the colour check on as a side effect, so a row that wants it off has to clear it after
// this call.
void paint(Dialog& f, Record& e, UInt32 required, UInt32 own, const UInt8* requiredRgb, const UInt8* ownRgb)
{
    f.checks.iColour = 1;
    f.required.iColour = required;
    e.iColour = own;
    std::memcpy(f.required.rgbColour, requiredRgb, 3);
    std::memcpy(e.rgbColour, ownRgb, 3);
}

void colourInRange(Dialog& f, Record& e)
{
    // Colour 4 differs from the required 3 but lies in 1-5, so the answer depends only on whether
    // ranges are used.
    paint(f, e, 3, 4, red, black);
    f.checks.iColourRange = 1;
    put(f.cColourRangeA, "1-5");
}

void styles(Dialog& f, Record& e, const char* required, const char* own)
{
    f.checks.iStyle = 1;
    put(f.required.cLineStyleA, required);
    put(e.cLineStyleA, own);
}

/* a shape feature, and the element closed or open */
void shape(Dialog& f, Record& e, bool open)
{
    f.iType = QXFEATURE_TYPE_Shape;
    f.checks.iElmTypes[SHAPE_ELM] = 1;
    f.required.iElementType = e.iElementType = SHAPE_ELM;
    // Open or closed is the only difference between the two kinds of element, as no further check
    // is switched on here.
    e.bOpen = open ? 1 : 0;
}

/* the element's style against "2" with the range "1,13" */
void styleInRange(Dialog& f, Record& e, const char* own)
{
    styles(f, e, "2", own);
    f.checks.iStyleRange = 1;
    // 3 is neither of the two listed numbers, although it is a digit of 13 and lies between them.
    // A search by text or by interval would wrongly accept it.
    put(f.cStyleRangeA, "1,13");
}

/* a feature of the type taking elements of elementType, and such an element of its colour */
void typed(Dialog& f, Record& e, int type, int elementType)
{
    f.iType = type;
    f.checks.iElmTypes[elementType] = 1;
    f.required.iElementType = e.iElementType = elementType;
    // The colours agree, so a row built on this fails only through what it adds.
    paint(f, e, 3, 3, red, red);
}

/* a cell of another colour and weight than the feature of the type requires */
void cell(Dialog& f, Record& e, int type, int graphic)
{
    f.iType = type;
    f.checks.iElmTypes[CELL_HEADER_ELM] = 1;
    e.iElementType = CELL_HEADER_ELM;
    e.iGraphicCell = graphic;
    // Both colour (1 against 3) and weight (2 against 4) differ, so a digest that ignored the
    // graphic flag would answer Differs.
    f.checks.iColour = f.checks.iWeight = 1;
    f.required.iColour = 1;
    f.required.iWeight = 2;
    e.iColour = 3;
    e.iWeight = 4;
}
}

/* What a first-match search keeps of a feature passes over it only when the whole
   comparison fails too, by the colour, the weight or a numbered style, and takes it as
   matched only when the comparison of a linear, shape, text or dimension feature checks
   nothing else and passes too; it leaves everything else to the comparison. */
TEST_F(FullMatch, DigestPassesOverOnlyWhatTheComparisonRejects)
{
    using namespace digest;
    using enum ComSymbDigestAnswer;
    struct Row
    {
        const char*         name;
        // A function pointer takes only functions and lambdas without captures, so fixture members
        // are out of reach of the rows.
        void (*setup)(Dialog&, Record&);
        bool                useRanges, rgbSwitch;
        // Differs and Matches are final answers and have to agree with the whole comparison.
        // Compare leaves the decision to it, so it can cost time but not a wrong result.
        ComSymbDigestAnswer answer;
    };
    const Row rows[] = {
        {"same colour", [](Dialog& f, Record& e) { paint(f, e, 3, 3, red, red); }, false, false, Matches},
        {"other colour", [](Dialog& f, Record& e) { paint(f, e, 3, 4, red, black); }, false, false, Differs},
        {"colour not checked",
         [](Dialog& f, Record& e) {
             // The colours differ but the check is switched off again after paint, so the
             // difference must not count.
             paint(f, e, 3, 4, red, black);
             f.checks.iColour = 0;
         },
         false, false, Matches},
        {"other colour in the range", colourInRange, true, false, Matches},
        {"other colour in the range, ranges not used", colourInRange, false, false, Differs},
        {"two indexes of one RGB, switch", [](Dialog& f, Record& e) { paint(f, e, 3, 10, red, red); }, false, true,
         Matches},
        {"two indexes of one RGB, no switch", [](Dialog& f, Record& e) { paint(f, e, 3, 10, red, red); }, false, false,
         Differs},
        {"index against true colour, switch",
         [](Dialog& f, Record& e) { paint(f, e, 0x1000000 | 0xFF0000, 3, red, red); }, false, true, Matches},
        {"ByLevel against ByCell", [](Dialog& f, Record& e) { paint(f, e, COLOR_BYLEVEL, COLOR_BYCELL, black, black); },
         false, true, Differs},
        {"other weight",
         [](Dialog& f, Record& e) {
             f.checks.iWeight = 1;
             f.required.iWeight = 2;
             e.iWeight = 3;
         },
         false, false, Differs},
        {"other weight in the range",
         [](Dialog& f, Record& e) {
             // Weight 3 is not the required 2 but is listed in 2,3. The range switch is set beside
             // the plain check, not in place of it.
             f.checks.iWeight = f.checks.iWeightRange = 1;
             f.required.iWeight = 2;
             e.iWeight = 3;
             put(f.cWeightRangeA, "2,3");
         },
         true, false, Matches},
        {"graphic cell of any element", [](Dialog& f, Record& e) { cell(f, e, QXFEATURE_TYPE_AnyElement, 1); }, false,
         false, Compare},
        {"point cell of any element", [](Dialog& f, Record& e) { cell(f, e, QXFEATURE_TYPE_AnyElement, 0); }, false,
         false, Differs},
        {"graphic cell of a cell feature", [](Dialog& f, Record& e) { cell(f, e, QXFEATURE_TYPE_Cell, 1); }, false,
         false, Compare},
        {"same numbered style", [](Dialog& f, Record& e) { styles(f, e, "2", "2"); }, false, false, Matches},
        {"other numbered style", [](Dialog& f, Record& e) { styles(f, e, "2", "3"); }, false, false, Differs},
        {"other numbered style in the range", [](Dialog& f, Record& e) { styleInRange(f, e, "13"); }, true, false,
         Matches},
        {"other numbered style out of the range", [](Dialog& f, Record& e) { styleInRange(f, e, "3"); }, true, false,
         Differs},
        /* left to the whole comparison */
        {"a number with a leading zero", [](Dialog& f, Record& e) { styles(f, e, "2", "02"); }, false, false, Compare},
        {"a named style", [](Dialog& f, Record& e) { styles(f, e, "2", "DASHED"); }, false, false, Compare},
        {"ByLevel", [](Dialog& f, Record& e) { styles(f, e, "2", "ByLevel"); }, false, false, Compare},
        {"graphic cell of another style",
         [](Dialog& f, Record& e) {
             // Colour, weight and style all differ, and the answer is still Compare: for a graphic
             // cell the digest may not turn an element down by properties the comparison can skip.
             cell(f, e, QXFEATURE_TYPE_Cell, 1);
             styles(f, e, "2", "3");
         },
         false, false, Compare},
        /* a note's text is weighed by its text weight */
        {"note text of another weight",
         [](Dialog& f, Record& e) {
             // The general weight differs, 2 against 5, while the note's text weight is equal. An
             // answer taken from the general weight would pass over a feature whose text weight
             // fits.
             f.iType = QXFEATURE_TYPE_Note;
             f.checks.iElmTypes[TEXT_ELM] = 1;
             e.iElementType = TEXT_ELM;
             f.checks.iWeight = f.checks.iDimTextWeight = 1;
             f.required.iWeight = 2;
             f.required.iDimTextWeight = e.iWeight = 5;
         },
         false, false, Compare},
        /* what a whole digest takes as matched: nothing else checked, a shape closed */
        {"style not checked", [](Dialog& f, Record& e) { styles(f, e, "2", "DASHED"), f.checks.iStyle = 0; }, false,
         false, Matches},
        {"a named required style", [](Dialog& f, Record& e) { styles(f, e, "DASHED", "DASHED"); }, false, false,
         Compare},
        {"a placing switch on", [](Dialog& f, Record&) { f.checks.iPostPlace = f.checks.iOnReset = 1; }, false, false,
         Matches},
        {"class checked too",
         [](Dialog& f, Record& e) {
             // The classes differ while nothing the digest weighs does. Answering Matches here
             // would accept an element that the comparison rejects, so another active check forces
             // Compare.
             f.checks.iClass = 1;
             f.required.iClass = 1;
             e.iClass = 2;
         },
         false, false, Compare},
        {"line-style scale checked too",
         [](Dialog& f, Record& e) {
             // A standard style has no scale to compare, yet the scale switch alone is enough to
             // leave the pair to the whole comparison.
             styles(f, e, "2", "2");
             f.checks.iLineStyleScale = 1;
         },
         false, false, Compare},
        {"closed element of a shape feature", [](Dialog& f, Record& e) { shape(f, e, false); }, false, false, Matches},
        {"open element of a shape feature", [](Dialog& f, Record& e) { shape(f, e, true); }, false, false, Differs},
        {"open element of a shape feature of another colour",
         [](Dialog& f, Record& e) {
             // Either difference is enough on its own, and a shape that is open needs no further
             // look at its colour.
             shape(f, e, true);
             paint(f, e, 3, 4, red, black);
         },
         false, false, Differs},
        {"closed element of a shape feature that checks its fill",
         [](Dialog& f, Record& e) {
             // The feature requires an unfilled shape and the element is filled. The digest does
             // not weigh the fill, so it must not claim a match because the shape is closed.
             shape(f, e, false);
             f.checks.iFill = 1;
             e.iFilled = 1;
         },
         false, false, Compare},
        /* the text and dimension comparisons read only what their own checks switch on */
        {"text feature", [](Dialog& f, Record& e) { typed(f, e, QXFEATURE_TYPE_Text, TEXT_ELM); }, false, false,
         Matches},
        {"text feature of another colour",
         [](Dialog& f, Record& e) {
             typed(f, e, QXFEATURE_TYPE_Text, TEXT_ELM);
             paint(f, e, 3, 4, red, black);
         },
         false, false, Differs},
        {"text feature checking the font too",
         [](Dialog& f, Record& e) {
             // The colour is equal and the fonts differ, so an answer from the colour alone would
             // be wrong.
             typed(f, e, QXFEATURE_TYPE_Text, TEXT_ELM);
             f.checks.iTextFont = 1;
             put(f.required.cFontNameA, "ROMAN");
             put(e.cFontNameA, "ITALIC");
         },
         false, false, Compare},
        {"text feature checking the angle too",
         [](Dialog& f, Record& e) {
             // 45 degrees against a required 0 is far outside the quarter-degree tolerance, and
             // only the whole comparison looks at the angle.
             typed(f, e, QXFEATURE_TYPE_Text, TEXT_ELM);
             f.checks.iAngle = 1;
             e.dAngleZ = 45;
         },
         false, false, Compare},
        {"dimension feature", [](Dialog& f, Record& e) { typed(f, e, QXFEATURE_TYPE_Dimension, DIMENSION_ELM); },
         false, false, Matches},
        {"dimension feature checking the dimension style too",
         [](Dialog& f, Record& e) {
             // As with the font of a text feature, an equal colour must not hide the different
             // dimension style.
             typed(f, e, QXFEATURE_TYPE_Dimension, DIMENSION_ELM);
             f.checks.iDimStyle = 1;
             put(f.required.cDimStyleA, "ROADS");
             put(e.cDimStyleA, "RIVERS");
         },
         false, false, Compare},
        {"dimension feature checking the text height too",
         [](Dialog& f, Record& e) {
             typed(f, e, QXFEATURE_TYPE_Dimension, DIMENSION_ELM);
             f.checks.iDimTextHeight = 1;
             f.required.dDimTextHeight = 2;
             e.dDimTextHeight = 5;
         },
         false, false, Compare},
        {"note feature of the same colour", [](Dialog& f, Record& e) { typed(f, e, QXFEATURE_TYPE_Note, TEXT_ELM); },
         false, false, Compare},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        startRow(row.setup, row.rgbSwitch);
        ComSymbMatchDigest digest;
        // The digest is taken from the feature after the row's set-up. Fields changed later would
        // not be in it.
        comSymb_makeMatchDigest(&digest, feature.get());
        // The caller works out whether the element is a graphic cell and passes the answer in, so
        // several digests can be asked without testing the element again.
        const bool                gfxCell = feature_isGfxCell(element.get());
        // The single colour index an element must have to pass, or COMSYMB_DIGEST_ANYCOLOUR when
        // no one index can decide, as when a used range admits several.
        const UInt32              colourIndex = comSymb_digestColourIndex(digest, row.useRanges);
        const ComSymbDigestAnswer answer = comSymb_digestAnswer(digest, element.get(), row.useRanges, gfxCell);
        EXPECT_EQ(int(row.answer), int(answer));
        /* the colour kept beside the digest passes over only what the digest turns down */
        if (!row.rgbSwitch && colourIndex != COMSYMB_DIGEST_ANYCOLOUR && element->iColour != colourIndex)
        {
            EXPECT_EQ(int(Differs), int(answer));
        }
        // The quick yes-or-no form has to agree with the full answer: Compare and Matches both let
        // the feature through.
        EXPECT_EQ(answer != Differs, comSymb_digestMayMatch(digest, element.get(), row.useRanges, gfxCell));
        // The whole comparison is the yardstick, run on the same pair with the same use of ranges.
        const bool matched =
            comSymb_matchAdmitted(feature.get(), element.get(), 1.0, 0, 0, nullptr, row.useRanges, model);
        // Compare promises nothing about the result, so such rows are checked only for giving that
        // answer.
        if (answer != Compare)
        {
            EXPECT_EQ(answer == Matches, matched);
        }
    }
}

/* The first match of the index's search, which passes over the features of another colour
   index by the colour kept beside each, is the first feature the whole comparison takes, in
   walk order: with the RGB switch two indexes of one RGB, and true colours, are alike. */
TEST_F(FullMatch, SearchPassesOverOtherColoursOnlyWhereTheComparisonWould)
{
    using namespace digest;
    foresttest::Forest      forest;
    // The four features are added under one table in the order of the array, and that order
    // decides which one is found first when several fit.
    QXLIB_SYMBOLOGYFEATURE* table = forest.table("LINES");
    const struct
    {
        UInt32      colour;
        const UInt8* rgb;
        bool         range;
    } features[] = {{3, red, false}, {5, black, true}, {0x1000000 | 0xFF0000, red, false}, {7, black, false}};
    std::vector<QXLIB_SYMBOLOGYFEATURE*> nodes;
    for (const auto& f : features)
    {
        QXLIB_SYMBOLOGYFEATURE* node = foresttest::Forest::add(table, "F");
        node->dialog.required.iElementType = LINE_ELM;
        // Line elements are accepted by all four features, so colour alone decides between them.
        node->dialog.checks.iElmTypes[LINE_ELM] = 1;
        node->dialog.checks.iColour = 1;
        node->dialog.required.iColour = f.colour;
        std::memcpy(node->dialog.required.rgbColour, f.rgb, 3);
        if (f.range)
        {
            // Only the second feature has a range. Its own colour 5 lies outside 20-30, so an
            // element of colour 25 reaches it through the range alone.
            node->dialog.checks.iColourRange = 1;
            put(node->dialog.cColourRangeA, "20-30");
        }
        nodes.push_back(node);
    }
    // Renumbering follows the last add, so that it covers all four features.
    forest.renumber();
    const struct
    {
        const char*  what;
        UInt32       colour;
        const UInt8* rgb;
        bool         rgbSwitch, useRanges;
        // The true red shows why order matters: with the switch it equals the RGB of the first
        // feature, giving 0, and without it only the third feature's own true colour fits, giving
        // 2.
        int          found;   /* the feature, -1 for none */
    } rows[] = {
        {"the first one's index", 3, red, false, false, 0},
        {"the last one's index", 7, black, false, false, 3},
        {"another index of the first one's RGB", 10, red, false, false, -1},
        {"another index of the first one's RGB, switch", 10, red, true, false, 0},
        {"a true colour of the first one's RGB, switch", 0x1000000 | 0xFF0000, red, true, false, 0},
        {"the third one's true colour", 0x1000000 | 0xFF0000, red, false, false, 2},
        {"an index in the second one's range", 25, black, false, true, 1},
        {"an index in the second one's range, ranges not used", 25, black, false, false, -1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        *element = Record{};
        // Only the element is renewed for a row. The features and their tree stay as built above.
        element->iElementType = LINE_ELM;
        put(element->cLevelNameA, "Default");
        element->iColour = row.colour;
        std::memcpy(element->rgbColour, row.rgb, 3);
        // Set before both searches, so the plain walk and the search through the index work under
        // the same switch.
        gSettings.config.bCheckRgbColourMatch = row.rgbSwitch;
        // The reference result: the first feature in order that passes the whole comparison. Once
        // one is found, the test on walked keeps later matches from replacing it.
        QXLIB_SYMBOLOGYFEATURE* walked = nullptr;
        for (QXLIB_SYMBOLOGYFEATURE* node : nodes)
            if (!walked && comSymb_match(&node->dialog, element.get(), 1.0, 0, 0, nullptr, nullptr, row.useRanges,
                                         nullptr, true, nullptr, model))
                walked = node;
        EXPECT_EQ(row.found < 0 ? nullptr : nodes[size_t(row.found)], walked);
        // Opened after the row's switch is set and closed before the next row sets its own, so a
        // scope does not span two settings of the switch.
        ComSymbForestScope forestScope;
        for (int again = 0; again < 2; ++again)   /* the list made, then found again */
            EXPECT_EQ(walked, qxSymb_findMatchingFeatureExt(forest.head, element.get(), row.useRanges, false, 1.0, 0,
                                                            0, false, nullptr, model));
    }
}

/* The range answers a digest keeps by value are those a new digest gives, whatever was
   asked of it before. */
TEST_F(FullMatch, DigestKeepsEachRangeAnswerByValue)
{
    // Each property has its plain check and its range check on, so a value passes by equality or
    // by its range, and the digest has three separate kinds of range answers to keep.
    checks.iColour = checks.iColourRange = checks.iWeight = checks.iWeightRange = 1;
    checks.iStyle = checks.iStyleRange = 1;
    required.iColour = 3;
    required.iWeight = 2;
    put(required.cLineStyleA, "2");
    put(feature->cColourRangeA, "1-5,70,200-255");
    put(feature->cWeightRangeA, "0,3,31");
    put(feature->cStyleRangeA, "1,5,7,13");
    // This one digest is asked about the whole list of values, while a new one is made for each
    // value. If an earlier question disturbed a later answer, the two would disagree.
    ComSymbMatchDigest kept;
    comSymb_makeMatchDigest(&kept, feature.get());
    struct Value
    {
        UInt32      colour, weight;
        const char* style;
    };
    // Some values return, so a kept answer is used again: colour 6 is asked three times. Others
    // share their low five bits with an earlier one: 36 is 4 + 32, and style 39 is 7 + 32. An
    // answer kept under those bits alone would accept colour 36 because 4 lies in 1-5.
    const Value values[] = {{4, 2, "2"},  {6, 2, "2"}, {4, 2, "2"},  {70, 3, "7"},  {199, 3, "6"}, {200, 0, "13"},
                            {255, 31, "5"}, {6, 3, "7"}, {70, 4, "13"}, {300, 2, "99"}, {1, 2, "0"},  {6, 2, "2"},
                            {36, 2, "39"},  {232, 2, "45"}, {134, 2, "2"}};
    for (const Value& v : values)
    {
        SCOPED_TRACE(std::to_string(v.colour) + " " + std::to_string(v.weight) + " " + v.style);
        elm.iColour = v.colour;
        elm.iWeight = v.weight;
        put(elm.cLineStyleA, v.style);
        ComSymbMatchDigest fresh;
        comSymb_makeMatchDigest(&fresh, feature.get());
        // A traced case: colour 70, weight 3 and style 7 differ from the required 3, 2 and 2 but
        // are all listed, so the answer is Matches. Colour 70 with weight 4 fails on the weight.
        const ComSymbDigestAnswer expected = comSymb_digestAnswer(fresh, element.get(), true, false);
        EXPECT_EQ(int(expected), int(comSymb_digestAnswer(kept, element.get(), true, false)));
        // The styles here are plain numbers and nothing else is checked, so the digest can decide
        // every value itself. An answer of Compare for a matching pair would fail this line.
        EXPECT_EQ(expected == ComSymbDigestAnswer::Matches,
                  comSymb_matchAdmitted(feature.get(), element.get(), 1.0, 0, 0, nullptr, true, model));
    }
}

/* Elements of one digest key get one answer from every digest: style texts of every form
   (numbers of up to three digits, leading zeros, longer numbers, names, bytes outside ASCII)
   against features checking numbers and names, with and without a range. A number of four
   digits or more has no key. */
TEST_F(FullMatch, ElementsOfOneDigestKeyGetOneAnswerFromEveryDigest)
{
    // The texts include near misses of a digit: the slash and the colon stand directly before 0
    // and after 9 in ASCII, and 12 followed by a blank is not the number 12.
    const char* const styles[] = {"",    "0",     "00",     "01",      "7",  "12",  "123",  "1234", "12345",
                                  "0123", "1A",   "A1",     "9:",      "/",  "12 ", "DASHED", "ByLevel",
                                  "\xB5", "1\xB9", "99999999", "3\x80"};
    struct Digest
    {
        const char* required;
        const char* range;   /* null: no range */
    };
    const Digest digests[] = {{"0", nullptr},  {"7", nullptr},      {"12", nullptr}, {"123", nullptr},
                              {"01", nullptr}, {"DASHED", nullptr}, {"12", "0-9,123"}, {"DASHED", "1,7,12"}};
    checks.iStyle = 1;
    // The digests are all made from the one feature while its fields change, so each has to hold
    // what it read when it was made.
    std::vector<ComSymbMatchDigest> made(std::size(digests));
    for (size_t d = 0; d < std::size(digests); ++d)
    {
        put(required.cLineStyleA, digests[d].required);
        checks.iStyleRange = digests[d].range ? 1 : 0;
        // The text is emptied when there is no range, because the feature would otherwise still
        // hold the range of the digest before.
        put(feature->cStyleRangeA, digests[d].range ? digests[d].range : "");
        comSymb_makeMatchDigest(&made[d], feature.get());
    }
    struct Keyed
    {
        const char*                      style;
        // Whether a key could be made. Answers are compared only between elements that have one.
        bool                             held;
        ComSymbDigestKey                 key;
        std::vector<ComSymbDigestAnswer> answers;
    };
    std::vector<Keyed> keyed;
    for (const char* style : styles)
    {
        put(elm.cLineStyleA, style);
        // The key starts zeroed, as the keys are compared byte by byte further down.
        Keyed k{style, false, {}, {}};
        k.held = comSymb_makeDigestKey(&k.key, element.get(), false, false);
        const size_t n = std::strlen(style);
        // Four or more digits without a leading zero, such as 1234, have no key. 0123 is as long
        // but begins with 0, so it is expected to have one.
        const bool   longNumber = n >= 4 && std::strspn(style, "0123456789") == n && style[0] != '0';
        EXPECT_EQ(!longNumber, k.held) << style;
        // The answers are taken in the order of the digests, so position d means the same digest
        // for all styles.
        for (size_t d = 0; d < std::size(digests); ++d)
            k.answers.push_back(comSymb_digestAnswer(made[d], element.get(), digests[d].range != nullptr, false));
        keyed.push_back(k);
    }
    // Every style is paired with every other and with itself. Equal keys must bring equal answers,
    // for otherwise an answer stored under a key would be wrong for the other element. Different
    // keys with equal answers are allowed and not tested.
    for (const Keyed& a : keyed)
        for (const Keyed& b : keyed)
            if (a.held && b.held && std::memcmp(&a.key, &b.key, sizeof a.key) == 0)
                for (size_t d = 0; d < std::size(digests); ++d)
                    EXPECT_EQ(int(a.answers[d]), int(b.answers[d]))
                        << "'" << a.style << "' and '" << b.style << "' against " << digests[d].required;
}

TEST_F(FullMatch, SharedCellAgainstACellFeature)
{
    feature->iType = QXFEATURE_TYPE_Cell;
    // The feature takes plain cells only, so the shared cell fails by its kind before any property
    // is compared.
    required.iElementType = CELL_HEADER_ELM;
    checks.iElmTypes[CELL_HEADER_ELM] = 1;
    elm.iElementType = SHARED_CELL_ELM;
    Outcome out = match();
    EXPECT_FALSE(out.match);
    EXPECT_EQ(L"Cell is shared", out.text);
    // The flag is set at the element's type, not at the type the feature requires. The reverse
    // case below shows the same.
    EXPECT_EQ(1, out.flags.iElmTypes[SHARED_CELL_ELM]);
    EXPECT_EQ(1, out.score.iMismatches);

    // the reverse
    required.iElementType = SHARED_CELL_ELM;
    // The old switch has to be cleared, since a feature that takes both kinds accepts either.
    checks.iElmTypes[CELL_HEADER_ELM] = 0;
    checks.iElmTypes[SHARED_CELL_ELM] = 1;
    elm.iElementType = CELL_HEADER_ELM;
    out = match();
    EXPECT_EQ(L"Cell is not shared", out.text);
    EXPECT_EQ(1, out.flags.iElmTypes[CELL_HEADER_ELM]);

    // accepted when the feature takes both kinds
    checks.iElmTypes[CELL_HEADER_ELM] = 1;
    EXPECT_TRUE(match().match);
}

TEST_F(FullMatch, NoteRunsTextAndDimensionChecksByElement)
{
    feature->iType = QXFEATURE_TYPE_Note;
    checks.iElmTypes[TEXT_NODE_ELM] = checks.iElmTypes[CELL_HEADER_ELM] = 1;
    checks.iDimStyle = 1;
    std::strcpy(required.cDimStyleA, "LEADER");
    std::strcpy(elm.cDimStyleA, "OTHER");
    // The plain text colour check stays off. The note's text is compared through iDimTextColour,
    // with the element's own colour 6 against the required 5.
    checks.iTextColour = 0;
    checks.iDimTextColour = 1;
    required.iDimTextColour = 5;
    elm.iColour = 6;

    // a text node: the text colour of the note, and no dimension checks
    elm.iElementType = TEXT_NODE_ELM;
    Outcome out = match();
    EXPECT_FALSE(out.match);
    // The test searches for parts of the text because other differences of the note may stand in
    // the same list.
    EXPECT_NE(std::wstring::npos, out.text.find(L"Text colour (5)"));
    EXPECT_EQ(std::wstring::npos, out.text.find(L"Dimension style"));

    // a cell: the dimension checks run too
    elm.iElementType = CELL_HEADER_ELM;
    out = match();
    EXPECT_NE(std::wstring::npos, out.text.find(L"Dimension style (LEADER)"));
}

/* ---- tags ---- */

TEST_F(FullMatch, RequiredTagsAllAndPairs)
{
    // The order of the definitions matters: for <ALL> the tags are looked for in this order, and
    // the first one missing is the one named.
    defineSet(L"SET", {L"A", L"B", L"C", L"D"});
    checks.biTags = 1;
    elm.dTagSetCount = 1;
    put(required.cTagSetsA, "SET");
    put(elm.cTagSetsA, "SET");
    struct C
    {
        const char*    requiredNames;
        const char*    elementNames;
        bool           match;
        int            score;
        const wchar_t* text;
    };
    // The score for <ALL> counts the tags found before the first missing one. Without D it is 3 of
    // 4, or 75, but without A it is 0 although three tags are present. Listed pairs may come in
    // any order, and a quoted name equals the same name without quotes.
    const C cases[] = {
        {"<ALL>", "SET,A,SET,B,SET,C,SET,D", true, 100, L""},
        {"<ALL>", "SET,A,SET,B,SET,C", false, 75, L"Required tag missing (SET.D)"},
        {"<ALL>", "SET,B,SET,C,SET,D", false, 0, L"Required tag missing (SET.A)"},
        {"<ALL>", "", false, 0, L"Required tag missing (SET.A)"},
        {"<NONE>", "", true, 100, L""},
        {"SET,B,SET,D", "SET,D,SET,B", true, 100, L""},
        {"SET,B,\"SET\",C", "SET,B", false, -1, L"Required tag missing (SET.C)"},
    };
    for (const C& c : cases)
    {
        put(required.cTagNamesA, c.requiredNames);
        put(elm.cTagNamesA, c.elementNames);
        Outcome out = match();
        SCOPED_TRACE(std::string(c.requiredNames) + " / " + c.elementNames);
        EXPECT_EQ(c.match, out.match);
        EXPECT_EQ(std::wstring(c.text), out.text);
        EXPECT_EQ(c.match ? 0 : 1, out.flags.biTags);
        if (c.score >= 0)
        {
            EXPECT_EQ(c.score, out.score.iScore);
        }
    }
}

TEST_F(FullMatch, AllTagsPartialStaysBelowOneHundred)
{
    std::vector<std::wstring> tags;
    std::string               names;
    for (int i = 0; i < 20; ++i)
    {
        tags.push_back(L"T" + std::to_wstring(i));
        // T19 is defined but left out of the element's names, so exactly the last of the twenty
        // tags is missing.
        if (i < 19)
            names += (names.empty() ? "" : ",") + std::string("S,T") + std::to_string(i);
    }
    defineSet(L"S", tags);
    checks.biTags = 1;
    put(required.cTagSetsA, "S");
    put(required.cTagNamesA, "<ALL>");
    put(elm.cTagNamesA, names.c_str());
    Outcome out = match();
    EXPECT_FALSE(out.match);
    // 19 x 100 / 20 is 95.
    EXPECT_EQ(95, out.score.iScore);   // 19 of 20
}

TEST_F(FullMatch, TagCountAndTagSets)
{
    checks.biTagCount = checks.biTagSets = 1;
    required.iTagSetCountOperator = QXMATH_LOGIC_GreaterOrEqual;
    required.dTagSetCount = 2;
    elm.dTagSetCount = 1;
    // The quotes make KERB,EDGE one set name with a comma in it. Splitting at each comma would
    // give three names here.
    put(required.cTagSetsA, "ROAD,\"KERB,EDGE\"");
    put(elm.cTagSetsA, "\"KERB,EDGE\",RAIL");
    Outcome out = match();
    EXPECT_FALSE(out.match);
    // The text gives the required count, and then RAIL, the element's set that is not among the
    // required ones. ROAD, which the element lacks, is not named.
    EXPECT_EQ(L"Attached tag sets (2), Tag set (RAIL)", out.text);
    EXPECT_EQ(1, out.flags.biTagCount);
    EXPECT_EQ(1, out.flags.biTagSets);

    elm.dTagSetCount = 2.4;
    // The same two sets in the other order still agree, so the order within the list does not
    // count.
    put(elm.cTagSetsA, "\"KERB,EDGE\",ROAD");
    out = match();
    EXPECT_TRUE(out.match) << std::string(out.text.begin(), out.text.end());
    EXPECT_EQ(2, out.score.iMatches);
}

TEST_F(FullMatch, TagChecksSkippedWhenOffOrForComponents)
{
    defineSet(L"SET", {L"A"});
    checks.biTagCount = checks.biTagSets = checks.biTags = checks.biTagValues = 1;
    required.dTagSetCount = 3;
    required.iTagSetCountOperator = QXMATH_LOGIC_Equal;
    put(required.cTagSetsA, "SET");
    put(required.cTagNamesA, "<ALL>");
    put(required.cTagValuesA, "0`x`1;");
    elm.dTagSetCount = 1;
    put(elm.cTagSetsA, "OTHER");
    put(elm.cTagValuesA, "0`y`0");
    // All four tag checks are on and the pair fails. Without this line the passes below could come
    // from a pair that agreed anyway.
    EXPECT_FALSE(match().match);

    gSettings.config.bCheckAttachedTags = 0;
    Outcome out = match();
    EXPECT_TRUE(out.match);
    // A skipped check counts neither as a match nor as a mismatch, so it cannot raise or lower a
    // score.
    EXPECT_EQ(0, out.score.iMatches + out.score.iMismatches);

    gSettings.config.bCheckAttachedTags = 1;
    Elm_hdr header{};
    // The complex flag marks the element as a component of another. The tag checks are then
    // skipped although the setting is on again.
    header.flags = ELMHDR_COMPLEX;
    std::memcpy(elm.elmHeader, &header, sizeof header);
    out = match();
    EXPECT_TRUE(out.match);
    EXPECT_EQ(0, out.score.iMatches + out.score.iMismatches);
}

struct TagRun
{
    bool         match = false;
    std::wstring text;
    QXLIB_MATCHSCORE score{};
    // -9 marks a number the call did not write. A passing comparison is expected to leave the
    // failure kind at -9.
    int          failureIndex = -9, failureKind = -9, entries = -9;
    // The name buffers have one place more than the longest tag name, for the terminator.
    wchar_t      set[TAG_NAME_MAX + 1] = {0}, tag[TAG_NAME_MAX + 1] = {0}, value[512] = {0};
};

TEST_F(FullMatch, TagValuesAcrossTwoSetsUseRunningPositions)
{
    defineSet(L"S1", {L"A", L"B"});
    defineSet(L"S2", {L"C", L"D"});
    checks.biTagValues = 1;
    feature->iTagWildcardLevel = 3;
    put(required.cTagSetsA, "S1,S2");
    put(required.cTagNamesA, "<ALL>");
    // An entry is a type, a value and a display part, separated by backquotes, and entries are
    // separated by semicolons. Positions run on through the sets: 0 and 1 are A and B of S1, 2 and
    // 3 are C and D of S2. The 3 at position 2 lies in 1-5, and 1.00000 in 0.5-1.5.
    std::strcpy(required.cTagValuesA, "0`a*`2;0`b`2;1`1-5`1;2`0.5-1.5`2;");
    std::strcpy(elm.cTagValuesA, "0`abc`1;0`b`1;1`3`1;2`1.00000`0");
    elm.dTagSetCount = 2;

    auto run = [&](bool stop) {
        TagRun   r;
        wchar_t* list = nullptr;
        // The last arguments receive where and how the comparison failed. Starting from a new
        // TagRun keeps the results of the run before out of this one.
        r.match = comSymbMatch_tagValues(feature.get(), element.get(), &list, &r.score, stop, model, &r.failureIndex,
                                         &r.failureKind, &r.entries, r.set, r.tag, r.value, model);
        r.text = list ? list : L"";
        qxStringDynamic_freeW(&list);
        return r;
    };
    TagRun r = run(false);
    EXPECT_TRUE(r.match) << std::string(r.text.begin(), r.text.end());
    EXPECT_EQ(3, r.entries);
    // The four tags together count as one match, not as four.
    EXPECT_EQ(1, r.score.iMatches);
    EXPECT_EQ(100, r.score.iScore);

    // the second set's values are read at positions 2 and 3, not 0 and 1
    std::strcpy(elm.cTagValuesA, "0`abc`1;0`b`1;1`7`1;2`1.00000`0");
    r = run(false);
    EXPECT_FALSE(r.match);
    EXPECT_EQ(L"Tag value (S2.C)", r.text);
    // The position is that of the running count, so C, the first tag of the second set, is 2. The
    // kind 1 stands for the value. TagValueRules has 0 for the type and 2 for the display.
    EXPECT_EQ(2, r.failureIndex);
    EXPECT_EQ(1, r.failureKind);
    // 4 types, 4 values and 4 displays examined, one value failing
    EXPECT_EQ(1, r.score.iMismatches);
    // 11 of the 12 parts agree, and 1100 / 12 is 91 in whole numbers.
    EXPECT_EQ(11 * 100 / 12, r.score.iScore);

    // stopping hands back where it stopped
    r = run(true);
    EXPECT_FALSE(r.match);
    EXPECT_STREQ(L"S2", r.set);
    EXPECT_STREQ(L"C", r.tag);
    // The value handed back is the element's 7, not the required 1-5.
    EXPECT_STREQ(L"7", r.value);
    EXPECT_EQ(0, r.score.iMismatches + r.score.iMatches);
}

TEST_F(FullMatch, TagValueRules)
{
    defineSet(L"SET", {L"TAG"});
    checks.biTagValues = 1;
    feature->iTagWildcardLevel = 3;
    put(required.cTagSetsA, "SET");
    put(required.cTagNamesA, "SET,TAG");
    put(elm.cTagSetsA, "SET");
    put(elm.cTagNamesA, "SET,TAG");
    elm.dTagSetCount = 1;
    struct C
    {
        const char*    required;
        const char*    element;
        bool           match;
        const wchar_t* text;
        int            kind;
    };
    // A single tag, one rule at a time. Letter case counts even with a wildcard, numbers are
    // compared by value so that 1.5 equals 1.50000, and a display part of 2 accepts either state.
    // A backquote inside quotes belongs to the value and does not end it.
    const C cases[] = {
        {"0``1", "0`anything`1", true, L"", -9},                  // an empty required value passes
        {"1`5`2", "0`5`1", false, L"Tag type (SET.TAG : Integer)", 0},
        {"0`AB?`2", "0`ABC`0", true, L"", -9},
        {"0`AB?`2", "0`abc`0", false, L"Tag value (SET.TAG)", 1},
        {"1`1-3,7`2", "1`7`1", true, L"", -9},
        {"2`1.5`2", "2`1.50000`1", true, L"", -9},
        {"0`x`1", "0`x`0", false, L"Tag display (SET.TAG : On)", 2},
        {"0`x`0", "0`x`1", false, L"Tag display (SET.TAG : Off)", 2},
        {"0`x`", "0`x`1", true, L"", -9},   // an empty display part asks nothing: no element could meet it
        {"0`\"a`b\"`2", "0`\"a`b\"`1", true, L"", -9},
    };
    for (const C& c : cases)
    {
        put(required.cTagValuesA, c.required);
        std::strcpy(elm.cTagValuesA, c.element);
        // New for each case, so that a kind left by a failing case is not taken for the result of
        // the next.
        TagRun   r;
        wchar_t* list = nullptr;
        r.match = comSymbMatch_tagValues(feature.get(), element.get(), &list, &r.score, false, model, &r.failureIndex,
                                         &r.failureKind, nullptr, nullptr, nullptr, nullptr, model);
        r.text = list ? list : L"";
        qxStringDynamic_freeW(&list);
        SCOPED_TRACE(std::string(c.required) + " / " + c.element);
        EXPECT_EQ(c.match, r.match);
        EXPECT_EQ(std::wstring(c.text), r.text);
        EXPECT_EQ(c.kind, r.failureKind);
    }

    // no element entry at the tag's position
    put(required.cTagValuesA, "0`x`2");
    // SET.TAG is now the second pair, so its value is looked for at position 1, while the
    // element's values stop at position 0. This is reported as a missing value and not compared
    // with the entry of OTHER.X.
    put(elm.cTagNamesA, "OTHER,X,SET,TAG");
    std::strcpy(elm.cTagValuesA, "0`x`1");
    wchar_t* list = nullptr;
    EXPECT_FALSE(comSymbMatch_tagValues(feature.get(), element.get(), &list, nullptr, false, model, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, model));
    EXPECT_STREQ(L"Tag value missing (SET.TAG)", list);
    qxStringDynamic_freeW(&list);

    // through the whole comparison: flag and text
    checks.biTagValues = 1;
    // The whole comparison uses the same rules, so it reports the same text and also sets the
    // flag.
    Outcome out = match();
    EXPECT_FALSE(out.match);
    EXPECT_EQ(1, out.flags.biTagValues);
    EXPECT_EQ(L"Tag value missing (SET.TAG)", out.text);
}

TEST_F(FullMatch, TagLookups)
{
    defineSet(L"S1", {L"A", L"B"});
    defineSet(L"S2", {L"C"});
    struct C
    {
        const wchar_t* set;
        const wchar_t* tag;
        const wchar_t* sets;
        const wchar_t* tags;
        int            index;
    };
    // The index counts pairs, so S1,B in S2,C,S1,B is 1. With <ALL> or <NONE> it counts the tags
    // through the listed sets: A is 0, B is 1 and C is 2, but C is 0 when S2 is listed first. An
    // unknown set takes up no position.
    const C cases[] = {
        {L"S1", L"B", L"S1,S2", L"S2,C,S1,B", 1},
        {L"S1", L"b", L"S1,S2", L"S2,C,S1,B", -1},   // names count their case
        {L"S,1", L"B", L"", L"\"S,1\",B", 0},
        {L"S2", L"C", L"S1,S2", L"<ALL>", 2},
        {L"S2", L"C", L"S1,NOSET,S2", L"<NONE>", 2},   // an unknown set is skipped
        {L"S2", L"C", L"S2,S1", L"<ALL>", 0},
        {L"S1", L"X", L"S1,S2", L"<ALL>", -1},
    };
    for (const C& c : cases)
        EXPECT_EQ(c.index, fteDialog_getAllowedTagIndex(c.set, c.tag, c.sets, c.tags, model)) << c.set << "." << c.tag;
    EXPECT_EQ(-1, fteDialog_getAllowedTagIndex(nullptr, L"A", L"S1", L"<ALL>", model));
    // The pair is matched as a whole: the first S is followed by X, so the search goes on to the
    // second pair.
    EXPECT_EQ(1, fteDialog_findTagPairIndex(L"S", L"T", L"S,X,S,T"));
    EXPECT_EQ(-1, fteDialog_findTagPairIndex(L"S", L"T", L"S"));   // a set without its tag
    EXPECT_EQ(-1, fteDialog_findTagPairIndex(L"S", L"T", nullptr));

    // Sixteen places are enough for the longest name tested, Character, with its terminator.
    wchar_t name[16];
    EXPECT_EQ(0, fteDialog_getTagValueFieldTypeName(name, 0));
    EXPECT_STREQ(L"Character", name);
    fteDialog_getTagValueFieldTypeName(name, 1);
    EXPECT_STREQ(L"Integer", name);
    fteDialog_getTagValueFieldTypeName(name, 7);
    EXPECT_STREQ(L"Real", name);
    // A null buffer is refused with 0x8000, where a successful call returns 0.
    EXPECT_EQ(0x8000, fteDialog_getTagValueFieldTypeName(nullptr, 0));
}

}
