/* The version lists and buttons of the client configuration dialog. */
#include "configVersion.h"
#include <cwchar>
#include <string>
#include <vector>
#include "admin.h"
#include "dialogResources.h"
#include "mdlHeap.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "menu.h"
#include "qxFileSearch.h"
#include "qxTChar.h"
#include "serverConfig.h"

// One flag for the whole program, not one for each dialog. The item hook sets it and nothing here
// resets it, so it outlives the dialog until a caller passes false to configVersion_setChanged.
static bool s_changed;

bool configVersion_isChanged()
{
    return s_changed;
}

void configVersion_setChanged(bool changed)
{
    s_changed = changed;
}

/* The folder above the program folder the variable names, with its separator; empty when
   the variable is not defined or names no folder above. */
static std::wstring versionsFolder(const MSWChar* variable)
{
    WString value;
    if (mdlSystem_getCfgVar(&value, variable) != SUCCESS)
        return L"";
    std::wstring path = value.c_str();
    // Trailing separators go first, or the cut below would remove only them and return the program
    // folder itself. "C:\qx\v2\bin\" becomes "C:\qx\v2\bin" and then "C:\qx\v2\"; "C:\" becomes
    // "C:", which has no separator left and gives an empty result.
    while (!path.empty() && (path.back() == L'/' || path.back() == L'\\'))
        path.pop_back();
    size_t separator = path.find_last_of(L"/\\");
    return separator == std::wstring::npos ? L"" : path.substr(0, separator + 1);
}

/* One member a sub-folder of the folder, in the order the host finds them. */
static StringListP versionList(const std::wstring& folder)
{
    StringListP list = mdlStringList_create(0, 1);
    if (folder.empty())
        return list;
    std::wstring pattern = folder + L"*";
    // Room for four TChar for each wide character, plus one. The conversion is told one less than
    // the size, so the last zero stays as terminator.
    std::vector<TChar> tPattern(4 * pattern.size() + 1, 0);
    qxTChar_fromwcs(tPattern.data(), pattern.c_str(), tPattern.size() - 1);
    findfileinfo* folders = nullptr;
    int count = 0;
    // A failed search counts as no folders: the loop is skipped and the list stays without
    // members.
    if (qxFile_findFiles(&folders, &count, tPattern.data(), QXFILE_FIND_FOLDERS) != 0)
        count = 0;
    for (int i = 0; i < count; ++i)
    {
        const MSWChar* name = folders[i].name;
        // The "*" pattern also matches the folder itself and its parent, which are not versions.
        if (std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0)
            continue;
        long index = -1;
        // Position -1 appends, and index receives the place of the new member, which the name is
        // then written to.
        if (mdlStringList_insertMember(&index, list, -1, 1) == SUCCESS)
            mdlStringList_setMember(list, index, name, nullptr);
    }
    dlmSystem_mdlFree(folders);
    return list;
}

static void fillVersions(DialogItemMessage* message, Int32 itemId)
{
    bool server = itemId == CONFIGVERSION_ITEM_ServerVersion;
    std::wstring folder = versionsFolder(server ? L"QUILLMARSH_SERVER_BIN_PATH" : L"QUILLMARSH_CLIENT_BIN_PATH");
    StringListP list = versionList(folder);
    // Only the server list warns when it is empty. An undefined variable ends here too, and the
    // box then shows '' as the folder.
    if (server && mdlStringList_size(list) == 0)
    {
        std::wstring text = L"WARNING: Could not find any binary files in the server directory:\n\n'" + folder + L"'";
        mdlDialog_openMessageBox(MSGBOX_OK_119, text.c_str(), MSGBOX_ICON_CRITICAL);
    }
    // From here the combo box holds the only pointer to the list, and dropVersions has to fetch it
    // back to free it.
    mdlDialog_comboBoxSetStrListP(message->dialogItemP->rawItemP, list, 1);
    mdlDialog_itemsSynch(message->db);
}

static void dropVersions(DialogItemMessage* message)
{
    RawItemHdr* combo = message->dialogItemP->rawItemP;
    if (StringListP list = mdlDialog_comboBoxGetStrListP(combo))
    {
        // Detached before it is destroyed, so that the item never points at a freed list.
        mdlDialog_comboBoxSetStrListP(combo, nullptr, 1);
        mdlStringList_destroy(list);
    }
}

static void endDialog(MSDialog* db, int action)
{
    // The action is recorded before the close is queued, so that it is in place when the dialog
    // ends.
    mdlDialog_lastActionTypeSet(db, action);
    mdlDialog_closeCommandQueue(db);
}

/* Auto-start can be switched here only where the user's own configuration decides it. */
static void enableAutoStart(DialogItemMessage* message)
{
    bool locked = false;
    int level = CFGVAR_LEVEL_User;   /* an undefined variable is the user's */
    menu_checkIfAutoStart(&locked, &level);
    mdlDialog_itemSetEnabledState(message->db, message->itemIndex, !locked && level <= CFGVAR_LEVEL_Application,
                                  false);
}

static bool isSwitch(Int32 itemId)
{
    // Both ends count, so an item whose id is placed between them is treated as a switch as well.
    return itemId >= CONFIGVERSION_ITEM_FirstToggle && itemId <= CONFIGVERSION_ITEM_LastToggle;
}

// Serves the version lists, buttons and switches alike, telling them apart by item id. Messages
// count as understood unless the default case takes that back.
void configVersion_versionComboHook(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    Int32 itemId = message->dialogItemP ? message->dialogItemP->id : 0;
    bool combo = itemId == CONFIGVERSION_ITEM_ServerVersion || itemId == CONFIGVERSION_ITEM_ClientVersion;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (combo)
            fillVersions(message, itemId);
        break;
    case DITEM_MESSAGE_DESTROY:
        /* the client list too: nothing else frees it */
        if (combo)
            dropVersions(message);
        break;
    case DITEM_MESSAGE_BUTTON:
        // Acts on the release only; the press would otherwise end the dialog too early.
        if (message->u.button.buttonTrans != BUTTONTRANS_UP)
            break;
        if (itemId == ITEMID_Cancel)
            endDialog(message->db, ACTIONBUTTON_CANCEL);
        else if (itemId == CONFIGVERSION_ITEM_OK)
            endDialog(message->db, ACTIONBUTTON_OK);
        break;
    case DITEM_MESSAGE_FOCUSIN:
        adminHooks_displayFocusHelp(message->db, itemId, ADMIN_ITEMID_FocusHelp);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // Messages that leave the value as it was are ignored. Picking a server version does not
        // set the flag.
        if (message->u.stateChanged.reallyChanged && (isSwitch(itemId) || itemId == CONFIGVERSION_ITEM_ClientVersion))
        {
            configVersion_setChanged(true);
            serverConfig_updateDialog(message->db);
        }
        break;
    case DITEM_MESSAGE_INIT:
        if (itemId == CONFIGVERSION_ITEM_AutoStart)
            enableAutoStart(message);
        else if (itemId == CONFIGVERSION_ITEM_FirstToggle || itemId == CONFIGVERSION_ITEM_LastToggle)
            serverConfig_updateDialog(message->db);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}
