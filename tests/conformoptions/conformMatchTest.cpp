// The Conform dialog's match key-in: the element the user points at selects the candidate
// it matches, or says why it cannot.
#include "conformMatch.h"
#include "host/testingTool.h"
#include "mdlLocate.h"
#include "mdlState.h"
#include "tests/common/conformRunFixture.h"

namespace conformmatchtest {

using conformenginetest::EngineRun;

// Drives the match callback the way a user would: a conform run stops at a line, a modify command
// is started with the callback, and a data point is given on some other element. The fixture
// builds that state in a fixed order, and its helpers read the result back from the matches list,
// as the selected names and the name in the top row. The tests compare these and the recorded
// message boxes with what the click should cause. The last test calls the selecting function
// directly, so that the type check is seen apart from locating.
class MatchKeyin : public EngineRun
{
public:
    UInt32 stopped = 0, kerbLine = 0, centreLine = 0, door = 0, fooLine = 0;

    void SetUp() override
    {
        EngineRun::SetUp();
        // The run is expected to stop at this first element; the assertion after the start
        // confirms it, because the candidates listed belong to the stop.
        stopped = addLine(foo, 1, 1);
        kerbLine = addLine(kerb, 3, 2, 2000);
        centreLine = addLine(cl, 0, 0, 4000);
        door = addDoor();
        // Made like the stopped line but further along, so the cursor can point at an unmatched
        // element that is not the stop itself.
        fooLine = addLine(foo, 1, 1, 6000);
        conform_start(model);
        ASSERT_EQ(idAt(stopped), position().unmatchedElementId);
        mdlState_startModifyCommand(nullptr, conformDialog_matchCallback, nullptr, nullptr, nullptr, 0, 0, false, 1);
        mdlLocate_init();
    }
    void TearDown() override
    {
        // The default command replaces the modify command before the base fixture takes the run
        // down, so the match callback is no longer the current tool's.
        mdlState_startDefaultCommand();
        hostTesting::setCursor(0);
        EngineRun::TearDown();
    }

    static RawItemHdr* list()
    {
        DialogItem* item = nullptr;
        conformDialog_getMatchesPtrs(nullptr, &item, nullptr);
        return item ? item->rawItemP : nullptr;
    }
    // the names of the selected rows, and the top row's name
    static std::vector<std::wstring> selectedNames()
    {
        std::vector<std::wstring> names;
        ListModel* model = nullptr;
        // The names come from the model and the selection from the list box, so both are asked
        // for; a null model ends the loop at once and gives no names.
        conformDialog_getMatchesPtrs(nullptr, nullptr, &model);
        for (int row = 0; model && row < mdlListModel_getRowCount(model); ++row)
            if (mdlDialog_listBoxCellIsSelected(list(), row, 0))
                names.push_back(mdlListCell_getStringValue(
                    mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, row), 0)));
        return names;
    }
    static std::wstring topName()
    {
        int top = -1, bottom = -1, left = -1, right = -1;
        mdlDialog_listBoxGetDisplayRange(&top, &bottom, &left, &right, list());
        ListModel* model = nullptr;
        conformDialog_getMatchesPtrs(nullptr, nullptr, &model);
        // The top row is the first one in the display range, so this also shows whether the list
        // was scrolled to the match. Without a row the name is empty.
        ListRow* row = model ? mdlListModel_getRowAtIndex(model, top) : nullptr;
        return row ? mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 0)) : L"";
    }
};

TEST_F(MatchKeyin, ThePointedElementSelectsItsCandidateOrSaysWhyNot)
{
    struct Case
    {
        const char*                 what;
        // A pointer to member, since the ids are filled in by SetUp; it is resolved with this->*
        // for each case.
        UInt32 MatchKeyin::*        cursor;
        std::vector<std::wstring>   selected;   // empty: the selection is left as it was
        std::wstring                top;
        std::wstring                box;        // text of box -97, empty for none
    } cases[] = {
        {"a centre line", &MatchKeyin::centreLine, {L"Centre Line"}, L"Centre Line", L""},
        {"a kerb", &MatchKeyin::kerbLine, {L"Kerb"}, L"Kerb", L""},
        {"an element no feature matches", &MatchKeyin::fooLine, {}, L"",
         L"This element does not match any entries in the loaded Feature Tables."},
        {"a door cell: no candidate for a line", &MatchKeyin::door, {}, L"",
         L"The chosen feature must be a Linear feature."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A refusal must leave this selection alone. The kerb case runs just before the refused
        // ones, so they start with "Kerb" selected and must end with it.
        const std::vector<std::wstring> before = selectedNames();
        hostTesting::clearMessageBoxes();
        // Read before the click, because the check below expects exactly one restart for it.
        const int restarts = hostTesting::tool().restarts;
        hostTesting::setCursor(this->*c.cursor, model);
        ASSERT_TRUE(hostTesting::dataPoint());
        if (c.box.empty())
        {
            EXPECT_TRUE(hostTesting::messageBoxes().empty());
            EXPECT_EQ(c.selected, selectedNames());
            EXPECT_EQ(c.top, topName());
        }
        else
        {
            ASSERT_EQ(1u, hostTesting::messageBoxes().size());
            EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
            EXPECT_EQ(c.box, hostTesting::messageBoxes()[0].text);
            EXPECT_EQ(before, selectedNames());
        }
        // the tool goes on locating either way
        EXPECT_EQ(restarts + 1, hostTesting::tool().restarts);
        EXPECT_EQ(hostTesting::ToolRecord::Modify, hostTesting::tool().kind);
    }
}

TEST_F(MatchKeyin, AFeatureOfAnIncompatibleTypeIsRefusedEvenWhenItIsACandidate)
{
    // The second child of the table; the name check stops the test if the fixture's order changes.
    QXLIB_SYMBOLOGYFEATURE* centre = f.head->pFirstChild->pNext;   // ROADS: Kerbs, Centre Line
    ASSERT_STREQ("Centre Line", centre->dialog.cNameA);
    QXLIB_ELEMENTSYMBOLOGY cellSym{};
    cellSym.iElementType = CELL_HEADER_ELM;
    hostTesting::clearMessageBoxes();
    // The feature is in the candidate list, so the cell header type is what refuses it. The second
    // call passes the line's symbology for the same feature and succeeds.
    EXPECT_EQ(QX_ERROR, conformDialog_selectMatchingFeature(gSettings.conformRun.candidateList, centre, &cellSym,
                                                            &gSettings.dialog.conform.elementSymbology, false));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"The chosen feature must be a Linear feature.", hostTesting::messageBoxes()[0].text);

    // A copy, so that the two symbology arguments are separate objects with equal contents.
    const QXLIB_ELEMENTSYMBOLOGY lineSym = gSettings.dialog.conform.elementSymbology;
    EXPECT_EQ(0, conformDialog_selectMatchingFeature(gSettings.conformRun.candidateList, centre, &lineSym,
                                                     &gSettings.dialog.conform.elementSymbology, false));
    EXPECT_EQ(std::vector<std::wstring>{L"Centre Line"}, selectedNames());
}

} // namespace conformmatchtest
