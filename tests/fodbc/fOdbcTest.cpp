// The ODBC table import over a data source reached through a File DSN (SQLite always,
// PostgreSQL when the test command started a server): the query it sends, what it refuses
// to send, how rows become groups and features, and the login's database attached again
// afterwards.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "fODBC.h"
#include "db/dbFixture.h"
#include "common/editorImport.h"
#include "fileCSVFields.h"
#include "dialogResources.h"
#include "fileCSVPreview.h"
#include "mdlStringList.h"
#include "qxDB.h"
#include "qxTChar.h"

namespace fodbctest {

using namespace editorimport;

// Runs the ODBC import once per database driver against tables it creates itself. SetUp writes two
// File DSNs: LOGIN, which is a SQLite file for every driver, and SOURCE, which uses the driver
// under test. It then attaches SOURCE, fills its tables and stores the column mapping in
// gSettings. The tests call the query builder, the table reader or the whole dialog import, and
// check the feature tree, the message boxes and the active database. Attachment and settings are
// shared state, so TearDown drops the tables, disconnects and puts the settings back.
class Odbc : public EditorImport, public ::testing::WithParamInterface<qmdb::Driver>
{
protected:
    // The base fixture comes first because the temp folder is needed below. A skip or failure part
    // way still leads to TearDown, so the flags restore and created record how far the setup got.
    void SetUp() override
    {
        EditorImport::SetUp();
        if (GetParam() != qmdb::Driver::SQLite && qmdb::pgConnect(GetParam()).empty())
        {
            // Where a server is expected, QM_PG_REQUIRED=1 turns the skip into a failure, so a run
            // cannot pass without having tested PostgreSQL.
            if (qmdb::env("QM_PG_REQUIRED") && std::string(qmdb::env("QM_PG_REQUIRED")) == "1")
                FAIL() << "QM_PG_REQUIRED=1 but QM_PG_HOST is not set";
            GTEST_SKIP() << "no PostgreSQL server (QM_PG_HOST unset)";
        }
        dsnFolder = temp->path() / "dsn";
        fs::create_directories(dsnFolder);
        writeDsn("LOGIN", qmdb::fileDsnText(qmdb::Driver::SQLite, temp->path() / "login.sqlite"));
        writeDsn("SOURCE", qmdb::fileDsnText(GetParam(), temp->path() / "source.sqlite"));
        // Joining an empty name to the path adds a trailing separator.
        folders = fs::path(dsnFolder / "").string();
        // Four units per narrow character leave room for the conversion. The vector starts zeroed
        // and its last element is kept out of the limit passed below, so the text is terminated.
        std::vector<TChar> t(folders.size() * 4 + 1);
        qxTChar_fromwcs(t.data(), fs::path(folders).wstring().c_str(), t.size() - 1);
        folderText.assign(t.data());
        // Only the pointer is exchanged, and the settings now point into folderText. That member
        // therefore has to stay unchanged until TearDown puts the old pointer back.
        savedDirs = gSettings.config.cFileDsnDirP;
        gSettings.config.cFileDsnDirP = folderText.data();
        // The login name is overwritten in place, so its text is copied rather than its address.
        std::strcpy(savedLogin, gSettings.login.cDatabaseNameA);
        std::strcpy(gSettings.login.cDatabaseNameA, "LOGIN");
        // Set once both old values are saved. Without it, TearDown after a skip would write a null
        // folder and an empty login name into the settings.
        restore = true;

        // names of this process and test: a server is shared
        table = GetParam() == qmdb::Driver::SQLite ? L"Features" : qmdb::uniqueName(L"features");
        // The space in the name means that SQL accepts it only in double quotes, which gives the
        // query builder a table it has to quote.
        oddTable = GetParam() == qmdb::Driver::SQLite ? L"Odd Table" : qmdb::uniqueName(L"odd table");
        ASSERT_EQ(QX_SUCCESS, attach(L"SOURCE"));
        // Set before the first CREATE, so TearDown also cleans up when a later statement fails.
        created = true;
        const std::wstring quotedOdd = L"\"" + oddTable + L"\"";
        // The first row has a name and nothing else, which makes it a group for the two rows after
        // it.
        for (const std::wstring& sql :
             {L"CREATE TABLE " + table + L" (Name VARCHAR(64), Type VARCHAR(64), Level VARCHAR(64))",
              L"INSERT INTO " + table + L" VALUES ('Walls', NULL, NULL)",
              L"INSERT INTO " + table + L" VALUES ('Wall line', 'Linear', 'WALL')",
              L"INSERT INTO " + table + L" VALUES ('Pole', 'Cell', 'POLE')",
              L"CREATE TABLE " + quotedOdd + L" (Name VARCHAR(64), Level VARCHAR(64))",
              L"INSERT INTO " + quotedOdd + L" VALUES ('Odd', 'ODD')"})
            ASSERT_EQ(QX_SUCCESS, qxDB_processSQL(sql.c_str())) << hostTesting::toUtf8(sql);

        DICTIONARY_SETTINGS_IMPORTDIALOG& s = gSettings.dialog.importDialog;
        std::strcpy(s.cDatabaseNameA, "SOURCE");
        std::strcpy(s.cTableNameA, tableA().c_str());
        // An empty clause means that the query gets no WHERE part and reads the whole table.
        s.cWhereClauseA[0] = 0;
        s.cSkipCharsA[0] = 0;
        s.dNumColumns = 3;
        const int types[] = {FILECSV_FIELD_FeatureName, FILECSV_FIELD_Level, FILECSV_FIELD_Colour};
        // Positions count from 0: Name is 0 and Level is 2, while Type at 1 stays unmapped. The
        // table ends at 2, so 9 has no value in any row.
        const int sources[] = {0, 2, 9};   // the third beyond every row
        for (int j = 0; j < 3; ++j)
        {
            s.iFieldTypesA[j] = types[j];
            s.iColumnIndexA[j] = sources[j];
        }
        selectNothing();
    }
    // A test may have left LOGIN attached, so SOURCE is attached again before the drops. On a
    // shared server the tables would otherwise remain.
    void TearDown() override
    {
        if (created && attach(L"SOURCE") == QX_SUCCESS)
        {
            qxDB_processSQL((L"DROP TABLE " + table).c_str());
            qxDB_processSQL((L"DROP TABLE \"" + oddTable + L"\"").c_str());
        }
        // The SQLite files lie in the temp folder, so the connection is closed before the base
        // fixture is torn down.
        qxDB_disconnectDatabase();
        if (restore)
        {
            gSettings.config.cFileDsnDirP = savedDirs;
            std::strcpy(gSettings.login.cDatabaseNameA, savedLogin);
        }
        EditorImport::TearDown();
    }
    std::string tableA() const { return hostTesting::toUtf8(table); }
    // The temporary stream closes the file at the end of the statement, so the data source can be
    // used straight away.
    void writeDsn(const char* name, const std::string& text)
    {
        std::ofstream(dsnFolder / (std::string(name) + ".dsn")) << text;
    }
    int attach(const wchar_t* name) { return qxDB_attachDatabase(name, fs::path(folders).wstring().c_str()); }
    std::wstring active() const
    {
        WChar name[256] = L"";
        qxDB_getActiveDatabase(name);
        return name;
    }

    fs::path                 dsnFolder;
    std::string              folders;
    // Owns the characters that cFileDsnDirP points to while a test runs.
    std::basic_string<TChar> folderText;
    TChar*                   savedDirs = nullptr;
    char                     savedLogin[256] = "";
    // restore says that the old settings were saved, created that SOURCE was attached and may hold
    // tables.
    bool                     restore = false, created = false;
    std::wstring             table, oddTable;
};

TEST_P(Odbc, TheQueryNamesAListedTableAndEndsAtTheClause)
{
    const std::wstring& t = table;
    const std::wstring  odd = L"\"" + oddTable + L"\"";
    // Starts with the name of a real table, so a check of the beginning alone would accept it. The
    // whole text has to match a listed table.
    const std::wstring  injected = t + L"; DROP TABLE " + t;
    // A ";" inside single or double quotes is data and stays in the query, while one outside them
    // refuses the clause. In 'it''s' the doubled quote does not end the string; the quote after
    // the s does, so the ";" behind it is outside.
    struct Case
    {
        std::wstring        table;
        const wchar_t*      clause;
        std::wstring        query;   // empty: refused
    } cases[] = {
        {t, L"Type = 'Cell'", L"SELECT * FROM " + t + L" WHERE Type = 'Cell';"},
        {t, L"", L"SELECT * FROM " + t + L";"},
        {t, L"Name = 'a;b' OR Name = \"x;y\"", L"SELECT * FROM " + t + L" WHERE Name = 'a;b' OR Name = \"x;y\";"},
        {oddTable, L"", L"SELECT * FROM " + odd + L";"},
        {t, L"1=1; DROP TABLE Features", L""},
        {t, L"Name = 'it''s'; DELETE FROM Features", L""},
        {L"Missing", L"", L""},
        {injected, L"", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(c.table) + " / " + hostTesting::toUtf8(c.clause));
        // The starting text shows that a refused query leaves the caller's string as it was.
        std::wstring query = L"untouched";
        EXPECT_EQ(c.query.empty() ? QX_ERROR : QX_SUCCESS, fODBC_buildQuery(&query, c.table.c_str(), c.clause));
        EXPECT_EQ(c.query.empty() ? L"untouched" : c.query, query);
    }
}

TEST_P(Odbc, RowsWithOnlyANameOpenGroupsForTheRowsAfterThem)
{
    EXPECT_EQ(QX_SUCCESS, fODBC_readTable(&gSettings, gSettings.featureForest));
    // Walls has no type and no level, so it becomes a group, and Wall line and Pole go into it.
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Walls(Wall line,Pole)),BUILDINGS(Door,Label)", shape());
    EXPECT_STREQ("WALL", find("Wall line")->dialog.required.cLevelNameA);
    EXPECT_EQ(0, find("Wall line")->dialog.checks.iColour);   // its source column is beyond the row
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    // the clause chooses the rows
    std::strcpy(gSettings.dialog.importDialog.cWhereClauseA, "Type = 'Cell'");
    // The second import adds to the first. Its only row is Pole, with no name-only row before it,
    // so Pole lands directly in ROADS and the Walls group of the first run is not opened again.
    EXPECT_EQ(QX_SUCCESS, fODBC_readTable(&gSettings, gSettings.featureForest));
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Walls(Wall line,Pole),Pole),BUILDINGS(Door,Label)",
              shape());
}

// A value is read whole, as a CSV cell is: one its field holds is taken as it is (a long
// description is not cut to 127), one character more refuses the row, named with its column,
// and the other rows are still imported.
TEST_P(Odbc, AValueLongerThanItsFieldRefusesItsRowNamingTheColumn)
{
    // Built on the table's name, so it stays unique on a shared server. TearDown does not know
    // this table, so the test drops it itself.
    const std::wstring longTable = table + L"_long";
    struct Row
    {
        const wchar_t* name;
        size_t         length;   // of the description
        bool           imported;
    } rows[] = {
        {L"Fits", 254, true},   // the field holds 254 characters
        {L"Over", 255, false},
        {L"Long", 200, true},
    };
    // The column takes 400 characters, so the database accepts all three rows and the limit met is
    // that of the feature's field. The names are lower case because PostgreSQL folds unquoted
    // names that way, which keeps the message the same for every driver.
    const std::wstring create = L"CREATE TABLE " + longTable + L" (name VARCHAR(64), descr VARCHAR(400))";
    ASSERT_EQ(QX_SUCCESS, qxDB_processSQL(create.c_str()));
    for (const Row& r : rows)
        ASSERT_EQ(QX_SUCCESS, qxDB_processSQL((L"INSERT INTO " + longTable + L" VALUES ('" + r.name + L"', '" +
                                               std::wstring(r.length, L'd') + L"')")
                                                  .c_str()));
    DICTIONARY_SETTINGS_IMPORTDIALOG& s = gSettings.dialog.importDialog;
    std::strcpy(s.cTableNameA, hostTesting::toUtf8(longTable).c_str());
    // Two mapped columns leave out the third mapping from SetUp. Position 0 still supplies the
    // feature name, and position 1 now supplies the description.
    s.dNumColumns = 2;
    s.iFieldTypesA[1] = FILECSV_FIELD_Description;
    s.iColumnIndexA[1] = 1;

    // The status is kept and checked after the drop, so a failed assertion cannot leave the table
    // behind.
    const int status = fODBC_readTable(&gSettings, gSettings.featureForest);
    qxDB_processSQL((L"DROP TABLE " + longTable).c_str());
    // A refused row does not make the import fail.
    EXPECT_EQ(QX_SUCCESS, status);
    for (const Row& r : rows)
    {
        SCOPED_TRACE(hostTesting::toUtf8(r.name));
        const Feature* f = find(hostTesting::toUtf8(r.name).c_str());
        ASSERT_EQ(r.imported, f != nullptr);
        if (f)
            EXPECT_EQ(std::string(r.length, 'd'), f->dialog.cDescrA);
    }
    // One box sums up the refused rows. Rows count from 1, so "Over", inserted second, is row 2.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"1 row(s) of table '" + longTable + L"' were not imported:\nrow 2: column 'descr' (Description) " +
                  L"longer than its field holds",
              hostTesting::messageBoxes()[0].text);
}

TEST_P(Odbc, ARefusedTableOrClauseSendsNothing)
{
    const std::string clause = "1=1; DROP TABLE " + tableA();
    struct Case
    {
        std::string table;
        const char* clause;
    } cases[] = {{tableA(), clause.c_str()}, {"Elsewhere", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.table);
        // Emptied for each case, so the count below covers this call alone.
        hostTesting::clearMessageBoxes();
        std::strcpy(gSettings.dialog.importDialog.cTableNameA, c.table.c_str());
        std::strcpy(gSettings.dialog.importDialog.cWhereClauseA, c.clause);
        EXPECT_EQ(QX_ERROR, fODBC_readTable(&gSettings, gSettings.featureForest));
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        // The text ends after the heading. Nothing from the driver follows, as it does for the
        // rejected query further down.
        EXPECT_EQ(L"ERROR: Couldn't import data from table '" + hostTesting::fromUtf8(c.table) + L"'.",
                  hostTesting::messageBoxes()[0].text);
        EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
        EXPECT_EQ(kTables, shape());
        // The table named in the clause's DROP must still exist.
        EXPECT_TRUE(qxDB_findTable(table.c_str()));
    }

    // a query the driver rejects shows its text
    hostTesting::clearMessageBoxes();
    // The table is listed and the clause has no ";", so the query is built and sent, and it is the
    // database that rejects the unknown column.
    std::strcpy(gSettings.dialog.importDialog.cTableNameA, tableA().c_str());
    std::strcpy(gSettings.dialog.importDialog.cWhereClauseA, "NoSuchColumn = 1");
    EXPECT_NE(QX_SUCCESS, fODBC_readTable(&gSettings, gSettings.featureForest));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const std::wstring heading = L"ERROR: Couldn't import data from table '" + table + L"'.";
    // Position 0 means that the box begins with the heading.
    EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(heading));
    EXPECT_GT(hostTesting::messageBoxes()[0].text.size(), heading.size());   // the driver's text follows
    EXPECT_EQ(kTables, shape());
}

TEST_P(Odbc, TheDialogImportsAndAttachesTheLoginDatabaseAgain)
{
    // A file without the .dsn extension in the same folder, which must not be offered as a data
    // source.
    std::ofstream(dsnFolder / "notes.txt") << "not a data source\n";
    // Filled while the dialog is open and compared after the import returns, when its items can no
    // longer be asked.
    std::vector<bool> visible;
    std::vector<std::wstring> sources, shownColumn, shownType;
    hostTesting::pushModalStep(FODBC_DIALOGID_Import, [&](MSDialog* db) {
        // The column boxes share one id, so each search starts just behind the item found last and
        // ends when there is none left.
        for (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, FODBC_ITEM_Column, 0); item;
             item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, FODBC_ITEM_Column, item->itemIndex + 1))
            visible.push_back(mdlDialog_itemIsVisible(db, item->itemIndex));
        DialogItem* combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, FODBC_ITEM_DataSource, 0);
        StringList* list = combo ? mdlDialog_comboBoxGetStrListP(combo->rawItemP) : nullptr;
        for (long i = 0; list && i < mdlStringList_size(list); ++i)
        {
            MSWChar* text = nullptr;
            mdlStringList_getMember(&text, nullptr, list, i);
            sources.push_back(text ? text : L"");
        }
        // the pairs show the mapping by name; choosing a name maps its position
        auto text = [db](Int32 id, int k) {
            // Steps to the box numbered k among those with this id: 0 takes the first, 1 searches
            // once more. If there are too few, the result is an empty string.
            DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, id, 0);
            for (; item && k > 0; --k)
                item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, id, item->itemIndex + 1);
            MSWChar value[256] = L"";
            if (item)
                mdlDialog_itemGetValue(nullptr, nullptr, value, db, item->itemIndex, 255);
            return std::wstring(value);
        };
        // Only two pairs are read, because the third maps position 9, which has no column name to
        // show.
        for (int k = 0; k < 2; ++k)
        {
            shownColumn.push_back(text(FODBC_ITEM_Column, k));
            shownType.push_back(text(FODBC_ITEM_FieldType, k));
        }
        // the first mapped column now reads the Type column
        std::string error;
        const bool  folded = GetParam() != qmdb::Driver::SQLite;
        ASSERT_TRUE(hostTesting::setItemValue(FODBC_DIALOGID_Import, RTYPE_ComboBox, FODBC_ITEM_Column,
                                              folded ? L"type" : L"Type", &error))
            << error;
        ASSERT_TRUE(hostTesting::pressButton(FODBC_DIALOGID_Import, ITEMID_OK, &error)) << error;
    });

    EXPECT_EQ(QX_SUCCESS, fODBC_importTable());
    // Names now come from the Type column, giving Linear and Cell. The Walls row has neither a
    // type nor a level, so it yields nothing, and the other two still have a level and become
    // features rather than groups.
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Linear,Cell),BUILDINGS(Door,Label)", shape());
    EXPECT_TRUE(modified("ROADS"));
    EXPECT_EQ(L"LOGIN", active());
    ASSERT_EQ(size_t(FODBC_PAIRS), visible.size());
    // The table has three columns and three are mapped, so pairs 0 to 2 are visible and the rest
    // hidden.
    for (int i = 0; i < FODBC_PAIRS; ++i)
        EXPECT_EQ(i < 3, bool(visible[size_t(i)])) << i;
    // PostgreSQL folds the unquoted column names
    const bool folded = GetParam() != qmdb::Driver::SQLite;
    EXPECT_EQ((std::vector<std::wstring>{folded ? L"name" : L"Name", folded ? L"level" : L"Level"}), shownColumn);
    EXPECT_EQ((std::vector<std::wstring>{L"Feature Name", L"Level"}), shownType);
    // Choosing the name Type stored its position, 1, in place of the 0 from SetUp.
    EXPECT_EQ(1, gSettings.dialog.importDialog.iColumnIndexA[0]);
    // Sorted, so the check does not depend on the order in which the data sources were listed.
    std::sort(sources.begin(), sources.end());
    EXPECT_EQ((std::vector<std::wstring>{L"LOGIN", L"SOURCE"}), sources);
}

// Cancelled, the dialog has still listed the source's tables: the login's database is
// attached again and nothing is read.
TEST_P(Odbc, ACancelledImportAttachesTheLoginDatabaseAgain)
{
    hostTesting::pushModalStep(FODBC_DIALOGID_Import, [&](MSDialog*) {
        EXPECT_EQ(L"SOURCE", active());
        std::string error;
        ASSERT_TRUE(hostTesting::pressButton(FODBC_DIALOGID_Import, ITEMID_Cancel, &error)) << error;
    });
    EXPECT_EQ(QX_ERROR, fODBC_importTable());
    // SetUp left SOURCE attached, so LOGIN can be active here only because the import attached it
    // on its way out.
    EXPECT_EQ(L"LOGIN", active());
    EXPECT_EQ(kTables, shape());
    EXPECT_FALSE(modified("ROADS"));
}

TEST_P(Odbc, WithoutTheEditRightNothingIsRead)
{
    gSettings.currentUser.iRights = USERS_RIGHT_ViewStandard;
    // The queued step would set this if the dialog opened. It stays false because the right is
    // checked first.
    bool opened = false;
    hostTesting::pushModalStep(FODBC_DIALOGID_Import, [&](MSDialog*) { opened = true; });
    EXPECT_EQ(QX_ERROR, fODBC_importTable());
    EXPECT_FALSE(opened);
    EXPECT_EQ(kTables, shape());
    EXPECT_FALSE(modified("ROADS"));
}

// Creates the whole set of tests for each driver in QM_DB_DRIVERS. A PostgreSQL entry without a
// server is skipped or failed in SetUp.
INSTANTIATE_TEST_SUITE_P(Drivers, Odbc, QM_DB_DRIVERS, qmdb::driverLabel);

} // namespace fodbctest
