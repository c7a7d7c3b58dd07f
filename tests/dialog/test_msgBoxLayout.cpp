// The message-box layout over filled states: rows, widths and button placement.
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mdl.h"
#include "qxDialogMsgBoxHooks.h"

namespace {

// Opens message-box dialogs from the product's own resources, runs qxDialogMsgBoxHooks_layoutItems
// on them directly and checks the item extents and window size it leaves behind. The fixture's
// layout() helper opens a box, stores it in db and passes the fixture's state, so icon, labels and
// list model have to be set in state before the call. extent(), size() and w() then read from
// whichever box db holds, which is why expected widths are worked out after layout(). Expected
// values are in dialog coordinates.
const MdlResourceTable kLayoutResources = {QXLIB_DIALOG_msgBoxResources, QXLIB_DIALOG_msgBoxResourceCount};

class Layout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = hostTesting::attachApplication(L"MSGBOXTEST", &kLayoutResources);
        state = QXLIB_DIALOG_MsgBoxState{};
    }
    void TearDown() override
    {
        // Non-null only when a test stopped before destroying its own model; the model goes before
        // the application is unloaded.
        if (model)
            mdlListModel_destroy(model, true);
        hostTesting::unloadApplication(app, 0);
    }
    /* Opens the box, puts the message in and lays it out. */
    MSDialog* layout(Int32 id, const MSWChar* message, bool showToggle, bool modal)
    {
        db = mdlDialog_open(0, id);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_NE(nullptr, db);
        if (message)
        {
            DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, QXLIB_ITEMID_MsgBoxMessage, 0);
            mdlDialog_itemSetStringValue(db, item->itemIndex, message);
        }
        EXPECT_EQ(0, qxDialogMsgBoxHooks_layoutItems(db, message, showToggle, modal, &state));
        return db;
    }
    // Returns a reference into the open dialog's item, so it must not be read after that dialog is
    // closed. The item has to exist in the dialog.
    const Sextent& extent(UInt32 type, Int32 id) { return mdlDialog_itemGetByTypeAndId(db, type, id, 0)->extent; }
    /* The dialog's size in dialog coordinates. */
    std::pair<int, int> size()
    {
        BSIRect r{};
        mdlWindow_extentGet(&r, db);
        // The corners are inclusive, hence the + 1: a window from 0 to 377 is 378 wide. The sum is
        // done before the conversion to dialog coordinates.
        return {mdlDialog_toDCoord(db, r.corner.x - r.origin.x + 1), mdlDialog_toDCoord(db, r.corner.y - r.origin.y + 1)};
    }
    int w(const MSWChar* text) { return mdlDialog_toDCoord(db, mdlDialog_fontStringWidth(db, text)); }
    void fillModel(int rows)
    {
        model = mdlListModel_create(1);
        for (int i = 0; i < rows; ++i)
            mdlListModel_addRow(model, mdlListRow_create(model));
        // state only borrows the model; the fixture keeps the pointer and destroys it.
        state.listModel = model;
    }
    MdlDescP app = nullptr;
    MSDialog* db = nullptr;
    ListModel* model = nullptr;
    QXLIB_DIALOG_MsgBoxState state;
};

TEST_F(Layout, MessageRowsAndWidths)
{
    // one line in an OK/Cancel box: 330 + 48 wide, one row, then separator, OK and Cancel
    layout(QXLIB_DIALOGID_MsgBoxRadio, L"Proceed?", false, true);
    EXPECT_EQ(HOST_DIALOG_FONT_HEIGHT, extent(RTYPE_MLText, QXLIB_ITEMID_MsgBoxMessage).height);
    EXPECT_EQ(330, extent(RTYPE_MLText, QXLIB_ITEMID_MsgBoxMessage).width);
    // 18 + 12 + 24 + 12 = 66 units lie between the end of the one text row and the top of the
    // buttons; the window ends 24 below that top.
    const int Y = HOST_DIALOG_FONT_HEIGHT + 18 + 12 + 24 + 12;
    EXPECT_EQ(Y, extent(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxOK).y);
    EXPECT_EQ(378 - 78, extent(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxCancel).x);
    EXPECT_EQ(std::make_pair(378, Y + 24), size());
    mdlWindow_close(db, 0);

    // 25 lines show 20 rows; the text box is 420 wide before its field is placed
    std::wstring many;
    // 24 line breaks make 25 lines; the last line gets none, so no empty line is added at the end.
    for (int i = 0; i < 25; ++i)
        many += L"line " + std::to_wstring(i) + (i < 24 ? L"\n" : L"");
    layout(QXLIB_DIALOGID_MsgBoxText, many.c_str(), false, true);
    EXPECT_EQ(20 * HOST_DIALOG_FONT_HEIGHT, extent(RTYPE_MLText, QXLIB_ITEMID_MsgBoxMessage).height);
    EXPECT_EQ(420, size().first);
    mdlWindow_close(db, 0);

    // words wrap at the item's width: a long paragraph takes several rows
    std::wstring paragraph;
    // 300 characters without a line break, so additional rows can only come from wrapping.
    for (int i = 0; i < 60; ++i)
        paragraph += L"word ";
    layout(QXLIB_DIALOGID_MsgBoxRadio, paragraph.c_str(), false, true);
    int line = 0, column = 0;
    DialogItem* msg = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, QXLIB_ITEMID_MsgBoxMessage, 0);
    // Asks the text item itself where its last character landed. The line is zero-based, so line +
    // 1 rows are expected, and a line above 2 means at least four.
    ASSERT_EQ(SUCCESS, mdlDialog_mlTextGetLineCoords(&line, &column, db, msg->itemIndex, int(paragraph.size()) - 1));
    EXPECT_EQ((line + 1) * HOST_DIALOG_FONT_HEIGHT, msg->extent.height);
    EXPECT_GT(line, 2);
}

TEST_F(Layout, IconRadiosAndToggles)
{
    const struct
    {
        Int32 dialog;
        Int32 icon;
        std::vector<const MSWChar*> radios, toggles;
        Int32 firstItem;
        UInt32 firstType;
        int firstRow, lastItemRow;
        Int32 lastItem;
    } cases[] = {
        // an icon puts the first row at 54 + 12
        {QXLIB_DIALOGID_MsgBoxRadio, 7, {L"North", L"South"}, {}, QXLIB_ITEMID_MsgBoxRadio1, RTYPE_RadioButton, 66, 84,
         QXLIB_ITEMID_MsgBoxRadio1 + 1},
        // toggle labels 1 and 3: toggle 3 still takes a row of its own
        {QXLIB_DIALOGID_MsgBoxToggles, 0, {}, {L"One", L"", L"Three"}, QXLIB_ITEMID_MsgBoxToggle1, RTYPE_ToggleButton,
         HOST_DIALOG_FONT_HEIGHT + 30, HOST_DIALOG_FONT_HEIGHT + 48, QXLIB_ITEMID_MsgBoxToggle1 + 2},
    };
    for (const auto& c : cases)
    {
        // Starts from an empty state, so the radio labels and icon of the first case don't reach
        // the second.
        state = QXLIB_DIALOG_MsgBoxState{};
        state.iconId = c.icon;
        for (size_t k = 0; k < c.radios.size(); ++k)
            wcscpy(state.radioLabel[k], c.radios[k]);
        for (size_t k = 0; k < c.toggles.size(); ++k)
            wcscpy(state.toggleLabel[k], c.toggles[k]);
        layout(c.dialog, L"Choose", false, true);
        EXPECT_EQ(c.firstRow, extent(c.firstType, c.firstItem).y) << c.dialog;
        // Rows are 18 apart. Toggle 3 sits at font height + 48, one step below toggle 1, so the
        // empty second label takes no row; if it did, toggle 3 would be at + 66.
        EXPECT_EQ(c.lastItemRow, extent(c.firstType, c.lastItem).y) << c.dialog;
        mdlWindow_close(db, 0);
    }
}

TEST_F(Layout, ListRowsShown)
{
    // Six rows give a height of 72, seven give room for one row more than the list has, and forty
    // stop at twelve rows.
    const struct { int rows, height; } cases[] = {{6, 72}, {7, 8 * HOST_LIST_ROW_HEIGHT}, {40, 12 * HOST_LIST_ROW_HEIGHT}};
    for (const auto& c : cases)
    {
        fillModel(c.rows);
        layout(QXLIB_DIALOGID_MsgBoxListSelect, L"Pick rows", false, true);
        EXPECT_EQ(c.height, extent(RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox).height) << c.rows;
        // The box closes before its model is destroyed, and the pointer is cleared so that
        // TearDown doesn't destroy the model twice.
        mdlWindow_close(db, 0);
        mdlListModel_destroy(model, true);
        model = nullptr;
    }
}

TEST_F(Layout, PushButtonsInAColumnOrARow)
{
    // without a message: a column as wide as the widest button + 24
    state.button[0].label = L"Apply";
    state.button[1].label = L"Close all windows";
    layout(QXLIB_DIALOGID_MsgBoxPushButtons, nullptr, false, false);
    const int widest = w(L"Close all windows") + 30;
    EXPECT_EQ(widest + 24, size().first);
    const Sextent& first = extent(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxButton1);
    const Sextent& second = extent(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxButton1 + 1);
    // The outer parentheses keep the macro from splitting the braced lists at their commas.
    EXPECT_EQ((std::vector<int>{18, 18, widest, widest}), (std::vector<int>{first.x, second.x, first.width, second.width}));
    EXPECT_EQ(30, second.y - first.y);
    mdlWindow_close(db, 0);

    // with a message, two buttons and Cancel form a row; slot 3 is moved although unlabelled
    layout(QXLIB_DIALOGID_MsgBoxPushButtonsModal, L"Which one?", false, true);
    const int BW1 = w(L"Apply") + 30, BW2 = w(L"Close all windows") + 30;
    const Sextent& b1 = extent(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxButton1);
    const Sextent& b2 = extent(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxButton1 + 1);
    const Sextent& b3 = extent(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxButton1 + 2);
    const Sextent& cancel = extent(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxCancel);
    EXPECT_EQ((std::vector<int>{18, BW1 + 6}), (std::vector<int>{b1.x, b1.width}));
    EXPECT_EQ((std::vector<int>{18 + BW1 + 18, BW2 + 6}), (std::vector<int>{b2.x, b2.width}));
    // Slot 3 has no label, so its width is just the 6 units added to the other buttons too, yet it
    // still uses up a step of 18. With BW1 = 60 and BW2 = 100, the buttons start at 18, 96 and
    // 214, and Cancel at 232.
    EXPECT_EQ((std::vector<int>{b2.x + BW2 + 18, 6}), (std::vector<int>{b3.x, b3.width}));
    EXPECT_EQ(b2.x + BW2 + 36, cancel.x);
    EXPECT_EQ(w(L"Cancel") + 30, cancel.width);
    EXPECT_EQ(b1.y, cancel.y);
    const int BWc = w(L"Cancel") + 24;
    // 330 + 60 = 390 already exceeds 378, so 390 is the narrowest result; the button row decides
    // only when its sum is larger.
    EXPECT_EQ(std::max({378, BW1 + BW2 + 18 + BWc + 18 + 48, 330 + 60}), size().first);
}

} // namespace
