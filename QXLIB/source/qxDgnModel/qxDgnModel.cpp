#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "qxDgnModel.h"

DgnModelP qxDgnModel_getActive() { return mdlModelRef_getDgnModel(mdlModelRef_getActive()); }

DgnModelP qxDgnModel_getFromModelRef(DgnModelRefP model) { return mdlModelRef_getDgnModel(model); }

ElementRefP qxDgnModel_findElemByFilePos(DgnModelP model, UInt32 filePos, bool exactMatch)
{
    return dgnModel_findElemByFilePos(model, filePos, exactMatch);
}

ElementRefP qxDgnModel_findElemByID(DgnModelP model, UInt64 id) { return dgnModel_findElemByID(model, id); }
