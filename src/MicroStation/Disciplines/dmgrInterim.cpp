/* Stand-ins for file operations that are not available in this version: each logs so and
   gives QX_ERROR. */
#include "disciplineFile.h"
#include "mainUtility.h"

// Ignores its arguments and touches no file: QX_ERROR here means nothing was deleted.
int disciplineFile_delete(const wchar_t*, const wchar_t*, int, int, bool)
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_delete"));
    return QX_ERROR;
}

// The writable name is left as it was passed.
int disciplineFile_rename(wchar_t*, const wchar_t*, int, int)
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_rename"));
    return QX_ERROR;
}

// Neither char buffer is written, so a caller must go by the status before reading them.
int disciplineFile_promptForNew(char*, char*, const wchar_t*, const wchar_t*, const wchar_t*, int)
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_promptForNew"));
    return QX_ERROR;
}

int disciplineFile_promptForNewConfig(const wchar_t*, const wchar_t*, const wchar_t*, bool)
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_promptForNewConfig"));
    return QX_ERROR;
}

// No prompt is shown.
int disciplineFile_saveChanges()
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_saveChanges"));
    return QX_ERROR;
}

int disciplineConvert_fromDatabase(const wchar_t*, const wchar_t*, const wchar_t*)
{
    mainUtility_logNotAvailable(TEXT("disciplineConvert_fromDatabase"));
    return QX_ERROR;
}
