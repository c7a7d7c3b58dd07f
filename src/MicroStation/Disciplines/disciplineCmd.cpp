/* The disciplines command family: opening and driving the discipline manager, creating,
   deleting, renaming and converting disciplines, importing disciplines of earlier
   versions, and editing or exploring a discipline's configuration and File DSN. */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include "disciplineCmd.h"
#include "admin.h"
#include "disciplineDialog.h"
#include "disciplineConvert.h"
#include "disciplineFile.h"
#include "disciplines.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlCnv.h"
#include "mdlDialog.h"
#include "mdlInput.h"
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "WString.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxFileTemp.h"
#include "qxTChar.h"
#include "serverSetup.h"
#include "users.h"
#include "winCrt.h"

#define DC_PREFERENCES_EDITOR L"$(QUILLMARSH_SERVER_DIR)bin\\Preferences.exe"
// Counted in characters of the expanded program path. The key-in that starts the editor ends
// without a message when the path is longer than this.
#define DC_PREFERENCES_MAX    768
#define DC_FOLDER_DIALOG_ID   (-28042)

namespace {

/* ---- texts and paths ---- */

std::wstring dcWide(const char* field)
{
    // The buffer starts as an empty string, so a conversion that writes nothing gives an empty
    // result. It has 1024 elements including the terminator, which also bounds the text that
    // callers get back.
    WChar wide[1024] = L"";
    qxData_wideFromCp1252Field(wide, 1024, field, std::strlen(field));
    return wide;
}

// Taking the array by reference lets the compiler deduce N, so the size handed to the conversion
// is the real size of the field. A plain char pointer does not compile here, which keeps a wrong
// size from being passed.
template <size_t N> void dcSetField(char (&field)[N], const std::wstring& text)
{
    qxData_wideToCp1252Field(field, N, text.c_str());
}

// A null text gives an empty string, so optional configuration pointers can be passed without a
// test.
std::wstring dcWideOfTChars(const TChar* text)
{
    if (!text)
        return std::wstring();
    // Four wide elements per TChar plus one for the terminator: a text of 3 units gets 13
    // elements, of which the conversion is offered 12. The last one is set to zero afterwards, so
    // the result is terminated even if the conversion fills its whole share.
    std::vector<WChar> wide(4 * qxTChar_strlen(text) + 1);
    qxTChar_towcs(wide.data(), text, wide.size() - 1);
    wide.back() = 0;
    return wide.data();
}

// Holds a TChar copy of a wide text for calls that take TChar pointers. The pointer from text()
// lives as long as the object. A temporary written inside a call's argument list lasts until that
// call returns, but its pointer must not be stored for later.
struct DcTText
{
    std::vector<TChar> chars;
    // Sized like the buffer in dcWideOfTChars: 2 wide characters get 9 TChars, 8 for the
    // conversion and the last for the terminator.
    explicit DcTText(const std::wstring& wide) : chars(4 * wide.size() + 1)
    {
        qxTChar_fromwcs(chars.data(), wide.c_str(), chars.size() - 1);
        chars.back() = 0;
    }
    const TChar* text() const { return chars.data(); }
};

bool dcIsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

// An empty folder stays empty. Adding a slash to it would turn "not set" into the root of the
// current drive.
std::wstring dcWithSeparator(std::wstring folder)
{
    if (!folder.empty() && !dcIsSeparator(folder.back()))
        folder += L'/';
    return folder;
}

// Trailing separators go first, so "C:\Old\Pipes\" and "C:\Old\Pipes" both give "Pipes". A text
// without any separator is returned whole, and one made of separators alone gives an empty string.
std::wstring dcLastName(std::wstring folder)
{
    while (!folder.empty() && dcIsSeparator(folder.back()))
        folder.pop_back();
    const size_t slash = folder.find_last_of(L"/\\");
    return slash == std::wstring::npos ? folder : folder.substr(slash + 1);
}

bool dcFileExists(const std::wstring& path)
{
    return qxFile_existsW(path.c_str());
}

bool dcDirExists(const std::wstring& path)
{
    return qxFile_dirExists(DcTText(path).text());
}

/* the administration configuration file, as the start-up reads it */
std::wstring dcAdminConfigFile()
{
    char defaultFile[SERVERSETUP_MAX_PATH + 1] = "", configFile[SERVERSETUP_MAX_PATH + 1] = "";
    /* a default that cannot be named whole is no default */
    const bool named = serverSetup_getDefaultServerConfigFile(defaultFile, SERVERSETUP_SERVER_DIR_VAR, nullptr,
                                                              "Global Configuration") == 0;
    // When the default could not be named, null is passed in its place, so the result then depends
    // on the configuration variable alone. A failed read gives an empty path, which callers
    // receive as it is.
    if (qxConfig_getExpandedWithDefaultA(configFile, "_QUILLMARSH_CONFIG_FILE", named ? defaultFile : nullptr, nullptr,
                                         CFGVAR_LEVEL_User, false, false, false, SERVERSETUP_MAX_PATH) != 0)
        return std::wstring();
    WChar wide[MAXFILELENGTH] = L"";
    mdlCnv_convertMultibyteToUnicode(configFile, -1, wide, MAXFILELENGTH);
    return wide;
}

// The result is either empty or ends with a separator, so a sub-folder can be appended directly.
// With no server folder set, the sub-folder then stands alone as a relative path.
std::wstring dcServerFolder()
{
    TChar server[MAXFILELENGTH] = TEXT("");
    /* a value longer than the buffer is not taken (the reader logs it) */
    if (qxConfig_getString(TEXT("QUILLMARSH_SERVER_DIR"), server, MAXFILELENGTH - 1) != QX_SUCCESS)
        server[0] = 0;
    return dcWithSeparator(dcWideOfTChars(server));
}

/* The configuration file of the edited discipline; empty when its name cannot be a file
   name, so nothing outside the disciplines folder is created or opened. */
std::wstring dcEditedConfigPath()
{
    // The name comes from the settings dialog's state, not from the row selected in the manager,
    // so it is the discipline last put there by the edit or new key-in.
    const std::wstring name = dcWide(gSettings.dialog.disciplines.cEditNameA);
    if (!disciplines_isSafeName(name.c_str()))
        return std::wstring();
    return dcWithSeparator(gSettings.config.cDisciplinesDirW) + name + L".cfg";
}

// Makes one command-line argument of a text, so a path with blanks stays in one piece. The buffer
// holds twice MAXFILELENGTH characters plus three, which leaves room for characters that quoting
// has to escape, the two quotes and the terminator.
std::wstring dcQuoted(const std::wstring& text)
{
    wchar_t quoted[2 * MAXFILELENGTH + 3];
    admin_quoteArgument(quoted, sizeof quoted / sizeof quoted[0], text.c_str());
    return quoted;
}

// The command waits in the queue until the current one has ended, unlike dcSendNow, which puts its
// command at the head. Several calls in a row keep their order, and dcReconnect relies on that.
void dcQueue(UInt64 command, const std::wstring& text)
{
    mdlDialog_cmdNumberQueue(true, command, text.c_str(), nullptr);
}

/* runs before anything already waiting, as the host runs a synchronised key-in */
void dcSendNow(UInt64 command, const std::wstring& text)
{
    mdlInput_sendCommand(command, text.c_str(), INPUTQ_HEAD, nullptr, 1);
}

/* ---- gates ---- */

bool dcAdministratorGates()
{
    // The login gate comes first and the right is checked after it passes, because the && stops at
    // the first failure.
    return admin_loginGate() && admin_rightGate(USERS_RIGHT_Administrator, TEXT("Administrator"));
}

// Reads the login state and the rights bit directly instead of going through the two gates. The
// save and import key-ins use this form and simply return when it is false.
bool dcAdministratorLoggedIn()
{
    return loginDialog_loggedIn() && (gSettings.currentUser.iRights & USERS_RIGHT_Administrator) != 0;
}

/* ---- the manager's list ---- */

RawItemHdr* dcManagerList()
{
    // Null when the manager is not open or has no such list item. The delete, rename and edit
    // key-ins therefore do nothing without an open manager, since they need a selected row.
    MSDialog*   manager = disciplineDialog_getManagerDialogP();
    DialogItem* item = manager ? mdlDialog_itemGetByTypeAndId(manager, RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List, 0)
                               : nullptr;
    return item ? item->rawItemP : nullptr;
}

struct DcSelection
{
    std::wstring name;          /* column 0 of the selected row */
    int          storageType;   /* of column 1; -1 when it has no text */
};

// Fills out with the first selected row. On false, out is left as it was, so callers must test the
// result before reading it.
bool dcSelected(DcSelection& out)
{
    RawItemHdr* list = dcManagerList();
    ListModel*  model = list ? mdlDialog_listBoxGetListModelP(list) : nullptr;
    if (!model)
        return false;
    bool found = false;
    // Starting from -1, -1 makes the search begin before the first cell, so it returns the first
    // selection of the list.
    int  row = -1, column = -1;
    mdlDialog_listBoxGetNextSelection(&found, &row, &column, list);
    ListRow* listRow = found ? mdlListModel_getRowAtIndex(model, row) : nullptr;
    if (!listRow)
        return false;
    /* whichever cell was picked, the row names the discipline */
    const MSWChar* text = mdlListCell_getStringValue(mdlListRow_getCellAtIndex(listRow, 0));
    // The name is copied into a string of its own. Callers still use it after dcRebuildList has
    // replaced the rows, when a pointer into the cell could no longer be relied on.
    out.name = text ? text : L"";
    out.storageType = disciplines_getStorageTypeFromListModelRow(model, row);
    return true;
}

// Rebuilds from the folder, locked list, active name and DSN path held in the dialog state, so a
// caller that changes one of these must store it before the call. Without an open manager nothing
// happens.
void dcRebuildList()
{
    DICTIONARY_SETTINGS_DISCIPLINES& state = gSettings.dialog.disciplines;
    if (RawItemHdr* list = dcManagerList())
        disciplineDialog_rebuildListModel(list, state.cListDirW, state.cLockedListW, state.cActiveNameA, nullptr,
                                          nullptr, state.cFileDsnPathW);
}

// Mode 1 lists reports, whose names have nothing to do with the login, so a report named like the
// login's discipline gives false. The comparison is case-sensitive.
bool dcIsLoginDiscipline(const std::wstring& name)
{
    return gSettings.dialog.disciplines.iMode == 0 && name == dcWide(gSettings.login.Discipline);
}

/* The login moves to another discipline after the current command: queued key-ins. */
void dcReconnect(const std::wstring& discipline)
{
    dcQueue(DISCIPLINECMD_Disconnect, L"");
    // The field is set at once while both commands are still waiting, so the connect finds the new
    // name when it runs. An empty name, as passed after a delete, leaves the login without a
    // discipline.
    dcSetField(gSettings.login.Discipline, discipline);
    dcQueue(DISCIPLINECMD_Connect, L"");
}

void dcCloseManager()
{
    if (MSDialog* manager = disciplineDialog_getManagerDialogP())
        mdlDialog_closeCommandQueue(manager);
}

bool dcAskCreateConfig(const std::wstring& name)
{
    return qxDialog_openMessageBoxV(-112, MSGBOX_ICON_QUESTION,
                                    L"No existing configuration file has been found for discipline: '%ls'\n\nDo you "
                                    L"wish to create one now?",
                                    name.c_str()) == ACTIONBUTTON_OK;
}

/* The conversion a changed storage type of the settings dialog asks for. */
void dcConvert(const std::wstring& name)
{
    // The target folder is worked out before the question, because the question shows it. If it
    // cannot be determined, the conversion is dropped without a message.
    WChar dataFolder[MAXDIRLENGTH] = L"";
    if (disciplines_getActiveDir(dataFolder, gSettings.config.cDisciplinesDirW, name.c_str()) != QX_SUCCESS)
        return;
    if (qxDialog_openMessageBoxV(-112, MSGBOX_ICON_QUESTION,
                                 L"This will convert from the ODBC database '%ls' to a Quillmarsh Native Data Store "
                                 L"located at path:\n '%ls'\n\nDo you wish to continue?",
                                 name.c_str(), dataFolder) != ACTIONBUTTON_OK)
        return;
    const int status = disciplineConvert_fromDatabase(name.c_str(), gSettings.dialog.disciplines.cFileDsnPathW,
                                                      dataFolder);
    if (status != QX_SUCCESS)
        qxDialog_openMessageBoxV(-97, MSGBOX_ICON_WARNING, L"Unable to complete conversion of ODBC database '%ls'",
                                 name.c_str());
    else
        qxDialog_openMessageBoxV(-97, MSGBOX_ICON_INFORMATION,
                                 L"Conversion of ODBC database '%ls' to Quillmarsh Native format complete",
                                 name.c_str());
    // Reached after a failed conversion as well as a successful one: the manager closes either way
    // and the Admin dialog takes over, with the discipline's row selected if its list has one.
    dcCloseManager();
    MSDialog* admin = mdlDialog_find(ADMIN_DIALOGID_Admin, nullptr);
    if (!admin)
        admin = mdlDialog_open(0, ADMIN_DIALOGID_Admin);
    DialogItem* list = admin ? mdlDialog_itemGetByTypeAndId(admin, RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List, 0)
                             : nullptr;
    if (list && mdlDialog_listBoxGetListModelP(list->rawItemP))
    {
        // The key borrows the characters of name, which outlive the search. The braces zero its
        // remaining members, so the search sees no stray values. When no cell matches, the
        // selection stays as it is.
        int row = -1, column = -1;
        MSValueDescr key{};
        key.formatType = FMT_WSTRING;
        key.value.wStr = name.c_str();
        if (mdlListModel_search(&row, &column, mdlDialog_listBoxGetListModelP(list->rawItemP), &key, 0, 0) ==
            SUCCESS)
            mdlDialog_listBoxSelectCells(list->rawItemP, row, row, 0, 1, true, false);
    }
}

// For "  REPORT " the first kept index is 2 and the last is 7, so 7 - 2 + 1 = 6 characters are
// returned. Null, empty and blank texts return an empty string; the early return keeps npos out of
// the substr call.
std::wstring dcTrimmed(const MSWChar* text)
{
    std::wstring out = text ? text : L"";
    const size_t first = out.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return std::wstring();
    return out.substr(first, out.find_last_not_of(L" \t") - first + 1);
}

} // namespace

/* ---- the manager ---- */

void cmd_quillmarsh_disciplines_manage(const MSWChar* unparsed)
{
    if (!dcAdministratorGates())
        return;
    // The match is exact and case-sensitive: "REPORT" opens the report list, while an empty or any
    // other text, "report" included, opens the discipline list.
    const int mode = dcTrimmed(unparsed) == L"REPORT" ? 1 : 0;
    if (MSDialog* open = disciplineDialog_getManagerDialogP())
    {
        // A manager already open in the wanted mode is brought forward and refreshed, which keeps
        // its state. In the other mode it is closed, and the code below sets up the state again
        // before opening a new one.
        if (gSettings.dialog.disciplines.iMode == mode)
        {
            mdlWindow_toFront(open);
            mdlDialog_itemsSynch(open);
            disciplineDialog_updateMgr(open);
            return;
        }
        mdlDialog_closeCommandQueue(open);
    }
    disciplineDialog_initManager(mode);
    MSDialog* manager = mdlDialog_open(0, DISCIPLINEDIALOG_ID_Manager);
    if (!manager)
        return;
    wchar_t title[512];
    std::swprintf(title, 512, L"Manage Disciplines for '%ls' standard", dcWide(gSettings.login.cStandardA).c_str());
    mdlWindow_titleSet(manager, title);
    disciplineDialog_updateMgr(manager);
}

void cmd_quillmarsh_disciplines_new(const MSWChar*)
{
    if (!dcAdministratorGates())
        return;
    DICTIONARY_SETTINGS_DISCIPLINES& state = gSettings.dialog.disciplines;
    DcSelection                      selected;
    // A selected row becomes the proposal: with "Piping" selected, the new name starts as "Piping
    // (2)" and the copy source is "Piping". Without a selection the name starts empty and the
    // default configuration is the source.
    if (dcSelected(selected))
    {
        dcSetField(state.cEditNameA, selected.name + L" (2)");
        dcSetField(state.cEditCopyFromA, selected.name);
    }
    else
    {
        state.cEditNameA[0] = 0;
        dcSetField(state.cEditCopyFromA, DISCIPLINEDIALOG_DEFAULT_CONFIG);
    }
    const std::wstring config = dcAdminConfigFile();
    // The list is rebuilt after a successful creation, while the manager is updated below in
    // either case, because the edit fields have already changed.
    if (disciplineFile_promptForNew(state.cEditNameA, state.cEditCopyFromA, nullptr, config.c_str(), state.cListDirW,
                                    state.iMode) == QX_SUCCESS)
        dcRebuildList();
    disciplineDialog_updateMgr(disciplineDialog_getManagerDialogP());
}

void cmd_quillmarsh_disciplines_delete(const MSWChar*)
{
    if (!dcAdministratorGates())
        return;
    DcSelection selected;
    if (!dcSelected(selected))
        return;
    const std::wstring standard = dcWide(gSettings.login.cStandardA);
    // Everything below depends on the deletion having succeeded. After a failure the list and the
    // login stay untouched.
    if (disciplineFile_delete(standard.c_str(), selected.name.c_str(), gSettings.dialog.disciplines.iMode,
                              selected.storageType, true) != QX_SUCCESS)
        return;
    dcRebuildList();
    // The login still names the deleted discipline here, so it is compared with the name copied
    // before the deletion and then reconnected with no discipline.
    if (dcIsLoginDiscipline(selected.name))
        dcReconnect(L"");
    disciplineDialog_updateMgr(disciplineDialog_getManagerDialogP());
}

void cmd_quillmarsh_disciplines_rename(const MSWChar*)
{
    if (!dcAdministratorGates())
        return;
    DcSelection selected;
    if (!dcSelected(selected))
        return;
    DICTIONARY_SETTINGS_DISCIPLINES& state = gSettings.dialog.disciplines;
    // Goes in holding the old name as the proposal and is read afterwards as the new one, for the
    // reconnect. wcsncpy writes no terminator when the source fills the count, hence the explicit
    // zero at index 255.
    wchar_t                          newName[256];
    std::wcsncpy(newName, selected.name.c_str(), 255);
    newName[255] = 0;
    if (disciplineFile_rename(newName, selected.name.c_str(), state.iMode, selected.storageType) != QX_SUCCESS)
        return;
    // The order matters: the variables are read again, the DSN path for the current mode is copied
    // into the dialog state, and the list is rebuilt from that state. Rebuilding earlier would use
    // the path from before the rename.
    discipline_rereadConfigVariables();
    const std::wstring path =
        dcWideOfTChars(state.iMode == 1 ? gSettings.config.cReportFileDsnDirP : gSettings.config.cFileDsnDirP);
    std::wcsncpy(state.cFileDsnPathW, path.c_str(), 1023);
    state.cFileDsnPathW[1023] = 0;
    dcRebuildList();
    // The login field still has the old name at this point, so the old name is the one to compare,
    // and the new one is handed to the reconnect.
    if (dcIsLoginDiscipline(selected.name))
        dcReconnect(newName);
    disciplineDialog_updateMgr(disciplineDialog_getManagerDialogP());
}

void cmd_quillmarsh_disciplines_save(const MSWChar*)
{
    if (!dcAdministratorLoggedIn())
        return;
    // A failed save leaves the manager open, so the user's changes can still be corrected or saved
    // again.
    if (disciplineFile_saveChanges() == QX_SUCCESS)
        dcCloseManager();
}

void cmd_quillmarsh_disciplines_close(const MSWChar*)
{
    dcCloseManager();
}

/* ---- the settings dialog ---- */

void cmd_quillmarsh_disciplines_edit(const MSWChar*)
{
    if (!dcAdministratorGates())
        return;
    if (MSDialog* settings = disciplineDialog_getDialogP())
    {
        mdlWindow_toFront(settings);
        return;
    }
    DICTIONARY_SETTINGS_DISCIPLINES& state = gSettings.dialog.disciplines;
    state.bEditModified = 0;
    // Reports have no settings dialog. The modified flag has been cleared by now, even though
    // nothing opens.
    if (state.iMode == 1)
        return;
    DcSelection selected;
    if (!dcSelected(selected) || !disciplines_isSafeName(selected.name.c_str()))
        return;
    // A row without a storage type, reported as -1, counts as a database. rowType keeps this
    // starting value, because the dialog may change iEditStorageType and the two are compared
    // after it closes.
    const int rowType = selected.storageType < 0 ? STORAGE_MODE_DATABASE : selected.storageType;
    state.iEditStorageType = rowType;
    std::swprintf(state.cEditTitleW, sizeof state.cEditTitleW / sizeof state.cEditTitleW[0],
                  L"Settings for Discipline: '%ls'", selected.name.c_str());
    // The edit name and configuration path stored here are what the configuration, explore and DSN
    // key-ins work on while the dialog is open.
    dcSetField(state.cEditNameA, selected.name);
    dcSetField(state.cEditCfgFileA, dcWithSeparator(gSettings.config.cDisciplinesDirW) + selected.name + L".cfg");

    // Starts as Cancel, so a dialog that closes without setting an action cannot start a
    // conversion.
    int action = ACTIONBUTTON_CANCEL;
    if (mdlDialog_openModal(&action, 0, DISCIPLINEDIALOG_ID_Settings) != SUCCESS)
        return;
    /* only a database discipline has anything to convert */
    if (action == DISCIPLINEDIALOG_ITEM_OK && rowType == STORAGE_MODE_DATABASE &&
        state.iEditStorageType != STORAGE_MODE_DATABASE)
        dcConvert(selected.name);
    if (MSDialog* manager = disciplineDialog_getManagerDialogP())
        disciplineDialog_updateMgr(manager);
    else if (mdlDialog_find(ADMIN_DIALOGID_Admin, nullptr))
        adminDialog_updateAdminDialog();
}

void cmd_quillmarsh_disciplines_edit_cfgfile(const MSWChar*)
{
    if (!dcAdministratorGates())
        return;
    const std::wstring path = dcEditedConfigPath();
    if (path.empty())
        return;
    // The destination is the first argument and the source the second: the new file begins as a
    // copy of the administration configuration.
    if (!dcFileExists(path) && dcAskCreateConfig(dcWide(gSettings.dialog.disciplines.cEditNameA)))
        qxFile_copy(DcTText(path).text(), DcTText(dcAdminConfigFile()).text(), 0, true);
    // The file is looked for again, because the user may have declined or the copy may have
    // failed. Both cases end in the warning instead of a command for a file that is not there.
    if (dcFileExists(path))
        dcSendNow(DISCIPLINECMD_RunProgram, dcQuoted(path));
    else
        qxDialog_openMessageBoxV(-119, MSGBOX_ICON_WARNING, L"WARNING: The config file:\n '%ls'\ndoes not exist.",
                                 path.c_str());
}

void cmd_quillmarsh_profile_editdisciplineconfig(const MSWChar*)
{
    if (!dcAdministratorGates())
        return;
    WString expanded;
    if (msMacro_expandMacroExpression(&expanded, DC_PREFERENCES_EDITOR, 1) != SUCCESS)
        return;
    const std::wstring program = expanded.c_str();
    // An unset or overlong program path is refused before the user is asked anything, so no
    // configuration file is created for an editor that cannot be started.
    if (program.empty() || program.size() > DC_PREFERENCES_MAX)
        return;
    const std::wstring path = dcEditedConfigPath();
    if (path.empty())
        return;
    const std::wstring name = dcWide(gSettings.dialog.disciplines.cEditNameA);
    if (!dcFileExists(path) && dcAskCreateConfig(name))
        disciplineFile_promptForNewConfig(gSettings.config.cDisciplinesDirW, name.c_str(), path.c_str(), true);
    // Covers a declined question and a cancelled or failed creation. The editor needs an existing
    // file for its CURRENT argument.
    if (!dcFileExists(path))
        return;
    // The command line has four parts, each quoted on its own with its prefix inside the quotes:
    // the program, then "DEFAULT:" with the administration file, "CURRENT:" with the discipline's
    // file and "USER:" with the full name. Blanks in a path or user name thus do not split an
    // argument.
    dcQueue(DISCIPLINECMD_RunProgram, dcQuoted(program) + L" " + dcQuoted(L"DEFAULT:" + dcAdminConfigFile()) + L" " +
                                          dcQuoted(L"CURRENT:" + path) + L" " +
                                          dcQuoted(L"USER:" + dcWide(gSettings.currentUser.cFullNameA)));
}

void cmd_quillmarsh_disciplines_edit_explore(const MSWChar*)
{
    if (!disciplineDialog_getDialogP())
        return;
    const DICTIONARY_SETTINGS_DISCIPLINES& state = gSettings.dialog.disciplines;
    const std::wstring                     name = dcWide(state.cEditNameA);
    if (!disciplines_isSafeName(name.c_str()))
        return;
    // The discipline's folder is expected beside its configuration file and under the same name,
    // so the device and folder of that file are taken and the name is appended in place of the
    // file name.
    WChar folder[MAXFILELENGTH] = L"";
    qxFile_parseNameW(dcWide(state.cEditCfgFileA).c_str(), nullptr, folder, nullptr, nullptr);
    WChar device[MAXFILELENGTH] = L"";
    qxFile_parseNameW(dcWide(state.cEditCfgFileA).c_str(), device, nullptr, nullptr, nullptr);
    const std::wstring path = dcWithSeparator(std::wstring(device) + folder) + name;
    if (dcDirExists(path))
        dcQueue(DISCIPLINECMD_OpenFolder, path);
    else
        qxDialog_openMessageBoxV(-97, MSGBOX_ICON_WARNING,
                                 L"WARNING: Couldn't find discipline path:\n '%ls'.\n\nMake sure Quillmarsh has been "
                                 L"installed correctly and that the Disciplines folder has been defined in your "
                                 L"configuration.",
                                 path.c_str());
}

void cmd_quillmarsh_disciplines_edit_exploredsn(const MSWChar*)
{
    const DICTIONARY_SETTINGS_DISCIPLINES& state = gSettings.dialog.disciplines;
    const bool         report = state.iEditStorageType == 1;
    const std::wstring name = dcWide(state.cEditNameA);
    if (disciplineDialog_getDialogP() && dcAdministratorLoggedIn())
    {
        const std::wstring list =
            dcWideOfTChars(report ? gSettings.config.cReportFileDsnDirP : gSettings.config.cFileDsnDirP);
        size_t start = 0;
        // Walks the list separated by semicolons. For "a;b", of size 3, the members are 0 to 1 and
        // 2 to 3, then start is 4 and the loop ends. min turns the npos of the last member into
        // the list's size. An empty member, as after a trailing semicolon, passes neither test
        // below.
        while (start <= list.size() && !list.empty())
        {
            const size_t end = std::min(list.find(L';', start), list.size());
            const std::wstring member = list.substr(start, end - start);
            /* a folder of the path holds the File DSNs; a file is one itself */
            if (!member.empty() && !name.empty() && disciplines_isSafeName(name.c_str()) &&
                (dcIsSeparator(member.back()) || dcDirExists(member)))
            {
                // Within a folder member the file must be named after the discipline. If it is not
                // there, the member still goes through the base name test below before the next
                // one is tried.
                const std::wstring file = dcWithSeparator(member) + name + L".dsn";
                if (dcFileExists(file))
                {
                    dcQueue(DISCIPLINECMD_OpenFolder, file);
                    return;
                }
            }
            WChar base[MAXFILELENGTH] = L"";
            if (!member.empty())
                qxFile_parseNameW(member.c_str(), nullptr, nullptr, base, nullptr);
            // The comparison ignores case, as Windows file names do. base stays empty for an empty
            // member, and the first test keeps that from matching. The first member that fits
            // wins, because the function returns at once.
            if (base[0] && !name.empty() && _wcsicmp(base, name.c_str()) == 0)
            {
                dcQueue(DISCIPLINECMD_OpenFolder, member);
                return;
            }
            start = end + 1;
        }
    }
    qxDialog_openMessageBoxV(-119, MSGBOX_ICON_INFORMATION,
                             L"There is no data source file (*.DSN) defined by the variable:\n '%ls'\n\nQuillmarsh has "
                             L"probably not been set up correctly. See your administrator for more information.",
                             report ? L"_QUILLMARSH_REPORT_FILEDSN_DIR" : L"_QUILLMARSH_FILEDSN_DIR");
    TChar bin[MAXFILELENGTH] = TEXT("");
    /* a value longer than the buffer is not taken (the reader logs it) */
    if (qxConfig_getString(TEXT("QUILLMARSH_SERVER_BIN_PATH"), bin, MAXFILELENGTH - 1) != QX_SUCCESS)
        bin[0] = 0;
    // With no DSN file to show, the server's program folder is opened after the message, so the
    // user has a place to start looking.
    dcQueue(DISCIPLINECMD_OpenFolder, dcWideOfTChars(bin));
}

/* ---- imports ---- */

int disciplineCmd_importFolder(const wchar_t* chosen)
{
    const std::wstring name = dcLastName(chosen ? chosen : L"");
    const std::wstring destination = gSettings.config.cDisciplinesDirW;
    if (!disciplines_isSafeName(name.c_str()) || destination.empty())
        return QX_ERROR;
    int       files = 0, folders = 0, failures = 0;
    // The target is the disciplines folder itself, with a separator at its end, and the source is
    // the chosen folder. The three counters are filled by the copy and shown in the report below.
    const int status = qxFile_copyExt(DcTText(dcWithSeparator(destination)).text(), DcTText(chosen).text(),
                                      QXFILE_FIND_FOLDERS, false, &files, &folders, &failures);
    if (status != QX_SUCCESS)
        return status;
    std::wstring parent = chosen;
    while (!parent.empty() && dcIsSeparator(parent.back()))
        parent.pop_back();
    // The name is the tail of the stripped path, so the subtraction cannot go below zero.
    // "C:\Old\Pipes" has 12 characters; less the 5 of "Pipes", "C:\Old\" remains, with its
    // separator, ready for the configuration's name.
    parent.resize(parent.size() - name.size());
    int configs = 0;
    const std::wstring config = parent + name + L".cfg";
    // The configuration file is optional. Its copy does not affect the returned status: a missing
    // or failed one shows up as a count of 0 in the report.
    if (dcFileExists(config))
        qxFile_copyExt(DcTText(dcWithSeparator(destination) + name + L".cfg").text(), DcTText(config).text(),
                       QXFILE_FIND_FILES, false, &configs, nullptr, nullptr);
    qxDialog_openMessageBoxV(-119, MSGBOX_ICON_INFORMATION,
                             L"Quillmarsh successfully imported discipline:\n '%ls'.\n\nImported dictionary files: "
                             L"%d\nImported configuration files: %d\nCreated directories: %d\nFailed import files: %d.",
                             name.c_str(), files, configs, folders, failures);
    return QX_SUCCESS;
}

void cmd_quillmarsh_disciplines_import_folder(const MSWChar*)
{
    if (!dcAdministratorLoggedIn())
        return;
    discipline_readDisciplinesDir();
    const std::wstring standards = gSettings.config.cStandardsDirW;
    WChar        chosen[MAXFILELENGTH] = L"";
    if (mdlDialog_folderOpenExt(chosen, DC_FOLDER_DIALOG_ID, standards.c_str(),
                                L"Choose the directory containing the discipline to import. This should be the parent "
                                L"directory of the folder containing the *.DICT files.") != ACTIONBUTTON_OK ||
        !chosen[0])
        return;
    /* the destination inside the folder would be copied into itself */
    if (disciplineFile_importOverlaps(chosen))
    {
        qxDialog_openMessageBoxV(-119, MSGBOX_ICON_CRITICAL,
                                 L"ERROR: Cannot import Discipline from:\n '%ls'\ninto destination:\n '%ls'\n\nThe "
                                 L"source path cannot be a subset of the destination path.",
                                 chosen, gSettings.config.cDisciplinesDirW);
        return;
    }
    // The manager is refreshed after a successful import. After any other status the list on
    // screen is left alone.
    if (disciplineCmd_importFolder(chosen) == QX_SUCCESS)
        disciplineDialog_refreshManager();
}

/* The chosen files of a file-list dialog started in the server's sub-folder; null when
   cancelled. */
static StringList* dcChooseFiles(const wchar_t* title, const wchar_t* label, const wchar_t* pattern,
                                 const wchar_t* subFolder)
{
    // A returned list belongs to the caller, who must destroy it with mdlStringList_destroy. On
    // cancel, a list the dialog has already made is destroyed here, so a caller that gets null has
    // nothing to release.
    StringList*        files = nullptr;
    const std::wstring start = dcServerFolder() + subFolder;
    if (mdlDialog_fileListOpen(&files, 0, title, label, pattern, start.c_str()) != ACTIONBUTTON_OK)
    {
        if (files)
            mdlStringList_destroy(files);
        return nullptr;
    }
    return files;
}

void cmd_quillmarsh_disciplines_import_filedsn(const MSWChar*)
{
    if (!dcAdministratorLoggedIn())
        return;
    StringList* files = dcChooseFiles(L"Import existing File DSNs (*.dsn)", L"Existing File DSNs import:", L"*.dsn",
                                      L"File DSN/Feature Tables/");
    if (!files)
        return;
    const int answer =
        qxDialog_openMessageBox(-113, L"Convert the imported File DSNs to Native File format?", MSGBOX_ICON_QUESTION);
    // Three outcomes: Yes imports and converts, Cancel skips the import because the && stops
    // there, and any other answer imports the files without converting them.
    if (answer != ACTIONBUTTON_CANCEL &&
        disciplineFile_importDSNStringList(files, answer == ACTIONBUTTON_YES) == QX_SUCCESS)
        disciplineDialog_refreshManager();
    // Reached after a cancelled question and a failed import too, so the list is released on each
    // path that follows a choice of files.
    mdlStringList_destroy(files);
}

void cmd_quillmarsh_disciplines_import_access(const MSWChar*)
{
    if (!dcAdministratorLoggedIn())
        return;
#if defined(QM_HOST_V8I)
    // The hosts separate the patterns of a file filter differently: V8i is given a comma here and
    // the others a semicolon.
    const wchar_t* pattern = L"*.accdb,*.mdb";
#else
    const wchar_t* pattern = L"*.accdb;*.mdb";
#endif
    StringList* files =
        dcChooseFiles(L"Import Existing Access Database", L"Access Database", pattern, L"Database/Feature Tables/");
    if (!files)
        return;
    /* Access databases are always converted: the answer only stops or goes on */
    if (qxDialog_openMessageBox(-113, L"Convert the imported Access Databases to Native File format?",
                                MSGBOX_ICON_QUESTION) != ACTIONBUTTON_CANCEL &&
        disciplineFile_importMDBStringList(files) == QX_SUCCESS)
        disciplineDialog_refreshManager();
    // As in the File DSN import, the list is released whether the import ran, failed or was called
    // off.
    mdlStringList_destroy(files);
}
