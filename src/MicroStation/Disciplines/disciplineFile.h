/* Files and folders of the disciplines of the active standard. */
#pragma once

/* True when the data folder of the named discipline exists: _QUILLMARSH_DISCIPLINE_DICT_DIR
   when defined (whatever the name), else the disciplines folder
   (gSettings.config.cDisciplinesDirW) joined with the name. False for no name or an empty
   one. */
bool disciplineFile_dirExists(const wchar_t* name);
