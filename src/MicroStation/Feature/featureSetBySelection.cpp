/* Changing the selected elements to a feature. */
#include <cstring>
#include <string>
#include "comSymbRead.h"
#include "comSymbWriteTags.h"
#include "featureEdit.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlSelect.h"
#include "qxData.h"

namespace featuresetbyselection {

// The name may fill its field without a terminator, so strnlen bounds the read. Windows-1252 gives
// one wide character per byte, and the extra unit holds the terminator.
std::wstring featureName(const QXLIB_SYMBOLOGYDIALOG* settings)
{
    wchar_t name[sizeof settings->cNameA + 1] = L"";
    qxData_wideFromCp1252Field(name, sizeof settings->cNameA + 1, settings->cNameA,
                               strnlen(settings->cNameA, sizeof settings->cNameA));
    return name;
}

// total counts the elements tried, not those selected. With 2 changed of 3 and the name Wall the
// text is "2 of 3 elements changed to 'Wall'."
std::wstring summary(int changed, int total, const std::wstring& name)
{
    if (changed == 0)
        return total == 1 ? L"Couldn't change selected element." : L"Couldn't change selected elements.";
    const std::wstring quoted = L" changed to '" + name + L"'.";
    if (changed < total)
        return std::to_wstring(changed) + L" of " + std::to_wstring(total) + L" elements" + quoted;
    return std::to_wstring(changed) + (changed == 1 ? L" element" : L" elements") + quoted;
}

/* the feature's user data and then its tags onto the rewritten element */
void applyAttributes(QXLIB_SYMBOLOGYDIALOG* settings, UInt32 filePos, DgnModelRefP model,
                     QXLIB_ELEMENTSYMBOLOGY* symbology)
{
    bool changed = false;
    // The tags must go to the position this call returns, and a 0 ends the work before them.
    filePos = comSymb_writeApplyAttribsToHeader(filePos, model, settings, &changed, nullptr);
    if (!filePos)
        return;
    bool cancelled = false;
    comSymbWrite_applyTagsToHeader(filePos, model, settings, symbology, &cancelled, false, true, nullptr);
}

} // namespace featuresetbyselection

// Takes the selected elements of the active model one by one: reads the symbology, deselects,
// rewrites with the feature, then adds user data and tags if the feature has them. The result is 0
// on every path, so the outcome shows only in the message.
int feature_setBySelection(QXLIB_SYMBOLOGYDIALOG* settings)
{
    using namespace featuresetbyselection;
    UInt32*       positions = nullptr;
    DgnModelRefP* models = nullptr;
    int           count = 0;
    if (!settings || mdlSelect_returnPositions(&positions, &models, &count) != SUCCESS || count <= 0)
    {
        dlmSystem_mdlFree(positions);
        dlmSystem_mdlFree(models);
        return 0;
    }
    DgnModelRefP active = mdlModelRef_getActive();
    int          total = 0, changed = 0;
    for (int i = 0; i < count; ++i)
    {
        // Elements of other models are skipped before counting: 5 selected with 2 in a reference
        // report a total of 3.
        if (models[i] != active)
            continue;
        // Not asked before the first element. A break still reaches the frees and the summary of
        // what was done.
        if (total > 0 && mainUtility_handleUserAbort(TEXT("Abort Processing?"), true))
            break;
        ++total;
        MSElementDescr*        descr = nullptr;
        QXLIB_ELEMENTSYMBOLOGY symbology{};
        // Read before the rewrite, since the tag step needs the symbology the element had until
        // then.
        const bool readable = mdlElmdscr_read(&descr, positions[i], active, false, nullptr) != 0 &&
                              qxSymb_readFromElement(descr, &descr->el, positions[i], active, &symbology) == QX_SUCCESS;
        mdlElmdscr_freeAll(&descr);
        // Done before the outcome is known, so an element that fails leaves the selection too.
        mdlSelect_removeElement(positions[i], active, true);
        if (readable && feature_writeToElement(settings, positions[i], 0, active, true) == 0)
        {
            ++changed;
            if (settings->checks.iUserData)
                applyAttributes(settings, positions[i], active, &symbology);
            continue;
        }
        // Failed reads and failed rewrites both end here; Cancel stops the loop, and another
        // answer goes on to the next element.
        if (mdlDialog_openMessageBox(-13,
                                     L"WARNING: The element could not be rewritten. Please ensure that the active "
                                     L"design file is not opened as read-only.",
                                     MSGBOX_ICON_WARNING) == ACTIONBUTTON_CANCEL)
            break;
    }
    dlmSystem_mdlFree(positions);
    dlmSystem_mdlFree(models);
    if (total > 0)
        mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Info, summary(changed, total, featureName(settings)).c_str(),
                                nullptr, false);
    return 0;
}
