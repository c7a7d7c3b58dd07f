/* Names of the client's and the server's configuration files, and the default folders of
   an installation. */
#pragma once
#include "qxTypes.h"
#include "mdlFile.h"

/* Folder variables of the client and the server installations. */
#define SERVERSETUP_CLIENT_DIR_VAR       "QUILLMARSH_CLIENT_DIR"
#define SERVERSETUP_SERVER_DIR_VAR       "QUILLMARSH_SERVER_DIR"
#define SERVERSETUP_CURRENT_PLATFORM_VAR "QUILLMARSH_CURRENT_PLATFORM"

/* Longest path these helpers write, without the terminator. */
#define SERVERSETUP_MAX_PATH 255

/* The expression expanded whole into out of SERVERSETUP_MAX_PATH + 1 characters; QX_ERROR
   (out empty) when it cannot be expanded or is longer (then logged). */
int serverSetup_expandPath(char* out, const char* expression);
/* The client configuration file of clientDir (a separator added), or of
   QUILLMARSH_CLIENT_DIR when clientDir is null, expanded; out holds SERVERSETUP_MAX_PATH + 1
   characters. 0; QX_ERROR (out empty) as serverSetup_expandPath. */
int serverSetup_getClientConfigFile(char* out, const char* clientDir);
/* The server configuration file called name, unexpanded: below $(dirVariable) while that
   variable is defined, else below dir; out holds SERVERSETUP_MAX_PATH + 1 characters.
   0 (also for a null out); QX_ERROR (out empty, logged) for a path longer than that. */
int serverSetup_getDefaultServerConfigFile(char* out, const char* dirVariable, const char* dir, const char* name);

/* The default folders, for the installation variables that cannot be read. Each always
   gives a folder and 0; they write '/' separators. */
/* The user's application data folder, else APPDATA, else the all-users folder; out holds
   MAX_PATH characters. */
int serverSetup_getDefaultUserAppDataPath(wchar_t* out);
/* The all-users application data folder, else ALLUSERSPROFILE joined with "Application
   Data", else the old fixed folder; out holds MAX_PATH characters. */
int serverSetup_getDefaultAllUsersAppDataPath(wchar_t* out);
/* The product's folder below Program Files (else ProgramFiles, else the fixed folder), with
   a trailing separator; out holds size characters with the terminator. */
int serverSetup_getDefaultQuillmarshPath(wchar_t* out, int size);
/* productPath with a trailing separator; out holds size characters with the terminator. */
int serverSetup_getDefaultServerPath(wchar_t* out, const wchar_t* productPath, int size);
/* The client folder below the user's application data, with a trailing separator; out
   holds size characters with the terminator. */
int serverSetup_getDefaultClientPath(wchar_t* out, int size);

/* The server menu file called name, unexpanded: "$(dirVariable)Menus/name.menu" while that
   variable is defined, else below dir; out holds SERVERSETUP_MAX_PATH + 1 characters.
   Statuses as serverSetup_getDefaultServerConfigFile. */
int serverSetup_getDefaultServerMenuFile(char* out, const char* dirVariable, const char* dir, const char* name);
/* The host's application configuration of the product, "$(_USTN_APPL)Quillmarsh.cfg"
   expanded; out holds SERVERSETUP_MAX_PATH + 1 characters. 0 (out empty when it cannot be
   expanded); QX_ERROR (out empty, logged) for a path longer than that. */
int serverSetup_getApplConfigFile(wchar_t* out);

/* ---- program folders and versions ----
   A version is the decimal name of a folder bin/<platform>/<version>/ below the server or
   the client folder; the platform is the host's format string. Outputs of these hold
   SERVERSETUP_MAX_VALUE + 1 characters. */
#define SERVERSETUP_MAX_VALUE 511

/* QUILLMARSH_SERVER_BIN_PATH when it names an existing folder (then QX_ERROR, the value
   stays in out: the folder is set by hand, nothing is derived); else serverDir's
   bin/<platform>/<version>/ with the version of _QUILLMARSH_SERVER_VERSION or the highest
   version folder there (left out when there is none), and that lookup's status. */
int serverSetup_getDefaultServerBinPath(wchar_t* out, const wchar_t* serverDir);
/* clientDir's bin/<platform>/<version>/ with the version of _QUILLMARSH_CLIENT_VERSION,
   else the highest version folder there (left out when there is none: QX_ERROR), at most
   SERVERSETUP_MAX_PATH characters. */
int serverSetup_getDefaultClientBinPath(wchar_t* out, const wchar_t* clientDir);
/* The variable's value; else the version of binPath when given; else the highest version
   in versionsFolder when given; else QX_ERROR. */
int serverSetup_getDefaultVersionName(wchar_t* out, const wchar_t* variable, const wchar_t* binPath,
                                      const wchar_t* versionsFolder);
/* The name of binPath's last folder (a trailing separator ignored); QX_ERROR when there is
   none. */
int serverSetup_getDefaultVersionNameFromBinPath(wchar_t* out, const wchar_t* binPath);
/* Among the sub-folders of folder, the largest number their names start with, as "%d";
   QX_ERROR when none is above 0. */
int serverSetup_getHighestVersionName(wchar_t* out, const wchar_t* folder);

/* Makes the host application file include the server's networked-workspace settings, then
   brings the client's program files up to the server's version (force: even when the
   versions match, if the client's update switch is on), logging with the running start-up
   step number (null: no numbered lines). 0 or the status of serverSetup_updateAppFiles;
   QX_ERROR when nothing was done or on failure. */
int serverSetup_checkForUpdates(bool force, Int32* step);
/* Whether the client's program files must be updated; logs one numbered line. */
bool serverSetup_isClientUpdateRequired(bool checkClientUpdates, bool force, Int32* step);
/* Copies the program files of the server's version (the last folder of serverBinPath) into
   the client's folder of that version, unless it already holds files, and rewrites the
   client version in clientConfigFile when it differed. Logged in its own section. 0, or
   QX_ERROR (or the copy's or the rewrite's status) when it failed or was skipped. */
int serverSetup_updateAppFiles(const wchar_t* serverBinPath, const wchar_t* clientBinPath,
                               const wchar_t* clientConfigFile, int ignored);
/* 0 when clientDir is an existing folder and serverDir is null or holds a folder "bin",
   else QX_ERROR. */
int serverSetup_verifyPaths(const wchar_t* clientDir, const wchar_t* serverDir);
/* The server version in use (at most 64 characters, blanks and double quotes removed) and
   the highest version installed beside serverBinPath; both hold 65 characters. QX_ERROR
   when either cannot be had. */
int serverSetup_getServerUpdateVersions(const wchar_t* serverBinPath, wchar_t* current, wchar_t* newest);
/* Whether the leading number of the version in use is below that of the newest. */
bool serverSetup_isServerUpdateRequired(const wchar_t* serverBinPath);

/* True when both are given and a is later than b (a later date, or a later time on a date
   not earlier) or their sizes differ: a is the newer copy to take. */
bool serverSetup_compareFileInfo(const findfileinfo* a, const findfileinfo* b);
