/* Bit-mask linkages. */
#include <algorithm>
#include <cstring>
#include "dgn/dgnInternal.h"
#include "mdlElement.h"
#include "mdlLevel.h"
#include "mdlLinkage.h"
#include "host/testingText.h"

using namespace dgn;

// Finds, removes and builds the linkages that carry a bit mask in an element record. Reading and
// deleting walk the same area, from the offset at byte 8 up to the record length at byte 4, both
// counted in 16-bit words. The builder produces the layout they expect: mask id at byte 4, bit
// count at byte 8, mask words from byte 12.
StatusInt mdlLinkage_extractBitMask(BitMaskP* mask, const MSElement* el, UInt16 maskId, int index)
{
    if (!mask || !el || index < 0)
        return MDLERR_BADARG;
    const UInt8* rec = el->bytes;
    UInt32 words = rd32(rec + 4), attr = rd32(rec + 8);
    if (!attr || attr >= words)
        return MDLERR_NOTFOUND;
    UInt32 end = words * 2;
    for (UInt32 p = attr * 2; p + 4 <= end;)
    {
        auto* h = reinterpret_cast<const LinkageHeader*>(rec + p);
        UInt32 bytes = UInt32(mdlLinkage_getWords(h)) * 2;
        // An empty header would stall the walk, so it is stepped over as 8 bytes.
        UInt32 next = p + (bytes ? bytes : 8);
        // The index drops only on a match: with index 1 the first matching mask is passed over and
        // the second is read.
        if (bytes && h->primaryID == LINKAGEID_BitMask && p + 12 <= end && rd16(rec + p + 4) == maskId && index-- == 0)
        {
            UInt32 bits = rd32(rec + p + 8);
            // Worked out in 64 bits so a huge bit count cannot wrap; 17 bits need 12 + 2 * 2 = 16
            // bytes.
            UInt64 need = 12 + (UInt64(bits) + 15) / 16 * 2;
            if (need > bytes || next > end)
                return MDLERR_BADELEMENT;
            StatusInt st = mdlBitMask_create(mask, false);
            if (st == SUCCESS)
                st = mdlBitMask_ensureCapacity(*mask, bits);
            for (UInt32 i = 0; st == SUCCESS && i < bits; ++i)
                if (rd16(rec + p + 12 + 2 * (i / 16)) >> (i % 16) & 1)
                    st = mdlBitMask_setBit(*mask, i, true);
            if (st != SUCCESS)
                mdlBitMask_free(mask);
            return st;
        }
        p = next;
    }
    return MDLERR_NOTFOUND;
}

int mdlLinkage_deleteBitMask(MSElement* el, UInt16 maskId)
{
    if (!el)
        return 0;
    UInt8* rec = el->bytes;
    UInt32 words = rd32(rec + 4), attr = rd32(rec + 8);
    if (!attr || attr >= words)
        return 0;
    UInt32 end = words * 2;
    int removed = 0;
    for (UInt32 p = attr * 2; p + 4 <= end;)
    {
        auto* h = reinterpret_cast<const LinkageHeader*>(rec + p);
        UInt32 bytes = UInt32(mdlLinkage_getWords(h)) * 2;
        UInt32 step = std::min<UInt32>(bytes ? bytes : 8, end - p);
        if (bytes && h->primaryID == LINKAGEID_BitMask && p + 6 <= end && rd16(rec + p + 4) == maskId)
        {
            // The tail slides down over the linkage, so p stays put and the next pass looks at
            // what moved there.
            std::memmove(rec + p, rec + p + step, end - p - step);
            end -= step;
            ++removed;
        }
        else
            p += step;
    }
    wr32(rec + 4, end / 2);
    return removed;
}

std::vector<UInt8> hostTesting::bitMaskLinkage(UInt16 maskId, const std::vector<bool>& bits)
{
    size_t words = 6 + (bits.size() + 15) / 16;
    if (words > LINKAGE_MAX_WORDS)
        return {};
    std::vector<UInt8> l(2 * words, 0);
    auto* h = reinterpret_cast<LinkageHeader*>(l.data());
    h->primaryID = LINKAGEID_BitMask;
    mdlLinkage_setWords(h, int(words));
    wr16(l.data() + 4, maskId);
    wr32(l.data() + 8, UInt32(bits.size()));
    // Bit 9 goes to byte 13 with mask 2.
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            l[12 + 2 * (i / 16) + (i % 16) / 8] |= UInt8(1u << (i % 8));
    return l;
}
