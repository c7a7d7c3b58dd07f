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

/* ---- named line styles ----
   0 to 7 are the standard styles (their names are their digits); larger numbers are the
   custom styles of a design file's line-style table; two numbers stand for the level's and
   the cell's style. */
#define STYLE_BYLEVEL 0x7FFFFFFF
#define STYLE_BYCELL  0x7FFFFFFE
#define MAX_LINESTYLE_NAME_LENGTH 64

class LineStyleManager
{
public:
    /* the name of a custom style of the file's table; null when the file has none of that
       number. Valid until the table changes. */
    static const MSWChar* GetNameFromNumber(Int32 number, DgnFileP file);
};

/* The number of a style by name, ignoring case: a standard style's digit, else the model's
   file's table, then (searchLibraries) the session's DGN libraries in order.
   MDLERR_NOTFOUND (number untouched) when none has it; MDLERR_BADARG for null arguments. */
StatusInt mdlLineStyle_numberFromName(Int32* number, const MSWChar* name, DgnModelRefP model, bool searchLibraries);

/* What mdlLineStyle_nameQuery finds out about a name. */
struct LineStyleNameInfo
{
    Int32   number;
    UInt32  fromLibrary;                           /* 1: found in a DGN library */
    MSWChar name[MAX_LINESTYLE_NAME_LENGTH + 1];   /* the stored spelling */
};
/* Looks a style name up as mdlLineStyle_numberFromName does; option 1 also searches the
   DGN libraries. SUCCESS and the information, or MDLERR_NOTFOUND. */
StatusInt mdlLineStyle_nameQuery(LineStyleNameInfo* info, const MSWChar* name, DgnModelRefP model, int option);

/* ---- an element's line-style parameters ----
   Kept in a linkage of 8 words: its header (id LINKAGEID_LineStyleParams), u32 modifiers,
   double scale. An element without one has no parameters (all zero). */
#define LINKAGEID_LineStyleParams 0x79F9   /* the host's line-style linkage */
#define LINESTYLE_PARAM_SCALE     0x0001   /* modifiers: the scale is set */
/* The parameters of the element's linkage, or all zero without one; MDLERR_BADARG for a
   null argument. */
StatusInt mdlLineStyle_extractParams(LineStyleParams* params, const MSElement* el);
/* The element's line style: name (MAX_LINESTYLE_NAME_LENGTH + 1 units; may be null) is a
   standard style's digit, a custom style's name from the model's file (null model: the
   active one), empty for ByLevel, ByCell or a number the file does not know; params (may be
   null) as mdlLineStyle_extractParams. SUCCESS; MDLERR_BADARG for a null element. */
StatusInt mdlElement_getLineStyle(MSWChar* name, LineStyleParams* params, const MSElement* el, DgnModelRefP model);
/* Sets the element's line style: by name when name is given (looked up as
   mdlLineStyle_numberFromName does, DGN libraries included; null model: the active one),
   else the number styleNumber; and its parameters: the linkage is replaced, or removed when
   params is null or sets no modifier. MDLERR_NOTFOUND (element untouched) for a name the
   file and its libraries lack; MDLERR_BADARG for a null element. */
StatusInt mdlElement_setLineStyle(MSElement* el, DgnModelRefP model, Int32 styleNumber, const MSWChar* name,
                                  const LineStyleParams* params);
