#include <cstring>
#include <memory>
#include <string>
#include "mdlHeap.h"
#include "qxStringAsList.h"
#include "qxStringDynamic.h"
#include "qxStringMatchWildcards.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "winCrt.h"

namespace {

template <class C> using Traits = std::char_traits<C>;

const int kMember = 1023;   /* members read into 1024-character scratches */

/* The quote-aware reader: count bounds the output. */
int quoted(TChar* o, const TChar* i, const TChar* sk, const TChar* tr, const TChar* dr, const TChar* se, const TChar* q, int n)
{
    return qxStringToken_getTTokenExtN(o, i, sk, tr, dr, se, nullptr, q, n);
}
#if QX_WIDE_TEXT
int quoted(char* o, const char* i, const char* sk, const char* tr, const char* dr, const char* se, const char* q, int n)
{
    return qxStringToken_getATokenExtN(o, i, sk, tr, dr, se, nullptr, q, n);
}
#endif

/* The plain reader: count bounds what is read. */
int plain(TChar* o, const TChar* i, const TChar* blanks, const TChar* se, int n)
{
    return qxStringToken_getTTokenN(o, i, blanks, blanks, nullptr, se, nullptr, n);
}

bool equal(const TChar* a, const TChar* b, bool ignoreCase)
{
    return (ignoreCase ? qxTChar_strcmpi(a, b) : qxTChar_strcmp(a, b)) == 0;
}
#if QX_WIDE_TEXT
bool equal(const char* a, const char* b, bool ignoreCase)
{
    return (ignoreCase ? _stricmp(a, b) : std::strcmp(a, b)) == 0;
}
#endif

int withWildcards(bool* m, const TChar* p, const TChar* t, int level, bool cs) { return qxStringMatch_withWildcards(m, p, t, level, cs); }
#if QX_WIDE_TEXT
int withWildcards(bool* m, const char* p, const char* t, int level, bool cs) { return qxStringMatch_withWildcardsA(m, p, t, level, cs); }
#endif

template <class C>
bool isMemberExt(const C* list, const C* item, const C* separators, const C* blanks, const C* quotes, bool ignoreCase)
{
    if (!list || !item)
        return false;
    C member[kMember + 1];
    for (int n; (n = quoted(member, list, blanks, blanks, nullptr, separators, quotes, kMember)) > 0; list += n)
        if (equal(member, item, ignoreCase))
            return true;
    return false;
}

template <class C> const C* entryP(const C* list, const C* separators, const C* quotes, int index)
{
    if (!list || !separators || index < 0)
        return nullptr;
    for (int i = 0; i < index; ++i)
    {
        int n = quoted(static_cast<C*>(nullptr), list, nullptr, nullptr, nullptr, separators, quotes, 0);
        if (n == 0)
            return nullptr;
        list += n;
    }
    return *list ? list : nullptr;
}

/* Walks the non-empty members of a list with the plain reader. */
class Members
{
public:
    Members(const TChar* list, const TChar* separators, const TChar* blanks)
        : p_(list), separators_(separators), blanks_(blanks) {}
    /* the next member, empty ones included; false at the end */
    bool next()
    {
        if (!p_)
            return false;
        int n = plain(text_, p_, blanks_, separators_, kMember);
        p_ += n;
        return n > 0;
    }
    /* the next non-empty member */
    bool nextNonEmpty()
    {
        while (next())
            if (*text_)
                return true;
        return false;
    }
    const TChar* text() const { return text_; }

private:
    const TChar* p_;
    const TChar* separators_;
    const TChar* blanks_;
    TChar        text_[kMember + 1];
};

template <class C>
int matchWalk(bool* matched, const C** position, const C* list, const C* other, bool memberIsPattern, int level,
              const C* skip, const C* trim, const C* drop, const C* separators, const C* quotes, bool cs, int limit)
{
    if (!matched || !list || !other)
        return QX_ERROR;
    int status = QX_ERROR;
    C member[kMember + 1];
    for (int n; (n = quoted(member, list, skip, trim, drop, separators, quotes, limit)) > 0; list += n)
    {
        status = memberIsPattern ? withWildcards(matched, member, other, level, cs)
                                 : withWildcards(matched, other, member, level, cs);
        if (status == QX_SUCCESS && *matched)
        {
            if (position)
                *position = list;
            return QX_SUCCESS;
        }
        if (status != QX_SUCCESS && position)
        {
            *position = list;
            return status;
        }
    }
    return status;
}

int process(QXSTRINGASLIST_MemberFunc callback, const TChar* list, const TChar* separators, const TChar* quotes,
            int largestCount, bool ext, va_list args)
{
    if (!callback || !list || !separators || !*list)
        return QX_ERROR;
    int longest = qxStringAsList_getLongestToken(list, separators, quotes);
    if (ext && longest == 0)
        return QX_ERROR;
    TChar stack[kMember + 1];
    std::unique_ptr<TChar, void (*)(void*)> heap(nullptr, dlmSystem_mdlFree);
    TChar* member = stack;
    if (longest > kMember)
    {
        heap.reset(static_cast<TChar*>(dlmSystem_mdlMalloc((static_cast<size_t>(longest) + 1) * sizeof(TChar))));
        if (!heap)
            return QX_SUCCESS;   /* nothing could be called */
        member = heap.get();
    }
    int calls = 0;
    for (const TChar* p = list;;)
    {
        int n = ext ? quoted(member, p, nullptr, nullptr, nullptr, separators, quotes, longest)
                    : plain(member, p, nullptr, separators, 0);
        if (n == 0)
            break;
        p += n;
        if (!*member)
            continue;
        va_list copy;
        va_copy(copy, args);
        int r = callback(list, member, calls++, copy);
        va_end(copy);
        if (r != 0)
            return r;
        if (ext && largestCount > 0 && calls >= largestCount)
            break;
    }
    return QX_SUCCESS;
}

} // namespace

bool qxStringAsList_isMemberExt(const TChar* list, const TChar* item, const TChar* separators, const TChar* blanks,
                                const TChar* quotes, bool ignoreCase)
{
    return isMemberExt(list, item, separators, blanks, quotes, ignoreCase);
}

bool qxStringAsList_isMember(const TChar* list, const TChar* item, const TChar* separators, const TChar* blanks, bool ignoreCase)
{
    return isMemberExt(list, item, separators, blanks, static_cast<const TChar*>(nullptr), ignoreCase);
}

bool qxStringAsList_isMemberAExt(const char* list, const char* item, const char* separators, const char* blanks,
                                 const char* quotes, bool ignoreCase)
{
    return isMemberExt(list, item, separators, blanks, quotes, ignoreCase);
}

bool qxStringAsList_isMemberA(const char* list, const char* item, const char* separators, const char* blanks, bool ignoreCase)
{
    return isMemberExt(list, item, separators, blanks, static_cast<const char*>(nullptr), ignoreCase);
}

int qxStringAsList_getCount(const TChar* list, const TChar* separators, const TChar* quotes, bool countEmpty)
{
    if (!list || !separators)
        return 0;
    int count = 0;
    TChar member[kMember + 1];
    for (int n; (n = quoted(member, list, nullptr, nullptr, nullptr, separators, quotes, kMember)) > 0; list += n)
        if (countEmpty || *member)
            ++count;
    return count;
}

int qxStringAsList_countMembers(const TChar* list, const TChar* separators, const TChar* quotes, const TChar* skip,
                                const TChar* trim)
{
    if (!list)
        return 0;
    int count = 0;
    for (int n; (n = quoted(nullptr, list, skip, trim, nullptr, separators, quotes, 0)) > 0; list += n)
        ++count;
    return count;
}

int qxStringAsList_getLongestToken(const TChar* list, const TChar* separators, const TChar* quotes)
{
    if (!list)
        return 0;
    auto in = [](TChar c, const TChar* set) { return set && c && qxTChar_strchr(set, c); };
    bool quotedRun = false;
    int run = 0, longest = 0;
    for (const TChar* p = list; *p; ++p)
    {
        if (in(*p, quotes))
            quotedRun = !quotedRun;
        if (in(*p, separators))
        {
            if (quotedRun)
                continue;
            if (run > longest)
                longest = run;
            run = 0;
            continue;
        }
        ++run;
    }
    return run > longest ? run : longest;
}

const TChar* qxStringAsList_getEntryP(const TChar* list, const TChar* separators, const TChar* quotes, int index)
{
    return entryP(list, separators, quotes, index);
}

const char* qxStringAsList_getEntryAP(const char* list, const char* separators, const char* quotes, int index)
{
    return entryP(list, separators, quotes, index);
}

int qxStringAsList_getEntryToken(TChar* dest, const TChar* list, const TChar* separators, const TChar* quotes, int index)
{
    const TChar* p = entryP(list, separators, quotes, index);
    if (!dest || !p)
        return QX_ERROR;
    quoted(dest, p, nullptr, nullptr, nullptr, separators, quotes, 0);
    return QX_SUCCESS;
}

int qxStringAsList_getEntryTokenA(char* dest, const char* list, const char* separators, const char* quotes, int index)
{
    const char* p = entryP(list, separators, quotes, index);
    if (!dest || !p)
        return QX_ERROR;
    size_t n = std::strcspn(p, separators);
    if (n == 0)
        return QX_ERROR;
    std::memcpy(dest, p, n);
    dest[n] = 0;
    return QX_SUCCESS;
}

int qxStringAsList_getEntry(TChar** handle, const TChar* list, const TChar* separators, const TChar* quotes, int index)
{
    if (!handle)
        return QX_ERROR;
    const TChar* p = entryP(list, separators, quotes, index);
    if (!p || qxTChar_strchr(separators, *p))
        return QX_ERROR;
    if (qxStringDynamic_add(handle, p) != QX_SUCCESS)
        return QX_ERROR;
    /* cut through the library, which keeps the string's length */
    const size_t cut = qxTChar_strcspn(*handle, separators);
    return qxStringDynamic_addN(handle, TEXT(""), static_cast<int>(cut)) >= 0 ? QX_SUCCESS : QX_ERROR;
}

int qxStringAsList_findMemberOrder(const TChar* list, const TChar* item, const TChar* separators, const TChar* blanks,
                                   const TChar* quotes, bool ignoreCase)
{
    if (!list || !item)
        return -1;
    TChar* bare = qxStringDynamic_copyWithoutQuotes(item, quotes);
    if (!bare)
        return -1;
    int index = 0, found = -1;
    TChar member[kMember + 1];
    for (int n; (n = quoted(member, list, blanks, blanks, nullptr, separators, quotes, kMember)) > 0; list += n, ++index)
        if (equal(member, bare, ignoreCase))
        {
            found = index;
            break;
        }
    qxStringDynamic_free(&bare);
    return found;
}

const TChar* qxStringAsList_findEntryFromPtr(const TChar* list, const TChar* place, const TChar* separators)
{
    if (!list || !place || place < list || place >= list + qxTChar_strlen(list))
        return nullptr;
    for (const TChar* p = list;;)
    {
        int n = plain(nullptr, p, nullptr, separators, 0);
        if (n == 0)
            return nullptr;
        if (place < p + n)
            return p;
        p += n;
    }
}

bool qxStringAsList_isSubset(const TChar* list, const TChar* subList, const TChar* separators, const TChar* blanks,
                             bool ignoreCase, bool anyOrder)
{
    if (!list || !subList)
        return false;
    if (equal(list, subList, ignoreCase))
        return true;
    Members sub(subList, separators, blanks), whole(list, separators, blanks);
    bool any = false;
    while (sub.nextNonEmpty())
    {
        any = true;
        if (anyOrder)
        {
            if (!qxStringAsList_isMember(list, sub.text(), separators, blanks, ignoreCase))
                return false;
        }
        else if (!whole.next() || !equal(whole.text(), sub.text(), ignoreCase))
            return false;
    }
    return any;
}

bool qxStringAsList_match(const TChar* a, const TChar* b, const TChar* separators, const TChar* blanks,
                          bool ignoreCase, bool anyOrder)
{
    if (!a || !b)
        return false;
    if (equal(a, b, ignoreCase))
        return true;
    Members ma(a, separators, blanks), mb(b, separators, blanks);
    bool any = false;
    while (ma.nextNonEmpty())
    {
        any = true;
        if (anyOrder ? !qxStringAsList_isMember(b, ma.text(), separators, blanks, ignoreCase)
                     : (!mb.next() || !equal(mb.text(), ma.text(), ignoreCase)))
            return false;
    }
    if (!any)
        return false;
    if (anyOrder)
    {
        Members back(b, separators, blanks);
        while (back.nextNonEmpty())
            if (!qxStringAsList_isMember(a, back.text(), separators, blanks, ignoreCase))
                return false;
    }
    return true;
}

bool qxStringAsList_matchA(const char* a, const char* b, const char* separators, const char* blanks,
                           bool ignoreCase, bool anyOrder)
{
    if (!a || !b)
        return false;
#if QX_WIDE_TEXT
    /* the same walk on wide copies */
    std::wstring wa(std::strlen(a) + 1, L'\0'), wb(std::strlen(b) + 1, L'\0');
    std::wstring ws(separators ? std::strlen(separators) + 1 : 1, L'\0'), wk(blanks ? std::strlen(blanks) + 1 : 1, L'\0');
    qxTChar_frommbs(wa.data(), a, wa.size() - 1);
    qxTChar_frommbs(wb.data(), b, wb.size() - 1);
    if (separators)
        qxTChar_frommbs(ws.data(), separators, ws.size() - 1);
    if (blanks)
        qxTChar_frommbs(wk.data(), blanks, wk.size() - 1);
    return qxStringAsList_match(wa.c_str(), wb.c_str(), separators ? ws.c_str() : nullptr, blanks ? wk.c_str() : nullptr,
                                ignoreCase, anyOrder);
#else
    return qxStringAsList_match(a, b, separators, blanks, ignoreCase, anyOrder);
#endif
}

int qxStringAsList_subtractLists(TChar** handle, const TChar* list, const TChar* other, const TChar* separators,
                                 const TChar*, const TChar* blanks, bool ignoreCase, bool anyOrder)
{
    if (!handle || !list || !other)
        return 0;
    Members mine(list, separators, blanks), theirs(other, separators, blanks);
    int appended = 0;
    while (mine.next())
    {
        bool stepped = !anyOrder && theirs.next();
        if (!*mine.text())
            continue;
        bool drop = anyOrder ? qxStringAsList_isMember(other, mine.text(), separators, blanks, ignoreCase)
                             : stepped && equal(theirs.text(), mine.text(), ignoreCase);
        if (!drop && qxStringDynamic_appendSentence(handle, separators, nullptr, false, mine.text()) == QX_SUCCESS)
            ++appended;
    }
    return appended;
}

int qxStringAsList_appendListsWithWildcards(TChar** handle, const TChar* list, const TChar* separators,
                                            const TChar* quotes, const TChar* blanks, bool capitalise, bool onlyNew,
                                            bool caseFlag, int level)
{
    if (!handle || !list)
        return 0;
    int appended = 0;
    TChar member[kMember + 1];
    for (int n; (n = quoted(member, list, blanks, blanks, nullptr, separators, quotes, kMember)) > 0; list += n)
    {
        if (!*member)
            continue;
        if (onlyNew && *handle && **handle)
        {
            bool covered = false;
            if (qxStringMatch_isRegEx(member, level))
                qxStringAsList_matchWithWildcards(&covered, nullptr, *handle, member, level, blanks, blanks, nullptr,
                                                  separators, quotes, caseFlag);
            else
                covered = qxStringAsList_isMemberExt(*handle, member, separators, blanks, quotes, caseFlag);
            if (covered)
                continue;
        }
        if (qxStringDynamic_appendSentence(handle, separators, nullptr, capitalise, member) == QX_SUCCESS)
            ++appended;
    }
    return appended;
}

int qxStringAsList_matchWithWildcards(bool* matched, const TChar** position, const TChar* patternList, const TChar* text,
                                      int level, const TChar* skip, const TChar* trim, const TChar* drop,
                                      const TChar* separators, const TChar* quotes, bool caseSensitive)
{
    return matchWalk(matched, position, patternList, text, true, level, skip, trim, drop, separators, quotes,
                     caseSensitive, 511);
}

int qxStringAsList_matchWithWildcardsA(bool* matched, const char** position, const char* patternList, const char* text,
                                       int level, const char* skip, const char* trim, const char* drop,
                                       const char* separators, const char* quotes, bool caseSensitive)
{
    return matchWalk(matched, position, patternList, text, true, level, skip, trim, drop, separators, quotes,
                     caseSensitive, 255);
}

int qxStringAsList_findMatchWithWildcards(bool* matched, const TChar** position, const TChar* list, const TChar* pattern,
                                          int level, const TChar* skip, const TChar* trim, const TChar* drop,
                                          const TChar* separators, const TChar* quotes, bool caseSensitive)
{
    return matchWalk(matched, position, list, pattern, false, level, skip, trim, drop, separators, quotes,
                     caseSensitive, 511);
}

int qxStringAsList_removeWildcardMatches(TChar** handle, const TChar* list, const TChar* pattern, const TChar* separators,
                                         const TChar* quotes, const TChar* blanks, bool ignoreCase, int level)
{
    if (!handle || !list || !pattern)
        return 0;
    int count = 0;
    TChar member[kMember + 1];
    for (int n; (n = quoted(member, list, blanks, blanks, nullptr, separators, quotes, kMember)) > 0; list += n)
    {
        if (!*member)
            continue;
        bool matched = false;
        if (qxStringMatch_withWildcards(&matched, pattern, member, level, !ignoreCase) != QX_SUCCESS)
            continue;
        if (matched)
            ++count;
        else
            qxStringDynamic_appendSentence(handle, separators, nullptr, false, member);
    }
    return count;
}

int qxStringAsList_processMembers(QXSTRINGASLIST_MemberFunc callback, const TChar* list, const TChar* separators, ...)
{
    va_list args;
    va_start(args, separators);
    int r = process(callback, list, separators, nullptr, 0, false, args);
    va_end(args);
    return r;
}

int qxStringAsList_processMembersExt(QXSTRINGASLIST_MemberFunc callback, const TChar* list, const TChar* separators,
                                     const TChar* quotes, int largestCount, ...)
{
    va_list args;
    va_start(args, largestCount);
    int r = process(callback, list, separators, quotes, largestCount, true, args);
    va_end(args);
    return r;
}
