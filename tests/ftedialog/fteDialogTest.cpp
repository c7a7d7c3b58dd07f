// The editor's item states for the selection and the working copy, its menus, its layout,
// the option dialog of each feature type, committing the working copy, and the read-only
// state an opening decided.
#include <algorithm>
#include <functional>
#include "comSymbMatchText.h"
#include "ftecommands/fteCommandsFixture.h"
#include "dialogClose.h"
#include "ftmDialog.h"
#include "fteSet.h"
#include "host/testingDlg.h"
#include "qxDialog.h"
#include "toolsServices.h"

namespace ftedialogtest {

using Feature = QXLIB_SYMBOLOGYFEATURE;

// A text option dialog with the items the rules of a text feature show, enable and fill;
// the option pages themselves are not needed for the rules.
const DialogItemRsc kTextPageItems[] = {
    {RTYPE_ToggleButton, 35014, {5, 5, 60, 12}, L"Font", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_Text, 36204, {70, 5, 60, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, 38001, {135, 5, 60, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, 35120, {5, 20, 60, 12}, L"Override colour", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, 38014, {135, 20, 60, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, 38003, {5, 35, 60, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, 35045, {70, 35, 60, 12}, L"Fill colour", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, 38011, {135, 35, 60, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_MLText, 40429, {5, 50, 190, 24}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
};
// The id must be the one the editor looks for as the text option dialog, or the page would not be
// found as the feature's options. The item count comes from the array, so an added item needs no
// other change.
const DialogBoxRsc kTextPage = {FTEDIALOG_OPTS_Text, L"Text Options", 0, 0, {0, 0, 200, 80}, kTextPageItems,
                                int(sizeof kTextPageItems / sizeof kTextPageItems[0])};
const MdlResourceEntry kTextPageEntries[] = {{RTYPE_DialogBox, FTEDIALOG_OPTS_Text, &kTextPage, sizeof kTextPage}};
const MdlResourceTable kTextPageResources = {kTextPageEntries, 1};

// Adds to the commands' fixture the helpers that query items of the editor and of an option
// dialog, and it puts back the global settings these tests change.
class FteDialog : public ftecommandstest::FteCommands
{
protected:
    // Member initialisers run when the test object is built, before its set-up, so these hold the
    // settings from before the test. They also serve tests that tear down and set up again between
    // cases, because the object stays the same.
    DICTIONARY_SETTINGS_FTE_DRAFT savedDraft = gSettings.dialog.fte.draft;
    DICTIONARY_SETTINGS_FEATURE_KEYIN savedKeyin = gSettings.dialog.feature.keyin;
    Int32 savedCellLevels = gSettings.dialog.prompts.disabled.iCheckCellLevels;
    UInt8 savedShapes = gSettings.config.bCheckShapesAsLinear;

    void TearDown() override
    {
        // Option dialogs are windows of their own and are closed before the base class ends the
        // editor. The ids must stay in step with those in openOptionDialogs.
        for (Int32 id : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 48})
            if (MSDialog* db = mdlDialog_find(id, nullptr))
                mdlWindow_close(db, 0);
        gSettings.dialog.fte.draft = savedDraft;
        gSettings.dialog.feature.keyin = savedKeyin;
        gSettings.dialog.prompts.disabled.iCheckCellLevels = savedCellLevels;
        gSettings.config.bCheckShapesAsLinear = savedShapes;
        FteCommands::TearDown();
    }

public:
    // Items are queried by their index in the dialog, so the type and id are looked up first. A
    // missing item fails the test and gives -1. These helpers are public because the cases' check
    // functions use them through a FteDialog reference, which a derived test class may not do with
    // protected members.
    int index(UInt32 type, Int32 id) const
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(editor, type, id, 0);
        EXPECT_NE(nullptr, item) << id;
        return item ? item->itemIndex : -1;
    }
    bool shown(UInt32 type, Int32 id) const { return mdlDialog_itemIsVisible(editor, index(type, id)); }
    bool enabled(UInt32 type, Int32 id) const { return mdlDialog_itemGetEnabledState(editor, index(type, id)); }
    std::wstring balloon(Int32 id) const { return hostTesting::itemBalloonText(editor, RTYPE_IconCmd, id); }
    bool icon(Int32 id) const { return enabled(RTYPE_IconCmd, id); }
    // Does the same for another dialog, such as the option page opened by openTextPage.
    static int indexIn(MSDialog* db, UInt32 type, Int32 id)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
        EXPECT_NE(nullptr, item) << id;
        return item ? item->itemIndex : -1;
    }
    bool shownIn(MSDialog* db, UInt32 type, Int32 id) const
    {
        return mdlDialog_itemIsVisible(db, indexIn(db, type, id));
    }
    bool enabledIn(MSDialog* db, UInt32 type, Int32 id) const
    {
        return mdlDialog_itemGetEnabledState(db, indexIn(db, type, id));
    }

protected:
    // The true makes the update load the working copy from the selection. Tests that edit the
    // working copy themselves call the update with false afterwards, or their edits would be
    // overwritten.
    void selectAndUpdate(const std::vector<std::string>& names)
    {
        select(names);
        fteDialog_updateItems(editor, true);
    }
    // the text option dialog of the rules' items, open for the Label feature
    MSDialog* openTextPage()
    {
        // The static attaches the page's resources once per run, however often tests open the
        // page.
        static MdlDescP pages = hostTesting::attachApplication(L"FTEDIALOGPAGES", &kTextPageResources);
        // The page is opened from the resources of the current application, so that is switched
        // first and set back right after the opening.
        hostTesting::setCurrentApplication(pages);
        MSDialog* o = mdlDialog_open(0, FTEDIALOG_OPTS_Text);
        hostTesting::setCurrentApplication(app);
        selectAndUpdate({"Label"});
        // Only with Label selected, a text feature, does this page count as the editor's open
        // option dialog.
        EXPECT_EQ(o, fteDialog_getFeatureOptions(nullptr));
        return o;
    }
    // The result follows the order of the id list, so it can be compared with an expected vector
    // directly.
    static std::vector<Int32> openOptionDialogs()
    {
        std::vector<Int32> open;
        for (Int32 id : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 48})
            if (mdlDialog_find(id, nullptr))
                open.push_back(id);
        return open;
    }
};

// Each case prepares the features, updates the editor for its selection and then reads the visible
// and enabled items. Most blocked icons must also give their reason in the balloon text.
TEST_F(FteDialog, SelectionDecidesWhatThePanelAndToolbarShow)
{
    const std::wstring kOneInsert = L"Select only one row to insert into";
    const std::wstring kOnePaste = L"Select only one row to paste into";
    const std::wstring kRoot = L"Operation not allowed on root feature table";
    struct Case
    {
        const char*              what;
        std::vector<std::string> rows;
        // Runs before the selection and the update, so what it writes into a feature is what the
        // update reads. The check runs after both.
        std::function<void()>    setUp;
        std::function<void(FteDialog&)> check;
    } const cases[] = {
        {"two rows", {"Kerb", "Centre Line"},
         [] {
             // With Door flagged, the blocked paste can only come from the two selected rows and
             // not from an empty clipboard.
             find("Door")->iFlags |= QXFEATURE_FLAG_Flagged;   // something is waiting to be pasted
             // This option dialog is opened so that the update has one to close: the check expects
             // none left for two rows.
             mdlDialog_open(0, 4);
         },
         [&](FteDialog& t) {
             for (Int32 id : {FTEDIALOG_ITEM_Name, FTEDIALOG_ITEM_Description})
                 EXPECT_FALSE(t.shown(RTYPE_Text, id)) << id;
             EXPECT_FALSE(t.shown(RTYPE_ToggleButton, FTEDIALOG_ITEM_Hide));
             EXPECT_FALSE(t.shown(RTYPE_OptionButton, FTEDIALOG_ITEM_HideMode));
             EXPECT_FALSE(t.shown(RTYPE_ToggleButton, FTEDIALOG_ITEM_SeparateMenu));
             EXPECT_TRUE(openOptionDialogs().empty());
             for (Int32 id : {FTEDIALOG_ITEM_Insert, FTEDIALOG_ITEM_InsertGroup})
             {
                 EXPECT_FALSE(t.icon(id));
                 EXPECT_EQ(kOneInsert, t.balloon(id));
             }
             EXPECT_FALSE(t.icon(FTEDIALOG_ITEM_Paste));
             EXPECT_EQ(kOnePaste, t.balloon(FTEDIALOG_ITEM_Paste));
             EXPECT_TRUE(t.icon(FTEDIALOG_ITEM_Cut));
         }},
        {"a table root", {"ROADS"}, [] {},
         [&](FteDialog& t) {
             EXPECT_FALSE(t.shown(RTYPE_Text, FTEDIALOG_ITEM_Name));
             EXPECT_FALSE(t.shown(RTYPE_Text, FTEDIALOG_ITEM_Description));
             // A root can't be cut or deleted, and each icon gives that reason. Copying it stays
             // possible.
             for (Int32 id : {FTEDIALOG_ITEM_Cut, FTEDIALOG_ITEM_Delete})
             {
                 EXPECT_FALSE(t.icon(id));
                 EXPECT_EQ(kRoot, t.balloon(id));
             }
             EXPECT_FALSE(t.enabled(RTYPE_GroupBox, FTEDIALOG_ITEM_MoveButtons));
             EXPECT_TRUE(t.icon(FTEDIALOG_ITEM_Copy));
         }},
        {"a separator", {"Centre Line"},
         [] { find("Centre Line")->dialog.iType = QXFEATURE_TYPE_Separator; },
         [&](FteDialog& t) {
             EXPECT_FALSE(t.shown(RTYPE_Text, FTEDIALOG_ITEM_Name));
             EXPECT_FALSE(t.shown(RTYPE_Text, FTEDIALOG_ITEM_Description));
             EXPECT_FALSE(t.shown(RTYPE_ToggleButton, FTEDIALOG_ITEM_Hide));
             EXPECT_FALSE(t.enabled(RTYPE_ToggleButton, FTEDIALOG_ITEM_Dropdown));
         }},
        {"an ordinary feature", {"Centre Line"}, [] {},
         [&](FteDialog& t) {
             EXPECT_TRUE(t.shown(RTYPE_Text, FTEDIALOG_ITEM_Name));
             EXPECT_TRUE(t.shown(RTYPE_ToggleButton, FTEDIALOG_ITEM_Hide));
             EXPECT_TRUE(t.shown(RTYPE_ComboBox, FTEDIALOG_ITEM_Type));
             EXPECT_TRUE(t.enabled(RTYPE_ToggleButton, FTEDIALOG_ITEM_Dropdown));
             EXPECT_FALSE(t.enabled(RTYPE_ToggleButton, FTEDIALOG_ITEM_SeparateMenu));   // groups only
             EXPECT_TRUE(t.icon(FTEDIALOG_ITEM_Insert));
             EXPECT_FALSE(t.icon(FTEDIALOG_ITEM_Paste));
             EXPECT_EQ(L"Nothing has been cut or copied", t.balloon(FTEDIALOG_ITEM_Paste));
         }},
        {"a group", {"Kerbs"}, [] {},
         [&](FteDialog& t) {
             EXPECT_TRUE(t.shown(RTYPE_Text, FTEDIALOG_ITEM_Name));
             EXPECT_TRUE(t.enabled(RTYPE_ToggleButton, FTEDIALOG_ITEM_SeparateMenu));
             EXPECT_FALSE(t.shown(RTYPE_ComboBox, FTEDIALOG_ITEM_Type));
         }},
        {"a graphic cell", {"Door"},
         [] {
             Feature* door = find("Door");
             door->dialog.checks.iCellType = 1;
             // The three checks start switched on, so the zeros found afterwards must come from
             // the update.
             door->dialog.checks.iColour = door->dialog.checks.iWeight = door->dialog.checks.iStyle = 1;
         },
         [&](FteDialog& t) {
             // The checks are read from the feature itself. The update clears them in the working
             // copy and hands them back to the feature, while the level check is left alone.
             const QXLIB_SYMBOLOGYCHECKS& c = find("Door")->dialog.checks;
             EXPECT_EQ(0, c.iColour);
             EXPECT_EQ(0, c.iWeight);
             EXPECT_EQ(0, c.iStyle);
             EXPECT_EQ(1, c.iLevel);
             for (Int32 id : {FTEDIALOG_ITEM_ColourCheck, FTEDIALOG_ITEM_WeightCheck, FTEDIALOG_ITEM_StyleCheck})
                 EXPECT_FALSE(t.enabled(RTYPE_ToggleButton, id)) << id;
             EXPECT_TRUE(t.enabled(RTYPE_ToggleButton, FTEDIALOG_ITEM_LevelCheck));
         }},
        {"a text style fixing the font", {"Label"},
         [] {
             Feature* label = find("Label");
             // Only the font bit is set, so the style takes over the font and its check goes to 0.
             // The width has no bit here and keeps its check at 1.
             label->dialog.required.iTextStyleDifferences = COMSYMB_TEXTSTYLE_FONT;
             label->dialog.checks.iTextFont = 1;
             label->dialog.checks.iTextWidth = 1;
         },
         [&](FteDialog&) {
             EXPECT_EQ(0, symbologyDialog.checks.iTextFont);
             EXPECT_EQ(1, symbologyDialog.checks.iTextWidth);   // the style leaves the size free
             // The cleared check also reaches the feature, not just the working copy.
             EXPECT_EQ(0, find("Label")->dialog.checks.iTextFont);
         }},
        {"nothing selected", {}, [] {},
         [&](FteDialog& t) {
             for (Int32 id : {FTEDIALOG_ITEM_Insert, FTEDIALOG_ITEM_InsertGroup, FTEDIALOG_ITEM_Cut,
                              FTEDIALOG_ITEM_Delete, FTEDIALOG_ITEM_Copy, FTEDIALOG_ITEM_Paste})
             {
                 EXPECT_FALSE(t.icon(id));
                 EXPECT_EQ(L"Nothing is selected", t.balloon(id)) << id;
             }
         }},
        {"no permission", {"Kerb"}, [] { gSettings.currentUser.iRights = 0; },
         [&](FteDialog& t) {
             // Kerb is selected, so the reason shown has to be the missing right and not an empty
             // selection.
             for (Int32 id : {FTEDIALOG_ITEM_Insert, FTEDIALOG_ITEM_InsertGroup, FTEDIALOG_ITEM_Cut,
                              FTEDIALOG_ITEM_Delete, FTEDIALOG_ITEM_Copy, FTEDIALOG_ITEM_Paste})
             {
                 EXPECT_FALSE(t.icon(id));
                 EXPECT_EQ(L"The Feature Table Editor is currently set to Read-Only", t.balloon(id)) << id;
             }
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Tearing down and setting up by hand gives each case new features and a new editor. The
        // framework's own final TearDown then matches the last SetUp.
        TearDown();
        SetUp();
        c.setUp();
        selectAndUpdate(c.rows);
        c.check(*this);
    }
}

// A custom order becomes a placement and a line for the key-in. With the six statements a to f the
// highest line is 3, so orders 1 to 3 give placement 1 at that line and 0 gives placement 0.
// Orders 4 and 9 lie past the limit and, like the negative ones, give placement 2 without a line.
TEST_F(FteDialog, KeyinPositionFollowsTheCustomOrder)
{
    select({"Kerb"});
    fteDialog_updateItems(editor, true);
    fteDialog_showOptions();
    // Kerb is a line, so dialog 4 opens; the spin box checked further down is an item of it.
    ASSERT_EQ(std::vector<Int32>{4}, openOptionDialogs());
    const struct
    {
        int    order, placement;
        double atLine;
    } cases[] = {{0, 0, -1}, {4, 2, -1}, {3, 1, 3}, {1, 1, 1}, {-1, 2, -1}, {-5, 2, -1}, {9, 2, -1}};
    for (const auto& c : cases)
    {
        std::strcpy(symbologyDialog.cKeyinA, "a;b;c;d;e;f");
        symbologyDialog.iCustomKeyinOrder = c.order;
        // Reset before each case so that a line left by the case before can't pass for a result.
        gSettings.dialog.feature.keyin.dAtLine = -1;
        // The key-in and the order were written into the working copy only, so the update must not
        // reload it from Kerb.
        fteDialog_updateItems(editor, false);
        EXPECT_EQ(c.placement, gSettings.dialog.feature.keyin.iPlacement) << c.order;
        EXPECT_EQ(c.atLine, gSettings.dialog.feature.keyin.dAtLine) << c.order;
    }

    // the line's spin box ends at the last statement but two
    RawItemHdr* spin = mdlDialog_itemGetByTypeAndId(mdlDialog_find(4, nullptr), RTYPE_SpinBox,
                                                    FTEDIALOG_ITEM_KeyinLine, 0)->rawItemP;
    // The limit is the number of statements less 3: six statements give 3 and nine give 6.
    const struct
    {
        const char* keyin;
        double      maximum;
    } spins[] = {{"a;b;c;d;e;f", 3}, {"a;b;c;d;e;f;g;h;i", 6}};
    for (const auto& c : spins)
    {
        std::strcpy(symbologyDialog.cKeyinA, c.keyin);
        // Order 1 is within range for both key-ins and selects the placement that uses the line.
        symbologyDialog.iCustomKeyinOrder = 1;
        fteDialog_updateItems(editor, false);
        double maximum = -1;
        bool   set = false;
        ASSERT_EQ(SUCCESS, mdlDialog_spinBoxGetInfo(nullptr, &maximum, nullptr, &set, spin));
        EXPECT_TRUE(set) << c.keyin;
        EXPECT_EQ(c.maximum, maximum) << c.keyin;
    }
}

// One run of bytes is shown in three forms: words in rows of eight, hex digits and plain text. The
// cases cover no data, an odd count, and a row position at and past the end.
TEST_F(FteDialog, UserDataShowsAsWordsHexAndText)
{
    MSDialog* o = openTextPage();
    ASSERT_NE(nullptr, o);
    auto shownText = [o] {
        // The buffer is cleared and one character shorter is asked for, which leaves room for the
        // terminator. Even the longest hex form, under 510 digits, fits.
        MSWChar text[600] = {};
        mdlDialog_itemGetValue(nullptr, nullptr, text, o, indexIn(o, RTYPE_MLText, 40429), 599);
        return std::wstring(text);
    };
    auto& props = gSettings.dialog.fte.props;
    const DICTIONARY_SETTINGS_FTE_PROPS saved = props;
    // One full row is 8 words or 16 bytes, so 17 bytes put exactly one byte into a second row.
    std::vector<UInt8> counting(17);
    for (size_t i = 0; i < counting.size(); ++i)
        counting[i] = UInt8(i);
    const struct
    {
        const char*        what;
        std::vector<UInt8> bytes;
        // Rows count from 0. With 16 bytes row 1 would begin at byte 16, past the end, so the
        // position falls back to 0. With 17 bytes row 1 holds that one byte, 0x10, and stays.
        int                row, rowAfter;
        std::string        hex, text;
        // The low byte comes first: 0x41 and 0x42 give 0x4241, and 0 and 0x7F give 0x7F00. A last
        // byte without a partner fills the low half, so C gives 0x43. Words past the data are 0.
        std::vector<int>   words;
    } cases[] = {
        {"none", {}, 0, 0, "", "", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"odd count", {'A', 'B', 0, 0x7F, 'C'}, 0, 0, "4142007F43", "AB..C", {0x4241, 0x7F00, 0x43, 0, 0, 0, 0, 0}},
        {"row past the end steps back", std::vector<UInt8>(counting.begin(), counting.begin() + 16), 1, 0,
         "000102030405060708090A0B0C0D0E0F", "................",
         {0x100, 0x302, 0x504, 0x706, 0x908, 0xB0A, 0xD0C, 0xF0E}},
        {"second row", counting, 1, 1, "000102030405060708090A0B0C0D0E0F10", std::string(17, '.'),
         {0x10, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
        std::memset(r.cUserData, 0xEE, sizeof r.cUserData);   // nothing past the count may show
        std::copy(c.bytes.begin(), c.bytes.end(), r.cUserData);
        r.iUserDataLength = Int32(c.bytes.size());
        symbologyDialog.checks.iUserData = 1;   // the contents switch needs the user-data switch
        symbologyDialog.checks.iUserDataContents = 1;
        props.iUserDataRow = c.row;
        fteDialog_updateItems(editor, false);
        EXPECT_EQ(c.rowAfter, props.iUserDataRow);
        EXPECT_EQ(Int32(c.bytes.size()), props.iUserDataByteCount);
        EXPECT_EQ(c.hex, props.cUserDataHexA);
        // Bytes that are not printable, such as 0 and 0x7F, appear as dots, so the text is as long
        // as the data.
        EXPECT_EQ(c.text, props.cUserDataAsciiA);
        EXPECT_EQ(c.words, std::vector<int>(props.iUserDataWords, props.iUserDataWords + 8));
        // the text item shows the form the entry type asks for
        for (int type : {0, 1})
        {
            props.iUserDataEntryType = type;
            fteDialog_updateItems(editor, false);
            const std::string& form = type == 0 ? c.text : c.hex;
            // The characters can be widened one by one because both forms hold plain ASCII only.
            EXPECT_EQ(std::wstring(form.begin(), form.end()), shownText()) << type;
        }
        props.iUserDataEntryType = 0;
    }

    // the longest data: the text whole, the stored hex in whole bytes
    symbologyDialog.required.iUserDataLength = 255;
    std::memset(symbologyDialog.required.cUserData, 0xAB, 255);
    fteDialog_updateItems(editor, false);
    EXPECT_EQ(std::string(255, '.'), props.cUserDataAsciiA);
    std::string hex;
    // 255 bytes would need 510 digits, but the stored form ends at 127 bytes or 254 digits, so no
    // byte is cut in half.
    for (int i = 0; i < 127; ++i)
        hex += "AB";
    EXPECT_EQ(hex, props.cUserDataHexA);
    props = saved;
}

// Follows data both ways: a selection fills the working copy, and each update gives the checks,
// but no other field, back to the single selected feature.
TEST_F(FteDialog, WorkingCopyFollowsTheSelectionAndReturnsItsChecks)
{
    // the last selected row fills the working copy
    selectAndUpdate({"Kerb", "Centre Line"});
    EXPECT_STREQ("Centre Line", symbologyDialog.cNameA);

    // the one ordinary feature selected gets the working copy's checks back at every update
    selectAndUpdate({"Kerb"});
    // The check must start at 1, or the 0 expected below would prove nothing.
    ASSERT_EQ(1, find("Kerb")->dialog.checks.iWeight);
    symbologyDialog.checks.iWeight = 0;
    std::strcpy(symbologyDialog.cNameA, "Renamed");
    fteDialog_updateItems(editor, false);
    EXPECT_EQ(0, find("Kerb")->dialog.checks.iWeight);
    EXPECT_STREQ("Kerb", find("Kerb")->dialog.cNameA);   // only the checks, not the rest

    // hiding comes from the feature's flags
    const struct
    {
        UInt32 flags;
        // The rows depend on their order: the last one has no hide flag and expects mode 2, which
        // the row before it has left behind.
        int    hide, mode, separate;
    } flags[] = {{QXFEATURE_FLAG_HiddenInShortMenu, 1, 0, 0},
                 {QXFEATURE_FLAG_HiddenInDraft, 1, 1, 0},
                 {QXFEATURE_FLAG_HiddenInDraftAndConform | QXFEATURE_FLAG_SeparateMenu, 1, 2, 1},
                 {0, 0, 2, 0}};   // no hide flag keeps the mode
    for (const auto& f : flags)
    {
        Feature* kerb = find("Kerb");
        // The hide and separate menu bits are cleared before the case's own are set, so no flag
        // carries over from the row before.
        kerb->iFlags = (kerb->iFlags & ~(QXFEATURE_FLAG_Hidden | QXFEATURE_FLAG_SeparateMenu)) | f.flags;
        fteDialog_updateItems(editor, true);
        EXPECT_EQ(f.hide, gSettings.dialog.fte.draft.iHide) << f.flags;
        EXPECT_EQ(f.mode, gSettings.dialog.fte.draft.iHiddenMode) << f.flags;
        EXPECT_EQ(f.separate, gSettings.dialog.fte.draft.iSeparateMenu) << f.flags;
    }
}

// Saves an edited description twice, with the right to edit and without it. Only the first may
// reach the feature and mark its table.
TEST_F(FteDialog, SavingCommitsOnlyWithPermission)
{
    selectAndUpdate({"Centre Line"});
    std::strcpy(symbologyDialog.cDescrA, "Road centre");
    ASSERT_EQ(QX_SUCCESS, fteDialog_saveChanges());
    EXPECT_STREQ("Road centre", find("Centre Line")->dialog.cDescrA);
    EXPECT_EQ("ROADS", modifiedTables());

    TearDown();
    SetUp();
    // The right is taken away only after the new set-up, so that opening the editor is not
    // affected.
    gSettings.currentUser.iRights = 0;
    selectAndUpdate({"Door"});
    std::strcpy(symbologyDialog.cDescrA, "Front door");
    // The call reports success although nothing is written, so the status alone doesn't tell
    // whether the edit was kept.
    ASSERT_EQ(QX_SUCCESS, fteDialog_saveChanges());
    EXPECT_STREQ("", find("Door")->dialog.cDescrA);
    EXPECT_EQ("", modifiedTables());
    // the update with reload that follows puts the feature back into the working copy
    EXPECT_STREQ("", symbologyDialog.cDescrA);

    // nothing selected: nothing happens
    select({});
    EXPECT_EQ(QX_SUCCESS, fteDialog_saveChanges());
}

// the working copy goes back only into the feature it was loaded from
TEST_F(FteDialog, SavingCommitsIntoTheLoadedFeatureOnly)
{
    struct Case
    {
        const char*              what;
        std::vector<std::string> loadFrom, saveWith;
    } cases[] = {
        {"two rows: the copy is the last one's", {"Door", "Label"}, {"Door", "Label"}},
        {"the loaded row no longer selected", {"Label"}, {"Door"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        selectAndUpdate(c.loadFrom);
        const std::string loaded = symbologyDialog.cNameA;
        std::strcpy(symbologyDialog.cDescrA, "edited");
        // Selects without an update, so the working copy still holds the feature loaded before and
        // its edit.
        select(c.saveWith);
        ASSERT_EQ(QX_SUCCESS, fteDialog_saveChanges());
        for (const std::string& name : {std::string("Door"), std::string("Label")})
        {
            ASSERT_NE(nullptr, find(name.c_str())) << name;   // no feature renamed onto another
            // A feature receives the edit only if it was the one loaded and is still among the
            // selected rows.
            const bool intoThis = name == loaded &&
                                  std::find(c.saveWith.begin(), c.saveWith.end(), name) != c.saveWith.end();
            EXPECT_STREQ(intoThis ? "edited" : "", find(name.c_str())->dialog.cDescrA) << name;
        }
    }
}

// Entries are looked up by search id, and the menus are refreshed by hand after each change, since
// setting a right or a selection directly does not update them.
TEST_F(FteDialog, MenuEntriesFollowSelectionPermissionAndState)
{
    // The menus have to be inserted before the menu bar can be searched for their entries.
    ASSERT_EQ(QX_SUCCESS, fteResources_insertMenus(editor));
    RawItemHdr* bar = mdlDialog_itemGetByTypeAndId(editor, RTYPE_MenuBar, FTEDIALOG_ITEM_MenuBar, 0)->rawItemP;
    auto entry = [bar](Int32 menuId, Int32 searchId) {
        MenuRef* menu = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, menuId);
        EXPECT_NE(nullptr, menu) << menuId;
        return std::make_pair(menu, menu ? mdlDialog_menuBarFindItem(menu, searchId) : -1);
    };
    // An entry that can't be found counts as off, just like a disabled one.
    auto on = [&](Int32 menuId, Int32 searchId) {
        auto [menu, index] = entry(menuId, searchId);
        return index >= 0 && hostTesting::menuItemIsEnabled(menu, index);
    };
    struct Case
    {
        std::vector<std::string> rows;
        // Merging needs two or more rows and no group among them. Moving looks at siblings for a
        // single row: Kerb, the first, can only go down and Kerb Dashed, the last, only up. With
        // two rows both directions are on, although Kerb is a first sibling.
        bool edit, merge, moveUp, moveDown;
    } const cases[] = {
        {{"Kerb", "Centre Line"}, true, true, true, true},
        {{"Kerb", "Centre Line"}, false, false, false, false},
        {{"Kerbs", "Centre Line"}, true, false, true, true},   // a group among them
        {{"Kerb"}, true, false, false, true},                  // first of its siblings
        {{"Kerb Dashed"}, true, false, true, false},           // last of its siblings
        {{"ROADS"}, true, false, false, false},                // a table root
    };
    for (const Case& c : cases)
    {
        gSettings.currentUser.iRights = c.edit ? UInt32(USERS_RIGHT_EditStandard) : 0u;
        select(c.rows);
        fteDialog_updateMenuBar(editor);
        const std::string what = c.rows[0] + (c.edit ? " edit" : " read-only");
        EXPECT_EQ(c.merge, on(FTEDIALOG_MENU_Edit, 33684)) << what;
        EXPECT_EQ(c.moveUp, on(FTEDIALOG_MENU_Move, 33681)) << what;
        // Two entries of the move menu go upwards and must follow the same rule.
        EXPECT_EQ(c.moveUp, on(FTEDIALOG_MENU_Move, 33679)) << what;
        EXPECT_EQ(c.moveDown, on(FTEDIALOG_MENU_Move, 33682)) << what;
    }

    // undo all only while a loaded table is modified
    gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
    select({"Kerb"});
    fteDialog_updateMenuBar(editor);
    EXPECT_FALSE(on(FTEDIALOG_MENU_Edit, 33687));
    // The table is marked directly, without an edit, because the entry depends on the mark alone.
    table(1)->biModified = 1;
    fteDialog_updateMenuBar(editor);
    EXPECT_TRUE(on(FTEDIALOG_MENU_Edit, 33687));

    // the cell-level mark shows the switch only to an editor
    gSettings.dialog.prompts.disabled.iCheckCellLevels = 1;
    fteDialog_updateMenuBar(editor);
    auto [options, cellLevels] = entry(FTEDIALOG_MENU_Options, FTEDIALOG_MENUITEM_CellLevelCheck);
    // The setting is stored as a disabled prompt: with 1 the entry carries mark 2, with 0 it
    // carries mark 1.
    EXPECT_EQ(2, mdlDialog_textPDMItemGetMark(options, cellLevels));
    gSettings.dialog.prompts.disabled.iCheckCellLevels = 0;
    fteDialog_updateMenuBar(editor);
    EXPECT_EQ(1, mdlDialog_textPDMItemGetMark(options, cellLevels));
}

// The filter controls share the toolbar's row, so they appear only if enough width is left after
// the last icon. F is that width in dialog units: from 18 the box, the mode and the text appear,
// and from 72 the clear icon as well.
TEST_F(FteDialog, FilterControlsNeedTheirRoom)
{
    const int iconWidth = mdlDialog_toDCoord(editor, FTEDIALOG_ICON_PIXELS);
    const int height = mdlDialog_toPixels(editor, 600);
    // The window is first made wide enough for the toolbar to be laid out, because the end of the
    // Sort icon is measured next.
    fteDialog_resize(editor, mdlDialog_toPixels(editor, 400), height);
    Sextent last{};
    ASSERT_NE(nullptr, qxDialog_itemGetExtent(editor, FTEDIALOG_ITEM_Sort, RTYPE_IconCmd, &last));
    const int toolbarEnd = last.x + iconWidth + 12;

    // The values lie on both sides of each limit, 17 and 18 as well as 71 and 72.
    for (int room : {4, 17, 18, 40, 50, 71, 72, 150})
    {
        const int pixels = mdlDialog_toPixels(editor, toolbarEnd + 6 + room);
        fteDialog_resize(editor, pixels, height);
        // A window has whole pixels, so converting back can give a slightly different width than
        // asked for. The limits are tested against this value, not against room.
        const int F = mdlDialog_toDCoord(editor, pixels) - (toolbarEnd + 6);
        const bool filter = F >= 18;
        EXPECT_EQ(filter, shown(RTYPE_GroupBox, FTEDIALOG_ITEM_FilterBox)) << F;
        EXPECT_EQ(filter, shown(RTYPE_OptionButton, FTEDIALOG_ITEM_FilterMode)) << F;
        EXPECT_EQ(filter, shown(RTYPE_Text, FTEDIALOG_ITEM_FilterText)) << F;
        EXPECT_EQ(F >= 72, shown(RTYPE_IconCmd, FTEDIALOG_ITEM_FilterClear)) << F;
        // At F = 71 the text gets 71 - 42 = 29 units. At 72 the clear icon comes in and leaves 72
        // - 60 = 12, so the text shrinks as the window grows.
        const int width = F >= 72 ? F - 60 : F - 42;   // 18 more without the clear icon
        // From 18 up to 42 the box is shown but the formula leaves no positive width, so there is
        // nothing to compare.
        if (!filter || width <= 0)
            continue;
        Sextent text{};
        qxDialog_itemGetExtent(editor, FTEDIALOG_ITEM_FilterText, RTYPE_Text, &text);
        EXPECT_EQ(width, text.width) << F;
    }
}

TEST_F(FteDialog, ClearingTheFilterEmptiesItAndDisablesItsIcon)
{
    RawItemHdr* box = fteDialog_getListBoxP();
    // The row count without a filter, which the list must return to once the filter is cleared.
    const int all = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(box));
    // The text goes straight into the settings, as if it had been typed. The update then enables
    // the clear icon, and clearing must disable it again without a further update by the test.
    std::strcpy(gSettings.dialog.fte.filter.cStringFilterA, "Kerb");
    fteDialog_updateItems(editor, false);
    ASSERT_TRUE(enabled(RTYPE_IconCmd, FTEDIALOG_ITEM_FilterClear));

    EXPECT_EQ(QX_SUCCESS, fteDialog_clearFilter());
    EXPECT_STREQ("", gSettings.dialog.fte.filter.cStringFilterA);
    EXPECT_EQ(all, mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(box)));
    EXPECT_FALSE(enabled(RTYPE_IconCmd, FTEDIALOG_ITEM_FilterClear));
}

// The feature's type picks the option dialog and its tab page. A line has two possible dialogs, 4
// and 8, depending on whether shapes are checked as linear. A separator has none, written as 0 in
// the table.
TEST_F(FteDialog, EachFeatureTypeOpensItsOptionDialog)
{
    const struct
    {
        int   type;
        bool  shapesAsLinear;
        Int32 dialog, tabPage;
    } cases[] = {
        {QXFEATURE_TYPE_Cell, false, 2, 42320},      {QXFEATURE_TYPE_Linear, false, 4, 42321},
        {QXFEATURE_TYPE_Linear, true, 8, 42322},     {QXFEATURE_TYPE_Dimension, false, 48, 42328},
        {QXFEATURE_TYPE_Hatch, false, 10, 42329},    {QXFEATURE_TYPE_Separator, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        // Dialogs of the case before are closed first, because the check expects exactly one to be
        // open.
        dialog_closeOptionWindows(false);
        gSettings.config.bCheckShapesAsLinear = c.shapesAsLinear;
        // Set to 0 so that the 5 expected below must have been written while the options opened.
        gSettings.dialog.feature.keyin.iKeyinTools = 0;
        // The type is changed in the feature, and the following reload carries it into the working
        // copy from which the dialog is chosen.
        find("Centre Line")->dialog.iType = c.type;
        selectAndUpdate({"Centre Line"});
        EXPECT_EQ(QX_SUCCESS, fteDialog_showOptions());
        // Starts at -1, so the page compared below must have been filled in by the call.
        int page = -1;
        MSDialog* options = fteDialog_getFeatureOptions(&page);
        if (c.dialog == 0)
        {
            EXPECT_EQ(nullptr, options) << c.type;
            continue;
        }
        EXPECT_EQ(std::vector<Int32>{c.dialog}, openOptionDialogs()) << c.type;
        EXPECT_EQ(mdlDialog_find(c.dialog, nullptr), options);
        EXPECT_EQ(c.tabPage, page);
        EXPECT_EQ(5, gSettings.dialog.feature.keyin.iKeyinTools);
        MSWChar title[128] = {};
        mdlWindow_titleGet(title, 128, options);
        EXPECT_STREQ(L"Options for: 'Centre Line'", title);
    }

    // a group opens nothing
    select({"Kerbs"});
    fteDialog_showOptions();
    EXPECT_TRUE(openOptionDialogs().empty());

    // the cell browse needs the permission
    gSettings.currentUser.iRights = 0;
    EXPECT_EQ(QX_ERROR, fteDialog_browseCell());
}

// The editor keeps the read-only state it was opened with while the manager refreshes, even though
// the manager's own option says otherwise. Only with the editor closed does that option take over.
TEST_F(FteDialog, ManagerRefreshKeepsTheReadOnlyOfTheOpening)
{
    UInt8 locked = 1;
    // With a pointer the call sets the state, here to read-only, against the manager's option set
    // to 0 on the next line.
    fteDialog_openedReadOnly(&locked);
    gSettings.dialog.ftm.biOpenReadOnly = 0;
    ftmDialog_updateDialog(nullptr, false);
    EXPECT_TRUE(fteDialog_openedReadOnly(nullptr));
    // Feature editing follows the editor's state, so it stays off as well.
    EXPECT_FALSE(tools_allowFeatureEdit());

    // with the editor closed the manager's option holds again
    closeEditor();
    ftmDialog_updateDialog(nullptr, false);
    EXPECT_FALSE(fteDialog_openedReadOnly(nullptr));
}

TEST_F(FteDialog, MultiSetHighlightsWhatDiffersUntilChanged)
{
    // dialog 55 is the multi-set dialog's; the editor's items serve to show the rule here
    MSColorPalette* ownPalette = gSettings.colourPalette ? nullptr : mdlColorPal_create(16);
    if (ownPalette)
        gSettings.colourPalette = ownPalette;
    FTE_MULTISET_FLAGS flags = {};
    flags[FTESET_ROW_Level] = flags[FTESET_ROW_Colour] = 1;
    flags[FTESET_DIFFERS_Level] = 1;
    // The flags of each kind follow the row order, so the slot after Level belongs to Colour.
    flags[FTESET_DIFFERS_Level + 1] = 1;
    flags[FTESET_CHANGED_Level + 1] = 1;   // the colour was changed
    symbologyDialog.checks.iLevel = 1;
    symbologyDialog.checks.iColour = 0;
    ASSERT_EQ(QX_SUCCESS, fteSet_updateItems(editor, &symbologyDialog, flags));
    auto colourOf = [&](UInt32 type, Int32 id) { return mdlDialog_itemGetTextColor(editor, index(type, id)); };
    // Level differs and was not changed, so it takes palette entry 4. Colour differs too, but its
    // changed flag turns the highlight off and it takes entry 0.
    EXPECT_EQ(mdlColorPal_getColorDescr(gSettings.colourPalette, 4), colourOf(RTYPE_ComboBox, FTEDIALOG_ITEM_Level));
    EXPECT_EQ(mdlColorPal_getColorDescr(gSettings.colourPalette, 0), colourOf(RTYPE_ComboBox, FTEDIALOG_ITEM_Colour));
    EXPECT_TRUE(shown(RTYPE_ComboBox, FTEDIALOG_ITEM_Level));
    EXPECT_FALSE(shown(RTYPE_ComboBox, FTEDIALOG_ITEM_Colour));   // its check is off
    EXPECT_FALSE(shown(RTYPE_ToggleButton, FTEDIALOG_ITEM_WeightCheck));   // row not offered
    EXPECT_FALSE(shown(RTYPE_GroupBox, FTEDIALOG_ITEM_DraftBox));

    // Without a dialog the call must fail. The two checks after it confirm that the editor is not
    // mistaken for the multi-set dialog, of which none is open.
    EXPECT_EQ(QX_ERROR, fteSet_updateItems(nullptr, &symbologyDialog, flags));
    EXPECT_FALSE(fteSet_isDialog(editor));
    EXPECT_EQ(nullptr, fteSet_getDialog());
    if (ownPalette)
    {
        mdlColorPal_destroy(ownPalette);
        gSettings.colourPalette = nullptr;
    }
}

// Each case writes a state into the Label feature, opens the text page and checks both the
// corrected working copy and the items. Where one setting rules out another, the dependent check
// is switched off and its items follow.
TEST_F(FteDialog, TextRulesShowAndAllowTheOptionItems)
{
    struct Case
    {
        const char*           what;
        std::function<void(QXLIB_SYMBOLOGYDIALOG&)> setUp;
        std::function<void(FteDialog&, MSDialog*)>  check;
    } const cases[] = {
        {"the style fixes the font",
         [](QXLIB_SYMBOLOGYDIALOG& d) {
             d.required.iTextStyleDifferences = COMSYMB_TEXTSTYLE_FONT;
             d.checks.iTextFont = 1;
         },
         [](FteDialog& t, MSDialog* o) {
             EXPECT_EQ(0, symbologyDialog.checks.iTextFont);
             // The font has two items, a text field and a combo box, and both must be hidden and
             // disabled.
             for (auto [type, id] : {std::pair<UInt32, Int32>{RTYPE_Text, 36204}, {RTYPE_ComboBox, 38001}})
             {
                 EXPECT_FALSE(t.shownIn(o, type, id)) << id;
                 EXPECT_FALSE(t.enabledIn(o, type, id)) << id;
             }
             // The toggle itself is disabled too, so the font check can't be switched on again
             // while the style decides it.
             EXPECT_FALSE(t.enabledIn(o, RTYPE_ToggleButton, 35014));
         }},
        {"the font is the feature's own",
         [](QXLIB_SYMBOLOGYDIALOG& d) { d.checks.iTextFont = 1; },
         [](FteDialog& t, MSDialog* o) {
             EXPECT_EQ(1, symbologyDialog.checks.iTextFont);
             EXPECT_TRUE(t.shownIn(o, RTYPE_ComboBox, 38001));
             EXPECT_TRUE(t.enabledIn(o, RTYPE_ComboBox, 38001));
             EXPECT_TRUE(t.enabledIn(o, RTYPE_ToggleButton, 35014));
         }},
        {"an override colour nobody set follows the colour",
         [](QXLIB_SYMBOLOGYDIALOG& d) {
             d.checks.iColour = d.checks.iTextColour = 1;
             d.required.iColour = 6;
             d.required.iTextColour = 9;
             // With this at 0 the override counts as never set by the user, so its 9 is replaced
             // by the feature's colour 6. The next case differs only in this flag and keeps the 9.
             d.required.iTextColourDiffers = 0;
         },
         [](FteDialog& t, MSDialog* o) {
             EXPECT_EQ(6, symbologyDialog.required.iTextColour);
             EXPECT_TRUE(t.shownIn(o, RTYPE_ComboBox, 38014));
         }},
        {"an override colour set stays",
         [](QXLIB_SYMBOLOGYDIALOG& d) {
             d.checks.iColour = d.checks.iTextColour = 1;
             d.required.iColour = 6;
             d.required.iTextColour = 9;
             d.required.iTextColourDiffers = 1;
         },
         [](FteDialog&, MSDialog*) { EXPECT_EQ(9, symbologyDialog.required.iTextColour); }},
        {"no colour check, no override",
         [](QXLIB_SYMBOLOGYDIALOG& d) {
             // The override depends on the colour check, so switching that off also clears the
             // override's check, hides its combo box and disables its toggle.
             d.checks.iColour = 0;
             d.checks.iTextColour = 1;
         },
         [](FteDialog& t, MSDialog* o) {
             EXPECT_EQ(0, symbologyDialog.checks.iTextColour);
             EXPECT_FALSE(t.shownIn(o, RTYPE_ComboBox, 38014));
             EXPECT_FALSE(t.enabledIn(o, RTYPE_ToggleButton, 35120));
         }},
        {"a fill colour only for a filled fill",
         [](QXLIB_SYMBOLOGYDIALOG& d) {
             d.checks.iFill = d.checks.iFillColour = 1;
             d.required.iFilled = 0;
         },
         [](FteDialog& t, MSDialog* o) {
             EXPECT_EQ(0, symbologyDialog.checks.iFillColour);
             // The fill's own combo box stays visible, because an unfilled state is still a fill
             // setting. Only the colour that goes with a filled one is ruled out.
             EXPECT_TRUE(t.shownIn(o, RTYPE_ComboBox, 38003));
             EXPECT_FALSE(t.enabledIn(o, RTYPE_ToggleButton, 35045));
             EXPECT_FALSE(t.enabledIn(o, RTYPE_ComboBox, 38011));
         }},
        {"no string patterns, no match mode",
         [](QXLIB_SYMBOLOGYDIALOG& d) {
             d.checks.iTextString = 1;
             // With no patterns to match there is nothing for a wildcard level to act on, so the 2
             // set here must fall back to 0.
             d.checks.iTextMatch = 0;
             d.iTextWildcardLevel = 2;
         },
         [](FteDialog&, MSDialog*) { EXPECT_EQ(0, symbologyDialog.iTextWildcardLevel); }},
        {"a filled fill",
         [](QXLIB_SYMBOLOGYDIALOG& d) {
             d.checks.iFill = d.checks.iFillColour = 1;
             d.required.iFilled = 1;
         },
         [](FteDialog& t, MSDialog* o) {
             EXPECT_EQ(1, symbologyDialog.checks.iFillColour);
             EXPECT_TRUE(t.enabledIn(o, RTYPE_ComboBox, 38011));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // This must come before the page is opened: openTextPage selects Label and reloads the
        // working copy from it, and the rules are applied in that update.
        c.setUp(find("Label")->dialog);
        MSDialog* o = openTextPage();
        ASSERT_NE(nullptr, o);
        c.check(*this, o);
    }
}

} // namespace ftedialogtest
