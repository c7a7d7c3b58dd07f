#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include "mdlCnv.h"
#include "mdlHeap.h"
#include "qxDB.h"
#include "qxDBUtils.h"
#include "qxString.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "qxWChar.h"
#include "winCrt.h"

/* ---- numbers under the "C" numeric locale ----
   Only this thread switches, and only for the call: other threads and the process's
   own locale keep their decimal separator. */

namespace {
class CNumericScope
{
public:
    CNumericScope()
    {
        /* numbers already read and written as in "C": nothing to switch */
        const lconv* conv = localeconv();
        if (conv && std::strcmp(conv->decimal_point, ".") == 0 && !*conv->thousands_sep)
            return;
        previousMode_ = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
        if (previousMode_ == -1)
            return;
        /* numbers are "C" in the product: a thread that had a locale of its own keeps "C" */
        _wsetlocale(LC_NUMERIC, L"C");
    }
    ~CNumericScope()
    {
        if (previousMode_ == _DISABLE_PER_THREAD_LOCALE)
            _configthreadlocale(_DISABLE_PER_THREAD_LOCALE);
    }
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
    int previousMode_ = -1;
};
} // namespace

/* The whole formatted text on the host's heap, or null (format error, no memory). */
static WChar* formatToHeap(const WChar* format, va_list args)
{
    va_list count;
    va_copy(count, args);
    int length = qxTChar_vscprintfW(format, count);
    va_end(count);
    if (length < 0)
        return nullptr;
    WChar* text = static_cast<WChar*>(dlmSystem_mdlMalloc((static_cast<size_t>(length) + 1) * sizeof(WChar)));
    if (!text)
        return nullptr;
    if (qxTChar_vswprintfW(text, static_cast<size_t>(length) + 1, format, args) < 0)
    {
        dlmSystem_mdlFree(text);
        return nullptr;
    }
    return text;
}

double qxDBUtils_atof(const WChar* text)
{
    if (!text)
        return 0.0;
    CNumericScope c;
    return wcstod(text, nullptr);
}

int qxDBUtils_formatString(WChar* out, size_t size, const WChar* format, ...)
{
    if (!out || !format)
        return QX_SUCCESS;
    int status = QX_SUCCESS;
    va_list args;
    va_start(args, format);
    {
        CNumericScope c;
        if (size <= 512)
        {
            /* longer texts are cut at 511 characters; a format error gives "" */
            WChar scratch[512];
            va_list again;
            va_copy(again, args);
            if (qxTChar_vswprintfW(scratch, 512, format, args) < 0 && qxTChar_vscprintfW(format, again) < 0)
                scratch[0] = 0;
            va_end(again);
            qxString_copyNW(out, scratch, size);
        }
        else
        {
            WChar* text = formatToHeap(format, args);
            if (text)
            {
                qxString_copyNW(out, text, size);
                dlmSystem_mdlFree(text);
            }
            else
                status = QX_ERROR;
        }
    }
    va_end(args);
    return status;
}

int qxDBUtils_formatStringP(WChar** handle, const WChar* format, ...)
{
    if (!handle || !format)
        return QX_ERROR;
    va_list args;
    va_start(args, format);
    WChar* text;
    {
        CNumericScope c;
        text = formatToHeap(format, args);
    }
    va_end(args);
    if (!text)
        return QX_ERROR;
    if (!*handle && *text)
    {
        *handle = text;   /* already a block of the exact length: the new string itself */
        return QX_SUCCESS;
    }
    int status = *text ? qxStringDynamic_addW(handle, text) : QX_SUCCESS;
    dlmSystem_mdlFree(text);
    return status;
}

/* ---- texts for quoted literals ---- */

template <class C> static size_t lengthOf(const C* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

/* Fills a scratch of n + 1 characters and copies it out, so out may be the text itself;
   false when the scratch cannot be had. fill gives the length it wrote. */
template <class C, class Fill> static bool throughScratch(C* out, size_t n, Fill fill)
{
    C* scratch = static_cast<C*>(dlmSystem_mdlMalloc((n + 1) * sizeof(C)));
    if (!scratch)
        return false;
    size_t w = fill(scratch);
    scratch[w] = 0;
    std::memcpy(out, scratch, (w + 1) * sizeof(C));
    dlmSystem_mdlFree(scratch);
    return true;
}

/* At most n characters of text, line feeds dropped and quotes doubled, into at most n
   characters of out. A pair that does not fit is left out whole: half of one would end
   the literal early. Without a scratch out is left alone. */
template <class C> static int convertForLiteral(C* out, const C* text, size_t n)
{
    if (!out || !text)
        return QX_ERROR;
    throughScratch(out, n, [&](C* scratch) {
        size_t w = 0;
        for (size_t i = 0; i < n && text[i]; ++i)
        {
            C c = text[i];
            if (c == '\n')
                continue;
            size_t need = c == '\'' ? 2 : 1;
            if (w + need > n)
                break;
            scratch[w++] = c;
            if (need == 2)
                scratch[w++] = c;
        }
        return w;
    });
    return QX_SUCCESS;
}

int qxDBUtils_convertStringN(WChar* out, const WChar* text, size_t n) { return convertForLiteral(out, text, n); }
int qxDBUtils_convertStringNA(char* out, const char* text, size_t n) { return convertForLiteral(out, text, n); }

int qxDBUtils_convertString(WChar* out, const WChar* text)
{
    if (!out || !text)
        return QX_ERROR;
    return convertForLiteral(out, text, 2 * lengthOf(text));
}

/* Every \" becomes ", within n characters of out; without a scratch out is emptied. */
template <class C> static int unconvert(C* out, const C* text, size_t n)
{
    if (!out || !text || n == 0)
        return QX_ERROR;
    bool done = throughScratch(out, n, [&](C* scratch) {
        size_t w = 0;
        for (size_t i = 0; text[i] && w < n; ++i)
        {
            if (text[i] == '\\' && text[i + 1] == '"')
                ++i;
            scratch[w++] = text[i];
        }
        return w;
    });
    if (!done)
        out[0] = 0;
    return QX_SUCCESS;
}

int qxDBUtils_unconvertStringN(WChar* out, const WChar* text, size_t n) { return unconvert(out, text, n); }
int qxDBUtils_unconvertStringNA(char* out, const char* text, size_t n) { return unconvert(out, text, n); }

int qxDBUtils_unconvertString(WChar* out, const WChar* text)
{
    if (!out || !text)
        return QX_ERROR;
    return unconvert(out, text, lengthOf(text) + 1);
}

/* ---- table names ---- */

#define QXDBUTILS_TABLENAME_MAX 32   /* longer names are cut to one less */

template <class C> static int cleanTableName(C* name)
{
    if (!name || !name[0])
        return QX_ERROR;
    static const char kHashed[] = ".*&%(){}!^-+=/\\";
    size_t w = 0;
    for (size_t i = 0; name[i]; ++i)
    {
        C c = name[i];
        if (c == '\'')
            continue;
        if (c == ' ')
            c = '_';
        else if (c > 0 && c < 128 && std::strchr(kHashed, static_cast<char>(c)))
            c = '#';
        name[w++] = c;
    }
    if (w > QXDBUTILS_TABLENAME_MAX)
        w = QXDBUTILS_TABLENAME_MAX - 1;
    name[w] = 0;
    return QX_SUCCESS;
}

int qxDBUtils_convertTableName(WChar* name) { return cleanTableName(name); }
int qxDBUtils_convertTableNameA(char* name) { return cleanTableName(name); }

int qxDBUtils_convertUniqueTableName(WChar* out, const WChar* name)
{
    if (!out || !name)
        return QX_ERROR;
    /* cleaned apart, so out need only hold the cleaned name */
    WChar* cleaned = dlmSystem_wcsdup(name);
    if (!cleaned)
        return QX_ERROR;
    cleanTableName(cleaned);
    std::wcscpy(out, cleaned);
    dlmSystem_mdlFree(cleaned);

    for (int i = 0; i < INT_MAX; ++i)
    {
        if (!qxDB_findTable(out))
            return QX_SUCCESS;
        WChar suffix[16];
        std::swprintf(suffix, 16, L"_%d", i);
        size_t length = std::wcslen(out), suffixLength = std::wcslen(suffix);
        if (length + suffixLength < QXDBUTILS_TABLENAME_MAX)
            std::wcscat(out, suffix);
        else
            std::wcscpy(out + (QXDBUTILS_TABLENAME_MAX - 1 - suffixLength), suffix);
    }
    return QX_ERROR;
}

/* ---- columns of a row ---- */

static int columnIndex(const MS_sqldaW* row, const WChar* column)
{
    if (!row || !column || !row->name)
        return -1;
    for (int i = 0; i < row->numColumns; ++i)
        if (row->name[i] && qxWChar_cmpi(row->name[i], column) == 0)
            return i;
    return -1;
}

/* The value of an existing column, "" for one that could not be read; null when the
   column is missing. */
static const WChar* columnValue(const MS_sqldaW* row, const WChar* column)
{
    int i = columnIndex(row, column);
    if (i < 0)
        return nullptr;
    return row->value && row->value[i] ? row->value[i] : L"";
}

WChar* qxDBUtils_getSqlColumnDataP(const MS_sqldaW* row, const WChar* column)
{
    int i = columnIndex(row, column);
    return i >= 0 && row->value ? row->value[i] : nullptr;
}

int qxDBUtils_findSqlColumnName(const MS_sqldaW* row, const WChar* column)
{
    return columnIndex(row, column) >= 0 ? 1 : 0;
}

int qxDBUtils_getSqlColumnString(const MS_sqldaW* row, const WChar* column, WChar* out)
{
    if (!out)
        return QX_ERROR;
    const WChar* value = columnValue(row, column);
    std::wcscpy(out, value ? value : L"");
    return value ? QX_SUCCESS : QX_ERROR;
}

int qxDBUtils_getSqlColumnStringA(const MS_sqldaW* row, const char* column, char* out)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    if (!column)
        return QX_ERROR;
    WChar local[256];
    size_t needed = std::strlen(column) + 1;
    WChar* wide = needed <= 256 ? local : static_cast<WChar*>(dlmSystem_mdlMalloc(needed * sizeof(WChar)));
    if (!wide)
        return QX_ERROR;
    mdlCnv_convertMultibyteToUnicode(column, -1, wide, static_cast<int>(needed));
    const WChar* value = columnValue(row, wide);
    if (wide != local)
        dlmSystem_mdlFree(wide);
    if (!value)
        return QX_ERROR;
    /* the caller's array holds the value: at most four bytes a character */
    size_t bytes = std::wcslen(value) * 4 + 1;
    mdlCnv_convertUnicodeToMultibyte(value, -1, out, bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes));
    return QX_SUCCESS;
}

Int32 qxDBUtils_getSqlColumnInt(const MS_sqldaW* row, const WChar* column)
{
    const WChar* value = columnValue(row, column);
    return value ? static_cast<Int32>(wcstol(value, nullptr, 10)) : 0;
}

double qxDBUtils_getSqlColumnDouble(const MS_sqldaW* row, const WChar* column)
{
    const WChar* value = columnValue(row, column);
    return value ? wcstod(value, nullptr) : 0.0;
}

int qxDBUtils_copySqlColumnString(const MS_sqldaW* row, const WChar* column, WChar* out)
{
    const WChar* value = columnValue(row, column);
    if (!out || !value || !*value)
        return QX_ERROR;
    std::wcscpy(out, value);
    return QX_SUCCESS;
}

int qxDBUtils_copySqlColumnInt(const MS_sqldaW* row, const WChar* column, Int32* out)
{
    const WChar* value = columnValue(row, column);
    if (!out || !value || !*value)
        return QX_ERROR;
    *out = static_cast<Int32>(wcstol(value, nullptr, 10));
    return QX_SUCCESS;
}

int qxDBUtils_copySqlColumnDouble(const MS_sqldaW* row, const WChar* column, double* out)
{
    const WChar* value = columnValue(row, column);
    if (!out || !value || !*value)
        return QX_ERROR;
    *out = wcstod(value, nullptr);
    return QX_SUCCESS;
}

/* ---- INSERT lists ---- */

static bool isNumericType(Int16 type)
{
    return (type >= 2 && type <= 8) || type == -5 || type == -6 || type == -7;
}

/* A decimal number as SQL reads it: sign, digits with one point, exponent. */
static bool isNumber(const WChar* text)
{
    const WChar* p = text;
    if (*p == L'+' || *p == L'-')
        ++p;
    bool digits = false;
    while (*p >= L'0' && *p <= L'9')
        ++p, digits = true;
    if (*p == L'.')
        for (++p; *p >= L'0' && *p <= L'9'; ++p)
            digits = true;
    if (!digits)
        return false;
    if (*p == L'e' || *p == L'E')
    {
        ++p;
        if (*p == L'+' || *p == L'-')
            ++p;
        if (!(*p >= L'0' && *p <= L'9'))
            return false;
        while (*p >= L'0' && *p <= L'9')
            ++p;
    }
    return *p == 0;
}

/* Character columns (1, 12, -1, -8, -9, -10) and every other non-numeric type are
   quoted; a numeric column that holds no number is quoted too, so the server refuses it
   rather than reading it as SQL. */
enum class ValueForm { Raw, Zero, Quoted };

static ValueForm valueForm(Int16 type, const WChar* value)
{
    if (isNumericType(type))
    {
        if (!*value)
            return ValueForm::Zero;
        if (isNumber(value))
            return ValueForm::Raw;
    }
    return ValueForm::Quoted;
}

static size_t valueLength(ValueForm form, const WChar* value)
{
    if (form == ValueForm::Zero)
        return 1;
    size_t n = std::wcslen(value);
    if (form == ValueForm::Quoted)
        for (const WChar* p = value; *p; ++p)
            n += *p == L'\'' ? 1 : 0;
    return form == ValueForm::Quoted ? n + 2 : n;
}

static WChar* writeValue(WChar* w, ValueForm form, const WChar* value)
{
    if (form == ValueForm::Zero)
    {
        *w++ = L'0';
        return w;
    }
    if (form == ValueForm::Quoted)
        *w++ = L'\'';
    for (const WChar* p = value; *p; ++p)
    {
        *w++ = *p;
        if (form == ValueForm::Quoted && *p == L'\'')
            *w++ = L'\'';
    }
    if (form == ValueForm::Quoted)
        *w++ = L'\'';
    return w;
}

static const WChar* valueAt(const MS_sqldaW* row, int i)
{
    return row->value && row->value[i] ? row->value[i] : L"";
}

static const WChar* nameAt(const MS_sqldaW* row, int i)
{
    return row->name && row->name[i] ? row->name[i] : L"";
}

/* One block of the exact length on the host's heap, released as a growing string. */
WChar* qxDBUtils_getColumnNamesList(const MS_sqldaW* row)
{
    if (!row || row->numColumns <= 0)
        return nullptr;
    size_t length = 0;
    for (int i = 0; i < row->numColumns; ++i)
        length += (i ? 2 : 0) + std::wcslen(nameAt(row, i));
    WChar* list = static_cast<WChar*>(dlmSystem_mdlMalloc((length + 1) * sizeof(WChar)));
    if (!list)
        return nullptr;
    WChar* w = list;
    for (int i = 0; i < row->numColumns; ++i)
    {
        if (i)
            *w++ = L',', *w++ = L' ';
        for (const WChar* p = nameAt(row, i); *p; ++p)
            *w++ = *p;
    }
    *w = 0;
    return list;
}

WChar* qxDBUtils_getColumnValuesList(const MS_sqldaW* row)
{
    if (!row || row->numColumns <= 0)
        return nullptr;
    size_t length = 0;
    for (int i = 0; i < row->numColumns; ++i)
    {
        Int16 type = row->type ? row->type[i] : 0;
        length += (i ? 2 : 0) + valueLength(valueForm(type, valueAt(row, i)), valueAt(row, i));
    }
    WChar* list = static_cast<WChar*>(dlmSystem_mdlMalloc((length + 1) * sizeof(WChar)));
    if (!list)
        return nullptr;
    WChar* w = list;
    for (int i = 0; i < row->numColumns; ++i)
    {
        if (i)
            *w++ = L',', *w++ = L' ';
        Int16 type = row->type ? row->type[i] : 0;
        w = writeValue(w, valueForm(type, valueAt(row, i)), valueAt(row, i));
    }
    *w = 0;
    return list;
}

int qxDBUtils_freeList(WChar** list)
{
    if (!list || !*list)
        return QX_ERROR;
    qxStringDynamic_freeW(list);
    *list = nullptr;
    return QX_SUCCESS;
}
