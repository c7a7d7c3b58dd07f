// Cell matching: name, kind, annotation, scales, tags and enter-data fields.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "comSymbMatchCell.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxStringDynamic.h"
#include "tests/cell/cellFixture.h"
#include "tests/common/matchFixture.h"

namespace {

using celltest::fs::path;

using matchtest::Outcome;

// The defaults give a plain comparison at scale 1 that goes through all checks. A test changes
// only the option it is about.
struct Options
{
    double         scale = 1.0;
    const wchar_t* multiScales = nullptr;
    bool           useRanges = false;
    bool           stop = false;
};

// A zeroed feature and element in an active drawing; the settings the matcher reads are
// put back after each test.
class CellMatching : public celltest::CellFiles
{
protected:
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG>  feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> element = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    // These references point into the feature and the element allocated above, so the members must
    // keep this order. The two objects are cleared in place and not replaced; a new allocation
    // would leave the references dangling.
    QXLIB_SYMBOLOGYCHECKS&                  checks = feature->checks;
    QXLIB_ELEMENTSYMBOLOGY&                 required = feature->required;
    QXLIB_ELEMENTSYMBOLOGY&                 elm = *element;
    // Copied at construction, before SetUp changes the settings, and written back in TearDown so
    // that the next test starts from the same configuration.
    decltype(gSettings.config)              saved = gSettings.config;

    void SetUp() override
    {
        CellFiles::SetUp();
        openDrawing();
        // Zero weights make each check count once. The weighted cases raise a weight themselves.
        std::memset(gSettings.config.weighting, 0, sizeof gSettings.config.weighting);
        gSettings.config.iWildcardType = 1;
        gSettings.config.bCellCaching = 0;
        feature->iType = QXFEATURE_TYPE_Cell;
        elm.iElementType = 2;
        // Required and actual scale start equal, and not at the zero that a cleared record would
        // hold.
        elm.scale = required.scale = DPoint3d{1, 1, 1};
    }
    void TearDown() override
    {
        gSettings.config = saved;
        CellFiles::TearDown();
    }

    // Runs the matcher on the fixture's feature and element as they stand, against the active
    // model, and gathers text, flags and score in one Outcome.
    Outcome match(const Options& options = {})
    {
        return matchtest::collect([&](wchar_t** list, QXLIB_SYMBOLOGYCHECKS* flags, QXLIB_MATCHSCORE* score) {
            return comSymbMatch_cell(feature.get(), element.get(), options.scale, 0, 0, options.multiScales, list,
                                     options.useRanges, flags, options.stop, score, mdlModelRef_getActive());
        });
    }

    // Brings feature, element and weights back to the state that SetUp leaves, since a case may
    // change any of them. The wildcard type is not touched, so a test that depends on a certain
    // level sets it after this call.
    void reset()
    {
        std::memset(feature.get(), 0, sizeof *feature);
        std::memset(element.get(), 0, sizeof *element);
        feature->iType = QXFEATURE_TYPE_Cell;
        elm.iElementType = 2;
        elm.scale = required.scale = DPoint3d{1, 1, 1};
        std::memset(gSettings.config.weighting, 0, sizeof gSettings.config.weighting);
    }
};

// One row for the tables below: setup fills the cleared feature and element, and the remaining
// fields are the expected outcome.
struct CellCase
{
    const char*                                                       name;
    std::function<void(QXLIB_SYMBOLOGYDIALOG&, QXLIB_ELEMENTSYMBOLOGY&)> setup;
    bool                                                              match;
    const wchar_t*                                                    text;
    int                                                               matches, mismatches;
    int                                                               score;   // -1: not checked
};

void setName(char (&field)[512], const char* name)
{
    // At most 511 characters are copied. The last byte is not written, so the text stays
    // terminated because the records were zeroed beforehand.
    std::strncpy(field, name, sizeof field - 1);
}

TEST_F(CellMatching, NameKindAnnotationTagsAndProportion)
{
    // A check that agrees scores 100 and counts one match. Only the annotation bit decides the
    // annotation rows: the shared bit on the element makes no difference. A scale of 1 x 2 scores
    // 50 / 3, which is 16 in integer arithmetic, where the other differences with an exact score
    // give 0.
    const CellCase cases[] = {
        {"pattern matches", [](auto& f, auto& e) { f.checks.iCellName = 1; setName(f.required.cCellNameA, "DOOR*"); setName(e.cCellNameA, "DOOR_1"); },
         true, L"", 1, 0, 100},
        {"pattern ignores case", [](auto& f, auto& e) { f.checks.iCellName = 1; setName(f.required.cCellNameA, "DOOR*"); setName(e.cCellNameA, "door_1"); },
         true, L"", 1, 0, 100},
        {"other name", [](auto& f, auto& e) { f.checks.iCellName = 1; setName(f.required.cCellNameA, "DOOR*"); setName(e.cCellNameA, "WINDOW"); },
         false, L"Cell name (DOOR*)", 0, 1, -1},
        {"weighted mismatch", [](auto& f, auto& e) { f.checks.iCellName = 1; setName(f.required.cCellNameA, "DOOR"); setName(e.cCellNameA, "WINDOW");
                                                     // The weight is added to the single count, so weight
                                                     // 2 turns one mismatch into 3. The next row does the
                                                     // same for a match, with 3 matches and a score of
                                                     // 300.
                                                     gSettings.config.weighting[QXWEIGHTING_CELL_NAME] = 2; },
         false, L"Cell name (DOOR)", 0, 3, -1},
        {"weighted match", [](auto& f, auto& e) { f.checks.iCellName = 1; setName(f.required.cCellNameA, "DOOR"); setName(e.cCellNameA, "door");
                                                  gSettings.config.weighting[QXWEIGHTING_CELL_NAME] = 2; },
         true, L"", 3, 0, 300},
        {"pattern that cannot run", [](auto& f, auto& e) { f.checks.iCellName = 1; setName(f.required.cCellNameA, "(["); setName(e.cCellNameA, "DOOR");
                                                           // The unclosed "([" is no usable pattern at this
                                                           // level. The name is then left out of the
                                                           // comparison: no match and no mismatch is counted,
                                                           // and the result stays true.
                                                           gSettings.config.iWildcardType = 4; },
         true, L"", 0, 0, 0},
        {"point cell wanted", [](auto& f, auto& e) { f.checks.iCellType = 1; f.required.iGraphicCell = 0; e.iGraphicCell = 1; },
         false, L"Is a graphic cell", 0, 1, 0},
        {"graphic cell wanted", [](auto& f, auto& e) { f.checks.iCellType = 1; f.required.iGraphicCell = 1; e.iGraphicCell = 0; },
         false, L"Is a point cell", 0, 1, 0},
        {"annotation cell not wanted", [](auto& f, auto& e) { f.checks.iAnnotationCell = 1; e.iCellFlags = QXSYMB_CELL_ANNOTATION | QXSYMB_CELL_SHARED; },
         false, L"Is annotation cell", 0, 1, 0},
        {"annotation cell wanted", [](auto& f, auto& e) { f.checks.iAnnotationCell = 1; f.required.iCellFlags = QXSYMB_CELL_ANNOTATION; e.iCellFlags = QXSYMB_CELL_SHARED; },
         false, L"Not annotation cell", 0, 1, 0},
        {"annotation flags agree", [](auto& f, auto& e) { f.checks.iAnnotationCell = 1; f.required.iCellFlags = QXSYMB_CELL_ANNOTATION; e.iCellFlags = QXSYMB_CELL_ANNOTATION; },
         true, L"", 1, 0, 100},
        {"annotation scale on", [](auto& f, auto& e) { f.checks.iAnnotationScale = 1; e.iAnnotationScaleOn = 1; },
         false, L"Annotation scale is on", 0, 1, 0},
        {"annotation scale off", [](auto& f, auto&) { f.checks.iAnnotationScale = 1; f.required.iAnnotationScaleOn = 1; },
         false, L"Annotation scale is off", 0, 1, 0},
        {"tag missing", [](auto& f, auto&) { f.checks.iCellTags = 1; f.biCellTagsRequired = 1; },
         false, L"Tag missing", 0, 1, 0},
        {"tags present", [](auto& f, auto& e) { f.checks.iCellTags = 1; f.biCellTagsRequired = 1; e.dTagSetCount = 2; },
         true, L"", 1, 0, 100},
        {"tags disallowed", [](auto& f, auto& e) { f.checks.iCellTags = 1; e.dTagSetCount = 1; },
         false, L"Disallowed tag", 0, 1, 0},
        {"no tags, none wanted", [](auto& f, auto&) { f.checks.iCellTags = 1; },
         true, L"", 1, 0, 100},
        {"non-proportional", [](auto& f, auto& e) { f.checks.biScaleLock = 1; e.scale = DPoint3d{1, 2, 1}; },
         false, L"Non-proportional scale (1.00 x 2.00)", 0, 1, 50 / 3},
        {"proportional", [](auto& f, auto& e) { f.checks.biScaleLock = 1; e.scale = DPoint3d{2, 2, 1}; },
         true, L"", 1, 0, 100},
    };
    for (const CellCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The reset must come before the setup, or the checks switched on by earlier rows would be
        // counted again.
        reset();
        c.setup(*feature, elm);
        Outcome out = match();
        EXPECT_EQ(c.match, out.match);
        EXPECT_EQ(std::wstring(c.text), out.text);
        EXPECT_EQ(c.matches, out.score.iMatches);
        EXPECT_EQ(c.mismatches, out.score.iMismatches);
        if (c.score >= 0)
        {
            EXPECT_EQ(c.score, out.score.iScore);
        }
        else
        {
            // A differing name may still earn part of the score, so only an upper limit is
            // checked. It is 100 per counted attribute: below 100 for one mismatch, below 300 for
            // the weighted one.
            EXPECT_LT(out.score.iScore, 100 * (c.mismatches + c.matches));
        }
    }
}

// The first-match comparison (no score, no texts) of cell names, plain and with wildcards.
TEST_F(CellMatching, NamesInAFirstMatch)
{
    // Each row gives the wildcard level, the required name, the element's name and the result. The
    // whole name has to fit, so DOOR_3 does not match DOOR_31. At level 0 the star is an ordinary
    // character, and "DOOR*" matches only "door*", still without regard to case. Brackets work at
    // level 2 but not at level 1, and "DOOR|" finds DOORS at level 3 but not at level 2.
    const struct
    {
        int         level;
        const char *required, *name;
        bool        match;
    } cases[] = {
        {1, "DOOR_3", "DOOR_3", true},   {1, "DOOR_3", "door_3", true},   {1, "DOOR_3", "DOOR_31", false},
        {1, "DOOR_31", "DOOR_3", false}, {1, "DOOR_3*", "door_31", true}, {1, "DOOR_3*", "DOOR_4", false},
        {1, "D*_3", "DOOR_3", true},     {1, "D?OR_3", "DOOR_3", true},   {1, "D*_3", "DOOR_4", false},
        {0, "DOOR*", "DOOR_1", false},   {0, "DOOR*", "door*", true},     {2, "[D]OOR", "DOOR", true},
        {1, "[D]OOR", "DOOR", false},    {3, "DOOR|", "DOORS", true},     {2, "DOOR|", "DOORS", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.required + " / " + c.name);
        reset();
        // The level is set for each row, as reset leaves it alone.
        gSettings.config.iWildcardType = c.level;
        checks.iCellName = 1;
        setName(required.cCellNameA, c.required);
        setName(elm.cCellNameA, c.name);
        // The text list, the flags and the score are all null here, so the matcher has to work
        // with no outputs at all.
        EXPECT_EQ(c.match, comSymbMatch_cell(feature.get(), element.get(), 1.0, 0, 0, nullptr, nullptr, false,
                                             nullptr, true, nullptr, mdlModelRef_getActive()));
    }
}

TEST_F(CellMatching, DifferencesRaiseTheirFlags)
{
    setName(required.cCellNameA, "DOOR");
    setName(elm.cCellNameA, "WINDOW");
    // Three checks are switched on and all three fail. The annotation check stays off, so its flag
    // must stay down.
    checks.iCellName = checks.iCellType = checks.iCellTags = 1;
    required.iGraphicCell = 1;
    feature->biCellTagsRequired = 1;
    Outcome out = match();
    EXPECT_FALSE(out.match);
    // The texts come in the order name, kind, tags, joined by a comma and a blank.
    EXPECT_EQ(L"Cell name (DOOR), Is a point cell, Tag missing", out.text);
    EXPECT_EQ(1, out.flags.iCellName);
    EXPECT_EQ(1, out.flags.iCellType);
    EXPECT_EQ(1, out.flags.iCellTags);
    EXPECT_EQ(0, out.flags.iAnnotationCell);
    EXPECT_EQ(3, out.score.iMismatches);

    // the first difference ends the comparison and counts nothing
    Options stop;
    // With stop set, the text of the first difference is still given, but the mismatch count stays
    // 0 and the later kind check raises no flag.
    stop.stop = true;
    out = match(stop);
    EXPECT_FALSE(out.match);
    EXPECT_EQ(L"Cell name (DOOR)", out.text);
    EXPECT_EQ(0, out.score.iMismatches);
    EXPECT_EQ(0, out.flags.iCellType);

    // nothing to compare against
    EXPECT_TRUE(comSymbMatch_cell(nullptr, element.get(), 1, 0, 0, nullptr, nullptr, false, nullptr, false, nullptr,
                                  nullptr));
    // With either the feature or the element missing the result is a match, not an error.
    EXPECT_TRUE(comSymbMatch_cell(feature.get(), nullptr, 1, 0, 0, nullptr, nullptr, false, nullptr, false, nullptr,
                                  nullptr));
}

TEST_F(CellMatching, ScalesCountAsOneAttributeWhenTheyAgree)
{
    struct S
    {
        const char*    name;
        DPoint3d       element;
        bool           match;
        const wchar_t* text;
        int            matches, mismatches;
    };
    // The required scale is 1 on each axis, and that is the value the texts show. When all
    // compared axes agree, or all differ, they count as one attribute: {2, 3, 4} gives three texts
    // but 1 mismatch. When only X differs the axes count one by one, 2 matches and 1 mismatch. A Z
    // of 0 drops out, so {2, 2, 0} is again a case where all differ.
    const S cases[] = {
        {"all equal", {1, 1, 1}, true, L"", 1, 0},
        {"all differ", {2, 3, 4}, false, L"X scale (1.00), Y scale (1.00), Z scale (1.00)", 0, 1},
        {"one differs", {2, 1, 1}, false, L"X scale (1.00)", 2, 1},
        {"z of 0 is not compared", {2, 2, 0}, false, L"X scale (1.00), Y scale (1.00)", 0, 1},
    };
    for (const S& c : cases)
    {
        SCOPED_TRACE(c.name);
        reset();
        checks.iCellXScale = checks.iCellYScale = checks.iCellZScale = 1;
        elm.scale = c.element;
        Outcome out = match();
        EXPECT_EQ(c.match, out.match);
        EXPECT_EQ(std::wstring(c.text), out.text);
        EXPECT_EQ(c.matches, out.score.iMatches);
        EXPECT_EQ(c.mismatches, out.score.iMismatches);
        // X differs in every row that fails, so its flag can be derived from the expected result.
        EXPECT_EQ(c.match ? 0 : 1, out.flags.iCellXScale);
    }
    reset();
    checks.iCellXScale = checks.iCellYScale = checks.iCellZScale = 1;
    // All three axes differ, but with stop set only X is reported and nothing is counted.
    elm.scale = DPoint3d{2, 3, 4};
    Options stop;
    stop.stop = true;
    Outcome out = match(stop);
    EXPECT_EQ(L"X scale (1.00)", out.text);
    EXPECT_EQ(0, out.score.iMismatches);
}

TEST_F(CellMatching, ZScaleIgnoredIn2DDesign)
{
    // SetUp opened a drawing already. It is closed before the 2D file is made, so that the active
    // model passed to the matcher is the flat one.
    mdlSystem_closeDesignFile();
    const std::wstring flat = (dir / "flat.dgn").wstring();
    DgnFileP           f = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, flat.c_str(), false));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
    // The file object is released after saving, and the drawing is then opened again by its name.
    mdlDgnFileObj_free(&f);
    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(flat.c_str()));
    checks.iCellXScale = checks.iCellZScale = 1;
    // A Z scale of 5 against the required 1 would be a difference in 3D. Here only X is left to
    // compare, which gives 1 match and the full score.
    elm.scale = DPoint3d{1, 1, 5};
    Outcome out = match();
    EXPECT_TRUE(out.match);
    EXPECT_EQ(1, out.score.iMatches);
    EXPECT_EQ(100, out.score.iScore);
}

TEST_F(CellMatching, ScaleModesAndRanges)
{
    struct S
    {
        const char*    name;
        int            mode;
        double         callerScale;
        double         element;
        const char*    range;   // null: no range list
        bool           match;
        int            score;
    };
    // The required scale is 1 throughout. In stored mode it is multiplied by the caller's scale: 1
    // * 2 = 2, so an element at 2 fits and one at 1 does not. Drawing scale mode accepts both 2
    // and 1, but not 3. Mode 1 ignores the caller's scale and accepts only 1. A value inside the
    // range "2-3", such as 2.5, matches with 99 and not the 100 of an exact fit.
    const S cases[] = {
        {"stored: element at the drawing scale", QXSYMB_SCALE_STORED, 2, 2, nullptr, true, 100},
        {"stored: true size differs", QXSYMB_SCALE_STORED, 2, 1, nullptr, false, -1},
        {"drawing scale: at the scale", QXSYMB_SCALE_DRAWINGSCALE, 2, 2, nullptr, true, 100},
        {"drawing scale: true size allowed", QXSYMB_SCALE_DRAWINGSCALE, 2, 1, nullptr, true, 100},
        {"drawing scale: other size", QXSYMB_SCALE_DRAWINGSCALE, 2, 3, nullptr, false, -1},
        {"fixed: true size only", 1, 2, 2, nullptr, false, -1},
        {"fixed: true size", 1, 2, 1, nullptr, true, 100},
        {"range: near match", QXSYMB_SCALE_STORED, 1, 2.5, "2-3", true, 99},
        {"range: outside", QXSYMB_SCALE_STORED, 1, 4, "2-3", false, -1},
    };
    for (const S& c : cases)
    {
        SCOPED_TRACE(c.name);
        reset();
        checks.iCellXScale = 1;
        required.iCellScaleMode = c.mode;
        elm.scale.x = c.element;
        Options options;
        options.scale = c.callerScale;
        // The range applies through three things set together: the check switch, the list of
        // ranges in the feature, and the useRanges argument.
        if (c.range)
        {
            checks.iCellXScaleRange = 1;
            std::strcpy(feature->cCellXScaleRangeA, c.range);
            options.useRanges = true;
        }
        Outcome out = match(options);
        EXPECT_EQ(c.match, out.match);
        if (c.score >= 0)
        {
            EXPECT_EQ(c.score, out.score.iScore);
        }
        // X is the only check switched on, so the number of matches is 1 or 0.
        EXPECT_EQ(c.match ? 1 : 0, out.score.iMatches);
    }
}

// ---- enter-data fields ----

TEST(CellDataFields, RequiredFieldsAgainstTheElementsList)
{
    // A row holds the required list, the element's list, the wildcard level and the stop option.
    // The level is an argument of the function, so this test needs neither the fixture nor the
    // settings.
    struct D
    {
        const wchar_t* required;
        const wchar_t* element;
        int            level;
        bool           stop;
        bool           match;
        const wchar_t* differences;
    };
    // Lists are made of number=value items parted by commas, and the result names the numbers that
    // differ. Values are looked up by number, so an extra field 2 in the element does no harm.
    // With both fields wrong the list is "1,2", or just "1" when stopping at the first. Unlike
    // cell names, the values are compared with regard to case.
    const D cases[] = {
        {L"1=ABC", L"1=abc", 1, false, false, L"1"},   // case-sensitive
        {L"1=ABC", L"1=ABC", 1, false, true, L""},
        {L"1=A*,3=B", L"1=ABC", 1, false, false, L"3"},   // a missing field is blank
        {L"1=A*,3=B", L"1=ABC,3=B", 1, false, true, L""},
        {L"1=A*,3=B", L"1=ABC,2=X,3=B", 1, false, true, L""},
        {L"\"1=A*,3=B\"", L"1=ABC,3=B", 1, false, true, L""},   // outer quotes go first
        {L"1=Q,\"2=X,Y\"", L"1=Q,\"2=X,Y\"", 1, false, true, L""},   // a quoted item holds ","
        {L"1=Q,\"2=X,Y\"", L"1=Q,2=X", 1, false, false, L"2"},
        {L"2=", L"1=ABC", 1, false, true, L""},   // an empty value against a blank field
        {L"3=*", L"1=ABC", 1, false, true, L""},
        {L"3=?", L"1=ABC", 1, false, true, L""},   // one blank
        {L"NOTE,1=A", L"1=A", 1, false, true, L""},   // items without "=" are ignored
        {L"1=X,2=Y", L"1=A,2=B", 1, false, false, L"1,2"},
        {L"1=X,2=Y", L"1=A,2=B", 1, true, false, L"1"},
        {L"1=A*", L"1=ABC", 0, false, false, L"1"},   // no wildcards at level 0
    };
    for (const D& c : cases)
    {
        // The wide texts are narrowed character by character for the trace, which is enough for
        // the plain ASCII rows used here.
        SCOPED_TRACE(testing::Message() << std::string(c.required, c.required + std::wcslen(c.required)) << " / "
                                        << std::string(c.element, c.element + std::wcslen(c.element)));
        // The list starts null for each row and is freed at the end of the round. It may still be
        // null when nothing differs, which the comparison below reads as an empty text.
        wchar_t* list = nullptr;
        EXPECT_EQ(c.match, comSymbMatch_dataFields(c.required, c.element, &list, c.stop, c.level));
        EXPECT_EQ(std::wstring(c.differences), list ? list : L"");
        qxStringDynamic_freeW(&list);
    }
    // The list may be left out; the result is the same as in the first row.
    EXPECT_FALSE(comSymbMatch_dataFields(L"1=ABC", L"1=abc", nullptr, false, 1));
}

TEST_F(CellMatching, DataFieldsInTheCellComparison)
{
    checks.iDataFields = 1;
    // The wildcard level for data fields comes from the feature, not from the wildcard type in the
    // settings.
    feature->iDataFieldWildcardLevel = 1;
    std::strcpy(required.cCellDataFieldsA, "1=A*,3=B");
    std::strcpy(elm.cCellDataFieldsA, "1=ABC");
    // The score is reckoned from this count and not from the items in the required text, which
    // names only two fields.
    required.iCellDataFieldCount = 3;
    Outcome out = match();
    EXPECT_FALSE(out.match);
    EXPECT_EQ(L"Data fields incorrect (3)", out.text);
    EXPECT_EQ(1, out.flags.iDataFields);
    EXPECT_EQ(1, out.score.iMismatches);
    // Field 3 is blank in the element and is the one difference among 3 fields, so the score is 2
    // * 100 / 3 = 66, rounded down.
    EXPECT_EQ((3 - 1) * 100 / 3, out.score.iScore);

    // a long difference list is cut at its last "," within 32 characters
    std::strcpy(required.cCellDataFieldsA, "10=X,11=X,12=X,13=X,14=X,15=X,16=X,17=X,18=X,19=X,20=X,21=X");
    // All twelve fields are missing in the element. Their numbers take 12 * 2 digits and 11
    // commas, 35 characters in all. The last comma within the first 32 stands after 19, so 20 and
    // 21 are dropped. The field count of 0 leaves no base for a partial score, and the score is 0.
    required.iCellDataFieldCount = 0;
    out = match();
    EXPECT_EQ(L"Data fields incorrect (10,11,12,13,14,15,16,17,18,19)", out.text);
    EXPECT_EQ(0, out.score.iScore);

    // an empty requirement is not checked
    required.cCellDataFieldsA[0] = 0;
    // The check is still switched on, but an empty requirement counts neither as a match nor as a
    // mismatch.
    out = match();
    EXPECT_TRUE(out.match);
    EXPECT_EQ(0, out.score.iMatches + out.score.iMismatches);
}

} // namespace
