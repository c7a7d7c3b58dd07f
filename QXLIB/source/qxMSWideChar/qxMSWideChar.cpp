/*
 * Copies text between the two wide types and passes UTF-8 work on to the qxMSWChar functions. The
 * copies are bounded, always terminate what they write and return the length without the
 * terminator.
 */
#include <cstdint>
#include <cwchar>
#include "qxMSWChar.h"
#include "qxMSWideChar.h"

size_t qxMSWideChar_fromMSWChar(MSWideChar* dest, const MSWChar* source, size_t n)
{
    if (!dest || !source || dest == source || n == 0)
        return SIZE_MAX;
    // n leaves out the terminator, so a source of n or more characters needs n + 1 elements in
    // dest.
    size_t count = wcsnlen(source, n);
    wmemcpy(dest, source, count);
    dest[count] = 0;
    return count;
}

size_t qxMSWideChar_toMSWChar(MSWChar* dest, const MSWideChar* source, size_t size)
{
    if (!dest || !source || dest == source || size == 0)
        return 0;
    // The skipped mark counts neither towards size nor in the result.
    if (*source == 0xFEFF)
        ++source;
    size_t count = wcsnlen(source, size - 1);
    wmemcpy(dest, source, count);
    dest[count] = 0;
    return count;
}

size_t qxMSWideChar_fromUTF8(MSWideChar* dest, const char* source, size_t n)
{
    return dest && source ? qxMSWChar_fromUTF8(dest, source, n) : 0;
}

int qxMSWideChar_toUTF8(char* dest, const MSWideChar* source)
{
    return dest && source ? qxMSWChar_toUTF8(dest, static_cast<int>(wcslen(source) + 1), source) : 0;
}
