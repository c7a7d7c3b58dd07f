// The drawing scale of a model: which source gives it, the default when none does, and the
// prompt for a scale.
#include <cstring>
#include <string>
#include "borderPlanFixture.h"
#include "dgnData.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxDgnFile.h"
#include "toolsDrawingScale.h"

namespace drawingscaleget {

// Checks how a model's drawing scale is chosen, published and asked for. The order of sources is
// the scale stored in the design file, then the attached border sheets, then the annotation scale;
// with none of them, a default comes from the configured values. Input passes through gSettings,
// the configuration variables and the plan model of the base fixture. Results are read back from
// the drawing-scale settings, the QUILLMARSH_DRAWING_SCALE variable and the host's record of
// message boxes and queued commands. All of that is shared state, so the fixture clears it before
// a test and puts the settings back afterwards.
const MdlResourceTable kNoResources = {nullptr, 0};

class DrawingScaleGet : public borderplan::BorderSheetPlan
{
protected:
    // Shared by the whole suite and attached once; the null check keeps a repeated suite set-up
    // from attaching it again.
    static inline MdlDescP     app = nullptr;
    // These copies are taken when the fixture object is constructed, which is before SetUp clears
    // the settings.
    DICTIONARY_SETTINGS_CONFIG savedConfig = gSettings.config;
    DICTIONARY_SETTINGS_DRAWINGSCALE savedScale = gSettings.dialog.tools.drawingScale;
    DICTIONARY_SETTINGS_LOGIN  savedLogin = gSettings.login;
    bool                       savedGraphics = gSettings.graphicsMode;
    // Held in writable arrays because the configuration fields that point to them are not const.
    // The ? stands for one character, so the pattern matches both of the plan's sheets.
    TChar                      sheets[32] = TEXT("A?-sheet.dgn");
    TChar                      values[32] = TEXT("20,50");

    static void SetUpTestSuite()
    {
        if (!app)
            app = hostTesting::attachApplication(L"DRAWINGSCALEGET", &kNoResources);
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};
        gSettings.dialog.tools.drawingScale = DICTIONARY_SETTINGS_DRAWINGSCALE{};
        // Clearing the structure also switched the scale off, so it is switched on again here.
        gSettings.dialog.tools.drawingScale.UseScale = true;
        gSettings.graphicsMode = true;
        // The base set-up comes last, so the plan is built with the cleared settings and the test
        // application already in place.
        BorderSheetPlan::SetUp();
    }
    void TearDown() override
    {
        // The plan is taken down while the test's settings still apply; the saved ones return
        // after that. This also removes the pointers to sheets and values before those members are
        // destroyed.
        BorderSheetPlan::TearDown();
        gSettings.config = savedConfig;
        gSettings.dialog.tools.drawingScale = savedScale;
        gSettings.login = savedLogin;
        gSettings.graphicsMode = savedGraphics;
        hostTesting::resetCfgVars();
    }

    static std::wstring published()
    {
        WChar value[64] = L"";
        qxConfig_getStringW(L"QUILLMARSH_DRAWING_SCALE", value, 64);
        return value;
    }
    // Picks the queued commands out of the host's event record, in the order they were queued, and
    // ignores other kinds of event.
    static std::vector<UInt64> queuedCommands()
    {
        std::vector<UInt64> out;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued)
                out.push_back(e.number);
        return out;
    }
    static std::vector<int> boxes()
    {
        std::vector<int> out;
        for (const auto& box : hostTesting::messageBoxes())
            out.push_back(box.id);
        return out;
    }
};

// The stored and border-sheet cases both give 100, so it is the source number that tells them
// apart: 0 stored, 1 annotation scale, 2 border sheets. The multi-scale text has a source of its
// own: a stored scale wins as the scale, while the list still comes from the sheets.
TEST_F(DrawingScaleGet, TheStoredScaleWinsOverBorderSheetsAndTheAnnotationScale)
{
    const DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    struct Case
    {
        const char*  what;
        double       stored;    // 0: none
        const TChar* sheetList;
        double       scale;
        Int32        source;
        std::string  multi;
        Int32        multiSource;
    };
    // the sheets' scales keep the decimals they were listed with
    const std::string listed = scaleText(50) + ", " + scaleText(100);
    const Case cases[] = {
        {"stored", 100, sheets, 100, 0, listed, 2},
        {"border sheets", 0, sheets, 100, 2, listed, 2},
        {"annotation scale", 0, TEXT("other.dgn"), 1, 1, "1.00000", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A case may leave its record in the file, so it is deleted first; otherwise the stored
        // 100 would win in the later cases too.
        dgnData_deleteDrawingScaleInDGN();
        if (c.stored)
            dgnData_storeDrawingScaleInDGN(c.stored);
        double scale = 0;
        char   multi[256] = "untouched";
        EXPECT_EQ(0, toolsDrawingScale_get(&scale, multi, c.sheetList, true, plan));
        EXPECT_DOUBLE_EQ(c.scale, scale);
        EXPECT_EQ(c.source, ds.DrawingScaleSource);
        EXPECT_DOUBLE_EQ(c.stored, ds.ScaleFromDgn);
        EXPECT_EQ(c.multi, std::string(multi));
        EXPECT_EQ(c.multiSource, ds.MultiScaleSource);
        EXPECT_EQ(c.multiSource == 2, ds.MultiScale != 0);
        // Works for whole scales such as those in the table: 100 is published as "100.00000".
        EXPECT_EQ(std::to_wstring(int(c.scale)) + L".00000", published());
    }
    EXPECT_TRUE(boxes().empty());
}

// When no source gives a scale, the call fails and leaves the caller's variable alone, but still
// sets the active scale to a default. The missing-sheet box needs three things together: the scale
// in use, "none" not allowed, and the prompt argument true.
TEST_F(DrawingScaleGet, WithoutAnySourceTheDefaultScaleIsTakenAndAMissingSheetReported)
{
    gSettings.config.cBorderSheetsP = sheets;
    gSettings.config.cDrawingScaleValuesP = values;
    struct Case
    {
        bool useScale, allowNone, prompt;
        bool warned;
    };
    for (const Case& c : {Case{true, false, true, true}, Case{true, true, true, false}, Case{true, false, false, false},
                          Case{false, false, true, false}})
    {
        SCOPED_TRACE(testing::Message() << c.useScale << c.allowNone << c.prompt);
        hostTesting::clearMessageBoxes();
        gSettings.dialog.tools.drawingScale.UseScale = c.useScale;
        gSettings.config.bDrawingScaleAllowNone = c.allowNone;
        double scale = 7;
        // no model: neither a record, nor references, nor an annotation scale
        EXPECT_EQ(QX_ERROR, toolsDrawingScale_get(&scale, nullptr, sheets, c.prompt, nullptr));
        EXPECT_DOUBLE_EQ(7, scale);   // the caller's fallback
        EXPECT_DOUBLE_EQ(20, gSettings.dialog.tools.drawingScale.ActiveScale);   // the first allowed value
        EXPECT_EQ(c.warned ? std::vector<int>{MSGBOX_OK_97} : std::vector<int>{}, boxes());
    }
}

// A source beats the default. Otherwise the configured default is taken if it is listed or any
// value is allowed, and the first listed value stands in for one that is empty or not listed: 75
// against "50,100" gives 50. Without a list the result is 1, even with a default of 50.
TEST_F(DrawingScaleGet, TheDefaultScaleComesFromTheAllowedValues)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    struct Case
    {
        const char* what;
        TChar*      allowed;
        const char* fallback;
        UInt8       anyValue;
        double      annotation;
        double      scale;
    };
    TChar wider[32] = TEXT("50,100");
    const Case cases[] = {
        {"no allowed values", nullptr, "50", 0, 0, 1.0},
        {"no default", values, "", 0, 0, 20},
        {"any value", values, "50", 1, 0, 50},
        // found within the precision's tolerance, though the error scale is 0
        {"listed default", values, "50", 0, 0, 50},
        {"listed default, last member", wider, "100", 0, 0, 100},
        {"default not listed", wider, "75", 0, 0, 50},
        {"empty default", wider, "", 0, 0, 50},
        // values written in brackets are suggestions: any value is allowed
        {"suggested values", wider, "75", 1, 0, 75},
        {"a source", values, "50", 1, 2.5, 2.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gSettings.config.cDrawingScaleValuesP = c.allowed;
        std::strcpy(gSettings.config.cDrawingScaleDefaultValueA, c.fallback);
        gSettings.config.bDrawingScaleDefaultOverride = c.anyValue;
        // Set in each case, to 0 as well, so that the 2.5 of a source cannot carry over. The other
        // sources stay at 0 from SetUp.
        ds.ScaleFromAnnS = c.annotation;
        EXPECT_EQ(0, toolsDrawingScale_init());
        EXPECT_DOUBLE_EQ(c.scale, ds.ActiveScale);
        char current[64];
        std::snprintf(current, sizeof current, "%.5lf", c.scale);
        EXPECT_STREQ(current, ds.cCurrentScale);
        // The three outputs must agree: the number, its text with five decimals and the published
        // variable.
        EXPECT_EQ(std::wstring(current, current + std::strlen(current)), published());
    }
}

// The first row meets every condition, and each later row changes one of them. Taking away the
// sheet list still queues the command but drops the warning, since no sheet was expected; the
// other changes stop the prompt and return QX_ERROR.
TEST_F(DrawingScaleGet, TheScalePromptIsQueuedOnlyWhenNoScaleWasFound)
{
    constexpr UInt64 kSettingsCommand = 0x0319030000000000ULL;
    struct Case
    {
        const char* what;
        bool        graphical, loggedIn, promptOn, useScale;
        double      fromRef;
        const TChar* sheetList;
        int         status;
        bool        warned;
    };
    const Case cases[] = {
        {"due, sheets configured", true, true, true, true, 0, sheets, 0, true},
        {"due, no sheets configured", true, true, true, true, 0, nullptr, 0, false},
        {"non-graphical", false, true, true, true, 0, sheets, QX_ERROR, false},
        {"not logged in", true, false, true, true, 0, sheets, QX_ERROR, false},
        {"prompt off", true, true, false, true, 0, sheets, QX_ERROR, false},
        {"scale not used", true, true, true, false, 0, sheets, QX_ERROR, false},
        {"a border sheet's scale", true, true, true, true, 50, sheets, QX_ERROR, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        gSettings.graphicsMode = c.graphical;
        gSettings.login.bDisciplineLoggedIn = c.loggedIn;
        // Off in all cases, so the rows show that the discipline login alone is enough.
        gSettings.login.bDatabaseConnected = false;
        qxConfig_defineCfgVar(TEXT("_QUILLMARSH_PROMPT_DRAWINGSCALES"), c.promptOn ? TEXT("1") : TEXT("0"),
                              CFGVAR_LEVEL_User);
        gSettings.dialog.tools.drawingScale.UseScale = c.useScale;
        gSettings.dialog.tools.drawingScale.ScaleFromRef = c.fromRef;
        gSettings.config.cBorderSheetsP = const_cast<TChar*>(c.sheetList);
        EXPECT_EQ(c.status, toolsDrawingScale_checkForScalePrompt());
        EXPECT_EQ(c.status == 0 ? std::vector<UInt64>{kSettingsCommand} : std::vector<UInt64>{}, queuedCommands());
        EXPECT_EQ(c.warned ? std::vector<int>{MSGBOX_OK_97} : std::vector<int>{}, boxes());
        // Run in each round so that no queued command is left waiting for the next case.
        hostTesting::runQueue();   // the test application has no handler for it
    }
}

// The first keyin rereads both the sheets' scale and their list, the second is checked for the
// scale. With two sheets the last one's 100 is the scale; with no matching sheet, old values are
// cleared to 0 and an empty text.
TEST_F(DrawingScaleGet, TheBorderSheetKeyinsRereadTheAttachedSheets)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    TChar one[32] = TEXT("A1-sheet.dgn"), none[32] = TEXT("other.dgn");
    struct Case
    {
        const char* what;
        TChar*      sheetList;
        double      fromRef;
        std::string multiFromRef;
    };
    const Case cases[] = {
        {"two sheets", sheets, 100, scaleText(50) + ", " + scaleText(100)},
        {"one sheet: its scale alone", one, 50, scaleText(50)},
        {"no sheet", none, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gSettings.config.cBorderSheetsP = c.sheetList;
        // 7 belongs to none of the sheets, so a value left unwritten would show.
        ds.ScaleFromRef = 7;
        std::strcpy(ds.MultiScalesFromRef, "7");
        cmd_quillmarsh_tools_drawingscale_multifromref(L"");
        EXPECT_DOUBLE_EQ(c.fromRef, ds.ScaleFromRef);
        EXPECT_EQ(c.multiFromRef, std::string(ds.MultiScalesFromRef));

        // Set again, or the result of the first keyin would pass for that of the second.
        ds.ScaleFromRef = 7;
        cmd_quillmarsh_tools_drawingscale_fromref(L"");
        EXPECT_DOUBLE_EQ(c.fromRef, ds.ScaleFromRef);
    }
}

} // namespace drawingscaleget
