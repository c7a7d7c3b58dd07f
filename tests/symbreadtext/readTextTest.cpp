// Reading texts, text nodes, tags, dimensions and patterns into an element-symbology record.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "comSymbMatchText.h"
#include "comSymbRead.h"
#include "featureSymbField.h"
#include "host/testingPattern.h"
#include "host/testingText.h"
#include "host/test_dgn_fixture.h"
#include "mdlDim.h"
#include "mdlDimStyle.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlStringList.h"
#include "mdlTag.h"
#include "mdlTextStyle.h"
#include "qxDgnFile.h"
#include "common/forestFixture.h"

namespace {

// Angles go to the host in radians and come back in the record as degrees, so PI / 6 is expected
// as 30 and PI / 12 as 15.
constexpr double PI = 3.14159265358979323846;
constexpr UInt16 STYLE_SWITCH = 0x8000;   // the text follows its text style
constexpr UInt16 JUST_OVERRIDE = 0x200;   // the text keeps its own justification

// The fixture builds elements through the host functions in the file and model of DgnFixture,
// reads them into a symbology record and compares the fields. Lengths are given as master units
// times uors, and the record is expected to hold master units again.
class SymbReadText : public dgntest::DgnFixture
{
protected:
    // One record serves a whole test: the references that fresh() hands out lead to this same
    // storage.
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> rec = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    double                                  uors = 0;

    // The base fixture has to run first because model3d comes from it. A fatal failure here keeps
    // googletest from running the test body, so no test works with a unit factor of zero.
    void SetUp() override
    {
        DgnFixture::SetUp();
        uors = qxDgnFile_getUnitsByModel(model3d);
        ASSERT_GT(uors, 0);
    }

    // Clears the shared record and returns it, so a field that a read leaves alone shows as 0 or
    // an empty string. Results reached through an earlier reference are gone after the next call,
    // so check them before calling again.
    QXLIB_ELEMENTSYMBOLOGY& fresh()
    {
        std::memset(rec.get(), 0, sizeof *rec);
        return *rec;
    }

    // Builds a square whose fifth point repeats the first, with corners in plain model units
    // rather than multiples of uors. The check is an EXPECT because googletest's ASSERT macros
    // return without a value and don't compile in a function that returns one.
    MSElement shape()
    {
        MSElement el;
        DPoint3d pts[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
        EXPECT_EQ(SUCCESS, mdlShape_create(&el, nullptr, pts, 5, 0));
        return el;
    }

    // Stores a text style in the file's table under the given id, which has to be free. The same
    // id comes back even when adding fails; the failure then shows only through the EXPECT. Width
    // comes before height, as in TextSizeParam.
    UInt32 addTextStyle(const wchar_t* name, UInt32 id, const TextParamWide& params, double width, double height)
    {
        std::vector<UInt8> entry = hostTesting::textStyleEntry(params, width, height);
        EXPECT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, id, name, entry.data(), UInt32(entry.size())));
        return id;
    }

    // Adds a dimension style with text 3 high and 1.5 wide in master units and a terminator leader
    // of 4. Two styles that differ in name and annotationScale alone let a test see what the scale
    // changes.
    DimensionStylePtr addDimStyle(const wchar_t* name, bool annotationScale)
    {
        DimensionStylePtr s = DimensionStyle::Create(name, file);
        s->SetBooleanProp(true, DIMSTYLE_PROP_Text_OverrideHeight_BOOLINT);
        s->SetBooleanProp(true, DIMSTYLE_PROP_Text_OverrideWidth_BOOLINT);
        s->SetDistanceProp(3 * uors, DIMSTYLE_PROP_Text_Height_DISTANCE, nullptr);
        s->SetDistanceProp(1.5 * uors, DIMSTYLE_PROP_Text_Width_DISTANCE, nullptr);
        s->SetDoubleProp(4.0, DIMSTYLE_PROP_Terminator_MinLeader_DOUBLE);
        s->SetBooleanProp(annotationScale, DIMSTYLE_PROP_Placement_UseStyleAnnotationScale_BOOLINT);
        // The factor 2 is stored in both kinds of style, so a style with the switch off also shows
        // that a stored factor has no effect by itself.
        s->SetDoubleProp(2.0, DIMSTYLE_PROP_Placement_AnnotationScale_DOUBLE);
        EXPECT_EQ(SUCCESS, s->Add());
        return s;
    }

    // The style id is handed over as two 16-bit halves, low half first: 4242 becomes 4242 and 0.
    // An id of 0 makes a dimension without a named style.
    MSElement dimension(int type, UInt32 styleId)
    {
        MSElement el;
        DPoint3d pts[2] = {{0, 0, 0}, {1000, 0, 0}};
        EXPECT_EQ(SUCCESS, mdlDim_create(&el, nullptr, type, UInt16(styleId), UInt16(styleId >> 16), pts, 2));
        return el;
    }
};

TEST_F(SymbReadText, PatternsReadByModifier)
{
    // Fills in each pattern value whatever the modifiers are. A value whose modifier is missing
    // must therefore be dropped by the reader, as it can't be absent from the input.
    auto pattern = [&](UInt32 modifiers, const wchar_t* cell) {
        PatternParams p{};
        p.modifiers = modifiers;
        std::wcscpy(p.cellName, cell);
        p.space1 = 2 * uors;
        p.space2 = 3 * uors;
        p.angle1 = PI / 6;
        p.angle2 = 2 * PI / 3;
        p.scale = 1.5;
        p.color = 4;
        p.weight = 2;
        return p;
    };
    // Expected values are in master units and degrees. The hatch case is given the second spacing
    // 3 and the second angle of 120 degrees as well, yet expects 0 for both, because its modifiers
    // are only 0x1 and 0x2.
    struct Case
    {
        const char* what;
        UInt32      modifiers;
        int         type;
        double      spacing, spacing2, angle, angle2, scale;
        const char* cell;
        UInt32      colour, weight;
    } cases[] = {
        {"cross-hatch: both spacings and both angles", 0x1 | 0x2 | 0x4 | 0x8, QXSYMB_HATCH_CROSSHATCH, 2, 3, 30, 120, 0,
         "", 0, 0},
        {"hatch: the first spacing and angle only", 0x1 | 0x2, QXSYMB_HATCH_HATCH, 2, 0, 30, 0, 0, "", 0, 0},
        {"area pattern: cell, scale, colour and weight", 0x4 | 0x10 | 0x20 | 0x100 | 0x200, QXSYMB_HATCH_AREAPATTERN,
         0, 3, 0, 0, 1.5, "BRICK", 4, 2},
    };
    for (const Case& c : cases)
    {
        MSElement el = shape();
        // The cell name BRICK is passed in all three cases, but it may reach the record only for
        // the area pattern; the two hatch cases expect an empty cell name.
        ASSERT_EQ(SUCCESS, hostTesting::addPattern(&el, pattern(c.modifiers, L"BRICK")));
        QXLIB_ELEMENTSYMBOLOGY& r = fresh();
        ASSERT_EQ(0, comSymb_readHatchFromElm(&r, nullptr, &el, model3d, uors)) << c.what;
        EXPECT_EQ(Int32(c.modifiers), r.iPatternModifiers) << c.what;
        EXPECT_EQ(c.type, r.biHatchType) << c.what;
        // Spacings and angles have been through a unit conversion, hence the tolerance; the scale
        // 1.5 has no unit and is compared more tightly below.
        EXPECT_NEAR(c.spacing, r.dHatchSpacing, 1e-9) << c.what;
        EXPECT_NEAR(c.spacing2, r.dHatchSpacing2, 1e-9) << c.what;
        EXPECT_NEAR(c.angle, r.dHatchAngle, 1e-9) << c.what;
        EXPECT_NEAR(c.angle2, r.dHatchAngle2, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(c.scale, r.dPatternScale) << c.what;
        EXPECT_STREQ(c.cell, r.cPatternCellA) << c.what;
        EXPECT_EQ(c.colour, r.iPatternColour) << c.what;
        EXPECT_EQ(c.weight, r.iPatternWeight) << c.what;
    }

    MSElement plain = shape();
    QXLIB_ELEMENTSYMBOLOGY& r = fresh();
    // An element without a pattern gives 32768 instead of 0, and the record keeps its zeroed
    // modifiers. A caller can so tell "nothing to read" from a reading.
    EXPECT_EQ(32768, comSymb_readHatchFromElm(&r, nullptr, &plain, model3d, uors));
    EXPECT_EQ(0, r.iPatternModifiers);
}

TEST_F(SymbReadText, TextStyleNameAndAgreeingGroups)
{
    // The style and the texts start from the same parameters, so a group can disagree only where a
    // case changes it.
    TextParamWide styleParams{};
    styleParams.font = 0;
    styleParams.just = 2;
    UInt32 std_ = addTextStyle(L"STD", 1, styleParams, 2 * uors, 3 * uors);

    // In spite of its name, iTextStyleDifferences has a bit set where the text agrees with its
    // style. A text 4 high against the style's 3 clears the size bit and leaves the font and
    // justification bits set. Where no style is found, all three bits stay clear.
    struct Case
    {
        const char* what;
        bool        styleSwitch;
        UInt32      styleId;
        double      height;
        int         just;
        const char* style;
        bool        size, justAgrees;
    } cases[] = {
        {"the style's own size and justification", true, std_, 3, 2, "STD", true, true},
        {"a taller text", true, std_, 4, 2, "STD", false, true},
        {"another justification it overrides", true, std_, 3, 7, "STD", true, false},
        {"the style switch off", false, std_, 3, 2, QXSYMB_STYLE_NONE, false, false},
        {"an id the file lacks", true, 9, 3, 2, QXSYMB_STYLE_NONE, false, false},
    };
    for (const Case& c : cases)
    {
        TextParamWide params = styleParams;
        params.just = c.just;
        // The override flag is set only for a justification that differs from the style's, here 7
        // against 2. The text then reads as 7 and the justification bit is clear.
        if (c.just != styleParams.just)
            params.overrides[0] |= JUST_OVERRIDE;
        // The id is written even when the switch stays off. That case expects no style name, which
        // shows that an id alone doesn't tie a text to its style.
        params.textStyleId = c.styleId;
        if (c.styleSwitch)
            params.flags2 |= STYLE_SWITCH;
        // A case height of 3 is stored as 3 * uors and must read back as 3; the width is 2 in all
        // cases, equal to the style's.
        TextSizeParam size{2 * uors, c.height * uors, 0, {}};
        DPoint3d origin{5, 5, 0};
        MSElement el;
        ASSERT_EQ(SUCCESS, mdlText_create(&el, nullptr, L"Main St", &origin, nullptr, &size, &params, nullptr, model3d));
        QXLIB_ELEMENTSYMBOLOGY& r = fresh();
        // The record was just zeroed and the text reader is called directly, not through
        // qxSymb_readFromElement, so the test puts in the element type itself.
        r.iElementType = 17;
        ASSERT_EQ(0, comSymb_readTextFromElm(&r, nullptr, &el, model3d, uors)) << c.what;
        EXPECT_STREQ("Text", r.cElementTypeNameA) << c.what;
        EXPECT_STREQ("Main St", r.cTextA) << c.what;
        EXPECT_STREQ(c.style, r.cTextStyleA) << c.what;
        EXPECT_DOUBLE_EQ(c.height, r.dTextHeight) << c.what;
        EXPECT_DOUBLE_EQ(2.0, r.dTextWidth) << c.what;
        EXPECT_EQ(c.just, r.iTextJustification) << c.what;
        EXPECT_EQ(c.size, (r.iTextStyleDifferences & COMSYMB_TEXTSTYLE_SIZE) != 0) << c.what;
        EXPECT_EQ(c.justAgrees, (r.iTextStyleDifferences & COMSYMB_TEXTSTYLE_JUST) != 0) << c.what;
        // The font is the same in all cases, so its bit depends only on whether the style was
        // found: the switch is on and the id is the one added above. Id 9 fails the second
        // condition.
        EXPECT_EQ(c.styleSwitch && c.styleId == std_, (r.iTextStyleDifferences & COMSYMB_TEXTSTYLE_FONT) != 0)
            << c.what;
    }
}

// The parameters' colour 5 always reaches iTextColour, while the flag 0x200000 decides whether it
// also replaces the element colour in iColour.
TEST_F(SymbReadText, TextColourAndRotation)
{
    TextParamWide params{};
    params.color = 5;
    params.slant = PI / 12;
    TextSizeParam size{uors, uors, 0, {}};
    RotMatrix rot{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};   // 90 degrees about z
    DPoint3d origin{0, 0, 0};
    struct Case { const char* what; UInt32 flags; UInt32 colour; } cases[] = {
        {"parameters' colour kept apart", 0, 1},
        {"parameters' colour is the text's", 0x200000, 5},
    };
    for (const Case& c : cases)
    {
        params.flags = c.flags;
        MSElement el;
        ASSERT_EQ(SUCCESS, mdlText_create(&el, nullptr, L"x", &origin, &rot, &size, &params, nullptr, model3d));
        QXLIB_ELEMENTSYMBOLOGY& r = fresh();
        // Colour 1 stands for an element colour already in the record. Without the flag it must
        // survive the read; with the flag it must turn into 5.
        r.iColour = 1;
        ASSERT_EQ(0, comSymb_readTextFromElm(&r, nullptr, &el, model3d, uors)) << c.what;
        EXPECT_EQ(5, r.iTextColour) << c.what;
        EXPECT_EQ(c.colour, r.iColour) << c.what;
        EXPECT_NEAR(15.0, r.dSlant, 1e-9) << c.what;
        EXPECT_NEAR(90.0, r.dAngleZ, 1e-9) << c.what;
        EXPECT_NEAR(0.0, r.dAngleX, 1e-9) << c.what;
    }
}

/* short texts and ones longer than the field are read alike: the field holds what fits */
TEST_F(SymbReadText, TextOfAnyLengthFillsTheField)
{
    TextParamWide params{};
    TextSizeParam size{uors, uors, 0, {}};
    DPoint3d      origin{0, 0, 0};
    // The lengths run from a single character across the step from 255 to 256 and on to 300, so
    // the end of the text falls on both sides of that step.
    for (size_t length : {size_t(1), size_t(255), size_t(256), size_t(300)})
    {
        std::wstring text;
        // The letters run through the alphabet and start again after 26, so the 300th character,
        // index 299, is an 'n'. Neighbouring characters always differ, which makes a text cut one
        // place too early or too late visible.
        for (size_t i = 0; i < length; ++i)
            text += wchar_t(L'a' + i % 26);
        MSElement el;
        ASSERT_EQ(SUCCESS, mdlText_create(&el, nullptr, text.c_str(), &origin, nullptr, &size, &params, nullptr,
                                          model3d)) << length;
        QXLIB_ELEMENTSYMBOLOGY& r = fresh();
        ASSERT_EQ(0, comSymb_readTextFromElm(&r, nullptr, &el, model3d, uors)) << length;
        // The expected text is made by symbText_toField with the field's real size, so no length
        // is written into the test and it still holds if cTextA is resized.
        char want[sizeof r.cTextA];
        symbText_toField(want, sizeof want, text.c_str());
        EXPECT_STREQ(want, r.cTextA) << length;
    }
}

/* The texts a read writes, whatever the record held before (another element's longer
   ones): outside a scan over a forest each field as a read into a zeroed record writes it,
   zero after its text; in a scan over a forest that compares them the same texts, which end
   there. */
TEST_F(SymbReadText, TextFieldsEndAtTheirTextWhateverTheRecordHeld)
{
    TextParamWide styleParams{};
    const UInt32  styleId = addTextStyle(L"A STYLE OF A RATHER LONG NAME", 4, styleParams, uors, uors);
    TextSizeParam size{uors, uors, 0, {}};
    DPoint3d      origin{0, 0, 0};
    // Makes a text that either follows the long-named style or has no style. Both the id and the
    // switch are needed for the first kind.
    const auto    text = [&](const wchar_t* string, bool styled) {
        TextParamWide params{};
        if (styled)
        {
            params.textStyleId = styleId;
            params.flags2 |= STYLE_SWITCH;
        }
        MSElement el;
        EXPECT_EQ(SUCCESS, mdlText_create(&el, nullptr, string, &origin, nullptr, &size, &params, nullptr, model3d));
        return el;
    };
    // Long styled texts alternate with short unstyled ones, so in the scan below a short text is
    // read right after a longer text and a longer style name.
    const MSElement texts[] = {text(L"a text of many words on a long street", true), text(L"x", false),
                               text(L"another text of many words", true), text(L"yz", false)};
    // These readings into zeroed records, taken before any scan scope exists, are the reference
    // for both halves of the test.
    std::vector<QXLIB_ELEMENTSYMBOLOGY> zeroed(std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i)
    {
        std::memset(&zeroed[i], 0, sizeof zeroed[i]);
        ASSERT_EQ(0, comSymb_readTextFromElm(&zeroed[i], nullptr, const_cast<MSElement*>(&texts[i]), model3d, uors));
    }
    // The reference itself is checked first. If both kinds of text gave the same style name, the
    // comparisons below could pass without showing anything.
    ASSERT_STREQ("A STYLE OF A RATHER LONG NAME", zeroed[0].cTextStyleA);
    ASSERT_STREQ(QXSYMB_STYLE_NONE, zeroed[1].cTextStyleA);
    for (size_t i = 0; i < std::size(texts); ++i)
    {
        QXLIB_ELEMENTSYMBOLOGY& r = fresh();
        // The style name has 29 characters, so 37 bytes of 'x' go into each field. That is longer
        // than the style name, and any part of it that a read leaves behind will show.
        for (char* field : {r.cTextA, r.cTextStyleA, r.cElementTypeNameA})
            std::memset(field, 'x', std::strlen(zeroed[0].cTextStyleA) + 8);
        ASSERT_EQ(0, comSymb_readTextFromElm(&r, nullptr, const_cast<MSElement*>(&texts[i]), model3d, uors)) << i;
        // The whole field is compared, not just the string: an 'x' left after the terminating zero
        // would pass a string comparison but fails here.
        EXPECT_EQ(0, std::memcmp(zeroed[i].cTextA, r.cTextA, sizeof r.cTextA)) << i;
        EXPECT_EQ(0, std::memcmp(zeroed[i].cTextStyleA, r.cTextStyleA, sizeof r.cTextStyleA)) << i;
        EXPECT_EQ(0, std::memcmp(zeroed[i].cElementTypeNameA, r.cElementTypeNameA, sizeof r.cElementTypeNameA)) << i;
    }
    foresttest::Forest      forest;
    QXLIB_SYMBOLOGYFEATURE* feature =
        foresttest::Forest::add(forest.table("TEXTS"), "Any", 0, QXFEATURE_TYPE_Text);
    // The forest's one feature compares string, font and style of text elements, which is what
    // makes the scan fill in these fields. Set the checks before the scope is created, as the
    // scope is given the finished forest.
    feature->dialog.checks.iElmTypes[TEXT_ELM] = 1;
    feature->dialog.checks.iTextString = feature->dialog.checks.iTextFont = feature->dialog.checks.iTextStyle = 1;
    // Declared after the forest and so destroyed before it, which keeps the forest alive for as
    // long as the scope exists.
    ComSymbScanScope        scan(forest.head);
    // The record is cleared once here and not between the reads, so each read after the first
    // finds the previous text's fields.
    QXLIB_ELEMENTSYMBOLOGY& r = fresh();
    // The second round also puts the first text after the last one, an order that a single round
    // would miss.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(texts); ++i)
        {
            ASSERT_EQ(0, qxSymb_readFromElement(nullptr, const_cast<MSElement*>(&texts[i]), 0, model3d, &r)) << i;
            // Inside the scan only the strings have to match, so bytes after the terminating zero
            // are not compared.
            EXPECT_STREQ(zeroed[i].cTextA, r.cTextA) << i;
            EXPECT_STREQ(zeroed[i].cTextStyleA, r.cTextStyleA) << i;
            EXPECT_STREQ(zeroed[i].cFontNameA, r.cFontNameA) << i;
            EXPECT_STREQ("Text", r.cElementTypeNameA) << i;
        }
}

/* a scan keeps each font's type and name: the same field, zero after the name, as a read
   outside one, whatever the record held and whichever font was read before */
TEST_F(SymbReadText, FontsKeptInAScanAreReadAsOutsideOne)
{
    TextSizeParam size{uors, uors, 0, {}};
    DPoint3d      origin{0, 0, 0};
    // Each font comes twice and with a different font before it the second time: 42 follows 3 and
    // then 0, and 3 follows 0 and then 42. A kept name handed out for the wrong font would show.
    const UInt32  fonts[] = {0, 3, 42, 0, 42, 3};
    std::vector<MSElement> texts;
    for (UInt32 font : fonts)
    {
        TextParamWide params{};
        params.font = font;
        MSElement el;
        ASSERT_EQ(SUCCESS, mdlText_create(&el, nullptr, L"x", &origin, nullptr, &size, &params, nullptr, model3d));
        texts.push_back(el);
    }
    // The reference readings have to be finished before the scan scope below is opened, or they
    // would be read inside a scan too.
    std::vector<QXLIB_ELEMENTSYMBOLOGY> outside(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
        std::memset(&outside[i], 0, sizeof outside[i]);
        ASSERT_EQ(0, comSymb_readTextFromElm(&outside[i], nullptr, &texts[i], model3d, uors));
    }
    // Fonts 0 and 42 must have different names; otherwise mixing them up in the scan would go
    // unnoticed.
    EXPECT_STRNE(outside[0].cFontNameA, outside[2].cFontNameA);
    ComSymbScanScope scan;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        QXLIB_ELEMENTSYMBOLOGY& r = fresh();
        std::memset(r.cFontNameA, 'x', sizeof r.cFontNameA);   // another text's longer name
        ASSERT_EQ(0, comSymb_readTextFromElm(&r, nullptr, &texts[i], model3d, uors)) << fonts[i];
        EXPECT_EQ(outside[i].biFontType, r.biFontType) << fonts[i];
        // The field was filled with 'x' to its last byte, without a terminating zero, so equality
        // here means that the read wrote the name and zeroed all the rest.
        EXPECT_EQ(0, std::memcmp(outside[i].cFontNameA, r.cFontNameA, sizeof r.cFontNameA)) << fonts[i];
    }
}

// A text node keeps its lines in the elements below its header, so the reader needs the descriptor
// as well as the header element to collect them, joined by a newline.
TEST_F(SymbReadText, TextNodeSpacingAndLines)
{
    StringListP lines = mdlStringList_create(2, 0);
    mdlStringList_setMember(lines, 0, L"First", nullptr);
    mdlStringList_setMember(lines, 1, L"Second", nullptr);
    TextSizeParam size{uors, 4 * uors, 0, {}};
    TextParamWide params{};
    DPoint3d origin{1, 2, 0};
    MSElementDescr* node = nullptr;
    ASSERT_EQ(SUCCESS, mdlTextNode_createWithStrings(&node, nullptr, lines, &origin, nullptr, &size, &params, nullptr, model3d));
    // The list can go once the node is built; the lines read below come from the node. The node's
    // descriptor belongs to the test and is freed at the end.
    mdlStringList_destroy(lines);

    QXLIB_ELEMENTSYMBOLOGY& r = fresh();
    r.iElementType = 7;
    ASSERT_EQ(0, comSymb_readTextFromElm(&r, node, &node->el, model3d, uors));
    EXPECT_EQ(1, r.bTextNode);
    EXPECT_STREQ("Text Node", r.cElementTypeNameA);
    EXPECT_DOUBLE_EQ(2.0, r.dLineSpacing);   // half the height, in master units
    EXPECT_STREQ("First\nSecond", r.cTextA);
    // The origin was given as 1 and 2 without uors and is expected back unchanged, unlike the line
    // spacing, which is converted.
    EXPECT_DOUBLE_EQ(1.0, r.userOrigin.x);
    EXPECT_DOUBLE_EQ(2.0, r.userOrigin.y);

    // without a descriptor the lines stay unread
    QXLIB_ELEMENTSYMBOLOGY& bare = fresh();
    // This reading uses the same storage as the one above, so r no longer holds the first result.
    ASSERT_EQ(0, comSymb_readTextFromElm(&bare, nullptr, &node->el, model3d, uors));
    EXPECT_STREQ("", bare.cTextA);
    mdlElmdscr_freeAll(&node);
}

TEST_F(SymbReadText, TagsDisplayedAndHidden)
{
    DgnTagDefinition defs[2] = {};
    std::wcscpy(defs[0].name, L"NAME");
    defs[0].value.type = MS_TAGTYPE_CHAR;
    std::wcscpy(defs[1].name, L"COUNT");
    defs[1].value.type = MS_TAGTYPE_LINT;
    // The set definition has to be in the model before the tags are made, because mdlTag_create
    // refers to it by the names of the set and the tag.
    ASSERT_EQ(SUCCESS, mdlTag_createSetDef(L"DOOR", nullptr, defs, 2, model3d));

    struct Case { const char* what; const wchar_t* tag; bool displayed; const char* name; const char* text; } cases[] = {
        {"a displayed string", L"NAME", true, "Tag", "Front door"},
        {"a hidden string", L"NAME", false, "Hidden Tag", "Front door"},
        {"a number has no text", L"COUNT", true, "Tag", ""},
    };
    for (const Case& c : cases)
    {
        // Both the string and the number are filled in for each case, and value.type alone says
        // which one counts. For COUNT the text must stay empty although "Front door" is there, and
        // the number 3 isn't turned into text.
        DgnTagValue value{};
        value.type = std::wcscmp(c.tag, L"NAME") == 0 ? MS_TAGTYPE_CHAR : MS_TAGTYPE_LINT;
        std::wcscpy(value.stringValue, L"Front door");
        value.longValue = 3;
        TextSizeParam size{uors, 2 * uors, 0, {}};
        DPoint3d origin{7, 8, 0};
        MSElement el;
        ASSERT_EQ(SUCCESS, mdlTag_create(&el, nullptr, L"DOOR", c.tag, &value, 0, &origin, nullptr, &size, nullptr,
                                         &c.displayed, model3d)) << c.what;
        QXLIB_ELEMENTSYMBOLOGY& r = fresh();
        ASSERT_EQ(0, comSymb_readTextFromElm(&r, nullptr, &el, model3d, uors)) << c.what;
        EXPECT_STREQ(c.name, r.cElementTypeNameA) << c.what;
        EXPECT_STREQ(c.text, r.cTextA) << c.what;
        EXPECT_DOUBLE_EQ(2.0, r.dTextHeight) << c.what;
        // The origin stays in model units, 7 as given, while the height of 2 * uors is converted
        // to 2.
        EXPECT_DOUBLE_EQ(7.0, r.origin.x) << c.what;
    }
}

TEST_F(SymbReadText, OtherElementsAreNoText)
{
    MSElement el = shape();
    QXLIB_ELEMENTSYMBOLOGY& r = fresh();
    EXPECT_EQ(32768, comSymb_readTextFromElm(&r, nullptr, &el, model3d, uors));
    // A missing record gives the same 32768 as an element that is no text.
    EXPECT_EQ(32768, comSymb_readTextFromElm(nullptr, nullptr, &el, model3d, uors));
    // The style name stays empty and doesn't become QXSYMB_STYLE_NONE, so the reader leaves before
    // it writes any style.
    EXPECT_STREQ("", r.cTextStyleA);
}

TEST_F(SymbReadText, DimensionAnnotationScaleDoublesSizes)
{
    DimensionStylePtr plain = addDimStyle(L"Plain", false);
    DimensionStylePtr scaled = addDimStyle(L"Scaled", true);
    MSElement a = dimension(int(DimensionType::SizeArrow), plain->GetID());
    MSElement b = dimension(int(DimensionType::SizeArrow), scaled->GetID());
    // Two records of their own are used here because fresh() would wipe the first reading before
    // the two could be compared.
    QXLIB_ELEMENTSYMBOLOGY one{}, two{};
    ASSERT_EQ(0, comSymb_readDimensionFromElm(&one, nullptr, &a, model3d));
    ASSERT_EQ(0, comSymb_readDimensionFromElm(&two, nullptr, &b, model3d));
    EXPECT_STREQ("Plain", one.cDimStyleA);
    EXPECT_STREQ("Scaled", two.cDimStyleA);
    EXPECT_STREQ("Dimension size arrow", two.cElementTypeNameA);
    EXPECT_DOUBLE_EQ(3.0, one.dDimTextHeight);
    EXPECT_DOUBLE_EQ(1.5, one.dDimTextWidth);
    EXPECT_DOUBLE_EQ(8.0, one.dDimTerminatorMinLeader);   // 4 over the width-to-height ratio 0.5
    EXPECT_EQ(1, two.bDimAnnotationScale);
    EXPECT_DOUBLE_EQ(2.0, two.dDimAnnotationScale);
    // With the factor 2 the height goes from 3 to 6, the width from 1.5 to 3 and the leader from 8
    // to 16.
    EXPECT_DOUBLE_EQ(2 * one.dDimTextHeight, two.dDimTextHeight);
    EXPECT_DOUBLE_EQ(2 * one.dDimTextWidth, two.dDimTextWidth);
    EXPECT_DOUBLE_EQ(2 * one.dDimTerminatorMinLeader, two.dDimTerminatorMinLeader);
    EXPECT_EQ(2, two.iDimTextJustification);   // a style value 0 reads as 2
    EXPECT_STREQ(QXSYMB_STYLE_NONE, two.cTextStyleA);
}

// A style value counts only when its override switch is on; otherwise the value already in the
// record, that of the element, is used. The dimension kind can overrule the style too, as the note
// shows.
TEST_F(SymbReadText, DimensionStyleSwitchesChooseTheValue)
{
    DimensionStylePtr s = DimensionStyle::Create(L"Parts", file);
    s->SetBooleanProp(true, DIMSTYLE_PROP_ExtensionLine_OverrideColor_BOOLINT);
    s->SetColorProp(6, DIMSTYLE_PROP_ExtensionLine_Color_COLOR);
    s->SetWeightProp(9, DIMSTYLE_PROP_ExtensionLine_Weight_WEIGHT);   // its switch is off
    s->SetBooleanProp(true, DIMSTYLE_PROP_Text_OverrideWeight_BOOLINT);
    s->SetWeightProp(4, DIMSTYLE_PROP_Text_Weight_WEIGHT);
    s->SetBooleanProp(true, DIMSTYLE_PROP_Text_Horizontal_BOOLINT);
    s->SetBooleanProp(true, DIMSTYLE_PROP_ExtensionLine_ShowAny_BOOLINT);
    s->SetIntegerProp(1, DIMSTYLE_PROP_Terminator_ArrowType_INTEGER);
    s->SetCharProp(UInt16('>'), DIMSTYLE_PROP_Terminator_ArrowChar_CHAR);
    s->SetIntegerProp(2, DIMSTYLE_PROP_Terminator_DotType_INTEGER);
    s->SetStringProp(L"DOT", DIMSTYLE_PROP_Terminator_DotCellName_MSWCHAR);
    ASSERT_EQ(SUCCESS, s->Add());

    struct Case { const char* what; int type; UInt8 extensionLines; } cases[] = {
        {"a linear dimension shows extension lines", int(DimensionType::SizeArrow), 1},
        {"a note never does", int(DimensionType::Note), 0},
    };
    for (const Case& c : cases)
    {
        MSElement el = dimension(c.type, s->GetID());
        QXLIB_ELEMENTSYMBOLOGY r{};
        // These are the fallback values. Extension weight 9 has its switch off and so reads as 1,
        // and the terminator colour, which the style leaves alone, reads as 2. The extension
        // colour 6 and text weight 4 have their switches on and win.
        r.iColour = 2;
        r.iWeight = 1;
        std::strcpy(r.cLineStyleA, "ByLevel");
        ASSERT_EQ(0, comSymb_readDimensionFromElm(&r, nullptr, &el, model3d)) << c.what;
        EXPECT_EQ(c.extensionLines, r.bDimExtensionLines) << c.what;
        EXPECT_EQ(6u, r.iDimExtensionColour) << c.what;
        EXPECT_EQ(1u, r.iDimExtensionWeight) << c.what;
        EXPECT_STREQ("ByLevel", r.cDimExtensionStyleA) << c.what;
        EXPECT_EQ(2u, r.iDimTerminatorColour) << c.what;
        EXPECT_EQ(4u, r.iDimTextWeight) << c.what;
        EXPECT_EQ(QXSYMB_DIMTEXT_HORIZONTAL, r.iDimTextOrientation) << c.what;
        EXPECT_EQ(1, r.dimArrowSymbol.iType) << c.what;
        EXPECT_EQ('>', r.dimArrowSymbol.cChar) << c.what;
        EXPECT_EQ(2, r.dimDotSymbol.iType) << c.what;
        EXPECT_STREQ("DOT", r.dimDotSymbol.cCellNameA) << c.what;
    }
}

// Tells apart two cases without style values: no style link gives 32768, a link to a style that
// isn't in the file gives QX_ERROR. Kind and type name are read in the first case even though the
// return isn't 0.
TEST_F(SymbReadText, DimensionWithoutNamedStyle)
{
    MSElement el = dimension(int(DimensionType::SizeStroke), 0);
    QXLIB_ELEMENTSYMBOLOGY r{};
    EXPECT_EQ(32768, comSymb_readDimensionFromElm(&r, nullptr, &el, model3d));
    EXPECT_STREQ(QXSYMB_STYLE_NONE, r.cDimStyleA);
    EXPECT_STREQ("Dimension size stroke", r.cElementTypeNameA);
    EXPECT_EQ(2, r.iDimType);
    EXPECT_DOUBLE_EQ(0.0, r.dDimTextHeight);
    EXPECT_EQ(32768, comSymb_readDimensionFromElm(nullptr, nullptr, &el, model3d));
    EXPECT_EQ(32768, comSymb_readFromDimStyle(&r, nullptr, model3d, uors, &el));

    // a link to a style the file does not hold reads as no style and no style values
    MSElement lost = dimension(int(DimensionType::SizeStroke), 4242);
    QXLIB_ELEMENTSYMBOLOGY l{};
    EXPECT_EQ(QX_ERROR, comSymb_readDimensionFromElm(&l, nullptr, &lost, model3d));
    EXPECT_STREQ(QXSYMB_STYLE_NONE, l.cDimStyleA);
    EXPECT_DOUBLE_EQ(0.0, l.dDimTextHeight);
    // The justification stays 0 here. A style that is read would have turned a 0 into 2, so this
    // shows that no style values were applied.
    EXPECT_EQ(0, l.iDimTextJustification);
}

TEST_F(SymbReadText, DimensionKindNames)
{
    struct Case { DimensionType type; int kind; const char* name; } cases[] = {
        {DimensionType::SizeArrow, 1, "Dimension size arrow"},
        {DimensionType::LocateStacked, 4, "Dimension location (stacked)"},
        {DimensionType::Ordinate, 16, "ordinate dimension"},
        {DimensionType::Center, 19, "Centre dimension"},
        {DimensionType::AngleAxisX, 50, "Dimension angle from X axis"},
        {DimensionType::AngleAxisY, 51, "Diameter angle from Y axis"},
        {DimensionType::LabelLine, 52, "Label line dimension"},
        {DimensionType::Note, 53, "Note dimension"},
        {DimensionType::None, 0, "Dimension"},
    };
    for (const Case& c : cases)
    {
        MSElement el = dimension(int(c.type), 0);
        // The start values -1 and "x" can't be mistaken for a result, so they show whether the
        // call wrote to its outputs. The call passes no length for the name, so the buffer must
        // have room for the longest one.
        int kind = -1;
        char name[64] = "x";
        EXPECT_EQ(0, comSymb_readDimensionKind(&kind, name, &el));
        EXPECT_EQ(c.kind, kind) << c.name;
        EXPECT_STREQ(c.name, name);
    }
    MSElement notDim = shape();
    int kind = -1;
    char name[64] = "x";
    // An element that is no dimension still returns 0 and the general name "Dimension", but leaves
    // the kind at -1. DimensionType::None gives the same name with kind 0, so only the kind tells
    // the two apart.
    EXPECT_EQ(0, comSymb_readDimensionKind(&kind, name, &notDim));
    EXPECT_EQ(-1, kind);
    EXPECT_STREQ("Dimension", name);
}

// Goes through qxSymb_readFromElement instead of the separate readers, to show that the whole
// reading brings in the text and pattern parts. The references t, h and p share one record, so
// each reading is checked before the next begins.
TEST_F(SymbReadText, WholeReadingOfStyledTextAndCrossHatch)
{
    TextParamWide params{};
    params.just = 2;
    UInt32 id = addTextStyle(L"STD", 1, params, 2 * uors, 3 * uors);
    params.textStyleId = id;
    params.flags2 |= STYLE_SWITCH;
    TextSizeParam size{2 * uors, 3 * uors, 0, {}};
    DPoint3d origin{5, 5, 0};
    MSElement text;
    ASSERT_EQ(SUCCESS, mdlText_create(&text, nullptr, L"Main St", &origin, nullptr, &size, &params, nullptr, model3d));
    QXLIB_ELEMENTSYMBOLOGY& t = fresh();
    ASSERT_EQ(0, qxSymb_readFromElement(nullptr, &text, 0, model3d, &t));
    EXPECT_STREQ("Text", t.cElementTypeNameA);
    EXPECT_STREQ("STD", t.cTextStyleA);
    EXPECT_STREQ("Main St", t.cTextA);
    const Int32 agreeing = COMSYMB_TEXTSTYLE_FONT | COMSYMB_TEXTSTYLE_SIZE | COMSYMB_TEXTSTYLE_JUST;
    // Masking with the three groups leaves other bits of the field out of the comparison.
    EXPECT_EQ(agreeing, t.iTextStyleDifferences & agreeing);

    PatternParams cross{};
    cross.modifiers = 0x1 | 0x2 | 0x4 | 0x8;
    cross.space1 = 2 * uors;
    cross.space2 = 3 * uors;
    cross.angle1 = PI / 4;
    cross.angle2 = 3 * PI / 4;
    MSElement hatched = shape();
    ASSERT_EQ(SUCCESS, hostTesting::addPattern(&hatched, cross));
    QXLIB_ELEMENTSYMBOLOGY& h = fresh();
    ASSERT_EQ(0, qxSymb_readFromElement(nullptr, &hatched, 0, model3d, &h));
    EXPECT_EQ(1, h.bHatched);
    EXPECT_EQ(QXSYMB_HATCH_CROSSHATCH, h.biHatchType);
    EXPECT_DOUBLE_EQ(2.0, h.dHatchSpacing);
    EXPECT_DOUBLE_EQ(3.0, h.dHatchSpacing2);
    EXPECT_NEAR(45.0, h.dHatchAngle, 1e-9);
    EXPECT_NEAR(135.0, h.dHatchAngle2, 1e-9);

    MSElement plain = shape();
    QXLIB_ELEMENTSYMBOLOGY& p = fresh();
    ASSERT_EQ(0, qxSymb_readFromElement(nullptr, &plain, 0, model3d, &p));
    EXPECT_EQ(0, p.bHatched);
    EXPECT_EQ(0, p.iPatternModifiers);
}

// a text-style table entry of properties only (number, value)
std::vector<UInt8> propertyEntry(const std::vector<std::pair<UInt16, double>>& props)
{
    // The entry is a 4-byte head, with the count in byte 2, followed by 10 bytes for each
    // property: the number first, then an 8-byte double. Three properties take 34 bytes and start
    // at 4, 14 and 24. Count and numbers are written as one byte, so they must stay below 256.
    std::vector<UInt8> d(4 + 10 * props.size());
    d[0] = 1;
    d[2] = UInt8(props.size());
    for (size_t i = 0; i < props.size(); ++i)
    {
        UInt8* p = d.data() + 4 + 10 * i;
        p[0] = UInt8(props[i].first);
        // The value sits at an offset that need not be aligned for a double, so it is copied
        // bytewise.
        std::memcpy(p + 2, &props[i].second, 8);
    }
    return d;
}

TEST_F(SymbReadText, DimensionTextColourAndFont)
{
    // Both text styles hold colour 5 and differ in the colour flag. Only the first has a font, so
    // "42" is expected with it and an empty font name with the second.
    std::vector<UInt8> flagOff = propertyEntry({{TextStyle_Color, 5}, {TextStyle_ColorFlag, 0}, {TextStyle_Font, 42}});
    std::vector<UInt8> flagOn = propertyEntry({{TextStyle_Color, 5}, {TextStyle_ColorFlag, 1}});
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 1, L"Off", flagOff.data(), UInt32(flagOff.size())));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 2, L"On", flagOn.data(), UInt32(flagOn.size())));

    // Each style gets text colour 7 and general colour 9, and the switch decides whether 7 counts.
    // With textStyle 0 the link property isn't set at all.
    auto style = [&](const wchar_t* name, UInt32 textStyle, bool overrideColour) {
        DimensionStylePtr s = DimensionStyle::Create(name, file);
        if (textStyle)
            s->SetIntegerProp(int(textStyle), DIMSTYLE_PROP_Text_TextStyleID_INTEGER);
        s->SetBooleanProp(overrideColour, DIMSTYLE_PROP_Text_OverrideColor_BOOLINT);
        s->SetColorProp(7, DIMSTYLE_PROP_Text_Color_COLOR);
        s->SetColorProp(9, DIMSTYLE_PROP_General_Color_COLOR);
        EXPECT_EQ(SUCCESS, s->Add());
        return s;
    };
    // the element's own text colour 11, held as parameter 2 after the font
    std::vector<UInt8> own(16, 0);
    auto* h = reinterpret_cast<LinkageHeader*>(own.data());
    // The size is given in 16-bit words, so 8 words match the 16 bytes of the buffer.
    mdlLinkage_setWords(h, 8);
    h->primaryID = LINKAGEID_DimTextParams;
    own[4] = 1u << DIMTEXTPARAM_COLOR;
    own[12] = 11;

    // The order of choice is: the style's own text colour if its switch is on, then the text
    // style's colour if its flag is on, both even against the element's 11. With the flag off, the
    // element's 11 comes before the general colour 9. Without an element, the text style's 5 is
    // used despite the flag.
    struct Case
    {
        const char*       what;
        DimensionStylePtr s;
        bool              ownColour, withElement;
        UInt32            colour;
        const char*       textStyle;
        const char*       font;
    } cases[] = {
        {"the style's text colour", style(L"A", 1, true), true, true, 7, "Off", "42"},
        {"no text style: its default colour", style(L"B", 0, false), false, true, 0, QXSYMB_STYLE_NONE, ""},
        {"text style colour on", style(L"C", 2, false), true, true, 5, "On", ""},
        {"text style colour off: the general colour", style(L"D", 1, false), false, true, 9, "Off", "42"},
        {"... replaced by the element's own", style(L"E", 1, false), true, true, 11, "Off", "42"},
        {"text style colour off, no element", style(L"F", 1, false), false, false, 5, "Off", "42"},
    };
    for (const Case& c : cases)
    {
        MSElement el = dimension(int(DimensionType::SizeArrow), c.s->GetID());
        if (c.ownColour)
        {
            ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(&el, int(own.size()), own.data())) << c.what;
        }
        QXLIB_ELEMENTSYMBOLOGY r{};
        // No case expects 3, so taking the element's general colour for the text by mistake would
        // show.
        r.iColour = 3;
        ASSERT_EQ(0, comSymb_readFromDimStyle(&r, c.s.get(), model3d, uors, c.withElement ? &el : nullptr)) << c.what;
        EXPECT_EQ(c.colour, r.iDimTextColour) << c.what;
        EXPECT_STREQ(c.textStyle, r.cTextStyleA) << c.what;
        EXPECT_STREQ(c.font, r.cDimTextFontA) << c.what;
    }
}

} // namespace
