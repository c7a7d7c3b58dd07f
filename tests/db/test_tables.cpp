// The table catalogue and whole-table operations on every driver.
#include <cwchar>
#include "dbFixture.h"

using namespace qmdb;

namespace {

using Tables = DbTest;

/* A wide descriptor built by hand, as a caller describes new columns. */
struct Columns
{
    // Starts zeroed, so fields the constructor does not fill, such as the scale, are 0 unless the
    // allocation sets them. Tests pass its address straight to the create function.
    MS_sqldaW d{};
    std::vector<std::wstring> names;
    // The tuples give name, type, precision and nullable in that order; {L"id", 4, 10, 0} is an
    // integer column that refuses NULL.
    explicit Columns(std::initializer_list<std::tuple<const wchar_t*, Int16, Int16, Int16>> cols)
    {
        // The column count must be in place before the allocation, which receives nothing else to
        // size the arrays by.
        d.numColumns = static_cast<Int16>(cols.size());
        qxDBWin_allocateSQLDW(&d);
        int i = 0;
        for (auto& [name, type, precision, nullable] : cols)
        {
            // The destructor releases the descriptor, so each name has to be a heap copy and not
            // the caller's literal.
            d.name[i] = wcsdup(name);
            d.type[i] = type;
            d.precision[i] = precision;
            d.isNullable[i] = nullable;
            ++i;
        }
    }
    ~Columns() { qxDBWin_freeSQLDADescriptorW(&d); }
};

TEST_P(Tables, CatalogueListsAndFindsTablesIgnoringCase)
{
    std::wstring t = table(L"Cat", L"a INTEGER");
    wchar_t** names = nullptr;
    int count = 0;
    // The catalogue functions return 1 on success, unlike the table operations below, where 0
    // means success.
    ASSERT_EQ(1, qxDBWin_describeDatabaseW(&names, &count));
    // PostgreSQL folds unquoted names to lower case, so a table created as "Cat..." may be listed
    // as "cat...". An exact comparison would miss it.
    bool listed = false;
    for (int i = 0; i < count; ++i)
        listed = listed || wcscasecmp(names[i], t.c_str()) == 0;
    // The array is released before the check, with the count that came with it, which the second
    // listing below overwrites.
    qxDBWin_freeStringsArrayW(names, count);
    EXPECT_TRUE(listed);

    std::wstring upper = t;
    for (wchar_t& c : upper)
        c = towupper(c);
    EXPECT_EQ(1, qxDBWin_findTableW(upper.c_str()));
    EXPECT_EQ(1, qxDBWin_findTableA(hostTesting::toUtf8(t).c_str()));
    // One more letter must not match: the search compares whole names and not beginnings. An empty
    // and a null name simply find nothing.
    EXPECT_EQ(0, qxDBWin_findTableW((t + L"x").c_str()));
    EXPECT_EQ(0, qxDBWin_findTableW(L""));
    EXPECT_EQ(0, qxDBWin_findTableW(nullptr));

    char** an = nullptr;
    ASSERT_EQ(1, qxDBWin_describeDatabaseA(&an, &count));
    qxDBWin_freeStringsArrayA(an, count);
}

TEST_P(Tables, NonAsciiTableNamesAreFoundThroughBothWidths)
{
    // The letter ß is one wide character but two bytes in UTF-8, so the narrow call succeeds only
    // if the bytes are converted before the search.
    std::wstring t = table(L"straße", L"a INTEGER");
    EXPECT_EQ(1, qxDBWin_findTableW(t.c_str()));
    EXPECT_EQ(1, qxDBWin_findTableA(hostTesting::toUtf8(t).c_str()));
    MS_sqldaW d{};
    EXPECT_EQ(0, qxDBWin_describeTableW(&d, t.c_str()));
    EXPECT_EQ(1, d.numColumns);
    qxDBWin_freeSQLDADescriptorW(&d);
}

TEST_P(Tables, CreateFromADescriptionRunsOnTheDriver)
{
    std::wstring t = uniqueName(L"made");
    // The name is handed to the fixture before the table is created, so that it is known there
    // even if an ASSERT ends the test early.
    tables.push_back(t);
    // The note column has 300 characters, above the 255 up to which plain VARCHAR is used. Reading
    // back 300 below shows that the long type chosen for the driver keeps its length.
    Columns cols({{L"id", 4, 10, 0}, {L"name", 12, 50, 1}, {L"note", 12, 300, 1}, {L"stamp", 93, 19, 1}});
    wchar_t error[512] = L"";
    ASSERT_EQ(0, qxDBWin_createTableFromSqlData(t.c_str(), &cols.d, nullptr, error)) << hostTesting::toUtf8(error);

    MS_sqldaW d{};
    ASSERT_EQ(0, qxDBWin_describeTableW(&d, t.c_str()));
    ASSERT_EQ(4, d.numColumns);
    EXPECT_EQ(50, d.precision[1]);
    EXPECT_EQ(300, d.precision[2]);
    EXPECT_EQ(93, d.type[3]);
    qxDBWin_freeSQLDADescriptorW(&d);

    EXPECT_NE(0, qxDBWin_processSQLW((L"INSERT INTO " + t + L" (name) VALUES ('no id');").c_str()));   // NOT NULL
    MS_sqldaA a{};
    ASSERT_EQ(0, qxDBWin_describeTableA(&a, hostTesting::toUtf8(t).c_str()));
    EXPECT_STREQ("stamp", a.name[3]);
    qxDBWin_freeSQLDADescriptorA(&a);
}

TEST_P(Tables, ReadingAnEmptyTableGivesItsColumns)
{
    std::wstring t = table(L"empty", L"a INTEGER, b VARCHAR(10)");
    MS_sqldaW* rows = nullptr;
    int count = -1;
    ASSERT_EQ(0, qxDBWin_readEntireTable(t.c_str(), &rows, &count, nullptr));
    EXPECT_EQ(0, count);
    // Even with a count of 0, one descriptor comes back that carries the column names and types.
    // It is therefore freed below with 1 and not with count, which would leave it behind.
    ASSERT_NE(nullptr, rows);
    ASSERT_EQ(2, rows[0].numColumns);
    EXPECT_STREQ(L"b", rows[0].name[1]);
    qxDBWin_freeEntireTable(rows, 1);

    rows = nullptr;
    // A missing table is no error here: the status is 0 as for an empty one. Only the null rows
    // pointer tells the two apart, so a caller must test it before using rows[0].
    EXPECT_EQ(0, qxDBWin_readEntireTable(L"qm_no_such_table", &rows, &count, nullptr));
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, rows);
}

TEST_P(Tables, WritingRowsQuotesTextKeepsLinesAndSkipsEmptyRows)
{
    std::wstring t = table(L"write", L"id INTEGER, txt VARCHAR(40), stamp TIMESTAMP");
    MS_sqldaW* rows = nullptr;
    int count = 0;
    // The table is still empty; the read serves to get the column names and types from which the
    // rows below are built.
    ASSERT_EQ(0, qxDBWin_readEntireTable(t.c_str(), &rows, &count, nullptr));
    // three rows in the shape of the table: text with a quote and a line feed, all
    // empty, and a number column holding a date
    MS_sqldaW* out = static_cast<MS_sqldaW*>(std::calloc(3, sizeof(MS_sqldaW)));
    // The middle row mixes empty strings with a null pointer, and both count as empty, so the row
    // is skipped. The last row has an empty stamp but is still written for its other values.
    const wchar_t* values[3][3] = {{L"1", L"it's\n", L"2024-02-03 04:05:06"}, {L"", L"", nullptr}, {L"2", L"x", L""}};
    for (int r = 0; r < 3; ++r)
    {
        out[r].numColumns = 3;
        qxDBWin_allocateSQLDW(&out[r]);
        for (int i = 0; i < 3; ++i)
        {
            // Names are copied and not shared, since rows is freed before out is written and both
            // are released separately.
            out[r].name[i] = wcsdup(rows[0].name[i]);
            out[r].type[i] = rows[0].type[i];
            // A null value is passed on as null; wcsdup would read through the pointer.
            out[r].value[i] = values[r][i] ? wcsdup(values[r][i]) : nullptr;
        }
    }
    qxDBWin_freeEntireTable(rows, 1);
    wchar_t error[512] = L"";
    ASSERT_EQ(0, qxDBWin_writeEntireTable(t.c_str(), out, 3, nullptr, error)) << hostTesting::toUtf8(error);
    // The local variable rows hides the fixture's method of that name, so the call needs this->.
    auto got = this->rows(L"SELECT id, txt FROM " + t + L" ORDER BY id;");
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(L"it's\n", got[0][1]);
    EXPECT_EQ(L"x", got[1][1]);

    // a value that is not a number goes in quoted: the driver refuses it, nothing else runs
    std::wstring victim = table(L"victim", L"a INTEGER");
    // The descriptor owns its values: the old one is freed before the new one is put in, and the
    // new one is again a heap copy.
    free(out[2].value[0]);
    out[2].value[0] = wcsdup((L"3); DROP TABLE " + victim + L"; --").c_str());
    // Passing out + 2 with a count of 1 writes only the changed third row. The memory still
    // belongs to the whole array and is freed through out at the end.
    int status = qxDBWin_writeEntireTable(t.c_str(), out + 2, 1, nullptr, error);
    if (status == 0)   // SQLite stores the text in the column as it is
        EXPECT_EQ(3u, this->rows(L"SELECT id FROM " + t + L";").size());
    else
        EXPECT_NE(nullptr, std::wcsstr(error, L"Error:  Couldn't insert into the table '"));
    // Checked whichever way the write ended: the text after the semicolon must not have run as a
    // statement of its own.
    EXPECT_EQ(1, qxDBWin_findTableW(victim.c_str()));
    qxDBWin_freeEntireTable(out, 3);
}

TEST_P(Tables, CopyInsideTheDatabaseAndAFailedCountFails)
{
    std::wstring src = table(L"src", L"a INTEGER, b VARCHAR(10)");
    exec(L"INSERT INTO " + src + L" (a, b) VALUES (1, 'x');");
    exec(L"INSERT INTO " + src + L" (a, b) VALUES (2, 'y');");
    std::wstring dst = uniqueName(L"dst");
    tables.push_back(dst);
    wchar_t error[512] = L"";
    ASSERT_EQ(0, qxDBWin_copyTableW(dst.c_str(), src.c_str(), nullptr, error)) << hostTesting::toUtf8(error);
    EXPECT_EQ(2u, rows(L"SELECT a FROM " + dst + L";").size());

    std::wstring empty = table(L"none", L"a INTEGER, b VARCHAR(10)");
    // Copying an empty table into an existing one succeeds and leaves its rows alone: the count
    // further down is still 2. The error buffer may be null.
    EXPECT_EQ(0, qxDBWin_copyTable(hostTesting::toUtf8(dst).c_str(), hostTesting::toUtf8(empty).c_str(), nullptr, nullptr));

    // the destination exists, the source does not: no count, no success
    int status = qxDBWin_copyTableW(dst.c_str(), L"qm_missing_source", nullptr, error);
    EXPECT_NE(0, status);
    EXPECT_NE(nullptr, std::wcsstr(error, L"qm_missing_source"));
    EXPECT_EQ(2u, rows(L"SELECT a FROM " + dst + L";").size());

    EXPECT_EQ(0, qxDBWin_dropTableW(dst.c_str(), error));
    EXPECT_EQ(0, qxDBWin_findTableW(dst.c_str()));
    EXPECT_NE(0, qxDBWin_dropTableW(dst.c_str(), error));
    // Position 0 means that the message starts with this text; whatever the driver adds may follow
    // it.
    EXPECT_EQ(0u, std::wstring(error).find(L"Error:  Couldn't drop table '" + dst + L"'\n"));
}

TEST_P(Tables, CreateLikeAnotherTable)
{
    std::wstring like = table(L"like", L"a INTEGER NOT NULL, b VARCHAR(12)");
    std::wstring made = uniqueName(L"copy");
    tables.push_back(made);
    char error[512] = "";
    // The narrow call takes UTF-8 names and a char error buffer, and the result is then described
    // through the wide call, so both must reach the same table.
    ASSERT_EQ(0, qxDBWin_createTableA(hostTesting::toUtf8(made).c_str(), hostTesting::toUtf8(like).c_str(), nullptr, error));
    MS_sqldaW d{};
    ASSERT_EQ(0, qxDBWin_describeTableW(&d, made.c_str()));
    EXPECT_EQ(2, d.numColumns);
    if (isPg())   // the SQLite driver reports every column nullable
    {
        EXPECT_EQ(0, d.isNullable[0]);
    }
    EXPECT_EQ(12, d.precision[1]);
    qxDBWin_freeSQLDADescriptorW(&d);

    wchar_t werror[512] = L"";
    EXPECT_NE(0, qxDBWin_createTableW(L"qm_never", L"qm_missing_like", nullptr, werror));
    EXPECT_EQ(0u, std::wstring(werror).find(L"Error:  Couldn't describe table 'qm_missing_like'.\n"));
}

TEST_P(Tables, NamesThatAreNotIdentifiersAreRefusedWithoutAStatement)
{
    std::wstring victim = table(L"keep", L"a INTEGER");
    std::wstring attack = L"x; DROP TABLE " + victim;
    MS_sqldaW d{};
    MS_sqldaW* rows = nullptr;
    int count = 0;
    wchar_t error[512] = L"";
    // The calls run in order while the array is being initialised, so all of them are done before
    // the first check. The name victim + L" x" has no semicolon, which shows that a space alone is
    // enough for a refusal.
    struct { const char* what; int status; } cases[] = {
        {"describe", qxDBWin_describeTableW(&d, attack.c_str())},
        {"drop", qxDBWin_dropTableW(attack.c_str(), error)},
        {"drop with a space", qxDBWin_dropTableW((victim + L" x").c_str(), error)},
        {"copy", qxDBWin_copyTableW(attack.c_str(), victim.c_str(), nullptr, error)},
        {"read", qxDBWin_readEntireTable(attack.c_str(), &rows, &count, error)},
    };
    for (auto& c : cases)
        EXPECT_EQ(32768, c.status) << c.what;
    EXPECT_NE(std::string::npos, errorText(32768).find("no statement was sent"));

    // Column names are held to the same rule as table names: "a b" is refused although the table
    // name is fine.
    Columns cols({{L"a b", 4, 10, 1}});
    EXPECT_EQ(32768, qxDBWin_createTableFromSqlData(uniqueName(L"bad").c_str(), &cols.d, nullptr, error));
    EXPECT_EQ(1, qxDBWin_findTableW(victim.c_str()));

    // quoted names are the caller's own: they pass
    std::wstring quoted = L"\"" + uniqueName(L"Q\"\"t") + L"\"";
    tables.push_back(quoted);
    // The space that was refused above is accepted inside quotes. In the table name, the doubled
    // quote stands for one quote character within the quoted name.
    Columns ok({{L"\"a b\"", 4, 10, 1}});
    EXPECT_EQ(0, qxDBWin_createTableFromSqlData(quoted.c_str(), &ok.d, nullptr, error)) << hostTesting::toUtf8(error);
}

using BetweenDatabases = DbTest;   // a SQLite file and the PostgreSQL server

TEST_P(BetweenDatabases, CopyKeepsRowsAndTimestamps)
{
    fs::path file = folder / "side.db";
    std::wstring lite = sqliteConnect(file);
    // The exec helper works on the attached database, so the SQLite file must be attached before
    // the source tables are made.
    ASSERT_EQ(0, qxDBWin_attachDatabaseW(lite.c_str()));
    exec(L"CREATE TABLE src (id INTEGER NOT NULL, name VARCHAR(30), stamp TIMESTAMP);");
    exec(L"INSERT INTO src (id, name, stamp) VALUES (1, 'a''b\nc\r\nd', '2024-01-02 03:04:05');");
    exec(L"INSERT INTO src (id, name, stamp) VALUES (2, NULL, '2023-12-31 23:59:58');");
    exec(L"CREATE TABLE empty_src (id INTEGER, stamp TIMESTAMP);");

    std::wstring there = uniqueName(L"copied"), emptyThere = uniqueName(L"copied_empty");
    tables.push_back(there);
    tables.push_back(emptyThere);
    wchar_t error[512] = L"";
    ASSERT_EQ(0, qxDBWin_copyTableExtW(lite.c_str(), L"src", connect.c_str(), there.c_str(), nullptr, error))
        << hostTesting::toUtf8(error);
    // No attach is needed before this query: copyTableExtW leaves the destination connected. The
    // query on "back" further down relies on the same behaviour.
    auto got = rows(L"SELECT id, name, stamp FROM " + there + L" ORDER BY id;");
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(L"a'b\nc\r\nd", got[0][1]);   // lines and quotes kept
    EXPECT_EQ(L"2024-01-02 03:04:05", got[0][2]);
    EXPECT_EQ(L"", got[1][1]);   // NULL reads as empty and empty values are not written
    MS_sqldaW d{};
    ASSERT_EQ(0, qxDBWin_describeTableW(&d, there.c_str()));
    EXPECT_EQ(93, d.type[2]);
    qxDBWin_freeSQLDADescriptorW(&d);
    ASSERT_EQ(0, qxDBWin_copyTableExtW(lite.c_str(), L"empty_src", connect.c_str(), emptyThere.c_str(), nullptr, error))
        << hostTesting::toUtf8(error);
    // A source without rows must still create its table at the destination.
    EXPECT_EQ(1, qxDBWin_findTableW(emptyThere.c_str()));

    // and back into a new SQLite table; an existing one is replaced
    for (int pass = 0; pass < 2; ++pass)
        ASSERT_EQ(0, qxDBWin_copyTableExtW(connect.c_str(), there.c_str(), lite.c_str(), L"back", nullptr, error))
            << hostTesting::toUtf8(error);
    // The copy ran twice. If the second pass had added to the table instead of replacing it, four
    // rows would come back.
    got = rows(L"SELECT id, name, stamp FROM back ORDER BY id;");
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(L"2023-12-31 23:59:58", got[1][2]);
    EXPECT_EQ(L"a'b\nc\r\nd", got[0][1]);
}

TEST_P(Tables, FailedAttachTextsHidePasswords)
{
    std::wstring t = table(L"pw", L"a INTEGER");
    wchar_t error[512] = L"";
    // The braces make the semicolon part of the password. Masking only up to the first semicolon
    // would leave "cret}" in the message, which is why "cret" is searched for below. Both
    // spellings of the key, PWD and Password, must be masked.
    std::wstring bad = L"DRIVER={No Such Driver};UID=me;PWD={se;cret};Password=other";
    int status = qxDBWin_copyTableExtW(bad.c_str(), L"a", connect.c_str(), L"b", nullptr, error);
    EXPECT_NE(0, status);
    std::wstring e = error;
    EXPECT_EQ(0u, e.find(L"Error:  Could not attach source database 'DRIVER={No Such Driver};UID=me;PWD=*****;Password=*****'\n"));
    EXPECT_EQ(std::wstring::npos, e.find(L"cret"));
    EXPECT_EQ(std::wstring::npos, e.find(L"other"));
    // A failed source attach leaves no connection at all, not even the one the test began with.
    // The next copy still works on the source side because it is given the connect string.
    EXPECT_EQ(0, qxDBWin_isConnected());

    // With the source valid, the failure now comes from the destination, whose message must hide
    // the password as well.
    status = qxDBWin_copyTableExtW(connect.c_str(), t.c_str(), bad.c_str(), L"b", nullptr, error);
    EXPECT_NE(0, status);
    EXPECT_NE(std::wstring::npos, std::wstring(error).find(L"Error:  Could not attach destination database"));
    EXPECT_EQ(std::wstring::npos, std::wstring(error).find(L"cret"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, Tables, QM_DB_DRIVERS, driverLabel);
// Only the two PostgreSQL drivers are used here, because the other side of every copy is already a
// SQLite file.
INSTANTIATE_TEST_SUITE_P(Drivers, BetweenDatabases, ::testing::Values(Driver::PgAnsi, Driver::PgUnicode), driverLabel);

} // namespace
