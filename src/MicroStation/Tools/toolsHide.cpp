/* Hiding the features that the drawing does not use. */
#include "toolsHide.h"
#include "dialog.h"
#include "dialogListBox.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "mainSettings.h"

static int clearNotFound(QXLIB_SYMBOLOGYFEATURE* feature, void*)
{
    featureFunc_setNotFound(feature, false);
    return 0;
}

int toolsHide_unusedOff()
{
    gSettings.dialog.tools.display.HideUnusedFeatures = 0;
    if (!dialog_getFTEorDraftListBox(nullptr))
        return QX_SUCCESS;
    featureTable_modifyFeatureList(gSettings.featureForest, clearNotFound, nullptr);
    return dialog_refreshAllFeatureListBoxes();
}
