/* Feature tables of a native discipline folder and their per-user cache copies. */
#include "fileDict.h"
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include "errorMsg.h"
#include "fDict.h"
#include "featureTables.h"
#include "mainSettings.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxTChar.h"

#define CACHE_EXTENSION L"DICT"

/* ---- names and folders ---- */

/* a login field or table name (Windows-1252) as wide text */
template <size_t N> static std::wstring wideOf(const char (&field)[N])
{
    WChar text[N];
    qxData_wideFromCp1252Field(text, N, field, N);
    return text;
}

static std::wstring wideOf(const char* name)
{
    std::wstring text(std::strlen(name) + 1, L'\0');
    qxData_wideFromCp1252Field(text.data(), text.size(), name, text.size());
    return text.c_str();
}

/* a wide table name that may become a file name */
static bool isSafeName(const wchar_t* name)
{
    char name8[MAXFILELENGTH];
    qxData_wideToCp1252Field(name8, sizeof name8, name ? name : L"");
    return featureTable_isSafeTableName(name8);
}

static std::basic_string<TChar> textOf(const std::wstring& wide)
{
    std::basic_string<TChar> text(4 * wide.size() + 1, TChar(0));
    qxTChar_fromwcs(text.data(), wide.c_str(), text.size() - 1);
    return text.c_str();
}

/* the active folder of a discipline; the login's when none is given */
static std::wstring disciplineFolder(const wchar_t* disciplineName)
{
    std::wstring discipline = disciplineName ? std::wstring(disciplineName) : wideOf(gSettings.login.Discipline);
    wchar_t folder[MAXDIRLENGTH] = {};
    disciplines_getActiveDir(folder, gSettings.standardsDir, discipline.c_str());
    std::wstring path = folder;
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    return path;
}

/* tableName.dict in the discipline's active folder */
static std::wstring dictionaryPath(const wchar_t* disciplineName, const std::wstring& tableName)
{
    return disciplineFolder(disciplineName) + L"/" + tableName + L".dict";
}

/* ---- cache maintenance ---- */

int fileDict_deleteCache(const wchar_t* userName, const wchar_t* databaseName, const wchar_t* disciplineName,
                         int storageMode, const wchar_t* tableName, bool tell)
{
    if (!isSafeName(tableName))
        return QX_ERROR;
    wchar_t path[MAXFILELENGTH];
    if (fDict_getCachePath(path, userName, databaseName, disciplineName, storageMode, tableName, CACHE_EXTENSION,
                           false) != QX_SUCCESS)
        return QX_ERROR;
    int status = qxFile_remove(textOf(path).c_str(), QXFILE_FIND_FILES, false, nullptr, nullptr);
    if (status == QX_SUCCESS && tell)
        errorMsg_logMessageV(-119, 1, false, TEXT("The following Cache File was deleted: \n %ls"), path);
    return status == QX_SUCCESS ? QX_SUCCESS : QX_ERROR;
}

int fileDict_deleteCacheByTableList(const TChar* /*list*/, const TChar* tableName, int /*index*/, va_list args)
{
    const wchar_t* userName = va_arg(args, const wchar_t*);
    const wchar_t* databaseName = va_arg(args, const wchar_t*);
    int tell = va_arg(args, int);
    if (!tableName)
        return 0;
    std::wstring table(qxTChar_strlen(tableName) + 1, L'\0');
    qxTChar_towcs(table.data(), tableName, table.size());
    table = table.c_str();
    size_t first = table.find_first_not_of(L" \t"), last = table.find_last_not_of(L" \t");
    if (first == std::wstring::npos)
        return 0;
    table = table.substr(first, last - first + 1);
    fileDict_deleteCache(userName, databaseName, nullptr, gSettings.login.Type, table.c_str(), tell != 0);
    return 0;
}

int fileDict_deleteAllCacheFiles()
{
    wchar_t folder[MAXFILELENGTH];
    std::wstring user = wideOf(gSettings.login.User);
    if (fDict_getCachePath(folder, user.c_str(), nullptr, nullptr, gSettings.login.Type, nullptr, nullptr, false) !=
        QX_SUCCESS)
        return QX_ERROR;
    std::basic_string<TChar> path = textOf(folder);
    qxFile_stripLastDirSeparator(path.data());
    int files = 0, folders = 0;
    int status = qxFile_remove(path.c_str(), QXFILE_FIND_FOLDERS, false, &files, &folders);
    if (status == QX_SUCCESS)
        errorMsg_logMessageV(-119, 1, false,
                             TEXT("Deleted %d cache files and %d folders in:\n '%ls'.\n\nFeature tables and cell "
                                  "library information will now be re-read on demand."),
                             files, folders, folder);
    else if (files + folders > 0)
        errorMsg_logMessageV(-119, 1, false,
                             TEXT("Deleted %d cache files and %d folders in:\n '%ls'.\n\nNote: Some cache files could "
                                  "not be deleted and may require manual removal when MicroStation is closed.\n\n"
                                  "Feature tables and cell library information will now be re-read on demand."),
                             files, folders, folder);
    else
        errorMsg_logMessageV(-119, 1, false, TEXT("No cache files were found in directory:\n\n '%ls'"), folder);
    return status;
}

/* ---- deleting a table ---- */

int fileDict_deleteFeatureTable(const char* tableName, TChar* message, size_t messageChars)
{
    if (!featureTable_isSafeTableName(tableName))
        return QX_ERROR;
    std::wstring path = dictionaryPath(nullptr, wideOf(tableName));
    if (qxFile_existsW(path.c_str()))
        return featureTable_backup(tableName, true);
    if (message && messageChars > 0)
        qxTChar_snprintf(message, messageChars, TEXT("ERROR: Couldn't find %s:\n '%ls'"), TEXT("Feature Table"),
                         path.c_str());
    return QX_SUCCESS;
}
