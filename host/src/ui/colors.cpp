/* Raw element colours over the model's colour table. */
#include "mdlColor.h"
#include "mdlModelRef.h"

StatusInt mdlColor_rgbColorFromRawColor(RgbColorDef* rgb, UInt32 rawColor, DgnModelRefP model)
{
    if (!rgb || !model)
        return MDLERR_BADARG;
    if (rawColor < 256)
    {
        UInt8 entry[3];
        StatusInt st = mdlColor_getRGB(entry, model, rawColor);
        if (st == SUCCESS)
            *rgb = {entry[0], entry[1], entry[2]};
        return st;
    }
    if ((rawColor & 0xFF000000u) != COLOR_TRUECOLOR_FLAG)
        return MDLERR_BADARG;
    *rgb = {UInt8(rawColor >> 16), UInt8(rawColor >> 8), UInt8(rawColor)};
    return SUCCESS;
}

StatusInt mdlColor_rawColorFromRGBColor(UInt32* rawColor, const RgbColorDef* rgb, DgnModelRefP model)
{
    if (!rawColor || !rgb || !model)
        return MDLERR_BADARG;
    for (UInt32 i = 0; i < 256; ++i)
    {
        UInt8 entry[3];
        if (mdlColor_getRGB(entry, model, i) != SUCCESS)
            return MDLERR_BADARG;
        if (entry[0] == rgb->red && entry[1] == rgb->green && entry[2] == rgb->blue)
        {
            *rawColor = i;
            return SUCCESS;
        }
    }
    *rawColor = COLOR_TRUECOLOR_FLAG | (UInt32(rgb->red) << 16) | (UInt32(rgb->green) << 8) | rgb->blue;
    return SUCCESS;
}
