/* Text elements (type 17): their parameters and enter-data fields, and the fonts of a
   design file. */
#pragma once
#include "DgnPlatform.h"

/* The character size of a text. The block has the host's 64-bit size, 32 bytes, since
   records of the product store it whole; the stand-in uses width and height only. */
struct TextSizeParam
{
    double width;
    double height;
    UInt8  reserved[16];
};
static_assert(sizeof(TextSizeParam) == 32, "the host's text size block is 32 bytes");

/* The text parameters a text element keeps, at the host's 64-bit size (208 bytes); the
   stand-in uses the font and the justification only. */
struct TextParamWide
{
    UInt32 font;
    int    just;          /* TextElementJustification */
    UInt8  reserved[200];
};
static_assert(sizeof(TextParamWide) == 208, "the host's text parameter block is 208 bytes");

/* One enter-data field: its first character (1-based), its length and its justification. */
struct TextEDField
{
    UInt8 start;
    UInt8 len;
    UInt8 just;
};
static_assert(sizeof(TextEDField) == 3, "an enter-data field is three bytes");

/* The enter-data fields of a text. mdlText_extract allocates edField on the host's heap
   (null when there is none); the caller frees it with dlmSystem_mdlFree. */
struct TextEDParam
{
    int          numEDFields;
    TextEDField* edField;
};

/* Reads a text element; every output may be null. The stand-in keeps one origin, so the
   user origin is the same point. MDLERR_BADARG for a missing element or another type,
   MDLERR_BADELEMENT for a text whose characters or fields run past its end. */
StatusInt mdlText_extract(WString* text, DPoint3d* origin, DPoint3d* userOrigin, RotMatrix* rotation,
                          TextSizeParam* size, TextParamWide* params, TextEDParam* edParams, const MSElement* el);

/* A text element with its parameters and enter-data fields (null: none). The element takes
   the active model's dimension; the stand-in does not use model. */
StatusInt mdlText_create(MSElement* out, const MSElement* in, const MSWChar* text, const DPoint3d* origin,
                         const RotMatrix* rotation, const TextSizeParam* size, const TextParamWide* params,
                         const TextEDParam* edParams, DgnModelRefP model);

#include "mdlFont.h"
