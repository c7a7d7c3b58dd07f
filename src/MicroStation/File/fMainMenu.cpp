/* The import of the host's main menu bar: a group per menu, nested groups for sub-menus,
   a feature per item whose key-in is the item's full key-in. */
#include <cstring>
#include <memory>
#include <cwctype>
#include <string>
#include <vector>
#include "conformDialog.h"
#include "conformEngine.h"
#include "errorMsg.h"
#include "fMenus.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureKeyinBuild.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "fileImport.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlParse.h"
#include "qxData.h"
#include "toolsServices.h"

namespace {

// Stops at the first difference or at the end of the shorter text. The texts are equal when both
// have ended there, so DRAFT and DRAFTPAL differ.
bool fmm_equalsNoCase(const MSWChar* a, const MSWChar* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::towupper(*a) != std::towupper(*b))
            return false;
    return *a == *b;
}

/* the full key-in of the item, or its own text without a task or for the draft palette */
std::wstring fmm_itemCommand(MenuRef* menu, int index, const TextPDMItemInfo& info)
{
    // A failed task lookup, an empty task and a failed reconstruction all fall back to the item's
    // own command string, which is empty when the item has none.
    const MSWChar* task = nullptr;
    const MSWChar* text = info.commandString ? info.commandString : L"";
    if (mdlDialog_textPDMItemGetTaskId(menu, index, &task) != SUCCESS || !task || !task[0] ||
        fmm_equalsNoCase(task, L"DRAFTPAL"))
        return text;
    std::vector<MSWChar> full(FEATUREKEYIN_MAX + 1);
    if (mdlParse_reconstructFullKeyin(full.data(), int(full.size()), task, info.cmdNumber, text) != SUCCESS)
        return text;
    return full.data();
}

QXLIB_SYMBOLOGYFEATURE* fmm_add(QXLIB_SYMBOLOGYFEATURE* root, QXLIB_SYMBOLOGYDIALOG* settings, int parentId,
                                UInt32 flags)
{
    // Parents are found by id, so the ids are assigned again after each addition; otherwise a
    // group just added could not be named as parent of its items.
    QXLIB_SYMBOLOGYFEATURE* added = feature_addNew(root, settings, parentId, flags);
    /* ids find the parents of the next additions */
    featureTable_addListIds(root);
    return added;
}

} // namespace

// Adds the group first and then walks the items, calling itself for sub-menus with the new group's
// id as parent. One settings record serves the group and its items in turn, so each use has to
// reset it.
int fMainMenu_readMenu(QXLIB_SYMBOLOGYFEATURE* root, const MSWChar* title, int parentId, MSDialog* commandWindow,
                       RawItemHdr* menuBar, MenuRef* menu)
{
    if (!root || !menu)
        return QX_ERROR;
    // make_unique value-initialises the record, so the group starts from zeroed settings.
    auto                   settingsRecord = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    QXLIB_SYMBOLOGYDIALOG* settings = settingsRecord.get();
    qxData_wideToCp1252Field(settings->cNameA, sizeof settings->cNameA, title && title[0] ? title : L"Empty Menu");
    QXLIB_SYMBOLOGYFEATURE* group = fmm_add(root, settings, parentId, QXFEATURE_FLAG_Group);
    const int               count = mdlDialog_menuGetItemCount(menu);
    for (int i = 0; group && i < count; ++i)
    {
        TextPDMItemInfo info{};
        // An item whose information cannot be read is left out and the walk continues.
        if (mdlDialog_textPDMItemGetInfo(menu, i, &info) != SUCCESS)
            continue;
        const MSWChar* label = info.label ? info.label : L"";
        if (info.separator || std::wcscmp(label, L"-") == 0)
        {
            // Clears what the group or the previous item left in the shared record.
            std::memset(settings, 0, sizeof *settings);
            settings->iType = QXFEATURE_TYPE_Separator;
            std::strcpy(settings->cNameA, " ");
            fmm_add(root, settings, group->iId, 0);
        }
        else if (!info.subMenuId)
        {
            const std::wstring command = fmm_itemCommand(menu, i, info);
            std::vector<char>  command8(FEATUREKEYIN_MAX + 1);
            qxData_wideToCp1252Field(command8.data(), command8.size(), command.c_str());
            // This call clears the record, so the label must be written to the name after it.
            fMenus_settingsFromCommand(settings, command8.data(), QXFEATURE_TYPE_Command, true);
            qxData_wideToCp1252Field(settings->cNameA, sizeof settings->cNameA, label);
            fmm_add(root, settings, group->iId, 0);
        }
        else if (MenuRef* sub = mdlDialog_menuBarFindMenu(menuBar, RTYPE_PulldownMenu, info.subMenuId))
            fMainMenu_readMenu(root, label, group->iId, commandWindow, menuBar, sub);
    }
    return QX_SUCCESS;
}

int fMainMenu_readMenuBar(QXLIB_SYMBOLOGYFEATURE* forest)
{
    // The target is taken from the editor's selection before reading starts and is used at the
    // final paste.
    const int   targetId = fileImport_getTargetId();
    RawItemHdr* menuBar = mdlDialog_menuBarGetCmdWinMenuBar();
    if (!menuBar)
        return QX_ERROR;
    QXLIB_SYMBOLOGYFEATURE* root = featureTable_createList(L"Main menu");
    if (!root)
        return QX_ERROR;
    int status = QX_SUCCESS;
    const int menus = mdlDialog_menuBarGetMenuCount(menuBar);
    for (int i = 0; i < menus; ++i)
    {
        MenuRef*       menu = mdlDialog_menuBarGetMenuByIndex(menuBar, i);
        const MSWChar* title = nullptr;
        mdlDialog_menuGetInfo(menu, nullptr, &title);
        /* each menu's group goes under the temporary root: the editor's selected id means
           nothing in the temporary list */
        status = fMainMenu_readMenu(root, title, root->iId, menuBar->ownerDialogP, menuBar, menu);
    }
    QXLIB_SYMBOLOGYFEATURE* first = root->pFirstChild;
    if (forest && first)
    {
        // Unhooked before the paste, so that destroying the temporary root below does not free the
        // pasted groups. Without a forest the chain stays attached and goes with the root.
        root->pFirstChild = nullptr;
        feature_pasteChainById(forest, first, targetId, 12, true);
        // The first pasted group is used to find the table to mark as modified.
        featureTable_setModifiedByFeature(gSettings.tableList, first, true);
    }
    featureTable_destroyList(&root);
    return status;
}

// Asks for confirmation before reading the menus into the current forest. Without a login or the
// right to edit features it returns before the question and changes nothing.
int fMainMenu_importMainMenu()
{
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit())
        return QX_ERROR;
    int status = QX_ERROR;
    if (errorMsg_logMessage(TEXT("This will import all menus in MicroStation's main menu bar into the currently ")
                                TEXT("selected feature group.\n\nDo you wish to continue?"),
                            -112, 2, true) == ACTIONBUTTON_OK)
        status = fMainMenu_readMenuBar(gSettings.featureForest);
    // Runs after a refused question too, since status is then still QX_ERROR and the function does
    // not return early.
    featureTable_initialise();
    if (status == QX_SUCCESS)
    {
        // After a successful import the conform engine is initialised again; the other outcomes
        // update its dialog instead.
        conform_initialise(nullptr);
        return QX_SUCCESS;
    }
    conformDialog_updateDialog();
    featureTable_initialise();
    return status;
}
