/* Element colours of a model as RGB. */
#pragma once
#include "qxTypes.h"
#include "mdlColor.h"

/* The host's status; 0x8000 for a null output. */
int qxColour_rgbColourFromRaw(RgbColorDef* rgb, UInt32 rawColour, DgnModelRefP model);
/* The host's status; 0x8000 for a null output or RGB. */
int qxColour_rgbColourToRaw(UInt32* rawColour, const RgbColorDef* rgb, DgnModelRefP model);
