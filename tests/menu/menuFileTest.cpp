// The product menu built from its menu file, and the key-ins its items send.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "common/utf8Path.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "menu.h"
#include "qxData.h"
#include "users.h"
#include "mdlDialog.h"

namespace {

namespace fs = std::filesystem;

// Builds the menu from files in a temporary folder, so no installed menu file is touched. A test
// writes a file, calls load() and reads the result back from the host's menu bar through items()
// and choose(). The global settings, the host's queue and its configuration variables are shared
// with other tests, so SetUp puts them in a known state and TearDown restores or clears them.
class MenuFile : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    fs::path           menuPath = temp.path() / "Menus" / "own.menu";
    fs::path           templPath = temp.path() / "Menus" / "Bentley_Platforms_Template.menu";
    // These members copy the global settings when the fixture is constructed, which is before
    // SetUp changes them.
    DICTIONARY_SETTINGS_LOGIN login = gSettings.login;
    UserProfile               user = gSettings.currentUser;
    char                      menuName[64] = {};
    decltype(gSettings.graphicsMode) graphics = gSettings.graphicsMode;
    decltype(gSettings.iNonGraphical) nonGraphical = gSettings.iNonGraphical;

    void SetUp() override
    {
        // Static, so the application is attached once and shared by all tests of this fixture.
        static MdlDescP app = hostTesting::attachApplication(L"QUILLMARSH", nullptr);
        hostTesting::setCurrentApplication(app);
        ASSERT_EQ(SUCCESS, mainHooks_publishHooks());
        // The old name must be saved before the next line overwrites it; an array cannot be copied
        // in its member initialiser as the other settings are.
        std::snprintf(menuName, sizeof menuName, "%s", gSettings.config.cMenuNameA);
        std::snprintf(gSettings.config.cMenuNameA, sizeof gSettings.config.cMenuNameA, "~Quillmarsh");
        std::swprintf(gSettings.appTaskId, 64, L"QUILLMARSH");
        gSettings.currentUser.iRights = 0;
        gSettings.graphicsMode = 1;
        gSettings.iNonGraphical = 0;
        fs::create_directories(menuPath.parent_path());
        mdlDialog_menuBarGetCmdWinMenuBar();   // the command window, as the host always has
        hostTesting::clearMessageBoxes();
        hostTesting::clearKeyins();
        hostTesting::clearEvents();
        hostTesting::resetCfgVars();
    }
    void TearDown() override
    {
        // The menu belongs to the host's menu bar and would outlive the test.
        menu_removeMainMenu(MENUID_Quillmarsh);
        // -1 ends the refusal of insertions that a test may have switched on.
        hostTesting::failMenuItemInserts(-1);
        // Lets commands still queued run before the settings are put back.
        hostTesting::runQueue();
        hostTesting::clearKeyins();
        hostTesting::resetCfgVars();
        gSettings.login = login;
        gSettings.currentUser = user;
        gSettings.graphicsMode = graphics;
        gSettings.iNonGraphical = nonGraphical;
        std::snprintf(gSettings.config.cMenuNameA, sizeof gSettings.config.cMenuNameA, "%s", menuName);
    }
    // Binary mode keeps the line ends as given. The stream is a temporary, so the file is closed
    // and complete when the function returns.
    void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    int load() { return menu_loadMenu(menuPath.c_str(), templPath.c_str(), "QUILLMARSH_MENU_FILE"); }
    static MenuRef* menu()
    {
        // Looked up afresh on each call, because a load may have replaced the menu. The result is
        // null when there is none.
        return mdlDialog_menuBarFindMenu(mdlDialog_menuBarGetCmdWinMenuBar(), RTYPE_PulldownMenu, MENUID_Quillmarsh);
    }
    static std::vector<TextPDMItemInfo> items()
    {
        std::vector<TextPDMItemInfo> out;
        TextPDMItemInfo info{};
        // The number of items is not asked for: the loop ends at the first index the host refuses,
        // or at once without a menu.
        for (int i = 0; menu() && mdlDialog_textPDMItemGetInfo(menu(), i, &info) == SUCCESS; ++i)
            out.push_back(info);
        return out;
    }
    // the key-ins an item sends when chosen, literal ones marked "L:"
    static std::vector<std::wstring> choose(Int32 searchId)
    {
        // Key-ins from an earlier choice would otherwise be counted with this item's.
        hostTesting::clearKeyins();
        std::string error;
        EXPECT_TRUE(hostTesting::chooseMenuItem(MENUID_Quillmarsh, searchId, &error)) << error;
        std::vector<std::wstring> sent;
        for (const auto& k : hostTesting::keyins())
            sent.push_back((k.literal ? L"L:" : L"") + k.keyin);
        return sent;
    }
};

TEST_F(MenuFile, LinesBecomeItemsThatSendTheirKeyins)
{
    // Eight lines with content or without make five items: the two lines starting with # and the
    // empty one are skipped. A tilde marks the mnemonic, so "Ed~it" gives i. Blanks around a field
    // are dropped, quotes allow a comma inside it, and a doubled quote stands for one.
    write(menuPath, "# comment line\n"
                    "~File,KEYIN A;KEYIN B\n"
                    "#x\n"
                    "\n"
                    "-\n"
                    "Nothing to send\n"
                    "  \"Say \"\"hi\"\", there\" , \"q,x\"  \n"
                    "Ed~it,  Quillmarsh AutoStart \t\n");
    hostTesting::defineCfgVar(L"_USTN_FIRSTDGNFILE", L"OTHER", CFGVAR_LEVEL_Application);
    ASSERT_EQ(QX_SUCCESS, load());
    MenuRef* m = menu();
    ASSERT_NE(nullptr, m);

    // The sent list holds the key-ins in order; one field can carry several, parted by semicolons.
    struct Case
    {
        const wchar_t*            label;
        int                       mnemonic;
        bool                      separator;
        std::vector<std::wstring> sent;
    } cases[] = {
        {L"File", L'F', false, {L"L:KEYIN A", L"L:KEYIN B"}},
        {L"-", 0, true, {}},
        {L"Nothing to send", 0, false, {}},
        {L"Say \"hi\", there", 0, false, {L"q,x"}},   // a comma second: not literal
        {L"Edit", L'i', false, {L"L:Quillmarsh AutoStart"}},
    };
    std::vector<TextPDMItemInfo> got = items();
    // Must stop the test on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(std::size(cases), got.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(hostTesting::toUtf8(c.label));
        EXPECT_EQ(std::wstring(c.label), got[i].label);
        EXPECT_EQ(c.mnemonic, got[i].mnemonic);
        EXPECT_EQ(c.separator, got[i].separator);
        // Search ids count the items from 1, separators included and skipped lines left out.
        EXPECT_EQ(Int32(i + 1), got[i].searchId);
        EXPECT_EQ(MENU_HOOKID_PulldownButton, got[i].hookId);
        if (!c.separator)
        {
            EXPECT_EQ(c.sent, choose(Int32(i + 1)));
        }
    }
    // The item is recognised by its key-in, whatever its case. "Edit" is the fifth item, so the id
    // is 5.
    EXPECT_EQ(5, menu_getAutoStartSearchId());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    // a second load builds the menu again from scratch
    write(menuPath, "Only,ONE\n");
    ASSERT_EQ(QX_SUCCESS, load());
    EXPECT_EQ(1u, items().size());
}

TEST_F(MenuFile, MarksFollowTheLaterMatchingLineAndTheSettings)
{
    // The first and third lines send the same key-in. The later one becomes the auto-login item,
    // so the id is 3 and only that item follows the setting.
    write(menuPath, "Login,QUILLMARSH AUTOLOGIN\n"
                    "Start,quillmarsh autostart\n"
                    "Login again,QUILLMARSH AUTOLOGIN\n"
                    "Toolbox,QUILLMARSH DIALOG WATERMARKING\n");
    gSettings.login.AutoLogin = 1;
    gSettings.login.WatermarkToolbox = 1;
    hostTesting::defineCfgVar(L"_QUILLMARSH_AUTOLOGIN_USERDEFINED", L"1", CFGVAR_LEVEL_User);
    // The variable is a list parted by semicolons, and the application is found in it although the
    // case differs.
    hostTesting::defineCfgVar(L"_USTN_FIRSTDGNFILE", L"OTHER;quillmarsh", CFGVAR_LEVEL_User);
    ASSERT_EQ(QX_SUCCESS, load());
    EXPECT_EQ(3, menu_getAutoLoginSearchId());
    EXPECT_EQ(2, menu_getAutoStartSearchId());
    EXPECT_EQ(4, menu_getWatermarkToolboxSearchId());
    std::vector<TextPDMItemInfo> got = items();
    ASSERT_EQ(4u, got.size());
    // Mark 1 is off and mark 2 is on. The first line stays at 1 although auto-login is on, because
    // the third line took its place.
    EXPECT_EQ(1, got[0].mark);
    EXPECT_EQ(2, got[2].mark);
    EXPECT_TRUE(got[2].enabled);
    EXPECT_EQ(2, got[1].mark);
    EXPECT_FALSE(got[1].enabled);   // defined above the application level
    EXPECT_EQ(2, got[3].mark);

    // the auto-login switch off in the workspace disables its item
    hostTesting::resetCfgVars();
    hostTesting::defineCfgVar(L"_QUILLMARSH_AUTOLOGIN_USERDEFINED", L"0", CFGVAR_LEVEL_User);
    hostTesting::defineCfgVar(L"_USTN_FIRSTDGNFILE", L"OTHER", CFGVAR_LEVEL_Application);
    gSettings.login.AutoLogin = 0;
    // Updates the marks of the menu already loaded; the file is not read again.
    dialogMenu_updateQXPMainMenu();
    got = items();
    EXPECT_EQ(1, got[2].mark);
    EXPECT_FALSE(got[2].enabled);
    EXPECT_EQ(1, got[1].mark);
    // The variable is now defined at the application level, so the item can be used, and the list
    // no longer names the application, so the mark is off.
    EXPECT_TRUE(got[1].enabled);
}

TEST_F(MenuFile, MissingMenuFileTakesTheTemplateOrReportsAnError)
{
    // When both files are missing, the load fails with a message, and only a user with the
    // Configure right also gets the settings command queued.
    struct Case
    {
        const char* what;
        bool        templ;
        UInt32      rights;
        int         result;
        bool        queued;
    } cases[] = {
        {"a template: copied and loaded", true, 0, QX_SUCCESS, false},
        {"neither, no right", false, 0, QX_ERROR, false},
        {"neither, the Configure right", false, USERS_RIGHT_Configure, QX_ERROR, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The first round copies the template to the menu path, so without this the later rounds
        // would find a menu file.
        fs::remove(menuPath);
        fs::remove(templPath);
        if (c.templ)
            write(templPath, "From template,KEYIN T\n");
        gSettings.currentUser.iRights = c.rights;
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        EXPECT_EQ(c.result, load());
        bool queued = false;
        for (const auto& e : hostTesting::events())
            queued |= e.kind == hostTesting::HostEvent::CommandQueued && e.number == MENU_CMD_SettingsClient;
        EXPECT_EQ(c.queued, queued);
        if (c.templ)
        {
            EXPECT_TRUE(fs::exists(menuPath));
            ASSERT_EQ(1u, items().size());
            EXPECT_EQ(std::wstring(L"From template"), items()[0].label);
            EXPECT_TRUE(hostTesting::messageBoxes().empty());
        }
        else
        {
            // The menu built in the first round must be gone too: a failed load does not leave the
            // old one in place.
            EXPECT_EQ(nullptr, menu());
            ASSERT_EQ(1u, hostTesting::messageBoxes().size());
            EXPECT_EQ(MSGBOX_OK_119, hostTesting::messageBoxes()[0].id);
            EXPECT_EQ(L"ERROR: Could not find menu file:\n'" + menuPath.wstring() +
                          L"'\n\nMake sure that Quillmarsh is installed correctly.",
                      hostTesting::messageBoxes()[0].text);
        }
        // Runs the queued settings command now, so that it does not carry over into the next round
        // or test.
        hostTesting::runQueue();
    }
}

// A menu file under folders whose names are not ASCII, found through its variable or the
// server folder, is loaded.
TEST_F(MenuFile, AFolderOutsideAsciiIsFound)
{
    const std::wstring root = temp.path().wstring();
    // An empty file means that the name is not known beforehand; it is then taken from the path
    // that menu_getPath returns.
    struct Case
    {
        const char*    what;
        const wchar_t* variable;   // defined to the value
        std::wstring   value;
        std::wstring   file;
    } cases[] = {
        {"the menu variable", L"QUILLMARSH_MENU_FILE", root + L"/Gr\u00f6\u00dfe/own.menu",
         root + L"/Gr\u00f6\u00dfe/own.menu"},
        {"the server folder", L"QUILLMARSH_SERVER_DIR", root + L"/R\u00e9seau/", L""},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The variable of the round before must not decide the path of this one.
        hostTesting::resetCfgVars();
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(c.variable, c.value.c_str(), CFGVAR_LEVEL_User));
        char path[MENU_PATH_CHARS], templ[MENU_TEMPLATE_CHARS];
        menu_getPath(path, templ, "QUILLMARSH_MENU_FILE");
        WChar wide[MENU_PATH_CHARS];
        // The path comes back as 8-bit text, so it is widened before it is compared or used to
        // create the file.
        qxData_wideFromCp1252Field(wide, MENU_PATH_CHARS, path, sizeof path);
        if (c.file.empty())   // the default name below the server folder's Menus
        {
            c.file = wide;
            // rfind from position 0 can match only at the start, so this checks the prefix.
            EXPECT_EQ(0u, c.file.rfind(root + L"/R\u00e9seau/Menus/", 0)) << qmtest::utf8(c.file);
        }
        EXPECT_EQ(c.file, std::wstring(wide));
        const fs::path file = qmtest::utf8Path(c.file);
        fs::create_directories(file.parent_path());
        write(file, "Own item,KEYIN O\n");
        hostTesting::clearMessageBoxes();
        // Gets the 8-bit path exactly as menu_getPath gave it, so the two functions must agree on
        // its encoding.
        EXPECT_EQ(QX_SUCCESS, menu_loadMenu(path, templ, "QUILLMARSH_MENU_FILE"));
        EXPECT_TRUE(hostTesting::messageBoxes().empty());
        ASSERT_EQ(1u, items().size());
        EXPECT_EQ(std::wstring(L"Own item"), items()[0].label);
    }
}

TEST_F(MenuFile, RefusedInsertionWarnsAndKeepsThePartialMenu)
{
    write(menuPath, "One,A\nTwo,B\nThree,C\n");
    // Lets one insertion through and refuses the next, so "Two" is the entry that fails.
    hostTesting::failMenuItemInserts(1);
    // A refused entry counts as a warning, so the load still reports success. "Three" is neither
    // added nor given a message of its own.
    EXPECT_EQ(QX_SUCCESS, load());
    ASSERT_EQ(1u, items().size());
    EXPECT_EQ(std::wstring(L"One"), items()[0].label);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(MSGBOX_OK_97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(L"WARNING: Could not add menu entry 2.\nLabel = 'Two'.", hostTesting::messageBoxes()[0].text);
}

} // namespace
