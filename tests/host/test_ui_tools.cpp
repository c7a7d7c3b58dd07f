// The active tool: primitive and modify commands, what a data point locates (search mask,
// locked elements, pre-locate filter), resets and the default command.
#include "host/testing.h"
#include "host/testingTool.h"
#include "mdlInput.h"
#include "mdlLocate.h"
#include "mdlState.h"
#include "test_dgn_fixture.h"

using namespace dgntest;

namespace {

struct ToolCalls
{
    int    points = 0, resets = 0;
    UInt32 locatedPos = 0;
    int    filterCalls = 0, filterAction = 0;
    int    filterAnswer = LOCATE_ELEMENT_ACCEPT;
};
ToolCalls gToolCalls;

void toolAccept(DPoint3d*, int)
{
    ++gToolCalls.points;
    mdlLocate_getCurrElement(&gToolCalls.locatedPos, nullptr);
}
void toolReset() { ++gToolCalls.resets; }
int  toolFilter(int action, MSElement*, DgnModelRefP, UInt32, DPoint3d*, int)
{
    ++gToolCalls.filterCalls;
    gToolCalls.filterAction = action;
    return gToolCalls.filterAnswer;
}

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
        EXPECT_EQ(c.accepted ? this->*c.cursor : 0u, gToolCalls.locatedPos);
    }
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

TEST_F(HostTools, ResetCallsTheCommandsResetOrStartsTheDefaultCommand)
{
    startModify();
    EXPECT_TRUE(hostTesting::reset());
    EXPECT_EQ(1, gToolCalls.resets);

    hostTesting::clearEvents();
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

std::vector<std::wstring> gRestartedTexts;
void restartingReset() { mdlState_restartCurrentCommand(); }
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
    const MdlCommandNumber numbers[] = {{startsRestartingTool, kNumber}, {nullptr, 0}};
    ASSERT_EQ(SUCCESS, mdlSystem_registerCommandNumbers(numbers));
    gRestartedTexts.clear();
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
    EXPECT_TRUE(hostTesting::reset());
    EXPECT_EQ(4u, gRestartedTexts.size());
    EXPECT_EQ(hostTesting::ToolRecord::Modify, hostTesting::tool().kind);
    mdlState_startDefaultCommand();
    mdlState_restartCurrentCommand();   // no command: nothing
    EXPECT_EQ(4u, gRestartedTexts.size());
    hostTesting::unloadApplication(app, 0);
}

} // namespace
