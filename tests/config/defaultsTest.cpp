// Configuration values with defaults: definition from the default, the warning box, the
// folders the values name, and variables expanded into lists of found files.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "streams/streamFixture.h"
#include "host/testing.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxTChar.h"

namespace {

typedef std::basic_string<TChar> TString;

// Converts char by char like a plain copy, so it is meant for ASCII. The parameter is a
// std::string, which cannot be made from null, so callers with an optional text test it first.
TString tstr(const std::string& text) { return TString(text.begin(), text.end()); }

// The text includes the variable's name, so it matches only warnings about QMTEST_NEW.
const wchar_t* kWarning = L"The configuration variable 'QMTEST_NEW' has not been set. Please check your Workspace Configuration.";

struct Defaults : DriveQTest
{
    // Message boxes are recorded outside the fixture and the tests compare their number, so any
    // left by an earlier test are dropped first. QMTEST_BASE is the macro that most defaults here
    // refer to.
    void SetUp() override
    {
        DriveQTest::SetUp();
        hostTesting::clearMessageBoxes();
        define(L"QMTEST_BASE", L"Q:/base");
    }
    void TearDown() override
    {
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        DriveQTest::TearDown();
    }
    void define(const wchar_t* name, const wchar_t* value)
    {
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value, CFGVAR_LEVEL_User));
    }
    // Reads the stored text through the host's own call, without expansion. "<undefined>" stands
    // for a failed read, which keeps it apart from a variable defined as empty.
    static std::wstring raw(const wchar_t* name)
    {
        WString value;
        return mdlSystem_getCfgVar(&value, name) == SUCCESS ? std::wstring(value) : L"<undefined>";
    }
    // Reads a file from the folder behind drive Q. If it cannot be opened the result is an empty
    // string and not an error.
    std::string text(const char* name)
    {
        std::ifstream in(dir / name);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
};

} // namespace

TEST_F(Defaults, ValueDefaultOrWarning)
{
    write("site.cfg", "OTHER = 1\n");
    // Kept in a variable of its own because a row of the table stores its c_str pointer, which has
    // to stay valid through the whole loop.
    std::string cfg = (dir / "site.cfg").string();
    struct Case
    {
        const char* label;
        const wchar_t* existing;   // value of QMTEST_NEW before the call, null: undefined
        bool locked;
        const char* defaultValue;
        const char* file;
        // The warning is for the case with neither a value nor a default: the rows "defined" and
        // "default only" ask for it as well and show no box.
        bool define, rewrite, warn;
        size_t size;
        // A failure after the default was taken does not cost the caller the value: in the rows
        // "missing file" and "locked" the buffer holds Q:/base/x although the status is an error.
        int status;
        const char* buffer;
        const wchar_t* variable;   // raw value afterwards
        size_t boxes;
    } cases[] = {
        {"defined", L"${QMTEST_BASE}/set", false, "$(QMTEST_BASE)/x", nullptr, true, false, true, 255, 0,
         "Q:/base/set", L"${QMTEST_BASE}/set", 0},
        {"cut to size", L"${QMTEST_BASE}/set", false, nullptr, nullptr, false, false, false, 6, QXCONFIG_VALUE_CUT,
         "Q:/bas", L"${QMTEST_BASE}/set", 0},
        {"defined from default", nullptr, false, "$(QMTEST_BASE)/x", nullptr, true, false, false, 255, 0, "Q:/base/x",
         L"$(QMTEST_BASE)/x", 0},
        {"default only", nullptr, false, "$(QMTEST_BASE)/x", nullptr, false, true, true, 255, 0, "Q:/base/x",
         L"<undefined>", 0},
        {"rewritten", nullptr, false, "$(QMTEST_BASE)/x", cfg.c_str(), true, true, false, 255, 0, "Q:/base/x",
         L"$(QMTEST_BASE)/x", 0},
        {"missing file", nullptr, false, "$(QMTEST_BASE)/x", "Q:/none.cfg", true, true, false, 255, MDLERR_NOSUCHFILE,
         "Q:/base/x", L"$(QMTEST_BASE)/x", 0},
        {"locked", nullptr, true, "$(QMTEST_BASE)/x", nullptr, true, false, false, 255, MDLERR_CFGVARLOCKED,
         "Q:/base/x", L"<undefined>", 0},
        {"warned", nullptr, false, nullptr, nullptr, true, true, true, 255, 32768, "untouched", L"<undefined>", 1},
        {"silent", nullptr, false, nullptr, nullptr, true, true, false, 255, 32768, "untouched", L"<undefined>", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Each row starts from an empty store. This also lifts the lock set by the "locked" row,
        // and it removes QMTEST_BASE, which therefore has to be defined again.
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        define(L"QMTEST_BASE", L"Q:/base");
        if (c.existing)
            define(L"QMTEST_NEW", c.existing);
        // The name is locked while still undefined, so taking the default works but defining it
        // fails, and the variable stays undefined.
        if (c.locked)
            hostTesting::lockCfgVar(L"QMTEST_NEW");

        TChar buffer[256];
        // The last two rows expect this text back: without a value or a default the buffer is not
        // written, not even emptied.
        qxTChar_strcpy(buffer, tstr("untouched").c_str());
        EXPECT_EQ(c.status, qxConfig_getExpandedWithDefault(buffer, tstr("QMTEST_NEW").c_str(),
                                                            c.defaultValue ? tstr(c.defaultValue).c_str() : nullptr,
                                                            c.file ? tstr(c.file).c_str() : nullptr, CFGVAR_LEVEL_WorkSet,
                                                            c.define, c.rewrite, c.warn, c.size));
        EXPECT_EQ(tstr(c.buffer), TString(buffer));
        // The default is stored as it was given, with its macro, while the buffer receives the
        // expansion: $(QMTEST_BASE)/x in the variable, Q:/base/x in the buffer.
        EXPECT_EQ(c.variable, raw(L"QMTEST_NEW"));
        // Has to stop the test on a mismatch, since the first box is accessed by index below.
        ASSERT_EQ(c.boxes, hostTesting::messageBoxes().size());
        if (c.boxes)
        {
            EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
            EXPECT_EQ(3, hostTesting::messageBoxes()[0].icon);
            EXPECT_EQ(kWarning, hostTesting::messageBoxes()[0].text);
        }
    }
    // Only the "rewritten" row names this file, which held nothing but OTHER before, so a missing
    // assignment is added. It too is written with the macro unexpanded.
    EXPECT_NE(std::string::npos, text("site.cfg").find("QMTEST_NEW = $(QMTEST_BASE)/x"));

    hostTesting::resetCfgVars();
    TChar buffer[16];
    EXPECT_EQ(0, qxConfig_getExpandedWithDefault(buffer, tstr("QMTEST_NEW").c_str(), tstr("plain").c_str(), nullptr,
                                                 CFGVAR_LEVEL_WorkSet, true, false, false, 15));
    // Starts at 0 so that the level read back must come from the variable, showing that the level
    // passed with the default is the one it was defined at.
    int level = 0;
    EXPECT_EQ(0, qxConfig_getCfgVarLevel(&level, tstr("QMTEST_NEW").c_str()));
    EXPECT_EQ(CFGVAR_LEVEL_WorkSet, level);
    // A missing buffer or name is refused with 32768 before any warning: both calls ask for one,
    // and the list of boxes is still empty at the end.
    EXPECT_EQ(32768, qxConfig_getExpandedWithDefault(nullptr, tstr("QMTEST_NEW").c_str(), nullptr, nullptr, 0, false, false, true, 15));
    EXPECT_EQ(32768, qxConfig_getExpandedWithDefault(buffer, nullptr, tstr("x").c_str(), nullptr, 0, false, false, true, 15));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(Defaults, WarningOncePerCall)
{
    TChar buffer[32] = {};
    // The second call must warn again, as nothing remembers that this variable was already
    // reported.
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(32768, qxConfig_getExpandedWithDefault(buffer, tstr("QMTEST_NEW").c_str(), nullptr, nullptr, 0, false,
                                                         false, true, 31));
    ASSERT_EQ(2u, hostTesting::messageBoxes().size());
    EXPECT_EQ(kWarning, hostTesting::messageBoxes()[1].text);
}

TEST_F(Defaults, EightBitForm)
{
    // The same short result is read with a small and a large size, so the size passed must not
    // change the outcome. The buffer has one byte more for the terminator.
    for (size_t size : {size_t(40), size_t(600)})
    {
        SCOPED_TRACE(size);
        hostTesting::resetCfgVars();
        define(L"QMTEST_BASE", L"Q:/b\u00e4se");
        std::string buffer(size + 1, 'x');
        buffer[0] = 0;
        EXPECT_EQ(0, qxConfig_getExpandedWithDefaultA(buffer.data(), "QMTEST_NEW", "$(QMTEST_BASE)/x", nullptr,
                                                      CFGVAR_LEVEL_User, true, false, false, size));
        EXPECT_STREQ("Q:/b\xe4se/x", buffer.c_str());   // Windows-1252, whatever the host's code page
        EXPECT_EQ(L"$(QMTEST_BASE)/x", raw(L"QMTEST_NEW"));
    }
    // When there is neither a value nor a default, this form leaves the caller's text alone just
    // as the TChar form does.
    char small[8] = "keep";
    EXPECT_EQ(32768, qxConfig_getExpandedWithDefaultA(small, "QMTEST_NONE", nullptr, nullptr, 0, false, false, false, 7));
    EXPECT_STREQ("keep", small);
}

TEST_F(Defaults, FoldersOfValues)
{
    struct Case
    {
        const char* label;
        const char* value;
        // With isFile the last part of the value is a file name, and the folder meant is the one
        // above it: for Q:/data/deep/app.log that is data/deep, and app.log itself is not created.
        bool isFile, create;
        bool succeeds;
        const char* made;       // folder that exists afterwards, relative to the drive
        // The topmost folder of the path is named where nothing may be made, so a path created
        // only in part would be noticed too.
        const char* notMade;
    } cases[] = {
        {"folder missing", "Q:/logs/run/", false, false, false, nullptr, "logs"},
        {"folder made", "Q:/logs/run/", false, true, true, "logs/run", nullptr},
        {"folder exists", "Q:\\logs\\run", false, false, true, "logs/run", nullptr},
        {"file's folder missing", "Q:/data/deep/app.log", true, false, false, nullptr, "data"},
        {"file's folder made", "Q:/data/deep/app.log", true, true, true, "data/deep", "data/deep/app.log"},
    };
    // The order of the rows matters. The folders stay on the drive from row to row, so "folder
    // exists" depends on the row before it, and each "missing" row must come ahead of the one that
    // makes its folder.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        hostTesting::resetCfgVars();
        TChar buffer[256] = {};
        // The variable is never defined in this loop; the value comes in as the default, and with
        // define false it is not stored either.
        int status = qxConfig_getExpandedWithDefaultExt(buffer, tstr("QMTEST_DIR").c_str(), tstr(c.value).c_str(), nullptr, 0,
                                                        false, false, false, 255, c.isFile, c.create);
        EXPECT_EQ(c.succeeds, status == 0);
        EXPECT_EQ(tstr(c.value), TString(buffer));   // the value stays in the buffer either way
        EXPECT_TRUE(!c.made || std::filesystem::is_directory(dir / c.made));
        EXPECT_TRUE(!c.notMade || !std::filesystem::exists(dir / c.notMade));
    }
    TChar buffer[64] = {};
    // Creation is asked for, but without a value or a default there is no folder to name, so the
    // call ends with 32768.
    EXPECT_EQ(32768, qxConfig_getExpandedWithDefaultExt(buffer, tstr("QMTEST_DIR").c_str(), nullptr, nullptr, 0, false,
                                                        false, false, 63, false, true));
}

// A value or an expanded default longer than the buffer is said to be cut (the default is
// still defined as asked), in every form; the folder of a cut value is neither looked for
// nor made, since it would be another folder.
TEST_F(Defaults, AValueOrDefaultLongerThanTheBufferIsReportedCutAndNoFolderMade)
{
    struct Case
    {
        const char*    label;
        const wchar_t* existing;   // null: the default "$(QMTEST_BASE)/runs/" (12 expanded) is taken
        char           form;       // 'T', 'A' or 'E' (the folder form, creating)
        // Q:/base/runs/ has 13 characters, so 13 fits and 12 loses the last slash. The folder rows
        // use 11, because 12 would still name the same folder, while 11 leaves Q:/base/run, a
        // different one whose creation can be detected.
        size_t         size;
        int            status;
        const char*    text;
        bool           made;       // Q:/base/runs exists afterwards
    } cases[] = {
        {"value fits", L"Q:/base/runs/", 'T', 13, 0, "Q:/base/runs/", false},
        {"value one over", L"Q:/base/runs/", 'T', 12, QXCONFIG_VALUE_CUT, "Q:/base/runs", false},
        {"default fits", nullptr, 'T', 13, 0, "Q:/base/runs/", false},
        {"default one over", nullptr, 'T', 12, QXCONFIG_VALUE_CUT, "Q:/base/runs", false},
        {"8-bit value fits", L"Q:/b\u00e4se/runs/", 'A', 13, 0, "Q:/b\xe4se/runs/", false},
        {"8-bit value one over", L"Q:/b\u00e4se/runs/", 'A', 12, QXCONFIG_VALUE_CUT, "Q:/b\xe4se/runs", false},
        {"8-bit default one over", nullptr, 'A', 12, QXCONFIG_VALUE_CUT, "Q:/base/runs", false},
        {"folder fits", L"Q:/base/runs/", 'E', 13, 0, "Q:/base/runs/", true},
        {"folder one over", L"Q:/base/runs/", 'E', 11, QXCONFIG_VALUE_CUT, "Q:/base/run", false},
        {"default folder one over", nullptr, 'E', 11, QXCONFIG_VALUE_CUT, "Q:/base/run", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        hostTesting::resetCfgVars();
        // The row "folder fits" creates base/runs. Without this removal the rows after it would
        // find the folder and could not show that none was made.
        std::filesystem::remove_all(dir / "base");
        define(L"QMTEST_BASE", L"Q:/base");
        if (c.existing)
            define(L"QMTEST_NEW", c.existing);
        // Passed in every row; those with an existing value show that it is then ignored.
        const char* fallback = "$(QMTEST_BASE)/runs/";
        std::string got;
        int         status = -1;
        if (c.form == 'A')
        {
            std::string buffer(c.size + 1, 'x');
            status = qxConfig_getExpandedWithDefaultA(buffer.data(), "QMTEST_NEW", fallback, nullptr,
                                                      CFGVAR_LEVEL_User, true, false, false, c.size);
            got = buffer.c_str();
        }
        else
        {
            TString buffer(c.size + 1, TChar('x'));
            // The last two arguments of the folder form say that the value names a folder and not
            // a file, and that it is to be created if missing.
            status = c.form == 'T'
                         ? qxConfig_getExpandedWithDefault(buffer.data(), tstr("QMTEST_NEW").c_str(),
                                                           tstr(fallback).c_str(), nullptr, CFGVAR_LEVEL_User, true,
                                                           false, false, c.size)
                         : qxConfig_getExpandedWithDefaultExt(buffer.data(), tstr("QMTEST_NEW").c_str(),
                                                              tstr(fallback).c_str(), nullptr, CFGVAR_LEVEL_User,
                                                              true, false, false, c.size, false, true);
            const TString text(buffer.c_str());
            got = std::string(text.begin(), text.end());
        }
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(c.text, got);
        // Being cut affects only the buffer: an existing value is unchanged, and a default is
        // stored in full with its macro.
        EXPECT_EQ(c.existing ? std::wstring(c.existing) : std::wstring(L"$(QMTEST_BASE)/runs/"), raw(L"QMTEST_NEW"));
        EXPECT_EQ(c.made, std::filesystem::is_directory(dir / "base" / "runs"));
        EXPECT_FALSE(std::filesystem::exists(dir / "base" / "run"));
    }
}

TEST_F(Defaults, VariableAsFileList)
{
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    write("a/x.txt", "1");
    write("a/y.txt", "2");
    write("b/z.dat", "3");
    // Three kinds of entry in one list: a pattern with two matches, a pattern in a folder that
    // does not exist, and a quoted path.
    define(L"QMTEST_LIST", L"Q:/a/*.txt;Q:/none/*.x;\"Q:/b/z.dat\"");
    define(L"QMTEST_DIR", L"Q:/a/");
    struct Case
    {
        // Either a variable's name or a text with macros. "$(QMTEST_DIR)y*" becomes Q:/a/y* and
        // then finds Q:/a/y.txt.
        const char* text;
        // With find on, patterns are replaced by the files they match, one without a match stays
        // as written, and quotes are dropped. With it off the text is only expanded, so patterns
        // and quotes remain.
        bool find;
        const char* list;   // null: no list
    } cases[] = {
        {"QMTEST_LIST", true, "Q:/a/x.txt;Q:/a/y.txt;Q:/none/*.x;Q:/b/z.dat"},
        {"QMTEST_LIST", false, "Q:/a/*.txt;Q:/none/*.x;\"Q:/b/z.dat\""},
        {"$(QMTEST_DIR)y*", true, "Q:/a/y.txt"},
        {"$(QMTEST_DIR)*.none", false, "Q:/a/*.none"},
        {"QMTEST_UNDEFINED", true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The list is allocated for the caller, who frees it with qxConfig_free. That is also
        // called for the null returned for an undefined name.
        TChar* list = qxConfig_getExpandedCfgVarFileList(tstr(c.text).c_str(), c.find);
        if (c.list)
        {
            ASSERT_NE(nullptr, list);
            EXPECT_EQ(tstr(c.list), TString(list));
        }
        else
            EXPECT_EQ(nullptr, list);
        qxConfig_free(list);
    }
}
