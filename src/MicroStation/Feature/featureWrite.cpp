/* Writing a feature onto one element of a model. */
#include <memory>
#include "comSymbRead.h"
#include "featureEdit.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "qxElm.h"
#include "toolsSet.h"

namespace {

// Writes a feature's settings onto one element, or onto one component nested inside it. The whole
// descriptor is read, a component id is looked up depth first through its children, and the
// element found gives the symbology whose type must suit the feature's before the write runs. Null
// settings or model and a failed write give QX_ERROR, while an element that can't be read, found
// or matched gives 1.
MSElementDescr* componentById(MSElementDescr* d, UInt64 id)
{
    for (; d; d = d->h.next)
    {
        if (mdlElement_getID(&d->el) == id)
            return d;
        if (MSElementDescr* c = componentById(d->h.firstElem, id))
            return c;
    }
    return nullptr;
}

} // namespace

int feature_writeToElement(QXLIB_SYMBOLOGYDIALOG* settings, UInt32 filePos, UInt64 componentId, DgnModelRefP model,
                           bool interactive)
{
    if (!settings || !model)
        return QX_ERROR;
    MSElementDescr* dscr = nullptr;
    if (!filePos || !mdlElmdscr_read(&dscr, filePos, model, 0, nullptr) || !dscr)
        return 1;
    MSElementDescr* target = dscr;
    UInt32          targetPos = filePos;
    if (componentId)
    {
        UInt32 componentPos = 0;
        target = nullptr;
        // The search starts below the header, so the header's own id finds nothing and the result
        // stays 1.
        if (qxElm_getFilePosFromElmIDAndModel(&componentPos, componentId, model) == QX_SUCCESS)
            target = componentById(dscr->h.firstElem, componentId);
        // The writer gets the component's own position, not that of the element holding it.
        if (target)
            targetPos = componentPos;
    }
    int result = 1;
    if (target)
    {
        auto symbology = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        if (qxSymb_readFromElement(target, &target->el, targetPos, model, symbology.get()) == QX_SUCCESS &&
            feature_typesAreCompatible(settings->iType, feature_getFeatureTypeBySym(symbology.get()),
                                       gSettings.config.bCheckShapesAsLinear != 0))
        {
            const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
            if (toolsSet_setElementByFeature(settings, symbology.get(), scale.UseScale, scale.ActiveScale, nullptr,
                                             targetPos, mdlElement_getID(&target->el), nullptr, nullptr,
                                             interactive, gSettings.dialog.conform.scanType.iFixRangesMode, nullptr,
                                             0, nullptr, 0, nullptr))
                result = QX_SUCCESS;
            else
                result = QX_ERROR;
        }
    }
    // target points into this tree, so the tree is freed only after the write.
    mdlElmdscr_freeAll(&dscr);
    return result;
}
