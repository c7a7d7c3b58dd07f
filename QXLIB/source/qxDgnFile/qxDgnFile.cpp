/*
 * Reads and writes the unit settings of design models through the host's model info. The factor
 * functions go through the model reference or a ModelInfo lookup, while the two accuracy functions
 * translate between a number of decimal places and the linear precision code of the active model.
 * Nothing is cached, so each call sees the model's current settings.
 */
#include <cmath>
#include "mdlModelRef.h"
#include "qxDgnFile.h"
#include "qxString.h"

double qxDgnFile_getUors()
{
    return mdlModelRef_getUorPerMaster(mdlModelRef_getActive());
}

int qxDgnFile_getNumDecPlaces()
{
    double uors = qxDgnFile_getUors();
    // Guards the logarithm, which has no finite value at 0. 1000 gives 3, and 2540 gives 3 as the
    // fraction is cut off.
    return uors > 0 ? int(std::log10(uors)) : 0;
}

int qxDgnFile_getUnits(WChar* masterLabel, WChar* subLabel, double* uorPerSub, double* subPerMaster,
                       DgnModelRefP model, int)
{
    // The outputs get their fallback values before the lookup, so a failing status still leaves
    // them defined.
    if (masterLabel)
        masterLabel[0] = 0;
    if (subLabel)
        subLabel[0] = 0;
    if (uorPerSub)
        *uorPerSub = 1;
    if (subPerMaster)
        *subPerMaster = 1;
    ModelInfo info;
    StatusInt st = mdlModelRef_getModelInfo(&info, model);
    if (st != SUCCESS)
        return st;
    qxString_copyNW(masterLabel, info.masterLabel, 31);
    qxString_copyNW(subLabel, info.subLabel, 31);
    if (uorPerSub)
        *uorPerSub = info.uorPerSub;
    if (subPerMaster)
        *subPerMaster = info.subPerMaster;
    return SUCCESS;
}

double qxDgnFile_getUnitsByModel(DgnModelRefP model)
{
    double uorPerSub, subPerMaster;
    if (qxDgnFile_getUnits(nullptr, nullptr, &uorPerSub, &subPerMaster, model) != SUCCESS)
        return 0;
    return uorPerSub * subPerMaster;
}

int qxDgnFile_getUnitsAccuracy()
{
    ModelInfo info;
    DgnModelRefP model = mdlModelRef_getActive();
    if (!model || mdlModelRef_getModelInfo(&info, model) != SUCCESS)
        return 4;
    int c = info.linearPrecision;
    if (c >= 100 && c <= 199)
        return c - 100;
    if (c >= 200 && c <= 299)
        return c - 200;
    if (c >= 300 && c <= 308)
        return c - 300;
    return 4;
}

void qxDgnFile_setUnitsAccuracy(int places)
{
    ModelInfo info;
    DgnModelRefP model = mdlModelRef_getActive();
    if (places < 0 || places > 7 || !model || mdlModelRef_getModelInfo(&info, model) != SUCCESS)
        return;
    // The other fields go back as they were just read. 3 places are stored as 103, which
    // qxDgnFile_getUnitsAccuracy reads as 3.
    info.linearPrecision = 100 + places;
    mdlModelRef_setModelInfo(model, &info);
}
