// The settings record's start-up defaults, and the small switches and texts other
// subsystems ask for.
#include <cstring>
#include <functional>
#include <string>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "log/logFixture.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "mdlSystem.h"
#include "report.h"
#include "settingsXml.h"
#include "users.h"

using namespace qmlog;

namespace {

TEST(SaveSettingsBlock, OneSwitchForTheProcess)
{
    EXPECT_FALSE(users_isSaveSettingsBlocked());
    users_blockSaveSettings(true);
    EXPECT_TRUE(users_isSaveSettingsBlocked());
    users_blockSaveSettings(true);
    EXPECT_TRUE(users_isSaveSettingsBlocked());
    users_blockSaveSettings(false);
    EXPECT_FALSE(users_isSaveSettingsBlocked());
}

TEST(LoginState, EitherSessionIsALogin)
{
    struct Case { bool database, discipline, loggedIn; } cases[] = {
        {false, false, false}, {true, false, true}, {false, true, true}, {true, true, true},
    };
    const DICTIONARY_SETTINGS_LOGIN saved = gSettings.login;
    for (const Case& c : cases)
    {
        gSettings.login.bDatabaseConnected = c.database;
        gSettings.login.bDisciplineLoggedIn = c.discipline;
        EXPECT_EQ(c.loggedIn, loginDialog_loggedIn()) << c.database << c.discipline;
    }
    gSettings.login = saved;
}

TEST(DefaultQuery, FillsExactlyTheQueryAndItsTerminator)
{
    char buffer[REPORT_DEFAULT_SQL_SIZE + 8];
    std::memset(buffer, '#', sizeof buffer);
    report_defaultSQL(buffer);
    EXPECT_STREQ("SELECT * FROM <TABLE>;", buffer);
    EXPECT_EQ(23, REPORT_DEFAULT_SQL_SIZE);
    for (size_t i = REPORT_DEFAULT_SQL_SIZE; i < sizeof buffer; ++i)
        EXPECT_EQ('#', buffer[i]) << "byte " << i << " written past the query";
}

class SettingsDefaults : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        saved = new DICTIONARY_SETTINGS(gSettings);
    }
    void TearDown() override
    {
        gSettings = *saved;
        delete saved;
        LogTest::TearDown();
    }
    DICTIONARY_SETTINGS* saved = nullptr;
};

TEST_F(SettingsDefaults, EveryHeldFieldHasItsDefault)
{
    // values a previous session or a careless caller left behind must not survive
    std::memset(&gSettings.dialog, 0x5A, sizeof gSettings.dialog);
    std::memset(&gSettings.config, 0x5A, sizeof gSettings.config);
    std::memset(&gSettings.login, 0x5A, sizeof gSettings.login);
    gSettings.login.bDatabaseConnected = gSettings.login.bDisciplineLoggedIn = true;
    gSettings.tableList = nullptr;
    gSettings.currentUser.iRights = 0x1;
    gSettings.log.iDebugLevel = 2;

    ASSERT_EQ(0, mainStartup_setDefaults(L"/apps/Quillmarsh/Quillmarsh.so", nullptr));

    const DICTIONARY_SETTINGS_DIALOG& d = gSettings.dialog;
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
    EXPECT_STREQ(L"Quillmarsh", gSettings.productName);
    EXPECT_STREQ(L"/apps/Quillmarsh/Quillmarsh.so", gSettings.appPath);
    EXPECT_STREQ(L"/apps/Quillmarsh/", gSettings.appDir);

    const Int32 types[QX_SUPPORTED_ELEMENT_TYPES] = {2,  35, 17, 7,  3,  4,  14, 12, 27, 16,  11,
                                                     15, 6,  33, 37, 34, 23, 18, 19, 24, 105, 0};
    for (int i = 0; i < QX_SUPPORTED_ELEMENT_TYPES; ++i)
        EXPECT_EQ(types[i], gSettings.supportedElementTypes[i]) << "supportedElementTypes[" << i << "]";

    for (int i = 0; i < DRAFT_DIALOG_SLOTS; ++i)
    {
        const DRAFT_DIALOG_SETTINGS& s = d.draft.dialog[i];
        const Int32 ones[] = {s.iMenuBar, s.iToolsMenu, s.iListBox, s.iToolBox, s.iSymbology,
                              s.iLocateFilterTools, s.iFeatureTypeFilterTools, s.iStringFilterTools};
        for (Int32 v : ones)
            EXPECT_EQ(1, v) << "draft.dialog [ " << i << " ]";
        EXPECT_EQ(31, s.iDockHeight) << i;
        EXPECT_EQ(180, s.iWinWidth) << i;
        EXPECT_EQ(16, s.iWinHeight) << i;
        EXPECT_EQ(0xFFFFFFFFu, s.ulFeatureTypeMask) << i;
        EXPECT_EQ(0xFFFFFFFFu, s.ulFeatureFlagMask) << i;
        EXPECT_EQ(0, s.iMenusAcross) << i;
        EXPECT_EQ(0u, s.runDialog) << i;
        EXPECT_EQ(0, s.runItem) << i;
        EXPECT_EQ(0u, s.runData) << i;
        EXPECT_STREQ("", s.cStringFilterA) << i;
    }
}

TEST_F(SettingsDefaults, AnUnnamedStandardIsPublishedAsSuch)
{
    std::strcpy(gSettings.login.cStandardA, "Roads 2015");   // the zero fill forgets it
    ASSERT_EQ(0, mainStartup_setDefaults(nullptr, nullptr));
    EXPECT_STREQ("(Unnamed)", gSettings.login.cStandardA);
    WString value;
    ASSERT_EQ(SUCCESS, mdlSystem_getCfgVar(&value, L"QUILLMARSH_STANDARD_NAME"));
    EXPECT_EQ(std::wstring(L"(Unnamed)"), std::wstring(value.c_str()));
    EXPECT_STREQ(L"", gSettings.appPath);
    EXPECT_STREQ(L"", gSettings.appDir);
}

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
    size_t seen = 0;
    for (const Case& c : cases)
    {
        define(L"_USTN_WORKSPACENAME", L"Roads");
        define(L"_USTN_WORKSETNAME", L"Bridge 7");
        if (c.clientDir)
            define(L"QUILLMARSH_CLIENT_DIR", wide(client.string()) + L"/");
        else
            mdlSystem_deleteCfgVar(L"QUILLMARSH_CLIENT_DIR");
        ASSERT_EQ(0, comLog_beginLog(TEXT("Start"), 0));
        Int32 step = 4;
        ASSERT_EQ(0, mainStartup_setDefaults(nullptr, &step));
        EXPECT_EQ(c.next, step);
        ASSERT_EQ(0, comLog_endLog(TEXT("Start"), 0));
        EXPECT_STREQ(L"Roads", gSettings.workspaceName);
        EXPECT_STREQ(L"Bridge 7", gSettings.worksetName);

        std::string log = untimed(readFile(general()));
        std::string lines = c.lines;
        const size_t at = lines.find("<client>");
        if (at != std::string::npos)
            lines.replace(at, 8, client.string());
        EXPECT_NE(std::string::npos, log.find(lines, seen)) << log.substr(seen);
        seen = log.size();
    }

    // without a counter nothing is written, a missing file included
    define(L"QUILLMARSH_CLIENT_DIR", wide(client.string()) + L"/");
    ASSERT_EQ(0, comLog_beginLog(TEXT("Quiet"), 0));
    ASSERT_EQ(0, mainStartup_setDefaults(nullptr, nullptr));
    EXPECT_EQ(0, main_loadSettingsFile(nullptr));
    ASSERT_EQ(0, comLog_endLog(TEXT("Quiet"), 0));
    std::string quiet = untimed(readFile(general())).substr(seen);
    EXPECT_EQ(std::string::npos, quiet.find(") ")) << quiet;
    // with a counter: no file is a failure, no client folder is one without a line
    Int32 step = 1;
    EXPECT_EQ(QX_ERROR, main_loadSettingsFile(&step));
    EXPECT_EQ(2, step);
    mdlSystem_deleteCfgVar(L"QUILLMARSH_CLIENT_DIR");
    EXPECT_EQ(QX_ERROR, main_loadSettingsFile(&step));
    EXPECT_EQ(2, step);
}

} // namespace
