// A feature's settings as readable text: the full description's items, their order,
// separators, capitals, range and scaled forms, and the short symbology description.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "featureText.h"
#include "host/test_dgn_fixture.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "qxFeature.h"
#include "qxStringDynamic.h"
#include "tests/common/unitsFixture.h"

namespace featuretexttest {

using Dialog = QXLIB_SYMBOLOGYDIALOG;

// The first seven members are handed on as arguments of featureText_getFullDescription;
// drawingScale and twoD are not arguments, so describe() applies them to the global settings and
// the active model before the call.
struct Options
{
    const wchar_t* separator = L", ";
    // 0 writes no heading, 1 the element type with its number, 2 the feature type.
    int            heading = 0;
    bool           multiLine = false;
    bool           brief = false;
    // The size cases expect "(unscaled)" after a stored size when this is off and "(actual size)"
    // when it is on.
    bool           actualSize = false;
    bool           showRanges = false;
    int            lineBreakAt = 0;
    double         drawingScale = 0;   /* 0: not used */
    bool           twoD = false;
};

// Form on one line, used where a case is about an item's wording; cases change single members on a
// copy.
Options reportForm()
{
    Options o;
    o.separator = L"; ";
    o.actualSize = true;
    return o;
}

// Here the separator also closes the last item in most cases, so the expected text ends in a
// newline: "Level: 'WALLS'\nColour: 3\n".
Options lines()
{
    Options o;
    o.separator = L"\n";
    o.multiLine = true;
    return o;
}

// Owns the global state that the descriptions depend on: units, drawing scale and active model.
class FeatureText : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        // The stack offset case relies on this unit setting: a stored 1500 is expected as 1.5, a
        // factor of 1000.
        unitstest::setUnits(1000);
        useScale(0);
    }
    void TearDown() override
    {
        // gSettings outlives the test, so the scale is switched off again to keep it from reaching
        // later tests.
        useScale(0);
        DgnFixture::TearDown();
    }
    // A scale of 0 means off, and ActiveScale then gets 1.0, so a zero factor is never stored.
    static void useScale(double scale)
    {
        // The reference matters: with a copy the assignments would not reach the global settings.
        auto& ds = gSettings.dialog.tools.drawingScale;
        ds.UseScale = scale != 0;
        ds.ActiveScale = scale != 0 ? scale : 1.0;
    }
    /* the description appended to prefix (null: none); the status through status */
    std::wstring describe(const Dialog& d, const Options& o, const wchar_t* prefix = nullptr, int* status = nullptr)
    {
        // Set on each call, also for 0, because the table runs in one test and a case would
        // otherwise inherit the scale of the case before it.
        useScale(o.drawingScale);
        // The model decides whether a Z scale is expected. EXPECT is used because ASSERT can't be
        // used in a function that returns a value.
        EXPECT_EQ(SUCCESS, mdlModelRef_activateAndDisplay(o.twoD ? model2d : model3d));
        // Starts as null so that a call that writes nothing can be told from one that writes an
        // empty string.
        wchar_t* text = nullptr;
        if (prefix)
            qxStringDynamic_addW(&text, prefix);
        // The ninth argument is fixed at false, so no case covers its other value.
        int st = featureText_getFullDescription(&text, &d, o.separator, o.lineBreakAt, o.brief, o.multiLine,
                                                o.heading, o.actualSize, false, o.showRanges);
        if (status)
            *status = st;
        // The text is copied before it is freed; a null pointer becomes "(null)", since a
        // std::wstring must not be built from null.
        std::wstring out = text ? text : L"(null)";
        qxStringDynamic_freeW(&text);
        return out;
    }
};

// Zeroing turns every check off and empties every string, so a case sets just the items it wants
// to see. A linear feature left like this has nothing to describe.
std::unique_ptr<Dialog> feature(int type)
{
    auto d = std::make_unique<Dialog>();
    std::memset(d.get(), 0, sizeof(Dialog));
    d->iType = type;
    return d;
}

// The flags in checks choose which items are written and required holds their values. The type is
// set here too, because ShortDescription passes a dialog that did not come from feature().
void wallsLevelColour(Dialog& d)
{
    d.iType = QXFEATURE_TYPE_Linear;
    d.checks.iLevel = 1;
    std::strcpy(d.required.cLevelNameA, "WALLS");
    d.checks.iColour = 1;
    d.required.iColour = 3;
}

// The library is stored as a full path but expected as 'ARCH', without folder and extension.
void doorCell(Dialog& d)
{
    d.iType = QXFEATURE_TYPE_Cell;
    d.checks.iCellName = 1;
    std::strcpy(d.required.cCellNameA, "DOOR");
    d.checks.iCellLibrary = 1;
    std::strcpy(d.required.cCellLibraryA, "C:/cells/ARCH.cel");
}

// Width and height differ so that a swap would show. With scale 2 the unscaled size 2 x 3 becomes
// 4 x 6, while an actual size is divided, so height 3 becomes 1.5.
void textSize(Dialog& d)
{
    d.iType = QXFEATURE_TYPE_Text;
    d.checks.iTextWidth = d.checks.iTextHeight = 1;
    d.required.dTextWidth = 2;
    d.required.dTextHeight = 3;
}

// Only X has a range, so "(1-3)" must appear after X alone. At drawing scale 2 the actual scale 2
// gives 2 / 2 = 1 on each axis.
void cellScale(Dialog& d)
{
    d.iType = QXFEATURE_TYPE_Cell;
    std::strcpy(d.required.cElementTypeNameA, "Graphic Cell");
    d.checks.iCellXScale = d.checks.iCellYScale = d.checks.iCellZScale = 1;
    d.checks.iCellXScaleRange = 1;
    // Range texts sit directly in the dialog, not in required.
    std::strcpy(d.cCellXScaleRangeA, "1-3");
    d.required.scale = {2, 2, 2};
}

// One row of the table; set is run on a fresh zeroed linear feature and may change its type.
struct Case
{
    const char*                  name;
    std::function<void(Dialog&)> set;
    Options                      options;
    std::wstring                 expected;
};

// Rows that need one more option build it with a lambda called on the spot; {} stands for the
// default Options. Expected texts are exact, including spaces and trailing newlines.
const Case kCases[] = {
    {"level and colour", wallsLevelColour, {}, L"Level: 'WALLS', Colour: 3"},
    {"level and colour on lines", wallsLevelColour, lines(), L"Level: 'WALLS'\nColour: 3\n"},
    {"custom line style quoted", [](Dialog& d) {
         d.checks.iStyle = 1;
         std::strcpy(d.required.cLineStyleA, "DASHED");
     }, {}, L"Style: 'DASHED'"},
    {"standard line style bare", [](Dialog& d) {
         d.checks.iStyle = 1;
         std::strcpy(d.required.cLineStyleA, "3");
     }, {}, L"Style: 3"},
    {"style named 8 quoted", [](Dialog& d) {
         // A number alone does not make a style standard: "3" is written bare, but "8" lies
         // outside the standard styles 0 to 7 and is quoted like a name.
         d.checks.iStyle = 1;
         std::strcpy(d.required.cLineStyleA, "8");
     }, {}, L"Style: '8'"},
    {"tags win over tag sets", [](Dialog& d) {
         // Both checks are on and both texts filled, yet only the tag names are expected.
         d.checks.biTagSets = d.checks.biTags = 1;
         std::strcpy(d.required.cTagSetsA, "DOORSET");
         std::strcpy(d.required.cTagNamesA, "WIDTH,HEIGHT");
     }, {}, L"Tags: WIDTH,HEIGHT"},
    {"tag symbology falls back to the key-in", [](Dialog& d) {
         // Only the key-in is filled; the symbology name stays empty, which brings about the
         // fallback.
         d.checks.biTagSymbology = 1;
         std::strcpy(d.required.cTagKeyinA, "co=4");
     }, {}, L"Tag Symbology: co=4"},
    {"element type heading", [](Dialog& d) {
         // The heading ends in a space of its own, hence "(3) ;" with a space before the
         // separator.
         wallsLevelColour(d);
         d.required.iElementType = 3;
         std::strcpy(d.required.cElementTypeNameA, "Line");
     }, [] { Options o = reportForm(); o.heading = 1; return o; }(),
     L"Element type: Line (3) ; Level: 'WALLS'; Colour: 3"},
    {"feature type heading on lines", wallsLevelColour, [] { Options o = lines(); o.heading = 2; return o; }(),
     L"Feature Type: Linear\nLevel: 'WALLS'\nColour: 3\n"},
    {"cell in library, brief", doorCell, [] { Options o = reportForm(); o.brief = true; return o; }(),
     L"Name: 'DOOR' in library: 'ARCH'"},
    {"cell in cell library", doorCell, reportForm(), L"Name: 'DOOR' in cell library 'ARCH'"},
    {"any cell of a type leaves the type out without a heading", [](Dialog& d) {
         // "Any Graphic Cell" already tells the type, so no "; Type:" item follows although
         // iCellType is checked.
         d.iType = QXFEATURE_TYPE_Cell;
         std::strcpy(d.required.cElementTypeNameA, "Graphic Cell");
         d.checks.iCellType = 1;
         d.required.iGraphicCell = 1;
     }, reportForm(), L"Any Graphic Cell"},
    {"the type stays with a heading", [](Dialog& d) {
         // With the heading on, the type item is written as well; iGraphicCell stays 0 here, which
         // reads as Point Cell. Only the heading's trailing space parts it from "Any Graphic
         // Cell".
         d.iType = QXFEATURE_TYPE_Cell;
         d.required.iElementType = 2;
         std::strcpy(d.required.cElementTypeNameA, "Graphic Cell");
         d.checks.iCellType = 1;
     }, [] { Options o = reportForm(); o.heading = 1; return o; }(),
     L"Element type: Graphic Cell (2) Any Graphic Cell; Type: Point Cell"},
    {"orphan cell", [](Dialog& d) {
         d.iType = QXFEATURE_TYPE_Cell;
         d.required.iCellFlags = QXSYMB_CELL_UNNAMED;
         d.checks.iLevel = 1;
         std::strcpy(d.required.cLevelNameA, "A");
     }, reportForm(), L"Orphan Cell; Level: 'A'"},
    {"short cell heading breaks the line", [](Dialog& d) {
         // "Any Cell" has 8 characters, well below 48, so a newline takes the place of "; " before
         // the level.
         d.iType = QXFEATURE_TYPE_Cell;
         d.checks.iLevel = 1;
         std::strcpy(d.required.cLevelNameA, "A");
     }, [] { Options o = reportForm(); o.lineBreakAt = 48; return o; }(), L"Any Cell\nLevel: 'A'"},
    {"cell checksums and rotations", [](Dialog& d) {
         // The items come out in the writer's order, not in the order set here: the angle precedes
         // both checksums.
         d.iType = QXFEATURE_TYPE_Cell;
         d.required.iCellFlags = QXSYMB_CELL_UNNAMED;
         d.checks.iCellLibraryChecksum = d.checks.iIgnoreItemTypes = 1;
         d.required.iCellGeometryChecksum = 0x0012ABCD;
         d.checks.iCellLevelChecksum = 1;
         // Checksums are padded to eight hex digits, so 0xFFFF reads 0000FFFF.
         d.required.iCellLevelChecksum = 0xFFFF;
         d.checks.iAngle = 1;
         // The angle is cut to whole degrees, not rounded: 30.7 gives 30.
         d.required.dAngleZ = 30.7;
     }, reportForm(),
     L"Orphan Cell; 2D Angle: 30°; Library Checksum: 0012ABCD (Ignore Item Types); Level Checksum: 0000FFFF"},
    {"drawing scale near 1 writes no scaled line", textSize, [] { Options o; o.drawingScale = 1.0005; return o; }(),
     L"Text Size: 2.0 x 3.0 (unscaled)"},
    {"drawing scale 2 writes a scaled line", textSize, [] { Options o; o.drawingScale = 2; return o; }(),
     L"Text Size: 2.0 x 3.0 (unscaled), Text Size: 4.0 x 6.0 (after scaling)"},
    {"actual size divides by the drawing scale", [](Dialog& d) {
         // Clearing the width check after textSize() leaves the height alone, which changes the
         // label from Text Size to Text Height.
         textSize(d);
         d.checks.iTextWidth = 0;
     }, [] { Options o = reportForm(); o.drawingScale = 2; return o; }(),
     L"Text Height: 3.0 (actual size); Text Height: 1.5 (after scaling)"},
    {"text size with the width range only", [](Dialog& d) {
         // A shown range also changes the ending from "(actual size)" to "-actual size".
         textSize(d);
         d.checks.iTextWidthRange = 1;
         std::strcpy(d.cTextWidthRangeA, "1-3");
     }, [] { Options o = reportForm(); o.showRanges = true; return o; }(),
     L"Text Size: 2.0 (1-3) x 3.0 -actual size"},
    {"2D cell scale with shown ranges has no scaled line", cellScale,
     [] { Options o = reportForm(); o.showRanges = true; o.drawingScale = 2; o.twoD = true; return o; }(),
     L"Any Graphic Cell; Cell Scale (X): 2 (1-3) -actual size; Cell Scale (Y): 2 (actual size)"},
    {"3D cell scale with shown ranges has a scaled line", cellScale,
     [] { Options o = reportForm(); o.showRanges = true; o.drawingScale = 2; return o; }(),
     L"Any Graphic Cell; Cell Scale (X): 2 (1-3) -actual size; Cell Scale (Y): 2 (actual size); "
     L"Cell Scale (Z): 2 (actual size); Cell Scale: 1 x 1 x 1 (after scaling)"},
    {"long user data is cut", [](Dialog& d) {
         // The data is cut after 21 hex digits, in the middle of a byte: ten whole bytes, 00 to
         // 09, then the first digit of 0A, then "[etc]".
         d.checks.iUserData = d.checks.iUserDataContents = 1;
         d.required.iAttributeId = 22185;
         d.required.iUserDataLength = 60;
         for (int i = 0; i < 60; ++i)
             d.required.cUserData[i] = UInt8(i);
     }, reportForm(),
     L"Attribute: InRoads (22185); Data Length: 60 bytes; Data: '000102030405060708090[etc]'"},
    {"a note writes none of the text part's own items", [](Dialog& d) {
         // Each of these text checks would write an item on a text feature; on a note only the
         // level remains.
         d.iType = QXFEATURE_TYPE_Note;
         d.checks.iLevel = 1;
         std::strcpy(d.required.cLevelNameA, "NOTES");
         d.checks.iTextFont = d.checks.iTextWidth = d.checks.iTextHeight = d.checks.iTextString = 1;
         d.checks.iFlipText = d.checks.iTextSlant = d.checks.iTextColour = 1;
         std::strcpy(d.required.cFontNameA, "ARIAL");
         std::strcpy(d.required.cTextA, "A LONG NOTE TEXT");
         d.required.dTextWidth = d.required.dTextHeight = 2;
         d.required.dSlant = 10;
         d.required.iTextColour = 5;
     }, reportForm(), L"Level: 'NOTES'"},
    {"a note's font and sizes come from the dimension items", [](Dialog& d) {
         // Equal width and height collapse into one number under the label Text Scale; the font
         // follows the size.
         d.iType = QXFEATURE_TYPE_Note;
         d.checks.iDimTextFont = 1;
         std::strcpy(d.required.cDimTextFontA, "ARIAL");
         d.checks.iDimTextWidth = d.checks.iDimTextHeight = 1;
         d.required.dDimTextWidth = d.required.dDimTextHeight = 2.5;
     }, reportForm(), L"Text Scale: 2.5 (actual size); Font: 'ARIAL'"},
    {"text string written when short", [](Dialog& d) {
         d.iType = QXFEATURE_TYPE_Text;
         d.checks.iTextString = 1;
         std::strcpy(d.required.cTextA, "DOOR");
     }, reportForm(), L"String: \"DOOR\""},
    {"combined extension lines use the sub-separator", [](Dialog& d) {
         // Colour, style and weight share one line, joined by "; " because the newline separator
         // would split them. The arrow head then starts its own line.
         d.iType = QXFEATURE_TYPE_Dimension;
         d.checks.iDimExtColour = d.checks.iDimExtStyle = d.checks.iDimExtWeight = 1;
         d.required.iDimExtensionColour = 1;
         std::strcpy(d.required.cDimExtensionStyleA, "2");
         d.required.iDimExtensionWeight = 3;
         d.checks.iDimArrowHead = 1;
         d.required.iDimArrowhead = 1;
     }, lines(), L"Extension line colour: 1; Style: 2; Weight: 3\nArrow Head: Closed\n"},
    {"terminator symbols", [](Dialog& d) {
         // The dot symbol keeps its zeroed type, which is expected as Default.
         d.iType = QXFEATURE_TYPE_Dimension;
         d.checks.iDimSymArrow = d.checks.iDimSymStroke = d.checks.iDimSymDot = 1;
         // The values are positional, so they depend on the member order of the struct.
         d.required.dimArrowSymbol = {QXSYMB_TERM_SYMBOL, 'A', {}, 3, ""};
         d.required.dimStrokeSymbol.iType = QXSYMB_TERM_CELL;
         std::strcpy(d.required.dimStrokeSymbol.cCellNameA, "ARROW1");
     }, reportForm(),
     L"Terminator Symbol Arrow: Symbol 'A' font: 3; Terminator Symbol Stroke: Cell 'ARROW1'; "
     L"Terminator Symbol Dot: Default"},
    {"dimension detail left out when brief", [](Dialog& d) {
         // The scale and the text frame are set so that brief has something to leave out.
         d.iType = QXFEATURE_TYPE_Dimension;
         d.checks.iDimStyle = 1;
         std::strcpy(d.required.cDimStyleA, "ARCH");
         d.required.dDimScale = 2;
         d.checks.iDimTextFrame = 1;
     }, [] { Options o = reportForm(); o.brief = true; return o; }(), L"Dimension Style: 'ARCH'"},
    {"hatch area pattern", [](Dialog& d) {
         // Area patterns take two spacings, written with three decimals and a comma whatever the
         // separator is.
         d.iType = QXFEATURE_TYPE_Hatch;
         d.required.biHatchType = QXSYMB_HATCH_AREAPATTERN;
         d.checks.biPatternCell = d.checks.biHatchSpacing = d.checks.biHatchAngle = d.checks.biHatchColour = 1;
         std::strcpy(d.required.cPatternCellA, "P1");
         d.required.dHatchSpacing = 1;
         d.required.dHatchSpacing2 = 2;
         d.required.dHatchAngle = 45;
         // The colour is switched on by biHatchColour but its value is read from the pattern
         // colour.
         d.required.iPatternColour = 4;
     }, reportForm(),
     L"Hatching Type: Area Pattern; Pattern Cell: 'P1'; Pattern Spacing: 1.000, 2.000; Pattern Angle: 45.000°; "
     L"Hatch Colour: 4"},
    {"shown ranges", [](Dialog& d) {
         wallsLevelColour(d);
         d.checks.iLevelRange = d.checks.iColourRange = 1;
         std::strcpy(d.cLevelRangeA, "W*");
         std::strcpy(d.cColourRangeA, "1-5");
     }, [] { Options o; o.showRanges = true; return o; }(), L"Level: 'WALLS' (W*), Colour: 3 (1-5)"},
    {"line style scale decimals", [](Dialog& d) {
         // The number of decimals falls as the value grows: 10 gets two, while 0.5 in the next row
         // gets five.
         d.checks.iLineStyleScale = 1;
         d.required.dLineStyleScale = 10;
     }, {}, L"Line Style Scale: 10.00"},
    {"small line style scale", [](Dialog& d) {
         d.checks.iLineStyleScale = 1;
         d.required.dLineStyleScale = 0.5;
     }, {}, L"Line Style Scale: 0.50000"},
    {"line spacing with its type after the sub-separator", [](Dialog& d) {
         // The type belongs to the same item, so it follows "; ". Unlike the other multi-line
         // rows, this text has no closing newline.
         d.iType = QXFEATURE_TYPE_Text;
         d.checks.iLineSpacing = 1;
         d.required.dLineSpacing = 1.5;
         d.required.iLineSpacingType = 1;
     }, lines(), L"Line Spacing: 1.5000; Type: Automatic"},
    {"dimension sizes that differ, scaled on their own line", [](Dialog& d) {
         // Sizes that differ are written as a pair, and the scaled pair, 2 * 2 by 3 * 2, forms an
         // item of its own.
         d.iType = QXFEATURE_TYPE_Dimension;
         d.checks.iDimTextWidth = d.checks.iDimTextHeight = 1;
         d.required.dDimTextWidth = 2;
         d.required.dDimTextHeight = 3;
     }, [] { Options o = lines(); o.drawingScale = 2; return o; }(),
     L"Text Size: 2.0 x 3.0 (unscaled)\nText Size: 4.0 x 6.0 (after scaling)\n"},
    {"dimension detail numbers", [](Dialog& d) {
         // The scale has no check set here: a value other than zero is enough to have it written.
         d.iType = QXFEATURE_TYPE_Dimension;
         d.required.dDimScale = 2.5;
         d.checks.iDimStackOffset = 1;
         d.required.dDimStackOffset = 1500;
         d.checks.iDimTermWidth = d.checks.iDimTermHeight = 1;
         d.required.dDimTerminatorWidth = 0.25;
         d.required.dDimTerminatorHeight = 0.5;
         d.checks.iDimJustification = 1;
         d.required.iDimTextJustification = 4;
     }, reportForm(),
     L"Dimension Scale: 2.5; Stack Offset: 1.5; Terminator Size: 0.25 x 0.5; Justification: Centre > Right"},
    {"fill colour", [](Dialog& d) {
         // Filled with a colour gives just the colour item, with no separate fill item.
         d.iType = QXFEATURE_TYPE_Shape;
         d.checks.iFill = d.checks.iFillColour = 1;
         d.required.iFilled = 1;
         d.required.iFillColour = 7;
     }, reportForm(), L"Fill Colour: 7"},
};

TEST_F(FeatureText, WritesTheItemsOfEachCase)
{
    // EXPECT lets the loop go on after a mismatch, and the trace names the row that failed.
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        auto d = feature(QXFEATURE_TYPE_Linear);
        c.set(*d);
        EXPECT_EQ(c.expected, describe(*d, c.options));
    }
}

// Text already present is kept and joined to the first item by the separator. Null settings and a
// feature without items both return 0x8000 and leave the caller's text as it was.
TEST_F(FeatureText, AppendsToTheCallersTextAndRefusesNoSettings)
{
    auto d = feature(QXFEATURE_TYPE_Linear);
    wallsLevelColour(*d);
    EXPECT_EQ(L"Found; Level: 'WALLS'; Colour: 3", describe(*d, reportForm(), L"Found"));

    wchar_t* text = nullptr;
    qxStringDynamic_addW(&text, L"kept");
    EXPECT_EQ(0x8000, featureText_getFullDescription(&text, nullptr, L", ", 0, false, false, 0, false, false, false));
    EXPECT_STREQ(L"kept", text);
    qxStringDynamic_freeW(&text);

    int status = 0;
    auto empty = feature(QXFEATURE_TYPE_Linear);
    EXPECT_EQ(L"(null)", describe(*empty, reportForm(), nullptr, &status));
    EXPECT_EQ(0x8000, status);
}

// The short form fills a fixed buffer owned by the caller, so the array has one element more than
// the maximum for the terminator. With both flags true both headings come first; with both false
// neither does.
TEST_F(FeatureText, ShortDescription)
{
    auto f = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    std::memset(f.get(), 0, sizeof *f);
    Dialog& d = f->dialog;
    wallsLevelColour(d);
    d.required.iElementType = 3;
    std::strcpy(d.required.cElementTypeNameA, "Line");
    d.checks.iFill = 1;
    wchar_t text[FEATURETEXT_SHORT_MAX + 1];
    ASSERT_EQ(0, featureText_getSymbologyDescription(text, f.get(), true, true));
    EXPECT_STREQ(L"Element type: Line (3), Feature Type: Linear, Level: 'WALLS'\nColour: 3\nFill: none", text);

    ASSERT_EQ(0, featureText_getSymbologyDescription(text, f.get(), false, false));
    EXPECT_STREQ(L"Level: 'WALLS'\nColour: 3\nFill: none", text);

    // Only the flags are cleared; the level and colour values stay but must no longer appear.
    // Their line breaks do remain, hence the two leading newlines.
    d.checks = {};
    d.checks.iUserData = d.checks.iUserDataContents = 1;
    d.required.iAttributeId = 22185;
    // The literal is split after \x01 because a hex escape takes all hex digits that follow and
    // would swallow D, E and F.
    const char data[] = "ABC\x01" "DEFGHIJKLMNOPQRSTUVWXYZ";
    // The array's terminator is not part of the data: 27 bytes remain, cut to 21 characters in the
    // text, with the unprintable byte shown as a dot.
    d.required.iUserDataLength = int(sizeof data - 1);
    std::memcpy(d.required.cUserData, data, sizeof data - 1);
    ASSERT_EQ(0, featureText_getSymbologyDescription(text, f.get(), false, false));
    EXPECT_STREQ(L"\n\nAttribute: InRoads (22185), Data: 'ABC.DEFGHIJKLMNOPQRST[etc]'", text);

    EXPECT_EQ(0x8000, featureText_getSymbologyDescription(nullptr, f.get(), true, true));
    EXPECT_EQ(0x8000, featureText_getSymbologyDescription(text, nullptr, true, true));
}

// Only the X scale is checked, yet the name, the library and all three factors are expected, so
// the short cell text doesn't depend on a check for each of them.
TEST_F(FeatureText, ShortDescriptionCellScale)
{
    auto f = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    std::memset(f.get(), 0, sizeof *f);
    Dialog& d = f->dialog;
    d.iType = QXFEATURE_TYPE_Cell;
    std::strcpy(d.required.cCellNameA, "DOOR");
    std::strcpy(d.required.cCellLibraryA, "/lib/cells/ARCH.cel");
    d.checks.iCellXScale = 1;
    // Decimals vary by factor within one item: 0.5 gets five, 2 and 3 get three.
    d.required.scale = {0.5, 2, 3};
    wchar_t text[FEATURETEXT_SHORT_MAX + 1];
    ASSERT_EQ(0, featureText_getSymbologyDescription(text, f.get(), false, false));
    EXPECT_STREQ(L"Cell Name: 'DOOR', Cell Lib: 'ARCH', Cell Scale: 0.50000 x 2.000 x 3.000\n", text);
}

} // namespace featuretexttest
