/* Solids and sheets: a body record alone, or held by a cell. */
#include "mdlElement.h"
#include "mdlSolid.h"

// Looks one level down only: a record that is not the body type itself must be a cell header, and
// just its direct components are compared, so a body inside a nested cell gives false, as null
// does.
static bool holdsBody(const MSElementDescr* dscr, int bodyType)
{
    if (!dscr)
        return false;
    int type = mdlElement_getType(&dscr->el);
    if (type == bodyType)
        return true;
    if (type != CELL_HEADER_ELM)
        return false;
    for (const MSElementDescr* c = dscr->h.firstElem; c; c = c->h.next)
        if (mdlElement_getType(&c->el) == bodyType)
            return true;
    return false;
}

bool mdlSolid_isSolidElement(const MSElementDescr* dscr, DgnModelRefP) { return holdsBody(dscr, SOLID_ELM); }

bool mdlSolid_isSmartSheetElement(const MSElementDescr* dscr, DgnModelRefP) { return holdsBody(dscr, SURFACE_ELM); }
