// The table gate: the chosen tables loaded into the forest, unchanged loaded tables kept,
// VORNEL and other tables refused together; in the native and the SQLite store.
#include "ftmOpsFixture.h"
#include "ftmdialog/ftmFixture.h"
#include "servertables/serverFixture.h"
#include "featureForest.h"
#include "qxDialogMsgBox.h"

namespace ftmopstest {

using foresttest::Forest;
using servertest::utf8;

/* the gate allowed to choose without the dialog, without offering to create levels */
inline int gate()
{
    // Each gate test goes through this one call, so the native and the database store are asked in
    // the same way. It gives 0 once tables are loaded and QX_ERROR when the dialog is cancelled or
    // the choice is refused.
    return ftm_checkFeatureTable(nullptr, false, true, true, false, 0, 1, true, false);
}

/* the names of the forest's roots and of the loaded records, in order */
inline std::string loaded()
{
    // Roots are joined by commas, then comes " |", then each record with a blank before it: two
    // loaded tables give "BUILDINGS,ROADS | BUILDINGS ROADS". A record not linked to its root
    // shows "(no tree)", so one comparison catches a forest and a table list that disagree.
    std::string names;
    for (Feature* root = gSettings.featureForest; root; root = root->pNext)
        names += std::string(names.empty() ? "" : ",") + root->dialog.cNameA;
    names += " |";
    // List members are counted from 1, hence the <= in the condition. The null check comes first
    // because there may be no list yet.
    for (int i = 1; gSettings.tableList && i <= qxList_getSize(gSettings.tableList); ++i)
    {
        auto* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, i));
        names += std::string(" ") + info->cShortNameA + (info->pRoot ? "" : "(no tree)");
    }
    return names;
}

class NativeGate : public ftmtest::ManagerFixture
{
protected:
    fs::path folder = disciplines / "Roads";
    void SetUp() override
    {
        ManagerFixture::SetUp();
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
    }
    /* the dialog, when it opens, is cancelled; whether it opened */
    bool* cancelDialog()
    {
        // The flag is static because the step runs after this method has returned, when a local
        // would be gone. It is reset on each call, since the cases of a test share it.
        static bool shown;
        shown = false;
        hostTesting::pushModalStep(FTMDIALOG_ID, [](MSDialog*) {
            shown = true;
            hostTesting::closeDialog(FTMDIALOG_ID, ACTIONBUTTON_CANCEL);
        });
        return &shown;
    }
    // Neither pointer is checked, so call this only after a table has been loaded.
    static Feature* firstFeature() { return gSettings.featureForest->pFirstChild; }
    static std::vector<std::wstring> boxTexts()
    {
        std::vector<std::wstring> texts;
        for (const auto& box : hostTesting::messageBoxes())
            texts.push_back(box.text);
        return texts;
    }
};

// A feature renamed in memory serves as a marker. It survives when the gate keeps the tree and
// disappears when the table is read again, which the return value of 0 alone would not show.
TEST_F(NativeGate, OneTableIsLoadedWithoutTheDialogAndKeptWhileUnchanged)
{
    writeTable("ROADS", 2);
    EXPECT_EQ(0, gate());
    EXPECT_EQ("ROADS | ROADS", loaded());
    EXPECT_STREQ("ROADS", gSettings.dialog.feature.cLastShortNameListA);
    // The list behind the dialog's choice is not left in the settings after the gate has finished.
    EXPECT_EQ(nullptr, gSettings.dialog.ftm.pTableList);

    // the store reports the same modified text: the tree in memory stays
    std::strcpy(firstFeature()->dialog.cNameA, "Edited");
    EXPECT_EQ(0, gate());
    EXPECT_STREQ("Edited", firstFeature()->dialog.cNameA);

    // another user's export changes the modified text: the table is read again
    FEATURE_TABLE_INFO info{};
    std::strcpy(info.cShortNameA, "ROADS");
    std::strcpy(info.cVersionA, "1.1");
    std::strcpy(info.cIsVORNELA, "VORNEL=False");
    info.pRoot = written.table("ROADS");
    // The export replaces the stored table with a tree whose first feature is "Theirs", so that
    // name can reach the forest only by a fresh read.
    Forest::add(info.pRoot, "Theirs");
    ASSERT_EQ(0, fileDict_exportTable(&info, info.pRoot, "Ann Lee", L"Roads"));
    EXPECT_EQ(0, gate());
    EXPECT_STREQ("Theirs", firstFeature()->dialog.cNameA);
    // The newly read table takes the place of the old one. Had it been appended, ROADS would
    // appear twice on each side of the bar.
    EXPECT_EQ("ROADS | ROADS", loaded());
}

TEST_F(NativeGate, VornelAndOtherTablesLoadedTogetherAreRefused)
{
    writeTable("ROADS");
    writeTable("BUILDINGS");
    {
        // BUILDINGS becomes a VORNEL table
        FEATURE_TABLE_INFO info{};
        std::strcpy(info.cShortNameA, "BUILDINGS");
        std::strcpy(info.cIsVORNELA, "VORNEL=True");
        info.pRoot = written.table("BUILDINGS");
        ASSERT_EQ(0, fDict_saveDictionary(&info, (folder / "BUILDINGS.dict").wstring().c_str(), "Acme", FDICT_FORMAT));
    }
    gSettings.config.bSupportVornel = 1;
    // both were loaded before; the loaded tables are taken without the dialog
    ASSERT_EQ(0, featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList, "BUILDINGS,ROADS",
                                                  nullptr, L"Roads", 0, false));
    // Starts at 0 so that the 1 expected at the end of the test must have been set by the gate.
    gSettings.config.bAllowUnknownConformingCells = 0;

    EXPECT_EQ(QX_ERROR, gate());
    EXPECT_EQ(std::vector<std::wstring>{L"ERROR: You have tried to open a mix of VORNEL and non-VORNEL Tables. Please "
                                        L"select either all VORNEL or non-VORNEL tables."},
              boxTexts());
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
    // The refusal happens without unloading anything: both trees and both records are still there,
    // and the last-used names are still recorded.
    EXPECT_EQ("BUILDINGS,ROADS | BUILDINGS ROADS", loaded());
    EXPECT_STREQ("BUILDINGS, ROADS", gSettings.dialog.feature.cLastShortNameListA);

    // all VORNEL (the store's one table): unknown conforming cells are allowed
    fs::remove(folder / "ROADS.dict");
    hostTesting::clearMessageBoxes();
    EXPECT_EQ(0, gate());
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(1, gSettings.config.bAllowUnknownConformingCells);
}

// In each case no table can be chosen automatically, so the dialog must open. Cancelling it has to
// return QX_ERROR and leave both the forest and the dialog's table list empty.
TEST_F(NativeGate, TheDialogDecidesWhenNothingElseDoes)
{
    struct Case
    {
        const char*    label;
        bool           rail;      /* RAIL in the store beside ROADS */
        const wchar_t* allowed;   /* _QUILLMARSH_ALLOWED_TABLE_NAMES */
        const wchar_t* brand;     /* tables of the drawing's brand, or null */
        int            boxes;     /* re-brand warnings */
    };
    // In the second case the store holds ROADS and RAIL while the brand names ROADS and BRIDGES.
    // BRIDGES is missing, so one warning appears and the dialog follows. In the third case ROADS
    // is alone in the store, but the allowed names list just RAIL, so it is not taken by itself.
    const Case cases[] = {
        {"two tables", true, L"", nullptr, 0},
        {"brand names a table the store lacks", true, L"", L"ROADS,BRIDGES", 1},
        {"the one table is not allowed", false, L"RAIL", nullptr, 0},
    };
    writeTable("ROADS");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // What the case before left behind is removed first: the RAIL file here and the drawing's
        // brand further down. Otherwise the last case would still find two tables and a brand, and
        // would open the dialog for the wrong reason.
        fs::remove(folder / "RAIL.dict");
        if (c.rail)
            writeTable("RAIL");
        readConfig({{L"_QUILLMARSH_ALLOWED_TABLE_NAMES", c.allowed}});
        dgnData_deleteAllDisciplineDataInDGN();
        if (c.brand)
            brand(L"Main", L"Roads", L"", c.brand);
        // Cleared after the preparation, so that the count below covers just the boxes shown by
        // the gate.
        hostTesting::clearMessageBoxes();
        bool* shown = cancelDialog();
        EXPECT_EQ(QX_ERROR, gate());
        EXPECT_TRUE(*shown);
        ASSERT_EQ(size_t(c.boxes), hostTesting::messageBoxes().size());
        if (c.boxes)
        {
            EXPECT_EQ(-120, hostTesting::messageBoxes()[0].id);
        }
        EXPECT_EQ(nullptr, gSettings.featureForest);
        EXPECT_EQ(nullptr, gSettings.dialog.ftm.pTableList);
        // Drops a cancel step that was not used. If the dialog failed to open, the step would
        // otherwise wait in the queue and act in the next case.
        hostTesting::clearScript();
    }
}

TEST_F(NativeGate, SuggestedFeaturesAreOfferedForReviewToEditors)
{
    writeTable("ROADS");
    struct Case
    {
        const char* label;
        UInt32      rights;
        // disabled is the stored "Do not ask me again." setting; suggestions is the number passed
        // to writeTable for the Suggested_Features table.
        int         disabled, suggestions;
        bool        asked;
    };
    // The first case meets the three conditions for the question: the edit right, a prompt that is
    // not switched off and at least one suggestion. Each of the others breaks exactly one of them,
    // so a failure points to the condition concerned.
    const Case cases[] = {
        {"editor", USERS_RIGHT_EditStandard, 0, 1, true},
        {"prompt switched off", USERS_RIGHT_EditStandard, 1, 1, false},
        {"not an editor", 0, 0, 1, false},
        {"no suggestions", USERS_RIGHT_EditStandard, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        fs::remove(folder / "Suggested_Features.dict");
        writeTable("Suggested_Features", c.suggestions);
        gSettings.currentUser.iRights = c.rights;
        // Set anew for each case, because ticking the toggle in the first case leaves it at 1.
        gSettings.dialog.tools.prompts.disabled.SuggestedFeatures = c.disabled;
        hostTesting::clearMessageBoxes();
        // the question, when asked, is answered OK with "Do not ask me again." ticked
        std::wstring title, text;
        // Capturing by reference works here because the step runs inside gate(), while both
        // strings still exist; clearScript() below removes it if it was not used. An empty title
        // afterwards means that the question never appeared.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
            title = QXLIB_DIALOG_msgBoxState.title;
            text = QXLIB_DIALOG_msgBoxState.message;
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1, L"1");
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
        });
        // Queued second, so that it answers a table dialog opening after the question. Whether
        // that dialog opens does not matter here, which is why the result of gate() is not
        // checked.
        hostTesting::pushModalStep(FTMDIALOG_ID, [](MSDialog*) {
            hostTesting::closeDialog(FTMDIALOG_ID, ACTIONBUTTON_CANCEL);
        });
        gate();
        hostTesting::clearScript();
        const bool asked = !title.empty();
        if (asked)
        {
            EXPECT_EQ(L"Review Suggested Features?", title);
            EXPECT_EQ(L"One or more users have suggested new features to be added to the feature tables. Would "
                      L"you like to review these suggested features now?",
                      text);
        }
        EXPECT_EQ(c.asked, asked);
        // the toggle switches the prompt off for good
        if (c.asked)
        {
            EXPECT_EQ(1, gSettings.dialog.tools.prompts.disabled.SuggestedFeatures);
        }
    }
}

TEST_F(NativeGate, LoadingTablesBringsTheUsersOwnSuggestionsOrEveryonesWhenShown)
{
    writeTable("ROADS");
    FEATURE_TABLE_INFO info{};
    std::strcpy(info.cShortNameA, "Suggested_Features");
    std::strcpy(info.cModifiedA, "Tue Jan 06 11:00:00 2026 by bo.");
    std::strcpy(info.cVersionA, "0.1");
    std::strcpy(info.cIsVORNELA, "VORNEL=False");
    info.pRoot = written.table("Suggested_Features");
    // Each user gets a path such as "jo (Jo Smith)" / "a.dgn" / "ROADS" / "New kerb". The top
    // level names the user, and it is this level that the gate filters and the test reads back.
    for (const char* user : {"jo (Jo Smith)", "ann (Ann Lee)"})
        Forest::add(Forest::group(Forest::group(Forest::group(info.pRoot, user), "a.dgn"), "ROADS"), "New kerb");
    featureTable_addListIds(info.pRoot);
    ASSERT_EQ(0, fDict_saveDictionary(&info, (folder / "Suggested_Features.dict").wstring().c_str(), "Acme",
                                      FDICT_FORMAT));
    // Switches the review question off, so that the gate runs through without a box that has no
    // queued answer.
    gSettings.dialog.tools.prompts.disabled.SuggestedFeatures = 1;
    brand(L"Main", L"Roads", L"", L"ROADS");   // chosen without the dialog

    const struct
    {
        // The value for bFeaturesShowSuggested: 1 keeps the groups of both users, 0 just the one
        // of the user running the test.
        UInt8       shown;
        const char* groups;
    } cases[] = {
        {1, "jo (Jo Smith),ann (Ann Lee)"},
        {0, "jo (Jo Smith)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.shown));
        gSettings.config.bFeaturesShowSuggested = c.shown;
        EXPECT_EQ(0, gate());
        EXPECT_EQ("ROADS,Suggested_Features | ROADS Suggested_Features", loaded());
        Feature* root = featureTable_getSuggestionTable(gSettings.featureForest);
        ASSERT_TRUE(root);
        std::string groups;
        for (Feature* g = root->pFirstChild; g; g = g->pNext)
            groups += std::string(groups.empty() ? "" : ",") + g->dialog.cNameA;
        EXPECT_EQ(c.groups, groups);
        // Unloads forest and records between the cases. The store does not change, so the tables
        // could otherwise stay in memory with the groups chosen under the previous setting.
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
    }
}

/* ---- the database store ---- */

class DatabaseGate : public servertest::ServerTest
{
protected:
    // Both copies are made at construction, so they are valid even when SetUp returns early.
    UserProfile savedProfile = gSettings.currentUser;
    DICTIONARY_SETTINGS_FTM savedFtm = gSettings.dialog.ftm;
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip or fatal failure in the base SetUp ends just that function, so it must be asked
        // for here before going on. TearDown still runs in that case and puts the saved settings
        // back.
        if (IsSkipped() || HasFatalFailure())
            return;
        std::strcpy(gSettings.login.cDatabaseNameA, "Standards");
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        // Starts from default values, so that no table choice of an earlier test influences the
        // gate.
        gSettings.dialog.ftm = DICTIONARY_SETTINGS_FTM{};
    }
    void TearDown() override
    {
        // As in the native fixture, the list is destroyed before the saved settings overwrite its
        // pointer.
        qxList_destroy(&gSettings.dialog.ftm.pTableList);
        gSettings.currentUser = savedProfile;
        gSettings.dialog.ftm = savedFtm;
        ServerTest::TearDown();
    }
};

// The database counterpart of the native test: a renamed feature marks the tree in memory, and an
// export by a second user must make it disappear.
TEST_P(DatabaseGate, OneTableIsLoadedAndKeptWhileUnchanged)
{
    const std::wstring name = shortName(L"Gate");
    Forest forest;
    FEATURE_TABLE_INFO info = record(name);
    ASSERT_EQ(0, server_exportTable(&info, roads(forest, name), "Ann Lee", L"Standards"));

    // The store takes wide names while the records hold narrow ones, so the expected names are
    // converted to UTF-8.
    EXPECT_EQ(0, gate());
    EXPECT_EQ(utf8(name) + " | " + utf8(name), loaded());
    EXPECT_EQ(utf8(name), gSettings.dialog.feature.cLastShortNameListA);
    Feature* first = gSettings.featureForest->pFirstChild;
    ASSERT_NE(nullptr, first);
    std::strcpy(first->dialog.cNameA, "Edited");
    EXPECT_EQ(0, gate());
    EXPECT_STREQ("Edited", gSettings.featureForest->pFirstChild->dialog.cNameA);

    // another user's export: read again
    Forest theirs;
    Feature* root = theirs.table(utf8(name).c_str());
    Forest::add(root, "Theirs");
    FEATURE_TABLE_INFO other = record(name);
    ASSERT_EQ(0, server_exportTable(&other, root, "Bo Day", L"Standards"));
    EXPECT_EQ(0, gate());
    EXPECT_STREQ("Theirs", gSettings.featureForest->pFirstChild->dialog.cNameA);
}

using DatabaseOps = DatabaseGate;

TEST_P(DatabaseOps, CreateMakesBothTablesAndTheFirstHistoryRow)
{
    const std::wstring name = shortName(L"New");
    ASSERT_EQ(0, ftm_createNewFeatureTable(utf8(name).c_str(), "Rail lines", "1.0", "Jo Bloggs",
                                           "Mon Jan  1 10:00:00 2024", 3, "VORNEL=False"));
    EXPECT_TRUE(exists(L"Table_" + name));
    // The row repeats the arguments of the create call: row 1, the user, the description, the
    // count 3, version 1.0 and the VORNEL text. The creation date is not among the columns that
    // history() returns.
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"1", L"Jo Bloggs", L"Rail lines", L"3", L"1.0",
                                                        L"VORNEL=False"}}),
              history(name));
    // the count is that of the latest history row
    ASSERT_EQ(0, server_updateInfoTable((L"iTable_" + name).c_str(), L"Export", L"1.1", L"Jo", L"Tue", 7,
                                        L"VORNEL=False"));
    // The first row says 3 and the added one 7, so 7 shows that the latest row counts.
    EXPECT_EQ(7, ftm_getNumTableRows(utf8(name).c_str()));
    // An unknown table gives 0, just as an empty one does. A caller cannot tell the two apart by
    // this number.
    EXPECT_EQ(0, ftm_getNumTableRows("NoSuchTable"));
}

// The history must follow the table to its new name, and the description in its first row becomes
// the new one. at() throws when the row is missing, so the test fails instead of reading past the
// end.
TEST_P(DatabaseOps, RenameMovesTheTableAndItsHistory)
{
    const std::wstring name = shortName(L"Old"), renamed = shortName(L"New");
    ASSERT_EQ(0, ftm_createNewFeatureTable(utf8(name).c_str(), "Rail", "1.0", "Jo", "Mon", 0, "VORNEL=False"));
    EXPECT_EQ(0, ftm_renameFeatureTable(utf8(renamed).c_str(), utf8(name).c_str(), "Rail lines"));
    EXPECT_FALSE(exists(L"Table_" + name));
    EXPECT_TRUE(exists(L"Table_" + renamed));
    EXPECT_EQ(L"Rail lines", history(renamed).at(0).at(2));
}

// the gate lists every table of the database, so it needs a database of its own
INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseGate, ::testing::Values(qmdb::Driver::SQLite), qmdb::driverLabel);
// DatabaseOps is the same class as DatabaseGate under a second name. gtest treats the names as
// separate suites, which lets these tests run on each driver of QM_SERVER_DRIVERS while the gate
// tests stay on SQLite.
INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseOps, QM_SERVER_DRIVERS, qmdb::driverLabel);

} // namespace ftmopstest
