/* The active text style, line spacing and slant. */
#pragma once
#include "DgnPlatform.h"
#include "mdlTextStyle.h"
#include "qxTypes.h"

/* Finds the style (libraries too with searchLibraries), adds it to the active file and makes
   it active (with the override flags when given). The host's status; QX_ERROR for a null name. */
int qxTextStyle_setActiveByName(const WChar* name, const TextStyleOverrideFlags* overrides, DgnModelRefP model,
                                bool searchLibraries);
/* no active text style; 0 */
int qxTextStyle_setActiveNone();
/* When name and otherName are equal: adds the style to the active file under the name and
   gives its id; 0 otherwise. The first and the descriptor are not used. */
UInt32 qxTextStyle_addtoMaster(unsigned unused, const MdlTextStyle* style, const WChar* name, MSElementDescr* unusedDscr,
                               const WChar* otherName);
int qxText_getActiveLineSpaceType();
int qxText_setActiveLineSpaceType(int type);
/* the active slant (degrees); always 0 */
int qxText_getActiveSlant(double* slant);
/* For a slant strictly between -90 and 90: italics on or off by key-in, the active slant
   set and its dialog items synchronised; other values do nothing. Always QX_ERROR. */
int qxText_setActiveSlant(double slant);
/* The id of the named style (at most 511 characters) as the host finds it, libraries too
   with searchLibraries (their styles have id 0); 0 when not found. */
UInt32 qxTextStyle_getIdByName(const WChar* name, DgnModelRefP model, bool searchLibraries);
