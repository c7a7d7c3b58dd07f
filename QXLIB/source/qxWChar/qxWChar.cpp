/*
 * Wide-text helpers, for the most part thin layers over the C runtime, the host's conversions and
 * the token reader. Lowering a text and searching without regard to case use the same lower-casing
 * function, so they agree on every letter. Duplicating, copying, case changing and searching check
 * for null text, while the comparisons pass their pointers straight on.
 */
#include <cstring>
#include <cwchar>
#include <cwctype>
#include "mdlCnv.h"
#include "mdlHeap.h"
#include "ovString.h"
#include "qxStringToken.h"
#include "qxWChar.h"
#include "winCrt.h"

WChar* qxWChar_dup(const WChar* text)
{
    return text ? dlmSystem_wcsdup(text) : nullptr;
}

size_t qxWChar_ncpy(WChar* dest, const WChar* source, size_t n)
{
    if (!dest || !source)
        return 0;
    // The terminator comes after up to n characters, so dest needs room for n + 1: "abcde" with n
    // = 3 writes four characters and returns 3. The move allows the two texts to overlap.
    size_t count = wcsnlen(source, n);
    wmemmove(dest, source, count);
    dest[count] = 0;
    return count;
}

int qxWChar_cmpi(const WChar* a, const WChar* b) { return _wcsicmp(a, b); }
int qxWChar_ncmpi(const WChar* a, const WChar* b, size_t n) { return _wcsnicmp(a, b, n); }
WChar qxWChar_towlower(wint_t c) { return ovWChar_towlower(c); }

void qxWChar_lwr(WChar* text)
{
    if (text)
        for (; *text; ++text)
            *text = ovWChar_towlower(static_cast<wint_t>(*text));
}

void qxWChar_upr(WChar* text)
{
    if (text)
        for (; *text; ++text)
            *text = static_cast<WChar>(towupper(static_cast<wint_t>(*text)));
}

WChar* qxWChar_findChars(const WChar* text, const WChar* set, bool caseSensitive)
{
    if (!text || !set)
        return nullptr;
    /* the set's own order decides, not the leftmost match */
    for (; *set; ++set)
    {
        // With the text "a-b" and the set "b-" the result points at the b.
        WChar sought = caseSensitive ? *set : qxWChar_towlower(static_cast<wint_t>(*set));
        for (const WChar* p = text; *p; ++p)
            if ((caseSensitive ? *p : qxWChar_towlower(static_cast<wint_t>(*p))) == sought)
                return const_cast<WChar*>(p);
    }
    return nullptr;
}

int qxWChar_fromUTF8(WChar* dest, const char* source, int n)
{
    return mdlCnv_convertMultibyteToUnicode(source, -1, dest, n);
}

int qxWChar_toUTF8(char* dest, const WChar* source, int n)
{
    return mdlCnv_convertUnicodeToMultibyte(source, -1, dest, n);
}

int qxWChar_getToken(WChar* dest, const WChar* source, const WChar* skip, const WChar* trim, const WChar* drop,
                     const WChar* separators, const WChar* terminators, int n)
{
    return qxStringToken_getWTokenN(dest, source, skip, trim, drop, separators, terminators, n);
}
