/* A 2-D descriptor re-encoded in the 3-D record layout: points gain z = 0, a cell's 2 x 2
   transform becomes 3 x 3; linkages follow the longer body. */
#include <cstring>
#include <vector>
#include "dgn/dgnInternal.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"

using namespace dgn;

namespace {

void putPoint3(std::vector<UInt8>& body, const UInt8* p2)
{
    UInt8 p[24] = {};
    std::memcpy(p, p2, 16);
    body.insert(body.end(), p, p + 24);
}

/* the type body (from byte 104) in 3-D form; false for a type without a known layout */
bool body3D(std::vector<UInt8>& body, const UInt8* rec, UInt32 bodyEnd)
{
    int type = rd16(rec);
    switch (type)
    {
    case LINE_ELM:
        if (bodyEnd < 136)
            return false;
        putPoint3(body, rec + 104), putPoint3(body, rec + 120);
        return true;
    case LINE_STRING_ELM: case SHAPE_ELM: case CURVE_ELM: case POINT_STRING_ELM:
    {
        UInt32 n = bodyEnd >= 112 ? rd32(rec + 104) : 0;
        if (bodyEnd < 112 + n * 16)
            return false;
        body.insert(body.end(), rec + 104, rec + 112);
        for (UInt32 i = 0; i < n; ++i)
            putPoint3(body, rec + 112 + 16 * i);
        return true;
    }
    case CMPLX_STRING_ELM: case CMPLX_SHAPE_ELM:
        if (bodyEnd < 112)
            return false;
        body.insert(body.end(), rec + 104, rec + 112);
        return true;
    case CELL_HEADER_ELM:
    {
        if (bodyEnd < 192)
            return false;
        body.insert(body.end(), rec + 104, rec + 144);      /* count, flags, name */
        putPoint3(body, rec + 144);                          /* origin */
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                UInt8 d[8];
                wrDouble(d, i < 2 && j < 2 ? rdDouble(rec + 160 + 8 * (i * 2 + j)) : (i == j ? 1.0 : 0.0));
                body.insert(body.end(), d, d + 8);
            }
        body.resize(256 - 104);
        return true;
    }
    default:
        return false;
    }
}

StatusInt convert(MSElementDescr** out, const MSElementDescr* in)
{
    const UInt8* rec = in->el.bytes;
    UInt32 bytes = recordBytes(rec);
    bool graphic = rd16(rec + 2) & ELMHDR_GRAPHIC;
    MSElement el;
    if (!graphic || (rd16(rec + 40) & ELMPROP_3D))
        std::memcpy(el.bytes, rec, bytes);
    else
    {
        UInt32 attr = rd32(rec + 8) * 2;
        UInt32 bodyEnd = attr && attr < bytes ? attr : bytes;
        std::vector<UInt8> body;
        if (bodyEnd < 104 || !body3D(body, rec, bodyEnd))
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
        wr16(el.bytes + 40, UInt16(rd16(el.bytes + 40) | ELMPROP_3D));
    }
    if (StatusInt st = mdlElmdscr_new(out, nullptr, &el))
        return st;
    (*out)->h.isHeader = in->h.isHeader;
    (*out)->h.dgnModelRef = in->h.dgnModelRef;
    for (const MSElementDescr* c = in->h.firstElem; c; c = c->h.next)
    {
        MSElementDescr* d = nullptr;
        if (StatusInt st = convert(&d, c))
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
    return convert(out, in);
}
