// String arrays: counted arrays of growing strings kept by the caller.
#include <cstdarg>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "host/testingWin.h"
#include "mdlHeap.h"
#include "qxStringArray.h"
#include "qxStringDynamic.h"
#include "qxStringMatchWildcards.h"

namespace {

typedef std::basic_string<TChar> TString;

/* An array built from texts, freed at the end of the test. */
struct Array
{
    // The entries and their count belong together: qxStringArray_addString takes the address of
    // both and updates them as one.
    TChar** entries = nullptr;
    int     count = 0;

    Array() = default;
    Array(std::initializer_list<const TChar*> texts)
    {
        // EXPECT is used because a fatal ASSERT returns from the function, which a constructor
        // does not allow.
        for (const TChar* t : texts)
            EXPECT_EQ(0, qxStringArray_addString(t, &entries, &count));
    }
    // Runs on whatever the test leaves behind, so a test that frees the entries itself must also
    // leave the pointer null and the count at 0.
    ~Array() { qxStringArray_free(&entries, count); }

    std::vector<TString> texts() const
    {
        std::vector<TString> out;
        for (int i = 0; i < count; ++i)
            out.push_back(entries[i] ? entries[i] : TEXT("<null>"));
        return out;
    }
};

TEST(StringArray, AddFindAndFree)
{
    Array a;
    for (const TChar* t : {TEXT("abc"), TEXT(""), TEXT("xyz")})
        ASSERT_EQ(0, qxStringArray_addString(t, &a.entries, &a.count));
    EXPECT_EQ(3, a.count);
    EXPECT_EQ((std::vector<TString>{TEXT("abc"), TEXT(""), TEXT("xyz")}), a.texts());

    EXPECT_EQ(TString(TEXT("xyz")), qxStringArray_findByIndex(a.entries, 2, a.count));
    EXPECT_EQ(nullptr, qxStringArray_findByIndex(a.entries, 3, a.count));
    EXPECT_EQ(nullptr, qxStringArray_findByIndex(a.entries, -1, a.count));
    EXPECT_EQ(nullptr, qxStringArray_findByIndex(nullptr, 0, a.count));

    EXPECT_EQ(QX_ERROR, qxStringArray_addString(nullptr, &a.entries, &a.count));
    EXPECT_EQ(QX_ERROR, qxStringArray_addString(TEXT("x"), &a.entries, nullptr));
    EXPECT_EQ(3, a.count);

    // the status of the last entry freed; nothing freed is a failure
    TChar** none = static_cast<TChar**>(dlmSystem_mdlCalloc(2, sizeof(TChar*)));
    // Both slots are null, so no entry is freed and the status is an error, yet the caller's
    // pointer is still cleared.
    EXPECT_EQ(QX_ERROR, qxStringArray_free(&none, 2));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(QX_ERROR, qxStringArray_free(nullptr, 0));
    EXPECT_EQ(0, qxStringArray_free(&a.entries, a.count));
    EXPECT_EQ(nullptr, a.entries);
    // qxStringArray_free takes the count by value and cannot reset it. Without this line the
    // destructor would pass a null array with a count of 3.
    a.count = 0;
}

TEST(StringArray, GrowingThatFailsGivesUpTheArray)
{
    Array a{TEXT("a"), TEXT("b")};
    // Room for two pointers is still granted, so the two existing entries fit the limit and only
    // the growth to a third fails.
    hostTesting::failAllocationsAbove(2 * sizeof(TChar*));
    int status = qxStringArray_addString(TEXT("c"), &a.entries, &a.count);
    // Put back directly after the one call under test, so that the limit does not reach the checks
    // or later tests.
    hostTesting::failAllocationsAbove(0);
    EXPECT_EQ(QX_ERROR, status);
    // The failure costs the caller the old entries as well as the new one: pointer and count are
    // both cleared, and the destructor finds nothing left.
    EXPECT_EQ(nullptr, a.entries);
    EXPECT_EQ(0, a.count);
}

TEST(StringArray, FindStringByCase)
{
    Array a{TEXT("x"), TEXT("abc"), TEXT("ABC")};
    struct Case { const TChar* text; bool caseSensitive; bool found; int index; };
    // The lowest matching index is reported. Ignoring case, "ABC" already fits "abc" at 1; with
    // case it goes on to the exact text at 2.
    for (Case c : {Case{TEXT("ABC"), false, true, 1}, Case{TEXT("ABC"), true, true, 2},
                   Case{TEXT("Abc"), true, false, -1}, Case{TEXT("y"), false, false, -1}})
    {
        int index = -1;
        EXPECT_EQ(c.found, qxStringArray_findString(&index, c.text, a.entries, a.count, c.caseSensitive)) << c.index;
        EXPECT_EQ(c.index, index);
    }
    Array one{TEXT("abc")};
    EXPECT_TRUE(qxStringArray_findString(nullptr, TEXT("ABC"), one.entries, one.count, false));
    EXPECT_FALSE(qxStringArray_findString(nullptr, TEXT("ABC"), one.entries, one.count, true));
    // The count decides how far the search goes, so a count of 0 finds nothing although the entry
    // is there.
    EXPECT_FALSE(qxStringArray_findString(nullptr, TEXT("abc"), one.entries, 0, true));
}

TEST(StringArray, FormatAndToStringAsList)
{
    Array a{TEXT("a"), TEXT("b")};
    TChar* out = nullptr;
    // The separator follows every entry, the last one included, which is why the result ends in a
    // comma.
    EXPECT_EQ(0, qxStringArray_format(&out, a.entries, a.count, TEXT(",")));
    EXPECT_EQ(TString(TEXT("a,b,")), out);
    // The output is appended to, not replaced: "a,b," is still in the string, and the entries
    // without a separator add "ab".
    EXPECT_EQ(0, qxStringArray_format(&out, a.entries, a.count, nullptr));
    EXPECT_EQ(TString(TEXT("a,b,ab")), out);
    qxStringDynamic_free(&out);

    EXPECT_EQ(0, qxStringArray_toStringAsList(&out, a.entries, a.count, TEXT(";")));
    EXPECT_EQ(TString(TEXT("a;b;")), out);
    // Freeing also sets the pointer to null. The two failing calls below leave it that way, as the
    // last check confirms.
    qxStringDynamic_free(&out);
    EXPECT_EQ(QX_ERROR, qxStringArray_toStringAsList(&out, a.entries, 0, TEXT(";")));
    EXPECT_EQ(QX_ERROR, qxStringArray_toStringAsList(nullptr, a.entries, a.count, TEXT(";")));
    EXPECT_EQ(nullptr, out);
}

TEST(StringArray, FromStringAsList)
{
    struct Case { const TChar* list; bool quote; std::vector<TString> entries; };
    // Empty members are dropped, so "a,,b" gives two entries, here wrapped in quotes because the
    // flag is set. In the second case the blanks around members are trimmed, the comma inside the
    // quotes does not split, and the quotes themselves go. A list with no members left gives a
    // null array, not an empty one.
    const Case cases[] = {
        {TEXT("a,,b"), true, {TEXT("\"a\""), TEXT("\"b\"")}},
        {TEXT(" a , \"b,c\" ,d"), false, {TEXT("a"), TEXT("b,c"), TEXT("d")}},
        {TEXT(",,"), false, {}},
        {TEXT(""), false, {}},
    };
    for (const Case& c : cases)
    {
        Array a;
        // The returned array passes to a, whose destructor frees it using the count filled in by
        // the same call.
        a.entries = qxStringArray_fromStringAsList(c.list, &a.count, TEXT(" "), TEXT(" "), TEXT(","), TEXT("\""),
                                                   c.quote);
        EXPECT_EQ(c.entries, a.texts()) << c.list;
        EXPECT_EQ(c.entries.empty(), a.entries == nullptr);
    }
    // Starts at 7 so that the check for 0 proves the call resets the count even for a null list.
    int count = 7;
    EXPECT_EQ(nullptr, qxStringArray_fromStringAsList(nullptr, &count, nullptr, nullptr, TEXT(","), nullptr, false));
    EXPECT_EQ(0, count);

    // members are read up to 1023 characters
    TString longMember(1500, TEXT('x'));
    Array a;
    a.entries = qxStringArray_fromStringAsList(longMember.c_str(), &a.count, nullptr, nullptr, TEXT(","), nullptr, false);
    ASSERT_EQ(1, a.count);
    // The other 477 characters are lost; they do not become a second entry.
    EXPECT_EQ(TString(1023, TEXT('x')), a.entries[0]);
}

// A nonzero result keeps the entry and 0 drops it. Only positions 0 and 2 are dropped, so "e4" at
// position 4 stays.
int rejectEvenPositions(const TChar*, int index, va_list args)
{
    // The type read here must match the argument given after the predicate in the filter call, as
    // the compiler cannot check it.
    int* calls = va_arg(args, int*);
    ++*calls;
    return index != 0 && index != 2;
}

TEST(StringArray, FilterKeepsOrder)
{
    Array a{TEXT("e0"), TEXT("e1"), TEXT("e2"), TEXT("e3"), TEXT("e4")};
    int calls = 0;
    // The index handed to the predicate is the position before any removal. If it shifted once
    // "e0" was gone, "e1" would arrive as 0 and be dropped too.
    EXPECT_EQ(0, qxStringArray_filter(a.entries, &a.count, rejectEvenPositions, &calls));
    EXPECT_EQ(5, calls);
    EXPECT_EQ((std::vector<TString>{TEXT("e1"), TEXT("e3"), TEXT("e4")}), a.texts());

    // nothing happens without a predicate or with nothing to walk
    EXPECT_EQ(0, qxStringArray_filter(a.entries, &a.count, nullptr));
    EXPECT_EQ(3, a.count);
}

TEST(StringArray, MatchWithWildcards)
{
    Array patterns{TEXT("road*"), TEXT("*plan"), TEXT("*")};
    bool matched = false;
    int index = -1;
    // Patterns are tried in order: "road*" does not fit, "*plan" fits when case is ignored, and
    // the "*" behind it, which would fit as well, is not the one reported.
    EXPECT_EQ(0, qxStringArray_matchWithWildcards(&matched, &index, TEXT("SitePlan"), patterns.entries, patterns.count,
                                                  QXSTRING_WILDCARD_Simple, false));
    EXPECT_TRUE(matched);
    EXPECT_EQ(1, index);
    // without an index it still stops at the first match
    EXPECT_EQ(0, qxStringArray_matchWithWildcards(&matched, nullptr, TEXT("SitePlan"), patterns.entries, 2,
                                                  QXSTRING_WILDCARD_Simple, true));
    // Only two patterns are passed, which leaves out the "*" that fits everything. With case,
    // "*plan" misses "Plan", and the flag left true by the earlier call has to be reset.
    EXPECT_FALSE(matched);
    EXPECT_EQ(0, qxStringArray_matchWithWildcards(&matched, nullptr, TEXT("Roadside"), patterns.entries, 2,
                                                  QXSTRING_WILDCARD_Simple, false));
    EXPECT_TRUE(matched);

    // a pattern that cannot be used ends the walk with its status and index
    Array bad{TEXT("x"), TEXT("(unclosed"), TEXT("y")};
    index = -1;
    // "x" does not match, then the pattern at 1 is in error and ends the walk, so the "y" at 2
    // that would have matched is never tried.
    EXPECT_EQ(QX_ERROR, qxStringArray_matchWithWildcards(&matched, &index, TEXT("y"), bad.entries, bad.count,
                                                         QXSTRING_WILDCARD_Perl, true));
    EXPECT_EQ(1, index);

    EXPECT_EQ(QX_ERROR, qxStringArray_matchWithWildcards(nullptr, nullptr, TEXT("a"), patterns.entries, 1, 1, true));
    // Having no patterns is an error, not a plain "no match".
    EXPECT_EQ(QX_ERROR, qxStringArray_matchWithWildcards(&matched, nullptr, TEXT("a"), patterns.entries, 0, 1, true));
}

TEST(StringArray, FilterByPatterns)
{
    Array patterns{TEXT("A*"), TEXT("*z")};
    Array words{TEXT("apple"), TEXT("pear"), TEXT("Avocado"), TEXT("fizz"), TEXT("kiwi")};
    // The hook takes everything after it as variable arguments, so order and types must be exact:
    // patterns, count, level, case flag. The level is cast to int to fix its type. With case on,
    // "A*" refuses "apple" but takes "Avocado".
    EXPECT_EQ(0, qxStringArray_filter(words.entries, &words.count, qxStringArray_matchWithWildcardsHook,
                                      patterns.entries, patterns.count, int(QXSTRING_WILDCARD_Simple), true));
    EXPECT_EQ((std::vector<TString>{TEXT("Avocado"), TEXT("fizz")}), words.texts());

    // a matching error rejects the entry
    Array bad{TEXT("(")};
    Array some{TEXT("a"), TEXT("b")};
    // The error stays inside the hook: the filter still returns 0, and both entries are gone.
    EXPECT_EQ(0, qxStringArray_filter(some.entries, &some.count, qxStringArray_matchWithWildcardsHook, bad.entries,
                                      bad.count, int(QXSTRING_WILDCARD_Perl), false));
    EXPECT_EQ(0, some.count);
}

} // namespace
