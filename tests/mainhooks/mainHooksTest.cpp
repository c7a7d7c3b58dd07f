// The host's event callbacks: what an element write checks against the drafting feature,
// and how design-file, model, reference, fence, workspace and change-track events change
// the product's state and what they queue.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "qxData.h"
#include "draftState.h"
#include "featureTypes.h"
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "host/testingCallbacks.h"
#include "host/testingScan.h"
#include "log/logFixture.h"
#include "mainHooks.h"
#include "reportFile.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCallbacks.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "qxParams.h"
#include "watermark.h"
#include "common/forestFixture.h"
#include "common/itemMessage.h"
#include "certify.h"
#include "comSymbWriteTags.h"
#include "mdlLinkage.h"
#include "mdlText.h"
#include "mdlCell.h"
#include "mdlColorTable.h"
#include "comSymbMatchScore.h"
#include "conformDialog.h"
#include "conformEngine.h"
#include "dgnData.h"
#include "mdlFence.h"
#include "qxDialogMsgBox.h"
#include "watermarkRead.h"
#include "dialog.h"
#include "mdlLevel.h"
#include "toolsFence.h"
#include "wmwrite/wmwriteFixture.h"

namespace mainhooks_test {

// Feeds host events to the product's callbacks, by calling them directly or by registering them
// and firing the event, then checks what the host recorded: queued commands, key-ins, message
// boxes and message centre entries. MainHooks resets the shared settings and drafting state before
// each test, and its derived fixtures add a feature tree, watermarks, the library prompt or border
// sheets. Recorded events pile up until cleared, so loops over cases clear them before firing the
// next event. These constants are the command numbers as they appear in the queue.
constexpr UInt64 kFenceToggle = 0x030B000000000000ULL;
constexpr UInt64 kSaveScale = 0x03111C0100000000ULL;
constexpr UInt64 kDeleteScale = 0x03111C0200000000ULL;
constexpr UInt64 kConnect = 0x0314010000000000ULL;
constexpr UInt64 kDisconnect = 0x0314020000000000ULL;
constexpr UInt64 kAutoLogin = 0x0314090000000000ULL;
constexpr UInt64 kColourTableCheck = 0x03181A0000000000ULL;
constexpr UInt64 kScaleSettings = 0x0319030000000000ULL;
constexpr UInt64 kUpdateWatermarks = 0x031E080000000000ULL;

// Keeps the order in which the commands were queued, so comparing the result with a vector checks
// the order and also that no further command was queued.
std::vector<UInt64> queued()
{
    std::vector<UInt64> numbers;
    for (const hostTesting::HostEvent& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::CommandQueued)
            numbers.push_back(e.number);
    return numbers;
}

// The pointers lead into the host's own event list: use them before the list is cleared or grows.
std::vector<const hostTesting::HostEvent*> messageCentre()
{
    std::vector<const hostTesting::HostEvent*> out;
    for (const hostTesting::HostEvent& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::MessageCentre)
            out.push_back(&e);
    return out;
}

/* An active drawing, a log folder, the product's state as a start-up leaves it and no
   callback registered unless a test registers one. */
class MainHooks : public dgntest::DgnFixture, protected qmlog::LogFolder
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        openLogFolder();
        hostTesting::resetActiveParams();
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        std::memcpy(gSettings.supportedElementTypes, gDefaultSupportedElementTypes,
                    sizeof gSettings.supportedElementTypes);
        // Two separate settings describe the same thing from opposite sides. A test that changes
        // the mode has to set both, or the callbacks see a contradictory session.
        gSettings.graphicsMode = 1;
        gSettings.iNonGraphical = 0;
        gSettings.dialog.tools.drawingScale = DICTIONARY_SETTINGS_DRAWINGSCALE{};
        gSettings.dialog.draft.iActiveFeatureID = 0;
        gSettings.dialog.report.bGenerating = false;
        draft_state = {};
        draft_lastElement = {};
        // Both blocks live outside the fixture, and a test may leave one on: closing a file, for
        // example, ends with hook updates blocked. Left on, it would keep a later model change
        // from queueing its watermark update.
        mainHooks_setBlockUpdateWatermarksFromHooks(false);
        watermark_unblockWatermarkUpdateAll();
    }

    void TearDown() override
    {
        // These settings point at things that belong to the test, such as forest.head, a local
        // array of table names or the sheets member. They are cleared so that no later code
        // follows them once the test object is gone.
        gSettings.featureForest = nullptr;
        gSettings.config.cBorderSheetsP = nullptr;
        gSettings.config.cColourTablesP = nullptr;
        gSettings.login.bDatabaseConnected = false;
        hostTesting::resetActiveParams();
        closeLogFolder();
        DgnFixture::TearDown();
    }

    std::string elementLog() const { return qmlog::readFile(folder / "mainHooks_elmDSPWritten.log"); }
};

/* ---- element written ---- */

class ElementWritten : public MainHooks
{
protected:
    foresttest::Forest forest;
    // The feature being drafted in these tests. It requires colour 3, and a test makes it active
    // by putting its iId in iActiveFeatureID, where 0 means no feature.
    foresttest::Feature* kerb = nullptr;

    void SetUp() override
    {
        MainHooks::SetUp();
        foresttest::Feature* table = forest.table("Roads");
        kerb = foresttest::Forest::add(table, "Kerb");
        kerb->dialog.checks.iColour = 1;
        kerb->dialog.required.iColour = 3;
        featureDefaults_setElmTypeMask(&kerb->dialog, QXFEATURE_TYPE_Linear, false);
        // Ids are assigned over the finished tree, so this has to follow the last add. A test that
        // adds another feature must renumber again before it uses that feature's iId.
        forest.renumber();
        gSettings.featureForest = forest.head;
        // The callback's log file is how the tests see which branch was taken; at level 1 it is
        // not written.
        gSettings.log.iDebugLevel = 2;
    }

    /* A line of the colour appended as a drafting command would: the callback's result and
       the descriptor it handed back. */
    int appendLine(UInt32 colour, int type = LINE_ELM)
    {
        MSElement el;
        DPoint3d pts[2] = {{0, 0, 0}, {10, 0, 0}};
        EXPECT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
        mdlElement_setSymbology(&el, &colour, nullptr, nullptr);
        // Only the type field changes and the rest remains a line. Besides LINE_ELM this suits
        // types that the callback sets aside by their number, such as 34 and 96.
        el.ehdr.type = type;
        MSElementDescr* dscr = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&dscr, nullptr, &el));
        MSElementDescr* out = nullptr;
        int result = mainHooks_elmDSPWritten(ELMDSCR_TO_FILE_APPEND, model3d, 0, dscr, nullptr, &out);
        // The caller frees both descriptors: the one passed in stays its own, and one handed back
        // is a separate copy.
        mdlElmdscr_freeAll(&dscr);
        mdlElmdscr_freeAll(&out);
        return result;
    }
};

// A mismatch can come from two sides, the active settings or the element just drawn. Either one
// clears the active feature and the pending verification. Only the element mismatch is reported
// for this feature, as it neither writes attributes nor forces cell symbology.
TEST_F(ElementWritten, DraftedElementsAreCheckedAgainstTheActiveFeature)
{
    struct Case
    {
        const char* name;
        bool        featureActive;
        // The feature requires colour 3, so (3, 3) keeps it active, (3, 5) fails on the line and
        // (7, 3) fails on the active settings.
        UInt32      activeColour, lineColour;
        int         type;
        const char* logged;        // in the diagnostic log, or null
        const wchar_t* detail;     // the start of the cancelled-drafting detail, or null
        bool        stillActive;
    } cases[] = {
        {"no drafting feature", false, 3, 3, LINE_ELM, nullptr, nullptr, false},
        {"settings and line match", true, 3, 3, LINE_ELM, "Active feature matches added element", nullptr, true},
        {"the line differs", true, 3, 5, LINE_ELM, "Active feature does not match added element",
         L"Drafting of feature 'Kerb' cancelled due to differences between the added element symbology and the "
         L"required symbology of this feature. The differences are:\n",
         false},
        // reported only for features that write attributes or force cell symbology
        {"the active settings differ", true, 7, 3, LINE_ELM, "Disabling active feature", nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this the searches below could match text logged for the previous case.
        std::filesystem::remove(folder / "mainHooks_elmDSPWritten.log");
        hostTesting::clearEvents();
        gSettings.dialog.draft.iActiveFeatureID = c.featureActive ? kerb->iId : 0;
        draft_state.verifyNextElement = true;
        ASSERT_EQ(0, qxParams_setActiveUInteger(c.activeColour, ACTIVEPARAM_COLOR));

        // The element is written in all four cases: a mismatch ends the drafting of the feature
        // but does not refuse the write.
        EXPECT_EQ(ELMDSCR_TO_FILE_PROCEED, appendLine(c.lineColour, c.type));

        std::string log = elementLog();
        EXPECT_NE(std::string::npos, log.find("Hook processing complete.")) << log;
        if (!c.featureActive)
        {
            EXPECT_EQ(std::string::npos, log.find("active drafting feature")) << log;
        }
        if (c.logged)
        {
            EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
        }
        auto messages = messageCentre();
        if (c.detail)
        {
            ASSERT_EQ(1u, messages.size());
            EXPECT_EQ(L"Drafting of feature 'Kerb' cancelled", messages[0]->text);
            // rfind with position 0 can match only at the start, so this is a starts-with test on
            // the detail text.
            EXPECT_EQ(0u, messages[0]->detail.rfind(c.detail, 0)) << hostTesting::toUtf8(messages[0]->detail);
            EXPECT_GT(messages[0]->detail.size(), std::wcslen(c.detail));   // the differences follow
        }
        else
            EXPECT_TRUE(messages.empty());
        EXPECT_EQ(c.stillActive, gSettings.dialog.draft.iActiveFeatureID == kerb->iId);
        // The flag was set before the call. It goes together with the feature on a mismatch and
        // survives a match, because verifyOnce is not set here.
        if (c.featureActive)
        {
            EXPECT_EQ(c.stillActive, draft_state.verifyNextElement);
        }
    }
}


// The feature's name is an 8-bit field in Windows-1252: the message names it whole.
TEST_F(ElementWritten, TheCancelledDraftingMessageNamesAFeatureOutsideAscii)
{
    // The second literal is split after \xdf because a hex escape takes in every hex digit that
    // follows, and the "e" would otherwise become part of it.
    for (const char* name : {"R\xe9seau", "Gr\xf6\xdf" "e Kerb"})
    {
        SCOPED_TRACE(name);
        std::snprintf(kerb->dialog.cNameA, sizeof kerb->dialog.cNameA, "%s", name);
        WChar wide[64];
        // The expected name is converted explicitly as Windows-1252, so the byte E9 has to arrive
        // in the message as the single character U+00E9.
        qxData_wideFromCp1252Field(wide, 64, name, std::strlen(name));
        hostTesting::clearEvents();
        gSettings.dialog.draft.iActiveFeatureID = kerb->iId;
        draft_state.verifyNextElement = true;
        ASSERT_EQ(0, qxParams_setActiveUInteger(3, ACTIVEPARAM_COLOR));
        // Colour 5 against the required 3 is what makes the callback cancel the drafting and name
        // the feature.
        EXPECT_EQ(ELMDSCR_TO_FILE_PROCEED, appendLine(5, LINE_ELM));
        auto messages = messageCentre();
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ(L"Drafting of feature '" + std::wstring(wide) + L"' cancelled", messages[0]->text);
    }
}

TEST_F(ElementWritten, TableElementsNeverRunTheWaitCommand)
{
    struct Case
    {
        int         type;
        const char* logged;
        bool        waitCommand;
    } cases[] = {
        {LINE_ELM, "Quillmarsh Drafting wait command is active", true},
        {SHAREDCELL_DEF_ELM, "Ignoring append of element type 34 on level", false},
        {96, "Ignoring append of element type 96 on level", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        std::filesystem::remove(folder / "mainHooks_elmDSPWritten.log");
        // Pending work is what brings a line into the wait command branch, even with no feature
        // active. It is set again for each type, so its absence from the log for 34 and 96 comes
        // from the type alone.
        draft_state.postPlacePending = true;
        EXPECT_EQ(ELMDSCR_TO_FILE_PROCEED, appendLine(3, c.type));
        std::string log = elementLog();
        EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
        EXPECT_EQ(c.waitCommand, log.find("wait command") != std::string::npos) << log;
    }
}

// On a reset the active settings are compared with the feature before anything is sent. If they
// still match, the post-place key-in goes first and the on-reset key-in second. If they don't, the
// feature is switched off and neither is sent.
TEST_F(ElementWritten, AResetRunsThePendingActionsOfTheActiveFeature)
{
    kerb->dialog.checks.iPostPlace = 1;
    kerb->dialog.iPostPlaceMode = QXFEATURE_POSTPLACE_Keyin;
    std::strcpy(kerb->dialog.cPostPlaceA, "PLACE AFTER");
    kerb->dialog.checks.iOnReset = 1;
    kerb->dialog.iOnResetMode = QXFEATURE_POSTPLACE_Keyin;
    std::strcpy(kerb->dialog.cOnResetA, "ON RESET");
    struct Case
    {
        const char*               name;
        int                       input;
        // The feature requires colour 3, so 7 plays a user who changed the active colour after
        // placing the element.
        UInt32                    activeColour;
        bool                      postPlace, onReset;
        std::vector<std::wstring> sent;
        bool                      stillActive, onResetLeft;
    } cases[] = {
        {"both pending", INPUTQ_RESET, 3, true, true, {L"PLACE AFTER", L"ON RESET"}, true, false},
        {"on-reset only", INPUTQ_RESET, 3, false, true, {L"ON RESET"}, true, false},
        // the feature is switched off before its on-reset action is reached
        {"settings changed since", INPUTQ_RESET, 7, true, true, {}, false, true},
        {"not a reset", INPUTQ_RESET + 1, 3, true, true, {}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostTesting::clearEvents();
        gSettings.dialog.draft.iActiveFeatureID = kerb->iId;
        draft_state.postPlacePending = c.postPlace;
        draft_state.onResetPending = c.onReset;
        ASSERT_EQ(0, qxParams_setActiveUInteger(c.activeColour, ACTIVEPARAM_COLOR));

        Inputq_element reset{};
        reset.hdrType = c.input;
        EXPECT_EQ(0, mainHooks_monitorFunc(&reset));

        std::vector<std::wstring> sent;
        // Collected in the order sent, so the comparison also proves that post-place comes before
        // on-reset.
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::KeyinSent)
                sent.push_back(e.text);
        EXPECT_EQ(c.sent, sent);
        EXPECT_EQ(c.stillActive, gSettings.dialog.draft.iActiveFeatureID == kerb->iId);
        // A reset uses up the post-place flag even when changed settings kept its key-in from
        // being sent; another input leaves the flag as it was.
        EXPECT_EQ(c.input != INPUTQ_RESET && c.postPlace, draft_state.postPlacePending);
        // The on-reset flag behaves differently: it stays set when the feature is switched off
        // first, as in the case with colour 7.
        EXPECT_EQ(c.onResetLeft, draft_state.onResetPending);
    }
}

TEST_F(ElementWritten, BelowDebugLevelTwoNothingIsLogged)
{
    gSettings.log.iDebugLevel = 1;
    gSettings.dialog.draft.iActiveFeatureID = kerb->iId;
    draft_state.verifyNextElement = true;
    ASSERT_EQ(0, qxParams_setActiveUInteger(3, ACTIVEPARAM_COLOR));
    EXPECT_EQ(ELMDSCR_TO_FILE_PROCEED, appendLine(3));
    // The same append at level 2 leaves a log, so the missing file shows that the level stops the
    // logging and not the processing, which still returned its normal result.
    EXPECT_FALSE(std::filesystem::exists(folder / "mainHooks_elmDSPWritten.log"));
}

/* A feature that requires a user-data linkage: the drafted element is handed back to the
   host with the linkage written on a copy. */
class DraftedAttributes : public ElementWritten
{
protected:
    static constexpr UInt16 kId = 0x2222;
    // Kept as a member so that a test can examine the descriptor after append() has returned. The
    // next append() or TearDown frees it.
    MSElementDescr* out = nullptr;

    void SetUp() override
    {
        ElementWritten::SetUp();
        kerb->dialog.checks.iUserData = 1;
        kerb->dialog.checks.iUserDataContents = 1;
        kerb->dialog.required.iAttributeId = kId;
        kerb->dialog.required.iUserDataLength = 4;
        // Four bytes without a terminator: the length is given by iUserDataLength, so the two must
        // be changed together.
        std::memcpy(kerb->dialog.required.cUserData, "KERB", 4);
        gSettings.dialog.draft.iActiveFeatureID = kerb->iId;
        draft_state.verifyNextElement = true;
        ASSERT_EQ(0, qxParams_setActiveUInteger(3, ACTIVEPARAM_COLOR));
    }

    void TearDown() override
    {
        mdlElmdscr_freeAll(&out);
        ElementWritten::TearDown();
    }

    int append(UInt32 colour, bool withLinkage)
    {
        MSElement el;
        DPoint3d pts[2] = {{0, 0, 0}, {10, 0, 0}};
        EXPECT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
        mdlElement_setSymbology(&el, &colour, nullptr, nullptr);
        MSElementDescr* dscr = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&dscr, nullptr, &el));
        if (withLinkage)
        {
            // The linkage is written with the product's own writer from the feature's own
            // settings, so a line prepared this way already carries what the feature requires.
            EXPECT_EQ(0, comSymb_writeAttribsToElmDSP(&kerb->dialog, &dscr, true));
        }
        // The callback is about to be given this pointer again; a descriptor left from an earlier
        // call would be lost.
        mdlElmdscr_freeAll(&out);
        int result = mainHooks_elmDSPWritten(ELMDSCR_TO_FILE_APPEND, model3d, 0, dscr, nullptr, &out);
        mdlElmdscr_freeAll(&dscr);
        return result;
    }
};

// The line matches the feature in colour but lacks the linkage, so the callback duplicates it,
// adds the linkage to the duplicate and returns ELMDSCR_TO_FILE_USE_OUT. That result tells the
// host to write the descriptor in out instead of the one it passed.
TEST_F(DraftedAttributes, TheRequiredLinkageIsWrittenOnACopyOnce)
{
    // Limits the verification to one element: after this write verifyNextElement is off while the
    // feature itself stays active, unlike a mismatch, which drops both.
    draft_state.verifyOnce = true;
    ASSERT_EQ(ELMDSCR_TO_FILE_USE_OUT, append(3, false));
    ASSERT_NE(nullptr, out);
    const LinkageHeader* h = mdlLinkage_find(&out->el, kId);
    ASSERT_NE(nullptr, h);
    // The contents follow the linkage header directly, so h + 1 is their first byte.
    EXPECT_EQ(0, std::memcmp(h + 1, "KERB", 4));
    std::string log = elementLog();
    for (const char* step : {"Active feature has required attribute data", "Attempting to add attributes to element",
                             "Element duplicated successfully", "Attributes added successfully"})
        EXPECT_NE(std::string::npos, log.find(step)) << step << "\n" << log;
    EXPECT_FALSE(draft_state.verifyNextElement);   // the one-shot verification is used up
    EXPECT_EQ(kerb->iId, gSettings.dialog.draft.iActiveFeatureID);
    EXPECT_TRUE(messageCentre().empty());
}

TEST_F(DraftedAttributes, NothingIsWrittenWhereTheLinkageCannotOrNeedNotBe)
{
    struct Case
    {
        const char* name;
        int         matchMode;
        bool        carriesLinkage;
        // False in both rows, for different reasons: the first line already has the linkage, and
        // for the second the feature gives only the start of the contents, which isn't enough to
        // write them.
        bool        attempted;
    } cases[] = {
        {"already carried", QXSYMB_USERDATA_EQUALS, true, false},
        {"only a pattern of the contents", QXSYMB_USERDATA_STARTSWITH, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder / "mainHooks_elmDSPWritten.log");
        kerb->dialog.required.iUserDataMatchMode = c.matchMode;
        draft_state.verifyNextElement = true;
        EXPECT_EQ(ELMDSCR_TO_FILE_PROCEED, append(3, c.carriesLinkage));
        // Nothing was copied, so the host goes on with its own descriptor.
        EXPECT_EQ(nullptr, out);
        std::string log = elementLog();
        EXPECT_NE(std::string::npos, log.find("Active feature has required attribute data")) << log;
        EXPECT_EQ(c.attempted, log.find("Attempting to add attributes") != std::string::npos) << log;
        // An element without a linkage that can't be written does not count as a mismatch; the
        // feature stays active for the next element.
        EXPECT_EQ(kerb->iId, gSettings.dialog.draft.iActiveFeatureID);
    }
}

// This feature writes attributes, so a change of the active settings is reported here, whereas the
// plain colour feature is switched off without a message.
TEST_F(DraftedAttributes, DifferingActiveSettingsAreReportedBeforeTheFeatureIsSwitchedOff)
{
    ASSERT_EQ(0, qxParams_setActiveUInteger(7, ACTIVEPARAM_COLOR));
    // The line has colour 7 like the active setting, so both differ from the required 3. One
    // message appears, and it speaks of the active symbology. No linkage is added either, since
    // out stays null.
    EXPECT_EQ(ELMDSCR_TO_FILE_PROCEED, append(7, false));
    EXPECT_EQ(nullptr, out);
    auto messages = messageCentre();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(L"Drafting of feature 'Kerb' cancelled", messages[0]->text);
    const std::wstring detail = L"Drafting of feature 'Kerb' cancelled due to differences between the active "
                                L"symbology and the required symbology for this feature. The differences are:\n";
    EXPECT_EQ(0u, messages[0]->detail.rfind(detail, 0)) << hostTesting::toUtf8(messages[0]->detail);
    EXPECT_GT(messages[0]->detail.size(), detail.size());
    std::string log = elementLog();
    EXPECT_NE(std::string::npos, log.find("Active settings does not match active feature")) << log;
    EXPECT_NE(std::string::npos, log.find("Disabling active feature")) << log;
    EXPECT_EQ(0, gSettings.dialog.draft.iActiveFeatureID);
}

/* The utility module's typed cell places a type text beside the cell; that text is neither
   checked nor allowed to switch the feature off. */
TEST_F(ElementWritten, TheTypeTextOfATypedCellFeatureIsLeftAlone)
{
    foresttest::Feature* pole = foresttest::Forest::add(forest.head, "Pole");
    pole->dialog.iType = QXFEATURE_TYPE_Cell;
    pole->dialog.iCellKind = QXFEATURE_CELLKIND_Typed;
    pole->dialog.checks.iColour = 1;
    pole->dialog.required.iColour = 3;
    // The new feature needs its id before it can be made active, and renumbering covers the whole
    // tree again.
    forest.renumber();
    gSettings.dialog.draft.iActiveFeatureID = pole->iId;
    draft_state.verifyNextElement = true;
    draft_state.postPlacePending = true;
    ASSERT_EQ(0, qxParams_setActiveUInteger(7, ACTIVEPARAM_COLOR));   // no longer the feature's settings

    MSElement el;
    TextSizeParam size{1000, 1000, 0, {}};
    TextParamWide params{};
    DPoint3d at{0, 0, 0};
    // The element is a text, not the cell that the feature asks for, so an ordinary check would
    // find both the type and the colour wrong.
    ASSERT_EQ(SUCCESS, mdlText_create(&el, nullptr, L"T12", &at, nullptr, &size, &params, nullptr, model3d));
    MSElementDescr* dscr = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&dscr, nullptr, &el));
    MSElementDescr* out = nullptr;
    EXPECT_EQ(ELMDSCR_TO_FILE_PROCEED, mainHooks_elmDSPWritten(ELMDSCR_TO_FILE_APPEND, model3d, 0, dscr, nullptr, &out));
    mdlElmdscr_freeAll(&dscr);
    EXPECT_EQ(nullptr, out);

    std::string log = elementLog();
    EXPECT_NE(std::string::npos, log.find("active drafting feature name 'Pole'")) << log;
    // The capital letter matters: the line expected next contains "active settings" in lower case,
    // while the report of a mismatch starts with "Active settings".
    EXPECT_EQ(std::string::npos, log.find("Active settings")) << log;
    EXPECT_NE(std::string::npos, log.find("ZRT Type text is ignored even though active settings are incorrect")) << log;
    // Colour 7 would have switched an ordinary feature off. Here it must stay, or placing the type
    // text would end the drafting of the cell it belongs to.
    EXPECT_EQ(pole->iId, gSettings.dialog.draft.iActiveFeatureID);
    EXPECT_TRUE(messageCentre().empty());
}

/* ---- watermarks ---- */

constexpr UInt64 kCancelWrite = 0x010B000000000000ULL;
constexpr UInt64 kFindValidWatermarks = 0x0311130000000000ULL;

/* Two valid certification watermarks in the active model, found as the queued command
   finds them, with instant invalidation on. */
class Watermarked : public MainHooks
{
protected:
    void SetUp() override
    {
        MainHooks::SetUp();
        gSettings.log.iDebugLevel = 2;
        placeWatermarks();
        gSettings.config.bWatermarksInstantInvalidate = 1;
    }
    /* two more valid watermarks (references and design settings checked), found */
    void placeWatermarks()
    {
        // Placing a watermark does not make it a watched one: the search that follows fills
        // watermark_active and sets the count.
        for (int i = 0; i < 2; ++i)
            wmtest::placeCertified();
        ASSERT_EQ(0, watermarkRead_findValidWatermarks());
        // Exactly 2 on a repeated call as well. Watermarks rejected by an earlier case are still
        // in the file as crossed cells, but the search no longer counts them as valid.
        ASSERT_EQ(2, watermark_numActive);
    }
    void TearDown() override
    {
        // The watermark list is global and would still name positions in this test's file, so the
        // option and the count are reset before the file goes.
        gSettings.config.bWatermarksInstantInvalidate = 0;
        watermark_numActive = 0;
        MainHooks::TearDown();
    }

    /* an element of the type (a line's bytes) written by the action; the callback's result */
    int write(int action, int type, LevelId level = 3, bool changed = true)
    {
        MSElement el;
        DPoint3d pts[2] = {{0, 0, 0}, {10, 0, 0}};
        EXPECT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        el.ehdr.type = type;
        MSElementDescr* now = nullptr;
        MSElementDescr* before = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&now, nullptr, &el));
        // Both descriptors come from the same element, and this colour is their one difference.
        // With changed false the old and the new element are equal, which the dimension case
        // depends on.
        if (changed)
        {
            UInt32 colour = 5;
            mdlElement_setSymbology(&el, &colour, nullptr, nullptr);
        }
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&before, nullptr, &el));
        MSElementDescr* out = nullptr;
        // An append has no earlier element and a delete has no new one, so null is passed on that
        // side. Only a replace hands over both.
        int result = mainHooks_elmDSPWritten(action, model3d, 0, action == ELMDSCR_TO_FILE_DELETE ? nullptr : now,
                                             action == ELMDSCR_TO_FILE_APPEND ? nullptr : before, &out);
        mdlElmdscr_freeAll(&now);
        mdlElmdscr_freeAll(&before);
        mdlElmdscr_freeAll(&out);
        return result;
    }
};

bool approvedOrForced(int box, int result)
{
    // Any nonzero box id means that the user was asked, and result 0 that the write went on;
    // together they mean the watermarks were given up. So (-13, 0) is true, while (-13, 1), a
    // refused write, and (0, 0), an edit that needed no question, are false.
    return box && result == 0;
}

/* Both watermarks that were watched are crossed and read back invalidated: their cells
   were rewritten (the old positions are gone), each with the cross added, state 2, a new
   digest and self-hash that pass. */
void expectRejected(const UInt32 (&watched)[2])
{
    MSElementDescr* old = nullptr;
    for (UInt32 pos : watched)
    {
        // A read that returns 0 shows that no element is left at the old position: the rejected
        // cell is written anew elsewhere.
        EXPECT_EQ(0u, mdlElmdscr_read(&old, pos, mdlModelRef_getActive(), 0, nullptr)) << pos;
        mdlElmdscr_freeAll(&old);
    }
    UInt32 eof = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
    int rejected = 0;
    // Starts just past the second old cell. This counts on the two positions being in file order
    // and on rewritten cells going to the end of the file; it also leaves out watermarks rejected
    // by earlier cases, which lie further forward.
    for (UInt32 pos = watched[1] + 1; pos < eof; ++pos)
    {
        wmtest::Record r;
        int hashStatus = -1;
        // Positions that don't hold a readable watermark are simply passed over; the count at the
        // end makes sure that this hides no loss.
        if (wmtest::readBack(pos, r.get(), &hashStatus) != 0)
            continue;
        ++rejected;
        EXPECT_EQ(2, r->state);
        EXPECT_EQ(0, hashStatus);
        EXPECT_EQ(0, r->tampered);
        EXPECT_NE(0u, r->invalidationTime);
        MSElementDescr* cell = nullptr;
        ASSERT_NE(0u, mdlElmdscr_read(&cell, pos, mdlModelRef_getActive(), 0, nullptr));
        // The crossed cell holds its original component first and the cross as the next one in the
        // chain.
        MSElementDescr* cross = cell->h.firstElem ? cell->h.firstElem->h.next : nullptr;
        ASSERT_NE(nullptr, cross);
        EXPECT_EQ(LINE_ELM, cross->el.ehdr.type);
        EXPECT_EQ(nullptr, cross->h.next);   // one diagonal for state 2
        mdlElmdscr_freeAll(&cell);
    }
    // Two and no more: a third would mean that a watermark had been written twice.
    EXPECT_EQ(2, rejected);
}

// An edit that touches watched watermarks raises one box for both of them. OK lets the write
// through and rejects both; Cancel returns 1, queues the cancel command and leaves both valid.
// Raster, reference and level table changes come with another box than ordinary elements do.
TEST_F(Watermarked, AnEditUnderTheWatermarksAsksOnceAndKeepsOrCancelsTheWrite)
{
    struct Case
    {
        const char* name;
        int         action, type;
        LevelId     level;
        bool        changed;
        int         answer;        // 0: no box
        // The id of the expected message box, or 0 for none. The two ids in the table have
        // different texts, which are checked separately below.
        int         box;
        int         result;
        bool        cancelQueued;
    } cases[] = {
        {"approved", ELMDSCR_TO_FILE_APPEND, LINE_ELM, 3, true, ACTIONBUTTON_OK, -13, 0, false},
        {"blocked", ELMDSCR_TO_FILE_APPEND, LINE_ELM, 3, true, ACTIONBUTTON_CANCEL, -13, 1, true},
        {"deleted, blocked", ELMDSCR_TO_FILE_DELETE, LINE_ELM, 3, true, ACTIONBUTTON_CANCEL, -13, 1, true},
        {"raster", ELMDSCR_TO_FILE_APPEND, 90, 3, true, ACTIONBUTTON_OK, -119, 0, false},
        {"reference attachment", ELMDSCR_TO_FILE_REPLACE, 100, 3, true, ACTIONBUTTON_OK, -119, 0, false},
        {"level table", ELMDSCR_TO_FILE_REPLACE, 96, 1, true, ACTIONBUTTON_OK, -119, 0, false},
        {"dimension replaced by itself", ELMDSCR_TO_FILE_REPLACE, DIMENSION_ELM, 3, false, 0, 0, 0, false},
        {"not covered", ELMDSCR_TO_FILE_APPEND, 66, 3, true, 0, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (watermark_numActive < 2)
            placeWatermarks();   // the last case rejected them
        // Copied before the write: once a watermark is rejected, watermark_active no longer holds
        // it, and expectRejected needs the old positions.
        const UInt32 watched[2] = {watermark_active[0].filePos, watermark_active[1].filePos};
        std::filesystem::remove(folder / "mainHooks_elmDSPWritten.log");
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        // Queued only where a box is due, because an unused answer could be taken by the box of a
        // later case.
        if (c.answer)
            hostTesting::pushAnswer(c.answer);

        EXPECT_EQ(c.result, write(c.action, c.type, c.level, c.changed));
        EXPECT_EQ(approvedOrForced(c.box, c.result) ? 0 : 2, watermark_numActive);
        if (approvedOrForced(c.box, c.result))
            expectRejected(watched);

        const auto& boxes = hostTesting::messageBoxes();
        ASSERT_EQ(c.box ? 1u : 0u, boxes.size());   // asked once for both watermarks
        if (c.box == -13)
        {
            EXPECT_EQ(0u, boxes[0].text.rfind(L"WARNING: This operation will invalidate the watermarks currently in "
                                              L"this design file.\n\nDo you wish to continue with this modification?",
                                              0));
        }
        if (c.box == -119)
        {
            EXPECT_EQ(0u, boxes[0].text.rfind(L"WARNING: The changes made will invalidate the existing watermarks", 0));
        }
        std::vector<UInt64> numbers = queued();
        EXPECT_EQ(c.cancelQueued, std::count(numbers.begin(), numbers.end(), kCancelWrite) == 1);
        // back() on an empty vector is undefined, so the test has to stop here if nothing was
        // queued.
        ASSERT_FALSE(numbers.empty());
        // The search for valid watermarks is the last command in all the cases, even for a blocked
        // write or an element type that isn't covered, so the watched list is renewed after the
        // write.
        EXPECT_EQ(kFindValidWatermarks, numbers.back());
        std::string log = elementLog();
        bool approved = c.box && c.result == 0;
        for (const char* n : {"1) ", "2) "})
            EXPECT_EQ(approved, log.find(std::string(n) + "Rejecting watermark at filepos:") != std::string::npos)
                << log;
        // Replacing a dimension by an equal one is not an edit: the callback compares old and new,
        // logs that they are identical and asks nothing.
        if (!c.changed)
        {
            EXPECT_NE(std::string::npos, log.find("Replaced element is a dimension identical to original element"));
        }
    }
}

TEST_F(Watermarked, NothingIsWatchedWhileTheProductBlocksOrInstantInvalidationIsOff)
{
    // Each pass leaves one reason for silence. In the first, instant invalidation is on and the
    // product's block is set; in the second, there is no block but the option is off.
    for (bool productBlocks : {true, false})
    {
        SCOPED_TRACE(productBlocks);
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        gSettings.config.bWatermarksInstantInvalidate = productBlocks;
        if (productBlocks)
            certify_blockWatermarks();
        EXPECT_EQ(0, write(ELMDSCR_TO_FILE_APPEND, LINE_ELM));
        certify_unblockWatermarks();
        EXPECT_TRUE(hostTesting::messageBoxes().empty());
        // Not even the search for valid watermarks is queued, in contrast to an uncovered element
        // type, which still queues it.
        EXPECT_TRUE(queued().empty());
    }
}

TEST_F(Watermarked, AColourMapChangeUpdatesWatermarksThatCheckDesignSettings)
{
    SystemCallback::SetColorMapChangeFunction(mainHooks_colourTableChanged);
    struct Case
    {
        const char* name;
        // The first two rows differ in the 0x4 bit alone: 0x0685 has it and leads to an update,
        // 0x0681 lacks it and does not.
        UInt16      options;
        bool        productBlocks, updateBlocked;
        bool        updates;
    } cases[] = {
        {"design settings checked", 0x0681 | 0x4, false, false, true},
        {"design settings not checked", 0x0681, false, false, false},
        {"the product edits watermarks", 0x0681 | 0x4, true, false, false},
        {"an update already due", 0x0681 | 0x4, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostTesting::clearEvents();
        // Set directly in the watched list, since the callback decides from the options stored
        // there and the file needs no change.
        for (int i = 0; i < 2; ++i)
            watermark_active[i].info.optionWord = c.options;
        if (c.productBlocks)
            certify_blockWatermarks();
        if (c.updateBlocked)
            watermark_blockWatermarkUpdateAll();
        hostTesting::fireColorMapChanged();
        // Both blocks are lifted whether or not the case set them, so the next row starts without
        // them.
        certify_unblockWatermarks();
        watermark_unblockWatermarkUpdateAll();
        EXPECT_EQ(c.updates, queued() == std::vector<UInt64>{kUpdateWatermarks});
    }
    // The registration belongs to the host, not to the test, so a colour map change in a later
    // test would otherwise still reach the hook.
    SystemCallback::SetColorMapChangeFunction(nullptr);
}

/* ---- design file and model ---- */

TEST_F(MainHooks, ClosingAFileDropsItsStateAndBlocksWatermarkWork)
{
    int timer = 0;
    // The timer function does nothing; the test needs a running timer with a handle so that it can
    // see the close stop it.
    ASSERT_EQ(SUCCESS, mdlSystem_setTimerFunction(&timer, 100, [](void*, int) {}, nullptr, false));
    gSettings.dialog.conform.iTimerHandle = timer;
    // Any nonzero position represents a conform run that was interrupted; closing the file must
    // forget it, since a position in one file means nothing in another.
    gSettings.conformRun.position.resumeFilePos = 77;
    draft_state.postPlacePending = true;
    draft_state.firstChainId = 4;

    mainHooks_newDesignFile(path.c_str(), SYSTEM_NEWFILE_CLOSE);

    EXPECT_EQ(0, gSettings.dialog.conform.iTimerHandle);
    EXPECT_EQ(0u, hostTesting::runningTimers());
    EXPECT_EQ(0u, gSettings.conformRun.position.resumeFilePos);
    EXPECT_FALSE(draft_state.postPlacePending);
    EXPECT_EQ(0, draft_state.firstChainId);
    // The block remains after the close. The event for a completed open lifts it, as the next test
    // shows, and until then a model change queues no watermark update.
    EXPECT_TRUE(mainHooks_checkBlockUpdateWatermarksFromHooks());
    EXPECT_TRUE(queued().empty());
}

// A graphical session is needed for both commands. The watermark update needs nothing more, while
// the colour table check also needs the prompt switched on and arbitrary tables not allowed. When
// both are due the watermark update comes first.
TEST_F(MainHooks, OpeningAFileUnblocksAndQueuesItsWatermarkAndColourTableWork)
{
    TChar tables[] = TEXT("Standard.tbl");
    struct Case
    {
        const char* name;
        bool        graphical;
        UInt8       promptColourTable, allowAny;
        std::vector<UInt64> expected;
    } cases[] = {
        {"colour table check configured", true, 1, 0, {kUpdateWatermarks, kColourTableCheck}},
        {"any colour table allowed", true, 1, 1, {kUpdateWatermarks}},
        {"no prompt on opening", true, 0, 0, {kUpdateWatermarks}},
        {"non-graphical", false, 1, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostTesting::clearEvents();
        // Commands are recorded here but not run, so a block on updates left by the previous case
        // is lifted by hand.
        watermark_unblockWatermarkUpdateAll();
        // The state that closing the previous file leaves behind; the open itself has to clear it,
        // in the non-graphical case too.
        mainHooks_setBlockUpdateWatermarksFromHooks(true);
        gSettings.graphicsMode = c.graphical;
        gSettings.iNonGraphical = !c.graphical;
        gSettings.config.bPromptColourTableOnFileOpen = c.promptColourTable;
        gSettings.config.bAllowAnyColourTable = c.allowAny;
        gSettings.config.cColourTablesP = tables;

        mainHooks_newDesignFile(path.c_str(), SYSTEM_NEWFILE_COMPLETE);

        EXPECT_FALSE(mainHooks_checkBlockUpdateWatermarksFromHooks());
        EXPECT_EQ(c.expected, queued());
    }
}

/* A colour table far from a ramp: neighbouring colours differ widely, so reading one
   colour's neighbour shows in the score. */
static void fillTable(RgbColorDef (&table)[256], unsigned seed)
{
    // Each channel advances by a large step modulo 256. With seed 5, red is 206 for entry 3 (201 +
    // 5) and 17 for entry 4 (273 - 256), so neighbours are far apart.
    for (unsigned i = 0; i < 256; ++i)
        table[i] = {UInt8((i * 67 + seed) % 256), UInt8((i * 151 + 3 * seed) % 256), UInt8(255 - (i * 29 + seed) % 256)};
}

TEST_F(MainHooks, ColourScoresReadTheDrawingsTableAfterAnOpenAndAColourMapChange)
{
    SystemCallback::SetColorMapChangeFunction(mainHooks_colourTableChanged);
    // A non-graphical session, so that opening the file queues no commands and the test concerns
    // the colour table alone.
    gSettings.graphicsMode = false;
    gSettings.iNonGraphical = 1;
    RgbColorDef saved[256];
    std::memcpy(saved, gSettings.colourTable, sizeof saved);
    // Blanked so that colours left from earlier can't produce the right scores: the open has to
    // load the attached table.
    std::memset(gSettings.colourTable, 0, sizeof gSettings.colourTable);

    RgbColorDef table[256];
    const struct
    {
        const char* stage;
        bool        opened;   /* else the colour map changes */
        // The second table differs from the first, so a colour map change that failed to reload
        // would leave the scores of seed 5 and be noticed.
        unsigned    seed;
    } stages[] = {{"file opened", true, 5}, {"colour map changed", false, 90}};
    for (const auto& stage : stages)
    {
        SCOPED_TRACE(stage.stage);
        fillTable(table, stage.seed);
        ASSERT_EQ(SUCCESS, mdlColor_attachColorTable(table, L"site"));
        if (stage.opened)
            mainHooks_newDesignFile(path.c_str(), SYSTEM_NEWFILE_COMPLETE);
        else
            hostTesting::fireColorMapChanged();
        // The pairs include the ends of the table, 0, 254 and 255. Scoring two indices must give
        // the same as scoring the two colours of the local table directly, which fails if an index
        // is shifted by one.
        const unsigned pairs[][2] = {{3, 4}, {0, 1}, {0, 254}, {7, 255}, {255, 254}};
        for (const auto& pair : pairs)
            EXPECT_EQ(comSymbMatch_getRGBColourScore(&table[pair[0]].red, &table[pair[1]].red),
                      comSymbMatch_getColourScore(pair[0], pair[1], 0, 0, true))
                << pair[0] << " / " << pair[1];
    }
    SystemCallback::SetColorMapChangeFunction(nullptr);
    // The table is part of the global settings, which MainHooks does not restore.
    std::memcpy(gSettings.colourTable, saved, sizeof saved);
}

/* The product's own boxes need their resources and hooks, published once per process. */
class DgnLibraryOffer : public MainHooks
{
protected:
    static inline MdlDescP app = nullptr;

    static void SetUpTestSuite()
    {
        static const MdlResourceTable resources = {QXLIB_DIALOG_msgBoxResources, QXLIB_DIALOG_msgBoxResourceCount};
        // The suite's set-up can run more than once in a process, for instance when gtest repeats
        // the tests; the check keeps the application from being attached again.
        if (!app)
            app = hostTesting::attachApplication(L"MAINHOOKSTEST", &resources);
    }
    void SetUp() override
    {
        MainHooks::SetUp();
        hostTesting::setCurrentApplication(app);
    }
    void TearDown() override
    {
        // In the case with the prompt switched off the scripted box never opens, so its step would
        // still be waiting for the next modal dialog.
        hostTesting::clearScript();
        gSettings.dialog.prompts.disabled.iConnectDGNLIBPrompt = 0;
        MainHooks::TearDown();
    }

    /* the product's box answered OK with the radio choice; its message kept */
    void answer(int choice, std::wstring* message)
    {
        // The step runs later, when the box opens. The capture copies the pointer and not the
        // string, so the caller's message has to live until the open event has been handled.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [=](MSDialog*) {
            *message = QXLIB_DIALOG_msgBoxState.message;
            // The radio buttons have consecutive ids, so the choice is an offset: 0 is the first
            // button, 2 the third.
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + choice,
                                      L"1");
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
        });
    }
};

// The radio choice decides the result: 1 adds the library to the user configuration file, 2 starts
// a program on that file so the user can edit it, and 0 leaves things as they are. A missing
// library still brings the box up, whereas the switched-off prompt suppresses it.
TEST_F(DgnLibraryOffer, OpeningOffersTheLibraryUntilItIsConfigured)
{
    constexpr UInt64 kRunProgram = 0x0306000000000000ULL;
    const std::filesystem::path server = dir / "server";
    const std::filesystem::path library = server / "DgnLibs" / "Quillmarsh.dgnlib";
    const std::filesystem::path userCfg = dir / "user.ucf";
    struct Case
    {
        const char* name;
        bool        libraryPresent, promptOff;
        int         choice;
        // The new entry follows the old one after a semicolon, and it keeps the server variable
        // unexpanded, so it stays right if the server folder moves.
        const char* cfgHolds;       // in the user configuration file afterwards, or null
        bool        runsProgram;
    } cases[] = {
        {"added", true, false, 1, "old.dgnlib;$(QUILLMARSH_SERVER_DIR)/DgnLibs/Quillmarsh.dgnlib", false},
        {"opened for review", true, false, 2, nullptr, true},
        {"ignored", true, false, 0, nullptr, false},
        {"library missing", false, false, 0, nullptr, false},
        {"prompt switched off", true, true, 1, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(server);
        if (c.libraryPresent)
        {
            std::filesystem::create_directories(library.parent_path());
            qmlog::writeFile(library, "library");
        }
        // Written afresh for each case because adding the library changes the file, and the next
        // case compares it with this starting text.
        qmlog::writeFile(userCfg, "MS_GUIDGNLIBLIST = old.dgnlib\n");
        hostTesting::defineCfgVar(L"QUILLMARSH_SERVER_DIR", server.wstring().c_str(), 6);
        hostTesting::defineCfgVar(L"MS_GUIDGNLIBLIST", L"old.dgnlib", 6);
        hostTesting::defineCfgVar(L"_USTN_USERCFG", userCfg.wstring().c_str(), 6);
        gSettings.dialog.prompts.disabled.iConnectDGNLIBPrompt = c.promptOff;
        hostTesting::clearEvents();
        hostTesting::clearScript();
        std::wstring message;
        // Scripted even where no box should appear: if one did, it would fill message, and the
        // check for an empty message would fail.
        answer(c.choice, &message);

        mainHooks_newDesignFile(path.c_str(), SYSTEM_NEWFILE_COMPLETE);

        if (c.promptOff)
            EXPECT_TRUE(message.empty());
        else
            EXPECT_EQ(0u, message.rfind(L"WARNING: The location of the 'Quillmarsh.dgnlib' file is not currently "
                                        L"defined in the MicroStation configuration variable 'MS_GUIDGNLIBLIST'.",
                                        0))
                << hostTesting::toUtf8(message);
        // With the library missing, the text also gives the path that the setting expands to, so
        // the user can see where it was looked for.
        if (!c.libraryPresent)
        {
            EXPECT_NE(std::wstring::npos, message.find(L"which currently expands to:\n '" + library.wstring() + L"'"));
        }
        std::string cfg = qmlog::readFile(userCfg);
        if (c.cfgHolds)
            EXPECT_NE(std::string::npos, cfg.find(c.cfgHolds)) << cfg;
        else
            EXPECT_EQ("MS_GUIDGNLIBLIST = old.dgnlib\n", cfg);
        bool ran = false;
        // The text is compared as well as the number: the program must be started on the user
        // configuration file, with its path in quotes.
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued && e.number == kRunProgram)
                ran = e.text == L"\"" + userCfg.wstring() + L"\"";
        EXPECT_EQ(c.runsProgram, ran);
    }
}

// Two conditions guard the reload: the change has to be of type MODEL_CHANGE_ACTIVE, and the block
// set by closing a file must be off. The rows take away one at a time.
TEST_F(MainHooks, AnotherActiveModelReloadsOnlyWhileWatermarkWorkIsUnblocked)
{
    struct Case
    {
        const char* name;
        int         changeType;
        bool        blocked;
        bool        reloaded;
    } cases[] = {
        {"active model, unblocked", MODEL_CHANGE_ACTIVE, false, true},
        {"active model, blocked", MODEL_CHANGE_ACTIVE, true, false},
        {"another change", MODEL_CHANGE_ACTIVE + 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostTesting::clearEvents();
        // Separate from the hook block set in the next line. An update block left by the previous
        // case would suppress the queued command and look like a missing reload.
        watermark_unblockWatermarkUpdateAll();
        mainHooks_setBlockUpdateWatermarksFromHooks(c.blocked);
        mainHooks_modelChanged(model3d, c.changeType);
        // the reload queues the watermark update of the new model
        EXPECT_EQ(c.reloaded, queued() == std::vector<UInt64>{kUpdateWatermarks});
    }
}

/* ---- undo ---- */

TEST_F(MainHooks, AnUndoThatMovesTheScaleRestartsConformChecking)
{
    // Static because the application attached below is kept for the rest of the process, so the
    // tables it was given have to last as long.
    static const MdlResourceTable resources = {conformDialog_resources, conformDialog_resourceCount};
    static const DialogHookInfo   hooks[] = {
        {CONFORMDIALOG_HOOK_ListBox, reinterpret_cast<PFDialogHook>(conformHooks_listBox)}};
    // The initialiser runs on the first use only, so the application and its hook are set up once.
    // It is made current before publishing, because the publish call doesn't name an application.
    static MdlDescP app = [] {
        MdlDescP a = hostTesting::attachApplication(L"UNDOSCALETEST", &resources);
        hostTesting::setCurrentApplication(a);
        mdlDialog_hookPublish(1, hooks);
        return a;
    }();
    hostTesting::setCurrentApplication(app);
    MSDialog* db = mdlDialog_open(0, CONFORMDIALOG_ID);
    ASSERT_NE(nullptr, db);
    struct Case
    {
        const char* name;
        // The scale in the settings and the one stored in the drawing. A difference of 0.005
        // counts as the same scale, 0.5 as a change.
        double      before, stored;
        bool        restarted;
    } cases[] = {
        {"within the tolerance", 1.0, 1.005, false},
        {"half a unit away", 1.0, 1.5, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gSettings.dialog.tools.drawingScale.UseScale = true;
        gSettings.dialog.tools.drawingScale.ActiveScale = c.before;
        // Puts the drawing in the state after an undo: its stored scale no longer agrees with the
        // active one, which the callback has to discover by reading it.
        dgnData_storeDrawingScaleInDGN(c.stored);
        gSettings.conformRun.position.resumeFilePos = 77;   // a run in progress
        mainHooks_undoCommand(true);
        // A restart starts again from the beginning of the file, so the resume position dropping
        // from 77 to 0 is the sign of it.
        EXPECT_EQ(c.restarted, gSettings.conformRun.position.resumeFilePos == 0);
    }
    // the scale list a restart builds belongs to the dialog's own hook, not published here
    if (DialogItem* combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, CONFORMDIALOG_ITEM_ScaleCombo, 0))
    {
        ListModel* scales = mdlDialog_comboBoxGetListModelP(combo->rawItemP);
        // The list is taken from the combo box before it is destroyed, so that the dialog does not
        // hold a freed list when it closes.
        mdlDialog_comboBoxSetListModelP(combo->rawItemP, nullptr);
        if (scales)
            mdlListModel_destroy(scales, true);
    }
    mdlDialog_closeCommandQueue(db);
    gSettings.conformRun.position = ConformPositionS{};
}

/* ---- change tracking ---- */

TEST_F(MainHooks, ChangesRecordTheLastElementAddedAndModified)
{
    UInt32 pos = addLine({0, 0, 0}, {5, 0, 0});
    MSElementDescr* dscr = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&dscr, pos, model3d, false, nullptr));
    struct Case
    {
        int    action;
        // The file position expected in each record, with 0 for nothing recorded. An add must not
        // show up as a modification or the other way round, and a delete sets neither.
        UInt32 added, modified;
    } cases[] = {
        {CHANGE_TRACK_ACTION_Add, pos, 0},
        {CHANGE_TRACK_ACTION_Modify, 0, pos},
        {CHANGE_TRACK_ACTION_Delete, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.action);
        // Cleared for each action, because the position left by the add would otherwise still be
        // there in the modify case.
        draft_lastElement = {};
        ChangeTrackInfo info{c.action, model3d, pos};
        bool cantBeUndone = false;
        mainHooks_changeTrackChanged(dscr, nullptr, &info, &cantBeUndone);
        EXPECT_EQ(c.added, draft_lastElement.lastAdded);
        // The position is kept per element type too: the line counts as linear, and the cell entry
        // has to remain 0.
        EXPECT_EQ(c.added, draft_lastElement.lastAddedByType[QXFEATURE_TYPE_Linear]);
        EXPECT_EQ(c.modified, draft_lastElement.lastModified);
        EXPECT_EQ(c.modified, draft_lastElement.lastModifiedByType[QXFEATURE_TYPE_Linear]);
        EXPECT_EQ(0u, draft_lastElement.lastAddedByType[QXFEATURE_TYPE_Cell]);
    }
    // The new element, the change information and the output flag are all null here, so the
    // callback must return before it reads any of them.
    mainHooks_changeTrackChanged(nullptr, dscr, nullptr, nullptr);   // nothing to record
    mdlElmdscr_freeAll(&dscr);
}

/* ---- fence ---- */

TEST_F(MainHooks, AFenceChangeQueuesTheToggleOnlyWhileTheHookIsEnabled)
{
    SystemCallback::SetFenceChangedFunction(mainHooks_systemFenceChanged);
    for (bool enabled : {true, false})
    {
        hostTesting::clearEvents();
        // The hook stays registered in both passes; this switch inside the product decides whether
        // it acts on the event.
        mainUtility_setFenceHookEnabled(enabled);
        hostTesting::fireFenceChanged();
        EXPECT_EQ(enabled, queued() == std::vector<UInt64>{kFenceToggle}) << enabled;
    }
    SystemCallback::SetFenceChangedFunction(nullptr);
    // The switch outlives the test, so it is put back on for tests that expect the fence hook to
    // work.
    mainUtility_setFenceHookEnabled(true);
}

namespace fencebuttons {

// The list of modes ends with nullptr, since no count goes with it.
const MSWChar* const kModes[] = {L"Inside", L"Overlap", L"Clip", nullptr};
// A small stand-alone dialog with the two fence items that the hooks look up by these ids, and a
// text item for the focus help.
const DialogItemRsc kItems[] = {
    {RTYPE_ToggleButton, 35361, {0, 0, 40, 12}, L"Use Fence", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, 37074, {0, 20, 40, 12}, L"Mode", nullptr, 0, 0, 0, kModes, 0},
    {RTYPE_MLText, DIALOG_FOCUSHELP_ITEM, {0, 40, 100, 20}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
};
// The last value is the number of entries in kItems and has to change along with that array.
const DialogBoxRsc   kDialog = {9300, L"Fence", 0, 0, {0, 0, 100, 60}, kItems, 3};
const MdlResourceEntry kEntries[] = {{RTYPE_DialogBox, 9300, &kDialog, sizeof kDialog}};
const MdlResourceTable kResources = {kEntries, 1};

} // namespace fencebuttons

TEST_F(MainHooks, FenceItemsFollowTheFenceAndTheClipOption)
{
    static MdlDescP app = hostTesting::attachApplication(L"FENCEBUTTONSTEST", &fencebuttons::kResources);
    hostTesting::setCurrentApplication(app);
    MSDialog* db = mdlDialog_open(0, 9300);
    ASSERT_NE(nullptr, db);
    auto enabled = [db](UInt32 type, Int32 id) {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
        // A missing item reads as disabled too, so it is the rows expecting true that prove the
        // items were found.
        return item && mdlDialog_itemGetEnabledState(db, item->itemIndex);
    };
    struct Case
    {
        const char* name;
        bool        fence;
        // Clipping matters only with a fence present: the toggle follows the fence alone, while
        // the mode button needs the fence and this option.
        Int32       clip;
        bool        toggle, mode;
    } cases[] = {
        {"no fence", false, 1, false, false},
        {"a fence", true, 0, true, false},
        {"a fence to clip by", true, 1, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mdlFence_clear(false);
        if (c.fence)
        {
            MSElement shape;
            // A closed shape repeats its first point at the end, hence five points for a square.
            DPoint3d pts[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
            ASSERT_EQ(SUCCESS, mdlShape_create(&shape, nullptr, pts, 5, 0));
            ASSERT_EQ(SUCCESS, mdlFence_fromShape(&shape));
        }
        gSettings.dialog.conform.iClipFence = c.clip;
        EXPECT_EQ(c.fence, mainHooks_findFenceButtons(db));
        EXPECT_EQ(c.toggle, enabled(RTYPE_ToggleButton, 35361));
        EXPECT_EQ(c.mode, enabled(RTYPE_OptionButton, 37074));
        // The result tells whether a fence is defined, not whether buttons were found, so a call
        // without a dialog gives the same answer.
        EXPECT_EQ(c.fence, mainHooks_findFenceButtons(nullptr));
    }
    mdlFence_clear(false);
    mdlDialog_closeCommandQueue(db);
    gSettings.dialog.conform.iClipFence = 0;
}

/* The two fence items' hooks, sent the host's messages directly. */
TEST_F(MainHooks, TheFenceItemsAnswerTheirMessages)
{
    static MdlDescP app = hostTesting::attachApplication(L"FENCEHOOKSTEST", &fencebuttons::kResources);
    hostTesting::setCurrentApplication(app);
    MSDialog* db = mdlDialog_open(0, 9300);
    ASSERT_NE(nullptr, db);
    const DICTIONARY_SETTINGS_REPORT report = gSettings.dialog.report;   // the refresh applies overrides
    const Int32 overwrite = gSettings.config.iWatermarksOverwrite;
    using Hook = void (*)(DialogItemMessage*);
    const wchar_t* kUseFenceHelp = L"If ON, then Conform will restrict the scan area of the design file according to "
                                   L"the currently defined fence. This option is only available in 2D design files.";
    const wchar_t* kModeHelp =
        L"Allows the user to choose the fence mode when restricting the scan area of the design file by fence.";
    struct Case
    {
        const char*    name;
        Hook           hook;
        UInt32         type;
        Int32          item;
        int            message;
        bool           changed;
        bool           understood;
        const wchar_t* help;        // the focus help shown, or null
        bool           optionsRefreshed;   // the report options refreshed: their overrides applied
        // The state change of the mode item should copy the dialog's mode, 1, to the host, which
        // starts at 0. The other messages are not checked for this.
        Int32          activeMode;  // the host's fence mode afterwards, -1: not looked at
    } cases[] = {
        {"use fence: focus", mainHooks_toggleUseFence, RTYPE_ToggleButton, 35361, DITEM_MESSAGE_FOCUSIN, false, true,
         kUseFenceHelp, false, -1},
        {"use fence: changed", mainHooks_toggleUseFence, RTYPE_ToggleButton, 35361, DITEM_MESSAGE_STATECHANGED, true,
         true, nullptr, true, -1},
        {"use fence: set to the same", mainHooks_toggleUseFence, RTYPE_ToggleButton, 35361,
         DITEM_MESSAGE_STATECHANGED, false, true, nullptr, false, -1},
        {"use fence: a button press", mainHooks_toggleUseFence, RTYPE_ToggleButton, 35361, DITEM_MESSAGE_BUTTON,
         false, false, nullptr, false, -1},
        {"fence mode: focus", mainHooks_toolsFenceMode, RTYPE_OptionButton, 37074, DITEM_MESSAGE_FOCUSIN, false, true,
         kModeHelp, false, -1},
        {"fence mode: changed", mainHooks_toolsFenceMode, RTYPE_OptionButton, 37074, DITEM_MESSAGE_STATECHANGED, true,
         true, nullptr, false, 1},
        {"fence mode: a button press", mainHooks_toolsFenceMode, RTYPE_OptionButton, 37074, DITEM_MESSAGE_BUTTON,
         false, false, nullptr, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The host's mode and the dialog's copy start out different, so that a copy from one to
        // the other can be seen.
        tools_setActiveFenceMode(0);
        gSettings.dialog.feature.iFenceMode = 1;   // the mode the user chose
        std::filesystem::remove(general());
        // The help text of the previous row would otherwise remain and pass for this row's.
        dialog_displayMLText(db, DIALOG_FOCUSHELP_ITEM, L"");
        // the configuration forbids overwriting watermarks; only a refresh clears the option
        gSettings.config.iWatermarksOverwrite = 0;
        gSettings.dialog.report.watermarkOpts.iReplaceWaterMark = 1;
        DialogItemMessage m = qmtest::itemMessage(db, c.type, c.item, c.message);
        // A state change message can arrive without the value being different. It still counts as
        // understood, but it must not refresh the options.
        m.u.stateChanged.reallyChanged = c.changed;

        c.hook(&m);

        // The button press is left marked as not understood, which leaves it to the host's
        // standard handling.
        EXPECT_EQ(c.understood, bool(m.msgUnderstood));
        std::wstring help;
        hostTesting::getItemValue(&help, 9300, RTYPE_MLText, DIALOG_FOCUSHELP_ITEM);
        EXPECT_EQ(c.help ? c.help : L"", help);
        // The refresh shows only through this side effect: overwriting is forbidden in the
        // configuration, so refreshed options have the replace option at 0 instead of the 1 set
        // above.
        EXPECT_EQ(c.optionsRefreshed, gSettings.dialog.report.watermarkOpts.iReplaceWaterMark == 0);
        if (c.activeMode >= 0)
        {
            EXPECT_EQ(c.activeMode, tools_getActiveFenceMode());
        }
    }
    // synchronising reads the host's mode back into the dialog's copy
    tools_setActiveFenceMode(2);
    DialogItemMessage m{};
    m.messageType = DITEM_MESSAGE_SYNCHRONIZE;
    m.db = db;
    mainHooks_toolsFenceMode(&m);
    // The opposite direction to the state change: there the dialog's mode goes to the host, here
    // the host's 2 replaces the dialog's 1.
    EXPECT_EQ(2, gSettings.dialog.feature.iFenceMode);
    tools_setActiveFenceMode(0);
    mdlDialog_closeCommandQueue(db);
    gSettings.config.iWatermarksOverwrite = overwrite;
    gSettings.dialog.report = report;
}

/* ---- the report and the model ---- */

TEST_F(MainHooks, AnotherModelTakesTheLockedReportUnlessAFindRunsOverFiles)
{
    // an open report dialog (its list box alone) showing the report's list of one other file
    static const DialogItemRsc items[] = {
        {RTYPE_ListBox, 36804, {6, 6, 200, 100}, nullptr, nullptr, 0, 0, 0, nullptr, 0}};
    static const DialogBoxRsc box = {32, L"Report", 0, 0, {0, 0, 220, 120}, items, 1};
    static const MdlResourceEntry entries[] = {{RTYPE_DialogBox, 32, &box, sizeof box}};
    static const MdlResourceTable resources = {entries, 1};
    static MdlDescP app = hostTesting::attachApplication(L"REPORTREPLACETEST", &resources);
    hostTesting::setCurrentApplication(app);
    // A report row names the file and its model, separated by a comma.
    const std::wstring other = (dir / "other.dgn").wstring() + L", Default";
    for (bool finding : {false, true})
    {
        SCOPED_TRACE(finding);
        // The list belongs to the report module, and the same list is shown in the dialog.
        // Replacing the report therefore has to deal with both.
        StringListP list = reportFile_createList();
        long member = 0;
        mdlStringList_insertMember(&member, list, -1, 2);
        mdlStringList_setMember(list, member, other.c_str(), nullptr);
        MSDialog* db = mdlDialog_open(0, 32);
        ASSERT_NE(nullptr, db);
        mdlDialog_listBoxSetStrListP(mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 36804, 0)->rawItemP, list, 2);

        // The lock ties the report to the active file, so changing the model replaces its list.
        // While a find runs over several files the models change as part of the search, and the
        // collected rows must survive.
        gSettings.dialog.report.biLockActiveFile = true;
        gSettings.dialog.tools.scan.biInMultiFind = finding;
        mainHooks_modelChanged(model3d, MODEL_CHANGE_ACTIVE);
        // replaced: the other file's row is gone with the list that held it
        const MSWChar* first = nullptr;
        reportFile_getRow(reportFile_getList(), 0, &first, nullptr, nullptr, nullptr, nullptr);
        // first stays null if the new list has no row, and the null check keeps the comparison
        // from reading it. The other file's row is expected only in the pass with a find running.
        EXPECT_EQ(finding, first && other == first);
        // The window is closed before the list is destroyed because its list box still refers to
        // that list.
        mdlWindow_close(db, 0);
        reportFile_destroyList();
    }
    // MainHooks does not reset these two flags, and a lock left on would make later model changes
    // replace the report.
    gSettings.dialog.report.biLockActiveFile = false;
    gSettings.dialog.tools.scan.biInMultiFind = false;
}

TEST_F(MainHooks, AnotherModelGetsItsConformLevelsAndTheirSummary)
{
    LevelId level = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"KERB", 7, &level));
    struct Case
    {
        const char* name;
        Int32       mode;
        // The text may name levels by number or by name. With "7" the summary counts the
        // selection, 1 of the 2 levels, while "KERB" is shown as it stands. In mode 1 the summary
        // covers all levels.
        const char* levels;     // the run's level text before
        const char* summary;
    } cases[] = {
        {"all levels", 1, "", "<ALL>"},
        {"one level by number", 2, "7", "1 of 2 selected levels"},
        {"levels by name", 2, "KERB", "KERB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gSettings.dialog.conform.iDefaultLevelMode = c.mode;
        std::strcpy(gSettings.dialog.conform.cLevelDescrA, c.levels);
        // Emptied first, so that the summary checked below can only come from this model change.
        gSettings.conformRun.cLevelSummaryA[0] = 0;
        mainHooks_modelChanged(model3d, MODEL_CHANGE_ACTIVE);
        EXPECT_STREQ(c.summary, gSettings.conformRun.cLevelSummaryA);
    }
    gSettings.dialog.conform.iDefaultLevelMode = 0;
    gSettings.dialog.conform.cLevelDescrA[0] = 0;
}

// The run's level text is an 8-bit field in Windows-1252: names outside ASCII come back whole.
TEST_F(MainHooks, AnotherModelKeepsConformLevelNamesOutsideAscii)
{
    // The second entry is a list of two names separated by a comma, so the separator has to
    // survive along with the bytes above 7F.
    const char* kept[] = {"Gr\xf6\xdf" "e", "R\xe9seau,Gr\xf6\xdf" "e"};
    gSettings.dialog.conform.iDefaultLevelMode = 2;
    for (const char* levels : kept)
    {
        std::strcpy(gSettings.dialog.conform.cLevelDescrA, levels);
        mainHooks_modelChanged(model3d, MODEL_CHANGE_ACTIVE);
        // Compared byte for byte: the model change works on the level text and stores it again,
        // and a conversion in another code page would alter E9, F6 or DF.
        EXPECT_STREQ(levels, gSettings.dialog.conform.cLevelDescrA);
    }
    gSettings.dialog.conform.iDefaultLevelMode = 0;
    gSettings.dialog.conform.cLevelDescrA[0] = 0;
}

/* ---- workspace ---- */

TEST_F(MainHooks, ANewWorkspaceUnderALockLogsInAgain)
{
    SystemCallback::SetWorkspaceChangedFunction(mainHooks_workspaceChanged);
    struct Case
    {
        const char*         name;
        // A new login takes place only when the user is logged in and the new workspace locks the
        // standard. The mode then picks the command: the connect command in a graphical session
        // without auto-login, otherwise auto-login, even with the setting at 0 when there is no
        // graphics.
        bool                loggedIn, locked, graphical;
        Int32               autoLogin;
        std::vector<UInt64> expected;
    } cases[] = {
        {"graphical without auto-login", true, true, true, 0, {kDisconnect, kConnect}},
        {"graphical with auto-login", true, true, true, 1, {kDisconnect, kAutoLogin}},
        {"non-graphical", true, true, false, 0, {kDisconnect, kAutoLogin}},
        {"no lock", true, false, true, 0, {}},
        {"not logged in", false, true, true, 0, {}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostTesting::clearEvents();
        gSettings.login.bDatabaseConnected = c.loggedIn;
        gSettings.login.AutoLogin = c.autoLogin;
        gSettings.graphicsMode = c.graphical;
        gSettings.iNonGraphical = !c.graphical;
        gSettings.login.cStandardA[0] = 0;
        // An empty variable means no lock.
        hostTesting::defineCfgVar(L"QUILLMARSH_LOCK_STANDARD_NAME", c.locked ? L"Highways" : L"", 6);
        // Each case needs a name not used before, since the callback ignores a workspace that is
        // already the current one.
        std::wstring workspace = L"Project" + std::to_wstring(++n);
        hostTesting::defineCfgVar(L"_USTN_WORKSPACENAME", workspace.c_str(), 6);

        hostTesting::fireWorkspaceChanged();

        EXPECT_EQ(workspace, std::wstring(gSettings.workspaceName));
        EXPECT_EQ(c.expected, queued());
        // The locked standard is taken over only when a new login follows; in the other cases the
        // field stays empty.
        EXPECT_EQ(c.loggedIn && c.locked ? "Highways" : "", std::string(gSettings.login.cStandardA));
    }
    // the same workspace again changes nothing
    hostTesting::clearEvents();
    // The last case was not logged in, which alone would keep the queue empty. Logged in and with
    // the lock still set, the unchanged name is the one reason left.
    gSettings.login.bDatabaseConnected = true;
    hostTesting::fireWorkspaceChanged();
    EXPECT_TRUE(queued().empty());
    SystemCallback::SetWorkspaceChangedFunction(nullptr);
}

/* ---- references ---- */

class BorderSheets : public MainHooks
{
protected:
    // A writable array, and a member because the settings keep a pointer to it for the whole test.
    // It lists one of the two files created below, so detail.dgn serves as the ordinary reference.
    TChar sheets[64] = TEXT("A1-sheet.dgn");

    void SetUp() override
    {
        MainHooks::SetUp();
        for (const char* name : {"A1-sheet.dgn", "detail.dgn"})
        {
            DgnFileP f = nullptr;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, (dir / name).wstring().c_str(), false));
            // Saved and freed, so that attaching finds the files on disk by name.
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
            mdlDgnFileObj_free(&f);
        }
        gSettings.config.cBorderSheetsP = sheets;
        gSettings.config.bPromptRefAttached = gSettings.config.bPromptRefDetached =
            gSettings.config.bPromptRefModified = 1;
        SystemCallback::SetReferenceAttachedFunction(mainHooks_refAttached);
        SystemCallback::SetReferenceDetachedFunction(mainHooks_refDetached);
        SystemCallback::SetReferenceModifiedFunction(mainHooks_refModified);
    }

    void TearDown() override
    {
        // Removed before the base class takes the drawing down, so that references still attached
        // at that point can't bring up a prompt.
        SystemCallback::SetReferenceAttachedFunction(nullptr);
        SystemCallback::SetReferenceDetachedFunction(nullptr);
        SystemCallback::SetReferenceModifiedFunction(nullptr);
        MainHooks::TearDown();
    }

    DgnModelRefP firstReference()
    {
        ModelRefIteratorP it = nullptr;
        if (mdlModelRefIterator_create(&it, model3d, MRITERATE_PrimaryChildRefs, 0) != SUCCESS)
            return nullptr;
        // The reference belongs to the model and not to the iterator, so it may be returned after
        // the iterator is freed. It is null when the model has no references, which the detach
        // test uses as its proof.
        DgnModelRefP ref = mdlModelRefIterator_getFirst(it);
        mdlModelRefIterator_free(&it);
        return ref;
    }

    DgnModelRefP attach(const wchar_t* file)
    {
        DgnModelRefP ref = nullptr;
        // The attached hook runs inside this call, so an answer to its question has to be queued
        // beforehand.
        EXPECT_EQ(SUCCESS, mdlRefFile_attach(&ref, model3d, file, nullptr, L"S", nullptr, 50.0, 0));
        return ref;
    }
};

// The question needs a listed border sheet and a saved scale other than 0. Whatever the answer,
// the scale settings open afterwards; OK queues the deletion ahead of them, so they come up
// without the saved scale.
TEST_F(BorderSheets, AttachingASheetOverASavedScaleAsksToDeleteIt)
{
    struct Case
    {
        const char*         name;
        const wchar_t*      file;
        double              savedScale;
        int                 answer;   // 0: no box expected
        std::vector<UInt64> expected;
    } cases[] = {
        {"OK", L"A1-sheet.dgn", 20.0, ACTIONBUTTON_OK, {kDeleteScale, kScaleSettings}},
        {"Cancel", L"A1-sheet.dgn", 20.0, ACTIONBUTTON_CANCEL, {kScaleSettings}},
        {"no saved scale", L"A1-sheet.dgn", 0.0, 0, {}},
        {"not a border sheet", L"detail.dgn", 20.0, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        gSettings.dialog.tools.drawingScale.DrawingScaleSource = 0;
        gSettings.dialog.tools.drawingScale.ScaleFromDgn = c.savedScale;
        if (c.answer)
            hostTesting::pushAnswer(c.answer);

        // References from earlier cases stay attached. That does no harm, because events and boxes
        // were cleared and only this attach is judged.
        attach(c.file);

        EXPECT_EQ(c.expected, queued());
        ASSERT_EQ(c.answer ? 1u : 0u, hostTesting::messageBoxes().size());
        if (c.answer)
        {
            EXPECT_EQ(-13, hostTesting::messageBoxes()[0].id);
            EXPECT_EQ(L"A standard border sheet has been attached. Do you wish to delete the saved scale for this "
                      L"design file?",
                      hostTesting::messageBoxes()[0].text);
        }
    }
}

TEST_F(BorderSheets, DetachingOrRescalingTheSheetOfTheScaleAsksForTheScaleSettings)
{
    ASSERT_NE(nullptr, attach(L"A1-sheet.dgn"));
    DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;

    hostTesting::clearEvents();
    // Marks the current scale as taken from the border sheet. Without that, a change to the sheet
    // would not concern the drawing's scale.
    scale.DrawingScaleSource = 2;
    ASSERT_EQ(SUCCESS, mdlRefFile_setScale(firstReference(), 100.0));
    EXPECT_EQ(std::vector<UInt64>{kScaleSettings}, queued());

    hostTesting::clearEvents();
    hostTesting::clearMessageBoxes();
    // Set again because the hook for the rescaled sheet has run in between and may have changed
    // the source.
    scale.DrawingScaleSource = 2;
    scale.MultiScale = 0;
    // Queued before the detach, since the question comes up while the reference is being detached.
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    ASSERT_EQ(SUCCESS, mdlRefFile_detach(firstReference()));
    // Saving is queued before the settings, so the scale is kept by the time they open.
    EXPECT_EQ((std::vector<UInt64>{kSaveScale, kScaleSettings}), queued());
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"The standard border sheet has been detached. Do you wish to save the current scale for this design "
              L"file?",
              hostTesting::messageBoxes()[0].text);
    EXPECT_EQ(nullptr, firstReference());
}

} // namespace mainhooks_test
