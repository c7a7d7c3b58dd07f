/*
 * Passes both questions to the host; a null reference has no model.
 */
#include "mdlModelRef.h"
#include "qxModelRef.h"

DgnModelP qxModelRef_getModelP(DgnModelRefP model)
{
    return model ? mdlModelRef_getDgnModel(model) : nullptr;
}

bool qxModelRef_isReadOnly(DgnModelRefP model)
{
    return mdlModelRef_isReadOnly(model);
}
