// The drafting text entry dialog: the size it opens at and keeps, its two modes and the
// text each hands to the placement.
#include <cstring>
#include <string>
#include <gtest/gtest.h>
#include "../host/test_dgn_fixture.h"
#include "draftCmd.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlModelRef.h"
#include "mdlState.h"
#include "toolsTextChoice.h"

// Drives the drafting text dialog through the host's test functions and compares what the window,
// its items and the global settings hold afterwards. The fixture binds references to the settings
// the dialog works on, so a test seeds them, opens the dialog or starts a placement, acts on an
// item, and reads the result from both sides. Those settings are process-wide, so the fixture
// saves them before a test and restores them after it. The application must be attached and the
// settings published before the first dialog opens, which the suite set-up does once. The tests
// are table-driven, and within a table some cases depend on the state the previous one left.
extern "C" const MdlResourceTable mdlAppResources;

namespace textchoicetest {

struct Size
{
    int width, height;
    bool operator==(const Size&) const = default;
};
// Lets a failed comparison print both sizes as numbers, and lets the drag test put a size into its
// trace message.
std::ostream& operator<<(std::ostream& os, const Size& s)
{
    return os << s.width << " x " << s.height;
}

class TextChoice : public dgntest::DgnFixture
{
protected:
    // Static because gtest builds a new fixture object for each test, while the attached
    // application has to outlive them all.
    static inline MdlDescP app = nullptr;
    DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS& record = gSettings.dialog.tools.draftTextSettings;
    // A reference to the array, not a pointer, so sizeof chosen stays the size of the settings
    // field. The tests below use it as the limit of a single line: 254 characters and the
    // terminator.
    char (&chosen)[sizeof gSettings.dialog.chooseText.cTextA] = gSettings.dialog.chooseText.cTextA;
    DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS savedText{};
    DICTIONARY_SETTINGS_CHOOSETEXT              savedChosen{};

    static void SetUpTestSuite()
    {
        // Repeating the tests within one process calls this again with app still set; returning
        // here avoids attaching and publishing twice.
        if (app)
            return;
        app = hostTesting::attachApplication(L"TEXTCHOICETEST", &mdlAppResources);
        hostTesting::setCurrentApplication(app);
        ASSERT_EQ(SUCCESS, mainHooks_publishHooks());
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        // Publishes the structure under its type and variable name, so that dialog items can reach
        // the same gSettings the tests read and write.
        ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
    }
    void SetUp() override
    {
        DgnFixture::SetUp();
        hostTesting::setCurrentApplication(app);
        // Copied before the lines below overwrite the fields; TearDown writes these copies back.
        savedText = record;
        savedChosen = gSettings.dialog.chooseText;
        // Zero stands for no remembered size, so a test that sets none opens at the default size
        // whatever ran before it.
        record.LastWindowWidthInPixels = record.LastWindowHeightInPixels = 0;
        record.TextMode = 0;
        std::strcpy(record.String1, "Kerb edge");
        std::strcpy(chosen, "KERB");
    }
    void TearDown() override
    {
        // Ends a placement that a failed assertion may have left running. Only then is a dialog
        // still open closed, and the settings are restored last, so nothing the dialog writes
        // while it goes away survives into the next test.
        mdlState_startDefaultCommand();
        if (MSDialog* db = dialog())
            mdlWindow_close(db, 0);
        record = savedText;
        gSettings.dialog.chooseText = savedChosen;
        DgnFixture::TearDown();
    }

    static MSDialog* dialog() { return mdlDialog_find(DRAFTCMD_DIALOG_PlaceText, nullptr); }
    static DialogItem* item(UInt32 type, Int32 id) { return mdlDialog_itemGetByTypeAndId(dialog(), type, id, 0); }
    static DialogItem* lines() { return item(RTYPE_MLText, TOOLSTEXTCHOICE_ITEM_MLText); }
    static DialogItem* combo() { return item(RTYPE_ComboBox, TOOLSTEXTCHOICE_ITEM_Combo); }
    static DialogItem* modes() { return item(RTYPE_ButtonGroup, TOOLSTEXTCHOICE_ITEM_Mode); }
    // A missing item counts as not shown, so a check for hidden also passes when the item does not
    // exist; expectLayout therefore asserts first that all three items are there.
    static bool shown(DialogItem* it) { return it && mdlDialog_itemIsVisible(dialog(), it->itemIndex); }
    // The rectangle's corners are inclusive, hence the 1 added: an origin at 0 and a corner at 491
    // make a width of 492.
    static Size window()
    {
        BSIRect r{};
        mdlWindow_extentGet(&r, dialog());
        return {r.corner.x - r.origin.x + 1, r.corner.y - r.origin.y + 1};
    }
    Size remembered() const { return {record.LastWindowWidthInPixels, record.LastWindowHeightInPixels}; }
    static std::wstring value(UInt32 type, Int32 id)
    {
        std::wstring v;
        hostTesting::getItemValue(&v, DRAFTCMD_DIALOG_PlaceText, type, id);
        return v;
    }
    static void set(UInt32 type, Int32 id, const std::wstring& v)
    {
        std::string error;
        // Not fatal: the test goes on after a refused value, with the host's reason in the failure
        // output.
        EXPECT_TRUE(hostTesting::setItemValue(DRAFTCMD_DIALOG_PlaceText, type, id, v, &error)) << error;
    }
    // the items as laid out for a window of that size in pixels (two pixels a dialog unit)
    static void expectLayout(Size px, int mode)
    {
        // For 492 by 84 pixels this gives 246 by 42 units: a text item 240 wide and 3 high, a
        // combo box 204 wide and the mode buttons at x 210.
        const int w = px.width / 2, h = px.height / 2;
        // A failure here leaves only this helper, not the calling test; it keeps the lines below
        // from following a null item.
        ASSERT_TRUE(lines() && combo() && modes());
        EXPECT_EQ(27, lines()->extent.y);
        EXPECT_EQ(std::max(0, w - 6), lines()->extent.width);
        // At the least height of 36 pixels h is 18, and 18 - 39 would be negative, so the expected
        // height stops at 0.
        EXPECT_EQ(std::max(0, h - 39), lines()->extent.height);
        EXPECT_EQ(w - 42, combo()->extent.width);
        EXPECT_EQ(w - 36, modes()->extent.x);
        EXPECT_EQ(mode == 1, shown(lines()));
        EXPECT_EQ(mode != 1, shown(combo()));
        EXPECT_TRUE(shown(modes()));
    }
};

TEST_F(TextChoice, ItOpensAtTheRememberedSizeWithTheItemsOfItsMode)
{
    struct Case
    {
        int  mode;
        Size last, opened;
    } cases[] = {
        {0, {0, 0}, {492, 84}},       // nothing remembered: 246 by 42 dialog units
        {1, {0, 70}, {492, 84}},      // half a size is none
        {1, {300, 140}, {300, 140}},
        {2, {600, 98}, {600, 98}},    // any mode but 1 is single-line
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        record.TextMode = c.mode;
        record.LastWindowWidthInPixels = c.last.width;
        record.LastWindowHeightInPixels = c.last.height;
        // The first opening writes its size into the settings, so the second starts from a
        // remembered size even in the cases that began without one. A size that drifted by a pixel
        // on each opening would show up here.
        for (int opening = 0; opening < 2; ++opening)   // opened again at the same size
        {
            ASSERT_NE(nullptr, mdlDialog_open(0, DRAFTCMD_DIALOG_PlaceText));
            EXPECT_EQ(c.opened, window());
            EXPECT_EQ(c.opened, remembered());
            expectLayout(c.opened, c.mode);
            // Masked before comparing, so both bits must be set while the other attributes may
            // have any value.
            EXPECT_EQ(0x10040u, mdlDialog_attributesGet(dialog()) & 0x10040u);
            // The multi-line item is expected to have the focus in every case, also in the modes
            // that hide it.
            EXPECT_EQ(lines()->itemIndex, mdlDialog_focusItemIndexGet(dialog()));
            mdlWindow_close(dialog(), 0);
        }
    }
}

TEST_F(TextChoice, ADraggedSizeIsKeptWideEnoughSnappedAndRemembered)
{
    // Above the lowest step the height is cut to whole multiples of 14: 111 / 14 is 7, and 7 * 14
    // gives 98. Keep the last row in place: the check after the loop expects its kept size, 180 by
    // 56, as the remembered one.
    struct Case
    {
        Size dragged, kept;
    } cases[] = {
        {{400, 20}, {400, 36}},     // low: 36
        {{400, 41}, {400, 36}},
        {{400, 42}, {400, 42}},     // from 42 down to a multiple of 14
        {{400, 100}, {400, 98}},
        {{400, 111}, {400, 98}},
        {{100, 140}, {180, 140}},   // never narrower than 180
        {{180, 56}, {180, 56}},
    };
    for (int mode : {0, 1})
    {
        record.TextMode = mode;
        ASSERT_NE(nullptr, mdlDialog_open(0, DRAFTCMD_DIALOG_PlaceText));
        // The dialog stays open through all rows, so each drag starts from the size the previous
        // row left.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", dragged to " << c.dragged);
            ASSERT_TRUE(hostTesting::moveWindow(DRAFTCMD_DIALOG_PlaceText, c.dragged.width, c.dragged.height));
            EXPECT_EQ(c.kept, window());
            EXPECT_EQ(c.kept, remembered());
            expectLayout(c.kept, mode);
        }
        // the host's corner value that asks for no layout leaves the size to the host
        ASSERT_TRUE(hostTesting::moveWindow(DRAFTCMD_DIALOG_PlaceText, 301, 99, 4));
        EXPECT_EQ((Size{301, 99}), window());
        // Still the size of the last row: a move without layout does not update the settings
        // either.
        EXPECT_EQ((Size{180, 56}), remembered());
        mdlWindow_close(dialog(), 0);
    }
}

TEST_F(TextChoice, ChoosingAModeCarriesTheTextAcrossAndSizesTheDialogToIt)
{
    // Widths are worked out in dialog units and doubled to pixels. 9 characters need 54 units and
    // get the least 150, so 300 pixels; 40 need 240, so 480; 60 need 360, so 720 in multiple
    // lines, but 600 in a single line because of its limit of 300 units. The heights depend on the
    // mode alone.
    struct Case
    {
        std::string predefined;
        Size        multiLine, singleLine;   // pixels
    } cases[] = {
        {"Kerb edge", {300, 168}, {300, 56}},                 // 9 characters: the least width, 150 units
        {std::string(40, 'K'), {480, 168}, {480, 56}},   // 6 units a character
        {std::string(60, 'K'), {720, 168}, {600, 56}},   // single-line at most 300 units
        {std::string(254, 'K'), {900, 168}, {600, 56}},  // multi-line at most 450; the most a single line holds
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.predefined);
        std::snprintf(record.String1, sizeof record.String1, "%s", c.predefined.c_str());
        std::strcpy(chosen, "KERB");
        record.TextMode = 0;
        ASSERT_NE(nullptr, mdlDialog_open(0, DRAFTCMD_DIALOG_PlaceText));
        EXPECT_EQ(L"KERB", value(RTYPE_ComboBox, TOOLSTEXTCHOICE_ITEM_Combo));

        set(RTYPE_ButtonGroup, TOOLSTEXTCHOICE_ITEM_Mode, L"1");   // the chosen text goes multi-line
        EXPECT_EQ(1, record.TextMode);
        EXPECT_EQ(L"KERB", value(RTYPE_MLText, TOOLSTEXTCHOICE_ITEM_MLText));
        // The size follows the predefined text in String1, not the short KERB now shown: with 60
        // characters predefined the window is 720 wide.
        EXPECT_EQ(c.multiLine, window());
        EXPECT_EQ(c.multiLine, remembered());
        expectLayout(c.multiLine, 1);

        set(RTYPE_ButtonGroup, TOOLSTEXTCHOICE_ITEM_Mode, L"0");   // the predefined text is chosen
        // This also shows that carrying KERB into the multi-line item left String1 as it was;
        // otherwise KERB would come back here.
        EXPECT_EQ(c.predefined, std::string(chosen));
        EXPECT_EQ(hostTesting::fromUtf8(chosen), value(RTYPE_ComboBox, TOOLSTEXTCHOICE_ITEM_Combo));
        EXPECT_EQ(c.singleLine, window());
        expectLayout(c.singleLine, 0);

        // the mode shown chosen again keeps what was typed
        set(RTYPE_ComboBox, TOOLSTEXTCHOICE_ITEM_Combo, L"KERB 9");
        set(RTYPE_ButtonGroup, TOOLSTEXTCHOICE_ITEM_Mode, L"0");
        EXPECT_STREQ("KERB 9", chosen);
        EXPECT_EQ(L"KERB 9", value(RTYPE_ComboBox, TOOLSTEXTCHOICE_ITEM_Combo));
        mdlWindow_close(dialog(), 0);
    }
}

TEST_F(TextChoice, ThePlacementTakesTheTextOfTheModeShown)
{
    struct Case
    {
        int          mode;
        UInt32       type;
        Int32        id;
        const char*  typed;
    } cases[] = {
        {0, RTYPE_ComboBox, TOOLSTEXTCHOICE_ITEM_Combo, "KERB 14"},
        {1, RTYPE_MLText, TOOLSTEXTCHOICE_ITEM_MLText, "Kerb\nEdge"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        record.TextMode = c.mode;
        // A marker that differs from the placed text, so a combo box still fed from the earlier
        // setting would fail the check below.
        std::strcpy(chosen, "stale");
        ASSERT_EQ(QX_SUCCESS,
                  draftCmd_placePredefinedText(L"KERB 12", nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, true));
        ASSERT_NE(nullptr, dialog());
        // both items start with the text placed, whichever is shown
        EXPECT_EQ(L"KERB 12", value(RTYPE_MLText, TOOLSTEXTCHOICE_ITEM_MLText));
        if (c.mode != 1)
        {
            EXPECT_EQ(L"KERB 12", value(RTYPE_ComboBox, TOOLSTEXTCHOICE_ITEM_Combo));
        }
        set(c.type, c.id, hostTesting::fromUtf8(c.typed));
        // Counted right before the data point, so the difference is this placement alone and not
        // elements from earlier cases.
        const UInt32 before = dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC);
        ASSERT_TRUE(hostTesting::dataPoint({5, 6, 0}));
        // In both modes the text taken ends up in String1, whichever item it was typed in.
        EXPECT_STREQ(c.typed, record.String1);
        EXPECT_EQ(before + 1, dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC));
        EXPECT_EQ(nullptr, dialog());   // the placement closes it
        mdlState_startDefaultCommand();
    }
}

// A text longer than the chosen text's 254 characters reaches the placed element whole, or is
// refused with a message: the host cuts a typed text to the chosen text, and the placement took
// it from there.
TEST_F(TextChoice, ATextLongerThanASingleLineHoldsIsPlacedWholeOrRefused)
{
    // Gives the text of the first error since the events were last cleared, or an empty string if
    // there was none. Clear the events before each case, or an earlier message answers for a later
    // one.
    auto told = [] {
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::Error)
                return e.text;
        return std::wstring();
    };
    // The start text is given to the placement command, the typed one goes into the item shown
    // afterwards. A start text of 255 switches the dialog to multiple lines with a message, while
    // 255 typed into the single line is placed whole with the mode unchanged. Either way 1023 is
    // the most that can be placed.
    struct Case
    {
        const char* what;
        int         mode;
        size_t      start, typed;   // typed 0: nothing typed in the item shown
        size_t      placed;         // 0: nothing placed, the dialog stays open
        int         modeAfter;
        const wchar_t* message;     // a part of the message, or none
    } cases[] = {
        {"started with 254", 0, 254, 0, 254, 0, nullptr},
        {"started with 255: multi-line", 0, 255, 0, 255, 1, L"254 characters"},
        {"started with 1023: multi-line", 0, 1023, 0, 1023, 1, L"254 characters"},
        {"254 typed in the single line", 0, 5, 254, 254, 0, nullptr},
        {"255 typed in the single line", 0, 5, 255, 255, 0, nullptr},
        {"1023 typed in the single line", 0, 5, 1023, 1023, 0, nullptr},
        {"1024 typed in the single line", 0, 5, 1024, 0, 0, L"1023 characters"},
        {"1023 typed in multiple lines", 1, 5, 1023, 1023, 1, nullptr},
        {"1024 typed in multiple lines", 1, 5, 1024, 0, 1, L"1023 characters"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        record.TextMode = c.mode;
        std::strcpy(chosen, "stale");
        std::strcpy(record.String1, "before");
        hostTesting::clearEvents();
        ASSERT_EQ(QX_SUCCESS, draftCmd_placePredefinedText(std::wstring(c.start, L'S').c_str(), nullptr, nullptr,
                                                           nullptr, nullptr, nullptr, 0, 0, true));
        ASSERT_NE(nullptr, dialog());
        EXPECT_EQ(c.modeAfter, record.TextMode);
        EXPECT_EQ(c.modeAfter == 1, shown(lines()));
        EXPECT_EQ(c.modeAfter != 1, shown(combo()));
        // Checked only where the single line is shown and the start text fits the field with its
        // terminator.
        if (c.modeAfter != 1 && c.start < sizeof chosen)
        {
            EXPECT_EQ(std::string(c.start, 'S'), std::string(chosen));
        }
        // Start texts are made of S and typed ones of T, so a placement that took the wrong source
        // fails even when the lengths agree.
        const std::string expected = c.typed ? std::string(c.typed, 'T') : std::string(c.start, 'S');
        if (c.typed)
        {
            if (c.modeAfter == 1)
                set(RTYPE_MLText, TOOLSTEXTCHOICE_ITEM_MLText, std::wstring(c.typed, L'T'));
            else
                set(RTYPE_ComboBox, TOOLSTEXTCHOICE_ITEM_Combo, std::wstring(c.typed, L'T'));
        }
        const UInt32 before = dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC);
        ASSERT_TRUE(hostTesting::dataPoint({5, 6, 0}));
        const UInt32 after = dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC);
        if (c.placed)
        {
            EXPECT_EQ(expected, std::string(record.String1));
            // Asks only for growth, not for exactly one new element as the short texts do.
            EXPECT_LT(before, after);
            EXPECT_EQ(nullptr, dialog());
        }
        else
        {
            EXPECT_EQ(before, after);
            EXPECT_NE(nullptr, dialog());
        }
        if (c.message)
        {
            EXPECT_NE(std::wstring::npos, told().find(c.message)) << hostTesting::toUtf8(told());
        }
        else
        {
            EXPECT_EQ(L"", told());
        }
        // After a refusal the placement is still active and its dialog open; both have to go, or
        // the next case would begin with this one's dialog.
        mdlState_startDefaultCommand();
        if (dialog())
            mdlWindow_close(dialog(), 0);
    }

    // a text longer than any placement holds starts none
    hostTesting::clearEvents();
    // Unlike 1024 characters typed later, which leave the dialog open for correction, a start text
    // of that length makes the command itself fail before a dialog appears.
    EXPECT_EQ(QX_ERROR, draftCmd_placePredefinedText(std::wstring(1024, L'S').c_str(), nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, 0, 0, true));
    EXPECT_EQ(nullptr, dialog());
    EXPECT_NE(std::wstring::npos, told().find(L"1023 characters"));

    // choosing the single line for a predefined text it cannot hold keeps multiple lines
    for (size_t length : {size_t(254), size_t(255)})
    {
        SCOPED_TRACE(length);
        std::snprintf(record.String1, sizeof record.String1, "%s", std::string(length, 'K').c_str());
        std::strcpy(chosen, "KERB");
        record.TextMode = 1;
        hostTesting::clearEvents();
        ASSERT_NE(nullptr, mdlDialog_open(0, DRAFTCMD_DIALOG_PlaceText));
        set(RTYPE_ButtonGroup, TOOLSTEXTCHOICE_ITEM_Mode, L"0");
        // 254 characters and the terminator just fill the field, so 254 fits and 255 does not; the
        // two passes cover both sides of the limit.
        const bool fits = length < sizeof chosen;
        EXPECT_EQ(fits ? 0 : 1, record.TextMode);
        // The button group must agree with the setting: on a refusal it has to show multiple lines
        // again, not the button just chosen.
        EXPECT_EQ(fits ? 0 : 1, std::stoi(hostTesting::toUtf8(value(RTYPE_ButtonGroup, TOOLSTEXTCHOICE_ITEM_Mode))));
        EXPECT_EQ(!fits, shown(lines()));
        // A refused change leaves the chosen text at KERB instead of storing a shortened copy of
        // the predefined one.
        EXPECT_EQ(fits ? std::string(record.String1) : "KERB", std::string(chosen));
        // The search gives npos when there is no such message, and 0 when the error text begins
        // with it, so a message in another place fails as well.
        EXPECT_EQ(fits ? std::wstring::npos : 0, told().find(L"The text is longer than a single line holds"));
        mdlWindow_close(dialog(), 0);
    }
}

} // namespace textchoicetest
