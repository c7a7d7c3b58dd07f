/* Feature tables of the standards database: names, creation, history, lists, import,
   export, rename and delete. */
#include "server.h"
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>
#include "errorMsg.h"
#include "fDict.h"
#include "featureForest.h"
#include "featureTables.h"
#include "fileDict.h"
#include "fileDictNames.h"
#include "ftm.h"
#include "ftmIO.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDB.h"
#include "qxDBUtils.h"
#include "qxList.h"
#include "qxStringAsList.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "quillmarshLib.h"
#include "toolsHide.h"
#include "winCrt.h"

namespace serverdb_ {

const wchar_t kTablePrefix[] = L"Table_";
const wchar_t kInfoPrefix[] = L"iTable_";
// The length of "Table_". Both the prefix comparison and the stripping in server_getShortTableName
// count on it, so it has to change together with kTablePrefix.
const size_t  kPrefixChars = 6;
// A feature table that server_copyTablesToSLP leaves out of its list, compared without case.
const wchar_t kSuggestions[] = L"Suggested_Features";
const int     kErrorChars = 512;
const size_t  kQuotedValueChars = 511;
// The answer of errorMsg_askRetry on which dropWithRetry tries again; with any other answer it
// gives up.
const int     kAnswerOK = 3;

std::wstring cut(const std::wstring& text, size_t maxChars)
{
    return text.size() > maxChars ? text.substr(0, maxChars) : text;
}

// Writes at most maxChars characters and a terminator, so out needs room for maxChars + 1. A null
// out is skipped, which lets callers pass their optional outputs straight through; an empty text
// clears the buffer.
void putOut(wchar_t* out, const std::wstring& text, size_t maxChars)
{
    if (!out)
        return;
    const std::wstring c = cut(text, maxChars);
    std::wmemcpy(out, c.c_str(), c.size() + 1);
}

std::wstring wideOf(const char* text)
{
    if (!text)
        return std::wstring();
    // The count includes the terminator, so "AB" converts into a buffer of 3.
    const size_t n = std::strlen(text) + 1;
    std::wstring out(n, L'\0');
    qxData_wideFromCp1252Field(out.data(), out.size(), text, n);
    // Going through c_str() rebuilds the string up to its first null. Returning the buffer itself
    // would leave the terminator inside the length, and comparisons and concatenations would go
    // wrong.
    return out.c_str();
}

// Here too out needs maxChars + 1 bytes and may be null; the text is cut while still wide and then
// converted to code page 1252.
void putOutA(char* out, const std::wstring& text, size_t maxChars)
{
    if (out)
        qxData_wideToCp1252Field(out, maxChars + 1, cut(text, maxChars).c_str());
}

/* The name between the driver's identifier quotes; empty when it cannot be quoted. */
std::wstring quoted(const std::wstring& name)
{
    // Room for a name in which each character is a quote that must be doubled, plus the two outer
    // quotes and the terminator: a name of 3 characters gets 6 + 2 + 1 = 9.
    std::vector<WChar> out(2 * name.size() + 3);
    return qxDB_quoteIdentifier(out.data(), name.c_str()) == QX_SUCCESS ? std::wstring(out.data()) : std::wstring();
}

/* A text value between single quotes, quotes doubled and line feeds dropped. */
std::wstring value(const wchar_t* text, size_t maxChars = kQuotedValueChars)
{
    std::vector<WChar> out(maxChars + 1);
    // A null text becomes the empty literal '', so callers need not test optional values such as
    // the version.
    qxDBUtils_convertStringN(out.data(), text ? text : L"", maxChars);
    return L"'" + std::wstring(out.data()) + L"'";
}

std::wstring infoNameOf(const std::wstring& shortName)
{
    std::wstring name(SERVER_INFO_NAME_CHARS + 1, L'\0');
    server_getDBInfoName(name.data(), shortName.c_str(), 0);
    return name.c_str();
}

// A max of 0 takes the default limit of server_getDBTableName. The buffer is sized for
// SERVER_INFO_NAME_CHARS, so max must not exceed that.
std::wstring tableNameOf(const std::wstring& shortName, int max = 0)
{
    std::wstring name(SERVER_INFO_NAME_CHARS + 1, L'\0');
    server_getDBTableName(name.data(), shortName.c_str(), max);
    return name.c_str();
}

/* "iTable_X" was "_Table_X" in earlier databases */
std::wstring earlierInfoName(const std::wstring& infoName)
{
    // Swaps only the first character: "iTable_Walls" gives "_Table_Walls". The empty name is
    // returned as it is because substr(1) would throw on it.
    return infoName.empty() ? infoName : L"_" + infoName.substr(1);
}

std::wstring nowText()
{
    return wideOf(qxMisc_getAsciiTimeA());
}

std::wstring configText(const wchar_t* name)
{
    WChar text[MAXFILELENGTH] = {};
    /* a value longer than the buffer is not taken (the reader logs it) */
    if (qxConfig_getStringW(name, text, MAXFILELENGTH - 1) != QX_SUCCESS)
        text[0] = 0;
    return text;
}

std::wstring driverText(int status)
{
    WChar text[1024] = L"";
    qxDB_getDriverErrorText(text, 1024, status);
    return text;
}

void show(const std::wstring& text, int boxId, int iconType, bool defaultYes = false)
{
    // Allows up to four TChar for one wide character, plus the terminator, which the size passed
    // to the conversion leaves out.
    std::vector<TChar> t(4 * text.size() + 1);
    qxTChar_fromwcs(t.data(), text.c_str(), t.size() - 1);
    errorMsg_logMessage(t.data(), boxId, iconType, defaultYes);
}

/* The caller's heading with the database's error; the driver's own text for the codes the
   database layer leaves without it. */
void logDBError(const std::wstring& heading, int status)
{
    std::wstring text = heading;
    // Only negative codes get the driver's text added here; for the others the status alone goes
    // to errorMsg_logDBError.
    if (status < 0)
    {
        const std::wstring driver = driverText(status);
        if (!driver.empty())
            text += L"\n\n" + driver;
    }
    errorMsg_logDBError(text.c_str(), status);
}

int run(const std::wstring& sql)
{
    return qxDB_processSQL(sql.c_str());
}

// Decides whether the import and the export open a completion bar; without one they pass a null
// bar to the progress functions.
bool isGraphical()
{
    return gSettings.graphicsMode && !gSettings.iNonGraphical;
}

/* A cursor over one statement; fetch gives false past the last row. */
struct Cursor
{
    UInt16    id = 0;
    int       status = QX_ERROR;
    MS_sqldaW row{};
    // Opens at construction; the outcome stays in status, so test ok() before relying on the rows.
    // No row is loaded until the first fetch().
    explicit Cursor(const std::wstring& select) { status = qxDB_openCursorWithID(&id, select.c_str()); }
    ~Cursor()
    {
        // The row descriptor is released in either case, but the cursor is closed only if it was
        // opened, since a failed open leaves none to close.
        qxDB_freeSQLDADescriptor(&row);
        if (status == QX_SUCCESS)
            qxDB_closeCursorByID(id);
    }
    bool ok() const { return status == QX_SUCCESS; }
    bool fetch() { return ok() && qxDB_fetchRowByID(&row, id) == 0; }
    // A column that is missing or has no value reads as an empty text, so callers cannot tell
    // these cases apart here; has() tells whether the column exists.
    std::wstring text(const wchar_t* column) const
    {
        const WChar* v = qxDBUtils_getSqlColumnDataP(&row, column);
        return v ? v : L"";
    }
    bool has(const wchar_t* column) const { return qxDBUtils_findSqlColumnName(&row, column) != 0; }
    // A copy would release the same descriptor and close the same cursor id a second time.
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
};

// Histories name this column either User_Name or User. The choice goes by which column exists, not
// by its content, and needs a fetched row because it looks at the row's columns.
std::wstring userOf(const Cursor& c)
{
    return c.has(L"User_Name") ? c.text(L"User_Name") : c.text(L"User");
}

// Tests the low byte of each character for 0 to 31, 127 and 255. server_getSingleTableInfo uses it
// to hand out an empty Table_Info instead of one with such characters.
bool hasControlCharacter(const std::wstring& text)
{
    for (wchar_t ch : text)
    {
        const unsigned low = unsigned(ch) & 0xFF;
        if (low < 32 || low == 127 || low == 255)
            return true;
    }
    return false;
}

// Tries the word at each position of the text, so it also matches inside a longer word. Neither
// argument may be null; an empty text gives false.
bool containsNoCase(const char* text, const char* word)
{
    const size_t n = std::strlen(word);
    for (; *text; ++text)
        if (_strnicmp(text, word, n) == 0)
            return true;
    return false;
}

// Ignores case because a server may list Table_X as "table_x". History tables ("iTable_X",
// "_Table_X") and the working tables of rewriteBySwap ("xTable_X", "oTable_X") do not match, which
// keeps them out of the table lists.
bool startsWithTablePrefix(const std::wstring& name)
{
    return name.size() >= kPrefixChars && _wcsnicmp(name.c_str(), kTablePrefix, kPrefixChars) == 0;
}

/* the database's table names, in the driver's order; false when they cannot be read */
bool tableNames(std::vector<std::wstring>& names)
{
    StringListP list = nullptr;
    if (qxDB_describeDatabase(&list) != QX_SUCCESS || !list)
        return false;
    for (long i = 0, n = mdlStringList_size(list); i < n; ++i)
    {
        // The text belongs to the string list; push_back copies it, so the list can be destroyed
        // after the loop. A member that cannot be read is skipped.
        MSWChar* text = nullptr;
        InfoField* fields = nullptr;
        if (mdlStringList_getMember(&text, &fields, list, i) == SUCCESS && text)
            names.push_back(text);
    }
    mdlStringList_destroy(list);
    return true;
}

/* The name as the catalogue spells it: a listed name equal in any case when the name
   itself is not listed (a server that folds unquoted names lists an earlier writer's
   Table_X as "table_x"), else the name. Statements quote names, so they quote this. */
std::wstring spelled(const std::vector<std::wstring>& listed, const std::wstring& name)
{
    const std::wstring* other = nullptr;
    for (const std::wstring& n : listed)
    {
        // An exact match wins even if a variant in another case came earlier: with "table_walls"
        // and "Table_Walls" both listed, "Table_Walls" stays itself. With only "table_walls"
        // listed, that spelling is returned. Among several variants the first one counts.
        if (n == name)
            return name;
        if (!other && _wcsicmp(n.c_str(), name.c_str()) == 0)
            other = &n;
    }
    return other ? *other : name;
}

// Reads the whole list of tables at each call, so keep the result instead of asking again in a
// loop. An empty name, or a catalogue that cannot be read, gives the name back unchanged.
std::wstring catalogued(const std::wstring& name)
{
    std::vector<std::wstring> names;
    return !name.empty() && tableNames(names) ? spelled(names, name) : name;
}

/* The first row of the history, in the order asked, from its table or the earlier one,
   each as named and then as the catalogue spells it (read once, and only when needed:
   table lists read every table's history). */
int openHistory(std::unique_ptr<Cursor>& cursor, const std::wstring& infoName, const wchar_t* order)
{
    int status = QX_ERROR;
    std::vector<std::wstring> listed;
    bool read = false;
    // For "iTable_Walls" the tries run: that name, its catalogue spelling, "_Table_Walls", its
    // catalogue spelling. The first cursor that opens ends the search.
    for (const std::wstring& name : {infoName, earlierInfoName(infoName)})
    {
        std::wstring spelling = name;
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            if (attempt == 1)
            {
                if (!read)
                {
                    tableNames(listed);
                    read = true;
                }
                const std::wstring other = spelled(listed, name);
                // The catalogue knows no other spelling, so a second try would only repeat the
                // statement that has just failed.
                if (other == spelling)
                    break;
                spelling = other;
            }
            const std::wstring q = quoted(spelling);
            if (q.empty())
                break;
            // The order is pasted into the statement as it stands and must be ASC or DESC. ASC
            // puts the creation row first, DESC the latest row.
            cursor = std::make_unique<Cursor>(L"SELECT * FROM " + q + L" ORDER BY Report_Number " + order + L";");
            // Success means only that the cursor is open. The history may still be empty, so
            // callers have to check their first fetch.
            if (cursor->ok())
                return QX_SUCCESS;
            status = cursor->status;
        }
    }
    // No failed cursor is left for the caller. The status is that of the last try, or QX_ERROR
    // when no name could be quoted.
    cursor.reset();
    return status;
}

std::wstring shortNameOf(const std::wstring& dbName)
{
    std::wstring name(SERVER_SHORT_NAME_CHARS + 1, L'\0');
    server_getShortTableName(name.data(), dbName.c_str());
    return name.c_str();
}

std::string narrowName(const std::wstring& name)
{
    char out[MAXFILELENGTH];
    qxData_wideToCp1252Field(out, sizeof out, name.c_str());
    return out;
}

/* Drops the table, asking to retry while the drop fails; the last status. */
int dropWithRetry(const std::wstring& dbName, const std::wstring& shortName, bool inTransaction)
{
    const std::wstring q = quoted(dbName);
    int asked = 0;
    for (;;)
    {
        WChar error[kErrorChars] = L"";
        const int status = qxDB_dropTable(q.c_str(), error);
        if (status == QX_SUCCESS)
            return status;
        /* a driver aborts the whole transaction after a failed statement: start it again */
        if (inTransaction)
        {
            // The rollback undoes everything since the transaction began, so the drop has to be
            // its first change. rewriteInTransaction keeps to this by dropping before it creates
            // the table or writes rows.
            qxDB_rollbackTransaction();
            qxDB_beginTransaction();
        }
        const std::wstring question =
            L"WARNING: Couldn't write to Feature Table '" + shortName +
            L"'.\n\nMake sure that you have write access to the database and that it isn't currently being used by "
            L"any other application or user.\n\nPress 'OK' to retry when ready, or 'Cancel' to abort and view more "
            L"specific error information.";
        if (errorMsg_askRetry(&asked, -100, 3, question.c_str()) != kAnswerOK)
        {
            // The database's own message is shown only once the user gives up; until then the
            // question alone appears.
            show(error, -120, 3);
            return status;
        }
    }
}

/* The backup of an export that failed: the tree beside the table's cache copy, in its
   folder's "Backup" folder. The cache copy itself stays what the database holds, so the
   next load shows no edit that the database never stored. */
void keepBackup(FEATURE_TABLE_INFO* info, QXLIB_SYMBOLOGYFEATURE* root, const wchar_t* databaseName)
{
    // A tree already attached to the record is kept and is the one backed up; root only fills an
    // empty place.
    if (!info->pRoot)
        info->pRoot = root;
    fDict_saveBackupBesideCache(info, databaseName);
}

int writeRows(QXLIB_SYMBOLOGYFEATURE* root, const std::wstring& dbName, const std::wstring& shortName)
{
    ftmIO_isDBWrite(1);
    // The list ids are assigned before the export writes the rows. dbName is the table that
    // receives them, which during a swap is the temporary one, while shortName serves only the
    // caption of the bar.
    featureTable_addListIds(root);
    MSDialog* bar = isGraphical()
        ? mdlDialog_completionBarOpen((L"Exporting Feature Table: '" + shortName + L"'").c_str())
        : nullptr;
    ftmIO_startProgress(featureTable_getListSize(root) + 1, bar);
    // The quoted name is a temporary that lives until the end of this statement, long enough for
    // the call but not for keeping its pointer.
    const int status = ftmIO_exportFeatureList(root, quoted(dbName).c_str());
    ftmIO_endProgress();
    return status;
}

/* Rewrites the table in one transaction: the drop, the creation and the rows are undone
   together when any of them fails. */
int rewriteInTransaction(const std::wstring& dbName, const std::wstring& shortName, QXLIB_SYMBOLOGYFEATURE* root,
                         int* written)
{
    // Only begins the transaction: server_exportTable commits it or rolls it back, depending on
    // the status returned here.
    int status = qxDB_beginTransaction();
    if (status != QX_SUCCESS)
        return status;
    // On a first export there is no table to drop. Each later step runs only while the status is
    // still good, so a refused drop leads to neither a creation nor rows.
    if (qxDB_findTable(dbName.c_str()))
        status = dropWithRetry(dbName, shortName, true);
    if (status == QX_SUCCESS)
        status = server_createFeatureTable(dbName.c_str());
    if (status == QX_SUCCESS)
        status = writeRows(root, dbName, shortName);
    *written = gSettings.dialog.ftm.selected.iNumFeatures;
    return status;
}

/* Renames a feature table, keeping its index; a failure is logged. */
int renameTable(const std::wstring& newName, const std::wstring& oldName)
{
    WChar error[kErrorChars] = L"";
    // This function takes bare names, the new one first. qxDB_renameTable, used for the history
    // tables, is given quoted names instead.
    const int status = featureTableDB_renameFeatureTableW(newName.c_str(), oldName.c_str(),
                                                          configText(L"_QUILLMARSH_SQL_LONG_STRING").c_str(), error);
    if (status != QX_SUCCESS)
        logDBError(error, status);
    return status;
}

/* Drivers that cannot undo DDL: the rows go into a new table first, which replaces the old
   one only once every row is in. The old table steps aside first and is dropped only once
   the new one has its name; when the new one cannot take it, the old one takes it back.
   So a failure anywhere leaves the table as it was: the last copy is never dropped. */
int rewriteBySwap(const std::wstring& dbName, const std::wstring& shortName, QXLIB_SYMBOLOGYFEATURE* root,
                  int* written)
{
    // For Table_Walls the rows go into xTable_Walls. Then Table_Walls becomes oTable_Walls,
    // xTable_Walls becomes Table_Walls, and oTable_Walls is dropped.
    const std::wstring fresh = L"x" + dbName, aside = L"o" + dbName;
    bool exists = qxDB_findTable(dbName.c_str());
    /* a table stepped aside by a swap that could not put it back is the last copy */
    if (!exists && qxDB_findTable(aside.c_str()))
    {
        // This must come before the leftovers are dropped, or the only remaining copy would go
        // with them. If the name cannot be restored, the export stops here and that copy stays
        // under its "o" name.
        if (renameTable(dbName, catalogued(aside)) != QX_SUCCESS)
            return QX_ERROR;
        exists = true;
    }
    // What an interrupted swap left behind would block the creation and the renames below. By now
    // the old table, if there is one, has its proper name back, so neither leftover is the last
    // copy.
    for (const std::wstring& leftover : {fresh, aside})
        if (qxDB_findTable(leftover.c_str()))
            qxDB_dropTable(quoted(catalogued(leftover)).c_str(), nullptr);
    int status = server_createFeatureTable(fresh.c_str());
    if (status != QX_SUCCESS)
        return status;
    // The transaction covers only the rows, as the creation cannot be undone with them. If none
    // can be started, the rows are written without it and the status of writeRows decides alone.
    const bool transaction = qxDB_beginTransaction() == QX_SUCCESS;
    status = writeRows(root, fresh, shortName);
    *written = gSettings.dialog.ftm.selected.iNumFeatures;
    // The comma expression rolls back and then yields the old status, so the cause of the failure
    // is not replaced by the result of the rollback. A commit that fails counts as a failure too.
    if (transaction)
        status = status == QX_SUCCESS ? qxDB_commitTransaction() : (qxDB_rollbackTransaction(), status);
    if (status == QX_SUCCESS && exists)
        status = renameTable(aside, dbName);
    if (status == QX_SUCCESS)
    {
        status = renameTable(dbName, fresh);
        // The new table could not take the name, so the old one gets it back. The status still
        // reports the first failure, whatever comes of this rename.
        if (status != QX_SUCCESS && exists)
            renameTable(dbName, aside);
    }
    if (status != QX_SUCCESS)
    {
        // Removes the half-filled or unplaced new table. A failure to do so is ignored, since the
        // next export drops leftovers before it starts.
        qxDB_dropTable(quoted(fresh).c_str(), nullptr);
        return status;
    }
    /* the new table is in place: the old one may go, asking while it cannot */
    if (exists)
        dropWithRetry(aside, shortName, false);
    return QX_SUCCESS;
}

} // namespace serverdb_

using namespace serverdb_;

/* ---- names ---- */

static int prefixedName(wchar_t* out, const wchar_t* prefix, const wchar_t* shortName, int max)
{
    // The limit covers the prefix as well: with a max of 10, "Columns" becomes "Table_Colu". With
    // a null argument out is left untouched and the result is still QX_SUCCESS.
    if (out && shortName)
        putOut(out, prefix + std::wstring(shortName), size_t(max));
    return QX_SUCCESS;
}

// A max of 0 or less selects the default limit. out must hold that many characters and a
// terminator.
int server_getDBTableName(wchar_t* out, const wchar_t* shortName, int max)
{
    return prefixedName(out, kTablePrefix, shortName, max > 0 ? max : SERVER_TABLE_NAME_CHARS);
}

int server_getDBInfoName(wchar_t* out, const wchar_t* shortName, int max)
{
    return prefixedName(out, kInfoPrefix, shortName, max > 0 ? max : SERVER_INFO_NAME_CHARS);
}

// Removes the first 6 characters without looking at them, so callers check the prefix first.
// "Table_Walls" gives "Walls"; a name of 6 characters or fewer gives an empty text.
int server_getShortTableName(wchar_t* out, const wchar_t* dbName)
{
    if (out && dbName)
    {
        const std::wstring name = dbName;
        putOut(out, name.size() > kPrefixChars ? name.substr(kPrefixChars) : std::wstring(), SERVER_SHORT_NAME_CHARS);
    }
    return QX_SUCCESS;
}

bool server_findFeatureTable(const wchar_t* shortName)
{
    // Uses the same limit as the SELECT in server_importFeatureTable, so the test and the read
    // work on the same name.
    return shortName && qxDB_findTable(tableNameOf(shortName, SERVER_INFO_NAME_CHARS).c_str());
}

/* ---- creation ---- */

static void showCreateFailure(const std::wstring& table, const std::wstring& sql, int status)
{
    std::wstring text = L"ERROR: Couldn't create table '" + table + L"' using SQL:\n'" + sql + L"'";
    const std::wstring driver = driverText(status);
    if (!driver.empty())
        text += L"\n\n" + driver;
    show(text, -119, 4);
}

int server_createFeatureTable(const wchar_t* dbName)
{
    if (!dbName)
        return QX_ERROR;
    WChar error[kErrorChars] = L"";
    const std::wstring longText = configText(L"_QUILLMARSH_SQL_LONG_STRING");
    // The library's own creation comes first, using the configured type for long texts. When it
    // fails, the plain statement below is tried, and only that statement's failure is shown and
    // returned.
    if (featureTableDB_createFeatureTableW(dbName, longText.c_str(), error) == 0)
        return QX_SUCCESS;
    const std::wstring q = quoted(dbName);
    if (q.empty())
        return QX_ERROR;
    // The fallback stores its texts as VARCHAR(255) and does not use the configured long text
    // type. server_importFeatureTable sorts by the Id column, so that one has to stay.
    const std::wstring sql =
        L"CREATE TABLE " + q +
        L" (Feature VARCHAR(255), Description VARCHAR(255), Flags INTEGER, Type INTEGER, Id INTEGER, ParentId INTEGER, "
        L"Match_Types VARCHAR(255), Special_Flags INTEGER, ElmType_Info VARCHAR(255), Extra_Info VARCHAR(255), "
        L"UserKeyin1 VARCHAR(255), UserKeyin2 VARCHAR(255), UserKeyin3 VARCHAR(255), UserKeyin4 VARCHAR(255));";
    const int status = run(sql);
    if (status != QX_SUCCESS)
        showCreateFailure(dbName, sql, status);
    return status;
}

int server_createInfoTable(const wchar_t* infoName, const wchar_t* description, const wchar_t* version,
                           const wchar_t* userName, const wchar_t* actionDate, int numFeatures,
                           const wchar_t* tableInfo, bool showErrors)
{
    // Description, version and table information may be null and are stored as empty texts; the
    // name, user and date are required.
    if (!infoName || !userName || !actionDate)
        return QX_ERROR;
    const std::wstring q = quoted(infoName);
    if (q.empty())
        return QX_ERROR;
    const std::wstring sql = L"CREATE TABLE " + q +
                             L" (Report_Number INTEGER, User_Name VARCHAR(255), Action_Date VARCHAR(255), "
                             L"Action VARCHAR(255), Num_Features INTEGER, Table_Version VARCHAR(255), "
                             L"Table_Info VARCHAR(255));";
    const int status = run(sql);
    if (status != QX_SUCCESS)
    {
        if (showErrors)
            showCreateFailure(infoName, sql, status);
        return status;
    }
    // The first row is written by the ordinary history writer. That writer calls back into this
    // function only when it finds no table, so the two do not loop once the creation has
    // succeeded.
    return server_updateInfoTable(infoName, description ? description : L"", version, userName, actionDate,
                                  numFeatures, tableInfo ? tableInfo : L"");
}

/* ---- history rows ---- */

/* The history table under its name: taken over from the earlier name, else created with
   this row's values as row 1. */
static int ensureInfoTable(const std::wstring& infoName, const wchar_t* action, const wchar_t* version,
                           const wchar_t* userName, const wchar_t* tableInfo)
{
    if (qxDB_findTable(infoName.c_str()))
        return QX_SUCCESS;
    const std::wstring earlier = earlierInfoName(infoName);
    // Renaming keeps the old rows, so the history goes on with its numbering instead of starting
    // again at 1.
    if (qxDB_findTable(earlier.c_str()))
    {
        WChar error[kErrorChars] = L"";
        const int status = qxDB_renameTable(quoted(infoName).c_str(), quoted(catalogued(earlier)).c_str(),
                                            configText(L"_QUILLMARSH_SQL_LONG_STRING").c_str(), error);
        if (status != QX_SUCCESS)
            logDBError(error, status);
        return status;
    }
    // Row 1 is stored with 0 features, and server_updateInfoTable then adds its own row after it.
    // A first export therefore leaves row 1 with 0 features and row 2 with the number written.
    return server_createInfoTable(infoName.c_str(), action, version, userName, nowText().c_str(), 0, tableInfo, true);
}

/* Table_Version and Table_Info, added when an older history lacks them; *userColumn gets
   the name of its user column. */
static int ensureInfoColumns(const std::wstring& infoName, std::wstring* userColumn)
{
    const std::wstring q = quoted(infoName);
    MS_sqldaW columns{};
    // The columns are read once, before any is added; the loop below tests this snapshot, which is
    // enough because each column is looked up only once.
    qxDB_describeTable(&columns, q.c_str());
    *userColumn = qxDBUtils_findSqlColumnName(&columns, L"User_Name") || !qxDBUtils_findSqlColumnName(&columns, L"User")
                      ? L"User_Name"
                      : L"User";
    int status = QX_SUCCESS;
    for (const wchar_t* column : {L"Table_Version", L"Table_Info"})
    {
        if (qxDBUtils_findSqlColumnName(&columns, column))
            continue;
        status = run(L"ALTER TABLE " + q + L" ADD " + column + L" VARCHAR(255)");
        if (status != QX_SUCCESS)
        {
            logDBError(L"ERROR: Couldn't insert column " + std::wstring(column) + L" into table '" + infoName + L"'",
                       status);
            // Leaves the loop rather than the function so that the descriptor is still released
            // below.
            break;
        }
    }
    qxDB_freeSQLDADescriptor(&columns);
    return status;
}

int server_updateInfoTable(const wchar_t* infoName, const wchar_t* action, const wchar_t* version,
                           const wchar_t* userName, const wchar_t* actionDate, int numFeatures,
                           const wchar_t* tableInfo)
{
    if (!infoName || !userName || !actionDate || !action || !tableInfo)
        return QX_ERROR;
    // From here on both the bare and the quoted name use the catalogue's spelling, because a
    // quoted name can be case sensitive. infoName itself serves only the error text.
    const std::wstring name = catalogued(infoName), q = quoted(name);
    if (q.empty())
        return QX_ERROR;
    int status = ensureInfoTable(name, action, version, userName, tableInfo);
    std::wstring userColumn;
    if (status == QX_SUCCESS)
        status = ensureInfoColumns(name, &userColumn);
    if (status != QX_SUCCESS)
        return status;
    // Counted only after ensureInfoTable, which may just have written row 1. Three rows give the
    // new row Report_Number 4; a count that fails is negative, is taken as 0 and gives number 1.
    const int count = qxDB_getNumTableRows(q.c_str());
    const std::wstring values = L" (Report_Number, %USER%, Action_Date, Action, Num_Features, Table_Version, "
                                L"Table_Info) VALUES (" +
                                std::to_wstring((count < 0 ? 0 : count) + 1) + L", " + value(userName) + L", " +
                                value(actionDate) + L", " + value(action) + L", " + std::to_wstring(numFeatures) +
                                L", " + value(version) + L", " + value(tableInfo) + L");";
    /* the column the table has first; the other form when that is refused */
    for (const std::wstring& user : {userColumn, std::wstring(userColumn == L"User" ? L"User_Name" : L"User")})
    {
        std::wstring sql = L"INSERT INTO " + q + values;
        // The column list stands before the values, so the first %USER% found there is the
        // placeholder even if an action text happens to contain the same characters.
        sql.replace(sql.find(L"%USER%"), 6, user);
        status = run(sql);
        if (status == QX_SUCCESS)
            return status;
    }
    // Reached only after both column names were refused; the status logged and returned is that of
    // the second try.
    logDBError(L"ERROR: Couldn't update Info table '" + std::wstring(infoName) + L"'", status);
    return status;
}

/* ---- reading the history ---- */

int server_getSingleTableInfo(const wchar_t* shortName, const wchar_t* databaseName, wchar_t* description,
                              wchar_t* version, wchar_t* created, wchar_t* modified, wchar_t* cacheModified,
                              wchar_t* actionDate, int actionDateMax, int* numFeatures, wchar_t* tableInfo)
{
    if (!shortName)
        return QX_ERROR;
    const std::wstring infoName = infoNameOf(shortName);
    std::unique_ptr<Cursor> cursor;
    // The description and creation line come from the oldest row, everything else from the latest,
    // so the history is read once or twice depending on which outputs are not null.
    if (description || created)
    {
        putOut(description, L"", 0);
        putOut(created, L"", 0);
        const int status = openHistory(cursor, infoName, L"ASC");
        // Returns before the second group is cleared: those outputs keep what the caller had in
        // them, while description and created are already empty.
        if (status != QX_SUCCESS)
            return status;
        if (cursor->fetch())
        {
            const std::wstring date = cursor->text(L"Action_Date"), user = userOf(*cursor);
            putOut(description, cursor->text(L"Action"), 255);
            putOut(created, user.empty() ? date : date + L" by " + user + L".", 127);
        }
        // Closes the first cursor before the next one opens. openHistory builds its new cursor
        // before it replaces the old one, so without this both would be open at once.
        cursor.reset();
    }
    if (!modified && !cacheModified && !numFeatures && !version && !actionDate && !tableInfo)
        return QX_SUCCESS;

    for (wchar_t* out : {modified, cacheModified, version, tableInfo})
        putOut(out, L"", 0);
    if (actionDate && actionDateMax > 0)
        actionDate[0] = 0;
    if (numFeatures)
        *numFeatures = 0;
    const int status = openHistory(cursor, infoName, L"DESC");
    // An empty history is not an error: the status is still QX_SUCCESS, and the outputs stay empty
    // or 0.
    if (status != QX_SUCCESS || !cursor->fetch())
        return status;
    // server_exportTable builds the same "date by user." line for the record it caches, and
    // loadCurrentCache compares such lines exactly. A change of format here must be made there as
    // well.
    putOut(modified, cursor->text(L"Action_Date") + L" by " + userOf(*cursor) + L".", 127);
    // actionDateMax is the size of the whole buffer, terminator included, unlike the limits passed
    // to putOut.
    if (actionDate && actionDateMax > 0)
        putOut(actionDate, cursor->text(L"Action_Date"), size_t(actionDateMax - 1));
    if (cacheModified)
    {
        char cache[128];
        fileDict_getCacheDates(nullptr, cache, databaseName, nullptr, shortName, nullptr);
        putOut(cacheModified, wideOf(cache), 255);
    }
    if (numFeatures)
        *numFeatures = int(qxDBUtils_getSqlColumnInt(&cursor->row, L"Num_Features"));
    const std::wstring versionText = cut(cursor->text(L"Table_Version"), 63);
    putOut(version, versionText, 63);
    // A side effect beyond the outputs: the version of the table read is also split into the
    // selected table's settings, whether or not the caller asked for the version. After several
    // tables are read, the settings hold the numbers of the last one that had a history row.
    int major = 0, minor = 0;
    fDict_splitDictVersion(narrowName(versionText).c_str(), &major, &minor);
    gSettings.dialog.ftm.selected.iMajorVersion = major;
    gSettings.dialog.ftm.selected.iMinorVersion = minor;
    const std::wstring info = cursor->text(L"Table_Info");
    putOut(tableInfo, hasControlCharacter(info) ? std::wstring() : info, 255);
    return QX_SUCCESS;
}

int server_getSingleTableInfoA(const char* shortName, const char* databaseName, char* description, char* version,
                               char* created, char* modified, char* cacheModified, char* actionDate,
                               int actionDateMax, int* numFeatures, char* tableInfo)
{
    if (!shortName)
        return QX_ERROR;
    // Each buffer is one larger than the limit the wide function uses for that output, for example
    // 127 + 1 for the creation and modification lines.
    WChar d[256] = L"", v[64] = L"", c[128] = L"", m[128] = L"", cache[256] = L"", info[256] = L"";
    // Has at least one element, so data() points to a usable terminator even when actionDateMax is
    // 0.
    std::vector<WChar> date(size_t(actionDateMax > 0 ? actionDateMax : 1), L'\0');
    // Outputs that were not asked for are passed on as null and not as local buffers, because the
    // wide function decides by them which rows to read.
    const int status = server_getSingleTableInfo(
        wideOf(shortName).c_str(), databaseName ? wideOf(databaseName).c_str() : nullptr, description ? d : nullptr,
        version ? v : nullptr, created ? c : nullptr, modified ? m : nullptr, cacheModified ? cache : nullptr,
        actionDate ? date.data() : nullptr, actionDateMax, numFeatures, tableInfo ? info : nullptr);
    // Copied after a failure too; the buffers began empty, so the caller then gets empty texts and
    // not leftovers.
    putOutA(description, d, 255);
    putOutA(version, v, 63);
    putOutA(created, c, 127);
    putOutA(modified, m, 127);
    putOutA(cacheModified, cache, 255);
    if (actionDate && actionDateMax > 0)
        putOutA(actionDate, date.data(), size_t(actionDateMax - 1));
    putOutA(tableInfo, info, 255);
    return status;
}

int server_readTableInfo(FEATURE_TABLE_INFO* info, const wchar_t* databaseName, const char* shortName,
                         const char* lockedTables)
{
    // The record is reset completely after this check, so a tree or flags it held before are lost;
    // the caller must keep its own pointer to a tree it still needs.
    if (!info || !shortName)
        return QX_ERROR;
    *info = FEATURE_TABLE_INFO{};
    std::snprintf(info->cShortNameA, sizeof info->cShortNameA, "%s", shortName);
    char database[MAXFILELENGTH] = "";
    if (databaseName)
        qxData_wideToCp1252Field(database, sizeof database, databaseName);
    char tableInfo[256] = "";
    const int status = server_getSingleTableInfoA(info->cShortNameA, databaseName ? database : nullptr, info->cDescrA,
                                                  info->cVersionA, info->cCreatedA, info->cModifiedA,
                                                  info->cCacheCreatedA, nullptr, 0, &info->iNumFeatures, tableInfo);
    if (status != QX_SUCCESS)
    {
        // Without a readable history the record holds just the name and this notice in place of
        // the description. The status tells the caller, and server_readFeatureTableList leaves
        // such a table out.
        std::snprintf(info->cDescrA, sizeof info->cDescrA, "%s", SERVER_NO_INFO_TABLE);
        return status;
    }
    // Looks for the word anywhere and in any case, so "VORNEL=True" sets the flag, while
    // "VORNEL=False" or an empty text does not.
    const bool vornel = containsNoCase(tableInfo, "TRUE");
    info->iIsVORNEL = vornel ? 1 : 0;
    std::snprintf(info->cIsVORNELA, sizeof info->cIsVORNELA, "%s", vornel ? "VORNEL=True" : "VORNEL=False");
    if (lockedTables && *lockedTables && qxStringAsList_isMemberA(lockedTables, info->cShortNameA, ",", " \t", true))
        info->biLocked = 1;
    return QX_SUCCESS;
}

/* ---- table lists ---- */

int server_readFeatureTableList(QXLIB_LINKEDLISTNODE* list, int* count, const char* lockedTables,
                                const wchar_t* databaseName, const wchar_t* fileDsnDirs,
                                const char* excludedTables)
{
    // The database is attached only when both the name and the folders are given and it is not
    // active yet. With a null list the function does nothing more than this.
    if (databaseName && fileDsnDirs && !qxDB_isDBActive(databaseName))
    {
        const int status = qxDB_attachDatabase(databaseName, fileDsnDirs);
        if (status != QX_SUCCESS)
            return status;
    }
    if (!list)
        return QX_SUCCESS;
    if (count)
        *count = 0;
    qxList_deleteAllMembers(list);
    std::vector<std::wstring> names;
    // An unreadable catalogue gives an emptied list, a count of 0 and QX_SUCCESS, the same result
    // as a database without feature tables.
    if (!tableNames(names))
        return QX_SUCCESS;
    QXLIB_LINKEDLISTNODE* last = nullptr;
    for (const std::wstring& name : names)
    {
        if (!startsWithTablePrefix(name))
            continue;
        const std::string shortName = narrowName(shortNameOf(name));
        if (excludedTables && qxStringAsList_isMemberA(excludedTables, shortName.c_str(), ";,", " \t", true))
            continue;
        // Each table costs at least one query on its history, usually two, as both its oldest and
        // latest rows are wanted.
        FEATURE_TABLE_INFO info{};
        if (server_readTableInfo(&info, databaseName, shortName.c_str(), lockedTables) != QX_SUCCESS)
            continue;
        if (qxList_appendMember(list, &last, &info) != QX_SUCCESS)
            return QX_ERROR;
        if (count)
            ++*count;
    }
    return QX_SUCCESS;
}

// Given to ftm_sortTableRows to look up the description of a short name. It is the action text of
// the oldest history row, empty when the history cannot be read.
static bool historyDescription(const std::wstring& shortName, std::string& description, void*)
{
    char text[256] = "";
    const bool read =
        server_getSingleTableInfoA(narrowName(shortName).c_str(), nullptr, text, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, 0, nullptr, nullptr) == QX_SUCCESS;
    description = text;
    return read;
}

int server_copyTablesToSLP(StringListP list, const char* lockedTables, const char* brandedTables,
                           const char* excludedTables, bool orderByDescription)
{
    std::vector<std::wstring> names;
    if (!list || !tableNames(names))
        return QX_SUCCESS;
    // Rows already in the list stay, and the new ones go in as well. The old size is handed to the
    // sort as its starting row.
    const long first = mdlStringList_size(list);
    for (const std::wstring& name : names)
    {
        if (!startsWithTablePrefix(name))
            continue;
        const std::wstring shortName = shortNameOf(name);
        if (_wcsicmp(shortName.c_str(), kSuggestions) == 0)
            continue;
        if (excludedTables && qxStringAsList_isMemberA(excludedTables, narrowName(shortName).c_str(), ",;", " \t", true))
            continue;
        ftm_insertTableName(list, shortName.c_str(), lockedTables, brandedTables);
    }
    ftm_sortTableRows(list, first, orderByDescription, historyDescription, nullptr);
    return QX_SUCCESS;
}

/* ---- import ---- */

static void checkMapping(QXLIB_SYMBOLOGYFEATURE* root, bool reportMapping1, bool reportMapping2)
{
    // Both ways through server_importFeatureTable, from the cache and from the database, come
    // here, so a table is checked with the same settings wherever it came from.
    featureTable_checkFeatureTableMapping(root, true, false, true, true, false, false, reportMapping1, reportMapping2);
}

/* the table's cache copy into root while its modified line is the history's latest */
static bool loadCurrentCache(const std::wstring& shortName, const wchar_t* databaseName, const wchar_t* disciplineName,
                             int storageMode, QXLIB_SYMBOLOGYFEATURE* root)
{
    wchar_t path[MAXFILELENGTH];
    const std::wstring user = wideOf(gSettings.login.User);
    if (fDict_getCachePath(path, user.c_str(), databaseName, disciplineName, storageMode, shortName.c_str(), L"DICT",
                           false) != QX_SUCCESS)
        return false;
    WChar modified[128] = L"", cache[256] = L"";
    server_getSingleTableInfo(shortName.c_str(), databaseName, nullptr, nullptr, nullptr, modified, cache, nullptr, 0,
                              nullptr, nullptr);
    // Without a history both lines are empty and would compare equal, so an empty line must not
    // count as current. The cache file is loaded only after the lines match.
    return modified[0] && std::wcscmp(modified, cache) == 0 &&
           fDict_loadCacheFile(root, databaseName, shortName.c_str()) == QX_SUCCESS;
}

int server_importFeatureTable(FEATURE_TABLE_INFO* info, const wchar_t* databaseName, const wchar_t* disciplineName,
                              int storageMode, QXLIB_SYMBOLOGYFEATURE* root, bool reportMapping1, bool reportMapping2)
{
    if (!info)
        return QX_ERROR;
    ftmIO_startProgress(0, nullptr);
    ftmIO_endProgress();
    const std::wstring shortName = wideOf(info->cShortNameA);
    // With a current cache copy the rows are not read from the database at all. If the copy is out
    // of date or cannot be loaded, the import goes on with the table itself.
    if (root && loadCurrentCache(shortName, databaseName, disciplineName, storageMode, root))
    {
        checkMapping(root, reportMapping1, reportMapping2);
        return QX_SUCCESS;
    }
    if (!server_findFeatureTable(shortName.c_str()))
    {
        show(L"ERROR: Couldn't import Feature Table '" + shortName +
                 L"'. The table could not be found in the database.\n\nCheck that the table name is under 25 "
                 L"characters, and modify the table name to be shorter if it is over 25 characters.",
             -119, 3, true);
        return QX_ERROR;
    }
    const std::wstring q = quoted(catalogued(tableNameOf(shortName, SERVER_INFO_NAME_CHARS)));
    Cursor cursor(L"SELECT * FROM " + q + L" ORDER BY Id ASC;");
    // A null root gets this far and is reported as QX_ERROR, as the rows would have nowhere to go.
    if (!cursor.ok() || !root)
    {
        const int status = cursor.ok() ? QX_ERROR : cursor.status;
        logDBError(L"ERROR: Couldn't import Feature Table '" + shortName + L"'", status);
        return status;
    }
    MSDialog* bar = isGraphical()
        ? mdlDialog_completionBarOpen((L"Importing Feature Table '" + shortName + L"'").c_str())
        : nullptr;
    ftmIO_startProgress(info->iNumFeatures, bar);
    FTMIO_IMPORT* import = ftmIO_beginImport(root);
    /* the first row is the table's root */
    if (cursor.fetch())
        while (cursor.fetch() && ftmIO_importRow(import, &cursor.row, nullptr))
            ftmIO_stepProgress();
    ftmIO_endImport(import);
    ftmIO_endProgress();

    // Works on a copy so that the caller's record does not keep the tree that is attached only for
    // saving the cache.
    FEATURE_TABLE_INFO table = *info;
    table.pRoot = root;
    fDict_saveCacheFile(&table, databaseName);
    checkMapping(root, reportMapping1, reportMapping2);
    return QX_SUCCESS;
}

/* ---- export ---- */

int server_exportTable(FEATURE_TABLE_INFO* info, QXLIB_SYMBOLOGYFEATURE* root, const char* userName,
                       const wchar_t* databaseName)
{
    // Taken once, at the start: the history row and the record's modified line must carry the same
    // text, or the cache copy would not be recognised as current.
    const std::wstring now = nowText();
    if (!info || !root || !databaseName)
        return QX_ERROR;
    fDict_clearFlaggedMarks(root);
    toolsHide_unusedOff();
    info->iNumFeatures = 0;

    const std::wstring shortName = wideOf(info->cShortNameA);
    /* an existing table keeps the spelling it has */
    const std::wstring dbName = catalogued(tableNameOf(shortName)), user = wideOf(userName);
    // Checked before the database is touched, as a name that cannot be quoted could be neither
    // dropped nor created.
    if (quoted(dbName).empty())
        return QX_ERROR;
    // Cuts root off from the nodes after it, so that only this table is written and cached. The
    // link is put back at the end on both the success and the failure path; a return added in
    // between would lose those nodes.
    QXLIB_SYMBOLOGYFEATURE* following = root->pNext;
    root->pNext = nullptr;

    // With DDL in transactions the old table comes back through a rollback; otherwise the swap
    // keeps it under another name until the new one is complete.
    const bool ddl = qxDB_supportsDDLInTransaction();
    int written = 0;
    int status = ddl ? rewriteInTransaction(dbName, shortName, root, &written)
                     : rewriteBySwap(dbName, shortName, root, &written);
    // Only this path still has a transaction open, as rewriteBySwap ends its own. A failed commit
    // becomes the status and so leads to the backup below.
    if (ddl)
    {
        if (status == QX_SUCCESS)
            status = qxDB_commitTransaction();
        else
            qxDB_rollbackTransaction();
    }
    /* the rows are stored: a history row that cannot be written is logged (by the writer)
       and leaves them so */
    if (status == QX_SUCCESS)
        server_updateInfoTable(infoNameOf(shortName).c_str(), L"Export", wideOf(info->cVersionA).c_str(), user.c_str(),
                               now.c_str(), written, info->iIsVORNEL ? L"VORNEL=True" : L"VORNEL=False");

    if (status == QX_SUCCESS)
    {
        info->iNumFeatures = written;
        // Set before the cache is saved, so the record passed to fDict_saveCacheFile already has
        // the same line as the new history row.
        putOutA(info->cModifiedA, now + L" by " + user + L".", sizeof info->cModifiedA - 1);
        info->pRoot = root;
        fDict_saveCacheFile(info, databaseName);
        // Cleared only after success; after a failed export the table still counts as modified.
        info->biModified = 0;
    }
    else
        keepBackup(info, root, databaseName);
    root->pNext = following;
    return status;
}

/* ---- rename and delete ---- */

int server_renameFeatureTable(const wchar_t* newDbName, const wchar_t* oldDbName, const wchar_t* longStringType,
                              const wchar_t* description)
{
    if (!newDbName || !oldDbName)
        return QX_ERROR;
    const std::wstring newName = newDbName, oldName = oldDbName;
    // Compares exactly, so a change of case alone still renames the feature table. Equal names
    // skip the renames, and only the description is updated.
    const bool renamed = newName != oldName;
    WChar error[kErrorChars] = L"";
    if (renamed)
    {
        /* the feature table's unique index on Id goes with it */
        const int status =
            featureTableDB_renameFeatureTableW(newName.c_str(), catalogued(oldName).c_str(), longStringType, error);
        if (status != QX_SUCCESS)
        {
            logDBError(error, status);
            return status;
        }
    }
    const std::wstring newInfo = L"i" + newName;
    // The arguments are full table names: "Table_Walls" gives "iTable_Walls" or, when that is not
    // found, the earlier "_Table_Walls".
    std::wstring oldInfo = L"i" + oldName;
    if (!qxDB_findTable(oldInfo.c_str()))
        oldInfo = L"_" + oldName;
    // No history under either name: one is created under the new name, with the description as row
    // 1 and the version and VORNEL setting of the selected table. Its result is not passed on,
    // since the rename itself has succeeded.
    if (!qxDB_findTable(oldInfo.c_str()))
    {
        const DICTIONARY_SETTINGS_FTM_SELECTED& selected = gSettings.dialog.ftm.selected;
        const bool vornel = containsNoCase(selected.cIsVORNELA, "True");
        server_createInfoTable(newInfo.c_str(), description, wideOf(selected.cVersionA).c_str(),
                               wideOf(gSettings.currentUser.cFullNameA).c_str(), nowText().c_str(), 0,
                               vornel ? L"VORNEL=True" : L"VORNEL=False", true);
        return QX_SUCCESS;
    }
    /* a name that differs only in case is the same table to the catalogue: it stays */
    if (renamed && _wcsicmp(oldInfo.c_str(), newInfo.c_str()) != 0)
    {
        const int status =
            qxDB_renameTable(quoted(newInfo).c_str(), quoted(catalogued(oldInfo)).c_str(), longStringType, error);
        if (status != QX_SUCCESS)
            logDBError(error, status);
    }
    // Row 1 holds the description that the table lists show, so it is changed there and not added
    // as a new row. The name is looked up again because a history whose name differs only in case
    // was not renamed above.
    const std::wstring sql = L"UPDATE " + quoted(catalogued(newInfo)) + L" SET Action = " + value(description, 254) +
                             L" WHERE Report_Number = 1;";
    const int status = run(sql);
    if (status != QX_SUCCESS)
        logDBError(L"ERROR: Couldn't insert into table '" + newInfo + L"' using SQL statement:\n'" + sql + L"'.",
                   status);
    return status;
}

int server_deleteFeatureTable(const wchar_t* shortName, wchar_t* errorText)
{
    if (!shortName)
        return QX_ERROR;
    // The history goes first and its result is ignored, as a table may have none. Only the drop of
    // the feature table decides the status.
    qxDB_dropTable(quoted(catalogued(infoNameOf(shortName))).c_str(), nullptr);
    const int status = qxDB_dropTable(quoted(catalogued(tableNameOf(shortName))).c_str(), nullptr);
    if (status != QX_SUCCESS && errorText)
    {
        WChar text[kErrorChars] = L"";
        const std::wstring heading = L"ERROR: Couldn't drop table '" + std::wstring(shortName) + L"'";
        qxDB_getErrorText(text, heading.c_str(), kErrorChars, status);
        std::wstring full = text;
        if (status < 0 && !driverText(status).empty())
            full += L"\n\n" + driverText(status);
        // errorText must have room for 512 characters, terminator included. It is written only
        // when the drop fails, so the caller should not read it after a success.
        putOut(errorText, full, kErrorChars - 1);
    }
    return status;
}

/* ---- File DSN names ---- */

int server_createDSNStringList(StringListP* list, const wchar_t* dsnPaths, const wchar_t* defaultName)
{
    if (!list || !dsnPaths || !*dsnPaths)
        return QX_ERROR;
    StringListP files = nullptr;
    if (mdlFileList_fromString(&files, dsnPaths) > 0 && files)
    {
        // The new list takes the place of the caller's, which is destroyed here; the caller owns
        // the one it gets back.
        if (*list)
            mdlStringList_destroy(*list);
        *list = files;
        // Remains an error if no entry can be read; otherwise it tells how the last shortened name
        // was stored.
        int status = QX_ERROR;
        for (long i = 0, n = mdlStringList_size(files); i < n; ++i)
        {
            MSWChar* text = nullptr;
            InfoField* fields = nullptr;
            if (mdlStringList_getMember(&text, &fields, files, i) != SUCCESS || !text)
                continue;
            std::wstring name = text;
            // The folder goes first, so that a dot in a folder name is not mistaken for the
            // extension. "C:\dsn.old\Plant.v2.dsn" becomes "Plant.v2.dsn" and then "Plant.v2":
            // only the last extension is removed.
            const size_t slash = name.find_last_of(L"/\\");
            if (slash != std::wstring::npos)
                name.erase(0, slash + 1);
            const size_t dot = name.rfind(L'.');
            if (dot != std::wstring::npos)
                name.erase(dot);
            status = mdlStringList_setMember(files, i, name.c_str(), fields) == SUCCESS ? QX_SUCCESS : QX_ERROR;
        }
        return status;
    }
    // A list may have been created even though no file was found; it is released here because it
    // is not handed to the caller.
    if (files)
        mdlStringList_destroy(files);
    // When no files are found, a list the caller already has stays as it is. Only a missing one is
    // created, with the default name as its row if one is given.
    if (!*list)
    {
        *list = mdlStringList_create(0, FTM_ROW_INFOFIELDS);
        if (!*list)
            return QX_ERROR;
        if (defaultName && *defaultName)
        {
            long index = -1;
            if (mdlStringList_insertMember(&index, *list, -1, 1) == SUCCESS)
                mdlStringList_setMember(*list, index, defaultName, nullptr);
        }
    }
    return QX_SUCCESS;
}
