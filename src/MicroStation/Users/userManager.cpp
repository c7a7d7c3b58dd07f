/* The User Manager: the working profile, the dialog's state, new and deleted profiles,
   validation, Save and Cancel, the pickers of locked tables, cells and libraries, and the
   users list's imports and exports. The users file is written only by Save. */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <unordered_map>
#include <vector>
#include "admin.h"
#include "dialog.h"
#include "disciplines.h"
#include "errorMsg.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "qxCell.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxList.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "toolsMessages.h"
#include "userManager.h"
#include "passwordVerifier.h"
#include "users.h"

// Save queues these two numbers, Disconnect first and Connect second, when the logged-in user's
// own profile was changed.
#define UM_CMD_Connect    0x0314010000000000ULL
#define UM_CMD_Disconnect 0x0314020000000000ULL
// These rights are or-ed onto the profile that users_addNew makes while the list is still empty.
// Later profiles take their rights from the selected row instead.
#define UM_RIGHTS_FirstUser 0x151Fu

// Each entry pairs a toggle's item id with the right it shows. usersDialog_updateDialog walks the
// table to tick and enable the toggles; a right that depends on another also needs a case in the
// switch there, otherwise its toggle follows the administrator test alone.
const UsersRightToggle usersDialog_rightToggles[] = {
    {35051, USERS_RIGHT_Administrator},      {35046, USERS_RIGHT_EditStandard},
    {35047, USERS_RIGHT_SuggestFeature},     {35048, USERS_RIGHT_Conform},
    {35050, USERS_RIGHT_Report},             {35355, USERS_RIGHT_LockDisciplines},
    {35053, USERS_RIGHT_LockReportDatabase}, {35350, USERS_RIGHT_PlaceCertifyMarkers},
    {35105, USERS_RIGHT_Drafting},           {35212, USERS_RIGHT_StorePassword},
    {35268, USERS_RIGHT_Configure},          {35270, USERS_RIGHT_Certify},
    {35276, USERS_RIGHT_ViewStandard},       {35280, USERS_RIGHT_LockFeatureTables},
    {35351, USERS_RIGHT_AutoStartDrafting},  {35352, USERS_RIGHT_AddOtherTables},
    {35353, USERS_RIGHT_PlaceSignatureMarkers}, {35354, USERS_RIGHT_Sign},
    {35356, USERS_RIGHT_TransientWatermark}, {35357, USERS_RIGHT_TransientSignature},
    {35324, USERS_RIGHT_UserManager},        {35358, USERS_RIGHT_Brand},
    {35359, USERS_RIGHT_ModifyBranding},     {35360, USERS_RIGHT_LockStandard},
};
const int usersDialog_rightToggleCount = int(sizeof usersDialog_rightToggles / sizeof usersDialog_rightToggles[0]);

namespace {

/* a text cut to the field; the fields are single-byte text */
template <size_t Size>
void umCopy(char (&field)[Size], const char* text)
{
    // One byte is kept for the terminator, so a text of 300 characters going into a 256-byte field
    // keeps its first 255.
    const size_t n = std::min(std::strlen(text), Size - 1);
    std::memcpy(field, text, n);
    field[n] = 0;
}

// The state lives in gSettings, so the commands and the dialog update work on the same flags and
// password texts. Hold it by reference; changes to a copy would be lost.
DICTIONARY_SETTINGS_USERMANAGER& umState()
{
    return gSettings.dialog.users;
}

// Widens a code page 1252 field for the calls that take wide text. One byte gives at most one wide
// character, so the source length plus its terminator is room enough.
std::wstring umWide(const char* text)
{
    const size_t bytes = std::strlen(text) + 1;
    std::wstring wide(bytes, L'\0');
    qxData_wideFromCp1252Field(wide.data(), bytes, text, bytes);
    // The buffer was sized with the terminator included. Without this trim the string would carry
    // an embedded zero, and comparing or joining it would go wrong.
    wide.resize(std::wcslen(wide.c_str()));
    return wide;
}

// The reverse of umWide, for fields whose array size is known at compile time. A conversion that
// returns 0 leaves an empty field and not a partly written one.
template <size_t Size>
void umToField(char (&field)[Size], const wchar_t* text)
{
    if (qxData_wideToCp1252Field(field, Size, text) == 0)
        field[0] = 0;
}

// Looks an item up by id alone, whatever its type. A null dialog counts as having no items, so the
// result is null there too, and the helpers built on this do nothing for an id that is not found.
DialogItem* umItem(MSDialog* db, Int32 id)
{
    const int count = db ? mdlDialog_itemGetCount(db) : 0;
    for (int i = 0; i < count; ++i)
        if (DialogItem* item = mdlDialog_itemGetByIndex(db, i); item && item->id == id)
            return item;
    return nullptr;
}

RawItemHdr* umListBox(MSDialog* db)
{
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, USERSDIALOG_ITEM_List, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

/* the selected row of the list box, -1 for none */
int umSelectedRow(RawItemHdr* listBox)
{
    // Starting from row -1 and column -1 makes the search begin at the top. The row returned
    // counts from 0 while the users list counts from 1, which is why callers ask the list for row
    // + 1.
    bool found = false;
    int row = -1, col = -1;
    if (!listBox || mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox) != SUCCESS || !found)
        return -1;
    return row;
}

// Moves the selection to one row. The whole block is deselected first so that two rows are never
// left selected; a row outside the model, such as -1 for an emptied list, simply leaves nothing
// selected.
void umSelectRow(RawItemHdr* listBox, int row)
{
    ListModel* model = mdlDialog_listBoxGetListModelP(listBox);
    const int rows = model ? mdlListModel_getRowCount(model) : 0;
    // At least one column is assumed, so that the last column index, columns - 1, does not fall
    // below 0.
    const int columns = std::max(1, mdlDialog_listBoxGetNumColumns(listBox));
    if (rows > 0)
        mdlDialog_listBoxSelectCells(listBox, 0, rows - 1, 0, columns - 1, false, false);
    if (row >= 0 && row < rows)
        mdlDialog_listBoxSelectCells(listBox, row, row, 0, columns - 1, true, true);
}

void umSetCell(ListRow* row, int column, const char* text)
{
    if (ListCell* cell = mdlListRow_getCellAtIndex(row, column))
        mdlListCell_setStringValue(cell, umWide(text).c_str(), true);
}

// Column 0 shows the login, column 1 the full name and column 2 the user type. Columns beyond the
// given count are left alone, so the same function serves narrower models.
void umFillRow(ListRow* row, UserProfile* profile, int columns)
{
    umSetCell(row, 0, profile->cLoginA);
    if (columns > 1)
        umSetCell(row, 1, profile->cFullNameA);
    if (columns > 2)
        if (ListCell* cell = mdlListRow_getCellAtIndex(row, 2))
            mdlListCell_setStringValue(cell, users_getUserTypeName(profile), true);
}

// This tests the logged-in user's rights, not those of the profile being edited in
// gSettings.login.editUser.
bool umIsAdministrator()
{
    return (gSettings.currentUser.iRights & USERS_RIGHT_Administrator) != 0;
}

/* the working profile is the logged-in user's own */
bool umIsOwnProfile(const UserProfile* profile)
{
    // With no login name present nothing counts as the user's own. The matcher takes a non-const
    // profile and wide text, hence the cast and the conversion; only a result of 1 is a match.
    return gSettings.login.User[0] && usersFunc_matchLoginName(const_cast<UserProfile*>(profile),
                                                               umWide(gSettings.login.User).c_str()) == 1;
}

// Stands in for a password by its stored length: a length of 8 shows eight asterisks, and a length
// beyond the field is capped at size - 1. The minimum is taken in 64 bits, so a large length is
// not truncated before it is compared.
void umFillAsterisks(char* field, size_t size, UInt64 length)
{
    const size_t n = std::min<UInt64>(length, size - 1);
    std::memset(field, '*', n);
    field[n] = 0;
}

void umEnable(MSDialog* db, Int32 id, bool enabled)
{
    if (DialogItem* item = umItem(db, id))
        mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false);
}

void umShow(MSDialog* db, Int32 id, bool visible)
{
    if (DialogItem* item = umItem(db, id))
    {
        if (visible)
            mdlDialog_itemShow(db, item->itemIndex, false);
        else
            mdlDialog_itemHide(db, item->itemIndex, false);
    }
}

void umSetToggle(MSDialog* db, Int32 id, bool on)
{
    if (DialogItem* item = umItem(db, id))
    {
        MSValueDescr value{};
        value.formatType = FMT_LONG;
        value.value.lVal = on ? 1 : 0;
        int changed = 0;
        mdlDialog_itemSetValue(&changed, FMT_LONG, &value, nullptr, db, item->itemIndex);
    }
}

/* the user manager's pickers are for administrators with the dialog open */
MSDialog* umAdminDialog()
{
    return umIsAdministrator() ? usersDialog_getDialogP() : nullptr;
}

/* the universal login test and the administrator right */
bool umAdminGate()
{
    // The login test comes first, so the message about the missing privilege appears only to
    // someone who has passed it.
    if (!admin_loginGate())
        return false;
    if (!umIsAdministrator())
    {
        errorMsg_noPrivilege(TEXT("Administrator"));
        return false;
    }
    return true;
}

// The tab item's value is a page index, which is turned into the page's id here. The result is 0
// when there is no tab item or page, and umBrowseCell then opens no picker.
Int32 umActivePage(MSDialog* db)
{
    DialogItem* tabs = umItem(db, USERSDIALOG_ITEM_Tabs);
    if (!tabs)
        return 0;
    MSValueDescr value{};
    int format = 0;
    int index = 0;
    // The value can arrive as a long or in another format, which is read as a 64-bit integer. If
    // it cannot be read at all, index 0 stands and the first page is used.
    if (mdlDialog_itemGetValue(&format, &value, nullptr, db, tabs->itemIndex, 0) == SUCCESS)
        index = format == FMT_LONG ? value.value.lVal : int(value.value.i64Val);
    DialogItem* page = mdlDialog_tabPageListGetPageByIndex(tabs->rawItemP, index);
    return page ? page->id : 0;
}

// The tab item is set by index while callers know a page by its id, so the pages are searched for
// the id. When none has it, the current page stays.
void umActivatePage(MSDialog* db, Int32 pageId)
{
    DialogItem* tabs = umItem(db, USERSDIALOG_ITEM_Tabs);
    if (!tabs)
        return;
    for (int i = 0; i < mdlDialog_tabPageListGetPageCount(tabs->rawItemP); ++i)
        if (DialogItem* page = mdlDialog_tabPageListGetPageByIndex(tabs->rawItemP, i); page && page->id == pageId)
        {
            MSValueDescr value{};
            value.formatType = FMT_LONG;
            value.value.lVal = i;
            int changed = 0;
            mdlDialog_itemSetValue(&changed, FMT_LONG, &value, nullptr, db, tabs->itemIndex);
            return;
        }
}

void umRefreshList(RawItemHdr* listBox)
{
    mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
}

} // namespace

/* ---- the dialog ---- */

MSDialog* usersDialog_getDialogP()
{
    return mdlDialog_find(USERSDIALOG_ID, nullptr);
}

// Reloads the working profile from the selected list member and then derives every item's state
// from it. Edits not yet stored by usersDialog_saveCurrentSettings are overwritten, so callers
// that want to keep them must store them first. Pass showPasswords as true after the selection or
// list has changed; false leaves the two password texts as they stand.
int usersDialog_updateDialog(MSDialog* db, bool showPasswords)
{
    if (!db)
        return 0;
    DICTIONARY_SETTINGS_USERMANAGER& state = umState();
    UserProfile& work = gSettings.login.editUser;
    const bool admin = umIsAdministrator();
    RawItemHdr* listBox = umListBox(db);
    const int row = umSelectedRow(listBox);
    UserProfile* selected =
        row >= 0 ? static_cast<UserProfile*>(qxList_getMemberByIndex(gSettings.usersList, row + 1)) : nullptr;
    bool editable = false;
    if (selected)
    {
        // The working profile is a full copy. The list member stays untouched until
        // usersDialog_saveCurrentSettings copies the profile back.
        work = *selected;
        editable = admin;
        if (showPasswords)
        {
            umFillAsterisks(state.cPasswordA, sizeof state.cPasswordA, work.ulPasswordLength);
            umFillAsterisks(state.cConfirmPasswordA, sizeof state.cConfirmPasswordA, work.ulPasswordLength);
        }
    }
    else
    {
        // With no row selected the working profile is blank, so its own fields no longer show the
        // user selected before.
        work = UserProfile{};
        if (showPasswords)
            state.cPasswordA[0] = state.cConfirmPasswordA[0] = 0;
    }
    umEnable(db, USERSDIALOG_ITEM_List, admin);
    // Dependent rights are settled before anything reads them, so the toggles and the visibility
    // below agree. Only the working copy changes here; the list member gets the result when the
    // profile is next stored.
    work.iRights = users_applyRightsDependencies(work.iRights);
    const UInt32 r = work.iRights;
    // True only when all the given bits are set, so a combined mask such as Report |
    // PlaceCertifyMarkers needs both rights.
    auto has = [r](UInt32 bits) { return (r & bits) == bits; };

    umShow(db, USERSDIALOG_ITEM_NewUser, admin);
    umShow(db, USERSDIALOG_ITEM_NewGroup, admin);
    // A non-zero result from the configuration lookup puts the flag back to false, so New Group
    // stays disabled unless the variable is read and is true. An administrator still sees the
    // button, greyed out.
    bool groups = false;
    if (qxConfig_getBoolean(TEXT("_QUILLMARSH_USERS_ALLOW_GROUPS"), &groups) != 0)
        groups = false;
    umEnable(db, USERSDIALOG_ITEM_NewGroup, groups);
    umShow(db, USERSDIALOG_ITEM_Delete, admin && selected);
    umEnable(db, USERSDIALOG_ITEM_Save, state.bListModified != 0);
    umEnable(db, USERSDIALOG_ITEM_Login, editable);

    const bool group = has(USERS_RIGHT_Group);
    for (Int32 id : {USERSDIALOG_ITEM_FullName, USERSDIALOG_ITEM_Password, USERSDIALOG_ITEM_Confirm})
        umShow(db, id, !group);
    // The name follows the administrator test, but the two password items need only a selected
    // profile that is not a group. A user without the administrator right can therefore type a
    // password while the other fields stay locked.
    umEnable(db, USERSDIALOG_ITEM_FullName, editable && !group);
    umEnable(db, USERSDIALOG_ITEM_Password, selected && !group);
    umEnable(db, USERSDIALOG_ITEM_Confirm, selected && !group);

    /* the toggles show the rights word; some depend on others */
    for (int i = 0; i < usersDialog_rightToggleCount; ++i)
    {
        const UsersRightToggle& t = usersDialog_rightToggles[i];
        umSetToggle(db, t.item, (r & t.right) != 0);
        // Each toggle starts from editable, and the cases can only narrow it through &=, so no
        // case enables a toggle for someone who is not an administrator. With Report on and
        // PlaceCertifyMarkers off, for example, Certify is disabled because has wants both bits.
        bool enabled = editable;
        switch (t.right)
        {
        case USERS_RIGHT_ViewStandard: enabled &= !has(USERS_RIGHT_EditStandard); break;
        case USERS_RIGHT_SuggestFeature: enabled &= has(USERS_RIGHT_Conform); break;
        // Both toggles are locked while Administrator is on. For UserManager this fits
        // users_verifyAllUserSettings, which refuses an administrator without that right.
        case USERS_RIGHT_UserManager:
        case USERS_RIGHT_Brand: enabled &= !has(USERS_RIGHT_Administrator); break;
        // Needs Brand to be on as well as Administrator to be off, so switching Brand off also
        // locks this toggle.
        case USERS_RIGHT_ModifyBranding: enabled &= !has(USERS_RIGHT_Administrator) && has(USERS_RIGHT_Brand); break;
        case USERS_RIGHT_AutoStartDrafting: enabled &= has(USERS_RIGHT_Drafting); break;
        case USERS_RIGHT_AddOtherTables: enabled &= has(USERS_RIGHT_LockFeatureTables); break;
        case USERS_RIGHT_Certify: enabled &= has(USERS_RIGHT_Report | USERS_RIGHT_PlaceCertifyMarkers); break;
        case USERS_RIGHT_TransientWatermark:
            enabled &= has(USERS_RIGHT_Report | USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify);
            break;
        case USERS_RIGHT_Sign: enabled &= has(USERS_RIGHT_PlaceSignatureMarkers); break;
        case USERS_RIGHT_TransientSignature: enabled &= has(USERS_RIGHT_PlaceSignatureMarkers | USERS_RIGHT_Sign); break;
        default: break;
        }
        umEnable(db, t.item, enabled);
    }
    static const Int32 kEditItems[] = {
        USERSDIALOG_ITEM_Discipline,    USERSDIALOG_ITEM_Disciplines,   USERSDIALOG_ITEM_ChooseDisc,
        USERSDIALOG_ITEM_ReportDb,      USERSDIALOG_ITEM_Standard,      USERSDIALOG_ITEM_Tables,
        USERSDIALOG_ITEM_ChooseTables,  USERSDIALOG_ITEM_CertMarker,    USERSDIALOG_ITEM_Watermark,
        USERSDIALOG_ITEM_CertLibrary,   USERSDIALOG_ITEM_PickMarker,    USERSDIALOG_ITEM_PickWatermark,
        USERSDIALOG_ITEM_BrowseCertLib, USERSDIALOG_ITEM_SigMarker,     USERSDIALOG_ITEM_SigCell,
        USERSDIALOG_ITEM_SigLibrary,    USERSDIALOG_ITEM_PickSigMarker, USERSDIALOG_ITEM_PickSigCell,
        USERSDIALOG_ITEM_BrowseSigLib,
    };
    for (Int32 id : kEditItems)
        umEnable(db, id, editable);
    // These items need the administrator right but no selected row, unlike the items above.
    for (Int32 id : {34183, 34082, 34137})
        umEnable(db, id, admin);

    // Visibility follows the profile's rights, and enabling follows who is logged in. An item can
    // therefore be shown but disabled, as when a user without the administrator right looks at a
    // profile with a locked standard.
    umShow(db, USERSDIALOG_ITEM_Standard, has(USERS_RIGHT_LockStandard));
    umShow(db, USERSDIALOG_ITEM_Discipline, has(USERS_RIGHT_LockDisciplines));
    umShow(db, USERSDIALOG_ITEM_Disciplines, has(USERS_RIGHT_LockDisciplines));
    umShow(db, USERSDIALOG_ITEM_Tables, has(USERS_RIGHT_LockFeatureTables));
    umShow(db, USERSDIALOG_ITEM_ChooseTables, has(USERS_RIGHT_LockFeatureTables));
    umShow(db, USERSDIALOG_ITEM_ReportDb, has(USERS_RIGHT_LockReportDatabase));
    for (Int32 id : {USERSDIALOG_ITEM_CertMarker, USERSDIALOG_ITEM_Watermark, USERSDIALOG_ITEM_CertLibrary,
                     USERSDIALOG_ITEM_BrowseCertLib, USERSDIALOG_ITEM_PickMarker, USERSDIALOG_ITEM_PickWatermark})
        umShow(db, id, has(USERS_RIGHT_PlaceCertifyMarkers));
    for (Int32 id : {USERSDIALOG_ITEM_SigLibrary, USERSDIALOG_ITEM_SigMarker, USERSDIALOG_ITEM_SigCell,
                     USERSDIALOG_ITEM_BrowseSigLib, USERSDIALOG_ITEM_PickSigMarker, USERSDIALOG_ITEM_PickSigCell})
        umShow(db, id, has(USERS_RIGHT_PlaceSignatureMarkers));
    // Comes last, so that the items are brought in line with the working profile and password
    // texts as they were just set.
    mdlDialog_itemsSynch(db);
    return 0;
}

// Copies the working profile back into the selected list member and refreshes its row, in memory
// only. It must run before the selection moves or usersDialog_updateDialog is called, since that
// reloads the working profile from the list. With no row selected it does nothing and still
// returns 0.
int usersDialog_saveCurrentSettings(MSDialog* db)
{
    RawItemHdr* listBox = umListBox(db);
    const int row = umSelectedRow(listBox);
    if (row < 0)
        return 0;
    UserProfile* profile = static_cast<UserProfile*>(qxList_getMemberByIndex(gSettings.usersList, row + 1));
    if (!profile)
        return 0;
    *profile = gSettings.login.editUser;
    // The login, name or type may have changed, so the row is filled again from the stored
    // profile.
    if (ListModel* model = mdlDialog_listBoxGetListModelP(listBox))
        if (ListRow* listRow = mdlListModel_getRowAtIndex(model, row))
            umFillRow(listRow, profile, 3);
    mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
    return 0;
}

// Returns the list's own member and not the working copy, so a caller can see the values as last
// stored. It points into the list, so do not keep it once that profile may be deleted.
const UserProfile* usersDialog_getStoredProfile(MSDialog* db)
{
    const int row = umSelectedRow(umListBox(db));
    return row < 0 ? nullptr : static_cast<const UserProfile*>(qxList_getMemberByIndex(gSettings.usersList, row + 1));
}

// Appends one row per profile in list order, which keeps row n paired with list member n + 1; the
// rest of the dialog relies on that pairing. On an error the rows already added stay in the model,
// and the caller has to destroy it.
int usersDialog_buildListModelFromUsers(ListModel* model, QXLIB_LINKEDLISTNODE* list, int columns)
{
    if (!model || !list)
        return QX_ERROR;
    const int size = qxList_getSize(list);
    for (int i = 1; i <= size; ++i)
    {
        auto* profile = static_cast<UserProfile*>(qxList_getMemberByIndex(list, i));
        ListRow* row = profile ? mdlListRow_create(model) : nullptr;
        if (!row)
            return QX_ERROR;
        umFillRow(row, profile, columns);
        mdlListModel_addRow(model, row);
    }
    return 0;
}

int usersDialog_buildListBoxFromUsers(RawItemHdr* listBox, QXLIB_LINKEDLISTNODE* list)
{
    if (!listBox || !list)
    {
        errorMsg_logMessage(TEXT("WARNING: No user data"), -97, 3, true);
        return QX_ERROR;
    }
    ListModel* model = mdlListModel_create(3);
    if (!model)
        return QX_ERROR;
    // The new model is filled completely before the list box sees it, so a failure here leaves the
    // old rows on display.
    if (usersDialog_buildListModelFromUsers(model, list, 3) != 0)
    {
        mdlListModel_destroy(model, true);
        return QX_ERROR;
    }
    ListModel* old = mdlDialog_listBoxGetListModelP(listBox);
    mdlDialog_listBoxSetListModelP(listBox, model, 3);
    // The old model is destroyed only after the list box has been given the new one, so the box is
    // not left holding a freed model.
    if (old && old != model)
        mdlListModel_destroy(old, true);
    umSelectRow(listBox, 0);
    mdlDialog_listBoxSetTopRow(listBox, 0);
    return 0;
}

// Fills the combo's model for the working profile's discipline and records in the NativeDiscipline
// right which kind it turned out to be. cmd_quillmarsh_profile_browsetables later reads that bit
// to tell the table picker which kind to open.
int usersDialog_rebuildDisciplinesCombo(ListModel** model)
{
    if (!model)
        return QX_ERROR;
    wchar_t folder[MAXDIRLENGTH] = L"";
    if (disciplines_getDefaultDir(folder) != 0)
        return QX_ERROR;
    char folderA[MAXFILELENGTH];
    umToField(folderA, folder);
    std::wstring fileDsnPath;
    if (const TChar* path = gSettings.config.cFileDsnDirP)
    {
        // Four wide characters are allowed for each source character, plus a terminator. Assigning
        // through c_str() afterwards drops the unused tail.
        std::wstring wide(4 * qxTChar_strlen(path) + 1, L'\0');
        qxTChar_towcs(wide.data(), path, wide.size() - 1);
        fileDsnPath = wide.c_str();
    }
    UserProfile& work = gSettings.login.editUser;
    // The builder gets a copy of the name, so the working profile's own field is not handed over
    // for writing.
    char active[256];
    umCopy(active, work.cDisciplinesA);
    // Only a reported type of 1 sets the right. If the builder leaves -1 here, the bit is cleared.
    int type = -1;
    if (disciplines_buildListModel(model, folderA, "", active, &type, "[No Discipline]", fileDsnPath.c_str()) != 0)
        return QX_ERROR;
    if (type == 1)
        work.iRights |= USERS_RIGHT_NativeDiscipline;
    else
        work.iRights &= ~UInt32(USERS_RIGHT_NativeDiscipline);
    return 0;
}

/* ---- new and deleted profiles ---- */

int users_addNew(bool user)
{
    // Adds a user when the flag is true and a group when it is false, and returns the new member's
    // index counted from 1, or QX_ERROR. The dialog must be open, because the new row goes into
    // its list model.
    MSDialog* db = usersDialog_getDialogP();
    RawItemHdr* listBox = umListBox(db);
    ListModel* model = listBox ? mdlDialog_listBoxGetListModelP(listBox) : nullptr;
    if (!model)
        return QX_ERROR;
    /* an installation without users has no list yet */
    if (!gSettings.usersList && !(gSettings.usersList = qxList_create(sizeof(UserProfile), 0, 0, 0)))
        return QX_ERROR;
    // A new profile starts as a copy of the selected one, so it takes over the rights, disciplines
    // and cells; the branches below replace what must differ. With no selection it starts blank.
    UserProfile profile{};
    const int row = umSelectedRow(listBox);
    if (row >= 0)
        if (auto* selected = static_cast<UserProfile*>(qxList_getMemberByIndex(gSettings.usersList, row + 1)))
            profile = *selected;
    ListRow* listRow = mdlListRow_create(model);
    if (!listRow)
        return QX_ERROR;
    umState().bListModified = 1;
    // Taken before the insertion, after which the list would no longer be empty and the first user
    // would not be recognised.
    const bool first = qxList_getSize(gSettings.usersList) == 0;
    if (!user)
    {
        umCopy(profile.cLoginA, "New Group");
        profile.cFullNameA[0] = 0;
        profile.ulPasswordLength = 0;
        profile.iPasswordHash = profile.iConfirmHash = 0;
        // A group loses these two rights even when the profile it was copied from had them. Its
        // other rights are kept.
        profile.iRights &= ~UInt32(USERS_RIGHT_Administrator | USERS_RIGHT_EditStandard);
        profile.iRights |= USERS_RIGHT_Group;
    }
    else if (!first)
    {
        // The name and the zero hash are placeholders that cannot be saved as they are:
        // users_verifyAllUserSettings refuses a user without a password, and two profiles both
        // called NewUser fail its uniqueness check.
        umCopy(profile.cLoginA, "NewUser");
        umCopy(profile.cFullNameA, "First Last");
        profile.ulPasswordLength = 0;
        profile.iPasswordHash = profile.iConfirmHash = 0;
        profile.iRights &= ~UInt32(USERS_RIGHT_Group);
    }
    else
    {
        umCopy(profile.cLoginA, "admin");
        umCopy(profile.cDisciplinesA, gSettings.login.cDatabaseNameA);
        umCopy(profile.cReportDatabaseA, gSettings.login.cDatabaseNameA);
        profile.iRights |= UM_RIGHTS_FirstUser;
        profile.iRights &= ~UInt32(USERS_RIGHT_Group);
        profile.ulPasswordLength = 0;
        profile.iPasswordHash = profile.iConfirmHash = 0;
    }
    umFillRow(listRow, &profile, 3);
    mdlListModel_addRow(model, listRow);
    if (qxList_insertAfterMemberIndex(gSettings.usersList, -1, 1, &profile) != 0)
    {
        // The row was added before the list member, so it is taken out again when the insertion
        // fails. Otherwise the rows and the members would no longer pair up.
        mdlListModel_removeRowAtIndex(model, mdlListModel_getRowCount(model) - 1);
        return QX_ERROR;
    }
    // The new member is the last one, so the list's size is its index and its row is one less:
    // after three existing users it is member 4 in row 3.
    const int index = qxList_getSize(gSettings.usersList);
    umRefreshList(listBox);
    mdlDialog_listBoxSetTopRow(listBox, index - 1);
    umSelectRow(listBox, index - 1);
    umActivatePage(db, USERSDIALOG_PAGE_Login);
    if (DialogItem* login = umItem(db, USERSDIALOG_ITEM_Login))
        mdlDialog_focusItemIndexSet(db, login->itemIndex, true);
    usersDialog_updateDialog(db, true);
    return index;
}

void cmd_quillmarsh_profile_newuser(const MSWChar*)
{
    users_addNew(true);
}

void cmd_quillmarsh_profile_newgroup(const MSWChar*)
{
    users_addNew(false);
}

void cmd_quillmarsh_profile_delete(const MSWChar*)
{
    MSDialog* db = usersDialog_getDialogP();
    RawItemHdr* listBox = umListBox(db);
    ListModel* model = listBox ? mdlDialog_listBoxGetListModelP(listBox) : nullptr;
    const int row = umSelectedRow(listBox);
    if (!model || row < 0)
        return;
    auto* profile = static_cast<UserProfile*>(qxList_getMemberByIndex(gSettings.usersList, row + 1));
    if (!profile)
        return;
    DICTIONARY_SETTINGS_USERMANAGER& state = umState();
    state.bListModified = 1;
    // Tested before the deletion, while the profile can still be read. With both flags set, Save
    // wipes the held login password and queues a disconnect and a connect.
    if (umIsOwnProfile(profile))
        state.bOwnProfileModified = state.bOwnPasswordChanged = 1;
    // The member and its row are removed together, row + 1 in the list and row in the model, to
    // keep the two in step.
    qxList_deleteMemberByIndex(gSettings.usersList, 1, row + 1);
    mdlListModel_removeRowAtIndex(model, row);
    umRefreshList(listBox);
    mdlDialog_listBoxSetTopRow(listBox, 0);
    const int rows = mdlListModel_getRowCount(model);
    // The selection stays at the same position, or moves to the new last row. Deleting row 2 of
    // three leaves two rows and selects row 1; deleting the only row gives -1 and selects nothing.
    umSelectRow(listBox, row < rows ? row : rows - 1);
    usersDialog_updateDialog(db, true);
}

/* ---- validation ---- */

namespace {

/* the messages in the text type of the flavour */
std::basic_string<TChar> umTChars(const wchar_t* text)
{
#if QX_WIDE_TEXT
    return text;
#else
    // Four bytes are allowed for each wide character, plus a terminator. Returning through c_str()
    // cuts the string at its real end.
    std::string narrow(4 * std::wcslen(text) + 1, '\0');
    qxTChar_fromwcs(narrow.data(), text, narrow.size() - 1);
    return narrow.c_str();
#endif
}

void umInfo(const wchar_t* text)
{
    errorMsg_logInfo(umTChars(text).c_str());
}

void umBox(const wchar_t* text, int boxId, int icon)
{
    errorMsg_logMessage(umTChars(text).c_str(), boxId, icon, true);
}

// Brings the profile that failed a check into view and returns false, so that a check can report
// and leave in one statement. The index counts from 1, the row from 0. Without a dialog it only
// returns false.
bool umFail(MSDialog* db, int index)
{
    if (RawItemHdr* listBox = umListBox(db))
    {
        umSelectRow(listBox, index - 1);
        mdlDialog_listBoxSetTopRow(listBox, index - 1);
    }
    return false;
}

} // namespace

/* What of a login a mailbox's file name could not hold, or take outside its folder: a
   folder separator, "..", a control character or one a Windows file name refuses. */
static const wchar_t* umMailboxUnsafePart(const char* login)
{
    // The result may point to this static buffer, so it holds only until the next call. Use it in
    // the message at once.
    static wchar_t one[2];
    if (std::strstr(login, ".."))
        return L"..";
    // The cast matters for accented letters: as an unsigned value the byte 0xE9 is 233, while a
    // signed char would make it negative and thus a control character. The loop ends at the
    // terminator, which strchr would otherwise find in the set.
    for (const char* c = login; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || std::strchr("/\\:?\"<>|", *c))
        {
            one[0] = static_cast<unsigned char>(*c);
            one[1] = 0;
            return one;
        }
    return nullptr;
}

/* The mailbox names of every login of the list (the three mailboxes, as named), and who
   holds each name folded to one case, as the stores compare them; indexes are 1-based. */
struct UmMailboxes
{
    // Indexed by the profile's position counted from 1, so slot 0 stays empty. A profile without a
    // login has no names.
    std::vector<std::vector<std::wstring>>             names;
    std::unordered_map<std::wstring, std::vector<int>> holders;
};

// Folds one character at a time, so that names differing only in case, such as Ann and ANN, give
// the same key.
static std::wstring umFolded(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

static UmMailboxes umMailboxNames(QXLIB_LINKEDLISTNODE* list, int size)
{
    UmMailboxes out;
    out.names.resize(size_t(size) + 1);
    for (int i = 1; i <= size; ++i)
    {
        const auto* p = static_cast<const UserProfile*>(qxList_getMemberByIndex(list, i));
        // A blank login is skipped here because the main check reports it with a message of its
        // own.
        if (!p || !p->cLoginA[0])
            continue;
        const std::wstring login = umWide(p->cLoginA);
        for (int mailbox : {TOOLS_MAILBOX_Inbox, TOOLS_MAILBOX_Sent, TOOLS_MAILBOX_Drafts})
        {
            wchar_t name[TOOLS_MESSAGES_NAME_CHARS];
            // A mailbox whose name cannot be made is left out, so it takes no part in the
            // comparison.
            if (toolsMessages_getDBTableName(name, mailbox, login.c_str()) != QX_SUCCESS)
                continue;
            out.names[i].push_back(name);
            std::vector<int>& at = out.holders[umFolded(name)];
            // Profiles are visited in rising order, so looking at the last entry is enough to keep
            // one profile from being listed twice when two of its own mailboxes fold to the same
            // name.
            if (at.empty() || at.back() != i)
                at.push_back(i);
        }
    }
    return out;
}

/* The first other profile holding a mailbox name of the i-th profile, with that name; 0. */
static int umMailboxSharedWith(const UmMailboxes& mailboxes, int i, std::wstring& shared)
{
    for (const std::wstring& name : mailboxes.names[size_t(i)])
        if (const auto found = mailboxes.holders.find(umFolded(name)); found != mailboxes.holders.end())
            for (int other : found->second)
                if (other != i)
                {
                    // The name is handed back in its unfolded form for the message. Since profiles
                    // count from 1, the 0 returned below can mean that nobody shares a name.
                    shared = name;
                    return other;
                }
    return 0;
}

// Checks the profiles in list order and stops at the first failure, which it reports and selects.
// Both Save and the password list export depend on it. A null list passes, but an empty one is
// refused because nobody could log on. The dialog may be null; messages still appear, but no row
// is selected.
bool users_verifyAllUserSettings(MSDialog* db, QXLIB_LINKEDLISTNODE* list)
{
    if (!list)
        return true;
    const int size = qxList_getSize(list);
    if (size == 0)
    {
        errorMsg_logDBError(L"WARNING: There are no users defined for this database.\n\nThere must be at least one user "
                            L"defined in order to log on.\n\nUse the 'New' button to add users.",
                            0);
        return false;
    }
    // The names are built once for the whole list, so each profile's clash check is a lookup and
    // the list is not gone through again for every pair.
    const UmMailboxes mailboxes = umMailboxNames(list, size);
    for (int i = 1; i <= size; ++i)
    {
        auto* p = static_cast<UserProfile*>(qxList_getMemberByIndex(list, i));
        if (!p)
            continue;
        const std::wstring login = umWide(p->cLoginA);
        const wchar_t* name = login.c_str();
        const bool group = (p->iRights & USERS_RIGHT_Group) != 0;
        const UInt32 r = p->iRights;
        wchar_t text[2048];
        // This comes first because the later messages identify the profile by its login; here only
        // its number is available.
        if (!p->cLoginA[0])
        {
            std::swprintf(text, 2048,
                          L"WARNING: There is no user login defined for user number %d.\n\nPlease enter a user login "
                          L"for this person.",
                          i);
            umInfo(text);
            return umFail(db, i);
        }
        if (std::strchr(p->cLoginA, ';'))
        {
            std::swprintf(text, 2048, L"WARNING: The user name '%ls' contains an invalid character: '%ls'.", name, L";");
            umBox(text, -119, 3);
            return umFail(db, i);
        }
        /* the login names the user's mailbox files, which stay in the discipline's folder */
        if (const wchar_t* part = umMailboxUnsafePart(p->cLoginA))
        {
            std::swprintf(text, 2048, L"WARNING: The user name '%ls' contains an invalid character: '%ls'.", name, part);
            umBox(text, -119, 3);
            return umFail(db, i);
        }
        /* nor a ';' or a control character in any field: the line would be dropped as tampered */
        char found = 0;
        if (const char* field = users_fieldWithInvalidCharacter(p, &found))
        {
            std::swprintf(text, 2048, L"WARNING: The %s of user '%ls' contains an invalid character: %ls.", field,
                          name, users_describeInvalidCharacter(found).c_str());
            umBox(text, -119, 3);
            return umFail(db, i);
        }
        if (!group && (std::strchr(p->cLoginA, '\'') || std::strchr(p->cFullNameA, '\'')))
        {
            std::swprintf(text, 2048,
                          L"WARNING: User name:\n %ls\ncontains an apostrophe character. Please remove it before "
                          L"continuing",
                          name);
            umInfo(text);
            return umFail(db, i);
        }
        // A hash of 0 stands for no password, which is what users_addNew gives a new profile.
        // Groups have no password and are exempt here and in the confirmation check below.
        if (!group && p->iPasswordHash == 0)
        {
            std::swprintf(text, 2048,
                          L"WARNING: There is no password set for user '%ls'.\n\nPlease enter a user password for this "
                          L"person.",
                          name);
            umInfo(text);
            return umFail(db, i);
        }
        if ((r & USERS_RIGHT_LockFeatureTables) && !p->cLockedTablesA[0])
        {
            std::swprintf(text, 2048,
                          L"WARNING: No Feature Tables have been set for user '%ls'.\n\nPlease enter at least one "
                          L"Feature Table to lock in for this person, or disable the 'Lock Feature Tables' privilege.",
                          name);
            umInfo(text);
            return umFail(db, i);
        }
        // Any single bit of the mask is enough to pass. Groups are checked as well.
        if (!(r & USERS_RIGHTS_ToolPrivileges))
        {
            std::swprintf(text, 2048,
                          L"WARNING: User '%ls' has no tool privileges.\n\nPlease select at least one tool privilege "
                          L"toggle for this person.",
                          name);
            umInfo(text);
            return umFail(db, i);
        }
        if ((r & USERS_RIGHT_Administrator) && !(r & USERS_RIGHT_UserManager))
        {
            std::swprintf(text, 2048,
                          L"WARNING: Administrator '%ls' must have the User Manager privilege. Please ensure this "
                          L"toggle is ticked in the 'Tools' tab page.",
                          name);
            umBox(text, -119, 4);
            return umFail(db, i);
        }
        // Each right needs its own library and its own two cells. A profile with only one of them
        // is not asked for the other's fields.
        const bool certify = (r & USERS_RIGHT_PlaceCertifyMarkers) != 0;
        const bool sign = (r & USERS_RIGHT_PlaceSignatureMarkers) != 0;
        if ((certify && !p->cWatermarkCellLibA[0]) || (sign && !p->cSignatureCellLibA[0]))
        {
            std::swprintf(text, 2048, L"WARNING: User '%ls' does not have the watermarking cell library defined.",
                          name);
            umInfo(text);
            return umFail(db, i);
        }
        if ((certify && (!p->cCertifyMarkerCellA[0] || !p->cWatermarkCellA[0])) ||
            (sign && (!p->cSignatureMarkerCellA[0] || !p->cSignatureCellA[0])))
        {
            std::swprintf(text, 2048,
                          L"WARNING: User '%ls' does not have both a Marker cell and a Watermark cell defined.\n\n"
                          L"These cell names are required for both the 'Certify' and the 'Place Certify Markers' "
                          L"tools to function correctly.\n\n(For more information, see the 'Report Generator' "
                          L"chapter in the Quillmarsh Server Reference Guide).",
                          name);
            umInfo(text);
            return umFail(db, i);
        }
        if (!group && p->iConfirmHash != p->iPasswordHash)
        {
            std::swprintf(text, 2048,
                          L"WARNING: The password for user '%ls' does not match the confirmed password.\n\nPlease "
                          L"type the passwords again",
                          name);
            umInfo(text);
            // Both texts are emptied so that the password has to be typed afresh. When Save then
            // updates the dialog it passes false for showPasswords, so the fields stay empty and
            // are not filled with asterisks.
            umState().cPasswordA[0] = umState().cConfirmPasswordA[0] = 0;
            umFail(db, i);
            if (db)
                mdlDialog_itemsSynch(db);
            return false;
        }
        // The pass over the list also counts the profile itself, so 1 is the normal result and
        // only a higher count is a duplicate.
        LoginCount count{p->cLoginA, 0};
        qxList_processMembers(list, reinterpret_cast<QXLIST_ProcessFunc>(usersFunc_countNumLoginMatches), &count);
        if (count.count > 1)
        {
            std::swprintf(text, 2048,
                          L"WARNING: There are %d instances of User login '%ls'. The login field must be unique.",
                          int(count.count), name);
            umBox(text, -97, 3);
            return umFail(db, i);
        }
        /* a mailbox is a table or file named after the login, made a table name and cut:
           two logins that give one name would read each other's messages */
        std::wstring shared;
        if (const int other = umMailboxSharedWith(mailboxes, i, shared))
        {
            // No null test is needed: only members that exist and have a login were entered as
            // holders.
            const auto* q = static_cast<const UserProfile*>(qxList_getMemberByIndex(list, other));
            std::swprintf(text, 2048,
                          L"WARNING: The mailbox of user '%ls' would be '%ls', which user '%ls' already has.\n\n"
                          L"Please choose another login.",
                          name, shared.c_str(), umWide(q->cLoginA).c_str());
            umBox(text, -119, 3);
            return umFail(db, i);
        }
    }
    return true;
}

/* ---- Save and Cancel ---- */

void cmd_quillmarsh_profile_save(const MSWChar*)
{
    MSDialog* db = usersDialog_getDialogP();
    if (!db)
        return;
    // The edits of the selected row are still in the working profile only. They must reach the
    // list before it is verified, or the check and the file would use the old values.
    usersDialog_saveCurrentSettings(db);
    if (!users_verifyAllUserSettings(db, gSettings.usersList))
    {
        // Loads the profile that verification selected. Passing false leaves the password texts
        // alone, including those just emptied by a mismatch.
        usersDialog_updateDialog(db, false);
        return;
    }
    /* a users file that was not written keeps the dialog open with every edit, so the
       user may retry Save or give up with Cancel */
    if (users_profile_applyChanges() != 0)
    {
        usersDialog_updateDialog(db, false);
        return;
    }
    DICTIONARY_SETTINGS_USERMANAGER& state = umState();
    state.bListModified = 0;
    mdlDialog_closeCommandQueue(db);
    // Another user's changes need no new login, so the password file is read again and the session
    // goes on. A change to the user's own profile takes the longer way below.
    if (!state.bOwnProfileModified)
    {
        users_readConfigDefinedPasswordFile(&gSettings);
        return;
    }
    state.bOwnProfileModified = 0;
    if (state.bOwnPasswordChanged)
    {
        state.bOwnPasswordChanged = 0;
        // The held password may no longer match the changed or deleted profile, so it is wiped
        // before the new connection is queued.
        std::memset(gSettings.login.Password, 0, sizeof gSettings.login.Password);
    }
    // The order matters: the session has to be closed before it is opened again with the changed
    // profile.
    mdlDialog_cmdNumberQueue(false, UM_CMD_Disconnect, L"", nullptr);
    mdlDialog_cmdNumberQueue(false, UM_CMD_Connect, L"", nullptr);
}

// Closes the dialog without verifying or applying anything. Typed passwords are forgotten, and the
// configured password file is then read again.
void cmd_quillmarsh_profile_cancel(const MSWChar*)
{
    MSDialog* db = usersDialog_getDialogP();
    if (!db)
        return;
    mdlDialog_closeCommandQueue(db);
    users_forgetTypedPasswords();
    users_readConfigDefinedPasswordFile(&gSettings);
}

/* ---- locked tables, cells and libraries ---- */

void cmd_quillmarsh_profile_browsetables(const MSWChar*)
{
    MSDialog* db = umAdminDialog();
    if (!db)
        return;
    UserProfile& work = gSettings.login.editUser;
    // An empty standard or discipline is filled from the current login so that the picker has
    // something to open. If the picker is cancelled, the update at the end reloads the stored
    // profile and these defaults are dropped.
    if (!work.cStandardsA[0])
        umCopy(work.cStandardsA, gSettings.login.cStandardA);
    if (!work.cDisciplinesA[0])
        umCopy(work.cDisciplinesA, gSettings.login.Discipline);
    wchar_t folder[MAXDIRLENGTH] = L"";
    if (disciplines_getDefaultDir(folder) == 0)
    {
        const std::wstring current = umWide(work.cLockedTablesA);
        MSWChar* tables = nullptr;
        // The picker receives the address of this string, starts from the tables already locked
        // and may replace it. It is freed below whether or not a choice was made.
        qxStringDynamic_addW(&tables, current.c_str());
        const int kind = (work.iRights & USERS_RIGHT_NativeDiscipline) ? 1 : 0;
        const std::wstring discipline = umWide(work.cDisciplinesA);
        if (dialog_browseForFeatureTables(&tables, folder, kind, discipline.c_str(), nullptr) == 0 && tables)
        {
            umState().bListModified = 1;
            std::wstring chosen = tables;
            /* the field holds 511 characters: cut at the last ',' that fits */
            if (chosen.size() > 511)
            {
                // The search runs back from position 511. With commas at 505 and 520, for example,
                // the text is cut to its first 505 characters, so no table name is left half
                // written. Without a comma in range the field becomes empty.
                const size_t comma = chosen.rfind(L',', 511);
                chosen.resize(comma == std::wstring::npos ? 0 : comma);
            }
            umToField(work.cLockedTablesA, chosen.c_str());
            // Has to come before the update below, which would otherwise overwrite the choice with
            // the stored profile.
            usersDialog_saveCurrentSettings(db);
        }
        qxStringDynamic_freeW(&tables);
    }
    usersDialog_updateDialog(db, false);
}

// Lets the user pick a cell from a library. The name and the scale flag are both input and output,
// and both keep their values unless a cell is chosen. The name buffer must hold QXCELL_NAME_SIZE
// characters. A cancelled picker returns QX_ERROR, like a failure.
int userDialog_browseForCell(wchar_t* cellName, const wchar_t* library, bool* trueScale)
{
    if (!cellName || !library || !trueScale)
        return QX_ERROR;
    wchar_t expandedLibrary[512] = L"";
    wchar_t expandedCell[1024] = L"";
    {
        TChar buffer[1024];
        TChar source[1024];
        // Configuration variables in the library path and the cell name are expanded before use.
        // The terminators are set by hand, so a text that fills the limit still ends.
        qxTChar_fromwcs(source, library, 511);
        source[511] = 0;
        qxConfig_expandN(buffer, source, 512);
        qxTChar_towcs(expandedLibrary, buffer, 511);
        qxTChar_fromwcs(source, cellName, 1023);
        source[1023] = 0;
        qxConfig_expandN(buffer, source, 1024);
        qxTChar_towcs(expandedCell, buffer, 1023);
    }
    wchar_t attached[QXCELL_PATH_SIZE] = L"";
    // The library has to be attached before the selector opens; if that fails, the user is not
    // shown a selector at all.
    if (qxCell_attachLibrary(attached, expandedLibrary, nullptr, true, false) != 0)
        return QX_ERROR;
    MSWChar name[QXCELL_NAME_SIZE];
    std::swprintf(name, QXCELL_NAME_SIZE, L"%ls", expandedCell);
    MSWChar lib[QXCELL_PATH_SIZE];
    // The path reported by the attachment is preferred, with the expanded one as a fallback when
    // none was reported.
    std::swprintf(lib, QXCELL_PATH_SIZE, L"%ls", attached[0] ? attached : expandedLibrary);
    DIALOG_CELLSELECTION selection{};
    selection.cellName = name;
    selection.library = lib;
    selection.drawingScaleMode = 2;
    selection.trueScale = *trueScale;
    if (dialog_getCellFromSelector(&selection) != 0)
        return QX_ERROR;
    umState().bListModified = 1;
    std::swprintf(cellName, QXCELL_NAME_SIZE, L"%ls", name);
    *trueScale = selection.trueScale;
    return 0;
}

namespace {

/* the marker (marker true) or the watermark/signature cell of the page shown */
void umBrowseCell(bool marker)
{
    MSDialog* db = umAdminDialog();
    if (!db)
        return;
    UserProfile& work = gSettings.login.editUser;
    // The page shown decides which profile's fields are meant, certify or signature, so one
    // command serves both. On any other page the cell stays null and no picker opens.
    const Int32 page = umActivePage(db);
    char* cell = nullptr;
    // The chosen field is reached through a pointer, so sizeof would give the pointer's size. The
    // field's size is therefore carried separately for the conversion below.
    size_t cellSize = 512;
    UInt32 bit = 0;
    const char* library = nullptr;
    if (page == USERSDIALOG_PAGE_Certify)
    {
        cell = marker ? work.cCertifyMarkerCellA : work.cWatermarkCellA;
        bit = marker ? USERS_RIGHT_CertifyMarkerTrueScale : USERS_RIGHT_WatermarkCellTrueScale;
        library = work.cWatermarkCellLibA;
    }
    else if (page == USERSDIALOG_PAGE_Signature)
    {
        cell = marker ? work.cSignatureMarkerCellA : work.cSignatureCellA;
        bit = marker ? USERS_RIGHT_SignatureMarkerTrueScale : USERS_RIGHT_SignatureCellTrueScale;
        library = work.cSignatureCellLibA;
    }
    if (cell)
    {
        wchar_t name[QXCELL_NAME_SIZE];
        std::swprintf(name, QXCELL_NAME_SIZE, L"%ls", umWide(cell).c_str());
        // The scale choice is kept as a bit of the rights word, one for each of the four cells. It
        // goes into the picker and is written back only after a choice.
        bool trueScale = (work.iRights & bit) != 0;
        if (userDialog_browseForCell(name, umWide(library).c_str(), &trueScale) == 0)
        {
            if (trueScale)
                work.iRights |= bit;
            else
                work.iRights &= ~bit;
            if (qxData_wideToCp1252Field(cell, cellSize, name) == 0)
                cell[0] = 0;
            usersDialog_saveCurrentSettings(db);
            usersDialog_updateDialog(db, false);
        }
    }
    mdlDialog_itemsSynch(db);
}

// Stores the picked library in the field that belongs to the flag, certify or signature. Unlike
// umBrowseCell it does not ask which page is shown.
void umBrowseLibrary(bool certify)
{
    MSDialog* db = umAdminDialog();
    if (!db)
        return;
    UserProfile& work = gSettings.login.editUser;
    char* field = certify ? work.cWatermarkCellLibA : work.cSignatureCellLibA;
    MSWChar path[MAXFILELENGTH] = L"";
    std::swprintf(path, MAXFILELENGTH, L"%ls", umWide(field).c_str());
    if (dialog_browseForCellLibrary(path, true) != 0)
        return;
    // The field has 256 bytes, so the path is cut to 255 characters to leave room for the
    // terminator.
    path[255] = 0;
    if (qxData_wideToCp1252Field(field, 256, path) == 0)
        field[0] = 0;
    umState().bListModified = 1;
    usersDialog_saveCurrentSettings(db);
    usersDialog_updateDialog(db, false);
}

} // namespace

void cmd_quillmarsh_profile_browsemarker(const MSWChar*)
{
    umBrowseCell(true);
}

void cmd_quillmarsh_profile_browsewatermark(const MSWChar*)
{
    umBrowseCell(false);
}

void cmd_quillmarsh_profile_certifybrowsecelllib(const MSWChar*)
{
    umBrowseLibrary(true);
}

void cmd_quillmarsh_profile_sigbrowsecelllib(const MSWChar*)
{
    umBrowseLibrary(false);
}

/* ---- imports and exports ---- */

void cmd_quillmarsh_profile_importcsv(const MSWChar*)
{
    if (!umAdminGate())
        return;
    MSWChar path[MAXFILELENGTH] = L"";
    if (dialog_browseForAnyFile(path, L"Import CSV", L"*.csv,Comma Separated Values [*.csv]", L"*.csv", 0, 16) != 0)
        return;
    MSDialog* db = usersDialog_getDialogP();
    RawItemHdr* listBox = umListBox(db);
    ListModel* model = listBox ? mdlDialog_listBoxGetListModelP(listBox) : nullptr;
    if (!model)
        return;
    const int row = umSelectedRow(listBox);
    // May be null when no row is selected; the importer is called all the same.
    const UserProfile* selected =
        row >= 0 ? static_cast<UserProfile*>(qxList_getMemberByIndex(gSettings.usersList, row + 1)) : nullptr;
    // The importer gets the list model as well as the list, so the rows are not rebuilt here as
    // they are after a password list import.
    if (users_importCSVFile(path, gSettings.usersList, selected, model) == 0)
        umState().bListModified = 1;
    umRefreshList(listBox);
    mdlDialog_listBoxSetTopRow(listBox, 0);
    usersDialog_updateDialog(db, true);
}

void cmd_quillmarsh_profile_exportcsv(const MSWChar*)
{
    if (!umAdminGate() || !usersDialog_getDialogP())
        return;
    MSWChar path[MAXFILELENGTH] = L"";
    if (dialog_browseForAnyFile(path, L"Export CSV File", L"*.csv,Comma Separated Values [*.csv]", L"*.csv", 0,
                                4128) != 0)
        return;
    // Writes the list as it stands in memory, so changes not yet saved to the users file are
    // included.
    users_exportCSVFile(path, gSettings.usersList);
}

void cmd_quillmarsh_profile_importpwl(const MSWChar*)
{
    if (!umAdminGate())
        return;
    MSWChar path[MAXFILELENGTH] = L"";
    if (dialog_browseForAnyFile(path, L"Import Password List", L"*.pwl,Quillmarsh Password List [*.pwl]", L"*.pwl", 0,
                                16) != 0)
        return;
    MSDialog* db = usersDialog_getDialogP();
    RawItemHdr* listBox = umListBox(db);
    if (!listBox)
        return;
    if (users_readPasswordFile(gSettings.usersList, path) == 0)
        umState().bListModified = 1;
    // The rows are rebuilt whether or not the read succeeded, so that they match whatever the list
    // now holds. This selects the first row, which the update below then loads.
    usersDialog_buildListBoxFromUsers(listBox, gSettings.usersList);
    usersDialog_updateDialog(db, true);
}

void cmd_quillmarsh_profile_exportpwl(const MSWChar*)
{
    if (!umAdminGate())
        return;
    MSDialog* db = usersDialog_getDialogP();
    if (!db)
        return;
    MSWChar path[MAXFILELENGTH] = L"";
    if (dialog_browseForAnyFile(path, L"Export Password List", L"*.pwl,Quillmarsh Password List [*.pwl]", L"*.pwl", 0,
                                4128) != 0)
        return;
    // The selected row's edits are moved into the list first, so that they are both checked and
    // exported. If any profile fails the check, no file is written.
    usersDialog_saveCurrentSettings(db);
    if (users_verifyAllUserSettings(db, gSettings.usersList))
        users_writePasswordFile(path, gSettings.usersList);
}
