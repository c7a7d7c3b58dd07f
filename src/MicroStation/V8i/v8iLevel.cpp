/* The 32-bit level-code lookups: the library step asks the level library's own model. */
#include "v8iAdapters.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "qxLevel.h"
#include "qxLevelRefs.h"

// Translates between level ids and level codes by asking one model after another until one
// answers. The given model comes first, then on request the model of its level library, then on
// request its child references. The helper here picks the model for the library step and falls
// back to the given one, so a model without a library is merely asked twice.
DgnModelRefP qxLevel_getLevelTableModelRef(DgnModelRefP model)
{
    DgnModelRefP library = mdlLevelLibrary_getModelRefEx(model);
    return library ? library : model;
}

int qxLevel_getCodeFromIdExt(unsigned* code, DgnModelRefP model, unsigned id, bool includeLibrary,
                             bool searchReferences)
{
    if (!code)
        return QX_ERROR;
    UInt32 found;
    // The chain stops at the first success, so found is read only after some model has filled it.
    if (mdlLevel_getCode(&found, model, id) == SUCCESS ||
        (includeLibrary && mdlLevel_getCode(&found, qxLevel_getLevelTableModelRef(model), id) == SUCCESS) ||
        (searchReferences && qxLevelRefs_find(model, MRITERATE_ChildRefs, [&](DgnModelRefP ref) {
             return mdlLevel_getCode(&found, ref, id) == SUCCESS;
         })))
    {
        *code = found;
        return QX_SUCCESS;
    }
    return QX_ERROR;
}

int qxLevel_getIdFromCode(unsigned* id, DgnModelRefP model, unsigned code, bool includeLibrary,
                          bool searchReferences)
{
    if (!id)
        return QX_ERROR;
    LevelId found;
    // Unlike the other direction, this one asks the active model last, whatever the two flags say.
    if (mdlLevel_getIdFromCode(&found, model, code) == SUCCESS ||
        (includeLibrary && mdlLevel_getIdFromCode(&found, qxLevel_getLevelTableModelRef(model), code) == SUCCESS) ||
        (searchReferences && qxLevelRefs_find(model, MRITERATE_ChildRefs, [&](DgnModelRefP ref) {
             return mdlLevel_getIdFromCode(&found, ref, code) == SUCCESS;
         })) ||
        mdlLevel_getIdFromCode(&found, mdlModelRef_getActive(), code) == SUCCESS)
    {
        *id = found;
        return QX_SUCCESS;
    }
    return QX_ERROR;
}
