// The ODBC table import over a SQLite data source reached through a File DSN: the query it
// sends, what it refuses to send, how rows become groups and features, and the login's
// database attached again afterwards.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "fODBC.h"
#include "fdct/editorImportFixture.h"
#include "fileCSVFields.h"
#include "dialogResources.h"
#include "fileCSVPreview.h"
#include "mdlStringList.h"
#include "qxDB.h"
#include "qxTChar.h"

namespace fodbctest {

using namespace editorimport;

class Odbc : public EditorImport
{
protected:
    void SetUp() override
    {
        EditorImport::SetUp();
        dsnFolder = temp->path() / "dsn";
        fs::create_directories(dsnFolder);
        writeDsn("LOGIN", temp->path() / "login.sqlite");
        writeDsn("SOURCE", temp->path() / "source.sqlite");
        folders = fs::path(dsnFolder / "").string();
        std::vector<TChar> t(folders.size() * 4 + 1);
        qxTChar_fromwcs(t.data(), fs::path(folders).wstring().c_str(), t.size() - 1);
        folderText.assign(t.data());
        savedDirs = gSettings.config.cFileDsnDirP;
        gSettings.config.cFileDsnDirP = folderText.data();
        std::strcpy(savedLogin, gSettings.login.cDatabaseNameA);
        std::strcpy(gSettings.login.cDatabaseNameA, "LOGIN");

        ASSERT_EQ(QX_SUCCESS, attach(L"SOURCE"));
        for (const wchar_t* sql :
             {L"CREATE TABLE Features (Name TEXT, Type TEXT, Level TEXT)",
              L"INSERT INTO Features VALUES ('Walls', NULL, NULL)",
              L"INSERT INTO Features VALUES ('Wall line', 'Linear', 'WALL')",
              L"INSERT INTO Features VALUES ('Pole', 'Cell', 'POLE')",
              L"CREATE TABLE \"Odd Table\" (Name TEXT, Level TEXT)",
              L"INSERT INTO \"Odd Table\" VALUES ('Odd', 'ODD')"})
            ASSERT_EQ(QX_SUCCESS, qxDB_processSQL(sql)) << hostTesting::toUtf8(sql);

        DICTIONARY_SETTINGS_IMPORTDIALOG& s = gSettings.dialog.importDialog;
        std::strcpy(s.cDatabaseNameA, "SOURCE");
        std::strcpy(s.cTableNameA, "Features");
        s.cWhereClauseA[0] = 0;
        s.cSkipCharsA[0] = 0;
        s.dNumColumns = 3;
        const int types[] = {FILECSV_FIELD_FeatureName, FILECSV_FIELD_Level, FILECSV_FIELD_Colour};
        const int sources[] = {0, 2, 9};   // the third beyond every row
        for (int j = 0; j < 3; ++j)
        {
            s.iFieldTypesA[j] = types[j];
            s.iColumnIndexA[j] = sources[j];
        }
        selectNothing();
    }
    void TearDown() override
    {
        qxDB_disconnectDatabase();
        gSettings.config.cFileDsnDirP = savedDirs;
        std::strcpy(gSettings.login.cDatabaseNameA, savedLogin);
        EditorImport::TearDown();
    }
    void writeDsn(const char* name, const fs::path& database)
    {
        std::ofstream(dsnFolder / (std::string(name) + ".dsn")) << "[ODBC]\nDRIVER=SQLite3\nDatabase="
                                                                 << database.string() << "\n";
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
    std::basic_string<TChar> folderText;
    TChar*                   savedDirs = nullptr;
    char                     savedLogin[256] = "";
};

TEST_F(Odbc, TheQueryNamesAListedTableAndEndsAtTheClause)
{
    struct Case
    {
        const wchar_t* table;
        const wchar_t* clause;
        const wchar_t* query;   // null: refused
    } cases[] = {
        {L"Features", L"Type = 'Cell'", L"SELECT * FROM Features WHERE Type = 'Cell';"},
        {L"Features", L"", L"SELECT * FROM Features;"},
        {L"Features", L"Name = 'a;b' OR Name = \"x;y\"", L"SELECT * FROM Features WHERE Name = 'a;b' OR Name = \"x;y\";"},
        {L"Odd Table", L"", L"SELECT * FROM \"Odd Table\";"},
        {L"Features", L"1=1; DROP TABLE Features", nullptr},
        {L"Features", L"Name = 'it''s'; DELETE FROM Features", nullptr},
        {L"Missing", L"", nullptr},
        {L"Features; DROP TABLE Features", L"", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(c.table) + " / " + hostTesting::toUtf8(c.clause));
        std::wstring query = L"untouched";
        EXPECT_EQ(c.query ? QX_SUCCESS : QX_ERROR, fODBC_buildQuery(&query, c.table, c.clause));
        EXPECT_EQ(c.query ? c.query : L"untouched", query);
    }
}

TEST_F(Odbc, RowsWithOnlyANameOpenGroupsForTheRowsAfterThem)
{
    EXPECT_EQ(QX_SUCCESS, fODBC_readTable(&gSettings, gSettings.featureForest));
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Walls(Wall line,Pole)),BUILDINGS(Door,Label)", shape());
    EXPECT_STREQ("WALL", find("Wall line")->dialog.required.cLevelNameA);
    EXPECT_EQ(0, find("Wall line")->dialog.checks.iColour);   // its source column is beyond the row
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    // the clause chooses the rows
    std::strcpy(gSettings.dialog.importDialog.cWhereClauseA, "Type = 'Cell'");
    EXPECT_EQ(QX_SUCCESS, fODBC_readTable(&gSettings, gSettings.featureForest));
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Walls(Wall line,Pole),Pole),BUILDINGS(Door,Label)",
              shape());
}

TEST_F(Odbc, ARefusedTableOrClauseSendsNothing)
{
    struct Case
    {
        const char* table;
        const char* clause;
    } cases[] = {{"Features", "1=1; DROP TABLE Features"}, {"Elsewhere", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.table);
        hostTesting::clearMessageBoxes();
        std::strcpy(gSettings.dialog.importDialog.cTableNameA, c.table);
        std::strcpy(gSettings.dialog.importDialog.cWhereClauseA, c.clause);
        EXPECT_EQ(QX_ERROR, fODBC_readTable(&gSettings, gSettings.featureForest));
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_EQ(L"ERROR: Couldn't import data from table '" + hostTesting::fromUtf8(c.table) + L"'.",
                  hostTesting::messageBoxes()[0].text);
        EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
        EXPECT_EQ(kTables, shape());
        EXPECT_TRUE(qxDB_findTable(L"Features"));
    }

    // a query the driver rejects shows its text
    hostTesting::clearMessageBoxes();
    std::strcpy(gSettings.dialog.importDialog.cTableNameA, "Features");
    std::strcpy(gSettings.dialog.importDialog.cWhereClauseA, "NoSuchColumn = 1");
    EXPECT_NE(QX_SUCCESS, fODBC_readTable(&gSettings, gSettings.featureForest));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(L"ERROR: Couldn't import data from table 'Features'."));
    EXPECT_GT(hostTesting::messageBoxes()[0].text.size(), std::wstring(L"ERROR: Couldn't import data from table 'Features'.").size());
    EXPECT_EQ(kTables, shape());
}

TEST_F(Odbc, TheDialogImportsAndAttachesTheLoginDatabaseAgain)
{
    std::ofstream(dsnFolder / "notes.txt") << "not a data source\n";
    std::vector<bool> visible;
    std::vector<std::wstring> sources;
    hostTesting::pushModalStep(FODBC_DIALOGID_Import, [&](MSDialog* db) {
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
        std::string error;
        ASSERT_TRUE(hostTesting::pressButton(FODBC_DIALOGID_Import, ITEMID_OK, &error)) << error;
    });

    EXPECT_EQ(QX_SUCCESS, fODBC_importTable());
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Walls(Wall line,Pole)),BUILDINGS(Door,Label)", shape());
    EXPECT_TRUE(modified("ROADS"));
    EXPECT_EQ(L"LOGIN", active());
    ASSERT_EQ(size_t(FODBC_PAIRS), visible.size());
    for (int i = 0; i < FODBC_PAIRS; ++i)
        EXPECT_EQ(i < 3, bool(visible[size_t(i)])) << i;
    std::sort(sources.begin(), sources.end());
    EXPECT_EQ((std::vector<std::wstring>{L"LOGIN", L"SOURCE"}), sources);
}

TEST_F(Odbc, WithoutTheEditRightNothingIsRead)
{
    gSettings.currentUser.iRights = USERS_RIGHT_ViewStandard;
    bool opened = false;
    hostTesting::pushModalStep(FODBC_DIALOGID_Import, [&](MSDialog*) { opened = true; });
    EXPECT_EQ(QX_ERROR, fODBC_importTable());
    EXPECT_FALSE(opened);
    EXPECT_EQ(kTables, shape());
    EXPECT_FALSE(modified("ROADS"));
}

} // namespace fodbctest
