/* Opening and closing the message boxes. */
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <memory>
#include "mdlHeap.h"
#include "qxDialog.h"
#include "qxDialogMsgBoxHooks.h"
#include "qxTChar.h"
#include "qxWindow.h"

// The hooks in qxDialogMsgBoxHooks.cpp work on this same object, so an opener must fill it before
// its dialog opens: the init hook reads the texts, buttons and values from here. The zero start
// matters too, since hooksPublished false lets the first install publish the hooks and
// iconResource null tells the DESTROY branch that there is nothing to free.
QXLIB_DIALOG_MsgBoxState QXLIB_DIALOG_msgBoxState{};

// qxDialogMsgBox_closeAllModals looks these ids up in this order; it reaches a new modal box only
// when the box's id is added here.
static const Int32 kModalIds[] = {QXLIB_DIALOGID_MsgBoxRadio,       QXLIB_DIALOGID_MsgBoxText,
                                  QXLIB_DIALOGID_MsgBoxListSelect,  QXLIB_DIALOGID_MsgBoxYesNoCancel,
                                  QXLIB_DIALOGID_MsgBoxToggles,     QXLIB_DIALOGID_MsgBoxListModifyOK};
/* Modal runs in progress: a box opened inside another must not lose the outer one's state. */
static int modalDepth = 0;

// The call goes straight to the host and leaves QXLIB_DIALOG_msgBoxState alone, so a hook can use
// it while one of the product's boxes is open, as readTextField does for its warning.
int qxDialog_openMessageBox(int dialogId, const MSWChar* text, int iconType)
{
    return mdlDialog_openMessageBox(dialogId, text, iconType);
}

// Formats into a stack buffer first and turns to the heap when that fails. A negative result from
// the first pass can mean too long or impossible to format; the counting pass tells the two apart.
// Running out of memory also gives 0, which is none of the host's answers.
int qxDialog_openMessageBoxV(int dialogId, int iconType, const WChar* format, ...)
{
    if (!format)
        return 0;
    WChar text[512];
    va_list args;
    va_start(args, format);
    int length = qxTChar_vswprintfW(text, 512, format, args);
    va_end(args);
    if (length >= 0)
        return qxDialog_openMessageBox(dialogId, text, iconType);
    // A formatting pass uses up the argument list, so each of the three passes starts it again.
    va_start(args, format);
    int needed = qxTChar_vscprintfW(format, args);
    va_end(args);
    if (needed < 0)
        return 0;
    // One character is added for the terminator: needed 600 allocates 601 characters. The cast
    // comes before the addition so that the sum is made in size_t and cannot overflow an int.
    WChar* big = static_cast<WChar*>(dlmSystem_mdlMalloc((size_t(needed) + 1) * sizeof(WChar)));
    if (!big)
        return 0;
    // Stays 0 when the second formatting fails; the buffer is freed on that path as well.
    int answer = 0;
    va_start(args, format);
    if (qxTChar_vswprintfW(big, size_t(needed) + 1, format, args) >= 0)
        answer = qxDialog_openMessageBox(dialogId, big, iconType);
    va_end(args);
    // The box has been answered by now, so nothing reads the text any more.
    dlmSystem_mdlFree(big);
    return answer;
}

// Copies into a fixed array, cutting what does not fit: an array of 4, such as separator, keeps 3
// characters and the terminator. A null source gives an empty text, which isSet in the hooks
// treats like no text. The source must not lie in dest, because dest is emptied first.
template <size_t N>
static void copyText(MSWChar (&dest)[N], const MSWChar* source)
{
    // wcsncat appends to what is there, so the old text has to go first; it also writes the
    // terminator after a cut.
    dest[0] = 0;
    if (source)
        wcsncat(dest, source, N - 1);
}

// The title is copied but the message is kept as a pointer, which initDialog reads, so the
// caller's message text must stay valid until the dialog has been initialized.
static void setCommon(const MSWChar* title, const MSWChar* message, Int32 iconId)
{
    QXLIB_DIALOG_MsgBoxState& s = QXLIB_DIALOG_msgBoxState;
    copyText(s.title, title);
    s.message = message;
    s.iconId = iconId;
}

// For boxes that use just the first toggle and set its value themselves. A label left by an
// earlier box would otherwise let initDialog show a toggle that was not asked for.
static void clearToggleLabels()
{
    memset(QXLIB_DIALOG_msgBoxState.toggleLabel, 0, sizeof(QXLIB_DIALOG_msgBoxState.toggleLabel));
}

static void clearToggles()
{
    memset(QXLIB_DIALOG_msgBoxState.toggleValue, 0, sizeof(QXLIB_DIALOG_msgBoxState.toggleValue));
    clearToggleLabels();
}

// A null pointer becomes an empty slot, whose null label makes initButtons hide the item. The
// structs are copied, so the caller's may be temporaries, but the label pointers inside are
// shared. Give buttons without gaps: the layout stops counting at the first slot without a label.
static void setButtons(QXLIB_DIALOG_PushButton (&slots)[4], const QXLIB_DIALOG_PushButton* b1,
                       const QXLIB_DIALOG_PushButton* b2, const QXLIB_DIALOG_PushButton* b3,
                       const QXLIB_DIALOG_PushButton* b4)
{
    const QXLIB_DIALOG_PushButton* given[4] = {b1, b2, b3, b4};
    for (int k = 0; k < 4; ++k)
        slots[k] = given[k] ? *given[k] : QXLIB_DIALOG_PushButton{};
}

// Fills the list block with the caller's pointers, not copies. createList reads and frees
// *selection and destroyList writes the new one there, so that variable must live until the list
// is gone. columnWidths, when given, needs one entry for each column of the model.
static void setList(TChar** selection, const MSWChar* separator, const MSWChar* quote, ListModel* model,
                    QXLIB_DIALOG_ItemCallback itemCallback, const MSWChar* listLabel, const MSWChar* columnTitles,
                    bool multiSelect, bool allNone, const Int32* columnWidths, Int32 selectionColumn)
{
    QXLIB_DIALOG_MsgBoxState& s = QXLIB_DIALOG_msgBoxState;
    s.listModel = model;
    s.selection = selection;
    s.itemCallback = itemCallback;
    s.listLabel = listLabel;
    s.columnTitles = columnTitles;
    // A null or empty separator falls back to a comma; a longer one is cut to three characters.
    copyText(s.separator, separator && separator[0] ? separator : L",");
    copyText(s.quote, quote);
    s.numColumns = model ? mdlListModel_getColumnCount(model) : 0;
    s.columnWidths = columnWidths;
    s.selectionColumn = selectionColumn;
    s.multiSelect = multiSelect;
    s.allNone = allNone;
    // Removes the buttons of an earlier modify box, which layoutList would otherwise make room
    // for. Openers that have buttons must therefore call setButtons after setList.
    memset(s.listButton, 0, sizeof(s.listButton));
}

// The list openers ask this before they fill the state, so a refused call leaves the state's texts
// and list as they were.
static bool hasRows(const ListModel* model)
{
    return model && mdlListModel_getRowCount(model) > 0;
}

/* Runs the modal box; the answer as the host left it. copyBack reads the state into the
   caller's variables after a run that succeeded. */
template <typename CopyBack>
static int runModal(Int32 dialogId, int preset, CopyBack copyBack, std::unique_ptr<QXLIB_DIALOG_MsgBoxState>& saved)
{
    // The hooks must be published before the dialog opens, since they fill and lay out its items.
    qxDialogMsgBoxHooks_install();
    // The preset is what the caller gets when the host leaves the answer untouched, for example
    // when the box could not open.
    int answer = preset;
    // Raised for the whole run, so that saveIfNested sees a box opened from a callback as nested.
    ++modalDepth;
    StatusInt status = mdlDialog_openModal(&answer, 0, dialogId);
    --modalDepth;
    // This runs after Cancel as well as OK. Toggles, radios and text still come back unchanged
    // after Cancel, because the hooks store them in the state on OK. It must come before the
    // restore below, which overwrites the values it reads.
    if (status == SUCCESS)
        copyBack();
    // Puts the outer box's state back whole, including its icon pointer. Without a saved copy the
    // state stays as the box left it, so radioValueAtClose can still be read afterwards.
    if (saved)
        QXLIB_DIALOG_msgBoxState = *saved;
    return answer;
}

/* Keeps the state of a box that is open while another opens from its callbacks. */
static std::unique_ptr<QXLIB_DIALOG_MsgBoxState> saveIfNested()
{
    std::unique_ptr<QXLIB_DIALOG_MsgBoxState> saved;
    // A modeless box counts as open too: its button and list callbacks are looked up in the state
    // for as long as it is on screen.
    if (modalDepth > 0 || qxDialogMsgBox_findNonModal() || mdlDialog_find(QXLIB_DIALOGID_MsgBoxListModify, nullptr))
    {
        // The DESTROY branch of the item hook frees whatever iconResource holds, so the live state
        // gives the pointer up once the copy has it; otherwise the inner box would free an icon
        // the outer one still draws.
        saved = std::make_unique<QXLIB_DIALOG_MsgBoxState>(QXLIB_DIALOG_msgBoxState);
        /* the outer box's icon stays the outer box's */
        QXLIB_DIALOG_msgBoxState.iconResource = nullptr;
    }
    return saved;
}

// Fills the state for a radio box, so saveIfNested must have run before it. radioValue is an index
// from 0 to 3; any other number starts the box with no radio on, because initDialog compares it
// with each index.
static void radioBox(const MSWChar* title, const MSWChar* message, const MSWChar* const labels[4], Int32 radioValue,
                     const Int32* toggleValue, const MSWChar* toggleLabel, Int32 iconId)
{
    QXLIB_DIALOG_MsgBoxState& s = QXLIB_DIALOG_msgBoxState;
    setCommon(title, message, iconId);
    clearToggles();
    memset(s.radioLabel, 0, sizeof(s.radioLabel));
    for (int k = 0; k < 4; ++k)
        copyText(s.radioLabel[k], labels[k]);
    s.radioValue = radioValue;
    // Starts at the given radio, so it has a meaningful value even when the box closes without OK
    // or Cancel being pressed.
    s.radioValueAtClose = radioValue;
    copyText(s.toggleLabel[0], toggleLabel);
    s.toggleValue[0] = toggleValue ? *toggleValue : 0;
}

int qxDialogMsgBox_radioOKCancel(Int32* radioValue, Int32* toggleValue, const MSWChar* title, const MSWChar* message,
                                 const MSWChar* radio1, const MSWChar* radio2, const MSWChar* radio3,
                                 const MSWChar* radio4, const MSWChar* toggleLabel, Int32 iconId)
{
    auto saved = saveIfNested();
    const MSWChar* labels[4] = {radio1, radio2, radio3, radio4};
    radioBox(title, message, labels, radioValue ? *radioValue : 0, toggleValue, toggleLabel, iconId);
    // The lambda holds references to this call's parameters; that works because runModal calls it
    // before returning.
    return runModal(QXLIB_DIALOGID_MsgBoxRadio, ACTIONBUTTON_OK, [&] {
        if (radioValue)
            *radioValue = QXLIB_DIALOG_msgBoxState.radioValue;
        if (toggleValue)
            *toggleValue = QXLIB_DIALOG_msgBoxState.toggleValue[0];
    }, saved);
}

// A radio box with four null labels: the layout leaves no rows for the radios and initDialog hides
// them, so the message and the toggle remain. The two unnamed parameters are ignored.
int qxDialogMsgBox_promptOKCancel(Int32* toggleValue, const MSWChar* title, const MSWChar* message,
                                  const MSWChar* toggleLabel, const MSWChar*, const MSWChar*, Int32 iconId)
{
    return qxDialogMsgBox_radioOKCancel(nullptr, toggleValue, title, message, nullptr, nullptr, nullptr, nullptr,
                                        toggleLabel, iconId);
}

// The value is copied up to 511 characters; the limits and both formats are cut at 31 characters
// each, the size of their arrays in the state.
int qxDialogMsgBox_textOKCancel(MSWChar* value, Int32* toggleValue, const MSWChar* title, const MSWChar* message,
                                const MSWChar* fieldLabel, const MSWChar* minimum, const MSWChar* maximum,
                                const MSWChar* displayFormat, const MSWChar* internalFormat,
                                const MSWChar* toggleLabel, Int32 iconId)
{
    auto saved = saveIfNested();
    QXLIB_DIALOG_MsgBoxState& s = QXLIB_DIALOG_msgBoxState;
    setCommon(title, message, iconId);
    clearToggleLabels();
    copyText(s.textValue, value);
    copyText(s.textLabel, fieldLabel);
    copyText(s.textMinimum, minimum);
    copyText(s.textMaximum, maximum);
    copyText(s.textFormatDisplay, displayFormat);
    copyText(s.textFormatInternal, internalFormat);
    copyText(s.toggleLabel[0], toggleLabel);
    s.toggleValue[0] = toggleValue ? *toggleValue : 0;
    s.textTooLong = false;
    // A local copy is needed because runModal may put an outer box's state back before it returns,
    // and textTooLong with it.
    bool tooLong = false;
    int answer = runModal(QXLIB_DIALOGID_MsgBoxText, ACTIONBUTTON_OK, [&] {
        tooLong = QXLIB_DIALOG_msgBoxState.textTooLong;
        if (value && !tooLong)
        {
            // wcsncpy writes no terminator when the source fills all 511 places, so the last place
            // is set by hand.
            wcsncpy(value, QXLIB_DIALOG_msgBoxState.textValue, 511);
            value[511] = 0;
        }
        if (toggleValue)
            *toggleValue = QXLIB_DIALOG_msgBoxState.toggleValue[0];
    }, saved);
    // The OK hook reports OK even when readTextField refused the text. With 600 typed characters
    // the flag is set, value keeps its old text and the caller gets Cancel here.
    return tooLong && answer == ACTIONBUTTON_OK ? ACTIONBUTTON_CANCEL : answer;
}

// The four toggles share one path by index. A null pointer starts its toggle off and is skipped
// when the values are handed back.
int qxDialogMsgBox_toggleOKCancel(Int32* toggle1, Int32* toggle2, Int32* toggle3, Int32* toggle4, const MSWChar* title,
                                  const MSWChar* message, const MSWChar* label1, const MSWChar* label2,
                                  const MSWChar* label3, const MSWChar* label4, Int32 iconId)
{
    auto saved = saveIfNested();
    QXLIB_DIALOG_MsgBoxState& s = QXLIB_DIALOG_msgBoxState;
    Int32* values[4] = {toggle1, toggle2, toggle3, toggle4};
    const MSWChar* labels[4] = {label1, label2, label3, label4};
    setCommon(title, message, iconId);
    clearToggles();
    for (int k = 0; k < 4; ++k)
    {
        copyText(s.toggleLabel[k], labels[k]);
        s.toggleValue[k] = values[k] ? *values[k] : 0;
    }
    return runModal(QXLIB_DIALOGID_MsgBoxToggles, ACTIONBUTTON_OK, [&] {
        for (int k = 0; k < 4; ++k)
            if (values[k])
                *values[k] = QXLIB_DIALOG_msgBoxState.toggleValue[k];
    }, saved);
}

int qxDialogMsgBox_yesNoRetryToggleCancel(Int32* toggleValue, const MSWChar* title, const MSWChar* message,
                                          const MSWChar* button1, const MSWChar* button2, const MSWChar* button3,
                                          const MSWChar* toggleLabel, Int32 iconId)
{
    auto saved = saveIfNested();
    QXLIB_DIALOG_MsgBoxState& s = QXLIB_DIALOG_msgBoxState;
    setCommon(title, message, iconId);
    clearToggles();
    memset(s.button, 0, sizeof(s.button));
    s.button[0].label = button1;
    s.button[1].label = button2;
    s.button[2].label = button3;
    copyText(s.toggleLabel[0], toggleLabel);
    s.toggleValue[0] = toggleValue ? *toggleValue : 0;
    return runModal(QXLIB_DIALOGID_MsgBoxYesNoCancel, ACTIONBUTTON_OK, [&] {
        if (toggleValue)
            *toggleValue = QXLIB_DIALOG_msgBoxState.toggleValue[0];
    }, saved);
}

// message comes before title here, unlike in the radio, text and toggle boxes. Both have the same
// type, so swapped arguments would still compile.
int qxDialogMsgBox_listBoxSelectOKCancel(TChar** selection, const MSWChar* separator, const MSWChar* quote,
                                         ListModel** model, Int32* toggleValue, const MSWChar* message,
                                         const MSWChar* title, const MSWChar* listLabel, const MSWChar* columnTitles,
                                         const MSWChar* toggleLabel, bool multiSelect, bool allNone,
                                         const Int32* columnWidths, Int32 selectionColumn, Int32 iconId)
{
    if (!model || !hasRows(*model))
        return ACTIONBUTTON_CANCEL;
    auto saved = saveIfNested();
    QXLIB_DIALOG_MsgBoxState& s = QXLIB_DIALOG_msgBoxState;
    setCommon(title, message, iconId);
    clearToggleLabels();
    setList(selection, separator, quote, *model, nullptr, listLabel, columnTitles, multiSelect, allNone, columnWidths,
            selectionColumn);
    copyText(s.toggleLabel[0], toggleLabel);
    s.toggleValue[0] = toggleValue ? *toggleValue : 0;
    // By the time this runs destroyList has destroyed the model passed in and left a copy of the
    // shown rows in the state. *model must therefore be replaced after Cancel as well as OK; the
    // old pointer is dead, and the caller holds the copy from then on.
    return runModal(QXLIB_DIALOGID_MsgBoxListSelect, ACTIONBUTTON_CANCEL, [&] {
        *model = QXLIB_DIALOG_msgBoxState.listModel;
        if (toggleValue)
            *toggleValue = QXLIB_DIALOG_msgBoxState.toggleValue[0];
    }, saved);
}

int qxDialogMsgBox_listBoxModifyOKCancel(TChar** selection, const MSWChar* separator, const MSWChar* quote,
                                         ListModel** model, Int32* toggleValue, const MSWChar* message,
                                         const MSWChar* title, const QXLIB_DIALOG_PushButton* button1,
                                         const QXLIB_DIALOG_PushButton* button2, const QXLIB_DIALOG_PushButton* button3,
                                         const QXLIB_DIALOG_PushButton* button4, QXLIB_DIALOG_ItemCallback itemCallback,
                                         const MSWChar* listLabel, const MSWChar* columnTitles,
                                         const MSWChar* toggleLabel, bool multiSelect, bool allNone,
                                         const Int32* columnWidths, Int32 selectionColumn, Int32 iconId)
{
    if (!model || !hasRows(*model))
        return ACTIONBUTTON_OK;
    auto saved = saveIfNested();
    QXLIB_DIALOG_MsgBoxState& s = QXLIB_DIALOG_msgBoxState;
    setCommon(title, message, iconId);
    clearToggles();
    setList(selection, separator, quote, *model, itemCallback, listLabel, columnTitles, multiSelect, allNone,
            columnWidths, selectionColumn);
    // Must follow setList, which empties the listButton slots.
    setButtons(s.listButton, button1, button2, button3, button4);
    copyText(s.toggleLabel[0], toggleLabel);
    s.toggleValue[0] = toggleValue ? *toggleValue : 0;
    return runModal(QXLIB_DIALOGID_MsgBoxListModifyOK, ACTIONBUTTON_OK, [&] {
        *model = QXLIB_DIALOG_msgBoxState.listModel;
        if (toggleValue)
            *toggleValue = QXLIB_DIALOG_msgBoxState.toggleValue[0];
    }, saved);
}

// Returns while the box is still open, so the state belongs to that box until it closes. The
// variable behind selection must live as long, because destroyList writes the final selection to
// it.
MSDialog* qxDialogMsgBox_listBoxModify(TChar** selection, const MSWChar* separator, const MSWChar* quote,
                                       ListModel* model, const MSWChar* message, const MSWChar* title,
                                       const QXLIB_DIALOG_PushButton* button1, const QXLIB_DIALOG_PushButton* button2,
                                       const QXLIB_DIALOG_PushButton* button3, const QXLIB_DIALOG_PushButton* button4,
                                       QXLIB_DIALOG_ItemCallback itemCallback, const MSWChar* listLabel,
                                       const MSWChar* columnTitles, bool multiSelect, bool allNone,
                                       const Int32* columnWidths, Int32 selectionColumn, Int32 iconId)
{
    // Closing comes before filling because the old box's DESTROY hook works on the shared state:
    // with the new model already stored, it would destroy that one. It also happens before the row
    // check, so an earlier modeless box closes even when null is returned.
    qxDialogMsgBox_closeAllNonModals();
    if (!hasRows(model))
        return nullptr;
    qxDialogMsgBoxHooks_install();
    QXLIB_DIALOG_MsgBoxState& s = QXLIB_DIALOG_msgBoxState;
    setCommon(title, message, iconId);
    setList(selection, separator, quote, model, itemCallback, listLabel, columnTitles, multiSelect, allNone,
            columnWidths, selectionColumn);
    setButtons(s.listButton, button1, button2, button3, button4);
    return qxDialog_open(QXLIB_DIALOGID_MsgBoxListModify);
}

static void pushButtonBox(const MSWChar* title, const MSWChar* message, const QXLIB_DIALOG_PushButton* b1,
                          const QXLIB_DIALOG_PushButton* b2, const QXLIB_DIALOG_PushButton* b3,
                          const QXLIB_DIALOG_PushButton* b4, Int32 iconId)
{
    setCommon(title, message, iconId);
    setButtons(QXLIB_DIALOG_msgBoxState.button, b1, b2, b3, b4);
}

MSDialog* qxDialogMsgBox_nonModal(const MSWChar* title, const MSWChar* message, const QXLIB_DIALOG_PushButton* button1,
                                  const QXLIB_DIALOG_PushButton* button2, const QXLIB_DIALOG_PushButton* button3,
                                  const QXLIB_DIALOG_PushButton* button4, Int32 iconId)
{
    // The modeless boxes share one state, so an open one has to go before its callbacks and texts
    // are replaced.
    qxDialogMsgBox_closeAllNonModals();
    qxDialogMsgBoxHooks_install();
    pushButtonBox(title, message, button1, button2, button3, button4, iconId);
    return mdlDialog_open(0, QXLIB_DIALOGID_MsgBoxPushButtons);
}

int qxDialogMsgBox_pushButtonModal(const MSWChar* title, const MSWChar* message, const QXLIB_DIALOG_PushButton* button1,
                                   const QXLIB_DIALOG_PushButton* button2, const QXLIB_DIALOG_PushButton* button3,
                                   const QXLIB_DIALOG_PushButton* button4, Int32 iconId)
{
    // Closing before saving lets the old box's DESTROY hooks work on the live state. A copy taken
    // earlier would still hold the list pointer they had destroyed, and the restore would bring it
    // back.
    qxDialogMsgBox_closeAllNonModals();
    auto saved = saveIfNested();
    pushButtonBox(title, message, button1, button2, button3, button4, iconId);
    qxDialogMsgBoxHooks_install();
    // The host needs somewhere to put the answer, but it is dropped: callers get the status, and a
    // pressed button is heard through its activate callback.
    int answer = ACTIONBUTTON_OK;
    ++modalDepth;
    StatusInt status = mdlDialog_openModal(&answer, 0, QXLIB_DIALOGID_MsgBoxPushButtonsModal);
    --modalDepth;
    if (saved)
        QXLIB_DIALOG_msgBoxState = *saved;
    return status;
}

void qxDialogMsgBox_initPushButton(QXLIB_DIALOG_PushButton* button, const MSWChar* label, UInt64 cmdNumber,
                                   QXLIB_DIALOG_ItemCallback activate, Int32 cmdSource, UInt32 iconType, Int32 iconId,
                                   MdlDescP owner)
{
    // The values follow the order in which the struct declares its fields, so a field added or
    // moved there must be matched here. A null button is ignored.
    if (button)
        *button = QXLIB_DIALOG_PushButton{label, cmdNumber, activate, cmdSource, iconType, iconId, owner};
}

// Finds the push button box alone; saveIfNested looks for the modeless list box separately.
MSDialog* qxDialogMsgBox_findNonModal()
{
    return mdlDialog_find(QXLIB_DIALOGID_MsgBoxPushButtons, nullptr);
}

bool qxDialogMsgBox_closeAllNonModals()
{
    bool closed = false;
    for (Int32 id : {QXLIB_DIALOGID_MsgBoxPushButtons, QXLIB_DIALOGID_MsgBoxListModify})
        if (MSDialog* db = mdlDialog_find(id, nullptr))
        {
            qxWindow_close(db);
            closed = true;
        }
    return closed;
}

bool qxDialogMsgBox_closeAllModals()
{
    bool closed = false;
    for (Int32 id : kModalIds)
        if (MSDialog* db = mdlDialog_find(id, nullptr))
        {
            // The action is set before the queue closes, the same order as in the Cancel branch of
            // the item hook, so that the waiting modal run ends with Cancel.
            mdlDialog_lastActionTypeSet(db, ACTIONBUTTON_CANCEL);
            mdlDialog_closeCommandQueue(db);
            qxWindow_close(db);
            closed = true;
        }
    return closed;
}

bool qxDialogMsgBox_closeAll()
{
    // Both results are taken before they are combined; joining the calls directly with || would
    // skip the modeless boxes whenever a modal one had closed.
    bool modals = qxDialogMsgBox_closeAllModals();
    bool nonModals = qxDialogMsgBox_closeAllNonModals();
    return modals || nonModals;
}
