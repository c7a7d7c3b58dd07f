/* The table catalogue, table description, creation with per-driver column types,
   copying, and whole tables read into and written from row arrays. */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include "winOdbc.h"
#include "qxDBWinInternal.h"
#include "winCrt.h"

/*----------------------------------------------------------------------------------
  Names that go into statements
----------------------------------------------------------------------------------*/
static bool quotedWhole(const wchar_t* name, size_t n)
{
    // Accepts "name", `name` and [name] with at least one character inside. For brackets only the
    // closing one must be doubled, so [a[b] passes.
    wchar_t open = name[0];
    wchar_t close = open == L'[' ? L']' : open;
    if ((open != L'"' && open != L'`' && open != L'[') || n < 3 || name[n - 1] != close)
        return false;
    for (size_t i = 1; i + 1 < n; ++i)
    {
        if (name[i] == close)
        {
            // The second quote of a pair must not be the last character, which has to close the
            // name. "a""b" passes; "a"" with its 4 characters fails, because at i = 2 the sum i +
            // 2 reaches n.
            if (name[i + 1] != close || i + 2 >= n)
                return false;   /* a closing quote inside must be doubled */
            ++i;
        }
    }
    return true;
}

static bool plainName(const wchar_t* name, size_t n)
{
    // Tells whether the current dot-separated part has a character yet. "dbo.t" passes, while
    // ".t", "a..b" and "a." fail, the last one at the final return.
    bool partStarted = false;
    for (size_t i = 0; i < n; ++i)
    {
        wchar_t c = name[i];
        if (c == L'.')
        {
            if (!partStarted)
                return false;
            partStarted = false;
        }
        else if (std::iswalnum(static_cast<wint_t>(c)) || c == L'_' || c == L'#' || c == L'$')
            partStarted = true;
        else
            return false;
    }
    return partStarted;
}

// A name cannot be bound to a marker as a value can, so the functions here pass names through this
// check before they join them into SQL. Null and empty names are refused like misspelt ones. The
// reason is recorded under the status those functions return.
bool dbw_checkIdentifier(const wchar_t* name)
{
    size_t n = name ? std::wcslen(name) : 0;
    if (n && (plainName(name, n) || quotedWhole(name, n)))
        return true;
    /* a name of any length may come here: quote its start only */
    const size_t kQuoted = 64;
    std::wstring quoted = name ? std::wstring(name, std::min(n, kQuoted)) : L"";
    if (n > kQuoted)
        quoted += L"...";
    dbw_record(QXDBWIN_KEY_ERROR, L"The name '" + quoted + L"' is not a table or column name; no statement was sent.");
    return false;
}

extern "C" int qxDBWin_checkIdentifierW(const wchar_t* name)
{
    return dbw_checkIdentifier(name) ? 1 : 0;
}

/* Masks the values of PWD= and Password= entries, braces included. */
std::wstring dbw_maskPasswords(const wchar_t* connect)
{
    // Works entry by entry: "DSN=x;PWD={a;b};UID=u" becomes "DSN=x;PWD=*****;UID=u".
    std::wstring s = connect ? connect : L"", out;
    size_t i = 0;
    while (i < s.size())
    {
        size_t eq = s.find(L'=', i), semi = s.find(L';', i);
        // An entry without its own '=' has no value to mask and is copied as it stands, with its
        // semicolon.
        if (eq == std::wstring::npos || (semi != std::wstring::npos && semi < eq))
        {
            size_t end = semi == std::wstring::npos ? s.size() : semi + 1;
            out += s.substr(i, end - i);
            i = end;
            continue;
        }
        std::wstring key = s.substr(i, eq - i);
        size_t a = key.find_first_not_of(L" \t"), b = key.find_last_not_of(L" \t");
        key = a == std::wstring::npos ? L"" : key.substr(a, b - a + 1);
        size_t end = eq + 1;
        // A semicolon inside braces belongs to the value, so the search for the entry's end starts
        // after the closing brace. If the brace is not closed, the rest of the string counts as
        // the value.
        if (end < s.size() && s[end] == L'{')
        {
            size_t brace = s.find(L'}', end);
            end = brace == std::wstring::npos ? s.size() : brace + 1;
        }
        end = s.find(L';', end);
        if (end == std::wstring::npos)
            end = s.size();
        out += s.substr(i, eq + 1 - i);
        if (_wcsicmp(key.c_str(), L"PWD") == 0 || _wcsicmp(key.c_str(), L"Password") == 0)
            out += L"*****";
        else
            out += s.substr(eq + 1, end - eq - 1);
        if (end < s.size())
            out += L";";
        i = end + 1;
    }
    return out;
}

// Replaces the first two %s by a and b. Only the pattern is scanned, so a %s inside an inserted
// table name or driver message stays as text; other percent signs are copied too.
static std::wstring format(const wchar_t* pattern, const std::wstring& a, const std::wstring& b = std::wstring())
{
    std::wstring out;
    const wchar_t* args[2] = {a.c_str(), b.c_str()};
    int next = 0;
    for (const wchar_t* p = pattern; *p; ++p)
    {
        if (p[0] == L'%' && p[1] == L's' && next < 2)
        {
            out += args[next++];
            ++p;
        }
        else
            out += *p;
    }
    return out;
}

/*----------------------------------------------------------------------------------
  Catalogue
----------------------------------------------------------------------------------*/
/* Every table name of the catalogue in the driver's order; 0 or the failing status
   (other failures recorded under 0). */
static int listTables(std::vector<std::wstring>& names)
{
    SQLHSTMT stmt;
    int status = dbw_newStatement(&stmt, QXDBWIN_KEY_OTHER);
    if (status != 0)
        return status;
    SQLRETURN rc;
    // With asynchronous execution the same call is repeated until the driver has an answer.
    do
        rc = SQLTablesW(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    while (rc == SQL_STILL_EXECUTING);
    if (!SQL_SUCCEEDED(rc))
        status = dbw_recordOdbc(SQL_HANDLE_STMT, stmt, rc);
    std::wstring name;
    // Ends at the last row with status 0, or at the first failure. Names read before a failure
    // stay in the vector, so callers must look at the status first. Column 3 of an SQLTables
    // result is the table name.
    while (status == 0)
    {
        rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            status = dbw_recordOdbc(SQL_HANDLE_STMT, stmt, rc);
        else if ((status = dbw_readText(stmt, 3, name)) == 0)
            names.push_back(name.substr(0, 255));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return status;
}

template <class Text, class Dup>
static int describeDatabase(Text*** tables, int* count, Dup dup)
{
    // Here 1 means success, unlike the status functions. The two outputs are set only at the end,
    // so a failure leaves them as the caller had them.
    if (!qxDBWin_isConnected() || !tables || !count)
        return 0;
    std::vector<std::wstring> names;
    if (listTables(names) != 0)
        return 0;
    // At least one element is allocated, because calloc of 0 may give null and an empty catalogue
    // would then look like a lack of memory. The array belongs to the caller, who releases it with
    // the matching qxDBWin_freeStringsArray function.
    Text** out = static_cast<Text**>(std::calloc(names.size() ? names.size() : 1, sizeof(Text*)));
    if (!out)
    {
        dbw_record(QXDBWIN_KEY_OTHER, L"Out of memory.");
        return 0;
    }
    for (size_t i = 0; i < names.size(); ++i)
        out[i] = dup(names[i]);
    *tables = out;
    *count = static_cast<int>(names.size());
    return 1;
}

extern "C" int qxDBWin_describeDatabaseW(wchar_t*** tables, int* count)
{
    return describeDatabase(tables, count, dbw_dupW);
}

extern "C" int qxDBWin_describeDatabaseA(char*** tables, int* count)
{
    return describeDatabase(tables, count, dbw_dupA);
}

template <class Row>
static int describeTable(Row* columns, const std::wstring& table)
{
    if (!columns)
        return QXDBWIN_ERROR;
    // Cleared before the first check that can fail, so the caller does not find old pointers in
    // it. Whatever the descriptor owned before must have been freed already.
    std::memset(static_cast<void*>(columns), 0, sizeof *columns);
    if (!dbw_checkIdentifier(table.c_str()))
        return QXDBWIN_ERROR;
    DbwResult result;
    // The columns are learned from a SELECT on the table itself. An empty table still gives a
    // result with columns, and the descriptor then has its description with null values.
    int status = dbw_openResult(result, L"SELECT * FROM " + table + L";", true, QXDBWIN_KEY_ERROR);
    if (status != 0)
        return status;
    bool filled = dbw_fillRow(columns, result);
    dbw_closeResult(result);
    return filled ? 0 : QXDBWIN_ERROR;
}

extern "C" int qxDBWin_describeTableW(MS_sqldaW* columns, const wchar_t* table)
{
    // A null name becomes an empty one, which the name check refuses.
    return describeTable(columns, table ? table : L"");
}

extern "C" int qxDBWin_describeTableA(MS_sqldaA* columns, const char* table)
{
    return describeTable(columns, dbw_fromA(table));
}

/* A name quoted whole as the catalogue lists it: without its quotes, inner quotes single. */
static std::wstring unquoted(const std::wstring& name)
{
    if (!quotedWhole(name.c_str(), name.size()))
        return name;
    wchar_t close = name[0] == L'[' ? L']' : name[0];
    std::wstring out;
    for (size_t i = 1; i + 1 < name.size(); ++i)
    {
        // The first quote of a doubled pair is kept and the second skipped: [a]]b] gives a]b.
        out += name[i];
        if (name[i] == close)
            ++i;
    }
    return out;
}

static int findTable(const std::wstring& quotedOrPlain)
{
    std::wstring table = unquoted(quotedOrPlain);
    if (table.empty())
        return 0;
    std::vector<std::wstring> names;
    // A catalogue that cannot be read also gives 0, so "not found" does not prove that the table
    // is absent; the recorded error text tells more.
    if (listTables(names) != 0)
        return 0;
    // Letter case is ignored, but the whole name must agree.
    for (const std::wstring& name : names)
        if (_wcsicmp(name.c_str(), table.c_str()) == 0)
            return 1;
    return 0;
}

extern "C" int qxDBWin_findTableA(const char* table)
{
    return findTable(dbw_fromA(table));
}

extern "C" int qxDBWin_findTableW(const wchar_t* table)
{
    /* compared as the 8-bit form sees it */
    return findTable(dbw_fromA(dbw_toA(table ? table : L"").c_str()));
}

/*----------------------------------------------------------------------------------
  Creating and dropping
----------------------------------------------------------------------------------*/
struct DriverKind
{
    // Answered once per CREATE TABLE, so the driver name is not searched again for each column.
    // The initialiser in qxDBWin_createTableFromSqlData fills the members by position, so both
    // orders must change together.
    bool access, oracle, mssql, excel, mysql, informix;
};

static std::wstring sized(const wchar_t* name, int precision)
{
    // The name brings its own opening parenthesis: sized(L"CHAR(", 10) gives CHAR(10).
    return name + std::to_wstring(precision) + L")";
}

// Turns an ODBC type code into the column type for CREATE TABLE. An empty result means that no
// type is known for the code, and the caller then leaves the column out.
static std::wstring typeText(Int16 type, Int16 precision, Int16 scale, const DriverKind& d, const wchar_t* longText)
{
    switch (type)
    {
    case 1: case -8:
        return sized(L"CHAR(", precision);
    case -9:
        return sized(L"VARCHAR(", precision);
    case 12: case -1: case -10:
        // Below 256 a positive length is written as it is: type 12 with precision 80 gives
        // VARCHAR(80) with every driver. A precision of 0 or less gives no length to write, so a
        // type without one is taken.
        if (precision < 256)
        {
            if (precision > 0)
                return sized(L"VARCHAR(", precision);
            return d.access && type == -10 ? L"MEMO" : L"TEXT";
        }
        // From 256 on the caller's type goes before the driver's own. Without it, type 12 with
        // precision 1000 gives VARCHAR2(1000) for Oracle, MEMO for Access and VARCHAR(1000) for a
        // driver not listed here.
        if (longText && *longText)
            return longText;
        if (d.access)
            return L"MEMO";
        if (d.mssql)
            return L"TEXT";
        if (d.mysql)
            return sized(L"LONGTEXT(", precision);
        if (d.oracle)
            return sized(L"VARCHAR2(", precision);
        if (d.informix)
            return sized(L"LVARCHAR(", precision);
        return sized(L"VARCHAR(", precision);
    case 2:
        return L"NUMERIC(" + std::to_wstring(precision) + L"," + std::to_wstring(scale) + L")";
    case 3:
        return L"DECIMAL(" + std::to_wstring(precision) + L"," + std::to_wstring(scale) + L")";
    case 4: case -5:
        return L"INTEGER";
    case 5: case -6:
        return L"SMALLINT";
    case 6:
        return sized(L"LFLOAT(", precision);
    case 7:
        return L"REAL";
    case 8:
        return d.excel ? L"DOUBLE" : L"DOUBLE PRECISION";
    case 9: case 91:   /* ODBC 3 reports dates, times and timestamps as 91 to 93 */
        return L"DATE";
    case 10: case 92:
        return sized(L"TIME(", precision);
    case 11: case 93:
        return L"TIMESTAMP";
    case -7:
        return L"BIT";
    case -2: case -4:
        return sized(L"SQL_BINARY(", precision);
    case -3:
        return sized(L"SQL_VARBINARY(", precision);
    default:
        return std::wstring();
    }
}

extern "C" int qxDBWin_createTableFromSqlData(const wchar_t* table, MS_sqldaW* columns, const wchar_t* longTextType, wchar_t* error)
{
    if (!table || !columns)
        return QXDBWIN_ERROR;
    if (!dbw_checkIdentifier(table))
    {
        // The check has just recorded its reason under this key, so the entry read here belongs to
        // this name.
        dbw_setError(error, dbw_connection().errors[QXDBWIN_KEY_ERROR]);
        return QXDBWIN_ERROR;
    }
    DriverKind d{qxDBWin_driverIsMSAccess() != 0, qxDBWin_driverIsOracle() != 0, qxDBWin_driverIsMSSQL() != 0,
                 qxDBWin_driverIsMSExcel() != 0, qxDBWin_driverIsMySQL() != 0, qxDBWin_driverIsInformix() != 0};
    // Built column by column: id of type 4 with isNullable 0 and name of type 12, precision 80,
    // nullable, give CREATE TABLE t (id INTEGER NOT NULL, name VARCHAR(80)); with nothing sent
    // before all columns have passed.
    std::wstring sql = L"CREATE TABLE " + std::wstring(table) + L" (";
    bool first = true;
    for (Int16 i = 0; i < columns->numColumns; ++i)
    {
        Int16 type = columns->type ? columns->type[i] : 0;
        std::wstring text = typeText(type, columns->precision ? columns->precision[i] : 0,
                                     columns->scale ? columns->scale[i] : 0, d, longTextType);
        // Skips a column whose type code is unknown, including the 0 used when the descriptor has
        // no type array.
        if (text.size() < 2)
            continue;
        const wchar_t* name = columns->name ? columns->name[i] : nullptr;
        if (!dbw_checkIdentifier(name))
        {
            dbw_setError(error, dbw_connection().errors[QXDBWIN_KEY_ERROR]);
            return QXDBWIN_ERROR;
        }
        // A flag is used and not the index, because a skipped first column would otherwise leave a
        // comma right after the parenthesis.
        if (!first)
            sql += L", ";
        first = false;
        sql += name;
        sql += L" ";
        sql += text;
        // Only a 0 forbids nulls; other values, or a missing array, leave the column nullable. Bit
        // columns of the Excel driver do not get the clause.
        if (columns->isNullable && columns->isNullable[i] == 0 && !(type == -7 && d.excel))
            sql += L" NOT NULL";
    }
    sql += L");";
    OutputDebugStringW((L"SQL Create syntax: " + sql + L"\n").c_str());
    int status = dbw_execute(sql);
    if (status != 0)
    {
        // Looked up with find, since operator[] would add an empty entry. Without a recorded text
        // the caller's buffer stays as it was.
        auto it = dbw_connection().errors.find(status);
        if (it != dbw_connection().errors.end())
            dbw_setError(error, it->second);
    }
    return status;
}

extern "C" int qxDBWin_createTableW(const wchar_t* table, const wchar_t* likeTable, const wchar_t* longTextType, wchar_t* error)
{
    MS_sqldaW columns{};
    // Only the column layout of likeTable is taken over; its rows, keys and indexes are not.
    int status = qxDBWin_describeTableW(&columns, likeTable);
    if (status != 0)
    {
        if (error)
        {
            dbw_setError(error, format(L"Error:  Couldn't describe table '%s'.", likeTable ? likeTable : L""));
            // The heading was just put into error, which now serves as input and output of the
            // same call.
            qxDBWin_getSQLErrorTextW(error, error, nullptr, status);
        }
        return status;
    }
    status = qxDBWin_createTableFromSqlData(table, &columns, longTextType, error);
    qxDBWin_freeSQLDADescriptorW(&columns);
    return status;
}

extern "C" int qxDBWin_createTableA(const char* table, const char* likeTable, const char* longTextType, char* error)
{
    // Room for the 511 characters the wide functions write at most, and the terminator.
    wchar_t wideError[512] = {};
    std::wstring t = dbw_fromA(table), like = dbw_fromA(likeTable), longText = dbw_fromA(longTextType);
    // Null arguments are passed on as null, not as empty texts, so the wide function's own null
    // checks still apply.
    int status = qxDBWin_createTableW(table ? t.c_str() : nullptr, likeTable ? like.c_str() : nullptr,
                                      longTextType ? longText.c_str() : nullptr, wideError);
    if (status != 0)
        dbw_setErrorA(error, wideError);
    return status;
}

extern "C" int qxDBWin_dropTableW(const wchar_t* table, wchar_t* error)
{
    if (!table)
        return QXDBWIN_ERROR;
    // A refused name leaves error untouched; the reason is recorded under 32768.
    if (!dbw_checkIdentifier(table))
        return QXDBWIN_ERROR;
    int status = dbw_execute(L"DROP TABLE " + std::wstring(table) + L";");
    if (status != 0 && error)
        qxDBWin_getSQLErrorTextW(error, format(L"Error:  Couldn't drop table '%s'", table).c_str(), nullptr, status);
    return status;
}

/*----------------------------------------------------------------------------------
  Copying
----------------------------------------------------------------------------------*/
/* Rows of a table by SELECT COUNT; 0 or the status of the failed count. */
static int countRows(const std::wstring& table, bool forwardOnly, long* count, wchar_t* error)
{
    *count = 0;
    // The name goes in as it is, so callers check it first.
    std::wstring sql = L"SELECT COUNT (*) FROM " + table + L";";
    UInt16 id = 0;
    int status = dbw_openCursor(&id, sql, forwardOnly);
    if (status == 0)
    {
        MS_sqldaW row{};
        // The count arrives as text in the first column and is read in base 10. No row or a null
        // value is a failure, not a count of 0.
        if (qxDBWin_fetchRowByIDW(&row, id) && row.numColumns > 0 && row.value[0])
            *count = std::wcstol(row.value[0], nullptr, 10);
        else
            status = QXDBWIN_ERROR;
        // The row started out zeroed, so it can be released whether or not the fetch filled it.
        // The cursor is closed on both paths too, as few may be open at a time.
        qxDBWin_freeSQLDADescriptorW(&row);
        qxDBWin_closeCursorWithID(id);
    }
    if (status != 0 && error)
        qxDBWin_getSQLErrorTextW(error, format(L"Error:  Couldn't read from database table '%s'.", table).c_str(),
                                 sql.c_str(), status);
    return status;
}

static int copyTable(const wchar_t* toTable, const wchar_t* fromTable, const wchar_t* longTextType, wchar_t* error,
                     bool forwardOnly)
{
    if (!toTable || !fromTable)
        return QXDBWIN_ERROR;
    // Both names are checked before anything is created, so a bad source name does not leave a new
    // empty target.
    if (!dbw_checkIdentifier(toTable) || !dbw_checkIdentifier(fromTable))
        return QXDBWIN_ERROR;
    int status;
    // A missing target is created like the source; an existing one keeps its rows and gets the new
    // ones added. status is assigned only when creation is tried, so it must not be read after
    // this line until the count sets it.
    if (!qxDBWin_findTableW(toTable) && (status = qxDBWin_createTableW(toTable, fromTable, longTextType, error)) != 0)
        return status;
    long count = 0;
    /* without a count nothing is known to be copied; the caller must not take it as done */
    if ((status = countRows(fromTable, forwardOnly, &count, error)) != 0)
        return status;
    // An empty source is a finished copy: the target exists by now and there is nothing to insert.
    if (count <= 0)
        return 0;
    // The database moves the rows itself, so none pass through this process. The columns are
    // matched by position, so an existing target needs the same layout.
    status = dbw_execute(L"INSERT INTO " + std::wstring(toTable) + L" SELECT * FROM " + fromTable);
    if (status != 0 && error)
    {
        std::wstring message = format(L"Error:  Couldn't insert into table '%s'", toTable);
        auto it = dbw_connection().errors.find(status);
        if (it != dbw_connection().errors.end())
            message = format(L"%s\n%s", message, it->second);
        dbw_setError(error, message);
    }
    return status;
}

extern "C" int qxDBWin_copyTableW(const wchar_t* toTable, const wchar_t* fromTable, const wchar_t* longTextType, wchar_t* error)
{
    return copyTable(toTable, fromTable, longTextType, error, false);
}

extern "C" int qxDBWin_copyTable(const char* toTable, const char* fromTable, const char* longTextType, char* error)
{
    wchar_t wideError[512] = {};
    std::wstring to = dbw_fromA(toTable), from = dbw_fromA(fromTable), longText = dbw_fromA(longTextType);
    // Unlike the wide function, this one asks for a forward-only cursor for the count.
    int status = copyTable(toTable ? to.c_str() : nullptr, fromTable ? from.c_str() : nullptr,
                           longTextType ? longText.c_str() : nullptr, error ? wideError : nullptr, true);
    if (status != 0 && error && wideError[0])
        dbw_setErrorA(error, wideError);
    return status;
}

extern "C" int qxDBWin_copyTableExtW(const wchar_t* fromConnect, const wchar_t* fromTable, const wchar_t* toConnect,
                                     const wchar_t* toTable, const wchar_t* longTextType, wchar_t* error)
{
    if (!toTable)
        return QXDBWIN_ERROR;
    // There is a single connection, so the source is read into memory completely before the target
    // is attached.
    int status = qxDBWin_attachDatabaseW(fromConnect);
    if (status != 0)
    {
        // Passwords are masked because the text goes into a message for the user.
        if (error)
            qxDBWin_getSQLErrorTextW(error, format(L"Error:  Could not attach source database '%s'",
                                                   dbw_maskPasswords(fromConnect)).c_str(), nullptr, status);
        return status;
    }
    MS_sqldaW* rows = nullptr;
    int count = 0;
    // A failed fetch can still leave an array in rows, so it is released at the end whatever the
    // status.
    status = qxDBWin_readEntireTable(fromTable, &rows, &count, error);
    // A workbook is written without the connection, which therefore stays on the source.
    if (status == 0 && dbw_isWorkbookConnect(toConnect))
    {
        if (rows)
            status = dbw_writeWorkbookSheet(toConnect, toTable, rows, count, error);
        else
        {
            // The read gives status 0 with no array when the table is not in the catalogue; for a
            // workbook copy that is turned into an error here.
            dbw_setError(error, format(L"Error:  Couldn't read from database table '%s'.", fromTable ? fromTable : L""));
            status = QXDBWIN_ERROR;
        }
    }
    else if (status == 0)
    {
        status = qxDBWin_attachDatabaseW(toConnect);
        if (status != 0)
        {
            if (error)
                qxDBWin_getSQLErrorTextW(error, format(L"Error:  Could not attach destination database '%s'",
                                                       dbw_maskPasswords(toConnect)).c_str(), nullptr, status);
        }
        else if (qxDBWin_findTableW(toTable))
        {
            // The old table is dropped so that the write below creates it afresh with the source's
            // columns.
            status = qxDBWin_dropTableW(toTable, error);
            if (status == 0)
                status = qxDBWin_writeEntireTable(toTable, rows, count, longTextType, error);
        }
        else
            status = qxDBWin_writeEntireTable(toTable, rows, count, longTextType, error);
    }
    /* an empty table comes as one descriptor with a count of 0 */
    if (rows)
        qxDBWin_freeEntireTable(rows, count > 0 ? count : 1);
    return status;
}

/*----------------------------------------------------------------------------------
  Whole tables
----------------------------------------------------------------------------------*/
extern "C" int qxDBWin_readEntireTable(const wchar_t* table, MS_sqldaW** rows, int* count, wchar_t* error)
{
    if (!table || !rows || !count)
        return 0;
    if (!dbw_checkIdentifier(table))
        return QXDBWIN_ERROR;
    // A table that is not found is no error: count becomes 0 and rows is not touched. Callers set
    // rows to null beforehand to tell this from an empty table, which does give an array.
    if (!qxDBWin_findTableW(table))
    {
        *count = 0;
        return 0;
    }
    long n = 0;
    countRows(table, false, &n, nullptr);
    // Zeroed, so descriptors that are not reached by the fetch loop hold null pointers when the
    // whole array is released.
    MS_sqldaW* array = static_cast<MS_sqldaW*>(std::calloc(n > 0 ? static_cast<size_t>(n) : 1, sizeof(MS_sqldaW)));
    if (!array)
    {
        dbw_setError(error, format(L"Error:  Not enough memory to copy entire database table: '%s'\n\n"
                                   L"Close some applications and try again.", table));
        return QXDBWIN_ERROR;
    }
    // An empty table gives one descriptor with the columns and a count of 0, so that a copy can
    // still create the target. It must be released with a count of 1.
    if (n <= 0)
    {
        int status = qxDBWin_describeTableW(&array[0], table);
        if (status != 0)
        {
            std::free(array);
            return status;
        }
        *rows = array;
        *count = 0;
        return 0;
    }
    std::wstring sql = L"SELECT * FROM " + std::wstring(table) + L";";
    UInt16 id = 0;
    if (dbw_openCursor(&id, sql, false) != 0)
    {
        if (error)
            qxDBWin_getSQLErrorTextW(error, format(L"Error:  Couldn't read from database table '%s'.", table).c_str(),
                                     sql.c_str(), 0);
        std::free(array);
        return QXDBWIN_ERROR;
    }
    int status = 0;
    // The earlier count sets the number of fetches. Rows added since then are not read; if rows
    // have gone, a fetch fails and the read is an error.
    for (long i = 0; i < n; ++i)
    {
        if (!qxDBWin_fetchRowByIDW(&array[i], id))
        {
            if (error)
                qxDBWin_getSQLErrorTextW(error, format(L"Error:  Couldn't fetch row %s from database table '%s'.",
                                                       std::to_wstring(i), table).c_str(), nullptr, 0);
            /* a partial table must not pass for the whole one */
            status = QXDBWIN_ERROR;
            break;
        }
    }
    // Reached after a failure too. The caller then gets the array with its full length n and must
    // release it, though the rows from the failed one on were not read.
    qxDBWin_closeCursorWithID(id);
    *rows = array;
    *count = static_cast<int>(n);
    return status;
}

static bool isNumericType(Int16 type)
{
    // By ODBC code: 2 to 8 run from NUMERIC to DOUBLE, and -5, -6 and -7 are BIGINT, TINYINT and
    // BIT.
    return (type >= 2 && type <= 8) || type == -5 || type == -6 || type == -7;
}

/* A decimal number as SQL writes one: sign, digits, point, exponent. */
static bool isNumber(const wchar_t* s)
{
    // What passes here goes into the statement without quotes, so the whole text must fit.
    // "-12.5e3", ".5" and "5." pass; "", "-", "1,5", "1e" and "7 " do not and are quoted instead.
    if (*s == L'+' || *s == L'-')
        ++s;
    bool digits = false;
    // iswdigit may accept digits of other scripts, depending on the locale; the limit of 128 keeps
    // to 0 to 9.
    while (std::iswdigit(static_cast<wint_t>(*s)) && *s < 128)
        ++s, digits = true;
    if (*s == L'.')
        for (++s; *s >= L'0' && *s <= L'9'; ++s)
            digits = true;
    if (!digits)
        return false;
    if (*s == L'e' || *s == L'E')
    {
        ++s;
        if (*s == L'+' || *s == L'-')
            ++s;
        if (!(*s >= L'0' && *s <= L'9'))
            return false;
        while (*s >= L'0' && *s <= L'9')
            ++s;
    }
    return *s == 0;
}

/* A text literal; line breaks are part of the value and stay in it. */
static void appendQuoted(std::wstring& out, const wchar_t* text)
{
    // A quote inside the value is doubled so that it does not end the literal: O'Neil becomes
    // 'O''Neil'.
    out += L'\'';
    for (; *text; ++text)
    {
        if (*text == L'\'')
            out += L'\'';
        out += *text;
    }
    out += L'\'';
}

extern "C" int qxDBWin_writeEntireTable(const wchar_t* table, MS_sqldaW* rows, int count, const wchar_t* longTextType, wchar_t* error)
{
    if (!table || !rows)
        return 0;
    if (!dbw_checkIdentifier(table))
        return QXDBWIN_ERROR;
    int status;
    // A missing table is created from the first descriptor, so rows needs one even when count is
    // 0. In that case the loop does not run and the table stays empty.
    if (!qxDBWin_findTableW(table) && (status = qxDBWin_createTableFromSqlData(table, &rows[0], longTextType, error)) != 0)
        return status;
    std::wstring names, values, sql;
    for (int r = 0; r < count; ++r)
    {
        const MS_sqldaW& row = rows[r];
        names.clear();
        values.clear();
        for (Int16 i = 0; i < row.numColumns; ++i)
        {
            const wchar_t* value = row.value ? row.value[i] : nullptr;
            // Null and empty values are both left out of the statement, so the column takes its
            // default. An empty text is therefore not stored as ''.
            if (!value || !*value)
                continue;
            if (!dbw_checkIdentifier(row.name[i]))
                return QXDBWIN_ERROR;
            if (!names.empty())
            {
                names += L", ";
                values += L", ";
            }
            names += row.name[i];
            Int16 type = row.type ? row.type[i] : 0;
            // Both tests are needed: a text column holding 007 must stay quoted, and a numeric
            // column may hold text that is not a number. With id 7 of type 4, name O'Neil of type
            // 12 and a null note, the result is (id, name) VALUES (7, 'O''Neil').
            if (isNumericType(type) && isNumber(value))
                values += value;
            else
                appendQuoted(values, value);   /* text, dates and anything not a number */
        }
        // A row without values is skipped, as there would be no column to name; the table can thus
        // get fewer rows than count.
        if (names.empty())
            continue;
        sql = L"INSERT INTO " + std::wstring(table) + L" (" + names + L") VALUES (" + values + L");";
        status = dbw_execute(sql);
        // The first failure ends the write. Rows inserted before it stay, unless the caller has a
        // transaction open and rolls it back.
        if (status != 0)
        {
            OutputDebugStringW((L"SQL Insert syntax: " + sql + L"\n").c_str());
            if (error)
                qxDBWin_getSQLErrorTextW(error, format(L"Error:  Couldn't insert into the table '%s'", table).c_str(),
                                         sql.c_str(), status);
            return status;
        }
    }
    return 0;
}

extern "C" int qxDBWin_freeEntireTable(MS_sqldaW* rows, int count)
{
    if (!rows)
        return QXDBWIN_ERROR;
    // count is the number of descriptors in the array, not of table rows: with 0 for an empty
    // table, the contents of its one descriptor would not be released.
    for (int i = 0; i < count; ++i)
        qxDBWin_freeSQLDADescriptorW(&rows[i]);
    std::free(rows);
    return 0;
}

template <class Text>
static int escapeString(Text* out, const Text* text)
{
    if (!out || !text)
        return QXDBWIN_ERROR;
    // Each quote is written twice: it's takes 5 characters and a terminator. out must not be the
    // buffer of text, because a doubled quote would overwrite the next character before it is
    // read.
    for (; *text; ++text)
    {
        if (*text == '\'')
            *out++ = '\'';
        *out++ = *text;
    }
    *out = 0;
    return 0;
}

extern "C" int qxDBWin_escapeStringA(char* out, const char* text) { return escapeString(out, text); }
extern "C" int qxDBWin_escapeStringW(wchar_t* out, const wchar_t* text) { return escapeString(out, text); }
