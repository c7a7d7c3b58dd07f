/* The session's selection set. Entries are slots of open models; a model's entries go when
   its file is freed. */
#include <algorithm>
#include <unordered_set>
#include <vector>
#include "dgn/dgnInternal.h"
#include "host/testingScan.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "mdlSelect.h"

using namespace dgn;

namespace {

// Keeps one selection for the whole process, and beside it a display set that is filled from the
// selection but then lives on its own. Positions and references are first raised to the outermost
// parent, so a component stands for its whole element. Entries point straight at slots, so a
// file's entries have to be dropped while its slots and models can still be read.
struct Entry
{
    ElementRefP  ref;
    DgnModelRefP model;
};

// Both containers hold the same references, each once: order keeps the sequence of selection,
// members answers lookups quickly. Changes have to touch both.
struct Selection
{
    std::vector<Entry> order;
    std::unordered_set<ElementRefP> members;
};

Selection& selection()
{
    static Selection s;
    return s;
}

/* the elements the display-set views show */
std::vector<Entry>& displaySet()
{
    static std::vector<Entry> set;
    return set;
}

/* the outermost live element at the position, null when there is none */
ElementRefP liveRef(UInt32 filePos, DgnModelRefP model)
{
    DgnModel* m = modelOfRef(model);
    ElementRefP ref = m ? m->slotAt(filePos) : nullptr;
    ref = elementRef_getOutermostParent(ref);
    return ref && !elementRef_isDeleted(ref) ? ref : nullptr;
}

StatusInt add(ElementRefP ref, DgnModelRefP model)
{
    Selection& s = selection();
    // insert reports whether the reference was new. Selecting an element again succeeds and leaves
    // its place in the order as it was.
    if (s.members.insert(ref).second)
        s.order.push_back({ref, model});
    return SUCCESS;
}

StatusInt drop(ElementRefP ref)
{
    Selection& s = selection();
    if (!s.members.erase(ref))
        return MDLERR_NOTFOUND;
    // The iterator is erased without a check: the reference was in members, so it must be in order
    // too.
    s.order.erase(std::find_if(s.order.begin(), s.order.end(), [&](const Entry& e) { return e.ref == ref; }));
    return SUCCESS;
}

DgnModelRefP orActive(DgnModelRefP model) { return model ? model : mdlModelRef_getActive(); }

} // namespace

StatusInt mdlSelect_addElement(UInt32 filePos, DgnModelRefP model, bool)
{
    model = orActive(model);
    if (!modelOfRef(model))
        return MDLERR_BADARG;
    ElementRefP ref = liveRef(filePos, model);
    // An unusable model gives MDLERR_BADARG; a position without a live element in a good model
    // gives MDLERR_BADFILEPOS.
    return ref ? add(ref, model) : MDLERR_BADFILEPOS;
}

StatusInt mdlSelect_removeElement(UInt32 filePos, DgnModelRefP model, bool)
{
    model = orActive(model);
    if (!modelOfRef(model))
        return MDLERR_BADARG;
    ElementRefP ref = liveRef(filePos, model);
    return ref ? drop(ref) : MDLERR_BADFILEPOS;
}

bool mdlSelect_isElementSelected(UInt32 filePos, DgnModelRefP model)
{
    ElementRefP ref = liveRef(filePos, orActive(model));
    return ref && selection().members.count(ref);
}

SelectionSetManager& SelectionSetManager::GetManager()
{
    static SelectionSetManager manager;
    return manager;
}

StatusInt SelectionSetManager::AddElement(ElementRefP ref, DgnModelRefP model)
{
    ref = elementRef_getOutermostParent(ref);
    if (!ref || elementRef_isDeleted(ref))
        return MDLERR_BADARG;
    // Without a model the entry gets the root reference of the element's own model, not the active
    // model as the calls by position do.
    return add(ref, model ? model : &ref->model->root);
}

StatusInt SelectionSetManager::RemoveElement(ElementRefP ref, DgnModelRefP)
{
    ref = elementRef_getOutermostParent(ref);
    // Unlike removal by position, this does not ask whether the element is deleted, so a deleted
    // element can still be taken out.
    return ref ? drop(ref) : MDLERR_BADARG;
}

bool SelectionSetManager::IsActive() const { return !selection().order.empty(); }

bool SelectionSetManager::IsSelected(ElementRefP ref) const
{
    ref = elementRef_getOutermostParent(ref);
    return ref && selection().members.count(ref);
}

namespace dgn {

void selectionForgetFile(const DgnFile* file)
{
    Selection& s = selection();
    if (s.order.empty())
        return;
    std::erase_if(s.order, [&](const Entry& e) {
        if (e.ref->model->file != file)
            return false;
        // Taken out of members in the same pass, while the entry still gives the reference;
        // otherwise the set would keep pointers to freed slots.
        s.members.erase(e.ref);
        return true;
    });
    std::erase_if(displaySet(), [&](const Entry& e) { return e.ref->model->file == file; });
}

} // namespace dgn

namespace hostTesting {

std::vector<std::pair<DgnModelRefP, UInt32>> selection()
{
    std::vector<std::pair<DgnModelRefP, UInt32>> out;
    // The leading :: is needed, as the plain name would find this function instead of the set's
    // accessor.
    for (const Entry& e : ::selection().order)
        out.emplace_back(e.model, e.ref->pos);
    return out;
}

void clearSelection()
{
    ::selection() = Selection();
}

} // namespace hostTesting

void mdlSelect_freeAll()
{
    selection() = Selection{};
}

int mdlSelect_allElements()
{
    DgnModelRefP active = mdlModelRef_getActive();
    DgnModel* m = modelOfRef(active);
    if (!m)
        return 0;
    // Adds to what is already selected, so the result is the size of the whole selection, not the
    // number added here.
    for (ElementRefBase& slot : m->slots)
        if (countsAsGraphic(m, slot))
            add(&slot, active);
    return int(selection().order.size());
}

StatusInt mdlSelect_returnPositions(UInt32** positions, DgnModelRefP** models, int* count)
{
    if (!positions || !models || !count)
        return MDLERR_BADARG;
    *positions = nullptr;
    *models = nullptr;
    *count = 0;
    // The outputs were cleared above, so an empty selection or a failed allocation leaves null
    // arrays and a count of 0.
    const std::vector<Entry>& order = selection().order;
    if (order.empty())
        return MDLERR_NOTFOUND;
    // Two parallel arrays: entry i of each describes the same element, in selection order. They
    // become the caller's, to be released with dlmSystem_mdlFree.
    auto* p = static_cast<UInt32*>(dlmSystem_mdlMalloc(order.size() * sizeof(UInt32)));
    auto* m = static_cast<DgnModelRefP*>(dlmSystem_mdlMalloc(order.size() * sizeof(DgnModelRefP)));
    if (!p || !m)
    {
        dlmSystem_mdlFree(p);
        dlmSystem_mdlFree(m);
        return MDLERR_INSFMEMORY;
    }
    for (size_t i = 0; i < order.size(); ++i)
    {
        p[i] = order[i].ref->pos;
        m[i] = order[i].model;
    }
    *positions = p;
    *models = m;
    *count = int(order.size());
    return SUCCESS;
}

int mdlDisplaySet_addSelectionSet()
{
    std::vector<Entry>& set = displaySet();
    // Compared by reference, so adding the same selection twice changes nothing. Entries are
    // copied and stay when the selection is cleared.
    for (const Entry& e : selection().order)
        if (std::none_of(set.begin(), set.end(), [&](const Entry& d) { return d.ref == e.ref; }))
            set.push_back(e);
    return int(set.size());
}

void mdlDisplaySet_clear()
{
    displaySet().clear();
}

int mdlDisplaySet_getCount()
{
    return int(displaySet().size());
}
