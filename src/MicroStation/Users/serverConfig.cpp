/* The client installation check at start-up, the client configuration and reading the
   administration configuration of the server installation. */
#include "serverConfig.h"
#include <cstdarg>
#include "comConfig.h"
#include "comLog.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxFileSearch.h"
#include "qxTChar.h"
#include "serverSetup.h"
#include "winBase.h"
#include "winCrt.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include "fDict.h"
#include "menu.h"
#include "ovWinAPI.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxMisc.h"
#include "qxStringMatch.h"
#include "qxTextFile.h"
#include "qxTime.h"

// The two version names are spelled again as wide text further down for the wide configuration
// calls, and once more in the text installClientConfigText writes. A rename has to reach all of
// them.
#define ADMIN_SERVER_VERSION_VAR TEXT("_QUILLMARSH_SERVER_VERSION")
#define ADMIN_CLIENT_VERSION_VAR TEXT("_QUILLMARSH_CLIENT_VERSION")
// Counts characters without the terminator, so buffers are declared with one more.
#define ADMIN_MAX_VERSION        63
#define CLIENT_BIN_PATH_VAR      "QUILLMARSH_CLIENT_BIN_PATH"

namespace {

/* A path in the log's and the message boxes' text form. */
struct AdminPath
{
    TChar text[MAXFILELENGTH + 1];
    explicit AdminPath(const wchar_t* path) { qxTChar_fromwcs(text, path, MAXFILELENGTH); }
};

/* A start-up log line with the running step number; a null counter logs nothing. A line
   below the debug level takes no number, so the written numbers stay consecutive. */
void adminLogStep(Int32* step, int level, const TChar* format, ...)
{
    if (!step || !comLog_isAtLevel(level))
        return;
    va_list args;
    va_start(args, format);
    // The caller's text is formatted first and then handed on as a "%s" argument, so a percent
    // sign in a path is not taken as a format a second time. The last place is set to zero by
    // hand, which ends a text that was cut at the limit.
    TChar text[COMLOG_MAX_TEXT + 1];
    qxTChar_vsnprintf(text, COMLOG_MAX_TEXT, format, args);
    va_end(args);
    text[COMLOG_MAX_TEXT] = 0;
    comLog_message(true, level, TEXT("%d) %s"), *step, text);
    ++*step;
}

// Both ways serverConfig_readAdminConfig can end without a configuration file come here: neither
// file exists, or the template could not be copied.
void adminFileMissingBox(const AdminPath& config, const AdminPath& templ)
{
    errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, false,
                         TEXT("WARNING: Could not locate administration file:\n '%s'\nor template file:\n '%s'\n\n"
                              "Using default settings."),
                         config.text, templ.text);
}

/* A default folder in the installation settings' 8-bit form. */
struct InstallDefaultFolder
{
    // Converts in two steps, from wide to the build's character and from there to 8-bit, with one
    // place of each buffer left for the terminator.
    char text[SERVERSETUP_MAX_PATH + 1];
    explicit InstallDefaultFolder(const wchar_t* folder)
    {
        TChar build[MAX_PATH];
        qxTChar_fromwcs(build, folder, MAX_PATH - 1);
        qxTChar_tombs(text, build, SERVERSETUP_MAX_PATH);
    }
};

/* The variable's value, else the fallback (none when empty), into an installation path
   field; a value the field cannot hold whole leaves it empty. The status of the read. */
int installPathFromVariable(char* field, const char* variable, const char* fallback)
{
    const int status = qxConfig_getExpandedWithDefaultA(field, variable, fallback[0] ? fallback : nullptr, nullptr, 0,
                                                        false, false, false, SERVERSETUP_MAX_PATH);
    if (status != QX_SUCCESS)
        field[0] = 0;
    return status;
}

/* The update switches, then the client and server folders (an unexpandable one takes its
   default) and the client program folder; true when all three were read. */
bool installReadClientFolders(DICTIONARY_SETTINGS_INSTALL& install)
{
    // Both switches start on, and that value stays if a read sets nothing.
    bool checkClient = true, checkServer = true;
    qxConfig_getBoolean(TEXT("QUILLMARSH_CHECK_CLIENT_UPDATES"), &checkClient);
    qxConfig_getBoolean(TEXT("QUILLMARSH_CHECK_SERVER_UPDATES"), &checkServer);
    install.bCheckClientUpdates = checkClient;
    install.bCheckServerUpdates = checkServer;

    // The product folder has to come first, as the server's default folder is built from it.
    wchar_t product[MAX_PATH], server[MAX_PATH], client[MAX_PATH];
    serverSetup_getDefaultQuillmarshPath(product, MAX_PATH);
    serverSetup_getDefaultServerPath(server, product, MAX_PATH);
    serverSetup_getDefaultClientPath(client, MAX_PATH);
    InstallDefaultFolder clientDefault(client), serverDefault(server);

    install.cClientDirA[0] = install.cServerDirA[0] = install.cClientBinPathA[0] = 0;
    bool read = installPathFromVariable(install.cClientDirA, SERVERSETUP_CLIENT_DIR_VAR, clientDefault.text) ==
                QX_SUCCESS;
    // The call stands to the left of "&& read" on purpose: with read first, a client folder that
    // failed would skip this call and leave the server folder empty.
    read = installPathFromVariable(install.cServerDirA, SERVERSETUP_SERVER_DIR_VAR, serverDefault.text) ==
               QX_SUCCESS &&
           read;
    // This folder has no default. Without it the whole read counts as failed, and
    // serverConfig_checkForClientInstall goes on to configure the client instead of accepting the
    // installation.
    if (qxConfig_getStringA(CLIENT_BIN_PATH_VAR, install.cClientBinPathA, SERVERSETUP_MAX_PATH) != QX_SUCCESS)
    {
        install.cClientBinPathA[0] = 0;
        return false;
    }
    return read;
}

// Reached only when both folders and the program folder were read. The installation fields are
// 8-bit whatever the build's character is, hence "%hs" for them and "%s" for the versions, which
// stay blank in the log if a variable is not set.
void installLogClient(const DICTIONARY_SETTINGS_INSTALL& install, Int32* step)
{
    TChar serverVersion[ADMIN_MAX_VERSION + 1] = {}, clientVersion[ADMIN_MAX_VERSION + 1] = {};
    qxConfig_getString(ADMIN_SERVER_VERSION_VAR, serverVersion, ADMIN_MAX_VERSION);
    qxConfig_getString(ADMIN_CLIENT_VERSION_VAR, clientVersion, ADMIN_MAX_VERSION);
    adminLogStep(step, 0, TEXT("*** %s = %s"), ADMIN_SERVER_VERSION_VAR, serverVersion);
    adminLogStep(step, 0, TEXT("*** %s = %s"), ADMIN_CLIENT_VERSION_VAR, clientVersion);
    adminLogStep(step, 0, TEXT("*** %s = %hs"), TEXT(SERVERSETUP_CLIENT_DIR_VAR), install.cClientDirA);
    adminLogStep(step, 0, TEXT("*** %s = %hs"), TEXT(SERVERSETUP_SERVER_DIR_VAR), install.cServerDirA);
    adminLogStep(step, 0, TEXT("*** %s = %hs"), TEXT(CLIENT_BIN_PATH_VAR), install.cClientBinPathA);
    adminLogStep(step, 0, TEXT("*** No reconfiguration required"));
}

/* ---- the client configuration ---- */

#define INSTALL_DIALOGID_ClientSettings 47
// Dialog items are looked up by these numbers in installEnableItem, so they have to equal the ids
// the dialog gives its items; a number that matches none changes nothing and reports nothing.
#define INSTALL_ITEM_ChangeVersion      34451
#define INSTALL_ITEM_UpdateLocal        35586
#define INSTALL_ITEM_ClientVersion      36438
#define ADMIN_SERVER_VERSION_VAR_W      L"_QUILLMARSH_SERVER_VERSION"
#define ADMIN_CLIENT_VERSION_VAR_W      L"_QUILLMARSH_CLIENT_VERSION"
// installReadClientFolders spells these two names out itself, so a rename has to reach it as well,
// or the start-up check would read other variables than the written file sets.
#define CHECK_CLIENT_UPDATES_VAR        "QUILLMARSH_CHECK_CLIENT_UPDATES"
#define CHECK_SERVER_UPDATES_VAR        "QUILLMARSH_CHECK_SERVER_UPDATES"

/* An installation field (Windows-1252) as a wide path for the host. */
struct InstallWide
{
    // The text lives inside the object. InstallWide(field).text is therefore fit as an argument of
    // a call, since the temporary lasts until the call returns, but the pointer must not be kept
    // longer.
    wchar_t text[SERVERSETUP_MAX_VALUE + 1];
    explicit InstallWide(const char* field)
    {
        qxData_wideFromCp1252Field(text, SERVERSETUP_MAX_VALUE + 1, field, std::strlen(field));
    }
};

/* A wide value into an installation field of size bytes, at most maxChars characters. */
void installSetField(char* field, size_t size, const wchar_t* value, size_t maxChars)
{
    // Two limits apply: the text is cut by characters here, and the conversion below is then
    // bounded by the field's size in bytes. With a limit of 31, a version of 40 characters keeps
    // its first 31.
    std::wstring cut = std::wstring(value).substr(0, maxChars);
    qxData_wideToCp1252Field(field, size, cut.c_str());
}

// The enabling call wants an item's index, not its id, so the dialog's items are walked to find
// it. The walk does not stop at the first hit: items that share the id are all set.
void installEnableItem(MSDialog* dialog, Int32 itemId, bool enabled)
{
    const int count = mdlDialog_itemGetCount(dialog);
    for (int i = 0; i < count; ++i)
        if (DialogItem* item = mdlDialog_itemGetByIndex(dialog, i); item && item->id == itemId)
            mdlDialog_itemSetEnabledState(dialog, item->itemIndex, enabled, false);
}

/* The host's platform name. */
struct InstallPlatform
{
    wchar_t text[MAX_PATH];
    InstallPlatform() { qxTChar_towcs(text, qxMisc_getMSFormatString(false), MAX_PATH - 1); }
};

/* Text of the build's character as wide text. */
struct InstallWideText
{
    wchar_t text[COMLOG_MAX_TEXT + 1];
    explicit InstallWideText(const TChar* from) { qxTChar_towcs(text, from, COMLOG_MAX_TEXT); }
};

/* A server configuration file, expanded into an installation field. */
void installServerFile(char* field, const DICTIONARY_SETTINGS_INSTALL& install, const char* name)
{
    /* a file that cannot be named whole leaves the field empty (logged), never cut */
    char unexpanded[SERVERSETUP_MAX_PATH + 1];
    // Emptied first, so that the early return below leaves an empty field when the file could not
    // be named. When the name was built and expanded, the same return leaves the expanded path.
    field[0] = 0;
    if (serverSetup_getDefaultServerConfigFile(unexpanded, SERVERSETUP_SERVER_DIR_VAR, install.cServerDirA, name) !=
            0 ||
        serverSetup_expandPath(field, unexpanded) == QX_SUCCESS)
        return;
    // The probe asks only whether the text can be expanded at all; its result is thrown away. If
    // it can, expandPath failed for another reason, such as a path too long for the field, and the
    // field stays empty. If it cannot, the unexpanded text is copied with its terminator.
    char probe[1];
    if (qxConfig_expandNA(probe, unexpanded, 0) != QX_SUCCESS)   /* not expandable: kept as written */
        std::memcpy(field, unexpanded, std::strlen(unexpanded) + 1);
}

/* The folders, the server's files and the versions the configuration starts from. */
void installReadConfigureFields(DICTIONARY_SETTINGS_INSTALL& install)
{
    // The order matters. The folders are read first, the server folder gets its closing separator,
    // and only then are the server's files named from it. The versions come last, each later one
    // falling back on an earlier one.
    wchar_t product[MAX_PATH], server[MAX_PATH], client[MAX_PATH];
    serverSetup_getDefaultQuillmarshPath(product, MAX_PATH);
    serverSetup_getDefaultServerPath(server, product, MAX_PATH);
    serverSetup_getDefaultClientPath(client, MAX_PATH);
    InstallDefaultFolder clientDefault(client), serverDefault(server);
    install.cClientDirA[0] = install.cServerDirA[0] = 0;
    installPathFromVariable(install.cClientDirA, SERVERSETUP_CLIENT_DIR_VAR, clientDefault.text);
    installPathFromVariable(install.cServerDirA, SERVERSETUP_SERVER_DIR_VAR, serverDefault.text);
    // The server's files are named from this field below, so it has to end with a separator before
    // the first installServerFile call.
    qxFile_ensureLastDirSeparatorA(install.cServerDirA);

    char fallback[SERVERSETUP_MAX_PATH + 1];
    installServerFile(fallback, install, "Global Configuration");
    /* the whole field, not 127 characters: a cut path names another file */
    installPathFromVariable(install.cConfigFileA, "_QUILLMARSH_CONFIG_FILE", fallback);
    installServerFile(install.cTemplateFileA, install, "Bentley_Platforms_Template");
    installServerFile(install.cVersionFileA, install, "Version");
    char platform[MAX_PATH];
    qxData_wideToCp1252Field(platform, sizeof platform, InstallPlatform().text);
    // The fallback buffer still holds the administration file's path from above. Emptying it when
    // the menu file cannot be named keeps that path from becoming the menu's default; an empty
    // fallback is passed on as none.
    if (serverSetup_getDefaultServerMenuFile(fallback, SERVERSETUP_SERVER_DIR_VAR, install.cServerDirA, platform) != 0)
        fallback[0] = 0;
    installPathFromVariable(install.cMenuFileA, "QUILLMARSH_MENU_FILE", fallback);

    wchar_t version[SERVERSETUP_MAX_VALUE + 1];
    install.cServerVersionA[0] = 0;
    if (qxConfig_getStringW(ADMIN_SERVER_VERSION_VAR_W, version, 31) == QX_SUCCESS)
        installSetField(install.cServerVersionA, sizeof install.cServerVersionA, version, 31);
    // With no client version defined, the client is taken to run the server's version, which is
    // empty if that could not be read either.
    if (qxConfig_getStringW(ADMIN_CLIENT_VERSION_VAR_W, version, 31) == QX_SUCCESS)
        installSetField(install.cClientVersionA, sizeof install.cClientVersionA, version, 31);
    else
        std::strcpy(install.cClientVersionA, install.cServerVersionA);
    // Starts equal to the current server version, so at this point the two fields show no
    // difference.
    std::strcpy(install.cNewServerVersionA, install.cServerVersionA);
    gSettings.login.AutoStart = menu_checkIfAutoStart(nullptr, nullptr);
}

/* A switch set above the application level that the dialog's toggle cannot overrule for
   good: warns and gives true. */
bool installWarnUpdateLevel(const DICTIONARY_SETTINGS_INSTALL& install)
{
    // Gives false without a word when the level or the value cannot be read, when the level is 0
    // or 1, or when the variable already agrees with the toggle. Example: the variable is 1 at
    // level 3 and the toggle is off, so the warning says that the toggle cannot be turned Off
    // while it is set to On at level 3.
    int  level = 0;
    bool value = false;
    if (qxConfig_getCfgVarLevel(&level, TEXT(CHECK_CLIENT_UPDATES_VAR)) != QX_SUCCESS || level <= 1 ||
        qxConfig_getBoolean(TEXT(CHECK_CLIENT_UPDATES_VAR), &value) != QX_SUCCESS ||
        value == install.bCheckClientUpdates)
        return false;
    TChar levelName[32];
    comConfig_setWSLevelName(levelName, level);
    errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, false,
                         TEXT("WARNING: The 'Automatically Update Local' toggle cannot be permanently turned %s, as "
                              "it is currently set to %s at level %d (%s) in one of your configuration files.\n\nTo "
                              "make this change permanent (i.e. persist after restarting MicroStation), you will "
                              "need to revisit your configuration and see where the variable '%s = %d' is being "
                              "set."),
                         install.bCheckClientUpdates ? TEXT("On") : TEXT("Off"), value ? TEXT("On") : TEXT("Off"),
                         level, levelName, TEXT(CHECK_CLIENT_UPDATES_VAR), value ? 1 : 0);
    return true;
}

/* The client configuration file's text, Windows-1252, every entry ending with a line end. */
std::string installClientConfigText(const DICTIONARY_SETTINGS_INSTALL& install)
{
    std::string text;
    // Adds a bare "\n", while the texts below carry "\r\n" inside them, so the file holds both
    // kinds of line end.
    auto entry = [&text](const std::string& line) { text += line + "\n"; };
    auto slashed = [](const char* folder) {
        // Backslashes become slashes and one closing slash is added if absent: "C:\Quill\Client"
        // gives "C:/Quill/Client/". An empty folder stays empty, as a lone "/" would name the
        // root. The closing slash is needed because later entries join names straight to the
        // variable, as in "$(...)Config/".
        std::string path = folder;
        std::replace(path.begin(), path.end(), '\\', '/');
        if (!path.empty() && path.back() != '/')
            path += '/';
        return path;
    };
    const std::string rule = "#" + std::string(92, '#');
    // Two no-break spaces in Windows-1252 and a plain one. The text is kept as bytes of that code
    // page, so it must not be handled as UTF-8.
    const std::string nbsp = "\xA0\xA0 ";
    const std::string client = SERVERSETUP_CLIENT_DIR_VAR, server = SERVERSETUP_SERVER_DIR_VAR,
                      platform = SERVERSETUP_CURRENT_PLATFORM_VAR;

    entry(rule + "\r\n#");
    entry("#   Quillmarsh client configuration file.");
    entry("#" + nbsp + "Created automatically by " FDICT_BANNER);
    entry(std::string("#   on ") + qxMisc_getAsciiTimeA() + "\r\n#");
    entry("#" + nbsp + "Note: Comments are preceded by the hash '#' symbol.\r\n#");
    entry("#   WARNING: This file should not normally be edited. Changes to the settings in this file should be done "
          "to the included file from the user directory, or through the 'Configure' option on the Login dialog in "
          "Quillmarsh.\r\n#");
    entry(rule);

    entry("\r\n#\r\n# This sets the install directory of Quillmarsh Client locally.\r\n#");
    wchar_t defaultClient[MAX_PATH];
    serverSetup_getDefaultClientPath(defaultClient, MAX_PATH);
    char defaultClientA[MAX_PATH];
    qxData_wideToCp1252Field(defaultClientA, sizeof defaultClientA, defaultClient);
    // Both sides go through slashed, so a different separator, a missing closing slash or another
    // letter case does not hide that this is the default folder. The default is written by way of
    // $(APPDATA), which is resolved when the file is read; another folder is written out in full.
    if (qxStringMatch_cmpNoCaseA(slashed(install.cClientDirA).c_str(), slashed(defaultClientA).c_str()) == 0)
        entry(client + " = $(APPDATA)/Olvenna Software/Quillmarsh Client/");
    else
        entry(client + " = " + slashed(install.cClientDirA));

    entry("\r\n#\r\n# This sets the install directory of Quillmarsh Server on the network.\r\n#");
    // Written before the entries that refer to the server folder by its variable, such as the
    // administration file and the menu file.
    entry(server + " = " + slashed(install.cServerDirA));
    entry("\r\n#\r\n# This option defines whether to check for new versions of Quillmarsh located on the server.\r\n"
          "# If this option is ON then administrators who login will be prompted to upgrade to the newer version. If "
          "it is OFF then the administrator will not be prompted.\r\n#");
    entry(std::string(CHECK_SERVER_UPDATES_VAR " = ") + (install.bCheckServerUpdates ? "1" : "0"));
    entry("\r\n#\r\n# This option defines whether to download the latest version of the software locally from the "
          "server.\r\n# If this option is OFF then a different version of Quillmarsh may be used for the local "
          "computer.\r\n#");
    entry(std::string(CHECK_CLIENT_UPDATES_VAR " = ") + (install.bCheckClientUpdates ? "1" : "0"));
    entry("\r\n#\r\n# This sets the location of the administration config file.\r\n#");
    // From here on, paths are put together from the folder variables above and the platform
    // variable instead of being written out, so one file serves whichever platform reads it and a
    // moved folder changes only its own entry.
    entry("_QUILLMARSH_CONFIG_FILE = $(" + server + ")Config/$(" + platform + ").cfg");
    entry("\r\n#\r\n# This sets the location of the dictionary cache directory.\r\n#");
    entry("QUILLMARSH_CACHE_DIR = $(" + client + ")Cache/$(" + platform + ")/");
    entry("\r\n#\r\n# This defines the output log file used when in batch reporting (MSBATCH) mode.\r\n#");
    entry("QUILLMARSH_LOG_FILE = $(" + client + ")Log Files/General.log");
    entry("\r\n#\r\n# This defines the output log file directory used in trouble-shooting.\r\n#");
    entry("QUILLMARSH_LOG_FILE_DIR = $(" + client + ")Log Files/");
    entry("\r\n#\r\n# This sets the location of the resource file for dialog settings\r\n#");
    entry("QUILLMARSH_SETTINGS_DIR = $(" + client + ")Settings Files/$(" + platform + ")/");
    entry("\r\n#\r\n# This sets the location of the 'Quillmarsh' menu file.\r\n#");
    entry("QUILLMARSH_MENU_FILE = $(" + server + ")Menus/$(" + platform + ").menu");
    entry("\r\n#\r\n# Defines the current server version to load. This is overridden by the server configuration "
          "file, and is thus only used to initiate the correct version to load at startup.");
    entry(std::string("_QUILLMARSH_SERVER_VERSION = ") + install.cServerVersionA);
    entry("\r\n#\r\n# This sets the current version of Quillmarsh that we are on.\r\n# This version is used to define "
          "the directory name used to locate the executable files.");
    // Stands ahead of the program folder's entry, which uses this version as the name of its last
    // folder.
    entry(std::string("_QUILLMARSH_CLIENT_VERSION = ") + install.cClientVersionA);
    entry("\r\n#\r\n# This points to the directory containing the executable files locally\r\n#");
    // This is the variable installReadClientFolders insists on. Once the file has been processed
    // it is defined, and the next start-up check can pass without configuring again.
    entry("QUILLMARSH_CLIENT_BIN_PATH = $(" + client + ")bin/$(" + platform + ")/$(_QUILLMARSH_CLIENT_VERSION)/\r\n");
    return text;
}

/* The configuration file's syntax takes '#' as a comment, "$(" as a variable and a line
   break as the entry's end: a folder holding one would read back as another folder. False,
   after saying so, for such a folder. */
bool installFolderWritable(const char* label, const char* folder)
{
    // The tests run in this order and only the first hit is named in the message. For
    // "D:\C#\Client" strchr finds the "#" and part becomes "'#'"; written to the file, that folder
    // would be read back as "D:\C".
    const char* part = std::strchr(folder, '#') ? "'#'"
                       : std::strstr(folder, "$(") ? "'$('"
                       : std::strpbrk(folder, "\r\n") ? "a line break"
                                                       : nullptr;
    if (!part)
        return true;
    errorMsg_logMessageV(-120, MSGBOX_ICON_CRITICAL, false,
                         TEXT("The '%hs' cannot be written to the client configuration file:\n\n '%hs'\n\nholds ")
                         TEXT("%hs, which the configuration file would not read back as written. Please choose a ")
                         TEXT("folder without it."),
                         label, folder, part);
    return false;
}

// Written means the new file is in place, Retry that the user asked for another attempt, and
// Failed that the user cancelled or that nobody is there to ask.
enum class InstallStep { Written, Retry, Failed };

/* The configuration is written beside the file and renamed over it, so a failed write
   leaves the old one whole. */
InstallStep installWriteClientConfig(const DICTIONARY_SETTINGS_INSTALL& install)
{
    const InstallWide file(install.cClientConfigFileA);
    wchar_t folder[SERVERSETUP_MAX_VALUE + 1];
    // If the parent folder cannot be worked out, folder is not to be used, so the message below
    // shows the file's own path instead.
    const bool haveFolder = ovWinAPI_getParentDir(folder, file.text, 0) == 0;
    if (!haveFolder || (!qxFile_dirExists(AdminPath(folder).text) && ovWinAPI_makeDirectory(folder) != 0))
    {
        AdminPath shown(haveFolder ? folder : file.text);
        int answer = errorMsg_logMessageV(
            -112, MSGBOX_ICON_WARNING, true,
            TEXT("WARNING: Could not create local directory:\n '%s'\n\nCheck that you have correct permissions and "
                 "that no other application has this directory locked.\n\nPress 'OK' to try again, or 'Cancel' to "
                 "abort."),
            shown.text);
        // A non-graphical session always ends as Failed. A Retry there would send a silent
        // serverConfig_configure round its loop with nothing changed between two attempts.
        return gSettings.iNonGraphical || answer == ACTIONBUTTON_CANCEL ? InstallStep::Failed : InstallStep::Retry;
    }

    // The temporary file lies in the same folder as the final one, so the rename stays on one
    // volume; MoveFileExW with this flag alone does not move a file to another volume.
    const std::wstring temporary = std::wstring(file.text) + L".new";
    QXTextFile         out{};
    bool written = qxTextFile_open(&out, AdminPath(temporary.c_str()).text, QXTEXTFILE_WRITE) == QX_SUCCESS;
    if (written)
    {
        const std::string text = installClientConfigText(install);
        // A short write counts as a failure, so a full disk does not end in a cut configuration
        // file.
        written = out.stream && qxFile_fwrite(text.data(), 1, text.size(), out.stream) == text.size();
        // Closing comes before "&& written" so that the file is closed after a failed write too.
        // It also has to come before the rename, both because buffered text may fail only at the
        // close and because an open file can refuse to be moved.
        written = qxTextFile_close(&out) == QX_SUCCESS && written;
        written = written && MoveFileExW(temporary.c_str(), file.text, MOVEFILE_REPLACE_EXISTING) != 0;
        // Drops what is left of the temporary file, while the old configuration stays as it was.
        if (!written)
            _wremove(temporary.c_str());
    }
    if (written)
        return InstallStep::Written;

    AdminPath  shown(file.text);
    const TChar* format = TEXT("Warning: couldn't write to local config file:\n'%s'\n\nMake sure this file is not open "
                               "in any other application and the user has write privileges to this directory.\n\n"
                               "Select 'OK' to try again or 'Cancel' to abort.");
    if (gSettings.iNonGraphical)
    {
        errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, false, format, shown.text);
        return InstallStep::Failed;
    }
    // The message box takes finished wide text, so the format that the logging branch passes on as
    // it is gets filled in here first.
    TChar text[COMLOG_MAX_TEXT + 1];
    qxTChar_snprintf(text, COMLOG_MAX_TEXT, format, shown.text);
    text[COMLOG_MAX_TEXT] = 0;
    return qxDialog_openMessageBox(-112, InstallWideText(text).text, MSGBOX_ICON_WARNING) == ACTIONBUTTON_CANCEL
               ? InstallStep::Failed
               : InstallStep::Retry;
}

} // namespace

// Looks for a complete client and configures one if there is none. The folders are read only when
// both variables exist, and a failed read ends in the same place as a missing variable. SUCCESS
// without configuring therefore means that the client folder, the server folder and the program
// folder are all filled in.
int serverConfig_checkForClientInstall(void* /*ignored*/, Int32* step)
{
    DICTIONARY_SETTINGS_INSTALL& install = gSettings.dialog.install;
    const bool clientDefined = qxConfig_exists(TEXT(SERVERSETUP_CLIENT_DIR_VAR));
    const bool serverDefined = qxConfig_exists(TEXT(SERVERSETUP_SERVER_DIR_VAR));
    if (clientDefined && serverDefined && installReadClientFolders(install))
    {
        installLogClient(install, step);
        return SUCCESS;
    }

    /* a server that says nothing about missing clients configures them silently */
    bool ask = !serverDefined;
    if (serverDefined)
        qxConfig_getBoolean(TEXT("_QUILLMARSH_SERVER_SHOWMSG_NOCLIENT"), &ask);
    // Only Cancel stops the work, and QX_ERROR then tells the caller that no client is set up.
    if (ask && errorMsg_logMessage(TEXT("Quillmarsh client has not been configured for this installation of "
                                        "MicroStation.\nDo it now?"),
                                   -13, MSGBOX_ICON_QUESTION, false) == ACTIONBUTTON_CANCEL)
        return QX_ERROR;
    // A known server folder makes the first pass silent, working from the variables and defaults.
    // Without one, the user has to name the folder in the dialog.
    return serverConfig_configure(serverDefined);
}

// Brings the version fields and three items in line with the two choices in the dialog. Without a
// local client all three items are off; with one and automatic updates, the version and the update
// toggle are on but the change of version is off; with one and no updates, all three are on.
void serverConfig_updateDialog(MSDialog* dialog)
{
    if (!dialog)
        return;
    DICTIONARY_SETTINGS_INSTALL& install = gSettings.dialog.install;
    const bool local = install.iClientInstall != 0;
    if (!local)
    {
        install.bCheckClientUpdates = false;
        // Without a local client there is no separate version to choose, so the field follows the
        // server's.
        std::strcpy(install.cClientVersionA, install.cServerVersionA);
    }
    installEnableItem(dialog, INSTALL_ITEM_ClientVersion, local);
    installEnableItem(dialog, INSTALL_ITEM_UpdateLocal, local);
    // Automatic updates bring the client to the server's version, so a version chosen earlier is
    // overwritten here.
    if (install.bCheckClientUpdates)
        std::strcpy(install.cClientVersionA, install.cServerVersionA);
    installEnableItem(dialog, INSTALL_ITEM_ChangeVersion, local && !install.bCheckClientUpdates);
    // Comes last, so that the dialog shows the fields and states set above.
    mdlDialog_itemsSynch(dialog);
}

// Only informs. The fixed false tells the caller that no restart was arranged.
bool serverConfig_restartQXPRequiredMsgBox()
{
    errorMsg_logMessage(TEXT("Quillmarsh has been updated.\n\nThe new version will load the next time MicroStation is "
                             "started."),
                        -119, MSGBOX_ICON_INFORMATION, false);
    return false;
}

// Yes is the only answer that gives true; any other way of leaving the box counts as no.
bool serverConfig_restartMSRequiredMsgBox()
{
    return errorMsg_logMessage(TEXT("The changes to Quillmarsh will not take effect until MicroStation is restarted."),
                               -97, MSGBOX_ICON_QUESTION, false) == ACTIONBUTTON_YES;
}

// Each pass of the loop takes the fields from the dialog, or as they stand when silent, checks
// them, writes the client file and has the host process it. A check that fails sets silent to
// false, so the next pass brings up the dialog and lets the user correct the field. The fields are
// read only once, before the loop, which keeps the user's corrections from one pass to the next.
int serverConfig_configure(bool silent)
{
    DICTIONARY_SETTINGS_INSTALL& install = gSettings.dialog.install;
    installReadConfigureFields(install);

    bool dialogShown = false;
    for (;;)
    {
        if (!silent)
        {
            /* nobody is there to answer the dialog */
            if (gSettings.iNonGraphical)
                return QX_ERROR;
            int action = ACTIONBUTTON_CANCEL;
            if (mdlDialog_openModal(&action, 0, INSTALL_DIALOGID_ClientSettings) != SUCCESS ||
                action != ACTIONBUTTON_OK)
                return QX_ERROR;
            dialogShown = true;
        }
        // Done again on each pass, because a folder typed in the dialog may lack the closing
        // separator that the file names below are joined to.
        qxFile_ensureLastDirSeparatorA(install.cClientDirA);
        qxFile_ensureLastDirSeparatorA(install.cServerDirA);
        // The second folder is looked at only if the first one passes, so at most one message
        // appears before the dialog comes back.
        if (!installFolderWritable("Quillmarsh Client Path", install.cClientDirA) ||
            !installFolderWritable("Quillmarsh Server Path", install.cServerDirA))
        {
            silent = false;
            continue;
        }
        wchar_t serverBin[SERVERSETUP_MAX_VALUE + 1];
        serverSetup_getDefaultServerBinPath(serverBin, InstallWide(install.cServerDirA).text);
        std::wstring appFile = std::wstring(serverBin) + L"Quillmarsh.ma";
        // Noted before the client file is processed. Without an administration file the step that
        // reads it again further down is skipped.
        const bool   adminExists = qxFile_existsA(install.cConfigFileA);

        // The warning does not stop this pass; the cleared flag matters only if the loop comes
        // round again, when the dialog is then shown.
        if (installWarnUpdateLevel(install))
            silent = false;

        if (!qxFile_existsW(appFile.c_str()))
        {
            AdminPath app(appFile.c_str());
            errorMsg_logMessageV(-120, MSGBOX_ICON_CRITICAL, false,
                                 TEXT("The 'Quillmarsh Server Path' is incorrect. Quillmarsh Server is not installed "
                                      "in this directory:\n\n '%hs'\n\nNote: You will get this error message if the "
                                      "file:\n'%s'\ncan not be found."),
                                 install.cServerDirA, app.text);
            silent = false;
            if (dialogShown)
                break;
            continue;
        }

        wchar_t serverVersion[SERVERSETUP_MAX_VALUE + 1];
        // The version found for the server folder just checked replaces the one read before the
        // loop, which may belong to another folder. The client file written below takes it from
        // this field.
        serverSetup_getDefaultVersionName(serverVersion, ADMIN_SERVER_VERSION_VAR_W, serverBin, nullptr);
        installSetField(install.cServerVersionA, sizeof install.cServerVersionA, serverVersion, ADMIN_MAX_VERSION);
        if (serverSetup_getClientConfigFile(install.cClientConfigFileA, install.cClientDirA) != QX_SUCCESS)
        {
            /* a cut name would write another file */
            errorMsg_logMessageV(-120, MSGBOX_ICON_CRITICAL, false,
                                 TEXT("The client configuration file below the 'Quillmarsh Client Path':\n\n '%hs'")
                                 TEXT("\n\ncannot be named: its path would be longer than %d characters. Please ")
                                 TEXT("choose a shorter folder."),
                                 install.cClientDirA, SERVERSETUP_MAX_PATH);
            silent = false;
            continue;
        }

        // Written before any variable is changed, so giving up here leaves the running session's
        // configuration as it was.
        const InstallStep step = installWriteClientConfig(install);
        if (step == InstallStep::Failed)
            return QX_ERROR;
        if (step == InstallStep::Retry)
        {
            if (dialogShown)
                break;
            continue;
        }

        // Defined ahead of the client file, whose program folder entry refers to this version.
        qxConfig_defineCfgVarW(ADMIN_CLIENT_VERSION_VAR_W, InstallWide(install.cClientVersionA).text,
                               CFGVAR_LEVEL_User);
        // An error is kept and returned only after the administration file and the update check
        // have had their turn.
        int result = mdlSystem_processCfgVarFile(InstallWide(install.cClientConfigFileA).text, CFGVAR_LEVEL_Application);
        if (adminExists)
        {
            // installPathFromVariable writes to the same field that holds the old path, so the old
            // path is copied out first to serve as the fallback. The variable is read again
            // because the client file just processed defines it.
            char configFile[SERVERSETUP_MAX_PATH + 1];
            std::snprintf(configFile, sizeof configFile, "%s", install.cConfigFileA);
            installPathFromVariable(install.cConfigFileA, "_QUILLMARSH_CONFIG_FILE", configFile);
            serverConfig_readAdminConfig(InstallWide(install.cConfigFileA).text,
                                         InstallWide(install.cVersionFileA).text,
                                         InstallWide(install.cTemplateFileA).text, nullptr);
        }
        serverSetup_checkForUpdates(true, nullptr);
        if (result != SUCCESS)
            return result;
        break;
    }

    int result = SUCCESS;
    // The question is asked only while an update is pending. Yes clears the flag and returns
    // SERVERCONFIG_UNLOAD_SCHEDULED; any other answer leaves the flag set, so a later call asks
    // again.
    if (install.bManualUpdatePending && serverConfig_restartMSRequiredMsgBox())
    {
        install.bManualUpdatePending = false;
        result = SERVERCONFIG_UNLOAD_SCHEDULED;
    }
    if (install.bClientVersionChanged)
        serverConfig_restartQXPRequiredMsgBox();   /* false: the flag stays for the run */
    return result;
}

// Processes the administration file, made from the template when it does not exist yet, then the
// version file, and refreshes the settings last. Only the administration file decides the result:
// a version file that is missing or faulty is logged and nothing more. A null step runs the same
// work without log lines.
int serverConfig_readAdminConfig(const wchar_t* configFile, const wchar_t* versionFile, const wchar_t* templateFile,
                                 Int32* step)
{
    if (!configFile || !versionFile || !templateFile)
        return QX_ERROR;
    AdminPath config(configFile), version(versionFile), templ(templateFile);

    if (qxFile_existsW(configFile))
        adminLogStep(step, 2, TEXT("Found config file '%s'"), config.text);
    else if (!qxFile_existsW(templateFile))
    {
        adminLogStep(step, 0, TEXT("WARNING: Could not find either config file '%s' nor template config file '%s'"),
                     config.text, templ.text);
        adminFileMissingBox(config, templ);
        return QX_ERROR;
    }
    else
    {
        adminLogStep(step, 1, TEXT("Found template config file '%s'"), templ.text);
        // The target comes first and the source second. After the copy the configuration file
        // exists, so later runs find it and do not touch the template, and edits made to it are
        // kept.
        if (mdlFile_copy(configFile, templateFile) != SUCCESS)
        {
            adminFileMissingBox(config, templ);
            return QX_ERROR;
        }
    }

    // A failure here does not end the method: the version file is still processed, and the user is
    // told at the end.
    int result = mdlSystem_processCfgVarFile(configFile, CFGVAR_LEVEL_Application);
    if (result != SUCCESS)
        adminLogStep(step, 0, TEXT("WARNING: Error %d processing config file: %s"), result, config.text);

    if (!qxFile_existsW(versionFile))
        adminLogStep(step, 0, TEXT("Could not find version config file '%s'"), version.text);
    else
    {
        adminLogStep(step, 1, TEXT("Found version config file '%s'"), version.text);
        int versionResult = mdlSystem_processCfgVarFile(versionFile, CFGVAR_LEVEL_User);
        TChar current[ADMIN_MAX_VERSION + 1];
        if (versionResult != SUCCESS)
            adminLogStep(step, 0, TEXT("WARNING: Error %d processing version config file: %s"), versionResult,
                         version.text);
        else if (qxConfig_getString(ADMIN_SERVER_VERSION_VAR, current, ADMIN_MAX_VERSION) == QX_SUCCESS)
            adminLogStep(step, 0, TEXT("Version currently set to: %s"), current);
        else
            adminLogStep(step, 0, TEXT("WARNING: Version is not currently set."));
    }

    if (result != SUCCESS)
        errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, false,
                             TEXT("WARNING: Error parsing administration file:\n '%s'\n\nPlease check the syntax of "
                                  "the file to ensure there are no formatting errors.\n\nUsing default settings."),
                             config.text);
    else
    {
        // The old values are released before new ones are read; the other way round, the release
        // would take the fresh values with it. After a failed parse neither call is made, and
        // gSettings keeps what it held.
        comConfig_freeVariables(&gSettings);
        comConfig_getVariables(&gSettings);
    }
    return result;
}
