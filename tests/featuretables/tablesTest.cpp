// Loaded tables: modified marks, identity strings, content checksums, sorting and the hide
// and dropdown settings.
#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "featureEdit.h"
#include "featureTables.h"
#include "disciplines.h"
#include "common/forestFixture.h"
#include "common/matchFixture.h"
#include "mdlDialog.h"
#include "mdlLevel.h"
#include "mdlParams.h"
#include "qxParams.h"
#include "host/testing.h"
#include "streams/streamFixture.h"
#include "mainSettings.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxList.h"
#include "qxStringDynamic.h"

namespace tablestest {

using foresttest::Feature;
using foresttest::Forest;

// Tests the operations on loaded feature tables, where a list of FEATURE_TABLE_INFO records points
// through pRoot at trees of Feature nodes. Most tests build a tree with Forest and a record with
// makeInfo, call one function and read back flags, strings or the order of siblings. TablesBackup
// works on dictionary files in a test folder, and TablesChecks on a drawing with a known level,
// line style and font. Both fixtures change the shared gSettings and the recorded message boxes,
// which their TearDown has to reset for the tests that follow. Where a call is refused, the
// expected status is 32768.
FEATURE_TABLE_INFO makeInfo(const char* name, Feature* root, const char* version = "1.0", const char* modified = "")
{
    // Zeroed first, so the counts and the modified mark start at 0. The copies below are
    // unbounded: the texts must fit the record's fields.
    FEATURE_TABLE_INFO info{};
    std::strcpy(info.cShortNameA, name);
    std::strcpy(info.cVersionA, version);
    std::strcpy(info.cModifiedA, modified);
    info.pRoot = root;
    return info;
}

// a loaded-tables list freed with the test
struct TableList
{
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    ~TableList() { qxList_destroy(&list); }
    FEATURE_TABLE_INFO* add(const FEATURE_TABLE_INFO& info)
    {
        // Index -1 appends at the end, which is why the last member is the new one below.
        qxList_insertAfterMemberIndex(list, -1, 1, &info);
        // Members count from 1, so the size is the index of the last. The pointer leads to the
        // list's own record, where tests see the marks change; they keep using it after further
        // adds, so earlier members must stay in place.
        return static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, qxList_getSize(list)));
    }
};

// Owns one dynamic string that a tested call allocates through &text. A string never filled in
// reads as empty.
struct Text
{
    char* text = nullptr;
    ~Text() { qxStringDynamic_freeA(&text); }
    std::string str() const { return text ? text : ""; }
};

// Asks for the checksum alone: the null pointers leave out the names, versions and modified texts.
std::string checksumOf(const FEATURE_TABLE_INFO& info)
{
    Text sums;
    featureTableInfo_getStrings(nullptr, nullptr, nullptr, &sums.text, &info);
    return sums.str();
}

// Follows pNext only, so it lists one level of siblings, and must be given the first of them.
std::vector<std::string> namesOf(Feature* first)
{
    std::vector<std::string> names;
    for (Feature* node = first; node; node = node->pNext)
        names.push_back(node->dialog.cNameA);
    return names;
}

TEST(TablesModified, MarksFollowTheTableOrTheFeaturesTopParent)
{
    Forest forest;
    Feature* roads = forest.table("ROADS");
    Feature* buildings = forest.table("BUILDINGS");
    Feature* kerb = Forest::add(Forest::group(buildings, "Walls"), "Kerb");
    Forest::add(roads, "Centre line");
    TableList tables;
    FEATURE_TABLE_INFO* roadsInfo = tables.add(makeInfo("ROADS", roads));
    FEATURE_TABLE_INFO* buildingsInfo = tables.add(makeInfo("Buildings", buildings));

    EXPECT_FALSE(featureTable_areAnyModified(tables.list));
    // kerb lies two levels down, below Walls; its top parent is the table BUILDINGS, which finds
    // the record "Buildings".
    EXPECT_EQ(0, featureTable_setModifiedByFeature(tables.list, kerb, true));   // table names ignore case
    EXPECT_EQ(1, buildingsInfo->biModified);
    EXPECT_EQ(0, roadsInfo->biModified);
    EXPECT_TRUE(featureTable_areAnyModified(tables.list));

    // The callback form takes the list and the new mark in one argument; false clears the mark set
    // above.
    FeatureTableModifiedArgs args{tables.list, false};
    EXPECT_EQ(0, featureFunc_setModifiedTable(kerb, &args));
    EXPECT_FALSE(featureTable_areAnyModified(tables.list));
    // Without a list there is no record to mark, which is an error and not a quiet success.
    FeatureTableModifiedArgs missing{nullptr, true};
    EXPECT_EQ(32768, featureFunc_setModifiedTable(kerb, &missing));

    EXPECT_EQ(0, featureTable_setModifiedAllTables(tables.list, true));
    EXPECT_EQ(1, roadsInfo->biModified);
    EXPECT_EQ(1, buildingsInfo->biModified);
    // An empty list is refused just as a null record is.
    TableList empty;
    EXPECT_EQ(32768, featureTable_setModifiedAllTables(empty.list, true));
    EXPECT_EQ(32768, featureTable_setModifiedByTable(nullptr, true));

    EXPECT_EQ(buildingsInfo, ftm_findTableByName(tables.list, L"buildINGS"));
    // The whole name must match: "BUILDING" is only the beginning of one.
    EXPECT_EQ(nullptr, ftm_findTableByName(tables.list, L"BUILDING"));
}

TEST(TablesNames, AbbreviatedNameListsAreCutAtAComma)
{
    // The plural frame "Feature Tables: '" and its closing quote take 18 characters, the
    // terminator one more. At size 30, "ROADS,BUILDINGS" would need 15 + 19 = 34, so it is cut to
    // "ROADS", which needs 24. The plural follows the comma in the full list and stays even when
    // one name is left.
    struct Case { const TChar* names; int size; const TChar* expected; };
    const Case cases[] = {
        {TEXT("ROADS"), 96, TEXT("Feature Table: 'ROADS'")},
        {TEXT("ROADS,BUILDINGS"), 96, TEXT("Feature Tables: 'ROADS,BUILDINGS'")},
        {TEXT("ROADS,BUILDINGS"), 30, TEXT("Feature Tables: 'ROADS'")},
        {TEXT("ROADS,BUILDINGS,WATER"), 40, TEXT("Feature Tables: 'ROADS,BUILDINGS,WATER'")},
        {TEXT("ROADS,BUILDINGS,WATER"), 36, TEXT("Feature Tables: 'ROADS,BUILDINGS'")},
    };
    for (const Case& c : cases)
    {
        TChar buffer[128] = {};
        EXPECT_EQ(0, featureTable_getAbbrevNameList(buffer, c.names, c.size));
        EXPECT_EQ(std::basic_string<TChar>(c.expected), buffer) << c.size;
    }
}

TEST(TablesNames, AbbreviatedNameListsFitTheBufferExactly)
{
    // the buffer is exactly size characters: the text and its terminator must fit
    struct Case { const TChar* names; int size; const TChar* expected; };
    // The singular frame leaves 40 - 18 = 22 characters for a name, the plural one 40 - 19 = 21.
    // So "ROADS,BUILDINGS,WATER", with 21, just fits, and "WATERS" at the end is one too many. A
    // first name that does not fit has no comma to cut at and is cut in the middle: 22 letters in
    // the singular, 21 in the plural.
    const Case cases[] = {
        {TEXT("ABCDEFGHIJKLMNOPQRSTUV"), 40, TEXT("Feature Table: 'ABCDEFGHIJKLMNOPQRSTUV'")},
        {TEXT("ABCDEFGHIJKLMNOPQRSTUVW"), 40, TEXT("Feature Table: 'ABCDEFGHIJKLMNOPQRSTUV'")},
        {TEXT("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ"), 40, TEXT("Feature Table: 'ABCDEFGHIJKLMNOPQRSTUV'")},
        {TEXT("ROADS,BUILDINGS,WATER"), 40, TEXT("Feature Tables: 'ROADS,BUILDINGS,WATER'")},
        {TEXT("ROADS,BUILDINGS,WATER"), 39, TEXT("Feature Tables: 'ROADS,BUILDINGS'")},
        {TEXT("ROADS,BUILDINGS,WATERS"), 40, TEXT("Feature Tables: 'ROADS,BUILDINGS'")},
        {TEXT("ABCDEFGHIJKLMNOPQRSTUVWXYZ,ROADS"), 40, TEXT("Feature Tables: 'ABCDEFGHIJKLMNOPQRSTU'")},
    };
    for (const Case& c : cases)
    {
        // Filled with 'x', so a terminator that was not written cannot pass for one.
        std::vector<TChar> buffer(static_cast<size_t>(c.size), TEXT('x'));
        EXPECT_EQ(0, featureTable_getAbbrevNameList(buffer.data(), c.names, c.size));
        EXPECT_EQ(std::basic_string<TChar>(c.expected), buffer.data()) << c.size;
    }
}

TEST(TablesNames, StringsJoinNamesVersionsAndModifiedTexts)
{
    Forest forest;
    TableList tables;
    tables.add(makeInfo("ROADS", forest.table("ROADS"), "1.2", "01/02/2026 ann"));
    tables.add(makeInfo("BUILDINGS", forest.table("BUILDINGS"), "3.4", "05/06/2026 bob"));

    Text names, versions, modified, sums;
    // "*" takes every table of the list, and the four strings keep the list's order.
    EXPECT_EQ(0, featureTableInfo_buildTableStringsFromList(tables.list, "*", &names.text, &versions.text,
                                                            &modified.text, &sums.text));
    EXPECT_EQ("ROADS, BUILDINGS", names.str());
    EXPECT_EQ("1.2, 3.4", versions.str());
    EXPECT_EQ("01/02/2026 ann, 05/06/2026 bob", modified.str());
    // Two checksums of 40 hex digits and the ", " between them.
    EXPECT_EQ(40u + 2 + 40, sums.str().size());

    Text only;
    // The filter ignores case, the space after a comma and names that are not loaded.
    EXPECT_EQ(0, featureTableInfo_buildTableStringsFromList(tables.list, "water, buildings", &only.text, nullptr,
                                                            nullptr, nullptr));
    EXPECT_EQ("BUILDINGS", only.str());
    Text none;
    // A filter that matches no table is an error, and the string stays empty.
    EXPECT_EQ(32768, featureTableInfo_buildTableStringsFromList(tables.list, "WATER", &none.text, nullptr, nullptr,
                                                                nullptr));
    EXPECT_EQ("", none.str());
    EXPECT_EQ(32768, featureTableInfo_getStrings(&none.text, nullptr, nullptr, nullptr, nullptr));

    // This form joins with a bare comma, as featureTable_getAbbrevNameList takes its names. The
    // caller frees the string.
    char* joined = featureTableInfo_buildNamesFromList(tables.list);
    EXPECT_STREQ("ROADS,BUILDINGS", joined);
    qxStringDynamic_freeA(&joined);
}

// two tables of one size whose features differ
struct ChecksumTables
{
    // Must stay the first member: the initialisers below use it, and members are initialised in
    // the order they are declared.
    Forest forest;
    // Both tables have the same name, so a difference in checksum cannot come from it.
    Feature* first = forest.table("T");
    Feature* second = forest.table("T");
    Feature* group = Forest::group(first, "Group");
    Feature* kerb = Forest::add(group, "Kerb");
    ChecksumTables()
    {
        Forest::add(Forest::group(second, "Group"), "Fence");
    }
};

TEST(TablesChecksum, DigestFollowsTheContentInLittleEndianHex)
{
    ChecksumTables t;
    FEATURE_TABLE_INFO a = makeInfo("T", t.first);
    FEATURE_TABLE_INFO b = makeInfo("T", t.second);
    // Equal counts, so that the inequality below can only come from the features themselves.
    a.iNumFeatures = b.iNumFeatures = 2;

    std::string sum = checksumOf(a);
    ASSERT_EQ(40u, sum.size());
    EXPECT_EQ(std::string::npos, sum.find_first_not_of("0123456789abcdef"));
    UInt32 digest[5] = {};
    EXPECT_EQ(0, featureTable_getChecksum(digest, &a));
    char firstWord[9];
    // Each word of the digest is written lowest byte first: 0x12345678 becomes "78563412". Five
    // words give the 40 digits.
    std::snprintf(firstWord, sizeof firstWord, "%02x%02x%02x%02x", digest[0] & 0xFF, (digest[0] >> 8) & 0xFF,
                  (digest[0] >> 16) & 0xFF, digest[0] >> 24);
    EXPECT_EQ(firstWord, sum.substr(0, 8));

    EXPECT_EQ(sum, checksumOf(a));          // the same table twice
    EXPECT_NE(sum, checksumOf(b));          // equal counts, other features

    // session state leaves it alone: selection, open folders, flagged and temporary nodes
    featureFunc_setSelected(t.kerb, true);
    featureFunc_setFolderOpen(t.group, false);
    Forest::add(t.group, "scratch", QXFEATURE_FLAG_Temporary);
    Forest::add(t.first, "marked", QXFEATURE_FLAG_Flagged | QXFEATURE_FLAG_Group);
    EXPECT_EQ(sum, checksumOf(a));

    t.kerb->dialog.required.iColour = 3;
    EXPECT_NE(sum, checksumOf(a));
    // The colour goes back to its first value, so the next inequality is due to the hide flag
    // alone.
    t.kerb->dialog.required.iColour = 0;
    featureTable_setHidden(t.kerb, true, FEATURETABLE_HIDE_Draft, false);   // a stored flag
    EXPECT_NE(sum, checksumOf(a));
}

TEST(TablesSorting, OrderByKey)
{
    // follows is true when a must come after b.
    struct Case { int key; const char* a; const char* b; int typeA, typeB; bool follows; };
    // A leading number compares by value, so "10 Kerb" follows "9 Kerb", and letters compare
    // without regard to case. A separator does not follow its neighbour, whatever the names. In
    // the type cases the names would give the opposite answer in the first, so the type must
    // decide.
    const Case cases[] = {
        {FEATURETABLE_SORT_Name, "10 Kerb", "9 Kerb", 1, 1, true},
        {FEATURETABLE_SORT_Name, "9 Kerb", "10 Kerb", 1, 1, false},
        {FEATURETABLE_SORT_Name, "Banana", "apple", 1, 1, true},
        {FEATURETABLE_SORT_Name, "apple", "Banana", 1, 1, false},
        {FEATURETABLE_SORT_Name, "Zed", "Ant", QXFEATURE_TYPE_Separator, 1, false},
        {FEATURETABLE_SORT_Type, "a", "b", QXFEATURE_TYPE_Text, QXFEATURE_TYPE_Linear, true},
        {FEATURETABLE_SORT_Type, "a", "b", QXFEATURE_TYPE_Linear, QXFEATURE_TYPE_Text, false},
        {2, "b", "a", 1, 1, false},   // other keys keep the order
    };
    Forest forest;
    Feature* root = forest.table("T");
    for (const Case& c : cases)
    {
        Feature* a = Forest::add(root, c.a, 0, c.typeA);
        Feature* b = Forest::add(root, c.b, 0, c.typeB);
        EXPECT_EQ(c.follows, featureTable_compareForSort(a, b, c.key)) << c.a << " / " << c.b << " key " << c.key;
    }

    struct LevelCase { const char* a; const char* b; bool follows; };
    // Level names that are numbers compare by value, 10 after 9. Others compare as text with case
    // counting: "b" follows "B", and "10a" comes before "9a" because '1' is below '9'.
    const LevelCase levels[] = {{"10", "9", true}, {"9", "10", false}, {"b", "B", true}, {"10a", "9a", false}};
    for (const LevelCase& c : levels)
    {
        Feature* a = Forest::add(root, "x");
        Feature* b = Forest::add(root, "y");
        std::strcpy(a->dialog.required.cLevelNameA, c.a);
        std::strcpy(b->dialog.required.cLevelNameA, c.b);
        EXPECT_EQ(c.follows, featureTable_compareForSort(a, b, FEATURETABLE_SORT_LevelName)) << c.a << " / " << c.b;
    }
    // By name "x" would not follow "y", so a true answer shows that the descriptions were
    // compared.
    Feature* a = Forest::add(root, "x");
    Feature* b = Forest::add(root, "y");
    std::strcpy(a->dialog.cDescrA, "kerbs");
    std::strcpy(b->dialog.cDescrA, "Fences");
    EXPECT_TRUE(featureTable_compareForSort(a, b, FEATURETABLE_SORT_Description));
}

TEST(TablesSorting, SiblingsSortAroundSeparatorsAndTheHeadFollows)
{
    Forest forest;
    Feature* root = forest.table("T");
    Forest::add(root, "Banana");
    Forest::add(root, "-", 0, QXFEATURE_TYPE_Separator);
    Forest::add(root, "10 Kerb");
    Forest::add(root, "9 Kerb");
    Forest::add(root, "apple");
    // The separator divides the siblings into runs. Banana stays in front although "apple" sorts
    // before it, while the run behind the separator, 10 Kerb, 9 Kerb, apple, becomes 9 Kerb, 10
    // Kerb, apple.
    EXPECT_EQ(0, featureTable_sortSiblings(root->pFirstChild->pNext->pNext, FEATURETABLE_SORT_Name));
    EXPECT_EQ((std::vector<std::string>{"Banana", "-", "9 Kerb", "10 Kerb", "apple"}), namesOf(root->pFirstChild));
    // The links must be right as well as the order: the first sibling has no predecessor, and a
    // moved node keeps its parent.
    EXPECT_EQ(nullptr, root->pFirstChild->pPrevious);
    EXPECT_EQ(root, root->pFirstChild->pNext->pNext->pParent);

    // the top chain: the forest head moves to the new first root
    Forest roots;
    roots.table("ZULU");
    Feature* alpha = roots.table("alpha");
    Feature* saved = gSettings.featureForest;
    // Sorting root tables can change which one is first, and the function records that in
    // gSettings.featureForest, so the test's own chain is put there for the call.
    gSettings.featureForest = roots.head;
    EXPECT_EQ(0, featureTable_sortSiblings(roots.head, FEATURETABLE_SORT_Name));
    EXPECT_EQ(alpha, gSettings.featureForest);
    // roots.head still points at ZULU, now the second root; without this step namesOf would miss
    // alpha.
    roots.head = gSettings.featureForest;
    gSettings.featureForest = saved;
    EXPECT_EQ((std::vector<std::string>{"alpha", "ZULU"}), namesOf(roots.head));
    EXPECT_EQ(32768, featureTable_sortSiblings(nullptr, 0));
}

TEST(TablesSorting, InGroupsSortsSelectedRunsAndSelectedGroupsWhole)
{
    Forest forest;
    Feature* root = forest.table("T");
    Forest::add(root, "d", QXFEATURE_FLAG_Selected);
    Forest::add(root, "c", QXFEATURE_FLAG_Selected);
    Forest::add(root, "b");                                   // breaks the run
    Forest::add(root, "a", QXFEATURE_FLAG_Selected);
    // The group is selected but nothing inside it is, so any sorting in there follows from the
    // group's own selection.
    Feature* picked = Forest::add(root, "g", QXFEATURE_FLAG_Group | QXFEATURE_FLAG_Selected);
    Feature* inner = Forest::group(picked, "y");
    Forest::add(picked, "x");
    Forest::add(inner, "2");
    Forest::add(inner, "1");
    Feature* other = Forest::group(root, "h");
    Forest::add(other, "z");
    Forest::add(other, "w");

    // With false only selected features move. The run d, c becomes c, d; b is not selected and
    // ends it, so a stays behind b. The selected group g is sorted at every depth, while h, which
    // is not selected, keeps z, w.
    EXPECT_EQ(0, featureTable_sortListInGroups(root->pFirstChild, FEATURETABLE_SORT_Name, false));
    EXPECT_EQ((std::vector<std::string>{"c", "d", "b", "a", "g", "h"}), namesOf(root->pFirstChild));
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), namesOf(picked->pFirstChild));
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), namesOf(inner->pFirstChild));
    EXPECT_EQ((std::vector<std::string>{"z", "w"}), namesOf(other->pFirstChild));

    // With true the selection no longer matters: b takes part and h is sorted too.
    EXPECT_EQ(0, featureTable_sortListInGroups(root->pFirstChild, FEATURETABLE_SORT_Name, true));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "g", "h"}), namesOf(root->pFirstChild));
    EXPECT_EQ((std::vector<std::string>{"w", "z"}), namesOf(other->pFirstChild));
}

TEST(TablesFlags, HideModesSetOneFlagAndDropdownGoesDown)
{
    struct Case { bool hide; int mode; UInt32 expected; };
    // One mode leaves exactly one flag. The unlisted mode 7 acts as DraftAndConform, and hide =
    // false clears every hide flag, not just that of its mode.
    const Case cases[] = {
        {true, FEATURETABLE_HIDE_ShortMenu, QXFEATURE_FLAG_HiddenInShortMenu},
        {true, FEATURETABLE_HIDE_Draft, QXFEATURE_FLAG_HiddenInDraft},
        {true, FEATURETABLE_HIDE_DraftAndConform, QXFEATURE_FLAG_HiddenInDraftAndConform},
        {true, 7, QXFEATURE_FLAG_HiddenInDraftAndConform},
        {false, FEATURETABLE_HIDE_Draft, 0},
    };
    Forest forest;
    Feature* group = Forest::group(forest.table("T"), "G");
    Feature* child = Forest::add(Forest::group(group, "Inner"), "Leaf", QXFEATURE_FLAG_Selected);
    for (const Case& c : cases)
    {
        // QXFEATURE_FLAG_Hidden covers the flags of all modes. With all of them set beforehand,
        // the comparison also proves that the others were cleared.
        group->iFlags |= QXFEATURE_FLAG_Hidden;
        child->iFlags |= QXFEATURE_FLAG_Hidden;
        EXPECT_EQ(0, featureTable_setHidden(group, c.hide, c.mode, true));
        EXPECT_EQ(c.expected, group->iFlags & QXFEATURE_FLAG_Hidden) << c.mode;
        EXPECT_EQ(c.expected, child->iFlags & QXFEATURE_FLAG_Hidden) << c.mode;
    }
    // Flags outside the hide mask survive.
    EXPECT_NE(0u, child->iFlags & QXFEATURE_FLAG_Selected);

    // The last case left both features without hide flags, so a flag on the child could only come
    // from this call, which is told not to go down.
    EXPECT_EQ(0, featureTable_setHidden(group, true, 0, false));
    EXPECT_EQ(0u, child->iFlags & QXFEATURE_FLAG_Hidden);

    EXPECT_EQ(0, featureTable_setDropdown(group, true, true));
    EXPECT_TRUE(featureFunc_checkFlag(child, QXFEATURE_FLAG_Dropdown));
    // Clearing without going down changes the group alone; the child keeps the flag from the call
    // before.
    EXPECT_EQ(0, featureTable_setDropdown(group, false, false));
    EXPECT_FALSE(featureFunc_checkFlag(group, QXFEATURE_FLAG_Dropdown));
    EXPECT_TRUE(featureFunc_checkFlag(child, QXFEATURE_FLAG_Dropdown));
    EXPECT_EQ(32768, featureTable_setDropdown(nullptr, true, true));
    EXPECT_EQ(32768, featureTable_setHidden(nullptr, true, 0, true));
}

TEST(TablesFolders, TableNamesThatLeaveTheFolderAreRefused)
{
    // Refused are both slashes, a colon, two dots in a row even without a slash, control
    // characters and the empty name.
    for (const char* name : {"../x", "a/b", "a\\b", "c:x", "Roads..x", "tab\there", ""})
        EXPECT_FALSE(featureTable_isSafeTableName(name)) << name;
    // A single dot is allowed, as in a version number.
    for (const char* name : {"ROADS", "Roads 2.0", "x_1"})
        EXPECT_TRUE(featureTable_isSafeTableName(name)) << name;
}

TEST(TablesForest, InitListKeepsTheFirstRecordOnTheNewRoot)
{
    auto settings = std::make_unique<DICTIONARY_SETTINGS>();
    settings->featureForest = featureTable_createList(L"ROADS");
    Feature* second = featureTable_createList(L"BUILDINGS");
    // Joins the two roots by hand into one top chain, linked in both directions.
    settings->featureForest->pNext = second;
    second->pPrevious = settings->featureForest;
    settings->tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    FEATURE_TABLE_INFO roads = makeInfo("ROADS", settings->featureForest);
    roads.iNumFeatures = 12;
    qxList_insertAfterMemberIndex(settings->tableList, -1, 1, &roads);
    FEATURE_TABLE_INFO buildings = makeInfo("BUILDINGS", second);
    qxList_insertAfterMemberIndex(settings->tableList, -1, 1, &buildings);

    // The old roots give way to a single new one. Of the records only the first is kept, with its
    // own name, but its feature count of 12 goes to 0 and its pRoot moves to the new root.
    EXPECT_EQ(0, featureTable_initList(settings.get(), L"NEW"));
    ASSERT_NE(nullptr, settings->featureForest);
    EXPECT_STREQ("NEW", settings->featureForest->dialog.cNameA);
    EXPECT_EQ(nullptr, settings->featureForest->pNext);
    ASSERT_EQ(1, qxList_getSize(settings->tableList));
    auto* kept = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(settings->tableList, 1));
    EXPECT_STREQ("ROADS", kept->cShortNameA);
    EXPECT_EQ(0, kept->iNumFeatures);
    EXPECT_EQ(settings->featureForest, kept->pRoot);

    // With true an empty root of the same name remains, and the record must point at it.
    EXPECT_EQ(0, featureTable_flush(settings.get(), true));
    ASSERT_NE(nullptr, settings->featureForest);
    EXPECT_STREQ("NEW", settings->featureForest->dialog.cNameA);
    // Fetched again and not reused, so the check does not depend on where the list kept the record
    // before.
    kept = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(settings->tableList, 1));
    EXPECT_EQ(settings->featureForest, kept->pRoot);

    // With false no root is left, so only the list remains to be destroyed.
    EXPECT_EQ(0, featureTable_flush(settings.get(), false));
    EXPECT_EQ(nullptr, settings->featureForest);
    qxList_destroy(&settings->tableList);
}

// Q:/Standards/Roads/T.dict and its Backup folder
struct TablesBackup : DriveQTest
{
    // Copied when the fixture is constructed, before SetUp overwrites the settings.
    DICTIONARY_SETTINGS_LOGIN savedLogin = gSettings.login;
    Int32 savedMax = gSettings.config.iTableBackupMax;
    std::filesystem::path backup;

    void SetUp() override
    {
        // Must come first: the folder in dir is used right after it.
        DriveQTest::SetUp();
        std::filesystem::create_directories(dir / "Standards/Roads/Backup");
        write("Standards/Roads/T.dict", "current");
        backup = dir / "Standards/Roads/Backup";
        // The settings name the folder through drive Q:, while the test reaches the same files
        // through dir.
        std::wcscpy(gSettings.config.cDisciplinesDirW, L"Q:\\Standards");
        std::strcpy(gSettings.login.Discipline, "Roads");
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        gSettings.config.iTableBackupMax = 3;
    }
    void TearDown() override
    {
        // The login and the maximum get their saved values back; the folder is simply emptied.
        gSettings.login = savedLogin;
        gSettings.config.iTableBackupMax = savedMax;
        gSettings.config.cDisciplinesDirW[0] = 0;
        gSettings.graphicsMode = false;
        hostTesting::clearMessageBoxes();
        DriveQTest::TearDown();
    }
    // backups named T_<n>, each with its own content; the age in hours before now
    void backups(std::initializer_list<std::pair<int, int>> numberAndAge)
    {
        for (auto [number, age] : numberAndAge)
        {
            std::string name = "Standards/Roads/Backup/T_" + std::to_string(number) + ".dict";
            write(name.c_str(), "old " + std::to_string(number));
            // Set after writing, since the write would put the time back to now. The age decides
            // which backup counts as the oldest.
            std::filesystem::last_write_time(dir / name, std::filesystem::file_time_type::clock::now() -
                                                             std::chrono::hours(age));
        }
    }
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(backup))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before comparing.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(TablesBackup, NumberedAfterTheHighestUpToTheMaximum)
{
    EXPECT_EQ(0, featureTable_backup("T", false));
    EXPECT_EQ((std::vector<std::string>{"T_1.dict"}), files());

    // With T_1 from the call above there are now three backups, the highest numbered 3, so the
    // next one is T_4.
    backups({{2, 3}, {3, 2}});
    EXPECT_EQ(0, featureTable_backup("T", false));   // three is not more than the maximum
    EXPECT_EQ((std::vector<std::string>{"T_1.dict", "T_2.dict", "T_3.dict", "T_4.dict"}), files());
    EXPECT_EQ("current", bytes("Standards/Roads/Backup/T_4.dict"));
    // With false as the second argument the original stays in place.
    EXPECT_TRUE(std::filesystem::exists(dir / "Standards/Roads/T.dict"));
}

TEST_F(TablesBackup, PastTheMaximumTheOldestIsOverwritten)
{
    backups({{1, 5}, {2, 48}, {3, 1}, {4, 3}});
    // Four backups are more than the maximum of 3, so no number is added. T_2 is 48 hours old and
    // is replaced, although T_1 has the lowest number: the file time decides.
    EXPECT_EQ(0, featureTable_backup("T", true));
    EXPECT_EQ((std::vector<std::string>{"T_1.dict", "T_2.dict", "T_3.dict", "T_4.dict"}), files());
    EXPECT_EQ("current", bytes("Standards/Roads/Backup/T_2.dict"));
    EXPECT_EQ("old 3", bytes("Standards/Roads/Backup/T_3.dict"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Standards/Roads/T.dict"));   // original removed
}

// Another table's backups share the pattern "T_*": T_OLD_1 is table T_OLD's first backup,
// never counted, numbered after or overwritten as one of T's.
TEST_F(TablesBackup, AnotherTablesBackupsAreNotThisTables)
{
    const struct
    {
        const char*              name;
        std::vector<std::string> others;
        std::vector<std::string> expected;
    } cases[] = {
        {"only another table's", {"T_OLD_1.dict"}, {"T_1.dict", "T_OLD_1.dict"}},
        {"more of another table's than the maximum",
         {"T_OLD_1.dict", "T_OLD_2.dict", "T_X_7.dict", "T_OLD_3.dict", "T_OLD_4.dict"},
         {"T_1.dict", "T_OLD_1.dict", "T_OLD_2.dict", "T_OLD_3.dict", "T_OLD_4.dict", "T_X_7.dict"}},
    };
    // In the second case five files match "T_*", more than the maximum of 3, yet T_1 is added and
    // nothing is overwritten, since none of them is a backup of T.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(backup);
        std::filesystem::create_directories(backup);
        // Each file holds its own name, so an overwritten one is noticed by its content.
        for (const std::string& other : c.others)
            write(("Standards/Roads/Backup/" + other).c_str(), "other " + other);
        EXPECT_EQ(0, featureTable_backup("T", false));
        EXPECT_EQ(c.expected, files());
        for (const std::string& other : c.others)
            EXPECT_EQ("other " + other, bytes(("Standards/Roads/Backup/" + other).c_str()));
    }
}

TEST_F(TablesBackup, WithoutAMaximumTheTablesOwnName)
{
    // With a maximum of 0 the backup is not numbered: it is called T.dict, and T_1 beside it is
    // neither counted nor changed.
    gSettings.config.iTableBackupMax = 0;
    backups({{1, 1}});
    EXPECT_EQ(0, featureTable_backup("T", false));
    EXPECT_EQ((std::vector<std::string>{"T.dict", "T_1.dict"}), files());
}

TEST_F(TablesBackup, Windows1252NamesReachTheirFolderAndFile)
{
    // The literals are split after an escape because a following "e" would be read as another hex
    // digit. In the last case the bytes c3 a9 are two Windows-1252 characters, "Ã©", so on disk
    // they become the four bytes c3 83 c2 a9; read as UTF-8 they would name a folder "é".
    struct Case
    {
        const char* discipline;   // Windows-1252, as the login keeps it
        const char* table;
        const char* folder;       // on disk (UTF-8)
        const char* file;
    } cases[] = {
        {"Stra\xdf" "e", "\xd8st", "Stra\xc3\x9f" "e", "\xc3\x98st"},
        {"\xd8", "Stra\xdf" "en \x80", "\xc3\x98", "Stra\xc3\x9f" "en \xe2\x82\xac"},
        {"\xc3\xa9t\xe9", "T", "\xc3\x83\xc2\xa9t\xc3\xa9", "T"},   // bytes that also read as UTF-8
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        std::strcpy(gSettings.login.Discipline, c.discipline);
        std::string folder = std::string("Standards/") + c.folder;
        // Only the discipline's folder is made here; the Backup folder has to come from the call
        // itself.
        std::filesystem::create_directories(dir / folder);
        write((folder + "/" + c.file + ".dict").c_str(), "current");
        EXPECT_EQ(0, featureTable_backup(c.table, true));
        EXPECT_EQ("current", bytes((folder + "/Backup/" + c.file + "_1.dict").c_str()));
        EXPECT_FALSE(std::filesystem::exists(dir / (folder + "/" + c.file + ".dict")));
    }
}

TEST_F(TablesBackup, MissingOriginalAndUnsafeNamesAreRefused)
{
    // Messages appear as boxes only in graphics mode.
    gSettings.graphicsMode = true;
    EXPECT_EQ(32768, featureTable_backup("Missing", false));
    ASSERT_FALSE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(L"ERROR: Couldn't find original Dictionary File for backup:\n 'Q:\\Standards\\Roads/Missing.dict'",
              hostTesting::messageBoxes().back().text);

    hostTesting::clearMessageBoxes();
    // This file lies two folders above Roads, exactly where "..\\..\\x" leads. The refusal
    // therefore comes from the name, not from a missing file.
    write("x.dict", "outside");
    EXPECT_EQ(32768, featureTable_backup("../x", false));
    EXPECT_EQ(32768, featureTable_backup("..\\..\\x", false));
    // An unsafe name is refused without a message, unlike the missing file above.
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_EQ((std::vector<std::string>{}), files());
}

// A path of the table or of its backup that its buffer cannot hold is refused and reported,
// with nothing copied and the table kept: a cut path names another file.
TEST_F(TablesBackup, APathLongerThanItsBufferIsRefusedAndTheTableKept)
{
    // the data folder from the variable, named as on disk (the host maps no longer path):
    // the test's folder and four folders of 200 characters
    std::wstring folder = dir.wstring() + L"/D";
    std::string  onDisk = "D";
    // Four folders take 4 * 201 = 804 characters with their slashes. The path comes near its limit
    // this way without any single name becoming too long for a file system.
    for (char c : {'a', 'b', 'c', 'd'})
    {
        folder += L"/" + std::wstring(200, wchar_t(c));
        onDisk += "/" + std::string(200, c);
    }
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(DISCIPLINES_DICT_DIR_VAR, folder.c_str(), CFGVAR_LEVEL_User));
    std::filesystem::create_directories(dir / onDisk / "Backup");
    // The length of each path without the table's name; subtracting it from the limit gives the
    // name that reaches the limit exactly.
    const size_t dictionary = folder.size() + std::strlen("/") + std::strlen(".dict");
    const size_t copy = folder.size() + std::strlen("/Backup/") + std::strlen("_1.dict");
    const struct
    {
        const char* name;
        size_t      table;   // the table name's length
        bool        backup;  // else the table's own path alone
        bool        fits;
    } cases[] = {
        {"the table's path fits exactly", MAXFILELENGTH - 1 - dictionary, false, true},
        {"the table's path one over", MAXFILELENGTH - dictionary, false, false},
        {"the backup's path one over", MAXFILELENGTH - copy, true, false},
        {"the table's path one over, backed up", MAXFILELENGTH - dictionary, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string table(c.table, 'T');
        write((onDisk + "/" + table + ".dict").c_str(), "current");
        gSettings.graphicsMode = true;
        hostTesting::clearMessageBoxes();
        // One element longer than the function may use; that last 'x' must still be there after
        // the call.
        TChar path[MAXFILELENGTH + 1];
        std::fill(std::begin(path), std::end(path), TChar('x'));
        if (c.backup)
            EXPECT_EQ(32768, featureTable_backup(table.c_str(), true));
        else
            EXPECT_EQ(c.fits ? 0 : 32768, featureTable_getDictionaryPath(path, table.c_str(), L"dict", nullptr));
        EXPECT_EQ(TChar('x'), path[MAXFILELENGTH]);
        if (c.fits)
        {
            EXPECT_EQ(folder + L"/" + std::wstring(table.begin(), table.end()) + L".dict", std::wstring(path, path + std::char_traits<TChar>::length(path)));
            EXPECT_TRUE(hostTesting::messageBoxes().empty());
        }
        else
        {
            // A refused path comes back empty and not cut short, so it cannot name another file.
            if (!c.backup)
                EXPECT_EQ(TChar(0), path[0]);
            // Nothing was copied, and the table below is still there although its removal was
            // asked for.
            EXPECT_TRUE(std::filesystem::is_empty(dir / onDisk / "Backup"));
            EXPECT_EQ("current", bytes((onDisk + "/" + table + ".dict").c_str()));
            ASSERT_EQ(1u, hostTesting::messageBoxes().size());
            const std::wstring& text = hostTesting::messageBoxes()[0].text;
            EXPECT_EQ(0u, text.find(L"ERROR: The ")) << hostTesting::toUtf8(text);
            // Each failing case is exactly one character over, so the text is the same for all of
            // them.
            EXPECT_NE(std::wstring::npos, text.find(L" is too long: 1024 characters, at most 1023.")) << hostTesting::toUtf8(text);
        }
        std::filesystem::remove(dir / (onDisk + "/" + table + ".dict"));
    }
    mdlSystem_deleteCfgVar(DISCIPLINES_DICT_DIR_VAR);
}

// a drawing with level "Walls", line style "Dash" and font "Arial" (the active font)
class TablesChecks : public matchtest::MatchDrawing
{
protected:
    Forest forest;
    Feature* root = nullptr;

    void SetUp() override
    {
        // Must run first: model and file, used below, belong to the base fixture.
        MatchDrawing::SetUp();
        LevelId walls = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"Walls", 10, &walls));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 8, L"Dash", nullptr, 0));
        const UInt8 trueType = 3;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 1, L"Arial", &trueType, 1));
        // Number 1 is the entry given to Arial above, which makes it the font that the
        // missing-font text names.
        qxParams_setActiveUInteger(1, ACTIVEPARAM_FONT);
        root = forest.table("ROADS");
        // Boxes and events from building the drawing are dropped, so a test counts only its own.
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
    }
    void TearDown() override
    {
        gSettings.graphicsMode = false;
        // An answer that no box took would otherwise go to the first box of a later test.
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        MatchDrawing::TearDown();
    }
    // The name serves for the feature and its level alike. A check of 1 is the plain level check;
    // other values are passed over when missing levels are collected.
    Feature* level(const char* name, int check = 1)
    {
        Feature* f = Forest::add(root, name);
        std::strcpy(f->dialog.required.cLevelNameA, name);
        f->dialog.checks.iLevel = check;
        return f;
    }
    Feature* style(const char* name, int check = 1)
    {
        Feature* f = Forest::add(root, name);
        std::strcpy(f->dialog.required.cLineStyleA, name);
        f->dialog.checks.iStyle = check;
        return f;
    }
    // The type matters because fonts are checked on text and dimension features only.
    Feature* font(const char* name, int type = QXFEATURE_TYPE_Text)
    {
        Feature* f = Forest::add(root, name, 0, type);
        std::strcpy(f->dialog.required.cFontNameA, name);
        f->dialog.checks.iTextFont = 1;
        return f;
    }
    // Picks the message centre's entries out of all recorded events, in the order they were sent.
    std::vector<hostTesting::HostEvent> centre() const
    {
        std::vector<hostTesting::HostEvent> found;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::MessageCentre)
                found.push_back(e);
        return found;
    }
    static bool levelExists(DgnModelRefP m, const wchar_t* name)
    {
        LevelId id = 0;
        return mdlLevel_getIdFromName(&id, m, LEVEL_NULL_ID, name) == SUCCESS;
    }
};

TEST_F(TablesChecks, MissingLevelsAreListedOnceAndCreatedOnOK)
{
    level("Walls");
    level("Kerb");
    level("KERB");            // the same level in other case
    level("Fence");
    level("Hedge", 2);        // not a plain level check
    Forest::add(root, "Unset")->dialog.checks.iLevel = 1;   // no level name

    // Gathers the result of the whole walk: a count and the names joined by line breaks. The
    // caller frees the string.
    FeatureTableMissing missing{};
    missing.model = model;
    featureTable_modifyFeatureList(root->pFirstChild, featureFunc_checkLevelName, &missing);
    // Five of the six features differ from the existing level, yet only two count: KERB repeats
    // Kerb, Hedge has another kind of check, and the last names no level.
    EXPECT_EQ(2, missing.count);
    EXPECT_STREQ(L"Kerb\nFence", missing.names);
    qxStringDynamic_freeW(&missing.names);

    gSettings.graphicsMode = true;
    // The answer is queued beforehand, since the box opens and closes inside the call.
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    // The first flag asks for the level check. The last one makes the box offer to create the
    // levels; with false it only informs.
    EXPECT_EQ(0, featureTable_checkFeatureTableMapping(forest.head, true, false, false, false, false, false, true, true));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-100, hostTesting::messageBoxes().back().id);
    EXPECT_EQ(L"There are 2 levels in this Feature Table that are not defined in this model. Do you wish to create "
              L"them now?\nUndefined levels:\n\nKerb\nFence",
              hostTesting::messageBoxes().back().text);
    EXPECT_TRUE(levelExists(model, L"Kerb"));
    EXPECT_TRUE(levelExists(model, L"Fence"));
    EXPECT_FALSE(levelExists(model, L"Hedge"));
}

// stored names are Windows-1252, also where their bytes would read as UTF-8
TEST_F(TablesChecks, StoredNamesAreReadAsWindows1252)
{
    LevelId id = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"Stra\u00dfe", 11, &id));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"\u00c3\u00a9", 12, &id));
    // The first two names match the levels created above: df is "ß", and c3 a9 is "Ã©". Read as
    // UTF-8, the second would be "é" and be reported as missing, giving a count of 2.
    level("Stra\xdf" "e");
    level("\xc3\xa9");
    level("Stra\xdf" "e Nord");
    FeatureTableMissing missing{};
    missing.model = model;
    featureTable_modifyFeatureList(root->pFirstChild, featureFunc_checkLevelName, &missing);
    EXPECT_EQ(1, missing.count);
    EXPECT_STREQ(L"Stra\u00dfe Nord", missing.names);
    qxStringDynamic_freeW(&missing.names);
}

TEST_F(TablesChecks, CancelCreatesNothingAndBatchRunsStayQuiet)
{
    // A line style and a font are missing as well, but the first two calls do not ask about them,
    // so a single box appears.
    level("Kerb");
    style("Zigzag");
    font("Gothic");
    gSettings.graphicsMode = true;
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    featureTable_checkFeatureTableMapping(forest.head, true, false, false, false, false, false, true, true);
    EXPECT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_FALSE(levelExists(model, L"Kerb"));

    hostTesting::clearMessageBoxes();
    featureTable_checkFeatureTableMapping(forest.head, true, false, false, false, false, false, true, false);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());   // informs only
    EXPECT_EQ(-120, hostTesting::messageBoxes().back().id);
    EXPECT_EQ(L"There are 1 levels in this Feature Table that are not defined in this model.Undefined levels:\n\nKerb",
              hostTesting::messageBoxes().back().text);
    EXPECT_FALSE(levelExists(model, L"Kerb"));

    hostTesting::clearMessageBoxes();
    gSettings.graphicsMode = false;
    // Now levels, line styles and fonts are all asked for, and outside graphics mode none of them
    // gives a box or a message or creates a level.
    featureTable_checkFeatureTableMapping(forest.head, true, false, true, true, false, false, true, true);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_TRUE(centre().empty());
    EXPECT_FALSE(levelExists(model, L"Kerb"));
}

TEST_F(TablesChecks, MissingLineStylesAndFontsReachTheMessageCentre)
{
    // Only Zigzag is to be reported. Dash exists, "zigzag" is the same style in other case, "3"
    // and "ByLevel" are not custom styles, and Wavy does not have the plain check.
    style("Dash");
    style("Zigzag");
    style("zigzag");
    style("3");
    style("ByLevel");
    style("Wavy", 2);
    font("Arial");
    font("Gothic", QXFEATURE_TYPE_Dimension);
    // Gothic is already missing from the dimension above and is listed once. "gothic" makes the
    // second missing font, and Script is left out because a linear feature shows no text.
    font("Gothic");
    font("gothic");            // fonts compare exactly
    font("Script", QXFEATURE_TYPE_Linear);

    gSettings.graphicsMode = true;
    EXPECT_EQ(0, featureTable_checkFeatureTableMapping(forest.head, false, false, true, true, false, false, true, false));
    std::vector<hostTesting::HostEvent> shown = centre();
    // One entry for each kind, line styles before fonts, whatever the number of names in it.
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(L"WARNING: 1 linestyle definitions are missing from table 'ROADS'", shown[0].text);
    EXPECT_EQ(L"WARNING: The following custom linestyles defined in this Feature Table are not available.\n\n"
              L"Please ensure the correct linestyle libraries are attached to this project / workspace.\n\n"
              L"Missing custom linestyles:\n\n'Zigzag'",
              shown[0].detail);
    EXPECT_EQ(L"WARNING: 2 font definitions are missing from table 'ROADS'", shown[1].text);
    EXPECT_EQ(L"The following required fonts are not installed on your system:\n\nGothic\ngothic"
              L"\nThese fonts will be displayed using the active font: 'Arial'.",
              shown[1].detail);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

}
