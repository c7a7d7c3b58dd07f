/* Loading a discipline of the active standard. */
#pragma once

struct UserProfile;

/* Makes the named discipline the loaded one for the user. Not available in this version:
   logs so and gives QX_ERROR. */
int disciplines_load(const wchar_t* name, UserProfile* user);

/* Reads _QUILLMARSH_DISCIPLINES_DIR (expanded, quotes trimmed, at most 255 characters)
   into gSettings.config.cDisciplinesDirW, the one folder every store and dialog takes the
   disciplines from; empty when the variable is undefined. */
void discipline_readDisciplinesDir();

/* Reads _QUILLMARSH_DISCIPLINES_DIR into the disciplines folder and the
   _QUILLMARSH_REPORT_FILEDSN_DIR and _QUILLMARSH_FILEDSN_DIR file lists again. */
void discipline_rereadConfigVariables();

/* The open discipline manager (dialog 58) rebuilt and updated. Not available in this
   version: both log so. */
void disciplineDialog_refreshManager();
void disciplineDialog_updateMgr();
