/* Writing a feature onto one element comes with the element writers of the Set tools. */
#include "featureEdit.h"
#include "mainUtility.h"

int feature_writeToElement(QXLIB_SYMBOLOGYDIALOG*, UInt32, UInt32, DgnModelRefP, bool)
{
    mainUtility_logNotAvailable(TEXT("feature_writeToElement"));
    return QX_ERROR;
}
