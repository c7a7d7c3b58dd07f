// Linking chains into a feature tree: every anchor kind and paste flag, with the links checked
// both ways, renumbering and the lookup by id.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include "featureEdit.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "mdlHeap.h"
#include "tests/common/forestFixture.h"

namespace pastetest {

using Feature = QXLIB_SYMBOLOGYFEATURE;
using foresttest::Forest;

using foresttest::chainShape;

// Uses the product's own walk instead of a loop. The name goes in and the match comes out through
// Seek, because the callback is a lambda without captures that gets its state by pointer.
Feature* find(Feature* list, const char* name)
{
    struct Seek
    {
        const char* name;
        Feature*    found;
    } seek{name, nullptr};
    featureTable_modifyFeatureList(
        list,
        [](Feature* node, void* data) {
            auto* s = static_cast<Seek*>(data);
            if (std::strcmp(node->dialog.cNameA, s->name) != 0)
                return 0;
            s->found = node;
            // A non-zero result ends the walk, so the first match is the one kept.
            return 1;
        },
        &seek);
    return seek.found;
}

// T(G1(a,b),G0,c,d), numbered; the chain X,Y(y1) unlinked with ids of its own
struct Scene
{
    Forest   forest;
    // Belongs to no tree until a paste links it; a test that does not get it linked has to free
    // it.
    Feature* chain = nullptr;

    Scene()
    {
        Feature* t = forest.table("T");
        Feature* g1 = Forest::group(t, "G1");
        Forest::add(g1, "a");
        Forest::add(g1, "b");
        Forest::group(t, "G0");
        Forest::add(t, "c");
        Forest::add(t, "d");
        // Numbered before the chain exists: T 0, G1 1, a 2, b 3, G0 4, c 5, d 6.
        forest.renumber();

        chain = featureTable_createList(nullptr);
        chain->iFlags = 0;
        std::strcpy(chain->dialog.cNameA, "X");
        Feature* y = featureTable_createList(nullptr);
        y->iFlags = QXFEATURE_FLAG_Group;
        std::strcpy(y->dialog.cNameA, "Y");
        // The chain is linked by hand in both directions, since a paste has to carry both of its
        // top records along.
        chain->pNext = y;
        y->pPrevious = chain;
        Forest::add(y, "y1");
        // Far above the forest's 0 to 6, so an id that was renumbered can be told from one that
        // was left alone.
        chain->iId = 90;
        y->iId = 91;
        y->pFirstChild->iId = 92;
        y->pFirstChild->iParentId = 91;
    }
};

struct PasteCase
{
    const char* anchor;   // null: no anchor
    // By the cases, 12 appends inside a group or after a feature, and 1 goes first inside a group
    // or before a feature. 2 and 3 stay beside a group, after and before it.
    int         flags;
    const char* want;
};

TEST(PasteChain, EveryAnchorKindAndFlagLinksTheChainBothWays)
{
    const PasteCase cases[] = {
        {nullptr, 12, "T(G1(a,b),G0,c,d),X,Y(y1)"},
        {"G1", 12, "T(G1(a,b,X,Y(y1)),G0,c,d)"},
        {"G1", 1, "T(G1(X,Y(y1),a,b),G0,c,d)"},
        {"G1", 9, "T(G1(X,Y(y1),a,b),G0,c,d)"},
        {"G0", 12, "T(G1(a,b),G0(X,Y(y1)),c,d)"},
        {"G0", 1, "T(G1(a,b),G0(X,Y(y1)),c,d)"},
        {"G1", 2, "T(G1(a,b),X,Y(y1),G0,c,d)"},
        {"G1", 3, "T(X,Y(y1),G1(a,b),G0,c,d)"},
        {"a", 12, "T(G1(a,X,Y(y1),b),G0,c,d)"},
        {"a", 1, "T(G1(X,Y(y1),a,b),G0,c,d)"},
        {"b", 12, "T(G1(a,b,X,Y(y1)),G0,c,d)"},
        {"c", 1, "T(G1(a,b),G0,X,Y(y1),c,d)"},
        {"d", 12, "T(G1(a,b),G0,c,d,X,Y(y1))"},
        {"T", 12, "T(G1(a,b),G0,c,d,X,Y(y1))"},
        {"T", 1, "T(X,Y(y1),G1(a,b),G0,c,d)"},
    };
    for (const PasteCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.anchor ? c.anchor : "(none)") + " flags " + std::to_string(c.flags));
        // Each case needs its own scene, because the paste links the chain into the forest for
        // good.
        Scene s;
        Feature* anchor = c.anchor ? find(s.forest.head, c.anchor) : nullptr;
        // A misspelt anchor name would give null and silently run as the case without an anchor.
        ASSERT_TRUE(!c.anchor || anchor);
        EXPECT_EQ(0, feature_pasteChainByFeature(s.forest.head, s.chain, anchor, c.flags, false));
        EXPECT_EQ(c.want, chainShape(s.forest.head));
    }
}

TEST(PasteChain, ParentIdsFollowTheNewParentAndRenumberingIsOnRequest)
{
    {
        Scene s;
        Feature* g0 = find(s.forest.head, "G0");
        Feature* c = find(s.forest.head, "c");
        ASSERT_EQ(0, feature_pasteChainByFeature(s.forest.head, s.chain, g0, 12, false));
        // Both top records of the chain take the id of G0, not only the first.
        EXPECT_EQ(g0->iId, s.chain->iParentId);
        EXPECT_EQ(g0->iId, s.chain->pNext->iParentId);
        EXPECT_EQ(90, s.chain->iId);   // not renumbered
        // Without renumbering c keeps 5, although two records and a child now stand before it.
        EXPECT_EQ(5, c->iId);
        EXPECT_EQ(91, s.chain->pNext->pFirstChild->iParentId);   // the chain's own children stay
    }
    {
        Scene s;
        Feature* g0 = find(s.forest.head, "G0");
        ASSERT_EQ(0, feature_pasteChainByFeature(s.forest.head, s.chain, g0, 12, true));
        // T0 G1 1 a 2 b 3 G0 4 X 5 Y 6 y1 7 c 8 d 9
        EXPECT_EQ(5, s.chain->iId);
        EXPECT_EQ(7, s.chain->pNext->pFirstChild->iId);
        // Renumbering also rewrites the parent ids: y1 pointed at 91 and now points at 6, the new
        // id of Y.
        EXPECT_EQ(6, s.chain->pNext->pFirstChild->iParentId);
        EXPECT_EQ(9, find(s.forest.head, "d")->iId);
    }
}

TEST(PasteChain, ByIdFindsTheAnchorAndNullArgumentsAreRefused)
{
    {
        Scene s;
        const int aId = find(s.forest.head, "a")->iId;
        EXPECT_EQ(0, feature_pasteChainById(s.forest.head, s.chain, aId, 12, true));
        EXPECT_EQ("T(G1(a,X,Y(y1),b),G0,c,d)", chainShape(s.forest.head));
        // a has id 2 and the chain comes directly after it, so X gets 3.
        EXPECT_EQ(3, s.chain->iId);
    }
    {
        Scene s;
        const std::string before = chainShape(s.forest.head);
        EXPECT_EQ(32768, feature_pasteChainByFeature(nullptr, s.chain, nullptr, 12, true));
        // By id, a null head gives 0, while by feature it gives 32768. A null chain is nothing to
        // paste and gives 0 either way.
        EXPECT_EQ(0, feature_pasteChainById(nullptr, s.chain, 1, 12, true));
        EXPECT_EQ(0, feature_pasteChainByFeature(s.forest.head, nullptr, find(s.forest.head, "a"), 12, true));
        EXPECT_EQ(0, feature_pasteChainById(s.forest.head, nullptr, 2, 12, true));
        EXPECT_EQ(before, chainShape(s.forest.head));
        EXPECT_EQ(nullptr, s.chain->pPrevious);
        // None of the calls linked the chain, so it is still the test's to free.
        Forest::freeList(s.chain);
    }
}

}
