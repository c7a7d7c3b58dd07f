/* Level name lists ("Walls,Door*,12"), conversions between code and id range strings, the
   counting of a stored list's items and the summary of a selection. */
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include "mdlModelRef.h"
#include "qxLevel.h"
#include "qxLevelRefs.h"
#include "qxStringDynamic.h"
#include "qxStringFixed.h"
#include "qxStringMatch.h"
#include "qxTChar.h"

// Turns level name lists into bit masks and back, converts number lists between codes and ids, and
// counts or summarizes what a stored list selects. Text is split by splitItems, which marks quoted
// items as exact names, and listItem writes names so that they survive that split. In a mask a
// code n has bit n, while an id n has bit n - 1, and the shared static functions take an ids flag
// to choose between the two. Number ranges are matched against sorted lists of existing levels, so
// their cost depends on the levels and not on the span.
typedef std::basic_string<TChar> TString;

static TString toT(const wchar_t* text)
{
    // Reserves four TChar units for each wide character plus a terminator, so "Walls" gets 21; the
    // resize below then drops the unused zeros, so that size() is the text's real length.
    TString out(4 * wcslen(text) + 1, 0);
    qxTChar_fromwcs(out.data(), text, out.size() - 1);
    out.resize(qxTChar_strlen(out.c_str()));
    return out;
}

// The comparison is exact: other letter case or surrounding blanks make the text an ordinary list.
static bool isSpecial(const wchar_t* list)
{
    return wcscmp(list, L"<ALL>") == 0 || wcscmp(list, L"<NONE>") == 0;
}

// Digits only: an empty item, a sign or an inner blank makes it false, so "-5" and "1 2" are no
// numbers.
static bool isNumber(const std::wstring& item)
{
    return !item.empty() && item.find_first_not_of(L"0123456789") == std::wstring::npos;
}

/* One item of a list: a quoted item ("Walls, exterior", "Road*", " Lead") is an exact name. */
struct ListItem
{
    std::wstring text;
    // text holds the name without its quotes and with doubled ones reduced, so this flag is the
    // only trace that it must not be read as a pattern or a number.
    bool         quoted = false;
};

/* the comma-separated items, blanks around each dropped; an item is cut to limit characters;
   a separator inside quotes belongs to its item and "" inside them is one quote */
static std::vector<ListItem> splitItems(const wchar_t* list, size_t limit)
{
    // There is at least one item, even for an empty list, and empty items are kept: "A,,B" gives
    // three. Callers decide whether an empty one is skipped or ends the list.
    std::vector<ListItem> items;
    const wchar_t* p = list;
    for (;;)
    {
        while (*p && *p != L',' && std::iswspace(*p))
            ++p;
        ListItem item;
        if (*p == L'"')
        {
            item.quoted = true;
            // A quote that is never closed takes the rest of the list, commas included, as its
            // name.
            for (++p; *p; ++p)
            {
                // Of a doubled quote the second is appended and stepped over, so it cannot be
                // taken for the closing one.
                if (*p == L'"' && p[1] == L'"')
                    item.text += *++p;
                else if (*p == L'"')
                {
                    ++p;
                    break;
                }
                else
                    item.text += *p;
            }
            while (*p && *p != L',')   /* text after the closing quote is no part of the name */
                ++p;
        }
        else
        {
            const wchar_t* end = wcschr(p, L',');
            size_t n = end ? size_t(end - p) : wcslen(p);
            // Only trailing blanks are left to drop, as leading ones were skipped above; blanks
            // inside the name stay.
            while (n > 0 && std::iswspace(p[n - 1]))
                --n;
            item.text.assign(p, n);
            p = end ? end : p + wcslen(p);
        }
        if (item.text.size() > limit)
            item.text.resize(limit);
        items.push_back(std::move(item));
        // p is at the terminator or a comma here. A comma at the very end is stepped over and the
        // loop runs once more, so "A," gives "A" and an empty item.
        if (!*p)
            break;
        ++p;
    }
    return items;
}

/* A name as a list item: quoted when it holds the separator, a quote, a wildcard of any
   pattern level or blanks at either end, so that it reads back as this one name. */
static std::wstring listItem(const wchar_t* name)
{
    // An empty name is not plain, which also keeps name[n - 1] from reading before the string.
    const size_t n = wcslen(name);
    const bool   plain = n > 0 && !std::iswspace(name[0]) && !std::iswspace(name[n - 1]) &&
                       !wcspbrk(name, L",\"") && !qxStringMatch_findFirstWildCard(toT(name).c_str(), QXSTRING_WILDCARD_Extended) &&
                       !wcschr(name, L'[');
    if (plain)
        return name;
    std::wstring quoted = L"\"";
    for (const wchar_t* c = name; *c; ++c)
    {
        // Doubling an inner quote is what splitItems undoes: A"B is written as "A""B" and read
        // back as A"B.
        if (*c == L'"')
            quoted += L'"';
        quoted += *c;
    }
    return quoted + L'"';
}

/* the code form and the id form differ only in the bit of a level */
static int setFromPattern(BitMask* mask, const wchar_t* pattern, DgnModelRefP model, bool includeLibrary,
                          bool searchReferences, QXSTRING_WILDCARD_Level wildcardLevel, bool ids)
{
    if (!mask || !pattern)
        return QX_ERROR;
    // Stays an error until a bit is set, so a pattern that matches no level is reported as a
    // failure.
    int st = QX_ERROR;
    TString patternT = toT(pattern);
    // With ids a '[' also makes the text a pattern, even if the wildcard level does not count it
    // as one.
    bool wild = qxStringMatch_findFirstWildCard(patternT.c_str(), wildcardLevel) || (ids && wcschr(pattern, L'['));
    if (wild)
    {
        LevelIterator* it = mdlLevelIterator_create(model);
        if (!it)
            return QX_ERROR;
        mdlLevelIterator_setIncludeLibraryLevels(it, includeLibrary);
        mdlLevelIterator_setIterateType(it, LEVEL_ITERATE_TYPE_ALL_LEVELS);
        wchar_t name[512];
        for (LevelId id = mdlLevelIterator_getFirst(it); id != LEVEL_NULL_ID; id = mdlLevelIterator_getNext(it))
        {
            /* a failed lookup writes the id, which is no name to match */
            if (qxLevel_getNameFromId(name, id, model, ids || includeLibrary, ids || searchReferences) != QX_SUCCESS)
                continue;
            bool matched = false;
            UInt32 code = 0;
            // A nonzero return means the match itself failed, so the level is skipped just like
            // one that does not match.
            if (qxStringMatch_withWildcards(&matched, patternT.c_str(), toT(name).c_str(), wildcardLevel, false) ||
                !matched)
                continue;
            // Ids start at 1 in a mask, so id 5 sets bit 4, while code 5 below sets bit 5.
            if (ids)
                st = qxLevel_setLevelMask(id - 1, mask, QXLEVEL_MASK_SET);
            else if (mdlLevel_getCode(&code, model, id) == SUCCESS)
                st = qxLevel_setLevelMask(code, mask, QXLEVEL_MASK_SET);
        }
        mdlLevelIterator_free(&it);
        return st;
    }
    unsigned id;
    UInt32 code;
    // The name may be found in a reference; its code must then be read from that reference, not
    // from model.
    DgnModelRefP holder = model;
    if (qxLevel_getIdFromNameExt(&id, pattern, model, &holder, includeLibrary, searchReferences) == QX_SUCCESS)
    {
        // Id 0 has no bit: 0 - 1 would wrap to the largest unsigned number.
        if (ids)
            return id ? qxLevel_setLevelMask(id - 1, mask, QXLEVEL_MASK_SET) : QX_ERROR;
        if (mdlLevel_getCode(&code, holder, id) == SUCCESS)
            return qxLevel_setLevelMask(code, mask, QXLEVEL_MASK_SET);
        return QX_ERROR;
    }
    return qxLevel_isDefaultName(pattern) ? qxLevel_setLevelMask(0, mask, QXLEVEL_MASK_SET) : QX_ERROR;
}

int qxLevel_setLevelCodesFromWildcardName(BitMask* codeMask, const wchar_t* pattern, DgnModelRefP model,
                                          bool includeLibrary, bool searchReferences,
                                          QXSTRING_WILDCARD_Level wildcardLevel)
{
    return setFromPattern(codeMask, pattern, model, includeLibrary, searchReferences, wildcardLevel, false);
}

int qxLevel_setLevelIdsFromWildcardName(BitMask* idMask, const wchar_t* pattern, DgnModelRefP model,
                                        bool includeLibrary, bool searchReferences,
                                        QXSTRING_WILDCARD_Level wildcardLevel)
{
    return setFromPattern(idMask, pattern, model, includeLibrary, searchReferences, wildcardLevel, true);
}

// Each item is tried as a name before it is tried as a number. The mask is emptied first, so bits
// it held before the call do not survive. st is replaced as items are handled, so the status
// returned describes the last non-empty one.
static int buildMaskFromNames(const wchar_t* list, BitMask* mask, DgnModelRefP model,
                              QXSTRING_WILDCARD_Level wildcardLevel, bool ids)
{
    if (!list || !mask)
        return QX_ERROR;
    if (wcscmp(list, L"<ALL>") == 0)
        return qxLevel_setLevelMask(0, mask, QXLEVEL_MASK_SETALL);
    int st = qxLevel_setLevelMask(0, mask, QXLEVEL_MASK_CLEARALL);
    if (wcscmp(list, L"<NONE>") == 0)
        return st;
    // Id lists cut an item to 511 characters, which with the terminator fits a 512-character name
    // buffer; code lists are not cut.
    for (const ListItem& listed : splitItems(list, ids ? 511 : SIZE_MAX))
    {
        const std::wstring& item = listed.text;
        // An empty item changes neither the mask nor the status, so stray commas do no harm.
        if (item.empty())
            continue;
        const wchar_t* text = item.c_str();
        if (listed.quoted)
        {
            /* exactly this name: no pattern, no number */
            unsigned number;
            // The lookup leaves the digits' value in number even on an error, so its status
            // decides: a quoted "12" selects the level of that name and never falls back to code
            // 12.
            if (!ids && qxLevel_getLevelCodeFromName(&number, text, model, true, true) == QX_SUCCESS)
                st = qxLevel_setLevelMask(number, mask, QXLEVEL_MASK_SET);
            else if (ids && qxLevel_getIdFromNameExt(&number, text, model, nullptr, true, true) == QX_SUCCESS && number)
                st = qxLevel_setLevelMask(number - 1, mask, QXLEVEL_MASK_SET);
            else if (qxLevel_isDefaultName(text))
                st = qxLevel_setLevelMask(ids ? LEVEL_DEFAULT_LEVEL_ID - 1 : 0, mask, QXLEVEL_MASK_SET);
            else
                st = QX_ERROR;
            continue;
        }
        if (qxStringMatch_findFirstWildCard(toT(text).c_str(), wildcardLevel))
        {
            st = setFromPattern(mask, text, model, true, true, wildcardLevel, ids);
            continue;
        }
        unsigned number;
        // The name goes before the number: with a level named "12" of code 40, the item 12 sets
        // bit 40, not bit 12.
        if (!ids && qxLevel_getLevelCodeFromName(&number, text, model, true, true) == QX_SUCCESS)
        {
            st = qxLevel_setLevelMask(number, mask, QXLEVEL_MASK_SET);
            continue;
        }
        if (ids && qxLevel_getIdFromNameExt(&number, text, model, nullptr, true, true) == QX_SUCCESS && number)
        {
            st = qxLevel_setLevelMask(number - 1, mask, QXLEVEL_MASK_SET);
            continue;
        }
        st = setFromPattern(mask, text, model, true, true, wildcardLevel, ids);
        // Only digits that match no level name get past this point, to be taken as a code or an
        // id.
        if (st == QX_SUCCESS || !isNumber(item))
            continue;
        number = unsigned(wcstoul(text, nullptr, 10));
        // The number must belong to a level, or the error from the name search stands. For the
        // item 12 a valid code sets bit 12 and a valid id sets bit 11.
        if (!ids && qxLevel_isValidLevelCode(number, model, true, true))
            st = qxLevel_setLevelMask(number, mask, QXLEVEL_MASK_SET);
        else if (ids && number && mdlLevel_isValid(model, number) == SUCCESS)
            st = qxLevel_setLevelMask(number - 1, mask, QXLEVEL_MASK_SET);
    }
    return st;
}

int qxLevel_buildCodeMaskFromNames(const wchar_t* list, BitMask* mask, DgnModelRefP model,
                                   QXSTRING_WILDCARD_Level wildcardLevel)
{
    return buildMaskFromNames(list, mask, model, wildcardLevel, false);
}

int qxLevel_buildIDMaskFromNames(const wchar_t* list, BitMask* mask, DgnModelRefP model,
                                 QXSTRING_WILDCARD_Level wildcardLevel)
{
    return buildMaskFromNames(list, mask, model, wildcardLevel, true);
}

// *out is purely an output: it is overwritten without being freed, so a string already there must
// be released by the caller first. If nothing is written, the result is QX_SUCCESS with *out null,
// so callers must test the pointer too.
static int buildNames(wchar_t** out, BitMask* mask, DgnModelRefP model, bool keepNumbers, bool ids)
{
    if (!out)
        return QX_ERROR;
    *out = nullptr;
    if (!mask)
        return QX_ERROR;
    std::wstring text;
    wchar_t name[512];
    UInt32 bits = mdlBitMask_getNumValidBits(mask);
    for (UInt32 b = 0; b < bits; ++b)
    {
        if (!mdlBitMask_testBit(mask, b))
            continue;
        // Reverses the shift made when id masks are set: bit 4 is id 5, or code 4.
        unsigned number = ids ? b + 1 : b;
        int st = ids ? qxLevel_getNameFromId(name, number, model, true, true)
                     : qxLevel_getNameFromLevelCode(name, number, model, true, true);
        if (st != QX_SUCCESS)
        {
            // Without keepNumbers a bit that has no level name is left out of the list, and the
            // status does not show it.
            if (!keepNumbers)
                continue;
            swprintf(name, 512, L"%d", int(number));
        }
        if (!text.empty() && text.back() != L'\n')
            text += L',';
        // Looked-up names are quoted where needed; the bare number of an unnamed level stays
        // unquoted, because a quoted one would read back as a name only.
        text += st == QX_SUCCESS ? listItem(name) : std::wstring(name);
    }
    if (!text.empty())
        qxStringDynamic_addW(out, text.c_str());
    return QX_SUCCESS;
}

int qxLevel_buildNamesFromCodeMask(wchar_t** out, BitMask* codeMask, DgnModelRefP model, bool keepNumbers)
{
    return buildNames(out, codeMask, model, keepNumbers, false);
}

int qxLevel_buildNamesFromIDMask(wchar_t** out, BitMask* idMask, DgnModelRefP model, bool keepNumbers)
{
    return buildNames(out, idMask, model, keepNumbers, true);
}

/* The codes (or ids) of every level a lookup from the model can find: its own and library
   levels, its references' and the active model's; ascending, each once. */
static std::vector<UInt32> levelNumbers(DgnModelRefP model, bool codes)
{
    std::vector<UInt32> numbers;
    // Returns false even after collecting, because the same lambda serves as the callback for the
    // references and true would end that walk at the first one.
    auto collect = [&](DgnModelRefP ref) {
        LevelIterator* levels = mdlLevelIterator_create(ref);
        if (!levels)
            return false;
        mdlLevelIterator_setIncludeLibraryLevels(levels, true);
        mdlLevelIterator_setIterateType(levels, LEVEL_ITERATE_TYPE_ALL_LEVELS);
        for (LevelId id = mdlLevelIterator_getFirst(levels); id != LEVEL_NULL_ID; id = mdlLevelIterator_getNext(levels))
        {
            UInt32 code;
            if (!codes)
                numbers.push_back(id);
            else if (mdlLevelCache_getLevelCode(&code, ref, id, true) == SUCCESS || mdlLevel_getCode(&code, ref, id) == SUCCESS)
                numbers.push_back(code);
        }
        mdlLevelIterator_free(&levels);
        return false;
    };
    // A null model is skipped here because the active model is collected below in any case.
    if (model)
        collect(model);
    qxLevelRefs_find(model, MRITERATE_ChildRefs, collect);
    collect(mdlModelRef_getActive());
    std::sort(numbers.begin(), numbers.end());
    // unique removes neighbours only, hence the sort before it. Duplicates are expected, for
    // example when model is itself the active one.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// codesToIds gives the direction: true reads the list as codes and writes ids, false the reverse.
// The wildcard argument has no name and plays no part. An absent list, or one in which nothing
// converts, gives QX_SUCCESS with *out null.
int qxLevel_convertCodeToIDString(wchar_t** out, const wchar_t* list, DgnModelRefP model,
                                  QXSTRING_WILDCARD_Level, bool codesToIds)
{
    if (!out)
        return QX_ERROR;
    *out = nullptr;
    if (!list)
        return QX_SUCCESS;
    if (isSpecial(list))
        return qxStringDynamic_addW(out, list);
    std::wstring converted;
    auto convert = [&](long long n) {
        unsigned result;
        int st = n < 0 || n > 0xFFFFFFFFLL ? QX_ERROR   /* not cut down onto a smaller number */
               : codesToIds ? qxLevel_getIdFromCode(&result, model, unsigned(n), true, true)
                            : qxLevel_getCodeFromId(&result, model, unsigned(n));
        if (st != QX_SUCCESS)
            return;   /* a number that names no level would name another one */
        if (!converted.empty())
            converted += L',';
        converted += std::to_wstring(result);
    };
    /* a range may span billions of numbers: only the numbers of existing levels are tried */
    std::vector<UInt32> existing;
    bool walked = false;
    for (const ListItem& listed : splitItems(list, SIZE_MAX))
    {
        if (listed.quoted)
            continue;   /* a name, not a number */
        std::wstring item = listed.text;
        // Blanks within an item go too, so "1 - 5" is read as the range 1-5.
        std::erase_if(item, [](wchar_t c) { return std::iswspace(c); });
        // The search starts at the second character, so a leading minus is not taken for a range
        // dash; "-5" is then neither a number nor a range and is passed over.
        size_t dash = item.find(L'-', 1);
        if (isNumber(item))
            convert(wcstoll(item.c_str(), nullptr, 10));
        else if (dash != std::wstring::npos && isNumber(item.substr(0, dash)) && isNumber(item.substr(dash + 1)))
        {
            long long a = wcstoll(item.c_str(), nullptr, 10), b = wcstoll(item.c_str() + dash + 1, nullptr, 10);
            // Descending ranges and those with equal ends, such as 5-5, are ignored. A start
            // beyond 32 bits must stop here, as the cast below would wrap it to a small number.
            if (a >= b || a > 0xFFFFFFFFLL)
                continue;
            // Gathering walks the model, its references and the active model, so it waits for the
            // first range and is done once for the list. It must gather the kind being read, codes
            // when codes are converted.
            if (!walked)
                existing = levelNumbers(model, codesToIds), walked = true;
            // With existing levels 2, 5, 9 and 40 the range 3-10 starts at 5 and converts 5 and 9.
            // b stays 64 bits wide, so an end beyond 32 bits simply takes in the rest.
            for (auto n = std::lower_bound(existing.begin(), existing.end(), UInt32(a));
                 n != existing.end() && *n <= b; ++n)
                convert(*n);
        }
    }
    if (converted.empty())
        return QX_SUCCESS;
    TString formatted = toT(converted.c_str());
    int st = qxStringFixed_listFormatNumericRange(formatted.data(), 0, 0);
    // Zero-filled with one spare place, so the text stays terminated whatever length the
    // conversion writes.
    std::wstring wide(formatted.size() + 1, 0);
    qxTChar_towcs(wide.data(), formatted.c_str(), wide.size() - 1);
    int added = qxStringDynamic_addW(out, wide.c_str());
    // A formatting error takes precedence over the status of adding, though the text has been
    // handed to *out by then.
    return st != QX_SUCCESS ? st : added;
}

namespace {

/* The codes and the ids of the levels of a file's level cache (library levels per
   includeLibrary), each ascending. */
struct CacheNumbers
{
    // Both must be sorted and free of duplicates: the counting below uses binary search and takes
    // distances as numbers of levels.
    std::vector<UInt32> codes, ids;
};

CacheNumbers cacheNumbers(DgnFileP file, bool includeLibrary)
{
    CacheNumbers out;
    // Without a file, or if no iterator can be made, both lists come back empty and add nothing to
    // the counts.
    LevelIterator* levels = file ? mdlLevelIterator_create(mdlDgnFileObj_getDictionaryModel(file)) : nullptr;
    if (!levels)
        return out;
    mdlLevelIterator_setIncludeLibraryLevels(levels, includeLibrary);
    for (LevelId id = mdlLevelIterator_getFirst(levels); id != LEVEL_NULL_ID; id = mdlLevelIterator_getNext(levels))
    {
        UInt32 code;
        LevelId back;
        if (mdlFileLevelCache_getLevelCode(&code, file, id, includeLibrary) != SUCCESS)
            continue;
        out.ids.push_back(id);
        // A code is kept only if the cache also finds a level by it, so codes can be fewer than
        // ids.
        if (mdlFileLevelCache_getIdFromCode(&back, file, code, includeLibrary) == SUCCESS)
            out.codes.push_back(code);
    }
    mdlLevelIterator_free(&levels);
    for (std::vector<UInt32>* v : {&out.codes, &out.ids})
    {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    return out;
}

/* how many of the numbers lie in low..high */
int countWithin(const std::vector<UInt32>& numbers, long long low, long long high)
{
    // An empty range or one wholly below zero is settled first, since a negative high would turn
    // into a huge UInt32 below.
    if (high < low || high < 0)
        return 0;
    auto first = std::lower_bound(numbers.begin(), numbers.end(), UInt32(std::max(low, 0LL)));
    // upper_bound makes high inclusive: in 2, 5, 9 the range 3..9 runs from 5 to the end and
    // counts 2.
    auto last = high >= 0xFFFFFFFFLL ? numbers.end() : std::upper_bound(numbers.begin(), numbers.end(), UInt32(high));
    return int(last > first ? last - first : 0);
}

/* the first number at or after low, or high + 1 when none lies in low..high */
long long firstWithin(const std::vector<UInt32>& numbers, long long low, long long high)
{
    // For low 3 and high 7, the numbers 5, 9 give 5, while 9 alone gives 8. The caller subtracts
    // 1, so a range without a hit is left whole.
    auto at = std::lower_bound(numbers.begin(), numbers.end(), UInt32(std::max(low, 0LL)));
    return at != numbers.end() && *at <= high ? *at : high + 1;
}

} // namespace

// Counts how many codes, ids and names in the list exist. Each counter may be null, but not all
// three; those given are reset to 0 before counting.
int qxLevel_checkLevelListString(wchar_t* list, DgnModelRefP model, int* validCodes, int* validIds,
                                 int* existingNames, bool includeLibrary, bool searchReferences, size_t* itemsRead,
                                 size_t maxItems)
{
    if (!list || !*list || (!validCodes && !validIds && !existingNames))
        return QX_ERROR;
    for (int* counter : {validCodes, validIds, existingNames})
        if (counter)
            *counter = 0;
    size_t read = 0;
    DgnFileP file = mdlModelRef_getDgnFile(model ? model : mdlModelRef_getActive());
    /* a range may span billions of numbers: the levels are counted, not the numbers */
    bool gathered = false;
    CacheNumbers own;
    std::vector<CacheNumbers> refs;
    for (const ListItem& listed : splitItems(list, 255))
    {
        const std::wstring& item = listed.text;
        // An empty item ends the reading: in "1,,3" only the 1 is seen. The limit is tested with
        // >, so reading stops once the count has gone past maxItems, not when it reaches it.
        if (item.empty() || (maxItems && read > maxItems))
            break;
        int low = 0, high = 0;
        bool isRange = false;
        // Numbers are examined only if a code or id counter was asked for; with existingNames
        // alone "1-50" is one item read, not fifty.
        if ((validCodes || validIds) && !listed.quoted &&
            qxStringMatch_isValidNumericRange(toT(item.c_str()).c_str(), true, &low, &high, &isRange))
        {
            // The caches are walked once, at the first numeric item, so a list of names alone does
            // not pay for it.
            if (!gathered)
            {
                own = cacheNumbers(file, includeLibrary);
                if (searchReferences)
                    qxLevelRefs_find(model, MRITERATE_ChildRefs, [&](DgnModelRefP ref) {
                        refs.push_back(cacheNumbers(mdlModelRef_getDgnFile(ref), false));
                        return false;
                    });
                gathered = true;
            }
            /* the numbers taken before maxItems is passed: every one counts as read */
            long long taken = high >= low ? (long long)high - low + 1 : 0;
            // Allows one number beyond the limit, so that the caller can see it was exceeded: with
            // maxItems 10 and nothing read, 1-50 takes 11 numbers, last becomes 11 and the next
            // item is not read.
            if (maxItems)
                taken = std::min<long long>(taken, (long long)(maxItems - read) + 1);
            read += size_t(taken);
            const long long last = low + taken - 1;
            if (validCodes)
                *validCodes += countWithin(own.codes, low, last);
            if (validIds)
                *validIds += countWithin(own.ids, low, last);
            /* references are searched for the numbers before the item's first one in the model */
            const long long codesBefore = firstWithin(own.codes, low, last) - 1;
            const long long idsBefore = firstWithin(own.ids, low, last) - 1;
            for (const CacheNumbers& r : refs)
            {
                if (validCodes)
                    *validCodes += countWithin(r.codes, low, codesBefore);
                if (validIds)
                    *validIds += countWithin(r.ids, low, idsBefore);
            }
        }
        else
            ++read;
        // Numeric items are tested as names too, so an item 12 can count both as a valid code and
        // as an existing name. It adds at most one, however many references hold the name.
        if (existingNames &&
            (qxLevel_nameExists(item.c_str(), model, nullptr) ||
             (searchReferences && qxLevelRefs_find(model, MRITERATE_ChildRefs, [&](DgnModelRefP ref) {
                  return qxLevel_nameExists(item.c_str(), ref, nullptr);
              }))))
            ++*existingNames;
    }
    // Can be larger than maxItems, which tells the caller that the list was not read to its end.
    if (itemsRead)
        *itemsRead = read;
    return QX_SUCCESS;
}

/* a list of numbers and ranges only */
static bool isNumericRangeList(const char* list)
{
    // An empty list is not numeric, so the summary copies it as it is.
    if (!*list)
        return false;
    for (const char* p = list;;)
    {
        const char* end = strchr(p, ',');
        std::string item(p, end ? size_t(end - p) : strlen(p));
        // One element more than the bytes of the item, zero-filled, so the text is terminated
        // after the conversion below.
        TString itemT(item.size() + 1, 0);
        qxTChar_frommbs(itemT.data(), item.c_str(), item.size());
        // One item that is no number or range makes the whole list a name list.
        if (!qxStringMatch_isValidNumericRange(itemT.c_str(), true, nullptr, nullptr, nullptr))
            return false;
        if (!end)
            return true;
        p = end + 1;
    }
}

// Lists with names are copied as text, numeric ones become a count such as "3 of 12 selected
// levels". selected and total come from the caller and are not checked against the list; 0 of 0
// reads as "<NONE>", since that test comes first.
int qxLevel_getUserSummaryString(char* out, const char* list, size_t outSize, int selected, int total)
{
    if (!out || !list || !outSize)
        return QX_ERROR;
    if (strcmp(list, "<ALL>") == 0 || strcmp(list, "<NONE>") == 0 || !isNumericRangeList(list))
    {
        strncpy(out, list, outSize - 1);
        // strncpy adds no terminator when the list fills the space; a longer list is cut to
        // outSize - 1 bytes.
        out[outSize - 1] = 0;
    }
    else if (selected == 0)
        snprintf(out, outSize, "<NONE>");
    else if (selected == total)
        snprintf(out, outSize, "<ALL>");
    else
        snprintf(out, outSize, "%d of %d selected levels", selected, total);
    /* callers take the text, never the status */
    return QX_ERROR;
}
