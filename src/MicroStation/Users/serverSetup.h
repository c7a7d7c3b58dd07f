/* Names of the client's and the server's configuration files. */
#pragma once

/* Folder variables of the client and the server installations. */
#define SERVERSETUP_CLIENT_DIR_VAR       "QUILLMARSH_CLIENT_DIR"
#define SERVERSETUP_SERVER_DIR_VAR       "QUILLMARSH_SERVER_DIR"
#define SERVERSETUP_CURRENT_PLATFORM_VAR "QUILLMARSH_CURRENT_PLATFORM"

/* Longest path these helpers write, without the terminator. */
#define SERVERSETUP_MAX_PATH 255

/* The client configuration file of clientDir (at most 254 characters used, a separator
   added), or of QUILLMARSH_CLIENT_DIR when clientDir is null, expanded; out holds
   SERVERSETUP_MAX_PATH + 1 characters. Always 0. */
int serverSetup_getClientConfigFile(char* out, const char* clientDir);
/* The server configuration file called name, unexpanded: below $(dirVariable) while that
   variable is defined, else below dir; out holds SERVERSETUP_MAX_PATH + 1 characters.
   Always 0. */
int serverSetup_getDefaultServerConfigFile(char* out, const char* dirVariable, const char* dir, const char* name);
