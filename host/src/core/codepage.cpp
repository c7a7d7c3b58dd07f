/*
 * Converts text between UTF-8 and wide characters, and doubles to and from eight bytes with the
 * lowest byte first. Both text functions cut the result to the caller's buffer, terminate it and
 * return the count written with the terminator included.
 */
#include <cstring>
#include <string>
#include "hostUtil.h"
#include "mdlCnv.h"

int mdlCnv_convertMultibyteToUnicode(const char* mb, int mbLen, MSWChar* out, int maxChars)
{
    if (!mb || !out || maxChars <= 0)
        return MDLERR_BADARG;
    // A negative length means terminated text; otherwise a zero within the length still ends it.
    std::string src = mbLen < 0 ? std::string(mb) : std::string(mb, strnlen(mb, static_cast<size_t>(mbLen)));
    std::wstring w = hostUtil::fromUtf8(src);
    size_t n = w.size() < static_cast<size_t>(maxChars - 1) ? w.size() : static_cast<size_t>(maxChars - 1);
    w.copy(out, n);
    out[n] = 0;
    return static_cast<int>(n + 1);
}

int mdlCnv_convertUnicodeToMultibyte(const MSWChar* w, int wLen, char* out, int maxBytes)
{
    if (!w || !out || maxBytes <= 0)
        return MDLERR_BADARG;
    size_t len = wLen < 0 ? wcslen(w) : wcsnlen(w, static_cast<size_t>(wLen));
    size_t used = 0;
    for (size_t i = 0; i < len; ++i)
    {
        std::string one = hostUtil::toUtf8(std::wstring(1, w[i]));
        // With maxBytes 4, characters of 1, 2 and 3 bytes stop after the second: 3 + 3 exceeds 3,
        // so 4 is returned.
        if (used + one.size() > static_cast<size_t>(maxBytes - 1))
            break;   /* never a partial character */
        std::memcpy(out + used, one.data(), one.size());
        used += one.size();
    }
    out[used] = 0;
    return static_cast<int>(used + 1);
}

void mdlCnv_doubleToFileFormat(void* fileFormat, const double* value)
{
    if (!fileFormat || !value)
        return;
    UInt64 bits;
    std::memcpy(&bits, value, 8);
    auto* out = static_cast<unsigned char*>(fileFormat);
    // Shifting makes the byte order independent of the machine.
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

void mdlCnv_doubleFromFileFormat(double* value, const void* fileFormat)
{
    if (!fileFormat || !value)
        return;
    auto* in = static_cast<const unsigned char*>(fileFormat);
    UInt64 bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= UInt64(in[i]) << (8 * i);
    std::memcpy(value, &bits, 8);
}
