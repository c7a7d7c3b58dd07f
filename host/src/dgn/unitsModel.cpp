/* Distances between a model's UORs and master units. */
#include "mdlCnvModel.h"
#include "mdlModelRef.h"

/* without a model a UOR is a master unit */
static double uorPerMaster(DgnModelRefP model)
{
    double upm = mdlModelRef_getUorPerMaster(model ? model : mdlModelRef_getActive());
    return upm > 0 ? upm : 1.0;
}

StatusInt mdlCnv_UORToMaster(double* master, double uors, DgnModelRefP model)
{
    if (!master)
        return MDLERR_BADARG;
    *master = uors / uorPerMaster(model);
    return SUCCESS;
}

StatusInt mdlCnv_masterToUOR(double* uors, double master, DgnModelRefP model)
{
    if (!uors)
        return MDLERR_BADARG;
    *uors = master * uorPerMaster(model);
    return SUCCESS;
}
