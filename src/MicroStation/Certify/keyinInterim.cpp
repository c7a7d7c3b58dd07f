/* Entry points of certification that this version does not provide yet. */
#include "certify.h"
#include "watermarkRead.h"
#include "mainUtility.h"

int certify_cmd(bool /*silent*/)
{
    mainUtility_logNotAvailable(TEXT("certify_cmd"));
    return QX_ERROR;
}

int watermarkRead_verifyWatermark()
{
    mainUtility_logNotAvailable(TEXT("watermarkRead_verifyWatermark"));
    return QX_ERROR;
}
