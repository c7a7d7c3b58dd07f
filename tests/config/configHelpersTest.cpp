// The small services beside the configuration reader: level names, files named by a
// variable, defined level names, first tokens and the list-box row comparison.
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "comConfig.h"
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "msConfiguration.h"

namespace confighelperstest {

typedef std::basic_string<TChar> TString;

// Converts character by character, because TChar need not be the same type as wchar_t. The text
// must not be null, so callers with an optional text test it first.
TString T(const wchar_t* s)
{
    TString out;
    for (; *s; ++s)
        out += TChar(*s);
    return out;
}

/* Graphical, so warnings are boxes; variables and boxes cleared after each test. */
struct Helpers : ::testing::Test
{
    // The graphics mode is a global setting; its old value is kept here so that tests outside this
    // fixture find it unchanged.
    bool wasGraphical = false;

    void SetUp() override
    {
        wasGraphical = gSettings.graphicsMode;
        gSettings.graphicsMode = true;
        hostTesting::clearMessageBoxes();
    }
    void TearDown() override
    {
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        gSettings.graphicsMode = wasGraphical;
    }
};

} // namespace confighelperstest

using confighelperstest::Helpers;
using confighelperstest::T;

// Covers the named levels and the numbers between and beyond them: 4, 5 and -3 have no name of
// their own.
TEST_F(Helpers, ConfigurationLevelNames)
{
    struct Case
    {
        int            level;
        const wchar_t* name;
        int            status;
    } cases[] = {
        {0, L"System", 0},       {1, L"Application", 0}, {2, L"Site", 0},
        {3, L"Project", 0},      {6, L"User", 0},        {-2, L"Predefined", 0},
        {-1, L"System Environment", 0},
        {4, L"Unknown", 0x8000}, {5, L"Unknown", 0x8000}, {-3, L"Unknown", 0x8000},
    };
    for (const Case& c : cases)
    {
        TChar name[32] = {};
        // A level without a name returns 0x8000 but still writes "Unknown", so the buffer is
        // usable even when the status reports a failure.
        EXPECT_EQ(c.status, comConfig_setWSLevelName(name, c.level)) << c.level;
        EXPECT_EQ(T(c.name), confighelperstest::TString(name)) << c.level;
    }
    // A null buffer is refused with the same status even though level 1 has a name.
    EXPECT_EQ(0x8000, comConfig_setWSLevelName(nullptr, 1));
}

// Goes through the outcomes of a lookup: file found, file missing, variable not set, and arguments
// that cannot be used.
TEST_F(Helpers, FileNamedByAVariable)
{
    qmtest::TempFolder temp;
    std::filesystem::path present = temp.path() / "table.cfg";
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before the lookup.
    std::ofstream(present) << "x\n";
    std::wstring presentName = present.wstring();
    std::wstring missingName = (temp.path() / "gone.cfg").wstring();
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QMTEST_PRESENT", presentName.c_str(), CFGVAR_LEVEL_User));
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QMTEST_MISSING", missingName.c_str(), CFGVAR_LEVEL_User));

    TChar path[MAXFILELENGTH] = {};
    EXPECT_EQ(0, comConfig_findFileByConfig(path, T(L"QMTEST_PRESENT").c_str(), T(L"table").c_str(), nullptr, true));
    // Both sides are compared as paths and not as plain texts. The result is widened character by
    // character, as TChar may differ from wchar_t.
    EXPECT_EQ(std::filesystem::path(presentName), std::filesystem::path(std::wstring(path, path + std::char_traits<TChar>::length(path))));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    struct Case
    {
        const wchar_t* variable;
        // Extra text for a variable that is not set. With it the message ends in the advice and
        // the box is -119; without it the box is -97 and the message ends in the blank line.
        const wchar_t* advice;
        bool           report;
        int            boxId;   // 0: nothing shown
        std::wstring   text;
    } cases[] = {
        {L"QMTEST_MISSING", nullptr, true, -119,
         L"WARNING: Couldn't find the feature list:\n'" + missingName +
             L"'.\n\nCheck that the file exists and that the workspace configuration variable: 'QMTEST_MISSING' has "
             L"been set correctly."},
        {L"QMTEST_MISSING", nullptr, false, 0, L""},
        {L"QMTEST_UNSET", nullptr, true, -97,
         L"WARNING: The required Workspace Configuration variable:\n'QMTEST_UNSET'\nhas not been set.\n\n"},
        {L"QMTEST_UNSET", L"Ask your administrator.", true, -119,
         L"WARNING: The required Workspace Configuration variable:\n'QMTEST_UNSET'\nhas not been set.\n\nAsk your "
         L"administrator."},
        {L"QMTEST_UNSET", L"Ask your administrator.", false, 0, L""},
    };
    for (const Case& c : cases)
    {
        // Each row counts its own boxes, so those of the row before must go first.
        hostTesting::clearMessageBoxes();
        confighelperstest::TString advice = c.advice ? T(c.advice) : confighelperstest::TString();
        // The status is checked in silent rows too: turning the report off suppresses the box, not
        // the failure.
        EXPECT_NE(0, comConfig_findFileByConfig(path, T(c.variable).c_str(), T(L"the feature list").c_str(),
                                                c.advice ? advice.c_str() : nullptr, c.report))
            << c.variable;
        const auto& boxes = hostTesting::messageBoxes();
        // Asserted because boxes[0] is read below, which needs at least one box.
        ASSERT_EQ(c.boxId ? 1u : 0u, boxes.size()) << c.variable;
        if (c.boxId)
        {
            EXPECT_EQ(c.boxId, boxes[0].id);
            EXPECT_EQ(c.text, boxes[0].text);
        }
    }

    hostTesting::clearMessageBoxes();
    // An empty or null variable name, or a null description, is refused before anything is
    // reported. The third call shows it best: its variable is unset and reporting is on, yet no
    // box appears.
    EXPECT_EQ(0x8000, comConfig_findFileByConfig(path, T(L"").c_str(), T(L"table").c_str(), nullptr, true));
    EXPECT_EQ(0x8000, comConfig_findFileByConfig(path, nullptr, T(L"table").c_str(), nullptr, true));
    EXPECT_EQ(0x8000, comConfig_findFileByConfig(path, T(L"QMTEST_UNSET").c_str(), nullptr, nullptr, true));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

// Compares the texts up to the first comma without regard to case: "Road,1,2" and "ROAD,9" match
// on "Road", while "Road" and "Roads" differ in length. A null text matches nothing.
TEST(ConfigHelpers, FirstTokens)
{
    struct Case
    {
        const TChar* a;
        const TChar* b;
        bool         same;
    } cases[] = {
        {TEXT("Road,1,2"), TEXT("ROAD,9"), true},
        {TEXT("Road"), TEXT("road"), true},
        {TEXT("Road,1"), TEXT("Roads,1"), false},
        {TEXT(",1"), TEXT(",1"), false},   // empty first tokens never match
        {TEXT(""), TEXT(""), false},
        {TEXT("Road"), nullptr, false},
        {nullptr, TEXT("Road"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.same, comConfig_compareFirstTokens(c.a, nullptr, c.b));
}

namespace confighelperstest {

class Levels : public dgntest::DgnFixture
{
protected:
    // Creates a level in the fixture's 3D model. The id is needed for the call but not used
    // afterwards.
    void level(const wchar_t* name)
    {
        LevelId id;
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, name, LEVEL_NULL_CODE, &id));
    }
};

} // namespace confighelperstest

using confighelperstest::Levels;

TEST_F(Levels, DefinedLevelNameCutsAtTheLastSeparator)
{
    // Both a long and a short name are defined, so the search must stop at the longer one.
    // "ROAD-EDGE-LEFT-DASHED" is cut to "ROAD-EDGE-LEFT", which is not defined, and then to
    // "ROAD-EDGE", which is.
    level(L"ROAD-EDGE");
    level(L"ROAD");
    struct Case
    {
        const wchar_t* name;
        wchar_t        separator;
        int            status;
        const wchar_t* found;
    } cases[] = {
        {L"ROAD-EDGE-LEFT-DASHED", L'-', 0, L"ROAD-EDGE"},
        {L"ROAD-CENTRE", L'-', 0, L"ROAD"},
        {L"ROAD_EDGE_LEFT", L'_', 0, L"ROAD"},
        {L"RIVER-BANK", L'-', 0x8000, L""},
        {L"ROAD", L'-', 0x8000, L""},   // no separator left to cut at
    };
    for (const Case& c : cases)
    {
        // Zeroed for each row, so the rows that find nothing can expect an empty text.
        wchar_t found[512] = {};
        EXPECT_EQ(c.status, comConfig_findDefinedLevelName(found, c.name, c.separator, model3d)) << c.name;
        EXPECT_EQ(std::wstring(c.found), std::wstring(found)) << c.name;
    }
}

namespace confighelperstest {

/* Two-column list rows; each cell is filled by a setter. */
class ListRows : public ::testing::Test
{
protected:
    ListModel* model = nullptr;

    void SetUp() override { model = mdlListModel_create(2); }
    void TearDown() override { mdlListModel_destroy(model, true); }

    // Fills the cells before the row joins the model. Without a second setter the other cell stays
    // as it was created. The tests do not destroy rows one by one.
    ListRow* row(const std::function<void(ListCell*)>& first, const std::function<void(ListCell*)>& second = nullptr)
    {
        ListRow* r = mdlListRow_create(model);
        first(mdlListRow_getCellAtIndex(r, 0));
        if (second)
            second(mdlListRow_getCellAtIndex(r, 1));
        mdlListModel_addRow(model, r);
        return r;
    }
    // The setter keeps the pointer and not a copy of the text, so the text must last until the
    // setter runs; the tests pass literals.
    static std::function<void(ListCell*)> str(const wchar_t* text)
    {
        return [text](ListCell* c) { mdlListCell_setStringValue(c, text, true); };
    }
    static std::function<void(ListCell*)> number(long value)
    {
        return [value](ListCell* c) { mdlListCell_setLongValue(c, value); };
    }
    // Sets the display text and no value, which makes a cell that the comparison treats as having
    // none. A null text leaves the cell as created.
    static std::function<void(ListCell*)> shown(const wchar_t* text)
    {
        return [text](ListCell* c) {
            if (text)
                mdlListCell_setDisplayText(c, text);
        };
    }
    // Reduces a result to -1, 0 or 1, since the tests rely on its sign and not its size: 5 gives 1
    // - 0 = 1.
    static int sign(int n) { return (n > 0) - (n < 0); }
};

} // namespace confighelperstest

using confighelperstest::ListRows;

TEST_F(ListRows, ColumnComparison)
{
    struct Case
    {
        const char*                     what;
        // Two texts that are both numbers compare as numbers, so "10" is above "9". As "9x" is not
        // a number, "10" against it goes by characters, and "1" comes before "9".
        std::function<void(ListCell*)> a, b;
        int                             ascending;   // sign of a against b
    } cases[] = {
        {"numeric strings by value", str(L"10"), str(L"9"), 1},
        {"other strings by character codes", str(L"10"), str(L"9x"), -1},
        {"strings equal", str(L"Abc"), str(L"Abc"), 0},
        {"case counts", str(L"abc"), str(L"Abc"), 1},
        {"longs by value", number(-3), number(2), -1},
        {"different value types", number(1), str(L"2"), 0},
        {"no value: without text first", shown(nullptr), shown(L"x"), -1},
        {"no value: two texts are equal", shown(L"b"), shown(L"a"), 0},
        {"no value against a value: only the text counts", shown(L"zz"), str(L"a"), 0},
    };
    for (const Case& c : cases)
    {
        ListRow* a = row(c.a);
        ListRow* b = row(c.b);
        EXPECT_EQ(c.ascending, sign(comConfig_compareListRows(model, a, b, true, 0))) << c.what;
        // Descending order turns the sign round, and cells that are equal stay equal.
        EXPECT_EQ(-c.ascending, sign(comConfig_compareListRows(model, a, b, false, 0))) << c.what;
    }
    ListRow* a = row(str(L"1"));
    // A missing row counts as equal, and so does a column the two-column rows do not have.
    EXPECT_EQ(0, comConfig_compareListRows(model, a, nullptr, true, 0));
    EXPECT_EQ(0, comConfig_compareListRows(model, a, a, true, 7));   // no such cell
}

// Shows that the comparison remembers the sort column between calls, so its result depends on
// earlier calls and not on the arguments alone.
TEST_F(ListRows, EqualCellsFallBackOnThePreviousSortColumn)
{
    ListRow* a = row(str(L"Ann"), str(L"Roads"));
    ListRow* b = row(str(L"Bob"), str(L"Roads"));
    // sorted by name, then by table: equal tables keep the order of the names
    comConfig_compareListRows(model, a, b, true, 0);
    // The results of these first calls are ignored; they make column 0 the previous sort column
    // and column 1 the current one.
    comConfig_compareListRows(model, a, b, true, 1);
    // Both tables are "Roads", so column 0 decides and "Ann" comes before "Bob". The next line
    // shows that descending order reverses this fallback too.
    EXPECT_LT(comConfig_compareListRows(model, a, b, true, 1), 0);
    EXPECT_GT(comConfig_compareListRows(model, a, b, false, 1), 0);
}
