// The Report dialog driven as a user drives it: its remembered size, the reporting-store
// combos under the user's rights, the special store entries, files dropped on it, the
// list box's pop-up menu, its pages and menus, and the user column types.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "host/testing.h"
#include "host/testingDgnFile.h"
#include "host/testingDlg.h"
#include "log/logFixture.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "qxDialogMsgBox.h"
#include "qxFeatureTable.h"
#include "qxList.h"
#include "reportDialog.h"
#include "featureRecord.h"
#include "fteSet.h"
#include "mdlTcb.h"
#include "reportFile.h"
#include "repFile.h"
#include "reportCmd.h"
#include "dialogResources.h"
#include "mdlLevel.h"
#include "qxStringDynamic.h"
#include "batchHooks.h"
#include "batchProcess.h"
#include "qxSymbology.h"
#include "users.h"

// A const object has internal linkage by default in C++, so the declaration needs extern, with C
// linkage to match the definition.
extern "C" const MdlResourceTable mdlAppResources;

namespace {

namespace fs = std::filesystem;
using hostTesting::HostEvent;

// The command number that picking "[Edit...]" is expected to queue.
constexpr UInt64 kDisciplinesManage = 0x0315010000000000ULL;

// Gives each test default report settings, a folder with two report output folders and a user with
// the reporting right, and puts the earlier settings back afterwards. The dialog is not opened
// here, because many of its choices are made on opening and the tests have to set rights and
// stores first.
class ReportDialog : public ::testing::Test, protected qmlog::LogFolder
{
protected:
    static inline MdlDescP app = nullptr;
    // Declared before the reports path, which is built from it; members are initialised in the
    // order of their declaration.
    qmtest::TempFolder temp{"reportdialog"};
    fs::path           reports = temp.path() / "Reports";
    MSDialog*          db = nullptr;

    // These copies are made when the fixture is constructed, before SetUp overwrites the settings.
    DICTIONARY_SETTINGS_REPORT   report = gSettings.dialog.report;
    DICTIONARY_SETTINGS_CONFIG   config = gSettings.config;
    DICTIONARY_SETTINGS_PROMPTS  prompts = gSettings.dialog.prompts;
    DICTIONARY_SETTINGS_BATCHPROCESS batch = gSettings.dialog.batchProcess;
    DICTIONARY_SETTINGS_REPORTJOB job = gSettings.reportJob;
    UserProfile                  user = gSettings.currentUser;
    bool                         graphics = gSettings.graphicsMode;
    Int32                        nonGraphical = gSettings.iNonGraphical;

    static void SetUpTestSuite()
    {
        // The application stays attached for the whole process, so running the suite again must
        // not attach it twice.
        if (!app)
        {
            app = hostTesting::attachApplication(L"REPORTDIALOGTEST", &mdlAppResources);
            mainHooks_publishHooks();
            // Publishes the settings under their name, so that the dialog's items can read and
            // write them. What a test sets in gSettings is thus what the dialog shows, and what a
            // user enters can be checked there.
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
        }
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        openLogFolder();
        // Each folder below the reports directory is offered as a reporting store, so the combo
        // starts out with Rail and Roads.
        fs::create_directories(reports / "Rail");
        fs::create_directories(reports / "Roads");
        gSettings.dialog.report = DICTIONARY_SETTINGS_REPORT{};
        gSettings.dialog.report.iAddAllModels = REPORTFILE_MODELS_AS_NAMED;
        gSettings.dialog.report.iType = STORAGE_MODE_DICTIONARY;
        DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
        std::wcscpy(c.cReportDisciplinesDirW, reports.wstring().c_str());
        // The optional directories and lists are left unset, so that a configuration on the
        // machine cannot change the results.
        c.cReportFileDsnDirP = nullptr;
        c.cReportIgnoredRefFilesP = nullptr;
        c.cBorderSheetsP = nullptr;
        c.bDisciplinesEnabled = c.bDatabasesEnabled = 1;
        c.bReportAutoGetRefs = 0;
        c.bBrandingOverride = 0;
        c.cReportOutputDefaultNameA[0] = 0;
        std::strcpy(c.cReportNamingA, "Untitled");
        std::memset(&gSettings.currentUser, 0, sizeof gSettings.currentUser);
        // The least a user needs to open the dialog. Tests about rights replace this value before
        // opening it.
        gSettings.currentUser.iRights = USERS_RIGHT_Report;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        hostTesting::clearAnswers();
    }
    void TearDown() override
    {
        // The dialog goes first, as it still shows the report's list and uses the settings
        // restored below.
        closeDialog();
        // Commands left in the queue run now and not in the middle of the next test.
        hostTesting::runQueue();
        // A modal step that was never used would otherwise act on the next dialog that opens.
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        mdlSystem_closeDesignFile();
        reportFile_destroyList();
        gSettings.dialog.report = report;
        gSettings.config = config;
        gSettings.dialog.prompts = prompts;
        gSettings.dialog.batchProcess = batch;
        gSettings.reportJob = job;
        gSettings.currentUser = user;
        gSettings.graphicsMode = graphics;
        gSettings.iNonGraphical = nonGraphical;
        tcb->flags &= ~TCB_FLAGS_FENCE_OVERLAP;
        hostTesting::clearMessageBoxes();
        closeLogFolder();
    }

    // The result may be null, so tests assert on it before they use the items.
    MSDialog* openReport()
    {
        db = mdlDialog_open(0, REPORTDIALOG_ID);
        return db;
    }
    void closeDialog()
    {
        // A test may have closed the window itself, so the handle is checked first. Setting it to
        // null afterwards lets TearDown call this a second time without harm.
        if (db && mdlWindow_isValid(db))
            mdlWindow_close(db, 0);
        db = nullptr;
    }
    // Looks up an item in the open dialog. The two helpers below use the result without a check,
    // so they need an open dialog that has the item.
    DialogItem* item(UInt32 type, Int32 id) const { return mdlDialog_itemGetByTypeAndId(db, type, id, 0); }
    bool enabled(UInt32 type, Int32 id) const { return mdlDialog_itemGetEnabledState(db, item(type, id)->itemIndex); }
    bool visible(UInt32 type, Int32 id) const { return mdlDialog_itemIsVisible(db, item(type, id)->itemIndex); }

    // Reads the combo box's own model and not the folders on disk, so the special entries are
    // included in the order the user sees. Without a model the result is empty.
    std::vector<std::wstring> disciplineNames() const
    {
        std::vector<std::wstring> names;
        ListModel* model = mdlDialog_comboBoxGetListModelP(item(RTYPE_ComboBox, REPORTDIALOG_ITEM_Disciplines)->rawItemP);
        for (int i = 0; model && i < mdlListModel_getRowCount(model); ++i)
            names.push_back(mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, i), 0)));
        return names;
    }
    // Returns the number and text of the commands queued since the events were last cleared. A
    // test that wants to see one action clears them just before it.
    static std::vector<std::pair<UInt64, std::wstring>> queued()
    {
        std::vector<std::pair<UInt64, std::wstring>> out;
        for (const HostEvent& e : hostTesting::events())
            if (e.kind == HostEvent::CommandQueued)
                out.push_back({e.number, e.text});
        return out;
    }

    /* a design file with its default model */
    void writeDgn(const fs::path& file)
    {
        // The tests also use folders that do not exist yet, so the parents are made first.
        fs::create_directories(file.parent_path());
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, file.wstring().c_str(), true));
        // Creating the file object is followed by a save, so that the file is on disk before the
        // object is freed.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }
    // Collects the names alone; reportFile_getRow takes a null pointer for the values that are not
    // wanted.
    static std::vector<std::wstring> rowNames(StringListP list)
    {
        std::vector<std::wstring> names;
        for (int r = 0; r < reportFile_numRows(list); ++r)
        {
            const MSWChar* name = nullptr;
            reportFile_getRow(list, r, &name, nullptr, nullptr, nullptr, nullptr);
            names.push_back(name);
        }
        return names;
    }
};

// ---- size ----

// The first opening remembers the default size; a drag below the minimum snaps back to it
// and the size is remembered for the next opening.
TEST_F(ReportDialog, SizeDefaultsAndNeverShrinksBelowTheMinimum)
{
    ASSERT_NE(nullptr, openReport());
    // Sizes are written in dialog units here, but the settings and the window use pixels. This
    // factor converts between them.
    const int unit = mdlDialog_toPixels(db, 1);
    EXPECT_EQ(336 * unit, gSettings.dialog.report.iLastDialogWidth);
    EXPECT_EQ(360 * unit, gSettings.dialog.report.iLastDialogHeight);
    EXPECT_EQ(REPORTDIALOG_ATTRIBUTES, mdlDialog_attributesGet(db) & REPORTDIALOG_ATTRIBUTES);

    // The minimum is 354 by 348, and width and height are corrected separately: 200 by 500 becomes
    // 354 by 500, while 400 by 300 becomes 400 by 348.
    struct Case
    {
        const char* what;
        int         width, height;    // dragged to, dialog units
        int         keptW, keptH;
    } cases[] = {
        {"both too small", 100, 100, 354, 348},
        {"too narrow", 200, 500, 354, 500},
        {"too low", 400, 300, 400, 348},
        {"large enough", 500, 420, 500, 420},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(hostTesting::moveWindow(REPORTDIALOG_ID, c.width * unit, c.height * unit));
        BSIRect extent{};
        mdlWindow_extentGet(&extent, db);
        // The corner belongs to the window, so the width is the difference plus one.
        EXPECT_EQ(c.keptW * unit, extent.corner.x - extent.origin.x + 1);
        EXPECT_EQ(c.keptH * unit, extent.corner.y - extent.origin.y + 1);
        // The corrected size is remembered, not the one the user dragged to.
        EXPECT_EQ(c.keptW * unit, gSettings.dialog.report.iLastDialogWidth);
        EXPECT_EQ(c.keptH * unit, gSettings.dialog.report.iLastDialogHeight);
    }
    // a remembered size is not replaced by the default on the next opening
    closeDialog();
    ASSERT_NE(nullptr, openReport());
    // These are the values of the last case, 500 by 420, and not the default 336 by 360.
    EXPECT_EQ(500 * unit, gSettings.dialog.report.iLastDialogWidth);
    EXPECT_EQ(420 * unit, gSettings.dialog.report.iLastDialogHeight);
}

// ---- reporting store ----

// What the discipline combo offers, and whether either store may be changed, by rights.
TEST_F(ReportDialog, TheStoreCombosFollowTheUsersRights)
{
    // "[New...]" is offered unless the store is locked, and "[Edit...]" also needs an
    // administrator. A lock outweighs the administrator's right, as the last case shows, where the
    // user's own store Rail also replaces the remembered Roads.
    struct Case
    {
        const char*               what;
        UInt32                    rights;
        const char*               ownStore;   // the profile's reporting database
        std::vector<std::wstring> offered;
        bool                      changeable;
        const char*               store;      // the reporting store afterwards
    } cases[] = {
        {"reporting user", USERS_RIGHT_Report, "", {L"[New...]", L"Rail", L"Roads"}, true, "Roads"},
        {"administrator", USERS_RIGHT_Report | USERS_RIGHT_Administrator, "",
         {L"[Edit...]", L"[New...]", L"Rail", L"Roads"}, true, "Roads"},
        {"store locked", USERS_RIGHT_Report | USERS_RIGHT_LockReportDatabase, "", {L"Rail", L"Roads"}, false, "Roads"},
        {"locked to the user's own store", USERS_RIGHT_Report | USERS_RIGHT_LockReportDatabase | USERS_RIGHT_Administrator,
         "Rail", {L"Rail", L"Roads"}, false, "Rail"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Rights and stores are set while the dialog is closed, because opening it fills the
        // combos and settles the store.
        gSettings.currentUser.iRights = c.rights;
        std::strcpy(gSettings.currentUser.cReportDatabaseA, c.ownStore);
        std::strcpy(gSettings.dialog.report.cDatabaseNameA, "Roads");
        ASSERT_NE(nullptr, openReport());
        EXPECT_EQ(c.offered, disciplineNames());
        EXPECT_EQ(c.changeable, enabled(RTYPE_ComboBox, REPORTDIALOG_ITEM_Disciplines));
        EXPECT_EQ(c.changeable, enabled(RTYPE_ComboBox, REPORTDIALOG_ITEM_DataSources));
        EXPECT_STREQ(c.store, gSettings.dialog.report.cDatabaseNameA);
        EXPECT_EQ(STORAGE_MODE_DICTIONARY, gSettings.dialog.report.iType);
        closeDialog();
    }
}

// A remembered store the combos no longer offer is forgotten; a picked store becomes the
// reporting store with a new report name.
TEST_F(ReportDialog, AStoreIsKeptOnlyWhileOfferedAndAPickTakesANewReportName)
{
    // No folder of this name exists below the reports directory.
    std::strcpy(gSettings.dialog.report.cDatabaseNameA, "Gone");
    ASSERT_NE(nullptr, openReport());
    EXPECT_STREQ("", gSettings.dialog.report.cDatabaseNameA);

    // A name other than the default makes the new report name visible after the pick.
    std::strcpy(gSettings.dialog.report.cUserReportNameA, "Old report");
    const int rail = 1;   // below "[New...]"
    // Guards the row number, since another special entry at the top would move Rail down and the
    // test would pick something else.
    ASSERT_EQ(L"Rail", disciplineNames()[rail]);
    ASSERT_TRUE(hostTesting::selectRow(REPORTDIALOG_ID, RTYPE_ComboBox, REPORTDIALOG_ITEM_Disciplines, rail));
    EXPECT_STREQ("Rail", gSettings.dialog.report.cDatabaseNameA);
    EXPECT_EQ(STORAGE_MODE_DICTIONARY, gSettings.dialog.report.iType);
    // A report name belongs to the store it was used in, so picking another store starts again
    // from the configured naming.
    EXPECT_STREQ("Untitled", gSettings.dialog.report.cUserReportNameA);
}

// "[Edit...]" keeps the store chosen before; only an administrator's pick opens the
// discipline manager on the report disciplines.
TEST_F(ReportDialog, EditKeepsThePreviousStoreAndOnlyAnAdministratorQueuesTheManager)
{
    // The right is tested when the entry is picked, not only when the combo is filled. The second
    // case opens the dialog as an administrator and loses the right before the pick.
    struct Case
    {
        const char*                                    what;
        UInt32                                         rights;   // when picking
        std::vector<std::pair<UInt64, std::wstring>>   queued;
    } cases[] = {
        {"administrator", USERS_RIGHT_Report | USERS_RIGHT_Administrator, {{kDisciplinesManage, L"REPORT"}}},
        {"not an administrator", USERS_RIGHT_Report, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both cases open with administrative rights, as "[Edit...]" would not be in the list
        // otherwise.
        gSettings.currentUser.iRights = USERS_RIGHT_Report | USERS_RIGHT_Administrator;
        std::strcpy(gSettings.dialog.report.cDatabaseNameA, "Roads");
        ASSERT_NE(nullptr, openReport());
        ASSERT_EQ(L"[Edit...]", disciplineNames()[0]);
        gSettings.currentUser.iRights = c.rights;
        // Drops what opening the dialog recorded, so that the check sees the pick alone.
        hostTesting::clearEvents();
        ASSERT_TRUE(hostTesting::selectRow(REPORTDIALOG_ID, RTYPE_ComboBox, REPORTDIALOG_ITEM_Disciplines, 0));
        EXPECT_STREQ("Roads", gSettings.dialog.report.cDatabaseNameA);
        EXPECT_EQ(c.queued, queued());
        closeDialog();
        // Empties the queue, so that the first case's command does not run during the second.
        hostTesting::runQueue();
    }
}

// "[New...]" makes a report output folder and reports into it; cancelled, the store stays.
TEST_F(ReportDialog, NewMakesAnOutputFolderAndSelectsItUnlessCancelled)
{
    // The cancelled case comes first, while the folder Bridges does not exist yet. In the other
    // order the check that nothing was added would fail.
    struct Case
    {
        const char*    what;
        const wchar_t* typed;   // null: Cancel
        const char*    store;
        bool           added;
    } cases[] = {{"cancelled", nullptr, "Roads", false}, {"typed", L"Bridges", "Bridges", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::strcpy(gSettings.dialog.report.cDatabaseNameA, "Roads");
        ASSERT_NE(nullptr, openReport());
        ASSERT_EQ(L"[New...]", disciplineNames()[0]);
        // The step has to be prepared before the pick: the text box is modal, so selectRow does
        // not return until something has closed it.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxText, [&](MSDialog*) {
            if (c.typed)
                hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxText, RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField, c.typed);
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxText,
                                     c.typed ? QXLIB_ITEMID_MsgBoxOK : QXLIB_ITEMID_MsgBoxCancel);
        });
        ASSERT_TRUE(hostTesting::selectRow(REPORTDIALOG_ID, RTYPE_ComboBox, REPORTDIALOG_ITEM_Disciplines, 0));
        EXPECT_STREQ(c.store, gSettings.dialog.report.cDatabaseNameA);
        EXPECT_EQ(STORAGE_MODE_DICTIONARY, gSettings.dialog.report.iType);
        // The new store must exist on disk as well as in the combo; the two are checked
        // separately.
        EXPECT_EQ(c.added, fs::is_directory(reports / "Bridges"));
        const std::vector<std::wstring> names = disciplineNames();
        EXPECT_EQ(c.added, std::find(names.begin(), names.end(), L"Bridges") != names.end());
        closeDialog();
    }
}

// Without any report output folder the configured default one is made and chosen.
TEST_F(ReportDialog, WithoutOutputFoldersTheConfiguredOneIsMade)
{
    // Removes Rail and Roads but keeps the directory itself, so the dialog finds a valid place
    // with no output folder in it.
    fs::remove_all(reports);
    fs::create_directories(reports);
    std::strcpy(gSettings.config.cReportOutputDefaultNameA, "Project Reports");
    ASSERT_NE(nullptr, openReport());
    EXPECT_TRUE(fs::is_directory(reports / "Project Reports"));
    // The new folder is chosen as the store straight away, without a pick by the user.
    EXPECT_STREQ("Project Reports", gSettings.dialog.report.cDatabaseNameA);
    EXPECT_EQ((std::vector<std::wstring>{L"[New...]", L"Project Reports"}), disciplineNames());
}

// ---- the design-file list ----

// The open dialog gives its list box and the report's list; without it there is nothing.
TEST_F(ReportDialog, TheItemsAreTheOpenDialogsListBoxAndTheReportsList)
{
    // Null pointers are allowed for the results, so this call also serves as a plain test whether
    // the dialog is open.
    EXPECT_EQ(QX_ERROR, reportDialog_getItems(nullptr, nullptr, nullptr));
    writeDgn(temp.path() / "site.dgn");
    // The list is filled from the active design file, so one has to be open before the dialog is.
    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile((temp.path() / "site.dgn").wstring().c_str()));
    ASSERT_NE(nullptr, openReport());
    MSDialog*   dialog = nullptr;
    RawItemHdr* listBox = nullptr;
    StringList* list = nullptr;
    ASSERT_EQ(QX_SUCCESS, reportDialog_getItems(&dialog, &listBox, &list));
    EXPECT_EQ(db, dialog);
    EXPECT_EQ(item(RTYPE_ListBox, REPORTDIALOG_ITEM_ListBox)->rawItemP, listBox);
    EXPECT_EQ(reportFile_getList(), list);
    // The row shows the file together with its model, which is the default one here.
    EXPECT_EQ(std::vector<std::wstring>{(temp.path() / "site.dgn").wstring() + L", Default"}, rowNames(list));
    // closing the dialog destroys the list
    closeDialog();
    // A pointer to the list taken while the dialog was open must therefore not be used after
    // closing it.
    EXPECT_EQ(nullptr, reportFile_getList());
    EXPECT_EQ(QX_ERROR, reportDialog_getItems(nullptr, nullptr, nullptr));
}

// Levels chosen for a row are clipped, as the level clip does, to what a report job
// keeps, so the list shown is the list saved and read back.
TEST_F(ReportDialog, ChosenLevelsAreClippedAtALevelToWhatAJobKeeps)
{
    const fs::path site = temp.path() / "site.dgn";
    writeDgn(site);
    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(site.wstring().c_str()));
    std::wstring chosen;   // 44 names of 15 characters: 703 characters
    for (int i = 0; i < 44; ++i)
    {
        // Holds the 15 characters of a name such as ROAD_MARKING_07 and the terminating null.
        wchar_t name[16];
        std::swprintf(name, 16, L"ROAD_MARKING_%02d", i);
        LevelId id = 0;
        // The levels are created in the active model, so that the names chosen below belong to
        // real levels.
        ASSERT_EQ(SUCCESS, mdlLevel_create(mdlModelRef_getActive(), name, 100 + i, &id));
        chosen += (i ? L"," : L"") + std::wstring(name);
    }
    // 44 names of 15 characters and 43 commas make 660 + 43 = 703, well above the 511 characters
    // expected at most further down.
    ASSERT_EQ(703u, chosen.size());
    ASSERT_NE(nullptr, openReport());
    StringList* list = nullptr;
    RawItemHdr* listBox = nullptr;
    ASSERT_EQ(QX_SUCCESS, reportDialog_getItems(nullptr, &listBox, &list));
    ASSERT_EQ(1, reportFile_numRows(list));
    // The command sets the levels of the selected rows, so row 0 is selected first.
    mdlDialog_listBoxSelectCells(listBox, 0, 0, 0, 1, true, false);
    // Stands in for the user in the level picker: it stores the chosen names where the picker
    // keeps its result and closes the dialog with OK. It is prepared before the command, which
    // waits for the modal dialog.
    hostTesting::pushModalStep(DIALOGID_LevelNames, [&](MSDialog*) {
        DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
        // The earlier text is released first, so that the result holds the chosen names and
        // nothing before them.
        qxStringDynamic_freeW(&p.pLevelNames);
        qxStringDynamic_addW(&p.pLevelNames, chosen.c_str());
        hostTesting::closeDialog(DIALOGID_LevelNames, ACTIONBUTTON_OK);
    });
    cmd_quillmarsh_report_edit_setlevels(L"");
    const MSWChar* levels = nullptr;
    ASSERT_EQ(QX_SUCCESS, reportFile_getRow(list, 0, nullptr, &levels, nullptr, nullptr, nullptr));
    ASSERT_NE(nullptr, levels);
    // Copied, because the pointer belongs to the list's row and reading the job further down fills
    // the list anew.
    const std::wstring shown = levels;
    EXPECT_FALSE(shown.empty());
    EXPECT_LE(shown.size(), 511u) << "the clip's own form: whole levels or their range";

    const fs::path job = temp.path() / "levels.repjob";
    // Saving and reading back shows whether the job shortens the levels a second time. If it did,
    // the user would see one text and the report would use another.
    ASSERT_EQ(QX_SUCCESS, repFile_saveReportJobFileAs(job.wstring().c_str()));
    ASSERT_EQ(QX_SUCCESS, repFile_readReportJobFile(job.wstring().c_str()));
    // The list is asked for again, since the pointer taken before the job was read may no longer
    // be the current one.
    ASSERT_EQ(QX_SUCCESS, reportFile_getRow(reportFile_getList(), 0, nullptr, &levels, nullptr, nullptr, nullptr));
    EXPECT_EQ(shown, std::wstring(levels ? levels : L""));
}

// A dropped folder adds every design file below it and unlocks the list from the active
// file; a drop another handler took, or one after the dialog closed, adds nothing.
TEST_F(ReportDialog, ADroppedFolderAddsItsDesignFiles)
{
    const fs::path folder = temp.path() / "drawings";
    writeDgn(folder / "a.dgn");
    writeDgn(folder / "sub" / "b.dgn");
    // Switched on so that the drop has something to switch off.
    gSettings.dialog.report.biLockActiveFile = true;
    ASSERT_NE(nullptr, openReport());

    EXPECT_TRUE(hostTesting::dropFiles({folder.wstring()}));
    EXPECT_FALSE(gSettings.dialog.report.biLockActiveFile);
    StringList* shown = nullptr;
    ASSERT_EQ(QX_SUCCESS, reportDialog_getItems(nullptr, nullptr, &shown));
    // The expected order has the file from the subfolder before the one directly in the folder.
    EXPECT_EQ((std::vector<std::wstring>{(folder / "sub" / "b.dgn").wstring() + L", Default",
                                         (folder / "a.dgn").wstring() + L", Default"}),
              rowNames(shown));

    // a handler added later hears the drop first and takes it
    static bool taken = false;
    // The lambda is passed as a plain function pointer and so cannot capture anything, which is
    // why the flag it sets is static.
    FileDropFunc takeIt = [](FileDropInfo* drop) {
        drop->handled = true;
        taken = true;
    };
    ASSERT_EQ(SUCCESS, mdlDialog_fileDropHandlerAdd(takeIt));
    // Set again so that a change by the dialog's own handler would show, even if it added no row.
    gSettings.dialog.report.biLockActiveFile = true;
    // The drop still counts as handled, but by the other handler. The list keeps its two rows and
    // the lock stays on.
    EXPECT_TRUE(hostTesting::dropFiles({(temp.path() / "drawings" / "a.dgn").wstring()}));
    EXPECT_TRUE(taken);
    EXPECT_TRUE(gSettings.dialog.report.biLockActiveFile);
    EXPECT_EQ(2u, rowNames(reportFile_getList()).size());
    // Removed before the last check, where this handler would otherwise take the drop and hide
    // whether the dialog's own is gone.
    mdlDialog_fileDropHandlerRemove(takeIt);

    closeDialog();
    // Closing the dialog takes its handler away, so no one accepts the same folder any more.
    EXPECT_FALSE(hostTesting::dropFiles({folder.wstring()}));
}

// The right button over the list box opens its pop-up menu, whose items queue the
// report's commands; elsewhere it opens nothing.
TEST_F(ReportDialog, TheRightButtonOverTheListOpensItsMenu)
{
    ASSERT_NE(nullptr, openReport());
    // The points are calculated from the list box's place, so the test does not depend on where
    // the layout puts it.
    const Sextent list = item(RTYPE_ListBox, REPORTDIALOG_ITEM_ListBox)->extent;
    // A point 400 to the right of the list's left edge lies outside the box at the dialog's
    // opening size.
    ASSERT_TRUE(hostTesting::releaseRightButton(REPORTDIALOG_ID, {list.x + 400, list.y + 2}));
    EXPECT_EQ(0, hostTesting::openPopupMenu());
    ASSERT_TRUE(hostTesting::releaseRightButton(REPORTDIALOG_ID, {list.x + 4, list.y + 4}));
    EXPECT_EQ(REPORTDIALOG_POPUP_ListBox, hostTesting::openPopupMenu());
    // Clears what opening the dialog and the menu recorded, so that exactly one command is
    // expected from the choice.
    hostTesting::clearEvents();
    ASSERT_TRUE(hostTesting::choosePopupMenuItem(33636));   // "Remove"
    // Choosing an item also closes the menu.
    EXPECT_EQ(0, hostTesting::openPopupMenu());
    ASSERT_EQ(1u, queued().size());
    EXPECT_EQ(0x0316060600000000ULL, queued()[0].first);
}

// A larger size gives the list box the width and the rows; its columns share the width by
// the widest texts shown, and the branding toggle takes room from the title.
TEST_F(ReportDialog, TheLayoutFollowsTheSizeAndTheTextsShown)
{
    // The long folder name makes the texts of the first column much wider than those of the
    // second.
    const fs::path folder = temp.path() / "a_rather_long_folder_name_for_drawings";
    writeDgn(folder / "drawing.dgn");
    ASSERT_NE(nullptr, openReport());
    ASSERT_TRUE(hostTesting::dropFiles({folder.wstring()}));
    const int unit = mdlDialog_toPixels(db, 1);
    ASSERT_TRUE(hostTesting::moveWindow(REPORTDIALOG_ID, 500 * unit, 480 * unit));
    DialogItem* list = item(RTYPE_ListBox, REPORTDIALOG_ITEM_ListBox);
    // The list box takes the dialog's width of 500 less 12.
    EXPECT_EQ(488, list->extent.width);
    EXPECT_EQ(10 * HOST_LIST_ROW_HEIGHT, list->extent.height);   // (480 - 342) / 13.8 rows
    const int names = mdlDialog_listBoxGetColumnWidth(list->rawItemP, 0);
    const int levels = mdlDialog_listBoxGetColumnWidth(list->rawItemP, 1);
    // The two columns together fill the box, apart from 2, so that one grows at the cost of the
    // other.
    EXPECT_EQ(488 - 2, names + levels);
    EXPECT_GT(names, 3 * levels);
    // Measured before branding is switched on, for the comparison at the end.
    const int title = item(RTYPE_Text, REPORTDIALOG_ITEM_Title)->extent.width;

    gSettings.config.bBrandingOverride = 1;
    // The same size is applied again so that the layout is worked out anew with the changed
    // setting.
    ASSERT_TRUE(hostTesting::moveWindow(REPORTDIALOG_ID, 500 * unit, 480 * unit));
    reportDialog_update();
    EXPECT_TRUE(visible(RTYPE_ToggleButton, REPORTDIALOG_ITEM_Override));
    // The title has to give up more than 60 to make room for the toggle beside it.
    EXPECT_GT(title - 60, item(RTYPE_Text, REPORTDIALOG_ITEM_Title)->extent.width);
}

// ---- pages and menus ----

// The batch page's command field follows the command type, and the run button waits for
// a command where one is needed.
TEST_F(ReportDialog, TheBatchPageFollowsTheCommandType)
{
    // Chooses the page before the dialog opens, since the dialog starts on the page remembered
    // here.
    gSettings.dialog.batchProcess.iLastTabPage = REPORTDIALOG_PAGE_Batch;
    // Types 0 and 7 need a command, so an empty field keeps the run button off. Type 4 has one and
    // can run. Type 3 needs none: its field is hidden and the button is on although the command is
    // empty.
    struct Case
    {
        int          type;
        const char*  command;
        const wchar_t* label;   // null: the field is hidden
        bool         browse, run;
    } cases[] = {
        {0, "", L"Drawing Scale:", false, false},
        {4, "ROADS", L"Feature Tables:", true, true},
        {7, "", L"Key-in File:", true, false},
        {3, "", nullptr, false, true},
    };
    ASSERT_NE(nullptr, openReport());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        gSettings.dialog.batchProcess.commands.iCommandType = c.type;
        std::strcpy(gSettings.dialog.batchProcess.commands.cCommandFileA, c.command);
        // The settings are changed behind the dialog's back, so it has to be told to bring its
        // items up to date.
        ASSERT_EQ(QX_SUCCESS, reportDialog_update());
        EXPECT_EQ(c.label != nullptr, visible(RTYPE_Text, REPORTDIALOG_ITEM_Command));
        // The label is compared only where the field is shown.
        if (c.label)
        {
            EXPECT_STREQ(c.label, item(RTYPE_Text, REPORTDIALOG_ITEM_Command)->rawItemP->labelP);
        }
        EXPECT_EQ(c.browse, visible(RTYPE_PushButton, REPORTDIALOG_ITEM_CommandBrowse));
        EXPECT_EQ(c.run, enabled(RTYPE_PushButton, REPORTDIALOG_ITEM_Run));
    }
}

// The match mode follows the search action on the search-and-replace page.
TEST_F(ReportDialog, TheSearchActionCorrectsTheMatchMode)
{
    gSettings.dialog.batchProcess.iLastTabPage = REPORTDIALOG_PAGE_Replace;
    // Action 2 does not accept match 2 and turns it into 7, action 0 turns 7 into 2, and action 1
    // leaves both as they are.
    struct Case
    {
        int action, match, expected;
    } cases[] = {{2, 2, 7}, {0, 7, 2}, {1, 2, 2}, {1, 7, 7}};
    ASSERT_NE(nullptr, openReport());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.action);
        gSettings.dialog.batchProcess.commands.iSearchForAction = c.action;
        gSettings.dialog.batchProcess.commands.iSearchForMatch = c.match;
        reportDialog_update();
        // The correction is written to the settings and not just shown, so the run uses the same
        // value.
        EXPECT_EQ(c.expected, gSettings.dialog.batchProcess.commands.iSearchForMatch);
        EXPECT_TRUE(enabled(RTYPE_PushButton, REPORTDIALOG_ITEM_Run));
    }
    // action 6 works on no files
    gSettings.dialog.batchProcess.commands.iSearchForAction = 6;
    reportDialog_update();
    EXPECT_FALSE(enabled(RTYPE_ListBox, REPORTDIALOG_ITEM_ListBox));
}

// The menu marks show the prompt switches and the crossing-elements switch.
TEST_F(ReportDialog, MenuMarksShowTheSwitches)
{
    // One prompt switch is on and one is off, so both marks can be seen in the same menu.
    gSettings.dialog.prompts.disabled.iOverwriteWatermarks = 1;
    gSettings.dialog.prompts.disabled.iScanPeriodDefined = 0;
    tcb->flags |= TCB_FLAGS_FENCE_OVERLAP;
    ASSERT_NE(nullptr, openReport());
    reportDialog_update();
    RawItemHdr* bar = item(RTYPE_MenuBar, REPORTDIALOG_ITEM_MenuBar)->rawItemP;
    MenuRef* prompts = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, REPORTDIALOG_MENU_Prompts);
    MenuRef* options = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, REPORTDIALOG_MENU_Options);
    ASSERT_NE(nullptr, prompts);
    ASSERT_NE(nullptr, options);
    // The mark is 2 for a switch that is on and 1 for one that is off.
    EXPECT_EQ(2, mdlDialog_textPDMItemGetMark(prompts, mdlDialog_menuBarFindItem(prompts, 33721)));
    EXPECT_EQ(1, mdlDialog_textPDMItemGetMark(prompts, mdlDialog_menuBarFindItem(prompts, 33731)));
    EXPECT_EQ(2, mdlDialog_textPDMItemGetMark(options, mdlDialog_menuBarFindItem(options, REPORTDIALOG_MENUITEM_Crossing)));
    // switched off, the mark goes
    gSettings.dialog.prompts.disabled.iOverwriteWatermarks = 0;
    reportDialog_update();
    EXPECT_EQ(1, mdlDialog_textPDMItemGetMark(prompts, mdlDialog_menuBarFindItem(prompts, 33721)));
    // The fixture leaves branding off, so the toggle is hidden.
    EXPECT_FALSE(visible(RTYPE_ToggleButton, REPORTDIALOG_ITEM_Override));
}

// ---- loaded tables ----

// The report's table list copies the loaded tables only when asked; the display text is
// cut at a comma to 90 characters and shown by the open dialog.
TEST_F(ReportDialog, TheLoadedTablesTextIsCutAtACommaAndTheListCopiedWhenAsked)
{
    // The test replaces the program's list of loaded tables with its own and puts the saved
    // pointer back at the end.
    QXLIB_LINKEDLISTNODE* saved = gSettings.tableList;
    gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    std::string all;
    for (int i = 0; i < 10; ++i)
    {
        FEATURE_TABLE_INFO info{};
        std::snprintf(info.cShortNameA, sizeof info.cShortNameA, "TABLE_NUMBER_%d", i);
        // The index -1 places the entry last, so the list has the same order as the text collected
        // in all.
        qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &info);
        all += (i ? "," : "") + std::string(info.cShortNameA);
    }
    // Ten names of 14 characters and nine commas make 149 characters, so the display text has to
    // be cut at 90.
    ASSERT_NE(nullptr, openReport());
    // The run without copying comes first and must leave ROADS in the job, while the display text
    // is the same in both runs.
    for (bool copy : {false, true})
    {
        SCOPED_TRACE(copy);
        // Set for each run, so that a list left by the one before cannot pass for a fresh copy.
        std::strcpy(gSettings.reportJob.cFeatureTablesA, "ROADS");
        ASSERT_EQ(QX_SUCCESS, reportDialog_initialise(copy));
        EXPECT_EQ(copy ? all : std::string("ROADS"), gSettings.reportJob.cFeatureTablesA);
        const std::string text = reportDialog_getTablesText();
        EXPECT_LE(text.size(), 90u);
        EXPECT_EQ(0u, text.find("TABLE_NUMBER_0,TABLE_NUMBER_1,"));
        // whole names only: what precedes the last comma is a prefix of the full list
        EXPECT_EQ(0u, all.find(text.substr(0, text.rfind(','))));
        std::wstring shown;
        ASSERT_TRUE(hostTesting::getItemValue(&shown, REPORTDIALOG_ID, RTYPE_Label, REPORTDIALOG_ITEM_Tables));
        // The names are plain ASCII, so widening them character by character is enough for the
        // comparison.
        EXPECT_EQ(std::wstring(text.begin(), text.end()), shown);
    }
    qxList_destroy(&gSettings.tableList);
    gSettings.tableList = saved;
}

// The report's table list is the loaded list whole or, when the job cannot keep it, no
// list, and the user is told: a cut list names a table that is not loaded.
TEST_F(ReportDialog, ALoadedTablesListTheJobCannotKeepLeavesItNamingNone)
{
    QXLIB_LINKEDLISTNODE* saved = gSettings.tableList;
    // 511 characters are the most a job keeps and 512 is the first length too long, so the two
    // lengths test both sides of the limit.
    for (size_t length : {size_t(511), size_t(512)})
    {
        SCOPED_TRACE(length);
        gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        // eight tables of 62 characters and one making up the length
        std::string all;
        for (int i = 0; i < 9; ++i)
        {
            FEATURE_TABLE_INFO info{};
            // Eight names of 62 characters with a comma after each take 8 * 63 = 504. The ninth
            // has 7 characters for a total of 511, or 8 for 512. The structure was zeroed, so the
            // names stay terminated.
            std::memset(info.cShortNameA, 'A' + i, i < 8 ? 62 : length - 8 * 63);
            qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &info);
            all += (all.empty() ? "" : ",") + std::string(info.cShortNameA);
        }
        // Checks the arithmetic above before the limit itself is tested.
        ASSERT_EQ(length, all.size());
        std::strcpy(gSettings.reportJob.cFeatureTablesA, "ROADS");
        // The warning is expected as a message box, which needs graphics mode.
        gSettings.graphicsMode = true;
        hostTesting::clearMessageBoxes();
        const bool fits = length == 511;
        // Called without an open dialog: the job's list is filled all the same, and a list that is
        // too long is reported as an error.
        EXPECT_EQ(fits ? QX_SUCCESS : QX_ERROR, reportDialog_initialise(true));
        // When the list does not fit, the earlier ROADS is cleared too, so the job does not keep a
        // table from before.
        EXPECT_EQ(fits ? all : std::string(), gSettings.reportJob.cFeatureTablesA);
        if (fits)
            EXPECT_TRUE(hostTesting::messageBoxes().empty());
        else
        {
            ASSERT_EQ(1u, hostTesting::messageBoxes().size());
            EXPECT_EQ(L"WARNING: The names of the loaded feature tables are 512 characters long, and a report job "
                      L"keeps at most 511: a job saved now names no feature tables.",
                      hostTesting::messageBoxes()[0].text);
        }
        qxList_destroy(&gSettings.tableList);
    }
    gSettings.tableList = saved;
}

// ---- column types ----

TEST(ReportColumnTypes, SqlTextsAndUserTypesMapBothWays)
{
    // The SQL text has to match exactly, including its case: "DOUBLE" is user type 4, while
    // "double" is not a user type.
    struct Case
    {
        const char* sql;
        int         userType;      // -1: not a user type, nothing set
        const char* userText;
    } cases[] = {
        {"BIT", 0, "Pass/Fail"},
        {"INTEGER", 1, "Whole Number"},
        {"REAL", 2, "Real Number"},
        {"VARCHAR(255)", 3, "Text"},
        {"DOUBLE", 4, "Double precision number"},
        {"double", -1, nullptr},
        {"FLOAT", -1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        // Neither this value nor "unset" is a possible result, so they show whether the function
        // wrote to its outputs. A text it does not know counts as success and leaves both alone.
        int type = -9;
        const char* text = "unset";
        EXPECT_EQ(QX_SUCCESS, reportDialog_getUserColumnType(&type, &text, c.sql));
        EXPECT_EQ(c.userType < 0 ? -9 : c.userType, type);
        EXPECT_STREQ(c.userText ? c.userText : "unset", text);
    }
    // A null SQL text is an error, unlike an unknown one.
    EXPECT_EQ(QX_ERROR, reportDialog_getUserColumnType(nullptr, nullptr, nullptr));

    // The way back covers fewer types: 0 to 3 return to the text they came from, while 4 and the
    // unknown -1 both give VARCHAR(255).
    struct Back
    {
        int         userType;
        int         sqlType;
        const char* sqlText;
    } back[] = {{0, 6, "BIT"}, {1, 4, "INTEGER"}, {2, 2, "REAL"}, {3, 1, "VARCHAR(255)"}, {4, 1, "VARCHAR(255)"},
                {-1, 1, "VARCHAR(255)"}};
    for (const Back& b : back)
    {
        SCOPED_TRACE(b.userType);
        int sqlType = 0;
        const char* sqlText = nullptr;
        EXPECT_EQ(QX_SUCCESS, reportDialog_getSQLColumnType(&sqlType, &sqlText, nullptr, b.userType));
        EXPECT_EQ(b.sqlType, sqlType);
        EXPECT_STREQ(b.sqlText, sqlText);
    }
}

} // namespace

// ---- the Batch Process pages' hooks ----

namespace {

// the index of a tab page in the Report dialog's tab list
int tabIndexOf(MSDialog* db, Int32 pageId)
{
    // The tab control counts its pages by position, but the settings keep a page's id. This finds
    // the position for an id, or -1 when the dialog has no such page.
    DialogItem* tabs = mdlDialog_itemGetByTypeAndId(db, RTYPE_TabPageList, REPORTDIALOG_ITEM_Tabs, 0);
    for (int i = 0, n = mdlDialog_tabPageListGetPageCount(tabs->rawItemP); i < n; ++i)
        if (mdlDialog_tabPageListGetPageByIndex(tabs->rawItemP, i)->id == pageId)
            return i;
    return -1;
}

} // namespace

// The page the user turns to is kept by its id, and the dialog opens on it again.
TEST_F(ReportDialog, TheTabPageShownIsKeptByItsIdAndShownAgainOnOpening)
{
    gSettings.dialog.batchProcess.iLastTabPage = REPORTDIALOG_PAGE_Report;
    ASSERT_NE(nullptr, openReport());
    std::string error;
    // The control takes the page's position as text, while the check below expects the id in the
    // settings. Keeping the id means that a remembered page survives a change in the order of the
    // tabs.
    ASSERT_TRUE(hostTesting::setItemValue(REPORTDIALOG_ID, RTYPE_TabPageList, REPORTDIALOG_ITEM_Tabs,
                                          std::to_wstring(tabIndexOf(db, REPORTDIALOG_PAGE_Replace)), &error))
        << error;
    EXPECT_EQ(REPORTDIALOG_PAGE_Replace, gSettings.dialog.batchProcess.iLastTabPage);

    closeDialog();
    ASSERT_NE(nullptr, openReport());
    std::wstring shown;
    ASSERT_TRUE(hostTesting::getItemValue(&shown, REPORTDIALOG_ID, RTYPE_TabPageList, REPORTDIALOG_ITEM_Tabs));
    // On opening, the id has to be turned back into the position of the same page.
    EXPECT_EQ(std::to_wstring(tabIndexOf(db, REPORTDIALOG_PAGE_Replace)), shown);
}

// The Commands page's field is rewritten as a number for a drawing scale and left as typed
// for a key-in.
TEST_F(ReportDialog, TheCommandFieldBecomesANumberForADrawingScaleOnly)
{
    gSettings.dialog.batchProcess.iLastTabPage = REPORTDIALOG_PAGE_Batch;
    // For type 0 the text is read as a number and written back with six decimals, so 50 becomes
    // 50.000000. For type 6 it stays as typed, including the blank at its end.
    struct Case
    {
        int            type;
        const wchar_t* typed;
        const char*    stored;
    } cases[] = {
        {0, L"50", "50.000000"},   // the host's four decimal places and two more
        {0, L"12.5", "12.500000"},
        {6, L"co=3 ", "co=3 "},
    };
    ASSERT_NE(nullptr, openReport());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // The type is set before the text is entered, because it decides what happens to the text.
        gSettings.dialog.batchProcess.commands.iCommandType = c.type;
        std::string error;
        ASSERT_TRUE(hostTesting::setItemValue(REPORTDIALOG_ID, RTYPE_Text, BATCHHOOKS_ITEM_CommandText, c.typed,
                                              &error))
            << error;
        EXPECT_STREQ(c.stored, gSettings.dialog.batchProcess.commands.cCommandFileA);
    }
}

// A picked element's symbology goes into the record and is shown.
TEST_F(ReportDialog, APickedElementsSymbologyBecomesTheRecordsAndIsShown)
{
    QXLIB_SYMBOLOGYDIALOG record{};
    // make_unique value-initialises the object, so fields that are not set below do not hold
    // random values.
    auto                  picked = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    std::strcpy(picked->cLevelNameA, "Roads");
    picked->iColour = 3;
    picked->iElementType = 17;
    // The first argument receives the symbology and the second supplies it.
    EXPECT_EQ(QX_SUCCESS, batch_showPickedSymbology(&record, picked.get(), 0, nullptr));
    EXPECT_EQ(3u, record.required.iColour);
    EXPECT_STREQ("Roads", record.required.cLevelNameA);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
    // The opening sentence and the level's name are checked, and the layout of the lines between
    // them is left free.
    EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(L"All elements will be matched with this symbology:\n\n"));
    EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes()[0].text.find(L"Roads"));
    // Without a record there is nowhere to store the symbology, so the call fails.
    EXPECT_EQ(QX_ERROR, batch_showPickedSymbology(nullptr, picked.get(), 0, nullptr));
}

// The symbology editor as a source: the record is offered in the symbology dialog and takes
// what was set there only after OK.
TEST_F(ReportDialog, TheSymbologyEditorSetsTheRecordOnlyAfterOk)
{
    // Both runs change the colour in the dialog in the same way and differ only in how they close
    // it.
    for (const int closeWith : {ACTIONBUTTON_OK, ACTIONBUTTON_CANCEL})
    {
        SCOPED_TRACE(closeWith);
        QXLIB_SYMBOLOGYDIALOG record{};
        record.required.iColour = 2;
        std::strcpy(record.required.cLevelNameA, "Roads");
        // These two are filled while the dialog is open and checked afterwards, because the
        // editor's state may not last beyond its closing.
        std::vector<int> offered;
        UInt32           shownColour = 0;
        // Acts as the user in the modal editor. It notes what the dialog was opened with, changes
        // the colour from 2 to 9 and closes it with the button under test.
        hostTesting::pushModalStep(FTESET_DIALOGID, [&](MSDialog*) {
            const UInt8* flags = gSettings.dialog.fte.multiSetFlags;
            offered.assign(flags, flags + 6);
            // The editor works on this shared structure, so it has to start with the record's
            // colour and not with values of an earlier use.
            shownColour = symbologyDialog.required.iColour;
            symbologyDialog.required.iColour = 9;
            hostTesting::closeDialog(FTESET_DIALOGID, closeWith);
        });
        EXPECT_EQ(closeWith == ACTIONBUTTON_OK ? QX_SUCCESS : QX_ERROR, reportDialog_setSymbology(&record));
        EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 0, 0}), offered);
        EXPECT_EQ(2u, shownColour);
        // After OK the record takes the 9, after Cancel it keeps its 2.
        EXPECT_EQ(closeWith == ACTIONBUTTON_OK ? 9u : 2u, record.required.iColour);
        // The level was not changed in the dialog, so it must come through either way.
        EXPECT_STREQ("Roads", record.required.cLevelNameA);
    }
    EXPECT_EQ(QX_ERROR, reportDialog_setSymbology(nullptr));
}

// The browse key-in fills the field of the page and action shown.
TEST_F(ReportDialog, TheBrowseKeyinFillsTheFieldOfThePageShown)
{
    // A reference to the live settings: resetting the structure in the loop also clears what the
    // dialog will show.
    DICTIONARY_SETTINGS_BATCH_COMMANDS& c = gSettings.dialog.batchProcess.commands;
    struct Case
    {
        Int32       page;
        int         type, action;
        const char* name;
        // A pointer to a member names the field that must receive the path, so one loop can check
        // three different fields.
        char (DICTIONARY_SETTINGS_BATCH_COMMANDS::*field)[256];
    } cases[] = {
        {REPORTDIALOG_PAGE_Batch, 7, 0, "keys.txt", &DICTIONARY_SETTINGS_BATCH_COMMANDS::cCommandFileA},
        {REPORTDIALOG_PAGE_Replace, 0, 6, "in.csv", &DICTIONARY_SETTINGS_BATCH_COMMANDS::cInputFileA},
        {REPORTDIALOG_PAGE_Replace, 0, 0, "out.csv", &DICTIONARY_SETTINGS_BATCH_COMMANDS::cOutputFileA},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        gSettings.dialog.batchProcess.iLastTabPage = k.page;
        // Clears the fields, so that a path from the case before cannot pass for a result of this
        // one.
        c = DICTIONARY_SETTINGS_BATCH_COMMANDS{};
        c.iCommandType = k.type;
        c.iSearchForAction = k.action;
        // Page, type and action are set before opening, because the browse command depends on them
        // to find its field.
        ASSERT_NE(nullptr, openReport());
        const fs::path chosen = temp.path() / k.name;
        // The answer is prepared before the command asks for a file.
        hostTesting::pushFileAnswer(chosen.wstring());
        cmd_quillmarsh_batch_browsefile(L"");
        // Reads the field chosen by the case: the command file on the batch page, and on the
        // replace page the input file for action 6 or the output file for action 0.
        EXPECT_EQ(chosen.string(), std::string(c.*k.field));
        closeDialog();
    }
}
