// The question before a large list is written to a report.
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "qxDialogMsgBox.h"
#include "qxDialogMsgBoxHooks.h"
#include "mainHooks.h"
#include "mdlCExpr.h"
#include "mdlResource.h"
#include "reportLog.h"

// Checks when report_checkMaxLoggable asks before a large report is written, what it asks and what
// it returns. A table of cases sets the global settings, scripts an answer for the modal box and
// calls the function once per case. The scripted step also copies the box's title and text, so a
// title that is still empty afterwards means that no question was asked. The fixture attaches the
// application that supplies the box, fixes the limit at 50 entries and puts the changed settings
// back after the test.
extern "C" const MdlResourceTable mdlAppResources;

namespace {

class MaxLoggable : public ::testing::Test
{
protected:
    // These initialisers run when the fixture object is built, before SetUp and the cases write to
    // gSettings, so TearDown can restore the values found at the start.
    bool  savedGraphics = gSettings.graphicsMode;
    Int32 savedNonGraphical = gSettings.iNonGraphical;
    Int32 savedDisabled = gSettings.dialog.prompts.disabled.iMaxLoggableErrors;
    Int32 savedMax = gSettings.config.iReportMaxLoggable;
    UInt8 savedPrompt = gSettings.config.bReportPromptMaxLog;
    Int32 savedEntries = gSettings.dialog.report.iNumEntries;

    /* the message boxes come from the add-in's resources and hooks */
    static MdlDescP app()
    {
        // A function-local static: the lambda runs on the first call only, so the hooks and the
        // gSettings variable are published once however many tests use the fixture.
        static MdlDescP attached = [] {
            MdlDescP a = hostTesting::attachApplication(L"REPORTLOGTEST", &mdlAppResources);
            EXPECT_EQ(SUCCESS, mainHooks_publishHooks());
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            EXPECT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
            return a;
        }();
        return attached;
    }

    void SetUp() override
    {
        hostTesting::setCurrentApplication(app());
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        gSettings.config.iReportMaxLoggable = 50;
    }
    void TearDown() override
    {
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        gSettings.graphicsMode = savedGraphics;
        gSettings.iNonGraphical = savedNonGraphical;
        gSettings.dialog.prompts.disabled.iMaxLoggableErrors = savedDisabled;
        gSettings.config.iReportMaxLoggable = savedMax;
        gSettings.config.bReportPromptMaxLog = savedPrompt;
        gSettings.dialog.report.iNumEntries = savedEntries;
    }
};

TEST_F(MaxLoggable, AsksAtTheLimitInGraphicalRunsOnly)
{
    const struct
    {
        // The two fields for graphical mode are separate conditions: the seventh case turns
        // graphics off, the eighth keeps it on but sets nonGraphical to 1, and either one
        // suppresses the question.
        bool  graphics;
        Int32 nonGraphical, disabled;
        UInt8 prompt;
        Int32 entries;
        int   answer;   /* 0: none expected */
        bool  toggle;
        int   result;
    } cases[] = {
        {true, 0, 0, 1, 50, ACTIONBUTTON_OK, false, 0},
        {true, 0, 0, 1, 51, ACTIONBUTTON_CANCEL, false, 32768},
        {true, 0, 0, 1, 50, ACTIONBUTTON_OK, true, 0},   // "Do not show me again." switches it off
        {true, 0, 0, 1, 49, 0, false, 0},
        {true, 0, 1, 1, 500, 0, false, 0},
        {true, 0, 0, 0, 500, 0, false, 0},
        {false, 0, 0, 1, 500, 0, false, 0},
        {true, 1, 0, 1, 500, 0, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.entries) + " entries, answer " + std::to_string(c.answer));
        hostTesting::clearMessageBoxes();
        gSettings.graphicsMode = c.graphics;
        gSettings.iNonGraphical = c.nonGraphical;
        // Written anew for each case, because the third case leaves it at 1. Later cases expect no
        // question and would then pass for that reason instead of their own.
        gSettings.dialog.prompts.disabled.iMaxLoggableErrors = c.disabled;
        gSettings.config.bReportPromptMaxLog = c.prompt;
        gSettings.dialog.report.iNumEntries = c.entries;
        // the question, when asked, is answered from the box as a user would
        std::wstring title, text;
        // The step runs only if the box opens. It holds references to title, text and c, so
        // clearScript has to drop an unused step before this iteration's locals go away.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
            title = QXLIB_DIALOG_msgBoxState.title;
            text = QXLIB_DIALOG_msgBoxState.message;
            if (c.toggle)
                hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1,
                                          L"1");
            if (c.answer == ACTIONBUTTON_OK)
                hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
            else
                hostTesting::closeDialog(QXLIB_DIALOGID_MsgBoxRadio, ACTIONBUTTON_CANCEL);
        });
        EXPECT_EQ(c.result, report_checkMaxLoggable(nullptr, L"Roads 7"));
        hostTesting::clearScript();
        // With the limit at 50, 49 entries ask nothing while 50 and 51 do: reaching the limit is
        // enough.
        EXPECT_EQ(c.answer != 0, !title.empty());
        if (c.answer)
        {
            EXPECT_EQ(L"Maximum Loggable Report Entries Reached", title);
            EXPECT_EQ(L"WARNING: There are " + std::to_wstring(c.entries) +
                          L" entries to write to the report: 'Roads 7'\nDo you wish to continue?",
                      text);
            EXPECT_EQ(c.toggle ? 1 : c.disabled, gSettings.dialog.prompts.disabled.iMaxLoggableErrors);
        }
        hostTesting::clearAnswers();
    }
}

} // namespace
