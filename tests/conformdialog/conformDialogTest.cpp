// The Conform dialog (dialog 30): the matches list's rows and message rows, the stopped
// element's description text, the refresh's enabling, labels and menus, and the check
// switches an element-as-feature takes from a candidate.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformFunc.h"
#include "conformGlobal.h"
#include "comSymbRead.h"
#include "flatList.h"
#include "host/testing.h"
#include "host/testingElm.h"
#include "host/testingScan.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlResource.h"
#include "mdlSelect.h"
#include "mdlSystem.h"
#include "qxList.h"
#include "qxStringAsList.h"
#include "tests/common/forestFixture.h"
#include "toolsDisplay.h"
#include "users.h"

namespace conformdialogtest {

using foresttest::Forest;

// The resources are attached together with the test application, so that the tests open the dialog
// by its id as the application would, instead of building its items by hand.
const MdlResourceTable kResources = {conformDialog_resources, conformDialog_resourceCount};
// Pairs the list box's hook id with the function that serves it. The cast is needed because the
// table holds one common function type for hooks of different signatures.
const DialogHookInfo   kHooks[] = {
    {CONFORMDIALOG_HOOK_ListBox, reinterpret_cast<PFDialogHook>(conformHooks_listBox)}};

// Builds a flat line in memory, with z 0 at both ends. It gets a file position and can be found in
// the model only after mdlElement_add, which callers run themselves when they need it.
MSElement line(double x0, double y0, double x1, double y1)
{
    MSElement el;
    DPoint3d  pts[2] = {{x0, y0, 0}, {x1, y1, 0}};
    mdlLine_create(&el, nullptr, pts);
    return el;
}

// A detached copy of one list row. It holds its own strings, so it can still be compared after the
// list model has been emptied, refilled or destroyed.
struct Row
{
    std::wstring name, score;
    Int32        info = 0;
    bool         enabled = true;
    bool         operator<(const Row& o) const { return name < o.name; }
};

// Copies column 0 as the name and column 1 as the score, with the name cell's info field 0 beside
// them. A null model gives no rows, and a null cell text is read as an empty string, so the two
// cannot be told apart in a Row.
std::vector<Row> rowsOf(ListModel* model)
{
    std::vector<Row> out;
    for (int i = 0; model && i < mdlListModel_getRowCount(model); ++i)
    {
        ListRow*  row = mdlListModel_getRowAtIndex(model, i);
        ListCell* name = mdlListRow_getCellAtIndex(row, 0);
        Row       r;
        r.name = mdlListCell_getStringValue(name) ? mdlListCell_getStringValue(name) : L"";
        const MSWChar* score = mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 1));
        r.score = score ? score : L"";
        mdlListCell_getInfoField(name, 0, &r.info);
        r.enabled = mdlListRow_isEnabled(row);
        out.push_back(r);
    }
    return out;
}

// Sorting makes the comparison independent of the order in which the candidates were listed. The
// expected names in a case must therefore be written in sorted order too.
std::vector<std::wstring> sortedNames(ListModel* model)
{
    std::vector<std::wstring> names;
    for (const Row& r : rowsOf(model))
        names.push_back(r.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Every test gets a fresh design file with one line in it, a small feature forest and a candidate
// list made from that forest. The tests set the run's state directly in gSettings, call the
// conform functions and read the result back from a list model or from the dialog's items. Since
// gSettings is shared by the whole process, SetUp saves what it changes there and TearDown puts it
// back or clears it.
class ConformDialogTest : public ::testing::Test
{
public:
    // Shared by all tests of the suite: the application is attached once, and SetUp only makes it
    // current again.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     temp;
    DgnModelRefP           model = nullptr;
    Forest                 forest;
    // These point into the forest, which owns the features. They are valid as long as the
    // fixture's forest lives, and their iId values are what the candidate list is searched by.
    QXLIB_SYMBOLOGYFEATURE *kerb = nullptr, *centre = nullptr, *hiddenDraft = nullptr, *hiddenShort = nullptr,
                           *hiddenAll = nullptr, *door = nullptr;
    DICTIONARY_SETTINGS_CONFORM savedConform{};
    DICTIONARY_SETTINGS_DRAFT   savedDraft{};
    // Only the pointer is kept here, not a copy of the forest behind it, while the conform and
    // draft settings above are saved by value.
    QXLIB_SYMBOLOGYFEATURE*     savedForest = nullptr;
    UInt32                      savedRights = 0;
    UInt32                      linePos = 0;
    UInt64                      lineId = 0;

    // The check for null keeps the application from being attached a second time if the suite is
    // set up again in the same process, as happens with repeated runs.
    static void SetUpTestSuite()
    {
        if (!app)
        {
            app = hostTesting::attachApplication(L"CONFORMDIALOGTEST", &kResources);
            hostTesting::setCurrentApplication(app);
            mdlDialog_hookPublish(1, kHooks);
        }
    }

    // The order matters: the application must be current and the design file active before the
    // line is added, and the forest must be complete and numbered before the candidate list is
    // made from it. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        savedConform = gSettings.dialog.conform;
        savedDraft = gSettings.dialog.draft;
        savedForest = gSettings.featureForest;
        savedRights = gSettings.currentUser.iRights;
        hostTesting::setCurrentApplication(app);
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        hostTesting::clearSelection();
        DgnFileP file = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "dialog.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
        MSElement el = line(0, 0, 5000, 0);
        // The add returns the file position, and the id is then read from the same element, so
        // both belong to the one stored line. Tests use the position to mark a stop and the id to
        // name the element.
        linePos = mdlElement_add(&el);
        lineId = mdlElement_getID(&el);

        QXLIB_SYMBOLOGYFEATURE* roads = forest.table("ROADS");
        // Kerb is the one feature with a description and a level name, so a filter on either of
        // those fields can hit only this row.
        kerb = Forest::add(roads, "Kerb");
        std::strcpy(kerb->dialog.cDescrA, "Road edge");
        std::strcpy(kerb->dialog.required.cLevelNameA, "KERB");
        centre = Forest::add(roads, "Centre Line");
        hiddenDraft = Forest::add(roads, "Drafting Only", QXFEATURE_FLAG_HiddenInDraft);
        hiddenShort = Forest::add(roads, "Long Menu Only", QXFEATURE_FLAG_HiddenInShortMenu);
        hiddenAll = Forest::add(roads, "Retired", QXFEATURE_FLAG_HiddenInDraftAndConform);
        door = Forest::add(roads, "Door", 0, QXFEATURE_TYPE_Cell);
        // Lookups in the candidate list go by iId, so the features have to be numbered before the
        // list is created. Tests that add features later must renumber and rebuild the list
        // themselves.
        forest.renumber();
        gSettings.featureForest = forest.head;

        gSettings.conformRun.position = ConformPositionS{};
        std::memset(gSettings.conformRun.checkFlags, 0, sizeof gSettings.conformRun.checkFlags);
        // The list belongs to the fixture. Tests may destroy and rebuild it, as long as the global
        // pointer is kept up to date, because TearDown destroys whatever it then points to.
        gSettings.conformRun.candidateList = flatList_createKeptList(forest.head, -1);
        gSettings.dialog.conform.elementSymbology = QXLIB_ELEMENTSYMBOLOGY{};
        // The element type decides which candidates suit: with a line, the linear features are
        // listed and the cell feature Door is left out.
        gSettings.dialog.conform.elementSymbology.iElementType = LINE_ELM;
        gSettings.dialog.conform.filter = DICTIONARY_SETTINGS_CONFORM_FILTER{};
        gSettings.dialog.conform.display.iScoreMethod = 2;
        gSettings.dialog.conform.display.iDisplayPreview = false;
        gSettings.dialog.conform.iTimerHandle = 0;
        gSettings.dialog.draft.iActiveFilter = 0;
        gSettings.currentUser.iRights = 0;
    }

    // The run is stopped first, while its dialog, candidates and model still exist. The saved
    // settings come back last, so that anything the stop or the closing dialog writes into them is
    // overwritten.
    void TearDown() override
    {
        conform_stop(true);
        // Several tests never open the dialog, so there may be none to close.
        if (MSDialog* db = conformDialog_get())
            mdlDialog_closeCommandQueue(db);
        flatList_destroyList(&gSettings.conformRun.candidateList);
        mdlSystem_closeDesignFile();
        gSettings.conformRun.position = ConformPositionS{};
        std::memset(gSettings.conformRun.checkFlags, 0, sizeof gSettings.conformRun.checkFlags);
        gSettings.dialog.conform = savedConform;
        gSettings.dialog.draft = savedDraft;
        gSettings.featureForest = savedForest;
        gSettings.currentUser.iRights = savedRights;
    }

    // An ASSERT cannot be used in a function that returns a value, so a dialog that fails to open
    // is only recorded as a failure and the null pointer goes back to the test.
    MSDialog* open()
    {
        MSDialog* db = mdlDialog_open(0, CONFORMDIALOG_ID);
        EXPECT_NE(nullptr, db);
        return db;
    }

    // Asks the dialog for the model behind the matches list. If none is delivered the result stays
    // null, which rowsOf reads as an empty list. The local variable hides the fixture's member of
    // the same name, which is the design file's model.
    ListModel* matches()
    {
        ListModel* model = nullptr;
        conformDialog_getMatchesPtrs(nullptr, nullptr, &model);
        return model;
    }

    // Finds the list member that stands for a forest feature. The two are separate records joined
    // by iId, so a score set on the member does not touch the feature.
    QXLIB_FLATFEATURE* candidate(const QXLIB_SYMBOLOGYFEATURE* feature)
    {
        return flatList_getMemberById(gSettings.conformRun.candidateList, feature->iId);
    }

    // the candidate list keeps only these
    void keepCandidates(std::initializer_list<const QXLIB_SYMBOLOGYFEATURE*> keep)
    {
        // A reference to the global pointer, not a copy of it, so that the global follows when the
        // first member is deleted.
        QXLIB_LINKEDLISTNODE*& list = gSettings.conformRun.candidateList;
        // Going from the last member to the first keeps the positions still to be visited
        // unchanged. With five members, deleting number 4 moves number 5, which has been dealt
        // with, and leaves 1 to 3 in place.
        for (int i = qxList_getSize(list); i >= 1; --i)   // members count from 1
        {
            auto* member = static_cast<QXLIB_FLATFEATURE*>(qxList_getMemberByIndex(list, i));
            // For an empty keep list none_of is true for every member, so keepCandidates({})
            // empties the candidate list.
            if (member && std::none_of(keep.begin(), keep.end(), [&](auto* f) { return f->iId == member->iId; }))
                qxList_deleteMemberByIndexExt(list, 1, i, flatListFunc_releaseMember);
        }
    }

    // Reads the message text as the user would see it. The dialog must be open and contain the
    // item, as the lookup is used unchecked; the length of 4095 leaves room for the terminating
    // zero.
    static std::wstring message(MSDialog* db)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, CONFORMDIALOG_ITEM_Message, 0);
        MSWChar     text[4096] = L"";
        mdlDialog_itemGetValue(nullptr, nullptr, text, db, item->itemIndex, 4095);
        return text;
    }

    // A button that cannot be found counts as disabled, so only a true result proves that the item
    // exists.
    static bool enabled(MSDialog* db, Int32 id)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, id, 0);
        return item && mdlDialog_itemGetEnabledState(db, item->itemIndex);
    }

    // Items are looked up by type and id together, so the caller has to give the item's own
    // resource type. As with enabled, an item that is not found gives false.
    static bool visible(MSDialog* db, UInt32 type, Int32 id)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
        return item && mdlDialog_itemIsVisible(db, item->itemIndex);
    }

    // Takes the label from the raw item, where the refresh's changes show, and not from the
    // resource. A missing button gives an empty label.
    static std::wstring label(MSDialog* db, Int32 id)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, id, 0);
        return item ? item->rawItemP->labelP : L"";
    }
};

// ---- candidate rows ----

TEST_F(ConformDialogTest, CandidateRowsFollowTheHideFlagsAndTheStringFilter)
{
    struct Case
    {
        const char*               name;
        Int32                     showFeatures;
        bool                      filterOn;
        // A bit for each field that is searched: 0x1 the name, 0x2 the description, 0x4 the level
        // name. With no bit set the filter has no effect even when filterOn is true.
        Int32                     kinds;
        const char*               text;
        std::vector<std::wstring> rows;   // sorted
    };
    // The filter texts are written in a different case from the stored ones and are only part of
    // them: "cEN" finds "Centre Line" and "EDGE" finds "Road edge". The two "zzz" cases would list
    // nothing if the filter were applied, so their full rows show that it was not.
    const Case cases[] = {
        {"hidden ones left out; a cell never suits a line", 0, false, 0, "", {L"Centre Line", L"Kerb"}},
        {"show features lists 0x40 and 0x200, never 0x2000", 1, false, 0, "",
         {L"Centre Line", L"Drafting Only", L"Kerb", L"Long Menu Only"}},
        {"name", 0, true, 0x1, "cEN", {L"Centre Line"}},
        {"description", 0, true, 0x2, "EDGE", {L"Kerb"}},
        {"level name", 0, true, 0x4, "kerb", {L"Kerb"}},
        {"no field kinds: the filter is off", 0, true, 0, "zzz", {L"Centre Line", L"Kerb"}},
        {"filter switched off", 0, false, 0x1, "zzz", {L"Centre Line", L"Kerb"}},
    };
    // The copying functions fill whatever list model they are given, so the rows can be tested
    // without opening the dialog. Two columns are needed, for the name and the score.
    ListModel* model = mdlListModel_create(2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gSettings.dialog.conform.filter.iShowFeatures = c.showFeatures;
        gSettings.dialog.conform.filter.biOn = c.filterOn;
        std::strcpy(gSettings.dialog.conform.filter.cFeatureStringA, c.text);
        gSettings.dialog.draft.iActiveFilter = c.kinds;
        // Rows are added to what the model already holds, so it has to be emptied before each
        // case.
        mdlListModel_empty(model, true);
        // The lambda captures nothing because it is passed as a plain function pointer; the list
        // model reaches it as the user pointer instead. It returns 0 so that the walk goes on to
        // the next member.
        qxList_processMembers(
            gSettings.conformRun.candidateList,
            [](void* member, void* list) {
                conformFunc_copyMatchesToListModel(static_cast<QXLIB_FLATFEATURE*>(member),
                                                   static_cast<ListModel*>(list));
                return 0;
            },
            model);
        EXPECT_EQ(c.rows, sortedNames(model));
    }
    mdlListModel_destroy(model, true);
}

// The same candidate is written once for each score method, with its score set by hand, so the
// text in column 1 depends on the method and the numbers alone.
TEST_F(ConformDialogTest, ScoreColumnByMethodAndTheCandidateIdAsInfo)
{
    struct Case
    {
        int              method;
        QXLIB_MATCHSCORE score;
        std::wstring     text;
    };
    QXLIB_MATCHSCORE nothing{}, some{}, weighted{};
    some.iMatches = 3, some.iMismatches = 1;
    weighted.iMatches = 2, weighted.iMismatches = 1, weighted.iScore = 291;
    // Method 0 shows the matches, 3 as "03". Method 1 shows their share, 3 of 3 + 1 being 75%, and
    // gives "00%" when nothing was compared instead of dividing by zero. Method 2 shows the
    // weighted score, 291 over 2 + 1 checks being 97, padded with a blank. An unknown method such
    // as 7 leaves the cell empty.
    const Case cases[] = {
        {0, some, L"03"}, {1, nothing, L"00%"}, {1, some, L"75%"}, {2, weighted, L" 97%"}, {7, some, L""},
    };
    QXLIB_FLATFEATURE* member = candidate(kerb);
    ASSERT_NE(nullptr, member);
    ListModel* model = mdlListModel_create(2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        gSettings.dialog.conform.display.iScoreMethod = c.method;
        // The score is written into the member of the run's own candidate list. Later tests don't
        // see it, because SetUp makes a new list.
        member->score = c.score;
        mdlListModel_empty(model, true);
        conformFunc_copyMatchesToListModel(member, model);
        auto rows = rowsOf(model);
        ASSERT_EQ(1u, rows.size());
        EXPECT_EQ(L"Kerb", rows[0].name);
        EXPECT_EQ(c.text, rows[0].score);
        // The feature's id travels with the row, which is what links a row back to its candidate
        // whatever text it shows.
        EXPECT_EQ(kerb->iId, rows[0].info);
    }
    mdlListModel_destroy(model, true);
}

// ---- list-member rows ----

TEST_F(ConformDialogTest, MemberRowsDropQuotesFormatAndFilter)
{
    ListModel*         model = mdlListModel_create(2);
    // One score for each member, by place in the string. They are shown with at least two digits,
    // so 7 becomes "07%" while 100 keeps its three.
    Int32              scores[] = {50, 7, 100};
    ConformRowBuilderS rec = {scores, model, nullptr, nullptr};
    qxStringAsList_processMembers(conformFunc_copyStringToListModel, TEXT("\"DES-1\";SHT-2;Other"), TEXT(";"), &rec);
    auto rows = rowsOf(model);
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(L"DES-1", rows[0].name);
    EXPECT_EQ(L"50%", rows[0].score);
    EXPECT_EQ(L"07%", rows[1].score);
    EXPECT_EQ(L"100%", rows[2].score);

    // a filtered member keeps the score of its own place in the list
    mdlListModel_empty(model, true);
    // The filter ignores case, so "sht" keeps SHT-2 alone. The builder record is used for a second
    // pass, and the row must still get the second score, 7, and not the first one for being the
    // only row.
    rec.filter = TEXT("sht");
    qxStringAsList_processMembers(conformFunc_copyStringToListModel, TEXT("\"DES-1\";SHT-2;Other"), TEXT(";"), &rec);
    rows = rowsOf(model);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(L"SHT-2", rows[0].name);
    EXPECT_EQ(L"07%", rows[0].score);

    mdlListModel_empty(model, true);
    // Without a score array the score cell stays empty. The member is put in place of %s in the
    // format text.
    ConformRowBuilderS formatted = {nullptr, model, nullptr, TEXT("Add cell '%s'")};
    qxStringAsList_processMembers(conformFunc_copyFormattedStringToListModel, TEXT("\"SIG\""), TEXT(";"), &formatted);
    rows = rowsOf(model);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(L"Add cell '\"SIG\"'", rows[0].name);   // no quote removal here
    EXPECT_EQ(L"", rows[0].score);
    mdlListModel_destroy(model, true);
}

// A member of a reference list is a file name, optionally followed by a comma and a model name.
// The model part appears in the row only when it was given.
TEST_F(ConformDialogTest, ReferenceRowsNameTheFileAndTheModel)
{
    ListModel*         model = mdlListModel_create(2);
    ConformRowBuilderS rec = {nullptr, model, nullptr, nullptr};
    qxStringAsList_processMembers(conformFunc_copyRefFileToListModel,
                                  TEXT("border.dgn;sheets.dgn,Sheet 1;,Orphan model"), TEXT(";"), &rec);
    auto rows = rowsOf(model);
    // Three members go in and two rows come out: ",Orphan model" has nothing before its comma and
    // is skipped, without ending the walk or leaving an empty row.
    ASSERT_EQ(2u, rows.size());   // a member without a file makes no row
    EXPECT_EQ(L"Attach Ref: 'border.dgn'", rows[0].name);
    EXPECT_EQ(L"Attach Ref: 'sheets.dgn', Model: 'Sheet 1'", rows[1].name);
    mdlListModel_destroy(model, true);
}

// ---- the matches list ----

TEST_F(ConformDialogTest, MatchesListSelectsTheFirstCandidate)
{
    conform_showMatches();   // closed: nothing to do
    MSDialog* db = open();
    // A file position other than zero is what marks the run as stopped at an element, and only
    // then are the candidates listed.
    gSettings.conformRun.position.unmatchedFilePos = linePos;
    conform_showMatches();
    auto rows = rowsOf(matches());
    // Kerb and Centre Line: of the six features in the forest three are hidden by their flags and
    // Door is a cell.
    ASSERT_EQ(2u, rows.size());
    DialogItem* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, 0);
    EXPECT_TRUE(mdlDialog_listBoxCellIsSelected(list->rawItemP, 0, 0));
    EXPECT_FALSE(gSettings.conformRun.bListRefresh);

    // no stop and no model-wide check: an empty list
    gSettings.conformRun.position.unmatchedFilePos = 0;
    conform_showMatches();
    EXPECT_TRUE(rowsOf(matches()).empty());
}

// When no candidate makes a row, a disabled row tells the user why. Without a filter the text
// depends on what the candidate list still holds; with one it names a field that was searched in
// vain.
TEST_F(ConformDialogTest, MessageRowWhenNoCandidateIsListed)
{
    struct Case
    {
        const char*  name;
        int          keep;   // 0 none, 1 the hidden ones, 2 the cell only, 3 all
        bool         filterOn;
        Int32        kinds;
        std::wstring row;    // empty: no row at all
    };
    // With several field kinds on, one message is chosen in a fixed order that is not that of the
    // bit values: names (0x1) come before levels (0x4), and levels before descriptions (0x2). So
    // 0x2 | 0x4 reports level names. The bit 0x8 has no message and leaves the list empty.
    const Case cases[] = {
        {"no candidates", 0, false, 0, L"<No Features Are Currently Loaded>"},
        {"only hidden ones", 1, false, 0, L"<No Visible Linear Features Are Currently Loaded>"},
        {"none of the type", 2, false, 0, L"<No Linear Features Are Currently Loaded>"},
        {"names first", 3, true, 0x1 | 0x4, L"<No Matching Feature Names Found>"},
        {"levels before descriptions", 3, true, 0x2 | 0x4, L"<No Matching Level Names Found>"},
        {"descriptions", 3, true, 0x2, L"<No Matching Feature Descriptions Found>"},
        {"groups", 3, true, 0x10, L"<No Matching Feature Groups Found>"},
        {"no kind that names a field", 3, true, 0x8, L""},
    };
    open();
    gSettings.conformRun.position.unmatchedFilePos = linePos;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // keepCandidates deletes members for good, so each case starts again from a full list made
        // from the forest.
        flatList_destroyList(&gSettings.conformRun.candidateList);
        gSettings.conformRun.candidateList = flatList_createKeptList(forest.head, -1);
        if (c.keep == 0)
            keepCandidates({});
        else if (c.keep == 1)
            keepCandidates({hiddenDraft, hiddenShort});
        else if (c.keep == 2)
            keepCandidates({door});
        gSettings.dialog.conform.filter.biOn = c.filterOn;
        // "zzz" occurs in no name, description or level name of the forest, so a filter that is on
        // leaves no candidate over.
        std::strcpy(gSettings.dialog.conform.filter.cFeatureStringA, c.filterOn ? "zzz" : "");
        gSettings.dialog.draft.iActiveFilter = c.kinds;
        conform_showMatches();
        auto rows = rowsOf(matches());
        if (c.row.empty())
        {
            EXPECT_TRUE(rows.empty());
            continue;
        }
        ASSERT_EQ(1u, rows.size());
        EXPECT_EQ(c.row, rows[0].name);
        // The message stands in row 0, where an ordinary fill selects the first candidate. It must
        // be neither enabled nor selected, or it could be taken for a feature to change to.
        EXPECT_FALSE(rows[0].enabled);
        DialogItem* list = mdlDialog_itemGetByTypeAndId(conformDialog_get(), RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, 0);
        EXPECT_FALSE(mdlDialog_listBoxCellIsSelected(list->rawItemP, 0, 0));
    }
}

// ---- the stopped element's text ----

TEST_F(ConformDialogTest, UnmatchedElementIsDescribedInTheMessageText)
{
    MSDialog* db = open();
    LevelId   level = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"DOORS", 12, &level));
    MSElement a = line(0, 0, 10, 0), b = line(0, 0, 0, 10), header;
    mdlElement_setProperties(&a, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mdlElement_setProperties(&b, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(SUCCESS, mdlCell_create(&header, L"door_1", nullptr, false));
    MSElementDescr* cell = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &header));
    mdlElmdscr_appendElement(cell, &a);
    mdlElmdscr_appendElement(cell, &b);
    cell->h.isHeader = 1;
    UInt32 cellPos = mdlElmdscr_add(cell);
    mdlElmdscr_freeAll(&cell);
    // The cell is read back from the file so that the ids compared below are those of the stored
    // elements and not of the copies in memory.
    ASSERT_NE(0u, mdlElmdscr_read(&cell, cellPos, model, 0, nullptr));
    // The second component is used, not the first, so that the element shown differs from both the
    // header and the start of the component chain.
    UInt64 componentId = mdlElement_getID(&cell->h.firstElem->h.next->el);
    UInt64 cellId = mdlElement_getID(&cell->el);
    mdlElmdscr_freeAll(&cell);

    MSElement hidden = line(0, 100, 50, 100);
    // The element stays a line and is added like any other; only the cleared header bit makes it
    // count as invisible in the text.
    hidden.ehdr.flags &= ~ELMHDR_GRAPHIC;
    UInt32 hiddenPos = mdlElement_add(&hidden);
    UInt64 hiddenId = mdlElement_getID(&hidden);

    struct Case
    {
        const char*  name;
        UInt64       id;
        UInt32       readPos;
        // Not zero when the element is a component. The whole cell is then read from this
        // position, readPos is not used, and the same value is handed to conform_showUnmatched so
        // that it can name and highlight the cell.
        UInt32       headerPos;
        std::wstring begins;
    };
    const Case cases[] = {
        {"a line", lineId, linePos, 0, L"Unmatched Linear Feature:\n"},
        {"a component of a named cell", componentId, 0, cellPos,
         L"Unmatched Linear component of Graphic Cell 'door_1':\n"},
        {"an element that is not visible", hiddenId, hiddenPos, 0, L"Unmatched invisible "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MSElementDescr* dscr = nullptr;
        ASSERT_NE(0u, mdlElmdscr_read(&dscr, c.headerPos ? c.headerPos : c.readPos, model, 0, nullptr));
        MSElementDescr* hit = c.headerPos ? dscr->h.firstElem->h.next : dscr;
        QXLIB_ELEMENTSYMBOLOGY symbology{};
        ASSERT_EQ(0, qxSymb_readFromElement(hit, &hit->el, 0, model, &symbology));
        // hit points into this descriptor chain, so the symbology has to be read from it before
        // the chain is freed. After this only the record and the ids are used.
        mdlElmdscr_freeAll(&dscr);
        // Ends the display of the case before and clears the host's records, so that the text and
        // the highlighting checked below come from this case alone.
        conform_stop(true);
        hostTesting::clearEvents();
        conform_showUnmatched(c.id, model, &symbology, false, 50, 0, 0, false, false, 0, nullptr, c.headerPos, 0);
        std::wstring text = message(db);
        EXPECT_EQ(c.begins, text.substr(0, c.begins.size()));
        std::wstring ends = L"\nElement ID: " + std::to_wstring(c.id);
        // Guards the subtraction in the next comparison: with a text shorter than the ending, the
        // unsigned difference would wrap round to a huge start position and substr would throw.
        ASSERT_GE(text.size(), ends.size());
        EXPECT_EQ(ends, text.substr(text.size() - ends.size()));
        if (c.headerPos)
        {
            // the cell is highlighted although the display's own highlight was off
            auto hilites = hostTesting::hilitedElements();
            // Exactly one element may be highlighted, and its id must be the cell's and not that
            // of the component the text describes.
            ASSERT_EQ(1u, hilites.size());
            EXPECT_EQ(cellId, elementRef_getElemID(hilites[0].ref));
        }
    }
    // without a symbology record the text is left as it was
    conformDialog_displayMLText(L"kept");
    conform_showUnmatched(lineId, model, nullptr, false, 50, 0, 0, false, false, 0, nullptr, 0, 0);
    EXPECT_EQ(L"kept", message(db));
}

// The element is deleted while its display is still flashing, so it is the timer's own tick that
// finds it missing. The tick must then end the flashing, replace the message and empty the matches
// list.
TEST_F(ConformDialogTest, ElementGoneWhileFlashingIsToldInTheMessageText)
{
    MSDialog* db = open();
    gSettings.dialog.conform.bFlash = true;
    // The timer's handle is stored through the pointer given here, in the settings, where the code
    // that ends the stop can find it.
    conform_showUnmatched(lineId, model, nullptr, false, 50, 0, 0, false, false, -1,
                          &gSettings.dialog.conform.iTimerHandle, 0, CONFORMDIALOG_ID);
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model, linePos));
    ASSERT_EQ(SUCCESS, mdlElement_undoableDelete(&el, linePos, true));
    // Moves the host's clock on by two flash periods, so that a tick falls due without the test
    // having to wait for it.
    hostTesting::advanceClock(CONFORM_FLASH_PERIOD * 2);
    EXPECT_EQ(L"Invalid feature has been modified or removed. Press <Next> to continue.", message(db));
    EXPECT_EQ(0u, hostTesting::runningTimers());
    EXPECT_TRUE(rowsOf(matches()).empty());   // refilled for no stop
    // Advancing the clock took the host off real time, so that is restored for the tests that
    // follow. The checks since then are all EXPECTs, which do not leave the function, so this line
    // is reached even when one fails.
    hostTesting::useRealClock();
}

TEST_F(ConformDialogTest, EndingTheStopRedrawsThePreviews)
{
    // The hook is a lambda without captures and can reach only static data. Nothing here withdraws
    // the hook when the test ends, so the set and the hook table both have to outlive it.
    static std::set<Int32> drawn;
    static const DialogHookInfo kPreviewHook[] = {
        {CONFORMDIALOG_HOOK_Generic, [](void* m) {
             auto* message = static_cast<DialogItemMessage*>(m);
             if (message->messageType == DITEM_MESSAGE_DRAW)
                 drawn.insert(message->dialogItemP->id);
             else
                 message->msgUnderstood = false;
         }}};
    mdlDialog_hookPublish(1, kPreviewHook);
    open();
    conform_showUnmatched(lineId, model, nullptr, false, 50, 0, 0, false, true, -1,
                          &gSettings.dialog.conform.iTimerHandle, 0, CONFORMDIALOG_ID);
    // Opening the dialog and showing the element may draw items as well. Clearing the set here
    // leaves only what conform_clearDisplay causes.
    drawn.clear();
    conform_clearDisplay();
    // The sets must be equal, so both previews have to be redrawn and no other item that uses the
    // same hook may be.
    EXPECT_EQ((std::set<Int32>{CONFORMDIALOG_ITEM_PreviewElement, CONFORMDIALOG_ITEM_PreviewChange}), drawn);
    EXPECT_EQ(0, gSettings.dialog.conform.iTimerHandle);
    EXPECT_TRUE(hostTesting::hilitedElements().empty());
}

// ---- the refresh ----

TEST_F(ConformDialogTest, RefreshEnablesTheCommandsByTheRunsState)
{
    // The order counts: the three states of the model-wide checks stand last, because the code
    // below tests for them with state >= ChecksWaiting.
    enum State { Idle, Stopped, StoppedNoRow, ChecksWaiting, ChecksPending, ChecksDone };
    struct Case
    {
        const char* name;
        State       state;
        bool ignore, change, changeAll, next, present;
    };
    const Case cases[] = {
        {"no run", Idle, false, false, false, false, false},
        {"stopped, a row selected", Stopped, true, true, true, true, true},
        {"stopped, no row selected", StoppedNoRow, true, false, false, true, true},
        {"model-wide action carried out: only next", ChecksWaiting, false, false, false, true, false},
        {"model-wide check pending, a row selected", ChecksPending, true, true, false, false, false},
        {"every model-wide check done", ChecksDone, false, true, false, false, false},
    };
    MSDialog* db = open();
    DialogItem* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConformPositionS& position = gSettings.conformRun.position;
        // Position and flags are cleared for every case, otherwise a stop or a check left from an
        // earlier case would enable commands in the next.
        position = ConformPositionS{};
        std::memset(gSettings.conformRun.checkFlags, 0, sizeof gSettings.conformRun.checkFlags);
        if (c.state == Stopped || c.state == StoppedNoRow)
        {
            position.unmatchedFilePos = linePos;
            position.unmatchedModel = model;
            position.unmatchedElementId = lineId;
        }
        if (c.state >= ChecksWaiting)
            gSettings.conformRun.checkFlags[CONFORMCHECK_Started] = 1;
        if (c.state == ChecksWaiting)
            gSettings.conformRun.checkFlags[CONFORMCHECK_FixApplied] = 1;
        // Sets every flag from CONFORMCHECK_FileName to the end of the array, which is how the run
        // records that no model-wide check is left. Flags before that index are not touched, so a
        // check flag added in front of it would not count as done here.
        if (c.state == ChecksDone)
            std::memset(gSettings.conformRun.checkFlags + CONFORMCHECK_FileName, 1,
                        CONFORM_CHECK_FLAGS - CONFORMCHECK_FileName);
        // This refills the list from the run's state, so it has to come before the row added by
        // hand, which it would otherwise remove.
        conform_showMatches();
        // the model-wide checks' rows come from elsewhere: stand in with one fix choice
        if (c.state == ChecksPending || c.state == ChecksDone)
        {
            conformFunc_copyOneStringToListModel(matches(), 0, TEXT("Rename model"), TEXT(""), nullptr);
            // The list box has to learn of the new row count before the added row can be selected.
            mdlDialog_listBoxNRowsChangedRedraw(list->rawItemP, false);
            mdlDialog_listBoxSelectCells(list->rawItemP, 0, 0, 0, 1, true, false);
        }
        // Filling the list selected the first candidate. Taking that selection away leaves the
        // stop as it is, and only Change and Change All must become disabled.
        if (c.state == StoppedNoRow)
            mdlDialog_listBoxSelectCells(list->rawItemP, 0, 1, 0, 1, false, false);
        conformDialog_updateDialog();
        EXPECT_EQ(c.ignore, enabled(db, CONFORMDIALOG_ITEM_Ignore));
        EXPECT_EQ(c.change, enabled(db, CONFORMDIALOG_ITEM_Change));
        EXPECT_EQ(c.changeAll, enabled(db, CONFORMDIALOG_ITEM_ChangeAll));
        EXPECT_EQ(c.next, enabled(db, CONFORMDIALOG_ITEM_Next));
        // These three act on the element being shown, so they share one expected value. The id is
        // added to the failure text to tell which of them was wrong.
        for (Int32 id : {CONFORMDIALOG_ITEM_Delete, CONFORMDIALOG_ITEM_Hide, CONFORMDIALOG_ITEM_Zoom})
            EXPECT_EQ(c.present, enabled(db, id)) << id;
        // Certify is the opposite of the three above, available only while no element is shown.
        // SetUp gave the user no rights, so this checks the enabled state alone and says nothing
        // about whether the button is visible.
        EXPECT_EQ(!c.present, enabled(db, CONFORMDIALOG_ITEM_Certify));
        // the summary shows without the preview page for a stop or a pending check
        EXPECT_EQ(c.state != Idle && c.state != ChecksDone, visible(db, RTYPE_MLText, CONFORMDIALOG_ITEM_Difference));
    }
}

// The settings are changed after the list has been filled, and one conformDialog_updateDialog call
// has to bring labels, visibility and menu marks in line with them.
TEST_F(ConformDialogTest, RefreshSetsLabelsRightsAndPreviewItems)
{
    MSDialog* db = open();
    gSettings.conformRun.position.unmatchedFilePos = linePos;
    gSettings.conformRun.position.unmatchedModel = model;
    gSettings.conformRun.position.unmatchedElementId = lineId;
    conform_showMatches();

    gSettings.dialog.conform.iHideMode = 1;
    gSettings.dialog.conform.iZoomMode = 1;
    gSettings.dialog.conform.display.iDisplayPreview = true;
    gSettings.currentUser.iRights = USERS_RIGHT_SuggestFeature | USERS_RIGHT_Certify;
    // The filter is on, but SetUp left it with no field kinds and an empty text. So the text field
    // has nothing to search and the clear button nothing to clear, and both must be disabled.
    gSettings.dialog.conform.filter.biOn = true;
    conformDialog_updateDialog();
    EXPECT_EQ(L"Show >>", label(db, CONFORMDIALOG_ITEM_Hide));
    EXPECT_EQ(L"Zoom Out >>", label(db, CONFORMDIALOG_ITEM_Zoom));
    EXPECT_TRUE(visible(db, RTYPE_PushButton, CONFORMDIALOG_ITEM_Suggest));
    EXPECT_TRUE(visible(db, RTYPE_PushButton, CONFORMDIALOG_ITEM_Certify));
    EXPECT_FALSE(enabled(db, CONFORMDIALOG_ITEM_Certify));   // not while an element is shown
    EXPECT_TRUE(visible(db, RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewElement));
    EXPECT_FALSE(visible(db, RTYPE_MLText, CONFORMDIALOG_ITEM_Difference));
    DialogItem* filter = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, CONFORMDIALOG_ITEM_Filter, 0);
    DialogItem* clear = mdlDialog_itemGetByTypeAndId(db, RTYPE_IconCmd, CONFORMDIALOG_ITEM_FilterClear, 0);
    EXPECT_FALSE(mdlDialog_itemGetEnabledState(db, filter->itemIndex));   // no field kinds
    EXPECT_FALSE(mdlDialog_itemGetEnabledState(db, clear->itemIndex));    // nothing to clear

    DialogItem* bar = mdlDialog_itemGetByTypeAndId(db, RTYPE_MenuBar, CONFORMDIALOG_ITEM_MenuBar, 0);
    MenuRef*    commands = mdlDialog_menuBarFindMenu(bar->rawItemP, RTYPE_PulldownMenu, CONFORMDIALOG_MENU_Commands);
    MenuRef*    options = mdlDialog_menuBarFindMenu(bar->rawItemP, RTYPE_PulldownMenu, CONFORMDIALOG_MENU_Options);
    ASSERT_NE(nullptr, commands);
    ASSERT_NE(nullptr, options);
    // The mark on this menu item follows the preview setting: 2 while the preview is displayed and
    // 1 once it has been switched off, as checked at the end.
    EXPECT_EQ(2, mdlDialog_textPDMItemGetMark(options, mdlDialog_menuBarFindItem(options, 33790)));

    // hide mode ends with the tools display mode, and the labels follow
    toolsDisplay_resetDisplay(false, false);
    // No refresh is called here: leaving the tools display mode must itself reset the hide mode
    // and update the button's label.
    EXPECT_EQ(0, gSettings.dialog.conform.iHideMode);
    EXPECT_EQ(L"Hide >>", label(db, CONFORMDIALOG_ITEM_Hide));

    gSettings.currentUser.iRights = 0;
    gSettings.dialog.conform.display.iDisplayPreview = false;
    conformDialog_updateDialog();
    // Without the rights the two buttons are hidden altogether, not merely disabled.
    EXPECT_FALSE(visible(db, RTYPE_PushButton, CONFORMDIALOG_ITEM_Suggest));
    EXPECT_FALSE(visible(db, RTYPE_PushButton, CONFORMDIALOG_ITEM_Certify));
    EXPECT_FALSE(visible(db, RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewElement));
    EXPECT_EQ(1, mdlDialog_textPDMItemGetMark(options, mdlDialog_menuBarFindItem(options, 33790)));
}

// Follows one selected candidate through the refresh: its group path, its difference from the
// element, the working copy of the feature, the summary and the text of the candidate page.
TEST_F(ConformDialogTest, RefreshDescribesTheSelectedCandidate)
{
    MSDialog* db = open();
    QXLIB_SYMBOLOGYFEATURE* group = Forest::group(forest.head, "Edges");
    QXLIB_SYMBOLOGYFEATURE* edge = Forest::add(group, "Edge");
    edge->dialog.checks.iColour = 1;
    edge->dialog.required.iColour = 3;
    edge->dialog.checks.iLevel = 1;   // a name too long for one line of the page
    // The name alone has 77 characters, more than a line of the page may hold, so it has to be
    // broken somewhere.
    std::strcpy(edge->dialog.required.cLevelNameA,
                "Road edges and kerbs of the northern district drawn before the survey of 2019");
    forest.renumber();
    // The list made by SetUp does not know the group and feature added above, and the ids may have
    // changed with the renumbering, so it is built again from the whole forest.
    flatList_destroyList(&gSettings.conformRun.candidateList);
    gSettings.conformRun.candidateList = flatList_createKeptList(forest.head, -1);
    // With edge as the only candidate it becomes the first row, which the fill selects, and so the
    // feature that the refresh describes.
    keepCandidates({edge});
    gSettings.conformRun.position.unmatchedFilePos = linePos;
    gSettings.conformRun.position.unmatchedModel = model;
    gSettings.conformRun.position.unmatchedElementId = lineId;
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model, linePos));
    // Replaces the bare record from SetUp, which held only the element type, with the line's real
    // symbology, so that the colour is compared with a stored value.
    ASSERT_EQ(0, qxSymb_readFromElement(nullptr, &el, linePos, model, &gSettings.dialog.conform.elementSymbology));
    conform_showMatches();
    // Raised by hand to stand for a change of selection. The refresh has to act on it and take it
    // down again, which is checked below.
    gSettings.conformRun.bCandidateChanged = true;
    conformDialog_updateDialog();

    EXPECT_STREQ("ROADS.Edges", gSettings.dialog.conform.cGroupNameA);
    EXPECT_NE(0, gSettings.dialog.conform.cDifferenceA[0]);   // the colour differs
    EXPECT_FALSE(gSettings.conformRun.bCandidateChanged);
    EXPECT_STREQ("Edge", gSettings.conformRun.feature.cNameA);   // the working copy
    DialogItem* summary = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, CONFORMDIALOG_ITEM_Difference, 0);
    MSWChar     text[2048] = L"";
    mdlDialog_itemGetValue(nullptr, nullptr, text, db, summary->itemIndex, 2047);
    // With 0 as its second argument rfind looks at the start of the text only, so this checks that
    // the summary begins with the difference.
    EXPECT_EQ(0, std::wstring(text).rfind(L"Difference:       ", 0));
    EXPECT_NE(std::wstring::npos, std::wstring(text).find(L"\nParent Groups: 'ROADS.Edges'\nDescription:     "));

    // the page texts: one setting a line, none longer than 70 characters
    DialogItem* page = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, CONFORMDIALOG_ITEM_CandidateText, 0);
    // The buffer is used again for the second item, so its text is copied into a string before the
    // lines are examined.
    mdlDialog_itemGetValue(nullptr, nullptr, text, db, page->itemIndex, 2047);
    std::wstring lines = text;
    EXPECT_NE(std::wstring::npos, lines.find(L"\nColour: 3"));
    // The break replaces the blank between two words, so no word of the name is cut or lost.
    EXPECT_NE(std::wstring::npos, lines.find(L"drawn before the\nsurvey of 2019'"));
    // Walks the text line by line. The last line has no newline, so find returns npos and min
    // turns that into the text's length. For "ab\ncd" the lines end at 2 and 5, and the next
    // start, 6, ends the loop.
    for (size_t start = 0, end; start < lines.size(); start = end + 1)
    {
        end = std::min(lines.find(L'\n', start), lines.size());
        EXPECT_LE(end - start, 70u) << lines.substr(start, end - start);
    }
}

// The description is made twice for the same candidate, once without and once with the drawing
// scale in use, and the two texts have to differ.
TEST_F(ConformDialogTest, DescriptionShowsTheSizesAtTheDrawingScaleInUse)
{
    open();
    QXLIB_SYMBOLOGYFEATURE* notes = Forest::add(forest.head, "Dashes");
    notes->dialog.checks.iLineStyleScale = 1;
    notes->dialog.required.dLineStyleScale = 2.0;
    // Marks the required scale as one that follows the drawing scale. The description depends on
    // the drawing scale setting only through this switch.
    notes->dialog.required.iLineStyleScaleByDrawingScale = 1;
    forest.renumber();
    flatList_destroyList(&gSettings.conformRun.candidateList);
    gSettings.conformRun.candidateList = flatList_createKeptList(forest.head, -1);
    keepCandidates({notes});
    gSettings.conformRun.position.unmatchedFilePos = linePos;
    gSettings.conformRun.position.unmatchedModel = model;
    gSettings.conformRun.position.unmatchedElementId = lineId;
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model, linePos));
    ASSERT_EQ(0, qxSymb_readFromElement(nullptr, &el, linePos, model, &gSettings.dialog.conform.elementSymbology));
    conform_showMatches();

    // These settings lie under dialog.tools, which the fixture does not save, so the test keeps
    // its own copy and puts it back.
    DICTIONARY_SETTINGS_DRAWINGSCALE& drawing = gSettings.dialog.tools.drawingScale;
    const DICTIONARY_SETTINGS_DRAWINGSCALE saved = drawing;
    std::string unscaled, scaled;
    // The loop variable is also the switch: UseScale is false while filling unscaled and true
    // while filling scaled. ActiveScale is 50 both times, so a difference in the text can come
    // only from UseScale.
    for (std::string* out : {&unscaled, &scaled})
    {
        drawing.UseScale = out == &scaled;
        drawing.ActiveScale = 50.0;
        conformDialog_updateDialog();
        *out = gSettings.dialog.conform.cDescrNameA;
    }
    drawing = saved;
    EXPECT_NE(unscaled, scaled) << unscaled;
    // The scale may be applied only to a copy. Written back to the feature, it would be applied
    // again at the next refresh, 2 becoming 100 and then 5000.
    EXPECT_EQ(2.0, notes->dialog.required.dLineStyleScale);   // the feature itself is untouched
}

// ---- check switches by feature ----

TEST_F(ConformDialogTest, ElementAsFeatureTakesTheCandidatesSwitches)
{
    struct Case
    {
        const char* name;
        int         elementType, featureType, candidateType;
        bool        textNode, proportional;
        // expected
        Int32 cellName, cellLibrary, cellScales, lineSpacing, textSizes, dimLocation, colour;
    };
    // The candidate's switches are taken over and then adjusted to the element. Its cell library
    // switch is on throughout, so the 0 for cells shows it being cleared, and the 1 in the other
    // cases shows it being copied. Text sizes and cell scales come on only with proportional
    // scaling, for a text node and a cell respectively.
    const Case cases[] = {
        {"cell: name on, library off, proportional scales", CELL_HEADER_ELM, QXFEATURE_TYPE_Cell,
         QXFEATURE_TYPE_Cell, false, true, 1, 0, 1, 0, 0, 1, 1},
        {"cell without proportional scale", CELL_HEADER_ELM, QXFEATURE_TYPE_Cell, QXFEATURE_TYPE_Cell, false, false,
         1, 0, 0, 0, 0, 1, 1},
        {"text node: line spacing, proportional sizes", TEXT_NODE_ELM, QXFEATURE_TYPE_Text, QXFEATURE_TYPE_Text,
         true, true, 0, 1, 0, 1, 1, 1, 1},
        {"plain text", TEXT_ELM, QXFEATURE_TYPE_Text, QXFEATURE_TYPE_Text, false, false, 0, 1, 0, 0, 0, 1, 1},
        {"a note against a line drops the dimension styles", LINE_ELM, QXFEATURE_TYPE_Linear, QXFEATURE_TYPE_Note,
         false, false, 0, 1, 0, 0, 0, 0, 1},
        {"a note against a dimension keeps them", DIMENSION_ELM, QXFEATURE_TYPE_Dimension, QXFEATURE_TYPE_Note,
         false, false, 0, 1, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both records start with every switch at zero, so a switch found on afterwards was either
        // set on the candidate below or turned on by the function.
        QXLIB_SYMBOLOGYDIALOG element{}, candidate{};
        element.iType = c.featureType;
        element.required.iElementType = c.elementType;
        element.required.bTextNode = c.textNode;
        element.checks.iWeight = 1;   // replaced by the candidate's block
        candidate.iType = c.candidateType;
        candidate.checks.iCellLibrary = 1;
        candidate.checks.iColour = 1;
        // Both dimension switches are on in every case, so that a zero afterwards shows they were
        // dropped, as for a note compared with a line.
        candidate.checks.iDimTextLocation = 1;
        candidate.checks.iDimStackOffset = 1;
        candidate.checks.biScaleLock = c.proportional;
        // Changes the first record in place. The element's own type, element type and text node
        // flag are inputs that steer the result, so they must be set before the call.
        conformDialog_setTogglesByFeature(&element, &candidate);
        const QXLIB_SYMBOLOGYCHECKS& k = element.checks;
        EXPECT_EQ(0, k.iWeight);
        EXPECT_EQ(c.colour, k.iColour);
        EXPECT_EQ(c.cellName, k.iCellName);
        EXPECT_EQ(c.cellLibrary, k.iCellLibrary);
        EXPECT_EQ(c.cellScales, k.iCellXScale);
        EXPECT_EQ(c.cellScales, k.iCellZScale);
        EXPECT_EQ(c.lineSpacing, k.iLineSpacing);
        EXPECT_EQ(c.textSizes, k.iTextWidth);
        EXPECT_EQ(c.textSizes, k.iTextHeight);
        EXPECT_EQ(c.dimLocation, k.iDimTextLocation);
        EXPECT_EQ(c.dimLocation, k.iDimStackOffset);
    }
}

} // namespace conformdialogtest
