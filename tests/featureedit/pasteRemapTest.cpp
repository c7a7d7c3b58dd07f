// Pasting copies, collecting moved paths, remapping chains and the duplicate check.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "featureEdit.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "qxFeatureTable.h"
#include "qxList.h"
#include "qxStringArray.h"
#include "tests/common/forestFixture.h"

namespace pasteremaptest {

using Feature = QXLIB_SYMBOLOGYFEATURE;
using foresttest::chainShape;
using foresttest::Forest;
typedef std::basic_string<TChar> TString;

// Returns the first match in tree order, T before U. After a copy of K is pasted into T, looking
// up "K" finds the copy and no longer the source in U.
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

// Copies the strings out, so that whole lists can be compared at once and the array can be freed
// independently. With a count of 0 the array is not touched and may be null.
std::vector<TString> strings(TChar* const* array, int count)
{
    std::vector<TString> out;
    for (int i = 0; i < count; ++i)
        out.push_back(array[i]);
    return out;
}

// Besides the forest, the fixture swaps the table list and the clipboard operation in the global
// settings, and TearDown puts both back.
class PasteRemap : public ::testing::Test
{
protected:
    // T(G(a),H(b,c),e), U(K(k))
    void SetUp() override
    {
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        Feature* t = forest.table("T");
        Forest::add(Forest::group(t, "G"), "a");
        Feature* h = Forest::group(t, "H");
        Forest::add(h, "b");
        Forest::add(h, "c");
        Forest::add(t, "e");
        Forest::add(Forest::group(forest.table("U"), "K"), "k");
        // Gives T 0, G 1, a 2, H 3, b 4, c 5, e 6, U 7, K 8, k 9.
        forest.renumber();
        // Must be saved before the next line replaces it, as TearDown restores this pointer.
        savedList = gSettings.tableList;
        gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        // One entry for each root, added at the end in root order, so T has index 1 and U index 2
        // in the checks below.
        for (Feature* root = forest.head; root; root = root->pNext)
        {
            // Zeroed, so each table starts as not modified.
            FEATURE_TABLE_INFO info{};
            std::strcpy(info.cShortNameA, root->dialog.cNameA);
            info.pRoot = root;
            qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &info);
        }
        savedClipboard = gSettings.dialog.fte.iClipboardOperation;
    }
    void TearDown() override
    {
        // The fixture's own list is destroyed first; after the next line nothing would point to it
        // any more.
        qxList_destroy(&gSettings.tableList);
        gSettings.tableList = savedList;
        gSettings.dialog.fte.iClipboardOperation = savedClipboard;
        hostTesting::clearAnswers();
    }
    Feature* at(const char* name) { return named(forest.head, name); }
    std::string shape() { return chainShape(forest.head); }
    // The index counts from 1 and must exist, as the result is used unchecked.
    bool modified(int index)
    {
        return static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, index))->biModified != 0;
    }
    // The anchor goes in by address because a paste may move it onto the new copy.
    int paste(const char* source, Feature** anchor) { return featureFunc_pasteFeature(at(source), anchor); }

    Forest                forest;
    QXLIB_LINKEDLISTNODE* savedList = nullptr;
    Int32                 savedClipboard = 0;
};

TEST_F(PasteRemap, AGroupCopyGoesFirstUnderOneChildLastUnderSeveralAndAfterAFeature)
{
    struct Case
    {
        const char* anchor;
        const char* want;
        bool        anchorMoves;   // onto the copy, so that the next paste follows it
    };
    const Case cases[] = {
        {"G", "T(G(K(k),a),H(b,c),e),U(K(k))", false},   // one child: first
        {"H", "T(G(a),H(b,c,K(k)),e),U(K(k))", false},   // several: last
        {"e", "T(G(a),H(b,c),e,K(k)),U(K(k))", true},    // a feature: after it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        Forest::freeList(forest.head);
        forest.head = nullptr;
        // TearDown has to run before the next SetUp. Otherwise SetUp would save the fixture's own
        // list as the one to restore, and the original would be lost.
        TearDown();
        SetUp();
        Feature* anchor = at(c.anchor);
        ASSERT_EQ(0, paste("K", &anchor));
        EXPECT_EQ(c.want, shape());
        // Both sides are read after the paste: beside e the anchor must be the copy, in a group it
        // must still be the group.
        EXPECT_EQ(c.anchorMoves ? at("e")->pNext : at(c.anchor), anchor);
        // renumbered in walk order
        int expected = 0;
        // The counter is passed as the data pointer, and returning 0 keeps the walk going, so the
        // ids must run 0, 1, 2 and on without a gap.
        featureTable_modifyFeatureList(forest.head, [](Feature* n, void* next) {
            EXPECT_EQ(*static_cast<int*>(next), n->iId) << n->dialog.cNameA;
            ++*static_cast<int*>(next);
            return 0;
        }, &expected);
    }
}

TEST_F(PasteRemap, PastingIntoAnEmptyGroupMovesTheAnchorOntoTheCopySoTheOrderHolds)
{
    Feature* empty = Forest::group(at("T"), "E");
    // Closed by hand, so that the check below can tell that the paste opened it.
    empty->iFlags &= ~QXFEATURE_FLAG_FolderOpen;
    forest.renumber();
    // A separate variable, since the pastes change it while the test still needs E. The first
    // paste puts b into E and moves the anchor onto that copy; c then follows b, and a follows c.
    Feature* anchor = empty;
    ASSERT_EQ(0, paste("b", &anchor));
    ASSERT_EQ(0, paste("c", &anchor));
    ASSERT_EQ(0, paste("a", &anchor));
    EXPECT_EQ("T(G(a),H(b,c),e,E(b,c,a)),U(K(k))", shape());
    EXPECT_TRUE(featureFunc_checkFlag(empty, QXFEATURE_FLAG_FolderOpen));
    // The third child, which is the copy pasted last.
    EXPECT_EQ(empty->pFirstChild->pNext->pNext, anchor);
}

TEST_F(PasteRemap, FlaggedMarksGoAndACutMarksTheSourceTable)
{
    // The child is marked as well as the group, to show that the marks are dropped through the
    // whole copy.
    for (const char* n : {"K", "k"})
        featureFunc_setFlagged(at(n), true);
    gSettings.dialog.fte.iClipboardOperation = 1;
    Feature* anchor = at("H");
    ASSERT_EQ(0, paste("K", &anchor));
    // With operation 1 neither table is marked, not even T, which received the copy.
    EXPECT_FALSE(modified(1));
    EXPECT_FALSE(modified(2));
    // H holds b and c, so the copy is its third child.
    Feature* copy = at("H")->pFirstChild->pNext->pNext;
    ASSERT_STREQ("K", copy->dialog.cNameA);
    EXPECT_FALSE(featureFunc_checkFlag(copy, QXFEATURE_FLAG_Flagged));
    EXPECT_FALSE(featureFunc_checkFlag(copy->pFirstChild, QXFEATURE_FLAG_Flagged));
    // Reached through U, because the copy in T now comes first when searching for "k".
    EXPECT_FALSE(featureFunc_checkFlag(at("U")->pFirstChild->pFirstChild, QXFEATURE_FLAG_Flagged));   // source's child
    EXPECT_TRUE(featureFunc_checkFlag(at("U")->pFirstChild, QXFEATURE_FLAG_Flagged));   // the source itself stays

    gSettings.dialog.fte.iClipboardOperation = 2;
    anchor = at("e");
    // The source is taken through U for the same reason; looking it up by name would give the copy
    // in T, and the wrong table would be marked.
    ASSERT_EQ(0, featureFunc_pasteFeature(at("U")->pFirstChild->pFirstChild, &anchor));
    EXPECT_TRUE(modified(2));    // U, where the cut came from
    EXPECT_FALSE(modified(1));

    Feature* none = nullptr;
    // The anchor's address and the record it points to are both required; either one missing is
    // refused, as is a null source.
    EXPECT_EQ(32768, featureFunc_pasteFeature(at("a"), &none));
    EXPECT_EQ(32768, featureFunc_pasteFeature(nullptr, &anchor));
    EXPECT_EQ(32768, featureFunc_pasteFeature(at("a"), nullptr));
}

TEST_F(PasteRemap, MovedPathsFollowTheTargetWithTheFlaggedAncestorsInTreeOrder)
{
    // cut U.K.k and all of H (with a subgroup H.S holding s) and paste them at T.G
    Feature* s = Forest::add(Forest::group(at("H"), "S.1"), "s");
    forest.renumber();
    // H and everything in it are flagged, but K and k are not. That difference decides how much of
    // the old path survives under the target.
    for (Feature* n : {at("H"), at("b"), at("c"), s->pParent, s})
        featureFunc_setFlagged(n, true);
    FEATURE_MOVEDPATHS_ARGS args{nullptr, 0, nullptr, 0, at("G")};
    EXPECT_EQ(0, featureFunc_collectMovedPaths(at("H"), &args));
    EXPECT_EQ(0, featureFunc_collectMovedPaths(at("k"), &args));
    // b lies in T.H, which the first call has already recorded, so nothing is added.
    EXPECT_EQ(0, featureFunc_collectMovedPaths(at("b"), &args));   // already there
    // Entries with the same index belong together. H is flagged and travels along, so T.H becomes
    // T.G.H; K is not, so what lay in U.K lies directly in T.G. The dot in the name S.1 is doubled
    // to keep it apart from the separators.
    const std::vector<TString> oldWant = {TEXT("T.H"), TEXT("T.H.S..1"), TEXT("U.K")};
    const std::vector<TString> newWant = {TEXT("T.G.H"), TEXT("T.G.H.S..1"), TEXT("T.G")};
    EXPECT_EQ(oldWant, strings(args.oldPaths, args.oldCount));
    EXPECT_EQ(newWant, strings(args.newPaths, args.newCount));
    EXPECT_EQ(args.oldCount, args.newCount);
    qxStringArray_free(&args.oldPaths, args.oldCount);
    qxStringArray_free(&args.newPaths, args.newCount);
    FEATURE_MOVEDPATHS_ARGS noTarget{nullptr, 0, nullptr, 0, nullptr};
    // Without a target there is no new path to build.
    EXPECT_EQ(32768, featureFunc_collectMovedPaths(at("b"), &noTarget));
}

// Sets up the state just after a rename: the tree has the new name while the chains still hold the
// old path. The base SetUp has to run first, because the lookups need its forest.
class Remap : public PasteRemap
{
protected:
    // the group H was renamed to "New"; e and k chain to features that were in it
    void SetUp() override
    {
        PasteRemap::SetUp();
        std::strcpy(at("H")->dialog.cNameA, "New");
        // One chain is for placement and one for reset, and they sit in different tables, so each
        // walk meets both kinds and both tables.
        chain(at("e"), "T.H.b", true);
        chain(at("k"), "T.H.c", false);
    }
    // Writes the path, the mode and the switch of one kind of chain and leaves the other kind
    // alone.
    static void chain(Feature* record, const char* target, bool postPlace)
    {
        std::strcpy(postPlace ? record->dialog.cPostPlaceA : record->dialog.cOnResetA, target);
        (postPlace ? record->dialog.iPostPlaceMode : record->dialog.iOnResetMode) = QXFEATURE_POSTPLACE_Feature;
        (postPlace ? record->dialog.checks.iPostPlace : record->dialog.checks.iOnReset) = 1;
    }
    // The walk returns the record it stopped at, so anything but null means a callback ended it
    // early; this is turned into the status 32768.
    int remapAll(FEATURE_REMAPCHAIN_ARGS* args)
    {
        return featureTable_modifyFeatureList(forest.head, featureFunc_remapChainedFeature, args) ? 32768 : 0;
    }

    // Paired by index with newPaths. The entries are string literals behind a cast, so they must
    // be neither written to nor freed.
    TChar*                  oldPaths[1] = {const_cast<TChar*>(TEXT("T.H"))};
    TChar*                  newPaths[1] = {const_cast<TChar*>(TEXT("T.New"))};
};

TEST_F(Remap, AChainedFeatureUnderARenamedGroupIsRemappedAfterYes)
{
    FEATURE_REMAPCHAIN_ARGS args{oldPaths, newPaths, 1, false, nullptr, 0};
    // One answer for each chained record, in walk order: e first, then k.
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    EXPECT_EQ(0, remapAll(&args));
    EXPECT_STREQ("T.New.b", at("e")->dialog.cPostPlaceA);
    EXPECT_STREQ("T.New.c", at("k")->dialog.cOnResetA);
    // e belongs to T and k to U, so both tables count as modified.
    EXPECT_TRUE(modified(1));
    EXPECT_TRUE(modified(2));
    ASSERT_EQ(2u, hostTesting::messageBoxes().size());
    const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes().front();
    EXPECT_EQ(MSGBOX_OKCANCEL_TOGGLE_1301, box.id);
    EXPECT_EQ(L"Quillmarsh", box.title);
    // Only the start of the text is compared; what follows "Note: " is left open.
    EXPECT_EQ(0u, box.text.find(L"The chained feature:\n 'T.H.b'\nis now located at:\n 'T.New.b'\n\nDo you wish to "
                                L"automatically update feature:\n 'T.e'\n with the new location?\n\nNote: "));
    EXPECT_EQ(0, args.unresolvedCount);
    // the key-in text carries the new chain
    EXPECT_NE(nullptr, std::strstr(at("e")->dialog.cKeyinA, "T.New.b"));
}

TEST_F(Remap, NoStopsTheWalkAndYesForAllAsksOnce)
{
    {
        FEATURE_REMAPCHAIN_ARGS args{oldPaths, newPaths, 1, false, nullptr, 0};
        hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
        // The walk ends at e, so k is not asked about and keeps its old path.
        EXPECT_EQ(32768, remapAll(&args));
        EXPECT_STREQ("T.H.b", at("e")->dialog.cPostPlaceA);
        EXPECT_STREQ("T.H.c", at("k")->dialog.cOnResetA);
        EXPECT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_FALSE(modified(1));
    }
    {
        hostTesting::clearMessageBoxes();
        // Fresh arguments, since the answer for all is remembered in them. The refused pass left
        // both chains as they were, so e asks again.
        FEATURE_REMAPCHAIN_ARGS args{oldPaths, newPaths, 1, false, nullptr, 0};
        hostTesting::pushAnswer(ACTIONBUTTON_OK);
        hostTesting::pushToggleAnswer(true);
        EXPECT_EQ(0, remapAll(&args));
        // The tick is stored here, and k is then remapped without a second box.
        EXPECT_TRUE(args.remapAll);
        EXPECT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_STREQ("T.New.c", at("k")->dialog.cOnResetA);
    }
}

TEST_F(Remap, ChainsThatResolveAreLeftAndTheOthersAreCollected)
{
    chain(at("a"), "T.G.a", true);         // exists: nothing to do
    chain(at("b"), "T.Gone.x", true);      // no old path leads anywhere
    chain(at("c"), "T.H.missing", true);   // the old path moved, the feature is not there
    at("c")->dialog.iOnResetMode = 0;      // a chain in another mode is no chain
    std::strcpy(at("c")->dialog.cOnResetA, "T.H.b");
    // One answer is enough: a, b and c do not ask, and the tick at e covers k.
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    hostTesting::pushToggleAnswer(true);
    FEATURE_REMAPCHAIN_ARGS args{oldPaths, newPaths, 1, false, nullptr, 0};
    EXPECT_EQ(0, remapAll(&args));
    EXPECT_STREQ("T.G.a", at("a")->dialog.cPostPlaceA);
    EXPECT_STREQ("T.Gone.x", at("b")->dialog.cPostPlaceA);
    EXPECT_STREQ("T.H.missing", at("c")->dialog.cPostPlaceA);
    EXPECT_STREQ("T.H.b", at("c")->dialog.cOnResetA);
    // These are the records whose chains lead nowhere, not the paths they chain to: b with
    // T.Gone.x and c with T.H.missing. Both lie in the renamed group, hence T.New.
    const std::vector<TString> want = {TEXT("T.New.b"), TEXT("T.New.c")};
    EXPECT_EQ(want, strings(args.unresolved, args.unresolvedCount));
    qxStringArray_free(&args.unresolved, args.unresolvedCount);
}

TEST_F(Remap, ADroppedComponentFindsTheMovedParent)
{
    // T.H.S.x chains; only T.H was recorded: the search drops S and maps to T.New.x
    Forest::add(at("New"), "x");
    chain(at("a"), "T.H.S.x", true);
    // Three answers for the three records that ask: a, e and k.
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    FEATURE_REMAPCHAIN_ARGS args{oldPaths, newPaths, 1, false, nullptr, 0};
    EXPECT_EQ(0, remapAll(&args));
    // T.H.S is not among the old paths, but T.H is and stands for T.New. With x added there,
    // T.New.x exists and is accepted.
    EXPECT_STREQ("T.New.x", at("a")->dialog.cPostPlaceA);
}

class Duplicates : public PasteRemap
{
protected:
    // Sets each value together with its switch. Two records prepared with the same colour match in
    // symbology, and with different colours they do not.
    static void lineColour(Feature* f, UInt32 colour)
    {
        f->dialog.checks.iColour = 1;
        f->dialog.required.iColour = colour;
        f->dialog.checks.iElmTypes[LINE_ELM] = 1;
        f->dialog.required.iElementType = LINE_ELM;
    }
    // The added record goes first, as the first argument is the one that may get flagged. It must
    // be set before this is called.
    int compare(Feature* feature) { return featureFunc_mergeComparison(other, feature); }
    bool flagged(Feature* f) { return featureFunc_checkFlag(f, QXFEATURE_FLAG_Flagged); }
    Feature* other = nullptr;
};

TEST_F(Duplicates, TheMergeComparisonFlagsAsThePairAsks)
{
    struct Case
    {
        const char* name;           // the other's name beside the feature "b" in T.H
        UInt32      colour;         // the other's colour; the feature's is 3
        bool        command;        // the other is a command
        // With 0 nothing is queued, and such a case also expects that no box appears.
        int         answer;         // scripted; 0 none
        int         wantStatus;
        bool        wantFlagged;
        const wchar_t* wantBox;     // start of the box text; null: no box
    };
    // Same name and same colour flag at once, and sharing neither does nothing. When only one of
    // the two agrees the user is asked, unless the other is a command: then the same name flags
    // and the same colour is ignored.
    const Case cases[] = {
        {"b", 3, false, 0, 0, true, nullptr},   // same name, same symbology: a duplicate
        {"B", 3, false, 0, 0, true, nullptr},   // names ignore case
        {"z", 3, false, ACTIONBUTTON_YES, 0, true, L"Feature:\n'T.H.z'\nmatches the symbology of feature:\n'T.H.b'.\n\n"
                                                      L"Do you wish to remove feature:\n 'T.H.z' ?"},
        {"z", 3, false, ACTIONBUTTON_NO, 0, false, L"Feature:\n'T.H.z'"},
        {"z", 3, false, ACTIONBUTTON_CANCEL, 32768, false, L"Feature:\n'T.H.z'"},
        {"z", 3, true, 0, 0, false, nullptr},   // a command matching under another name is left
        {"b", 4, false, ACTIONBUTTON_YES, 0, true,
         L"There are two features named:\n'T.H.b'\n\nDo you wish to delete one of them?"},
        {"b", 4, false, ACTIONBUTTON_CANCEL, 32768, false, L"There are two features named:"},
        {"b", 4, true, 0, 0, true, nullptr},    // same name beside a command: flagged at once
        {"z", 4, false, 0, 0, false, nullptr},  // nothing in common
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.colour) + " " + std::to_string(c.answer));
        hostTesting::clearMessageBoxes();
        Feature* b = at("b");
        lineColour(b, 3);
        // Added beside b, so the two paths differ only in the name, and with the name "b" not at
        // all.
        other = Forest::add(at("H"), c.name);
        lineColour(other, c.colour);
        if (c.command)
            other->dialog.iType = QXFEATURE_TYPE_Command;
        forest.renumber();
        if (c.answer)
            hostTesting::pushAnswer(c.answer);
        EXPECT_EQ(c.wantStatus, compare(b));
        EXPECT_EQ(c.wantFlagged, flagged(other));
        // Only one of a pair may be flagged, or deleting the flagged records would remove both.
        EXPECT_FALSE(flagged(b));
        if (c.wantBox)
        {
            ASSERT_EQ(1u, hostTesting::messageBoxes().size());
            EXPECT_EQ(MSGBOX_YESNOCANCEL_113, hostTesting::messageBoxes()[0].id);
            EXPECT_EQ(MSGBOX_ICON_QUESTION, hostTesting::messageBoxes()[0].icon);
            EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(c.wantBox)) << hostTesting::messageBoxes()[0].text;
        }
        else
            EXPECT_TRUE(hostTesting::messageBoxes().empty());
        // Takes the added record out and frees it, so that the next case again finds b alone.
        featureTable_destroyChain(&forest.head, other);
        hostTesting::clearAnswers();
    }
}

TEST_F(Duplicates, GroupsItselfAndFlaggedRecordsAreSkipped)
{
    Feature* b = at("b");
    lineColour(b, 3);
    Feature* twin = Forest::add(at("H"), "b");
    lineColour(twin, 3);
    forest.renumber();
    // A record agrees with itself in name and symbology, so without the skip it would be flagged
    // as its own duplicate.
    EXPECT_EQ(0, featureFunc_mergeComparison(b, b));
    EXPECT_EQ(0, featureFunc_mergeComparison(at("H"), b));
    // once the twin is flagged, comparing it again must not flag b as well
    EXPECT_EQ(0, featureFunc_mergeComparison(twin, b));
    EXPECT_TRUE(flagged(twin));
    // The same pair the other way round, as a walk over all records would meet it. The twin is
    // already marked for removal, so b has to stay.
    EXPECT_EQ(0, featureFunc_mergeComparison(b, twin));
    EXPECT_FALSE(flagged(b));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(Duplicates, CompareSymbologyWalksTheTableAndStopsOnCancel)
{
    // Four records share one colour under different names, so comparing from b could ask about a,
    // c and e.
    for (const char* n : {"a", "b", "c", "e"})
        lineColour(at(n), 3);
    // a separator and a group are never compared from
    Feature* separator = Forest::add(at("T"), "-", 0, QXFEATURE_TYPE_Separator);
    forest.renumber();
    // Both return 0 before any box, although there are records to compare with.
    EXPECT_EQ(0, featureFunc_compareSymbology(separator, forest.head));
    EXPECT_EQ(0, featureFunc_compareSymbology(at("H"), forest.head));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    hostTesting::pushAnswer(ACTIONBUTTON_YES);      // a matches b: remove a? yes
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);   // c: stop
    // The walk asks about a, skips b itself and stops at c with a non-zero result.
    EXPECT_NE(0, featureFunc_compareSymbology(at("b"), forest.head));
    EXPECT_TRUE(flagged(at("a")));
    EXPECT_FALSE(flagged(at("c")));
    // e would have matched too; it is unflagged and only two boxes appeared, so the cancel ended
    // the walk and did not just skip c.
    EXPECT_FALSE(flagged(at("e")));
    EXPECT_EQ(2u, hostTesting::messageBoxes().size());
}

}
