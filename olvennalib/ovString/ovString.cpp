/*
 * Copies, compares, searches, classifies and rewrites narrow and wide texts, mostly through
 * templates behind thin A and W entries. Case-blind comparison, prefix, suffix and search
 * functions rest on cmpUpperN, which folds one character at a time. Logical names are matched
 * against wildcard alternatives on trimmed ranges, leaving the caller's texts untouched. Functions
 * that may outgrow a fixed local array take scratch memory from the host's heap and release it
 * before returning.
 */
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include "mdlHeap.h"
#include "ovString.h"
#include "ovStatus.h"


// toupper is undefined for negative values, so bytes from 0x80 up must pass through unsigned char.
static inline int upperOf(char c) { return toupper(static_cast<unsigned char>(c)); }
static inline int upperOf(wchar_t c) { return static_cast<int>(towupper(static_cast<wint_t>(c))); }
template <class C> static inline size_t lengthOf(const C* s) { return std::char_traits<C>::length(s); }

/* ---- copies and appends ---- */

int ovString_copyNA(char* output, const char* text, int n)
{
    // The output needs room for n characters and a terminator: "abcdef" with n 3 writes "abc" plus
    // a zero and returns 3. memmove lets the two texts overlap.
    if (!output || !text || n <= 0)
        return 0;
    size_t count = strnlen(text, static_cast<size_t>(n));
    memmove(output, text, count);
    output[count] = 0;
    return static_cast<int>(count);
}

int ovString_copyNW(wchar_t* output, const wchar_t* text, int n)
{
    if (!output || !text || n <= 0)
        return 0;
    // wcsncpy fills the rest of the n characters with zeros when the text is shorter, so the
    // output must really hold n + 1 characters.
    wcsncpy(output, text, static_cast<size_t>(n));
    size_t count = wcsnlen(text, static_cast<size_t>(n));
    output[count] = 0;
    return static_cast<int>(count);
}

// n limits what is appended, not the size of output, which needs room for its present text, n more
// characters and a terminator. The result is the full formatted length and may exceed n.
int ovString_catSizedV(char* output, int n, const char* format, ...)
{
    if (!output || !format || n <= 0)
        return 0;
    char local[512];
    // The local array holds n + 1 bytes up to n 511. Formatting apart from output also lets output
    // itself be one of the arguments.
    char* scratch = n < 512 ? local : static_cast<char*>(dlmSystem_mdlMalloc(static_cast<size_t>(n) + 1));
    if (!scratch)
        return 0;
    va_list args;
    va_start(args, format);
    int r = vsnprintf(scratch, static_cast<size_t>(n) + 1, format, args);
    va_end(args);
    if (r >= 0)
        strncat(output, scratch, static_cast<size_t>(n));
    if (scratch != local)
        dlmSystem_mdlFree(scratch);
    return r;
}

int ovStringCat_padWithChars(char* text, char fill, int count, int bufferSize)
{
    if (!text)
        return 0;
    int len = static_cast<int>(strlen(text));
    // bufferSize counts the terminator: "ab" with count 5 and bufferSize 6 has room for 3 and
    // becomes five characters long. Without room the text stays as it is and the result is zero or
    // negative.
    int room = bufferSize - 1 - len;
    int k = count < room ? count : room;
    if (k > 0)
    {
        memset(text + len, fill, static_cast<size_t>(k));
        text[len + k] = 0;
    }
    return k;
}

/* ---- comparison and search ---- */

template <class C> static int cmpUpperN(const C* a, const C* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        int ca = upperOf(a[i]), cb = upperOf(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // Both texts ended together here. A text that ends earlier than the other has already
        // differed, so n may be larger than either length.
        if (!ca)
            break;
    }
    return 0;
}

template <class C> static int cmpNoCaseN(const C* a, const C* b, int n)
{
    // Unusable arguments give -1, which callers cannot tell from "less than".
    if (!a || !b || n <= 0)
        return -1;
    return cmpUpperN(a, b, static_cast<size_t>(n));
}

template <class C> static int cmpNoCase(const C* a, const C* b)
{
    // Unlike the counted form, a null text gives 0 here, the same answer as equal texts.
    if (!a || !b)
        return 0;
    size_t la = lengthOf(a), lb = lengthOf(b);
    // Taking the longer length brings the shorter text's terminator into the comparison, so "ab"
    // sorts before "abc".
    size_t n = la > lb ? la : lb;
    return n ? cmpUpperN(a, b, n) : 0;   /* two empty texts are equal */
}

int ovString_cmpNoCaseNA(const char* a, const char* b, int n) { return cmpNoCaseN(a, b, n); }
int ovString_cmpNoCaseNW(const wchar_t* a, const wchar_t* b, int n) { return cmpNoCaseN(a, b, n); }
int ovString_cmpNoCaseA(const char* a, const char* b) { return cmpNoCase(a, b); }
int ovString_cmpNoCaseW(const wchar_t* a, const wchar_t* b) { return cmpNoCase(a, b); }

int ovString_cmpPrefixNoCaseA(const char* text, const char* prefix)
{
    // An empty prefix gives -1, so it does not count as a match.
    if (!text || !prefix || !*prefix)
        return -1;
    return cmpUpperN(text, prefix, strlen(prefix));
}

template <class C> static int cmpSuffixNoCaseN(const C* a, const C* b, int n)
{
    if (!a || !b || n <= 0)
        return -1;
    size_t la = lengthOf(a), lb = lengthOf(b), count = static_cast<size_t>(n);
    // Each text is reduced to its last n characters, or kept whole when shorter. "plan.DGN" and
    // ".dgn" are equal for n 4, but for n 5 "n.DGN" meets ".dgn" and they differ.
    const C* ta = la > count ? a + la - count : a;
    const C* tb = lb > count ? b + lb - count : b;
    return cmpUpperN(ta, tb, count);
}

int ovString_cmpSuffixNoCaseNA(const char* a, const char* b, int n) { return cmpSuffixNoCaseN(a, b, n); }
int ovString_cmpSuffixNoCaseNW(const wchar_t* a, const wchar_t* b, int n) { return cmpSuffixNoCaseN(a, b, n); }

int ovString_cmpSuffixNoCase(const char* text, const char* suffix)
{
    if (!text || !suffix)
        return -1;
    // An empty suffix arrives as n 0 and so gives -1, like an empty prefix.
    return cmpSuffixNoCaseN(text, suffix, static_cast<int>(strlen(suffix)));
}

template <class C> static C* strNoCaseN(const C* text, const C* sought, int n)
{
    if (!text || !sought || n < 1)
        return nullptr;
    size_t lt = lengthOf(text), ls = lengthOf(sought);
    if (static_cast<size_t>(n) < lt)
        lt = static_cast<size_t>(n);
    // The whole match must lie within the first n characters: "EF" is found in "abcdef" with n 6
    // but not with 5. Adding on the left avoids an unsigned underflow when sought is longer than
    // text.
    for (size_t i = 0; i + ls <= lt; ++i)
        if (cmpUpperN(text + i, sought, ls) == 0)
            return const_cast<C*>(text + i);
    return nullptr;
}

char* ovString_strNoCaseNA(const char* text, const char* sought, int n) { return strNoCaseN(text, sought, n); }
wchar_t* ovString_strNoCaseNW(const wchar_t* text, const wchar_t* sought, int n) { return strNoCaseN(text, sought, n); }

char* ovString_strNoCaseA(const char* text, const char* sought)
{
    // An empty text passes n 0 and gives null, even when sought is empty too.
    return text ? strNoCaseN(text, sought, static_cast<int>(strlen(text))) : nullptr;
}

wchar_t* ovString_strNoCaseW(const wchar_t* text, const wchar_t* sought)
{
    return text ? strNoCaseN(text, sought, static_cast<int>(wcslen(text))) : nullptr;
}

// The second argument is a set of characters: the result points to the first character of text
// that is in it, not to a whole substring.
char* ovString_findSubString(const char* text, const char* set)
{
    return text && set ? const_cast<char*>(strpbrk(text, set)) : nullptr;
}

static inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

/* One pattern against one name, both given as ranges already trimmed. */
static int matchLogicalName(const char* pattern, size_t lp, const char* name, size_t ln, bool caseSensitive)
{
    auto fold = [caseSensitive](char c) { return caseSensitive ? static_cast<unsigned char>(c) : upperOf(c); };
    size_t p = 0, s = 0;
    // Since nothing is tried twice, "a*c" does not match "abcbc": the star stops at the first "c",
    // the pattern is used up, and "bc" is left over.
    while (p < lp && s < ln)
    {
        char pc = pattern[p];
        if (pc == '*')
        {
            if (p + 1 >= lp)
                s = ln;   /* a last '*' takes the rest */
            else
            {
                /* no backtracking: the first occurrence of the next character */
                int next = fold(pattern[p + 1]);
                while (s < ln && fold(name[s]) != next)
                    ++s;
            }
            ++p;
        }
        else if (pc == '?' || fold(pc) == fold(name[s]))
        {
            ++p;
            ++s;
        }
        else
            return 0;
    }
    // Stars left at the end may stand for nothing, so "abc*" matches "abc".
    while (p < lp && pattern[p] == '*')
        ++p;
    return p == lp && s == ln ? 1 : 0;
}

static void trimRange(const char*& text, size_t& len)
{
    // Pointer and length move together and the text itself is not written, which lets callers pass
    // constant texts.
    while (len && isBlank(*text))
        ++text, --len;
    while (len && isBlank(text[len - 1]))
        --len;
}

// With split, the pattern is a list of alternatives and the first match decides. For "wall; door*"
// with ";" and the name "door12", "wall" fails, then " door*" is trimmed to "door*" and matches.
// An empty alternative matches a name that is empty or blank.
int ovString_CompareLogicalNames2(const char* pattern, const char* name, bool split, char separator, bool caseSensitive)
{
    if (!pattern || !name)
        return 0;
    const char* n = name;
    size_t ln = strlen(name);
    trimRange(n, ln);
    const char* p = pattern;
    for (;;)
    {
        const char* end = split ? strchr(p, separator) : nullptr;
        size_t lp = end ? static_cast<size_t>(end - p) : strlen(p);
        const char* alt = p;
        trimRange(alt, lp);
        if (matchLogicalName(alt, lp, n, ln, caseSensitive))
            return 1;
        if (!end)
            return 0;
        p = end + 1;
    }
}

int ovString_CompareLogicalNames(const char* pattern, const char* name, bool split, char separator)
{
    return ovString_CompareLogicalNames2(pattern, name, split, separator, true);
}

/* ---- classification ---- */

template <class C, class Pred> static int classify(const C* text, bool all, Pred qualifies)
{
    // An empty text does not qualify in either mode.
    if (!text || !*text)
        return 0;
    for (size_t i = 0; text[i]; ++i)
    {
        bool q = qualifies(text[i], i);
        // With all, the first character that fails decides; without it, the first that qualifies
        // does. Reaching the end therefore means success in the first mode and failure in the
        // second.
        if (all && !q)
            return 0;
        if (!all && q)
            return 1;
    }
    return all ? 1 : 0;
}

// Plain range tests keep accented letters out whatever the locale.
static inline bool isAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static inline bool isDigit(int c) { return c >= '0' && c <= '9'; }

int ovString_isAlpha(const char* text, bool all)
{
    return classify(text, all, [](char c, size_t) { return isAsciiLetter(c); });
}

int ovString_isAlphaNumeric(const char* text, bool all)
{
    return classify(text, all, [](char c, size_t) { return isAsciiLetter(c) || isDigit(c); });
}

template <class C> static int isNumericExt(const C* text, bool all, bool allowPoint, bool allowLeadingMinus)
{
    return classify(text, all, [=](C c, size_t i) {
        // Characters are judged one by one, not as a number: with all and both options set, "-1.5"
        // passes, but so do "1.2.3" and a lone "-".
        return isDigit(c) || (allowPoint && c == '.') || (allowLeadingMinus && c == '-' && i == 0);
    });
}

int ovString_isNumericExtA(const char* text, bool all, bool allowPoint, bool allowLeadingMinus)
{
    return isNumericExt(text, all, allowPoint, allowLeadingMinus);
}

int ovString_isNumericExtW(const wchar_t* text, bool all, bool allowPoint, bool allowLeadingMinus)
{
    return isNumericExt(text, all, allowPoint, allowLeadingMinus);
}

int ovString_isDigitsA(const char* text, bool all)
{
    return classify(text, all, [](char c, size_t) { return isDigit(c); });
}

int ovString_isDigitsW(const wchar_t* text, bool all)
{
    return classify(text, all, [](wchar_t c, size_t) { return iswdigit(static_cast<wint_t>(c)) != 0; });
}

int ovString_isPrintable(const char* text, bool all)
{
    return classify(text, all, [](char c, size_t) {
        unsigned char b = static_cast<unsigned char>(c);
        // Bytes 128 to 254 count as printable.
        return !(b < 32 || b == 127 || b == 255);
    });
}

/* ---- changing texts ---- */

/* One replacement step from source (which may be output itself) into output, looking for
   the sought text from *from on; *from then moves past the replacement, so text already
   replaced is never searched again (a replacement holding the sought text in another case
   would otherwise be replaced without end). */
static int replaceStep(char* output, const char* source, const char* sought, const char* replacement, int outputSize,
                       bool caseSensitive, size_t* from)
{
    size_t ls = strlen(source), lsought = strlen(sought), lr = strlen(replacement);
    // The clamp keeps the search start from passing the terminator.
    const char* start = source + (*from < ls ? *from : ls);
    const char* hit = caseSensitive ? strstr(start, sought) : ovString_strNoCaseA(start, sought);
    // A hit means the source is at least as long as the sought text, so the subtraction cannot
    // wrap. The strict comparison leaves room for the terminator.
    if (hit && ls - lsought + lr < static_cast<size_t>(outputSize))
    {
        size_t before = static_cast<size_t>(hit - source);
        // The tail, terminator included, moves first: when source is output, a longer replacement
        // written earlier would overwrite it.
        memmove(output + before + lr, hit + lsought, ls - before - lsought + 1);
        memmove(output, source, before);
        memcpy(output + before, replacement, lr);
        *from = before + lr;
        return 0;
    }
    // With nothing replaced, the output still receives the source, cut to outputSize - 1
    // characters. In place there is nothing to copy, just the cut.
    if (output != source)
        ovString_copyNA(output, source, outputSize - 1);
    else if (outputSize > 0 && ls >= static_cast<size_t>(outputSize))
        output[outputSize - 1] = 0;
    return OV_ERROR;
}

int ovString_replace(char* output, const char* input, const char* sought, const char* replacement, int outputSize,
                     bool caseSensitive)
{
    if (!output || !input || !sought || !replacement)
        return OV_ERROR;
    /* a replacement that brings the sought text back is refused as before */
    bool same = caseSensitive ? strcmp(replacement, sought) == 0 : ovString_cmpNoCaseA(replacement, sought) == 0;
    // An empty sought text is refused here as well, because strstr finds it in every text.
    if (same || strstr(replacement, sought))
        return OV_ERROR;
    size_t from = 0;
    // The first step reads input and the later ones work in place on output. Replacing "," by "; "
    // in "a,b,c" leaves from at 3 after the first hit, then yields "a; b; c".
    if (replaceStep(output, input, sought, replacement, outputSize, caseSensitive, &from) != 0)
        return OV_ERROR;
    // The loop ends when no hit is left or the next replacement would not fit; the result is 0
    // either way, since one replacement was made.
    while (replaceStep(output, output, sought, replacement, outputSize, caseSensitive, &from) == 0)
        ;
    return 0;
}

template <class C> static int replaceChars(C* output, const C* input, const C* set, const C* replacement, bool control)
{
    if (!output || !input || !*input)
        return OV_ERROR;
    size_t len = lengthOf(input);
    size_t lr = replacement ? lengthOf(replacement) : 0;
    // The worst case replaces every character: "a/b" with a two-character replacement reserves 7.
    // The factor stays at least 1 because characters are kept when the replacement is empty.
    size_t need = (lr ? lr : 1) * len + 1;
    C local[769];
    // Building in scratch lets output be the same buffer as input even when the text grows.
    C* scratch = need <= 769 ? local : static_cast<C*>(dlmSystem_mdlMalloc(need * sizeof(C)));
    if (!scratch)
        return OV_ERROR;
    C* out = scratch;
    for (size_t i = 0; i < len; ++i)
    {
        C c = input[i];
        // As a signed char, a byte from 0x80 up would be negative and pass for a control
        // character.
        auto code = static_cast<std::make_unsigned_t<C>>(c);
        bool replace = (set && std::char_traits<C>::find(set, lengthOf(set), c)) || (control && (code < 32 || code == 127 || code == 255));
        if (!replace)
            *out++ = c;
        else if (lr)
            out = std::char_traits<C>::copy(out, replacement, lr) + lr;
    }
    *out = 0;
    // The output size is not known here; the caller must provide room for the grown text and its
    // terminator.
    std::char_traits<C>::copy(output, scratch, static_cast<size_t>(out - scratch) + 1);
    if (scratch != local)
        dlmSystem_mdlFree(scratch);
    return 0;
}

int ovString_replaceCharsA(char* output, const char* input, const char* set, const char* replacement, bool control)
{
    return replaceChars(output, input, set, replacement, control);
}

int ovString_replaceCharsW(wchar_t* output, const wchar_t* input, const wchar_t* set, const wchar_t* replacement, bool control)
{
    return replaceChars(output, input, set, replacement, control);
}

template <class C> static int spaceToUnderscore(C* text)
{
    if (!text || !*text)
        return OV_ERROR;
    // Tabs and other blanks are left alone.
    for (; *text; ++text)
        if (*text == ' ')
            *text = '_';
    return 0;
}

int ovString_spaceToUnderscoreA(char* text) { return spaceToUnderscore(text); }
int ovString_spaceToUnderscoreW(wchar_t* text) { return spaceToUnderscore(text); }

void ovString_TrimLeadingWhiteSpace(char* text)
{
    // The text must not be null. The move below includes the terminator.
    size_t skip = strspn(text, " \t");
    if (skip)
        memmove(text, text + skip, strlen(text + skip) + 1);
}

void ovString_TrimTrailingWhiteSpace(char* text)
{
    size_t len = strlen(text);
    while (len && isBlank(text[len - 1]))
        text[--len] = 0;
}

// Feet and inch marks become words, so 5'6" turns into 5ft6in and the result is 6. The output may
// need twice the input's length plus a terminator and must be a separate buffer, since writing can
// run ahead of reading.
int ovString_symbolsToAlpha(char* output, const char* input, int mode)
{
    if (!output || !input)
        return 0;
    char* out = output;
    for (; *input; ++input)
    {
        unsigned char b = static_cast<unsigned char>(*input);
        if (b == '\'')
            *out++ = 'f', *out++ = 't';
        else if (b == '"')
            *out++ = 'i', *out++ = 'n';
        else if (mode == 0 ? (b < 32 || b > 126) : (b < 32 || b == 127 || b == 255))
            *out++ = '?';
        else
            *out++ = *input;
    }
    *out = 0;
    return static_cast<int>(out - output);
}

// The output needs maxLength + 1 bytes. "abcdefgh" with maxLength 6 and no suffix is first cut to
// "abcdef", then its last three characters are overwritten, giving "abc...". Limits below 4 are
// refused and leave the output untouched.
int ovString_truncate(char* output, const char* input, const char* suffix, int maxLength)
{
    if (!output || !input || maxLength < 4)
        return 0;
    size_t max = static_cast<size_t>(maxLength);
    // The length is taken before the copy, because output may be input and the cut would hide that
    // the text was too long.
    size_t len = strlen(input);
    size_t count = len < max ? len : max;
    memmove(output, input, count);
    output[count] = 0;
    if (len > max)
    {
        const char* tail = suffix ? suffix : "...";
        size_t lt = strlen(tail);
        // A suffix longer than the limit is shortened to its first maxLength characters, which
        // then fill the whole result.
        if (lt > max)
            lt = max;
        memcpy(output + max - lt, tail, lt);
    }
    return static_cast<int>(strlen(output));
}

/* Characters 0x80 to 0x9F of Windows-1252; 0x81, 0x8D, 0x8F, 0x90 and 0x9D pass through. */
static const wchar_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

static bool fitsCp1252(wchar_t c)
{
    // These characters have the same number in Windows-1252 as in Unicode, so the table is needed
    // only for the rest.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    for (wchar_t h : kCp1252High)
        if (h == c)
            return true;
    return false;
}

unsigned char ovString_toCp1252(wchar_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    // The table index is the offset from 0x80: 0x2122 stands at index 25 and becomes byte 0x99.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    // A character without a counterpart becomes the same byte as a real question mark, so callers
    // that must tell them apart have to check beforehand.
    return '?';
}

wchar_t ovString_fromCp1252(unsigned char b)
{
    // The reverse of ovString_toCp1252 for every byte; 0x99 reads index 25 and gives 0x2122 again.
    return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : static_cast<wchar_t>(b);
}

void FilterNonANSIWChar(wchar_t* text)
{
    if (!text)
        return;
    // Characters are exchanged one for one in place, so the length does not change. Character 248
    // is replaced although fitsCp1252 accepts it.
    for (; *text; ++text)
        if (*text == 248 || !fitsCp1252(*text))
            *text = L'~';
}

// The lowering follows the C runtime's current locale.
wchar_t ovWChar_towlower(wint_t c)
{
    /* a 16-bit character: beyond that nothing is lowered */
    return c > 0xFFFF ? static_cast<wchar_t>(c) : static_cast<wchar_t>(towlower(c));
}
