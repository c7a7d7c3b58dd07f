/*
 * Edits zero-terminated texts in arrays the caller owns, with templates behind many of the TChar,
 * char and WChar entry points. Text is replaced in three ways: replaceString gathers the new text
 * in a heap block, qxString_replaceStringOnce shifts one replacement into place, and
 * qxString_replaceIterative repeats the latter until it fails. Their QX_ERROR also covers a text
 * in which nothing was found. The escapers chain character replacements in place, and
 * qxString_buildMailTo sends its fields through the HTML one before joining them.
 */
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include "mdlHeap.h"
#include "ovString.h"
#include "qxString.h"
#include "qxStringDynamic.h"
#include "qxStringMatch.h"
#include "qxTChar.h"

template <class C> static inline size_t lengthOf(const C* s) { return std::char_traits<C>::length(s); }

// n leaves out the terminator, so dest needs room for n + 1 characters: "abcdef" with n = 3 gives
// "abc" and returns 3. The arrays may overlap, since move is used.
template <class C> static size_t copyN(C* dest, const C* source, size_t n)
{
    if (!dest || !source)
        return 0;
    size_t len = 0;
    while (len < n && source[len])
        ++len;
    std::char_traits<C>::move(dest, source, len);
    dest[len] = 0;
    return len;
}

size_t qxString_copyN(TChar* dest, const TChar* source, size_t n) { return copyN(dest, source, n); }
size_t qxString_copyNA(char* dest, const char* source, size_t n) { return copyN(dest, source, n); }
size_t qxString_copyNW(WChar* dest, const WChar* source, size_t n) { return copyN(dest, source, n); }

// Adds up the hits of each set character in turn, so one listed twice counts twice: "aab" with the
// set "aa" gives 4.
template <class C> static size_t countChars(const C* text, const C* set)
{
    if (!text || !set)
        return 0;
    size_t count = 0;
    for (; *set; ++set)
        for (const C* p = text; *p; ++p)
            count += *p == *set;
    return count;
}

size_t qxString_countChars(const TChar* text, const TChar* set) { return countChars(text, set); }
size_t qxString_countCharsA(const char* text, const char* set) { return countChars(text, set); }

size_t qxString_countTrailingDigits(const TChar* text)
{
    if (!text)
        return 0;
    size_t len = lengthOf(text), count = 0;
    while (count < len && text[len - 1 - count] >= '0' && text[len - 1 - count] <= '9')
        ++count;
    return count;
}

size_t qxString_delete(TChar* text, int position, size_t n)
{
    if (!text || n == 0 || position < 0)
        return 0;
    size_t len = lengthOf(text), pos = static_cast<size_t>(position);
    if (pos >= len)
        return 0;
    // Clips the count to the text's end; the + 1 below takes the terminator along. "abcdef" with
    // position 2 and n = 3 becomes "abf".
    size_t k = n < len - pos ? n : len - pos;
    std::char_traits<TChar>::move(text + pos, text + pos + k, len - pos - k + 1);
    return k;
}

/* The text is lowered as qxTChar_strlwr lowers it, a set character as the C library's
   8-bit tolower does (codes up to 255 only). */
static inline TChar lowerText(TChar c)
{
#if QX_WIDE_TEXT
    return static_cast<TChar>(towlower(static_cast<wint_t>(c)));
#else
    return static_cast<TChar>(tolower(static_cast<unsigned char>(c)));
#endif
}

static inline TChar lowerSetChar(TChar c)
{
    // Made unsigned first, because a signed 8-bit character above 127 would reach tolower as a
    // negative number.
    auto u = static_cast<UInt32>(static_cast<std::make_unsigned_t<TChar>>(c));
    return u <= 255 ? static_cast<TChar>(tolower(static_cast<int>(u))) : c;
}

TChar* qxString_findChars(const TChar* text, const TChar* set, bool caseSensitive)
{
    if (!text || !set)
        return nullptr;
    /* the set's own order decides, not the leftmost match */
    for (; *set; ++set)
    {
        TChar sought = caseSensitive ? *set : lowerSetChar(*set);
        for (const TChar* p = text; *p; ++p)
            if ((caseSensitive ? *p : lowerText(*p)) == sought)
                return const_cast<TChar*>(p);
    }
    return nullptr;
}

static inline bool isBlank(TChar c) { return c == ' ' || c == '\t'; }

void qxString_TrimLeadingWhiteSpace(TChar* text)
{
    if (!text)
        return;
    size_t skip = 0;
    while (isBlank(text[skip]))
        ++skip;
    if (skip)
        std::char_traits<TChar>::move(text, text + skip, lengthOf(text + skip) + 1);
}

void qxString_TrimTrailingWhiteSpace(TChar* text)
{
    if (!text)
        return;
    size_t len = lengthOf(text);
    while (len && isBlank(text[len - 1]))
        text[--len] = 0;
}

template <class C> static int stripOuterQuotes(C* text)
{
    if (!text)
        return 0;
    size_t len = lengthOf(text), skip = 0;
    // Counts matching pairs from the outside in. The length test keeps a single quote from pairing
    // with itself and the unsigned difference from wrapping; ""a"" loses two pairs.
    while (len - 2 * skip >= 2 && text[skip] == '"' && text[len - 1 - skip] == '"')
        ++skip;
    if (skip)
    {
        std::char_traits<C>::move(text, text + skip, len - 2 * skip);
        text[len - 2 * skip] = 0;
    }
    return 0;
}

int qxString_stripOuterQuotes(TChar* text) { return stripOuterQuotes(text); }
int qxString_stripOuterQuotesA(char* text) { return stripOuterQuotes(text); }

int qxString_spaceToUnderscore(TChar* text)
{
#if QX_WIDE_TEXT
    return ovString_spaceToUnderscoreW(text);
#else
    return ovString_spaceToUnderscoreA(text);
#endif
}

int qxString_spaceToUnderscoreA(char* text) { return ovString_spaceToUnderscoreA(text); }

// The copy belongs to the caller and comes from dlmSystem_mdlMalloc, so it must be released with
// dlmSystem_mdlFree.
char* qxString_strdupA(const char* text)
{
    if (!text)
        return nullptr;
    size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(dlmSystem_mdlMalloc(n));
    if (copy)
        memcpy(copy, text, n);
    return copy;
}

// One character read can write two, so dest needs up to twice the source's length plus the
// terminator. It must be another array: in place, the second letter would overwrite a character
// not yet read. 5'6" becomes 5ft6in and returns 6.
size_t qxString_symbolsToAlpha(TChar* dest, const TChar* source, bool extended)
{
    if (!dest || !source)
        return 0;
    TChar* out = dest;
    for (; *source; ++source)
    {
        // Unsigned, so 8-bit codes above 127 are not taken for control codes below 32; with
        // extended they are kept, except 255.
        auto code = static_cast<std::make_unsigned_t<TChar>>(*source);
        if (code == '\'')
            *out++ = 'f', *out++ = 't';
        else if (code == '"')
            *out++ = 'i', *out++ = 'n';
        else if (extended ? (code < 32 || code == 127 || code == 255) : (code < 32 || code > 126))
            *out++ = '?';
        else
            *out++ = *source;
    }
    *out = 0;
    return static_cast<size_t>(out - dest);
}

int qxString_vsscanf(const char* text, const char* format, va_list args)
{
    return vsscanf(text, format, args);
}

/* ---- replacing ---- */

int qxString_replaceChars(TChar* dest, const TChar* source, const TChar* set, const TChar* replacement, bool control)
{
#if QX_WIDE_TEXT
    return ovString_replaceCharsW(dest, source, set, replacement, control);
#else
    return ovString_replaceCharsA(dest, source, set, replacement, control);
#endif
}

int qxString_replaceCharsA(char* dest, const char* source, const char* set, const char* replacement, bool control)
{
    return ovString_replaceCharsA(dest, source, set, replacement, control);
}

static inline const char* findText(const char* text, const char* sought, bool caseSensitive)
{
    return caseSensitive ? strstr(text, sought) : qxStringMatch_findAStringI(text, sought);
}

#if QX_WIDE_TEXT
static inline const WChar* findText(const WChar* text, const WChar* sought, bool caseSensitive)
{
    return caseSensitive ? wcsstr(text, sought) : qxStringMatch_findTStringI(text, sought);
}
#endif

template <class C>
static int replaceString(C* dest, const C* source, const C* sought, const C* replacement, size_t n, bool caseSensitive)
{
    if (!dest || !source || !sought || !replacement)
        return QX_ERROR;
    size_t ls = lengthOf(source), lf = lengthOf(sought), lr = lengthOf(replacement);
    // An empty sought text would divide by zero in the block size below and match without end.
    if (lf == 0 || ls < lf)
    {
        if (dest != source)
            copyN(dest, source, n);
        return QX_ERROR;
    }
    // Room for the worst case of ls / lf matches, each adding lr: lengths 6, 2 and 3 give 6 + 3 *
    // 4 + 1 = 19. The separate block lets dest be the source's array.
    C* block = static_cast<C*>(dlmSystem_mdlMalloc((ls + lr * (ls / lf + 1) + 1) * sizeof(C)));
    if (!block)
        return QX_ERROR;
    C* out = block;
    const C* pos = source;
    bool replaced = false;
    // Goes on behind the match in the source, so replacements are not searched again: "aaa" with
    // "a" to "aa" gives six characters.
    for (const C* hit; (hit = findText(pos, sought, caseSensitive)) != nullptr; pos = hit + lf)
    {
        out = std::char_traits<C>::copy(out, pos, static_cast<size_t>(hit - pos)) + (hit - pos);
        out = std::char_traits<C>::copy(out, replacement, lr) + lr;
        replaced = true;
    }
    std::char_traits<C>::copy(out, pos, lengthOf(pos) + 1);
    copyN(dest, block, n);
    dlmSystem_mdlFree(block);
    return replaced ? QX_SUCCESS : QX_ERROR;
}

int qxString_replaceString(TChar* dest, const TChar* source, const TChar* sought, const TChar* replacement, size_t n, bool caseSensitive)
{
    return replaceString(dest, source, sought, replacement, n, caseSensitive);
}

int qxString_replaceStringA(char* dest, const char* source, const char* sought, const char* replacement, size_t n, bool caseSensitive)
{
    return replaceString(dest, source, sought, replacement, n, caseSensitive);
}

int qxString_replaceStringOnce(TChar* dest, const TChar* source, const TChar* sought, const TChar* replacement, size_t n, bool caseSensitive)
{
    if (!dest || !source || !sought || !replacement)
        return QX_ERROR;
    size_t ls = lengthOf(source), lf = lengthOf(sought), lr = lengthOf(replacement);
    if (ls < lf)
        return QX_ERROR;
    const TChar* hit = findText(source, sought, caseSensitive);
    // The replacement is made only if the result stays shorter than n; otherwise the source is
    // copied unchanged.
    if (!hit || ls - lf + lr >= n)
    {
        copyN(dest, source, n);
        return QX_ERROR;
    }
    /* built in place: the destination may be the source's array */
    size_t before = static_cast<size_t>(hit - source);
    // The tail moves first, as a longer replacement would overwrite it in place. For "a-b" with
    // "-" to "--", "b" and the terminator go from index 2 to 3 before the replacement is written
    // at 1.
    std::char_traits<TChar>::move(dest + before + lr, hit + lf, ls - before - lf + 1);
    std::char_traits<TChar>::move(dest, source, before);
    std::char_traits<TChar>::copy(dest + before, replacement, lr);
    return QX_SUCCESS;
}

int qxString_replaceIterative(TChar* dest, const TChar* source, const TChar* sought, const TChar* replacement, size_t n, bool caseSensitive)
{
    if (!dest || !source || !sought || !replacement)
        return QX_ERROR;
    /* these would never end */
    bool same = caseSensitive ? qxTChar_strcmp(sought, replacement) == 0 : qxStringMatch_cmpNoCase(sought, replacement) == 0;
    // A replacement that holds the sought text brings it back on each pass, as "a" to "aa" would.
    if (same || !*sought || findText(replacement, sought, caseSensitive))
        return QX_ERROR;
    int first = qxString_replaceStringOnce(dest, source, sought, replacement, n, caseSensitive);
    if (first != QX_SUCCESS)
        return first;
    // Each pass searches from the start, so matches formed by earlier replacements count too: two
    // blanks to one turns three blanks into one, where qxString_replaceString leaves two. Ends
    // when nothing is found or the result would not fit.
    while (qxString_replaceStringOnce(dest, dest, sought, replacement, n, caseSensitive) == QX_SUCCESS)
        ;
    return QX_SUCCESS;
}

int qxString_escapeDos(TChar* text)
{
    if (!text)
        return 0;
    qxString_replaceChars(text, text, TEXT("%"), TEXT("%%"), false);
    qxString_replaceChars(text, text, TEXT("&"), TEXT("^&"), false);
    return 0;
}

int qxString_escapeHtml(TChar* text)
{
    if (!text)
        return 0;
    /* the ampersand first, so the entities written later keep theirs */
    static const TChar* const kEscapes[][2] = {
        {TEXT("&"), TEXT("&amp")}, {TEXT("'"), TEXT("%27")},  {TEXT("<"), TEXT("&lt")},
        {TEXT(">"), TEXT("&gt")},  {TEXT("\""), TEXT("%22")}, {TEXT("\\"), TEXT("%5c")},
        {TEXT("\r"), TEXT("%0d")}, {TEXT("\n"), TEXT("%0a")}, {TEXT(" "), TEXT("%20")}};
    // Each hit lengthens the text by two or three characters in place, so the caller's array needs
    // that room.
    for (const auto& e : kEscapes)
        qxString_replaceChars(text, text, e[0], e[1], false);
    return 0;
}

#define QX_MAILTO_FIELD 1024

static void addMailField(TChar** link, const TChar* key, const TChar* value, bool ampersand)
{
    /* an escaped character takes at most four */
    TChar escaped[4 * QX_MAILTO_FIELD];
    // Cutting the value to 1023 characters first bounds the escaped text at 4 * 1023 + 1 = 4093,
    // inside the array's 4096.
    copyN(escaped, value, QX_MAILTO_FIELD - 1);
    qxString_escapeHtml(escaped);
    // Holds the escaped field to 1023 characters as well: 400 blanks grow to 1200 and are cut.
    escaped[QX_MAILTO_FIELD - 1] = 0;
    qxStringDynamic_add(link, key);
    qxStringDynamic_add(link, escaped);
    if (ampersand)
        qxStringDynamic_add(link, TEXT("&"));
}

// Null fields are left out, and dest takes at most n characters and the terminator. The address a,
// subject "x y" and body b give mailto:a?subject=x%20y&body=b.
int qxString_buildMailTo(TChar* dest, size_t n, const TChar* to, const TChar* cc, const TChar* bcc, const TChar* subject, const TChar* body)
{
    if (!dest)
        return QX_ERROR;
    TChar* link = nullptr;
    if (to)
        addMailField(&link, TEXT("mailto:"), to, false);
    else
        qxStringDynamic_add(&link, TEXT("mailto:"));
    qxStringDynamic_add(&link, TEXT("?"));
    if (subject)
        addMailField(&link, TEXT("subject="), subject, true);
    if (cc)
        addMailField(&link, TEXT("cc="), cc, true);
    if (bcc)
        addMailField(&link, TEXT("bcc="), bcc, true);
    if (body)
        addMailField(&link, TEXT("body="), body, false);
    if (!link)
        return QX_ERROR;
    copyN(dest, static_cast<const TChar*>(link), n);
    qxStringDynamic_free(&link);
    return QX_SUCCESS;
}
