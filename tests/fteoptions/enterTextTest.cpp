// The Enter Text dialog's hooks over a prompt of dialog_getTextModal: OK only while a text
// that must match does, the suggestions offered, the size with a prompt, and its help.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "dialogResources.h"
#include "dialogText.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "toolsEnterText.h"

// Drives the text prompt dialog from inside its own modal call and checks what it shows, accepts
// and returns. A test fills a DIALOG_TEXTPROMPT, and run queues a step for the dialog before
// opening it. The step reads or changes the open dialog and then presses a button, which lets the
// call return. Whatever is needed afterwards is copied out by the step. The fixture resets
// gSettings and the host's recorded events and message boxes before each test, since the checks
// read those records.
extern "C" const MdlResourceTable mdlAppResources;

namespace entertexttest {

class EnterText : public ::testing::Test
{
protected:
    static inline MdlDescP app = nullptr;
    // Both saved values are read while the fixture is constructed, which is before SetUp
    // overwrites them, so TearDown can put the earlier settings back.
    bool  savedGraphics = gSettings.graphicsMode;
    Int32 savedNonGraphical = gSettings.iNonGraphical;

    static void SetUpTestSuite()
    {
        // The application is kept for the whole process. The guard stops a repeated suite set-up,
        // as with --gtest_repeat, from attaching and publishing a second time.
        if (!app)
        {
            app = hostTesting::attachApplication(L"ENTERTEXTTEST", &mdlAppResources);
            hostTesting::setCurrentApplication(app);
            mainHooks_publishHooks();
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
            mainUtility_publishCommands();
        }
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
    }
    void TearDown() override
    {
        hostTesting::clearScript();
        hostTesting::clearMessageBoxes();
        gSettings.graphicsMode = savedGraphics;
        gSettings.iNonGraphical = savedNonGraphical;
    }

    static DIALOG_TEXTPROMPT mustMatch(const wchar_t* patterns)
    {
        // Value-initialised, so prompt, suggestions and helpFile stay empty unless a test sets
        // them. In patterns a back quote separates templates: "A*`B*" holds two.
        DIALOG_TEXTPROMPT p{};
        p.title = L"Enter Kerb Name";
        p.patterns = patterns;
        p.wildcardLevel = 1;
        p.validate = true;
        return p;
    }
    // runs the prompt with step inside the open dialog; the text entered, or "" on cancel
    static std::wstring run(const DIALOG_TEXTPROMPT& p, std::function<void(MSDialog*)> step)
    {
        // Queued before the call below, because dialog_getTextModal does not return until the
        // dialog ends. A step must therefore finish by pressing OK or Cancel.
        hostTesting::pushModalStep(DIALOGID_TextPrompt, std::move(step));
        wchar_t text[256] = L"";
        // The limit of 255 leaves one place in the array for the terminator. Cancelling and
        // accepting an empty text both come back as "", so a test cannot tell them apart by the
        // result.
        return dialog_getTextModal(text, 255, &p) == 0 ? text : L"";
    }
    static bool okEnabled(MSDialog* db)
    {
        DialogItem* ok = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, ITEMID_OK, 0);
        // A missing button also gives false, so a check that OK is disabled means something only
        // beside one that finds it enabled, as the first test has.
        return ok && mdlDialog_itemGetEnabledState(db, ok->itemIndex);
    }
    static bool shown(MSDialog* db, UInt32 type, Int32 id)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
        return item && mdlDialog_itemIsVisible(db, item->itemIndex);
    }
    static std::vector<std::wstring> offered(MSDialog* db)
    {
        std::vector<std::wstring> rows;
        DialogItem* combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, TOOLSENTERTEXT_ITEM_Combo, 0);
        ListModel*  list = combo ? mdlDialog_comboBoxGetListModelP(combo->rawItemP) : nullptr;
        // The null check comes first in the condition, so a missing combo box or model gives an
        // empty result and not a crash.
        for (int i = 0; list && i < mdlListModel_getRowCount(list); ++i)
            rows.push_back(mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, i), 0)));
        return rows;
    }
    static void type(const std::wstring& text)
    {
        std::string error;
        EXPECT_TRUE(hostTesting::setItemValue(DIALOGID_TextPrompt, RTYPE_ComboBox, TOOLSENTERTEXT_ITEM_Combo, text,
                                              &error))
            << error;
    }
};

TEST_F(EnterText, OkFollowsWhetherTheTextMeetsATemplate)
{
    const DIALOG_TEXTPROMPT p = mustMatch(L"A*`B*");
    const std::wstring entered = run(p, [](MSDialog* db) {
        EXPECT_TRUE(shown(db, RTYPE_MLText, 36652));   // the templates and, at level 1, their hints
        EXPECT_TRUE(shown(db, RTYPE_PushButton, 34140));
        EXPECT_FALSE(shown(db, RTYPE_Generic, TOOLSENTERTEXT_ITEM_Preview));   // no element to preview
        // "C1" fits neither A* nor B*, so OK goes off. "B2" fits the second template, which shows
        // that meeting one of them is enough.
        type(L"C1");
        EXPECT_FALSE(okEnabled(db));
        type(L"B2");
        EXPECT_TRUE(okEnabled(db));
        hostTesting::pressButton(DIALOGID_TextPrompt, ITEMID_OK);
    });
    EXPECT_EQ(L"B2", entered);

    // without must-match any text will do, and the templates are not shown
    DIALOG_TEXTPROMPT loose = p;
    loose.validate = false;
    run(loose, [](MSDialog* db) {
        type(L"C1");
        EXPECT_TRUE(okEnabled(db));
        EXPECT_FALSE(shown(db, RTYPE_MLText, 36652));
        hostTesting::pressButton(DIALOGID_TextPrompt, ITEMID_Cancel);
    });
}

TEST_F(EnterText, OnlySuggestionsThatMeetATemplateAreOffered)
{
    struct Case
    {
        const char*               what;
        const wchar_t*            patterns;
        // With templates, X1 is dropped because it meets neither A* nor B*. The templates
        // themselves follow the kept suggestions after a "-" row. With null patterns both
        // suggestions stay and nothing is added, although validate is still true.
        std::vector<std::wstring> rows;
    } const cases[] = {
        {"with templates", L"A*`B*", {L"A1", L"-", L"A*", L"B*"}},
        {"without templates", nullptr, {L"A1", L"X1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DIALOG_TEXTPROMPT p = mustMatch(c.patterns);
        p.suggestions = L"A1\nX1";
        std::vector<std::wstring> rows;
        run(p, [&](MSDialog* db) {
            // The rows are copied here because the combo box can be read only while the dialog is
            // open.
            rows = offered(db);
            hostTesting::pressButton(DIALOGID_TextPrompt, ITEMID_Cancel);
        });
        EXPECT_EQ(c.rows, rows);
    }
}

TEST_F(EnterText, APromptMakesTheDialogLargerAndTheTitleIsTheRequests)
{
    DIALOG_TEXTPROMPT p = mustMatch(L"A*");
    p.prompt = L"Name the kerb";
    int width = 0, height = 0, wanted = 0, wantedHeight = 0;
    std::wstring title;
    run(p, [&](MSDialog* db) {
        BSIRect extent{};
        mdlWindow_extentGet(&extent, db);
        // The corners are inclusive, hence the added 1: an extent from 0 to 599 is 600 pixels
        // wide.
        width = extent.corner.x - extent.origin.x + 1;
        height = extent.corner.y - extent.origin.y + 1;
        // The expected size is given in dialog units and converted through the open dialog, so it
        // has to be worked out inside the step too.
        wanted = mdlDialog_toPixels(db, 600);
        wantedHeight = mdlDialog_toPixels(db, 207);
        MSWChar text[256] = L"";
        mdlWindow_titleGet(text, 255, db);
        title = text;
        hostTesting::pressButton(DIALOGID_TextPrompt, ITEMID_Cancel);
    });
    EXPECT_EQ(wanted, width);
    EXPECT_EQ(wantedHeight, height);
    EXPECT_EQ(L"Enter Kerb Name", title);
}

TEST_F(EnterText, HelpOpensTheTargetQuotedOrShowsTheTemplates)
{
    DIALOG_TEXTPROMPT p = mustMatch(L"A*`B*");
    p.helpFile = L"C:\\Standards\\kerb help.pdf";
    run(p, [](MSDialog*) {
        cmd_entertext_help(L"");
        hostTesting::pressButton(DIALOGID_TextPrompt, ITEMID_Cancel);
    });
    std::vector<std::wstring> queued;
    for (const hostTesting::HostEvent& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::CommandQueued && e.number == 0x0306000000000000ULL)
            queued.push_back(e.text);
    // Comparing the whole vector also proves that the command was queued exactly once. The quotes
    // keep the path, which contains a space, together as one argument.
    EXPECT_EQ(std::vector<std::wstring>{L"\"C:\\Standards\\kerb help.pdf\""}, queued);
    // the launcher ran it (and, the file being absent here, said so): no template box
    for (const auto& b : hostTesting::messageBoxes())
        EXPECT_NE(-120, b.id);
    // The first half may have left a box from the launcher, which would upset the count of exactly
    // one below.
    hostTesting::clearMessageBoxes();

    p.helpFile = nullptr;
    run(p, [](MSDialog*) {
        cmd_entertext_help(L"");
        hostTesting::pressButton(DIALOGID_TextPrompt, ITEMID_Cancel);
    });
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes().front();
    EXPECT_EQ(-120, box.id);
    // The back quote between the templates turns into a line break in the box, so "A*`B*" is
    // listed on two lines.
    const std::wstring head = L"The user defined string must match one of the templates below: \n\nA*\nB*\n\n";
    EXPECT_EQ(head, box.text.substr(0, head.size()));
    EXPECT_GT(box.text.size(), head.size());   // the level's hints follow

    // with the dialog closed the help does nothing
    hostTesting::clearMessageBoxes();
    cmd_entertext_help(L"");
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

} // namespace entertexttest
