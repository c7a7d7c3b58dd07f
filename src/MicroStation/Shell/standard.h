/* CAD standards: one folder per standard in the standards folder
   (gSettings.config.cStandardsDirW, from QUILLMARSH_STANDARDS_DIR). */
#pragma once
#include "mdlSystem.h"

/* The number of sub-folders of the folder (macros expanded); 0 for no folder, an empty
   one or one that does not exist. */
int  standard_countStandards(const wchar_t* folder);

/* True when the standards folder holds a folder of that name; false for a name that fails
   disciplines_isSafeName, or while no standards folder is known. */
bool standard_dirExists(const wchar_t* name);

/* Makes the standard active: stores the name (at most 255 characters), defines
   QUILLMARSH_STANDARD_NAME unless the name is a picker entry ("[New...]", "[Edit...]"),
   and reads the disciplines folder and the File DSN search path again, as both follow
   the standard. 0, or QX_ERROR for no name or an empty one. */
int  standard_setActive(const wchar_t* name);

struct ListModel;
struct DialogItemMessage;

/* Creates the standard's folder in the standards folder. QX_ERROR (after the "already
   exists" box) when it exists; while creating fails the user is asked to retry, and Cancel
   gives the creation's status. 0 on success. */
int  standard_createFolder(const wchar_t* name);

/* The list of standards: one row per sub-folder of the folder (its whole name), or, with no
   sub-folder, one row of the extra text; with an extra text only rows equal to one of its
   ","-members (any case) are kept. Each row has icon 39177; the row equal to *selected (any
   case) is bold. selected (256 characters, may be null) is searched when the list does not
   hold exactly one row; with exactly one row or no match, the first row's name is written
   back. The holder's earlier list is destroyed. rowCount may be null. 0, or QX_ERROR for no
   holder or a list that cannot be made. */
int  standard_buildListModel(ListModel** holder, const wchar_t* folder, const wchar_t* extra, wchar_t* selected,
                             int unused1, int unused2, int* rowCount);

/* The active standard's name (8-bit) while a user is logged in, else null. */
const char* standard_getLoggedInName();

/* Asks for a standard's name (at most 255 characters) until it is valid or the user
   cancels; after an invalid name the box opens again with the text as typed. The box's
   answer (ACTIONBUTTON_OK with the name in out); ACTIONBUTTON_OK at once without out. */
int  standard_promptForName(wchar_t* out, const wchar_t* initial);

/* The CAD Standards list box's hook: button states on synchronise and on a selection
   change. */
void standardHooks_listBox(DialogItemMessage* message);

/* The standard key-ins. */
void cmd_quillmarsh_standard_new(const MSWChar* unparsed);
void cmd_quillmarsh_standard_delete(const MSWChar* unparsed);
void cmd_quillmarsh_standard_edit(const MSWChar* unparsed);
void cmd_quillmarsh_standard_dialog(const MSWChar* unparsed);
void cmd_quillmarsh_standard_rename(const MSWChar* unparsed);
/* The wizard for a server without standards. */
void cmd_quillmarsh_standard_empty(const MSWChar* unparsed);
