/* Inside the feature-table stores: the tree that file readers attach rows to, in the
   dictionary loader's way. */
#pragma once
#include <string>
#include "featureEdit.h"
#include "featureCreate.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "ftmIO.h"
#include "qxFeature.h"

namespace fdict_ {

/* The loaded rows' tree under a root of its own, given to the target once whole. Rows go
   in through the stores' one import (ftmIO), which renumbers the tree once, in finish(). */
struct LoadTree
{
    QXLIB_SYMBOLOGYFEATURE* root = nullptr;
    FTMIO_IMPORT*           rows = nullptr;
    QXLIB_SYMBOLOGYFEATURE* previous = nullptr;   /* the node added last */

    explicit LoadTree(const std::wstring& name)
        : root(featureTable_createList(name.c_str())), rows(ftmIO_beginImport(root))
    {
    }
    LoadTree(const LoadTree&) = delete;
    LoadTree& operator=(const LoadTree&) = delete;
    ~LoadTree()
    {
        ftmIO_endImport(rows);
        featureTable_destroyList(&root);
    }
    /* false without memory or for a refused row */
    bool add(const QXLIB_SYMBOLOGYFEATURE& record, int parentId)
    {
        previous = ftmIO_importRecord(rows, &record, parentId);
        return previous != nullptr;
    }
    /* node: a record read into a block of the host's heap, which becomes the tree's node
       (freed on failure); false without memory */
    bool adopt(QXLIB_SYMBOLOGYFEATURE* node, int parentId)
    {
        previous = ftmIO_importNode(rows, node, parentId);
        return previous != nullptr;
    }
    /* renumbers the tree; no row may be added after */
    void finish()
    {
        ftmIO_endImport(rows);
        rows = nullptr;
    }
};

} // namespace fdict_
