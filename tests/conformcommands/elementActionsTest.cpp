// The conform key-ins that act on the stopped element: delete, delete all, drop, drop all,
// select and select all, over the commands' drawing.
#include <algorithm>
#include "conformCommands.h"
#include "mainUtility.h"
#include "host/testingScan.h"
#include "host/testingTool.h"
#include "mdlCallbacks.h"
#include "mdlOutput.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "tests/common/conformRunFixture.h"

namespace elmacttest {

using conformenginetest::CommandsRun;

// Shared ground for the tests below: helpers that bring the run to a chosen stop, build cells, and
// read back boxes, messages and selection. A typical test calls stopAt, notes endOfModel, queues
// the answers the command will ask for, runs the command, then compares the model and the scan
// counts with what it noted. File positions number single records: a cell's header sits at pos and
// its components at pos + 1 onwards.
class ElementActions : public CommandsRun
{
public:
    void TearDown() override
    {
        // The cursor belongs to the host, not to the fixture, so it is put back here or a
        // command's cursor would carry over into the next test.
        hostTesting::setCursor(0);
        CommandsRun::TearDown();
    }

    // A deleted element fails to read, though its position is not reused or closed up: the end of
    // the model stays where it was after a delete.
    bool exists(UInt32 pos)
    {
        MSElement el;
        return mdlElement_read(&el, model, pos) == SUCCESS;
    }
    // True for a live record that is not a component. ELMHDR_COMPLEX marks components, while a
    // header has ELMHDR_COMPLEX_HEADER, so an outermost cell header passes too.
    bool isTopLevel(UInt32 pos)
    {
        MSElement el;
        return mdlElement_read(&el, model, pos) == SUCCESS && !(el.ehdr.flags & ELMHDR_COMPLEX);
    }
    UInt32 endOfModel()
    {
        // The call takes the address of a model reference, so it gets a local copy and cannot
        // change the fixture's own.
        DgnModelRefP m = model;
        return mdlElement_getFilePos(FILEPOS_EOF, &m);
    }
    // the run started and stepped on until it stops at the element at pos
    void stopAt(UInt32 pos)
    {
        // Starts the run afresh, so a table-driven test can call this once a row. At most 20 steps
        // follow; a drawing with more stops before pos would need a higher limit.
        conform_start(model);
        for (int i = 0; i < 20 && position().unmatchedFilePos && position().unmatchedFilePos != pos; ++i)
            next();
        // A failed ASSERT returns from this helper only, and the calling test goes on; its later
        // checks then fail as well.
        ASSERT_EQ(pos, position().unmatchedFilePos);
    }
    // the next stop of the run after a command (0 at the end)
    UInt32 nextStop()
    {
        next();
        return position().unmatchedFilePos;
    }
    // Boxes pile up until clearMessageBoxes, so a test that loops clears them before the command.
    // In these tests -112 is the question before a delete all, a drop all or a drop in place of a
    // delete, -97 a notice, and -13 the question before selecting a component.
    std::vector<std::wstring> boxTexts(int id)
    {
        std::vector<std::wstring> texts;
        for (const hostTesting::MessageBoxRecord& box : hostTesting::messageBoxes())
            if (box.id == id)
                texts.push_back(box.text);
        return texts;
    }
    std::vector<std::wstring> messageCentre()
    {
        std::vector<std::wstring> texts;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::MessageCentre)
                texts.push_back(e.text);
        return texts;
    }
    // Sorted by position because the order in which the host holds the selection is no part of
    // what is tested; expected lists are therefore written in ascending order.
    std::vector<UInt32> selected()
    {
        std::vector<UInt32> out;
        for (const auto& [m, pos] : hostTesting::selection())
            out.push_back(pos);
        std::sort(out.begin(), out.end());
        return out;
    }
    // a shared cell instance of "TAP" (two FOO lines) on FOO
    UInt32 addSharedCell()
    {
        MSElement hdr;
        DPoint3d  origin{0, 0, 0};
        mdlCell_create(&hdr, L"TAP", &origin, false);
        mdlElement_setProperties(&hdr, &foo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        MSElementDescr* cell = nullptr;
        // EXPECT rather than ASSERT in this helper: ASSERT needs a function returning void, and
        // this one returns the position.
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &hdr));
        MSElement parts[2] = {lineElm(foo, 1, 1), lineElm(foo, 1, 1, 50)};
        for (MSElement& part : parts)
            mdlElmdscr_appendElement(cell, &part);
        mdlElmdscr_validate(cell, nullptr);
        // The definition must be in the file before an instance that refers to it by name is
        // added.
        EXPECT_EQ(SUCCESS, mdlSharedCell_makeSureDefExists(cell, model));
        MSElementDescr* instance = nullptr;
        EXPECT_EQ(SUCCESS, mdlSharedCell_fromCellHeader(&instance, cell, nullptr));
        // 0 tells the caller that no instance was made; stopAt(0) would then not lead to a usable
        // stop.
        const UInt32 pos = instance ? mdlElmdscr_add(instance) : 0;
        // Adding writes the element to the file but leaves the descriptor with the caller, so both
        // the instance and the cell it was made from are freed here.
        mdlElmdscr_freeAll(&instance);
        mdlElmdscr_freeAll(&cell);
        return pos;
    }
    // a command by its number, as the host runs it from a key-in
    void sendCommand(UInt64 number)
    {
        mainUtility_publishCommands();   // once a process: later calls are refused, harmlessly
        // Queuing does not run the command. runQueue does, so the effects can be checked as soon
        // as this helper returns.
        ASSERT_EQ(SUCCESS, mdlDialog_cmdNumberQueue(true, number, nullptr, nullptr));
        hostTesting::runQueue();
    }
    // an unmatched cell "bogus" of two FOO lines
    UInt32 addBogusCell(double x = 0)
    {
        return addCell(L"bogus", foo, {lineElm(foo, 1, 1, x), lineElm(foo, 1, 1, x + 50)});
    }
};

// Goes through the command number, where the other tests call the handlers directly, so it also
// covers the registration of the delete command.
TEST_F(ElementActions, DeleteTakesThePlainElementWithUndoAndLeavesTheRunWhereItWas)
{
    stopAt(heavy);
    sendCommand(0x0318110000000000ULL);   // by its number: the handler is registered
    EXPECT_FALSE(exists(heavy));
    EXPECT_EQ(L"Feature deleted:\n\nPress <Next> to continue", message());
    EXPECT_EQ(1, count(SCAN_STAT_DELETED));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    // A position of 0 here means that the stopped element is gone, not that the run has ended: the
    // next step still reaches the shape.
    EXPECT_EQ(0u, position().unmatchedFilePos);
    EXPECT_EQ(shape, nextStop());
    ASSERT_EQ(SUCCESS, mdlUndo_undo());
    EXPECT_TRUE(exists(heavy));
}

TEST_F(ElementActions, DeleteAtAComplexComponentOffersToDropTheComplexElementInstead)
{
    gSettings.config.bCheckCellComponents = 1;   // the run then stops at the door's lines
    const std::wstring question =
        L"WARNING: This element is a component of a complex header. The complex header must be dropped before the "
        L"element can be deleted.\n\nDo you wish to drop the complex element now?";
    struct Case
    {
        int  answer;
        bool dropped;
    } cases[] = {{ACTIONBUTTON_OK, true}, {ACTIONBUTTON_CANCEL, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        stopAt(door + 1);
        const UInt32 end = endOfModel();
        hostTesting::clearMessageBoxes();
        // Answers are queued before the command because the box is answered while the handler is
        // still running.
        hostTesting::pushAnswer(c.answer);
        cmd_quillmarsh_conform_delete(L"");
        EXPECT_EQ(std::vector<std::wstring>{question}, boxTexts(-112));
        EXPECT_EQ(!c.dropped, exists(door));
        // dropped: the cell's two lines added again as simple elements, not its header;
        // nothing deleted
        EXPECT_EQ(c.dropped ? end + 2 : end, endOfModel());
        // Positions from the old end onwards are exactly the records the command added, so this
        // loop looks at the two new lines.
        for (UInt32 pos = end; pos < endOfModel(); ++pos)
            EXPECT_TRUE(isTopLevel(pos)) << pos;
        EXPECT_EQ(0, count(SCAN_STAT_DELETED));
        if (c.dropped)
            break;
        EXPECT_TRUE(exists(door + 1));
    }
}

TEST_F(ElementActions, DeleteInAReadOnlyFileReportsTheFailure)
{
    // The file is reopened from its path, so the fixture's drawing has to be on disk before it is
    // closed.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(file));
    mdlSystem_closeDesignFile();
    DgnFileP readOnly = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_open(&readOnly, path.c_str(), true));
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(readOnly, 0));
    // The helpers read through this member; without the new value they would go on using the model
    // of the closed file.
    model = mdlModelRef_getActive();
    ASSERT_NE(nullptr, mdlDialog_open(0, CONFORMDIALOG_ID));   // closing the file closed it
    stopAt(heavy);
    hostTesting::clearMessageBoxes();
    cmd_quillmarsh_conform_delete(L"");
    EXPECT_EQ(std::vector<std::wstring>{L"ERROR: Couldn't delete element."}, boxTexts(-97));
    EXPECT_TRUE(exists(heavy));
    EXPECT_EQ(0, count(SCAN_STAT_DELETED));
}

TEST_F(ElementActions, DeleteAllTakesEveryLikeUnmatchedElementAndPutsTheRunBack)
{
    const std::wstring head = L"WARNING: This will delete all elements in the design file that match the symbology:\n'";
    const std::wstring tail = L"'\n\nAre you sure you wish to delete all of these elements?";
    struct Case
    {
        const char*          what;
        // Pointers to members let a row name a position held by the fixture; this->*c.at reads it
        // when the row is run.
        UInt32 ElementActions::*at;
        int                  answer;
        std::wstring         shown;       // empty: the message is left as it was
        int                  deleted;
        UInt32 ElementActions::*resumesAt;   // the stop after next
    } cases[] = {
        // in this order, each row's drawing is what the rows before left
        {"cancelled", &ElementActions::heavy, ACTIONBUTTON_CANCEL, L"", 0, &ElementActions::shape},
        {"the two heavy lines", &ElementActions::heavy, ACTIONBUTTON_OK, L"2 elements deleted.", 2,
         &ElementActions::shape},
        {"the shape alone", &ElementActions::shape, ACTIONBUTTON_OK, L"1 element deleted:\n\nPress <Next> to continue",
         1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each row is a new run, and the counts checked below are for that run: the third row
        // expects 1 deleted although the second ended with 2.
        stopAt(this->*c.at);
        const std::wstring before = message();
        const Int32        unmatched = count(SCAN_STAT_UNMATCHED);
        hostTesting::clearMessageBoxes();
        hostTesting::pushAnswer(c.answer);
        cmd_quillmarsh_conform_deleteall(L"");
        const std::vector<std::wstring> asked = boxTexts(-112);
        // ASSERT, because asked[0] is read next and would be out of range on an empty list.
        ASSERT_EQ(1u, asked.size());
        EXPECT_TRUE(conformenginetest::beginsWith(asked[0], head)) << hostTesting::toUtf8(asked[0]);
        EXPECT_TRUE(conformenginetest::endsWith(asked[0], tail));
        EXPECT_GT(asked[0].size(), head.size() + tail.size());   // the feature's description between
        EXPECT_EQ(c.shown.empty() ? before : c.shown, message());
        EXPECT_EQ(c.deleted, count(SCAN_STAT_DELETED));
        // The stopped element is already among the unmatched, so only the others found are added.
        // Two heavy lines give unmatched + 2 - 1, one more than before; the lone shape gives
        // unmatched + 1 - 1, no change.
        EXPECT_EQ(c.deleted ? unmatched + c.deleted - 1 : unmatched, count(SCAN_STAT_UNMATCHED));
        EXPECT_EQ(c.deleted == 0, exists(this->*c.at));
        // the run goes on after the element where delete all started
        EXPECT_EQ(c.resumesAt ? this->*c.resumesAt : 0u, nextStop());
    }
    // heavy2 was not a stop in any row; it went with heavy in the second.
    EXPECT_FALSE(exists(heavy2));
}

// The refusal is a notice in box -97. No answer is queued, as the question in box -112 must not
// come up at all.
TEST_F(ElementActions, DeleteAllRefusesAComplexComponent)
{
    gSettings.config.bCheckCellComponents = 1;
    stopAt(door + 1);
    const UInt32 end = endOfModel();
    cmd_quillmarsh_conform_deleteall(L"");
    EXPECT_EQ(std::vector<std::wstring>{L"WARNING: This element is a component of a complex header. The 'Delete All' "
                                        L"command does not support complex headers, you must delete each one "
                                        L"individually."},
              boxTexts(-97));
    EXPECT_TRUE(boxTexts(-112).empty());
    EXPECT_TRUE(exists(door + 1));
    EXPECT_EQ(end, endOfModel());
}

// Nothing can be dropped from a line, so the run must also keep its stop: the position is still
// heavy, where a delete would have set it to 0.
TEST_F(ElementActions, DropOfALineChangesNothing)
{
    stopAt(heavy);
    const std::wstring before = message();
    const UInt32       end = endOfModel();
    cmd_quillmarsh_conform_drop(L"");
    EXPECT_TRUE(exists(heavy));
    EXPECT_EQ(end, endOfModel());
    EXPECT_EQ(before, message());
    EXPECT_EQ(0, count(SCAN_STAT_DROPPED));
    EXPECT_EQ(heavy, position().unmatchedFilePos);
}

TEST_F(ElementActions, DropOfACellLeavesItsComponents)
{
    // The cell takes three records: its header at bogus and its lines at bogus + 1 and bogus + 2.
    // Dropping removes these and writes the two lines again at the old end.
    const UInt32 bogus = addBogusCell();
    stopAt(bogus);
    const UInt32 end = endOfModel();
    cmd_quillmarsh_conform_drop(L"");
    EXPECT_FALSE(exists(bogus));
    EXPECT_FALSE(exists(bogus + 1));
    ASSERT_EQ(end + 2, endOfModel());   // its lines, not its header
    for (UInt32 pos = end; pos < end + 2; ++pos)
        EXPECT_TRUE(isTopLevel(pos)) << pos;
    EXPECT_EQ(L"Feature dropped:\n\nPress <Next> to continue", message());
    EXPECT_EQ(1, count(SCAN_STAT_DROPPED));
}

TEST_F(ElementActions, ASharedCellIsDroppedAsTheUserChooses)
{
    struct Case
    {
        const char* what;
        int         answer, choice;
        bool        dontShowAgain;
        // Dropping to a normal cell gives three records, a header and two lines; dropping to
        // primitives gives the two lines alone.
        std::vector<int> appendedTypes;   // the live records after the old end, in order
        Int32       promptAfter;
    } cases[] = {
        {"to a normal cell", ACTIONBUTTON_OK, 0, false, {CELL_HEADER_ELM, LINE_ELM, LINE_ELM}, 1},
        {"to primitives, not asked again", ACTIONBUTTON_OK, 1, true, {LINE_ELM, LINE_ELM}, 0},
        {"cancelled", ACTIONBUTTON_CANCEL, 1, false, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set again for each row, since the second row turns the prompt off and stores choice 1 as
        // the default. Left so, the third row would not get its question.
        gSettings.dialog.prompts.enabled.iDropCell = 1;
        gSettings.dialog.conform.change.iDefaultDropCellAction = 0;
        const UInt32 instance = addSharedCell();
        stopAt(instance);
        const UInt32 end = endOfModel();
        hostTesting::clearMessageBoxes();
        hostTesting::pushAnswer(c.answer);
        hostTesting::pushChoiceAnswer(c.choice);
        hostTesting::pushToggleAnswer(c.dontShowAgain);
        cmd_quillmarsh_conform_drop(L"");
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes()[0];
        EXPECT_EQ(MSGBOX_RADIO_TOGGLE_1302, box.id);
        EXPECT_EQ(L"Drop Shared Cell?", box.title);
        EXPECT_EQ(L"This element is a shared cell instance (type 35). How would you like to drop it?", box.text);

        std::vector<int> appended;
        bool             complexLeft = false;
        for (UInt32 pos = end; pos < endOfModel(); ++pos)
        {
            MSElement el;
            // Positions past the old end may hold records that are no longer live, so the types
            // are gathered from those that can be read rather than counted from the end of the
            // model.
            if (mdlElement_read(&el, model, pos) != SUCCESS)
                continue;
            appended.push_back(mdlElement_getType(&el));
            complexLeft = complexLeft || (el.ehdr.flags & (ELMHDR_COMPLEX | ELMHDR_COMPLEX_HEADER));
        }
        EXPECT_EQ(c.appendedTypes, appended);
        // a normal cell keeps its structure; dropped to primitives, no record is complex
        EXPECT_EQ(c.answer == ACTIONBUTTON_OK && c.choice == 0, complexLeft);
        EXPECT_EQ(c.answer != ACTIONBUTTON_OK, exists(instance));
        EXPECT_EQ(c.promptAfter, gSettings.dialog.prompts.enabled.iDropCell);
        EXPECT_EQ(c.answer == ACTIONBUTTON_OK ? 1 : 0, count(SCAN_STAT_DROPPED));
        // The choice is remembered only when the box is confirmed: the cancelled row picks 1, yet
        // the default stays at the 0 set above.
        EXPECT_EQ(c.answer == ACTIONBUTTON_OK ? c.choice : 0, gSettings.dialog.conform.change.iDefaultDropCellAction);
        // Clears the dropped count, so that the next row's expected 0 or 1 is its own.
        scan_clearStats(&gSettings.dialog.tools.scanStats);
    }
}

// With nothing to drop no question is asked, so no answer is queued. The stop's own unmatched
// count is taken back, hence unmatched - 1, and the run still goes on to the shape.
TEST_F(ElementActions, DropAllAtALineWalksTheRestAndDropsNothing)
{
    stopAt(heavy);
    const Int32  unmatched = count(SCAN_STAT_UNMATCHED);
    const UInt32 end = endOfModel();
    cmd_quillmarsh_conform_dropall(L"");
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(L"0 elements dropped:\n\nPress <Next> to continue", message());
    EXPECT_EQ(end, endOfModel());
    EXPECT_EQ(unmatched - 1, count(SCAN_STAT_UNMATCHED));
    EXPECT_EQ(shape, nextStop());
}

TEST_F(ElementActions, DropAllDropsEveryLikeCellAndPutsTheRunBack)
{
    const UInt32 first = addBogusCell();
    const UInt32 second = addBogusCell(2000);
    stopAt(first);
    const UInt32 end = endOfModel();
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    cmd_quillmarsh_conform_dropall(L"");
    const std::vector<std::wstring> asked = boxTexts(-112);
    ASSERT_EQ(1u, asked.size());
    EXPECT_TRUE(conformenginetest::beginsWith(
        asked[0], L"WARNING: This will drop all elements in the design file that match the symbology:\n'"));
    EXPECT_TRUE(conformenginetest::endsWith(asked[0], L"'\n\nAre you sure you wish to drop all of these elements?"));
    EXPECT_EQ(L"2 elements dropped:\n\nPress <Next> to continue", message());
    EXPECT_EQ(2, count(SCAN_STAT_DROPPED));
    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(exists(second));
    // Two cells of two lines each give four new records; the headers are not written again.
    EXPECT_EQ(end + 4, endOfModel());
    // the run goes on from the cell where drop all started: past both, to what the drops added
    EXPECT_EQ(end, nextStop());
}

TEST_F(ElementActions, DropAllOfSharedCellsAsksHowOnceAndDropsEachThatWay)
{
    gSettings.dialog.prompts.enabled.iDropCell = 1;
    const UInt32 first = addSharedCell();
    const UInt32 second = addSharedCell();
    stopAt(first);
    const UInt32 end = endOfModel();
    // The answers are used in the order they are queued: first the confirmation for the whole set,
    // then the box that asks how. With one choice queued for two instances, the single box must
    // settle both.
    hostTesting::pushAnswer(ACTIONBUTTON_OK);   // drop all of them
    hostTesting::pushAnswer(ACTIONBUTTON_OK);   // how
    hostTesting::pushChoiceAnswer(1);
    cmd_quillmarsh_conform_dropall(L"");
    EXPECT_EQ(1u, boxTexts(-112).size());
    EXPECT_EQ(1u, boxTexts(MSGBOX_RADIO_TOGGLE_1302).size());
    EXPECT_EQ(L"2 elements dropped:\n\nPress <Next> to continue", message());
    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(exists(second));
    // each to primitives: nothing complex is left after the old end
    int live = 0;
    for (UInt32 pos = end; pos < endOfModel(); ++pos)
    {
        MSElement el;
        if (mdlElement_read(&el, model, pos) != SUCCESS)
            continue;
        ++live;
        EXPECT_FALSE(el.ehdr.flags & (ELMHDR_COMPLEX | ELMHDR_COMPLEX_HEADER)) << pos;
    }
    // Two instances of two lines each; a header left behind would raise this number as well as
    // fail the flag check above.
    EXPECT_EQ(4, live);
}

TEST_F(ElementActions, SelectReportsAWholeElementOrAComponent)
{
    stopAt(heavy);
    // Drops whatever reached the message centre while the run was moving, so that the list
    // compared below comes from the select command.
    hostTesting::clearEvents();
    cmd_quillmarsh_conform_select(L"");
    EXPECT_EQ(std::vector<UInt32>{heavy}, selected());
    EXPECT_EQ(std::vector<std::wstring>{L"One element selected."}, messageCentre());

    gSettings.config.bCheckCellComponents = 1;
    const std::wstring question = L"WARNING: The selected element is a component of a complex element. In "
                                  L"MicroStation, selecting a complex component will also select the parent "
                                  L"element.\nDo you wish to continue?";
    for (int answer : {ACTIONBUTTON_CANCEL, ACTIONBUTTON_OK})
    {
        SCOPED_TRACE(answer);
        stopAt(door + 1);
        // The line selected above, or the component of an earlier pass, would otherwise make the
        // cancelled case look as if it had selected something.
        hostTesting::clearSelection();
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        hostTesting::pushAnswer(answer);
        cmd_quillmarsh_conform_select(L"");
        EXPECT_EQ(std::vector<std::wstring>{question}, boxTexts(-13));
        EXPECT_EQ(answer == ACTIONBUTTON_OK, !selected().empty());
        EXPECT_EQ(answer == ACTIONBUTTON_OK ? std::vector<std::wstring>{L"One complex component element selected"}
                                            : std::vector<std::wstring>{},
                  messageCentre());
    }
}

TEST_F(ElementActions, SelectAllSelectsEveryLikeElementAndCountsComponents)
{
    const UInt32 heavy3 = addLine(kerb, 3, 4, 9000);
    stopAt(heavy);
    hostTesting::clearEvents();
    cmd_quillmarsh_conform_selectall(L"");
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((std::vector<UInt32>{heavy, heavy2, heavy3}), selected());
    EXPECT_TRUE(messageCentre().empty());

    // two like lines inside a cell are components
    addCell(L"", kerb, {lineElm(kerb, 3, 4, 20000), lineElm(kerb, 3, 4, 30000)});
    stopAt(heavy);
    hostTesting::clearEvents();
    cmd_quillmarsh_conform_selectall(L"");
    // The count covers the two lines in the cell and leaves out the three whole lines that match
    // as well; with whole elements alone, as above, there is no message.
    EXPECT_EQ(std::vector<std::wstring>{L"2 complex component elements selected"}, messageCentre());
}

// Calls each handler in two states it must ignore: before the run has stopped, and after the
// dialog has been closed at a stop. No answers are queued, and the checks after the loop cover all
// twelve calls together.
TEST_F(ElementActions, WithoutAStopOrTheConformDialogNothingIsDone)
{
    const UInt32 end = endOfModel();
    using Handler = void (*)(const MSWChar*);
    for (Handler command : {cmd_quillmarsh_conform_delete, cmd_quillmarsh_conform_deleteall,
                            cmd_quillmarsh_conform_drop, cmd_quillmarsh_conform_dropall,
                            cmd_quillmarsh_conform_select, cmd_quillmarsh_conform_selectall})
    {
        command(L"");   // the run has not stopped
        stopAt(heavy);
        // The close is only queued; the queue has to run before the command is called, or the
        // dialog would still be open.
        mdlDialog_closeCommandQueue(conformDialog_get());
        hostTesting::runQueue();
        command(L"");   // the dialog is closed
        ASSERT_NE(nullptr, mdlDialog_open(0, CONFORMDIALOG_ID));
        // Ends the run left at heavy, so that the next handler's first call again finds no stop.
        conform_stop(true);
    }
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_TRUE(exists(heavy));
    EXPECT_EQ(end, endOfModel());
    EXPECT_TRUE(selected().empty());
}

} // namespace elmacttest
