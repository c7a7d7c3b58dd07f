// The candidate list: which features enter it and in what order, member lookup and
// counting, the weighted score and the shown score text.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "flatList.h"
#include "mainSettings.h"
#include "mdlHeap.h"
#include "tests/common/forestFixture.h"
#include "tests/common/matchFixture.h"

namespace {

using foresttest::Feature;
using foresttest::Forest;
using TString = std::basic_string<TChar>;

// Owns a built list for one scope, so a failed ASSERT, which returns from the test at once, still
// destroys it. The destructor passes the address of its own pointer: a test that destroyed the
// list early through that pointer has left it null, and the second call then finds nothing to
// free. Keep one owner per list, since a copy would destroy the same nodes again.
struct ListOwner
{
    QXLIB_LINKEDLISTNODE* list = nullptr;
    explicit ListOwner(QXLIB_LINKEDLISTNODE* l) : list(l) {}
    ~ListOwner() { flatList_destroyList(&list); }
};

// member names in list order
std::vector<std::string> members(QXLIB_LINKEDLISTNODE* list)
{
    std::vector<std::string> out;
    // The list pointer is a head node, so members start at its next. A null list gives an empty
    // vector instead of a read through null. Only siblings are followed; a chain under firstChild
    // is not listed.
    for (QXLIB_LINKEDLISTNODE* n = list ? list->next : nullptr; n; n = n->next)
        out.push_back(static_cast<QXLIB_FLATFEATURE*>(n->member)->dialog->cNameA);
    return out;
}

using Names = std::vector<std::string>;

// The walk meets A and B inside the group and then C, and the list holds them the other way round:
// C, B, A. The test then checks that the members point into the forest, which is why the forest
// has to outlive a list that has not been kept.
TEST(CandidateList, BorrowsItsFeaturesInReverseWalkOrder)
{
    Forest f;
    Feature* roads = f.table("ROADS");
    Feature* kerbs = Forest::group(roads, "Kerbs");
    Feature* a = Forest::add(kerbs, "A");
    Forest::add(kerbs, "B");
    Feature* c = Forest::add(roads, "C");
    f.renumber();

    ListOwner l(flatList_createList(f.head, QXFEATURE_TYPE_Linear));
    ASSERT_NE(nullptr, l.list);
    EXPECT_EQ((Names{"C", "B", "A"}), members(l.list));

    // the first feature inserted is the last member, found by its id
    QXLIB_FLATFEATURE* first = flatList_getMemberById(l.list, a->iId);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(qxList_getLastSiblingNode(l.list)->member, first);
    EXPECT_EQ(&a->dialog, first->dialog);   // no copy while the list is the call's own
    EXPECT_EQ(nullptr, first->ownCopy);
    EXPECT_EQ(&kerbs->dialog, first->pParentDialog);   // the group-name filter reads this
    // The parent is whatever node holds the feature directly: the group for A, the table itself
    // for C.
    EXPECT_EQ(&roads->dialog, flatList_getMemberById(l.list, c->iId)->pParentDialog);
    // No feature of this small forest has the id 99, so the lookup has to run off the end of the
    // list and return null.
    EXPECT_EQ(nullptr, flatList_getMemberById(l.list, 99));
    EXPECT_EQ(nullptr, flatList_getMemberById(l.list, kerbs->iId));   // groups never enter
    EXPECT_EQ(nullptr, flatList_getMemberById(nullptr, a->iId));

    // the flags are taken when the list is built
    a->iFlags |= QXFEATURE_FLAG_Selected;
    // iFlags is a value in the member, unlike dialog, which points into the forest. Setting a flag
    // on the feature afterwards therefore does not reach a list already built.
    EXPECT_EQ(0u, first->iFlags);

    // The call takes no list, and the order of this one has to be the same after it.
    flatList_sortLinear();
    EXPECT_EQ((Names{"C", "B", "A"}), members(l.list));
    // Destroying through the owner's own pointer sets it to null, and the owner's destructor
    // relies on that when the test ends. A null address is accepted as well.
    flatList_destroyList(&l.list);
    EXPECT_EQ(nullptr, l.list);
    flatList_destroyList(nullptr);
}

// A kept list copies each member's settings once, and then owes the forest nothing: its
// features renamed and the whole forest freed, it reads as it was built (the sanitizer
// build catches a member still borrowing).
TEST(CandidateList, AKeptListHoldsItsOwnCopiesTakenOnce)
{
    using Make = QXLIB_LINKEDLISTNODE* (*)(Feature*);
    // There are two ways to a kept list, and both have to end in the same state: build a borrowing
    // list and convert it, or ask for a kept one from the start.
    const struct
    {
        const char* name;
        Make        make;
    } cases[] = {
        {"built, then kept",
         [](Feature* head) {
             QXLIB_LINKEDLISTNODE* list = flatList_createList(head, QXFEATURE_TYPE_Linear);
             EXPECT_EQ(0, flatList_keepList(&list));
             return list;
         }},
        {"built kept", [](Feature* head) { return flatList_createKeptList(head, QXFEATURE_TYPE_Linear); }},
    };
    for (const auto& c : cases)
    {
        // The forest is on the heap so that it can be freed in the middle of the test while the
        // list lives on.
        auto     f = std::make_unique<Forest>();
        Feature* kerbs = Forest::group(f->table("ROADS"), "Kerbs");
        Feature* a = Forest::add(kerbs, "A");
        Forest::add(kerbs, "B");
        f->renumber();
        const Int32 id = a->iId;

        // The owner destroys this list after the forest has been freed below, so destroying a kept
        // list must not touch the features either.
        ListOwner l(c.make(f->head));
        ASSERT_NE(nullptr, l.list) << c.name;
        QXLIB_FLATFEATURE* member = flatList_getMemberById(l.list, id);
        ASSERT_NE(nullptr, member) << c.name;
        EXPECT_NE(&a->dialog, member->dialog) << c.name;
        // Readers go through dialog in both kinds of list. In a kept member it points at the
        // member's own copy, while in a borrowing one ownCopy is null.
        EXPECT_EQ(member->ownCopy, member->dialog) << c.name;
        // The address is remembered because the contents could not tell a second copy from the
        // first; a new allocation would show as a changed pointer.
        const QXLIB_SYMBOLOGYDIALOG* copy = member->dialog;
        EXPECT_EQ(0, flatList_keepList(&l.list)) << c.name;   // kept again: no new copies
        EXPECT_EQ(copy, member->dialog) << c.name;

        // The edits come before the forest is freed, so a member still borrowing would show the
        // new name and type if the freed memory happened to stay readable.
        std::strcpy(a->dialog.cNameA, "renamed");
        a->dialog.iType = QXFEATURE_TYPE_Text;
        f.reset();
        EXPECT_EQ((Names{"B", "A"}), members(l.list)) << c.name;
        EXPECT_EQ(QXFEATURE_TYPE_Linear, member->dialog->iType) << c.name;
    }
    // An empty list pointer and a missing address both count as success, with nothing to copy.
    QXLIB_LINKEDLISTNODE* none = nullptr;
    EXPECT_EQ(0, flatList_keepList(&none));
    EXPECT_EQ(0, flatList_keepList(nullptr));
}

// The nodes of a destroyed list serve the next list: whatever the last list went through
// (kept, scored, swapped, a child chain or a marked node linked in by hand), the next
// one's members borrow their features afresh, with nothing of the old members left in them,
// and keeping it copies again (the sanitizer build catches a node freed twice or read freed).
TEST(CandidateList, ANewListIsWholeWhateverTheLastOneWentThrough)
{
    using Mangle = void (*)(QXLIB_LINKEDLISTNODE*&);
    // Each case leaves a list in a different state before it is destroyed. The lambdas capture
    // nothing, so they convert to plain function pointers, and they take the list pointer by
    // reference because flatList_keepList needs its address.
    const struct
    {
        const char* name;
        Mangle      mangle;
    } cases[] = {
        {"kept", [](QXLIB_LINKEDLISTNODE*& l) { EXPECT_EQ(0, flatList_keepList(&l)); }},
        {"scored and flagged",
         [](QXLIB_LINKEDLISTNODE*& l) {
             // These non-zero values are what a reused member would still carry if it were not
             // cleared; the loop further down expects score, matches and flags to be 0 again.
             for (QXLIB_LINKEDLISTNODE* n = l->next; n; n = n->next)
             {
                 auto* m = static_cast<QXLIB_FLATFEATURE*>(n->member);
                 m->score.iScore = 77;
                 m->score.iMatches = 3;
                 m->iFlags |= QXFEATURE_FLAG_Selected;
             }
         }},
        {"members swapped", [](QXLIB_LINKEDLISTNODE*& l) { EXPECT_EQ(0, qxList_swapMembersByIndex(l, 1, 3)); }},
        {"a child chain under a member",
         [](QXLIB_LINKEDLISTNODE*& l) {
             // The child is hung under the second member, C, and linked by hand in both
             // directions. Keeping the list with the chain in place puts copied settings and a
             // child chain into the same destroy.
             QXLIB_LINKEDLISTNODE* parent = l->next->next;
             parent->firstChild = qxList_create(sizeof(QXLIB_FLATFEATURE), 0, 0, 1);
             parent->firstChild->parent = parent;
             EXPECT_EQ(0, flatList_keepList(&l));
         }},
        {"a node the caller marked in the middle",
         [](QXLIB_LINKEDLISTNODE*& l) {
             QXLIB_LINKEDLISTNODE* other = qxList_create(sizeof(QXLIB_FLATFEATURE), 0, 5, 0);
             other->flags = 0;
             // The member is allocated zeroed, so its dialog and ownCopy are null and it has no
             // settings of its own to release.
             other->member = dlmSystem_mdlCalloc(1, sizeof(QXLIB_FLATFEATURE));
             // The order matters: l->next->next is still the old second member while its
             // neighbours are set, and is overwritten last. Done earlier, the new node would end
             // up linked to itself. The list goes from D, C, B, A to D, new node, C, B, A.
             other->previous = l->next;
             other->next = l->next->next;
             l->next->next->previous = other;
             l->next->next = other;
         }},
    };
    for (const auto& c : cases)
    {
        Forest   f;
        Feature* roads = f.table("ROADS");
        Feature* kerbs = Forest::group(roads, "Kerbs");
        Feature* a = Forest::add(kerbs, "A");
        Feature* b = Forest::add(kerbs, "B");
        Forest::add(roads, "C");
        Forest::add(roads, "D");
        f.renumber();

        // There is no ListOwner here, because destroying the altered list is itself the step under
        // test.
        QXLIB_LINKEDLISTNODE* last = flatList_createList(f.head, QXFEATURE_TYPE_Linear);
        ASSERT_NE(nullptr, last) << c.name;
        c.mangle(last);
        flatList_destroyList(&last);
        EXPECT_EQ(nullptr, last) << c.name;

        // The first round follows the altered list. The second follows a list that was itself kept
        // and then destroyed by its owner at the end of the round, so reuse is checked twice.
        for (int round = 0; round < 2; ++round)
        {
            ListOwner l(flatList_createList(f.head, QXFEATURE_TYPE_Linear));
            ASSERT_NE(nullptr, l.list) << c.name;
            EXPECT_EQ((Names{"D", "C", "B", "A"}), members(l.list)) << c.name;
            for (QXLIB_LINKEDLISTNODE* n = l.list->next; n; n = n->next)
            {
                EXPECT_EQ(nullptr, n->firstChild) << c.name;
                // The loop starts behind the head, so even the first member has a previous node,
                // the head itself.
                ASSERT_NE(nullptr, n->previous) << c.name;   // linked both ways from the head
                EXPECT_EQ(n, n->previous->next) << c.name;
                EXPECT_TRUE(!n->next || n->next->previous == n) << c.name;
                const auto* m = static_cast<QXLIB_FLATFEATURE*>(n->member);
                EXPECT_EQ(nullptr, m->ownCopy) << c.name;
                EXPECT_EQ(0, m->score.iScore) << c.name;
                EXPECT_EQ(0, m->score.iMatches) << c.name;
                EXPECT_EQ(0u, m->iFlags) << c.name;
            }
            QXLIB_FLATFEATURE* ma = flatList_getMemberById(l.list, a->iId);
            ASSERT_NE(nullptr, ma) << c.name;
            EXPECT_EQ(&a->dialog, ma->dialog) << c.name;
            EXPECT_EQ(&kerbs->dialog, ma->pParentDialog) << c.name;
            EXPECT_EQ(&b->dialog, flatList_getMemberById(l.list, b->iId)->dialog) << c.name;
            // A leftover ownCopy could pass for a copy already taken, so keeping has to move
            // dialog away from the feature again and set both pointers to the new copy.
            EXPECT_EQ(0, flatList_keepList(&l.list)) << c.name;
            EXPECT_NE(&a->dialog, ma->dialog) << c.name;
            EXPECT_EQ(ma->ownCopy, ma->dialog) << c.name;
        }
    }
}

// One forest of every kind of node, the candidates it gives per element feature type.
class CandidateKinds : public ::testing::Test
{
protected:
    Forest      f;
    // The member initialiser reads the global switch when the fixture is constructed, before SetUp
    // clears it, so TearDown puts back the value found and later tests are not affected.
    UInt8       savedShapes = gSettings.config.bCheckShapesAsLinear;
    void        TearDown() override { gSettings.config.bCheckShapesAsLinear = savedShapes; }
    void        SetUp() override
    {
        gSettings.config.bCheckShapesAsLinear = 0;
        Feature* t = f.table("T");
        Forest::add(t, "line");
        Forest::add(t, "shape", 0, QXFEATURE_TYPE_Shape);
        Forest::add(t, "any", 0, QXFEATURE_TYPE_AnyElement);
        // Its type would fit a linear element, so only the flag keeps it out of the lists.
        Forest::add(t, "flagged line", QXFEATURE_FLAG_Flagged, QXFEATURE_TYPE_Linear);
        Forest::add(t, "command", 0, QXFEATURE_TYPE_Command);
        Forest::add(t, "separator", 0, QXFEATURE_TYPE_Separator);
        Feature* g = Forest::group(t, "group");
        // This is the only candidate carrying the Selected flag, which the mask test counts on.
        Forest::add(g, "cell", QXFEATURE_FLAG_Selected, QXFEATURE_TYPE_Cell);
        Forest::add(g, "hatch", 0, QXFEATURE_TYPE_Hatch);
        Forest::add(g, "text", 0, QXFEATURE_TYPE_Text);
        f.renumber();
    }
    // the candidates of an element feature type and how many of them countMatches counts
    Names candidates(int elmType, int* counted = nullptr, UInt32 mask = 0)
    {
        // The list lives only for this call. The names are copied out before the owner destroys
        // it, so the caller holds nothing that points into it.
        ListOwner l(flatList_createList(f.head, elmType));
        if (counted)
        {
            *counted = 0;
            // The context carries a pointer to the caller's counter, which is why the counter is
            // set to 0 first: the walk adds to it.
            FLATLIST_COUNTCONTEXT ctx{mask, elmType, counted};
            qxList_processMembers(
                l.list,
                [](void* m, void* c) {
                    // The list walk passes untyped pointers, so this adapter casts them for
                    // countMatches and answers 0 itself for a node without a member.
                    return m ? flatListFunc_countMatches(static_cast<QXLIB_FLATFEATURE*>(m),
                                                         static_cast<FLATLIST_COUNTCONTEXT*>(c))
                             : 0;
                },
                &ctx);
        }
        return members(l.list);
    }
};

// Names are in reverse walk order. For a linear element, "line" and "any" enter, while "flagged
// line" stays out in spite of its type. With -1 the element type filters nothing, so the other six
// features enter, and the count is not compared for that row.
TEST_F(CandidateKinds, GroupsFlaggedCommandsAndSeparatorsNeverEnter)
{
    struct Row
    {
        int   elmType;
        Names want;
        int   counted;
    } rows[] = {
        {-1, {"text", "hatch", "cell", "any", "shape", "line"}, 0},
        {QXFEATURE_TYPE_Linear, {"any", "line"}, 2},
        {QXFEATURE_TYPE_Cell, {"cell", "any"}, 2},
        {QXFEATURE_TYPE_Text, {"text", "any"}, 2},
        {QXFEATURE_TYPE_Dimension, {"any"}, 1},
        // a hatch may lie on linear and shape elements, not the reverse: those are
        // candidates, but countMatches tests the member's type first
        {QXFEATURE_TYPE_Hatch, {"hatch", "any", "shape", "line"}, 2},
    };
    for (const Row& r : rows)
    {
        int counted = -1;
        EXPECT_EQ(r.want, candidates(r.elmType, &counted)) << r.elmType;
        if (r.elmType != -1)
        {
            EXPECT_EQ(r.counted, counted) << r.elmType;
        }
    }
}

TEST_F(CandidateKinds, CountingWithAMaskCountsOnlyMembersSharingAFlag)
{
    int counted = -1;
    // A mask of 0 counts both candidates of a cell element, as the table above shows. With a mask,
    // one shared flag is enough: "cell" has Selected but not Temporary and still counts.
    candidates(QXFEATURE_TYPE_Cell, &counted, QXFEATURE_FLAG_Selected | QXFEATURE_FLAG_Temporary);
    EXPECT_EQ(1, counted);   // "cell" is selected, "any" carries no flag
}

TEST_F(CandidateKinds, ShapesCountAsLinearWhenSwitchedOn)
{
    // SetUp has cleared the switch, so it is set here. The shape then joins the two candidates a
    // linear element has without it.
    gSettings.config.bCheckShapesAsLinear = 1;
    EXPECT_EQ((Names{"any", "shape", "line"}), candidates(QXFEATURE_TYPE_Linear));
}

TEST(CandidateInsert, NullArgumentsStopTheWalk)
{
    Forest f;
    Feature* node = Forest::add(f.table("T"), "a");
    // The context has no list, and its type of -1 filters nothing out, so the missing list alone
    // is the reason the insert below is refused.
    FLATLIST_INSERTCONTEXT noList{nullptr, -1, 0};
    EXPECT_EQ(32768, flatList_insertFeature(nullptr, &noList));
    EXPECT_EQ(32768, flatList_insertFeature(node, nullptr));
    EXPECT_EQ(32768, flatList_insertFeature(node, &noList));
    EXPECT_EQ(nullptr, flatList_getMemberById(nullptr, 0));
    EXPECT_FALSE(flatListFunc_matchId(nullptr, nullptr));
}

// The score's fields are, in order, matches, mismatches and the summed score, so {1, 1, 150} is
// one match and one mismatch with 150 points together.
struct FormatRow
{
    int              method;
    QXLIB_MATCHSCORE score;
    const TChar*     text;
};

// Method 2 divides the score by matches plus mismatches and drops the fraction: 293 / 3 gives 97,
// padded to three places. Method 1 ignores the score and rounds the share of matches: 2 of 3 gives
// 67. Method 0 prints the matches alone with at least two digits. Where nothing was counted the
// percentage is 0, and a method outside these gives an empty text.
TEST(CandidateScoreText, EachMethodShowsItsOwnValue)
{
    const FormatRow rows[] = {
        {2, {1, 1, 150}, TEXT(" 75%")},    // one exact match, one difference scoring 50
        {2, {2, 1, 293}, TEXT(" 97%")},    // integer division
        {2, {0, 0, 0}, TEXT("  0%")},
        {2, {4, 0, 400}, TEXT("100%")},
        {1, {3, 1, 0}, TEXT("75%")},
        {1, {0, 0, 0}, TEXT("00%")},       // nothing counted
        {1, {2, 1, 0}, TEXT("67%")},       // rounded
        {0, {3, 2, 468}, TEXT("03")},
        {0, {123, 0, 0}, TEXT("123")},
        {3, {3, 1, 300}, TEXT("")},
        {-1, {3, 1, 300}, TEXT("")},
    };
    for (const FormatRow& r : rows)
    {
        // The buffer starts with other text, so a method that shows nothing has to write an empty
        // string and cannot simply leave the buffer as it was.
        TChar out[32] = TEXT("stale");
        flatList_formatScore(out, 32, &r.score, r.method);
        EXPECT_EQ(TString(r.text), TString(out)) << r.method << " " << r.score.iMatches;
    }
    // Room for three characters includes the terminator, so two of " 75%" remain.
    TChar small[3];
    const QXLIB_MATCHSCORE s{1, 1, 150};
    flatList_formatScore(small, 3, &s, 2);   // cut to the room, terminated
    EXPECT_EQ(TString(TEXT(" 7")), TString(small));
}

TEST(CandidateScale, StoredValuesComeBackAndNullsAreSkipped)
{
    UInt8  a = 1, b = 2;
    double scale = 2.5;
    flatListFunc_getOrSetScale(&a, &b, &scale, true);
    UInt8 c = 9;
    flatListFunc_getOrSetScale(&c, nullptr, nullptr, true);   // only the first flag changes
    // These start at values that were not stored, so the results below can only come from the
    // read.
    UInt8  ra = 0, rb = 0;
    double rs = 0;
    flatListFunc_getOrSetScale(&ra, &rb, &rs, false);
    EXPECT_EQ(9, ra);
    EXPECT_EQ(2, rb);
    EXPECT_EQ(2.5, rs);
    flatListFunc_getOrSetScale(nullptr, nullptr, nullptr, false);
}

// The weighted score of one member against the record conform checking holds.
class AdvancedScore : public matchtest::MatchDrawing
{
protected:
    std::unique_ptr<QXLIB_FLATFEATURE>      member = std::make_unique<QXLIB_FLATFEATURE>();
    // The record, the configuration and the drawing scale are global. These copies are taken when
    // the fixture is constructed, before SetUp changes anything, and TearDown writes them back.
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> savedRecord =
        std::make_unique<QXLIB_ELEMENTSYMBOLOGY>(gSettings.dialog.conform.elementSymbology);
    DICTIONARY_SETTINGS_CONFIG savedConfig = gSettings.config;
    DICTIONARY_SETTINGS_DRAWINGSCALE savedScale = gSettings.dialog.tools.drawingScale;

    void SetUp() override
    {
        // The base is set up first and torn down last, so the values below are laid over what it
        // prepares.
        MatchDrawing::SetUp();
        gSettings.config.dMaxErrorScale = 0;
        gSettings.config.dMaxErrorUors = 0;
        gSettings.config.bCheckShapesAsLinear = 0;
        feature->iType = QXFEATURE_TYPE_Linear;
        // For a line, level and colour are the attributes this fixture switches on. The level
        // differs and scores 50, the colour 3 is equal and scores 100, which gives the tests their
        // base result of 150.
        checks.iElmTypes[LINE_ELM] = 1;
        checks.iLevel = 1;
        checks.iColour = 1;
        std::strcpy(required.cLevelNameA, "abcd");
        required.iColour = 3;
        elm.iElementType = LINE_ELM;
        std::strcpy(elm.cLevelNameA, "abxy");   // a difference scoring 50
        elm.iColour = 3;
    }
    void TearDown() override
    {
        gSettings.dialog.conform.elementSymbology = *savedRecord;
        gSettings.config = savedConfig;
        gSettings.dialog.tools.drawingScale = savedScale;
        MatchDrawing::TearDown();
    }
    // Scores the member afresh. The score is preset to 7s so that a member left untouched can be
    // told from one scored as 0. The element is also copied into the settings, so here the record
    // passed and the record held agree.
    QXLIB_MATCHSCORE score(UInt32 flags = 0)
    {
        member->dialog = feature.get();
        member->iFlags = flags;
        member->score = {7, 7, 7};
        gSettings.dialog.conform.elementSymbology = elm;
        EXPECT_EQ(0, flatListFunc_getAdvancedMatchScore(member.get(), &elm));
        return member->score;
    }
};

TEST_F(AdvancedScore, OneExactMatchAndOneHalfDifferenceShowSeventyFive)
{
    const QXLIB_MATCHSCORE s = score();
    EXPECT_EQ(1, s.iMatches);
    EXPECT_EQ(1, s.iMismatches);
    EXPECT_EQ(150, s.iScore);
    TChar out[16];
    flatList_formatScore(out, 16, &s, 2);
    EXPECT_EQ(TString(TEXT(" 75%")), TString(out));
}

TEST_F(AdvancedScore, WeightingMultipliesTheAttributesCountsAndScore)
{
    // With a weight of 2 the colour counts three times: 3 matches of 100 points, plus the level's
    // single mismatch of 50, make 350.
    gSettings.config.weighting[QXWEIGHTING_COLOUR] = 2;
    const QXLIB_MATCHSCORE s = score();
    EXPECT_EQ(3, s.iMatches);
    EXPECT_EQ(1, s.iMismatches);
    EXPECT_EQ(350, s.iScore);
}

TEST_F(AdvancedScore, GroupsAreLeftAloneAndOtherTypesScoreZero)
{
    // For a group the function returns without writing, so the preset 7s are still there. A
    // feature of the wrong type is written, with zeros.
    const QXLIB_MATCHSCORE group = score(QXFEATURE_FLAG_Group);
    EXPECT_EQ(7, group.iMatches);
    EXPECT_EQ(7, group.iScore);

    feature->iType = QXFEATURE_TYPE_Text;   // a line is no text
    const QXLIB_MATCHSCORE text = score();
    EXPECT_EQ(0, text.iMatches);
    EXPECT_EQ(0, text.iMismatches);
    EXPECT_EQ(0, text.iScore);

    // a hatch element's linear candidates are compared: the element's type comes first
    feature->iType = QXFEATURE_TYPE_Linear;
    // With pattern checking on, the hatched shape is treated as a hatch element, which may lie on
    // linear features. countMatches leaves such a candidate out because it tests the member's type
    // first, but the score still compares it, and the equal colour gives the one match.
    gSettings.config.bCheckPatterns = 1;
    elm.iElementType = SHAPE_ELM;
    elm.bHatched = 1;
    checks.iElmTypes[SHAPE_ELM] = 1;
    EXPECT_EQ(1, score().iMatches);

    // Without a record or without a member the call still returns 0, and the member's score is not
    // touched.
    member->score = {7, 7, 7};
    EXPECT_EQ(0, flatListFunc_getAdvancedMatchScore(member.get(), nullptr));
    EXPECT_EQ(7, member->score.iMatches);
    EXPECT_EQ(0, flatListFunc_getAdvancedMatchScore(nullptr, &elm));
}

TEST_F(AdvancedScore, TheRecordGivenIsComparedNotAnotherOneHeldInTheSettings)
{
    // The member is prepared by hand because score() would copy the element into the settings and
    // hide the difference. The held colour 9 does not equal the required 3, so reading the held
    // record would lose the colour match and the 150 points.
    member->dialog = feature.get();
    member->iFlags = 0;
    QXLIB_ELEMENTSYMBOLOGY& held = gSettings.dialog.conform.elementSymbology;
    held = elm;
    held.iColour = 9;   // a stale record must not decide the score
    EXPECT_EQ(0, flatListFunc_getAdvancedMatchScore(member.get(), &elm));
    EXPECT_EQ(1, member->score.iMatches);
    EXPECT_EQ(150, member->score.iScore);
}

TEST_F(AdvancedScore, RangesCountOnlyWhileAllowed)
{
    // TearDown does not restore this setting, so the test saves it and puts it back itself, before
    // the last expectations.
    const Int32 saved = gSettings.dialog.conform.scanType.iAllowRanges;
    checks.iLevelRange = 1;
    // The range "ab*" covers the element's level "abxy" although the required name "abcd" does not
    // equal it. With ranges off the level stays a mismatch and only the colour matches; with them
    // on both match, 99 + 100 = 199.
    std::strcpy(feature->cLevelRangeA, "ab*");
    gSettings.dialog.conform.scanType.iAllowRanges = 0;
    EXPECT_EQ(1, score().iMatches);
    gSettings.dialog.conform.scanType.iAllowRanges = 1;
    const QXLIB_MATCHSCORE s = score();
    gSettings.dialog.conform.scanType.iAllowRanges = saved;
    EXPECT_EQ(2, s.iMatches);
    EXPECT_EQ(199, s.iScore);   // a near match through the range scores 99
}

TEST_F(AdvancedScore, ListedDrawingScalesCountOnlyWhileMultiScaleIsOn)
{
    // as the writer compares: a list left behind with the switch off is not used
    checks.iLevel = checks.iColour = 0;
    feature->iType = QXFEATURE_TYPE_Text;
    checks.iElmTypes[LINE_ELM] = 0;
    checks.iElmTypes[TEXT_ELM] = 1;
    elm.iElementType = TEXT_ELM;
    checks.iTextHeight = 1;
    required.dTextHeight = 1.5;
    elm.dTextHeight = 3;   // 1.5 at the listed scale 2
    // The single drawing scale is switched off, which leaves the list as the only way for a height
    // of 3 to meet the required 1.5, as 3 / 2.
    gSettings.dialog.tools.drawingScale.UseScale = false;
    std::strcpy(gSettings.dialog.tools.drawingScale.MultiScales, "2");
    const struct { Int32 multiScale; int matches, mismatches; } cases[] = {{1, 1, 0}, {0, 0, 1}};
    for (const auto& c : cases)
    {
        // The list "2" stays filled in both cases and only the switch changes: on gives the match,
        // off compares 3 with 1.5 directly and gives the mismatch.
        gSettings.dialog.tools.drawingScale.MultiScale = c.multiScale;
        const QXLIB_MATCHSCORE s = score();
        EXPECT_EQ(c.matches, s.iMatches) << c.multiScale;
        EXPECT_EQ(c.mismatches, s.iMismatches) << c.multiScale;
    }
}

}
