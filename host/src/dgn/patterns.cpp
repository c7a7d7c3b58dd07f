/* Area patterns: the pattern linkages an element carries, read by number, and the linkage
   built for a pattern. */
#include <cwchar>
#include "dgn/dgnInternal.h"
#include "mdlPattern.h"
#include "host/testingPattern.h"

using namespace dgn;

#define PATTERN_DATA_BYTES 40   /* before the name */
#define PATTERN_TAIL_BYTES 40   /* spacings, angles and scale after the name */

static bool hasTail(const PatternParams& p)
{
    return p.space1 != 0 || p.space2 != 0 || p.angle1 != 0 || p.angle2 != 0 || p.scale != 0;
}

bool dgn::readPatternData(PatternParams* params, const UInt8* d, UInt32 available)
{
    if (available < PATTERN_DATA_BYTES || rd16(d) != PATTERN_LINKAGE_VERSION)
        return false;
    UInt32 units = rd16(d + 2);
    if (units >= PATTERN_CELLNAME_CHARS || PATTERN_DATA_BYTES + 2 * units > available)
        return false;
    if (!params)
        return true;
    params->modifiers = rd32(d + 4);
    params->cellId = rd64(d + 8);
    params->minLine = Int32(rd32(d + 16));
    params->maxLine = Int32(rd32(d + 20));
    params->color = rd32(d + 24);
    params->weight = rd32(d + 28);
    params->style = Int32(rd32(d + 32));
    params->holeStyle = Int16(rd16(d + 36));
    for (UInt32 i = 0; i < units; ++i)
        params->cellName[i] = rd16(d + PATTERN_DATA_BYTES + 2 * i);
    params->cellName[units] = 0;
    params->space1 = params->space2 = params->angle1 = params->angle2 = params->scale = 0;
    /* padding is under a word, so a tail that fits is one that was written */
    const UInt8* tail = d + PATTERN_DATA_BYTES + 2 * units;
    if (PATTERN_DATA_BYTES + 2 * units + PATTERN_TAIL_BYTES <= available)
    {
        params->space1 = rdDouble(tail);
        params->space2 = rdDouble(tail + 8);
        params->angle1 = rdDouble(tail + 16);
        params->angle2 = rdDouble(tail + 24);
        params->scale = rdDouble(tail + 32);
    }
    return true;
}

bool dgn::patternLinkage(std::vector<UInt8>* out, const PatternParams& pattern)
{
    size_t units = wcsnlen(pattern.cellName, PATTERN_CELLNAME_CHARS);
    if (units == PATTERN_CELLNAME_CHARS)
        return false;
    std::vector<UInt8> data(PATTERN_DATA_BYTES + 2 * units + (hasTail(pattern) ? PATTERN_TAIL_BYTES : 0), 0);
    UInt8* d = data.data();
    wr16(d, PATTERN_LINKAGE_VERSION);
    wr16(d + 2, UInt16(units));
    wr32(d + 4, pattern.modifiers);
    wr64(d + 8, pattern.cellId);
    wr32(d + 16, UInt32(pattern.minLine));
    wr32(d + 20, UInt32(pattern.maxLine));
    wr32(d + 24, pattern.color);
    wr32(d + 28, pattern.weight);
    wr32(d + 32, UInt32(pattern.style));
    wr16(d + 36, UInt16(pattern.holeStyle));
    /* 16-bit units on the record, as cell names are */
    for (size_t i = 0; i < units; ++i)
    {
        MSWChar c = pattern.cellName[i];
        wr16(d + PATTERN_DATA_BYTES + 2 * i, UInt16(UInt32(c) > 0xFFFF ? L'?' : c));
    }
    if (hasTail(pattern))
    {
        UInt8* tail = d + PATTERN_DATA_BYTES + 2 * units;
        wrDouble(tail, pattern.space1);
        wrDouble(tail + 8, pattern.space2);
        wrDouble(tail + 16, pattern.angle1);
        wrDouble(tail + 24, pattern.angle2);
        wrDouble(tail + 32, pattern.scale);
    }
    *out = makeLinkage(LINKAGEID_Pattern, data);
    return !out->empty();
}

StatusInt mdlPattern_extractAssociative(PatternParams* params, const MSElement* el, DgnModelRefP, int index)
{
    if (!el || index < 0)
        return MDLERR_BADARG;
    const UInt8* rec = el->bytes;
    UInt32 words = rd32(rec + 4), attr = rd32(rec + 8);
    if (!attr || attr >= words || words > MAX_ELEMENT_SIZE / 2)
        return MDLERR_NOTFOUND;
    UInt32 end = words * 2;
    /* the walk of mdlLinkage_find: a linkage of unset length is stepped over as 4 words */
    for (UInt32 p = attr * 2; p + 4 <= end;)
    {
        auto* h = reinterpret_cast<const LinkageHeader*>(rec + p);
        UInt32 bytes = UInt32(mdlLinkage_getWords(h)) * 2;
        if (bytes && h->primaryID == LINKAGEID_Pattern && index-- == 0)
        {
            UInt32 available = (p + bytes <= end ? p + bytes : end) - p - 4;
            return readPatternData(params, rec + p + 4, available) ? SUCCESS : MDLERR_NOTFOUND;
        }
        p += bytes ? bytes : 8;
    }
    return MDLERR_NOTFOUND;
}

StatusInt hostTesting::addPattern(MSElement* el, const PatternParams& pattern)
{
    std::vector<UInt8> link;
    if (!el || !patternLinkage(&link, pattern))
        return MDLERR_BADARG;
    return mdlElement_appendAttributes(el, int(link.size()), link.data()) == SUCCESS ? SUCCESS : MDLERR_BADELEMENT;
}
