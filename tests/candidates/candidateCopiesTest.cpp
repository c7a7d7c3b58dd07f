// A stopped run's candidates are the list's own: renaming, deleting or unloading their
// features while the run waits leaves the rows as they were ranked, and refilling the rows
// reads nothing of the forest.
#include <functional>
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
    EXPECT_STREQ("Kerb Dashed", dashed->dialog->cNameA);

    // every table unloaded while the run waits
    featureTable_destroyList(&gSettings.featureForest);
    conform_showMatches();
    EXPECT_EQ(ranked, rows());
}

// Every stop keeps the list it ranked, the first and one reached by resuming alike: whatever
// the forest then undergoes, each member reads the settings it was ranked with, whole, and
// the rows come back the same. Under the sanitizer build a member still borrowing from a
// deleted or unloaded feature is a read of freed memory.
TEST_F(ExampleStandardRun, EveryStopKeepsItsCandidatesWhateverTheForestUndergoes)
{
    addLine(kerb, 3, 2);
    addLine(cl, 0, 0);
    const UInt32 heavy = addLine(kerb, 3, 4);
    const UInt32 shape = addShape(foo);
    using Edit = std::function<void(const std::vector<Int32>& candidates)>;
    const struct
    {
        const char* name;
        Edit        edit;
    } edits[] = {
        {"every feature renamed and retyped",
         [](const std::vector<Int32>&) {
             featureTable_modifyFeatureList(gSettings.featureForest, [](QXLIB_SYMBOLOGYFEATURE* node, void*) {
                 std::strcpy(node->dialog.cNameA, "renamed");
                 std::strcpy(node->dialog.cDescrA, "renamed");
                 node->dialog.iType = QXFEATURE_TYPE_Command;
                 node->dialog.required.iColour = 200;
                 return 0;
             }, nullptr);
         }},
        {"every candidate's feature deleted",
         [](const std::vector<Int32>& candidates) {
             for (Int32 id : candidates)
                 EXPECT_EQ(0, feature_deleteById(gSettings.featureForest, id)) << id;
         }},
        {"every table unloaded",
         [](const std::vector<Int32>&) { featureTable_destroyList(&gSettings.featureForest); }},
    };
    const struct
    {
        const char* name;
        UInt32      at;
        int         resumes;
    } stops[] = {{"the first stop", heavy, 0}, {"a stop reached by resuming", shape, 1}};

    for (const auto& stop : stops)
        for (const auto& e : edits)
        {
            const std::string what = std::string(stop.name) + ", " + e.name;
            conform_start(model);
            for (int i = 0; i < stop.resumes; ++i)
                next();
            ASSERT_EQ(idAt(stop.at), position().unmatchedElementId) << what;
            const std::vector<MatchRow> ranked = rows();
            ASSERT_FALSE(ranked.empty()) << what;
            std::vector<Int32>                                 ids;
            std::vector<std::unique_ptr<QXLIB_SYMBOLOGYDIALOG>> settings;
            for (QXLIB_LINKEDLISTNODE* n = gSettings.conformRun.candidateList->next; n; n = n->next)
            {
                const auto* m = static_cast<const QXLIB_FLATFEATURE*>(n->member);
                ids.push_back(m->iId);
                settings.push_back(std::make_unique<QXLIB_SYMBOLOGYDIALOG>(*m->dialog));
            }

            e.edit(ids);
            conform_showMatches();
            EXPECT_EQ(ranked, rows()) << what;
            size_t i = 0;
            for (QXLIB_LINKEDLISTNODE* n = gSettings.conformRun.candidateList->next; n; n = n->next, ++i)
            {
                const auto* m = static_cast<const QXLIB_FLATFEATURE*>(n->member);
                ASSERT_LT(i, ids.size()) << what;
                EXPECT_EQ(ids[i], m->iId) << what;
                EXPECT_EQ(0, std::memcmp(settings[i].get(), m->dialog, sizeof *m->dialog)) << what << ", " << ids[i];
            }
            EXPECT_EQ(ids.size(), i) << what;

            conform_stop(true);
            flatList_destroyList(&gSettings.conformRun.candidateList);
            dropTables();
            loadTables();
        }
}

} // namespace conformenginetest
