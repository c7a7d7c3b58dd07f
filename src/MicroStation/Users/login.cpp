/* Login, logout and auto-login. */
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "batch.h"
#include "comLog.h"
#include "disciplineFile.h"
#include "disciplines.h"
#include "disciplinesUpdate.h"
#include "errorMsg.h"
#include "featureTables.h"
#include "ftmTQV.h"
#include "login.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "mathEncode.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlOutput.h"
#include "mdlSystem.h"
#include "passwordVerifier.h"
#include "ovDomain.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDB.h"
#include "qxDialog.h"
#include "qxList.h"
#include "qxFileLock.h"
#include "qxStringAsList.h"
#include "qxSystem.h"
#include "qxTChar.h"
#include "repFile.h"
#include "server.h"
#include "serverConfig.h"
#include "standard.h"
#include "toolsMessages.h"
#include "users.h"

// Checks a login against the users list and the user's standard and discipline locks, then opens a
// native discipline or, failing that, a database. The dialog loop and the auto-login both end in
// users_login, which has users_getUserProfile fill gSettings.currentUser and puts the former
// profile back when a later step fails. Choices travel through gSettings.login, which a database
// login updates with the attached name, while a typed password reaches the profile check through a
// file-level pointer. A login that succeeds sets configuration variables and queues follow-up
// commands; in a batch run the auto-login then runs the start-up job.
#define LOGIN_LOG_SECTION TEXT("Quillmarsh Login")
#define LOGIN_TIMER_INTERVAL    60
#define LOGIN_MESSAGE_PRIORITY  OUTPUTMESSAGE_PRIORITY_Temporary

#define CMD_DATABASE_CONNECT   0x0314010000000000ULL
#define CMD_DATABASE_USERS     0x0314050000000000ULL
#define CMD_DATABASE_EDIT      0x0314080000000000ULL
#define CMD_DIALOG_TOOLBOX     0x031a010000000000ULL
#define CMD_DIALOG_WATERMARK   0x031a050000000000ULL
#define CMD_DIALOG_MESSAGES    0x031a080000000000ULL
#define CMD_DRAFTING_MENU      0x0304000000000000ULL

#define STANDARD_UNNAMED "(Unnamed)"
#define PICKER_NEW  "[New...]"
#define PICKER_EDIT "[Edit...]"

#define NO_USERS_TEXT                                                                                                 \
    TEXT("No users have been created for this installation of Quillmarsh. The User Manager dialog box will now ")     \
    TEXT("open.\n\n* Use the 'New' button to add users. You can add new users at any time provided you are logged ")  \
    TEXT("in as a Quillmarsh Administrator.\n\n* You should have at least one Administrator who has full control ")   \
    TEXT("privileges.")
#define WORKSPACE_GROUP_TEXT                                                                                          \
    TEXT("Quillmarsh could not log you in.\n\nPlease check that you are in the correct MicroStation workspace and ")  \
    TEXT("that the correct Quillmarsh user group has been defined. Contact your System Administrator if this ")      \
    TEXT("message recurs.")
#define EMPTY_PASSWORD_TEXT TEXT("The Quillmarsh Server could not log you on: the password field is empty.")
#define NOT_LOGGED_ON_TEXT                                                                                            \
    TEXT("The Quillmarsh Server could not log you on.\n\nPlease check your login name and password, or contact ")     \
    TEXT("your System Administrator if this message recurs.")
#define NO_DATABASE_TEXT                                                                                              \
    TEXT("ERROR: Please enter an ODBC data source name, eg: 'Quillmarsh Demo', or pick one from the drop down ")      \
    TEXT("list.\n\nThe ODBC data source name appears under:\n'Control Panel > ODBC > User DSN > Name \n\nTo set up ")  \
    TEXT("a new datasource now, click 'Yes'.\n\nDo you wish to create a new data source?")

/* 1 at each load; cleared by the first successful login since */
static bool s_firstLogin = true;
/* set only while the login dialog's disconnect button is handled */
static bool s_reopen = false;
/* the password typed in the login dialog, only while its login is checked */
static const char* s_typedPassword = nullptr;
/* what its user's verifier said of it */
static UsersVerifierResult s_typedVerdict = USERS_VERIFIER_None;

// Arms the first-login timer again, so the next successful login may start it.
void login_initialise()
{
    s_firstLogin = true;
    s_reopen = false;
}

bool login_isReopenRequested()
{
    // True only during the server_disconnectDatabase call made by the login dialog loop. The
    // disconnect key-in calls the same function with the flag down, which is how code running
    // inside it can tell the two apart.
    return s_reopen;
}

/* ---- text helpers ---- */

namespace {

/* A Windows-1252 field as wide text, for logs, messages and wide calls. */
struct Wide
{
    // The text lives inside the object, so in a call such as f(Wide(x).text) it is valid until the
    // full expression ends. Don't keep the pointer of a temporary; name the object when the text
    // is needed longer.
    WChar text[MAXFILELENGTH];
    explicit Wide(const char* field)
    {
        // Emptied first so that a null field reads as an empty string. The length passed below
        // counts the terminator, which is therefore converted too.
        text[0] = 0;
        if (field)
            qxData_wideFromCp1252Field(text, MAXFILELENGTH, field, std::strlen(field) + 1);
    }
};

// Copies text into a fixed field, cut to fit and always terminated; null gives an empty field. N
// comes from the array type, so a 32-byte field given 40 characters keeps the first 31 and a zero.
// Passing a plain pointer as the field does not compile.
template <size_t N> void copyField(char (&field)[N], const char* text)
{
    size_t n = text ? std::strlen(text) : 0;
    if (n > N - 1)
        n = N - 1;
    // Skips the copy for null or empty text; memmove lets text lie inside the field itself.
    if (n)
        std::memmove(field, text, n);
    field[n] = 0;
}

/* The built-in batch users of a report job are honoured only where no person can type a
   password and the installation allows them. */
bool builtinUserHonoured(bool reportUser, bool certifyUser, bool signUser)
{
    // Without a job flag there is nothing to refuse, so an ordinary login leaves here with no log
    // line.
    if (!reportUser && !certifyUser && !signUser)
        return false;
    bool allowed = false;
    // A graphical session is refused before the switch is looked up, and a lookup returning
    // nonzero counts as refused. The switch must therefore be both found and on.
    if (gSettings.graphicsMode || qxConfig_getSwitch(TEXT("_QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS"), &allowed) != 0)
        allowed = false;
    if (!allowed)
        comLog_message(true, 1, TEXT("*** Built-in batch users are not allowed here, searching the users list"));
    return allowed;
}

/* A user with a discipline lock reaches only the disciplines and File DSNs it names. */
bool disciplineAllowed(const UserProfile& user, const char* name)
{
    // The lock needs both the right and a non-empty list: a user with the right but no names
    // listed is not restricted. loginDatabase passes data source names through this same check.
    if (!(user.iRights & USERS_RIGHT_LockDisciplines) || !user.cDisciplinesA[0])
        return true;
    /* the same membership the discipline load applies */
    if (qxStringAsList_isMemberAExt(user.cDisciplinesA, name, ",;", " \t", "\"", true))
        return true;
    errorMsg_logMessageV(MSGBOX_OK_97, MSGBOX_ICON_WARNING, true,
                         TEXT("ERROR: The discipline '%ls' is not available for the current user.\n\nThe allowed ")
                         TEXT("disciplines are: '%ls'"),
                         Wide(name).text, Wide(user.cDisciplinesA).text);
    return false;
}

/* A user with a standard lock logs into the standards it names only, whichever way the
   login comes (the dialog presets the first of them, the auto-login does not). */
bool standardAllowed(const UserProfile& user, const char* standard)
{
    // As with disciplines, an empty list means no restriction. Once the lock applies, a null
    // standard is refused rather than skipped.
    if (!(user.iRights & USERS_RIGHT_LockStandard) || !user.cStandardsA[0])
        return true;
    /* the same membership the login dialog's preset applies */
    if (standard && qxStringAsList_isMemberA(user.cStandardsA, standard, ",", " \t", true))
        return true;
    errorMsg_logMessageV(MSGBOX_OK_97, MSGBOX_ICON_WARNING, true,
                         TEXT("ERROR: The standard '%ls' is not available for the current user.\n\nThe allowed ")
                         TEXT("standards are: '%ls'"),
                         Wide(standard).text, Wide(user.cStandardsA).text);
    return false;
}

// An empty login is never a member. The group list is separated by semicolons, and the caller
// picks the case rule: the dialog's preset ignores case, while the decision to log in as a group
// does not.
bool isGroupMember(const char* login, bool ignoreCase)
{
    return login && login[0] &&
           qxStringAsList_isMemberA(gSettings.config.cUsersCurrentGroupA, login, ";", " \t", ignoreCase);
}

// Puts the command in the queue instead of running it here, so a login in progress finishes before
// its follow-up dialogs start.
void queueCommand(UInt64 command, const MSWChar* argument = nullptr)
{
    mdlDialog_cmdNumberQueue(true, command, argument, nullptr);
}

/* Only a users file that was not there at its last read starts an installation's first
   users; one that could not be read, or gave no user, grants nothing. */
bool usersFileExists()
{
    // An unreadable file counts as existing, which keeps users_login away from noUsers and lets
    // the search fail normally.
    return users_getFileState()->kind != USERS_FILE_Absent;
}

} // namespace

/* ---- the profile check ---- */

int users_getUserProfile(QXLIB_LINKEDLISTNODE* list, UserProfile* out, const wchar_t* login, UInt32 passwordHash,
                         bool reportUser, bool certifyUser, bool signUser, bool groupLogin)
{
    // Nothing is written to out unless a profile is granted, which users_login relies on when it
    // returns early after a failure here.
    if (!out || !login)
        return QX_ERROR;
    char loginA[sizeof out->cLoginA];
    qxData_wideToCp1252Field(loginA, sizeof loginA, login);

    // Set for a non-empty login with the group argument, whether or not the name turns out to be a
    // group. It selects the failure text and is one condition of the Windows name step below.
    bool predefinedGroup = groupLogin && login[0];
    if (predefinedGroup)
        comLog_message(true, 1, TEXT("*** Group '%ls' is predefined"), login);

    if (builtinUserHonoured(reportUser, certifyUser, signUser))
    {
        comLog_message(true, 1, TEXT("*** Auto-login user is defined"));
        /* a profile of its own: nothing of whoever was logged in before, only the job's cells */
        UserProfile builtin{};
        // Signing wins over certifying, and certifying over reporting: a job flagged both report
        // and certify runs as "API Certify".
        const char* name = signUser ? "API Signing" : certifyUser ? "API Certify" : "API Report";
        copyField(builtin.cLoginA, name);
        copyField(builtin.cFullNameA, name);
        // The job's cell names are still in out at this point. They have to be copied before the
        // assignment at the end of this branch replaces the whole record.
        copyField(builtin.cCertifyMarkerCellA, out->cCertifyMarkerCellA);
        copyField(builtin.cWatermarkCellA, out->cWatermarkCellA);
        copyField(builtin.cWatermarkCellLibA, out->cWatermarkCellLibA);
        copyField(builtin.cSignatureMarkerCellA, out->cSignatureMarkerCellA);
        copyField(builtin.cSignatureCellA, out->cSignatureCellA);
        copyField(builtin.cSignatureCellLibA, out->cSignatureCellLibA);
        builtin.iRights = USERS_RIGHT_Report;
        // Rights grow with the cells the job named. A library and a certify marker give Report
        // plus PlaceCertifyMarkers; a watermark cell on top adds Certify; a watermark cell without
        // the library leaves Report alone.
        if (builtin.cWatermarkCellLibA[0] && builtin.cCertifyMarkerCellA[0])
        {
            builtin.iRights |= USERS_RIGHT_PlaceCertifyMarkers;
            if (builtin.cWatermarkCellA[0])
                builtin.iRights |= USERS_RIGHT_Certify;
        }
        *out = builtin;
    }
    else
    {
        int  count = qxList_getSize(list);
        bool emptyPassword = false, found = false;
        comLog_message(true, 1, TEXT("*** Search for user '%ls' from %d users"), login, count);
        for (int i = 0; i < count && !found; ++i)
        {
            // List members are numbered from 1, hence i + 1 here and in the logged line numbers.
            // The login comparison is exact, including case.
            const auto* user = static_cast<const UserProfile*>(qxList_getMemberByIndex(list, i + 1));
            if (!user || std::strcmp(user->cLoginA, loginA) != 0)
                continue;
            /* the first equal login decides */
            if (passwordHash != 0)
            {
                /* a typed password must match the user's verifier too: the stored hash lets
                   other passwords through */
                if (passwordHash == user->iPasswordHash && s_typedPassword)
                    s_typedVerdict = users_checkVerifier(user, s_typedPassword);
                // The verifier is asked only after the hashes agree, and only a Mismatch verdict
                // refuses; another verdict leaves the decision to the hash. An auto-login has no
                // typed password, so there the hash decides alone.
                if (passwordHash != user->iPasswordHash || (s_typedPassword && s_typedVerdict == USERS_VERIFIER_Mismatch))
                {
                    comLog_message(true, 1, TEXT("*** Password mismatch for user '%ls' at line %d"), login, i + 1);
                    break;
                }
                *out = *user;
                found = true;
                comLog_message(true, 1, TEXT("*** Found individual user at line %d"), i + 1);
            }
            else if (groupLogin && (user->iRights & USERS_RIGHT_Group))
            {
                *out = *user;
                found = true;
                comLog_message(true, 1, TEXT("*** Found group user at line %d"), i + 1);
            }
            else
            {
                comLog_message(true, 1,
                               TEXT("*** Supplied password for user '%ls' is empty, group login is not allowed"), login);
                // Remembered so that the user is told about the empty password and not about a
                // wrong name or password.
                emptyPassword = true;
                break;
            }
        }
        // The group text takes precedence over the empty-password text, because a login made with
        // the group argument points first to the workspace setup.
        if (!found)
        {
            const TChar* text = predefinedGroup ? WORKSPACE_GROUP_TEXT
                              : emptyPassword   ? EMPTY_PASSWORD_TEXT
                                                : NOT_LOGGED_ON_TEXT;
            comLog_message(true, 1, TEXT("*** users_getUserProfile() failed for user '%ls'"), login);
            errorMsg_logMessage(text, MSGBOX_OK_97, MSGBOX_ICON_INFORMATION, true);
            return QX_ERROR;
        }
    }

    // Several people can share one group login, so with Windows authentication on, the full name
    // is replaced by the name of the person at the machine. The rights and the login stay those of
    // the group profile.
    if (predefinedGroup && (out->iRights & USERS_RIGHT_Group) && gSettings.config.iWindowsAuthentication != 0)
    {
        comLog_message(true, 1, TEXT("*** Calling ovDomain_getCurrentLoginName()"));
        char name[128] = "";
        int  status = ovDomain_getCurrentLoginName(name, 127);
        if (status != 0)
        {
            comLog_message(true, 1, TEXT("*** Login name returned %d"), status);
            // When Windows gives no login name the computer name stands in, cut to 127 characters
            // by the size of name.
            char computer[256] = "";
            qxSystem_getComputerName(computer);
            copyField(name, computer);
        }
        copyField(out->cFullNameA, name);
        comLog_message(true, 1, TEXT("*** Full Name: '%ls'"), Wide(out->cFullNameA).text);
    }
    else
        comLog_message(true, 1, TEXT("*** Skipping Windows Authentication step"));
    return QX_SUCCESS;
}

/* ---- the login ---- */

namespace {

/* Without a users file, a graphical run lets this user create the first users. */
int noUsers()
{
    // Reached only when the list is empty, the users file is absent and no built-in user applies.
    // A batch run gets the message and a fresh empty list, but neither the administrator right nor
    // the queued command.
    comLog_message(true, 1, TEXT("*** WARNING: No users defined"));
    qxList_destroy(&gSettings.usersList);
    const bool bootstrap = gSettings.graphicsMode;
    // Set before the users command is queued, so the right is in place when that command runs.
    if (bootstrap)
        gSettings.currentUser.iRights |= USERS_RIGHT_Administrator;
    errorMsg_logMessage(NO_USERS_TEXT, MSGBOX_OK_120, MSGBOX_ICON_INFORMATION, true);
    comLog_message(true, 1, TEXT("*** No users"));
    gSettings.usersList = qxList_create(sizeof(UserProfile), 0, 0, 0);
    if (bootstrap)
        queueCommand(CMD_DATABASE_USERS);
    // The attempt itself still fails: once users exist, somebody has to log in again.
    return QX_ERROR;
}

// Closes the log section that users_login opened. Each return after comLog_beginLog has to pass
// through here, or the section stays open and the ribbon is not brought up to date.
int endLogin(int status)
{
    comLog_endLog(LOGIN_LOG_SECTION, 0);
    qxDialog_syncRibbon();
    return status;
}

/* Step 4: the native discipline's folder; true when it is loaded. */
bool loginNative(const char* discipline)
{
    // A null discipline becomes an empty name here.
    Wide name(discipline);
    WChar folder[MAXFILELENGTH] = L"";
    // The folder is used only in the warning below. If the active folder can't be found, the text
    // shows the plain path, for example "D:/disc/Roads" for the directory "D:/disc" and the
    // discipline "Roads".
    if (disciplines_getActiveDir(folder, gSettings.config.cDisciplinesDirW, name.text) != 0)
        std::swprintf(folder, MAXFILELENGTH, L"%ls/%ls", gSettings.config.cDisciplinesDirW, name.text);
    if (!disciplineFile_dirExists(name.text))
    {
        errorMsg_logMessageV(MSGBOX_OK_119, MSGBOX_ICON_WARNING, true,
                             TEXT("WARNING: The discipline named '%ls' could not be found in the standard '%ls'.")
                             TEXT("\n\nSearch path:\n '%ls'"),
                             name.text, Wide(gSettings.login.cStandardA).text, folder);
        // False does not end the login: users_login goes on to try a database.
        return false;
    }
    return disciplines_load(name.text, &gSettings.currentUser) == QX_SUCCESS;
}

/* Steps 5 and 6: attaches the database; its name may come back as the one attached. */
bool loginDatabase(char (&database)[256], const wchar_t* fileDsnPath)
{
    // Taken by reference with its size, so that sizeof still gives 256 when the attached name is
    // written back below.
    if (!database[0])
    {
        comLog_message(true, 1, TEXT("*** Database connection failed, no name defined"));
        if (errorMsg_logMessage(NO_DATABASE_TEXT, MSGBOX_YESNO_121, MSGBOX_ICON_WARNING, false) == ACTIONBUTTON_YES)
            queueCommand(CMD_DATABASE_EDIT);
        return false;
    }
    // The discipline lock covers data sources as well, and it is tested before the connection is
    // attempted.
    if (!disciplineAllowed(gSettings.currentUser, database))
        return false;
    Wide name(database);
    const wchar_t* path = fileDsnPath ? fileDsnPath : L"";
    mdlOutput_printf(MSG_FIELD_STATUS, L"Attempting to connect to database '%ls'. Please wait...", name.text);
    comLog_message(true, 1, TEXT("*** Attaching to DB: %ls in %ls"), name.text, path);
    if (qxDB_attachDatabase(name.text, path) != QX_SUCCESS)
    {
        comLog_message(true, 1, TEXT("*** Database connection failed"));
        WChar text[512];
        std::swprintf(text, 512, L"Connection to database '%ls' failed.", name.text);
        mdlOutput_messageCenter(LOGIN_MESSAGE_PRIORITY, text, nullptr, OUTPUTMESSAGE_ALERT_None);
        return false;
    }
    // The name asked for and the name attached can differ. The attached one replaces the caller's
    // copy, and from there it reaches the login settings, the configuration variable and the
    // messages.
    WChar active[256] = L"";
    if (qxDB_getActiveDatabase(active) == QX_SUCCESS && active[0] && std::wcscmp(active, name.text) != 0)
        qxData_wideToCp1252Field(database, sizeof database, active);
    comLog_message(true, 1, TEXT("*** DB '%ls' attached successfully"), Wide(database).text);
    return true;
}

void startFirstLoginTimer()
{
#if !QM_HOST_V8I
    if (!s_firstLogin)
        return;
    // Cleared before the timer is set, so later logins of the same load don't start another one.
    // login_initialise raises it again.
    s_firstLogin = false;
    int timer = 0;
    mdlSystem_setTimerFunction(&timer, LOGIN_TIMER_INTERVAL, users_loginTimerCallback, nullptr, false);
#endif
}

// The format must take exactly two wide strings, in the order a, b.
void putMessage(const wchar_t* format, const WChar* a, const WChar* b)
{
    WChar text[1024];
    std::swprintf(text, 1024, format, a, b);
    mdlOutput_messageCenter(LOGIN_MESSAGE_PRIORITY, text, nullptr, OUTPUTMESSAGE_ALERT_None);
}

/* Step 9's graphical part and the follow-up key-ins. */
void afterLogin(const char* login)
{
    if (gSettings.graphicsMode)
    {
        comLog_message(true, 1, TEXT("*** Checking Database for user messages"));
        int count = toolsMessages_getNumMsgsByStatus(Wide(login).text, 0);
        if (count == 0)
            comLog_message(true, 1, TEXT("*** User has no new messages"));
        else
        {
            comLog_message(true, 1, TEXT("*** User has %d new messages"), count);
            // Both sentences and the question appended below stay well under 256 characters, even
            // with the longest int as the count.
            WChar text[256];
            if (count == 1)
                std::swprintf(text, 256, L"You have 1 new message in your Inbox.");
            else
                std::swprintf(text, 256, L"You have %d new messages in your Inbox.", count);
            std::wcscat(text, L"\n\nWould you like to view your messages now?");
            if (mdlDialog_openMessageBox(MSGBOX_YESNO_121, text, MSGBOX_ICON_QUESTION) == ACTIONBUTTON_YES)
                queueCommand(CMD_DIALOG_MESSAGES);
        }
    }
    if (gSettings.currentUser.iRights & USERS_RIGHT_Administrator)
    {
        comLog_message(true, 1, TEXT("*** Checking administrator for new server versions"));
        serverConfig_checkForNewerServerVersions();
    }
    else
        comLog_message(true, 1, TEXT("*** Skipping check for new server versions, user is non-administrator"));
    if (gSettings.currentUser.iRights & USERS_RIGHT_AutoStartDrafting)
    {
        comLog_message(true, 1, TEXT("*** Auto-starting Drafting menu"));
        queueCommand(CMD_DRAFTING_MENU);
    }
    if (gSettings.login.WatermarkToolbox)
    {
        comLog_message(true, 1, TEXT("*** Opening watermarking toolbox"));
        queueCommand(CMD_DIALOG_WATERMARK, L"1");
    }
}

} // namespace

// Returns QX_SUCCESS with gSettings.currentUser holding the new profile, or an error. The steps
// are ordered: the profile first, then the standard lock, then the discipline or database, because
// the locks and disciplines_load read the profile just put in place.
int users_login(const char* login, UInt32 passwordHash, const char* databaseName, const char* discipline,
                const wchar_t* fileDsnPath, bool reportUser, bool certifyUser, bool signUser, bool groupLogin)
{
    // The one return before the log section opens, so it does not go through endLogin.
    if (!login)
        return QX_ERROR;
    char database[256];
    copyField(database, databaseName);
    // A discipline name doubles as the data source name when no database is given. With the
    // discipline "Roads" and no database, a missing "Roads" folder leads to an attempt to attach
    // the data source "Roads".
    if (discipline && discipline[0] && !database[0])
        copyField(database, discipline);
    comLog_beginLog(LOGIN_LOG_SECTION, 0);

    // Decided once and used below to choose the users file check, the flags passed on and the name
    // stored as the current user.
    bool builtin = builtinUserHonoured(reportUser, certifyUser, signUser);
    /* a users file that exists but gave no user grants nothing: the search below fails */
    if (qxList_getSize(gSettings.usersList) == 0 && !builtin && !usersFileExists())
        return endLogin(noUsers());

    Wide wideLogin(login);
    comLog_message(true, 1, TEXT("*** Getting settings for user '%ls'"), wideLogin.text);
    /* a login that fails later leaves the user that was there */
    const UserProfile previous = gSettings.currentUser;
    // The flags are combined with builtin so that a refused one arrives as false: the profile
    // check then goes straight to the users list without logging the refusal again. No restore is
    // needed on failure, since that function writes the profile only on success.
    int status = users_getUserProfile(gSettings.usersList, &gSettings.currentUser, wideLogin.text, passwordHash,
                                      builtin && reportUser, builtin && certifyUser, builtin && signUser, groupLogin);
    if (status != QX_SUCCESS)
        return endLogin(status);
    if (!standardAllowed(gSettings.currentUser, gSettings.login.cStandardA))
    {
        // The new profile is already in gSettings.currentUser, so from here on each failing return
        // has to put the old one back first.
        gSettings.currentUser = previous;
        return endLogin(QX_ERROR);
    }

    bool native = false;
    if (gSettings.login.Type == STORAGE_MODE_DICTIONARY)
    {
        // A refused discipline ends the login here. It must not fall through to the database step,
        // as a discipline that merely fails to load does.
        if (!disciplineAllowed(gSettings.currentUser, discipline ? discipline : ""))
        {
            gSettings.currentUser = previous;
            return endLogin(QX_ERROR);
        }
        native = loginNative(discipline);
    }
    // Runs for a database login and also for a dictionary login whose discipline could not be
    // opened.
    if (!native)
    {
        if (!loginDatabase(database, fileDsnPath))
        {
            comLog_message(true, 1, TEXT("*** Get User failed for '%ls'"), wideLogin.text);
            gSettings.currentUser = previous;
            return endLogin(QX_ERROR);
        }
        // Set only after the attach succeeded. A dictionary login that fell back is thereby
        // recorded as a database login, which takeDatabaseName tests afterwards.
        gSettings.login.Type = STORAGE_MODE_DATABASE;
        copyField(gSettings.login.cDatabaseNameA, database);
        qxConfig_defineCfgVarW(L"QUILLMARSH_CURRENT_DATABASE", Wide(database).text, CFGVAR_LEVEL_User);
    }

    /* a built-in batch user is logged in by its own name, whatever login was typed before */
    qxConfig_defineCfgVarW(L"QUILLMARSH_CURRENT_USER", builtin ? Wide(gSettings.currentUser.cLoginA).text : wideLogin.text,
                           CFGVAR_LEVEL_User);
    // "[New...]" and "[Edit...]" are entries of the picker and not standards. While one of them is
    // selected the variable keeps its former value.
    if (std::strcmp(gSettings.login.cStandardA, PICKER_NEW) != 0 && std::strcmp(gSettings.login.cStandardA, PICKER_EDIT) != 0)
        qxConfig_defineCfgVarW(L"QUILLMARSH_STANDARD_NAME", Wide(gSettings.login.cStandardA).text,
                               CFGVAR_LEVEL_Application);
    startFirstLoginTimer();

    /* a group has no full name: its login names it */
    Wide fullName(gSettings.currentUser.cFullNameA[0] ? gSettings.currentUser.cFullNameA : gSettings.currentUser.cLoginA);
    if (native)
    {
        gSettings.login.bDisciplineLoggedIn = true;
        ftm_updateTQVVersionTable("TQV_Version", &gSettings.currentUser);
        putMessage(L"%ls logged into discipline: '%ls'", fullName.text, Wide(discipline).text);
    }
    else
    {
        gSettings.login.bDatabaseConnected = true;
        putMessage(L"%ls connected to database: '%ls'", fullName.text, Wide(database).text);
        WChar error[512] = L"";
        // Whichever branch runs, the login still succeeds; only the version table update is
        // skipped.
        if (qxDB_isReadable(error))
        {
            comLog_message(true, 1, TEXT("*** Database is readable, checking for version"));
            ftm_updateTQVVersionTable("TQV_Version", &gSettings.currentUser);
        }
        else
        {
            comLog_message(true, 1, TEXT("*** Database is not readable, skipping version check"));
            errorMsg_logMessageV(MSGBOX_OK_119, MSGBOX_ICON_WARNING, true, TEXT("Database '%ls' is set to Read-Only.)"),
                                 Wide(database).text);
        }
    }
    afterLogin(login);
    return endLogin(QX_SUCCESS);
}

// Checks the settings without a dialog, then hands over to users_login. A person needs a login
// name and either a database or a discipline; an honoured built-in user may come without them.
int users_autoLogin(const char* login, UInt32 passwordHash, const char* databaseName, const char* discipline,
                    const wchar_t* fileDsnPath, bool reportUser, bool certifyUser, bool signUser, bool groupLogin)
{
    bool missing = !login || !login[0] || ((!databaseName || !databaseName[0]) && (!discipline || !discipline[0]));
    if (missing && !builtinUserHonoured(reportUser, certifyUser, signUser))
        return QX_ERROR;
    // users_login rejects a null login, so a built-in user without one is passed an empty string.
    return users_login(login ? login : "", passwordHash, databaseName, discipline, fileDsnPath, reportUser,
                       certifyUser, signUser, groupLogin);
}

/* ---- the modal login loop ---- */

namespace {

/* The File DSN search path of the settings record, wide. */
std::wstring fileDsnPath()
{
    const TChar* path = gSettings.config.cFileDsnDirP;
    if (!path)
        return std::wstring();
    // The last element is set to zero after the conversion, so the text ends even when the path
    // fills the buffer. Returning a wstring copies it out of this local array.
    WChar wide[MAXFILELENGTH * 4];
    qxTChar_towcs(wide, path, MAXFILELENGTH * 4 - 1);
    wide[MAXFILELENGTH * 4 - 1] = 0;
    return wide;
}

/* After a database login the discipline names the data source actually attached. */
void takeDatabaseName()
{
    // A native login leaves Type at the dictionary mode, so its discipline name is not touched.
    DICTIONARY_SETTINGS_LOGIN& l = gSettings.login;
    if (l.Type == STORAGE_MODE_DATABASE && l.cDatabaseNameA[0] && std::strcmp(l.cDatabaseNameA, l.Discipline) != 0)
        copyField(l.Discipline, l.cDatabaseNameA);
}

/* The group list's only member, when the list has exactly one. */
bool onlyGroupMember(char (&member)[32])
{
    // Blanks, tabs and semicolons are trimmed from both ends before a semicolon is looked for
    // inside. " ;draft; " gives first 2 and last 6, so "draft" is the only member; "draft;survey"
    // still holds a semicolon and returns false.
    std::string list(gSettings.config.cUsersCurrentGroupA);
    size_t first = list.find_first_not_of(" \t;"), last = list.find_last_not_of(" \t;");
    if (first == std::string::npos)
        return false;
    std::string text = list.substr(first, last - first + 1);
    if (text.find(';') != std::string::npos)
        return false;
    copyField(member, text.c_str());
    return true;
}

} // namespace

// Repeats the dialog until a login succeeds, the user leaves it or the disconnect button is used.
// status starts as an error and success ends the loop at once, so leaving after failed attempts
// still returns a failure.
int server_openConnectDialog()
{
    DICTIONARY_SETTINGS_LOGIN& l = gSettings.login;
    const bool groupsAllowed = gSettings.config.bUsersAllowGroups != 0;
    int  status = QX_ERROR;
    bool groupLogin = false, triedGroup = false;
    for (;;)
    {
        s_reopen = false;
        if (!gSettings.config.cLockStandardNameA[0] && standard_countStandards(gSettings.config.cStandardsDirW) == 0)
        {
            copyField(l.cStandardA, STANDARD_UNNAMED);
            copyField(l.Discipline, STANDARD_UNNAMED);
            cmd_quillmarsh_standard_empty(nullptr);
        }
        // triedGroup carries a failed group attempt into the next round, so the preset stays on
        // even if the name no longer matches the list.
        bool groupPreset = (groupsAllowed && isGroupMember(l.User, true)) || triedGroup;
        if (loginDialog_loggedIn())
            copyField(l.User, gSettings.currentUser.cLoginA);
        else if (groupPreset && !l.User[0])
        {
            char member[32];
            if (onlyGroupMember(member))
                copyField(l.User, member);
        }
        // Provisional: if the dialog is cancelled, this value decides at the end whether the
        // password fields are cleared.
        groupLogin = groupPreset;

        int action = 0;
        if (mdlDialog_openModal(&action, 0, LOGINDIALOG_ID) != SUCCESS)
            break;
        if (action == LOGINDIALOG_ACTION_Disconnect)
        {
            // Raised only around this call. It has to come down again before the loop is left, or
            // a later disconnect would look like one made from the dialog.
            s_reopen = true;
            server_disconnectDatabase();
            s_reopen = false;
            break;
        }
        if (action != ACTIONBUTTON_OK)
            break;

        // Decided anew from the name actually entered, this time with exact case. With "Draft" in
        // the list, typing "draft" passes the preset but is treated as an individual login, so the
        // password field is used.
        groupLogin = groupsAllowed && isGroupMember(l.User, false);
        triedGroup = groupLogin;
        UInt32 hash = 0;
        bool   groupArgument = true;
        // One byte longer than the field and zero-filled, so a password that fills l.Password
        // completely still ends in a zero.
        char   typed[sizeof l.Password + 1] = "";
        if (!groupLogin)
        {
            std::memcpy(typed, l.Password, sizeof l.Password);
            hash = qxMath_encodeAString(typed);
            // An individual login still passes on whether groups are allowed: should the hash be
            // zero, only a user with the Group right is then accepted.
            groupArgument = groupsAllowed;
            s_typedPassword = typed;
            s_typedVerdict = USERS_VERIFIER_None;
        }
        // The temporary path string lasts until users_login returns, so its c_str() is valid
        // throughout the call.
        status = users_login(l.User, hash, l.cDatabaseNameA, l.Discipline, fileDsnPath().c_str(), false, false, false,
                             groupArgument);
        /* a login never makes a verifier: a password the stored hash lets through would
           become the user's, and the real one be refused */
        s_typedPassword = nullptr;
        std::memset(typed, 0, sizeof typed);
        if (status == QX_SUCCESS)
        {
            // Done only on success, so a failed attempt leaves the discipline the user chose in
            // the dialog for the next round.
            takeDatabaseName();
            break;
        }
    }
    bool builtin = gSettings.jobUserReport || gSettings.jobUserCertify || gSettings.jobUserSigning;
    // Also runs after a cancel. The password fields survive for a group login, when the user chose
    // to store the password, or when a job flag is set.
    if (!groupLogin && !l.StorePassword && !builtin)
    {
        std::memset(l.Password, 0, sizeof l.Password);
        std::memset(l.DummyPassword, 0, sizeof l.DummyPassword);
    }
    if (status == QX_SUCCESS && loginDialog_loggedIn())
        queueCommand(CMD_DIALOG_TOOLBOX, L"-1");
    return status;
}

// Returns true when a user is logged in, asking through the dialog if there is a screen. A batch
// run always gets false here together with an explanation, even if a login could have succeeded.
bool login_requireLogin()
{
    if (loginDialog_loggedIn())
        return true;
    if (gSettings.graphicsMode)
        return server_openConnectDialog() == QX_SUCCESS;
    /* a batch run cannot ask: say which login it lacks and why */
    const DICTIONARY_SETTINGS_LOGIN& l = gSettings.login;
    // The file's state is tested before the list is searched, because an absent or unreadable file
    // also yields no such user and would otherwise be reported as a missing name.
    const UsersFileState*            file = users_getFileState();
    WChar path[MAXFILELENGTH];
    users_getConfiguredFilePath(path, MAXFILELENGTH);
    std::wstring why;
    WChar        text[2048];
    if (!l.User[0])
        why = L"no login name is set";
    else if (file->kind == USERS_FILE_Absent)
        std::swprintf(text, 2048, L"the users file '%ls' does not exist, so user '%ls' cannot log in", path,
                      Wide(l.User).text);
    else if (file->kind == USERS_FILE_Unreadable)
        std::swprintf(text, 2048, L"the users file '%ls' could not be read, so user '%ls' cannot log in", path,
                      Wide(l.User).text);
    else if (!users_getProfileFromLoginName(gSettings.usersList, Wide(l.User).text))
        std::swprintf(text, 2048, L"the users file '%ls' holds no user '%ls'", path, Wide(l.User).text);
    else if (l.Discipline[0] && !l.cDatabaseNameA[0] && !disciplineFile_dirExists(Wide(l.Discipline).text))
        std::swprintf(text, 2048, L"the discipline '%ls' of user '%ls' could not be located in '%ls'",
                      Wide(l.Discipline).text, Wide(l.User).text, gSettings.config.cDisciplinesDirW);
    else
        std::swprintf(text, 2048, L"the login of user '%ls' failed (see the messages before)", Wide(l.User).text);
    // Only the missing-name case fills why directly and leaves text unset, so text may be read
    // only when why is empty.
    if (why.empty())
        why = text;
    std::wstring message = L"ERROR: No user is logged in: " + why + L".\n\nThis command needs a logged-in user.";
    // Allows up to four characters for each wide one. The vector starts zero-filled and the last
    // element is kept out of the limit, so the text is terminated.
    std::vector<TChar> shown(4 * message.size() + 1);
    qxTChar_fromwcs(shown.data(), message.c_str(), shown.size() - 1);
    errorMsg_logInfo(shown.data());
    return false;
}

/* ---- the auto-login ---- */

namespace {

/* Step 5 of the auto-login: the dialog, or the settings a batch run lacks. */
void autoLoginFailed()
{
    DICTIONARY_SETTINGS_LOGIN& l = gSettings.login;
    // With a screen the connect dialog takes over, where the user can supply what was missing.
    if (gSettings.graphicsMode)
    {
        queueCommand(CMD_DATABASE_CONNECT);
        return;
    }
    std::wstring missing;
    // Puts one name on each line: with no user name and a zero password hash the list reads "User
    // Name", a line break, "Password".
    auto add = [&missing](const wchar_t* name) {
        if (!missing.empty())
            missing += L"\n";
        missing += name;
    };
    if (!l.User[0])
        add(L"User Name");
    // A failed login leaves or restores the earlier profile, so this is still the hash the
    // auto-login started with.
    if (gSettings.currentUser.iPasswordHash == 0)
        add(L"Password");
    if (!l.cDatabaseNameA[0] && !l.Discipline[0])
        add(L"Discipline");
    // Everything was filled in but the login failed all the same, so the text points to the
    // settings as a whole.
    if (missing.empty())
        add(L"Login / User Manager settings");
    TChar list[1024], product[64];
    qxTChar_fromwcs(list, missing.c_str(), 1023);
    qxTChar_fromwcs(product, gSettings.productName, 63);
    TChar text[1536];
    qxTChar_snprintf(text, 1535,
                     TEXT("ERROR: The following settings need to be revised:\n%") QX_PRI_T
                     TEXT(".\n\nPlease set this before attempting to run %") QX_PRI_T TEXT(" in batch mode again."),
                     list, product);
    errorMsg_logInfo(text);
}

/* The cells a batch run's job names for the current user (read before the login, which
   puts the users file's profile in place): the login keeps the ones the job gave. */
struct JobCells
{
    // Each array takes its size from the profile member it mirrors, so a change to UserProfile
    // carries over here.
    char certifyMarker[sizeof UserProfile::cCertifyMarkerCellA];
    char watermark[sizeof UserProfile::cWatermarkCellA];
    char watermarkLibrary[sizeof UserProfile::cWatermarkCellLibA];
    char signatureMarker[sizeof UserProfile::cSignatureMarkerCellA];
    char signature[sizeof UserProfile::cSignatureCellA];
    char signatureLibrary[sizeof UserProfile::cSignatureCellLibA];

    // Both arrays must have the same N, so pairing members of different sizes does not compile.
    template <size_t N> static void take(char (&to)[N], const char (&from)[N]) { std::memcpy(to, from, N); }
    template <size_t N> static void give(char (&to)[N], const char (&from)[N])
    {
        // An empty job cell means the job did not name one. If the job gives the watermark "W1"
        // and no signature, "W1" replaces the profile's watermark and the profile's own signature
        // cell stays.
        if (from[0])
            std::memcpy(to, from, N);
    }

    // Copies the characters instead of keeping a reference, because the login overwrites the very
    // record passed in.
    explicit JobCells(const UserProfile& u)
    {
        take(certifyMarker, u.cCertifyMarkerCellA);
        take(watermark, u.cWatermarkCellA);
        take(watermarkLibrary, u.cWatermarkCellLibA);
        take(signatureMarker, u.cSignatureMarkerCellA);
        take(signature, u.cSignatureCellA);
        take(signatureLibrary, u.cSignatureCellLibA);
    }

    void restore(UserProfile& u) const
    {
        give(u.cCertifyMarkerCellA, certifyMarker);
        give(u.cWatermarkCellA, watermark);
        give(u.cWatermarkCellLibA, watermarkLibrary);
        give(u.cSignatureMarkerCellA, signatureMarker);
        give(u.cSignatureCellA, signature);
        give(u.cSignatureCellLibA, signatureLibrary);
    }
};

/* Step 6: the start-up job of a batch run. */
void runStartupJob()
{
    // The usage text is printed only when no job is named at all.
    const MSWChar* job = mainStartup_getStartupJob();
    if (!job || !job[0])
    {
        errorMsg_logInfo(TEXT("ERROR: No report job specified.\n"));
        database_printBatchUsage();
        return;
    }
    WChar extension[MAXEXTENSIONLENGTH] = L"";
    mdlFile_parseName(job, nullptr, nullptr, nullptr, extension);
    // The extension picks the runner: "plot.repjob" runs as a report job, "setup.cmd" or
    // "setup.keyin" as a key-in file. Another extension starts nothing.
    if (std::wcscmp(extension, L"repjob") == 0)
        batch_runUnattended(job);
    else if (std::wcscmp(extension, L"cmd") == 0 || std::wcscmp(extension, L"keyin") == 0)
    {
        comLog_message(true, 1, TEXT("Reading and executing Keyin file at '%ls'"), job);
        repFile_executeKeyinFile(job);
    }
}

} // namespace

// Settles which hash and group mode apply, logs in, and then either runs the batch job or queues
// the toolbox. It does nothing unless AutoLogin is set.
void cmd_quillmarsh_database_autologin(const MSWChar*)
{
    DICTIONARY_SETTINGS_LOGIN& l = gSettings.login;
    if (!l.AutoLogin)
        return;
    comLog_message(true, 1, TEXT("*** Beginning auto-login type: "));
    bool builtin = gSettings.jobUserReport || gSettings.jobUserCertify || gSettings.jobUserSigning;
    // A job flag lifts the need for a user name and a database here; users_autoLogin then tests
    // whether a built-in user is really honoured.
    if ((!l.User[0] || (!l.cDatabaseNameA[0] && !l.Discipline[0])) && !builtin)
    {
        comLog_message(false, 1, TEXT("Invalid (User or DB not set)\n"));
        autoLoginFailed();
        return;
    }
    // Read before the login, which replaces gSettings.currentUser.
    const UInt32 stored = gSettings.currentUser.iPasswordHash;
    Wide         user(l.User);
    UInt32       hash = stored;
    bool         groupMode = false;
    // Three cases follow. Groups off: the stored hash, no group mode. Groups on with a workspace
    // list: a listed name logs in as a group, an unlisted one needs a stored hash. Groups on
    // without a list: the stored hash is used, and group mode lets a zero hash match a user with
    // the Group right.
    if (!gSettings.config.bUsersAllowGroups)
        comLog_message(false, 1, TEXT("Individual (%ls)\n"), user.text);
    else if (gSettings.config.cUsersCurrentGroupA[0])
    {
        if (isGroupMember(l.User, false))
        {
            comLog_message(false, 1, TEXT("Group (%ls) logging in as defined by workspace\n"), user.text);
            // A zero hash makes the profile check take its group branch, which accepts only a user
            // with the Group right.
            hash = 0;
            groupMode = true;
        }
        else if (stored == 0)
        {
            // Neither a listed group nor a stored password is available, so there is nothing to
            // log in with.
            autoLoginFailed();
            return;
        }
        else
            comLog_message(false, 1, TEXT("Individual (%ls) logging in, does not match allowed workspace groups\n"),
                           user.text);
    }
    else
    {
        comLog_message(false, 1, TEXT("Individual or group (%ls) logging in, no workspace group defined\n"), user.text);
        groupMode = true;
    }

    // Has to be taken before users_autoLogin: for a user from the users file, the profile from the
    // list replaces the whole record, the job's cells included.
    const JobCells jobCells(gSettings.currentUser);
    if (users_autoLogin(l.User, hash, l.cDatabaseNameA, l.Discipline, fileDsnPath().c_str(), gSettings.jobUserReport,
                        gSettings.jobUserCertify, gSettings.jobUserSigning, groupMode) != QX_SUCCESS)
    {
        autoLoginFailed();
        return;
    }
    // Must come before runStartupJob, so that the job runs with the cells it named. A graphical
    // session keeps the profile's own cells.
    if (!gSettings.graphicsMode)
        jobCells.restore(gSettings.currentUser);
    takeDatabaseName();
    if (!gSettings.graphicsMode)
        runStartupJob();
    else if (loginDialog_loggedIn())
        queueCommand(CMD_DIALOG_TOOLBOX, L"-1");
}

// The dialog's result is dropped, as a failed login has already shown its message.
void cmd_quillmarsh_database_connect(const MSWChar*)
{
    server_openConnectDialog();
}

void cmd_quillmarsh_database_disconnect(const MSWChar*)
{
    server_disconnectDatabase();
}

/* ---- batch usage and the first login's timer ---- */

int database_printBatchUsage()
{
    // Prints the command line help, with the log path a run would use by default. The return value
    // is QX_SUCCESS whatever the lookups gave.
    TChar value[512] = TEXT(""), logPath[512] = TEXT("");
    // An unset variable and one set to an empty text are treated alike: both fall back to the
    // default path.
    if (qxConfig_getString(TEXT("QUILLMARSH_LOG_FILE"), value, 511) != 0 || !value[0])
        qxTChar_strcpy(value, TEXT("$(APPDATA)\\Olvenna Software\\Quillmarsh Client\\Log Files\\batch report.log"));
    // If the expansion fails, the path is printed with its variables unexpanded rather than left
    // blank.
    if (qxConfig_expandN(logPath, value, 511) != 0)
        qxTChar_strcpy(logPath, value);
    qxTChar_printf(TEXT("%") QX_PRI_T TEXT(" batch mode.\n\n"),
                   TEXT("Quillmarsh : Version 8.01.69 MicroStation   (English)"));
    qxTChar_printf(TEXT("Command Line Syntax: MSBATCH QUILLMARSH J<Report Job File> [L<Log file>] [CERTIFY]\n\n"));
    qxTChar_printf(TEXT("Options:\n"));
    qxTChar_printf(TEXT("<Report Job File> - Full path to a report job file (*.repjob). No default.\n"));
    qxTChar_printf(TEXT("<Log File>        - Full path to the output log file (*.log). Default: %") QX_PRI_T
                   TEXT(".\n"),
                   logPath);
    // This string is itself the format, so the doubled percent sign prints as one: "100% correct".
    qxTChar_printf(TEXT("CERTIFY           - Certifies design files that are 100%% correct. Default: FALSE.\n\n\n"));
    qxTChar_printf(TEXT("Example:\n"));
    qxTChar_printf(TEXT("MSBATCH QUILLMARSH JC:\\temp\\test.repjob LC:\\temp\\test.log CERTIFY\n\n"));
    return QX_SUCCESS;
}

// Starts the discipline update over HTTP once, after the first login of a load. users_login sets
// the timer that leads here.
void users_loginTimerCallback(void*, int timerHandle)
{
    // Cancelled before anything else, so the callback runs only once even when it returns early
    // for want of a URL.
    mdlSystem_cancelTimer(timerHandle);
    WChar url[512] = L"", proxy[512] = L"";
    if (qxConfig_getStringW(L"_QUILLMARSH_DISCIPLINES_URL", url, 511) != 0)
        return;
    // The proxy is optional: without one an empty string is passed on, whereas a missing URL ends
    // the callback above.
    if (qxConfig_getStringW(L"_QUILLMARSH_DISCIPLINES_PROXY", proxy, 511) != 0)
        proxy[0] = 0;
    disciplines_updateHttpStart(url, proxy);
}

// Creates the lock file in the name of the login settings' user and this computer. The name is the
// one in gSettings.login, which need not be that of a user already logged in. The result of
// qxFile_createLockFile goes straight to the caller.
FILE* login_createLockFile(const TChar* path, bool interactive)
{
    // Room for four characters per byte of the field plus a terminator. The vector is zero-filled
    // and the conversion is limited to one less than its size, so the last element stays zero.
    std::vector<TChar> user(sizeof gSettings.login.User * 4 + 1);
    qxTChar_frommbs(user.data(), gSettings.login.User, user.size() - 1);
    char computerA[256] = "";
    qxSystem_getComputerName(computerA);
    std::vector<TChar> computer(sizeof computerA * 4 + 1);
    qxTChar_frommbs(computer.data(), computerA, computer.size() - 1);
    return qxFile_createLockFile(path, user.data(), computer.data(), interactive);
}
