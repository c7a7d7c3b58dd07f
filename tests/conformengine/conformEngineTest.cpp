// The conform engine: the main road through a six-element drawing, then a table of the
// cases that change what stops the run, how it resumes and what the summary says.
#include <functional>
#include "tests/common/conformRunFixture.h"
#include "conformGlobal.h"
#include "flatList.h"
#include "host/testingElm.h"
#include "host/testingFence.h"
#include "comSymbRead.h"
#include "comSymbWrite.h"
#include "mdlFence.h"
#include "qxElm.h"

namespace conformenginetest {

namespace {

// The formatter writes to a fixed buffer of 16 TChars, and each is then narrowed to char. That
// loses nothing here, since the expected texts, such as " 93%", are plain ASCII.
std::string shownScore(const QXLIB_FLATFEATURE* m)
{
    TChar text[16];
    flatList_formatScore(text, 16, &m->score, 2);
    std::string out;
    for (const TChar* p = text; *p; ++p)
        out += char(*p);
    return out;
}

// name and score text of each candidate, in list order
std::vector<std::pair<std::string, std::string>> candidates()
{
    std::vector<std::pair<std::string, std::string>> out;
    // A run that has ended leaves this pointer null, which gives an empty result, just as a list
    // without entries does. The head node holds no candidate, so the walk begins at its successor.
    QXLIB_LINKEDLISTNODE* list = gSettings.conformRun.candidateList;
    for (QXLIB_LINKEDLISTNODE* n = list ? list->next : nullptr; n; n = n->next)
    {
        const auto* m = static_cast<const QXLIB_FLATFEATURE*>(n->member);
        out.emplace_back(m->dialog->cNameA, shownScore(m));
    }
    return out;
}

} // namespace

using Candidates = std::vector<std::pair<std::string, std::string>>;

// Each stop checks the running counts as well as the position, so an element counted too early,
// twice or not at all shows up at the step where it happens.
TEST_F(EngineRun, SixElementsStopAtTheTwoUnmatchedOnesThenSummarise)
{
    addLine(kerb, 3, 2);
    addLine(cl, 0, 0);
    // Differs from the first line only in its last argument, 4 in place of 2. That is enough to
    // leave it unmatched, though Kerb still scores 97%.
    const UInt32 heavy = addLine(kerb, 3, 4);
    addDoor();
    addText(L"Main St", text);
    const UInt32 shape = addShape(foo);

    conform_start(model);
    EXPECT_EQ(idAt(heavy), position().unmatchedElementId);
    EXPECT_EQ(heavy, position().unmatchedFilePos);
    // the list keeps the reverse walk order; the dialog sorts its rows
    EXPECT_EQ((Candidates{{"Centre Line", "  0%"}, {"Kerb Dashed", " 93%"}, {"Kerb", " 97%"}}), candidates());
    EXPECT_EQ(1, count(SCAN_STAT_UNMATCHED));
    // Only the two lines drawn before the heavy one are counted so far. The door and the text
    // follow it and raise the count to 4 by the next stop.
    EXPECT_EQ(2, count(SCAN_STAT_MATCHED));

    next();
    EXPECT_EQ(idAt(shape), position().unmatchedElementId);
    // The three rows of the previous stop must be gone: nothing in the tables is a candidate for
    // the shape, and a leftover list would offer linear features for it.
    EXPECT_TRUE(candidates().empty());
    EXPECT_EQ(2, count(SCAN_STAT_UNMATCHED));
    EXPECT_EQ(4, count(SCAN_STAT_MATCHED));

    next();
    EXPECT_EQ(L"End of design file.\n\n2 unmatched feature(s)\n0 changed\n0 ignored\n", message());
    // The end of the run clears the position and drops the candidate list. A position left behind
    // would make the next start look like a resume.
    EXPECT_EQ(0u, position().resumeFilePos);
    EXPECT_EQ(0u, position().unmatchedFilePos);
    EXPECT_EQ(0u, position().unmatchedElementId);
    EXPECT_EQ(nullptr, gSettings.conformRun.candidateList);
}

// Two unmatched lines follow each other directly. A resume that began at the stopped element would
// give the first ID again, and one that went a step too far would miss the second.
TEST_F(EngineRun, AnElementIsNeverStoppedAtTwice)
{
    const UInt32 first = addLine(kerb, 3, 4);
    const UInt32 second = addLine(foo, 1, 1);
    EXPECT_EQ((std::vector<UInt64>{idAt(first), idAt(second)}), runToEnd());
    EXPECT_EQ(2, count(SCAN_STAT_UNMATCHED));
}

// What one case sets up and what its run must give.
struct EngineCase
{
    // Shown in the failure trace and by PrintTo, so it has to identify the case by itself.
    const char*                         what;
    std::function<void(EngineRun&)>     setUp;       // config and drawing
    // Called after setUp and before the run, because the IDs it returns exist only once the
    // drawing has been made.
    std::function<std::vector<UInt64>(EngineRun&)> stops;   // the expected stops, given the drawing
    const wchar_t*                      summary;     // the whole message text at the end
    // The counts are not exclusive: an element of the ignore-list group adds one to both unmatched
    // and ignored.
    int                                 unmatched, matched, ignored;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EngineCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.what; }

// The table's functions receive an EngineRun and cast it down to this class to reach pos. The cast
// is valid because the table is instantiated for this fixture alone.
class EngineCases : public EngineRun, public ::testing::WithParamInterface<EngineCase>
{
public:
    std::vector<UInt32> pos;   // positions the set-up noted, for the expected stops
};

TEST_P(EngineCases, StopsAndSummary)
{
    const EngineCase& c = GetParam();
    SCOPED_TRACE(c.what);
    c.setUp(*this);
    // Must come after the set-up, which fills pos, and before the run, so that the expectation
    // cannot be influenced by what the run does.
    const std::vector<UInt64> expected = c.stops(*this);
    EXPECT_EQ(expected, runToEnd());
    EXPECT_EQ(c.summary, message());
    EXPECT_EQ(c.unmatched, count(SCAN_STAT_UNMATCHED));
    EXPECT_EQ(c.matched, count(SCAN_STAT_MATCHED));
    EXPECT_EQ(c.ignored, count(SCAN_STAT_IGNORED));
}

std::vector<UInt64> none(EngineRun&) { return {}; }

// The functions capture nothing and get the fixture as an argument, so the table can be built at
// static initialisation while settings and drawing are touched only inside a running test.
const EngineCase kCases[] = {
    {"cells off: an unmatched cell and its unmatched components never stop",
     [](EngineRun& r) {
         gSettings.config.bCheckCells = 0;
         // Left on deliberately: with cells off, the component switch alone must not bring the two
         // unmatched lines into the check. All three counts therefore stay at 0.
         gSettings.config.bCheckCellComponents = 1;
         static_cast<EngineCases&>(r).pos = {
             r.addCell(L"WINDOW", r.foo, {r.lineElm(r.foo, 1, 1), r.lineElm(r.foo, 2, 2)})};
     },
     none, L"End of design file.\n\n0 unmatched feature(s)\n0 changed\n0 ignored\n", 0, 0, 0},
    {"an unknown cell whose components all match counts as matched",
     [](EngineRun& r) {
         // The header matches no feature, but both components do. The cell counts as one match,
         // giving 0, 1, 0 and not a match for each component.
         gSettings.config.bAllowUnknownConformingCells = 1;
         r.addCell(L"WINDOW", r.foo, {r.lineElm(r.kerb, 3, 2), r.lineElm(r.cl, 0, 0, 50)});
     },
     none, L"End of design file.\n\n0 unmatched feature(s)\n0 changed\n0 ignored\n", 0, 1, 0},
    {"an unknown cell without that switch stops as a whole",
     [](EngineRun& r) {
         // The same cell as in the case before, with the switch left alone. The stop is at the
         // header's position, and the matching components add nothing to the matched count.
         static_cast<EngineCases&>(r).pos = {
             r.addCell(L"WINDOW", r.foo, {r.lineElm(r.kerb, 3, 2), r.lineElm(r.cl, 0, 0, 50)})};
     },
     [](EngineRun& r) { return std::vector<UInt64>{r.idAt(static_cast<EngineCases&>(r).pos[0])}; },
     L"End of design file.\n\n1 unmatched feature(s)\n0 changed\n0 ignored\n", 1, 0, 0},
    {"an unmatched shared cell definition never stops",
     [](EngineRun& r) {
         gSettings.config.bCheckSharedCellDef = 1;
         MSElement hdr;
         DPoint3d  origin{0, 0, 0};
         mdlCell_create(&hdr, L"SHED", &origin, false);
         MSElementDescr* cell = nullptr;
         mdlElmdscr_new(&cell, nullptr, &hdr);
         // On its own this line would be unmatched, so a run that looked into the definition would
         // stop here.
         MSElement part = r.lineElm(r.foo, 1, 1);
         mdlElmdscr_appendElement(cell, &part);
         // Validation follows the append so that the header takes its component into account
         // before the definition is made from the descriptor.
         mdlElmdscr_validate(cell, nullptr);
         EXPECT_EQ(SUCCESS, mdlSharedCell_makeSureDefExists(cell, r.model));
         mdlElmdscr_freeAll(&cell);
         // An ordinary matching line gives the expected count of 1, which shows that the run
         // carried on through the model and did not merely end early.
         r.addLine(r.kerb, 3, 2);
     },
     none, L"End of design file.\n\n0 unmatched feature(s)\n0 changed\n0 ignored\n", 0, 1, 0},
    {"an orphan cell stops at its unmatched line; the resume skips the components before it",
     [](EngineRun& r) {
         // An empty name makes the cell an orphan. Components are numbered from 1, so the stop at
         // number 2 is the FOO line. The lines around it give 2 matches; checking the first again
         // on resume would give 3.
         static_cast<EngineCases&>(r).pos = {
             r.addCell(L"", r.foo, {r.lineElm(r.kerb, 3, 2), r.lineElm(r.foo, 1, 1, 50), r.lineElm(r.cl, 0, 0)})};
     },
     [](EngineRun& r) { return std::vector<UInt64>{r.componentId(static_cast<EngineCases&>(r).pos[0], 2)}; },
     L"End of design file.\n\n1 unmatched feature(s)\n0 changed\n0 ignored\n", 1, 2, 0},
    {"an orphan cell of an unknown-cells run stops at its first unmatched component",
     [](EngineRun& r) {
         // With the same drawing as the case before, this switch lowers the expected matched count
         // from 2 to 1, while the stop stays at component 2.
         gSettings.config.bAllowUnknownConformingCells = 1;
         static_cast<EngineCases&>(r).pos = {
             r.addCell(L"", r.foo, {r.lineElm(r.kerb, 3, 2), r.lineElm(r.foo, 1, 1, 50), r.lineElm(r.cl, 0, 0)})};
     },
     [](EngineRun& r) { return std::vector<UInt64>{r.componentId(static_cast<EngineCases&>(r).pos[0], 2)}; },
     L"End of design file.\n\n1 unmatched feature(s)\n0 changed\n0 ignored\n", 1, 1, 0},
    {"an element of the ignore-list group counts as ignored and unmatched without a stop",
     [](EngineRun& r) {
         foresttest::Feature* group = foresttest::Forest::group(r.f.head, "Ignored");
         roadsandbuildings::linear(group, "Anything on FOO", "FOO", -1, -1, nullptr);
         // The new group and its feature change the numbering, so the group's ID is read only
         // after this call.
         r.f.renumber();
         gSettings.conformRun.ignoreGroupId = group->iId;
         // Falls under the new feature and adds one to both unmatched and ignored, yet the run
         // passes on to the kerb line, which gives the single match.
         r.addLine(r.foo, 1, 1);
         r.addLine(r.kerb, 3, 2);
     },
     none, L"End of design file.\n\n1 unmatched feature(s)\n0 changed\n1 ignored\n", 1, 1, 1},
    {"a bad record is stepped over",
     [](EngineRun& r) {
         r.addLine(r.kerb, 3, 2);
         const UInt32 bad = r.addLine(r.foo, 1, 1);
         static_cast<EngineCases&>(r).pos = {r.addLine(r.foo, 2, 2, 10)};
         // The record is damaged last, after all three lines have been added. Its line would
         // otherwise be a second unmatched one; the expected count of 1 shows that it is neither
         // stopped at nor counted.
         hostTesting::recordBytes(r.model, bad)[8] = 0xFF;
     },
     [](EngineRun& r) { return std::vector<UInt64>{r.idAt(static_cast<EngineCases&>(r).pos[0])}; },
     L"End of design file.\n\n1 unmatched feature(s)\n0 changed\n0 ignored\n", 1, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, EngineCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EngineCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // description cannot serve as one. The first row becomes case0, and
                             // inserting a row shifts the names of those after it.
                             return "case" + std::to_string(info.index);
                         });

TEST_F(EngineRun, AStopInsideAnOrphanCellNamesTheComponentAndItsCell)
{
    const UInt32 cell = addCell(L"", foo, {lineElm(kerb, 3, 2), lineElm(foo, 1, 1, 50)});
    conform_start(model);
    EXPECT_EQ(componentId(cell, 2), position().unmatchedElementId);
    // The offset counts components from 1, with the header at 0, so the second line gives 2. The
    // header's own position is kept separately.
    EXPECT_EQ(2u, position().componentOffset);
    EXPECT_EQ(cell, position().headerFilePos);
    // the record is the component's, so its candidates are the linear features
    EXPECT_EQ(3u, candidates().size());
    // Searching backwards from position 0 can only succeed at the very start, so a result of 0
    // means that the message begins with this text.
    EXPECT_EQ(0u, message().rfind(L"Unmatched Linear component of ", 0)) << message();
    bool cellLit = false;
    // The highlight is looked for on the cell, not on the component: one lit element with the
    // cell's file position is enough. Entries without a reference are passed over.
    for (const auto& lit : hostTesting::hilitedElements())
        cellLit |= lit.ref && elementRef_getFilePos(lit.ref) == cell;
    EXPECT_TRUE(cellLit);
}

/* the run's scan period: elements changed after 10 March 2020 */
static void checkOnlyAfterMarch2020()
{
    DICTIONARY_SETTINGS_PERIOD& p = gSettings.dialog.conform.period;
    // The period as a whole and its first date each have a switch of their own, and both are set
    // here.
    p.bAllow = p.bActiveDate1 = true;
    p.iMode1 = 0;
    p.iSegment1 = 1;   // after the day
    p.date1 = {0, 0, 0, 10, 3, 2020};
}

TEST_F(EngineRun, ElementsOutsideTheScanPeriodAreCountedNotChecked)
{
    checkOnlyAfterMarch2020();
    // Milliseconds since 1970: 1.0e12 is a billion seconds, which falls in September 2001, and
    // 1.7e12 falls in November 2023. Both are years away from the limit, so a time zone cannot
    // move an element across it.
    const double inside = 1.7e12, before = 1.0e12;   // 2023 and 2001, in ms
    std::vector<UInt32> all = {addLine(kerb, 3, 2), addLine(foo, 1, 1), addLine(foo, 2, 2, 10), addLine(cl, 0, 0)};
    // Every line is first stamped as inside the period; the second loop then overwrites the stamp
    // of the two FOO lines. The loops cannot be swapped.
    for (UInt32 at : all)
        std::memcpy(hostTesting::recordBytes(model, at) + 24, &inside, sizeof inside);
    for (UInt32 at : {all[1], all[2]})
        std::memcpy(hostTesting::recordBytes(model, at) + 24, &before, sizeof before);

    // Both FOO lines match no feature and would stop the run if they were checked, so an empty
    // result shows that the period is tested first. The summary then gains its fourth count.
    EXPECT_TRUE(runToEnd().empty());
    EXPECT_EQ(L"End of scan period.\n\n0 unmatched feature(s)\n0 changed\n0 ignored\n2 outside scan period\n",
              message());
}

// A component outside the period, in a cell the run stops in twice (its header, then its
// last component): the walks that resume there pass over it without counting it again.
TEST_F(EngineRun, AComponentOutsideTheScanPeriodIsCountedOnceAcrossResumes)
{
    // Without this the run would not go on into the components once it had stopped at the header.
    gSettings.config.bCheckCellComponents = 1;
    checkOnlyAfterMarch2020();
    const double inside = 1.7e12, before = 1.0e12;   // 2023 and 2001, in ms
    // WINDOW matches no feature, its first component would match Kerb, its last nothing
    const UInt32 window = addCell(L"WINDOW", foo, {lineElm(kerb, 3, 2), lineElm(foo, 1, 1, 50)});
    // The header and its two components lie at consecutive positions, so window + 1 is the kerb
    // line and window + 2 the FOO line.
    for (UInt32 at : {window, window + 1, window + 2})
        std::memcpy(hostTesting::recordBytes(model, at) + 24, &inside, sizeof inside);
    std::memcpy(hostTesting::recordBytes(model, window + 1) + 24, &before, sizeof before);

    // The kerb line would not cause a stop even if it were checked, so the stops alone prove
    // little about the period. The count on the next line is the real test.
    EXPECT_EQ((std::vector<UInt64>{idAt(window), componentId(window, 2)}), runToEnd());
    EXPECT_EQ(1, count(SCAN_STAT_OUTSIDEPERIOD));
    EXPECT_EQ(L"End of scan period.\n\n2 unmatched feature(s)\n0 changed\n0 ignored\n1 outside scan period\n",
              message());
}

TEST_F(EngineRun, AConfirmedAbortEndsTheRunWithTheSummary)
{
    addLine(kerb, 3, 2);
    addLine(foo, 1, 1);
    // The abort and the answer to its question are both queued beforehand, because conform_start
    // returns only when the run has stopped or ended.
    hostTesting::raiseAbort();
    hostTesting::pushAnswer(6);
    conform_start(model);
    EXPECT_TRUE(gSettings.dialog.report.biAbortReport);
    EXPECT_EQ(0u, position().unmatchedElementId);
    // The FOO line is never reached, so unmatched stays at 0. A run cut short still closes with
    // the ordinary summary.
    EXPECT_EQ(L"End of design file.\n\n0 unmatched feature(s)\n0 changed\n0 ignored\n", message());
}

/* The abort key pressed while a long stretch of matching elements is walked is still asked
   about before the stretch ends: a yes ends the run short of the unmatched line after it, a no
   lets the run go on to it. */
TEST_F(EngineRun, AnAbortPressedInALongMatchingStretchIsAskedBeforeItEnds)
{
    // Enough matching lines that the run has to attend to the abort key while walking, as there is
    // no stop before the line that follows them.
    for (int i = 0; i < 300; ++i)
        addLine(kerb, 3, 2, 20.0 * i);
    const UInt32 unmatched = addLine(foo, 1, 1);
    const struct
    {
        int    answer;
        bool   aborted;
        UInt64 stop;
    } cases[] = {
        {ACTIONBUTTON_YES, true, 0},
        {ACTIONBUTTON_NO, false, idAt(unmatched)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // Both cases use the same drawing, so whatever the first one leaves behind is reset: the
        // abort flag, the position, so that the start is from the top, and the message boxes,
        // which are counted below.
        gSettings.dialog.report.biAbortReport = false;
        gSettings.conformRun.position = ConformPositionS{};
        hostTesting::clearMessageBoxes();
        hostTesting::pushAnswer(c.answer);
        bool pressed = false;
        // The key is pressed from inside the run, at its first pump. The flag limits this to one
        // press; otherwise a "no" would be followed by the question again and the count of one box
        // would fail.
        hostTesting::setPumpObserver([&](UInt32) {
            if (!pressed)
                hostTesting::raiseAbort(true);
            pressed = true;
        });
        conform_start(model);
        // The observer refers to the local flag, so it has to be removed before this pass of the
        // loop ends.
        hostTesting::setPumpObserver(nullptr);
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_EQ(L"Abort Scanning Design file ?", hostTesting::messageBoxes()[0].text);
        EXPECT_EQ(c.aborted, gSettings.dialog.report.biAbortReport);
        EXPECT_EQ(c.stop, position().unmatchedElementId);
        // An answer that was not used would otherwise be given to the question of the next case.
        hostTesting::clearAnswers();
    }
}

TEST_F(EngineRun, WithoutAScanTypeTheRunAsksForTheScanArea)
{
    addLine(foo, 1, 1);
    // Value initialisation switches every scan type off, leaving the run nothing to look for.
    gSettings.dialog.conform.scanType = DICTIONARY_SETTINGS_SCANTYPE{};
    // Cleared so that the command found below can only have been queued by this start.
    hostTesting::clearEvents();
    EXPECT_EQ(0, conform_start(model));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(L"WARNING: No scan feature types defined.\n\nYou must scan for at least one type of feature (e.g. "
              L"Cells, Linear, Text, etc).",
              hostTesting::messageBoxes()[0].text);
    bool queued = false;
    for (const auto& e : hostTesting::events())
        queued |= e.kind == hostTesting::HostEvent::CommandQueued && e.number == 0x03180F0000000000ULL;
    EXPECT_TRUE(queued);
    // The FOO line would have been a stop, so a zero ID shows that no scan followed the warning.
    EXPECT_EQ(0u, position().unmatchedElementId);
}

TEST_F(EngineRun, AFenceRunMarksTheModelChecksDoneAndSaysSo)
{
    addLine(kerb, 3, 2);
    MSElement fence;
    DPoint3d  pts[5] = {{-10, -10, 0}, {5000, -10, 0}, {5000, 10, 0}, {-10, 10, 0}, {-10, -10, 0}};
    mdlShape_create(&fence, nullptr, pts, 5, 0);
    ASSERT_EQ(SUCCESS, mdlFence_fromShape(&fence));
    gSettings.dialog.conform.iClipFence = 1;
    EXPECT_TRUE(runToEnd().empty());
    // The fence is removed as soon as the run is over, before the checks, so that it does not
    // reach later tests.
    hostTesting::resetFence();
    for (int i = 0; i < CONFORM_CHECK_FLAGS; ++i)
        EXPECT_EQ(1, gSettings.conformRun.checkFlags[i]) << i;
    EXPECT_EQ(L"End of Fence scan.\n\n0 unmatched feature(s)\n0 changed\n0 ignored\n", message());
}

// The text is split at the comma, and the rows keep its order: "1,2.5" gives 1 and then 2.5, each
// with its display text and number in the same cell.
TEST_F(EngineRun, TheScaleListHasOneRowPerScale)
{
    std::strcpy(gSettings.dialog.tools.drawingScale.cActiveScale, "1,2.5");
    ListModel* list = conform_buildActiveScaleListModel();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2, mdlListModel_getRowCount(list));
    const wchar_t* shown[] = {L"1", L"2.5"};
    const double   values[] = {1.0, 2.5};
    for (int i = 0; i < 2; ++i)
    {
        ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, i), 0);
        EXPECT_STREQ(shown[i], mdlListCell_getDisplayText(cell));
        double value = 0;
        mdlListCell_getDoubleValue(cell, &value);
        // Exact comparison is sound here, as 1.0 and 2.5 both have exact binary values.
        EXPECT_EQ(values[i], value);
        UInt32 type = 0;
        Int32  icon = 0;
        mdlListCell_getIcon(cell, &type, &icon);
        EXPECT_EQ(39915, icon);
    }
    // The caller owns the list that was built and has to destroy it.
    mdlListModel_destroy(list, true);
}

} // namespace conformenginetest

namespace conformenginetest {

// Five unmatched lines inside a scan border, one outside it.
class BorderRun : public EngineRun
{
public:
    // The settings keep a pointer to this text, so it is a member that lives as long as the test.
    // It names the feature Plot in the table Borders, which loadTables adds.
    TChar               names[32] = TEXT("Borders.Plot");
    std::vector<UInt64> inside;

    void loadTables() override
    {
        EngineRun::loadTables();
        foresttest::Feature* plot = foresttest::Forest::add(f.table("Borders"), "Plot", 0, QXFEATURE_TYPE_Shape);
        // The feature accepts shapes on level FOO, which is just what draw() makes for the border.
        plot->dialog.checks.iElmTypes[SHAPE_ELM] = 1;
        plot->dialog.checks.iLevel = 1;
        std::strcpy(plot->dialog.required.cLevelNameA, "FOO");
        f.renumber();
        gSettings.config.cBorderSheetsPlotShapeP = names;
        gSettings.config.bBorderSheetsIgnoreOutside = 1;
        gSettings.config.dBorderSheetsErrorScale = 1;
    }

    void draw()
    {
        MSElement el;
        // The border runs from x -100 to 20000. The last inner line starts at 8500 and ends at
        // 9500, well within it, while the one at 50000 is far outside.
        DPoint3d  pts[5] = {{-100, -100, 0}, {20000, -100, 0}, {20000, 100, 0}, {-100, 100, 0}, {-100, -100, 0}};
        mdlShape_create(&el, nullptr, pts, 5, 0);
        mdlElement_setProperties(&el, &foo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mdlElement_addByModelRef(&el, model);
        for (int i = 0; i < 5; ++i)
        {
            // IDs are noted in drawing order, which is also the order in which the run is expected
            // to stop. The matching kerb line after each gives every resume something to pass
            // over.
            inside.push_back(idAt(addLine(foo, 1, 1, 2000.0 * i)));
            addLine(kerb, 3, 2, 2000.0 * i + 500);
        }
        addLine(foo, 1, 1, 50000);   // outside: passed over
    }
};

TEST_F(BorderRun, TheBordersAreCollectedOnceAndStopWhereEveryCollectionWould)
{
    draw();
    // The counter is never set back here, so the test works with differences from this value.
    const int before = conform_borderCollections();
    EXPECT_EQ(inside, runToEnd());
    EXPECT_EQ(1, conform_borderCollections() - before);
    EXPECT_EQ(L"End of scan boundary\n\n5 unmatched feature(s)\n0 changed\n0 ignored\n", message());

    // collected again for every step, the run stops at the same elements
    std::vector<UInt64> uncached;
    conform_start(model);
    // The limit of 10 ends the loop if the run should keep stopping at the same element; the
    // comparison below then fails instead of the test hanging.
    while (position().unmatchedElementId && uncached.size() < 10)
    {
        uncached.push_back(position().unmatchedElementId);
        // Dropping the areas before each resume forces a new collection. The start collects once
        // and the five resumes once each, which makes 6, added to the 1 of the first run.
        conform_dropBorderAreas();
        next();
    }
    EXPECT_EQ(inside, uncached);
    EXPECT_EQ(1 + 6, conform_borderCollections() - before);
}

} // namespace conformenginetest

namespace conformenginetest {

TEST_F(EngineRun, AWrittenCellGetsItsRangeBackAndASimpleElementIsLeftAlone)
{
    const UInt32 cell = addCell(L"WINDOW", foo, {lineElm(foo, 1, 1), lineElm(foo, 1, 1, 3000)});
    const UInt32 line = addLine(foo, 1, 1);
    // IDs are taken before anything is written, and the elements are later found by them, so the
    // check does not depend on a cell keeping its file position.
    const UInt64 cellId = idAt(cell), lineId = idAt(line);
    const auto   stale = [&](UInt32 at) {
        DRange3d zero{};
        std::memcpy(hostTesting::recordBytes(model, at) + offsetof(Disp_hdr, range) + 32, &zero, sizeof zero);
    };
    stale(cell);
    stale(line);
    for (UInt32 at : {cell, line})
    {
        MSElement el;
        ASSERT_EQ(SUCCESS, mdlElement_read(&el, model, at));
        EXPECT_EQ(0, conform_validateWrittenElm(&el, at));
    }
    const auto highX = [&](UInt64 id) {
        ElementRefP ref = dgnModel_findElemByID(mdlModelRef_getDgnModel(model), id);
        MSElement   el;
        EXPECT_EQ(SUCCESS, mdlElement_read(&el, model, elementRef_getFilePos(ref)));
        return el.hdr.dhdr.range.high.x;
    };
    // The second component starts at 3000 and is 1000 long, so a restored range reaches at least
    // 4000. The simple line keeps the zero written by stale().
    EXPECT_GE(highX(cellId), 4000.0);
    EXPECT_EQ(0.0, highX(lineId));
}

} // namespace conformenginetest

namespace conformenginetest {

TEST_F(EngineRun, NewTablesResetTheOpenDialogAndItsRun)
{
    const UInt32 first = addLine(foo, 1, 1);
    addLine(foo, 2, 2, 10);
    conform_start(model);
    next();
    // These two make sure that the run is under way; without them the zeros expected after the new
    // tables would prove nothing.
    ASSERT_NE(0u, position().unmatchedElementId);
    ASSERT_NE(0u, position().resumeFilePos);
    // Set before the tables are loaded, because the scale list of the open dialog is expected to
    // be filled during that call: two scales, two rows.
    std::strcpy(gSettings.dialog.tools.drawingScale.cActiveScale, "1,2.5");

    EXPECT_EQ(0, conform_initialise("ROADS,BUILDINGS"));
    EXPECT_EQ(0u, position().resumeFilePos);
    EXPECT_EQ(0u, position().unmatchedFilePos);
    EXPECT_EQ(0u, message().rfind(L"Press <Start> to begin.\n\n", 0)) << message();
    MSWChar title[128] = L"";
    mdlWindow_titleGet(title, 128, conformDialog_get());
    EXPECT_STREQ(L"Feature Tables: 'ROADS,BUILDINGS'", title);
    DialogItem* combo =
        mdlDialog_itemGetByTypeAndId(conformDialog_get(), RTYPE_ComboBox, CONFORMDIALOG_ITEM_ScaleCombo, 0);
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ(2, mdlListModel_getRowCount(mdlDialog_comboBoxGetListModelP(combo->rawItemP)));

    // the next start runs from the top again
    conform_start(model);
    EXPECT_EQ(idAt(first), position().unmatchedElementId);
}

} // namespace conformenginetest

namespace conformenginetest {

TEST_F(EngineRun, ChangeAllWritesTheComponentsFromTheSearchedOneThatShareItsSymbology)
{
    // The first three components share one symbology and the fourth differs. The search begins at
    // the second, so only the second and third may be written.
    const UInt32 cell = addCell(L"", foo, {lineElm(foo, 1, 1), lineElm(foo, 1, 1, 10), lineElm(foo, 1, 1, 20),
                                           lineElm(foo, 2, 2, 30)});
    const UInt64 searched = componentId(cell, 2);
    std::vector<UInt64> ids;
    for (int i = 1; i <= 4; ++i)
        ids.push_back(componentId(cell, i));
    {
        MSElementDescr* d = nullptr;
        ASSERT_NE(0u, mdlElmdscr_read(&d, cell, model, 0, nullptr));
        MSElementDescr* c = qxElm_findByIDInElmDescr(d, searched);
        ASSERT_NE(nullptr, c);
        // Takes the symbology of the searched component into the dialog settings, where the
        // request below points. This is what the other components are compared with.
        ASSERT_EQ(0, qxSymb_readFromElement(c, &c->el, cell + 2, model, &gSettings.dialog.conform.elementSymbology));
        mdlElmdscr_freeAll(&d);
    }
    QXLIB_SYMBOLOGYDIALOG kerbFeature = f.head->pFirstChild->pFirstChild->dialog;   // ROADS.Kerbs.Kerb
    // The feature is reached by its place in the tree, so its name is checked before anything is
    // written with it.
    ASSERT_STREQ("Kerb", kerbFeature.cNameA);
    Int32                changed = 0;
    QXLIB_SYMBOLOGYWRITE request{};
    request.pFeature = &kerbFeature;
    request.pElementSymbology = &gSettings.dialog.conform.elementSymbology;
    request.iFilePos = cell;
    request.bWritten = 1;
    request.bSilent = 1;
    request.iWriteMode = 2;
    request.piChangedCount = &changed;
    request.iElementId = searched;
    request.iComponentCount = 4;

    // without a stopped element nothing is written
    gSettings.conformRun.position.unmatchedElementId = 0;
    MSElement hdr;
    mdlElement_read(&hdr, model, cell);
    EXPECT_EQ(MODIFY_STATUS_ABORT, conform_writeSymOnMatch(&hdr, &request, model, nullptr, nullptr));

    gSettings.conformRun.position.unmatchedElementId = searched;
    MSElementDescr* walked = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&walked, cell, model, 0, nullptr));
    mdlModify_elementDescr(&walked, model, 0, MODIFY_REQUEST_HEADERS, conform_writeSymOnMatch, &request, 0);
    // The walk changes the descriptor in memory; this call puts it into the file, where the
    // colours are read back below.
    EXPECT_NE(0u, mdlElmdscr_rewrite(walked, nullptr, cell));
    mdlElmdscr_freeAll(&walked);
    EXPECT_EQ(2, changed);
    EXPECT_EQ(2, count(SCAN_STAT_SYMBWRITTEN));
    EXPECT_TRUE(gSettings.conformRun.bChangeAllChanged);
    // Colour 1 becomes the Kerb feature's 3 in components 2 and 3. The first lies before the
    // searched one and the fourth has another symbology, so they keep 1 and 2.
    const UInt32 colours[] = {1, 3, 3, 2};
    for (size_t i = 0; i < ids.size(); ++i)
    {
        ElementRefP ref = dgnModel_findElemByID(mdlModelRef_getDgnModel(model), ids[i]);
        ASSERT_NE(nullptr, ref);
        MSElement el;
        ASSERT_EQ(SUCCESS, mdlElement_read(&el, model, elementRef_getFilePos(ref)));
        EXPECT_EQ(colours[i], el.hdr.dhdr.color) << "component " << i + 1;
    }
}

} // namespace conformenginetest

namespace conformenginetest {

int firstSupported(MSElementDescr* dscr, UInt32 filePos, bool skip, UInt32* found)
{
    // A missing descriptor is passed as a null outer pointer, not as the address of a null one.
    return conform_firstSupportedCallback(dscr ? &dscr : nullptr, filePos, mdlModelRef_getActive(), skip, 0, found);
}

TEST_F(EngineRun, FirstSupportedElementStopsTheScanWithItsPosition)
{
    const UInt32    at = addLine(foo, 1, 1);
    MSElementDescr* line = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&line, at, model, 0, nullptr));
    UInt32 found = 0;
    // Skipped, without a descriptor or without a place for the result: each returns 0, which lets
    // the scan go on, and leaves found untouched.
    EXPECT_EQ(0, firstSupported(line, at, true, &found));
    EXPECT_EQ(0, firstSupported(nullptr, at, false, &found));
    EXPECT_EQ(0, firstSupported(line, at, false, nullptr));
    EXPECT_EQ(0u, found);
    // The error code is the good outcome here: it ends the scan at the first supported element,
    // whose position has been stored.
    EXPECT_EQ(QX_ERROR, firstSupported(line, at, false, &found));
    EXPECT_EQ(at, found);
    mdlElmdscr_freeAll(&line);
}

} // namespace conformenginetest
