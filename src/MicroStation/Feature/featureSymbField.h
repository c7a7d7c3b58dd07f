/* Wide texts into and out of 8-bit record fields (Windows-1252), for the feature model's
   own sources only. */
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <vector>
#include "mdlCnv.h"
#include "qxData.h"
#include "qxTypes.h"

/* the text into a field of fieldBytes bytes, cut to fit */
static inline void symbText_toField(char* field, size_t fieldBytes, const wchar_t* text)
{
#if QX_WIDE_TEXT
    qxData_textToCp1252Field(field, fieldBytes, text);
#else
    /* room for what can fit the field, not the field's size: most texts are short */
    const size_t units = text ? std::min(std::wcslen(text), fieldBytes) : 0;
    std::vector<char> multi(units * 4 + 1);
    mdlCnv_convertUnicodeToMultibyte(text ? text : L"", -1, multi.data(), int(multi.size()));
    qxData_textToCp1252Field(field, fieldBytes, multi.data());
#endif
}

/* The same into a field whose bytes after its text are zero (a record filled from zero):
   the old text is overwritten and its remainder cleared, the zero rest of the field is not
   touched. */
static inline void symbText_toZeroTailField(char* field, size_t fieldBytes, const wchar_t* text)
{
    const size_t old = strnlen(field, fieldBytes);
    const size_t length = text ? std::wcslen(text) : 0;
    symbText_toField(field, std::min(fieldBytes, std::max(old, length) + 1), text);
}

/* a field's text (at most fieldBytes bytes) as wide text into out of outChars units */
static inline void symbText_fromField(wchar_t* out, size_t outChars, const char* field, size_t fieldBytes)
{
#if QX_WIDE_TEXT
    qxData_textFromCp1252Field(out, outChars, field, fieldBytes);
#else
    const size_t length = field ? strnlen(field, fieldBytes) : 0;
    std::vector<char> multi(std::min(length, outChars) * 4 + 1);
    qxData_textFromCp1252Field(multi.data(), multi.size(), field, fieldBytes);
    mdlCnv_convertMultibyteToUnicode(multi.data(), -1, out, int(outChars));
#endif
}

/* a record field as wide text, sized by the field: a temporary inside one expression, or a
   named local */
template <size_t N>
struct SymbFieldWide
{
    wchar_t s[N];
    SymbFieldWide(const char* field, size_t bytes) { symbText_fromField(s, N, field, bytes); }
};
#define SYMB_FIELD_WIDE(field) SymbFieldWide<sizeof(field) + 1>(field, sizeof(field)).s
#define SYMB_FIELD_WIDE_VAR(var, field) SymbFieldWide<sizeof(field) + 1> var(field, sizeof(field))
