// The run-control key-ins of a conform run: starting, resuming and ignoring stops, the
// run's ignore list, adding a feature made from the stopped element, and the display and
// option key-ins.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "conformCommands.h"
#include "conformGlobal.h"
#include "conformOptions.h"
#include "dialogResources.h"
#include "featureCreate.h"
#include "host/testing.h"
#include "host/testingScan.h"
#include "host/testingTool.h"
#include "mdlFence.h"
#include "mdlInput.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "qxFeature.h"
#include "qxStringDynamic.h"
#include "tests/common/conformRunFixture.h"
#include "tests/common/itemMessage.h"

// Drives the conform key-ins in a test host and checks what each leaves in the shared global
// settings, the dialog's message text and the host's recorded events and message boxes. The
// fixture attaches the application once and publishes the dialog hooks, and its helpers turn the
// recorded state into values the tests can compare. Most tests start a run and walk its stops,
// which in the fixture's model come in the order heavy, shape, heavy2. Since run state is global,
// a test puts the fields it depends on into a known state first, and modal dialogs are answered by
// steps queued before the key-in that opens them.
extern "C" const MdlResourceTable mdlAppResources;

namespace runctltest {

using namespace conformenginetest;

// The number under which the find-border key-in is expected to queue its tool. It is compared with
// the recorded CommandQueued events, so it has to equal the number the command queues.
constexpr UInt64 kFindBorderTool = 0x03111E0100000000ULL;

class RunControl : public CommandsRun
{
public:
    // the add-in's own resources, so that the key-ins' windows open
    static void SetUpTestSuite()
    {
        // The static pointer outlives one set-up, so if the suite is set up again in the same
        // process the application is neither attached nor its hooks published a second time.
        static MdlDescP own = nullptr;
        if (!own)
        {
            own = hostTesting::attachApplication(L"CONFORMCOMMANDSTEST", &mdlAppResources);
            // The application is made current before its hooks are published, so the order of
            // these calls matters.
            hostTesting::setCurrentApplication(own);
            const DialogHookInfo hooks[] = {
                {CONFORMDIALOG_HOOK_ListBox, reinterpret_cast<PFDialogHook>(conformHooks_listBox)},
                {CONFORMCOMMANDS_HOOK_SuggestItems, reinterpret_cast<PFDialogHook>(conformCommands_suggestItemsHook)},
                {CONFORMOPTIONS_HOOK_Items, reinterpret_cast<PFDialogHook>(conformHooks_items)},
                // frees the scale list of every Conform dialog a key-in opens
                {CONFORMDIALOG_HOOK_ComboBox, reinterpret_cast<PFDialogHook>(conformHooks_comboBox)},
            };
            // The count is derived from the array, so a hook added to the table above is published
            // without another edit.
            mdlDialog_hookPublish(int(sizeof hooks / sizeof hooks[0]), hooks);
        }
        // Assigned outside the if, so that a repeated set-up also points the base fixture at this
        // application, even though the attach above was skipped.
        EngineRun::app = own;
    }

    void TearDown() override
    {
        // These windows are left open by some tests and would still be found by mdlDialog_find in
        // the next one. A window that was not opened gives null and is passed over.
        for (Int32 id : {CONFORMCOMMANDS_DIALOGID_ScanArea, CONFORMCOMMANDS_DIALOGID_FindBorder,
                         CONFORMDIALOG_ID_Differences})
            if (MSDialog* db = mdlDialog_find(id, nullptr))
                mdlDialog_closeCommandQueue(db);
        // Replaces a locate tool that a test such as the match one leaves active. The fence goes
        // next, because the zoom test places one, and the base class tears down last, after
        // everything built on top of it is gone.
        mdlState_startDefaultCommand();
        mdlFence_clear(false);
        CommandsRun::TearDown();
    }

    // Searches every event recorded since the list was last cleared. A test that wants to know
    // whether one particular key-in opened the dialog therefore clears the events just before that
    // key-in.
    static bool opened(Int32 dialogId)
    {
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::DialogOpened && Int32(e.number) == dialogId)
                return true;
        return false;
    }
    // Returns the texts of all boxes with this id, in the order shown. Comparing the whole vector
    // checks the wording and the number of boxes at once, so a box shown twice fails too.
    static std::vector<std::wstring> boxes(int id)
    {
        std::vector<std::wstring> out;
        for (const hostTesting::MessageBoxRecord& b : hostTesting::messageBoxes())
            if (b.id == id)
                out.push_back(b.text);
        return out;
    }
    // Collects the message centre texts in order. They are kept as host events, not as message
    // boxes, so clearEvents empties this list and clearMessageBoxes does not.
    static std::vector<std::wstring> messageCentre()
    {
        std::vector<std::wstring> out;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::MessageCentre)
                out.push_back(e.text);
        return out;
    }
    static bool queued(UInt64 number)
    {
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued && e.number == number)
                return true;
        return false;
    }
    // The id of the element the run has stopped at. It is 0 at a model-wide stop, at the end of
    // the model and after the stop has been dealt with, so 0 alone does not say that the run is
    // over; the message or resumeFilePos tells these apart.
    static UInt64 stoppedAt() { return position().unmatchedElementId; }
    // Flags are set both by a check that is finished and by an ignored model-wide stop.
    // CONFORMCHECK_Started uses the same array to show that a run has begun.
    static bool   checkDone(int check) { return gSettings.conformRun.checkFlags[check] != 0; }

    // the model name and the file name break their conventions: the run stops at both
    static void failTwoModelWideChecks()
    {
        DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
        // Both prompts are switched on, because the tests need a second failing check to stop at
        // once the first has been ignored. The model name is reported before the file name.
        c.bConventionModelnamePrompt = 1;
        c.cConventionModelnameP = const_cast<TChar*>(TEXT("DES-*"));
        c.bConventionFilenamePrompt = 1;
        c.cConventionFilenameP = const_cast<TChar*>(TEXT("*/DES-*"));
    }

    // Follows the sibling links to the last root table, or gives null for an empty forest. In the
    // fixture's standard that is BUILDINGS, the table under which the run's ignore list is made.
    static QXLIB_SYMBOLOGYFEATURE* lastRoot()
    {
        QXLIB_SYMBOLOGYFEATURE* root = gSettings.featureForest;
        while (root && root->pNext)
            root = root->pNext;
        return root;
    }
    // Accepts a null parent, so it can be chained onto lastRoot. The ignore group is looked up
    // this way because it is added behind the table's existing children.
    static QXLIB_SYMBOLOGYFEATURE* lastChild(QXLIB_SYMBOLOGYFEATURE* parent)
    {
        QXLIB_SYMBOLOGYFEATURE* child = parent ? parent->pFirstChild : nullptr;
        while (child && child->pNext)
            child = child->pNext;
        return child;
    }
};

TEST_F(RunControl, StartNextAndIgnoreWalkTheStops)
{
    // ignore before any run starts one instead of counting
    cmd_quillmarsh_conform_ignore(L"");
    EXPECT_EQ(idAt(heavy), stoppedAt());
    EXPECT_EQ(0, count(SCAN_STAT_IGNORED));
    EXPECT_TRUE(checkDone(CONFORMCHECK_Started));

    // Now there is a stop to ignore: heavy is counted, giving 1, and the run moves on to shape.
    // The count was still 0 after the first key-in because that one only started the run.
    cmd_quillmarsh_conform_ignore(L"");
    EXPECT_EQ(1, count(SCAN_STAT_IGNORED));
    EXPECT_EQ(idAt(shape), stoppedAt());

    cmd_quillmarsh_conform_next(L"");
    EXPECT_EQ(idAt(heavy2), stoppedAt());
    cmd_quillmarsh_conform_next(L"");
    EXPECT_EQ(0u, stoppedAt()) << "the end of the model";
    // A resume position of 0 together with no stopped element means there is nothing to go on
    // from, which is why the following key-in starts over at heavy.
    EXPECT_EQ(0u, position().resumeFilePos);

    // next at the end begins again
    cmd_quillmarsh_conform_next(L"");
    EXPECT_EQ(idAt(heavy), stoppedAt());
}

TEST_F(RunControl, StartForgetsTheLastRunsIgnoreListAndTemporaryFeatures)
{
    cmd_quillmarsh_conform_start(L"");
    cmd_quillmarsh_conform_ignoreall(L"");
    // An id of 0 or more says that the run has an ignore list; -1 stands for none.
    ASSERT_GE(gSettings.conformRun.ignoreGroupId, 0);
    // A second temporary feature beside the ignore group, so that the test shows start clearing
    // temporary features in general and not only the one ignoreGroupId refers to.
    QXLIB_SYMBOLOGYFEATURE* spare = feature_addNewUnderFeature(gSettings.featureForest, nullptr, lastRoot(),
                                                               QXFEATURE_FLAG_Temporary);
    ASSERT_NE(nullptr, spare);
    // Only the address is kept for comparing. Start is expected to remove this feature, so the
    // pointer must not be followed afterwards.
    const QXLIB_SYMBOLOGYFEATURE* before = lastChild(lastRoot());

    cmd_quillmarsh_conform_start(L"");
    EXPECT_EQ(-1, gSettings.conformRun.ignoreGroupId);
    EXPECT_NE(before, lastChild(lastRoot()));
    // Walks all the children that remain, since comparing the last one alone would miss a
    // temporary feature left further up the list.
    for (QXLIB_SYMBOLOGYFEATURE* f = lastRoot()->pFirstChild; f; f = f->pNext)
        EXPECT_EQ(0u, f->iFlags & (QXFEATURE_FLAG_Temporary | QXFEATURE_FLAG_Flagged)) << f->dialog.cNameA;
    EXPECT_EQ(idAt(heavy), stoppedAt()) << "heavy2 is no longer ignored, the run stops at heavy again";
}

TEST_F(RunControl, IgnoreAtAModelWideStopMarksTheNextCheckDone)
{
    failTwoModelWideChecks();
    cmd_quillmarsh_conform_start(L"");
    // No element id yet there is a message: this is how a model-wide stop looks from outside.
    ASSERT_EQ(0u, stoppedAt());
    ASSERT_TRUE(beginsWith(message(), L"Invalid model name")) << message();

    cmd_quillmarsh_conform_ignore(L"");
    EXPECT_TRUE(checkDone(CONFORMCHECK_ModelName));
    // Ignoring marks just the check the run is stopped at. The file name check is still open, so
    // the resumed run reaches it and stops there; only the second ignore lets the run go on to
    // heavy.
    EXPECT_FALSE(checkDone(CONFORMCHECK_FileName));
    EXPECT_TRUE(beginsWith(message(), L"Invalid design file name")) << message();

    cmd_quillmarsh_conform_ignore(L"");
    EXPECT_EQ(idAt(heavy), stoppedAt()) << "every check done: on to the elements";
}

TEST_F(RunControl, IgnoreAllFilesTheElementInTheRunsIgnoreList)
{
    cmd_quillmarsh_conform_start(L"");
    ASSERT_EQ(idAt(heavy), stoppedAt());
    // Read while the run stands at heavy, so that the difference taken at the end covers only what
    // the rest of the run adds.
    const Int32 unmatchedBefore = count(SCAN_STAT_UNMATCHED);
    cmd_quillmarsh_conform_ignoreall(L"");

    QXLIB_SYMBOLOGYFEATURE* buildings = lastRoot();
    ASSERT_NE(nullptr, buildings);
    EXPECT_STREQ("BUILDINGS", buildings->dialog.cNameA);
    QXLIB_SYMBOLOGYFEATURE* group = lastChild(buildings);
    ASSERT_NE(nullptr, group);
    // The name is widened character by character, which is enough for its ASCII text. Only the
    // beginning is compared, leaving the rest of the name open.
    EXPECT_TRUE(beginsWith(std::wstring(group->dialog.cNameA, group->dialog.cNameA + std::strlen(group->dialog.cNameA)),
                           L"Ignore List "))
        << group->dialog.cNameA;
    // The flags of the group, and of its member below, are compared as whole values, so an
    // additional bit fails the test as well as a missing one.
    EXPECT_EQ(0x38u, group->iFlags);
    EXPECT_EQ(group->iId, gSettings.conformRun.ignoreGroupId);
    QXLIB_SYMBOLOGYFEATURE* member = group->pFirstChild;
    ASSERT_NE(nullptr, member);
    // One ignore all files one feature. The list holds what was made from heavy and nothing else.
    EXPECT_EQ(nullptr, member->pNext);
    EXPECT_EQ(0x22u, member->iFlags);
    EXPECT_EQ(group->iId + 1, member->iId) << "ids renumbered in walk order";
    // The weight comes from heavy, which shows that the member was made from the stopped element.
    // It is also what lets the list catch heavy2 later on.
    EXPECT_EQ(4u, member->dialog.required.iWeight);

    // heavy2 is like heavy: ignored and unmatched, no stop
    EXPECT_EQ(idAt(shape), stoppedAt());
    cmd_quillmarsh_conform_next(L"");
    EXPECT_EQ(0u, stoppedAt());
    // One for heavy, ignored by the key-in, and one for heavy2, which the run passed over by
    // itself because it matches the list.
    EXPECT_EQ(2, count(SCAN_STAT_IGNORED));
    EXPECT_EQ(unmatchedBefore + 2, count(SCAN_STAT_UNMATCHED));

    // a second ignore all adds to the same group
    cmd_quillmarsh_conform_start(L"");
    // Start has dropped the earlier list, so this makes a new group from heavy and the run goes on
    // to shape. The id is read after this key-in for that reason.
    cmd_quillmarsh_conform_ignoreall(L"");
    const Int32 groupId = gSettings.conformRun.ignoreGroupId;
    ASSERT_EQ(idAt(shape), stoppedAt());
    cmd_quillmarsh_conform_ignoreall(L"");
    EXPECT_EQ(groupId, gSettings.conformRun.ignoreGroupId);
    // With shape in the group as well, heavy2 is the only element left, and it already matches
    // what was filed from heavy. The run therefore reaches the end without another stop.
    EXPECT_EQ(0u, stoppedAt());
}

TEST_F(RunControl, IgnoreAllAtAModelWideStop)
{
    failTwoModelWideChecks();
    cmd_quillmarsh_conform_start(L"");
    cmd_quillmarsh_conform_ignoreall(L"");
    EXPECT_TRUE(checkDone(CONFORMCHECK_ModelName));
    EXPECT_TRUE(beginsWith(message(), L"Invalid design file name")) << message();
    EXPECT_EQ(-1, gSettings.conformRun.ignoreGroupId) << "no element, no ignore list";

    // every check done and nothing to resume: a new run
    conform_ignoreGlobalSettings(&gSettings);
    // Both conditions are needed: the line before marks the checks done, and an empty position
    // leaves nothing to resume. With either one missing the key-in would have something to go on
    // with instead of starting a run.
    gSettings.conformRun.position = ConformPositionS{};
    // Empties the message, so that the text found below can only come from the new run.
    conformDialog_displayMLText(L"");
    cmd_quillmarsh_conform_ignoreall(L"");
    EXPECT_TRUE(checkDone(CONFORMCHECK_Started));
    EXPECT_FALSE(checkDone(CONFORMCHECK_ModelName)) << "the new run checks the model again";
    EXPECT_TRUE(beginsWith(message(), L"Invalid model name")) << message();
}

TEST_F(RunControl, SingleOpensTheRunFromAPosition)
{
    // The key-in opens the dialog only when there is none, so the one the fixture has open is
    // closed first.
    mdlDialog_closeCommandQueue(conformDialog_get());
    // Each row gives the key-in's argument and whether tables are loaded, then what is expected:
    // whether the dialog opens, the resume position and whether the start message is shown. The
    // text \"1234\" becomes position 1234, while an empty argument leaves 0.
    struct Case
    {
        const char*   what;
        const MSWChar* argument;
        bool          tablesLoaded;
        UInt32        rights;
        bool          dialog;
        UInt32        resume;
        bool          initialised;   // the run's message text set afresh
    } cases[] = {
        {"a position skips the tables' check and the initialisation", L"1234", false, RIGHT_CONFORM, true, 1234,
         false},
        {"no position and no tables: nothing opens", L"", false, RIGHT_CONFORM, false, 0, false},
        {"no position: the tables are checked and the run initialised", L"", true, RIGHT_CONFORM, true, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The fixture's own tables are set aside rather than freed, so the key-in sees none loaded
        // and the next row can have them back.
        QXLIB_SYMBOLOGYFEATURE* forest = gSettings.featureForest;
        QXLIB_LINKEDLISTNODE*   tables = gSettings.tableList;
        if (!c.tablesLoaded)
            gSettings.featureForest = nullptr, gSettings.tableList = nullptr;
        gSettings.currentUser.iRights = c.rights;
        hostTesting::clearEvents();
        cmd_quillmarsh_conform_single(c.argument);
        if (!c.tablesLoaded)   // the tables' check may have reloaded them: then it owns them
        {
            // Frees whatever the key-in loaded before the saved pointers return. In the other
            // order the fixture's own tables would be destroyed and the loaded ones lost.
            featureTable_destroyList(&gSettings.featureForest);
            qxList_destroy(&gSettings.tableList);
            gSettings.featureForest = forest;
            gSettings.tableList = tables;
        }
        EXPECT_EQ(c.dialog, conformDialog_get() != nullptr);
        EXPECT_EQ(c.resume, position().resumeFilePos);
        if (c.dialog)
        {
            // The message tells the two ways of opening apart: only a freshly initialised run
            // shows this text, whereas a run opened at a position does not.
            EXPECT_EQ(c.initialised, beginsWith(message(), L"Press <Start> to begin.")) << message();
        }
        // Closed so that the next row also begins without a dialog.
        if (MSDialog* db = conformDialog_get())
            mdlDialog_closeCommandQueue(db);
    }
}

TEST_F(RunControl, SingleWithTheDialogOpenOnlyBringsItToTheFront)
{
    conformDialog_displayMLText(L"kept");
    // Values that differ from the cleared ones, so that the checks below prove the key-in resets
    // them even when the dialog is already open.
    gSettings.conformRun.ignoreGroupId = 7;
    gSettings.conformRun.bFeaturesAdded = true;
    hostTesting::clearEvents();
    cmd_quillmarsh_conform_single(L"99");
    EXPECT_EQ(99u, position().resumeFilePos);
    EXPECT_EQ(-1, gSettings.conformRun.ignoreGroupId);
    EXPECT_FALSE(gSettings.conformRun.bFeaturesAdded);
    // No opening is recorded and the message is still the old one: the dialog was neither opened
    // again nor initialised, although the position changed to 99.
    EXPECT_FALSE(opened(CONFORMDIALOG_ID));
    EXPECT_EQ(L"kept", message());
}

TEST_F(RunControl, SingleWithoutTheConformRightSaysSo)
{
    mdlDialog_closeCommandQueue(conformDialog_get());
    // The user keeps one right, but not the one needed, so the refusal depends on the Conform
    // right itself and not on having no rights.
    gSettings.currentUser.iRights = RIGHT_SUGGEST;
    hostTesting::clearMessageBoxes();
    cmd_quillmarsh_conform_single(L"");
    EXPECT_EQ(nullptr, conformDialog_get());
    EXPECT_EQ((std::vector<std::wstring>{L"WARNING: You do not currently have the required 'Conform' privilege.\n\n"
                                         L"Contact your Quillmarsh Server Administrator to be granted this privilege."}),
              boxes(-119));
}

TEST_F(RunControl, SingleWithoutALoginEndsAfterTheConnectDialog)
{
    mdlDialog_closeCommandQueue(conformDialog_get());
    gSettings.login.bDisciplineLoggedIn = false;
    gSettings.login.bDatabaseConnected = false;
    cmd_quillmarsh_conform_single(L"55");
    EXPECT_EQ(nullptr, conformDialog_get());
    // The position is not taken over when the login is missing: 55 was given and 0 remains.
    EXPECT_EQ(0u, position().resumeFilePos);
}

TEST_F(RunControl, BatchDoesNothing)
{
    cmd_quillmarsh_conform_start(L"");
    // A copy by value, since position() reads the global run state that a key-in may change.
    const ConformPositionS before = position();
    hostTesting::clearEvents();
    hostTesting::clearMessageBoxes();
    cmd_quillmarsh_conform_batch(L"");
    EXPECT_EQ(before.unmatchedElementId, stoppedAt());
    EXPECT_EQ(before.resumeFilePos, position().resumeFilePos);
    EXPECT_TRUE(hostTesting::events().empty());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(RunControl, AddFilesASuggestionMadeFromTheElement)
{
    // the suggestions table is written into a copy of the standard
    fs::copy(kStandard, dir / "standard", fs::copy_options::recursive);
    // The settings are pointed at the copy, so filing the suggestion writes there and leaves the
    // standard shared by the tests as it was.
    std::wcscpy(gSettings.config.cDisciplinesDirW, (dir / "standard").wstring().c_str());
    std::strcpy(gSettings.currentUser.cLoginA, "jo");
    std::strcpy(gSettings.currentUser.cFullNameA, "Jo Smith");
    cmd_quillmarsh_conform_start(L"");
    ASSERT_EQ(idAt(heavy), stoppedAt());
    // Remembered to show later that adding a feature does not move the run.
    const UInt32 resume = position().resumeFilePos;

    // without the suggest right nothing happens
    gSettings.currentUser.iRights = RIGHT_CONFORM;
    hostTesting::clearEvents();
    cmd_quillmarsh_conform_add(L"");
    EXPECT_FALSE(opened(CONFORMCOMMANDS_DIALOGID_Suggest));
    EXPECT_EQ(0, count(SCAN_STAT_ADDED));

    // cancelled: nothing filed
    gSettings.currentUser.iRights = RIGHT_CONFORM | RIGHT_SUGGEST;
    // The step is queued before the key-in because the prompt is modal: the key-in does not return
    // until something has closed the dialog.
    hostTesting::pushModalStep(CONFORMCOMMANDS_DIALOGID_Suggest, [](MSDialog*) {
        hostTesting::closeDialog(CONFORMCOMMANDS_DIALOGID_Suggest, ACTIONBUTTON_CANCEL);
    });
    cmd_quillmarsh_conform_add(L"");
    EXPECT_EQ(0, count(SCAN_STAT_ADDED));
    EXPECT_FALSE(gSettings.conformRun.bFeaturesAdded);

    // the prompt shows the suggestion; OK files it under the user, model and table
    std::wstring shownName, shownTable;
    hostTesting::pushModalStep(CONFORMCOMMANDS_DIALOGID_Suggest, [&](MSDialog*) {
        // The proposed name and table are read before the name is overwritten, as they are the
        // only view of what the prompt offered.
        hostTesting::getItemValue(&shownName, CONFORMCOMMANDS_DIALOGID_Suggest, RTYPE_Text,
                                  CONFORMCOMMANDS_ITEM_SuggestName);
        hostTesting::getItemValue(&shownTable, CONFORMCOMMANDS_DIALOGID_Suggest, RTYPE_Text,
                                  CONFORMCOMMANDS_ITEM_SuggestLocation);
        hostTesting::setItemValue(CONFORMCOMMANDS_DIALOGID_Suggest, RTYPE_Text, CONFORMCOMMANDS_ITEM_SuggestName,
                                  L"Heavy kerb");
        hostTesting::closeDialog(CONFORMCOMMANDS_DIALOGID_Suggest, ACTIONBUTTON_OK);
    });
    cmd_quillmarsh_conform_add(L"");
    EXPECT_FALSE(shownName.empty());
    // The suggestion is filed under ROADS, the first table, and not under BUILDINGS, the last one,
    // where ignore lists go.
    EXPECT_EQ(L"ROADS", shownTable);
    EXPECT_EQ(L"Feature added to table:\n 'Heavy kerb'\n\nPress <Next> to continue", message());
    EXPECT_EQ(1, count(SCAN_STAT_ADDED));
    EXPECT_TRUE(gSettings.conformRun.bFeaturesAdded);
    const QXLIB_SYMBOLOGYFEATURE* filed =
        feature_getById(gSettings.featureForest, ExampleStandardRun::featureId("Heavy kerb"));
    ASSERT_NE(nullptr, filed);
    ASSERT_NE(nullptr, filed->pParent);
    EXPECT_STREQ("ROADS", filed->pParent->dialog.cNameA) << "under the first table's group";
    EXPECT_EQ(4u, filed->dialog.required.iWeight) << "made from the element";
    EXPECT_EQ(0u, stoppedAt()) << "the stop is done with";
    // The stop is cleared but the resume position is not, so the next key-in carries on behind
    // heavy instead of beginning a new run.
    EXPECT_EQ(resume, position().resumeFilePos);

    // the candidates rebuilt with it are kept while the run waits: the forest is not theirs
    const QXLIB_FLATFEATURE* candidate = flatList_getMemberById(gSettings.conformRun.candidateList, filed->iId);
    ASSERT_NE(nullptr, candidate);
    QXLIB_SYMBOLOGYFEATURE* renamed = feature_getById(gSettings.featureForest, filed->iId);
    std::strcpy(renamed->dialog.cNameA, "Renamed");
    EXPECT_STREQ("Heavy kerb", candidate->dialog->cNameA);
    std::strcpy(renamed->dialog.cNameA, "Heavy kerb");

    // the new feature now matches heavy2: the run goes past it
    cmd_quillmarsh_conform_next(L"");
    // The remaining stops shrink from shape and heavy2 to shape alone, because the filed feature
    // carries weight 4 from heavy and heavy2 matches it. The next key-in then reaches the end.
    EXPECT_EQ(idAt(shape), stoppedAt());
    cmd_quillmarsh_conform_next(L"");
    EXPECT_EQ(0u, stoppedAt());
}

TEST_F(RunControl, MatchStartsALocateToolThatResetRestarts)
{
    cmd_quillmarsh_conform_start(L"");
    // Ties the function to a command number so that it can be started through the input queue; the
    // pair with the null function ends the list. Sending only queues the command, and runQueue
    // carries it out.
    const MdlCommandNumber numbers[] = {{cmd_quillmarsh_conform_match, 0x03180B0000000000ULL}, {nullptr, 0}};
    mdlSystem_registerCommandNumbers(numbers);
    mdlInput_sendCommand(0x03180B0000000000ULL, L"", INPUTQ_EOQ, nullptr, true);
    hostTesting::runQueue();
    hostTesting::ToolRecord tool = hostTesting::tool();
    ASSERT_EQ(hostTesting::ToolRecord::Modify, tool.kind);
    EXPECT_FALSE(tool.allowLocked);
    EXPECT_TRUE(tool.hasPreLocate);
    EXPECT_FALSE(tool.searchMask.empty());

    // a located element matching no loaded feature: the tool goes on locating
    hostTesting::clearMessageBoxes();
    hostTesting::setCursor(shape);
    EXPECT_TRUE(hostTesting::dataPoint());
    // Shape is the element under the cursor and fits no loaded feature, so exactly one box is
    // expected and the data point leaves the tool active.
    EXPECT_EQ(1u, boxes(-97).size());
    EXPECT_TRUE(hostTesting::reset());
    // Asks the host again, because the record fetched earlier is a copy and would still show the
    // tool as it was before the reset.
    EXPECT_EQ(hostTesting::ToolRecord::Modify, hostTesting::tool().kind) << "restarted, not ended";
}

TEST_F(RunControl, ZoomTogglesAndShowsTheElementAgain)
{
    cmd_quillmarsh_conform_start(L"");
    ASSERT_EQ(idAt(heavy), stoppedAt());
    ASSERT_EQ(1, gSettings.dialog.conform.iZoomMode);
    // Stopping at heavy has selected it already. Emptying the selection first means that finding
    // it selected afterwards is the work of the zoom key-in.
    mdlSelect_freeAll();
    cmd_quillmarsh_conform_zoom(L"");
    EXPECT_EQ(0, gSettings.dialog.conform.iZoomMode);
    EXPECT_TRUE(mdlSelect_isElementSelected(heavy, model)) << "shown (and selected) again";
    cmd_quillmarsh_conform_zoom(L"");
    EXPECT_EQ(1, gSettings.dialog.conform.iZoomMode);

    // with the fence as the scan area, a fence too small to zoom to is reported
    MSElement tiny;
    // A closed square with sides of one unit, the first point repeated as the fifth, which is too
    // small an area to zoom to.
    DPoint3d  pts[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    mdlShape_create(&tiny, nullptr, pts, 5, 0);
    ASSERT_EQ(SUCCESS, mdlFence_fromShape(&tiny));
    gSettings.dialog.conform.iClipFence = 1;
    hostTesting::clearEvents();
    cmd_quillmarsh_conform_zoom(L"");
    EXPECT_EQ((std::vector<std::wstring>{L"Can not zoom to fence limits."}), messageCentre());
}

TEST_F(RunControl, FindBorderOpensTheBorderWindowOrSaysWhyNot)
{
    // The text names a table and a feature in it, joined by a dot. BUILDINGS exists but has no
    // Plot yet, which gives the message about the missing feature.
    gSettings.config.cBorderSheetsPlotShapeP = const_cast<TChar*>(TEXT("BUILDINGS.Plot"));
    cmd_quillmarsh_conform_findborder(L"");
    EXPECT_EQ((std::vector<std::wstring>{L"Scan border feature not found"}), boxes(-119));
    EXPECT_FALSE(opened(CONFORMCOMMANDS_DIALOGID_FindBorder));

    // a shape feature on FOO names the fixture's shape as the border
    auto plot = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::strcpy(plot->cNameA, "Plot");
    plot->iType = QXFEATURE_TYPE_Shape;
    // Both the element type and the level are switched on as checks, so the feature describes
    // shapes on FOO and not every shape in the model.
    plot->checks.iElmTypes[SHAPE_ELM] = 1;
    plot->checks.iLevel = 1;
    std::strcpy(plot->required.cLevelNameA, "FOO");
    ASSERT_NE(nullptr, feature_addNewUnderFeature(gSettings.featureForest, plot.get(), lastRoot(), 0));
    // Numbers the features again now that the forest has a new member, before the key-in looks for
    // it.
    featureTable_addListIds(gSettings.featureForest);
    hostTesting::clearMessageBoxes();
    hostTesting::clearEvents();
    cmd_quillmarsh_conform_findborder(L"");
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_TRUE(opened(CONFORMCOMMANDS_DIALOGID_FindBorder));
    // Opening the window is only half of it: the tool is queued as a command and not run within
    // the key-in, so the test looks for the queued number.
    EXPECT_TRUE(queued(kFindBorderTool));
}

TEST_F(RunControl, OptionTogglesFlipBetweenZeroAndOne)
{
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    DICTIONARY_SETTINGS_PROMPTS& prompts = gSettings.dialog.prompts;
    // Each row pairs a key-in with a pointer to the field it should flip, so one loop covers
    // toggles that live in different settings structures.
    struct Case
    {
        const char* what;
        void (*command)(const MSWChar*);
        Int32*      field;
    } cases[] = {
        {"autofixtagvalues", cmd_quillmarsh_conform_autofixtagvalues, &conform.iAutoFixTagValues},
        {"prompt cellsettings", cmd_quillmarsh_conform_prompt_cellsettings, &conform.display.iPromptCellSettings},
        {"prompt colourtable", cmd_quillmarsh_conform_prompt_colourtable, &prompts.enabled.iColourTableChanged},
        {"prompt dropcell", cmd_quillmarsh_conform_prompt_dropcell, &prompts.enabled.iDropCell},
        {"mldimrepair", cmd_quillmarsh_conform_mldimrepair, &conform.iAttemptMultiLineDimRepair},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        *c.field = 5;   // any value but 0 counts as on
        // The field goes from 5 to 0 and then to 1. A toggle that merely inverted bits or
        // subtracted would not give these values, and the old 5 is not restored.
        c.command(L"");
        EXPECT_EQ(0, *c.field);
        c.command(L"");
        EXPECT_EQ(1, *c.field);
    }
    // Kept out of the table because this field is a bool and the table holds Int32 pointers. One
    // flip from false to true is checked.
    conform.display.biPromptDuplicateCellLibs = false;
    cmd_quillmarsh_conform_prompt_duplicatecells(L"");
    EXPECT_TRUE(conform.display.biPromptDuplicateCellLibs);
}

TEST_F(RunControl, SwitchingMultiLineDimensionRepairOnWarns)
{
    gSettings.dialog.conform.iAttemptMultiLineDimRepair = 0;
    cmd_quillmarsh_conform_mldimrepair(L"");
    cmd_quillmarsh_conform_mldimrepair(L"");   // off again: no warning
    const std::vector<std::wstring> warned = boxes(-120);
    // Two key-ins and one box: the warning belongs to switching on. The size is asserted first
    // because the lines below read the first entry.
    ASSERT_EQ(1u, warned.size());
    EXPECT_TRUE(beginsWith(warned[0], L"WARNING: The current Bentley API for repairing multi-line dimensions has "
                                      L"been shown to be unstable"));
    EXPECT_TRUE(endsWith(warned[0], L"this option should be disabled from the Conform Options menu."));
}

TEST_F(RunControl, DisplayPreviewFlipsThePreviewPage)
{
    // A reference to the setting itself, so the checks below read what the key-in has just
    // written.
    bool& preview = gSettings.dialog.conform.display.iDisplayPreview;
    preview = true;
    cmd_quillmarsh_dialog_displaypreview(L"");
    EXPECT_FALSE(preview);
    cmd_quillmarsh_dialog_displaypreview(L"");
    EXPECT_TRUE(preview);
}

TEST_F(RunControl, LevelsStoresTheChosenListAndStartsAfresh)
{
    cmd_quillmarsh_conform_start(L"");
    // Makes sure there is a position to lose; otherwise the 0 expected after the levels key-in
    // would prove nothing.
    ASSERT_NE(0u, position().resumeFilePos);
    hostTesting::pushModalStep(DIALOGID_LevelNames, [](MSDialog*) {
        DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
        // The step plays the part of the picker: it frees the previous list, stores the new names
        // and closes with OK. The key-in then copies the text into the conform settings.
        qxStringDynamic_freeW(&p.pLevelNames);
        qxStringDynamic_addW(&p.pLevelNames, L"KERB,FOO");
        hostTesting::closeDialog(DIALOGID_LevelNames, ACTIONBUTTON_OK);
    });
    cmd_quillmarsh_conform_levels(L"");
    EXPECT_STREQ("KERB,FOO", gSettings.dialog.conform.cLevelDescrA);
    // A changed level list makes the old position meaningless, so the run goes back to its initial
    // state and waits for a start.
    EXPECT_EQ(0u, position().resumeFilePos);
    EXPECT_TRUE(beginsWith(message(), L"Press <Start> to begin.")) << message();

    // the next run keeps to those levels
    cmd_quillmarsh_conform_start(L"");
    EXPECT_EQ(idAt(heavy), stoppedAt());
    cmd_quillmarsh_conform_next(L"");
    EXPECT_EQ(idAt(shape), stoppedAt());

    // cancelled: the list stays
    cmd_quillmarsh_conform_levels(L"");
    EXPECT_STREQ("KERB,FOO", gSettings.dialog.conform.cLevelDescrA);
}

// The dialog's "All" stores level codes (Default is code 0, the test's levels 10-14, none of
// them its id): a run over that text checks what a run over "<ALL>" checks.
TEST_F(RunControl, AllLevelsFromEitherKeyInChecksEveryElement)
{
    // An element on the default level, the one that would be missed if code 0 in the level text
    // were not understood. It is added last and so is the last stop.
    const UInt32 onDefault = addLine(LEVEL_DEFAULT_LEVEL_ID, 3, 4);
    // Starts a run and returns the ids of its stops in order. The limit of 20 makes a run that
    // never reaches its end fail the comparison instead of looping for ever.
    auto walk = [] {
        std::vector<UInt64> stops;
        cmd_quillmarsh_conform_start(L"");
        while (stoppedAt() && stops.size() < 20)
        {
            stops.push_back(stoppedAt());
            cmd_quillmarsh_conform_next(L"");
        }
        return stops;
    };
    std::strcpy(gSettings.dialog.conform.cLevelDescrA, "<ALL>");
    const std::vector<UInt64> all = walk();
    ASSERT_EQ((std::vector<UInt64>{idAt(heavy), idAt(shape), idAt(heavy2), idAt(onDefault)}), all);

    // The two ways of arriving at the list of all levels. The lambdas capture nothing, which is
    // what allows them to be stored as plain function pointers.
    struct Way
    {
        const char* what;
        void (*choose)();
    } ways[] = {
        {"the single key-in", [] {
             mdlDialog_closeCommandQueue(conformDialog_get());
             cmd_quillmarsh_conform_single(L"");
         }},
        {"the scan area's default levels", [] {
             cmd_quillmarsh_conform_scanarea(L"");
             MSDialog* area = mdlDialog_find(CONFORMCOMMANDS_DIALOGID_ScanArea, nullptr);
             ASSERT_NE(nullptr, area);
             // The item message is built by hand and given to the hook directly, as if the user
             // had changed the option button; reallyChanged marks it as a real change of state.
             DialogItemMessage m = qmtest::itemMessage(area, RTYPE_OptionButton, CONFORMOPTIONS_ITEM_DefaultLevels,
                                                       DITEM_MESSAGE_STATECHANGED);
             m.u.stateChanged.reallyChanged = true;
             conformHooks_items(&m);
         }},
    };
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.what);
        // Set back for each way, so that the codes found afterwards were written by this way and
        // not left over from the one before.
        std::strcpy(gSettings.dialog.conform.cLevelDescrA, "<ALL>");
        gSettings.dialog.conform.iDefaultLevelMode = 1;
        way.choose();
        // An assertion that fails inside the lambda only leaves the lambda, so the dialog is
        // checked here again before the walk uses it.
        ASSERT_NE(nullptr, conformDialog_get());
        EXPECT_STREQ("0,10-14", gSettings.dialog.conform.cLevelDescrA);
        // The walk has to give the same four stops as the one over \"<ALL>\", in the same order:
        // the text is different but the elements checked are not.
        EXPECT_EQ(all, walk());
    }
}

TEST_F(RunControl, ScanAreaAndDifferencesWindowsOpen)
{
    cmd_quillmarsh_conform_scanarea(L"");
    MSDialog* area = mdlDialog_find(CONFORMCOMMANDS_DIALOGID_ScanArea, nullptr);
    ASSERT_NE(nullptr, area);
    // Cleared between the two key-ins, so that an opening recorded below could only come from the
    // second. The same window pointer confirms that no new one took its place.
    hostTesting::clearEvents();
    cmd_quillmarsh_conform_scanarea(L"");
    EXPECT_EQ(area, mdlDialog_find(CONFORMCOMMANDS_DIALOGID_ScanArea, nullptr));
    EXPECT_FALSE(opened(CONFORMCOMMANDS_DIALOGID_ScanArea)) << "brought to the front, not opened twice";
    std::wstring border;
    EXPECT_TRUE(hostTesting::getItemValue(&border, CONFORMCOMMANDS_DIALOGID_ScanArea, RTYPE_Text,
                                          CONFORMOPTIONS_ITEM_BorderName));
    EXPECT_EQ(L"<Disabled>", border) << "its items were brought up to date";

    cmd_quillmarsh_conform_showdiffs(L"");
    EXPECT_NE(nullptr, mdlDialog_find(CONFORMDIALOG_ID_Differences, nullptr));
}

TEST_F(RunControl, TheQuietResumeStepMovesOnWithoutShowing)
{
    cmd_quillmarsh_conform_start(L"");
    ASSERT_EQ(idAt(heavy), stoppedAt());
    mdlSelect_freeAll();
    // The quiet flag is global and is not expected to clear itself, so it is set for this one step
    // and taken back straight after. Left on, it would also keep the later step from showing
    // heavy2.
    gSettings.conformRun.bQuietFind = true;
    conformCommands_findNext();
    gSettings.conformRun.bQuietFind = false;
    EXPECT_EQ(idAt(shape), stoppedAt());
    EXPECT_FALSE(mdlSelect_isElementSelected(shape, model)) << "not shown";

    // The same call without the flag moves on to heavy2 and selects it, which shows that the flag
    // alone decided whether shape was shown.
    conformCommands_findNext();
    EXPECT_EQ(idAt(heavy2), stoppedAt());
    EXPECT_TRUE(mdlSelect_isElementSelected(heavy2, model));
}

TEST_F(RunControl, TheElementCommandsOpeningStep)
{
    // The step goes on only with both a dialog and a stop. The selection is emptied only if it
    // goes on, the command asks for it and the scan is not over a selection set; the last three
    // rows change one of these at a time.
    struct Case
    {
        const char* what;
        bool        dialog, stopped, clearSelection;
        Int32       selectionSet;
        bool        goesOn, selectionKept;
    } cases[] = {
        {"no dialog", false, true, true, 0, false, true},
        {"no stop", true, false, true, 0, false, true},
        {"the selection emptied", true, true, true, 0, true, false},
        {"a selection-set scan keeps it", true, true, true, 1, true, true},
        {"a command that keeps it", true, true, false, 0, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (!conformDialog_get())
        {
            ASSERT_NE(nullptr, mdlDialog_open(0, CONFORMDIALOG_ID));
        }
        // The run itself is started over the whole model. The row's own value is set only after
        // the start, so that it affects the opening step and not which elements the run finds.
        gSettings.dialog.conform.iSelectionSet = 0;
        cmd_quillmarsh_conform_start(L"");
        // Clearing the file position of the unmatched element is enough to count as no stop, even
        // though the other fields of the position are left alone.
        if (!c.stopped)
            gSettings.conformRun.position.unmatchedFilePos = 0;
        if (!c.dialog)
            mdlDialog_closeCommandQueue(conformDialog_get());
        // Selected after the run has started, as an element of its own apart from the stop, so
        // whether it is still selected shows what the opening step did to the selection.
        mdlSelect_addElement(centreLine, model, false);
        gSettings.dialog.conform.iSelectionSet = c.selectionSet;
        gSettings.dialog.conform.iZoomMode = 0;
        EXPECT_EQ(c.goesOn, conformCommands_beginElementCommand(c.clearSelection));
        EXPECT_EQ(c.selectionKept, mdlSelect_isElementSelected(centreLine, model));
        // Holds in all five rows: the zoom mode is brought up to date even when the step then
        // refuses to go on.
        EXPECT_EQ(1, gSettings.dialog.conform.iZoomMode) << "from bZoom";
    }
    gSettings.dialog.conform.iSelectionSet = 0;
    if (!conformDialog_get())
    {
        ASSERT_NE(nullptr, mdlDialog_open(0, CONFORMDIALOG_ID));
    }

    // the closing step ends with the host's default command
    hostTesting::clearEvents();
    conformCommands_endElementCommand();
    // Asserted first because back() may not be called on an empty list. Looking at the last event
    // checks that nothing else follows the default command.
    ASSERT_FALSE(hostTesting::events().empty());
    EXPECT_EQ(L"choose element", hostTesting::events().back().text);
}

} // namespace runctltest
