/* The login dialog's items and hooks, and the product toolbox the current user's rights
   choose. */
#include <cstring>
#include <cwchar>
#include <string>
#include "disciplineFile.h"
#include "disciplines.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDialog.h"
#include "qxDialogWindows.h"
#include "qxList.h"
#include "qxStringAsList.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "server.h"
#include "standard.h"
#include "users.h"
#include "winCrt.h"

// The bracketed names are rows of a combo that act as commands. A pick puts their text into the
// same login fields as a real name, so the fields are compared with them before the text is used
// as a standard or kept as a discipline.
#define PICKER_NEW        "[New...]"
#define PICKER_EDIT       "[Edit...]"
#define STANDARD_UNNAMED  "(Unnamed)"
#define ICON_PICKER_NEW   39160
#define ICON_PICKER_EDIT  38814
#define DUMMY_PASSWORD_MAX 31
#define SIGN_USER_TEXT_ATTRIBUTES 4

#define CMD_STANDARD_NEW         0x0325010000000000ULL
#define CMD_STANDARD_EDIT        0x0325030000000000ULL
#define CMD_STANDARD_EMPTY       0x0325060000000000ULL
#define CMD_DISCIPLINES_MANAGE   0x0315010000000000ULL
#define CMD_TOOLS_REORDERWINDOWS 0x03111a0000000000ULL

/* the values before the user opened a combo's list, for the whole run of the host */
static char s_previousDiscipline[256];
// Both are filled on the message that comes before a combo's list opens. When the pick turns out
// to be a command row, the name kept here goes back into the login field.
static char s_previousStandard[256];

// Either kind of storage counts: an attached database or a loaded native discipline. The dialog
// items, the OK and Disconnect buttons and the toolbox key-in all ask here, so none of them needs
// to know which kind is active.
bool loginDialog_loggedIn()
{
    return gSettings.login.bDatabaseConnected || gSettings.login.bDisciplineLoggedIn;
}

// Every Type other than the dictionary one gives the database name. The pointer leads into
// gSettings.login itself, so the text changes with the next pick and must not be freed.
const char* login_getActiveDataTypeNameP()
{
    return gSettings.login.Type == STORAGE_MODE_DICTIONARY ? gSettings.login.Discipline
                                                           : gSettings.login.cDatabaseNameA;
}

namespace {

// Copies at most N - 1 bytes and terminates the field: 300 characters into a field of 256 keep the
// first 255. A null text empties the field. The length is taken before the first write and memmove
// is used, so the text may overlap the field.
template <size_t N> void ldCopyField(char (&field)[N], const char* text)
{
    size_t n = text ? std::strlen(text) : 0;
    if (n > N - 1)
        n = N - 1;
    if (n)
        std::memmove(field, text, n);
    field[n] = 0;
}

std::wstring ldWideOf(const char* text)
{
    if (!text)
        return std::wstring();
    size_t       n = std::strlen(text);
    std::wstring out(n + 1, L'\0');
    // Windows-1252 has one byte for each character, so n + 1 elements hold the text and its
    // terminator.
    qxData_wideFromCp1252Field(out.data(), n + 1, text, n + 1);
    // The string was sized for the buffer. Without the cut to the first terminator, its size would
    // count the trailing zero and comparisons with other strings would fail.
    out.resize(std::wcslen(out.c_str()));
    return out;
}

template <size_t N> void ldFieldFromWide(char (&field)[N], const WChar* text)
{
    qxData_wideToCp1252Field(field, N, text ? text : L"");
}

// The command is queued and not run here, so a hook can ask for one that opens another dialog
// while it is still handling its own message.
void ldQueueCommand(UInt64 command, const MSWChar* argument = nullptr)
{
    mdlDialog_cmdNumberQueue(true, command, argument, nullptr);
}

// Ids are looked up together with the item type. Callers test the result for null, because a
// dialog need not hold the item.
DialogItem* ldItemOf(MSDialog* db, UInt32 type, Int32 id)
{
    return mdlDialog_itemGetByTypeAndId(db, type, id, 0);
}

RawItemHdr* ldComboOf(MSDialog* db, Int32 id)
{
    DialogItem* item = ldItemOf(db, RTYPE_ComboBox, id);
    return item ? item->rawItemP : nullptr;
}

// An item the dialog does not have is skipped, so callers can go through a whole set of items
// without testing each one.
void ldEnableItem(MSDialog* db, UInt32 type, Int32 id, bool enabled)
{
    if (DialogItem* item = ldItemOf(db, type, id))
        mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false);
}

void ldShowItem(MSDialog* db, UInt32 type, Int32 id, bool shown)
{
    if (DialogItem* item = ldItemOf(db, type, id))
    {
        if (shown)
            mdlDialog_itemShow(db, item->itemIndex, false);
        else
            mdlDialog_itemHide(db, item->itemIndex, false);
    }
}

/* The first member of a ','-separated list, blanks and quotes trimmed; false for none. */
template <size_t N> bool ldFirstMember(char (&out)[N], const char* list, bool* several)
{
    out[0] = 0;
    if (several)
        *several = false;
    if (!list)
        return false;
    std::string text(list);
    size_t comma = text.find(',');
    if (several)
        *several = comma != std::string::npos;
    // Without a comma the position is npos and substr takes the whole text. The list "A 1", B with
    // its quotes gives the member A 1 and sets several.
    std::string first = text.substr(0, comma);
    size_t begin = first.find_first_not_of(" \t\""), end = first.find_last_not_of(" \t\"");
    // Only the first member is tried: a list that starts with a comma ends here with false,
    // although several is already true and a later member may hold a name.
    if (begin == std::string::npos)
        return false;
    ldCopyField(out, first.substr(begin, end - begin + 1).c_str());
    return true;
}

/* A lock variable's value (quotes removed) into its settings field; a variable that is not
   defined leaves the field as the configuration reader set it. */
template <size_t N> void ldReadLockVariable(char (&field)[N], const char* name)
{
    char value[N];
    if (qxConfig_getStringA(name, value, N - 1) != 0)
        return;
    std::string text(value);
    std::string kept;
    // Quotes go wherever they stand, not just at the ends, so a list written as "A","B" becomes
    // A,B and can be split at its comma. A variable that is defined but empty clears the field.
    for (char c : text)
        if (c != '"')
            kept += c;
    ldCopyField(field, kept.c_str());
}

/* The first profile of the users list with exactly that login. */
UserProfile* ldProfileOfLogin(const char* login)
{
    QXLIB_LINKEDLISTNODE* list = gSettings.usersList;
    int count = qxList_getSize(list);
    // Members of this list are counted from 1, so the loop includes count itself.
    for (int i = 1; i <= count; ++i)
    {
        auto* profile = static_cast<UserProfile*>(qxList_getMemberByIndex(list, i));
        // The comparison is case-sensitive, as in users_getUserProfile, so the dialog shows the
        // rights of the same profile that the login will check. Names of rows in the combos are
        // compared without case instead.
        if (profile && std::strcmp(profile->cLoginA, login) == 0)
            return profile;
    }
    return nullptr;
}

/* The row of the model whose first cell holds the name (any case); -1 when none. */
int ldFindRow(ListModel* model, const char* name)
{
    if (!model || !name)
        return -1;
    std::wstring wide = ldWideOf(name);
    int rows = mdlListModel_getRowCount(model);
    for (int i = 0; i < rows; ++i)
    {
        const MSWChar* text = mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, i), 0));
        if (text && _wcsicmp(text, wide.c_str()) == 0)
            return i;
    }
    return -1;
}

void ldDestroyComboModel(RawItemHdr* combo)
{
    if (!combo)
        return;
    ListModel* model = mdlDialog_comboBoxGetListModelP(combo);
    // The combo lets go of the model before it is destroyed, so it never points at freed rows. A
    // rebuild and the destruction of the item both come through here, and a combo without a model
    // is left as it is.
    mdlDialog_comboBoxSetListModelP(combo, nullptr);
    if (model)
        mdlListModel_destroy(model, true);
}

void ldDestroyComboStrList(RawItemHdr* combo)
{
    if (!combo)
        return;
    StringList* list = mdlDialog_comboBoxGetStrListP(combo);
    // Detached first for the same reason as a list model. String lists need their own destroy
    // call, so the two kinds of combo must not be mixed up.
    mdlDialog_comboBoxSetStrListP(combo, nullptr, 1);
    if (list)
        mdlStringList_destroy(list);
}

void ldInsertPickerRow(ListModel* model, const char* text, Int32 icon)
{
    ListRow*  row = mdlListRow_create(model);
    ListCell* cell = mdlListRow_getCellAtIndex(row, 0);
    mdlListCell_setStringValue(cell, ldWideOf(text).c_str(), true);
    mdlListCell_setIcon(cell, RTYPE_IconCmd, icon, nullptr);
    // Each row goes in at index 0, so a later call lands above an earlier one: with both command
    // rows asked for, the edit row stands above the new row.
    mdlListModel_insertRow(model, row, 0);
}

/* The ';'-separated names as the members of a new string list; empty members are left out. */
StringList* ldStringListOf(const std::wstring& names)
{
    StringList* list = mdlStringList_create(0, 0);
    size_t start = 0;
    // The last member has no separator after it, so end becomes the size and the next start passes
    // it, which ends the loop. "A; ;B" gives the two members A and B. If the list could not be
    // created, the loop is skipped and null is returned.
    while (list && start <= names.size())
    {
        size_t end = names.find(L';', start);
        if (end == std::wstring::npos)
            end = names.size();
        std::wstring member = names.substr(start, end - start);
        size_t begin = member.find_first_not_of(L" \t"), last = member.find_last_not_of(L" \t");
        if (begin != std::wstring::npos)
        {
            long index = 0;
            mdlStringList_insertMember(&index, list, -1, 1);
            mdlStringList_setMember(list, index, member.substr(begin, last - begin + 1).c_str(), nullptr);
        }
        start = end + 1;
    }
    return list;
}

/* The group logins the name combo offers: the workspace's groups, else every group profile. */
StringList* ldGroupLogins()
{
    if (gSettings.config.cUsersCurrentGroupA[0])
        return ldStringListOf(ldWideOf(gSettings.config.cUsersCurrentGroupA));
    WChar* names = nullptr;
    int count = qxList_getSize(gSettings.usersList);
    for (int i = 1; i <= count; ++i)
        if (auto* profile = static_cast<UserProfile*>(qxList_getMemberByIndex(gSettings.usersList, i)))
            users_buildGroupStringAsList(profile, &names);
    StringList* list = ldStringListOf(names ? names : L"");
    // The names were copied into the string that ldStringListOf takes, so the buffer grown by the
    // loop can be freed once the list is built.
    qxStringDynamic_freeW(&names);
    return list;
}

void ldDefineStandardName()
{
    const char* standard = gSettings.login.cStandardA;
    // A command row is not a standard. Picking one leaves the variable at the last real name, or
    // the folders would next be read for a standard called [New...].
    if (std::strcmp(standard, PICKER_NEW) != 0 && std::strcmp(standard, PICKER_EDIT) != 0)
        qxConfig_defineCfgVarW(L"QUILLMARSH_STANDARD_NAME", ldWideOf(standard).c_str(), CFGVAR_LEVEL_Application);
}

/* The disciplines folder and the File DSN search path, as the active standard gives them now. */
void ldRereadDisciplineFolders()
{
    discipline_readDisciplinesDir();
    // The path is read again at each rebuild of the discipline combo, so the old text is freed
    // before its pointer is overwritten.
    qxConfig_free(gSettings.config.cFileDsnDirP);
    gSettings.config.cFileDsnDirP = qxConfig_getExpandedCfgVarFileList(TEXT("_QUILLMARSH_FILEDSN_DIR"), true);
}

// The sign-drawing dialog shares the item hook and some item ids with the login dialog. This test
// keeps loginDialog_update from applying locks and clearing passwords on its behalf.
bool ldIsLoginDialog(MSDialog* db)
{
    return db && mdlDialog_getDialogId(db) == LOGINDIALOG_ID;
}

} // namespace

/* ---- the combos ---- */

int loginDialog_buildStandardsCombo(MSDialog* dialog, const char* lockedList, bool addNew, bool addEdit, int* count)
{
    // Zeroed before the first exit, so that every failure reports no rows. The create handler
    // ignores the status and goes by the count alone.
    if (count)
        *count = 0;
    RawItemHdr* combo = dialog ? ldComboOf(dialog, LOGINDIALOG_ITEM_Standard) : nullptr;
    if (!combo)
        return QX_ERROR;
    // The old list goes before the new one is built, so a failed build leaves the combo without a
    // list.
    ldDestroyComboModel(combo);

    ListModel* model = nullptr;
    WChar      active[256];
    // The buffer carries the current standard into the list builder and is written back to the
    // login field afterwards, but only on success. A failure leaves the chosen name as it was.
    qxData_wideFromCp1252Field(active, 256, gSettings.login.cStandardA, sizeof gSettings.login.cStandardA);
    std::wstring locked = ldWideOf(lockedList);
    int rows = 0;
    int status = standard_buildListModel(&model, gSettings.config.cStandardsDirW, locked.c_str(), active, 0, 0, &rows);
    if (status != QX_SUCCESS)
    {
        if (model)
            mdlListModel_destroy(model, true);
        return status;
    }
    ldFieldFromWide(gSettings.login.cStandardA, active);
    if (addNew)
        ldInsertPickerRow(model, PICKER_NEW, ICON_PICKER_NEW);
    if (addEdit)
        ldInsertPickerRow(model, PICKER_EDIT, ICON_PICKER_EDIT);
    mdlDialog_comboBoxSetListModelP(combo, model);
    // The rows counted are the builder's, without the command rows: no standards at all gives 0
    // even when [New...] is in the list.
    if (count)
        *count = rows;
    return QX_SUCCESS;
}

int loginDialog_buildDisciplineCombo(MSDialog* dialog, const char* lockedList, int* count)
{
    if (count)
        *count = 0;
    RawItemHdr* combo = dialog ? ldComboOf(dialog, LOGINDIALOG_ITEM_Discipline) : nullptr;
    if (!combo)
        return QX_ERROR;
    ldDestroyComboModel(combo);
    // The order matters: the standard's name is defined first, the folders are read again under
    // that standard, and only then is the list built from them. Built earlier, the list would show
    // the disciplines of the previous standard.
    ldDefineStandardName();
    ldRereadDisciplineFolders();

    DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    char folder[MAXFILELENGTH];
    ldFieldFromWide(folder, gSettings.config.cDisciplinesDirW);
    std::wstring fileDsnPath;
    if (const TChar* path = gSettings.config.cFileDsnDirP)
    {
        // Four wide elements are allowed for each character and one for the terminator: 10
        // characters give 41 elements, of which 40 are offered to the conversion. The assignment
        // from c_str() then drops the unused tail.
        std::wstring wide(4 * qxTChar_strlen(path) + 1, L'\0');
        qxTChar_towcs(wide.data(), path, wide.size() - 1);
        fileDsnPath = wide.c_str();
    }
    ListModel* model = nullptr;
    // The type goes through a local variable and reaches login.Type only after a successful build,
    // so a failure does not change the storage type.
    int type = login.Type;
    int status = disciplines_buildListModel(&model, folder, lockedList ? lockedList : "", login.Discipline, &type,
                                            DISCIPLINES_NO_DISCIPLINE_A, fileDsnPath.c_str());
    if (status != QX_SUCCESS)
    {
        if (model)
            mdlListModel_destroy(model, true);
        return status;
    }
    login.Type = type;
    // For a database the discipline's name is also the database name, which is the field
    // login_getActiveDataTypeNameP reads for that type. Without the copy it would still name the
    // previous database.
    if (login.Type == STORAGE_MODE_DATABASE)
        ldCopyField(login.cDatabaseNameA, login.Discipline);
    mdlDialog_comboBoxSetListModelP(combo, model);
    if (count)
        *count = mdlListModel_getRowCount(model);
    return QX_SUCCESS;
}

/* ---- the dialog update ---- */

int loginDialog_update(MSDialog* dialog, bool clearUnstoredPassword, bool rebuildDisciplines)
{
    // The profile's locks are put into the login fields first, the combo is rebuilt from them, the
    // items are enabled and shown, and the synchronisation at the end displays the fields. For a
    // login with no profile the locks, the rebuild and the enabling of the input items are
    // skipped, while the buttons and the visibility are still set.
    if (!ldIsLoginDialog(dialog))
        return QX_SUCCESS;
    DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    const bool   loggedIn = loginDialog_loggedIn();
    const bool   groupsAllowed = gSettings.usersList && gSettings.config.bUsersAllowGroups;
    UserProfile* profile = gSettings.usersList ? ldProfileOfLogin(login.User) : nullptr;
    const bool   groupUser = profile && groupsAllowed && (profile->iRights & USERS_RIGHT_Group);

    if (profile)
    {
        const UInt32 rights = profile->iRights;
        char locked[256] = "";
        char first[256];
        bool several = false;
        if ((rights & USERS_RIGHT_LockDisciplines) && ldFirstMember(first, profile->cDisciplinesA, &several))
        {
            ldCopyField(login.Discipline, first);
            ldCopyField(login.cDatabaseNameA, first);
            /* several: the combo offers the first alone; the load checks the whole list */
            if (several)
                ldCopyField(locked, first);
        }
        else if (gSettings.config.cLockDisciplineNameA[0])
        {
            // The workspace's lock applies when the user has no discipline lock, and also when the
            // user has the lock right but an empty list.
            ldCopyField(login.Discipline, gSettings.config.cLockDisciplineNameA);
            ldCopyField(login.cDatabaseNameA, gSettings.config.cLockDisciplineNameA);
        }
        // With the single member A in the profile, locked is still empty here and takes the
        // workspace's lock, which may be empty too. With A,B it already holds A and is kept.
        if (!locked[0])
            ldCopyField(locked, gSettings.config.cLockDisciplineNameA);
        // A standard that is on the user's list is kept, and only one outside it is replaced by
        // the first member: for the list S1,S2 an active S2 stays, while S3 becomes S1.
        if ((rights & USERS_RIGHT_LockStandard) && profile->cStandardsA[0] &&
            !qxStringAsList_isMemberA(profile->cStandardsA, login.cStandardA, ",", " \t", true) &&
            ldFirstMember(first, profile->cStandardsA, nullptr))
            ldCopyField(login.cStandardA, first);

        // The rebuild must follow the locks above, because it selects the row by login.Discipline
        // and sets the type and the database name from the result.
        if (rebuildDisciplines)
            loginDialog_buildDisciplineCombo(dialog, locked, nullptr);

        // What identifies the session is frozen while it lasts: standard, discipline, name and
        // password can be changed only after a disconnect.
        ldEnableItem(dialog, RTYPE_ComboBox, LOGINDIALOG_ITEM_Standard, !loggedIn);
        ldEnableItem(dialog, RTYPE_ComboBox, LOGINDIALOG_ITEM_Discipline, !loggedIn);
        ldEnableItem(dialog, RTYPE_Text, LOGINDIALOG_ITEM_User, !loggedIn);
        ldEnableItem(dialog, RTYPE_ComboBox, LOGINDIALOG_ITEM_Group, !loggedIn);
        ldEnableItem(dialog, RTYPE_Text, LOGINDIALOG_ITEM_Password, !loggedIn);
        ldEnableItem(dialog, RTYPE_IconCmd, LOGINDIALOG_ITEM_LoggedInIcon, loggedIn);
        ldEnableItem(dialog, RTYPE_PushButton, LOGINDIALOG_ITEM_Configure,
                   loggedIn && (rights & USERS_RIGHT_Configure));
        // Without the right, the stored setting is switched off as well, so the test below also
        // treats a password kept from an earlier user as unstored.
        const bool mayStore = (rights & USERS_RIGHT_StorePassword) != 0;
        if (!mayStore)
            login.StorePassword = 0;
        // Password, stars and the current user's hash are cleared together, so that none outlives
        // the others. The caller chooses: a change of name passes true, while a change of the
        // password itself passes false, or the text just typed would be wiped.
        if (!login.StorePassword && clearUnstoredPassword)
        {
            std::memset(login.Password, 0, sizeof login.Password);
            std::memset(login.DummyPassword, 0, sizeof login.DummyPassword);
            gSettings.currentUser.iPasswordHash = 0;
        }
        ldEnableItem(dialog, RTYPE_ToggleButton, LOGINDIALOG_ITEM_StorePassword, !loggedIn && mayStore);
    }

    // The default button, which Enter presses, moves with the state: OK while logged out,
    // Disconnect while logged in.
    if (DialogItem* ok = ldItemOf(dialog, RTYPE_PushButton, LOGINDIALOG_ITEM_OK))
        mdlDialog_pushButtonSetDefault(ok->rawItemP, !loggedIn);
    if (DialogItem* disconnect = ldItemOf(dialog, RTYPE_PushButton, LOGINDIALOG_ITEM_Disconnect))
        mdlDialog_pushButtonSetDefault(disconnect->rawItemP, loggedIn);
    // A group profile can log in without a password, so for it OK needs none. Any other name needs
    // at least one character.
    ldEnableItem(dialog, RTYPE_PushButton, LOGINDIALOG_ITEM_OK, !loggedIn && (groupUser || login.Password[0]));
    ldEnableItem(dialog, RTYPE_PushButton, LOGINDIALOG_ITEM_Disconnect, loggedIn);

    /* a name typed over a group's shows the password items again */
    ldShowItem(dialog, RTYPE_ToggleButton, LOGINDIALOG_ITEM_StorePassword, !groupUser);
    ldShowItem(dialog, RTYPE_Text, LOGINDIALOG_ITEM_Password, !groupUser);
    ldShowItem(dialog, RTYPE_IconCmd, LOGINDIALOG_ITEM_LoggedInIcon, !groupUser);
    // Exactly one of the two name items is visible, depending on whether groups are allowed. The
    // hooks therefore treat both ids as the name.
    ldShowItem(dialog, RTYPE_ComboBox, LOGINDIALOG_ITEM_Group, groupsAllowed);
    ldShowItem(dialog, RTYPE_Text, LOGINDIALOG_ITEM_User, !groupsAllowed);

    mdlDialog_itemsSynch(dialog);
    return QX_SUCCESS;
}

/* ---- the item hooks ---- */

namespace {

void ldStandardsComboCreated(MSDialog* db)
{
    DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    // The lock is read before the combo is built, since it both replaces the active standard and
    // limits the rows. The discipline combo follows the same order.
    ldReadLockVariable(config.cLockStandardNameA, "QUILLMARSH_LOCK_STANDARD_NAME");
    if (config.cLockStandardNameA[0])
        ldCopyField(gSettings.login.cStandardA, config.cLockStandardNameA);
    int rows = 0;
    loginDialog_buildStandardsCombo(db, config.cLockStandardNameA, false, false, &rows);
    // A failed build leaves rows at 0 and is handled like an empty folder: the command for missing
    // standards is queued.
    if (rows > 0)
    {
        if (std::strcmp(gSettings.login.cStandardA, STANDARD_UNNAMED) != 0)
            ldDefineStandardName();
    }
    else
        ldQueueCommand(CMD_STANDARD_EMPTY);
}

void ldDisciplineComboCreated(MSDialog* db)
{
    DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    ldReadLockVariable(config.cLockDisciplineNameA, "QUILLMARSH_LOCK_DISCIPLINE_NAME");
    if (config.cLockDisciplineNameA[0])
        ldCopyField(gSettings.login.Discipline, config.cLockDisciplineNameA);
    int rows = 0;
    loginDialog_buildDisciplineCombo(db, config.cLockDisciplineNameA, &rows);
    // Zero stands for an empty list and for a failed build alike, since the count is cleared
    // before the build starts.
    if (rows == 0)
        disciplineFile_promptForFirstDiscipline(L"1");
}

void ldDisciplinePicked(MSDialog* db)
{
    DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    ListModel* model = mdlDialog_comboBoxGetListModelP(ldComboOf(db, LOGINDIALOG_ITEM_Discipline));
    int row = ldFindRow(model, login.Discipline);
    // A name that is not a row of the list changes neither the type nor the database name.
    if (row < 0)
        return;
    if (std::strcmp(login.Discipline, PICKER_EDIT) == 0)
    {
        // The command row's text already stands in login.Discipline at this point, so the name
        // kept from before the list opened is put back.
        if (s_previousDiscipline[0])
            ldCopyField(login.Discipline, s_previousDiscipline);
        ldQueueCommand(CMD_DISCIPLINES_MANAGE);
        /* the type follows the discipline kept, not the picker's row */
        row = ldFindRow(model, login.Discipline);
        if (row < 0)
            return;
    }
    // Cell 0 holds the name that ldFindRow compares and cell 1 the name of the storage type. Type
    // must follow each pick, because it decides whether the login loads a discipline or attaches a
    // database.
    ListCell* typeCell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, row), 1);
    login.Type = disciplines_getStorageTypeFromName(typeCell ? mdlListCell_getStringValue(typeCell) : nullptr);
    if (login.Type == STORAGE_MODE_DATABASE)
        ldCopyField(login.cDatabaseNameA, login.Discipline);
}

void ldStandardPicked(MSDialog* db)
{
    DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    // The standard is made active before the discipline combo is rebuilt, because the rebuild
    // reads the folders that belong to the active standard.
    standard_setActive(ldWideOf(login.cStandardA).c_str());
    loginDialog_buildDisciplineCombo(db, nullptr, nullptr);
    ListModel* model = mdlDialog_comboBoxGetListModelP(ldComboOf(db, LOGINDIALOG_ITEM_Standard));
    if (ldFindRow(model, login.cStandardA) < 0)
        return;
    if (std::strcmp(login.cStandardA, PICKER_NEW) == 0)
        ldQueueCommand(CMD_STANDARD_NEW);
    else if (std::strcmp(login.cStandardA, PICKER_EDIT) == 0)
    {
        if (s_previousStandard[0])
            ldCopyField(login.cStandardA, s_previousStandard);
        ldQueueCommand(CMD_STANDARD_EDIT);
    }
}

/* The password item, when it can take the focus. */
void ldFocusPassword(MSDialog* db)
{
    DialogItem* password = ldItemOf(db, RTYPE_Text, LOGINDIALOG_ITEM_Password);
    // For a group login the password item is hidden, and while logged in it is disabled. The focus
    // then stays where the user put it.
    if (password && mdlDialog_itemIsVisible(db, password->itemIndex) &&
        mdlDialog_itemGetEnabledState(db, password->itemIndex))
        mdlDialog_focusItemIndexSet(db, password->itemIndex, true);
}

/* The comment of the sign-drawing dialog, as the message sets it or the item holds it. */
void ldTakeComment(DialogItemMessage* message)
{
    WChar text[256] = L"";
    const MSValueDescr& value = message->u.value.value;
    if (value.formatType == FMT_WSTRING && value.value.wStr)
        std::wcsncpy(text, value.value.wStr, 255);
    else
        qxDialog_itemGetValueMSWChar(text, 255, message->db, SIGNDIALOG_ITEM_Comment, RTYPE_Text);
    // wcsncpy adds no terminator when the text has 255 characters or more, so the last element is
    // set for both ways of filling the buffer.
    text[255] = 0;
    ldFieldFromWide(gSettings.watermarkCommentA, text);
}

bool ldIsNameItem(Int32 id)
{
    return id == LOGINDIALOG_ITEM_User || id == LOGINDIALOG_ITEM_Group;
}

} // namespace

// Serves the items of the login dialog and of the sign-drawing dialog. Messages count as handled
// from the start, and most branches with nothing to do for the item set msgUnderstood back to
// false, so that the host applies its default handling.
void loginHooks_items(DialogItemMessage* message)
{
    MSDialog*  db = message->db;
    const Int32 id = message->dialogItemP ? message->dialogItemP->id : 0;
    const bool groupsAllowed = gSettings.config.bUsersAllowGroups != 0;
    DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (id == LOGINDIALOG_ITEM_Standard)
            ldStandardsComboCreated(db);
        else if (id == LOGINDIALOG_ITEM_Discipline)
            ldDisciplineComboCreated(db);
        else if (id == LOGINDIALOG_ITEM_Group && groupsAllowed)
            mdlDialog_comboBoxSetStrListP(message->dialogItemP->rawItemP, ldGroupLogins(), 1);
        mdlDialog_itemsSynch(db);
        break;
    case DITEM_MESSAGE_DESTROY:
        // The hooks attached these lists themselves and so free them here. The standard and
        // discipline combos hold list models, the group combo and the plain string combo hold
        // string lists.
        if (id == LOGINDIALOG_ITEM_Standard || id == LOGINDIALOG_ITEM_Discipline)
            ldDestroyComboModel(message->dialogItemP->rawItemP);
        else if (id == LOGINDIALOG_ITEM_Group || id == LOGINDIALOG_ITEM_StringListCombo)
            ldDestroyComboStrList(message->dialogItemP->rawItemP);
        break;
    case DITEM_MESSAGE_SETSTATE:
        if (id == SIGNDIALOG_ITEM_Comment)
            ldTakeComment(message);
        else
            message->msgUnderstood = false;
        break;
    case DITEM_MESSAGE_KEYSTROKE:
        if (ldIsNameItem(id) && groupsAllowed && gSettings.config.cUsersCurrentGroupA[0])
        {
            /* the profile of the name as typed so far */
            mdlDialog_itemSetState(nullptr, db, message->itemIndex);
            // An unstored password is dropped as soon as the name is edited, but the discipline
            // combo is not rebuilt for each letter. That waits until the change of the name is
            // complete.
            loginDialog_update(db, true, false);
        }
        else
            message->msgUnderstood = false;
        break;
    case DITEM_MESSAGE_FOCUSOUT:
        if (ldIsNameItem(id))
            ldFocusPassword(db);
        else
            message->msgUnderstood = false;
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:
        // Both dialogs have an item with this id, so the dialog's id decides. Only the attributes
        // are passed; the null arguments leave the other text settings alone.
        if (id == LOGINDIALOG_ITEM_User && mdlDialog_getDialogId(db) == SIGNDIALOG_ID)
        {
            const UInt16 attributes = SIGN_USER_TEXT_ATTRIBUTES;
            mdlDialog_textSetInfo(message->dialogItemP->rawItemP, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, &attributes, nullptr, false);
        }
        else
            message->msgUnderstood = false;
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // The message also comes when an item is set to the value it already had. Without this
        // test, such a message from the name item would wipe the password.
        if (!message->u.stateChanged.reallyChanged)
            break;
        if (ldIsNameItem(id))
        {
            // The password belongs to the previous name, so it is cleared here even when it is
            // marked as stored; the update alone clears only an unstored one.
            std::memset(login.Password, 0, sizeof login.Password);
            loginDialog_update(db, true, true);
        }
        else if (id == LOGINDIALOG_ITEM_Discipline)
            ldDisciplinePicked(db);
        else if (id == LOGINDIALOG_ITEM_Standard)
            ldStandardPicked(db);
        mdlDialog_itemsSynch(db);
        break;
    case DITEM_MESSAGE_INIT:
        // Only the name item starts the first full update, so that it does not run again for each
        // item of the dialog.
        if (id == LOGINDIALOG_ITEM_User)
            loginDialog_update(db, true, true);
        else
            message->msgUnderstood = false;
        break;
    case DITEM_MESSAGE_BEFOREPOPUP:
        if (id == LOGINDIALOG_ITEM_Discipline)
        {
            if (std::strcmp(s_previousDiscipline, PICKER_EDIT) != 0)
                ldCopyField(s_previousDiscipline, login.Discipline);
        }
        else if (id == LOGINDIALOG_ITEM_Standard)
        {
            if (std::strcmp(s_previousStandard, PICKER_NEW) != 0 && std::strcmp(s_previousStandard, PICKER_EDIT) != 0)
                ldCopyField(s_previousStandard, login.cStandardA);
        }
        else
            message->msgUnderstood = false;
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void loginHooks_text(DialogItemMessage* message)
{
    MSDialog*   db = message->db;
    const Int32 id = message->dialogItemP ? message->dialogItemP->id : 0;
    DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    // The three password items share the one field of stars, DummyPassword. All other items are
    // left to the host.
    if (id != LOGINDIALOG_ITEM_Password && id != LOGINDIALOG_ITEM_OtherPassword1 &&
        id != LOGINDIALOG_ITEM_OtherPassword2)
    {
        message->msgUnderstood = false;
        return;
    }
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_KEYSTROKE:
    {
        // The typed text is taken over from the item first, because the test for the OK button
        // below reads login.Password.
        mdlDialog_itemSetState(nullptr, db, message->itemIndex);
        size_t shown = strnlen(login.DummyPassword, sizeof login.DummyPassword);
        // With 30 stars the new one goes to index 30 and the terminator to index 31. At 31 stars
        // nothing more is written, which keeps the terminator inside the bound.
        if (shown < DUMMY_PASSWORD_MAX)
        {
            login.DummyPassword[shown] = '*';
            login.DummyPassword[shown + 1] = 0;
        }
        // A keystroke only ever enables OK. Disabling it again is left to loginDialog_update,
        // which runs when the change is complete.
        if (id == LOGINDIALOG_ITEM_Password && login.Password[0])
            ldEnableItem(db, RTYPE_PushButton, LOGINDIALOG_ITEM_OK, true);
        break;
    }
    case DITEM_MESSAGE_STATECHANGED:
        if (message->u.stateChanged.reallyChanged)
            loginDialog_update(db, false, false);
        break;
    case DITEM_MESSAGE_INIT:
    {
        if (login.User[0])
            if (DialogItem* password = ldItemOf(db, RTYPE_Text, LOGINDIALOG_ITEM_Password))
                mdlDialog_focusItemIndexSet(db, password->itemIndex, true);
        if (id != LOGINDIALOG_ITEM_Password)
            break;
        const bool groupsAllowed = gSettings.config.bUsersAllowGroups != 0;
        ldEnableItem(db, RTYPE_PushButton, LOGINDIALOG_ITEM_OK,
                   !loginDialog_loggedIn() && (groupsAllowed || login.Password[0]));
        // The stars are made from the length of a password already present: 8 characters give 8
        // stars, 40 give 31. The field is zeroed before it is filled, which provides the
        // terminator.
        size_t typed = strnlen(login.Password, sizeof login.Password);
        if (typed > DUMMY_PASSWORD_MAX)
            typed = DUMMY_PASSWORD_MAX;
        std::memset(login.DummyPassword, 0, sizeof login.DummyPassword);
        std::memset(login.DummyPassword, '*', typed);
        break;
    }
    default:
        message->msgUnderstood = false;
        break;
    }
}

/* ---- the product toolbox ---- */

const Int32 loginDialog_toolboxIds[TOOLBOX_COUNT] = {
    200, 201, 202, 204, 203, 205, 206, 207, 208, 209, 213, 215, 210, 211, 212, 214,
    242, 217, 218, 230, 219, 231, 232, 233, 234, 235, 239, 241, 236, 237, 238, 240,
};

// Each group of rights sets one bit of an index from 0 to 31. Administrator, Report and Drafting
// give 16 + 2 + 1 = 19. Two rights that share a bit, such as EditStandard and ViewStandard, count
// once, so either one alone chooses the same toolbox.
Int32 loginDialog_getToolboxId(UInt32 rights)
{
    int index = 0;
    if (rights & (USERS_RIGHT_Administrator | USERS_RIGHT_UserManager))
        index |= 16;
    if (rights & (USERS_RIGHT_EditStandard | USERS_RIGHT_ViewStandard))
        index |= 8;
    if (rights & USERS_RIGHT_Conform)
        index |= 4;
    if (rights & USERS_RIGHT_Report)
        index |= 2;
    if (rights & USERS_RIGHT_Drafting)
        index |= 1;
    return loginDialog_toolboxByRights[index];
}

void loginDialog_closeToolbox()
{
    // An id of 0 means that no toolbox is open, so a second call closes nothing.
    if (gSettings.toolboxDialogId)
        qxDialog_close(gSettings.toolboxDialogId);
    gSettings.toolboxDialogId = 0;
}

void loginHooks_toolboxDialog(DialogMessage* message)
{
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        // The docked-extent message is sent only to dialogs that ask for it at creation. Without
        // this bit the case below would not run.
        message->u.create.interests |= DIALOG_INTEREST_DockedExtent;
        break;
    case DIALOG_MESSAGE_DOCKEDEXTENT:
    {
        const int position = message->u.dockedExtent.dockPosition;
        if ((position == 3 || position == 4) && qxDialog_isNETDocked(message->db) &&
            gSettings.config.bToolsReorderAllWindows)
            ldQueueCommand(CMD_TOOLS_REORDERWINDOWS);
        break;
    }
    default:
        message->msgUnderstood = false;
        break;
    }
}

namespace {

/* The key-in's number: 0 for a text that is no number. */
int ldToolboxArgument(const MSWChar* text)
{
    WChar* end = nullptr;
    long   value = std::wcstol(text, &end, 10);
    // Digits followed by other text still count: "1x" gives 1. A word such as "on" gives 0, which
    // the toolbox key-in takes as a request to close.
    return end == text ? 0 : int(value);
}

} // namespace

void cmd_quillmarsh_dialog_toolbox(const MSWChar* unparsed)
{
    Int32 toolboxId = 0;
    MSDialog* opened = nullptr;
    // The login loop opens only when no user is logged in. If that login fails, the setting and
    // the open toolbox stay as they are, and only the window layout below is refreshed.
    if (loginDialog_loggedIn() || server_openConnectDialog() == QX_SUCCESS)
    {
        toolboxId = loginDialog_getToolboxId(gSettings.currentUser.iRights);
        Int32& setting = gSettings.dialog.tools.iQuillmarshToolbox;
        std::wstring text = unparsed ? unparsed : L"";
        size_t first = text.find_first_not_of(L" \t");
        // Without an argument the key-in toggles the setting, and any non-zero value counts as on.
        if (first == std::wstring::npos)
            setting = setting ? 0 : 1;
        else
        {
            int value = ldToolboxArgument(text.c_str() + first);
            // Other numbers leave the setting alone: "2" closes the toolbox and opens it again if
            // it was on.
            if (value == 0 || value == 1)
                setting = value;
        }

        // All the ids are searched, not just the current one, because the toolbox still open may
        // belong to the rights of a previous user. The search stops at the first one found.
        for (Int32 id : loginDialog_toolboxIds)
            if (qxDialog_find(id))
            {
                qxDialog_close(id);
                break;
            }
        // Cleared before the opening, so that a toolbox that fails to open, or is switched off,
        // leaves no stale id for loginDialog_closeToolbox.
        gSettings.toolboxDialogId = 0;
        if (setting)
        {
            opened = mdlDialog_open(0, toolboxId);
            if (opened)
            {
                gSettings.toolboxDialogId = toolboxId;
                mdlDialog_setCacheName(opened, gSettings.productName);
            }
        }
    }

    mdlWindow_organizeApplicationArea();
    if (gSettings.config.bToolsReorderAllWindows)
        ldQueueCommand(CMD_TOOLS_REORDERWINDOWS);

    BSIRect area{};
    if (opened && mdlWindow_getUIArea(&area, 0) == 1)
    {
        // Both edges belong to the area, hence the + 1: an origin of 0 and a corner of 16 give a
        // width of 17. That is below 18, so the toolbox just opened is set to 300 by 60.
        const int width = area.corner.x - area.origin.x + 1, height = area.corner.y - area.origin.y + 1;
        if (width < 18 || height < 12)
            qxDialog_setSize(opened, 300, 60);
    }
}
