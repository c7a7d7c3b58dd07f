// Configuration variables through the host's store: reading, typed values, expansion,
// definition and the workspace names.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>
#include <cstring>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "msConfiguration.h"
#include "qxStringDynamic.h"
#include "qxConfig.h"
#include "common/tempFolder.h"

using TString = std::basic_string<TChar>;

namespace {

// Converts each char to one TChar on its own through the iterator pair, with no code page applied,
// so it suits ASCII literals. The pointer must not be null, because the length is taken from it.
TString T(const char* s) { return TString(s, s + std::char_traits<char>::length(s)); }

struct Config : ::testing::Test
{
    // The variables live in the host's store and not in the fixture, so they would reach the next
    // test. Several tests define QMTEST_ROOT or QMTEST_VALUE and others rely on names being
    // undefined.
    void TearDown() override { hostTesting::resetCfgVars(); }
    // A second call with the same name replaces the value, which the table loops rely on. The
    // ASSERT leaves only this helper when it fails; the calling test goes on.
    void define(const wchar_t* name, const wchar_t* value, int level = CFGVAR_LEVEL_User)
    {
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value, level));
    }
    // a heap string of the layer as text, freed
    static TString take(TChar* s)
    {
        // A null result becomes the text "<null>", so it can be compared like a string and is
        // still told apart from an empty one. The copy has to come before the free.
        TString out = s ? TString(s) : T("<null>");
        qxConfig_free(s);
        return out;
    }
};

} // namespace

TEST_F(Config, TypedValues)
{
    // One stored text goes through three readers that do not agree. The quoted 42 is 42 as an
    // integer but 0 as a double, 2.5 is cut to 2 as an integer, and the words no, false and off
    // are true as booleans because only 0 and 0x are false in this table.
    struct Case
    {
        const wchar_t* value;
        bool boolean;
        int integer;
        double real;
    } cases[] = {
        {L"0x", false, 0, 0},
        {L"0", false, 0, 0},
        {L"no", true, 0, 0},
        {L"false", true, 0, 0},
        {L"off", true, 0, 0},
        {L"", true, 0, 0},
        {L"\"42\"", true, 42, 0},
        {L"42", true, 42, 42},
        {L"-7 apples", true, -7, -7},
        {L"2.5", true, 2, 2.5},
        {L"letters", true, 0, 0},
        {L"$(QMTEST_NUMBER)", true, 12, 12},   // values are read expanded
    };
    // Needed by the last row, whose value is a macro: it reads as 12 only if the macro is expanded
    // before the conversion.
    define(L"QMTEST_NUMBER", L"12");
    for (const Case& c : cases)
    {
        define(L"QMTEST_VALUE", c.value);
        // Starts as the opposite of the expected result, so a reader that returned 0 without
        // writing its target would be noticed. The -99 of the two numbers serves the same end.
        bool b = !c.boolean;
        int i = -99;
        double d = -99;
        EXPECT_EQ(0, qxConfig_getBoolean(TEXT("QMTEST_VALUE"), &b)) << c.value;
        EXPECT_EQ(c.boolean, b) << c.value;
        EXPECT_EQ(0, qxConfig_getInteger(TEXT("QMTEST_VALUE"), &i)) << c.value;
        EXPECT_EQ(c.integer, i) << c.value;
        // The default 5 is expected in no row: a variable that is defined but holds no number,
        // such as "letters", gives 0 and not the default.
        EXPECT_EQ(0, qxConfig_getDoubleWithDefault(TEXT("QMTEST_VALUE"), &d, 5)) << c.value;
        EXPECT_DOUBLE_EQ(c.real, d) << c.value;
    }

    // undefined: the targets stay, the double takes the default
    bool b = true;
    int i = 3;
    // Starts at 0, so the 1.5 found below can only have come from the default argument, which is
    // written even though the status is 32768.
    double d = 0;
    EXPECT_EQ(32768, qxConfig_getBoolean(TEXT("QMTEST_UNDEFINED"), &b));
    EXPECT_TRUE(b);
    EXPECT_EQ(32768, qxConfig_getInteger(TEXT("QMTEST_UNDEFINED"), &i));
    EXPECT_EQ(3, i);
    EXPECT_EQ(32768, qxConfig_getDoubleWithDefault(TEXT("QMTEST_UNDEFINED"), &d, 1.5));
    EXPECT_EQ(1.5, d);
    EXPECT_EQ(32768, qxConfig_getBoolean(nullptr, &b));
}

// The switch that lets password-less users in is on only when plainly said so.
TEST_F(Config, ASwitchIsOnOnlyForTheWordsThatMeanOn)
{
    // Stricter than qxConfig_getBoolean, for which "no", "off" and the empty text are true. Case
    // and surrounding blanks are ignored, as in "YES" and " On ", but the whole text must match:
    // "tru", "yes please" and the number 2 are all off.
    struct Case
    {
        const wchar_t* value;
        bool           on;
    } cases[] = {
        {L"1", true},      {L"true", true},   {L"YES", true},     {L" On ", true},   {L"$(QMTEST_WORD)", true},
        {L"0", false},     {L"false", false}, {L"no", false},     {L"off", false},   {L"", false},
        {L"2", false},     {L"yes please", false}, {L"tru", false},
    };
    define(L"QMTEST_WORD", L"yes");
    for (const Case& c : cases)
    {
        define(L"QMTEST_VALUE", c.value);
        // With the opposite value to start from, the rows that are off show that an unrecognised
        // word is written as false and is not reported as an error.
        bool on = !c.on;
        EXPECT_EQ(0, qxConfig_getSwitch(TEXT("QMTEST_VALUE"), &on)) << c.value;
        EXPECT_EQ(c.on, on) << c.value;
    }
    // For an undefined name the target is left alone, so the caller's own starting value decides.
    // Here that value is true and must still be true after the call.
    bool on = true;
    EXPECT_EQ(32768, qxConfig_getSwitch(TEXT("QMTEST_UNDEFINED"), &on));
    EXPECT_TRUE(on);
    EXPECT_EQ(32768, qxConfig_getSwitch(nullptr, &on));
}

TEST_F(Config, MacroDetection)
{
    // A macro needs the dollar, an opening bracket and, after it, the closing bracket of the same
    // kind. So "$(A}" fails on the mixed pair and ")$(" on the order, while a doubled dollar as in
    // "$$(A)" does not hide the macro.
    struct { const char* text; bool macro; } cases[] = {
        {"$(A)", true}, {"${A}", true}, {"x/$(A)/y", true}, {"$(A", false}, {"$A", false},
        {"${A", false}, {"$(A}", false}, {"$$(A)", true}, {"", false}, {"plain", false}, {")$(", false},
    };
    for (auto c : cases)
        EXPECT_EQ(c.macro, qxConfig_stringHasMacro(T(c.text).c_str())) << c.text;
    EXPECT_FALSE(qxConfig_stringHasMacro(nullptr));
}

// The 8-bit reads fill stored fields (lock names, installation folders): Windows-1252
// whatever the host's code page, cut to the size, nothing written past the terminator.
TEST_F(Config, EightBitReadsAreWindows1252)
{
    // Nine characters, the last two chosen for the conversion: the euro sign has the Windows-1252
    // byte 0x80, and the Chinese character has no byte there and becomes a question mark.
    define(L"QUILLMARSH_LOCK_STANDARD_NAME", L"Stra\u00dfe \u20ac\u4e2d");
    char name[16];
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(0, qxConfig_getStringA("QUILLMARSH_LOCK_STANDARD_NAME", name, sizeof name - 1));
    // The literal is split after \xdf because a hexadecimal escape takes in all hex digits that
    // follow, and the letter e is one.
    EXPECT_STREQ("Stra\xdf" "e \x80?", name);
    // Nine bytes fill indexes 0 to 8 and the terminator index 9, so index 10 must still hold the
    // fill character.
    EXPECT_EQ('x', name[10]);
    // The size counts characters without the terminator: 5 keeps "Stra" and the sharp s, and the
    // terminator goes to index 5.
    EXPECT_EQ(QXCONFIG_VALUE_CUT, qxConfig_getStringA("QUILLMARSH_LOCK_STANDARD_NAME", name, 5));
    EXPECT_STREQ("Stra\xdf", name);
    define(L"QMTEST_\u00c4", L"found");
    EXPECT_EQ(0, qxConfig_getStringA("QMTEST_\xc4", name, sizeof name - 1));   // the name is Windows-1252 too
    EXPECT_STREQ("found", name);
    EXPECT_EQ(32768, qxConfig_getStringA("QMTEST_NONE", name, sizeof name - 1));
    EXPECT_EQ(32768, qxConfig_getStringA(nullptr, name, sizeof name - 1));
}

TEST_F(Config, StringsRawAndExpanded)
{
    define(L"QMTEST_ROOT", L"/data");
    // The value holds a macro itself, so a raw read and an expanded read of this name give
    // different texts.
    define(L"QMTEST_DIR", L"$(QMTEST_ROOT)/maps");
    TChar buffer[64];

    // expanded reads
    EXPECT_EQ(0, qxConfig_getString(TEXT("QMTEST_DIR"), buffer, 63));
    EXPECT_EQ(T("/data/maps"), TString(buffer));
    EXPECT_EQ(QXCONFIG_VALUE_CUT, qxConfig_getString(TEXT("QMTEST_DIR"), buffer, 4));   // at most size characters
    EXPECT_EQ(T("/dat"), TString(buffer));
    // With no buffer and size 0 a defined name gives 0, not QXCONFIG_VALUE_CUT, although none of
    // its ten characters were copied.
    EXPECT_EQ(0, qxConfig_getString(TEXT("QMTEST_DIR"), nullptr, 0));  // only a test
    EXPECT_EQ(32768, qxConfig_getString(TEXT("QMTEST_NONE"), buffer, 63));
    WChar wide[64];
    EXPECT_EQ(0, qxConfig_getStringW(L"QMTEST_DIR", wide, 63));
    EXPECT_STREQ(L"/data/maps", wide);
    char narrow[64];
    EXPECT_EQ(0, qxConfig_getStringA("QMTEST_DIR", narrow, 63));
    EXPECT_STREQ("/data/maps", narrow);
    EXPECT_EQ(T("/data/maps"), take(qxConfig_getExpandedCfgVar(TEXT("QMTEST_DIR"))));
    // The argument may be a variable's name, as in the line before, or a text with macros. A plain
    // text that names no variable gives null, as the next line shows.
    EXPECT_EQ(T("/data/x"), take(qxConfig_getExpandedCfgVar(TEXT("${QMTEST_ROOT}/x"))));
    EXPECT_EQ(T("<null>"), take(qxConfig_getExpandedCfgVar(TEXT("QMTEST_NONE"))));
    EXPECT_EQ(T("<null>"), take(qxSystem_getExpandedCfgVar(TEXT(""))));
    EXPECT_EQ(T("/data/maps"), take(qxSystem_getExpandedCfgVar(TEXT("QMTEST_DIR"))));
    // the text's own macros only: a plain text is not a variable name here
    EXPECT_EQ(T("QMTEST_DIR"), take(qxConfig_getSafeExpandedCfgVar(TEXT("QMTEST_DIR"))));
    EXPECT_EQ(T("/data/y"), take(qxConfig_getSafeExpandedCfgVar(TEXT("$(QMTEST_ROOT)/y"))));

    // raw reads
    EXPECT_EQ(0, qxConfig_getCfgVar(buffer, TEXT("QMTEST_DIR"), 63));
    EXPECT_EQ(T("$(QMTEST_ROOT)/maps"), TString(buffer));
    // The raw readers have their own status for an undefined name, MDLERR_NOSUCHVARIABLE, where
    // the expanding ones above return 32768. They also take the buffer before the name.
    EXPECT_EQ(MDLERR_NOSUCHVARIABLE, qxConfig_getEnv(buffer, TEXT("QMTEST_NONE"), 63));
    EXPECT_EQ(0, qxConfig_getAndExpandN(buffer, TEXT("QMTEST_DIR"), 63));
    EXPECT_EQ(T("/data/maps"), TString(buffer));
    // The string starts as null and is allocated by the first add. The read then appends to what
    // is there, unexpanded, and the caller has to free the result.
    TChar* growing = nullptr;
    qxStringDynamic_add(&growing, TEXT("dir="));
    EXPECT_EQ(0, qxConfig_getStringDynamicP(&growing, TEXT("QMTEST_DIR")));
    EXPECT_EQ(T("dir=$(QMTEST_ROOT)/maps"), TString(growing));
    qxStringDynamic_free(&growing);

    EXPECT_TRUE(qxConfig_exists(TEXT("QMTEST_DIR")));
    EXPECT_FALSE(qxConfig_exists(TEXT("QMTEST_NONE")));
}

// 8-bit texts are Windows-1252 fields both ways, as every other 8-bit reader writes them.
TEST_F(Config, NarrowExpansionIsWindows1252BothWays)
{
    // The first row has its accented letters in the value, which must be converted from wide text.
    // The second also has them in the expression, whose bytes 0xf6 and 0xdf must come through
    // unchanged beside the converted value.
    struct Case
    {
        const wchar_t* value;
        const char*    expression;
        const char*    expanded;
    } cases[] = {
        {L"C:/Gr\u00f6\u00dfe/", "$(QMTEST_SERVER)x", "C:/Gr\xf6\xdf" "e/x"},
        {L"/srv/R\u00e9seau", "$(QMTEST_SERVER)/Gr\xf6\xdf" "e", "/srv/R\xe9seau/Gr\xf6\xdf" "e"},
    };
    for (const Case& c : cases)
    {
        define(L"QMTEST_SERVER", c.value);
        char narrow[64] = "";
        EXPECT_EQ(0, qxConfig_expandNA(narrow, c.expression, 63));
        EXPECT_STREQ(c.expanded, narrow);
    }
}

// A value longer than the reader's size is still copied as far as it fits, but said to be
// cut, so a caller wanting a path or a name can refuse it; one that fits exactly is whole.
TEST_F(Config, AValueLongerThanItsReaderHoldsIsReportedCut)
{
    define(L"QMTEST_ROOT", L"/data");
    define(L"QMTEST_DIR", L"$(QMTEST_ROOT)/maps");          // 10 characters expanded
    define(L"QMTEST_8BIT", L"Stra\u00dfe");                 // 6
    define(L"QMTEST_QUOTED", L" \"C:/x y\"   ");              // 6 between the quotes
    struct Case
    {
        // Selects the branch below: T, W and A are the plain readers by character type, and
        // whatever else is named goes to qxConfig_getStringExt.
        const char* reader;
        size_t      size;
        int         status;
        const char* text;   // as Windows-1252 bytes for the 8-bit reader
    } cases[] = {
        {"T", 10, 0, "/data/maps"},
        {"T", 9, QXCONFIG_VALUE_CUT, "/data/map"},
        {"W", 10, 0, "/data/maps"},
        {"W", 9, QXCONFIG_VALUE_CUT, "/data/map"},
        {"A", 6, 0, "Stra\xdf" "e"},
        {"A", 5, QXCONFIG_VALUE_CUT, "Stra\xdf"},
        // the blanks and quotes around it do not count against the size
        {"Ext", 6, 0, "C:/x y"},
        {"Ext", 5, QXCONFIG_VALUE_CUT, "C:/x "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.reader) + " " + std::to_string(c.size));
        std::string got;
        int         status = -1;
        if (std::string(c.reader) == "A")
        {
            // Room for the characters, the terminator and one guard. With size 5 the text takes
            // indexes 0 to 4, the terminator index 5, and the guard at index 6 must stay as
            // filled.
            std::string buffer(c.size + 2, 'x');
            status = qxConfig_getStringA("QMTEST_8BIT", buffer.data(), c.size);
            EXPECT_EQ('x', buffer[c.size + 1]);   // nothing past the terminator
            got = buffer.c_str();
        }
        else if (std::string(c.reader) == "W")
        {
            std::wstring buffer(c.size + 2, L'x');
            status = qxConfig_getStringW(L"QMTEST_DIR", buffer.data(), c.size);
            EXPECT_EQ(L'x', buffer[c.size + 1]);
            got = std::string(buffer.c_str(), buffer.c_str() + std::wcslen(buffer.c_str()));
        }
        else
        {
            TString buffer(c.size + 2, TChar('x'));
            // For qxConfig_getStringExt the cut comes after the trimming and the result is not
            // trimmed again: at size 5 the text C:/x y becomes "C:/x " with its blank at the end.
            status = std::string(c.reader) == "T"
                         ? qxConfig_getString(TEXT("QMTEST_DIR"), buffer.data(), c.size)
                         : qxConfig_getStringExt(TEXT("QMTEST_QUOTED"), buffer.data(), c.size, TEXT("\""));
            EXPECT_EQ(TChar('x'), buffer[c.size + 1]);
            // Built from the pointer so that it ends at the terminator; the buffer object itself
            // would bring along the terminator and the guard. The narrowing that follows goes
            // character by character, which is enough for these ASCII values.
            const TString text(buffer.c_str());
            got = std::string(text.begin(), text.end());
        }
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(c.text, got);
    }
}

TEST_F(Config, StringExtTrimsBlanksAndQuotes)
{
    // The tab and blanks outside the quotes are to go, then the quotes themselves, while the blank
    // within "Program Files" has to stay.
    define(L"QMTEST_QUOTED", L" \t\"C:/Program Files/x\"  ");
    TChar buffer[64];
    EXPECT_EQ(0, qxConfig_getStringExt(TEXT("QMTEST_QUOTED"), buffer, 63, TEXT("\"")));
    EXPECT_EQ(T("C:/Program Files/x"), TString(buffer));
    EXPECT_EQ(32768, qxConfig_getStringExt(TEXT("QMTEST_NONE"), buffer, 63, TEXT("\"")));
}

TEST_F(Config, ExpansionAndItsFallback)
{
    define(L"QMTEST_ROOT", L"/data");
    define(L"QMTEST_LOOP", L"$(QMTEST_LOOP)");   // the host cannot expand this one
    TChar buffer[64];

    EXPECT_EQ(0, qxConfig_expandN(buffer, TEXT("$(QMTEST_ROOT)/a"), 63));
    EXPECT_EQ(T("/data/a"), TString(buffer));
    EXPECT_NE(0, qxConfig_expandN(buffer, TEXT("$(QMTEST_LOOP)"), 63));
    // The buffer still held "/data/a" from the call before, so the empty text shows that a failed
    // expansion clears it.
    EXPECT_EQ(T(""), TString(buffer));
    char narrow[64];
    EXPECT_EQ(0, qxConfig_expandNA(narrow, "${QMTEST_ROOT}/b", 63));
    EXPECT_STREQ("/data/b", narrow);
    // This form allocates its result and hands it over through the pointer; the caller frees it
    // with qxConfig_free, here by way of take.
    TChar* expanded = nullptr;
    EXPECT_EQ(0, qxConfig_expand(&expanded, TEXT("$(QMTEST_ROOT)")));
    EXPECT_EQ(T("/data"), take(expanded));

    // host expansion: "$(" only with the flag
    EXPECT_EQ(T("/data $(QMTEST_ROOT)"), take(qxConfig_extExpandCfgVarNoFmt(TEXT("${QMTEST_ROOT} $(QMTEST_ROOT)"), false)));
    // The "${" macro is expanded with the flag on or off; the flag decides only about the "$("
    // one.
    EXPECT_EQ(T("/data /data"), take(qxConfig_extExpandCfgVarNoFmt(TEXT("${QMTEST_ROOT} $(QMTEST_ROOT)"), true)));
    // the host fails: defined "${" macros are replaced, the rest kept as written
    EXPECT_EQ(T("/data/${QMTEST_NONE}/${}/$(QMTEST_LOOP)/${QMTEST_ROOT"),
              take(qxConfig_extExpandCfgVarNoFmt(TEXT("${QMTEST_ROOT}/${QMTEST_NONE}/${}/$(QMTEST_LOOP)/${QMTEST_ROOT"), true)));
    // With the flag off and no "${" macro in it, the text comes back unchanged, even the part
    // naming QMTEST_ROOT, which is defined.
    EXPECT_EQ(T("$(QMTEST_ROOT)/$(QMTEST_LOOP)"),
              take(qxConfig_extExpandCfgVarNoFmt(TEXT("$(QMTEST_ROOT)/$(QMTEST_LOOP)"), false)));
    EXPECT_EQ(T("<null>"), take(qxConfig_extExpandCfgVarNoFmt(nullptr, true)));

    TChar path[64];
    // The size is that of the whole buffer, terminator included, so 64 is passed here where
    // qxConfig_expandN was given 63.
    EXPECT_EQ(0, qxConfig_getSingleExpandedPath(path, 64, TEXT("$(QMTEST_ROOT)/c.dgn")));
    EXPECT_EQ(T("/data/c.dgn"), TString(path));
    EXPECT_EQ(0, qxConfig_getSingleExpandedPath(path, 64, path));   // in place
    EXPECT_EQ(T("/data/c.dgn"), TString(path));
    // A macro that cannot be expanded is no failure here: the status is 0 and the macro stays in
    // the path, whereas qxConfig_expandN fails on it and empties its buffer.
    EXPECT_EQ(0, qxConfig_getSingleExpandedPath(path, 64, TEXT("${QMTEST_ROOT}/$(QMTEST_LOOP)")));
    EXPECT_EQ(T("/data/$(QMTEST_LOOP)"), TString(path));
}

// A value longer than the caller's buffer fails and leaves the buffer empty, never written
// past its end; one that just fits is copied whole.
TEST_F(Config, WorkspaceNamesAndExpandedPathsKeepToTheBuffer)
{
    // 255 characters and the terminator fill the 256 passed as the size below exactly, so that is
    // the longest value that still fits.
    const std::wstring tooLong(600, L'w'), fits(255, L'f');
    struct Case
    {
        const char* what;
        // A lambda without captures converts to this plain function pointer, which lets readers
        // with different parameters share one table and one set of checks.
        int (*read)(TChar* buffer, size_t size);
    } cases[] = {
        {"workspace", [](TChar* b, size_t n) { return qxConfig_getWorkspaceName(b, n); }},
        {"work set", [](TChar* b, size_t n) { return qxConfig_getWorkSetName(b, n); }},
        {"user, full path", [](TChar* b, size_t n) { return qxConfig_getCurrentMSWorkspace(b, nullptr, nullptr, n, true); }},
        {"work set, name", [](TChar* b, size_t n) { return qxConfig_getCurrentMSWorkspace(nullptr, b, nullptr, n, false); }},
        {"expanded path", [](TChar* b, size_t n) { return qxConfig_getSingleExpandedPath(b, n, TEXT("$(QMTEST_LONG)")); }},
    };
    for (const std::wstring& value : {tooLong, fits})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (value.size() > 255 ? ", too long" : ", fitting"));
            // All the names get the same value, so each reader meets the long or the fitting text
            // whichever variable it looks up.
            for (const wchar_t* name : {L"_USTN_WORKSPACENAME", L"_USTN_WORKSETNAME", L"_USTN_USERNAME", L"QMTEST_LONG"})
                define(name, value.c_str());
            // The full user path is this folder followed by the user name. It is left empty so
            // that the path is exactly as long as the name; a folder in front would push the 255
            // characters over the limit.
            define(L"_USTN_USER", L"");
            // Eight characters more than the size passed to the reader. Index 256 is the first one
            // it must not touch.
            std::vector<TChar> buffer(256 + 8, TChar('x'));
            const int st = c.read(buffer.data(), 256);
            EXPECT_EQ(TChar('x'), buffer[256]);
            if (value.size() > 255)
            {
                EXPECT_EQ(32768, st);
                // No part of the value is left behind, unlike qxConfig_getString, which copies
                // what fits and returns QXCONFIG_VALUE_CUT.
                EXPECT_EQ(TChar(0), buffer[0]);
            }
            else
            {
                EXPECT_EQ(0, st);
                EXPECT_EQ(TString(255, TChar('f')), TString(buffer.data()));
            }
        }
}

TEST_F(Config, DefineLevelsAndNames)
{
    EXPECT_EQ(0, qxConfig_defineCfgVar(TEXT("QMTEST_DEFINED"), TEXT("one"), CFGVAR_LEVEL_Application));
    int level = -99;
    EXPECT_EQ(0, qxConfig_getCfgVarLevel(&level, TEXT("QMTEST_DEFINED")));
    EXPECT_EQ(CFGVAR_LEVEL_Application, level);
    // Defining the name again replaces its level as well as its value. The wide form works on the
    // same variable, since the TChar reader then sees the new level.
    EXPECT_EQ(0, qxConfig_defineCfgVarW(L"QMTEST_DEFINED", L"two", CFGVAR_LEVEL_User));
    EXPECT_EQ(0, qxConfig_getCfgVarLevel(&level, TEXT("QMTEST_DEFINED")));
    EXPECT_EQ(CFGVAR_LEVEL_User, level);
    // Set to a number that is no level in the table below, to show that the failed read leaves its
    // target alone.
    level = -99;
    EXPECT_EQ(MDLERR_NOSUCHVARIABLE, qxConfig_getCfgVarLevel(&level, TEXT("QMTEST_NONE")));
    EXPECT_EQ(-99, level);
    EXPECT_EQ(32768, qxConfig_defineCfgVar(TEXT("QMTEST_DEFINED"), nullptr, CFGVAR_LEVEL_User));
    // The variable is defined already, and the lock alone makes the next definition fail.
    hostTesting::lockCfgVar(L"QMTEST_DEFINED");
    EXPECT_EQ(MDLERR_CFGVARLOCKED, qxConfig_defineCfgVar(TEXT("QMTEST_DEFINED"), TEXT("three"), CFGVAR_LEVEL_User));
    hostTesting::lockCfgVar(L"QMTEST_DEFINED", false);

    // The named levels run from -2 to 6. The numbers just outside, -3 and 7, give the text
    // "Unknown", so the result can be used as a string there too.
    struct { int level; const char* name; } names[] = {
        {-2, "Predefined"}, {-1, "System Environment"}, {0, "System"}, {1, "Application"}, {2, "Organisation"},
        {3, "WorkSpace"}, {4, "WorkSet"}, {5, "Role"}, {6, "User"}, {7, "Unknown"}, {-3, "Unknown"},
    };
    for (auto n : names)
        EXPECT_EQ(T(n.name), TString(qxConfig_getConfigLevelName(n.level)));
}

TEST_F(Config, EnvironmentAndConfigurationFile)
{
    // Defined before the variable it refers to, which works because the macro is stored as written
    // and resolved only when qxConfig_setEnvDir reads it.
    define(L"QMTEST_ENVDIR", L"$(QMTEST_BASE)/out");
    define(L"QMTEST_BASE", L"/tmp/qm");
    EXPECT_EQ(0, qxConfig_setEnvDir(TEXT("QMTEST_ENVDIR")));
    // Ends the test here if nothing was exported, because a string is built below from the
    // variable's pointer and that cannot be done from null.
    ASSERT_NE(nullptr, std::getenv("QMTEST_ENVDIR"));
    EXPECT_STREQ("/tmp/qm/out", std::getenv("QMTEST_ENVDIR"));
    EXPECT_EQ(T("/tmp/qm/out"), TString(qxConfig_getEnvP(TEXT("QMTEST_ENVDIR"))));
    EXPECT_EQ(nullptr, qxConfig_getEnvP(TEXT("QMTEST_NOT_IN_ENV")));
    EXPECT_EQ(32768, qxConfig_setEnvDir(TEXT("QMTEST_NONE")));
    EXPECT_EQ(32768, qxConfig_setEnvDir(TEXT("")));
    // The environment belongs to the process and is separate from the configuration store, so the
    // exported name is taken out by hand.
    unsetenv("QMTEST_ENVDIR");

    qmtest::TempFolder temp;
    auto               file = temp / "settings.cfg";
    // The stream is a temporary that is destroyed at the end of the statement, so the file is
    // written and closed before it is rewritten.
    std::ofstream(file) << "# settings\nQMTEST_A = old\nQMTEST_B = keep\n";
    EXPECT_EQ(0, qxConfig_rewriteCfgVarFile(T(file.string().c_str()).c_str(), TEXT("QMTEST_A"), TEXT("new")));
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("QMTEST_A = new")) << text;
    EXPECT_NE(std::string::npos, text.find("QMTEST_B = keep")) << text;
}

TEST_F(Config, WorkspaceNames)
{
    // Starts with a text in it, so that the empty string after the failed read shows that the
    // reader cleared the buffer.
    TChar name[64] = {'x', 0};
    EXPECT_EQ(32768, qxConfig_getWorkspaceName(name, 64));
    EXPECT_EQ(T(""), TString(name));
    define(L"_USTN_WORKSPACENAME", L"Roads");
    define(L"_USTN_WORKSETNAME", L"Bypass");
    EXPECT_EQ(0, qxConfig_getWorkspaceName(name, 64));
    EXPECT_EQ(T("Roads"), TString(name));
    EXPECT_EQ(0, qxConfig_getWorkSetName(name, 64));
    EXPECT_EQ(T("Bypass"), TString(name));

    // Folder and name are simply joined, so the slash has to be at the end of the folder:
    // "/cfg/users/" and "jo" give "/cfg/users/jo".
    define(L"_USTN_USER", L"/cfg/users/");
    define(L"_USTN_USERNAME", L"jo");
    define(L"_USTN_WORKSETROOT", L"/cfg/worksets/");
    define(L"_USTN_USERINTNAME", L"classic");   // no _USTN_USERINT
    TChar user[64], workset[64], ui[64] = {'x', 0};
    // One part that cannot be read makes the whole call return 32768, yet the other two are still
    // filled in. With the last argument false only the names are read, so the missing folder no
    // longer matters and the status is 0.
    EXPECT_EQ(32768, qxConfig_getCurrentMSWorkspace(user, workset, ui, 64, true));
    EXPECT_EQ(T("/cfg/users/jo"), TString(user));
    EXPECT_EQ(T("/cfg/worksets/Bypass"), TString(workset));
    EXPECT_EQ(T(""), TString(ui));   // unreadable: emptied
    EXPECT_EQ(0, qxConfig_getCurrentMSWorkspace(user, workset, ui, 64, false));
    EXPECT_EQ(T("jo"), TString(user));
    EXPECT_EQ(T("classic"), TString(ui));
    // A null target is skipped and not looked up: the full user interface path that failed above
    // does not count against this call.
    EXPECT_EQ(0, qxConfig_getCurrentMSWorkspace(nullptr, nullptr, nullptr, 64, true));
}
