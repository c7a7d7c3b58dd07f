/* Pictures drawn into windows: nothing is shown, the calls and their pixels are kept. */
#include <vector>
#include "host/testingDlg.h"
#include "mdlDialog.h"

namespace {

std::vector<hostTesting::PictureDrawing>& drawings()
{
    static std::vector<hostTesting::PictureDrawing> all;
    return all;
}

} // namespace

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

} // namespace hostTesting
