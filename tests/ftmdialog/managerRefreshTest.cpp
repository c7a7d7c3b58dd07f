// The Manager dialog's refresh: its status texts, the items by rights and edit state, the
// rows the user may keep selected, the working record of several rows, and dialog 93.
#include "ftmDialog.h"
#include "featureRecord.h"
#include "ftmFixture.h"
#include "host/testingDlg.h"
#include "qxStringDynamic.h"

namespace ftmtest {
namespace refresh {

// Adds the state that the refresh reads outside gSettings: ftmEditMode and the switches
// ftmSelectLocked and ftmSelectBranded are globals, so a test that changes them would pass its
// mode on to the next unless TearDown reset them.
class ManagerRefresh : public ManagerFixture
{
protected:
    // Copied at construction, before the base SetUp clears ConfirmFeatureTables, so the values
    // from before the test come back.
    DICTIONARY_SETTINGS_TOOLS_PROMPTS_DISABLED savedPrompts = gSettings.dialog.tools.prompts.disabled;

    void TearDown() override
    {
        gSettings.dialog.tools.prompts.disabled = savedPrompts;
        gSettings.dialog.ftm.sync = DICTIONARY_SETTINGS_FTM_SYNC{};
        ftmEditMode = FTM_EDIT_None;
        ftmSelectLocked = ftmSelectBranded = 0;
        ManagerFixture::TearDown();
    }
    // tables as dictionary files and as the Manager's records
    void tables(const std::vector<std::string>& names, const std::vector<std::string>& locked = {})
    {
        // Both are needed. A rebuild of the rows reads the dictionaries, while the feature counts
        // in the working record come from the Manager's records, where they differ from the 2
        // features in each file.
        for (const std::string& name : names)
            writeTable(name.c_str());
        storeTables(names, locked);
    }
    // dialog 22 open (manage: management mode, no automatic choice) while step runs; then cancelled
    int run(bool manage, std::function<void(MSDialog*)> step)
    {
        hostTesting::pushModalStep(FTMDIALOG_ID, [step](MSDialog* db) {
            step(db);
            hostTesting::closeDialog(FTMDIALOG_ID, ACTIONBUTTON_CANCEL);
        });
        int result = ftmDialog_open(L"Feature Table Manager", manage, false, 0, 0, true);
        hostTesting::clearScript();
        return result;
    }
    // A missing item is reported with its id, but null is still returned and the callers read
    // through it, so the id must belong to the open dialog.
    static DialogItem* item(MSDialog* db, UInt32 type, Int32 id)
    {
        DialogItem* found = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
        EXPECT_NE(nullptr, found) << id;
        return found;
    }
    static bool shown(MSDialog* db, Int32 id, UInt32 type = RTYPE_PushButton)
    {
        return mdlDialog_itemIsVisible(db, item(db, type, id)->itemIndex);
    }
    static bool enabled(MSDialog* db, Int32 id, UInt32 type = RTYPE_PushButton)
    {
        return mdlDialog_itemGetEnabledState(db, item(db, type, id)->itemIndex);
    }
    // Takes the selection from the list box itself. chosen() takes it from the records, and the
    // two are compared to see that a refresh keeps them in step.
    static std::string selectedRows()
    {
        RawItemHdr* list = ftmDialog_getListBox();
        StringListP rows = mdlDialog_listBoxGetStrListP(list);
        std::string names;
        for (long i = 0; rows && i < mdlStringList_size(rows); ++i)
            if (mdlDialog_listBoxCellIsSelected(list, int(i), 0))
            {
                MSWChar* text = nullptr;
                mdlStringList_getMember(&text, nullptr, rows, i);
                names += (names.empty() ? "" : ",") + std::string(text, text + std::wcslen(text));
            }
        return names;
    }
    static MenuRef* menu(MSDialog* db, Int32 id)
    {
        return mdlDialog_menuBarFindMenu(item(db, RTYPE_MenuBar, FTMDIALOG_ITEM_MenuBar)->rawItemP,
                                         RTYPE_PulldownMenu, id);
    }
    static bool menuItemOn(MSDialog* db, Int32 menuId, Int32 searchId)
    {
        MenuRef* m = menu(db, menuId);
        return hostTesting::menuItemIsEnabled(m, mdlDialog_menuBarFindItem(m, searchId));
    }
    // Looks in the Options menu only. The tests expect mark 2 for the switches they have set to a
    // nonzero value.
    static int mark(MSDialog* db, Int32 searchId)
    {
        MenuRef* m = menu(db, FTMDIALOG_MENU_Options);
        return mdlDialog_textPDMItemGetMark(m, mdlDialog_menuBarFindItem(m, searchId));
    }
    static UInt16 textAttributes(MSDialog* db, Int32 id)
    {
        UInt16 attributes = 0xffff;
        mdlDialog_textGetInfo(nullptr, &attributes, nullptr, item(db, RTYPE_Text, id)->rawItemP);
        return attributes;
    }
};

TEST_F(ManagerRefresh, StatusTextsFollowTheBrandAndTheStore)
{
    // The arithmetic: 19 names and 18 commas make 189 characters, 192 with the dots. A twentieth
    // name would make 199 and, with the dots, 202.
    std::string many;   // 30 names of 9 characters: only 19 and "..." fit in 200
    std::string fitting;
    for (int i = 0; i < 30; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "TABLE_A%02d", i);
        many += (many.empty() ? "" : ",") + std::string(name);
        if (i < 19)
            fitting += (fitting.empty() ? "" : ",") + std::string(name);
    }
    // Kept in a named string because the last case holds a pointer into it for the whole loop.
    const std::wstring manyW(many.begin(), many.end());
    // One row: the storage mode of the login and the brand, then the two status texts. A null
    // branded stands for the shortened list, which is built at run time.
    struct Case
    {
        const char*    name;
        int            storage;
        const wchar_t *discipline, *database, *tables;   // tables null: no brand
        const char *   status, *branded;
    } cases[] = {
        {"no brand, discipline", STORAGE_MODE_DICTIONARY, L"", L"", nullptr, "Active discipline: 'Roads'", ""},
        {"no brand, database", STORAGE_MODE_DATABASE, L"", L"", nullptr, "Active Database 'DB'", ""},
        {"brand of the active discipline", STORAGE_MODE_DICTIONARY, L"Roads", L"", L"ROADS,RAIL",
         "Branded with discipline: 'Roads'", "ROADS,RAIL"},
        {"brand of another discipline", STORAGE_MODE_DICTIONARY, L"Other", L"", L"ROADS",
         "Active discipline: 'Roads'", "Branded with Other:ROADS"},
        {"brand of the connected database", STORAGE_MODE_DATABASE, L"", L"DB", L"ROADS",
         "Branded with Database 'DB'", "ROADS"},
        {"brand of another database", STORAGE_MODE_DATABASE, L"", L"ArchiveDB", L"ROADS", "Active Database 'DB'",
         "Branded with ArchiveDB:ROADS"},
        {"names are compared exactly", STORAGE_MODE_DICTIONARY, L"roads", L"", L"ROADS",
         "Active discipline: 'Roads'", "Branded with roads:ROADS"},
        {"long list", STORAGE_MODE_DICTIONARY, L"Roads", L"", manyW.c_str(), "Branded with discipline: 'Roads'",
         nullptr},
    };
    // The cases in database mode compare the brand's database with this name: 'DB' is the
    // connected one and its tables are listed alone, 'ArchiveDB' is not and is named in front of
    // its tables.
    std::strcpy(gSettings.login.cDatabaseNameA, "DB");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dgnData_deleteAllDisciplineDataInDGN();
        if (c.tables)
            brand(L"Main", c.discipline, c.database, c.tables);
        gSettings.login.Type = c.storage;
        // A null dialog is allowed: the status texts are made from the login and the brand, and no
        // window is needed.
        EXPECT_EQ(0, ftmDialog_updateDialog(nullptr, true));
        EXPECT_STREQ(c.status, gSettings.dialog.ftm.cDatabaseStringA);
        EXPECT_EQ(c.branded ? std::string(c.branded) : fitting + "...", gSettings.dialog.ftm.cBrandedTablesStringA);
    }
}

TEST_F(ManagerRefresh, ItemsFollowTheRightsAndTheEditState)
{
    tables({"RAIL", "ROADS"});
    std::strcpy(gSettings.dialog.feature.cLastShortNameListA, "ROADS");
    gSettings.dialog.tools.prompts.disabled.ConfirmFeatureTables = 1;
    // A value other than 1, which holds the menu mark to set or not set: 1 for Confirm and 7 here
    // both have to give mark 2.
    gSettings.dialog.tools.prompts.disabled.HTMLMergeCSS = 7;
    hostTesting::defineCfgVar(L"_QUILLMARSH_USEDICTVERSIONING", L"1", CFGVAR_LEVEL_User);
    // creates stands for the buttons that change the store's tables, which in these cases take
    // EditStandard and management mode together; manages stands for the administrator's menu
    // items, which take EditStandard alone.
    struct Case
    {
        const char* name;
        UInt32      rights;
        bool        manage, creates, manages;
    } cases[] = {
        {"administrator managing", USERS_RIGHT_EditStandard, true, true, true},
        {"administrator choosing", USERS_RIGHT_EditStandard, false, false, true},
        {"user managing", USERS_RIGHT_AddOtherTables, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gSettings.currentUser.iRights = c.rights;
        run(c.manage, [&](MSDialog* db) {
            // the chooser
            EXPECT_EQ("ROADS", selectedRows());
            EXPECT_STREQ("ROADS", gSettings.dialog.ftm.selected.cShortNameA);
            EXPECT_TRUE(enabled(db, FTMDIALOG_ITEM_TableList, RTYPE_ListBox));
            EXPECT_EQ(c.creates, shown(db, FTMDIALOG_ITEM_Create));
            EXPECT_STREQ(L"~Create", item(db, RTYPE_PushButton, FTMDIALOG_ITEM_Create)->rawItemP->labelP);
            // The default button moves with the state: Select while a table is chosen, Create
            // under the caption OK in the edit form, and away from Create again at the end.
            EXPECT_TRUE(hostTesting::pushButtonIsDefault(item(db, RTYPE_PushButton, FTMDIALOG_ITEM_Select)->rawItemP));
            EXPECT_EQ(c.creates, shown(db, FTMDIALOG_ITEM_Rename));
            EXPECT_EQ(c.creates, shown(db, FTMDIALOG_ITEM_Delete));
            EXPECT_TRUE(shown(db, FTMDIALOG_ITEM_Properties));
            EXPECT_FALSE(shown(db, FTMDIALOG_ITEM_EditCancel));
            EXPECT_EQ(c.manage, shown(db, FTMDIALOG_ITEM_OrderBy, RTYPE_ToggleButton));
            EXPECT_EQ(4, textAttributes(db, FTMDIALOG_ITEM_DatabaseText));
            EXPECT_TRUE(shown(db, FTMDIALOG_ITEM_Versions, RTYPE_Text));
            EXPECT_FALSE(shown(db, FTMDIALOG_ITEM_Vornel, RTYPE_Text));
            EXPECT_NE(nullptr, std::strstr(gSettings.dialog.ftm.cSelectedDictsA, "ROADS"));
            EXPECT_EQ(c.manages, hostTesting::menuIsEnabled(menu(db, FTMDIALOG_MENU_Admin)));
            EXPECT_EQ(c.manages, menuItemOn(db, FTMDIALOG_MENU_Tables, FTMDIALOG_MENUITEM_ImportDicts));
            EXPECT_EQ(c.manages, menuItemOn(db, FTMDIALOG_MENU_Options, FTMDIALOG_MENUITEM_Suggested));
            EXPECT_TRUE(menuItemOn(db, FTMDIALOG_MENU_Tables, 33783));   // export: anyone
            EXPECT_EQ(2, mark(db, FTMDIALOG_MENUITEM_Confirm));
            EXPECT_EQ(1, mark(db, FTMDIALOG_MENUITEM_Suggested));
            EXPECT_EQ(2, mark(db, FTMDIALOG_MENUITEM_MergeCss));

            // the edit form: the rows stay as they are
            ftmEditMode = FTM_EDIT_Create;
            // Setting ftmEditMode changes nothing on the screen by itself; the refresh reads it.
            // The true asks for a rebuild of the rows, and the selection has to survive that
            // although the list box is now disabled.
            ftmDialog_updateDialog(db, true);
            EXPECT_FALSE(enabled(db, FTMDIALOG_ITEM_TableList, RTYPE_ListBox));
            EXPECT_EQ("ROADS", selectedRows());
            // Create serves as OK in the edit form but still follows the rights and the mode of
            // the case, while EditCancel is shown in all three.
            EXPECT_EQ(c.creates, shown(db, FTMDIALOG_ITEM_Create));
            EXPECT_STREQ(L"~OK", item(db, RTYPE_PushButton, FTMDIALOG_ITEM_Create)->rawItemP->labelP);
            EXPECT_TRUE(hostTesting::pushButtonIsDefault(item(db, RTYPE_PushButton, FTMDIALOG_ITEM_Create)->rawItemP));
            EXPECT_TRUE(shown(db, FTMDIALOG_ITEM_EditCancel));
            for (Int32 id : {FTMDIALOG_ITEM_Select, FTMDIALOG_ITEM_Rename, FTMDIALOG_ITEM_Delete,
                             FTMDIALOG_ITEM_Properties, FTMDIALOG_ITEM_Cancel, FTMDIALOG_ITEM_Explore})
                EXPECT_FALSE(shown(db, id)) << id;
            EXPECT_FALSE(shown(db, FTMDIALOG_ITEM_OrderBy, RTYPE_ToggleButton));
            EXPECT_EQ(0, textAttributes(db, FTMDIALOG_ITEM_BrandedText));
            for (Int32 id : {FTMDIALOG_MENU_Tables, FTMDIALOG_MENU_Options, FTMDIALOG_MENU_Admin})
                EXPECT_FALSE(hostTesting::menuIsEnabled(menu(db, id))) << id;
            EXPECT_EQ(2, mark(db, FTMDIALOG_MENUITEM_Confirm));

            // Back to None before the dialog ends, as the variable is global and the next case
            // would open in the edit form. The false refreshes the items without rebuilding the
            // rows.
            ftmEditMode = FTM_EDIT_None;
            ftmDialog_updateDialog(db, false);
            EXPECT_TRUE(enabled(db, FTMDIALOG_ITEM_TableList, RTYPE_ListBox));
            EXPECT_FALSE(hostTesting::pushButtonIsDefault(item(db, RTYPE_PushButton, FTMDIALOG_ITEM_Create)->rawItemP));
            EXPECT_TRUE(shown(db, FTMDIALOG_ITEM_Select));
            EXPECT_TRUE(hostTesting::menuIsEnabled(menu(db, FTMDIALOG_MENU_Tables)));
        });
    }
}

TEST_F(ManagerRefresh, VisibleRowsMakeRoomForTheBrandButtons)
{
    tables({"ROADS"});
    const UInt32 brandRight = USERS_RIGHT_Brand, modify = USERS_RIGHT_ModifyBranding;
    // The list gives up rows for the items that need room: 15 rows without them, 13 when the brand
    // buttons move to 234, 12 when the AutoBrand toggle is shown. The toggle needs three things at
    // once, the configuration switch, the Brand right and choosing instead of managing;
    // ModifyBranding alone gives 13 rows.
    struct Case
    {
        const char* name;
        bool        manage, autoBranding;
        UInt32      rights;
        int         rows, buttonsTop;   // buttonsTop 0: not moved
    } cases[] = {
        {"managing without brand rights", true, true, 0, 15, 0},
        {"managing, may brand", true, true, brandRight, 13, 234},
        {"managing, may modify brands", true, false, modify, 13, 234},
        {"choosing without brand rights", false, true, 0, 15, 0},
        {"choosing, may brand", false, false, brandRight, 13, 234},
        {"choosing, may brand automatically", false, true, brandRight, 12, 0},
        {"choosing, may modify brands only", false, true, modify, 13, 234},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both values are defined outright, since a 1 from the case before would stay defined.
        readConfig({{L"_QUILLMARSH_BRANDING_AUTO", c.autoBranding ? L"1" : L"0"}});
        gSettings.currentUser.iRights = c.rights | USERS_RIGHT_AddOtherTables;
        run(c.manage, [&](MSDialog* db) {
            EXPECT_EQ(c.rows * HOST_LIST_ROW_HEIGHT, item(db, RTYPE_ListBox, FTMDIALOG_ITEM_TableList)->extent.height);
            EXPECT_EQ(c.rows == 12, shown(db, FTMDIALOG_ITEM_AutoBrand, RTYPE_ToggleButton));
            if (c.buttonsTop)
            {
                EXPECT_EQ(c.buttonsTop, item(db, RTYPE_PushButton, FTMDIALOG_ITEM_Brand)->extent.y);
                EXPECT_EQ(c.buttonsTop, item(db, RTYPE_PushButton, FTMDIALOG_ITEM_Unbrand)->extent.y);
            }
            else
            {
                // Not moved means that the buttons keep their former place; the check rules out
                // 234 and does not fix what that place is.
                EXPECT_NE(234, item(db, RTYPE_PushButton, FTMDIALOG_ITEM_Brand)->extent.y);
            }
        });
    }
}

TEST_F(ManagerRefresh, BrandButtonsFollowTheBrandAndTheRights)
{
    tables({"ROADS"});
    const UInt32 brandRight = USERS_RIGHT_Brand, modify = USERS_RIGHT_ModifyBranding;
    // brandOn and unbrandOn are read only when their button is shown, so their values have no
    // effect in rows with a hidden button. The Brand right shows both buttons but enables Brand
    // alone, and that only while the drawing has no brand; ModifyBranding shows Unbrand and, on
    // the branded drawing, enables it.
    struct Case
    {
        const char* name;
        bool        branded;
        UInt32      rights;
        bool        brandShown, brandOn, unbrandShown, unbrandOn;
    } cases[] = {
        {"no rights", false, 0, false, true, false, false},
        {"may brand an unbranded model", false, brandRight, true, true, true, false},
        {"may not brand again", true, brandRight, true, false, true, false},
        {"may remove the brand", true, modify, false, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dgnData_deleteAllDisciplineDataInDGN();
        if (c.branded)
            brand(L"Main", L"Roads", L"", L"ROADS");
        gSettings.currentUser.iRights = c.rights | USERS_RIGHT_AddOtherTables;
        run(true, [&](MSDialog* db) {
            EXPECT_EQ(c.brandShown, shown(db, FTMDIALOG_ITEM_Brand));
            EXPECT_EQ(c.unbrandShown, shown(db, FTMDIALOG_ITEM_Unbrand));
            if (c.brandShown)
            {
                EXPECT_EQ(c.brandOn, enabled(db, FTMDIALOG_ITEM_Brand));
            }
            if (c.unbrandShown)
            {
                EXPECT_EQ(c.unbrandOn, enabled(db, FTMDIALOG_ITEM_Unbrand));
            }
        });
    }
}

TEST_F(ManagerRefresh, WhoMayKeepARowSelected)
{
    tables({"RAIL", "ROADS"}, {"RAIL"});
    std::strcpy(gSettings.currentUser.cLockedTablesA, "RAIL");
    const UInt32 others = USERS_RIGHT_AddOtherTables, locked = USERS_RIGHT_LockFeatureTables;
    // kept is what the refresh leaves after a click on ROADS. The locked user with the switch gets
    // RAIL in its place; with the switch but without the right nothing is kept. A plain user keeps
    // ROADS with the switch for the brand, because the brand names it.
    struct Case
    {
        const char* name;
        UInt32      rights;
        bool        manage, selectLocked, selectBranded;
        const char* kept;   // the rows selected after the user picked ROADS
    } cases[] = {
        {"user", 0, false, false, false, ""},
        {"user who may add other tables", others, false, false, false, "ROADS"},
        {"user managing", 0, true, false, false, "ROADS"},
        {"administrator", USERS_RIGHT_EditStandard, false, false, false, "ROADS"},
        {"locked user with the switch", locked, false, true, false, "RAIL"},
        {"locked tables without the right", 0, false, true, false, ""},
        {"brand's tables with the switch", 0, false, false, true, "ROADS"},
    };
    brand(L"Main", L"Other", L"", L"ROADS");   // another discipline: no automatic choice
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gSettings.currentUser.iRights = c.rights;
        ftmSelectLocked = c.selectLocked;
        ftmSelectBranded = c.selectBranded;
        run(c.manage, [&](MSDialog*) {
            // The click makes the dialog refresh by itself, and that refresh takes back or
            // replaces a selection the user may not make. No call of ftmDialog_updateDialog is
            // needed, unlike after mdlDialog_listBoxSelectCells below.
            hostTesting::selectRow(FTMDIALOG_ID, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, 1);
            EXPECT_EQ(c.kept, selectedRows());
            EXPECT_EQ(c.kept, chosen());
            EXPECT_EQ(*c.kept ? 1 : 0, gSettings.dialog.ftm.iNumSelected);
            EXPECT_EQ(*c.kept != 0, enabled(ftmDialog_find(), FTMDIALOG_ITEM_Select));
        });
    }
}

TEST_F(ManagerRefresh, SeveralRowsMakeOneWorkingRecord)
{
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i)
        names.push_back("TABLE_NUMBER_" + std::to_string(i));
    tables(names);
    gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
    run(true, [&](MSDialog* db) {
        RawItemHdr* list = ftmDialog_getListBox();
        // Selects rows 0 to 7 in column 0 from code; the refresh after it carries the selection
        // into the records and the working record.
        mdlDialog_listBoxSelectCells(list, 0, 7, 0, 0, true, false);
        ftmDialog_updateDialog(db, false);
        const DICTIONARY_SETTINGS_FTM_SELECTED& selected = gSettings.dialog.ftm.selected;
        // The working record has the shortened name, while the selections string below has all
        // eight names in full: code that needs the name of each table must use the latter.
        EXPECT_STREQ("TABLE_NUMBER_0,TABLE_NUMBER_1,TABLE_NUMBER_2,TABLE_NUMBER_3...", selected.cShortNameA);
        EXPECT_EQ(1 + 2 + 3 + 4 + 5 + 6 + 7 + 8, selected.iNumFeatures);
        EXPECT_EQ(8, gSettings.dialog.ftm.iNumSelected);
        // These buttons work on one table and are hidden while several are selected; Rename is
        // seen again below with a single row.
        for (Int32 id : {FTMDIALOG_ITEM_Rename, FTMDIALOG_ITEM_Delete, FTMDIALOG_ITEM_Properties})
            EXPECT_FALSE(shown(db, id)) << id;

        TChar* text = nullptr;
        int    count = 0;
        EXPECT_EQ(QX_SUCCESS, ftmDialog_getSelectionsString(&text, &count, gSettings.dialog.ftm.pTableList));
        EXPECT_EQ(8, count);
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(0, qxTChar_strcmp(text, TEXT("TABLE_NUMBER_0,TABLE_NUMBER_1,TABLE_NUMBER_2,TABLE_NUMBER_3,"
                                            "TABLE_NUMBER_4,TABLE_NUMBER_5,TABLE_NUMBER_6,TABLE_NUMBER_7")));
        // The string is the caller's to free, and text is used again for the call with nothing
        // selected.
        qxStringDynamic_free(&text);

        // back to one row: its whole record
        mdlDialog_listBoxSelectCells(list, 0, 7, 0, 0, false, false);
        // The rows were cleared in a call of their own first, so row 2 is now the one selected.
        mdlDialog_listBoxSelectCells(list, 2, 2, 0, 0, true, false);
        ftmDialog_updateDialog(db, false);
        EXPECT_STREQ("TABLE_NUMBER_2", selected.cShortNameA);
        // Row 2 is the third table, which storeTables gave 3 features.
        EXPECT_EQ(3, selected.iNumFeatures);
        EXPECT_TRUE(shown(db, FTMDIALOG_ITEM_Rename));

        mdlDialog_listBoxSelectCells(list, 0, 7, 0, 0, false, false);
        ftmDialog_updateDialog(db, false);
        // With nothing selected the call reports an error and a count of 0, not a success with an
        // empty text.
        EXPECT_EQ(QX_ERROR, ftmDialog_getSelectionsString(&text, &count, gSettings.dialog.ftm.pTableList));
        EXPECT_EQ(0, count);
        EXPECT_FALSE(enabled(db, FTMDIALOG_ITEM_Select));
        EXPECT_FALSE(enabled(db, FTMDIALOG_ITEM_Delete));
        qxStringDynamic_free(&text);
    });
    // closed: no selection to give
    TChar* text = nullptr;
    // The count pointer may be null. text is left null as well, so there is nothing to free after
    // this error.
    EXPECT_EQ(QX_ERROR, ftmDialog_getSelectionsString(&text, nullptr, gSettings.dialog.ftm.pTableList));
    EXPECT_EQ(nullptr, text);
}

TEST_F(ManagerRefresh, RebuildingKeepsTheSelectionAndLimitsTheRowsToTheAllowedTables)
{
    tables({"BRIDGES", "RAIL", "ROADS"});
    // Lower case and a space after the comma: the names in the list are matched without regard to
    // either, so RAIL is allowed.
    readConfig({{L"_QUILLMARSH_ALLOWED_TABLE_NAMES", L"rail, ROADS"}});
    struct Case
    {
        const char* name;
        UInt32      rights;
        bool        bridgesEnabled;
    } cases[] = {{"user", USERS_RIGHT_AddOtherTables, false}, {"administrator", USERS_RIGHT_EditStandard, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gSettings.currentUser.iRights = c.rights;
        run(true, [&](MSDialog* db) {
            RawItemHdr* list = ftmDialog_getListBox();
            // ROADS is row 2 of three here. AQUEDUCTS sorts in front and moves it to row 3, so the
            // selection has to be carried over by name and not by row number.
            hostTesting::selectRow(FTMDIALOG_ID, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, 2);
            writeTable("AQUEDUCTS");   // a table added to the store shows after a rebuild
            ftmDialog_updateDialog(db, true);
            EXPECT_EQ(4, mdlStringList_size(mdlDialog_listBoxGetStrListP(list)));
            EXPECT_EQ("ROADS", selectedRows());
            // Row 1 is now BRIDGES, which the allowed list leaves out: disabled for the user,
            // still open to the administrator. Rows 2 and 3 are RAIL and ROADS.
            EXPECT_EQ(c.bridgesEnabled, mdlDialog_listBoxCellIsEnabled(list, 1, 0));
            EXPECT_TRUE(mdlDialog_listBoxCellIsEnabled(list, 2, 0));
            EXPECT_TRUE(mdlDialog_listBoxCellIsEnabled(list, 3, 0));
            int top = -1, bottom = 0, left = 0, right = 0;
            mdlDialog_listBoxGetDisplayRange(&top, &bottom, &left, &right, list);
            EXPECT_EQ(3, top);   // the previously selected table at the top
        });
        // Taken out of the store again so that the next case starts with three tables and finds
        // ROADS in row 2.
        std::filesystem::remove(disciplines / "Roads" / "AQUEDUCTS.dict");
    }
    ftmDialog_recreateListBox(nullptr, nullptr, nullptr);   // no list box: nothing happens
}

TEST_F(ManagerRefresh, ADoubleClickChoosesTheRow)
{
    tables({"RAIL", "ROADS"});
    gSettings.currentUser.iRights = USERS_RIGHT_AddOtherTables;
    hostTesting::pushModalStep(FTMDIALOG_ID, [](MSDialog*) {
        // The last argument makes it a double click. The step has no closeDialog: the dialog must
        // end by itself, with the row as its choice.
        hostTesting::selectRow(FTMDIALOG_ID, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, 1, true);
    });
    EXPECT_EQ(FTMDIALOG_Chosen, ftmDialog_open(nullptr, false, false, 0, 0, true));
    EXPECT_EQ("ROADS", chosen());
}

TEST_F(ManagerRefresh, ButtonsAndMenusSendTheManagersKeyins)
{
    tables({"ROADS"});
    gSettings.currentUser.iRights = USERS_RIGHT_Brand;   // only buttons the user sees can be pressed
    // A zero button marks a menu item, which is reached by its menu and search id. number is the
    // command that has to be queued, compared in full.
    struct Case
    {
        Int32  button, menu, menuItem;   // a button, or a menu item
        UInt64 number;
    } cases[] = {
        {FTMDIALOG_ITEM_Explore, 0, 0, 0x03120B0000000000ULL},
        {FTMDIALOG_ITEM_Brand, 0, 0, 0x03120E0000000000ULL},
        {0, FTMDIALOG_MENU_Options, FTMDIALOG_MENUITEM_Confirm, 0x03121C0000000000ULL},
        {0, FTMDIALOG_MENU_Tables, 33783, 0x0312130000000000ULL},
    };
    run(true, [&](MSDialog*) {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.number);
            // Drops the commands of the case before, or a later case could be satisfied by an old
            // event.
            hostTesting::clearEvents();
            if (c.button)
                EXPECT_TRUE(hostTesting::pressButton(FTMDIALOG_ID, c.button));
            else
                EXPECT_TRUE(hostTesting::chooseMenuItem(c.menu, c.menuItem));
            const auto& events = hostTesting::events();
            EXPECT_NE(events.end(), std::find_if(events.begin(), events.end(), [&](const hostTesting::HostEvent& e) {
                          return e.kind == hostTesting::HostEvent::CommandQueued && e.number == c.number;
                      }));
        }
    });
}

TEST_F(ManagerRefresh, ExportOptionsDialogEditsTheExportSettings)
{
    // Kept and put back at the end because the fixture does not restore the export settings.
    const DICTIONARY_SETTINGS_EXPORTDIALOG saved = gSettings.dialog.exportDialog;
    gSettings.dialog.exportDialog = DICTIONARY_SETTINGS_EXPORTDIALOG{};
    hostTesting::pushModalStep(FTMHTMLDIALOG_ID, [](MSDialog*) {
        // The toggles are set by item id, and the checks below show that the two reach iFullNames
        // and iHiddenInAll. iGroups was zeroed and must stay so, as no toggle for it is touched.
        EXPECT_TRUE(hostTesting::setItemValue(FTMHTMLDIALOG_ID, RTYPE_ToggleButton, 36701, L"1"));
        EXPECT_TRUE(hostTesting::setItemValue(FTMHTMLDIALOG_ID, RTYPE_ToggleButton, 36707, L"1"));
        hostTesting::pressButton(FTMHTMLDIALOG_ID, FTMDIALOG_ITEM_OK);
    });
    int action = 0;
    ASSERT_EQ(SUCCESS, mdlDialog_openModal(&action, 0, FTMHTMLDIALOG_ID));
    hostTesting::clearScript();
    EXPECT_EQ(ACTIONBUTTON_OK, action);
    EXPECT_TRUE(gSettings.dialog.exportDialog.iFullNames);
    EXPECT_TRUE(gSettings.dialog.exportDialog.iHiddenInAll);
    EXPECT_FALSE(gSettings.dialog.exportDialog.iGroups);
    gSettings.dialog.exportDialog = saved;
}

TEST_F(ManagerRefresh, SynchroniseDialogOffersTheFileDsnNamesAndKeepsEarlierChoices)
{
    const fs::path dsn = dir / "dsn";
    fs::create_directories(dsn);
    // Empty files will do, as the dialog offers the names and not the contents.
    for (const char* name : {"Archive.dsn", "Main.dsn"})
        std::fclose(std::fopen((dsn / name).c_str(), "w"));
    std::strcpy(gSettings.login.cDatabaseNameA, "Main");
    // A null dsnDir stands for the pattern of the folder made above; an empty one means no folder,
    // and then no rows are offered.
    struct Case
    {
        const char*   name;
        const wchar_t* dsnDir;
        const char *  source, *dest;       // before
        const char *  sourceAfter, *destAfter;
        std::vector<std::wstring> rows;
    } cases[] = {
        {"empty choices take the connected database", L"", "", "", "Main", "Main", {}},
        {"earlier choices stay", L"", "Archive", "", "Archive", "Main", {}},
        {"File DSN names", nullptr, "", "", "Main", "Main", {L"Archive", L"Main"}},
    };
    const std::wstring pattern = (dsn / "*.dsn").wstring();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        readConfig({{L"_QUILLMARSH_FILEDSN_DIR", c.dsnDir ? c.dsnDir : pattern.c_str()}});
        std::strcpy(gSettings.dialog.ftm.sync.cSourceDatabaseA, c.source);
        std::strcpy(gSettings.dialog.ftm.sync.cDestDatabaseA, c.dest);
        // Opened without waiting, so the checks run in line and no modal step is needed; it has to
        // be closed by hand at the end of the case.
        MSDialog* db = mdlDialog_open(0, FTMSYNCDIALOG_ID);
        ASSERT_NE(nullptr, db);
        // Opening fills the empty fields with the connected database, Main. In the second case the
        // source is Archive already and stays, while the empty destination becomes Main.
        EXPECT_STREQ(c.sourceAfter, gSettings.dialog.ftm.sync.cSourceDatabaseA);
        EXPECT_STREQ(c.destAfter, gSettings.dialog.ftm.sync.cDestDatabaseA);
        std::wstring shownText;
        hostTesting::getItemValue(&shownText, FTMSYNCDIALOG_ID, RTYPE_ComboBox, FTMSYNCDIALOG_ITEM_Source);
        EXPECT_EQ(std::wstring(c.sourceAfter, c.sourceAfter + std::strlen(c.sourceAfter)), shownText);
        StringListP rows = mdlDialog_comboBoxGetStrListP(item(db, RTYPE_ComboBox, FTMSYNCDIALOG_ITEM_Dest)->rawItemP);
        std::vector<std::wstring> names;
        for (long i = 0; rows && i < mdlStringList_size(rows); ++i)
        {
            MSWChar* text = nullptr;
            mdlStringList_getMember(&text, nullptr, rows, i);
            names.push_back(text);
        }
        // Found before the sort, because selectRow needs the row as the dialog has it. The sort is
        // for the comparison alone, which then does not depend on the order in which the files are
        // found.
        const int archive = int(std::find(names.begin(), names.end(), L"Archive") - names.begin());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(c.rows, names);
        if (!c.rows.empty())   // the user's choice reaches the record
        {
            hostTesting::selectRow(FTMSYNCDIALOG_ID, RTYPE_ComboBox, FTMSYNCDIALOG_ITEM_Dest, archive);
            EXPECT_EQ(std::string("Archive"), gSettings.dialog.ftm.sync.cDestDatabaseA);
        }
        mdlWindow_close(db, 0);
    }
}

} // namespace refresh
} // namespace ftmtest
