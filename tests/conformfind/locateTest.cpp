// The locate search type of the product's modify tools: the host's mask, no locked
// elements, and the filter that keeps orphan cells out unless allowed.
#include "findFixture.h"
#include "host/testingTool.h"
#include "mdlState.h"
#include "toolsLocate.h"

namespace conformfindtest {

// Starts a modify command, sets its search type and gives a data point on one element, then counts
// whether the element was accepted. The count is a file static because the command takes a plain
// function that carries no state.
static int locatedCount;
static void countLocated(DPoint3d*, int) { ++locatedCount; }

TEST_F(FindRun, TheSearchTypeLimitsWhatTheModifyToolLocates)
{
    // The empty name is what makes this cell an orphan.
    const UInt32 orphan = addCell(L"", foo, {lineElm(foo, 1, 1)});
    const int    linesAndCells[] = {LINE_ELM, CELL_HEADER_ELM};
    struct Case
    {
        const char* what;
        UInt32      at;
        bool        allowOrphans;
        bool        located;
    };
    const Case cases[] = {
        {"a line", kerbLine, false, true},
        {"a named cell", door, false, true},
        {"a shape, not in the mask", shape, true, false},
        {"an orphan cell", orphan, false, false},
        {"an orphan cell, allowed", orphan, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mdlState_startModifyCommand(nullptr, countLocated, nullptr, nullptr, nullptr, 0, 0, false, 1);
        // Set once the command is running, as the mask and filter are read back from the current
        // tool.
        toolsLocate_setSearchType(linesAndCells, 2, c.allowOrphans, false);
        const hostTesting::ToolRecord tool = hostTesting::tool();
        EXPECT_EQ((std::vector<int>{LINE_ELM, CELL_HEADER_ELM}), tool.searchMask);
        EXPECT_FALSE(tool.allowLocked);
        EXPECT_TRUE(tool.hasPreLocate);
        locatedCount = 0;
        hostTesting::setCursor(c.at);
        hostTesting::dataPoint();
        EXPECT_EQ(c.located ? 1 : 0, locatedCount);
        mdlState_startDefaultCommand();
    }
}

} // namespace conformfindtest
