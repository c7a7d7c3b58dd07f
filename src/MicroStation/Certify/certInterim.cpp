#include "mainUtility.h"
#include "watermark.h"

int watermark_placeWaterMark(WChar* /*designFile*/, const TChar* /*cellName*/, const TChar* /*transientCellName*/,
                             const DPoint3d* /*origin*/, double /*scale*/, WATERMARK_INFO* /*info*/,
                             bool /*trueScale*/, const RotMatrix* /*rotation*/)
{
    mainUtility_logNotAvailable(TEXT("watermark_placeWaterMark"));
    return QX_ERROR;
}
