// Post-place and on-reset actions and following post-place chains, over a small forest.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "featureDraftChain.h"
#include "host/testing.h"
#include "mdlInput.h"
#include "tests/common/forestFixture.h"

namespace typestest_chain {

using Feature = QXLIB_SYMBOLOGYFEATURE;
using foresttest::Forest;
using hostTesting::HostEvent;

// Command number expected in the queue both when a chain goes on to a named feature and when it
// starts again from its first one.
constexpr UInt64 kDraftCommand = 0x0304000000000000ULL;

// Gives f an active post-place action by filling in the flag, the mode and the text, which is a
// feature name or a key-in depending on the mode. strcpy checks no length, so text has to fit
// cPostPlaceA.
void postPlace(Feature* f, int mode, const char* text = "")
{
    f->dialog.checks.iPostPlace = 1;
    f->dialog.iPostPlaceMode = mode;
    std::strcpy(f->dialog.cPostPlaceA, text);
}

// Each test gets a new tree: the table ROADS holds the group Kerbs and the features A, B and C,
// and Kerbs holds Kerb.2. The actions under test are judged by what they leave in the hostTesting
// records, so these are cleared before a test and again between its steps.
class DraftChain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests expect this name again as the task id of queued key-ins and commands.
        app = hostTesting::attachApplication(L"CHAINTEST", nullptr);
        roads = forest.table("ROADS");
        kerbs = Forest::group(roads, "Kerbs");
        kerb = Forest::add(kerbs, "Kerb.2");     // a dot in a name, escaped as ".."
        a = Forest::add(roads, "A");
        b = Forest::add(roads, "B");
        c = Forest::add(roads, "C");
        // Has to follow the last add, because the restart tests refer to features by iId.
        forest.renumber();
        hostTesting::clearEvents();
        hostTesting::clearKeyins();
    }
    void TearDown() override
    {
        hostTesting::unloadApplication(app, 0);
        hostTesting::clearEvents();
    }
    // Copies the matching events in the order they were recorded, so a test can count one kind and
    // ignore the others.
    std::vector<HostEvent> events(HostEvent::Kind kind) const
    {
        std::vector<HostEvent> out;
        for (const HostEvent& e : hostTesting::events())
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }

    MdlDescP app = nullptr;
    Forest   forest;
    Feature *roads = nullptr, *kerbs = nullptr, *kerb = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
};

// Each row wires up to three links and walks from A. The walk ends at the last feature it can
// reach: a target that is not found or was already visited is not entered. For A to B to C to B,
// the second B is a repeat, so C (index 2) is the answer.
TEST_F(DraftChain, LastChainedFeature)
{
    struct Case
    {
        const char* what;
        const char* aNext;   // mode-2 targets; null: no chain
        const char* bNext;
        const char* cNext;
        int want;            // 0 A, 1 B, 2 C
    };
    const Case cases[] = {
        {"A to B to C", "ROADS.B", "ROADS.C", nullptr, 2},
        {"B leads to a missing feature", "ROADS.B", "ROADS.Gone", nullptr, 1},
        {"A to B to A stops before the repeat", "ROADS.B", "ROADS.A", nullptr, 1},
        {"A to itself", "ROADS.A", nullptr, nullptr, 0},
        {"A to B to C to B", "ROADS.B", "ROADS.C", "ROADS.B", 2},
        {"names are looked up with root", "B", nullptr, nullptr, 0},
        {"no chain", nullptr, nullptr, nullptr, 0},
    };
    for (const Case& k : cases)
    {
        Feature* nodes[] = {a, b, c};
        const char* next[] = {k.aNext, k.bNext, k.cNext};
        for (int i = 0; i < 3; ++i)
        {
            // All rows share the same three features, so a link from the row before must be
            // switched off first. Only the flag is cleared; the old target text stays behind and
            // has to be ignored.
            nodes[i]->dialog.checks.iPostPlace = 0;
            if (next[i])
                postPlace(nodes[i], QXFEATURE_POSTPLACE_Feature, next[i]);
        }
        EXPECT_EQ(nodes[k.want], featureDraft_findLastChainedFeature(forest.head, a)) << k.what;
    }
}

TEST_F(DraftChain, OnlyFeatureChainsAreFollowedAndNamesAreEscaped)
{
    // Single dots separate the levels and a doubled dot stands for a dot inside a name, so this
    // reads as ROADS, Kerbs, Kerb.2.
    postPlace(a, QXFEATURE_POSTPLACE_Feature, "ROADS.Kerbs.Kerb..2");
    EXPECT_EQ(kerb, featureDraft_findLastChainedFeature(forest.head, a));

    // The text would be a valid target, so the mode alone keeps the walk from going on to B.
    postPlace(a, QXFEATURE_POSTPLACE_Keyin, "ROADS.B");   // a key-in, not a chain
    EXPECT_EQ(a, featureDraft_findLastChainedFeature(forest.head, a));
    postPlace(a, QXFEATURE_POSTPLACE_Feature, "ROADS.B");
    a->dialog.checks.iPostPlace = 0;                       // the action is switched off
    EXPECT_EQ(a, featureDraft_findLastChainedFeature(forest.head, a));

    EXPECT_EQ(a, featureDraft_findLastChainedFeature(nullptr, a));
}

TEST_F(DraftChain, PostPlaceModes)
{
    // mode 0: the host's default command
    postPlace(a, QXFEATURE_POSTPLACE_Default);
    // The last argument is the id of the feature to restart from, with 0 for none; only the
    // restart mode needs it.
    EXPECT_EQ(0, featureDraft_runPostPlaceAction(a, forest.head, 0));
    auto host = events(HostEvent::KeyinHost);
    ASSERT_EQ(1u, host.size());
    EXPECT_EQ(L"choose element", host[0].text);
    hostTesting::clearEvents();

    // mode 1: a key-in queued from our own task, not run now
    postPlace(a, QXFEATURE_POSTPLACE_Keyin, "place line \xE9");
    EXPECT_EQ(0, featureDraft_runPostPlaceAction(a, forest.head, 0));
    ASSERT_EQ(1u, hostTesting::keyins().size());
    const auto& k = hostTesting::keyins()[0];
    EXPECT_EQ(hostTesting::KeyinRecord::Queued, k.kind);
    // The byte E9 of the narrow dialog text has to arrive as the wide character U+00E9, so the
    // key-in is converted before it is queued.
    EXPECT_EQ(L"place line \u00E9", k.keyin);
    EXPECT_EQ(L"CHAINTEST", k.taskId);
    EXPECT_EQ(FROM_APPLICATION, k.source);
    EXPECT_TRUE(events(HostEvent::CommandQueued).empty());
    hostTesting::clearEvents();

    // mode 2: the draft command with the feature's full name
    postPlace(a, QXFEATURE_POSTPLACE_Feature, "ROADS.Kerb");
    // The fixture adds no feature ROADS.Kerb, yet the call succeeds and passes the name on as
    // written: the target is not checked at this step.
    EXPECT_EQ(0, featureDraft_runPostPlaceAction(a, forest.head, 0));
    auto queued = events(HostEvent::CommandQueued);
    ASSERT_EQ(1u, queued.size());
    EXPECT_EQ(kDraftCommand, queued[0].number);
    EXPECT_EQ(L"ROADS.Kerb", queued[0].text);
    EXPECT_EQ(L"CHAINTEST", queued[0].detail);
    hostTesting::clearEvents();

    // switched off: nothing at all
    a->dialog.checks.iPostPlace = 0;
    // A valid restart id is passed here, and the cleared flag still wins.
    EXPECT_EQ(0, featureDraft_runPostPlaceAction(a, forest.head, kerb->iId));
    EXPECT_TRUE(hostTesting::events().empty());
}

TEST_F(DraftChain, RestartingTheChain)
{
    // This mode needs no target text, since the feature comes from the id passed to the call.
    postPlace(c, QXFEATURE_POSTPLACE_Restart);

    // the chain's first feature, by id, with root and escaped
    EXPECT_EQ(0, featureDraft_runPostPlaceAction(c, forest.head, kerb->iId));
    auto queued = events(HostEvent::CommandQueued);
    ASSERT_EQ(1u, queued.size());
    EXPECT_EQ(kDraftCommand, queued[0].number);
    EXPECT_EQ(L"ROADS.Kerbs.Kerb..2", queued[0].text);
    hostTesting::clearEvents();

    // an unknown id: the host's error, nothing queued
    EXPECT_EQ(QX_ERROR, featureDraft_runPostPlaceAction(c, forest.head, 42));
    auto errors = events(HostEvent::Error);
    ASSERT_EQ(1u, errors.size());
    // The id 42 must stay unused by the fixture's features, or this step would find one to
    // restart.
    EXPECT_EQ(L"ERROR: Can't restart feature chain: 42.", errors[0].text);
    EXPECT_TRUE(events(HostEvent::CommandQueued).empty());
    hostTesting::clearEvents();

    // no restart id given: nothing
    EXPECT_EQ(0, featureDraft_runPostPlaceAction(c, forest.head, 0));
    // An id of 0 counts as success with nothing to do, unlike an unknown id, which is an error.
    EXPECT_TRUE(hostTesting::events().empty());
}

TEST_F(DraftChain, OnResetUsesItsOwnAction)
{
    postPlace(a, QXFEATURE_POSTPLACE_Default);   // must not run on reset
    a->dialog.checks.iOnReset = 1;
    a->dialog.iOnResetMode = QXFEATURE_POSTPLACE_Restart;
    EXPECT_EQ(0, featureDraft_runOnResetAction(a, forest.head, b->iId));
    auto queued = events(HostEvent::CommandQueued);
    ASSERT_EQ(1u, queued.size());
    EXPECT_EQ(L"ROADS.B", queued[0].text);
    // The default post-place action would show up here as a host key-in.
    EXPECT_TRUE(events(HostEvent::KeyinHost).empty());
    hostTesting::clearEvents();

    a->dialog.iOnResetMode = QXFEATURE_POSTPLACE_Keyin;
    std::strcpy(a->dialog.cOnResetA, "fit view");
    EXPECT_EQ(0, featureDraft_runOnResetAction(a, forest.head, 0));
    ASSERT_EQ(1u, hostTesting::keyins().size());
    EXPECT_EQ(L"fit view", hostTesting::keyins()[0].keyin);

    a->dialog.checks.iOnReset = 0;
    hostTesting::clearEvents();
    EXPECT_EQ(0, featureDraft_runOnResetAction(a, forest.head, b->iId));
    EXPECT_TRUE(hostTesting::events().empty());
    // A null feature is an error, while a feature whose action is switched off returns 0.
    EXPECT_EQ(QX_ERROR, featureDraft_runOnResetAction(nullptr, forest.head, 0));
}

} // namespace typestest_chain
