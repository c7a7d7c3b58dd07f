/* The locate search type and the pre-locate filter of the product's modify tools. */
#include "toolsLocate.h"
#include "featureElmTypes.h"
#include "mainUtility.h"
#include "mdlLocate.h"
#include "qxElm.h"

/* the filter's switches; process-wide, they keep their last values */
static bool locateAllowOrphanCells;
static bool locateSkipSelectable;

void toolsLocate_setSearchType(const int* types, int count, bool allowOrphanCells, bool skipSelectable)
{
    mdlLocate_noElemNoLocked();
    mdlLocate_setElemSearchMask(count, types);
    locateAllowOrphanCells = allowOrphanCells;
    locateSkipSelectable = skipSelectable;
    mdlLocate_setFunction(LOCATE_PRELOCATE, reinterpret_cast<void*>(toolsLocate_preLocateFilter));
}

int toolsLocate_preLocateFilter(int action, MSElement* element, DgnModelRefP, UInt32, DPoint3d*, int)
{
    if ((action != LOCATE_ACTION_Identify && action != LOCATE_ACTION_AutoLocate) || !element)
        return LOCATE_ELEMENT_ACCEPT;
    if (!locateAllowOrphanCells && qxElm_isOrphanCell(element))
        return LOCATE_ELEMENT_REJECT;
    if (!locateSkipSelectable && !comSymb_elmIsSelectable(element))
        return LOCATE_ELEMENT_REJECT;
    return LOCATE_ELEMENT_ACCEPT;
}

int toolsLocate_readTags(QXLIB_SYMBOLOGYDIALOG*)
{
    mainUtility_logNotAvailable(TEXT("toolsLocate_readTags"));
    return QX_ERROR;
}

int toolsLocate_readUserDataAttribute(QXLIB_SYMBOLOGYDIALOG*)
{
    mainUtility_logNotAvailable(TEXT("toolsLocate_readUserDataAttribute"));
    return QX_ERROR;
}
