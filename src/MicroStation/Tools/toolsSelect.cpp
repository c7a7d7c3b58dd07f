/* Selecting the elements that match a feature, and the scan-period key-ins. */
#include "toolsSelect.h"
#include "mdlSelect.h"
#include "qxElm.h"

// Adds one matched element to the selection set or removes it, as told by a record passed by
// pointer in the variable arguments; the element id is first turned into a file position.
int tools_selectMatchingElement(QXLIB_SYMBOLOGYFEATURE* feature, MSElementDescr* element, UInt64 elementId,
                                DgnModelRefP model, int, va_list args)
{
    if (!feature)
        return 0;
    const ToolsSelectMatchingS* request = va_arg(args, const ToolsSelectMatchingS*);
    if (!request)
        return 0;
    // Counted before the position lookup, so a component whose id yields no position still counts.
    if (request->complexCount && element && qxElm_isComplexComponent(element))
        ++*request->complexCount;
    UInt32 filePos = 0;
    if (qxElm_getFilePosFromElmIDAndModel(&filePos, elementId, model) != QX_SUCCESS)
        return 0;
    if (request->select)
        mdlSelect_addElement(filePos, model, false);
    else
        mdlSelect_removeElement(filePos, model, false);
    return 0;
}
