/* Complex elements: counting and dropping them, component offsets and the map of
   component ids. */
#include <vector>
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "qxElm.h"

/* the descriptor and its components at every depth */
static int countTree(const MSElementDescr* d)
{
    int n = 1;
    for (const MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        n += countTree(c);
    return n;
}

int qxElm_getComponentCount(MSElementDescr* chain, DgnModelRefP, int, bool withFollowing)
{
    int n = 0;
    for (const MSElementDescr* d = chain; d; d = withFollowing ? d->h.next : nullptr)
        n += countTree(d);
    return n;
}

/* positions of the components written so far, to take back when one fails */
struct Added
{
    std::vector<UInt32> positions;
    bool                failed = false;
};

static int addAsSimple(MSElement* el, void* added, DgnModelRefP, MSElementDescr* dscr)
{
    /* a header holds nothing once its components stand alone: it is not written again */
    if (dscr->h.isHeader)
        return 0;
    qxElm_clearComplexFlag(el);
    auto* a = static_cast<Added*>(added);
    const UInt32 pos = mdlElement_add(el);
    if (!pos)
    {
        a->failed = true;
        return QX_ERROR;   /* stops the walk */
    }
    a->positions.push_back(pos);
    return 0;
}

static void takeBack(const Added& added)
{
    for (auto p = added.positions.rbegin(); p != added.positions.rend(); ++p)
        mdlElement_undoableDelete(nullptr, *p, true);
}

int qxElm_dropComplex(MSElementDescr* chain, UInt32 filePos)
{
    if (!chain)
        return QX_ERROR;
    Added added;
    const int st = qxElm_modifyElementDescr(&chain, mdlModelRef_getActive(), 0, addAsSimple, &added);
    /* a component that could not be written: the complex element stays as it was */
    if (added.failed)
    {
        takeBack(added);
        return QX_ERROR;
    }
    const StatusInt deleted = mdlElmdscr_undoableDelete(chain, filePos, true);
    if (deleted != SUCCESS)
    {
        takeBack(added);
        return deleted;
    }
    return st;
}

namespace {

struct Offset
{
    const MSElementDescr* target;
    int                   count = 0;
};

/* the number of elements before the target in walk order; true when it was met */
bool offsetOf(const MSElementDescr* d, Offset& o)
{
    if (d == o.target)
        return true;
    ++o.count;
    for (const MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        if (offsetOf(c, o))
            return true;
    return false;
}

struct IdMap
{
    UInt64* ids;
    int     capacity;
    int     filled = 0;
};

int collectId(MSElement* el, void* map, DgnModelRefP, MSElementDescr*)
{
    auto* m = static_cast<IdMap*>(map);
    if (m->filled < m->capacity)
        m->ids[m->filled++] = mdlElement_getID(el);
    return 0;
}

} // namespace

int qxElmdscr_componentOffset(MSElementDescr* header, MSElementDescr* component, DgnModelRefP)
{
    if (!header || !component)
        return -1;
    Offset o{component};
    return offsetOf(header, o) ? o.count : -1;
}

int qxElmdscr_buildOffsetFromIDMap(MSElementDescr* header, UInt64** map, int* count, DgnModelRefP model)
{
    if (!header || !map || !count || !header->h.isHeader)
        return QX_ERROR;
    UInt32 components = elementRef_getComponentCount(header->h.elementRef);
    if (!components)
        return QX_ERROR;
    IdMap m{static_cast<UInt64*>(dlmSystem_mdlCalloc(components + 1, sizeof(UInt64))), int(components + 1)};
    if (!m.ids)
        return QX_ERROR;
    /* the header first, then its components; not the descriptors after it */
    collectId(&header->el, &m, model, header);
    int st = qxElm_modifyElementDescr(&header->h.firstElem, model, 0, collectId, &m);
    *map = m.ids;
    *count = m.filled;
    return st;
}

int qxElmdscr_getOffsetFromIDMap(UInt64 id, const UInt64* map, int count, int start)
{
    if (!map || !id)
        return 0;
    for (int i = start < 0 ? 0 : start; i < count; ++i)
        if (map[i] == id)
            return i;
    return 0;
}

int qxElmdscr_freeOffsetFromIDMap(UInt64** map, int* count)
{
    if (!map || !count)
        return QX_ERROR;
    dlmSystem_mdlFree(*map);
    *map = nullptr;
    *count = 0;
    return QX_SUCCESS;
}
