// The identify, add and match tools driven as the user does: a data point on an element
// (or on the selection set) with the feature table editor open.
#include "common/locateToolsFixture.h"
#include "mdlSystem.h"
#include "toolsLocate.h"
#include "viewRep.h"

namespace locatetools {

// Drives the identify, add and match tools through a simulated cursor and data point, then checks
// the message boxes, the message centre, the selected rows and the feature forest. Some tests
// start a tool and pick an element, while others call toolsLocate_matchElement directly with a
// locate mode set by hand. Both ways share gSettings, so the mode and the selected rows have to be
// set before the element is handed over. The host's event and box logs keep growing, and a test
// clears them where it has to count what one step produced.
class MatchTools : public Tools
{
protected:
    // Level NEW, on which the suggestion case of the identify test draws. It is zero until SetUp
    // has created the level.
    LevelId proposals = 0;

    void SetUp() override
    {
        Tools::SetUp();
        // A fatal assertion inside the base SetUp leaves that function alone, so the failure has
        // to be asked for here before the model is used.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"NEW", 14, &proposals));
    }
    // a data point of the tool on the element; false when nothing was located
    static bool pick(UInt32 pos)
    {
        // The data point takes no element as an argument, so the cursor has to stand on the
        // element's file position first.
        hostTesting::setCursor(pos);
        return hostTesting::dataPoint();
    }
};

// Each case draws one line, starts identify and picks the line. The message and the selected rows
// then have to fit the state of the matching feature: shown, hidden, a suggestion, or missing
// altogether.
TEST_F(MatchTools, IdentifySelectsTheMatchingRowOrSaysWhyItCannot)
{
    // Proposal gets level NEW and colour 5, the same values the third case draws with, so that the
    // line of that case finds its match among the suggestions.
    Feature* suggestions = forest->table("Suggested_Features");
    roadsandbuildings::linear(suggestions, "Proposal", "NEW", 5, 2, nullptr);
    forest->renumber();
    featureTable_initialise();
    struct Case
    {
        const char*  what;
        LevelId*     level;
        UInt32       colour;
        const char*  hide;       // a feature hidden from a user without the edit right
        std::wstring brief;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"a kerb line", &kerb, 3, nullptr, L"Feature: 'ROADS.Kerbs.Kerb'", {"Kerb"}},
        {"its feature hidden", &kerb, 3, "Kerb", L"The matching feature is hidden by the CAD administrator.", {}},
        {"a suggestion only", &proposals, 5, "Proposal",
         L"The matching feature is currently in the Suggestion List and can not be shown.", {}},
        {"no feature", &text, 7, nullptr,
         L"This element does not match any of the features in the currently loaded Feature Tables.", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Proposal is hidden too, yet its case still expects the Suggestion List text. Being a
        // suggestion therefore takes precedence over being hidden when the message is chosen.
        if (c.hide)
        {
            find(c.hide)->iFlags |= QXFEATURE_FLAG_HiddenInDraftAndConform;
            // Dropping the edit right is what makes the hidden flag count for this user. The table
            // is initialised again once both changes are made.
            gSettings.currentUser.iRights = 0;
            featureTable_initialise();
        }
        // With no row selected beforehand, a row found selected after the pick must have been
        // selected by identify.
        select({});
        const UInt32 line = addLine(*c.level, c.colour, 2);
        ASSERT_EQ(0, toolsLocate_identify());
        EXPECT_EQ(hostTesting::ToolRecord::Modify, hostTesting::tool().kind);
        // The log is cleared between the tool's start and the pick, so the one message counted
        // below comes from the pick.
        hostTesting::clearEvents();
        ASSERT_TRUE(pick(line));
        const auto shown = messageCentre();
        ASSERT_EQ(1u, shown.size());
        EXPECT_EQ(c.brief, shown[0].text);
        EXPECT_EQ(OUTPUTMESSAGE_PRIORITY_Warning, int(shown[0].number));
        EXPECT_EQ(2, shown[0].value);
        EXPECT_EQ(c.rows, selectedNames());
        if (c.hide)
        {
            // The flag and the right are put back for the next case. A failed ASSERT above leaves
            // the whole test, so no later case can run with them still changed.
            find(c.hide)->iFlags &= ~QXFEATURE_FLAG_HiddenInDraftAndConform;
            gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
            featureTable_initialise();
        }
    }
    // The refusals belong in the message centre; none of the four cases may stop the user with a
    // box.
    EXPECT_TRUE(boxes(MSGBOX_OK_97).empty());
}

TEST_F(MatchTools, IdentifyShowsTheFeaturesDescriptionBelowItsName)
{
    const UInt32 line = addLine(kerb, 3, 2);
    toolsLocate_identify();
    ASSERT_TRUE(pick(line));
    const auto shown = messageCentre();
    ASSERT_EQ(1u, shown.size());
    // a name shorter than 30 characters is padded before the description's line
    EXPECT_EQ(0u, shown[0].detail.find(L"Feature: 'ROADS.Kerbs.Kerb'" + std::wstring(26, L' ') + L"\n"));
    // The name line has 27 characters, followed by 26 blanks and a newline, 54 in all, so a detail
    // longer than this bound also holds text of the description.
    EXPECT_GT(shown[0].detail.size(), 28u + 26u + 1u);
}

// Without a selected row the add tool has no place for the new feature and asks first. Cancel has
// to leave the forest as it was and return 32768, while OK adds exactly one feature and returns 0.
TEST_F(MatchTools, AddAsksForAnInsertionPointWithoutASelectedRow)
{
    const UInt32 line = addLine(kerb, 5, 1);   // matches no feature
    struct Case
    {
        const char* what;
        int         answer;
        int         added;
    };
    for (const Case& c : {Case{"Cancel", ACTIONBUTTON_CANCEL, 0}, Case{"OK", ACTIONBUTTON_OK, 1}})
    {
        SCOPED_TRACE(c.what);
        gSettings.dialog.feature.iLocateMode = TOOLSLOCATE_MODE_Add;
        select({});
        const int before = featureCount();
        // Boxes of the earlier case would otherwise stay in the list, and the second case would
        // count two questions instead of one.
        hostTesting::clearMessageBoxes();
        // The question is raised and answered inside the call, so the answer has to be waiting
        // before it.
        hostTesting::pushAnswer(c.answer);
        const int status = toolsLocate_matchElement(gSettings.featureForest, line, model, true);
        EXPECT_EQ(c.added ? 0 : 32768, status);
        const auto asked = boxes(MSGBOX_OKCANCEL_13);
        ASSERT_EQ(1u, asked.size());
        // A find result of 0 means the text begins with this sentence; the wording after the blank
        // line is left open.
        EXPECT_EQ(0u, asked[0].find(L"No feature is currently selected to define the insertion point.\n\n"));
        EXPECT_EQ(before + c.added, featureCount());
    }
}

// Two lines are added against the same selected row. The first has Kerb's symbology and gives a
// box but no feature; the second has colour 5 instead of 3, matches nothing and becomes a new
// feature.
TEST_F(MatchTools, AddMakesAnAutoNamedFeatureOrSaysTheElementMatches)
{
    gSettings.dialog.feature.iLocateMode = TOOLSLOCATE_MODE_Add;
    select({"Kerb"});
    const int before = featureCount();
    const UInt32 kerbLine = addLine(kerb, 3, 2);
    EXPECT_EQ(0, toolsLocate_matchElement(gSettings.featureForest, kerbLine, model, true));
    EXPECT_EQ(std::vector<std::wstring>{L"This element already matches feature:\n'ROADS.Kerbs.Kerb'"},
              boxes(MSGBOX_OK_97));
    EXPECT_EQ(before, featureCount());

    const UInt32 other = addLine(kerb, 5, 1);
    EXPECT_EQ(0, toolsLocate_matchElement(gSettings.featureForest, other, model, true));
    // This check is fatal because the lines below follow Kerb's pNext and would examine some other
    // feature if none had been added.
    ASSERT_EQ(before + 1, featureCount());
    // the new feature follows Kerb, carries the element's symbology and is shown selected
    Feature* added = find("Kerb")->pNext;
    ASSERT_NE(nullptr, added);
    // The flag matters beyond this test: matching an element into an auto-named feature replaces
    // its name, while a feature without the flag keeps it.
    EXPECT_NE(0u, added->iFlags & QXFEATURE_FLAG_AutoNamed);
    EXPECT_EQ(0u, added->iFlags & QXFEATURE_FLAG_Temporary);
    EXPECT_EQ(5u, added->dialog.required.iColour);
    EXPECT_STREQ("KERB", added->dialog.required.cLevelNameA);
    // The name is generated, so the selected row is compared with the feature's own name rather
    // than with a fixed text.
    EXPECT_EQ(std::vector<std::string>{added->dialog.cNameA}, selectedNames());
    EXPECT_TRUE(tableModified("ROADS"));
}

// The set holds 49 lines that match Kerb and one of colour 6 that does not, so a run over all 50
// adds one feature. A single matching element would raise a box, but in a set it has to pass
// without one.
TEST_F(MatchTools, AddOverASelectionSetShowsTheBarAndSkipsMatchingElementsSilently)
{
    // The selected row supplies the insertion point, so the tool has no reason to stop and ask.
    select({"Centre Line"});
    const int before = featureCount();
    // The matching lines start 2000 apart, from 0 to 96000, and the odd one follows at 200000, so
    // it is also the last element added to the set.
    for (int i = 0; i < 49; ++i)
        mdlSelect_addElement(addLine(kerb, 3, 2, 2000.0 * i), model, false);
    mdlSelect_addElement(addLine(kerb, 6, 1, 200000), model, false);
    gSettings.dialog.feature.iLocateMode = TOOLSLOCATE_MODE_Add;
    ASSERT_EQ(0, toolsLocate_locate());
    ASSERT_EQ(hostTesting::ToolRecord::Modify, hostTesting::tool().kind);
    ASSERT_TRUE(hostTesting::dataPointOnSelectionSet());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(before + 1, featureCount());
    std::vector<long> bar;
    std::wstring      opened;
    // The bar's events are told apart by their value: -1 opens it and carries the text, and -2
    // closes it. Both have to frame the others in the log.
    for (const hostTesting::HostEvent& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::CompletionBar)
        {
            bar.push_back(e.value);
            if (e.value == -1)
                opened = e.text;
        }
    // front and back on an empty vector are undefined, so the test has to stop here if no bar
    // event was logged.
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(-1, bar.front());
    EXPECT_EQ(-2, bar.back());
    EXPECT_EQ(L"Processing selection set... Press <RESET> to cancel", opened);
    // the run ends the tool
    EXPECT_EQ(hostTesting::ToolRecord::None, hostTesting::tool().kind);
}

// The three lines have colours 5, 6 and 7, none of which matches a feature, so an uninterrupted
// run would add three. Finding just one more shows that the run stopped.
TEST_F(MatchTools, ASmallSelectionSetHasNoBarAndTheAbortKeyStopsTheRun)
{
    select({"Centre Line"});
    const int before = featureCount();
    for (int i = 0; i < 3; ++i)
        mdlSelect_addElement(addLine(kerb, UInt32(5 + i), 1, 2000.0 * i), model, false);
    gSettings.dialog.feature.iLocateMode = TOOLSLOCATE_MODE_Add;
    toolsLocate_locate();
    // The whole run takes place inside the data point below, so the abort and the Yes to its
    // question both have to be set up beforehand.
    hostTesting::raiseAbort(true);
    hostTesting::pushAnswer(ACTIONBUTTON_YES);
    ASSERT_TRUE(hostTesting::dataPointOnSelectionSet());
    EXPECT_EQ(std::vector<std::wstring>{L"Abort processing?"}, boxes(MSGBOX_YESNO_121));
    EXPECT_EQ(before + 1, featureCount());   // the first element, then the answer stops it
    for (const hostTesting::HostEvent& e : hostTesting::events())
        EXPECT_NE(hostTesting::HostEvent::CompletionBar, e.kind);
}

TEST_F(MatchTools, MatchingIntoTheSelectedFeatureKeepsItsNameUnlessAutoNamed)
{
    // Mode 2 is the match mode: the element's symbology goes into the selected feature and no new
    // feature is made.
    gSettings.dialog.feature.iLocateMode = 2;
    const UInt32 line = addLine(kerb, 6, 1);   // matches no feature
    const UInt32 other = addLine(doors, 7, 1);

    select({"Kerbs"});
    // A group is refused through the message centre, not by a box, and the status is still 0, so a
    // caller can't tell the refusal from the return value.
    EXPECT_EQ(0, toolsLocate_matchElement(gSettings.featureForest, line, model, true));
    const auto shown = messageCentre();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(L"The currently selected feature is a group. Groups can not be used with the match tool.",
              shown[0].text);
    EXPECT_EQ(OUTPUTMESSAGE_PRIORITY_Temporary, int(shown[0].number));

    struct Case
    {
        const char* what;
        bool        autoNamed;
    };
    for (const Case& c : {Case{"named", false}, Case{"auto-named", true}})
    {
        SCOPED_TRACE(c.what);
        // Both runs work on the same feature. The second still finds it by name because the first
        // run, without the auto-named flag, has left the name alone.
        Feature* centre = find("Centre Line");
        ASSERT_NE(nullptr, centre);
        if (c.autoNamed)
            centre->iFlags |= QXFEATURE_FLAG_AutoNamed;
        featureTable_initialise();
        select({"Centre Line"});
        // The checks are remembered so that the test can tell a change of the required colour from
        // a change of whether colour is checked at all.
        const int checksBefore = centre->dialog.checks.iColour;
        // the second run's element must not match what the first made of the feature
        EXPECT_EQ(0, toolsLocate_matchElement(gSettings.featureForest, c.autoNamed ? other : line, model, true));
        // a line onto a linear feature: only the required values change
        EXPECT_EQ(c.autoNamed ? 7u : 6u, centre->dialog.required.iColour);
        EXPECT_STREQ(c.autoNamed ? "DOORS" : "KERB", centre->dialog.required.cLevelNameA);
        EXPECT_EQ(checksBefore, centre->dialog.checks.iColour);
        if (c.autoNamed)
        {
            EXPECT_STRNE("Centre Line", centre->dialog.cNameA);
            EXPECT_NE('\0', centre->dialog.cNameA[0]);
        }
        else
            EXPECT_STREQ("Centre Line", centre->dialog.cNameA);
    }
}

// The add mode starts its tool directly, while identify and find are passed on as queued commands.
// An unknown mode such as 7 becomes Find, mode 3, and so does add when there is no feature list.
TEST_F(MatchTools, LocateStartsTheToolOfItsModeAndFallsBackToFind)
{
    struct Case
    {
        const char* what;
        int         mode;
        bool        editorOpen;
        hostTesting::ToolRecord::Kind tool;
        std::vector<UInt64> queued;
        int         modeAfter;
    };
    const Case cases[] = {
        {"identify", TOOLSLOCATE_MODE_Identify, true, hostTesting::ToolRecord::None, {TOOLSLOCATE_CMD_Identify}, 0},
        {"add", TOOLSLOCATE_MODE_Add, true, hostTesting::ToolRecord::Modify, {}, 1},
        {"other", 7, true, hostTesting::ToolRecord::None, {TOOLSLOCATE_CMD_Find}, 3},
        {"add without a list", TOOLSLOCATE_MODE_Add, false, hostTesting::ToolRecord::None, {}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // This case has to stay last, since nothing opens the editor again. The list model is
        // taken off the list box before it is destroyed, so the box doesn't point at freed rows
        // while the window closes.
        if (!c.editorOpen)
            if (MSDialog* editor = fteDialog_getDBP())
            {
                RawItemHdr* list = fteDialog_getListBoxP();
                if (ListModel* shown = mdlDialog_listBoxGetListModelP(list))
                {
                    mdlDialog_listBoxSetListModelP(list, nullptr, 1);
                    mdlListModel_destroy(shown, true);
                }
                mdlWindow_close(editor, 0);
            }
        // Ends the tool a previous case may have left running, so the tool record read below
        // belongs to this case.
        mdlState_startDefaultCommand();
        hostTesting::clearEvents();
        gSettings.dialog.feature.iLocateMode = c.mode;
        EXPECT_EQ(0, toolsLocate_locate());
        EXPECT_EQ(c.tool, hostTesting::tool().kind);
        EXPECT_EQ(c.queued, queued());
        EXPECT_EQ(c.modeAfter, gSettings.dialog.feature.iLocateMode);
        if (c.tool == hostTesting::ToolRecord::Modify)
        {
            const hostTesting::ToolRecord tool = hostTesting::tool();
            // The watermark mode expects 14 types from the same locate command, so the size of the
            // mask tells the two searches apart.
            EXPECT_EQ(21u, tool.searchMask.size());
            EXPECT_FALSE(tool.allowLocked);
            EXPECT_TRUE(tool.hasPreLocate);
        }
    }
    // without a list the View Report dialog is not open here, so nothing is said
    EXPECT_TRUE(boxes(MSGBOX_OK_97).empty());
}

} // namespace locatetools

namespace locatetools {

// With this option on, one identify pick also makes the feature active for drafting: its name, id
// and key-in are all copied, and they have to come from the same feature.
TEST_F(MatchTools, IdentifyWithDraftingOnDraftsWithTheFeature)
{
    gSettings.dialog.tools.iDraftOnIdentify = 1;
    const UInt32 line = addLine(kerb, 3, 2);
    toolsLocate_identify();
    ASSERT_TRUE(pick(line));
    EXPECT_STREQ("Kerb", gSettings.dialog.draft.cActiveFeatureNameA);
    EXPECT_EQ(find("Kerb")->iId, gSettings.dialog.draft.iActiveFeatureID);
    EXPECT_STREQ(find("Kerb")->dialog.cKeyinA, gSettings.dialog.draft.cActiveKeyinA);
}

// The refusal is silent while no dialog is there to explain it to, and a box appears once the View
// Report is open. In both halves the mode falls back and no tool starts.
TEST_F(MatchTools, WithoutAFeatureListOnlyTheViewReportIsToldTheToolIsNotThere)
{
    if (MSDialog* editor = fteDialog_getDBP())
    {
        RawItemHdr* list = fteDialog_getListBoxP();
        if (ListModel* shown = mdlDialog_listBoxGetListModelP(list))
        {
            mdlDialog_listBoxSetListModelP(list, nullptr, 1);
            mdlListModel_destroy(shown, true);
        }
        mdlWindow_close(editor, 0);
    }
    EXPECT_EQ(0, toolsLocate_identify());
    EXPECT_TRUE(boxes(MSGBOX_OK_97).empty());
    EXPECT_EQ(TOOLSLOCATE_MODE_Find, gSettings.dialog.feature.iLocateMode);

    MSDialog* report = mdlDialog_open(0, VIEWREP_DIALOG_ID);
    ASSERT_NE(nullptr, report);
    // The return value is 0 here as well, so the box and the missing tool are what show the
    // refusal.
    EXPECT_EQ(0, toolsLocate_identify());
    EXPECT_EQ(std::vector<std::wstring>{L"This command is not yet supported."}, boxes(MSGBOX_OK_97));
    EXPECT_EQ(hostTesting::ToolRecord::None, hostTesting::tool().kind);
    mdlWindow_close(report, 0);
}

// Watermark mode goes through the same command as the other modes but searches for cells, so a
// data point on a plain line has to find nothing.
TEST_F(MatchTools, TheWatermarkModeLocatesUnlockedCellsOnly)
{
    gSettings.dialog.feature.iLocateMode = TOOLSLOCATE_MODE_Watermark;
    ASSERT_EQ(0, toolsLocate_locate());
    const hostTesting::ToolRecord tool = hostTesting::tool();
    ASSERT_EQ(hostTesting::ToolRecord::Modify, tool.kind);
    // the shared-cell entry is cleared: 14 of the 15 cell-search types
    EXPECT_EQ(14u, tool.searchMask.size());
    EXPECT_EQ(CELL_HEADER_ELM, tool.searchMask.front());
    EXPECT_FALSE(tool.allowLocked);
    EXPECT_TRUE(tool.hasPreLocate);
    // a line is not a cell
    hostTesting::setCursor(addLine(kerb, 3, 2));
    EXPECT_FALSE(hostTesting::dataPoint());
}

// Both key-ins store their mode first and then queue the shared locate command, which reads the
// mode when it runs.
TEST_F(MatchTools, FindAndAddQueueTheLocateTool)
{
    struct Case
    {
        int (*keyin)();
        int mode;
    };
    for (const Case& c : {Case{toolsLocate_find, TOOLSLOCATE_MODE_Find}, Case{toolsLocate_add, TOOLSLOCATE_MODE_Add}})
    {
        SCOPED_TRACE(c.mode);
        hostTesting::clearEvents();
        EXPECT_EQ(0, c.keyin());
        EXPECT_EQ(c.mode, gSettings.dialog.feature.iLocateMode);
        EXPECT_EQ(std::vector<UInt64>{TOOLSLOCATE_CMD_Locate}, queued());
    }
}

} // namespace locatetools
