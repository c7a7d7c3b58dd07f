/* Line-style parameters of an element. */
#pragma once
#include "DgnPlatform.h"

/* The block has the host's 64-bit size, 168 bytes, since records of the product store it
   whole; the stand-in uses the modifiers and the scale only. */
struct LineStyleParams
{
    UInt32 modifiers;      /* which of the parameters the element sets */
    UInt32 reserved0;
    double scale;
    UInt8  reserved[152];
};
static_assert(sizeof(LineStyleParams) == 168, "the host's line-style parameter block is 168 bytes");
static_assert(sizeof(RotMatrix) == 72 && sizeof(DPoint3d) == 24, "host geometry blocks");
