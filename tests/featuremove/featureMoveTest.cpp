// Moving the editor's selected rows within their groups, and committing the working copy
// of the selected feature, over a small forest shown in the editor's list box.
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "common/forestFixture.h"
#include "dialogListBox.h"
#include "featureEdit.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "featureTypes.h"
#include "fteDialogAccess.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdl.h"
#include "mdlListModel.h"
#include "qxList.h"
#include "users.h"

namespace featuremovetest {

using foresttest::chainShape;
using foresttest::Feature;
using foresttest::Forest;

// Runs feature moves and commits against an editor with a single list box, built from these static
// resources. SetUp points the global settings at the forest and a matching table list, openEditor
// opens the dialog and initialises the feature table, and the tests pick rows by feature name
// before calling the code being tested. Results are read back as the forest's shape, the tables
// marked modified, the selected rows or the working copy. Because that state is global, TearDown
// closes the editor first and only then drops the table list and the forest pointer.
const DialogItemRsc kEditorItems[] = {
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {5, 5, 200, 12 * HOST_LIST_ROW_HEIGHT}, L"Features", nullptr, 0, 0, 0, nullptr, 0}};
const DialogBoxRsc kEditor = {FTEDIALOG_ID, L"Feature Table Editor", 0, 0, {0, 0, 300, 300}, kEditorItems, 1};
const MdlResourceEntry kEntries[] = {{RTYPE_DialogBox, FTEDIALOG_ID, &kEditor, sizeof kEditor}};
const MdlResourceTable kResources = {kEntries, 1};

// Searches depth first and returns the first exact match, or null for an empty list or an unknown
// name. Looking for "d" visits T, G, a, b, c and then d. It compares the current names, so a
// feature renamed by a commit is no longer found under its old one.
Feature* named(Feature* list, const char* name)
{
    for (Feature* f = list; f; f = f->pNext)
    {
        if (std::strcmp(f->dialog.cNameA, name) == 0)
            return f;
        if (Feature* inside = named(f->pFirstChild, name))
            return inside;
    }
    return nullptr;
}

class FeatureMove : public ::testing::Test
{
protected:
    // T(G(a,b,c),d,e,f), U(u,v); both tables listed as loaded and unmodified
    void SetUp() override
    {
        app = hostTesting::attachApplication(L"FEATUREMOVETEST", &kResources);
        hostTesting::clearMessageBoxes();
        Feature* t = forest.table("T");
        Feature* g = Forest::group(t, "G");
        for (const char* n : {"a", "b", "c"})
            Forest::add(g, n);
        for (const char* n : {"d", "e", "f"})
            Forest::add(t, n);
        Feature* u = forest.table("U");
        Forest::add(u, "u");
        Forest::add(u, "v");
        forest.renumber();
        gSettings.featureForest = forest.head;
        // A value-initialised filter, so that settings left in the globals don't decide which rows
        // the list shows.
        gSettings.dialog.fte.filter = DICTIONARY_SETTINGS_FTE_FILTER{};
        gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        for (const char* n : {"T", "U"})
        {
            // Zeroed, so biModified starts at 0 and modifiedTables reports only what the move
            // marked.
            FEATURE_TABLE_INFO info{};
            std::strcpy(info.cShortNameA, n);
            info.pRoot = named(forest.head, n);
            // Index -1 appends: the case that moves rows in both tables expects "TU", the order in
            // which the two are inserted here.
            qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &info);
        }
        // The commit tests overwrite the global working copy; TearDown writes this copy back.
        savedDialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>(symbologyDialog);
    }
    // Also called from inside the move test between cases, so it must cope with an editor that was
    // never opened. closeEditor returns at once in that case.
    void TearDown() override
    {
        closeEditor();
        symbologyDialog = *savedDialog;
        qxList_destroy(&gSettings.tableList);
        gSettings.featureForest = nullptr;
        hostTesting::clearMessageBoxes();
        hostTesting::unloadApplication(app, 0);
    }
    RawItemHdr* openEditor()
    {
        editor = mdlDialog_open(0, FTEDIALOG_ID);
        RawItemHdr* box = fteDialog_getListBoxP();
        // Comes after the dialog is open, because the list box has to exist before its rows can be
        // listed.
        featureTable_initialise();
        return box;
    }
    void closeEditor()
    {
        if (!editor)
            return;
        DialogItem* item = mdlDialog_itemGetByTypeAndId(editor, RTYPE_ListBox, FTEDIALOG_LISTBOX, 0);
        ListModel* model = mdlDialog_listBoxGetListModelP(item->rawItemP);
        // The model is detached before it is destroyed, so the list box doesn't point at a dead
        // model while the window closes. Clearing editor at the end makes a second call harmless.
        mdlDialog_listBoxSetListModelP(item->rawItemP, nullptr, 1);
        mdlListModel_destroy(model, true);
        mdlWindow_close(editor, 0);
        editor = nullptr;
    }
    // selects the rows showing the named features
    static void selectNamed(RawItemHdr* box, const std::vector<std::string>& names)
    {
        ListModel* model = mdlDialog_listBoxGetListModelP(box);
        for (const std::string& n : names)
        {
            int row = 0;
            // The row count is tested first, so no feature is read from a row past the end.
            while (row < mdlListModel_getRowCount(model) && featureListBox_getFeatureByRow(box, row)->dialog.cNameA != n)
                ++row;
            // A failed ASSERT leaves only this helper; the calling test carries on with the rows
            // selected so far.
            ASSERT_LT(row, mdlListModel_getRowCount(model)) << n;
            // Adds to the selection, so a case with several names ends with all of them selected.
            // Rows from an earlier use must be deselected by the caller.
            ASSERT_EQ(SUCCESS, mdlDialog_listBoxSelectCells(box, row, row, 0, 0, true, false));
        }
    }
    static std::vector<std::string> selectedNames(RawItemHdr* box)
    {
        std::vector<std::string> names;
        bool found = false;
        int row = -1, col = INT_MAX;
        while (mdlDialog_listBoxGetNextSelection(&found, &row, &col, box) == SUCCESS && found)
        {
            names.push_back(featureListBox_getFeatureByRow(box, row)->dialog.cNameA);
            // With the column back at INT_MAX the search continues past the row just found, so one
            // row isn't reported twice.
            col = INT_MAX;
        }
        return names;
    }
    static std::string modifiedTables()
    {
        std::string out;
        // Members are numbered from 1 up to and including the size. The result is "" when no table
        // was modified and "TU" when both were.
        for (int i = 1; i <= qxList_getSize(gSettings.tableList); ++i)
        {
            auto* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, i));
            if (info->biModified)
                out += info->cShortNameA;
        }
        return out;
    }

    MdlDescP                               app = nullptr;
    MSDialog*                              editor = nullptr;
    Forest                                 forest;
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG> savedDialog;
};

struct MoveCase
{
    const char*              name;
    std::vector<std::string> rows;
    int                      direction;
    std::string              shape;      // the whole forest afterwards
    std::vector<std::string> reselected; // the rows selected afterwards, top to bottom
    std::string              modified;   // tables marked modified
};

TEST_F(FeatureMove, SelectedRowsMoveWithinTheirGroupsAndStaySelected)
{
    // Parentheses hold a feature's children and commas separate siblings.
    const std::string before = "T(G(a,b,c),d,e,f),U(u,v)";
    // The order of the single moves matters for a run. With d and e moving down in d,e,f, taking e
    // first gives d,f,e and then f,d,e; taking d first gives e,d,f and then d,e,f, which is no
    // move at all. A run already at the edge must stay whole rather than swap its own members, and
    // 2504, none of the four directions used above it, must still return 0.
    const MoveCase cases[] = {
        {"up one", {"e"}, FEATURE_MOVE_UP, "T(G(a,b,c),e,d,f),U(u,v)", {"e"}, "T"},
        {"first child up stays", {"a"}, FEATURE_MOVE_UP, before, {"a"}, ""},
        {"down one", {"d"}, FEATURE_MOVE_DOWN, "T(G(a,b,c),e,d,f),U(u,v)", {"d"}, "T"},
        {"last child down stays", {"f"}, FEATURE_MOVE_DOWN, before, {"f"}, ""},
        {"a run moves down in order", {"d", "e"}, FEATURE_MOVE_DOWN, "T(G(a,b,c),f,d,e),U(u,v)", {"d", "e"}, "T"},
        {"a run moves up in order", {"e", "f"}, FEATURE_MOVE_UP, "T(G(a,b,c),e,f,d),U(u,v)", {"e", "f"}, "T"},
        {"a run at the bottom stays", {"e", "f"}, FEATURE_MOVE_DOWN, before, {"e", "f"}, ""},
        {"a run at the top stays", {"G", "d"}, FEATURE_MOVE_UP, before, {"G", "d"}, ""},
        {"a run to the top in order", {"e", "f"}, FEATURE_MOVE_TOP, "T(e,f,G(a,b,c),d),U(u,v)", {"e", "f"}, "T"},
        {"a run to the bottom in order", {"a", "b"}, FEATURE_MOVE_BOTTOM, "T(G(c,a,b),d,e,f),U(u,v)", {"a", "b"}, "T"},
        {"a group and its child, children first", {"G", "b"}, FEATURE_MOVE_DOWN, "T(d,G(a,c,b),e,f),U(u,v)",
         {"G", "b"}, "T"},
        {"each table moved is marked", {"c", "v"}, FEATURE_MOVE_TOP, "T(G(c,a,b),d,e,f),U(v,u)", {"c", "v"}, "TU"},
        {"only the table moved is marked", {"v"}, FEATURE_MOVE_UP, "T(G(a,b,c),d,e,f),U(v,u)", {"v"}, "U"},
        {"an unknown direction moves nothing", {"e"}, 2504, before, {"e"}, ""},
    };
    for (const MoveCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Gives each case a new forest. The editor and the global pointer are let go before the
        // features are freed, and the head is cleared so that SetUp doesn't add tables to freed
        // ones.
        TearDown();
        forest.freeList(forest.head);
        forest.head = nullptr;
        SetUp();
        RawItemHdr* box = openEditor();
        ASSERT_NE(nullptr, box);
        selectNamed(box, c.rows);
        ASSERT_EQ(0, feature_moveSelections(editor, box, c.direction));
        EXPECT_EQ(c.shape, chainShape(forest.head));
        EXPECT_EQ(c.modified, modifiedTables());
        EXPECT_EQ(c.reselected, selectedNames(box));
        // No feature may keep the SpecialOps flag once the move is done.
        EXPECT_EQ(nullptr, featureTable_findFirstByFlag(forest.head, QXFEATURE_FLAG_SpecialOps));
    }
}

TEST_F(FeatureMove, WithoutAListBoxNothingMoves)
{
    // Null arguments answer 32768 instead of 0, and the forest keeps its shape.
    EXPECT_EQ(32768, feature_moveSelections(nullptr, nullptr, FEATURE_MOVE_UP));
    EXPECT_EQ("T(G(a,b,c),d,e,f),U(u,v)", chainShape(forest.head));
}

// ---- committing the working copy ------------------------------------------------------

struct CommitCase
{
    const char* name;
    const char* row;       // the selected row, none when null
    UInt32      flags;     // given to the selected feature
    bool        renamed;   // the working copy takes its default name
};

TEST_F(FeatureMove, CommitNamesOnlyAnAutoNamedFeature)
{
    // the default name of a working copy of the given type, as a new feature would get it
    QXLIB_SYMBOLOGYDIALOG work{};
    work.iType = QXFEATURE_TYPE_Text;
    std::strcpy(work.cNameA, "Old name");
    Feature probe{};
    probe.dialog = work;
    char expected[sizeof work.cNameA];
    ASSERT_EQ(0, featureDefaults_getNameA(&probe, expected, true));
    // If the default name were also "Old name", the renamed and untouched cases could not be told
    // apart.
    ASSERT_STRNE("Old name", expected);

    const CommitCase cases[] = {
        {"auto-named feature", "d", QXFEATURE_FLAG_AutoNamed, true},
        {"named by the user", "d", 0, false},
        {"auto-named group", "G", QXFEATURE_FLAG_Group | QXFEATURE_FLAG_FolderOpen | QXFEATURE_FLAG_AutoNamed, false},
        {"no row selected", nullptr, QXFEATURE_FLAG_AutoNamed, false},
    };
    // an editor who may commit: the commit reloads the working copy from the feature it wrote
    const UInt32 savedRights = gSettings.currentUser.iRights;
    gSettings.currentUser.iRights |= USERS_RIGHT_EditStandard;
    RawItemHdr* box = openEditor();
    ASSERT_NE(nullptr, box);
    // Both pointers are taken before any commit, since a commit can rename the feature. The loop
    // restores the names through them, which keeps the lookup by c.row working.
    Feature* d = named(forest.head, "d");
    Feature* g = named(forest.head, "G");
    for (const CommitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Deselects rows 0 to count - 1, because selectNamed only adds to what the previous case
        // left selected.
        mdlDialog_listBoxSelectCells(box, 0, mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(box)) - 1, 0, 0,
                                     false, false);
        std::strcpy(d->dialog.cNameA, "d");   // an earlier commit wrote the working copy's name
        std::strcpy(g->dialog.cNameA, "G");
        // d is auto-named even when no row is selected, so that case shows the commit goes by the
        // selection and not by a flag somewhere in the forest.
        d->iFlags = QXFEATURE_FLAG_AutoNamed;
        g->iFlags = QXFEATURE_FLAG_Group | QXFEATURE_FLAG_FolderOpen;
        if (c.row)
        {
            named(forest.head, c.row)->iFlags = c.flags;
            selectNamed(box, {c.row});
        }
        // Set after the rows are selected, so the commit starts from "Old name" whatever the
        // selection did to the working copy.
        symbologyDialog = work;
        featureTable_commitChange(forest.head);
        EXPECT_STREQ(c.renamed ? expected : "Old name", symbologyDialog.cNameA);
    }
    gSettings.currentUser.iRights = savedRights;
}

TEST_F(FeatureMove, CommitWithTheEditorClosedChangesNothing)
{
    symbologyDialog = QXLIB_SYMBOLOGYDIALOG{};
    symbologyDialog.iType = QXFEATURE_TYPE_Text;
    std::strcpy(symbologyDialog.cNameA, "Old name");
    std::strcpy(symbologyDialog.cKeyinA, "stale");
    // d would qualify for a default name, so the unchanged name comes from the closed editor and
    // not from the flags.
    named(forest.head, "d")->iFlags = QXFEATURE_FLAG_AutoNamed;
    EXPECT_EQ(32768, featureTable_commitChange(forest.head));
    EXPECT_STREQ("Old name", symbologyDialog.cNameA);
    EXPECT_STREQ("stale", symbologyDialog.cKeyinA);
}

}
