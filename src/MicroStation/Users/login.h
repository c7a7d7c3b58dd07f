/* Login, logout and auto-login: the login routine with its profile check, the auto-login
   of unattended and scripted starts, the connect, disconnect and auto-login key-ins, the
   batch usage text and the timer the first login starts. The modal login loop and the
   logout are declared in server.h. Login names and the login values are Windows-1252.
   Statuses: QX_SUCCESS or QX_ERROR. */
#pragma once
#include <cstdio>
#include "mdlTypes.h"
#include "qxTypes.h"

struct QXLIB_LINKEDLISTNODE;
struct UserProfile;

/* Finds the profile of login in list (first equal login, case-sensitive) and checks the
   hash: a non-zero hash must equal the profile's; 0 passes only for a group profile with
   groupLogin set. The profile is copied into out. Built-in batch users (a flag set, in a
   non-graphical run with _QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS on) skip the list and gain
   rights on out instead. A failure shows why (box -97) and gives QX_ERROR; out is then
   unchanged. */
int users_getUserProfile(QXLIB_LINKEDLISTNODE* list, UserProfile* out, const wchar_t* login, UInt32 passwordHash,
                         bool reportUser, bool certifyUser, bool signUser, bool groupLogin);

/* Logs the user in: checks the profile into the current user, then loads the native
   discipline (gSettings.login.Type 1) or attaches the database through the File DSN search
   path, the discipline's name standing in for an empty database name. A discipline or
   database outside the user's discipline lock is refused. Without a users file a graphical
   run makes the current user an administrator and queues the User Manager (QX_ERROR all
   the same). QX_ERROR leaves the login flags and the current user as they were. */
int users_login(const char* login, UInt32 passwordHash, const char* databaseName, const char* discipline,
                const wchar_t* fileDsnPath, bool reportUser, bool certifyUser, bool signUser, bool groupLogin);
/* users_login, or QX_ERROR without calling it for an empty login or when both the
   database name and the discipline are empty, unless a built-in batch user is honoured. */
int users_autoLogin(const char* login, UInt32 passwordHash, const char* databaseName, const char* discipline,
                    const wchar_t* fileDsnPath, bool reportUser, bool certifyUser, bool signUser, bool groupLogin);

/* Prints the usage text of batch mode to standard output. 0. */
int database_printBatchUsage();

/* The one-shot timer of the first login: cancels itself and starts the discipline update
   when _QUILLMARSH_DISCIPLINES_URL is defined. */
void users_loginTimerCallback(void* arg, int timerHandle);

/* Called at each load of the add-in: the next successful login is the first. */
void login_initialise();
/* True while the login dialog's disconnect button is handled: the logout then opens the
   login loop again. */
bool login_isReopenRequested();

/* The gate of a command that needs a logged-in user: true when logged in, or after a login
   through the login loop in a graphical run. A non-graphical run asks nothing: it logs why
   no user is logged in, naming the login it lacks, and gives false. */
bool login_requireLogin();

/* The lock file at path (tables, mailboxes) taken for the current login on this computer;
   null when another holds it (interactive: the user is asked as the lock file asks). */
FILE* login_createLockFile(const TChar* path, bool interactive);

/* The key-ins: the auto-login (text unused), the login loop and the logout. */
void cmd_quillmarsh_database_autologin(const MSWChar* unparsed);
void cmd_quillmarsh_database_connect(const MSWChar* unparsed);
void cmd_quillmarsh_database_disconnect(const MSWChar* unparsed);
