/* The loaded feature tables. */
#include "featureTables.h"
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <string>
#include <vector>
#include "comLog.h"
#include "conformFind.h"
#include "featureElmTypes.h"
#include "toolsServices.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "featureListBox.h"
#include "dialogListBox.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "featureDefaultName.h"
#include "featureKeyinBuild.h"
#include "featureSymbField.h"
#include "qxData.h"
#include "mainSettings.h"
#include "mdlTypes.h"
#include "errorMsg.h"
#include "draftFeature.h"
#include "fDict.h"
#include "fileDict.h"
#include "ftm.h"
#include "server.h"
#include "mainUtility.h"
#include "mdlCnv.h"
#include "mdlFile.h"
#include "mdlDialog.h"
#include "mdlLevel.h"
#include "mdlLineStyle.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlParams.h"
#include "msapiText.h"
#include "qxConfig.h"
#include "disciplines.h"
#include "qxParams.h"
#include "qxTextFont.h"
#include "qxFileSearch.h"
#include "qxFileTemp.h"
#include "mdlHeap.h"
#include "qxList.h"
#include "mathEncode.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "winCrt.h"


/* flags a saved table keeps; the others are session state */
static const UInt32 kStoredFlags = QXFEATURE_FLAG_AutoNamed | QXFEATURE_FLAG_Group | QXFEATURE_FLAG_HiddenInShortMenu |
                                   QXFEATURE_FLAG_HiddenInDraft | QXFEATURE_FLAG_SeparateMenu |
                                   QXFEATURE_FLAG_HiddenInDraftAndConform | QXFEATURE_FLAG_NotInDropdown |
                                   QXFEATURE_FLAG_Dropdown;
// A node carrying either flag is left out of the checksum together with everything below it.
static const UInt32 kUnsavedFlags = QXFEATURE_FLAG_Flagged | QXFEATURE_FLAG_Temporary;

/* ---- list members ---- */

template <typename Visit>
static FEATURE_TABLE_INFO* forEachTable(QXLIB_LINKEDLISTNODE* list, Visit visit)
{
    if (!list)
        return nullptr;
    // The size is read once and members are numbered from 1, so a visitor must not add or remove
    // tables. A visitor that returns true ends the walk and its table becomes the result; one that
    // returns false lets the walk go on to the end, where the result is null.
    int size = qxList_getSize(list);
    for (int i = 1; i <= size; ++i)
    {
        auto* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, i));
        if (info && visit(info))
            return info;
    }
    return nullptr;
}

static int foldA(char c)
{
    // The cast matters for Windows-1252 letters above 0x7F: where char is signed they are
    // negative, and tolower is undefined for negative values other than EOF.
    return std::tolower(static_cast<unsigned char>(c));
}

static bool equalNoCaseA(const char* a, const char* b)
{
    // The loop ends at the first difference or at the end of a. The last comparison then settles
    // it: for "Ab" and "abc" it compares the terminator with 'c' and gives false, so a mere prefix
    // is no match.
    while (*a && foldA(*a) == foldA(*b))
        ++a, ++b;
    return foldA(*a) == foldA(*b);
}

static int compareNoCaseA(const char* a, const char* b)
{
    while (*a && foldA(*a) == foldA(*b))
        ++a, ++b;
    // The sign has the sense of strcmp: positive when a sorts after b. A shorter text sorts before
    // a longer one that begins with it, since its terminator is 0.
    return foldA(*a) - foldA(*b);
}

FEATURE_TABLE_INFO* ftm_findTableByName(QXLIB_LINKEDLISTNODE* list, const wchar_t* name)
{
    if (!name)
        return nullptr;
    return forEachTable(list, [name](FEATURE_TABLE_INFO* info) { return ftm_compareTableNames(info, name); });
}

static FEATURE_TABLE_INFO* findTableA(QXLIB_LINKEDLISTNODE* list, const char* name)
{
    // Bytes are compared as stored, without conversion, so name must be in the same 8-bit encoding
    // as cShortNameA. It must not be null; the wide lookup above accepts null.
    return forEachTable(list, [name](FEATURE_TABLE_INFO* info) { return equalNoCaseA(info->cShortNameA, name); });
}

bool featureTable_isSafeTableName(const char* name)
{
    // A null name makes this false, which also keeps the loop below from reading through it. Two
    // dots in a row are refused wherever they stand, so "A..B" fails while "A.B" passes.
    bool safe = name && *name && !std::strstr(name, "..");
    for (const char* c = name; safe && *c; ++c)
        if (*c == '/' || *c == '\\' || *c == ':' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
            safe = false;
    if (!safe)
        comLog_message(true, 1, TEXT("ERROR: Feature table name '%hs' refused: it cannot name a file."),
                       name ? name : "");
    return safe;
}

/* ---- backup ---- */

/* the active folder of the discipline, the logged-in one for null */
static int activeDisciplineDir(wchar_t* folder, const wchar_t* disciplineName = nullptr)
{
    // Windows-1252 has one byte for a character, so a wide buffer with as many elements as the
    // field has bytes is large enough.
    wchar_t discipline[sizeof gSettings.login.Discipline];
    qxData_wideFromCp1252Field(discipline, std::size(discipline), gSettings.login.Discipline,
                               sizeof gSettings.login.Discipline);
    return disciplines_getActiveDir(folder, gSettings.config.cDisciplinesDirW,
                                    disciplineName ? disciplineName : discipline);
}

/* Formats a path of the table into out (chars characters with the terminator); a path
   that does not fit is reported, naming the table and what was too long, and leaves out
   empty: a cut path names another file. */
static bool formatTablePath(TChar* out, size_t chars, const char* tableName, const TChar* what, const TChar* format,
                            ...)
{
    va_list args;
    va_start(args, format);
    const int needed = qxTChar_vsnprintf(out, chars - 1, format, args);
    va_end(args);
    // The result is taken as the length of the full text without its terminator. With chars 260, a
    // path of 259 characters is accepted and one of 260 is refused.
    if (needed >= 0 && static_cast<size_t>(needed) < chars)
        return true;
    out[0] = 0;
    // A negative result is a formatting failure and carries no length, hence a message of its own
    // without numbers.
    if (needed < 0)
        errorMsg_logMessageV(-119, 3, false, TEXT("ERROR: The %s of feature table '%hs' cannot be formed."), what,
                             tableName);
    else
        errorMsg_logMessageV(-119, 3, false,
                             TEXT("ERROR: The %s of feature table '%hs' is too long: %d characters, at most %d."),
                             what, tableName, needed, int(chars - 1));
    return false;
}

int featureTable_getDictionaryPath(TChar* path, const char* tableName, const wchar_t* extension,
                                   const wchar_t* disciplineName)
{
    // The name is checked before it becomes part of a path. The extension comes without its dot,
    // and path must have room for MAXFILELENGTH characters. A null disciplineName means the
    // discipline of the login.
    if (!path || !extension || !featureTable_isSafeTableName(tableName))
        return QX_ERROR;
    wchar_t folder[MAXDIRLENGTH] = {};
    if (activeDisciplineDir(folder, disciplineName) != QX_SUCCESS)
        return QX_ERROR;
    /* the table's name is a stored 8-bit text: Windows-1252 */
    wchar_t table[MAXNAMELENGTH];
    qxData_wideFromCp1252Field(table, MAXNAMELENGTH, tableName, std::strlen(tableName) + 1);
    return formatTablePath(path, MAXFILELENGTH, tableName, TEXT("file path"), TEXT("%ls/%ls.%ls"), folder, table,
                           extension)
               ? QX_SUCCESS
               : QX_ERROR;
}

/* the name without folder and extension */
static std::wstring baseName(const findfileinfo& record)
{
    std::wstring name = record.name;
    // The last dot alone counts: "T.v2_3.dict" gives "T.v2_3", so a dot inside a table name
    // survives. A name without a dot is returned whole.
    size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

/* the name with its trailing number raised by one */
static std::wstring nextNumbered(const std::wstring& name)
{
    size_t digits = name.size();
    while (digits > 0 && iswdigit(name[digits - 1]))
        --digits;
    // The number is rebuilt from its value, so "T_9" becomes "T_10", while "T_007" becomes "T_8"
    // without its leading zeros. A name without trailing digits counts as 0 and gets a 1 appended.
    unsigned long long number = digits < name.size() ? std::wcstoull(name.c_str() + digits, nullptr, 10) : 0;
    return name.substr(0, digits) + std::to_wstring(number + 1);
}

int featureTable_backup(const char* tableName, bool removeOriginal)
{
    // Building the dictionary path first also checks the table name, so the later steps can use it
    // to form the backup folder and file names.
    TChar original[MAXFILELENGTH];
    if (featureTable_getDictionaryPath(original, tableName, L"dict", nullptr) != QX_SUCCESS)
        return QX_ERROR;
    wchar_t folder[MAXDIRLENGTH] = {};
    // The result is not tested because the same query has just succeeded inside
    // featureTable_getDictionaryPath.
    activeDisciplineDir(folder);
    wchar_t table[MAXNAMELENGTH];
    qxData_wideFromCp1252Field(table, MAXNAMELENGTH, tableName, std::strlen(tableName) + 1);
    TChar backupDir[MAXDIRLENGTH];
    if (!formatTablePath(backupDir, MAXDIRLENGTH, tableName, TEXT("backup folder"), TEXT("%ls/Backup"), folder))
        return QX_ERROR;
    if (qxFile_ensurePathExists(backupDir, true) != QX_SUCCESS)
    {
        errorMsg_logMessageV(-119, 3, false,
                             TEXT("ERROR: %s directory cannot be created.\n\nCheck the write permissions for the directory:\n '%s'"),
                             TEXT("Dictionary File Backup"), backupDir);
        return QX_ERROR;
    }
    // The backup folder is made in every storage mode, but a file is copied in dictionary mode
    // alone. In the other modes the call ends here with success, without a copy and without
    // removing anything, even when removeOriginal is set.
    if (gSettings.login.Type != STORAGE_MODE_DICTIONARY)
        return QX_SUCCESS;

    if (!qxFile_exists(original))
    {
        errorMsg_logMessageV(-119, 3, false, TEXT("ERROR: Couldn't find %s:\n '%s'"),
                             TEXT("original Dictionary File for backup"), original);
        return QX_ERROR;
    }

    std::wstring name;
    // A maximum of zero or less skips the search for numbered backups. The copy then bears the
    // plain table name, without a number.
    int maximum = gSettings.config.iTableBackupMax;
    if (maximum > 0)
    {
        TChar pattern[MAXFILELENGTH];
        if (!formatTablePath(pattern, MAXFILELENGTH, tableName, TEXT("backup file path"), TEXT("%s/%ls_*.dict"),
                             backupDir, table))
            return QX_ERROR;
        findfileinfo* records = nullptr;
        int count = 0;
        qxFile_findFiles(&records, &count, pattern, QXFILE_FIND_FILES);
        /* only "<table>_<digits>" are this table's backups: "T_OLD_1" is table T_OLD's */
        std::vector<findfileinfo> own;
        // The prefix covers the table name and its underscore. For table "T" it is 2: "T_12"
        // leaves "12" and is kept, "T_" has nothing after the prefix and is dropped, and "T_OLD_1"
        // fails on its letters.
        const size_t prefix = std::wcslen(table) + 1;
        for (int i = 0; i < count; ++i)
        {
            const std::wstring base = baseName(records[i]);
            if (base.size() > prefix &&
                std::all_of(base.begin() + prefix, base.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
                own.push_back(records[i]);
        }
        dlmSystem_mdlFree(records);
        const int owned = static_cast<int>(own.size());
        // Once the table has more backups than the maximum, the name of the oldest is used again,
        // so the number of files stops growing. Until then the copy takes the number after the
        // highest one found.
        if (owned > maximum)
            name = baseName(*qxFile_findOldestFileInfo(own.data(), owned));   /* the oldest by date, then time */
        else if (owned > 0)
            name = nextNumbered(baseName(*qxFile_findHighestNumberFileInfo(own.data(), pattern, owned)));
    }
    // The name is still empty when numbering is off or when the table has no backup yet; the first
    // numbered copy is then "<table>_1".
    if (name.empty())
        name = maximum > 0 ? std::wstring(table) + L"_1" : std::wstring(table);

    TChar copy[MAXFILELENGTH];
    if (!formatTablePath(copy, MAXFILELENGTH, tableName, TEXT("backup file path"), TEXT("%s/%ls.dict"), backupDir,
                         name.c_str()))
        return QX_ERROR;
    int status = qxFile_copy(copy, original, QXFILE_FIND_FILES, false);
    // The original goes only after the copy has succeeded, so a failed copy leaves the dictionary
    // in place. The status returned is that of the copy, not of the removal.
    if (status == QX_SUCCESS && removeOriginal)
        qxFile_remove(original, QXFILE_FIND_FILES, false, nullptr, nullptr);
    return status;
}

/* ---- forest and list ---- */

/* the forest becomes root alone; the first table's record is kept for it */
static int restartWithRoot(DICTIONARY_SETTINGS* settings, QXLIB_SYMBOLOGYFEATURE* root)
{
    // The old forest is freed first, so root must not be part of it, and anything wanted from the
    // old nodes has to be copied before this call.
    featureTable_destroyList(&settings->featureForest);
    FEATURE_TABLE_INFO kept;
    bool keep = false;
    if (settings->tableList)
    {
        if (auto* first = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(settings->tableList, 1)))
        {
            // The record is copied by value because the pointer leads into the list that is
            // destroyed a few lines below.
            kept = *first;
            keep = true;
        }
        qxList_destroy(&settings->tableList);
    }
    // A null root is reported only here, after the forest and the table list have been given up,
    // so a failed restart leaves both empty.
    if (!root)
        return QX_ERROR;
    settings->featureForest = root;
    if (keep)
    {
        // The new root has no features yet, and the old pRoot belonged to the forest just freed,
        // so both fields are reset before the record goes into the new list.
        kept.iNumFeatures = 0;
        kept.pRoot = root;
        settings->tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        if (settings->tableList)
            qxList_insertAfterMemberIndex(settings->tableList, -1, 1, &kept);
    }
    return QX_SUCCESS;
}

int featureTable_initList(DICTIONARY_SETTINGS* settings, const WChar* name)
{
    // The change is noted before the arguments are checked, so a call that fails counts as a
    // change too. The other functions here that edit the forest or the table marks keep the same
    // order.
    feature_noteForestChanged();
    if (!settings)
        return QX_ERROR;
    return restartWithRoot(settings, featureTable_createList(name));
}

int featureTable_flush(DICTIONARY_SETTINGS* settings, bool reload)
{
    feature_noteForestChanged();
    if (!settings)
        return QX_ERROR;
    // Without reload, or when there is no forest to take a name from, the forest is simply freed
    // and no new root takes its place.
    if (!reload || !settings->featureForest)
        return featureTable_destroyList(&settings->featureForest);
    // The new root is made while the old forest still exists, because its name is copied from the
    // old root, which restartWithRoot frees. If no root could be made, restartWithRoot still
    // clears the settings and returns the error.
    QXLIB_SYMBOLOGYFEATURE* root = featureTable_createList(nullptr);
    if (root)
        std::memcpy(root->dialog.cNameA, settings->featureForest->dialog.cNameA, sizeof root->dialog.cNameA);
    return restartWithRoot(settings, root);
}

/* ---- loading ---- */

/* the text between blanks */
static std::string trimmedA(const std::string& text)
{
    // Spaces and tabs count as blanks. A text of blanks alone gives an empty string, which callers
    // use to recognise a missing name.
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/* the loaded children go under a fresh root of the table's name and description, which
   becomes the forest */
static QXLIB_SYMBOLOGYFEATURE* becomeForest(QXLIB_SYMBOLOGYFEATURE* loaded, const wchar_t* name)
{
    QXLIB_SYMBOLOGYFEATURE* fresh = featureTable_createList(name);
    if (!fresh)
        return nullptr;
    std::memcpy(fresh->dialog.cDescrA, loaded->dialog.cDescrA, sizeof fresh->dialog.cDescrA);
    fresh->pFirstChild = loaded->pFirstChild;
    // The top children still point to the loaded root, which is about to be freed, so each gets
    // the fresh root as its parent. Deeper nodes keep their parents and need no change.
    for (QXLIB_SYMBOLOGYFEATURE* child = fresh->pFirstChild; child; child = child->pNext)
        child->pParent = fresh;
    // The children must be detached first; otherwise destroying the loaded root would free the
    // nodes that the fresh root now owns.
    loaded->pFirstChild = nullptr;
    featureTable_destroyList(&loaded);
    return fresh;
}

/* the dictionary, or its cache copy while that is current; a new cache copy after the
   dictionary was read */
static int loadFromFolder(FEATURE_TABLE_INFO* info, QXLIB_SYMBOLOGYFEATURE* root, const wchar_t* dataSource,
                          const wchar_t* discipline, const wchar_t* name)
{
    TChar path[MAXFILELENGTH];
    if (featureTable_getDictionaryPath(path, info->cShortNameA, L"dict", discipline) != QX_SUCCESS)
        return QX_ERROR;
    if (!qxFile_exists(path))
    {
        errorMsg_logMessageV(-97, 4, false, TEXT("ERROR: Couldn't find Feature Dictionary:\n '%s'"), path);
        return QX_ERROR;
    }
    wchar_t widePath[MAXFILELENGTH];
    qxTChar_toMSWideChar(widePath, path, MAXFILELENGTH);
    char modified[256] = "", cacheCreated[128] = "", cacheModified[128] = "";
    fDict_getFileInfo(widePath, nullptr, nullptr, modified, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr);
    // The cache is used only if its recorded modification date is present and equals the
    // dictionary's, character for character, and the cache then loads. If one of these tests
    // fails, control falls through to the dictionary itself.
    if (fileDict_getCacheDates(cacheCreated, cacheModified, dataSource, discipline, name, nullptr) == QX_SUCCESS &&
        cacheModified[0] && std::strcmp(cacheModified, modified) == 0 &&
        fDict_loadCacheFile(root, dataSource, name) == QX_SUCCESS)
        return QX_SUCCESS;
    int status = fDict_loadDictionary(root, 0, widePath, nullptr, nullptr, nullptr);
    // The result of saving the cache is ignored: the table is already loaded, and without a
    // current copy the next load reads the dictionary again.
    if (status == QX_SUCCESS)
        fDict_saveCacheFile(info, dataSource);
    return status;
}

int featureTable_importTable(FEATURE_TABLE_INFO* info, QXLIB_SYMBOLOGYFEATURE** forest, const wchar_t* dataSource,
                             const wchar_t* discipline, int storageMode, int serverImport, int serverHistory)
{
    feature_noteForestChanged();
    if (!info || !forest || !featureTable_isSafeTableName(info->cShortNameA))
        return QX_ERROR;
    wchar_t name[sizeof info->cShortNameA];
    qxData_wideFromCp1252Field(name, std::size(name), info->cShortNameA, sizeof info->cShortNameA);
    QXLIB_SYMBOLOGYFEATURE* root = featureTable_createList(name);
    // The loaders are handed info as well as root, so pRoot is set before they run. The failure
    // branch below clears it again before root is freed.
    info->pRoot = root;
    if (!root)
        return QX_ERROR;

    int status = QX_ERROR;
    if (storageMode == STORAGE_MODE_DICTIONARY)
        status = loadFromFolder(info, root, dataSource, discipline, name);
    else
        status = server_importFeatureTable(info, dataSource, discipline, storageMode, root, serverImport != 0,
                                           serverHistory != 0);
    if (status != QX_SUCCESS)
    {
        info->pRoot = nullptr;
        featureTable_destroyList(&root);
        return status;
    }

    // The two description fields may differ in size, so the smaller size limits the copy. It has
    // to come before becomeForest, which takes the description from this root.
    std::memcpy(root->dialog.cDescrA, info->cDescrA, std::min(sizeof root->dialog.cDescrA, sizeof info->cDescrA));
    // With a forest already loaded, the table's root joins it as it is and info->pRoot stays
    // valid. Only the first table takes the other way, through becomeForest.
    if (*forest)
        return feature_pasteChainByFeature(*forest, root, nullptr, 12, true);
    root = becomeForest(root, name);
    // becomeForest has freed the root that pRoot pointed to, so the record must follow the new
    // one. If no fresh root could be made, both pRoot and the forest become null and the call
    // fails.
    info->pRoot = root;
    *forest = root;
    return root ? QX_SUCCESS : QX_ERROR;
}

/* the table's information row: description, version, dates, count and VORNEL kind */
static void readDatabaseHeader(FEATURE_TABLE_INFO* info, const wchar_t* dataSource)
{
    char database[MAXFILELENGTH] = "", vornel[256] = "";
    if (dataSource)
        qxData_wideToCp1252Field(database, sizeof database, dataSource);
    // A null data source is passed on as null, not as an empty text, so the server call can tell
    // the two apart.
    server_getSingleTableInfoA(info->cShortNameA, dataSource ? database : nullptr, info->cDescrA, info->cVersionA,
                               info->cCreatedA, info->cModifiedA, info->cCacheCreatedA, nullptr, 0,
                               &info->iNumFeatures, vornel);
    // Both spellings are accepted without regard to case, and any other text, an empty one
    // included, counts as off. The text field is then rewritten in one uniform spelling that
    // agrees with the number.
    const bool on = _stricmp(vornel, "VORNEL=True") == 0 || _stricmp(vornel, "TRUE") == 0;
    info->iIsVORNEL = on ? 1 : 0;
    std::snprintf(info->cIsVORNELA, sizeof info->cIsVORNELA, "%s", on ? "VORNEL=True" : "VORNEL=False");
}

int featureTable_importTableFromList(QXLIB_SYMBOLOGYFEATURE** forest, QXLIB_LINKEDLISTNODE** list, const char* names,
                                     const wchar_t* dataSource, const wchar_t* discipline, int serverImport,
                                     bool reload)
{
    feature_noteForestChanged();
    // A list of blanks alone is refused before anything is freed, so such a call leaves the loaded
    // tables as they were.
    if (!forest || !list || !names || !trimmedA(names)[0])
        return QX_ERROR;
    if (reload)
    {
        qxList_destroy(list);
        featureTable_destroyList(forest);
    }
    // Forest and list belong together: without a list, the tables of an existing forest could not
    // be told apart, so the forest is dropped and both start empty.
    if (!*list)
    {
        featureTable_destroyList(forest);
        *list = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        if (!*list)
            return QX_ERROR;
    }

    int status = QX_SUCCESS;
    std::string all = names;
    QXLIB_LINKEDLISTNODE* last = nullptr;   /* the list's last node: appending does not walk it */
    // The bound includes the size itself. For "A, B" the first name ends at 1 and start becomes 2;
    // the second ends at 4, start becomes 5, and the loop stops. Empty members, as in "A,,B" or
    // after a closing comma, are skipped.
    for (size_t start = 0; start <= all.size();)
    {
        size_t comma = all.find(',', start);
        if (comma == std::string::npos)
            comma = all.size();
        const std::string name = trimmedA(all.substr(start, comma - start));
        start = comma + 1;
        if (name.empty())
            continue;
        // A table that is already loaded, whatever the case of its name, is selected again and not
        // read a second time. This also covers a name given twice in the same list.
        if (FEATURE_TABLE_INFO* loaded = findTableA(*list, name.c_str()))
        {
            loaded->biSelected = 1;
            status = QX_SUCCESS;
            continue;
        }
        FEATURE_TABLE_INFO info{};
        info.biSelected = 1;
        const int mode = gSettings.login.Type;
        // The size of the field includes the terminator, so a name of exactly that many characters
        // does not fit either. The strcpy in the next branch relies on this test.
        if (name.size() >= sizeof info.cShortNameA)
        {
            /* cut, it would name another table */
            comLog_message(true, 1, TEXT("ERROR: Feature table name '%hs' refused: longer than %d characters."),
                           name.c_str(), int(sizeof info.cShortNameA - 1));
            status = QX_ERROR;
        }
        else if (!featureTable_isSafeTableName(std::strcpy(info.cShortNameA, name.c_str())))
            status = QX_ERROR;
        else if (mode == STORAGE_MODE_DICTIONARY)
        {
            fileDict_getSingleTableInfoA(&info, info.cShortNameA, discipline);
            status = featureTable_importTable(&info, forest, dataSource, discipline, mode, serverImport, 0);
        }
        else
        {
            readDatabaseHeader(&info, dataSource);
            status = featureTable_importTable(&info, forest, dataSource, discipline, mode, serverImport, 0);
        }
        // The first failing table ends the loading. Tables loaded before it stay in the forest and
        // the list, the failed one is not listed, and the names after it are not tried.
        if (status != QX_SUCCESS)
            break;
        // The record is appended after the import, once pRoot and the header fields have their
        // values.
        qxList_appendMember(*list, &last, &info);
    }

    // These steps also run after a failure, because earlier names of the list may have changed the
    // forest that the editor and the draft part show.
    draft_initialise();
    featureTable_initialise();
    featureTable_addListIds(*forest);
    return status;
}

/* ---- modified marks ---- */

bool featureTable_areAnyModified(QXLIB_LINKEDLISTNODE* list)
{
    return forEachTable(list, [](FEATURE_TABLE_INFO* info) { return info->biModified != 0; }) != nullptr;
}

int featureTable_setModifiedAllTables(QXLIB_LINKEDLISTNODE* list, bool value)
{
    feature_noteForestChanged();
    bool any = false;
    forEachTable(list, [&](FEATURE_TABLE_INFO* info) {
        // The visitor returns false even after setting a mark, since true would end the walk at
        // the first table. With a null or empty list nothing is visited and the result is
        // QX_ERROR.
        info->biModified = value ? 1 : 0;
        any = true;
        return false;
    });
    return any ? QX_SUCCESS : QX_ERROR;
}

int featureTable_setModifiedByTable(FEATURE_TABLE_INFO* info, bool value)
{
    feature_noteForestChanged();
    if (!info)
        return QX_ERROR;
    info->biModified = value ? 1 : 0;
    return QX_SUCCESS;
}

int featureTable_setModifiedByFeature(QXLIB_LINKEDLISTNODE* list, QXLIB_SYMBOLOGYFEATURE* feature, bool value)
{
    feature_noteForestChanged();
    // The table is found through the name of the feature's topmost parent, not through pRoot, so
    // that node's name must match the table's short name. If no table has it, the lookup gives
    // null and the call below returns QX_ERROR.
    QXLIB_SYMBOLOGYFEATURE* top = feature_getTopParent(feature);
    if (!list || !top)
        return QX_ERROR;
    return featureTable_setModifiedByTable(findTableA(list, top->dialog.cNameA), value);
}

int featureFunc_setModifiedTable(QXLIB_SYMBOLOGYFEATURE* feature, void* userData)
{
    auto* args = static_cast<FeatureTableModifiedArgs*>(userData);
    if (!feature || !args || !args->list)
        return QX_ERROR;
    // The result is dropped on purpose of the walk: a feature whose table is not in the list still
    // counts as handled, and QX_ERROR is kept for missing arguments.
    featureTable_setModifiedByFeature(args->list, feature, args->value);
    return QX_SUCCESS;
}

int featureTable_commitChange(QXLIB_SYMBOLOGYFEATURE* forest)
{
    RawItemHdr* listBox = fteDialog_getListBoxP();
    if (!listBox)
        return QX_ERROR;
    // The key-in is taken from the dialog before the name is formed and the changes are saved, so
    // both work on a symbologyDialog that is up to date.
    featureKeyin_getKeyinFromDialog(&symbologyDialog, symbologyDialog.cKeyinA);
    QXLIB_SYMBOLOGYFEATURE* selected = featureListBox_getSelectedFeature(listBox, forest);
    // A fresh default name is given to single features flagged AutoNamed. Groups and features
    // without the flag keep the name in the dialog, and so does a feature for which no default
    // name can be formed.
    if (selected && featureFunc_checkFlag(selected, QXFEATURE_FLAG_AutoNamed) && !feature_isGroup(selected))
    {
        wchar_t name[sizeof symbologyDialog.cNameA];
        if (featureSym_getDefaultName(&symbologyDialog, name, true, sizeof symbologyDialog.cNameA - 1) == QX_SUCCESS)
            symbText_toField(symbologyDialog.cNameA, sizeof symbologyDialog.cNameA, name);
    }
    return fteDialog_saveChanges();
}

/* ---- checks against the active model ---- */

/* a stored Windows-1252 field of the feature record as wide text */
static std::wstring wideOfMultibyte(const char* text)
{
    wchar_t wide[1024] = {};
    qxData_wideFromCp1252Field(wide, 1024, text, std::strlen(text));
    return wide;
}

/* true when a line of the list is name */
static bool listHolds(const WChar* list, const std::wstring& name, bool ignoreCase)
{
    // A null list holds nothing. Lengths are compared before characters, so "Wall" is not found in
    // a line "Walls".
    for (const WChar* line = list; line && *line;)
    {
        const WChar* end = std::wcschr(line, L'\n');
        size_t length = end ? static_cast<size_t>(end - line) : std::wcslen(line);
        if (length == name.size())
        {
            size_t i = 0;
            while (i < length && (ignoreCase ? std::towlower(line[i]) == std::towlower(name[i]) : line[i] == name[i]))
                ++i;
            if (i == length)
                return true;
        }
        line = end ? end + 1 : line + length;
    }
    return false;
}

static void noteMissing(FeatureTableMissing* missing, const std::wstring& name, bool ignoreCase)
{
    // A name is noted once however many features use it, so count is the number of distinct
    // missing names, not of features.
    if (listHolds(missing->names, name, ignoreCase))
        return;
    // The line break goes in front of each name but the first. The list thus has no empty line, at
    // which listHolds and createLevels would stop.
    if (missing->names)
        qxStringDynamic_addW(&missing->names, L"\n");
    qxStringDynamic_addW(&missing->names, name.c_str());
    missing->count++;
}

int featureFunc_checkLevelName(QXLIB_SYMBOLOGYFEATURE* feature, void* userData)
{
    auto* missing = static_cast<FeatureTableMissing*>(userData);
    // A level is looked up only when the feature checks its level and names one. The result is
    // QX_SUCCESS in either case; what was missing is told through userData alone.
    if (!feature || !missing || feature->dialog.checks.iLevel != 1 || !feature->dialog.required.cLevelNameA[0])
        return QX_SUCCESS;
    std::wstring name = wideOfMultibyte(feature->dialog.required.cLevelNameA);
    LevelId id = LEVEL_NULL_ID;
    if (mdlLevel_getIdFromName(&id, missing->model, LEVEL_NULL_ID, name.c_str()) != SUCCESS)
        noteMissing(missing, name, true);
    return QX_SUCCESS;
}

int featureFunc_checkUDLMapped(QXLIB_SYMBOLOGYFEATURE* feature, void* userData)
{
    auto* missing = static_cast<FeatureTableMissing*>(userData);
    const char* style = feature ? feature->dialog.required.cLineStyleA : "";
    // Styles that begin with a digit and the exact words ByLevel and ByCell are not looked up by
    // name. The word test minds the case, so "bylevel" goes on to the lookup.
    if (!missing || !feature || feature->dialog.checks.iStyle != 1 || !style[0] ||
        std::isdigit(static_cast<unsigned char>(style[0])) || std::strcmp(style, "ByLevel") == 0 ||
        std::strcmp(style, "ByCell") == 0)
        return QX_SUCCESS;
    std::wstring name = wideOfMultibyte(style);
    Int32 number = 0;
    // The quotes are part of the noted name, so the search for duplicates compares quoted names
    // with quoted names.
    if (mdlLineStyle_numberFromName(&number, name.c_str(), missing->model, true) != SUCCESS)
        noteMissing(missing, L"'" + name + L"'", true);
    return QX_SUCCESS;
}

int featureFunc_checkNotFound(QXLIB_SYMBOLOGYFEATURE* feature, void*)
{
    if (!feature || (feature->iFlags & QXFEATURE_FLAG_Group))
        return 0;
    DgnModelRefP model = mdlModelRef_getActive();
    UInt32 resume = 0, current = 0, offset = 0;
    UInt64 lastId = 0;
    UInt64 found = conformFind_byFeature(feature, nullptr, model, &resume, 0, &current, nullptr, &lastId, &offset,
                                         gSettings.dialog.feature.scanType.iAllowRanges != 0, false, false, false,
                                         false, false, false, false, comSymb_getGlobalErrorUors(),
                                         tools_getErrorScale(model));
    // The abort is tested before the result: a search that was broken off proves nothing, and its
    // feature must not be flagged as not found.
    if (conformFind_aborted())
        return QX_ERROR;
    // The flag is set here but not cleared when an element is found, so a mark from an earlier run
    // has to be removed elsewhere before a new one.
    if (!found)
        feature->iFlags |= QXFEATURE_FLAG_NotFound;
    return 0;
}

int featureFunc_checkFontMapped(QXLIB_SYMBOLOGYFEATURE* feature, void* userData)
{
    auto* missing = static_cast<FeatureTableMissing*>(userData);
    if (!feature || !missing || feature->dialog.checks.iTextFont != 1 || !feature->dialog.required.cFontNameA[0] ||
        (feature->dialog.iType != QXFEATURE_TYPE_Text && feature->dialog.iType != QXFEATURE_TYPE_Dimension))
        return QX_SUCCESS;
    std::wstring name = wideOfMultibyte(feature->dialog.required.cFontNameA);
    int number = 0;
    // Unlike levels and line styles, font names are told apart by case when noted: "Arial" and
    // "ARIAL" would give two lines and a count of 2.
    if (msapiText_getFontNumFromNameAndModel(&number, name.c_str(), missing->model) != QX_SUCCESS)
        noteMissing(missing, name, false);
    return QX_SUCCESS;
}

/* each missing level created in the model; the level table rewritten when all were */
static void createLevels(const FeatureTableMissing& missing)
{
    for (const WChar* line = missing.names; line && *line;)
    {
        const WChar* end = std::wcschr(line, L'\n');
        std::wstring name(line, end ? static_cast<size_t>(end - line) : std::wcslen(line));
        LevelId id = LEVEL_NULL_ID;
        int status = mdlLevel_create(missing.model, name.c_str(), LEVEL_NULL_CODE, &id);
        // The first failure ends the run. Levels created before it stay in the model, but the
        // level table is not rewritten.
        if (status != SUCCESS)
        {
            errorMsg_logMessageV(-97, 4, false,
                                 TEXT("ERROR: Couldn't create level '%ls' (Error %d). Please check that the model and level table is not READ-ONLY."),
                                 name.c_str(), status);
            return;
        }
        line = end ? end + 1 : line + name.size();
    }
    mdlLevelTable_rewrite(missing.model);
}

/* the names that one check found missing in the active model; the caller frees them */
static FeatureTableMissing runCheck(QXLIB_SYMBOLOGYFEATURE* list, FeatureWalkFunc check)
{
    // The names start as null and stay null when nothing is missing; the first missing name
    // allocates them. The struct is returned by value, so exactly one holder must free the text.
    FeatureTableMissing missing{};
    missing.model = mdlModelRef_getActive();
    featureTable_modifyFeatureList(list, check, &missing);
    return missing;
}

/* "WARNING: <n> <what> definitions are missing from table '<table>'" with its details */
static void warnInMessageCentre(const FeatureTableMissing& missing, const wchar_t* what, const std::wstring& table,
                                const std::wstring& detail)
{
    std::wstring brief = L"WARNING: " + std::to_wstring(missing.count) + L" " + what +
                         L" definitions are missing from table '" + table + L"'";
    mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Warning, brief.c_str(), detail.c_str(), OUTPUTMESSAGE_ALERT_None);
}

int featureTable_checkFeatureTableMapping(QXLIB_SYMBOLOGYFEATURE* list, bool checkLevels, bool, bool checkLineStyles,
                                          bool checkFonts, bool, bool, bool showMessages, bool offerCreateLevels)
{
    // The checks run whether or not messages are shown; this switch decides about the reports and,
    // with them, about the offer to create levels. The result is QX_SUCCESS even when definitions
    // are missing.
    bool show = showMessages && gSettings.graphicsMode;
    std::wstring table = list ? wideOfMultibyte(list->dialog.cNameA) : L"";
    if (checkLevels)
    {
        FeatureTableMissing missing = runCheck(list, featureFunc_checkLevelName);
        if (show && missing.count > 0)
        {
            std::wstring message = L"There are " + std::to_wstring(missing.count) +
                                   L" levels in this Feature Table that are not defined in this model.";
            if (offerCreateLevels)
                message += L" Do you wish to create them now?\n";
            message += L"Undefined levels:\n\n";
            // The names cannot be null here, because a count above zero means that noteMissing has
            // added at least one.
            message += missing.names;
            // Without the offer the text is a plain message. With it, the same list is put as a
            // question and levels are created only on OK, by reading the names back line by line,
            // so the names are freed after this.
            if (!offerCreateLevels)
                errorMsg_logMessageV(-120, 3, false, TEXT("%ls"), message.c_str());
            else if (errorMsg_logMessageV(-100, 2, false, TEXT("%ls"), message.c_str()) == ACTIONBUTTON_OK)
                createLevels(missing);
        }
        qxStringDynamic_freeW(&missing.names);
    }
    if (checkLineStyles)
    {
        FeatureTableMissing missing = runCheck(list, featureFunc_checkUDLMapped);
        if (show && missing.count > 0)
            warnInMessageCentre(missing, L"linestyle", table,
                                std::wstring(L"WARNING: The following custom linestyles defined in this Feature Table "
                                             L"are not available.\n\nPlease ensure the correct linestyle libraries "
                                             L"are attached to this project / workspace.\n\nMissing custom "
                                             L"linestyles:\n\n") + missing.names);
        qxStringDynamic_freeW(&missing.names);
    }
    if (checkFonts)
    {
        FeatureTableMissing missing = runCheck(list, featureFunc_checkFontMapped);
        if (show && missing.count > 0)
        {
            std::wstring detail = L"The following required fonts are not installed on your system:\n\n";
            detail += missing.names;
            unsigned active = 0;
            WChar activeName[512] = {};
            // The active font is mentioned only if both its number and its name can be read;
            // otherwise a general sentence takes its place.
            if (qxParams_getActiveUInteger(&active, ACTIVEPARAM_FONT) == QX_SUCCESS &&
                qxText_getFontNameFromNum(activeName, static_cast<int>(active), missing.model) == QX_SUCCESS)
                detail += L"\nThese fonts will be displayed using the active font: '" + std::wstring(activeName) + L"'.";
            else
                detail += L"\nThese fonts may not display correctly.";
            warnInMessageCentre(missing, L"font", table, detail);
        }
        qxStringDynamic_freeW(&missing.names);
    }
    return QX_SUCCESS;
}

/* ---- names, strings, checksums ---- */

int featureTable_getAbbrevNameList(TChar* buffer, const TChar* names, int size)
{
    if (!buffer || !names || size <= 0)
        return QX_ERROR;
    buffer[0] = 0;
    const TChar* comma = names;
    while (*comma && *comma != TEXT(','))
        ++comma;
    int length = 0;
    while (names[length])
        ++length;
    if (!*comma)
    {
        /* a name too long for the title loses its end, never the closing quote */
        const int fits = size - 18 > 0 ? size - 18 : 0;
        // The fixed text takes 17 characters and the terminator one, hence size - 18. With the
        // editor's 96 characters, 78 remain for the name; a longer one is cut by the precision of
        // the format.
        qxTChar_snprintf(buffer, static_cast<size_t>(size - 1), TEXT("Feature Table: '%.*s'"),
                         length < fits ? length : fits, names);
        return QX_SUCCESS;
    }
    /* cut at the last "," that keeps the list, the closing quote and the terminator within size */
    int room = size - 19;
    int cut = length;
    if (length > room)
    {
        cut = 0;
        // The plural text takes one character more, hence size - 19. The index may equal room,
        // since a comma there keeps exactly room characters. With size 30, room is 11:
        // "ALPHA,BETA,GAMMA" has commas at 5 and 10, is cut at 10 and shows 'ALPHA,BETA'.
        for (int i = 0; i < length && i <= room; ++i)
            if (names[i] == TEXT(','))
                cut = i;
        if (cut == 0)   /* one name alone too long: cut the name itself */
            cut = room > 0 ? room : 0;
    }
    std::basic_string<TChar> kept(names, static_cast<size_t>(cut));
    qxTChar_snprintf(buffer, static_cast<size_t>(size - 1), TEXT("Feature Tables: '%s'"), kept.c_str());
    return QX_SUCCESS;
}

char* featureTableInfo_buildNamesFromList(QXLIB_LINKEDLISTNODE* list)
{
    // The text is allocated by the first append, so an empty list gives null. The caller owns the
    // result. The names are joined by bare commas, a form that featureTable_importTableFromList
    // can split again.
    char* names = nullptr;
    forEachTable(list, [&](FEATURE_TABLE_INFO* info) {
        if (names)
            qxStringDynamic_addA(&names, ",");
        qxStringDynamic_addA(&names, info->cShortNameA);
        return false;
    });
    return names;
}

static void appendItem(char** handle, const char* format, ...)
{
    // A null handle means that the caller does not want this text, so each of the lists can be
    // left out on its own.
    if (!handle)
        return;
    va_list args;
    va_start(args, format);
    qxStringDynamic_listAppendAExtV(handle, ", ", nullptr, false, format, args);
    va_end(args);
}

int featureTableInfo_getStrings(char** names, char** versions, char** modified, char** checksums,
                                const FEATURE_TABLE_INFO* info)
{
    if (!info)
        return QX_ERROR;
    // One call adds one item to each list asked for, so the same position in names, versions,
    // dates and checksums belongs to the same table.
    appendItem(names, "%s", info->cShortNameA);
    appendItem(versions, "%s", info->cVersionA);
    appendItem(modified, "%s", info->cModifiedA);
    // The checksum walks the whole table, so it is worked out only when asked for.
    if (checksums)
    {
        UInt32 digest[5] = {};
        featureTable_getChecksum(digest, info);
        // Five words of four bytes give 40 hex digits, plus the terminator.
        char hex[41];
        char* out = hex;
        // Each word is written from its low byte up: 0x67452301 gives "01234567". Each snprintf
        // also writes a terminator, which the next pair overwrites and the last one leaves in
        // place.
        for (UInt32 word : digest)
            for (int b = 0; b < 4; ++b, out += 2)
                std::snprintf(out, 3, "%02x", static_cast<unsigned>((word >> (8 * b)) & 0xFF));
        appendItem(checksums, "%s", hex);
    }
    return QX_SUCCESS;
}

/* true when the comma list holds name, ignoring case and blanks around members */
static bool filterHolds(const char* filter, const char* name)
{
    size_t nameLength = std::strlen(name);
    const char* p = filter;
    while (*p)
    {
        // Spaces around a member are skipped but tabs are not. In " walls ,Doors" the first member
        // shrinks to "walls" and matches the name "WALLS".
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ',')
            ++end;
        const char* last = end;
        while (last > p && last[-1] == ' ')
            --last;
        if (static_cast<size_t>(last - p) == nameLength)
        {
            size_t i = 0;
            while (i < nameLength && foldA(p[i]) == foldA(name[i]))
                ++i;
            if (i == nameLength)
                return true;
        }
        // At a comma the search moves past it; at the end of the text p stays on the terminator,
        // which ends the outer loop.
        p = *end ? end + 1 : end;
    }
    return false;
}

int featureTableInfo_buildTableStringsFromList(QXLIB_LINKEDLISTNODE* list, const char* filter, char** names,
                                               char** versions, char** modified, char** checksums)
{
    bool all = !filter || !*filter || std::strcmp(filter, "*") == 0;
    // The status stays QX_ERROR unless a table passes the filter, so an empty list and a filter
    // that matches nothing look the same to the caller.
    int status = QX_ERROR;
    forEachTable(list, [&](FEATURE_TABLE_INFO* info) {
        if (all || filterHolds(filter, info->cShortNameA))
            status = featureTableInfo_getStrings(names, versions, modified, checksums, info);
        return false;
    });
    return status;
}

static void appendU32(std::vector<UInt8>& bytes, UInt32 value)
{
    // The low byte goes first on any machine, so the depth and flag words do not depend on its
    // byte order.
    for (int b = 0; b < 4; ++b)
        bytes.push_back(static_cast<UInt8>(value >> (8 * b)));
}

/* pre-order below the root, leaving out what a save leaves out */
static void appendChain(std::vector<UInt8>& bytes, const QXLIB_SYMBOLOGYFEATURE* node, UInt32 depth)
{
    for (; node; node = node->pNext)
    {
        // The skip leaves out the children as well, since they are reached only through this node.
        if (node->iFlags & kUnsavedFlags)
            continue;
        // The depth keeps the shape of the tree in the checksum: A with a child B writes 1 and 2,
        // while A followed by its sibling B writes 1 and 1.
        appendU32(bytes, depth);
        // Flags outside the stored set are masked out, so selecting a feature or marking it as not
        // found does not change the checksum.
        appendU32(bytes, node->iFlags & kStoredFlags);
        // The record goes in as raw memory, so adding, moving or resizing a field of dialog
        // changes the checksum even of tables whose contents are the same.
        const UInt8* image = reinterpret_cast<const UInt8*>(&node->dialog);
        bytes.insert(bytes.end(), image, image + sizeof node->dialog);
        appendChain(bytes, node->pFirstChild, depth + 1);
    }
}

int featureTable_getChecksum(UInt32 digest[5], const FEATURE_TABLE_INFO* info)
{
    if (!digest || !info)
        return QX_ERROR;
    std::vector<UInt8> bytes;
    const char* name = info->cShortNameA;
    // strnlen keeps the read inside the field should the name fill it without a terminator.
    bytes.insert(bytes.end(), name, name + strnlen(name, sizeof info->cShortNameA));
    bytes.push_back(0);   /* keeps a name from running into the first node */
    // The walk starts below the root, so the root's own record, its description included, has no
    // part in the checksum. Without a root, the name alone is hashed.
    if (info->pRoot)
        appendChain(bytes, info->pRoot->pFirstChild, 1);
    qxMath_calcSHA1(digest, bytes.data(), bytes.size(), true);
    return QX_SUCCESS;
}

/* ---- sorting ---- */

/* the leading number of a text that starts with a digit */
static bool leadingNumber(const char* text, double* value)
{
    // "12 Wall" gives 12. A sign or a blank in front is not accepted, so "-3" is treated as text.
    if (!std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    *value = std::strtod(text, nullptr);
    return true;
}

/* a text that is wholly a number */
static bool wholeNumber(const char* text, double* value)
{
    if (!*text)
        return false;
    char* end = nullptr;
    *value = std::strtod(text, &end);
    // The conversion must have used the whole text: "10" is a number, "10A" is not.
    return end && *end == 0;
}

bool featureTable_compareForSort(const QXLIB_SYMBOLOGYFEATURE* first, const QXLIB_SYMBOLOGYFEATURE* second, int key)
{
    // True means that first belongs after second. With a separator on either side the answer is
    // false, so no feature is moved past it and each stretch between separators is sorted by
    // itself.
    if (!first || !second || first->dialog.iType == QXFEATURE_TYPE_Separator ||
        second->dialog.iType == QXFEATURE_TYPE_Separator)
        return false;
    double a = 0, b = 0;
    switch (key)
    {
    case FEATURETABLE_SORT_Name:
        // Two names that begin with digits are compared by value, so "9 Door" comes before "10
        // Wall", which a text comparison would reverse. If either begins otherwise, both are
        // compared as text without regard to case.
        if (leadingNumber(first->dialog.cNameA, &a) && leadingNumber(second->dialog.cNameA, &b))
            return a > b;
        return compareNoCaseA(first->dialog.cNameA, second->dialog.cNameA) > 0;
    case FEATURETABLE_SORT_Type:
        return first->dialog.iType > second->dialog.iType;
    case FEATURETABLE_SORT_LevelName:
        // Level names must be numbers throughout to be compared by value; otherwise the text
        // comparison minds the case, unlike the one for names and descriptions.
        if (wholeNumber(first->dialog.required.cLevelNameA, &a) && wholeNumber(second->dialog.required.cLevelNameA, &b))
            return a > b;
        return std::strcmp(first->dialog.required.cLevelNameA, second->dialog.required.cLevelNameA) > 0;
    case FEATURETABLE_SORT_Description:
        return compareNoCaseA(first->dialog.cDescrA, second->dialog.cDescrA) > 0;
    default:
        return false;
    }
}

static void gnomeSort(std::vector<QXLIB_SYMBOLOGYFEATURE*>& nodes, size_t begin, size_t end, int key)
{
    // Only neighbours are compared and swapped. A separator ties with everything around it, which
    // breaks the ordering that std::sort requires. Equal nodes are not swapped and keep their
    // order. For C, A, B: C and A swap, then C and B, giving A, B, C.
    size_t i = begin + 1;
    while (i < end)
    {
        // At begin there is no left neighbour within the range, so the index just moves on; a
        // sorted run thus cannot reach into the nodes before it.
        if (i > begin && featureTable_compareForSort(nodes[i - 1], nodes[i], key))
        {
            std::swap(nodes[i - 1], nodes[i]);
            --i;
        }
        else
            ++i;
    }
}

/* relinks the chain in the vector's order; the parent's first child, or the forest head
   when it was in this top chain, follows the new first node */
static void relink(std::vector<QXLIB_SYMBOLOGYFEATURE*>& nodes)
{
    // The vector must hold the complete chain and at least one node: the first and last get null
    // links, so siblings left out would be lost.
    QXLIB_SYMBOLOGYFEATURE* parent = nodes.front()->pParent;
    bool headHere = false;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        headHere = headHere || nodes[i] == gSettings.featureForest;
        nodes[i]->pPrevious = i > 0 ? nodes[i - 1] : nullptr;
        nodes[i]->pNext = i + 1 < nodes.size() ? nodes[i + 1] : nullptr;
    }
    // Under a parent, the parent's link is what has to follow. A top chain changes the loaded
    // forest only if the forest's head is among its nodes, so sorting a separate list leaves the
    // loaded forest alone.
    if (parent)
        parent->pFirstChild = nodes.front();
    else if (headHere)
        gSettings.featureForest = nodes.front();
}

static std::vector<QXLIB_SYMBOLOGYFEATURE*> chainOf(QXLIB_SYMBOLOGYFEATURE* member)
{
    std::vector<QXLIB_SYMBOLOGYFEATURE*> nodes;
    // Collection starts at the first sibling, so callers may pass any member of the chain.
    for (QXLIB_SYMBOLOGYFEATURE* node = feature_getFirstSibling(member); node; node = node->pNext)
        nodes.push_back(node);
    return nodes;
}

int featureTable_sortSiblings(QXLIB_SYMBOLOGYFEATURE* chain, int key)
{
    feature_noteForestChanged();
    if (!chain)
        return QX_ERROR;
    std::vector<QXLIB_SYMBOLOGYFEATURE*> nodes = chainOf(chain);
    gnomeSort(nodes, 0, nodes.size(), key);
    // Only sibling links and the head change, so each node takes its children along in their old
    // order.
    relink(nodes);
    return QX_SUCCESS;
}

int featureTable_sortListInGroups(QXLIB_SYMBOLOGYFEATURE* chain, int key, bool all)
{
    feature_noteForestChanged();
    if (!chain)
        return QX_ERROR;
    std::vector<QXLIB_SYMBOLOGYFEATURE*> nodes = chainOf(chain);
    if (all)
        gnomeSort(nodes, 0, nodes.size(), key);
    else
    {
        size_t i = 0;
        while (i < nodes.size())
        {
            // A run is a stretch of neighbouring selected nodes, and nothing crosses its ends.
            // With selected, selected, unselected, selected, the first two are sorted, the third
            // is stepped over, and the last is a run of one and stays.
            size_t run = i;
            while (run < nodes.size() && featureFunc_checkFlag(nodes[run], QXFEATURE_FLAG_Selected))
                ++run;
            if (run - i > 1)
                gnomeSort(nodes, i, run, key);
            i = run > i ? run : i + 1;
        }
    }
    relink(nodes);
    // The descent also enters nodes that are not selected, so selected runs deeper in the tree are
    // found. Below a selected group, or when all is set, everything is sorted down to the leaves.
    for (QXLIB_SYMBOLOGYFEATURE* node : nodes)
    {
        if (!node->pFirstChild)
            continue;
        bool wholeGroup = all || (feature_isGroup(node) && featureFunc_checkFlag(node, QXFEATURE_FLAG_Selected));
        featureTable_sortListInGroups(node->pFirstChild, key, wholeGroup);
    }
    return QX_SUCCESS;
}

/* ---- hide and dropdown ---- */

static void applyToDescendants(QXLIB_SYMBOLOGYFEATURE* feature, UInt32 clear, UInt32 set)
{
    for (QXLIB_SYMBOLOGYFEATURE* child = feature->pFirstChild; child; child = child->pNext)
    {
        // Bits are cleared before others are set, so a flag given in both masks ends up set.
        child->iFlags = (child->iFlags & ~clear) | set;
        applyToDescendants(child, clear, set);
    }
}

static int setFlagsOf(QXLIB_SYMBOLOGYFEATURE* feature, UInt32 clear, UInt32 set, bool recursive)
{
    if (!feature)
        return QX_ERROR;
    feature->iFlags = (feature->iFlags & ~clear) | set;
    // Only a group passes the flags down. For any other feature recursive has no effect.
    if (recursive && feature_isGroup(feature))
        applyToDescendants(feature, clear, set);
    return QX_SUCCESS;
}

int featureTable_setDropdown(QXLIB_SYMBOLOGYFEATURE* feature, bool on, bool recursive)
{
    feature_noteForestChanged();
    return setFlagsOf(feature, QXFEATURE_FLAG_Dropdown, on ? QXFEATURE_FLAG_Dropdown : 0, recursive);
}

int featureTable_setHidden(QXLIB_SYMBOLOGYFEATURE* feature, bool hide, int mode, bool recursive)
{
    feature_noteForestChanged();
    // When hide is false the mode is not looked at: nothing is set, and the call below just clears
    // the QXFEATURE_FLAG_Hidden bits. When hiding, a mode other than ShortMenu and Draft selects
    // HiddenInDraftAndConform.
    UInt32 set = 0;
    if (hide)
        set = mode == FEATURETABLE_HIDE_ShortMenu ? QXFEATURE_FLAG_HiddenInShortMenu
              : mode == FEATURETABLE_HIDE_Draft   ? QXFEATURE_FLAG_HiddenInDraft
                                                  : QXFEATURE_FLAG_HiddenInDraftAndConform;
    return setFlagsOf(feature, QXFEATURE_FLAG_Hidden, set, recursive);
}

/*----------------------------------------------------------------------------------
  The editor's list and the last tool's selection
----------------------------------------------------------------------------------*/

#define FTE_TITLE_CHARS 96

int featureTable_initialise()
{
    feature_noteForestChanged();
    RawItemHdr* listBox = fteDialog_getListBoxP();
    // Without the editor's list box there is nothing to refresh. featureTable_importTableFromList
    // ignores this error, so tables can be loaded while the editor is closed.
    if (!listBox)
        return QX_ERROR;
    const DICTIONARY_SETTINGS_FTE_FILTER& filter = gSettings.dialog.fte.filter;
    dialog_refreshFeatureListBox(listBox, gSettings.featureForest, FEATURELIST_MODE_Editor, FEATURELIST_MASK_ALL,
                                 FEATURELIST_MASK_ALL, filter.cStringFilterA, filter.iFilterType, true, true, true,
                                 true);
    const auto& loaded = gSettings.dialog.feature.cLastShortNameListA;
    TChar names[sizeof loaded];
    qxData_textFromCp1252Field(names, std::size(names), loaded, sizeof loaded);
    TChar title[FTE_TITLE_CHARS];
    // The names come from the settings, not from the loaded list, and are shortened to fit the
    // window title.
    featureTable_getAbbrevNameList(title, names, FTE_TITLE_CHARS);
#if QX_WIDE_TEXT
    mdlWindow_titleSet(fteDialog_getDBP(), title);
#else
    MSWChar wide[FTE_TITLE_CHARS];
    // If the conversion fails, the title becomes empty instead of showing an undefined buffer.
    if (mdlCnv_convertMultibyteToUnicode(title, -1, wide, FTE_TITLE_CHARS) <= 0)
        wide[0] = 0;
    mdlWindow_titleSet(fteDialog_getDBP(), wide);
#endif
    return QX_SUCCESS;
}

QXLIB_SYMBOLOGYFEATURE* featureTable_getSelectedFeature(QXLIB_SYMBOLOGYFEATURE* forest)
{
    RawItemHdr* item = dialog_getLastToolRawItemP(nullptr);
    QXLIB_SYMBOLOGYFEATURE* feature = nullptr;
    // A tree item yields the feature itself, while other items yield an id that is looked up in
    // the forest. A negative id means no selection, and both ways then lead to the same message.
    if (item && item->itemP->type == RTYPE_Tree)
        feature = featureListBox_getSelectedFeature(item, forest);
    else if (item)
    {
        int id = featureListBox_getSelectedId(item, nullptr, nullptr, nullptr);
        feature = id < 0 ? nullptr : feature_getById(forest, id);
    }
    if (!feature)
    {
        errorMsg_logMessage(TEXT("No feature selected."), -97, 3, true);
        return nullptr;
    }
    // Callers get null for a group as well as for no selection. The user has already been told
    // which it was, so they need no message of their own.
    if (feature_isGroup(feature))
    {
        errorMsg_logMessage(TEXT("The currently selected feature is a group. Groups can not be used with the Find "
                                 "Tool, since they do not correlate with actual design file elements."),
                            -97, 1, true);
        return nullptr;
    }
    return feature;
}
