/* Solids and sheets. The stand-in keeps a body as a solid (type 19) or surface (type 18)
   record, on its own or as a direct component of a cell. */
#pragma once
#include "DgnPlatform.h"

/* a solid record, or a cell with one among its direct components; false for null */
bool mdlSolid_isSolidElement(const MSElementDescr* dscr, DgnModelRefP model);
/* the same with a surface record (a sheet body) */
bool mdlSolid_isSmartSheetElement(const MSElementDescr* dscr, DgnModelRefP model);
