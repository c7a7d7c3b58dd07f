// SQL text helpers: literals, table names, numbers under any locale, columns of a row,
// INSERT lists; unique names and quoted values against every driver.
#include <clocale>
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>
#include "../db/dbFixture.h"
#include "qxDB.h"
#include "qxDBUtils.h"
#include "sqlRow.h"
#include "common/tempFolder.h"

using namespace qmdb;

namespace {

// Takes over a list returned by the library: copies it to a string, frees it, and shows a null
// result as "<null>", so a test can compare a call's result in one expression.
std::wstring list(WChar* text)
{
    std::wstring s = text ? text : L"<null>";
    // The call gets the address of this function's own copy of the pointer. The caller's variable
    // keeps the old address, so it must not be used again after list(), as with grown in the
    // locale test.
    qxDBUtils_freeList(&text);
    return s;
}

TEST(SqlLiteral, QuotesAreDoubledAndLineFeedsDropped)
{
    struct Case { const wchar_t* in; const wchar_t* out; } cases[] = {
        {L"it's\n", L"it''s"},
        {L"a\nb\n", L"ab"},
        {L"''", L"''''"},
        {L"", L""},
        {L"x'); DROP TABLE t; --", L"x''); DROP TABLE t; --"},
    };
    for (const Case& c : cases)
    {
        // The "junk" start value matters for the empty input: the check passes only if the call
        // writes a terminator even when there is nothing to convert.
        wchar_t out[64] = L"junk";
        EXPECT_EQ(0, qxDBUtils_convertString(out, c.in));
        EXPECT_STREQ(c.out, out) << hostTesting::toUtf8(c.in);

        char in8[64], out8[64];
        std::wcstombs(in8, c.in, sizeof in8);
        // The limit of 60 leaves room for the terminator in 64 bytes. A failure stops the test
        // here, because out8 has no start value and could not be compared.
        ASSERT_EQ(0, qxDBUtils_convertStringNA(out8, in8, 60));
        EXPECT_EQ(hostTesting::toUtf8(c.out), out8);
    }
    // The text grows from 9 to 10 characters: two quotes are doubled and one line feed goes.
    // Writing straight over the source would destroy characters not yet read, and the array must
    // have room for the longer result.
    wchar_t same[32] = L"O'Neil's\n";
    EXPECT_EQ(0, qxDBUtils_convertString(same, same));   // in place
    EXPECT_STREQ(L"O''Neil''s", same);

    wchar_t out[8];
    EXPECT_EQ(32768, qxDBUtils_convertString(nullptr, L"a"));
    EXPECT_EQ(32768, qxDBUtils_convertStringN(out, nullptr, 4));
    EXPECT_EQ(32768, qxDBUtils_convertStringNA(nullptr, "a", 4));
}

TEST(SqlLiteral, ACutNeverSplitsADoubledQuote)
{
    // "ab'c" doubled is "ab''c": four characters keep the pair, three drop it whole,
    // so the literal cannot end early
    struct Case { size_t n; const wchar_t* out; } cases[] = {{5, L"ab''c"}, {4, L"ab''"}, {3, L"ab"}, {1, L"a"}};
    for (const Case& c : cases)
    {
        wchar_t out[16];
        // The limit counts characters of the doubled text, without the terminator. With n = 4 the
        // call writes four characters and then a terminator, so the buffer needs n + 1.
        EXPECT_EQ(0, qxDBUtils_convertStringN(out, L"ab'c", c.n));
        EXPECT_STREQ(c.out, out) << c.n;
        char out8[16];
        EXPECT_EQ(0, qxDBUtils_convertStringNA(out8, "ab'c", c.n));
        EXPECT_EQ(hostTesting::toUtf8(c.out), out8) << c.n;
    }
}

TEST(SqlLiteral, WithoutScratchMemoryConvertKeepsAndUnconvertEmptiesTheOutput)
{
    // The strings below are short, so it is the size of 100000 passed to each call that has to run
    // into this limit.
    hostTesting::failAllocationsAbove(4096);
    wchar_t out[8] = L"kept";
    // Both calls return 0 although nothing was converted, so the status does not tell a caller
    // about the lack of memory. Only the output does: the old text stays here, while the unconvert
    // call below leaves an empty string.
    EXPECT_EQ(0, qxDBUtils_convertStringN(out, L"a'b", 100000));
    EXPECT_STREQ(L"kept", out);
    EXPECT_EQ(0, qxDBUtils_unconvertStringN(out, L"a", 100000));
    EXPECT_STREQ(L"", out);
    // The limit must be lifted before other tests run. The checks above are EXPECT because a
    // failed ASSERT would return before this line.
    hostTesting::failAllocationsAbove(0);
}

TEST(SqlLiteral, UnconvertTurnsBackslashQuoteIntoQuoteOnly)
{
    wchar_t out[64];
    // After C++ escapes the input holds a backslash before each double quote, and a real backslash
    // followed by the letter n. Only the first kind of pair changes; the second is not turned into
    // a line feed.
    EXPECT_EQ(0, qxDBUtils_unconvertString(out, L"say \\\"hi\\\" it''s \\n"));
    EXPECT_STREQ(L"say \"hi\" it''s \\n", out);   // quote doubling is not undone
    // The limit counts characters of the result: a quote, a and b make three. Counting input
    // characters instead would stop after the a.
    EXPECT_EQ(0, qxDBUtils_unconvertStringN(out, L"\\\"abc\\\"", 3));
    EXPECT_STREQ(L"\"ab", out);
    char out8[16];
    EXPECT_EQ(0, qxDBUtils_unconvertStringNA(out8, "a\\\"b", 10));
    EXPECT_STREQ("a\"b", out8);
    // A size of zero is refused with the same code as a null source.
    EXPECT_EQ(32768, qxDBUtils_unconvertStringN(out, L"a", 0));
    EXPECT_EQ(32768, qxDBUtils_unconvertString(out, nullptr));
}

TEST(SqlTableName, CleanedTheSameInBothWidths)
{
    const std::wstring forty(40, L'x'), thirtyTwo(32, L'y'), thirtyThree(33, L'z');
    // Spaces become underscores, the other marks become '#', and apostrophes vanish. A name of 32
    // characters stays whole, but one of 33 is cut to 31, not 32. In the last case the apostrophes
    // take no room: the cleaned text has 38 characters and the cut falls just before the s of
    // "quotes".
    struct Case { std::wstring in, out; } cases[] = {
        {L"Road-Plan (A)", L"Road#Plan_#A#"},
        {L"O'Brien's map", L"OBriens_map"},
        {L"a.b*c&d%e{f}g!h^i+j=k/l\\m", L"a#b#c#d#e#f#g#h#i#j#k#l#m"},
        {forty, forty.substr(0, 31)},
        {thirtyTwo, thirtyTwo},
        {thirtyThree, thirtyThree.substr(0, 31)},
        {L"it's a very long name with 'quotes' in it", L"its_a_very_long_name_with_quote"},
    };
    for (const Case& c : cases)
    {
        // The name is cleaned in its own array, so each case is first copied from its constant
        // string.
        wchar_t name[64];
        std::wcscpy(name, c.in.c_str());
        EXPECT_EQ(0, qxDBUtils_convertTableName(name));
        EXPECT_EQ(c.out, name) << hostTesting::toUtf8(c.in);

        char name8[64];
        std::wcstombs(name8, c.in.c_str(), sizeof name8);
        EXPECT_EQ(0, qxDBUtils_convertTableNameA(name8));
        EXPECT_EQ(hostTesting::toUtf8(c.out), name8);
    }
    wchar_t empty[4] = L"";
    // An empty name is an error like a null one, since no table name could be made from it.
    EXPECT_EQ(32768, qxDBUtils_convertTableName(empty));
    EXPECT_EQ(32768, qxDBUtils_convertTableName(nullptr));
    EXPECT_EQ(32768, qxDBUtils_convertTableNameA(nullptr));
}

/* A numeric locale with a decimal comma, made for the test; false where the machine
   cannot make one. */
bool useCommaLocale(const fs::path& folder)
{
    fs::create_directories(folder);
    fs::path source = folder / "comma.src";
    FILE* f = std::fopen(source.c_str(), "w");
    if (!f)
        return false;
    std::fputs("LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n", f);
    std::fclose(f);
    // With -c, localedef writes its output even after warnings, which this source brings because
    // it defines only the numeric category. The command's status is ignored, since the setlocale
    // call below shows whether the locale can be used.
    std::string command = "localedef -c -i '" + source.string() + "' -f UTF-8 '" +
                          (folder / "xx_COMMA.UTF-8").string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());
    // glibc looks for locales in the folder named by LOCPATH, so it must be set before setlocale
    // is called.
    setenv("LOCPATH", folder.c_str(), 1);
    bool made = std::setlocale(LC_NUMERIC, "xx_COMMA.UTF-8") != nullptr;
    unsetenv("LOCPATH");   // loaded now; glibc's newlocale leaks its copy of the path
    return made;
}

TEST(SqlNumbers, ReadAndWrittenWithAPointUnderACommaLocale)
{
    qmtest::TempFolder temp;   // the locale's files; removed after the locale is reset
    bool comma = useCommaLocale(temp.path());
    // Declared after temp and so destroyed before it. The destructor also runs when the test is
    // skipped or stops early, so the comma locale does not reach later tests.
    struct Restore
    {
        ~Restore() { std::setlocale(LC_NUMERIC, "C"); }
    } restore;
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma can be made here";

    // A plain conversion under this locale would stop at the point and give 1.0, as the last check
    // of this test shows for atof.
    EXPECT_DOUBLE_EQ(1.5, qxDBUtils_atof(L"1.5"));
    wchar_t out[64];
    EXPECT_EQ(0, qxDBUtils_formatString(out, 63, L"x=%.2f '%s'", 2.25, L"t"));
    EXPECT_STREQ(L"x=2.25 't'", out);
    WChar* grown = nullptr;
    // The first call starts from a null pointer and allocates the text; the second appends to it,
    // which gives "a 0.5" and then ";3.0". The list() call below frees the result.
    EXPECT_EQ(0, qxDBUtils_formatStringP(&grown, L"%s %g", L"a", 0.5));
    EXPECT_EQ(0, qxDBUtils_formatStringP(&grown, L";%.1f", 3.0));
    EXPECT_EQ(L"a 0.5;3.0", list(grown));

    // the process's own locale is untouched
    char own[16];
    // This also proves that the comma locale was in force during the checks above, which would
    // pass under the "C" locale as well.
    std::snprintf(own, sizeof own, "%.1f", 1.5);
    EXPECT_STREQ("1,5", own);
    EXPECT_DOUBLE_EQ(1.0, std::atof("1.5"));
}

TEST(SqlNumbers, FormatStringKeepsWithinTheSize)
{
    wchar_t small[8];
    // The size leaves out the terminator: five characters and a terminator take six of the eight
    // places.
    EXPECT_EQ(0, qxDBUtils_formatString(small, 5, L"%s", L"abcdefgh"));
    EXPECT_STREQ(L"abcde", small);

    // a large size goes past the 511-character scratch
    std::wstring longText(700, L'q');
    std::wstring big(800, L'?');
    EXPECT_EQ(0, qxDBUtils_formatString(big.data(), 799, L"%s!", longText.c_str()));
    // The comparison goes through c_str() to stop at the terminator, because big itself still has
    // its length of 800 with question marks at the end.
    EXPECT_EQ(longText + L"!", std::wstring(big.c_str()));
    // a small size cuts at 511 even when the size allows 512
    std::wstring mid(600, L'?');
    EXPECT_EQ(0, qxDBUtils_formatString(mid.data(), 512, L"%s", longText.c_str()));
    EXPECT_EQ(511u, std::wcslen(mid.c_str()));

    // A null output is accepted with status 0 here, while formatStringP refuses a null pointer
    // with 32768.
    EXPECT_EQ(0, qxDBUtils_formatString(nullptr, 5, L"x"));
    EXPECT_EQ(32768, qxDBUtils_formatStringP(nullptr, L"x"));
    WChar* none = nullptr;
    EXPECT_EQ(32768, qxDBUtils_formatStringP(&none, nullptr));
    EXPECT_DOUBLE_EQ(0.0, qxDBUtils_atof(nullptr));
}

TEST(SqlColumns, ReadByNameIgnoringCaseFirstMatchWins)
{
    // The nameless column stands before most of the others, so a search has to step over a null
    // name. "NAME" repeats "Name" in other letters with another value, which shows which of the
    // two is taken.
    SqlRow row({{L"Name", 12, L"abc"},
                {nullptr, 12, L"nameless"},
                {L"Empty", 12, L""},
                {L"Count", 4, L"42"},
                {L"Ratio", 8, L"2.5"},
                {L"NAME", 12, L"second"},
                {L"Broken", 12, nullptr}});
    const MS_sqldaW* r = &row.d;

    EXPECT_STREQ(L"abc", qxDBUtils_getSqlColumnDataP(r, L"name"));
    EXPECT_EQ(nullptr, qxDBUtils_getSqlColumnDataP(r, L"missing"));
    // The result is 1 for found and 0 for not found, not a position: Count is at index 3.
    EXPECT_EQ(1, qxDBUtils_findSqlColumnName(r, L"COUNT"));
    EXPECT_EQ(0, qxDBUtils_findSqlColumnName(r, L"missing"));
    EXPECT_EQ(0, qxDBUtils_findSqlColumnName(nullptr, L"Count"));

    wchar_t out[32] = L"untouched";
    // The get form accepts an empty value and clears the output when the column is missing. The
    // copy form treats an empty value as an error and leaves the output as it was.
    EXPECT_EQ(0, qxDBUtils_getSqlColumnString(r, L"empty", out));
    EXPECT_STREQ(L"", out);
    std::wcscpy(out, L"untouched");
    EXPECT_EQ(32768, qxDBUtils_copySqlColumnString(r, L"empty", out));
    EXPECT_STREQ(L"untouched", out);
    EXPECT_EQ(32768, qxDBUtils_getSqlColumnString(r, L"missing", out));
    EXPECT_STREQ(L"", out);
    EXPECT_EQ(0, qxDBUtils_copySqlColumnString(r, L"name", out));
    EXPECT_STREQ(L"abc", out);

    char out8[32];
    EXPECT_EQ(0, qxDBUtils_getSqlColumnStringA(r, "nAmE", out8));
    EXPECT_STREQ("abc", out8);
    EXPECT_EQ(32768, qxDBUtils_getSqlColumnStringA(r, "missing", out8));
    EXPECT_STREQ("", out8);

    EXPECT_EQ(42, qxDBUtils_getSqlColumnInt(r, L"count"));
    // A missing column reads as 0, the same as a stored zero. A caller that must tell them apart
    // needs the copy form, which returns a status.
    EXPECT_EQ(0, qxDBUtils_getSqlColumnInt(r, L"missing"));
    EXPECT_DOUBLE_EQ(2.5, qxDBUtils_getSqlColumnDouble(r, L"ratio"));
    // The sevens are start values that must survive the two failed copies, one from an empty value
    // and one from a null value.
    Int32 n = 7;
    double d = 7.0;
    EXPECT_EQ(32768, qxDBUtils_copySqlColumnInt(r, L"empty", &n));
    EXPECT_EQ(32768, qxDBUtils_copySqlColumnDouble(r, L"broken", &d));
    EXPECT_EQ(7, n);
    EXPECT_DOUBLE_EQ(7.0, d);
    EXPECT_EQ(0, qxDBUtils_copySqlColumnInt(r, L"Count", &n));
    EXPECT_EQ(0, qxDBUtils_copySqlColumnDouble(r, L"Ratio", &d));
    EXPECT_EQ(42, n);
    EXPECT_DOUBLE_EQ(2.5, d);
}

TEST(SqlInsertLists, ValuesAreQuotedByTypeAndNumbersKept)
{
    // Types 4, 8 and 2 give bare numbers, with 0 for an empty or null value. Their text is used
    // bare only if it really is a number; otherwise it is quoted like text. The other types listed
    // are always quoted, and a null value becomes ''.
    struct Case { Int16 type; const wchar_t* value; const wchar_t* out; } cases[] = {
        {4, L"5", L"5"},
        {4, L"", L"0"},
        {4, nullptr, L"0"},
        {8, L"-1.5e+3", L"-1.5e+3"},
        {2, L"12.50", L"12.50"},
        {4, L"1); DROP TABLE t; --", L"'1); DROP TABLE t; --'"},   // not a number: a literal
        {1, L"it's", L"'it''s'"},
        {12, L"it's", L"'it''s'"},
        {-1, L"a'b", L"'a''b'"},
        {-8, L"x", L"'x'"},
        {-9, L"", L"''"},
        {-10, nullptr, L"''"},
        {93, L"2024-01-02 03:04:05", L"'2024-01-02 03:04:05'"},
    };
    for (const Case& c : cases)
    {
        SqlRow row({{L"v", c.type, c.value}});
        EXPECT_EQ(c.out, list(qxDBUtils_getColumnValuesList(&row.d))) << c.type;
    }

    SqlRow row({{L"Id", 4, L"5"}, {L"Count", 5, L""}, {L"Name", 12, L"O'Neil"}});
    EXPECT_EQ(L"5, 0, 'O''Neil'", list(qxDBUtils_getColumnValuesList(&row.d)));
    EXPECT_EQ(L"Id, Count, Name", list(qxDBUtils_getColumnNamesList(&row.d)));

    // No columns give a null list, not an empty string. The two checks at the end show that
    // freeing such a null list is refused with 32768, a status that list() ignores.
    SqlRow empty({});
    EXPECT_EQ(L"<null>", list(qxDBUtils_getColumnNamesList(&empty.d)));
    EXPECT_EQ(L"<null>", list(qxDBUtils_getColumnValuesList(nullptr)));
    WChar* none = nullptr;
    EXPECT_EQ(32768, qxDBUtils_freeList(&none));
    EXPECT_EQ(32768, qxDBUtils_freeList(nullptr));
}

using SqlTextDb = DbTest;

TEST_P(SqlTextDb, UniqueTableNamesGrowThenKeepTheirLength)
{
    std::wstring t = uniqueName(L"T");
    tables.push_back(t);
    tables.push_back(t + L"_0");
    exec(L"CREATE TABLE " + t + L" (a INTEGER);");
    exec(L"CREATE TABLE " + t + L"_0 (a INTEGER);");
    wchar_t out[64];
    ASSERT_EQ(0, qxDBUtils_convertUniqueTableName(out, t.c_str()));
    // A suffix is added to the last name tried, not to the first one: T is taken, T_0 is taken, so
    // the next try is T_0_1.
    EXPECT_EQ(t + L"_0_1", out);

    // a free name is taken as it is, cleaned; out may be the name's own array
    std::wcscpy(out, (t + L"-free").c_str());
    ASSERT_EQ(0, qxDBUtils_convertUniqueTableName(out, out));
    EXPECT_EQ(t + L"#free", out);

    // at 31 characters the suffix is written over the end
    std::wstring full = t + std::wstring(31 - t.size(), L'x');
    tables.push_back(full);
    exec(L"CREATE TABLE " + full + L" (a INTEGER);");
    ASSERT_EQ(0, qxDBUtils_convertUniqueTableName(out, full.c_str()));
    // 29 characters of the name and the two of "_0" make 31 again, so the length does not grow.
    EXPECT_EQ(full.substr(0, 29) + L"_0", out);

    EXPECT_EQ(32768, qxDBUtils_convertUniqueTableName(nullptr, t.c_str()));
}

TEST_P(SqlTextDb, QuotedValuesAreStoredIntact)
{
    std::wstring t = table(L"Vals", L"id INTEGER, name VARCHAR(50), note TEXT");
    // the columns as this driver reports them (SQLite's TEXT is -1, PostgreSQL's
    // Unicode driver reports VARCHAR as -9)
    MS_sqldaW row{};
    ASSERT_EQ(0, qxDBWin_describeTableW(&row, t.c_str()));
    // The loop below writes three values, so the test stops here if the description has another
    // number of columns.
    ASSERT_EQ(3, row.numColumns);
    const wchar_t* values[] = {L"7", L"it's", L"x'); DROP TABLE "};
    std::wstring note = std::wstring(values[2]) + t + L"; --\nnext line";
    // The values are wcsdup copies, as in SqlRow, because the descriptor's free call releases
    // them.
    for (int i = 0; i < 3; ++i)
        row.value[i] = wcsdup(i == 2 ? note.c_str() : values[i]);
    wchar_t error[512] = L"";
    EXPECT_EQ(0, qxDB_insertRowBySqlData(&row, t.c_str(), error)) << hostTesting::toUtf8(error);
    qxDBWin_freeSQLDADescriptorW(&row);

    auto stored = rows(L"SELECT id, name, note FROM " + t + L";");
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(L"7", stored[0][0]);
    EXPECT_EQ(L"it's", stored[0][1]);
    // The line feed has to come back too, although qxDBUtils_convertString drops line feeds from a
    // literal.
    EXPECT_EQ(note, stored[0][2]);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SqlTextDb, QM_DB_DRIVERS, driverLabel);

} // namespace
