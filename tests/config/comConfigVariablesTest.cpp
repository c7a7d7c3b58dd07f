// The product's configuration variables read into the settings record: switch and text
// rules, values that depend on others, the derived settings, and the owned texts released.
#include <algorithm>
#include <filesystem>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "comConfig.h"
#include "common/tempFolder.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlSystem.h"
#include "scan.h"

namespace {

using Defines = std::vector<std::pair<const wchar_t*, std::wstring>>;

// Narrows character by character, which is enough for the ASCII texts compared here. A null
// pointer becomes "<null>", so that a text never set and an empty text look different in a failed
// comparison.
std::string narrowText(const TChar* text)
{
    if (!text)
        return "<null>";
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// Gives a test a fresh settings record and the variables the reader needs for its folders. The
// table test also calls SetUp and TearDown itself between its rows, so both must work when run
// repeatedly on one fixture object.
struct ComConfigVariables : ::testing::Test
{
    // Lasts for the whole test, not for one table row, so what one row creates on disk is still
    // there for the next.
    qmtest::TempFolder folder;
    // Value-initialised. Rows with nothing to prepare count on that, such as "models 3 fills a 0",
    // which needs iAddAllModels to start unset.
    std::unique_ptr<DICTIONARY_SETTINGS> s = std::make_unique<DICTIONARY_SETTINGS>();

    void SetUp() override
    {
        // the defaulted folders are made under the test's own folder
        define(L"APPDATA", (folder / "appdata").wstring());
        define(L"QUILLMARSH_SERVER_DIR", (folder / "server").wstring() + L"/");
        // The row "text checking off" expects this list with some slots cleared, so the defaults
        // must be in place before the read.
        std::memcpy(s->supportedElementTypes, gDefaultSupportedElementTypes, sizeof s->supportedElementTypes);
        // Starting labels for the bilingual rows: "French" must survive an undefined variable and
        // turns into "French:" when the variable is empty.
        std::strcpy(s->config.cBilingualTextLanguage1A, "French");
        std::strcpy(s->config.cBilingualTextLanguage2A, "English");
        // Undefined switches can keep their value, so both checks start on and a row has to define
        // a variable to turn one off.
        s->config.bCheckCells = s->config.bCheckText = 1;
    }
    void TearDown() override
    {
        // The texts are released while the record that points to them still exists; the reset then
        // keeps this row's definitions from reaching the next one. A test may have freed the
        // record already, since a second free is harmless.
        comConfig_freeVariables(s.get());
        hostTesting::resetCfgVars();
    }
    // Defines at the user level. The assertion ends this function alone: the caller carries on
    // after a failed definition, though the test is marked as failed.
    static void define(const wchar_t* name, const std::wstring& value)
    {
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value.c_str(), CFGVAR_LEVEL_User));
    }
};

// One row of the table: the variables to define, a step that prepares the record just before the
// read, and the checks made on the record after it.
struct VariableCase
{
    // Shown with a failure through SCOPED_TRACE, since the checks themselves do not say which row
    // they belong to.
    const char*                                    what;
    Defines                                        defines;
    // Called without a test for emptiness, and an empty std::function throws when called, so a row
    // with nothing to prepare passes a lambda that does nothing.
    std::function<void(DICTIONARY_SETTINGS&)>      before;
    std::function<void(const DICTIONARY_SETTINGS&)> check;
};

// Builds a list of consecutive ids from 101 on: members(3) is "101, 102, 103". The id at index i
// is therefore 101 + i, which lets a check tell where a long list was cut.
std::wstring members(int count)
{
    std::wstring text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? L", " : L"") + std::to_wstring(100 + i);
    return text;
}

// Runs the rows one after another, each with a new record and newly defined variables, so the
// order of the rows matters only for what they leave in the folder.
TEST_F(ComConfigVariables, OneReadGivesEachValueItsRule)
{
    const auto none = [](DICTIONARY_SETTINGS&) {};
    // folders the 256-character fields hold exactly, and one character more
    const std::wstring fits = L"/" + std::wstring(254, L'd'), over = fits + L"d";
    const std::filesystem::path logs = folder / "logs";
    // Pads the path to 255 characters, which leaves one of the field's 256 for the terminator: a
    // prefix of 60 characters gets 195 times "x". The prefix must not be longer than 255 itself,
    // as the unsigned subtraction would wrap round.
    const std::wstring logFits = (logs / "").wstring() + std::wstring(255 - (logs / "").wstring().size(), L'x');
    const std::wstring logOver = logFits + L"x";
    const VariableCase cases[] = {
        // a path the field cannot hold whole is left out, never cut into another path
        {"a folder the field holds", {{L"_QUILLMARSH_DISCIPLINES_DIR", fits}}, none,
         [fits](const DICTIONARY_SETTINGS& r) { EXPECT_EQ(fits, std::wstring(r.config.cDisciplinesDirW)); }},
        {"a folder one over", {{L"_QUILLMARSH_DISCIPLINES_DIR", over}}, none,
         [](const DICTIONARY_SETTINGS& r) { EXPECT_EQ(L"", std::wstring(r.config.cDisciplinesDirW)); }},
        {"a log folder the field holds is made", {{L"QUILLMARSH_LOG_FILE_DIR", logFits}}, none,
         [logFits](const DICTIONARY_SETTINGS& r) {
             // The longest name that fits is taken whole, and reading the variable also creates
             // the folder.
             EXPECT_EQ(logFits, std::wstring(r.log.cLogDirW));
             EXPECT_TRUE(std::filesystem::is_directory(logFits));
         }},
        {"a log folder one over is neither made nor taken", {{L"QUILLMARSH_LOG_FILE_DIR", logOver}},
         [logs](DICTIONARY_SETTINGS&) { std::filesystem::remove_all(logs); },
         [logs](const DICTIONARY_SETTINGS& r) {
             // The row before made a folder inside the same logs folder, so this row removes logs
             // before the read. Without that, the check below would find the earlier row's folder
             // and fail.
             EXPECT_EQ(L"", std::wstring(r.log.cLogDirW));
             EXPECT_FALSE(std::filesystem::exists(logs));   // its cut name is another folder
         }},
        // switches: on unless the first character is '0'; undefined keeps the value
        {"empty switch is on", {{L"_QUILLMARSH_CHECK_TAGS", L""}}, none,
         [](const DICTIONARY_SETTINGS& r) { EXPECT_EQ(1, r.config.bCheckTags); }},
        {"0x is off", {{L"_QUILLMARSH_CHECK_TAGS", L"0x"}},
         [](DICTIONARY_SETTINGS& r) { r.config.bCheckTags = 1; },
         [](const DICTIONARY_SETTINGS& r) { EXPECT_EQ(0, r.config.bCheckTags); }},
        {"no is on", {{L"_QUILLMARSH_CHECK_TAGS", L"no"}}, none,
         [](const DICTIONARY_SETTINGS& r) { EXPECT_EQ(1, r.config.bCheckTags); }},
        {"undefined switch is kept", {},
         [](DICTIONARY_SETTINGS& r) { r.config.bCheckTags = 1; r.config.bBrandingAuto = 0; },
         [](const DICTIONARY_SETTINGS& r) {
             // One switch starts at 1 and the other at 0, so a reader that forced either value on
             // undefined switches would be noticed.
             EXPECT_EQ(1, r.config.bCheckTags);
             EXPECT_EQ(0, r.config.bBrandingAuto);
         }},
        {"undefined switch with a value of its own", {},
         [](DICTIONARY_SETTINGS& r) { r.config.bCellCaching = 0; r.config.bCheckPatterns = 1; },
         [](const DICTIONARY_SETTINGS& r) {
             // These two do not follow the rule of the row above: undefined, they become 1 and 0
             // whatever the record held. The row starts them at the opposite values so that a kept
             // value fails.
             EXPECT_EQ(1, r.config.bCellCaching);
             EXPECT_EQ(0, r.config.bCheckPatterns);
         }},
        // a fixed error scale means the minimum is not read
        {"max error scale defined",
         {{L"_QUILLMARSH_MAX_ERRORSCALE", L"2.5"}, {L"_QUILLMARSH_MIN_MU_ERRORSCALE", L"0.5"}},
         [](DICTIONARY_SETTINGS& r) { r.config.dMinMuErrorScale = 0.07; },
         [](const DICTIONARY_SETTINGS& r) {
             // The minimum is defined as 0.5 but the record keeps its 0.07, because a defined
             // maximum stops the minimum from being read. The next row leaves the maximum out and
             // gets 0.5.
             EXPECT_DOUBLE_EQ(2.5, r.config.dMaxErrorScale);
             EXPECT_DOUBLE_EQ(0.07, r.config.dMinMuErrorScale);
         }},
        {"max error scale undefined", {{L"_QUILLMARSH_MIN_MU_ERRORSCALE", L"0.5"}},
         [](DICTIONARY_SETTINGS& r) { r.config.dMinMuErrorScale = 0.07; },
         [](const DICTIONARY_SETTINGS& r) { EXPECT_DOUBLE_EQ(0.5, r.config.dMinMuErrorScale); }},
        // bilingual labels
        {"language undefined", {}, none,
         [](const DICTIONARY_SETTINGS& r) { EXPECT_STREQ("French", r.config.cBilingualTextLanguage1A); }},
        {"language empty", {{L"_QUILLMARSH_BILINGUAL_TEXT_LANGUAGE_1", L""}}, none,
         [](const DICTIONARY_SETTINGS& r) { EXPECT_STREQ("French:", r.config.cBilingualTextLanguage1A); }},
        {"language trimmed", {{L"_QUILLMARSH_BILINGUAL_TEXT_LANGUAGE_2", L" \t\"Cymraeg\" "}}, none,
         [](const DICTIONARY_SETTINGS& r) { EXPECT_STREQ("Cymraeg", r.config.cBilingualTextLanguage2A); }},
        // report models: negative imposes, positive fills only an unset choice
        {"models -2 forces 2", {{L"_QUILLMARSH_REPORT_AUTOGETMODELS", L"-2"}},
         [](DICTIONARY_SETTINGS& r) { r.dialog.report.iAddAllModels = 1; },
         [](const DICTIONARY_SETTINGS& r) { EXPECT_EQ(2, r.dialog.report.iAddAllModels); }},
        {"models 3 keeps a choice", {{L"_QUILLMARSH_REPORT_AUTOGETMODELS", L"3"}},
         [](DICTIONARY_SETTINGS& r) { r.dialog.report.iAddAllModels = 1; },
         [](const DICTIONARY_SETTINGS& r) { EXPECT_EQ(1, r.dialog.report.iAddAllModels); }},
        {"models 3 fills a 0", {{L"_QUILLMARSH_REPORT_AUTOGETMODELS", L"3"}}, none,
         [](const DICTIONARY_SETTINGS& r) { EXPECT_EQ(3, r.dialog.report.iAddAllModels); }},
        // the log size limit, in kilobytes
        {"log size undefined", {}, none,
         [](const DICTIONARY_SETTINGS& r) {
             // The default of 10240 kilobytes times 1024 is 10485760 bytes. The next row's 4194304
             // kilobytes give 4294967296, one more than an unsigned 32-bit number holds, so the
             // field and the multiplication must be wider than that.
             EXPECT_EQ(10485760u, r.log.ulMaxSize);
             WString value;
             int level = -1;
             // Reading has a side effect here: the default is also defined as a variable, in
             // kilobytes, and so can be looked up afterwards.
             EXPECT_EQ(SUCCESS, mdlSystem_getCfgVar(&value, L"QUILLMARSH_LOG_FILE_MAXSIZE"));
             EXPECT_STREQ(L"10240", value.c_str());
             EXPECT_EQ(SUCCESS, mdlSystem_getCfgVarLevel(&level, L"QUILLMARSH_LOG_FILE_MAXSIZE"));
             // Level 6 is the one comConfig_setWSLevelName calls "User".
             EXPECT_EQ(6, level);
         }},
        {"log size 4 GB", {{L"QUILLMARSH_LOG_FILE_MAXSIZE", L"4194304"}}, none,
         [](const DICTIONARY_SETTINGS& r) { EXPECT_EQ(4294967296ull, r.log.ulMaxSize); }},
        // attribute ids left out of checksums
        {"clear-by-attribute stops at 0", {{L"_QUILLMARSH_WATERMARKS_CLEAR_BYATTRIB", L"5,7,0,9"}}, none,
         [](const DICTIONARY_SETTINGS& r) {
             // The 0 ends the list, so the 9 after it is not taken. The count is asserted first
             // because the entries are only meaningful below it.
             ASSERT_EQ(2, r.config.iClearByAttribCount);
             EXPECT_EQ(5u, r.config.clearByAttribIds[0]);
             EXPECT_EQ(7u, r.config.clearByAttribIds[1]);
         }},
        {"clear-by-attribute undefined", {},
         [](DICTIONARY_SETTINGS& r) { r.config.iClearByAttribCount = 3; },
         [](const DICTIONARY_SETTINGS& r) {
             // The count of 3 set beforehand must not survive: an undefined variable leaves a list
             // of one default id.
             ASSERT_EQ(1, r.config.iClearByAttribCount);
             EXPECT_EQ(22224u, r.config.clearByAttribIds[0]);
         }},
        {"clear-by-attribute beyond the list", {{L"_QUILLMARSH_WATERMARKS_CLEAR_BYATTRIB", members(70)}}, none,
         [](const DICTIONARY_SETTINGS& r) {
             // Of the ids 101 to 170 the list takes as many as it has room for and drops the rest.
             // The last one kept is 164, which by the numbering of members() is the 64th.
             ASSERT_EQ(QX_CLEAR_BYATTRIB_MAX, r.config.iClearByAttribCount);
             EXPECT_EQ(164u, r.config.clearByAttribIds[QX_CLEAR_BYATTRIB_MAX - 1]);
         }},
        // allowed drawing scales and the default-override switch
        {"bracketed scales", {{L"_QUILLMARSH_DRAWINGSCALE_VALUES", L"[1,2]"}, {L"_QUILLMARSH_DRAWINGSCALE_USE_DEFAULT", L"1"}},
         none,
         [](const DICTIONARY_SETTINGS& r) {
             // The brackets are stripped from the stored text but decide the override switch, and
             // a non-zero USE_DEFAULT turns the result round. "[1,2]" alone gives 1 and with "1"
             // gives 0; "1,2" alone gives 0 and with "2" gives 1.
             EXPECT_EQ("1,2", narrowText(r.config.cDrawingScaleValuesP));
             EXPECT_EQ(0, r.config.bDrawingScaleDefaultOverride);
         }},
        {"bracketed scales alone", {{L"_QUILLMARSH_DRAWINGSCALE_VALUES", L"[1,2]"}}, none,
         [](const DICTIONARY_SETTINGS& r) { EXPECT_EQ(1, r.config.bDrawingScaleDefaultOverride); }},
        {"plain scales", {{L"_QUILLMARSH_DRAWINGSCALE_VALUES", L"1,2"}}, none,
         [](const DICTIONARY_SETTINGS& r) {
             EXPECT_EQ("1,2", narrowText(r.config.cDrawingScaleValuesP));
             EXPECT_EQ(0, r.config.bDrawingScaleDefaultOverride);
         }},
        {"plain scales, default used", {{L"_QUILLMARSH_DRAWINGSCALE_VALUES", L"1,2"}, {L"_QUILLMARSH_DRAWINGSCALE_USE_DEFAULT", L"2"}},
         none, [](const DICTIONARY_SETTINGS& r) { EXPECT_EQ(1, r.config.bDrawingScaleDefaultOverride); }},
        // the key-in sent before certifying
        {"levels-off key-in", {{L"_QUILLMARSH_DISPLAY_LEVELS_OFF", L"Border,Notes"}}, none,
         [](const DICTIONARY_SETTINGS& r) {
             // The list of levels is placed unchanged between "of=" and ";selview all". The next
             // row defines a key-in of its own, which replaces this built one and is trimmed at
             // both ends.
             EXPECT_EQ("of=Border,Notes;selview all", narrowText(r.config.cCertifyPrewatermarkKeyinP));
         }},
        {"own pre-watermark key-in wins",
         {{L"_QUILLMARSH_DISPLAY_LEVELS_OFF", L"Border"}, {L"_QUILLMARSH_CERTIFY_PREWATERMARK_KEYIN", L" fit view "}}, none,
         [](const DICTIONARY_SETTINGS& r) { EXPECT_EQ("fit view", narrowText(r.config.cCertifyPrewatermarkKeyinP)); }},
        {"no pre-watermark key-in", {}, none,
         [](const DICTIONARY_SETTINGS& r) { EXPECT_EQ(nullptr, r.config.cCertifyPrewatermarkKeyinP); }},
        // text checking off: not offered, not searched
        {"text checking off",
         {{L"_QUILLMARSH_CHECK_TEXT", L"0"}, {L"_QUILLMARSH_CHECK_3D_OBJECTS", L"1"}, {L"_QUILLMARSH_CHECK_SHAREDCELLDEF", L"1"}},
         [](DICTIONARY_SETTINGS& r) { r.dialog.conform.scanType.iText = r.dialog.conform.scanType.iCells = 1; },
         [](const DICTIONARY_SETTINGS& r) {
             // Both scan choices start at 1, so this shows that switching text checking off clears
             // the text choice and leaves the one for cells alone.
             EXPECT_EQ(0, r.dialog.conform.scanType.iText);
             EXPECT_EQ(1, r.dialog.conform.scanType.iCells);
             // Slots 2, 3, 13 and 14 are 0, the same ones the ScanSearchTypes test below lists for
             // text. The row turns on 3D objects and shared cell definitions, so slots 15 to 20
             // keep their types.
             const Int32 expected[QX_SUPPORTED_ELEMENT_TYPES] = {2,  35, 0,  0,  3,  4,  14, 12, 27, 16, 11,
                                                                 15, 6,  0,  0,  34, 23, 18, 19, 24, 105, 0};
             for (int i = 0; i < QX_SUPPORTED_ELEMENT_TYPES; ++i)
                 EXPECT_EQ(expected[i], r.supportedElementTypes[i]) << "slot " << i;
         }},
        // a value of its own beside the configuration block
        {"table order", {{L"_QUILLMARSH_TABLE_ORDERBY_DESCRIPTION", L"0"}},
         [](DICTIONARY_SETTINGS& r) { r.dialog.ftm.orderBy = 2; },
         [](const DICTIONARY_SETTINGS& r) { EXPECT_EQ(2, r.dialog.ftm.orderBy); }},
        {"wildcard type reaches the user's mode", {{L"_QUILLMARSH_WILDCARD_TYPE", L"\"1\""}}, none,
         [](const DICTIONARY_SETTINGS& r) {
             // The quotes around the value are removed before it is read as a number, and the
             // result goes to two places: the configuration and the mode in the tools dialog.
             EXPECT_EQ(1, r.config.iWildcardType);
             EXPECT_EQ(1, r.dialog.tools.regex.WildcardMode);
         }},
        {"help strings", {{L"_QUILLMARSH_CONVENTION_MODELNAME_HELP_STRING", L"one;two"}}, none,
         [](const DICTIONARY_SETTINGS& r) { EXPECT_EQ("one\ntwo", narrowText(r.config.cConventionModelnameHelpStringP)); }},
        {"report File DSN folders follow the others", {{L"_QUILLMARSH_FILEDSN_DIR", L"Q:/nowhere/dsn"}}, none,
         [](const DICTIONARY_SETTINGS& r) { EXPECT_EQ("Q:/nowhere/dsn", narrowText(r.config.cReportFileDsnDirP)); }},
        {"output name unquoted repeatedly", {{L"_QUILLMARSH_REPORT_OUTPUT_DEFAULT_NAME", L"\"\"out.xls\"\""}}, none,
         [](const DICTIONARY_SETTINGS& r) { EXPECT_STREQ("out.xls", r.config.cReportOutputDefaultNameA); }},
        {"scan period not allowed", {},
         [](DICTIONARY_SETTINGS& r) { r.dialog.conform.period.bActiveDate1 = r.dialog.conform.period.bActiveDate2 = true; },
         [](const DICTIONARY_SETTINGS& r) {
             // With no variable allowing a scan period, dates that were active in the record
             // before the read are switched off as well.
             EXPECT_FALSE(r.dialog.conform.period.bAllow);
             EXPECT_FALSE(r.dialog.conform.period.bActiveDate1);
             EXPECT_FALSE(r.dialog.conform.period.bActiveDate2);
         }},
        {"scan period set by the administrator",
         {{L"_QUILLMARSH_SCANPERIOD_ALLOWUSER", L"1"}, {L"_QUILLMARSH_SCANPERIOD_VALUE", L"1, 10, 3, 2020"}}, none,
         [](const DICTIONARY_SETTINGS& r) {
             // Of "1, 10, 3, 2020" the first number goes to iSegment1, the 10 to the day and the
             // last to the year, and the spaces after the commas do no harm. The date becomes
             // active although the record had none.
             const DICTIONARY_SETTINGS_PERIOD& p = r.dialog.conform.period;
             EXPECT_TRUE(p.bActiveDate1);
             EXPECT_EQ(1, p.iSegment1);
             EXPECT_EQ(0, p.iMode1);
             EXPECT_EQ(10, p.date1.iDay);
             EXPECT_EQ(2020, p.date1.iYear);
         }},
    };
    for (const VariableCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The test framework has already called SetUp, so a row begins by undoing the previous
        // one, and the framework's own TearDown undoes the last row. This must come before the
        // record is replaced, since the old record is needed to release its texts.
        TearDown();
        s = std::make_unique<DICTIONARY_SETTINGS>();
        // Comes after the new record is made, because it fills in that record's defaults.
        SetUp();
        for (const auto& [name, value] : c.defines)
            define(name, value);
        // Runs after SetUp so that a row's own starting values override the defaults, and before
        // the read so that the reader meets them.
        c.before(*s);
        // An expectation and not an assertion, so one failing row does not hide the results of the
        // rows after it.
        EXPECT_EQ(QX_SUCCESS, comConfig_getVariables(s.get()));
        // An assertion that fails inside the check leaves only that lambda; the loop goes on with
        // the next row.
        c.check(*s);
    }
}

// Follows the owned texts through read, second read, free, repeated free and a new read, the
// sequence a long-running session could put them through.
TEST_F(ComConfigVariables, FreeReleasesTheOwnedTextsAndAReadFollows)
{
    const wchar_t* owned[] = {L"_QUILLMARSH_CONVENTION_MODELNAME", L"_QUILLMARSH_WATERMARK_CROSS",
                              L"_QUILLMARSH_BRANDING_RENAME_TABLES", L"_QUILLMARSH_CHECK_IGNORED_LEVELS",
                              L"_QUILLMARSH_COLOURTABLES", L"_QUILLMARSH_FILEDSN_DIR", L"_QUILLMARSH_BORDERSHEETS"};
    // The blanks round the "x" show which texts are trimmed: the table names for renaming keep
    // them, the ignored levels and the folder lose them.
    for (const wchar_t* name : owned)
        define(name, L" x ");
    ASSERT_EQ(QX_SUCCESS, comConfig_getVariables(s.get()));
    EXPECT_EQ(" x ", narrowText(s->config.cBrandingRenameTablesP));   // kept as written
    EXPECT_EQ("x", narrowText(s->config.cCheckIgnoredLevelsP));
    // No report variable is defined here; the text comes from _QUILLMARSH_FILEDSN_DIR, so the
    // report folder has to be a text of its own that is released separately.
    EXPECT_EQ("x", narrowText(s->config.cReportFileDsnDirP));
    // a second read without a free in between replaces the texts
    ASSERT_EQ(QX_SUCCESS, comConfig_getVariables(s.get()));

    // Freeing also sets the pointers to null, and that is what makes the second call below
    // harmless and lets a later read start afresh.
    EXPECT_EQ(QX_SUCCESS, comConfig_freeVariables(s.get()));
    EXPECT_EQ(nullptr, s->config.cConventionModelnameP);
    EXPECT_EQ(nullptr, s->config.cColourTablesP);
    EXPECT_EQ(nullptr, s->config.cReportFileDsnDirP);
    EXPECT_EQ(QX_SUCCESS, comConfig_freeVariables(s.get()));   // nothing left to release twice
    // A null record is accepted and counts as success.
    EXPECT_EQ(QX_SUCCESS, comConfig_freeVariables(nullptr));

    // Freeing touches the record and not the variables, which are still defined, so this read
    // brings the same texts back.
    ASSERT_EQ(QX_SUCCESS, comConfig_getVariables(s.get()));
    EXPECT_EQ("x", narrowText(s->config.cWatermarkCrossP));
    EXPECT_EQ("x", narrowText(s->config.cBorderSheetsP));
}

// The variable is defined first, so that its absence afterwards is the work of
// comConfig_undefineVariables.
TEST_F(ComConfigVariables, UndefineRemovesTheDrawingScale)
{
    define(L"QUILLMARSH_DRAWING_SCALE", L"1:100");
    EXPECT_EQ(QX_SUCCESS, comConfig_undefineVariables());
    WString value;
    // Any status but SUCCESS will do: the lookup must fail, and the text left in value is of no
    // interest.
    EXPECT_NE(SUCCESS, mdlSystem_getCfgVar(&value, L"QUILLMARSH_DRAWING_SCALE"));
}

// Turns the switches off one at a time and compares the whole list, so a slot cleared by mistake
// is noticed as well as one left standing. It needs no configuration variables and hence no
// fixture.
TEST(ScanSearchTypes, EachSwitchOffClearsItsSlots)
{
    struct Case
    {
        // In the order of the arguments passed to scan_disableElmSearchTypes; true leaves the
        // slots of that kind alone.
        bool                           cells, text, tags, sharedCellDefs, solids;
        // Indexes into the list, not element types. Slot 14 appears under both text and tags, so
        // turning off either one clears it.
        std::vector<int>               cleared;   // slots
    } cases[] = {
        {true, true, true, true, true, {}},
        {false, true, true, true, true, {1}},
        {true, false, true, true, true, {2, 3, 13, 14}},
        {true, true, false, true, true, {14}},
        {true, true, true, false, true, {15}},
        {true, true, true, true, false, {16, 17, 18, 19, 20, 21}},
    };
    for (const Case& c : cases)
    {
        Int32 types[QX_SUPPORTED_ELEMENT_TYPES];
        // The function changes the array in place, so each row works on its own copy and the
        // shared defaults stay whole for the comparison.
        std::memcpy(types, gDefaultSupportedElementTypes, sizeof types);
        EXPECT_EQ(0, scan_disableElmSearchTypes(types, c.cells, c.text, c.tags, c.sharedCellDefs, c.solids));
        for (int slot = 0; slot < QX_SUPPORTED_ELEMENT_TYPES; ++slot)
        {
            bool cleared = std::find(c.cleared.begin(), c.cleared.end(), slot) != c.cleared.end();
            // A cleared slot holds 0 and keeps its position; the slots after it do not move up.
            EXPECT_EQ(cleared ? 0 : gDefaultSupportedElementTypes[slot], types[slot]) << "slot " << slot;
        }
    }
}

}  // namespace
