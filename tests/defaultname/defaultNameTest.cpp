// Default feature names (type heads, checked items, cutting at blanks) and by-ranges values.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include "tests/common/unitsFixture.h"
#include <memory>
#include <string>
#include "featureDefaultName.h"
#include "featureTypes.h"
#include "host/test_dgn_fixture.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "qxFeature.h"

namespace defaultnametest {

using Dialog = QXLIB_SYMBOLOGYDIALOG;

// Checks how feature settings become a default name and how a by-ranges entry becomes element
// symbology. A name test fills a value-initialised dialog, where a flag in checks switches an item
// on and the matching field in required gives its value, then compares the text the library
// builds. The by-ranges tests fill a ranges record instead and compare the sizes and names copied
// out of it. Both depend on the global gSettings, so the fixture puts the two settings used here
// into a known state before and after each test.
class DefaultName : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        // With this setting on, a linear feature could be treated like a shape; the closed linear
        // case below expects no fill item and so needs it off.
        gSettings.config.bCheckShapesAsLinear = 0;
        gSettings.dialog.tools.drawingScale.UseScale = false;
    }
    void TearDown() override
    {
        gSettings.config.bCheckShapesAsLinear = 0;
        // The by-ranges test ends with its drawing scale switched on, which would otherwise carry
        // over into the next test.
        gSettings.dialog.tools.drawingScale.UseScale = false;
        DgnFixture::TearDown();
    }
    static void setUnits(double uorsPerMaster) { unitstest::setUnits(uorsPerMaster); }
    static std::string narrow(const wchar_t* text)
    {
        std::string out;
        // Each character is cut to one byte, which is enough for the ASCII names compared here but
        // would garble anything wider.
        for (; *text; ++text)
            out += char(*text);
        return out;
    }
    static std::string name(Dialog& d, bool full, int maxLength = 1023)
    {
        // The question mark makes a call that writes nothing differ from one that writes an empty
        // name. The default limit of 1023 leaves room for the terminator.
        wchar_t out[1024] = L"?";
        EXPECT_EQ(0, featureSym_getDefaultName(&d, out, full, maxLength));
        return narrow(out);
    }
};

// One row of the name table. The set function runs after the type is stored, on a dialog that
// holds nothing else, and may be a plain function such as door or a lambda that combines several.
// The limit counts characters without the terminator.
struct NameCase
{
    const char*                  label;
    int                          type;
    std::function<void(Dialog&)> set;
    bool                         full;
    int                          maxLength;
    const char*                  expected;
};

// Both the check and the text are needed: the check without a name still gives "Any Cell".
static void door(Dialog& d)
{
    d.checks.iCellName = 1;
    std::strcpy(d.required.cCellNameA, "DOOR");
}

// Adds two items, so a full name ends in lv='My Level' co=3 and a tight limit has a last item to
// drop.
static void myLevel(Dialog& d)
{
    d.checks.iLevel = 1;
    std::strcpy(d.required.cLevelNameA, "My Level");
    d.checks.iColour = 1;
    d.required.iColour = 3;
}

TEST_F(DefaultName, HeadsAndItemsByType)
{
    // The limits around the level item follow from its length: "Linear:" is 7 characters, the
    // blank 1 and lv='My Level' 13, together 21. At 21 the level stays and the colour goes. At 20
    // the closing quote no longer fits, and at 14 the limit falls at the blank inside the quotes;
    // both go back to the blank before lv and leave "Linear:".
    const NameCase cases[] = {
        {"cell without name check or no-name bit", QXFEATURE_TYPE_Cell, [](Dialog&) {}, true, 1023, "Any Cell"},
        {"cell name check without a name", QXFEATURE_TYPE_Cell, [](Dialog& d) { d.checks.iCellName = 1; }, false,
         1023, "Any Cell"},
        {"no-name bit", QXFEATURE_TYPE_Cell, [](Dialog& d) { d.required.iCellFlags = QXSYMB_CELL_UNNAMED; }, false,
         1023, "Cell"},
        {"named cell", QXFEATURE_TYPE_Cell, door, false, 1023, "Cell: 'DOOR'"},
        {"named cell in a library", QXFEATURE_TYPE_Cell,
         [](Dialog& d) {
             door(d);
             d.checks.iCellLibrary = 1;
             // The name shows the library without its folder and extension, so this path becomes
             // lib='arch'.
             std::strcpy(d.required.cCellLibraryA, "C:\\lib\\arch.cel");
         },
         false, 1023, "Cell: 'DOOR' in lib='arch'"},
        {"cell symbology only when full", QXFEATURE_TYPE_Cell,
         [](Dialog& d) {
             door(d);
             // A cell shows level and colour just in the full form, unlike a linear feature, which
             // shows them in the short form too.
             myLevel(d);
         },
         false, 1023, "Cell: 'DOOR'"},
        {"full cell", QXFEATURE_TYPE_Cell,
         [](Dialog& d) {
             door(d);
             myLevel(d);
         },
         true, 1023, "Cell: 'DOOR' lv='My Level' co=3"},
        {"cell of a named kind", QXFEATURE_TYPE_Cell,
         [](Dialog& d) {
             door(d);
             // A type name that is already set replaces the head "Cell".
             std::strcpy(d.required.cElementTypeNameA, "Point Cell");
         },
         false, 1023, "Point Cell: 'DOOR'"},
        {"separator, whatever its settings", QXFEATURE_TYPE_Separator, myLevel, true, 1023, " "},
        {"command", QXFEATURE_TYPE_Command, myLevel, true, 1023, "Command"},
        {"linear", QXFEATURE_TYPE_Linear, myLevel, false, 1023, "Linear: lv='My Level' co=3"},
        {"level item fits exactly", QXFEATURE_TYPE_Linear, myLevel, false, 21, "Linear: lv='My Level'"},
        {"cut inside the quoted level drops the item", QXFEATURE_TYPE_Linear, myLevel, false, 14, "Linear:"},
        {"cut at the quote's blank drops the item", QXFEATURE_TYPE_Linear, myLevel, false, 20, "Linear:"},
        {"a level longer than the name goes whole", QXFEATURE_TYPE_Linear,
         [](Dialog& d) {
             d.checks.iLevel = 1;
             // The last byte keeps its zero from the value-initialisation, so the text is
             // terminated. It has no blank of its own to cut at, and the item is dropped whole.
             std::memset(d.required.cLevelNameA, 'a', sizeof d.required.cLevelNameA - 1);
         },
         false, 1023, "Linear:"},
        {"another application's prefix", QXFEATURE_TYPE_Linear,
         [](Dialog& d) { d.required.iThirdPartyType = 22185; }, false, 1023, "InRoads Linear:"},
        {"no prefix before a command", QXFEATURE_TYPE_Command,
         [](Dialog& d) { d.required.iThirdPartyType = 22185; }, false, 1023, "Command"},
        {"shape fill only when full", QXFEATURE_TYPE_Shape, [](Dialog& d) { d.checks.iFill = 1; }, false, 1023,
         "Shape:"},
        {"unfilled shape", QXFEATURE_TYPE_Shape, [](Dialog& d) { d.checks.iFill = 1; }, true, 1023, "Shape: NoFill"},
        {"filled shape with colour", QXFEATURE_TYPE_Shape,
         [](Dialog& d) {
             // Fill state and fill colour join into the one item Fill=5; with iFilled left at 0,
             // as in the case before, the item reads NoFill.
             d.checks.iFill = d.checks.iFillColour = 1;
             d.required.iFilled = 1;
             d.required.iFillColour = 5;
         },
         true, 1023, "Shape: Fill=5"},
        {"closed linear without shapes as linear", QXFEATURE_TYPE_Linear,
         [](Dialog& d) {
             // The fill is set just as for a shape, yet gives no item while bCheckShapesAsLinear
             // is 0.
             d.checks.iFill = 1;
             d.required.iFilled = 1;
         },
         true, 1023, "Linear:"},
        {"hatch kind 0", QXFEATURE_TYPE_Hatch,
         [](Dialog& d) {
             // The hatch type stays 0 here, which gives the head "Hatch". Spacings print with two
             // decimals and whole angles with none.
             d.checks.biHatchSpacing = d.checks.biHatchAngle = 1;
             d.required.dHatchSpacing = 1.5;
             d.required.dHatchAngle = 45;
         },
         false, 1023, "Hatch: pd=1.50 pa=45"},
        {"cross hatch", QXFEATURE_TYPE_Hatch,
         [](Dialog& d) {
             d.required.biHatchType = QXSYMB_HATCH_CROSSHATCH;
             // One check covers both values of a pair, so the second spacing and the second angle
             // have no flag of their own and follow after a comma.
             d.checks.biHatchSpacing = d.checks.biHatchAngle = 1;
             d.required.dHatchSpacing = 1.5;
             d.required.dHatchSpacing2 = 2.5;
             d.required.dHatchAngle = 45;
             d.required.dHatchAngle2 = 135;
         },
         false, 1023, "Cross Hatch: pd=1.50,2.50 pa=45,135"},
        {"area pattern", QXFEATURE_TYPE_Hatch,
         [](Dialog& d) {
             d.required.biHatchType = QXSYMB_HATCH_AREAPATTERN;
             // The spacing is not checked, so no pd item appears; the angle comes before the cell
             // whatever the order of the assignments.
             d.checks.biPatternCell = d.checks.biHatchAngle = 1;
             d.required.dHatchAngle = 30;
             std::strcpy(d.required.cPatternCellA, "BRICK");
         },
         false, 1023, "Area Pattern: pa=30 ap='BRICK'"},
        {"unknown kind is a linear pattern", QXFEATURE_TYPE_Hatch,
         [](Dialog& d) {
             d.required.biHatchType = 255;
             // The spacing is checked but its value stays 0, and the expected name has no pd item.
             d.checks.biPatternCell = d.checks.biHatchSpacing = 1;
             std::strcpy(d.required.cPatternCellA, "DASH");
         },
         false, 1023, "Linear Pattern: ap='DASH'"},
        {"text sizes: tx when equal", QXFEATURE_TYPE_Text,
         [](Dialog& d) {
             // Equal width and height, both checked, shrink to the single tx item; the next case
             // has 2 and 3 and needs tw and th.
             d.checks.iTextWidth = d.checks.iTextHeight = 1;
             d.required.dTextWidth = d.required.dTextHeight = 2.5;
         },
         false, 1023, "Text: tx=2.500"},
        {"text sizes: tw and th", QXFEATURE_TYPE_Text,
         [](Dialog& d) {
             d.checks.iTextWidth = d.checks.iTextHeight = 1;
             d.required.dTextWidth = 2;
             d.required.dTextHeight = 3;
         },
         false, 1023, "Text: tw=2.000 th=3.000"},
        {"text height alone", QXFEATURE_TYPE_Text,
         [](Dialog& d) {
             d.checks.iTextHeight = 1;
             d.required.dTextHeight = 3;
         },
         false, 1023, "Text: th=3.000"},
        {"text style none and spacing when full", QXFEATURE_TYPE_Text,
         [](Dialog& d) {
             d.checks.iTextStyle = d.checks.iLineSpacing = 1;
             // This value is written as a bare none, while a real style name such as 'Notes' is
             // put in quotes.
             std::strcpy(d.required.cTextStyleA, QXSYMB_STYLE_NONE);
             d.required.dLineSpacing = 0.5;
             d.required.iLineSpacingType = 2;
         },
         true, 1023, "Text: style=none ls=0.500 lst=2"},
        {"text style fixing the size hides it", QXFEATURE_TYPE_Text,
         [](Dialog& d) {
             d.checks.iTextStyle = d.checks.iTextHeight = 1;
             std::strcpy(d.required.cTextStyleA, "Notes");
             // With bit 0x2 set here and a style checked, the height is left out although its own
             // check is on.
             d.required.iTextStyleDifferences = 0x2;
             d.required.dTextHeight = 3;
         },
         false, 1023, "Text: style='Notes'"},
        {"dimension, full", QXFEATURE_TYPE_Dimension,
         [](Dialog& d) {
             d.checks.iDimStyle = d.checks.iDimTextOrient = d.checks.iDimTextLocation = 1;
             d.checks.iDimJustification = d.checks.iDimTextWidth = d.checks.iDimTextHeight = 1;
             std::strcpy(d.required.cDimStyleA, "STD");
             // Equal and both checked, so the sizes become tx=2.000 as for text. The codes below
             // print as short words: orientation 1 as ab, location 2 as ou and justification 4 as
             // cr.
             d.required.dDimTextWidth = d.required.dDimTextHeight = 2;
             d.required.iDimTextOrientation = 1;
             d.required.iDimTextLocation = 2;
             d.required.iDimTextJustification = 4;
         },
         true, 1023, "Dimension: dimstyle='STD' tx=2.000 o=ab loc=ou j=cr"},
        {"dimension, other values", QXFEATURE_TYPE_Dimension,
         [](Dialog& d) {
             d.checks.iDimStyle = d.checks.iDimTextOrient = d.checks.iDimTextLocation = 1;
             d.checks.iDimJustification = d.checks.iDimTextHeight = 1;
             std::strcpy(d.required.cDimStyleA, QXSYMB_STYLE_NONE);
             // The sizes are equal again, but the width is not checked, so the result is th and
             // not tx: the checks decide before the values are compared.
             d.required.dDimTextWidth = d.required.dDimTextHeight = 2;
             d.required.iDimTextOrientation = 7;
             d.required.iDimTextLocation = 7;
             d.required.iDimTextJustification = 3;
         },
         true, 1023, "Dimension: dimstyle=none th=2.000 o=hz loc=tl j=r"},
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A new dialog for each case keeps the checks of one from leaking into the next, and the
        // heap keeps the large record off the stack.
        auto d = std::make_unique<Dialog>();
        d->iType = c.type;
        c.set(*d);
        // Comparing a char pointer with a std::string compares the text, not the addresses.
        EXPECT_EQ(c.expected, name(*d, c.full, c.maxLength));
    }
}

TEST_F(DefaultName, FillsTheTypeNameAndHatchesRenameIt)
{
    auto d = std::make_unique<Dialog>();
    d->iType = QXFEATURE_TYPE_Cell;
    name(*d, false);
    // Building a name also writes to the dialog: an empty type name is filled in from the type.
    EXPECT_STREQ("Cell", d->required.cElementTypeNameA);

    d = std::make_unique<Dialog>();
    d->iType = QXFEATURE_TYPE_Hatch;
    // A type name set beforehand does not survive for a hatch, because the head follows the hatch
    // type. The cell case "Point Cell" above shows the opposite for cells.
    std::strcpy(d->required.cElementTypeNameA, "Hatch");
    d->required.biHatchType = QXSYMB_HATCH_CROSSHATCH;
    name(*d, false);
    EXPECT_STREQ("Cross Hatch", d->required.cElementTypeNameA);
}

TEST_F(DefaultName, NullArguments)
{
    auto d = std::make_unique<Dialog>();
    wchar_t out[16];
    // Each pointer is tried as null on its own, in both the wide and the 8-bit form; the limit of
    // 15 matches the buffer of 16 with its terminator.
    EXPECT_EQ(32768, featureSym_getDefaultName(nullptr, out, true, 15));
    EXPECT_EQ(32768, featureSym_getDefaultName(d.get(), nullptr, true, 15));
    EXPECT_EQ(32768, featureDefaults_getName(nullptr, out, true));
    char outA[8];
    EXPECT_EQ(32768, featureDefaults_getNameA(nullptr, outA, true));
}

TEST_F(DefaultName, FeatureNamesAreCutAt254WithoutSplittingQuotes)
{
    auto node = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    node->iFlags = QXFEATURE_FLAG_Group;
    // Room for 254 characters and the terminator; these calls take no limit, so the buffer has to
    // be at least this long.
    wchar_t out[255];
    ASSERT_EQ(0, featureDefaults_getName(node.get(), out, true));
    EXPECT_EQ("New Group", narrow(out));

    // "Linear: lv='" is 12 characters; a 240-character level name with a blank passes 254
    node = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    Dialog& d = node->dialog;
    d.iType = QXFEATURE_TYPE_Linear;
    d.checks.iLevel = d.checks.iColour = 1;
    d.required.iColour = 3;
    // 120 + 1 + 119 makes 240 characters. With the 12 in front and the closing quote the name is
    // 253 long and fits; " co=3" would take it to 258, so the colour is dropped.
    std::string level = std::string(120, 'a') + " " + std::string(119, 'b');
    std::strcpy(d.required.cLevelNameA, level.c_str());
    ASSERT_EQ(0, featureDefaults_getName(node.get(), out, false));
    EXPECT_EQ("Linear: lv='" + level + "'", narrow(out));

    level += "cc";   // now the level item alone passes 254: it goes whole
    // Now 12 + 242 + 1 is 255, one too many. The blank inside the level must not serve as the
    // place to cut, so just the head is left.
    std::strcpy(d.required.cLevelNameA, level.c_str());
    char outA[255];
    ASSERT_EQ(0, featureDefaults_getNameA(node.get(), outA, false));
    EXPECT_STREQ("Linear:", outA);
}

// A name with an apostrophe is written doubled inside its quotes, so a cut to fit stops at
// an item boundary and never inside the quoted name.
TEST_F(DefaultName, ACutNeverFallsInsideAQuotedNameWithAnApostrophe)
{
    auto d = std::make_unique<Dialog>();
    d->iType = QXFEATURE_TYPE_Linear;
    d->checks.iLevel = d->checks.iColour = 1;
    d->required.iColour = 3;
    std::strcpy(d->required.cLevelNameA, "Kerb's Edge");
    EXPECT_EQ("Linear: lv='Kerb''s Edge' co=3", name(*d, false));
    // The doubled apostrophe counts: the name up to the closing quote is 25 characters and the
    // colour would make it 30, so a limit of 27 drops the colour alone.
    EXPECT_EQ("Linear: lv='Kerb''s Edge'", name(*d, false, 27));
    // Twenty characters end just after the blank inside the quoted name, the place where a cut at
    // the last blank would go wrong.
    EXPECT_EQ("Linear:", name(*d, false, 20));
}

TEST_F(DefaultName, NameA8BitText)
{
    auto node = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    node->dialog.iType = QXFEATURE_TYPE_Cell;
    node->dialog.checks.iCellName = 1;
    std::strcpy(node->dialog.required.cCellNameA, "T\xFC"
                                                  "R");   // Windows-1252 u-umlaut
    char outA[255];
    ASSERT_EQ(0, featureDefaults_getNameA(node.get(), outA, false));
    // The byte 0xFC comes back as the same single byte, neither replaced nor widened to two bytes
    // as UTF-8 would have it.
    EXPECT_STREQ("Cell: 'T\xFCR'", outA);
}

// One row of the scaling table. The height is 2500 / 1000 = 2.5, times the shown scale unless
// actual size is set or that scale is 0, divided by the active scale when it is in use. The last
// row gives 2.5 * 2 / 4 = 1.25, and its cell scale 1 * 2 / 4 = 0.5.
struct RangeCase
{
    const char* label;
    int         showActualSize;
    double      currentScale;
    bool        useScale;
    double      activeScale;
    double      expectedHeight;   /* from 2500 units at 1000 a master unit */
    double      expectedCellScale;   /* from 1 */
};

TEST_F(DefaultName, ByRangesScalesSizesToTheDrawingScale)
{
    // Sizes in a ranges record are in units, so 1000 to the master unit turns 2500 into 2.5.
    setUnits(1000);
    const RangeCase cases[] = {
        {"shown at scale 2, drawing scale 1: doubled", 0, 2, false, 0, 5.0, 2.0},
        {"actual size: drawing scale only", 1, 2, false, 0, 2.5, 1.0},
        {"shown scale 0 ignored", 0, 0, false, 0, 2.5, 1.0},
        {"drawing scale 4 in use", 1, 2, true, 4, 0.625, 0.25},
        {"drawing scale 4, shown at 2", 0, 2, true, 4, 1.25, 0.5},
    };
    for (const RangeCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        gSettings.dialog.tools.drawingScale.UseScale = c.useScale;
        gSettings.dialog.tools.drawingScale.ActiveScale = c.activeScale;
        auto ranges = std::make_unique<DICTIONARY_SETTINGS_BYRANGES>();
        ranges->iShowActualSize = c.showActualSize;
        ranges->dCurrentScale = c.currentScale;
        ranges->dTextHeight = 2500;
        // The width is 0.8 of the height, which is why the checks below multiply by 0.8 and need
        // no column of their own.
        ranges->dTextWidth = 2000;
        // The cell scale is a plain ratio: it follows the drawing scale but is not divided by the
        // units.
        ranges->cellScalePtS = {1, 1, 1};
        auto required = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        ASSERT_EQ(0, featureSym_getSymbologyByRanges(required.get(), ranges.get()));
        EXPECT_DOUBLE_EQ(c.expectedHeight, required->dTextHeight);
        EXPECT_DOUBLE_EQ(c.expectedHeight * 0.8, required->dTextWidth);
        // The one pair of text sizes feeds the dimension text as well.
        EXPECT_DOUBLE_EQ(c.expectedHeight, required->dDimTextHeight);
        EXPECT_DOUBLE_EQ(c.expectedHeight * 0.8, required->dDimTextWidth);
        EXPECT_DOUBLE_EQ(c.expectedCellScale, required->scale.x);
        EXPECT_DOUBLE_EQ(c.expectedCellScale, required->scale.z);
    }
}

TEST_F(DefaultName, ByRangesCopiesThePickedValues)
{
    setUnits(1000);
    auto ranges = std::make_unique<DICTIONARY_SETTINGS_BYRANGES>();
    std::strcpy(ranges->cLevelNameA, "Walls");
    ranges->iColour = 4;
    ranges->iWeight = 2;
    std::strcpy(ranges->cLineStyleNameA, "ByLevel");
    std::strcpy(ranges->cDimStyleNameA, "STD");
    std::strcpy(ranges->cTextStyleNameA, "Notes");
    std::strcpy(ranges->cTextFontNameA, "Arial");
    auto required = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    ASSERT_EQ(0, featureSym_getSymbologyByRanges(required.get(), ranges.get()));
    EXPECT_STREQ("Walls", required->cLevelNameA);
    EXPECT_EQ(4u, required->iColour);
    EXPECT_EQ(2u, required->iWeight);
    EXPECT_STREQ("ByLevel", required->cLineStyleA);
    EXPECT_STREQ("STD", required->cDimStyleA);
    EXPECT_STREQ("Notes", required->cTextStyleA);
    EXPECT_STREQ("Arial", required->cFontNameA);
    // The single font picked is used for text and for dimension text.
    EXPECT_STREQ("Arial", required->cDimTextFontA);

    // A null on either side is accepted with 0 here, unlike the name functions, which answer
    // 32768.
    EXPECT_EQ(0, featureSym_getSymbologyByRanges(nullptr, ranges.get()));
    EXPECT_EQ(0, featureSym_getSymbologyByRanges(required.get(), nullptr));
}

} // namespace defaultnametest
