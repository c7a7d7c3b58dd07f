// A drawing on the levels KERB, CL, DOORS and TEXT, the ROADS and BUILDINGS tables loaded
// and listed, a user with the edit right, and the feature table editor open on them: what
// the locate, match and Set tools work on.
#pragma once
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/roadsAndBuildings.h"
#include "common/tempFolder.h"
#include "featureListBox.h"
#include "featureTables.h"
#include "fteDialogAccess.h"
#include "host/testing.h"
#include "host/testingScan.h"
#include "host/testingTool.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "mdlSystem.h"
#include "qxList.h"
#include "users.h"

// Gives each test its own drawing, feature forest and editor window, and ties them together
// through the global gSettings. SetUp fills gSettings, opens the editor on it and then clears the
// host's records. A test draws with addLine, picks rows with select, and reads results back from
// the list box, the host's recorded events and the table list. TearDown takes the pieces apart and
// finally puts the earlier gSettings back.
extern "C" const MdlResourceTable mdlAppResources;

namespace locatetools {

using foresttest::Feature;
using foresttest::Forest;

// GoogleTest makes a new object of this class for each test, so the members start afresh while
// app, being static, stays for the whole run.
class Tools : public ::testing::Test
{
protected:
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     temp;
    DgnFileP               file = nullptr;
    DgnModelRefP           model = nullptr;
    LevelId                kerb = 0, cl = 0, doors = 0, text = 0;
    std::unique_ptr<Forest> forest = std::make_unique<Forest>();
    // Copied when the object is constructed, before SetUp writes to gSettings, so TearDown can
    // restore what was there before the test.
    std::unique_ptr<DICTIONARY_SETTINGS> saved = std::make_unique<DICTIONARY_SETTINGS>(gSettings);

    static void SetUpTestSuite()
    {
        // Suites of classes derived from this one share app and each run this function; the check
        // keeps the application from being attached and its commands published twice.
        if (!app)
        {
            app = hostTesting::attachApplication(L"LOCATETOOLSTEST", &mdlAppResources);
            mainHooks_publishHooks();
            mainUtility_publishCommands();
        }
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "drawing.dgn").wstring().c_str(), true));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
        // The level names must match those that roadsandbuildings::build writes into the features'
        // cLevelNameA.
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"KERB", 10, &kerb));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"CL", 11, &cl));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"DOORS", 12, &doors));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"TEXT", 13, &text));
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};
        gSettings.config.iWildcardType = 1;
        gSettings.config.bCheckAttachedTags = 1;
        std::memcpy(gSettings.supportedElementTypes, gDefaultSupportedElementTypes,
                    sizeof gSettings.supportedElementTypes);
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        gSettings.dialog.tools.drawingScale.UseScale = false;
        gSettings.dialog.tools.drawingScale.ActiveScale = 1;
        gSettings.dialog.tools.drawingScale.MultiScale = 0;
        gSettings.dialog.tools.iDraftOnIdentify = 0;
        gSettings.dialog.fte.filter = DICTIONARY_SETTINGS_FTE_FILTER{};
        gSettings.dialog.pLastToolDialog = nullptr;
        roadsandbuildings::build(*forest);
        // The global and forest now point at the same nodes; TearDown has to settle this before
        // the forest is destroyed.
        gSettings.featureForest = forest->head;
        gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        for (Feature* root = forest->head; root; root = root->pNext)
        {
            // Zeroed, so biModified starts at 0. The entry only borrows the root through pRoot;
            // the node stays part of the forest.
            FEATURE_TABLE_INFO info{};
            std::strcpy(info.cShortNameA, root->dialog.cNameA);
            info.pRoot = root;
            qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &info);
        }
        // Opened only now because the forest and the table list have to be in gSettings first.
        ASSERT_NE(nullptr, mdlDialog_open(0, FTEDIALOG_ID));
        featureTable_initialise();
        // Clearing comes last, so that messageCentre, boxes and queued don't report what the
        // set-up itself caused.
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        hostTesting::clearKeyins();
        hostTesting::clearSelection();
        hostTesting::raiseAbort(false);
    }
    void TearDown() override
    {
        // The editor may be missing here: GoogleTest also calls TearDown after a failed assertion
        // in SetUp, and a test may have closed the window.
        if (MSDialog* editor = fteDialog_getDBP())
        {
            RawItemHdr* list = fteDialog_getListBoxP();
            if (ListModel* shown = list ? mdlDialog_listBoxGetListModelP(list) : nullptr)
            {
                // The model is detached before it is destroyed, so the list box is not left
                // pointing at a freed model when the window closes.
                mdlDialog_listBoxSetListModelP(list, nullptr, 1);
                mdlListModel_destroy(shown, true);
            }
            mdlWindow_close(editor, 0);
        }
        mdlState_startDefaultCommand();
        hostTesting::setCursor(0);
        hostTesting::clearSelection();
        hostTesting::raiseAbort(false);
        hostTesting::clearAnswers();
        mdlSystem_extendedAbortEnable(false);
        mdlSystem_closeDesignFile();
        qxList_destroy(&gSettings.tableList);
        // A test may have changed the head of the global list, so forest takes the current one
        // back, and the global is cleared before the nodes' owner goes.
        forest->head = gSettings.featureForest;
        gSettings.featureForest = nullptr;
        forest.reset();
        // Has to come last: the lines above still need the test's own tableList and featureForest,
        // which this assignment overwrites.
        gSettings = *saved;
    }

    UInt32 addLine(LevelId level, UInt32 colour, UInt32 weight, double x = 0)
    {
        MSElement el;
        DPoint3d  pts[2] = {{x, 0, 0}, {x + 1000, 0, 0}};
        mdlLine_create(&el, nullptr, pts);
        Int32 style = 0;
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_setSymbology(&el, &colour, &weight, &style);
        return mdlElement_addByModelRef(&el, model);
    }

    // Returns the first feature of that name in walk order, or null if there is none. The callback
    // returns 0 even after a hit, so the test of w->second is what keeps a later namesake from
    // replacing the first.
    static Feature* find(const char* name)
    {
        std::pair<const char*, Feature*> want(name, nullptr);
        featureTable_modifyFeatureList(gSettings.featureForest, [](Feature* node, void* data) {
            auto* w = static_cast<std::pair<const char*, Feature*>*>(data);
            if (!w->second && std::strcmp(node->dialog.cNameA, w->first) == 0)
                w->second = node;
            return 0;
        }, &want);
        return want.second;
    }
    // selects exactly the editor's rows of the named features
    static void select(const std::vector<std::string>& names)
    {
        RawItemHdr* box = fteDialog_getListBoxP();
        ASSERT_NE(nullptr, box);
        const int rows = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(box));
        // Passing false for the whole range clears the old selection; the calls below pass true to
        // add one row each.
        mdlDialog_listBoxSelectCells(box, 0, rows - 1, 0, INT_MAX, false, false);
        for (const std::string& name : names)
        {
            int row = 0;
            // Stops at the first row of that name, or at rows when the list shows none. The
            // assertion then ends select only, not the calling test, and leaves the names before
            // it selected.
            while (row < rows && featureListBox_getFeatureByRow(box, row)->dialog.cNameA != name)
                ++row;
            ASSERT_LT(row, rows) << name;
            mdlDialog_listBoxSelectCells(box, row, row, 0, INT_MAX, true, false);
        }
    }
    static std::vector<std::string> selectedNames()
    {
        std::vector<std::string> names;
        RawItemHdr* box = fteDialog_getListBoxP();
        int row = -1;
        // row is both input and output: it starts at -1, before the first row, and each call moves
        // it to the next selected one until a negative result ends the loop.
        while (featureListBox_getNextSelectedId(box, nullptr, nullptr, &row) >= 0 && row >= 0)
            if (const Feature* f = featureListBox_getFeatureByRow(box, row))
                names.push_back(f->dialog.cNameA);
        return names;
    }
    static std::vector<hostTesting::HostEvent> messageCentre()
    {
        std::vector<hostTesting::HostEvent> out;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::MessageCentre)
                out.push_back(e);
        return out;
    }
    static std::vector<std::wstring> boxes(int id)
    {
        std::vector<std::wstring> texts;
        for (const auto& box : hostTesting::messageBoxes())
            if (box.id == id)
                texts.push_back(box.text);
        return texts;
    }
    static std::vector<UInt64> queued()
    {
        std::vector<UInt64> out;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued)
                out.push_back(e.number);
        return out;
    }
    // Also false when no table has that name, so a misspelt name looks like an unmodified table.
    static bool tableModified(const char* name)
    {
        // List members are numbered from 1, hence the inclusive upper bound.
        for (int i = 1; i <= qxList_getSize(gSettings.tableList); ++i)
        {
            auto* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, i));
            if (info && std::strcmp(info->cShortNameA, name) == 0)
                return info->biModified != 0;
        }
        return false;
    }
    // the features of every table, in walk order
    static int featureCount()
    {
        int count = 0;
        // Counts each node the walk hands over, groups included: roadsandbuildings::build has to
        // filter groups out of the same walk. Compare counts before and after an action rather
        // than counting leaf features by hand.
        featureTable_modifyFeatureList(gSettings.featureForest, [](Feature*, void* n) {
            ++*static_cast<int*>(n);
            return 0;
        }, &count);
        return count;
    }
};

} // namespace locatetools
