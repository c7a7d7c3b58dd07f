/*
 * Reads and writes INI values for callers with 8-bit texts by way of the wide Windows functions.
 * Arguments are widened on the way in, and a value read is converted back to multibyte on the way
 * out.
 */
#include <string>
#include "WString.h"
#include "mdlCnv.h"
#include "ovProfile.h"
#include "winProfile.h"
#include "ovStatus.h"

namespace {
/* null stays null */
const wchar_t* widen(WString& buffer, const char* text)
{
    if (!text)
        return nullptr;
    buffer.AssignA(text);
    return buffer.c_str();
}
}

int ovProfile_getProfileString(const char* section, const char* key, const char* defaultValue, char* output,
                               int size, const char* file)
{
    if (!output || !defaultValue)
        return OV_ERROR;
    if (size <= 0)
        return 0;
    // One buffer per argument, since widen returns a pointer into the buffer it is given.
    WString s, k, d, f;
    std::wstring value(static_cast<size_t>(size), L'\0');
    GetPrivateProfileStringW(widen(s, section), widen(k, key), widen(d, defaultValue), value.data(),
                             static_cast<DWORD>(size), widen(f, file));
    int n = mdlCnv_convertUnicodeToMultibyte(value.c_str(), -1, output, size);
    // The converted count includes the terminator, hence one less.
    return n > 0 ? n - 1 : 0;
}

int ovProfile_writeProfileString(const char* section, const char* key, const char* value, const char* file)
{
    // Windows would take a null key as deleting the section and a null value as deleting the key.
    if (!key || !value)
        return OV_ERROR;
    WString s, k, v, f;
    if (!WritePrivateProfileStringW(widen(s, section), widen(k, key), widen(v, value), widen(f, file)))
        return static_cast<int>(GetLastError());
    return 0;
}
