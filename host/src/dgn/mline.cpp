/* Multi-lines (type 36): their line and cap definitions, read and written in place. */
#include <cmath>
#include "dgn/dgnInternal.h"
#include "host/testingElmGeom.h"
#include "mdlMline.h"

using namespace dgn;

namespace {

// Reads and edits line and cap definitions directly in the bytes of a multi-line record, and
// builds whole records from arrays. The accessors first pass the element through linesOf, which
// checks type, size and line count, and then address a table entry by index times entry size. A
// line entry is an 8-byte offset followed by a symbology, hence 24 = 8 + 16 bytes, and readSymb
// and writeSymb must keep the same field order.
const UInt32 SYMB_BYTES = 16, LINE_BYTES = 24;

/* the record's line count, or -1 when it is no sound multi-line */
int linesOf(const MSElement* el)
{
    if (!el || rd16(el->bytes) != MULTILINE_ELM)
        return -1;
    UInt32 bytes = recordBytes(el->bytes);
    // The counts are read further down, so the record must at least reach the start of its points
    // first.
    if (bytes < MLINE_POINTS_AT)
        return -1;
    bool d3 = (rd16(el->bytes + 40) & ELMPROP_3D) != 0;
    // Widened to 64 bits so that a corrupt count cannot wrap: 268435456 points of 16 bytes are
    // 2^32, which would be 0 in 32 bits.
    if (MLINE_POINTS_AT + UInt64(rd32(el->bytes + 104)) * (d3 ? 24 : 16) > bytes)
        return -1;
    int n = rd16(el->bytes + 108);
    return n >= 1 && n <= MLINE_MAX_LINES ? n : -1;
}

MlineSymbology readSymb(const UInt8* p)
{
    return {Int32(rd32(p)), rd32(p + 4), rd32(p + 8), rd32(p + 12)};
}

void writeSymb(UInt8* p, const MlineSymbology& s)
{
    wr32(p, UInt32(s.style)), wr32(p + 4, s.weight), wr32(p + 8, s.color), wr32(p + 12, s.useFlags);
}

} // namespace

StatusInt mdlMline_getInfo(UInt32* pointCount, int* lineCount, bool* closed, const MSElement* el)
{
    int lines = linesOf(el);
    if (lines < 0)
        return MDLERR_BADARG;
    if (pointCount) *pointCount = rd32(el->bytes + 104);
    if (lineCount) *lineCount = lines;
    if (closed) *closed = (rd16(el->bytes + 110) & 1) != 0;
    return SUCCESS;
}

StatusInt mdlMline_getLineDef(MlineProfile* profile, const MSElement* el, int line)
{
    // An unsound or null element makes linesOf return -1, which fails this comparison for any line
    // from 0 up, so one test covers both.
    if (!profile || line < 0 || line >= linesOf(el))
        return MDLERR_BADARG;
    const UInt8* p = el->bytes + MLINE_LINES_AT + line * LINE_BYTES;
    profile->offset = rdDouble(p);
    profile->symb = readSymb(p + 8);
    return SUCCESS;
}

StatusInt mdlMline_setLineDef(MSElement* el, const MlineProfile* profile, int line)
{
    if (!profile || line < 0 || line >= linesOf(el))
        return MDLERR_BADARG;
    UInt8* p = el->bytes + MLINE_LINES_AT + line * LINE_BYTES;
    wrDouble(p, profile->offset);
    writeSymb(p + 8, profile->symb);
    return SUCCESS;
}

StatusInt mdlMline_getCapDef(MlineSymbology* cap, const MSElement* el, int which)
{
    // The cap index says nothing about the element, so soundness needs its own test here.
    if (!cap || which < MLCAP_ORG || which > MLCAP_MID || linesOf(el) < 0)
        return MDLERR_BADARG;
    *cap = readSymb(el->bytes + MLINE_CAPS_AT + which * SYMB_BYTES);
    return SUCCESS;
}

StatusInt mdlMline_setCapDef(MSElement* el, const MlineSymbology* cap, int which)
{
    if (!cap || which < MLCAP_ORG || which > MLCAP_MID || linesOf(el) < 0)
        return MDLERR_BADARG;
    writeSymb(el->bytes + MLINE_CAPS_AT + which * SYMB_BYTES, *cap);
    return SUCCESS;
}

namespace hostTesting {

StatusInt makeMline(MSElement* out, const MlineProfile* lines, int lineCount, const MlineSymbology caps[3],
                    const DPoint3d* points, int count, bool closed, bool threeD)
{
    if (!out || !lines || !caps || lineCount < 1 || lineCount > MLINE_MAX_LINES || !points || count < 2)
        return MDLERR_BADARG;
    int ps = threeD ? 24 : 16;
    UInt64 bytes = MLINE_POINTS_AT + UInt64(count) * ps;
    // The buffer behind out must hold this many bytes, since they are all cleared and then filled.
    if (bytes > MAX_ELEMENT_SIZE)
        return MDLERR_ELEMENTTOOLARGE;
    std::memset(out, 0, bytes);
    UInt8* p = out->bytes;
    wr16(p, MULTILINE_ELM);
    wr16(p + 2, ELMHDR_GRAPHIC);
    // Both sizes are stored in 16-bit words, hence the halving.
    wr32(p + 4, UInt32(bytes / 2));
    wr32(p + 8, UInt32(bytes / 2));
    wr32(p + 12, LEVEL_DEFAULT_LEVEL_ID);
    if (threeD)
        wr16(p + 40, ELMPROP_3D);
    wr32(p + 104, UInt32(count));
    wr16(p + 108, UInt16(lineCount));
    wr16(p + 110, closed ? 1 : 0);
    for (int i = 0; i < 3; ++i)
        writeSymb(p + MLINE_CAPS_AT + i * SYMB_BYTES, caps[i]);
    for (int i = 0; i < lineCount; ++i)
    {
        wrDouble(p + MLINE_LINES_AT + i * LINE_BYTES, lines[i].offset);
        writeSymb(p + MLINE_LINES_AT + i * LINE_BYTES + 8, lines[i].symb);
    }
    /* the range: the path widened by the farthest line */
    double reach = 0;
    // Offsets may lie on either side of the path, so the absolute value counts: -50 and 30 give a
    // reach of 50.
    for (int i = 0; i < lineCount; ++i)
        reach = std::fmax(reach, std::fabs(lines[i].offset));
    // Starts inside out, so the first point sets both corners; at least two points are guaranteed
    // above.
    DRange3d r{{HUGE_VAL, HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};
    for (int i = 0; i < count; ++i)
    {
        const DPoint3d& v = points[i];
        wrDouble(p + MLINE_POINTS_AT + i * ps, v.x);
        wrDouble(p + MLINE_POINTS_AT + i * ps + 8, v.y);
        if (threeD)
            wrDouble(p + MLINE_POINTS_AT + i * ps + 16, v.z);
        // A 2D record stores no z, so the given one must not leak into the range.
        double z = threeD ? v.z : 0;
        r.low = {std::fmin(r.low.x, v.x - reach), std::fmin(r.low.y, v.y - reach), std::fmin(r.low.z, z)};
        r.high = {std::fmax(r.high.x, v.x + reach), std::fmax(r.high.y, v.y + reach), std::fmax(r.high.z, z)};
    }
    std::memcpy(p + 56, &r, sizeof r);
    return SUCCESS;
}

} // namespace hostTesting
