/* Text elements: their parameters, enter-data fields, strings, boxes and text blocks. */
#include <algorithm>
#include <cmath>
#include <cwchar>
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
    // Decides the fixed size, the form of the rotation and where the origin lies.
    bool   threeD;
    // Bytes before the first character.
    UInt32 fixed;
    // Counts UTF-16 units, so a surrogate pair counts as two.
    UInt32 chars;
    UInt32 edAt;         /* 0: the record has no field block */
    UInt32 edCount;
};

// Must succeed before any character or field is read: the other functions use these offsets
// without checking them again.
bool layoutOf(const UInt8* rec, TextLayout* t)
{
    UInt32 words = rd32(rec + 4), attr = rd32(rec + 8);
    // In bytes. With 100 words and attributes at word 90 the body ends at 180; with no attribute
    // offset it ends at 200.
    UInt32 bodyEnd = (attr && attr < words ? attr : words) * 2;
    t->threeD = (rd16(rec + 2) & ELMHDR_GRAPHIC) && (rd16(rec + 40) & ELMPROP_3D);
    t->fixed = mdlElement_fixedSize(TEXT_ELM, t->threeD);
    // Comes before the character count is read, since that count lies in the fixed part.
    if (bodyEnd < t->fixed)
        return false;
    t->chars = rd16(rec + 110);
    UInt32 textEnd = t->fixed + 2 * t->chars;
    if (textEnd > bodyEnd)
        return false;
    // Any bytes left between the characters and the body's end are taken as the field block, and
    // its first byte as the count. Text that fills the body exactly has no block.
    t->edAt = textEnd < bodyEnd ? textEnd : 0;
    t->edCount = t->edAt ? rec[t->edAt] : 0;
    // Two fields need 1 + 6 = 7 bytes. The padding byte is not required to be there.
    return !t->edAt || t->edAt + 1 + 3 * t->edCount <= bodyEnd;
}

// A 2D record stores one angle in radians, a 3D record a quaternion in the order w, x, y, z. The
// quaternion is not normalised here, so it must have unit length to give a pure rotation; 1, 0, 0,
// 0 gives the identity.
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

/* the characters from unit `from` to unit `to` (UTF-16 units of the record), surrogate
   pairs joined */
void readChars(const UInt8* rec, const TextLayout& t, UInt32 from, UInt32 to, WString* out)
{
    /* sized once and written in place: a pair of surrogates gives one character, so the
       text ends up no longer than its units */
    out->resize(to > from ? to - from : 0);
    size_t n = 0;
    for (UInt32 i = from; i < to; ++i)
    {
        UInt32 u = rd16(rec + t.fixed + 2 * i);
        // A high surrogate is joined only with a low one inside the requested span. One left
        // alone, also by a span that ends in the middle of a pair, is copied as it is.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < to)
        {
            UInt32 lo = rd16(rec + t.fixed + 2 * (i + 1));
            if (lo >= 0xDC00 && lo < 0xE000)
            {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        (*out)[n++] = wchar_t(u);
    }
    out->resize(n);
}

// The origin follows the rotation at 144: one double of angle puts it at 152, four of quaternion
// at 176. A 2D origin gets z = 0.
DPoint3d originOf(const UInt8* rec, bool threeD)
{
    const UInt8* o = rec + (threeD ? 176 : 152);
    return DPoint3d{rdDouble(o), rdDouble(o + 8), threeD ? rdDouble(o + 16) : 0.0};
}

} // namespace

namespace {

StatusInt appendFields(MSElement* out, int fields, const TextEDField* edField);

/* a record keeps font and justification; any other parameter goes in a linkage */
bool beyondFontAndJust(const TextParamWide& params)
{
    // Blanking the two in a copy lets one comparison cover all other members, including any added
    // later.
    TextParamWide rest = params;
    rest.font = 0;
    rest.just = 0;
    static const TextParamWide zero{};
    return std::memcmp(&rest, &zero, sizeof rest) != 0;
}

// Stores the structure's raw bytes, so its memory layout is part of the stored data and
// wholeParams must read the same one.
StatusInt appendWholeParams(MSElement* out, const TextParamWide& params)
{
    std::vector<UInt8> data(sizeof params);
    std::memcpy(data.data(), &params, sizeof params);
    std::vector<UInt8> link = makeLinkage(LINKAGEID_TextParams, data);
    if (link.empty() || recordBytes(out->bytes) + link.size() > MAX_ELEMENT_SIZE)
        return MDLERR_ELEMENTTOOLARGE;
    return mdlElement_appendAttributes(out, int(link.size()), link.data()) == SUCCESS ? SUCCESS : MDLERR_BADELEMENT;
}

/* the parameter linkage over params, when the record carries a whole one */
void wholeParams(const UInt8* rec, TextParamWide* params)
{
    // Without a linkage params is left as it was, so the caller must have set defaults first.
    const LinkageHeader* h = findLinkage(rec, LINKAGEID_TextParams);
    if (!h)
        return;
    UInt32 at = UInt32(reinterpret_cast<const UInt8*>(h) - rec);
    UInt32 bytes = UInt32(mdlLinkage_getWords(h)) * 2;
    // The parameters start after a 4-byte linkage header. A linkage too short for the whole
    // structure, or running past the record, is ignored.
    if (bytes >= 4 + sizeof *params && at + bytes <= recordBytes(rec))
        std::memcpy(params, rec + at + 4, sizeof *params);
}

} // namespace

// Each output may be null. The layout is checked before anything is written; the one later failure
// is the field allocation, when the other outputs are already set. The field array comes from
// dlmSystem_mdlMalloc and passes to the caller.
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
        readChars(rec, t, 0, t.chars, text);
    DPoint3d at = originOf(rec, t.threeD);
    if (origin)
        *origin = at;
    if (userOrigin)
        *userOrigin = at;
    if (rotation)
        rotationOf(rec + 144, t.threeD, rotation);
    if (size)
        *size = TextSizeParam{rdDouble(rec + 112), rdDouble(rec + 120), 0, {}};
    if (params)
    {
        *params = TextParamWide{};
        // The linkage goes first because it holds copies of font and justification too; the
        // record's own values then overwrite them.
        wholeParams(rec, params);
        params->font = rd32(rec + 104);
        params->just = int(rd16(rec + 108));
    }
    if (edParams)
    {
        edParams->numEDFields = int(t.edCount);
        // Set before the allocation, so a record without fields, or a failed allocation, leaves a
        // null pointer.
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
    // The count is stored in one byte, hence the limit of 255. A nonzero count needs a field
    // array.
    int fields = edParams ? edParams->numEDFields : 0;
    if (!size || !params || fields < 0 || fields > 255 || (fields && !edParams->edField))
        return MDLERR_BADARG;
    StatusInt st = mdlText_create(out, in, text, origin, rotation, size->width, size->height, params->font, params->just);
    // Fields must be added before the parameter linkage. appendFields writes at the record's end
    // and moves the attribute offset there, so a linkage already in place would become part of the
    // body.
    if (st == SUCCESS && fields)
        st = appendFields(out, fields, edParams->edField);
    if (st == SUCCESS && beyondFontAndJust(*params))
        st = appendWholeParams(out, *params);
    return st;
}

namespace {

StatusInt appendFields(MSElement* out, int fields, const TextEDField* edField)
{
    UInt32 bytes = recordBytes(out->bytes);
    // The count byte and three bytes a field, rounded up to an even size: one field takes 4 bytes,
    // two take 7 and are padded to 8.
    UInt32 block = (1 + 3 * UInt32(fields) + 1) & ~1u;
    if (bytes + block > MAX_ELEMENT_SIZE)
        return MDLERR_ELEMENTTOOLARGE;
    UInt8* p = out->bytes + bytes;
    std::memset(p, 0, block);
    p[0] = UInt8(fields);
    std::memcpy(p + 1, edField, 3 * size_t(fields));
    wr32(out->bytes + 4, (bytes + block) / 2);
    // The attribute offset moves with the size, which makes the new block part of the body, where
    // layoutOf looks for it.
    wr32(out->bytes + 8, (bytes + block) / 2);
    return SUCCESS;
}

} // namespace

// Gives the corners in order around the box, starting at the text's origin, after rotation. The
// view must be 0 to 7, but the box is the same in each.
StatusInt mdlText_extractShape(DPoint3d corners[4], DPoint3d* second, const MSElement* el, int view)
{
    if (!corners || !el || rd16(el->bytes) != TEXT_ELM || view < 0 || view > 7)
        return MDLERR_BADARG;
    const UInt8* rec = el->bytes;
    TextLayout t;
    if (!layoutOf(rec, &t))
        return MDLERR_BADELEMENT;
    RotMatrix r;
    rotationOf(rec + 144, t.threeD, &r);
    DPoint3d at = originOf(rec, t.threeD);
    // The width is per UTF-16 unit: width 2, five units and height 3 give a box of 10 by 3.
    double length = rdDouble(rec + 112) * double(t.chars), height = rdDouble(rec + 120);
    const double box[4][2] = {{0, 0}, {length, 0}, {length, height}, {0, height}};
    for (int k = 0; k < 4; ++k)
    {
        double dx = box[k][0], dy = box[k][1];
        // The box is flat, so the third column of the matrix plays no part.
        corners[k] = DPoint3d{at.x + r.form3d[0][0] * dx + r.form3d[0][1] * dy,
                              at.y + r.form3d[1][0] * dx + r.form3d[1][1] * dy,
                              at.z + r.form3d[2][0] * dx + r.form3d[2][1] * dy};
    }
    if (second)
        *second = at;
    return SUCCESS;
}

StatusInt mdlText_extractString(WString* text, const MSElement* el)
{
    if (!text || !el || rd16(el->bytes) != TEXT_ELM)
        return MDLERR_BADARG;
    // Cleared before the layout check, so a malformed record leaves an empty string, while a wrong
    // element type leaves the old one.
    text->clear();
    TextLayout t;
    if (!layoutOf(el->bytes, &t))
        return MDLERR_BADELEMENT;
    readChars(el->bytes, t, 0, t.chars, text);
    return SUCCESS;
}

namespace {

/* the text elements of a descriptor and its components, in order */
void gatherStrings(const MSElementDescr* d, WString& all, bool& any)
{
    // Siblings are handled by the loop and components by recursion, so depth grows only with
    // nesting. Elements that are not text add nothing themselves, but their components are still
    // visited.
    for (; d; d = d->h.next)
    {
        WString one;
        if (mdlText_extractString(&one, &d->el) == SUCCESS)
        {
            // Tests the flag and not whether the string is empty, so an empty first line still
            // gets its line break.
            if (any)
                all.push_back(L'\n');
            all += one;
            any = true;
        }
        gatherStrings(d->h.firstElem, all, any);
    }
}

} // namespace

// Returns the full length even when the copy is cut, so a call with null text tells the size
// needed. The buffer must hold maxChars + 1 characters: with maxChars 8 and 12 characters found, 8
// are copied, the terminator goes to index 8 and 12 is returned.
int mdlText_extractStringsFromDscr(MSWChar* text, int maxChars, const MSElementDescr* dscr)
{
    if (!dscr)
        return MDLERR_BADARG;
    /* the descriptor itself, not the chain after it */
    WString all;
    bool any = mdlText_extractString(&all, &dscr->el) == SUCCESS;
    gatherStrings(dscr->h.firstElem, all, any);
    if (text)
    {
        // A negative limit is treated as zero, leaving just the terminator.
        size_t n = std::min(all.size(), size_t(std::max(maxChars, 0)));
        std::wmemcpy(text, all.data(), n);
        text[n] = 0;
    }
    return int(all.size());
}

WString TextBlock::ToString() const
{
    WString s;
    for (const TextRun& r : m_runs)
        if (r.type == TEXTRUN_LineBreak)
            s.push_back(L'\n');
        else
            s += r.text;
    return s;
}

// Turns one text element into runs at the end of the block. The first line sets the block's
// placement and justification; each later one is preceded by a line break run. False is returned
// before the block is touched.
bool TextHandlerBase::AppendLine(TextBlock& block, const MSElement* el, bool first)
{
    const UInt8* rec = el->bytes;
    TextLayout t;
    if (rd16(rec) != TEXT_ELM || !layoutOf(rec, &t))
        return false;
    TextRun proto{TEXTRUN_Characters, {}, 0, rd32(rec + 104), rdDouble(rec + 112), rdDouble(rec + 120)};
    if (first)
    {
        block.m_just = rd16(rec + 108);
        block.m_origin = originOf(rec, t.threeD);
        rotationOf(rec + 144, t.threeD, &block.m_orientation);
    }
    else
        block.m_runs.push_back(TextRun{TEXTRUN_LineBreak, {}, 0, proto.font, proto.fontWidth, proto.fontHeight});
    std::vector<TextEDField> fields(t.edCount);
    if (t.edCount)
        std::memcpy(fields.data(), rec + t.edAt + 1, 3 * t.edCount);
    // Splitting into runs needs the fields in text order; a stable sort keeps fields with the same
    // start in record order.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const TextEDField& a, const TextEDField& b) { return a.start < b.start; });
    auto addRun = [&](TextRunType type, UInt32 from, UInt32 to, int just) {
        TextRun r = proto;
        r.type = type;
        r.edJustification = just;
        readChars(rec, t, from, to, &r.text);
        block.m_runs.push_back(std::move(r));
    };
    // Everything before this unit is already in a run. For ten units and a field with start 4 and
    // length 3, the runs cover 0 to 3, 3 to 6 (the field) and 6 to 10.
    UInt32 at = 0;
    for (const TextEDField& f : fields)
    {
        UInt32 start = f.start ? f.start - 1u : 0u;
        // Stored starts count from 1, so 0 marks no position. Fields that begin inside an earlier
        // one or past the text are dropped, so no character appears twice.
        if (!f.start || start < at || start >= t.chars)
            continue;
        if (start > at)
            addRun(TEXTRUN_Characters, at, start, 0);
        // A field reaching past the text is cut at its end.
        at = std::min<UInt32>(start + f.len, t.chars);
        addRun(TEXTRUN_EDField, start, at, f.just);
    }
    if (at < t.chars)
        addRun(TEXTRUN_Characters, at, t.chars, 0);
    // The block is as wide as its widest line, while the heights add up.
    block.m_range.high.x = std::max(block.m_range.high.x, proto.fontWidth * double(t.chars));
    block.m_range.high.y += proto.fontHeight;
    return true;
}

TextBlockPtr TextHandlerBase::GetFirstTextPartValue(const MSElement* el, DgnModelRefP)
{
    if (!el || rd16(el->bytes) != TEXT_ELM)
        return nullptr;
    auto block = std::make_shared<TextBlock>();
    if (!AppendLine(*block, el, true))
        return nullptr;
    return block;
}

// For a text node its text components become the lines of one block; any other element goes to the
// single-element overload. A node without text still gives a block, holding only its placement.
TextBlockPtr TextHandlerBase::GetFirstTextPartValue(const MSElementDescr* dscr, DgnModelRefP model)
{
    if (!dscr)
        return nullptr;
    const UInt8* rec = dscr->el.bytes;
    if (rd16(rec) != TEXT_NODE_ELM)
        return GetFirstTextPartValue(&dscr->el, model);
    bool threeD = (rd16(rec + 2) & ELMHDR_GRAPHIC) && (rd16(rec + 40) & ELMPROP_3D);
    if (recordBytes(rec) < mdlElement_fixedSize(TEXT_NODE_ELM, threeD))
        return nullptr;
    auto block = std::make_shared<TextBlock>();
    int lines = 0;
    // The line counter moves only for text components, so the first of them sets up the block even
    // if other elements come before it. One malformed line gives up the whole block.
    for (const MSElementDescr* c = dscr->h.firstElem; c; c = c->h.next)
        if (rd16(c->el.bytes) == TEXT_ELM && !AppendLine(*block, &c->el, lines++ == 0))
            return nullptr;
    /* the node's own placement over its first line's */
    block->m_origin = originOf(rec, threeD);
    rotationOf(rec + 144, threeD, &block->m_orientation);
    // Spacing lies between lines only: three lines of height 2 with spacing 1 give 6 + 2 = 8.
    if (lines > 1)
        block->m_range.high.y += rdDouble(rec + 120) * double(lines - 1);
    return block;
}

StatusInt mdlTextNode_extractWide(DPoint3d* origin, RotMatrix* rotation, TextSizeParam* size, TextParamWide* params,
                                  const MSElement* el, DgnModelRefP)
{
    if (!el || rd16(el->bytes) != TEXT_NODE_ELM)
        return MDLERR_BADARG;
    const UInt8* rec = el->bytes;
    bool threeD = (rd16(rec + 2) & ELMHDR_GRAPHIC) && (rd16(rec + 40) & ELMPROP_3D);
    // The fixed part must be complete before the offsets below are read.
    if (recordBytes(rec) < mdlElement_fixedSize(TEXT_NODE_ELM, threeD))
        return MDLERR_BADELEMENT;
    if (origin)
        *origin = originOf(rec, threeD);
    if (rotation)
        rotationOf(rec + 144, threeD, rotation);
    if (size)   /* zero unless the node was made with its size */
        *size = TextSizeParam{rdDouble(rec + 128), rdDouble(rec + 136), 0, {}};
    if (params)
    {
        *params = TextParamWide{};
        // A node keeps its font at 112, where a text element has its width, so the two readers
        // can't share offsets.
        params->font = rd32(rec + 112);
        params->lineSpacing = rdDouble(rec + 120);
    }
    return SUCCESS;
}
