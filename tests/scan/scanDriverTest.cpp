// The scan driver: every element to the callback with the caller's arguments, the result
// rules, the user's abort, the progress bar and failures to read.
#include <cstdarg>
#include "log/logFixture.h"
#include "mdlDialog.h"
#include "scanFixture.h"

using namespace scantest;

namespace {

using Positions = std::vector<UInt32>;

// Link between a test and the visit callback: the test fills in the stop, abort and rewind fields,
// passes the address as the scan's extra argument, and reads the recorded positions and types
// afterwards. Every threshold is compared with the number of positions recorded so far, including
// the current one.
struct Visits
{
    Positions positions;
    std::vector<int> types;
    DgnModelRefP model = nullptr;
    size_t stopAfter = 0;          /* 0: never */
    int stopWith = 0;
    size_t abortAfter = 0;         /* raise an abort request after this many visits */
    ScanCriteria* rewind = nullptr;   /* set back to the start once, after the fourth visit */
};

/* args: Visits* */
int visit(MSElementDescr* dscr, unsigned filePos, DgnModelRefP model, va_list args)
{
    // va_arg cannot check the type, so each scan that uses this callback has to pass exactly a
    // Visits* as its extra argument.
    Visits* v = va_arg(args, Visits*);
    v->positions.push_back(filePos);
    v->types.push_back(mdlElement_getType(&dscr->el));
    v->model = model;
    // The element is already recorded here, so with abortAfter 2 the request is raised during the
    // second visit and can only take effect before a third.
    if (v->abortAfter && v->positions.size() == v->abortAfter)
        hostTesting::raiseAbort(true);
    // Moves the criteria back while the scan is running on them, so the position after the fourth
    // one is lower than those already delivered.
    if (v->rewind && v->positions.size() == 4)
    {
        mdlScanCriteria_setStartFilePos(v->rewind, 1);
        v->rewind = nullptr;
    }
    // Zero lets the scan go on and anything else ends it. With stopAfter 3 and stopWith 5, visits
    // one and two return 0 and the third returns 5.
    return v->stopAfter && v->positions.size() == v->stopAfter ? v->stopWith : 0;
}

class ScanDriverTest : public ScanDrawing, protected qmlog::LogFolder
{
protected:
    void SetUp() override
    {
        // The drawing is set up before the log folder, and TearDown undoes the two in reverse
        // order. Queued answers are host state that outlives a test, so they are cleared on both
        // sides.
        ScanDrawing::SetUp();
        openLogFolder();
        hostTesting::clearAnswers();
    }
    void TearDown() override
    {
        hostTesting::clearAnswers();
        closeLogFolder();
        ScanDrawing::TearDown();
    }

    // Criteria with no filters on the given model, or on the active drawing when none is given.
    // The caller owns the result and has to hand it to qxScan_destroyScanItem.
    ScanCriteria* everything(DgnModelRefP in = nullptr)
    {
        return qxScan_createScanItem(in ? in : model, nullptr, nullptr, nullptr, nullptr, 0, nullptr, false,
                                     QXSTRING_WILDCARD_Simple, false);
    }

    /* percentages the completion bar showed, with the open (-1) and close (-2) marks */
    static std::vector<long> bar(std::wstring* openedWith = nullptr)
    {
        // Collects the bar's values in the order the host received them. The text is taken from
        // the opening event alone, so openedWith keeps its old content when no bar was opened.
        std::vector<long> values;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CompletionBar)
            {
                if (e.value == -1 && openedWith)
                    *openedWith = e.text;
                values.push_back(e.value);
            }
        return values;
    }

    // The delivery order expected from an unfiltered scan. The invisible line and the two lines
    // inside the cell are left out: the cell is delivered once, as its header.
    const Positions all() const { return {onLevel[0], onLevel[1], onLevel[2], onLevel[3], cell, linked}; }
};

TEST_F(ScanDriverTest, EveryElementReachesTheCallbackAndTheEndGivesZero)
{
    ScanCriteria* criteria = everything();
    Visits v;
    EXPECT_EQ(0, qxScan_processElementsV(criteria, visit, false, false, &v));
    EXPECT_EQ(all(), v.positions);
    EXPECT_EQ((std::vector<int>{LINE_ELM, LINE_ELM, LINE_ELM, LINE_ELM, CELL_HEADER_ELM, LINE_ELM}), v.types);
    EXPECT_EQ(model, v.model);
    // SetUp cleared the host's events, so an empty list proves that a scan without the progress
    // argument never touched the bar.
    EXPECT_TRUE(bar().empty());
    qxScan_destroyScanItem(&criteria);
}

TEST_F(ScanDriverTest, ACallbackResultStopsTheScanAndIsReturned)
{
    ScanCriteria* criteria = everything();
    Visits v;
    v.stopAfter = 3;
    v.stopWith = 5;
    EXPECT_EQ(5, qxScan_processElementsV(criteria, visit, false, false, &v));
    EXPECT_EQ(3u, v.positions.size());
    /* the scan goes on from there when called again */
    Visits rest;
    EXPECT_EQ(0, qxScan_processElementsV(criteria, visit, false, false, &rest));
    // The element whose callback stopped the scan counts as delivered: the second call starts at
    // the fourth line and does not repeat the third.
    EXPECT_EQ((Positions{onLevel[3], cell, linked}), rest.positions);
    qxScan_destroyScanItem(&criteria);
}

TEST_F(ScanDriverTest, MissingCriteriaOrCallback)
{
    ScanCriteria* criteria = everything();
    Visits v;
    // Each call leaves out one argument and keeps the other valid, so the two checks are proved
    // separately.
    EXPECT_EQ(QX_ERROR, qxScan_processElementsV(nullptr, visit, false, false, &v));
    EXPECT_EQ(QX_ERROR, qxScan_processElementsV(criteria, nullptr, false, false, &v));
    qxScan_destroyScanItem(&criteria);
}

TEST_F(ScanDriverTest, TheUsersAbort)
{
    struct Case
    {
        const char* name;
        int answer;
        size_t abortAfter;       /* 0: requested before the first element */
        // Yes before anything was delivered gives QX_ERROR, while Yes after two elements gives 0,
        // the same result as a complete scan. Only the number of visits tells those two apart.
        int result;
        size_t visits;
    };
    const Case cases[] = {
        {"yes before the first element", ACTIONBUTTON_YES, 0, QX_ERROR, 0},
        {"no: the scan goes on", ACTIONBUTTON_NO, 0, 0, 6},
        {"yes after two elements", ACTIONBUTTON_YES, 2, 0, 2},
    };
    for (const Case& k : cases)
    {
        hostTesting::clearMessageBoxes();
        hostTesting::pushAnswer(k.answer);
        // Raised up front only for the cases with abortAfter 0; in the third case the callback
        // raises it during the second visit.
        hostTesting::raiseAbort(k.abortAfter == 0);
        ScanCriteria* criteria = everything();
        Visits v;
        v.abortAfter = k.abortAfter;
        EXPECT_EQ(k.result, qxScan_processElementsV(criteria, visit, true, false, &v)) << k.name;
        EXPECT_EQ(k.visits, v.positions.size()) << k.name;
        // One box even in the No case with its six visits: an answered request is not asked about
        // again at each element. The assertion also guards the index below.
        ASSERT_EQ(1u, hostTesting::messageBoxes().size()) << k.name;
        EXPECT_EQ(L"Abort Scanning Design file ?", hostTesting::messageBoxes()[0].text);
        qxScan_destroyScanItem(&criteria);
        // A request still raised would carry over into the next case and be asked about before its
        // first element.
        hostTesting::raiseAbort(false);
    }
    /* without allowAbort a request is not asked about */
    hostTesting::clearMessageBoxes();
    hostTesting::raiseAbort(true);
    ScanCriteria* criteria = everything();
    Visits v;
    EXPECT_EQ(0, qxScan_processElementsV(criteria, visit, false, false, &v));
    EXPECT_EQ(6u, v.positions.size());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    qxScan_destroyScanItem(&criteria);
}

TEST_F(ScanDriverTest, ProgressNeverFallsWhenPositionsComeOutOfOrder)
{
    ScanCriteria* criteria = everything();
    Visits v;
    v.rewind = criteria;
    EXPECT_EQ(0, qxScan_processElementsV(criteria, visit, false, true, &v));
    // Four visits before the jump back and all six elements after it make ten.
    ASSERT_EQ(10u, v.positions.size());
    EXPECT_EQ(onLevel[0], v.positions[4]);       // the scan did go back
    std::wstring text;
    std::vector<long> values = bar(&text);
    EXPECT_EQ(L"Scanning Master File", text);
    // The opening mark, at least one percentage and the closing mark.
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(-1, values.front());
    EXPECT_EQ(-2, values.back());
    // Index 0 is the opening mark and 1 the first percentage, so comparing starts at 2 and stops
    // before the closing mark. With -1, 10, 40, -2 only 40 against 10 is checked. Equal neighbours
    // fail too, so a percentage may not be sent twice in a row.
    for (size_t i = 2; i + 1 < values.size(); ++i)
        EXPECT_GT(values[i], values[i - 1]) << i;
    qxScan_destroyScanItem(&criteria);
}

TEST_F(ScanDriverTest, AReferenceModelIsNamedOnTheBar)
{
    ScanCriteria* criteria = everything(ref);
    Visits v;
    EXPECT_EQ(0, qxScan_processElementsV(criteria, visit, false, true, &v));
    EXPECT_EQ((Positions{refLine}), v.positions);
    EXPECT_EQ(ref, v.model);
    std::wstring text;
    bar(&text);
    // Only the beginning of the text is fixed; whatever follows the file name is left open.
    EXPECT_EQ(0u, text.find(L"Scanning Reference Model: 'Ref1, ref.dgn")) << text;
    qxScan_destroyScanItem(&criteria);
}

TEST_F(ScanDriverTest, AnElementThatCannotBeReadFailsTheScanAndIsLogged)
{
    /* a corrupt record met by the scan step */
    UInt8* rec = hostTesting::recordBytes(model, onLevel[2]);
    // Kept so that the record can be repaired before the second half, where the only failure
    // should come from the first element.
    UInt8 saved = rec[8];
    rec[8] = 0xFF;                                   // linkage offset far past the end
    ScanCriteria* criteria = everything();
    Visits v;
    EXPECT_EQ(QX_ERROR, qxScan_processElementsV(criteria, visit, false, false, &v));
    // The two lines before the damaged one are still delivered; the failure ends the scan and the
    // later elements are not reached.
    EXPECT_EQ(2u, v.positions.size());
    std::string log = qmlog::readFile(general());
    EXPECT_NE(std::string::npos, log.find("drawing.dgn")) << log;
    EXPECT_NE(std::string::npos, log.find("file position " + std::to_string(onLevel[2]) + " could not be read"))
        << log;
    qxScan_destroyScanItem(&criteria);
    rec[8] = saved;

    /* an element gone between its delivery and its reading (while the abort question is
       open, answered No) */
    std::filesystem::remove(general());
    // No lets the scan continue past the question, so it goes on to read the element that the
    // observer has just marked deleted.
    hostTesting::pushAnswer(ACTIONBUTTON_NO);
    hostTesting::raiseAbort(true);
    DgnModelRefP drawing = model;
    UInt32 first = onLevel[0];
    hostTesting::setMessageBoxObserver([&](const hostTesting::MessageBoxRecord&) {
        // The flag is shifted down by eight bits because only one byte of the record is changed
        // here.
        hostTesting::recordBytes(drawing, first)[3] |= ELMHDR_DELETED >> 8;
    });
    criteria = everything();
    Visits none;
    EXPECT_EQ(QX_ERROR, qxScan_processElementsV(criteria, visit, true, false, &none));
    // The observer holds references to locals of this test, so it has to be removed before they go
    // out of scope.
    hostTesting::setMessageBoxObserver(nullptr);
    EXPECT_TRUE(none.positions.empty());
    log = qmlog::readFile(general());
    EXPECT_NE(std::string::npos, log.find("file position " + std::to_string(first) + " could not be read")) << log;
    qxScan_destroyScanItem(&criteria);
}

} // namespace
