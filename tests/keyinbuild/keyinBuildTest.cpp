// Building a feature's key-in text: statements regenerated from the settings, the user's
// own statements kept and placed, the stored length limit, and rebuilding being stable.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include "tests/common/unitsFixture.h"
#include <memory>
#include <string>
#include "featureKeyinBuild.h"
#include "host/test_dgn_fixture.h"
#include "log/logFixture.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "qxFeature.h"

namespace keyinbuildtest {

using Dialog = QXLIB_SYMBOLOGYDIALOG;

// Each test starts with shapes not counted as linear, 1000 units to a master unit and an open log
// folder. The shape setting is global, so TearDown puts it back to 0 for the tests that follow.
class KeyinBuild : public dgntest::DgnFixture, protected qmlog::LogFolder
{
protected:
    void SetUp() override
    {
        // The base comes first here and last in TearDown, so the drawing exists for as long as the
        // log and the units are in use.
        DgnFixture::SetUp();
        openLogFolder();
        gSettings.config.bCheckShapesAsLinear = 0;
        setUnits(1000);
    }
    void TearDown() override
    {
        closeLogFolder();
        gSettings.config.bCheckShapesAsLinear = 0;
        DgnFixture::TearDown();
    }
    static void setUnits(double uorsPerMaster) { unitstest::setUnits(uorsPerMaster); }
    // Sets just the type and the order; a case states the other fields it needs. With the order
    // "last", the user's statements follow the generated ones unless a case changes it.
    static std::unique_ptr<Dialog> feature(int type)
    {
        auto d = std::make_unique<Dialog>();
        d->iType = type;
        d->iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
        return d;
    }
    // builds from old into the feature's own text; the result
    static std::string build(Dialog& d, const std::string& old)
    {
        // The text buffer of the feature is both input and output: the builder picks the user's
        // statements out of the old text and then writes the new text over it.
        std::strcpy(d.cKeyinA, old.c_str());
        // EXPECT and not ASSERT, because a fatal assertion can be used only in a function
        // returning void.
        EXPECT_EQ(0, featureKeyin_getKeyinFromDialog(&d, d.cKeyinA));
        return d.cKeyinA;
    }
};

// One build: set fills the feature, old is the text it had before, and expected is the whole text
// afterwards, so the order of the statements is checked as well.
struct Case
{
    const char*                  name;
    std::function<void(Dialog&)> set;
    std::string                  old;
    std::string                  expected;
    // Drawing units to a master unit, which decide the decimals written: a text height of 2.5
    // becomes th=2.5000 at 1000 and th=2.50000 at 10000.
    double                       units = 1000;
};

// Statements that the builder knows are dropped from the old text and written anew from the
// checks. The others are the user's, and whether they survive depends on the type and on whether a
// placement is generated.
const Case kCases[] = {
    {"linear default placement drops the user's statements", [](Dialog& d) {
         // No linear command is chosen, so the default "place smartline" is generated. This
         // placement takes the place of "my own", while lv=OLD gives way to the level that is set.
         d.iType = QXFEATURE_TYPE_Linear;
         d.required.iElementType = 4;
         d.checks.iLevel = 1;
         std::strcpy(d.required.cLevelNameA, "WALLS");
     }, "lv=OLD;\nmy own;\n", "lv=WALLS;\nplace smartline;\n"},
    {"shape without a placement keeps the user's statements", [](Dialog& d) {
         // The ";" inside the quotes does not end a statement, the leading blank is kept, and the
         // last statement, "other", gains the separator it lacked.
         d.iType = QXFEATURE_TYPE_Shape;
         d.checks.iLevel = 1;
         std::strcpy(d.required.cLevelNameA, "ROOF");
     }, "lv=X;\nmy own;\n \"quoted;one\";\nother", "lv=ROOF;\nmy own;\n \"quoted;one\";\nother;\n"},
    {"command without user statements chooses elements", [](Dialog& d) {
         // A command feature with nothing of the user's would have no action, so "choose element"
         // is added after the generated statements.
         d.iType = QXFEATURE_TYPE_Command;
         d.checks.iColour = 1;
         d.required.iColour = 3;
     }, "", "co=3;\nchoose element;\n"},
    {"command keeps its own choose element after a post-place chain", [](Dialog& d) {
         // The user's "choose element" is used as it stands and no second one is added. It comes
         // after the generated chain, whose feature name gets the "Quillmarsh Draft" prefix in
         // this mode.
         d.iType = QXFEATURE_TYPE_Command;
         d.checks.iPostPlace = 1;
         d.iPostPlaceMode = QXFEATURE_POSTPLACE_Feature;
         std::strcpy(d.cPostPlaceA, "ROADS.Kerb");
     }, "choose element;\n", "Quillmarsh DraftCmd PostPlaceCmd Quillmarsh Draft ROADS.Kerb;\nchoose element;\n"},
    {"order 1 puts the user's statements after the first", [](Dialog& d) {
         // The order counts generated statements: one of them, lv=A, comes first, then the user's
         // two as a block, then co=5. The old co=1 is not counted as the user's.
         d.iType = QXFEATURE_TYPE_Shape;
         d.iCustomKeyinOrder = 1;
         d.checks.iLevel = d.checks.iColour = 1;
         std::strcpy(d.required.cLevelNameA, "A");
         d.required.iColour = 5;
     }, "co=1;\nmy own;\nmore;\n", "lv=A;\nmy own;\nmore;\nco=5;\n"},
    {"order 0 puts them first", [](Dialog& d) {
         d.iType = QXFEATURE_TYPE_Shape;
         d.iCustomKeyinOrder = 0;
         d.checks.iWeight = 1;
         d.required.iWeight = 2;
     }, "my own;\n", "my own;\nwt=2;\n"},
    {"extended colour", [](Dialog& d) {
         // Colour 300 is written by its three rgbColour values and not as co=300. The old co=7
         // still goes, although the new statement has another spelling.
         d.iType = QXFEATURE_TYPE_AnyElement;
         d.checks.iColour = 1;
         d.required.iColour = 300;
         d.required.rgbColour[0] = 10, d.required.rgbColour[1] = 20, d.required.rgbColour[2] = 30;
     }, "co=7;\n", "active color 10,20,30;\n"},
    {"ByLevel colour", [](Dialog& d) {
         // The old statement is recognised in its long form and in capitals, so that it is
         // replaced and not kept as the user's.
         d.iType = QXFEATURE_TYPE_AnyElement;
         d.checks.iColour = 1;
         d.required.iColour = COLOR_BYLEVEL;
     }, "ACTIVE COLOR 4;\n", "active color ByLevel;\n"},
    {"line style holding ; and a quote", [](Dialog& d) {
         // A value holding ";" needs the whole statement in quotes, and the quotes inside are
         // doubled: Dash;"x" becomes "lc=Dash;""x""". The old quoted statement, with its own ";",
         // is recognised and dropped as one.
         d.iType = QXFEATURE_TYPE_AnyElement;
         d.checks.iStyle = 1;
         std::strcpy(d.required.cLineStyleA, "Dash;\"x\"");
     }, "\"lc=old;one\";\n", "\"lc=Dash;\"\"x\"\"\";\n"},
    {"text width equal to height", [](Dialog& d) {
         // Equal width and height are joined into one tx= statement, which replaces both tw= and
         // th= of the old text. Place command 3 writes no placement, here and in the other text
         // cases that use it.
         d.iType = QXFEATURE_TYPE_Text;
         d.biTextPlaceCommand = 3;
         d.checks.iTextWidth = d.checks.iTextHeight = 1;
         d.required.dTextWidth = d.required.dTextHeight = 2.5;
     }, "tw=1;\nth=1;\n", "tx=2.5000;\n"},
    {"text width and height differ", [](Dialog& d) {
         d.iType = QXFEATURE_TYPE_Text;
         d.biTextPlaceCommand = 3;
         d.checks.iTextWidth = d.checks.iTextHeight = 1;
         d.required.dTextWidth = 2.5;
         d.required.dTextHeight = 3;
     }, "", "tw=2.5000;\nth=3.0000;\n"},
    {"text angle and placement", [](Dialog& d) {
         // Place command 0 writes a placement of its own, so "my own" goes together with the old
         // "place text".
         d.iType = QXFEATURE_TYPE_Text;
         d.biTextPlaceCommand = 0;
         d.checks.iAngle = 1;
         d.required.dAngleZ = 45;
     }, "my own;\nplace text;\n", "aa=45.00;\nplace dialogtext icon;\n"},
    {"text string upper-cased and quoted", [](Dialog& d) {
         // The setting "no;5" is written in capitals because of the case option, and its ";" puts
         // the whole match statement in quotes. The pattern level and the case follow as
         // statements of their own.
         d.iType = QXFEATURE_TYPE_Text;
         d.biTextPlaceCommand = 3;
         d.checks.iTextString = d.checks.iTextMatch = d.checks.iTextCase = 1;
         d.iTextCase = QXFEATURE_TEXTCASE_Upper;
         std::strcpy(d.required.cTextA, "no;5");
     }, "kestrand draftcmd placetext x;\n",
     "Quillmarsh draftcmd string regex 0;\n\"Quillmarsh draftcmd string match NO;5\";\n"
     "Quillmarsh draftcmd string case 2;\n"},
    {"dimension frame 2", [](Dialog& d) {
         // One frame value takes two statements: the capsule is switched on and the box off, so a
         // box left on by the earlier text does not remain.
         d.iType = QXFEATURE_TYPE_Dimension;
         d.checks.iDimTextFrame = 1;
         d.required.iDimTextFrame = 2;
     }, "dimension text box on;\n", "dimension text capsule on;\ndimension text box off;\n"},
    {"dimension placement and terminator at 10000 units", [](Dialog& d) {
         // Terminator sizes are rounded and lose trailing zeros, 0.1234567 becoming 0.123457 and
         // 0.5 staying 0.5, whereas text sizes have a fixed number of decimals. The generated
         // placement drops both "label line" and "mine".
         d.iType = QXFEATURE_TYPE_Dimension;
         d.biDimPlaceCommand = 4;
         d.checks.iDimTermWidth = d.checks.iDimTermHeight = 1;
         d.required.dDimTerminatorWidth = 0.1234567;
         d.required.dDimTerminatorHeight = 0.5;
     }, "label line;\nmine;\n",
     "dimension terminator width 0.123457;\ndimension terminator height 0.5;\ndimcreate element labelline;\n", 10000},
    {"text height at 10000 units", [](Dialog& d) {
         d.iType = QXFEATURE_TYPE_Text;
         d.biTextPlaceCommand = 3;
         d.checks.iTextHeight = 1;
         d.required.dTextHeight = 2.5;
     }, "", "th=2.50000;\n", 10000},
    {"level gone when its check is off", [](Dialog& d) { d.iType = QXFEATURE_TYPE_Shape; },
     "lv=WALLS;\nmy own;\n", "my own;\n"},
    {"relative cell with its scale", [](Dialog& d) {
         // The relative flag turns ac= into ar=, and three equal scales become a single as=. The
         // choose mode adds two statements on one line. Unlike the linear case, "mine" stays
         // although a placement is written.
         d.iType = QXFEATURE_TYPE_Cell;
         d.iCellKind = QXFEATURE_CELLKIND_Active;
         d.checks.iCellName = d.checks.iCellXScale = d.checks.iCellYScale = d.checks.iCellZScale = 1;
         d.required.iCellFlags = QXSYMB_CELL_RELATIVE;
         std::strcpy(d.required.cCellNameA, "DOOR");
         d.required.scale = {2, 2, 2};
         d.biChooseCellMode = 1;
     }, "ac=OLD;\nxs=3;\nplace cell icon;\nmine;\n",
     "ar=DOOR;\nas=2.0000;\ncellsel clear;mdl load cellsel;\nplace cell relative;\nmine;\n"},
    {"cross-hatch", [](Dialog& d) {
         // A cross-hatch writes both spacings and both angles, the second after a comma in the
         // same statement.
         d.iType = QXFEATURE_TYPE_Hatch;
         d.biHatchPlaceCommand = 9;
         d.checks.biHatchSpacing = d.checks.biHatchAngle = 1;
         d.required.biHatchType = QXSYMB_HATCH_CROSSHATCH;
         d.required.dHatchSpacing = 1, d.required.dHatchSpacing2 = 2;
         d.required.dHatchAngle = 45, d.required.dHatchAngle2 = 135;
     }, "pd=7;\nhatch icon;\n", "pd=1.00000,2.00000;\npa=45.00000,135.00000;\ncrosshatch icon;\n"},
    {"note placement", [](Dialog& d) {
         // The style check is on while no style name is set, which is written as "nostyle". The
         // old callout mode is replaced by the pair that makes up the note placement.
         d.iType = QXFEATURE_TYPE_Note;
         d.biNotePlaceCommand = 1;
         d.checks.iDimStyle = 1;
     }, "notemode callout;\n", "dimstyle nostyle;\nnotemode note;place note;\n"},
    {"note text size fixed by its style", [](Dialog& d) {
         // With the differences value 0x2 the font is written beside the style, while the two
         // heights are left out although their checks are on. The old th=1 goes as well.
         d.iType = QXFEATURE_TYPE_Note;
         d.checks.iTextStyle = d.checks.iTextFont = d.checks.iTextHeight = d.checks.iDimTextHeight = 1;
         std::strcpy(d.required.cTextStyleA, "Notes");
         d.required.iTextStyleDifferences = 0x2;
         std::strcpy(d.required.cFontNameA, "Arial");
         d.required.dTextHeight = d.required.dDimTextHeight = 2;
     }, "th=1;\n", "textstyle active Notes;\nft=Arial;\ndimension text textstyle Notes;\n"},
    {"a dimension writes its text size whatever the style", [](Dialog& d) {
         // The same differences value as in the note case, yet the height is written: for a
         // dimension it does not depend on the style.
         d.iType = QXFEATURE_TYPE_Dimension;
         d.checks.iTextStyle = d.checks.iDimTextHeight = 1;
         std::strcpy(d.required.cTextStyleA, "Notes");
         d.required.iTextStyleDifferences = 0x2;
         d.required.dDimTextHeight = 2;
     }, "", "dimension text textstyle Notes;\ndimension text height 2.0;\n"},
    {"a post-place command holding ';' stays one statement", [](Dialog& d) {
         // Without the quotes, "update all" would be split off on the next read and taken for a
         // statement of the user's.
         d.iType = QXFEATURE_TYPE_Shape;
         d.checks.iPostPlace = 1;
         d.iPostPlaceMode = 1;
         std::strcpy(d.cPostPlaceA, "fit view;update all");
     }, "", "\"Quillmarsh DraftCmd PostPlaceCmd fit view;update all\";\n"},
    {"8-bit user statement kept", [](Dialog& d) { d.iType = QXFEATURE_TYPE_Shape; },
     "say caf\xe9 \xa3;\n", "say caf\xe9 \xa3;\n"},
    {"user statements past the old working limits kept whole", [](Dialog& d) { d.iType = QXFEATURE_TYPE_Shape; },
     std::string(600, 'a') + ";\n" + std::string(600, 'b') + ";\n",
     std::string(600, 'a') + ";\n" + std::string(600, 'b') + ";\n"},
};

TEST_F(KeyinBuild, TextFromTheSettingsAndRebuildingIsStable)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Set for each case, because an earlier one may have left the drawing at 10000 units.
        setUnits(c.units);
        // The type given here is a placeholder; each case sets its own.
        auto d = feature(QXFEATURE_TYPE_Cell);
        c.set(*d);
        std::string first = build(*d, c.old);
        EXPECT_EQ(c.expected, first);
        // The second build starts from the first one's output. A generated statement that was not
        // recognised would be kept as the user's and then appear twice.
        EXPECT_EQ(first, build(*d, first)) << "rebuilt from its own text";
    }
}

TEST_F(KeyinBuild, PlacementStatementKeptAsTheFeatureCommand)
{
    auto d = feature(QXFEATURE_TYPE_Dimension);
    d->biDimPlaceCommand = 4;
    build(*d, "");
    // Building also changes the feature: the generated placement is left in cPlaceCommandA,
    // without its separator.
    EXPECT_STREQ("dimcreate element labelline", d->cPlaceCommandA);

    // the linear default is not the feature's own command
    auto linear = feature(QXFEATURE_TYPE_Linear);
    linear->required.iElementType = 5;
    EXPECT_EQ("place smartline;\n", build(*linear, ""));
    EXPECT_STREQ("", linear->cPlaceCommandA);

    // a custom command replaces the user's statements, with separators made whole
    auto custom = feature(QXFEATURE_TYPE_Linear);
    std::strcpy(custom->cPlaceCommandA, "place line;\nplace arc");
    EXPECT_EQ("place line;\nplace arc;\n", build(*custom, "mine;\n"));
}

TEST_F(KeyinBuild, LinearFillWrittenOnceOverRebuilds)
{
    // value 12 names no command while shapes are not linear, so user statements stay
    auto d = feature(QXFEATURE_TYPE_Linear);
    d->biLinearPlaceCommand = 12;
    d->checks.iFill = 1;
    d->required.iFilled = 1;
    std::string once = build(*d, "mine;\n");
    EXPECT_EQ("active fill on;\nmine;\n", once);
    // Two more builds, since a fill statement taken for the user's would add one more copy with
    // each of them.
    EXPECT_EQ(once, build(*d, build(*d, once)));
}

TEST_F(KeyinBuild, OverlongTextCutAfterTheLastFittingStatement)
{
    // The message about the cut has to reach the log even at debug level 0.
    gSettings.log.iDebugLevel = 0;
    ASSERT_EQ(0, comLog_beginLog(TEXT("Keyin"), 0));
    auto d = feature(QXFEATURE_TYPE_Shape);
    std::strcpy(d->cNameA, "Kerb");
    d->checks.iLevel = 1;
    // memset writes no terminator; the name ends at the zeros that follow in the new record.
    std::memset(d->required.cLevelNameA, 'L', 1000);
    // 8100 characters of the user's own after 1005 generated
    std::string old;
    // A statement is 22 characters long with its separator, the five-digit number keeping the
    // length equal. The loop stops at 369 statements, 8118 characters, so the full text has 1005 +
    // 8118 = 9123.
    for (int i = 0; old.size() < 8100; ++i)
        old += "user statement " + std::to_string(10000 + i) + ";\n";
    old.resize(old.rfind(";\n") + 2);
    std::string built = build(*d, old);
    ASSERT_EQ(0, comLog_endLog(TEXT("Keyin"), 0));

    ASSERT_LE(built.size(), size_t(FEATUREKEYIN_MAX));
    // A statement that no longer fits takes 22 characters and the dots 3, so a text more than 30
    // below the limit would have lost a statement that had room.
    ASSERT_GT(built.size(), size_t(FEATUREKEYIN_MAX - 30));
    ASSERT_EQ("...", built.substr(built.size() - 3));
    std::string kept = built.substr(0, built.size() - 3);
    std::string full = "lv=" + std::string(1000, 'L') + ";\n" + old;
    // The kept part has lost its last separator. With the separator added back it has to be found
    // at the very start of the full text, which fails if the cut fell inside a statement.
    EXPECT_EQ(0u, full.find(kept + ";\n")) << "ends with a whole statement";

    std::string log = qmlog::readFile(general());
    EXPECT_NE(std::string::npos, log.find("Kerb"));
    // The log gives the length before the cut, 9123, not the length that was stored.
    EXPECT_NE(std::string::npos, log.find(std::to_string(full.size())));
}

// The merge works in place on a separated list, and the order says how many statements of the text
// stay in front of the user's.
TEST(KeyinMerge, UserStatementsJoinedAtTheirPlace)
{
    const struct
    {
        const wchar_t* text;
        const wchar_t* user;
        // 0 puts the user's first and 1 after the first statement. A number beyond the count, such
        // as 7, and a negative one both mean the end.
        int            order;
        const wchar_t* expected;
    } cases[] = {
        {L"a;\nb;\n", L"u;\n", 0, L"u;\na;\nb;\n"},
        {L"a;\nb;\n", L"u;\n", 1, L"a;\nu;\nb;\n"},
        {L"a;\nb;\n", L"u;\n", 2, L"a;\nb;\nu;\n"},
        {L"a;\nb;\n", L"u;\n", 7, L"a;\nb;\nu;\n"},
        {L"a;\nb;\n", L"u;\n", -5, L"a;\nb;\nu;\n"},
        {L"a;\nb", L"u", 1, L"a;\nu;\nb"},
        {L"a", L"u", -1, L"a;\nu"},
        {L"\"x;y\";\nb;\n", L"u;\n", 1, L"\"x;y\";\nu;\nb;\n"},
        {L"", L"u;\n", 1, L"u;\n"},
    };
    for (const auto& c : cases)
    {
        // The function edits its first argument, so the literal is copied to a buffer with room
        // for the joined text.
        wchar_t text[64];
        std::wcscpy(text, c.text);
        // A separator is added where two statements meet but not at the end of the result: "a" and
        // "u" at -1 give "a;\nu".
        EXPECT_EQ(0, featureKeyin_mergeCustomKeyin(text, c.user, c.order));
        EXPECT_STREQ(c.expected, text) << c.text << " + " << c.user << " at " << c.order;
    }
    // An empty or null user text and a null target are refused. The last check shows that the
    // refusals left the target as it was.
    wchar_t text[16] = L"a;\n";
    EXPECT_EQ(QX_ERROR, featureKeyin_mergeCustomKeyin(text, L"", 0));
    EXPECT_EQ(QX_ERROR, featureKeyin_mergeCustomKeyin(text, nullptr, 0));
    EXPECT_EQ(QX_ERROR, featureKeyin_mergeCustomKeyin(nullptr, L"u", 0));
    EXPECT_STREQ(L"a;\n", text);
}

TEST(KeyinDimParts, JustificationAndTerminatorSymbols)
{
    // The numbers do not follow the words: 3 is right and 4 is centerright. The parser has to
    // return the same numbers for these words.
    const std::pair<int, const wchar_t*> justs[] = {{1, L"dimension text just left;\n"},
                                                    {2, L"dimension text just centerleft;\n"},
                                                    {4, L"dimension text just centerright;\n"},
                                                    {3, L"dimension text just right;\n"}};
    for (const auto& [value, expected] : justs)
    {
        wchar_t out[64];
        EXPECT_EQ(0, featureKeyin_getDimTextJustKeyinFromDialog(out, std::size(out), value));
        EXPECT_STREQ(expected, out);
    }
    // Ten characters hold the nine letters of "dimension" and the terminator, so the statement is
    // cut to the buffer and still terminated.
    wchar_t shortOut[10];
    featureKeyin_getDimTextJustKeyinFromDialog(shortOut, std::size(shortOut), 1);
    EXPECT_STREQ(L"dimension", shortOut);
    EXPECT_EQ(QX_ERROR, featureKeyin_getDimTextJustKeyinFromDialog(nullptr, 10, 1));

    QXLIB_TERMINATORSYMBOL symbol{};
    wchar_t out[FEATUREKEYIN_SYMBOL_MAX];
    symbol.iType = QXSYMB_TERM_SYMBOL;
    symbol.cChar = 'A';
    symbol.iFont = 3;
    // A character symbol takes two statements, one for the character and one for its font.
    featureKeyin_getDimSymbolKeyinFromDialog(out, L"arrow", &symbol);
    EXPECT_STREQ(L"dimension symbol arrow char A;\ndimension symbol arrow font 3;\n", out);
    // The character and the font are still set from the step before, yet the cell type writes the
    // cell statement alone.
    symbol.iType = QXSYMB_TERM_CELL;
    std::strcpy(symbol.cCellNameA, "TICK");
    featureKeyin_getDimSymbolKeyinFromDialog(out, L"dot", &symbol);
    EXPECT_STREQ(L"dimension symbol dot cell TICK;\n", out);
    // A type with no statement has to empty the output, which still holds the text of the previous
    // call.
    symbol.iType = 9;
    featureKeyin_getDimSymbolKeyinFromDialog(out, L"dot", &symbol);
    EXPECT_STREQ(L"", out);
}

}  // namespace keyinbuildtest
