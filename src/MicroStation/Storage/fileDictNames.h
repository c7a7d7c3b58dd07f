/* Inside the discipline-folder store: table names as file names and the folders they lie in. */
#pragma once
#include <string>
#include <vector>
#include "qxTypes.h"

/* a stored 8-bit name (Windows-1252) as wide text */
std::wstring fileDict_wideName(const char* name);
/* false, with a log line, for a wide table name that cannot name a file */
bool fileDict_isSafeName(const wchar_t* name);
/* the active folder of the discipline (the login's when null) under the disciplines
   folder (_QUILLMARSH_DISCIPLINES_DIR's when null), written with '/'; empty for a
   discipline name that cannot name a folder */
std::wstring fileDict_disciplineFolder(const wchar_t* disciplinesDir, const wchar_t* disciplineName);
/* every "*.dict" of the folder, by name without extension, in the order found; none for
   an empty folder */
std::vector<std::wstring> fileDict_findTables(const std::wstring& folder);
/* The table's cache file (path: MAXFILELENGTH) of the login's user and storage mode; the
   folders made with create. 0 when the file exists; QX_ERROR when it does not, and for a
   name that cannot name a file (path then stays unwritten). */
int fileDict_tableCachePath(wchar_t* path, const wchar_t* databaseName, const wchar_t* disciplineName,
                            const wchar_t* tableName, bool create);
/* wide text as the flavour's TChar text */
std::basic_string<TChar> fileDict_tText(const std::wstring& wide);
