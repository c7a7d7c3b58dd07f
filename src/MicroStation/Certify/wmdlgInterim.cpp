/*
 * Logs certify_signDrawing as not available and returns QX_ERROR.
 */
#include "certifyCmd.h"
#include "mainUtility.h"
#include "qxTypes.h"

int certify_signDrawing()
{
    mainUtility_logNotAvailable(TEXT("certify_signDrawing"));
    return QX_ERROR;
}
