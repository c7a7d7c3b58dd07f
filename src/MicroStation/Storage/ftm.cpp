/* Feature Table Manager lookups and picker rows. */
#include "ftm.h"
#include <algorithm>
#include <cwctype>
#include <vector>
#include <string>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include "branding.h"
#include "conformEngine.h"
#include "dgnData.h"
#include "dialog.h"
#include "featureRecord.h"
#include "qxDialog.h"
#include "qxMath.h"
#include <clocale>
#include "draftDialog.h"
#include "draftFeature.h"
#include "featureEdit.h"
#include "ftmDialog.h"
#include "qxDialogMsgBox.h"
#include "reportDialog.h"
#include "toolsHide.h"
#include "toolsSuggestFeature.h"
#include "errorMsg.h"
#include "fDict.h"
#include "featureForest.h"
#include "featureTables.h"
#include "fileDict.h"
#include "fileDictNames.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlModelRef.h"
#include "qxConfig.h"
#include "qxDB.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxList.h"
#include "qxStringAsList.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "quillmarshLib.h"
#include "server.h"
#include "toolsServices.h"
#include "users.h"

// Finds, loads, versions, exports, renames and brands feature tables, passing storage work to the
// dictionary-folder or the server functions according to gSettings.login.Type. The main path is
// ftm_checkFeatureTable: it reads the store's list into the Manager's list, lets the dialog mark
// records, imports those into gSettings.featureForest and makes the resulting records
// gSettings.tableList. Records and forest roots are tied together by name and by pRoot, so code
// that rebuilds the forest has to repoint the records with ftm_resetFeaturesTablePtrs. Exporting
// one table numbers its features separately, so the whole forest is renumbered afterwards.
bool ftm_compareTableNames(const FEATURE_TABLE_INFO* info, const wchar_t* name)
{
    if (!info || !name)
        return false;
    WChar shortName[sizeof info->cShortNameA];
    qxData_wideFromCp1252Field(shortName, sizeof info->cShortNameA, info->cShortNameA, sizeof info->cShortNameA);
    const wchar_t* a = shortName;
    const wchar_t* b = name;
    while (*a && std::towlower(static_cast<wint_t>(*a)) == std::towlower(static_cast<wint_t>(*b)))
        ++a, ++b;
    return *a == 0 && *b == 0;
}

QXLIB_LINKEDLISTNODE* ftm_findTableNodeByName(QXLIB_LINKEDLISTNODE* list, const wchar_t* name)
{
    // Goes from the name to the record and from the record back to its node. Null means that no
    // record has this name.
    FEATURE_TABLE_INFO* info = ftm_findTableByName(list, name);
    return info ? qxList_getNodeByUserDataP(list, info) : nullptr;
}

QXLIB_SYMBOLOGYFEATURE* ftm_findFeatureListByTableName(QXLIB_LINKEDLISTNODE* list, const wchar_t* name)
{
    // Null has two meanings here: no such table, or a listed table whose features are not loaded.
    // Callers that must tell them apart need the record itself.
    FEATURE_TABLE_INFO* info = ftm_findTableByName(list, name);
    return info ? info->pRoot : nullptr;
}

/* the name as the 8-bit lists hold it */
static bool namedIn(const char* tables, const wchar_t* name)
{
    // An absent or empty list contains no name, so the conversion can be skipped.
    if (!tables || !*tables)
        return false;
    // The lists are stored as 8-bit text, so the wide name is converted once and compared in that
    // form, ignoring case and surrounding blanks.
    char name8[MAXFILELENGTH];
    qxData_wideToCp1252Field(name8, sizeof name8, name);
    return qxStringAsList_isMemberA(tables, name8, ",", " \t", true);
}

int ftm_insertTableName(StringListP list, const wchar_t* name, const char* lockedTables, const char* brandedTables)
{
    if (!list || !name)
        return QX_ERROR;
    // All info fields start at 0, and a zero icon field is taken below to mean that the row has no
    // icon.
    InfoField fields[FTM_ROW_INFOFIELDS] = {};
    fields[FTM_ROW_Kind] = FTM_ROWKIND_Plain;
    // Branded is tested first, so a table that is both branded and locked shows the branded icon.
    if (namedIn(brandedTables, name))
        fields[FTM_ROW_Icon] = FTM_ICON_Branded;
    else if (namedIn(lockedTables, name))
        fields[FTM_ROW_Icon] = FTM_ICON_Locked;
    if (fields[FTM_ROW_Icon])
        fields[FTM_ROW_Kind] = FTM_ROWKIND_Icon;
    long index = -1;
    // The row is added at the end of the list, and index receives its position. The text and
    // fields are set in a second step using that position.
    if (mdlStringList_insertMember(&index, list, -1, 1) != SUCCESS)
        return QX_ERROR;
    return mdlStringList_setMember(list, index, name, fields) == SUCCESS ? QX_SUCCESS : QX_ERROR;
}

namespace {

// One picker row lifted out of the string list so that it can be reordered without touching the
// list.
struct PickerRow
{
    std::wstring           text;
    // A copy of all info fields. It moves with the text, so icon and kind stay with their table.
    std::vector<InfoField> fields;
    std::string            description;
    // False when the describe callback found no description. Such a row compares as equal to each
    // other row when sorting by description.
    bool                   described;
};

} // namespace

void ftm_sortTableRows(StringListP list, long first, bool byDescription, FTM_DescribeFunc describe, void* context)
{
    // Both figures are read once. The sort replaces members in place, so the number of rows does
    // not change.
    const long size = mdlStringList_size(list), fieldCount = mdlStringList_numInfoFields(list);
    std::vector<PickerRow> rows;
    // Rows before first, such as fixed entries at the top, are left where they are. A negative
    // first is treated as 0.
    for (long i = std::max(first, 0L); i < size; ++i)
    {
        MSWChar* text = nullptr;
        InfoField* fields = nullptr;
        // A row that cannot be read ends the sort before anything has been written back, so the
        // list keeps its present order.
        if (mdlStringList_getMember(&text, &fields, list, i) != SUCCESS)
            return;
        // The text and fields are copied because the pointers refer to the string list's own
        // members, which are overwritten at the end.
        PickerRow row{text ? text : L"", std::vector<InfoField>(fields, fields + fieldCount), {}, true};
        if (byDescription && describe)
            row.described = describe(row.text, row.description, context);
        rows.push_back(std::move(row));
    }
    /* std::string compares as unsigned bytes */
    auto before = [byDescription](const PickerRow& a, const PickerRow& b) {
        // Text order is by character code, so upper and lower case are not mixed: "Zone" comes
        // before "alley".
        if (!byDescription)
            return a.text < b.text;
        return a.described && b.described && a.description < b.description;
    };
    /* an insertion sort: stable, and well defined for rows that compare equal to all */
    for (size_t i = 1; i < rows.size(); ++i)
        for (size_t j = i; j > 0 && before(rows[j], rows[j - 1]); --j)
            std::swap(rows[j], rows[j - 1]);
    // Written back to the same positions, starting from the same clamped first that was used for
    // reading.
    for (size_t i = 0; i < rows.size(); ++i)
        mdlStringList_setMember(list, std::max(first, 0L) + long(i), rows[i].text.c_str(), rows[i].fields.data());
}

/* ==== operations on the tables of the current store ==================================== */

namespace {

std::wstring ftmWide(const char* text)
{
    // Null gives empty text, so optional arguments can be passed straight on to the server
    // functions.
    return fileDict_wideName(text ? text : "");
}

std::string ftmCp1252(const TChar* text)
{
    if (!text)
        return {};
    // Four bytes for each TChar plus the terminator. Returning through c_str() shortens the string
    // to the text actually written.
    std::string out(4 * qxTChar_strlen(text) + 1, '\0');
    qxData_textToCp1252Field(out.data(), out.size(), text);
    return out.c_str();
}

bool ftmSameIgnoringCase(const char* a, const char* b)
{
    // Stops at the first difference or at the end of a. When b is shorter, its terminator differs
    // from a's character, so neither text is read past its end. The casts matter because tolower
    // is undefined for negative char values.
    while (*a && std::tolower(static_cast<unsigned char>(*a)) == std::tolower(static_cast<unsigned char>(*b)))
        ++a, ++b;
    return *a == 0 && *b == 0;
}

std::wstring ftmFormat(const wchar_t* format, ...)
{
    // The formatted text has to fit 4096 wide characters including the terminator. A string
    // argument for %ls must be a wide pointer, not a std::wstring object.
    wchar_t buffer[4096];
    va_list args;
    va_start(args, format);
    std::vswprintf(buffer, std::size(buffer), format, args);
    va_end(args);
    return buffer;
}

int ftmTell(int boxId, int iconType, bool defaultYes, const std::wstring& text)
{
    // Returns the user's answer code, which ftmAskVersion compares with 6 for Yes.
    return errorMsg_logMessage(fileDict_tText(text).c_str(), boxId, iconType, defaultYes);
}

/* copies at most size - 1 bytes, always terminated */
void ftmPutText(char* out, size_t size, const char* text)
{
    // A null text is stored as an empty one. The size has to be that of the destination,
    // terminator included.
    std::snprintf(out, size, "%s", text ? text : "");
}

bool ftmLoggedIn()
{
    return loginDialog_loggedIn();
}

bool ftmHasRight(UInt32 right)
{
    // True when at least one bit of right is set, so a mask of several rights would ask for any of
    // them.
    return (gSettings.currentUser.iRights & right) != 0;
}

FEATURE_TABLE_INFO* ftmMember(QXLIB_LINKEDLISTNODE* list, int index)
{
    // Indexes start at 1, which is why the loops in this code run from 1 up to and including
    // ftmMemberCount.
    return static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, index));
}

int ftmMemberCount(QXLIB_LINKEDLISTNODE* list)
{
    // A null list counts as empty, so loops over it simply do not run.
    return list ? qxList_getSize(list) : 0;
}

/* the login's discipline and database as wide names */
std::wstring ftmLoginDiscipline() { return ftmWide(gSettings.login.Discipline); }
// Built anew from the login on each call. Callers that need the pointer for longer than one
// expression must keep the returned string.
std::wstring ftmLoginDatabase() { return ftmWide(gSettings.login.cDatabaseNameA); }

/* name.dict in the discipline's folder; empty for a name that cannot name a file there */
std::wstring ftmDictionaryPath(const char* name, const wchar_t* disciplineName)
{
    // Callers test the result for being empty before using it, so a refused name and an unresolved
    // folder take the same error path.
    if (!name || !featureTable_isSafeTableName(name))
        return {};
    const std::wstring folder = fileDict_disciplineFolder(nullptr, disciplineName);
    return folder.empty() ? folder : folder + L"/" + ftmWide(name) + L".dict";
}

} // namespace

bool ftm_isValidTableName(const char* name, const char* reservedNames, TChar* message, size_t messageChars)
{
    // Without a name or room for a reason the answer is false and nothing is written, so message
    // must not be read in that case.
    if (!name || !message || messageChars == 0)
        return false;
    const std::wstring shown = ftmWide(name);
    // The checks run in a fixed order and the first one that fails supplies the reason. An empty
    // reason at the end means the name passed, and message is then left untouched.
    std::wstring reason;
    if (std::strpbrk(name, " \t"))
        reason = ftmFormat(L"Table Name '%ls' is invalid.\n\nFeature Table names can not contain a space.",
                         shown.c_str());
    else if (std::strchr(name, '\''))
        reason = ftmFormat(L"Table Name '%ls' is invalid.\n\nFeature Table names can not contain an apostrophe.",
                         shown.c_str());
    else if (ftmSameIgnoringCase(name, FTM_SUGGESTED_FEATURES) ||
             (reservedNames && qxStringAsList_isMemberA(reservedNames, name, ",;", " \t", true)))
        reason = ftmFormat(L"The Table Name '%ls' is a reserved word in Quillmarsh.\n\nReserved words are used for by "
                         L"Quillmarsh or the database vendor to store extra information unreleated to Feature "
                         L"Tables. Please choose another table name to continue.",
                         shown.c_str());
    else if (std::strlen(name) > FTM_TABLE_NAME_MAX)
        reason = ftmFormat(L"Table name: '%ls' is too long.\n\nFeature Tables must be less than %d characters, in order "
                         L"to support all database applications. You can put more information in the "
                         L"'Description' field if necessary.",
                         shown.c_str(), FTM_TABLE_NAME_MAX + 1);
    // A valid name returns before message is written.
    if (reason.empty())
        return true;
    // The conversion gets one unit less than the buffer and the last unit is then set to zero, so
    // a long reason is cut but still terminated.
    qxTChar_fromwcs(message, reason.c_str(), messageChars - 1);
    message[messageChars - 1] = 0;
    return false;
}

/* ---- texts ---- */

static int ftmSplitStamp(char* userOut, char* dateOut, const char* text)
{
    if (!userOut || !dateOut || !text)
        return QX_ERROR;
    // Splits a stamp of the form "<date> by <user>.", the form that the export and the creation of
    // a table write. "12 May 10:30 by ADMIN." gives the date "12 May 10:30" and the user "ADMIN".
    const std::string stamp = text;
    // The search runs on a lower-case copy so that " By " is found as well. Both strings have the
    // same length, so the offset is valid for the original, from which the parts are taken.
    std::string lower = stamp;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const size_t by = lower.find(" by ");
    auto trim = [](std::string part) {
        const size_t first = part.find_first_not_of(" \t");
        if (first == std::string::npos)
            return std::string();
        return part.substr(first, part.find_last_not_of(" \t") - first + 1);
    };
    // Without " by " the whole text is the date and the user stays empty.
    std::string date = trim(by == std::string::npos ? stamp : stamp.substr(0, by));
    std::string user;
    if (by != std::string::npos)
    {
        // Skips the four characters of " by ". The user part ends at the first full stop or tab,
        // which removes the closing stop of the stamp.
        user = stamp.substr(by + 4);
        user = trim(user.substr(0, user.find_first_of(".\t")));
    }
    // Both outputs must hold 128 bytes; longer parts are cut to 127.
    ftmPutText(dateOut, 128, date.c_str());
    ftmPutText(userOut, 128, user.c_str());
    return QX_SUCCESS;
}

int ftm_splitCreateString(char* userOut, char* dateOut, const char* text)
{
    // Creation and modification stamps have the same form, so both entry points share one
    // splitter.
    return ftmSplitStamp(userOut, dateOut, text);
}

int ftm_splitModifyString(char* userOut, char* dateOut, const char* text)
{
    return ftmSplitStamp(userOut, dateOut, text);
}

int ftm_addTableToDictVerDescription(char* text, int max, const FEATURE_TABLE_INFO* info)
{
    if (!text || !info || max <= 0)
        return QX_ERROR;
    std::string item = info->cShortNameA;
    item += ": ";
    // A table without a version still gets an entry, so the text has one item for each table
    // added.
    item += info->cVersionA[0] ? std::string("v") + info->cVersionA : std::string("[Unspecified Version]");
    std::string joined = text;
    if (!joined.empty())
        joined += ",\n";
    joined += item;
    // Compared with "less than" because the terminator needs one of the max bytes.
    if (joined.size() < size_t(max))
    {
        ftmPutText(text, size_t(max), joined.c_str());
        return QX_SUCCESS;
    }
    /* keep whole items only */
    joined.resize(size_t(max) - 1);
    const size_t comma = joined.rfind(',');
    if (comma != std::string::npos)
        joined.resize(comma);
    ftmPutText(text, size_t(max), joined.c_str());
    return QX_ERROR;
}

/* Built within the smaller of out and the 2048-character working text, so that what does
   not fit is left out at a whole item (QX_ERROR), never cut inside one. */
static int ftmBuildDictVers(QXLIB_LINKEDLISTNODE* list, bool onlySelected, char* out, int max)
{
    if (!out || max <= 0)
        return QX_ERROR;
    char work[2048] = "";
    // The limit is the smaller of the two buffers, so the final copy into out, terminator
    // included, cannot exceed max.
    const int room = std::min(max, int(sizeof work));
    int status = QX_SUCCESS;
    // Ends at the first item that does not fit; going on could add a shorter later table after a
    // gap.
    for (int i = 1; i <= ftmMemberCount(list) && status == QX_SUCCESS; ++i)
    {
        const FEATURE_TABLE_INFO* info = ftmMember(list, i);
        // For the current versions every record counts, while the branding text takes the selected
        // ones.
        if (info && (!onlySelected || info->biSelected))
            status = ftm_addTableToDictVerDescription(work, room, info);
    }
    std::memcpy(out, work, std::strlen(work) + 1);
    return status;
}

int ftm_buildSelectedDictVersString(QXLIB_LINKEDLISTNODE* list, char* out, int max)
{
    return ftmBuildDictVers(list, true, out, max);
}

int ftm_getCurrentDictVersions(wchar_t* out, int max)
{
    if (!out || max <= 0)
        return QX_ERROR;
    char text[2048];
    /* one wide character for each byte of the field */
    int status = ftmBuildDictVers(gSettings.tableList, false, text, std::min(max, int(sizeof text)));
    qxData_wideFromCp1252Field(out, size_t(max), text, sizeof text);
    return status;
}

/* ---- selections and brand texts ---- */

int ftm_setSelectedTablesFromString(QXLIB_LINKEDLISTNODE* list, const char* names, const char* allowedNames)
{
    if (!list || !names)
        return QX_ERROR;
    // The allowed list is applied when the caller passes one and the configuration has a non-empty
    // one too. The names compared are the caller's; the configuration just switches the
    // restriction on.
    const bool restrict = allowedNames && gSettings.config.cAllowedTableNamesP &&
                          gSettings.config.cAllowedTableNamesP[0];
    bool any = false;
    // Marks are added and none are cleared, so tables selected earlier stay selected. QX_ERROR
    // means that no name in the text matched a permitted table.
    for (int i = 1; i <= ftmMemberCount(list); ++i)
    {
        FEATURE_TABLE_INFO* info = ftmMember(list, i);
        if (!info || !qxStringAsList_isMemberA(names, info->cShortNameA, ",", " \t", true))
            continue;
        if (restrict && !qxStringAsList_isMemberA(allowedNames, info->cShortNameA, ",", " \t", true))
            continue;
        info->biSelected = 1;
        any = true;
    }
    return any ? QX_SUCCESS : QX_ERROR;
}

int ftm_buildSelectedTablesString(QXLIB_LINKEDLISTNODE* list, char** names, char** versions, char** modified,
                                  char** checksums)
{
    // Starts as QX_ERROR so that a list with nothing selected is reported as such.
    int status = QX_ERROR;
    for (int i = 1; i <= ftmMemberCount(list); ++i)
    {
        const FEATURE_TABLE_INFO* info = ftmMember(list, i);
        // The four texts are passed by address and extended for each selected table in the same
        // order, which keeps the names, versions, dates and checksums in step. The caller frees
        // them, as ftm_brandSelected does.
        if (info && info->biSelected)
            status = featureTableInfo_getStrings(names, versions, modified, checksums, info);
    }
    return status;
}

int ftm_resetFeaturesTablePtrs(QXLIB_SYMBOLOGYFEATURE* forest, QXLIB_LINKEDLISTNODE* list)
{
    if (!forest)
        return QX_ERROR;
    // Each root is matched to its record by name. The walk ends with QX_ERROR at the first root
    // without a record; records matched before that already have their new pointers.
    for (QXLIB_SYMBOLOGYFEATURE* root = forest; root; root = root->pNext)
    {
        FEATURE_TABLE_INFO* info = ftm_findTableByName(list, ftmWide(root->dialog.cNameA).c_str());
        if (!info)
            return QX_ERROR;
        info->pRoot = root;
    }
    return QX_SUCCESS;
}

/* ---- the store ---- */

int ftm_readFeatureTableList(QXLIB_LINKEDLISTNODE* list, int* count, const char* lockedTables,
                             const wchar_t* databaseName, const wchar_t* fileDsnDirs,
                             const wchar_t* disciplineName, const char* excludedTables)
{
    if (gSettings.login.Type == STORAGE_MODE_DATABASE)
        return server_readFeatureTableList(list, count, lockedTables, databaseName, fileDsnDirs, excludedTables);
    return fileDict_readFeatureTableList(list, count, lockedTables, disciplineName, excludedTables);
}

int ftm_exportTable(FEATURE_TABLE_INFO* info, QXLIB_SYMBOLOGYFEATURE* root, const char* userName,
                    const wchar_t* databaseName, const wchar_t* disciplineName)
{
    if (gSettings.login.Type == STORAGE_MODE_DICTIONARY)
        return fileDict_exportTable(info, root, userName, disciplineName);
    return server_exportTable(info, root, userName, databaseName);
}

/* The version the export writes, asked in dialog 60 until accepted; false when the dialog
   was cancelled. */
static bool ftmAskVersion(FEATURE_TABLE_INFO* info, bool autoIncrement)
{
    // The last saved version is kept apart from the proposed one, because each answer is judged
    // against it.
    int oldMajor = 0, oldMinor = 0;
    fDict_splitDictVersion(info->cVersionA, &oldMajor, &oldMinor);
    DICTIONARY_SETTINGS_FTM_SELECTED& selected = gSettings.dialog.ftm.selected;
    // With automatic increment, version 2.3 is offered as 2.4; without it, as 2.3.
    int major = oldMajor, minor = oldMinor + (autoIncrement ? 1 : 0);
    for (;;)
    {
        // The dialog's fields are bound to these settings members, so they are filled again before
        // each round and the answer is read back from them.
        ftmPutText(selected.cShortNameA, sizeof selected.cShortNameA, info->cShortNameA);
        ftmPutText(selected.cDescrA, sizeof selected.cDescrA, info->cDescrA);
        ftmPutText(selected.cModifiedA, sizeof selected.cModifiedA, info->cModifiedA);
        selected.iMajorVersion = major;
        selected.iMinorVersion = minor;
        int action = ACTIONBUTTON_CANCEL;
        // Anything but OK counts as a cancel. The record has not been touched at that point, so
        // its version stays as it was.
        if (mdlDialog_openModal(&action, 0, FTM_DIALOGID_Version) != SUCCESS || action != ACTIONBUTTON_OK)
            return false;
        major = selected.iMajorVersion;
        minor = selected.iMinorVersion;
        // Major numbers decide first: after 2.3, both 2.4 and 3.0 are accepted at once, while 2.2
        // and 1.9 count as smaller.
        bool accepted = major > oldMajor || (major == oldMajor && minor > oldMinor);
        if (!accepted && major == oldMajor && minor == oldMinor)
            accepted = !autoIncrement ||
                       ftmTell(-121, 3, false,
                            L"WARNING: You have chosen to keep the Version number the same as the last saved "
                            L"Version. Are you sure you want to continue?") == 6;
        else if (!accepted)
            accepted = ftmTell(-121, 3, false,
                            L"WARNING: You have chosen a Version number that is smaller than the last saved "
                            L"Version. Are you sure you want to continue?") == 6;
        if (accepted)
            break;
        // After a refused confirmation the next round offers the saved version with its minor
        // number raised by one, with or without automatic increment.
        major = oldMajor;
        minor = oldMinor + 1;
    }
    info->iMajorVersion = major;
    info->iMinorVersion = minor;
    // The text and both numbers are set together, so the header that is written next shows the
    // accepted version.
    fDict_buildDictVersion(info->cVersionA, major, minor);
    return true;
}

int ftm_exportAllTables(QXLIB_LINKEDLISTNODE* list, QXLIB_SYMBOLOGYFEATURE* forest, bool onlyModified,
                        bool askVersions)
{
    if (!ftmLoggedIn() || !tools_allowFeatureEdit())
        return QX_ERROR;
    // Stays false when the setting is absent, in which case no version questions are asked.
    bool versioning = false;
    qxConfig_getBoolean(TEXT("_QUILLMARSH_USEDICTVERSIONING"), &versioning);
    const bool autoIncrement = gSettings.dialog.ftm.iAutoIncrementRevision != 0;
    // Held in locals because their c_str() pointers are passed to the exports inside the loop.
    const std::wstring database = ftmLoginDatabase(), discipline = ftmLoginDiscipline();
    int status = QX_SUCCESS;
    for (int i = 1; i <= ftmMemberCount(list); ++i)
    {
        FEATURE_TABLE_INFO* info = ftmMember(list, i);
        if (!info || (onlyModified && !info->biModified))
            continue;
        // The version is asked for when versioning is on and the caller wants questions. The table
        // of suggested features is left out of this and numbered without a dialog.
        if (versioning && askVersions && std::strcmp(info->cShortNameA, FTM_SUGGESTED_FEATURES) != 0)
        {
            // Cancelling skips this one table: it is not exported, its modified mark stays, and
            // the loop goes on with the next.
            if (!ftmAskVersion(info, autoIncrement))
                continue;
        }
        else
        {
            // The numbers are taken from the version text first. With automatic increment "2.3"
            // becomes minor 4, and the text is rebuilt from the numbers so that the two agree.
            fDict_splitDictVersion(info->cVersionA, &info->iMajorVersion, &info->iMinorVersion);
            if (autoIncrement)
                fDict_buildDictVersion(info->cVersionA, info->iMajorVersion, ++info->iMinorVersion);
        }
        status = ftm_exportTable(info, info->pRoot, gSettings.currentUser.cFullNameA, database.c_str(),
                                 discipline.c_str());
    }
    // The dictionary export numbers each table by itself, so the ids must be made unique again
    // over the whole forest once the loop is done.
    featureTable_addListIds(forest);
    return status;
}

int ftm_exportSuggestionsTable(QXLIB_SYMBOLOGYFEATURE* forest)
{
    // Needs the right to suggest features, not the edit right that ftm_exportAllTables requires,
    // so users who cannot edit tables can still store suggestions.
    if (!ftmLoggedIn() || !ftmHasRight(USERS_RIGHT_SuggestFeature))
        return QX_ERROR;
    QXLIB_SYMBOLOGYFEATURE* root = featureTable_getSuggestionTable(forest);
    if (!root)
        return QX_ERROR;
    FEATURE_TABLE_INFO fresh{};
    // The empty wide literal in front turns the joined narrow constant into a wide one. A null
    // result means that the suggestions table is not among the loaded tables.
    FEATURE_TABLE_INFO* info = ftm_findTableByName(gSettings.tableList, L"" FTM_SUGGESTED_FEATURES);
    if (info)
    {
        fDict_splitDictVersion(info->cVersionA, &info->iMajorVersion, &info->iMinorVersion);
        // An existing table gets its minor version raised on each export, whatever the automatic
        // increment setting says.
        fDict_buildDictVersion(info->cVersionA, info->iMajorVersion, ++info->iMinorVersion);
    }
    else
    {
        // The stand-alone record lives on this function's stack and serves for this one export; it
        // is not added to the table list.
        info = &fresh;
        ftmPutText(info->cShortNameA, sizeof info->cShortNameA, FTM_SUGGESTED_FEATURES);
        info->pRoot = root;
    }
    // The siblings are detached while the ids are assigned, so the numbering covers this table
    // alone, and linked again before the export.
    QXLIB_SYMBOLOGYFEATURE* following = root->pNext;
    root->pNext = nullptr;
    featureTable_addListIds(root);
    root->pNext = following;
    const int status = ftm_exportTable(info, root, gSettings.currentUser.cFullNameA, ftmLoginDatabase().c_str(),
                                       ftmLoginDiscipline().c_str());
    /* the table was numbered from 0 on its own: the forest's ids must not overlap */
    featureTable_addListIds(forest);
    return status;
}

/* ---- creating and renaming ---- */

int ftm_createNewFeatureTable(const char* name, const char* description, const char* version, const char* userName,
                              const char* date, int numFeatures, const char* vornelText)
{
    if (!name)
        return QX_ERROR;
    if (gSettings.login.Type == STORAGE_MODE_DICTIONARY)
    {
        // For the dictionary store, a table is created by writing a file that has a header but no
        // features, since the record's root stays null.
        const std::wstring path = ftmDictionaryPath(name, nullptr);
        if (path.empty())
            return QX_ERROR;
        FEATURE_TABLE_INFO info{};
        ftmPutText(info.cShortNameA, sizeof info.cShortNameA, name);
        /* the description field of the dictionary header holds 64 characters */
        std::snprintf(info.cDescrA, 65, "%s", description ? description : "");
        // Written as "<date> by <user>.", the form ftmSplitStamp takes apart. A new table starts
        // with its modified stamp equal to the created one.
        std::snprintf(info.cCreatedA, sizeof info.cCreatedA, "%s by %s.", date ? date : "", userName ? userName : "");
        ftmPutText(info.cModifiedA, sizeof info.cModifiedA, info.cCreatedA);
        ftmPutText(info.cVersionA, sizeof info.cVersionA, version);
        ftmPutText(info.cIsVORNELA, sizeof info.cIsVORNELA, vornelText);
        return fDict_saveDictionary(&info, path.c_str(), gSettings.companyName, FDICT_FORMAT);
    }
    const std::wstring shortName = ftmWide(name);
    // The feature table is created before its history table. If that fails, no history table is
    // made for a table that does not exist.
    int status = server_createFeatureTable((L"Table_" + shortName).c_str());
    if (status != QX_SUCCESS)
        return status;
    return server_createInfoTable((L"iTable_" + shortName).c_str(), ftmWide(description).c_str(),
                                  ftmWide(version).c_str(), ftmWide(userName).c_str(), ftmWide(date).c_str(),
                                  numFeatures, ftmWide(vornelText).c_str(), true);
}

int ftm_createAndExportNewFeatureTable(FEATURE_TABLE_INFO* info, const char* createdBy, const char* createdDate,
                                       const char* modifiedBy, const char* modifiedDate, const char* userName,
                                       const wchar_t* databaseName, const wchar_t* disciplineName)
{
    if (!info)
        return QX_ERROR;
    // Derived from the number, so text and flag cannot disagree in the header or in the history
    // rows below.
    const char* vornel = info->iIsVORNEL ? "VORNEL=True" : "VORNEL=False";
    // The table has to exist in the store before its features can be exported into it.
    int status = ftm_createNewFeatureTable(info->cShortNameA, info->cDescrA, info->cVersionA, createdBy, createdDate,
                                           info->iNumFeatures, vornel);
    if (status != QX_SUCCESS)
        return status;
    // The root takes the record's name, because roots and records are matched by name when the
    // pointers are reset or the forest is pruned.
    if (info->pRoot)
        ftmPutText(info->pRoot->dialog.cNameA, sizeof info->pRoot->dialog.cNameA, info->cShortNameA);
    if (gSettings.login.Type == STORAGE_MODE_DATABASE)
    {
        // The database store keeps a history, so two rows are added: the table's last change
        // before it came in, then this import with the present time and user. Their order is the
        // order of events.
        const std::wstring history = L"iTable_" + ftmWide(info->cShortNameA);
        server_updateInfoTable(history.c_str(), L"Last modification before DICT export", ftmWide(info->cVersionA).c_str(),
                               ftmWide(modifiedBy).c_str(), ftmWide(modifiedDate).c_str(), info->iNumFeatures,
                               ftmWide(vornel).c_str());
        server_updateInfoTable(history.c_str(), L"Import from external DICT", ftmWide(info->cVersionA).c_str(),
                               ftmWide(userName).c_str(), ftmWide(qxMisc_getAsciiTimeA()).c_str(), info->iNumFeatures,
                               ftmWide(vornel).c_str());
    }
    ftmPutText(info->cIsVORNELA, sizeof info->cIsVORNELA, vornel);
    // Reduces any non-zero value to 1.
    info->iIsVORNEL = info->iIsVORNEL ? 1 : 0;
    // A record without a root has no features to write, and the empty table made above is then the
    // result.
    if (info->pRoot)
        ftm_exportTable(info, info->pRoot, userName, databaseName, disciplineName);
    return QX_SUCCESS;
}

int ftm_createTableFromDict(FEATURE_TABLE_INFO* info, QXLIB_SYMBOLOGYFEATURE* /*forest*/)
{
    if (!info)
        return QX_ERROR;
    WChar folder[MAXDIRLENGTH] = {};
    /* a value longer than the buffer is not taken (the reader logs it) */
    if (qxConfig_getStringW(L"_QUILLMARSH_DICT_DIR", folder, MAXDIRLENGTH - 1) != QX_SUCCESS)
        folder[0] = 0;
    FileOpenParams params{};
    params.defaultFile = L"*.dict";
    params.defaultFilter = L"*.dict";
    params.filterList = L"*.dict,Feature Dictionary [*.dict]";
    params.defaultDir = folder;
    params.title = L"Import Quillmarsh Dictionary File";
    params.dialogId = -28012;
    WChar chosen[MAXFILELENGTH] = {};
    // A cancelled or failed file request returns here, before the record is cleared, so the
    // caller's record keeps its contents.
    int status = qxDialog_requestFileExt(chosen, &params);
    if (status != QX_SUCCESS)
        return status;

    *info = FEATURE_TABLE_INFO{};
    std::wstring base = chosen;
    // Takes the part behind the last separator of either kind, or the whole text when there is
    // none. "C:/in/Roads.v2.dict" becomes "Roads.v2.dict" here and "Roads.v2" on the next line.
    base = base.substr(base.find_last_of(L"/\\") == std::wstring::npos ? 0 : base.find_last_of(L"/\\") + 1);
    base = base.substr(0, base.rfind(L'.'));
    // The file's name becomes the table's name and must be set before the read, which names the
    // new root after it.
    qxData_wideToCp1252Field(info->cShortNameA, sizeof info->cShortNameA, base.c_str());
    status = ftm_readDictionaryIntoRecord(info, chosen, -119);
    if (status == QX_SUCCESS)
        dialog_refreshAllFeatureListBoxes();
    return status;
}

int ftm_readDictionaryIntoRecord(FEATURE_TABLE_INFO* info, const wchar_t* path, int boxId)
{
    if (!info || !path)
        return QX_ERROR;
    // The header texts are read into local buffers first and then cut to the sizes of the record's
    // fields.
    char descr[256] = "", created[256] = "", modified[256] = "", version[64] = "", vornel[64] = "";
    int status = fDict_getFileInfo(path, descr, created, modified, nullptr, nullptr, version, &info->iNumFeatures,
                                   vornel, info->cCodePageA, nullptr, nullptr);
    // A header that cannot be read is reported in the box the caller chose, and no feature list is
    // created.
    if (status != QX_SUCCESS)
    {
        ftmTell(boxId, 3, false, ftmFormat(L"ERROR: Unable to load %ls.\n\nThe file is invalid.", path));
        return status;
    }
    ftmPutText(info->cDescrA, sizeof info->cDescrA, descr);
    ftmPutText(info->cCreatedA, sizeof info->cCreatedA, created);
    ftmPutText(info->cModifiedA, sizeof info->cModifiedA, modified);
    ftmPutText(info->cVersionA, sizeof info->cVersionA, version);
    ftmPutText(info->cIsVORNELA, sizeof info->cIsVORNELA, vornel);
    // The record states the code page and decimal separator of the running session, replacing the
    // code page that was just read from the file.
    ftmPutText(info->cCodePageA, sizeof info->cCodePageA, ftmCp1252(qxTChar_setlocale(LC_ALL, nullptr)).c_str());
    WChar decimal[8] = {};
    qxMisc_getLocaleDecimalSeparator(decimal);
    qxData_wideToCp1252Field(info->cDecimalA, sizeof info->cDecimalA, decimal);

    // The root is named after the record's short name, so cShortNameA must be filled before this
    // call.
    QXLIB_SYMBOLOGYFEATURE* root = featureTable_createList(ftmWide(info->cShortNameA).c_str());
    if (!root)
        return QX_ERROR;
    status = fDict_loadDictionary(root, 0, path, nullptr, nullptr, nullptr);
    if (status != QX_SUCCESS)
    {
        // The new list still belongs to this function when loading fails, so it is destroyed here.
        // On success it passes to the record through pRoot.
        featureTable_destroyList(&root);
        return status;
    }
    info->pRoot = root;
    return status;
}

int ftm_renameFeatureTable(const char* newName, const char* oldName, const char* description)
{
    // With a name missing there is nothing to rename, and this is reported as success.
    if (!newName || !oldName)
        return QX_SUCCESS;
    if (gSettings.login.Type == STORAGE_MODE_DATABASE)
    {
        // Server tables carry the prefix "Table_", so of the 30 characters kept for the new name
        // 24 are left for the table's own name. The old name may be as long as 127.
        std::wstring newTable = L"Table_" + ftmWide(newName), oldTable = L"Table_" + ftmWide(oldName);
        newTable.resize(std::min<size_t>(newTable.size(), 30));
        oldTable.resize(std::min<size_t>(oldTable.size(), 127));
        return server_renameFeatureTable(newTable.c_str(), oldTable.c_str(),
                                         ftmWide(gSettings.config.cSqlLongStringA).c_str(),
                                         ftmWide(description).c_str());
    }
    const std::wstring newPath = ftmDictionaryPath(newName, nullptr), oldPath = ftmDictionaryPath(oldName, nullptr);
    if (newPath.empty() || oldPath.empty())
        return QX_ERROR;
    // An unchanged name counts as done. The comparison respects case, so a change from "roads" to
    // "Roads" goes on to the rename.
    if (newPath == oldPath)
        return QX_SUCCESS;
    // Tested beforehand so that a missing source gets a message of its own instead of the general
    // rename failure.
    if (!qxFile_existsW(oldPath.c_str()))
    {
        ftmTell(-119, 4, false, ftmFormat(L"ERROR: Couldn't find %ls:\n '%ls'", L"Dictionary File", oldPath.c_str()));
        return QX_ERROR;
    }
    int status = qxFile_rename(fileDict_tText(oldPath).c_str(), fileDict_tText(newPath).c_str());
    if (status != QX_SUCCESS)
    {
        TChar reason[64];
        // errno is turned into text at once, because later library calls may overwrite it.
        errorMsg_getFromErrNo(reason, errno);
        WChar wideReason[64];
        // Converts at most 63 characters and sets the last one to zero, so the text is terminated
        // even when it fills the buffer.
        qxTChar_towcs(wideReason, reason, 63);
        wideReason[63] = 0;
        ftmTell(-119, 4, false, ftmFormat(L"ERROR: Couldn't rename %ls:\n '%ls'\n\n%ls", L"Dictionary File",
                                     oldPath.c_str(), wideReason));
    }
    return status;
}

int ftm_getNumTableRows(const char* name)
{
    if (!name)
        return 0;
    const DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    if (login.bDisciplineLoggedIn && login.Type == STORAGE_MODE_DICTIONARY)
    {
        // For the dictionary store the count comes from the file's header, without loading the
        // features. A refused name, a missing file and an unreadable header all give 0.
        const std::wstring path = ftmDictionaryPath(name, nullptr);
        int count = 0;
        if (path.empty() || !qxFile_existsW(path.c_str()) ||
            fDict_getFileInfo(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                              nullptr, nullptr, nullptr) != QX_SUCCESS)
            return 0;
        return count;
    }
    // The storage mode and connection are tested first, so the server is asked about the table
    // when the login really uses a database.
    if (login.bDatabaseConnected && login.Type == STORAGE_MODE_DATABASE && server_findFeatureTable(ftmWide(name).c_str()))
    {
        /* the history read also sets the Manager's version fields, which the caller's work may hold */
        DICTIONARY_SETTINGS_FTM_SELECTED& selected = gSettings.dialog.ftm.selected;
        const int major = selected.iMajorVersion, minor = selected.iMinorVersion;
        int count = 0;
        if (server_getSingleTableInfo(ftmWide(name).c_str(), ftmLoginDatabase().c_str(), nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, 0, &count, nullptr) != QX_SUCCESS)
            count = 0;
        // Put back whether or not the read succeeded.
        selected.iMajorVersion = major;
        selected.iMinorVersion = minor;
        return count;
    }
    return 0;
}

/* ---- branding ---- */

int ftm_brandSelected(QXLIB_LINKEDLISTNODE* list, const wchar_t* standardName, const wchar_t* databaseName,
                      const wchar_t* disciplineName, bool showMessages)
{
    if (!ftmLoggedIn())
        return QX_ERROR;
    if (!ftmHasRight(USERS_RIGHT_Brand))
    {
        if (showMessages)
            errorMsg_noPrivilege(TEXT("Brand New File"));
        return QX_ERROR;
    }
    // All four start as null and grow while the selected tables are added. They are freed at the
    // end on both branches.
    char *names = nullptr, *versions = nullptr, *modified = nullptr, *checksums = nullptr;
    int status = ftm_buildSelectedTablesString(list, &names, &versions, &modified, &checksums);
    // The names decide whether there is anything to brand; the status alone does not, since it
    // comes from adding the last selected table.
    if (names && names[0])
    {
        status = dgnData_storeDisciplineInDGN(standardName, disciplineName, databaseName, ftmWide(names).c_str(),
                                              ftmWide(versions).c_str(), ftmWide(modified).c_str(),
                                              ftmWide(checksums).c_str());
        if (status != QX_SUCCESS && showMessages)
            errorMsg_logMessage(FTM_BRAND_FAILED, -119, 4, true);
    }
    else
    {
        if (showMessages)
            errorMsg_logMessage(TEXT("WARNING: No tables were selected for branding."), -97, 3, true);
        // With no names the result has to be a failure, even if the string builder reported
        // success.
        if (status == QX_SUCCESS)
            status = QX_ERROR;
    }
    qxStringDynamic_freeA(&names);
    qxStringDynamic_freeA(&versions);
    qxStringDynamic_freeA(&modified);
    qxStringDynamic_freeA(&checksums);
    return status;
}

int ftm_unbrandAll()
{
    if (!ftmLoggedIn())
        return QX_ERROR;
    // Removing brands needs a different right from adding them, and the refusal is shown without
    // asking the caller whether messages are wanted.
    if (!ftmHasRight(USERS_RIGHT_ModifyBranding))
    {
        errorMsg_noPrivilege(TEXT("Modify Branding"));
        return QX_ERROR;
    }
    return dgnData_deleteAllDisciplineDataInDGN();
}

/* ---- synchronising two databases ---- */

int ftm_synchroniseDatabases(const wchar_t* sourceName, const wchar_t* destinationName, const wchar_t* tables)
{
    if (!sourceName || !destinationName)
        return QX_SUCCESS;
    // Stays empty when no directories are configured, and is then passed on as an empty text
    // instead of null.
    std::wstring searchPath;
    if (gSettings.config.cFileDsnDirP)
    {
        std::vector<WChar> wide(4 * qxTChar_strlen(gSettings.config.cFileDsnDirP) + 1, 0);
        qxTChar_towcs(wide.data(), gSettings.config.cFileDsnDirP, wide.size() - 1);
        searchPath = wide.data();
    }
    WChar sourcePath[MAXFILELENGTH] = {}, destinationPath[MAXFILELENGTH] = {};
    // Both data sources must be found before anything is changed. If either is missing the
    // function ends with 0 and shows no message of its own.
    if (qxDB_findFileDSN(sourcePath, sourceName, searchPath.c_str()) != QX_SUCCESS ||
        qxDB_findFileDSN(destinationPath, destinationName, searchPath.c_str()) != QX_SUCCESS)
        return QX_SUCCESS;

    // The login's database is noted before the run so that it can be attached again afterwards.
    const std::wstring active = ftmLoginDatabase();
    std::wstring excluded;
    if (gSettings.config.cDisallowedTableNamesP)
        excluded = ftmWide(ftmCp1252(gSettings.config.cDisallowedTableNamesP).c_str());
    wchar_t message[2048] = L"";
    int status = featureTableMgr_synchroniseDatabasesW(sourcePath, destinationPath, tables ? tables : L"",
                                                       excluded.c_str(), ftmWide(gSettings.config.cSqlLongStringA).c_str(),
                                                       message);
    // The message comes from the synchronisation itself; only the box and the icon depend on the
    // outcome.
    if (status != QX_SUCCESS)
        ftmTell(-119, 3, false, message);
    else
        ftmTell(-97, 1, false, message);
    // Skipped when the login has no database name, as there is then nothing to go back to.
    if (!active.empty())
        qxDB_attachDatabase(active.c_str(), searchPath.c_str());
    // The destination's tables may have changed, so this user's cache copies of the listed tables
    // are deleted. The trailing arguments match what fileDict_deleteCacheByTableList reads: user,
    // database and an int, where 0 keeps it quiet.
    if (tables)
    {
        const std::wstring user = ftmWide(gSettings.login.User);
        qxStringAsList_processMembers(fileDict_deleteCacheByTableList, fileDict_tText(tables).c_str(), TEXT(",;"),
                                      user.c_str(), destinationName, 0);
    }
    return status;
}

/* ---- the gate ---- */

static void ftmOfferSuggestionsReview()
{
    // A reference, so that ticking "Do not ask me again" in the prompt is stored in the settings
    // and ends the question for later calls.
    Int32& disabled = gSettings.dialog.tools.prompts.disabled.SuggestedFeatures;
    // The row count is the last condition because it may read a dictionary header or query the
    // server; the cheaper tests before it avoid that in many cases.
    if (!ftmHasRight(USERS_RIGHT_EditStandard) || disabled || !toolsSuggestFeature_findFeatureTable() ||
        ftm_getNumTableRows(FTM_SUGGESTED_FEATURES) <= 0)
        return;
    if (qxDialogMsgBox_promptOKCancel(&disabled, L"Review Suggested Features?",
                                      L"One or more users have suggested new features to be added to the feature "
                                      L"tables. Would you like to review these suggested features now?",
                                      L"Do not ask me again.", nullptr, nullptr, -1304) == ACTIONBUTTON_OK)
        toolsSuggestFeature_openReview();
}

static bool ftmIsVornel(const FEATURE_TABLE_INFO* info)
{
    // Accepts any text that starts with "vornel=true" in any case, or is exactly "true". The form
    // "VORNEL=True" written by this code passes the first test.
    std::string text = info->cIsVORNELA;
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text.rfind("vornel=true", 0) == 0 || text == "true";
}

/* appends to the loaded-names list; names stay as stored, since conform checking and the
   brand compare them with the stores' names */
static void ftmAppendName(char** names, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    qxStringDynamic_listAppendAExtV(names, ", ", "\"", false, format, args);
    va_end(args);
}

/* Loads the chosen records of the Manager's list into the forest, appending each to result
   and its name to names; the first failed import's status. */
static int ftmLoadChosen(QXLIB_LINKEDLISTNODE* chosen, QXLIB_LINKEDLISTNODE* result, char** names,
                         bool reportProblems, bool reportSwitch, bool loadLocked)
{
    const std::wstring database = ftmLoginDatabase(), discipline = ftmLoginDiscipline();
    // Holds whether the user has the right to lock tables; with it and loadLocked, locked tables
    // are loaded even when they are not selected.
    const bool lockedUser = ftmHasRight(USERS_RIGHT_LockFeatureTables);
    QXLIB_LINKEDLISTNODE* last = nullptr;   /* result's last node: appending does not walk it */
    for (int i = 1; i <= ftmMemberCount(chosen); ++i)
    {
        FEATURE_TABLE_INFO* record = ftmMember(chosen, i);
        if (!record || !(record->biSelected || (record->biLocked && loadLocked && lockedUser)))
            continue;
        const std::wstring name = ftmWide(record->cShortNameA);
        FEATURE_TABLE_INFO* loaded = ftm_findTableByName(gSettings.tableList, name.c_str());
        FEATURE_TABLE_INFO info;
        // A table already in memory is used again when its modified text equals the store's and it
        // has features. Otherwise it is imported anew, so a change made in the store by someone
        // else is picked up.
        if (loaded && std::strcmp(loaded->cModifiedA, record->cModifiedA) == 0 && loaded->pRoot &&
            loaded->pRoot->pFirstChild)
            info = *loaded;
        else
        {
            if (loaded && loaded->pRoot)
            {
                // The outdated features leave the forest before the new ones are imported, or the
                // table would be there twice. The old record's pointer is cleared because
                // gSettings.tableList is still searched in later rounds.
                featureTable_destroyChain(&gSettings.featureForest, loaded->pRoot);
                loaded->pRoot = nullptr;
            }
            info = *record;
            // The import sets the root, so a pointer carried over from the Manager's record must
            // not remain.
            info.pRoot = nullptr;
            int status = featureTable_importTable(&info, &gSettings.featureForest, database.c_str(),
                                                  discipline.c_str(), gSettings.login.Type, reportProblems,
                                                  reportSwitch);
            // Stops at the first failure. The tables handled before it are already in result and
            // names, and the caller goes on with those.
            if (status != QX_SUCCESS)
                return status;
        }
        // Description order is used when the setting asks for it and all roots have a description.
        // A single root without one switches the whole list to name order.
        bool allDescribed = true;
        for (QXLIB_SYMBOLOGYFEATURE* root = gSettings.featureForest; root; root = root->pNext)
            allDescribed = allDescribed && root->dialog.cDescrA[0];
        const bool byDescription = gSettings.config.bDraftMenusOrderByDescription && allDescribed;
        featureTable_sortSiblings(gSettings.featureForest,
                                  byDescription ? FEATURETABLE_SORT_Description : FEATURETABLE_SORT_Name);
        // Sorting may put another root in front, so the forest pointer is moved back to the first
        // sibling; otherwise the roots before it would be missed by later walks.
        gSettings.featureForest = feature_getFirstSibling(gSettings.featureForest);
        qxList_appendMember(result, &last, &info);
        ftmAppendName(names, "%s", info.cShortNameA);
    }
    return QX_SUCCESS;
}

/* Keeps only the result's tables in the forest, without flagged and temporary features. */
static void ftmPruneForest(QXLIB_LINKEDLISTNODE* result)
{
    QXLIB_SYMBOLOGYFEATURE* root = gSettings.featureForest;
    while (root)
    {
        // The next root is read before this one may be destroyed.
        QXLIB_SYMBOLOGYFEATURE* next = root->pNext;
        if (!ftm_findTableByName(result, ftmWide(root->dialog.cNameA).c_str()))
            featureTable_destroyChain(&gSettings.featureForest, root);
        root = next;
    }
    feature_promptMultiDeleteFlag(0, true);
    // Runs over what is left after pruning, so marks from earlier work do not reach the newly
    // opened set.
    featureList_deleteAndClearByFlag(gSettings.featureForest, QXFEATURE_FLAG_Flagged | QXFEATURE_FLAG_Temporary);
}

/* QX_ERROR when VORNEL and other tables are loaded together; else sets whether unknown
   conforming cells are allowed. */
static int ftmCheckVornelMix(QXLIB_LINKEDLISTNODE* loaded)
{
    int vornel = 0, count = ftmMemberCount(loaded);
    for (int i = 1; i <= count; ++i)
        vornel += ftmIsVornel(ftmMember(loaded, i)) ? 1 : 0;
    // The tables must agree: three of three allows unknown cells, none of three forbids them, and
    // two of three is refused with the setting unchanged. An empty list has both figures at 0 and
    // takes the first branch.
    if (vornel == count)
        gSettings.config.bAllowUnknownConformingCells = 1;
    else if (vornel == 0)
        gSettings.config.bAllowUnknownConformingCells = 0;
    else
    {
        errorMsg_logMessage(TEXT("ERROR: You have tried to open a mix of VORNEL and non-VORNEL Tables. Please select ")
                                TEXT("either all VORNEL or non-VORNEL tables."),
                            -97, 3, false);
        return QX_ERROR;
    }
    return QX_SUCCESS;
}

int ftm_rereadManagerList()
{
    // A reference to the settings' own pointer, so destroying and creating the list here changes
    // what the dialog sees. Record pointers taken from the old list are no longer valid after
    // this.
    QXLIB_LINKEDLISTNODE*& list = gSettings.dialog.ftm.pTableList;
    qxList_destroy(&list);
    list = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    if (!list)
        return QX_ERROR;
    std::wstring fileDsnDirs;
    // Left empty when nothing is configured, and then handed over as null below.
    if (gSettings.config.cFileDsnDirP)
        fileDsnDirs = ftmWide(ftmCp1252(gSettings.config.cFileDsnDirP).c_str());
    // An unset configuration value is null and becomes an empty list of exclusions.
    const std::string excluded = ftmCp1252(gSettings.config.cDisallowedTableNamesP);
    return ftm_readFeatureTableList(list, &gSettings.dialog.ftm.iNumTables, gSettings.currentUser.cLockedTablesA,
                                    ftmLoginDatabase().c_str(), fileDsnDirs.empty() ? nullptr : fileDsnDirs.c_str(),
                                    ftmLoginDiscipline().c_str(), excluded.c_str());
}

int ftm_checkFeatureTable(const wchar_t* title, bool manageMode, bool autoSelect, bool reportProblems,
                          bool reportSwitch, int reserved1, int reserved2, bool loadLocked, bool noAutoBrand)
{
    // When the branded tables are not all available, automatic selection is switched off so that
    // the user chooses in the dialog.
    bool notAvailable = false;
    branding_loadFromModel(mdlModelRef_getActive(), false, true, reportProblems, &notAvailable);
    if (notAvailable)
        autoSelect = false;
    ftmOfferSuggestionsReview();

    // Collects the records of the tables that will be open. gSettings.tableList is kept meanwhile,
    // since the loader looks there for tables it can use again.
    QXLIB_LINKEDLISTNODE* result = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    QXLIB_LINKEDLISTNODE*& chosen = gSettings.dialog.ftm.pTableList;
    ftm_rereadManagerList();
    // Without a table list no record belongs to the features in the forest, so the forest is
    // emptied and the drafting dialog, which shows it, is closed.
    if (!gSettings.tableList)
    {
        gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        featureTable_destroyList(&gSettings.featureForest);
        draftDialog_close(nullptr);
    }
    if (!chosen || !result)
    {
        qxList_destroy(&result);
        return QX_SUCCESS;
    }
    // Anything other than a choice leaves the loaded tables and the forest alone; just the two
    // working lists are released.
    if (ftmDialog_open(title ? title : L"Feature Table Manager: Select Tables", manageMode, autoSelect, reserved1,
                       reserved2, noAutoBrand) != FTMDIALOG_Chosen)
    {
        qxList_destroy(&chosen);
        qxList_destroy(&result);
        return QX_ERROR;
    }

    char* names = nullptr;
    // The status is kept and not acted on yet: after a failed import the forest has already
    // changed, so the steps below must still bring list, forest and dialogs into line.
    int status = ftmLoadChosen(chosen, result, &names, reportProblems, reportSwitch, loadLocked);
    toolsHide_unusedOff();
    // Needs the finished result, because roots whose names are not in it are destroyed.
    ftmPruneForest(result);
    ftmPutText(gSettings.dialog.feature.cLastShortNameListA, sizeof gSettings.dialog.feature.cLastShortNameListA,
               names);
    // The old list can go now that the loader has finished with it. The result list changes owner
    // here and must not be freed by this function any more.
    qxList_destroy(&gSettings.tableList);
    gSettings.tableList = result;

    if (gSettings.config.bSupportVornel && ftmCheckVornelMix(gSettings.tableList) != QX_SUCCESS)
        status = QX_ERROR;
    // When tables are being managed by hand, the suggestions are unloaded. In the other cases they
    // are loaded if required, and the last argument limits them to the user's own unless the
    // setting shows everyone's.
    if (manageMode && !autoSelect)
        toolsSuggestFeature_unload(&gSettings.featureForest, &gSettings.tableList);
    else   /* without everyone's suggestions shown, the user still gets his own */
        toolsSuggestFeature_reloadIfRequired(&gSettings.featureForest, &gSettings.tableList,
                                             !gSettings.config.bFeaturesShowSuggested);

    // The dependent parts are started again after the suggestions step, the last one that changes
    // the forest or the table list.
    draft_initialise();
    featureTable_initialise();
    reportDialog_initialise(false);
    // Uses the collected names, so the text is freed after this call and not before.
    conform_initialise(names);
    qxStringDynamic_freeA(&names);
    qxList_destroy(&chosen);
    return status;
}

/* ---- the version dialog ---- */

#define FTM_SELECTED "gSettings.dialog.ftm.selected."

// The access strings name the same settings members that ftmAskVersion fills before opening the
// dialog and reads afterwards; renaming those members means changing the strings too. The two
// buttons return the action codes that ftmAskVersion tests.
static const DialogItemRsc ftmVersionItems[] = {
    {RTYPE_Text, FTM_VERSION_ITEM_Major, {6, 6, 60, 12}, L"Major:", FTM_SELECTED "iMajorVersion", 0, 0, 0, nullptr, 0},
    {RTYPE_Text, FTM_VERSION_ITEM_Minor, {76, 6, 60, 12}, L"Minor:", FTM_SELECTED "iMinorVersion", 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, -3, {6, 26, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, -4, {76, 26, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
};

// The size follows from the items: the right column ends at 76 + 60 = 136 and the buttons at 26 +
// 14 = 40, and a margin of 6 makes 142 by 46. The item count is computed from the array, so added
// items are included.
static const DialogBoxRsc ftmVersionBox = {FTM_DIALOGID_Version, L"Feature Table Version", 0, 0, {0, 0, 142, 46},
                                        ftmVersionItems, int(sizeof ftmVersionItems / sizeof ftmVersionItems[0])};

// Ties the dialog id that ftmAskVersion opens to the box defined above.
const MdlResourceEntry ftm_resources[] = {
    {RTYPE_DialogBox, FTM_DIALOGID_Version, &ftmVersionBox, sizeof(DialogBoxRsc)},
};
// Must equal the number of entries in ftm_resources; a new entry has to be counted here as well.
const int ftm_resourceCount = 1;
