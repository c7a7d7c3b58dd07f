/* Services the start-up calls whose modules are being written alongside it; each is
   declared as its module will declare it. */
#pragma once
#include "qxTypes.h"

/* The client installation: 0 when configured, 1 when the host must be restarted, QX_ERROR
   when the user declined or configuring failed. Numbered lines take *step. */
int  serverConfig_checkForClientInstall(void* ignored, Int32* step);
/* Brings the client program files up to date; QX_ERROR when nothing was done. */
int  serverSetup_checkForUpdates(bool force, Int32* step);
/* Reads a report job file into the report settings; QX_ERROR on failure. */
int  repFile_readReportJobFile(const wchar_t* path);

/* The menu file (511 characters) and its template (255) named by the variable; QX_ERROR
   always (callers ignore it). */
int  menu_getPath(char* menuPath, char* templatePath, const char* variable);
/* Takes the product out of the host's start-up application lists. */
int  menu_removeStartupVars();

/* The number of standards (sub-folders) in the folder; 0 for no folder. */
int  standard_countStandards(const wchar_t* folder);
/* True when the standards folder holds the standard's folder. */
bool standard_dirExists(const wchar_t* standard);
/* True when the disciplines folder holds the discipline's folder. */
bool disciplineFile_dirExists(const wchar_t* name);
