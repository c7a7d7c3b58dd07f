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

    /* index names are global per database on most drivers: one per table */
    std::wstring index = (L"idIndex_" + table).substr(0, FTDB_INDEX_NAME_CHARS), quotedIndex;
    if (!ftdb_quoteName(quotedIndex, index))
        return QXDBWIN_ERROR;   /* the table's name passed the same test */
    std::wstring sql = L"CREATE UNIQUE INDEX " + quotedIndex + L" ON " + quotedTable + L" (Id);";
    status = qxDBWin_processSQLW(sql.c_str());
    if (status != 0 && errorText)
    {
        errorText[0] = 0;
        qxDBWin_getErrorTextSizedW(errorText, FTDB_ERROR_CHARS, status);
    }
    return status;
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
