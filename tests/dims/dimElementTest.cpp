// Dimension elements through the product: edited texts, the named-style link, style data
// linkages, the "change dimension" key-in, styles applied and effective text sizes.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "host/testing.h"
#include "host/testingDim.h"
#include "host/testingScan.h"
#include "host/testingText.h"
#include "host/test_dgn_fixture.h"
#include "mdlDim.h"
#include "mdlElmdscr.h"
#include "mdlLinkage.h"
#include "mdlParams.h"
#include "mdlSelect.h"
#include "mdlTcb.h"
#include "qxDim.h"
#include "qxDimStyle.h"
#include "qxParams.h"

namespace {

// Provides a file holding the style "Civil" and builders for in-memory elements: dimensions linked
// to a style by id, and a line that stands for any element the dimension calls must reject.
class DimElements : public dgntest::DgnFixture
{
protected:
    DimensionStylePtr named;

    void SetUp() override
    {
        DgnFixture::SetUp();
        hostTesting::resetDimensionStyles();
        hostTesting::clearKeyins();
        named = DimensionStyle::Create(L"Civil", file);
        named->SetIntegerProp(3, DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER);
        ASSERT_EQ(SUCCESS, named->Add());
        // The id becomes the link inside each dimension, and an all-zero link means no style, so a
        // zero id would make linked and unlinked dimensions look the same.
        ASSERT_NE(0u, named->GetID());
    }

    void TearDown() override
    {
        hostTesting::resetDimensionStyles();
        DgnFixture::TearDown();
    }

    // Builds a dimension along the x axis with points 1000 apart; n points give n - 1 segments, so
    // the default has segments 0 and 1. The 32-bit style id is passed as two 16-bit words, low
    // word first: 0x00010005 goes in as 5 and 1.
    MSElement dimension(UInt32 styleId, int points = 3)
    {
        MSElement el;
        std::vector<DPoint3d> pts;
        for (int i = 0; i < points; ++i)
            pts.push_back({1000.0 * i, 0, 0});
        // EXPECT rather than ASSERT, because a GoogleTest ASSERT returns without a value and can't
        // be used in a function that returns an element.
        EXPECT_EQ(SUCCESS, mdlDim_create(&el, nullptr, int(DimensionType::SizeArrow), UInt16(styleId),
                                         UInt16(styleId >> 16), pts.data(), points));
        return el;
    }

    MSElement line()
    {
        MSElement el;
        DPoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
        mdlLine_create(&el, nullptr, pts);
        return el;
    }
};

// The rows pin down two separate questions. A dimension counts as edited when an edited text is
// neither empty nor "*". It has no overrides when it holds no edited text, not even "*", and no
// extra text that isn't empty.
TEST_F(DimElements, EditedTextsAndTextOverridesBySegment)
{
    // Part 3 is the edited text, 4 the extra text and 5 the value itself. Segments count from 0,
    // so with the default three points segment 5 does not exist and its text is ignored.
    struct Text { int segment, part; const wchar_t* text; };
    struct Case { const char* what; std::vector<Text> texts; bool edited, noOverrides; } cases[] = {
        {"no texts", {}, false, true},
        {"every edited text is * or empty", {{0, 3, L"*"}, {1, 3, L""}}, false, false},
        {"the value alone is no override", {{0, 5, L"12.5"}}, false, true},
        {"an edited text in the second segment", {{0, 3, L"*"}, {1, 3, L"<>m"}}, true, false},
        {"an extra text only", {{1, 4, L"TYP"}}, false, false},
        {"an extra text, then an edited text", {{0, 4, L"TYP"}, {1, 3, L"<>m"}}, true, false},
        {"an empty extra text", {{0, 4, L""}}, false, true},
        {"a text of a segment the dimension lacks", {{5, 3, L"x"}}, false, true},
    };
    for (const Case& c : cases)
    {
        // A new dimension for each row, since texts are added to the element and would otherwise
        // pile up from row to row.
        MSElement dim = dimension(named->GetID());
        for (const Text& t : c.texts)
            ASSERT_EQ(SUCCESS, hostTesting::addDimensionSegmentText(&dim, t.segment, t.part, 0, t.text)) << c.what;
        EXPECT_EQ(c.edited, qxDim_isStringEdited(&dim)) << c.what;
        EXPECT_EQ(c.noOverrides, qxDim_hasNoTextOverrides(&dim)) << c.what;
        // Each variable starts as the opposite of the expected answer, so an output the call fails
        // to write shows up as a failure.
        bool edited = !c.edited, none = !c.noOverrides;   // both answers in one pass
        qxDim_getStringEdits(&dim, &edited, &none);
        EXPECT_EQ(c.edited, edited) << c.what;
        EXPECT_EQ(c.noOverrides, none) << c.what;
    }
    // A null element gives false for "no overrides" too, so false there does not prove that the
    // dimension has any.
    MSElement l = line();
    EXPECT_FALSE(qxDim_isStringEdited(&l));
    EXPECT_FALSE(qxDim_hasNoTextOverrides(nullptr));
    EXPECT_EQ(0, qxDim_getNumberSegments(nullptr));
    MSElement dim = dimension(named->GetID(), 4);
    EXPECT_EQ(3, qxDim_getNumberSegments(&dim));
}

TEST_F(DimElements, StyleLinkNameAndRemoval)
{
    MSElement dim = dimension(named->GetID());
    MSWChar name[512] = L"junk";
    EXPECT_EQ(QX_SUCCESS, qxDim_getDimStyleName(name, &dim, model3d));
    EXPECT_STREQ(L"Civil", name);

    // a link of 32 bits: both words are cleared
    dim.bytes[106] = 0x01;
    // Byte 106 lies in the second word of the link, so a lookup that ignored that word would still
    // answer as before. The failed lookup also empties the name instead of leaving "Civil" in it.
    EXPECT_EQ(QX_ERROR, qxDim_getDimStyleName(name, &dim, model3d));   // no style of that id
    EXPECT_STREQ(L"", name);
    EXPECT_EQ(QX_SUCCESS, qxDimStyle_removeStyleFromElm(&dim));
    // Bytes 104 to 107 hold the whole link. Clearing only the first word would leave the 1 at byte
    // 106 behind, and the element would still point to a style.
    for (int i = 104; i < 108; ++i)
        EXPECT_EQ(0, dim.bytes[i]) << i;
    EXPECT_EQ(QX_ERROR, qxDim_getDimStyleName(name, &dim, model3d));

    MSElement l = line();
    // The bytes are kept to show that a rejected element is not changed at all, in particular not
    // at the offsets where a dimension has its link.
    std::vector<UInt8> before = dgntest::bytesOf(l);
    EXPECT_EQ(QX_ERROR, qxDimStyle_removeStyleFromElm(&l));
    EXPECT_EQ(before, dgntest::bytesOf(l));

    // by element id in the active model, rewritten in place
    MSElement stored = dimension(named->GetID());
    UInt32 pos = mdlElement_addByModelRef(&stored, model3d);
    ASSERT_NE(0u, pos);
    // The element is read back to get the id it has in the file, as the next call finds it by that
    // id and not by position.
    MSElement read;
    ASSERT_EQ(SUCCESS, mdlElement_read(&read, model3d, pos));
    EXPECT_EQ(SUCCESS, qxDimStyle_removeStyleFromElmByID(mdlElement_getID(&read)));
    // Removal by id changes the element in the file and not this copy, so it must be read again
    // before the check.
    ASSERT_EQ(SUCCESS, mdlElement_read(&read, model3d, pos));
    EXPECT_EQ(QX_ERROR, qxDim_getDimStyleName(name, &read, model3d));
    EXPECT_EQ(MDLERR_NOTFOUND, qxDimStyle_removeStyleFromElmByID(987654));
}

TEST_F(DimElements, StyleDataLinkagesGoAndOthersStay)
{
    MSElement dim = dimension(named->GetID());
    // The ids sit on and just outside the edges: 100, 117 and 133 must go, 99 and 134 must stay.
    // 100 is added twice, so stopping after the first match would leave one behind.
    for (UInt16 id : {99, 100, 117, 133, 134, 100})
    {
        std::vector<UInt8> l = hostTesting::bitMaskLinkage(id, {true, false, true});
        ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(&dim, int(l.size()), l.data()));
    }
    // The call returns QX_ERROR although the linkages are gone, and the same for null below, so
    // success can be judged only from the linkages that remain.
    EXPECT_EQ(QX_ERROR, qxDim_removeAllStyleData(&dim));
    for (auto [id, present] : {std::pair{99, true}, {100, false}, {117, false}, {133, false}, {134, true}})
    {
        BitMaskP mask = nullptr;
        // Asks for the first linkage of the id, which is enough to catch a surviving second copy
        // of 100. A mask that is found belongs to the caller and is freed below.
        StatusInt st = mdlLinkage_extractBitMask(&mask, &dim, UInt16(id), 0);
        EXPECT_EQ(present ? SUCCESS : MDLERR_NOTFOUND, st) << id;
        if (mask)
            mdlBitMask_free(&mask);
    }
    EXPECT_EQ(QX_ERROR, qxDim_removeAllStyleData(nullptr));
}

TEST_F(DimElements, ChangeDimensionKeyinSelectsTheElementOnlyWhileSent)
{
    MSElement stored = dimension(named->GetID());
    UInt32 pos = mdlElement_addByModelRef(&stored, model3d);
    // A line is selected beforehand to prove that the call replaces the selection instead of
    // adding to it.
    UInt32 other = addLine({0, 0, 0}, {5, 5, 0});
    ASSERT_EQ(SUCCESS, mdlSelect_addElement(other, model3d, false));

    // The view of a row must turn up in the key-in text, as in SELVIEW 3 for view 3. A null key-in
    // marks a row where nothing may be sent: no position, no model, or a position without an
    // element.
    struct Case { int view; UInt32 pos; DgnModelRefP model; int status; const wchar_t* keyin; } cases[] = {
        {0, pos, model3d, QX_SUCCESS, L"CHANGE DIMENSION;SELVIEW 0;xy=0.0,0.0"},
        {3, pos, model3d, QX_SUCCESS, L"CHANGE DIMENSION;SELVIEW 3;xy=0.0,0.0"},
        {0, 0, model3d, QX_ERROR, nullptr},
        {0, pos, nullptr, QX_ERROR, nullptr},
        {0, 999, model3d, QX_ERROR, nullptr},   // nothing there to select
    };
    // what the selection set held when the key-in went out
    std::vector<std::pair<DgnModelRefP, UInt32>> selectedWhenSent;
    // The selection is empty again once the call returns, so it can only be seen from inside, at
    // the moment the key-in goes out. The rfind with position 0 tests for a prefix.
    hostTesting::setEventObserver([&](const hostTesting::HostEvent& e) {
        if (e.kind == hostTesting::HostEvent::KeyinHost && e.text.rfind(L"CHANGE", 0) == 0)
            selectedWhenSent = hostTesting::selection();
    });
    for (const Case& c : cases)
    {
        tcb->lstvw = c.view;
        selectedWhenSent.clear();
        hostTesting::clearKeyins();
        EXPECT_EQ(c.status, qxDimStyle_addActiveToExistingElm(c.pos, c.model)) << c.view << " " << c.pos;
        const auto& sent = hostTesting::keyins();
        if (!c.keyin)
        {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(c.keyin, sent[0].keyin);
        EXPECT_EQ(418, sent[0].source);
        EXPECT_EQ(0, sent[0].literal);
        EXPECT_EQ(-1, sent[0].position);
        // The call leaves nothing selected afterwards, neither the dimension nor the line that was
        // selected before it. Later rows therefore start with an empty selection.
        EXPECT_TRUE(hostTesting::selection().empty());
        ASSERT_EQ(1u, selectedWhenSent.size());   // the dimension alone, the line dropped
        EXPECT_EQ(pos, selectedWhenSent[0].second);
    }
    // The observer refers to a local vector, so it must be removed before the test ends; a later
    // event would otherwise write to a dead object.
    hostTesting::setEventObserver(nullptr);
    // The view number sits in the global tcb and would carry over into other tests.
    tcb->lstvw = 0;
}

TEST_F(DimElements, StylesCopiedFromAndAppliedToDimensions)
{
    DimensionStylePtr other = DimensionStyle::Create(L"Arch", file);
    other->SetFontProp(7, DIMSTYLE_PROP_General_Font_FONT);
    // Turns on the style's own font flag along with the font number, before the style is added to
    // the file.
    other->SetBooleanProp(true, DIMSTYLE_PROP_Text_Font_BOOLINT);
    ASSERT_EQ(SUCCESS, other->Add());

    MSElement dim = dimension(named->GetID());
    DimensionStylePtr copy = DimensionStyle::Create(L"", file);
    // The blank style takes its name from the one the dimension is linked to. A line and a null
    // target are both refused.
    EXPECT_EQ(QX_SUCCESS, qxDimStyle_setFromDimension(copy.get(), &dim, model3d));
    EXPECT_STREQ(L"Civil", copy->GetName());
    MSElement l = line();
    EXPECT_EQ(QX_ERROR, qxDimStyle_setFromDimension(copy.get(), &l, model3d));
    EXPECT_EQ(QX_ERROR, qxDimStyle_setFromDimension(nullptr, &dim, model3d));

    MSElementDescr* dscr = nullptr;
    // From here on the checks read dscr->el, since the style calls work on the descriptor and take
    // its address; dim is no longer looked at.
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&dscr, nullptr, &dim));
    EXPECT_EQ(0, qxDim_applyDimensionStyle(&dscr, other.get(), model3d));
    MSWChar name[512];
    EXPECT_EQ(QX_SUCCESS, qxDim_getDimStyleName(name, &dscr->el, model3d));
    EXPECT_STREQ(L"Arch", name);
    DimTextParams params;
    ASSERT_EQ(SUCCESS, mdlDim_getParam(&params, &dscr->el, model3d, DIMPARAM_TEXT));
    EXPECT_EQ(7u, params.font);

    // the named style applied again, without a mask the element keeps no font of its own
    other->SetFontProp(3, DIMSTYLE_PROP_General_Font_FONT);
    // The file's Arch now has font 3 while the element was last seen with 7. The two numbers
    // differ so that the read after setOverrides shows which source won. That call returns
    // QX_ERROR even though the font does change.
    ASSERT_EQ(SUCCESS, other->Replace());
    EXPECT_EQ(QX_ERROR, qxDim_setOverrides(&dscr, nullptr));
    ASSERT_EQ(SUCCESS, mdlDim_getParam(&params, &dscr->el, model3d, DIMPARAM_TEXT));
    EXPECT_EQ(3u, params.font);   // from the style now

    EXPECT_EQ(SUCCESS, qxDim_applyDimStyle(&dscr, named.get(), model3d));
    EXPECT_EQ(QX_SUCCESS, qxDim_getDimStyleName(name, &dscr->el, model3d));
    EXPECT_STREQ(L"Civil", name);
    EXPECT_EQ(QX_ERROR, qxDim_applyDimStyle(&dscr, nullptr, model3d));
    EXPECT_EQ(QX_ERROR, qxDim_applyDimStyle(nullptr, named.get(), model3d));
    // The refused calls before this leave the descriptor with the test, which still has to free
    // it.
    mdlElmdscr_freeAll(&dscr);
}

TEST_F(DimElements, EffectiveTextSizes)
{
    // The active height 40 and width 30 occur nowhere else in the table, so a result of 40 or 30
    // can only be the fallback.
    ASSERT_EQ(QX_SUCCESS, qxParams_setActiveDouble(40.0, ACTIVEPARAM_TEXTHEIGHT));
    ASSERT_EQ(QX_SUCCESS, qxParams_setActiveDouble(30.0, ACTIVEPARAM_TEXTWIDTH));
    // A flag of 1 turns both overrides on, 0 turns them off, and a negative one leaves them unset,
    // which is a case of its own. The width is half the height: 500 gives 250.
    auto style = [&](int overrideFlag, double height) {
        DimensionStylePtr s = DimensionStyle::Create(L"S", file);
        if (overrideFlag >= 0)
        {
            s->SetBooleanProp(overrideFlag == 1, DIMSTYLE_PROP_Text_OverrideHeight_BOOLINT);
            s->SetBooleanProp(overrideFlag == 1, DIMSTYLE_PROP_Text_OverrideWidth_BOOLINT);
        }
        s->SetDistanceProp(height, DIMSTYLE_PROP_Text_Height_DISTANCE, nullptr);
        s->SetDistanceProp(height / 2, DIMSTYLE_PROP_Text_Width_DISTANCE, nullptr);
        return s;
    };
    TextSizeParam size{6.0, 8.0, 0, {}};
    TextSizeParam zero{0.0, 0.0, 0, {}};
    // The rows trace the choice. No style or no flag gives 1.0; flag off gives the element's 12.0;
    // flag on takes the text size if there is one, else the style's. If that choice is 0, the
    // active parameter is used, so a zero text size gives 40 and not the style's 500.
    struct Case { const char* what; DimensionStylePtr s; const TextSizeParam* size; double height, width; } cases[] = {
        {"override off: the element's value", style(0, 500), &size, 12.0, 12.0},
        {"override on: the text size", style(1, 500), &size, 8.0, 6.0},
        {"override on, no text size: the style's size", style(1, 500), nullptr, 500.0, 250.0},
        {"override on, height 0: the active parameter", style(1, 0), nullptr, 40.0, 30.0},
        {"override on, a zero text size: the active parameter", style(1, 500), &zero, 40.0, 30.0},
        {"no override flag", style(-1, 500), &size, 1.0, 1.0},
        {"no style", nullptr, &size, 1.0, 1.0},
    };
    MSElement dim = dimension(named->GetID());
    for (const Case& c : cases)
    {
        EXPECT_DOUBLE_EQ(c.height, qxDimStyle_getEffectiveTextHeight(c.s.get(), 12.0, c.size, &dim, model3d)) << c.what;
        EXPECT_DOUBLE_EQ(c.width, qxDimStyle_getEffectiveTextWidth(c.s.get(), 12.0, c.size, &dim, model3d)) << c.what;
    }
}

TEST_F(DimElements, TypedSettersAndMasks)
{
    DimensionStylePtr s = DimensionStyle::Create(L"T", file);
    EXPECT_EQ(SUCCESS, qxDimStyle_setColorProp(s.get(), 5, DIMSTYLE_PROP_Text_Color_COLOR));
    // The setter checks the kind of the property, so a colour can't be written to a boolean one.
    EXPECT_EQ(DIMSTYLE_STATUS_BadKind, qxDimStyle_setColorProp(s.get(), 5, DIMSTYLE_PROP_Text_Box_BOOLINT));
    EXPECT_EQ(QX_ERROR, qxDimStyle_setColorProp(nullptr, 5, DIMSTYLE_PROP_Text_Color_COLOR));
    EXPECT_EQ(SUCCESS, qxDimStyle_setMSWCharProp(s.get(), L"CELL", DIMSTYLE_PROP_Terminator_ArrowCellName_MSWCHAR));
    EXPECT_EQ(SUCCESS, qxDimStyle_setTemplateFlagProp(s.get(), 2, DimensionType::Radius,
                                                      DIMSTYLE_PROP_Terminator_First_TEMPLATEFLAG));
    UInt16 flag = 0;
    // Template flags are kept by dimension type, so the read names the same type, Radius, as the
    // write.
    EXPECT_EQ(SUCCESS, qxDimStyle_getTemplateFlagProp(s.get(), &flag, DimensionType::Radius,
                                                      DIMSTYLE_PROP_Terminator_First_TEMPLATEFLAG));
    EXPECT_EQ(2, flag);
    UInt32 colour = 0;
    qxDimStyle_getColorProp(s.get(), &colour, DIMSTYLE_PROP_Text_Color_COLOR);
    EXPECT_EQ(5u, colour);

    // the text style id only for an id the file has
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 4, L"STD", nullptr, 0));
    UInt32 textStyle = 0;
    // SetTextStyleProp looks the id up in the file's text styles: 8 is not there and is refused,
    // while 4 was added just above.
    EXPECT_EQ(MDLERR_NOTFOUND, s->SetTextStyleProp(8, DIMSTYLE_PROP_Text_TextStyleID_INTEGER));
    EXPECT_EQ(SUCCESS, s->SetTextStyleProp(4, DIMSTYLE_PROP_Text_TextStyleID_INTEGER));
    EXPECT_EQ(SUCCESS, qxDimStyle_getTextStyleProp(s.get(), &textStyle, DIMSTYLE_PROP_Text_TextStyleID_INTEGER));
    EXPECT_EQ(4u, textStyle);

    DimStylePropMaskPtr mask = DimStylePropMask::CreatePropMask();
    EXPECT_EQ(SUCCESS, qxDimStylePropMask_setPropertyBit(mask.get(), DIMSTYLE_PROP_Text_Height_DISTANCE, true));
    EXPECT_EQ(QX_ERROR, qxDimStylePropMask_setPropertyBit(nullptr, DIMSTYLE_PROP_Text_Height_DISTANCE, true));
    bool bit = false;
    qxDimStylePropMask_getPropertyBit(mask.get(), DIMSTYLE_PROP_Text_Height_DISTANCE, &bit);
    EXPECT_TRUE(bit);

    qxDim_setNoteTextFrame(s.get(), 2);
    qxDim_setNoteTextRotation(s.get(), 1);
    qxDim_setNoteLeaderType(s.get(), true);
    qxDim_setNoteTextFrame(nullptr, 2);
    // The values read below must be those set on the style; the call with a null style in between
    // has no effect on them.
    int frame = 0, rotation = 0;
    bool curved = false;
    s->GetIntegerProp(frame, DIMSTYLE_PROP_MLNote_FrameType_INTEGER);
    s->GetIntegerProp(rotation, DIMSTYLE_PROP_MLNote_TextRotation_INTEGER);
    s->GetBooleanProp(curved, DIMSTYLE_PROP_MLNote_LeaderType_BOOLINT);
    EXPECT_EQ(2, frame);
    EXPECT_EQ(1, rotation);
    EXPECT_TRUE(curved);
}

} // namespace
