/* Prepared statements of the one connection: parsed once by the driver, then run with
   values bound to their markers, so a statement repeated for many rows is not built,
   converted and parsed again for each. */
#include "qxDBWinInternal.h"

namespace {

/* UTF-16 units of a wide text into a reused buffer, as dbw_toSql converts a statement. */
void toSqlInto(const wchar_t* text, size_t length, std::vector<SQLWCHAR>& out)
{
    // Clearing keeps the memory, so a statement run for many rows soon stops allocating.
    out.clear();
    for (size_t i = 0; i < length; ++i)
    {
        UInt32 c = static_cast<UInt32>(text[i]);
        // A character above 0xFFFF becomes two units: 0x1F600 less 0x10000 is 0xF600, which gives
        // 0xD83D and 0xDE00. Where wchar_t has 16 bits such pairs are already in the text and pass
        // unchanged.
        if (c >= 0x10000 && c <= 0x10FFFF)
        {
            c -= 0x10000;
            out.push_back(static_cast<SQLWCHAR>(0xD800 + (c >> 10)));
            out.push_back(static_cast<SQLWCHAR>(0xDC00 + (c & 0x3FF)));
        }
        else
            out.push_back(static_cast<SQLWCHAR>(c > 0x10FFFF ? 0xFFFD : c));
    }
    out.push_back(0);
}

int refuse(const wchar_t* why)
{
    // The key equals the returned status, so a caller finds the reason by asking for the error
    // text of what it got back.
    dbw_record(QXDBWIN_KEY_ERROR, why);
    return QXDBWIN_ERROR;
}

} // namespace

void dbw_freePrepared(DbwConnection& c)
{
    // The handles are freed before the map is cleared, as the map holds them. nextPreparedId is
    // not reset, so an old id is not handed out again at once.
    for (auto& entry : c.prepared)
        if (entry.second.stmt != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, entry.second.stmt);
    c.prepared.clear();
}

extern "C" int qxDBWin_prepareStatementW(UInt16* id, const wchar_t* sql)
{
    DbwConnection& c = dbw_connection();
    if (!id || !sql || !*sql)
        return refuse(L"No statement to prepare.");
    if (c.prepared.size() >= QXDBWIN_PREPARED_MAX)
        return refuse(L"Too many prepared statements.");
    SQLHSTMT stmt;
    int status = dbw_newStatement(&stmt, QXDBWIN_KEY_OTHER);
    if (status != 0)
        return status;
    std::wstring text(sql);
    std::vector<SQLWCHAR> converted = dbw_toSql(text);
    SQLRETURN rc = SQLPrepareW(stmt, converted.data(), SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
    {
        // The diagnostics belong to the handle and must be read before it is freed.
        status = dbw_recordOdbc(SQL_HANDLE_STMT, stmt, rc, &text);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return status;
    }
    // The counter wraps from 65535 to 0, which is not given out, and after a wrap it steps over
    // ids still in use. The limit on prepared statements guarantees a free one.
    while (c.nextPreparedId == 0 || c.prepared.count(c.nextPreparedId))
        ++c.nextPreparedId;
    *id = c.nextPreparedId++;
    DbwPrepared& p = c.prepared[*id];
    p.stmt = stmt;
    p.sql = std::move(text);
    return 0;
}

extern "C" int qxDBWin_executeStatement(UInt16 id, const QXDBWIN_VALUE* values, int count)
{
    DbwConnection& c = dbw_connection();
    auto it = c.prepared.find(id);
    if (it == c.prepared.end())
        return refuse(L"The statement is not prepared.");
    if (count < 0 || (count > 0 && !values))
        return refuse(L"No values for the statement.");
    DbwPrepared& p = it->second;
    int status = dbw_forcedFailure(p.sql);
    if (status != 0)
        return status;
    const size_t n = static_cast<size_t>(count);
    // The buffers grow but do not shrink. Pass a value for each marker: bindings outlast a run, so
    // a marker beyond count would keep what an earlier run bound.
    if (p.texts.size() < n)
    {
        p.texts.resize(n);
        p.indicators.resize(n);
        p.integers.resize(n);
        p.reals.resize(n);
    }
    /* bound afresh for each run: a text buffer may have moved as it grew */
    for (size_t i = 0; i < n; ++i)
    {
        const QXDBWIN_VALUE& v = values[i];
        const SQLUSMALLINT marker = static_cast<SQLUSMALLINT>(i + 1);
        // The driver reads indicator and value through their addresses at SQLExecute, so both live
        // in the prepared entry and not in locals of this loop.
        SQLLEN& indicator = p.indicators[i];
        SQLRETURN rc;
        switch (v.type)
        {
        case QXDBWIN_VALUE_Text:
        {
            std::vector<SQLWCHAR>& text = p.texts[i];
            toSqlInto(v.text ? v.text : L"", v.text ? v.length : 0, text);
            // The terminator is not part of the value: "abc" gives 4 units in the buffer, units 3
            // and an indicator of 6 bytes. An empty text is bound with column size 1, since a size
            // of 0 can be refused.
            const size_t units = text.size() - 1;
            indicator = static_cast<SQLLEN>(units * sizeof(SQLWCHAR));
            rc = SQLBindParameter(p.stmt, marker, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                  units ? units : 1, 0, text.data(), static_cast<SQLLEN>(text.size() * sizeof(SQLWCHAR)),
                                  &indicator);
            break;
        }
        case QXDBWIN_VALUE_Integer:
            p.integers[i] = v.integer;
            indicator = 0;
            rc = SQLBindParameter(p.stmt, marker, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.integers[i], 0,
                                  &indicator);
            break;
        case QXDBWIN_VALUE_Real:
            p.reals[i] = v.real;
            indicator = 0;
            rc = SQLBindParameter(p.stmt, marker, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &p.reals[i], 0,
                                  &indicator);
            break;
        case QXDBWIN_VALUE_Null:
            /* no data: a narrow type, which every driver takes */
            indicator = SQL_NULL_DATA;
            // The address only has to be valid; with SQL_NULL_DATA in the indicator no value is
            // read from it.
            rc = SQLBindParameter(p.stmt, marker, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, &p.integers[i], 0,
                                  &indicator);
            break;
        default: return refuse(L"A value of an unknown type.");
        }
        if (!SQL_SUCCEEDED(rc))
            return dbw_recordOdbc(SQL_HANDLE_STMT, p.stmt, rc, &p.sql);
    }
    SQLRETURN rc = SQLExecute(p.stmt);
    // SQL_NO_DATA is what an UPDATE or DELETE that touches no row gives, so it counts as success.
    // The diagnostics are recorded before the statement is closed, since a further call on the
    // handle replaces them.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        status = dbw_recordOdbc(SQL_HANDLE_STMT, p.stmt, rc, &p.sql);
    /* ends what the run left open; the preparation stays */
    SQLFreeStmt(p.stmt, SQL_CLOSE);
    return status;
}

extern "C" int qxDBWin_freeStatement(UInt16 id)
{
    DbwConnection& c = dbw_connection();
    auto it = c.prepared.find(id);
    if (it == c.prepared.end())
        return 0;
    if (it->second.stmt != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, it->second.stmt);
    c.prepared.erase(it);
    return 1;
}
