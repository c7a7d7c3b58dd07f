// The host's string lists: guarded access, searches, lists made from texts, arrays and
// paths, duplicates, file patterns, fonts and walks.
#include <cstdarg>
#include "host/test_dgn_fixture.h"
#include "qxStringArray.h"
#include "qxStringList.h"
#include "strListFixture.h"

namespace {

using namespace strlisttest;
typedef std::vector<std::wstring> Texts;

// Owns the list and destroys it when the test ends, also when an ASSERT returns early. It must not
// be copied, because both copies would destroy the same list.
struct List
{
    StringListP p;
    explicit List(StringListP list) : p(list) {}
    ~List() { mdlStringList_destroy(p); }
};

TEST(StringList, MembersAndInfoFieldsAreGuarded)
{
    // Two members with three info fields each, so members 0 to 1 and fields 0 to 2 are valid
    // below.
    List list(mdlStringList_create(2, 3));
    EXPECT_EQ(0, qxStringList_setMember(list.p, 1, TEXT("Road"), nullptr));
    EXPECT_EQ(0, qxStringList_setMemberW(list.p, 0, L"Rail", nullptr));
    // A null list gets its own error code, while a position past the end is only expected to give
    // some nonzero status.
    EXPECT_EQ(MDLERR_INVALIDSTRINGLIST, qxStringList_setMember(nullptr, 0, TEXT("x"), nullptr));
    EXPECT_EQ(MDLERR_INVALIDSTRINGLIST, qxStringList_setMemberW(nullptr, 0, L"x", nullptr));
    EXPECT_NE(0, qxStringList_setMember(list.p, 2, TEXT("x"), nullptr));
    EXPECT_EQ((Texts{L"Rail", L"Road"}), members(list.p));

    // The value does not fit in 32 bits, so a field cut down to a 32-bit integer anywhere on the
    // way would show.
    EXPECT_EQ(0, qxStringList_setInfoField(list.p, 1, 2, -5000000000LL));
    Int64 value = 0;
    EXPECT_EQ(0, qxStringList_getInfoField(&value, list.p, 1, 2));
    EXPECT_EQ(-5000000000LL, value);
    MSWChar* text = nullptr;
    InfoField* info = nullptr;
    EXPECT_EQ(0, qxStringList_getMember(&text, &info, list.p, 1));
    EXPECT_EQ(std::wstring(L"Road"), text);
    EXPECT_EQ(-5000000000LL, info[2]);

    EXPECT_EQ(QX_ERROR, qxStringList_getInfoField(nullptr, list.p, 1, 2));
    EXPECT_EQ(QX_ERROR, qxStringList_getInfoField(&value, nullptr, 1, 2));
    // A negative field gives QX_ERROR, whereas a field past the last comes back with the host's
    // own status, hence the looser check further down.
    EXPECT_EQ(QX_ERROR, qxStringList_setInfoField(list.p, 1, -1, 7));
    EXPECT_EQ(QX_ERROR, qxStringList_setInfoField(nullptr, 1, 0, 7));
    EXPECT_NE(0, qxStringList_setInfoField(list.p, 1, 3, 7));   // the host refuses a field past the last
}

TEST(StringList, SearchHooks)
{
    List list(listOf({L"Kerb", L"kerb_line", L"ROAD-1", L"road-22"}));
    long found = -1;
    EXPECT_EQ(0, qxStringList_search(&found, list.p, L"KERB_LINE", nullptr, 0, qxStringList_cmpNoCaseHook));
    EXPECT_EQ(1, found);
    // Without a hook the comparison heeds case, so the capitals no longer find "kerb_line".
    EXPECT_NE(0, qxStringList_search(&found, list.p, L"KERB_LINE", nullptr, 0, nullptr));
    // A hook answers true for a match; a null text is simply no match.
    EXPECT_FALSE(qxStringList_cmpNoCaseHook(nullptr, nullptr, L"a", nullptr));

    // the key is the pattern, read at the global level, ignoring case
    EXPECT_EQ(QXSTRING_WILDCARD_None, qxStringList_getGlobalWildcardLevel());
    // At level None the "?" has no special meaning, and no member holds that literal text.
    EXPECT_NE(0, qxStringList_search(&found, list.p, L"road-?", nullptr, 0, qxStringList_cmpWithRegexNoCaseHook));
    qxStringList_setGlobalWildcardLevel(QXSTRING_WILDCARD_Simple);
    // "?" stands for exactly one character, so "ROAD-1" at 2 matches and "road-22" would not.
    EXPECT_EQ(0, qxStringList_search(&found, list.p, L"road-?", nullptr, 0, qxStringList_cmpWithRegexNoCaseHook));
    EXPECT_EQ(2, found);
    // Starting at 3 passes over "ROAD-1", which also fits "road-*".
    EXPECT_EQ(0, qxStringList_search(&found, list.p, L"road-*", nullptr, 3, qxStringList_cmpWithRegexNoCaseHook));
    EXPECT_EQ(3, found);
    // a pattern in error matches nothing
    qxStringList_setGlobalWildcardLevel(QXSTRING_WILDCARD_Perl);
    EXPECT_FALSE(qxStringList_cmpWithRegexNoCaseHook(L"(", nullptr, L"(", nullptr));
    // The level is global and outlives the test, so it goes back to the None that this test itself
    // expects at its start.
    qxStringList_setGlobalWildcardLevel(QXSTRING_WILDCARD_None);

    // by column: rows of two, the second column searched
    List rows(listOf({L"a", L"x", L"b", L"y", L"c", L"X"}));
    // The search starts at member 2, past the "x" at 1 that the hook would also accept. The result
    // 5 is a position in the flat list, not a row number: row 2 starts at 4 and its second column
    // is 5.
    EXPECT_EQ(0, qxStringList_searchByColumn(&found, rows.p, L"X", nullptr, 2, qxStringList_cmpNoCaseHook, 2, 1));
    EXPECT_EQ(3 + 2, found);
}

TEST(StringList, CreatedFromTextsAndArrays)
{
    List abc(qxStringList_createFromStringAsList(TEXT("a;b;c"), TEXT(";"), TEXT("\""), 2));
    ASSERT_NE(nullptr, abc.p);
    EXPECT_EQ((Texts{L"a", L"b", L"c"}), members(abc.p));
    EXPECT_EQ(2, mdlStringList_numInfoFields(abc.p));

    // An empty member between separators is kept here, whereas qxStringArray_fromStringAsList
    // drops it. The separator inside quotes does not split.
    List quoted(qxStringList_createFromStringAsList(TEXT("a;;\"b;c\""), TEXT(";"), TEXT("\""), 0));
    EXPECT_EQ((Texts{L"a", L"", L"b;c"}), members(quoted.p));
    // An empty text gives no list at all instead of a list of size 0.
    EXPECT_EQ(nullptr, qxStringList_createFromStringAsList(TEXT(""), TEXT(";"), nullptr, 0));
    EXPECT_EQ(nullptr, qxStringList_createFromStringAsList(nullptr, TEXT(";"), nullptr, 0));

    TChar** array = nullptr;
    int count = 0;
    for (const TChar* t : {TEXT("Id"), TEXT("Name"), TEXT("\u00c9tat")})
        qxStringArray_addString(t, &array, &count);
    List columns(qxStringList_createFromStringsArray(array, count, 1));
    // The array is freed before the members are read, which proves that the list holds its own
    // texts.
    qxStringArray_free(&array, count);
    EXPECT_EQ((Texts{L"Id", L"Name", L"\u00c9tat"}), members(columns.p));
    EXPECT_EQ(nullptr, qxStringList_createFromStringsArray(nullptr, 2, 0));

    List copy(qxStringList_createCopy(columns.p));
    // Changing the source after copying shows that the two lists share no members. The number of
    // info fields is copied too.
    mdlStringList_setMember(columns.p, 0, L"changed", nullptr);
    EXPECT_EQ((Texts{L"Id", L"Name", L"\u00c9tat"}), members(copy.p));
    EXPECT_EQ(1, mdlStringList_numInfoFields(copy.p));
    EXPECT_EQ(nullptr, qxStringList_createCopy(nullptr));
}

TEST(StringList, DeleteDuplicates)
{
    struct Case { Texts in; bool caseSensitive; int firstRow; Texts out; };
    // The first of several equal members survives with its spelling, so "B" stays and "b" goes
    // when case is ignored. With first row 2, the two leading "a" rows are left alone although
    // they are equal, and only the second "b" is removed.
    const Case cases[] = {
        {{L"a", L"B", L"b", L"a"}, false, 0, {L"a", L"B"}},
        {{L"a", L"B", L"b", L"a"}, true, 0, {L"a", L"B", L"b"}},
        {{L"x", L"y", L"z"}, false, 0, {L"x", L"y", L"z"}},
        // rows before the first row are keys no more, but still keep their place
        {{L"a", L"a", L"b", L"b"}, true, 2, {L"a", L"a", L"b"}},
    };
    for (const Case& c : cases)
    {
        List list(listOf(c.in, 2));
        // Member 1 is marked because it survives in all four cases and keeps its place, so its 42
        // can be looked up at the same position afterwards.
        mdlStringList_setInfoFieldInt64(list.p, 1, 1, 42);
        EXPECT_EQ(0, qxStringList_deleteDuplicates(list.p, c.caseSensitive, 0, 1, c.firstRow));
        EXPECT_EQ(c.out, members(list.p));
        Int64 kept = 0;
        mdlStringList_getInfoFieldInt64(&kept, list.p, 1, 1);
        EXPECT_EQ(42, kept);   // the fields come along with the members
    }
    EXPECT_EQ(QX_ERROR, qxStringList_deleteDuplicates(nullptr, true, 0, 1, 0));
}

// A nonzero result ends the walk and becomes the status of qxStringList_processMembers. Adding the
// index to 100 lets one number check both: "stop" at 1 gives 101.
int collect(const MSWChar* text, InfoField*, long index, void* userData)
{
    auto* seen = static_cast<Texts*>(userData);
    seen->push_back(text);
    return std::wstring(text) == L"stop" ? 100 + int(index) : 0;
}

int collectV(const MSWChar* text, InfoField*, long, va_list args)
{
    // The arguments have to be read in the order in which the caller lists them after the list:
    // first the vector, then the stopping text.
    Texts* seen = va_arg(args, Texts*);
    const wchar_t* stopAt = va_arg(args, const wchar_t*);
    seen->push_back(text);
    return std::wstring(text) == stopAt ? 7 : 0;
}

TEST(StringList, ProcessMembers)
{
    List list(listOf({L"a", L"stop", L"c"}));
    Texts seen;
    EXPECT_EQ(101, qxStringList_processMembers(list.p, collect, &seen));
    EXPECT_EQ((Texts{L"a", L"stop"}), seen);
    EXPECT_EQ(QX_ERROR, qxStringList_processMembers(list.p, nullptr, &seen));
    EXPECT_EQ(QX_ERROR, qxStringList_processMembers(nullptr, collect, &seen));

    seen.clear();
    // Here the hook comes before the list, the reverse of qxStringList_processMembers. The text
    // "stop" means nothing to this hook, so the walk goes on to "c".
    EXPECT_EQ(7, qxStringList_processMembersV(collectV, list.p, &seen, L"c"));
    EXPECT_EQ((Texts{L"a", L"stop", L"c"}), seen);
    seen.clear();
    EXPECT_EQ(0, qxStringList_processMembersV(collectV, list.p, &seen, L"none"));
    EXPECT_EQ(3u, seen.size());
}

using StringListFiles = TempFolder;

TEST_F(StringListFiles, CreateFromPath)
{
    write("dsn/Roads.dsn", "x");
    write("dsn/Rail.dsn", "x");
    write("dsn/notes.txt", "x");
    TString pattern = textOf(dir / "dsn" / "*.dsn");

    // The pointer must be null or a live list before each call, because a list already there is
    // reused.
    StringListP list = nullptr;
    EXPECT_EQ(0, qxStringList_createFromPath(&list, pattern.c_str(), TEXT("fallback"), false));
    // The finds come in name order, although "Roads" was written first, and carry their full path.
    EXPECT_EQ((Texts{(dir / "dsn" / "Rail.dsn").wstring(), (dir / "dsn" / "Roads.dsn").wstring()}), members(list));
    // an existing list is replaced, and names alone are kept when asked
    EXPECT_EQ(0, qxStringList_createFromPath(&list, pattern.c_str(), nullptr, true));
    // Names alone means without folder and without extension.
    EXPECT_EQ((Texts{L"Rail", L"Roads"}), members(list));

    // nothing found: the default goes first into an existing list...
    TString missing = textOf(dir / "none" / "*.dsn");
    // The folder does not exist, so nothing is found. The members of the earlier call are not
    // cleared this time; they move one place down.
    EXPECT_EQ(0, qxStringList_createFromPath(&list, missing.c_str(), TEXT("Quillmarsh"), true));
    EXPECT_EQ((Texts{L"Quillmarsh", L"Rail", L"Roads"}), members(list));
    mdlStringList_destroy(list);
    // ...and a new list holds it alone, with six info fields
    list = nullptr;
    // Destroying the list did not change the variable, so it had to be set to null first;
    // otherwise this call would take the dead pointer for an existing list.
    EXPECT_EQ(0, qxStringList_createFromPath(&list, missing.c_str(), TEXT("Quillmarsh"), true));
    EXPECT_EQ((Texts{L"Quillmarsh"}), members(list));
    EXPECT_EQ(6, mdlStringList_numInfoFields(list));
    mdlStringList_destroy(list);

    list = nullptr;
    // An empty pattern is an error, and the default text does not make up for it.
    EXPECT_EQ(QX_ERROR, qxStringList_createFromPath(&list, TEXT(""), TEXT("x"), false));
    EXPECT_EQ(QX_ERROR, qxStringList_createFromPath(nullptr, pattern.c_str(), TEXT("x"), false));
    EXPECT_EQ(nullptr, list);
}

TEST_F(StringListFiles, ExpandFiles)
{
    write("cells/a1.cel", "x");
    write("cells/a2.cel", "x");
    write("cells/b.cel", "x");
    write("other/c.cel", "x");
    // The folder ends in a slash, and the expected texts below are built the same way, so the
    // comparison is exact down to the separator.
    TString searchPath = textOf(dir / "cells") + TEXT("/");
    std::wstring cells = (dir / "cells").wstring() + L"/";
    std::wstring other = (dir / "other").wstring() + L"/";

    // a pattern without a folder takes the folder of its find, one with a folder keeps it
    List list(listOf({L"a*.cel", L"nothing*.cel", other + L"c.cel", L"b.cel"}));
    // Each pattern is replaced in its place by its finds: "a*.cel" grows to two members,
    // "nothing*.cel" vanishes, and the rest keep their order. That "c.cel" lies outside the search
    // path does not matter, since it names its own folder.
    EXPECT_EQ(0, qxStringList_expandFiles(list.p, searchPath.c_str(), 1, 0, 0, false));
    EXPECT_EQ((Texts{cells + L"a1.cel", cells + L"a2.cel", other + L"c.cel", cells + L"b.cel"}), members(list.p));

    // patterns in each folder of a path list
    TString both = searchPath + TEXT(";") + textOf(dir / "other") + TEXT("/");
    List wide(listOf({L"*.cel"}));
    // One pattern collects from every folder, in the order of the path list: all finds in "cells"
    // come before the one in "other".
    EXPECT_EQ(0, qxStringList_expandFiles(wide.p, both.c_str(), 1, 0, 0, true));
    EXPECT_EQ((Texts{cells + L"a1.cel", cells + L"a2.cel", cells + L"b.cel", other + L"c.cel"}), members(wide.p));

    List empty(listOf({}));
    // A list without patterns is a success with nothing to do, unlike a null list.
    EXPECT_EQ(0, qxStringList_expandFiles(empty.p, searchPath.c_str(), 1, 0, 0, true));
    EXPECT_EQ(QX_ERROR, qxStringList_expandFiles(nullptr, searchPath.c_str(), 1, 0, 0, true));
    EXPECT_EQ(QX_ERROR, qxStringList_expandFiles(list.p, searchPath.c_str(), 0, 0, 0, true));
}

// Adds nothing to DgnFixture, whose open design file supplies the font table.
class StringListFonts : public dgntest::DgnFixture
{
};

TEST_F(StringListFonts, RowsOfTheDesignsFonts)
{
    // The second number is chosen high so that "Survey" comes last. The design may hold other
    // fonts, so the position of "Engineering" is not assumed.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 3, L"Engineering", nullptr, 0));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 1000, L"Survey", nullptr, 0));
    List two(mdlStringList_create(0, 0));
    EXPECT_EQ(0, qxStringList_getFonts(two.p, 2));
    Texts rows = members(two.p);
    // every font the design knows, in number order, each with an empty second member
    ASSERT_GE(rows.size(), 4u);
    ASSERT_EQ(0u, rows.size() % 2);
    EXPECT_EQ(L"Survey", rows[rows.size() - 2]);
    EXPECT_EQ(L"", rows.back());
    size_t engineering = 0;
    // Steps by two to look only at the first member of each row. If the name is missing, the loop
    // ends at the size and at() throws, which fails the test without reading past the end.
    while (engineering < rows.size() && rows[engineering] != L"Engineering")
        engineering += 2;
    EXPECT_EQ(L"", rows.at(engineering + 1));

    List one(mdlStringList_create(0, 0));
    EXPECT_EQ(0, qxStringList_getFonts(one.p, 1));
    // With one column the empty second members are gone, leaving half as many members for the same
    // fonts.
    EXPECT_EQ(rows.size() / 2, members(one.p).size());
    EXPECT_EQ(QX_ERROR, qxStringList_getFonts(nullptr, 1));
    EXPECT_EQ(QX_ERROR, qxStringList_getFonts(one.p, 0));

    // Has to come last, since the calls above need the open design. Without it the result is an
    // error, and the list passed in stays empty.
    mdlSystem_closeDesignFile();
    List none(mdlStringList_create(0, 0));
    EXPECT_EQ(QX_ERROR, qxStringList_getFonts(none.p, 1));
    EXPECT_EQ(0, mdlStringList_size(none.p));
}

} // namespace
