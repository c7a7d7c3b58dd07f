/* Building and searching descriptors, and element refs. */
#include <algorithm>
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLocate.h"
#include "mdlModelRef.h"
#include "qxDgnModel.h"
#include "qxElm.h"
#include "qxElmInternal.h"
#include "qxModelRef.h"

using qxElmInternal::findDepthFirst;

// An empty chain takes the new descriptor as its head; otherwise the descriptor is linked behind
// what is there. A failing host status goes back to the caller as it is.
int qxElm_addElementToElmDescr(MSElementDescr** chain, const MSElement* el)
{
    if (!chain || !el)
        return QX_ERROR;
    MSElementDescr* d = nullptr;
    StatusInt st = mdlElmdscr_new(&d, nullptr, el);
    if (st != SUCCESS)
        return st;
    if (!*chain)
    {
        *chain = d;
        return SUCCESS;
    }
    st = mdlElmdscr_addToChain(*chain, d);
    // The new descriptor is still ours when linking fails, so it is freed here; after success it
    // belongs to the chain.
    if (st != SUCCESS)
        mdlElmdscr_freeAll(&d);
    return st;
}

// No new descriptor is made: dscr itself becomes the head or a link of the chain, so the caller
// must not free it separately afterwards.
int qxElm_addElmDescrToElmDescr(MSElementDescr** chain, MSElementDescr* dscr)
{
    if (!chain || !dscr)
        return QX_ERROR;
    if (*chain)
        mdlElmdscr_addToChain(*chain, dscr);
    else
        *chain = dscr;
    return QX_SUCCESS;
}

// Components come before following descriptors, so with duplicate ids the first in depth-first
// order wins. A null descriptor gives null.
MSElementDescr* qxElm_findByIDInElmDescr(MSElementDescr* dscr, UInt64 id)
{
    return findDepthFirst(dscr, [id](MSElementDescr* d) { return mdlElement_getID(&d->el) == id; });
}

// Compares addresses, not contents: el must be the element stored inside one of the descriptors,
// and a copy of it is not found.
MSElementDescr* qxElm_findDescrFromElm(MSElementDescr* dscr, const MSElement* el)
{
    if (!el)
        return nullptr;
    return findDepthFirst(dscr, [el](MSElementDescr* d) { return &d->el == el; });
}

MSElement* qxElm_findFromUniqueId(MSElementDescr* dscr, DgnModelRefP, UInt64 id)
{
    MSElementDescr* d = qxElm_findByIDInElmDescr(dscr, id);
    return d ? &d->el : nullptr;
}

MSElement* qxElm_findTypeFromArrayInComplex(MSElementDescr* dscr, DgnModelRefP model, const int* types, int count)
{
    if (!dscr || !types || count <= 0)
        return nullptr;
    auto listed = [types, count](const MSElement* el) {
        return std::find(types, types + count, mdlElement_getType(el)) != types + count;
    };
    // Without the complex flag there are no components to search, so the element's own type
    // decides alone.
    if (!(dscr->el.ehdr.flags & ELMHDR_COMPLEX_HEADER))
        return listed(&dscr->el) ? &dscr->el : nullptr;
    /* the descriptor and its components only, not the descriptors after it */
    MSElementDescr* hit = listed(&dscr->el)
                              ? dscr
                              : findDepthFirst(dscr->h.firstElem, [&](MSElementDescr* d) { return listed(&d->el); });
    /* the first of that id, as a lookup by id finds it */
    return hit ? qxElm_findFromUniqueId(dscr, model, mdlElement_getID(&hit->el)) : nullptr;
}

// The caller owns the descriptor returned and must free it. Null stands for a null ref, a failed
// read, or a component whose id is not in what was read.
MSElementDescr* qxElm_getElmdscrFromElemRef(ElementRefP ref, DgnModelRefP model)
{
    if (!ref)
        return nullptr;
    MSElementDescr* whole = nullptr;
    if (!mdlElmdscr_read(&whole, elementRef_getFilePos(ref), model, 0, nullptr) || !whole)
        return nullptr;
    if (!elementRef_getParent(ref))
        return whole;
    /* a component: a single copy of it out of its complex element */
    MSElementDescr* single = nullptr;
    // The copy has to be made before the whole is freed, because comp points into it. If no
    // component matches, single stays null.
    if (MSElementDescr* comp = qxElm_findByIDInElmDescr(whole, elementRef_getElemID(ref)))
        mdlElmdscr_duplicateSingle(&single, comp);
    mdlElmdscr_freeAll(&whole);
    return single;
}

// Position 0 counts as not found. On error *filePos keeps its earlier value.
int qxElm_getFilePosFromElmIDAndModel(UInt32* filePos, UInt64 id, DgnModelRefP model)
{
    if (!filePos || !model)
        return QX_ERROR;
    ElementRefP ref = qxDgnModel_findElemByID(qxModelRef_getModelP(model), id);
    UInt32 pos = elementRef_getFilePos(ref);
    if (!pos)
        return QX_ERROR;
    *filePos = pos;
    return QX_SUCCESS;
}

// A null model means the active one here, while the file position lookup above refuses it. *ref is
// written only on success.
int qxElmRef_getFromIDAndModel(ElementRefP* ref, UInt64 id, DgnModelRefP model)
{
    if (!ref)
        return QX_ERROR;
    ElementRefP found = qxDgnModel_findElemByID(qxModelRef_getModelP(model ? model : mdlModelRef_getActive()), id);
    if (!found)
        return QX_ERROR;
    *ref = found;
    return QX_SUCCESS;
}

// Climbs through nested complex elements until a ref has no parent; a top-level ref comes back
// itself.
ElementRefP qxElmRef_getTopParent(ElementRefP ref)
{
    while (ElementRefP parent = elementRef_getParent(ref))
        ref = parent;
    return ref;
}

int qxElmRef_setPersistHilite(ElementRefP ref, DgnModelRefP model, bool on)
{
    // Components are refused: a caller holding one goes through qxElmRef_getTopParent first.
    if (!ref || elementRef_getParent(ref))
        return QX_ERROR;
    if (on)
        mdlLocate_hiliteElement(ref, model);
    else
        mdlLocate_clearHilited(true);
    return QX_SUCCESS;
}
