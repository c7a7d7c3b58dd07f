// The report options: custom checks parsed from their variable and switched in the list box,
// the configuration's overrides of the reference, watermark and column options, and the
// options dialog driven through the stand-in (enabled items, focus help, commands).
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "comConfig.h"
#include "common/tempFolder.h"
#include "host/testing.h"
#include "host/testingDlg.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlSystem.h"
#include "reportOpts.h"

// Only declared here; the definition must be linked into this test program, since SetUpTestSuite
// passes its address to attachApplication, which takes the application's resources from it.
extern "C" const MdlResourceTable mdlAppResources;

namespace {

using hostTesting::HostEvent;

/* Test texts are ASCII: as the build's T text. */
std::basic_string<TChar> tText(const std::wstring& text)
{
    // Each wide character is converted on its own to one TChar, with no code-page conversion, so
    // the same expected text can be written once whether TChar is narrow or wide. Text outside
    // ASCII would not survive a narrow build.
    return std::basic_string<TChar>(text.begin(), text.end());
}

// Brings dialog text to plain char so that it can be compared with the literals in the tables. A
// character from 128 up becomes '?', so an unexpected one shows as a mismatch instead of being cut
// to some other letter.
std::string narrowText(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

/* One check of the list model: icon, status and the four texts. */
struct ShownCheck
{
    // Compared with REPORTOPTS_ICON_CheckOn or REPORTOPTS_ICON_CheckOff.
    Int32       icon;
    // REPORTOPTS_ROWSTATUS_Forced for a check that a click may not switch off, 0 for a plain one.
    int         status;
    // In the order of list cells 1 to 4; cell 0 carries the icon.
    std::string name, keyin, type, templ;
};

// Reads a row back through the list model, so the tests compare what the list box displays and not
// the records behind it. The row must exist, because its cells are used without a check; callers
// compare the row count first.
ShownCheck shownRow(ListModel* model, int row)
{
    ListRow*  r = mdlListModel_getRowAtIndex(model, row);
    // Zeroed so that a field the calls below leave alone has a fixed value. The icon's type is
    // fetched because the call returns it, and is then ignored.
    ShownCheck shown{};
    UInt32     iconType = 0;
    mdlListCell_getIcon(mdlListRow_getCellAtIndex(r, 0), &iconType, &shown.icon);
    shown.status = mdlListRow_getStatus(r);
    // A cell without a string is read as empty text, so an expected "" matches both a missing and
    // an empty value.
    auto text = [&](int col) {
        const MSWChar* t = mdlListCell_getStringValue(mdlListRow_getCellAtIndex(r, col));
        return narrowText(t ? t : L"");
    };
    shown.name = text(1);
    shown.keyin = text(2);
    shown.type = text(3);
    shown.templ = text(4);
    return shown;
}

// Each test works on the global gSettings. The report and config parts are copied when the fixture
// is constructed, before SetUp changes them, and put back in TearDown. The usual order in a test
// is: define the variables, call readConfiguration, then open the dialog or call the function
// under test.
class ReportOpts : public ::testing::Test
{
protected:
    // Static because the application is attached once and shared by the tests; SetUp makes it the
    // current one again before each test.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder                   temp{"reportopts"};
    DICTIONARY_SETTINGS_REPORT           report = gSettings.dialog.report;
    DICTIONARY_SETTINGS_CONFIG           config = gSettings.config;
    // Owns the configuration texts that gSettings.config points to after readConfiguration, so it
    // must outlive their use there.
    std::unique_ptr<DICTIONARY_SETTINGS> read = std::make_unique<DICTIONARY_SETTINGS>();
    // Set by openOptions and used by the item helpers below. Closing the window does not reset it,
    // so a test that closes the dialog must open it again before using them.
    MSDialog*                            db = nullptr;

    static void SetUpTestSuite()
    {
        // The set-up can run again in the same process, for instance when the tests are repeated;
        // the application, hooks, commands and symbol set must not be registered twice.
        if (!app)
        {
            app = hostTesting::attachApplication(L"REPORTOPTSTEST", &mdlAppResources);
            mainHooks_publishHooks();
            mainUtility_publishCommands();
            // Dialog items reach their values by name through a published symbol set. Without this
            // the items could not read or write gSettings, and a test that sets an item and then
            // looks at the settings would see no change.
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
        }
    }
    void SetUp() override
    {
        // Comes first, so that the calls after it work on behalf of this application and not one
        // left current by another suite.
        hostTesting::setCurrentApplication(app);
        hostTesting::resetCfgVars();
        // the configuration reader makes its defaulted folders under the test's folder
        hostTesting::defineCfgVar(L"APPDATA", (temp.path() / "appdata").wstring().c_str(), 6);
        hostTesting::defineCfgVar(L"QUILLMARSH_SERVER_DIR", ((temp.path() / "server").wstring() + L"/").c_str(), 6);
        // The parser keeps the iEnabled flag it finds in a plain check's record, so records left
        // by an earlier test would show up as checks switched on by the user.
        std::memset(&gSettings.dialog.report.design.customCmds, 0, sizeof gSettings.dialog.report.design.customCmds);
        gSettings.dialog.report.design.iNumCustomCmds = 0;
        readConfiguration();
        // Drops what the set-up itself recorded, so a test that searches the events or answers
        // finds those of its own steps.
        hostTesting::clearEvents();
        hostTesting::clearAnswers();
    }
    void TearDown() override
    {
        // Commands still queued are run now, while the dialogs, the settings and the configuration
        // texts they may use still exist.
        hostTesting::runQueue();
        // Looked up by id and not through db, because a test may have opened either dialog, or
        // closed and opened one again.
        for (Int32 id : {REPORTOPTS_DIALOG_ID, REPORTOPTS_SQLDIALOG_ID})
            if (MSDialog* open = mdlDialog_find(id, nullptr))
                mdlWindow_close(open, 0);
        hostTesting::clearScript();
        hostTesting::clearEvents();
        // gSettings.config shares these texts, so they are freed after the dialogs are closed, and
        // the saved config replaces the shared pointers straight afterwards.
        comConfig_freeVariables(read.get());
        gSettings.config = config;
        gSettings.dialog.report = report;
        hostTesting::resetCfgVars();
    }

    /* The shell reads the configuration: the variables this dialog obeys, and the model
       mode the reader imposes. */
    void readConfiguration()
    {
        // The reader starts from the current report options, so an option it does not impose comes
        // back with the value the test gave it.
        read->dialog.report = gSettings.dialog.report;
        ASSERT_EQ(QX_SUCCESS, comConfig_getVariables(read.get()));
        gSettings.config = read->config;   // the texts stay read's
        // The one report option copied back. The others in gSettings stay untouched, which leaves
        // their overrides to the reportOpts functions under test.
        gSettings.dialog.report.iAddAllModels = read->dialog.report.iAddAllModels;
    }
    // A null value removes the variable, which differs from defining it as empty text: the
    // override table uses both.
    static void define(const wchar_t* name, const wchar_t* value)
    {
        if (value)
            hostTesting::defineCfgVar(name, value, 6);
        else
            mdlSystem_deleteCfgVar(name);
    }

    // Returns null if the dialog cannot be opened, so callers assert on the result before using
    // the item helpers.
    MSDialog* openOptions()
    {
        db = mdlDialog_open(0, REPORTOPTS_DIALOG_ID);
        return db;
    }
    // Searches the dialog in db, so openOptions must have succeeded before; null if the dialog has
    // no such item.
    DialogItem* item(UInt32 type, Int32 id) const { return mdlDialog_itemGetByTypeAndId(db, type, id, 0); }
    // A missing item fails the test and is reported as disabled, so a check that expects
    // "disabled" cannot pass by mistake with a wrong id.
    bool enabled(UInt32 type, Int32 id) const
    {
        DialogItem* it = item(type, id);
        EXPECT_NE(nullptr, it) << id;
        return it && mdlDialog_itemGetEnabledState(db, it->itemIndex);
    }
    // Reads the help from the dialog's multi-line text item, as a user would see it, and not from
    // the function that makes the text.
    std::wstring focusHelpShown(Int32 dialogId = REPORTOPTS_DIALOG_ID) const
    {
        std::wstring help;
        hostTesting::getItemValue(&help, dialogId, RTYPE_MLText, 40405);
        return help;
    }
    // Moves the focus as a user would, so the help appears by way of the item's hook. The
    // assertion leaves just this helper; the calling test goes on.
    void focus(UInt32 type, Int32 id) const
    {
        DialogItem* it = item(type, id);
        ASSERT_NE(nullptr, it) << id;
        mdlDialog_focusItemIndexSet(db, it->itemIndex, true);
    }
    // The model belongs to the open list box: tests read it but must not destroy it, and must
    // fetch it again after the dialog is reopened.
    ListModel* customModel() const
    {
        return mdlDialog_listBoxGetListModelP(item(RTYPE_ListBox, REPORTOPTS_ITEM_CustomList)->rawItemP);
    }
    // Plays a user's click on one row. The simulated click names the list box but no row, so the
    // row has to be selected first.
    void clickCustomRow(int row) const
    {
        RawItemHdr* list = item(RTYPE_ListBox, REPORTOPTS_ITEM_CustomList)->rawItemP;
        // Clears the old selection; otherwise an earlier row would stay selected beside the new
        // one and the click could concern both.
        mdlDialog_listBoxSelectCells(list, -1, -1, -1, -1, false, false);
        mdlDialog_listBoxSelectCells(list, row, row, 0, REPORTOPTS_CUSTOM_COLUMNS - 1, true, false);
        std::string error;
        ASSERT_TRUE(hostTesting::clickItem(REPORTOPTS_DIALOG_ID, RTYPE_ListBox, REPORTOPTS_ITEM_CustomList, &error))
            << error;
    }
};

// Makes a variable text of the given length: for 2 it returns "Check0, keyin0, 1,;Check1, keyin1,
// 1,;". The closing semicolon leaves an empty piece at the end, which must not be counted as a
// check.
std::wstring checksText(int count)
{
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += L"Check" + std::to_wstring(i) + L", keyin" + std::to_wstring(i) + L", 1,;";
    return text;
}

/* ---- custom checks ---- */

TEST_F(ReportOpts, CustomChecksAreParsedFromTheirVariable)
{
    // Checks are separated by semicolons, and each has the fields name, key-in, type and template,
    // separated by commas. Types 0 to 3 are shown as Pass/Fail, Whole Number, Real Number and
    // Text. In the second case the text splits into six pieces, four of them empty or blank, so
    // two checks remain and fill records 0 and 1 without a gap.
    struct Case
    {
        const char*             name;
        std::wstring            text;
        // Stands for the configuration's lock, which forces a check on even when it has no
        // template.
        bool                    locked;
        // Expected both as the returned count and as the number of list rows, so the records and
        // the list cannot drift apart.
        int                     count;
        std::vector<ShownCheck> rows;   // the first rows shown
    } cases[] = {
        {"40 checks: 32 kept", checksText(40), false, 32,
         {{REPORTOPTS_ICON_CheckOff, 0, "Check0", "keyin0", "Whole Number", ""}}},
        {"empty checks are skipped uncounted", L";;Levels, lvcheck, 0,;; ;Area,area,2,", false, 2,
         {{REPORTOPTS_ICON_CheckOff, 0, "Levels", "lvcheck", "Pass/Fail", ""},
          {REPORTOPTS_ICON_CheckOff, 0, "Area", "area", "Real Number", ""}}},
        {"a quoted field is kept whole", L"\"a,b;c\", \"say x; y\" , 3 , \"A*;B?\"", false, 1,
         {{REPORTOPTS_ICON_CheckOn, REPORTOPTS_ROWSTATUS_Forced, "a,b;c", "say x; y", "Text", "A*;B?"}}},
        {"a template forces the check on", L"Owner, owner, 3, J*", false, 1,
         {{REPORTOPTS_ICON_CheckOn, REPORTOPTS_ROWSTATUS_Forced, "Owner", "owner", "Text", "J*"}}},
        {"locked: every check forced on", L"A, a, 0,; B, b, 1,", true, 2,
         {{REPORTOPTS_ICON_CheckOn, REPORTOPTS_ROWSTATUS_Forced, "A", "a", "Pass/Fail", ""},
          {REPORTOPTS_ICON_CheckOn, REPORTOPTS_ROWSTATUS_Forced, "B", "b", "Whole Number", ""}}},
        {"fields that do not split stay empty and count", L"Lonely; Next, n, 2,", false, 2,
         {{REPORTOPTS_ICON_CheckOff, 0, "Lonely", "", "Pass/Fail", ""},
          {REPORTOPTS_ICON_CheckOff, 0, "Next", "n", "Real Number", ""}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set in the settings because the parser gets no argument for the lock. Each case sets it,
        // so the locked case does not affect the one after it.
        gSettings.config.bReportCustomCommandsLocked = c.locked;
        // Fresh zeroed records for each case: a flag left on by the forced checks would be taken
        // for the user's choice in the next one.
        REPORT_CUSTOM_Command checks[REPORT_CUSTOM_COMMANDS_MAX] = {};
        ListModel* model = mdlListModel_create(REPORTOPTS_CUSTOM_COLUMNS);
        // Starts at a value no parse can return, so a count that was never written is noticed.
        int count = -1;
        EXPECT_EQ(QX_SUCCESS, reportOpts_insertCustomCommands(model, tText(c.text).c_str(), checks, &count,
                                                              REPORT_CUSTOM_COMMANDS_MAX));
        EXPECT_EQ(c.count, count);
        // Stops here on a wrong count, since the loop below reads rows by index.
        ASSERT_EQ(c.count, mdlListModel_getRowCount(model));
        for (size_t i = 0; i < c.rows.size(); ++i)
        {
            ShownCheck got = shownRow(model, int(i)), want = c.rows[i];
            EXPECT_EQ(want.icon, got.icon) << i;
            EXPECT_EQ(want.status, got.status) << i;
            EXPECT_EQ(want.name, got.name) << i;
            EXPECT_EQ(want.keyin, got.keyin) << i;
            EXPECT_EQ(want.type, got.type) << i;
            EXPECT_EQ(want.templ, got.templ) << i;
            // the record holds what the row shows
            EXPECT_EQ(want.name, checks[i].cColumnNameA) << i;
            EXPECT_EQ(want.templ, checks[i].cTemplateA) << i;
            // The flag is compared as on or off, because the icon shows no more than that.
            EXPECT_EQ(want.icon == REPORTOPTS_ICON_CheckOn, checks[i].iEnabled != 0) << i;
        }
        mdlListModel_destroy(model, true);
    }
}

// Covers the calls made without a list box: the records are the sole result, and the flags already
// in them matter. A check without a template keeps its flag, so reading the variable again does
// not undo the user's switches.
TEST_F(ReportOpts, ParsingKeepsTheUsersChoiceAndRefusesMissingArguments)
{
    REPORT_CUSTOM_Command checks[REPORT_CUSTOM_COMMANDS_MAX] = {};
    checks[0].iEnabled = 1;   // switched on by the user earlier
    int count = -1;
    // without a list model only the array is filled; a plain check keeps its flag
    ASSERT_EQ(QX_SUCCESS,
              reportOpts_insertCustomCommands(nullptr, tText(L"A, a, 0,; B, b, 2,").c_str(), checks, &count,
                                              REPORT_CUSTOM_COMMANDS_MAX));
    EXPECT_EQ(2, count);
    EXPECT_EQ(1, checks[0].iEnabled);
    EXPECT_EQ(0, checks[1].iEnabled);
    EXPECT_EQ(2, checks[1].iColumnType);
    // a smaller maximum is honoured
    ASSERT_EQ(QX_SUCCESS, reportOpts_insertCustomCommands(nullptr, tText(checksText(5)).c_str(), checks, &count, 3));
    // The text holds five checks and the maximum is 3, so parsing stops after the third; the count
    // tells how many records were filled, not how many the text names.
    EXPECT_EQ(3, count);

    // A stale count, to show that the refused call resets it.
    count = 7;
    EXPECT_EQ(QX_ERROR, reportOpts_insertCustomCommands(nullptr, nullptr, checks, &count, 32));
    EXPECT_EQ(0, count);   // no stale checks run after a missing variable
    // With a valid text, a missing record array or a missing count is refused as well, and the
    // list model stays the one pointer that may be null.
    EXPECT_EQ(QX_ERROR, reportOpts_insertCustomCommands(nullptr, TEXT("A,a,0,"), nullptr, &count, 32));
    EXPECT_EQ(QX_ERROR, reportOpts_insertCustomCommands(nullptr, TEXT("A,a,0,"), checks, nullptr, 32));
}

TEST_F(ReportOpts, ACheckIsSwitchedByAClickUnlessItIsAlwaysOn)
{
    // The first check has no template and can be switched; the second has one and is always on.
    // The variable must be read before the dialog opens, because opening fills the list and the
    // records from the configuration.
    define(L"_QUILLMARSH_REPORT_CUSTOM_COMMANDS", L"Plain, plain, 0,; Owner, owner, 3, J*");
    readConfiguration();
    ASSERT_NE(nullptr, openOptions());
    // A reference into the live settings, so it also shows the state after the dialog is closed
    // and opened again.
    DICTIONARY_SETTINGS_REPORT_DESIGN& d = gSettings.dialog.report.design;
    ASSERT_EQ(2, d.iNumCustomCmds);
    ASSERT_NE(nullptr, customModel());
    ASSERT_EQ(2, mdlListModel_getRowCount(customModel()));

    // The steps build on each other: the first switches row 0 on, the second finds it on and
    // switches it off. Their order therefore matters, and row 0 ends switched off.
    struct Step
    {
        int   row;
        Int32 icon;
        int   enabled;
    } steps[] = {
        {0, REPORTOPTS_ICON_CheckOn, 1},   // a plain check clicked: on
        {0, REPORTOPTS_ICON_CheckOff, 0},  // again: off
        {1, REPORTOPTS_ICON_CheckOn, 1},   // a check with a template stays on
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.row);
        clickCustomRow(s.row);
        // Icon and record are compared after each click, as they are separate copies of the same
        // state and must change together.
        EXPECT_EQ(s.icon, shownRow(customModel(), s.row).icon);
        EXPECT_EQ(s.enabled, d.customCmds[s.row].iEnabled);
    }

    focus(RTYPE_ListBox, REPORTOPTS_ITEM_CustomList);
    EXPECT_EQ(L"This list allows various custom checking commands to be activated and added as a report column.",
              focusHelpShown());

    // locked: the plain check is forced on when the list is made again, and a click keeps it
    mdlWindow_close(db, 0);
    // The lock works when the list is made, so the configuration is read again and the dialog
    // reopened for it to take effect.
    define(L"_QUILLMARSH_REPORT_CUSTOM_COMMANDS_LOCKED", L"1");
    readConfiguration();
    ASSERT_NE(nullptr, openOptions());
    // The steps above left this check off, so the forced status can come from the lock alone.
    EXPECT_EQ(REPORTOPTS_ROWSTATUS_Forced, shownRow(customModel(), 0).status);
    clickCustomRow(0);
    EXPECT_EQ(1, d.customCmds[0].iEnabled);
    EXPECT_EQ(REPORTOPTS_ICON_CheckOn, shownRow(customModel(), 0).icon);
}

/* ---- the configuration's overrides ---- */

TEST_F(ReportOpts, TheConfigurationOverridesTheOptions)
{
    // Each case defines one variable, sets one option to a start value and then expects the
    // option's new value and whether its item can still be used. An item the configuration decides
    // is disabled. Where the choice stays the user's, as with overwrite -1, the option keeps its
    // value and the item is enabled.
    struct Case
    {
        const char*    name;
        const wchar_t* variable;
        const wchar_t* value;      // null: undefined
        // Points into the live gSettings, so copying the start values back over the structure
        // leaves it valid.
        Int32*         option;
        // Where an override is expected, the two differ, so an update that did nothing would fail:
        // overwrite 0 turns 1 into 0. Where the user decides they are equal, as in models 0, which
        // keeps 4.
        Int32          before, after;
        Int32          toggle;
        bool           toggleEnabled;
    };
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    const Case cases[] = {
        {"overwrite undefined", L"_QUILLMARSH_WATERMARKS_OVERWRITE", nullptr, &r.watermarkOpts.iReplaceWaterMark, 1, 0,
         REPORTOPTS_ITEM_ReplaceWatermark, false},
        {"overwrite 0", L"_QUILLMARSH_WATERMARKS_OVERWRITE", L"0", &r.watermarkOpts.iReplaceWaterMark, 1, 0,
         REPORTOPTS_ITEM_ReplaceWatermark, false},
        {"overwrite -1: the user's", L"_QUILLMARSH_WATERMARKS_OVERWRITE", L"-1", &r.watermarkOpts.iReplaceWaterMark, 1,
         1, REPORTOPTS_ITEM_ReplaceWatermark, true},
        {"clipping undefined: the user's", L"_QUILLMARSH_REPORT_USEREFCLIPPING", nullptr, &r.iClipReference, 1, 1,
         REPORTOPTS_ITEM_ClipReference, true},
        {"clipping 2: on", L"_QUILLMARSH_REPORT_USEREFCLIPPING", L"2", &r.iClipReference, 0, 1,
         REPORTOPTS_ITEM_ClipReference, false},
        {"reference watermarks 1: undisplayed references added", L"_QUILLMARSH_CERTIFY_CHECK_REFERENCE_WATERMARKS",
         L"1", &r.iAddUndisplayedRefs, 0, 1, REPORTOPTS_ITEM_UndisplayedRefs, false},
        {"reference watermarks 1: forced", L"_QUILLMARSH_CERTIFY_CHECK_REFERENCE_WATERMARKS", L"1",
         &r.watermarkOpts.iCertifyRefFiles, 0, 1, REPORTOPTS_ITEM_CertifyRefFiles, false},
        {"reference watermarks -1: undisplayed references the user's",
         L"_QUILLMARSH_CERTIFY_CHECK_REFERENCE_WATERMARKS", L"-1", &r.iAddUndisplayedRefs, 0, 0,
         REPORTOPTS_ITEM_UndisplayedRefs, true},
        {"raster references 0", L"_QUILLMARSH_WATERMARKS_CHECK_RASTER", L"0", &r.watermarkOpts.iCertifyRasterRefs, 1, 0,
         35086, false},
        {"settings 1", L"_QUILLMARSH_WATERMARKS_CHECK_METADATA", L"1", &r.watermarkOpts.iCertifyMetaData, 0, 1, 35081,
         false},
        {"models -3: design models only", L"_QUILLMARSH_REPORT_AUTOGETMODELS", L"-3", &r.iAddAllModels, 1, 3,
         REPORTOPTS_ITEM_AddModels, false},
        {"models 0: unchanged", L"_QUILLMARSH_REPORT_AUTOGETMODELS", L"0", &r.iAddAllModels, 4, 4,
         REPORTOPTS_ITEM_AddModels, true},
        {"file-name convention empty", L"_QUILLMARSH_CONVENTION_FILENAME", L"", &r.design.iValidFileName, 1, 0,
         REPORTOPTS_ITEM_ValidFileName, false},
        {"file-name convention defined", L"_QUILLMARSH_CONVENTION_FILENAME", L"[A-Z]*.dgn", &r.design.iValidFileName,
         1, 1, REPORTOPTS_ITEM_ValidFileName, true},
        {"model-name convention undefined", L"_QUILLMARSH_CONVENTION_MODELNAME", nullptr, &r.design.iValidModelName, 1,
         0, REPORTOPTS_ITEM_ValidModelName, false},
        {"border key-in undefined", L"_QUILLMARSH_PLACE_BORDER_KEYIN", nullptr, &r.design.iNothingOutsideBorder, 1, 0,
         REPORTOPTS_ITEM_NothingOutside, false},
    };
    ASSERT_NE(nullptr, openOptions());
    // Taken after the dialog is open, so it includes whatever opening changed, and each case
    // starts from the same state.
    const DICTIONARY_SETTINGS_REPORT start = gSettings.dialog.report;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Must come before the option is set, since it overwrites the whole structure the option
        // lies in.
        gSettings.dialog.report = start;
        *c.option = c.before;
        define(c.variable, c.value);
        // Needed before the update: the overrides are taken from the configuration as last read,
        // not from the variables directly.
        readConfiguration();

        EXPECT_EQ(QX_SUCCESS, reportOpts_updateDialog());

        EXPECT_EQ(c.after, *c.option);
        // The models item is an option button and the others are toggles; items are found by type
        // and id together, so the right type must be given.
        EXPECT_EQ(c.toggleEnabled, enabled(c.toggle == REPORTOPTS_ITEM_AddModels ? RTYPE_OptionButton
                                                                                  : RTYPE_ToggleButton,
                                           c.toggle));
        // Removed again so that the next case sees no variable but its own; the "undefined" cases
        // depend on this.
        define(c.variable, nullptr);
        // The same structure is filled again by the next case, so its texts are released first.
        comConfig_freeVariables(read.get());
    }
}

// No dialog is opened here: the overrides must reach the settings themselves, because a report can
// be run without the options ever being shown.
TEST_F(ReportOpts, OverridesApplyWithTheDialogClosedAndBeforeARun)
{
    define(L"_QUILLMARSH_WATERMARKS_OVERWRITE", L"0");
    define(L"_QUILLMARSH_CERTIFY_CHECK_REFERENCE_WATERMARKS", L"1");
    readConfiguration();
    // Both options start opposite to what the variables demand, so each has to be changed.
    gSettings.dialog.report.watermarkOpts.iReplaceWaterMark = 1;
    gSettings.dialog.report.iAddUndisplayedRefs = 0;
    EXPECT_EQ(QX_SUCCESS, reportOpts_updateDialog());
    EXPECT_EQ(0, gSettings.dialog.report.watermarkOpts.iReplaceWaterMark);
    EXPECT_EQ(1, gSettings.dialog.report.iAddUndisplayedRefs);

    // Set back to 1, because the update above has already cleared it. The watermark function is
    // then called with no dialog and must apply the override alone.
    gSettings.dialog.report.watermarkOpts.iReplaceWaterMark = 1;
    EXPECT_EQ(QX_SUCCESS, reportOpts_setWatermarkSettings(nullptr));
    EXPECT_EQ(0, gSettings.dialog.report.watermarkOpts.iReplaceWaterMark);

    // batch generation clears the columns whose definitions are missing
    gSettings.dialog.report.design.iCorrectBorder = 1;
    // SetUp reset the variables and this test defines none for these two columns, so their
    // definitions are missing and both must be switched off.
    gSettings.dialog.report.design.iValidColourTable = 1;
    EXPECT_EQ(QX_SUCCESS, reportOpts_disableUndefinedColumns());
    EXPECT_EQ(0, gSettings.dialog.report.design.iCorrectBorder);
    EXPECT_EQ(0, gSettings.dialog.report.design.iValidColourTable);
}

/* ---- the options dialog ---- */

TEST_F(ReportOpts, TheQueriesButtonNeedsTheDatabaseAndAnOutput)
{
    // The queries button needs the database type and at least one output: native files with three
    // outputs leave it disabled, and so does the database with none. The column-names toggle does
    // not depend on the type; it is enabled in the first two cases and disabled once the outputs
    // are off.
    struct Case
    {
        const char* name;
        Int32       type;   // 0 database, 1 native files
        Int32       text, csv, xml;
        bool        queries, columnNames;
    } cases[] = {
        {"native, every output on", 1, 1, 1, 1, false, true},
        {"database, CSV on", 0, 0, 1, 0, true, true},
        {"database, nothing on", 0, 0, 0, 0, false, false},
    };
    ASSERT_NE(nullptr, openOptions());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DICTIONARY_SETTINGS_REPORT_FILE& f = gSettings.dialog.report.file;
        gSettings.dialog.report.iType = c.type;
        f.iOutputText = c.text;
        f.iOutputCSV = c.csv;
        f.iOutputXML = c.xml;
        // Writing to the settings directly runs no item hook, so the dialog must be told to
        // refresh.
        reportOpts_updateDialog();
        EXPECT_EQ(c.queries, enabled(RTYPE_PushButton, REPORTOPTS_ITEM_SqlQueries));
        EXPECT_EQ(c.columnNames, enabled(RTYPE_ToggleButton, REPORTOPTS_ITEM_ColumnNames));
        // Each output's folder field and browse button follow that output's own switch, whatever
        // the others are set to.
        EXPECT_EQ(c.text != 0, enabled(RTYPE_Text, REPORTOPTS_ITEM_TextDir));
        EXPECT_EQ(c.text != 0, enabled(RTYPE_PushButton, REPORTOPTS_ITEM_BrowseText));
        EXPECT_EQ(c.csv != 0, enabled(RTYPE_Text, REPORTOPTS_ITEM_CSVDir));
        EXPECT_EQ(c.xml != 0, enabled(RTYPE_PushButton, REPORTOPTS_ITEM_BrowseXML));
    }
    // a user's toggle refreshes the dialog through the item hook
    std::string error;
    // The last case left the database type with the outputs off, so XML becomes the only output
    // and must be enough to enable the queries button. No update is called here; the toggle's hook
    // has to do it.
    ASSERT_TRUE(hostTesting::setItemValue(REPORTOPTS_DIALOG_ID, RTYPE_ToggleButton, REPORTOPTS_ITEM_OutputXML, L"1",
                                          &error))
        << error;
    EXPECT_EQ(1, gSettings.dialog.report.file.iOutputXML);
    EXPECT_TRUE(enabled(RTYPE_Text, REPORTOPTS_ITEM_XMLDir));
    EXPECT_TRUE(enabled(RTYPE_PushButton, REPORTOPTS_ITEM_SqlQueries));
}

TEST_F(ReportOpts, ItemsShowTheirFocusHelp)
{
    // With option 0 the help for the name item is the general sentence alone, as the last table
    // row expects; another option may add its own explanation.
    gSettings.dialog.report.iDesignFileNameOpt = 0;
    ASSERT_NE(nullptr, openOptions());
    struct Case
    {
        UInt32         type;
        Int32          id;
        const wchar_t* help;
    } cases[] = {
        {RTYPE_ToggleButton, REPORTOPTS_ITEM_ColumnNames,
         L"This toggle controls whether the column names are output to the file as a header in the first line of the "
         L"output CSV or Text file. XML files always have the column names listed at the beginning of the file."},
        {RTYPE_ToggleButton, REPORTOPTS_ITEM_AllowDuplicates,
         L"If ON, then the same DGN can be reported on twice. This can be useful if multiple attachments of the same "
         L"file are used that show different areas due to reference clipping."},
        {RTYPE_ToggleButton, REPORTOPTS_ITEM_ValidFileName,
         L"If ON, then the Design File report includes a column showing whether the file name follows the naming "
         L"convention."},
        {RTYPE_OptionButton, REPORTOPTS_ITEM_DesignFileName, L"Defines how to display the design file name in the report."},
    };
    // The design file name item comes last, so it still has the focus when its option is changed
    // below.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        focus(c.type, c.id);
        EXPECT_EQ(c.help, focusHelpShown());
    }

    // choosing a name option explains it
    std::string error;
    // The value is set through the item, so its hook runs and renews the help without a new focus
    // change. The explanation follows the general sentence after a blank line.
    ASSERT_TRUE(hostTesting::setItemValue(REPORTOPTS_DIALOG_ID, RTYPE_OptionButton, REPORTOPTS_ITEM_DesignFileName,
                                          L"6", &error))
        << error;
    EXPECT_EQ(6, gSettings.dialog.report.iDesignFileNameOpt);
    EXPECT_EQ(L"Defines how to display the design file name in the report.\n\nTruncate Path to 64 characters: Shows "
              L"the full file path truncated to be no longer than 64 characters long. The model name and logical "
              L"name are shown in separate columns.",
              focusHelpShown());
    // Written straight to the settings, which runs no hook, so the help function is called by
    // hand.
    gSettings.dialog.report.iDesignFileNameOpt = 9;
    EXPECT_EQ(QX_SUCCESS, reportOpts_showDesignFileNameHelp(db));
    EXPECT_NE(std::wstring::npos, focusHelpShown().find(L"\n\nShow Design Name and Two Parent Folders: "));
    EXPECT_EQ(QX_ERROR, reportOpts_showDesignFileNameHelp(nullptr));
}

TEST_F(ReportOpts, DefaultQueryCommandsRestoreTheirTableAndRefreshTheQueries)
{
    DICTIONARY_SETTINGS_REPORT_SQLQUERY& q = gSettings.dialog.report.sqlQuery;
    // Pairs each command number with the one query it restores. The pointers lead into gSettings,
    // so the result is read where the command wrote it.
    struct Case
    {
        UInt64 command;
        char*  query;
    } cases[] = {
        {0x0317110100000000ULL, q.cInfoA},          {0x0317110200000000ULL, q.cDesignA},
        {0x0317110300000000ULL, q.cAllErrorsA},     {0x0317110400000000ULL, q.cErrorSummaryA},
        {0x0317110500000000ULL, q.cFeatureSummaryA}, {0x0317110600000000ULL, q.cWatermarksA},
        {0x0317110700000000ULL, q.cSearchReplaceA},
    };
    // The queries first get a text that differs from the default, so a command that did nothing,
    // or restored another table's query, would be noticed.
    for (const Case& c : cases)
        std::strcpy(c.query, "SELECT a FROM <TABLE> WHERE b = 1;");
    ASSERT_NE(nullptr, mdlDialog_open(0, REPORTOPTS_SQLDIALOG_ID));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        // This just puts the command in the queue; the query is unchanged until runQueue carries
        // it out.
        ASSERT_EQ(SUCCESS, mdlDialog_cmdNumberQueue(0, c.command, L"", nullptr));
        hostTesting::runQueue();
        EXPECT_STREQ("SELECT * FROM <TABLE>;", c.query);
    }
    // the open queries dialog shows the restored query
    std::wstring shown;
    ASSERT_TRUE(hostTesting::getItemValue(&shown, REPORTOPTS_SQLDIALOG_ID, RTYPE_Text, 36321));
    EXPECT_EQ(L"SELECT * FROM <TABLE>;", shown);

    // a default button queues its table's command
    hostTesting::clearEvents();
    // The button is judged by the command it queues, found among the recorded events. The number
    // is that of the third case above, the one for cAllErrorsA.
    std::string error;
    ASSERT_TRUE(hostTesting::pressButton(REPORTOPTS_SQLDIALOG_ID, 34088, &error)) << error;
    bool queued = false;
    for (const HostEvent& e : hostTesting::events())
        queued = queued || (e.kind == HostEvent::CommandQueued && e.number == 0x0317110300000000ULL);
    EXPECT_TRUE(queued);
}

TEST_F(ReportOpts, OutputFolderCommandsAskOnlyWithTheDialogOpen)
{
    DICTIONARY_SETTINGS_REPORT_FILE& f = gSettings.dialog.report.file;
    std::strcpy(f.cCSVDirA, "/old/csv");
    std::strcpy(f.cTXTDirA, "/old/txt");
    const std::string chosen = (temp.path() / "out").string();

    // closed: no chooser, nothing changed, the default command still started
    hostTesting::pushFileAnswer(std::wstring(chosen.begin(), chosen.end()));
    // An answer is waiting although no chooser should appear: if one did open, it would take the
    // answer and the folder would change.
    reportOpts_selectCSVOutputDir(L"");
    EXPECT_STREQ("/old/csv", f.cCSVDirA);
    // Removes the unused answer, so the chooser opened next takes the one pushed for it.
    hostTesting::clearScript();

    ASSERT_NE(nullptr, openOptions());
    hostTesting::clearEvents();
    // Answers the chooser in advance, so it must be pushed before the queue is run.
    hostTesting::pushFileAnswer(std::wstring(chosen.begin(), chosen.end()));
    ASSERT_EQ(SUCCESS, mdlDialog_cmdNumberQueue(0, REPORTOPTS_CMD_CSVDir, L"", nullptr));
    hostTesting::runQueue();
    EXPECT_EQ(chosen, f.cCSVDirA);
    EXPECT_EQ(L"Select Output CSV File Directory", hostTesting::lastFileChooser().title);
    // The chooser starts in the folder set so far, not in a fixed one.
    EXPECT_EQ(L"/old/csv", hostTesting::lastFileChooser().defaultDir);
    std::wstring shown;
    // The new folder must also appear in the open dialog, so the command has to refresh it after
    // changing the settings.
    ASSERT_TRUE(hostTesting::getItemValue(&shown, REPORTOPTS_DIALOG_ID, RTYPE_Text, REPORTOPTS_ITEM_CSVDir));
    EXPECT_EQ(std::wstring(chosen.begin(), chosen.end()), shown);
    bool defaultCommand = false;
    // The events were cleared before the command, so the key-in that starts the default command
    // belongs to this run and not to the earlier call.
    for (const HostEvent& e : hostTesting::events())
        defaultCommand = defaultCommand || (e.kind == HostEvent::KeyinHost && e.text == L"choose element");
    EXPECT_TRUE(defaultCommand);

    // cancelled: the folder is kept
    reportOpts_selectTextOutputDir(L"");
    // The pushed answer was used by the CSV chooser, so this one finds none, which counts as a
    // cancel.
    EXPECT_STREQ("/old/txt", f.cTXTDirA);
}

TEST_F(ReportOpts, TheTabControlRemembersItsPage)
{
    // Set before the dialog opens, since the page to show is taken from the settings at that
    // moment.
    gSettings.dialog.report.iLastTabPage = 2;
    ASSERT_NE(nullptr, openOptions());
    std::wstring page;
    ASSERT_TRUE(hostTesting::getItemValue(&page, REPORTOPTS_DIALOG_ID, RTYPE_TabPageList, REPORTOPTS_ITEM_Tabs));
    EXPECT_EQ(L"2", page);
    std::string error;
    // The other direction: changing the page writes it to the settings at once, without waiting
    // for the dialog to close.
    ASSERT_TRUE(hostTesting::setItemValue(REPORTOPTS_DIALOG_ID, RTYPE_TabPageList, REPORTOPTS_ITEM_Tabs, L"3", &error))
        << error;
    EXPECT_EQ(3, gSettings.dialog.report.iLastTabPage);
}

} // namespace
