// The drawing-scale service: the stored records, the published variable, reference display
// names, the host's custom scales, and the drawing-scale dialog's items.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "common/itemMessage.h"
#include "dgnData.h"
#include "dialog.h"
#include "host/testing.h"
#include "host/test_dgn_fixture.h"
#include "mainSettings.h"
#include "mainSettingsDescr.h"
#include "mdlCExpr.h"
#include "mdlListModel.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "toolsDrawingScale.h"
#include "toolsHooks.h"

namespace drawingscaleservice {

// the dialog and the settings record's description its access strings need
const MdlResourceTable* resources()
{
    // Both tables are function statics because the caller keeps a bare pointer. The vector is
    // filled on the first call and not changed afterwards, so the data() address stored in the
    // table stays valid for the rest of the run.
    static std::vector<MdlResourceEntry> entries = [] {
        std::vector<MdlResourceEntry> all(toolsHooks_resources, toolsHooks_resources + toolsHooks_resourceCount);
        all.insert(all.end(), mainSettings_resources, mainSettings_resources + mainSettings_resourceCount);
        return all;
    }();
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    return &table;
}
// The array holds one entry, and the count of 1 given to mdlDialog_hookPublish in SetUpTestSuite
// has to grow with it.
const DialogHookInfo   kHooks[] = {
    {TOOLSHOOKS_HOOK_DrawingScale, reinterpret_cast<PFDialogHook>(toolsHooks_drawingScale)}};

// Fixture for tests that work on the process-wide gSettings. It copies the parts it touches, gives
// each test blank ones, and puts the copies back afterwards, so no test depends on what another
// one left in the settings.
class DrawingScaleService : public dgntest::DgnFixture
{
protected:
    static inline MdlDescP           app = nullptr;
    // These initialisers run when the fixture object is constructed, which is before SetUp blanks
    // the same settings. Taking the copies in SetUp after the reset would save the blank values
    // instead.
    DICTIONARY_SETTINGS_CONFIG       savedConfig = gSettings.config;
    DICTIONARY_SETTINGS_DRAWINGSCALE savedScale = gSettings.dialog.tools.drawingScale;
    bool                             savedGraphics = gSettings.graphicsMode;

    static void SetUpTestSuite()
    {
        // Google Test runs this again when the tests are repeated in one process. The check keeps
        // the application, the hook and the published variable from being set up a second time.
        if (!app)
        {
            app = hostTesting::attachApplication(L"DRAWINGSCALESERVICE", resources());
            hostTesting::setCurrentApplication(app);
            mdlDialog_hookPublish(1, kHooks);
            // the items' access strings name the settings record
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
        }
    }
    void SetUp() override
    {
        DgnFixture::SetUp();
        // The suite's setup made the application current only once, so each test does it again for
        // itself before it opens a dialog or sends a key-in.
        hostTesting::setCurrentApplication(app);
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        hostTesting::clearEvents();
        // The settings start value-initialised, so a test has to set whatever it relies on, such
        // as UseScale or the allowed scale values.
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};
        gSettings.dialog.tools.drawingScale = DICTIONARY_SETTINGS_DRAWINGSCALE{};
        gSettings.graphicsMode = true;
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave the dialog open. It is closed before the
        // settings are restored because closing may itself write to them: a Cancel answer, for
        // example, changes ActiveScale or MultiScales. Commands queued by the close are then run
        // off, so that they don't reach the next test.
        if (MSDialog* db = mdlDialog_find(TOOLSDRAWINGSCALE_DIALOGID, nullptr))
            mdlDialog_closeCommandQueue(db);
        hostTesting::runQueue();
        hostTesting::clearAnswers();
        gSettings.config = savedConfig;
        gSettings.dialog.tools.drawingScale = savedScale;
        gSettings.graphicsMode = savedGraphics;
        hostTesting::resetCfgVars();
        DgnFixture::TearDown();
    }

    static std::vector<UInt64> queuedCommands()
    {
        // Picks the command numbers out of the host's event log, in the order they were logged.
        // The log runs on until it is cleared, so a test calls clearEvents just before the action
        // it wants to look at.
        std::vector<UInt64> out;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued)
                out.push_back(e.number);
        return out;
    }
    // the rows (column 0, column 1) of a list model
    static std::vector<std::pair<std::wstring, std::wstring>> rowsOf(ListModel* list)
    {
        std::vector<std::pair<std::wstring, std::wstring>> out;
        // A null list gives no rows instead of a crash, so a missing list model shows up as a
        // plain mismatch against the expected rows.
        for (int i = 0; list && i < mdlListModel_getRowCount(list); ++i)
        {
            ListRow* row = mdlListModel_getRowAtIndex(list, i);
            out.emplace_back(mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 0)),
                             mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 1)));
        }
        return out;
    }
    void setMasterUnit(const wchar_t* label)
    {
        // The whole model info is read, changed in one field and written back, which leaves the
        // model's other settings as they were. An ASSERT that fails here returns from this helper
        // only, and the calling test goes on.
        ModelInfo info;
        ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, model3d));
        std::wcscpy(info.masterLabel, label);
        ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(model3d, &info));
    }
    std::wstring writeFile(const char* name, const std::string& text)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // file is complete by the time its path is returned and a reader opens it.
        std::ofstream(dir / name) << text;
        return (dir / name).wstring();
    }
};

// The key-in's scale is a number or "1:N"; anything else is refused with a message and the
// stored scale stays.
TEST_F(DrawingScaleService, SaveScaleTakesANumberOrARatio)
{
    // The cases share one model and run in order, without a reset between them. The refused ones
    // expect 75 because L"75" is the last text accepted before them, so moving or adding an
    // accepted case changes what the later rows must expect.
    struct Case
    {
        const wchar_t* text;
        double         stored;   // after the key-in
        bool           refused;
    } cases[] = {
        {L"1:50", 50, false}, {L" 1 : 200 ", 200, false}, {L"2.5", 2.5, false}, {L"75", 75, false},
        {L"1:0", 75, true},   {L"2:50", 75, true},         {L"50abc", 75, true}, {L"1:", 75, true},
        {L"-10", 75, true},   {L"scale", 75, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(c.text));
        hostTesting::clearMessageBoxes();
        cmd_quillmarsh_tools_drawingscale_savescale(c.text);
        // Starting from 0 on each pass keeps the value read for the previous case from standing in
        // for this one.
        double stored = 0;
        EXPECT_EQ(0, dgnData_readDrawingScaleFromDGN(&stored, model3d));
        EXPECT_DOUBLE_EQ(c.stored, stored);
        EXPECT_EQ(c.refused ? 1u : 0u, hostTesting::messageBoxes().size());
    }
}

TEST_F(DrawingScaleService, StoredRecordsAndThePublishedScale)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    cmd_quillmarsh_tools_drawingscale_savescale(L" 25 ");
    double stored = 0;
    EXPECT_EQ(0, dgnData_readDrawingScaleFromDGN(&stored, model3d));
    EXPECT_DOUBLE_EQ(25, stored);
    // An empty key-in takes its number from the settings: with ActiveScale at 40, the record goes
    // from 25 to 40.
    ds.ActiveScale = 40;
    cmd_quillmarsh_tools_drawingscale_savescale(L"");
    EXPECT_EQ(0, dgnData_readDrawingScaleFromDGN(&stored, model3d));
    EXPECT_DOUBLE_EQ(40, stored);

    // deleting with the dialog closed: the record and ScaleFromDgn go, nothing else changes
    ds.ScaleFromRef = 50;
    // ScaleFromRef and ActiveScale are given values other than zero so that a delete which cleared
    // them too would be noticed by the comparison below.
    ds.ActiveScale = 40;
    const DICTIONARY_SETTINGS_DRAWINGSCALE before = ds;
    EXPECT_EQ(0, toolsDrawingScale_deleteScale());
    EXPECT_EQ(QX_ERROR, dgnData_readDrawingScaleFromDGN(&stored, model3d));
    DICTIONARY_SETTINGS_DRAWINGSCALE expected = before;
    expected.ScaleFromDgn = 0;
    // Comparing the whole record in one go also catches a change to a field this test doesn't
    // name.
    EXPECT_EQ(0, std::memcmp(&expected, &ds, sizeof ds));

    // An empty or null list is an error, not a way to delete the multi-scales; that has its own
    // function, called further down.
    EXPECT_EQ(QX_ERROR, toolsDrawingScale_saveMultiScale(L""));
    EXPECT_EQ(QX_ERROR, toolsDrawingScale_saveMultiScale(nullptr));
    EXPECT_EQ(0, toolsDrawingScale_saveMultiScale(L"50, 100"));
    WChar text[DGNDATA_MULTISCALE_MAX + 1] = L"";
    EXPECT_EQ(0, dgnData_readMultiScaleFromDGN(text, model3d));
    EXPECT_STREQ(L"50, 100", text);
    // Saving does more than write the record: it also turns MultiScale on, sets the source to 0
    // and keeps a narrow copy of the text in the settings.
    EXPECT_EQ(1, ds.MultiScale);
    EXPECT_EQ(0, ds.MultiScaleSource);
    EXPECT_STREQ("50, 100", ds.MultiScalesFromDgn);
    // The filler text proves that the buffer is written in both outcomes. The call returns 1 with
    // the list when there is a record, and 0 with an empty string once the record is deleted.
    char multi[256] = "untouched";
    EXPECT_EQ(1, toolsDrawingScale_getMultiScaleFromDgn(multi, model3d));
    EXPECT_STREQ("50, 100", multi);
    EXPECT_EQ(0, toolsDrawingscale_deleteMultiscale());
    EXPECT_STREQ("", ds.MultiScalesFromDgn);
    EXPECT_EQ(0, toolsDrawingScale_getMultiScaleFromDgn(multi, model3d));
    EXPECT_STREQ("", multi);

    // The published text has five decimals and is rounded, not cut: 12.3456789 becomes 12.34568,
    // where cutting would give 12.34567.
    EXPECT_EQ(0, toolsDrawingScale_publishDrawingScale(12.3456789));
    WChar value[64] = L"";
    EXPECT_EQ(0, qxConfig_getStringW(L"QUILLMARSH_DRAWING_SCALE", value, 63));
    EXPECT_STREQ(L"12.34568", value);
    int level = -99;
    EXPECT_EQ(0, qxConfig_getCfgVarLevel(&level, TEXT("QUILLMARSH_DRAWING_SCALE")));
    EXPECT_EQ(6, level);
}

TEST(DrawingScaleRefNames, TheFileAndModelAreReadBackFromADisplayName)
{
    struct Case
    {
        const WChar* text;
        std::wstring file, model;
    };
    // The prefix matches in any letter case, and the quotes and extra blanks are optional. A name
    // without a model part leaves the model buffer alone, hence "kept". An unknown prefix such as
    // "Reference:" still returns 0, but empties the file buffer.
    const Case cases[] = {
        {L"Attach Ref: 'f.dgn', Model: 'M'", L"f.dgn", L"M"},
        {L"ATTACH REF: 'plan sheet.dgn'", L"plan sheet.dgn", L"kept"},
        {L"attach ref:f.dgn , Model:  'Sheet 2' ", L"f.dgn", L"Sheet 2"},
        {L"Reference: 'f.dgn', Model: 'M'", L"", L"kept"},
    };
    for (const Case& c : cases)
    {
        // The two fillers tell a buffer that was emptied from one that was not touched: "stale"
        // must be gone in every case, while "kept" may survive.
        WChar file[256] = L"stale", model[256] = L"kept";
        EXPECT_EQ(0, toolsDrawingScale_setByRefDisplayName(c.text, file, model)) << c.text;
        EXPECT_EQ(c.file, file) << c.text;
        EXPECT_EQ(c.model, model) << c.text;
    }
    // what getRefDisplayName writes reads back
    WChar shown[512], file[256], model[256];
    ASSERT_EQ(0, toolsDrawingScale_getRefDisplayName(shown, L"border.dgn", L"A1"));
    EXPECT_EQ(0, toolsDrawingScale_setByRefDisplayName(shown, file, model));
    EXPECT_STREQ(L"border.dgn", file);
    EXPECT_STREQ(L"A1", model);
    EXPECT_EQ(QX_ERROR, toolsDrawingScale_setByRefDisplayName(nullptr, file, model));
    EXPECT_EQ(QX_ERROR, toolsDrawingScale_setByRefDisplayName(shown, nullptr, model));
}

TEST_F(DrawingScaleService, CustomScalesOfTheModelsUnitSystem)
{
    // a line longer than the reader's buffer is cut: its rest is no line of its own
    const std::string longLine = "C;25:0;1;" + std::string(502, ' ') + "E;99:0;1;";
    // In each line the third field names the unit systems: entries with 1 are listed for ft, those
    // with 2 for m, and D with "1 2" for both. The long line has 9 characters and 502 blanks
    // before "E;99", so E starts at offset 511 and must not turn up as an entry.
    const std::wstring path = writeFile("scales.def", "# c\nA;50:0;1;\nB;75:0;2;\n_[SYSTEM]_;100:0;1;\n" + longLine +
                                                         "\n_[SYSTEM]_;7:0;1;\nD ; 20 : 0 ; 1 2 ; # both\n");
    using Rows = std::vector<std::pair<std::wstring, std::wstring>>;
    struct Case
    {
        const wchar_t* masterUnit;
        Rows           rows;
    };
    // A "_[SYSTEM]_" entry gets its name from its scale, so 100 is shown as "1:100". The second
    // such entry, with scale 7, is not listed. Blanks around the fields of D and the remark after
    // it are dropped.
    const Case cases[] = {
        {L"ft", {{L"A", L"50"}, {L"1:100", L"100"}, {L"C", L"25"}, {L"D", L"20"}}},
        {L"m", {{L"B", L"75"}, {L"D", L"20"}}},
    };
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"MS_CUSTOMSCALEDEF", path.c_str(), CFGVAR_LEVEL_User));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.masterUnit);
        setMasterUnit(c.masterUnit);
        ListModel* list = toolsDrawingScale_readFromUnitsFile();
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(c.rows, rowsOf(list));
        // The list belongs to the caller, who has to destroy it. Each pass reads the file again,
        // which is how the new master unit takes effect.
        mdlListModel_destroy(list, true);
    }
    // A path to a file that doesn't exist and an undefined variable both give a null list, not an
    // empty one.
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"MS_CUSTOMSCALEDEF", (dir / "none.def").wstring().c_str(),
                                                 CFGVAR_LEVEL_User));
    EXPECT_EQ(nullptr, toolsDrawingScale_readFromUnitsFile());
    hostTesting::resetCfgVars();
    EXPECT_EQ(nullptr, toolsDrawingScale_readFromUnitsFile());
}

// The combo's rows come from the custom scale file if iDrawingScaleUseDefault is set and the file
// can be read, otherwise from the allowed values, and if there are none of those either, from a
// single row for 1.0.
TEST_F(DrawingScaleService, TheScaleComboFallsBackToTheAllowedValuesThenToOne)
{
    setMasterUnit(L"ft");
    const std::wstring path = writeFile("scales.def", "A;50:0;1;\n");
    TChar values[32] = TEXT("50,100");
    using Rows = std::vector<std::pair<std::wstring, std::wstring>>;
    struct Case
    {
        const char* what;
        int         useDefault;
        bool        customFile;
        TChar*      allowed;
        Rows        rows;
    };
    // The third case still defines the custom file but sets useDefault to 0, which shows that the
    // setting decides and not the mere presence of the file.
    const Case cases[] = {
        {"custom scales", 1, true, values, {{L"A", L"50"}}},
        {"no custom scale file", 1, false, values, {{L"1 : 50", L"50"}, {L"1 : 100", L"100"}}},
        {"allowed values", 0, true, values, {{L"1 : 50", L"50"}, {L"1 : 100", L"100"}}},
        {"nothing", 1, false, nullptr, {{L"1 : 1.0", L"1.0"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears the file defined by the case before, without which "no custom scale file" would
        // still find one.
        hostTesting::resetCfgVars();
        if (c.customFile)
            hostTesting::defineCfgVar(L"MS_CUSTOMSCALEDEF", path.c_str(), CFGVAR_LEVEL_User);
        gSettings.config.iDrawingScaleUseDefault = c.useDefault;
        gSettings.config.cDrawingScaleValuesP = c.allowed;
        MSDialog* db = mdlDialog_open(0, TOOLSDRAWINGSCALE_DIALOGID);
        ASSERT_NE(nullptr, db);
        // The list model can be had only while the dialog is open; after the close the same call
        // gives null.
        EXPECT_EQ(c.rows, rowsOf(toolsDrawingScale_getScaleListModel()));
        mdlDialog_closeCommandQueue(db);
        EXPECT_EQ(nullptr, toolsDrawingScale_getScaleListModel());
    }
    // The setting points into the local array above. It is cleared here because TearDown runs
    // after that array is gone.
    gSettings.config.cDrawingScaleValuesP = nullptr;
}

TEST_F(DrawingScaleService, ClosingTheScaleComboOffersToSaveWhatDiffersFromTheBorderSheets)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    // An empty text means that the wording is not compared, and a command of 0 means that nothing
    // may be queued.
    struct Case
    {
        const char*  what;
        double       active;
        const char*  multi;
        int          answer;
        std::wstring text;
        UInt64       command;
        double       activeAfter;
        const char*  multiAfter;
    };
    // In each case just one thing differs from the border sheets, which hold 50 for both, so
    // exactly one question comes up. In the first the active scale is 100: OK queues the save and
    // keeps 100, while Cancel queues nothing and sets it back to 50. The multi-scales work the
    // same way with their own command.
    const Case cases[] = {
        {"scale, OK", 100, "50.00000", ACTIONBUTTON_OK,
         L"Do you wish to save your changes to the active drawing scale?\n\nIf you choose 'Cancel', then the drawing "
         L"scale will default to the border sheet scale of 50.000000.\n\nSave the changes?",
         TOOLSDRAWINGSCALE_CMD_SAVESCALE, 100, "50.00000"},
        {"scale, Cancel", 100, "50.00000", ACTIONBUTTON_CANCEL, L"", 0, 50, "50.00000"},
        {"multi-scales, OK", 50, "50.00000, 100.00000", ACTIONBUTTON_OK,
         L"Do you wish to save your changes to the active multi-scales?\n\nIf you choose 'Cancel', then the "
         L"multi-scales will default to the allowed border sheet scales of '50.00000'.\n\nSave the changes?",
         TOOLSDRAWINGSCALE_CMD_SAVEMULTISCALE, 50, "50.00000, 100.00000"},
        {"multi-scales, Cancel", 50, "50.00000, 100.00000", ACTIONBUTTON_CANCEL, L"", 0, 50, "50.00000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Answers change the settings, so each case builds them again from blank.
        ds = DICTIONARY_SETTINGS_DRAWINGSCALE{};
        ds.UseScale = true;
        ds.ScaleFromRef = 50;
        ds.ActiveScale = c.active;
        std::strcpy(ds.MultiScalesFromRef, "50.00000");
        MSDialog* db = mdlDialog_open(0, TOOLSDRAWINGSCALE_DIALOGID);
        ASSERT_NE(nullptr, db);
        // The multi-scales are written after the dialog is open, so that opening it cannot replace
        // the value the case wants to find at the close.
        std::strcpy(ds.MultiScales, c.multi);
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        // The question is asked inside the close call, so its answer has to be waiting beforehand.
        hostTesting::pushAnswer(c.answer);
        mdlDialog_closeCommandQueue(db);
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_EQ(MSGBOX_OKCANCEL_112, hostTesting::messageBoxes()[0].id);
        if (!c.text.empty())
        {
            EXPECT_EQ(c.text, hostTesting::messageBoxes()[0].text);
        }
        EXPECT_EQ(c.command ? std::vector<UInt64>{c.command} : std::vector<UInt64>{}, queuedCommands());
        EXPECT_DOUBLE_EQ(c.activeAfter, ds.ActiveScale);
        EXPECT_STREQ(c.multiAfter, ds.MultiScales);
        hostTesting::runQueue();   // the test application has no handler for them
    }

    // nothing to ask without UseScale
    ds.UseScale = false;
    ASSERT_NE(nullptr, mdlDialog_open(0, TOOLSDRAWINGSCALE_DIALOGID));
    hostTesting::clearMessageBoxes();
    mdlDialog_closeCommandQueue(mdlDialog_find(TOOLSDRAWINGSCALE_DIALOGID, nullptr));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(DrawingScaleService, TheDialogsItemsHelpSendAndResize)
{
    TChar sheets[32] = TEXT("border*.dgn");
    MSDialog* db = mdlDialog_open(0, TOOLSDRAWINGSCALE_DIALOGID);
    ASSERT_NE(nullptr, db);
    // Sets the border sheets first, because the help text quotes them, then hands a focus message
    // straight to the hook and reads back what it left in the dialog's help item.
    auto focus = [&](UInt32 type, Int32 id, TChar* borderSheets) {
        gSettings.config.cBorderSheetsP = borderSheets;
        DialogItemMessage m = qmtest::itemMessage(db, type, id, DITEM_MESSAGE_FOCUSIN);
        toolsHooks_drawingScale(&m);
        std::wstring value;
        hostTesting::getItemValue(&value, TOOLSDRAWINGSCALE_DIALOGID, RTYPE_MLText, DIALOG_FOCUSHELP_ITEM);
        return value;
    };
    EXPECT_EQ(L"Calculate the drawing scale from the standard border sheets. These are currently defined as "
              L"reference files: 'border*.dgn'.",
              focus(RTYPE_RadioButton, 40129, sheets));
    EXPECT_EQ(L"Calculate the drawing scale from the standard border sheets. These are currently not defined.",
              focus(RTYPE_RadioButton, 40129, nullptr));
    EXPECT_EQ(L"Deletes the saved scale from the design file.", focus(RTYPE_PushButton, 34075, nullptr));

    // the source radio buttons queue their key-in in front; the push buttons theirs
    struct Send
    {
        UInt32 type;
        Int32  id;
        int    messageType;
        UInt64 command;
    };
    // Radio buttons act on a state change and push buttons on a button message. Each message must
    // queue exactly one command, which is why the whole list is compared.
    for (const Send& s : {Send{RTYPE_RadioButton, 40127, DITEM_MESSAGE_STATECHANGED, 0x03111C0500000000ULL},
                          Send{RTYPE_RadioButton, 40133, DITEM_MESSAGE_STATECHANGED, 0x03111C0B00000000ULL},
                          Send{RTYPE_PushButton, 34074, DITEM_MESSAGE_BUTTON, 0x03111C0300000000ULL},
                          Send{RTYPE_PushButton, 34075, DITEM_MESSAGE_BUTTON, 0x03111C0200000000ULL}})
    {
        hostTesting::clearEvents();
        DialogItemMessage m = qmtest::itemMessage(db, s.type, s.id, s.messageType);
        m.u.stateChanged.reallyChanged = 1;
        toolsHooks_drawingScale(&m);
        EXPECT_EQ(std::vector<UInt64>{s.command}, queuedCommands()) << s.id;
        hostTesting::runQueue();
    }

    // 378 x 282 dialog units expanded, 378 x 99 shrunk
    struct Size
    {
        void (*command)(const MSWChar*);
        int height;
    };
    for (const Size& s : {Size{cmd_quillmarsh_tools_drawingscale_expanddown, 282},
                          Size{cmd_quillmarsh_tools_drawingscale_shrinkup, 99}})
    {
        // The key-in acts on the open dialog at once, so the window can be measured right after
        // it. Sizes are compared in pixels, with the dialog units converted for this dialog.
        s.command(L"");
        BSIRect extent{};
        ASSERT_EQ(SUCCESS, mdlWindow_extentGet(&extent, db));
        EXPECT_EQ(mdlDialog_toPixels(db, 378), extent.corner.x - extent.origin.x);
        EXPECT_EQ(mdlDialog_toPixels(db, s.height), extent.corner.y - extent.origin.y);
    }
    gSettings.config.cBorderSheetsP = nullptr;
}

TEST_F(DrawingScaleService, TheScaleCombosListGovernsPrecisionAndMultiScales)
{
    setMasterUnit(L"ft");
    // Scale C has seven decimals and the last of the allowed values below has eight, so the
    // precision alone tells which of the two lists was used.
    const std::wstring path = writeFile("scales.def", "A;50:0;1;\nB;100:0;1;\nC;0.1234567:0;1;\n");
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"MS_CUSTOMSCALEDEF", path.c_str(), CFGVAR_LEVEL_User));
    TChar values[32] = TEXT("50,75,0.12345678");
    gSettings.config.cDrawingScaleValuesP = values;
    struct Case
    {
        const char* what;
        int         useDefault;
        bool        dialogOpen;
        int         precision;
        const char* multi;   // "50, 75" formatted with the scale 100
    };
    // The input is "50, 75" with the scale 100. The combo's list has no 75, so 75 is dropped. The
    // allowed values do have it, and 100 is added although they don't name it. With the dialog
    // closed the precision falls back to five decimals.
    const Case cases[] = {
        {"the combo's custom scales", 1, true, 7, "50.0000000, 100.0000000"},
        {"the allowed values", 0, false, 8, "50.00000000, 75.00000000, 100.00000000"},
        // no combo to look in: every value is taken
        {"custom scales, dialog closed", 1, false, 5, "50.00000, 75.00000, 100.00000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gSettings.config.iDrawingScaleUseDefault = c.useDefault;
        MSDialog* db = c.dialogOpen ? mdlDialog_open(0, TOOLSDRAWINGSCALE_DIALOGID) : nullptr;
        EXPECT_EQ(c.precision, toolsDrawingScale_getPrecision());
        // The list is formatted in place and grows, from "50, 75" to as many as 39 characters
        // here, so the buffer must be much larger than its input.
        char multi[256] = "50, 75";
        toolsDrawingScale_formatMultiscales(multi, 100, true, true, values);
        EXPECT_STREQ(c.multi, multi);
        if (db)
            mdlDialog_closeCommandQueue(db);
    }
    gSettings.config.cDrawingScaleValuesP = nullptr;
}

TEST_F(DrawingScaleService, TheSettingsKeyinOpensTheDialogWithTheModelsScale)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    ds.UseScale = true;
    // The record is stored before the key-in because opening the dialog is what reads it into
    // ActiveScale and ScaleFromDgn.
    dgnData_storeDrawingScaleInDGN(30);
    cmd_quillmarsh_settings_drawingscale(L"");
    MSDialog* db = mdlDialog_find(TOOLSDRAWINGSCALE_DIALOGID, nullptr);
    ASSERT_NE(nullptr, db);
    EXPECT_DOUBLE_EQ(30, ds.ActiveScale);
    EXPECT_DOUBLE_EQ(30, ds.ScaleFromDgn);
    EXPECT_EQ(0, ds.DrawingScaleSource);
    std::wstring shown;
    hostTesting::getItemValue(&shown, TOOLSDRAWINGSCALE_DIALOGID, RTYPE_ComboBox, 38054);
    EXPECT_EQ(L"30.00000", shown);

    // again: the same dialog, the scale read anew
    dgnData_deleteDrawingScaleInDGN();
    cmd_quillmarsh_settings_drawingscale(L"");
    EXPECT_EQ(db, mdlDialog_find(TOOLSDRAWINGSCALE_DIALOGID, nullptr));
    // With the record gone, ScaleFromDgn drops to 0 and the source moves from 0 to 1, so the old
    // 30 doesn't linger in ActiveScale.
    EXPECT_DOUBLE_EQ(0, ds.ScaleFromDgn);
    EXPECT_EQ(1, ds.DrawingScaleSource);   // the model's annotation scale
    EXPECT_DOUBLE_EQ(1, ds.ActiveScale);
}

} // namespace drawingscaleservice
