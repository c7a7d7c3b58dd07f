/* Element records: fixed sizes, header fields, linkages and the creation helpers. */
#include <cmath>
#include "dgn/dgnInternal.h"
#include "mdlModelRef.h"

using namespace dgn;

namespace {

inline UInt8*       B(MSElement* el) { return el->bytes; }
inline const UInt8* B(const MSElement* el) { return el->bytes; }

// The creation helpers take no model argument, so the model that modelOf gives for null decides
// the point size and layout. With no model at all, records are laid out as 3-D.
bool activeIs3D()
{
    DgnModel* m = modelOf(nullptr);
    return m ? m->is3D : true;
}

/* zeroed record of a type; level and symbology from a template when given */
void initRecord(MSElement* out, const MSElement* in, int type, UInt32 bytes, bool threeD, bool graphic)
{
    // The template header is copied before the output is cleared because both pointers may name
    // the same record. Without the copy, the memset would wipe the level and symbology about to be
    // read.
    std::vector<UInt8> head;
    if (in)
        head.assign(B(in), B(in) + 104);
    // Only the record's own bytes are cleared; anything beyond them in the caller's buffer keeps
    // its old content. Later code relies on these zeros for name terminators, padding and unset
    // fields.
    std::memset(out, 0, bytes);
    UInt8* p = B(out);
    wr16(p, UInt16(type));
    wr16(p + 2, graphic ? ELMHDR_GRAPHIC : 0);
    // Both fields count 16-bit words, so a 152-byte line stores 76 in each. An attribute offset
    // equal to the size means the record has no linkages yet.
    wr32(p + 4, bytes / 2);
    wr32(p + 8, bytes / 2);
    wr32(p + 12, LEVEL_DEFAULT_LEVEL_ID);
    if (!head.empty())
    {
        std::memcpy(p + 12, head.data() + 12, 4);        /* level */
        std::memcpy(p + 32, head.data() + 32, 8);        /* graphic group, priority */
        std::memcpy(p + 44, head.data() + 44, 12);       /* style, weight, colour */
        // Only the class and invisible bits come from the template. The new and modified bits are
        // dropped, and the 3-D bit is decided below by the model, since it must agree with the
        // layout of the points. The template's element id, range and linkages are not taken over
        // either.
        wr16(p + 40, UInt16(rd16(head.data() + 40) & (ELMPROP_CLASS_MASK | ELMPROP_INVISIBLE)));
    }
    if (graphic && threeD)
        wr16(p + 40, UInt16(rd16(p + 40) | ELMPROP_3D));
}

int pointSize(bool threeD) { return threeD ? 24 : 16; }

void putPoint(UInt8* p, const DPoint3d& pt, bool threeD)
{
    wrDouble(p, pt.x);
    wrDouble(p + 8, pt.y);
    if (threeD)
        wrDouble(p + 16, pt.z);
}

// Starts from an inverted infinite box so that the first point sets both corners: (1,5,0) and
// (4,2,0) give low (1,2,0) and high (4,5,0). The range fills bytes 56 to 103 with six doubles in
// 2-D records too. With no points the field keeps its zeros, so infinities are not stored.
void setRange(MSElement* el, const DPoint3d* pts, int n)
{
    DRange3d r{{HUGE_VAL, HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};
    for (int i = 0; i < n; ++i)
    {
        r.low.x = std::fmin(r.low.x, pts[i].x), r.high.x = std::fmax(r.high.x, pts[i].x);
        r.low.y = std::fmin(r.low.y, pts[i].y), r.high.y = std::fmax(r.high.y, pts[i].y);
        r.low.z = std::fmin(r.low.z, pts[i].z), r.high.z = std::fmax(r.high.z, pts[i].z);
    }
    if (n > 0)
        std::memcpy(B(el) + 56, &r, sizeof r);
}

void setBoxRange(MSElement* el, const DPoint3d& c, double rx, double ry)
{
    DPoint3d pts[2] = {{c.x - rx, c.y - ry, c.z}, {c.x + rx, c.y + ry, c.z}};
    setRange(el, pts, 2);
}

/* the rotation stored as a quaternion (3-D) or an angle (2-D) */
void putRotation(UInt8* p, const RotMatrix* r, bool threeD)
{
    RotMatrix id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const RotMatrix& m = r ? *r : id;
    if (!threeD)
    {
        // The angle comes from the first column of the matrix, which is where the x axis lands:
        // (0,1) gives atan2(1,0), about 1.5708. It takes 8 bytes where the quaternion takes 32,
        // which is why the fields after a rotation have different offsets in 2-D and 3-D.
        wrDouble(p, std::atan2(m.form3d[1][0], m.form3d[0][0]));
        return;
    }
    // The diagonal gives the size of each component, and fmax keeps a slightly negative rounding
    // result out of the square root. For a quarter turn about z the diagonal is 0, 0, 1, so w and
    // z are about 0.7071 and x and y are 0.
    double w = std::sqrt(std::fmax(0.0, 1 + m.form3d[0][0] + m.form3d[1][1] + m.form3d[2][2])) / 2;
    double x = std::sqrt(std::fmax(0.0, 1 + m.form3d[0][0] - m.form3d[1][1] - m.form3d[2][2])) / 2;
    double y = std::sqrt(std::fmax(0.0, 1 - m.form3d[0][0] + m.form3d[1][1] - m.form3d[2][2])) / 2;
    double z = std::sqrt(std::fmax(0.0, 1 - m.form3d[0][0] - m.form3d[1][1] + m.form3d[2][2])) / 2;
    // The square roots lose the sign, so it is taken from the differences of mirrored off-diagonal
    // terms. For the quarter turn about z, 1 - (-1) is positive and z stays positive.
    x = std::copysign(x, m.form3d[2][1] - m.form3d[1][2]);
    y = std::copysign(y, m.form3d[0][2] - m.form3d[2][0]);
    z = std::copysign(z, m.form3d[1][0] - m.form3d[0][1]);
    wrDouble(p, w), wrDouble(p + 8, x), wrDouble(p + 16, y), wrDouble(p + 24, z);
}

// Writes at most 15 characters as 16-bit units and no terminator. The record must already be
// zeroed, so that the sixteenth unit ends the name. A null name leaves the field empty, and
// characters beyond 16 bits become a question mark.
void putName(UInt8* p, const MSWChar* name)
{
    for (int i = 0; i < 15 && name && name[i]; ++i)
        wr16(p + 2 * i, UInt16(name[i] > 0xFFFF ? L'?' : name[i]));
}

// Shared builder for line strings and shapes: the vertex count goes at byte 104 and the points
// start at 112. Three points in 3-D take 112 + 3 * 24 = 184 bytes. Size and arguments are checked
// before the output is touched, so a refused call leaves it as it was.
StatusInt vertexElement(MSElement* out, const MSElement* in, int type, const DPoint3d* pts, int n)
{
    if (!out || !pts || n < 2)
        return MDLERR_BADARG;
    bool d3 = activeIs3D();
    UInt32 bytes = 112 + UInt32(n) * pointSize(d3);
    if (bytes > MAX_ELEMENT_SIZE)
        return MDLERR_ELEMENTTOOLARGE;
    initRecord(out, in, type, bytes, d3, true);
    wr32(B(out) + 104, UInt32(n));
    for (int i = 0; i < n; ++i)
        putPoint(B(out) + 112 + i * pointSize(d3), pts[i], d3);
    setRange(out, pts, n);
    return SUCCESS;
}

/* where the linkages of a record start and end, in bytes */
bool linkageArea(const UInt8* rec, UInt32* start, UInt32* end)
{
    // Both header fields count words while the results are bytes: a size of 80 and an offset of 76
    // give 152 to 160. On a false return the outputs are not set, so callers must test the result
    // before using them.
    UInt32 words = rd32(rec + 4), attr = rd32(rec + 8);
    if (attr == 0 || attr >= words)
        return false;
    *start = attr * 2;
    *end = words * 2;
    return true;
}

} // namespace

namespace dgn {

UInt32 recordBytes(const UInt8* rec) { return rd32(rec + 4) * 2; }

// Returns null for a well-formed record, otherwise a text giving the reason. The order matters:
// the first 32 bytes must exist before the size fields are read, and the size must fit before the
// linkages are walked.
const char* checkRecord(const UInt8* rec, UInt64 maxBytes)
{
    if (maxBytes < 32)
        return "the record is truncated";
    // Held in 64 bits so that doubling a large stored word count cannot wrap and slip under the
    // limit.
    UInt64 words = rd32(rec + 4);
    if (words < 16)
        return "the record size is below its header";
    if (words * 2 > maxBytes)
        return "the record size runs past the end";
    if (words > MAX_ELEMENT_WORDS)
        return "the record is larger than an element can be";
    UInt32 attr = rd32(rec + 8);
    if (attr > words)
        return "the attribute offset lies past the end of the element";
    // Zero and an offset equal to the size both mean that there are no linkages to walk.
    if (attr == 0 || attr == words)
        return nullptr;
    if (attr < 16)
        return "the attribute offset lies inside the header";
    UInt64 p = UInt64(attr) * 2, end = words * 2;
    // Each linkage must fit whole, so a good area ends with p exactly at end. An unset header
    // counts as 4 words, so each pass moves forward by at least 4 bytes and the loop ends.
    while (p < end)
    {
        if (p + 4 > end)
            return "a linkage header runs past the end of the element";
        int n = mdlLinkage_getWords(reinterpret_cast<const LinkageHeader*>(rec + p));
        UInt64 step = UInt64(n ? n : 4) * 2;
        if (p + step > end)
            return "a linkage length runs past the end of the element";
        p += step;
    }
    return nullptr;
}

} // namespace dgn

// Sizes are in bytes and include the header but not text characters or vertex lists. A 3-D line is
// 104 + 2 * 24 = 152, a 2-D one 104 + 2 * 16 = 136. Zero means the type has no entry, which
// mdlElement_createRecord treats as a refusal. An entry must change together with the offsets its
// create function writes.
UInt32 mdlElement_fixedSize(int type, bool d3)
{
    switch (type)
    {
    case 2: return d3 ? 256 : 192;
    case 3: return d3 ? 152 : 136;
    case 4: case 6: case 11: case 22: return d3 ? 136 : 128;
    case 7: return d3 ? 200 : 168;
    case 12: case 14: return 112;
    case 15: return d3 ? 176 : 144;
    case 16: return d3 ? 192 : 160;
    case 17: return d3 ? 208 : 176;
    case 18: case 27: case 88: return 120;
    case 21: return 136;
    case 23: return 208;
    case 24: return 144;
    case 25: return 56;
    case 26: case 28: return 40;
    case 87: return 192;
    default: return 0;
    }
}

int mdlElement_getType(const MSElement* el) { return el ? rd16(B(el)) : 0; }
ElementId mdlElement_getID(const MSElement* el) { return el ? rd64(B(el) + 16) : 0; }
void mdlElement_setID(MSElement* el, ElementId id) { if (el) wr64(B(el) + 16, id); }
UInt32 mdlElement_size(const MSElement* el) { return el ? recordBytes(B(el)) : 0; }

bool mdlElement_is3D(const MSElement* el)
{
    // The graphic bit is tested first because byte 40 is a property word only in some records. In
    // an application element that byte already belongs to the caller's data.
    return el && (rd16(B(el) + 2) & ELMHDR_GRAPHIC) && (rd16(B(el) + 40) & ELMPROP_3D);
}

// Each output pointer is optional, so a caller can ask for just the values it needs.
StatusInt mdlElement_getSymbology(UInt32* color, UInt32* weight, Int32* style, const MSElement* el)
{
    if (!el)
        return MDLERR_BADARG;
    if (color) *color = rd32(B(el) + 52);
    if (weight) *weight = rd32(B(el) + 48);
    if (style) *style = Int32(rd32(B(el) + 44));
    return SUCCESS;
}

StatusInt mdlElement_setSymbology(MSElement* el, const UInt32* color, const UInt32* weight, const Int32* style)
{
    if (!el)
        return MDLERR_BADARG;
    if (color) wr32(B(el) + 52, *color);
    if (weight) wr32(B(el) + 48, *weight);
    if (style) wr32(B(el) + 44, UInt32(*style));
    return SUCCESS;
}

StatusInt mdlElement_getProperties(LevelId* level, UInt32* ggroup, int* elemClass, int* locked, int* newElem,
                                   int* modified, int* viewIndependent, int* solidHole, const MSElement* el)
{
    if (!el)
        return MDLERR_BADARG;
    UInt16 props = rd16(B(el) + 40), flags = rd16(B(el) + 2);
    if (level) *level = rd32(B(el) + 12);
    if (ggroup) *ggroup = rd32(B(el) + 32);
    if (elemClass) *elemClass = props & ELMPROP_CLASS_MASK;
    if (locked) *locked = (flags & ELMHDR_LOCKED) != 0;
    if (newElem) *newElem = (props & ELMPROP_NEW) != 0;
    if (modified) *modified = (props & ELMPROP_MODIFIED) != 0;
    if (viewIndependent) *viewIndependent = (props & ELMPROP_VIEWINDEPENDENT) != 0;
    if (solidHole) *solidHole = (props & ELMPROP_SOLIDHOLE) != 0;
    return SUCCESS;
}

StatusInt mdlElement_setProperties(MSElement* el, const LevelId* level, const UInt32* ggroup, const int* elemClass,
                                   const int* locked, const int* newElem, const int* modified,
                                   const int* viewIndependent, const int* solidHole)
{
    if (!el)
        return MDLERR_BADARG;
    // Both words are changed in local copies and written back once at the end. The lock bit lives
    // in the header flags at byte 2, the other bits in the property word at byte 40.
    UInt16 props = rd16(B(el) + 40), flags = rd16(B(el) + 2);
    // A null pointer leaves the bit as it is; otherwise zero clears it and any other value sets
    // it.
    auto bit = [](UInt16& word, UInt16 mask, const int* on) { if (on) word = *on ? (word | mask) : (word & ~mask); };
    if (level) wr32(B(el) + 12, *level);
    if (ggroup) wr32(B(el) + 32, *ggroup);
    // The new class is masked as well, so a value that is too large cannot spill into the
    // neighbouring property bits.
    if (elemClass) props = UInt16((props & ~ELMPROP_CLASS_MASK) | (*elemClass & ELMPROP_CLASS_MASK));
    bit(flags, ELMHDR_LOCKED, locked);
    bit(props, ELMPROP_NEW, newElem);
    bit(props, ELMPROP_MODIFIED, modified);
    bit(props, ELMPROP_VIEWINDEPENDENT, viewIndependent);
    bit(props, ELMPROP_SOLIDHOLE, solidHole);
    wr16(B(el) + 40, props);
    wr16(B(el) + 2, flags);
    return SUCCESS;
}

StatusInt mdlElement_extractRange(DRange3d* range, const MSElement* el)
{
    if (!range || !el || !(rd16(B(el) + 2) & ELMHDR_GRAPHIC))
        return MDLERR_BADARG;
    std::memcpy(range, B(el) + 56, sizeof *range);
    return SUCCESS;
}

StatusInt mdlElement_validate(const MSElement* el, UInt32 maxBytes)
{
    if (!el)
        return MDLERR_BADARG;
    // A limit of 0 stands for the largest element size. The reason text from checkRecord is
    // reduced to a single status here; callers that need the reason must use checkRecord.
    return checkRecord(B(el), maxBytes ? maxBytes : MAX_ELEMENT_SIZE) ? MDLERR_BADELEMENT : SUCCESS;
}

/* ---- linkages ---- */

/* The low byte holds the length in words minus one, so a linkage spans 2 to 256 words.
   A low byte of 0 cannot be a linkage (its header alone is 2 words): it reads as unset,
   and walkers step over it as 4 words. */
int mdlLinkage_getWords(const LinkageHeader* linkage)
{
    if (!linkage)
        return 0;
    int low = linkage->wtf & 0xFF;
    return low ? low + 1 : 0;
}

StatusInt mdlLinkage_setWords(LinkageHeader* linkage, int words)
{
    // Zero words is accepted and marks the linkage as unset. One word is refused because the
    // header alone needs two.
    if (!linkage || words < 0 || words == 1 || words > LINKAGE_MAX_WORDS)
        return MDLERR_BADARG;
    // Keeps the top four bits and rewrites the rest: 0x1003 set to 8 words becomes 0x1007.
    linkage->wtf = UInt16((linkage->wtf & 0xF000) | (words ? words - 1 : 0));
    return SUCCESS;
}

// Adds raw linkage bytes at the end of the record. The count must be even because sizes are kept
// in words, and the caller's buffer must have room beyond the current end. The bytes are not
// checked for being a whole linkage.
StatusInt mdlElement_appendAttributes(MSElement* el, int bytes, const void* data)
{
    if (!el || !data || bytes <= 0 || bytes % 2)
        return MDLERR_BADARG;
    UInt32 words = rd32(B(el) + 4);
    if (words * 2 + bytes > MAX_ELEMENT_SIZE)
        return MDLERR_ELEMENTTOOLARGE;
    // A zero offset is replaced by the old end, where the first linkage will start. An offset
    // already equal to the size needs no change. Appending 8 bytes to a 76-word record copies to
    // byte 152, leaves the offset at 76 and makes the size 80.
    if (rd32(B(el) + 8) == 0)
        wr32(B(el) + 8, words);
    std::memcpy(B(el) + words * 2, data, bytes);
    wr32(B(el) + 4, words + bytes / 2);
    return SUCCESS;
}

// Passing a null buffer returns just the byte count, so a caller can size its buffer and call
// again. With no linkages the count is set to 0 and the status is not found.
StatusInt mdlElement_extractAttributes(int* bytes, void* out, const MSElement* el)
{
    UInt32 start, end;
    if (!el || !linkageArea(B(el), &start, &end))
    {
        if (bytes) *bytes = 0;
        return MDLERR_NOTFOUND;
    }
    if (bytes) *bytes = int(end - start);
    if (out) std::memcpy(out, B(el) + start, end - start);
    return SUCCESS;
}

namespace dgn {

// Returns the first linkage with the id. The pointer leads into the record itself, so it goes
// stale once linkages are deleted or the record is moved.
const LinkageHeader* findLinkage(const UInt8* rec, UInt16 linkageId)
{
    UInt32 p, end;
    if (!linkageArea(rec, &p, &end))
        return nullptr;
    while (p + 4 <= end)
    {
        auto* h = reinterpret_cast<const LinkageHeader*>(rec + p);
        int n = mdlLinkage_getWords(h);
        // An unset header is stepped over even if its id matches, since it has no length to give
        // the caller.
        if (h->primaryID == linkageId && n)
            return h;
        p += UInt32(n ? n : 4) * 2;
    }
    return nullptr;
}

} // namespace dgn

const LinkageHeader* mdlLinkage_find(const MSElement* el, UInt16 linkageId)
{
    return el ? findLinkage(B(el), linkageId) : nullptr;
}

// Removes every linkage with the id, not just the first, and returns how many went. The bytes
// behind each one slide down over it.
int mdlLinkage_deleteFromElement(MSElement* el, UInt16 linkageId)
{
    UInt32 p, end;
    if (!el || !linkageArea(B(el), &p, &end))
        return 0;
    int removed = 0;
    while (p + 4 <= end)
    {
        auto* h = reinterpret_cast<const LinkageHeader*>(B(el) + p);
        int n = mdlLinkage_getWords(h);
        // The step is capped at the bytes left, so an overlong last linkage cannot make the move
        // length below wrap around.
        UInt32 step = std::min<UInt32>(UInt32(n ? n : 4) * 2, end - p);
        if (h->primaryID == linkageId)
        {
            // After the move the next linkage sits at p, so p must not advance. With linkages of 8
            // and 16 bytes at 152, deleting the first moves 16 bytes down to 152 and brings the
            // end from 176 to 168.
            std::memmove(B(el) + p, B(el) + p + step, end - p - step);
            end -= step;
            ++removed;
        }
        else
            p += step;
    }
    // Only the size changes. When the last linkage goes, the size falls back to the attribute
    // offset, which already reads as having none.
    wr32(B(el) + 4, end / 2);
    return removed;
}

StatusInt mdlLinkage_appendUsingDescr(MSElementDescr** dscr, const void* linkage)
{
    if (!linkage)
        return MDLERR_BADARG;
    int words = mdlLinkage_getWords(static_cast<const LinkageHeader*>(linkage));
    // An unset linkage is appended as 4 words, the same step the walkers take over it, so the
    // linkages behind it stay in line.
    return mdlElmdscr_appendAttributes(dscr, (words ? words : 4) * 2, linkage);
}

// Acts on the top element only; the linkages of child elements are not touched.
int mdlLinkage_deleteUsingDescr(MSElementDescr** dscr, UInt16 linkageId)
{
    if (!dscr || !*dscr)
        return 0;
    /* the descriptor holds exactly its element's bytes: shrinking in place is safe */
    return mdlLinkage_deleteFromElement(&(*dscr)->el, linkageId);
}

/* ---- creation helpers ---- */

StatusInt mdlLine_create(MSElement* out, const MSElement* in, const DPoint3d points[2])
{
    if (!out || !points)
        return MDLERR_BADARG;
    bool d3 = activeIs3D();
    initRecord(out, in, LINE_ELM, mdlElement_fixedSize(LINE_ELM, d3), d3, true);
    // A line has no vertex count, so its points start right after the common header: bytes 104 and
    // 128 in 3-D, 104 and 120 in 2-D.
    putPoint(B(out) + 104, points[0], d3);
    putPoint(B(out) + 104 + pointSize(d3), points[1], d3);
    setRange(out, points, 2);
    return SUCCESS;
}

StatusInt mdlLineString_create(MSElement* out, const MSElement* in, const DPoint3d* points, int count)
{
    return vertexElement(out, in, LINE_STRING_ELM, points, count);
}

StatusInt mdlShape_create(MSElement* out, const MSElement* in, const DPoint3d* points, int count, int fillMode)
{
    (void)fillMode;   /* fill is a linkage the drafting tools add */
    return vertexElement(out, in, SHAPE_ELM, points, count);
}

StatusInt mdlArc_create(MSElement* out, const MSElement* in, const DPoint3d* centre, double primary,
                        double secondary, const RotMatrix* rotation, double start, double sweep)
{
    if (!out || !centre)
        return MDLERR_BADARG;
    bool d3 = activeIs3D();
    initRecord(out, in, ARC_ELM, mdlElement_fixedSize(ARC_ELM, d3), d3, true);
    UInt8* p = B(out);
    wrDouble(p + 104, start), wrDouble(p + 112, sweep), wrDouble(p + 120, primary), wrDouble(p + 128, secondary);
    // The rotation starts at 136 and takes 32 bytes in 3-D or 8 in 2-D, which puts the centre at
    // 168 or 144.
    putRotation(p + 136, rotation, d3);
    putPoint(p + (d3 ? 168 : 144), *centre, d3);
    // Negative radii are stored as given but made positive here, so the low corner stays below the
    // high one. Start and sweep do not narrow the box.
    setBoxRange(out, *centre, std::fabs(primary), std::fabs(secondary));
    return SUCCESS;
}

StatusInt mdlEllipse_create(MSElement* out, const MSElement* in, const DPoint3d* centre, double primary,
                            double secondary, const RotMatrix* rotation, int fillMode)
{
    (void)fillMode;
    if (!out || !centre)
        return MDLERR_BADARG;
    bool d3 = activeIs3D();
    initRecord(out, in, ELLIPSE_ELM, mdlElement_fixedSize(ELLIPSE_ELM, d3), d3, true);
    UInt8* p = B(out);
    // With no start and sweep to store, each field sits 16 bytes earlier than in an arc.
    wrDouble(p + 104, primary), wrDouble(p + 112, secondary);
    putRotation(p + 120, rotation, d3);
    putPoint(p + (d3 ? 152 : 128), *centre, d3);
    setBoxRange(out, *centre, std::fabs(primary), std::fabs(secondary));
    return SUCCESS;
}

StatusInt mdlText_create(MSElement* out, const MSElement* in, const MSWChar* text, const DPoint3d* origin,
                         const RotMatrix* rotation, double width, double height, UInt32 font, int just)
{
    if (!out || !text || !origin)
        return MDLERR_BADARG;
    bool d3 = activeIs3D();
    size_t n = wcslen(text);
    UInt32 fixed = mdlElement_fixedSize(TEXT_ELM, d3);
    // The length must fit the 16-bit count at byte 110 as well as the element limit. Three
    // characters in 3-D take 200 + 6 = 206 bytes; two bytes a character keeps the size a whole
    // number of words.
    if (n > 0xFFFF || fixed + 2 * n > MAX_ELEMENT_SIZE)
        return MDLERR_ELEMENTTOOLARGE;
    initRecord(out, in, TEXT_ELM, UInt32(fixed + 2 * n), d3, true);
    UInt8* p = B(out);
    wr32(p + 104, font);
    wr16(p + 108, UInt16(just));
    wr16(p + 110, UInt16(n));
    wrDouble(p + 112, width), wrDouble(p + 120, height);
    putRotation(p + 144, rotation, d3);
    putPoint(p + (d3 ? 176 : 152), *origin, d3);
    // The characters follow the fixed part without a terminator, so readers must go by the stored
    // count.
    for (size_t i = 0; i < n; ++i)
        wr16(p + fixed + 2 * i, UInt16(text[i] > 0xFFFF ? L'?' : text[i]));
    // The range allows one width per character on a single line: five characters of width 2 give a
    // box 10 wide.
    DPoint3d box[2] = {*origin, {origin->x + width * double(n), origin->y + height, origin->z}};
    setRange(out, box, 2);
    return SUCCESS;
}

StatusInt mdlTextNode_create(MSElement* out, const MSElement* in, const DPoint3d* origin,
                             const RotMatrix* rotation, UInt32 font, double lineSpacing)
{
    if (!out || !origin)
        return MDLERR_BADARG;
    bool d3 = activeIs3D();
    initRecord(out, in, TEXT_NODE_ELM, mdlElement_fixedSize(TEXT_NODE_ELM, d3), d3, true);
    UInt8* p = B(out);
    // Replaces the whole flags word. Nothing is lost, since initRecord has set only the graphic
    // bit there.
    wr16(p + 2, ELMHDR_GRAPHIC | ELMHDR_COMPLEX_HEADER);
    wr32(p + 112, font);
    wrDouble(p + 120, lineSpacing);
    putRotation(p + 144, rotation, d3);
    putPoint(p + (d3 ? 176 : 152), *origin, d3);
    // The range covers just the origin, because the text elements under the node are not known at
    // this point.
    setRange(out, origin, 1);
    return SUCCESS;
}

StatusInt mdlCell_create(MSElement* out, const MSWChar* name, const DPoint3d* origin, bool pointCell)
{
    if (!out)
        return MDLERR_BADARG;
    bool d3 = activeIs3D();
    initRecord(out, nullptr, CELL_HEADER_ELM, mdlElement_fixedSize(CELL_HEADER_ELM, d3), d3, true);
    UInt8* p = B(out);
    wr16(p + 2, ELMHDR_GRAPHIC | ELMHDR_COMPLEX_HEADER);
    wr16(p + 108, pointCell ? 1 : 0);
    putName(p + 112, name);
    DPoint3d o = origin ? *origin : DPoint3d{0, 0, 0};
    putPoint(p + 144, o, d3);
    /* identity transform */
    UInt8* t = p + (d3 ? 168 : 160);
    int dim = d3 ? 3 : 2;
    // The matrix is stored row by row, so the diagonal falls at every dim + 1 doubles: bytes 168,
    // 200 and 232 in 3-D, 160 and 184 in 2-D. The other entries are already zero.
    for (int i = 0; i < dim; ++i)
        wrDouble(t + 8 * (i * dim + i), 1.0);
    setRange(out, &o, 1);
    return SUCCESS;
}

StatusInt mdlCell_extractName(MSWChar* name, int size, const MSElement* el)
{
    int type = mdlElement_getType(el);
    if (!name || size <= 0 || (type != CELL_HEADER_ELM && type != SHAREDCELL_DEF_ELM && type != SHARED_CELL_ELM))
        return MDLERR_BADARG;
    // The name field is 16 units from byte 112, so it ends at 144; a shorter record does not hold
    // all of it.
    if (recordBytes(B(el)) < 144)
        return MDLERR_BADELEMENT;
    int i = 0;
    // Stops at 15 characters or one short of the caller's size, leaving room for the terminator. A
    // long name is cut without an error, and a size of 1 gives an empty string.
    for (; i < 15 && i < size - 1; ++i)
    {
        UInt16 c = rd16(B(el) + 112 + 2 * i);
        if (!c)
            break;
        name[i] = c;
    }
    name[i] = 0;
    return SUCCESS;
}

StatusInt mdlSharedCellDef_create(MSElement* out, const MSWChar* name, const DPoint3d* origin)
{
    if (!out)
        return MDLERR_BADARG;
    bool d3 = activeIs3D();
    initRecord(out, nullptr, SHAREDCELL_DEF_ELM, d3 ? 168 : 160, d3, false);
    wr16(B(out) + 2, ELMHDR_COMPLEX_HEADER);
    // initRecord adds the 3-D bit only to graphic records, and a definition is not one, so the bit
    // is set here.
    if (d3)
        wr16(B(out) + 40, ELMPROP_3D);
    putName(B(out) + 112, name);
    if (origin)
        putPoint(B(out) + 144, *origin, d3);
    return SUCCESS;
}

StatusInt mdlSharedCell_create(MSElement* out, const MSWChar* name, const DPoint3d* origin, double scale)
{
    if (!out)
        return MDLERR_BADARG;
    bool d3 = activeIs3D();
    initRecord(out, nullptr, SHARED_CELL_ELM, d3 ? 176 : 168, d3, true);
    putName(B(out) + 112, name);
    DPoint3d o = origin ? *origin : DPoint3d{0, 0, 0};
    putPoint(B(out) + 144, o, d3);
    // The scale follows the origin, which ends at 168 in 3-D and 160 in 2-D.
    wrDouble(B(out) + (d3 ? 168 : 160), scale);
    setRange(out, &o, 1);
    return SUCCESS;
}

static StatusInt complexHeader(MSElement* out, int type)
{
    if (!out)
        return MDLERR_BADARG;
    bool d3 = activeIs3D();
    // The header is 112 bytes in both dimensions, and its range stays zero since the member
    // elements are not known here.
    initRecord(out, nullptr, type, 112, d3, true);
    wr16(B(out) + 2, ELMHDR_GRAPHIC | ELMHDR_COMPLEX_HEADER);
    return SUCCESS;
}

StatusInt mdlComplexChain_createHeader(MSElement* out, int) { return complexHeader(out, CMPLX_STRING_ELM); }
StatusInt mdlComplexShape_createHeader(MSElement* out, int) { return complexHeader(out, CMPLX_SHAPE_ELM); }

StatusInt mdlDim_create(MSElement* out, const MSElement* in, int dimType, UInt16 styleLink0, UInt16 styleLink1,
                        const DPoint3d* points, int count)
{
    if (!out || (count && !points) || count < 0)
        return MDLERR_BADARG;
    bool d3 = activeIs3D();
    initRecord(out, in, DIMENSION_ELM, 112 + UInt32(count) * pointSize(d3), d3, true);
    UInt8* p = B(out);
    wr16(p + 104, styleLink0);
    wr16(p + 106, styleLink1);
    wr16(p + 108, UInt16(dimType));
    wr16(p + 110, UInt16(count));
    for (int i = 0; i < count; ++i)
        putPoint(p + 112 + i * pointSize(d3), points[i], d3);
    // With a count of 0 the range stays zero and the null points pointer is not read.
    setRange(out, points, count);
    return SUCCESS;
}

StatusInt mdlElement_createApplication(MSElement* out, UInt16 signature, const void* data, UInt32 bytes, LevelId level)
{
    if (!out || (bytes && !data) || 36 + bytes > MAX_ELEMENT_SIZE)
        return MDLERR_BADARG;
    // Rounds up to a whole word: 5 data bytes give 42 and 4 give 40. The padding byte is zero, and
    // the exact data length is not stored, so a reader cannot tell 5 bytes from 6.
    UInt32 size = (36 + bytes + 1) & ~1u;
    initRecord(out, nullptr, MICROSTATION_ELM, size, false, false);
    wr32(B(out) + 12, level);
    // The signature uses the bytes where graphic elements keep the graphic group, and the data
    // covers their property word. Setting those properties on such a record would overwrite its
    // content.
    wr16(B(out) + 32, signature);
    if (bytes)
        std::memcpy(B(out) + 36, data, bytes);
    return SUCCESS;
}

StatusInt mdlElement_createRecord(MSElement* out, int type, bool threeD, bool graphic)
{
    UInt32 size = mdlElement_fixedSize(type, threeD);
    // Types without a table entry give size 0 and are refused. Only the fixed part is made, with
    // its type fields left zero.
    if (!out || !size)
        return MDLERR_BADARG;
    initRecord(out, nullptr, type, size, threeD, graphic);
    return SUCCESS;
}

StatusInt mdlElement_setLevelByName(MSElement* el, DgnModelRefP model, const MSWChar* levelName)
{
    LevelId id;
    if (!el)
        return MDLERR_BADARG;
    // The level is written only when the name is found; otherwise the element keeps its old level
    // and the lookup's status is returned.
    StatusInt st = mdlLevel_getIdFromName(&id, model, LEVEL_NULL_ID, levelName);
    if (st == SUCCESS)
        wr32(B(el) + 12, id);
    return st;
}

/* ---- linkages of a descriptor with the header's kind ---- */

int mdlLinkage_deleteUsingDescr(MSElementDescr** dscr, UInt16 linkageId, bool)
{
    return mdlLinkage_deleteUsingDescr(dscr, linkageId);
}

StatusInt mdlLinkage_appendUsingDescr(MSElementDescr** dscr, const LinkageHeader* header, const void* data, bool)
{
    const int words = mdlLinkage_getWords(header);
    // The length comes from the header and includes its own two words. An unset header is refused
    // here, and data may be null only when the header is the whole linkage.
    if (!dscr || !*dscr || !header || words < 2 || (words > 2 && !data))
        return MDLERR_BADARG;
    // Header and data are joined first because the append takes one run of bytes. A header saying
    // 6 words gives 12 bytes: 4 from the header and 8 read from data, which must hold that many.
    std::vector<UInt8> linkage(size_t(words) * 2, 0);
    std::memcpy(linkage.data(), header, sizeof(LinkageHeader));
    if (words > 2)
        std::memcpy(linkage.data() + sizeof(LinkageHeader), data, linkage.size() - sizeof(LinkageHeader));
    return mdlElmdscr_appendAttributes(dscr, int(linkage.size()), linkage.data());
}
