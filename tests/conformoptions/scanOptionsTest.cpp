// The scan options page: focus help texts with the current choice, what a changed option
// corrects or sets off, and the items the settings enable.
#include <cstring>
#include <memory>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "conformDialog.h"
#include "conformOptions.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlFence.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlResource.h"
#include "mdlSystem.h"
#include "toolsDialog.h"

// Tests the scan options items by opening a small dialog of their own, whose items carry the real
// hook and are bound by access strings to the global settings. A test either writes the settings
// and calls the update function, or changes an item through the host so that its hook runs; it
// then reads the settings, item states, message boxes and queued commands. The bindings work
// because the suite publishes the hooks and the settings variable before a dialog is opened. Each
// test starts from reset options and a new design file, and the saved settings are put back
// afterwards.
extern "C" const MdlResourceTable mdlAppResources;

namespace scanoptionstest {

// These ids tie the resource below to the lookups in the fixture; the help item is the text the
// tests empty and read back.
constexpr Int32 kOptionsDialog = 9038;
constexpr Int32 kFocusHelp = 40405;

// Joined by the compiler with the literal that follows it: OPT_ACCESS "iSelectionSet" becomes
// "gSettings.dialog.conform.iSelectionSet". The first part must be the name under which the suite
// publishes the settings.
#define OPT_ACCESS "gSettings.dialog.conform."
// An item without choices. It has the same hook as the option buttons, so one hook has to tell the
// items apart.
#define OPT_ITEM(type, id, access) {type, id, {0, 0, 40, 12}, nullptr, access, CONFORMOPTIONS_HOOK_Items, 0, 0, nullptr, 0}
#define OPT_CHOICE(id, access, choices)                                                                               \
    {RTYPE_OptionButton, id, {0, 0, 40, 12}, nullptr, access, CONFORMOPTIONS_HOOK_Items, 0, 0, choices, 0}

// The position in the list is the number stored: choosing "After" makes the segment 1. The null
// ends the list.
const MSWChar* const kSegments[] = {L"Before", L"After", nullptr};
// The order matters, since the stored mode is the position here: "Today" is 2, as a test below
// checks. The eleven names take 0 to 10, which makes 11 the first value outside the table.
const MSWChar* const kModes[] = {L"This Date", L"V8 Conversion", L"Today", L"First Certified", L"Last Certified",
                                 L"First Certify Invalidated", L"Last Certify Invalidated", L"First Digitally Signed",
                                 L"Last Digitally Signed", L"First Signature Invalidated",
                                 L"Last Signature Invalidated", nullptr};
const MSWChar* const kLevelModes[] = {L"View", L"All", L"Chosen", nullptr};
// Positions 0 to 2; the focus test also stores 5, which no choice here can give.
const MSWChar* const kFixModes[] = {L"Automatic", L"Never Fix Ranges", L"On Conform Change", nullptr};

// A reduced page with the items the tests touch. The border name and its button have no access
// string, so no setting is bound to them, and the help text has no hook.
const DialogItemRsc kItems[] = {
    {RTYPE_MLText, kFocusHelp, {0, 0, 200, 40}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    OPT_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_Linear, OPT_ACCESS "scanType.iLinear"),
    OPT_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_Text, OPT_ACCESS "scanType.iText"),
    OPT_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_AllClasses, OPT_ACCESS "scanType.iToggleAll"),
    OPT_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_SelectionSet, OPT_ACCESS "iSelectionSet"),
    OPT_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_Period1, OPT_ACCESS "period.bActiveDate1"),
    OPT_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_AllowRanges, OPT_ACCESS "scanType.iAllowRanges"),
    OPT_CHOICE(CONFORMOPTIONS_ITEM_FixRanges, OPT_ACCESS "scanType.iFixRangesMode", kFixModes),
    OPT_CHOICE(CONFORMOPTIONS_ITEM_Segment1, OPT_ACCESS "period.iSegment1", kSegments),
    OPT_CHOICE(CONFORMOPTIONS_ITEM_Mode1, OPT_ACCESS "period.iMode1", kModes),
    OPT_CHOICE(CONFORMOPTIONS_ITEM_Mode2, OPT_ACCESS "period.iMode2", kModes),
    OPT_CHOICE(CONFORMOPTIONS_ITEM_DefaultLevels, OPT_ACCESS "iDefaultLevelMode", kLevelModes),
    OPT_ITEM(RTYPE_Text, CONFORMOPTIONS_ITEM_BorderName, nullptr),
    OPT_ITEM(RTYPE_PushButton, CONFORMOPTIONS_ITEM_ShowBorder, nullptr),
};
// The item count is computed from the array, so an item added above is included without a change
// here.
const DialogBoxRsc kOptions = {kOptionsDialog, L"Scan Options", 0, 0, {0, 0, 300, 200}, kItems,
                               int(sizeof kItems / sizeof kItems[0])};
// A Tools box cut down to the one toggle that the selection set option enables and disables.
const DialogItemRsc kToolsItems[] = {
    {RTYPE_ToggleButton, CONFORMOPTIONS_TOOLS_ITEM_SelectMode, {0, 0, 40, 12}, L"Select", nullptr, 0, 0, 0, nullptr, 0},
};
const DialogBoxRsc kTools = {TOOLSDIALOG_ID, L"Tools", 0, 0, {0, 0, 100, 40}, kToolsItems, 1};

// Gives the application's own resources with the two test dialogs added. Both objects are static
// because the table holds a bare pointer into the vector and the caller gets a pointer to the
// table. The vector must be declared first and must not grow later, or that pointer would dangle.
const MdlResourceTable* resources()
{
    static std::vector<MdlResourceEntry> entries = [] {
        std::vector<MdlResourceEntry> all(mdlAppResources.entries, mdlAppResources.entries + mdlAppResources.count);
        all.push_back({RTYPE_DialogBox, kOptionsDialog, &kOptions, sizeof kOptions});
        all.push_back({RTYPE_DialogBox, TOOLSDIALOG_ID, &kTools, sizeof kTools});
        return all;
    }();
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    return &table;
}

// The fixture for the options page: it holds the open dialog, a folder for the design file and a
// copy of the settings to return to. The helpers work on the dialog opened by SetUp.
class ScanOptions : public ::testing::Test
{
protected:
    // Shared by the tests of the suite, because the application is attached once and then made
    // current again for each test.
    static inline MdlDescP               app = nullptr;
    // Taken while the fixture is constructed, so before SetUp changes anything.
    std::unique_ptr<DICTIONARY_SETTINGS> saved = std::make_unique<DICTIONARY_SETTINGS>(gSettings);
    qmtest::TempFolder                   temp;
    MSDialog*                            db = nullptr;

    static void SetUpTestSuite()
    {
        // The suite's setup can run again when tests are repeated in one process; the application
        // and its published names are then already there.
        if (app)
            return;
        app = hostTesting::attachApplication(L"SCANOPTIONSTEST", resources());
        // The items name their hook by id, so the hooks have to be published before a dialog with
        // those items opens.
        ASSERT_EQ(SUCCESS, mainHooks_publishHooks());
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        // Makes "gSettings" resolvable in the access strings, which lets the dialog read and write
        // the same object the tests inspect.
        ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        DgnFileP file = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "options.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        // Reset as a whole and then switched on where the tests need it, so the outcome does not
        // depend on the settings an earlier test left.
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};
        gSettings.config.bCheckCells = gSettings.config.bCheckTags = gSettings.config.bCheck3dObjects = 1;
        gSettings.dialog.conform = DICTIONARY_SETTINGS_CONFORM{};
        gSettings.dialog.conform.period.bAllow = true;
        gSettings.tableList = nullptr;
        // Opened last, when the design file is active and the settings its items are bound to have
        // their starting values.
        db = mdlDialog_open(0, kOptionsDialog);
        ASSERT_NE(nullptr, db);
    }
    void TearDown() override
    {
        // the scale combo's own hook, which frees its list, is not built yet
        if (MSDialog* conform = conformDialog_get())
            if (DialogItem* combo =
                    mdlDialog_itemGetByTypeAndId(conform, RTYPE_ComboBox, CONFORMDIALOG_ITEM_ScaleCombo, 0))
                if (ListModel* scales = mdlDialog_comboBoxGetListModelP(combo->rawItemP))
                {
                    // Detached before it is destroyed, so the combo box does not keep a pointer to
                    // a freed list while the dialog closes.
                    mdlDialog_comboBoxSetListModelP(combo->rawItemP, nullptr);
                    mdlListModel_destroy(scales, true);
                }
        // Which of these are open depends on the test, so each is looked up and skipped when it is
        // not found.
        for (Int32 id : {kOptionsDialog, Int32(TOOLSDIALOG_ID), Int32(CONFORMDIALOG_ID)})
            if (MSDialog* open = mdlDialog_find(id, nullptr))
                mdlDialog_closeCommandQueue(open);
        mdlFence_clear(false);
        mdlSystem_closeDesignFile();
        // Restored after the dialogs are closed, since their items are bound to this object.
        gSettings = *saved;
    }

    // The lookup needs the type as well as the id, so the four types are tried in turn. The first
    // match wins, and -1 means that the page has no such item.
    int index(Int32 id) const
    {
        for (UInt32 type : {RTYPE_ToggleButton, RTYPE_OptionButton, RTYPE_Text, RTYPE_PushButton})
            if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0))
                return item->itemIndex;
        return -1;
    }
    std::wstring focusHelp() const
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, kFocusHelp, 0);
        MSWChar     text[2048] = L"";
        // The limit is one less than the buffer, which leaves room for the terminator.
        mdlDialog_itemGetValue(nullptr, nullptr, text, db, item->itemIndex, 2047);
        return text;
    }
    std::wstring itemText(UInt32 type, Int32 id) const
    {
        std::wstring text;
        hostTesting::getItemValue(&text, kOptionsDialog, type, id);
        return text;
    }
    // Changes the item through the host rather than writing the variable, so the item's hook takes
    // part. A failed assertion returns from this helper only; the calling test goes on, with the
    // failure recorded.
    void set(UInt32 type, Int32 id, const std::wstring& value)
    {
        std::string error;
        ASSERT_TRUE(hostTesting::setItemValue(kOptionsDialog, type, id, value, &error)) << error;
    }
};

TEST_F(ScanOptions, FocusShowsTheItemsHelpWithItsCurrentChoice)
{
    // The lead that precedes each mode's own text. A mode outside the table shows this and nothing
    // more, line break included.
    const std::wstring modes = L"This option defines the second scanning period mode.\n";
    const std::wstring fix = L"Defines how elements that Conform allows (due to symbology ranges) are treated .\n";
    struct Case
    {
        const char*  what;
        Int32        id;
        int          mode2, fixMode, segment1;
        std::wstring help;
    } cases[] = {
        {"a class toggle", CONFORMOPTIONS_ITEM_Linear, 0, 0, 0,
         L"If ON, Conform will check linear elements (lines, line strings, curves strings, arcs, complex chains, and "
         L"B-spline curves)."},
        {"second mode: V8 conversion", CONFORMOPTIONS_ITEM_Mode2, 1, 0, 0,
         modes + L"V8 Conversion' automatically calculates a time and date 30 seconds before or after the DGN file was "
                 L"converted to V8 format. If the file was created new from a V8 seed, then it is the file creation "
                 L"time that is used."},
        {"second mode outside the table: the lead alone", CONFORMOPTIONS_ITEM_Mode2, 11, 0, 0, modes},
        {"fix ranges above 2 reads as on conform change", CONFORMOPTIONS_ITEM_FixRanges, 0, 5, 0,
         fix + L"The 'On Conform Change' option means that elements will have their symbology changed to match the "
               L"chosen feature when the user presses 'Change' or 'Change All' on an unmatched element, regardless of "
               L"whether that criteria was non-conforming."},
        {"segment after", CONFORMOPTIONS_ITEM_Segment1, 0, 0, 1,
         L"This option helps to define the time period to use when scanning elements by modification date.\n'After' "
         L"means to search for elements modified after this date and time."},
        {"segment of another value shows nothing", CONFORMOPTIONS_ITEM_Segment1, 0, 0, 2, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Written straight to the variables, so that moving the focus is the only item event of
        // the case.
        gSettings.dialog.conform.period.iMode2 = c.mode2;
        gSettings.dialog.conform.scanType.iFixRangesMode = c.fixMode;
        gSettings.dialog.conform.period.iSegment1 = c.segment1;
        // the focus leaves for the help text itself, which is emptied, and comes back
        const int help = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, kFocusHelp, 0)->itemIndex;
        mdlDialog_focusItemIndexSet(db, help, true);
        // Emptied so that the help of the case before cannot pass for the new one. This matters
        // most for the last case, which expects an empty text.
        mdlDialog_itemSetValue(nullptr, 0, nullptr, L"", db, help);
        mdlDialog_focusItemIndexSet(db, index(c.id), true);
        EXPECT_EQ(c.help, focusHelp());
    }
}

TEST_F(ScanOptions, AllClassesOnKeepsTheClassesTheConfigurationRefuses)
{
    // The one class refused here; the other eight must follow the toggle in both directions.
    gSettings.config.bCheckText = 0;
    set(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_AllClasses, L"on");
    // A reference to the live settings, so the checks after each change read the new values.
    const DICTIONARY_SETTINGS_SCANTYPE& t = gSettings.dialog.conform.scanType;
    EXPECT_TRUE(t.iLinear && t.iShape && t.iDim && t.iHatch && t.iLeader && t.iCells && t.iTags && t.iSolid);
    EXPECT_FALSE(t.iText);
    WChar run[CONFORMOPTIONS_DESCRIBE_SIZE];
    conformDialog_describeRun(run);
    // Compares the 23 characters of the opening words; anything the description adds after them is
    // left open. The run still counts as all features although text is off.
    EXPECT_EQ(0, std::wcsncmp(run, L"Conforming all features", 23)) << run;

    set(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_AllClasses, L"off");
    EXPECT_FALSE(t.iLinear || t.iShape || t.iDim || t.iHatch || t.iLeader || t.iCells || t.iTags || t.iSolid);
}

TEST_F(ScanOptions, ASelectionSetScanSwitchesTheSelectDisplayModeOff)
{
    // Opened although the change is made on the options page, because the effect to be checked is
    // the state of a toggle in this other dialog.
    MSDialog* tools = mdlDialog_open(0, TOOLSDIALOG_ID);
    ASSERT_NE(nullptr, tools);
    const int toggle = mdlDialog_itemGetByTypeAndId(tools, RTYPE_ToggleButton, CONFORMOPTIONS_TOOLS_ITEM_SelectMode, 0)
                           ->itemIndex;
    gSettings.dialog.conform.bSelect = true;
    // From here on, a recorded command must come from the option's change and not from opening the
    // dialogs.
    hostTesting::clearEvents();
    set(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_SelectionSet, L"on");
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(L"Scan by selection set is not compatible with the 'Select' mode in the display options. The display "
              L"mode will now be switched from 'Select' to 'Flash'.",
              hostTesting::messageBoxes()[0].text);
    std::vector<UInt64> queued;
    for (const hostTesting::HostEvent& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::CommandQueued)
            queued.push_back(e.number);
    // Compared as a whole list, so the number of commands and their order count as well as their
    // values.
    EXPECT_EQ((std::vector<UInt64>{0x03111D0200000000ULL, 0x031A030000000000ULL}), queued);
    EXPECT_FALSE(mdlDialog_itemGetEnabledState(tools, toggle));

    // off again: no box, the Tools toggle usable again
    hostTesting::clearMessageBoxes();
    set(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_SelectionSet, L"off");
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_TRUE(mdlDialog_itemGetEnabledState(tools, toggle));
}

// "Today" cannot be combined with "after": choosing it sets the segment back from 1 to 0, in the
// settings and in the item. The second half shows that the correction belongs to that mode,
// because after "V8 Conversion" the segment can be set to 1 again.
TEST_F(ScanOptions, TodayHasNoAfter)
{
    DICTIONARY_SETTINGS_PERIOD& period = gSettings.dialog.conform.period;
    period.bActiveDate1 = true;
    period.iSegment1 = 1;
    period.date1 = {0, 0, 0, 1, 6, 2015};
    set(RTYPE_OptionButton, CONFORMOPTIONS_ITEM_Mode1, L"Today");
    EXPECT_EQ(2, period.iMode1);
    EXPECT_EQ(0, period.iSegment1);
    // An option button is set by its label but read back as its number, hence "0" and not
    // "Before".
    EXPECT_EQ(L"0", itemText(RTYPE_OptionButton, CONFORMOPTIONS_ITEM_Segment1));   // the item shows it too

    // another mode keeps "after"
    set(RTYPE_OptionButton, CONFORMOPTIONS_ITEM_Mode1, L"V8 Conversion");
    set(RTYPE_OptionButton, CONFORMOPTIONS_ITEM_Segment1, L"After");
    EXPECT_EQ(1, period.iSegment1);
}

// A day past the end of its month runs on into the next one. February 2015 has 28 days, so the
// 31st becomes 31 - 28 = 3 March, while 29 February 2016 exists and stays. With mode 3 the same
// impossible date is left as it is, because the correction is for a date the user enters.
TEST_F(ScanOptions, AnImpossibleFirstDateIsNormalised)
{
    struct Case
    {
        const char*              what;
        int                      mode;
        DICTIONARY_SETTINGS_DATE in;
        int                      day, month, year;
    } cases[] = {
        {"31 February 2015", 0, {0, 0, 0, 31, 2, 2015}, 3, 3, 2015},
        {"29 February of a leap year stays", 0, {0, 0, 0, 29, 2, 2016}, 29, 2, 2016},
        {"a date a mode sets is left alone", 3, {0, 0, 0, 31, 2, 2015}, 31, 2, 2015},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DICTIONARY_SETTINGS_PERIOD& period = gSettings.dialog.conform.period;
        period.bActiveDate1 = true;
        period.iMode1 = c.mode;
        period.date1 = c.in;
        // Called directly, as no item is changed here; the correction is made in place in the
        // settings.
        conformDialog_updateScanAreaItems(db);
        EXPECT_EQ(c.day, period.date1.iDay);
        EXPECT_EQ(c.month, period.date1.iMonth);
        EXPECT_EQ(c.year, period.date1.iYear);
    }
}

TEST_F(ScanOptions, UpdatingSetsClassesOffByConfigurationAndTheBorderTextDisabledUnderAFence)
{
    DICTIONARY_SETTINGS_SCANTYPE& t = gSettings.dialog.conform.scanType;
    // Both classes start on, so the difference after the update comes from the configuration: text
    // is refused, while SetUp allowed cells.
    t.iText = t.iCells = 1;
    gSettings.config.bCheckText = 0;
    // With ranges not allowed the choice of how to fix them has no use, so its item is disabled
    // until the toggle is switched on.
    t.iAllowRanges = 0;
    conformDialog_updateScanAreaItems(db);
    EXPECT_EQ(0, t.iText);
    EXPECT_EQ(1, t.iCells);
    EXPECT_FALSE(mdlDialog_itemGetEnabledState(db, index(CONFORMOPTIONS_ITEM_Text)));
    EXPECT_FALSE(mdlDialog_itemGetEnabledState(db, index(CONFORMOPTIONS_ITEM_FixRanges)));
    set(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_AllowRanges, L"on");
    EXPECT_TRUE(mdlDialog_itemGetEnabledState(db, index(CONFORMOPTIONS_ITEM_FixRanges)));

    // a border feature is configured, but a fence is in force
    TChar border[] = TEXT("BORDER");
    gSettings.config.cBorderSheetsPlotShapeP = border;
    gSettings.dialog.conform.iClipFence = 1;
    MSElement shape;
    // The first point is repeated as the fifth to close the square.
    DPoint3d  pts[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    mdlShape_create(&shape, nullptr, pts, 5, 0);
    // The clip option alone is not enough for this case: the test also puts a real fence in force,
    // which TearDown clears.
    ASSERT_EQ(SUCCESS, mdlFence_fromShape(&shape));
    conformDialog_updateScanAreaItems(db);
    EXPECT_EQ(L"<Disabled>", itemText(RTYPE_Text, CONFORMOPTIONS_ITEM_BorderName));
    EXPECT_FALSE(mdlDialog_itemGetEnabledState(db, index(CONFORMOPTIONS_ITEM_ShowBorder)));
    // The setting points at the local array above, so it is reset before the array goes out of
    // scope; TearDown closes the dialogs before it restores the settings.
    gSettings.config.cBorderSheetsPlotShapeP = nullptr;
}

TEST_F(ScanOptions, AClassToggleStartsConformCheckingAgain)
{
    ASSERT_NE(nullptr, mdlDialog_open(0, CONFORMDIALOG_ID));
    // Replaces the dialog's message with a text of the test's own, so that finding the start
    // prompt afterwards proves that the toggle restarted the checking.
    conformDialog_displayMLText(L"stopped somewhere");
    set(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_Linear, L"on");
    DialogItem* message = mdlDialog_itemGetByTypeAndId(conformDialog_get(), RTYPE_MLText, CONFORMDIALOG_ITEM_Message, 0);
    MSWChar     text[2048] = L"";
    mdlDialog_itemGetValue(nullptr, nullptr, text, conformDialog_get(), message->itemIndex, 2047);
    // Compares the 23 characters of the prompt, so the message may go on after them.
    EXPECT_EQ(0, std::wcsncmp(text, L"Press <Start> to begin.", 23)) << text;
}

TEST_F(ScanOptions, DefaultLevelsStoreTheLevelsOfTheMode)
{
    LevelId id = 0;
    // The two levels get neighbouring codes, 10 and 11, which the stored list is expected to join
    // as "10-11".
    ASSERT_EQ(SUCCESS, mdlLevel_create(mdlModelRef_getActive(), L"KERB", 10, &id));
    ASSERT_EQ(SUCCESS, mdlLevel_create(mdlModelRef_getActive(), L"CL", 11, &id));
    // A name is put in the field first, so that "All" is seen to replace it with codes.
    std::strcpy(gSettings.dialog.conform.cLevelDescrA, "KERB");
    set(RTYPE_OptionButton, CONFORMOPTIONS_ITEM_DefaultLevels, L"All");
    // Copied, because the field is overwritten further down.
    const std::string all = gSettings.dialog.conform.cLevelDescrA;
    EXPECT_NE(std::string::npos, all.find("10-11")) << all;
    // the chosen levels keep the text as given
    std::strcpy(gSettings.dialog.conform.cLevelDescrA, "KERB,CL");
    set(RTYPE_OptionButton, CONFORMOPTIONS_ITEM_DefaultLevels, L"Chosen");
    EXPECT_STREQ("KERB,CL", gSettings.dialog.conform.cLevelDescrA);
}

} // namespace scanoptionstest

namespace scanoptionstest {

// More levels than the field holds: the stored list ends at a whole code, never inside one.
TEST_F(ScanOptions, DefaultLevelsTooLongForTheFieldEndAtAWholeCode)
{
    LevelId twelve = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(mdlModelRef_getActive(), L"L12", 12, &twelve));
    std::string full = ",12";
    // Odd codes from 1001 to 1399 give 200 separate entries of five characters with their commas,
    // about 1000 characters in all. Neighbouring codes would be joined into one short range and
    // would not fill the field.
    for (UInt32 code = 1001; code < 1400; code += 2)   // every other code: no ranges
    {
        LevelId id = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(mdlModelRef_getActive(), (L"L" + std::to_wstring(code)).c_str(), code, &id));
        full += "," + std::to_string(code);
    }
    full = "0" + full;   // the Default level
    set(RTYPE_OptionButton, CONFORMOPTIONS_ITEM_DefaultLevels, L"All");
    const std::string stored = gSettings.dialog.conform.cLevelDescrA;
    // The last comma that leaves room for the terminator. With a field of 10, "0,12,1001,1003" has
    // commas at 1, 4 and 9; the cut is at 9, and "0,12,1001" is stored with its terminator in the
    // tenth place.
    const size_t      cut = full.rfind(',', sizeof gSettings.dialog.conform.cLevelDescrA - 1);
    EXPECT_EQ(full.substr(0, cut), stored);
}

} // namespace scanoptionstest
