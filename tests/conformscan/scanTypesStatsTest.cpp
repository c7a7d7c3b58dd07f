// The element types a scan asks the host for, and the scan statistics.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include "conformScanFixture.h"
#include "scan.h"

using namespace conformscantest;

namespace {

using Types = std::vector<int>;

// Supplies an empty criteria bound to the model and a feature with no switches on. The tests call
// a setter, then read the resulting types back from the criteria.
class ScanTypes : public Drawing
{
protected:
    ScanCriteria*         criteria = nullptr;
    DICTIONARY_SETTINGS_SCANTYPE savedScanType{};
    QXLIB_SYMBOLOGYFEATURE* feature = nullptr;

    void SetUp() override
    {
        Drawing::SetUp();
        // gSettings is shared by all tests, and the toggle test overwrites this part of it;
        // TearDown puts the copy back.
        savedScanType = gSettings.dialog.conform.scanType;
        criteria = mdlScanCriteria_create();
        mdlScanCriteria_setModel(criteria, model);
        // calloc zeroes the whole structure, so each element type switch starts off. It is paired
        // with free in TearDown.
        feature = static_cast<QXLIB_SYMBOLOGYFEATURE*>(calloc(1, sizeof(QXLIB_SYMBOLOGYFEATURE)));
    }
    void TearDown() override
    {
        free(feature);
        mdlScanCriteria_free(criteria);
        gSettings.dialog.conform.scanType = savedScanType;
        Drawing::TearDown();
    }
    // Replaces the criteria with an empty one on the same model, so that types set by one case
    // cannot appear in the next. The old pointer is dead afterwards.
    void fresh()
    {
        mdlScanCriteria_free(criteria);
        criteria = mdlScanCriteria_create();
        mdlScanCriteria_setModel(criteria, model);
    }
};

TEST_F(ScanTypes, FeatureTypesAddTheirRows)
{
    struct Case
    {
        int   featureType;
        bool  shapesAsLinear;
        int   result;
        // Compared as a vector, so the numbers must stand in ascending order, as the host returns
        // them.
        Types types;
    };
    // Rows build on one another: Linear with shapesAsLinear is the union of the Linear and Shape
    // rows, and AnyElement is the union of all the rows above it. A type added to one row
    // therefore belongs in those unions too.
    const Case cases[] = {
        {QXFEATURE_TYPE_Cell, false, 0, {2, 35}},
        {QXFEATURE_TYPE_Linear, false, 0, {3, 4, 11, 12, 16, 27}},
        {QXFEATURE_TYPE_Linear, true, 0, {3, 4, 6, 11, 12, 14, 15, 16, 27}},
        {QXFEATURE_TYPE_Shape, false, 0, {6, 14, 15, 27}},
        {QXFEATURE_TYPE_Text, false, 0, {7, 17}},
        {QXFEATURE_TYPE_Dimension, false, 0, {33}},
        {QXFEATURE_TYPE_Note, false, 0, {2}},
        {QXFEATURE_TYPE_Hatch, false, 0, {2}},
        {QXFEATURE_TYPE_3DObject, false, 0, {2, 18, 19, 23, 24, 105}},
        {QXFEATURE_TYPE_AnyElement, false, 0, {2, 3, 4, 6, 7, 11, 12, 14, 15, 16, 17, 18, 19, 23, 24, 27, 33, 35, 105}},
        {QXFEATURE_TYPE_Command, false, QX_ERROR, {}},
        {QXFEATURE_TYPE_Separator, false, QX_ERROR, {}},
    };
    for (const Case& k : cases)
    {
        fresh();
        // In the two error rows the list is empty, so a refused feature type must also leave the
        // criteria without types.
        EXPECT_EQ(k.result, scan_addFeatureTypeElements(criteria, model, k.featureType, k.shapesAsLinear))
            << k.featureType;
        EXPECT_EQ(k.types, hostTesting::scanElementTypes(criteria)) << k.featureType;
    }
    EXPECT_EQ(QX_ERROR, scan_addFeatureTypeElements(nullptr, model, QXFEATURE_TYPE_Cell, false));
}

TEST_F(ScanTypes, TheConformSetterFollowsTheScanTypeToggles)
{
    gSettings.config.bCheckShapesAsLinear = 0;
    // A reference, not a copy: writing through it changes the global settings that the setter
    // reads.
    DICTIONARY_SETTINGS_SCANTYPE& on = gSettings.dialog.conform.scanType;
    struct Case
    {
        const char* name;
        // A pointer to member lets a row name the one toggle that it switches on.
        Int32 DICTIONARY_SETTINGS_SCANTYPE::*toggle;   /* null: none on */
        Types types;
    };
    // Types 2 and 34 are in each row, even with no toggle on; a toggle adds to them. Text, for
    // example, adds 7 and 17.
    const Case cases[] = {
        {"none", nullptr, {2, 34}},
        {"text", &DICTIONARY_SETTINGS_SCANTYPE::iText, {2, 7, 17, 34}},
        {"tags", &DICTIONARY_SETTINGS_SCANTYPE::iTags, {2, 34, 37}},
        {"solids", &DICTIONARY_SETTINGS_SCANTYPE::iSolid, {2, 18, 19, 23, 24, 34, 105}},
    };
    for (const Case& k : cases)
    {
        on = DICTIONARY_SETTINGS_SCANTYPE{};
        if (k.toggle)
            on.*k.toggle = 1;
        fresh();
        // The return value for an all-zero mask of 8 words, 16 bytes, is taken from the host
        // itself and serves as the expected result of the row without toggles. The criteria used
        // for this is then replaced, so the probe cannot affect the case.
        int cleared = mdlScanCriteria_setElementTypeTest(criteria, std::vector<UInt16>(8).data(), 16);
        fresh();
        EXPECT_EQ(k.toggle ? 0 : cleared, scan_setLastSavedElementTypes(criteria, model)) << k.name;
        EXPECT_EQ(k.types, hostTesting::scanElementTypes(criteria)) << k.name;
    }
}

TEST_F(ScanTypes, AFeaturesOwnTypeSwitchesWinOverItsFeatureType)
{
    gSettings.config.bCheckShapesAsLinear = 0;
    // No switch is on yet, so the feature type decides. The result has 37 beside the 7 and 17 that
    // the plain Text row gives.
    feature->dialog.iType = QXFEATURE_TYPE_Text;
    EXPECT_EQ(0, scan_setElementsByFeature(criteria, model, feature));
    EXPECT_EQ((Types{7, 17, 37}), hostTesting::scanElementTypes(criteria));

    fresh();
    // Two switches are enough to set the feature type aside: 7, 17 and 37 disappear although iType
    // is still Text.
    feature->dialog.checks.iElmTypes[3] = 1;
    feature->dialog.checks.iElmTypes[110] = 1;
    EXPECT_EQ(0, scan_setElementsByFeature(criteria, model, feature));
    EXPECT_EQ((Types{3, 110}), hostTesting::scanElementTypes(criteria));
    EXPECT_EQ(QX_ERROR, scan_setElementsByFeature(criteria, model, nullptr));
}

TEST_F(ScanTypes, TheMaskHasBitTMinusOneForEachSwitchedType)
{
    Int32 switches[QXFEATURE_ELMTYPES] = {};
    UInt8 mask[32];
    // Filled with a nonzero pattern so the next checks prove that the function clears all 32 bytes
    // itself, even when it returns an error because no switch is on.
    std::memset(mask, 0xAA, sizeof mask);
    EXPECT_EQ(QX_ERROR, scan_buildTypeMaskFromFeature(mask, 32, switches));
    EXPECT_EQ(std::vector<UInt8>(32, 0), std::vector<UInt8>(mask, mask + 32));
    for (int t = 1; t < QXFEATURE_ELMTYPES; ++t)
    {
        std::memset(switches, 0, sizeof switches);
        switches[t] = 1;
        ASSERT_EQ(0, scan_buildTypeMaskFromFeature(mask, 32, switches)) << t;
        // All 256 bits are checked, so a stray bit fails as well as a missing one. Type 9, for
        // example, must give bit 8, which is the lowest bit of byte 1.
        for (int bit = 0; bit < 256; ++bit)
            ASSERT_EQ(bit == t - 1, (mask[bit / 8] >> (bit % 8)) & 1) << t << " bit " << bit;
    }
    switches[0] = 1;   /* type 0 is no type */
    // Turns off the switch left on by the last round of the loop. Switch 0 is then alone, and it
    // counts as none: the result is an error again.
    switches[QXFEATURE_ELMTYPES - 1] = 0;
    EXPECT_EQ(QX_ERROR, scan_buildTypeMaskFromFeature(mask, 32, switches));
}

TEST_F(ScanTypes, FixedSetsAndTheSavedFeatureSettings)
{
    EXPECT_EQ(0, scan_setNormalCellsOnly(criteria, model));
    EXPECT_EQ((Types{2}), hostTesting::scanElementTypes(criteria));

    fresh();
    scan_setAllElementsExceptRaster(criteria);
    Types types = hostTesting::scanElementTypes(criteria);
    // The count guards the rest of the set, while the searches below pin the two types left out
    // and one that must stay.
    EXPECT_EQ(253u, types.size());
    EXPECT_EQ(types.end(), std::find(types.begin(), types.end(), 87));
    EXPECT_EQ(types.end(), std::find(types.begin(), types.end(), 88));
    EXPECT_NE(types.end(), std::find(types.begin(), types.end(), 34));

    feature->dialog.checks.iElmTypes[17] = 1;
    scan_setGlobalDialog(feature);
    feature->dialog.checks.iElmTypes[17] = 0;   /* a copy was kept */
    scan_setGlobalDialog(nullptr);             /* and stays */
    fresh();
    EXPECT_EQ(0, scan_setByGlobalDialog(criteria, model));
    // The saved switch gives 17; type 2 comes along without having been switched on in the
    // feature.
    EXPECT_EQ((Types{2, 17}), hostTesting::scanElementTypes(criteria));
    EXPECT_EQ(QX_ERROR, scan_setByGlobalDialog(nullptr, model));

    for (unsigned type : {0u, 1u, 2u, 3u, 4u, 9u})
        EXPECT_EQ(type == 0 || type == 1 || type == 3, scan_modelTypeSupported(type)) << type;
}

class ScanStats : public Drawing
{
protected:
    void SetUp() override
    {
        Drawing::SetUp();
        gSettings.graphicsMode = true;
    }
    // Takes the text of the one box shown and empties the list, so the next call can again expect
    // exactly one. More than one box since the last call fails here.
    std::wstring shown()
    {
        const auto& boxes = hostTesting::messageBoxes();
        EXPECT_EQ(1u, boxes.size());
        // EXPECT_EQ does not stop the function, so an empty list must be caught before back() is
        // called.
        if (boxes.empty())
            return L"";
        EXPECT_EQ(-119, boxes.back().id);
        // Copied before the clearing, since boxes refers to the host's own list.
        std::wstring text = boxes.back().text;
        hostTesting::clearMessageBoxes();
        return text;
    }
};

TEST_F(ScanStats, TheSummaryShowsTheCountedLinesInItsOrder)
{
    ScanStatisticsS stats{};
    struct Case
    {
        std::vector<std::pair<int, int>> counts;
        bool         always;
        std::wstring text;
    };
    // The lines follow the summary's own order, not the index order: in the last row index 1 comes
    // before 15 and 16. Index 6 holds 7 there and yields no line.
    const Case cases[] = {
        {{}, false, L"ERROR: Nothing was processed."},
        {{}, true, L"Total number of elements scanned = 0"},
        {{{11, 5}, {12, 3}, {8, 2}}, false,
         L"Total number of elements scanned = 5\nTotal number of matched elements = 3\n"
         L"Total number of deleted elements = 2"},
        {{{16, 1}, {15, 4}, {1, 9}, {6, 7}}, false,
         L"\nTotal number of substitutions made = 9\nTotal number of processed files = 4\n"
         L"Total number of skipped files = 1"},
    };
    for (const Case& k : cases)
    {
        // Each row sets just a few counters, so the values of the row before must go first.
        scan_clearStats(&stats);
        for (auto [index, value] : k.counts)
            stats.counts[index] = value;
        EXPECT_EQ(0, scan_showStats(&stats, k.always));
        EXPECT_EQ(k.text, shown());
    }
    EXPECT_EQ(QX_ERROR, scan_showStats(nullptr, true));
}

TEST_F(ScanStats, AddingSumsTheRunCountersOnly)
{
    ScanStatisticsS target{}, source{};
    for (int i = 0; i < SCAN_STATISTICS_COUNT; ++i)
    {
        target.counts[i] = 100;
        // Each source value differs, so a sum taken from the wrong index shows: index 4 must
        // become 100 + 5 = 105.
        source.counts[i] = i + 1;
    }
    EXPECT_EQ(0, scan_addStats(&target, &source));
    for (int i = 0; i < SCAN_STATISTICS_COUNT; ++i)
    {
        // The counters at these indexes keep the target's value of 100; the others receive the
        // sum.
        bool kept = i == 2 || i == 3 || i == 10 || i >= 15;
        EXPECT_EQ(kept ? 100 : 100 + i + 1, target.counts[i]) << i;
    }
    EXPECT_EQ(QX_ERROR, scan_addStats(&target, nullptr));
    EXPECT_EQ(QX_ERROR, scan_clearStats(nullptr));
    EXPECT_EQ(0, scan_clearStats(&target));
    EXPECT_EQ(std::vector<Int32>(SCAN_STATISTICS_COUNT, 0),
              std::vector<Int32>(target.counts, target.counts + SCAN_STATISTICS_COUNT));
}

} // namespace

namespace {

TEST(ScanPeriod, TheFirstWindowInWholeSeconds)
{
    // make_unique value-initialises the structure, so the fields not set below are zero.
    auto settings = std::make_unique<DICTIONARY_SETTINGS>();
    DICTIONARY_SETTINGS_PERIOD& period = settings->dialog.conform.period;
    period.iSegment1 = 1;   /* the day itself */
    period.date1.iYear = 2024;
    period.date1.iMonth = 3;
    period.date1.iDay = 10;
    period.date1.iHour = 13;   /* not read: the window is the whole day */
    Int32 start = 0, end = 0;
    EXPECT_EQ(0, scanPeriod_getTimes(settings.get(), &start, &end));
    EXPECT_EQ(86399, end - start);   /* its last millisecond truncated */
    // The start must fall on a whole minute. Unlike a test against a fixed number, this does not
    // depend on the machine's time zone, as long as its offset is in whole minutes.
    EXPECT_EQ(0, start % 60);
    Int32 alone = 0;
    // The end pointer may be null; the start is then the same as when both are asked for.
    EXPECT_EQ(0, scanPeriod_getTimes(settings.get(), &alone, nullptr));
    EXPECT_EQ(start, alone);

    Int32 untouched = 7;
    // Without settings the call still returns 0 but writes to neither output, so a caller must
    // give its variables a value first.
    EXPECT_EQ(0, scanPeriod_getTimes(nullptr, &untouched, &untouched));
    EXPECT_EQ(7, untouched);
}

} // namespace
