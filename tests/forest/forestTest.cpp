// The feature forest: renumbering, walks, lookups, path names and navigation over small
// forests linked by hand.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "featureForest.h"
#include "featureRecord.h"
#include "mainSettings.h"
#include "mdlHeap.h"
#include "qxStringDynamic.h"
#include "tests/common/forestFixture.h"
#include "tests/common/matchFixture.h"

namespace {

using Feature = QXLIB_SYMBOLOGYFEATURE;
using TString = std::basic_string<TChar>;

using foresttest::Forest;

// Links small forests by hand, runs the feature functions on them and compares returned nodes, ids
// and names with values worked out beforehand. Each test has its own Forest, so no nodes pass from
// one test to another. In the walk tests a callback appends the visited nodes to a vector handed
// through the walk as an untyped or variable argument, and names() turns that vector into strings
// whose order can be compared. Ids exist only after featureTable_addListIds, so tests that depend
// on ids call it once the last node is linked.
std::vector<std::string> names(const std::vector<Feature*>& nodes)
{
    std::vector<std::string> out;
    for (auto* n : nodes)
        out.push_back(n->dialog.cNameA);
    return out;
}

// Returning 0 lets the walk go on. The untyped pointer must be the address of a vector of Feature
// pointers, since the cast can't check it.
int record(Feature* node, void* seen)
{
    static_cast<std::vector<Feature*>*>(seen)->push_back(node);
    return 0;
}

// The text pointer starts null for the builder to fill, and its content is copied before it is
// freed. A null result counts as an empty string, so callers can compare paths that have no parts.
TString fullName(const Feature* node, bool withRoot, bool escaped)
{
    TChar* text = nullptr;
    feature_buildFullPathNameExt(&text, node, withRoot, escaped);
    TString out = text ? text : TEXT("");
    qxStringDynamic_free(&text);
    return out;
}

TEST(ForestWalk, TwoTablesAreNumberedInWalkOrderAcrossTables)
{
    Forest f;
    Feature* roads = f.table("ROADS");
    Feature* kerbs = Forest::group(roads, "Kerbs");
    Feature* kerb = Forest::add(kerbs, "Kerb");
    Feature* centre = Forest::add(roads, "Centre Line");
    Feature* buildings = f.table("BUILDINGS");
    // A preset parent id on a table root shows that numbering leaves a root's parent id alone: 77
    // is still expected afterwards, while nested nodes receive the id of their parent.
    buildings->iParentId = 77;
    Feature* doors = Forest::group(buildings, "Doors");
    Feature* door = Forest::add(doors, "Door");
    Feature* label = Forest::add(buildings, "Label");

    EXPECT_EQ(nullptr, featureTable_addListIds(f.head));
    // Each entry holds the expected id and parent id. Ids run depth first and don't restart at a
    // table: "Centre Line" ends ROADS with 3, so BUILDINGS gets 4 and its group "Doors" gets 5
    // with parent 4.
    const std::vector<std::pair<Feature*, std::pair<int, int>>> want = {
        {roads, {0, 0}},     {kerbs, {1, 0}}, {kerb, {2, 1}},  {centre, {3, 0}},
        {buildings, {4, 77}}, {doors, {5, 4}}, {door, {6, 5}}, {label, {7, 4}},
    };
    for (auto& [node, ids] : want)
    {
        EXPECT_EQ(ids.first, node->iId) << node->dialog.cNameA;
        EXPECT_EQ(ids.second, node->iParentId) << node->dialog.cNameA;
    }
    // The size is one less than the number of nodes reached: eight nodes give 7, the three from
    // "Kerbs" onwards give 2, and an empty list gives -1.
    EXPECT_EQ(7, featureTable_getListSize(f.head));
    EXPECT_EQ(2, featureTable_getListSize(roads->pFirstChild));   // a child chain and its descendants
    EXPECT_EQ(-1, featureTable_getListSize(nullptr));
    // From the first table the search moves right to BUILDINGS, then down to its last child,
    // "Label".
    EXPECT_EQ(label, feature_getLastChild(f.head));
    EXPECT_EQ(centre, feature_getLastChild(kerbs));   // siblings first, then down
    EXPECT_EQ(kerb, feature_getLastChild(kerb));
    // The climb stops at the table root, whereas the sibling search below crosses from one table
    // to the first one.
    EXPECT_EQ(roads, feature_getTopParent(kerb));
    EXPECT_EQ(roads, feature_getFirstSibling(buildings));
}

TEST(ForestWalk, StartsAtItsNodeAndNeverGoesLeftOrUp)
{
    Forest f;
    Feature* root = f.table("T");
    Forest::add(root, "a");
    Feature* b = Forest::group(root, "b");
    Forest::add(b, "b1");
    Forest::add(root, "c");
    f.table("U");

    std::vector<Feature*> seen;
    EXPECT_EQ(nullptr, featureTable_modifyFeatureList(b, record, &seen));
    EXPECT_EQ((std::vector<std::string>{"b", "b1", "c"}), names(seen));
    // "a" stands left of "b", so a search starting at "b" can't reach it, although both have the
    // same parent.
    EXPECT_FALSE(featureTable_containsFeature(b, root->pFirstChild));
    EXPECT_TRUE(featureTable_containsFeature(f.head, b->pFirstChild));

    // The callback only appends, so the vector has to be emptied before the second walk.
    seen.clear();
    featureTable_modifyFeatureList(f.head, record, &seen);
    EXPECT_EQ((std::vector<std::string>{"T", "a", "b", "b1", "c", "U"}), names(seen));
}

// Frees the node inside its own visit. This works only with a walk that has finished the children
// and needs nothing more from the node once the callback returns.
int freeNode(Feature* node, void* freed)
{
    ++*static_cast<int*>(freed);
    dlmSystem_mdlFree(node);
    return 0;
}

// Reads a vector pointer and then an int, so callers must pass exactly these two, in this order,
// after the walk's own arguments. Any result other than 0 ends the walk, here at the node whose id
// equals the second argument.
int recordVA(Feature* node, va_list args)
{
    auto* seen = va_arg(args, std::vector<Feature*>*);
    const int stopAt = va_arg(args, int);
    seen->push_back(node);
    return node->iId == stopAt ? 32768 : 0;
}

TEST(ForestWalk, FlagWalksVisitFlaggedNodesInEitherOrderAndMayFreeChildrenFirst)
{
    Forest f;
    Feature* root = f.table("T");
    Feature* g = Forest::group(root, "g");
    Forest::add(g, "g1", QXFEATURE_FLAG_Flagged);
    Forest::add(g, "g2");
    Forest::add(root, "x", QXFEATURE_FLAG_Flagged);
    g->iFlags |= QXFEATURE_FLAG_Flagged;
    featureTable_addListIds(f.head);

    std::vector<Feature*> seen;
    // With false a parent is visited before its children, so "g" precedes "g1"; with true, further
    // down, the two change places. "g2" carries no flag and appears in neither list.
    featureTable_modifyFeaturesByFlag(f.head, record, &seen, false, QXFEATURE_FLAG_Flagged);
    EXPECT_EQ((std::vector<std::string>{"g", "g1", "x"}), names(seen));
    seen.clear();
    featureTable_modifyFeaturesByFlag(f.head, record, &seen, true, QXFEATURE_FLAG_Flagged);
    EXPECT_EQ((std::vector<std::string>{"g1", "g", "x"}), names(seen));
    // a stopping callback: the walk returns the node it stopped at
    seen.clear();
    // The last two arguments are the ones recordVA takes. Children come first, so "g1" (id 2) is
    // recorded, then "g" (id 1) stops the walk and "x" is never visited.
    Feature* stop = featureTable_modifyFeaturesByFlagV(f.head, recordVA, true, QXFEATURE_FLAG_Flagged, &seen, g->iId);
    EXPECT_EQ(g, stop);
    EXPECT_EQ((std::vector<std::string>{"g1", "g"}), names(seen));
    // The search takes the parent before its children, so it returns "g" and not "g1".
    EXPECT_EQ(g, featureTable_findFirstByFlag(f.head, QXFEATURE_FLAG_Flagged));
    EXPECT_EQ(nullptr, featureTable_findFirstByFlag(f.head, QXFEATURE_FLAG_Temporary));

    // children first, every node freed by its own visit (the sanitizer build sees any use after)
    featureTable_modifyFeatureList(f.head, [](Feature* n, void*) { n->iFlags |= QXFEATURE_FLAG_Temporary; return 0; },
                                   nullptr);
    // All five nodes now carry the temporary flag, the root and the otherwise unflagged "g2"
    // included, so the count also proves that no node was skipped or visited twice.
    int freed = 0;
    EXPECT_EQ(nullptr, featureTable_modifyFeaturesByFlag(f.head, freeNode, &freed, true, QXFEATURE_FLAG_Temporary));
    EXPECT_EQ(5, freed);
    // The nodes are gone, so the forest must not keep a pointer to them when it goes out of scope.
    f.head = nullptr;
}

TEST(ForestLookup, ByIdNeverFindsMinusOne)
{
    Forest f;
    Feature* root = f.table("T");
    Feature* a = Forest::add(root, "a");
    Feature* b = Forest::add(root, "b");
    featureTable_addListIds(f.head);
    EXPECT_EQ(b, feature_getById(f.head, 2));
    EXPECT_EQ(nullptr, feature_getById(f.head, 3));
    // Gives a node the very id that is looked up next. A plain comparison would find it, so the
    // null result shows that -1 is rejected as a search value.
    a->iId = -1;
    EXPECT_EQ(nullptr, feature_getById(f.head, -1));
    EXPECT_EQ(nullptr, feature_getById(nullptr, 0));
}

TEST(ForestNames, EscapedAndPlainPathNamesAndTheirSplit)
{
    Forest f;
    Feature* root = f.table("ROADS");
    Feature* g = Forest::group(root, "G");
    Feature* ab = Forest::add(g, "A.B");
    Feature* unnamed = Forest::group(root, "");
    Feature* inner = Forest::add(unnamed, "in");

    // Escaping doubles a dot inside a name, which tells it from the single dot between names:
    // "A.B" in group "G" becomes "G.A..B". Without escaping, the next result "G.A.B" no longer
    // shows where the name begins.
    EXPECT_EQ(TString(TEXT("G.A..B")), fullName(ab, false, true));
    EXPECT_EQ(TString(TEXT("G.A.B")), fullName(ab, false, false));
    EXPECT_EQ(TString(TEXT("ROADS.G.A..B")), fullName(ab, true, true));
    EXPECT_EQ(TString(TEXT("in")), fullName(inner, false, true));   // an empty name adds nothing
    // Without the root a table has no part left to print.
    EXPECT_EQ(TString(TEXT("")), fullName(root, false, true));

    struct Case
    {
        const TChar* full;
        bool         escaped;
        const TChar* name;
        const TChar* path;
    };
    // Splitting happens at the last single dot and turns doubled dots back into one. In "A...B"
    // the first two dots are an escaped dot and the third is the separator, which gives path "A."
    // and name "B". Text without a separator is all name.
    const Case cases[] = {
        {TEXT("G.A..B"), true, TEXT("A.B"), TEXT("G")},
        {TEXT("G.A.B"), false, TEXT("B"), TEXT("G.A")},
        {TEXT("R.G.A..B"), true, TEXT("A.B"), TEXT("R.G")},
        {TEXT("A...B"), true, TEXT("B"), TEXT("A.")},   // a name ending in "." before the separator
        {TEXT("Kerb"), true, TEXT("Kerb"), TEXT("")},
    };
    for (const Case& c : cases)
    {
        // Fresh zeroed buffers in each round keep an earlier result from passing as the current
        // one.
        TChar name[64] = {}, path[64] = {};
        EXPECT_EQ(0, feature_splitNameAndPath(name, path, c.full, c.escaped));
        EXPECT_EQ(TString(c.name), TString(name));
        EXPECT_EQ(TString(c.path), TString(path));
    }
    // With no output buffer at all the split reports failure through a nonzero result.
    EXPECT_EQ(32768, feature_splitNameAndPath(nullptr, nullptr, TEXT("a.b"), true));

    TChar* joined = nullptr;
    feature_buildNameAndPath(&joined, TEXT("A.B"), TEXT("G"), true);
    EXPECT_EQ(TString(TEXT("G.A..B")), TString(joined));
    // The second call reuses the pointer filled by the first, and one free at the end is enough.
    // With escaping off, the dots in the path "G..H." are dropped, leaving "GH" before the
    // separator and the name.
    feature_buildNameAndPath(&joined, TEXT("A"), TEXT("G..H."), false);
    EXPECT_EQ(TString(TEXT("GH.A")), TString(joined));
    qxStringDynamic_free(&joined);
}

TEST(ForestNames, TooLongForTheBufferKeepsItsEnds)
{
    Forest f;
    Feature* root = f.table("T");
    Feature* g = Forest::group(root, "Group");
    Feature* h = Forest::group(g, "Holder");
    Feature* leaf = Forest::add(h, "LeafFeature");
    Feature* single = Forest::add(g, "A");

    TChar out[64];
    // The full name "Group.Holder.LeafFeature" has 24 characters, but a limit of 16 leaves room
    // for 15 and the terminator. The middle gives way to "..." while the beginning and the end
    // survive.
    feature_buildFullPathNameN(out, leaf, false, true, 16);
    const TString text = out;
    EXPECT_LE(text.size(), 15u);
    EXPECT_EQ(0u, text.find(TEXT("Gro")));
    EXPECT_NE(TString::npos, text.find(TEXT("...")));
    EXPECT_EQ(TEXT('e'), text.back());
    // a single "." keeps its longer side whole
    std::strcpy(single->dialog.cNameA, "VeryLongFeatureName");
    // "Group.VeryLongFeatureName" has 25 characters and only 23 fit. Replacing the shorter side
    // with "..." gives 22, so the longer name stays complete.
    feature_buildFullPathNameN(out, single, false, true, 24);
    EXPECT_EQ(TString(TEXT("...VeryLongFeatureName")), TString(out));
    feature_buildFullPathName(out, single, false, true);
    EXPECT_EQ(TString(TEXT("Group.VeryLongFeatureName")), TString(out));
    char outA[64];
    feature_buildFullPathNameA(outA, leaf, true, true);
    EXPECT_STREQ("T.Group.Holder.LeafFeature", outA);
}

TEST(ForestLookup, FullNamesMatchThePathIgnoringCaseAndTheOwnNameExactly)
{
    Forest f;
    Feature* root = f.table("T");
    Feature* g = Forest::group(root, "G");
    Feature* upper = Forest::add(g, "Kerb");
    Feature* lower = Forest::add(g, "kerb");
    Feature* dotted = Forest::add(g, "A.B");
    featureTable_addListIds(f.head);

    struct Case
    {
        const TChar* full;
        bool         withRoot, escaped;
        Feature*     want;
    };
    // "Kerb" and "kerb" are siblings, so a lookup ignoring case in the last part would return
    // "Kerb" for "g.kerb". With the root required, "G.Kerb" fails for want of a table name.
    // Unescaped, "G.A.B" reads as "B" inside a group "A", which doesn't exist.
    const Case cases[] = {
        {TEXT("g.kerb"), false, true, lower},  {TEXT("G.Kerb"), false, true, upper},
        {TEXT("g.KERB"), false, true, nullptr}, {TEXT("t.g.Kerb"), true, true, upper},
        {TEXT("G.Kerb"), true, true, nullptr}, {TEXT("g.a..B"), false, true, nullptr},
        {TEXT("g.A..B"), false, true, dotted}, {TEXT("G.A.B"), false, false, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, feature_getByFullName(f.head, c.full, c.withRoot, c.escaped)) << c.full;
    EXPECT_EQ(nullptr, feature_getByFullName(f.head, nullptr, false, true));
    // The same match runs as a walk callback. The two flags travel as int because a bool is
    // promoted to int in a variable argument list.
    EXPECT_EQ(lower, featureTable_modifyFeatureListV(featureFunc_matchFullName, f.head, TEXT("g.kerb"), 0, 1));
}

TEST(ForestLookup, TableNamesCompareExactly)
{
    Forest f;
    Feature* roads = f.table("ROADS");
    Feature* suggested = f.table("Suggested_Features");
    Feature* inside = Forest::add(Forest::group(roads, "G"), "x");

    EXPECT_EQ(nullptr, featureTable_findByTableName(f.head, TEXT("suggested_features"), false));
    // With the last argument false the search may start from any node, even one nested in another
    // table, and still covers the tables from the first one on.
    EXPECT_EQ(suggested, featureTable_findByTableName(inside, TEXT("Suggested_Features"), false));
    EXPECT_EQ(suggested, featureTable_getSuggestionTable(inside));
    EXPECT_EQ(nullptr, featureTable_findByTableName(suggested, TEXT("ROADS"), true));   // only rightwards
    EXPECT_EQ(roads, featureTable_findByTableName(suggested, TEXT("ROADS"), false));
}

TEST(ForestFlags, HiddenFromUsersWithoutTheRight)
{
    Forest f;
    Feature* root = f.table("T");
    Feature* hidden = Forest::add(root, "h", QXFEATURE_FLAG_HiddenInDraftAndConform);
    Feature* draftOnly = Forest::add(root, "d", QXFEATURE_FLAG_HiddenInDraft);
    // Both profiles start zeroed, so the rights value set below is the only difference between
    // them.
    UserProfile user{}, privileged{};
    privileged.iRights = 0x2;
    // The same flag and user give opposite answers depending on the last argument, so hiding needs
    // both the missing right and a false there. The draft-only flag doesn't hide a feature in this
    // check.
    EXPECT_TRUE(featureFunc_isFeatureHiddenByUser(hidden, &user, false));
    EXPECT_FALSE(featureFunc_isFeatureHiddenByUser(hidden, &user, true));
    EXPECT_FALSE(featureFunc_isFeatureHiddenByUser(hidden, &privileged, false));
    EXPECT_FALSE(featureFunc_isFeatureHiddenByUser(draftOnly, &user, false));
    EXPECT_FALSE(featureFunc_isFeatureHiddenByUser(nullptr, &user, false));
}

// Adds nothing to its base; it gives these tests a suite name of their own while the drawing model
// and the element come from MatchDrawing.
class ForestModel : public matchtest::MatchDrawing
{
};

TEST_F(ForestModel, AllowedOnlyInModelsMatchingTheTemplate)
{
    Forest f;
    Feature* node = Forest::add(f.table("T"), "Kerb");
    TChar message[2048] = {};
    EXPECT_TRUE(feature_isAllowedInModel(node, model, message));   // no model-name check
    // The template counts only while this check is set. The "*" matches any run of characters, so
    // "draw*.dgn" accepts "drawing.dgn" and "site*.dgn" doesn't.
    node->dialog.checks.iModelName = 1;
    std::strcpy(node->dialog.required.cModelNameA, "draw*.dgn");
    EXPECT_TRUE(feature_isAllowedInModel(node, model, message));
    std::strcpy(node->dialog.required.cModelNameA, "site*.dgn");
    EXPECT_FALSE(feature_isAllowedInModel(node, model, message));
    const TString text = message;
    // Only the beginning is compared, because the message continues after the model name.
    EXPECT_EQ(0u, text.find(TEXT("WARNING: This feature should only be placed in a design/model matching the ")
                                TEXT("template: 'site*.dgn'.\n\nThe current design/model is named: 'drawing.dgn")))
        << text.c_str();
    // The message buffer is optional; the answer is the same without one.
    EXPECT_FALSE(feature_isAllowedInModel(node, model, nullptr));
}

TEST_F(ForestModel, MatchingBySymbologySkipsGroupsCommandsAndSeparators)
{
    Forest f;
    Feature* root = f.table("T");
    Feature* g = Forest::group(root, "G");
    Feature* cmd = Forest::add(g, "Kerb");
    Feature* kerb = Forest::add(g, "Kerb");
    // The command has the same name and symbology as the real feature and stands before it, so its
    // type is the only reason for the lookups to pass it over.
    cmd->dialog.iType = QXFEATURE_TYPE_Command;
    for (Feature* n : {cmd, kerb})
    {
        n->dialog.checks.iColour = 1;
        n->dialog.required.iColour = 3;
        n->dialog.checks.iElmTypes[LINE_ELM] = 1;
        n->dialog.required.iElementType = LINE_ELM;
    }
    elm.iElementType = LINE_ELM;
    elm.iColour = 3;
    EXPECT_EQ(kerb, feature_getByFullNameMatchingSym(f.head, TEXT("g.Kerb"), false, true, element.get(), false));
    // The group has no symbology check set, so nothing could differ; it is still refused because
    // it is a group.
    EXPECT_FALSE(feature_matchBySymbology(g, element.get(), false, false, 1.0, 0, 0, false, nullptr, nullptr, nullptr,
                                          model));
    // Variable arguments are read back by type without conversion. The scale and tolerances must
    // therefore be written as doubles, and the null pointers need their casts.
    EXPECT_EQ(kerb, featureTable_modifyFeatureListV(feature_matchBySymbologyVAList, f.head, element.get(), 0, 0, 1.0,
                                                    0.0, 0.0, 0, static_cast<const wchar_t*>(nullptr),
                                                    static_cast<QXLIB_SYMBOLOGYCHECKS*>(nullptr), model));
    // Colour 4 against the required 3 is now the single mismatch, enough to lose the match and to
    // produce a difference text.
    elm.iColour = 4;
    EXPECT_EQ(nullptr, feature_getByFullNameMatchingSym(f.head, TEXT("g.Kerb"), false, true, element.get(), false));
    wchar_t* differences = nullptr;
    EXPECT_FALSE(feature_getSymbologyDifferences(kerb, element.get(), false, false, 1.0, 0, 0, false, nullptr,
                                                 &differences, false, model));
    EXPECT_NE(nullptr, differences);
    qxStringDynamic_freeW(&differences);
}

}
