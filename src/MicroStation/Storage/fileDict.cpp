/* Feature tables of a native discipline folder and their per-user cache copies. */
#include "fileDict.h"
#include "draftFeature.h"
#include "featureEdit.h"
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include "conformEngine.h"
#include "errorMsg.h"
#include "fDict.h"
#include "fileDictNames.h"
#include "mdlHeap.h"
#include "featureTables.h"
#include "disciplines.h"
#include "mainSettings.h"
#include "qxData.h"
#include "featureForest.h"
#include "ftm.h"
#include "loginDialog.h"
#include "toolsServices.h"
#include "featureRecord.h"
#include "qxConfig.h"
#include "qxFile.h"
#include "qxTime.h"
#include "toolsHide.h"
#include "qxList.h"
#include "qxStringAsList.h"
#include "qxTChar.h"
#include "winCrt.h"

// Keeps feature tables as "*.dict" files in a discipline's folder, with per-user cache copies
// located through fDict_getCachePath. Lookups turn a table name into a path and the file's header
// into a FEATURE_TABLE_INFO, which the list reader repeats for the files it finds. Export stamps
// and writes one root of the forest, then refreshes its cache copy, or stores a backup copy when
// the write fails. Login, settings, forest and loaded list are shared through gSettings.
// s_forestCopy holds what closing can put back, so file_keepForestCopy has to run before the edits
// that file_fileClose may discard.
#define CACHE_EXTENSION L"DICT"

/* ---- names and folders ---- */

std::wstring fileDict_wideName(const char* name)
{
    // A null name becomes empty text, so callers can pass optional names without testing them
    // first.
    if (!name)
        return std::wstring();
    // One wide character per Windows-1252 byte, plus the terminator. The return goes through
    // c_str(), which drops that terminator from the string's length; without it, text appended
    // later would follow an embedded zero.
    std::wstring text(std::strlen(name) + 1, L'\0');
    qxData_wideFromCp1252Field(text.data(), text.size(), name, text.size());
    return text.c_str();
}

bool fileDict_isSafeName(const wchar_t* name)
{
    // The check works on the 8-bit form because that is what featureTable_isSafeTableName takes. A
    // null name is checked as an empty one.
    char name8[MAXFILELENGTH];
    qxData_wideToCp1252Field(name8, sizeof name8, name ? name : L"");
    return featureTable_isSafeTableName(name8);
}

std::basic_string<TChar> fileDict_tText(const std::wstring& wide)
{
    // Four units for each wide character leave room for flavours where one character needs several
    // TChar. The conversion is told one less than the size, so the last unit stays zero.
    std::basic_string<TChar> text(4 * wide.size() + 1, TChar(0));
    qxTChar_fromwcs(text.data(), wide.c_str(), text.size() - 1);
    return text.c_str();
}

std::wstring fileDict_disciplineFolder(const wchar_t* disciplinesDir, const wchar_t* disciplineName)
{
    // A null discipline name selects the login's discipline, while an empty but non-null name is
    // passed on as it stands.
    std::wstring discipline = disciplineName ? std::wstring(disciplineName)
                                             : fileDict_wideName(gSettings.login.Discipline);
    // When the lookup fails the result is an empty string, which the callers here use as the sign
    // that there is no folder.
    wchar_t folder[MAXDIRLENGTH] = {};
    if (disciplines_getActiveDir(folder, disciplinesDir ? disciplinesDir : gSettings.config.cDisciplinesDirW,
                                 discipline.c_str()) != QX_SUCCESS)
        return {};
    std::wstring path = folder;
    // With one kind of separator, later code can append '/' and test for a trailing '/' without
    // handling both forms.
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    return path;
}

std::vector<std::wstring> fileDict_findTables(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    if (folder.empty())
        return names;
    std::wstring pattern = folder;
    if (!pattern.empty() && pattern.back() != L'/')
        pattern += L'/';
    pattern += L"*.dict";
    findfileinfo* records = nullptr;
    int count = 0;
    // The search's status is not looked at: records and count start as null and 0, so a search
    // that sets neither yields an empty list.
    qxFile_findFiles(&records, &count, fileDict_tText(pattern).c_str(), QXFILE_FIND_FILES);
    for (int i = 0; i < count; ++i)
    {
        // The cut is made at the last dot, so "Roads.v2.dict" gives "Roads.v2" and dots inside a
        // table name survive.
        std::wstring name = records[i].name;
        size_t dot = name.rfind(L'.');
        names.push_back(dot == std::wstring::npos ? name : name.substr(0, dot));
    }
    // The record array belongs to the caller after the search and is released with the MDL heap's
    // own free function; the names were copied out before this.
    if (records)
        dlmSystem_mdlFree(records);
    return names;
}

int fileDict_tableCachePath(wchar_t* path, const wchar_t* databaseName, const wchar_t* disciplineName,
                            const wchar_t* tableName, bool create)
{
    // The name is checked before the path is built, which is why path stays unwritten for a
    // refused name.
    if (!fileDict_isSafeName(tableName))
        return QX_ERROR;
    std::wstring user = fileDict_wideName(gSettings.login.User);
    // The user and storage mode come from the login, so two users, or one user in two modes, ask
    // for different cache locations. Any failure is reduced to QX_ERROR.
    return fDict_getCachePath(path, user.c_str(), databaseName, disciplineName, gSettings.login.Type, tableName,
                              CACHE_EXTENSION, create) == QX_SUCCESS
               ? QX_SUCCESS
               : QX_ERROR;
}

/* tableName.dict in the discipline's active folder */
static std::wstring tableDictionaryPath(const wchar_t* disciplineName, const std::wstring& tableName)
{
    // An unresolved folder gives an empty path. Joining it anyway would produce "/name.dict", a
    // path at the root of the drive.
    const std::wstring folder = fileDict_disciplineFolder(nullptr, disciplineName);
    return folder.empty() ? folder : folder + L"/" + tableName + L".dict";
}

/* ---- cache maintenance ---- */

int fileDict_deleteCache(const wchar_t* userName, const wchar_t* databaseName, const wchar_t* disciplineName,
                         int storageMode, const wchar_t* tableName, bool tell)
{
    // Refuses the name before it can become part of a path that is handed to a delete.
    if (!fileDict_isSafeName(tableName))
        return QX_ERROR;
    wchar_t path[MAXFILELENGTH];
    // The last argument keeps the lookup from making folders, so deleting the cache of a table
    // that has none does not leave empty folders behind.
    if (fDict_getCachePath(path, userName, databaseName, disciplineName, storageMode, tableName, CACHE_EXTENSION,
                           false) != QX_SUCCESS)
        return QX_ERROR;
    int status = qxFile_remove(fileDict_tText(path).c_str(), QXFILE_FIND_FILES, false, nullptr, nullptr);
    // The message depends on a successful removal, so a user is not told about a file that is
    // still there.
    if (status == QX_SUCCESS && tell)
        errorMsg_logMessageV(-119, 1, false, TEXT("The following Cache File was deleted: \n %ls"), path);
    return status == QX_SUCCESS ? QX_SUCCESS : QX_ERROR;
}

int fileDict_deleteCacheByTableList(const TChar* /*list*/, const TChar* tableName, int /*index*/, va_list args)
{
    // The further arguments must be taken in the order and with the types the caller passes: user,
    // database, then an int. ftm_synchroniseDatabases passes a plain 0 for the last one, and a
    // bool would arrive as int anyway.
    const wchar_t* userName = va_arg(args, const wchar_t*);
    const wchar_t* databaseName = va_arg(args, const wchar_t*);
    int tell = va_arg(args, int);
    if (!tableName)
        return 0;
    // The member is converted into a buffer sized by its length and then cut at the terminator, so
    // that the search for trailing blanks below does not stop at padding zeros.
    std::wstring table(qxTChar_strlen(tableName) + 1, L'\0');
    qxTChar_towcs(table.data(), tableName, table.size());
    table = table.c_str();
    size_t first = table.find_first_not_of(L" \t"), last = table.find_last_not_of(L" \t");
    // A member made up of blanks, such as the middle one in "A, ,B", is skipped and the walk goes
    // on.
    if (first == std::wstring::npos)
        return 0;
    table = table.substr(first, last - first + 1);
    // The deletion's status is dropped: a table without a cache file is normal here and must not
    // end the walk over the remaining names.
    fileDict_deleteCache(userName, databaseName, nullptr, gSettings.login.Type, table.c_str(), tell != 0);
    return 0;
}

int fileDict_deleteAllCacheFiles()
{
    wchar_t folder[MAXFILELENGTH];
    std::wstring user = fileDict_wideName(gSettings.login.User);
    // With no database, discipline, table or extension given, the path asked for is the folder
    // that holds the cache instead of one file in it.
    if (fDict_getCachePath(folder, user.c_str(), nullptr, nullptr, gSettings.login.Type, nullptr, nullptr, false) !=
        QX_SUCCESS)
        return QX_ERROR;
    std::basic_string<TChar> path = fileDict_tText(folder);
    // Strips the separator in place. The string object's length is not adjusted, so from here on
    // the path is used through c_str().
    qxFile_stripLastDirSeparator(path.data());
    int files = 0, folders = 0;
    // The two counters separate the outcomes below: a full success, a failure after some files or
    // folders were removed, and a failure with nothing removed.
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
    // A null discipline means the login's, so this looks in the same folder that
    // fileDict_findTables is given for the list.
    std::wstring path = tableDictionaryPath(nullptr, fileDict_wideName(tableName));
    // Moving the file into the backup folder is the deletion itself; there is no separate remove
    // step, and the backup's status becomes the result.
    if (qxFile_existsW(path.c_str()))
        return featureTable_backup(tableName, true);
    if (message && messageChars > 0)
        qxTChar_snprintf(message, messageChars - 1, TEXT("ERROR: Couldn't find %s:\n '%ls'"), TEXT("Feature Table"),
                         path.c_str());
    return QX_SUCCESS;
}

/* ---- the table list ---- */

/* text into a record field of size bytes, cut to fit */
static void putRecordText(char* field, size_t size, const char* text)
{
    // Copies at most size - 1 bytes and then terminates: with an 8-byte field, "ABCDEFGHIJ" is
    // stored as "ABCDEFG". Null text gives an empty field. The size must be at least 1, or size -
    // 1 would wrap round.
    size_t length = text ? strnlen(text, size - 1) : 0;
    if (length)
        std::memcpy(field, text, length);
    field[length] = 0;
}

int fileDict_getCacheDates(char* created, char* modified, const wchar_t* databaseName,
                           const wchar_t* disciplineName, const wchar_t* tableName, UInt32* headerChecksum)
{
    // Both outputs get the "not found" text first, so each early return below leaves them
    // readable. They are set again once the cache header has been read.
    for (char* out : {created, modified})
        if (out)
            putRecordText(out, 128, FILEDICT_NO_CACHE_FILE);
    wchar_t path[MAXFILELENGTH];
    if (fileDict_tableCachePath(path, databaseName, disciplineName, tableName, false) != QX_SUCCESS)
        return QX_ERROR;
    // The lines are read into larger buffers and then cut to the 128 bytes the outputs are
    // required to have. Either output may be null.
    char createdLine[256], modifiedLine[256];
    if (fDict_getFileInfo(path, nullptr, createdLine, modifiedLine, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, headerChecksum) != QX_SUCCESS)
        return QX_ERROR;
    if (created)
        putRecordText(created, 128, createdLine);
    if (modified)
        putRecordText(modified, 128, modifiedLine);
    return QX_SUCCESS;
}

int fileDict_getSingleTableInfoA(FEATURE_TABLE_INFO* info, const char* tableName, const wchar_t* disciplineName)
{
    if (!info || !tableName || !featureTable_isSafeTableName(tableName))
        return QX_ERROR;
    std::wstring table = fileDict_wideName(tableName);
    std::wstring path = tableDictionaryPath(disciplineName, table);
    // The buffers start zeroed and count starts at 0, so whatever the header read does not fill
    // ends up as empty text or 0 in the record.
    char descr[256] = {}, created[256] = {}, modified[256] = {}, version[64] = {}, vornel[14] = {},
         codePage[64] = {}, decimal[8] = {};
    int count = 0;
    fDict_getFileInfo(path.c_str(), descr, created, modified, nullptr, nullptr, version, &count, vornel, codePage,
                      decimal, nullptr);
    putRecordText(info->cDescrA, sizeof info->cDescrA, descr);
    putRecordText(info->cCreatedA, sizeof info->cCreatedA, created);
    putRecordText(info->cModifiedA, sizeof info->cModifiedA, modified);
    info->iNumFeatures = count;
    putRecordText(info->cVersionA, sizeof info->cVersionA, version);
    putRecordText(info->cCodePageA, sizeof info->cCodePageA, codePage);
    putRecordText(info->cDecimalA, sizeof info->cDecimalA, decimal);
    bool vornelOn = false;
    // Looks for "true" at each position and in any case, so "VORNEL=True" matches at offset 7 and
    // a bare "TRUE" at offset 0. The text stored below is rewritten in one fixed spelling.
    for (const char* c = vornel; *c && !vornelOn; ++c)
        vornelOn = _strnicmp(c, "TRUE", 4) == 0;
    info->iIsVORNEL = vornelOn ? 1 : 0;
    putRecordText(info->cIsVORNELA, sizeof info->cIsVORNELA, vornelOn ? "VORNEL=True" : "VORNEL=False");
    int major = 0, minor = 0;
    // The numbers are split from the text already stored in the record, so the version text and
    // its two numbers agree.
    fDict_splitDictVersion(info->cVersionA, &major, &minor);
    info->iMajorVersion = major;
    info->iMinorVersion = minor;
    char cacheCreated[128], cacheModified[128];
    fileDict_getCacheDates(cacheCreated, cacheModified, nullptr, disciplineName, table.c_str(), nullptr);
    putRecordText(info->cCacheCreatedA, sizeof info->cCacheCreatedA, cacheModified);
    return QX_SUCCESS;
}

int fileDict_readFeatureTableList(QXLIB_LINKEDLISTNODE* list, int* count, const char* lockedTables,
                                  const wchar_t* disciplineName, const char* excludedTables)
{
    if (count)
        *count = 0;
    if (!list)
        return QX_ERROR;
    qxList_deleteAllMembers(list);
    // Remembers the list's tail between appends, so that adding a record does not have to walk the
    // whole list.
    QXLIB_LINKEDLISTNODE* last = nullptr;
    for (const std::wstring& name : fileDict_findTables(fileDict_disciplineFolder(nullptr, nullptr)))
    {
        // A fresh zeroed record for each file; otherwise biLocked set for one table would carry
        // over to the next.
        FEATURE_TABLE_INFO info{};
        qxData_wideToCp1252Field(info.cShortNameA, sizeof info.cShortNameA, name.c_str());
        // Tested before the header is read, so excluded tables cost no file access.
        if (excludedTables && qxStringAsList_isMemberA(excludedTables, info.cShortNameA, ";,", " \t", true))
            continue;
        fileDict_getSingleTableInfoA(&info, info.cShortNameA, disciplineName);
        if (lockedTables && *lockedTables && qxStringAsList_isMemberA(lockedTables, info.cShortNameA, ",", " \t", true))
            info.biLocked = 1;
        if (qxList_appendMember(list, &last, &info) != QX_SUCCESS)
            return QX_ERROR;
        // Counted after the append succeeded, so on an early return count still equals the number
        // of records in the list.
        if (count)
            ++*count;
    }
    return QX_SUCCESS;
}

/* ---- exporting a table ---- */

int fileDict_exportTable(FEATURE_TABLE_INFO* info, QXLIB_SYMBOLOGYFEATURE* root, const char* userName,
                         const wchar_t* disciplineName)
{
    if (!info || !root || !featureTable_isSafeTableName(info->cShortNameA))
        return QX_ERROR;
    /* flagged features are counted but never written: the header's count must match */
    fDict_clearFlaggedMarks(root);
    toolsHide_unusedOff();

    // The existing file is backed up before it is overwritten. A first export has no file yet and
    // skips this.
    std::wstring path = tableDictionaryPath(disciplineName, fileDict_wideName(info->cShortNameA));
    if (qxFile_existsW(path.c_str()))
        featureTable_backup(info->cShortNameA, false);

    // The root is cut off from its siblings so that numbering and saving cover this one table.
    // There is no return between here and the line that restores the link; adding one would lose
    // the tables behind this root.
    QXLIB_SYMBOLOGYFEATURE* following = root->pNext;
    root->pNext = nullptr;
    featureTable_addListIds(root);

    /* the time text comes without the C runtime's line feed */
    std::snprintf(info->cModifiedA, sizeof info->cModifiedA, "%s by %s.", qxMisc_getAsciiTimeA(),
                  userName ? userName : "");
    info->pRoot = root;
    // A successful save is followed by a fresh cache copy, since the old one would still describe
    // the earlier contents. After a failure the user is told and a backup copy keeps the data.
    int status = fDict_saveDictionary(info, path.c_str(), gSettings.companyName, FDICT_FORMAT);
    if (status == QX_SUCCESS)
        fDict_saveCacheFile(info, nullptr);
    else
    {
        errorMsg_logMessageV(-119, 4, false,
                             TEXT("ERROR: Couldn't write to output file:\n '%ls'\n\nPlease check that you have the "
                                  "necessary privileges to write to this location."),
                             path.c_str());
        fDict_saveBackupCopy(info, nullptr);
    }
    /* after a failed write the edits stay marked, so they are offered for export again */
    if (status == QX_SUCCESS)
        featureTable_setModifiedByTable(info, false);
    // Puts the following tables back into the forest on success and failure alike.
    root->pNext = following;
    return status;
}

/* ---- saving the selected table ---- */

/* the selected table as a table record: the settings copy has the texts, the loaded list
   the root */
static FEATURE_TABLE_INFO selectedTable()
{
    // The copies take the size of the record's fields, so the settings fields must be at least as
    // large as those in FEATURE_TABLE_INFO.
    const DICTIONARY_SETTINGS_FTM_SELECTED& selected = gSettings.dialog.ftm.selected;
    FEATURE_TABLE_INFO info{};
    std::memcpy(info.cShortNameA, selected.cShortNameA, sizeof info.cShortNameA);
    std::memcpy(info.cDescrA, selected.cDescrA, sizeof info.cDescrA);
    std::memcpy(info.cCreatedA, selected.cCreatedA, sizeof info.cCreatedA);
    std::memcpy(info.cModifiedA, selected.cModifiedA, sizeof info.cModifiedA);
    std::memcpy(info.cVersionA, selected.cVersionA, sizeof info.cVersionA);
    std::memcpy(info.cIsVORNELA, selected.cIsVORNELA, sizeof info.cIsVORNELA);
    // The root is found by name among the loaded tables. It is null when the selected table is not
    // loaded, and the caller tests for that before saving.
    info.pRoot = ftm_findFeatureListByTableName(gSettings.tableList, fileDict_wideName(info.cShortNameA).c_str());
    return info;
}

int fileDict_askSaveRetry(int* asked, const wchar_t* path)
{
    // Sized for the longest path plus 512 characters for the surrounding sentences.
    WChar question[MAXFILELENGTH + 512];
    std::swprintf(question, std::size(question),
                  L"WARNING: The dictionary file could not be saved:\n\n'%ls'\n\nCheck that the file is write enabled "
                  L"and you have the appropriate file permissions in this directory.\n\nClick 'OK' when you are "
                  L"ready to retry, or 'Cancel' to abort saving.",
                  path ? path : L"");
    return errorMsg_askRetry(asked, -112, 3, question);
}

int cmd_quillmarsh_file_save(const MSWChar* keyin)
{
    // Without a login or the edit right the key-in ends quietly, and its status is 0 here as on
    // the other paths.
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit())
        return QX_SUCCESS;
    FEATURE_TABLE_INFO table = selectedTable();
    if (!table.pRoot)
    {
        errorMsg_logMessage(TEXT("Couldn't save dictionary file: the current feature table is empty."), -97, 3,
                            false);
        return QX_SUCCESS;
    }
    std::wstring path = keyin ? keyin : L"";
    // Trims blanks on both sides. Text of blanks alone becomes an empty path and falls through to
    // the default, just like a missing argument.
    size_t first = path.find_first_not_of(L" \t");
    path = first == std::wstring::npos ? std::wstring() : path.substr(first, path.find_last_not_of(L" \t") - first + 1);
    if (path.empty() && gSettings.featureForest)
    {
        WChar folder[MAXDIRLENGTH] = {};
        /* a value longer than the buffer is not taken (the reader logs it) */
        if (qxConfig_getStringW(L"_QUILLMARSH_DICT_DIR", folder, MAXDIRLENGTH - 1) != QX_SUCCESS)
            folder[0] = 0;
        path = folder;
        // The configured folder may end in either separator, so both are tested before one is
        // added. An empty folder gets none, which leaves a bare file name.
        if (!path.empty() && path.back() != L'/' && path.back() != L'\\')
            path += L'/';
        path += fileDict_wideName(gSettings.featureForest->dialog.cNameA) + L".dict";
    }
    int asked = 0;
    // Repeats the save until it succeeds or the answer is 4, which gives up. The asked counter
    // lives outside the loop because the question function takes it again on each round.
    while (fDict_saveDictionary(&table, path.c_str(), gSettings.companyName, FDICT_FORMAT) != QX_SUCCESS)
        if (fileDict_askSaveRetry(&asked, path.c_str()) == 4)
            break;
    featureTable_initialise();
    conform_initialise(nullptr);
    return QX_SUCCESS;
}

/* ---- closing the loaded tables ---- */

/* a holder root whose children are copies of the loaded roots */
static QXLIB_SYMBOLOGYFEATURE* s_forestCopy = nullptr;

// The earlier copy is freed first, so after a failure here no outdated copy remains that a later
// close could restore.
int file_keepForestCopy()
{
    file_freeForestCopy();
    if (!gSettings.featureForest)
        return QX_ERROR;
    // The copy owns its features independently of the forest, which lets the forest be edited or
    // destroyed while it is kept.
    s_forestCopy = feature_copyChainWithSiblings(gSettings.featureForest);
    return s_forestCopy ? QX_SUCCESS : QX_ERROR;
}

void file_freeForestCopy()
{
    // Takes the pointer's address, and it may be called with no copy kept, as file_keepForestCopy
    // does on first use.
    featureTable_destroyList(&s_forestCopy);
}

static int clearFlaggedMark(QXLIB_SYMBOLOGYFEATURE* feature, void*)
{
    // Callback for featureTable_modifyFeaturesByFlag: takes the flagged mark off one feature and
    // hands back that call's status.
    return featureFunc_setFlagged(feature, false);
}

static void refreshAfterClose()
{
    featureTable_initialise();
    draft_initialise();
}

bool file_restoreForestCopy()
{
    if (!s_forestCopy)
        return false;
    // The edited forest is destroyed first, then the holder's children take its place.
    featureTable_destroyList(&gSettings.featureForest);
    gSettings.featureForest = s_forestCopy->pFirstChild;
    // The children now belong to the forest. Unless they are unhooked from the holder, freeing the
    // holder below would destroy them too.
    s_forestCopy->pFirstChild = nullptr;
    // The roots still name the holder as their parent, and the holder is about to be freed, so
    // each of them is cleared.
    for (QXLIB_SYMBOLOGYFEATURE* root = gSettings.featureForest; root; root = root->pNext)
        root->pParent = nullptr;
    file_freeForestCopy();
    featureTable_addListIds(gSettings.featureForest);
    // The loaded records still point at roots of the destroyed forest and must be matched by name
    // to the new ones.
    ftm_resetFeaturesTablePtrs(gSettings.featureForest, gSettings.tableList);
    return true;
}

static bool closeTables(bool reload)
{
    QXLIB_LINKEDLISTNODE* list = gSettings.tableList;
    // No table list, or nothing modified in it, means there is nothing to ask about.
    if (!list || !featureTable_areAnyModified(list))
        return true;
    if (!tools_allowFeatureEdit())
    {
        // The modified marks are cleared along with dropping the changes; left set, they would
        // bring up the export question for changes that are gone.
        featureTable_setModifiedAllTables(list, false);
        feature_promptMultiDeleteFlag(0, true);
        featureList_deleteAndClearByFlag(gSettings.featureForest, QXFEATURE_FLAG_Flagged | QXFEATURE_FLAG_Temporary);
        toolsHide_unusedOff();
        refreshAfterClose();
        return true;
    }
    std::wstring names;
    // List members are numbered from 1. The names are joined so that two modified tables A and B
    // read "A", a new line, then " B", each below the heading of the question.
    for (int i = 1; i <= qxList_getSize(list); ++i)
    {
        const FEATURE_TABLE_INFO* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, i));
        if (info && info->biModified)
            names += (names.empty() ? L"" : L"\n ") + fileDict_wideName(info->cShortNameA);
    }
    const std::wstring question = L"Export changes to the Feature Tables:\n " + names;
    switch (errorMsg_logMessage(fileDict_tText(question).c_str(), -113, 2, true))
    {
    case 4:
        return false;
    case 6:
        // Flagged marks are taken off before exporting, because the export does not write flagged
        // features and they would be missing from the files.
        featureTable_modifyFeaturesByFlag(gSettings.featureForest, clearFlaggedMark, nullptr, false,
                                          QXFEATURE_FLAG_Flagged);
        toolsHide_unusedOff();
        // A failed export gives false, which tells the caller not to go on with the close.
        return ftm_exportAllTables(list, gSettings.featureForest, true, true) == QX_SUCCESS;
    case 7:
        featureTable_setModifiedAllTables(list, false);
        // The kept copy restores the state before the edits. With no copy, the loaded tables are
        // flushed instead, and reload says whether they are started again.
        if (!file_restoreForestCopy())
            featureTable_flush(&gSettings, reload);
        refreshAfterClose();
        return true;
    default:
        return true;
    }
}

bool file_fileClose(bool reload)
{
    bool go = closeTables(reload);
    // Freed after the decision, since closeTables may still need the copy, and on the cancel path
    // too.
    file_freeForestCopy();
    return go;
}
