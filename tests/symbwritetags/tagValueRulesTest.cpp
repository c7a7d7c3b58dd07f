// Tag-value rule strings turned into the editor's five-column rules list and back, and
// the conform repair's judging of an element's values against a feature's rules.
#include <array>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "fteTagValues.h"
#include "common/hazardTexts.h"
#include "host/test_dgn_fixture.h"
#include "mainSettings.h"
#include "mdlListModel.h"
#include "mdlTag.h"
#include "qxStringDynamic.h"

namespace tagrules {

using Row = std::array<std::wstring, FTE_TAGVALUES_COLUMNS>;

// The definition is zeroed first, so fields the caller does not set stay zero. That is why an
// integer tag built here has the default 0 that the rows later show for NUMBER.
DgnTagDefinition def(const wchar_t* name, int type, UInt16 props = 0)
{
    DgnTagDefinition d{};
    std::wcsncpy(d.name, name, TAG_NAME_MAX);
    d.propsMask = props;
    d.value.type = type;
    return d;
}

// Gives each test three tag sets in model3d and an empty list with the editor's columns. A test
// builds the list from rule strings, then compares it through rows() and writes it back through
// ruleString().
class TagValueRules : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        // The order matters: NAME becomes row 0 and NUMBER row 1, and rule items are matched to
        // rows in that order. Only NUMBER has its display turned off, so the two rows start with
        // different display texts.
        DgnTagDefinition door[] = {def(L"NAME", MS_TAGTYPE_CHAR), def(L"NUMBER", MS_TAGTYPE_LINT, TAG_PROP_DISPLAY_OFF)};
        std::wcscpy(door[0].value.stringValue, L"ABC");
        ASSERT_EQ(SUCCESS, mdlTag_createSetDef(L"DOOR", nullptr, door, 2, model3d));
        // Three definitions here put the single tag of S2 at index 3 when the definitions of S1
        // and S2 are counted together.
        DgnTagDefinition s1[] = {def(L"A", MS_TAGTYPE_CHAR), def(L"B", MS_TAGTYPE_CHAR), def(L"C", MS_TAGTYPE_DOUBLE)};
        ASSERT_EQ(SUCCESS, mdlTag_createSetDef(L"S1", nullptr, s1, 3, model3d));
        DgnTagDefinition s2[] = {def(L"X", MS_TAGTYPE_LINT)};
        ASSERT_EQ(SUCCESS, mdlTag_createSetDef(L"S2", nullptr, s2, 1, model3d));
        list = mdlListModel_create(FTE_TAGVALUES_COLUMNS);
        // The setting is global and outlives the fixture, and some tests switch it on. It is
        // cleared here and again in TearDown so that no test depends on the one before it.
        gSettings.dialog.conform.iAutoFixTagValues = 0;
    }
    void TearDown() override
    {
        // A test may have replaced the list made in SetUp, so this frees whichever one the member
        // holds at the end.
        fteDialog_freeTagValuesListModel(list);
        gSettings.dialog.conform.iAutoFixTagValues = 0;
        DgnFixture::TearDown();
    }
    std::vector<Row> rows() const
    {
        std::vector<Row> out;
        for (int i = 0; i < mdlListModel_getRowCount(list); ++i)
        {
            // A cell without text is recorded as "(null)", which keeps it distinct from a cell
            // holding an empty string when rows are compared.
            Row r;
            for (int c = 0; c < FTE_TAGVALUES_COLUMNS; ++c)
            {
                const MSWChar* t = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, i), c));
                r[size_t(c)] = t ? t : L"(null)";
            }
            out.push_back(r);
        }
        return out;
    }
    // The builder allocates the text and the caller must free it, so it is copied before
    // qxStringDynamic_freeW. EXPECT is used because GoogleTest's ASSERT macros cannot return from
    // a function that yields a value.
    std::wstring ruleString() const
    {
        wchar_t* text = nullptr;
        EXPECT_EQ(0, fteDialog_buildTagValuesString(list, &text));
        std::wstring out = text ? text : L"";
        qxStringDynamic_freeW(&text);
        return out;
    }
    ListCell* cell(int row, int column) const
    {
        return mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, row), column);
    }
    ListModel* list = nullptr;
};

TEST_F(TagValueRules, DefinitionsFillRowsWithoutRulesAndWriteBackAsItems)
{
    // With no tag pairs and an empty rule string, each definition of DOOR gives one row, filled
    // from its own type, default value and display property.
    ASSERT_EQ(0, fteDialog_buildTagValuesListModel(list, L"DOOR", nullptr, L"", nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, model3d, 0));
    std::vector<Row> expected = {{L"DOOR", L"NAME", L"Character", L"ABC", L"On"},
                                 {L"DOOR", L"NUMBER", L"Integer", L"0", L"Off"}};
    EXPECT_EQ(expected, rows());
    // An item is type, value and display parted by backquotes and ended by a semicolon. Row 0
    // becomes 0`ABC`1, for Character, ABC and On; row 1 becomes 1`0`0, for Integer, 0 and Off.
    EXPECT_EQ(L"0`ABC`1;1`0`0;", ruleString());
}

TEST_F(TagValueRules, RuleItemsOverrideDefinitionsAndAGraveAccentValueStaysWhole)
{
    // The quotes keep the backquote in a`b from being read as a separator. The item's type 2 and
    // display 2 replace the Character and On that NAME's definition would give.
    ASSERT_EQ(0, fteDialog_buildTagValuesListModel(list, L"DOOR", nullptr, L"2`\"a`b\"`2;", nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, model3d, 0));
    std::vector<Row> expected = {{L"DOOR", L"NAME", L"Real", L"a`b", L"Don't Check"},
                                 {L"DOOR", L"NUMBER", L"Integer", L"0", L"Off"}};   // fewer items than rows
    EXPECT_EQ(expected, rows());
    // Writing back puts the quotes in again, because the value holds a separator. The second row
    // had no item, yet it is written out in full from its definition.
    EXPECT_EQ(L"2`\"a`b\"`2;1`0`0;", ruleString());
}

/* Property: a rule's value holding ';', quotes, backquotes, outer blanks or anything else
   comes back whole, and the rule after it keeps its own type, value and display. */
TEST_F(TagValueRules, AnyRuleValueComesBackAndLeavesTheNextRuleWhole)
{
    qmtest::HazardTexts texts(21);
    for (const std::wstring& value : texts.batch(40, false))
    {
        SCOPED_TRACE(testing::PrintToString(value));
        // Every value starts on a fresh list, and a second fresh list reads the string back, so
        // nothing in the final rows can be left over from the edited one.
        fteDialog_freeTagValuesListModel(list);
        list = mdlListModel_create(FTE_TAGVALUES_COLUMNS);
        // NUMBER is given 5 rather than its default 0. If a hazardous first value swallowed the
        // second item, the row would fall back to 0 and the comparison would fail.
        ASSERT_EQ(0, fteDialog_buildTagValuesListModel(list, L"DOOR", nullptr, L"0`x`1;1`5`0;", nullptr, nullptr,
                                                       nullptr, nullptr, nullptr, model3d, 0));
        // The value is put straight into the cell, so the quoting in the rule string is entirely
        // the work of the builder under test.
        mdlListCell_setStringValue(cell(0, FTE_TAGVALUES_COL_VALUE), value.c_str(), true);
        const std::wstring rules = ruleString();
        fteDialog_freeTagValuesListModel(list);
        list = mdlListModel_create(FTE_TAGVALUES_COLUMNS);
        ASSERT_EQ(0, fteDialog_buildTagValuesListModel(list, L"DOOR", nullptr, rules.c_str(), nullptr, nullptr,
                                                       nullptr, nullptr, nullptr, model3d, 0));
        std::vector<Row> expected = {{L"DOOR", L"NAME", L"Character", value, L"On"},
                                     {L"DOOR", L"NUMBER", L"Integer", L"5", L"Off"}};
        EXPECT_EQ(expected, rows()) << testing::PrintToString(rules);
    }
}

TEST_F(TagValueRules, PairsPickTheirTagAndAnUndefinedPairTakesNoItem)
{
    // The pair list alternates set and tag names. DOOR,NOPE is undefined and uses up no item, so
    // the first item, 1`9`1, goes to DOOR,NUMBER. GONE,X gives no row, and the second item is left
    // over.
    ASSERT_EQ(0, fteDialog_buildTagValuesListModel(list, L"DOOR", L"DOOR,NOPE,DOOR,NUMBER,GONE,X", L"1`9`1;0`z`0;",
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, model3d, 0));
    std::vector<Row> expected = {{L"DOOR", L"NUMBER", L"Integer", L"9", L"On"}};
    EXPECT_EQ(expected, rows());
    UInt32 type = 0;
    Int32  id = 0;
    // The item id tells the two uses of the list apart: without a feature's rules the display cell
    // gets the plain id, while the repair tests below expect FTE_ITEMID_TagValueDisplayRepair.
    ASSERT_EQ(SUCCESS, mdlListCell_getEditor(cell(0, FTE_TAGVALUES_COL_DISPLAY), &type, &id));
    EXPECT_EQ(RTYPE_OptionButton, type);
    EXPECT_EQ(FTE_ITEMID_TagValueDisplay, id);   // the editor's own use
}

TEST_F(TagValueRules, AllowedIndexCountsAcrossTheSetsDefinitions)
{
    // With <ALL> the index runs over the definitions of the listed sets: A, B and C of S1 take 0
    // to 2, so X is 3. With explicit pairs it is the position of the pair, so S2,X is 1.
    EXPECT_EQ(3, fteDialog_getAllowedTagIndex(L"S2", L"X", L"S1,S2", L"<ALL>", model3d));
    EXPECT_EQ(1, fteDialog_getAllowedTagIndex(L"S2", L"X", L"S1,S2", L"S1,A,S2,X", model3d));
    EXPECT_EQ(-1, fteDialog_getAllowedTagIndex(L"S2", L"Y", L"S1,S2", L"<NONE>", model3d));
}

TEST_F(TagValueRules, ConformRepairMarksOrFixesTheValue)
{
    struct Case { int autoFix; const wchar_t* required; const wchar_t* value; int background; int selected; int fixed; int errors; };
    // The element's NUMBER is 7 throughout. A required 5 marks it as an error, or replaces it when
    // auto-fix is on; 1-4 excludes 7 and stays an error even then; 5-9 accepts it and leaves both
    // colours at -1.
    const Case cases[] = {
        {0, L"5", L"7", FTE_PALETTE_TagValueError, FTE_PALETTE_TagValueErrorSelected, 0, 1},
        {1, L"5", L"5", FTE_PALETTE_TagValueFixed, FTE_PALETTE_TagValueFixed, 1, 0},
        {1, L"1-4", L"7", FTE_PALETTE_TagValueError, FTE_PALETTE_TagValueErrorSelected, 0, 1},   // a range is never taken over
        {0, L"5-9", L"7", -1, -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        mdlListModel_empty(list, true);
        gSettings.dialog.conform.iAutoFixTagValues = c.autoFix;
        // The first item has an empty value and display code 2, Don't Check, so NAME faces no
        // value or display demand and the counters reflect NUMBER alone.
        const std::wstring required = std::wstring(L"0``2;1`") + c.required + L"`2;";
        int fixed = 0, errors = 0;
        ASSERT_EQ(0, fteDialog_buildTagValuesListModel(list, L"DOOR", nullptr, L"0`ABC`1;1`7`0;", L"DOOR", L"<ALL>",
                                                       required.c_str(), &fixed, &errors, model3d, 0));
        // This has to stop the test on a mismatch, since the checks below reach into row 1.
        ASSERT_EQ(2, mdlListModel_getRowCount(list));
        EXPECT_STREQ(c.value, mdlListCell_getDisplayText(cell(1, FTE_TAGVALUES_COL_VALUE))) << c.required;
        int background = 0, selected = 0;
        mdlListCell_getBackgroundColors(cell(1, FTE_TAGVALUES_COL_VALUE), &background, &selected);
        EXPECT_EQ(c.background, background) << c.required;
        EXPECT_EQ(c.selected, selected) << c.required;
        EXPECT_EQ(c.fixed, fixed) << c.required;
        EXPECT_EQ(c.errors, errors) << c.required;

        // the required value rides with its row and the value is edited in the container
        const auto* data = static_cast<const wchar_t*>(mdlListRow_getAppData(mdlListModel_getRowAtIndex(list, 1)));
        ASSERT_NE(nullptr, data);
        // Only the value part of the required item is kept, so for 1`5`2 the text is "5", and for
        // a range it is the range as written.
        EXPECT_STREQ(c.required, data);
        UInt32 type = 0;
        Int32  id = 0;
        mdlListCell_getEditor(cell(1, FTE_TAGVALUES_COL_VALUE), &type, &id);
        // This editor is expected in all four cases, including the one where the value already
        // passes: it depends on a required value being there, not on an error.
        EXPECT_EQ(FTE_ITEMID_TagValueRequired, id);
        mdlListCell_getEditor(cell(0, FTE_TAGVALUES_COL_VALUE), &type, &id);
        EXPECT_EQ(FTE_ITEMID_TagValueText, id);   // no required value there
        EXPECT_EQ(nullptr, mdlListRow_getAppData(mdlListModel_getRowAtIndex(list, 0)));
        mdlListCell_getEditor(cell(0, FTE_TAGVALUES_COL_DISPLAY), &type, &id);
        EXPECT_EQ(FTE_ITEMID_TagValueDisplayRepair, id);
    }
}

TEST_F(TagValueRules, ConformRepairJudgesTypeAndDisplayToo)
{
    gSettings.dialog.conform.iAutoFixTagValues = 1;
    int fixed = 0, errors = 0;
    // NAME must be an integer and NUMBER shown
    ASSERT_EQ(0, fteDialog_buildTagValuesListModel(list, L"DOOR", nullptr, L"0`ABC`1;1`7`0;", L"DOOR", L"<ALL>",
                                                   L"1``2;``1;", &fixed, &errors, model3d, 0));
    // The first required item asks for type 1 with no value, so NAME turns from Character to
    // Integer and keeps ABC. The second leaves the type empty and asks for display 1, so NUMBER
    // turns from Off to On.
    std::vector<Row> expected = {{L"DOOR", L"NAME", L"Integer", L"ABC", L"On"},
                                 {L"DOOR", L"NUMBER", L"Integer", L"7", L"On"}};
    EXPECT_EQ(expected, rows());
    // One fix comes from NAME's type and one from NUMBER's display, so these count just as a
    // replaced value does.
    EXPECT_EQ(2, fixed);
    EXPECT_EQ(0, errors);
}

TEST(TagValueNames, TagCountTextsParse)
{
    // Operator codes run 0 to 4 for <, <=, =, >= and >. An operator with no number after it gives
    // the count 0.
    const struct
    {
        const wchar_t* text;
        int            op;
        double         count;
    } cases[] = {
        {L"<=3", 1, 3}, {L"=3", 2, 3}, {L">=2.5", 3, 2.5}, {L">10", 4, 10}, {L"<1", 0, 1},
        {L"!=4", 0, 4},   // an unknown operator gives code 0
        {L"=", 2, 0},
    };
    for (const auto& c : cases)
    {
        // No case expects -1, so a result the parser failed to write would show up.
        int    op    = -1;
        double count = -1;
        EXPECT_EQ(0, fteDialog_parseCompareValue(&op, &count, c.text));
        EXPECT_EQ(c.op, op) << c.text;
        EXPECT_DOUBLE_EQ(c.count, count) << c.text;
    }
    double count = -1;
    // The operator output is optional, so a caller may ask for the count alone; a null text is
    // refused with 0x8000.
    EXPECT_EQ(0, fteDialog_parseCompareValue(nullptr, &count, L">=7"));
    EXPECT_DOUBLE_EQ(7, count);
    EXPECT_EQ(0x8000, fteDialog_parseCompareValue(nullptr, &count, nullptr));
}

TEST(TagValueNames, OperatorTextsGiveTheirCodesAndUnknownOnesChangeNothing)
{
    const struct
    {
        const wchar_t* text;
        int            status, op;
    } cases[] = {
        {L"<", 0, 0}, {L"<=", 0, 1}, {L"=", 0, 2}, {L">=", 0, 3}, {L">", 0, 4},
        {L"?3", QX_ERROR, 7}, {L"=>", QX_ERROR, 7}, {L"", QX_ERROR, 7}, {L">=3", QX_ERROR, 7},
    };
    for (const auto& c : cases)
    {
        // 7 lies outside the codes 0 to 4, so finding it afterwards proves that a refused text
        // left the output alone. The whole text must be an operator: ">=3" fails here, though
        // fteDialog_parseCompareValue accepts such a text.
        int op = 7;
        EXPECT_EQ(c.status, fteDialog_parseCompareOperator(&op, c.text)) << c.text;
        EXPECT_EQ(c.op, op) << c.text;
    }
    // the count text written back reads as it was
    wchar_t text[64];
    ASSERT_EQ(0, fteDialog_formatCompareValue(text, 3, 2.0));
    EXPECT_STREQ(L">=2", text);
    int    back = -1;
    double count = -1;
    fteDialog_parseCompareValue(&back, &count, text);
    EXPECT_EQ(3, back);
    EXPECT_DOUBLE_EQ(2.0, count);
    // Code 5 is one past the last operator. The formatter reports the error and also empties the
    // text, so the earlier ">=2" does not linger.
    EXPECT_EQ(QX_ERROR, fteDialog_formatCompareValue(text, 5, 1.0));
    EXPECT_STREQ(L"", text);

    int op = 7;
    EXPECT_EQ(QX_ERROR, fteDialog_parseCompareOperator(&op, nullptr));
    EXPECT_EQ(QX_ERROR, fteDialog_parseCompareOperator(nullptr, L"<"));
    EXPECT_EQ(7, op);
}

TEST(TagValueNames, TypesDisplaysAndOperators)
{
    wchar_t text[16];
    struct Name { int code; const wchar_t* type; const wchar_t* display; const wchar_t* op; };
    // Type and display codes above 1 all fall into the last name, so 3 and 4 still read as Real
    // and Don't Check, while each operator code has its own text.
    const Name names[] = {
        {0, L"Character", L"Off", L"<"}, {1, L"Integer", L"On", L"<="}, {2, L"Real", L"Don't Check", L"="},
        {3, L"Real", L"Don't Check", L">="}, {4, L"Real", L"Don't Check", L">"},
    };
    for (const Name& n : names)
    {
        fteDialog_getTagValueFieldTypeName(text, n.code);
        EXPECT_STREQ(n.type, text);
        fteDialog_getTagValueFieldDisplayName(text, n.code);
        EXPECT_STREQ(n.display, text);
        fteDialog_getCompareOperatorString(text, n.code);
        EXPECT_STREQ(n.op, text);
    }
    // An unknown operator code leaves the caller's buffer as it was, so a caller must fill it
    // beforehand or check the code.
    std::wcscpy(text, L"keep");
    fteDialog_getCompareOperatorString(text, 5);
    EXPECT_STREQ(L"keep", text);
    EXPECT_EQ(0x8000, fteDialog_getTagValueFieldDisplayName(nullptr, 1));
    EXPECT_EQ(1, fteDialog_getTagValueFieldTypeInt(L"Integer"));
    // Any unrecognised type name counts as Real, while a null name gives 0, the code of Character.
    EXPECT_EQ(2, fteDialog_getTagValueFieldTypeInt(L"anything"));
    EXPECT_EQ(0, fteDialog_getTagValueFieldTypeInt(nullptr));
    EXPECT_EQ(1, fteDialog_getTagValueFieldDisplayInt(L"On"));
    EXPECT_EQ(2, fteDialog_getTagValueFieldDisplayInt(L"Don't Check"));
    EXPECT_EQ(0, fteDialog_getTagValueFieldDisplayInt(nullptr));

    wchar_t*   out = nullptr;
    ListModel* empty = mdlListModel_create(FTE_TAGVALUES_COLUMNS);
    // A list without rows is refused with the same code as a null list, not turned into an empty
    // string.
    EXPECT_EQ(0x8000, fteDialog_buildTagValuesString(empty, &out));
    EXPECT_EQ(0x8000, fteDialog_buildTagValuesListModel(nullptr, L"DOOR", nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr, nullptr, nullptr, 0));
    fteDialog_freeTagValuesListModel(empty);
}

} // namespace tagrules
