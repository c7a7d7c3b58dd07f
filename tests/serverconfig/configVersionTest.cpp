// The client configuration dialog's version lists, closing buttons and switches.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "admin.h"
#include "common/itemMessage.h"
#include "common/tempFolder.h"
#include "configVersion.h"
#include "dialogResources.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlStringList.h"
#include "mdlSystem.h"

// Drives the client settings dialog through the test host and checks what
// configVersion_versionComboHook makes of button, state and focus messages. The application is
// attached once per process with the resources declared here, and gSettings is published to the
// dialog's expressions. Tests set configuration variables or settings, open the dialog, pass
// hand-built messages to the hook or run it modally, then read back lists, message boxes, the
// changed flag and gSettings. That state is process-wide, so the fixture resets it before and
// after each test and puts back the parts of gSettings it saved.
extern "C" const MdlResourceTable mdlAppResources;

namespace configversiontest {

namespace fs = std::filesystem;

class ClientConfigDialog : public ::testing::Test
{
protected:
    qmtest::TempFolder          temp;
    fs::path                    dir = temp.path();
    // Copied while the fixture is constructed, before SetUp and the tests change gSettings, so
    // that TearDown can put the values back.
    DICTIONARY_SETTINGS_INSTALL install = gSettings.dialog.install;
    DICTIONARY_SETTINGS_LOG     log = gSettings.log;

    void SetUp() override
    {
        // The initialiser of this static runs once per process, in the first test to get here;
        // later tests only make the same application current again below.
        static MdlDescP app = [] {
            MdlDescP a = hostTesting::attachApplication(L"CONFIGVERSIONTEST", &mdlAppResources);
            hostTesting::setCurrentApplication(a);
            mainHooks_publishHooks();
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
            return a;
        }();
        hostTesting::setCurrentApplication(app);
        hostTesting::resetCfgVars();
        define(L"QUILLMARSH_LOG_FILE_DIR", dir.wstring());
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
        std::swprintf(gSettings.appTaskId, 64, L"QUILLMARSH");
        hostTesting::clearMessageBoxes();
        hostTesting::clearScript();
        configVersion_setChanged(false);
    }
    void TearDown() override
    {
        // A fatal assertion returns from a test before its own close call, so a dialog may still
        // be open here. A test that closed its dialog gets null and nothing is closed twice.
        if (MSDialog* db = mdlDialog_find(ADMIN_DIALOGID_ClientSettings, nullptr))
            mdlDialog_closeCommandQueue(db);
        hostTesting::clearScript();
        hostTesting::clearMessageBoxes();
        hostTesting::resetCfgVars();
        gSettings.dialog.install = install;
        gSettings.log = log;
        configVersion_setChanged(false);
    }

    // ASSERT_EQ needs a void function and returns from this helper alone, so after a failed
    // definition the calling test is marked failed but runs on.
    static void define(const wchar_t* name, const std::wstring& value, int level = CFGVAR_LEVEL_User,
                       bool locked = false)
    {
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value.c_str(), level, locked));
    }
    // a program folder bin/Connect/<version>/ below the root, with the other versions beside it
    fs::path programFolder(const char* root, std::vector<const char*> versions)
    {
        fs::path platform = dir / root / "bin" / "Connect";
        fs::create_directories(platform);
        // A plain file among the version folders: a listing that took files as well as folders
        // would show readme.txt and fail the comparison.
        std::ofstream(platform / "readme.txt") << "not a version";
        for (const char* v : versions)
            fs::create_directories(platform / v);
        // The last version given counts as the program's own folder. With {"8.1", "8.2"} the
        // result ends in Connect/8.2; with no versions it is the same path, but that folder is not
        // created.
        return platform / (versions.empty() ? "8.2" : versions.back());
    }
    // Reads the strings behind a combo box and sorts them, so the expected names need not follow
    // the order of the dialog's list. A missing list reads as empty.
    static std::vector<std::wstring> listed(MSDialog* db, Int32 itemId)
    {
        std::vector<std::wstring> names;
        StringListP list = mdlDialog_comboBoxGetStrListP(
            mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, itemId, 0)->rawItemP);
        for (long i = 0; list && i < mdlStringList_size(list); ++i)
        {
            MSWChar* text = nullptr;
            mdlStringList_getMember(&text, nullptr, list, i);
            names.push_back(text);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ClientConfigDialog, TheVersionListsHoldTheFoldersBesideEachProgramFolder)
{
    struct Case
    {
        const char*               name;
        std::vector<const char*>  serverVersions;   // empty: a program folder with no versions beside it
        std::vector<std::wstring> server, client;
        bool                      warned;
    } cases[] = {
        {"versions on both sides", {"8.1", "8.2"}, {L"8.1", L"8.2"}, {L"8.2"}, false},
        {"an empty server", {}, {}, {L"8.2"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes the 8.1 and 8.2 folders of the first case, which would otherwise still be listed
        // for the empty server. The client folder may stay, as both cases expect the same one.
        fs::remove_all(dir / "server");
        hostTesting::clearMessageBoxes();
        fs::path serverBin = programFolder("server", c.serverVersions);
        define(L"QUILLMARSH_SERVER_BIN_PATH", serverBin.wstring() + L"/");
        define(L"QUILLMARSH_CLIENT_BIN_PATH", programFolder("client", {"8.2"}).wstring() + L"/");

        MSDialog* db = mdlDialog_open(0, ADMIN_DIALOGID_ClientSettings);
        ASSERT_NE(nullptr, db);

        EXPECT_EQ(c.server, listed(db, CONFIGVERSION_ITEM_ServerVersion));
        EXPECT_EQ(c.client, listed(db, CONFIGVERSION_ITEM_ClientVersion));
        std::vector<std::wstring> boxes;
        for (const auto& box : hostTesting::messageBoxes())
            boxes.push_back(box.text);
        // The warning names the folder that holds the versions, not the program folder: for
        // server/bin/Connect/8.2 it shows the path up to Connect, with a closing slash.
        std::wstring warning = L"WARNING: Could not find any binary files in the server directory:\n\n'" +
                               serverBin.parent_path().wstring() + L"/'";
        // Comparing the whole list also fails on a second or unexpected box.
        EXPECT_EQ(c.warned ? std::vector<std::wstring>{warning} : std::vector<std::wstring>{}, boxes);
        mdlDialog_closeCommandQueue(db);
    }
}

TEST_F(ClientConfigDialog, OkAndCancelEndTheDialogWithTheirAction)
{
    struct Case
    {
        Int32 button;
        int   transition;
        int   action;   // 0: the dialog stays open
    } cases[] = {
        {CONFIGVERSION_ITEM_OK, BUTTONTRANS_UP, ACTIONBUTTON_OK},
        {ITEMID_Cancel, BUTTONTRANS_UP, ACTIONBUTTON_CANCEL},
        {ITEMID_Cancel, BUTTONTRANS_DOWN, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        MSDialog* db = mdlDialog_open(0, ADMIN_DIALOGID_ClientSettings);
        ASSERT_NE(nullptr, db);
        mdlDialog_lastActionTypeSet(db, 0);
        DialogItemMessage press = qmtest::itemMessage(db, RTYPE_PushButton, c.button, DITEM_MESSAGE_BUTTON);
        press.u.button.buttonTrans = c.transition;
        configVersion_versionComboHook(&press);
        EXPECT_TRUE(press.msgUnderstood);
        // After a handled release the hook itself has closed the dialog, so the lookup finds none.
        // Pressing down alone leaves it open, and it is closed here so that the modal run below
        // starts without one.
        if (c.action)
        {
            EXPECT_EQ(nullptr, mdlDialog_find(ADMIN_DIALOGID_ClientSettings, nullptr));
        }
        else
        {
            EXPECT_EQ(db, mdlDialog_find(ADMIN_DIALOGID_ClientSettings, nullptr));
            mdlDialog_closeCommandQueue(db);
        }
    }
    // run modally, the button's action is the dialog's answer
    hostTesting::pushModalStep(ADMIN_DIALOGID_ClientSettings,
                               [](MSDialog*) { hostTesting::pressButton(ADMIN_DIALOGID_ClientSettings, ITEMID_Cancel); });
    // The step that presses Cancel is queued before the modal call, because that call returns only
    // when the dialog has ended.
    int action = 0;
    ASSERT_EQ(SUCCESS, mdlDialog_openModal(&action, 0, ADMIN_DIALOGID_ClientSettings));
    EXPECT_EQ(ACTIONBUTTON_CANCEL, action);
}

TEST_F(ClientConfigDialog, ChangedSwitchesAndClientVersionMarkTheConfigurationChanged)
{
    MSDialog* db = mdlDialog_open(0, ADMIN_DIALOGID_ClientSettings);
    ASSERT_NE(nullptr, db);
    struct Case
    {
        UInt32 type;
        Int32  item;
        bool   reallyChanged;
        bool   marked;
    } cases[] = {
        {RTYPE_ToggleButton, 35586, true, true},
        {RTYPE_ToggleButton, CONFIGVERSION_ITEM_AutoStart, true, true},
        {RTYPE_ComboBox, CONFIGVERSION_ITEM_ClientVersion, true, true},
        {RTYPE_ToggleButton, 35586, false, false},
        {RTYPE_ComboBox, CONFIGVERSION_ITEM_ServerVersion, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        configVersion_setChanged(false);
        // without a local client the refresh turns the automatic update off
        gSettings.dialog.install.iClientInstall = 0;
        // Set to true before each message, so that finding it false afterwards shows that the hook
        // ran its refresh.
        gSettings.dialog.install.bCheckClientUpdates = true;
        DialogItemMessage m = qmtest::itemMessage(db, c.type, c.item, DITEM_MESSAGE_STATECHANGED);
        ASSERT_NE(nullptr, m.dialogItemP);
        m.u.stateChanged.reallyChanged = c.reallyChanged;
        configVersion_versionComboHook(&m);
        EXPECT_TRUE(m.msgUnderstood);
        EXPECT_EQ(c.marked, configVersion_isChanged());
        // The two signs go together: a real change of the client version clears the setting and
        // marks the configuration, while a change of the server version does neither.
        EXPECT_EQ(c.marked, !gSettings.dialog.install.bCheckClientUpdates);
    }
    mdlDialog_closeCommandQueue(db);
}

TEST_F(ClientConfigDialog, AutoStartCanBeSwitchedOnlyWhereTheApplicationLevelDecides)
{
    struct Case
    {
        const char* name;
        bool        defined, locked;
        int         level;
        bool        enabled;
    } cases[] = {
        {"application level", true, false, CFGVAR_LEVEL_Application, true},
        {"locked", true, true, CFGVAR_LEVEL_Application, false},
        {"user level", true, false, CFGVAR_LEVEL_User, false},
        {"undefined", false, false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops the previous case's variable, without which "undefined" would still see the user
        // level definition.
        hostTesting::resetCfgVars();
        if (c.defined)
            define(L"_USTN_FIRSTDGNFILE", L"QUILLMARSH", c.level, c.locked);
        MSDialog* db = mdlDialog_open(0, ADMIN_DIALOGID_ClientSettings);
        ASSERT_NE(nullptr, db);
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ToggleButton, CONFIGVERSION_ITEM_AutoStart, 0);
        // Both conditions count: a locked variable disables the switch even at application level,
        // and an unlocked one at user level does too.
        EXPECT_EQ(c.enabled, mdlDialog_itemGetEnabledState(db, item->itemIndex));
        mdlDialog_closeCommandQueue(db);
    }
}

TEST_F(ClientConfigDialog, FocusShowsTheAdministrationHelpAndOtherMessagesAreNotHandled)
{
    MSDialog* db = mdlDialog_open(0, ADMIN_DIALOGID_ClientSettings);
    ASSERT_NE(nullptr, db);
    DialogItemMessage focus = qmtest::itemMessage(db, RTYPE_PushButton, CONFIGVERSION_ITEM_OK, DITEM_MESSAGE_FOCUSIN);
    configVersion_versionComboHook(&focus);
    EXPECT_TRUE(focus.msgUnderstood);
    std::wstring help;
    hostTesting::getItemValue(&help, ADMIN_DIALOGID_ClientSettings, RTYPE_MLText, ADMIN_ITEMID_FocusHelp);
    EXPECT_EQ(L"This button saves the current settings shown and then closes the window.", help);

    DialogItemMessage draw = qmtest::itemMessage(db, RTYPE_ComboBox, CONFIGVERSION_ITEM_ServerVersion, DITEM_MESSAGE_DRAW);
    configVersion_versionComboHook(&draw);
    // The hook has to leave the flag false for a message it does not handle, even when the item is
    // one of its own combo boxes.
    EXPECT_FALSE(draw.msgUnderstood);
    mdlDialog_closeCommandQueue(db);
}

} // namespace configversiontest
