/*
 * Loads the feature tables of a database and writes them as .DICT files into one folder.
 * disciplineConvert_fromDatabase settles the folder, reads the table list, then imports, saves and
 * frees one table tree at a time, so that no more than one tree is held. Reading may attach
 * another database, so the keep and restore pair brackets the work: keep has to run before the
 * first read and restore after the last. Texts change between wide, TChar and CP1252 forms on the
 * way.
 */
#include "disciplineConvert.h"
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "errorMsg.h"
#include "fDict.h"
#include "featureEdit.h"
#include "featureTables.h"
#include "fileDict.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "qxDB.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxList.h"
#include "qxTChar.h"
#include "server.h"

namespace {

std::basic_string<TChar> convertText(const std::wstring& wide)
{
    // Four TChars for each wide character leave room for multibyte text. The vector starts zeroed
    // and the call is offered one element less, so the last stays 0: 10 characters make 41
    // elements, of which 40 are offered.
    std::vector<TChar> text(4 * wide.size() + 1);
    qxTChar_fromwcs(text.data(), wide.c_str(), text.size() - 1);
    return text.data();
}

/* the tables never converted, as an 8-bit list */
std::string disallowedTables()
{
    const TChar* list = gSettings.config.cDisallowedTableNamesP;
    if (!list)
        return std::string();
    std::vector<wchar_t> wide(4 * std::char_traits<TChar>::length(list) + 1);
    qxTChar_towcs(wide.data(), list, wide.size() - 1);
    std::vector<char> narrow(4 * wide.size() + 1);
    qxData_wideToCp1252Field(narrow.data(), narrow.size(), wide.data());
    return narrow.data();
}

} // namespace

void disciplineConvert_keepConnection(DisciplineConvertConnection* kept)
{
    // Two empty texts are how disciplineConvert_restoreConnection knows that nothing was
    // connected.
    kept->attach[0] = kept->completed[0] = 0;
    if (qxDB_isConnected())
        qxDBWin_getActiveDatabaseW(kept->attach, kept->completed);
}

void disciplineConvert_restoreConnection(const DisciplineConvertConnection* kept)
{
    if (!kept->attach[0] && !kept->completed[0])
        return;
    wchar_t now[256] = L"";
    if (qxDB_isConnected())
        qxDBWin_getActiveDatabaseW(now, nullptr);
    if (std::wcscmp(now, kept->attach) == 0)
        return;
    /* an attach text cut to its 255 characters would name another source */
    const bool whole = kept->attach[0] && std::wcslen(kept->attach) < 255;
    // The completed string stands in when the attach text is empty or fills its 255 characters.
    qxDBWin_attachDatabaseW(whole ? kept->attach : kept->completed);
}

int disciplineConvert_fromDatabase(const wchar_t* dsnName, const wchar_t* dsnPath, const wchar_t* targetFolder)
{
    if (!dsnName || !targetFolder || !targetFolder[0])
        return QX_ERROR;
    std::wstring target = targetFolder;
    while (target.size() > 1 && (target.back() == L'/' || target.back() == L'\\'))
        target.pop_back();
    if (qxFile_dirExists(convertText(target).c_str()))
    {
        if (errorMsg_logMessageV(-112, MSGBOX_ICON_QUESTION, false,
                                 TEXT("WARNING: The Discipline '%ls' already exists.\n\nDo you wish to overwrite any ")
                                 TEXT("files in this directory?"),
                                 dsnName) != ACTIONBUTTON_OK)
            return QX_ERROR;
    }
    else if (const int made = qxFile_ensurePathExists(convertText(target).c_str(), true); made != QX_SUCCESS)
        return made;

    QXLIB_LINKEDLISTNODE* tables = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    if (!tables)
        return QX_ERROR;
    /* reading another database must not leave the session's connection on it */
    DisciplineConvertConnection session;
    disciplineConvert_keepConnection(&session);
    int count = 0;
    const std::string excluded = disallowedTables();
    int status = server_readFeatureTableList(tables, &count, nullptr, dsnName, dsnPath,
                                             excluded.empty() ? nullptr : excluded.c_str());
    bool anyNotWritten = false;
    // A failed read gives size 0: the loop is skipped, the cleanup below still runs and the
    // failing status is returned.
    const int size = status == QX_SUCCESS ? qxList_getSize(tables) : 0;
    for (int i = 1; i <= size; ++i)
    {
        FEATURE_TABLE_INFO* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(tables, i));
        QXLIB_SYMBOLOGYFEATURE* tree = nullptr;
        status = featureTable_importTable(info, &tree, dsnName, nullptr, STORAGE_MODE_DATABASE, 0, 0);
        if (status != QX_SUCCESS)
        {
            featureTable_destroyList(&tree);
            break;
        }
        wchar_t name[sizeof info->cShortNameA];
        qxData_wideFromCp1252Field(name, std::size(name), info->cShortNameA, sizeof info->cShortNameA);
        const std::wstring path = target + L"/" + name + L".DICT";
        int asked = 0;
        // Saving repeats until it succeeds or the user cancels, which leaves the failing status
        // for the test below.
        while ((status = fDict_saveDictionary(info, path.c_str(), gSettings.companyName, FDICT_FORMAT)) != QX_SUCCESS)
            if (fileDict_askSaveRetry(&asked, path.c_str()) == ACTIONBUTTON_CANCEL)
                break;
        /* a table the user gave up on fails the conversion; the others stay written */
        if (status != QX_SUCCESS)
            anyNotWritten = true;
        // The table entry stays in the list, so it must not keep a pointer to the tree freed next.
        info->pRoot = nullptr;
        featureTable_destroyList(&tree);
    }
    qxList_destroy(&tables);
    disciplineConvert_restoreConnection(&session);
    // status holds the last table's result alone: when table 2 of 3 was given up and table 3 was
    // saved, it is QX_SUCCESS, and anyNotWritten turns that into QX_ERROR.
    return anyNotWritten && status == QX_SUCCESS ? QX_ERROR : status;
}
