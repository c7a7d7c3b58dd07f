/* The kind writer of linear and shape features. */
#include "comSymbWrite.h"
#include "mdlElmdscr.h"

int comSymb_writeLinear(MSElementDescr** newDescr, MSElementDescr* elementDescr, bool* descriptorMade, int elementType)
{
    if (!newDescr || !elementDescr || !descriptorMade || elementType != BSPLINE_CURVE_ELM)
        return QXSYMB_WRITE_REPLACE;
    /* a B-spline curve cannot take its symbology in place: it is replaced by a copy, made
       without the element that follows it in the chain */
    MSElementDescr* following = elementDescr->h.next;
    elementDescr->h.next = nullptr;
    MSElementDescr* copy = nullptr;
    StatusInt status = mdlElmdscr_duplicate(&copy, elementDescr);
    elementDescr->h.next = following;
    if (status != SUCCESS || !copy)
    {
        mdlElmdscr_freeAll(&copy);
        return QXSYMB_WRITE_REPLACE;
    }
    *newDescr = copy;
    *descriptorMade = true;
    return QXSYMB_WRITE_NEWDSCR;
}
