/* Pictures drawn into windows: nothing is shown, the calls and their pixels are kept. */
#include <vector>
#include "host/testingDlg.h"
#include "mdlDialog.h"
#include "ui.h"

namespace {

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

} // namespace

void hostUi::recordFill(MSWindow* window, const BSIRect* rect, int colour)
{
    fills().push_back({mdlDialog_getDialogId(window), rect ? *rect : BSIRect{}, colour});
}

StatusInt mdlWindow_balloonShow(MSWindow* window, const Point2d* pt, const MSWChar* text)
{
    if (!window || !mdlWindow_isValid(window) || !pt)
        return MDLERR_BADARG;
    shownBalloons().push_back({mdlDialog_getDialogId(window), *pt, text ? text : L""});
    return SUCCESS;
}

StatusInt mdlImage_getBufferSize(UInt32* bytes, const Point2d* size, int format)
{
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
    d.clipped = clip != nullptr;
    if (clip)
        d.clip = *clip;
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
