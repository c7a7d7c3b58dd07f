// The element-scan driver: which elements reach the callback with which arguments, the
// progress it shows, and how it ends.
#include <algorithm>
#include <cstdarg>
#include <functional>
#include "conformScanFixture.h"
#include "mdlTcb.h"
#include "qxDialog.h"
#include "qxSelect.h"
#include "scan.h"

using namespace conformscantest;

namespace {

// One callback call as record saw it. The position identifies the element in the expected lists,
// so the tests compare positions and never descriptors.
struct Visit
{
    UInt32 pos;
    bool   inside;
    UInt32 headerPos;
};

// Both a script and a log: a test sets the stop and abort fields before the scan, and record
// appends to the vectors during it. seen, ids and tags grow together, so one index means the same
// visit in all three.
struct Visits
{
    std::vector<Visit> seen;
    size_t stopAfter = 0;     /* 0: never */
    int    stopWith = 0;
    size_t abortAfter = 0;    /* raise an abort request after this many visits */
    std::vector<UInt64> ids;
    std::vector<int> tags;
};

/* args: Visits*, int tag */
int record(MSElementDescr** dscr, UInt32 filePos, UInt64 id, DgnModelRefP, bool inside, UInt32 headerPos,
           va_list args)
{
    // The reads must follow the order and types of the arguments that each test puts at the end of
    // its scan_processAllElements call: first the Visits pointer, then an int. A mismatch is
    // undefined behaviour, not a compile error.
    Visits* v = va_arg(args, Visits*);
    v->tags.push_back(va_arg(args, int));
    v->seen.push_back({filePos, inside, headerPos});
    v->ids.push_back(id);
    // Checked on each visit, so every test that scans with record also proves that the id passed
    // matches the element in the descriptor.
    EXPECT_EQ(id, mdlElement_getID(&(*dscr)->el));
    // The visit is already logged here, so abortAfter = 2 raises the request during the second
    // visit, and record still returns its normal result for that visit.
    if (v->abortAfter && v->seen.size() == v->abortAfter)
        hostTesting::raiseAbort(true);
    // Nonzero on one visit at most, the one whose number equals stopAfter. With stopAfter 0 the
    // first operand is false and stopWith is never read.
    return v->stopAfter && v->seen.size() == v->stopAfter ? v->stopWith : 0;
}

ClipVectorPtr squareClip(double x0, double y0, double x1, double y1)
{
    // The first corner is repeated as the fifth point to close the outline. The returned pointer
    // owns the new vector.
    return ClipVectorPtr(new ClipVector({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}}, false));
}

class ScanDriver : public Drawing
{
protected:
    QXP_Clip_Array_Struct array{};

    void TearDown() override
    {
        // Freed before the base teardown, because an entry added by addSquareToArray refers to the
        // fixture's model.
        qxClip_freeClipArray(&array);
        Drawing::TearDown();
    }

    // A failed ASSERT leaves just this helper; the calling test goes on with whatever the array
    // then holds.
    void addSquareToArray()
    {
        MSElementDescr* d = nullptr;
        ASSERT_NE(0u, mdlElmdscr_read(&d, square, model, 0, nullptr));
        ASSERT_EQ(0, qxClip_addElmToClipArray(&array, d, false));
        // The entry just added is the last one, hence count - 1. Its position, id and model are
        // filled in by hand so that it names the square in the model.
        array.entries[array.count - 1].filePos = square;
        array.entries[array.count - 1].elementId = mdlElement_getID(&d->el);
        array.entries[array.count - 1].modelRef = model;
        mdlElmdscr_freeAll(&d);
    }

    static std::vector<UInt32> positions(const Visits& v)
    {
        std::vector<UInt32> out;
        for (const Visit& s : v.seen)
            out.push_back(s.pos);
        return out;
    }
};

// The defaults describe the plainest scan: whole model, no selection filter, no clips. Each case
// names just what it changes, and designated initialisers must keep the order of these members.
struct Call
{
    UInt32 start = 0, end = 0;
    int selection = 0, invert = 0;
    bool fence = false, border = false, array = false, noClip = false;
    const wchar_t* progress = nullptr;
};

TEST_F(ScanDriver, ElementsReachTheCallbackByRangeClipsAndSelection)
{
    using P = std::vector<UInt32>;
    // In file order, which is also the order of delivery. The expected lists below are subsets of
    // it in the same order.
    const P all = {square, inLine, outLine, crossLine, cell, last};
    struct Case
    {
        const char* name;
        Call call;
        P expect;
        std::vector<bool> inside;   /* empty: all true */
    };
    std::vector<Case> cases = {
        {"end 0 scans to the end; the invisible cell never comes", {}, all, {}},
        {"end position excluded", {0, crossLine}, {square, inLine, outLine}, {}},
        {"from a start position", {outLine, 0}, {outLine, crossLine, cell, last}, {}},
        {"end equal to the start", {inLine, inLine}, {}, {}},
        {"clip array: outside elements come with inside false", {.array = true}, all,
         {true, true, false, false, true, true}},
        {"border clip: a crossing line goes outside at the default clip mode", {.border = true},
         {square, inLine, cell, last}, {}},
        {"border clip with no-clip: no cut, no array test", {.border = true, .array = true, .noClip = true}, all, {}},
        {"fence clip without overlap", {.fence = true}, {square, inLine, cell, last}, {}},
        {"selected only", {.selection = 1}, {inLine}, {}},
        {"unselected only", {.selection = 1, .invert = 1}, {square, outLine, crossLine, cell, last}, {}},
    };
    // inLine stays selected for all the cases, so the rows with selection 0 also prove that a
    // selection is ignored unless the scan asks for it.
    qxSelect_addElement(inLine, model, false);
    // With the overlap flag off, an element that crosses a clip counts as outside. That is why
    // crossLine is missing from the border and fence rows.
    tcb->flags &= ~TCB_FLAGS_FENCE_OVERLAP;
    for (const Case& k : cases)
    {
        // The array is emptied and rebuilt for each case, so a square added for one row neither
        // piles up nor reaches a row without an array.
        qxClip_freeClipArray(&array);
        if (k.call.array)
            addSquareToArray();
        // New clips for each case, since the call below moves them away.
        ClipVectorPtr fence = k.call.fence ? squareClip(0, 0, 100, 100) : nullptr;
        ClipVectorPtr border = k.call.border ? squareClip(0, 0, 100, 100) : nullptr;
        Visits v;
        // The trailing &v and 7 are what record reads from its va_list; the 7 comes back in v.tags
        // and shows that the arguments arrive intact on each visit.
        EXPECT_EQ(0, scan_processAllElements(record, nullptr, k.call.start, k.call.end, false, nullptr, model,
                                             k.call.selection, k.call.invert, std::move(fence), std::move(border),
                                             k.call.array ? &array : nullptr, nullptr, k.call.noClip, nullptr, &v, 7))
            << k.name;
        EXPECT_EQ(k.expect, positions(v)) << k.name;
        std::vector<bool> inside;
        for (const Visit& s : v.seen)
            inside.push_back(s.inside);
        // An empty list in the table stands for one true per expected element, so a row with four
        // positions is compared with four trues.
        EXPECT_EQ(k.inside.empty() ? std::vector<bool>(k.expect.size(), true) : k.inside, inside) << k.name;
        EXPECT_EQ(std::vector<int>(v.seen.size(), 7), v.tags) << k.name;
        EXPECT_TRUE(fence.IsNull() && border.IsNull()) << k.name;   /* the driver took them */
    }
}

/* args: UInt32 position sought, DRange3d* its range as delivered, int* how often */
int crossingRange(MSElementDescr** dscr, UInt32 filePos, UInt64, DgnModelRefP, bool, UInt32, va_list args)
{
    // The same contract as in record: position, range pointer, count pointer, in the order in
    // which the test below passes them.
    const UInt32 sought = va_arg(args, UInt32);
    DRange3d* range = va_arg(args, DRange3d*);
    int* seen = va_arg(args, int*);
    if (filePos == sought)
    {
        ++*seen;
        // Taken from the descriptor as delivered, so a cut made by the driver shows in the range
        // while the stored element would still reach x 150.
        mdlElement_extractRange(range, &(*dscr)->el);
    }
    // The scan goes on after the sought element, so a second delivery would raise the count to 2
    // and fail the test.
    return 0;
}

TEST_F(ScanDriver, TheBorderClipCutsACrossingElementAtTheClipMode)
{
    struct Case
    {
        const char* name;
        bool clipLock, overlap;
        int seen;
        double highX;   /* of the line delivered, which runs from x 50 to 150 */
    };
    const Case cases[] = {
        {"no locks: the crossing line lies outside", false, false, 0, 0},
        {"overlap lock: it goes on whole", false, true, 1, 150},
        {"clip lock: only its part inside the border goes on", true, false, 1, 100},
    };
    // tcb outlives the loop, so each case builds its flags from these saved values rather than
    // from the previous case's, and both are put back at the end.
    const UInt32 savedFlags = tcb->flags, savedFence = tcb->fenceFlags;
    for (const Case& k : cases)
    {
        tcb->flags = k.overlap ? (savedFlags | TCB_FLAGS_FENCE_OVERLAP) : (savedFlags & ~TCB_FLAGS_FENCE_OVERLAP);
        tcb->fenceFlags = k.clipLock ? (savedFence | TCB_FENCE_CLIP) : (savedFence & ~TCB_FENCE_CLIP);
        DRange3d range{};
        int seen = 0;
        EXPECT_EQ(0, scan_processAllElements(crossingRange, nullptr, 0, 0, false, nullptr, model, 0, 0, nullptr,
                                             squareClip(0, 0, 100, 100), nullptr, nullptr, false, nullptr,
                                             crossLine, &range, &seen))
            << k.name;
        EXPECT_EQ(k.seen, seen) << k.name;
        // When nothing was delivered the range is still all zero and says nothing, so the highX of
        // the first row is not used.
        if (seen)
        {
            // The line starts at x 50, inside the border, so its low end is the same whole or cut.
            // The high end tells them apart: 150 whole, 100 when cut at the border's right edge.
            EXPECT_NEAR(50, range.low.x, 1e-6) << k.name;
            EXPECT_NEAR(k.highX, range.high.x, 1e-6) << k.name;
        }
    }
    tcb->flags = savedFlags;
    tcb->fenceFlags = savedFence;
}

TEST_F(ScanDriver, TheHeaderPositionIsTheHeadersOwnForAHeaderAndZeroOtherwise)
{
    Visits v;
    scan_processAllElements(record, nullptr, 0, 0, true, nullptr, model, 0, 0, nullptr, nullptr, nullptr, nullptr,
                            false, nullptr, &v, 0);
    for (const Visit& s : v.seen)
        EXPECT_EQ(s.pos == cell ? cell : 0u, s.headerPos) << s.pos;
    // Index 4 is the fifth delivery: square, inLine, outLine, crossLine, cell. It holds just as
    // long as the scan delivers all elements before the cell.
    EXPECT_EQ(idAt(model, cell), v.ids[4]);
}

TEST_F(ScanDriver, AResultStopsTheScanAndIsReturned)
{
    Visits v;
    v.stopAfter = 2;
    v.stopWith = QX_ERROR;
    EXPECT_EQ(QX_ERROR, scan_processAllElements(record, nullptr, 0, 0, false, nullptr, model, 0, 0, nullptr,
                                                nullptr, nullptr, nullptr, false, nullptr, &v, 0));
    // The element that returned the error is itself logged, and the four after it are not
    // delivered.
    EXPECT_EQ((std::vector<UInt32>{square, inLine}), positions(v));
}

TEST_F(ScanDriver, ProgressGoesToABarOfItsOwnOnly)
{
    MSDialog* status = mdlDialog_open(0, DIALOGID_StatusBar);
    ASSERT_NE(nullptr, status);
    struct Case
    {
        const wchar_t* text;
        bool           callerBar;
        std::wstring   firstLine;   /* the first progress text shown; empty: none */
    };
    const Case cases[] = {
        {L"Checking elements", false, L"Checking elements"},
        {L"Checked %d%%", false, L"Checked 10%"},
        {nullptr, false, L""},
        {L"Checked %d%%", true, L""},
    };
    for (const Case& k : cases)
    {
        // Opened before the events are cleared, so the caller's own opening does not count as
        // progress shown by the scan.
        if (k.callerBar)
            qxDialog_statusOpenCompletionBar(TEXT("Caller"));
        hostTesting::clearEvents();
        Visits v;
        scan_processAllElements(record, nullptr, square, last, false, nullptr, model, 0, 0, nullptr, nullptr,
                                nullptr, nullptr, false, k.text, &v, 0);
        std::vector<std::wstring> texts;
        std::vector<long> percents;
        // Negative values are no percentages; -2, tested below, marks the closing of the bar.
        for (const auto& e : eventsOf(hostTesting::HostEvent::CompletionBar))
            if (e.value >= 0)
            {
                texts.push_back(e.text);
                percents.push_back(e.value);
            }
        // The emptiness test comes first because back() on an empty vector is undefined.
        bool closed = !eventsOf(hostTesting::HostEvent::CompletionBar).empty() &&
                      eventsOf(hostTesting::HostEvent::CompletionBar).back().value == -2;
        if (k.callerBar)
        {
            // With a bar already open the scan must neither write to it nor close it. It is still
            // attached to the status dialog afterwards, and the test closes it.
            EXPECT_TRUE(texts.empty());
            EXPECT_FALSE(closed);
            EXPECT_EQ(status, qxDialog_statusGetCompletionBarDBSP());
            qxDialog_statusCloseCompletionBar();
            continue;
        }
        ASSERT_TRUE(closed);
        ASSERT_GE(texts.size(), 2u);   /* the bar's own open at 0 and the last percent */
        // Without a text the scan adds nothing between the opening and the last percent, which
        // leaves exactly two entries.
        if (k.firstLine.empty())
            EXPECT_EQ(2u, texts.size());
        else
            EXPECT_EQ(k.firstLine, texts[1]);
        // Starts at 2 to compare scan percentages with each other, not with the opening 0, and
        // leaves out the final entry. Writing i + 1 < size avoids an unsigned underflow on short
        // lists.
        for (size_t i = 2; i + 1 < percents.size(); ++i)
            EXPECT_GT(percents[i], percents[i - 1]);
        EXPECT_EQ(L"", texts.back());
    }
}

// A scan to the end of the model (end 0) measures its progress to the last graphic element.
TEST_F(ScanDriver, ProgressToTheEndOfTheModelMoves)
{
    ASSERT_NE(nullptr, mdlDialog_open(0, DIALOGID_StatusBar));
    // Were square at position 0, the two starts in the loop below would be the same case.
    ASSERT_GT(square, 0u);
    for (UInt32 start : {UInt32(0), square})
    {
        SCOPED_TRACE(start);
        hostTesting::clearEvents();
        Visits v;
        scan_processAllElements(record, nullptr, start, 0, false, nullptr, model, 0, 0, nullptr, nullptr, nullptr,
                                nullptr, false, L"Checked %d%%", &v, 0);
        // Starting from 0 keeps the negative closing value from counting. The bounds below then
        // demand that the bar gets at least halfway and never passes 100.
        long highest = 0;
        for (const auto& e : eventsOf(hostTesting::HostEvent::CompletionBar))
            highest = std::max(highest, e.value);
        EXPECT_GE(highest, 50);
        EXPECT_LE(highest, 100);
    }
}

TEST_F(ScanDriver, ACorruptRecordIsReportedAndEndsTheScan)
{
    UInt8* rec = hostTesting::recordBytes(model, outLine);
    // The byte is changed in the model's own record, so it is kept and put back right after the
    // scan, before the checks and the teardown.
    UInt8 saved = rec[8];
    rec[8] = 0xFF;
    Visits v;
    // The scan returns 0 although it ended early: the result does not tell a caller about the
    // corruption, the message centre entry does.
    EXPECT_EQ(0, scan_processAllElements(record, nullptr, 0, 0, false, nullptr, model, 0, 0, nullptr, nullptr, nullptr,
                                         nullptr, false, nullptr, &v, 0));
    rec[8] = saved;
    EXPECT_EQ((std::vector<UInt32>{square, inLine}), positions(v));
    auto centre = eventsOf(hostTesting::HostEvent::MessageCentre);
    ASSERT_EQ(1u, centre.size());
    EXPECT_EQ(L"Found corrupt element at file position = " + std::to_wstring(outLine), centre[0].text);
    EXPECT_EQ(L"The current scan has been aborted due to a corrupted element found at file position " +
                  std::to_wstring(outLine) +
                  L". Try closing the design file and reopening to flush out corrupted elements.",
              centre[0].detail);
    EXPECT_EQ(11u, centre[0].number);
    EXPECT_EQ(0, centre[0].value);
}

TEST_F(ScanDriver, AConfirmedAbortEndsQuietly)
{
    gSettings.graphicsMode = true;
    // The answer must be queued before the scan, because the question is asked while the scan
    // runs.
    hostTesting::pushAnswer(ACTIONBUTTON_YES);
    Visits v;
    v.abortAfter = 2;
    EXPECT_EQ(0, scan_processAllElements(record, nullptr, 0, 0, false, nullptr, model, 0, 0, nullptr, nullptr,
                                         nullptr, nullptr, false, nullptr, &v, 0));
    EXPECT_EQ(2u, v.seen.size());
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"Abort Scanning Design file ?", hostTesting::messageBoxes()[0].text);
    EXPECT_TRUE(eventsOf(hostTesting::HostEvent::MessageCentre).empty());
    // The request raised in record is gone after the scan, so it cannot stop whatever runs next.
    EXPECT_FALSE(mdlSystem_extendedAbortRequested());
}

} // namespace
