// The product menu's file paths and the product's removal from the host's start-up lists.
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "menu.h"
#include "mdlSystem.h"
#include "qxTypes.h"

namespace {

using Defines = std::vector<std::pair<const wchar_t*, std::wstring>>;

// Configuration variables are state of the host, not of a test object, so they are reset on both
// sides of each test. A value defined by one test would otherwise change the paths another one
// expects.
class MenuVariables : public ::testing::Test
{
protected:
    void SetUp() override { hostTesting::resetCfgVars(); }
    void TearDown() override { hostTesting::resetCfgVars(); }

    // ASSERT_EQ here returns from this helper alone: after a failed definition the remaining ones
    // are skipped, but the calling test goes on with the failure recorded.
    static void define(const Defines& defines, int level = CFGVAR_LEVEL_User)
    {
        for (const auto& [name, value] : defines)
            ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value.c_str(), level));
    }
    // An undefined variable comes back as the marker <undefined>, which keeps it apart from one
    // defined as the empty string. In that case level is not written, so the caller's starting
    // value survives.
    static std::wstring value(const wchar_t* name, int* level = nullptr)
    {
        WString text;
        if (mdlSystem_getCfgVar(&text, name) != SUCCESS)
            return L"<undefined>";
        if (level)
            mdlSystem_getCfgVarLevel(level, name);
        return text.c_str();
    }
};

struct PathCase
{
    const char* what;
    Defines     defines;
    // Null asks for the default path even when the menu variable is defined.
    const char* variable;
    std::string menu;
    std::string templ;
};

TEST_F(MenuVariables, MenuAndTemplatePaths)
{
    // the menu is named after the host's format name, which names the host generation
#if QM_HOST_V8I
    const std::string generation = " V8i";
#else
    const std::string generation = " CONNECT";
#endif
    // The expected template sits in the folder of the expected menu. In the Windows row the menu
    // keeps its backslashes as stored, while the template's folder comes back with forward
    // slashes: X:\Menus\own.menu gives X:/Menus/ and the template's name.
    const PathCase cases[] = {
        {"default below the server folder", {{L"QUILLMARSH_SERVER_DIR", L"/srv/qm/"}}, "QUILLMARSH_MENU_FILE",
         "/srv/qm/Menus/MicroStation" + generation + ".menu", "/srv/qm/Menus/Bentley_Platforms_Template.menu"},
        {"server folder without a final separator", {{L"QUILLMARSH_SERVER_DIR", L"/srv/qm"}}, "QUILLMARSH_MENU_FILE",
         "/srv/qm/Menus/MicroStation" + generation + ".menu", "/srv/qm/Menus/Bentley_Platforms_Template.menu"},
        {"the host's format name",
         {{L"QUILLMARSH_SERVER_DIR", L"/srv/qm/"}, {L"_ENGINENAME", L"PowerMap"}},
         "QUILLMARSH_MENU_FILE", "/srv/qm/Menus/PowerDraft" + generation + ".menu",
         "/srv/qm/Menus/Bentley_Platforms_Template.menu"},
        {"the variable overrides, expanded; the template follows it",
         {{L"QUILLMARSH_SERVER_DIR", L"/srv/qm/"}, {L"MY_MENUS", L"/home/u/menus/"},
          {L"QUILLMARSH_MENU_FILE", L"${MY_MENUS}own.menu"}},
         "QUILLMARSH_MENU_FILE", "/home/u/menus/own.menu", "/home/u/menus/Bentley_Platforms_Template.menu"},
        {"a stored Windows path keeps its device",
         {{L"QUILLMARSH_MENU_FILE", L"X:\\Menus\\own.menu"}}, "QUILLMARSH_MENU_FILE", "X:\\Menus\\own.menu",
         "X:/Menus/Bentley_Platforms_Template.menu"},
        {"no variable name: the default", {{L"QUILLMARSH_SERVER_DIR", L"/srv/qm/"},
                                           {L"QUILLMARSH_MENU_FILE", L"/elsewhere/own.menu"}},
         nullptr, "/srv/qm/Menus/MicroStation" + generation + ".menu", "/srv/qm/Menus/Bentley_Platforms_Template.menu"},
    };
    for (const PathCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Needed per row because define only adds or replaces: the menu variable of an overriding
        // row would otherwise still be set in the next one.
        hostTesting::resetCfgVars();
        define(c.defines);
        // The question marks make an output that was not written fail the comparison.
        char menu[MENU_PATH_CHARS] = "?";
        char templ[MENU_TEMPLATE_CHARS] = "?";
        // Both paths are expected in full beside this QX_ERROR, so the status alone does not say
        // that the buffers are empty.
        EXPECT_EQ(QX_ERROR, menu_getPath(menu, templ, c.variable));
        EXPECT_EQ(c.menu, menu);
        EXPECT_EQ(c.templ, templ);
    }
}

// A path fills its buffer whole or is left empty: a menu or template name cut short would
// be another file's.
TEST_F(MenuVariables, LongPathsAreWholeOrEmptyNeverCut)
{
    // The leading slash is counted with the name, 32 characters in all, so a folder of
    // MENU_TEMPLATE_CHARS - 33 characters fills the template buffer exactly, with one place left
    // for the terminator.
    const std::string templateName = "/Bentley_Platforms_Template.menu";
    struct Case
    {
        const char* what;
        size_t      folder;   // characters of the menu's folder, its leading '/' included
        size_t      menu;     // of the whole menu path: 0 none
        bool        templ;
    } cases[] = {
        {"both fit", MENU_TEMPLATE_CHARS - 1 - templateName.size(), 0, true},
        {"the template one over", MENU_TEMPLATE_CHARS - templateName.size(), 0, false},
        {"the menu fits", 100, MENU_PATH_CHARS - 1, true},
        {"the menu one over", 100, MENU_PATH_CHARS, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string folder = "/" + std::string(c.folder - 1, 'm');
        std::string path = folder + "/own.menu";
        // The 6 stands for the slash and ".menu". With a folder of 100 and a wanted length N, the
        // name gets N - 106 letters and the path is 100 + 1 + (N - 106) + 5 = N.
        if (c.menu)
            path = folder + "/" + std::string(c.menu - folder.size() - 6, 'o') + ".menu";
        define({{L"QUILLMARSH_MENU_FILE", std::wstring(path.begin(), path.end())}});
        // Eight characters more than the function may use. The one just past the permitted size
        // must still be 'x' afterwards, which shows that nothing was written beyond the end.
        char menu[MENU_PATH_CHARS + 8];
        char templ[MENU_TEMPLATE_CHARS + 8];
        std::fill(std::begin(menu), std::end(menu), 'x');
        std::fill(std::begin(templ), std::end(templ), 'x');
        menu_getPath(menu, templ, "QUILLMARSH_MENU_FILE");
        // Strictly less, because the terminator needs a place too. The menu is judged by its own
        // length, so it can be whole while the template is empty, and the other way round.
        const bool menuFits = path.size() < MENU_PATH_CHARS;
        EXPECT_EQ(menuFits ? path : std::string(), std::string(menu));
        EXPECT_EQ(c.templ ? folder + templateName : std::string(), std::string(templ));
        EXPECT_EQ('x', menu[MENU_PATH_CHARS]);
        EXPECT_EQ('x', templ[MENU_TEMPLATE_CHARS]);
    }

    // either output may be left out
    EXPECT_EQ(QX_ERROR, menu_getPath(nullptr, nullptr, "QUILLMARSH_MENU_FILE"));
}

struct StartupListCase
{
    const char*  what;
    const wchar_t* before;   // null: undefined
    const wchar_t* after;
};

TEST_F(MenuVariables, StartupListsLoseOnlyTheProduct)
{
    // The expected values show a list rebuilt member by member, a separator after each one kept:
    // "A;;B" becomes "A;B;". A list that held the product alone ends up defined but empty, not
    // undefined.
    const StartupListCase cases[] = {
        {"the product alone", L"Quillmarsh", L""},
        {"in any case, between others", L"Other;quillmarsh;Third", L"Other;Third;"},
        {"a final separator", L"QUILLMARSH;", L""},
        {"whole members only", L"QuillmarshTools;Quillmarsh;MyQuillmarsh", L"QuillmarshTools;MyQuillmarsh;"},
        {"empty members go", L"A;;B", L"A;B;"},
        {"nothing to remove still ends each member", L"A;B", L"A;B;"},
        {"undefined stays undefined", nullptr, L"<undefined>"},
    };
    for (const StartupListCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::resetCfgVars();
        if (c.before)
            define({{L"_USTN_FIRSTDGNFILE", c.before}}, CFGVAR_LEVEL_Application);
        menu_removeStartupVars();
        // A starting value that differs from the expected level, so the check below passes only if
        // the variable is still defined and its level was read. The shortened list has to stay at
        // the level it came from.
        int level = -99;
        EXPECT_EQ(c.after, value(L"_USTN_FIRSTDGNFILE", &level));
        if (c.before)
        {
            EXPECT_EQ(CFGVAR_LEVEL_Application, level);
        }
    }
}

// a list longer than any buffer keeps every other application
TEST_F(MenuVariables, ALongStartupListKeepsEveryOtherApplication)
{
    std::wstring before, after;
    // Names 0 to 9 take 19 characters with the separator and 10 to 39 take 20, so with the product
    // in the middle the list is 190 + 600 + 11 = 801 characters long.
    for (int i = 0; i < 40; ++i)
    {
        const std::wstring app = L"SurveyApplication" + std::to_wstring(i);
        before += app + (i == 20 ? L";Quillmarsh;" : L";");
        after += app + L";";
    }
    ASSERT_GT(before.size(), 700u);
    define({{L"_USTN_FIRSTDGNFILE", before.c_str()}}, CFGVAR_LEVEL_Application);
    menu_removeStartupVars();
    EXPECT_EQ(after, value(L"_USTN_FIRSTDGNFILE"));
}

// the second list gets the same treatment in the same call
TEST_F(MenuVariables, BothStartupListsInOneCall)
{
    // The product comes first in one list and last in the other, so both ends are covered.
    define({{L"_USTN_FIRSTDGNFILE", L"Quillmarsh;Survey"}, {L"_USTN_NEWDGNFILE", L"Survey;Quillmarsh"}},
           CFGVAR_LEVEL_Application);
    menu_removeStartupVars();
    EXPECT_EQ(L"Survey;", value(L"_USTN_FIRSTDGNFILE"));
    EXPECT_EQ(L"Survey;", value(L"_USTN_NEWDGNFILE"));
}

} // namespace
