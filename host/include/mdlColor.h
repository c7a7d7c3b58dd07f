/* Element colours of a design file as RGB. */
#pragma once
#include "mdlTypes.h"
#include "DgnPlatform.h"

struct RgbColorDef
{
    UInt8 red, green, blue;
};

/* A raw colour below 256 is an index of the model's colour table; COLOR_TRUECOLOR_FLAG
   with red, green and blue in the low three bytes (0x00RRGGBB) is a true colour. */
#define COLOR_TRUECOLOR_FLAG 0x01000000u

/* MDLERR_BADARG for a null output, a missing model or a raw colour of neither kind. */
StatusInt mdlColor_rgbColorFromRawColor(RgbColorDef* rgb, UInt32 rawColor, DgnModelRefP model);
/* The first table index holding exactly that colour, else the true colour. */
StatusInt mdlColor_rawColorFromRGBColor(UInt32* rawColor, const RgbColorDef* rgb, DgnModelRefP model);
/* An element's colour: below 256 the table entry; above 255 an extended colour holding its
   red, green and blue in the low three bytes; MDLERR_BADARG by level or by cell. */
StatusInt mdlColor_elementColorToRGB(RgbColorDef* rgb, UInt32 color, DgnModelRefP model);
