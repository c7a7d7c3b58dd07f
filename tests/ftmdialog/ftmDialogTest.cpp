// The Manager's choice of tables: without the dialog (brand, locks, a single table, the
// loaded tables) or through dialog 22, and the automatic branding after its OK.
#include "ftmDialog.h"
#include "featureRecord.h"
#include "ftmFixture.h"

namespace ftmtest {

// One row of the table test below: the state to set up, then what must come of it. In the rows
// given, result 3 goes with a choice made without the dialog and 4 with a dialog that opened and
// was cancelled.
struct ChoiceCase
{
    const char*              name;
    std::vector<std::string> tables, locked;
    const wchar_t*           brandTables;   // null: no brand
    const wchar_t*           allowed;       // _QUILLMARSH_ALLOWED_TABLE_NAMES
    UInt32                   rights;
    bool                     loadedRoads, confirm, manage, autoSelect;
    int                      result;
    // Compared only when the dialog stays closed, so the names in rows that expect the dialog are
    // not checked.
    std::string              chosen;
    bool                     dialog;
    const wchar_t*           box;           // start of the one warning, or null
};

class ManagerChoice : public ManagerFixture
{
protected:
    // the result, and whether the dialog was shown (it is cancelled)
    int open(bool manage, bool autoSelect, bool* shown)
    {
        *shown = false;
        hostTesting::pushModalStep(FTMDIALOG_ID, [shown](MSDialog*) {
            *shown = true;
            hostTesting::closeDialog(FTMDIALOG_ID, ACTIONBUTTON_CANCEL);
        });
        int result = ftmDialog_open(L"Feature Table Manager: Select Tables", manage, autoSelect, 0, 0, false);
        // Where a case is decided without the dialog the step is still waiting; left there, it
        // would answer the next dialog to open and mix two cases.
        hostTesting::clearScript();
        return result;
    }
};

TEST_F(ManagerChoice, WithoutTheDialogOnlyWhenTheCaseDecides)
{
    const UInt32 locked = USERS_RIGHT_LockFeatureTables, others = USERS_RIGHT_AddOtherTables;
    // Example: with RAIL, ROADS and SIGNS in the store and the brand 'ROADS, signs' the choice is
    // ROADS,SIGNS, so the space and the letter case in the brand do not matter. A brand with
    // BRIDGES, which the store lacks, leads to a warning and the dialog instead.
    const ChoiceCase cases[] = {
        {"one table", {"ROADS"}, {}, nullptr, nullptr, 0, false, true, false, true, 3, "ROADS", false, nullptr},
        // the single table is not allowed: the user chooses, nothing is taken silently
        {"one disallowed table", {"ROADS"}, {}, nullptr, L"RAIL", 0, false, true, false, true, 4, "", true, nullptr},
        {"branded tables", {"RAIL", "ROADS", "SIGNS"}, {}, L"ROADS, signs", nullptr, 0, false, true, false, true, 3,
         "ROADS,SIGNS", false, nullptr},
        {"brand names a table the store lacks", {"RAIL", "ROADS"}, {}, L"ROADS,BRIDGES", nullptr, 0, false, true,
         false, true, 4, "ROADS", true, L"WARNING: Could not load all feature tables for this file."},
        {"branded table disallowed", {"RAIL", "ROADS"}, {}, L"ROADS", L"RAIL", 0, false, true, false, true, 4, "",
         true, L"WARNING: Some of the branded feature tables are not allowed"},
        {"locked user", {"RAIL", "ROADS"}, {"ROADS"}, nullptr, nullptr, locked, false, true, false, true, 3, "ROADS",
         false, nullptr},
        {"locked user who may add others", {"RAIL", "ROADS"}, {"ROADS"}, nullptr, nullptr, locked | others, false,
         true, false, true, 4, "", true, nullptr},
        {"locked table disallowed", {"RAIL", "ROADS"}, {"RAIL"}, nullptr, L"ROADS", locked, false, true, false, true,
         4, "ROADS", true, L"WARNING: Could not load all feature tables. Some of the locked"},
        {"loaded tables", {"RAIL", "ROADS"}, {}, nullptr, nullptr, 0, true, false, false, true, 3, "ROADS", false,
         nullptr},
        {"loaded tables to confirm", {"RAIL", "ROADS"}, {}, nullptr, nullptr, 0, true, true, false, true, 4, "", true,
         nullptr},
        {"management mode", {"ROADS"}, {}, nullptr, nullptr, 0, false, false, true, true, 4, "", true, nullptr},
        {"no automatic choice", {"ROADS"}, {}, nullptr, nullptr, 0, false, false, false, false, 4, "", true, nullptr},
    };
    for (const ChoiceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The drawing and gSettings are shared by all cases, so whatever a case may set is cleared
        // or set again first: the brand here, then the configuration, the store's list, the rights
        // and the loaded tables.
        dgnData_deleteAllDisciplineDataInDGN();
        if (c.brandTables)
            brand(L"Main", L"Roads", L"", c.brandTables);
        // A variable stays defined from one case to the next, so a case without a limit must
        // define it as empty and not leave it out.
        readConfig({{L"_QUILLMARSH_ALLOWED_TABLE_NAMES", c.allowed ? c.allowed : L""}});
        storeTables(c.tables, c.locked);
        gSettings.currentUser.iRights = c.rights;
        std::strcpy(gSettings.currentUser.cLockedTablesA, "ROADS,RAIL");
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
        if (c.loadedRoads)
            loadRoads();
        // Although the field sits in a group called disabled, a true value brings the dialog up:
        // with ROADS loaded, false takes ROADS at once and true asks the user.
        gSettings.dialog.tools.prompts.disabled.ConfirmFeatureTables = c.confirm;
        hostTesting::clearMessageBoxes();

        bool shown = false;
        EXPECT_EQ(c.result, open(c.manage, c.autoSelect, &shown));
        EXPECT_EQ(c.dialog, shown);
        if (!shown)   // else the dialog's rows decide
        {
            EXPECT_EQ(c.chosen, chosen());
        }
        const auto& boxes = hostTesting::messageBoxes();
        ASSERT_EQ(c.box ? 1u : 0u, boxes.size());
        if (c.box)
        {
            // rfind with position 0 can match only at the start of the text, so the result 0 means
            // that the message begins with c.box; what follows is left open.
            EXPECT_EQ(0u, boxes[0].text.rfind(c.box, 0)) << std::string(boxes[0].text.begin(), boxes[0].text.end());
            EXPECT_EQ(MSGBOX_OK_120, boxes[0].id);
            EXPECT_EQ(MSGBOX_ICON_WARNING, boxes[0].icon);
        }
    }
}

TEST_F(ManagerChoice, ReBrandWarningNamesTheBrandAndWhereItCameFrom)
{
    // The brand names a database and leaves the discipline empty, which is why the message below
    // says 'in Database'. BRIDGES is not in the store, and that sets the warning off.
    brand(L"Main", L"", L"RoadsDB", L"ROADS,BRIDGES");
    storeTables({"RAIL", "ROADS"});
    bool shown = false;
    open(false, true, &shown);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const std::wstring& text = hostTesting::messageBoxes()[0].text;
    EXPECT_NE(std::wstring::npos, text.find(L"The required tables are:\n 'ROADS,BRIDGES'\n\nin Database:\n 'RoadsDB'"));
}

TEST_F(ManagerChoice, SeveralChosenTablesSumUpInTheWorkingRecord)
{
    std::vector<std::string> names;
    std::string all;
    // Each name has 14 characters, so the joined list outgrows the short name: four names with
    // three commas make 59 characters, 62 with the dots, while a fifth name would make 74.
    for (int i = 0; i < 8; ++i)
    {
        names.push_back("TABLE_NUMBER_" + std::to_string(i));
        all += (all.empty() ? "" : ",") + names.back();
    }
    storeTables(names);
    std::wstring brandList(all.begin(), all.end());
    brand(L"Main", L"Roads", L"", brandList.c_str());
    bool shown = false;
    ASSERT_EQ(3, open(false, true, &shown));
    const DICTIONARY_SETTINGS_FTM_SELECTED& selected = gSettings.dialog.ftm.selected;
    EXPECT_EQ(8, gSettings.dialog.ftm.iNumSelected);
    // storeTables gives the first table 1 feature, the second 2 and so on, so a sum of 36 shows
    // that all eight records were added up and not just one of them taken.
    EXPECT_EQ(1 + 2 + 3 + 4 + 5 + 6 + 7 + 8, selected.iNumFeatures);
    const std::string shortName = selected.cShortNameA;
    EXPECT_LE(shortName.size(), 63u);
    EXPECT_EQ("TABLE_NUMBER_0,TABLE_NUMBER_1,TABLE_NUMBER_2,TABLE_NUMBER_3...", shortName);
}

/* ---- the dialog ---- */

class ManagerDialog : public ManagerFixture
{
protected:
    // The base set-up must come first: it makes the Roads folder the dictionaries go into. Files
    // and records are made in the same order, which gives RAIL row 0 and ROADS row 1 in the tests
    // below.
    void SetUp() override
    {
        ManagerFixture::SetUp();
        writeTable("RAIL");
        writeTable("ROADS");
        storeTables({"RAIL", "ROADS"});
    }
    // runs the dialog: step sees it open, then it ends with action
    int run(std::function<void()> step, int action, bool noAutoBrand = false)
    {
        hostTesting::pushModalStep(FTMDIALOG_ID, [step, action](MSDialog*) {
            step();
            hostTesting::closeDialog(FTMDIALOG_ID, action);
        });
        int result = ftmDialog_open(L"Feature Table Manager: Report Tables", true, false, 0, 0, noAutoBrand);
        hostTesting::clearScript();
        return result;
    }
    static std::vector<std::wstring> rows()
    {
        std::vector<std::wstring> names;
        StringListP list = mdlDialog_listBoxGetStrListP(ftmDialog_getListBox());
        for (long i = 0; list && i < mdlStringList_size(list); ++i)
        {
            MSWChar* text = nullptr;
            mdlStringList_getMember(&text, nullptr, list, i);
            names.push_back(text);
        }
        return names;
    }
};

TEST_F(ManagerDialog, ListsTheStoreAndTakesTheRowsChosen)
{
    // Lower case although the table is RAIL: the preselection has to ignore the case to find row
    // 0.
    std::strcpy(gSettings.dialog.feature.cLastShortNameListA, "rail");
    std::vector<std::wstring> listed;
    bool railPreselected = false, blocked = true;
    MSWChar title[128] = {};
    EXPECT_EQ(FTMDIALOG_Chosen, run([&] {
                  // A failing assert returns from this lambda alone; run() still closes the dialog
                  // afterwards, so the modal loop ends.
                  ASSERT_TRUE(ftmDialog_find());
                  listed = rows();
                  railPreselected = mdlDialog_listBoxCellIsSelected(ftmDialog_getListBox(), 0, 0);
                  blocked = ftmDialog_isUpdateBlocked();
                  mdlWindow_titleGet(title, 128, ftmDialog_find());
                  hostTesting::selectRow(FTMDIALOG_ID, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, 1);
              },
              ACTIONBUTTON_OK));
    EXPECT_EQ((std::vector<std::wstring>{L"RAIL", L"ROADS"}), listed);
    EXPECT_TRUE(railPreselected);
    EXPECT_FALSE(blocked);
    EXPECT_STREQ(L"Feature Table Manager: Report Tables", title);
    EXPECT_EQ("ROADS", chosen());
    EXPECT_STREQ("ROADS", gSettings.dialog.ftm.selected.cShortNameA);
    EXPECT_TRUE(ftmDialog_isManageMode());
    EXPECT_FALSE(ftmDialog_find());
    EXPECT_FALSE(ftmDialog_getListBox());

    // the last loaded tables are taken as they are when the user only confirms
    EXPECT_EQ(FTMDIALOG_Chosen, run([] {}, ACTIONBUTTON_OK));
    EXPECT_EQ("RAIL", chosen());
    EXPECT_EQ(FTMDIALOG_NotChosen, run([] {}, ACTIONBUTTON_CANCEL));
}

TEST_F(ManagerDialog, AutomaticBrandingAfterOk)
{
    readConfig({{L"_QUILLMARSH_BRANDING_AUTO", L"1"}});
    gSettings.dialog.ftm.biAutoBrand = true;
    gSettings.currentUser.iRights = USERS_RIGHT_Administrator | USERS_RIGHT_Brand;
    auto brandedTables = [] {
        WChar* tables = nullptr;
        dgnData_readDisciplineFromDGN(mdlModelRef_getActive(), nullptr, nullptr, nullptr, &tables, nullptr,
                                      nullptr, nullptr, nullptr);
        std::wstring text = tables ? tables : L"<none>";
        dlmSystem_mdlFree(tables);
        return text;
    };
    auto pickRail = [] { hostTesting::selectRow(FTMDIALOG_ID, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, 0); };

    // noAutoBrand, then a disallowed table, leave the model as it was
    run(pickRail, ACTIONBUTTON_OK, true);
    EXPECT_EQ(L"<none>", brandedTables());
    // Only the new variable is given: the switch for automatic branding stays defined from the
    // start of the test and is read again with it.
    readConfig({{L"_QUILLMARSH_ALLOWED_TABLE_NAMES", L"ROADS"}});
    run(pickRail, ACTIONBUTTON_OK);
    EXPECT_EQ(L"<none>", brandedTables());
    // The messages are not cleared between the two runs, so a count of one also shows that the run
    // with noAutoBrand gave none.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"WARNING: Automatic branding has been skipped due to the selection of disallowed tables for this "
              L"workspace. Disallowed tables include:\n\nRAIL",
              hostTesting::messageBoxes()[0].text);
    EXPECT_EQ(MSGBOX_OK_119, hostTesting::messageBoxes()[0].id);

    readConfig({{L"_QUILLMARSH_ALLOWED_TABLE_NAMES", L""}});
    run(pickRail, ACTIONBUTTON_OK);
    EXPECT_EQ(L"RAIL", brandedTables());

    // a branded model is re-branded only with the right to modify brands
    auto pickRoads = [] { hostTesting::selectRow(FTMDIALOG_ID, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, 1); };
    run(pickRoads, ACTIONBUTTON_OK);
    // The right to brand is enough for a drawing without a brand; replacing RAIL by ROADS needs
    // ModifyBranding as well, so the first attempt changes nothing.
    EXPECT_EQ(L"RAIL", brandedTables());
    gSettings.currentUser.iRights |= USERS_RIGHT_ModifyBranding;
    run(pickRoads, ACTIONBUTTON_OK);
    EXPECT_EQ(L"ROADS", brandedTables());
}

} // namespace ftmtest
