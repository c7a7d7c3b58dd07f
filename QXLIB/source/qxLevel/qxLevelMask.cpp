/* Level bit masks and level range strings ("1-3,5,7-8"; "<ALL>", "<NONE>"). */
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>
#include "WString.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "qxLevel.h"
#include "qxLevelRefs.h"
#include "qxStringDynamic.h"
#include "qxStringTruncate.h"

int qxLevel_setLevelMask(unsigned index, BitMask* mask, int op)
{
    if (!mask)
        return QX_ERROR;
    if (op >= QXLEVEL_MASK_SET && op <= QXLEVEL_MASK_TEST && mdlBitMask_getNumValidBits(mask) < index)
        mdlBitMask_ensureCapacity(mask, index);
    switch (op)
    {
    case QXLEVEL_MASK_SETALL:    return mdlBitMask_setAll(mask);
    case QXLEVEL_MASK_CLEARALL:  mdlBitMask_clearAll(mask); break;
    case QXLEVEL_MASK_SET:       mdlBitMask_setBit(mask, index, true); break;
    case QXLEVEL_MASK_CLEAR:     mdlBitMask_setBit(mask, index, false); break;
    case QXLEVEL_MASK_INVERT:    mdlBitMask_invertBit(mask, index); break;
    case QXLEVEL_MASK_TEST:      return mdlBitMask_testBit(mask, index) ? QX_SUCCESS : QX_ERROR;
    case QXLEVEL_MASK_INVERTALL: mdlBitMask_invertAll(mask); break;
    case QXLEVEL_MASK_ANY:       return mdlBitMask_anyBitSet(mask) ? QX_SUCCESS : QX_ERROR;
    default: break;
    }
    return QX_SUCCESS;
}

/* the display mask grown to the highest number + 1 bits, every bit set to value */
static BitMask* createMask(DgnModelRefP model, bool value, bool includeReferences, bool codes)
{
    BitMask* mask = nullptr;
    BitMaskCP display = mdlLevelTable_getDisplayMask(model);
    if (!display || mdlBitMask_clone(&mask, display) != SUCCESS || !mask)
        return nullptr;
    auto highestOf = [codes](DgnModelRefP m) {
        UInt32 table = 0, cache = 0;
        if (codes)
            mdlLevel_getHighestLevelCode(&table, m), mdlLevelCache_getHighestUsedCode(&cache, m);
        else
            mdlLevel_getHighestLevelId(&table, m), mdlLevelCache_getHighestUsedId(&cache, m);
        return std::max(table, cache);
    };
    UInt32 highest = highestOf(model);
    if (includeReferences)
        qxLevelRefs_find(model, MRITERATE_ChildRefs, [&](DgnModelRefP ref) {
            highest = std::max(highest, highestOf(ref));
            return false;
        });
    mdlBitMask_ensureCapacity(mask, highest + 1);
    qxLevel_setLevelMask(0, mask, value ? QXLEVEL_MASK_SETALL : QXLEVEL_MASK_CLEARALL);
    return mask;
}

BitMask* qxLevel_createLevelCodeMask(DgnModelRefP model, bool value, bool, bool includeReferences)
{
    return createMask(model, value, includeReferences, true);
}

BitMask* qxLevel_createLevelIDMask(DgnModelRefP model, bool value, bool, bool includeReferences)
{
    return createMask(model, value, includeReferences, false);
}

int qxLevel_destroyLevelMask(BitMask** mask)
{
    return mask ? mdlBitMask_free(mask) : QX_ERROR;
}

/* Level numbers in range strings: a larger one is past any level the host can number. */
static const long long kHighestLevel = 0xFFFFFFFELL;
/* Shorter runs are set bit by bit; longer ones through whole masks, which the host works on a
   word at a time. */
static const UInt32 kBulkRun = 4096;

/* A mask of the bits 0 to count - 1, or null. */
static BitMask* leadingBits(UInt32 count)
{
    BitMask* m = nullptr;
    if (mdlBitMask_create(&m, false) != SUCCESS || !m)
        return nullptr;
    if (mdlBitMask_ensureCapacity(m, count) != SUCCESS)
    {
        mdlBitMask_free(&m);
        return nullptr;
    }
    mdlBitMask_setAll(m);
    return m;
}

/* A list that asks for a level the host cannot hold is refused as a whole rather than read
   in part: one number of a typing slip would otherwise make a mask of millions of levels. */
static int refuseLevel(long long number)
{
    wchar_t brief[160];
    std::swprintf(brief, sizeof brief / sizeof *brief, L"Level list not used: level %lld is past the highest level number.",
                  number);
    mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Error, brief, nullptr, OUTPUTMESSAGE_ALERT_None);
    return QX_ERROR;
}

/* sets bits low - base to high - base; numbers below the base name no bit and set nothing;
   QX_ERROR (and a message) when the mask cannot grow to the last bit */
static int setRun(BitMask* mask, long long low, long long high, int base)
{
    if (high < low || low - base < 0)
        return QX_SUCCESS;
    if (high > kHighestLevel || high - base > kHighestLevel)
        return refuseLevel(high);
    UInt32 first = UInt32(low - base), last = UInt32(high - base);
    if (mdlBitMask_getNumValidBits(mask) <= last && mdlBitMask_ensureCapacity(mask, last + 1) != SUCCESS)
        return refuseLevel(high);
    if (last - first < kBulkRun)
    {
        for (UInt32 b = first;; ++b)
        {
            mdlBitMask_setBit(mask, b, true);
            if (b == last)
                return QX_SUCCESS;
        }
    }
    BitMask* run = leadingBits(last + 1);
    BitMask* below = first ? leadingBits(first) : nullptr;
    int st = run && (below || !first) ? QX_SUCCESS : QX_ERROR;
    if (st == QX_SUCCESS && below && mdlBitMask_operation(run, below, BITMASK_ANDNOT) != SUCCESS)
        st = QX_ERROR;
    if (st == QX_SUCCESS && mdlBitMask_operation(mask, run, BITMASK_OR) != SUCCESS)
        st = QX_ERROR;
    if (run)
        mdlBitMask_free(&run);
    if (below)
        mdlBitMask_free(&below);
    return st;
}

int qxLevel_buildMaskFromRangeString(const wchar_t* text, BitMask* mask, int base)
{
    if (!text || !mask)
        return QX_ERROR;
    if (wcscmp(text, L"<ALL>") == 0)
        return qxLevel_setLevelMask(0, mask, QXLEVEL_MASK_SETALL);
    qxLevel_setLevelMask(0, mask, QXLEVEL_MASK_CLEARALL);
    if (wcscmp(text, L"<NONE>") == 0)
        return QX_SUCCESS;
    std::wstring item;
    for (const wchar_t* p = text;; ++p)
    {
        if (*p && *p != L',')
        {
            if (!std::iswspace(*p))
                item += *p;
            continue;
        }
        if (item.empty())
            break;
        /* wcstoll saturates: a number of any length stays above the highest level */
        wchar_t* end = nullptr;
        long long first = wcstoll(item.c_str(), &end, 10);
        size_t dash = item.find(L'-', 1);
        int st = QX_SUCCESS;
        if (*end == 0)
            st = setRun(mask, first, first, base);
        else if (dash != std::wstring::npos && item[0] != L'-')
        {
            long long a = wcstoll(item.substr(0, dash).c_str(), nullptr, 10);
            long long b = wcstoll(item.c_str() + dash + 1, nullptr, 10);
            if (a < b)
                st = setRun(mask, a, b, base);
        }
        else
            st = setRun(mask, end == item.c_str() ? 0 : first, end == item.c_str() ? 0 : first, base);
        if (st != QX_SUCCESS)
            return st;
        item.clear();
        if (!*p)
            break;
    }
    return QX_SUCCESS;
}

int qxLevel_buildRangeStringFromMask(wchar_t** out, BitMask* mask, int base)
{
    if (!out)
        return QX_ERROR;
    *out = nullptr;
    /* the host writes runs as "a-b" and lone bits as "a", each number bit + base */
    WString text;
    if (!mask || base < 0 || mdlBitMask_getAsString(mask, &text, UInt32(base)) != SUCCESS || text.empty())
        return QX_ERROR;
    return qxStringDynamic_addW(out, text.c_str());
}

/* "<ALL>" for a mask that reads as the full one; cut to maxLength with "..." */
static int finishRangeString(wchar_t** out, BitMask* full, bool collapse, size_t maxLength, int base)
{
    if (collapse && full)
    {
        wchar_t* fullText = nullptr;
        if (qxLevel_buildRangeStringFromMask(&fullText, full, base) == QX_SUCCESS && wcscmp(fullText, *out) == 0)
        {
            qxStringDynamic_freeW(out);
            qxStringDynamic_addW(out, L"<ALL>");
        }
        qxStringDynamic_freeW(&fullText);
    }
    qxLevel_destroyLevelMask(&full);
    if (maxLength && wcslen(*out) > maxLength)
        qxStringTruncate_atRightSeparator(*out, L',', int(maxLength));
    return *out ? QX_SUCCESS : QX_ERROR;
}

int qxLevel_buildLevelCodeRangeString(wchar_t** out, DgnModelRefP model, BitMask* codeMask, bool collapse,
                                      size_t maxLength, bool flag, bool includeReferences)
{
    if (qxLevel_buildRangeStringFromMask(out, codeMask, 0) != QX_SUCCESS)
        return QX_ERROR;
    BitMask* full = collapse ? qxLevel_createLevelCodeMask(model, true, flag, includeReferences) : nullptr;
    return finishRangeString(out, full, collapse, maxLength, 0);
}

int qxLevel_buildLevelIDRangeString(wchar_t** out, DgnModelRefP model, BitMask* idMask, bool collapse,
                                    size_t maxLength, bool, bool)
{
    if (qxLevel_buildRangeStringFromMask(out, idMask, 1) != QX_SUCCESS)
        return QX_ERROR;
    BitMask* full = collapse ? qxLevel_createLevelIDMask(model, true, true, true) : nullptr;
    return finishRangeString(out, full, collapse, maxLength, 1);
}
