/*
 * Wraps PCRE for yes-or-no matching. A handle from ovRegex_create serves many matches until
 * ovRegex_destroy; wide subjects are converted and then take the narrow path.
 */
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <cstring>
#include <pcre.h>
#include "mdlCnv.h"
#include "ovRegex.h"

OVREGEX_Handle ovRegex_create(const char* pattern, int caseless, int extraOptions, char* errorText)
{
    if (!pattern)
        return nullptr;
    int options = PCRE_UTF8 | extraOptions;
    if (caseless)
        options |= PCRE_CASELESS;
    const char* error = nullptr;
    int offset = 0;
    pcre* re = pcre_compile(pattern, options, &error, &offset, nullptr);
    if (!re && errorText)
    {
        // strncpy writes no terminator when the message fills 255 characters, so one is set by
        // hand.
        std::strncpy(errorText, error ? error : "", 255);
        errorText[255] = 0;
    }
    return re;
}

int ovRegex_matchString(OVREGEX_Handle handle, const char* subject)
{
    if (!handle || !subject)
        return 0;
    // No capture vector is passed, so a match returns 0 rather than a positive count, and 0 must
    // count as success. Negative codes, whether no match or an error, become 0.
    int rc = pcre_exec(static_cast<const pcre*>(handle), nullptr, subject, static_cast<int>(std::strlen(subject)), 0, 0, nullptr, 0);
    return rc >= 0 ? 1 : 0;
}

int ovRegex_matchStringW(OVREGEX_Handle handle, const wchar_t* subject)
{
    if (!handle || !subject)
        return 0;
    /* patterns are compiled as UTF-8: the subject in UTF-8 too, whatever the C runtime's locale */
    const size_t size = 4 * wcslen(subject) + 4;
    // Four bytes per wide character plus four cover the longest UTF-8 form and the terminator:
    // "abc" gets 16.
    char* buffer = static_cast<char*>(std::malloc(size));
    if (!buffer)
        return 0;
    int result = 0;
    if (mdlCnv_convertUnicodeToMultibyte(subject, -1, buffer, size > INT_MAX ? INT_MAX : static_cast<int>(size)) > 0)
        result = ovRegex_matchString(handle, buffer);
    std::free(buffer);
    return result;
}

void ovRegex_destroy(OVREGEX_Handle handle)
{
    if (handle)
        pcre_free(handle);
}
