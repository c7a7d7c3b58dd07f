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

#include "disciplineConvert.h"
#include "mdlStringList.h"

/* the copy-from choice of the new-discipline dialog that stands for the administration
   configuration file */
#define DISCIPLINEFILE_DEFAULT_CONFIGURATION   L"<Default Configuration>"
#define DISCIPLINEFILE_DEFAULT_CONFIGURATION_A "<Default Configuration>"
/* the modal new-discipline dialog; it edits the name and copy-from texts of gSettings.dialog.disciplines */
#define DISCIPLINEFILE_DIALOGID_New 98

/* Operation modes: the disciplines of feature tables or the reporting disciplines. */
#define DISCIPLINEFILE_MODE_Tables  0
#define DISCIPLINEFILE_MODE_Reports 1

/* Makes the discipline folder targetFolder (a trailing separator allowed): with
   sourceFolder a copy of that folder tree, else an empty folder; with both configuration
   paths sourceCfg is first copied to targetCfg (an existing targetCfg only after the
   user agrees, box -13). A missing source folder or an existing target folder (box -119)
   or a missing sourceCfg (box -97) gives QX_ERROR; a failed copy or folder is asked about
   again until it works or the user cancels: the last attempt's status. QX_ERROR for a null
   target folder. */
int disciplineFile_copyByPaths(const wchar_t* targetFolder, const wchar_t* sourceFolder, const wchar_t* targetCfg,
                               const wchar_t* sourceCfg);
/* Copies the discipline fromName of the disciplines folder, with its configuration file,
   as newName (disciplineFile_copyByPaths). QX_ERROR for a name that fails
   disciplines_isSafeName or while no disciplines folder is set. */
int disciplineFile_copy(const wchar_t* newName, const wchar_t* fromName);

/* True when the folder chosen for an import and the standards folder or the disciplines
   folder are one, or one lies inside the other (compared without regard to case, either
   separator): the import would copy the destination into itself or a discipline onto
   itself. False for a null or empty folder. */
bool disciplineFile_importOverlaps(const wchar_t* chosen);

/* Deletes a discipline of the standard: mode 0 from the disciplines folder (its
   configuration file too), mode 1 from the report disciplines folder. Native (storage 1):
   the folder tree, after the question (box -13) when prompt is set, the counts told (box
   -97); a missing folder is reported and gives QX_ERROR. Database (0): its File DSN along
   the mode's File DSN search path renamed to the extension "renamed" (a declined retry
   returns the failure; a File DSN not found gives QX_ERROR silently). A configuration file
   found at the start and still there is then removed and that removal's status returned.
   QX_ERROR for a null name, one that fails disciplines_isSafeName (reported as not found),
   a declined question, another storage type or while the mode's folder is not set. */
int disciplineFile_delete(const wchar_t* standard, const wchar_t* name, int mode, int storageType, bool prompt);

/* Renames the discipline oldName (storage type 0 its File DSN, 1 its folder; mode as for
   delete) and, in mode 0, its configuration file. The user is asked for the name (pre-
   filled with newName, which holds 256 characters and receives the name typed) until a
   rename works (0), the name is unchanged (0) or the user cancels: the status of the
   last failed rename, else QX_ERROR. A name that fails disciplines_isSafeName is refused
   (box -13; OK asks again); a name taken by another folder or configuration file is
   refused (box -112; OK asks again) before anything is renamed. */
int disciplineFile_rename(wchar_t* newName, const wchar_t* oldName, int mode, int storageType);

/* Runs the new-discipline dialog (98; copyFromIn, when given, becomes its copy-from text)
   until it ends without OK or a valid name is given, then creates the discipline in
   folder: mode 1 an empty folder; mode 0 from the default configuration file defaultCfg
   ("<Default Configuration>") or as a copy of the chosen discipline, with its configuration
   file or, when it has none, the default one. On success (0) the
   dialog's texts are copied to name and, when given, copyFrom (256 bytes each, 8-bit).
   QX_ERROR for a null name or folder, or when nothing was created. */
int disciplineFile_promptForNew(char* name, char* copyFrom, const wchar_t* copyFromIn, const wchar_t* defaultCfg,
                                const wchar_t* folder, int mode);

/* Creates the configuration file cfgPath of the discipline name: the user picks the
   active configuration (the product's variables written), an existing file (file dialog)
   or the default configuration file; with the review toggle the preferences editor's
   command line is queued, or sent at once with synchronous. QX_ERROR for a null argument
   or a cancelled choice, else the writing's or copy's status. */
int disciplineFile_promptForNewConfig(const wchar_t* folder, const wchar_t* name, const wchar_t* cfgPath,
                                      bool synchronous);

/* Import lists of chosen files (host string lists of paths): dictionary files into the
   logged-in discipline's folder; File DSNs as disciplines (with convert each one's tables
   as a native discipline, else the File DSN copied beside the first File DSN of the search
   path); Access databases, each converted into a native discipline (a database that cannot
   be attached is skipped). The outcome is told (box -119, or -120 with failures or five or
   more files) and gives 0; when nothing was imported "Quillmarsh did not import
   anything." (box -97) and QX_ERROR (File DSNs: the last status). QX_ERROR for a null or
   empty list. */
int disciplineFile_importDICTStringList(StringList* files);
int disciplineFile_importDSNStringList(StringList* files, bool convert);
int disciplineFile_importMDBStringList(StringList* files);

/* The Discipline Settings pages have no storage in this system: QX_ERROR, nothing
   changed. */
int disciplineFile_saveChanges();

/* The first-run choice for a standard without disciplines (the key-in's argument is not
   used): nothing unless the standards folder holds the login's standard; then a new
   discipline, the demo discipline (copied from the server's samples, its design file
   copied into MS_DEF and opened when asked), File DSNs or Access databases of version 8.0
   or earlier, or discipline folders of 8.1 or later (none from inside the standards
   folder). The login's Discipline, Type and cDatabaseNameA follow the choice; the
   configuration is read again afterwards. */
void disciplineFile_promptForFirstDiscipline(const MSWChar* unparsed);
