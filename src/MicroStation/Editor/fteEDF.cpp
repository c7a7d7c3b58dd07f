#include "fteEDF.h"
#include "mainUtility.h"

int fteEDF_editDataFields(QXLIB_SYMBOLOGYDIALOG*, const char*)
{
    mainUtility_logNotAvailable(TEXT("fteEDF_editDataFields"));
    return QX_ERROR;
}

int fteEDF_readDataFieldsFromCell(UInt32, DgnModelRefP)
{
    mainUtility_logNotAvailable(TEXT("fteEDF_readDataFieldsFromCell"));
    return QX_ERROR;
}
