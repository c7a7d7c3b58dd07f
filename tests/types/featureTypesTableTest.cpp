// Feature types: defaults of a type, type names, element-type lists, filter masks and icons.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include "featureTypes.h"
#include "mainSettings.h"
#include "qxFeature.h"

namespace typestest_table {

// One row of the table: a call and the number it must give. long long holds both the unsigned
// 32-bit masks such as 0xFFFFFFF9 and the negative icon numbers such as -6802 without changing
// their value. The call is stored rather than its result, so a row that sets the global settings
// does so only when its turn comes.
struct Case
{
    const char*               what;
    std::function<long long()> got;
    long long                  want;
};

// the settings with nothing checked
std::unique_ptr<QXLIB_SYMBOLOGYDIALOG> blank()
{
    auto d = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    // With all entries at zero, an entry found set later must have been set by the call under
    // test.
    std::memset(d.get(), 0, sizeof *d);
    return d;
}

// Looks the name up and returns the type left in the dialog. A row can choose the type held before
// the call: Wall starts from Cell and has to end as Linear, which shows that an earlier type is
// overwritten.
int typeByName(const wchar_t* text, int before = -1)
{
    auto d = blank();
    d->iType = before;
    // EXPECT is needed here, as the ASSERT macros can only be used in functions that return void.
    EXPECT_EQ(0, feature_getFeatureTypeByName(d.get(), text, false)) << "status";
    return d->iType;
}

// whether the type's element-type list holds the element type
bool maskHolds(int featureType, bool shapesAsLinear, int elementType)
{
    auto d = blank();
    featureDefaults_setElmTypeMask(d.get(), featureType, shapesAsLinear);
    // Filling the list also has to store the type in the dialog, which each maskHolds row checks
    // in passing.
    EXPECT_EQ(featureType, d->iType);
    // elementType is used as an index without a check, so it must lie below QXFEATURE_ELMTYPES.
    return d->checks.iElmTypes[elementType] != 0;
}

// The function under test reads the shapes-as-linear choice from the global settings, so it is set
// just before the call. It is not put back here; the test does that once after its last row.
int typeOf(int elementType, bool open, bool shapesAsLinear)
{
    gSettings.config.bCheckShapesAsLinear = shapesAsLinear;
    return feature_getFeatureType(elementType, open);
}

// In the expected masks the cleared bits are the ones that matter. Shape clears bit 2
// (0xFFFFFFFB), and with shapes as linear bit 1 goes as well (0xFFFFFFF9). Text clears bit 3
// (0xFFFFFFF7), while Note and Dimension give the same mask, with bits 6 and 7 both cleared
// (0xFFFFFF3F).
UInt32 filterMask(int featureType, bool shapesAsLinear)
{
    gSettings.config.bCheckShapesAsLinear = shapesAsLinear;
    return feature_buildFeatureTypeMask(featureType);
}

TEST(FeatureTypes, OneTable)
{
    // Flags for the icon rows. Group takes the icon away from the feature type: an open group of
    // type Shape gives -6802, not a shape icon. Dropdown counts only together with Group; alone it
    // leaves the Text icon 38802. With both set, Dropdown also goes before the last argument,
    // which otherwise selects the table root icons 39155 and 39156.
    const UInt32 group = QXFEATURE_FLAG_Group, open = QXFEATURE_FLAG_FolderOpen, dropdown = QXFEATURE_FLAG_Dropdown;
    // Two functions here take opposite flags: feature_getFeatureType is told whether the element
    // is open, featureDefaults_getFeatureTypeFromElmType whether it is closed. An open 27 is
    // therefore passed as true to the first and false to the second, and both give Linear.
    // Converting between element and feature types is no round trip either: element type 105 gives
    // feature type 9, but feature type 9 gives element type 19. Compatibility has a direction too,
    // as Hatch accepts a line while Linear does not accept a Hatch.
    const Case cases[] = {
        {"27 open", [] { return typeOf(27, true, false); }, QXFEATURE_TYPE_Linear},
        {"27 closed", [] { return typeOf(27, false, false); }, QXFEATURE_TYPE_Shape},
        {"27 closed, shapes as linear", [] { return typeOf(27, false, true); }, QXFEATURE_TYPE_Linear},
        {"20", [] { return typeOf(20, true, false); }, QXFEATURE_TYPE_Command},
        {"21", [] { return typeOf(21, true, false); }, QXFEATURE_TYPE_Command},
        {"22", [] { return typeOf(22, true, false); }, QXFEATURE_TYPE_Command},
        {"25", [] { return typeOf(25, true, false); }, QXFEATURE_TYPE_Command},
        {"26", [] { return typeOf(26, true, false); }, QXFEATURE_TYPE_Command},

        {"name Dimension Text", [] { return typeByName(L"Dimension Text"); }, QXFEATURE_TYPE_Text},
        {"name Shared Cell Definition", [] { return typeByName(L"Shared Cell Definition"); }, QXFEATURE_TYPE_Cell},
        {"name Wall", [] { return typeByName(L"Wall", QXFEATURE_TYPE_Cell); }, QXFEATURE_TYPE_Linear},
        {"name cross hatch, lower case", [] { return typeByName(L"cross hatch"); }, QXFEATURE_TYPE_Hatch},
        {"name Linear Pattern", [] { return typeByName(L"Linear Pattern"); }, QXFEATURE_TYPE_Hatch},
        {"name Ellipse", [] { return typeByName(L"Ellipse"); }, QXFEATURE_TYPE_Shape},
        {"name Tag", [] { return typeByName(L"Tag Set"); }, QXFEATURE_TYPE_Text},
        {"name Leader", [] { return typeByName(L"Leader"); }, QXFEATURE_TYPE_Note},
        {"name BSpline Surface", [] { return typeByName(L"BSpline Surface"); }, QXFEATURE_TYPE_3DObject},
        {"name All Elements", [] { return typeByName(L"All Elements"); }, QXFEATURE_TYPE_AnyElement},
        {"name empty", [] { return typeByName(L"", QXFEATURE_TYPE_Text); }, QXFEATURE_TYPE_Linear},

        {"from element type 3", [] { return featureDefaults_getFeatureTypeFromElmType(3, false, false); }, 10},
        {"from element type 106", [] { return featureDefaults_getFeatureTypeFromElmType(106, false, false); }, 10},
        {"from element type 27 open", [] { return featureDefaults_getFeatureTypeFromElmType(27, false, false); }, 1},
        {"from element type 27 closed", [] { return featureDefaults_getFeatureTypeFromElmType(27, true, false); }, 2},
        {"from element type 14, shapes as linear", [] { return featureDefaults_getFeatureTypeFromElmType(14, true, true); }, 1},
        {"from element type 13", [] { return featureDefaults_getFeatureTypeFromElmType(13, false, false); }, 10},
        {"from element type 105", [] { return featureDefaults_getFeatureTypeFromElmType(105, false, false); }, 9},
        {"from element type 35", [] { return featureDefaults_getFeatureTypeFromElmType(35, false, false); }, 0},
        {"from element type 37", [] { return featureDefaults_getFeatureTypeFromElmType(37, false, false); }, 3},
        {"element type of Note", [] { return featureDefaults_getElmTypeFromFeatureType(QXFEATURE_TYPE_Note); }, 2},
        {"element type of Any Element", [] { return featureDefaults_getElmTypeFromFeatureType(10); }, 4},
        {"element type of 3D Object", [] { return featureDefaults_getElmTypeFromFeatureType(9); }, 19},
        {"element type of Text", [] { return featureDefaults_getElmTypeFromFeatureType(3); }, 17},
        {"element type of Separator", [] { return featureDefaults_getElmTypeFromFeatureType(5); }, 0},

        {"Hatch accepts a line", [] { return feature_allowElmTypeByFeatureType(3, QXFEATURE_TYPE_Hatch, true, false); }, 1},
        {"Hatch accepts a shape", [] { return feature_allowElmTypeByFeatureType(6, QXFEATURE_TYPE_Hatch, false, false); }, 1},
        {"Linear does not accept a Hatch", [] { return feature_typesAreCompatible(QXFEATURE_TYPE_Linear, QXFEATURE_TYPE_Hatch, false); }, 0},
        {"Hatch list holds 3", [] { return maskHolds(QXFEATURE_TYPE_Hatch, false, 3); }, 1},
        {"Hatch list holds 6", [] { return maskHolds(QXFEATURE_TYPE_Hatch, false, 6); }, 1},
        {"Linear list lacks cells", [] { return maskHolds(QXFEATURE_TYPE_Linear, false, 2); }, 0},
        {"Linear list lacks 6", [] { return maskHolds(QXFEATURE_TYPE_Linear, false, 6); }, 0},
        {"Linear list, shapes as linear, holds 6", [] { return maskHolds(QXFEATURE_TYPE_Linear, true, 6); }, 1},
        {"Any Element holds 6", [] { return maskHolds(QXFEATURE_TYPE_AnyElement, false, 6); }, 1},
        {"Any Element holds 14", [] { return maskHolds(QXFEATURE_TYPE_AnyElement, false, 14); }, 1},
        {"Any Element holds 15", [] { return maskHolds(QXFEATURE_TYPE_AnyElement, false, 15); }, 1},
        {"Any Element holds 105", [] { return maskHolds(QXFEATURE_TYPE_AnyElement, false, 105); }, 1},
        {"Any Element lacks 13", [] { return maskHolds(QXFEATURE_TYPE_AnyElement, false, 13); }, 0},
        {"Command list is empty", [] {
             // maskHolds looks at a single entry, so this row builds its own dialog to test the
             // whole list. Shapes as linear is on and still must add nothing for a Command.
             auto d = blank();
             featureDefaults_setElmTypeMask(d.get(), QXFEATURE_TYPE_Command, true);
             return featureTypeMask_isEmpty(d->checks.iElmTypes);
         }, 1},

        {"filter mask Shape, shapes as linear", [] { return filterMask(QXFEATURE_TYPE_Shape, true); }, 0xFFFFFFF9},
        {"filter mask Shape", [] { return filterMask(QXFEATURE_TYPE_Shape, false); }, 0xFFFFFFFB},
        {"filter mask Note", [] { return filterMask(QXFEATURE_TYPE_Note, false); }, 0xFFFFFF3F},
        {"filter mask Dimension", [] { return filterMask(QXFEATURE_TYPE_Dimension, false); }, 0xFFFFFF3F},
        {"filter mask Text", [] { return filterMask(QXFEATURE_TYPE_Text, true); }, 0xFFFFFFF7},

        {"icon Shape filled", [] { return feature_getIconByType(0, QXFEATURE_TYPE_Shape, true, false); }, 38803},
        {"icon Shape unfilled", [] { return feature_getIconByType(0, QXFEATURE_TYPE_Shape, false, false); }, 38804},
        {"icon Command", [] { return feature_getIconByType(0, QXFEATURE_TYPE_Command, false, false); }, 38840},
        {"icon Any Element", [] { return feature_getIconByType(0, QXFEATURE_TYPE_AnyElement, false, false); }, 39154},
        {"icon Separator", [] { return feature_getIconByType(0, QXFEATURE_TYPE_Separator, false, false); }, 0},
        {"icon dropdown open", [=] { return feature_getIconByType(group | dropdown | open, 0, false, true); }, 39180},
        {"icon dropdown closed", [=] { return feature_getIconByType(group | dropdown, 0, false, false); }, 39181},
        {"icon table root closed", [=] { return feature_getIconByType(group, 0, false, true); }, 39156},
        {"icon table root open", [=] { return feature_getIconByType(group | open, 0, false, true); }, 39155},
        {"icon group open", [=] { return feature_getIconByType(group | open, QXFEATURE_TYPE_Shape, true, false); }, -6802},
        {"icon group closed", [=] { return feature_getIconByType(group, 0, false, false); }, -6801},
        {"icon dropdown flag without group", [=] { return feature_getIconByType(dropdown, QXFEATURE_TYPE_Text, false, false); }, 38802},
    };
    // A failed EXPECT does not end the test, so the remaining rows still run and what names the
    // one that failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.want, c.got()) << c.what;
    // The last filter mask row leaves this setting on, and without the reset later tests in the
    // same process would start with shapes as linear.
    gSettings.config.bCheckShapesAsLinear = 0;
}

TEST(FeatureTypes, ElementTypeListsAreAddedToNotReplaced)
{
    auto d = blank();
    // 50 is not in the Text list, so it shows whether the call clears entries set earlier.
    d->checks.iElmTypes[50] = 1;
    ASSERT_EQ(0, featureDefaults_setElmTypeMask(d.get(), QXFEATURE_TYPE_Text, false));
    // Goes through the whole list: Text adds 7, 17 and 37, the earlier 50 stays, and nothing else
    // may be set. A caller who wants exactly the list of one type must clear the entries first.
    for (int t = 0; t < QXFEATURE_ELMTYPES; ++t)
        EXPECT_EQ(t == 7 || t == 17 || t == 37 || t == 50, d->checks.iElmTypes[t] != 0) << t;

    // the required element type is marked only inside the list
    for (int type : {-1, 111, 1000})
    {
        // A new dialog for each value, so a mark made by one cannot be taken for a mark made by
        // the next.
        auto e = blank();
        e->required.iElementType = type;
        // A required type outside the list is skipped without an error: the status stays 0 and no
        // entry is marked.
        EXPECT_EQ(0, feature_setElmTypeMask(e.get()));
        EXPECT_TRUE(featureTypeMask_isEmpty(e->checks.iElmTypes)) << type;
    }
    auto e = blank();
    // 110 is the highest element type that is accepted, right below the rejected 111.
    e->required.iElementType = 110;
    feature_setElmTypeMask(e.get());
    EXPECT_FALSE(featureTypeMask_isEmpty(e->checks.iElmTypes));

    // the emptiness test stops at the list: line spacing right behind it does not count
    auto f = blank();
    f->checks.iLineSpacing = 1;
    EXPECT_TRUE(featureTypeMask_isEmpty(f->checks.iElmTypes));
    // A null list counts as empty, so callers need not test for it first.
    EXPECT_TRUE(featureTypeMask_isEmpty(nullptr));

    // Without a dialog both functions must report failure; the tests only ask for a status other
    // than 0, not for a particular code.
    EXPECT_NE(0, feature_getFeatureTypeByName(nullptr, L"Cell", false));
    EXPECT_NE(0, featureDefaults_setElmTypeMask(nullptr, 1, false));
}

} // namespace typestest_table
