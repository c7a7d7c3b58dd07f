/* Cell elements: a cell header over a cell model's elements, placed, scaled and rotated;
   ranges, extraction and the point-cell flag. */
#include <cmath>
#include <cwchar>
#include "dgn/cellElement.h"
#include "mdlCell.h"
#include "mdlMline.h"

using namespace dgn;

namespace {

// Places cell models and shared-cell definitions as ordinary cells, and moves existing descriptors
// by a transform or back out of a cell's placement. Each path first fills a Placement, then hands
// it to place(), which rewrites points, lengths, rotations and range boxes directly in the element
// records and recurses through the components. The two cell builders detach each copied element
// from its source, place it, append it under a new header and validate the finished cell last.
// Extraction goes the other way and recovers origin, scale and rotation from a header's stored
// transform.
struct Placement
{
    double   m[3][3];    /* rotation times scale */
    double   r[3][3];    /* rotation alone */
    double   s;          /* length factor for radii and text sizes */
    DPoint3d origin;
    // Selects the record layout: a point takes 24 bytes in 3-D and 16 in 2-D, and the offsets of
    // later fields shift with it.
    bool     d3;
    // Only transformChain turns this on; building a cell from a model rejects those types.
    bool     anyType = false;   /* also the types a cell model cannot hold (transforms) */
};

// The matrix acts first and the origin is added last, so the origin is where the cell's local zero
// ends up.
DPoint3d apply(const Placement& pl, const DPoint3d& p)
{
    return {pl.origin.x + pl.m[0][0] * p.x + pl.m[0][1] * p.y + pl.m[0][2] * p.z,
            pl.origin.y + pl.m[1][0] * p.x + pl.m[1][1] * p.y + pl.m[1][2] * p.z,
            pl.origin.z + pl.m[2][0] * p.x + pl.m[2][1] * p.y + pl.m[2][2] * p.z};
}

DPoint3d getPoint(const UInt8* p, bool d3) { return {rdDouble(p), rdDouble(p + 8), d3 ? rdDouble(p + 16) : 0.0}; }

void putPoint(UInt8* p, const DPoint3d& v, bool d3)
{
    wrDouble(p, v.x), wrDouble(p + 8, v.y);
    if (d3)
        wrDouble(p + 16, v.z);
}

void movePoint(UInt8* p, const Placement& pl) { putPoint(p, apply(pl, getPoint(p, pl.d3)), pl.d3); }

// The output must be a different array from both inputs, since they are still read while it is
// being filled.
void multiply(double out[3][3], const double a[3][3], const double b[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

/* a stored rotation (quaternion w x y z in 3-D, angle in 2-D) turned by the placement */
void turnRotation(UInt8* p, const Placement& pl)
{
    // In 2-D turns simply add up. The angle comes from the first column of the pure rotation: for
    // a quarter turn it is (0, 1), which adds half of pi.
    if (!pl.d3)
    {
        wrDouble(p, rdDouble(p) + std::atan2(pl.r[1][0], pl.r[0][0]));
        return;
    }
    RotMatrix q;
    readRotation(&q, p, true);
    double m[3][3];
    // The placement stands on the left, so it acts after the element's own rotation.
    multiply(m, pl.r, q.form3d);
    double w, x, y, z;
    // Back from matrix to quaternion. The diagonal gives the magnitudes, and fmax stops rounding
    // from putting a tiny negative number under the root; the off-diagonal differences give the
    // signs, with w kept non-negative. A quarter turn about z has a trace of 1, so w and z both
    // become sqrt(2) / 2 while x and y are 0.
    w = std::sqrt(std::fmax(0.0, 1 + m[0][0] + m[1][1] + m[2][2])) / 2;
    x = std::copysign(std::sqrt(std::fmax(0.0, 1 + m[0][0] - m[1][1] - m[2][2])) / 2, m[2][1] - m[1][2]);
    y = std::copysign(std::sqrt(std::fmax(0.0, 1 - m[0][0] + m[1][1] - m[2][2])) / 2, m[0][2] - m[2][0]);
    z = std::copysign(std::sqrt(std::fmax(0.0, 1 - m[0][0] - m[1][1] + m[2][2])) / 2, m[1][0] - m[0][1]);
    wrDouble(p, w), wrDouble(p + 8, x), wrDouble(p + 16, y), wrDouble(p + 24, z);
}

/* lengths (offset 0: none), a rotation and an origin: arcs, ellipses, texts and text nodes */
void placeSized(UInt8* p, const Placement& pl, int lengthA, int lengthB, int rotation, int origin)
{
    for (int at : {lengthA, lengthB})
        if (at)
            wrDouble(p + at, rdDouble(p + at) * pl.s);
    turnRotation(p + rotation, pl);
    movePoint(p + origin, pl);
}

/* the range box's corners moved; the new box around them */
void moveRange(UInt8* rec, const Placement& pl)
{
    DRange3d r;
    std::memcpy(&r, rec + 56, sizeof r);
    // The box starts inside out, so the first corner replaces both ends.
    DRange3d out{{HUGE_VAL, HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};
    // Moving just the low and high corners would not do under rotation. A unit square turned by 45
    // degrees spans -0.707 to 0.707 in x and 0 to 1.414 in y, and those limits come from four
    // different corners.
    for (int i = 0; i < 8; ++i)
    {
        DPoint3d c = apply(pl, {i & 1 ? r.high.x : r.low.x, i & 2 ? r.high.y : r.low.y, i & 4 ? r.high.z : r.low.z});
        out.low.x = std::fmin(out.low.x, c.x), out.high.x = std::fmax(out.high.x, c.x);
        out.low.y = std::fmin(out.low.y, c.y), out.high.y = std::fmax(out.high.y, c.y);
        out.low.z = std::fmin(out.low.z, c.z), out.high.z = std::fmax(out.high.z, c.z);
    }
    std::memcpy(rec + 56, &out, sizeof out);
}

/* a cell header's transform (3 x 3 in 3-D, 2 x 2 in 2-D) */
UInt32 transformAt(bool d3) { return d3 ? 168 : 160; }

// The matrix follows the origin point at byte 144, row by row. A 2-D record stores only four
// values, and the rest is filled from the identity so that callers can use the same 3 x 3
// arithmetic for both.
void readTransform(double t[3][3], const UInt8* rec, bool d3)
{
    int n = d3 ? 3 : 2;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t[i][j] = i < n && j < n ? rdDouble(rec + transformAt(d3) + 8 * (i * n + j)) : (i == j ? 1.0 : 0.0);
}

// For a 2-D cell the third row and column are dropped, matching what the reader fills in again.
void writeTransform(UInt8* rec, const double t[3][3], bool d3)
{
    int n = d3 ? 3 : 2;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            wrDouble(rec + transformAt(d3) + 8 * (i * n + j), t[i][j]);
}

/* dimensions, shared-cell instances and multi-lines; false for another type */
bool placeOther(UInt8* p, const Placement& pl)
{
    bool d3 = pl.d3;
    int ps = d3 ? 24 : 16;
    UInt32 bytes = recordBytes(p);
    switch (rd16(p))
    {
    case DIMENSION_ELM:
        // The stored count is not enough on its own: the loop also stops at the end of the record,
        // so a count that is too large cannot write past it.
        for (UInt32 i = 0, n = rd16(p + 110); i < n && 112 + (i + 1) * ps <= bytes; ++i)
            movePoint(p + 112 + i * ps, pl);
        return true;
    case SHARED_CELL_ELM:
    {
        UInt32 scaleAt = d3 ? 168 : 160, rotationAt = d3 ? 176 : 168;
        movePoint(p + 144, pl);
        wrDouble(p + scaleAt, rdDouble(p + scaleAt) * pl.s);
        // The rotation is turned only when the record is long enough to hold it: 176 + 32 = 208
        // bytes in 3-D, 168 + 8 = 176 in 2-D.
        if (bytes >= rotationAt + (d3 ? 32 : 8))
            turnRotation(p + rotationAt, pl);
        return true;
    }
    case MULTILINE_ELM:
        // The count is read only if the record reaches past it; a shorter one is treated as having
        // no points.
        for (UInt32 i = 0, n = bytes >= 108 ? rd32(p + 104) : 0; i < n && MLINE_POINTS_AT + (i + 1) * ps <= bytes; ++i)
            movePoint(p + MLINE_POINTS_AT + i * ps, pl);
        return true;
    default:
        return false;
    }
}

// Moves one element and then everything below it. An unsupported type stops the walk with part of
// the tree already moved, which is why the cell builders discard the descriptor on an error and
// transformChain checks the types beforehand.
StatusInt place(MSElementDescr* d, const Placement& pl)
{
    UInt8* p = d->el.bytes;
    bool d3 = pl.d3;
    int ps = d3 ? 24 : 16;
    switch (rd16(p))
    {
    case LINE_ELM:
        movePoint(p + 104, pl), movePoint(p + 104 + ps, pl);
        break;
    case LINE_STRING_ELM: case SHAPE_ELM: case CURVE_ELM: case POINT_STRING_ELM:
        for (UInt32 i = 0, n = rd32(p + 104); i < n && 112 + (i + 1) * ps <= recordBytes(p); ++i)
            movePoint(p + 112 + i * ps, pl);
        break;
    case ARC_ELM:
        placeSized(p, pl, 120, 128, 136, d3 ? 168 : 144);
        break;
    case ELLIPSE_ELM:
        placeSized(p, pl, 104, 112, 120, d3 ? 152 : 128);
        break;
    case TEXT_ELM:
        placeSized(p, pl, 112, 120, 144, d3 ? 176 : 152);
        break;
    case TEXT_NODE_ELM:
        placeSized(p, pl, 120, 0, 144, d3 ? 176 : 152);
        break;
    case CELL_HEADER_ELM:
    {
        // A nested cell gets its origin moved and its matrix multiplied from the left, so its
        // stored transform still describes its components after the move.
        movePoint(p + 144, pl);
        double t[3][3], out[3][3];
        readTransform(t, p, d3);
        multiply(out, pl.m, t);
        writeTransform(p, out, d3);
        break;
    }
    // Complex headers need only the range update below; their points belong to the components,
    // which the recursion reaches.
    case CMPLX_STRING_ELM: case CMPLX_SHAPE_ELM:
        break;
    default:
        if (!pl.anyType || !placeOther(p, pl))
            return MDLERR_BADELEMENT;
    }
    // The range is moved by the same placement, and only for elements that carry the graphic bit.
    if (rd16(p + 2) & ELMHDR_GRAPHIC)
        moveRange(p, pl);
    // The components get the same placement, not one combined with a nested header's transform.
    for (MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        if (StatusInt st = place(c, pl))
            return st;
    return SUCCESS;
}

// Clears the element reference and model throughout the tree, so the copy no longer points at the
// model it was read from.
void detach(MSElementDescr* d)
{
    d->h.elementRef = nullptr;
    d->h.dgnModelRef = nullptr;
    for (MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        detach(c);
}

// Null arguments stand for unit scale, no rotation and a zero origin. The unit factor multiplies
// the scale on all three axes.
Placement makePlacement(const DPoint3d* origin, const DPoint3d* scale, double unitFactor,
                        const RotMatrix* rotation, bool d3)
{
    Placement pl{};
    DPoint3d s = scale ? *scale : DPoint3d{1, 1, 1};
    s.x *= unitFactor, s.y *= unitFactor, s.z *= unitFactor;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            pl.r[i][j] = rotation ? rotation->form3d[i][j] : (i == j ? 1.0 : 0.0);
    // Each column is multiplied by its own axis scale, which means scaling before rotating. With a
    // quarter turn about z and an x scale of 2, the point (1, 0) goes to (0, 2).
    for (int i = 0; i < 3; ++i)
        pl.m[i][0] = pl.r[i][0] * s.x, pl.m[i][1] = pl.r[i][1] * s.y, pl.m[i][2] = pl.r[i][2] * s.z;
    // Radii and text sizes have one factor, taken from the x scale; its absolute value keeps them
    // positive in a mirrored cell.
    pl.s = std::fabs(s.x);
    pl.origin = origin ? *origin : DPoint3d{0, 0, 0};
    pl.d3 = d3;
    return pl;
}

// Converts between models by their resolution per master unit: 1000 per sub-unit and 10 sub-units
// per master unit make 10000.
double masterUors(const DgnModel* m) { return m->uorPerSub * m->subPerMaster; }

} // namespace

namespace dgn {

// Undoes the placement stored in a cell header, bringing elements from drawing coordinates back to
// the cell's own. The descriptor is changed in place.
StatusInt unplaceDescr(MSElementDescr* d, const MSElement* cell)
{
    bool d3 = mdlElement_is3D(cell);
    RotMatrix r;
    DPoint3d s, o;
    if (StatusInt st = extractPlacement(&o, nullptr, nullptr, 0, cell))
        return st;
    if (StatusInt st = cellTransform(&r, &s, cell))
        return st;
    Placement pl{};
    // A zero scale cannot be inverted and is treated as 1.
    double inv[3] = {s.x ? 1 / s.x : 1, s.y ? 1 / s.y : 1, s.z ? 1 / s.z : 1};
    // The inverse of a rotation is its transpose, and the scale now acts after it, so the
    // reciprocals multiply rows where makePlacement multiplied columns.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            pl.r[i][j] = r.form3d[j][i], pl.m[i][j] = r.form3d[j][i] * inv[i];
    pl.s = std::fabs(inv[0]);
    pl.d3 = d3;
    // The placement's origin is still zero here, so this applies the matrix alone. With scale 2
    // and a cell origin at x = 10, back is 5 and the new origin -5; a point at 14 then becomes 7 -
    // 5 = 2.
    DPoint3d back = apply(pl, o);
    pl.origin = {-back.x, -back.y, -back.z};
    return place(d, pl);
}

// Answers for the whole tree below the descriptor. The list has to agree with the cases in place()
// and placeOther(): a type missing here is refused outright, and one listed only here would fail
// halfway through a chain.
bool canTransform(const MSElementDescr* d)
{
    switch (rd16(d->el.bytes))
    {
    case LINE_ELM: case LINE_STRING_ELM: case SHAPE_ELM: case CURVE_ELM: case POINT_STRING_ELM: case ARC_ELM:
    case ELLIPSE_ELM: case TEXT_ELM: case TEXT_NODE_ELM: case CELL_HEADER_ELM: case CMPLX_STRING_ELM:
    case CMPLX_SHAPE_ELM: case DIMENSION_ELM: case SHARED_CELL_ELM: case MULTILINE_ELM:
        break;
    default:
        return false;
    }
    for (const MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        if (!canTransform(c))
            return false;
    return true;
}

StatusInt transformChain(MSElementDescr* chain, const Transform& t)
{
    // The complete chain is checked before anything moves, so an unsupported type leaves every
    // element untouched.
    for (const MSElementDescr* d = chain; d; d = d->h.next)
        if (!canTransform(d))
            return MDLERR_BADELEMENT;
    Placement pl{};
    double len = 0;
    for (int i = 0; i < 3; ++i)
    {
        // Sums the squares of the first column only; its root becomes the length factor, so radii
        // and text sizes follow the x axis.
        len += t.form3d[i][0] * t.form3d[i][0];
        for (int j = 0; j < 3; ++j)
            pl.m[i][j] = t.form3d[i][j];
    }
    /* the rotation alone: the columns made unit length */
    for (int j = 0; j < 3; ++j)
    {
        // A column of length zero has no direction, and the identity's column takes its place
        // instead of a division by zero.
        double c = std::sqrt(pl.m[0][j] * pl.m[0][j] + pl.m[1][j] * pl.m[1][j] + pl.m[2][j] * pl.m[2][j]);
        for (int i = 0; i < 3; ++i)
            pl.r[i][j] = c > 0 ? pl.m[i][j] / c : (i == j ? 1.0 : 0.0);
    }
    pl.s = std::sqrt(len);
    pl.origin = {t.form3d[0][3], t.form3d[1][3], t.form3d[2][3]};
    pl.anyType = true;
    for (MSElementDescr* d = chain; d; d = d->h.next)
    {
        // Each element in the chain sets the layout from its own 3-D flag, and its components are
        // then read with that same layout.
        pl.d3 = (rd16(d->el.bytes + 40) & ELMPROP_3D) != 0;
        if (StatusInt st = place(d, pl))
            return st;
    }
    return SUCCESS;
}

void writeRotation(UInt8* p, const RotMatrix* rotation, bool d3)
{
    // Writes the neutral rotation first and turns it, so that the conversion from a matrix exists
    // only in turnRotation. A null rotation leaves the neutral value.
    Placement pl = makePlacement(nullptr, nullptr, 1.0, rotation, d3);
    if (d3)
        wrDouble(p, 1.0), wrDouble(p + 8, 0), wrDouble(p + 16, 0), wrDouble(p + 24, 0);
    else
        wrDouble(p, 0);
    turnRotation(p, pl);
}

void readRotation(RotMatrix* rotation, const UInt8* p, bool d3)
{
    if (!d3)
    {
        double a = rdDouble(p);
        *rotation = {{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
        return;
    }
    // These formulas expect a quaternion of unit length, which is what turnRotation produces from
    // a proper rotation.
    double w = rdDouble(p), x = rdDouble(p + 8), y = rdDouble(p + 16), z = rdDouble(p + 24);
    *rotation = {{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                  {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                  {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
}

/* the cell's transform read back: its columns' lengths are the scale */
StatusInt cellTransform(RotMatrix* rotation, DPoint3d* scale, const MSElement* cell)
{
    bool d3 = mdlElement_is3D(cell);
    // Checked before the early return, so even a caller that wants neither output learns of a
    // short record: 168 + 72 = 240 bytes are required in 3-D, 160 + 32 = 192 in 2-D.
    if (recordBytes(cell->bytes) < transformAt(d3) + (d3 ? 72 : 32))
        return MDLERR_BADELEMENT;
    if (!rotation && !scale)   /* a caller after the name alone */
        return SUCCESS;
    double t[3][3];
    readTransform(t, cell->bytes, d3);
    double len[3];
    // Lengths are never negative, so a mirrored cell reports a positive scale and keeps the flip
    // in its rotation: a first column of (-2, 0, 0) gives scale 2 and rotation column (-1, 0, 0).
    for (int j = 0; j < 3; ++j)
        len[j] = std::sqrt(t[0][j] * t[0][j] + t[1][j] * t[1][j] + t[2][j] * t[2][j]);
    if (scale)
        *scale = {len[0], len[1], len[2]};
    if (rotation)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                rotation->form3d[i][j] = len[j] > 0 ? t[i][j] / len[j] : (i == j ? 1.0 : 0.0);
    return SUCCESS;
}

} // namespace dgn

static StatusInt buildCell(MSElementDescr** cell, MSElementDescr** tags, const DPoint3d* origin, const DPoint3d* scale,
                           bool trueScale, const RotMatrix* rotation, UInt32 ggroup, const MSWChar* cellName,
                           DgnFileP library)
{
    if (!cell || !cellName || !*cellName)
        return MDLERR_BADARG;
    *cell = nullptr;
    if (tags)
        *tags = nullptr;
    // The fallback below needs an explicitly named library; with the active library only the
    // regular search applies.
    DgnModel* m = findCellModel(library ? library : activeCellLibrary(), cellName);
    if (!m && library)
        /* a hidden cell: a model of the named library without the cell mark */
        for (auto& any : library->models)
            if (any->id > 0 && wcscasecmp(any->name.c_str(), cellName) == 0)
            {
                m = any.get();
                break;
            }
    if (!m)
        return MDLERR_NOTFOUND;
    DgnModel* active = modelOf(nullptr);
    // Without an active model the cell is built as 3-D. A cell model of the other dimension is
    // refused, since its records have another layout.
    bool d3 = active ? active->is3D : true;
    if (m->is3D != d3)
        return MDLERR_BADARG;
    // True scale keeps real-world size: a model with 1000 units per master unit placed where there
    // are 10000 gets the factor 10000 / 1000 only if the division is read the other way; here it
    // is 1000 / 10000 = 0.1.
    double unitFactor = trueScale && active ? masterUors(m) / masterUors(active) : 1.0;
    Placement pl = makePlacement(origin, scale, unitFactor, rotation, d3);

    MSElement hdr;
    mdlCell_create(&hdr, m->name.c_str(), &pl.origin, false);
    wr32(hdr.bytes + 32, ggroup);
    // The header stores the same matrix that is applied to the components, which is what lets
    // cellTransform and unplaceDescr recover the placement later.
    writeTransform(hdr.bytes, pl.m, d3);
    MSElementDescr* out = nullptr;
    if (StatusInt st = mdlElmdscr_new(&out, nullptr, &hdr))
        return st;
    out->h.isHeader = 1;
    // Positions count from 1 and slots from 0, hence the pos - 1.
    for (UInt32 pos = 1; pos <= m->slots.size(); ++pos)
    {
        UInt16 flags = rd16(m->record(m->slots[pos - 1]) + 2);
        int type = rd16(m->record(m->slots[pos - 1]));
        // Components are passed over along with deleted elements, because they come in with the
        // header they belong to.
        if (flags & (ELMHDR_DELETED | ELMHDR_COMPLEX))
            continue;
        // Attribute elements are wanted only by a caller that supplied a tag list; other elements
        // must be graphic.
        if (type == ATTRIBUTE_ELM ? !tags : !(flags & ELMHDR_GRAPHIC))
            continue;
        MSElementDescr* d = readDescr(m, nullptr, pos);
        if (!d)
        {
            mdlElmdscr_freeAll(&out);
            return MDLERR_INSFMEMORY;
        }
        detach(d);
        if (type == ATTRIBUTE_ELM)
        {
            // Tags are chained separately for the caller and never reach place(), so they keep the
            // content they had in the cell model.
            if (*tags)
                mdlElmdscr_addToChain(*tags, d);
            else
                *tags = d;
            continue;
        }
        if (StatusInt st = place(d, pl))
        {
            mdlElmdscr_freeAll(&d);
            mdlElmdscr_freeAll(&out);
            if (tags)
                mdlElmdscr_freeAll(tags);
            return st;
        }
        mdlElmdscr_appendDscr(out, d);
    }
    // Runs after the last component is attached, so that the whole cell is covered.
    mdlElmdscr_validate(out, nullptr);
    *cell = out;
    return SUCCESS;
}

StatusInt mdlCell_getElmDscr(MSElementDescr** cell, MSElementDescr** textNodes, const DPoint3d* origin,
                             const DPoint3d* scale, bool trueScale, const RotMatrix* rotation, const UInt16*,
                             UInt32 ggroup, int, const MSWChar* cellName, DgnFileP library)
{
    // Text nodes stay inside the cell and are not listed apart; the pointer is merely cleared.
    if (textNodes)
        *textNodes = nullptr;
    return buildCell(cell, nullptr, origin, scale, trueScale, rotation, ggroup, cellName, library);
}

StatusInt mdlCell_getElmDscrExtended(MSElementDescr** cell, MSElementDescr** tags, MSElementDescr** textNodes,
                                     const DPoint3d* origin, const DPoint3d* scale, bool trueScale,
                                     const RotMatrix* rotation, const UInt16*, UInt32 ggroup, int,
                                     const MSWChar* cellName, DgnFileP library, DgnModelRefP destination)
{
    if (textNodes)
        *textNodes = nullptr;
    StatusInt st = buildCell(cell, tags, origin, scale, trueScale, rotation, ggroup, cellName, library);
    // Detaching left the tags without a model, so each one in the chain is assigned to the
    // destination, or to the active model if none is given.
    if (st == SUCCESS && tags)
        for (MSElementDescr* t = *tags; t; t = t->h.next)
            t->h.dgnModelRef = destination ? destination : mdlModelRef_getActive();
    return st;
}

int mdlCell_placeCell(const DPoint3d* origin, const DPoint3d* scale, bool trueScale, const RotMatrix* rotation,
                      const short*, UInt32 ggroup, bool relative, UInt32 baseLevel, int, const MSWChar* cellName,
                      DgnFileP library)
{
    DgnModelRefP active = mdlModelRef_getActive();
    if (!active)
        return MDLERR_NOMODEL;
    MSElementDescr* cell = nullptr;
    if (StatusInt st = buildCell(&cell, nullptr, origin, scale, trueScale, rotation, ggroup, cellName, library))
        return st;
    // A base level of 0 skips the level step, and the components keep their levels.
    if (baseLevel)
        if (StatusInt st = mdlCell_fixLevels(cell, active, baseLevel, relative, library))
        {
            mdlElmdscr_freeAll(&cell);
            return st;
        }
    // The element is displayed only if it was added; the descriptor is freed either way, and the
    // file position is the return value.
    UInt32 pos = mdlElmdscr_add(cell);
    if (pos)
        mdlElmdscr_display(cell, active, 0);
    mdlElmdscr_freeAll(&cell);
    return pos ? static_cast<int>(pos) : MDLERR_WRITECANCELLED;
}

/* the element ids of a descriptor and its components cleared: a new element takes new ones */
static void clearIds(MSElementDescr* d)
{
    wr64(d->el.bytes + 16, 0);
    for (MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        clearIds(c);
}

StatusInt mdlSharedCell_drop(MSElementDescr** cell, const MSElementDescr* instance, DgnModelRefP model)
{
    if (!cell || !instance || mdlElement_getType(&instance->el) != SHARED_CELL_ELM)
        return MDLERR_BADARG;
    *cell = nullptr;
    MSWChar   name[16];
    DPoint3d  origin, scale;
    RotMatrix rotation;
    if (StatusInt st = mdlSharedCell_extract(&origin, nullptr, &rotation, &scale, nullptr, name, 16, &instance->el,
                                             model))
        return st;
    UInt32       defPos = 0;
    DgnModelRefP dict = nullptr;
    MSElementDescr* def = nullptr;
    if (mdlSharedCell_find(&defPos, &dict, name, SHAREDCELL_SEARCH_ACTIVE) != SUCCESS ||
        !mdlElmdscr_read(&def, defPos, dict, 0, nullptr))
        return MDLERR_NOTFOUND;
    const bool      d3 = mdlElement_is3D(&instance->el);
    const Placement pl = makePlacement(&origin, &scale, 1.0, &rotation, d3);
    MSElement       hdr;
    mdlCell_create(&hdr, name, &pl.origin, false);
    // The new header inherits level, group and symbology from the instance, since the definition
    // knows nothing of this particular placement.
    std::memcpy(hdr.bytes + 12, instance->el.bytes + 12, 4);    /* level */
    std::memcpy(hdr.bytes + 32, instance->el.bytes + 32, 8);    /* graphic group, priority */
    std::memcpy(hdr.bytes + 44, instance->el.bytes + 44, 12);   /* style, weight, colour */
    writeTransform(hdr.bytes, pl.m, d3);
    MSElementDescr* out = nullptr;
    StatusInt       st = mdlElmdscr_new(&out, nullptr, &hdr);
    if (st == SUCCESS)
        out->h.isHeader = 1;
    // Works on duplicates, so the definition read above stays unmoved. The status in the loop
    // condition skips the loop entirely if the header could not be created.
    for (MSElementDescr* c = def->h.firstElem; st == SUCCESS && c; c = c->h.next)
    {
        MSElementDescr* copy = nullptr;
        if ((st = mdlElmdscr_duplicate(&copy, c)) != SUCCESS)
            break;
        // The copies lose both their source references and their ids before they join the new
        // cell.
        detach(copy);
        clearIds(copy);
        if ((st = place(copy, pl)) != SUCCESS)
        {
            mdlElmdscr_freeAll(&copy);
            break;
        }
        mdlElmdscr_appendDscr(out, copy);
    }
    // The definition is released here for success and failure alike.
    mdlElmdscr_freeAll(&def);
    if (st != SUCCESS)
    {
        mdlElmdscr_freeAll(&out);
        return st;
    }
    mdlElmdscr_validate(out, nullptr);
    *cell = out;
    return SUCCESS;
}

StatusInt mdlCell_setRange(MSElementDescr* cell, DgnModelRefP model)
{
    if (!cell || mdlElement_getType(&cell->el) != CELL_HEADER_ELM)
        return MDLERR_BADARG;
    return mdlElmdscr_validate(cell, model);
}

StatusInt dgn::extractPlacement(DPoint3d* origin, DPoint3d* shape, MSWChar* name, int nameSize, const MSElement* el)
{
    // The record must reach past the origin point: 144 + 24 = 168 bytes in 3-D, 160 in 2-D.
    if (recordBytes(el->bytes) < 144 + (mdlElement_is3D(el) ? 24u : 16u))
        return MDLERR_BADELEMENT;
    if (origin)
        *origin = getPoint(el->bytes + 144, mdlElement_is3D(el));
    // The shape is the extent of the range box along each axis, not an outline.
    if (shape)
    {
        DRange3d r{};
        mdlElement_extractRange(&r, el);
        *shape = {r.high.x - r.low.x, r.high.y - r.low.y, r.high.z - r.low.z};
    }
    if (name && nameSize > 0)
        mdlCell_extractName(name, nameSize, el);
    return SUCCESS;
}

StatusInt mdlCell_extract(DPoint3d* origin, DPoint3d* shape, RotMatrix* rotation, DPoint3d* scale,
                          MSWChar* name, int nameSize, const MSElement* cell)
{
    if (!cell || mdlElement_getType(cell) != CELL_HEADER_ELM)
        return MDLERR_BADARG;
    // Null outputs are skipped, so a caller can ask for the name alone.
    if (StatusInt st = extractPlacement(origin, shape, name, nameSize, cell))
        return st;
    return cellTransform(rotation, scale, cell);
}

bool mdlCell_isPointCell(const MSElement* el)
{
    return el && mdlElement_getType(el) == CELL_HEADER_ELM && (rd16(el->bytes + 108) & 1);
}
