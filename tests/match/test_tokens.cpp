// Tokenisers, the CSV field reader and writers, and truncation.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "qxStringDynamic.h"
#include "qxStringToken.h"
#include "qxStringTruncate.h"
#include "qxWChar.h"

namespace {

// Checks the tokenisers, CSV readers and writers and truncation functions against tables of inputs
// and exact results. The reading tests walk a line by adding the count each read returns to the
// input pointer, so token text and characters used are verified together; readAll collects these
// steps and show turns them into one string to compare. The writer tests check quoting and the
// character limit, and one test sends written fields back through the reader. The truncation tests
// cover cutting at a fixed place and at separators, with sizes that count the terminator in some
// functions and not in others.
struct Read { std::wstring token; int used; };

// Reads on from where the last read ended until a read uses nothing. That last read is recorded
// too, which is why the expected strings end in "[]0 ": it shows that the token is emptied when
// there is nothing left to read.
std::vector<Read> readAll(const wchar_t* in, bool csv, const wchar_t* skip, const wchar_t* trim, const wchar_t* sep,
                          const wchar_t* stop = nullptr, const wchar_t* quote = nullptr)
{
    std::vector<Read> out;
    // The readers are called with a count of 0, which sets no limit here, so an input added to the
    // tables has to stay below 128 characters.
    wchar_t buf[128];
    // The guard ends the loop should a reader keep returning a non-zero count; such a fault then
    // shows up as a wrong string and not as a hang. An input with more than nine fields would need
    // a higher guard.
    for (int guard = 0; guard < 10; ++guard)
    {
        int n = csv ? qxStringToken_getCSV(buf, in, skip, trim, nullptr, sep, stop, quote, 0)
                    : qxStringToken_getWTokenN(buf, in, skip, trim, nullptr, sep, stop, 0);
        out.push_back({buf, n});
        if (n == 0)
            break;
        in += n;
    }
    return out;
}

// Writes a read as "[token]used ", so one comparison covers the tokens, their counts and the
// number of reads. The characters are narrowed one by one, which is enough for the ASCII inputs of
// these tables.
std::string show(const std::vector<Read>& r)
{
    std::wstring s;
    for (const Read& x : r)
        s += L"[" + x.token + L"]" + std::to_wstring(x.used) + L" ";
    return std::string(s.begin(), s.end());
}

TEST(Tokens, SimpleAndCsvReaders)
{
    // The number after a token counts everything the read passed: skipped blanks, quotes, trimmed
    // blanks and the separator. " a , b " gives 4 for " a ," and then 3 for " b ", where no
    // separator follows. In the CSV rows "x""y", uses 7 characters for the three of x"y. A stop
    // character is not counted, so the next read starts on it and returns 0.
    struct Case { const wchar_t* in; bool csv; const wchar_t* skip; const wchar_t* trim; const wchar_t* stop; const char* expected; } cases[] = {
        {L" a , b ", false, L" ", L" ", nullptr, "[a]4 [b]3 []0 "},
        {L"abc\ndef", false, nullptr, nullptr, L"\n", "[abc]3 []0 "},   // the stop character stays
        {L"a,\"b,c\",d", true, nullptr, nullptr, nullptr, "[a]2 [b,c]6 [d]1 []0 "},
        {L"\"x\"\"y\",z", true, nullptr, nullptr, nullptr, "[x\"y]7 [z]1 []0 "},
        {L"\"\",z", true, nullptr, nullptr, nullptr, "[]3 [z]1 []0 "},
        {L" \"\",z", true, L" ", nullptr, nullptr, "[]4 [z]1 []0 "},
        {L"\"abc\"", true, nullptr, nullptr, nullptr, "[abc]5 []0 "},
        {L"ab\"c\"", true, nullptr, nullptr, nullptr, "[ab\"c\"]5 []0 "},
        {L"\"a  \" ,x", true, nullptr, L" ", nullptr, "[a  ]7 [x]1 []0 "},
        {L"a , b ", true, L" ", L" ", nullptr, "[a]3 [b]3 []0 "},        // trailing blanks do not make a field
        {L"\"\"a\"\",b", true, nullptr, nullptr, nullptr, "[a]6 [b]1 []0 "},
        {L"x\n,y", true, nullptr, nullptr, L"\n", "[x]1 []0 "},
    };
    // Plain rows pass no quote character and go to the reader without quote handling; the
    // separator is a comma throughout.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, show(readAll(c.in, c.csv, c.skip, c.trim, L",", c.stop, c.csv ? L"\"" : nullptr)))
            << (c.csv ? "csv " : "plain ") << std::string(c.in, c.in + wcslen(c.in));
}

TEST(Tokens, CsvReaderOutputMayBeItsInputAndCountBoundsIt)
{
    // A writable array, since the field is decoded over its own source. That works because
    // removing quotes makes a field shorter, so writing stays behind reading. The 13 is two
    // quotes, ten characters and the comma.
    wchar_t text[] = L"\"long field\",next";
    EXPECT_EQ(13, qxStringToken_getCSV(text, text, nullptr, nullptr, nullptr, L",", nullptr, L"\"", 0));
    EXPECT_STREQ(L"long field", text);
    wchar_t out[8];
    // The limit of 4 counts characters without the terminator, so the output needs five places.
    qxStringToken_getCSV(out, L"abcdefghij", nullptr, nullptr, nullptr, L",", nullptr, L"\"", 4);
    EXPECT_STREQ(L"abcd", out);
    // This form allocates the token itself, and the caller frees it with the wide free function.
    // With ";" as the separator the comma is ordinary text, so all five characters make one field.
    wchar_t* heap = nullptr;
    EXPECT_EQ(5, qxStringToken_getCSVP(&heap, L"a b,c", nullptr, nullptr, nullptr, L";", nullptr, L"\"", 0));
    EXPECT_STREQ(L"a b,c", heap);
    qxStringDynamic_freeW(&heap);
    char a[16];
    EXPECT_EQ(4, qxStringToken_getCSVA(a, "\"a\",b", nullptr, nullptr, nullptr, ",", nullptr, "\"", 0));
    EXPECT_STREQ("a", a);
}

TEST(Tokens, PrefixAndWriters)
{
    TChar out[64];
    // 63 is the array size less the terminator. The flag asks for matching case: without it "lv="
    // fits "LV=", with it the call returns 0x8000.
    EXPECT_EQ(0, qxStringToken_getAfterPrefixN(out, TEXT("LV=Road"), TEXT("lv="), false, 63));
    EXPECT_STREQ(TEXT("Road"), out);
    EXPECT_EQ(0x8000, qxStringToken_getAfterPrefixN(out, TEXT("LV=Road"), TEXT("lv="), true, 63));

    // A field is enclosed when it holds the separator or the quote character, or when always is
    // set. With a null separator the inner quotes alone still cause it, so the second and third
    // rows give the same result.
    struct Case { const TChar* text; const TChar* sep; bool always; const TChar* expected; } csv[] = {
        {TEXT("a,b"), TEXT(","), false, TEXT("\"a,b\"")},
        {TEXT("say \"hi\""), nullptr, false, TEXT("\"say \"\"hi\"\"\"")},   // a quote is enclosed too
        {TEXT("say \"hi\""), nullptr, true, TEXT("\"say \"\"hi\"\"\"")},
        {TEXT("plain"), TEXT(";"), false, TEXT("plain")},
    };
    for (const Case& c : csv)
    {
        qxStringToken_formatCSV(out, c.text, c.sep, nullptr, nullptr, c.always, 60);
        EXPECT_STREQ(c.expected, out);
    }
    qxStringToken_formatCSV(out, TEXT("abcdef"), nullptr, nullptr, nullptr, true, 5);
    EXPECT_STREQ(TEXT("\"abc\""), out);   // the count includes the quotes

    // The Ext writer appends to the string it is given and allocates it when the pointer is null.
    // The first field is enclosed because of its ";". In the second call no quote character is
    // passed, so the apostrophe is plain text and the field is added bare.
    TChar* grown = nullptr;
    qxStringToken_formatCSVExt(&grown, TEXT("x;y"), TEXT(";"), nullptr, TEXT("'"), false);
    qxStringToken_formatCSVExt(&grown, TEXT("it's"), TEXT(";"), nullptr, nullptr, false);
    EXPECT_STREQ(TEXT("'x;y'it's"), grown);
    qxStringDynamic_free(&grown);

    // Unlike the CSV writer, this one does not double a quote character inside the text: the
    // apostrophe becomes a double quote, and the field is enclosed in apostrophes.
    qxStringToken_formatForXLS(out, TEXT("it's"), TEXT("'"), TEXT(","), false, 60);
    EXPECT_STREQ(TEXT("'it\"s'"), out);
    qxStringToken_formatForXLS(out, TEXT("50%"), TEXT("'"), TEXT(","), false, 60);
    EXPECT_STREQ(TEXT("50%"), out);
}

// What the writer writes, the reader gives back: fields holding quotes, separators and
// line breaks, each alone and in a line of three; fields as other programs write them.
TEST(Tokens, CsvWriterAndReaderAgree)
{
    const TChar* texts[] = {TEXT("\"x\""), TEXT("\""), TEXT("\"\""), TEXT("a,b"), TEXT("say \"hi\""), TEXT("a\nb"),
                            TEXT("plain"), TEXT("\"\"\"\""), TEXT("\"a\",\"b\""), TEXT("x\"")};
    for (const TChar* text : texts)
    {
        TChar field[64];
        qxStringToken_formatCSV(field, text, TEXT(","), nullptr, nullptr, false, 60);
        // The field stands in the middle, so a wrong count from either of the first two reads
        // moves the start of the next one. Reading "z" at the end proves that the count for the
        // field was right as well as its text.
        const std::basic_string<TChar> line = std::basic_string<TChar>(TEXT("a,")) + field + TEXT(",z");
        TChar out[64];
        const TChar* p = line.c_str();
        p += qxStringToken_getTTokenExtN(out, p, nullptr, nullptr, nullptr, TEXT(","), nullptr, TEXT("\""), 0);
        p += qxStringToken_getTTokenExtN(out, p, nullptr, nullptr, nullptr, TEXT(","), nullptr, TEXT("\""), 0);
        EXPECT_EQ(std::basic_string<TChar>(text), out) << std::string(field, field + std::char_traits<TChar>::length(field));
        qxStringToken_getTTokenExtN(out, p, nullptr, nullptr, nullptr, TEXT(","), nullptr, TEXT("\""), 0);
        EXPECT_EQ(std::basic_string<TChar>(TEXT("z")), out);
    }
    // Runs of quotes, where an enclosing quote touches a doubled one. In """", the outer two
    // enclose and the inner two stand for one quote, which with the comma makes 5 characters used.
    struct Case { const wchar_t* in; const char* expected; } cases[] = {
        {L"\"\"\"x\"\"\"", "[\"x\"]7 []0 "},
        {L"\"\"\"\",z", "[\"]5 [z]1 []0 "},
        {L"\"a\"\"\",\"\"\"b\"", "[a\"]6 [\"b]5 []0 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, show(readAll(c.in, true, nullptr, nullptr, L",", nullptr, L"\"")))
            << std::string(c.in, c.in + wcslen(c.in));
    // a cut field never ends inside a doubled quote
    TChar out[16];
    // Of the 5 characters two go to the enclosing quotes, leaving three. After a and b one place
    // is free, but the doubled quote needs two, so it is dropped whole and the result has four
    // characters.
    qxStringToken_formatCSV(out, TEXT("ab\"c"), nullptr, nullptr, nullptr, false, 5);
    EXPECT_STREQ(TEXT("\"ab\""), out);
}

// The writers keep to count characters (the array holds one more), also when the field is
// quoted and the quotes alone would not fit.
TEST(Tokens, WritersKeepToTheirCount)
{
    // A field that must be quoted needs room for both quotes: a count of 1 gives an empty string,
    // 2 gives the bare pair, and 4 leaves two characters of text. An unquoted field can use the
    // full count.
    struct Case { bool xls; const TChar* text; bool always; int count; const TChar* expected; } cases[] = {
        {false, TEXT("a,b"), false, 1, TEXT("")},
        {false, TEXT("a,b"), false, 2, TEXT("\"\"")},
        {false, TEXT("a,b"), false, 4, TEXT("\"a,\"")},
        {false, TEXT("ab"), true, 1, TEXT("")},
        {false, TEXT("ab"), false, 1, TEXT("a")},
        {true, TEXT("a,b"), false, 1, TEXT("")},
        {true, TEXT("ab"), true, 1, TEXT("")},
        {true, TEXT("ab"), true, 3, TEXT("\"a\"")},
        {true, TEXT("ab"), false, 1, TEXT("a")},
    };
    for (const Case& c : cases)
    {
        TChar out[8];
        // The filler makes stray writes visible. Index count may hold the terminator, so the check
        // below starts one place after it.
        std::fill(std::begin(out), std::end(out), TEXT('#'));
        if (c.xls)
            qxStringToken_formatForXLS(out, c.text, TEXT("\""), TEXT(","), c.always, c.count);
        else
            qxStringToken_formatCSV(out, c.text, TEXT(","), nullptr, nullptr, c.always, c.count);
        EXPECT_STREQ(c.expected, out) << &c - cases;
        for (int i = c.count + 1; i < 8; ++i)
            EXPECT_EQ(TEXT('#'), out[i]) << &c - cases << " wrote at " << i;
    }
}

TEST(Truncate, SimpleRightAndAtSeparator)
{
    TChar out[64];
    // Here size includes the terminator, so 8 leaves seven characters: the dots and four of the
    // text. Align 0 cuts at the left, 1 in the middle and 2 at the right. With 11 the ten
    // characters fit, the text is copied whole and the result is 0 instead of a length.
    struct Case { int size; int align; int result; const TChar* expected; } simple[] = {
        {8, 0, 7, TEXT("...ghij")}, {8, 1, 7, TEXT("ab...ij")}, {8, 2, 7, TEXT("abcd...")}, {11, 1, 0, TEXT("abcdefghij")},
    };
    for (const Case& c : simple)
    {
        EXPECT_EQ(c.result, qxStringTruncate_simple(out, TEXT("abcdefghij"), TEXT("..."), c.size, c.align));
        EXPECT_STREQ(c.expected, out);
    }
    // Three places cannot hold the three dots and a terminator, which gives -1. The right-hand
    // form below differs: its 8 leaves out the terminator, a null ellipsis stands for "...", and
    // it returns the length even when nothing was cut.
    EXPECT_EQ(-1, qxStringTruncate_simple(out, TEXT("abcdefghij"), TEXT("..."), 3, 0));
    EXPECT_EQ(8, qxStringTruncate_right(out, TEXT("abcdefghij"), nullptr, 8));
    EXPECT_STREQ(TEXT("abcde..."), out);
    EXPECT_EQ(3, qxStringTruncate_right(out, TEXT("abc"), nullptr, 8));
    EXPECT_STREQ(TEXT("abc"), out);

    // one separator: the shorter part goes; two or more: shortened in the middle
    EXPECT_EQ(11, qxStringTruncate_atSeparator(out, TEXT("projects\\plan.dgn"), TEXT("..."), TEXT('\\'), 14, nullptr, 0, 1));
    EXPECT_STREQ(TEXT("...plan.dgn"), out);
    EXPECT_EQ(13, qxStringTruncate_atSeparator(out, TEXT("C:\\projects\\plan.dgn"), TEXT("..."), TEXT('\\'), 14, nullptr, 0, 1));
    EXPECT_STREQ(TEXT("C:\\pr...n.dgn"), out);
}

TEST(Truncate, DroppingTrailingItems)
{
    // Whole items are dropped from the right until the text, with any ellipsis, fits max
    // characters. For "alpha,beta,gamma" and 13, ten characters and three dots fit exactly. A
    // separator between quotes is no place to cut, so 'B,C' goes as one item and "A" is left. The
    // last row is refused with 0x8000 and the text stays as it was.
    struct Case { const wchar_t* in; const wchar_t* ellipsis; int max; const wchar_t* quotes; int result; const wchar_t* out; } cases[] = {
        {L"A,B,C,D", nullptr, 5, nullptr, 0, L"A,B,C"},
        {L"A,B,C,D", nullptr, 4, nullptr, 0, L"A,B"},
        {L"A,'B,C',D", nullptr, 6, L"'", 0, L"A"},
        {L"alpha,beta,gamma", L"...", 13, nullptr, 0, L"alpha,beta..."},
        {L"abcdefghij", L"...", 8, nullptr, 0, L"abcdefghij"},   // no separator and the rest is not short: unchanged
        {L"abcdef,g", L"...", 7, nullptr, 0, L"abcd..."},       // no separator left, short rest: ellipsis over it
        {L"A,B", nullptr, 5, nullptr, 0, L"A,B"},               // already fits
        {L"A,B,C,D", nullptr, 3, nullptr, 0x8000, L"A,B,C,D"},
    };
    for (const Case& c : cases)
    {
        // The function edits its argument in place, so the literal is copied to an array first.
        wchar_t buf[32];
        wcscpy(buf, c.in);
        EXPECT_EQ(c.result, qxStringTruncate_atRightSeparatorExt(buf, c.ellipsis, L',', c.max, c.quotes));
        EXPECT_STREQ(c.out, buf);
    }
    char a[16] = "A,B";
    EXPECT_EQ(0x8000, qxStringTruncate_atRightSeparatorAExt(a, nullptr, ',', 5, nullptr));   // the 8-bit form: fits is 32768
    char b[16] = "x,y,z,w";
    // This form takes no ellipsis argument and adds the dots itself. "x,y..." would be six
    // characters, one over the maximum, so a further item goes.
    EXPECT_EQ(0, qxStringTruncate_atRightSeparatorA(b, ',', 5));
    EXPECT_STREQ("x...", b);
    // the 8-bit maximum is in bytes: characters of two bytes count twice
    struct Bytes { const char* in; int max; int result; const char* out; } bytes[] = {
        {"\xC3\xA9\xC3\xA9,\xC3\xA9\xC3\xA9,\xC3\xA9\xC3\xA9", 10, 0, "\xC3\xA9\xC3\xA9..."},
        {"\xC3\xA9\xC3\xA9,\xC3\xA9\xC3\xA9,\xC3\xA9\xC3\xA9", 14, 0, "\xC3\xA9\xC3\xA9,\xC3\xA9\xC3\xA9,\xC3\xA9\xC3\xA9"},
        {"\xC3\xA9\xC3\xA9,\xC3\xA9\xC3\xA9,\xC3\xA9\xC3\xA9", 16, 0, "\xC3\xA9\xC3\xA9,\xC3\xA9\xC3\xA9,\xC3\xA9\xC3\xA9"},
    };
    for (const Bytes& c : bytes)
    {
        char buf[32];
        std::strcpy(buf, c.in);
        EXPECT_EQ(c.result, qxStringTruncate_atRightSeparatorA(buf, ',', c.max)) << c.max;
        EXPECT_STREQ(c.out, buf) << c.max;
        EXPECT_LE(std::strlen(buf), size_t(c.max));
    }
}

} // namespace

namespace {
TEST(Tokens, WideGetTokenReadsAsThePlainReader)
{
    wchar_t out[8];
    EXPECT_EQ(4, qxWChar_getToken(out, L" a ,b", L" ", L" ", nullptr, L",", nullptr, 0));
    EXPECT_STREQ(L"a", out);
    // The limit also ends the read: the result is 2, so a following read would go on at "cd". A
    // null input below reads as nothing left.
    EXPECT_EQ(2, qxWChar_getToken(out, L"abcd", nullptr, nullptr, nullptr, L",", nullptr, 2));
    EXPECT_STREQ(L"ab", out);
    EXPECT_EQ(0, qxWChar_getToken(out, nullptr, nullptr, nullptr, nullptr, L",", nullptr, 0));
}
} // namespace
