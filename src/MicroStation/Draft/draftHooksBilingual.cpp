/* The item hook of the bilingual text settings shown in the host's Tool Settings dialog:
   the language labels, the points forgotten when the placement mode changes, and the text
   drawn at the cursor while it is typed. */
#include <cstring>
#include <vector>
#include "draftHooks.h"
#include "draftText.h"
#include "mainSettings.h"
#include "qxData.h"
#include "mdlElement.h"
#include "mdlState.h"

static void draftHooks_labelItem(MSDialog* db, int id, const char* label)
{
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, id, 0);
    if (!item)
        return;
    std::vector<WChar> wide(std::strlen(label) + 1);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), label, std::strlen(label));
    mdlDialog_itemSetLabel(db, item->itemIndex, wide.data());
}

void draftHooks_enterTextCombo(DialogItemMessage* message)
{
    if (!message)
        return;
    message->msgUnderstood = true;
    if (message->dialogId != DRAFTTEXT_DIALOG_ToolSettings || !message->dialogItemP)
        return;
    DRAFT_BILINGUAL_TEXT* record = &gSettings.dialog.tools.draftTextSettings;
    const Int32 id = message->dialogItemP->id;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_INIT:
        if (id == DRAFTTEXT_ITEM_Language1)
            draftHooks_labelItem(message->db, id, gSettings.config.cBilingualTextLanguage1A);
        else if (id == DRAFTTEXT_ITEM_Language2)
            draftHooks_labelItem(message->db, id, gSettings.config.cBilingualTextLanguage2A);
        draftText_updateBilingualTextDialog(message->db, record->ulFilePos != 0);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        /* the points entered so far belong to the mode that was left */
        if ((id == DRAFTTEXT_ITEM_DimToggle && record->DimToggle == 0) ||
            (id == DRAFTTEXT_ITEM_PlaceOpt && record->PlaceOpt == 0))
        {
            record->NumPoints = 0;
            record->pointsSA1 = record->pointsSA2 = record->pointsSA3 = DPoint3d{};
        }
        draftText_updateBilingualTextDialog(message->db, record->ulFilePos != 0);
        break;
    case DITEM_MESSAGE_KEYPRESS:
    case DITEM_MESSAGE_KEYSTROKE:
    {
        /* typing shows the text at the cursor, unless a text read back is being edited */
        DPoint3d point;
        int view = 0;
        if ((id != DRAFTTEXT_ITEM_Language1 && id != DRAFTTEXT_ITEM_Language2) || record->ulFilePos != 0 ||
            mdlState_getCursorPoint(&point, &view) != SUCCESS)
            break;
        draftText_dynamics(&point, view,
                           message->messageType == DITEM_MESSAGE_KEYPRESS ? DRAFTTEXT_DRAW_KeyPress : DRAW_MODE_TempDraw);
        break;
    }
    default:
        message->msgUnderstood = false;
        break;
    }
}
