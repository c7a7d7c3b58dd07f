// Growing strings and their arrays.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include "mdlHeap.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "textTest.h"

// Frees the growing string when a test ends.
struct Growing
{
    // Null until something is appended. The library gets the address of this pointer, because
    // growing can move the text to another block.
    TChar* text = nullptr;
    // Freeing a null string only returns QX_ERROR, so a Growing that was never filled can end this
    // way too. A Growing must not be copied, as both copies would free the same block.
    ~Growing() { qxStringDynamic_free(&text); }
    // Null and empty both read as an empty text, so a test that has to tell them apart looks at
    // text itself.
    TString str() const { return text ? TString(text) : TString(); }
};

TEST(Dynamic, PlainAppends)
{
    Growing s;
    EXPECT_EQ(qxStringDynamic_add(&s.text, TEXT("ab")), QX_SUCCESS);
    EXPECT_EQ(qxStringDynamic_add(&s.text, TEXT("cd")), QX_SUCCESS);
    EXPECT_EQ(s.str(), TEXT("abcd"));
    // The source is the very string being grown, so its characters have to survive a move to a
    // larger block and the copy must stop at the old end.
    EXPECT_EQ(qxStringDynamic_add(&s.text, s.text), QX_SUCCESS);   // onto itself
    EXPECT_EQ(s.str(), TEXT("abcdabcd"));
    EXPECT_EQ(qxStringDynamic_add(nullptr, TEXT("x")), QX_ERROR);
    EXPECT_EQ(qxStringDynamic_add(&s.text, nullptr), QX_ERROR);

    Growing empty;
    // An empty text still creates a string here, whereas the 8-bit variant below refuses it and
    // leaves the pointer null.
    EXPECT_EQ(qxStringDynamic_add(&empty.text, TEXT("")), QX_SUCCESS);
    ASSERT_NE(empty.text, nullptr);
    EXPECT_EQ(empty.str(), TEXT(""));

    char* a = nullptr;
    EXPECT_EQ(qxStringDynamic_addA(&a, ""), QX_ERROR);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(qxStringDynamic_addA(&a, "x"), QX_SUCCESS);
    EXPECT_STREQ(a, "x");
    EXPECT_EQ(qxStringDynamic_freeA(&a), QX_SUCCESS);
    EXPECT_EQ(a, nullptr);
    // The first call set the pointer to null, so a second one finds nothing to free and reports
    // it.
    EXPECT_EQ(qxStringDynamic_freeA(&a), QX_ERROR);

    WChar* w = nullptr;
    EXPECT_EQ(qxStringDynamic_addW(&w, L"wide"), QX_SUCCESS);
    EXPECT_STREQ(w, L"wide");
    qxStringDynamic_freeW(&w);
}

TEST(Dynamic, ManyAppendsKeepEveryCharacter)
{
    Growing s;
    TString expected;
    // The pieces add up to 20 + 270 + 3600 + 10000 = 13890 characters, so the string has to grow
    // many times, and a character lost at one of those moves would show in the final comparison.
    for (int i = 0; i < 3000; ++i)
    {
        TChar piece[16];
        qxTChar_sprintf(piece, TEXT("%d,"), i);
        ASSERT_EQ(qxStringDynamic_add(&s.text, piece), QX_SUCCESS);
        expected += piece;
    }
    EXPECT_EQ(s.str(), expected);
}

TEST(Dynamic, FormattedAppends)
{
    Growing s;
    EXPECT_EQ(qxStringDynamic_addV(&s.text, TEXT("%s-%d"), TEXT("a"), 1), QX_SUCCESS);
    EXPECT_EQ(s.str(), TEXT("a-1"));
    // A format that yields no characters succeeds and changes nothing; an empty or null format is
    // an error.
    EXPECT_EQ(qxStringDynamic_addV(&s.text, TEXT("%s"), TEXT("")), QX_SUCCESS);
    EXPECT_EQ(s.str(), TEXT("a-1"));
    EXPECT_EQ(qxStringDynamic_addV(&s.text, TEXT("")), QX_ERROR);
    EXPECT_EQ(qxStringDynamic_addV(&s.text, nullptr), QX_ERROR);

    TString text600 = repeatT(600, TChar('x'));
    Growing whole;
    EXPECT_EQ(qxStringDynamic_addV(&whole.text, TEXT("%s"), text600.c_str()), QX_SUCCESS);
    EXPECT_EQ(whole.str(), text600);
    Growing sized;
    // With a size of 100 the 600 characters are cut to 355, while addV above keeps a text of the
    // same length whole.
    EXPECT_EQ(qxStringDynamic_addVSized(&sized.text, TEXT("%s"), 100, text600.c_str()), QX_SUCCESS);
    EXPECT_EQ(sized.str().size(), 355u);
    // Unlike addV, the sized variant treats an empty result as an error.
    EXPECT_EQ(qxStringDynamic_addVSized(&sized.text, TEXT("%s"), 10, TEXT("")), QX_ERROR);

    char* a = nullptr;
    std::string long8(700, 'y');
    EXPECT_EQ(qxStringDynamic_addAV(&a, "%s|%d", long8.c_str(), 5), QX_SUCCESS);
    EXPECT_EQ(std::string(a), long8 + "|5");
    qxStringDynamic_freeA(&a);
}

TEST(Dynamic, BoundedAppendsCutWithoutLosingTheSeam)
{
    // The letters repeat every 26 places, so a character lost or doubled where the two pieces meet
    // would shift all that follows. 2000 is not a multiple of 26, so the pieces also begin with
    // different letters.
    TString text(4500, TChar('a'));
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<TChar>('a' + i % 26);
    // Shows that the text is copied as it stands and is not taken for a format.
    text[10] = TChar('%');
    Growing first, second;
    EXPECT_EQ(qxStringDynamic_addN(&first.text, text.c_str(), 2000), 2000);
    EXPECT_EQ(qxStringDynamic_addN(&second.text, text.c_str() + 2000, 2000), 2000);
    EXPECT_EQ(first.str() + second.str(), text.substr(0, 4000));
    EXPECT_EQ(first.text[10], TChar('%'));   // copied literally
    // an existing string is cut to n
    EXPECT_EQ(qxStringDynamic_addN(&first.text, TEXT("zz"), 5), 5);
    EXPECT_EQ(first.str(), text.substr(0, 5));
    EXPECT_EQ(qxStringDynamic_addN(&first.text, nullptr, 5), -1);
    char* a = nullptr;
    EXPECT_EQ(qxStringDynamic_addAN(&a, "abcdef", 4), 4);
    EXPECT_STREQ(a, "abcd");
    qxStringDynamic_freeA(&a);
}

TEST(Dynamic, ListItems)
{
    Growing list;
    // The first item gets no separator, later ones get ", ", and each item's first letter is made
    // a capital.
    EXPECT_EQ(qxStringDynamic_listAppendV(&list.text, TEXT("%s"), TEXT("level")), QX_SUCCESS);
    EXPECT_EQ(qxStringDynamic_listAppendV(&list.text, TEXT("%s"), TEXT("colour")), QX_SUCCESS);
    EXPECT_EQ(list.str(), TEXT("Level, Colour"));
    // After a line feed the next item starts afresh, so "Weight 3" follows without ", ".
    qxStringDynamic_add(&list.text, TEXT("\n"));
    EXPECT_EQ(qxStringDynamic_listAppendV(&list.text, TEXT("weight %d"), 3), QX_SUCCESS);
    EXPECT_EQ(list.str(), TEXT("Level, Colour\nWeight 3"));

    Growing plain;
    qxStringDynamic_add(&plain.text, TEXT("x"));
    // An empty separator joins the texts directly, while a null one in the next call stands for a
    // comma. The first letters stay small here.
    EXPECT_EQ(qxStringDynamic_listAppendExtV(&plain.text, TEXT(""), TEXT("\""), true, TEXT("item")), QX_SUCCESS);
    EXPECT_EQ(plain.str(), TEXT("xitem"));
    EXPECT_EQ(qxStringDynamic_listAppendExtV(&plain.text, nullptr, TEXT("\""), false, TEXT("b")), QX_SUCCESS);
    EXPECT_EQ(plain.str(), TEXT("xitem,b"));
    // An empty item adds nothing, not even its separator.
    EXPECT_EQ(qxStringDynamic_listAppendExtV(&plain.text, TEXT(";"), nullptr, true, TEXT("")), QX_SUCCESS);
    EXPECT_EQ(plain.str(), TEXT("xitem,b"));
    EXPECT_EQ(qxStringDynamic_listAppendExtV(nullptr, TEXT(";"), nullptr, true, TEXT("a")), QX_ERROR);

    // an item is cut to 8191 characters
    TString huge = repeatT(9000, TChar('h'));
    Growing big;
    EXPECT_EQ(qxStringDynamic_listAppendV(&big.text, TEXT("%s"), huge.c_str()), QX_SUCCESS);
    EXPECT_EQ(big.str().size(), 8191u);

    char* a = nullptr;
    EXPECT_EQ(qxStringDynamic_listAppendA(&a, "%s", "red"), QX_SUCCESS);
    EXPECT_EQ(qxStringDynamic_listAppendA(&a, "%s", "green"), QX_SUCCESS);
    EXPECT_STREQ(a, "Red, Green");
    qxStringDynamic_freeA(&a);
}

// The separator is ";\n", and whatever part of it the texts already have at the seam is not
// repeated.
TEST(Dynamic, JoinWithSeparator)
{
    struct Case
    {
        const TChar* first;
        const TChar* second;
        const TChar* joined;
    } cases[] = {
        {TEXT("a"), TEXT("b"), TEXT("a;\nb")},
        {TEXT("abc;"), TEXT("d"), TEXT("abc;\nd")},     // only the line feed is added
        {TEXT("a;"), TEXT("b"), TEXT("a;;\nb")},        // too short to have a separator of its own
        {TEXT("a"), TEXT("\nb"), TEXT("a;\nb")},        // the second text's line feed is skipped
        {TEXT("ab;\n"), TEXT("c"), TEXT("ab;\nc")},
    };
    for (const Case& c : cases)
    {
        Growing s;
        // "abc;" already ends with the first half of the separator, so only the line feed is
        // added. "a;" is no longer than the separator itself and gets the whole of it, which gives
        // "a;;\nb".
        EXPECT_EQ(qxStringDynamic_listJoinWithSeparator(&s.text, c.first, c.second, TEXT(";\n")), QX_SUCCESS);
        EXPECT_EQ(s.str(), c.joined);
    }
    Growing s;
    EXPECT_EQ(qxStringDynamic_listJoinWithSeparator(&s.text, TEXT("a"), nullptr, TEXT(";")), QX_ERROR);
}

TEST(Dynamic, CopyWithoutQuotesAndArrays)
{
    // The returned string belongs to the caller, and Growing takes it over and frees it. A single
    // pair of quotes is removed; doubled quotes are left alone.
    Growing unquoted{qxStringDynamic_copyWithoutQuotes(TEXT("\"name\""), TEXT("\""))};
    EXPECT_EQ(unquoted.str(), TEXT("name"));
    Growing kept{qxStringDynamic_copyWithoutQuotes(TEXT("\"\"x\"\""), TEXT("\""))};
    EXPECT_EQ(kept.str(), TEXT("\"\"x\"\""));
    EXPECT_EQ(qxStringDynamic_copyWithoutQuotes(nullptr, TEXT("\"")), nullptr);

    TChar** array = nullptr;
    // A null array counts as empty, so the first arrayAdd can start from it.
    EXPECT_EQ(qxStringDynamic_arrayGetSize(array), 0u);
    EXPECT_EQ(qxStringDynamic_arrayAdd(&array, TEXT("one")), QX_SUCCESS);
    EXPECT_EQ(qxStringDynamic_arrayAdd(&array, TEXT("two")), QX_SUCCESS);
    // An empty string is an element like the others; a null one is refused and leaves the size at
    // 3.
    EXPECT_EQ(qxStringDynamic_arrayAdd(&array, TEXT("")), QX_SUCCESS);
    EXPECT_EQ(qxStringDynamic_arrayAdd(&array, nullptr), QX_ERROR);
    EXPECT_EQ(qxStringDynamic_arrayGetSize(array), 3u);
    EXPECT_EQ(TString(array[1]), TEXT("two"));
    // The array ends with a null pointer that the size does not count, so a caller can also walk
    // it without knowing the size.
    EXPECT_EQ(array[3], nullptr);
    EXPECT_EQ(qxStringDynamic_arrayFree(&array), QX_SUCCESS);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(qxStringDynamic_arrayFree(nullptr), QX_ERROR);

    TChar* none = nullptr;
    EXPECT_EQ(qxStringDynamic_free(&none), QX_ERROR);
}

/* An append gives the text right after what the caller left, whatever the caller did to
   the string in place or to its block since the library last grew it: at lengths around
   the block sizes, appended as a plain text, as a list item and onto itself. */
TEST(Dynamic, AppendsFollowWhatCallersDidToTheString)
{
    // Each change is made to the string and to the model alike, so the two stay comparable
    // whatever the library remembers about the string.
    enum Change { None, TrimLast, CutSixteenFromEnd, DropFirstThree, RewriteFirst, CutThroughAddN, HostFreedAndReused,
                  ForeignBlock };
    struct Case
    {
        const char* name;
        Change      change;
        size_t      shortest;   // the change needs a string this long
    } cases[] = {
        {"unchanged", None, 0},
        {"last character cut in place", TrimLast, 1},
        {"cut sixteen before its end in place", CutSixteenFromEnd, 16},
        {"first three characters dropped in place", DropFirstThree, 3},
        {"first character rewritten in place", RewriteFirst, 1},
        {"cut deep inside through addN", CutThroughAddN, 0},
        {"freed with the host's free, a block of its size taken again", HostFreedAndReused, 1},
        {"replaced by a block of the caller's own", ForeignBlock, 0},
    };
    // In characters, as the size of TChar depends on the build: 32 with two bytes, 64 with one.
    const size_t block = 64 / sizeof(TChar);   // characters in the smallest block
    // With its terminator, a text of block - 1 characters fills the smallest block exactly, and
    // one of block characters needs a larger one. The lengths on both sides of that edge catch a
    // count that is off by one.
    const size_t lengths[] = {0, 1, 3, 16, 17, block - 3, block - 2, block - 1, block, 2 * block - 2, 300};
    for (const Case& c : cases)
        for (size_t length : lengths)
            for (bool asItem : {false, true})
            {
                // Cutting sixteen from a text of 3, for example, would write ahead of its start.
                if (length < c.shortest)
                    continue;
                SCOPED_TRACE(std::string(c.name) + ", length " + std::to_string(length) + (asItem ? ", item" : ""));
                Growing s;
                TString model;
                // Appending single characters leads the string through each growth step up to its
                // length, as one append of the whole text would not.
                for (size_t i = 0; i < length; ++i)   // grown one character at a time
                {
                    const TChar one[2] = {TChar('a' + i % 26), 0};
                    ASSERT_EQ(qxStringDynamic_add(&s.text, one), QX_SUCCESS);
                    model += one;
                }
                switch (c.change)
                {
                case None: break;
                case TrimLast:
                    // The library is not told of this. If it trusted a remembered length, the next
                    // append would land behind the new terminator and stay invisible.
                    s.text[length - 1] = 0;
                    model.pop_back();
                    break;
                case CutSixteenFromEnd:
                    s.text[length - 16] = 0;
                    model.resize(length - 16);
                    break;
                case DropFirstThree:
                    // length - 3 characters remain, and the terminator moves with them, hence
                    // length - 2. At length 3 only the terminator moves and the string becomes
                    // empty.
                    std::memmove(s.text, s.text + 3, (length - 2) * sizeof(TChar));
                    model.erase(0, 3);
                    break;
                case RewriteFirst:
                    s.text[0] = TChar('#');
                    model[0] = TChar('#');
                    break;
                case CutThroughAddN:
                    // With an empty text addN only cuts: 300 characters become 100. This cut goes
                    // through the library, unlike those made in place.
                    EXPECT_EQ(qxStringDynamic_addN(&s.text, TEXT(""), int(length / 3)), int(length / 3));
                    model.resize(length / 3);
                    break;
                case HostFreedAndReused:
                {
                    // Finds the smallest block, doubling from 64 bytes, that holds length + 2
                    // characters. With two-byte characters, length 300 needs 604 bytes and gets
                    // 1024.
                    size_t bytes = 64;
                    while (bytes < (length + 2) * sizeof(TChar))
                        bytes *= 2;
                    dlmSystem_mdlFree(s.text);
                    // A request of the same size may get the very address just freed, so the
                    // address alone cannot prove that the string is still the one the library
                    // grew.
                    s.text = static_cast<TChar*>(dlmSystem_mdlMalloc(bytes));
                    ASSERT_NE(s.text, nullptr);
                    qxTChar_strcpy(s.text, TEXT("hi"));
                    model = TEXT("hi");
                    break;
                }
                case ForeignBlock:
                    qxStringDynamic_free(&s.text);
                    model = TEXT("foreign");
                    // The block holds exactly "foreign" and its terminator. With no room to spare,
                    // an append that assumed the library's own block sizes would write past its
                    // end.
                    s.text = static_cast<TChar*>(dlmSystem_mdlMalloc((model.size() + 1) * sizeof(TChar)));
                    ASSERT_NE(s.text, nullptr);
                    qxTChar_strcpy(s.text, model.c_str());
                    break;
                }
                if (asItem)
                {
                    ASSERT_EQ(qxStringDynamic_appendSentence(&s.text, TEXT(";"), nullptr, false, TEXT("yz")), QX_SUCCESS);
                    // The separator appears only between texts: a string that the change left
                    // empty takes the item alone.
                    model += model.empty() ? TEXT("yz") : TEXT(";yz");
                }
                else
                {
                    ASSERT_EQ(qxStringDynamic_add(&s.text, TEXT("x")), QX_SUCCESS);
                    model += TEXT("x");
                }
                EXPECT_EQ(s.str(), model);
                // Done once more on the changed string, so the length taken for the source has to
                // be the current one as well; the model simply doubles.
                ASSERT_EQ(qxStringDynamic_add(&s.text, s.text), QX_SUCCESS);
                model += model;
                EXPECT_EQ(s.str(), model);
            }
}
