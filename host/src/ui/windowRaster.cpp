/* The rasteriser of window pixels: what the product fills and draws into a window is kept
   as RGB, so it can be captured (mdlWindow_rgbDataGet). Simple and deterministic: one-pixel
   lines, no antialiasing, texts as their range boxes. */
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>
#include "mdlColor.h"
#include "mdlDialogScroll.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "ui.h"

namespace {

// Paints fills and elements into an RGB surface kept in memory for each window pointer, and copies
// rectangles of it out on request. Both painting calls go through prepare first, which orders the
// rectangle's corners and grows the surface to hold it. Elements then become points, Projection
// maps these to pixels, and line sets them inside the clip. A surface lives until rasterForget,
// which has to run when a window closes, or a new window at the same address would start with old
// pixels.
struct Surface
{
    int                  width = 0, height = 0;
    std::vector<UInt8>   pixels;   /* width x height x 3, row after row, RGB per pixel */

    void grow(int w, int h)
    {
        // Never shrinks, and each side grows on its own: a 10 by 20 surface asked for 15 by 5
        // becomes 15 by 20.
        if (w <= width && h <= height)
            return;
        const int nw = std::max(w, width), nh = std::max(h, height);
        std::vector<UInt8> next(size_t(nw) * nh * 3, 0);
        // Copied row by row because a wider surface moves the start of each row. The added pixels
        // are black.
        for (int y = 0; y < height; ++y)
            std::copy_n(pixels.begin() + long(size_t(y) * width * 3), size_t(width) * 3,
                        next.begin() + long(size_t(y) * nw * 3));
        pixels.swap(next);
        width = nw;
        height = nh;
    }
    void put(int x, int y, const RgbColorDef& c)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        UInt8* p = &pixels[(size_t(y) * width + x) * 3];
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
    }
};

std::map<MSWindow*, Surface>& surfaces()
{
    static std::map<MSWindow*, Surface> all;
    return all;
}

/* the rectangle's pixels, made to lie in the surface; false when empty */
bool prepare(Surface& s, const BSIRect& r, BSIRect* clip)
{
    // Accepts corners in either order and cuts off what lies left of or above the window: (30, 5)
    // and (-4, 20) become (0, 5) to (30, 20).
    BSIRect c{{std::max(0, std::min(r.origin.x, r.corner.x)), std::max(0, std::min(r.origin.y, r.corner.y))},
              {std::max(r.origin.x, r.corner.x), std::max(r.origin.y, r.corner.y)}};
    // A negative corner means that nothing lies inside the window. One beyond 8191 is refused
    // whole, not cut, which bounds the memory of a surface.
    if (c.corner.x < 0 || c.corner.y < 0 || c.corner.x > 8191 || c.corner.y > 8191)
        return false;
    // Corners are inclusive, so a corner at 30 needs a width of 31.
    s.grow(c.corner.x + 1, c.corner.y + 1);
    *clip = c;
    return true;
}

void line(Surface& s, const BSIRect& clip, int x0, int y0, int x1, int y1, const RgbColorDef& c)
{
    // Bresenham's line with dy kept negative, so one error term serves all directions. From (0, 0)
    // to (3, 1) it sets (0, 0), (1, 0), (2, 1) and (3, 1).
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (int guard = 0; guard < 20000; ++guard)
    {
        if (x0 >= clip.origin.x && x0 <= clip.corner.x && y0 >= clip.origin.y && y0 <= clip.corner.y)
            s.put(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests use this value, taken before either changes err, so one pass can step in x
        // and y together.
        const int e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y0 += sy;
        }
    }
}

struct Projection
{
    BSIRect  clip;
    RotMatrix rotation;
    DPoint3d origin, extent;

    /* world to window pixels: the view's x to the right, its y up */
    void toPixel(const DPoint3d& p, int* x, int* y) const
    {
        // The first two rows give the view's x and y; depth is not needed. origin is subtracted
        // after the rotation, so it must be in view coordinates.
        const double* m0 = rotation.form3d[0];
        const double* m1 = rotation.form3d[1];
        const double vx = m0[0] * p.x + m0[1] * p.y + m0[2] * p.z;
        const double vy = m1[0] * p.x + m1[1] * p.y + m1[2] * p.z;
        const double w = clip.corner.x - clip.origin.x + 1, h = clip.corner.y - clip.origin.y + 1;
        // The fraction across the view, 0 to 1 inside it. With origin 0, extent 10 and a clip from
        // 0 to 100, a view x of 5 gives 0.5 and pixel 50. A zero extent puts the points in the
        // middle instead of dividing by zero.
        const double fx = extent.x != 0 ? (vx - origin.x) / extent.x : 0.5;
        const double fy = extent.y != 0 ? (vy - origin.y) / extent.y : 0.5;
        /* clamp far-away points so the integer line stays bounded */
        *x = clip.origin.x + int(std::lround(std::clamp(fx, -4.0, 5.0) * (w - 1)));
        *y = clip.corner.y - int(std::lround(std::clamp(fy, -4.0, 5.0) * (h - 1)));
    }
};

RgbColorDef colourOf(const MSElementDescr* d, int colour)
{
    UInt32 index = 0;
    // A colour of 0 or more overrides the element's own; a negative one asks for the element's.
    if (colour >= 0)
        index = UInt32(colour);
    else
        mdlElement_getSymbology(&index, nullptr, nullptr, &d->el);
    /* the colours the element would show in the active model, where it is to be placed */
    DgnModelRefP model = mdlModelRef_getActive() ? mdlModelRef_getActive() : d->h.dgnModelRef;
    // Stays white when there is neither an active model nor one in the descriptor.
    RgbColorDef rgb{255, 255, 255};
    if (model)
        mdlColor_elementColorToRGB(&rgb, index, model);
    return rgb;
}

void polyline(Surface& s, const Projection& pr, const std::vector<DPoint3d>& points, bool closed,
              const RgbColorDef& c)
{
    // Closing adds one segment, and the modulo below leads it back to the first point: 4 points
    // give 3 segments open, 4 closed. Adding to i instead of subtracting from the size keeps an
    // empty list from wrapping round.
    for (size_t i = 0; i + 1 < points.size() + (closed ? 1 : 0); ++i)
    {
        const DPoint3d& a = points[i];
        const DPoint3d& b = points[(i + 1) % points.size()];
        int x0, y0, x1, y1;
        pr.toPixel(a, &x0, &y0);
        pr.toPixel(b, &x1, &y1);
        line(s, pr.clip, x0, y0, x1, y1, c);
    }
}

void element(Surface& s, const Projection& pr, const MSElementDescr* d, int colour)
{
    const int type = mdlElement_getType(&d->el);
    switch (type)
    {
    case CELL_HEADER_ELM:
        // Children may be cells themselves; an override colour passes down to all levels.
        for (const MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
            element(s, pr, c, colour);
        return;
    case TEXT_ELM:
    case TEXT_NODE_ELM:
    {
        DRange3d r{};
        if (mdlElement_extractRange(&r, &d->el) != SUCCESS)
            return;
        const std::vector<DPoint3d> box = {{r.low.x, r.low.y, r.low.z},
                                           {r.high.x, r.low.y, r.low.z},
                                           {r.high.x, r.high.y, r.low.z},
                                           {r.low.x, r.high.y, r.low.z}};
        polyline(s, pr, box, true, colourOf(d, colour));
        return;
    }
    case LINE_ELM:
    case LINE_STRING_ELM:
    case SHAPE_ELM:
    case ARC_ELM:
    case ELLIPSE_ELM:
    case CMPLX_STRING_ELM:
    case CMPLX_SHAPE_ELM:
    {
        DPoint3d* points = nullptr;
        int       count = 0;
        if (mdlElmdscr_stroke(&points, &count, d, 0) != SUCCESS || !points)
            return;
        const std::vector<DPoint3d> path(points, points + count);
        // The stroked points are copied above, so the buffer can be released before the early
        // return below.
        dlmSystem_mdlFree(points);
        // A single point makes no segment in polyline, so it is drawn as a line onto itself, one
        // pixel.
        if (path.size() == 1)
        {
            int x, y;
            pr.toPixel(path[0], &x, &y);
            line(s, pr.clip, x, y, x, y, colourOf(d, colour));
            return;
        }
        polyline(s, pr, path, false, colourOf(d, colour));
        return;
    }
    default:
        return;   /* other types stay out of previews */
    }
}

} // namespace

void hostUi::rasterFill(MSWindow* window, const BSIRect* rect, int colour)
{
    if (!window || !rect)
        return;
    Surface& s = surfaces()[window];
    BSIRect clip;
    if (!prepare(s, *rect, &clip))
        return;
    RgbColorDef c{0, 0, 0};
    // A negative colour skips the lookup and fills black, as does a colour that the lookup
    // refuses.
    if (colour >= 0 && mdlColor_getMenuColor(&c, colour) != SUCCESS)
        c = {0, 0, 0};
    for (int y = clip.origin.y; y <= clip.corner.y; ++y)
        for (int x = clip.origin.x; x <= clip.corner.x; ++x)
            s.put(x, y, c);
}

void hostUi::rasterElements(MSWindow* window, const BSIRect* rect, const MSElementDescr* dscr,
                            const RotMatrix* rotation, const DPoint3d* origin, const DPoint3d* extent, int colour)
{
    if (!window || !rect || !dscr || !rotation || !origin || !extent)
        return;
    Surface&   s = surfaces()[window];
    Projection pr{};
    if (!prepare(s, *rect, &pr.clip))
        return;
    pr.rotation = *rotation;
    pr.origin = *origin;
    pr.extent = *extent;
    // Draws this descriptor and, for a cell, its children; siblings after it are not followed.
    element(s, pr, dscr, colour);
}

void hostUi::rasterForget(MSWindow* window) { surfaces().erase(window); }

StatusInt mdlWindow_rgbDataGet(UInt8** rgb, Point2d* size, MSWindow* window, const BSIRect* rect)
{
    if (!rgb || !size || !rect || !window || !mdlWindow_isValid(window))
        return MDLERR_BADARG;
    // Inclusive corners again: (0, 0) to (9, 4) is 10 by 5 pixels, 150 bytes.
    const int w = rect->corner.x - rect->origin.x + 1, h = rect->corner.y - rect->origin.y + 1;
    if (w <= 0 || h <= 0 || rect->origin.x < 0 || rect->origin.y < 0)
        return MDLERR_BADARG;
    // Zeroed, so pixels never painted or beyond the surface come out black. On success the caller
    // owns the buffer.
    UInt8* out = static_cast<UInt8*>(dlmSystem_mdlCalloc(size_t(w) * h * 3, 1));
    if (!out)
        return MDLERR_INSFMEMORY;
    // Looked up with find, so reading a window that was never painted does not create a surface.
    auto found = surfaces().find(window);
    if (found != surfaces().end())
    {
        const Surface& s = found->second;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const int sx = rect->origin.x + x, sy = rect->origin.y + y;
                if (sx >= s.width || sy >= s.height)
                    continue;
                const UInt8* p = &s.pixels[(size_t(sy) * s.width + sx) * 3];
                UInt8*       row = out + size_t(y) * w * 3;
                // The surface holds RGB together for a pixel, while the output holds a row's reds,
                // then its greens, then its blues. With w 10, pixel 3 goes to bytes 3, 13 and 23
                // of its row.
                row[x] = p[0];
                row[w + x] = p[1];
                row[2 * w + x] = p[2];
            }
    }
    *rgb = out;
    *size = {w, h};
    return SUCCESS;
}
