// The display of the element a conform run stopped at: the switched-off level question,
// the minimum zoom messages, and the flash timer's life with the Conform dialog and with
// the element gone.
#include <filesystem>
#include <string>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "conformDialog.h"
#include "conformDisplay.h"
#include "host/testing.h"
#include "host/testingElm.h"
#include "host/testingElmGeom.h"
#include "host/testingScan.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlResource.h"
#include "mdlSelect.h"
#include "mdlSystem.h"
#include "qxLevel.h"

namespace conformdisplaytest {

// Shows one unmatched element through conform_showUnmatched and checks what the test host
// recorded: message boxes, message centre events, drawings, highlights and running timers. The
// fixture builds a new design file for each test with a long line on a switched-off level, a short
// line and a zero-length one. Answers to message boxes have to be queued before the call that
// asks. A flash moves on only when a test advances the host's clock. The shown element and the
// timer handle live in gSettings, so TearDown ends the display before it closes the file.
const MdlResourceTable   kResources = {conformDialog_resources, conformDialog_resourceCount};
constexpr int            kView = 0;
// The zoom threshold in UORs. The 5000-UOR line is above it; the 50-UOR line, the point and the
// reference's line at 500 are below it.
constexpr double         kMinimum = 1000;

// Builds the line in memory only. Callers add it to a model first and then read its ID from the
// same element.
MSElement line(double x0, double y0, double x1, double y1, LevelId level)
{
    MSElement el;
    DPoint3d  pts[2] = {{x0, y0, 0}, {x1, y1, 0}};
    mdlLine_create(&el, nullptr, pts);
    if (level)   // else the default level
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return el;
}

// Returns what was posted since the last clearEvents, so a test that counts messages clears the
// events first.
std::vector<hostTesting::HostEvent> centreMessages()
{
    std::vector<hostTesting::HostEvent> out;
    for (const auto& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::MessageCentre)
            out.push_back(e);
    return out;
}

class Display : public ::testing::Test
{
public:
    // Attached once and shared by the tests of this suite; the null check in SetUpTestSuite keeps
    // a repeated run from attaching it again.
    static inline MdlDescP app = nullptr;
    // Holds the design files. TearDown closes the active file before this member is destroyed.
    qmtest::TempFolder     temp;
    DgnFileP               file = nullptr;
    DgnModelRefP           model = nullptr;
    LevelId                hiddenLevel = 0;
    UInt64                 bigId = 0, smallId = 0, pointId = 0;
    // The display is asked for by element ID, but selection, reading and deletion take a file
    // position, so the big line keeps both.
    UInt32                 bigPos = 0;
    DICTIONARY_SETTINGS_CONFORM savedConform{};

    static void SetUpTestSuite()
    {
        if (!app)
            app = hostTesting::attachApplication(L"CONFORMDISPLAYTEST", &kResources);
    }

    void SetUp() override
    {
        // Copied before the changes further down, because gSettings is global and outlives the
        // test.
        savedConform = gSettings.dialog.conform;
        hostTesting::setCurrentApplication(app);
        // Starts the clock at a fixed tick, so that advanceClock alone decides how many flash
        // periods pass. TearDown gives the real clock back.
        hostTesting::setTicks(0);
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        hostTesting::clearSelection();
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "show.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"KERB", 10, &hiddenLevel));
        // Switched off in the one view the tests show elements in, which is what brings up the
        // level question for the big line.
        ASSERT_EQ(SUCCESS, mdlView_setLevelDisplay(model, kView, hiddenLevel, false));
        MSElement el = line(0, 0, 5000, 0, hiddenLevel);
        bigPos = mdlElement_add(&el);
        bigId = mdlElement_getID(&el);
        // Sides of 30 and 40 give a length of 50 UORs, on the default level, which is not switched
        // off.
        el = line(0, 0, 30, 40, 0);
        mdlElement_add(&el);
        smallId = mdlElement_getID(&el);
        // Both ends coincide, so the range is zero.
        el = line(7, 7, 7, 7, 0);
        mdlElement_add(&el);
        pointId = mdlElement_getID(&el);
        // Zero means that no timer runs; the flash tests expect the handle to return to it.
        gSettings.dialog.conform.iTimerHandle = 0;
        gSettings.dialog.conform.bFlash = true;
        gSettings.dialog.conform.bSelect = true;
        gSettings.conformRun.position = ConformPositionS{};
    }

    void TearDown() override
    {
        // Comes before the file is closed, so that no flash timer is left to draw an element of a
        // closed model.
        conform_stop(true);
        if (MSDialog* db = mdlDialog_find(CONFORM_DIALOG_ID, nullptr))
            mdlDialog_closeCommandQueue(db);
        mdlSystem_closeDesignFile();
        hostTesting::clearAnswers();
        hostTesting::useRealClock();
        // Comes after the stop and the closing of the dialog, so nothing they write to these
        // settings reaches the next test.
        gSettings.dialog.conform = savedConform;
    }

    // A flashes value of 0 asks for no flash, -1 for an endless one and a positive number for that
    // many blinks. The handle of a started timer is written through timer, which may be null when
    // there is no flash.
    void show(UInt64 id, int flashes, int* timer, bool zoom = true)
    {
        conform_showUnmatched(id, model, nullptr, zoom, 0.5, kMinimum, kView, true, true, flashes, timer, 0,
                              CONFORM_DIALOG_ID);
    }
};

TEST_F(Display, SwitchedOffLevelIsAskedAboutAndYesTurnsItOn)
{
    // 7 is the No button and 6 is Yes.
    for (int answer : {7, 6})
    {
        SCOPED_TRACE(answer);
        // Switched off again on each pass, so the question does not depend on the answer given
        // before.
        mdlView_setLevelDisplay(model, kView, hiddenLevel, false);
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        hostTesting::pushAnswer(answer);
        show(bigId, 0, nullptr);
        // Stops the test here if there is no box, since the next lines index the first one.
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_EQ(-121, hostTesting::messageBoxes()[0].id);
        EXPECT_EQ(L"The element is on level 'KERB', which is not currently displayed.\n\n"
                  L"Do you wish to turn this level on?",
                  hostTesting::messageBoxes()[0].text);
        EXPECT_EQ(answer == 6, qxLevel_isLevelDisplayed(model, kView, hiddenLevel));
        // zoomed either way: a big element posts no threshold message, and is selected and highlighted
        EXPECT_TRUE(centreMessages().empty());
        EXPECT_TRUE(mdlSelect_isElementSelected(bigPos, model));
        ASSERT_FALSE(hostTesting::hilitedElements().empty());
        conform_stop(true);
    }
    // a level on asks nothing
    hostTesting::clearMessageBoxes();
    show(smallId, 0, nullptr, false);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(Display, ElementsBelowTheMinimumRangePostTheThresholdMessage)
{
    struct Case
    {
        const char*  name;
        // A pointer to member, resolved against this fixture when the loop calls show.
        UInt64       Display::*id;
        std::wstring detail;
    };
    const Case cases[] = {
        {"3-4-5 line of 50 UORs", &Display::smallId,
         L"The currently located element has a range of 50 UORs, which is smaller than the Quillmarsh's current "
         L"minimum zoom threshold (1000 UORs). To see the element closer, decrease the minimum zoom threshold in "
         L"the Display Options window."},
        {"a point", &Display::pointId, L"The current element has zero size."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the single message expected below belongs to this element
        // alone.
        hostTesting::clearEvents();
        show(this->*c.id, 0, nullptr);
        auto messages = centreMessages();
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ(OUTPUTMESSAGE_PRIORITY_Warning, static_cast<int>(messages[0].number));
        EXPECT_EQ(OUTPUTMESSAGE_ALERT_Balloon, messages[0].value);
        EXPECT_EQ(L"Element is at the minimum zoom threshhold.", messages[0].text);
        EXPECT_EQ(c.detail, messages[0].detail);
        conform_stop(true);
    }
}

TEST_F(Display, AReferencesElementIsWindowedAtItsSizeInTheParent)
{
    // the 50-UOR line of a reference attached at scale 10 measures 500 UORs where it shows
    DgnFileP refFile = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&refFile, (temp.path() / "ref.dgn").wstring().c_str(), false));
    DgnModelRefP refRoot = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&refRoot, refFile, 0));
    MSElement el = line(0, 0, 30, 40, 0);
    ASSERT_NE(0u, mdlElement_addByModelRef(&el, refRoot));
    const UInt64 refLineId = mdlElement_getID(&el);
    // Saved before it is freed, because the attachment below finds the file by name in the folder
    // of the active design file.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(refFile));
    mdlDgnFileObj_free(&refFile);
    DgnModelRefP ref = nullptr;
    ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, model, L"ref.dgn", nullptr, L"Ref", nullptr, 10.0, 0));

    hostTesting::clearEvents();
    conform_showUnmatched(refLineId, ref, nullptr, true, 0.5, kMinimum, kView, false, false, 0, nullptr, 0,
                          CONFORM_DIALOG_ID);
    auto messages = centreMessages();
    ASSERT_EQ(1u, messages.size());
    // 50 UORs at scale 10 give 500, still under the threshold of 1000, so the message is posted. A
    // text with 50 would mean that the attachment's scale was left out.
    EXPECT_NE(std::wstring::npos, messages[0].detail.find(L"has a range of 500 UORs")) << messages[0].detail;
}

TEST_F(Display, EndlessFlashLastsWhileTheDialogIsOpen)
{
    // Opened before the display, since an endless flash ends once this dialog is gone.
    ASSERT_NE(nullptr, mdlDialog_open(0, CONFORM_DIALOG_ID));
    hostTesting::pushAnswer(6);
    show(smallId, -1, &gSettings.dialog.conform.iTimerHandle);
    ASSERT_GT(gSettings.dialog.conform.iTimerHandle, 0);
    EXPECT_EQ(smallId, gSettings.conformRun.position.unmatchedElementId);

    // Drops anything drawn by show itself, so the ten drawings counted below come from ten timer
    // periods.
    hostTesting::clearElementDrawings();
    hostTesting::advanceClock(CONFORM_FLASH_PERIOD * 10);
    EXPECT_EQ(1u, hostTesting::runningTimers());
    const auto& drawn = hostTesting::elementDisplays();
    ASSERT_EQ(10u, drawn.size());
    EXPECT_EQ(DRAW_MODE_Hilite, drawn[0].drawMode);
    EXPECT_EQ(DRAW_MODE_Normal, drawn[1].drawMode);   // it blinks
    // Still -1 after ten periods: an endless flash does not count down.
    EXPECT_EQ(-1, gSettings.dialog.tools.display.FlashTimes);

    mdlDialog_closeCommandQueue(mdlDialog_find(CONFORM_DIALOG_ID, nullptr));
    // The checks follow one period after the closing, which gives the timer a tick at which to
    // find the dialog gone.
    hostTesting::advanceClock(CONFORM_FLASH_PERIOD);
    EXPECT_EQ(0u, hostTesting::runningTimers());
    EXPECT_EQ(0, gSettings.dialog.conform.iTimerHandle);
    EXPECT_EQ(0u, gSettings.conformRun.position.unmatchedFilePos);
    EXPECT_TRUE(hostTesting::hilitedElements().empty());
}

TEST_F(Display, CountedFlashStopsByItself)
{
    show(smallId, 3, &gSettings.dialog.conform.iTimerHandle);
    hostTesting::clearElementDrawings();
    // Ten periods are more than three blinks need, so a timer that failed to stop would show up as
    // extra drawings. No dialog is open here: a counted flash does not depend on it.
    hostTesting::advanceClock(CONFORM_FLASH_PERIOD * 10);
    // three blinks, then the cancelled timer draws it plainly
    ASSERT_EQ(4u, hostTesting::elementDisplays().size());
    EXPECT_EQ(DRAW_MODE_Normal, hostTesting::elementDisplays().back().drawMode);
    EXPECT_EQ(0u, hostTesting::runningTimers());
    // the stop stays shown until the run moves on
    EXPECT_EQ(smallId, gSettings.conformRun.position.unmatchedElementId);
}

TEST_F(Display, ElementDeletedWhileFlashingEndsTheDisplay)
{
    ASSERT_NE(nullptr, mdlDialog_open(0, CONFORM_DIALOG_ID));
    // The big line lies on the switched-off level, so showing it asks the question, and this
    // answers Yes.
    hostTesting::pushAnswer(6);
    show(bigId, -1, &gSettings.dialog.conform.iTimerHandle);
    MSElement el;
    // The deletion takes the element as well as its position, so it is read first.
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model, bigPos));
    ASSERT_EQ(SUCCESS, mdlElement_undoableDelete(&el, bigPos, true));
    hostTesting::advanceClock(CONFORM_FLASH_PERIOD * 3);
    MSDialog*   db = mdlDialog_find(CONFORM_DIALOG_ID, nullptr);
    DialogItem* text = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, CONFORMDIALOG_ITEM_Message, 0);
    MSWChar     shown[256] = L"";
    // 255 leaves room for the terminating null in the buffer of 256.
    mdlDialog_itemGetValue(nullptr, nullptr, shown, db, text->itemIndex, 255);
    EXPECT_STREQ(L"Invalid feature has been modified or removed. Press <Next> to continue.", shown);
    EXPECT_EQ(0u, hostTesting::runningTimers());
    EXPECT_EQ(0u, gSettings.conformRun.position.unmatchedElementId);
    EXPECT_EQ(nullptr, gSettings.conformRun.position.unmatchedModel);
}

TEST_F(Display, ClearingTheDisplayUndoesSelectionHighlightAndTimer)
{
    hostTesting::pushAnswer(6);
    show(bigId, -1, &gSettings.dialog.conform.iTimerHandle);
    ASSERT_TRUE(mdlSelect_isElementSelected(bigPos, model));
    ASSERT_EQ(1u, hostTesting::runningTimers());
    // Takes effect at once: the checks below follow without advancing the clock.
    conform_clearDisplay();
    EXPECT_FALSE(mdlSelect_isElementSelected(bigPos, model));
    EXPECT_TRUE(hostTesting::hilitedElements().empty());
    EXPECT_EQ(0u, hostTesting::runningTimers());
    EXPECT_EQ(0u, gSettings.conformRun.position.unmatchedFilePos);
    // the element gone: nothing is shown and no timer starts
    show(987654321, -1, &gSettings.dialog.conform.iTimerHandle);
    // The same flash arguments started a timer for the big line above, so the unknown ID alone
    // accounts for the zero.
    EXPECT_EQ(0u, hostTesting::runningTimers());
}

} // namespace conformdisplaytest
