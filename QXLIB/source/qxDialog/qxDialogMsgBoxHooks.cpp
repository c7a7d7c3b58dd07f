/*
 * Lays out the product's message boxes and answers the host's messages for them, working from the
 * one state the openers fill. Creating the list box gives it a copy of the model; initializing the
 * dialog writes texts and values into its items and runs the layout, which works down from the
 * message and sets the size last. Releasing OK reads the items back into the state and ends the
 * run, while Cancel leaves the stored answers alone. Destroying the list hands back selection and
 * rows, so the state must not be refilled before the old box is gone.
 */
#include <algorithm>
#include <cwchar>
#include "qxDialog.h"
#include "qxDialogMsgBoxHooks.h"

/* Offsets and minimums of the layout, in dialog coordinates. */
#define LAYOUT_WIDTH          180
// Starting width of the message item, from which the dialog's width follows.
#define LAYOUT_MESSAGE_WIDTH  330
#define LAYOUT_TEXTBOX_WIDTH  450
// Limits the width in the message step alone: a message of 330 asks for 330 + 48 = 378 and gets
// it, while the text box's 450 + 48 = 498 becomes 420. Lists, labels and buttons that come later
// may still widen the dialog past this.
#define LAYOUT_MAX_WIDTH      420
#define LAYOUT_MAX_LINES      20
#define LAYOUT_ROW            18
// Least height of the top block when there is an icon, so that a short message does not let the
// next items run into it.
#define LAYOUT_ICON_HEIGHT    54

// Null and empty labels count alike as absent; the state holds both pointers and fixed arrays, and
// this serves either.
static bool isSet(const MSWChar* label)
{
    return label && label[0];
}

/* Layout values kept in one place while the steps run. */
struct Layout
{
    MSDialog* db;
    int       id;
    // W is the dialog's width so far, TW the message's width and Y the row for the next item. Each
    // step continues from what the earlier ones left, so their order in
    // qxDialogMsgBoxHooks_layoutItems cannot be changed freely.
    int       W = LAYOUT_WIDTH, TW = LAYOUT_MESSAGE_WIDTH, Y = 0;
    // Null when the dialog has no such item; the steps use that to tell the kinds of box apart.
    DialogItem* item(UInt32 type, Int32 itemId) const { return mdlDialog_itemGetByTypeAndId(db, type, itemId, 0); }
    int  width(const MSWChar* text) const { return mdlDialog_toDCoord(db, mdlDialog_fontStringWidth(db, text)); }
    // Callers that set just the row pass a null x. The row goes through a local because the move
    // call takes an address.
    void moveTo(UInt32 type, Int32 itemId, const Int16* x, int y) const
    {
        Int16 row = Int16(y);
        qxDialog_itemMove(db, itemId, type, x, &row);
    }
    void place(UInt32 type, Int32 itemId, int x, int y, int w) const
    {
        Int16 ex = Int16(x), ey = Int16(y), ew = Int16(w);
        qxDialog_itemMoveAndResize(db, itemId, type, &ex, &ey, &ew, nullptr);
    }
};

// Sizes the message to its text by asking the host on which line the last character falls. The
// text must already be in the item, so initDialog sets and synchronizes it before the layout.
static void layoutMessage(Layout& L, const MSWChar* message, bool isList)
{
    DialogItem* item = L.item(RTYPE_MLText, QXLIB_ITEMID_MsgBoxMessage);
    if (!message || !item)
        return;
    // Three lines are used for an empty text or when the host cannot tell.
    int lines = 3, line = 0, column = 0;
    size_t length = wcslen(message);
    if (length > 0 && mdlDialog_mlTextGetLineCoords(&line, &column, L.db, item->itemIndex, int(length - 1)) == SUCCESS)
        lines = std::clamp(line + 1, 1, LAYOUT_MAX_LINES);
    mdlDialog_mlTextSetInfo(L.db, item->itemIndex, lines);
    if (L.id == QXLIB_DIALOGID_MsgBoxText)
        L.TW = LAYOUT_TEXTBOX_WIDTH;
    // A list box's message gets its width in layoutList, once the width of the list is known.
    if (!isList)
    {
        Int16 width = Int16(L.TW);
        qxDialog_itemResize(L.db, QXLIB_ITEMID_MsgBoxMessage, RTYPE_MLText, &width, nullptr);
    }
    mdlDialog_mlTextScrollToRow(L.db, item->itemIndex, 0);
}

static void layoutList(Layout& L, const QXLIB_DIALOG_MsgBoxState* state)
{
    DialogItem* list = L.item(RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox);
    if (!state->listModel || !list)
        return;
    // The custom buttons start at this row, beside the column titles and label, while the list
    // itself starts below them.
    const int Y0 = L.Y;
    if (isSet(state->columnTitles))
        L.Y += 12;
    if (isSet(state->listLabel))
        L.Y += LAYOUT_ROW;
    const int LW = list->extent.width;
    int LWp = LW, BW = 0, buttons = 0;
    // The first label decides whether there is a button column at all; counting then goes on to
    // the first slot without one.
    if (isSet(state->listButton[0].label))
    {
        BW = std::max(72, L.width(state->listButton[0].label));
        for (buttons = 1; buttons < 4 && isSet(state->listButton[buttons].label); ++buttons)
            BW = std::max(BW, L.width(state->listButton[buttons].label));
        // The column is taken out of the list's own width: a list of 300 with buttons of 72
        // shrinks to 300 - 36 - 72 = 192, and the buttons stand at x 192 + 24 = 216, one every 24
        // rows.
        LWp = LW - 36 - BW;
        for (int k = 0; k < buttons; ++k)
            L.place(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxButton1 + k, LWp + 24, Y0 + 24 * k, BW);
        L.W = std::max(L.W, LWp + BW + 36);
    }
    else
        L.W = std::max(L.W, LW + 24);
    // The message follows the list but stays between 210 and 480: a list of 192 gives 159, raised
    // to 210, and one of 600 gives 567, cut to 480.
    Int16 messageWidth = Int16(std::min(std::max(LWp - 33, 210), 480));
    qxDialog_itemResize(L.db, QXLIB_ITEMID_MsgBoxMessage, RTYPE_MLText, &messageWidth, nullptr);
    // Without buttons this centres the list: a width of 378 and a list of 300 give 189 - 150 = 39.
    const int X = L.W / 2 - LWp / 2 - BW / 2;
    L.place(RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, X, L.Y, LWp);
    int rows = mdlListModel_getRowCount(state->listModel);
    // Up to six rows the list keeps the size its resource gives it. Beyond that one spare row is
    // shown, to a limit of 12: 8 rows show 9, and 30 rows show 12.
    if (rows > 6)
        mdlDialog_listBoxSetRowsShown(list->rawItemP, std::min(rows + 1, 12));
    // The height is read after the row count has been set, since that call is what may change it.
    L.Y += list->extent.height + 6;
    if (state->multiSelect)
    {
        // For a list of 300 the second button goes to 6 + 150 - 24 = 132 and the third to 6 + 300
        // - 48 = 258.
        Int16 x1 = Int16(X), x2 = Int16(6 + LWp / 2 - 24), x3 = Int16(6 + LWp - 48);
        L.moveTo(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxSelectAll, &x1, L.Y);
        L.moveTo(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxSelectNone, &x2, L.Y);
        L.moveTo(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxInvert, &x3, L.Y);
        L.Y += LAYOUT_ROW;
    }
}

// Acts on the text box alone, and there only with a field label; without one initDialog hides the
// field, so no row is reserved.
static void layoutTextField(Layout& L, const QXLIB_DIALOG_MsgBoxState* state)
{
    if (L.id != QXLIB_DIALOGID_MsgBoxText || !isSet(state->textLabel))
        return;
    const int LBLW = L.width(state->textLabel);
    const int VW = std::max(150, L.width(state->textValue));
    int IW;
    if (state->textValue[0])
    {
        IW = VW + 30;
        // A field that fits leaves the width alone. Otherwise it is cut to 450 and the dialog
        // grows around it: a value 600 wide with a label of 80 gives a field of 450 and a width of
        // 450 + 80 + 36 = 566.
        if (IW + LBLW > L.W)
        {
            IW = std::min(IW, 450);
            L.W = IW + LBLW + 36;
        }
    }
    else
    {
        // An empty value says nothing about the width needed, so the field fills the message's
        // width. With TW 450 and a label of 80 it gets 402 - 80 - 30 = 292, and the dialog's width
        // is set to 408.
        IW = std::max(L.TW - 48, 150) - LBLW - 30;
        L.W = IW + LBLW + 36;
    }
    // The x is at least the label's width plus 18, which keeps room for the label to the left of
    // the field.
    L.place(RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField, std::max(LBLW + 18, L.W / 2 - IW / 2 - LBLW + 30), L.Y, IW);
    L.Y += 30;
}

/* The item of a button slot (0 to 3): the custom button, else the host's stand-ins. */
static Int32 slotItem(const Layout& L, int slot)
{
    if (L.item(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxButton1 + slot))
        return QXLIB_ITEMID_MsgBoxButton1 + slot;
    static const Int32 standIns[] = {-7, -8, -9, QXLIB_ITEMID_MsgBoxCancel};
    return standIns[slot];
}

static void layoutPushButtons(Layout& L, const MSWChar* message, bool modal, const QXLIB_DIALOG_MsgBoxState* state)
{
    int BWk[4] = {0, 0, 0, 0};
    int n = 0;
    // Counting ends at the first slot without a label, so a labelled button after a gap is not
    // measured.
    while (n < 4 && isSet(state->button[n].label))
    {
        BWk[n] = L.width(state->button[n].label) + 30;
        ++n;
    }
    // Cancel takes part when the box is modal and its dialog really has that item.
    const bool cancel = modal && L.item(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxCancel);
    L.Y += cancel ? 24 : 12;
    const int BWc = L.width(L"Cancel") + 24;
    const int count = n + (cancel ? 1 : 0);
    // total is the width of all buttons in one row with 18 between neighbours: buttons of 60 and
    // 70 give 60 + 70 + 18 = 148. maxBW serves the column arrangement.
    int total = BWk[0], maxBW = BWk[0];
    for (int k = 1; k < n; ++k)
    {
        total += BWk[k] + 18;
        maxBW = std::max(maxBW, BWk[k]);
    }
    if (cancel)
    {
        total += BWc + 18;
        maxBW = std::max(maxBW, BWc);
    }
    const int slots = std::min(count, 4);
    int x = 18, y = L.Y;
    // Without a message the buttons stand in one column, all as wide as the widest, and the
    // dialog's width is taken from them instead of from the message.
    if (!message)
    {
        L.W = maxBW + 24;
        for (int k = 0; k < slots; ++k, y += 30)
            L.place(RTYPE_PushButton, slotItem(L, k), x, y, std::max(maxBW, 48));
        // The loop leaves y one step below the last button; this returns it to that button's row.
        y -= 30;
    }
    else
    {
        // The row needs 48 more than its buttons and the message 60 more than its text: with total
        // 148 and TW 330 the width is at least 390.
        L.W = std::max({L.W, total + 48, L.TW + 60});
        for (int k = 0; k < slots; ++k)
        {
            // Each button starts 18 after the end of the one before: the first at 18, the second,
            // after one of 60, at 96.
            if (k > 0)
                x += BWk[k - 1] + 18;
            L.place(RTYPE_PushButton, slotItem(L, k), x, y, BWk[k] + 6);
        }
    }
    if (cancel)
        L.place(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxCancel, x + BWk[slots - 1] + 18, y, BWc + 6);
    L.Y += 6;
}

// Moves and sizes the items without changing the state, then sets the dialog's size and returns
// that call's result. initDialog calls it once the message text is in its item. showToggle is for
// boxes with a single toggle; modal decides how the separator and OK are treated.
int qxDialogMsgBoxHooks_layoutItems(MSDialog* db, const MSWChar* message, bool showToggle, bool modal,
                                    const QXLIB_DIALOG_MsgBoxState* state)
{
    if (!db || !state)
        return QX_ERROR;
    // Two values are given; W, TW and Y start from the defaults in the struct.
    Layout L{db, mdlDialog_getDialogId(db)};
    const bool isList = L.id == QXLIB_DIALOGID_MsgBoxListSelect || L.id == QXLIB_DIALOGID_MsgBoxListModify ||
                        L.id == QXLIB_DIALOGID_MsgBoxListModifyOK;
    /* 1, 2: the message and the icon */
    int H = 0;
    // Comes first because it sets TW and the message item's size, and both are read just below.
    layoutMessage(L, message, isList);
    if (message)
    {
        if (DialogItem* item = L.item(RTYPE_MLText, QXLIB_ITEMID_MsgBoxMessage))
        {
            H = item->extent.height + 18;
            L.W = std::min(std::max(L.W, L.TW + 48), LAYOUT_MAX_WIDTH);
        }
    }
    else
        H = 6;
    // A message 30 high gives 48, which an icon raises to 54, so the next item starts at 66
    // instead of 60.
    if (state->iconId)
        H = std::max(H, LAYOUT_ICON_HEIGHT);
    L.Y = H + 12;
    /* 3, 4: radios and toggles stack under it */
    if (L.id == QXLIB_DIALOGID_MsgBoxRadio)
        for (int k = 0; k < 4; ++k)
            if (isSet(state->radioLabel[k]))
            {
                // Radios without a label take no row, so the later ones move up: with labels 1 and
                // 3 set, radio 3 stands directly under radio 1.
                L.moveTo(RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + k, nullptr, L.Y);
                L.Y += LAYOUT_ROW;
            }
    if (L.item(RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1))
        for (int k = 0; k < 4; ++k)
            if (isSet(state->toggleLabel[k]))
            {
                L.moveTo(RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1 + k, nullptr, L.Y);
                L.Y += LAYOUT_ROW;
            }
    /* 5, 6: the list and the text field */
    if (isList)
        layoutList(L, state);
    layoutTextField(L, state);
    /* 7: the single toggle */
    if (showToggle)
    {
        bool anyRadio = false;
        for (const auto& label : state->radioLabel)
            anyRadio = anyRadio || isSet(label);
        if (anyRadio || isSet(state->toggleLabel[1]))
            L.Y += 36 + (state->listModel ? LAYOUT_ROW : 0);
        L.moveTo(RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1, nullptr, L.Y);
        L.Y += 12;
    }
    /* 8: separator and OK */
    DialogItem* separator = L.item(RTYPE_Separator, QXLIB_ITEMID_MsgBoxSeparator);
    // Modal boxes get the separator 24 below the content and OK another 12 below that; each step
    // is taken only if the item exists.
    if (modal)
    {
        if (separator)
        {
            L.Y += 24;
            L.moveTo(RTYPE_Separator, QXLIB_ITEMID_MsgBoxSeparator, nullptr, L.Y);
        }
        if (L.item(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxOK))
        {
            L.Y += 12;
            L.moveTo(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxOK, nullptr, L.Y);
        }
    }
    else if (isSet(state->button[0].label))
        L.moveTo(RTYPE_Separator, QXLIB_ITEMID_MsgBoxSeparator, nullptr, L.Y);
    else
    {
        // With no push buttons there is nothing to separate, so the line is hidden and its 24 rows
        // are given back.
        qxDialog_itemVisible(db, QXLIB_ITEMID_MsgBoxSeparator, RTYPE_Separator, false);
        L.Y -= 24;
    }
    /* 9: widths from labels */
    auto widen = [&L](const MSWChar* label) { L.W = std::max(L.W, L.width(label) + 78); };
    // A label needs its own width plus 78, so one of 400 asks for 478, and no upper limit applies
    // here. This must come before the buttons, because Cancel is placed from the final width.
    if (L.id == QXLIB_DIALOGID_MsgBoxToggles && isSet(state->toggleLabel[0]))
        for (int k = 1; k < 4; ++k)
            widen(state->toggleLabel[k]);
    if (L.id == QXLIB_DIALOGID_MsgBoxRadio && isSet(state->radioLabel[0]))
        for (const auto& label : state->radioLabel)
            widen(label);
    if (isSet(state->toggleLabel[0]))
        widen(state->toggleLabel[0]);
    /* 10, 11: the push buttons */
    const bool pushButtonBox = L.id == QXLIB_DIALOGID_MsgBoxPushButtons || L.id == QXLIB_DIALOGID_MsgBoxPushButtonsModal;
    // Just the two push button boxes arrange custom buttons here; the others fall through to OK
    // and Cancel.
    if (pushButtonBox && isSet(state->button[0].label))
        layoutPushButtons(L, message, modal, state);
    else
    {
        L.moveTo(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxOK, nullptr, L.Y);
        // Cancel sits on OK's row with its left edge 78 from the right side: a width of 378 puts
        // it at 300.
        Int16 x = Int16(L.W - 78);
        L.moveTo(RTYPE_PushButton, QXLIB_ITEMID_MsgBoxCancel, &x, L.Y);
    }
    /* 12: the dialog's size */
    return qxDialog_setSize(db, mdlDialog_toPixels(db, L.W), mdlDialog_toPixels(db, L.Y + 24));
}

/* ---- hooks ---- */

#include "mdlResource.h"
#include "qxDebug.h"
#include "qxListBox.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"

// A reference, not a copy: when runModal assigns an outer box's state back, the hooks see it at
// once.
static QXLIB_DIALOG_MsgBoxState& S = QXLIB_DIALOG_msgBoxState;

// Publishes the hooks once; openers may call it every time. The flag lives in the shared state, so
// clearing that state as a whole would publish them again.
void qxDialogMsgBoxHooks_install()
{
    if (S.hooksPublished)
        return;
    // The hooks take different message types and are cast to one pointer type, so the compiler
    // cannot notice a hook paired with the wrong id.
    static const DialogHookInfo hooks[] = {
        {QXLIB_HOOKID_MsgBox, reinterpret_cast<PFDialogHook>(qxDialogMsgBoxHooks_msgBox)},
        {QXLIB_HOOKID_MsgBoxItems, reinterpret_cast<PFDialogHook>(qxDialogMsgBoxHooks_msgBoxItems)},
        {QXLIB_HOOKID_MsgBoxListBox, reinterpret_cast<PFDialogHook>(qxDialogMsgBoxHooks_msgBoxListBox)},
        {QXLIB_HOOKID_MsgBoxTree, reinterpret_cast<PFDialogHook>(qxDialogMsgBoxHooks_msgBoxTree)},
    };
    // The count must match the number of entries in the table.
    mdlDialog_hookPublish(4, hooks);
    S.hooksPublished = true;
}

static void hide(MSDialog* db, UInt32 type, Int32 id)
{
    qxDialog_itemVisible(db, id, type, false);
}

static void setLabel(MSDialog* db, UInt32 type, Int32 id, const MSWChar* label)
{
    if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0))
        mdlDialog_itemSetLabel(db, item->itemIndex, label);
}

// Item number k belongs to slot k, and the item hook uses the same arithmetic to find the
// callback. Dialogs without these items are skipped, and a slot without a label hides its item.
static void initButtons(MSDialog* db, const QXLIB_DIALOG_PushButton (&slots)[4])
{
    for (int k = 0; k < 4; ++k)
    {
        const QXLIB_DIALOG_PushButton& b = slots[k];
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, QXLIB_ITEMID_MsgBoxButton1 + k, 0);
        if (!item)
            continue;
        if (!isSet(b.label))
        {
            mdlDialog_itemHide(db, item->itemIndex, false);
            continue;
        }
        mdlDialog_itemSetLabel(db, item->itemIndex, b.label);
        mdlDialog_pushButtonSetInfo(item->rawItemP, b.cmdNumber, b.cmdSource, false);
        mdlDialog_pushButtonSetIcon(item->rawItemP, b.iconType, b.iconId, b.owner, false);
    }
}

// Carries the state into the new dialog. The message goes in first, then the layout runs, then
// values and labels are set and unused items hidden.
static void initDialog(MSDialog* db, Int32 id)
{
    // An empty title leaves the one the dialog already has.
    if (S.title[0])
        mdlWindow_titleSet(db, S.title);
    if (isSet(S.message))
    {
        if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, QXLIB_ITEMID_MsgBoxMessage, 0))
        {
            mdlDialog_itemSetStringValue(db, item->itemIndex, S.message);
            // The layout counts the lines of the text in the item, so the item must be up to date
            // before it runs.
            mdlDialog_itemsSynch(db);
        }
    }
    else
        hide(db, RTYPE_MLText, QXLIB_ITEMID_MsgBoxMessage);

    const bool modeless = id == QXLIB_DIALOGID_MsgBoxPushButtons || id == QXLIB_DIALOGID_MsgBoxListModify;
    if (id == QXLIB_DIALOGID_MsgBoxToggles)
    {
        // showToggle is false here because the stacking step already places all four toggles.
        qxDialogMsgBoxHooks_layoutItems(db, S.message, false, true, &S);
        for (int k = 0; k < 4; ++k)
            qxDialog_itemSetValueInt(S.toggleValue[k], db, QXLIB_ITEMID_MsgBoxToggle1 + k, RTYPE_ToggleButton);
    }
    else
    {
        // The modeless list box has no toggle among its answers, so a label left in the state must
        // not reserve room for one.
        qxDialogMsgBoxHooks_layoutItems(db, S.message, isSet(S.toggleLabel[0]) && id != QXLIB_DIALOGID_MsgBoxListModify,
                                        !modeless, &S);
        qxDialog_itemSetValueInt(S.toggleValue[0], db, QXLIB_ITEMID_MsgBoxToggle1, RTYPE_ToggleButton);
        if (id == QXLIB_DIALOGID_MsgBoxRadio)
            for (int k = 0; k < 4; ++k)
            {
                // A radioValue outside 0 to 3 matches no index and leaves all four radios off.
                qxDialog_itemSetValueInt(k == S.radioValue ? 1 : 0, db, QXLIB_ITEMID_MsgBoxRadio1 + k, RTYPE_RadioButton);
                if (isSet(S.radioLabel[k]))
                    setLabel(db, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + k, S.radioLabel[k]);
                else
                    hide(db, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + k);
            }
        // Setting the value after the layout does no harm, as layoutTextField measures the text in
        // the state and not the item.
        if (id == QXLIB_DIALOGID_MsgBoxText)
            if (DialogItem* field = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField, 0))
                mdlDialog_itemSetStringValue(db, field->itemIndex, S.textValue);
    }

    DialogItem* field = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField, 0);
    // A box without a field label goes to the hiding branch, whatever its id.
    if (field && S.textLabel[0])
    {
        mdlDialog_itemSetLabel(db, field->itemIndex, S.textLabel);
        mdlDialog_textSetInfo(field->rawItemP, nullptr, S.textFormatDisplay, S.textFormatInternal, S.textMinimum,
                              S.textMaximum, nullptr, nullptr, nullptr, nullptr, false);
    }
    else
        hide(db, RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField);

    /* a toggle is shown only while every label before it is set */
    bool shown = true;
    // With labels 1, 2 and 4 set, toggle 4 stays hidden: shown turns false at the third and cannot
    // turn true again.
    for (int k = 0; k < 4; ++k)
    {
        shown = shown && S.toggleLabel[k][0];
        if (shown)
            setLabel(db, RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1 + k, S.toggleLabel[k]);
        else
            hide(db, RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1 + k);
    }

    if (!S.iconId)
        hide(db, RTYPE_Generic, QXLIB_ITEMID_MsgBoxIcon);
    // Matches layoutList, which reserves a row for these three buttons just for a multi-select
    // list.
    for (Int32 button : {QXLIB_ITEMID_MsgBoxSelectAll, QXLIB_ITEMID_MsgBoxSelectNone, QXLIB_ITEMID_MsgBoxInvert})
        qxDialog_itemVisible(db, button, RTYPE_PushButton, S.multiSelect);
    if (isSet(S.listLabel))
        setLabel(db, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, S.listLabel);

    if (id == QXLIB_DIALOGID_MsgBoxListModify || id == QXLIB_DIALOGID_MsgBoxListModifyOK)
        initButtons(db, S.listButton);
    else if (id == QXLIB_DIALOGID_MsgBoxPushButtons || id == QXLIB_DIALOGID_MsgBoxPushButtonsModal)
    {
        if (!isSet(S.message))
            hide(db, RTYPE_Separator, QXLIB_ITEMID_MsgBoxSeparator);
        initButtons(db, S.button);
    }
}

// The message is marked as understood up front and the default branch takes that back, so a new
// case needs no line of its own for it. Creation and destruction are acknowledged without any
// work.
void qxDialogMsgBoxHooks_msgBox(DialogMessage* message)
{
    message->msgUnderstood = true;
    qxDebug_showDialogMessageFL(__FILE__, __LINE__, message);
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
    case DIALOG_MESSAGE_DESTROY:
        break;
    case DIALOG_MESSAGE_INIT:
        initDialog(message->db, message->dialogId);
        break;
    default:
        message->msgUnderstood = false;
    }
}

// A click brings a press and a release; acting on the release alone keeps one click from being
// handled twice.
static bool released(const DialogItemMessage* message)
{
    return message->u.button.buttonTrans == BUTTONTRANS_UP;
}

/* The radio that is on into *value; unchanged when none is. */
static void readRadios(MSDialog* db, Int32* value)
{
    // The loop does not stop at the first hit, so if several radios were on the highest index
    // would win.
    for (int k = 0; k < 4; ++k)
    {
        int on = 0;
        if (qxDialog_itemGetValueInt(&on, db, QXLIB_ITEMID_MsgBoxRadio1 + k, RTYPE_RadioButton) == QX_SUCCESS && on)
            *value = k;
    }
}

/* The typed text, whole; one longer than the value holds is not taken (a text cut short is
   another text) and the box says so. */
static void readTextField(MSDialog* db)
{
    constexpr size_t kHeld = sizeof S.textValue / sizeof S.textValue[0] - 1;
    // There is room for one character more than textValue holds, so a text of exactly 511
    // characters can be told from a longer one; a length of 512 means too long.
    MSWChar typed[kHeld + 2] = L"";
    // readOnOK calls this for every box. When the field cannot be read, both the value and the
    // flag stay as they are.
    if (qxDialog_itemGetValueMSWChar(typed, kHeld + 1, db, QXLIB_ITEMID_MsgBoxTextField, RTYPE_Text) != QX_SUCCESS)
        return;
    S.textTooLong = wcslen(typed) > kHeld;
    if (!S.textTooLong)
        wcscpy(S.textValue, typed);
    else
        qxDialog_openMessageBox(-119, L"The text is longer than 511 characters and was not taken.",
                                MSGBOX_ICON_WARNING);
}

static void readOnOK(MSDialog* db, Int32 id)
{
    readTextField(db);
    // The push button boxes and the modeless list have no toggle to give back, so the stored value
    // is left alone.
    if (id != QXLIB_DIALOGID_MsgBoxPushButtons && id != QXLIB_DIALOGID_MsgBoxPushButtonsModal &&
        id != QXLIB_DIALOGID_MsgBoxListModify)
        qxDialog_itemGetValueInt(&S.toggleValue[0], db, QXLIB_ITEMID_MsgBoxToggle1, RTYPE_ToggleButton);
    // Starts at 1 because the first toggle was read above.
    if (id == QXLIB_DIALOGID_MsgBoxToggles)
        for (int k = 1; k < 4; ++k)
            qxDialog_itemGetValueInt(&S.toggleValue[k], db, QXLIB_ITEMID_MsgBoxToggle1 + k, RTYPE_ToggleButton);
    if (id == QXLIB_DIALOGID_MsgBoxRadio)
    {
        // On OK both fields get the same radio; on Cancel the item hook updates radioValueAtClose
        // alone.
        readRadios(db, &S.radioValue);
        S.radioValueAtClose = S.radioValue;
    }
}

// Handles the icon and the OK, Cancel and custom buttons. The icon lives in the state from
// synchronizing to destruction. OK and Cancel set the last action and then close the command
// queue, which ends the modal run.
void qxDialogMsgBoxHooks_msgBoxItems(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    MSDialog* db = message->db;
    DialogItem* item = message->dialogItemP;
    // A message without an item gets id 0, which matches none of the ids tested below.
    const Int32 itemId = item ? item->id : 0;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (itemId == QXLIB_ITEMID_MsgBoxIcon)
            item->attributes &= ~1u;
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:
        if (itemId == QXLIB_ITEMID_MsgBoxIcon && item->type == RTYPE_Generic && S.iconId)
            S.iconResource = mdlResource_load(0, RTYPE_Icon, S.iconId);
        break;
    case DITEM_MESSAGE_DRAW:
        // Both are needed: an icon id whose resource did not load is simply not drawn.
        if (itemId == QXLIB_ITEMID_MsgBoxIcon && S.iconId && S.iconResource)
        {
            MSColorDescr foreground{}, background{.background = true};
            qxDialogItem_drawIcon(db, static_cast<const IconRsc*>(S.iconResource), item, &foreground, &background,
                                  nullptr, 0);
        }
        break;
    case DITEM_MESSAGE_DESTROY:
        // This runs for whichever item is destroyed first, not just the icon; setting the pointer
        // to null afterwards keeps the next item's message from freeing it again.
        if (S.iconResource)
            mdlResource_free(S.iconResource);
        S.iconResource = nullptr;
        break;
    case DITEM_MESSAGE_BUTTON:
    {
        if (!released(message))
            break;
        const Int32 id = message->dialogId;
        const bool pushButtons = id == QXLIB_DIALOGID_MsgBoxPushButtons || id == QXLIB_DIALOGID_MsgBoxPushButtonsModal;
        // The id gives the slot: 60007 - 60005 = 2 selects S.button[2]. A slot without a callback
        // does nothing here, and the box is not closed from this branch.
        if (pushButtons && itemId >= QXLIB_ITEMID_MsgBoxButton1 && itemId < QXLIB_ITEMID_MsgBoxButton1 + 4)
        {
            if (QXLIB_DIALOG_ItemCallback activate = S.button[itemId - QXLIB_ITEMID_MsgBoxButton1].activate)
                activate(message);
        }
        else if (itemId == QXLIB_ITEMID_MsgBoxOK)
        {
            // The items must be read while the dialog still has them, so this comes before the
            // queue is closed.
            readOnOK(db, id);
            mdlDialog_lastActionTypeSet(db, ACTIONBUTTON_OK);
            mdlDialog_closeCommandQueue(db);
        }
        else if (itemId == QXLIB_ITEMID_MsgBoxCancel)
        {
            // The radio that was on is recorded apart, and S.radioValue keeps its starting value,
            // so the caller's variable comes back unchanged.
            if (id == QXLIB_DIALOGID_MsgBoxRadio)
                readRadios(db, &S.radioValueAtClose);
            mdlDialog_lastActionTypeSet(db, ACTIONBUTTON_CANCEL);
            mdlDialog_closeCommandQueue(db);
        }
        break;
    }
    default:
        message->msgUnderstood = false;
    }
}

/* A press of OK, as the item hook hears it from the user. */
static void pressOK(MSDialog* db)
{
    // Zeroed first, so fields not set here do not hold random values.
    DialogItemMessage press{};
    press.messageType = DITEM_MESSAGE_BUTTON;
    press.db = db;
    press.dialogId = mdlDialog_getDialogId(db);
    press.dialogItemP = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, QXLIB_ITEMID_MsgBoxOK, 0);
    // The pointer is used without a test, so callers must make sure the dialog has an OK button,
    // as the double click branch does.
    press.itemIndex = press.dialogItemP->itemIndex;
    press.u.button.buttonTrans = BUTTONTRANS_UP;
    press.u.button.clicked = 1;
    // Calling the hook directly sends a double click through the same reading and closing steps as
    // a real press.
    qxDialogMsgBoxHooks_msgBoxItems(&press);
}

/* The state's separator and quote as the build's text. */
static void toT(TChar (&out)[4], const MSWChar (&in)[4])
{
    // Three characters leave the fourth place for the terminator.
    qxTChar_fromMSWideChar(out, in, 3);
}

static void createList(DialogItemMessage* message, DialogItem* item)
{
    RawItemHdr* raw = item->rawItemP;
    // The list box works on its own copy while the state keeps the original, so two models exist
    // until destroyList clears up both.
    mdlDialog_listBoxSetListModelP(raw, S.listModel ? mdlListModel_copy(S.listModel) : nullptr, S.numColumns);
    // A multi-select list has its attributes replaced. A single-select list with no starting
    // selection gets bits added and starts with nothing selected; with a starting selection it
    // keeps its attributes.
    if (S.multiSelect)
        item->attributes = 0x118810C;
    else if (!S.selection || !*S.selection)
    {
        item->attributes |= 0x1C000010;
        qxListBox_selectNone(raw);
    }
    int totalWidth = 0;
    const MSWChar* titles = S.columnTitles;
    // The titles are one text split at commas: "A,B" on three columns sets the first two and
    // leaves the third alone, because titles is null by then. "A,,C" gives the second column an
    // empty title.
    for (int c = 0; c < S.numColumns; ++c)
    {
        if (titles)
        {
            const MSWChar* end = wcschr(titles, L',');
            size_t length = end ? size_t(end - titles) : wcslen(titles);
            MSWChar title[257] = L"";
            // Titles longer than 256 characters are cut, which with the terminator fills the 257
            // places exactly.
            wcsncat(title, titles, std::min<size_t>(length, 256));
            mdlDialog_listBoxSetColumnTitle(raw, c, title);
            titles = end ? end + 1 : nullptr;
        }
        if (S.columnWidths)
            totalWidth += S.columnWidths[c];
    }
    if (S.selection && *S.selection)
    {
        TChar separator[4], quote[4];
        toT(separator, S.separator);
        toT(quote, S.quote);
        // Old selections are dropped first, so that the caller's list is the whole selection.
        qxListBox_selectNone(raw);
        qxListBox_setSelectionAsListExt(*S.selection, raw, S.selectionColumn, nullptr, nullptr, separator, quote,
                                        S.allNone);
        // The caller's text has been applied and is used up here; destroyList puts a new one in
        // its place, so callers must not keep another pointer to the old text.
        qxStringDynamic_free(S.selection);
    }
    // Without column widths the list keeps the width it has.
    if (totalWidth > 0)
    {
        Int16 width = Int16(totalWidth);
        qxDialog_itemResize(message->db, QXLIB_ITEMID_MsgBoxListBox, RTYPE_ListBox, &width, nullptr);
    }
    mdlDialog_itemsSynch(message->db);
}

/* A modal box hands its rows back to the caller through a copy; the modeless box owns its
   list, which goes with it. */
static void destroyList(DialogItem* item, bool keepCopy)
{
    // The order matters: the selection is read while the rows are still in the list, the shown
    // model is copied before it is destroyed, and the list lets go of it before that.
    RawItemHdr* raw = item->rawItemP;
    if (S.selection)
    {
        TChar separator[4], quote[4];
        toT(separator, S.separator);
        toT(quote, S.quote);
        // Nothing here looks at the answer, so *selection is renewed after Cancel too. The old
        // text is freed before the new one takes its place.
        qxStringDynamic_free(S.selection);
        qxListBox_getSelectionAsListExt(S.selection, raw, S.selectionColumn, separator, quote, S.allNone);
    }
    ListModel* shown = mdlDialog_listBoxGetListModelP(raw);
    // The original model goes, even though the caller passed it in; the modal openers replace the
    // caller's pointer with the copy made next.
    if (S.listModel)
        mdlListModel_destroy(S.listModel, true);
    S.listModel = shown && keepCopy ? mdlListModel_copy(shown) : nullptr;
    mdlDialog_listBoxSetListModelP(raw, nullptr, S.numColumns);
    if (shown)
        mdlListModel_destroy(shown, true);
}

// Serves the list and its selection buttons, and gives the text field the focus at the start.
void qxDialogMsgBoxHooks_msgBoxListBox(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    qxDebug_showDialogItemMessageFL(__FILE__, __LINE__, message);
    // The caller's callback hears each message before the box acts on it: at creation the list has
    // no model yet, and at destruction the rows can still be read.
    if (S.itemCallback)
        S.itemCallback(message);
    DialogItem* item = message->dialogItemP;
    const Int32 itemId = item ? item->id : 0;
    const bool isList = item && item->type == RTYPE_ListBox && itemId == QXLIB_ITEMID_MsgBoxListBox;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (isList)
            createList(message, item);
        break;
    case DITEM_MESSAGE_DESTROY:
        // The modeless box has no caller waiting for the rows, so no copy is kept for it.
        if (isList)
            destroyList(item, message->dialogId != QXLIB_DIALOGID_MsgBoxListModify);
        break;
    case DITEM_MESSAGE_BUTTON:
    case DITEM_MESSAGE_STATECHANGED:
    {
        // The release is tested for button messages alone; a state change carries no button data
        // to look at.
        if (message->messageType == DITEM_MESSAGE_BUTTON && !released(message))
            break;
        if (isList)
        {
            // A double click counts as OK when the caller wants a selection and the dialog has an
            // OK button to press.
            const bool doubleClick = message->messageType == DITEM_MESSAGE_BUTTON && message->u.button.clicked >= 2;
            if (doubleClick && S.selection &&
                mdlDialog_itemGetByTypeAndId(message->db, RTYPE_PushButton, QXLIB_ITEMID_MsgBoxOK, 0))
                pressOK(message->db);
            // Clicks on the list end here; what follows is for the buttons that change its
            // selection.
            break;
        }
        DialogItem* list = mdlDialog_itemGetByTypeAndId(message->db, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0);
        RawItemHdr* raw = list ? list->rawItemP : nullptr;
        if (itemId == QXLIB_ITEMID_MsgBoxSelectAll)
            qxListBox_selectAll(raw);
        else if (itemId == QXLIB_ITEMID_MsgBoxSelectNone)
            qxListBox_selectNone(raw);
        else if (itemId == QXLIB_ITEMID_MsgBoxInvert)
            qxListBox_selectInvert(raw);
        break;
    }
    case DITEM_MESSAGE_INIT:
        if (itemId == QXLIB_ITEMID_MsgBoxTextField && item)
            mdlDialog_focusItemIndexSet(message->db, item->itemIndex, true);
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:
    // Message 81 is accepted without any action, like synchronizing, instead of being reported as
    // not understood.
    case 81:
        break;
    default:
        message->msgUnderstood = false;
    }
}

// Passes everything to the caller's callback. Nothing runs after it, so a callback that changes
// msgUnderstood has the last word.
void qxDialogMsgBoxHooks_msgBoxTree(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    qxDebug_showDialogItemMessageFL(__FILE__, __LINE__, message);
    if (S.itemCallback)
        S.itemCallback(message);
}
