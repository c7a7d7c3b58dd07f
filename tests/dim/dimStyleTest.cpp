// Dimension styles: the typed getters over the host's property store, masks, template
// flags and distances, styles through a saved file and the text form, and the font of a
// dimension from its style, its own parameters and its first segment.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "host/testingDim.h"
#include "host/test_dgn_fixture.h"
#include "mdlElmdscr.h"
#include "qxDim.h"
#include "qxDimStyle.h"

namespace {

using dgntest::DgnFixture;

/* ---- the getters without a style, and their outputs ---- */

TEST(DimStyleGetters, EveryGetterWithoutAStyleGivesErrorAndLeavesItsOutput)
{
    // Each field starts with a value that would show a write by its getter. Getters of the same
    // output type share a field, which is enough because no field may change at all.
    struct Out
    {
        UInt8 a = 7; bool b = true; UInt16 c = 7; UInt32 u = 7; double d = 7; Int32 i = 7; MSWChar s[8] = L"keep";
    } out;
    // Each call asks for a property of the getter's own kind, so the null style is the only thing
    // wrong with it. The lambdas take out by reference, and its values are compared once, after
    // the last call.
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"accuracy", [&] { return qxDimStyle_getAccuracyProp(nullptr, &out.a, DIMSTYLE_PROP_Value_Accuracy_ACCURACY); }},
        {"boolint", [&] { return qxDimStyle_getBoolIntProp(nullptr, &out.b, DIMSTYLE_PROP_Text_Box_BOOLINT); }},
        {"char", [&] { return qxDimStyle_getCharProp(nullptr, &out.c, DIMSTYLE_PROP_Terminator_ArrowChar_CHAR); }},
        {"color", [&] { return qxDimStyle_getColorProp(nullptr, &out.u, DIMSTYLE_PROP_Text_Color_COLOR); }},
        {"distance", [&] { return qxDimStyle_getDistanceProp(nullptr, &out.d, nullptr, DIMSTYLE_PROP_Text_Height_DISTANCE); }},
        {"double", [&] { return qxDimStyle_getDoubleProp(nullptr, &out.d, DIMSTYLE_PROP_Terminator_Width_DOUBLE); }},
        {"font", [&] { return qxDimStyle_getFontProp(nullptr, &out.u, DIMSTYLE_PROP_General_Font_FONT); }},
        {"integer", [&] { return qxDimStyle_getIntegerProp(nullptr, &out.i, DIMSTYLE_PROP_Text_Location_INTEGER); }},
        {"level", [&] { return qxDimStyle_getLevelProp(nullptr, &out.u, DIMSTYLE_PROP_Placement_Level_LEVEL); }},
        {"linestyle", [&] { return qxDimStyle_getLineStyleProp(nullptr, &out.i, DIMSTYLE_PROP_General_LineStyle_LINESTYLE); }},
        {"mswchar", [&] { return qxDimStyle_getMSWCharProp(nullptr, out.s, 7, DIMSTYLE_PROP_General_DimStyleName_MSWCHAR); }},
        {"templateflag", [&] { return qxDimStyle_getTemplateFlagProp(nullptr, &out.c, DimensionType::SizeArrow,
                                                                     DIMSTYLE_PROP_Terminator_First_TEMPLATEFLAG); }},
        {"weight", [&] { return qxDimStyle_getWeightProp(nullptr, &out.u, DIMSTYLE_PROP_Text_Weight_WEIGHT); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(QX_ERROR, call()) << name;
    EXPECT_EQ(7, out.a);
    EXPECT_TRUE(out.b);
    EXPECT_EQ(7, out.c);
    EXPECT_EQ(7u, out.u);
    EXPECT_EQ(7.0, out.d);
    EXPECT_EQ(7, out.i);
    EXPECT_STREQ(L"keep", out.s);

    // the five getters that check their output as well
    DimensionStylePtr style = DimensionStyle::Create(L"Any", nullptr);
    // The style holds an accuracy, so the getter has a value to give and refuses only for want of
    // an output.
    style->SetAccuracyProp(3, DIMSTYLE_PROP_Value_Accuracy_ACCURACY);
    EXPECT_EQ(QX_ERROR, qxDimStyle_getAccuracyProp(style.get(), nullptr, DIMSTYLE_PROP_Value_Accuracy_ACCURACY));
    EXPECT_EQ(QX_ERROR, qxDimStyle_getBoolIntProp(style.get(), nullptr, DIMSTYLE_PROP_Text_Box_BOOLINT));
    EXPECT_EQ(QX_ERROR, qxDimStyle_getDistanceProp(style.get(), nullptr, nullptr, DIMSTYLE_PROP_Text_Height_DISTANCE));
    EXPECT_EQ(QX_ERROR, qxDimStyle_getDoubleProp(style.get(), nullptr, DIMSTYLE_PROP_Terminator_Width_DOUBLE));
    EXPECT_EQ(QX_ERROR, qxDimStyle_getIntegerProp(style.get(), nullptr, DIMSTYLE_PROP_Text_Location_INTEGER));
}

// The count passed to the getter leaves out the terminator, so a buffer needs one place more than
// the count.
TEST(DimStyleGetters, WideTextIsCutToTheCountAndAFailureLeavesTheBuffer)
{
    DimensionStylePtr style = DimensionStyle::Create(L"Long", nullptr);
    std::wstring description;
    // 300 characters, longer than the 255 read back. The letters run through the alphabet so that
    // a shifted copy would differ.
    for (int i = 0; i < 300; ++i)
        description.push_back(wchar_t(L'a' + i % 26));
    ASSERT_EQ(SUCCESS, style->SetStringProp(description.c_str(), DIMSTYLE_PROP_General_DimStyleDescription_MSWCHAR));

    // Filled with # so that untouched places can be told apart. The characters go to 0 to 254 and
    // the terminator to 255, which leaves 256 as the first place that must keep its #.
    std::vector<MSWChar> buffer(400, L'#');
    EXPECT_EQ(QX_SUCCESS, qxDimStyle_getMSWCharProp(style.get(), buffer.data(), 255,
                                                   DIMSTYLE_PROP_General_DimStyleDescription_MSWCHAR));
    EXPECT_EQ(description.substr(0, 255), std::wstring(buffer.data()));
    EXPECT_EQ(L'#', buffer[256]);   // nothing written past the terminator

    MSWChar name[16];
    EXPECT_EQ(QX_SUCCESS, qxDimStyle_getMSWCharProp(style.get(), name, 15, DIMSTYLE_PROP_General_DimStyleName_MSWCHAR));
    EXPECT_STREQ(L"Long", name);

    MSWChar kept[8] = L"kept";
    // Two different reasons to fail: the prefix cell name is a text that was not set, and the text
    // height is a distance, not a text.
    EXPECT_NE(QX_SUCCESS, qxDimStyle_getMSWCharProp(style.get(), kept, 7, DIMSTYLE_PROP_Symbol_PrefixCellName_MSWCHAR));
    EXPECT_NE(QX_SUCCESS, qxDimStyle_getMSWCharProp(style.get(), kept, 7, DIMSTYLE_PROP_Text_Height_DISTANCE));
    EXPECT_STREQ(L"kept", kept);
}

TEST(DimStyleGetters, PropertyBitIsReadOnlyWithAMaskAndAnOutput)
{
    DimStylePropMaskPtr mask = DimStylePropMask::CreatePropMask();
    ASSERT_EQ(SUCCESS, mask->SetPropertyBit(DIMSTYLE_PROP_BallAndChain_IsActive_BOOLINT, true));
    EXPECT_NE(SUCCESS, mask->SetPropertyBit(DimStyleProp(999), true));   // no such property

    // Both starting values are tried, because a getter that wrote a fixed true or false on refusal
    // would go unnoticed with one of them.
    for (bool start : {true, false})
    {
        bool bit = start;
        EXPECT_EQ(QX_ERROR, qxDimStylePropMask_getPropertyBit(nullptr, DIMSTYLE_PROP_BallAndChain_IsActive_BOOLINT, &bit));
        EXPECT_EQ(start, bit);
    }
    EXPECT_EQ(QX_ERROR, qxDimStylePropMask_getPropertyBit(mask.get(), DIMSTYLE_PROP_BallAndChain_IsActive_BOOLINT, nullptr));

    bool bit = false;
    qxDimStylePropMask_getPropertyBit(mask.get(), DIMSTYLE_PROP_BallAndChain_IsActive_BOOLINT, &bit);
    EXPECT_TRUE(bit);
    // bit is still true from the read before, so the false has to be written by the getter.
    qxDimStylePropMask_getPropertyBit(mask.get(), DIMSTYLE_PROP_BallAndChain_ShowTextLeader_BOOLINT, &bit);
    EXPECT_FALSE(bit);
}

/* ---- the store ---- */

/* One property of each kind, with a value no getter starts with. */
struct KindCase
{
    DimStyleProp prop;
    // Stores a fixed value under prop in the style given and returns the host's status. The lambda
    // names the property again, and the two must agree.
    std::function<StatusInt(DimensionStyle&)> set;
};

// The order matters: the arrays of expected letters in the store test and in expectEachKind are
// matched to this list by index. A new kind needs an entry here, its letter at the same place in
// both arrays and a getter call in readAll.
std::vector<KindCase> oneOfEachKind()
{
    // Several values would suffer in a store that is too narrow or drops the sign: -5 and -3 are
    // negative, 0x84 has the top bit of its byte set, 0x2205 needs two bytes and the character
    // 1F600 more than 16 bits.
    return {
        {DIMSTYLE_PROP_Text_Box_BOOLINT, [](DimensionStyle& s) { return s.SetBooleanProp(true, DIMSTYLE_PROP_Text_Box_BOOLINT); }},
        {DIMSTYLE_PROP_Text_Location_INTEGER, [](DimensionStyle& s) { return s.SetIntegerProp(-5, DIMSTYLE_PROP_Text_Location_INTEGER); }},
        {DIMSTYLE_PROP_Terminator_Width_DOUBLE, [](DimensionStyle& s) { return s.SetDoubleProp(2.5, DIMSTYLE_PROP_Terminator_Width_DOUBLE); }},
        {DIMSTYLE_PROP_Text_Height_DISTANCE, [](DimensionStyle& s) { return s.SetDistanceProp(3000, DIMSTYLE_PROP_Text_Height_DISTANCE, nullptr); }},
        {DIMSTYLE_PROP_Text_Color_COLOR, [](DimensionStyle& s) { return s.SetColorProp(0x01020304, DIMSTYLE_PROP_Text_Color_COLOR); }},
        {DIMSTYLE_PROP_General_Font_FONT, [](DimensionStyle& s) { return s.SetFontProp(42, DIMSTYLE_PROP_General_Font_FONT); }},
        {DIMSTYLE_PROP_Text_Weight_WEIGHT, [](DimensionStyle& s) { return s.SetWeightProp(9, DIMSTYLE_PROP_Text_Weight_WEIGHT); }},
        {DIMSTYLE_PROP_General_LineStyle_LINESTYLE, [](DimensionStyle& s) { return s.SetLineStyleProp(-3, DIMSTYLE_PROP_General_LineStyle_LINESTYLE); }},
        {DIMSTYLE_PROP_Terminator_ArrowChar_CHAR, [](DimensionStyle& s) { return s.SetCharProp(0x2205, DIMSTYLE_PROP_Terminator_ArrowChar_CHAR); }},
        {DIMSTYLE_PROP_Terminator_First_TEMPLATEFLAG,
         [](DimensionStyle& s) { return s.SetTemplateFlagProp(6, DimensionType::SizeArrow, DIMSTYLE_PROP_Terminator_First_TEMPLATEFLAG); }},
        {DIMSTYLE_PROP_Value_Accuracy_ACCURACY, [](DimensionStyle& s) { return s.SetAccuracyProp(0x84, DIMSTYLE_PROP_Value_Accuracy_ACCURACY); }},
        {DIMSTYLE_PROP_Symbol_PrefixCellName_MSWCHAR, [](DimensionStyle& s) { return s.SetStringProp(L"Arrow\x1F600", DIMSTYLE_PROP_Symbol_PrefixCellName_MSWCHAR); }},
        {DIMSTYLE_PROP_Placement_Level_LEVEL, [](DimensionStyle& s) { return s.SetLevelProp(70, DIMSTYLE_PROP_Placement_Level_LEVEL); }},
    };
}

/* Reads prop through every typed getter: the status of each, "" where it refused. Outputs
   that changed on a refusal are reported. */
std::string readAll(const DimensionStyle& s, DimStyleProp prop, std::string* touched)
{
    bool b = false; Int32 i = 99; double d = 99; UInt32 u = 99; UInt16 c = 99; UInt8 a = 99; MSWChar w[32] = L"-";
    std::string ok;
    // Builds the result: one letter for each getter that succeeds, in the order of the calls. A
    // held property of one kind gives a single letter, D for a distance, and a property not held
    // gives an empty string.
    auto note = [&](const char* name, int st, bool changed) {
        if (st == QX_SUCCESS)
            ok += name;
        else if (changed)
            *touched += name;
    };
    note("b", qxDimStyle_getBoolIntProp(&s, &b, prop), b);
    note("i", qxDimStyle_getIntegerProp(&s, &i, prop), i != 99);
    note("d", qxDimStyle_getDoubleProp(&s, &d, prop), d != 99);
    // Getters share variables, so one that may hold a value from a successful read goes back to 99
    // first. Otherwise the 2.5 read as a double would count as an output changed by the distance
    // getter's refusal.
    d = 99;
    note("D", qxDimStyle_getDistanceProp(&s, &d, nullptr, prop), d != 99);
    u = 99;
    note("c", qxDimStyle_getColorProp(&s, &u, prop), u != 99);
    u = 99;
    note("f", qxDimStyle_getFontProp(&s, &u, prop), u != 99);
    u = 99;
    note("w", qxDimStyle_getWeightProp(&s, &u, prop), u != 99);
    i = 99;
    note("l", qxDimStyle_getLineStyleProp(&s, &i, prop), i != 99);
    note("h", qxDimStyle_getCharProp(&s, &c, prop), c != 99);
    c = 99;
    note("t", qxDimStyle_getTemplateFlagProp(&s, &c, DimensionType::SizeArrow, prop), c != 99);
    note("a", qxDimStyle_getAccuracyProp(&s, &a, prop), a != 99);
    note("s", qxDimStyle_getMSWCharProp(&s, w, 31, prop), w[0] != L'-');
    u = 99;
    note("v", qxDimStyle_getLevelProp(&s, &u, prop), u != 99);
    return ok;
}

// Each property is tried twice: before it is set, when all thirteen getters must refuse, and
// after, when the result must be its own letter alone, which means that the other twelve refused.
TEST(DimStyleStore, EachPropertyIsReadOnlyByItsOwnKind)
{
    DimensionStylePtr style = DimensionStyle::Create(L"Kinds", nullptr);
    const char* expected[] = {"b", "i", "d", "D", "c", "f", "w", "l", "h", "t", "a", "s", "v"};
    std::vector<KindCase> cases = oneOfEachKind();
    std::string touched;
    for (size_t k = 0; k < cases.size(); ++k)
    {
        EXPECT_EQ("", readAll(*style, cases[k].prop, &touched)) << cases[k].prop << " not held yet";
        ASSERT_EQ(SUCCESS, cases[k].set(*style)) << cases[k].prop;
        EXPECT_EQ(expected[k], readAll(*style, cases[k].prop, &touched)) << cases[k].prop;
    }
    EXPECT_EQ("", touched);
    // a setter of another kind stores nothing
    EXPECT_NE(SUCCESS, style->SetIntegerProp(1, DIMSTYLE_PROP_Text_Box_BOOLINT));
    // The first case in the loop set the box to true. Starting from false, the true read here
    // shows that the refused integer did not replace it.
    bool box = false;
    EXPECT_EQ(QX_SUCCESS, qxDimStyle_getBoolIntProp(style.get(), &box, DIMSTYLE_PROP_Text_Box_BOOLINT));
    EXPECT_TRUE(box);
}

TEST(DimStyleStore, TemplateFlagsAreKeptPerDimensionType)
{
    DimensionStylePtr style = DimensionStyle::Create(L"Flags", nullptr);
    const DimStyleProp first = DIMSTYLE_PROP_Terminator_First_TEMPLATEFLAG;
    ASSERT_EQ(SUCCESS, style->SetTemplateFlagProp(1, DimensionType::SizeArrow, first));
    ASSERT_EQ(SUCCESS, style->SetTemplateFlagProp(3, DimensionType::Radius, first));
    EXPECT_NE(SUCCESS, style->SetTemplateFlagProp(1, DimensionType::None, first));

    // The two refusals are told apart: NotHeld for a type that can have a flag but has none
    // stored, BadKind for a type that the setter refuses as well. 77 is the starting value of
    // flag, so a refusal must leave the output alone.
    struct Case { DimensionType type; int status; UInt16 value; } cases[] = {
        {DimensionType::SizeArrow, QX_SUCCESS, 1},
        {DimensionType::Radius, QX_SUCCESS, 3},
        {DimensionType::SizeStroke, DIMSTYLE_STATUS_NotHeld, 77},   // another type keeps its own
        {DimensionType::None, DIMSTYLE_STATUS_BadKind, 77},
    };
    for (const Case& c : cases)
    {
        UInt16 flag = 77;
        EXPECT_EQ(c.status, qxDimStyle_getTemplateFlagProp(style.get(), &flag, c.type, first)) << int(c.type);
        EXPECT_EQ(c.value, flag) << int(c.type);
    }
}

// Adds two fonts to the fixture's design file and gives helpers for dimensions and named styles.
// The font tests rely on the font numbers 3 and 7 and on no other number being in the table.
class DimStyleFile : public DgnFixture
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        // The byte stored with font 3 is what makes it come back as TrueType; font 7 has no data
        // and its type reads None.
        const UInt8 trueType = 2;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 3, L"Engineering", &trueType, 1));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 7, L"Monospace", nullptr, 0));
    }

    /* a linear dimension of the active model with its named style */
    MSElement dimension(UInt32 styleId, int points = 3)
    {
        MSElement el;
        // The points lie 1000 apart on the x axis. Three points give two segments, 0 and 1; a
        // single point gives none.
        std::vector<DPoint3d> pts;
        for (int i = 0; i < points; ++i)
            pts.push_back({1000.0 * i, 0, 0});
        // The style number is passed in two halves, low half first: 0x10063 goes in as 0x63 and 1.
        // EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_EQ(SUCCESS, mdlDim_create(&el, nullptr, int(DimensionType::SizeArrow), UInt16(styleId),
                                         UInt16(styleId >> 16), pts.data(), points));
        return el;
    }

    DimensionStylePtr addStyle(const MSWChar* name, std::function<void(DimensionStyle&)> fill)
    {
        // The properties are filled in before Add, so the table entry already holds them. Add
        // fails for a name that is taken, so each style in a test needs its own.
        DimensionStylePtr s = DimensionStyle::Create(name, file);
        fill(*s);
        EXPECT_EQ(SUCCESS, s->Add());
        return s;
    }
};

TEST_F(DimStyleFile, DistancesAreHeldInMasterUnitsAndGivenInEachModelsUnits)
{
    ModelInfo info;
    // The 2D model gets 1 x 100 = 100 units to the master unit while the 3D model keeps 10000, so
    // one stored height has to come out as two numbers. Reading the info first leaves its other
    // fields as they were.
    ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, model2d));
    info.uorPerSub = 1;
    info.subPerMaster = 100;
    ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(model2d, &info));
    DgnModelP fine = mdlModelRef_getDgnModel(model3d), coarse = mdlModelRef_getDgnModel(model2d);
    ASSERT_EQ(10000.0, mdlModelRef_getUorPerMaster(model3d));

    DimensionStylePtr style = DimensionStyle::Create(L"Sizes", file);
    // 2500 / 10000 = 0.25 is what the style holds. The coarse model reads 0.25 x 100 = 25, the
    // fine one 2500 again, and a null model 2500 as well.
    ASSERT_EQ(SUCCESS, style->SetDistanceProp(2500, DIMSTYLE_PROP_Text_Height_DISTANCE, fine));   // 0.25 master units
    struct Case { DgnModelP model; double expected; } cases[] = {{fine, 2500}, {coarse, 25}, {nullptr, 2500}};
    for (const Case& c : cases)
    {
        double h = 0;
        EXPECT_EQ(QX_SUCCESS, qxDimStyle_getDistanceProp(style.get(), &h, c.model, DIMSTYLE_PROP_Text_Height_DISTANCE));
        EXPECT_DOUBLE_EQ(c.expected, h);
    }
    // a double is no distance: the same value in every model
    style->SetDoubleProp(0.25, DIMSTYLE_PROP_Terminator_Height_DOUBLE);
    double t = 0;
    EXPECT_EQ(QX_SUCCESS, qxDimStyle_getDoubleProp(style.get(), &t, DIMSTYLE_PROP_Terminator_Height_DOUBLE));
    EXPECT_EQ(0.25, t);
}

/* every value of oneOfEachKind() back, read in the model given */
void expectEachKind(const DimensionStyle& s)
{
    std::string touched;
    const char* expected[] = {"b", "i", "d", "D", "c", "f", "w", "l", "h", "t", "a", "s", "v"};
    std::vector<KindCase> cases = oneOfEachKind();
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(expected[k], readAll(s, cases[k].prop, &touched)) << cases[k].prop;
    // The numbers start at 0, which is none of the stored values, so a failed read shows as a
    // wrong value and the statuses need no check of their own.
    Int32 i = 0; double d = 0; UInt32 u = 0; UInt16 c = 0; UInt8 a = 0; MSWChar w[16];
    qxDimStyle_getIntegerProp(&s, &i, DIMSTYLE_PROP_Text_Location_INTEGER);
    EXPECT_EQ(-5, i);
    // The height was set with a null model and is read with one, so the same scale applies both
    // ways and 3000 comes back.
    qxDimStyle_getDistanceProp(&s, &d, nullptr, DIMSTYLE_PROP_Text_Height_DISTANCE);
    EXPECT_DOUBLE_EQ(3000, d);
    qxDimStyle_getColorProp(&s, &u, DIMSTYLE_PROP_Text_Color_COLOR);
    EXPECT_EQ(0x01020304u, u);
    qxDimStyle_getCharProp(&s, &c, DIMSTYLE_PROP_Terminator_ArrowChar_CHAR);
    EXPECT_EQ(0x2205, c);
    qxDimStyle_getAccuracyProp(&s, &a, DIMSTYLE_PROP_Value_Accuracy_ACCURACY);
    EXPECT_EQ(0x84, a);
    qxDimStyle_getMSWCharProp(&s, w, 15, DIMSTYLE_PROP_Symbol_PrefixCellName_MSWCHAR);
    EXPECT_STREQ(L"Arrow\x1F600", w);
    // The name is not part of the list, so the caller has to create the style as Kinds.
    qxDimStyle_getMSWCharProp(&s, w, 15, DIMSTYLE_PROP_General_DimStyleName_MSWCHAR);
    EXPECT_STREQ(L"Kinds", w);
}

TEST_F(DimStyleFile, AStyleComesBackFromASavedFileAndFromTheTextForm)
{
    // The setters' statuses are dropped here; a value that was not stored shows up in
    // expectEachKind.
    DimensionStylePtr style = addStyle(L"Kinds", [](DimensionStyle& s) {
        for (const KindCase& k : oneOfEachKind())
            k.set(s);
    });
    EXPECT_EQ(MDLERR_FILEEXISTS, DimensionStyle::Create(L"KINDS", file)->Add());   // names ignore case
    // Saving and closing before the file is opened again means the style has to come from the
    // disk, not from the memory of the first session.
    ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    mdlSystem_closeDesignFile();

    DgnFileP reopened = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_open(&reopened, path.c_str(), false));
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(reopened, 0));
    DimensionStylePtr back = DimensionStyle::GetByName(L"kinds", reopened);
    ASSERT_TRUE(back);
    EXPECT_EQ(style->GetID(), back->GetID());
    expectEachKind(*back);

    std::string error;
    // The second way goes on from the reopened file: drawing, text, new drawing. The style has
    // then passed through both stored forms before the last check, and its number must have
    // survived, as it is looked up by it.
    const std::string text = (dir / "drawing.dgn.txt").string();
    ASSERT_EQ(SUCCESS, hostTesting::writeDgnText(reopened, text, &error)) << error;
    DgnFileP fromText = nullptr;
    ASSERT_EQ(SUCCESS, hostTesting::readDgnText(&fromText, text, dgntest::wide(dir / "again.dgn"), &error)) << error;
    DimensionStylePtr again = DimensionStyle::GetByID(style->GetID(), fromText);
    ASSERT_TRUE(again);
    expectEachKind(*again);
    mdlDgnFileObj_free(&fromText);
}

TEST_F(DimStyleFile, StoredBytesThatCannotBeReadGiveNoStyle)
{
    const UInt8 futureVersion[] = {2, 0, 0, 0};
    const UInt8 cutShort[] = {1, 0, 1, 0, 0x33, 0x03, DIMSTYLE_KIND_FONT, 1, 2};
    const UInt8 wrongKind[] = {1, 0, 1, 0, 0x33, 0x03, DIMSTYLE_KIND_COLOR, 1, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_DimStyle, 1, L"Future", futureVersion, 4));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_DimStyle, 2, L"Short", cutShort, sizeof cutShort));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_DimStyle, 3, L"Kind", wrongKind, sizeof wrongKind));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_DimStyle, 4, L"Bare", nullptr, 0));
    // GetByName gives a null pointer rather than a style with part of its properties.
    for (const MSWChar* name : {L"Future", L"Short", L"Kind"})
        EXPECT_FALSE(DimensionStyle::GetByName(name, file)) << name;
    DimensionStylePtr bare = DimensionStyle::GetByName(L"Bare", file);   // an entry without properties
    ASSERT_TRUE(bare);
    EXPECT_STREQ(L"Bare", bare->GetName());
}

/* ---- the font of a dimension ---- */

TEST_F(DimStyleFile, FontOfADimensionFromItsStyleItsOwnTextOrItsFirstSegment)
{
    // The style's font is looked for first, then that of the value text of segment 0. The three
    // styles cover a font in the table, font 55 that the table lacks, and no font at all.
    DimensionStylePtr withFont = addStyle(L"Lettered", [](DimensionStyle& s) {
        s.SetFontProp(3, DIMSTYLE_PROP_General_Font_FONT);
    });
    DimensionStylePtr unknownFont = addStyle(L"Unknown", [](DimensionStyle& s) {
        s.SetFontProp(55, DIMSTYLE_PROP_General_Font_FONT);
    });
    DimensionStylePtr plain = addStyle(L"Plain", [](DimensionStyle&) {});

    MSElement fromStyle = dimension(withFont->GetID());
    MSElement fromSegment = dimension(plain->GetID());
    // Only the last of these three texts counts. The first two are in font 3, so taking either of
    // them would give Engineering instead of Monospace.
    ASSERT_EQ(SUCCESS, hostTesting::addDimensionSegmentText(&fromSegment, 1, 5, 3, L"12.5"));   // not the first
    ASSERT_EQ(SUCCESS, hostTesting::addDimensionSegmentText(&fromSegment, 0, 4, 3, L"tol"));    // not the value
    ASSERT_EQ(SUCCESS, hostTesting::addDimensionSegmentText(&fromSegment, 0, 5, 7, L"10.0"));
    MSElement styleFirst = fromSegment;   // the style's font wins over the segment's
    // Bytes 104 to 107 hold the style number, low byte first. Replacing the lowest one is enough
    // as long as both numbers are the same above it.
    styleFirst.bytes[104] = UInt8(withFont->GetID());
    MSElement onePoint = dimension(plain->GetID(), 1);   // no segment
    ASSERT_EQ(SUCCESS, hostTesting::addDimensionSegmentText(&onePoint, 0, 5, 7, L"x"));
    MSElement noText = dimension(plain->GetID());
    MSElement missingFont = dimension(unknownFont->GetID());
    // The segment has a usable font, yet an error is expected: once the style names a font, one
    // missing from the table is not replaced by the segment's.
    ASSERT_EQ(SUCCESS, hostTesting::addDimensionSegmentText(&missingFont, 0, 5, 7, L"10.0"));
    MSElement line;
    DPoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
    mdlLine_create(&line, nullptr, pts);

    // The error cases expect - and -1, the values set before each call, so a refusal must leave
    // both outputs alone.
    struct Case { const char* what; const MSElement* el; int status; const MSWChar* name; int type; } cases[] = {
        {"style", &fromStyle, QX_SUCCESS, L"Engineering", int(DgnFontType::TrueType)},
        {"first segment", &fromSegment, QX_SUCCESS, L"Monospace", int(DgnFontType::None)},
        {"style over segment", &styleFirst, QX_SUCCESS, L"Engineering", int(DgnFontType::TrueType)},
        {"no segment", &onePoint, QX_ERROR, L"-", -1},
        {"no text", &noText, QX_ERROR, L"-", -1},
        {"font not in the file", &missingFont, QX_ERROR, L"-", -1},
        {"not a dimension", &line, QX_ERROR, L"-", -1},
    };
    for (const Case& c : cases)
    {
        MSWChar name[64] = L"-";
        int type = -1;
        EXPECT_EQ(c.status, qxDim_getFontNameAndType(c.el, model3d, name, &type)) << c.what;
        EXPECT_STREQ(c.name, name) << c.what;
        EXPECT_EQ(c.type, type) << c.what;
    }
    MSWChar name[64];
    EXPECT_EQ(QX_SUCCESS, qxDim_getFontNameAndType(&fromStyle, model3d, name, nullptr));   // the type is optional
    EXPECT_EQ(QX_ERROR, qxDim_getFontNameAndType(nullptr, model3d, name, nullptr));
}

TEST_F(DimStyleFile, SetFontGivesTheDimensionItsOwnFontAndLeavesTheNamedStyle)
{
    // The colour is there as a witness: setting the font must not lose the style's other
    // properties.
    DimensionStylePtr lettered = addStyle(L"Lettered", [](DimensionStyle& s) {
        s.SetFontProp(3, DIMSTYLE_PROP_General_Font_FONT);
        s.SetColorProp(4, DIMSTYLE_PROP_Text_Color_COLOR);
    });
    MSElement dim = dimension(lettered->GetID());
    ASSERT_EQ(SUCCESS, hostTesting::addDimensionSegmentText(&dim, 0, 5, 3, L"10.0"));
    const UInt32 before = mdlElement_size(&dim);

    EXPECT_EQ(QX_SUCCESS, qxDim_setFont(&dim, model3d, 7));
    MSWChar name[64];
    ASSERT_EQ(QX_SUCCESS, qxDim_getFontNameAndType(&dim, model3d, name, nullptr));
    EXPECT_STREQ(L"Monospace", name);
    EXPECT_EQ(before + 12, mdlElement_size(&dim));   // the text parameters now travel with it

    // The style as the dimension sees it: the named style with the dimension's own changes over
    // it.
    DimensionStylePtr own = DimensionHandler::GetFor(&dim)->GetDimensionStyle(&dim, model3d);
    ASSERT_TRUE(own);
    EXPECT_EQ(lettered->GetID(), own->GetID());   // still linked to its named style
    UInt32 colour = 0, font = 0;
    bool fontSwitch = false;
    EXPECT_EQ(QX_SUCCESS, qxDimStyle_getColorProp(own.get(), &colour, DIMSTYLE_PROP_Text_Color_COLOR));
    EXPECT_EQ(4u, colour);
    EXPECT_EQ(QX_SUCCESS, qxDimStyle_getBoolIntProp(own.get(), &fontSwitch, DIMSTYLE_PROP_Text_Font_BOOLINT));
    EXPECT_TRUE(fontSwitch);
    // Read afresh by name from the file's table, not from own, because this is the entry that
    // other dimensions would share.
    EXPECT_EQ(QX_SUCCESS, qxDimStyle_getFontProp(DimensionStyle::GetByName(L"Lettered", file).get(), &font,
                                                 DIMSTYLE_PROP_General_Font_FONT));
    EXPECT_EQ(3u, font);   // the table keeps its own

    EXPECT_EQ(QX_SUCCESS, qxDim_setFont(&dim, model3d, 3));   // a second change rewrites the parameters in place
    EXPECT_EQ(before + 12, mdlElement_size(&dim));
    ASSERT_EQ(QX_SUCCESS, qxDim_getFontNameAndType(&dim, model3d, name, nullptr));
    EXPECT_STREQ(L"Engineering", name);

    // The number needs both halves, 0x63 in the low one and 1 in the high one. With no such style
    // to start from, the font has to be found through the dimension's own parameters alone.
    MSElement orphan = dimension(0x10063);   // its named style is not in the table
    EXPECT_EQ(QX_SUCCESS, qxDim_setFont(&orphan, model3d, 7));
    EXPECT_EQ(0x63, orphan.bytes[104] | orphan.bytes[105] << 8);   // the link stays
    EXPECT_EQ(1, orphan.bytes[106] | orphan.bytes[107] << 8);
    ASSERT_EQ(QX_SUCCESS, qxDim_getFontNameAndType(&orphan, model3d, name, nullptr));
    EXPECT_STREQ(L"Monospace", name);

    MSElement line;
    DPoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
    mdlLine_create(&line, nullptr, pts);
    // A copy of the bytes, so that a refusal which had already changed part of the element would
    // show.
    std::vector<UInt8> lineBefore = dgntest::bytesOf(line);
    EXPECT_EQ(QX_ERROR, qxDim_setFont(&line, model3d, 7));
    EXPECT_EQ(lineBefore, dgntest::bytesOf(line));
}

} // namespace
