/*
 * Gets a path's short form by widening it, asking Windows and narrowing the answer.
 */
#include "mdlCnv.h"
#include "qxWin32.h"
#include "winBase.h"
#include "ovStatus.h"

int qxWin32_getShortPathName(const char* longPath, char* output)
{
    if (!longPath || !output)
        return OV_ERROR;
    wchar_t wideLong[4096], wideShort[260];
    mdlCnv_convertMultibyteToUnicode(longPath, -1, wideLong, 4096);
    DWORD n = GetShortPathNameW(wideLong, wideShort, 259);
    // On success n excludes the terminator, so it is at most 258; 259 or more is the buffer size
    // needed.
    if (n == 0 || n >= 259)
    {
        output[0] = 0;
        return n == 0 ? static_cast<int>(GetLastError()) : static_cast<int>(ERROR_INSUFFICIENT_BUFFER);
    }
    mdlCnv_convertUnicodeToMultibyte(wideShort, -1, output, 260);
    return 0;
}
