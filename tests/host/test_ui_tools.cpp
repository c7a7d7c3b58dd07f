// The active tool: primitive and modify commands, what a data point locates (search mask,
// locked elements, pre-locate filter), resets and the default command.
#include "host/testing.h"
#include "host/testingTool.h"
#include "mdlInput.h"
#include "mdlLocate.h"
#include "mdlResource.h"
#include "mdlState.h"
#include "test_dgn_fixture.h"

using namespace dgntest;

namespace {

// Drives the active tool of the host the way a user would: a test starts a primitive or modify
// command, puts the cursor on an element by its position in the file, sends data points, resets or
// moves, and reads what happened. The tool functions are plain functions called by the host, so
// they leave their results in global records, which are cleared before use. Locate limits are set
// after a command starts, because initialising the locate clears them.
struct ToolCalls
{
    int    points = 0, resets = 0;
    UInt32 locatedPos = 0;
    int    filterCalls = 0, filterAction = 0;
    int    filterAnswer = LOCATE_ELEMENT_ACCEPT;
};
ToolCalls gToolCalls;

// Counts the point and asks the host for the element it located. Modify and primitive commands
// both use it; the test for a primitive checks the count and not the position.
void toolAccept(DPoint3d*, int)
{
    ++gToolCalls.points;
    mdlLocate_getCurrElement(&gToolCalls.locatedPos, nullptr);
}
void toolReset() { ++gToolCalls.resets; }
// Answers with what the case has chosen; the default accepts, so a test that says nothing about
// the filter is not limited by it.
int  toolFilter(int action, MSElement*, DgnModelRefP, UInt32, DPoint3d*, int)
{
    ++gToolCalls.filterCalls;
    gToolCalls.filterAction = action;
    return gToolCalls.filterAnswer;
}

// Adds a line, the same line locked, and a cell to the file, and keeps their positions for placing
// the cursor. The tool and the cursor are host state that would outlast a test, so TearDown starts
// the default command and clears the cursor before the file goes.
class HostTools : public DgnFixture
{
public:
    UInt32 line = 0, lockedLine = 0, cell = 0;

protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        gToolCalls = {};
        MSElement el;
        DPoint3d  pts[2] = {{0, 0, 0}, {1, 1, 0}};
        mdlLine_create(&el, nullptr, pts);
        line = mdlElement_add(&el);
        // el still holds the line just added, so adding it again after the change gives a second
        // element that differs in being locked.
        const int locked = 1;
        mdlElement_setProperties(&el, nullptr, nullptr, nullptr, &locked, nullptr, nullptr, nullptr, nullptr);
        lockedLine = mdlElement_add(&el);
        DPoint3d o{0, 0, 0};
        mdlCell_create(&el, L"Door", &o, false);
        cell = mdlElement_add(&el);
    }
    void TearDown() override
    {
        mdlState_startDefaultCommand();
        hostTesting::setCursor(0);
        DgnFixture::TearDown();
    }

    // The locate initialisation clears mask, lock rule and filter, so callers set theirs after
    // this and not before.
    void startModify()
    {
        mdlState_startModifyCommand(toolReset, toolAccept, nullptr, nullptr, nullptr, 8, 27, false, 1);
        mdlLocate_init();
    }
};

TEST_F(HostTools, ADataPointReachesTheCommandOnlyWithALocatedElement)
{
    const int lineOnly[] = {3};
    struct Case
    {
        const char* what;
        // A member pointer, because the position belongs to the fixture object and is looked up
        // when the case runs.
        UInt32 HostTools::*cursor;
        bool   noLocked;
        bool   maskLines;
        int    filterAnswer;
        bool   accepted;
    } cases[] = {
        {"line, no limits", &HostTools::line, false, false, LOCATE_ELEMENT_ACCEPT, true},
        {"cell outside the mask", &HostTools::cell, false, true, LOCATE_ELEMENT_ACCEPT, false},
        {"line inside the mask", &HostTools::line, false, true, LOCATE_ELEMENT_ACCEPT, true},
        {"locked line, locked refused", &HostTools::lockedLine, true, false, LOCATE_ELEMENT_ACCEPT, false},
        {"locked line, locked allowed", &HostTools::lockedLine, false, false, LOCATE_ELEMENT_ACCEPT, true},
        {"filter rejects", &HostTools::line, false, false, LOCATE_ELEMENT_REJECT, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gToolCalls = {};
        gToolCalls.filterAnswer = c.filterAnswer;
        startModify();
        if (c.noLocked)
            mdlLocate_noElemNoLocked();
        if (c.maskLines)
            mdlLocate_setElemSearchMask(1, lineOnly);
        mdlLocate_setFunction(LOCATE_PRELOCATE, reinterpret_cast<void*>(toolFilter));
        hostTesting::setCursor(this->*c.cursor);
        EXPECT_EQ(c.accepted, hostTesting::dataPoint());
        EXPECT_EQ(c.accepted ? 1 : 0, gToolCalls.points);
        // A refused point does not reach toolAccept, so the position keeps the 0 set at the start
        // of the case.
        EXPECT_EQ(c.accepted ? this->*c.cursor : 0u, gToolCalls.locatedPos);
    }
    // The record was reset for each case, so the action is the one from the last case, where the
    // filter was asked and rejected.
    EXPECT_EQ(LOCATE_ACTION_Identify, gToolCalls.filterAction);
}

TEST_F(HostTools, NothingUnderTheCursorLocatesNothing)
{
    startModify();
    hostTesting::setCursor(0);
    EXPECT_FALSE(hostTesting::dataPoint());
    hostTesting::setCursor(9999);
    EXPECT_FALSE(hostTesting::dataPoint());
    EXPECT_EQ(0, gToolCalls.points);
    EXPECT_EQ(MDLERR_NOTFOUND, mdlLocate_getCurrElement(nullptr, nullptr));
}

TEST_F(HostTools, RestartForgetsTheLocatedElementAndKeepsTheCommand)
{
    startModify();
    hostTesting::setCursor(line);
    ASSERT_TRUE(hostTesting::dataPoint());
    mdlLocate_restart(false);
    EXPECT_EQ(MDLERR_NOTFOUND, mdlLocate_getCurrElement(nullptr, nullptr));
    EXPECT_EQ(hostTesting::ToolRecord::Modify, hostTesting::tool().kind);
    EXPECT_EQ(1, hostTesting::tool().restarts);
    // The cursor has not moved, so the same line is located afresh, which makes two accepted
    // points in all.
    EXPECT_TRUE(hostTesting::dataPoint());
    EXPECT_EQ(2, gToolCalls.points);
}

TEST_F(HostTools, APrimitiveTakesEveryPointWithoutLocating)
{
    mdlState_startPrimitive(toolAccept, toolReset, 2, 3);
    hostTesting::setCursor(0);
    EXPECT_TRUE(hostTesting::dataPoint());
    EXPECT_EQ(1, gToolCalls.points);
    const hostTesting::ToolRecord r = hostTesting::tool();
    EXPECT_EQ(hostTesting::ToolRecord::Primitive, r.kind);
    EXPECT_EQ(2, r.commandMessage);
    EXPECT_EQ(3, r.promptMessage);
}

// Message 9 is kept in list 7 and not in the command list, so a lookup that ignored the list id
// would give it a name.
const MessageListEntry kToolCommandNames[] = {{4, L"Delete Element"}, {5, L"Delete All"}};
const MessageListRsc   kToolCommandList = {kToolCommandNames, 2};
const MessageListEntry kToolOtherNames[] = {{9, L"A prompt"}};
const MessageListRsc   kToolOtherList = {kToolOtherNames, 1};
const MdlResourceEntry kToolEntries[] = {{RTYPE_MessageList, MESSAGELISTID_Commands, &kToolCommandList, 0},
                                         {RTYPE_MessageList, 7, &kToolOtherList, 0}};
const MdlResourceTable kToolResources = {kToolEntries, 2};

TEST_F(HostTools, TheCommandNameComesFromTheApplicationsCommandList)
{
    static MdlDescP app = hostTesting::attachApplication(L"TOOLSTEST", &kToolResources);
    hostTesting::setCurrentApplication(app);
    struct Case
    {
        bool         modify;
        int          message;
        std::wstring name;   // also what the command field shows; empty: nothing shown
    } cases[] = {
        {false, 4, L"Delete Element"},
        {true, 5, L"Delete All"},
        {false, 9, L""},   // only in another list
        {false, 0, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        hostTesting::clearEvents();
        if (c.modify)
            mdlState_startModifyCommand(toolReset, toolAccept, nullptr, nullptr, nullptr, c.message, 0, false, 1);
        else
            mdlState_startPrimitive(toolAccept, toolReset, c.message, 0);
        EXPECT_EQ(c.name, hostTesting::tool().commandName);
        std::vector<std::wstring> shown;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::Command)
                shown.push_back(e.text);
        // Comparing the whole list checks that a name is shown once and that a missing name shows
        // nothing, not an empty text.
        EXPECT_EQ(c.name.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.name}, shown);
    }
    // another application's command list is not this one's
    hostTesting::setCurrentApplication(nullptr);
    mdlState_startPrimitive(toolAccept, toolReset, 4, 0);
    EXPECT_EQ(L"", hostTesting::tool().commandName);
}

TEST_F(HostTools, ResetCallsTheCommandsResetOrStartsTheDefaultCommand)
{
    startModify();
    EXPECT_TRUE(hostTesting::reset());
    EXPECT_EQ(1, gToolCalls.resets);

    hostTesting::clearEvents();
    // A null reset function leaves the host to end the command, which it does by starting the
    // default command.
    mdlState_startPrimitive(toolAccept, nullptr, 0, 0);
    EXPECT_TRUE(hostTesting::reset());
    EXPECT_EQ(hostTesting::ToolRecord::None, hostTesting::tool().kind);
    ASSERT_FALSE(hostTesting::events().empty());
    EXPECT_EQ(L"choose element", hostTesting::events().back().text);

    EXPECT_FALSE(hostTesting::reset());
    EXPECT_FALSE(hostTesting::dataPoint());
}

TEST_F(HostTools, LocateSettingsAreRecordedAndInitClearsThem)
{
    startModify();
    const int types[] = {2, 35, 0};
    // The count of 3 takes in the closing 0, which ends the list and is not kept as a type: the
    // record holds 2 and 35.
    EXPECT_EQ(SUCCESS, mdlLocate_setElemSearchMask(3, types));
    mdlLocate_noElemNoLocked();
    EXPECT_EQ(SUCCESS, mdlLocate_setFunction(LOCATE_PRELOCATE, reinterpret_cast<void*>(toolFilter)));
    hostTesting::ToolRecord r = hostTesting::tool();
    EXPECT_EQ((std::vector<int>{2, 35}), r.searchMask);
    EXPECT_FALSE(r.allowLocked);
    EXPECT_TRUE(r.hasPreLocate);
    EXPECT_EQ(MDLERR_BADARG, mdlLocate_setElemSearchMask(1, nullptr));
    EXPECT_EQ(MDLERR_BADARG, mdlLocate_setFunction(99, nullptr));

    mdlLocate_init();
    r = hostTesting::tool();
    EXPECT_TRUE(r.searchMask.empty());
    EXPECT_TRUE(r.allowLocked);
    EXPECT_FALSE(r.hasPreLocate);
}

// Gets an entry each time the command starts, so its size tells how often the command was run.
std::vector<std::wstring> gRestartedTexts;
void restartingReset() { mdlState_restartCurrentCommand(); }
// Works as a command handler: notes its text and starts a tool whose reset restarts the current
// command, so a reset leads back here with the same text.
void startsRestartingTool(const MSWChar* unparsed)
{
    gRestartedTexts.push_back(unparsed);
    mdlState_startModifyCommand(restartingReset, toolAccept, nullptr, nullptr, nullptr, 0, 0, false, 1);
    mdlLocate_init();
}

TEST_F(HostTools, RestartRunsTheStartingCommandAgainWithItsText)
{
    constexpr UInt64 kNumber = 0x0307000000000000ULL;
    MdlDescP app = hostTesting::attachApplication(L"RESTARTS", nullptr);
    // The null entry ends the table, as no count is passed.
    const MdlCommandNumber numbers[] = {{startsRestartingTool, kNumber}, {nullptr, 0}};
    ASSERT_EQ(SUCCESS, mdlSystem_registerCommandNumbers(numbers));
    gRestartedTexts.clear();
    // Queued rather than called, so the host knows which command and text started the tool; the
    // queue is run next.
    mdlInput_sendCommand(kNumber, L"abc", INPUTQ_EOQ, nullptr, true);
    hostTesting::runQueue();
    hostTesting::setCursor(line);
    ASSERT_TRUE(hostTesting::dataPoint());

    EXPECT_TRUE(hostTesting::reset());
    EXPECT_EQ((std::vector<std::wstring>{L"abc", L"abc"}), gRestartedTexts);
    EXPECT_EQ(hostTesting::ToolRecord::Modify, hostTesting::tool().kind);
    EXPECT_EQ(MDLERR_NOTFOUND, mdlLocate_getCurrElement(nullptr, nullptr)) << "a fresh command located nothing yet";
    EXPECT_TRUE(hostTesting::reset()) << "the restarted command restarts again";
    EXPECT_EQ(3u, gRestartedTexts.size());

    // a tool started outside any command handler has nothing to run again
    startsRestartingTool(L"direct");
    // The direct call added the fourth text itself. The reset is handled but adds none, and the
    // tool stays active.
    EXPECT_TRUE(hostTesting::reset());
    EXPECT_EQ(4u, gRestartedTexts.size());
    EXPECT_EQ(hostTesting::ToolRecord::Modify, hostTesting::tool().kind);
    mdlState_startDefaultCommand();
    mdlState_restartCurrentCommand();   // no command: nothing
    EXPECT_EQ(4u, gRestartedTexts.size());
    hostTesting::unloadApplication(app, 0);
}

} // namespace

namespace {
struct DynamicsCalls
{
    int      draws = 0, cleanups = 0, lastMode = -1;
    DPoint3d lastPoint{};
    UInt32   drawPos = 0;
};
DynamicsCalls gDynamics;

// Notes the mode and point, then reads the element at drawPos, displays it if found and frees the
// descriptor. A test sets drawPos before it moves the cursor.
void toolDynamics(DPoint3d* point, int, int drawMode)
{
    ++gDynamics.draws;
    gDynamics.lastMode = drawMode;
    gDynamics.lastPoint = *point;
    MSElementDescr* d = nullptr;
    if (mdlElmdscr_read(&d, gDynamics.drawPos, nullptr, 0, nullptr))
        mdlElmdscr_display(d, nullptr, drawMode);
    mdlElmdscr_freeAll(&d);
}
/* as applications do: the cleanup starts the default command itself */
void toolCleanup()
{
    ++gDynamics.cleanups;
    // Starts a command from within the cleanup of another. The host must have dropped this cleanup
    // by then, or the call would lead back here.
    mdlState_startDefaultCommand();
}
} // namespace

TEST_F(HostTools, MovingTheCursorRunsTheDynamicsAndRecordsWhatTheyDraw)
{
    EXPECT_EQ(MDLERR_BADARG, mdlState_setFunction(STATE_COMPLEX_DYNAMICS, reinterpret_cast<void*>(toolDynamics)));
    EXPECT_TRUE(hostTesting::moveCursor({1, 2, 0}).empty());   // no command

    gDynamics = {};
    gDynamics.drawPos = cell;
    mdlState_startPrimitive(toolAccept, toolReset, 0, 0);
    EXPECT_TRUE(hostTesting::moveCursor({1, 2, 0}).empty());   // a command without dynamics
    ASSERT_EQ(SUCCESS, mdlState_setFunction(STATE_COMPLEX_DYNAMICS, reinterpret_cast<void*>(toolDynamics)));
    EXPECT_EQ(MDLERR_BADARG, mdlState_setFunction(99, reinterpret_cast<void*>(toolDynamics)));
    EXPECT_TRUE(hostTesting::tool().hasDynamics);

    // The return value lists what was displayed during the move: one record, in the mode the
    // dynamics were given, equal to the cell as stored.
    const auto drawn = hostTesting::moveCursor({1, 2, 0}, 1);
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(DRAW_MODE_TempDraw, drawn[0].drawMode);
    EXPECT_EQ(DRAW_MODE_TempDraw, gDynamics.lastMode);
    EXPECT_EQ(dgntest::recordAt(mdlModelRef_getActive(), cell), drawn[0].record);
    EXPECT_EQ(2.0, gDynamics.lastPoint.y);
    // drawing outside the cursor's move is not the dynamics'
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, nullptr, line));
    mdlElement_display(&el, DRAW_MODE_Normal);
    EXPECT_EQ(1, gDynamics.draws);
    EXPECT_TRUE(hostTesting::dataPoint());
    EXPECT_EQ(1, gDynamics.draws);   // a data point is no cursor move
}

TEST_F(HostTools, CleanupRunsOnceWhenAnotherCommandEndsTheCommand)
{
    struct Case
    {
        const char* what;
        void (*startAnother)();
        hostTesting::ToolRecord::Kind after;
    } cases[] = {
        {"a primitive", [] { mdlState_startPrimitive(toolAccept, nullptr, 0, 0); }, hostTesting::ToolRecord::Primitive},
        {"a modify command",
         [] { mdlState_startModifyCommand(toolReset, toolAccept, nullptr, nullptr, nullptr, 0, 0, false, 1); },
         hostTesting::ToolRecord::Modify},
        {"the default command", [] { mdlState_startDefaultCommand(); }, hostTesting::ToolRecord::None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gDynamics = {};
        mdlState_startPrimitive(toolAccept, toolReset, 0, 0);
        ASSERT_EQ(SUCCESS, mdlState_setFunction(STATE_COMMAND_CLEANUP, reinterpret_cast<void*>(toolCleanup)));
        EXPECT_TRUE(hostTesting::tool().hasCleanup);
        // Points and resets belong to the running command and do not end it, so the count must
        // still be 0 before another command starts.
        hostTesting::dataPoint();
        hostTesting::reset();   // the command's own reset keeps it
        EXPECT_EQ(0, gDynamics.cleanups);
        c.startAnother();
        EXPECT_EQ(1, gDynamics.cleanups);
        EXPECT_EQ(c.after, hostTesting::tool().kind);   // the cleanup's default command ended nothing new
        EXPECT_FALSE(hostTesting::tool().hasCleanup);
        // Ends the new command as well; a second cleanup would show here if the old one had stayed
        // registered.
        mdlState_startDefaultCommand();
        EXPECT_EQ(1, gDynamics.cleanups);
    }
}
