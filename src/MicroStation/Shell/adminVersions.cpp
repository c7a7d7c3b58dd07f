/* The server and client versions: the server settings key-in, the server upgrade and the
   client upgrade, which finds the configuration file that defines the client version and
   offers to rewrite it. */
#include <algorithm>
#include <cstring>
#include <string>
#include "admin.h"
#include "comLog.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mdlCnv.h"
#include "mdlDialog.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxConfigFile.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "serverConfig.h"
#include "serverSetup.h"
#include "users.h"
#include "winCrt.h"

// offerFile queues one of these two commands. The first goes with the edit choice and the second
// with the Explorer choice, each with the file's path as its argument.
#define CMD_RUN_PROGRAM 0x0306000000000000ULL
#define CMD_OPEN_FOLDER 0x030F070000000000ULL

#define CLIENT_VERSION_VAR L"_QUILLMARSH_CLIENT_VERSION"
#define SERVER_VERSION_VAR L"_QUILLMARSH_SERVER_VERSION"
#define CLIENT_SETTINGS_DIALOG ADMIN_DIALOGID_ClientSettings
#define SERVER_SETTINGS_DIALOG ADMIN_DIALOGID_ServerSettings

// Turns an 8-bit version or path field into wide text by way of Windows-1252, for the code below
// that works in wide strings. The buffer starts zeroed and has room for 512 characters.
static std::wstring versionsWide(const char* text)
{
    WChar wide[512] = L"";
    qxData_wideFromCp1252Field(wide, 512, text, std::strlen(text));
    return wide;
}

static void versionsLog(const std::wstring& line)
{
    // The line is passed as an argument and not as the format, so a percent sign in a path or a
    // version is logged as it stands.
    comLog_message(true, 0, TEXT("%") QX_PRI_W, line.c_str());
}

// The names are meant for messages and don't all match the constants: the Organization level is
// shown as Site/Standards and the WorkSpace level as Project. A level outside the list gives
// "Unknown", so the result can go straight into a text without a null check.
static const wchar_t* versionsLevelName(int level)
{
    switch (level)
    {
    case CFGVAR_LEVEL_System: return L"System";
    case CFGVAR_LEVEL_Application: return L"Application";
    case CFGVAR_LEVEL_Organization: return L"Site/Standards";
    case CFGVAR_LEVEL_WorkSpace: return L"Project";
    case CFGVAR_LEVEL_WorkSet: return L"WorkSet";
    case CFGVAR_LEVEL_Role: return L"Role";
    case CFGVAR_LEVEL_User: return L"User";
    default: return L"Unknown";
    }
}

/* ---- the server settings ---- */

static void versionsRead(char* field, const wchar_t* name)
{
    // The field must hold 64 bytes, since that size is passed to the conversion. When the variable
    // can't be read the field is left untouched, so the dialog goes on showing the earlier value.
    WChar value[64];
    if (qxConfig_getStringW(name, value, 63) == 0)
        mdlCnv_convertUnicodeToMultibyte(value, -1, field, 64);
}

void cmd_quillmarsh_settings_server(const MSWChar*)
{
    // The rights gate is asked only after the login gate has passed. Both stand before the first
    // change to the settings, so a refused user leaves them as they were.
    if (!admin_loginGate() || !admin_rightGate(USERS_RIGHT_Administrator, TEXT("Administrator")))
        return;
    DICTIONARY_SETTINGS_INSTALL& install = gSettings.dialog.install;
    // The server version has to be read first, because the client version falls back to it below.
    versionsRead(install.cServerVersionA, SERVER_VERSION_VAR);
    // This read only tests whether the client variable is defined; its text is dropped. If it is,
    // versionsRead fetches it again and converts it to the 8-bit field, otherwise the client is
    // shown with the server's version.
    WChar client[64];
    if (qxConfig_getStringW(CLIENT_VERSION_VAR, client, 63) == 0)
        versionsRead(install.cClientVersionA, CLIENT_VERSION_VAR);
    else
        std::strcpy(install.cClientVersionA, install.cServerVersionA);
    // A dialog that is already open is refreshed from the settings instead of being opened a
    // second time.
    if (MSDialog* db = mdlDialog_find(SERVER_SETTINGS_DIALOG, nullptr))
        mdlDialog_itemsSynch(db);
    else
        mdlDialog_open(0, SERVER_SETTINGS_DIALOG);
}

void cmd_quillmarsh_settings_upgradeserverversion(const MSWChar* unparsed)
{
    if (!admin_loginGate() || !admin_rightGate(USERS_RIGHT_Administrator, TEXT("Administrator")))
        return;
    DICTIONARY_SETTINGS_INSTALL& install = gSettings.dialog.install;
    // The action starts as cancel, so a dialog that ends without setting it counts as refused.
    // Both the call and the button must agree before anything is upgraded.
    int action = ACTIONBUTTON_CANCEL;
    if (mdlDialog_openModal(&action, 0, ADMIN_DIALOGID_ServerVersion) != SUCCESS || action != ACTIONBUTTON_OK)
        return;
    // The key-in's argument may be null, so it is tested before its first character is read. Only
    // a leading '1' turns the flag on: "1" and "10" do, while "0", " 1" and no argument leave it
    // off.
    serverConfig_upgradeServerVersion(install.cServerVersionA, install.cNewServerVersionA,
                                      unparsed && unparsed[0] == L'1', false);
    if (MSDialog* db = mdlDialog_find(SERVER_SETTINGS_DIALOG, nullptr))
        mdlDialog_itemsSynch(db);
}

/* ---- the client upgrade ---- */

namespace {

/* The texts of one kind of defining file. */
struct DefiningFile
{
    // offerFile uses this level for every row except kOther in a server upgrade, where the level
    // at which the variable was found is kept.
    int            level;           /* where the variable is defined after the rewrite */
    // The texts are printf formats filled by position, so a reworded text must keep its %ls fields
    // in this order. Note that success takes the file first and failure takes the version first.
    const wchar_t* warning;         /* variable, file; the other-file row: variable, level, file, level */
    const wchar_t* rewrite, *edit;  /* the first two choices */
    const wchar_t* success;         /* file, version */
    const wchar_t* failure;         /* version, file */
};

// Chosen when the variable is set at the project level and the file named by _USTN_PROJECTCFG
// assigns it directly.
const DefiningFile kProject = {
    CFGVAR_LEVEL_WorkSpace,
    L"WARNING: The configuration variable '%ls' is currently set at the Project level in the project configuration "
    L"file:\n\n '%ls'\n\nThe variable will need to be set in order to work in this workspace project. What do you "
    L"wish to do?",
    L"Automatically update the above PCF file", L"Open the PCF file above in my text editor to allow manual editing",
    L"Project Config file '%ls' update to %ls successful.",
    L"Project Config file update to %ls failed: could not rewrite file: '%ls'."};
// Chosen for the user level when the file named by _USTN_USERCFG assigns the variable itself.
const DefiningFile kUser = {
    CFGVAR_LEVEL_User,
    L"WARNING: The configuration variable '%ls' is currently set at the User level in configuration file:\n\n "
    L"'%ls'\n\nThe variable will need to be set in order to work for this workspace user. What do you wish to do?",
    L"Automatically update the above UCF file", L"Open the UCF file above in my text editor to allow manual editing",
    L"User Config file '%ls' update to %ls successful.",
    L"User Config file update to %ls failed: could not rewrite file: '%ls'."};
// Chosen for the organization level when standards.cfg in the site folder assigns the variable
// itself, not through another file.
const DefiningFile kSite = {
    CFGVAR_LEVEL_Organization,
    L"WARNING: The configuration variable '%ls' is currently set at the Site/Standards level in configuration "
    L"file:\n\n '%ls'\n\nThe variable will need to be set in order to work. What do you wish to do?",
    L"Automatically update the site configuration file above", L"Open the site file above in my text editor",
    L"Site Config file '%ls' update to %ls successful.",
    L"Site Config file update to %ls failed: could not rewrite file: '%ls'."};
// Used when the variable turns up in some file other than the expected one, such as one it
// includes. offerFile recognizes this row by its address, so it must be passed on by reference and
// never as a copy.
const DefiningFile kOther = {
    CFGVAR_LEVEL_User,
    L"WARNING: The configuration variable '%ls' appears to be set at the %ls level in the configuration file:\n\n "
    L"'%ls'\n\nThe variable will need to be set at the %ls level in order to work in this workspace. What do you wish "
    L"to do?",
    L"Automatically update the configuration file above", L"Open the file above in my text editor",
    L"External config file '%ls' update to %ls successful.",
    L"External config file update to %ls failed: could not rewrite file: '%ls'."};

std::wstring formatted(const wchar_t* format, const wchar_t* a, const wchar_t* b, const wchar_t* c = L"",
                       const wchar_t* d = L"")
{
    // One call serves formats with two, three or four %ls fields, because printf-style functions
    // ignore surplus arguments. The result has to fit in 2048 characters, the file path included.
    wchar_t text[2048];
    std::swprintf(text, 2048, format, a, b, c, d);
    return text;
}

/* The defining file of the variable among the files of the pattern, following their
   includes when asked; empty when none assigns it. */
std::wstring definingFile(const wchar_t* variable, const std::wstring& pattern, bool followIncludes)
{
    TChar name[64], files[MAXFILELENGTH], file[MAXFILELENGTH] = TEXT("");
    qxTChar_fromwcs(name, variable, 63);
    qxTChar_fromwcs(files, pattern.c_str(), MAXFILELENGTH - 1);
    TChar* value = nullptr;
    int current = 0, best = 0;
    bool locked = false;
    // The search is limited to the files of the pattern, so the answer doesn't depend on what the
    // host has loaded. Only the file name is used; the value is released on both outcomes before
    // the status is looked at.
    int status = qxConfig_findVariable(name, &value, nullptr, file, &current, &best, &locked, followIncludes, files);
    qxStringDynamic_free(&value);
    if (status != 0)
        return std::wstring();
    WChar wide[MAXFILELENGTH];
    qxTChar_towcs(wide, file, MAXFILELENGTH - 1);
    return wide;
}

/* The client or the server version: what differs between their upgrades. */
struct VersionKind
{
    const wchar_t* variable;
    const wchar_t* label;          /* "Client", "Server" */
    const wchar_t* retryQuestion;  /* the file */
    bool           server;         /* notes on cancel and Explorer; the other file keeps its level */
};

// With the server flag off, a cancel or an Explorer choice shows no note, the path is quoted for
// both queued commands, and a version rewritten in another file is defined at the user level.
const VersionKind kClientKind = {
    CLIENT_VERSION_VAR, L"Client",
    L"Warning: couldn't write to the configuration file:\n'%ls'\n\nMake sure this file is not open in any other "
    L"application and the user has write privileges to this directory.\n\nSelect 'OK' to try again or 'Cancel' to "
    L"abort.",
    false};
// With the server flag on, a cancel or an Explorer choice is followed by the external file note,
// and the Explorer command gets the path without quotes.
const VersionKind kServerKind = {
    SERVER_VERSION_VAR, L"Server",
    L"Warning: couldn't write to the server global configuration file:\n'%ls'\n\nMake sure this file is not open in "
    L"any other application and the user has write privileges to this directory.\n\nSelect 'OK' to try again or "
    L"'Cancel' to abort.",
    true};

void externalConfigNote()
{
    std::wstring text = formatted(L"NOTE: To automatically update an external configuration file with the current "
                                  L"Quillmarsh version, set the variable:\n\n %ls = "
                                  L"$(_USTN_PROJECTDATA)externalConfigFile.cfg\n\nWhere 'externalConfigFile.cfg' is "
                                  L"the name of the configuration file that you put the variable into.",
                                  L"_QUILLMARSH_EXTERNAL_CONFIG_FILE", L"");
    qxDialog_openMessageBox(-119, text.c_str(), MSGBOX_ICON_INFORMATION);
}

/* The three choices for the file; version is the new version. 0, or QX_ERROR when the
   rewrite was given up; manual is set when the user edits the file. */
int offerFile(const VersionKind& kind, const DefiningFile& row, const std::wstring& file, int level,
              const std::wstring& version, bool* manual)
{
    // The kOther text has four fields and names the level twice, while the other rows take only
    // the variable and the file. The address comparison picks the matching argument list.
    std::wstring warning = &row == &kOther
                               ? formatted(row.warning, kind.variable, versionsLevelName(level), file.c_str(),
                                           versionsLevelName(level))
                               : formatted(row.warning, kind.variable, file.c_str());
    // 0 is the rewrite, 1 the text editor and 2 Explorer, in the order in which the texts are
    // passed to the dialog. The initial 0 makes the rewrite the value if the dialog doesn't change
    // it.
    Int32 choice = 0;
    DICTIONARY_SETTINGS_INSTALL& install = gSettings.dialog.install;
    if (qxDialogMsgBox_radioOKCancel(&choice, nullptr, L"Configuration File Options", warning.c_str(), row.rewrite,
                                     row.edit, L"Open Windows Explorer and let me find the correct file myself",
                                     nullptr, nullptr, kind.server ? -1304 : 0) != ACTIONBUTTON_OK)
    {
        versionsLog(L"User chose to cancel update to " + std::wstring(kind.label) + L" version " + version);
        if (kind.server)
            externalConfigNote();
        // A cancel returns 0 just like a finished rewrite and leaves manual alone, so a caller
        // can't tell the two apart from the result.
        return 0;
    }
    if (choice == 1 || choice == 2)
    {
        // The 8 extra characters leave room for the quotes around a path of full length.
        wchar_t buffer[MAXFILELENGTH + 8];
        if (choice == 1 || !kind.server)
            admin_quoteArgument(buffer, MAXFILELENGTH + 8, file.c_str());
        else
            std::swprintf(buffer, MAXFILELENGTH + 8, L"%ls", file.c_str());
        if (choice == 2 && kind.server)
            externalConfigNote();
        // The command is only queued here, so the file has not been edited when this returns. The
        // pending flag and manual record that, and the variable is not defined for the session on
        // this path.
        mdlDialog_cmdNumberQueue(true, choice == 1 ? CMD_RUN_PROGRAM : CMD_OPEN_FOLDER, buffer, nullptr);
        install.bManualUpdatePending = true;
        versionsLog(L"User chose to update " + std::wstring(kind.label) + L" version " + version +
                    (choice == 1 ? L" manually" : L" through Explorer"));
        if (manual)
            *manual = true;
        return 0;
    }
    // Example: a variable found at the project level in an included file is defined at the project
    // level for the server, but at the user level for the client, which is the level of the kOther
    // row.
    int defineLevel = &row == &kOther && kind.server ? level : row.level;
    // The counter is declared outside the loop body so that errorMsg_askRetry sees the same one on
    // each round. The loop ends with a successful rewrite or with any answer but OK.
    for (int asked = 0;;)
    {
        // The file is written first and the session's variable is defined only after that
        // succeeds. In the other order a failed write would leave the session on a version that
        // the file doesn't have.
        if (mdlSystem_rewriteCfgVarFile(file.c_str(), kind.variable, version.c_str()) == SUCCESS)
        {
            versionsLog(formatted(row.success, file.c_str(), version.c_str()));
            mdlSystem_defineCfgVar(kind.variable, version.c_str(), defineLevel);
            return 0;
        }
        versionsLog(formatted(row.failure, version.c_str(), file.c_str()));
        std::wstring retry = formatted(kind.retryQuestion, file.c_str(), L"");
        if (errorMsg_askRetry(&asked, -112, MSGBOX_ICON_QUESTION, retry.c_str()) != ACTIONBUTTON_OK)
            return QX_ERROR;
    }
}

/* The defining file of a variable set above the application level: offered for rewriting
   or editing. 0, or QX_ERROR when a rewrite was given up. */
int upgradeDefinition(const VersionKind& kind, const std::wstring& version, int level, bool* manual)
{
    const DefiningFile* row = nullptr;
    // expected is the one file that should assign the variable at this level; includesFrom is
    // where the wider search starts if it doesn't. For project and user both end up the same,
    // while the site level widens to all .cfg files of its folder.
    std::wstring expected, includesFrom;
    WString value;
    switch (level)
    {
    case CFGVAR_LEVEL_WorkSpace:
        row = &kProject;
        mdlSystem_getCfgVar(&value, L"_USTN_PROJECTCFG");
        break;
    case CFGVAR_LEVEL_User:
        row = &kUser;
        mdlSystem_getCfgVar(&value, L"_USTN_USERCFG");
        break;
    case CFGVAR_LEVEL_Organization:
        row = &kSite;
        value = WString(std::wstring(L"$(_USTN_SITE)standards.cfg"));
        includesFrom = L"$(_USTN_SITE)*.cfg";
        break;
    default:
    {
        // Levels without a known file can't be rewritten here. The user is told to edit by hand,
        // the pending flag is set, and the result is 0 because nothing was tried and failed.
        versionsLog(L"User has to upgrade " + std::wstring(kind.label) + L" version " + version + L" manually");
        gSettings.dialog.install.bManualUpdatePending = true;
        std::wstring text = L"WARNING: The configuration variable '" + std::wstring(kind.variable) +
                            L"' is currently set at the " + versionsLevelName(level) +
                            L" level. You will need to open the configuration file manually and set the version using "
                            L"a text editor.";
        qxDialog_openMessageBox(-119, text.c_str(), kind.server ? MSGBOX_ICON_WARNING : 1);
        if (manual)
            *manual = true;
        return 0;
    }
    }
    WString expanded;
    // The site path is still a macro expression at this point and has to be expanded before it can
    // be used as a file name. The same call serves the values fetched from the host.
    msMacro_expandMacroExpression(&expanded, value.c_str(), 1);
    expected = expanded.c_str();
    if (includesFrom.empty())
        includesFrom = expected;
    else
    {
        msMacro_expandMacroExpression(&expanded, includesFrom.c_str(), 1);
        includesFrom = expanded.c_str();
    }

    // The first search doesn't follow includes, because the row's text claims that this very file
    // sets the variable. If the assignment sits in a file that the project file includes, this
    // finds nothing and the search below names the included file.
    if (!expected.empty() && !definingFile(kind.variable, expected, false).empty())
        return offerFile(kind, *row, expected, level, version, manual);
    if (includesFrom.empty())
        return 0;
    // This search follows includes and returns the file that really holds the assignment. When
    // there is none, nothing is offered and the result is 0.
    std::wstring found = definingFile(kind.variable, includesFrom, true);
    if (found.empty())
        return 0;
    if (!kind.server)
    {
        char client[MAXFILELENGTH] = "";
        // If the name of the client's configuration file can't be obtained, the comparison is
        // skipped and the found file is offered to the user like any other.
        const bool named = serverSetup_getClientConfigFile(client, nullptr) == QX_SUCCESS;
        /* either separator may stand in either path */
        auto sameFile = [](std::wstring a, std::wstring b) {
            // Both paths are taken by value, so the replacing works on copies. With it,
            // C:/cfg/a.cfg and c:\CFG\A.cfg count as the same file.
            std::replace(a.begin(), a.end(), L'\\', L'/');
            std::replace(b.begin(), b.end(), L'\\', L'/');
            return _wcsicmp(a.c_str(), b.c_str()) == 0;
        };
        if (named && sameFile(found, versionsWide(client)))
        {
            wchar_t line[1024];
            std::swprintf(line, 1024, L"Client config file '%ls' update to %ls successful, originally set at level %d.",
                          found.c_str(), version.c_str(), level);
            versionsLog(line);
            // For the client's own configuration file the version is defined at the user level
            // without asking the user or rewriting the file here.
            mdlSystem_defineCfgVar(CLIENT_VERSION_VAR, version.c_str(), CFGVAR_LEVEL_User);
            return 0;
        }
    }
    return offerFile(kind, kOther, found, level, version, manual);
}

/* The client version's definition after the user changed it. */
void upgradeClientDefinition(const std::wstring& version)
{
    int level = CFGVAR_LEVEL_Application;
    // A failed query is treated as the application level, so an undefined variable takes the short
    // path below instead of a search for a file.
    if (mdlSystem_getCfgVarLevel(&level, CLIENT_VERSION_VAR) != SUCCESS)
        level = CFGVAR_LEVEL_Application;
    // Up to the application level, defining the variable for the session is enough and no file is
    // touched. Above it, a configuration file holds the value and has to be dealt with.
    if (level <= CFGVAR_LEVEL_Application)
    {
        mdlSystem_defineCfgVar(CLIENT_VERSION_VAR, version.c_str(), CFGVAR_LEVEL_Application);
        return;
    }
    comLog_message(true, 0, TEXT("Client version variable detected at level %d."), level);
    upgradeDefinition(kClientKind, version, level, nullptr);
}

} // namespace

int adminVersions_upgradeServerDefinition(const wchar_t* version, int level, bool* manual)
{
    // The null test must come first, because building a std::wstring from a null pointer is
    // undefined.
    if (!version)
        return QX_ERROR;
    return upgradeDefinition(kServerKind, version, level, manual);
}

void cmd_quillmarsh_settings_upgradeclientversion(const MSWChar*)
{
    // Unlike the server commands above, this one asks for a login but not for the administrator
    // right.
    if (!admin_loginGate())
        return;
    DICTIONARY_SETTINGS_INSTALL& install = gSettings.dialog.install;
    // The dialog starts with the current version as the new one, so confirming it unchanged makes
    // the comparison below find no difference.
    std::strcpy(install.cNewClientVersionA, install.cClientVersionA);
    int action = ACTIONBUTTON_CANCEL;
    if (mdlDialog_openModal(&action, 0, ADMIN_DIALOGID_ClientVersion) != SUCCESS || action != ACTIONBUTTON_OK)
        return;
    if (std::strcmp(install.cNewClientVersionA, install.cClientVersionA) != 0)
    {
        install.bClientVersionChanged = true;
        // The new version is stored before the upgrade, which reads it from this field. It stays
        // there whatever the user then chooses for the configuration file.
        std::strcpy(install.cClientVersionA, install.cNewClientVersionA);
        /* the lines about the change belong in the log, which is open only in a section */
        comLog_beginLog(TEXT("Upgrade Client Version"), 0);
        upgradeClientDefinition(versionsWide(install.cClientVersionA));
        comLog_endLog(TEXT("Upgrade Client Version"), 0);
    }
    if (MSDialog* db = mdlDialog_find(CLIENT_SETTINGS_DIALOG, nullptr))
        mdlDialog_itemsSynch(db);
}
