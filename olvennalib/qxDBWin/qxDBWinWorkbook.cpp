/* The spreadsheet target of a table copy: a connect string that names the Excel driver
   writes the copied table as a worksheet of the ".xlsx" workbook its DBQ names (through
   libxlsxwriter, since no such ODBC driver exists here). As the driver does, a later copy
   into the same workbook adds its sheet to the ones already there; the workbook is written
   whole and closed at the end of every copy, so it is complete whenever a copy returned. */
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include <xlsxwriter.h>
#include "WString.h"
#include "qxDBWinInternal.h"
#include "winBase.h"
#include "winCrt.h"

namespace {

/* One cell kept for a rewrite: null, a number or a text. */
struct SheetCell
{
    enum Kind { Null, Number, Text } kind = Null;
    double      number = 0;
    std::string text;
};

struct Sheet
{
    std::wstring                        wideName, key;    /* key: the name in upper case */
    std::string                         name;
    std::vector<std::string>            columns;
    std::vector<std::vector<SheetCell>> rows;
};

/* The sheets of the workbook the last copies wrote (libxlsxwriter cannot read one back). */
struct KeptWorkbook
{
    std::wstring       path;
    std::vector<Sheet> sheets;
};

KeptWorkbook& keptWorkbook()
{
    static KeptWorkbook kept;
    return kept;
}

std::wstring upper(std::wstring s)
{
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return s;
}

std::wstring trimBlanks(const std::wstring& s)
{
    size_t first = s.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return std::wstring();
    return s.substr(first, s.find_last_not_of(L" \t") - first + 1);
}

/* The value of key in a connect string ("KEY=value;" pairs, a value may be braced). */
bool connectValue(const wchar_t* connect, const wchar_t* key, std::wstring& out)
{
    std::wstring s = connect ? connect : L"";
    size_t pos = 0;
    while (pos < s.size())
    {
        size_t equals = s.find(L'=', pos), semicolon = s.find(L';', pos);
        if (equals == std::wstring::npos)
            return false;
        if (semicolon != std::wstring::npos && semicolon < equals)
        {
            pos = semicolon + 1;
            continue;
        }
        std::wstring name = trimBlanks(s.substr(pos, equals - pos));
        size_t start = equals + 1;
        while (start < s.size() && (s[start] == L' ' || s[start] == L'\t'))
            ++start;
        std::wstring value;
        size_t end;
        if (start < s.size() && s[start] == L'{')
        {
            size_t close = s.find(L'}', start);
            close = close == std::wstring::npos ? s.size() : close;
            value = s.substr(start + 1, close - start - 1);
            end = s.find(L';', close);
        }
        else
        {
            end = s.find(L';', start);
            value = trimBlanks(s.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        }
        if (upper(name) == upper(key))
        {
            out = value;
            return true;
        }
        if (end == std::wstring::npos)
            return false;
        pos = end + 1;
    }
    return false;
}

std::string utf8(const wchar_t* text)
{
    return Utf8String(text ? text : L"");
}

bool numericType(Int16 type)
{
    return (type >= 2 && type <= 8) || type == -5 || type == -6 || type == -7;
}

/* A whole decimal number as a driver writes one; the number in *value. */
bool readNumber(const wchar_t* text, double* value)
{
    if (!text || !*text)
        return false;
    wchar_t* end = nullptr;
    *value = std::wcstod(text, &end);
    return end && end != text && *end == 0 && std::iswdigit(static_cast<wint_t>(text[std::wcslen(text) - 1]));
}

Sheet sheetOf(const wchar_t* name, MS_sqldaW* rows, int count)
{
    Sheet sheet;
    sheet.wideName = name ? name : L"";
    sheet.key = upper(sheet.wideName);
    sheet.name = utf8(name);
    if (!rows)
        return sheet;
    for (int c = 0; c < rows[0].numColumns; ++c)
        sheet.columns.push_back(utf8(rows[0].name[c]));
    for (int r = 0; r < count; ++r)
    {
        std::vector<SheetCell> cells(static_cast<size_t>(rows[r].numColumns));
        for (int c = 0; c < rows[r].numColumns; ++c)
        {
            const wchar_t* value = rows[r].value ? rows[r].value[c] : nullptr;
            SheetCell& cell = cells[static_cast<size_t>(c)];
            if (!value || (!*value && numericType(rows[r].type[c])))
                continue;
            if (numericType(rows[r].type[c]) && readNumber(value, &cell.number))
                cell.kind = SheetCell::Number;
            else
            {
                cell.kind = SheetCell::Text;
                cell.text = utf8(value);
            }
        }
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

/* Writes every kept sheet into a new file beside the workbook and renames it over the
   workbook, so a failed write leaves the old one. */
int writeWorkbook(const KeptWorkbook& kept, std::wstring& failure)
{
    std::wstring fresh = kept.path + L".new";
    wchar_t native[4096];
    if (!_wfullpath(native, fresh.c_str(), 4096))
    {
        failure = L"the path is too long";
        return QXDBWIN_ERROR;
    }
    lxw_workbook* workbook = workbook_new(utf8(native).c_str());
    if (!workbook)
    {
        failure = L"the workbook cannot be made";
        return QXDBWIN_ERROR;
    }
    for (const Sheet& sheet : kept.sheets)
    {
        lxw_worksheet* ws = workbook_add_worksheet(workbook, sheet.name.c_str());
        if (!ws)
        {
            failure = L"'" + sheet.wideName + L"' cannot name a worksheet";
            workbook_close(workbook);
            _wremove(fresh.c_str());
            return QXDBWIN_ERROR;
        }
        for (size_t c = 0; c < sheet.columns.size(); ++c)
            worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), sheet.columns[c].c_str(), nullptr);
        for (size_t r = 0; r < sheet.rows.size(); ++r)
            for (size_t c = 0; c < sheet.rows[r].size(); ++c)
            {
                const SheetCell& cell = sheet.rows[r][c];
                lxw_row_t row = static_cast<lxw_row_t>(r + 1);
                if (cell.kind == SheetCell::Number)
                    worksheet_write_number(ws, row, static_cast<lxw_col_t>(c), cell.number, nullptr);
                else if (cell.kind == SheetCell::Text)
                    worksheet_write_string(ws, row, static_cast<lxw_col_t>(c), cell.text.c_str(), nullptr);
            }
    }
    lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
    {
        failure = dbw_fromA(lxw_strerror(closed));
        _wremove(fresh.c_str());
        return QXDBWIN_ERROR;
    }
    if (!MoveFileExW(fresh.c_str(), kept.path.c_str(), MOVEFILE_REPLACE_EXISTING))
    {
        failure = L"the workbook cannot be replaced";
        _wremove(fresh.c_str());
        return QXDBWIN_ERROR;
    }
    return 0;
}

} // namespace

bool dbw_isWorkbookConnect(const wchar_t* connect)
{
    std::wstring driver;
    return connectValue(connect, L"DRIVER", driver) && upper(driver).find(L"MICROSOFT EXCEL DRIVER") != std::wstring::npos;
}

int dbw_writeWorkbookSheet(const wchar_t* connect, const wchar_t* sheetName, MS_sqldaW* rows, int count, wchar_t* error)
{
    std::wstring path;
    if (!connectValue(connect, L"DBQ", path) || path.empty())
    {
        dbw_setError(error, L"Error:  The spreadsheet connection names no workbook (DBQ).");
        return QXDBWIN_ERROR;
    }
    size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || upper(path.substr(dot)) != L".XLSX")
    {
        dbw_setError(error, L"Error:  Only \".xlsx\" workbooks can be written: '" + path + L"'.");
        return QXDBWIN_ERROR;
    }
    KeptWorkbook& kept = keptWorkbook();
    bool exists = _waccess(path.c_str(), 0) == 0;
    if (kept.path != path || !exists)
    {
        /* a workbook of another writer would lose its sheets: its content cannot be read here */
        if (exists)
        {
            dbw_setError(error, L"Error:  Couldn't add a sheet to the existing workbook '" + path +
                                    L"': only a new workbook can be written.");
            return QXDBWIN_ERROR;
        }
        kept = KeptWorkbook{path, {}};
    }
    Sheet sheet = sheetOf(sheetName, rows, count);
    /* a copy onto an existing sheet replaces it, as a copy onto an existing table does */
    size_t at = 0;
    while (at < kept.sheets.size() && kept.sheets[at].key != sheet.key)
        ++at;
    bool replacing = at < kept.sheets.size();
    if (replacing)
        std::swap(kept.sheets[at], sheet);
    else
        kept.sheets.push_back(std::move(sheet));
    std::wstring failure;
    int status = writeWorkbook(kept, failure);
    if (status != 0)
    {
        if (replacing)
            std::swap(kept.sheets[at], sheet);
        else
            kept.sheets.pop_back();
        dbw_setError(error, L"Error:  Couldn't write workbook '" + path + L"': " + failure + L".");
    }
    return status;
}
