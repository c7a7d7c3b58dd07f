/* The drawing-scale dialog (39): its layout, the hook of its items and the scale combo
   box's rows. */
#include "toolsHooks.h"
#include <cstdlib>
#include <cwchar>
#include <string>
#include "conformEngine.h"
#include "dialog.h"
#include "mainSettings.h"
#include "mdlInput.h"
#include "mdlListModel.h"
#include "qxStringAsList.h"
#include "qxTChar.h"
#include "toolsDrawingScale.h"

namespace {

// Defines the drawing-scale dialog and reacts to its items. Static tables hold the layout, the
// commands of the push buttons and the help texts, while toolsHooks_drawingScale receives the item
// messages and passes them to a helper by message type. Access strings tie the items to
// gSettings.dialog.tools.drawingScale, so the helpers read new values from there and not from the
// message. The combo box's list of rows is built when the combo is created and destroyed with it.
// Saving, deleting and changing the scale source are not done here but sent as commands.
#define DS_ACCESS "gSettings.dialog.tools.drawingScale."
constexpr long kHook = TOOLSHOOKS_HOOK_DrawingScale;

// Radio buttons with the same access string form one choice, and the last number before the
// nullptr is the value each stores: 0 design file, 1 annotation scale, 2 border sheets, 3 border
// cells. The multiple-scale group uses the same numbering without 1. Items with hook 0, the group
// box and the help text, send nothing to the hook.
const DialogItemRsc s_items[] = {
    {RTYPE_ToggleButton, TOOLSDS_ITEM_UseScale, {12, 16, 160, 12}, L"Apply Drawing Scale", DS_ACCESS "UseScale", kHook, 0, 0,
     nullptr, 0},
    {RTYPE_ComboBox, TOOLSDS_ITEM_ScaleCombo, {240, 16, 100, 12}, L"Active Scale:", DS_ACCESS "cActiveScale", kHook, 0, 0,
     nullptr, 0},
    {RTYPE_RadioButton, TOOLSDS_ITEM_FromDgn, {12, 32, 170, 12}, L"From Design File", DS_ACCESS "DrawingScaleSource", kHook, 0,
     0, nullptr, 0},
    {RTYPE_RadioButton, TOOLSDS_ITEM_FromAnnS, {12, 44, 170, 12}, L"From Annotation Scale", DS_ACCESS "DrawingScaleSource",
     kHook, 0, 1, nullptr, 0},
    {RTYPE_RadioButton, TOOLSDS_ITEM_FromRef, {186, 32, 170, 12}, L"From Border Sheets", DS_ACCESS "DrawingScaleSource", kHook,
     0, 2, nullptr, 0},
    {RTYPE_RadioButton, TOOLSDS_ITEM_FromCell, {186, 44, 170, 12}, L"From Border Cells", DS_ACCESS "DrawingScaleSource", kHook,
     0, 3, nullptr, 0},
    {RTYPE_PushButton, TOOLSDS_ITEM_SaveScale, {12, 58, 60, 14}, L"Save", nullptr, kHook, 0, 0, nullptr, 0},
    {RTYPE_PushButton, TOOLSDS_ITEM_DeleteScale, {78, 58, 60, 14}, L"Delete", nullptr, kHook, 0, 0, nullptr, 0},
    {RTYPE_PushButton, TOOLSDS_ITEM_Expand, {348, 58, 14, 14}, L"+", nullptr, kHook, 0, 0, nullptr, 0},
    {RTYPE_PushButton, TOOLSDS_ITEM_Shrink, {348, 256, 14, 14}, L"-", nullptr, kHook, 0, 0, nullptr, 0},
    {RTYPE_GroupBox, TOOLSDS_ITEM_MultiGroup, {6, 80, 366, 120}, L"Multiple Scales", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, TOOLSDS_ITEM_MultiToggle, {12, 92, 200, 12}, L"Check Multiple Scales", DS_ACCESS "MultiScale", kHook,
     0, 0, nullptr, 0},
    {RTYPE_Text, TOOLSDS_ITEM_MultiText, {12, 108, 340, 12}, L"Scales:", DS_ACCESS "MultiScales", kHook, 0, 0, nullptr, 0},
    {RTYPE_RadioButton, TOOLSDS_ITEM_MultiFromDgn, {12, 124, 170, 12}, L"From Design File", DS_ACCESS "MultiScaleSource",
     kHook, 0, 0, nullptr, 0},
    {RTYPE_RadioButton, TOOLSDS_ITEM_MultiFromRef, {12, 136, 170, 12}, L"From Border Sheets", DS_ACCESS "MultiScaleSource",
     kHook, 0, 2, nullptr, 0},
    {RTYPE_RadioButton, TOOLSDS_ITEM_MultiFromCell, {186, 124, 170, 12}, L"From Border Cells", DS_ACCESS "MultiScaleSource",
     kHook, 0, 3, nullptr, 0},
    {RTYPE_PushButton, TOOLSDS_ITEM_SaveMulti, {12, 180, 60, 14}, L"Save", nullptr, kHook, 0, 0, nullptr, 0},
    {RTYPE_PushButton, TOOLSDS_ITEM_DeleteMulti, {78, 180, 60, 14}, L"Delete", nullptr, kHook, 0, 0, nullptr, 0},
    {RTYPE_MLText, DIALOG_FOCUSHELP_ITEM, {6, 206, 336, 44}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// The item count is worked out from the array, so a new row in s_items needs no change here.
const DialogBoxRsc s_dialog = {TOOLSDRAWINGSCALE_DIALOGID, L"Drawing Scale", 0, 0, {0, 0, 378, 282}, s_items,
                               int(sizeof s_items / sizeof s_items[0])};

/* what the push buttons send, and the commands of the expand and shrink icons */
struct ButtonCommand
{
    Int32  itemId;
    UInt64 command;
};
// Searched by item id, so the order of the rows is free. Expand and Shrink have no row, because
// their commands are bound to the buttons when these are created.
const ButtonCommand s_buttonCommands[] = {
    {TOOLSDS_ITEM_SaveScale, TOOLSDRAWINGSCALE_CMD_SAVESCALE},
    {TOOLSDS_ITEM_SaveMulti, TOOLSDRAWINGSCALE_CMD_SAVEMULTISCALE},
    {TOOLSDS_ITEM_DeleteScale, TOOLSDRAWINGSCALE_CMD_DELETESCALE},
    {TOOLSDS_ITEM_DeleteMulti, TOOLSDRAWINGSCALE_CMD_DELETEMULTISCALE},
};
constexpr UInt64 kCmdExpandDown = 0x03111C0C00000000ULL;
constexpr UInt64 kCmdShrinkUp = 0x03111C0D00000000ULL;

struct FocusHelp
{
    Int32          itemId;
    const MSWChar* text;
};
// An item without a row leaves the shown help as it is. The border-sheets button is left out
// because showFocusHelp builds its text from the configured sheets.
const FocusHelp s_focusHelp[] = {
    {TOOLSDS_ITEM_SaveScale, L"Saves the active scale to the design file."},
    {TOOLSDS_ITEM_SaveMulti, L"Saves the currently allowed multiple scales to the design file."},
    {TOOLSDS_ITEM_DeleteScale, L"Deletes the saved scale from the design file."},
    {TOOLSDS_ITEM_DeleteMulti, L"Deletes the saved multiple scales from the design file."},
    {TOOLSDS_ITEM_MultiToggle, L"Applies the active allowable scale to all scaleable elements when checking for a feature "
                       L"match. This should only be used when there are elements at multiple scales in the drawing."},
    {TOOLSDS_ITEM_UseScale, L"Applies the active drawing scale to all scaleable elements (i.e. text, cells and custom "
                    L"linestyles)."},
    {TOOLSDS_ITEM_MultiText, L"Defines the allowable multiple drawing scales for this design file."},
    {TOOLSDS_ITEM_ScaleCombo, L"Defines the active drawing scale to use."},
    {TOOLSDS_ITEM_Shrink, L"Shrink the dialog height."},
    {TOOLSDS_ITEM_Expand, L"Expand the dialog height."},
    {TOOLSDS_ITEM_FromDgn, L"Use the drawing scale saved in the active design file."},
    {TOOLSDS_ITEM_FromCell, L"Calculate the drawing scale from the standard border cells. These are currently undefined."},
};

void updateDialog(MSDialog* db)
{
    toolsDrawingScale_updateDialog(db);
}

void activeScaleFromText()
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    // atof stops at the first character that does not belong to a number: "2.5" gives 2.5, "1 :
    // 50" gives 1 and text without a number gives 0. The field must therefore hold the bare value
    // and not a row's shown text.
    ds.ActiveScale = std::atof(ds.cActiveScale);
}

/* The combo's rows: the custom scales, else the allowed values, else "1.0". */
ListModel* buildScaleRows()
{
    // The units file is read only when the configuration asks for it; a null list from it falls
    // through to the configured values.
    ListModel* list = gSettings.config.iDrawingScaleUseDefault ? toolsDrawingScale_readFromUnitsFile() : nullptr;
    if (list)
        return list;
    // Two columns: 0 for the shown text and 1 for the value, as toolsHooks_insertDrawingScaleRow
    // fills them.
    list = mdlListModel_create(2);
    if (!list)
        return nullptr;
    const TChar* values = gSettings.config.cDrawingScaleValuesP;
    if (values && *values)
        qxStringAsList_processMembers(toolsHooks_insertDrawingScaleRow, values, TEXT(","), list);
    // Counting the rows covers both a missing setting and one whose members gave no row. The
    // fallback is shown as "1 : 1.0".
    if (mdlListModel_getRowCount(list) == 0)
        qxStringAsList_processMembers(toolsHooks_insertDrawingScaleRow, TEXT("1.0"), TEXT(","), list);
    return list;
}

void comboCreated(DialogItemMessage* message)
{
    RawItemHdr* combo = message->dialogItemP->rawItemP;
    UInt32      info = gSettings.config.bDrawingScaleDefaultOverride ? 16 : 1;
    mdlDialog_comboBoxSetInfo(combo, &info, false);
    // The combo holds the list from here until comboDestroyed takes it back and destroys it. The
    // list may be null if it could not be created.
    mdlDialog_comboBoxSetListModelP(combo, buildScaleRows());
    toolsDrawingScale_setScale(gSettings.dialog.tools.drawingScale.ActiveScale, false);
}

void comboDestroyed(DialogItemMessage* message)
{
    RawItemHdr* combo = message->dialogItemP->rawItemP;
    if (ListModel* list = mdlDialog_comboBoxGetListModelP(combo))
    {
        // Detached before it is destroyed, so the combo does not keep a pointer to a freed list.
        mdlDialog_comboBoxSetListModelP(combo, nullptr);
        mdlListModel_destroy(list, true);
    }
    // The question about unsaved changes hangs on the combo's end, so it is asked in whatever
    // dialog carries the combo, and also when no list was attached.
    toolsDrawingScale_promptToSaveChanges();
}

void buttonPressed(Int32 itemId)
{
    // The command goes to the end of the input queue and so runs after input already waiting, not
    // from inside this message. A button without a row sends nothing.
    for (const ButtonCommand& button : s_buttonCommands)
        if (button.itemId == itemId)
            mdlInput_sendCommand(button.command, L"", INPUTQ_EOQ, nullptr, true);
}

void stateChanged(DialogItemMessage* message)
{
    // With no real change only the number is read again from the text, which keeps ActiveScale in
    // step with cActiveScale without a command or a redraw.
    if (!message->u.stateChanged.reallyChanged)
    {
        activeScaleFromText();
        return;
    }
    const Int32 id = message->dialogItemP->id;
    switch (id)
    {
    case TOOLSDS_ITEM_MultiToggle:
    case TOOLSDS_ITEM_UseScale:
    case TOOLSDS_ITEM_MultiText:
        // These items affect how elements are checked, so the conform engine is initialised again.
        // The dialog is updated before it, to show the new setting, and after it, to show the
        // state that the initialising leaves.
        updateDialog(message->db);
        conform_initialise(nullptr);
        updateDialog(message->db);
        break;
    case TOOLSDS_ITEM_ScaleCombo:
        // The number must be taken from the text first, so that ActiveScale is already the new one
        // when the dialog is updated.
        activeScaleFromText();
        updateDialog(message->db);
        break;
    default:
        // The radio buttons' ids must form an unbroken run in the same order as the commands,
        // since the command is worked out from the distance to the first id. Distance 0 gives the
        // base command, distance 2 adds 2 << 32, that is 0x200000000. The command goes to the head
        // of the queue, ahead of waiting input.
        if (id >= TOOLSDS_ITEM_FromDgn && id <= TOOLSDS_ITEM_MultiFromCell)
            mdlInput_sendCommand(TOOLSDRAWINGSCALE_CMD_FROMDGN + (UInt64(id - TOOLSDS_ITEM_FromDgn) << 32), L"", INPUTQ_HEAD,
                                 nullptr, true);
        updateDialog(message->db);
        break;
    }
}

void showFocusHelp(DialogItemMessage* message)
{
    const Int32 id = message->dialogItemP->id;
    if (id == TOOLSDS_ITEM_FromRef)
    {
        const TChar* sheets = gSettings.config.cBorderSheetsP;
        std::wstring text = L"Calculate the drawing scale from the standard border sheets. These are currently ";
        if (sheets && *sheets)
        {
            // One character more than the text is reserved for the terminator: five characters
            // give a buffer of six, of which at most five are filled. Copying through c_str() then
            // drops the unused end.
            std::wstring wide(qxTChar_strlen(sheets) + 1, L'\0');
            qxTChar_towcs(wide.data(), sheets, wide.size() - 1);
            text += L"defined as reference files: '" + std::wstring(wide.c_str()) + L"'.";
        }
        else
            text += L"not defined.";
        dialog_displayFocusMLText(message->db, text.c_str());
        return;
    }
    for (const FocusHelp& help : s_focusHelp)
        if (help.itemId == id)
            dialog_displayFocusMLText(message->db, help.text);
}

} // namespace

const MdlResourceEntry toolsHooks_resources[] = {
    {RTYPE_DialogBox, TOOLSDRAWINGSCALE_DIALOGID, &s_dialog, sizeof(DialogBoxRsc)}};
// Written by hand, so it must be changed together with the array above.
const int toolsHooks_resourceCount = 1;

int toolsHooks_insertDrawingScaleRow(const TChar*, const TChar* member, int, va_list args)
{
    // The list is the one extra argument given to qxStringAsList_processMembers. A caller must
    // pass exactly a ListModel*, since va_arg cannot check the type.
    ListModel* list = va_arg(args, ListModel*);
    // A null list or member, or a row that cannot be created, ends in QX_ERROR before anything is
    // added to the list.
    ListRow*   row = list && member ? mdlListRow_create(list) : nullptr;
    if (!row)
        return QX_ERROR;
    std::wstring value(qxTChar_strlen(member) + 1, L'\0');
    qxTChar_towcs(value.data(), member, value.size() - 1);
    // Cut to the converted length, so that no terminator stays inside the string. The member "50"
    // gives "1 : 50" in column 0 and "50" in column 1.
    value.resize(std::wcslen(value.c_str()));
    const std::wstring shown = L"1 : " + value;
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), shown.c_str(), true);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 1), value.c_str(), true);
    mdlListModel_addRow(list, row);
    return QX_SUCCESS;
}

void toolsHooks_drawingScale(DialogItemMessage* message)
{
    // Assumed understood and taken back only for a message without an item or of a type not
    // handled below. A handled type counts as understood even when the item needs nothing done.
    message->msgUnderstood = true;
    const DialogItem* item = message->dialogItemP;
    if (!item)
    {
        message->msgUnderstood = false;
        return;
    }
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (item->id == TOOLSDS_ITEM_ScaleCombo)
            comboCreated(message);
        else if (item->id == TOOLSDS_ITEM_Expand || item->id == TOOLSDS_ITEM_Shrink)
            /* the icons' key-ins: the stand-in's items are bound when made */
            mdlDialog_pushButtonSetInfo(item->rawItemP, item->id == TOOLSDS_ITEM_Expand ? kCmdExpandDown : kCmdShrinkUp, 0,
                                        false);
        break;
    case DITEM_MESSAGE_DESTROY:
        if (item->id == TOOLSDS_ITEM_ScaleCombo)
            comboDestroyed(message);
        break;
    case DITEM_MESSAGE_BUTTON:
        buttonPressed(item->id);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        stateChanged(message);
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:
        // Only the combo answers, so a synch of the whole dialog runs the update for one item and
        // not for every one.
        if (item->id == TOOLSDS_ITEM_ScaleCombo)
            updateDialog(message->db);
        break;
    case DITEM_MESSAGE_FOCUSIN:
        showFocusHelp(message);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}
