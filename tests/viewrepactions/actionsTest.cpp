// Conform, delete and drop of the elements that selected report rows describe, run from
// their key-ins over the commands' drawing (KERB lines of weight 4 at heavy and heavy2).
#include "qxElm.h"
#include "viewRepFixture.h"

namespace viewrepactionstest {
namespace {

using conformenginetest::beginsWith;

// Sends the commands by number over report rows that a test has filled in and selected, then
// checks the elements, the remaining rows, the message boxes and the message centre. Answers to
// pickers and prompts must be queued before the command is sent, because its results are read as
// soon as the call returns. The shared settings decide whether a prompt appears and what becomes
// of processed rows, so tests set the ones they depend on first.
constexpr UInt64 CMD_CONFORM = 0x0317090000000000ULL;
constexpr UInt64 CMD_DROP = 0x03170A0000000000ULL;
constexpr UInt64 CMD_DELETE = 0x03170D0000000000ULL;

// Titles and row values pair up by position. Without an Element_ID column the row describes a set
// of elements and not a single one, which is how one row reaches both heavy lines.
const Row kHeavyTitles = {L"Feature", L"MSLevel", L"Line_Colour", L"Line_Weight", L"Element_Type"};
const Row kHeavyRow = {L"***UNKNOWN***", L"KERB", L"3", L"4", L"3"};

// Adds two preparations to the base fixture: a list with the heavy row selected, and a queued
// answer for the feature picker. Both have to run before the command is sent.
class Actions : public ViewRep
{
public:
    void heavyRowSelected()
    {
        fill(kHeavyTitles, {kHeavyRow});
        select({0});
    }
    // the picker answers with the feature of that name
    void pickOnOpen(const char* name)
    {
        // The step is stored now and runs when the picker opens. It captures the pointer and not
        // the text, so the name must live until then; the tests pass string literals.
        hostTesting::pushModalStep(TOOLSFEATURE_DIALOGID, [name](MSDialog* picker) {
            RawItemHdr* pickerBox =
                mdlDialog_itemGetByTypeAndId(picker, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox, 0)->rawItemP;
            // Stays -1 when the feature is not in the list, which the assertion below reports by
            // name.
            int row = -1;
            for (int r = 0; r < mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(pickerBox)); ++r)
                if (featureListBox_getFeatureByRow(pickerBox, r) == featureNamed(name))
                    row = r;
            // A failure here returns from the lambda alone, so the test body carries on with its
            // own checks.
            ASSERT_GE(row, 0) << name << " offered";
            ASSERT_TRUE(hostTesting::selectRow(TOOLSFEATURE_DIALOGID, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox, row));
            hostTesting::closeDialog(TOOLSFEATURE_DIALOGID, ACTIONBUTTON_OK);
        });
    }
};

TEST_F(Actions, ConformRewritesEveryMatchAfterOneQuestion)
{
    // Elements are remembered by id, because a rewritten element may no longer be at its old file
    // position. The positions are looked up again after the run.
    const UInt64 ids[] = {idAt(heavy), idAt(heavy2)};
    const UInt32 kerbWeight = featureNamed("Kerb")->dialog.required.iWeight;
    // If the feature asked for weight 4 too, the check after the run would pass without any
    // change.
    ASSERT_NE(4u, kerbWeight);
    heavyRowSelected();
    // Two answers are queued: the feature for the picker, then Yes for the question, whose text is
    // kept.
    pickOnOpen("Kerb");
    std::wstring question;
    answerPrompt(true, &question);
    sendCommand(CMD_CONFORM);

    EXPECT_EQ(1, openedTitled(L"Conform to Feature"));
    EXPECT_TRUE(beginsWith(question, L"Conform all elements matching:\n")) << question;
    EXPECT_NE(std::wstring::npos, question.find(L"to feature 'ROADS.Kerbs.Kerb' with settings:\n")) << question;
    for (UInt64 id : ids)
    {
        UInt32 pos = 0;
        ASSERT_EQ(QX_SUCCESS, qxElm_getFilePosFromElmIDAndModel(&pos, id, model));
        EXPECT_EQ(kerbWeight, weightAt(pos)) << id;
    }
    ASSERT_FALSE(messageCentre().empty());
    EXPECT_EQ(L"2 elements changed to 'Kerb'.", messageCentre().back());
}

TEST_F(Actions, ConformCancelledChangesNothingAndKeepsTheRows)
{
    // With 0, processed rows are removed from the list, so a row still there shows that the run
    // was given up.
    gSettings.dialog.viewReport.iModifiedRows = 0;
    heavyRowSelected();
    pickOnOpen("Kerb");
    answerPrompt(false);
    sendCommand(CMD_CONFORM);
    // The old position can be read directly, since nothing was rewritten.
    EXPECT_EQ(4u, weightAt(heavy));
    EXPECT_EQ(1, mdlListModel_getRowCount(list)) << "an aborted run keeps its rows";
    EXPECT_TRUE(messageCentre().empty());
}

TEST_F(Actions, DeleteWithThePromptOffAsksNothingAndUndoesInOneStep)
{
    gSettings.dialog.prompts.disabled.iViewReportDelete = 1;
    gSettings.dialog.viewReport.iModifiedRows = 0;
    // The row to process is the second one, so the row left afterwards must be the CL row.
    fill(kHeavyTitles, {{L"", L"CL", L"", L"", L""}, kHeavyRow});
    select({1});
    sendCommand(CMD_DELETE);

    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_FALSE(exists(heavy));
    EXPECT_FALSE(exists(heavy2));
    EXPECT_TRUE(exists(kerbLine));
    ASSERT_FALSE(messageCentre().empty());
    EXPECT_EQ(L"2 elements deleted.", messageCentre().back());
    ASSERT_EQ(1, mdlListModel_getRowCount(list)) << "the processed row is removed";
    EXPECT_EQ(0, selectedCount());

    // A single undo brings both lines back, so the whole run has to be one undo step.
    ASSERT_EQ(SUCCESS, mdlUndo_undo());
    EXPECT_TRUE(exists(heavy));
    EXPECT_TRUE(exists(heavy2));
}

// One selected row puts its own description after the question, so only the beginning is compared.
// Several rows are merely counted. The answer is always No, which lets the four cases share one
// drawing.
TEST_F(Actions, TheDeleteAndDropQuestionsNameTheRowOrCountTheRows)
{
    const struct
    {
        UInt64           command;
        std::vector<int> rows;
        std::wstring     question;
    } cases[] = {
        {CMD_DELETE, {1}, L"Do you wish to delete all elements matching symbology:\n"},
        {CMD_DELETE, {0, 1}, L"Delete all elements matching the 2 selected rows?"},
        {CMD_DROP, {1}, L"Do you wish to drop all elements matching symbology:\n"},
        {CMD_DROP, {0, 1}, L"Drop all elements matching the 2 selected rows?"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.question);
        fill(kHeavyTitles, {{L"", L"CL", L"", L"", L"3"}, kHeavyRow});
        // Rows are selected one call at a time and add up, as the count of 2 in the question
        // confirms. Filling the list again starts from an empty selection.
        for (int r : c.rows)
            select({r});
        std::wstring asked;
        answerPrompt(false, &asked);
        sendCommand(c.command);
        EXPECT_TRUE(beginsWith(asked, c.question)) << asked;
        if (c.rows.size() == 1)
        {
            EXPECT_GT(asked.size(), c.question.size()) << "the row's description follows";
        }
        EXPECT_TRUE(exists(heavy) && exists(centreLine)) << "cancelled: nothing changed";
        EXPECT_TRUE(messageCentre().empty());
    }
}

TEST_F(Actions, DeleteSkipsAComplexComponent)
{
    gSettings.dialog.prompts.disabled.iViewReportDelete = 1;
    // Without this the search would not reach the line inside the door, and there would be nothing
    // to skip.
    gSettings.config.bCheckCellComponents = 1;   // finds reach into cells
    const UInt64 doorLine = componentId(door, 1);
    fill({L"Element_ID", L"MSLevel", L"Element_Type"}, {{std::to_wstring(doorLine), L"DOORS", L"3"}});
    select({0});
    sendCommand(CMD_DELETE);

    EXPECT_TRUE(exists(door));
    ASSERT_FALSE(messageCentre().empty());
    // The component was found but not deleted, so it counts as skipped and the door stays whole.
    EXPECT_EQ(L"0 elements deleted.\nOne complex element was skipped.", messageCentre().back());
}

TEST_F(Actions, DropOverLinesAsksWhetherToAbortAndCountsEachNonCell)
{
    gSettings.dialog.prompts.disabled.iViewReportDrop = 1;
    gSettings.dialog.viewReport.iModifiedRows = 0;
    heavyRowSelected();
    // This question still comes with the drop prompt switched off, so it needs an answer of its
    // own. No lets the run go on, and both lines are then counted as skipped.
    hostTesting::pushAnswer(ACTIONBUTTON_NO);   // do not abort
    sendCommand(CMD_DROP);

    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"The first matching element is not a cell.\nAbort Drop-All operation?",
              hostTesting::messageBoxes()[0].text);
    EXPECT_TRUE(exists(heavy) && exists(heavy2));
    ASSERT_FALSE(messageCentre().empty());
    EXPECT_EQ(L"0 cells dropped.\n2 elements skipped.", messageCentre().back());

    // answered Yes the run stops at once: nothing to report, the row stays
    hostTesting::clearEvents();
    heavyRowSelected();
    hostTesting::pushAnswer(ACTIONBUTTON_YES);
    sendCommand(CMD_DROP);
    EXPECT_TRUE(messageCentre().empty());
    EXPECT_EQ(1, mdlListModel_getRowCount(list));
}

TEST_F(Actions, DropTakesTheDoorCellApart)
{
    gSettings.dialog.prompts.disabled.iViewReportDrop = 1;
    DgnModelRefP m = model;
    // The end of the file before the drop. The released lines are written from here on, so the end
    // moves by 2 and the first of them can be read at this position.
    const UInt32 end = mdlElement_getFilePos(FILEPOS_EOF, &m);
    fill({L"Feature_Type", L"Cell_Name", L"MSLevel"}, {{L"Cell", L"door_1", L"DOORS"}});
    select({0});
    sendCommand(CMD_DROP);
    ASSERT_FALSE(messageCentre().empty());
    EXPECT_EQ(L"One cell dropped.", messageCentre().back());
    EXPECT_FALSE(exists(door));
    ASSERT_EQ(end + 2, mdlElement_getFilePos(FILEPOS_EOF, &m)) << "its two lines, not its header";
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model, end));
    // A cleared complex flag means that the line no longer belongs to a cell.
    EXPECT_FALSE(el.ehdr.flags & ELMHDR_COMPLEX) << "the door's line stands alone";
}

TEST_F(Actions, ADesignFileThatCannotBeFoundStopsTheRun)
{
    gSettings.dialog.prompts.disabled.iViewReportDelete = 1;
    // The path has an ellipsis in the middle and leads nowhere. Level and weight would match the
    // heavy lines, so their survival shows that the run stopped before deleting.
    fill({L"Design_File", L"MSLevel", L"Line_Weight"}, {{L"C:\\nowhere\\...\\road.dgn", L"KERB", L"4"}});
    select({0});
    sendCommand(CMD_DELETE);
    ASSERT_EQ(1u, boxTexts().size());
    EXPECT_TRUE(beginsWith(boxTexts()[0], L"WARNING: Can't locate design file from shortened path:\n"));
    EXPECT_TRUE(exists(heavy));
    EXPECT_TRUE(messageCentre().empty());
}

TEST_F(Actions, ProcessedRowsAreColouredOrLeftByTheSetting)
{
    gSettings.dialog.prompts.disabled.iViewReportDelete = 1;
    MSColorPalette* saved = gSettings.colourPalette;
    // The test brings its own palette, because the colours are compared by palette index. The
    // previous one is put back at the end.
    gSettings.colourPalette = mdlColorPal_create(256);
    // Mode 2 gives palette index 4 and mode 3 gives index 10. Mode 1 leaves the cell without a
    // colour of its own, so reading it fails and counts as -1.
    const struct
    {
        int mode, paletteIndex;   // -1: the list's default colour
    } cases[] = {{2, 4}, {3, 10}, {1, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        gSettings.dialog.viewReport.iModifiedRows = c.mode;
        fill(kHeavyTitles, {{L"", L"CL", L"", L"", L""}, kHeavyRow});
        select({0, 1});
        sendCommand(CMD_DELETE);
        ASSERT_EQ(2, mdlListModel_getRowCount(list)) << "only mode 0 removes rows";
        for (int row : {0, 1})
        {
            // Cell 1 is the MSLevel column. Both selected rows are checked, the CL row included.
            MSColorDescr colour{};
            ListCell*    cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, row), 1);
            EXPECT_EQ(c.paletteIndex, mdlListCell_getTextColor(cell, &colour) == SUCCESS ? colour.paletteIndex : -1);
        }
        // Restores the deleted lines, so the next mode has something to delete again.
        mdlUndo_undo();
    }
    mdlColorPal_destroy(gSettings.colourPalette);
    gSettings.colourPalette = saved;
}

TEST_F(Actions, WithoutTheConformRightNothingRuns)
{
    // The right to suggest is not enough, even for a delete. The prompt is off, so the lines
    // cannot have survived merely because a question went unanswered.
    gSettings.currentUser.iRights = RIGHT_SUGGEST;
    gSettings.dialog.prompts.disabled.iViewReportDelete = 1;
    heavyRowSelected();
    sendCommand(CMD_DELETE);
    EXPECT_TRUE(exists(heavy));
    EXPECT_TRUE(messageCentre().empty());
}

} // namespace
} // namespace viewrepactionstest

namespace viewrepactionstest {
namespace {

TEST_F(Actions, MenuTogglesFlipTheirSettingByKeyin)
{
    DICTIONARY_SETTINGS_DIALOG& d = gSettings.dialog;
    // The table holds pointers into the live settings, so a change made by a key-in can be read
    // through them directly.
    const struct
    {
        const wchar_t* keyin;
        Int32*         flag;
    } cases[] = {
        {L"QUILLMARSH VIEWREPORT PROMPT CONFORM", &d.prompts.disabled.iViewReportConformTo},
        {L"QUILLMARSH VIEWREPORT PROMPT DROP", &d.prompts.disabled.iViewReportDrop},
        {L"QUILLMARSH VIEWREPORT PROMPT DELETE", &d.prompts.disabled.iViewReportDelete},
        {L"QUILLMARSH VIEWREPORT PROMPT DISPLAYCONFORMING", &d.prompts.disabled.iDisplayConformingElms},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::wstring(c.keyin));
        *c.flag = 0;
        // Typed twice from 0, the flag must go to 1 and back. A 1 means that the prompt is
        // switched off, as in the delete tests above.
        hostTesting::typeKeyin(c.keyin);
        EXPECT_EQ(1, *c.flag);
        hostTesting::typeKeyin(c.keyin);
        EXPECT_EQ(0, *c.flag);
    }
    // Showing and hiding the query have a key-in each, unlike the prompts, where one key-in works
    // both ways.
    d.viewReport.iViewSQLQuery = 0;
    hostTesting::typeKeyin(L"QUILLMARSH VIEWREPORT SHOWSQL");
    EXPECT_EQ(1, d.viewReport.iViewSQLQuery);
    hostTesting::typeKeyin(L"QUILLMARSH VIEWREPORT HIDESQL");
    EXPECT_EQ(0, d.viewReport.iViewSQLQuery);
    // The starting value is read and not set, so the check is that the key-in reverses whatever
    // was there.
    const bool dontShow = d.viewReport.biDontShowConformingElms;
    hostTesting::typeKeyin(L"QUILLMARSH VIEWREPORT DONTSHOWCONFORMING");
    EXPECT_NE(dontShow, d.viewReport.biDontShowConformingElms);
}

} // namespace
} // namespace viewrepactionstest
