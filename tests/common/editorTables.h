/* The ROADS and BUILDINGS tables loaded as the editor's tables, and what tests of the
   editor's commands ask of them: a feature by name, its row selected, a table's
   modified mark. */
#pragma once
#include <cstring>
#include <utility>
#include <gtest/gtest.h>
#include "featureListBox.h"
#include "featureTables.h"
#include "fteDialogAccess.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "qxList.h"
#include "roadsAndBuildings.h"

namespace editortables {

using foresttest::Feature;
using foresttest::Forest;

/* Both tables afresh, none modified, as the loaded forest and tables list. */
inline void load(Forest& forest)
{
    roadsandbuildings::build(forest);
    gSettings.featureForest = forest.head;
    gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    for (Feature* root = forest.head; root; root = root->pNext)
    {
        FEATURE_TABLE_INFO info{};
        std::strcpy(info.cShortNameA, root->dialog.cNameA);
        info.pRoot = root;
        qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &info);
    }
}

inline void unload(Forest& forest)
{
    qxList_destroy(&gSettings.tableList);
    gSettings.featureForest = nullptr;
    Forest::freeList(forest.head);
    forest.head = nullptr;
}

/* The editor's own hook would free its rows as it closes. */
inline void freeEditorRows()
{
    if (RawItemHdr* box = fteDialog_getListBoxP())
        if (ListModel* model = mdlDialog_listBoxGetListModelP(box))
        {
            mdlDialog_listBoxSetListModelP(box, nullptr, 1);
            mdlListModel_destroy(model, true);
        }
}

/* The first feature of that name in walk order, or null. */
inline Feature* find(Feature* head, const char* name)
{
    Feature* hit = nullptr;
    std::pair<const char*, Feature**> want(name, &hit);
    featureTable_modifyFeatureList(head, [](Feature* node, void* data) {
        auto* want = static_cast<std::pair<const char*, Feature**>*>(data);
        if (!*want->second && std::strcmp(node->dialog.cNameA, want->first) == 0)
            *want->second = node;
        return 0;
    }, &want);
    return hit;
}

/* Selects the editor's row of the named feature. */
inline void select(Feature* head, const char* name)
{
    RawItemHdr* box = fteDialog_getListBoxP();
    const Feature* feature = find(head, name);
    const int rows = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(box));
    for (int row = 0; row < rows; ++row)
        if (featureListBox_getFeatureByRow(box, row) == feature)
        {
            ASSERT_TRUE(hostTesting::selectRow(FTEDIALOG_ID, RTYPE_ListBox, FTEDIALOG_LISTBOX, row));
            return;
        }
    FAIL() << name << " has no row";
}

/* The modified mark of the loaded table of that name. */
inline bool modified(const char* table)
{
    for (int i = 1; i <= qxList_getSize(gSettings.tableList); ++i)
    {
        auto* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, i));
        if (info && std::strcmp(info->cShortNameA, table) == 0)
            return info->biModified != 0;
    }
    ADD_FAILURE() << table << " is not loaded";
    return false;
}

} // namespace editortables
