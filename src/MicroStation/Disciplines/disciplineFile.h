/* Files and folders of the disciplines of the active standard. */
#pragma once

/* True when the data folder of the named discipline exists: _QUILLMARSH_DISCIPLINE_DICT_DIR
   when defined (whatever the name), else the disciplines folder
   (gSettings.config.cDisciplinesDirW) joined with the name. False for no name or an empty
   one. */
bool disciplineFile_dirExists(const wchar_t* name);

/* The path (MAXFILELENGTH characters) of fileName.extension (no extension when null) in the
   logged-in discipline's folder: the disciplines folder joined with the login's discipline,
   whatever _QUILLMARSH_DISCIPLINE_DICT_DIR says. The folder is made when missing; when that
   fails the user is told and QX_ERROR given, with out filled all the same. QX_ERROR, with
   nothing made, for a null argument or while no disciplines folder is set (a relative path
   would land in the working folder). */
int disciplineFile_buildFileName(wchar_t* out, const wchar_t* fileName, const wchar_t* extension);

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
