#include "watermarkRead.h"
#include "watermarkUserData.h"

bool watermarkRead_isMarkerOrWatermark(unsigned filePosition, DgnModelRefP model)
{
    /* without records every present sub-type counts as read: no digest or hash work */
    int markerStatus = QX_ERROR, hashStatus = QX_SUCCESS;
    int infoStatus = watermarkUserData_readLinkages(filePosition, nullptr, nullptr, &markerStatus, model, &hashStatus);
    return infoStatus == QX_SUCCESS || markerStatus == QX_SUCCESS;
}
