// A feature of each type written as a report row stores it (and in the line-break form),
// then read back into a cleared record: every field the description carries comes back.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include "comSymbRead.h"
#include "mdlHeap.h"
#include "featureText.h"
#include "featureTextRead.h"
#include "featureSymbText.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "qxFeature.h"
#include "tests/common/hazardTexts.h"
#include "tests/common/unitsFixture.h"
#include "tests/host/test_dgn_fixture.h"

namespace featuretextroundtrip {

using Dialog = QXLIB_SYMBOLOGYDIALOG;

// Fills the whole array, not just the text: strncpy pads a short text with zeros up to the last
// byte. compare() looks at every byte of a field, so leftovers behind the terminator would count
// as a difference.
void setText(char* field, size_t bytes, const char* text)
{
    std::strncpy(field, text, bytes - 1);
    // strncpy writes no terminator when the text fills the space, so a long text is cut to bytes -
    // 1 characters and closed here.
    field[bytes - 1] = 0;
}
// Takes the size from the field itself, so the argument must be an array; for a pointer, sizeof
// would give the size of the pointer.
#define SET(field, text) setText(field, sizeof(field), text)

/* items every feature type writes */
void common(Dialog& d)
{
    QXLIB_SYMBOLOGYCHECKS& c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& q = d.required;
    c.iLevel = c.iColour = c.iStyle = c.iWeight = 1;
    SET(q.cLevelNameA, "WALLS");
    q.iColour = 3;
    SET(q.cLineStyleA, "DASHED");
    q.iWeight = 2;
    c.iModelName = 1;
    SET(q.cModelNameA, "Plan A");
    c.iClass = 1;
    q.iClass = 1;
    // The size limit is given as memory, so its value goes into dMemorySizeKB.
    c.iMaxSize = 1, c.biMaxSizeByMemory = 1;
    q.dMemorySizeKB = 12;
    c.iLineStyleScale = 1;
    q.dLineStyleScale = 2.5;
    c.biTags = 1;
    SET(q.cTagNamesA, "DOORNO");
    c.biTagSymbology = 1;
    // Tag symbology is given as plain text here; KeyinsTrueColoursAndOlderTexts replaces it with a
    // key-in.
    SET(q.cTagSymbologyA, "co=3");
}

void cell(Dialog& d)
{
    QXLIB_SYMBOLOGYCHECKS& c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& q = d.required;
    c.iCellName = c.iCellLibrary = 1;
    SET(q.cCellNameA, "DOOR");
    SET(q.cCellLibraryA, "ARCH");
    c.iCellXScale = c.iCellYScale = c.iCellZScale = 1;
    // Different numbers for each axis, here and in the angles below, so that swapped axes show up
    // in the comparison.
    q.scale = {2, 3, 4};
    c.iXAngle = c.iYAngle = c.iAngle = 1;
    q.dAngleX = 10, q.dAngleY = 20, q.dAngleZ = 30;
    c.iCellType = 1;
    q.iGraphicCell = 1;
    c.iDataFieldCount = c.iDataFields = 1;
    q.iCellDataFieldCount = 2;
    SET(q.cCellDataFieldsA, "A1 B2");
    c.iCellLibraryChecksum = c.iIgnoreItemTypes = 1;
    q.iCellGeometryChecksum = 0x0012ABCD;
    c.iCellLevelChecksum = 1;
    q.iCellLevelChecksum = 0x0000FFFF;
    // This count has no switch of its own here, yet it has to come back as 5 like the rest.
    q.iCellComponentCount = 5;
}

/* the text and dimension items that one reading sets for both */
void textSizeAndFont(Dialog& d)
{
    QXLIB_SYMBOLOGYCHECKS& c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& q = d.required;
    c.iTextFont = c.iDimTextFont = 1;
    SET(q.cFontNameA, "Arial");
    SET(q.cDimTextFontA, "Arial");
    // The text and dimension sides are set in equal pairs because reading one size fills both. If
    // one side were left out, the record read back would hold switches that the expected record
    // lacks.
    c.iTextWidth = c.iTextHeight = c.iDimTextWidth = c.iDimTextHeight = 1;
    q.dTextWidth = q.dDimTextWidth = 2.5;
    // Equal width and height here; callers that want two different values raise the height to 3
    // afterwards.
    q.dTextHeight = q.dDimTextHeight = 2.5;
    c.iTextColour = c.iDimTextColour = 1;
    q.iTextColour = 6;
    q.iDimTextColour = 6;
}

// The shared helper has to run before the height is changed, since it sets both heights to 2.5.
void text(Dialog& d)
{
    QXLIB_SYMBOLOGYCHECKS& c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& q = d.required;
    c.iTextStyle = 1;
    SET(q.cTextStyleA, "TS1");
    textSizeAndFont(d);
    q.dTextHeight = q.dDimTextHeight = 3;   // "w x h"
    c.iTextString = 1;
    SET(q.cTextA, "Hello");
    c.iFlipText = 1;
    c.iTextSlant = 1;
    q.dSlant = 15;
    c.iLineSpacing = 1;
    q.dLineSpacing = 1.5;
    // The reader stores "At Least" as 3.
    q.iLineSpacingType = 3;
}

// Serves dimensions and notes. The flag leaves out the dimension scale and the text style for a
// note; the note row of kTypes adds its own text style after this call.
void dimension(Dialog& d, bool note)
{
    QXLIB_SYMBOLOGYCHECKS& c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& q = d.required;
    c.iDimStyle = 1;
    SET(q.cDimStyleA, "DIM1");
    textSizeAndFont(d);
    if (!note)
    {
        q.dDimScale = 2;
        c.biDimScale = 1;
        // the dimension part writes the text style bare
        c.iTextStyle = 1;
        SET(q.cTextStyleA, "TS2");
    }
    c.iDimAnnotationScale = 1;
    q.bDimAnnotationScale = 1;
    q.dDimAnnotationScale = 4;
    c.iDimStackOffset = 1;
    q.dDimStackOffset = 500;   // units of resolution
    c.iDimExtensionLines = 1;
    q.bDimExtensionLines = 1;
    c.iDimExtColour = c.iDimExtWeight = c.iDimExtStyle = 1;
    // Colour 3, weight 4 and style "2" differ from one another and from the terminator's 5, 2 and
    // "1", so parts of the two combined items cannot be swapped unnoticed.
    q.iDimExtensionColour = 3, q.iDimExtensionWeight = 4;
    SET(q.cDimExtensionStyleA, "2");
    c.iDimExtOffset = c.iDimExtExtension = 1;
    q.dDimExtensionOffset = 0.5, q.dDimExtensionExtend = 0.25;
    c.iDimTerminatorFit = 1;
    q.iDimTerminatorOrientation = 3;
    c.iDimArrowHead = 1;
    q.iDimArrowhead = 1;
    c.iDimTermWidth = c.iDimTermHeight = 1;
    q.dDimTerminatorWidth = 0.5, q.dDimTerminatorHeight = 0.25;
    c.iDimMinLeader = 1;
    q.dDimTerminatorMinLeader = 1.5;
    c.iDimTermColour = c.iDimTermWeight = c.iDimTermStyle = 1;
    q.iDimTerminatorColour = 5, q.iDimTerminatorWeight = 2;
    SET(q.cDimTerminatorStyleA, "1");
    // Three symbols for the three kinds: a font symbol needs a character and a font, a cell needs
    // its name, and the default needs nothing more.
    c.iDimSymArrow = c.iDimSymStroke = c.iDimSymOrigin = 1;
    q.dimArrowSymbol.iType = QXSYMB_TERM_SYMBOL;
    q.dimArrowSymbol.cChar = 'A';
    q.dimArrowSymbol.iFont = 3;
    q.dimStrokeSymbol.iType = QXSYMB_TERM_CELL;
    SET(q.dimStrokeSymbol.cCellNameA, "ARROW1");
    q.dimOriginSymbol.iType = QXSYMB_TERM_DEFAULT;
    c.iDimTextFrame = 1;
    q.iDimTextFrame = 1;
    c.iDimNotesFrame = 1;
    q.iDimNotesFrame = 1;
    c.iDimLeftMargin = c.iDimLowerMargin = 1;
    q.dDimTextMargin = 0.5, q.dDimTextVerticalMargin = 0.25;
    c.iDimTextWeight = 1;
    q.iDimTextWeight = 3;
    c.iDimTextOrient = 1;
    q.iDimTextOrientation = 2;
    c.iDimTextLocation = 1;
    q.iDimTextLocation = 2;
    c.iDimJustification = 1;
    q.iDimTextJustification = 4;
}

void hatch(Dialog& d)
{
    QXLIB_SYMBOLOGYCHECKS& c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& q = d.required;
    q.biHatchType = QXSYMB_HATCH_AREAPATTERN;
    c.biPatternCell = 1;
    SET(q.cPatternCellA, "P1");
    c.biHatchSpacing = 1;
    // One switch covers both spacings. They differ so that a lost or repeated second value is
    // noticed.
    q.dHatchSpacing = 0.5, q.dHatchSpacing2 = 0.75;
    c.biHatchAngle = 1;
    q.dHatchAngle = 45;
    c.biPatternScale = 1;
    q.dPatternScale = 2;
    c.biHatchColour = c.biHatchWeight = c.biHatchStyle = 1;
    q.iPatternColour = 7, q.iPatternWeight = 1;
    SET(q.cPatternStyleA, "2");
}

// A feature type with a callable that adds the type's own items to those common() has already set.
struct TypeCase
{
    const char*                  label;
    int                          type;
    std::function<void(Dialog&)> items;
};

// The order matters: other tests pick rows by index, 0 for cell, 3 for text, 4 for dimension and 6
// for hatch. A row inserted before these would silently change what they test.
const TypeCase kTypes[] = {
    {"cell", QXFEATURE_TYPE_Cell, cell},
    {"linear", QXFEATURE_TYPE_Linear, [](Dialog& d) { d.checks.iFill = 1; }},
    {"shape", QXFEATURE_TYPE_Shape,
     [](Dialog& d) {
         // The linear row above turns on the fill switch and leaves the value 0, so unfilled and
         // filled are both covered.
         d.checks.iFill = d.checks.iFillColour = 1;
         d.required.iFilled = 1;
         d.required.iFillColour = 4;
     }},
    {"text", QXFEATURE_TYPE_Text, text},
    {"dimension", QXFEATURE_TYPE_Dimension, [](Dialog& d) { dimension(d, false); }},
    {"note", QXFEATURE_TYPE_Note,
     [](Dialog& d) {
         dimension(d, true);
         d.checks.iTextStyle = 1;
         SET(d.required.cTextStyleA, "TS3");
         d.checks.iLineSpacing = 1;
         d.required.dLineSpacing = 2;
     }},
    {"hatch", QXFEATURE_TYPE_Hatch, hatch},
    {"3D object", QXFEATURE_TYPE_3DObject, [](Dialog&) {}},
    {"any element", QXFEATURE_TYPE_AnyElement, [](Dialog&) {}},
};

class FeatureTextRoundTrip : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        gSettings.config.bCheckShapesAsLinear = 0;
        // With the drawing scale off, the descriptions hold no scaled lines;
        // AnyCellHeadingAndScaledLines turns it on for itself.
        gSettings.dialog.tools.drawingScale.UseScale = false;
        unitstest::setUnits(1000);
        savedScale = gSettings.dialog.tools.drawingScale;
    }
    // Puts the drawing scale back before the base fixture closes down, so the scale set by one
    // test does not reach the next.
    void TearDown() override
    {
        gSettings.dialog.tools.drawingScale = savedScale;
        DgnFixture::TearDown();
    }
    DICTIONARY_SETTINGS_DRAWINGSCALE savedScale{};

    /* The feature as it was built: its element type is the type's own, and the heading
       sets the feature type of that element type with its element-type switches. */
    static Dialog original(const TypeCase& t)
    {
        Dialog d;
        // Everything not set below must be zero, because the comparison covers all listed fields
        // and not just the ones in use.
        std::memset(static_cast<void*>(&d), 0, sizeof d);
        d.iType = t.type;
        // The number comes from the feature type and the name from the number, so the heading is
        // consistent with what the reader derives from it.
        d.required.iElementType = featureDefaults_getElmTypeFromFeatureType(t.type);
        comSymb_readElmTypeName(d.required.cElementTypeNameA, d.required.iElementType);
        common(d);
        t.items(d);
        return d;
    }

    // Reading the heading turns on element type switches that the original does not have. The copy
    // gets them from the same library function, with the feature type worked out from the element
    // type number, so the comparison can demand equality.
    static Dialog expected(const Dialog& d)
    {
        Dialog e = d;
        featureDefaults_setElmTypeMask(&e, feature_getFeatureType(d.required.iElementType, true), false);
        return e;
    }

    static std::wstring write(const Dialog& d, const wchar_t* separator, bool multiLine)
    {
        wchar_t* text = nullptr;
        // EXPECT, since ASSERT cannot be used in a function that returns a value. The run goes on
        // after a failure, which is why the pointer is tested before it is copied.
        EXPECT_EQ(0, featureText_getFullDescription(&text, &d, separator, 0, false, multiLine, 1, true, false, false));
        std::wstring out = text ? text : L"";
        // The buffer is allocated by the description call and released here, after its text has
        // been copied.
        dlmSystem_mdlFree(text);
        return out;
    }
};

/* names the fields that differ, by the records' own field lists */
void compare(const Dialog& e, const Dialog& g)
{
// Compares the raw bytes of one field and names the field on failure. Doubles must match to the
// last bit, and char arrays also behind their terminator, so both records need zeroed tails.
#define DIFF_(R, a, b, f)                                                                            \
    EXPECT_EQ(0, std::memcmp(&a.f, &b.f, sizeof a.f)) << #R "." #f;
// The two nested records are skipped here because their fields are compared one by one through
// their own lists; otherwise a single difference would be reported without naming the field.
#define DIALOG_(f, o) if (std::strcmp(#f, "checks") && std::strcmp(#f, "required")) { DIFF_(dialog, e, g, f) }
#define CHECKS_(f, o) DIFF_(checks, e.checks, g.checks, f)
#define REQUIRED_(f, o) DIFF_(required, e.required, g.required, f)
    QXFEATURE_DIALOG_FIELDS_(DIALOG_)
    QXFEATURE_CHECKS_FIELDS_(CHECKS_)
    QXSYMB_FIELDS_(REQUIRED_)
#undef DIFF_
#undef DIALOG_
#undef CHECKS_
#undef REQUIRED_
}

TEST_F(FeatureTextRoundTrip, EveryTypeInBothForms)
{
    struct Form
    {
        const wchar_t* written;
        const wchar_t* read;
        bool           multiLine;
    };
    // The one-line form is written with "; " but read with ";" alone, so the reader has to cope
    // with the blank in front of each item. The second form uses line breaks on both sides.
    const Form forms[] = {{L"; ", L";", false}, {L"\n", L"\n", true}};
    for (const TypeCase& t : kTypes)
        for (const Form& f : forms)
        {
            Dialog d = original(t);
            std::wstring text = write(d, f.written, f.multiLine);
            SCOPED_TRACE(std::string(t.label) + ": " + testing::PrintToString(text));
            Dialog got;
            // Filled with a non-zero pattern, so a field the reader neither clears nor sets shows
            // up as a difference.
            std::memset(static_cast<void*>(&got), 0x5A, sizeof got);
            ASSERT_EQ(0, featureText_getFeatureByFullDescription(&got, text.c_str(), f.read, 0, false, true));
            compare(expected(d), got);
        }
}

/* Without a heading a cell's "Any" heading and its library say it is a cell; with the
   drawing scale in use the scaled lines follow the sizes and must not replace them. */
TEST_F(FeatureTextRoundTrip, AnyCellHeadingAndScaledLines)
{
    // A scale other than 1 makes the scaled values differ from the plain ones: if a scaled line
    // replaced the first, the comparison would fail.
    gSettings.dialog.tools.drawingScale.UseScale = true;
    gSettings.dialog.tools.drawingScale.ActiveScale = 2;

    Dialog cellFeature;
    std::memset(static_cast<void*>(&cellFeature), 0, sizeof cellFeature);
    cellFeature.iType = QXFEATURE_TYPE_Cell;
    cellFeature.required.iElementType = 2;
    SET(cellFeature.required.cElementTypeNameA, "Graphic Cell");
    cellFeature.checks.iCellType = 1;
    cellFeature.required.iGraphicCell = 1;
    cellFeature.checks.iCellLibrary = 1;
    SET(cellFeature.required.cCellLibraryA, "ARCH");
    cellFeature.checks.iCellXScale = cellFeature.checks.iCellYScale = cellFeature.checks.iCellZScale = 1;
    cellFeature.required.scale = {2, 3, 4};

    Dialog textFeature;
    std::memset(static_cast<void*>(&textFeature), 0, sizeof textFeature);
    textFeature.iType = QXFEATURE_TYPE_Text;
    textSizeAndFont(textFeature);
    // Height 3 against width 2.5, so the size is not a single value.
    textFeature.required.dTextHeight = textFeature.required.dDimTextHeight = 3;

    for (const Dialog* d : {&cellFeature, &textFeature})
    {
        wchar_t* text = nullptr;
        // The 0 stands where write() passes 1 and leaves out the element type heading; the other
        // arguments are those of the one-line form.
        ASSERT_EQ(0, featureText_getFullDescription(&text, d, L"; ", 0, false, false, 0, true, false, false));
        std::wstring written = text;
        dlmSystem_mdlFree(text);
        SCOPED_TRACE(testing::PrintToString(written));
        // Makes sure that the scaled lines are really in the text; without them the rest of the
        // loop would prove nothing about them.
        ASSERT_NE(std::wstring::npos, written.find(L"after scaling"));

        Dialog got;
        std::memset(static_cast<void*>(&got), 0, sizeof got);
        // The record starts as linear and is not cleared by the call, so a change to cell must
        // come from the items themselves.
        got.iType = QXFEATURE_TYPE_Linear;
        ASSERT_EQ(0, featureText_getFeatureByFullDescription(&got, written.c_str(), L";", 0, true, false));
        // expected() is not used because, without a heading, no element type switches are set.
        Dialog e = *d;
        if (d == &textFeature)
            e.iType = QXFEATURE_TYPE_Linear;   // nothing in a text's items names its type
        else   // the "Any" heading gives the element type's number only
            std::memset(e.required.cElementTypeNameA, 0, sizeof e.required.cElementTypeNameA);
        compare(e, got);
    }
}

/* Property: names holding the separators, both quotes, outer blanks, '#' and non-ASCII
   letters come back whole in both forms, with every other item of the feature. */
TEST_F(FeatureTextRoundTrip, AnyNameComesBackInBothForms)
{
    qmtest::HazardTexts texts(30);
    const std::vector<std::wstring> names = texts.batch(40, false);
    // Narrows the name and lets setText cut it to the field. The cut happens before the feature is
    // written, so a long name is compared in its shortened form.
    auto setName = [](char* field, size_t bytes, const std::wstring& name) {
        std::string narrow;
        for (wchar_t c : name)
            narrow += char(c);   // the letters used are all of one byte in the fields' code page
        setText(field, bytes, narrow.c_str());
    };
    const struct { const wchar_t* written; const wchar_t* read; bool multiLine; } forms[] = {{L"; ", L";", false},
                                                                                              {L"\n", L"\n", true}};
    for (size_t i = 0; i < names.size(); ++i)
        for (const TypeCase* t : {&kTypes[0], &kTypes[3], &kTypes[4], &kTypes[6]})
            for (const auto& f : forms)
            {
                Dialog d = original(*t);
                QXLIB_ELEMENTSYMBOLOGY& q = d.required;
                // The fields take neighbouring names so that mixed-up fields are noticed: level
                // and font use entry i, model i + 1, cell i + 2, text i + 3, dimension style i + 4
                // and pattern cell i + 5. The remainder wraps round, so for the last i the model
                // gets entry 0.
                const std::wstring& name = names[i];
                setName(q.cLevelNameA, sizeof q.cLevelNameA, name);
                setName(q.cModelNameA, sizeof q.cModelNameA, names[(i + 1) % names.size()]);
                // A name without a blank or tab leaves the line style at "DASHED" from common().
                if (name.find_first_of(L" \t") != std::wstring::npos)   // one word would be a keyword
                    setName(q.cLineStyleA, sizeof q.cLineStyleA, name);
                // the names this type writes
                for (auto [field, bytes, k] : {std::tuple{q.cCellNameA, sizeof q.cCellNameA, 2},
                                               std::tuple{q.cFontNameA, sizeof q.cFontNameA, 0},
                                               std::tuple{q.cTextA, sizeof q.cTextA, 3},
                                               std::tuple{q.cDimStyleA, sizeof q.cDimStyleA, 4},
                                               std::tuple{q.cPatternCellA, sizeof q.cPatternCellA, 5}})
                    if (field[0])
                        setName(field, bytes, names[(i + size_t(k)) % names.size()]);
                // One reading sets both fonts, so they must be equal before writing. The whole
                // array is copied, tail included, which requires the source field to be at least
                // as large.
                std::memcpy(q.cDimTextFontA, q.cFontNameA, sizeof q.cDimTextFontA);
                std::wstring text = write(d, f.written, f.multiLine);
                SCOPED_TRACE(std::string(t->label) + ": " + testing::PrintToString(text));
                Dialog got;
                std::memset(static_cast<void*>(&got), 0x5A, sizeof got);
                ASSERT_EQ(0, featureText_getFeatureByFullDescription(&got, text.c_str(), f.read, 0, false, true));
                compare(expected(d), got);
            }
}

/* A tag key-in, a true colour in a combined extension-line or terminator item and texts
   written before quotes were doubled. */
TEST_F(FeatureTextRoundTrip, KeyinsTrueColoursAndOlderTexts)
{
    Dialog d = original(kTypes[4]);   // a dimension
    QXLIB_SYMBOLOGYCHECKS& c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& q = d.required;
    // The whole field is zeroed, not just its first character, because the comparison would also
    // see the old text behind it.
    std::memset(q.cTagSymbologyA, 0, sizeof q.cTagSymbologyA);
    SET(q.cTagKeyinA, "co=3;wt=2");
    c.iDimExtColour = c.iDimExtStyle = c.iDimExtWeight = 1;
    c.iDimTermColour = c.iDimTermStyle = c.iDimTermWeight = 1;
    // Both colours get the value the library itself makes of the text "0,128,128", so the test
    // does not depend on how a true colour is stored.
    for (UInt32* colour : {&q.iDimExtensionColour, &q.iDimTerminatorColour})
    {
        unsigned value = 0;
        unsigned char rgb[3];
        ASSERT_EQ(0, qxSymb_getColourFromString(&value, rgb, L"0,128,128"));
        *colour = value;
    }
    SET(q.cDimExtensionStyleA, "2");
    SET(q.cDimTerminatorStyleA, "3");
    q.iDimExtensionWeight = 4, q.iDimTerminatorWeight = 5;
    std::wstring text = write(d, L"; ", false);
    SCOPED_TRACE(testing::PrintToString(text));
    // The commas within the colour look like those between the parts. The reader has to take three
    // numbers as the colour and then go on with style and weight.
    ASSERT_NE(std::wstring::npos, text.find(L"0,128,128, Style: 2, Weight: 4"));
    Dialog got;
    std::memset(static_cast<void*>(&got), 0x5A, sizeof got);
    ASSERT_EQ(0, featureText_getFeatureByFullDescription(&got, text.c_str(), L";", 0, false, true));
    compare(expected(d), got);

    // In the first row the apostrophes are not doubled, so the quote after DOOR is not the end of
    // the name: the result must be DOOR'S, and O'BRIEN for the level. The second row holds
    // ordinary names, which must still end at their closing quote.
    struct Old { const wchar_t* text; const char* level; const char* cell; const char* library; } olds[] = {
        {L"Name: 'DOOR'S' in cell library 'ARCH'; Level: 'O'BRIEN'", "O'BRIEN", "DOOR'S", "ARCH"},
        {L"Name: 'DOOR' in cell library 'ARCH'; Level: 'WALLS'", "WALLS", "DOOR", "ARCH"},
    };
    for (const Old& o : olds)
    {
        // The record is not filled beforehand; the clearing asked for by the last argument of the
        // call gives it a defined content.
        Dialog old;
        ASSERT_EQ(0, featureText_getFeatureByFullDescription(&old, o.text, L";", 0, false, true));
        EXPECT_STREQ(o.level, old.required.cLevelNameA) << testing::PrintToString(o.text);
        EXPECT_STREQ(o.cell, old.required.cCellNameA);
        EXPECT_STREQ(o.library, old.required.cCellLibraryA);
    }
}

} // namespace featuretextroundtrip
