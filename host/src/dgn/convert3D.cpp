/* Descriptors re-encoded between the 2-D and 3-D record layouts: points gain z = 0 (or lose
   z), a cell's 2 x 2 transform becomes 3 x 3 (or keeps its 2 x 2 part), a text's angle
   becomes a turn about z (or keeps that turn); linkages follow the new body. */
#include <cmath>
#include <cstring>
#include <vector>
#include "dgn/dgnInternal.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"

using namespace dgn;

namespace {

/* one point from the input's width (16 or 24 bytes) to the output's; a new z is 0 */
void putPoint(std::vector<UInt8>& body, const UInt8* p, bool to3D)
{
    UInt8 out[24] = {};
    std::memcpy(out, p, 16);
    body.insert(body.end(), out, out + (to3D ? 24 : 16));
}

/* a rotation about z from an angle to a quaternion (w, x, y, z), or back; a 3-D rotation
   that tilts out of the plane keeps only its turn about z */
void putRotation(std::vector<UInt8>& body, const UInt8* p, bool to3D)
{
    UInt8 out[32] = {};
    if (to3D)
    {
        double half = rdDouble(p) / 2;
        wrDouble(out, std::cos(half)), wrDouble(out + 24, std::sin(half));
    }
    else
    {
        double w = rdDouble(p), x = rdDouble(p + 8), y = rdDouble(p + 16), z = rdDouble(p + 24);
        wrDouble(out, std::atan2(2 * (x * y + w * z), 1 - 2 * (y * y + z * z)));
    }
    body.insert(body.end(), out, out + (to3D ? 32 : 8));
}

/* the type body (from byte 104) in the other dimension's form; false for a type without a
   known layout */
bool convertBody(std::vector<UInt8>& body, const UInt8* rec, UInt32 bodyEnd, bool to3D)
{
    const UInt32 in = to3D ? 16 : 24;
    switch (rd16(rec))
    {
    case LINE_ELM:
        if (bodyEnd < 104 + 2 * in)
            return false;
        putPoint(body, rec + 104, to3D), putPoint(body, rec + 104 + in, to3D);
        return true;
    case LINE_STRING_ELM: case SHAPE_ELM: case CURVE_ELM: case POINT_STRING_ELM:
    {
        UInt32 n = bodyEnd >= 112 ? rd32(rec + 104) : 0;
        if (bodyEnd < 112 + n * in)
            return false;
        body.insert(body.end(), rec + 104, rec + 112);
        for (UInt32 i = 0; i < n; ++i)
            putPoint(body, rec + 112 + in * i, to3D);
        return true;
    }
    case CMPLX_STRING_ELM: case CMPLX_SHAPE_ELM:
        if (bodyEnd < 112)
            return false;
        body.insert(body.end(), rec + 104, rec + 112);
        return true;
    case TEXT_ELM: case TEXT_NODE_ELM:
    {
        /* font, justification, sizes; the rotation (an angle about z, or a quaternion) at
           144, the origin after it; a text keeps 8 more bytes, then its characters and
           fields, copied as they are */
        const UInt32 fixedIn = mdlElement_fixedSize(rd16(rec), !to3D);
        if (bodyEnd < fixedIn)
            return false;
        body.insert(body.end(), rec + 104, rec + 144);
        putRotation(body, rec + 144, to3D);
        const UInt32 originAt = to3D ? 152 : 176;
        putPoint(body, rec + originAt, to3D);
        body.insert(body.end(), rec + originAt + in, rec + bodyEnd);
        return true;
    }
    case CELL_HEADER_ELM:
    {
        if (bodyEnd < (to3D ? 192u : 256u))
            return false;
        body.insert(body.end(), rec + 104, rec + 144);      /* count, flags, name */
        putPoint(body, rec + 144, to3D);                     /* origin */
        const int inDim = to3D ? 2 : 3, outDim = to3D ? 3 : 2;
        const UInt8* transform = rec + 144 + in;
        for (int i = 0; i < outDim; ++i)
            for (int j = 0; j < outDim; ++j)
            {
                UInt8 d[8];
                wrDouble(d, i < inDim && j < inDim ? rdDouble(transform + 8 * (i * inDim + j)) : (i == j ? 1.0 : 0.0));
                body.insert(body.end(), d, d + 8);
            }
        body.resize((to3D ? 256 : 192) - 104);
        return true;
    }
    default:
        return false;
    }
}

StatusInt convert(MSElementDescr** out, const MSElementDescr* in, bool to3D)
{
    const UInt8* rec = in->el.bytes;
    UInt32 bytes = recordBytes(rec);
    bool graphic = rd16(rec + 2) & ELMHDR_GRAPHIC;
    MSElement el;
    if (!graphic || bool(rd16(rec + 40) & ELMPROP_3D) == to3D)
        std::memcpy(el.bytes, rec, bytes);
    else
    {
        UInt32 attr = rd32(rec + 8) * 2;
        UInt32 bodyEnd = attr && attr < bytes ? attr : bytes;
        std::vector<UInt8> body;
        if (bodyEnd < 104 || !convertBody(body, rec, bodyEnd, to3D))
            return MDLERR_BADELEMENT;
        UInt32 linkBytes = bytes - bodyEnd;
        UInt32 total = 104 + UInt32(body.size()) + linkBytes;
        if (total > MAX_ELEMENT_SIZE)
            return MDLERR_ELEMENTTOOLARGE;
        std::memcpy(el.bytes, rec, 104);
        std::memcpy(el.bytes + 104, body.data(), body.size());
        std::memcpy(el.bytes + 104 + body.size(), rec + bodyEnd, linkBytes);
        wr32(el.bytes + 4, total / 2);
        wr32(el.bytes + 8, (104 + UInt32(body.size())) / 2);
        UInt16 props = rd16(el.bytes + 40);
        wr16(el.bytes + 40, UInt16(to3D ? props | ELMPROP_3D : props & ~ELMPROP_3D));
    }
    if (StatusInt st = mdlElmdscr_new(out, nullptr, &el))
        return st;
    (*out)->h.isHeader = in->h.isHeader;
    (*out)->h.dgnModelRef = in->h.dgnModelRef;
    for (const MSElementDescr* c = in->h.firstElem; c; c = c->h.next)
    {
        MSElementDescr* d = nullptr;
        if (StatusInt st = convert(&d, c, to3D))
        {
            mdlElmdscr_freeAll(out);
            return st;
        }
        mdlElmdscr_appendDscr(*out, d);
    }
    return SUCCESS;
}

} // namespace

StatusInt mdlElmdscr_convertTo3D(MSElementDescr** out, const MSElementDescr* in, DgnModelRefP)
{
    if (!out || !in)
        return MDLERR_BADARG;
    *out = nullptr;
    return convert(out, in, true);
}

StatusInt mdlElmdscr_convertTo2D(MSElementDescr** out, const MSElementDescr* in, DgnModelRefP)
{
    if (!out || !in)
        return MDLERR_BADARG;
    *out = nullptr;
    return convert(out, in, false);
}
