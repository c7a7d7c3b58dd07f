#include "qxColour.h"

int qxColour_rgbColourFromRaw(RgbColorDef* rgb, UInt32 rawColour, DgnModelRefP model)
{
    if (!rgb)
        return QX_ERROR;
    return mdlColor_rgbColorFromRawColor(rgb, rawColour, model);
}

int qxColour_rgbColourToRaw(UInt32* rawColour, const RgbColorDef* rgb, DgnModelRefP model)
{
    if (!rawColour || !rgb)
        return QX_ERROR;
    return mdlColor_rawColorFromRGBColor(rawColour, rgb, model);
}
