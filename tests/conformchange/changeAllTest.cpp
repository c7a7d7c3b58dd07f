// Change all: the candidate written onto every element like the stopped one.
#include "changeFixture.h"
#include "host/testingElm.h"
#include "mdlElement.h"

namespace conformchangetest {

// Drives the change-all key-in from a stopped conform run and compares the drawing, the counters,
// the dialog message and the log with what is expected. A test starts the run, picks a candidate
// row and only then sends the key-in, because the command works from the current stop and the
// selected row. Settings, drawing and recorded host events are shared state, so a test that loops
// undoes the command before its next pass. Elements are followed by id where a rewrite could give
// them another file position.
class ChangeAll : public Change
{
public:
    // a KERB weight-4 line like the heavy ones, with the id given (0: the file's next)
    UInt32 addHeavy(double x, UInt64 id = 0)
    {
        // Level, style and weight equal those of the heavy lines, so the new line counts as like
        // the stopped one; only x differs.
        MSElement el = lineElm(kerb, 3, 4, x);
        // The id goes into the raw record at byte 16 and has to be there before the add. With 0
        // the record stays as lineElm built it.
        if (id)
            std::memcpy(el.bytes + 16, &id, sizeof id);
        return mdlElement_addByModelRef(&el, model);
    }

    // stops at heavy and runs change all with Kerb
    void changeAllToKerb()
    {
        // The ASSERTs leave this helper early, so the key-in is not sent when the run stopped
        // elsewhere or the row is not offered.
        conform_start(model);
        ASSERT_EQ(idAt(heavy), position().unmatchedElementId);
        ASSERT_TRUE(choose(L"Kerb"));
        cmd_quillmarsh_conform_changeall(L"");
    }

    // Looks for an exact text among the status events recorded so far; clear the events first if
    // only one command's output should count.
    static bool statusShown(const std::wstring& text)
    {
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::Status && e.text == text)
                return true;
        return false;
    }
};

// Both cases compare the same facts: new weight, message, unmatched count, next stop and undo.
// With one extra line the like ids are heavy, heavy2 and the added one, which gives "3 features";
// without heavy2 only the stop is left and the singular text is due.
TEST_F(ChangeAll, EveryLikeLineIsWrittenCountedAndTheRunResumesAfterTheStop)
{
    struct Case
    {
        const char*  what;
        int          extra;       // further like lines
        // The loop does not put heavy2 back, so the case that drops it has to stay last.
        bool         dropSecond;  // heavy2 deleted first
        std::wstring text;
    } cases[] = {
        {"three like lines", 1, false, L"3 features changed to: 'Kerb'\n\nPress <Next> to continue."},
        {"one like line", 0, true, L"One feature changed to:\n 'Kerb'\n\nPress <Next> to continue."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<UInt64> like = {idAt(heavy)};
        // File positions of the lines this case adds, kept so that they can be deleted at its end.
        std::vector<UInt32> added;
        if (!c.dropSecond)
            like.push_back(idAt(heavy2));
        else
            ASSERT_EQ(SUCCESS, mdlElement_deleteByModelRef(heavy2, model));
        for (int i = 0; i < c.extra; ++i)
        {
            added.push_back(addHeavy(9000 + 1000 * i));
            like.push_back(idAt(added.back()));
        }
        changeAllToKerb();
        // The run already counted the stop when it stopped there.
        const Int32 unmatchedBefore = 1;   // the stop itself
        EXPECT_EQ(c.text, message());
        for (UInt64 id : like)
            EXPECT_EQ(2u, weightOf(id)) << id;
        EXPECT_EQ(unmatchedBefore - 1 + Int32(like.size()), count(SCAN_STAT_UNMATCHED));
        next();   // on after the stop
        // The shape is the next stop, which shows that the run goes on from the old stop and no
        // longer finds the lines just written.
        EXPECT_EQ(idAt(shape), position().unmatchedElementId);
        next();
        EXPECT_EQ(0u, position().unmatchedElementId);   // nothing like the heavy lines is left
        // A single undo has to bring back weight 4 on every like line.
        ASSERT_EQ(SUCCESS, mdlUndo_undo());
        for (UInt64 id : like)
            EXPECT_EQ(4u, weightOf(id)) << id;   // one undo group
        // Takes the added lines out again, so the next case counts only its own.
        for (UInt32 pos : added)
            ASSERT_EQ(SUCCESS, mdlElement_deleteByModelRef(pos, model));
    }
}

// Loosens the candidate after the stop, so a heavy line fits it without being changed. Writing
// such a line would leave it like the stopped one, and the search would find it again; the command
// skips it and says so in the log.
TEST_F(ChangeAll, ElementsAlreadyMatchingTheCandidateAreSkipped)
{
    // The skip is checked through the command log, so the level is raised before the command runs.
    gSettings.log.iDebugLevel = 2;
    conform_start(model);
    ASSERT_TRUE(choose(L"Kerb"));
    candidateNamed("Kerb").checks.iWeight = 0;   // now the heavy lines match the candidate too
    cmd_quillmarsh_conform_changeall(L"");
    // Both heavy lines keep weight 4, since a skipped element is not written.
    EXPECT_EQ(4u, weightAt(heavy));
    EXPECT_EQ(4u, weightAt(heavy2));
    const std::string log = logText("Conform Change All Cmd.log");
    // The missing space after the full stop belongs to the logged text and has to match exactly.
    EXPECT_NE(std::string::npos, log.find("also matches the replacement feature 'Kerb'.Change skipped to avoid "
                                          "infinite loop."))
        << log;
}

// An element the writer keeps taking without changing it comes back from every find: after
// ten repeats the user is asked, and No ends the command.
TEST_F(ChangeAll, AnElementThatKeepsComingBackIsGivenUp)
{
    conform_start(model);
    ASSERT_TRUE(choose(L"Kerb"));
    candidateNamed("Kerb").iType = QXFEATURE_TYPE_Command;   // a type the writer leaves as it is
    // The answer is queued beforehand because the question comes up while the key-in is still
    // running.
    hostTesting::pushAnswer(ACTIONBUTTON_NO);
    cmd_quillmarsh_conform_changeall(L"");
    const std::vector<std::wstring> asked = boxTexts(MSGBOX_YESNO_121);
    // Exactly one question: after No the command does not go on to ask about another element.
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(L"WARNING: The element with ID: " + std::to_wstring(idAt(heavy)) + L" at file position " +
                  std::to_wstring(heavy) + L" could not be corrected. Continue with 'Change All'?",
              asked[0]);
    // The run still stands at the same element after giving up.
    EXPECT_EQ(idAt(heavy), position().unmatchedElementId);
}

// Builds a complex chain of 150 lines, three of them like the stopped heavy line, and lets change
// all work inside it. The chain is long enough to bring up the status text for large elements.
TEST_F(ChangeAll, OnlyTheLikeComponentsOfALargeChainAreWritten)
{
    // Makes the run look at the parts of a complex element, so that the like lines inside the
    // chain can be found.
    gSettings.config.bCheckComplexComponents = 1;
    MSElement hdr;
    ASSERT_EQ(SUCCESS, mdlComplexChain_createHeader(&hdr, 0));
    mdlElement_setProperties(&hdr, &kerb, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    MSElementDescr* chain = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&chain, nullptr, &hdr));
    // Zero-based part numbers, spread over the chain so that the command has to find more than one
    // place in it.
    const std::vector<int> likeAt = {40, 90, 140};
    for (int i = 0; i < 150; ++i)
    {
        const bool isLike = std::find(likeAt.begin(), likeAt.end(), i) != likeAt.end();
        // Parts 40, 90 and 140 get weight 4 and the others Kerb's weight 2. Each starts 1000
        // further along x, so part 40 starts at 20000 + 40000 = 60000.
        MSElement  part = lineElm(kerb, 3, isLike ? 4 : 2, 20000 + 1000 * i);
        mdlElmdscr_appendElement(chain, &part);
    }
    mdlElmdscr_validate(chain, model);
    // The descriptor is added to the file before it is freed; from here on the chain is reached by
    // its file position.
    const UInt32 pos = mdlElmdscr_add(chain);
    mdlElmdscr_freeAll(&chain);
    ASSERT_NE(0u, pos);
    std::vector<UInt64> ids;
    // componentId counts from 1, so part i of the loop above ends up at ids[i]. The ids are read
    // before the command, and the check afterwards does not depend on the chain keeping its file
    // position.
    for (int i = 1; i <= 150; ++i)
        ids.push_back(componentId(pos, i));
    // Drops the events from building the chain, so the status text found below comes from the
    // command.
    hostTesting::clearEvents();

    changeAllToKerb();
    // Parts 40, 90 and 140 go from 4 to 2; the other 147 had weight 2 from the start and must
    // still have it.
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(2u, weightOf(ids[size_t(i)])) << i;
    // A like line outside the chain is changed by the same command.
    EXPECT_EQ(2u, weightAt(heavy2));
    EXPECT_TRUE(statusShown(L"Processing large complex element..."));
}

// The stop's highlight is gone before an element is rewritten; change all tells its
// progress in the dialog's message while it searches.
TEST_F(ChangeAll, TheHighlightGoesBeforeTheWriteAndChangeAllShowsItsProgress)
{
    // Both commands go through the same checks; only change all has a progress text to look for.
    for (bool all : {false, true})
    {
        SCOPED_TRACE(all ? "change all" : "change");
        conform_start(model);
        ASSERT_EQ(idAt(heavy), position().unmatchedElementId);
        ASSERT_FALSE(hostTesting::hilitedElements().empty());   // the stop is shown highlighted
        ASSERT_TRUE(choose(L"Kerb"));
        // One entry per observed write: how many elements were highlighted and what the dialog
        // said at that moment. Looking after the command would miss both.
        std::vector<size_t>       highlighted;
        std::vector<std::wstring> shown;
        // The observer holds references to the two vectors above, so it must be removed before
        // this pass ends.
        const int observer = hostTesting::observeElementWritten([&](DgnModelRefP, UInt32, const MSElement*, int) {
            highlighted.push_back(hostTesting::hilitedElements().size());
            shown.push_back(message());
        });
        if (all)
            cmd_quillmarsh_conform_changeall(L"");
        else
            cmd_quillmarsh_conform_change(L"");
        hostTesting::removeDgnObserver(observer);
        // Without this, a command that wrote nothing would pass the loop below, and front() needs
        // at least one entry.
        ASSERT_FALSE(highlighted.empty());
        for (size_t n : highlighted)
            EXPECT_EQ(0u, n);
        if (all)
        {
            // Only the start and the final percent sign are compared, as the figure between them
            // depends on how far the search has come.
            const std::wstring& first = shown.front();
            EXPECT_TRUE(beginsWith(first, L"Changing all matching elements... ") && endsWith(first, L"%"))
                << hostTesting::toUtf8(first);
        }
        // Brings the weight back so that the second pass stops at the same heavy line.
        ASSERT_EQ(SUCCESS, mdlUndo_undo());
    }
}

// Uses an id that does not fit in 32 bits, to show that the log prints all of it.
TEST_F(ChangeAll, ElementIdsPrintInFullInTheLog)
{
    gSettings.log.iDebugLevel = 2;
    // 2^32 + 7 = 4294967303; cut to 32 bits it would print as 7.
    const UInt64 big = (UInt64(1) << 32) + 7;
    // Added before the run starts, so the search meets it as one more like line.
    addHeavy(9000, big);
    changeAllToKerb();
    EXPECT_EQ(2u, weightOf(big));
    const std::string log = logText("Conform Change All Cmd.log");
    EXPECT_NE(std::string::npos, log.find("Element ID: " + std::to_string(big) + " with description")) << log;
}

} // namespace conformchangetest
