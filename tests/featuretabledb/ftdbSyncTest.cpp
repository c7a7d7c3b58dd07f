// Synchronising through File DSNs: from a SQLite source into the database of each driver.
#include <fstream>
#include <set>
#include "ftdbFixture.h"

using namespace ftdbtest;

namespace {

// Synchronises feature tables from a SQLite database into the database of each driver and checks
// what arrives. SetUp writes one File DSN for each side; a test then fills the source with
// sourceTable, attaches the destination to seed older copies, runs synchronise and reads the
// outcome back with destinationRows and destinationTables. The statements name no connection of
// their own, so a helper attaches the side it needs first, and a test must attach the destination
// itself before it calls exec there. Every table name carries the test's prefix, which keeps the
// checks apart from other tables on a shared server.
class Synchronise : public FeatureTableDbTest
{
protected:
    fs::path sourceDsn, destinationDsn;
    std::wstring prefix;   // unique to the test: the destination may be a shared server

    void SetUp() override
    {
        FeatureTableDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // tested here before folder is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        prefix = uniqueName(L"");
        sourceDsn = folder / "source.dsn";
        destinationDsn = folder / "destination.dsn";
        writeDsn(sourceDsn, fileDsnText(Driver::SQLite, folder / "source.db"));
        // The parameter picks the destination only; the source is SQLite for every driver.
        writeDsn(destinationDsn, fileDsnText(GetParam(), folder / "test.db"));
    }

    static void writeDsn(const fs::path& path, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the DSN is first read.
        std::ofstream(path) << text;
    }

    // Attaches through the same DSN file that the synchronisation is given.
    std::wstring sourceConnect() const { return L"FileDSN=" + wide(sourceDsn.string()); }

    /* A table of the source with rows of (Feature, Id); dropped from the destination after the test. */
    void sourceTable(const std::wstring& name, std::vector<std::pair<std::wstring, int>> rowsToWrite,
                     const std::wstring& columns = L"Feature VARCHAR(255), Id INTEGER")
    {
        // The helper returns void, so a failed ASSERT leaves only the helper and the calling test
        // goes on.
        ASSERT_EQ(0, qxDBWin_attachDatabaseW(sourceConnect().c_str()));
        exec(L"CREATE TABLE " + sqlName(name) + L" (" + columns + L");");
        // Values go in by position and the text is not escaped: columns must declare a text column
        // and then a number, and a feature name must hold no apostrophe.
        for (const auto& [feature, id] : rowsToWrite)
            exec(L"INSERT INTO " + sqlName(name) + L" VALUES ('" + feature + L"', " + std::to_wstring(id) + L");");
        tables.push_back(sqlName(name));
    }

    /* The destination's rows of a table as "Feature:Id", in Id order. */
    std::vector<std::wstring> destinationRows(const std::wstring& name)
    {
        EXPECT_EQ(0, qxDBWin_attachDatabaseW(connect.c_str()));
        std::vector<std::wstring> out;
        // Ordering by position and reading r[0] and r[1] needs Id to be the second column,
        // whatever the first one is called.
        for (const auto& r : rows(L"SELECT * FROM " + sqlName(name) + L" ORDER BY 2;"))
            out.push_back(r[0] + L":" + r[1]);
        return out;
    }

    /* The destination's tables that begin with this test's prefix after one of the others. */
    std::set<std::wstring> destinationTables()
    {
        EXPECT_EQ(0, qxDBWin_attachDatabaseW(connect.c_str()));
        wchar_t** names = nullptr;
        int count = 0;
        // Success is 1 here, unlike the 0 of the status calls. The array belongs to the caller,
        // who frees it once the names are copied.
        EXPECT_EQ(1, qxDBWin_describeDatabaseW(&names, &count));
        std::set<std::wstring> out;
        // The prefix is looked for anywhere in the name, so a working copy left under a name that
        // contains it would show up as well.
        for (int i = 0; i < count; ++i)
            if (std::wstring(names[i]).find(prefix) != std::wstring::npos)
                out.insert(names[i]);
        qxDBWin_freeStringsArrayW(names, count);
        return out;
    }

    int synchronise(const wchar_t* include, const wchar_t* exclude, std::wstring& message)
    {
        wchar_t text[512] = L"";
        int status = featureTableMgr_synchroniseDatabasesW(wide(sourceDsn.string()).c_str(),
                                                           wide(destinationDsn.string()).c_str(), include, exclude,
                                                           nullptr, text);
        message = text;
        return status;
    }
};

TEST_P(Synchronise, CopiesAFeatureTableAndItsHistoryOverTheDestinationsOwn)
{
    const std::wstring feature = L"Table_" + prefix + L"Roads", history = L"iTable_" + prefix + L"Roads";
    sourceTable(feature, {{L"Kerb", 1}, {L"Verge", 2}});
    sourceTable(history, {{L"created", 1}});
    // Neither this table nor the next may arrive: "TABLE_" differs from "Table_" in case, and
    // "Other_" is no feature table's prefix.
    sourceTable(L"TABLE_" + prefix + L"Upper", {{L"x", 1}});
    sourceTable(L"Other_" + prefix, {{L"x", 1}});
    // the destination's older copy is replaced
    ASSERT_EQ(0, qxDBWin_attachDatabaseW(connect.c_str()));
    exec(L"CREATE TABLE " + sqlName(feature) + L" (Feature VARCHAR(255), Id INTEGER);");
    exec(L"INSERT INTO " + sqlName(feature) + L" VALUES ('Old', 9);");

    // through the 8-bit form
    char message[512] = "";
    // A null include list and an empty exclude list both mean no selection.
    int status = featureTableMgr_synchroniseDatabasesA(sourceDsn.string().c_str(), destinationDsn.string().c_str(),
                                                       nullptr, "", nullptr, message);
    ASSERT_EQ(0, status) << message;
    // Two tables are copied but one is reported, since a history is not counted.
    EXPECT_STREQ("One feature table was successfully synchronised.", message);
    EXPECT_EQ((std::vector<std::wstring>{L"Kerb:1", L"Verge:2"}), destinationRows(feature));
    EXPECT_EQ((std::vector<std::wstring>{L"created:1"}), destinationRows(history));
    // nothing else arrives, and no working copy is left behind
    EXPECT_EQ((std::set<std::wstring>{feature, history}), destinationTables());
}

TEST_P(Synchronise, IncludeAndExcludeListsSelectTablesWithTheirHistories)
{
    const std::wstring a = prefix + L"Roads", b = prefix + L"Rivers";
    for (const std::wstring& s : {a, b})
    {
        sourceTable(L"Table_" + s, {{L"f", 1}});
        sourceTable(L"iTable_" + s, {{L"h", 1}});
    }
    std::wstring upperB = b;
    for (wchar_t& c : upperB)
        c = towupper(c);
    // The lists take commas or semicolons, ignore case and surrounding spaces, and pass over names
    // that match nothing, such as "other" and "x". A short name selects its history too: excluding
    // Rivers leaves the two Roads tables. The last case copies four tables and reports 2.
    struct Case
    {
        std::wstring include, exclude;
        std::set<std::wstring> copied;
        const wchar_t* message;
    } cases[] = {
        {L"", L" " + upperB + L" ; other", {L"Table_" + a, L"iTable_" + a}, L"One feature table was successfully synchronised."},
        {L"x," + upperB, L"", {L"Table_" + b, L"iTable_" + b}, L"One feature table was successfully synchronised."},
        {L"", L"", {L"Table_" + a, L"iTable_" + a, L"Table_" + b, L"iTable_" + b}, L"2 feature tables were successfully synchronised."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(L"include '" + c.include + L"', exclude '" + c.exclude + L"'"));
        ASSERT_EQ(0, qxDBWin_attachDatabaseW(connect.c_str()));
        // Each case starts without the tables of the one before, so the later comparison shows
        // only what its own run copied. The set is a finished copy, so dropping tables does not
        // disturb the loop.
        for (const std::wstring& t : destinationTables())
            exec(L"DROP TABLE " + sqlName(t) + L";");
        std::wstring message;
        ASSERT_EQ(0, synchronise(c.include.c_str(), c.exclude.c_str(), message)) << hostTesting::toUtf8(message);
        EXPECT_EQ(c.message, message);
        EXPECT_EQ(c.copied, destinationTables());
    }
}

TEST_P(Synchronise, ASourceWithoutFeatureTablesReportsNone)
{
    sourceTable(L"Other_" + prefix, {{L"x", 1}});
    std::wstring message;
    // Finding nothing to copy is a success, with the plural form of the message.
    EXPECT_EQ(0, synchronise(nullptr, nullptr, message));
    EXPECT_EQ(L"0 feature tables were successfully synchronised.", message);
}

// The copy of the second table fails (a column name no statement may carry): the first
// stays copied and the destination's own second table is untouched.
TEST_P(Synchronise, AFailedCopyLeavesTheDestinationsTableAsItWas)
{
    // The good table is created first and also sorts first, so it is expected to be copied before
    // the other one fails.
    const std::wstring good = L"Table_" + prefix + L"a", bad = L"Table_" + prefix + L"b";
    sourceTable(good, {{L"New", 1}});
    sourceTable(bad, {{L"New", 1}}, L"\"odd column\" VARCHAR(255), Id INTEGER");
    ASSERT_EQ(0, qxDBWin_attachDatabaseW(connect.c_str()));
    exec(L"CREATE TABLE " + sqlName(bad) + L" (Feature VARCHAR(255), Id INTEGER);");
    exec(L"INSERT INTO " + sqlName(bad) + L" VALUES ('Kept', 5);");

    std::wstring message;
    EXPECT_NE(0, synchronise(nullptr, nullptr, message));
    EXPECT_NE(std::wstring::npos, message.find(L"odd column")) << hostTesting::toUtf8(message);
    EXPECT_EQ((std::vector<std::wstring>{L"New:1"}), destinationRows(good));
    EXPECT_EQ((std::vector<std::wstring>{L"Kept:5"}), destinationRows(bad));
    EXPECT_EQ((std::set<std::wstring>{good, bad}), destinationTables());
}

// The copy is whole but the destination refuses to give it the table's name: in a
// transaction, and without one on a driver that cannot undo DDL.
TEST_P(Synchronise, AFailedSwapPutsTheDestinationsTableBack)
{
    const std::wstring t = L"Table_" + prefix + L"Roads";
    sourceTable(t, {{L"New", 1}});
    ASSERT_EQ(0, qxDBWin_attachDatabaseW(connect.c_str()));
    exec(L"CREATE TABLE " + sqlName(t) + L" (Feature VARCHAR(255), Id INTEGER);");
    exec(L"INSERT INTO " + sqlName(t) + L" VALUES ('Kept', 5);");

    // -1 keeps the driver's own answer, while 0 forces the path without a transaction. The second
    // round relies on the first having put the table back with its row.
    for (int ddlInTransaction : {-1, 0})
    {
        SCOPED_TRACE(ddlInTransaction ? "the driver's answer" : "no DDL in transactions");
        qxDBWin_testSetDDLInTransaction(ddlInTransaction);
        qxDBWin_testFailStatement(L"RENAME TO", 2);   // the copy's rename, after the old table's
        std::wstring message;
        int status = synchronise(nullptr, nullptr, message);
        // Both hooks are reset before the first check, so the reads below and the next round run
        // undisturbed.
        qxDBWin_testFailStatement(nullptr, 0);
        qxDBWin_testSetDDLInTransaction(-1);
        EXPECT_NE(0, status);
        EXPECT_NE(std::wstring::npos, message.find(L"test hook")) << hostTesting::toUtf8(message);
        EXPECT_EQ((std::vector<std::wstring>{L"Kept:5"}), destinationRows(t));
        // The single name shows that neither the unfinished copy nor the old table under a
        // temporary name remains.
        EXPECT_EQ((std::set<std::wstring>{t}), destinationTables());
    }
}

TEST_P(Synchronise, AnUnattachableSourceEndsTheRunWithTheDriversText)
{
    wchar_t message[512] = L"";
    // The connect strings go in directly, without the DSN files. The destination is a valid one,
    // so the failure comes from the source.
    int status = featureTableMgr_synchroniseByConnectString(L"DRIVER=NoSuchDriver;", connect.c_str(), nullptr, nullptr,
                                                            nullptr, message);
    EXPECT_NE(0, status);
    // The buffer of 512 holds 511 characters and the terminator, so the driver's text is cut to
    // that length before comparing.
    EXPECT_EQ(errorText(status).substr(0, 511), hostTesting::toUtf8(message));
}

INSTANTIATE_TEST_SUITE_P(Drivers, Synchronise, QM_DB_DRIVERS, driverLabel);

} // namespace
