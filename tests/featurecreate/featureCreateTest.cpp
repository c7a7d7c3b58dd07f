// Creating features: linking new features into a tree, features from an element's symbology,
// the defaults of each type, and default-name texts read back into a feature.
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include "tests/common/unitsFixture.h"
#include <memory>
#include <string>
#include <vector>
#include "common/forestFixture.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureTypes.h"
#include "host/test_dgn_fixture.h"
#include "host/testingScan.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "mdlTcb.h"
#include "qxFeature.h"

namespace featurecreatetest {

using Feature = QXLIB_SYMBOLOGYFEATURE;
using Dialog = QXLIB_SYMBOLOGYDIALOG;

// Fixture for the tests below. They steer the code through globals (gSettings, tcb and the host's
// active parameters), so the state is reset on both sides of each test and neither order nor an
// earlier failure can change a result.
class FeatureCreate : public dgntest::DgnFixture
{
protected:
    // resetSettings writes through tcb and calls into the host, so it runs while the base fixture
    // is up: after its SetUp here, before its TearDown below.
    void SetUp() override
    {
        DgnFixture::SetUp();
        resetSettings();
    }
    void TearDown() override
    {
        resetSettings();
        DgnFixture::TearDown();
    }
    // Puts back the globals that tests here change. A test that alters a further setting needs it
    // added here, or the value leaks into the next test. Units are not among them: a test whose
    // numbers depend on units calls setUnits itself.
    static void resetSettings()
    {
        gSettings.config.bCheckShapesAsLinear = 0;
        gSettings.config.bCheckUserAttributes = 0;
        gSettings.dialog.tools.drawingScale.UseScale = false;
        gSettings.dialog.tools.drawingScale.ActiveScale = 1.0;
        tcb->lockFlags = 0;
        tcb->extLockFlags = 0;
        hostTesting::resetActiveParams();
    }
    // Sets how many units of resolution make one master unit. With 1000, a host length of 2500
    // reads back as 2.5 in a feature.
    static void setUnits(double uorsPerMaster) { unitstest::setUnits(uorsPerMaster); }
    // a zeroed scratch feature of the type
    static std::unique_ptr<Feature> scratch(int type)
    {
        auto f = std::make_unique<Feature>();
        // Clears the whole record as bytes, padding included. What comes back is linked to nothing
        // and has id 0, no name and no checks, so a value found later was put there by the call
        // under test.
        std::memset(f.get(), 0, sizeof(Feature));
        f->dialog.iType = type;
        return f;
    }
    // True if no check is set, leaving the per-element-type checks out of account. It scans the
    // record byte by byte instead of naming fields, so a check added to the struct later is
    // covered too. The scan runs on a copy because iElmTypes has to be blanked first.
    static bool checksClearButElmTypes(const QXLIB_SYMBOLOGYCHECKS& c)
    {
        QXLIB_SYMBOLOGYCHECKS copy = c;
        std::memset(copy.iElmTypes, 0, sizeof copy.iElmTypes);
        const UInt8* b = reinterpret_cast<const UInt8*>(&copy);
        for (size_t i = 0; i < sizeof copy; ++i)
            if (b[i])
                return false;
        return true;
    }
};

/*---------------------------------------------------------------------------
  Constructors
---------------------------------------------------------------------------*/

TEST_F(FeatureCreate, AppendUnderGroupTakesIdAfterLastNodeOrAfterGroup)
{
    foresttest::Forest forest;
    Feature* root = forest.table("T");
    Feature* full = forest.group(root, "Full");
    foresttest::Forest::add(full, "a");
    Feature* inner = forest.group(full, "Inner");
    foresttest::Forest::add(inner, "deep");
    Feature* empty = forest.group(root, "Empty");
    foresttest::Forest::add(root, "tail");
    forest.renumber();   // T 0, Full 1, a 2, Inner 3, deep 4, Empty 5, tail 6

    Dialog named{};
    std::strcpy(named.cNameA, "mine");
    // The new node becomes a child of Full, yet its id is one past the end of the whole list: tail
    // has 6, so it gets 7. Nodes already there keep their ids, which is why ids need not follow
    // walk order after an append.
    Feature* underFull = feature_addNewUnderFeature(root, &named, full, 0);
    ASSERT_NE(nullptr, underFull);
    EXPECT_EQ(7, underFull->iId);   // after "tail", the last node of the list in walk order
    EXPECT_EQ(full, underFull->pParent);
    EXPECT_EQ(inner, underFull->pPrevious);   // the group's last child
    EXPECT_STREQ("mine", underFull->dialog.cNameA);
    EXPECT_EQ(4, inner->pFirstChild->iId);   // not renumbered

    // This call names the group by id instead of by pointer; the id is still good because the
    // append above did not renumber. An empty group has no last child to follow, so the new id is
    // the group's own plus one: 5 + 1 = 6, not one past the 7 just given.
    Feature* underEmpty = feature_addNew(root, &named, empty->iId, 0);
    ASSERT_NE(nullptr, underEmpty);
    EXPECT_EQ(6, underEmpty->iId);
    EXPECT_EQ(empty, underEmpty->pParent);
    EXPECT_EQ(underEmpty, empty->pFirstChild);
}

// Appends one after another to a group take what the previous append worked out; the tree
// must be the one each append gives when it walks the forest afresh.
TEST_F(FeatureCreate, AppendsInARowGiveTheTreeOfAppendsMadeAfresh)
{
    // A node copied out as plain values. Each build's forest is gone once build returns, and the
    // two forests have different addresses anyway, so the parent is held by name and id rather
    // than by pointer.
    struct Node
    {
        std::string name;
        int         id, parentId;
        std::string parent;
        bool operator==(const Node&) const = default;
    };
    // Runs one fixed sequence of appends and returns the resulting tree in walk order. With afresh
    // set, the forest is declared changed before each append, so nothing worked out by the one
    // before can be used; otherwise the appends build on each other.
    auto build = [](bool afresh) {
        foresttest::Forest forest;
        Feature* root = forest.table("T");
        Feature* a = forest.group(root, "A");
        foresttest::Forest::add(a, "a1");
        Feature* b = forest.group(root, "B");
        foresttest::Forest::add(b, "b1");
        forest.renumber();
        int serial = 0;
        auto add = [&](Feature* group, UInt32 flags = 0) {
            if (afresh)
                feature_noteForestChanged();
            Dialog named{};
            // Names follow the order of the calls (n1, n2, ...), so both builds give the same name
            // to the same append and a mismatch points at the call that caused it.
            std::snprintf(named.cNameA, sizeof named.cNameA, "n%d", ++serial);
            Feature* f = feature_addNewUnderFeature(root, &named, group, flags);
            EXPECT_NE(nullptr, f);
            return f;
        };
        // The first of the three comes to a group not appended to before; the other two follow
        // directly on an append to the same group, which is where remembered results come into
        // play.
        for (int i = 0; i < 3; ++i)
            add(a);   // under a group in the middle of the list
        for (int i = 0; i < 3; ++i)
            add(b);   // under the group that ends the list
        add(a);
        Feature* inner = add(b, QXFEATURE_FLAG_Group | QXFEATURE_FLAG_FolderOpen);
        add(b);       // the group's last child is an empty group
        // Moves into the group that was empty until now: the first append has no last child to
        // follow, the second follows the child just made.
        add(inner);
        add(inner);
        add(b);       // the list's last node was deeper than the group's last child
        add(b);
        // This node is b's newest child when it is destroyed, so whatever was remembered from its
        // append refers to a node that no longer exists. The next append to b must not rely on it.
        // The pointer gone is dead after the destroy call.
        Feature* gone = add(b);
        EXPECT_EQ(0, featureTable_destroyChain(&forest.head, gone));
        add(b);       // after the last child was deleted
        add(root);
        add(root);    // the table itself as the group
        std::vector<Node> tree;
        // The walk hands its extra arguments to the callback as a va_list, so the lambda captures
        // nothing and gets the vector as the one variadic argument. It must be read back as
        // exactly the pointer type passed in.
        featureTable_modifyFeatureListV(
            [](Feature* n, va_list args) {
                auto* out = va_arg(args, std::vector<Node>*);
                out->push_back({n->dialog.cNameA, n->iId, n->iParentId, n->pParent ? n->pParent->dialog.cNameA : ""});
                return 0;
            },
            forest.head, &tree);
        return tree;
    };
    const std::vector<Node> inRow = build(false);
    const std::vector<Node> afresh = build(true);
    // Has to stop the test on a mismatch, since the loop indexes inRow by the length of afresh.
    ASSERT_EQ(afresh.size(), inRow.size());
    for (size_t i = 0; i < afresh.size(); ++i)
    {
        SCOPED_TRACE(afresh[i].name);
        EXPECT_EQ(afresh[i], inRow[i]);
    }
    // Guards against two builds that agree because both went wrong. Five nodes are there at the
    // start (T, A, a1, B, b1), add is called 17 times and one node is destroyed: 5 + 17 - 1 = 21.
    EXPECT_EQ(21u, inRow.size());
}

TEST_F(FeatureCreate, OtherPasteModesInsertFirstAndRenumber)
{
    foresttest::Forest forest;
    Feature* root = forest.table("T");
    Feature* group = forest.group(root, "G");
    Feature* first = foresttest::Forest::add(group, "first");
    forest.renumber();

    Dialog named{};
    std::strcpy(named.cNameA, "new");
    // The fourth argument is the paste mode and the fifth the flags. Mode 0 puts the new node
    // before the group's present children and renumbers: T 0, G 1, new 2, and first moves from 2
    // to 3. The append functions tested above leave existing ids alone.
    Feature* added = feature_addNewExt(root, &named, group, 0, 0);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(added, group->pFirstChild);
    EXPECT_EQ(2, added->iId);
    EXPECT_EQ(3, first->iId);
}

TEST_F(FeatureCreate, NamesOfGroupsAndAutoNamedFeatures)
{
    foresttest::Forest forest;
    Feature* root = forest.table("T");
    forest.renumber();

    Dialog empty{};
    // The table itself serves as the group here. The dialog has no name, and for a group that
    // gives the fixed text instead of a name built from a type.
    Feature* group = feature_addNewUnderFeature(root, &empty, root, QXFEATURE_FLAG_Group);
    ASSERT_NE(nullptr, group);
    EXPECT_STREQ("Untitled Group", group->dialog.cNameA);

    // auto-named: the default name replaces the name it came with
    Dialog cell{};
    cell.iType = QXFEATURE_TYPE_Cell;
    std::strcpy(cell.cNameA, "old name");
    std::strcpy(cell.required.cCellNameA, "DOOR");
    // The cell name is given both as a value and as a check, and the default name built from the
    // pair is Cell: 'DOOR'.
    cell.checks.iCellName = 1;
    Feature* autoNamed = feature_addNewUnderFeature(root, &cell, root, QXFEATURE_FLAG_AutoNamed);
    ASSERT_NE(nullptr, autoNamed);
    EXPECT_STREQ("Cell: 'DOOR'", autoNamed->dialog.cNameA);

    // without a dialog: the editor's defaults, named from them
    Feature* fresh = feature_addNewUnderFeature(root, nullptr, root, 0);
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(QXFEATURE_TYPE_Linear, fresh->dialog.iType);
    // Compares just the seven characters of the type part, as what follows depends on the editor's
    // defaults.
    EXPECT_EQ(0, std::strncmp("Linear:", fresh->dialog.cNameA, 7)) << fresh->dialog.cNameA;
    EXPECT_STREQ("Linear", fresh->dialog.required.cElementTypeNameA);
    // iElmTypes is indexed by element type number; 3 is a line.
    EXPECT_EQ(1, fresh->dialog.checks.iElmTypes[3]);
}

TEST_F(FeatureCreate, WithoutAnchorTheRecordStaysUnlinkedAndBare)
{
    Dialog named{};
    std::strcpy(named.cNameA, "x");
    // With neither a list nor a group to hang it on, the record is still made, but the dialog
    // passed in is not taken over: the name x is dropped and the type is Linear. Id 1 and the
    // given flags are what it carries.
    Feature* f = feature_addNewExt(nullptr, &named, nullptr, 12, QXFEATURE_FLAG_Flagged);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(1, f->iId);
    EXPECT_EQ(QXFEATURE_FLAG_Flagged, f->iFlags);
    EXPECT_EQ(QXFEATURE_TYPE_Linear, f->dialog.iType);
    EXPECT_STREQ("", f->dialog.cNameA);
    EXPECT_EQ(nullptr, f->pParent);
    // No list holds this record, so no forest will free it; the caller owns it and returns it to
    // the allocator it came from.
    dlmSystem_mdlFree(f);
}

/*---------------------------------------------------------------------------
  Features from an element's symbology
---------------------------------------------------------------------------*/

TEST_F(FeatureCreate, FeatureFromSymbologyIsAutoNamedWithItsElementTypes)
{
    QXLIB_ELEMENTSYMBOLOGY line{};
    line.iElementType = 3;
    line.bOpen = 1;
    std::strcpy(line.cLevelNameA, "Walls");
    line.iColour = 3;
    std::strcpy(line.cLineStyleA, "0");

    // Starts out as a cell so that the Linear type found below can come from nowhere but the
    // record's element type 3.
    auto f = scratch(QXFEATURE_TYPE_Cell);
    f->pNext = f.get();   // zeroed whole, links too
    ASSERT_EQ(0, featureDefine_featureFromSymbology(f.get(), &line));
    EXPECT_EQ(nullptr, f->pNext);
    EXPECT_EQ(UInt32(QXFEATURE_FLAG_AutoNamed), f->iFlags);
    EXPECT_EQ(QXFEATURE_TYPE_Linear, f->dialog.iType);
    EXPECT_EQ(3, f->dialog.required.iElementType);
    // The default name opens with the type and goes on with the checked properties as key=value
    // items, text values in apostrophes. The test looks for the items separately, so their order
    // and any further items do not matter.
    const std::string name = f->dialog.cNameA;
    EXPECT_EQ(0u, name.find("Linear:")) << name;
    EXPECT_NE(std::string::npos, name.find("lv='Walls'")) << name;
    EXPECT_NE(std::string::npos, name.find("co=3")) << name;
    // The record is a plain line, but a Linear feature is meant to match the whole family of open
    // elements, so their types are checked together. Type 6, a shape, stays out: resetSettings has
    // left bCheckShapesAsLinear at 0.
    for (int t : {3, 4, 11, 12, 16, 27})
        EXPECT_EQ(1, f->dialog.checks.iElmTypes[t]) << t;
    EXPECT_EQ(0, f->dialog.checks.iElmTypes[6]);
    EXPECT_EQ(1, f->dialog.checks.iColour);
    EXPECT_EQ(1, f->dialog.checks.iFill);   // checks from values
    EXPECT_STRNE("", f->dialog.cKeyinA);    // rebuilt
    // 9 is the selector of a Linear feature while shapes do not count as linear; with that setting
    // on it would be 14, as the table in the rebuild test shows.
    EXPECT_EQ(9, f->dialog.biLinearPlaceCommand);

    Dialog d{};
    ASSERT_EQ(0, featureDefine_dialogFromSymbology(&d, &line));
    // Both ways of turning a record into a dialog must agree byte for byte, including what lies
    // behind the end of each string. The comparison has to come before the name is overwritten
    // below.
    EXPECT_EQ(0, std::memcmp(&d, &f->dialog, sizeof d));

    // a null record leaves the feature zeroed
    std::strcpy(f->dialog.cNameA, "x");
    // A null record counts as success, not as an error: the return is still 0, and the name and
    // flags set earlier are gone.
    EXPECT_EQ(0, featureDefine_featureFromSymbology(f.get(), nullptr));
    EXPECT_STREQ("", f->dialog.cNameA);
    EXPECT_EQ(0u, f->iFlags);
}

// A feature made only to be compared and described leaves its key-in text out and is, but
// for that text and its placement statement, the feature made with it, for every kind of
// element; the key-in is built again for the next feature made whole.
TEST_F(FeatureCreate, ComparedFeatureIsTheFeatureWithoutItsKeyin)
{
    // Fills in what the cases have in common. What belongs to one kind of element alone, such as a
    // font or a cell name, is added by the case's own function.
    auto record = [](int type, const char* level) {
        QXLIB_ELEMENTSYMBOLOGY r{};
        r.iElementType = type;
        std::strcpy(r.cLevelNameA, level);
        r.iColour = 3;
        r.iWeight = 2;
        std::strcpy(r.cLineStyleA, "1");
        return r;
    };
    struct Case
    {
        const char*                                  what;
        QXLIB_ELEMENTSYMBOLOGY                       r;
        // Applied to r inside the loop, just before the record is used, not when the table is
        // built.
        std::function<void(QXLIB_ELEMENTSYMBOLOGY&)> more;
        bool                                         drawingScale;
    } cases[] = {
        {"line", record(3, "Walls"), [](auto& r) { r.bOpen = 1; }, false},
        {"line at a drawing scale", record(4, "Walls"), [](auto& r) { r.bOpen = 1; }, true},
        {"shape", record(6, "Rooms"), [](auto& r) { r.iFilled = 1; r.iFillColour = 5; }, false},
        {"text", record(17, "Notes"),
         [](auto& r) {
             std::strcpy(r.cFontNameA, "Romans");
             std::strcpy(r.cTextA, "Main St");
             r.dTextWidth = r.dTextHeight = 2.5;
             r.dSlant = 0.2;
         },
         false},
        {"cell", record(2, "Doors"),
         [](auto& r) {
             std::strcpy(r.cCellNameA, "DOOR");
             r.scale = DPoint3d{2, 2, 1};
         },
         false},
        {"dimension", record(33, "Dims"),
         [](auto& r) {
             std::strcpy(r.cDimStyleA, "BENCH");
             r.dDimTextWidth = r.dDimTextHeight = 1.5;
         },
         false},
    };
    // Both features are used again for each case without being cleared. The byte comparison
    // therefore also fails if something of the previous element, say a font name, stays behind in
    // one of them.
    auto whole = std::make_unique<Feature>(), compared = std::make_unique<Feature>();
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.more(c.r);
        gSettings.dialog.tools.drawingScale.UseScale = c.drawingScale;
        // Set for each case and not just for the one at a scale of 50, so that the scale does not
        // carry over to the shape that follows.
        gSettings.dialog.tools.drawingScale.ActiveScale = c.drawingScale ? 50.0 : 1.0;
        // The compared feature is made first on purpose: the whole one made right after it must
        // still get its key-in, which shows that leaving the text out does not outlast the call.
        ASSERT_EQ(0, featureDefine_comparedFeatureFromSymbology(compared.get(), &c.r));
        ASSERT_EQ(0, featureDefine_featureFromSymbology(whole.get(), &c.r));
        EXPECT_STRNE("", whole->dialog.cKeyinA);
        EXPECT_STREQ("", compared->dialog.cKeyinA);
        EXPECT_STREQ("", compared->dialog.cPlaceCommandA);
        // Once seen to be filled, the two texts are wiped over their full length. Ending them at
        // the first character would not do, because memcmp also reads the bytes behind the
        // terminator.
        std::memset(whole->dialog.cKeyinA, 0, sizeof whole->dialog.cKeyinA);
        std::memset(whole->dialog.cPlaceCommandA, 0, sizeof whole->dialog.cPlaceCommandA);
        EXPECT_EQ(0, std::memcmp(whole.get(), compared.get(), sizeof(Feature)));
        // Already covered by the byte comparison, but on a failure this one prints the two names.
        EXPECT_STREQ(whole->dialog.cNameA, compared->dialog.cNameA);
    }
    // A null feature is accepted and also gives 0.
    EXPECT_EQ(0, featureDefine_comparedFeatureFromSymbology(nullptr, &cases[0].r));
}

/*---------------------------------------------------------------------------
  Defaults of a type
---------------------------------------------------------------------------*/

TEST_F(FeatureCreate, CellWithoutNameChecksTypeAndLevelOnly)
{
    auto f = scratch(QXFEATURE_TYPE_Cell);
    // 0xC4 is 0x80 + 0x40 + 0x04. Setting the defaults clears the two high bits and keeps the low
    // one, hence the 0x04 expected below.
    f->dialog.required.iCellFlags = 0xC4;
    ASSERT_EQ(0, feature_setDefaultOptions(f.get(), true, true, true, false, false, false));
    const QXLIB_SYMBOLOGYCHECKS& c = f->dialog.checks;
    // Without a name there is nothing to compare a name with, so that check stays off. Colour,
    // weight and style are left off as well, and the cell is told apart by its type and level.
    EXPECT_EQ(0, c.iCellName);
    EXPECT_EQ(1, c.iCellType);
    EXPECT_EQ(1, c.iLevel);
    EXPECT_EQ(0, c.iColour);
    EXPECT_EQ(0, c.iWeight);
    EXPECT_EQ(0, c.iStyle);
    EXPECT_EQ(0x04, f->dialog.required.iCellFlags);
    EXPECT_STREQ("Cell", f->dialog.required.cElementTypeNameA);
    EXPECT_EQ(2, f->dialog.required.iElementType);
    EXPECT_STREQ("Default", f->dialog.required.cLevelNameA);   // the level with code 0
    EXPECT_STREQ("Default", f->dialog.cLevelRangeA);
}

TEST_F(FeatureCreate, RebuildGivesEachTypeItsPlaceCommandSelector)
{
    struct Case
    {
        int   type;
        bool  shapesAsLinear;
        // A pointer to member lets each row say which selector byte of the dialog it is about, so
        // one loop serves the four types.
        UInt8 Dialog::*selector;
        int   expected;
    } cases[] = {
        {QXFEATURE_TYPE_Linear, true, &Dialog::biLinearPlaceCommand, 14},
        {QXFEATURE_TYPE_Linear, false, &Dialog::biLinearPlaceCommand, 9},
        {QXFEATURE_TYPE_Shape, false, &Dialog::biShapePlaceCommand, 6},
        {QXFEATURE_TYPE_Dimension, false, &Dialog::biDimPlaceCommand, 8},
        {QXFEATURE_TYPE_Note, false, &Dialog::biNotePlaceCommand, 1},
    };
    for (const Case& c : cases)
    {
        gSettings.config.bCheckShapesAsLinear = c.shapesAsLinear;
        auto f = scratch(c.type);
        f->dialog.required.iElementType = 4;   // not derived: only the rebuild picks the selector
        f->dialog.biDimPlaceCommand = 3;       // a dimension's is always replaced
        f->dialog.biNotePlaceCommand = 3;
        // Of the six switches only the fourth is on, the one that rebuilds the placement. It picks
        // the selector and also fills the key-in text.
        feature_setDefaultOptions(f.get(), false, false, false, true, false, false);
        EXPECT_EQ(c.expected, f->dialog.*c.selector) << c.type;
        EXPECT_STRNE("", f->dialog.cKeyinA) << c.type;
    }
}

TEST_F(FeatureCreate, ChecksKeptWithoutResetExceptDimScale)
{
    auto f = scratch(QXFEATURE_TYPE_Dimension);
    f->dialog.checks.iColour = 1;
    // Set although the scale is still 0. The call replaces 0 by 1.0 and takes this check off
    // again, while the colour check beside it survives.
    f->dialog.checks.biDimScale = 1;
    feature_setDefaultOptions(f.get(), true, false, false, false, false, false);
    EXPECT_EQ(1, f->dialog.checks.iColour);
    EXPECT_EQ(0, f->dialog.checks.iWeight);
    EXPECT_EQ(0, f->dialog.checks.biDimScale);
    EXPECT_EQ(1.0, f->dialog.required.dDimScale);
    EXPECT_STREQ(QXSYMB_STYLE_NONE, f->dialog.required.cDimStyleA);

    // The reverse case: no switch is on and the check is off, yet a scale of 2.0 turns it on. The
    // check follows the value and is not kept like the others.
    f->dialog.required.dDimScale = 2.0;
    feature_setDefaultOptions(f.get(), false, false, false, false, false, false);
    EXPECT_EQ(1, f->dialog.checks.biDimScale);
}

TEST_F(FeatureCreate, ScalesNeverZeroAndResetFromActiveSettings)
{
    auto f = scratch(QXFEATURE_TYPE_3DObject);
    // Even with each switch off, zero scales are filled in with 1.0, so a feature never ends up
    // scaled to nothing by an unset field.
    feature_setDefaultOptions(f.get(), false, false, false, false, false, false);
    EXPECT_EQ(1.0, f->dialog.required.dLineStyleScale);
    EXPECT_EQ(1.0, f->dialog.required.scale.x);
    EXPECT_EQ(1.0, f->dialog.required.scale.z);

    f->dialog.required.dLineStyleScale = 3.0;
    // The three scale factors are judged together: only 0, 0, 0 counts as unset. With x at 2 the
    // zeros in y and z are taken as given.
    f->dialog.required.scale = DPoint3d{2, 0, 0};
    feature_setDefaultOptions(f.get(), false, false, false, false, false, false);
    EXPECT_EQ(3.0, f->dialog.required.dLineStyleScale);
    EXPECT_EQ(0.0, f->dialog.required.scale.y);   // not all zero: kept

    // The fifth switch takes values from the active settings, which are 1 after the fixture's
    // reset. It overrides the 3.0 and the 2, 0, 0 kept by the call before.
    feature_setDefaultOptions(f.get(), false, false, false, false, true, false);
    EXPECT_EQ(1.0, f->dialog.required.dLineStyleScale);
    EXPECT_EQ(1.0, f->dialog.required.scale.x);
    EXPECT_EQ(1.0, f->dialog.required.scale.y);
}

TEST_F(FeatureCreate, HatchFromActiveSettings)
{
    setUnits(1000);
    // Spacings go in as units of resolution and come out in master units, 1500 / 1000 = 1.5 and
    // 2500 / 1000 = 2.5. The angles on the next line go in as radians and come out in degrees, a
    // quarter of pi as 45.
    ASSERT_EQ(SUCCESS, mdlParams_setActiveCrossHatchSpacing(1500, 2500));
    ASSERT_EQ(SUCCESS, mdlParams_setActiveCrossHatchAngle(M_PI / 4, M_PI / 2));
    ASSERT_EQ(SUCCESS, mdlParams_setActivePatternScale(3.0));
    // Three lock bits spread over two words end up as three bits of iHatchFlags, 0x1, 0x2 and 0x8,
    // together 0xB.
    tcb->lockFlags = (1u << 28) | (1u << 29);
    tcb->extLockFlags = 1u << 18;

    auto f = scratch(QXFEATURE_TYPE_Hatch);
    // An unknown kind falls back to a plain hatch, and the selector goes along with it: 17, preset
    // on the next line, belongs to an area pattern and is replaced by 1.
    f->dialog.required.biHatchType = 7;   // no such kind
    f->dialog.biHatchPlaceCommand = 17;
    feature_setDefaultOptions(f.get(), true, true, true, true, true, false);
    const QXLIB_ELEMENTSYMBOLOGY& r = f->dialog.required;
    EXPECT_EQ(QXSYMB_HATCH_HATCH, r.biHatchType);
    EXPECT_EQ(1, f->dialog.biHatchPlaceCommand);
    EXPECT_EQ(1, f->dialog.checks.biHatchSpacing);
    EXPECT_EQ(1, f->dialog.checks.biHatchStyle);
    EXPECT_EQ(0, f->dialog.checks.biPatternCell);
    EXPECT_EQ(0x1 | 0x2 | 0x8, f->dialog.iHatchFlags);
    EXPECT_DOUBLE_EQ(1.5, r.dHatchSpacing);
    EXPECT_DOUBLE_EQ(2.5, r.dHatchSpacing2);
    EXPECT_NEAR(45.0, r.dHatchAngle, 1e-9);
    EXPECT_NEAR(90.0, r.dHatchAngle2, 1e-9);
    EXPECT_DOUBLE_EQ(3.0, r.dPatternScale);
    EXPECT_STREQ("Hatch", r.cElementTypeNameA);

    // from values: an area pattern keeps its own spacing and checks its cell and scale
    auto p = scratch(QXFEATURE_TYPE_Hatch);
    p->dialog.required.biHatchType = QXSYMB_HATCH_AREAPATTERN;
    p->dialog.required.dHatchSpacing = 4.0;
    // The fifth switch is off this time, so the given 4.0 stays and the lock bits, although still
    // set in tcb, leave iHatchFlags at 0. The selector goes from 0 to 17, the one for area
    // patterns.
    feature_setDefaultOptions(p.get(), true, true, true, false, false, false);
    EXPECT_EQ(17, p->dialog.biHatchPlaceCommand);
    EXPECT_EQ(1, p->dialog.checks.biPatternCell);
    EXPECT_EQ(0, p->dialog.checks.biHatchColour);
    EXPECT_EQ(4.0, p->dialog.required.dHatchSpacing);
    EXPECT_DOUBLE_EQ(2.5, p->dialog.required.dHatchSpacing2);   // 0 takes the host's
    EXPECT_EQ(0, p->dialog.iHatchFlags);
    EXPECT_STREQ("Area Pattern", p->dialog.required.cElementTypeNameA);
}

TEST_F(FeatureCreate, TextSizesFromTheActiveParametersInMasterUnits)
{
    setUnits(1000);
    ASSERT_EQ(SUCCESS, ActiveParams::SetValue(2500.0, ACTIVEPARAM_TEXTWIDTH));
    ASSERT_EQ(SUCCESS, ActiveParams::SetValue(5000.0, ACTIVEPARAM_TEXTHEIGHT));
    gSettings.dialog.tools.drawingScale.UseScale = true;
    gSettings.dialog.tools.drawingScale.ActiveScale = 2.0;

    // no sizes: taken from the host even without active settings, divided by the drawing scale
    auto f = scratch(QXFEATURE_TYPE_Text);
    // Worked through: 2500 / 1000 = 2.5 master units, and 2.5 / 2 for the drawing scale gives
    // 1.25. The height goes the same way, 5000 to 5 to 2.5.
    feature_setDefaultOptions(f.get(), true, true, true, false, false, false);
    EXPECT_DOUBLE_EQ(1.25, f->dialog.required.dTextWidth);
    EXPECT_DOUBLE_EQ(2.5, f->dialog.required.dTextHeight);
    EXPECT_EQ(0, f->dialog.checks.iTextWidth);   // checked before: the values were 0
    EXPECT_STREQ(QXSYMB_STYLE_NONE, f->dialog.required.cTextStyleA);
    EXPECT_EQ(0, f->dialog.checks.iTextStyle);

    // sizes given: kept, and checked from the values
    auto g = scratch(QXFEATURE_TYPE_Text);
    // Width and height are equal, which is what sets biScaleLock. Given sizes are not divided by
    // the drawing scale of 2, so 0.7 stays 0.7.
    g->dialog.required.dTextWidth = 0.7;
    g->dialog.required.dTextHeight = 0.7;
    feature_setDefaultOptions(g.get(), true, true, true, false, false, false);
    EXPECT_EQ(0.7, g->dialog.required.dTextWidth);
    EXPECT_EQ(1, g->dialog.checks.iTextWidth);
    EXPECT_EQ(1, g->dialog.checks.biScaleLock);
}

TEST_F(FeatureCreate, UserDataCheckedFromValues)
{
    gSettings.config.bCheckUserAttributes = 1;
    auto f = scratch(QXFEATURE_TYPE_Linear);
    f->dialog.required.iAttributeId = 20299;
    f->dialog.required.iUserDataLength = 12;
    feature_setDefaultOptions(f.get(), true, false, true, false, false, false);
    EXPECT_EQ(1, f->dialog.checks.iUserData);
    // This id is taken over unchanged; the next case shows that it is not so for each id.
    EXPECT_EQ(20299, f->dialog.required.iThirdPartyType);
    EXPECT_EQ(1, f->dialog.checks.iUserDataContents);

    // this kind's contents are never compared
    auto t = scratch(QXFEATURE_TYPE_Linear);
    // Same length and same switches as above, so the id alone makes the difference: it is recorded
    // as 20343 instead of being copied, and the contents check stays off.
    t->dialog.required.iAttributeId = 48904;
    t->dialog.required.iUserDataLength = 12;
    feature_setDefaultOptions(t.get(), true, false, true, false, false, false);
    EXPECT_EQ(1, t->dialog.checks.iUserData);
    EXPECT_EQ(20343, t->dialog.required.iThirdPartyType);
    EXPECT_EQ(0, t->dialog.checks.iUserDataContents);

    // The same id as in the first case, now with the setting off: the user data is there but is
    // not checked. The setting is read on each call.
    gSettings.config.bCheckUserAttributes = 0;
    auto g = scratch(QXFEATURE_TYPE_Linear);
    g->dialog.required.iAttributeId = 20299;
    feature_setDefaultOptions(g.get(), true, false, true, false, false, false);
    EXPECT_EQ(0, g->dialog.checks.iUserData);
}

/*---------------------------------------------------------------------------
  Default-name texts read back
---------------------------------------------------------------------------*/

struct ByNameCase
{
    const wchar_t*                      text;
    // Expected return value. The rows here all give 0; texts that yield no feature have a test of
    // their own at the end.
    int                                 status;
    int                                 type;
    // Looks at the finished dialog, that is after the text has been read and the defaults have
    // been applied on top.
    std::function<void(const Dialog&)> expect;
};

// Reads each text into a new Linear feature. The part before the colon picks the type, and an item
// after it sets both a value and the check that goes with it, so the rows test the two together.
TEST_F(FeatureCreate, DefaultNameTextsReadBack)
{
    const ByNameCase cases[] = {
        {L"Dimension: j=cr", 0, QXFEATURE_TYPE_Dimension,
         [](const Dialog& d) {
             EXPECT_EQ(1, d.checks.iDimJustification);
             // The codes are matched whole: cr gives 4 here, while plain r in the next row gives
             // 3.
             EXPECT_EQ(4, d.required.iDimTextJustification);
         }},
        {L"Dimension: j=r o=ab loc=ou ft=ENG tx=2.500", 0, QXFEATURE_TYPE_Dimension,
         [](const Dialog& d) {
             EXPECT_EQ(3, d.required.iDimTextJustification);
             EXPECT_EQ(1, d.required.iDimTextOrientation);
             EXPECT_EQ(2, d.required.iDimTextLocation);
             // The key ft is shared with text features. Under Dimension it goes to the dimension's
             // own font, and the plain text font check stays off.
             EXPECT_EQ(1, d.checks.iDimTextFont);
             EXPECT_STREQ("ENG", d.required.cDimTextFontA);
             EXPECT_EQ(0, d.checks.iTextFont);
             // A single tx stands for both sizes, so width and height become 2.5 and the scale
             // lock goes on. The Text row below gives tw and th apart, 1 and 2, and ends up
             // unlocked.
             EXPECT_EQ(2.5, d.required.dDimTextWidth);
             EXPECT_EQ(2.5, d.required.dDimTextHeight);
             EXPECT_EQ(1, d.checks.biScaleLock);
         }},
        {L"Point Cell: 'X'", 0, QXFEATURE_TYPE_Cell,
         [](const Dialog& d) {
             // The word before Cell decides the kind: Point gives 0 here, Graphic gives 1 in the
             // next row.
             EXPECT_EQ(0, d.required.iGraphicCell);
             EXPECT_EQ(1, d.checks.iCellType);
             EXPECT_EQ(1, d.checks.iCellName);
             EXPECT_STREQ("X", d.required.cCellNameA);
         }},
        {L"Graphic Cell: 'MY DOOR' in lib='arch' lv='My Level' co=3 wt=2", 0, QXFEATURE_TYPE_Cell,
         [](const Dialog& d) {
             EXPECT_EQ(1, d.required.iGraphicCell);
             // The apostrophes keep the space inside the name. The library part that follows must
             // not stop the reading, or level, colour and weight would be lost.
             EXPECT_STREQ("MY DOOR", d.required.cCellNameA);
             EXPECT_STREQ("My Level", d.required.cLevelNameA);
             EXPECT_EQ(1, d.checks.iLevel);
             EXPECT_EQ(3u, d.required.iColour);
             EXPECT_EQ(2u, d.required.iWeight);
         }},
        {L"Shared Cell Definition: 'S'", 0, QXFEATURE_TYPE_Cell,
         [](const Dialog& d) {
             EXPECT_EQ(34, d.required.iElementType);
             // Masked, so that other cell flags do not matter to this row.
             EXPECT_EQ(QXSYMB_CELL_SHARED, d.required.iCellFlags & QXSYMB_CELL_SHARED);
             EXPECT_EQ(1, d.checks.iElmTypes[34]);
         }},
        {L"Text: style=none ft=Arial tw=1.000 th=2.000 ls=0.500 slant=15", 0, QXFEATURE_TYPE_Text,
         [](const Dialog& d) {
             // The word none is a value like any other: the style is checked and compared with the
             // no-style marker, which differs from leaving the style out.
             EXPECT_EQ(1, d.checks.iTextStyle);
             EXPECT_STREQ(QXSYMB_STYLE_NONE, d.required.cTextStyleA);
             EXPECT_STREQ("Arial", d.required.cFontNameA);
             EXPECT_EQ(1.0, d.required.dTextWidth);
             EXPECT_EQ(2.0, d.required.dTextHeight);
             EXPECT_EQ(0, d.checks.biScaleLock);
             EXPECT_EQ(0.5, d.required.dLineSpacing);
             EXPECT_EQ(0, d.required.iLineSpacingType);
             EXPECT_EQ(15.0, d.required.dSlant);
         }},
        {L"Cross Hatch: pd=1.50,2.00 pa=45,135", 0, QXFEATURE_TYPE_Hatch,
         [](const Dialog& d) {
             EXPECT_EQ(QXSYMB_HATCH_CROSSHATCH, d.required.biHatchType);
             // A pair after pd or pa fills the first and the second field in turn. The second
             // angle also sets the ANGLE2 modifier, and the cross hatch gets selector 9 where a
             // plain hatch gets 1.
             EXPECT_EQ(1.5, d.required.dHatchSpacing);
             EXPECT_EQ(2.0, d.required.dHatchSpacing2);
             EXPECT_EQ(135.0, d.required.dHatchAngle2);
             EXPECT_EQ(QXSYMB_PATMOD_ANGLE2, d.required.iPatternModifiers);
             EXPECT_EQ(9, d.biHatchPlaceCommand);
         }},
        {L"Hatch: pd=0.50", 0, QXFEATURE_TYPE_Hatch,
         [](const Dialog& d) {
             // the kind stays unset until the defaults make it a plain hatch
             EXPECT_EQ(QXSYMB_HATCH_HATCH, d.required.biHatchType);
             EXPECT_EQ(1, d.biHatchPlaceCommand);
             EXPECT_EQ(1, d.checks.biHatchSpacing);
         }},
        {L"Shape: NoFill", 0, QXFEATURE_TYPE_Shape,
         [](const Dialog& d) {
             // NoFill is a condition of its own: fill is checked and must be off. A fill colour
             // would make no sense with it and stays unchecked.
             EXPECT_EQ(1, d.checks.iFill);
             EXPECT_EQ(0, d.required.iFilled);
             EXPECT_EQ(0, d.checks.iFillColour);
         }},
        {L"Shape: Fill=5", 0, QXFEATURE_TYPE_Shape,
         [](const Dialog& d) {
             // One item sets three things: the shape is filled, the colour is 5 and the colour is
             // checked.
             EXPECT_EQ(1, d.checks.iFillColour);
             EXPECT_EQ(1, d.required.iFilled);
             EXPECT_EQ(5, d.required.iFillColour);
         }},
        {L"Linear: Filled", 0, QXFEATURE_TYPE_Linear,   // fill is read only while shapes count as linear
         [](const Dialog& d) { EXPECT_EQ(0, d.checks.iFill); }},
    };
    for (const ByNameCase& c : cases)
    {
        // The text is wide, so a failing row is identified by its length and expected type.
        SCOPED_TRACE(::testing::Message() << std::wstring(c.text).size() << " chars, type " << c.type);
        auto f = scratch(QXFEATURE_TYPE_Linear);
        ASSERT_EQ(c.status, featureDefaults_getByName(f.get(), c.text, true, true));
        EXPECT_EQ(c.type, f->dialog.iType);
        c.expect(f->dialog);
    }
}

// A default name gives back the names it was built from: an apostrophe inside a quoted
// value is written doubled and read as one, so the value ends where it should and the items
// after it are read as items.
TEST_F(FeatureCreate, ADefaultNameGivesBackItsQuotedNames)
{
    // By the doubling rule O'BRIEN is written as lv='O''BRIEN'. The hardest row is the level made
    // of two apostrophes: it becomes four, six with the enclosing pair, and must still come back
    // as two.
    const struct
    {
        int         type;
        const char* level;
        const char* cell;
    } cases[] = {
        {QXFEATURE_TYPE_Linear, "O'BRIEN", ""},
        {QXFEATURE_TYPE_Linear, "Kerb's Edge", ""},
        {QXFEATURE_TYPE_Linear, "''", ""},
        {QXFEATURE_TYPE_Cell, "Doors", "DOOR'S"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        auto f = scratch(c.type);
        Dialog& d = f->dialog;
        // The checks are set by hand because they decide what goes into the name. Colour and
        // weight are there as the items behind the quoted level: if the level ended at the wrong
        // apostrophe, 3 and 2 would not come back.
        d.checks.iLevel = d.checks.iColour = d.checks.iWeight = 1;
        std::strcpy(d.required.cLevelNameA, c.level);
        d.required.iColour = 3;
        d.required.iWeight = 2;
        if (c.cell[0])
        {
            d.checks.iCellName = 1;
            std::strcpy(d.required.cCellNameA, c.cell);
        }
        wchar_t name[255];
        ASSERT_EQ(0, featureDefaults_getName(f.get(), name, true));
        // A new feature of type Linear, so that nothing is left over from the one the name was
        // built from, and the cell row has to get its type from the text.
        auto back = scratch(QXFEATURE_TYPE_Linear);
        ASSERT_EQ(0, featureDefaults_getByName(back.get(), name, true, true));
        EXPECT_EQ(c.type, back->dialog.iType);
        EXPECT_STREQ(c.level, back->dialog.required.cLevelNameA);
        EXPECT_EQ(3u, back->dialog.required.iColour);
        EXPECT_EQ(2u, back->dialog.required.iWeight);
        EXPECT_EQ(1, back->dialog.checks.iWeight);
        // In the rows without a cell this also shows that no part of the level has strayed into
        // the cell name.
        EXPECT_STREQ(c.cell, back->dialog.required.cCellNameA);
    }
}

TEST_F(FeatureCreate, DefaultNameWithoutTypePartSetsOnlyTheName)
{
    auto f = scratch(QXFEATURE_TYPE_Linear);
    // Nothing before a colon names a type, so the text is taken as a name as it stands, co=3
    // included, and the return is 32768 instead of 0. The type the feature had is kept.
    EXPECT_EQ(32768, featureDefaults_getByName(f.get(), L"Just a name co=3", false, true));
    EXPECT_STREQ("Just a name co=3", f->dialog.cNameA);
    EXPECT_EQ(QXFEATURE_TYPE_Linear, f->dialog.iType);
    // The element type checks are left out of this comparison; with the others clear, co=3 cannot
    // have been read as a colour.
    EXPECT_TRUE(checksClearButElmTypes(f->dialog.checks));

    // a check set before counts as read
    auto g = scratch(QXFEATURE_TYPE_Linear);
    // The return tells whether the feature has a check set in the end, not whether the text
    // supplied it, so a caller who needs to know the latter must pass a feature with clear checks.
    g->dialog.checks.iColour = 1;
    EXPECT_EQ(0, featureDefaults_getByName(g.get(), L"Just a name", false, false));

    // An empty text and a null feature give the same 32768, the second even though its text is a
    // good one.
    EXPECT_EQ(32768, featureDefaults_getByName(f.get(), L"", true, true));
    EXPECT_EQ(32768, featureDefaults_getByName(nullptr, L"Cell: 'X'", true, true));
}

} // namespace featurecreatetest
