/* Elements and element descriptors: header bits, linkages, record sizes and the
   descriptor walk. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

/* the walk's callback: (element of the descriptor, user data, model, descriptor) */
typedef int (*QXELM_ModifyFunc)(MSElement* el, void* userData, DgnModelRefP model, MSElementDescr* dscr);

/* bit 14 of the header flags: a component of a complex element; false for null */
bool   qxElm_getComplexFlag(const MSElement* el);
/* the fixed record size of the element's type (3-D with larger), else the element's own
   size; 0 for null */
UInt32 qxElm_getMemorySize(const MSElement* el, bool larger);
/* one of the element's linkages has an id of the list */
bool   qxElm_hasAttributeIdInList(const MSElement* el, const UInt32* ids, int count);
/* a cell the host's associative-region handler owns and whose region parameters it
   can read; false for null */
bool   qxElm_isAssociativeRegion(const MSElement* el, DgnModelRefP model);
/* a visible type with the graphic bit set; true for null */
bool   qxElm_isVisible(const MSElement* el);
/* above 1 and none of 5, 8, 9, 10 and 34 */
bool   qxElm_isVisibleType(int type);
/* Calls func for every descriptor of the chain and, depth first, for the components of a
   header unless its call returned 1. Another non-zero result ends the walk and is
   returned, as is a non-zero result of a header's component walk; 0 when the walk ends,
   1 when its last descriptor was a header that returned 1, QX_ERROR for an empty chain
   (so also for a header without components). */
int    qxElm_modifyElementDescr(MSElementDescr** chain, DgnModelRefP model, int unused, QXELM_ModifyFunc func,
                                void* userData);
