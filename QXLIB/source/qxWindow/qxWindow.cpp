/*
 * Passes window calls on to the host, some of them after a check for missing arguments. Two
 * functions do more: one takes a docked window off its place and docks it there again with a new
 * priority, the other turns planar colour rows into grey in a temporary buffer and has the host
 * draw that buffer.
 */
#include <cmath>
#include "mdlHeap.h"
#include "qxImage.h"
#include "qxWindow.h"

#define QX_WINDOW_CLOSE_MODE 2
#define QX_GREY_LEVELS       256

int qxWindow_close(MSWindow* window)
{
    return mdlWindow_close(window, QX_WINDOW_CLOSE_MODE);
}

int qxWindow_titleGet(WChar* out, size_t size, MSWindow* window)
{
    if (!out || !size || !window)
        return QX_ERROR;
    return mdlWindow_titleGet(out, int(size), window);
}

int qxWindow_titleSet(MSDialog* db, const WChar* title)
{
    if (!db || !title)
        return QX_ERROR;
    return mdlWindow_titleSet(db, title);
}

bool qxWindow_isValid(MSDialog* db)
{
    return mdlWindow_isValid(db);
}

int qxWindow_redock(MSDialog* db, int dockPriority)
{
    if (!db || mdlWindow_dockStateGet(db) != WINDOW_DOCKSTATE_DOCKED)
        return QX_ERROR;
    // The position is read while the window is still docked, as the docking below needs it after
    // the undock. If undocking fails, its status is returned and no docking is tried.
    int position = mdlWindow_dockPositionGet(db);
    BSIRect extent{};
    mdlWindow_extentGet(&extent, db);
    int st = mdlWindow_undock(db, &extent.origin);
    if (st != SUCCESS)
        return st;
    return mdlWindow_dock(db, position, dockPriority);
}

int qxWindow_lineStyleSet(MSWindow* window, int colourIndex)
{
    return mdlWindow_lineStyleSet(window, colourIndex);
}

int qxWindow_rectFill(MSWindow* window, const BSIRect* rect, int colour)
{
    return mdlWindow_rectFill(window, rect, colour);
}

int qxWindow_drawRGBSeparateAsGreyScale(MSWindow* window, const BSIRect* rect, const UInt8* rgb,
                                        const Point2d* size, int unused1, int unused2, const BSIRect* clip,
                                        double gamma)
{
    (void)unused1;
    (void)unused2;
    if (!window || !rect || !rgb || !size)
        return QX_ERROR;
    UInt32 bytes = 0;
    if (mdlImage_getBufferSize(&bytes, size, IMAGEFORMAT_RGBSeparate) != SUCCESS)
        return QX_ERROR;
    UInt8* out = static_cast<UInt8*>(dlmSystem_mdlMalloc(bytes));
    if (!out)
        return QX_ERROR;
    UInt8 red[QX_GREY_LEVELS], green[QX_GREY_LEVELS], blue[QX_GREY_LEVELS];
    qxImage_setPlanarColourMapForGreyScale(red, green, blue, QX_GREY_LEVELS);
    // The gamma is worked into the palette once instead of into each pixel. With a gamma of 2 an
    // entry of 64 becomes 255 * sqrt(64 / 255), rounded to 128. Only red is read, which relies on
    // the three tables being equal.
    if (gamma > 0 && gamma != 1)
        for (int i = 0; i < QX_GREY_LEVELS; ++i)
        {
            UInt8 g = UInt8(std::lround(255.0 * std::pow(red[i] / 255.0, 1.0 / gamma)));
            red[i] = green[i] = blue[i] = g;
        }
    const size_t width = size_t(size->x);
    for (int row = 0; row < size->y; ++row)
    {
        const UInt8* r = rgb + size_t(row) * width * 3;
        UInt8* o = out + size_t(row) * width * 3;
        for (size_t x = 0; x < width; ++x)
        {
            // The weights add up to 1, so the index stays within 0 to 255: (200, 100, 50) gives
            // 124.2 and so 124.
            int grey = int(std::lround(0.299 * r[x] + 0.587 * r[width + x] + 0.114 * r[2 * width + x]));
            o[x] = red[grey];
            o[width + x] = green[grey];
            o[2 * width + x] = blue[grey];
        }
    }
    int st = mdlWindow_rgbDataDrawClipped(window, rect, out, size->x, size->y, clip);
    dlmSystem_mdlFree(out);
    return st;
}
