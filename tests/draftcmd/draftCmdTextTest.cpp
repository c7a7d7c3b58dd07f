// A feature's text placed from its key-in: which text the placement starts with, when the
// user is asked for it and when the Place Text dialog shows it.
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/forestFixture.h"
#include "dialogResources.h"
#include "draftCmd.h"
#include "host/testing.h"
#include "host/testingTool.h"
#include "mainHooks.h"
#include "draftFeature.h"
#include "draftState.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlState.h"

// Drives the text placement command through the host's test layer and reads back what it leaves:
// the first string of the global text settings, the recorded tool, the Place Text dialog and the
// message boxes. Tests set the feature's predefined text and match rule before calling the
// command, and queue the answers to a prompt before the call that opens it, because a modal dialog
// is answered while that call is still running. The global settings are the state shared between a
// test and the command. The last test drafts a feature instead and follows the commands that pass
// through the queue.
extern "C" const MdlResourceTable mdlAppResources;

namespace draftcmdtexttest {

using foresttest::Feature;
using foresttest::Forest;

// The settings are process globals, so SetUp copies the parts these tests change and TearDown puts
// them back. A test that changes another part must save it here as well, or the change reaches the
// tests after it.
class DraftCmdText : public ::testing::Test
{
protected:
    static inline MdlDescP app = nullptr;
    static void SetUpTestSuite()
    {
        // The suite set-up can run again in one process, for example when tests are repeated. The
        // static pointer outlives the suite, so the hooks, commands and settings variable are
        // published just once.
        if (app)
            return;
        app = hostTesting::attachApplication(L"DRAFTCMDTEXTTEST", &mdlAppResources);
        ASSERT_EQ(SUCCESS, mainHooks_publishHooks());
        ASSERT_EQ(SUCCESS, mainUtility_publishCommands());
        // Publishes gSettings by name to the dialog box expressions, so that dialog items can
        // refer to its members by access string.
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        Feature* roads = forest.table("ROADS");
        label = Forest::add(roads, "Label", 0, QXFEATURE_TYPE_Text);
        label->dialog.checks.iElmTypes[TEXT_ELM] = 1;
        label->dialog.checks.iTextString = 1;
        forest.renumber();
        // The copies are taken before the first change below; taken later they would hold the
        // test's values and TearDown would restore those.
        savedForest = gSettings.featureForest;
        savedDraft = gSettings.dialog.draft;
        savedText = gSettings.dialog.tools.draftTextSettings;
        savedChosen = gSettings.dialog.chooseText;
        savedGraphics = gSettings.graphicsMode;
        gSettings.graphicsMode = true;
        gSettings.featureForest = forest.head;
        gSettings.dialog.draft.iActiveFeatureID = 0;
        // A marker that tells "nothing was placed" from "an empty text was placed", which is a
        // valid outcome in one of the cases below.
        std::strcpy(gSettings.dialog.tools.draftTextSettings.String1, "untouched");
        hostTesting::clearEvents();
    }
    void TearDown() override
    {
        // Starting the default command ends the running placement before its dialog and the
        // feature forest are taken away. The forest is a member of the fixture and dies with it,
        // so the global pointer must be put back here.
        mdlState_startDefaultCommand();
        if (MSDialog* db = mdlDialog_find(DRAFTCMD_DIALOG_PlaceText, nullptr))
            mdlWindow_close(db, 0);
        gSettings.featureForest = savedForest;
        gSettings.dialog.draft = savedDraft;
        gSettings.dialog.tools.draftTextSettings = savedText;
        gSettings.dialog.chooseText = savedChosen;
        gSettings.graphicsMode = savedGraphics;
    }
    // Sets the text the feature predefines, with a backquote between alternatives. The defaults
    // mean plain text without wildcards and no required match, so a test names only what it
    // changes.
    void predefine(const char* text, int level = 0, bool match = false)
    {
        std::strcpy(label->dialog.required.cTextA, text);
        label->dialog.iTextWildcardLevel = level;
        label->dialog.checks.iTextMatch = match;
    }
    // Reads the text shown in the Place Text dialog. An open dialog with an empty field gives an
    // empty string, while a missing dialog or an unreadable item gives "<closed>", so the two
    // can't be confused.
    std::wstring dialogText()
    {
        MSDialog* db = mdlDialog_find(DRAFTCMD_DIALOG_PlaceText, nullptr);
        std::wstring value;
        if (!db || !hostTesting::getItemValue(&value, DRAFTCMD_DIALOG_PlaceText, RTYPE_MLText, DRAFTCMD_ITEM_PlaceText))
            return L"<closed>";
        return value;
    }
    // The command takes the feature's id as decimal text, as it would arrive from a key-in.
    std::wstring idArg() const { return std::to_wstring(label->iId); }

    Forest   forest;
    Feature* label = nullptr;
    QXLIB_SYMBOLOGYFEATURE* savedForest = nullptr;
    DICTIONARY_SETTINGS_DRAFT savedDraft{};
    DICTIONARY_SETTINGS_TOOLS_DRAFTTEXTSETTINGS savedText{};
    DICTIONARY_SETTINGS_CHOOSETEXT savedChosen{};
    decltype(gSettings.graphicsMode) savedGraphics{};
};

// The cases share one set-up, so each starts with the string and dialog the previous one left.
// That makes the empty case meaningful: the case before it leaves "K*", which would still be there
// if the empty text were not written.
TEST_F(DraftCmdText, TheStartingTextAndTheDialog)
{
    struct Case
    {
        const char* predefined;
        int         level;
        const char* last;
        // 0 leaves the case check off; 2 expects the text in upper case and 3 in lower case.
        int         caseValue;
        const char* placed;
    } cases[] = {
        {"A`B", 0, "B", 0, "B"},          // the alternative the last text matches
        {"A`B", 0, "C", 0, "C"},          // none: the last text
        {"Kerb", 0, "C", 0, "Kerb"},      // one alternative
        {"K*`L*", 2, "Lip", 0, "K*"},     // patterns: the first one
        {"", 0, "C", 0, ""},              // nothing predefined
        {"kerb", 0, "", 2, "KERB"},       // upper case
        {"KERB", 0, "", 3, "kerb"},       // lower case
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.predefined + std::string(" / ") + c.last);
        predefine(c.predefined, c.level);
        label->dialog.checks.iTextCase = c.caseValue != 0;
        label->dialog.iTextCase = c.caseValue;
        std::strcpy(gSettings.dialog.chooseText.cTextA, c.last);
        draftCmd_placeFeatureText(idArg().c_str());
        EXPECT_STREQ(c.placed, gSettings.dialog.tools.draftTextSettings.String1);
        EXPECT_EQ(hostTesting::fromUtf8(c.placed), dialogText());
        EXPECT_EQ(hostTesting::ToolRecord::Primitive, hostTesting::tool().kind);
        EXPECT_EQ(label->iId, gSettings.dialog.draft.iActiveFeatureID);
    }
}

// With one alternative and no wildcards only one text can meet the required match, so there is
// nothing to ask the user and nothing to edit in the dialog.
TEST_F(DraftCmdText, ASingleMatchStringIsPlacedWithoutPromptOrDialog)
{
    predefine("KERB", 0, true);
    draftCmd_placeFeatureText(idArg().c_str());
    EXPECT_STREQ("KERB", gSettings.dialog.tools.draftTextSettings.String1);
    EXPECT_EQ(L"<closed>", dialogText());
    EXPECT_EQ(hostTesting::ToolRecord::Primitive, hostTesting::tool().kind);
}

TEST_F(DraftCmdText, AMatchRequiredIsAskedForUnderTheFeaturesName)
{
    predefine("A`B", 0, true);
    std::wstring title;
    // The step is queued first and runs when the prompt opens inside the command. It captures by
    // reference, which works because the title outlives the call.
    hostTesting::pushModalStep(DIALOGID_TextPrompt, [&](MSDialog* db) {
        MSWChar text[128] = L"";
        mdlWindow_titleGet(text, 127, db);
        title = text;
        std::string error;
        EXPECT_TRUE(hostTesting::pressButton(DIALOGID_TextPrompt, ITEMID_Cancel, &error)) << error;
    });
    draftCmd_placeFeatureText(idArg().c_str());
    EXPECT_EQ(L"Label", title);
    EXPECT_STREQ("untouched", gSettings.dialog.tools.draftTextSettings.String1);   // cancelled: nothing placed
    EXPECT_EQ(L"<closed>", dialogText());

    // The second round types "B", one of the two alternatives, so the match is met at the first
    // try and one step is enough.
    hostTesting::pushModalStep(DIALOGID_TextPrompt, [&](MSDialog*) {
        std::string error;
        EXPECT_TRUE(hostTesting::setItemValue(DIALOGID_TextPrompt, RTYPE_Text, TEXTPROMPT_ITEM_Text, L"B", &error)) << error;
        EXPECT_TRUE(hostTesting::pressButton(DIALOGID_TextPrompt, ITEMID_OK, &error)) << error;
    });
    draftCmd_placeFeatureText(idArg().c_str());
    EXPECT_STREQ("B", gSettings.dialog.tools.draftTextSettings.String1);
    EXPECT_EQ(L"<closed>", dialogText());   // asked already: no dialog
}

// The command takes up to 1023 characters: a typed text of that length is placed whole, a
// longer one is refused and asked for again, never placed cut.
TEST_F(DraftCmdText, ATypedTextIsPlacedWholeOrAskedForAgain)
{
    // The pattern accepts what begins with "A", and the typed texts do, so their length alone
    // decides the outcome.
    predefine("A*", 1, true);
    // One "A" and 1022 times "q" make the longest text allowed, 1023 characters; one more "q"
    // makes the shortest one refused.
    const std::wstring a1023 = L"A" + std::wstring(1022, L'q'), a1024 = a1023 + L"q";
    struct Case
    {
        const char*               what;
        std::vector<std::wstring> typed;   // at each opening; empty: cancelled
        std::string               placed;
        size_t                    warnings;
    } cases[] = {
        {"256 characters", {a1023.substr(0, 256)}, std::string(a1023.begin(), a1023.begin() + 256), 0},
        {"1023 characters", {a1023}, std::string(a1023.begin(), a1023.end()), 0},
        {"1024 characters, then cancelled", {a1024, L""}, "untouched", 1},
        {"1024 characters, then 1023", {a1024, a1023}, std::string(a1023.begin(), a1023.end()), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The marker is set again for each case, since SetUp ran only once. Without it the
        // cancelled case would find the 1023 characters placed by the case before it.
        std::strcpy(gSettings.dialog.tools.draftTextSettings.String1, "untouched");
        hostTesting::clearMessageBoxes();
        for (const std::wstring& typed : c.typed)
            hostTesting::pushModalStep(DIALOGID_TextPrompt, [typed](MSDialog*) {
                std::string error;
                if (typed.empty())
                {
                    EXPECT_TRUE(hostTesting::pressButton(DIALOGID_TextPrompt, ITEMID_Cancel, &error)) << error;
                    return;
                }
                EXPECT_TRUE(hostTesting::setItemValue(DIALOGID_TextPrompt, RTYPE_Text, TEXTPROMPT_ITEM_Text, typed,
                                                      &error))
                    << error;
                EXPECT_TRUE(hostTesting::pressButton(DIALOGID_TextPrompt, ITEMID_OK, &error)) << error;
            });
        draftCmd_placeFeatureText(idArg().c_str());
        // Drops steps that were not used up; a leftover would answer the prompt of the next case.
        hostTesting::clearScript();
        EXPECT_EQ(c.placed, gSettings.dialog.tools.draftTextSettings.String1);
        EXPECT_EQ(c.warnings, hostTesting::messageBoxes().size());
    }
}

TEST_F(DraftCmdText, AnUnknownFeatureDoesNothing)
{
    predefine("Kerb");
    for (const MSWChar* arg : {L"999", L"-1"})
    {
        draftCmd_placeFeatureText(arg);
        EXPECT_STREQ("untouched", gSettings.dialog.tools.draftTextSettings.String1);
        EXPECT_EQ(hostTesting::ToolRecord::None, hostTesting::tool().kind);
    }
    // without an argument the active feature is placed
    gSettings.dialog.draft.iActiveFeatureID = label->iId;
    // A null argument falls back to the active feature id set just above.
    draftCmd_placeFeatureText(nullptr);
    EXPECT_STREQ("Kerb", gSettings.dialog.tools.draftTextSettings.String1);
}

TEST_F(DraftCmdText, TheReturnFunctionIsKeptForThePlacement)
{
    static int calls = 0;
    // The lambda captures nothing, so it converts to a plain function pointer. The test compares
    // that pointer and does not wait for a call.
    const DraftCmdReturnFunc back = [] { ++calls; };
    EXPECT_EQ(QX_SUCCESS, draftCmd_placePredefinedText(L"Tx", nullptr, nullptr, nullptr, nullptr, back, 0, 0, false));
    EXPECT_EQ(back, draftCmd_getPrimitiveReturnFuncP());
    EXPECT_EQ(DRAFTCMD_MSG_PlaceTextCommand, hostTesting::tool().commandMessage);
    EXPECT_EQ(DRAFTCMD_MSG_PlaceTextPrompt, hostTesting::tool().promptMessage);
    draftCmd_setPrimitiveReturnFuncP(nullptr);
    EXPECT_EQ(nullptr, draftCmd_getPrimitiveReturnFuncP());
    // A missing text is refused with an error, unlike an empty one.
    EXPECT_EQ(QX_ERROR, draftCmd_placePredefinedText(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, false));
}

// A feature whose user data can only be attached once the element exists queues the
// symbology watch as it is drafted; the queued command reaches its handler.
TEST_F(DraftCmdText, DraftingAFeatureWithFixedUserDataStartsTheSymbologyWatch)
{
    QXLIB_SYMBOLOGYDIALOG& f = label->dialog;
    f.checks.iUserData = f.checks.iUserDataContents = 1;
    f.iUserDataType = 1;
    f.required.iUserDataMatchMode = QXSYMB_USERDATA_EQUALS;
    // Cleared first, so that the 1 expected below can only come from running the queue.
    draft_state.watchSymbology = 0;
    draft_setNonKeyinSettings(&f);
    hostTesting::runQueue();
    EXPECT_EQ(1, draft_state.watchSymbology);
    // This command number switches the watch off again, which shows that the queue reaches the
    // handler.
    mdlDialog_cmdNumberQueue(0, 0x031D030000000000ULL, L"", nullptr);
    hostTesting::runQueue();
    EXPECT_EQ(0, draft_state.watchSymbology);
}

} // namespace draftcmdtexttest
