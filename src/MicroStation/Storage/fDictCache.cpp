/* Cache copies of feature tables, the table pickers' name lists and the selected table's
   file information. */
#include "fDict.h"
#include "fDictFile.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "errorMsg.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "fileDict.h"
#include "fileDictNames.h"
#include "ftm.h"
#include "mainSettings.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxStringAsList.h"
#include "qxTChar.h"
#include "winCrt.h"

// Saves feature tables as dictionary files in the per-user cache and loads them back, fills the
// pickers' name list and reads one table's header values into the settings. The savers check the
// short name with fileDict_isSafeName before it becomes part of a path, and let the path call make
// the folders; the loader asks for the path without making any. The two backup functions end in
// the same box, shown only after a successful save. The company name and the loaded tables come
// from gSettings.
#define SUGGESTIONS_TABLE    L"Suggested_Features"

int fDict_saveCacheFile(const FEATURE_TABLE_INFO* info, const wchar_t* databaseName)
{
    if (!info)
        return QX_ERROR;
    // The record is copied by value but the tree is shared through pRoot. Taking the loaded
    // table's record below therefore changes only this local copy, never the caller's.
    FEATURE_TABLE_INFO table = *info;
    if (!table.pRoot)
        if (FEATURE_TABLE_INFO* loaded =
                ftm_findTableByName(gSettings.tableList, fileDict_wideName(table.cShortNameA).c_str()))
            table = *loaded;
    if (!table.pRoot)
    {
        errorMsg_logMessage(TEXT("WARNING: No feature table data to save."), -97, 3, false);
        return QX_ERROR;
    }
    // Taken after the root was looked up, so the file is named after the record that is written,
    // whichever of the two that is.
    std::wstring name = fileDict_wideName(table.cShortNameA);
    if (!fileDict_isSafeName(name.c_str()))
        return QX_ERROR;
    wchar_t path[MAXFILELENGTH];
    /* non-zero until the file is there; the folders are made either way */
    fileDict_tableCachePath(path, databaseName, nullptr, name.c_str(), true);
    return fDict_saveDictionary(&table, path, gSettings.companyName, FDICT_FORMAT);
}

/* the box that names the cache folder for the Feature Table Editor's import */
static void showBackupCreated()
{
    WChar cacheDir[MAXFILELENGTH] = {};
    /* a value longer than the buffer is not taken (the reader logs it) */
    if (qxConfig_getStringW(L"QUILLMARSH_CACHE_DIR", cacheDir, MAXFILELENGTH - 1) != QX_SUCCESS)
        cacheDir[0] = 0;
    errorMsg_logMessageV(-119, 1, false,
                         TEXT("A backup dictionary file has been created in:\n\n '%ls'.\n\nThis file can be "
                              "imported using the Feature Table Editor's 'Import' command."),
                         cacheDir);
}

int fDict_saveBackupCopy(const FEATURE_TABLE_INFO* info, const wchar_t* databaseName)
{
    const int status = fDict_saveCacheFile(info, databaseName);
    if (status == QX_SUCCESS)
        showBackupCreated();
    return status;
}

int fDict_saveBackupBesideCache(const FEATURE_TABLE_INFO* info, const wchar_t* databaseName)
{
    // Unlike fDict_saveCacheFile, a record without a root is refused here; the loaded table is not
    // put in its place.
    if (!info || !info->pRoot)
        return QX_ERROR;
    const std::wstring name = fileDict_wideName(info->cShortNameA);
    if (!fileDict_isSafeName(name.c_str()))
        return QX_ERROR;
    wchar_t cache[MAXFILELENGTH] = L"";
    fileDict_tableCachePath(cache, databaseName, nullptr, name.c_str(), true);
    const std::wstring path = cache;
    const size_t slash = path.find_last_of(L"/\\");
    if (slash == std::wstring::npos)
        return QX_ERROR;
    const std::wstring folder = path.substr(0, slash) + L"/Backup";
    // The folder must be there before the save, which creates its file inside it.
    if (qxFile_ensurePathExists(fileDict_tText(folder).c_str(), true) != QX_SUCCESS)
        return QX_ERROR;
    // The rest of the path from the slash on keeps its separator. For C:/c/Roads.dict the slash is
    // at 4, the folder becomes C:/c/Backup and the copy C:/c/Backup/Roads.dict.
    const std::wstring backup = folder + path.substr(slash);
    const int status = fDict_saveDictionary(info, backup.c_str(), gSettings.companyName, FDICT_FORMAT);
    if (status == QX_SUCCESS)
        showBackupCreated();
    return status;
}

static int clearFlagged(QXLIB_SYMBOLOGYFEATURE* feature, void*)
{
    featureFunc_clearFlag(feature, QXFEATURE_FLAG_Flagged);
    return 0;
}

void fDict_clearFlaggedMarks(QXLIB_SYMBOLOGYFEATURE* root)
{
    if (!root)
        return;
    // The root is cleared by itself because the walk below starts at its first child.
    featureFunc_clearFlag(root, QXFEATURE_FLAG_Flagged);
    featureTable_modifyFeatureList(root->pFirstChild, clearFlagged, nullptr);
}

/* ---- the pickers' name list ---- */

/* the table's description as its dictionary header holds it */
static bool headerDescription(const std::wstring& name, std::string& description, void* disciplineName)
{
    FEATURE_TABLE_INFO info{};
    char name8[sizeof info.cShortNameA];
    qxData_wideToCp1252Field(name8, sizeof name8, name.c_str());
    // The status is not looked at. Since info starts zeroed, a table whose description is not
    // filled in sorts with an empty one instead of stopping the sort.
    fileDict_getSingleTableInfoA(&info, name8, static_cast<const wchar_t*>(disciplineName));
    description = info.cDescrA;
    return true;
}

int fDict_copyFilesToSLP(StringListP list, const char* lockedTables, const char* brandedTables,
                         const char* excludedTables, bool byDescription, const wchar_t* disciplinesDir,
                         const wchar_t* disciplineName)
{
    if (!list)
        return QX_SUCCESS;
    for (const std::wstring& name : fileDict_findTables(fileDict_disciplineFolder(disciplinesDir, disciplineName)))
    {
        if (_wcsicmp(name.c_str(), SUGGESTIONS_TABLE) == 0)
            continue;
        char name8[MAXFILELENGTH];
        // The excluded list is 8-bit text, so the name is compared in Windows-1252. The row itself
        // is inserted with the wide name.
        qxData_wideToCp1252Field(name8, sizeof name8, name.c_str());
        if (excludedTables && qxStringAsList_isMemberA(excludedTables, name8, ",;", " \t", true))
            continue;
        ftm_insertTableName(list, name.c_str(), lockedTables, brandedTables);
    }
    // One sort after the loop, which also takes in rows the list held before the call. The
    // discipline name travels as the callback's untyped argument; headerDescription casts it back
    // to const and only passes it on.
    ftm_sortTableRows(list, 0, byDescription, headerDescription, const_cast<wchar_t*>(disciplineName));
    return QX_SUCCESS;
}

/* ---- the selected table's file ---- */

/* the n-th line (from 0) of the header text, without its line feed */
static std::wstring headerLine(const wchar_t* text, int n)
{
    // With the text "A\nB\nC" and n = 1 the first line feed is at 1, so start is 2, the next line
    // feed at 3 ends the line and "B" is returned. With n = 3 the search runs out and the result
    // is empty.
    std::wstring all = text ? text : L"";
    size_t start = 0;
    for (int i = 0; i < n && start != std::wstring::npos; ++i)
    {
        start = all.find(L'\n', start);
        if (start != std::wstring::npos)
            ++start;
    }
    // Covers a null text, a line past the last one and a text that ends right after its line feed.
    if (start == std::wstring::npos || start >= all.size())
        return std::wstring();
    size_t end = all.find(L'\n', start);
    return all.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

int fDict_getSingleFileInfo(DICTIONARY_SETTINGS* settings, const char* tableName, bool skipTexts)
{
    if (!settings || !tableName)
        return QX_ERROR;
    DICTIONARY_SETTINGS_FTM_SELECTED& selected = settings->dialog.ftm.selected;
    // The name is stored before the file is looked for, cut to 63 characters, so it is set even
    // when no file is found.
    std::snprintf(selected.cShortNameA, sizeof selected.cShortNameA, "%.63s", tableName);

    std::wstring name = fileDict_wideName(tableName);
    // Room for four TChar per wide character and a terminator. The vector starts zeroed and the
    // conversion is not offered the last element, so the text stays terminated.
    std::vector<TChar> nameT(4 * name.size() + 1);
    qxTChar_fromwcs(nameT.data(), name.c_str(), nameT.size() - 1);
    TChar found[MAXFILELENGTH];
    // Without a file only the name has changed: the other selected values and the feature count
    // stay as they were.
    if (qxFile_find(found, nameT.data(), TEXT("_QUILLMARSH_DICT_DIR"), TEXT(".dict")) != QX_SUCCESS)
        return QX_SUCCESS;
    WChar path[MAXFILELENGTH];
    qxTChar_towcs(path, found, MAXFILELENGTH);
    FILE* file = _wfopen(path, L"rb");
    if (!file)
        return QX_SUCCESS;
    int count = 0;
    wchar_t* header = nullptr;
    char version[64] = {}, vornel[14] = {}, codePage[64] = {}, decimal[8] = {};
    int status = fDict_readDictHeader(file, nullptr, nullptr, nullptr, &count, &header, nullptr, version, vornel,
                                      codePage, decimal, nullptr);
    std::fclose(file);
    if (status == QX_SUCCESS)
    {
        // Cleared only once the header has been read. With skipTexts the three header texts thus
        // end up empty rather than keeping those of the table selected before, and cCacheCreatedA
        // is cleared without being filled here.
        for (char* text : {selected.cDescrA, selected.cCreatedA, selected.cModifiedA, selected.cCacheCreatedA,
                           selected.cVersionA, selected.cIsVORNELA})
            *text = 0;
        if (!skipTexts)
        {
            qxData_wideToCp1252Field(selected.cDescrA, sizeof selected.cDescrA, headerLine(header, 0).c_str());
            qxData_wideToCp1252Field(selected.cCreatedA, sizeof selected.cCreatedA, headerLine(header, 1).c_str());
            qxData_wideToCp1252Field(selected.cModifiedA, sizeof selected.cModifiedA, headerLine(header, 2).c_str());
        }
        std::snprintf(selected.cVersionA, sizeof selected.cVersionA, "%s", version);
        std::snprintf(selected.cIsVORNELA, sizeof selected.cIsVORNELA, "%s", vornel);
        // Added, not assigned, so a caller can total several tables and has to zero the field
        // first: tables of 40 and 25 features bring it from 0 to 65.
        selected.iNumFeatures += count;
    }
    // The reader allocates this with malloc. It is freed whatever the status, and is still null
    // when nothing was allocated.
    std::free(header);
    return QX_SUCCESS;
}

int fDict_loadCacheFile(QXLIB_SYMBOLOGYFEATURE* target, const wchar_t* databaseName, const wchar_t* tableName)
{
    wchar_t path[MAXFILELENGTH];
    // The path status is also non-zero when there is no copy yet. That case ends here quietly,
    // before the loader would show an error for a file it cannot open.
    if (!target || fileDict_tableCachePath(path, databaseName, nullptr, tableName, false) != QX_SUCCESS)
        return QX_ERROR;
    /* copies written before 8.1.36 are rebuilt from the source; a copy that fails is
       rebuilt too, so its failure is not the table's */
    static const int kMajor = 8, kMinor = 1, kBuild = 36;
    // The version is compared number by number: a banner of 8.0.99 or 8.1.35 is refused, while
    // 8.01.69 reads as 8, 1, 69 and passes.
    return fDictFile_load(target, 0, path, &kMajor, &kMinor, &kBuild, false);
}
