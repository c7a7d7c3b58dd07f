// The settings record's start-up defaults, and the small switches and texts other
// subsystems ask for.
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "log/logFixture.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "comSymbMatchScore.h"
#include "mdlColor.h"
#include "mdlModelRef.h"
#include "mdlResource.h"
#include "mdlSystem.h"
#include "publishedSettings.h"
#include "common/tempFolder.h"
#include "report.h"
#include "settingsXml.h"
#include "users.h"

using namespace qmlog;

namespace {

// The block is a plain on/off state, not a nesting count: however many times it is set, one
// release clears it. The test relies on the switch being off on entry and leaves it off again.
TEST(SaveSettingsBlock, OneSwitchForTheProcess)
{
    EXPECT_FALSE(users_isSaveSettingsBlocked());
    users_blockSaveSettings(true);
    EXPECT_TRUE(users_isSaveSettingsBlocked());
    // Blocking twice and releasing once tells a flag from a counter. A counter would stand at 1
    // after the single release below, and the last expectation would fail.
    users_blockSaveSettings(true);
    EXPECT_TRUE(users_isSaveSettingsBlocked());
    users_blockSaveSettings(false);
    EXPECT_FALSE(users_isSaveSettingsBlocked());
}

// Runs the four combinations of the two session flags through loginDialog_loggedIn(), which has to
// answer as a logical OR of them.
TEST(LoginState, EitherSessionIsALogin)
{
    struct Case { bool database, discipline, loggedIn; } cases[] = {
        {false, false, false}, {true, false, true}, {false, true, true}, {true, true, true},
    };
    // The flags live in the global record, so the whole login part is copied first and put back
    // after the loop. The loop uses EXPECT, which carries on after a failure; an ASSERT there
    // would return early and leave the altered flags to later tests.
    const DICTIONARY_SETTINGS_LOGIN saved = gSettings.login;
    for (const Case& c : cases)
    {
        gSettings.login.bDatabaseConnected = c.database;
        gSettings.login.bDisciplineLoggedIn = c.discipline;
        // On failure the two streamed flags identify the row, for example "10" for a connected
        // database without a discipline login.
        EXPECT_EQ(c.loggedIn, loginDialog_loggedIn()) << c.database << c.discipline;
    }
    gSettings.login = saved;
}

// Checks the text, its length constant and the bytes behind it, since report_defaultSQL() receives
// only a pointer and cannot know how large the caller's buffer is.
TEST(DefaultQuery, FillsExactlyTheQueryAndItsTerminator)
{
    // Eight bytes more than the query needs, so that a write past the end lands inside the array
    // where it can be seen.
    char buffer[REPORT_DEFAULT_SQL_SIZE + 8];
    // The filler does not occur in the query and is not zero. A missing terminator therefore shows
    // up as a longer string in the comparison below instead of being hidden by zeroed memory.
    std::memset(buffer, '#', sizeof buffer);
    report_defaultSQL(buffer);
    EXPECT_STREQ("SELECT * FROM <TABLE>;", buffer);
    // The text has 22 characters, and the terminator makes 23. Callers size their buffers with
    // this constant, so it has to change together with the query.
    EXPECT_EQ(23, REPORT_DEFAULT_SQL_SIZE);
    // Looks at the guard bytes only, indexes 23 to 30. Index 22 holds the terminator and belongs
    // to the query.
    for (size_t i = REPORT_DEFAULT_SQL_SIZE; i < sizeof buffer; ++i)
        EXPECT_EQ('#', buffer[i]) << "byte " << i << " written past the query";
}

// Lets each test overwrite the global settings record freely: the record is copied before the test
// body and written back afterwards, on top of the log set-up and tear-down of the base class.
class SettingsDefaults : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        saved = new DICTIONARY_SETTINGS(gSettings);
    }
    // Order matters here. The defaults are freed while the record still holds what the test's last
    // mainStartup_setDefaults() put there; restoring first would overwrite those pointers. The
    // base class is torn down last, mirroring SetUp().
    void TearDown() override
    {
        mainStartup_freeDefaults();
        gSettings = *saved;
        delete saved;
        LogTest::TearDown();
    }
    DICTIONARY_SETTINGS* saved = nullptr;
};

// Fills parts of the record with junk, runs the defaults once and then reads the members directly.
// A field that the defaults routine misses keeps its junk and fails its row.
TEST_F(SettingsDefaults, EveryHeldFieldHasItsDefault)
{
    // values a previous session or a careless caller left behind must not survive
    std::memset(&gSettings.dialog, 0x5A, sizeof gSettings.dialog);
    // 0x5A in each byte makes an untouched 32-bit field read 1515870810 and an untouched pointer
    // non-null, so neither can be mistaken for a default of 0, 1 or nullptr.
    std::memset(&gSettings.config, 0x5A, sizeof gSettings.config);
    std::memset(&gSettings.login, 0x5A, sizeof gSettings.login);
    // Both flags get a plain true after the byte fill, so the rows expecting 0 prove that the
    // defaults reset the login state.
    gSettings.login.bDatabaseConnected = gSettings.login.bDisciplineLoggedIn = true;
    gSettings.tableList = nullptr;
    // Starts from a value other than the expected 0x400, so the row for it cannot pass on
    // leftovers.
    gSettings.currentUser.iRights = 0x1;
    // The exception among the prepared values: the debug level has to survive the defaults, and
    // its row below expects this same 2.
    gSettings.log.iDebugLevel = 2;

    // The second argument is the step counter. Passing null runs the routine without numbered log
    // lines.
    ASSERT_EQ(0, mainStartup_setDefaults(L"/apps/Quillmarsh/Quillmarsh.so", nullptr));

    const DICTIONARY_SETTINGS_DIALOG& d = gSettings.dialog;
    // Integers, flags and floating-point fields share one table by widening to double. A double
    // holds each 32-bit integer exactly, so the equality test loses nothing. The actual values are
    // captured when the table is built, which is why it has to stand after the call above.
    struct Row { const char* path; double value; double actual; } rows[] = {
        {"dialog.conform.display.iScoreMethod", 2, double(d.conform.display.iScoreMethod)},
        {"dialog.conform.display.iPromptCellSettings", 1, double(d.conform.display.iPromptCellSettings)},
        {"dialog.conform.iAutoFixTagValues", 1, double(d.conform.iAutoFixTagValues)},
        {"dialog.conform.scanType.iLinear", 1, double(d.conform.scanType.iLinear)},
        {"dialog.conform.scanType.iShape", 1, double(d.conform.scanType.iShape)},
        {"dialog.conform.scanType.iText", 1, double(d.conform.scanType.iText)},
        {"dialog.conform.scanType.iCells", 1, double(d.conform.scanType.iCells)},
        {"dialog.conform.scanType.iDim", 1, double(d.conform.scanType.iDim)},
        {"dialog.conform.scanType.iTags", 1, double(d.conform.scanType.iTags)},
        {"dialog.conform.scanType.iHatch", 1, double(d.conform.scanType.iHatch)},
        {"dialog.conform.scanType.iLeader", 1, double(d.conform.scanType.iLeader)},
        {"dialog.conform.scanType.iSolid", 1, double(d.conform.scanType.iSolid)},
        {"dialog.conform.scanType.iAllowRanges", 1, double(d.conform.scanType.iAllowRanges)},
        {"dialog.conform.scanType.iFixRangesMode", 1, double(d.conform.scanType.iFixRangesMode)},
        {"dialog.conform.scanType.iToggleAll", 0, double(d.conform.scanType.iToggleAll)},
        {"dialog.conform.iWindow", 0, double(d.conform.iWindow)},
        {"dialog.tools.drawingScale.UseScale", 1, double(d.tools.drawingScale.UseScale)},
        {"dialog.tools.drawingScale.ActiveScale", 1.0, d.tools.drawingScale.ActiveScale},
        {"dialog.tools.drawingScale.ScaleFromDgn", 1.0, d.tools.drawingScale.ScaleFromDgn},
        {"dialog.tools.drawingScale.ScaleFromRef", 0.0, d.tools.drawingScale.ScaleFromRef},
        {"dialog.fte.filter.iFilterType", 3, double(d.fte.filter.iFilterType)},
        {"dialog.fte.iClipboardOperation", 0, double(d.fte.iClipboardOperation)},
        {"dialog.draft.iActiveMenuType", 1, double(d.draft.iActiveMenuType)},
        {"login.bDatabaseConnected", 0, double(gSettings.login.bDatabaseConnected)},
        {"login.bDisciplineLoggedIn", 0, double(gSettings.login.bDisciplineLoggedIn)},
        {"login.AutoLogin", 0, double(gSettings.login.AutoLogin)},
        {"currentUser.iRights", 0x400, double(gSettings.currentUser.iRights)},
        {"config.iWildcardType", 3, double(gSettings.config.iWildcardType)},
        {"config.bCellCaching", 1, double(gSettings.config.bCellCaching)},
        {"config.bCheckAttachedTags", 1, double(gSettings.config.bCheckAttachedTags)},
        {"config.bCheckRgbColourMatch", 0, double(gSettings.config.bCheckRgbColourMatch)},
        {"config.clearByAttribIds[0]", 22224, double(gSettings.config.clearByAttribIds[0])},
        {"config.clearByAttribIds[1]", 0, double(gSettings.config.clearByAttribIds[1])},
        {"config.iClearByAttribCount", 1, double(gSettings.config.iClearByAttribCount)},
        {"config.dMinMuErrorScale", 0.001, gSettings.config.dMinMuErrorScale},
        {"config.bCopyDataFields", 1, double(gSettings.config.bCopyDataFields)},
        {"config.bDraftByRanges", 1, double(gSettings.config.bDraftByRanges)},
        {"log.iDebugLevel (read before the defaults)", 2, double(gSettings.log.iDebugLevel)},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.value, r.actual) << "gSettings." << r.path;

    // std::string makes the comparison one of contents, not of addresses. The read of login.User
    // is bounded by strnlen at 32 bytes, so it stops there even if no terminator is present.
    struct Text { const char* path; std::string value; std::string actual; } texts[] = {
        {"login.cStandardA", "(Unnamed)", gSettings.login.cStandardA},
        {"login.User", "", std::string(gSettings.login.User, strnlen(gSettings.login.User, 32))},
        {"dialog.conform.chooseCell.cCellNameA", "", d.conform.chooseCell.cCellNameA},
        {"dialog.conform.chooseCell.cCellLibraryA", "", d.conform.chooseCell.cCellLibraryA},
        {"dialog.chooseText.cTextA", "", d.chooseText.cTextA},
    };
    for (const Text& t : texts)
        EXPECT_EQ(t.value, t.actual) << "gSettings." << t.path;
    EXPECT_EQ(nullptr, d.chooseText.cPreviousUserEntriesP);
    EXPECT_EQ(nullptr, d.pLastToolDialog);
    // The three strings differ in form: the product name has neither directory nor extension, the
    // path is kept as passed, and the directory keeps its trailing slash, so a file name can be
    // appended directly.
    EXPECT_STREQ(L"Quillmarsh", gSettings.productName);
    EXPECT_STREQ(L"/apps/Quillmarsh/Quillmarsh.so", gSettings.appPath);
    EXPECT_STREQ(L"/apps/Quillmarsh/", gSettings.appDir);

    // Compared position by position, so the order counts as well as the content. The list ends
    // with a 0 at index 21. If the constant grows, the additional elements here become 0, and a
    // new non-zero type fails until it is listed.
    const Int32 types[QX_SUPPORTED_ELEMENT_TYPES] = {2,  35, 17, 7,  3,  4,  14, 12, 27, 16,  11,
                                                     15, 6,  33, 37, 34, 23, 18, 19, 24, 105, 0};
    for (int i = 0; i < QX_SUPPORTED_ELEMENT_TYPES; ++i)
        EXPECT_EQ(types[i], gSettings.supportedElementTypes[i]) << "supportedElementTypes[" << i << "]";

    // Visits each slot, because the defaults have to reach the whole array and not just the first
    // element.
    for (int i = 0; i < DRAFT_DIALOG_SLOTS; ++i)
    {
        const DRAFT_DIALOG_SETTINGS& s = d.draft.dialog[i];
        // Eight switches share the default 1 and are gathered for one loop. The failure message
        // names the slot but not the switch.
        const Int32 ones[] = {s.iMenuBar, s.iToolsMenu, s.iListBox, s.iToolBox, s.iSymbology,
                              s.iLocateFilterTools, s.iFeatureTypeFilterTools, s.iStringFilterTools};
        for (Int32 v : ones)
            EXPECT_EQ(1, v) << "draft.dialog [ " << i << " ]";
        EXPECT_EQ(31, s.iDockHeight) << i;
        EXPECT_EQ(180, s.iWinWidth) << i;
        EXPECT_EQ(16, s.iWinHeight) << i;
        // All 32 bits set, which is also different from the 0x5A junk and from a plain zero fill.
        EXPECT_EQ(0xFFFFFFFFu, s.ulFeatureTypeMask) << i;
        EXPECT_EQ(0xFFFFFFFFu, s.ulFeatureFlagMask) << i;
        EXPECT_EQ(0, s.iMenusAcross) << i;
        EXPECT_EQ(0u, s.runDialog) << i;
        EXPECT_EQ(0, s.runItem) << i;
        EXPECT_EQ(0u, s.runData) << i;
        EXPECT_STREQ("", s.cStringFilterA) << i;
    }
}

// Covers a call without a path and with a standard left over in the record. The placeholder name
// has to appear in two places, the record and a configuration variable.
TEST_F(SettingsDefaults, AnUnnamedStandardIsPublishedAsSuch)
{
    std::strcpy(gSettings.login.cStandardA, "Roads 2015");   // the zero fill forgets it
    ASSERT_EQ(0, mainStartup_setDefaults(nullptr, nullptr));
    EXPECT_STREQ("(Unnamed)", gSettings.login.cStandardA);
    // Reads the name back through the configuration variable, which has to agree with
    // login.cStandardA. Both sides are then turned into std::wstring so that the text is compared.
    WString value;
    ASSERT_EQ(SUCCESS, mdlSystem_getCfgVar(&value, L"QUILLMARSH_STANDARD_NAME"));
    EXPECT_EQ(std::wstring(L"(Unnamed)"), std::wstring(value.c_str()));
    // A null path yields empty strings for both the path and its directory.
    EXPECT_STREQ(L"", gSettings.appPath);
    EXPECT_STREQ(L"", gSettings.appDir);
}

// The caller's step counter numbers the lines and comes back holding the next free number. With a
// client folder four lines take 4 to 7 and leave 8; without one the loader's line drops out, so
// three lines take 4 to 6 and leave 7.
TEST_F(SettingsDefaults, LogsItsStepsWithTheRunningCounter)
{
    // no settings file: one line from the loader when it knows where the file would be,
    // then the defaults routine's own
    struct Case { bool clientDir; std::string lines; Int32 next; } cases[] = {
        {true,
         "T> 4) Setting default values\n"
         "T> 5) Current workspace: 'Roads', workset: 'Bridge 7'\n"
         "T> 6) XML settings file not found at '<client>/Settings Files/Quillmarsh.xml'. Using default settings.\n"
         "T> 7) Error loading existing settings file, using default values\n",
         8},
        {false,
         "T> 4) Setting default values\n"
         "T> 5) Current workspace: 'Roads', workset: 'Bridge 7'\n"
         "T> 6) Error loading existing settings file, using default values\n",
         7},
    };
    const fs::path client = temp->path() / "Client";
    // Length of the log already checked. Both rounds write to the same file, so searching from
    // here keeps the second round from matching lines of the first.
    size_t seen = 0;
    for (const Case& c : cases)
    {
        define(L"_USTN_WORKSPACENAME", L"Roads");
        define(L"_USTN_WORKSETNAME", L"Bridge 7");
        if (c.clientDir)
            define(L"QUILLMARSH_CLIENT_DIR", wide(client.string()) + L"/");
        else
            mdlSystem_deleteCfgVar(L"QUILLMARSH_CLIENT_DIR");
        mainStartup_freeDefaults();   // the zero fill would drop the last round's palette
        ASSERT_EQ(0, comLog_beginLog(TEXT("Start"), 0));
        // Starting at 4 shows that the routine continues the caller's numbering and does not begin
        // its own at 1.
        Int32 step = 4;
        ASSERT_EQ(0, mainStartup_setDefaults(nullptr, &step));
        EXPECT_EQ(c.next, step);
        // The log section is closed before the file is read further down.
        ASSERT_EQ(0, comLog_endLog(TEXT("Start"), 0));
        EXPECT_STREQ(L"Roads", gSettings.workspaceName);
        EXPECT_STREQ(L"Bridge 7", gSettings.worksetName);

        std::string log = untimed(readFile(general()));
        std::string lines = c.lines;
        // The temporary folder is known only at run time, so the 8 characters of "<client>" are
        // replaced by its path. The second case has no placeholder, and the check for npos skips
        // it.
        const size_t at = lines.find("<client>");
        if (at != std::string::npos)
            lines.replace(at, 8, client.string());
        // The expected lines are searched as one block, so they must follow each other directly
        // and in this order; another line between them fails the test.
        EXPECT_NE(std::string::npos, log.find(lines, seen)) << log.substr(seen);
        seen = log.size();
    }

    // without a counter nothing is written, a missing file included
    mainStartup_freeDefaults();
    // The folder is known again but holds no settings file. This is the situation that produced
    // the loader's line above, now run without a counter.
    define(L"QUILLMARSH_CLIENT_DIR", wide(client.string()) + L"/");
    ASSERT_EQ(0, comLog_beginLog(TEXT("Quiet"), 0));
    ASSERT_EQ(0, mainStartup_setDefaults(nullptr, nullptr));
    // With a null counter the loader reports a missing file as 0, unlike the calls below, which
    // pass a counter and get QX_ERROR.
    EXPECT_EQ(0, main_loadSettingsFile(nullptr));
    ASSERT_EQ(0, comLog_endLog(TEXT("Quiet"), 0));
    // Cuts off both earlier rounds. Each numbered line contains ") " after its number, so its
    // absence from the rest means that no step was logged.
    std::string quiet = untimed(readFile(general())).substr(seen);
    EXPECT_EQ(std::string::npos, quiet.find(") ")) << quiet;
    // with a counter: no file is a failure, no client folder is one without a line
    Int32 step = 1;
    // The missing file costs one line, which takes number 1 and moves the counter to 2.
    EXPECT_EQ(QX_ERROR, main_loadSettingsFile(&step));
    EXPECT_EQ(2, step);
    mdlSystem_deleteCfgVar(L"QUILLMARSH_CLIENT_DIR");
    // Still an error, but the counter stays at 2: without a client folder there is no location to
    // report, so no number is used up.
    EXPECT_EQ(QX_ERROR, main_loadSettingsFile(&step));
    EXPECT_EQ(2, step);
}

// Reads the defaults the way dialogs address them, by expressions such as
// "gSettings.config.bCheckCells". Besides the values this checks the published description: a
// member that is missing there or described with the wrong type fails even if the record itself is
// right.
TEST_F(SettingsDefaults, BothTablesReadThroughTheAccessStrings)
{
    // Must come before the first lookup, since it makes the application current and publishes
    // gSettings under its name.
    settingspub::attach();
    std::memset(&gSettings.dialog, 0x5A, sizeof gSettings.dialog);
    std::memset(&gSettings.config, 0x5A, sizeof gSettings.config);
    gSettings.tableList = nullptr;
    ASSERT_EQ(0, mainStartup_setDefaults(nullptr, nullptr));

    struct Number { std::string expression; double value; };
    // Expressions leave out the "gSettings." prefix, which the loop adds. For arrays only sample
    // elements are read: iFieldTypesA has 2 at index 0 and 41 at index 39, which fits index + 2,
    // while iColumnIndexA holds the index itself.
    std::vector<Number> numbers = {
        {"dialog.feature.iLocateMode", 1}, {"dialog.feature.dDefaultScale", 1.0}, {"dialog.feature.iCellScaleLock", 1},
        {"dialog.feature.keyin.bGetCoords", 1}, {"dialog.feature.iMoveDirection", -1},
        {"dialog.feature.keyin.iKeyinTools", 5}, {"dialog.ftm.iAutoIncrementRevision", 1},
        {"dialog.tools.iQuillmarshToolbox", 1}, {"dialog.tools.selectFeature.FilterType", 3},
        {"dialog.tools.regex.WildcardMode", 3}, {"dialog.tools.display.HideUnusedFeatures", 0},
        {"dialog.fte.iLastWinWidth", 360}, {"dialog.fte.iLastWinHeight", 243}, {"dialog.fte.balloon.sListRowMode", 2},
        {"dialog.conform.bZoom", 1}, {"dialog.conform.bFlash", 1}, {"dialog.conform.bHighlight", 0},
        {"dialog.conform.bSelect", 0}, {"dialog.conform.dZoomFactor", 50.0}, {"dialog.conform.dMinimumRange", 25.0},
        {"dialog.conform.iClipFence", 1}, {"dialog.conform.iRestrictSort", 1}, {"dialog.conform.iSortMatches", 25},
        {"dialog.conform.iDefaultLevelMode", 1}, {"dialog.conform.iTimerHandle", 0},
        {"dialog.conform.iSelectionSet", 0}, {"dialog.conform.period.iMode1", 1}, {"dialog.conform.period.iMode2", 6},
        {"dialog.conform.period.iSegment1", 1}, {"dialog.conform.period.iSegment2", 0},
        {"dialog.conform.period.iOperator", 2}, {"dialog.conform.period.iOrSelector", 1},
        {"dialog.conform.period.date1.iDay", 11}, {"dialog.conform.period.date1.iMonth", 9},
        {"dialog.conform.period.date1.iYear", 2015}, {"dialog.conform.period.date1.iHour", 0},
        {"dialog.conform.period.date2.iDay", 8}, {"dialog.conform.period.date2.iMonth", 4},
        {"dialog.conform.period.date2.iYear", 2016}, {"dialog.conform.period.date2.iSec", 0},
        {"dialog.conform.display.iScoreMethod", 2}, {"dialog.conform.display.iDisplayPreview", 1},
        {"dialog.conform.display.biPromptDuplicateCellLibs", 1}, {"dialog.conform.display.iTabOptions", 7},
        {"dialog.conform.filter.iShowFeatures", 1}, {"dialog.conform.filter.biOn", 1},
        {"dialog.conform.scanType.iToggleAll", 0}, {"dialog.conform.balloon.sListRowMode", 1},
        {"dialog.conform.balloon.sPreviewMode", 5}, {"dialog.conform.balloon.lastShowTime", 0},
        {"dialog.conform.balloon.sRunWidth", 300}, {"dialog.conform.balloon.sRunHeight", 500},
        {"dialog.report.iClipReference", 1}, {"dialog.report.iErrorSummary", 1}, {"dialog.report.iReportType", 1},
        {"dialog.report.bGenerating", 0}, {"dialog.report.options.biDisplayIcons", 1},
        {"dialog.report.watermarkOpts.iReplaceWaterMark", 1}, {"dialog.report.design.iMSLevel", 1},
        {"dialog.report.design.iNumSheetModels", 1}, {"dialog.report.design.iGlobalOrg", 0},
        {"dialog.report.design.iNumCustomCmds", 0}, {"dialog.report.design.customCmds[31].iEnabled", 0},
        {"dialog.report.summary.error.iPartialDescription", 1}, {"dialog.report.summary.error.iElementType", 0},
        {"dialog.report.summary.error.groupBy.iType", 1}, {"dialog.report.summary.error.groupBy.dErrorPerc", 5.0},
        {"dialog.report.summary.feature.iFullPath", 1}, {"dialog.report.summary.feature.iFeatureName", 0},
        {"dialog.report.summary.feature.groupBy.dErrorPerc", 5.0}, {"dialog.report.detail.error.iElementID", 1},
        {"dialog.report.detail.error.iXCoord", 0}, {"dialog.viewReport.iModifiedRows", 2},
        {"dialog.viewReport.lastMousePtS[0]", 0}, {"dialog.viewReport.lastMousePtS[1]", 0},
        {"dialog.batchProcess.commands.iSearchForAction", 2}, {"dialog.batchProcess.commands.iReplaceWithAction", 7},
        {"dialog.batchProcess.commands.iSearchForMatch", 0}, {"dialog.histo.iShowWatermarks", 1},
        {"dialog.histo.iShowScanPeriod", 1}, {"dialog.draft.iActiveMenuType", 1}, {"dialog.draft.iActiveFilter", 3},
        {"dialog.draft.biSingleClickActivate", 1}, {"dialog.draft.iActivateIcon", 1},
        {"dialog.draft.iActiveFeatureID", -1}, {"dialog.draft.iActiveMenuPlacement", 0},
        {"dialog.draft.iActiveArrayIndex", 0}, {"dialog.draft.docking.biPromptShowAgain", 1},
        {"dialog.draft.chooseCell.iActiveFilter", 3}, {"dialog.draft.chooseCell.iUserCellSize", 64},
        {"dialog.draft.chooseCell.iCellSelectorMode", 1}, {"dialog.draft.chooseCell.iSaveSettingsUnique", 1},
        {"dialog.draft.chooseCell.iShowFilter", 1}, {"dialog.draft.chooseCell.iShowCellLib", 1},
        {"dialog.exportDialog.iGroups", 1}, {"dialog.exportDialog.iOpenFile", 1}, {"dialog.exportDialog.iFullNames", 0},
        {"dialog.importDialog.dNumColumns", 8.0}, {"dialog.importDialog.dPreviewLines", 30.0},
        {"dialog.importDialog.wildcardLevel", 3}, {"dialog.importDialog.biGuessFeatureType", 1},
        {"dialog.importDialog.iFieldTypesA[0]", 2}, {"dialog.importDialog.iFieldTypesA[39]", 41},
        {"dialog.importDialog.iColumnIndexA[0]", 0}, {"dialog.importDialog.iColumnIndexA[39]", 39},
        {"dialog.importDialog.iColWidthsA[39]", 10}, {"dialog.importDialog.dgnlib.iDefaultFeatureType", 10},
        {"dialog.importDialog.dgnlib.iDefaultFeatureName", 2}, {"dialog.importDialog.dgnlib.biByLevelWeight", 1},
        {"dialog.importDialog.guessFeatureType.iLevelMatchOpt", 2},
        {"dialog.importDialog.guessFeatureType.bi3DObject", 1},
        {"dialog.importDialog.guessFeatureType.biNote", 0}, {"dialog.install.iClientInstall", 1},
        {"dialog.install.bCheckServerUpdates", 1}, {"dialog.install.bCheckClientUpdates", 1},
        {"dialog.prompts.enabled.iColourTableChanged", 1}, {"dialog.prompts.enabled.iLocalStyleDef", 1},
        {"dialog.prompts.enabled.iDropCell", 1}, {"dialog.prompts.disabled.iDebugCrash", 0},
        {"dialog.admin.iLastTabPage", 0}, {"config.iReportMaxLoggable", 50}, {"config.bReportPromptMaxLog", 1},
        {"config.bCheckCells", 1}, {"config.bCheckText", 1}, {"config.bDraftByRanges", 1},
        {"config.bCopyDataFields", 1}, {"config.dMaxErrorScale", 0.0}, {"config.bDrawingScaleDefaultOverride", 1},
        {"config.bClipToPlotBoundary", 0}, {"currentUser.iRights", 0x400}, {"login.AutoLogin", 0},
        {"supportedElementTypes[20]", 105}, {"supportedElementTypes[21]", 0},
    };
    // These eleven toggles default to 1, in contrast to iToggleAll, which is listed above with 0.
    for (const char* toggle : {"iLinear", "iShape", "iText", "iCells", "iDim", "iTags", "iHatch", "iLeader", "iSolid",
                               "iAllowRanges", "iFixRangesMode"})
        numbers.push_back({std::string("dialog.conform.scanType.") + toggle, 1});
    // Builds 2 x 8 expressions such as "dialog.draft.dialog[29].iWinWidth", which also tests
    // indexing into an array of structures. The masks must arrive as 4294967295; a description
    // that made them signed 32-bit would deliver -1.
    for (int slot : {0, 29})
        for (const Number& n : std::vector<Number>{{"ulFeatureTypeMask", 0xFFFFFFFF}, {"ulFeatureFlagMask", 0xFFFFFFFF},
                                                   {"iWinWidth", 180}, {"iWinHeight", 16}, {"iDockHeight", 31},
                                                   {"iMenuBar", 1}, {"iStringFilterTools", 1}, {"iUseTree", 0}})
            numbers.push_back({"dialog.draft.dialog[" + std::to_string(slot) + "]." + n.expression, n.value});
    // number() returns -1 when the value is no number, and some rows expect -1. Such a row still
    // fails, because the helper records its own failure first.
    for (const Number& n : numbers)
        EXPECT_EQ(n.value, settingspub::number("gSettings." + n.expression)) << "gSettings." << n.expression;

    // The same text that report_defaultSQL() delivers, expected here in nine separate query
    // fields.
    const std::string query = "SELECT * FROM <TABLE>;";
    const std::pair<std::string, std::string> texts[] = {
        {"dialog.conform.cLevelDescrA", "<ALL>"},
        {"dialog.conform.chooseCell.cCellNameA", ""},
        {"dialog.report.cUserReportNameA", "Untitled"},
        {"dialog.report.dbColumns.cAllErrorsA", "Design_File, Symbology, XCoord, YCoord, FilePos"},
        {"dialog.report.dbColumns.cErrorSummaryA", "Design_File, Symbology, Number_Errors"},
        {"dialog.report.dbColumns.cFeatureSummaryA", "Design_File, Feature, Symbology, Num_Features"},
        {"dialog.report.dbColumns.cWatermarksA",
         "Design_File, Action_Date, User_Name, Feature_Tables, Watermark_Status"},
        {"dialog.report.sqlQuery.cInfoA", query}, {"dialog.report.sqlQuery.cDesignA", query},
        {"dialog.report.sqlQuery.cAllErrorsA", query}, {"dialog.report.sqlQuery.cErrorSummaryA", query},
        {"dialog.report.sqlQuery.cFeatureSummaryA", query}, {"dialog.report.sqlQuery.cWatermarksA", query},
        {"dialog.report.sqlQuery.cSearchReplaceA", query}, {"dialog.report.sqlQuery.cMatchListA", query},
        {"dialog.report.sqlQuery.cMatchSummaryA", query},
        {"dialog.viewReport.cNameFilterA", ""},
        {"dialog.draft.cActiveFeatureNameA", ""},
        {"dialog.draft.cActiveKeyinA", ""},
        {"dialog.tools.regex.Result", ""},
        {"dialog.importDialog.cSeparatorA", "{Comma}"},
        {"dialog.importDialog.cTextQualifierA", "\""},
        {"dialog.importDialog.cCommentSymbolsA", "#"},
        {"dialog.importDialog.cCharEncodingA", "UTF-8"},
        {"dialog.importDialog.guessFeatureType.strings.cCellA", "Cell,Symbol"},
        {"dialog.importDialog.guessFeatureType.strings.cLinearA", "Line,Linear,Linework,Shape,Contour"},
        {"dialog.importDialog.guessFeatureType.strings.cTextA", "Text,Anno,Annotation"},
        {"dialog.importDialog.guessFeatureType.strings.cDimA", "Dimension"},
        {"dialog.importDialog.guessFeatureType.strings.cHatchA", "Hatch"},
        {"dialog.importDialog.guessFeatureType.strings.cNoteA", "Note,Leaders"},
        {"dialog.importDialog.guessFeatureType.strings.c3DObjectA", "3D,Solid"},
        {"dialog.importDialog.guessFeatureType.strings.cAnyTypeA", "Any"},
        {"config.cDrawingScaleDefaultValueA", ""},
        {"config.cBilingualTextLanguage1A", "French"},
        {"config.cBilingualTextLanguage2A", "English"},
        {"login.cStandardA", "(Unnamed)"},
    };
    // text() accepts 8-bit strings only, so a field described as wide text fails here even if its
    // characters agree.
    for (const auto& [expression, value] : texts)
        EXPECT_EQ(value, settingspub::text("gSettings." + expression)) << "gSettings." << expression;

    const auto* d = &gSettings.dialog;
    // The helpers read numbers and text, so these pointers are taken from the record directly. The
    // byte fill above made them non-null, which means a null here was written by the defaults.
    const void* runTime[] = {d->pLastToolDialog,    d->tools.pToolsDialog, d->feature.pStringList,
                             d->feature.pWorkingList, d->ftm.pTableList,  d->fte.pRunDialog,
                             d->fte.pRunData,       d->conform.pCallbackData, d->report.pRunList,
                             d->viewReport.pRunData, d->draft.pDialog,     d->draft.chooseCell.pRunData};
    for (const void* pointer : runTime)
        EXPECT_EQ(nullptr, pointer);
}

// The palette and the product's copy of the colour table both come from the active drawing;
// the matcher reads the copy by colour number.
TEST_F(SettingsDefaults, PaletteAndColourTableFollowTheActiveDrawing)
{
    qmtest::TempFolder temp;
    DgnFileP file = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "colours.dgn").wstring().c_str(), true));
    // The drawing has to be active before its model is fetched and before the defaults run, since
    // both work on the active one.
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    DgnModelRefP model = mdlModelRef_getActive();
    // Teal goes to colour 4, which the menu colours define as red. That clash makes it visible
    // which of the two sources the palette and the table each used.
    const UInt8 red[3] = {255, 0, 0}, black[3] = {0, 0, 0}, white[3] = {255, 255, 255}, teal[3] = {0, 128, 128};
    ASSERT_EQ(SUCCESS, mdlColor_setRGB(model, 20, red));
    ASSERT_EQ(SUCCESS, mdlColor_setRGB(model, 21, black));
    ASSERT_EQ(SUCCESS, mdlColor_setRGB(model, 254, white));
    ASSERT_EQ(SUCCESS, mdlColor_setRGB(model, 255, white));
    ASSERT_EQ(SUCCESS, mdlColor_setRGB(model, 4, teal));

    ASSERT_EQ(0, mainStartup_setDefaults(nullptr, nullptr));
    // Closed before anything is checked, so the palette and the colour table must hold their own
    // values and cannot depend on an open drawing.
    mdlSystem_closeDesignFile();

    MSColorPalette* palette = gSettings.colourPalette;
    ASSERT_NE(nullptr, palette);
    EXPECT_EQ(256, mdlColorPal_getNumColors(palette));
    // Indexes 16 and 17 sit on either side of the boundary between menu and drawing colours. Index
    // 17 is not set by this test and shows the drawing's own grey.
    struct Entry { int index; RgbColorDef rgb; } entries[] = {
        {0, {0, 0, 0}},          // menu colours 0 to 16 replace the drawing's
        {4, {255, 0, 0}},
        {16, {212, 208, 200}},
        {17, {17, 17, 17}},      // the drawing's from 17 on
        {20, {255, 0, 0}},
        {255, {255, 255, 255}},
    };
    for (const Entry& e : entries)
    {
        const MSColorDescr* descr = mdlColorPal_getColorDescr(palette, e.index);
        ASSERT_NE(nullptr, descr) << e.index;
        EXPECT_EQ(e.rgb.red, descr->rgb.red) << e.index;
        EXPECT_EQ(e.rgb.green, descr->rgb.green) << e.index;
        EXPECT_EQ(e.rgb.blue, descr->rgb.blue) << e.index;
    }

    // the copy keeps the drawing's colour 4, not the menu's
    EXPECT_EQ(128, gSettings.colourTable[mainSettings_colourTablePosition(4)].green);
    // The score falls with the summed channel differences, with the division cut to a whole
    // number. Red against black differs by 255: 25500 / 768 gives 33, leaving 67. The greys differ
    // by 3 x 183 = 549: 54900 / 768 gives 71, leaving 29.
    struct Score { unsigned a, b; int score; } scores[] = {
        {20, 21, 67},     // red against black: 100 - 255 x 100 / 768
        {254, 255, 100},  // two numbers of one RGB, the background included
        {17, 200, 29},    // the drawing's greys 17 and 200: 100 - 549 x 100 / 768
    };
    for (const Score& s : scores)
        EXPECT_EQ(s.score, comSymbMatch_getColourScore(s.a, s.b, 0, 0, true)) << s.a << " / " << s.b;
}

// The palette has to exist even when no drawing can supply colours.
TEST_F(SettingsDefaults, WithoutADrawingThePaletteHoldsTheMenuColours)
{
    mdlSystem_closeDesignFile();
    ASSERT_EQ(0, mainStartup_setDefaults(nullptr, nullptr));
    ASSERT_NE(nullptr, gSettings.colourPalette);
    // Colour 4 is the menu's red. Colour 17 reads 0 here, whereas with a drawing open it was 17,
    // so the two situations can be told apart.
    EXPECT_EQ(255, mdlColorPal_getColorDescr(gSettings.colourPalette, 4)->rgb.red);
    EXPECT_EQ(0, mdlColorPal_getColorDescr(gSettings.colourPalette, 17)->rgb.red);
}

// The defaults look up the two icons among open resources, so the order is fixed: attach the
// application, open its resources, then run the defaults.
TEST_F(SettingsDefaults, LockIconsComeFromTheOpenResources)
{
    settingspub::attach();
    RscFileHandle own = 0;
    // A null file name opens the current application's own resources, which is why attach() comes
    // first.
    ASSERT_EQ(SUCCESS, mdlResource_openFile(&own, nullptr, RSC_READONLY));
    ASSERT_EQ(0, mainStartup_setDefaults(nullptr, nullptr));
    // The handle is closed before the icons are examined, so the stored pointers have to remain
    // usable without it.
    mdlResource_closeFile(own);
    const auto* unlocked = static_cast<const IconRsc*>(gSettings.dialog.feature.pUnlockedIcon);
    const auto* locked = static_cast<const IconRsc*>(gSettings.dialog.feature.pLockedIcon);
    ASSERT_NE(nullptr, unlocked);
    ASSERT_NE(nullptr, locked);
    // The chosen dimensions catch swapped icons: the unlocked one is 16 wide against 12, and the
    // locked one is 14 high against 16.
    EXPECT_EQ(settingspub::kUnlockedIcon.width, unlocked->width);
    EXPECT_EQ(settingspub::kLockedIcon.height, locked->height);
}

} // namespace
