/* Integer range lists and bit masks: bit i stands for the number base + i. */
#include <string>
#include "qxMath.h"
#include "qxString.h"
#include "qxStringMatch.h"
#include "qxStringToken.h"
#include "qxTChar.h"

// Runs are reported in list order and may overlap or repeat; members that are neither a number nor
// a range are skipped.
int qxString_walkBitMaskRuns(const TChar* list, unsigned long long bits, int base, QXSTRING_BitRunFunc run, void* user)
{
    if (!list || !run)
        return QX_ERROR;
    std::basic_string<TChar> member(qxTChar_strlen(list) + 1, 0);
    TChar* m = member.data();
    for (size_t pos = 0;;)
    {
        int used = qxStringToken_getTTokenN(m, list + pos, nullptr, nullptr, TEXT(" "), TEXT(","), nullptr, 0);
        if (used == 0)
            break;
        pos += size_t(used);
        if (qxTChar_strlen(m) > 255)
            m[255] = 0;
        if (!*m)
            continue;
        if (qxStringMatch_isNumeric(m, true, false, true))
        {
            // A number below the base wraps round as unsigned and falls outside a mask smaller
            // than the result: 7 with base 10 becomes 4294967293.
            unsigned bit = unsigned(qxTChar_atol(m)) - unsigned(base);
            if (bit < bits)
                run(bit, bit, user);
            continue;
        }
        // A leading minus belongs to the first number, so the search for the range's dash starts
        // after it.
        size_t p = m[0] == TEXT('-') ? 1 : 0;
        while (m[p] >= TEXT('0') && m[p] <= TEXT('9'))
            ++p;
        if (m[p] != TEXT('-') || !m[p + 1])
            continue;
        unsigned a = unsigned(qxTChar_atol(m)), b = unsigned(qxTChar_atol(m + p + 1));
        // The ends may come in either order. The top is clipped to the mask, the bottom is not:
        // with base 1 and 8 bits, "20-5" runs from bit 4 to bit 7, while "0-3" sets nothing.
        unsigned lower = a < b ? a : b, upper = a < b ? b : a;
        if (lower < unsigned(base))
            continue;
        unsigned long long first = lower - unsigned(base), last = upper - unsigned(base);
        if (first < bits)
            run(first, last < bits ? last : bits - 1, user);
    }
    return QX_SUCCESS;
}

int qxString_buildBitMaskFromString(UInt8* mask, const TChar* list, int size, int base)
{
    if (!mask || !list)
        return QX_ERROR;
    if (size < 1)
        return QX_SUCCESS;
    // Earlier contents are lost even when the list sets nothing; a size below 1 has returned
    // before this.
    qxMath_setBitMask(0, mask, size_t(size), QXMATH_BITMASK_ClearAll);
    struct Target { UInt8* mask; size_t size; } target{mask, size_t(size)};
    return qxString_walkBitMaskRuns(list, 8ull * unsigned(size), base, [](unsigned long long first, unsigned long long last, void* user) {
        auto* t = static_cast<Target*>(user);
        for (unsigned long long bit = first; bit <= last; ++bit)
            qxMath_setBitMask(unsigned(bit), t->mask, t->size, QXMATH_BITMASK_Set);
    }, &target);
}

static bool bitSet(const UInt8* mask, int bit) { return (mask[bit / 8] >> (bit % 8)) & 1; }

int qxString_buildStringFromBitMask(TChar* dest, const UInt8* mask, int size, int base)
{
    if (!dest || !mask)
        return QX_ERROR;
    TChar* out = dest;
    *out = 0;
    // -2 means that no number is written yet, so the first goes out without a comma. With base 1
    // and bits 0, 1, 2 and 4, bit 0 writes "1", bit 1 opens the run with "-", and bit 4 closes it
    // with "3" before writing ",5".
    int previous = -2;
    bool inRun = false;
    for (int bit = 0; bit < 8 * size; ++bit)
    {
        if (!bitSet(mask, bit))
            continue;
        if (previous < 0)
            out += qxTChar_sprintf(out, TEXT("%d"), bit + base);
        else if (bit != previous + 1)
        {
            if (inRun)
                out += qxTChar_sprintf(out, TEXT("%ld"), long(previous + base));
            inRun = false;
            out += qxTChar_sprintf(out, TEXT(",%ld"), long(bit + base));
        }
        else if (!inRun)
        {
            *out++ = TEXT('-');
            *out = 0;
            inRun = true;
        }
        previous = bit;
    }
    // A run still open at the end of the mask gets its last number here.
    if (inRun)
        qxTChar_sprintf(out, TEXT("%ld"), long(previous + base));
    return QX_SUCCESS;
}
