/* Creating an empty feature table, with the column types that suit the connected driver and
   a unique index on Id. */
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>
#include "mdlCnv.h"
#include "qxDBWin.h"
#include "quillmarshLib.h"
#include "featureTableDBInternal.h"

#define FTDB_ERROR_CHARS  512   /* the caller's error buffer, terminator included */
#define FTDB_NAME_CHARS   255   /* an 8-bit table name is converted up to this */
/* PostgreSQL's identifier limit; SQLite has none */
#define FTDB_INDEX_NAME_CHARS 63

namespace {

struct Column
{
    const wchar_t* name;
    Int16          type;   /* ODBC SQL type: 12 character, 4 integer */
    Int16          size;
};

const Column kColumns[] = {
    {L"Feature", 12, 255},     {L"Description", 12, 255}, {L"Flags", 4, 0},          {L"Type", 4, 0},
    {L"Id", 4, 0},             {L"ParentId", 4, 0},       {L"Match_Types", 12, 255}, {L"Special_Flags", 4, 0},
    {L"ElmType_Info", 12, 2000}, {L"Extra_Info", 12, 2000}, {L"UserKeyin1", 12, 2000}, {L"UserKeyin2", 12, 2000},
    {L"UserKeyin3", 12, 2000}, {L"UserKeyin4", 12, 2000},  {L"Icon_Name", 12, 128},
};
constexpr int kColumnCount = sizeof kColumns / sizeof *kColumns;

void setError(wchar_t* errorText, const std::wstring& text)
{
    if (!errorText)
        return;
    std::wcsncpy(errorText, text.c_str(), FTDB_ERROR_CHARS - 1);
    errorText[FTDB_ERROR_CHARS - 1] = 0;
}

bool hasControlCharacter(const std::wstring& text)
{
    for (wchar_t c : text)
        if (std::iswcntrl(static_cast<wint_t>(c)))
            return true;
    return false;
}

/* index names are global per database on most drivers: one per table */
std::wstring indexNameOf(const std::wstring& table)
{
    return (L"idIndex_" + table).substr(0, FTDB_INDEX_NAME_CHARS);
}

/* The unique index on Id of the table (its plain and its quoted name). */
int createIdIndex(const std::wstring& table, const std::wstring& quotedTable)
{
    std::wstring quotedIndex;
    if (!ftdb_quoteName(quotedIndex, indexNameOf(table)))
        return QXDBWIN_ERROR;   /* the table's name passed the same test */
    return qxDBWin_processSQLW((L"CREATE UNIQUE INDEX " + quotedIndex + L" ON " + quotedTable + L" (Id);").c_str());
}

bool sameNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

/* Drivers whose SQL has no ALTER TABLE ... RENAME TO. */
bool renamesByCopy()
{
    return qxDBWin_driverIsMSAccess() || qxDBWin_driverIsMSSQL() || qxDBWin_driverIsMSExcel() ||
           qxDBWin_driverIsMSParadox() || qxDBWin_driverIsMSText() || qxDBWin_driverIsDBase() ||
           qxDBWin_driverIsVisualFoxPro() || qxDBWin_driverIsSybase();
}

} // namespace

bool ftdb_quoteNameWith(std::wstring& out, const std::wstring& name, wchar_t quote)
{
    if (name.empty() || quote == 0 || hasControlCharacter(name))
        return false;
    out.assign(1, quote);
    for (wchar_t c : name)
    {
        if (c == quote)
            out += quote;
        out += c;
    }
    out += quote;
    return true;
}

bool ftdb_quoteName(std::wstring& out, const std::wstring& name)
{
    wchar_t quote = 0;
    return qxDBWin_getIdentifierQuoteW(&quote) == 0 && ftdb_quoteNameWith(out, name, quote);
}

std::wstring ftdb_wide(const char* text, int maxChars)
{
    if (!text || !*text)
        return std::wstring();
    if (maxChars < 0)
        maxChars = static_cast<int>(std::strlen(text));   /* never more characters than bytes */
    std::vector<wchar_t> buffer(static_cast<size_t>(maxChars) + 1);
    int written = mdlCnv_convertMultibyteToUnicode(text, -1, buffer.data(), maxChars + 1);
    return written > 0 ? std::wstring(buffer.data()) : std::wstring();
}

void ftdb_narrow(char* out, int size, const wchar_t* text)
{
    if (!out || size <= 0)
        return;
    out[0] = 0;
    if (text && mdlCnv_convertUnicodeToMultibyte(text, -1, out, size) <= 0)
        out[0] = 0;
}

extern "C" int featureTableDB_createFeatureTableW(const wchar_t* tableName, const wchar_t* longTextType, wchar_t* errorText)
{
    std::wstring table = tableName ? tableName : L"", quotedTable;
    if (!ftdb_quoteName(quotedTable, table))
    {
        setError(errorText, L"The name '" + table + L"' cannot be used as a table name.");
        return QXDBWIN_ERROR;
    }

    const wchar_t* names[kColumnCount];
    Int16 types[kColumnCount], precision[kColumnCount], scale[kColumnCount] = {}, nullable[kColumnCount];
    for (int i = 0; i < kColumnCount; ++i)
    {
        names[i] = kColumns[i].name;
        types[i] = kColumns[i].type;
        precision[i] = kColumns[i].size;
        nullable[i] = 1;
    }
    MS_sqldaW columns{};
    columns.numColumns = kColumnCount;
    columns.name = const_cast<MSWChar**>(names);   /* read only by the creation */
    columns.type = types;
    columns.precision = precision;
    columns.scale = scale;
    columns.isNullable = nullable;

    int status = qxDBWin_createTableFromSqlData(quotedTable.c_str(), &columns, longTextType, errorText);
    if (status != 0 || qxDBWin_driverIsOracle())
        return status;
    status = createIdIndex(table, quotedTable);
    if (status != 0 && errorText)
    {
        errorText[0] = 0;
        qxDBWin_getErrorTextSizedW(errorText, FTDB_ERROR_CHARS, status);
    }
    return status;
}

extern "C" int featureTableDB_renameFeatureTableW(const wchar_t* newName, const wchar_t* oldName,
                                                  const wchar_t* longTextType, wchar_t* errorText)
{
    const std::wstring to = newName ? newName : L"", from = oldName ? oldName : L"";
    std::wstring quotedTo, quotedFrom;
    if (!ftdb_quoteName(quotedTo, to) || !ftdb_quoteName(quotedFrom, from))
    {
        setError(errorText, L"The name '" + (quotedTo.empty() ? to : from) + L"' cannot be used as a table name.");
        return QXDBWIN_ERROR;
    }
    /* the catalogue compares names in any case: a name that differs only in case is this table */
    const bool caseOnly = sameNoCase(to, from);
    if ((!caseOnly && qxDBWin_findTableW(quotedTo.c_str())) || (caseOnly && renamesByCopy()))
    {
        setError(errorText, L"Error:  Couldn't rename table '" + from + L"' to '" + to + L"': a table of that name exists.");
        return QXDBWIN_ERROR;
    }
    if (!renamesByCopy())
    {
        const std::wstring sql = L"ALTER TABLE " + quotedFrom + L" RENAME TO " + quotedTo + L";";
        int status = qxDBWin_processSQLW(sql.c_str());
        if (status != 0)
        {
            if (errorText)
                qxDBWin_getSQLErrorTextW(errorText, (L"Error:  Couldn't rename table '" + from + L"' to '" + to + L"'").c_str(),
                                         sql.c_str(), status);
            return status;
        }
        /* the index went along under the old table's name, and index names are the
           database's own: it takes the new table's name, so a later table of the old name
           can have its own. MySQL's index names are the table's; Oracle's tables have none. */
        if (qxDBWin_driverIsMySQL() || qxDBWin_driverIsOracle())
            return 0;
        std::wstring quotedIndex;
        if (ftdb_quoteName(quotedIndex, indexNameOf(from)) &&
            qxDBWin_processSQLW((L"DROP INDEX IF EXISTS " + quotedIndex + L";").c_str()) == 0)
            createIdIndex(to, quotedTo);
        return 0;
    }

    /* no rename in the driver's SQL: a copy under the new name, then the old one dropped */
    int status = qxDBWin_copyTableW(quotedTo.c_str(), quotedFrom.c_str(), longTextType, errorText);
    if (status != 0)
    {
        if (qxDBWin_findTableW(quotedTo.c_str()))
            qxDBWin_processSQLW((L"DROP TABLE " + quotedTo + L";").c_str());
        return status;
    }
    status = qxDBWin_dropTableW(quotedFrom.c_str(), errorText);
    if (status != 0)
    {
        qxDBWin_processSQLW((L"DROP TABLE " + quotedTo + L";").c_str());
        return status;
    }
    /* the copy has no index; ids that are not unique (a table made without one) leave it so */
    createIdIndex(to, quotedTo);
    return 0;
}

extern "C" int featureTableDB_createFeatureTableA(const char* tableName, const char* longTextType, char* errorText)
{
    std::wstring table = ftdb_wide(tableName, FTDB_NAME_CHARS), longText = ftdb_wide(longTextType, FTDB_NAME_CHARS);
    wchar_t wideError[FTDB_ERROR_CHARS] = L"";
    int status = featureTableDB_createFeatureTableW(tableName ? table.c_str() : nullptr,
                                                    longTextType ? longText.c_str() : nullptr, wideError);
    if (status != 0)
        ftdb_narrow(errorText, FTDB_ERROR_CHARS, wideError);
    return status;
}
