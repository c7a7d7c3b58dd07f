/* The attached references of a model (every depth, the model itself excluded), for the
   level lookups that go on into references. Private to the level family. */
#pragma once
#include "mdlModelRef.h"

/* calls visit for each reference until it returns true; whether one did */
template <class Visit> static bool qxLevelRefs_find(DgnModelRefP model, int type, Visit visit)
{
    ModelRefIteratorP it = nullptr;
    if (mdlModelRefIterator_create(&it, model, type, -1) != SUCCESS || !it)
        return false;
    bool found = false;
    for (DgnModelRefP ref = mdlModelRefIterator_getFirst(it); ref && !found; ref = mdlModelRefIterator_getNext(it))
        found = visit(ref);
    mdlModelRefIterator_free(&it);
    return found;
}
