/* Files and folders of the disciplines of the active standard. */
#pragma once

#include "qxTypes.h"

struct QXLIB_LINKEDLISTNODE;

/* True when the data folder of the named discipline exists: _QUILLMARSH_DISCIPLINE_DICT_DIR
   when defined (whatever the name), else the disciplines folder
   (gSettings.config.cDisciplinesDirW) joined with the name. False for a null name or one
   that fails disciplines_isSafeName. */
bool disciplineFile_dirExists(const wchar_t* name);

/* The path (MAXFILELENGTH characters) of fileName.extension (no extension when null) in the
   logged-in discipline's folder: the disciplines folder joined with the login's discipline,
   whatever _QUILLMARSH_DISCIPLINE_DICT_DIR says. The folder is made when missing; when that
   fails the user is told (box -119) and QX_ERROR given, with out filled all the same.
   QX_ERROR, with out empty and nothing made, for a null argument, while no disciplines
   folder is set (a relative path would land in the working folder) or for a login
   discipline that fails disciplines_isSafeName. */
int disciplineFile_buildFileName(wchar_t* out, const wchar_t* fileName, const wchar_t* extension);

/* True when the file disciplineFile_buildFileName gives exists. */
bool disciplineFile_find(const wchar_t* fileName, const wchar_t* extension);

/* The path (MAXFILELENGTH characters) of fileName.extension in the reporting discipline
   gSettings.dialog.report.cDatabaseNameA: in the report disciplines folder (0), or with
   toTemporaryFolder in "Olvenna Software/Reports/<name>/" of the user's temporary folder
   (that lookup's status). QX_ERROR, out empty, for a null out or file name, a reporting
   discipline that fails disciplines_isSafeName or, outside the temporary folder, while no
   report disciplines folder is set. */
int disciplineFile_buildReportFileName(wchar_t* out, const wchar_t* fileName, const wchar_t* extension,
                                       bool toTemporaryFolder);

/* Loads <folder>/<name>.cfg. A file there is processed as a configuration file at the
   application level and every product variable read again (0), or, when the host fails,
   a warning (box -119) and the host's status with the old values in force. A missing file
   gives QX_ERROR, except to an administrator who has not switched the prompt off, who is
   offered (graphical runs, when the administration configuration file exists) to create
   one: the creation's status. QX_ERROR for a null argument, an empty folder or a name that
   fails disciplines_isSafeName. */
int disciplineFile_processCfgFile(const wchar_t* folder, const wchar_t* name);

/* List-search predicate: the 8-bit text at the start of the entry equals the name
   (Windows-1252, case-sensitive). False for a null argument. */
bool disciplineFile_matchName(const char* entry, const wchar_t* name);
/* True when an entry of the list (8-bit texts) matches the name by
   disciplineFile_matchName; false for a null argument. */
bool disciplineFile_getUnique(const char* name, QXLIB_LINKEDLISTNODE* list);

/* Makes the folder name in folder (an empty discipline); with copyFrom and extension the
   file copyFrom.extension of folder is first copied to name.cfg there. A folder or
   configuration file that exists already, or a missing source, is reported (box -119) and
   gives QX_ERROR; a failed copy or folder is asked about again (box -112) until it works
   or the user cancels: the last attempt's status. QX_ERROR for a null name or a name
   (or copyFrom) that fails disciplines_isSafeName. */
int disciplineFile_createNewEmpty(const wchar_t* name, const wchar_t* copyFrom, const wchar_t* extension,
                                  const wchar_t* folder);

#include "mdlStringList.h"

/* Asks for a new discipline's name and creates the discipline (its folder and a
   configuration file from defaultConfig) in the disciplines folder. Not available in this
   version: logs so and gives QX_ERROR. */
int disciplineFile_promptForNew(wchar_t* name, const wchar_t* text1, const wchar_t* text2, const char* defaultConfig,
                                const wchar_t* disciplinesDir, bool ask);
/* Asks how to create the discipline's configuration file. Not available in this version:
   logs so and gives QX_ERROR. */
int disciplineFile_promptForNewConfig(void* disciplines, const wchar_t* name, const char* configFile, bool ask);
/* Imports chosen File DSNs (with the upgrade switch), Access databases or dictionary files
   as disciplines. Not available in this version: each logs so and gives QX_ERROR. */
int disciplineFile_importDSNStringList(StringListP files, bool upgrade);
int disciplineFile_importMDBStringList(StringListP files);
int disciplineFile_importDICTStringList(StringListP files);

/* The first-run choice for a standard without disciplines (the text is the key-in's
   argument). Not available in this version: logs so. */
void disciplineFile_promptForFirstDiscipline(const MSWChar* unparsed);

/* ---- the file operations the discipline manager calls ---- */
/* Deletes the discipline name (mode 0 feature tables, 1 reporting; storage type 0 a File
   DSN, 1 a folder), asking first with prompt. 0 or QX_ERROR. */
int disciplineFile_delete(const wchar_t* standard, const wchar_t* name, int mode, int storageType, bool prompt);
/* Asks for a new name (newName in and out) and renames the discipline. 0 or QX_ERROR. */
int disciplineFile_rename(wchar_t* newName, const wchar_t* oldName, int mode, int storageType);
/* Runs the new-discipline dialog and creates the discipline in folder; on success the
   chosen name and copy-from texts are copied to name and copyFrom. 0 or QX_ERROR. */
int disciplineFile_promptForNew(char* name, char* copyFrom, const wchar_t* copyFromIn, const wchar_t* defaultCfg,
                                const wchar_t* folder, int mode);
/* Creates the configuration file cfgPath of the discipline name. 0 or QX_ERROR. */
int disciplineFile_promptForNewConfig(const wchar_t* folder, const wchar_t* name, const wchar_t* cfgPath,
                                      bool synchronous);
/* Saving the discipline settings is not provided: QX_ERROR, nothing changed. */
int disciplineFile_saveChanges();
/* Writes every feature table of the database as a dictionary file in targetFolder. */
int disciplineConvert_fromDatabase(const wchar_t* dsnName, const wchar_t* dsnPath, const wchar_t* targetFolder);
