/* Disciplines of the active standard: the one check of a standard's or a discipline's name
   before it is joined into a path, the folders, the two storage types, the list model every
   discipline combo and list box shows, and loading a discipline. Status 0 or QX_ERROR. */
#pragma once
#include "qxTypes.h"

struct ListModel;
struct UserProfile;

/* the name that stands for no discipline; never loaded */
#define DISCIPLINES_NO_DISCIPLINE      L"[No Discipline]"
#define DISCIPLINES_NO_DISCIPLINE_A    "[No Discipline]"
/* icons of column 0 of the list model (resource type 'Icon') */
#define DISCIPLINES_ICON_NATIVE        39157
#define DISCIPLINES_ICON_DATABASE      39158
/* texts of the storage types of column 1 */
#define DISCIPLINES_TYPE_NATIVE_TEXT   L"Native"
#define DISCIPLINES_TYPE_DATABASE_TEXT L"Database"
/* the folder of the active discipline's data files, when defined */
#define DISCIPLINES_DICT_DIR_VAR       L"_QUILLMARSH_DISCIPLINE_DICT_DIR"
/* the name of the last loaded discipline (host user level) */
#define DISCIPLINES_CURRENT_VAR        L"QUILLMARSH_CURRENT_DISCIPLINE"

/* True when the name may be joined into a path as one folder or file name: not null, not
   empty, not "." or "..", no separator, no control character, none of the characters
   qxFile_containsIllegalChars refuses, no closing '.' or blank (Windows drops them) and no
   device's name ("NUL", "CON.txt", "COM1.xml"). Every standard's and discipline's name goes through
   this before a path is built from it; a name that fails names a missing folder. */
bool disciplines_isSafeName(const wchar_t* name);

/* True for the name of a folder an install keeps beside a discipline while it works (its
   stage "~<hash>.new", the installed folder set aside "~<hash>.old", and an earlier
   install's "~<name>.unpacking" and "~<name>.replaced", numbered or not): never a
   discipline, never listed or read as one. */
bool disciplines_isInstallScratch(const wchar_t* name);

/* The disciplines folder for browsing: the raw value of _QUILLMARSH_DISCIPLINES_DIR (quotes
   removed), else "$(QUILLMARSH_SERVER_DIR)\Standards\<standards>\Disciplines\" with the
   standards of the profile the User Manager edits, expanded; out holds MAXDIRLENGTH
   characters. QX_ERROR for a null out, for a standard's name that fails
   disciplines_isSafeName (out empty), or the expansion's status. */
int disciplines_getDefaultDir(wchar_t* out);

/* The data folder of a discipline (out holds MAXDIRLENGTH characters):
   _QUILLMARSH_DISCIPLINE_DICT_DIR when defined, else folder joined with name. QX_ERROR,
   with out empty, for a null out, a name that fails disciplines_isSafeName or a joined
   folder out cannot hold (logged). */
int disciplines_getActiveDir(wchar_t* out, const wchar_t* folder, const wchar_t* name);

/* 0 (database) for exactly "Database", else 1 (native), null included. */
int disciplines_getStorageTypeFromName(const wchar_t* text);
/* The storage type of column 1 of the row; -1 for a null model, a missing row or a cell
   without text. */
int disciplines_getStorageTypeFromListModelRow(ListModel* model, int row);

/* Builds the two-column list model of disciplines into *model (an old model is destroyed):
   the sub-folders of folder (8-bit, Windows-1252, null or empty: none) by their whole
   names, but for an install's (disciplines_isInstallScratch), as native rows, then the File
   DSNs of the ';'-separated search path fileDsnPath (null: none) as database rows, both cut
   to the ','-separated lockedList when it is not empty; with no sub-folder and a lock, one
   native row holds the locked list's text. activeName (in and out, 256 bytes, may be null)
   is found ignoring case, else becomes the first File DSN when it was empty, or row 0 when
   it is not found or the list has one row; *activeType (may be null) follows it.
   noDisciplineName is not consulted. Both kinds disabled: box -119 and QX_ERROR without a
   model. QX_ERROR for a null model or when neither part could be listed, else 0. */
int disciplines_buildListModel(ListModel** model, const char* folder, const char* lockedList, char* activeName,
                               int* activeType, const char* noDisciplineName, const wchar_t* fileDsnPath);

/* Makes the named discipline the loaded one: checks it against the user's discipline lock
   (box -97 when it is not allowed), defines QUILLMARSH_CURRENT_DISCIPLINE, processes the
   discipline's configuration file, reads the weightings again and keeps the file's path in
   gSettings.disciplineCfgFileA. The caller sets the login's Discipline and Type. QX_ERROR,
   with nothing defined, for a null argument, "[No Discipline]", a name that fails
   disciplines_isSafeName or a name outside the lock; else 0 whatever the configuration
   file gave. */
int disciplines_load(const wchar_t* name, UserProfile* user);

/* Reads _QUILLMARSH_DISCIPLINES_DIR (expanded, quotes trimmed, at most 255 characters)
   into gSettings.config.cDisciplinesDirW, the one folder every store and dialog takes the
   disciplines from; empty when the variable is undefined. */
void discipline_readDisciplinesDir();

/* Reads _QUILLMARSH_DISCIPLINES_DIR into the disciplines folder and the
   _QUILLMARSH_REPORT_FILEDSN_DIR and _QUILLMARSH_FILEDSN_DIR file lists again. */
void discipline_rereadConfigVariables();

