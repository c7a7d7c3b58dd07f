// Reading a feature from its full description: items, combined items, cell headings,
// sizes with ranges and scaled lines, and the terminator symbol texts.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include "featureTextRead.h"
#include "mainSettings.h"
#include "qxFeature.h"
#include "tests/common/unitsFixture.h"
#include "tests/host/test_dgn_fixture.h"

namespace featuretextreadtest {

using Dialog = QXLIB_SYMBOLOGYDIALOG;

// Base fixture first, then two global settings are pinned, so that a value left behind by another
// test in the same process cannot reach these cases.
class FeatureTextReader : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        gSettings.config.bCheckShapesAsLinear = 0;
        unitstest::setUnits(1000);
    }
};

// One row of the table: the arguments for a single read and a callback that checks the record it
// fills. ItemsTable zeroes the record and presets the type to linear before each read, so in the
// callbacks a 0 means "not touched" and a linear type means "no item set the type".
struct ReadCase
{
    const char*                        label;
    const wchar_t*                     text;
    const wchar_t*                     separator;
    // Passed straight to the reader. When true, a cell item such as a level checksum may turn the
    // feature into a cell, unless an element type heading came first.
    bool                               cellItemsSetType;
    // The callbacks use EXPECT rather than ASSERT, so one wrong field does not hide the others of
    // the same row.
    std::function<void(const Dialog&)> expect;
};

// Makes a std::string of a char array so that EXPECT_EQ compares characters; two char pointers
// would be compared by address.
static std::string s(const char* field) { return field; }

const ReadCase kReadCases[] = {
    {"four items, none after the last", L"Level: 'WALLS'; Colour: 3; Style: 'DASHED'; Weight: 2", L";", false,
     [](const Dialog& d) {
         // Each item has two halves: a switch in checks saying that the item counts, and its value
         // in required. Both are tested because either could be lost on its own.
         EXPECT_EQ(1, d.checks.iLevel);
         EXPECT_EQ(1, d.checks.iColour);
         EXPECT_EQ(1, d.checks.iStyle);
         EXPECT_EQ(1, d.checks.iWeight);
         EXPECT_EQ("WALLS", s(d.required.cLevelNameA));
         EXPECT_EQ(3u, d.required.iColour);
         EXPECT_EQ("DASHED", s(d.required.cLineStyleA));
         EXPECT_EQ(2u, d.required.iWeight);
     }},
    {"heading with a cell name and cell library",
     L"Element type: Cell (2) Name: 'DOOR' in cell library 'ARCH'; Weight: 1",
     L";", false,
     [](const Dialog& d) {
         // "Cell (2)" is split in two: the number in brackets becomes the element type and the
         // word before it the type name, without the brackets.
         EXPECT_EQ(2, d.required.iElementType);
         EXPECT_EQ("Cell", s(d.required.cElementTypeNameA));
         EXPECT_EQ(QXFEATURE_TYPE_Cell, d.iType);
         // The switches are indexed by element type number, so type 2 turns on slot 2.
         EXPECT_EQ(1, d.checks.iElmTypes[2]);
         EXPECT_EQ(1, d.checks.iCellName);
         EXPECT_EQ("DOOR", s(d.required.cCellNameA));
         EXPECT_EQ(1, d.checks.iCellLibrary);
         EXPECT_EQ("ARCH", s(d.required.cCellLibraryA));
         EXPECT_EQ(1, d.checks.iWeight);
     }},
    {"heading with the brief library phrase", L"Element type: Cell (2) Name: 'DOOR' in library: 'ARCH'", L";", false,
     [](const Dialog& d) {
         // Same result as the row above, although the phrase here is "in library:" with a colon
         // instead of "in cell library".
         EXPECT_EQ(QXFEATURE_TYPE_Cell, d.iType);
         EXPECT_EQ("DOOR", s(d.required.cCellNameA));
         EXPECT_EQ("ARCH", s(d.required.cCellLibraryA));
     }},
    {"element type heading of a line", L"Element type: Line (3) ; Level: 'A'", L";", false,
     [](const Dialog& d) {
         EXPECT_EQ(3, d.required.iElementType);
         // Linear is also the preset, so this line shows just that the heading kept it; the number
         // 3 and slot 3 show that the heading was read.
         EXPECT_EQ(QXFEATURE_TYPE_Linear, d.iType);
         EXPECT_EQ(1, d.checks.iElmTypes[3]);
         EXPECT_EQ("A", s(d.required.cLevelNameA));
     }},
    {"feature type heading", L"Feature Type: Text; Level: 'A'", L";", true,
     [](const Dialog& d) {
         EXPECT_EQ(QXFEATURE_TYPE_Text, d.iType);
         // A feature type can cover several element types. Text turns on slots 7, 17 and 37, and
         // 17 is the one stored as the element type.
         EXPECT_EQ(17, d.required.iElementType);
         EXPECT_EQ(3, d.checks.iElmTypes[7] + d.checks.iElmTypes[17] + d.checks.iElmTypes[37]);
     }},
    {"element type by number, then a cell item", L"Element type: 17; Level Checksum: 0000FFFF", L";", true,
     [](const Dialog& d) {
         EXPECT_EQ(17, d.required.iElementType);
         // The text gives just the number 17; the reader supplies the name that belongs to it.
         EXPECT_EQ("Text", s(d.required.cElementTypeNameA));
         // The level checksum is a cell item and the flag is on, yet the type stays text because
         // the heading has already decided it.
         EXPECT_EQ(QXFEATURE_TYPE_Text, d.iType);
     }},
    {"bare label between two items", L"Level: 'A'; Filled; Colour: 4", L";", false,
     [](const Dialog& d) {
         // A label without a colon and value is a complete item: it sets the switch and the value
         // 1. The fill colour is a separate item and stays off.
         EXPECT_EQ(1, d.checks.iFill);
         EXPECT_EQ(1, d.required.iFilled);
         EXPECT_EQ(0, d.checks.iFillColour);
         EXPECT_EQ(4u, d.required.iColour);
     }},
    {"no fill on its own line", L"No Fill\nLevel: 'A'", L"\n", false,
     [](const Dialog& d) {
         // "No Fill" still turns the switch on, with the value 0. That differs from a text without
         // a fill item, where the switch would stay off as well.
         EXPECT_EQ(1, d.checks.iFill);
         EXPECT_EQ(0, d.required.iFilled);
         EXPECT_EQ("A", s(d.required.cLevelNameA));
     }},
    {"ByLevel colours", L"Colour: ByLevel; Hatch Colour: ByLevel", L";", false,
     [](const Dialog& d) {
         // ByLevel is stored as a colour with all 32 bits set, for the element and the hatch
         // alike.
         EXPECT_EQ(0xFFFFFFFFu, d.required.iColour);
         EXPECT_EQ(1, d.checks.biHatchColour);
         EXPECT_EQ(0xFFFFFFFFu, d.required.iPatternColour);
     }},
    {"three rotations", L"Rotation: 10°, 20°, 30°", L";", false,
     [](const Dialog& d) {
         // The three angles are taken in the order X, Y, Z. The switch for Z is iAngle, while its
         // value sits in dAngleZ.
         EXPECT_EQ(3, d.checks.iXAngle + d.checks.iYAngle + d.checks.iAngle);
         EXPECT_DOUBLE_EQ(10, d.required.dAngleX);
         EXPECT_DOUBLE_EQ(20, d.required.dAngleY);
         EXPECT_DOUBLE_EQ(30, d.required.dAngleZ);
     }},
    {"library checksum ignoring item types", L"Library Checksum: 0012ABCD (Ignore Item Types)", L";", false,
     [](const Dialog& d) {
         EXPECT_EQ(1, d.checks.iCellLibraryChecksum);
         // The checksum digits are read as hexadecimal, and the note in brackets after them
         // becomes a switch of its own.
         EXPECT_EQ(0x0012ABCDu, d.required.iCellGeometryChecksum);
         EXPECT_EQ(1, d.checks.iIgnoreItemTypes);
         EXPECT_EQ(QXFEATURE_TYPE_Linear, d.iType);   // cell items set no type here
     }},
    {"terminator symbols", L"Terminator Symbol Arrow: Symbol 'A' font: 3; Terminator Symbol Dot: Cell 'ARROW1'", L";",
     false,
     [](const Dialog& d) {
         // The word in the label chooses which symbol record is filled, here arrow or dot; the
         // text after the colon chooses its kind and details.
         EXPECT_EQ(1, d.checks.iDimSymArrow);
         EXPECT_EQ(QXSYMB_TERM_SYMBOL, d.required.dimArrowSymbol.iType);
         EXPECT_EQ('A', d.required.dimArrowSymbol.cChar);
         EXPECT_EQ(3, d.required.dimArrowSymbol.iFont);
         EXPECT_EQ(1, d.checks.iDimSymDot);
         EXPECT_EQ(QXSYMB_TERM_CELL, d.required.dimDotSymbol.iType);
         EXPECT_EQ("ARROW1", s(d.required.dimDotSymbol.cCellNameA));
     }},
    {"a bad terminator symbol leaves its switch off", L"Terminator Symbol Note: Symbol", L";", false,
     [](const Dialog& d) { EXPECT_EQ(0, d.checks.iDimSymNote); }},
    {"cell item makes a cell", L"Level Checksum: 0000FFFF", L";", true,
     [](const Dialog& d) {
         // With the flag on, the checksum alone moves the type from the preset linear to cell. The
         // library checksum row above has the flag off and stays linear.
         EXPECT_EQ(QXFEATURE_TYPE_Cell, d.iType);
         EXPECT_EQ(1, d.checks.iCellLevelChecksum);
         EXPECT_EQ(0x0000FFFFu, d.required.iCellLevelChecksum);
     }},
    {"a heading ends cell items setting the type", L"Element type: Line (3) ; Level Checksum: 0000FFFF", L";", true,
     [](const Dialog& d) { EXPECT_EQ(QXFEATURE_TYPE_Linear, d.iType); }},
    {"text scale with one value is both sizes", L"Text Scale: 2.5 (actual size)", L";", false,
     [](const Dialog& d) {
         EXPECT_EQ(1, d.checks.iTextWidth);
         EXPECT_EQ(1, d.checks.iTextHeight);
         // A single text scale also fills the dimension text height, so 2.5 ends up in all three
         // values checked below.
         EXPECT_EQ(1, d.checks.iDimTextHeight);
         EXPECT_DOUBLE_EQ(2.5, d.required.dTextWidth);
         EXPECT_DOUBLE_EQ(2.5, d.required.dTextHeight);
         EXPECT_DOUBLE_EQ(2.5, d.required.dDimTextHeight);
     }},
    {"text size with one value is the width only", L"Text Size: 2.5 (actual size)", L";", false,
     [](const Dialog& d) {
         EXPECT_EQ(1, d.checks.iTextWidth);
         // The label matters: "Text Scale" with one value sets width and height, "Text Size" with
         // one value leaves the height switch off.
         EXPECT_EQ(0, d.checks.iTextHeight);
     }},
    {"two values with ranges", L"Text Scale: 2 (1-3) x 3 (2-4) -actual size; Cell Scale: 2 (1-3) x 4 (1-5) -actual size",
     L";", false,
     [](const Dialog& d) {
         // The bracketed ranges must not be mistaken for values: "2 (1-3) x 3 (2-4)" gives 2 and
         // 3, not 2 and 1.
         EXPECT_DOUBLE_EQ(2, d.required.dTextWidth);
         EXPECT_DOUBLE_EQ(3, d.required.dTextHeight);
         EXPECT_DOUBLE_EQ(2, d.required.scale.x);
         EXPECT_DOUBLE_EQ(4, d.required.scale.y);
         // Two scale values cover X and Y; the switch for Z is left off rather than filled with a
         // guess.
         EXPECT_EQ(0, d.checks.iCellZScale);
     }},
    {"scaled lines keep the first values",
     L"Cell Scale: 2 x 3 x 4 (actual size); Cell Scale: 4 x 6 x 8 (after scaling); Text Width: 2 (unscaled); "
     L"Text Width: 1 (before scaling)",
     L";", false,
     [](const Dialog& d) {
         // The second Cell Scale, 4 x 6 x 8, is marked as scaled and must not replace 2 x 3 x 4.
         // In the same way the width stays 2, not 1.
         EXPECT_DOUBLE_EQ(2, d.required.scale.x);
         EXPECT_DOUBLE_EQ(3, d.required.scale.y);
         EXPECT_DOUBLE_EQ(4, d.required.scale.z);
         EXPECT_EQ(1, d.checks.iCellZScale);
         EXPECT_DOUBLE_EQ(2, d.required.dTextWidth);
     }},
    {"labelled any heading with a library", L"Any Graphic Cell in library: 'ARCH'; Level: 'A'", L";", true,
     [](const Dialog& d) {
         EXPECT_EQ(QXFEATURE_TYPE_Cell, d.iType);
         EXPECT_EQ(1, d.required.iGraphicCell);
         // The heading records the graphic kind as a value but does not turn on its switch; the
         // row below, with "in cell library", does turn it on.
         EXPECT_EQ(0, d.checks.iCellType);
         EXPECT_EQ(1, d.checks.iCellLibrary);
         EXPECT_EQ("ARCH", s(d.required.cCellLibraryA));
         EXPECT_EQ("A", s(d.required.cLevelNameA));
     }},
    {"bare any heading with a cell library", L"Any Point Cell in cell library 'ARCH'\nLevel: 'A'", L"\n", true,
     [](const Dialog& d) {
         EXPECT_EQ(QXFEATURE_TYPE_Cell, d.iType);
         EXPECT_EQ(1, d.checks.iCellType);
         // Point cell is the value 0, the same as in a zeroed record, so the switch checked above
         // is what tells the two apart.
         EXPECT_EQ(0, d.required.iGraphicCell);
         EXPECT_EQ("ARCH", s(d.required.cCellLibraryA));
     }},
    {"any with another kind is only a cell", L"Any Cell in library: 'ARCH'", L";", true,
     [](const Dialog& d) {
         EXPECT_EQ(2, d.required.iElementType);
         // Without "Graphic", "Point" or the like the heading gives the element type number 2 and
         // nothing more: the feature type and the library stay as they were, even with the flag
         // on.
         EXPECT_EQ(QXFEATURE_TYPE_Linear, d.iType);
         EXPECT_EQ(0, d.checks.iCellLibrary);
     }},
    {"orphan and marker cells", L"Any Orphan Cell", L";", true,
     [](const Dialog& d) {
         // The whole flags field is compared, so no other cell flag may be set along with this
         // one.
         EXPECT_EQ(QXSYMB_CELL_UNNAMED, d.required.iCellFlags);
         EXPECT_EQ(QXFEATURE_TYPE_Cell, d.iType);
     }},
    {"combined items with line breaks",
     L"Line Spacing: 1.5; Type: At Least\nextension line colour: 3; Weight: 4; Style: 2",
     L"\n", false,
     [](const Dialog& d) {
         EXPECT_EQ(1, d.checks.iLineSpacing);
         EXPECT_DOUBLE_EQ(1.5, d.required.dLineSpacing);
         EXPECT_EQ(3, d.required.iLineSpacingType);
         // The separator is a line break here, so the semicolons inside a line join parts of one
         // item. "Weight: 4" therefore belongs to the extension lines and not to the element.
         EXPECT_EQ(3, d.checks.iDimExtColour + d.checks.iDimExtWeight + d.checks.iDimExtStyle);
         EXPECT_EQ(3u, d.required.iDimExtensionColour);
         EXPECT_EQ(4u, d.required.iDimExtensionWeight);
         // Styles are kept as text even when they are numbers, while colour and weight are stored
         // as numbers.
         EXPECT_EQ("2", s(d.required.cDimExtensionStyleA));
     }},
    {"combined items on one line", L"Line Spacing: 1.5, Type: Exact; Terminator Colour: 5, Style: 1, Weight: 2; "
                                   L"extension line offset: 0.5, Extension: 0.25",
     L";", false,
     [](const Dialog& d) {
         EXPECT_EQ(0, d.required.iLineSpacingType);
         // With a semicolon as separator, the parts of a combined item are joined by commas
         // instead.
         EXPECT_EQ(5u, d.required.iDimTerminatorColour);
         EXPECT_EQ("1", s(d.required.cDimTerminatorStyleA));
         EXPECT_EQ(2u, d.required.iDimTerminatorWeight);
         EXPECT_DOUBLE_EQ(0.5, d.required.dDimExtensionOffset);
         EXPECT_EQ(1, d.checks.iDimExtExtension);
         EXPECT_DOUBLE_EQ(0.25, d.required.dDimExtensionExtend);
     }},
    {"unknown labels and values are skipped", L"Bogus: 1; Text Frame: Oval; Terminators: Automatic; Weight: 2", L";",
     false,
     [](const Dialog& d) {
         // An unknown label or value costs just its own item: the call still returns 0, and the
         // weight at the end of the text is read.
         EXPECT_EQ(0, d.checks.iDimTextFrame);
         EXPECT_EQ(1, d.checks.iDimTerminatorFit);
         EXPECT_EQ(0, d.required.iDimTerminatorOrientation);
         EXPECT_EQ(2u, d.required.iWeight);
     }},
    {"no-style words and quoted strings", L"Text Style: none; Dimension Style: 'DIM1'; String: \"it's\"", L";", false,
     [](const Dialog& d) {
         // The unquoted word none is stored as the QXSYMB_STYLE_NONE text; names of styles stand
         // in quotes.
         EXPECT_EQ(QXSYMB_STYLE_NONE, s(d.required.cTextStyleA));
         EXPECT_EQ("DIM1", s(d.required.cDimStyleA));
         // Double quotes let the text hold an apostrophe without ending there.
         EXPECT_EQ("it's", s(d.required.cTextA));
     }},
};

TEST_F(FeatureTextReader, ItemsTable)
{
    for (const ReadCase& c : kReadCases)
    {
        SCOPED_TRACE(c.label);
        Dialog d;
        std::memset(static_cast<void*>(&d), 0, sizeof d);
        d.iType = QXFEATURE_TYPE_Linear;   // shows whether an item changed the type
        // The last argument is false so that the preset type survives the call. A failed status
        // ends the whole test, and the remaining rows do not run.
        ASSERT_EQ(0, featureText_getFeatureByFullDescription(&d, c.text, c.separator, 0, c.cellItemsSetType, false));
        c.expect(d);
    }
}

TEST_F(FeatureTextReader, NullRecordAndClearing)
{
    EXPECT_EQ(0x8000, featureText_getFeatureByFullDescription(nullptr, L"Weight: 2", L";", 0, false, true));

    Dialog d;
    // A non-zero fill proves the clearing: the zeros checked below can come from nowhere but the
    // call, whose last argument is now true.
    std::memset(static_cast<void*>(&d), 0x5A, sizeof d);
    ASSERT_EQ(0, featureText_getFeatureByFullDescription(&d, L"Weight: 2", L";", 0, false, true));
    EXPECT_EQ(2u, d.required.iWeight);
    EXPECT_EQ(0, d.checks.iColour);
    // No item in the text names a type, so after clearing the type is 0.
    EXPECT_EQ(0, d.iType);

    // without clearing, what was there stays
    d.checks.iColour = 1;
    ASSERT_EQ(0, featureText_getFeatureByFullDescription(&d, L"Level: 'B'", L";", 0, false, false));
    EXPECT_EQ(1, d.checks.iColour);
    EXPECT_EQ(2u, d.required.iWeight);
}

// One symbol text with the full state expected afterwards, including the fields that must stay at
// their starting values.
struct SymbolCase
{
    const wchar_t* text;
    int            status;
    int            kind;
    char           character;
    int            font;
    const char*    cell;
};

TEST(TerminatorSymbolText, Forms)
{
    // Where the status is 0x8000 but the text starts with a known kind, the kind is still stored.
    // "Symbol 'A'" without a font leaves the character at 0, so a partly read symbol gives no
    // character. "Arrow" names no kind, and the 7 set below remains.
    const SymbolCase cases[] = {
        {L"Default", 0, QXSYMB_TERM_DEFAULT, 0, 0, ""},
        {L"default", 0, QXSYMB_TERM_DEFAULT, 0, 0, ""},
        {L"Symbol 'A' font: 3", 0, QXSYMB_TERM_SYMBOL, 'A', 3, ""},
        {L"Symbol ' ' font: 12", 0, QXSYMB_TERM_SYMBOL, ' ', 12, ""},
        {L"Symbol 'A'", 0x8000, QXSYMB_TERM_SYMBOL, 0, 0, ""},
        {L"Symbol", 0x8000, QXSYMB_TERM_SYMBOL, 0, 0, ""},
        {L"Cell 'ARROW1'", 0, QXSYMB_TERM_CELL, 0, 0, "ARROW1"},
        {L"Cell 'TWO WORDS'", 0, QXSYMB_TERM_CELL, 0, 0, "TWO WORDS"},
        {L"Cell", 0x8000, QXSYMB_TERM_CELL, 0, 0, ""},
        {L"Arrow", 0x8000, 7, 0, 0, ""},
    };
    for (const SymbolCase& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        QXLIB_TERMINATORSYMBOL symbol{};
        symbol.iType = 7;   // untouched unless the text has a kind
        EXPECT_EQ(c.status, featureText_getTerminatorSymbolByDescription(&symbol, c.text));
        EXPECT_EQ(c.kind, symbol.iType);
        EXPECT_EQ(c.character, symbol.cChar);
        EXPECT_EQ(c.font, symbol.iFont);
        EXPECT_EQ(std::string(c.cell), symbol.cCellNameA);
    }
    QXLIB_TERMINATORSYMBOL symbol{};
    // A null symbol and a null text are each refused with 0x8000, the same status as a text that
    // cannot be read.
    EXPECT_EQ(0x8000, featureText_getTerminatorSymbolByDescription(nullptr, L"Default"));
    EXPECT_EQ(0x8000, featureText_getTerminatorSymbolByDescription(&symbol, nullptr));
}

} // namespace featuretextreadtest
