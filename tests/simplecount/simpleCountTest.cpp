// The simple match count of a candidate, the feature type of a symbology record, the error
// scale and the drawing scale in use.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include "comSymbMatchDim.h"
#include "qxDgnFile.h"
#include "featureElmTypes.h"
#include "featureTypes.h"
#include "flatList.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "qxStringMatchWildcards.h"
#include "tests/common/matchFixture.h"
#include "toolsServices.h"

namespace {

using Dialog = QXLIB_SYMBOLOGYDIALOG;
using Record = QXLIB_ELEMENTSYMBOLOGY;

// Settings this file changes, put back after each test.
struct SavedSettings
{
    // The initialisers take the copies at construction, so an object must exist before the first
    // setting is changed. Only these three parts of gSettings are put back; a test that changes
    // another part has to restore it itself or add it here.
    DICTIONARY_SETTINGS_CONFIG       config = gSettings.config;
    DICTIONARY_SETTINGS_DRAWINGSCALE scale = gSettings.dialog.tools.drawingScale;
    Int32                            allowRanges = gSettings.dialog.conform.scanType.iAllowRanges;
    ~SavedSettings()
    {
        gSettings.config = config;
        gSettings.dialog.tools.drawingScale = scale;
        gSettings.dialog.conform.scanType.iAllowRanges = allowRanges;
    }
};

// Fixture that counts one member against one element. Tests write through checks, required and
// elm, while count() hands over only feature and element, so those names have to stay views into
// these two objects. linear(), cell() and text() each start again from blank ones.
class SimpleCount : public matchtest::MatchDrawing
{
public:
    // the rows below set these up through the fixture
    using MatchDrawing::checks;
    using MatchDrawing::dir;
    using MatchDrawing::elm;
    using MatchDrawing::feature;
    using MatchDrawing::required;

    // As a member this is built before SetUp() and destroyed after the test body, so the changes
    // made in SetUp() are undone as well.
    SavedSettings                      saved;
    std::unique_ptr<QXLIB_FLATFEATURE> member = std::make_unique<QXLIB_FLATFEATURE>();

    void SetUp() override
    {
        MatchDrawing::SetUp();
        // Shape and pattern checks, error tolerances and the drawing scale all start switched off,
        // so a row meets only the settings it turns on itself.
        gSettings.config.bCheckShapesAsLinear = 0;
        gSettings.config.bCheckPatterns = 0;
        gSettings.config.dMaxErrorScale = 0;
        gSettings.config.dMaxErrorUors = 0;
        gSettings.dialog.tools.drawingScale.UseScale = false;
        linear();
    }
    // a Linear feature for lines and a line
    void linear()
    {
        *feature = Dialog{};
        *element = Record{};
        // The type and the accepted element type must be written after the reset, which clears the
        // checks together with the rest of the feature. Calling cell() or text() later therefore
        // also withdraws the acceptance of lines.
        feature->iType = QXFEATURE_TYPE_Linear;
        elm.iElementType = LINE_ELM;
        checks.iElmTypes[LINE_ELM] = 1;
    }
    // a Cell feature for cell headers and a named cell
    void cell()
    {
        *feature = Dialog{};
        *element = Record{};
        feature->iType = QXFEATURE_TYPE_Cell;
        elm.iElementType = CELL_HEADER_ELM;
        // The name is in capitals so that the case-sensitivity row can require "door" and differ
        // in case alone.
        std::strcpy(elm.cCellNameA, "DOOR");
        checks.iElmTypes[CELL_HEADER_ELM] = 1;
    }
    // a Text feature for texts and a text
    void text()
    {
        *feature = Dialog{};
        *element = Record{};
        feature->iType = QXFEATURE_TYPE_Text;
        elm.iElementType = TEXT_ELM;
        checks.iElmTypes[TEXT_ELM] = 1;
    }
    // Runs the simple count on the current feature and element and returns the member's score. The
    // call has to return 0 and overwrite all three values; a field it left alone would show up as
    // 7.
    QXLIB_MATCHSCORE count()
    {
        member->dialog = feature.get();
        member->score = {7, 7, 7};   // stale values must not survive
        EXPECT_EQ(0, flatListFunc_getMatchScore(member.get(), element.get()));
        return member->score;
    }
};

// One row of the table. setUp runs on a fresh Linear feature and line, so it states only what
// differs from them; a row about cells or texts calls cell() or text() first, because a later call
// would wipe its values.
struct Row
{
    const char*                         name;
    std::function<void(SimpleCount&)>   setUp;
    int                                 matches, mismatches;
};

// Each row's counts include the element-type check (one match unless the row says so).
TEST_F(SimpleCount, AttributesCountOneMatchOrMismatchEach)
{
    const Row rows[] = {
        {"element type not accepted", [](SimpleCount& t) { t.checks.iElmTypes[LINE_ELM] = 0; }, 0, 1},
        {"colour equal, weighting 2",
         [](SimpleCount& t) {
             // Weighting 2 makes the colour count three times: 1 for the element type plus 3 gives
             // 4 matches, and in the next row a different colour gives 3 mismatches.
             gSettings.config.weighting[QXWEIGHTING_COLOUR] = 2;
             t.checks.iColour = 1;
             t.required.iColour = t.elm.iColour = 3;
         },
         4, 0},
        {"colour differs, weighting 2",
         [](SimpleCount& t) {
             gSettings.config.weighting[QXWEIGHTING_COLOUR] = 2;
             t.checks.iColour = 1;
             t.required.iColour = 3;
             t.elm.iColour = 4;
         },
         1, 3},
        {"colour in a range only while ranges are allowed",
         [](SimpleCount& t) {
             t.checks.iColour = t.checks.iColourRange = 1;
             t.required.iColour = 3;
             t.elm.iColour = 5;
             // Colour 5 is not the required 3 but lies within 4-6. The loop below counts this row
             // twice, with ranges off and on, and does not read its two count columns.
             std::strcpy(t.feature->cColourRangeA, "4-6");
         },
         1, 1},
        {"level names without case, weight differs",
         [](SimpleCount& t) {
             t.checks.iLevel = t.checks.iWeight = 1;
             std::strcpy(t.required.cLevelNameA, "Kerb");
             // "Kerb" and "KERB" are one level, so type and level give 2 matches, while weight 2
             // against 4 gives the mismatch.
             std::strcpy(t.elm.cLevelNameA, "KERB");
             t.required.iWeight = 2;
             t.elm.iWeight = 4;
         },
         2, 1},
        {"attribute id differs",
         [](SimpleCount& t) {
             t.checks.iUserData = 1;
             // Only the required side is set; the element keeps its blank id, which differs from
             // 9.
             t.required.iAttributeId = 9;
         },
         1, 1},
        {"fill and fill colour",
         [](SimpleCount& t) {
             t.checks.iFill = t.checks.iFillColour = 1;
             t.required.iFilled = t.elm.iFilled = 1;
             // The two checks count separately: equal fill is a match next to the element type,
             // and colour 2 against 3 is the mismatch.
             t.required.iFillColour = 2;
             t.elm.iFillColour = 3;
         },
         2, 1},
        {"X angle 0.1 degree off",
         [](SimpleCount& t) {
             t.cell();
             t.checks.iXAngle = 1;
             // The element type supplies one match, so the X check adds a match and a mismatch
             // together: near enough, yet not equal. The Z row below has the same offset and adds
             // a match alone.
             t.elm.dAngleX = 0.1;
         },
         2, 1},
        {"Y angle 0.5 degree off",
         [](SimpleCount& t) {
             t.cell();
             t.checks.iYAngle = 1;
             // At half a degree the Y check adds no match any more, only the mismatch.
             t.elm.dAngleY = 0.5;
         },
         1, 1},
        {"Z angle 0.1 degree off",
         [](SimpleCount& t) {
             t.cell();
             t.checks.iAngle = 1;
             t.elm.dAngleZ = 0.1;
         },
         2, 0},
        {"flipped text",
         [](SimpleCount& t) {
             t.text();
             t.checks.iFlipText = 1;
             // A rotation of 180 degrees is enough for the text to be counted as flipped.
             t.elm.dAngleZ = 180;
         },
         1, 1},
        {"cell name is case-sensitive",
         [](SimpleCount& t) {
             t.cell();
             t.checks.iCellName = 1;
             // cell() named the element "DOOR". Unlike level names, cell names that differ only in
             // case are a mismatch.
             std::strcpy(t.required.cCellNameA, "door");
         },
         1, 1},
        {"cell scale near, other axis at the drawing scale",
         [](SimpleCount& t) {
             t.cell();
             gSettings.dialog.tools.drawingScale.UseScale = true;
             gSettings.dialog.tools.drawingScale.ActiveScale = 2;
             t.checks.iCellXScale = t.checks.iCellYScale = 1;
             t.required.scale = {1, 1, 1};
             // Required scale 1 at drawing scale 2 asks for 2. Y is exactly 2 and matches; X at
             // 2.05 is near, so it adds both a match and a mismatch. With the element type that
             // makes 3 and 1.
             t.elm.scale = {2.05, 2, 1};
         },
         3, 1},
        {"cell not in a missing library",
         [](SimpleCount& t) {
             t.cell();
             gSettings.config.bCellCaching = 1;
             // Next to the match for the element type, the two library checks together add one
             // match and two mismatches.
             t.checks.iCellLibrary = t.checks.iCellLibraryChecksum = 1;
             std::strcpy(t.required.cCellLibraryA, (t.dir / "missing.cel").string().c_str());
         },
         2, 2},
        {"text width 3 percent off",
         [](SimpleCount& t) {
             t.text();
             t.checks.iTextWidth = 1;
             t.required.dTextWidth = 1.0;
             // At 3 percent the width adds a match and a mismatch, and at 6 percent in the next
             // row only the mismatch, so the limit for near lies between them. SetUp() zeroed
             // dMaxErrorScale and dMaxErrorUors, so neither of them supplies it.
             t.elm.dTextWidth = 1.03;
         },
         2, 1},
        {"text width 6 percent off",
         [](SimpleCount& t) {
             t.text();
             t.checks.iTextWidth = 1;
             t.required.dTextWidth = 1.0;
             t.elm.dTextWidth = 1.06;
         },
         1, 1},
        {"text height at the drawing scale",
         [](SimpleCount& t) {
             t.text();
             gSettings.dialog.tools.drawingScale.UseScale = true;
             gSettings.dialog.tools.drawingScale.ActiveScale = 2;
             t.checks.iTextHeight = 1;
             // 1.5 at drawing scale 2 is the element's 3, an exact match that adds no mismatch.
             t.required.dTextHeight = 1.5;
             t.elm.dTextHeight = 3;
         },
         2, 0},
        {"text height at a listed drawing scale, multi-scale on",
         [](SimpleCount& t) {
             t.text();
             gSettings.dialog.tools.drawingScale.MultiScale = 1;
             // UseScale is still false here, so the match can only come from the list: 1.5 x 2 =
             // 3.
             std::strcpy(gSettings.dialog.tools.drawingScale.MultiScales, "2");
             t.checks.iTextHeight = 1;
             t.required.dTextHeight = 1.5;
             t.elm.dTextHeight = 3;
         },
         2, 0},
        {"text height at a listed drawing scale, multi-scale off: the list is not used",
         [](SimpleCount& t) {
             t.text();
             // Same heights and same list as the row above; the switch alone turns the match into
             // a mismatch.
             gSettings.dialog.tools.drawingScale.MultiScale = 0;
             std::strcpy(gSettings.dialog.tools.drawingScale.MultiScales, "2");
             t.checks.iTextHeight = 1;
             t.required.dTextHeight = 1.5;
             t.elm.dTextHeight = 3;
         },
         1, 1},
        {"matching string",
         [](SimpleCount& t) {
             t.text();
             t.checks.iTextString = 1;
             t.feature->iTextWildcardLevel = QXSTRING_WILDCARD_Simple;
             // The backtick separates two patterns, and "Side St" fits the second. A string that
             // matches adds 2 matches, which with the element type gives 3, while one that does
             // not match adds a single mismatch in the next row.
             std::strcpy(t.required.cTextA, "Main*`Side*");
             std::strcpy(t.elm.cTextA, "Side St");
         },
         3, 0},
        {"string that matches no pattern",
         [](SimpleCount& t) {
             t.text();
             t.checks.iTextString = 1;
             t.feature->iTextWildcardLevel = QXSTRING_WILDCARD_Simple;
             std::strcpy(t.required.cTextA, "Main*");
             std::strcpy(t.elm.cTextA, "Side St");
         },
         1, 1},
        {"upper case required of a lower-case text",
         [](SimpleCount& t) {
             t.text();
             t.checks.iTextCase = 1;
             t.feature->iTextCase = QXFEATURE_TEXTCASE_Upper;
             // The lower-case letters alone cause the mismatch; iTextString is off, so the wording
             // is not compared.
             std::strcpy(t.elm.cTextA, "Main St");
         },
         1, 1},
        {"line spacing 10 percent off",
         [](SimpleCount& t) {
             t.text();
             t.checks.iLineSpacing = 1;
             t.required.dLineSpacing = 1.1;
             t.elm.dLineSpacing = 1.0;
             // Equal spacing types and a spacing of 1.0 against 1.1 together add two matches and
             // one mismatch to the element type.
             t.required.iLineSpacingType = t.elm.iLineSpacingType = 1;
         },
         3, 1},
        {"hatch pattern colour and weight on a shape",
         [](SimpleCount& t) {
             t.linear();
             t.feature->iType = QXFEATURE_TYPE_Hatch;
             t.elm.iElementType = SHAPE_ELM;
             t.checks.iElmTypes[SHAPE_ELM] = 1;
             t.checks.biHatchColour = t.checks.biHatchWeight = 1;
             // The modifiers mark the element's pattern as having a colour and a weight of its
             // own. Colour 4 equals 4, and the required weight 1 differs from the element's blank
             // one, hence 2 and 1.
             t.elm.iPatternModifiers = QXSYMB_PATMOD_COLOUR | QXSYMB_PATMOD_WEIGHT;
             t.required.iPatternColour = t.elm.iPatternColour = 4;
             t.required.iPatternWeight = 1;
         },
         2, 1},
        {"hatch angle below 0 read as its turn",
         [](SimpleCount& t) {
             t.linear();
             t.feature->iType = QXFEATURE_TYPE_Hatch;
             t.elm.iElementType = SHAPE_ELM;
             t.checks.iElmTypes[SHAPE_ELM] = 1;
             t.checks.biHatchAngle = 1;
             t.elm.iPatternModifiers = QXSYMB_PATMOD_ANGLE1;
             t.required.dHatchAngle = 315;
             // -45 + 360 = 315, so both angles are the same direction and must not be compared as
             // plain numbers.
             t.elm.dHatchAngle = -45;
         },
         2, 0},
        {"dimension annotation scale counts twice, symbol by type and character",
         [](SimpleCount& t) {
             t.linear();
             t.feature->iType = QXFEATURE_TYPE_Dimension;
             t.elm.iElementType = DIMENSION_ELM;
             t.checks.iElmTypes[DIMENSION_ELM] = 1;
             t.checks.iDimAnnotationScale = t.checks.iDimSymArrow = 1;
             t.required.bDimAnnotationScale = t.elm.bDimAnnotationScale = 1;
             t.required.dDimAnnotationScale = 2;
             t.elm.dDimAnnotationScale = 4;
             t.required.dimArrowSymbol.iType = t.elm.dimArrowSymbol.iType = QXSYMB_TERM_SYMBOL;
             t.required.dimArrowSymbol.cChar = 'a';
             t.elm.dimArrowSymbol.cChar = 'b';
         },
         // type, annotation flag, symbol type, font, uniform scale; scale and character differ
         5, 2},
    };
    // The order of the next steps matters: blank feature and element, then the copy of the
    // settings, then the row's own changes.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        linear();
        // Destroyed at the end of each pass, also when continue is taken. Without it a weighting
        // of 2 or a drawing scale would carry over into the rows that follow.
        SavedSettings keep;
        row.setUp(*this);
        // The row is picked by words in its name, so renaming it without "ranges are allowed"
        // would send it through the ordinary comparison under whatever range setting is in force.
        if (std::strstr(row.name, "ranges are allowed"))
        {
            gSettings.dialog.conform.scanType.iAllowRanges = 0;
            EXPECT_EQ(1, count().iMatches);
            gSettings.dialog.conform.scanType.iAllowRanges = 1;
            QXLIB_MATCHSCORE s = count();
            EXPECT_EQ(2, s.iMatches);
            EXPECT_EQ(0, s.iMismatches);
            continue;
        }
        QXLIB_MATCHSCORE s = count();
        EXPECT_EQ(row.matches, s.iMatches);
        EXPECT_EQ(row.mismatches, s.iMismatches);
        // The simple count fills in matches and mismatches only; the score itself has to come back
        // as zero instead of the 7 that count() put there.
        EXPECT_EQ(0, s.iScore);
    }
}

// The count and the match share the dimension length rules: what a length is measured in
// and whether it needs extension lines. Text height 10 and width 0.1, tolerance 0.1.
TEST_F(SimpleCount, DimensionLengthsCountAsTheMatchComparesThem)
{
    // SKIPPED means that the length adds neither a match nor a mismatch, which the match as a
    // whole treats as passed.
    enum { SKIPPED, MATCH, MISMATCH };
    using Checks = QXLIB_SYMBOLOGYCHECKS;
    struct Case
    {
        const char*     what;
        bool            extensionLines;
        // Pointers to members let one loop switch on any check and set the same length field in
        // both the required and the element record.
        Int32 Checks::* check;
        double Record::*value;
        double          required, element;
        int             outcome;
    };
    // The factors are multiplied by a text size before the tolerance applies. Leader: 1.0 and 1.5
    // text widths of 0.1 are 0.1 and 0.15, 0.05 apart and within 0.1; 3.0 gives 0.3, which is 0.2
    // apart. Terminator: 0.1 and 0.2 text heights of 10 are 1 and 2, far outside.
    const Case cases[] = {
        {"minimum leader in text widths: 0.1 against 0.15", true, &Checks::iDimMinLeader,
         &Record::dDimTerminatorMinLeader, 1.0, 1.5, MATCH},
        {"minimum leader in text widths: 0.1 against 0.3", true, &Checks::iDimMinLeader,
         &Record::dDimTerminatorMinLeader, 1.0, 3.0, MISMATCH},
        {"minimum leader without extension lines", false, &Checks::iDimMinLeader, &Record::dDimTerminatorMinLeader, 1.0,
         3.0, SKIPPED},
        {"extension offset without extension lines", false, &Checks::iDimExtOffset, &Record::dDimExtensionOffset, 0.1,
         0.2, SKIPPED},
        {"terminator width in text heights, extension lines or not", false, &Checks::iDimTermWidth,
         &Record::dDimTerminatorWidth, 0.1, 0.2, MISMATCH},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        linear();
        feature->iType = QXFEATURE_TYPE_Dimension;
        elm.iElementType = DIMENSION_ELM;
        checks.iElmTypes[LINE_ELM] = 0;
        checks.iElmTypes[DIMENSION_ELM] = 1;
        // The text sizes are set on the element only, so the required factors are measured by the
        // element's text too.
        elm.dDimTextHeight = 10;
        elm.dDimTextWidth = 0.1;
        required.bDimExtensionLines = elm.bDimExtensionLines = c.extensionLines;
        // The tolerance is kept in UORs, so 0.1 master unit is converted with the model's own
        // resolution.
        gSettings.config.dMaxErrorUors = 0.1 * qxDgnFile_getUorsByModelRef(model);
        // With this and dMaxErrorScale at zero, tools_getErrorScale() gives 0 and only the
        // absolute tolerance decides.
        gSettings.config.dMinMuErrorScale = 0;
        checks.*c.check = 1;
        required.*c.value = c.required;
        elm.*c.value = c.element;
        // an extension colour that differs is not looked at either
        checks.iDimExtColour = 1;
        required.iDimExtensionColour = 3;
        // With extension lines the colours are equal and add one match; without them they differ,
        // so looking at them by mistake would show as an extra mismatch.
        elm.iDimExtensionColour = c.extensionLines ? 3 : 4;

        QXLIB_MATCHSCORE matched{};
        // The full match runs on the same feature and element that count() uses below, so a rule
        // changed in only one of the two breaks the comparison.
        const bool result = comSymbMatch_dim(feature.get(), element.get(), 1.0, comSymb_getGlobalErrorUors(),
                                             tools_getErrorScale(model), nullptr, nullptr, false, nullptr, false,
                                             &matched, model, 0, 0, L"", L"");
        const QXLIB_MATCHSCORE counted = count();
        const int colour = c.extensionLines;   // an equal colour counts one match where it is looked at
        // A skipped length must not fail the match, so only MISMATCH expects false.
        EXPECT_EQ(c.outcome != MISMATCH, result);
        EXPECT_EQ(colour + (c.outcome == MATCH), matched.iMatches);
        EXPECT_EQ(c.outcome == MISMATCH, matched.iMismatches);
        // First case: colour 1 and length 1 give 2 for the match and 3 for the count. Third case:
        // nothing is looked at, so 0 and 1.
        EXPECT_EQ(1 + colour + (c.outcome == MATCH), counted.iMatches);   // the element type counts too
        EXPECT_EQ(c.outcome == MISMATCH, counted.iMismatches);
    }
}

// Zero is expected where member and element are not compared at all, as distinct from a comparison
// that finds mismatches. The colour check is on so that a comparison would have something to
// count.
TEST_F(SimpleCount, GroupsAndUnsuitedMembersScoreZero)
{
    checks.iColour = 1;
    member->iFlags = QXFEATURE_FLAG_Group;
    QXLIB_MATCHSCORE s = count();
    // count() starts from sevens, so a zero sum also shows that the early way out clears the old
    // score.
    EXPECT_EQ(0, s.iMatches + s.iMismatches + s.iScore);

    member->iFlags = 0;
    feature->iType = QXFEATURE_TYPE_Text;   // a line is no text
    s = count();
    EXPECT_EQ(0, s.iMatches + s.iMismatches + s.iScore);

    // a Hatch element suits a Linear member only from the hatch's side
    linear();
    // With patterns checked, a hatched shape has the feature type Hatch, as the record rules
    // further down confirm, and a Linear member is then not compared with it.
    gSettings.config.bCheckPatterns = 1;
    elm.iElementType = SHAPE_ELM;
    elm.bHatched = 1;
    EXPECT_EQ(0, count().iMismatches + count().iMatches);
    // AnyElement does get compared, and linear() left only lines accepted, so the shape is one
    // mismatch.
    feature->iType = QXFEATURE_TYPE_AnyElement;
    EXPECT_EQ(1, count().iMismatches);   // shapes are not among its element types

    member->score = {7, 7, 7};
    // A null element returns 0 and leaves the score as it was, in contrast to an unsuited member,
    // whose score is cleared. A null member also just returns 0.
    EXPECT_EQ(0, flatListFunc_getMatchScore(member.get(), nullptr));
    EXPECT_EQ(7, member->score.iMatches);
    EXPECT_EQ(0, flatListFunc_getMatchScore(nullptr, element.get()));
}

TEST(FeatureTypeBySym, RecordRules)
{
    SavedSettings saved;
    // Switched off so that the closed and filled cases are free to come out as Shape.
    gSettings.config.bCheckShapesAsLinear = 0;
    struct Case
    {
        const char* name;
        int         elementType;
        bool        open;
        const char* cellName;
        Int32       cellFlags;
        // A zero ends the list of ids: in {7, 0, 22062} the note linkage is not reached and the
        // cell stays a Cell, while {7, 22062} makes it a Note.
        Int32       linkages[3];
        Int32       filled;
        UInt8       hatched;
        bool        patterns;
        int         expected;
    };
    // The cases come in pairs that change one input. A "DWG Hatch" cell needs both its linkage and
    // the pattern check to be a Hatch; take either away and it is a Cell. The region flag can
    // stand in for the name. Fill turns a cell into a Shape but leaves a line Linear.
    const Case cases[] = {
        {"line", 3, true, "", 0, {}, 0, 0, false, QXFEATURE_TYPE_Linear},
        {"open B-spline", 27, true, "", 0, {}, 0, 0, false, QXFEATURE_TYPE_Linear},
        {"closed B-spline", 27, false, "", 0, {}, 0, 0, false, QXFEATURE_TYPE_Shape},
        {"element type 25", 25, false, "", 0, {}, 0, 0, false, QXFEATURE_TYPE_Command},
        {"unnamed cell with the note flag", 2, false, "", QXSYMB_CELL_NOTE, {}, 0, 0, false, QXFEATURE_TYPE_Note},
        {"unnamed cell with the note linkage", 2, false, "", 0, {7, 22062}, 0, 0, false, QXFEATURE_TYPE_Note},
        {"note linkage after the end of the ids", 2, false, "", 0, {7, 0, 22062}, 0, 0, false, QXFEATURE_TYPE_Cell},
        {"named cell with the note flag", 2, false, "N", QXSYMB_CELL_NOTE, {}, 0, 0, false, QXFEATURE_TYPE_Cell},
        {"3D cell", 2, false, "BOX", QXSYMB_CELL_3D, {}, 0, 0, false, QXFEATURE_TYPE_3DObject},
        {"Smart Solid", 2, false, "Smart Solid", 0, {}, 0, 0, false, QXFEATURE_TYPE_3DObject},
        {"DWG Hatch with its linkage", 2, false, "DWG Hatch", 0, {22232}, 0, 0, true, QXFEATURE_TYPE_Hatch},
        {"DWG Hatch, patterns not checked", 2, false, "DWG Hatch", 0, {22232}, 0, 0, false, QXFEATURE_TYPE_Cell},
        {"DWG Hatch without its linkage", 2, false, "DWG Hatch", 0, {}, 0, 0, true, QXFEATURE_TYPE_Cell},
        {"region cell with the hatch linkage", 2, false, "R", QXSYMB_CELL_ASSOCREGION, {22232}, 0, 0, true,
         QXFEATURE_TYPE_Hatch},
        {"filled cell", 2, false, "C", 0, {}, 1, 0, false, QXFEATURE_TYPE_Shape},
        {"hatched shape", 6, false, "", 0, {}, 0, 1, true, QXFEATURE_TYPE_Hatch},
        {"hatched shape, patterns not checked", 6, false, "", 0, {}, 0, 1, false, QXFEATURE_TYPE_Shape},
        {"filled line stays linear", 3, true, "", 0, {}, 1, 1, true, QXFEATURE_TYPE_Linear},
    };
    auto record = std::make_unique<Record>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        *record = Record{};
        record->iElementType = c.elementType;
        record->bOpen = c.open;
        std::strcpy(record->cCellNameA, c.cellName);
        record->iCellFlags = c.cellFlags;
        // Copies all three ids; the reset above has blanked any further ones, so nothing from the
        // previous case remains in the list.
        std::memcpy(record->iLinkageIds, c.linkages, sizeof c.linkages);
        record->iFilled = c.filled;
        record->bHatched = c.hatched;
        gSettings.config.bCheckPatterns = c.patterns;
        // Kept to show that working out the type only reads the record and writes nothing back
        // into it.
        Record before = *record;
        EXPECT_EQ(c.expected, feature_getFeatureTypeBySym(record.get()));
        EXPECT_EQ(0, std::memcmp(&before, record.get(), sizeof before));
    }
    // A null record gets the same answer as element type 25 in the table, so callers receive a
    // type in this case too.
    EXPECT_EQ(QXFEATURE_TYPE_Command, feature_getFeatureTypeBySym(nullptr));
}

class ErrorScale : public matchtest::MatchDrawing
{
protected:
    SavedSettings saved;
    // The resolution is the product of the two values. The current info is read first so that its
    // other fields survive the write. A failed ASSERT leaves only this helper, and the calling
    // test carries on.
    void setUorsPerMaster(double sub, double master)
    {
        ModelInfo info;
        ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, model));
        info.uorPerSub = sub;
        info.subPerMaster = master;
        ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(model, &info));
    }
};

// A scale above zero in dMaxErrorScale wins outright. Otherwise the minimum scale applies, but
// only if the tolerance in UORs is greater than that scale of a master unit; in the remaining
// cases the result is 0.
TEST_F(ErrorScale, ConfiguredScaleElseMinimumMasterUnitScale)
{
    setUorsPerMaster(10, 100);   // 1000 UORs per master unit
    struct Case
    {
        double maxScale, minMuScale, maxUors, expected;
    };
    // The limit is 1000 x 0.001 = 1 UOR: a tolerance of 2 is above it and yields 0.001, exactly 1
    // is not and yields 0. The -1 is treated as not configured, and 0.5 is below the limit.
    const Case cases[] = {
        {0.5, 0.001, 0, 0.5},   // configured: the same for every model
        {0.5, 0.001, 2, 0.5},
        {0, 0.001, 2, 0.001},   // tolerance above 1000 x 0.001
        {0, 0.001, 1, 0.0},     // not above
        {0, 0, 2, 0.0},         // no minimum
        {-1, 0.001, 0.5, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.maxScale << " " << c.minMuScale << " " << c.maxUors);
        gSettings.config.dMaxErrorScale = c.maxScale;
        gSettings.config.dMinMuErrorScale = c.minMuScale;
        gSettings.config.dMaxErrorUors = c.maxUors;
        EXPECT_DOUBLE_EQ(c.expected, tools_getErrorScale(model));
    }
    // A configured scale does not depend on a model, so a null model has to be accepted here.
    gSettings.config.dMaxErrorScale = 0.5;
    EXPECT_DOUBLE_EQ(0.5, tools_getErrorScale(nullptr));
}

TEST(DrawingScale, EffectiveOnlyWhileUsed)
{
    SavedSettings saved;
    gSettings.dialog.tools.drawingScale.ActiveScale = 2.5;
    gSettings.dialog.tools.drawingScale.UseScale = false;
    // ActiveScale keeps its 2.5 while unused; the effective value of 1 leaves lengths multiplied
    // by it unchanged.
    EXPECT_DOUBLE_EQ(1.0, toolsDrawingScale_getEffective());
    gSettings.dialog.tools.drawingScale.UseScale = true;
    EXPECT_DOUBLE_EQ(2.5, toolsDrawingScale_getEffective());
}

}
