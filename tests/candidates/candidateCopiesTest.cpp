// A stopped run's candidates are the list's own: renaming, deleting or unloading their
// features while the run waits leaves the rows as they were ranked, and refilling the rows
// reads nothing of the forest.
#include "tests/common/conformRunFixture.h"
#include "featureEdit.h"
#include "flatList.h"

namespace conformenginetest {

TEST_F(ExampleStandardRun, RowsOfAStoppedRunOutliveEditsAndDeletesOfTheirFeatures)
{
    addLine(kerb, 3, 2);
    addLine(cl, 0, 0);
    const UInt32 heavy = addLine(kerb, 3, 4);
    conform_start(model);
    ASSERT_EQ(idAt(heavy), position().unmatchedElementId);
    const Int32 kerbId = featureId("Kerb"), dashedId = featureId("Kerb Dashed");
    const std::vector<MatchRow> ranked = {{L"Centre Line", L"  0%", featureId("Centre Line")},
                                          {L"Kerb Dashed", L" 93%", dashedId},
                                          {L"Kerb", L" 97%", kerbId}};
    ASSERT_EQ(ranked, rows());

    std::strcpy(featureNamed("Kerb")->dialog.cNameA, "Kerb renamed");
    featureNamed("Centre Line")->dialog.iType = QXFEATURE_TYPE_Text;   // would drop its row
    ASSERT_EQ(0, feature_deleteById(gSettings.featureForest, dashedId));
    ASSERT_EQ(nullptr, featureNamed("Kerb Dashed"));
    conform_showMatches();
    EXPECT_EQ(ranked, rows());
    const QXLIB_FLATFEATURE* dashed = flatList_getMemberById(gSettings.conformRun.candidateList, dashedId);
    ASSERT_NE(nullptr, dashed);
    EXPECT_STREQ("Kerb Dashed", dashed->dialog.cNameA);

    // every table unloaded while the run waits
    featureTable_destroyList(&gSettings.featureForest);
    conform_showMatches();
    EXPECT_EQ(ranked, rows());
}

} // namespace conformenginetest
