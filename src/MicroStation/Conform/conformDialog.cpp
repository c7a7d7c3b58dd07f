/* The Conform dialog's services for the conform run. */
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformOptions.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "qxTChar.h"

#define CONFORM_ACCESS "gSettings.dialog.conform."
#define CONFORM_BUTTON(id, y, label) {RTYPE_PushButton, (id), {258, (y), 78, 14}, (label), nullptr, 0, 0, 0, nullptr, 0}
#define CONFORM_PAGE_ITEMS(page)                                                                                   \
    {RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameOuterL, {6, 30, 159, 150}, L"Element", nullptr, 0, 0, 0, nullptr, page}, \
    {RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameOuterR, {171, 30, 159, 150}, L"Feature", nullptr, 0, 0, 0, nullptr, page}, \
    {RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameInnerL, {12, 42, 135, 90}, nullptr, nullptr, 0, 0, 0, nullptr, page},   \
    {RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameInnerR, {177, 42, 135, 90}, nullptr, nullptr, 0, 0, 0, nullptr, page},  \
    {RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewElement, {13, 45, 133, 84}, nullptr, nullptr, CONFORMDIALOG_HOOK_Generic, \
     0, 0, nullptr, page},                                                                                          \
    {RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewChange, {178, 45, 133, 84}, nullptr, nullptr, CONFORMDIALOG_HOOK_Generic, \
     0, 0, nullptr, page},                                                                                          \
    {RTYPE_MLText, CONFORMDIALOG_ITEM_ElementText, {12, 136, 135, 40}, nullptr, nullptr, 0, 0, 0, nullptr, page},   \
    {RTYPE_MLText, CONFORMDIALOG_ITEM_CandidateText, {177, 136, 135, 40}, nullptr, nullptr, 0, 0, 0, nullptr, page}

namespace conformdialog {

const MSWChar* const kScaleOptions[] = {nullptr};
const MSWChar* const kListOptions[] = {L"Name", L"Score", nullptr};
const MSWChar* const kListShow[] = {L"All", L"Compatible", nullptr};

const DialogItemRsc kItems[] = {
    {RTYPE_MenuBar, CONFORMDIALOG_ITEM_MenuBar, {0, 0, 342, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, {6, 16, 246, 140}, nullptr, nullptr, CONFORMDIALOG_HOOK_ListBox, 0, 0,
     nullptr, 0},
    {RTYPE_ComboBox, CONFORMDIALOG_ITEM_ScaleCombo, {78, 160, 72, 12}, L"Current Scale:", nullptr,
     CONFORMDIALOG_HOOK_ComboBox, 0, 0, kScaleOptions, 0},
    {RTYPE_OptionButton, CONFORMDIALOG_ITEM_ListOptions, {156, 160, 42, 12}, nullptr, nullptr, 0, 0, 0, kListOptions, 0},
    {RTYPE_OptionButton, CONFORMDIALOG_ITEM_ListShow, {204, 160, 42, 12}, nullptr, nullptr, 0, 0, 0, kListShow, 0},
    {RTYPE_Text, CONFORMDIALOG_ITEM_Filter, {288, 160, 30, 12}, nullptr, CONFORM_ACCESS "filter.cFeatureStringA", 0, 0, 0,
     nullptr, 0},
    {RTYPE_IconCmd, CONFORMDIALOG_ITEM_FilterClear, {320, 160, 12, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_MLText, CONFORMDIALOG_ITEM_Message, {6, 178, 246, 60}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_MLText, CONFORMDIALOG_ITEM_Difference, {6, 438, 330, 56}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Start, 16, L"Start"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Next, 32, L"Next"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Ignore, 48, L"Ignore"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Change, 64, L"Change"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_ChangeAll, 80, L"Change All"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Delete, 96, L"Delete"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Match, 112, L"Match"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Suggest, 128, L"Add"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Certify, 144, L"Certify"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Hide, 160, L"Hide >>"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Zoom, 176, L"Zoom In >>"),
    {RTYPE_Generic, CONFORMDIALOG_ITEM_Sash, {6, 242, 330, 4}, nullptr, nullptr, CONFORMDIALOG_HOOK_Sash, 0, 0, nullptr, 0},
    {RTYPE_TabPageList, CONFORMDIALOG_ITEM_PageList, {6, 251, 330, 184}, nullptr, nullptr, CONFORMDIALOG_HOOK_TabPageList,
     0, CONFORMDIALOG_PAGE_First, nullptr, 0},
    {RTYPE_TabPage, CONFORMDIALOG_PAGE_First, {0, 20, 330, 164}, L"Preview", nullptr, 0, 0, 0, nullptr,
     CONFORMDIALOG_ITEM_PageList},
    {RTYPE_TabPage, CONFORMDIALOG_PAGE_Second, {0, 20, 330, 164}, L"Settings", nullptr, 0, 0, 0, nullptr,
     CONFORMDIALOG_ITEM_PageList},
    {RTYPE_TabPage, CONFORMDIALOG_PAGE_Third, {0, 20, 330, 164}, L"Both", nullptr, 0, 0, 0, nullptr,
     CONFORMDIALOG_ITEM_PageList},
    CONFORM_PAGE_ITEMS(CONFORMDIALOG_PAGE_First),
    CONFORM_PAGE_ITEMS(CONFORMDIALOG_PAGE_Second),
    CONFORM_PAGE_ITEMS(CONFORMDIALOG_PAGE_Third),
    {RTYPE_MLText, CONFORMDIALOG_ITEM_DiffText, {6, 438, 330, 30}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

const DialogBoxRsc kDialog = {CONFORMDIALOG_ID, L"Conform", CONFORMDIALOG_HOOK_Dialog, 0, {0, 0, 342, 504}, kItems,
                              int(sizeof kItems / sizeof kItems[0])};

const MenuItemRsc kCommandItems[] = {
    {33690, L"Add Feature...", 0x03180A0000000000ULL},
    {33691, L"Change All", 0x0318080000000000ULL},
    {33692, L"Delete", 0x0318110000000000ULL},
    {33693, L"Delete All", 0x0318120000000000ULL},
    {33694, L"Drop Cell", 0x0318130000000000ULL},
    {33695, L"Drop All Cells", 0x0318140000000000ULL},
    {33696, L"Ignore All", 0x03180E0000000000ULL},
    {33697, L"Select", 0x03181D0000000000ULL},
    {33698, L"Select All", 0x03181E0000000000ULL},
};
const MenuItemRsc kOptionItems[] = {
    {33740, L"Prompt For Colour Table Changes", 0x03181D0200000000ULL},
    {33741, L"Prompt For Cell Settings", 0x03181D0100000000ULL},
    {33742, L"Prompt For Local Style Definitions", 0},
    {33743, L"Prompt Before Dropping Cells", 0x03181D0500000000ULL},
    {33790, L"Display Preview", 0x031A090000000000ULL},
    {33791, L"Prompt For Duplicate Cell Libraries", 0x03181D0300000000ULL},
    {33792, L"Repair Multi-line Dimensions", 0x03181B0000000000ULL},
    {33793, L"Fix Tag Values", 0x03181C0000000000ULL},
};

} // namespace conformdialog

const MdlResourceEntry conformDialog_resources[] = {
    {RTYPE_DialogBox, CONFORMDIALOG_ID, &conformdialog::kDialog, sizeof(DialogBoxRsc)}};
const int conformDialog_resourceCount = 1;

const PulldownMenuRsc conformDialog_menus[] = {
    {CONFORMDIALOG_MENU_Commands, L"Commands", conformdialog::kCommandItems,
     int(sizeof conformdialog::kCommandItems / sizeof conformdialog::kCommandItems[0])},
    {CONFORMDIALOG_MENU_Options, L"Options", conformdialog::kOptionItems,
     int(sizeof conformdialog::kOptionItems / sizeof conformdialog::kOptionItems[0])},
};
const int conformDialog_menuCount = 2;

MSDialog* conformDialog_get(void)
{
    return mdlDialog_find(CONFORMDIALOG_ID, nullptr);
}

int conformDialog_getMatchesPtrs(MSDialog** dialog, DialogItem** listItem, ListModel** listModel)
{
    MSDialog* db = conformDialog_get();
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, 0) : nullptr;
    if (!item)
        return QX_ERROR;
    if (dialog)
        *dialog = db;
    if (listItem)
        *listItem = item;
    if (listModel)
        *listModel = mdlDialog_listBoxGetListModelP(item->rawItemP);
    return 0;
}

void conformDialog_displayMLText(const WChar* text)
{
    MSDialog* db = text ? conformDialog_get() : nullptr;
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, CONFORMDIALOG_ITEM_Message, 0) : nullptr;
    if (!item)
        return;
    mdlDialog_itemSetStringValue(db, item->itemIndex, text);
    mdlDialog_itemsSynch(db);
}

void conformDialog_initialiseMLText(void)
{
    WChar description[CONFORMOPTIONS_DESCRIBE_SIZE];
    conformDialog_describeRun(description);
    WChar text[CONFORMOPTIONS_DESCRIBE_SIZE + 32];
    swprintf(text, sizeof text / sizeof text[0], L"Press <Start> to begin.\n\n%ls", description);
    conformDialog_displayMLText(text);
}

void conformHooks_listBox(DialogItemMessage* message)
{
    RawItemHdr* raw = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
    {
        ListModel* model = mdlListModel_create(2);
        if (!model)
        {
            message->u.create.createFailed = true;
            break;
        }
        mdlDialog_listBoxSetListModelP(raw, model, 2);
        mdlDialog_listBoxNRowsChangedRedraw(raw, false);
        mdlDialog_listBoxSetTopRow(raw, 0);
        break;
    }
    case DITEM_MESSAGE_DESTROY:
        if (ListModel* model = mdlDialog_listBoxGetListModelP(raw))
        {
            mdlDialog_listBoxSetListModelP(raw, nullptr, 2);
            mdlListModel_destroy(model, true);
        }
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

/* provisional: the dialog share replaces this with the full refresh */
void conformDialog_updateDialog(void)
{
    if (MSDialog* db = conformDialog_get())
        mdlDialog_itemsSynch(db);
}
