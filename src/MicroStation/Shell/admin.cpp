/* Administration: the gates, the administration and About dialogs, and the key-ins that
   look after passwords, settings, help documents and technical support. */
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include "admin.h"
#include "menu.h"
#include "comLog.h"
#include "dialog.h"
#include "disciplineDialog.h"
#include "disciplineFile.h"
#include "disciplines.h"
#include "errorMsg.h"
#include "fileDict.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mathEncode.h"
#include "mdlCnv.h"
#include "mdlDialog.h"
#include "mdlInput.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxConfigFile.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxFileTemp.h"
#include "qxList.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include "server.h"
#include "serverConfig.h"
#include "serverSetup.h"
#include "settingsXml.h"
#include "toolsMessages.h"
#include "passwordVerifier.h"
#include "users.h"
#include "winBase.h"
#include "winCrt.h"

// Answers the administration key-ins, mostly by checking a gate, building a line of text and
// queuing a host command that carries it out after the handler has returned. The text comes from
// gSettings, from configuration variables or from a temporary file; adminWide converts the narrow
// settings fields, adminQuoted keeps paths with blanks in one piece and adminSend queues the
// result. gSettings is the state shared by the handlers and their dialogs, and holds the login,
// the rights and the dialog fields. Handlers return nothing, so a refusal or failure shows only as
// a message or as a command that is not sent.
#define CMD_RUN_PROGRAM    0x0306000000000000ULL
#define ADMIN_MENU_VARIABLE "QUILLMARSH_MENU_FILE"
// Carries web addresses as well as a program name: the website and support key-ins send a URL
// through it and the recorder option sends PSR.EXE, both without quotes.
#define CMD_EXTERNAL_LAUNCH 0x0307000000000000ULL
#define CMD_RUN_FROM_CACHE 0x030D000000000000ULL
#define CMD_OPEN_FOLDER    0x030F070000000000ULL
#define CMD_CONFIG_EXPORT  0x0324010000000000ULL
#define CMD_HOST_DEBUG     0x0324030000000000ULL

#define PREFERENCES_EDITOR L"$(QUILLMARSH_SERVER_DIR)bin\\Preferences.exe"
#define DEBUG_LEVEL_VAR    L"_QUILLMARSH_LOG_FILE_DEBUGLEVEL"

/* icons of the host's message boxes */
#define ICON_WARNING  1
#define ICON_QUESTION 2
#define ICON_CRITICAL 4

bool admin_loginGate()
{
    // The connect dialog opens only when nobody is logged in yet. When it fails, the caller has to
    // return without doing its work.
    return loginDialog_loggedIn() || server_openConnectDialog() == QX_SUCCESS;
}

bool admin_rightGate(UInt32 right, const TChar* name)
{
    // One shared bit is enough, so a mask of several rights passes for a user who has just one of
    // them. On refusal the message is given here and callers simply return.
    if (gSettings.currentUser.iRights & right)
        return true;
    errorMsg_noPrivilege(name);
    return false;
}

/* ---- small services ---- */

static std::wstring adminWide(const char* text)
{
    WChar wide[512] = L"";
    // The length is taken with strlen, so conversion ends at the terminator and not at the end of
    // the settings field; text must therefore not be null.
    qxData_wideFromCp1252Field(wide, 512, text, std::strlen(text));
    return wide;
}

/* the whole text of a variable, or false when it is not defined */
static bool adminVariable(std::wstring& value, const wchar_t* name)
{
    WChar buffer[1024] = L"";
    // The value is left untouched when the variable is missing, so callers can keep a default in
    // it or rely on an empty string.
    if (qxConfig_getStringW(name, buffer, 1023) != 0)
        return false;
    value = buffer;
    return true;
}

static std::wstring adminExpand(const wchar_t* expression)
{
    WString expanded;
    // The host's string type is only needed for the call; the text is copied into a std::wstring
    // before that object goes away.
    msMacro_expandMacroExpression(&expanded, expression, 1);
    return std::wstring(expanded.c_str());
}

/* Every command goes behind the ones already waiting, so several sent by one key-in run in
   the order they were sent. */
static void adminSend(UInt64 command, const std::wstring& text)
{
    mdlDialog_cmdNumberQueue(true, command, text.c_str(), nullptr);
}

static std::wstring adminQuoted(const std::wstring& text)
{
    std::wstring quoted = L"\"";
    // A quote inside the text is doubled so that it does not end the argument early: a"b becomes
    // "a""b" with the outer quotes.
    for (wchar_t c : text)
    {
        if (c == L'"')
            quoted += L'"';
        quoted += c;
    }
    return quoted + L"\"";
}

// The room needed is the text's length plus the two outer quotes, one more for each quote inside
// and the terminator, so ab needs 5 characters. A null text gives an empty pair of quotes.
void admin_quoteArgument(wchar_t* out, size_t size, const wchar_t* text)
{
    if (!out || size == 0)
        return;
    std::wstring quoted = adminQuoted(text ? text : L"");
    std::wcsncpy(out, quoted.c_str(), size - 1);
    // wcsncpy writes no terminator when the text fills the whole count, so the last place is set
    // by hand.
    out[size - 1] = 0;
}

static int adminBox(int boxId, int icon, const std::wstring& text)
{
    // The pressed button is handed back: boxes that ask something compare it with ACTIONBUTTON_OK,
    // boxes that only inform drop it.
    return qxDialog_openMessageBox(boxId, text.c_str(), icon);
}

static MSDialog* adminOpenOrFront(Int32 dialogId)
{
    // Looking for an open dialog first keeps a repeated key-in from opening a second copy. The
    // result can be null when opening fails, which both callers allow for.
    MSDialog* db = mdlDialog_find(dialogId, nullptr);
    if (db)
    {
        mdlWindow_toFront(db);
        return db;
    }
    return mdlDialog_open(0, dialogId);
}

/* ---- the administration dialog ---- */

static const Int32 s_administratorButtons[] = {34191, 34606, 34604, 34193, 34605, 34083, 34611, 34609, 34610};

// Zero and one have wordings of their own and other counts go into the last, so 3 gives "You have
// 3 new messages in your Inbox." snprintf cuts the text to the room and still ends it.
void adminDialog_formatInboxText(char* out, size_t size, int count)
{
    if (!out || size == 0)
        return;
    if (count == 0)
        std::snprintf(out, size, "There are no new messages in your Inbox.");
    else if (count == 1)
        std::snprintf(out, size, "You have 1 new message in your Inbox.");
    else
        std::snprintf(out, size, "You have %d new messages in your Inbox.", count);
}

int adminDialog_updateAdminDialog()
{
    MSDialog* db = mdlDialog_find(ADMIN_DIALOGID_Admin, nullptr);
    // Without the open dialog or a login there is nothing to fill in, so the message query is not
    // made. The result is 0 in either case and tells the caller nothing.
    if (!db || !loginDialog_loggedIn())
        return 0;
    // Messages with status 0 are the ones the text calls new.
    int count = toolsMessages_getNumMsgsByStatus(adminWide(gSettings.login.User).c_str(), 0);
    // The text goes into the settings field and not into a dialog item, so it must be written
    // before the items are synchronised at the end.
    adminDialog_formatInboxText(gSettings.dialog.admin.cInboxTextA, sizeof gSettings.dialog.admin.cInboxTextA, count);
    bool administrator = (gSettings.currentUser.iRights & USERS_RIGHT_Administrator) != 0;
    // The state is set in both directions, so the buttons also become available again after an
    // administrator logs in. An id the dialog does not contain is skipped.
    for (Int32 id : s_administratorButtons)
        if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, id, 0))
            mdlDialog_itemSetEnabledState(db, item->itemIndex, administrator, false);
    mdlDialog_itemsSynch(db);
    return 0;
}

void cmd_quillmarsh_administration(const MSWChar*)
{
    if (!admin_loginGate())
        return;
    // The refresh also runs when the dialog was already open and only came to the front, since the
    // login or the inbox may have changed meanwhile.
    if (adminOpenOrFront(ADMIN_DIALOGID_Admin))
        adminDialog_updateAdminDialog();
}

void cmd_quillmarsh_administration_prompt_disablecreatenewdisciplinecfg(const MSWChar*)
{
    if (!admin_loginGate())
        return;
    // Bound by reference so that the toggle changes the setting itself. The negation turns 0 into
    // 1 and any other value into 0, and the manager is updated afterwards to follow it.
    Int32& disabled = gSettings.dialog.prompts.disabled.iCreateNewDisciplineConfig;
    disabled = !disabled;
    disciplineDialog_updateMgr(disciplineDialog_getManagerDialogP());
}

/* ---- the About dialog ---- */

void aboutDialog_updateStatus(MSDialog* db)
{
    // The key-in passes on whatever adminOpenOrFront returned, which is null when the dialog could
    // not be opened.
    if (!db)
        return;
    const VersionNumber& v = gSettings.appVersion;
    wchar_t version[128];
    std::swprintf(version, 128, L"Version %u.%u.%u.%u", unsigned(v.release), unsigned(v.major), unsigned(v.minor),
                  unsigned(v.subMinor));
    std::wstring login;
    // The database connection is tested first, so a session that has both kinds of login is
    // described by its datasource and not by its discipline.
    if (gSettings.login.bDatabaseConnected)
        login = L"Logged in as: '" + adminWide(gSettings.login.User) + L"'. Using datasource: '" +
                adminWide(gSettings.login.cDatabaseNameA) + L"'.";
    else if (gSettings.login.bDisciplineLoggedIn)
        login = L"Logged in as: '" + adminWide(gSettings.login.User) + L"' to discipline: '" +
                adminWide(gSettings.login.Discipline) + L"'.";
    else
        login = L"<Not currently logged in>";
    if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, ABOUT_ITEMID_Version, 0))
        mdlDialog_itemSetStringValue(db, item->itemIndex, version);
    if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, ABOUT_ITEMID_Login, 0))
        mdlDialog_itemSetStringValue(db, item->itemIndex, login.c_str());
}

void cmd_quillmarsh_administration_help_about(const MSWChar*)
{
    aboutDialog_updateStatus(adminOpenOrFront(ADMIN_DIALOGID_About));
}

/* ---- password ---- */

static void adminWipePasswords()
{
    // sizeof covers the whole fields, so characters left behind the terminator by a longer earlier
    // password are cleared too.
    std::memset(gSettings.dialog.admin.cNewPasswordA, 0, sizeof gSettings.dialog.admin.cNewPasswordA);
    std::memset(gSettings.dialog.admin.cConfirmPasswordA, 0, sizeof gSettings.dialog.admin.cConfirmPasswordA);
}

void cmd_quillmarsh_dialog_changepassword(const MSWChar*)
{
    // Without a login or a list of users there is no profile to change, and the key-in ends
    // without a message.
    if (!loginDialog_loggedIn() || qxList_getSize(gSettings.usersList) == 0)
        return;
    if (gSettings.currentUser.iRights & USERS_RIGHT_Group)
    {
        adminBox(-97, ICON_WARNING,
                 L"You are currently logged in with the group login: '" + adminWide(gSettings.login.User) +
                     L"'\n\nGroup logins do not require a password.");
        return;
    }
    // Both pointers look into the settings fields that the dialog fills, so every round of the
    // loop reads what was typed last.
    const char* typed = gSettings.dialog.admin.cNewPasswordA;
    const char* confirmed = gSettings.dialog.admin.cConfirmPasswordA;
    for (;;)
    {
        // Wiping before each opening gives blank fields the first time and again after a mismatch.
        adminWipePasswords();
        // Preset to cancel, so a dialog that closes without reporting a button leaves the password
        // as it was.
        int action = ACTIONBUTTON_CANCEL;
        if (mdlDialog_openModal(&action, 0, ADMIN_DIALOGID_Password) != SUCCESS || action != ACTIONBUTTON_OK)
            break;
        // An empty password never gets through, not even when both fields are empty; it leads to
        // the same warning as a mismatch. The comparison minds upper and lower case.
        if (typed[0] && confirmed[0] && std::strcmp(typed, confirmed) == 0)
        {
            UserProfile* user =
                users_getProfileFromLoginName(gSettings.usersList, adminWide(gSettings.login.User).c_str());
            if (!user)
                continue;
            // The hash, its confirmation and the length belong together and must all be set before
            // users_profile_applyChanges, which applies the profile as it stands by then.
            user->iPasswordHash = user->iConfirmHash = qxMath_encodeAString(typed);
            user->ulPasswordLength = std::strlen(typed);
            /* the new password's verifier is written with the file */
            users_notePasswordTyped(user, typed);
            users_profile_applyChanges();
            break;
        }
        adminBox(-97, ICON_WARNING,
                 L"WARNING: The password for user '" + adminWide(gSettings.login.User) +
                     L"' does not match the confirmed password.\n\nPlease type the passwords again");
    }
    // Cancelling and succeeding both leave the loop by break, so the typed passwords are wiped
    // here in either case. The returns further up come before anything has been typed.
    adminWipePasswords();
}

/* ---- clearing the settings ---- */

void cmd_quillmarsh_clear_settings(const MSWChar*)
{
    MSWChar path[SETTINGSXML_PATH_SIZE] = L"";
    settingsXml_buildPath(path);
    std::wstring text;
    // Mode 0 asks only whether the file exists, not whether it can be deleted; a file that is
    // present but held or read-only gets the second message. An empty path is handled like a
    // missing file.
    if (path[0] && _waccess(path, 0) == 0)
    {
        /* the unload would write the file again */
        users_blockSaveSettings(true);
        if (_wremove(path) == 0)
            text = L"The following settings file was deleted:\n '" + std::wstring(path) +
                   L"'.\n\nRestart Quillmarsh now to initialise all dialog settings.";
        else
            text = L"Couldn't delete settings file:\n '" + std::wstring(path) +
                   L"'.\n\nTry closing MicroStation before trying again.";
    }
    else
        text = L"Couldn't delete settings file:\n '" + std::wstring(path) +
               L"'.\n\nThis settings file has already been deleted.";
    adminBox(-119, ICON_WARNING, text);
}

void cmd_quillmarsh_clear_cache(const MSWChar*)
{
    fileDict_deleteAllCacheFiles();
}

/* ---- the preferences editor and documents ---- */

/* The editor and each argument in double quotes, one blank apart; empty when the editor's
   path does not fit. */
static std::wstring adminPreferencesLine(std::initializer_list<std::wstring> arguments)
{
    std::wstring editor = adminExpand(PREFERENCES_EDITOR);
    // Nothing is cut here: an editor path over 256 characters gives an empty line, and callers
    // take that as the sign to send no command.
    if (editor.empty() || editor.size() > 256)
        return std::wstring();
    std::wstring line = adminQuoted(editor);
    // The label goes inside the quotes with its value, so a name with blanks stays one argument:
    // USER:Ann Lee is added as "USER:Ann Lee".
    for (const std::wstring& argument : arguments)
        line += L" " + adminQuoted(argument);
    return line;
}

void cmd_quillmarsh_administration_editdefaultsettings(const MSWChar*)
{
    // The login comes first because the rights tested next are those of the current user. If it
    // fails, the second gate is not asked and no privilege message appears.
    if (!admin_loginGate() || !admin_rightGate(USERS_RIGHT_Administrator, TEXT("Administrator")))
        return;
    std::wstring config = adminWide(gSettings.dialog.install.cServerDefaultCfgA);
    // The same file is given as default and as current, so the editor works on the server's
    // default configuration under both labels.
    std::wstring line = adminPreferencesLine({L"DEFAULT:" + config, L"CURRENT:" + config,
                                              L"USER:" + adminWide(gSettings.currentUser.cFullNameA)});
    if (!line.empty())
        adminSend(CMD_RUN_FROM_CACHE, line);
}

void cmd_quillmarsh_administration_editdefaultconfig(const MSWChar*)
{
    if (!admin_loginGate() || !admin_rightGate(USERS_RIGHT_Administrator, TEXT("Administrator")))
        return;
    adminSend(CMD_RUN_PROGRAM, adminQuoted(adminWide(gSettings.dialog.install.cServerDefaultCfgA)));
}

static void adminRunFromCacheKeyin(const wchar_t* document)
{
    // The variable is left unexpanded for the receiver of the key-in to resolve. No separator is
    // put between it and the document's name, so its value has to end with one.
    std::wstring keyin = L"QUILLMARSH RUNFROMCACHE " + adminQuoted(std::wstring(L"$(_QUILLMARSH_DOCS_DIR)") + document);
    mdlInput_sendKeyin(keyin.c_str(), 1, INPUTQ_EOQ, nullptr);
}

void cmd_quillmarsh_administration_help_manual(const MSWChar*)
{
    adminRunFromCacheKeyin(L"Quillmarsh for MicroStation Reference Guide.pdf");
}

void cmd_quillmarsh_administration_help_quick(const MSWChar*)
{
    adminRunFromCacheKeyin(L"Quillmarsh for MicroStation Help.chm");
}

void cmd_quillmarsh_administration_help_releasenotes(const MSWChar*)
{
    const wchar_t* name = L"_QUILLMARSH_README_FILE";
    std::wstring path;
    // An undefined variable and a missing file get different messages, since the first is mended
    // in the configuration and the second may be mended on disk.
    if (!adminVariable(path, name))
    {
        errorMsg_logInfoV(TEXT("WARNING: Couldn't find workspace configuration variable: '%") QX_PRI_W
                          TEXT("'.\n\nPlease set this variable to the Release Notes location, which is usually in ")
                          TEXT("the 'Docs' directory of the Quillmarsh install directory."),
                          name);
        return;
    }
    if (_waccess(path.c_str(), 0) != 0)
    {
        errorMsg_logInfoV(TEXT("WARNING: Couldn't find Release Notes in:\n'%") QX_PRI_W
                          TEXT("'.\n\nCheck that the file exists and that the workspace configuration variable: '%")
                          QX_PRI_W TEXT("' has been set correctly."),
                          path.c_str(), name);
        return;
    }
    adminSend(CMD_RUN_FROM_CACHE, adminQuoted(path));
}

void cmd_quillmarsh_administration_help_website(const MSWChar*)
{
    const wchar_t* name = L"_QUILLMARSH_WEBSITE_URL";
    std::wstring url;
    // Only the presence of the variable is tested; its text is passed on unquoted as it stands,
    // whatever form the address has.
    if (adminVariable(url, name))
        adminSend(CMD_EXTERNAL_LAUNCH, url);
    else
        errorMsg_logInfoV(TEXT("WARNING: Couldn't find website definition.\n\nCheck that the workspace configuration ")
                          TEXT("variable:\n'%") QX_PRI_W
                          TEXT("'\nhas been set to a valid internet URL, eg:\n\nhttps://www.example.com/quillmarsh"),
                          name);
}

/* ---- technical support ---- */

static std::wstring adminLogFolder()
{
    std::wstring folder;
    // The configuration variable wins over the folder held in the settings, which serves only when
    // the variable is not defined.
    if (!adminVariable(folder, L"QUILLMARSH_LOG_FILE_DIR"))
        folder = gSettings.log.cLogDirW;
    if (folder.size() > 511)
        folder.resize(511);
    return folder;
}

/* Deletes the product's log files: regular files ending in ".log" directly in the folder;
   anything else there, and every sub-folder, stays. The number deleted. */
static int adminDeleteLogFiles(const std::wstring& folder)
{
    // An empty name has to stop here: with a separator added it would stand for the root of the
    // drive, and the log files there would be deleted.
    if (folder.empty())
        return 0;
    std::wstring base = folder;
    if (base.back() != L'/' && base.back() != L'\\')
        base += L'/';
    int deleted = 0;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((base + L"*.log").c_str(), &found);
    // The search also ends this way when no file matches, so it counts as nothing deleted and
    // there is no handle to close.
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do
    {
        std::wstring name = found.cFileName;
        // Windows can match a pattern against short file names too, so *.log may also find a
        // longer extension such as .log1; the ending is therefore tested again. A name of exactly
        // four characters, .log alone, is kept, and upper and lower case count as the same.
        bool isLog = name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".log") == 0;
        // Removal is the last condition, so it is tried only on a regular file with the right
        // ending. A file that cannot be deleted is left out of the count and the search goes on.
        if (isLog && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && _wremove((base + name).c_str()) == 0)
            ++deleted;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return deleted;
}

static int adminConfiguredDebugLevel()
{
    std::wstring value;
    // Text without a leading number gives 0 from wcstol, the same as an undefined variable, and is
    // later shown as Low.
    return adminVariable(value, DEBUG_LEVEL_VAR) ? std::wcstol(value.c_str(), nullptr, 10) : 0;
}

static void adminLoggingOptions()
{
    Int32 explorer = 0, clear = 0;
    // A reference into the settings, so an assignment below changes the running log level at once;
    // neither the configuration variable nor a file is written here.
    Int32& level = gSettings.log.iDebugLevel;
    // Levels 0 and 1 can still be raised and are offered level 2. From 2 upwards the other branch
    // offers the way back.
    if (level < 2)
    {
        std::wstring text =
            L"In order to diagnose problems with specific datasets, Quillmarsh can temporarily increase the amount of "
            L"logging information that is stored on the current machine. This may make Quillmarsh slower when running "
            L"Batch Reports and Conforming, however it greatly increases the amount of data that is logged.\n\nWhen "
            L"Quillmarsh is restarted, the logging level will return to its default level of logging.\n\n"
            L"Current logging level: " +
            std::wstring(level == 1 ? L"Medium" : L"Low") +
            L"\nProposed temporary logging level: High\n\n\nDo you wish to increase the logging level temporarily now?";
        // Anything but OK leaves before the level, the log files or the Explorer window are
        // touched, even if the toggles were set.
        if (qxDialogMsgBox_toggleOKCancel(&explorer, &clear, nullptr, nullptr, L"Logging Options", text.c_str(),
                                          L"Open Windows Explorer to the current logging directory",
                                          L"Clear all current log files", nullptr, nullptr, 0) != ACTIONBUTTON_OK)
            return;
        level = 2;
        adminBox(-97, ICON_WARNING,
                 L"Current logging level: High\n\nThe logging level will reset to the default level when Quillmarsh "
                 L"is restarted, or when the Advanced Logging Options tool is revisited.");
        // The second message appears only when at least one file was deleted, so an empty folder
        // passes without a word.
        if (clear)
            if (int deleted = adminDeleteLogFiles(adminLogFolder()))
                adminBox(-97, ICON_WARNING, std::to_wstring(deleted) + L" log files successfully deleted");
    }
    else
    {
        // The configured level decides what can be offered. With a running level of 2 and a
        // configured 1, the box offers Medium and OK sets 1; with a configured 2 the level stays
        // and the box only informs.
        int configured = adminConfiguredDebugLevel();
        std::wstring text;
        if (configured == 2)
            text = std::wstring(L"The logging level has been set to the highest allowed value by the global "
                                L"configuration variable:\n") +
                   DEBUG_LEVEL_VAR +
                   L"\n\nYou will always get detailed logging, but this may impact performance on all machines.\n\n"
                   L"To lower the debug level, you will need to edit the configuration variable in your Quillmarsh "
                   L"Preferences.";
        else
            text = L"The logging level is currently set to the highest allowed value.\n\nDo you wish to lower the "
                   L"current logging level back to the current default value of " +
                   std::wstring(configured == 0 ? L"Low" : L"Medium") + L"?";
        if (qxDialogMsgBox_promptOKCancel(&explorer, L"Logging Options", text.c_str(),
                                          L"Open Windows Explorer to the current logging directory", nullptr, nullptr,
                                          0) != ACTIONBUTTON_OK)
            return;
        if (configured != 2)
            level = configured;
    }
    // Both branches meet here after OK, so the folder can be opened whether the level was raised,
    // lowered or left alone.
    if (explorer)
        adminSend(CMD_OPEN_FOLDER, adminQuoted(adminLogFolder()));
}

void cmd_quillmarsh_administration_help_techsupport(const MSWChar*)
{
    Int32 choice = 0;
    if (qxDialogMsgBox_radioOKCancel(
            &choice, nullptr, L"Technical Support Options",
            L"Technical support for Quillmarsh can be obtained by contacting your nearest Quillmarsh vendor, which is "
            L"listed on the Olvenna website.\n\nAlternatively, problems may be diagnosed or recorded through the "
            L"Advanced Support Options tool. This may assist us in replicating your problem.\n\nPlease choose your "
            L"preferred method of obtaining support below:",
            L"View the website for Quillmarsh Technical Support", L"Open the Advanced Support Options tool", nullptr,
            nullptr, nullptr, 0) != ACTIONBUTTON_OK)
        return;
    // 0 is the first option and also the preset, so pressing OK straight away leads to the support
    // website.
    if (choice == 0)
    {
        std::wstring url;
        adminVariable(url, L"_QUILLMARSH_TECHSUPPORT_URL");
        adminSend(CMD_EXTERNAL_LAUNCH, url);
        return;
    }
    // All four tools start switched off, and OK with none chosen does nothing. They do not exclude
    // each other: each chosen one is handled in turn below.
    Int32 values = 0, debugLog = 0, logging = 0, recorder = 0;
    if (qxDialogMsgBox_toggleOKCancel(&values, &debugLog, &logging, &recorder, L"Technical Support Options",
                                      L"Choose one or more of the diagnostic tools below:",
                                      L"Show active MicroStation configuration variable values",
                                      L"Create a MicroStation debug log showing the read order of all configuration "
                                      L"files",
                                      L"View the Advanced Logging Options",
                                      L"Start the Windows Problem Steps Recorder (Windows 7 and higher)",
                                      0) != ACTIONBUTTON_OK)
        return;
    if (values)
    {
        // The buffer gives the box its suggested filter and takes back what was typed. Cancelling
        // this box skips only the export; the other chosen tools still run.
        MSWChar filter[512] = L"[QUILLMARSH_*,_QUILLMARSH_*]";
        if (qxDialogMsgBox_textOKCancel(filter, nullptr, L"Quillmarsh Configuration",
                                        L"Enter a filter string to restrict results to a matching set of configuration "
                                        L"variables (supporting wildcards '*' and '?'), or leave blank to show all "
                                        L"current MicroStation configuration variables.\n\nAfter clicking 'OK', you "
                                        L"will need to enter an output file name.",
                                        L"Filter:", nullptr, nullptr, nullptr, nullptr, nullptr,
                                        0) == ACTIONBUTTON_OK)
            adminSend(CMD_CONFIG_EXPORT, filter);
    }
    if (debugLog)
        adminSend(CMD_HOST_DEBUG, L"");
    // This dialog opens at once, while the tools around it are only queued and run later.
    if (logging)
        adminLoggingOptions();
    if (recorder)
        adminSend(CMD_EXTERNAL_LAUNCH, L"PSR.EXE");
}

/* ---- configuration views and editors ---- */

#define CMD_DATASOURCE_FILES 0x03150A0400000000ULL

/* The current values of the variables the pattern selects, in a new temporary ".cfg" file;
   empty when it cannot be written. */
static std::wstring adminSubsetFile(const TChar* pattern)
{
    TChar path[MAXFILELENGTH] = TEXT("");
    // The name must exist before the output can be written to it, and the short circuit keeps that
    // order. The file is left on disk because the program that reads it is only queued and starts
    // after this has returned.
    if (qxFile_getTemporaryFilename(path, nullptr, TEXT("cfg")) != 0 ||
        qxConfig_outputSubset(path, pattern, nullptr, QXSTRING_WILDCARD_Perl, false, true, true) != QX_SUCCESS)
        return std::wstring();
    WChar wide[MAXFILELENGTH];
    qxTChar_towcs(wide, path, MAXFILELENGTH - 1);
    // The conversion gets one character less than the room, and the last place is closed by hand
    // in case the path fills it.
    wide[MAXFILELENGTH - 1] = 0;
    return wide;
}

// The optional underscore lets one pattern take both spellings: QUILLMARSH_MENU_FILE and
// _QUILLMARSH_WEBSITE_URL both match.
#define PRODUCT_VARIABLES TEXT("_?QUILLMARSH_.*")

static std::wstring adminFullName()
{
    return adminWide(gSettings.currentUser.cFullNameA);
}

void cmd_quillmarsh_administration_viewcurrentconfig(const MSWChar*)
{
    if (!admin_loginGate())
        return;
    std::wstring file = adminSubsetFile(PRODUCT_VARIABLES);
    if (!file.empty())
        adminSend(CMD_RUN_PROGRAM, adminQuoted(file));
}

void cmd_quillmarsh_administration_viewcurrentsettings(const MSWChar*)
{
    if (!admin_loginGate())
        return;
    std::wstring file = adminSubsetFile(PRODUCT_VARIABLES);
    std::wstring line = adminPreferencesLine({L"DEFAULT:" + file, L"USER:" + adminFullName()});
    // Both are tested because they fail separately: the line is empty only when the editor's path
    // is unusable, and with an empty file name it would still be built, with nothing after
    // DEFAULT:.
    if (!file.empty() && !line.empty())
        adminSend(CMD_RUN_PROGRAM, line);
}

void cmd_quillmarsh_profile_editmenufile(const MSWChar*)
{
    if (!admin_loginGate() || !admin_rightGate(USERS_RIGHT_Configure, TEXT("Configure")))
        return;
    char menuPath[MENU_PATH_CHARS] = "", templatePath[MENU_TEMPLATE_CHARS] = "";
    menu_getPath(menuPath, templatePath, ADMIN_MENU_VARIABLE);
    std::wstring file = adminWide(menuPath);
    // Longer paths are cut to 257 characters for the command; the reload further down uses the
    // path as menu_getPath gave it.
    if (file.size() > 257)
        file.resize(257);
    adminSend(CMD_RUN_PROGRAM, adminQuoted(file));
    // OK is the sign that editing is finished. Any other answer keeps the menu that is loaded now,
    // although changes saved to the file stay there.
    if (adminBox(-112, MSGBOX_ICON_INFORMATION,
                 L"The Quillmarsh menu text should now be open in your Text Editor.\n\nOnce you have finished any "
                 L"changes, Press 'OK' to reload the Quillmarsh menu after changes to the menu file have been "
                 L"completed.") != ACTIONBUTTON_OK)
        return;
    // the variable may have been changed meanwhile: the file is looked up again
    menu_getPath(menuPath, templatePath, ADMIN_MENU_VARIABLE);
    menu_loadMenu(menuPath, templatePath, ADMIN_MENU_VARIABLE);
}

void cmd_quillmarsh_profile_viewconfigfile(const MSWChar*)
{
    Int32 choice = 0;
    if (qxDialogMsgBox_radioOKCancel(
            &choice, nullptr, L"View Current Configuration",
            L"This option will allow you to view the current configuration either directly, or through the Preferences "
            L"dialog box. This configuration represents the current settings after all workspace configuration files "
            L"have been read. Please select your preferred method:",
            L"Open the Preferences Editor", L"View the configuration as a text file", nullptr, nullptr, nullptr,
            0) != ACTIONBUTTON_OK)
        return;
    // Narrower than PRODUCT_VARIABLES: only names with the leading underscore, and of those
    // without it just the maximum log size.
    std::wstring file = adminSubsetFile(TEXT("_QUILLMARSH_.*|QUILLMARSH_LOG_FILE_MAXSIZE"));
    if (file.empty())
        return;
    // The first option passes the file to the editor as its default, the second sends the file's
    // own quoted path. Only the first can come out empty.
    std::wstring line = choice == 0 ? adminPreferencesLine({L"DEFAULT:" + file, L"USER:" + adminFullName()})
                                    : adminQuoted(file);
    if (!line.empty())
        adminSend(CMD_RUN_PROGRAM, line);
}

void cmd_quillmarsh_disciplines_edit_config(const MSWChar*)
{
    if (!admin_loginGate() || !admin_rightGate(USERS_RIGHT_Administrator, TEXT("Administrator")))
        return;
    std::wstring folder;
    if (!adminVariable(folder, L"_QUILLMARSH_DISCIPLINES_DIR"))
        folder = gSettings.config.cDisciplinesDirW;
    // A separator is added only to a folder that has a name, since an empty one would turn into
    // the root of the drive. D:/Disc and the discipline Civil give D:/Disc/Civil.cfg.
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';
    std::wstring discipline = adminWide(gSettings.login.Discipline);
    std::wstring file = folder + discipline + L".cfg";
    if (_waccess(file.c_str(), 0) != 0)
    {
        std::wstring question = L"No existing configuration file has been found for discipline: '" + discipline +
                                L"'\n\nDo you wish to create one now?";
        if (adminBox(-112, ICON_QUESTION, question) == ACTIONBUTTON_OK)
        {
            disciplineFile_promptForNewConfig(folder.c_str(), discipline.c_str(), file.c_str(), false);
        }
    }
    // The disk is asked again instead of relying on the prompt's outcome, so an existing file and
    // a new one take the same way, and a refusal or a failed creation ends in the warning.
    if (_waccess(file.c_str(), 0) == 0)
    {
        std::wstring line = adminPreferencesLine({L"DEFAULT:" + file, L"USER:" + adminFullName()});
        if (!line.empty())
            adminSend(CMD_RUN_PROGRAM, line);
    }
    else
        adminBox(-119, ICON_WARNING, L"WARNING: The config file:\n '" + file + L"'\ndoes not exist.");
}

void cmd_quillmarsh_database_edit(const MSWChar*)
{
    if (!admin_loginGate() || !admin_rightGate(USERS_RIGHT_Administrator, TEXT("Administrator")))
        return;
    std::wstring list;
    adminVariable(list, L"_QUILLMARSH_FILEDSN_DIR");
    // The variable may hold several folders separated by semicolons, and only the first is used:
    // C:/A;C:/B gives C:/A. Without a semicolon find returns npos and substr takes the whole text.
    std::wstring dsnFolder = list.substr(0, list.find(L';'));
    if (!dsnFolder.empty() && dsnFolder.back() != L'/' && dsnFolder.back() != L'\\')
        dsnFolder += L'/';
    // The database folder is taken as a neighbour of the data source folder: D:/Q/Dsn/ gives
    // D:/Q/Dsn/../Database, one level up and down again.
    std::wstring databaseFolder = dsnFolder + L"../Database";
    Int32 choice = 0;
    if (qxDialogMsgBox_radioOKCancel(&choice, nullptr, L"Edit Data Sources",
                                     L"This option will allow you to modify the Data Sources either directly, or "
                                     L"through ODBC Data Source Administrator. Please select your preferred method:",
                                     L"Open the ODBC Data Source Administrator", L"Modify the File DSNs manually",
                                     nullptr, nullptr, nullptr, 0) != ACTIONBUTTON_OK)
        return;
    if (choice == 1)
    {
        mdlDialog_cmdNumberQueue(true, CMD_DATASOURCE_FILES, L"", nullptr);
        return;
    }
    std::wstring program = adminExpand(L"$(QUILLMARSH_SERVER_DIR)bin\\Cressmere.exe");
    // A program path over 512 characters ends the key-in without a command instead of being cut to
    // a different name.
    if (program.size() > 512)
        return;
    // The program and its two folders are quoted one by one, so that blanks in a path do not split
    // it into further arguments.
    adminSend(CMD_RUN_PROGRAM, adminQuoted(program) + L" " + adminQuoted(dsnFolder) + L" " + adminQuoted(databaseFolder));
}

/* The client configuration file; empty, and said so, when its path cannot be named whole. */
static std::wstring adminClientConfigFile()
{
    char file[MAXFILELENGTH] = "";
    // A client folder entered in the install settings is used when there is one; otherwise null is
    // passed and not an empty name.
    if (serverSetup_getClientConfigFile(file, gSettings.dialog.install.cClientDirA[0]
                                                  ? gSettings.dialog.install.cClientDirA
                                                  : nullptr) != QX_SUCCESS)
    {
        adminBox(-112, ICON_WARNING,
                 L"The client configuration file cannot be named: its path would be longer than " +
                     std::to_wstring(SERVERSETUP_MAX_PATH) + L" characters.");
        return std::wstring();
    }
    return adminWide(file);
}

void cmd_quillmarsh_settings_clientcfg(const MSWChar*)
{
    if (!admin_loginGate() || !admin_rightGate(USERS_RIGHT_Administrator, TEXT("Administrator")))
        return;
    std::wstring file = adminClientConfigFile();
    // The reason has already been shown by adminClientConfigFile, so no second message is given.
    if (file.empty())
        return;
    if (adminBox(-112, ICON_QUESTION,
                 L"This will open the configuration file in the default text editor.\n\nYou will need to close and "
                 L"reopen MicroStation after editing this file before the changes will take effect.") ==
        ACTIONBUTTON_OK)
        adminSend(CMD_RUN_PROGRAM, adminQuoted(file));
}

void cmd_quillmarsh_settings_edit_client(const MSWChar*)
{
    if (!admin_loginGate() || !admin_rightGate(USERS_RIGHT_Configure, TEXT("Configure")))
        return;
    std::wstring file = adminClientConfigFile();
    if (file.empty())
        return;
    TChar path[MAXFILELENGTH], folder[MAXFILELENGTH] = TEXT(""), device[MAXFILELENGTH] = TEXT("");
    qxTChar_fromwcs(path, file.c_str(), MAXFILELENGTH - 1);
    path[MAXFILELENGTH - 1] = 0;
    // Only the device and folder are asked for; the file's name and extension are dropped by
    // passing null, and the next call joins the two parts again. C:\Q\Client\a.cfg leads to the
    // folder C:\Q\Client\.
    qxFile_parseName(path, device, folder, nullptr, nullptr);
    TChar whole[MAXFILELENGTH];
    qxFile_buildName(whole, device, folder, nullptr, nullptr);
    /* the folder is made by its name, without the closing separator */
    size_t length = qxTChar_strlen(whole);
    // A name of one character is left alone, so a lone separator, the root, does not become empty.
    if (length > 1 && (whole[length - 1] == TEXT('/') || whole[length - 1] == TEXT('\\')))
        whole[length - 1] = 0;
    // The folder is made only when it is missing. If that fails the editor is not started, as it
    // would have no folder to save the file in.
    if (!qxFile_pathIsDirectory(whole) && qxFile_mkdir(whole) != 0)
        return;
    adminSend(CMD_RUN_PROGRAM, adminQuoted(file));
}

void cmd_quillmarsh_settings_client(const MSWChar* unparsed)
{
    if (!admin_loginGate() || !admin_rightGate(USERS_RIGHT_Configure, TEXT("Configure")))
        return;
    // Only the exact text 1 gives true; null, an empty text or a 1 with blanks around it gives
    // false.
    serverConfig_configure(unparsed && std::wcscmp(unparsed, L"1") == 0);
}

/* ---- folders of the client settings ---- */

static void adminBrowseFolder(char* field, const wchar_t* title)
{
    // The field belongs to the client settings dialog, so without that dialog open no folder is
    // asked for and the field stays as it is.
    MSDialog* db = mdlDialog_find(ADMIN_DIALOGID_ClientSettings, nullptr);
    if (!db)
        return;
    MSWChar folder[MAXFILELENGTH] = L"";
    if (mdlDialog_folderOpen(folder, adminWide(field).c_str(), title) != ACTIONBUTTON_OK)
        return;
    // -1 converts the text up to its terminator. 256 is taken as the room of the field, so every
    // field passed to this function must have at least that many bytes.
    mdlCnv_convertUnicodeToMultibyte(folder, -1, field, 256);
    // Shows the new folder in the open dialog, which would otherwise go on displaying the old
    // text.
    mdlDialog_itemsSynch(db);
}

void cmd_quillmarsh_settings_browseclient(const MSWChar*)
{
    if (!admin_loginGate())
        return;
    adminBrowseFolder(gSettings.dialog.install.cClientDirA, L"Quillmarsh Client Path");
}

void cmd_quillmarsh_settings_browseserver(const MSWChar*)
{
    adminBrowseFolder(gSettings.dialog.install.cServerDirA, L"Quillmarsh Server Path");
}

/* ---- the user manager ---- */

void cmd_quillmarsh_database_users(const MSWChar*)
{
    /* an administrator of an installation without users may open it to make the first */
    bool firstUsers = (gSettings.currentUser.iRights & USERS_RIGHT_Administrator) &&
                      qxList_getSize(gSettings.usersList) == 0;
    // The connect dialog is the last resort, opened only when nobody is logged in and the
    // exception for the first users does not apply.
    if (!loginDialog_loggedIn() && !firstUsers && server_openConnectDialog() != QX_SUCCESS)
        return;
    // Tested after the connection, because logging in may change the current user's rights. Either
    // of the two rights is enough.
    if (!(gSettings.currentUser.iRights & (USERS_RIGHT_Administrator | USERS_RIGHT_UserManager)))
    {
        errorMsg_noPrivilege(TEXT("View User Manager"));
        return;
    }
    // An open manager is only brought forward, and the return comes before the resets below, so a
    // user being edited and the notes of changes are kept.
    if (MSDialog* db = mdlDialog_find(ADMIN_DIALOGID_UserManager, nullptr))
    {
        mdlWindow_toFront(db);
        return;
    }
    // The edited user and the three change marks are cleared before the dialog opens, so that it
    // does not start with leftovers of an earlier session.
    std::memset(&gSettings.login.editUser, 0, sizeof gSettings.login.editUser);
    gSettings.dialog.users.bListModified = 0;
    gSettings.dialog.users.bOwnProfileModified = 0;
    gSettings.dialog.users.bOwnPasswordChanged = 0;
    mdlDialog_open(0, ADMIN_DIALOGID_UserManager);
}
