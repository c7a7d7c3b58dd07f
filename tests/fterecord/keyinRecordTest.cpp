// Key-in recording into the working copy's key-in text shown in the options dialog: the
// statements each kind of input gives, what is never recorded, the text's limit, the stop
// command queued when the dialog is gone, stopping (the shell's own functions back, the text
// applied) and stepping through the recorded lines.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "conformChangeCriteria.h"
#include "featureEdit.h"
#include "featureRecord.h"
#include "fteRecord.h"
#include "host/testing.h"
#include "host/testingCallbacks.h"
#include "log/logFixture.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCallbacks.h"
#include "mdlDialog.h"
#include "mdlModelRef.h"
#include "mdlParse.h"
#include "mdlSystem.h"
#include "users.h"

namespace fterecordtest {

constexpr Int32 kKeyinItem = 40401;

// the options dialog as the recorder sees it: its key-in text
const DialogItemRsc kOptionsItems[] = {
    {RTYPE_MLText, kKeyinItem, {5, 5, 300, 120}, L"Key-ins", nullptr, 0, 0, 0, nullptr, 0}};
const DialogBoxRsc kOptions = {CHANGECRITERIA_DIALOGID, L"Options", 0, 0, {0, 0, 320, 140}, kOptionsItems, 1};

// commands of another application, as the host would rebuild their key-ins
const CmdTableEntry kHostWords[] = {
    {0x0101000000000000ULL, L"PLACE LINE"},
    {0x0201000000000000ULL, L"WINDOW MOVE"},
    {0x0301000000000000ULL, L"DMSG CLEAR"},
    {0x0401010000000000ULL, L"quillmarsh Edit KEYIN"},
};
const CmdTableRsc      kHostTable = {L"HOSTWORDS", kHostWords, 4};
const MdlResourceEntry kHostEntries[] = {{RTYPE_CommandTable, 1, &kHostTable, 0}};
const MdlResourceTable kHostResources = {kHostEntries, 1};

const MdlResourceEntry kOwnEntries[] = {{RTYPE_DialogBox, CHANGECRITERIA_DIALOGID, &kOptions, sizeof kOptions}};
const MdlResourceTable kOwnResources = {kOwnEntries, 1};

Inputq_element keyinElement(const wchar_t* text)
{
    Inputq_element e{};
    e.hdrType = INPUTQ_KEYIN;
    std::wcsncpy(e.text, text, 511);
    return e;
}

Inputq_element pointElement(double x, double y, double z, int view)
{
    Inputq_element e{};
    e.hdrType = INPUTQ_DATAPNT;
    e.point = DPoint3d{x, y, z};
    e.view = view;
    return e;
}

Inputq_element commandElement(UInt64 number, int source, const wchar_t* text = L"")
{
    Inputq_element e{};
    e.hdrType = INPUTQ_COMMAND;
    e.source = source;
    e.cmdNumber = number;
    std::wcsncpy(e.taskId, L"HOSTCMDS", 31);
    std::wcsncpy(e.text, text, 511);
    return e;
}

Inputq_element kindElement(int kind)
{
    Inputq_element e{};
    e.hdrType = kind;
    return e;
}

class KeyinRecord : public ::testing::Test, protected qmlog::LogFolder
{
protected:
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     drawings{"drawings"};
    DgnFileP               file = nullptr;
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG> savedWorking = std::make_unique<QXLIB_SYMBOLOGYDIALOG>(symbologyDialog);
    DICTIONARY_SETTINGS_FEATURE_KEYIN savedKeyin = gSettings.dialog.feature.keyin;
    UInt32 savedRights = gSettings.currentUser.iRights;
    std::wstring savedTask = gSettings.appTaskId;

    static void SetUpTestSuite()
    {
        if (app)
            return;
        hostTesting::attachApplication(L"HOSTCMDS", &kHostResources);
        ASSERT_EQ(SUCCESS, mdlParse_loadCommandTable(L"HOSTWORDS"));
        app = hostTesting::attachApplication(L"FTERECORDTEST", &kOwnResources);
        static const MdlCommandNumber stop[] = {{fte_recordStop, FTERECORD_CMD_Stop}, {nullptr, 0}};
        ASSERT_EQ(SUCCESS, mdlSystem_registerCommandNumbers(stop));
    }
    void SetUp() override
    {
        openLogFolder();   // the editor's save is logged as not available
        hostTesting::setCurrentApplication(app);
        hostTesting::clearEvents();
        std::wcsncpy(gSettings.appTaskId, L"FTERECORDTEST", 63);
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        gSettings.dialog.feature.keyin.bGetCoords = true;
        symbologyDialog = QXLIB_SYMBOLOGYDIALOG{};
        // the shell's own functions, as the start-up installs them
        InputCallback::SetPreprocessKeyinFunction(mainHooks_preprocessKeyin);
        InputCallback::SetMonitorFunction(mainHooks_monitorFunc, MONITOR_FILTER_ALL);
        openDrawing(false);
        ASSERT_NE(nullptr, mdlDialog_open(0, CHANGECRITERIA_DIALOGID));
    }
    void TearDown() override
    {
        hostTesting::setCurrentApplication(app);
        fte_recordStop(nullptr);
        hostTesting::runQueue();
        if (MSDialog* db = mdlDialog_find(CHANGECRITERIA_DIALOGID, nullptr))
            mdlWindow_close(db, 0);
        InputCallback::SetPreprocessKeyinFunction(nullptr);
        InputCallback::SetMonitorFunction(nullptr, 0);
        mdlSystem_closeDesignFile();
        symbologyDialog = *savedWorking;
        gSettings.dialog.feature.keyin = savedKeyin;
        gSettings.currentUser.iRights = savedRights;
        std::wcsncpy(gSettings.appTaskId, savedTask.c_str(), 63);
        closeLogFolder();
    }

    void openDrawing(bool threeD)
    {
        if (mdlDgnFileObj_getMasterFile())
            mdlSystem_closeDesignFile();
        const std::wstring path = (drawings.path() / (threeD ? "d3.dgn" : "d2.dgn")).wstring();
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, path.c_str(), threeD));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    }

    static std::string working() { return symbologyDialog.cKeyinA; }
    static std::wstring shown()
    {
        std::wstring value;
        hostTesting::getItemValue(&value, CHANGECRITERIA_DIALOGID, RTYPE_MLText, kKeyinItem);
        return value;
    }
    static size_t stopsQueued()
    {
        size_t n = 0;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            n += e.kind == hostTesting::HostEvent::CommandQueued && e.number == FTERECORD_CMD_Stop;
        return n;
    }
    static std::pair<int, int> highlighted()
    {
        MSDialog* db = mdlDialog_find(CHANGECRITERIA_DIALOGID, nullptr);
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, kKeyinItem, 0);
        int start = -1, end = -1;
        mdlDialog_mlTextGetSelection(&start, &end, db, item->itemIndex);
        return {start, end};
    }
};

// Each kind of input while recording: the statement appended, or none.
TEST_F(KeyinRecord, EachInputGivesItsStatement)
{
    struct Case
    {
        const char*    label;
        bool           threeD;
        bool           coordinates;
        Inputq_element element;
        const char*    appended;
    };
    const Case cases[] = {
        {"a key-in element", false, true, keyinElement(L"co=3"), "co=3;\n"},
        {"a data point, 2-D", false, true, pointElement(12500, 25000, 0, 0), "XY=1.2500,2.5000,,1;\n"},
        {"a data point, 3-D", true, true, pointElement(12500, 25000, 5000, 1), "XY=1.2500,2.5000,0.5000,2;\n"},
        {"a data point, view only", false, false, pointElement(12500, 25000, 0, 0), "XY=,,,1;\n"},
        {"a reset", false, true, kindElement(INPUTQ_RESET), "RESET;\n"},
        {"a command", false, true, commandElement(0x0101000000000000ULL, 0), "PLACE LINE;\n"},
        {"a command with its text", false, true, commandElement(0x0101000000000000ULL, 0, L"2"), "PLACE LINE 2;\n"},
        {"the host's own command", false, true, commandElement(0x0101000000000000ULL, 400), ""},
        {"a window move", false, true, commandElement(0x0201000000000000ULL, 0), ""},
        {"a message-dialog key-in", false, true, commandElement(0x0301000000000000ULL, 0), ""},
        {"the editing key-in, any case", false, true, commandElement(0x0401010000000000ULL, 0), ""},
        {"another kind", false, true, kindElement(601), ""},
        {"an empty key-in", false, true, keyinElement(L""), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        openDrawing(c.threeD);
        std::strcpy(symbologyDialog.cKeyinA, "lv=ROADS;\n");
        gSettings.dialog.feature.keyin.bGetCoords = c.coordinates;
        fte_recordStart(nullptr);
        EXPECT_EQ(FTERECORD_TOOL_Recording, gSettings.dialog.feature.keyin.iKeyinTools);
        hostTesting::fireInputElement(c.element);
        EXPECT_EQ(std::string("lv=ROADS;\n") + c.appended, working());
        EXPECT_EQ(0u, stopsQueued());
    }
}

// A typed key-in goes through the recording's preprocess function, then on to the host.
TEST_F(KeyinRecord, ATypedKeyinIsRecordedAndShown)
{
    fte_recordStart(nullptr);
    hostTesting::typeKeyin(L"lv=ROADS");
    EXPECT_EQ("lv=ROADS;\n", working());
    EXPECT_EQ(L"lv=ROADS;\n", shown());
    bool passedOn = false;
    for (const hostTesting::HostEvent& e : hostTesting::events())
        passedOn |= e.text == L"lv=ROADS" && e.detail != L"swallowed";
    EXPECT_TRUE(passedOn);
}

// The text never grows past its limit.
TEST_F(KeyinRecord, TheTextIsCutAtItsLimit)
{
    std::memset(symbologyDialog.cKeyinA, 'a', FTERECORD_TEXT_MAX - 4);
    symbologyDialog.cKeyinA[FTERECORD_TEXT_MAX - 4] = 0;
    fte_recordStart(nullptr);
    fte_processUserString(L"lv=ROADS");
    EXPECT_EQ(size_t(FTERECORD_TEXT_MAX), std::strlen(symbologyDialog.cKeyinA));
    EXPECT_EQ("lv=R", working().substr(FTERECORD_TEXT_MAX - 4));
}

// With the options dialog closed, input queues the stop and nothing is recorded; the stop
// then puts the shell's functions back.
TEST_F(KeyinRecord, ClosingTheDialogStopsTheRecording)
{
    fte_recordStart(nullptr);
    mdlWindow_close(mdlDialog_find(CHANGECRITERIA_DIALOGID, nullptr), 0);
    hostTesting::fireInputElement(keyinElement(L"co=3"));
    hostTesting::fireInputElement(kindElement(INPUTQ_RESET));
    EXPECT_EQ("", working());
    EXPECT_GE(stopsQueued(), 1u);
    hostTesting::runQueue();
    EXPECT_EQ(FTERECORD_TOOL_Stopped, gSettings.dialog.feature.keyin.iKeyinTools);
    EXPECT_EQ(&mainHooks_preprocessKeyin, InputCallback::GetPreprocessKeyinFunction());
    int filter = 0;
    EXPECT_EQ(&mainHooks_monitorFunc, InputCallback::GetMonitorFunction(&filter));
    EXPECT_EQ(MONITOR_FILTER_ALL, filter);
}

// Start installs the recording functions, stop puts back what was there (also after a
// second start); without the edit right nothing is installed and the stop is queued.
TEST_F(KeyinRecord, StopPutsBackTheShellsFunctions)
{
    fte_recordStart(nullptr);
    fte_recordStart(nullptr);
    EXPECT_EQ(&fte_processUserString, InputCallback::GetPreprocessKeyinFunction());
    EXPECT_EQ(&fte_keyinRecordMonitorFunction, InputCallback::GetMonitorFunction(nullptr));
    fte_recordStop(nullptr);
    EXPECT_EQ(FTERECORD_TOOL_Stopped, gSettings.dialog.feature.keyin.iKeyinTools);
    EXPECT_EQ(&mainHooks_preprocessKeyin, InputCallback::GetPreprocessKeyinFunction());
    EXPECT_EQ(&mainHooks_monitorFunc, InputCallback::GetMonitorFunction(nullptr));

    gSettings.currentUser.iRights = USERS_RIGHT_ViewStandard;
    fte_recordStart(nullptr);
    EXPECT_EQ(&mainHooks_preprocessKeyin, InputCallback::GetPreprocessKeyinFunction());
    EXPECT_EQ(1u, stopsQueued());
}

// Stopping parses a recorded text into the working copy; an empty text leaves it alone.
TEST_F(KeyinRecord, StopAppliesARecordedTextOnly)
{
    symbologyDialog.required.iColour = 7;
    const QXLIB_SYMBOLOGYDIALOG before = symbologyDialog;
    fte_recordStart(nullptr);
    fte_recordStop(nullptr);
    EXPECT_EQ(0, std::memcmp(&before, &symbologyDialog, sizeof before));

    fte_recordStart(nullptr);
    hostTesting::fireInputElement(keyinElement(L"co=3"));
    fte_recordStop(nullptr);
    EXPECT_EQ(1, symbologyDialog.checks.iColour);
    EXPECT_EQ(3u, symbologyDialog.required.iColour);
    EXPECT_EQ(L"co=3;\n", shown());
}

// Run sends the recorded statements as a feature's key-in and then queues the stop; an
// empty text sends nothing; without the edit right nothing happens.
TEST_F(KeyinRecord, RunSendsTheRecordedTextThenStops)
{
    auto sent = [] {
        std::vector<std::wstring> keyins;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::KeyinSent)
                keyins.push_back(e.text);
        return keyins;
    };
    std::strcpy(symbologyDialog.cKeyinA, "co=3;\nwt=2;\n");
    fte_recordRun(nullptr);
    EXPECT_EQ(FTERECORD_TOOL_Run, gSettings.dialog.feature.keyin.iKeyinTools);
    const std::vector<std::wstring> keyins = sent();   // the drafting rewrites colours as well
    EXPECT_NE(keyins.end(), std::find(keyins.begin(), keyins.end(), L"co=3"));
    EXPECT_NE(keyins.end(), std::find(keyins.begin(), keyins.end(), L"wt=2"));
    EXPECT_EQ(1u, stopsQueued());

    hostTesting::clearEvents();
    symbologyDialog.cKeyinA[0] = 0;
    fte_recordRun(nullptr);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(1u, stopsQueued());

    hostTesting::clearEvents();
    gSettings.currentUser.iRights = USERS_RIGHT_ViewStandard;
    std::strcpy(symbologyDialog.cKeyinA, "co=3;\n");
    fte_recordRun(nullptr);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(0u, stopsQueued());
}

// Next and previous line move through the recorded lines, highlighting each, and stop at
// the first and the last; each queues the stop.
TEST_F(KeyinRecord, NextAndPreviousLineStepThroughTheText)
{
    const char* text = "lv=A;\nco=3;\n";
    std::strcpy(symbologyDialog.cKeyinA, text);
    feature_setMLText(mdlDialog_find(CHANGECRITERIA_DIALOGID, nullptr), text);
    struct Step
    {
        void (*command)(const MSWChar*);
        std::pair<int, int> highlighted;
    };
    const Step steps[] = {
        {fte_recordPreviousLine, {6, 11}},   // from the end: the last line
        {fte_recordPreviousLine, {0, 5}},
        {fte_recordPreviousLine, {0, 5}},    // not above the first
        {fte_recordNextLine, {6, 11}},
        {fte_recordNextLine, {6, 11}},       // the last line keeps the cursor
    };
    size_t queued = 0;
    for (const Step& s : steps)
    {
        s.command(nullptr);
        EXPECT_EQ(s.highlighted, highlighted());
        EXPECT_EQ(++queued, stopsQueued());
    }
    EXPECT_EQ(FTERECORD_TOOL_NextLine, gSettings.dialog.feature.keyin.iKeyinTools);
}

} // namespace fterecordtest
