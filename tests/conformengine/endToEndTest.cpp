// The main road with the example standard's tables: six elements, two stops with their
// description and candidate rows, then the summary.
#include "tests/common/conformRunFixture.h"

namespace conformenginetest {

TEST_F(ExampleStandardRun, TwoStopsThenTheSummary)
{
    addLine(kerb, 3, 2);
    addLine(cl, 0, 0);
    const UInt32 heavy = addLine(kerb, 3, 4);
    addDoor();
    addText(L"Main St", text);
    const UInt32 shape = addShape(foo);

    conform_start(model);
    ASSERT_EQ(idAt(heavy), position().unmatchedElementId);
    EXPECT_TRUE(beginsWith(message(), L"Unmatched Linear Feature:\n")) << message();
    EXPECT_TRUE(endsWith(message(), L"Element ID: " + std::to_wstring(idAt(heavy)))) << message();
    // in the candidate list's order; sorting them is the list box's
    EXPECT_EQ((std::vector<MatchRow>{{L"Centre Line", L"  0%", featureId("Centre Line")},
                                     {L"Kerb Dashed", L" 93%", featureId("Kerb Dashed")},
                                     {L"Kerb", L" 97%", featureId("Kerb")}}),
              rows());
    EXPECT_EQ(1, count(SCAN_STAT_UNMATCHED));
    EXPECT_EQ(2, count(SCAN_STAT_MATCHED));

    next();
    ASSERT_EQ(idAt(shape), position().unmatchedElementId);
    EXPECT_TRUE(beginsWith(message(), L"Unmatched Shape Feature:\n")) << message();
    const std::vector<MatchRow> none = rows();
    ASSERT_EQ(1u, none.size());
    EXPECT_EQ(L"<No Features Are Currently Loaded>", none[0].name);
    EXPECT_FALSE(none[0].enabled);
    EXPECT_EQ(2, count(SCAN_STAT_UNMATCHED));
    EXPECT_EQ(4, count(SCAN_STAT_MATCHED));

    next();
    EXPECT_EQ(L"End of design file.\n\n2 unmatched feature(s)\n0 changed\n0 ignored\n", message());
    EXPECT_EQ(0u, position().resumeFilePos);
    EXPECT_EQ(0u, position().unmatchedFilePos);
    EXPECT_EQ(0u, position().unmatchedElementId);
}

// The shared fixture of the conform commands stops where its comment says.
TEST_F(CommandsRun, StopsAtBothHeavyLinesAndTheShape)
{
    EXPECT_EQ((std::vector<UInt64>{idAt(heavy), idAt(shape), idAt(heavy2)}), runToEnd());
}

} // namespace conformenginetest
