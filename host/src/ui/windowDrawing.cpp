/* Pictures drawn into windows: nothing is shown, the calls and their pixels are kept. */
#include <map>
#include <vector>
#include "host/testingDlg.h"
#include "mdlDialog.h"
#include "ui.h"

namespace {

// Turns drawing calls on windows into records in static lists that tests read back. Lines,
// circles, texts, fills and frames begin in shapeOf, which stamps the dialog id and the current
// pen, then add their geometry and go into one list in call order. Pictures and balloons have
// lists of their own, and a fill is kept in two. The lists grow until their clear functions run;
// the pens are not touched by those.
std::vector<hostTesting::PictureDrawing>& drawings()
{
    static std::vector<hostTesting::PictureDrawing> all;
    return all;
}

std::vector<hostTesting::RectFill>& fills()
{
    static std::vector<hostTesting::RectFill> all;
    return all;
}

std::vector<hostTesting::BalloonRecord>& shownBalloons()
{
    static std::vector<hostTesting::BalloonRecord> all;
    return all;
}

// The pen of a dialog that has set none: colour 0, one wide. A change lasts for the dialog's later
// shapes.
struct Pen
{
    int colour = 0;
    int weight = 1;
};

/* by dialog id: a window's pointer may come again for another dialog */
std::map<Int32, Pen>& pens()
{
    static std::map<Int32, Pen> all;
    return all;
}

std::vector<hostTesting::WindowShape>& shapes()
{
    static std::vector<hostTesting::WindowShape> all;
    return all;
}

hostTesting::WindowShape shapeOf(MSWindow* window, hostTesting::WindowShape::Kind kind)
{
    const Int32 id = mdlDialog_getDialogId(window);
    // Looking up a dialog without a pen creates the default one. Its values are copied into the
    // shape, so later pen changes leave recorded shapes alone.
    const Pen& pen = pens()[id];
    hostTesting::WindowShape shape{kind, id, pen.colour, pen.weight, {}, 0, {}, {}};
    return shape;
}

} // namespace

void hostUi::recordFill(MSWindow* window, const BSIRect* rect, int colour)
{
    // Kept here for rectFills and again below as a shape. The two lists are cleared by different
    // functions, so one may be empty while the other still has the fill.
    fills().push_back({mdlDialog_getDialogId(window), rect ? *rect : BSIRect{}, colour});
    hostTesting::WindowShape shape = shapeOf(window, hostTesting::WindowShape::Fill);
    // Replaces the pen's colour that shapeOf filled in; the weight stays the pen's.
    shape.colour = colour;
    shape.rect = rect ? *rect : BSIRect{};
    shapes().push_back(std::move(shape));
}

void hostUi::setPenColour(MSWindow* window, int colourIndex)
{
    pens()[mdlDialog_getDialogId(window)].colour = colourIndex;
}

void hostUi::recordFrame(MSWindow* window, const BSIRect* rect)
{
    hostTesting::WindowShape shape = shapeOf(window, hostTesting::WindowShape::Frame);
    // The rectangle is required here, while recordFill takes a null one as empty.
    shape.rect = *rect;
    shapes().push_back(std::move(shape));
}

StatusInt mdlWindow_lineWeightSet(MSWindow* window, int weight)
{
    if (!window || !mdlWindow_isValid(window) || weight < 0)
        return MDLERR_BADARG;
    pens()[mdlDialog_getDialogId(window)].weight = weight;
    return SUCCESS;
}

StatusInt mdlWindow_lineDraw(MSWindow* window, const Point2d* points, int count)
{
    if (!window || !mdlWindow_isValid(window) || !points || count < 2)
        return MDLERR_BADARG;
    hostTesting::WindowShape shape = shapeOf(window, hostTesting::WindowShape::Line);
    // Copies the points, so the caller's array need not outlive the call.
    shape.points.assign(points, points + count);
    shapes().push_back(std::move(shape));
    return SUCCESS;
}

StatusInt mdlWindow_circleDraw(MSWindow* window, const Point2d* centre, int radius)
{
    if (!window || !mdlWindow_isValid(window) || !centre || radius < 0)
        return MDLERR_BADARG;
    hostTesting::WindowShape shape = shapeOf(window, hostTesting::WindowShape::Circle);
    shape.points.push_back(*centre);
    shape.radius = radius;
    shapes().push_back(std::move(shape));
    return SUCCESS;
}

StatusInt mdlWindow_textDraw(MSWindow* window, const MSWChar* text, const Point2d* origin, int colourIndex,
                             BSIRect* extent)
{
    if (!window || !mdlWindow_isValid(window) || !text || !origin)
        return MDLERR_BADARG;
    const int width = mdlDialog_fontStringWidth(window, text);
    const int height = mdlDialog_toPixels(window, mdlDialog_fontGetHeight(window));
    hostTesting::WindowShape shape = shapeOf(window, hostTesting::WindowShape::Text);
    shape.colour = colourIndex;
    shape.points.push_back(*origin);
    // The origin is the text's lower left corner and y grows downwards, so the box lies above it.
    // Origin (10, 40), width 60 and height 12 give (10, 28) to (70, 40).
    shape.rect.origin = {origin->x, origin->y - height};
    shape.rect.corner = {origin->x + width, origin->y};
    shape.text = text;
    // Read before the shape is moved into the list.
    if (extent)
        *extent = shape.rect;
    shapes().push_back(std::move(shape));
    return SUCCESS;
}

const std::vector<hostTesting::WindowShape>& hostTesting::windowShapes()
{
    return shapes();
}

void hostTesting::clearWindowShapes()
{
    shapes().clear();
}

StatusInt mdlWindow_balloonShow(MSWindow* window, const Point2d* pt, const MSWChar* text)
{
    if (!window || !mdlWindow_isValid(window) || !pt)
        return MDLERR_BADARG;
    // A null text still records a balloon, with empty text.
    shownBalloons().push_back({mdlDialog_getDialogId(window), *pt, text ? text : L""});
    return SUCCESS;
}

StatusInt mdlImage_getBufferSize(UInt32* bytes, const Point2d* size, int format)
{
    // Takes three bytes a pixel, so a size of 4 by 2 needs 24. An empty or negative size is
    // refused before the cast to unsigned could turn it into a huge one.
    if (!bytes || !size || format != IMAGEFORMAT_RGBSeparate || size->x <= 0 || size->y <= 0)
        return MDLERR_BADARG;
    *bytes = UInt32(size->x) * UInt32(size->y) * 3;
    return SUCCESS;
}

StatusInt mdlWindow_rgbDataDrawClipped(MSWindow* window, const BSIRect* rect, const UInt8* rgb, int rowLength,
                                       int rows, const BSIRect* clip)
{
    if (!mdlWindow_isValid(window) || !rect || !rgb || rowLength <= 0 || rows <= 0)
        return MDLERR_BADARG;
    hostTesting::PictureDrawing d{};
    d.dialogId = mdlDialog_getDialogId(window);
    d.rect = *rect;
    d.rowLength = rowLength;
    // Tells a call without a clip from one with an all-zero clip, since clip stays zeroed in the
    // first case.
    d.clipped = clip != nullptr;
    if (clip)
        d.clip = *clip;
    // rowLength counts pixels, not bytes: 2 rows of 4 read 24 bytes from the caller's buffer. All
    // are kept, even those outside the clip.
    d.pixels.assign(rgb, rgb + size_t(rows) * size_t(rowLength) * 3);
    drawings().push_back(std::move(d));
    return SUCCESS;
}

namespace hostTesting {

const std::vector<PictureDrawing>& pictureDrawings() { return drawings(); }
void clearPictureDrawings() { drawings().clear(); }
const std::vector<RectFill>& rectFills() { return fills(); }
const std::vector<BalloonRecord>& balloons() { return shownBalloons(); }
void clearBalloonsAndFills()
{
    fills().clear();
    shownBalloons().clear();
}

} // namespace hostTesting
