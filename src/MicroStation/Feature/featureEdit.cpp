/* Structural edits of the feature forest: linking chains into a tree. */
#include "featureEdit.h"
#include "featureForest.h"
#include "featureRecord.h"

typedef QXLIB_SYMBOLOGYFEATURE Feature;

static void setChainParent(Feature* chain, Feature* parent, int parentId)
{
    for (Feature* node = chain; node; node = node->pNext)
    {
        node->pParent = parent;
        node->iParentId = parentId;
    }
}

/* links chain..last between prev and next (either may be null) */
static void linkBetween(Feature* prev, Feature* chain, Feature* last, Feature* next)
{
    chain->pPrevious = prev;
    if (prev)
        prev->pNext = chain;
    last->pNext = next;
    if (next)
        next->pPrevious = last;
}

int feature_pasteChainByFeature(Feature* list, Feature* chain, Feature* anchor, int pasteFlags, bool renumber)
{
    if (!list)
        return 32768;
    if (!chain)
        return 0;

    Feature* last = feature_getLastSibling(chain);
    bool before = (pasteFlags & FEATURE_PASTE_BEFORE) != 0;

    if (!anchor)
    {
        Feature* tail = feature_getLastSibling(list);
        setChainParent(chain, tail->pParent, tail->iParentId);
        linkBetween(tail, chain, last, nullptr);
    }
    else if (feature_isGroup(anchor) && !(pasteFlags & FEATURE_PASTE_BESIDE))
    {
        setChainParent(chain, anchor, anchor->iId);
        Feature* first = anchor->pFirstChild;
        if (!first)
        {
            linkBetween(nullptr, chain, last, nullptr);
            anchor->pFirstChild = chain;
        }
        else if (before)
        {
            linkBetween(nullptr, chain, last, first);
            anchor->pFirstChild = chain;
        }
        else
            linkBetween(feature_getLastSibling(first), chain, last, nullptr);
    }
    else
    {
        Feature* parent = anchor->pParent;
        setChainParent(chain, parent, anchor->iParentId);
        if (before)
        {
            linkBetween(anchor->pPrevious, chain, last, anchor);
            if (parent && parent->pFirstChild == anchor)
                parent->pFirstChild = chain;
        }
        else
            linkBetween(anchor, chain, last, anchor->pNext);
    }

    if (renumber)
        featureTable_addListIds(list);
    return 0;
}

int feature_pasteChainById(Feature* list, Feature* chain, int anchorId, int pasteFlags, bool renumber)
{
    if (!list || !chain)
        return 0;
    return feature_pasteChainByFeature(list, chain, feature_getById(list, anchorId), pasteFlags, renumber);
}
