// The selection set handed out as positions, the display set, unit systems and the host's
// named scales.
#include <vector>
#include "host/testing.h"
#include "host/testingScan.h"
#include "mdlHeap.h"
#include "mdlScale.h"
#include "mdlSelect.h"
#include "test_dgn_fixture.h"

using namespace dgntest;

namespace {

// Feeds literal inputs to host calls and compares what comes back: selected elements as parallel
// arrays, the display set built from them, unit systems read from a model's label, scales looked
// up by factor, and sorted doubles. The first test runs as one sequence, each step relying on the
// selection or display set left by the last. Both sets are therefore emptied before every test
// body and again before the base teardown.
class SelectionPositions : public DgnFixture
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        hostTesting::clearSelection();
        mdlDisplaySet_clear();
    }
    void TearDown() override
    {
        hostTesting::clearSelection();
        mdlDisplaySet_clear();
        DgnFixture::TearDown();
    }
};

TEST_F(SelectionPositions, PositionsAndModelsInTheOrderSelected)
{
    // Seeded with junk, so the nulls and the zero below can only have been written by the call
    // that finds nothing.
    UInt32*       positions = reinterpret_cast<UInt32*>(1);
    DgnModelRefP* models = reinterpret_cast<DgnModelRefP*>(1);
    int           count = 7;
    EXPECT_EQ(MDLERR_NOTFOUND, mdlSelect_returnPositions(&positions, &models, &count));
    EXPECT_EQ(nullptr, positions);
    EXPECT_EQ(nullptr, models);
    EXPECT_EQ(0, count);
    // The selection is still empty here, so the argument check has to come before the not-found
    // result.
    EXPECT_EQ(MDLERR_BADARG, mdlSelect_returnPositions(nullptr, &models, &count));

    const UInt32 a = addLine({0, 0, 0}, {10, 0, 0});
    const UInt32 b = addLine({0, 0, 0}, {10, 0, 0}, LEVEL_DEFAULT_LEVEL_ID, model2d);
    // b was created second but is selected first, so {b, a} can't come from creation order.
    ASSERT_EQ(SUCCESS, mdlSelect_addElement(b, model2d, false));
    ASSERT_EQ(SUCCESS, mdlSelect_addElement(a, model3d, false));
    ASSERT_EQ(SUCCESS, mdlSelect_returnPositions(&positions, &models, &count));
    ASSERT_EQ(2, count);
    EXPECT_EQ((std::vector<UInt32>{b, a}), std::vector<UInt32>(positions, positions + count));
    EXPECT_EQ((std::vector<DgnModelRefP>{model2d, model3d}), std::vector<DgnModelRefP>(models, models + count));
    // Both arrays belong to the caller and are released separately.
    dlmSystem_mdlFree(positions);
    dlmSystem_mdlFree(models);

    // the display set takes the selection once, and goes with its file
    EXPECT_EQ(2, mdlDisplaySet_addSelectionSet());
    // Still 2, not 4 or 0: the result matches the size of the set, not the number newly added.
    EXPECT_EQ(2, mdlDisplaySet_addSelectionSet());
    mdlDisplaySet_clear();
    EXPECT_EQ(0, mdlDisplaySet_getCount());
    EXPECT_EQ(2, mdlDisplaySet_addSelectionSet());
    mdlSystem_closeDesignFile();
    EXPECT_EQ(0, mdlDisplaySet_getCount());
}

TEST_F(SelectionPositions, UnitSystemsAndNamedScales)
{
    struct Unit
    {
        const wchar_t* label;
        int            system;
    };
    for (const Unit& u : {Unit{L"m", UNITSYSTEM_Metric}, Unit{L"MM", UNITSYSTEM_Metric}, Unit{L"ft", UNITSYSTEM_English},
                          Unit{L"\"", UNITSYSTEM_English}, Unit{L"pt", UNITSYSTEM_Undefined}})
    {
        // Read, changed and written back, so only the label differs from the model's own settings.
        ModelInfo info;
        ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, model3d));
        std::wcscpy(info.masterLabel, u.label);
        ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(model3d, &info));
        EXPECT_EQ(u.system, mdlModelRef_getMasterUnitSystem(model3d)) << u.label;
    }
    EXPECT_EQ(UNITSYSTEM_Undefined, mdlModelRef_getMasterUnitSystem(nullptr));

    struct Find
    {
        const wchar_t* systems;
        double         factor;
        const wchar_t* name;   // null: none
    };
    for (const Find& f : {Find{L"1", 100, L"1:100"}, Find{L"1", 48, L"1/4\" = 1'-0\""}, Find{L"2", 48, nullptr},
                          Find{L"2", 1250, L"1:1250"}, Find{L"", 48, L"1/4\" = 1'-0\""}, Find{L"1", 7, nullptr}})
    {
        // The collection is a temporary that ends with this statement, yet found is read below, so
        // definitions must outlive it.
        const ScaleDefinition* found = ScaleCollection(f.systems).FindByFactor(f.factor);
        if (!f.name)
        {
            EXPECT_EQ(nullptr, found) << f.factor;
            continue;
        }
        ASSERT_NE(nullptr, found) << f.factor;
        EXPECT_STREQ(f.name, found->GetName());
    }

    double values[] = {100, 0.5, 50, 50, -1};
    mdlUtil_sortDoubles(values, 5, true);
    EXPECT_EQ((std::vector<double>{-1, 0.5, 50, 50, 100}), std::vector<double>(values, values + 5));
    mdlUtil_sortDoubles(values, 5, false);
    EXPECT_EQ((std::vector<double>{100, 50, 50, 0.5, -1}), std::vector<double>(values, values + 5));
    // A null array with a non-zero count must simply return; surviving the call is the check.
    mdlUtil_sortDoubles(nullptr, 5, true);
}

} // namespace
