// Reading a feature's key-in text back into its settings: the statements it reads,
// the type derived from them, the user's own statements, and agreement with the builder.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "featureCreate.h"
#include "featureKeyinBuild.h"
#include "featureKeyinParse.h"
#include "featureKeyinPlace.h"
#include "host/test_dgn_fixture.h"
#include "mainSettings.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "qxFeature.h"

namespace keyinparsetest {

using Dialog = QXLIB_SYMBOLOGYDIALOG;

class KeyinParse : public dgntest::DgnFixture
{
protected:
    // Sets up what reading depends on: the unit scale and a level to look up. A fatal failure here
    // makes the framework skip the test body, so no test runs on a half-prepared drawing.
    void SetUp() override
    {
        DgnFixture::SetUp();
        gSettings.config.bCheckShapesAsLinear = 0;
        ModelInfo info;
        // The model's information is read, changed and written back whole, so the fields not named
        // here keep their values. 1000 * 1 gives 1000 units to a master unit.
        ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, mdlModelRef_getActive()));
        info.uorPerSub = 1000;
        info.subPerMaster = 1;
        ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(mdlModelRef_getActive(), &info));
        LevelId id;
        // The level's code, 10, matters as well as its name: "lv=10" is later expected to read as
        // WALLS.
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"WALLS", 10, &id));
    }
    void TearDown() override
    {
        gSettings.config.bCheckShapesAsLinear = 0;
        DgnFixture::TearDown();
    }
};

/* ---- the parser table ---- */

struct Options
{
    int            type = -1;   /* -1: derived */
    bool           shapesAsLinear = false;
    // Text replaced by decimalTo in the numbers before they are converted; null in both leaves the
    // numbers as written.
    const wchar_t* decimalFrom = nullptr;
    const wchar_t* decimalTo = nullptr;
};

// One text to read. The type comes from the options or is derived from the statements, and expect
// looks at the filled record.
struct Case
{
    const char*                        name;
    std::wstring                       text;
    Options                            options;
    std::function<void(const Dialog&)> expect;
    // Gives fields a starting value, so that the row can tell a field that was set to 0 or left
    // alone from one that was 0 from the start.
    std::function<void(Dialog&)>       before = nullptr;
};

// The test framework finds this by argument lookup and prints the row's name; otherwise it would
// dump the bytes of the record.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Builds the name for the overlong row: "ac=", 597 times A and a B make 601 characters. As 511 are
// read, 508 letters remain for the name and the B is lost.
std::wstring repeat(wchar_t c, size_t n) { return std::wstring(n, c); }

const Case kCases[] = {
    {"dimension style and placement derive a dimension", L"dimstyle active STD;dimcreate linear size", {},
     [](const Dialog& d) {
         // No type is given, so the two statements decide it. A placement found in the type's
         // table is stored as its number, 10, and cPlaceCommandA stays empty.
         EXPECT_EQ(QXFEATURE_TYPE_Dimension, d.iType);
         EXPECT_EQ(1, d.checks.iDimStyle);
         EXPECT_STREQ("STD", d.required.cDimStyleA);
         EXPECT_EQ(10, d.biDimPlaceCommand);
         EXPECT_STREQ("", d.cPlaceCommandA);
     }},
    {"an unknown statement is a command's placement", L"my own thing;\n", {},
     [](const Dialog& d) {
         // Text that matches no statement makes a command feature and is kept word for word,
         // without its separator.
         EXPECT_EQ(QXFEATURE_TYPE_Command, d.iType);
         EXPECT_STREQ("my own thing", d.cPlaceCommandA);
     }},
    {"a later cell placement wins over the active cell's", L"ac=DOOR;place cell relative", {},
     [](const Dialog& d) {
         // The type comes from ac=, and the placement that follows settles the flag. Masking with
         // both bits shows that "absolute" is not set beside "relative".
         EXPECT_EQ(QXFEATURE_TYPE_Cell, d.iType);
         EXPECT_EQ(QXFEATURE_CELLKIND_Active, d.iCellKind);
         EXPECT_EQ(1, d.checks.iCellName);
         EXPECT_STREQ("DOOR", d.required.cCellNameA);
         EXPECT_EQ(QXSYMB_CELL_RELATIVE, d.required.iCellFlags & (QXSYMB_CELL_RELATIVE | QXSYMB_CELL_ABSOLUTE));
     }},
    {"a quoted statement holding ; is one statement", L"\"lc=Dash;x\";\n\"my;own\"", {QXFEATURE_TYPE_AnyElement},
     [](const Dialog& d) {
         // A statement that is recognised loses its outer quotes, so the ";" becomes part of the
         // style name.
         EXPECT_EQ(1, d.checks.iStyle);
         EXPECT_STREQ("Dash;x", d.required.cLineStyleA);
         /* kept quoted, so that the joined text splits as it was written */
         EXPECT_STREQ("\"my;own\"", d.cPlaceCommandA);
     }},
    {"two quotes stand for one", L"\"lc=Dash;\"\"x\"\"\"", {QXFEATURE_TYPE_AnyElement},
     [](const Dialog& d) { EXPECT_STREQ("Dash;\"x\"", d.required.cLineStyleA); }},
    {"dimension extension Off reads as off", L"dimension extension Off", {QXFEATURE_TYPE_Dimension},
     [](const Dialog& d) {
         // The check is on for "Off" as well as for "on", so the value alone carries the answer.
         // It starts at 1, which shows that the statement cleared it.
         EXPECT_EQ(1, d.checks.iDimExtensionLines);
         EXPECT_EQ(0, d.required.bDimExtensionLines);
     },
     [](Dialog& d) { d.required.bDimExtensionLines = 1; }},
    {"dimension extension on", L"dimension extension on", {QXFEATURE_TYPE_Dimension},
     [](const Dialog& d) { EXPECT_EQ(1, d.required.bDimExtensionLines); }},
    {"a wildcard level above 5 is ignored but derives text", L"Quillmarsh draftcmd string regex 7", {},
     [](const Dialog& d) {
         // The statement itself marks the feature as text before its number is judged; the 7 is
         // then passed over and the earlier level 2 stays.
         EXPECT_EQ(QXFEATURE_TYPE_Text, d.iType);
         EXPECT_EQ(2, d.iTextWildcardLevel);
     },
     [](Dialog& d) { d.iTextWildcardLevel = 2; }},
    {"a long statement is read as its first 511 characters", L"ac=" + repeat(L'A', 597) + L"B",
     {QXFEATURE_TYPE_Cell},
     [](const Dialog& d) { EXPECT_EQ(std::string(508, 'A'), d.required.cCellNameA); }},
    {"orientation 1 is text location 1", L"dimension text orient 1", {QXFEATURE_TYPE_Dimension},
     [](const Dialog& d) {
         // In the text, the value 1 is a location and not an orientation, so the location gets the
         // 1 while the orientation stays 0, with both checks on.
         EXPECT_EQ(1, d.checks.iDimTextOrient);
         EXPECT_EQ(1, d.checks.iDimTextLocation);
         EXPECT_EQ(1, d.required.iDimTextLocation);
         EXPECT_EQ(0, d.required.iDimTextOrientation);
     }},
    {"orientation 2 stays", L"dimension text orient 2", {QXFEATURE_TYPE_Dimension},
     [](const Dialog& d) {
         // The other half of the rule above: 2 is a true orientation and leaves the location
         // alone.
         EXPECT_EQ(2, d.required.iDimTextOrientation);
         EXPECT_EQ(0, d.checks.iDimTextLocation);
     }},
    {"active angle FlipText", L"active angle FlipText", {QXFEATURE_TYPE_Text},
     [](const Dialog& d) {
         // The word takes the place of a number in the same statement, so it sets the flip check
         // and no angle.
         EXPECT_EQ(1, d.checks.iFlipText);
         EXPECT_EQ(0, d.checks.iAngle);
     }},
    {"active angle with a number", L"active angle 12.5", {QXFEATURE_TYPE_Text},
     [](const Dialog& d) {
         EXPECT_EQ(1, d.checks.iAngle);
         EXPECT_DOUBLE_EQ(12.5, d.required.dAngleZ);
     }},
    {"a cell terminator symbol", L"dimension symbol arrow cell ARR", {QXFEATURE_TYPE_Dimension},
     [](const Dialog& d) {
         EXPECT_EQ(1, d.checks.iDimSymArrow);
         EXPECT_EQ(QXSYMB_TERM_CELL, d.required.dimArrowSymbol.iType);
         EXPECT_STREQ("ARR", d.required.dimArrowSymbol.cCellNameA);
     }},
    {"a character symbol and its font", L"dimension symbol dot char x;dimension symbol dot font 5",
     {QXFEATURE_TYPE_Dimension},
     [](const Dialog& d) {
         // Two statements fill one symbol: the first sets the kind and the character, the second
         // adds the font without touching them.
         EXPECT_EQ(QXSYMB_TERM_SYMBOL, d.required.dimDotSymbol.iType);
         EXPECT_EQ('x', d.required.dimDotSymbol.cChar);
         EXPECT_EQ(5, d.required.dimDotSymbol.iFont);
     }},
    {"symbol kinds other than default compare with case", L"dimension symbol stroke CELL X",
     {QXFEATURE_TYPE_Dimension},
     [](const Dialog& d) {
         // The capitals are not recognised as a kind, so the type keeps its earlier 7, yet the
         // check is set because the statement names the stroke symbol.
         EXPECT_EQ(1, d.checks.iDimSymStroke);
         EXPECT_EQ(7, d.required.dimStrokeSymbol.iType);
     },
     [](Dialog& d) { d.required.dimStrokeSymbol.iType = 7; }},
    {"a shape feature's own placement", L"place shape", {QXFEATURE_TYPE_Shape},
     [](const Dialog& d) {
         // For a shape feature the number comes from the shape table, and the linear command keeps
         // the 99 it started with.
         EXPECT_EQ(6, d.biShapePlaceCommand);
         EXPECT_EQ(99, d.biLinearPlaceCommand);
         EXPECT_STREQ("", d.cPlaceCommandA);
     },
     [](Dialog& d) { d.biLinearPlaceCommand = 99; }},
    {"a shape placement derives a shape", L"co=2;place shape", {},
     [](const Dialog& d) {
         EXPECT_EQ(QXFEATURE_TYPE_Shape, d.iType);
         EXPECT_EQ(6, d.biShapePlaceCommand);
     }},
    {"a placement in both tables that derives linear keeps its linear command", L"place bspline", {},
     [](const Dialog& d) {
         // The stored number is turned back into text by the linear builder. A number from the
         // shape table would name a different command there, so getting "place bspline" back
         // proves which table it came from.
         EXPECT_EQ(QXFEATURE_TYPE_Linear, d.iType);
         wchar_t rebuilt[64] = L"";
         featureKeyin_getLinearPlaceKeyinFromDialog(rebuilt, d.biLinearPlaceCommand);
         EXPECT_STREQ(L"place bspline;\n", rebuilt);
     }},
    {"with shapes as linear a shape placement is linear", L"place shape", {QXFEATURE_TYPE_Linear, true},
     [](const Dialog& d) { EXPECT_EQ(13, d.biLinearPlaceCommand); }},
    {"an area-pattern hatch stays a hatch", L"pd=1.5,2;pattern area element", {},
     [](const Dialog& d) {
         // The word "element" decides here: "pattern area" alone, in the next row, makes a cell.
         // The second spacing is what follows the comma in pd=.
         EXPECT_EQ(QXFEATURE_TYPE_Hatch, d.iType);
         EXPECT_EQ(QXSYMB_HATCH_AREAPATTERN, d.required.biHatchType);
         EXPECT_EQ(18, d.biHatchPlaceCommand);
         EXPECT_DOUBLE_EQ(2.0, d.required.dHatchSpacing2);
     }},
    {"pattern area alone is a cell", L"ap=PAT;pattern area", {},
     [](const Dialog& d) { EXPECT_EQ(QXFEATURE_TYPE_Cell, d.iType); }},
    {"a placement of another type is kept", L"place line;co=1", {QXFEATURE_TYPE_Text},
     [](const Dialog& d) {
         // A text feature has no such placement, so its own command becomes 3, the value for which
         // the builder writes none, and the statement is kept. The linear number 5 is recorded all
         // the same.
         EXPECT_EQ(3, d.biTextPlaceCommand);
         EXPECT_STREQ("place line", d.cPlaceCommandA);
         EXPECT_EQ(5, d.biLinearPlaceCommand);
     }},
    {"a cell statement of another type is kept, the name read", L"ac=X;place text", {QXFEATURE_TYPE_Text},
     [](const Dialog& d) {
         // The name is stored although its check stays off, so code reading the name has to look
         // at the check first.
         EXPECT_EQ(0, d.checks.iCellName);
         EXPECT_STREQ("X", d.required.cCellNameA);
         EXPECT_EQ(1, d.biTextPlaceCommand);
         EXPECT_STREQ("", d.cPlaceCommandA);
     }},
    {"place note of a text stays the user's", L"place note", {QXFEATURE_TYPE_Text},
     [](const Dialog& d) {
         EXPECT_EQ(3, d.biTextPlaceCommand);
         EXPECT_STREQ("place note", d.cPlaceCommandA);
     }},
    {"place note derives a note", L"textstyle active S;place note", {},
     [](const Dialog& d) { EXPECT_EQ(QXFEATURE_TYPE_Note, d.iType); }},
    {"the decimal mapping before the C conversion", L"tw=2,5;aa=1,5", {QXFEATURE_TYPE_Text, false, L",", L"."},
     [](const Dialog& d) {
         // Without the mapping, the C conversion would stop at the comma and read 2,5 as 2.
         EXPECT_DOUBLE_EQ(2.5, d.required.dTextWidth);
         EXPECT_DOUBLE_EQ(1.5, d.required.dAngleZ);
     }},
    {"a second hatch angle after a comma", L"pa=45,135", {QXFEATURE_TYPE_Hatch},
     [](const Dialog& d) {
         // No decimal mapping is given here, so the comma separates two angles.
         EXPECT_EQ(1, d.checks.biHatchAngle);
         EXPECT_DOUBLE_EQ(45, d.required.dHatchAngle);
         EXPECT_DOUBLE_EQ(135, d.required.dHatchAngle2);
     }},
    {"a pattern scale is a cell's own statement", L"ps=2", {QXFEATURE_TYPE_Cell},
     [](const Dialog& d) {
         // The pattern scale belongs to hatches. For a cell it is treated as text of the user's,
         // with no check set, so that a rebuild does not lose it.
         EXPECT_EQ(0, d.checks.biPatternScale);
         EXPECT_STREQ("ps=2", d.cPlaceCommandA);
     }},
    {"dimstyle none sets the name without a check", L"dimstyle active None", {QXFEATURE_TYPE_Dimension},
     [](const Dialog& d) {
         // "None" in any case is stored as the constant name for no style, and the check stays
         // off, so that the style is not demanded of elements.
         EXPECT_EQ(0, d.checks.iDimStyle);
         EXPECT_STREQ(QXSYMB_STYLE_NONE, d.required.cDimStyleA);
     }},
    {"annotation scale lock off", L"lock useannotationscale OFF", {QXFEATURE_TYPE_Cell},
     [](const Dialog& d) {
         // The lock starts at 1, so the 0 shows that OFF was read in capitals and did more than
         // set the check.
         EXPECT_EQ(1, d.checks.iAnnotationScaleLock);
         EXPECT_EQ(0, d.required.iAnnotationScaleLock);
     },
     [](Dialog& d) { d.required.iAnnotationScaleLock = 1; }},
    {"a zero text offset clears its check", L"Quillmarsh draftcmd string offset 0.0000001 0",
     {QXFEATURE_TYPE_Text},
     [](const Dialog& d) { EXPECT_EQ(0, d.checks.iTextOffset); },
     [](Dialog& d) { d.checks.iTextOffset = 1; }},
    {"a text offset", L"Quillmarsh draftcmd string offset 1.5 -2", {QXFEATURE_TYPE_Text},
     [](const Dialog& d) {
         EXPECT_EQ(1, d.checks.iTextOffset);
         EXPECT_DOUBLE_EQ(1.5, d.dTextOffsetX);
         EXPECT_DOUBLE_EQ(-2, d.dTextOffsetY);
     }},
    {"interactive cell placement", L"place cell interactive absolute;Quillmarsh DraftCmd PlaceCell Interactive 2",
     {QXFEATURE_TYPE_Cell},
     [](const Dialog& d) {
         // Two statements work together: the placement switches the interactive mode on and gives
         // the absolute flag, and the second one gives the mode number 2.
         EXPECT_EQ(1, d.checks.iPlaceCellInteractive);
         EXPECT_EQ(2, d.biPlaceCellInteractive);
         EXPECT_EQ(QXSYMB_CELL_ABSOLUTE, d.required.iCellFlags & (QXSYMB_CELL_RELATIVE | QXSYMB_CELL_ABSOLUTE));
     }},
    {"choose-cell statements", L"cellsel clear;mdl load cellsel", {QXFEATURE_TYPE_Cell},
     [](const Dialog& d) {
         // Both statements stand for one setting, mode 1, which replaces the 3 set before. Neither
         // is left over as text of the user's.
         EXPECT_EQ(1, d.biChooseCellMode);
         EXPECT_STREQ("", d.cPlaceCommandA);
     },
     [](Dialog& d) { d.biChooseCellMode = 3; }},
    {"fill derives a shape unless shapes are linear", L"active fill on;active fillcolor 4", {},
     [](const Dialog& d) {
         // An area fill points to a closed element, and as shapes are not counted as linear here,
         // the type becomes Shape.
         EXPECT_EQ(QXFEATURE_TYPE_Shape, d.iType);
         EXPECT_EQ(1, d.required.iFilled);
         EXPECT_EQ(4, d.required.iFillColour);
     }},
    {"text colour differing from the element colour", L"co=3;textstyle color 6", {QXFEATURE_TYPE_Text},
     [](const Dialog& d) {
         // The last flag is not in the text: it follows from comparing the text colour 6 with the
         // element colour 3.
         EXPECT_EQ(6, d.required.iTextColour);
         EXPECT_EQ(1, d.required.iTextColourDiffers);
     }},
    {"a level by name", L"lv=WALLS", {QXFEATURE_TYPE_AnyElement},
     [](const Dialog& d) {
         EXPECT_EQ(1, d.checks.iLevel);
         EXPECT_STREQ("WALLS", d.required.cLevelNameA);
     }},
    {"post-place chain", L"Quillmarsh DraftCmd PostPlaceCmd Quillmarsh Draft ROADS.Kerb", {QXFEATURE_TYPE_Linear},
     [](const Dialog& d) {
         // The prefix of the chain selects the mode and is stripped, so the field holds just the
         // feature's name.
         EXPECT_EQ(1, d.checks.iPostPlace);
         EXPECT_EQ(QXFEATURE_POSTPLACE_Feature, d.iPostPlaceMode);
         EXPECT_STREQ("ROADS.Kerb", d.cPostPlaceA);
         EXPECT_STREQ("", d.cPlaceCommandA);
     }},
};

// Joins the drawing fixture to the table, so that each row runs as a test of its own with a fresh
// drawing.
class ParserTable : public KeyinParse, public ::testing::WithParamInterface<Case>
{
};

TEST_P(ParserTable, ReadsTheFields)
{
    const Case& c = GetParam();
    // The setting is both global and an argument of the parser, and the two have to agree.
    // TearDown puts the global one back.
    gSettings.config.bCheckShapesAsLinear = c.options.shapesAsLinear ? 1 : 0;
    auto d = std::make_unique<Dialog>();
    // The type is set before the row's own preparation, which may rely on it or change it.
    d->iType = c.options.type;
    if (c.before)
        c.before(*d);
    // The fifth argument asks for the type to be derived, which is the case when the row gives
    // none. The check is fatal because expect would otherwise judge a record that was not filled.
    ASSERT_EQ(0, featureKeyin_getDialogFromKeyin(d.get(), c.text.c_str(), c.options.shapesAsLinear, false,
                                                 c.options.type < 0, c.options.decimalFrom, c.options.decimalTo));
    c.expect(*d);
}

// Test names may hold only letters, digits and underscores, so the row's index is used and not its
// descriptive name.
INSTANTIATE_TEST_SUITE_P(Statements, ParserTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

TEST_F(KeyinParse, EmptyTextStyleChangesNothing)
{
    auto before = std::make_unique<Dialog>();
    before->iType = QXFEATURE_TYPE_Text;
    // A value other than 0, so that a reset of the element type would show in the comparison.
    before->required.iElementType = 17;
    auto after = std::make_unique<Dialog>(*before);
    EXPECT_EQ(0, featureKeyin_getDialogFromKeyin(after.get(), L"textstyle active ;\n", false, false, false, nullptr,
                                                 nullptr));
    // Compares the whole record byte for byte: neither the style name nor its check nor an
    // unrelated field may have changed.
    EXPECT_EQ(0, std::memcmp(before.get(), after.get(), sizeof(Dialog)));
}

TEST_F(KeyinParse, NullArgumentsAndElementTypes)
{
    auto d = std::make_unique<Dialog>();
    // 32768 is the answer to a null record and to a null text alike; 0 is success.
    EXPECT_EQ(32768, featureKeyin_getDialogFromKeyin(nullptr, L"co=1", false, false, false, nullptr, nullptr));
    EXPECT_EQ(32768, featureKeyin_getDialogFromKeyin(d.get(), nullptr, false, false, false, nullptr, nullptr));
    // Both flags are on here, so the type is derived and the element types that go with it are
    // filled in.
    EXPECT_EQ(0, featureKeyin_getDialogFromKeyin(d.get(), L"place line", false, true, true, nullptr, nullptr));
    EXPECT_EQ(QXFEATURE_TYPE_Linear, d->iType);
    EXPECT_EQ(1, d->checks.iElmTypes[3]);
    // Entry 6 is the one a shape feature switches on in DefinitionsFromStoredText; a linear
    // feature leaves it off while shapes are not counted as linear.
    EXPECT_EQ(0, d->checks.iElmTypes[6]);
    EXPECT_NE(0, d->required.iElementType);
}

// The counterpart of the builder's justification words. A plain "center" counts as centerleft, 2,
// and an unknown word falls back to right, 3. Case does not matter, and null gives 0.
TEST_F(KeyinParse, DimensionJustificationWords)
{
    const struct
    {
        const wchar_t* word;
        int            expected;
    } rows[] = {{L"centerleft", 2}, {L"CenterRight", 4}, {L"center", 2}, {L"centered", 2},
                {L"LEFT", 1},       {L"right", 3},       {L"other", 3},  {nullptr, 0}};
    // The word is narrowed so that it can be printed in the message; the null row is kept away
    // from wcslen, which needs a string.
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, featureKeyin_getDimTextJustDialogFromKeyin(row.word))
            << (row.word ? std::string(row.word, row.word + std::wcslen(row.word)) : "null");
}

TEST_F(KeyinParse, DefinitionsFromStoredText)
{
    auto d = std::make_unique<Dialog>();
    // Set beforehand to show that the record is cleared before the text is read.
    d->checks.iWeight = 1;
    // "place line" and "ac=X" would each suggest another type, but the type passed in is kept.
    EXPECT_EQ(0, featureDefine_dialogFromKeyin(d.get(), "co=3;\nplace line;\nac=X;\n", QXFEATURE_TYPE_Shape, false));
    EXPECT_EQ(QXFEATURE_TYPE_Shape, d->iType);
    EXPECT_EQ(0, d->checks.iWeight);   // zeroed first
    EXPECT_EQ(1, d->checks.iColour);
    EXPECT_EQ(3u, d->required.iColour);
    // A definition also fills in the element types of the given type, here the entry for shapes.
    EXPECT_EQ(1, d->checks.iElmTypes[6]);
    EXPECT_NE(0, d->required.iElementType);
    /* the statements do not change the type: the cell statement is the shape's own */
    EXPECT_EQ(0, d->checks.iCellName);

    // The second form fills just the symbology part, for callers that have no whole feature
    // record.
    QXLIB_ELEMENTSYMBOLOGY sym{};
    EXPECT_EQ(0, featureDefine_symbologyFromKeyin(&sym, "wt=4;lv=WALLS", QXFEATURE_TYPE_Linear, false));
    EXPECT_EQ(4u, sym.iWeight);
    EXPECT_STREQ("WALLS", sym.cLevelNameA);

    // An empty text is refused like a null one, so a caller cannot mistake it for a definition
    // with nothing checked.
    EXPECT_EQ(32768, featureDefine_dialogFromKeyin(d.get(), "", QXFEATURE_TYPE_Shape, false));
    EXPECT_EQ(32768, featureDefine_dialogFromKeyin(d.get(), nullptr, QXFEATURE_TYPE_Shape, false));
    EXPECT_EQ(32768, featureDefine_symbologyFromKeyin(&sym, "", QXFEATURE_TYPE_Shape, false));
}

/* ---- round trip: builder, parser, builder ---- */

/* the name of the field of the settings record holding byte offset at */
std::string fieldAt(size_t at)
{
    // Built once, on the first call, from the field lists in the headers, so a field added to a
    // list is known here without a change.
    static const std::map<size_t, std::string> fields = [] {
        std::map<size_t, std::string> m;
// The dialog list gives offsets from the start of the record. The checks and required lists count
// from their own part, so the offset of that part is added.
#define KP_DIALOG_(f, o) m[o] = #f;
#define KP_CHECKS_(f, o) m[offsetof(Dialog, checks) + o] = "checks." #f;
#define KP_REQUIRED_(f, o) m[offsetof(Dialog, required) + o] = "required." #f;
        QXFEATURE_DIALOG_FIELDS_(KP_DIALOG_)
        QXFEATURE_CHECKS_FIELDS_(KP_CHECKS_)
        QXSYMB_FIELDS_(KP_REQUIRED_)
#undef KP_DIALOG_
#undef KP_CHECKS_
#undef KP_REQUIRED_
        return m;
    }();
    // upper_bound finds the first field that starts after the byte, so the one before it holds the
    // byte: with fields at 0 and 4, byte 2 gives 4 and then 0. This needs an entry at offset 0,
    // and padding counts as part of the field before it.
    auto it = fields.upper_bound(at);
    return std::prev(it)->second;
}

// Compares bytes and not values, so nothing is overlooked for want of a comparison, but padding
// has to be equal as well. That is why tableRow clears the record with memset.
std::vector<std::string> differingFields(const Dialog& a, const Dialog& b)
{
    std::vector<std::string> out;
    auto pa = reinterpret_cast<const unsigned char*>(&a);
    auto pb = reinterpret_cast<const unsigned char*>(&b);
    for (size_t i = 0; i < sizeof(Dialog); ++i)
        if (pa[i] != pb[i])
        {
            std::string name = fieldAt(i);
            // The bytes are visited in order, so the bytes of one field come together and
            // comparing with the last name is enough to list it once.
            if (out.empty() || out.back() != name)
                out.push_back(name);
        }
    return out;
}

// A feature for the round trip. The exceptions are names as fieldAt gives them: a bare name for a
// dialog field, with "checks." or "required." in front for the others.
struct Feature
{
    const char*                  name;
    int                          type;
    std::function<void(Dialog&)> set;
    std::vector<std::string>     exceptions;   // fields the parser reads differently
};

/* a text field as a statement sets it: the rest of the field zeroed */
template <size_t N>
void put(char (&field)[N], const char* text)
{
    // Old characters behind the terminator would count as a difference in the byte comparison.
    // strncpy fills up to N - 1 and leaves the last byte alone, so the zero put there by memset
    // ends a text that had to be cut.
    std::memset(field, 0, N);
    std::strncpy(field, text, N - 1);
}

// Settings shared by the features of the table, so that the statements common to the types are
// read back in each of them.
void common(Dialog& d)
{
    auto& c = d.checks;
    auto& r = d.required;
    c.iLevel = c.iColour = c.iStyle = c.iWeight = c.iClass = c.iGraphicGroup = c.iLineStyleScale = 1;
    // The level that SetUp creates, so the name is also known to the drawing.
    put(r.cLevelNameA, "WALLS");
    r.iColour = 3;
    put(r.cLineStyleA, "2");
    r.iWeight = 4;
    r.iClass = 2;
    r.iGraphicGroup = 7;
    r.dLineStyleScale = 1.5;
    c.iPostPlace = 1;
    // The two chained commands use different modes, a feature here and a key-in for the reset, so
    // both written forms are read back.
    d.iPostPlaceMode = QXFEATURE_POSTPLACE_Feature;
    put(d.cPostPlaceA, "ROADS.Kerb");
    c.iOnReset = 1;
    d.iOnResetMode = QXFEATURE_POSTPLACE_Keyin;
    put(d.cOnResetA, "my keyin");
}

// The text settings used by the text and the note features, on top of those from common.
void textChecks(Dialog& d)
{
    auto& c = d.checks;
    auto& r = d.required;
    c.iTextStyle = c.iTextFont = c.iTextWidth = c.iTextHeight = c.iLineSpacing = c.iTextSlant = c.iTextColour = 1;
    put(r.cTextStyleA, "TS1");
    put(r.cFontNameA, "Arial");
    // Width and height differ on purpose: equal values would be joined into tx= and the separate
    // statements would go untested.
    r.dTextWidth = 2.5;
    r.dTextHeight = 3;
    r.iLineSpacingType = 3;
    r.dLineSpacing = 0.5;
    r.dSlant = 10;
    r.iTextColour = 6;
    // Has to be 1, because the parser works it out itself: the text colour 6 is not the colour 3
    // set in common.
    r.iTextColourDiffers = 1;
    c.iAnnotationScaleLock = 1;
    r.iAnnotationScaleLock = 1;
    c.iAngle = 1;
    r.dAngleZ = 30;
}

// The dimension settings used by the dimension and the note features.
void dimChecks(Dialog& d)
{
    auto& c = d.checks;
    auto& r = d.required;
    c.iDimStyle = c.iDimAnnotationScale = c.iDimStackOffset = 1;
    put(r.cDimStyleA, "DIM1");
    r.bDimAnnotationScale = 1;
    r.dDimAnnotationScale = 2;
    r.dDimStackOffset = 0.25;
    c.iDimExtColour = c.iDimExtWeight = c.iDimExtStyle = c.iDimExtOffset = c.iDimExtensionLines = 1;
    c.iDimExtExtension = 1;
    r.iDimExtensionColour = 5;
    r.iDimExtensionWeight = 1;
    put(r.cDimExtensionStyleA, "3");
    r.dDimExtensionOffset = 0.5;
    r.bDimExtensionLines = 1;
    // The sizes are sums of powers of two with few decimals, so they survive being written and
    // read with exactly the same bits, which the byte comparison demands.
    r.dDimExtensionExtend = 0.125;
    c.iDimTerminatorFit = c.iDimArrowHead = c.iDimTermWidth = c.iDimTermHeight = c.iDimMinLeader = 1;
    c.iDimTermColour = c.iDimTermWeight = c.iDimTermStyle = 1;
    r.iDimTerminatorOrientation = 2;
    r.iDimArrowhead = 1;
    r.dDimTerminatorWidth = 0.75;
    r.dDimTerminatorHeight = 0.5;
    r.dDimTerminatorMinLeader = 1.25;
    r.iDimTerminatorColour = 7;
    r.iDimTerminatorWeight = 2;
    put(r.cDimTerminatorStyleA, "1");
    c.iDimSymArrow = c.iDimSymStroke = c.iDimSymDot = 1;
    // The three symbols take one kind each: a cell, the default and a character with its font.
    r.dimArrowSymbol.iType = QXSYMB_TERM_CELL;
    put(r.dimArrowSymbol.cCellNameA, "ARR");
    r.dimStrokeSymbol.iType = QXSYMB_TERM_DEFAULT;
    r.dimDotSymbol.iType = QXSYMB_TERM_SYMBOL;
    r.dimDotSymbol.cChar = 'x';
    r.dimDotSymbol.iFont = 5;
    r.bDimSymbolUniformScale = 1;
    c.iDimTextOrient = c.iDimTextLocation = c.iDimJustification = c.iDimTextFrame = c.iDimNotesFrame = 1;
    // Not 1, which the text cannot tell from a text location of 1 and which would therefore come
    // back in another field.
    r.iDimTextOrientation = 2;
    r.iDimTextLocation = 3;
    // Written as "centerright", the word whose number is out of step with the others.
    r.iDimTextJustification = 4;
    r.iDimTextFrame = 1;
    r.iDimNotesFrame = 2;
    c.iDimLeftMargin = c.iDimLowerMargin = c.iDimTextWidth = c.iDimTextHeight = c.iDimTextFont = 1;
    c.iDimTextColour = c.iDimTextWeight = 1;
    r.dDimTextMargin = 0.5;
    r.dDimTextVerticalMargin = 0.25;
    r.dDimTextWidth = 1.5;
    r.dDimTextHeight = 2;
    put(r.cDimTextFontA, "Arial");
    r.iDimTextColour = 9;
    r.iDimTextWeight = 3;
    c.iTextStyle = 1;
    // The same style as in textChecks, so that a note, which calls both, does not depend on their
    // order.
    put(r.cTextStyleA, "TS1");
}

// Each row fills a feature that the builder and the parser have to agree on. Where a row lists
// exceptions, the statement is kept as the user's by the parser although the builder generated it.
const Feature kFeatures[] = {
    {"cell", QXFEATURE_TYPE_Cell, [](Dialog& d) {
         common(d);
         auto& c = d.checks;
         auto& r = d.required;
         d.iCellKind = QXFEATURE_CELLKIND_Active;
         c.iCellLibrary = c.iCellName = 1;
         put(r.cCellLibraryA, "lib/arch.cel");
         put(r.cCellNameA, "DOOR");
         // Relative here and absolute in the other cell rows, so that both name statements, ar=
         // and ac=, are read back.
         r.iCellFlags = QXSYMB_CELL_RELATIVE;
         c.iCellXScale = c.iCellYScale = c.iCellZScale = 1;
         // Equal scales are written as one as= statement, from which the parser has to restore all
         // three values and all three checks.
         r.scale = DPoint3d{2, 2, 2};
         d.biChooseCellMode = 2;
         c.iPlaceCellInteractive = 1;
         d.biPlaceCellInteractive = 1;
         d.iPlaceCellOrigin = 3;
         c.iAnnotationScaleLock = 1;
         r.iAnnotationScaleLock = 1;
         c.iXAngle = 1;
         c.iAngle = 1;
         r.dAngleZ = 45;
     }, {}},
    {"compound cell", QXFEATURE_TYPE_Cell, [](Dialog& d) {
         common(d);
         d.iCellKind = QXFEATURE_CELLKIND_Compound;
         d.checks.iCellLibrary = d.checks.iCellName = 1;
         put(d.required.cCellLibraryA, "compound.cel");
         put(d.required.cCellNameA, "TF1");
         d.required.iCellFlags = QXSYMB_CELL_ABSOLUTE;
         // One scale on its own, so it cannot be joined into as= and has to be read back without
         // switching on the other two checks.
         d.checks.iCellXScale = 1;
         d.required.scale = DPoint3d{1.5, 1, 1};
     }, {}},
    {"pattern cell", QXFEATURE_TYPE_Cell, [](Dialog& d) {
         common(d);
         d.iCellKind = QXFEATURE_CELLKIND_Pattern;
         d.checks.iCellName = 1;
         put(d.required.cCellNameA, "PAT");
         d.required.iCellFlags = QXSYMB_CELL_ABSOLUTE;
         d.checks.iAngle = 1;
         d.required.dAngleZ = 30;
     }, {"cPlaceCommandA"}},   // "pattern area" stays the user's (its "ps=" too: see the parser table)
    {"point cell", QXFEATURE_TYPE_Cell, [](Dialog& d) {
         common(d);
         d.iCellKind = QXFEATURE_CELLKIND_Point;
         d.checks.iCellName = 1;
         put(d.required.cCellNameA, "PT");
         d.required.iCellFlags = QXSYMB_CELL_ABSOLUTE;
     }, {"cPlaceCommandA", "biLinearPlaceCommand"}},   // "place point" is the linear placement, kept
    {"linear", QXFEATURE_TYPE_Linear, [](Dialog& d) {
         common(d);
         d.checks.iFill = 1;
         d.required.iFilled = 1;
         // The number for "place line", as the parser table shows.
         d.biLinearPlaceCommand = 5;
     }, {}},
    {"shape", QXFEATURE_TYPE_Shape, [](Dialog& d) {
         common(d);
         d.checks.iFill = d.checks.iFillColour = 1;
         d.required.iFilled = 1;
         d.required.iFillColour = 5;
         // The number for "place shape" in the shape table; the linear table has another one for
         // the same words.
         d.biShapePlaceCommand = 6;
     }, {}},
    {"text", QXFEATURE_TYPE_Text, [](Dialog& d) {
         common(d);
         textChecks(d);
         auto& c = d.checks;
         c.iTextString = c.iTextMatch = c.iTextCase = c.iTextOffset = c.iFlipText = 1;
         // Already in capitals, because the upper-case option below writes the text that way. A
         // name in small letters would come back changed and count as a difference.
         put(d.required.cTextA, "HELLO");
         d.iTextWildcardLevel = 2;
         d.iTextCase = QXFEATURE_TEXTCASE_Upper;
         d.iTextOrigin = 4;
         d.dTextOffsetX = 1.5;
         d.dTextOffsetY = 2.5;
         d.biTextPlaceCommand = 1;
     }, {}},
    {"dimension", QXFEATURE_TYPE_Dimension, [](Dialog& d) {
         common(d);
         dimChecks(d);
         d.checks.iAnnotationScaleLock = 1;
         d.required.iAnnotationScaleLock = 1;
         // The number for "dimcreate linear size".
         d.biDimPlaceCommand = 10;
     }, {}},
    {"note", QXFEATURE_TYPE_Note, [](Dialog& d) {
         common(d);
         // A note takes both groups. They overlap just in the text style, to which they give the
         // same value.
         textChecks(d);
         dimChecks(d);
         d.biNotePlaceCommand = 1;
     }, {}},
    {"hatch", QXFEATURE_TYPE_Hatch, [](Dialog& d) {
         common(d);
         auto& c = d.checks;
         auto& r = d.required;
         c.iFill = 1;
         // The check is on with the value 0, so "off" has to be written out and not left away.
         r.iFilled = 0;
         c.biHatchSpacing = c.biHatchAngle = 1;
         // This type makes the second spacing and the second angle part of the text; without them
         // the two values below could not be read back.
         r.biHatchType = QXSYMB_HATCH_CROSSHATCH;
         r.dHatchSpacing = 1.5;
         r.dHatchSpacing2 = 2.25;
         r.dHatchAngle = 45;
         r.dHatchAngle2 = 135;
         d.biHatchPlaceCommand = 10;
     }, {}},
    {"area-pattern hatch", QXFEATURE_TYPE_Hatch, [](Dialog& d) {
         common(d);
         auto& c = d.checks;
         auto& r = d.required;
         c.biHatchSpacing = c.biHatchAngle = c.biPatternCell = c.biPatternScale = 1;
         r.biHatchType = QXSYMB_HATCH_AREAPATTERN;
         r.dHatchSpacing = 1.5;
         r.dHatchSpacing2 = 2.25;
         r.dHatchAngle = 45;
         put(r.cPatternCellA, "PAT");
         r.dPatternScale = 2;
         // The number for "pattern area element", the placement that keeps the feature a hatch and
         // does not turn it into a cell.
         d.biHatchPlaceCommand = 18;
     }, {}},
    {"3D object", QXFEATURE_TYPE_3DObject, [](Dialog& d) {
         common(d);
         d.bi3DPlaceCommand = 3;
     }, {}},
    {"command", QXFEATURE_TYPE_Command, [](Dialog& d) { common(d); }, {"cPlaceCommandA"}},   // "choose element" kept
    {"any element", QXFEATURE_TYPE_AnyElement, [](Dialog& d) { common(d); }, {}},
};

/* a record as a table row starts: zeroed, typed and given its type's defaults */
std::unique_ptr<QXLIB_SYMBOLOGYFEATURE> tableRow(int type)
{
    auto f = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    // Clears the padding too, so that two rows prepared alike are equal byte for byte.
    std::memset(f.get(), 0, sizeof *f);
    f->dialog.iType = type;
    // Called after the type is set, since the defaults depend on it.
    feature_setDefaultOptions(f.get(), false, false, false, false, false, true);
    return f;
}

// Widens byte by byte without decoding, which is enough for the ASCII texts of these tests.
std::wstring wideOf(const char* text) { return std::wstring(text, text + std::strlen(text)); }

// Builds a text from the settings, reads it into a fresh row, builds again from what was read and
// then compares both the texts and the records.
TEST_F(KeyinParse, RoundTripOfEveryType)
{
    for (const Feature& feature : kFeatures)
    {
        SCOPED_TRACE(feature.name);
        auto original = tableRow(feature.type);
        feature.set(original->dialog);
        // Building may also store the placement in the record, so what is compared at the end is
        // the feature as it stands after a build.
        ASSERT_EQ(0, featureKeyin_getKeyinFromDialog(&original->dialog, original->dialog.cKeyinA));
        const std::string text = original->dialog.cKeyinA;

        auto parsed = tableRow(feature.type);
        // The builder looks for the user's statements in the old text, so the parsed row needs the
        // text in place before its own build. It also makes this field equal on both sides.
        std::strcpy(parsed->dialog.cKeyinA, text.c_str());
        ASSERT_EQ(0, featureKeyin_getDialogFromKeyin(&parsed->dialog, wideOf(text.c_str()).c_str(), false, false,
                                                     false, nullptr, nullptr));
        // Built before the records are compared, so that fields the builder itself writes are
        // filled in both of them.
        ASSERT_EQ(0, featureKeyin_getKeyinFromDialog(&parsed->dialog, parsed->dialog.cKeyinA));
        // Holds for the rows with exceptions too: the text stays the same even where a statement
        // is remembered in another field.
        EXPECT_EQ(text, parsed->dialog.cKeyinA);

        std::vector<std::string> differing = differingFields(original->dialog, parsed->dialog);
        std::vector<std::string> unexpected;
        // An exception permits a difference but does not demand one.
        for (const std::string& field : differing)
            if (std::find(feature.exceptions.begin(), feature.exceptions.end(), field) == feature.exceptions.end())
                unexpected.push_back(field);
        std::string list;
        for (const std::string& field : unexpected)
            list += field + " ";
        EXPECT_TRUE(unexpected.empty()) << "fields read differently: " << list << "\ntext:\n" << text;
    }
}

/* Level and font names with blanks, dots, ";" and quotes are written so that the parser
   takes them whole; the old unquoted form, one name to a statement, reads whole too. */
TEST_F(KeyinParse, NamesWithBlanksDotsAndSemicolonsReadBackWhole)
{
    // The names run from plain blanks to dots, a ";" and inner quotes, with two hard ones: a name
    // made of four quotes, and one with a single unpaired quote before a ";".
    const char* const names[] = {"Road Edge", "Rd. Edge;2", "A \"B\" C", "\"\"\"\"", "Times New Roman", "x\"y;z"};
    // The level statement is read for both types. The font is tried for the text type alone, since
    // the ft= statement belongs to it.
    for (int type : {QXFEATURE_TYPE_Text, QXFEATURE_TYPE_Dimension})
        for (const char* name : names)
        {
            SCOPED_TRACE(std::string(name) + (type == QXFEATURE_TYPE_Text ? " (text)" : " (dimension)"));
            auto original = tableRow(type);
            original->dialog.checks.iLevel = 1;
            std::strcpy(original->dialog.required.cLevelNameA, name);
            if (type == QXFEATURE_TYPE_Text)
            {
                original->dialog.checks.iTextFont = 1;
                std::strcpy(original->dialog.required.cFontNameA, name);
            }
            ASSERT_EQ(0, featureKeyin_getKeyinFromDialog(&original->dialog, original->dialog.cKeyinA));
            const std::string text = original->dialog.cKeyinA;

            auto parsed = tableRow(type);
            // None of these level names exists in the drawing at this point, so reading cannot
            // depend on finding the level.
            ASSERT_EQ(0, featureKeyin_getDialogFromKeyin(&parsed->dialog, wideOf(text.c_str()).c_str(), false, false,
                                                         false, nullptr, nullptr));
            EXPECT_EQ(1, parsed->dialog.checks.iLevel);
            EXPECT_STREQ(name, parsed->dialog.required.cLevelNameA) << text;
            if (type == QXFEATURE_TYPE_Text)
            {
                EXPECT_EQ(1, parsed->dialog.checks.iTextFont);
                EXPECT_STREQ(name, parsed->dialog.required.cFontNameA) << text;
            }
            EXPECT_STREQ("", parsed->dialog.cPlaceCommandA) << text;   // nothing left over as a user statement
            // Put in place only now: the checks above are to rest on the parsed statements, not on
            // a copy of the text.
            std::strcpy(parsed->dialog.cKeyinA, text.c_str());
            ASSERT_EQ(0, featureKeyin_getKeyinFromDialog(&parsed->dialog, parsed->dialog.cKeyinA));
            EXPECT_EQ(text, parsed->dialog.cKeyinA);
        }

    // rows written before names were quoted, or with their quotes doubled
    struct Old
    {
        // An unquoted name runs to the ";", blanks included, and a doubled pair of quotes around a
        // name is taken off like a single one.
        const wchar_t* text;
        const char*    level;
        // Empty in the row whose text has no ft= statement.
        const char*    font;
    } const old[] = {
        {L"lv=Road Edge;ft=Times New Roman;", "Road Edge", "Times New Roman"},
        {L"lv=\"\"Road Edge\"\";ft=\"\"Times New Roman\"\";", "Road Edge", "Times New Roman"},
        {L"lv=WALLS;ft=Arial;", "WALLS", "Arial"},
        {L"lv=10;", "WALLS", ""},   // a level code
    };
    for (const Old& o : old)
    {
        auto parsed = tableRow(QXFEATURE_TYPE_Text);
        ASSERT_EQ(0, featureKeyin_getDialogFromKeyin(&parsed->dialog, o.text, false, false, false, nullptr, nullptr));
        EXPECT_STREQ(o.level, parsed->dialog.required.cLevelNameA);
        EXPECT_STREQ(o.font, parsed->dialog.required.cFontNameA);
    }
    LevelId id;
    // Until now the drawing had no level of this name and it was taken as written. The same text
    // is read once more with the level present, to show that the lookup does not alter or shorten
    // it.
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Road Edge", 11, &id));
    auto parsed = tableRow(QXFEATURE_TYPE_Text);
    ASSERT_EQ(0, featureKeyin_getDialogFromKeyin(&parsed->dialog, L"lv=Road Edge;", false, false, false, nullptr,
                                                 nullptr));
    EXPECT_STREQ("Road Edge", parsed->dialog.required.cLevelNameA);
}

/* A post-place or on-reset command holding ";" is one statement of the stored text and
   reads back whole. */
TEST_F(KeyinParse, ChainedCommandsHoldingSemicolonsReadBackWhole)
{
    // The two commands have their own checks, modes and fields but follow the same quoting rule,
    // so one body tests both.
    for (bool post : {true, false})
    {
        SCOPED_TRACE(post ? "post-place" : "on reset");
        auto original = tableRow(QXFEATURE_TYPE_Linear);
        if (post)
        {
            original->dialog.checks.iPostPlace = 1;
            original->dialog.iPostPlaceMode = 1;
            std::strcpy(original->dialog.cPostPlaceA, "fit view;update all");
        }
        else
        {
            original->dialog.checks.iOnReset = 1;
            original->dialog.iOnResetMode = 1;
            std::strcpy(original->dialog.cOnResetA, "fit view;update all");
        }
        ASSERT_EQ(0, featureKeyin_getKeyinFromDialog(&original->dialog, original->dialog.cKeyinA));
        const std::string text = original->dialog.cKeyinA;
        auto parsed = tableRow(QXFEATURE_TYPE_Linear);
        ASSERT_EQ(0, featureKeyin_getDialogFromKeyin(&parsed->dialog, wideOf(text.c_str()).c_str(), false, false,
                                                     false, nullptr, nullptr));
        // If the statement were not quoted in the stored text, the parser would split it at the
        // ";" and just "fit view" would come back.
        EXPECT_STREQ("fit view;update all", post ? parsed->dialog.cPostPlaceA : parsed->dialog.cOnResetA) << text;
        EXPECT_EQ(1, post ? parsed->dialog.checks.iPostPlace : parsed->dialog.checks.iOnReset) << text;
    }
}

/* Names keep their host quotes through a read and a rebuild, whether or not the drawing
   has them; the rebuilt text reads back to the same settings. */
TEST_F(KeyinParse, QuotedNamesStayWholeWithTheirQuotes)
{
    struct Case
    {
        int            type;
        const wchar_t* text;
        // Fetches the field that the row is about, since each statement stores its name in a
        // different one.
        std::function<std::string(const Dialog&)> field;
        // A name is held without its quotes, whereas a statement of the user's is held as it has
        // to stand in the text.
        std::string    value;
        std::string    statement;   // in the rebuilt text
    };
    // In the last two rows the ";" makes the difference: "Hello world" needs no more quoting, but
    // place text "a;b" is put in quotes as a whole with the inner ones doubled, so that it splits
    // as one statement later on.
    const Case cases[] = {
        {QXFEATURE_TYPE_Linear, L"lv=\"Road Edge\";place line;",
         [](const Dialog& d) { return std::string(d.required.cLevelNameA); }, "Road Edge", "lv=\"Road Edge\";\n"},
        {QXFEATURE_TYPE_Text, L"textstyle active \"My Style\";place text;",
         [](const Dialog& d) { return std::string(d.required.cTextStyleA); }, "My Style",
         "textstyle active \"My Style\";\n"},
        {QXFEATURE_TYPE_Cell, L"ac=\"DOOR 1\";place cell icon;",
         [](const Dialog& d) { return std::string(d.required.cCellNameA); }, "DOOR 1", "ac=\"DOOR 1\";\n"},
        {QXFEATURE_TYPE_Dimension, L"dimstyle active \"Dim A\";dimension size;",
         [](const Dialog& d) { return std::string(d.required.cDimStyleA); }, "Dim A",
         "dimstyle active \"Dim A\";\n"},
        {QXFEATURE_TYPE_Hatch, L"ap=\"Brick 2\";place hatch;",
         [](const Dialog& d) { return std::string(d.required.cPatternCellA); }, "Brick 2", "ap=\"Brick 2\";\n"},
        {QXFEATURE_TYPE_Dimension, L"dimension symbol arrow cell \"Arr 1\";dimension size;",
         [](const Dialog& d) { return std::string(d.required.dimArrowSymbol.cCellNameA); }, "Arr 1",
         "dimension symbol arrow cell \"Arr 1\";\n"},
        {QXFEATURE_TYPE_Text, L"Quillmarsh draftcmd string match Say \"hi\" now;place text;",
         [](const Dialog& d) { return std::string(d.required.cTextA); }, "Say \"hi\" now",
         "Quillmarsh draftcmd string match Say \"hi\" now;\n"},
        // the user's own statement keeps its quotes as the placement
        {QXFEATURE_TYPE_Text, L"place text \"Hello world\";",
         [](const Dialog& d) { return std::string(d.cPlaceCommandA); }, "place text \"Hello world\"",
         "place text \"Hello world\";\n"},
        {QXFEATURE_TYPE_Text, L"place text \"a;b\";",
         [](const Dialog& d) { return std::string(d.cPlaceCommandA); }, "\"place text \"\"a;b\"\"\"",
         "\"place text \"\"a;b\"\"\";\n"},
    };
    // The pass without the level has to come first, because the level created for the second pass
    // stays in the drawing.
    for (bool known : {false, true})
    {
        if (known)
        {
            LevelId id;
            ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Road Edge", 11, &id));
        }
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)) + (known ? " (level known)" : ""));
            auto parsed = tableRow(c.type);
            ASSERT_EQ(0, featureKeyin_getDialogFromKeyin(&parsed->dialog, c.text, false, false, false, nullptr,
                                                         nullptr));
            EXPECT_EQ(c.value, c.field(parsed->dialog));
            // a save rebuilds the text, a load reads it again
            std::string stored(c.text, c.text + std::wcslen(c.text));
            // The builder takes the user's statements from this text; without it, a placement that
            // belongs to the user would have no source.
            std::strcpy(parsed->dialog.cKeyinA, stored.c_str());
            ASSERT_EQ(0, featureKeyin_getKeyinFromDialog(&parsed->dialog, parsed->dialog.cKeyinA));
            const std::string rebuilt = parsed->dialog.cKeyinA;
            // Looks for the statement within the text, as the placement and the generated
            // statements stand around it.
            EXPECT_NE(std::string::npos, rebuilt.find(c.statement)) << rebuilt;
            // A fresh row, so the value can come only from the rebuilt text and not from the first
            // read.
            auto again = tableRow(c.type);
            ASSERT_EQ(0, featureKeyin_getDialogFromKeyin(&again->dialog, wideOf(rebuilt.c_str()).c_str(), false,
                                                         false, false, nullptr, nullptr));
            EXPECT_EQ(c.value, c.field(again->dialog));
            std::strcpy(again->dialog.cKeyinA, rebuilt.c_str());
            ASSERT_EQ(0, featureKeyin_getKeyinFromDialog(&again->dialog, again->dialog.cKeyinA));
            // Compared with the first rebuilt text and not with the row's own, whose statements
            // are not separated by line ends.
            EXPECT_EQ(rebuilt, again->dialog.cKeyinA);
        }
    }
}

}  // namespace keyinparsetest
