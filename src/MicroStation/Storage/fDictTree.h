/* Inside the feature-table stores: the tree that file readers attach rows to, in the
   dictionary loader's way. */
#pragma once
#include <string>
#include <unordered_map>
#include "featureEdit.h"
#include "featureCreate.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "qxFeature.h"

namespace fdict_ {

/* The loaded rows' tree. Each row goes under the node of its ParentId, found through a
   map, and after that parent's last child, found from a remembered one, so a load takes
   linear time and builds the tree an id search would. */
struct LoadTree
{
    QXLIB_SYMBOLOGYFEATURE* root = nullptr;
    QXLIB_SYMBOLOGYFEATURE* staging = nullptr;   /* a childless group the constructor links new nodes under */
    std::unordered_map<int, QXLIB_SYMBOLOGYFEATURE*> byId;
    std::unordered_map<QXLIB_SYMBOLOGYFEATURE*, QXLIB_SYMBOLOGYFEATURE*> lastChild;
    QXLIB_SYMBOLOGYFEATURE* previous = nullptr;
    int previousParentId = 0;

    explicit LoadTree(const std::wstring& name)
    {
        root = featureTable_createList(name.c_str());
        staging = featureTable_createList(nullptr);
        if (root)
            byId.emplace(root->iId, root);
    }
    LoadTree(const LoadTree&) = delete;
    LoadTree& operator=(const LoadTree&) = delete;
    ~LoadTree()
    {
        featureTable_destroyList(&root);
        featureTable_destroyList(&staging);
    }
    QXLIB_SYMBOLOGYFEATURE* lastChildOf(QXLIB_SYMBOLOGYFEATURE* group)
    {
        QXLIB_SYMBOLOGYFEATURE*& last = lastChild[group];
        if (!last)
            last = group->pFirstChild;
        while (last->pNext)
            last = last->pNext;
        return last;
    }
    /* false without memory */
    bool add(const QXLIB_SYMBOLOGYFEATURE& record, int parentId)
    {
        QXLIB_SYMBOLOGYFEATURE* node = feature_addNewUnderFeature(staging, &record.dialog, staging, record.iFlags);
        if (!node)
            return false;
        feature_detachFeature(node);
        QXLIB_SYMBOLOGYFEATURE* anchor;
        int paste = 12;
        if (previous && previousParentId == parentId && !feature_isGroup(previous))
            anchor = previous;
        else
        {
            const auto found = byId.find(parentId);
            anchor = found == byId.end() ? root : found->second;
            if (feature_isGroup(anchor) && anchor->pFirstChild)
            {
                anchor = lastChildOf(anchor);
                paste |= FEATURE_PASTE_BESIDE;
            }
        }
        feature_pasteChainByFeature(root, node, anchor, paste, false);
        node->iId = record.iId;
        node->iParentId = parentId;
        byId.emplace(node->iId, node);
        previous = node;
        previousParentId = parentId;
        return true;
    }
};

} // namespace fdict_
