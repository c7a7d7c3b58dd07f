// Element kinds a scan covers, match-type strings, text overrides, the drawing scale and
// the active angle.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include "elmTypesFixture.h"
#include "featureElmTypes.h"
#include "host/testing.h"
#include "host/testingInput.h"

using namespace elmtypes;

namespace {

// Sets up settings or feature records, calls the element-type functions and compares the results,
// mostly from tables of cases. The scan tests switch on one kind at a time through this helper,
// which clears the rest first. Other tests turn type lists into switches and back, ask which text
// properties a style leaves open, and scale a record of sizes by the drawing scale. The last one
// reads back the key-ins and data points that setting the active angle sends. Changes to gSettings
// need no cleanup here, as the fixture restores them.
void scanOnly(Int32 DICTIONARY_SETTINGS_SCANTYPE::*kind)
{
    DICTIONARY_SETTINGS_SCANTYPE& s = gSettings.dialog.conform.scanType;
    s.iLinear = s.iShape = s.iText = s.iCells = s.iDim = s.iTags = s.iHatch = s.iLeader = s.iSolid = 0;
    if (kind)
        s.*kind = 1;
}

TEST_F(ElmTypes, ScannedForFollowsTheScanKinds)
{
    using S = DICTIONARY_SETTINGS_SCANTYPE;
    // The shape row expects no match when just iLinear is on, so shapes must not count as linear
    // here.
    gSettings.config.bCheckShapesAsLinear = 0;
    // Patterns must be looked at for the hatch row: its element is a shape, and the pattern alone
    // makes it a hatch.
    gSettings.config.bCheckPatterns = 1;
    auto patterned = element(6);
    hostTesting::addPattern(patterned.get(), pattern());
    // door and note are both cells over one line. The named one is expected as a cell, the unnamed
    // one with linkage 22062 as a leader.
    Dscr line(single(element(3).get())), shape(single(element(6).get())), text(single(element(17).get())),
        tag(single(element(37).get())), dim(single(element(33).get())), hatch(single(patterned.get())),
        door(cell(L"DOOR")), note(cell(L"", {22062})), solid(single(element(19).get()));

    // Each row names the switch that must find the element and a likely wrong one that must not.
    // The switches are member pointers, so one loop can set them all.
    struct Case { const char* what; MSElementDescr* d; Int32 S::*on; Int32 S::*wrong; };
    const Case cases[] = {
        {"line", line.d, &S::iLinear, &S::iShape},   {"shape", shape.d, &S::iShape, &S::iLinear},
        {"text", text.d, &S::iText, &S::iTags},      {"dimension", dim.d, &S::iDim, &S::iText},
        {"hatch", hatch.d, &S::iHatch, &S::iShape},  {"cell", door.d, &S::iCells, &S::iLeader},
        {"note", note.d, &S::iLeader, &S::iCells},   {"solid", solid.d, &S::iSolid, &S::iCells},
        {"tag by text", tag.d, &S::iText, &S::iCells},
    };
    for (const Case& c : cases)
    {
        scanOnly(c.on);
        EXPECT_TRUE(qxSymb_elmIsScannedFor(c.d, 0, model3d)) << c.what;
        scanOnly(c.wrong);
        EXPECT_FALSE(qxSymb_elmIsScannedFor(c.d, 0, model3d)) << c.what;
    }
    /* a tag element is scanned for whenever tags are, whatever its feature type */
    scanOnly(&S::iTags);
    EXPECT_TRUE(qxSymb_elmIsScannedFor(tag.d, 0, model3d));
    // The link runs one way: a tag is found by the text switch too, but text is not found by the
    // tag switch.
    EXPECT_FALSE(qxSymb_elmIsScannedFor(text.d, 0, model3d));
    EXPECT_FALSE(qxSymb_elmIsScannedFor(nullptr, 0, model3d));
}

TEST_F(ElmTypes, SelectableElements)
{
    EXPECT_FALSE(comSymb_elmIsSelectable(nullptr));
    // Type 34 is a shared cell definition and can't be picked, while type 35 is a placed instance
    // and can.
    EXPECT_FALSE(comSymb_elmIsSelectable(element(34).get()));
    EXPECT_TRUE(comSymb_elmIsSelectable(element(35).get()));
    EXPECT_TRUE(comSymb_elmIsSelectable(element(3).get()));
}

// Lists the switched-on types in ascending order, so the expected lists in the tables have to be
// sorted as well.
std::vector<int> typesOn(const QXLIB_SYMBOLOGYDIALOG& d)
{
    std::vector<int> on;
    for (int t = 0; t < QXFEATURE_ELMTYPES; ++t)
        if (d.checks.iElmTypes[t])
            on.push_back(t);
    return on;
}

TEST_F(ElmTypes, MatchTypesFromString)
{
    gSettings.config.bCheckShapesAsLinear = 0;
    struct Case { const wchar_t* text; int featureType; bool linear; std::vector<int> on; };
    // The feature type filters the list. From "3-4,6,35" a linear feature keeps 3 and 4, and also
    // 6 when shapes count as linear. Type 35 brings 34 with it. Numbers past 110 are dropped, so
    // "108-115" ends at 110, and entries that are not numbers are skipped without failing the
    // call.
    const Case cases[] = {
        {L"3-4,6,35", QXFEATURE_TYPE_AnyElement, false, {3, 4, 6, 34, 35}},
        {L"3-4,6,35", QXFEATURE_TYPE_Linear, false, {3, 4}},
        {L"3-4,6,35", QXFEATURE_TYPE_Linear, true, {3, 4, 6}},
        {L"3-4,6,35", QXFEATURE_TYPE_Cell, false, {34, 35}},
        {L"2,3,17,33", QXFEATURE_TYPE_Note, false, {2, 3, 17, 33}},
        {L"2,3,6,17", QXFEATURE_TYPE_Hatch, false, {2, 3, 6}},
        {L"111", QXFEATURE_TYPE_AnyElement, false, {}},
        {L"108-115", QXFEATURE_TYPE_AnyElement, false, {108, 109, 110}},
        {L"x, 7 ,abc,17", QXFEATURE_TYPE_Text, false, {7, 17}},
        {L"", QXFEATURE_TYPE_AnyElement, false, {}},
    };
    for (const Case& c : cases)
    {
        auto d = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        std::memset(d.get(), 0, sizeof *d);
        // All switches start on, so one that the call fails to clear shows up in the result.
        for (int t = 0; t < QXFEATURE_ELMTYPES; ++t)
            d->checks.iElmTypes[t] = 1;   /* every switch is rewritten */
        // Entry 0 is cleared by hand: no expected list contains 0, and typesOn would report it.
        d->checks.iElmTypes[0] = 0;
        d->iType = c.featureType;
        gSettings.config.bCheckShapesAsLinear = c.linear;
        EXPECT_EQ(0, comSymb_buildMatchTypesFromString(c.text, d.get()));
        EXPECT_EQ(c.on, typesOn(*d)) << "\"" << hostTesting::toUtf8(c.text) << "\" for type " << c.featureType;
    }
}

TEST_F(ElmTypes, MatchTypesFromStringRefusesNulls)
{
    auto d = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::memset(d.get(), 0, sizeof *d);
    d->checks.iElmTypes[3] = 1;
    EXPECT_EQ(0x8000, comSymb_buildMatchTypesFromString(nullptr, d.get()));
    // A refused call must leave the switches as they were.
    EXPECT_EQ(1, d->checks.iElmTypes[3]);
    EXPECT_EQ(0x8000, comSymb_buildMatchTypesFromString(L"3", nullptr));
}

TEST_F(ElmTypes, MatchTypesString)
{
    struct Case { std::vector<int> on; const wchar_t* text; int status; };
    // Neighbouring types are joined with a hyphen, even when there are just two: 2, 6, 7, 35, 110
    // becomes "2,6-7,35,110". With no type on, the status is 0x8000.
    const Case cases[] = {
        {{3, 4, 5}, L"3-5", 0},
        {{2, 6, 7, 35, 110}, L"2,6-7,35,110", 0},
        {{1}, L"1", 0},
        {{}, L"", 0x8000},
    };
    for (const Case& c : cases)
    {
        auto d = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        std::memset(d.get(), 0, sizeof *d);
        for (int t : c.on)
            d->checks.iElmTypes[t] = 1;
        // The buffer starts with text in it, so the empty case proves that the output is cleared
        // and not just left alone.
        wchar_t out[512] = L"junk";
        EXPECT_EQ(c.status, comSymb_buildMatchTypesString(out, d.get()));
        EXPECT_STREQ(c.text, out);
    }
}

TEST_F(ElmTypes, MatchTypesRoundTrip)
{
    auto d = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::memset(d.get(), 0, sizeof *d);
    d->iType = QXFEATURE_TYPE_AnyElement;
    ASSERT_EQ(0, comSymb_buildMatchTypesFromString(L"35,2,3-4,17,6", d.get()));
    wchar_t out[512];
    ASSERT_EQ(0, comSymb_buildMatchTypesString(out, d.get()));
    // The order of the input is lost because the switches are read by number. 35 also switched on
    // 34, and the two come out as the range 34-35.
    EXPECT_STREQ(L"2-4,6,17,34-35", out);
}

/* ---- text overrides ---- */

std::unique_ptr<QXLIB_SYMBOLOGYDIALOG> textFeature(int type, bool styleOn, const char* style, Int32 styleBits)
{
    // The record is zeroed, so whatever a test doesn't set is off. The style name is copied
    // without a length check and must fit cTextStyleA.
    auto d = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::memset(d.get(), 0, sizeof *d);
    d->iType = type;
    d->checks.iTextStyle = styleOn;
    std::strcpy(d->required.cTextStyleA, style);
    d->required.iTextStyleDifferences = styleBits;
    return d;
}

TEST_F(ElmTypes, TextOverridesFollowTheStyle)
{
    typedef bool (*Test)(const QXLIB_SYMBOLOGYDIALOG*);
    // bit is the one in iTextStyleDifferences that belongs to this override.
    struct Override { const char* name; Test test; Int32 bit; };
    const Override overrides[] = {
        {"font", comSymb_allowTextFont, 0x1},          {"size", comSymb_allowTextSize, 0x2},
        {"spacing", comSymb_allowTextSpacing, 0x4},    {"colour", comSymb_allowColourOverride, 0x8},
        {"slant", comSymb_allowTextSlant, 0x10},       {"spacing type", comSymb_allowTextSpacingType, 0x200},
    };
    for (const Override& o : overrides)
    {
        // With a style in force, a set bit closes its override.
        EXPECT_FALSE(o.test(textFeature(3, true, "STD", o.bit).get())) << o.name;
        EXPECT_FALSE(o.test(textFeature(7, true, "STD", 0x3FF).get())) << o.name;
        // All bits but its own are set, which leaves the override open. For size that is 0x3FF &
        // ~0x2 = 0x3FD, so a test that read a neighbour's bit would fail here.
        EXPECT_TRUE(o.test(textFeature(3, true, "STD", 0x3FF & ~o.bit).get())) << o.name;
        // The bit counts only while a style is in force. With the style switched off or named
        // "None" it is ignored.
        EXPECT_TRUE(o.test(textFeature(3, false, "STD", o.bit).get())) << o.name;
        EXPECT_TRUE(o.test(textFeature(3, true, "None", o.bit).get())) << o.name;
        // Feature types 1 and 6 allow no text override, even with no style and no bits set.
        EXPECT_FALSE(o.test(textFeature(1, false, "", 0).get())) << o.name;
        EXPECT_FALSE(o.test(textFeature(6, false, "", 0).get())) << o.name;
        EXPECT_FALSE(o.test(nullptr)) << o.name;
    }
}

TEST_F(ElmTypes, StylesDefined)
{
    EXPECT_TRUE(comSymb_isTextStyleDefined(textFeature(3, true, "STD", 0).get()));
    // Type 7 can have a text style and, as the table below shows, a dimension style too. Type 3
    // takes just the first and type 6 just the second.
    EXPECT_TRUE(comSymb_isTextStyleDefined(textFeature(7, true, "STD", 0).get()));
    EXPECT_FALSE(comSymb_isTextStyleDefined(textFeature(3, true, "None", 0).get()));
    EXPECT_FALSE(comSymb_isTextStyleDefined(textFeature(3, false, "STD", 0).get()));
    EXPECT_FALSE(comSymb_isTextStyleDefined(textFeature(6, true, "STD", 0).get()));
    EXPECT_FALSE(comSymb_isTextStyleDefined(nullptr));

    struct Case { int type; bool on; const char* style; bool defined; };
    // The name for no style is compared without regard to case.
    const Case cases[] = {
        {6, true, "ISO", true},          {7, true, "ISO", true},          {3, true, "ISO", false},
        {6, false, "ISO", false},        {6, true, "Style (none)", false}, {6, true, "STYLE (NONE)", false},
        {6, true, "None", true},         /* only "Style (none)" means no dimension style */
    };
    for (const Case& c : cases)
    {
        // The text style is left off, so the answer can come from the dimension style alone.
        auto d = textFeature(c.type, false, "", 0);
        d->checks.iDimStyle = c.on;
        std::strcpy(d->required.cDimStyleA, c.style);
        EXPECT_EQ(c.defined, comSymb_isDimStyleDefined(d.get())) << c.type << " " << c.style;
    }
    EXPECT_FALSE(comSymb_isDimStyleDefined(nullptr));
}

/* ---- drawing scale ---- */

std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> sizes()
{
    // The sizes differ from one another, so a value scaled from the wrong field gives a wrong
    // number. The scale modes stay 0 unless a test sets them.
    auto r = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    std::memset(r.get(), 0, sizeof *r);
    r->dTextWidth = 2;
    r->dTextHeight = 3;
    r->dDimTextHeight = 4;
    r->dDimTextWidth = 5;
    r->dDimStackOffset = 6;
    r->dLineSpacing = 7;
    r->iLineSpacingType = 0;
    r->scale = {1, 2, 3};
    r->dLineStyleScale = 8;
    return r;
}

TEST_F(ElmTypes, DrawingScaleAppliedToSizes)
{
    auto r = sizes();
    r->iCellScaleMode = 0;
    r->iLineStyleScaleByDrawingScale = 1;
    // The first flag chooses multiplying over dividing. The result tells whether the cell scale
    // was changed, which mode 0 allows.
    EXPECT_TRUE(qxSymb_applyDrawingScale(r.get(), 10, true, false, false));
    EXPECT_DOUBLE_EQ(20, r->dTextWidth);
    EXPECT_DOUBLE_EQ(30, r->dTextHeight);
    EXPECT_DOUBLE_EQ(40, r->dDimTextHeight);
    EXPECT_DOUBLE_EQ(50, r->dDimTextWidth);
    EXPECT_DOUBLE_EQ(60, r->dDimStackOffset);
    EXPECT_DOUBLE_EQ(70, r->dLineSpacing);
    EXPECT_DOUBLE_EQ(10, r->scale.x);
    EXPECT_DOUBLE_EQ(30, r->scale.z);
    EXPECT_DOUBLE_EQ(80, r->dLineStyleScale);

    /* divided back */
    EXPECT_TRUE(qxSymb_applyDrawingScale(r.get(), 10, false, false, false));
    EXPECT_DOUBLE_EQ(2, r->dTextWidth);
    EXPECT_DOUBLE_EQ(2, r->scale.y);
    EXPECT_DOUBLE_EQ(8, r->dLineStyleScale);
}

TEST_F(ElmTypes, DrawingScaleEdges)
{
    /* a scale of 0 counts as 1: nothing changes */
    auto r = sizes();
    auto before = sizes();
    // Mode 1 keeps the cell scale fixed, hence the false result. It is set in both records so that
    // they can be compared byte for byte.
    r->iCellScaleMode = before->iCellScaleMode = 1;
    EXPECT_FALSE(qxSymb_applyDrawingScale(r.get(), 0, false, false, false));
    EXPECT_EQ(0, std::memcmp(r.get(), before.get(), sizeof *r));

    /* "at least" line spacing is never scaled */
    r->iLineSpacingType = 3;
    // The text width goes from 2 to 8 while the line spacing stays 7, so the type holds back that
    // one field and not the whole call.
    qxSymb_applyDrawingScale(r.get(), 4, true, false, false);
    EXPECT_DOUBLE_EQ(7, r->dLineSpacing);
    EXPECT_DOUBLE_EQ(8, r->dTextWidth);
    EXPECT_FALSE(qxSymb_applyDrawingScale(nullptr, 4, true, false, false));
}

TEST_F(ElmTypes, CellScaleModes)
{
    struct Mode { Int32 mode; bool annotation, scaled; };
    // Mode 0 scales with or without annotation, mode 1 in neither case, and mode 2 just for
    // annotation cells.
    const Mode modes[] = {
        {0, false, true}, {0, true, true}, {1, false, false}, {1, true, false}, {2, false, false}, {2, true, true},
    };
    for (const Mode& m : modes)
    {
        auto checked = sizes(), drafted = sizes();
        // The mode under test goes in one field and 1, which doesn't scale, in the other. Reading
        // the wrong field then gives false where a row expects true.
        checked->iCellScaleMode = m.mode;
        checked->iDraftScaleMode = 1;
        drafted->iCellScaleMode = 1;
        drafted->iDraftScaleMode = m.mode;
        EXPECT_EQ(m.scaled, comSymb_checkScaleCellByDrawingScale(checked.get(), m.annotation)) << m.mode;
        EXPECT_EQ(m.scaled, comSymb_draftScaleCellByDrawingScale(drafted.get(), m.annotation)) << m.mode;
        // This record has drafting mode 1, so the answer is false in every row whatever its
        // checking mode is.
        EXPECT_FALSE(comSymb_draftScaleCellByDrawingScale(checked.get(), m.annotation));

        /* drafting reads the drafting mode, checking the checking mode */
        EXPECT_EQ(m.scaled, qxSymb_applyDrawingScale(checked.get(), 2, true, m.annotation, false));
        EXPECT_EQ(m.scaled, qxSymb_applyDrawingScale(drafted.get(), 2, true, m.annotation, true));
        // With a factor of 2, x goes from 1 to 2 and z from 3 to 6; otherwise they stay 1 and 3.
        EXPECT_DOUBLE_EQ(m.scaled ? 2 : 1, checked->scale.x);
        EXPECT_DOUBLE_EQ(m.scaled ? 6 : 3, drafted->scale.z);
    }
    EXPECT_FALSE(comSymb_checkScaleCellByDrawingScale(nullptr, true));
    EXPECT_FALSE(comSymb_draftScaleCellByDrawingScale(nullptr, true));
}

TEST_F(ElmTypes, ActiveScaleAndTolerance)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    ds.UseScale = false;
    ds.ActiveScale = 50;
    ds.MultiScale = 0;
    std::strcpy(ds.MultiScales, "100,200");
    double scale = 0;
    // Both outputs start with other values, to show that the call overwrites them. With UseScale
    // off the scale is 1 although ActiveScale is 50, and the list is null.
    const wchar_t* multi = L"x";
    comSymb_getActiveScale(&scale, &multi);
    EXPECT_DOUBLE_EQ(1.0, scale);
    EXPECT_EQ(nullptr, multi);

    ds.UseScale = true;
    ds.MultiScale = 1;
    comSymb_getActiveScale(&scale, &multi);
    EXPECT_DOUBLE_EQ(50, scale);
    ASSERT_NE(nullptr, multi);
    // The setting is stored as narrow text and handed out as wide text.
    EXPECT_STREQ(L"100,200", multi);
    // Either output may be null.
    comSymb_getActiveScale(nullptr, nullptr);

    gSettings.config.dMaxErrorUors = 2.5;
    EXPECT_DOUBLE_EQ(2.5, comSymb_getGlobalErrorUors());
}

/* ---- active angle ---- */

TEST_F(ElmTypes, ActiveAngleFromThreeRotations)
{
    struct Case { double x, y, z; DPoint3d end; };
    // end is the point (100, 0, 0) after the rotations. 90 about y turns it to -z, 90 about x
    // leaves it on its own axis, and 45 about z gives 100 / sqrt(2), about 70.71, in x and y.
    const Case cases[] = {
        {0, 0, 90, {0, 100, 0}},
        {0, 0, 0, {100, 0, 0}},
        {0, 90, 0, {0, 0, -100}},
        {90, 0, 0, {100, 0, 0}},
        {0, 0, 45, {100 / std::sqrt(2.0), 100 / std::sqrt(2.0), 0}},
    };
    for (const Case& c : cases)
    {
        // The recorded input builds up across calls, so it is emptied for each case to keep the
        // counts of one key-in and two points exact.
        hostTesting::clearKeyins();
        hostTesting::clearDataPoints();
        comSymb_setActiveAngle3D(c.x, c.y, c.z);
        ASSERT_EQ(1u, hostTesting::keyins().size());
        EXPECT_EQ(L"active angle pt2", hostTesting::keyins()[0].keyin);
        const auto& points = hostTesting::dataPoints();
        ASSERT_EQ(2u, points.size());
        // The key-in starts the command that takes the points, so both have to be sent after it.
        for (const auto& p : points)
            EXPECT_EQ(1u, p.keyinsBefore) << "points follow the key-in";
        // The first point is the origin, which makes the second one the direction itself.
        EXPECT_NEAR(0, points[0].point.x, 1e-9);
        EXPECT_NEAR(0, points[0].point.y, 1e-9);
        EXPECT_NEAR(0, points[0].point.z, 1e-9);
        EXPECT_NEAR(c.end.x, points[1].point.x, 1e-9) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(c.end.y, points[1].point.y, 1e-9) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(c.end.z, points[1].point.z, 1e-9) << c.x << "," << c.y << "," << c.z;
    }
    // Empties the records again, so later tests don't find this input.
    hostTesting::clearKeyins();
    hostTesting::clearDataPoints();
}

} // namespace
