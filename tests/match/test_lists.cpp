// Delimited lists in one text and fixed-size lists.
#include <cstring>
#include <string>
#include <gtest/gtest.h>
#include "qxStringAsList.h"
#include "qxStringDynamic.h"
#include "qxStringFixed.h"
#include "qxStringMatchWildcards.h"

namespace {

using TString = std::basic_string<TChar>;

// Covers reading a list in place: membership, counts, and picking members by index or by a pointer
// into the text.
TEST(AsList, MembershipCountingAndPicking)
{
    // The member is stored as " b " and matches only because the blank is given as a character to
    // trim; the call with a null trim set below fails on the same text.
    EXPECT_TRUE(qxStringAsList_isMember(TEXT("a, b ,c"), TEXT("b"), TEXT(","), TEXT(" "), false));
    EXPECT_TRUE(qxStringAsList_isMember(TEXT("a, b ,c"), TEXT("c"), TEXT(","), TEXT(" "), false));
    EXPECT_TRUE(qxStringAsList_isMember(TEXT("a, b ,c"), TEXT("B"), TEXT(","), TEXT(" "), true));
    EXPECT_FALSE(qxStringAsList_isMember(TEXT("a, b ,c"), TEXT("b"), TEXT(","), nullptr, false));
    // Both the semicolon and the comma separate here, yet the comma inside the quotes does not
    // split, and the quotes are removed before comparing.
    EXPECT_TRUE(qxStringAsList_isMemberExt(TEXT("\"x,y\";z"), TEXT("x,y"), TEXT(";,"), TEXT(" "), TEXT("\""), false));
    EXPECT_TRUE(qxStringAsList_isMemberA("Roads;Rail", "rail", ";", " ", true));

    // The last argument decides whether the empty member between the commas counts, giving 2 or 3.
    // A trailing comma opens no further member, so "a,b," has 2 even with empty ones counted.
    EXPECT_EQ(2, qxStringAsList_getCount(TEXT("a,,b"), TEXT(","), nullptr, false));
    EXPECT_EQ(3, qxStringAsList_getCount(TEXT("a,,b"), TEXT(","), nullptr, true));
    EXPECT_EQ(2, qxStringAsList_getCount(TEXT("a,b,"), TEXT(","), nullptr, true));
    EXPECT_EQ(2, qxStringAsList_getCount(TEXT("\"a,b\",c"), TEXT(","), TEXT("\""), true));   // quote-aware
    EXPECT_EQ(3, qxStringAsList_countMembers(TEXT("\"a,b\",c"), TEXT(","), nullptr, nullptr, nullptr));   // plain
    EXPECT_EQ(4, qxStringAsList_getLongestToken(TEXT("ab,\"c,d\",e"), TEXT(","), TEXT("\"")));   // quotes count

    const TChar* list = TEXT("ab;cd;ef");
    // Indexes start at 0, so index 1 is the text after "ab;", three characters in. The result
    // points into the list itself and is not a copy; an index past the last member gives null.
    EXPECT_EQ(list + 3, qxStringAsList_getEntryP(list, TEXT(";"), nullptr, 1));
    EXPECT_EQ(nullptr, qxStringAsList_getEntryP(list, TEXT(";"), nullptr, 3));
    TChar member[16];
    EXPECT_EQ(0, qxStringAsList_getEntryToken(member, list, TEXT(";"), nullptr, 2));
    EXPECT_STREQ(TEXT("ef"), member);
    char a[16];
    // An empty member is reported by a status of its own, but it keeps its place in the numbering,
    // so y is index 2.
    EXPECT_EQ(0x8000, qxStringAsList_getEntryTokenA(a, "x;;y", ";", nullptr, 1));   // empty member
    EXPECT_EQ(0, qxStringAsList_getEntryTokenA(a, "x;;y", ";", nullptr, 2));
    EXPECT_STREQ("y", a);
    TChar* grown = nullptr;
    // This variant allocates the text, starting from a null pointer, and the caller has to free
    // it.
    EXPECT_EQ(0, qxStringAsList_getEntry(&grown, list, TEXT(";"), nullptr, 1));
    EXPECT_STREQ(TEXT("cd"), grown);
    qxStringDynamic_free(&grown);

    const TChar* quoted = TEXT("x, \"y\", z");
    // The order is counted from 0, with -1 for not found. The member may be given with or without
    // its quotes.
    EXPECT_EQ(1, qxStringAsList_findMemberOrder(quoted, TEXT("y"), TEXT(","), TEXT(" "), TEXT("\""), false));
    EXPECT_EQ(1, qxStringAsList_findMemberOrder(quoted, TEXT("\"y\""), TEXT(","), TEXT(" "), TEXT("\""), false));
    EXPECT_EQ(-1, qxStringAsList_findMemberOrder(quoted, TEXT("w"), TEXT(","), TEXT(" "), TEXT("\""), false));

    // Goes from a place inside a member back to its start: offset 4 is the d of cd, which starts
    // at 3, and offset 7 is the f of ef, which starts at 6. Offset 8 is the terminator and belongs
    // to no member.
    EXPECT_EQ(list + 3, qxStringAsList_findEntryFromPtr(list, list + 4, TEXT(";")));
    EXPECT_EQ(list + 6, qxStringAsList_findEntryFromPtr(list, list + 7, TEXT(";")));
    EXPECT_EQ(nullptr, qxStringAsList_findEntryFromPtr(list, list + 8, TEXT(";")));
}

// Covers operations on two lists, first the comparisons and then those that build a new list in an
// allocated text.
TEST(AsList, ComparingSubtractingMerging)
{
    // The final flag lifts the demand for the same order: "c,a" is a subset of "a,b,c" only with
    // it, while "a,b" is one without it.
    EXPECT_TRUE(qxStringAsList_isSubset(TEXT("a,b,c"), TEXT("c,a"), TEXT(","), TEXT(" "), false, true));
    EXPECT_FALSE(qxStringAsList_isSubset(TEXT("a,b,c"), TEXT("c,a"), TEXT(","), TEXT(" "), false, false));
    EXPECT_TRUE(qxStringAsList_isSubset(TEXT("a,b,c"), TEXT("a,b"), TEXT(","), TEXT(" "), false, false));
    // Here a final true ignores order but requires the same members on both sides, so the extra c
    // fails. With false the first list may be the smaller one, though a list of separators alone
    // matches nothing.
    EXPECT_TRUE(qxStringAsList_match(TEXT("a,b"), TEXT("b,a"), TEXT(","), TEXT(" "), false, true));
    EXPECT_FALSE(qxStringAsList_match(TEXT("a,b"), TEXT("a,b,c"), TEXT(","), TEXT(" "), false, true));
    EXPECT_TRUE(qxStringAsList_match(TEXT("a,b"), TEXT("a,b,c"), TEXT(","), TEXT(" "), false, false));
    EXPECT_FALSE(qxStringAsList_match(TEXT(",,"), TEXT("a"), TEXT(","), TEXT(" "), false, false));
    EXPECT_TRUE(qxStringAsList_matchA("A; B", "b;a", ";", " ", true, true));

    TChar* out = nullptr;
    // The 2 returned is the number of members left, a and c.
    EXPECT_EQ(2, qxStringAsList_subtractLists(&out, TEXT("a;b;c"), TEXT("b"), TEXT(";"), nullptr, TEXT(" "), false, true));
    EXPECT_STREQ(TEXT("a;c"), out);
    qxStringDynamic_free(&out);
    EXPECT_EQ(3, qxStringAsList_subtractLists(&out, TEXT("a;b;c"), TEXT("b"), TEXT(";"), nullptr, TEXT(" "), false, false));
    qxStringDynamic_free(&out);

    // The text was freed above, so this starts it anew with L* as its only member.
    qxStringDynamic_add(&out, TEXT("L*"));
    // Returns the number of members added, here L1 and Road.
    EXPECT_EQ(2, qxStringAsList_appendListsWithWildcards(&out, TEXT("L1, L?, Road, L*"), TEXT(","), nullptr, TEXT(" "),
                                                         false, true, true, 1));
    EXPECT_STREQ(TEXT("L*,L1,Road"), out);   // L? and L* match the pattern L*; L1 is no member
    qxStringDynamic_free(&out);

    // Returns the number removed, not the number left: a.dgn and c.DGN go, the latter because case
    // is ignored, and b.dwg stays without its leading blank.
    EXPECT_EQ(2, qxStringAsList_removeWildcardMatches(&out, TEXT("a.dgn, b.dwg, c.DGN"), TEXT("*.dgn"), TEXT(","), nullptr,
                                                      TEXT(" "), true, 1));
    EXPECT_STREQ(TEXT("b.dwg"), out);
    qxStringDynamic_free(&out);
}

// Covers matching with wildcards in both directions, then walking a list with a callback that
// receives its context as a variable argument.
TEST(AsList, WildcardWalksAndCallbacks)
{
    const TChar* patterns = TEXT("*.dgn,*.dwg");
    bool matched = false;
    const TChar* at = nullptr;
    // The status tells only whether the walk worked; the match is reported in the first argument.
    // A text that matches nothing therefore also returns 0, with matched set back to false.
    EXPECT_EQ(0, qxStringAsList_matchWithWildcards(&matched, &at, patterns, TEXT("x.DWG"), 1, nullptr, nullptr, nullptr,
                                                   TEXT(","), nullptr, false));
    EXPECT_TRUE(matched);
    // "*.dgn," takes six characters, so the position is the start of the second pattern.
    EXPECT_EQ(patterns + 6, at);
    EXPECT_EQ(0, qxStringAsList_matchWithWildcards(&matched, &at, patterns, TEXT("x.txt"), 1, nullptr, nullptr, nullptr,
                                                   TEXT(","), nullptr, false));
    EXPECT_FALSE(matched);
    // The first pattern has an unclosed bracket. When a position is asked for, the walk stops
    // there with an error and does not reach the second pattern, which would match.
    EXPECT_EQ(0x8000, qxStringAsList_matchWithWildcards(&matched, &at, TEXT("(bad,^ok$"), TEXT("ok"), 4, nullptr,
                                                        nullptr, nullptr, TEXT(","), nullptr, true));
    EXPECT_EQ(0, qxStringAsList_matchWithWildcards(&matched, nullptr, TEXT("(bad,^ok$"), TEXT("ok"), 4, nullptr,
                                                   nullptr, nullptr, TEXT(","), nullptr, true));
    EXPECT_TRUE(matched);   // without a position the walk goes on past the error
    const TChar* names = TEXT("plan.dgn;notes.txt");
    // The roles are swapped: the list holds names and there is one pattern. "plan.dgn;" is nine
    // characters long, so the match starts at offset 9.
    EXPECT_EQ(0, qxStringAsList_findMatchWithWildcards(&matched, &at, names, TEXT("*.txt"), 1, nullptr, nullptr, nullptr,
                                                       TEXT(";"), nullptr, true));
    EXPECT_EQ(names + 9, at);

    struct Seen { int calls = 0; TString members; };
    Seen seen;
    // The lambda captures nothing and gets its state through the argument list. The type read with
    // va_arg must be exactly that of the pointer passed after the separators.
    auto cb = [](const TChar*, const TChar* member, int index, va_list args) -> int {
        Seen* s = va_arg(args, Seen*);
        ++s->calls;
        s->members += member;
        return index == 1 ? 1 : 0;
    };
    // A result other than 0 stops the walk and is returned. The empty member is skipped without
    // using up an index, so b has index 1, ends the walk on the second call, and c is never seen.
    EXPECT_EQ(1, qxStringAsList_processMembers(cb, TEXT("a,,b,c"), TEXT(","), &seen));
    EXPECT_EQ(2, seen.calls);
    EXPECT_EQ(TEXT("ab"), seen.members);
    Seen ext;
    auto all = [](const TChar*, const TChar* member, int, va_list args) -> int {
        va_arg(args, Seen*)->members += TString(member) + TEXT("|");
        return 0;
    };
    // The limit of 2 ends the walk before d. The quoted member counts as one and reaches the
    // callback without its quotes.
    EXPECT_EQ(0, qxStringAsList_processMembersExt(all, TEXT("\"a,b\",c,d"), TEXT(","), TEXT("\""), 2, &ext));
    EXPECT_EQ(TEXT("a,b|c|"), ext.members);
    // An empty list is reported as an error rather than as a walk without members.
    EXPECT_EQ(0x8000, qxStringAsList_processMembers(cb, TEXT(""), TEXT(","), &seen));
}

// Covers appending to a list in a fixed buffer, where the separator is added only once the list
// has a member.
TEST(FixedList, AppendsCapitalisingTheFirstItemOnly)
{
    // The buffer must begin as an empty string, since its contents decide whether an item is the
    // first.
    TChar list[64] = TEXT("");
    qxStringFixed_listAppend(list, TEXT("level"));
    qxStringFixed_listAppend(list, TEXT("colour"));
    EXPECT_STREQ(TEXT("Level, colour"), list);
    qxStringFixed_listAppend(list, TEXT(""));
    EXPECT_STREQ(TEXT("Level, colour"), list);   // an empty format adds nothing
    qxStringFixed_listAppend(list, TEXT("%s %d"), TEXT("weight"), 3);
    EXPECT_STREQ(TEXT("Level, colour, weight 3"), list);

    TChar bounded[64] = TEXT("");
    // The limit of 12 applies to the whole list: "Alpha, beta" has 11 characters and fits, while
    // gamma with its separator would make 18 and is left out whole.
    for (const TChar* item : {TEXT("alpha"), TEXT("beta"), TEXT("gamma")})
        qxStringFixed_listAppendN(bounded, TEXT("%s"), 12, 20, item);
    EXPECT_STREQ(TEXT("Alpha, beta"), bounded);

    char a[32] = "";
    qxStringFixed_listAppendA(a, "x");
    // The separator can be chosen in this variant, and the item is formatted before it is
    // appended.
    qxStringFixed_listAppendAExt(a, "; ", false, "%d", 2);
    EXPECT_STREQ("X; 2", a);
    char na[32] = "";
    qxStringFixed_listAppendNA(na, "%s", 5, 2, "toolongitem");
    EXPECT_STREQ("Toolo", na);   // a single item longer than the limit is cut at it
}

// Covers items much longer than the space left, once where the text is cut and once where it is
// refused.
TEST(FixedList, ArrayDestinationsStayInBounds)
{
    TChar small[512] = TEXT("start");
    TString item(600, TEXT('x'));
    qxStringFixed_listAppend(small, TEXT("%s"), item.c_str());
    // The text is cut at 511 characters, which leaves the last element of the array for the
    // terminator.
    EXPECT_EQ(511u, std::char_traits<TChar>::length(small));
    TChar bounded[16] = TEXT("a");
    // the caller's room estimate is too small for the separator and the item: no overflow
    qxStringFixed_listAppendExtN(bounded, TEXT(", "), false, TEXT("%s"), 15, 1, item.c_str());
    // The item is dropped together with its separator, so the list does not end in a stray comma.
    EXPECT_STREQ(TEXT("a"), bounded);
}

} // namespace
