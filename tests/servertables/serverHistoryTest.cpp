// A feature table's history rows and the texts read from them, earlier history tables, the
// table lists and pickers, creation, rename and delete, names and File DSN lists.
#include <algorithm>
#include "serverFixture.h"
#include "ftm.h"

namespace servertest {

// Runs the server functions for feature tables against a real database and compares what they
// return with what SQL reads back from it. Most tests take a fresh name from shortName, build a
// Table_ and perhaps an iTable_ under it through featureTableOnly or withHistory, call the
// function in question, then look at history(), exists() or read(). Row 1 of a history carries the
// description in its Action column, and later rows carry what was done. Settings, forced statement
// failures and message boxes are shared process state, which TearDown puts back. The last two
// suites need no database and check name building and DSN lists alone.
class ServerHistory : public ServerTest
{
protected:
    // Gives the bare name, as the server functions take it; statements written by hand must wrap
    // it in sqlName.
    std::wstring info(const std::wstring& name) { return L"iTable_" + name; }

    /* every text server_getSingleTableInfo gives, by name */
    struct Read
    {
        // Holds copies of the output buffers, so a result outlives the call and two reads can be
        // compared.
        int status;
        std::wstring description, version, created, modified, date, tableInfo;
        int count;
    };
    // dateMax is the room in the date buffer, terminator included, and must not exceed the 64
    // characters reserved here. The buffers start uninitialised, so the call has to terminate each
    // one even when it fails.
    static Read read(const std::wstring& name, int dateMax = 64)
    {
        Read r{};
        wchar_t d[256], v[64], c[128], m[128], cache[256], date[64], t[256];
        r.status = server_getSingleTableInfo(name.c_str(), L"Standards", d, v, c, m, cache, date, dateMax, &r.count, t);
        r.description = d, r.version = v, r.created = c, r.modified = m, r.date = date, r.tableInfo = t;
        return r;
    }
    /* the picker rows whose names are among mine, as "name icon kind" */
    static std::vector<std::string> pickerRows(StringListP list, const std::vector<std::wstring>& mine)
    {
        // Rows keep the picker's own order, so a comparison with the result also checks how the
        // picker was sorted.
        std::vector<std::string> out;
        for (long i = 0; i < mdlStringList_size(list); ++i)
        {
            MSWChar* text = nullptr;
            InfoField* fields = nullptr;
            mdlStringList_getMember(&text, &fields, list, i);
            // The database may hold tables of other tests, so rows outside mine are passed over.
            if (std::find(mine.begin(), mine.end(), std::wstring(text)) != mine.end())
                out.push_back(utf8(text) + " " + std::to_string(fields[FTM_ROW_Icon]) + " " +
                              std::to_string(fields[FTM_ROW_Kind]));
        }
        return out;
    }
    // ASSERT_EQ returns from this helper only: after a failure the calling test carries on, with
    // the failure recorded.
    void featureTableOnly(const std::wstring& name) { ASSERT_EQ(0, server_createFeatureTable((L"Table_" + name).c_str())); }
    void withHistory(const std::wstring& name, const wchar_t* description)
    {
        // Makes both tables, the history with a single row of 0 features. Tests that need a later
        // row add it with server_updateInfoTable.
        featureTableOnly(name);
        ASSERT_EQ(0, server_createInfoTable(info(name).c_str(), description, L"1.0", L"Jo", L"Mon Jan 05 2026", 0,
                                            L"VORNEL=False", true));
    }
};

TEST_P(ServerHistory, RowsAreNumberedAndReadBack)
{
    // The apostrophes in the description and in O'Hara check that text values survive being put
    // into SQL.
    const std::wstring name = shortName(L"Hist");
    ASSERT_EQ(0, server_createInfoTable(info(name).c_str(), L"Roads of 'the' town", L"1.12", L"Jo", L"Mon Jan 05 2026",
                                        4, L"VORNEL=True", true));
    ASSERT_EQ(0, server_updateInfoTable(info(name).c_str(), L"Export", L"1.12", L"O'Hara", L"Tue Jan 06 2026", 5,
                                        L"VORNEL=True"));
    auto h = history(name);
    ASSERT_EQ(2u, h.size());
    // The description comes back as the Action of row 1, next to the feature count 4 given at
    // creation.
    EXPECT_EQ((std::vector<std::wstring>{L"1", L"Jo", L"Roads of 'the' town", L"4", L"1.12", L"VORNEL=True"}), h[0]);
    EXPECT_EQ((std::vector<std::wstring>{L"2", L"O'Hara", L"Export", L"5", L"1.12", L"VORNEL=True"}), h[1]);

    // Cleared first, so that the 1 and 12 expected below can only have come from this read.
    gSettings.dialog.ftm.selected.iMajorVersion = gSettings.dialog.ftm.selected.iMinorVersion = 0;
    // Room for 4 characters leaves three and the terminator: "Tue Jan 06 2026" is cut to "Tue",
    // while the modified text keeps the whole date.
    const Read r = read(name, 4);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(L"Roads of 'the' town", r.description);
    // Description and creation come from row 1; the modification, the date and the count of 5 come
    // from the last row.
    EXPECT_EQ(L"Mon Jan 05 2026 by Jo.", r.created);
    EXPECT_EQ(L"Tue Jan 06 2026 by O'Hara.", r.modified);
    EXPECT_EQ(L"Tue", r.date);
    EXPECT_EQ(L"1.12", r.version);
    EXPECT_EQ(1, gSettings.dialog.ftm.selected.iMajorVersion);
    // The version is split at the point into two whole numbers, so 1.12 gives minor version 12.
    EXPECT_EQ(12, gSettings.dialog.ftm.selected.iMinorVersion);
    EXPECT_EQ(5, r.count);
    EXPECT_EQ(L"VORNEL=True", r.tableInfo);

    // a control character makes the table information unreadable
    ASSERT_EQ(0, server_updateInfoTable(info(name).c_str(), L"Export", L"1.12", L"Jo", L"Wed", 5, L"VORNEL=\x01True"));
    EXPECT_EQ(L"", read(name).tableInfo);

    // Each case leaves out one of action, user, date and table information, with the other three
    // present.
    struct Case { const wchar_t *action, *user, *date, *tableInfo; } const refused[] = {
        {nullptr, L"Jo", L"Wed", L""}, {L"Export", nullptr, L"Wed", L""},
        {L"Export", L"Jo", nullptr, L""}, {L"Export", L"Jo", L"Wed", nullptr},
    };
    for (const Case& c : refused)
        EXPECT_EQ(QX_ERROR, server_updateInfoTable(info(name).c_str(), c.action, L"1.0", c.user, c.date, 0, c.tableInfo));
    // Creation, the export and the row with the control character make three; the four refused
    // calls added none.
    EXPECT_EQ(3u, history(name).size());

    // no history at all: the outputs are emptied and the failure returned
    const Read missing = read(shortName(L"None"));
    EXPECT_NE(0, missing.status);
    EXPECT_EQ(L"", missing.description);
    EXPECT_EQ(L"", missing.created);
}

// An earlier history table, without the version and information columns and with its rows
// stored out of order: read under its old name, then renamed and given both columns by the
// next row.
TEST_P(ServerHistory, EarlierHistoryTableIsReadThenTakenOver)
{
    const std::wstring name = shortName(L"Old");
    const std::wstring earlier = sqlName(L"_Table_" + name);
    exec(L"CREATE TABLE " + earlier +
         L" (Report_Number INTEGER, User_Name VARCHAR(255), Action_Date VARCHAR(255), Action VARCHAR(255), "
         L"Num_Features INTEGER);");
    // Row 2 goes in before row 1, so a reader that trusted storage order would take "Export" for
    // the description.
    exec(L"INSERT INTO " + earlier + L" VALUES (2, 'Ann', 'Tue', 'Export', 7);");
    exec(L"INSERT INTO " + earlier + L" VALUES (1, 'Bo', 'Mon', 'The old roads', 0);");

    const Read r = read(name);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(L"The old roads", r.description);
    EXPECT_EQ(L"Mon by Bo.", r.created);
    EXPECT_EQ(L"Tue by Ann.", r.modified);
    // The count comes from report 2, the latest by number, although it was stored first.
    EXPECT_EQ(7, r.count);

    ASSERT_EQ(0, server_updateInfoTable(info(name).c_str(), L"Import from external DICT", L"2.3", L"Cy", L"Wed", 8,
                                        L"VORNEL=False"));
    // The old name must be gone, or the table would have two histories. The new row continues the
    // numbering at 3.
    EXPECT_FALSE(exists(L"_Table_" + name));
    auto h = history(name);
    ASSERT_EQ(3u, h.size());
    EXPECT_EQ((std::vector<std::wstring>{L"3", L"Cy", L"Import from external DICT", L"8", L"2.3", L"VORNEL=False"}),
              h[2]);
}

TEST_P(ServerHistory, OlderUserColumnIsWrittenThroughTheSecondForm)
{
    if (isPg())
        GTEST_SKIP() << "User is a reserved word there: no such table can be made";
    const std::wstring name = shortName(L"User");
    const std::wstring table = sqlName(info(name));
    exec(L"CREATE TABLE " + table +
         L" (Report_Number INTEGER, User VARCHAR(255), Action_Date VARCHAR(255), Action VARCHAR(255), "
         L"Num_Features INTEGER, Table_Version VARCHAR(255), Table_Info VARCHAR(255));");
    // The table has User where the usual statement names User_Name, yet the row must still be
    // written.
    ASSERT_EQ(0, server_updateInfoTable(info(name).c_str(), L"Export", L"1.0", L"Di", L"Thu", 3, L"VORNEL=False"));
    // history() selects User_Name, which this table lacks, so the row is read with a statement of
    // its own.
    auto r = rows(L"SELECT Report_Number, User, Action FROM " + table + L";");
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ((std::vector<std::wstring>{L"1", L"Di", L"Export"}), r[0]);
    // Reading copes with the older column too. With one row, that row is both the first and the
    // latest.
    EXPECT_EQ(L"Thu by Di.", read(name).created);
}

TEST_P(ServerHistory, ListsHoldTablesWithHistoryAndPickersTheirIcons)
{
    const std::wstring a = shortName(L"A"), b = shortName(L"B"), c = shortName(L"C");
    withHistory(a, L"Zed roads");
    withHistory(b, L"Alpha roads");
    // c has no history, so it must be missing from the lists below but present in the picker.
    featureTableOnly(c);
    const std::vector<std::wstring> mine = {a, b, c};

    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    // The excluded names are split at the semicolon and stripped of blanks. The expected rows
    // stand in sorted order, so a's name has to sort before b's.
    struct Case { std::string excluded; std::vector<std::string> listed; } const cases[] = {
        {"", {utf8(a) + " Zed roads", utf8(b) + " Alpha roads locked"}},
        {" " + utf8(a) + " ;x", {utf8(b) + " Alpha roads locked"}},
    };
    // The blank after the comma must not keep b from being recognised as locked.
    const std::string locked = "x, " + utf8(b);
    for (const Case& k : cases)
    {
        int count = 0;
        // One list serves both cases. The second expects b alone, so each read has to replace what
        // the list held before.
        ASSERT_EQ(0, server_readFeatureTableList(list, &count, locked.c_str(), nullptr, nullptr, k.excluded.c_str()));
        std::vector<std::string> listed;
        // qxList counts its members from 1, unlike the string lists below, which start at 0.
        for (int i = 1; i <= qxList_getSize(list); ++i)
        {
            auto* t = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, i));
            if (std::find(mine.begin(), mine.end(), hostTesting::fromUtf8(t->cShortNameA)) != mine.end())
                listed.push_back(std::string(t->cShortNameA) + " " + t->cDescrA + (t->biLocked ? " locked" : ""));
        }
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(k.listed, listed) << k.excluded;
        // The count covers the whole list, other tests' tables included, so it is compared with
        // the list's size and not with the names found.
        EXPECT_EQ(qxList_getSize(list), count);
    }
    qxList_destroy(&list);

    FEATURE_TABLE_INFO direct{};
    // Without a history the call fails but still leaves a placeholder as the description, so the
    // field can be shown.
    EXPECT_NE(0, server_readTableInfo(&direct, nullptr, utf8(c).c_str(), nullptr));
    EXPECT_STREQ("[Information Table not found]", direct.cDescrA);

    // pickers: the branded icon wins over the lock; rows there before are left in place
    if (!isPg())
        featureTableOnly(L"Suggested_Features");
    StringListP picker = mdlStringList_create(0, FTM_ROW_INFOFIELDS);
    ftm_insertTableName(picker, L"zz before", nullptr, nullptr);
    // a is in both lists and c only in the locked one. So a gets icon 39948 with the same kind 8
    // as c, whose icon is -4901, and b, in neither, gets 0 and 24.
    const std::string pickLocked = utf8(a) + "," + utf8(c), branded = utf8(a);
    ASSERT_EQ(0, server_copyTablesToSLP(picker, pickLocked.c_str(), branded.c_str(), nullptr, false));
    std::vector<std::wstring> byName = mine;
    // Without the description flag the picker is ordered by name, so the expected rows are sorted
    // the same way.
    std::sort(byName.begin(), byName.end());
    std::vector<std::string> expected;
    for (const std::wstring& n : byName)
        expected.push_back(utf8(n) + (n == a ? " 39948 8" : n == c ? " -4901 8" : " 0 24"));
    EXPECT_EQ(expected, pickerRows(picker, mine));
    MSWChar* first = nullptr;
    InfoField* fields = nullptr;
    mdlStringList_getMember(&first, &fields, picker, 0);
    EXPECT_STREQ(L"zz before", first);
    for (long i = 0; i < mdlStringList_size(picker); ++i)
    {
        // The comparison ignores case, so the name may not appear in any spelling.
        mdlStringList_getMember(&first, &fields, picker, i);
        EXPECT_STRCASENE("Suggested_Features", utf8(first).c_str());
    }
    mdlStringList_destroy(picker);

    // by description, in byte order
    picker = mdlStringList_create(0, FTM_ROW_INFOFIELDS);
    const std::string withoutC = utf8(c);
    ASSERT_EQ(0, server_copyTablesToSLP(picker, nullptr, nullptr, withoutC.c_str(), true));
    // "Alpha roads" puts b before a, the reverse of the order by name. Neither is locked or
    // branded this time, so both show 0 and 24.
    EXPECT_EQ((std::vector<std::string>{utf8(b) + " 0 24", utf8(a) + " 0 24"}), pickerRows(picker, mine));
    mdlStringList_destroy(picker);
}

TEST_P(ServerHistory, RenameAndDelete)
{
    const std::wstring name = shortName(L"Ren");
    withHistory(name, L"First");
    // A second row is needed to show that a rename leaves later rows alone.
    ASSERT_EQ(0, server_updateInfoTable(info(name).c_str(), L"Export", L"1.0", L"Jo", L"Tue", 3, L"VORNEL=False"));

    // the same name: only row 1's description changes
    const std::wstring table = L"Table_" + name;
    // The new name comes first and the old one second; passing the same name twice changes the
    // description only.
    ASSERT_EQ(0, server_renameFeatureTable(table.c_str(), table.c_str(), nullptr, L"Second 'one'"));
    auto h = history(name);
    ASSERT_EQ(2u, h.size());
    EXPECT_EQ(L"Second 'one'", h[0][2]);
    EXPECT_EQ(L"Export", h[1][2]);

    // a new name takes the history along
    const std::wstring renamed = shortName(L"New");
    ASSERT_EQ(0, server_renameFeatureTable((L"Table_" + renamed).c_str(), table.c_str(), nullptr, L"Third"));
    EXPECT_FALSE(exists(table));
    EXPECT_FALSE(exists(info(name)));
    EXPECT_TRUE(exists(L"Table_" + renamed));
    h = history(renamed);
    ASSERT_EQ(2u, h.size());
    // Moving to a new name also rewrites the description in row 1, and the export row comes along.
    EXPECT_EQ(L"Third", h[0][2]);

    // a table without history gets one, by the current user
    const std::wstring bare = shortName(L"Bare");
    featureTableOnly(bare);
    // The setting is read without regard to case but stored in one spelling: "vornel=TRUE" becomes
    // "VORNEL=True" in the new history.
    std::strcpy(gSettings.dialog.ftm.selected.cIsVORNELA, "vornel=TRUE");
    ASSERT_EQ(0, server_renameFeatureTable((L"Table_" + bare).c_str(), (L"Table_" + bare).c_str(), nullptr, L"Made"));
    h = history(bare);
    ASSERT_EQ(1u, h.size());
    // The row is signed with the full name from the current user's profile, not with the login
    // name "jo".
    EXPECT_EQ(L"Jo Bloggs", h[0][1]);
    EXPECT_EQ(L"Made", h[0][2]);
    EXPECT_EQ(L"VORNEL=True", h[0][5]);

    // delete: both tables, or the feature table alone; a missing one says so
    wchar_t error[512] = L"";
    // In turn: a table with its history, a feature table alone, and a name under which nothing was
    // made.
    struct Case { std::wstring name; bool ok; } const cases[] = {
        {renamed, true}, {shortName(L"Lone"), true}, {shortName(L"Gone"), false}};
    // Refers to the second case by position, so reordering the cases would create the wrong table.
    featureTableOnly(cases[1].name);
    for (const Case& c : cases)
    {
        // Emptied for each case, since the check below takes any text as a sign of failure.
        error[0] = 0;
        EXPECT_EQ(c.ok, server_deleteFeatureTable(c.name.c_str(), error) == 0) << utf8(c.name);
        EXPECT_FALSE(exists(L"Table_" + c.name));
        EXPECT_FALSE(exists(info(c.name)));
        EXPECT_EQ(c.ok, std::wstring(error).empty());
        if (!c.ok)
        {
            // The message must begin with this text, and it gives the short name without the
            // Table_ prefix.
            EXPECT_EQ(0u, std::wstring(error).find(L"ERROR: Couldn't drop table '" + c.name + L"'"));
        }
    }
}

// A renamed feature table keeps its unique index on Id, under the new table's name: a
// duplicate id is still refused there, and a new table of the old name gets its own index.
// The same holds for a table an export put in place by the swap, twice over.
TEST_P(ServerHistory, RenamedTablesKeepTheirUniqueIdIndex)
{
    // Takes a full table name and leaves one row with Id 900 behind. The second insert goes
    // straight to qxDBWin_processSQLW so that its refusal can be read as a status; counting the
    // rows confirms that only the first one stayed.
    auto refusesDuplicateId = [&](const std::wstring& table) {
        exec(L"INSERT INTO " + sqlName(table) + L" (Feature, Id) VALUES ('a', 900);");
        const int status = qxDBWin_processSQLW((L"INSERT INTO " + sqlName(table) + L" (Feature, Id) VALUES ('b', 900);").c_str());
        return status != 0 && rows(L"SELECT Id FROM " + sqlName(table) + L" WHERE Id = 900;").size() == 1;
    };
    const std::wstring name = shortName(L"Idx"), renamed = shortName(L"IdxNew");
    withHistory(name, L"First");
    ASSERT_EQ(0, server_renameFeatureTable((L"Table_" + renamed).c_str(), (L"Table_" + name).c_str(), nullptr, L"Moved"));
    EXPECT_TRUE(refusesDuplicateId(L"Table_" + renamed));
    // Index names are shared across tables in SQLite and across a schema in PostgreSQL, so an
    // index still carrying the old table's name would clash here.
    featureTableOnly(name);
    EXPECT_TRUE(refusesDuplicateId(L"Table_" + name));

    const std::wstring swapped = shortName(L"Swap");
    Forest forest;
    Feature* root = forest.table(utf8(swapped).c_str());
    Forest::add(root, "Kerb");
    forest.renumber();
    // This local hides the fixture's record() helper for the rest of the test.
    FEATURE_TABLE_INFO record{};
    std::snprintf(record.cShortNameA, sizeof record.cShortNameA, "%s", utf8(swapped).c_str());
    std::strcpy(record.cVersionA, "1.0");
    // Stays in force for both exports. If an assertion leaves the test early, TearDown sets the
    // value back to -1.
    qxDBWin_testSetDDLInTransaction(0);
    ASSERT_EQ(0, server_exportTable(&record, root, "jo", L"Standards"));
    // The first export finds no table of this name; the second has to replace the one just made,
    // and the unique index must survive that as well.
    ASSERT_EQ(0, server_exportTable(&record, root, "jo", L"Standards"));
    qxDBWin_testSetDDLInTransaction(-1);
    EXPECT_TRUE(refusesDuplicateId(L"Table_" + swapped));
}

TEST_P(ServerHistory, CreationFallsBackToTheShortFormThenShowsTheStatement)
{
    const std::wstring name = shortName(L"Make");
    const std::wstring table = L"Table_" + name;
    // Makes the statement that mentions Icon_Name fail, so the success below has to come from the
    // short form. TearDown clears the setting.
    qxDBWin_testFailStatement(L"Icon_Name", 1);
    ASSERT_EQ(0, server_createFeatureTable(table.c_str()));
    MS_sqldaW columns{};
    ASSERT_EQ(0, qxDBWin_describeTableW(&columns, sqlName(table).c_str()));
    EXPECT_EQ(14, columns.numColumns);
    // The description holds memory of its own, which has to be released once the column count is
    // read.
    qxDBWin_freeSQLDADescriptorW(&columns);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    // The table now exists, so neither form can succeed. Only one box may appear for the two
    // attempts.
    EXPECT_NE(0, server_createFeatureTable(table.c_str()));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const std::wstring text = hostTesting::messageBoxes()[0].text;
    // The message names the table plainly, while the statement inside it uses the quoted name.
    EXPECT_EQ(0u, text.find(L"ERROR: Couldn't create table '" + table + L"' using SQL:\n'CREATE TABLE " + sqlName(table)))
        << utf8(text);
    EXPECT_GT(text.size(), text.find(L");'") + 5) << "the driver's text follows";
}

// The list read attaches the database named by a File DSN along the search path first.
TEST_P(ServerHistory, ListReadAttachesAFileDsnByName)
{
    if (isPg())
        GTEST_SKIP() << "the File DSN names this test's SQLite file";
    const std::wstring name = shortName(L"Dsn");
    withHistory(name, L"Through the DSN");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the DSN is looked up.
    std::ofstream(folder / "Standards.dsn") << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << (folder / "test.db").string()
                                            << "\n";
    // With the fixture's connection closed, the tables can only be reached through the DSN.
    qxDBWin_disconnectDatabase();
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    int count = 0;
    EXPECT_EQ(0, server_readFeatureTableList(list, &count, nullptr, L"Standards", folder.wstring().c_str(), nullptr));
    // The SQLite file belongs to this test and holds one table with a history, so the list needs
    // no filtering by name.
    ASSERT_EQ(1, count);
    EXPECT_STREQ("Through the DSN", static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, 1))->cDescrA);
    gSettings.graphicsMode = false;   // the missing DSN's box goes to the log
    EXPECT_NE(0, server_readFeatureTableList(list, &count, nullptr, L"Missing", folder.wstring().c_str(), nullptr));
    qxList_destroy(&list);
}

// Runs each TEST_P above once per driver.
INSTANTIATE_TEST_SUITE_P(Drivers, ServerHistory, QM_SERVER_DRIVERS, driverLabel);

TEST(ServerNames, PrefixesAndCuts)
{
    const std::wstring name24(24, L'n');
    wchar_t out[64];
    // Both builders share one signature, so a pointer to either can stand in the table of cases.
    struct Case { int (*build)(wchar_t*, const wchar_t*, int); std::wstring shortName; int max; std::wstring expected; };
    // With a maximum of 0 the short name is cut to 24 characters, so the added x disappears. A
    // maximum of 8 covers the whole result without its terminator: the 6 of "Table_" leave 2 for
    // "Ro".
    const Case cases[] = {
        {server_getDBTableName, name24, 0, L"Table_" + name24},
        {server_getDBInfoName, name24, 0, L"iTable_" + name24},
        {server_getDBTableName, name24 + L"x", 0, L"Table_" + name24},
        {server_getDBInfoName, name24 + L"x", 0, L"iTable_" + name24},
        {server_getDBTableName, L"Roads", 8, L"Table_Ro"},
    };
    for (const Case& c : cases)
    {
        // Filled with a visible character and closed at the end, so a builder that forgot its
        // terminator would give a wrong text and not a read past the buffer.
        std::wmemset(out, L'?', 63);
        out[63] = 0;
        EXPECT_EQ(0, c.build(out, c.shortName.c_str(), c.max));
        EXPECT_EQ(c.expected, out);
    }
    EXPECT_EQ(30u, (L"Table_" + name24).size());
    EXPECT_EQ(0, server_getShortTableName(out, (L"Table_" + name24 + L"abcdefghij").c_str()));
    // Going back, the limit is 31 characters: of the 34 after the prefix, the 24 n's and "abcdefg"
    // remain.
    EXPECT_EQ(name24 + L"abcdefg", out);
    std::wcscpy(out, L"kept");
    // A null name counts as success and leaves the output as it was.
    EXPECT_EQ(0, server_getDBTableName(out, nullptr, 0));
    EXPECT_EQ(0, server_getShortTableName(out, nullptr));
    EXPECT_STREQ(L"kept", out);
    EXPECT_FALSE(server_findFeatureTable(nullptr));
}

TEST(ServerDsnList, FileNamesOrADefault)
{
    qmtest::TempFolder temp;
    for (const char* file : {"Roads.dsn", "Rail.dsn"})
        std::ofstream(temp.path() / file) << "[ODBC]\n";
    const std::wstring pattern = (temp.path() / "*.dsn").wstring();
    // The function creates the list itself and hands it over; the caller destroys it.
    StringListP list = nullptr;
    ASSERT_EQ(0, server_createDSNStringList(&list, pattern.c_str(), L"Default"));
    std::vector<std::wstring> names;
    for (long i = 0; i < mdlStringList_size(list); ++i)
    {
        MSWChar* text = nullptr;
        InfoField* fields = nullptr;
        mdlStringList_getMember(&text, &fields, list, i);
        names.push_back(text);
    }
    // The order in which a folder lists its files is not fixed, so the names are sorted before
    // comparing. They come without the .dsn extension.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::wstring>{L"Rail", L"Roads"}), names);
    mdlStringList_destroy(list);

    list = nullptr;
    const std::wstring none = (temp.path() / "*.none").wstring();
    // No file matches this pattern, so the default becomes the only entry.
    ASSERT_EQ(0, server_createDSNStringList(&list, none.c_str(), L"Default"));
    ASSERT_EQ(1, mdlStringList_size(list));
    MSWChar* text = nullptr;
    InfoField* fields = nullptr;
    mdlStringList_getMember(&text, &fields, list, 0);
    EXPECT_STREQ(L"Default", text);
    mdlStringList_destroy(list);

    EXPECT_EQ(QX_ERROR, server_createDSNStringList(&list, L"", L"Default"));
    // Without a place for the list the call is refused, even though the pattern matches files.
    EXPECT_EQ(QX_ERROR, server_createDSNStringList(nullptr, pattern.c_str(), L"Default"));
}

} // namespace servertest
