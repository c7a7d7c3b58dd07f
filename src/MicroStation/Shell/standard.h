/* CAD standards: one folder per standard in the standards folder
   (gSettings.config.cStandardsDirW, from QUILLMARSH_STANDARDS_DIR). */
#pragma once

/* The number of sub-folders of the folder (macros expanded); 0 for no folder, an empty
   one or one that does not exist. */
int  standard_countStandards(const wchar_t* folder);

/* True when the standards folder holds a folder of that name; false for no name, an
   empty one, or while no standards folder is known. */
bool standard_dirExists(const wchar_t* name);

/* Makes the standard active: stores the name (at most 255 characters), defines
   QUILLMARSH_STANDARD_NAME unless the name is a picker entry ("[New...]", "[Edit...]"),
   and reads the disciplines folder and the File DSN search path again, as both follow
   the standard. 0, or QX_ERROR for no name or an empty one. */
int  standard_setActive(const wchar_t* name);
