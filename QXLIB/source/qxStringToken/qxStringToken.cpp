/*
 * Cuts one token or field off the front of a text, and writes texts back out as quoted fields. The
 * reader calls return how many input characters they used, so a caller walks a line by advancing
 * that far and calling again; no state is kept between calls. The plain readers go straight to a
 * library tokenizer, while the quote-aware ones share one template that tries a strictly quoted
 * field first and falls back to a tolerant character scan. The field writers work on a temporary
 * string and copy it out last, which lets their output overwrite their input.
 */
#include <cctype>
#include <cstring>
#include <cwctype>
#include <cwchar>
#include <memory>
#include <string>
#include "mdlHeap.h"
#include "ovStringList.h"
#include "qxString.h"
#include "qxStringDynamic.h"
#include "qxStringToken.h"

namespace {

// One name for length, find, move and copy in both character widths; move accepts overlapping
// ranges, copy does not.
template <class C> using Traits = std::char_traits<C>;

// A null set counts as empty, so callers may leave out any set. The terminator is a member of no
// set.
template <class C> bool inSet(C c, const C* set)
{
    if (!set || !c)
        return false;
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}

/* A working copy: on the stack up to N characters, on the heap above. */
template <class C, size_t N> class Scratch
{
public:
    // n includes the terminator, so with N = 800 a text of up to 799 characters needs no heap
    // allocation.
    explicit Scratch(size_t n) : p_(n <= N ? stack_ : (heap_ = std::make_unique<C[]>(n)).get()) {}
    C* get() { return p_; }

private:
    C                    stack_[N];
    std::unique_ptr<C[]> heap_;
    // Must stay declared after heap_. Members are initialised in declaration order, and the
    // constructor assigns heap_ while it initialises p_; with the order reversed, heap_ would be
    // set up afterwards and lose the buffer.
    C*                   p_;
};

/* The simple reader is the maker library's tokenizer without quotes (writes never run
   ahead of reads, so the output may be the input itself). */
int simpleToken(wchar_t* out, const wchar_t* in, const wchar_t* skip, const wchar_t* trim, const wchar_t* remove,
                const wchar_t* separators, const wchar_t* stop, int count)
{
    return ovString_getTokenSizedW(out, in, skip, trim, remove, separators, stop, count);
}

int simpleToken(char* out, const char* in, const char* skip, const char* trim, const char* remove,
                const char* separators, const char* stop, int count)
{
    return ovString_getTokenSizedA(out, in, skip, trim, remove, separators, stop, count);
}

// The result counts consumed input, not token length: quotes, dropped characters and the separator
// are included, and a token cut by count still consumes its whole field. A separator that ends the
// input is used up with the field before it, so the next call sees an empty text and returns 0
// rather than one more empty field.
template <class C>
int csvToken(C* out, const C* in, const C* skip, const C* trim, const C* remove, const C* separators,
             const C* stop, const C* quote, int count)
{
    // When out is the input itself, clearing it here would erase the text before it is read.
    if (out && out != in)
        out[0] = 0;
    if (!in || !*in)
        return 0;
    const size_t len = Traits<C>::length(in);
    Scratch<C, 800> field(len + 1);   /* the token, built apart so that out may be in */
    C* t = field.get();
    size_t tl = 0;
    const C Q = quote ? quote[0] : C(0);
    size_t used = len;

    // If everything is in the skip set, start reaches len, no branch below finds a character, and
    // the result is an empty token with the whole input used.
    size_t start = 0;
    while (start < len && inSet(in[start], skip))
        ++start;
    // This is the end of the whole input, not of the current field. Blanks before a separator
    // further left are cut later, once the token has been collected.
    size_t last = len - 1;   /* the trimmed end: the last character not in the trim set */
    while (last > start && inSet(in[last], trim))
        --last;

    bool done = false;
    // With separator , and quote " the input "a""b",c gives the token a"b: the pair at 2 and 3
    // adds one quote, the lone quote at 5 ends the loop, and the comma at 6 makes used 7, so the
    // next call starts at c.
    if (start < len && Q && in[start] == Q)
    {
        /* a field enclosed in quotes as CSV writes it: a doubled quote stands for one,
           and nothing but trimmed characters lies between the closing quote and the
           separator, a stop character or the end */
        size_t j = start + 1;
        for (; j < len; ++j)
        {
            // The pair test must come before the break, since a quote closes the field only when
            // no second one follows it. For a pair, j moves on twice: once here and once in the
            // loop header.
            if (in[j] != Q)
                t[tl++] = in[j];
            else if (j + 1 < len && in[j + 1] == Q)
                t[tl++] = in[j++];
            else
                break;
        }
        // j equal to len means that no closing quote was found; each test below repeats j < len so
        // that such a field falls through to the tolerant scan.
        size_t after = j + 1;
        while (j < len && after < len && after <= last && inSet(in[after], trim))
            ++after;
        // Only trimmed characters are left after the closing quote, so the whole input is used and
        // the next call has nothing to read.
        if (j < len && (after >= len || after > last))
            used = len, done = true;
        else if (j < len && inSet(in[after], separators))
            used = after + 1, done = true;
        else if (j < len && inSet(in[after], stop))
            used = after, done = true;
        else
            tl = 0;   /* anything else is read as before */
    }
    if (!done && start < len && Q && in[start] == Q)
    {
        size_t run = 0;
        while (start + run <= last && in[start + run] == Q)
            ++run;
        bool allQ = start + run > last;
        size_t closing = std::string::npos;
        if (run % 2 == 1)
            for (size_t j = start + run; j <= last; ++j)
                if (in[j] == Q)
                {
                    if (j + 1 < len && in[j + 1] == Q)
                        ++j;   /* a doubled quote */
                    else
                    {
                        closing = j;
                        break;
                    }
                }
        auto unquoted = [&](size_t close) {
            for (size_t k = start + 1; k < close; ++k)
            {
                t[tl++] = in[k];
                if (in[k] == Q && k + 1 < close && in[k + 1] == Q)
                    ++k;
            }
        };
        if (start + 1 < len && in[start + 1] == Q &&
            (start + 1 == last || inSet(in[start + 2], separators) || inSet(in[start + 2], stop)))
        {
            /* an empty quoted field */
            if (start + 1 == last)
                used = len;
            else
                used = inSet(in[start + 2], separators) ? start + 3 : start + 2;
            done = true;
        }
        else if (run % 2 == 1 && !allQ && closing == last)
        {
            unquoted(closing);
            used = len;
            done = true;
        }
        else if (run % 2 == 1 && !allQ && closing != std::string::npos && closing + 1 == last &&
                 (inSet(in[last], separators) || inSet(in[last], stop)))
        {
            unquoted(closing);
            used = len;
            done = true;
        }
    }
    // Takes unquoted fields and quoted ones with stray text or no closing quote. "a"b,c gives ab
    // with 5 characters used; "a,b without a closing quote gives a,b, because separators do not
    // count while quoted is set.
    if (!done)
    {
        bool quoted = false;
        size_t remembered = 0, i = start;
        used = len;   /* reaching the trimmed end uses the rest of the input */
        while (i <= last && i < len)
        {
            C c = in[i];
            if (Q && c == Q)
            {
                // A pair gives one quote both inside and outside a quoted part and leaves quoted
                // as it was.
                if (i + 1 <= last && in[i + 1] == Q)
                {
                    t[tl++] = Q;
                    i += 2;
                    continue;
                }
                if (quoted)
                {
                    quoted = false;
                    remembered = tl;
                    ++i;
                    continue;
                }
                // A quote opens a quoted part only while the token is still empty. Later it is an
                // ordinary character, so a"b,c" ends at the comma and gives a"b.
                if (tl == 0)
                {
                    quoted = true;
                    ++i;
                    continue;
                }
                t[tl++] = c;
                ++i;
                continue;
            }
            if (!quoted)
            {
                // The remove set is tested before the separators, so a character in both sets is
                // dropped and does not end the field. Inside quotes neither set has an effect.
                if (inSet(c, remove))
                {
                    ++i;
                    continue;
                }
                if (inSet(c, separators))
                {
                    used = i + 1;
                    break;
                }
                // The stop character is left unread, so used points at it and the caller meets it
                // again.
                if (inSet(c, stop))
                {
                    used = i;
                    break;
                }
            }
            t[tl++] = c;
            ++i;
        }
        // Trimming stops at remembered, the token length when a quoted part last closed, so blanks
        // that stood inside quotes are kept.
        while (tl > remembered && inSet(t[tl - 1], trim))
            --tl;
        // In ""a"" both pairs were reduced to single quotes, leaving "a" in t; the outer two are
        // removed here and the token is a. A further quote between them blocks this. The ranges
        // overlap, hence move.
        if (Q && tl >= 2 && t[0] == Q && t[tl - 1] == Q && !Traits<C>::find(t + 1, tl - 2, Q))
        {
            /* a field written ""a"" */
            Traits<C>::move(t, t + 1, tl - 2);
            tl -= 2;
        }
    }
    if (out)
    {
        // count excludes the terminator, so out needs count + 1 characters. With count 0 it needs
        // at most the input's length plus one, since no token is longer than its input.
        size_t limit = count > 0 ? static_cast<size_t>(count) : len;
        size_t n = tl < limit ? tl : limit;
        Traits<C>::move(out, t, n);
        out[n] = 0;
    }
    return static_cast<int>(used);
}

template <class C> bool contains(const C* text, C c)
{
    // An empty separator text arrives here as 0 and therefore never forces quotes.
    return c && Traits<C>::find(text, Traits<C>::length(text), c) != nullptr;
}

/* text with every quote character doubled */
template <class C> std::basic_string<C> doubled(const C* text, C q)
{
    std::basic_string<C> s;
    for (const C* p = text; *p; ++p)
    {
        s += *p;
        if (*p == q)
            s += q;
    }
    return s;
}

/* quoted when asked, or when the text holds a separator, the quote or a line break,
   which a reader could not otherwise tell from the field's end */
bool needsQuotes(const TChar* text, const TChar* separator, const TChar* separator2, TChar quote, bool always)
{
    // Only the first character of each separator text is looked at, and either may be null.
    return always || (separator && contains(text, separator[0])) || (separator2 && contains(text, separator2[0])) ||
           contains(text, quote) || contains(text, TEXT('\n')) || contains(text, TEXT('\r'));
}

/* at most count characters of the doubled body, never ending inside a doubled quote */
std::basic_string<TChar> cutDoubled(const std::basic_string<TChar>& body, TChar q, size_t count)
{
    // Each quote in body is already doubled, so a pair is taken as one step of 2. For ab""c a
    // count of 4 gives ab"" and a count of 3 gives only ab; half a pair would read as the closing
    // quote.
    size_t n = 0;
    while (n < body.size())
    {
        const size_t step = body[n] == q && n + 1 < body.size() && body[n + 1] == q ? 2 : 1;
        if (n + step > count)
            break;
        n += step;
    }
    return body.substr(0, n);
}

} // namespace

// The argument types choose the simpleToken overload, so TChar follows the build's character width
// without a branch of its own.
int qxStringToken_getTTokenN(TChar* o, const TChar* i, const TChar* sk, const TChar* tr, const TChar* rm,
                             const TChar* se, const TChar* st, int n)
{
    return simpleToken(o, i, sk, tr, rm, se, st, n);
}

int qxStringToken_getWTokenN(WChar* o, const WChar* i, const WChar* sk, const WChar* tr, const WChar* rm,
                             const WChar* se, const WChar* st, int n)
{
    return simpleToken(o, i, sk, tr, rm, se, st, n);
}

int qxStringToken_getATokenN(char* o, const char* i, const char* sk, const char* tr, const char* rm, const char* se,
                             const char* st, int n)
{
    return simpleToken(o, i, sk, tr, rm, se, st, n);
}

// The forms without a count pass 0, which reads the whole input.
int qxStringToken_getTToken(TChar* o, const TChar* i, const TChar* sk, const TChar* tr, const TChar* rm,
                            const TChar* se, const TChar* st)
{
    return simpleToken(o, i, sk, tr, rm, se, st, 0);
}

int qxStringToken_getWToken(WChar* o, const WChar* i, const WChar* sk, const WChar* tr, const WChar* rm,
                            const WChar* se, const WChar* st)
{
    return simpleToken(o, i, sk, tr, rm, se, st, 0);
}

int qxStringToken_getAToken(char* o, const char* i, const char* sk, const char* tr, const char* rm, const char* se,
                            const char* st)
{
    return simpleToken(o, i, sk, tr, rm, se, st, 0);
}

// Here n limits what is written, not what is read, unlike the count of the simple readers.
int qxStringToken_getTTokenExtN(TChar* o, const TChar* i, const TChar* sk, const TChar* tr, const TChar* rm,
                                const TChar* se, const TChar* st, const TChar* q, int n)
{
    return csvToken(o, i, sk, tr, rm, se, st, q, n);
}

int qxStringToken_getTTokenExt(TChar* o, const TChar* i, const TChar* sk, const TChar* tr, const TChar* rm,
                               const TChar* se, const TChar* st, const TChar* q)
{
    return csvToken(o, i, sk, tr, rm, se, st, q, 0);
}

int qxStringToken_getCSV(WChar* o, const WChar* i, const WChar* sk, const WChar* tr, const WChar* rm, const WChar* se,
                         const WChar* st, const WChar* q, int n)
{
    return csvToken(o, i, sk, tr, rm, se, st, q, n);
}

int qxStringToken_getATokenExtN(char* o, const char* i, const char* sk, const char* tr, const char* rm,
                                const char* se, const char* st, const char* q, int n)
{
    return csvToken(o, i, sk, tr, rm, se, st, q, n);
}

int qxStringToken_getATokenExt(char* o, const char* i, const char* sk, const char* tr, const char* rm, const char* se,
                               const char* st, const char* q)
{
    return csvToken(o, i, sk, tr, rm, se, st, q, 0);
}

int qxStringToken_getCSVA(char* o, const char* i, const char* sk, const char* tr, const char* rm, const char* se,
                          const char* st, const char* q, int n)
{
    return csvToken(o, i, sk, tr, rm, se, st, q, n);
}

int qxStringToken_getCSVP(WChar** out, const WChar* in, const WChar* sk, const WChar* tr, const WChar* rm,
                          const WChar* se, const WChar* st, const WChar* q, int count)
{
    if (!out || !in)
        return 0;
    // The token cannot be longer than the input, so the smaller of the input's length and count,
    // plus a terminator, is enough. For 3 input characters and count 5, 4 are allocated.
    size_t n = wcslen(in);
    if (count > 0 && static_cast<size_t>(count) < n)
        n = static_cast<size_t>(count);
    *out = static_cast<WChar*>(dlmSystem_mdlMalloc((n + 1) * sizeof(WChar)));
    // A return of 0 has two meanings: here *out is null, while for an empty input *out holds an
    // empty text that still has to be freed.
    if (!*out)
        return 0;
    return csvToken(*out, in, sk, tr, rm, se, st, q, count);
}

// out may be null to test for the prefix only, and it is not written when the test fails. An empty
// prefix matches any text.
int qxStringToken_getAfterPrefixN(TChar* out, const TChar* text, const TChar* prefix, bool caseSensitive, int count)
{
    if (!text || !prefix)
        return QX_ERROR;
    size_t n = Traits<TChar>::length(prefix);
    // Checked first so that the loop below can index text without watching for its end.
    if (Traits<TChar>::length(text) < n)
        return QX_ERROR;
    for (size_t i = 0; i < n; ++i)
    {
        TChar a = text[i], b = prefix[i];
#if QX_WIDE_TEXT
        bool same = caseSensitive ? a == b : std::towupper(a) == std::towupper(b);
#else
        // toupper is defined only for unsigned char values and EOF, so a char above 127 must not
        // reach it as a negative number.
        bool same = caseSensitive ? a == b : std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
#endif
        if (!same)
            return QX_ERROR;
    }
    if (out)
        qxString_copyN(out, text + n, count > 0 ? static_cast<size_t>(count) : Traits<TChar>::length(text + n));
    return QX_SUCCESS;
}

// With count 0 nothing limits the field: a text of n quotes grows to 2n + 2 characters plus the
// terminator, and out must hold that.
int qxStringToken_formatCSV(TChar* out, const TChar* text, const TChar* separator, const TChar* separator2,
                            const TChar* quote, bool alwaysQuote, int count)
{
    if (!out || !text)
        return QX_SUCCESS;
    const TChar q = quote && *quote ? quote[0] : TEXT('"');
    bool quoted = needsQuotes(text, separator, separator2, q, alwaysQuote);
    std::basic_string<TChar> body = doubled(text, q);   /* built apart: out may be text */
    size_t limit = count > 0 ? static_cast<size_t>(count) : 0;
    std::basic_string<TChar> field;
    // The two enclosing quotes count towards the limit. For ab"cd and count 6, the body ab""cd is
    // cut to ab"" and the field becomes "ab""". Unquoted text holds no quote, so its body equals
    // the text and may be cut anywhere.
    if (quoted && count > 0 && limit < 2)
        field.clear();   /* no room for the two quotes */
    else if (quoted)
        field = q + cutDoubled(body, q, count > 0 ? limit - 2 : body.size()) + q;
    else
        field = body.substr(0, count > 0 ? limit : body.size());
    Traits<TChar>::copy(out, field.c_str(), field.size() + 1);
    return QX_SUCCESS;
}

// A null handle or text appends nothing and still counts as success. No separator is added; that
// is left to the caller.
int qxStringToken_formatCSVExt(TChar** handle, const TChar* text, const TChar* separator, const TChar* separator2,
                               const TChar* quote, bool alwaysQuote)
{
    if (!handle || !text)
        return QX_SUCCESS;
    // Without a quote character there is no way to enclose the text, so a separator inside it goes
    // out unprotected.
    if (!quote || !*quote)
        return qxStringDynamic_add(handle, text) == QX_SUCCESS ? QX_SUCCESS : QX_ERROR;
    const TChar q = quote[0];
    std::basic_string<TChar> body = doubled(text, q);
    if (needsQuotes(text, separator, separator2, q, alwaysQuote))
        body = q + body + q;
    return qxStringDynamic_add(handle, body.c_str()) == QX_SUCCESS ? QX_SUCCESS : QX_ERROR;
}

int qxStringToken_formatForXLS(TChar* out, const TChar* text, const TChar* quote, const TChar* separator,
                               bool alwaysQuote, int count)
{
    if (!out || !text)
        return QX_SUCCESS;
    const TChar q = quote && *quote ? quote[0] : TEXT('"');
    // With no count the limit is the largest size_t, which substr cuts down to the text's own
    // length.
    size_t limit = count > 0 ? static_cast<size_t>(count) : static_cast<size_t>(-1);
    std::basic_string<TChar> body = text;
    // Unlike the CSV writers, a line break alone does not cause quoting here.
    bool hasQuote = contains(text, q), hasSeparator = separator && contains(text, separator[0]);
    std::basic_string<TChar> field;
    if (!alwaysQuote && !hasQuote && !hasSeparator)
        field = body.substr(0, limit);
    else
    {
        // An inner quote is swapped for the other of ' and " instead of being doubled, so the
        // length stays the same and a cut cannot split a pair. With count 5, a"bcd becomes a'bcd
        // and is written as "a'b". The original quote cannot be recovered from the field.
        if (!alwaysQuote && hasQuote)
            for (auto& c : body)
                if (c == q)
                    c = q == TEXT('\'') ? TEXT('"') : TEXT('\'');
        if (limit >= 2)
            field = q + body.substr(0, count > 0 ? limit - 2 : body.size()) + q;   /* else no room for the quotes */
    }
    Traits<TChar>::copy(out, field.c_str(), field.size() + 1);
    return QX_SUCCESS;
}
