// Host string lists: members with 64-bit info fields, insertion, deletion, search, sort.
#include <cwctype>
#include <gtest/gtest.h>
#include "mdlStringList.h"

namespace {

std::wstring member(StringListP list, long i)
{
    MSWChar* text = nullptr;
    return mdlStringList_getMember(&text, nullptr, list, i) == SUCCESS ? std::wstring(text) : L"<none>";
}

// Joins the members with commas. The comma depends on the index and not on the text, so an empty
// first member still shows, as in ",a,b,c".
std::wstring all(StringListP list)
{
    std::wstring s;
    for (long i = 0; i < mdlStringList_size(list); ++i)
        s += (i ? L"," : L"") + member(list, i);
    return s;
}

// Comparison passed to the searches: true means a match. It looks at the texts and ignores the
// info fields.
bool sameNoCase(const MSWChar* a, const InfoField*, const MSWChar* b, const InfoField*)
{
    return wcscasecmp(a, b) == 0;
}

TEST(StringList, InsertAppendsDeleteShiftsAndInfoFieldsKeep64Bits)
{
    // Two members to begin with, and three info fields for each member, numbered 0 to 2.
    StringListP list = mdlStringList_create(2, 3);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(3, mdlStringList_numInfoFields(list));
    mdlStringList_setMember(list, 0, L"a", nullptr);
    mdlStringList_setMember(list, 1, L"b", nullptr);

    // Starts at a value that is no index, so the 2 expected below can only come from the call.
    long at = -5;
    // Index -1 appends; the last argument is the number of members to insert.
    ASSERT_EQ(SUCCESS, mdlStringList_insertMember(&at, list, -1, 1));
    EXPECT_EQ(2, at);
    mdlStringList_setMember(list, at, L"c", nullptr);
    ASSERT_EQ(SUCCESS, mdlStringList_insertMember(&at, list, 0, 1));
    EXPECT_EQ(0, at);
    EXPECT_EQ(L",a,b,c", all(list));   // a new member is empty

    // Needs more than 32 bits, so a field cut to 32 would not give it back.
    const Int64 big = 0x7123456789ABCDEFLL;
    // The list is now "", a, b, c, so this marks field 2 of c and the next line field 0 of b.
    ASSERT_EQ(SUCCESS, mdlStringList_setInfoFieldInt64(list, 3, 2, big));
    ASSERT_EQ(SUCCESS, mdlStringList_setInfoFieldInt64(list, 2, 0, -1));
    // Removes the empty member and a. Then b moves from 2 to 0 and c from 3 to 1, and the checks
    // below find their info fields at the new places.
    ASSERT_EQ(SUCCESS, mdlStringList_deleteMember(list, 0, 2));
    EXPECT_EQ(L"b,c", all(list));
    Int64 v = 0;
    EXPECT_EQ(SUCCESS, mdlStringList_getInfoFieldInt64(&v, list, 1, 2));
    EXPECT_EQ(big, v);
    EXPECT_EQ(SUCCESS, mdlStringList_getInfoFieldInt64(&v, list, 0, 0));
    EXPECT_EQ(-1, v);

    // the info pointer points into the list
    MSWChar* text = nullptr;
    InfoField* info = nullptr;
    ASSERT_EQ(SUCCESS, mdlStringList_getMember(&text, &info, list, 1));
    // Written through the pointer and read back through the list, which shows that info is no
    // copy.
    info[1] = 42;
    EXPECT_EQ(SUCCESS, mdlStringList_getInfoFieldInt64(&v, list, 1, 1));
    EXPECT_EQ(42, v);

    EXPECT_NE(SUCCESS, mdlStringList_getInfoFieldInt64(&v, list, 0, 3));   // no such field
    EXPECT_NE(SUCCESS, mdlStringList_getMember(&text, nullptr, list, 2));   // no such member
    // Two members are left, so deleting two from index 1 would need an index 2.
    EXPECT_NE(SUCCESS, mdlStringList_deleteMember(list, 1, 2));             // runs past the end
    mdlStringList_destroy(list);
}

TEST(StringList, NullListStatuses)
{
    EXPECT_EQ(MDLERR_INVALIDSTRINGLIST, mdlStringList_setMember(nullptr, 0, L"x", nullptr));
    EXPECT_EQ(0, mdlStringList_size(nullptr));
    EXPECT_EQ(nullptr, mdlStringList_copy(nullptr));
    long at;
    EXPECT_NE(SUCCESS, mdlStringList_insertMember(&at, nullptr, -1, 1));
}

TEST(StringList, CopyIsIndependent)
{
    StringListP list = mdlStringList_create(1, 1);
    mdlStringList_setMember(list, 0, L"one", nullptr);
    mdlStringList_setInfoFieldInt64(list, 0, 0, 7);
    StringListP copy = mdlStringList_copy(list);
    // Changed after the copy was made, so a text shared by both lists would show in copy. Both
    // lists are destroyed separately below.
    mdlStringList_setMember(list, 0, L"changed", nullptr);
    EXPECT_EQ(L"one", member(copy, 0));
    Int64 v = 0;
    mdlStringList_getInfoFieldInt64(&v, copy, 0, 0);
    EXPECT_EQ(7, v);
    mdlStringList_destroy(list);
    mdlStringList_destroy(copy);
}

TEST(StringList, SearchByColumnAndSortRows)
{
    // rows of two members: name, description
    StringListP list = mdlStringList_create(8, 0);
    const wchar_t* texts[] = {L"pole", L"A", L"Cable", L"B", L"anchor", L"C", L"Pole", L"D"};
    for (long i = 0; i < 8; ++i)
        mdlStringList_setMember(list, i, texts[i], nullptr);

    long found = -1;
    // Without a comparison function case counts, so "pole" at 0 is passed over and "Pole" at 6 is
    // found. With sameNoCase the same search stops at 0.
    EXPECT_EQ(SUCCESS, mdlStringList_search(&found, list, L"Pole", nullptr, 0, nullptr));
    EXPECT_EQ(6, found);
    EXPECT_EQ(SUCCESS, mdlStringList_search(&found, list, L"Pole", nullptr, 0, sameNoCase));
    EXPECT_EQ(0, found);
    EXPECT_EQ(SUCCESS, mdlStringList_searchByColumn(&found, list, L"POLE", nullptr, 1, sameNoCase, 2, 0));
    EXPECT_EQ(6, found);   // starts at member 1, so the first row is passed
    // The last two arguments are the row width and the column. "pole" stands in column 0 only, so
    // a search of column 1 finds nothing.
    EXPECT_NE(SUCCESS, mdlStringList_searchByColumn(&found, list, L"pole", nullptr, 0, nullptr, 2, 1));

    // Rows move whole: each description stays behind its name. The equal keys "pole" and "Pole"
    // keep their order, so A still comes before D.
    ASSERT_EQ(SUCCESS, mdlStringList_sortByColumn(list, 2, 0));
    EXPECT_EQ(L"anchor,C,Cable,B,pole,A,Pole,D", all(list));   // case ignored, ties keep their order
    mdlStringList_destroy(list);
}

} // namespace
