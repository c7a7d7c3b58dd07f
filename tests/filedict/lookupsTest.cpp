// The manager's table lookups and the picker rows.
#include <gtest/gtest.h>
#include <cstring>
#include "ftm.h"
#include "mdlStringList.h"
#include "qxFeatureTable.h"
#include "qxList.h"

namespace lookupstest {

struct Tables
{
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    ~Tables() { qxList_destroy(&list); }
    void add(const char* name, QXLIB_SYMBOLOGYFEATURE* root)
    {
        FEATURE_TABLE_INFO info{};
        std::strcpy(info.cShortNameA, name);
        info.pRoot = root;
        // Index -1 adds at the end, so tables sit at 1, 2, 3 in the order they were added. The
        // tests find their nodes by those positions.
        qxList_insertAfterMemberIndex(list, -1, 1, &info);
    }
};

TEST(FtmLookups, NamesCompareInAnyCaseAndWholly)
{
    FEATURE_TABLE_INFO info{};
    // The literal is split because a hex escape takes in all hex digits that follow it: unsplit,
    // the "e" after \xDF would become part of the number.
    std::strcpy(info.cShortNameA, "Stra\xDF" "e\xC9");   // Windows-1252 "Straße" and "É"
    // The first two names differ from the stored one in letter case, accented letter included. The
    // third lacks the last letter and the fourth has one too many, so a match on the common
    // beginning is not enough.
    struct Case { const wchar_t* name; bool equal; } cases[] = {
        {L"STRA\u00DFE\u00C9", true}, {L"stra\u00dfe\u00e9", true}, {L"Stra\u00DFe", false},
        {L"Stra\u00DFe\u00C9x", false}, {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.equal, ftm_compareTableNames(&info, c.name)) << c.name;
    EXPECT_FALSE(ftm_compareTableNames(nullptr, L"x"));
    EXPECT_FALSE(ftm_compareTableNames(&info, nullptr));
}

TEST(FtmLookups, NodeAndRootOfTheTableOfThatName)
{
    Tables tables;
    // A made-up address, good for comparing but not for reading: the lookups must hand the root
    // back without looking into it.
    auto* roads = reinterpret_cast<QXLIB_SYMBOLOGYFEATURE*>(0x10);
    tables.add("ROADS", roads);
    tables.add("Listed", nullptr);

    QXLIB_LINKEDLISTNODE* node = ftm_findTableNodeByName(tables.list, L"roads");
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(node, qxList_getNodeByIndex(tables.list, 1));
    EXPECT_EQ(roads, ftm_findFeatureListByTableName(tables.list, L"Roads"));
    // a table only listed has no root yet
    EXPECT_NE(nullptr, ftm_findTableNodeByName(tables.list, L"LISTED"));
    EXPECT_EQ(nullptr, ftm_findFeatureListByTableName(tables.list, L"LISTED"));
    // A beginning of a stored name, an empty name and a null name all find nothing. The cast gives
    // the null the same type as the other two, without which the list's type could not be deduced.
    for (const wchar_t* missing : {L"ROAD", L"", static_cast<const wchar_t*>(nullptr)})
    {
        EXPECT_EQ(nullptr, ftm_findTableNodeByName(tables.list, missing));
        EXPECT_EQ(nullptr, ftm_findFeatureListByTableName(tables.list, missing));
    }
    EXPECT_EQ(nullptr, ftm_findTableNodeByName(nullptr, L"ROADS"));
    // a stored name's bytes are Windows-1252: 0x8A is "Š", not a control character
    tables.add("\x8A" "ONE", nullptr);
    // The third table added, hence index 3. The lookup also folds case here, from the stored
    // capital to the small letter U+0161.
    EXPECT_EQ(qxList_getNodeByIndex(tables.list, 3), ftm_findTableNodeByName(tables.list, L"\u0161one"));
}

TEST(FtmPickerRows, IconsForLockedAndBrandedTables)
{
    StringListP list = mdlStringList_create(0, FTM_ROW_INFOFIELDS);
    // The names are matched against a locked list "KERBS , walls" and a branded list
    // "Walls,SIGNS", in that order of arguments.
    struct Case { const wchar_t* name; Int64 icon; Int64 kind; } cases[] = {
        {L"Plain", 0, FTM_ROWKIND_Plain},
        {L"kerbs", FTM_ICON_Locked, FTM_ROWKIND_Icon},           // locked, any case, blanks trimmed
        {L"Walls", FTM_ICON_Branded, FTM_ROWKIND_Icon},          // locked and branded: the brand wins
        {L"Signs", FTM_ICON_Branded, FTM_ROWKIND_Icon},
        {L"Kerb", 0, FTM_ROWKIND_Plain},                         // a member's prefix is not a member
    };
    for (const Case& c : cases)
        ASSERT_EQ(0, ftm_insertTableName(list, c.name, "KERBS , walls", "Walls,SIGNS"));
    ASSERT_EQ(long(std::size(cases)), mdlStringList_size(list));
    // Rows stand in the order they were inserted, so row i belongs to case i.
    for (long i = 0; i < long(std::size(cases)); ++i)
    {
        MSWChar* text = nullptr;
        InfoField* fields = nullptr;
        ASSERT_EQ(0, mdlStringList_getMember(&text, &fields, list, i));
        EXPECT_STREQ(cases[i].name, text);
        EXPECT_EQ(cases[i].icon, fields[FTM_ROW_Icon]) << cases[i].name;
        EXPECT_EQ(cases[i].kind, fields[FTM_ROW_Kind]) << cases[i].name;
        for (int f : {0, 1, 4, 5})
            EXPECT_EQ(0, fields[f]);
    }
    // Null lists are allowed and mean that no table is locked or branded, while a null row list or
    // a null name is a failure.
    EXPECT_EQ(0, ftm_insertTableName(list, L"NoLists", nullptr, nullptr));
    EXPECT_EQ(32768, ftm_insertTableName(nullptr, L"x", nullptr, nullptr));
    EXPECT_EQ(32768, ftm_insertTableName(list, nullptr, nullptr, nullptr));
    mdlStringList_destroy(list);
}

} // namespace lookupstest
