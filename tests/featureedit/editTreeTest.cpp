// Detaching, deleting, moving, copying and the chain checks over a small hand-built forest.
#include <cstdarg>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "featureEdit.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "host/testing.h"
#include "mdlDialog.h"
#include "qxStringArray.h"
#include "tests/common/forestFixture.h"

namespace edittest {

using Feature = QXLIB_SYMBOLOGYFEATURE;
using foresttest::Forest;

using foresttest::chainShape;

// The search is depth first in display order: a record is tested before its children, and its
// children before its next sibling. With two records of one name the first in tree order wins. The
// match is case-sensitive, and an empty list or an unknown name gives null.
Feature* named(Feature* list, const char* name)
{
    for (Feature* n = list; n; n = n->pNext)
    {
        if (std::strcmp(n->dialog.cNameA, name) == 0)
            return n;
        if (Feature* found = named(n->pFirstChild, name))
            return found;
    }
    return nullptr;
}

// the direction travels in the variadic part, where the product reads it
int move(Feature* record, ...)
{
    va_list args;
    // The record is the last named parameter, so the direction is the first argument the list
    // yields. It has to be passed as a plain int, since nothing converts it on the way.
    va_start(args, record);
    int status = featureFunc_moveFeature(record, args);
    // Once the callee has read from the list, its state is unspecified here, so ending it is all
    // that may still be done with it.
    va_end(args);
    return status;
}

// The calls pass the target table, the anchor record and the paste flags, in that order. A null
// anchor is cast to Feature* at the call, because a variadic argument carries no type for the
// compiler to convert to.
int copyBetween(Feature* source, ...)
{
    va_list args;
    va_start(args, source);
    int status = featureFunc_copyFeatureBetweenTables(source, args);
    va_end(args);
    return status;
}

class EditTree : public ::testing::Test
{
protected:
    // T(G(a,b,c,d),e,f), U(u)
    void SetUp() override
    {
        // The scripted answers and the recorded boxes live outside the fixture, so leftovers of an
        // earlier test would otherwise be taken for this one's.
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        // With true as second argument the value is stored, with false it is only read. Zero turns
        // the question about non-empty groups off, so tests that are not about it need no scripted
        // answer.
        feature_promptMultiDeleteFlag(0, true);
        Feature* t = forest.table("T");
        Feature* g = Forest::group(t, "G");
        for (const char* n : {"a", "b", "c", "d"})
            Forest::add(g, n);
        Forest::add(t, "e");
        Forest::add(t, "f");
        Forest::add(forest.table("U"), "u");
        // Numbering comes last because it follows the finished tree: T 0, G 1, a to d 2 to 5, e 6,
        // f 7, U 8, u 9. Tests that add records later have to renumber for themselves if they rely
        // on ids.
        forest.renumber();
    }
    // Gives a loop over cases a fresh tree. Record pointers taken earlier dangle afterwards, so
    // they must be looked up again. The head is cleared before SetUp so that the new tables are
    // not linked to freed records.
    void rebuild()
    {
        Forest::freeList(forest.head);
        forest.head = nullptr;
        SetUp();
    }
    void TearDown() override
    {
        // The flag outlives the fixture, so a test that turned the question on must not leave it
        // on for the next one.
        feature_promptMultiDeleteFlag(0, true);
        hostTesting::clearAnswers();
    }
    // Looks the name up again on each call, so it follows moves and deletes. The result is null
    // once the record has left the forest, and most callers use it unchecked.
    Feature* at(const char* name) { return named(forest.head, name); }
    std::string shape() { return chainShape(forest.head); }

    Forest forest;
};

// The function is given the head pointer and not its address, so it could not tell the caller
// about a new first root. That is the one place beside a root that is refused.
TEST_F(EditTree, PasteBeforeTheFirstRootIsRefusedAndLeavesTheForest)
{
    const std::string before = shape();
    Feature* x = featureTable_createList(nullptr);
    std::strcpy(x->dialog.cNameA, "X");
    x->iFlags = 0;
    // Both values contain 1 and 2, and 11 adds 8; the pair shows that the extra bit does not get
    // round the refusal.
    for (int flags : {3, 11})   // into the root (1) is fine; beside it, before it, is not
    {
        SCOPED_TRACE(flags);
        EXPECT_EQ(32768, feature_pasteChainByFeature(forest.head, x, forest.head, flags, true));
        EXPECT_EQ(before, shape());
        // The refused chain must come back unlinked, since the same X is pasted again below.
        EXPECT_EQ(nullptr, x->pNext);
    }
    // before a later root is fine
    EXPECT_EQ(0, feature_pasteChainByFeature(forest.head, x, at("U"), 3, true));
    EXPECT_EQ("T(G(a,b,c,d),e,f),X,U(u)", shape());
}

// G is the first child of T, so the detach has to move the parent's first-child link to e as well
// as the links between siblings. The record b then covers the case with a neighbour on both sides.
TEST_F(EditTree, DetachUnlinksEveryNeighbourAndKeepsTheChildren)
{
    Feature* g = at("G");
    ASSERT_EQ(0, feature_detachFeature(g));
    EXPECT_EQ("T(e,f),U(u)", shape());
    // If the detached record kept its next link, the shape would run on into e and f.
    EXPECT_EQ("G(a,b,c,d)", chainShape(g));
    EXPECT_EQ(32768, feature_detachFeature(nullptr));
    // The search starts at g because the forest no longer reaches it; at("b") would give null
    // here.
    Feature* b = named(g, "b");
    ASSERT_EQ(0, feature_detachFeature(b));
    EXPECT_EQ("G(a,c,d)", chainShape(g));
    // Detaching hands the subtree to the caller. By now b is out of g as well, so the two are
    // freed separately and neither twice.
    Forest::freeList(g);
    Forest::freeList(b);
}

struct MoveCase
{
    const char* record;
    // As the cases show, 2500 goes to the front, 2501 one place up, 2502 down and 2503 to the end.
    // Another value such as 7 changes nothing.
    int         direction;
    // Each character is one record name, so only records with one-letter names can be listed.
    const char* selected;   // names carrying the selected flag
    const char* want;
};

// A move that changes nothing still returns 0, so the status does not tell the two outcomes apart.
// The flags do: a moved record trades Selected for SpecialOps, and one that stayed keeps Selected.
TEST_F(EditTree, MovesFollowTheDirectionAndSkipSelectedSiblingsGoingDown)
{
    // Going down, the record lands after the first sibling that is not selected. With b and c
    // selected, a passes both and lands after d, giving b,c,d,a; with nothing selected it only
    // passes b.
    const MoveCase cases[] = {
        {"a", 2501, "", "T(G(a,b,c,d),e,f),U(u)"},   // first child up: nothing
        {"c", 2501, "", "T(G(a,c,b,d),e,f),U(u)"},
        {"c", 2500, "", "T(G(c,a,b,d),e,f),U(u)"},
        {"b", 2503, "", "T(G(a,c,d,b),e,f),U(u)"},
        {"d", 2503, "", "T(G(a,b,c,d),e,f),U(u)"},   // last: no next sibling
        {"a", 2502, "", "T(G(b,a,c,d),e,f),U(u)"},
        {"a", 2502, "bc", "T(G(b,c,d,a),e,f),U(u)"},   // past the selected run, after d
        {"b", 2502, "c", "T(G(a,c,d,b),e,f),U(u)"},
        {"G", 2502, "", "T(e,G(a,b,c,d),f),U(u)"},
        {"T", 2502, "", "T(G(a,b,c,d),e,f),U(u)"},   // a root has no parent
        {"c", 7, "", "T(G(a,b,c,d),e,f),U(u)"},
    };
    for (const MoveCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.record) + " " + std::to_string(c.direction));
        // Order and flags left by the previous case would change what this one skips.
        rebuild();
        for (const char* s = c.selected; *s; ++s)
            featureFunc_setSelected(at(std::string(1, *s).c_str()), true);
        Feature* record = at(c.record);
        // The record itself is selected too, so that the change of flags can be seen afterwards.
        featureFunc_setSelected(record, true);
        // Derived from the wanted shape: a case that expects the starting shape is taken as one
        // that does not move, and the flag checks below follow from that.
        const bool moves = std::string(c.want) != "T(G(a,b,c,d),e,f),U(u)";
        EXPECT_EQ(0, move(record, c.direction));
        EXPECT_EQ(c.want, shape());
        EXPECT_EQ(moves, featureFunc_checkFlag(record, QXFEATURE_FLAG_SpecialOps));
        EXPECT_EQ(!moves, featureFunc_checkFlag(record, QXFEATURE_FLAG_Selected));
    }
    // renumbered across the whole forest after a move
    EXPECT_EQ(8, at("U")->iId);
    // The same record in both places is refused, and so is a null one.
    EXPECT_EQ(32768, feature_moveFeature(forest.head, at("a"), at("a"), 12));
    EXPECT_EQ(32768, feature_moveFeature(forest.head, nullptr, at("a"), 12));
}

// The steps build on each other: the box count runs on through 1, 2 and 3 without being cleared. A
// further delete that asks would shift each count after it.
TEST_F(EditTree, CancellingANonEmptyGroupDeleteKeepsTheSubtreeAndTheToggleStopsAsking)
{
    feature_promptMultiDeleteFlag(1, true);
    // Answers are queued before the call, because the box is answered while the delete is still
    // running.
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(32768, featureFunc_delete(at("G")));
    EXPECT_EQ("T(G(a,b,c,d),e,f),U(u)", shape());
    // Asserted rather than expected, since taking the last element of an empty list below would be
    // undefined.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes().back();
    EXPECT_EQ(-1304, box.id);
    EXPECT_EQ(L"Quillmarsh Delete Operation", box.title);
    EXPECT_EQ(L"WARNING: Group:\n'G'\nis not empty. Do you wish to delete all features and sub-groups within "
              L"this group?",
              box.text);

    // OK with "Do not show me again." ticked: deleted, and the next group goes unasked
    Feature* g2 = Forest::group(at("U"), "G2");
    Forest::add(g2, "x");
    // No button is queued beside the toggle, and the delete still goes through: without a scripted
    // button the box counts as accepted.
    hostTesting::pushToggleAnswer(true);
    EXPECT_EQ(0, featureFunc_delete(at("G")));
    // Only reads the flag: the ticked toggle has turned it to 0.
    EXPECT_EQ(0, feature_promptMultiDeleteFlag(0, false));
    // G2 holds x, so it would have asked had the flag still been on.
    EXPECT_EQ(0, featureFunc_delete(g2));
    EXPECT_EQ(2u, hostTesting::messageBoxes().size());
    EXPECT_EQ("T(e,f),U(u)", shape());

    // set again by a caller: asked again
    feature_promptMultiDeleteFlag(1, true);
    Feature* g3 = Forest::group(at("U"), "G3");
    Forest::add(g3, "y");
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(32768, featureFunc_delete(g3));
    EXPECT_EQ(3u, hostTesting::messageBoxes().size());
    // empty groups and features never ask
    EXPECT_EQ(0, featureFunc_delete(at("y")));
    // The question is still switched on, but G3 lost its only child y just above and counts as
    // empty.
    EXPECT_EQ(0, featureFunc_delete(g3));
    EXPECT_EQ(3u, hostTesting::messageBoxes().size());
    EXPECT_EQ(32768, featureFunc_delete(nullptr));
    EXPECT_EQ(32768, feature_deleteById(forest.head, 99));
    EXPECT_EQ(0, feature_deleteById(forest.head, at("e")->iId));
    EXPECT_EQ("T(f),U(u)", shape());
}

// S stands behind a to d and before z. A delete that asked on the way would already have removed a
// to d when S is refused, and the wanted shape would show the gap.
TEST_F(EditTree, EveryGroupQuestionIsAnsweredBeforeAnythingIsDeleted)
{
    // G(a,b,c,d,S(x),z): a refused subgroup leaves the whole tree as it was
    const struct
    {
        const char*       what;
        // Taken in order: the first answer is for G, the second for S.
        std::vector<int>  answers;
        bool              tick;   // "Do not show me again." on the first answer
        int               status;
        // Counts the questions asked, which tells an unasked subgroup (1) from an accepted one
        // (2), although both end in the same shape.
        size_t            boxes;
        const char*       shape;
    } cases[] = {
        {"group refused", {ACTIONBUTTON_CANCEL}, false, 32768, 1, "T(G(a,b,c,d,S(x),z),e,f),U(u)"},
        {"subgroup refused", {ACTIONBUTTON_OK, ACTIONBUTTON_CANCEL}, false, 32768, 2, "T(G(a,b,c,d,S(x),z),e,f),U(u)"},
        {"both accepted", {ACTIONBUTTON_OK, ACTIONBUTTON_OK}, false, 0, 2, "T(e,f),U(u)"},
        {"toggle ticked: the subgroup goes unasked", {}, true, 0, 1, "T(e,f),U(u)"},
    };
    for (const auto& c : cases)
    {
        rebuild();
        Feature* sub = Forest::group(at("G"), "S");
        Forest::add(sub, "x");
        Forest::add(at("G"), "z");
        // Has to follow rebuild, whose SetUp turns the question off.
        feature_promptMultiDeleteFlag(1, true);
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        if (c.tick)
            hostTesting::pushToggleAnswer(true);
        for (int answer : c.answers)
            hostTesting::pushAnswer(answer);
        EXPECT_EQ(c.status, featureFunc_delete(at("G"))) << c.what;
        EXPECT_EQ(c.boxes, hostTesting::messageBoxes().size()) << c.what;
        EXPECT_EQ(c.shape, shape()) << c.what;
    }
}

// In the first half b is marked inside the marked G. If G went first, b would be freed before its
// own turn came, hence children first.
TEST_F(EditTree, DeleteAndClearByFlagRemovesEveryTemporaryRecordChildrenFirst)
{
    // a temporary group goes with its unmarked children; any bit of the mask counts
    Feature* g = at("G");
    featureFunc_setTemporary(g, true);
    featureFunc_setTemporary(at("b"), true);
    featureFunc_setTemporary(at("f"), true);
    featureFunc_setTemporary(at("u"), true);
    // e carries only the second bit of the mask, so it goes only if a single matching bit is
    // enough.
    featureFunc_setFlagged(at("e"), true);
    ASSERT_EQ(0, featureList_deleteAndClearByFlag(forest.head, QXFEATURE_FLAG_Temporary | QXFEATURE_FLAG_Flagged));
    EXPECT_EQ("T,U", shape());
    EXPECT_EQ(32768, featureList_deleteAndClearByFlag(nullptr, QXFEATURE_FLAG_Temporary));

    rebuild();
    featureFunc_setTemporary(at("c"), true);
    featureFunc_setFlagged(at("a"), true);
    featureFunc_setTemporary(at("G"), false);
    // d matches with both bits and c with one, so both go. G is unmarked and stays although two of
    // its children are removed.
    featureFunc_setFlag(at("d"), QXFEATURE_FLAG_Temporary | QXFEATURE_FLAG_Selected);
    ASSERT_EQ(0, featureList_deleteAndClearByFlag(forest.head, QXFEATURE_FLAG_Temporary | QXFEATURE_FLAG_Selected));
    EXPECT_EQ("T(G(a,b),e,f),U(u)", shape());
    // The flag on a lies outside this mask, so the record is kept and its flag is left as it was.
    EXPECT_TRUE(featureFunc_checkFlag(at("a"), QXFEATURE_FLAG_Flagged));
}

TEST_F(EditTree, DestroyingFreesAChainOrOneMemberOfTheList)
{
    // Kept aside because the head moves on to U when T is destroyed.
    Feature* t = forest.head;
    EXPECT_EQ(32768, featureTable_destroyChain(&forest.head, nullptr));
    Feature* stray = featureTable_createList(nullptr);
    // A record that is not in the list is refused and not freed, so the test still owns it and
    // destroys it below.
    EXPECT_EQ(32768, featureTable_destroyChain(&forest.head, stray));
    EXPECT_EQ(0, featureTable_destroyChain(&forest.head, at("G")));
    EXPECT_EQ("T(e,f),U(u)", shape());
    // Removing the first root is why the address of the head is passed: the head itself has to
    // change to U.
    EXPECT_EQ(0, featureTable_destroyChain(&forest.head, t));
    EXPECT_EQ("U(u)", shape());
    EXPECT_EQ(0, featureTable_destroyList(&stray));
    // The caller's pointer is cleared along with the list, which is why its address is passed.
    EXPECT_EQ(nullptr, stray);
    EXPECT_EQ(32768, featureTable_destroyList(nullptr));
}

TEST_F(EditTree, CopiesRebuildTheStructureFromTheIds)
{
    Feature* g = at("G");
    featureFunc_setFlagged(at("c"), true);
    Feature* copy = feature_copyChain(g);
    ASSERT_NE(nullptr, copy);
    // The copy comes back under a new root that bears the record's name, so even the single e
    // yields e(e). Looking up "G" in it finds that root and not the copied group.
    EXPECT_EQ("G(G(a,b,c,d))", chainShape(copy));
    EXPECT_TRUE(featureFunc_checkFlag(named(copy, "c"), QXFEATURE_FLAG_Flagged));
    EXPECT_EQ("T(G(a,b,c,d),e,f),U(u)", shape());
    // The copy belongs to the caller. The variable is used again below, so each copy is destroyed
    // before the next one is made.
    featureTable_destroyList(&copy);

    copy = feature_copyChain(at("e"));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ("e(e)", chainShape(copy));
    featureTable_destroyList(&copy);
    EXPECT_EQ(nullptr, feature_copyChain(nullptr));

    // with siblings: the source renumbered from 1 at the record, the copy renumbered from 0
    copy = feature_copyChainWithSiblings(g);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ("G(G(a,b,c,d),e,f)", chainShape(copy));
    // Source and copy end up with the same ids: G 1, a to d 2 to 5, e 6, f 7. The copy's extra
    // root takes 0.
    EXPECT_EQ(1, g->iId);
    EXPECT_EQ(7, at("f")->iId);
    EXPECT_EQ(7, named(copy, "f")->iId);
    // The parent of a is the copied G with id 1, not the root with id 0.
    EXPECT_EQ(1, named(copy, "a")->iParentId);
    featureTable_destroyList(&copy);
}

TEST_F(EditTree, CopyBetweenTablesGoesToTheAnchorOrUnderTheSameParentId)
{
    Feature* target = featureTable_createList(nullptr);
    Feature* h = Forest::group(target, "H");   // id 1, as G
    // The ids must be there before the copy, because without an anchor the place is found by
    // parent id: b has parent id 1, and in the target that is H.
    featureTable_addListIds(target);
    EXPECT_EQ(0, copyBetween(at("b"), target, static_cast<Feature*>(nullptr), 12));
    // The target's root has no name, so the shape starts with the bracket.
    EXPECT_EQ("(H(b))", chainShape(target));
    EXPECT_EQ(0, copyBetween(at("e"), target, h, 1));
    EXPECT_EQ("(H(e,b))", chainShape(target));
    // The root has 0, H 1 and e 2, which leaves 3 for b.
    EXPECT_EQ(2, named(target, "b")->iId - 1);   // renumbered
    featureTable_destroyList(&target);
}

TEST_F(EditTree, CopyingOptionsNeedsCompatibleTypes)
{
    // Both start zeroed, so whatever is set in the target later was written by the copy.
    QXLIB_SYMBOLOGYDIALOG target{}, source{};
    target.iType = QXFEATURE_TYPE_Linear;
    source.iType = QXFEATURE_TYPE_Text;
    std::strcpy(source.cLevelRangeA, "1-5");
    source.checks.iLevelRange = 1;
    source.checks.iFontRange = 1;
    source.checks.iElmTypes[4] = 1;
    const QXLIB_SYMBOLOGYDIALOG untouched = target;
    // Types that do not fit also return 0, so only the unchanged target shows that nothing was
    // copied.
    EXPECT_EQ(0, featureFunc_copyFeatureOptions(&target, &source));
    EXPECT_EQ(0, std::memcmp(&untouched, &target, sizeof target));

    source.iType = QXFEATURE_TYPE_Linear;
    EXPECT_EQ(0, featureFunc_copyFeatureOptions(&target, &source));
    EXPECT_STREQ("1-5", target.cLevelRangeA);
    EXPECT_EQ(1, target.checks.iLevelRange);
    EXPECT_EQ(0, target.checks.iFontRange);   // not one of the copied switches
    EXPECT_EQ(1, target.checks.iElmTypes[4]);
}

TEST_F(EditTree, ADeletedFeatureInAChainIsKeptClearedOrAbortsTheDelete)
{
    // e and f chain to T.G.a after placement, u on reset
    auto chainAll = [this] {
        // A chain needs all three parts: the mode, the path text and the switch.
        for (const char* n : {"e", "f"})
        {
            Feature* r = at(n);
            r->dialog.iPostPlaceMode = QXFEATURE_POSTPLACE_Feature;
            std::strcpy(r->dialog.cPostPlaceA, "T.G.a");
            r->dialog.checks.iPostPlace = 1;
        }
        Feature* u = at("u");
        u->dialog.iOnResetMode = QXFEATURE_POSTPLACE_Feature;
        // Written in another case on purpose: it still counts as a caller of T.G.a, which makes
        // three below.
        std::strcpy(u->dialog.cOnResetA, "t.g.A");
        u->dialog.checks.iOnReset = 1;
    };
    // The walk returns the record at which the callback stopped it, or null when it reached the
    // end.
    auto run = [this](FEATURE_DELETECHAIN_ARGS& args) {
        Feature* stop = featureTable_modifyFeatureList(forest.head, featureFunc_checkDeletedChain, &args);
        return stop ? std::string(stop->dialog.cNameA) : std::string("(end)");
    };

    chainAll();
    {
        // abort at the first caller: the walk stops there
        FEATURE_DELETECHAIN_ARGS args{TEXT("T.G.a"), -1, false, 0, 0, nullptr, 0};
        // The choices used here are 0 to keep the chain, 1 to remove it and 2 to abort the delete.
        hostTesting::pushChoiceAnswer(2);
        EXPECT_EQ("e", run(args));
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes().back();
        EXPECT_EQ(-1302, box.id);
        EXPECT_EQ(L"Quillmarsh Delete Feature", box.title);
        EXPECT_EQ(L"WARNING: The deleted feature:\n 'T.G.a'\nis part of a feature chain called by the feature:\n "
                  L"T.e\nHow do you wish to continue?",
                  box.text);
        // The caller that led to the abort is recorded too.
        EXPECT_EQ(1, args.callerCount);
        // The callback fills the array of callers, and whoever holds the arguments frees it.
        qxStringArray_free(&args.callers, args.callerCount);
    }
    {
        // "remove the chain" for all: asked once, every caller cleared
        FEATURE_DELETECHAIN_ARGS args{TEXT("T.G.a"), -1, false, 0, 0, nullptr, 0};
        hostTesting::clearMessageBoxes();
        hostTesting::pushChoiceAnswer(1);
        hostTesting::pushToggleAnswer(true);
        EXPECT_EQ("(end)", run(args));
        EXPECT_EQ(1u, hostTesting::messageBoxes().size());
        // e and f through their placement chain and u through its reset chain make three.
        EXPECT_EQ(3, args.clearedChains);
        EXPECT_EQ(3, args.callerCount);
        EXPECT_STREQ("", at("f")->dialog.cPostPlaceA);
        EXPECT_EQ(0, at("f")->dialog.checks.iPostPlace);
        EXPECT_EQ(0, at("u")->dialog.checks.iOnReset);
        qxStringArray_free(&args.callers, args.callerCount);
    }
    // The block above cleared the three chains, so they are set up again.
    chainAll();
    {
        // cancel leaves the first caller alone, "keep" is counted, and nothing is remembered
        FEATURE_DELETECHAIN_ARGS args{TEXT("T.G.a"), -1, false, 0, 0, nullptr, 0};
        hostTesting::clearMessageBoxes();
        // This first box gets both the cancel button and choice 1. The button wins, so e keeps its
        // chain and is counted neither as cleared nor as kept; f and u answer 0 and make the two
        // kept ones.
        hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
        hostTesting::pushChoiceAnswer(1);
        hostTesting::pushChoiceAnswer(0);
        hostTesting::pushChoiceAnswer(0);
        EXPECT_EQ("(end)", run(args));
        EXPECT_EQ(3u, hostTesting::messageBoxes().size());
        EXPECT_STREQ("T.G.a", at("e")->dialog.cPostPlaceA);
        EXPECT_EQ(0, args.clearedChains);
        EXPECT_EQ(2, args.keptChains);
        qxStringArray_free(&args.callers, args.callerCount);
    }
}

TEST_F(EditTree, CountsSkipSeparatorsAndFoldersOpenAlongTheChainOnly)
{
    Forest::add(at("G"), "-", 0, QXFEATURE_TYPE_Separator);
    featureFunc_setFlagged(at("b"), true);
    featureFunc_setFlagged(at("e"), true);
    // The two counters start at zero and the callback adds to them; the last field is the mask to
    // look for.
    FEATURE_FLAGCOUNT_ARGS count{0, 0, QXFEATURE_FLAG_Flagged};
    featureTable_modifyFeatureList(forest.head, featureFunc_countByFlag, &count);
    EXPECT_EQ(10, count.total);   // two roots, a group and seven features
    EXPECT_EQ(2, count.flagged);

    Feature* h = Forest::group(at("T"), "H");
    Feature* inner = Forest::group(at("G"), "I");
    featureFunc_setAllParentFoldersOpen(at("G"), false);
    EXPECT_FALSE(featureFunc_checkFlag(at("G"), QXFEATURE_FLAG_FolderOpen));
    EXPECT_FALSE(featureFunc_checkFlag(h, QXFEATURE_FLAG_FolderOpen));
    EXPECT_TRUE(featureFunc_checkFlag(inner, QXFEATURE_FLAG_FolderOpen));
    EXPECT_TRUE(featureFunc_checkFlag(at("T"), QXFEATURE_FLAG_FolderOpen));
    EXPECT_FALSE(featureFunc_checkFlag(at("e"), QXFEATURE_FLAG_FolderOpen));
}

}
