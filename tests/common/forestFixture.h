// A small feature forest built by hand for tests: tables and features linked as the editor
// links them, freed with the owner.
#pragma once
#include <cstring>
#include <new>
#include <string>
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
        if (!node)
            throw std::bad_alloc();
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

// "name(children),next" for a chain; a node whose back links disagree with where it was
// reached from shows as "!name".
inline std::string chainShape(const Feature* chain, const Feature* parent = nullptr)
{
    std::string out;
    const Feature* previous = nullptr;
    for (const Feature* n = chain; n; previous = n, n = n->pNext)
    {
        if (!out.empty())
            out += ',';
        if (n->pPrevious != previous || n->pParent != parent)
            out += '!';
        out += n->dialog.cNameA;
        if (n->pFirstChild)
            out += '(' + chainShape(n->pFirstChild, n) + ')';
    }
    return out;
}

}
