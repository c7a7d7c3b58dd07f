/* Text elements: reading their parameters and enter-data fields. */
#include <algorithm>
#include <cmath>
#include <cwctype>
#include <set>
#include "dgn/dgnInternal.h"
#include "host/testingDgn.h"
#include "mdlHeap.h"

using namespace dgn;

namespace {

/* Where the parts of a text record lie; false when they run past its body. The
   enter-data fields follow the characters: a count byte, three bytes a field, padded to
   a word. */
struct TextLayout
{
    bool   threeD;
    UInt32 fixed;
    UInt32 chars;
    UInt32 edAt;         /* 0: the record has no field block */
    UInt32 edCount;
};

bool layoutOf(const UInt8* rec, TextLayout* t)
{
    UInt32 words = rd32(rec + 4), attr = rd32(rec + 8);
    UInt32 bodyEnd = (attr && attr < words ? attr : words) * 2;
    t->threeD = (rd16(rec + 2) & ELMHDR_GRAPHIC) && (rd16(rec + 40) & ELMPROP_3D);
    t->fixed = mdlElement_fixedSize(TEXT_ELM, t->threeD);
    if (bodyEnd < t->fixed)
        return false;
    t->chars = rd16(rec + 110);
    UInt32 textEnd = t->fixed + 2 * t->chars;
    if (textEnd > bodyEnd)
        return false;
    t->edAt = textEnd < bodyEnd ? textEnd : 0;
    t->edCount = t->edAt ? rec[t->edAt] : 0;
    return !t->edAt || t->edAt + 1 + 3 * t->edCount <= bodyEnd;
}

void rotationOf(const UInt8* p, bool threeD, RotMatrix* r)
{
    if (!threeD)
    {
        double a = rdDouble(p), c = std::cos(a), s = std::sin(a);
        *r = RotMatrix{{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
        return;
    }
    double w = rdDouble(p), x = rdDouble(p + 8), y = rdDouble(p + 16), z = rdDouble(p + 24);
    *r = RotMatrix{{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                    {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                    {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
}


} // namespace

StatusInt mdlText_extract(WString* text, DPoint3d* origin, DPoint3d* userOrigin, RotMatrix* rotation,
                          TextSizeParam* size, TextParamWide* params, TextEDParam* edParams, const MSElement* el)
{
    if (!el || rd16(el->bytes) != TEXT_ELM)
        return MDLERR_BADARG;
    const UInt8* rec = el->bytes;
    TextLayout t;
    if (!layoutOf(rec, &t))
        return MDLERR_BADELEMENT;
    if (text)
    {
        text->clear();
        for (UInt32 i = 0; i < t.chars; ++i)
        {
            UInt32 u = rd16(rec + t.fixed + 2 * i);
            if (u >= 0xD800 && u < 0xDC00 && i + 1 < t.chars)
            {
                UInt32 lo = rd16(rec + t.fixed + 2 * (i + 1));
                if (lo >= 0xDC00 && lo < 0xE000)
                {
                    u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                    ++i;
                }
            }
            text->push_back(wchar_t(u));
        }
    }
    const UInt8* o = rec + (t.threeD ? 176 : 152);
    DPoint3d at{rdDouble(o), rdDouble(o + 8), t.threeD ? rdDouble(o + 16) : 0.0};
    if (origin)
        *origin = at;
    if (userOrigin)
        *userOrigin = at;
    if (rotation)
        rotationOf(rec + 144, t.threeD, rotation);
    if (size)
        *size = TextSizeParam{rdDouble(rec + 112), rdDouble(rec + 120), {}};
    if (params)
        *params = TextParamWide{rd32(rec + 104), int(rd16(rec + 108)), {}};
    if (edParams)
    {
        edParams->numEDFields = int(t.edCount);
        edParams->edField = nullptr;
        if (t.edCount)
        {
            edParams->edField = static_cast<TextEDField*>(dlmSystem_mdlMalloc(3 * t.edCount));
            if (!edParams->edField)
            {
                edParams->numEDFields = 0;
                return MDLERR_INSFMEMORY;
            }
            std::memcpy(edParams->edField, rec + t.edAt + 1, 3 * t.edCount);
        }
    }
    return SUCCESS;
}

StatusInt mdlText_create(MSElement* out, const MSElement* in, const MSWChar* text, const DPoint3d* origin,
                         const RotMatrix* rotation, const TextSizeParam* size, const TextParamWide* params,
                         const TextEDParam* edParams, DgnModelRefP)
{
    int fields = edParams ? edParams->numEDFields : 0;
    if (!size || !params || fields < 0 || fields > 255 || (fields && !edParams->edField))
        return MDLERR_BADARG;
    StatusInt st = mdlText_create(out, in, text, origin, rotation, size->width, size->height, params->font, params->just);
    if (st != SUCCESS || !fields)
        return st;
    UInt32 bytes = recordBytes(out->bytes);
    UInt32 block = (1 + 3 * UInt32(fields) + 1) & ~1u;
    if (bytes + block > MAX_ELEMENT_SIZE)
        return MDLERR_ELEMENTTOOLARGE;
    UInt8* p = out->bytes + bytes;
    std::memset(p, 0, block);
    p[0] = UInt8(fields);
    std::memcpy(p + 1, edParams->edField, 3 * size_t(fields));
    wr32(out->bytes + 4, (bytes + block) / 2);
    wr32(out->bytes + 8, (bytes + block) / 2);
    return SUCCESS;
}
