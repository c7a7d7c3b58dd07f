// Applying imported cells to a feature's settings: what each field type sets, when a cell
// also becomes a range, type cells, cascade numbers, and a written cell read back.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include "featureRecord.h"
#include "featureTypes.h"
#include "fileCSVFields.h"
#include "host/test_dgn_fixture.h"
#include "mainSettings.h"
#include "mdlColorTable.h"
#include "qxStringToken.h"

namespace {

// Holds what one call to the reader leaves behind: the settings it filled, its return value, and
// the match type switch it may turn off. Because `s` starts zeroed, a field that is no longer zero
// was set by the cell.
struct CellRead
{
    QXLIB_SYMBOLOGYDIALOG s{};
    bool                  counts            = false;
    bool                  defaultMatchTypes = true;
};

/* Reads one cell as the CSV reader does at the start of a line (zeroed settings, Linear,
   default match types on); rangeColumn: the list has the attribute's own range column. */
CellRead readCell(int type, const char* cell, int wildcardLevel = 0, bool rangeColumn = false, bool noTypeColumn = true)
{
    CellRead r;
    // Linear is the baseline the type checks rely on. A cell that ends as Text or Cell has retyped
    // the feature, while one that still reads Linear may simply have left the type alone.
    r.s.iType       = QXFEATURE_TYPE_Linear;
    // One switch stands for seven per-attribute flags, so a case says for the whole list at once
    // whether a range may be taken out of the value cell. "3 [1-9]" at level 0 is split when
    // `here` is true and stays one name when it is false.
    const bool here = !rangeColumn;
    // The null arguments are the cascade path, the current group, the flags and the two ids. Cells
    // that report through those need real variables, which is why IdsFlagsAndCascadeNumbers makes
    // its own call instead of using this helper.
    r.counts = fileCSV_importReadAttribute(&r.s, type, cell, nullptr, nullptr, nullptr, noTypeColumn, nullptr, nullptr,
                                           &r.defaultMatchTypes, wildcardLevel, here, here, here, here, here, here,
                                           here);
    return r;
}

// Gives the tests a design file with known lookups: level code 12, a red colour at index 7 and
// font number 3. Expected names and indexes in the cases depend on these, so changing one here
// means changing the cases too.
class CsvCellReader : public dgntest::DgnFixture
{
protected:
    // The setting is global and outlives the fixture, so its earlier value is kept here for
    // TearDown to put back.
    UInt8 savedShapesAsLinear = 0;

    void SetUp() override
    {
        // The base SetUp has to run first, since the model and file used below belong to the base
        // fixture.
        dgntest::DgnFixture::SetUp();
        LevelId door = 0;
        // Code 12 is what lets the level cell "12" come back as "DOOR". No level is added here for
        // code 77, the number whose cell is expected to stay as text.
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"DOOR", 12, &door));
        // Entry i is the grey (i, i, i), so no grey can equal pure red. Index 7 is then the one
        // exact match for "FF0000", and the RGB case has a single right answer.
        RgbColorDef table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = {UInt8(i), UInt8(i), UInt8(i)};
        table[7] = {255, 0, 0};
        ASSERT_EQ(SUCCESS, mdlColor_attachColorTable(table, L"test"));
        // Number 3 with the name "Engineering" is what the font cells "3" and "3-5" resolve to.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 3, L"Engineering", nullptr, 0));
        savedShapesAsLinear = gSettings.config.bCheckShapesAsLinear;
        // With this switch on, a "Shape" type cell gives a Linear feature, so it is turned off to
        // give the cases a fixed start. TypeCells turns it on for one row.
        gSettings.config.bCheckShapesAsLinear = 0;
    }
    void TearDown() override
    {
        gSettings.config.bCheckShapesAsLinear = savedShapesAsLinear;
        dgntest::DgnFixture::TearDown();
    }
};

// Each row is read into fresh settings, so rows do not affect one another and can be added or
// reordered freely. Rows pair the same text with different wildcard levels or range columns to
// show where the result changes.
TEST_F(CsvCellReader, SymbologyCellsAndTheirRanges)
{
    using S = const QXLIB_SYMBOLOGYDIALOG&;
    const struct
    {
        // Printed through SCOPED_TRACE when an expectation fails, which is how a failing row is
        // found, since the lambdas share no other label.
        const char*                              what;
        int                                      type;
        const char*                              cell;
        int                                      wildcard;
        bool                                     rangeColumn;
        // The expected return value of the reader. It is true even for cells that resolve to
        // nothing, such as level "77" or the short RGB "FF00", and false for the name, the blank
        // cell and the unknown field type.
        bool                                     counts;
        std::function<void(S)>                   expect;
    } cases[] = {
        {"level pattern, level 0", 4, "A*", 0, false, true,
         [](S s) {
             // At wildcard level 0 a level pattern plays two parts: the same text becomes both the
             // name and the range, and drafting by ranges is switched on with it. At level 3 the
             // next case keeps it as a name alone.
             EXPECT_STREQ("A*", s.required.cLevelNameA);
             EXPECT_STREQ("A*", s.cLevelRangeA);
             EXPECT_EQ(1, s.checks.iLevel);
             EXPECT_EQ(1, s.checks.iLevelRange);
             EXPECT_EQ(1, s.checks.iDraftByRanges);
         }},
        {"level pattern, level 3", 4, "A*", 3, false, true,
         [](S s) {
             EXPECT_STREQ("A*", s.required.cLevelNameA);
             EXPECT_STREQ("", s.cLevelRangeA);
             EXPECT_EQ(0, s.checks.iLevelRange);
             EXPECT_EQ(0, s.checks.iDraftByRanges);
         }},
        {"level value and range, level 0", 4, "3 [1-9]", 0, false, true,
         [](S s) {
             // The text before the bracket becomes the value and the text inside becomes the
             // range, without the brackets or the space between them.
             EXPECT_STREQ("3", s.required.cLevelNameA);
             EXPECT_STREQ("1-9", s.cLevelRangeA);
             EXPECT_EQ(1, s.checks.iLevelRange);
         }},
        {"level value and range, level 3", 4, "3 [1-9]", 3, false, true,
         [](S s) {
             EXPECT_STREQ("3 [1-9]", s.required.cLevelNameA);
             EXPECT_EQ(0, s.checks.iLevelRange);
         }},
        {"level value and range beside a range column", 4, "3 [1-9]", 0, true, true,
         [](S s) {
             // When the list has a separate range column, the bracket is not split off even at
             // level 0, so the whole text stays in the name and the range is left for that column.
             EXPECT_STREQ("3 [1-9]", s.required.cLevelNameA);
             EXPECT_STREQ("", s.cLevelRangeA);
         }},
        {"level by code", 4, "12", 0, false, true, [](S s) { EXPECT_STREQ("DOOR", s.required.cLevelNameA); }},
        {"level code that names nothing", 4, "77", 0, false, true,
         [](S s) { EXPECT_STREQ("77", s.required.cLevelNameA); }},
        {"colour range, level 3", 5, "1-5", 3, false, true,
         [](S s) {
             // Colour runs the opposite way to level and weight: "1-5" becomes a range at wildcard
             // level 3 but not at 0. The threshold belongs to the attribute, so a level that works
             // for one cannot be assumed for another.
             EXPECT_EQ(1, s.checks.iColour);
             EXPECT_STREQ("1-5", s.cColourRangeA);
             EXPECT_EQ(1, s.checks.iColourRange);
             EXPECT_EQ(1, s.checks.iDraftByRanges);
         }},
        {"colour range, level 0", 5, "1-5", 0, false, true,
         [](S s) {
             EXPECT_EQ(1, s.checks.iColour);
             // The colour check still goes on here although no range is stored, so a set check
             // alone does not prove that a range was read.
             EXPECT_STREQ("", s.cColourRangeA);
             EXPECT_EQ(0, s.checks.iColourRange);
         }},
        {"colour value and range, level 3", 5, "4 [1-9]", 3, false, true,
         [](S s) {
             EXPECT_EQ(4u, s.required.iColour);
             EXPECT_STREQ("1-9", s.cColourRangeA);
         }},
        {"one colour is no range", 5, "5", 3, false, true,
         [](S s) {
             // Level 3 does allow colour ranges, but a single number names one colour and leaves
             // the range switch off.
             EXPECT_EQ(5u, s.required.iColour);
             EXPECT_EQ(0, s.checks.iColourRange);
         }},
        {"weight range, level 0", 6, "2-4", 0, false, true,
         [](S s) {
             EXPECT_EQ(1, s.checks.iWeight);
             EXPECT_STREQ("2-4", s.cWeightRangeA);
         }},
        {"weight range, level 3", 6, "2-4", 3, false, true, [](S s) { EXPECT_EQ(0, s.checks.iWeightRange); }},
        {"text style list beside its range column", 8, "ANNO,TITLE", 3, true, true,
         [](S s) {
             // A list is split even beside a range column, unlike the bracketed level text: the
             // first entry, "ANNO", becomes the value and the full list is kept as the range.
             EXPECT_STREQ("ANNO", s.required.cTextStyleA);
             EXPECT_STREQ("ANNO,TITLE", s.cTextStyleRangeA);
             EXPECT_EQ(1, s.checks.iTextStyle);
             EXPECT_EQ(QXFEATURE_TYPE_Text, s.iType);
         }},
        {"font pattern, level 0", 12, "E*", 0, false, true,
         [](S s) {
             EXPECT_STREQ("E*", s.required.cFontNameA);
             EXPECT_STREQ("E*", s.cFontRangeA);
             EXPECT_EQ(1, s.checks.iTextFont);
             EXPECT_EQ(QXFEATURE_TYPE_Text, s.iType);
         }},
        {"font numbers beside a range column", 12, "3-5", 3, true, true,
         [](S s) {
             // The first number of the range, 3, is looked up in the font table and gives the
             // name, while the range keeps its numbers as written.
             EXPECT_STREQ("Engineering", s.required.cFontNameA);
             EXPECT_STREQ("3-5", s.cFontRangeA);
             EXPECT_EQ(1, s.checks.iFontRange);
         }},
        {"font number beside a range column", 12, "3", 3, true, true,
         [](S s) {
             EXPECT_STREQ("Engineering", s.required.cFontNameA);
             EXPECT_EQ(0, s.checks.iFontRange);
         }},
        {"text scale markers", 9, "TW=2 TH=3", 0, false, true,
         [](S s) {
             EXPECT_DOUBLE_EQ(2, s.required.dTextWidth);
             EXPECT_DOUBLE_EQ(3, s.required.dTextHeight);
             EXPECT_EQ(1, s.checks.iTextWidth);
             EXPECT_EQ(1, s.checks.iTextHeight);
             EXPECT_EQ(QXFEATURE_TYPE_Text, s.iType);
         }},
        {"text scale w x h", 9, "2 x 3", 0, false, true,
         [](S s) {
             EXPECT_DOUBLE_EQ(2, s.required.dTextWidth);
             EXPECT_DOUBLE_EQ(3, s.required.dTextHeight);
         }},
        {"text scale one number", 9, "2.5", 0, false, true,
         [](S s) {
             // A lone number without markers applies to both width and height.
             EXPECT_DOUBLE_EQ(2.5, s.required.dTextWidth);
             EXPECT_DOUBLE_EQ(2.5, s.required.dTextHeight);
         }},
        {"text scale height only", 9, "h = 4", 0, false, true,
         [](S s) {
             // Width has no marker in the cell, so it stays 0 with its check off and is not copied
             // from the height. Spaces around the equals sign are accepted.
             EXPECT_DOUBLE_EQ(0, s.required.dTextWidth);
             EXPECT_DOUBLE_EQ(4, s.required.dTextHeight);
             EXPECT_EQ(0, s.checks.iTextWidth);
         }},
        {"text scale with a width range", 9, "2 [1-3] x 3", 0, false, true,
         [](S s) {
             // The bracket belongs to the number before it, so 1-3 becomes the width range. The "x
             // 3" after it must still be found as the height, which gets no range.
             EXPECT_DOUBLE_EQ(2, s.required.dTextWidth);
             EXPECT_DOUBLE_EQ(3, s.required.dTextHeight);
             EXPECT_STREQ("1-3", s.cTextWidthRangeA);
             EXPECT_EQ(1, s.checks.iTextWidthRange);
             EXPECT_EQ(0, s.checks.iTextHeightRange);
         }},
        {"text scale TX", 9, "tx=1.5", 0, false, true,
         [](S s) {
             // Unlike TW, which sets the width, TX sets width and height together.
             EXPECT_DOUBLE_EQ(1.5, s.required.dTextWidth);
             EXPECT_DOUBLE_EQ(1.5, s.required.dTextHeight);
         }},
        {"cell scale marker with a range", 16, "x=2 [1-3] y=4", 0, false, true,
         [](S s) {
             EXPECT_DOUBLE_EQ(2, s.required.scale.x);
             EXPECT_DOUBLE_EQ(4, s.required.scale.y);
             // Only the presence of a range is checked here, so its exact text is not fixed by
             // this case.
             EXPECT_STRNE("", s.cCellXScaleRangeA);
             EXPECT_EQ(1, s.checks.iCellXScaleRange);
             EXPECT_EQ(0, s.checks.iCellYScaleRange);
             EXPECT_EQ(1, s.checks.iDraftByRanges);
         }},
        {"cell scale markers", 16, "X=2 Z=4", 0, false, true,
         [](S s) {
             EXPECT_DOUBLE_EQ(2, s.required.scale.x);
             // An axis the cell does not mention keeps scale 0 with its check off. The zero
             // therefore means "not given" and has to be read together with iCellYScale.
             EXPECT_DOUBLE_EQ(0, s.required.scale.y);
             EXPECT_DOUBLE_EQ(4, s.required.scale.z);
             EXPECT_EQ(1, s.checks.iCellXScale);
             EXPECT_EQ(0, s.checks.iCellYScale);
             EXPECT_EQ(1, s.checks.iCellZScale);
             EXPECT_EQ(QXFEATURE_TYPE_Cell, s.iType);
         }},
        {"cell scale x by y", 16, "2 x 3", 0, false, true,
         [](S s) {
             EXPECT_DOUBLE_EQ(2, s.required.scale.x);
             EXPECT_DOUBLE_EQ(3, s.required.scale.y);
             EXPECT_EQ(0, s.checks.iCellZScale);
         }},
        {"colour by RGB", 33, "FF0000", 0, false, true,
         [](S s) {
             // The hex value is matched against the attached colour table, and what gets stored is
             // the index 7, not the RGB value.
             EXPECT_EQ(7u, s.required.iColour);
             EXPECT_EQ(0, s.checks.iColour);   // no switch changes
         }},
        {"RGB too short", 33, "FF00", 0, false, true, [](S s) { EXPECT_EQ(0u, s.required.iColour); }},
        {"tag count", 31, ">=2", 0, false, true,
         [](S s) {
             // The comparison sign and the number are stored apart: ">=" becomes operator value 3
             // and the count becomes 2.
             EXPECT_EQ(QXMATH_LOGIC_Operator(3), s.required.iTagSetCountOperator);
             EXPECT_DOUBLE_EQ(2, s.required.dTagSetCount);
             EXPECT_EQ(1, s.checks.biTagCount);
         }},
        {"level range column", 35, "1-9", 3, false, true,
         [](S s) {
             // The attribute's own range column fills the range even at wildcard level 3, where a
             // pattern in the level cell itself is not taken as one.
             EXPECT_STREQ("1-9", s.cLevelRangeA);
             EXPECT_EQ(1, s.checks.iLevelRange);
             EXPECT_EQ(1, s.checks.iDraftByRanges);
         }},
        {"key-in", 27, "lv=ROADS;co=3", 0, false, true,
         [](S s) {
             // A key-in is also interpreted: its parts are separated by semicolons, so "lv=ROADS"
             // sets the level and "co=3" the colour, each with its check.
             EXPECT_STREQ("ROADS", s.required.cLevelNameA);
             EXPECT_EQ(1, s.checks.iLevel);
             EXPECT_EQ(3u, s.required.iColour);
             EXPECT_EQ(1, s.checks.iColour);
         }},
        // the exporter's "name [range]" is split, not read as one name that grows each round
        {"font name with its range, level 3", 12, "Arial+Bold [Arial*]", 3, false, true,
         [](S s) {
             EXPECT_STREQ("Arial+Bold", s.required.cFontNameA);
             EXPECT_STREQ("Arial*", s.cFontRangeA);
             EXPECT_EQ(1, s.checks.iFontRange);
         }},
        {"dimension style with its range, level 0", 20, "My Dim [My Dim]", 0, false, true,
         [](S s) {
             EXPECT_STREQ("My Dim", s.required.cDimStyleA);
             // A range equal to the name is still stored as a range with its own check, not
             // dropped as a duplicate.
             EXPECT_STREQ("My Dim", s.cDimStyleRangeA);
             EXPECT_EQ(1, s.checks.iDimStyle);
             EXPECT_EQ(1, s.checks.iDimStyleRange);
         }},
        {"text style with its range", 8, "Notes [Notes*]", 3, false, true,
         [](S s) {
             EXPECT_STREQ("Notes", s.required.cTextStyleA);
             EXPECT_STREQ("Notes*", s.cTextStyleRangeA);
         }},
        {"justification by name", 13, "cc", 0, false, true,
         [](S s) {
             EXPECT_EQ(7, s.required.iTextJustification);
             EXPECT_EQ(1, s.checks.iTextJust);
             EXPECT_EQ(QXFEATURE_TYPE_Text, s.iType);
         }},
        {"justification LT", 13, "LT", 0, false, true, [](S s) { EXPECT_EQ(1, s.checks.iTextJust); }},
        {"justification by number", 13, "12", 0, false, true,
         [](S s) { EXPECT_EQ(12, s.required.iTextJustification); }},
        // a lone quote: the text as written (the rebuild would add a ";" each round)
        {"key-in with a lone double quote", 27, "x \"y;z;", 0, false, true,
         [](S s) { EXPECT_STREQ("x \"y;z;", s.cKeyinA); }},
        {"key-in with a lone apostrophe", 27, "'place line", 0, false, true,
         [](S s) { EXPECT_EQ(0, std::strncmp("'place line", s.cKeyinA, 11)) << s.cKeyinA; }},
        {"name, apostrophes quoting", 2, "  'Main, Road'  ", 0, false, false,
         [](S s) { EXPECT_STREQ("Main, Road", s.cNameA); }},
        {"empty level cell", 4, "  ", 0, false, false,
         [](S s) {
             // A cell of blanks counts as empty: it sets no check, leaves the type as it was and
             // returns false.
             EXPECT_EQ(0, s.checks.iLevel);
             EXPECT_EQ(QXFEATURE_TYPE_Linear, s.iType);
         }},
        {"unknown field type", 43, "3", 0, false, false, [](S s) { EXPECT_EQ(QXFEATURE_TYPE_Linear, s.iType); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The type column argument is left at its default, meaning the list has none. That is what
        // allows the text, cell and font rows to change the type away from Linear.
        CellRead r = readCell(c.type, c.cell, c.wildcard, c.rangeColumn);
        EXPECT_EQ(c.counts, r.counts);
        c.expect(r.s);
    }
    QXLIB_SYMBOLOGYDIALOG s{};
    bool                  defaults = true;
    // A null settings pointer and a null cell each have to give false, with the other argument
    // valid so that the two checks are tested separately.
    EXPECT_FALSE(fileCSV_importReadAttribute(nullptr, 4, "A", nullptr, nullptr, nullptr, true, nullptr, nullptr,
                                             &defaults, 0, true, true, true, true, true, true, true));
    EXPECT_FALSE(fileCSV_importReadAttribute(&s, 4, nullptr, nullptr, nullptr, nullptr, true, nullptr, nullptr,
                                             &defaults, 0, true, true, true, true, true, true, true));
}

// Field 18 takes a feature type and field 22 an element type. Neither counts as an attribute by
// itself, so the reader returns false even when the type was set.
TEST_F(CsvCellReader, TypeCells)
{
    const struct
    {
        int         field;
        const char* cell;
        bool        shapesAsLinear;
        int         type;
        // The switch starts true. It goes off for the numbers 12, 0 and 17, and stays on for
        // words, for an empty cell, for "2102" and for the rejected 90.
        bool        defaultMatchTypes;   /* still on afterwards */
    } cases[] = {
        {18, "", false, QXFEATURE_TYPE_Command, true},
        {18, "Leader", false, QXFEATURE_TYPE_Note, true},
        {18, "Line", false, QXFEATURE_TYPE_Linear, true},
        {18, "Shape", false, QXFEATURE_TYPE_Shape, true},
        {18, "Shape", true, QXFEATURE_TYPE_Linear, true},
        {18, "Solid", false, QXFEATURE_TYPE_3DObject, true},
        {18, "Annotation", false, QXFEATURE_TYPE_Text, true},
        {18, "2102", false, QXFEATURE_TYPE_Cell, true},
        {18, "-", false, QXFEATURE_TYPE_Separator, true},
        {18, "12", false, 12, false},      // no feature type, but kept
        {18, "0", false, QXFEATURE_TYPE_Command, false},
        {18, "90", false, QXFEATURE_TYPE_Linear, true},   // too large: unchanged
        {18, "xyz", false, QXFEATURE_TYPE_Linear, true},
        {22, "", false, QXFEATURE_TYPE_Command, true},
        {22, "Line", false, QXFEATURE_TYPE_Linear, true},  // words name feature types only
        {22, "17", false, QXFEATURE_TYPE_Text, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.field) + " '" + c.cell + "'");
        // The switch is written for each row, so the one row that needs it on does not carry over
        // into the next.
        gSettings.config.bCheckShapesAsLinear = c.shapesAsLinear;
        CellRead r = readCell(c.field, c.cell, 0, false, false);
        EXPECT_FALSE(r.counts);
        EXPECT_EQ(c.type, r.s.iType);
        EXPECT_EQ(c.defaultMatchTypes, r.defaultMatchTypes);
    }
    gSettings.config.bCheckShapesAsLinear = 0;

    // an element type list: the first is the element type, the list the match types
    CellRead list = readCell(22, "4,3", 0, false, false);
    // From "4,3" the first entry, 4, becomes the element type and decides the feature type, while
    // both numbers are switched on as match types. Type 17 is checked to show that unlisted types
    // stay off.
    EXPECT_EQ(4, list.s.required.iElementType);
    EXPECT_EQ(feature_getFeatureType(4, true), list.s.iType);
    EXPECT_EQ(1, list.s.checks.iElmTypes[4]);
    EXPECT_EQ(1, list.s.checks.iElmTypes[3]);
    EXPECT_EQ(0, list.s.checks.iElmTypes[17]);
    EXPECT_FALSE(list.defaultMatchTypes);

    // the default match types of a linear feature hold the B-spline curve (27)
    CellRead linear = readCell(22, "4 [3-4,11-12,16,27]", 0, false, false);
    EXPECT_EQ(QXFEATURE_TYPE_Linear, linear.s.iType);
    // The ranges inside the bracket are expanded, so 3-4 and 11-12 switch on four types, with 16
    // and 27 added singly. Type 6 lies in the gap between the two ranges and has to stay off.
    for (int t : {3, 4, 11, 12, 16, 27})
        EXPECT_EQ(1, linear.s.checks.iElmTypes[t]) << t;
    EXPECT_EQ(0, linear.s.checks.iElmTypes[6]);
    CellRead withText = readCell(18, "1 [4,17,27]", 0, false, false);
    EXPECT_EQ(1, withText.s.checks.iElmTypes[27]);
    EXPECT_EQ(0, withText.s.checks.iElmTypes[17]);   // not a linear feature's

    // a value-and-range element type: its own type joins the list
    CellRead vr = readCell(22, "4 [3]", 0, false, false);
    EXPECT_EQ(4, vr.s.required.iElementType);
    // The bracket names just 3, but the value 4 is switched on as well, so the feature still
    // matches its own element type.
    EXPECT_EQ(1, vr.s.checks.iElmTypes[4]);
    EXPECT_EQ(1, vr.s.checks.iElmTypes[3]);
    EXPECT_FALSE(vr.defaultMatchTypes);

    // features typed beyond the known types go through the type lookups safely
    for (const char* number : {"12", "89"})
    {
        // 89 is kept as typed while the table above shows 90 being refused, so this pair covers a
        // low unknown number and the last accepted one.
        CellRead big = readCell(18, number, 0, false, false);
        SCOPED_TRACE(number);
        EXPECT_EQ(std::atoi(number), big.s.iType);
        // Such a number has no name, icon or element type of its own, so each lookup must return
        // its fallback ("Unknown", 0 and 0) and not index past its table.
        EXPECT_STREQ(TEXT("Unknown"), feature_getFeatureTypeName(big.s.iType));
        EXPECT_EQ(0, feature_getIconByType(0, big.s.iType, false, false));
        EXPECT_EQ(0, featureDefaults_getElmTypeFromFeatureType(big.s.iType));
        QXLIB_SYMBOLOGYFEATURE feature{};
        feature.dialog = big.s;
        char name[255] = "";
        // Building a default name must also succeed for an unknown type, since a feature imported
        // this way still needs one.
        EXPECT_EQ(QX_SUCCESS, featureDefaults_getNameA(&feature, name, true));
    }
}

// Columns such as cell name or text size imply a feature type. That guess applies when the list
// has no type column; with one, the implied type must not override what that column says.
TEST_F(CsvCellReader, OtherColumnsTypeTheFeatureOnlyWithoutATypeColumn)
{
    const struct
    {
        int         field;
        const char* cell;
        int         type;
    } cases[] = {
        {15, "TREE", QXFEATURE_TYPE_Cell},
        {10, "2", QXFEATURE_TYPE_Text},
        {20, "DIMS", QXFEATURE_TYPE_Dimension},
        {21, "3", QXFEATURE_TYPE_Shape},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cell);
        // The two reads differ in the last argument alone, so a difference in type can come from
        // nothing else.
        CellRead untyped = readCell(c.field, c.cell, 0, false, true);
        EXPECT_EQ(c.type, untyped.s.iType);
        CellRead typed = readCell(c.field, c.cell, 0, false, false);
        EXPECT_EQ(QXFEATURE_TYPE_Linear, typed.s.iType);
    }
}

// The calls share one set of variables, so order matters: each step starts from the ids, path and
// current group the previous one left.
TEST_F(CsvCellReader, IdsFlagsAndCascadeNumbers)
{
    QXLIB_SYMBOLOGYDIALOG s{};
    UInt32                flags = 0;
    // Starting at -1 makes an id that was never written distinguishable from a real one.
    int                   id = -1, parent = -1;
    bool                  defaults = true;
    char                  path[FILECSV_CASCADE_MAX] = "";
    QXLIB_SYMBOLOGYFEATURE root{}, group{};
    // Two linked levels are enough to watch the reader climb: it receives the address of `current`
    // and moves it from a group to its parent.
    group.pParent                 = &root;
    QXLIB_SYMBOLOGYFEATURE* current = &root;
    auto read = [&](int type, const char* cell) {
        return fileCSV_importReadAttribute(&s, type, cell, path, &current, &flags, true, &id, &parent, &defaults, 0,
                                           true, true, true, true, true, true, true);
    };

    EXPECT_FALSE(read(26, "7-3"));
    // Field 26 carries both ids in one cell, so "7-3" gives id 7 and parent 3. Fields 24 and 25
    // below set the same two separately.
    EXPECT_EQ(7, id);
    EXPECT_EQ(3, parent);
    EXPECT_FALSE(read(26, "9"));   // no "-": nothing
    EXPECT_EQ(7, id);
    EXPECT_FALSE(read(24, "12"));
    EXPECT_FALSE(read(25, "4"));
    EXPECT_EQ(12, id);
    EXPECT_EQ(4, parent);
    EXPECT_FALSE(read(23, "32"));
    EXPECT_EQ(32u, flags);

    // "0." then "0.3.": two groups, the path follows
    flags = 0;
    EXPECT_TRUE(read(34, "0."));
    // The trailing dot marks the row as a group, which sets the group flag and makes "0." the path
    // that following rows are compared with.
    EXPECT_EQ(UInt32(QXFEATURE_FLAG_Group), flags);
    EXPECT_STREQ("0.", path);
    current = &group;   // the reader made the group current
    // Cleared so that the group flag checked next must come from this cell and not from the one
    // before.
    flags   = 0;
    EXPECT_TRUE(read(34, "0.3."));
    EXPECT_EQ(UInt32(QXFEATURE_FLAG_Group), flags);
    EXPECT_STREQ("0.3.", path);
    // "0.3." continues the path "0.", so the reader stays in the current group and just extends
    // the path.
    EXPECT_EQ(&group, current);

    // a sibling branch moves up a group and drops the last component
    flags = 0;
    EXPECT_TRUE(read(34, "*0.4.1"));
    // The leading star gives the hidden flag, and without a trailing dot there is no group flag.
    EXPECT_EQ(UInt32(QXFEATURE_FLAG_HiddenInDraftAndConform), flags);
    // "0.3." and "0.4.1" share just "0.", so one component is dropped and the current group moves
    // up once. The row's own numbers are not added to the path, as it opens no group.
    EXPECT_STREQ("0.", path);
    EXPECT_EQ(&root, current);

    // leaving every branch stops at the top
    EXPECT_TRUE(read(34, "5."));
    EXPECT_STREQ("5.", path);
    // "5." shares nothing with "0.", but the root has no parent, so the climb ends there and must
    // not leave `current` null.
    EXPECT_EQ(&root, current);

    // without the reader's cascade state the cell is not processed
    EXPECT_FALSE(fileCSV_importReadAttribute(&s, 34, "0.", nullptr, nullptr, nullptr, true, nullptr, nullptr,
                                             &defaults, 0, true, true, true, true, true, true, true));
}

/* A written value-and-range field, read back through the CSV field reader and the cell
   reader with the wildcard level each attribute needs for its range. */
TEST_F(CsvCellReader, WrittenValueAndRangeCellsReadBack)
{
    const struct
    {
        int         type;
        // Colour needs level 3 and the other types here use 0, matching the levels at which
        // SymbologyCellsAndTheirRanges expects their ranges to be taken.
        int         wildcard;
        const char* value;
        const char* range;
    } cases[] = {
        {4, 0, "ROADS", "R*"},
        {4, 0, "3", "1,5-9"},
        {5, 3, "4", "1-9"},
        {6, 0, "2", "1,3-5"},
        {7, 0, "DASHED", "0-3"},
        {10, 0, "2.5", "2-3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.value);
        char field[300];
        // A range such as "1,5-9" contains the separator itself, so the written field must protect
        // it with the quote character or the line would split inside the range.
        ASSERT_EQ(QX_SUCCESS, fileCSV_writeValueAndRangeString(field, c.value, c.range, true, ",", "\"", sizeof field));
        // The extra column shows that reading stops at the separator after the field and takes in
        // nothing from the next one.
        const std::string line = std::string(field) + ",next";
        char cell[1024] = "";
        // The limit of 1023 is one less than the buffer, leaving room for the terminator.
        qxStringToken_getATokenExtN(cell, line.c_str(), " \t", " \t", nullptr, ",", nullptr, "\"", 1023);
        CellRead r = readCell(c.type, cell, c.wildcard);
        // The field type decides which settings are compared. Colour, weight and text width are
        // stored as numbers, so their written value is converted first, while level and line style
        // are compared as text.
        switch (c.type)
        {
        case 4:
            EXPECT_STREQ(c.value, r.s.required.cLevelNameA);
            EXPECT_STREQ(c.range, r.s.cLevelRangeA);
            break;
        case 5:
            EXPECT_EQ(unsigned(std::atoi(c.value)), r.s.required.iColour);
            EXPECT_STREQ(c.range, r.s.cColourRangeA);
            break;
        case 6:
            EXPECT_EQ(unsigned(std::atoi(c.value)), r.s.required.iWeight);
            EXPECT_STREQ(c.range, r.s.cWeightRangeA);
            break;
        case 7:
            EXPECT_STREQ(c.value, r.s.required.cLineStyleA);
            EXPECT_STREQ(c.range, r.s.cStyleRangeA);
            break;
        case 10:
            EXPECT_DOUBLE_EQ(std::atof(c.value), r.s.required.dTextWidth);
            EXPECT_STREQ(c.range, r.s.cTextWidthRangeA);
            break;
        }
        // Whichever attribute it belongs to, a range that was read back must also switch on
        // drafting by ranges.
        EXPECT_EQ(1, r.s.checks.iDraftByRanges);
    }
}

} // namespace
