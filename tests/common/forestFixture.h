// A small feature forest built by hand for tests: tables and features linked as the editor
// links them, freed with the owner.
#pragma once
#include <cstring>
#include "featureForest.h"
#include "featureRecord.h"
#include "mdlHeap.h"
#include "qxFeature.h"

namespace foresttest {

using Feature = QXLIB_SYMBOLOGYFEATURE;

class Forest
{
public:
    Forest() = default;
    Forest(const Forest&) = delete;
    Forest& operator=(const Forest&) = delete;
    ~Forest() { freeList(head); }

    Feature* table(const char* name)
    {
        Feature* root = featureTable_createList(nullptr);
        std::strcpy(root->dialog.cNameA, name);
        if (!head)
            head = root;
        else
        {
            Feature* last = feature_getLastSibling(head);
            last->pNext = root;
            root->pPrevious = last;
        }
        return root;
    }
    // a child at the end of the parent's chain; a group when flags say so
    static Feature* add(Feature* parent, const char* name, UInt32 flags = 0, int type = QXFEATURE_TYPE_Linear)
    {
        Feature* node = featureTable_createList(nullptr);
        std::strcpy(node->dialog.cNameA, name);
        node->iFlags = flags;
        node->dialog.iType = type;
        node->pParent = parent;
        if (!parent->pFirstChild)
            parent->pFirstChild = node;
        else
        {
            Feature* last = feature_getLastSibling(parent->pFirstChild);
            last->pNext = node;
            node->pPrevious = last;
        }
        return node;
    }
    static Feature* group(Feature* parent, const char* name)
    {
        return add(parent, name, QXFEATURE_FLAG_Group | QXFEATURE_FLAG_FolderOpen);
    }
    // ids in walk order
    void renumber() { featureTable_addListIds(head); }

    Feature* head = nullptr;

    static void freeList(Feature* list)
    {
        while (list)
        {
            Feature* next = list->pNext;
            freeList(list->pFirstChild);
            dlmSystem_mdlFree(list);
            list = next;
        }
    }
};

}
