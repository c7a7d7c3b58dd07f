// The texts that describe a conform run: the sentence shown before a run, its class list
// and the scan period text.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include "common/tempFolder.h"
#include "conformOptions.h"
#include "host/testing.h"
#include "host/testingFence.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "mdlFence.h"
#include "mdlTcb.h"
#include "qxTChar.h"
#include "toolsFence.h"

namespace {

// Checks the wording of the sentence shown before a conform run, and of the class list and period
// texts. Tests on the fixture change fields of the global gSettings and call run(), which has
// conformDialog_describeRun build the sentence from them. The lower-level functions take their
// input as arguments and fill a caller's TChar array, which wide() turns into a std::wstring for
// comparison. SetUp makes a design file active and then loads the default settings, so a test sets
// just what differs from those defaults.
std::wstring wide(const TChar* text)
{
    WChar w[1024] = {};
    // At most 1023 characters are copied into a zeroed array of 1024, so the last element stays a
    // terminator even for a longer text.
    qxTChar_towcs(w, text, 1023);
    return w;
}

class DescribeRun : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    DgnFileP           file = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "plan.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        ASSERT_EQ(0, mainStartup_setDefaults(nullptr, nullptr));
        // The fence is host state outside gSettings, so loading the defaults is not relied on to
        // remove one; it is reset here and again in TearDown.
        hostTesting::resetFence();
    }
    void TearDown() override
    {
        hostTesting::resetFence();
        mainStartup_freeDefaults();
        mdlSystem_closeDesignFile();
    }

    // Uses EXPECT, not ASSERT, because a fatal assertion cannot return from a function with a
    // result. After a failed status the text is still returned and compared.
    static std::wstring run()
    {
        WChar out[CONFORMOPTIONS_DESCRIBE_SIZE];
        EXPECT_EQ(0, conformDialog_describeRun(out));
        return out;
    }

    // Gives all nine class flags the same value, so that a test can then switch a single class and
    // know the state of the rest.
    static void allClasses(Int32 on)
    {
        DICTIONARY_SETTINGS_SCANTYPE& t = gSettings.dialog.conform.scanType;
        t.iLinear = t.iShape = t.iText = t.iCells = t.iDim = t.iTags = t.iHatch = t.iLeader = t.iSolid = on;
    }

    static void defineFence()
    {
        MSElement shape;
        // Five points for four corners: the last repeats the first to close the shape.
        DPoint3d  pts[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
        mdlShape_create(&shape, nullptr, pts, 5, 0);
        ASSERT_EQ(SUCCESS, mdlFence_fromShape(&shape));
    }
};

TEST_F(DescribeRun, DefaultSettings)
{
    EXPECT_EQ(L"Conforming all features on all levels in the active model at active scale 1.000.", run());
}

// Up to five chosen levels are named in the sentence; more than five are replaced by their number.
// A range counts by its members, so "1-6" reads as 6 levels although it is a single item.
TEST_F(DescribeRun, ChosenLevelsAreCountedBeyondFive)
{
    const struct
    {
        const char*    levels;
        const wchar_t* part;
    } cases[] = {
        {"1,2,3,4,5,6", L"on 6 selected levels in"},
        {"1-6", L"on 6 selected levels in"},
        {"1,2,3,4,5", L"on levels: '1,2,3,4,5' in"},
        {"Kerb,Road,Verge", L"on levels: 'Kerb,Road,Verge' in"},
        {"A,B,C,D,E,F", L"on 6 selected levels in"},
        // short in members but longer than 64 characters
        {"A very long level name,Another very long level name,And a third one here", L"on 3 selected levels in"},
    };
    gSettings.dialog.conform.iDefaultLevelMode = 2;
    for (const auto& c : cases)
    {
        std::strcpy(gSettings.dialog.conform.cLevelDescrA, c.levels);
        // The text after << is evaluated when the check fails, so run() is then called a second
        // time on unchanged settings.
        EXPECT_NE(std::wstring::npos, run().find(c.part)) << c.levels << " -> " << run();
    }
    gSettings.dialog.conform.iDefaultLevelMode = 0;
    // View indexes start at 0 and the sentence counts from 1, so index 2 reads "view 3". The index
    // lives in tcb, not gSettings, so the test sets it back to 0 itself.
    tcb->lstvw = 2;
    EXPECT_NE(std::wstring::npos, run().find(L"on all levels displayed in view 3 in the active model")) << run();
    tcb->lstvw = 0;
}

TEST_F(DescribeRun, Classes)
{
    allClasses(0);
    EXPECT_EQ(L"Conforming no features on all levels in the active model at active scale 1.000.", run());

    allClasses(1);
    // Tags must be allowed in the configuration as well as switched on, or they would not appear
    // in the list expected below.
    gSettings.config.bCheckTags = 1;
    gSettings.dialog.conform.scanType.iText = 0;
    // A find result of 0 means that the sentence starts with this text. Text is allowed but
    // switched off, so the remaining classes are listed by name instead of "all".
    EXPECT_EQ(0u, run().find(L"Conforming Cells, Linear, Shapes, Dimensions, Tags, Hatches, Leaders, Solids features"))
        << run();

    // text not allowed at all: the rest is still "all"
    gSettings.config.bCheckText = 0;
    EXPECT_EQ(0u, run().find(L"Conforming all features")) << run();
}

// The class list is built from the settings passed in, not from gSettings. A null output or null
// settings gives QX_ERROR.
TEST_F(DescribeRun, ScanTypesListOnlyAllowedClasses)
{
    DICTIONARY_SETTINGS s{};
    TChar out[256];
    EXPECT_EQ(QX_ERROR, conformDialog_describeScanTypes(nullptr, &s));
    EXPECT_EQ(QX_ERROR, conformDialog_describeScanTypes(out, nullptr));

    DICTIONARY_SETTINGS_SCANTYPE& t = s.dialog.conform.scanType;
    t.iCells = t.iText = t.iTags = t.iHatch = 1;
    s.config.bCheckCells = 1;   // text and tags stay disallowed
    // Filled with non-zero characters so that the comparison also shows that the function writes
    // its own terminator.
    std::memset(out, 'x', sizeof out);
    ASSERT_EQ(0, conformDialog_describeScanTypes(out, &s));
    // Four classes are switched on, but text and tags lack their configuration flag. Hatches
    // appear although no such flag was set for them.
    EXPECT_EQ(L"Cells, Hatches", wide(out));

    // t refers into s, so this clears the flags the next call reads. No class at all is a success
    // with an empty text, not an error.
    t = {};
    ASSERT_EQ(0, conformDialog_describeScanTypes(out, &s));
    EXPECT_EQ(L"", wide(out));
}

// The selection set or the fence replaces "in the active model" in the sentence. The steps build
// on each other: the selection flags stay set while the fence is tried, which is what shows the
// precedence.
TEST_F(DescribeRun, Area)
{
    gSettings.dialog.conform.iSelectionSet = 1;
    EXPECT_NE(std::wstring::npos, run().find(L"on all levels  if selected at")) << run();
    gSettings.dialog.conform.iSelectionSetInvert = 1;
    EXPECT_NE(std::wstring::npos, run().find(L" if deselected at")) << run();

    // a fence wins over the selection set
    defineFence();
    // Defining a fence is not enough for the sentence to mention it; this flag must be on too. The
    // active fence mode then picks the wording.
    gSettings.dialog.conform.iClipFence = 1;
    tools_setActiveFenceMode(TOOLSFENCE_MODE_INSIDE);
    EXPECT_NE(std::wstring::npos, run().find(L"on all levels inside the active fence at")) << run();
    tools_setActiveFenceMode(TOOLSFENCE_MODE_VOID_OVERLAP);
    EXPECT_NE(std::wstring::npos, run().find(L"on all levels outside and overlapping the active fence at")) << run();

    // fence checking off: back to the selection set
    gSettings.dialog.conform.iClipFence = 0;
    EXPECT_NE(std::wstring::npos, run().find(L" if deselected at")) << run();
}

// A scale of 1 is written bare with three decimals, another scale in quotes with five: 2.5 becomes
// '2.50000'. Alternative scales add a second sentence after a line break.
TEST_F(DescribeRun, ScaleAndAlternatives)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    ds.UseScale = true;
    ds.ActiveScale = 1.0;
    EXPECT_EQ(L"Conforming all features on all levels in the active model at active scale 1.000.", run());
    ds.ActiveScale = 2.5;
    EXPECT_EQ(L"Conforming all features on all levels in the active model at active scale '2.50000'.", run());
    ds.MultiScale = 1;
    std::strcpy(ds.MultiScales, "1,5");
    EXPECT_EQ(L"Conforming all features on all levels in the active model at active scale '2.50000'.\n"
              L"Alternative scales of '1,5' are also allowed.",
              run());
}

// With a period allowed, its text stands where the area would. The selection set is switched on as
// well, and the expected sentence has no trace of it.
TEST_F(DescribeRun, PeriodTakesThePlaceOfTheArea)
{
    DICTIONARY_SETTINGS_PERIOD& p = gSettings.dialog.conform.period;
    p.bAllow = p.bActiveDate1 = true;
    p.bActiveDate2 = false;
    p.iMode1 = 0;
    p.iSegment1 = 0;
    // The last three members are day, month and year, with months counted from 1: 10, 3, 2020
    // reads 10-Mar-2020.
    p.date1 = {0, 0, 0, 10, 3, 2020};
    gSettings.dialog.conform.iSelectionSet = 1;
    EXPECT_EQ(L"Conforming all features on all levels before midnight on 10-Mar-2020 at active scale 1.000.", run());
}

// The mode picks the phrase around the time text, and the flag picks before or after. Mode 2 reads
// the same for both, and modes 11 and -1 give an empty text with status 0.
TEST(PeriodPoint, PhrasesByModeAndSegment)
{
    const struct
    {
        bool           after;
        int            mode;
        const wchar_t* text;
    } cases[] = {
        {false, 0, L"before T"},
        {true, 0, L"after T"},
        {true, 1, L"after V8 conversion at T"},
        {false, 2, L"before today (T)"},
        {true, 2, L"before today (T)"},
        {false, 7, L"before first digitally signing at T"},
        {true, 7, L"after first digital signature at T"},
        {false, 10, L"before last digital signature invalidation at T"},
        {true, 11, L""},
        {false, -1, L""},
    };
    for (const auto& c : cases)
    {
        TChar out[CONFORMOPTIONS_PERIOD_SIZE];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(0, conformDialog_describePeriodPoint(out, c.after, c.mode, TEXT("T")));
        EXPECT_EQ(std::wstring(c.text), wide(out)) << c.mode << " " << c.after;
    }
}

TEST(PeriodPoint, ALongTimeTextIsKeptWithinThePeriodSize)
{
    // "before " and "before today (" + ")" around the time text; the last character of
    // the array is the terminator's
    const size_t full = CONFORMOPTIONS_PERIOD_SIZE - 1;
    const struct
    {
        int    mode;
        size_t timeChars;
        // Characters the phrase adds around the time: 7 for "before ", 15 for "before today (" and
        // the closing bracket. A time of full - 7 characters therefore just fits in mode 0, and
        // one more loses its last digit. In mode 2, full - 14 loses the bracket.
        size_t wrapping;
    } cases[] = {
        {0, full - 7, 7}, {0, full - 6, 7}, {0, full + 40, 7},
        {2, full - 15, 15}, {2, full - 14, 15},
    };
    for (const auto& c : cases)
    {
        const std::basic_string<TChar> time(c.timeChars, TEXT('9'));
        // Allocated at exactly the period size, so that a memory checker can notice a write past
        // the end.
        auto out = std::make_unique<TChar[]>(CONFORMOPTIONS_PERIOD_SIZE);
        EXPECT_EQ(0, conformDialog_describePeriodPoint(out.get(), false, c.mode, time.c_str()));
        const std::wstring text = wide(out.get());
        const std::wstring whole =
            (c.mode == 2 ? L"before today (" : L"before ") + std::wstring(c.timeChars, L'9') + (c.mode == 2 ? L")" : L"");
        EXPECT_EQ(std::min(c.timeChars + c.wrapping, full), text.size()) << c.timeChars;
        EXPECT_EQ(whole.substr(0, full), text) << c.timeChars;
    }
}

TEST_F(DescribeRun, PeriodTexts)
{
    // June has 30 and 14 among its time members, yet the expected texts say midnight: for these
    // segments the time given is not used.
    const DICTIONARY_SETTINGS_DATE march{0, 0, 0, 10, 3, 2020}, june{0, 30, 14, 2, 6, 2021};
    const struct
    {
        // Segment 0 means before and 1 after. The op joins the two dates: 0 "or", 1 "and", 2
        // "until"; with "or", orSel chooses between whichever is first and whichever is last.
        int            seg1, seg2, op, orSel;
        bool           second;
        const wchar_t* text;
    } cases[] = {
        // a fixed day's dates are rewritten: after it from its last minute, before it from midnight
        {0, 0, 0, 0, false, L"before midnight on 10-Mar-2020"},
        {1, 0, 0, 0, false, L"after 23:59 on 10-Mar-2020"},
        {1, 0, 1, 0, true, L"after 23:59 on 10-Mar-2020 and before midnight on 02-Jun-2021"},
        {1, 0, 0, 0, true, L"after 23:59 on 10-Mar-2020 or before midnight on 02-Jun-2021 whichever is first"},
        {1, 0, 0, 1, true, L"after 23:59 on 10-Mar-2020 or before midnight on 02-Jun-2021 whichever is last"},
        {1, 0, 2, 0, true, L"after 23:59 on 10-Mar-2020 until before midnight on 02-Jun-2021"},
    };
    for (const auto& c : cases)
    {
        // Fresh copies for each case, because the function gets pointers and may rewrite the
        // dates.
        DICTIONARY_SETTINGS_DATE d1 = march, d2 = june;
        TChar out[CONFORMOPTIONS_PERIOD_SIZE];
        ASSERT_EQ(0, conformDialog_describeScanPeriod(out, mdlModelRef_getActive(), c.seg1, c.seg2, 0, 0, c.op,
                                                      c.orSel, &d1, &d2, true, c.second));
        EXPECT_EQ(std::wstring(c.text), wide(out)) << c.op << " " << c.second;
    }

    DICTIONARY_SETTINGS_DATE d1 = march, d2 = june;
    TChar out[CONFORMOPTIONS_PERIOD_SIZE];
    std::memset(out, 'x', sizeof out);
    // With the first date inactive the text is empty, even though the second one is active.
    ASSERT_EQ(0, conformDialog_describeScanPeriod(out, mdlModelRef_getActive(), 1, 0, 0, 0, 0, 0, &d1, &d2, false,
                                                  true));
    EXPECT_EQ(L"", wide(out));
}

} // namespace
