// Find and select by the features selected in a feature list box: the matches go into the
// selection set (or out of it), a group searches every feature below it, and the search's
// own limits (feature types, fence) hold.
#include <climits>
#include <set>
#include "featureListBox.h"
#include "findFixture.h"
#include "fteDialogAccess.h"
#include "fteFind.h"
#include "mdlFence.h"
#include "mdlListModel.h"
#include "host/testingFence.h"

namespace conformfindtest {

// Opens a small dialog with one list box, fills it from the loaded feature forest and runs the
// find-and-select calls on the rows picked in it. A test picks rows by feature name, runs the
// search and reads back which of the drawing's elements are selected. The rows lead to the
// forest's own features, so a test can change a feature in place after the list is filled. The
// selection set and the fence outlive a single search, so they are cleared between searches or at
// the end of a test.
const DialogItemRsc kListItems[] = {
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {5, 5, 200, 200}, L"Features", nullptr, 0, 0, 0, nullptr, 0},
};
constexpr Int32 kListDialog = 1;
const DialogBoxRsc kListDialogRsc = {kListDialog, L"Features", 0, 0, {0, 0, 220, 220}, kListItems, 1};
const MdlResourceEntry kListEntries[] = {{RTYPE_DialogBox, kListDialog, &kListDialogRsc, sizeof kListDialogRsc}};
const MdlResourceTable kListResources = {kListEntries, 1};

class FindAndSelect : public FindRun
{
public:
    MSDialog*   db = nullptr;
    RawItemHdr* box = nullptr;

    void SetUp() override
    {
        FindRun::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // looked for here before the dialog is built on it.
        if (HasFatalFailure())
            return;
        // Static, so the application is attached once and later tests in the same process use it
        // again.
        static MdlDescP lists = hostTesting::attachApplication(L"FTEFINDLIST", &kListResources);
        // The dialog resource belongs to this application, so it is made current for the opening;
        // the fixture's own application is put back straight after.
        hostTesting::setCurrentApplication(lists);
        db = mdlDialog_open(0, kListDialog);
        hostTesting::setCurrentApplication(app);
        ASSERT_NE(nullptr, db);
        box = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, FTEDIALOG_LISTBOX, 0)->rawItemP;
        gSettings.config.bFeaturesShowHidden = 1;
        refill();
        hostTesting::clearSelection();
    }
    void TearDown() override
    {
        // db is still null when SetUp gave up before opening the dialog.
        if (db)
        {
            if (ListModel* rows = mdlDialog_listBoxGetListModelP(box))
            {
                // The model is taken off the box before it is destroyed, so that the box is not
                // left pointing at freed rows when the window closes.
                mdlDialog_listBoxSetListModelP(box, nullptr, 1);
                mdlListModel_destroy(rows, true);
            }
            mdlWindow_close(db, 0);
        }
        // A fence left behind would limit the searches of the next test.
        hostTesting::resetFence();
        hostTesting::clearSelection();
        FindRun::TearDown();
    }
    void refill()
    {
        ASSERT_EQ(0, featureListBox_update(gSettings.featureForest, box, FEATURELIST_MODE_Editor, FEATURELIST_MASK_ALL,
                                           FEATURELIST_MASK_ALL, nullptr, 0, true, true, false, false));
    }
    // selects exactly the rows of the named features
    void pick(const std::vector<std::string>& names)
    {
        const int rows = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(box));
        // Clears every row first, as selecting a row below adds to what is already selected;
        // INT_MAX as the last column covers the whole row.
        mdlDialog_listBoxSelectCells(box, 0, rows - 1, 0, INT_MAX, false, false);
        for (const std::string& name : names)
        {
            int row = 0;
            // Compares the text of the names and stops at the first row that has it. The row count
            // is tested first, so a missing name ends with row equal to rows, which the assertion
            // then reports.
            while (row < rows && featureListBox_getFeatureByRow(box, row)->dialog.cNameA != name)
                ++row;
            ASSERT_LT(row, rows) << name;
            mdlDialog_listBoxSelectCells(box, row, row, 0, INT_MAX, true, false);
        }
    }
    // Looks only at the positions given; anything else in the selection set goes unnoticed.
    std::set<UInt32> selection(const std::vector<UInt32>& among) const
    {
        std::set<UInt32> out;
        for (UInt32 at : among)
            if (selected(at))
                out.insert(at);
        return out;
    }
    std::vector<UInt32> all() const { return {kerbLine, centreLine, heavy, door, label, shape, heavy2, kerb2}; }
    // Starts from an empty selection, so the result holds this search's matches and nothing from
    // an earlier one. The call must return 0 even when nothing matches.
    std::set<UInt32> findAlone(const std::vector<std::string>& names, bool useRanges = false)
    {
        hostTesting::clearSelection();
        pick(names);
        EXPECT_EQ(0, fte_findAndSelectByListBox(box, useRanges, true));
        return selection(all());
    }
};

TEST_F(FindAndSelect, SelectingAddsTheMatchesAndDeselectingTakesThemOut)
{
    struct Case
    {
        const char*         what;
        bool                select;
        std::vector<UInt32> before;
        std::vector<UInt32> after;
    } const cases[] = {
        {"select: an already selected match stays selected", true, {kerbLine, shape}, {kerbLine, kerb2, shape}},
        {"deselect: only the matches leave", false, {kerbLine, centreLine, kerb2}, {centreLine}},
        {"deselect: an unselected match stays unselected", false, {shape}, {shape}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::clearSelection();
        // Puts the starting elements in one by one, in addition to those already selected.
        for (UInt32 at : c.before)
            ASSERT_EQ(SUCCESS, mdlSelect_addElement(at, model, false));
        pick({"Kerb"});
        EXPECT_EQ(0, fte_findAndSelectByListBox(box, false, c.select));   // a search that ran is no failure
        EXPECT_EQ(std::set<UInt32>(c.after.begin(), c.after.end()), selection(all()));
    }
}

TEST_F(FindAndSelect, AGroupSearchesEveryFeatureBelowIt)
{
    QXLIB_SYMBOLOGYFEATURE* group = featureNamed("Kerb")->pParent;
    ASSERT_NE(nullptr, group);
    ASSERT_TRUE(group->iFlags & QXFEATURE_FLAG_Group);
    std::set<UInt32> expected;
    // Each child is searched on its own and the results are joined; one search on the group's row
    // must give the same set. A child that is a group itself is searched as a group.
    for (QXLIB_SYMBOLOGYFEATURE* f = group->pFirstChild; f; f = f->pNext)
    {
        std::set<UInt32> one = findAlone({f->dialog.cNameA});
        expected.insert(one.begin(), one.end());
    }
    // Without this, two empty sets would pass as equal.
    ASSERT_TRUE(expected.count(kerbLine));
    EXPECT_EQ(expected, findAlone({group->dialog.cNameA}));
    // two rows at once: both features' matches, from the start of the model each time
    EXPECT_EQ((std::set<UInt32>{kerbLine, kerb2, centreLine}), findAlone({"Kerb", "Centre Line"}));
}

TEST_F(FindAndSelect, SeparatorsAndCommandsFindNothingAndAFenceLimitsTheSearch)
{
    // Shows that the feature finds its line while its type is unchanged, so the empty results
    // below come from the type alone.
    EXPECT_EQ((std::set<UInt32>{centreLine}), findAlone({"Centre Line"}));
    for (int type : {QXFEATURE_TYPE_Separator, QXFEATURE_TYPE_Command})
    {
        SCOPED_TRACE(type);
        featureNamed("Centre Line")->dialog.iType = type;
        EXPECT_TRUE(findAlone({"Centre Line"}).empty());
    }

    MSElement fence;
    // A closed rectangle, the last point repeating the first: x from -10 to 5000 and y from -10 to
    // 10. kerb2 was added at 9000.
    DPoint3d  pts[5] = {{-10, -10, 0}, {5000, -10, 0}, {5000, 10, 0}, {-10, 10, 0}, {-10, -10, 0}};
    mdlShape_create(&fence, nullptr, pts, 5, 0);
    ASSERT_EQ(SUCCESS, mdlFence_fromShape(&fence));
    EXPECT_EQ((std::set<UInt32>{kerbLine}), findAlone({"Kerb"}));   // kerb2 lies beyond the fence
}

TEST_F(FindAndSelect, WithRangesALevelOfTheRangeCounts)
{
    QXLIB_SYMBOLOGYDIALOG& centre = featureNamed("Centre Line")->dialog;
    // The range names KERB, which is not the feature's own level. A search without ranges must
    // pass over it and find the centre line alone; one with ranges adds both Kerb lines.
    centre.checks.iLevelRange = 1;
    std::strcpy(centre.cLevelRangeA, "KERB");
    const std::set<UInt32> plain = findAlone({"Centre Line"});
    EXPECT_EQ((std::set<UInt32>{centreLine}), plain);
    const std::set<UInt32> ranged = findAlone({"Centre Line"}, true);
    EXPECT_TRUE(ranged.count(centreLine));
    EXPECT_TRUE(ranged.count(kerbLine));
    EXPECT_TRUE(ranged.count(kerb2));
    EXPECT_FALSE(ranged.count(shape));   // FOO is outside the range
}

TEST_F(FindAndSelect, MissingArgumentsChangeNothing)
{
    EXPECT_EQ(QX_ERROR, fte_findAndSelectByListBox(nullptr, false, true));
    EXPECT_EQ(QX_ERROR, fte_findAndSelectOneFeature(nullptr, nullptr, model, false, true));
    // A feature without scan criteria is refused in the same way as no feature at all.
    EXPECT_EQ(QX_ERROR, fte_findAndSelectOneFeature(featureNamed("Kerb"), nullptr, model, false, true));
    EXPECT_EQ(QX_ERROR, fte_findAndSelectOneFeatureV(nullptr, nullptr, model, 0, 1));
    EXPECT_EQ(QX_ERROR, fte_findAndSelectOneFeatureV(featureNamed("Kerb"), static_cast<ScanCriteria*>(nullptr), model,
                                                     0, 1));
    // The refused calls must also leave the selection set as empty as SetUp left it.
    EXPECT_TRUE(selection(all()).empty());
}

} // namespace conformfindtest
