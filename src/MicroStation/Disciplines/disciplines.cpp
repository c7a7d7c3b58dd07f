/*
 * Builds the list of disciplines a user can choose from, works out where their folders lie, and
 * makes a chosen one current. The list has two sources, sub-folders of the disciplines folder and
 * File DSNs; each is read into its own rows, cut down to the locked list and marked with a type,
 * then both are joined and the active name is settled against the result. Names pass one shared
 * check before they become part of a path. Loading takes the disciplines folder from the global
 * settings, so the function that reads it from the configuration has to run first.
 */
#include "disciplines.h"
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include "comConfig.h"
#include "comLog.h"
#include "disciplineFile.h"
#include "errorMsg.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxFileList.h"
#include "qxListModel.h"
#include "qxStringAsList.h"
#include "qxTChar.h"
#include "users.h"
#include "winCrt.h"

namespace {

using TString = std::basic_string<TChar>;

// Allows four elements for each wide character plus one: three characters give a buffer of 13, of
// which the conversion is told of 12, so the last element stays the zero the vector was filled
// with.
TString tText(const std::wstring& wide)
{
    std::vector<TChar> text(4 * wide.size() + 1);
    qxTChar_fromwcs(text.data(), wide.c_str(), text.size() - 1);
    return text.data();
}

/* an 8-bit text of the records: Windows-1252 */
std::wstring wideOfField(const char* text)
{
    // A null field reads as an empty text, so callers can pass optional arguments straight
    // through.
    if (!text)
        return L"";
    // Windows-1252 gives one wide character per byte, so the byte count with its terminator is
    // also the size needed for the wide text.
    size_t bytes = std::strlen(text) + 1;
    std::vector<WChar> wide(bytes);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), text, bytes);
    return wide.data();
}

// The bytes count includes the terminator and must not be zero; a longer text has to fit that
// width, which is why a caller that compares whole names asks for a generous one.
std::string fieldOfWide(const std::wstring& text, size_t bytes)
{
    std::vector<char> field(bytes);
    qxData_wideToCp1252Field(field.data(), field.size(), text.c_str());
    return field.data();
}

bool endsInSeparator(const std::wstring& path)
{
    return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}

/* The build log's lines: debug level 2, timed, numbered from 1. */
struct BuildLog
{
    int step = 0;
    void line(const TChar* format, ...)
    {
        TChar text[COMLOG_MAX_TEXT];
        va_list args;
        va_start(args, format);
        qxTChar_vsnprintf(text, COMLOG_MAX_TEXT - 1, format, args);
        va_end(args);
        // Some runtimes leave a cut text without a terminator, so the last element is set by hand;
        // the formatting above is given one element less and never needs it.
        text[COMLOG_MAX_TEXT - 1] = 0;
        // The finished text goes in as an argument, not as the format, so a percent sign in a
        // folder or discipline name is printed as it is.
        comLog_message(true, 2, TEXT("%d) %") QX_PRI_T, ++step, text);
    }
};

const TChar* const kBuildSection = TEXT("Quillmarsh Build Disciplines");

// Takes the display text first and the stored string value only when there is none. A missing row,
// cell or text gives an empty string, which callers treat as "no name" or "no type".
std::wstring cellText(ListModel* model, int row, int column)
{
    ListRow* r = mdlListModel_getRowAtIndex(model, row);
    ListCell* cell = r ? mdlListRow_getCellAtIndex(r, column) : nullptr;
    const MSWChar* text = cell ? mdlListCell_getDisplayText(cell) : nullptr;
    if (!text && cell)
        text = mdlListCell_getStringValue(cell);
    return text ? text : L"";
}

// Column 0 holds the name and gets the icon; column 1 gets the type text. That text is the row's
// only record of its source and is read back later to find the storage type, so it must match what
// disciplines_getStorageTypeFromName compares with.
void markRow(ListModel* model, int row, bool native)
{
    ListRow* r = mdlListModel_getRowAtIndex(model, row);
    mdlListCell_setIcon(mdlListRow_getCellAtIndex(r, 0), RTYPE_Icon,
                        native ? DISCIPLINES_ICON_NATIVE : DISCIPLINES_ICON_DATABASE, nullptr);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(r, 1),
                               native ? DISCIPLINES_TYPE_NATIVE_TEXT : DISCIPLINES_TYPE_DATABASE_TEXT, true);
}

// Fills the name only; the type column stays unset until markRow runs, after the rows outside the
// locked list are gone.
void addNameRow(ListModel* model, const std::wstring& name)
{
    ListRow* row = mdlListRow_create(model);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), name.c_str(), true);
    mdlListModel_addRow(model, row);
}

// The buffer behind activeName must hold 256 bytes, as no size comes with it.
void setActiveName(char* activeName, const std::wstring& name)
{
    qxData_wideToCp1252Field(activeName, 256, name.c_str());
}

/* the sub-folders of the folder by their whole names, leaving out what an install keeps
   beside a discipline; QX_ERROR when not listed */
int listNativeRows(ListModel** native, const std::wstring& folder, const std::wstring& locked, BuildLog& log)
{
    std::wstring pattern = folder;
    if (!endsInSeparator(pattern))
        pattern += L'/';
    pattern += L'*';
    *native = mdlListModel_create(2);
    if (!*native)
        return QX_ERROR;
    StringListP folders = nullptr;
    qxFileList_fromStringExt(&folders, tText(pattern).c_str(), QXFILE_FIND_FOLDERS, false, true);
    const long count = folders ? mdlStringList_size(folders) : 0;
    for (long i = 0; i < count; ++i)
    {
        MSWChar* name = nullptr;
        if (mdlStringList_getMember(&name, nullptr, folders, i) != SUCCESS || !name || !*name ||
            disciplines_isInstallScratch(name))
            continue;
        addNameRow(*native, std::wstring(name, std::min<size_t>(std::wcslen(name), 256)));
    }
    if (folders)
        mdlStringList_destroy(folders);
    if (mdlListModel_getRowCount(*native) == 0 && !locked.empty())
        addNameRow(*native, locked);
    log.line(TEXT("ListModel created successfully."));
    return QX_SUCCESS;
}

/* The File DSNs (extension "dsn") that the ';'-separated search path names, the same
   entries the File DSN lookup searches: a folder stands for the files in it. */
int listFileDsnRows(ListModel** dsnModel, const wchar_t* searchPath)
{
    StringListP files = nullptr;
    // The list model is created after this test, so a failed search leaves the caller's pointer as
    // it was, which is null.
    if (qxFileList_fromString(&files, tText(searchPath).c_str()) < 0)
        return QX_ERROR;
    *dsnModel = mdlListModel_create(2);
    const long count = files ? mdlStringList_size(files) : 0;
    for (long i = 0; i < count; ++i)
    {
        MSWChar* file = nullptr;
        if (mdlStringList_getMember(&file, nullptr, files, i) != SUCCESS || !file)
            continue;
        WChar name[MAXNAMELENGTH] = L"", extension[MAXNAMELENGTH] = L"";
        qxFile_parseNameW(file, nullptr, nullptr, name, extension);
        // The extension is compared without its dot and without regard to case, so "Plant.DSN" is
        // taken and listed as "Plant".
        if (!name[0] || _wcsicmp(extension, L"dsn") != 0)
            continue;
        ListRow* row = mdlListRow_create(*dsnModel);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), name, true);
        mdlListModel_addRow(*dsnModel, row);
    }
    if (files)
        mdlStringList_destroy(files);
    return QX_SUCCESS;
}

} // namespace

/* A device's name, alone or with an extension ("NUL", "con.txt", "COM1 .xml"): Windows
   opens the device, not a file. */
static bool isDeviceName(const wchar_t* name)
{
    std::wstring base = name;
    // Cuts at the first dot, so "con.tar.gz" is tested as "con"; without a dot the whole name
    // stays. Blanks before the dot go next, which turns "COM1 .xml" into "COM1".
    base = base.substr(0, base.find(L'.'));
    while (!base.empty() && base.back() == L' ')
        base.pop_back();
    for (wchar_t& c : base)
        c = wchar_t(std::towupper(c));
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL")
        return true;
    // The length test keeps ordinary names such as "COM10" or "COMB1" out; "COM0" fails on the
    // digit range.
    return base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
           base[3] >= L'1' && base[3] <= L'9';
}

// The leading "~" alone is not enough, so a user's own folder "~Piping" remains a discipline.
// Listing relies on this test to hide the folders an install works with.
bool disciplines_isInstallScratch(const wchar_t* name)
{
    if (!name || name[0] != L'~')
        return false;
    std::wstring rest = name + 1;
    /* an earlier install's numbered "~<name>.unpacking.7" */
    const size_t dot = rest.find_last_of(L'.');
    // Removes a closing number only when nothing but digits follows the last dot: "a.unpacking.7"
    // becomes "a.unpacking", while "a.v7" is left alone.
    if (dot != std::wstring::npos && dot + 1 < rest.size() &&
        rest.find_first_not_of(L"0123456789", dot + 1) == std::wstring::npos)
        rest.erase(dot);
    auto endsWith = [&rest](const std::wstring& end) {
        // Something must stand before the ending, so "~.unpacking" is not matched.
        return rest.size() > end.size() && rest.compare(rest.size() - end.size(), end.size(), end) == 0;
    };
    if (endsWith(L".unpacking") || endsWith(L".replaced"))
        return true;
    // Twelve characters are eight hash digits and a four-character ending. In "0123abcd.new" the
    // first character that is no lower-case hex digit is the dot at index 8; a capital or another
    // letter earlier gives a smaller index and the name is not scratch.
    return rest.size() == 12 && (endsWith(L".new") || endsWith(L".old")) &&
           rest.find_first_not_of(L"0123456789abcdef") == 8;
}

// Accepts a text only as the name of a single file or folder. Callers join the name to a folder,
// so a separator or ".." getting through would lead to a different place.
bool disciplines_isSafeName(const wchar_t* name)
{
    if (!name || !name[0] || std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0)
        return false;
    /* Windows drops a closing dot or blank: "a.xml." is "a.xml" */
    const wchar_t last = name[std::wcslen(name) - 1];
    if (last == L'.' || last == L' ' || isDeviceName(name))
        return false;
    /* the characters a Windows name refuses are all ASCII: test those in the build's T */
    std::vector<TChar> ascii;
    for (const wchar_t* c = name; *c; ++c)
    {
        if (*c < 0x20 || (*c >= 0x7F && *c <= 0x9F) || *c == L'/' || *c == L'\\')
            return false;
        // Other characters are tested as "x", so "Zürich" is checked as "Zxrich" and the result
        // does not depend on whether the build's TChar can hold the letter.
        ascii.push_back(*c < 0x80 ? TChar(*c) : TChar('x'));
    }
    ascii.push_back(0);
    return qxFile_containsIllegalChars(ascii.data()) == nullptr;
}

// The buffer must hold MAXDIRLENGTH characters. The configuration variable wins; without it the
// folder is put together from the user's standard. The return value is the status of the
// expansion, so out may hold text even when that is not a success.
int disciplines_getDefaultDir(wchar_t* out)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    TChar raw[256] = {};
    TString expression;
    if (qxConfig_getCfgVar(raw, TEXT("_QUILLMARSH_DISCIPLINES_DIR"), 255) == SUCCESS)
    {
        // Quotes may surround a configured path but cannot be part of a Windows name, so they are
        // dropped before the expansion.
        for (const TChar* c = raw; *c; ++c)
            if (*c != TChar('"'))
                expression += *c;
    }
    else
    {
        const std::wstring standard = wideOfField(gSettings.login.editUser.cStandardsA);
        // The standard becomes one folder level of the path, so a name such as ".." is refused
        // rather than joined.
        if (!standard.empty() && !disciplines_isSafeName(standard.c_str()))
            return QX_ERROR;
        expression = TEXT("$(QUILLMARSH_SERVER_DIR)\\Standards\\") + tText(standard) + TEXT("\\Disciplines\\");
    }
    TChar expanded[MAXDIRLENGTH] = {};
    int status = qxConfig_expandN(expanded, expression.c_str(), MAXDIRLENGTH - 1);
    qxTChar_towcs(out, expanded, MAXDIRLENGTH - 1);
    out[MAXDIRLENGTH - 1] = 0;
    return status;
}

int disciplines_getActiveDir(wchar_t* out, const wchar_t* folder, const wchar_t* name)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    // A folder set in the configuration replaces the joined one outright: neither folder nor name
    // is looked at then, not even checked.
    if (qxConfig_getStringW(DISCIPLINES_DICT_DIR_VAR, out, MAXDIRLENGTH - 1) == QX_SUCCESS)
        return QX_SUCCESS;
    // Clears whatever the failed read may have left, so the error returns below hand back an empty
    // text.
    out[0] = 0;
    if (!disciplines_isSafeName(name))
        return QX_ERROR;
    const std::wstring base = folder ? folder : L"";
    // An empty base gets no separator, as a leading one would point to the root of the drive;
    // "D:/Disc" with "Piping" gives "D:/Disc\Piping".
    const bool separator = !base.empty() && !endsInSeparator(base);
    const std::wstring joined = base + (separator ? L"\\" : L"") + name;
    if (joined.size() >= MAXDIRLENGTH)
    {
        /* a cut folder would name another discipline's folder or none */
        comLog_message(true, 1, TEXT("ERROR: The folder of discipline '%") QX_PRI_W TEXT("' is too long: '%") QX_PRI_W
                                    TEXT("'."),
                       name, joined.c_str());
        return QX_ERROR;
    }
    // The extra character is the terminator; the length test above leaves room for it.
    std::wmemcpy(out, joined.c_str(), joined.size() + 1);
    return QX_SUCCESS;
}

// Only the exact database text, case included, gives the database mode; null and unknown texts
// count as dictionary.
int disciplines_getStorageTypeFromName(const wchar_t* text)
{
    return text && std::wcscmp(text, DISCIPLINES_TYPE_DATABASE_TEXT) == 0 ? STORAGE_MODE_DATABASE
                                                                         : STORAGE_MODE_DICTIONARY;
}

int disciplines_getStorageTypeFromListModelRow(ListModel* model, int row)
{
    if (!model || row < 0 || row >= mdlListModel_getRowCount(model))
        return -1;
    const std::wstring text = cellText(model, row, 1);
    // Must be tested here, because the name lookup would turn an empty type into dictionary
    // instead of "unknown".
    if (text.empty())
        return -1;
    return disciplines_getStorageTypeFromName(text.c_str());
}

// Replaces the caller's list and settles activeName and activeType along the way; both may be
// null, and activeName otherwise needs 256 bytes. Success means that at least one source could be
// read, so the list can still be empty.
int disciplines_buildListModel(ListModel** model, const char* folder, const char* lockedList, char* activeName,
                               int* activeType, const char* /*noDisciplineName*/, const wchar_t* fileDsnPath)
{
    comLog_beginLog(kBuildSection, 2);
    BuildLog log;
    // Closes the log section opened above; each return goes through it so that the sections stay
    // paired.
    auto finish = [](int status) {
        comLog_endLog(kBuildSection, 2);
        return status;
    };
    if (!model)
        return finish(QX_ERROR);
    // The old list is destroyed and the pointer cleared before anything can fail, so an early
    // error never leaves the caller with a dead list.
    if (*model)
        mdlListModel_destroy(*model, true);
    *model = nullptr;

    const std::wstring locked = wideOfField(lockedList);
    const TString lockedT = tText(locked);
    log.line(TEXT("Build discipline ListModel with locked discipline: '%") QX_PRI_W TEXT("', active: '%") QX_PRI_W
                 TEXT("'"),
             locked.c_str(), wideOfField(activeName).c_str());

    const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    int nativeStatus = QX_ERROR, dsnStatus = QX_ERROR;
    bool nativeMatch = false;
    if (!config.bDisciplinesEnabled && !config.bDatabasesEnabled)
    {
        errorMsg_logMessageV(-119, 4, true,
                             TEXT("Both disciplines and databases have been disabled in the active configuration. At ")
                             TEXT("least one of the following variables should be set to '1':\n%") QX_PRI_T
                             TEXT("\n%") QX_PRI_T
                             TEXT("\n\nPlease check your global configuration file and restart MicroStion."),
                             TEXT("_QUILLMARSH_DISCIPLINES_ENABLED"), TEXT("_QUILLMARSH_DATABASES_ENABLED"));
        return finish(QX_ERROR);
    }

    /* an empty folder would list the working folder's sub-folders */
    if (config.bDisciplinesEnabled && folder && folder[0])
    {
        const std::wstring wideFolder = wideOfField(folder);
        log.line(TEXT("Native disciplines are enabled with search path: '%") QX_PRI_W TEXT("'"), wideFolder.c_str());
        nativeStatus = listNativeRows(model, wideFolder, locked, log);
        if (nativeStatus == QX_SUCCESS)
        {
            // With no sub-folders and a locked list "A,B" the single row is named "A,B". That
            // equals neither member, so the filter would delete it.
            const bool onlyLockedRow = !locked.empty() && mdlListModel_getRowCount(*model) == 1 &&
                                       cellText(*model, 0, 0) == locked;
            /* the row that stands for the locked list when there is no sub-folder stays */
            if (!locked.empty() && !onlyLockedRow)
            {
                log.line(TEXT("Locking enabled, deleting disciplines that aren't in list: '%") QX_PRI_W TEXT("'."),
                         locked.c_str());
                qxListModel_deleteRowsByDisplayColumn(*model, lockedT.c_str(), nullptr, TEXT(","), TEXT("\""), true);
            }
            const int rows = mdlListModel_getRowCount(*model);
            log.line(TEXT("Discipline ListModel row count: %d"), rows);
            const std::wstring active = wideOfField(activeName);
            for (int row = 0; row < rows; ++row)
            {
                markRow(*model, row, true);
                const std::wstring name = cellText(*model, row, 0);
                if (activeName && _wcsicmp(name.c_str(), active.c_str()) == 0)
                {
                    log.line(TEXT("Found active discipline '%") QX_PRI_W TEXT("' at row %d."), name.c_str(), row);
                    // Remembered so that a File DSN of the same name does not switch the type to
                    // database further down: the native discipline wins.
                    nativeMatch = true;
                    if (activeType)
                        *activeType = STORAGE_MODE_DICTIONARY;
                }
            }
        }
    }

    // File DSNs are collected in a list of their own, so filtering and marking them cannot touch
    // the native rows.
    ListModel* dsnModel = nullptr;
    if (config.bDatabasesEnabled && fileDsnPath)
    {
        log.line(TEXT("Searching for File DSNs in path: '%") QX_PRI_W TEXT("'."), fileDsnPath);
        // An empty path is a search with no hits, not a failure.
        if (!fileDsnPath[0])
            dsnStatus = QX_SUCCESS;
        else
        {
            dsnStatus = listFileDsnRows(&dsnModel, fileDsnPath);
            if (dsnStatus != QX_SUCCESS)
            {
                log.line(TEXT("File DSNs search failed for path: '%") QX_PRI_W TEXT("'."), fileDsnPath);
                // A failed search also drops the login's database name.
                gSettings.login.cDatabaseNameA[0] = 0;
                if (dsnModel)
                    mdlListModel_destroy(dsnModel, true);
                dsnModel = nullptr;
            }
        }
        if (dsnModel)
        {
            if (!locked.empty())
            {
                log.line(TEXT("Deleting File DSNs that don't match locked discipline: '%") QX_PRI_W TEXT("'."),
                         locked.c_str());
                qxListModel_deleteRowsByDisplayColumn(dsnModel, lockedT.c_str(), nullptr, TEXT(","), TEXT("\""), true);
            }
            const int rows = mdlListModel_getRowCount(dsnModel);
            log.line(TEXT("FileDSN ListModel row count:%d"), rows);
            for (int row = 0; row < rows; ++row)
            {
                markRow(dsnModel, row, false);
                const std::wstring name = cellText(dsnModel, row, 0);
                if (!activeName || name.empty())
                    continue;
                // Read again for each row, since the branch below may have just set it.
                const std::wstring active = wideOfField(activeName);
                if (active.empty())
                {
                    // Native rows do not fill an empty active name, so the first named File DSN
                    // takes it, even when native disciplines are listed.
                    setActiveName(activeName, name);
                    if (activeType)
                        *activeType = STORAGE_MODE_DATABASE;
                }
                else if (_wcsicmp(name.c_str(), active.c_str()) == 0)
                {
                    log.line(TEXT("Found active discipline '%") QX_PRI_W TEXT("' at row %d."), name.c_str(), row);
                    if (!nativeMatch && activeType)
                    {
                        log.line(TEXT("setting active discipline '%") QX_PRI_W TEXT("' at row %d to DB type."),
                                 name.c_str(), row);
                        *activeType = STORAGE_MODE_DATABASE;
                    }
                }
            }
        }
    }

    // Still null when native disciplines are off, no folder was given or their list could not be
    // created; the rows below need a list to go to.
    if (!*model)
        *model = mdlListModel_create(2);
    if (dsnModel)
    {
        if (mdlListModel_getRowCount(dsnModel) > 0)
            qxListModel_copyRows(*model, dsnModel, -1);
        mdlListModel_destroy(dsnModel, true);
    }
    const int rows = mdlListModel_getRowCount(*model);
    log.line(TEXT("Combined ListModel row count:%d"), rows);

    if (rows > 0 && activeName)
    {
        const std::wstring active = wideOfField(activeName);
        bool found = false;
        for (int row = 0; row < rows && !found; ++row)
            found = _wcsicmp(cellText(*model, row, 0).c_str(), active.c_str()) == 0;
        const std::wstring first = cellText(*model, 0, 0);
        // A single row always becomes the active one, which also takes over its spelling. With
        // more rows an active name that is not listed gives way to the first: "Piping" with rows
        // "Civil" and "Survey" becomes "Civil". The type follows from that row's type text.
        if ((rows == 1 || !found) && !first.empty())
        {
            setActiveName(activeName, first);
            if (activeType)
                *activeType = disciplines_getStorageTypeFromListModelRow(*model, 0);
        }
    }
    return finish(nativeStatus == QX_SUCCESS || dsnStatus == QX_SUCCESS ? QX_SUCCESS : QX_ERROR);
}

// Makes the discipline current in a fixed order: the name and the user's rights are checked before
// any setting changes, so a refusal leaves the previous discipline in force.
int disciplines_load(const wchar_t* name, UserProfile* user)
{
    if (!name || !user || std::wcscmp(name, DISCIPLINES_NO_DISCIPLINE) == 0)
        return QX_ERROR;
    if (!disciplines_isSafeName(name))
    {
        comLog_message(true, 1, TEXT("ERROR: Discipline name '%") QX_PRI_W TEXT("' refused: it cannot name a folder."),
                       name);
        return QX_ERROR;
    }
    // The list restricts a user only when the right is set and the list is not empty; otherwise
    // any valid name goes through.
    if ((user->iRights & USERS_RIGHT_LockDisciplines) && user->cDisciplinesA[0])
    {
        /* the whole name: a name cut to the list's width could match a member it is not */
        const std::string nameA = fieldOfWide(name, 4 * std::wcslen(name) + 1);
        if (!qxStringAsList_isMemberAExt(user->cDisciplinesA, nameA.c_str(), ",;", " \t", "\"", true))
        {
            errorMsg_logMessageV(-97, 3, true,
                                 TEXT("ERROR: The discipline '%") QX_PRI_W
                                 TEXT("' is not available for the current user.\n\nThe allowed disciplines are: '%")
                                     QX_PRI_W TEXT("'"),
                                 name, wideOfField(user->cDisciplinesA).c_str());
            return QX_ERROR;
        }
    }
    // Set before the configuration file is processed, so the variable already names the new
    // discipline while that happens.
    mdlSystem_defineCfgVar(DISCIPLINES_CURRENT_VAR, name, CFGVAR_LEVEL_User);

    const std::wstring folder = gSettings.config.cDisciplinesDirW;
    disciplineFile_processCfgFile(folder.c_str(), name);
    /* a discipline without a configuration file still takes the weightings in force */
    comConfig_getWeightings(&gSettings);

    // For folder "D:/Disc" and name "Piping" this is "D:/Disc/Piping.cfg". The path is recorded
    // whether or not the file was found, as the result of processing it is not looked at.
    const std::wstring path = folder + (folder.empty() || endsInSeparator(folder) ? L"" : L"/") + name + L".cfg";
    qxData_wideToCp1252Field(gSettings.disciplineCfgFileA, sizeof gSettings.disciplineCfgFileA, path.c_str());
    return QX_SUCCESS;
}

// Leaves an empty folder when the variable cannot be read, so an earlier value does not linger.
void discipline_readDisciplinesDir()
{
    DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    TChar                       folder[256] = {};
    /* a value longer than the buffer is not taken (the reader logs it) */
    if (qxConfig_getStringExt(TEXT("_QUILLMARSH_DISCIPLINES_DIR"), folder, 255, TEXT("\"")) != QX_SUCCESS)
        folder[0] = 0;
    qxTChar_towcs(config.cDisciplinesDirW, folder, 255);
    config.cDisciplinesDirW[255] = 0;
}

// Run this after the configuration changes. The old search paths are freed before new ones replace
// them, so a pointer copied from these settings earlier must not be used afterwards.
void discipline_rereadConfigVariables()
{
    DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    discipline_readDisciplinesDir();
    qxConfig_free(config.cReportFileDsnDirP);
    config.cReportFileDsnDirP = qxConfig_getExpandedCfgVarFileList(TEXT("_QUILLMARSH_REPORT_FILEDSN_DIR"), true);
    qxConfig_free(config.cFileDsnDirP);
    config.cFileDsnDirP = qxConfig_getExpandedCfgVarFileList(TEXT("_QUILLMARSH_FILEDSN_DIR"), true);
}
