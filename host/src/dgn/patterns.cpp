/* Area patterns: the pattern linkages an element carries, read by number, and the linkage
   built for a pattern. */
#include <cstring>
#include <cwchar>
#include "dgn/dgnInternal.h"
#include "mdlElmdscr.h"
#include "mdlPattern.h"
#include "host/testingPattern.h"

using namespace dgn;

// Converts between PatternParams and the bytes of a pattern linkage, and finds, adds and removes
// such linkages on an element. The layout is a fixed block, the name in 16-bit units, then an
// optional tail and an optional rotation, so readPatternData and patternLinkage must agree on
// every offset. The reader infers the optional parts from the length alone. Access by index goes
// through findPattern, which walks the attribute area and counts pattern linkages only.
#define PATTERN_DATA_BYTES 40   /* before the name */
#define PATTERN_TAIL_BYTES 40   /* spacings, angles and scale after the name */
#define PATTERN_ROTATION_BYTES 72   /* the orientation, row by row, after the tail */

/* only an orientation other than the identity is stored (a zeroed one means none) */
static bool hasRotation(const PatternParams& p)
{
    bool identity = true, zero = true;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            double v = p.rotMatrix.form3d[i][j];
            // The comparison is exact, so a matrix that differs from the identity by rounding
            // alone is still stored.
            identity = identity && v == (i == j ? 1.0 : 0.0);
            zero = zero && v == 0;
        }
    return !identity && !zero;
}

// A rotation forces the tail even when its five numbers are all zero, because the rotation is
// found at a fixed distance after the tail.
static bool hasTail(const PatternParams& p)
{
    return p.space1 != 0 || p.space2 != 0 || p.angle1 != 0 || p.angle2 != 0 || p.scale != 0 || hasRotation(p);
}

// With null params this only checks the data. Every check comes before the first write, so a false
// result leaves params as it was.
bool dgn::readPatternData(PatternParams* params, const UInt8* d, UInt32 available)
{
    if (available < PATTERN_DATA_BYTES || rd16(d) != PATTERN_LINKAGE_VERSION)
        return false;
    UInt32 units = rd16(d + 2);
    // The unit count must be below PATTERN_CELLNAME_CHARS to leave room for the terminator. For a
    // 5-unit name at least 40 + 10 = 50 bytes must be available.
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
    // Cleared first so that a linkage without a tail does not leave values from an earlier read in
    // a reused params.
    params->space1 = params->space2 = params->angle1 = params->angle2 = params->scale = 0;
    /* padding is under a word, so a tail that fits is one that was written */
    const UInt8* tail = d + PATTERN_DATA_BYTES + 2 * units;
    // With a 5-unit name the tail needs 50 + 40 = 90 bytes and the rotation 90 + 72 = 162. A
    // length between those reads the tail and keeps the identity.
    if (PATTERN_DATA_BYTES + 2 * units + PATTERN_TAIL_BYTES <= available)
    {
        params->space1 = rdDouble(tail);
        params->space2 = rdDouble(tail + 8);
        params->angle1 = rdDouble(tail + 16);
        params->angle2 = rdDouble(tail + 24);
        params->scale = rdDouble(tail + 32);
    }
    // An omitted rotation reads back as the identity, so a zeroed matrix given to patternLinkage
    // does not come back as zeros.
    params->rotMatrix = RotMatrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    if (PATTERN_DATA_BYTES + 2 * units + PATTERN_TAIL_BYTES + PATTERN_ROTATION_BYTES <= available)
        for (int i = 0; i < 9; ++i)
            params->rotMatrix.form3d[i / 3][i % 3] = rdDouble(tail + PATTERN_TAIL_BYTES + 8 * i);
    return true;
}

bool dgn::patternLinkage(std::vector<UInt8>* out, const PatternParams& pattern)
{
    // wcsnlen returning the full array size means no terminator was found, and such a name is
    // refused rather than cut.
    size_t units = wcsnlen(pattern.cellName, PATTERN_CELLNAME_CHARS);
    if (units == PATTERN_CELLNAME_CHARS)
        return false;
    // The size must count the same optional parts that are written below. Zero fill also sets the
    // two bytes at offset 38, which no write touches.
    std::vector<UInt8> data(PATTERN_DATA_BYTES + 2 * units + (hasTail(pattern) ? PATTERN_TAIL_BYTES : 0) +
                                (hasRotation(pattern) ? PATTERN_ROTATION_BYTES : 0),
                            0);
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
        // A character above 0xFFFF becomes one question mark, so the unit count written earlier
        // stays correct where MSWChar is wider than 16 bits.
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
        if (hasRotation(pattern))
            for (int i = 0; i < 9; ++i)
                wrDouble(tail + PATTERN_TAIL_BYTES + 8 * i, pattern.rotMatrix.form3d[i / 3][i % 3]);
    }
    *out = makeLinkage(LINKAGEID_Pattern, data);
    // makeLinkage returns an empty vector for data too long for a linkage; that becomes false
    // here.
    return !out->empty();
}

/* byte offset of the index-th pattern linkage and its length, false when there is none */
static bool findPattern(const MSElement* el, int index, UInt32* at, UInt32* bytesOut)
{
    const UInt8* rec = el->bytes;
    UInt32 words = rd32(rec + 4), attr = rd32(rec + 8);
    // Words 4 and 8 bytes into the record give its length and the attribute start, both in 16-bit
    // words. An attribute start at or past the end means there are no linkages, and the size limit
    // keeps the walk inside the element's buffer.
    if (!attr || attr >= words || words > MAX_ELEMENT_SIZE / 2)
        return false;
    UInt32 end = words * 2;
    for (UInt32 p = attr * 2; p + 4 <= end;)
    {
        auto* h = reinterpret_cast<const LinkageHeader*>(rec + p);
        UInt32 bytes = UInt32(mdlLinkage_getWords(h)) * 2;
        // The order of the tests matters: index is decremented only for a pattern linkage, so
        // other linkages in between do not count. With index 1 the first pattern lowers it to 0
        // and the second one matches.
        if (bytes && h->primaryID == LINKAGEID_Pattern && index-- == 0)
        {
            *at = p;
            *bytesOut = p + bytes <= end ? bytes : end - p;
            return true;
        }
        // A header reporting zero length moves the walk on by 8 bytes, so the loop still ends.
        p += bytes ? bytes : 8;
    }
    return false;
}

StatusInt mdlPattern_extractAssociative(PatternParams* params, const MSElement* el, DgnModelRefP, int index)
{
    if (!el || index < 0)
        return MDLERR_BADARG;
    UInt32 at = 0, bytes = 0;
    if (!findPattern(el, index, &at, &bytes) || bytes < 4)
        return MDLERR_NOTFOUND;
    // The offset and length from findPattern include the 4-byte header, which is skipped here.
    // Data that cannot be read gives the same status as a missing pattern.
    return readPatternData(params, el->bytes + at + 4, bytes - 4) ? SUCCESS : MDLERR_NOTFOUND;
}

StatusInt mdlPattern_deleteAssociative(MSElementDescr** dscr, int index)
{
    if (!dscr || !*dscr || index < -1)
        return MDLERR_BADARG;
    // An index of -1 removes by linkage id instead of position; a count of zero or less is
    // reported as not found.
    if (index == -1)
        return mdlLinkage_deleteUsingDescr(dscr, LINKAGEID_Pattern) > 0 ? SUCCESS : MDLERR_NOTFOUND;
    MSElement* el = &(*dscr)->el;
    UInt32 at = 0, bytes = 0;
    if (!findPattern(el, index, &at, &bytes))
        return MDLERR_NOTFOUND;
    UInt32 size = recordBytes(el->bytes);
    // Closes the gap by sliding later attributes down. In a 200-byte record, removing 60 bytes at
    // offset 120 moves the last 20 bytes from 180 to 120. memmove is needed because the ranges can
    // overlap.
    std::memmove(el->bytes + at, el->bytes + at + bytes, size - at - bytes);
    // The length field counts words, so those 140 remaining bytes are stored as 70. The attribute
    // start stays; if nothing is left there it equals the length, which findPattern reads as no
    // attributes.
    wr32(el->bytes + 4, (size - bytes) / 2);
    return SUCCESS;
}

StatusInt mdlPattern_addAssociative(MSElementDescr** dscr, const PatternParams* params, int hatchType)
{
    if (!dscr || !*dscr || !params || hatchType < PATTERN_HATCHTYPE_HATCH || hatchType > PATTERN_HATCHTYPE_AREA)
        return MDLERR_BADARG;
    // A cell header skips the closed test; other elements must pass it before they can carry a
    // pattern.
    if (mdlElement_getType(&(*dscr)->el) != CELL_HEADER_ELM && !mdlElmdscr_isClosed(*dscr))
        return MDLERR_BADELEMENT;
    std::vector<UInt8> link;
    if (!patternLinkage(&link, *params))
        return MDLERR_BADARG;
    return mdlElmdscr_appendAttributes(dscr, int(link.size()), link.data());
}

StatusInt hostTesting::addPattern(MSElement* el, const PatternParams& pattern)
{
    std::vector<UInt8> link;
    if (!el || !patternLinkage(&link, pattern))
        return MDLERR_BADARG;
    return mdlElement_appendAttributes(el, int(link.size()), link.data()) == SUCCESS ? SUCCESS : MDLERR_BADELEMENT;
}
