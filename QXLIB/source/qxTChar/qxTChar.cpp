/*
 * Gives the program one set of text functions over TChar, which QX_WIDE_TEXT makes wide or 8-bit
 * at build time. Wide formatting first rewrites a Windows-style format for glibc, then runs
 * vswprintf on a copy of the arguments; a cut text is measured again in a growing buffer. The
 * bounded, whole-or-nothing and string-returning forms build on those steps. Some sizes count the
 * terminator and others do not, so check a function's rule before passing it an array's length.
 * Tokenising, time and locale results live in per-thread or C library storage that a later call
 * can overwrite.
 */
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <cctype>
#include <string>
#include <type_traits>
#include "mdlCnv.h"
#include "mdlHeap.h"
#include "WString.h"
#include "ovString.h"
#include "qxString.h"
#include "qxTChar.h"
#include "winCrt.h"

/* ---- Windows format conventions for glibc's wide printf and scanf ---- */

static bool isFlagOrWidth(WChar c)
{
    return (c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'.' ||
           c == L'*' || c == L'\'';
}

/* Translates into out, which holds at least 2 * length + 1 characters. */
static void translateFormat(WChar* out, const WChar* in, bool scan)
{
    // In a wide Windows format %s means wide text, while glibc reads %s as 8-bit and needs %ls for
    // wide. So "%-10s" becomes "%-10ls", "%hs" becomes "%s" and "%S" becomes "%s". A two-character
    // "%s" grows to three, which stays within the doubled buffer.
    while (*in)
    {
        if (*in != L'%')
        {
            *out++ = *in++;
            continue;
        }
        *out++ = *in++;
        // "%%" is copied as a pair, so its second sign cannot start a conversion.
        if (*in == L'%')
        {
            *out++ = *in++;
            continue;
        }
        while (isFlagOrWidth(*in))
            *out++ = *in++;
        // The size letters are counted, not copied, because what is written depends on the
        // conversion after them; w counts as l.
        int shortCount = 0, longCount = 0;
        for (;;)
        {
            if (*in == L'h') { ++shortCount; ++in; }
            else if (*in == L'l' || *in == L'w') { ++longCount; ++in; }
            else break;
        }
        WChar conv = *in;
        bool textConv = conv == L's' || conv == L'c' || (scan && conv == L'[');
        bool otherWidth = conv == L'S' || conv == L'C';
        if (textConv || otherWidth)
        {
            /* wide unless h says 8-bit; %S and %C are 8-bit unless l says wide */
            bool wide = textConv ? shortCount == 0 : longCount > 0;
            if (wide)
                *out++ = L'l';
            *out++ = conv == L'S' ? L's' : conv == L'C' ? L'c' : conv;
            ++in;
            if (conv == L'[')
            {
                // In a scan set a ] directly after [ or [^ is a member and not the end, so it is
                // copied before the search for the closing bracket.
                if (*in == L'^')
                    *out++ = *in++;
                if (*in == L']')
                    *out++ = *in++;
                while (*in && *in != L']')
                    *out++ = *in++;
                if (*in)
                    *out++ = *in++;
            }
            continue;
        }
        // Other conversions get their size letters back, with w now written as l: "%wd" becomes
        // "%ld".
        for (int i = 0; i < shortCount; ++i) *out++ = L'h';
        for (int i = 0; i < longCount; ++i) *out++ = L'l';
        // The format may end right after a percent sign; the terminator must not be stepped over.
        if (*in)
            *out++ = *in++;
    }
    *out = 0;
}

// The result may point into f itself, so f must outlive its use and be handed to
// qxTChar_wformatClose afterwards. Null comes back for a null format or a failed allocation.
const WChar* qxTChar_wformatOpen(QXTCHAR_WFORMAT* f, const WChar* format, bool scan)
{
    f->heap = nullptr;
    f->text = format;
    // Without a percent sign there is nothing to translate, and the caller's own format is used
    // directly.
    if (!format || !wcschr(format, L'%'))
        return format;
    // The bound translateFormat asks for: a format of 10 characters needs room for 21.
    size_t need = 2 * wcslen(format) + 1;
    WChar* out = f->local;
    if (need > QXTCHAR_WFORMAT_LOCAL)
    {
        f->heap = static_cast<WChar*>(dlmSystem_mdlMalloc(need * sizeof(WChar)));
        if (!f->heap)
            return f->text = nullptr;
        out = f->heap;
    }
    translateFormat(out, format, scan);
    return f->text = out;
}

void qxTChar_wformatClose(QXTCHAR_WFORMAT* f)
{
    if (f->heap)
        dlmSystem_mdlFree(f->heap);
    // Clearing the pointer makes a second close harmless.
    f->heap = nullptr;
}

/* ---- wide formatting over glibc's vswprintf ---- */

/* vswprintf with a translated format; a cut text is terminated and flagged. */
static int formatW(WChar* dest, size_t size, const WChar* format, va_list args, bool* cut)
{
    // Working on a copy leaves args usable, so callers can format the same arguments again after a
    // cut.
    va_list copy;
    va_copy(copy, args);
    errno = 0;
    // vswprintf returns a negative value both for a short buffer and for a real failure, so errno,
    // cleared just before, has to tell them apart. size must be at least 1, since both failure
    // paths write a terminator.
    int r = vswprintf(dest, size, format, copy);
    va_end(copy);
    *cut = false;
    if (r >= 0)
        return r;
    *cut = errno != EILSEQ && errno != EINVAL && errno != EOVERFLOW;
    if (*cut)
        dest[size - 1] = 0;
    else
        dest[0] = 0;
    return -1;
}

// Finds the length of the whole text by really formatting it, because vswprintf has no counting
// mode like vsnprintf with a null buffer. The format must already be translated. The text is
// thrown away.
static int countW(const WChar* format, va_list args)
{
    WChar local[1024];
    WChar* buf = local;
    size_t size = 1024;
    int r;
    for (;;)
    {
        bool cut;
        r = formatW(buf, size, format, args, &cut);
        // Stops on success or on a failure that more room cannot cure. Sizes run 1024, 8192, 65536
        // and so on; at 268435456 the limit is passed and no larger buffer is tried.
        if (r >= 0 || !cut || size > INT_MAX / 8)
            break;
        size *= 8;
        if (buf != local)
            dlmSystem_mdlFree(buf);
        buf = static_cast<WChar*>(dlmSystem_mdlMalloc(size * sizeof(WChar)));
        if (!buf)
            return -1;
    }
    if (buf != local)
        dlmSystem_mdlFree(buf);
    return r;
}

// size counts the terminator. A text that does not fit gives -1, not the needed length; use
// qxTChar_vscprintfW for that.
int qxTChar_vswprintfW(WChar* dest, size_t size, const WChar* format, va_list args)
{
    if (!dest || !format || size == 0)
        return -1;
    QXTCHAR_WFORMAT f;
    const WChar* glibcFormat = qxTChar_wformatOpen(&f, format, false);
    bool cut;
    int r = glibcFormat ? formatW(dest, size, glibcFormat, args, &cut) : -1;
    qxTChar_wformatClose(&f);
    return r;
}

int qxTChar_vscprintfW(const WChar* format, va_list args)
{
    QXTCHAR_WFORMAT f;
    const WChar* glibcFormat = qxTChar_wformatOpen(&f, format, false);
    int r = glibcFormat ? countW(glibcFormat, args) : -1;
    qxTChar_wformatClose(&f);
    return r;
}

/* The bounded-formatting rules: at most n characters, terminated at n; a cut text
   reports the length the whole text needs. */
static inline int boundedFormat(WChar* dest, size_t n, const WChar* format, va_list args)
{
    // n leaves out the terminator, so dest must hold n + 1 characters. With n = 3 and the text
    // "hello", dest[3] is set to 0 and the result is 5, so a result above n tells the caller the
    // text was cut.
    if (n == 0)
        return -1;
    QXTCHAR_WFORMAT f;
    const WChar* glibcFormat = qxTChar_wformatOpen(&f, format, false);
    // No close is needed here: a null result leaves no heap block in f.
    if (!glibcFormat)
        return -1;
    bool cut;
    int r = formatW(dest, n + 1, glibcFormat, args, &cut);
    if (r < 0 && cut)
        r = countW(glibcFormat, args);
    qxTChar_wformatClose(&f);
    return r;
}

static inline int boundedFormat(char* dest, size_t n, const char* format, va_list args)
{
    if (n == 0)
        return -1;
    // vsnprintf already reports the whole length of a cut text. It uses up args, unlike the wide
    // form, so portable callers must copy the list before a second pass.
    return vsnprintf(dest, n + 1, format, args);
}

static inline int countFormat(const WChar* format, va_list args) { return qxTChar_vscprintfW(format, args); }

static inline int countFormat(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int r = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    return r;
}

/* ---- C library overloads for the two character widths ---- */

static inline size_t cLen(const char* s) { return strlen(s); }
static inline size_t cLen(const WChar* s) { return wcslen(s); }
static inline int cCmp(const char* a, const char* b) { return strcmp(a, b); }
static inline int cCmp(const WChar* a, const WChar* b) { return wcscmp(a, b); }
static inline int cCmpI(const char* a, const char* b) { return _stricmp(a, b); }
static inline int cCmpI(const WChar* a, const WChar* b) { return _wcsicmp(a, b); }
static inline int cNCmp(const char* a, const char* b, size_t n) { return strncmp(a, b, n); }
static inline int cNCmp(const WChar* a, const WChar* b, size_t n) { return wcsncmp(a, b, n); }
// The cast to unsigned char is required: tolower is undefined for negative values other than EOF,
// and char may be signed.
static inline char cLower(char c) { return static_cast<char>(tolower(static_cast<unsigned char>(c))); }
static inline WChar cLower(WChar c) { return static_cast<WChar>(towlower(static_cast<wint_t>(c))); }
static inline char cUpper(char c) { return static_cast<char>(toupper(static_cast<unsigned char>(c))); }
static inline WChar cUpper(WChar c) { return static_cast<WChar>(towupper(static_cast<wint_t>(c))); }

/* ---- numbers ---- */

#if QX_WIDE_TEXT
double qxTChar_atof(const TChar* text) { return wcstod(text, nullptr); }
// These number readers need a non-null text. Reading stops at the first character that does not
// belong to the number, and a text without one gives 0.
int qxTChar_atoi(const TChar* text) { return static_cast<int>(wcstol(text, nullptr, 10)); }
Int32 qxTChar_atol(const TChar* text) { return static_cast<Int32>(wcstol(text, nullptr, 10)); }
Int64 qxTChar_atoi64(const TChar* text) { return wcstoll(text, nullptr, 10); }
long qxTChar_strtol(const TChar* text, TChar** end, int base) { return wcstol(text, end, base); }
unsigned long qxTChar_strtoul(const TChar* text, TChar** end, int base) { return wcstoul(text, end, base); }
#else
double qxTChar_atof(const TChar* text) { return atof(text); }
int qxTChar_atoi(const TChar* text) { return atoi(text); }
Int32 qxTChar_atol(const TChar* text) { return static_cast<Int32>(atol(text)); }
Int64 qxTChar_atoi64(const TChar* text) { return atoll(text); }
long qxTChar_strtol(const TChar* text, TChar** end, int base) { return strtol(text, end, base); }
unsigned long qxTChar_strtoul(const TChar* text, TChar** end, int base) { return strtoul(text, end, base); }
#endif
int qxTChar_toi(const TChar* text) { return qxTChar_atoi(text); }

/* ---- strings ---- */

size_t qxTChar_strlen(const TChar* text)
{
    // Null counts as an empty text here, unlike in the search functions below, which pass their
    // pointers straight on.
    return text ? cLen(text) : 0;
}

TChar* qxTChar_strcpy(TChar* dest, const TChar* source)
{
    if (!dest || !source)
        return nullptr;
    // The + 1 takes the terminator along. The two ranges must not overlap.
    std::char_traits<TChar>::copy(dest, source, cLen(source) + 1);
    return dest;
}

TChar* qxTChar_strcat(TChar* dest, const TChar* source)
{
    if (!dest || !source)
        return nullptr;
    std::char_traits<TChar>::copy(dest + cLen(dest), source, cLen(source) + 1);
    return dest;
}

// Follows the C rule: a shorter source is padded with zeros up to n, and a source of n or more
// characters leaves dest without a terminator.
TChar* qxTChar_strncpy(TChar* dest, const TChar* source, size_t n)
{
    if (!dest || !source)
        return nullptr;
#if QX_WIDE_TEXT
    return wcsncpy(dest, source, n);
#else
    return strncpy(dest, source, n);
#endif
}

// n limits the characters taken from source, not the size of dest, which needs its present length
// plus n plus 1.
TChar* qxTChar_strncat(TChar* dest, const TChar* source, size_t n)
{
#if QX_WIDE_TEXT
    return wcsncat(dest, source, n);
#else
    return strncat(dest, source, n);
#endif
}

size_t qxTChar_copyN(TChar* dest, const TChar* source, size_t n)
{
    return qxString_copyN(dest, source, n);
}

template <class C> static int copyWhole(C* dest, size_t size, const C* source)
{
    if (!dest || !source || size == 0)
        return QX_ERROR;
    // The scan stops at size, so a source without a terminator is not read beyond that. With size
    // 4, "abc" ends at 3 and is copied, while "abcd" reaches 4 and is refused with dest untouched.
    size_t len = 0;
    while (len < size && source[len])
        ++len;
    if (len == size)
        return QX_ERROR;
    // move rather than copy, so source may overlap dest.
    std::char_traits<C>::move(dest, source, len + 1);
    return QX_SUCCESS;
}

int qxTChar_copyWhole(TChar* dest, size_t size, const TChar* source) { return copyWhole(dest, size, source); }
int qxTChar_copyWholeA(char* dest, size_t size, const char* source) { return copyWhole(dest, size, source); }
int qxTChar_copyWholeW(WChar* dest, size_t size, const WChar* source) { return copyWhole(dest, size, source); }

int qxTChar_strcmp(const TChar* a, const TChar* b)
{
    // A null argument gives 0, the same as equal texts, so callers that must tell them apart have
    // to test for null first.
    return a && b ? cCmp(a, b) : 0;
}

int qxTChar_wcscmp(const TChar* a, const WChar* b)
{
    if (!a || !b)
        return 0;
#if QX_WIDE_TEXT
    return wcscmp(a, b);
#else
    WString wide;
    // The 8-bit text is widened first so that both sides are compared as wide characters.
    wide.AssignA(a);
    return wcscmp(wide.c_str(), b);
#endif
}

int qxTChar_strcmpi(const TChar* a, const TChar* b)
{
    return a && b ? cCmpI(a, b) : 0;
}

int qxTChar_strncmp(const TChar* a, const TChar* b, size_t n)
{
    return a && b ? cNCmp(a, b, n) : 0;
}

TChar* qxTChar_strchr(const TChar* text, TChar c)
{
#if QX_WIDE_TEXT
    return const_cast<TChar*>(wcschr(text, c));
#else
    return const_cast<TChar*>(strchr(text, c));
#endif
}

TChar* qxTChar_strrchr(const TChar* text, TChar c)
{
#if QX_WIDE_TEXT
    return const_cast<TChar*>(wcsrchr(text, c));
#else
    return const_cast<TChar*>(strrchr(text, c));
#endif
}

TChar* qxTChar_strstr(const TChar* text, const TChar* sought)
{
#if QX_WIDE_TEXT
    return const_cast<TChar*>(wcsstr(text, sought));
#else
    return const_cast<TChar*>(strstr(text, sought));
#endif
}

size_t qxTChar_strspn(const TChar* text, const TChar* set)
{
#if QX_WIDE_TEXT
    return wcsspn(text, set);
#else
    return strspn(text, set);
#endif
}

size_t qxTChar_strcspn(const TChar* text, const TChar* set)
{
#if QX_WIDE_TEXT
    return wcscspn(text, set);
#else
    return strcspn(text, set);
#endif
}

// Pass the text on the first call and null on the following ones. Delimiters in the text are
// overwritten with terminators, and a thread can walk one text at a time.
TChar* qxTChar_strtok(TChar* text, const TChar* delimiters)
{
#if QX_WIDE_TEXT
    /* the two-argument form: the position is kept per thread */
    static thread_local TChar* position = nullptr;
    return wcstok(text, delimiters, &position);
#else
    return strtok(text, delimiters);
#endif
}

TChar* qxTChar_strlwr(TChar* text)
{
    for (TChar* p = text; *p; ++p)
        *p = cLower(*p);
    return text;
}

TChar* qxTChar_strupr(TChar* text)
{
    for (TChar* p = text; *p; ++p)
        *p = cUpper(*p);
    return text;
}

// The copy comes from dlmSystem_mdlMalloc and belongs to the caller, who releases it with
// dlmSystem_mdlFree. Null for a null text or a failed allocation.
TChar* qxTChar_strdup(const TChar* text)
{
    if (!text)
        return nullptr;
    size_t n = cLen(text) + 1;
    TChar* copy = static_cast<TChar*>(dlmSystem_mdlMalloc(n * sizeof(TChar)));
    if (copy)
        std::char_traits<TChar>::copy(copy, text, n);
    return copy;
}

WChar* qxTChar_wcsdup(const WChar* text)
{
    return text ? dlmSystem_wcsdup(text) : nullptr;
}

TChar* qxTChar_memcpy(TChar* dest, const TChar* source, size_t n)
{
    // n counts characters, hence the multiplication; qxTChar_memclr counts the same way.
    std::memcpy(dest, source, n * sizeof(TChar));
    return dest;
}

TChar* qxTChar_memset(TChar* dest, TChar c, size_t n)
{
    std::char_traits<TChar>::assign(dest, n, c);
    return dest;
}

void qxTChar_memclr(TChar* dest, size_t n)
{
    std::memset(dest, 0, n * sizeof(TChar));
}

/* ---- formatting ---- */

int qxTChar_vsprintf(TChar* dest, const TChar* format, va_list args)
{
#if QX_WIDE_TEXT
    /* no limit: the caller's array holds the text */
    return qxTChar_vswprintfW(dest, INT_MAX, format, args);
#else
    return vsprintf(dest, format, args);
#endif
}

// dest must hold n + 1 characters, as the terminator comes on top of n. Bad arguments give 0,
// whereas qxTChar_vsnprintf gives -1 for n = 0.
int qxTChar_snprintf(TChar* dest, size_t n, const TChar* format, ...)
{
    if (!dest || !format || n == 0)
        return 0;
    va_list args;
    va_start(args, format);
    int r = qxTChar_vsnprintf(dest, n, format, args);
    va_end(args);
    return r;
}

int qxTChar_vsnprintf(TChar* dest, size_t n, const TChar* format, va_list args)
{
    return boundedFormat(dest, n, format, args);
}

// Here size counts the terminator, one more than n means in qxTChar_vsnprintf.
int qxTChar_vsnprintfA(char* dest, size_t size, const char* format, va_list args)
{
    return vsnprintf(dest, size, format, args);
}

// Writes the whole text or leaves dest empty. With size 4, "abc" returns 3 and is kept; "abcd"
// returns 4, which is not below size, so dest is emptied and QX_ERROR returned.
int qxTChar_formatWhole(TChar* dest, size_t size, const TChar* format, ...)
{
    if (!dest || size == 0)
        return QX_ERROR;
    if (!format)
        return dest[0] = 0, QX_ERROR;
    va_list args;
    va_start(args, format);
    /* room for the terminator alone: only an empty text fits */
    int r = size > 1 ? boundedFormat(dest, size - 1, format, args) : countFormat(format, args);
    va_end(args);
    if (r < 0 || static_cast<size_t>(r) >= size)
        return dest[0] = 0, QX_ERROR;
    // Needed when size is 1: countFormat has written nothing into dest.
    dest[r] = 0;
    return QX_SUCCESS;
}

int qxTChar_formatWholeW(WChar* dest, size_t size, const WChar* format, ...)
{
    if (!dest || size == 0)
        return QX_ERROR;
    va_list args;
    va_start(args, format);
    int r = qxTChar_vswprintfW(dest, size, format, args);
    va_end(args);
    // A cut text arrives here as -1 too, so a partly written text is not left behind.
    if (r < 0)
        return dest[0] = 0, QX_ERROR;
    return QX_SUCCESS;
}

std::basic_string<TChar> qxTChar_vformatString(const TChar* format, va_list args)
{
    if (!format)
        return {};
    va_list copy;
    // The arguments are walked twice, once to count and once to write, and the 8-bit writer uses
    // up its list.
    va_copy(copy, args);
    const int n = countFormat(format, copy);
    va_end(copy);
    if (n < 0)
        return {};
    std::basic_string<TChar> text(static_cast<size_t>(n), TChar(0));
    // The string is made exactly n long, and the terminator lands on the string's own. A second
    // pass with a different length gives an empty string.
    if (n > 0 && boundedFormat(text.data(), text.size(), format, args) != n)
        return {};
    return text;
}

// An empty result can mean a failure as well as an empty text.
std::basic_string<TChar> qxTChar_formatString(const TChar* format, ...)
{
    va_list args;
    va_start(args, format);
    std::basic_string<TChar> text = qxTChar_vformatString(format, args);
    va_end(args);
    return text;
}

int qxTChar_scprintf(const TChar* format, ...)
{
    if (!format)
        return -1;
    va_list args;
    va_start(args, format);
    int r = countFormat(format, args);
    va_end(args);
    return r;
}

int qxTChar_vscprintf(const TChar* format, va_list args)
{
    return countFormat(format, args);
}

int qxTChar_vscprintfA(const char* format, va_list args)
{
    return countFormat(format, args);
}

int qxTChar_printf(const TChar* format, ...)
{
    va_list args;
    va_start(args, format);
#if QX_WIDE_TEXT
    /* written as bytes, so the result does not depend on the stream's orientation */
    WChar local[512];
    WChar* text = local;
    int r = boundedFormat(local, 511, format, args);
    // 511 characters and the terminator fill the local array; a larger result is the length
    // needed, so the text is formatted again on the heap. args can be reused because formatW works
    // on a copy.
    if (r > 511)
    {
        text = static_cast<WChar*>(dlmSystem_mdlMalloc((static_cast<size_t>(r) + 1) * sizeof(WChar)));
        r = text ? boundedFormat(text, static_cast<size_t>(r), format, args) : -1;
    }
    if (r >= 0)
        fputs(AString(text).c_str(), stdout);
    if (text != local)
        dlmSystem_mdlFree(text);
#else
    int r = vprintf(format, args);
#endif
    va_end(args);
    return r;
}

int qxTChar_sscanf(const TChar* text, const TChar* format, ...)
{
    if (!text)
        return 0;
    va_list args;
    va_start(args, format);
#if QX_WIDE_TEXT
    QXTCHAR_WFORMAT f;
    const WChar* glibcFormat = qxTChar_wformatOpen(&f, format, true);
    // EOF also stands for a format that could not be opened, while a null text gives 0.
    int r = glibcFormat ? vswscanf(text, glibcFormat, args) : EOF;
    qxTChar_wformatClose(&f);
#else
    int r = vsscanf(text, format, args);
#endif
    va_end(args);
    return r;
}

// size counts the terminator, and 0 means no limit. The result is the length of the whole text
// even when dest holds less: 10 characters into size 8 leave 7 bytes and a terminator, and return
// 10.
int qxTChar_vsprintfToA(char* dest, size_t size, const TChar* format, va_list args)
{
    if (!dest)
        return 0;
#if QX_WIDE_TEXT
    WChar local[512];
    WChar* text = local;
    int r = boundedFormat(local, 511, format, args);
    if (r >= 512)
    {
        text = static_cast<WChar*>(dlmSystem_mdlMalloc((r + 1) * sizeof(WChar)));
        if (!text)
            return r;
        r = boundedFormat(text, r, format, args);
    }
    if (r > 0)
    {
        // qxTChar_tombs writes no terminator when it fills its limit, so one byte is held back and
        // set below. Without a limit it terminates the text itself.
        size_t written = qxTChar_tombs(dest, text, size ? size - 1 : SIZE_MAX);
        if (written == static_cast<size_t>(-1))
            dest[0] = 0;
        else if (size)
            dest[written] = 0;
    }
    else
        dest[0] = 0;
    if (text != local)
        dlmSystem_mdlFree(text);
    return r;
#else
    int r = size ? boundedFormat(dest, size - 1, format, args) : vsprintf(dest, format, args);
    if (r <= 0)
        dest[0] = 0;
    return r;
#endif
}

// n counts the terminator. 0 means the text did not fit, was empty, or an exception was caught;
// dest should not be read then.
size_t qxTChar_strftime(TChar* dest, size_t n, const TChar* format, const struct tm* time)
{
    try
    {
#if QX_WIDE_TEXT
        return wcsftime(dest, n, format, time);
#else
        return strftime(dest, n, format, time);
#endif
    }
    catch (...)
    {
        return 0;
    }
}

TChar* qxTChar_ctime(const Int64* time)
{
    time_t t = static_cast<time_t>(*time);
    char* text = ctime(&t);
#if QX_WIDE_TEXT
    /* the C runtime's fixed form is ASCII */
    static thread_local WChar wide[64];
    if (!text)
        return nullptr;
    size_t n = 0;
    // Stops at 63 so that the terminator still fits. The array is reused by the next call on the
    // same thread, so a caller who keeps the text must copy it.
    for (; text[n] && n < 63; ++n)
        wide[n] = WChar(static_cast<unsigned char>(text[n]));
    wide[n] = 0;
    return wide;
#else
    return text;
#endif
}

TChar* qxTChar_fgets(TChar* dest, int n, FILE* stream)
{
#if QX_WIDE_TEXT
    // n counts the terminator. Reading through the wide function also makes a stream without an
    // orientation a wide one.
    return fgetws(dest, n, stream);
#else
    return fgets(dest, n, stream);
#endif
}

int qxTChar_fputs(const TChar* text, FILE* stream)
{
#if QX_WIDE_TEXT
    return fputws(text, stream);
#else
    return fputs(text, stream);
#endif
}

/* The C runtime's locale for text only: a query of any category, or a change of sorting,
   dates or money. Character conversions and numbers are never the locale's in the product
   (8-bit text is Windows-1252, numbers are written with a point), so a change of LC_CTYPE,
   LC_NUMERIC or LC_ALL is refused with null. */
const TChar* qxTChar_setlocale(int category, const TChar* locale)
{
    std::wstring name;
    if (locale)
        for (const TChar* c = locale; *c; ++c)
            name += WChar(static_cast<std::make_unsigned_t<TChar>>(*c));
    const wchar_t* result = nullptr;
    if (!locale)
        result = _wsetlocale(category, nullptr);
    else if (category == LC_COLLATE)
        result = _wsetlocale(LC_COLLATE, name.c_str());
    else if (category == LC_TIME)
        result = _wsetlocale(LC_TIME, name.c_str());
    else if (category == LC_MONETARY)
        result = _wsetlocale(LC_MONETARY, name.c_str());
    if (!result)
        return nullptr;
    // The answer is held per thread and stays valid until the next successful call there.
    static thread_local std::basic_string<TChar> answer;
    answer.clear();
    for (const wchar_t* c = result; *c; ++c)
        answer += TChar(*c);   /* locale names are ASCII */
    return answer.c_str();
}

/* ---- width conversions ---- */

/* n lowered so that a whole source converts with its terminator. */
#if !QX_WIDE_TEXT
static size_t copyLowered(char* dest, const char* source, size_t n)
{
    size_t len = strlen(source);
    // For "abc", n = 10 copies four bytes with the terminator and returns 3; n = 3 copies three
    // bytes without one and also returns 3. Callers tell the cases apart by comparing the result
    // with n.
    size_t count = n > len ? len + 1 : n;
    std::memcpy(dest, source, count);
    return count > len ? len : count;
}
#endif

/* 8-bit text is Windows-1252 (the stored fields' code page), never the C runtime's locale. */
size_t qxTChar_frommbs(TChar* dest, const char* source, size_t n)
{
    if (!dest || !source || n == 0)
        return 0;
#if QX_WIDE_TEXT
    const size_t len = strlen(source);
    const size_t count = n > len ? len : n;
    for (size_t i = 0; i < count; ++i)
        dest[i] = ovString_fromCp1252(static_cast<unsigned char>(source[i]));
    // Terminated only when there is room left: a source of n or more characters fills dest without
    // a terminator.
    if (count < n)
        dest[count] = 0;
    return count;
#else
    return copyLowered(dest, source, n);
#endif
}

// The reverse of qxTChar_frommbs with the same rule: the result leaves out the terminator, and a
// result equal to n means none was written.
size_t qxTChar_tombs(char* dest, const TChar* source, size_t n)
{
    if (!dest || !source || n == 0)
        return 0;
#if QX_WIDE_TEXT
    /* one byte a character, '?' for one Windows-1252 lacks */
    const size_t len = wcslen(source);
    const size_t count = n > len ? len : n;
    for (size_t i = 0; i < count; ++i)
        dest[i] = static_cast<char>(ovString_toCp1252(source[i]));
    if (count < n)
        dest[count] = 0;
    return count;
#else
    return copyLowered(dest, source, n);
#endif
}

/* The copyN rule across widths. */
#if QX_WIDE_TEXT
static size_t copyAcross(WChar* dest, const WChar* source, size_t n)
{
    return qxTChar_copyN(dest, source, n);
}
#else
static size_t copyAcross(char* dest, const WChar* source, size_t n)
{
    // The host's converter counts the terminator in both its size and its result, while n and the
    // returned length leave it out; hence + 1 going in and - 1 coming back. dest must hold n + 1
    // characters.
    int r = mdlCnv_convertUnicodeToMultibyte(source, -1, dest, n + 1 > INT_MAX ? INT_MAX : static_cast<int>(n + 1));
    return r > 0 ? static_cast<size_t>(r - 1) : 0;
}

static size_t copyAcross(WChar* dest, const char* source, size_t n)
{
    int r = mdlCnv_convertMultibyteToUnicode(source, -1, dest, n + 1 > INT_MAX ? INT_MAX : static_cast<int>(n + 1));
    return r > 0 ? static_cast<size_t>(r - 1) : 0;
}
#endif

size_t qxTChar_fromwcs(TChar* dest, const WChar* source, size_t n)
{
    return dest && source && n ? copyAcross(dest, source, n) : 0;
}

size_t qxTChar_towcs(WChar* dest, const TChar* source, size_t n)
{
    return dest && source && n ? copyAcross(dest, source, n) : 0;
}

size_t qxTChar_fromMSWideChar(TChar* dest, const MSWideChar* source, size_t n)
{
    return dest && source ? copyAcross(dest, source, n) : 0;
}

size_t qxTChar_toMSWideChar(MSWideChar* dest, const TChar* source, size_t n)
{
    return dest && source ? copyAcross(dest, source, n) : 0;
}

#if !QX_WIDE_TEXT
/* 8-bit text through the host's wide form and back, as the host converts it. */
static int hostRecode(char* dest, const char* source, int n)
{
    WString wide;
    wide.AssignA(source);
    return mdlCnv_convertUnicodeToMultibyte(wide.c_str(), -1, dest, n);
}
#endif

// n and the result follow the host's converter and include the terminator, unlike the lengths of
// the conversions above.
int qxTChar_fromUTF8(TChar* dest, const char* source, int n)
{
#if QX_WIDE_TEXT
    return mdlCnv_convertMultibyteToUnicode(source, -1, dest, n);
#else
    return hostRecode(dest, source, n);
#endif
}

int qxTChar_toUTF8(char* dest, const TChar* source, int n)
{
#if QX_WIDE_TEXT
    return mdlCnv_convertUnicodeToMultibyte(source, -1, dest, n);
#else
    return hostRecode(dest, source, n);
#endif
}

// size leaves out the terminator, so dest must hold size + 1 characters and already contain a
// terminated text. A text that already reaches size is cut there.
int qxTChar_catSizedV(TChar* dest, size_t size, size_t /*ignored*/, const TChar* format, ...)
{
    size_t len = cLen(dest);
    if (len >= size)
    {
        dest[size] = 0;
        return static_cast<int>(size);
    }
    va_list args;
    va_start(args, format);
#if QX_WIDE_TEXT
    // With size 10 and 4 characters present, 7 places remain: six characters and the terminator at
    // index 10.
    qxTChar_vswprintfW(dest + len, size - len + 1, format, args);
#else
    vsnprintf(dest + len, size - len + 1, format, args);
#endif
    va_end(args);
    // The length is measured again because the formatter's own result is -1 or the uncut length
    // when the text did not fit.
    return static_cast<int>(len + cLen(dest + len));
}
