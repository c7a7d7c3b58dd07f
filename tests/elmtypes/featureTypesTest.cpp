// Feature types of host element types and elements, and which types go together.
#include <gtest/gtest.h>
#include "elmTypesFixture.h"
#include "featureTypes.h"

using namespace elmtypes;

namespace {

// Runs a table of element types through feature_getFeatureType. The open flag is an argument, but
// the shapes-as-linear switch is read from gSettings, so a row has to set the global before its
// call.
TEST_F(ElmTypes, FeatureTypeOfEachElementType)
{
    struct Case { int elementType; bool open; bool shapesAsLinear; int featureType; };
    // Types 6, 14 and 15 give 2 and drop to 1 once the switch is on. Type 27 is the one listed
    // with both values of open: open gives 1 with the switch off, closed gives 2, and closed with
    // the switch on gives 1 again. Types 0 and 110 share 4 with types such as 20 and 25.
    const Case cases[] = {
        {1, true, false, 0},   {2, true, false, 0},   {34, true, false, 0},  {35, true, false, 0},
        {3, true, false, 1},   {4, true, false, 1},   {11, true, false, 1},  {12, true, false, 1},
        {13, true, false, 1},  {16, true, false, 1},
        {6, false, false, 2},  {14, false, false, 2}, {15, false, false, 2},
        {6, false, true, 1},   {14, false, true, 1},  {15, false, true, 1},
        {27, true, false, 1},  {27, false, false, 2}, {27, false, true, 1},
        {7, true, false, 3},   {17, true, false, 3},  {37, true, false, 3},
        {18, true, false, 9},  {19, true, false, 9},  {23, true, false, 9},  {24, true, false, 9},
        {105, true, false, 9}, {106, true, false, 9},
        {33, true, false, 6},
        {20, true, false, 4},  {21, true, false, 4},  {22, true, false, 4},  {25, true, false, 4},
        {26, true, false, 4},  {0, true, false, 4},   {110, true, false, 4},
    };
    for (const Case& c : cases)
    {
        // Must come before the call below, or the row would be judged by the switch the previous
        // row left behind.
        gSettings.config.bCheckShapesAsLinear = c.shapesAsLinear;
        EXPECT_EQ(c.featureType, feature_getFeatureType(c.elementType, c.open))
            << "element type " << c.elementType << " open " << c.open << " linear " << c.shapesAsLinear;
    }
}

// Here the switch is passed as an argument, so gSettings plays no part and the rows can stand in
// any order.
TEST_F(ElmTypes, CompatibleFeatureTypes)
{
    struct Case { int a, b; bool shapesAsLinear, compatible; };
    // The order of the two types matters: 8 then 1 is compatible, 1 then 8 is not. Type 7 goes
    // with 1, 2, 3 and 6 but not with 0 or 9. The switch joins 1 and 2 in both orders and leaves 0
    // and 1 apart.
    const Case cases[] = {
        {3, 3, false, true},   {10, 0, false, true},  {0, 10, false, true},
        {7, 1, false, true},   {7, 2, false, true},   {7, 3, false, true},  {7, 6, false, true},
        {6, 7, false, true},   {7, 0, false, false},  {7, 9, false, false},
        {1, 2, false, false},  {1, 2, true, true},    {2, 1, true, true},
        {8, 1, false, true},   {8, 2, false, true},   {1, 8, false, false}, {2, 8, false, false},
        {8, 3, false, false},  {0, 1, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.compatible, feature_typesAreCompatible(c.a, c.b, c.shapesAsLinear))
            << c.a << " / " << c.b << " linear " << c.shapesAsLinear;
}

// Asks the question from the feature type's side: may an element of this type belong to it? Open
// flag and switch are both arguments.
TEST_F(ElmTypes, ElementTypesAFeatureTypeAllows)
{
    struct Case { int elementType, featureType; bool open, shapesAsLinear, allowed; };
    // A feature type can accept more than the element's own type suggests. Element type 2 is taken
    // by 7, 8 and 9 yet refused by 1, and 35 is refused by 7 although 2 is accepted there. Type 6
    // enters 1 only with the switch on, and 27 enters 1 when open and 2 when closed.
    const Case cases[] = {
        {3, 1, true, false, true},    {6, 1, false, false, false},  {6, 1, false, true, true},
        {6, 8, false, false, true},   {3, 8, true, false, true},    {2, 8, true, false, true},
        {2, 7, true, false, true},    {2, 9, true, false, true},    {2, 1, true, false, false},
        {17, 7, true, false, true},   {33, 7, true, false, true},   {35, 7, true, false, false},
        {19, 10, true, false, true},  {50, 10, true, false, true},  {17, 6, true, false, false},
        {27, 1, true, false, true},   {27, 1, false, false, false}, {27, 2, false, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.allowed, feature_allowElmTypeByFeatureType(c.elementType, c.featureType, c.open, c.shapesAsLinear))
            << "element type " << c.elementType << " for feature type " << c.featureType;
}

// Classifies whole descriptors, where patterns, cell names and attached marks count as well as the
// element type.
TEST_F(ElmTypes, FeatureTypeOfAnElement)
{
    // With the switch on, the plain shape would come out as 1 instead of the expected 2.
    gSettings.config.bCheckShapesAsLinear = 0;
    PatternParams hatch = pattern(), brick = pattern(L"BRICK");

    // The patterns are attached before single() builds the descriptors in the table from these
    // elements.
    auto patternedShape = element(6);
    hostTesting::addPattern(patternedShape.get(), hatch);
    auto patternedLine = element(3);
    hostTesting::addPattern(patternedLine.get(), hatch);

    // The table holds bare pointers, so the Dscr wrappers live in this vector, declared before the
    // table, and stay in place while the loop uses the pointers.
    std::vector<std::unique_ptr<Dscr>> owned;
    auto own = [&](MSElementDescr* d) { owned.push_back(std::make_unique<Dscr>(d)); return d; };
    struct Case { const char* what; MSElementDescr* d; bool patterns; int expected; };
    // A pattern turns a shape into 8 but leaves a line at 1, and with patterns off the shape is 2
    // again. Mark 22062 makes an unnamed cell 7 but leaves a named one at 0. The solid and sheet
    // rows give 9 even with patterns off. A patterned DOOR cell is 8, while a patterned DWG Hatch
    // cell without mark 22232 stays 0.
    const Case cases[] = {
        {"line", own(single(element(3).get())), true, 1},
        {"line with a pattern", own(single(patternedLine.get())), true, 1},
        {"shape", own(single(element(6).get())), true, 2},
        {"shape with a pattern", own(single(patternedShape.get())), true, 8},
        {"shape with a pattern, patterns off", own(single(patternedShape.get())), false, 2},
        {"tag", own(single(element(37).get())), true, 3},
        {"named cell", own(cell(L"DOOR")), true, 0},
        {"unnamed cell", own(cell(L"")), true, 0},
        {"unnamed note cell", own(cell(L"", {22062})), true, 7},
        {"named cell marked as note", own(cell(L"DOOR", {22062})), true, 0},
        {"smart solid by name", own(cell(L"Smart Solid")), true, 9},
        {"smart surface by name", own(cell(L"Smart Surface")), true, 9},
        {"cell holding a solid", own(cell(L"BLOCK", {}, nullptr, 19)), false, 9},
        {"cell holding a sheet", own(cell(L"SHEET", {}, nullptr, 18)), false, 9},
        {"DWG Hatch with its mark", own(cell(L"DWG Hatch", {22232})), true, 8},
        {"DWG Hatch with its mark, patterns off", own(cell(L"DWG Hatch", {22232})), false, 0},
        {"DWG Hatch without its mark but patterned", own(cell(L"DWG Hatch", {}, &brick)), true, 0},
        {"named cell with a pattern", own(cell(L"DOOR", {}, &brick)), true, 8},
        {"named cell with a pattern, patterns off", own(cell(L"DOOR", {}, &brick)), false, 0},
        {"unnamed cell with a pattern", own(cell(L"", {}, &brick)), true, 0},
    };
    for (const Case& c : cases)
    {
        // Set per row, because neighbouring rows use the same kind of element with patterns on and
        // then off.
        gSettings.config.bCheckPatterns = c.patterns;
        EXPECT_EQ(c.expected, feature_getFeatureTypeByElm(c.d, 0, model3d)) << c.what;
    }
    // A null descriptor is a valid question with its own answer, the Command type.
    EXPECT_EQ(QXFEATURE_TYPE_Command, feature_getFeatureTypeByElm(nullptr, 0, model3d));
}

// With both switches on the pattern is looked at as well: the plain shape is Linear, and the same
// shape with a pattern is Hatch, not Linear.
TEST_F(ElmTypes, ShapesAsLinearStillFindPatterns)
{
    gSettings.config.bCheckShapesAsLinear = 1;
    gSettings.config.bCheckPatterns = 1;
    auto shape = element(6);
    Dscr plain(single(shape.get()));
    EXPECT_EQ(QXFEATURE_TYPE_Linear, feature_getFeatureTypeByElm(plain.d, 0, model3d));
    hostTesting::addPattern(shape.get(), pattern());
    Dscr patterned(single(shape.get()));
    EXPECT_EQ(QXFEATURE_TYPE_Hatch, feature_getFeatureTypeByElm(patterned.d, 0, model3d));
}

} // namespace
