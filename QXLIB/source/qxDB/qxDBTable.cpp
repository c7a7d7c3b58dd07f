/*
 * Turns table operations into SQL text and runs it. A request typically has its null arguments
 * refused at once with the error buffer untouched, then its names checked, then its statement
 * formatted into a heap string, run and freed; a failing status goes to writeFailure for the
 * caller's message. Copying is handed to qxDBWin, renaming falls back to copy and drop, and
 * counting reads its answer through a cursor. Creating a table also asks for the driver's name,
 * because long text columns are spelled differently per driver.
 */
#include <cwchar>
#include "qxDB.h"
#include "qxDBTable.h"
#include "qxDBUtils.h"
#include "qxDBWin.h"
#include "qxStringDynamic.h"
#include "qxWChar.h"

#define QXDB_ERROR_CHARS 512   /* error buffers: 511 characters and the terminator */

/* Every name that goes into a statement; a refused one is recorded under 32768, which
   the error text then shows. */
static bool namesAllowed(const WChar* first, const WChar* second = nullptr)
{
    return qxDBWin_checkIdentifierW(first) && (!second || qxDBWin_checkIdentifierW(second));
}

/* The function's message completed with the server's text into error, when given. */
static void writeFailure(WChar* error, int status, const WChar* format, const WChar* a, const WChar* b = L"")
{
    if (!error)
        return;
    // The heading is cut to fit, so a CREATE TABLE statement of any length may be passed in. The
    // caller's buffer gets no such check: it must hold QXDB_ERROR_CHARS wide characters.
    WChar heading[QXDB_ERROR_CHARS];
    qxDBUtils_formatString(heading, QXDB_ERROR_CHARS - 1, format, a, b);
    qxDB_getErrorText(error, heading, QXDB_ERROR_CHARS, status);
}

/* Builds and runs one statement; the status, 32768 when it could not be built. */
static int runStatement(const WChar* format, const WChar* a, const WChar* b = L"")
{
    // Must start null: qxDBUtils_formatStringP appends to a string that exists already. A format
    // with a single %s simply ignores b.
    WChar* sql = nullptr;
    int status = qxDBUtils_formatStringP(&sql, format, a, b);
    if (status == QX_SUCCESS)
        status = qxDB_processSQL(sql);
    qxStringDynamic_freeW(&sql);
    return status;
}

/* ---- creating ---- */

enum class DriverFamily { Other, Access, SqlServer, MySql, Oracle, Informix };

static bool startsWith(const WChar* text, const WChar* prefix)
{
    // Only the prefix's length is compared, so whatever follows it, such as a version or a closing
    // brace, does not matter.
    return qxWChar_ncmpi(text, prefix, std::wcslen(prefix)) == 0;
}

// The family only decides how text of 256 characters or more is declared; a driver that cannot be
// asked counts as Other and gets VARCHAR.
static DriverFamily driverFamily()
{
    WChar driver[QXDB_ERROR_CHARS] = L"";
    if (qxDB_getDatabaseDriverName(driver, QXDB_ERROR_CHARS) != QX_SUCCESS)
        return DriverFamily::Other;
    // Only the opening brace is skipped: "{SQL Server}" becomes "SQL Server}", which the prefix
    // tests below still match.
    const WChar* name = driver[0] == L'{' ? driver + 1 : driver;   /* a braced value */
    WChar lower[QXDB_ERROR_CHARS];
    std::wcscpy(lower, name);
    qxWChar_lwr(lower);
    // Searched anywhere in the name, not just at its start; wcsstr minds case, hence the lowered
    // copy.
    if (std::wcsstr(lower, L"microsoft access driver"))
        return DriverFamily::Access;
    if (startsWith(name, L"Oracle"))   /* "Oracle ODBC Driver" too */
        return DriverFamily::Oracle;
    if (startsWith(name, L"SQL Native Client") || startsWith(name, L"SQL Server"))
        return DriverFamily::SqlServer;
    if (startsWith(name, L"mySQL"))    /* "MySQL ODBC" and "MySQL ODBC 3.51 Driver)" too */
        return DriverFamily::MySql;
    if (startsWith(name, L"INFORMIX 3.30 32 BIT") || startsWith(name, L"Informix-CLI 2.5 (32 Bit)"))
        return DriverFamily::Informix;
    return DriverFamily::Other;
}

/* The column's type text into type (64 characters); false for a type that is left out.
   The Linux drivers report text as LONGVARCHAR and the wide types, and dates with the
   ODBC 3 codes, so those map onto their plain forms. */
static bool columnType(WChar* type, Int16 sqlType, int precision, int scale, DriverFamily family)
{
    // Must match the size of the caller's array. Precision and scale come from 16-bit values, so
    // the longest text stays far below it.
    const size_t n = 64;
    switch (sqlType)
    {
    case 1: case -8: std::swprintf(type, n, L"CHAR(%d)", precision); return true;
    case 2:  std::swprintf(type, n, L"NUMERIC(%d,%d)", precision, scale); return true;
    case 3:  std::swprintf(type, n, L"DECIMAL(%d,%d)", precision, scale); return true;
    case 4:  std::wcscpy(type, L"INTEGER"); return true;
    case 5:  std::wcscpy(type, L"SMALLINT"); return true;
    case 6:  std::swprintf(type, n, L"LFLOAT(%d)", precision); return true;
    case 7:  std::wcscpy(type, L"REAL"); return true;
    case 8:  std::wcscpy(type, L"DOUBLE PRECISION"); return true;
    case 9: case 91: std::wcscpy(type, L"DATE"); return true;
    case 10: case 92: std::swprintf(type, n, L"TIME(%d)", precision); return true;
    case 11: case 93: std::wcscpy(type, L"TIMESTAMP"); return true;
    case -2: std::swprintf(type, n, L"SQL_BINARY(%d)", precision); return true;
    case -3: std::swprintf(type, n, L"SQL_VARBINARY(%d)", precision); return true;
    // Long text without a usable precision has no length to declare; with one it is sized like
    // VARCHAR below.
    case -1: case -10:
        if (precision <= 0)
        {
            std::wcscpy(type, L"TEXT");
            return true;
        }
        [[fallthrough]];
    // Precision 80 gives VARCHAR(80) for every driver; 4000 gives TEXT(4000) on SQL Server,
    // VARCHAR2(4000) on Oracle and a bare MEMO on Access.
    case 12: case -9:
        if (precision < 256)
            std::swprintf(type, n, L"VARCHAR(%d)", precision);
        else if (family == DriverFamily::Access)
            std::wcscpy(type, L"MEMO");
        else
            std::swprintf(type, n,
                          family == DriverFamily::SqlServer ? L"TEXT(%d)"
                          : family == DriverFamily::MySql   ? L"LONGTEXT(%d)"
                          : family == DriverFamily::Oracle  ? L"VARCHAR2(%d)"
                          : family == DriverFamily::Informix ? L"LVARCHAR(%d)"
                                                             : L"VARCHAR(%d)",
                          precision);
        return true;
    // Type 0, which the caller passes when the description has no type array, ends here as well.
    default:
        return false;
    }
}

// Appends one piece per column to the statement. An INTEGER column id that is not nullable and a
// VARCHAR column name of precision 80 give "CREATE TABLE t (id INTEGER NOT NULL,name
// VARCHAR(80))".
int qxDB_createTableFromSqlData(const WChar* table, const MS_sqldaW* columns, WChar* error)
{
    if (!table || !columns)
        return QX_ERROR;
    DriverFamily family = driverFamily();
    WChar* sql = nullptr;
    int status = qxDBUtils_formatStringP(&sql, L"CREATE TABLE %s (", table);
    bool allowed = namesAllowed(table);
    bool written = false;
    for (int i = 0; allowed && status == QX_SUCCESS && i < columns->numColumns; ++i)
    {
        WChar type[64];
        // The description's arrays are optional; a missing one reads as 0.
        Int16 precision = columns->precision ? columns->precision[i] : 0;
        Int16 scale = columns->scale ? columns->scale[i] : 0;
        if (!columnType(type, columns->type ? columns->type[i] : 0, precision, scale, family))
            continue;
        const WChar* name = columns->name ? columns->name[i] : nullptr;
        if (!namesAllowed(name))
        {
            allowed = false;
            break;
        }
        // Without an isNullable array nothing is said about nulls and the server's default
        // applies.
        bool notNull = columns->isNullable && columns->isNullable[i] == 0;
        status = qxDBUtils_formatStringP(&sql, L"%s%s %s%s", written ? L"," : L"", name, type,
                                         notNull ? L" NOT NULL" : L"");
        // The comma depends on this flag and not on i, since the first columns may have been left
        // out.
        written = true;
    }
    if (status == QX_SUCCESS)
        status = qxDBUtils_formatStringP(&sql, L")");
    // Tested first because status can still be QX_SUCCESS after a refused name, and the unfinished
    // statement must not run.
    if (!allowed)
        status = QX_ERROR;
    else if (status == QX_SUCCESS)
        status = qxDB_processSQL(sql);
    if (status != QX_SUCCESS)
        writeFailure(error, status, L"Error:  Couldn't create the table '%s' using the SQL statement:\n '%s'", table,
                     allowed && sql ? sql : L"");
    // Freed only now, as the failure message quotes the statement.
    qxStringDynamic_freeW(&sql);
    return status;
}

/* ---- clearing, dropping, renaming, copying ---- */

int qxDB_deleteTable(const WChar* table, const WChar* condition, WChar* error)
{
    // The condition brings its own keyword: "where id = 3" gives "DELETE FROM t where id = 3;". A
    // null one clears every row.
    if (!table)
        return QX_ERROR;
    /* the condition is the caller's own SQL */
    int status = namesAllowed(table) ? runStatement(L"DELETE FROM %s %s;", table, condition ? condition : L"")
                                     : QX_ERROR;
    if (status != QX_SUCCESS)
        writeFailure(error, status, L"Error:  Couldn't clear table '%s'", table);
    return status;
}

int qxDB_dropColumnFromTable(const WChar* table, const WChar* column, WChar* error)
{
    if (!table || !column)
        return QX_ERROR;
    int status = namesAllowed(table, column) ? runStatement(L"alter table %s drop %s;", table, column) : QX_ERROR;
    if (status != QX_SUCCESS)
        writeFailure(error, status, L"Error:  Couldn't drop column '%s' from table '%s'", column, table);
    return status;
}

int qxDB_dropTable(const WChar* table, WChar* error)
{
    if (!table)
        return QX_ERROR;
    int status = namesAllowed(table) ? runStatement(L"drop table %s;", table) : QX_ERROR;
    if (status != QX_SUCCESS)
        writeFailure(error, status, L"Error:  Couldn't drop table '%s'", table);
    return status;
}

int qxDB_copyTable(const WChar* toTable, const WChar* fromTable, const WChar* longTextType, WChar* error)
{
    if (!toTable || !fromTable)
        return QX_ERROR;
    /* the maker library checks both names before it builds anything */
    int status = qxDBWin_copyTableW(toTable, fromTable, longTextType, error);
    // The message names the source first, the reverse of the parameter order.
    if (status != QX_SUCCESS)
        writeFailure(error, status, L"Error:  Couldn't copy table '%s' to '%s'", fromTable, toTable);
    return status;
}

int qxDB_renameTable(const WChar* newName, const WChar* oldName, const WChar* longTextType, WChar* error)
{
    if (!newName || !oldName)
        return QX_ERROR;
    // Stays an error when a name is refused, so that case goes straight to the message.
    int status = QX_ERROR;
    if (namesAllowed(oldName, newName))
    {
        status = runStatement(L"RENAME TABLE %s to %s;", oldName, newName);
        /* the copy would add the rows to a table already under the new name and the
           drop then lose the old one: a rename never merges */
        if (status != QX_SUCCESS && qxDB_findTable(newName))
            status = QX_ERROR;
        else if (status != QX_SUCCESS)
        {
            /* a copy that could not be completed leaves the old table alone */
            WChar copyError[QXDB_ERROR_CHARS] = L"";
            // The copy writes to its own buffer; the caller sees the rename message, completed
            // with the status of the step that failed.
            status = qxDB_copyTable(newName, oldName, longTextType, copyError);
            // A success status alone is not enough to drop the old table: the new one must be
            // found first, or the rows could be lost.
            if (status == QX_SUCCESS && !qxDB_findTable(newName))
                status = QX_ERROR;
            // If this drop fails, both tables remain and its status is returned.
            if (status == QX_SUCCESS)
                status = qxDB_dropTable(oldName, nullptr);
        }
    }
    if (status != QX_SUCCESS)
        writeFailure(error, status, L"Error:  Couldn't rename table '%s' to '%s'", oldName, newName);
    return status;
}

/* ---- rows ---- */

int qxDB_insertRowBySqlData(const MS_sqldaW* row, const WChar* table, WChar* error)
{
    if (!row || !table || row->numColumns <= 0)
        return QX_ERROR;
    // All names are checked before the lists are built, because the names list copies them into
    // the statement unchanged.
    bool allowed = namesAllowed(table);
    for (int i = 0; allowed && i < row->numColumns; ++i)
        allowed = namesAllowed(row->name ? row->name[i] : nullptr);
    int status = QX_ERROR;
    if (allowed)
    {
        // Both lists follow the row's column order, which pairs each name with its value. A text
        // value O'Neil is written as 'O''Neil', and an empty numeric one as 0.
        WChar* names = qxDBUtils_getColumnNamesList(row);
        WChar* values = qxDBUtils_getColumnValuesList(row);
        if (!names || !values)
        {
            // Either list may be the missing one; qxDBUtils_freeList accepts a null list.
            qxDBUtils_freeList(&names);
            qxDBUtils_freeList(&values);
            return QX_ERROR;
        }
        WChar* sql = nullptr;
        if (qxDBUtils_formatStringP(&sql, L"INSERT INTO %s (%s) VALUES (%s);", table, names, values) == QX_SUCCESS)
            status = qxDB_processSQL(sql);
        qxStringDynamic_freeW(&sql);
        qxDBUtils_freeList(&names);
        qxDBUtils_freeList(&values);
    }
    if (status != QX_SUCCESS)
        writeFailure(error, status, L"Error:  Couldn't insert into table '%s'", table);
    return status;
}

int qxDB_getNumTableRows(const WChar* table)
{
    if (!table || !namesAllowed(table))
        return -1;
    WChar* sql = nullptr;
    UInt16 id = 0;
    int status = qxDBUtils_formatStringP(&sql, L"SELECT COUNT (*) FROM %s;", table);
    if (status == QX_SUCCESS)
        status = qxDB_openCursorWithID(&id, sql);
    qxStringDynamic_freeW(&sql);
    // No cursor was opened, so there is none to close.
    if (status != QX_SUCCESS)
        return -1;
    int count = -1;
    // Zeroed so that the release below finds null pointers if the fetch fills nothing in.
    MS_sqldaW row{};
    // The count arrives as text, "42" for 42 rows; without a row or a value the result stays -1.
    if (qxDB_fetchRowByID(&row, id) == 0 && row.numColumns > 0 && row.value && row.value[0])
        count = static_cast<int>(wcstol(row.value[0], nullptr, 10));
    // Closed whether or not the fetch succeeded; the row is released only after its text has been
    // read.
    qxDB_closeCursorByID(id);
    qxDB_freeSQLDADescriptor(&row);
    return count;
}
