/* Moving every user to a newer version installed on the server: the check at login and the
   upgrade of the version files. */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include "admin.h"
#include "comLog.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlSystem.h"
#include "ovProfile.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxTChar.h"
#include "serverConfig.h"
#include "serverSetup.h"

// The login check queues this command, with the argument "1", when the user picks the upgrade in
// its dialog.
#define UPGRADE_CMD_UpgradeServerVersion 0x0319090000000000ULL
#define UPGRADE_SERVER_VERSION_VAR       L"_QUILLMARSH_SERVER_VERSION"
// The check reads the same variable through a TEXT literal of its own, so a change of name has to
// be made in both places.
#define UPGRADE_CHECK_SERVER_VAR         L"QUILLMARSH_CHECK_SERVER_UPDATES"
// One text for both comLog_beginLog and comLog_endLog, so that the section closes under the name
// it was opened with.
#define UPGRADE_SECTION                  TEXT("Update Server Version")

namespace {

// Widens code page 1252 text through a fixed buffer of 512 characters, the last kept for the
// terminator. The text must not be null, since its length is taken first.
std::wstring upgradeWide(const char* text)
{
    WChar wide[2 * SERVERSETUP_MAX_PATH + 2] = L"";
    qxData_wideFromCp1252Field(wide, 2 * SERVERSETUP_MAX_PATH + 1, text, std::strlen(text));
    return wide;
}

// Formats in wide characters, then converts the line to TChar for the log. Nothing is formatted
// when the level is not being logged.
void upgradeLog(int level, const wchar_t* format, ...)
{
    if (!comLog_isAtLevel(level))
        return;
    va_list args;
    va_start(args, format);
    wchar_t text[COMLOG_MAX_TEXT + 1];
    // A negative result also means that the text did not fit. The terminator then bounds the
    // wcslen below.
    if (std::vswprintf(text, COMLOG_MAX_TEXT + 1, format, args) < 0)
        text[COMLOG_MAX_TEXT] = 0;
    va_end(args);
    // Room for four TChar per wide character plus a terminator: a text of 10 characters gets 41,
    // of which 40 may be filled.
    std::basic_string<TChar> line(std::wcslen(text) * 4 + 1, 0);
    qxTChar_fromwcs(line.data(), text, line.size() - 1);
    // The finished text goes in as an argument of "%s", so a percent sign in a path is not taken
    // for a format.
    comLog_message(true, level, TEXT("%s"), line.c_str());
}

/* The administration configuration file, expanded; empty when it cannot be named. */
std::string upgradeAdminConfigFile()
{
    char defaultFile[SERVERSETUP_MAX_PATH + 1], configFile[SERVERSETUP_MAX_PATH + 1] = "";
    /* a default that cannot be named whole is no default */
    const bool named = serverSetup_getDefaultServerConfigFile(defaultFile, SERVERSETUP_SERVER_DIR_VAR,
                                                              gSettings.dialog.install.cServerDirA,
                                                              "Global Configuration") == 0;
    if (qxConfig_getExpandedWithDefaultA(configFile, "_QUILLMARSH_CONFIG_FILE", named ? defaultFile : nullptr, nullptr,
                                         CFGVAR_LEVEL_User, false, false, false, SERVERSETUP_MAX_PATH) != QX_SUCCESS)
        return std::string();
    return configFile;
}

/* Rewrites the server version in file while the user asks to try again. True once written. */
bool upgradeRewrite(const std::wstring& file, const std::wstring& version, const wchar_t* question,
                    const wchar_t* failure)
{
    // The counter lives outside the single try, so errorMsg_askRetry gets the same one each time
    // round.
    for (int asked = 0;;)
    {
        // An empty name is never passed to the rewrite but counts as a failed try. Since the name
        // cannot change in here, asking again ends only when the user declines.
        if (!file.empty() &&
            mdlSystem_rewriteCfgVarFile(file.c_str(), UPGRADE_SERVER_VERSION_VAR, version.c_str()) == SUCCESS)
            return true;
        // The failure format receives the version first and the file second; a new format has to
        // fit that order.
        upgradeLog(0, failure, version.c_str(), file.c_str());
        wchar_t text[2 * MAXFILELENGTH];
        std::swprintf(text, 2 * MAXFILELENGTH, question, file.c_str());
        if (errorMsg_askRetry(&asked, -112, MSGBOX_ICON_QUESTION, text) != ACTIONBUTTON_OK)
            return false;
    }
}

// Holds exactly one %ls, which upgradeRewrite fills with the file. Any replacement text must do
// the same.
const wchar_t* const kServerFileQuestion =
    L"Warning: couldn't write to the server global configuration file:\n'%ls'\n\nMake sure this file is not open in "
    L"any other application and the user has write privileges to this directory.\n\nSelect 'OK' to try again or "
    L"'Cancel' to abort.";
const wchar_t* const kLocalFileQuestion =
    L"Warning: couldn't write to local config file:\n'%ls'\n\nMake sure this file is not open in any other "
    L"application and the user has write privileges to this directory.\n\nSelect 'OK' to try again or 'Cancel' to "
    L"abort.";

} // namespace

// Looks for MicroStation.INI beside the administration configuration file: "C:/srv/a.cfg" leads to
// "C:/srv/MicroStation.INI". False when that file cannot be named or has no folder part, when the
// INI is absent, or when AutoPatchServer is not "1".
bool serverConfig_isAutoPatchServer()
{
    std::string config = upgradeAdminConfigFile();
    size_t at = config.find_last_of("/\\");
    if (at == std::string::npos)
        return false;
    std::string ini = config.substr(0, at + 1) + "MicroStation.INI";
    if (!qxFile_existsA(ini.c_str()))
        return false;
    char value[2] = "";
    ovProfile_getProfileString("Installer", "AutoPatchServer", "0", value, 2, ini.c_str());
    return std::strcmp(value, "1") == 0;
}

// Returns 1 when an upgrade was run or queued, whatever its outcome, and 0 when nothing was
// started.
int serverConfig_checkForNewerServerVersions()
{
    DICTIONARY_SETTINGS_INSTALL& install = gSettings.dialog.install;
    bool check = install.bCheckServerUpdates;
    // The configuration variable overrides the stored setting only when it can be read; otherwise
    // the setting stands.
    if (qxConfig_getBoolean(TEXT("QUILLMARSH_CHECK_SERVER_UPDATES"), &check) == QX_SUCCESS)
        install.bCheckServerUpdates = check;
    if (!install.bCheckServerUpdates)
        return 0;

    WChar serverBin[SERVERSETUP_MAX_PATH + 1] = L"";   // a folder path, not a short name
    if (qxConfig_getStringW(L"QUILLMARSH_SERVER_BIN_PATH", serverBin, SERVERSETUP_MAX_PATH) != QX_SUCCESS ||
        !serverSetup_isServerUpdateRequired(serverBin))
        return 0;
    wchar_t current[65] = L"", newest[65] = L"";
    if (serverSetup_getServerUpdateVersions(serverBin, current, newest) != QX_SUCCESS)
        return 0;
    // Both versions are kept in the settings, where the automatic upgrade below takes them from.
    qxData_wideToCp1252Field(install.cServerVersionA, sizeof install.cServerVersionA - 1, current);
    qxData_wideToCp1252Field(install.cNewServerVersionA, sizeof install.cNewServerVersionA - 1, newest);

    if (serverConfig_isAutoPatchServer())
    {
        serverConfig_upgradeServerVersion(install.cServerVersionA, install.cNewServerVersionA, false, true);
        return 1;
    }

    Int32 choice = 0;
    // Leaving the dialog without OK returns before the variable is defined below, so a later check
    // in the same run may ask again. Answering no does define it.
    if (qxDialogMsgBox_radioOKCancel(&choice, nullptr, L"Server Upgrade Available",
                                     L"A new version of Quillmarsh has been installed on the server.\n\nDo you wish to "
                                     L"upgrade all users to it now?",
                                     L"Yes, upgrade to the new version", L"No, don't upgrade for now",
                                     L"No, don't upgrade and don't ask me again", nullptr, nullptr,
                                     -1304) != ACTIONBUTTON_OK)
        return 0;
    switch (choice)
    {
    case 0:
        // The upgrade is only queued here, so 1 is returned before it has run.
        mdlDialog_cmdNumberQueue(true, UPGRADE_CMD_UpgradeServerVersion, L"1", nullptr);
        return 1;
    case 2:
    {
        char clientConfig[SERVERSETUP_MAX_PATH + 1] = "";
        // Choice 2 turns the check off in the settings and in the client file, then goes on to the
        // definition that choice 1 gets as well.
        install.bCheckServerUpdates = false;
        /* a client file that cannot be named is not written (logged); the choice holds for this run */
        if (serverSetup_getClientConfigFile(clientConfig, install.cClientDirA) == 0)
            mdlSystem_rewriteCfgVarFile(upgradeWide(clientConfig).c_str(), UPGRADE_CHECK_SERVER_VAR, L"0");
        break;
    }
    default:
        break;
    }
    /* for the rest of the host's run */
    mdlSystem_defineCfgVar(UPGRADE_CHECK_SERVER_VAR, L"0", CFGVAR_LEVEL_Application);
    return 0;
}

// Overwrites currentVersion in place, so the caller's buffer must have room for newVersion and its
// terminator. Equal versions still have the files rewritten; only the change flag, the log section
// and the plain restart message depend on a difference. The two switches govern the restart
// message alone: a failed rewrite asks the user even when quiet is set.
int serverConfig_upgradeServerVersion(char* currentVersion, const char* newVersion, bool prompts, bool quiet)
{
    if (!currentVersion || !newVersion)
        return QX_ERROR;
    DICTIONARY_SETTINGS_INSTALL& install = gSettings.dialog.install;
    // Taken before the copy below makes both texts equal, because the end of the function still
    // needs it.
    const bool changed = std::strcmp(currentVersion, newVersion) != 0;
    if (changed)
    {
        install.bClientVersionChanged = true;
        comLog_beginLog(UPGRADE_SECTION, 0);
        upgradeLog(0, L"Current Server version = '%ls', new server ver = '%ls'", upgradeWide(currentVersion).c_str(),
                   upgradeWide(newVersion).c_str());
        std::memmove(currentVersion, newVersion, std::strlen(newVersion) + 1);
    }
    // Refreshed after the copy, so the dialog is updated with the new version already in the
    // caller's buffer.
    if (MSDialog* db = mdlDialog_find(ADMIN_DIALOGID_ClientSettings, nullptr))
        serverConfig_updateDialog(db);

    const std::wstring version = upgradeWide(currentVersion);
    std::wstring configFile = upgradeWide(upgradeAdminConfigFile().c_str());
    char versionName[SERVERSETUP_MAX_PATH + 1], versionFileA[SERVERSETUP_MAX_PATH + 1] = "";
    /* a file that cannot be named whole stays empty: its rewrite fails and is asked about */
    const int named =
        serverSetup_getDefaultServerConfigFile(versionName, SERVERSETUP_SERVER_DIR_VAR, install.cServerDirA, "Version");
    // The name comes back unexpanded, possibly starting with $(QUILLMARSH_SERVER_DIR), and must be
    // expanded before it can be opened as a path.
    if (named == 0)
        serverSetup_expandPath(versionFileA, versionName);
    upgradeLog(1, L"Found config file at '%ls'", configFile.c_str());

    int result = 0;
    /* a file the user gave up on fails the upgrade even when later files were written */
    char clientConfig[SERVERSETUP_MAX_PATH + 1] = "";
    // The status can be ignored: on failure the name is empty, which upgradeRewrite treats as a
    // failed write.
    serverSetup_getClientConfigFile(clientConfig, install.cClientDirA);
    for (const auto& [file, question] : {std::pair{upgradeWide(versionFileA), kServerFileQuestion},
                                         std::pair{upgradeWide(clientConfig), kLocalFileQuestion}})
    {
        if (upgradeRewrite(file, version, question, L"Config file update to %ls failed: could not rewrite file: '%ls'."))
        {
            upgradeLog(1, L"Config file '%ls' update to %ls successful", file.c_str(), version.c_str());
            // The rewrite changes the file; this sets the version in the running session too.
            mdlSystem_defineCfgVar(UPGRADE_SERVER_VERSION_VAR, version.c_str(), CFGVAR_LEVEL_User);
        }
        else
            result = QX_ERROR;
    }

    bool manual = false;
    WChar external[257] = L"";
    int level = 0;
    if (qxConfig_getStringW(L"_QUILLMARSH_EXTERNAL_CONFIG_FILE", external, 256) == QX_SUCCESS && external[0])
    {
        // An external file takes the place of the check for a locked definition below, even when
        // its rewrite fails.
        if (upgradeRewrite(external, version, kLocalFileQuestion, L"External Config file '%2$ls' update to %1$ls failed."))
        {
            upgradeLog(0, L"External Config file '%ls' update to %ls successful.", external, version.c_str());
            mdlSystem_defineCfgVar(UPGRADE_SERVER_VERSION_VAR, version.c_str(), CFGVAR_LEVEL_WorkSpace);
        }
        else
            result = QX_ERROR;
    }
    else if (mdlSystem_getCfgVarLevel(&level, UPGRADE_SERVER_VERSION_VAR) == SUCCESS &&
             mdlSystem_isCfgVarLocked(UPGRADE_SERVER_VERSION_VAR) && level >= CFGVAR_LEVEL_Organization)
    {
        // Reached only without an external file, when the variable is locked and its level is
        // Organization or a higher number. The definition is then left to
        // adminVersions_upgradeServerDefinition, which may set manual.
        comLog_message(true, 0, TEXT("Server version variable detected at level %d."), level);
        if (adminVersions_upgradeServerDefinition(version.c_str(), level, &manual) != QX_SUCCESS)
            result = QX_ERROR;
    }

    // Comes after the version files and variables are written. Its status does not enter the
    // result, as it also reports QX_ERROR when there was nothing to do.
    serverSetup_checkForUpdates(false, nullptr);

    if (prompts && !quiet)
    {
        // manual takes precedence and shows its message even when the version did not change.
        if (manual)
            serverConfig_restartMSRequiredMsgBox();
        else if (changed)
            serverConfig_restartQXPRequiredMsgBox();
    }
    // Closes the section under the same condition that opened it.
    if (changed)
        comLog_endLog(UPGRADE_SECTION, 0);
    return result;
}
