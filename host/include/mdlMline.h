/* Multi-lines (type 36): a path of vertices drawn as up to 16 parallel lines, each with its
   own offset and symbology, with caps at the origin, the end and the middle joints.
   The stand-in's record, after the display header (little-endian):
     104 u32 vertex count, 108 u16 line count (1 to 16), 110 u16 flags (bit 0 closed),
     112 three caps (origin, end, middle) of 16 bytes, 160 sixteen lines of 24 bytes,
     544 the vertices (24 bytes each in 3-D, 16 in 2-D).
   A cap or line keeps i32 style, u32 weight, u32 colour and u32 use flags (MLSYMB_*); a line
   starts with its double offset from the path. */
#pragma once
#include "DgnPlatform.h"

#define MLINE_MAX_LINES  16
#define MLINE_CAPS_AT    112
#define MLINE_LINES_AT   160
#define MLINE_POINTS_AT  544

#define MLCAP_ORG 0
#define MLCAP_END 1
#define MLCAP_MID 2

/* use flags: a symbology value shows only when its flag is set, else the element's own */
#define MLSYMB_USESTYLE  0x1
#define MLSYMB_USEWEIGHT 0x2
#define MLSYMB_USECOLOR  0x4

struct MlineSymbology
{
    Int32  style;
    UInt32 weight;
    UInt32 color;
    UInt32 useFlags;   /* MLSYMB_* */
};

struct MlineProfile
{
    double         offset;   /* from the path, to its left */
    MlineSymbology symb;
};

/* The vertex count, the line count and the closed flag of a multi-line; outputs may be null.
   MDLERR_BADARG for another type or a record shorter than its vertices. */
StatusInt mdlMline_getInfo(UInt32* pointCount, int* lineCount, bool* closed, const MSElement* el);
/* One line's definition (0 to line count - 1); MDLERR_BADARG for another index, type or a
   short record. */
StatusInt mdlMline_getLineDef(MlineProfile* profile, const MSElement* el, int line);
StatusInt mdlMline_setLineDef(MSElement* el, const MlineProfile* profile, int line);
/* A cap's symbology (MLCAP_*); MDLERR_BADARG for another cap, type or a short record. */
StatusInt mdlMline_getCapDef(MlineSymbology* cap, const MSElement* el, int which);
StatusInt mdlMline_setCapDef(MSElement* el, const MlineSymbology* cap, int which);
