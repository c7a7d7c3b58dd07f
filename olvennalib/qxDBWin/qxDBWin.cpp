/* The one ODBC connection, its cursors and the error texts recorded per status. */
#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <cstring>
#include <cwchar>
#include <new>
#include "mdlCnv.h"
#include "winOdbc.h"
#include "qxDBWinInternal.h"
#include "winCrt.h"

/* Loaded with the library, gone with it. */
static DbwConnection gConnection;

DbwConnection& dbw_connection()
{
    return gConnection;
}

// Leaves the connection object reusable: the environment handle and the cursor map entries stay,
// while the statements, the connection handle and the per-connection state go. Statements are
// freed first because SQLDisconnect drops those still open, which would leave their stored handles
// dangling.
static void releaseHandles(DbwConnection& c)
{
    /* the statements die with the connection; their ids stay taken until closed */
    for (auto& entry : c.cursors)
        dbw_closeResult(entry.second);
    dbw_freePrepared(c);
    // Has to come before SQLDisconnect, which ODBC refuses while a manual transaction is still
    // open.
    dbw_endTransactionForDisconnect(c);
    if (c.dbc != SQL_NULL_HDBC)
    {
        SQLRETURN rc = SQLDisconnect(c.dbc);
        // A failed disconnect is only recorded; the reset goes on, so dbc is null afterwards in
        // either case. The diagnostics must be read here, before the handle is freed.
        if (!SQL_SUCCEEDED(rc))
            dbw_recordOdbc(SQL_HANDLE_DBC, c.dbc, rc);
        SQLFreeHandle(SQL_HANDLE_DBC, c.dbc);
        c.dbc = SQL_NULL_HDBC;
    }
    c.completed.clear();
    // The 8-bit fallback belongs to one driver, so the next connection starts again with wide
    // reads.
    c.narrowData = false;
}

DbwConnection::~DbwConnection()
{
    // Runs in the destructor body, where the members are still alive: releasing handles walks the
    // cursor map and may write to the error map. The environment goes last because ODBC does not
    // free it while a connection handle exists.
    releaseHandles(*this);
    if (env != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, env);
}

/*----------------------------------------------------------------------------------
  Text at the boundaries
----------------------------------------------------------------------------------*/
std::vector<SQLWCHAR> dbw_toSql(const std::wstring& text)
{
    // Builds UTF-16 with a terminator, so callers can pass the data with SQL_NTS. The vector is
    // returned by value and must outlive the ODBC call that reads it.
    std::vector<SQLWCHAR> out;
    out.reserve(text.size() + 1);
    for (wchar_t ch : text)
    {
        UInt32 c = static_cast<UInt32>(ch);
        if (c >= 0x10000 && c <= 0x10FFFF)
        {
            // Splits a character above the 16-bit range into a surrogate pair. U+1F600 becomes
            // 0xF600 after the subtraction; its upper bits 0x3D give 0xD83D and its lower ten bits
            // 0x200 give 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<SQLWCHAR>(0xD800 + (c >> 10)));
            out.push_back(static_cast<SQLWCHAR>(0xDC00 + (c & 0x3FF)));
        }
        else
            out.push_back(static_cast<SQLWCHAR>(c > 0x10FFFF ? 0xFFFD : c));
    }
    out.push_back(0);
    return out;
}

std::wstring dbw_fromSql(const SQLWCHAR* text, size_t length)
{
    std::wstring out;
    dbw_fromSql(text, length, out);
    return out;
}

void dbw_fromSql(const SQLWCHAR* text, size_t length, std::wstring& out)
{
    // Reuses the capacity of the caller's string, which matters when many column values pass
    // through the same one. The length is in 16-bit units and zeros do not end the copy, so
    // callers find the end first.
    out.clear();
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        UInt32 c = text[i];
        // Only a complete pair inside the length is joined: 0xD83D 0xDE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600. A lone surrogate is passed on as it stands.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(static_cast<wchar_t>(c));
    }
}

std::wstring dbw_fromA(const char* text)
{
    if (!text || !*text)
        return std::wstring();
    size_t n = std::strlen(text) + 1;   /* never more characters than bytes */
    std::wstring out(n, L'\0');
    int written = mdlCnv_convertMultibyteToUnicode(text, -1, out.data(), static_cast<int>(n));
    // The count returned by the conversion is taken to include the terminator, so \"abc\" converts
    // as 4 and is kept as 3. A result of zero or less yields an empty string, which callers can't
    // tell from empty input.
    out.resize(written > 0 ? static_cast<size_t>(written - 1) : 0);
    return out;
}

std::string dbw_toA(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    // Four bytes are reserved per character, the longest UTF-8 form, plus one for the terminator.
    size_t n = text.size() * 4 + 1;
    std::string out(n, '\0');
    int written = mdlCnv_convertUnicodeToMultibyte(text.c_str(), -1, out.data(), static_cast<int>(n));
    out.resize(written > 0 ? static_cast<size_t>(written - 1) : 0);
    return out;
}

char* dbw_dupA(const std::wstring& text)
{
    // The copy comes from malloc and belongs to the caller, who releases it with free, as freeRow
    // does for names and values. It is null when memory runs out.
    std::string a = dbw_toA(text);
    char* out = static_cast<char*>(std::malloc(a.size() + 1));
    if (out)
        std::memcpy(out, a.c_str(), a.size() + 1);
    return out;
}

wchar_t* dbw_dupW(const std::wstring& text)
{
    wchar_t* out = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    if (out)
        std::wmemcpy(out, text.c_str(), text.size() + 1);
    return out;
}

/* Copies whole or at most max characters (max 0: whole) and terminates. */
static void copyOut(wchar_t* out, const std::wstring& text, size_t max = 0)
{
    // The buffer needs room for one character more than is copied, since the terminator is written
    // behind the limit.
    size_t n = max ? std::min(text.size(), max) : text.size();
    std::wmemcpy(out, text.data(), n);
    out[n] = 0;
}

static void copyOut(char* out, const std::string& text, size_t maxBytes = 0)
{
    size_t n = text.size();
    if (maxBytes && n > maxBytes)
    {
        n = maxBytes;
        // Steps back over UTF-8 continuation bytes until the cut falls on the start of a
        // character. With a limit of 255 and a two-byte character at 254 and 255, byte 255 is a
        // continuation, so n drops to 254 and the whole character is left out.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;   /* never split a character */
    }
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

/*----------------------------------------------------------------------------------
  Error texts
----------------------------------------------------------------------------------*/
void dbw_record(int status, const std::wstring& text)
{
    // One text is kept per status, and a newer one replaces it. ODBC failures are stored under
    // their return code, so two different failures that both return SQL_ERROR share an entry and
    // only the later can be read back.
    gConnection.errors[status] = text.substr(0, QXDBWIN_ERRORTEXT_CHARS);
}

// Joins all diagnostic records of the handle into one text, files it under rc and returns rc, so
// callers can record and pass on the status in one step. It must run before the handle is freed or
// used for another ODBC call, as either discards the diagnostics.
int dbw_recordOdbc(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc, const std::wstring* sql)
{
    std::wstring message, stateNativeOrigin;
    SQLWCHAR state[6] = {}, text[SQL_MAX_MESSAGE_LENGTH + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT rec = 1; handle != SQL_NULL_HANDLE; ++rec)
    {
        SQLRETURN d = SQLGetDiagRecW(handleType, handle, rec, state, &native, text, SQL_MAX_MESSAGE_LENGTH, &length);
        if (!SQL_SUCCEEDED(d))
            break;
        // For a message that was cut, ODBC reports the full length rather than the copied one, so
        // the length is held to what fits before the terminator.
        std::wstring full = dbw_fromSql(text, std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(length, 0)), SQL_MAX_MESSAGE_LENGTH - 1));
        /* the bracketed prefixes name the components that raised it */
        size_t body = 0;
        // Moves body past each leading bracketed part. For \"[A][B]Bad\" it goes from 0 to 3 to 6,
        // so \"Bad\" joins the message and \"[A][B]\" becomes the origin. A bracket that is never
        // closed stays in the message.
        while (body < full.size() && full[body] == L'[')
        {
            size_t close = full.find(L']', body);
            if (close == std::wstring::npos)
                break;
            body = close + 1;
        }
        if (!message.empty())
            message += L"\n";
        message += full.substr(body);
        // State, native code and origin come from the first record only; later records add just
        // their message.
        if (stateNativeOrigin.empty())
            stateNativeOrigin = L"State:" + dbw_fromSql(state, 5) + L",Native:" + std::to_wstring(native) +
                                L",Origin:" + full.substr(0, body) + L"\n";
    }
    if (message.empty())
        message = rc == SQL_INVALID_HANDLE ? L"Invalid handle." : L"Unknown ODBC error.";
    std::wstring recorded = message;
    if (sql && !sql->empty())
        recorded += L"\nSource SQL statement: '" + *sql + L"'\n";
    else
        recorded += L"\n";
    // Appended last, so when dbw_record shortens a long text, for instance one with a large SQL
    // statement, these details are lost before the message is.
    recorded += stateNativeOrigin;
    dbw_record(rc, recorded);
    return rc;
}

// A null buffer means the caller wants no text. Otherwise it must hold QXDBWIN_ERRORBUF_CHARS
// characters and a terminator.
void dbw_setError(wchar_t* error, const std::wstring& text)
{
    if (error)
        copyOut(error, text, QXDBWIN_ERRORBUF_CHARS);
}

void dbw_setErrorA(char* error, const std::wstring& text)
{
    // The limit counts bytes here, not characters, so text beyond ASCII may be cut earlier than in
    // the wide form.
    if (error)
        copyOut(error, dbw_toA(text), QXDBWIN_ERRORBUF_CHARS);
}

// Null and empty differ for the heading and the SQL: a null part is left out, while an empty one
// still brings its line break or introduction. The server part appears only if a text is recorded
// for the status.
static std::wstring composeSQLError(const std::wstring* heading, const std::wstring* sql, int status)
{
    std::wstring out;
    if (heading)
        out += *heading + L"\n";
    if (sql)
        out += L"The following SQL statement could not be processed:\n\n" + *sql + L"\n";
    auto it = gConnection.errors.find(status);
    if (it != gConnection.errors.end())
        out += L"The database server returned the following error message:\n\n" + it->second;
    return out;
}

extern "C" int qxDBWin_getErrorTextW(wchar_t* text, int status)
{
    auto it = gConnection.errors.find(status);
    if (it == gConnection.errors.end() || !text)
        return 0;
    // No size is passed in, so the buffer must hold the longest recorded text,
    // QXDBWIN_ERRORTEXT_CHARS characters, and a terminator.
    copyOut(text, it->second);
    return 1;
}

extern "C" int qxDBWin_getErrorTextSizedW(wchar_t* text, int size, int status)
{
    auto it = gConnection.errors.find(status);
    if (it == gConnection.errors.end() || !text || size <= 0)
        return 0;
    // Cut here rather than through the limit of copyOut, which takes 0 as no limit: with size 1
    // the cut is empty and only the terminator is written. With size 10 up to nine characters are
    // copied.
    std::wstring cut = it->second.substr(0, static_cast<size_t>(size) - 1);
    copyOut(text, cut);
    return 1;
}

extern "C" int qxDBWin_getErrorTextA(char* text, int status)
{
    auto it = gConnection.errors.find(status);
    if (it == gConnection.errors.end() || !text)
        return 0;
    copyOut(text, dbw_toA(it->second));
    return 1;
}

extern "C" int qxDBWin_getSQLErrorTextW(wchar_t* text, const wchar_t* heading, const wchar_t* sql, int status)
{
    if (!text)
        return 1;
    std::wstring h = heading ? heading : L"", s = sql ? sql : L"";
    std::wstring composed = composeSQLError(heading ? &h : nullptr, sql ? &s : nullptr, status);
    if (composed.size() > 1023)
        composed.resize(1023);   /* its own buffer holds 1024 */
    copyOut(text, composed, QXDBWIN_ERRORBUF_CHARS);
    return 1;
}

extern "C" int qxDBWin_getSQLErrorTextA(char* text, const char* heading, const char* sql, int status)
{
    if (!text)
        return 1;
    // dbw_fromA turns null into an empty string, so the original pointers, not the converted
    // strings, decide below whether a part is included.
    std::wstring h = dbw_fromA(heading), s = dbw_fromA(sql);
    copyOut(text, dbw_toA(composeSQLError(heading ? &h : nullptr, sql ? &s : nullptr, status)));
    return 1;
}

/*----------------------------------------------------------------------------------
  Connection
----------------------------------------------------------------------------------*/
static void takeDriverName(DbwConnection& c)
{
    // Walks the parts of the completed connect string between semicolons. In
    // \"DSN=x;Driver=Foo;UID=y\" the second part starts at 6 and ends at 16, so the name is the
    // three characters from 13, \"Foo\". Without such a key driverName keeps its value.
    size_t start = 0;
    const std::wstring& s = c.completed;
    while (start < s.size())
    {
        size_t end = s.find(L';', start);
        if (end == std::wstring::npos)
            end = s.size();
        if (end - start >= 7 && _wcsnicmp(s.c_str() + start, L"DRIVER=", 7) == 0)
        {
            c.driverName = s.substr(start + 7, end - start - 7);
            return;
        }
        start = end + 1;
    }
}

/* Whether a key of the connect string is FILEDSN (ignoring case and blanks before it). */
static bool hasFileDsnKey(const std::wstring& s)
{
    size_t start = 0;
    // The last part sets end to the string's size and so start to one past it, which ends the
    // loop. An empty string is looked at once and gives false.
    while (start <= s.size())
    {
        size_t end = s.find(L';', start);
        if (end == std::wstring::npos)
            end = s.size();
        size_t k = start;
        while (k < end && (s[k] == L' ' || s[k] == L'\t'))
            ++k;
        if (end - k >= 8 && _wcsnicmp(s.c_str() + k, L"FILEDSN=", 8) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

/* Opens a connection handle; 1 opened, 0 the open gave up without an error (status 32768),
   else the ODBC status. */
static int openConnection(const std::wstring& connect, unsigned int options, int* status)
{
    DbwConnection& c = gConnection;
    *status = QXDBWIN_ERROR;
    // The environment is allocated on the first open and kept over later disconnects; only the
    // destructor frees it. The ODBC version must be set on it before a connection handle can be
    // allocated.
    if (c.env == SQL_NULL_HENV)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &c.env)))
        {
            c.env = SQL_NULL_HENV;
            dbw_record(QXDBWIN_KEY_ERROR, L"The ODBC environment could not be allocated.");
            return 0;
        }
        SQLSetEnvAttr(c.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    std::wstring text = connect;
    if (options & QXDBWIN_OPEN_FORCEDIALOG)
    {
        wchar_t chosen[1024];
        // The chosen string replaces the caller's text entirely. If nothing is chosen, the
        // function ends with QXDBWIN_ERROR still in the status, no error text recorded and a live
        // connection untouched.
        if (!winOdbc_selectDataSource(connect.c_str(), chosen, 1024))
            return 0;
        text = chosen;
    }
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, c.env, &dbc);
    if (!SQL_SUCCEEDED(rc))
    {
        *status = dbw_recordOdbc(SQL_HANDLE_ENV, c.env, rc);
        return 0;
    }
    if (options & QXDBWIN_OPEN_READONLY)
        SQLSetConnectAttr(dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    // The driver is told of one unit less than the zero-filled buffer has, so a terminator remains
    // even if the completed string is cut. The end is then found by scanning, not from outLength,
    // which can report more than was copied.
    std::vector<SQLWCHAR> out(4096, 0);
    SQLSMALLINT outLength = 0;
    std::string completedA;
    // Decided on the final text, after the dialog may have replaced it.
    const bool fileDsn = hasFileDsnKey(text);
    if (fileDsn)
    {
        /* unixODBC reads a File DSN only in its 8-bit connect */
        std::string inA = dbw_toA(text);
        std::vector<SQLCHAR> outA(4096, 0);
        rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(inA.data()), SQL_NTS, outA.data(),
                              static_cast<SQLSMALLINT>(outA.size() - 1), &outLength, SQL_DRIVER_NOPROMPT);
        completedA = reinterpret_cast<const char*>(outA.data());
    }
    else
    {
        std::vector<SQLWCHAR> in = dbw_toSql(text);
        rc = SQLDriverConnectW(dbc, nullptr, in.data(), SQL_NTS, out.data(), static_cast<SQLSMALLINT>(out.size() - 1),
                               &outLength, SQL_DRIVER_NOPROMPT);
    }
    if (!SQL_SUCCEEDED(rc))
    {
        // SQL_NO_DATA means the connect was given up rather than failed, so nothing is recorded
        // and the status stays QXDBWIN_ERROR. Otherwise the diagnostics are read before the handle
        // holding them is freed.
        if (rc != SQL_NO_DATA)
            *status = dbw_recordOdbc(SQL_HANDLE_DBC, dbc, rc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        return 0;
    }
    // The old connection is released only once the new one is open, so a failed attempt leaves it
    // in use. This must precede the assignments below, because releaseHandles clears dbc and
    // completed.
    if (c.dbc != SQL_NULL_HDBC)
        releaseHandles(c);   /* a dialog open over a live connection replaces it */
    c.dbc = dbc;
    if (fileDsn)
        c.completed = dbw_fromA(completedA.c_str());
    else
    {
        size_t n = 0;
        while (n < out.size() && out[n])
            ++n;
        c.completed = dbw_fromSql(out.data(), n);
    }
    *status = 0;
    return 1;
}

static int attach(const std::wstring& connect, unsigned int options)
{
    DbwConnection& c = gConnection;
    // Unlike OpenDB, attaching drops the current connection before trying the new one, so after a
    // failed attach no database is connected.
    if (c.dbc != SQL_NULL_HDBC)
        qxDBWin_disconnectDatabase();
    int status;
    if (!openConnection(connect, options, &status))
        return status;
    // Stored only on success, and as the caller gave it; the string completed by the driver is
    // kept separately.
    c.attachText = connect;
    takeDriverName(c);
    return 0;
}

extern "C" int qxDBWin_attachDatabaseA(const char* connect)
{
    return attach(dbw_fromA(connect), QXDBWIN_OPEN_NODIALOG);
}

extern "C" int qxDBWin_attachDatabaseW(const wchar_t* connect)
{
    /* through the 8-bit code page, as the 8-bit form attaches */
    std::string a = dbw_toA(connect ? connect : L"");
    return qxDBWin_attachDatabaseA(a.c_str());
}

extern "C" int qxDBWin_attachDatabaseExtW(const wchar_t* connect, unsigned int options)
{
    return attach(connect ? connect : L"", options);
}

extern "C" int OpenDB(void)
{
    int status;
    // Returns 1 for opened and 0 for not opened, the reverse of the attach functions, where 0 is
    // success. The status itself is dropped, though an ODBC failure can still be looked up by its
    // code.
    return openConnection(std::wstring(), QXDBWIN_OPEN_FORCEDIALOG, &status);
}

extern "C" void qxDBWin_disconnectDatabase(void)
{
    DbwConnection& c = gConnection;
    // Can be called without a connection. Cursor ids remain in the map with no statement behind
    // them, so fetching by them gives 0 until they are closed.
    releaseHandles(c);
    c.attachText.clear();
    c.driverName.clear();
}

extern "C" int qxDBWin_isConnected(void)
{
    return gConnection.dbc != SQL_NULL_HDBC ? 1 : 0;
}

extern "C" int qxDBWin_getActiveDatabaseW(wchar_t* attach, wchar_t* completed)
{
    const DbwConnection& c = gConnection;
    // Either text is enough: after OpenDB alone only the completed string is set. The limits below
    // mean buffers of 256 and 1024 characters, and each pointer may be null.
    if (c.attachText.empty() && c.completed.empty())
        return 0;
    if (attach)
        copyOut(attach, c.attachText, 255);
    if (completed)
        copyOut(completed, c.completed, 1023);
    return 1;
}

extern "C" int qxDBWin_getActiveDatabaseA(char* attach, char* completed)
{
    const DbwConnection& c = gConnection;
    if (c.attachText.empty() && c.completed.empty())
        return 0;
    if (attach)
        copyOut(attach, dbw_toA(c.attachText), 255);
    if (completed)
        copyOut(completed, dbw_toA(c.completed), 1023);
    return 1;
}

extern "C" int qxDBWin_getIdentifierQuoteW(wchar_t* quote)
{
    if (!quote || gConnection.dbc == SQL_NULL_HDBC)
        return QXDBWIN_ERROR;
    SQLWCHAR text[8] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfoW(gConnection.dbc, SQL_IDENTIFIER_QUOTE_CHAR, text, sizeof text, &length);
    /* a blank answer means the driver has no identifier quoting */
    if (!SQL_SUCCEEDED(rc) || text[0] == 0 || text[0] == u' ')
        return QXDBWIN_ERROR;
    *quote = static_cast<wchar_t>(text[0]);
    return 0;
}

extern "C" int qxDBWin_getDBMSNameW(wchar_t* name, int size)
{
    if (!name || size <= 0 || gConnection.dbc == SQL_NULL_HDBC)
        return QXDBWIN_ERROR;
    SQLWCHAR text[256] = {};
    SQLSMALLINT length = 0;
    // SQLGetInfoW takes its buffer size in bytes, not characters. One unit is held back so that
    // the zero-filled array stays terminated.
    SQLRETURN rc = SQLGetInfoW(gConnection.dbc, SQL_DBMS_NAME, text, sizeof text - sizeof(SQLWCHAR), &length);
    if (!SQL_SUCCEEDED(rc))
        return QXDBWIN_ERROR;
    size_t units = 0;
    while (units < 255 && text[units])
        ++units;
    copyOut(name, dbw_fromSql(text, units), static_cast<size_t>(size) - 1);
    return 0;
}

extern "C" const wchar_t* qxDBWin_getConnectStringW(void)
{
    // The buffer is shared by all calls, so the next call overwrites the text a caller still
    // points to. Strings longer than 255 characters are cut.
    static wchar_t buffer[256];
    copyOut(buffer, gConnection.completed, 255);
    return buffer;
}

extern "C" const char* qxDBWin_getConnectStringA(void)
{
    static char buffer[256];
    copyOut(buffer, dbw_toA(gConnection.completed), 255);
    return buffer;
}

/*----------------------------------------------------------------------------------
  Statements and results
----------------------------------------------------------------------------------*/
int dbw_newStatement(SQLHSTMT* stmt, int otherKey)
{
    DbwConnection& c = gConnection;
    *stmt = SQL_NULL_HSTMT;
    // With no connection there is no ODBC code to file the text under, so it goes under the key
    // the caller passes, while the returned status is QXDBWIN_ERROR.
    if (c.dbc == SQL_NULL_HDBC)
    {
        dbw_record(otherKey, L"No database is connected.");
        return QXDBWIN_ERROR;
    }
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, c.dbc, stmt);
    if (SQL_SUCCEEDED(rc))
        return 0;
    *stmt = SQL_NULL_HSTMT;
    // The statement handle was never created, so ODBC leaves the diagnostics on its parent, the
    // connection.
    return dbw_recordOdbc(SQL_HANDLE_DBC, c.dbc, rc);
}

int dbw_execute(const std::wstring& sql)
{
    SQLHSTMT stmt;
    int status = dbw_newStatement(&stmt, QXDBWIN_KEY_OTHER);
    if (status != 0)
        return status;
    // A nonzero answer ends the call before the SQL is sent, and the statement handle just
    // allocated must be released on this path too.
    if ((status = dbw_forcedFailure(sql)) != 0)
    {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return status;
    }
    std::vector<SQLWCHAR> text = dbw_toSql(sql);
    SQLRETURN rc = SQLExecDirectW(stmt, text.data(), SQL_NTS);
    // SQL_NO_DATA is what ODBC 3 returns for an update or delete that matched no rows, so it
    // counts as success here.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        status = dbw_recordOdbc(SQL_HANDLE_STMT, stmt, rc, &sql);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return status;
}

extern "C" int qxDBWin_processSQLW(const wchar_t* sql)
{
    return dbw_execute(sql ? sql : L"");
}

extern "C" int qxDBWin_processSQLA(const char* sql)
{
    return dbw_execute(dbw_fromA(sql));
}

void dbw_closeResult(DbwResult& result)
{
    // Can be called again on a closed result. The end mark and the null handle both stop fetchRow
    // from using it.
    if (result.stmt != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, result.stmt);
    result.stmt = SQL_NULL_HSTMT;
    result.atEnd = true;
}

/* Moves to the next row; 0 or the ODBC status of a failed move. */
static int moveNext(DbwResult& result)
{
    SQLRETURN rc = SQLFetch(result.stmt);
    if (rc == SQL_NO_DATA)
    {
        result.atEnd = true;
        return 0;
    }
    if (!SQL_SUCCEEDED(rc))
    {
        // A failed move also ends the result, so later fetches return 0 instead of trying the
        // broken cursor again.
        result.atEnd = true;
        return dbw_recordOdbc(SQL_HANDLE_STMT, result.stmt, rc);
    }
    result.atEnd = false;
    return 0;
}

// Leaves the result standing on its first row, which fetchRow relies on: it reads the current row
// and then moves on. A query without rows still opens successfully, with atEnd set. On failure the
// statement is freed, so the caller has nothing to close.
int dbw_openResult(DbwResult& result, const std::wstring& sql, bool forwardOnly, int otherKey)
{
    int status = dbw_newStatement(&result.stmt, otherKey);
    if (status != 0)
        return status;
    SQLULEN type = forwardOnly ? SQL_CURSOR_FORWARD_ONLY : SQL_CURSOR_STATIC;
    // The cursor type has to be set before execution. A refusal is not checked, and the statement
    // then runs with the type the driver uses.
    SQLSetStmtAttr(result.stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(type), 0);
    std::vector<SQLWCHAR> text = dbw_toSql(sql);
    SQLRETURN rc = SQLExecDirectW(result.stmt, text.data(), SQL_NTS);
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(rc))
        status = dbw_recordOdbc(SQL_HANDLE_STMT, result.stmt, rc, &sql);
    else if (!SQL_SUCCEEDED(rc = SQLNumResultCols(result.stmt, &count)))
        status = dbw_recordOdbc(SQL_HANDLE_STMT, result.stmt, rc);
    else if (count <= 0)
    {
        dbw_record(otherKey, L"The statement returned no result columns.");
        status = QXDBWIN_ERROR;
    }
    result.columns.clear();
    for (SQLSMALLINT i = 1; status == 0 && i <= count; ++i)
    {
        SQLWCHAR name[257] = {};
        SQLSMALLINT nameLength = 0, type16 = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        rc = SQLDescribeColW(result.stmt, i, name, 256, &nameLength, &type16, &size, &digits, &nullable);
        if (!SQL_SUCCEEDED(rc))
        {
            status = dbw_recordOdbc(SQL_HANDLE_STMT, result.stmt, rc);
            break;
        }
        result.columns.push_back(DbwColumn{dbw_fromSql(name, std::min<SQLSMALLINT>(std::max<SQLSMALLINT>(nameLength, 0), 256)),
                                           type16, digits, static_cast<Int16>(size), nullable});
    }
    if (status == 0)
        status = moveNext(result);
    // Comes after all the recording above, since the diagnostics vanish with the statement.
    if (status != 0)
        dbw_closeResult(result);
    return status;
}

/* One piece-wise SQLGetData of a column as characters of Unit; 0, or the return code of a
   failed read with *restricted set when the driver cannot convert to that C type. */
template <class Unit>
static int getText(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::vector<Unit>& buf, size_t& have,
                   bool* restricted)
{
    // The buffer belongs to the connection and keeps its grown size from value to value, so a long
    // column costs the enlarging only once.
    if (buf.size() < 256)
        buf.resize(256);
    have = 0;
    for (;;)
    {
        SQLLEN indicator = 0;
        SQLLEN room = static_cast<SQLLEN>((buf.size() - have) * sizeof(Unit));
        SQLRETURN rc = SQLGetData(stmt, column, cType, buf.data() + have, room, &indicator);
        if (rc == SQL_NO_DATA)
            return 0;
        if (!SQL_SUCCEEDED(rc))
        {
            SQLWCHAR state[6] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            *restricted = have == 0 &&
                          SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, stmt, 1, state, &native, nullptr, 0, &length)) &&
                          dbw_fromSql(state, 5) == L"07006";
            return rc;
        }
        // A database NULL is returned as success with no characters, so the resulting text is the
        // same as for an empty string.
        if (indicator == SQL_NULL_DATA)
        {
            have = 0;
            return 0;
        }
        // The value is complete only if its terminator fitted as well. In a buffer of 256 two-byte
        // units there are 512 bytes of room, so up to 510 bytes, or 255 units, count as whole.
        if (indicator != SQL_NO_TOTAL && indicator <= room - static_cast<SQLLEN>(sizeof(Unit)))
        {
            have += static_cast<size_t>(indicator) / sizeof(Unit);
            return 0;
        }
        /* cut: the piece ends in a terminator; fetch the rest behind it */
        have = buf.size() - 1;
        // The indicator gives what was left before this call. For 300 two-byte units it is 600:
        // have becomes 255 and need 255 + 300 + 1 = 556, and the next call brings the remaining 45
        // over the old terminator. When the driver can't tell the total, the buffer doubles.
        size_t need = indicator == SQL_NO_TOTAL ? buf.size() * 2 : have + static_cast<size_t>(indicator) / sizeof(Unit) + 1;
        buf.resize(std::max(need, buf.size() + 256));
    }
}

int dbw_readText(SQLHSTMT stmt, SQLUSMALLINT column, std::wstring& value)
{
    DbwConnection& c = gConnection;
    size_t have = 0;
    bool restricted = false;
    if (!c.narrowData)
    {
        int rc = getText(stmt, column, SQL_C_WCHAR, c.valueBuffer, have, &restricted);
        if (rc == 0)
        {
            dbw_fromSql(c.valueBuffer.data(), have, value);
            return 0;
        }
        if (!restricted)
            return dbw_recordOdbc(SQL_HANDLE_STMT, stmt, rc);
        // Remembered until the connection is released, so later columns and rows go straight to
        // the 8-bit read. Only a refused conversion with nothing yet read leads here; other
        // failures are reported above.
        c.narrowData = true;   /* an 8-bit driver: its characters come in the 8-bit code page */
    }
    int rc = getText(stmt, column, SQL_C_CHAR, c.narrowBuffer, have, &restricted);
    if (rc != 0)
        return dbw_recordOdbc(SQL_HANDLE_STMT, stmt, rc);
    // Makes room for a terminator, which dbw_fromA needs to find the end.
    c.narrowBuffer.resize(std::max(c.narrowBuffer.size(), have + 1));
    c.narrowBuffer[have] = 0;
    value = dbw_fromA(c.narrowBuffer.data());
    return 0;
}

template <class Row>
static void allocateRow(Row* row)
{
    using Text = std::remove_pointer_t<std::remove_pointer_t<decltype(row->name)>>;
    // The caller sets numColumns beforehand. The arrays start zeroed, so a row that is only partly
    // filled can still be passed to freeRow.
    if (!row || row->numColumns <= 0)
        return;
    size_t n = static_cast<size_t>(row->numColumns);
    row->name = static_cast<Text**>(std::calloc(n, sizeof(Text*)));
    row->value = static_cast<Text**>(std::calloc(n, sizeof(Text*)));
    row->type = static_cast<Int16*>(std::calloc(n, sizeof(Int16)));
    row->length = static_cast<Int16*>(std::calloc(n, sizeof(Int16)));
    row->scale = static_cast<Int16*>(std::calloc(n, sizeof(Int16)));
    row->precision = static_cast<Int16*>(std::calloc(n, sizeof(Int16)));
    row->isNullable = static_cast<Int16*>(std::calloc(n, sizeof(Int16)));
}

// The second argument is never read; its type alone picks the 8-bit or the wide copy inside the
// templates.
static char*    dupText(const std::wstring& s, char*) { return dbw_dupA(s); }
static wchar_t* dupText(const std::wstring& s, wchar_t*) { return dbw_dupW(s); }

template <class Row>
static bool fillRow(Row* row, DbwResult& result)
{
    using Text = std::remove_pointer_t<std::remove_pointer_t<decltype(row->name)>>;
    size_t count = result.columns.size();
    row->numColumns = static_cast<Int16>(count);
    if (count == 0)
        return true;
    allocateRow(row);
    if (!row->name || !row->value || !row->type || !row->length || !row->scale || !row->precision || !row->isNullable)
    {
        dbw_record(QXDBWIN_KEY_ERROR, L"Out of memory.");
        return false;
    }
    // Uses the connection's string as a work buffer, so each value overwrites the last and has to
    // be duplicated into the row.
    std::wstring& value = gConnection.valueText;
    for (size_t i = 0; i < count; ++i)
    {
        const DbwColumn& col = result.columns[i];
        row->name[i] = dupText(col.name, static_cast<Text*>(nullptr));
        row->type[i] = col.type;
        row->scale[i] = col.scale;
        row->precision[i] = col.precision;
        row->isNullable[i] = col.nullable;
        // Columns are read once and in rising order, as many drivers demand of SQLGetData. Past
        // the end, or when a read fails, the value pointer stays null while the column's
        // description is still filled in.
        if (!result.atEnd && dbw_readText(result.stmt, static_cast<SQLUSMALLINT>(i + 1), value) == 0)
            row->value[i] = dupText(value, static_cast<Text*>(nullptr));
    }
    return true;
}

bool dbw_fillRow(MS_sqldaW* row, DbwResult& result) { return fillRow(row, result); }
bool dbw_fillRow(MS_sqldaA* row, DbwResult& result) { return fillRow(row, result); }

/*----------------------------------------------------------------------------------
  Cursors
----------------------------------------------------------------------------------*/
int dbw_openCursor(UInt16* id, const std::wstring& sql, bool forwardOnly)
{
    DbwConnection& c = gConnection;
    DbwResult result;
    int status = dbw_openResult(result, sql, forwardOnly, QXDBWIN_KEY_OTHER);
    if (status != 0)
        return status;
    if (c.cursors.size() >= (1u << 2) - 1 || !id)
    {
        dbw_closeResult(result);
        return QXDBWIN_ERROR;
    }
    // The id closed last is handed out first. With ids 1 and 2 given out and 1 closed since, the
    // next open gets 1 again; the one after finds it taken and gets 3 from highestId.
    UInt16 chosen = c.reuseId;
    if (c.cursors.count(chosen))
        chosen = ++c.highestId;
    // From here the map entry holds the statement, which is freed when the cursor is closed or the
    // connection released.
    c.cursors[chosen] = std::move(result);
    *id = chosen;
    return 0;
}

extern "C" int qxDBWin_openCursorWithIDA(UInt16* id, const char* select)
{
    // The 8-bit form asks for a forward-only cursor, while the wide and QXDBWIN_TCHAR forms ask
    // for a static one.
    return dbw_openCursor(id, dbw_fromA(select), true);
}

extern "C" int qxDBWin_openCursorWithIDW(UInt16* id, const wchar_t* select)
{
    return dbw_openCursor(id, select ? select : L"", false);
}

extern "C" int qxDBWin_openCursorWithIDT(UInt16* id, const QXDBWIN_TCHAR* select)
{
#if QX_WIDE_TEXT
    return qxDBWin_openCursorWithIDW(id, select);
#else
    return dbw_openCursor(id, dbw_fromA(select), false);
#endif
}

template <class Row, class Free>
static int fetchRow(Row* row, UInt16 id, Free freeRow)
{
    auto it = gConnection.cursors.find(id);
    if (!row || it == gConnection.cursors.end())
        return 0;
    DbwResult& result = it->second;
    if (result.stmt == SQL_NULL_HSTMT || result.atEnd)
        return 0;
    // A matching column count is taken to mean that an earlier fetch filled this row, so its
    // strings are freed before the refill. The descriptor must therefore be zeroed before its
    // first use.
    if (row->numColumns == static_cast<Int16>(result.columns.size()))
        freeRow(row);
    if (!fillRow(row, result))
        return 0;
    // The last row still returns 1, because reaching the end is no error; the following call sees
    // atEnd and returns 0. If the move fails, 0 is returned although the row has been filled.
    return moveNext(result) == 0 ? 1 : 0;
}

extern "C" int qxDBWin_fetchRowByIDW(MS_sqldaW* row, UInt16 id)
{
    return fetchRow(row, id, qxDBWin_freeSQLDADescriptorW);
}

extern "C" int qxDBWin_fetchRowByIDA(MS_sqldaA* row, UInt16 id)
{
    return fetchRow(row, id, qxDBWin_freeSQLDADescriptorA);
}

extern "C" int qxDBWin_closeCursorWithID(UInt16 id)
{
    DbwConnection& c = gConnection;
    auto it = c.cursors.find(id);
    if (it == c.cursors.end())
        return 0;
    dbw_closeResult(it->second);
    c.cursors.erase(it);
    // Only the latest closed id is remembered, so callers must not go on using an id after closing
    // it: the next open may give it to another cursor.
    c.reuseId = id;
    return 1;
}

/*----------------------------------------------------------------------------------
  Descriptors and string arrays
----------------------------------------------------------------------------------*/
template <class Row>
static void freeRow(Row* row)
{
    if (!row)
        return;
    // numColumns must still be the count the arrays were allocated with, as it is the only record
    // of their length.
    for (Int16 i = 0; i < row->numColumns; ++i)
    {
        if (row->name)
            std::free(row->name[i]);
        if (row->value)
            std::free(row->value[i]);
    }
    std::free(row->name);
    std::free(row->value);
    std::free(row->type);
    std::free(row->length);
    std::free(row->scale);
    std::free(row->precision);
    std::free(row->isNullable);
    // Zeroing the descriptor clears the count and pointers, so freeing it twice does nothing and
    // it can be filled again.
    std::memset(static_cast<void*>(row), 0, sizeof *row);
}

extern "C" void qxDBWin_allocateSQLDA(MS_sqldaA* row) { allocateRow(row); }
extern "C" void qxDBWin_allocateSQLDW(MS_sqldaW* row) { allocateRow(row); }
extern "C" void qxDBWin_freeSQLDADescriptorA(MS_sqldaA* row) { freeRow(row); }
extern "C" void qxDBWin_freeSQLDADescriptorW(MS_sqldaW* row) { freeRow(row); }

template <class Text>
static void freeStrings(Text** texts, int count)
{
    if (!texts)
        return;
    // The count has to match the array's length; null entries are allowed. The strings and the
    // array must all come from malloc or calloc.
    for (int i = 0; i < count; ++i)
        std::free(texts[i]);
    std::free(texts);
}

extern "C" void qxDBWin_freeStringsArrayA(char** texts, int count) { freeStrings(texts, count); }
extern "C" void qxDBWin_freeStringsArrayW(wchar_t** texts, int count) { freeStrings(texts, count); }
