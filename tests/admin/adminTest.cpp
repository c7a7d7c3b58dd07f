// The administration key-ins and dialogs: who sees which buttons, the focus help, the
// remembered tab page, the About line, changing a password, clearing the settings and the
// technical-support tool.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/itemMessage.h"
#include "common/tempFolder.h"
#include "admin.h"
#include "loginDialog.h"
#include "dialog.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mathEncode.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlSystem.h"
#include "WString.h"
#include "qxDialogMsgBox.h"
#include "qxList.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "settingsXml.h"
#include "toolsMessages.h"
#include "passwordVerifier.h"
#include "users.h"

// Runs the administration key-ins against the test host and checks what a user would see and what
// the host would receive. The base fixture logs in 'ann' with given rights; a test pushes dialog
// steps and answers, calls a cmd_ function, then reads dialog items, message boxes and queued
// commands. Steps have to be pushed before the command, because modal dialogs open and close
// inside it. Further fixtures build on the base one and add a users list, version files or
// configuration variables. The settings are global, so the base fixture keeps copies and puts them
// back.
extern "C" const MdlResourceTable mdlAppResources;

namespace admintest {

namespace fs = std::filesystem;

// Command numbers as they appear in the host's events. A test compares them with the number of a
// queued command, next to the text sent with it.
constexpr UInt64 CMD_EXTERNAL_LAUNCH = 0x0307000000000000ULL;
constexpr UInt64 CMD_RUN_FROM_CACHE = 0x030D000000000000ULL;
constexpr UInt64 CMD_OPEN_FOLDER = 0x030F070000000000ULL;
constexpr UInt64 CMD_CONFIG_EXPORT = 0x0324010000000000ULL;
constexpr UInt64 CMD_HOST_DEBUG = 0x0324030000000000ULL;

// Searches the events recorded since they were last cleared, so a dialog that has opened and
// closed again still counts.
bool dialogOpened(Int32 dialogId)
{
    for (const auto& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::DialogOpened && Int32(e.number) == dialogId)
            return true;
    return false;
}

class Admin : public ::testing::Test
{
protected:
    // Shared by all fixtures built on this one. SetUpTestSuite runs again for each derived suite,
    // and the null check there keeps the application from being attached twice.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     temp;
    // These members copy the global settings while the fixture object is being built, which is
    // before SetUp changes them, and TearDown writes the copies back.
    DICTIONARY_SETTINGS_LOGIN login = gSettings.login;
    DICTIONARY_SETTINGS_LOG   log = gSettings.log;
    UserProfile               user = gSettings.currentUser;
    DICTIONARY_SETTINGS_ADMIN adminSettings = gSettings.dialog.admin;
    DICTIONARY_SETTINGS_INSTALL install = gSettings.dialog.install;
    DICTIONARY_SETTINGS_CONFIG  config = gSettings.config;
    bool                        graphics = gSettings.graphicsMode;

    static void SetUpTestSuite()
    {
        if (!app)
        {
            app = hostTesting::attachApplication(L"ADMINTEST", &mdlAppResources);
            mainHooks_publishHooks();
            // Publishes gSettings under its own name in a symbol set, which lets dialog items
            // refer to its fields by expression.
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
        }
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        hostTesting::resetCfgVars();
        std::strcpy(gSettings.login.User, "ann");
        std::strcpy(gSettings.login.Discipline, "Roads");
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        // Each test starts logged in to a discipline and without a database; tests about other
        // states change these two flags themselves.
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.login.bDatabaseConnected = false;
        // the Inbox is read from the discipline's folder
        std::wcscpy(gSettings.config.cDisciplinesDirW, temp.path().wstring().c_str());
        std::strcpy(gSettings.currentUser.cLoginA, "ann");
        std::strcpy(gSettings.currentUser.cFullNameA, "Ann Lee");
        gSettings.currentUser.iRights = USERS_RIGHT_Administrator;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        hostTesting::clearAnswers();
    }
    void TearDown() override
    {
        // Tests leave these dialogs open, also when a failed assertion cuts them short, so both
        // are looked for and closed here.
        for (Int32 id : {ADMIN_DIALOGID_Admin, ADMIN_DIALOGID_About})
            if (MSDialog* db = mdlDialog_find(id, nullptr))
                mdlDialog_closeCommandQueue(db);
        qxDialogMsgBox_closeAll();
        // Steps and answers a test did not use are dropped before the queue runs, so nothing run
        // from it can pick them up.
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::runQueue();
        // The users list is not among the members saved above, so the one a test made is destroyed
        // instead of being put back.
        qxList_destroy(&gSettings.usersList);
        // The block on saving outlives the test that sets it, so it is lifted for the next one.
        users_blockSaveSettings(false);
        gSettings.login = login;
        gSettings.log = log;
        gSettings.currentUser = user;
        gSettings.dialog.admin = adminSettings;
        gSettings.dialog.install = install;
        gSettings.config = config;
        gSettings.graphicsMode = graphics;
        hostTesting::resetCfgVars();
    }

    static std::vector<std::wstring> boxTexts()
    {
        std::vector<std::wstring> texts;
        for (const auto& box : hostTesting::messageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    // One queued command as its number and text. The defaulted comparison lets a test compare a
    // whole list, order included, in a single expectation.
    struct Sent
    {
        UInt64       number;
        std::wstring text;
        bool operator==(const Sent&) const = default;
    };
    static std::vector<Sent> queued()
    {
        std::vector<Sent> out;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued)
                out.push_back({e.number, e.text});
        return out;
    }
    // The type defaults to a text item; the help area is a multi-line item and has to be asked for
    // with RTYPE_MLText.
    static std::wstring itemText(Int32 dialogId, Int32 itemId, UInt32 type = RTYPE_Text)
    {
        std::wstring value;
        hostTesting::getItemValue(&value, dialogId, type, itemId);
        return value;
    }
    // sends an item message to the item's hook as the host would
    static DialogItemMessage itemMessage(MSDialog* db, UInt32 type, Int32 itemId, int messageType)
    {
        return qmtest::itemMessage(db, type, itemId, messageType);
    }
};

// ---- the administration dialog ----

TEST_F(Admin, OnlyAnAdministratorHasTheAdministratorButtons)
{
    const Int32 administratorButtons[] = {34191, 34606, 34604, 34193, 34605, 34083, 34611, 34609, 34610};
    // The dialog is not closed between the two rounds, so the second one also shows that running
    // the key-in again brings the buttons in line with the new rights.
    for (UInt32 rights : {UInt32(USERS_RIGHT_Report), UInt32(USERS_RIGHT_Administrator)})
    {
        gSettings.currentUser.iRights = rights;
        cmd_quillmarsh_administration(L"");
        MSDialog* db = mdlDialog_find(ADMIN_DIALOGID_Admin, nullptr);
        ASSERT_NE(nullptr, db);
        for (Int32 id : administratorButtons)
        {
            DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, id, 0);
            ASSERT_NE(nullptr, item) << id;
            // Comparing with the condition checks both directions: disabled for the report right
            // and enabled for the administrator.
            EXPECT_EQ(rights == USERS_RIGHT_Administrator, mdlDialog_itemGetEnabledState(db, item->itemIndex)) << id;
        }
        // everyone keeps their own tools
        DialogItem* password = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, 34188, 0);
        EXPECT_TRUE(mdlDialog_itemGetEnabledState(db, password->itemIndex));
        EXPECT_EQ(L"There are no new messages in your Inbox.", itemText(ADMIN_DIALOGID_Admin, ADMIN_ITEMID_Inbox));
    }
}

TEST_F(Admin, TheInboxLineCountsNewMessages)
{
    struct Case { int count; const wchar_t* text; } cases[] = {
        {0, L"There are no new messages in your Inbox."},
        {1, L"You have 1 new message in your Inbox."},
        {3, L"You have 3 new messages in your Inbox."},
    };
    for (const Case& c : cases)
    {
        // ann's Inbox: c.count new messages among two already read
        QXLIB_LINKEDLISTNODE* inbox = qxList_create(sizeof(TOOLS_MESSAGE), 0, 0, 0);
        // Runs count + 2 times and marks the first count messages as new. For a count of 1 the
        // file holds three messages and the line must still say 1.
        for (int i = 0; i < c.count + 2; ++i)
        {
            TOOLS_MESSAGE m{};
            std::snprintf(m.from, sizeof m.from, "user%d", i);
            std::strcpy(m.text, "hello");
            m.status = i < c.count ? TOOLS_MESSAGE_STATUS_New : TOOLS_MESSAGE_STATUS_Read;
            qxList_insertAfterMemberIndex(inbox, -1, 1, &m);
        }
        // The messages go to ann's mailbox file and the list is freed before the dialog opens, so
        // the count has to come from the file.
        ASSERT_EQ(0, toolsMessages_exportAllMessages(inbox, TOOLS_MAILBOX_Inbox, L"ann"));
        qxList_destroy(&inbox);

        cmd_quillmarsh_administration(L"");
        EXPECT_EQ(c.text, itemText(ADMIN_DIALOGID_Admin, ADMIN_ITEMID_Inbox)) << c.count;
        // Closing the dialog and running the queue ends the case, so the next key-in starts
        // without an open dialog and counts again.
        mdlDialog_closeCommandQueue(mdlDialog_find(ADMIN_DIALOGID_Admin, nullptr));
        hostTesting::runQueue();
    }
}

TEST_F(Admin, TheLastTabPageSurvivesARestartThroughTheSettingsFile)
{
    cmd_quillmarsh_administration(L"");
    MSDialog* db = mdlDialog_find(ADMIN_DIALOGID_Admin, nullptr);
    ASSERT_NE(nullptr, db);
    // Sends one message with the page as its long value and returns it, because the hook writes
    // its answer to a state request into the message itself.
    auto send = [&](int type, Int32 page = 0) {
        DialogItemMessage m = itemMessage(db, RTYPE_TabPageList, ADMIN_ITEMID_TabPages, type);
        m.u.value.value.formatType = FMT_LONG;
        m.u.value.value.value.lVal = page;
        adminHooks_tabPageList(&m);
        return m;
    };
    gSettings.dialog.admin.iLastTabPage = 0;
    send(DITEM_MESSAGE_DESTROY);
    send(DITEM_MESSAGE_SETSTATE, 5);   // until the list reports itself again: not remembered
    EXPECT_EQ(0, gSettings.dialog.admin.iLastTabPage);
    send(DITEM_MESSAGE_INIT);
    send(DITEM_MESSAGE_SETSTATE, 2);
    EXPECT_EQ(2, gSettings.dialog.admin.iLastTabPage);

    hostTesting::defineCfgVar(L"QUILLMARSH_CLIENT_DIR", (temp.path().wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
    MSWChar path[SETTINGSXML_PATH_SIZE];
    ASSERT_EQ(0, settingsXml_buildPath(path));
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_EQ(0, settingsXml_write(path));
    // Set to 0 between writing and reading, so the 2 found afterwards must come from the file.
    gSettings.dialog.admin.iLastTabPage = 0;
    ASSERT_TRUE(settingsXml_read(path));
    EXPECT_EQ(2, gSettings.dialog.admin.iLastTabPage);

    // The hook answers with the page just read and marks the value as handled.
    DialogItemMessage answer = send(DITEM_MESSAGE_GETSTATE);
    EXPECT_TRUE(answer.u.value.hookHandled);
    EXPECT_EQ(2, answer.u.value.value.value.lVal);
}

TEST_F(Admin, FocusHelpShowsTheItemsTextAndItsVariable)
{
    cmd_quillmarsh_administration(L"");
    MSDialog* db = mdlDialog_find(ADMIN_DIALOGID_Admin, nullptr);
    ASSERT_NE(nullptr, db);
    // The last column covers three outcomes: the item's variable or path, an empty string where
    // the help clears the field, and 'BEFORE' where the field is left alone, as for item 34181.
    struct Case
    {
        Int32        item;
        std::wstring helpStart;   // empty: no help
        const char*  variable;    // after the focus, starting from "BEFORE"
    } cases[] = {
        {34450, L"This button allows the administrator to change the version of Quillmarsh deployed for all users.",
         "_QUILLMARSH_SERVER_VERSION"},
        {34453, L"This button saves the current settings shown and then closes the window.", ""},
        {-4, L"This button abandons any changes", ""},
        {34181, L"This button clears all of the local cached dictionary files", "BEFORE"},
        {36440, L"This path defines the location of the current client configuration file.",
         "$(QUILLMARSH_CLIENT_DIR)Config/$(QUILLMARSH_CURRENT_CAD_PLATFORM)"},
        {99999, L"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        std::strcpy(gSettings.dialog.install.cHelpVariableA, "BEFORE");
        // The old text is a marker: it tells a help area that was emptied from one that was not
        // touched.
        dialog_displayMLText(db, ADMIN_ITEMID_FocusHelp, L"old");
        adminHooks_displayFocusHelp(db, c.item, ADMIN_ITEMID_FocusHelp);
        std::wstring shown = itemText(ADMIN_DIALOGID_Admin, ADMIN_ITEMID_FocusHelp, RTYPE_MLText);
        // Position 0 means the shown text begins with helpStart. An empty helpStart is found at 0
        // in any text, so the item without help needs the separate check for emptiness below.
        EXPECT_EQ(0u, shown.find(c.helpStart)) << hostTesting::toUtf8(shown);
        if (c.helpStart.empty())
        {
            EXPECT_TRUE(shown.empty());
        }
        EXPECT_STREQ(c.variable, gSettings.dialog.install.cHelpVariableA);
    }

    // the items' hook shows the help on focus; a help of the help item goes there whatever item is named
    DialogItemMessage focus = itemMessage(db, RTYPE_PushButton, 34193, DITEM_MESSAGE_FOCUSIN);
    adminHooks_items(&focus);
    EXPECT_TRUE(focus.msgUnderstood);
    EXPECT_EQ(0u, itemText(ADMIN_DIALOGID_Admin, ADMIN_ITEMID_FocusHelp, RTYPE_MLText)
                      .find(L"This button allows the administrator to edit the default Quillmarsh related"));
    dialog_displayMLText(db, ADMIN_ITEMID_FocusHelp, L"old");
    adminHooks_displayFocusHelp(db, 34083, 12345);
    EXPECT_EQ(0u, itemText(ADMIN_DIALOGID_Admin, ADMIN_ITEMID_FocusHelp, RTYPE_MLText)
                      .find(L"This button allows the administrator to view and edit the default configuration"));
    // The hook claims the focus message but not this one, so msgUnderstood must stay false for a
    // button press.
    DialogItemMessage other = itemMessage(db, RTYPE_PushButton, 34193, DITEM_MESSAGE_BUTTON);
    adminHooks_items(&other);
    EXPECT_FALSE(other.msgUnderstood);
}

// ---- About ----

TEST_F(Admin, AboutShowsWhoIsLoggedInAndWhere)
{
    // A database login names the datasource, a discipline login names the discipline, and with
    // neither the line says that nobody is logged in.
    struct Case { bool database, discipline; std::wstring line; } cases[] = {
        {true, false, L"Logged in as: 'ann'. Using datasource: 'DB'."},
        {false, true, L"Logged in as: 'ann' to discipline: 'Roads'."},
        {false, false, L"<Not currently logged in>"},
    };
    std::strcpy(gSettings.login.cDatabaseNameA, "DB");
    for (const Case& c : cases)
    {
        gSettings.login.bDatabaseConnected = c.database;
        gSettings.login.bDisciplineLoggedIn = c.discipline;
        // Run again for each case while the dialog may still be open, so the line must be
        // refreshed and not merely set on first opening.
        cmd_quillmarsh_administration_help_about(L"");
        EXPECT_EQ(c.line, itemText(ADMIN_DIALOGID_About, ABOUT_ITEMID_Login));
    }
    // Only the start is compared, so the test does not have to change with each version number.
    EXPECT_EQ(0u, itemText(ADMIN_DIALOGID_About, ABOUT_ITEMID_Version).find(L"Version "));
}

// ---- password ----

class Password : public Admin
{
protected:
    // Names the file without creating it. The folder is a member of the base class and exists by
    // the time this initialiser runs.
    fs::path file = temp.path() / "users.pwl";

    void SetUp() override
    {
        Admin::SetUp();
        gSettings.usersList = qxList_create(sizeof(UserProfile), 0, 0, 0);
        for (const char* login : {"ann", "bob"})
        {
            UserProfile u{};
            std::strcpy(u.cLoginA, login);
            u.iRights = USERS_RIGHT_Report;
            // The -1 appends, so ann comes first and bob second; the tests read them back at
            // indices 1 and 2.
            qxList_insertAfterMemberIndex(gSettings.usersList, -1, 1, &u);
        }
        // Sends the rewritten users file to the temporary folder, where its existence shows
        // whether anything was saved.
        hostTesting::defineCfgVar(L"_QUILLMARSH_USERS_FILE", file.wstring().c_str(), CFGVAR_LEVEL_User);
    }
    static void type(const wchar_t* typed, const wchar_t* confirmed, std::vector<std::wstring>* seen = nullptr,
                     bool ok = true)
    {
        // The step runs later, when the password dialog opens inside the key-in. The lambda copies
        // the pointers and not what they point to, so the typed strings and the vector must still
        // exist then.
        hostTesting::pushModalStep(ADMIN_DIALOGID_Password, [=](MSDialog*) {
            if (seen)
            {
                // Read before anything is typed, so seen holds what the dialog showed on opening.
                seen->push_back(itemText(ADMIN_DIALOGID_Password, ADMIN_ITEMID_NewPassword));
                seen->push_back(itemText(ADMIN_DIALOGID_Password, ADMIN_ITEMID_ConfirmPassword));
            }
            hostTesting::setItemValue(ADMIN_DIALOGID_Password, RTYPE_Text, ADMIN_ITEMID_NewPassword, typed);
            hostTesting::setItemValue(ADMIN_DIALOGID_Password, RTYPE_Text, ADMIN_ITEMID_ConfirmPassword, confirmed);
            hostTesting::pressButton(ADMIN_DIALOGID_Password, ok ? -3 : -4);
        });
    }
    int dialogsOpened() const
    {
        int n = 0;
        for (const auto& e : hostTesting::events())
            n += e.kind == hostTesting::HostEvent::DialogOpened && e.number == ADMIN_DIALOGID_Password;
        return n;
    }
};

TEST_F(Password, DifferentEntriesWarnAndAskAgainWithEmptyFields)
{
    std::vector<std::wstring> seen;
    // The entries differ only in the case of the last letter, which must be enough to refuse them.
    type(L"secret", L"secreT");
    // The second round records the fields and cancels. If the first entries had been kept they
    // would appear in seen, and without the cancel there would be no end to the asking.
    type(L"", L"", &seen, false);
    cmd_quillmarsh_dialog_changepassword(L"");
    EXPECT_EQ(std::vector<std::wstring>{L"WARNING: The password for user 'ann' does not match the confirmed "
                                        L"password.\n\nPlease type the passwords again"},
              boxTexts());
    EXPECT_EQ((std::vector<std::wstring>{L"", L""}), seen);
    // No users file may exist, as neither the mismatch nor the cancel counts as a change.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(Password, AGroupLoginIsToldItNeedsNone)
{
    // The group right is added to the rights from SetUp, and the login name is changed because the
    // message quotes it.
    gSettings.currentUser.iRights |= USERS_RIGHT_Group;
    std::strcpy(gSettings.login.User, "grp");
    cmd_quillmarsh_dialog_changepassword(L"");
    EXPECT_EQ(std::vector<std::wstring>{L"You are currently logged in with the group login: 'grp'\n\nGroup logins do "
                                        L"not require a password."},
              boxTexts());
    // The message takes the place of the password dialog, so the dialog may not have opened at
    // all.
    EXPECT_EQ(0, dialogsOpened());
}

TEST_F(Password, AMatchRewritesTheUsersFileWithTheNewHash)
{
    type(L"n3w pass", L"n3w pass");
    cmd_quillmarsh_dialog_changepassword(L"");
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(1, dialogsOpened());
    // Both fields of the global settings are empty again, so the typed text does not outlive the
    // dialog.
    EXPECT_EQ('\0', gSettings.dialog.admin.cNewPasswordA[0]);
    EXPECT_EQ('\0', gSettings.dialog.admin.cConfirmPasswordA[0]);

    // Reading the file into a fresh list checks what was written, not what gSettings.usersList
    // holds in memory.
    QXLIB_LINKEDLISTNODE* read = qxList_create(sizeof(UserProfile), 0, 0, 0);
    ASSERT_EQ(0, users_readPasswordFile(read, file.wstring().c_str()));
    // The whole list is written, not just the changed user: bob is there too, with a hash of 0.
    ASSERT_EQ(2, qxList_getSize(read));
    auto* ann = static_cast<UserProfile*>(qxList_getMemberByIndex(read, 1));
    auto* bob = static_cast<UserProfile*>(qxList_getMemberByIndex(read, 2));
    EXPECT_EQ(qxMath_encodeAString("n3w pass"), ann->iPasswordHash);
    // 'n3w pass' has 8 characters, the blank included.
    EXPECT_EQ(8u, ann->ulPasswordLength);
    EXPECT_EQ(0u, bob->iPasswordHash);
    qxList_destroy(&read);
}

// The new password gets its verifier with the file, so a password the stored hash also
// takes ("decret" for "secret") is refused at a typed login.
TEST_F(Password, ANewPasswordKeepsItsVerifier)
{
    // Checks the premise of the test: if the two hashes differed, the mismatch below would no
    // longer show that the verifier tells apart what the hash cannot.
    ASSERT_EQ(qxMath_encodeAString("secret"), qxMath_encodeAString("decret"));
    // This count is a global setting as well, so the default is put back at the end.
    users_setVerifierIterations(1000);
    // The second password replaces the first, so its match also shows that the verifier is renewed
    // with each change.
    for (const char* password : {"secret", "n3w pass"})
    {
        SCOPED_TRACE(password);
        const std::wstring typed = hostTesting::fromUtf8(password);   // read when the dialog opens
        type(typed.c_str(), typed.c_str());
        cmd_quillmarsh_dialog_changepassword(L"");
        ASSERT_TRUE(boxTexts().empty());
        const auto* ann = static_cast<const UserProfile*>(qxList_getMemberByIndex(gSettings.usersList, 1));
        ASSERT_NE(nullptr, ann);
        EXPECT_EQ(USERS_VERIFIER_Match, users_checkVerifier(ann, password));
        EXPECT_EQ(USERS_VERIFIER_Mismatch, users_checkVerifier(ann, "decret"));
    }
    users_setVerifierIterations(USERS_VERIFIER_DefaultIterations);
}

// ---- clearing the settings ----

TEST_F(Admin, ClearingTheSettingsDeletesTheFileOnceAndBlocksSaving)
{
    hostTesting::defineCfgVar(L"QUILLMARSH_CLIENT_DIR", (temp.path().wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
    MSWChar path[SETTINGSXML_PATH_SIZE];
    ASSERT_EQ(0, settingsXml_buildPath(path));
    fs::create_directories(fs::path(path).parent_path());
    // The content does not matter here, only whether the file still exists afterwards.
    std::ofstream(fs::path(path)) << "<settings/>";

    // The first call deletes the file and the second finds none, which gives the two different
    // messages below. Saving has to stay blocked, or a later save would bring the file back with
    // the old values.
    cmd_quillmarsh_clear_settings(L"");
    cmd_quillmarsh_clear_settings(L"");
    EXPECT_FALSE(fs::exists(fs::path(path)));
    EXPECT_TRUE(users_isSaveSettingsBlocked());
    std::wstring shown = path;
    EXPECT_EQ((std::vector<std::wstring>{
                  L"The following settings file was deleted:\n '" + shown +
                      L"'.\n\nRestart Quillmarsh now to initialise all dialog settings.",
                  L"Couldn't delete settings file:\n '" + shown + L"'.\n\nThis settings file has already been deleted.",
              }),
              boxTexts());
    EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
}

// ---- technical support and the preferences editor ----

TEST_F(Admin, TechnicalSupportRunsTheChosenToolsInOrder)
{
    fs::path logs = temp.path() / "logs";
    fs::create_directories(logs / "old.log");   // a folder, whatever its name
    // Four cases for the clean-up: a log file, one with its extension in capitals, a file of
    // another type, and a log file one folder further down.
    for (const char* name : {"Quillmarsh.log", "Conform.LOG", "notes.txt", "old.log/inner.log"})
        std::ofstream(logs / name) << "x";
    hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", (logs.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
    // Level 1 is below the highest, so the tool offers to raise it; the second radio button chosen
    // below takes it to 2.
    gSettings.log.iDebugLevel = 1;

    // The steps are pushed in the order in which the dialogs open: the level, the tools, a text
    // box, and the choices at the end.
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [](MSDialog*) {
        hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + 1, L"1");
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
    });
    auto toggles = [](int count) {
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxToggles, [count](MSDialog*) {
            // Switches on the first count toggles, counted from the first toggle's item number,
            // and leaves the others as the dialog presents them.
            for (int i = 0; i < count; ++i)
                hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxToggles, RTYPE_ToggleButton,
                                          QXLIB_ITEMID_MsgBoxToggle1 + i, L"1");
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxToggles, QXLIB_ITEMID_MsgBoxOK);
        });
    };
    toggles(4);
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxText, [](MSDialog*) {
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxText, QXLIB_ITEMID_MsgBoxOK);
    });
    toggles(2);   // Explorer and clearing the logs
    cmd_quillmarsh_administration_help_techsupport(L"");

    EXPECT_EQ(2, gSettings.log.iDebugLevel);
    std::vector<Sent> sent = queued();
    // The export and the host's debug command come first, then the log folder, then the external
    // program. Raising the level and deleting the logs queue no command; they show in the level
    // and in the two messages.
    ASSERT_EQ(4u, sent.size());
    EXPECT_EQ(CMD_CONFIG_EXPORT, sent[0].number);
    EXPECT_NE(std::wstring::npos, sent[0].text.find(L"QUILLMARSH_*"));
    EXPECT_EQ((Sent{CMD_HOST_DEBUG, L""}), sent[1]);
    // The folder is sent in quotation marks, so a blank in its path would not split it into two
    // arguments.
    EXPECT_EQ((Sent{CMD_OPEN_FOLDER, L"\"" + logs.wstring() + L"/\""}), sent[2]);
    EXPECT_EQ((Sent{CMD_EXTERNAL_LAUNCH, L"PSR.EXE"}), sent[3]);
    EXPECT_EQ((std::vector<std::wstring>{L"Current logging level: High\n\nThe logging level will reset to the default "
                                         L"level when Quillmarsh is restarted, or when the Advanced Logging Options "
                                         L"tool is revisited.",
                                         L"2 log files successfully deleted"}),
              boxTexts());
    // only the product's log files directly in the folder go
    EXPECT_FALSE(fs::exists(logs / "Quillmarsh.log"));
    EXPECT_FALSE(fs::exists(logs / "Conform.LOG"));
    EXPECT_TRUE(fs::exists(logs / "notes.txt"));
    EXPECT_TRUE(fs::exists(logs / "old.log" / "inner.log"));
}

TEST_F(Admin, AtTheHighestLevelTheToolOffersTheConfiguredLevelBack)
{
    // The configured level decides the offer. With '0' there is a lower level to go back to and 2
    // becomes 0; with '2' the configuration itself asks for the highest, so the level stays and
    // the text says why.
    struct Case { const wchar_t* configured; int after; const wchar_t* textStart; } cases[] = {
        {L"0", 0, L"The logging level is currently set to the highest allowed value."},
        {L"2", 2, L"The logging level has been set to the highest allowed value by the global configuration"},
    };
    for (const Case& c : cases)
    {
        hostTesting::defineCfgVar(L"_QUILLMARSH_LOG_FILE_DEBUGLEVEL", c.configured, CFGVAR_LEVEL_Application);
        gSettings.log.iDebugLevel = 2;
        std::wstring message;
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [](MSDialog*) {
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + 1,
                                      L"1");
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
        });
        // Switching on the third toggle, index 2, is what leads to the second radio box, whose
        // message is caught in the next step.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxToggles, [](MSDialog*) {
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxToggles, RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1 + 2,
                                      L"1");
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxToggles, QXLIB_ITEMID_MsgBoxOK);
        });
        // No radio button is set in this box, so OK accepts the choice it came with. The message
        // has to be read here, while the box is open.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&message](MSDialog*) {
            message = QXLIB_DIALOG_msgBoxState.message;
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
        });
        cmd_quillmarsh_administration_help_techsupport(L"");
        EXPECT_EQ(0u, message.find(c.textStart)) << hostTesting::toUtf8(message);
        EXPECT_EQ(c.after, gSettings.log.iDebugLevel);
    }
}

// The menu file goes to the editor; OK loads the menu again, and only the Configure right may.
TEST_F(Admin, TheMenuFileIsEditedThenReloaded)
{
    const fs::path menu = temp.path() / "Quillmarsh.menu";
    std::ofstream(menu) << "~File,QUILLMARSH CONFORM START\n";
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QUILLMARSH_MENU_FILE", menu.wstring().c_str(), CFGVAR_LEVEL_User));

    // The first call runs with the administrator right from SetUp: one refusal and no command. The
    // second call below gets the other right.
    cmd_quillmarsh_profile_editmenufile(L"");
    EXPECT_TRUE(queued().empty()) << "the Administrator right alone is not enough";
    ASSERT_EQ(1u, boxTexts().size());
    EXPECT_NE(std::wstring::npos, boxTexts()[0].find(L"'Configure' privilege"));

    hostTesting::clearMessageBoxes();
    // The right replaces the administrator's and is not added to it, so Configure must be
    // sufficient by itself.
    gSettings.currentUser.iRights = USERS_RIGHT_Configure;
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    cmd_quillmarsh_profile_editmenufile(L"");
    // The file goes to the launcher as one quoted argument, and this is the only command queued:
    // the refused call before it added none.
    EXPECT_EQ((std::vector<Sent>{{0x0306000000000000ULL, L"\"" + menu.wstring() + L"\""}}), queued());
    ASSERT_FALSE(boxTexts().empty());
    EXPECT_EQ(0u, boxTexts()[0].find(L"The Quillmarsh menu text should now be open in your Text Editor."));
    EXPECT_EQ(-112, hostTesting::messageBoxes()[0].id);
}

TEST_F(Admin, APreferencesArgumentReachesTheProgramUnchanged)
{
    hostTesting::defineCfgVar(L"QUILLMARSH_SERVER_DIR", L"/srv/qm/", CFGVAR_LEVEL_Application);
    // The name holds both a blank and quotation marks, the two characters that matter in a quoted
    // command line, and must still come back as one argument.
    std::strcpy(gSettings.currentUser.cFullNameA, "Ann \"AJ\" Lee");
    std::strcpy(gSettings.dialog.install.cServerDefaultCfgA, "/srv/qm/Config/default.cfg");
    cmd_quillmarsh_administration_editdefaultsettings(L"");
    std::vector<Sent> sent = queued();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(CMD_RUN_FROM_CACHE, sent[0].number);

    // the product's tokenizer gives each argument back as it was
    std::vector<std::wstring> words;
    TChar line[1024], word[1024];
    // The limits of 1023 leave room for the terminator in buffers of 1024.
    qxTChar_fromwcs(line, sent[0].text.c_str(), 1023);
    // Takes one argument per turn and moves on by the characters used. A result of 0 ends the
    // loop, as p would otherwise stay where it is for ever.
    for (const TChar* p = line; *p;)
    {
        int used = qxStringToken_getTTokenExtN(word, p, TEXT(" "), TEXT(" "), nullptr, TEXT(" "), nullptr, TEXT("\""), 0);
        if (used == 0)
            break;
        p += used;
        WChar wide[1024];
        qxTChar_towcs(wide, word, 1023);
        words.push_back(wide);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"/srv/qm/bin\\Preferences.exe", L"DEFAULT:/srv/qm/Config/default.cfg",
                                         L"CURRENT:/srv/qm/Config/default.cfg", L"USER:Ann \"AJ\" Lee"}),
              words);

    // and only an administrator may
    hostTesting::clearEvents();
    gSettings.currentUser.iRights = USERS_RIGHT_Report;
    cmd_quillmarsh_administration_editdefaultsettings(L"");
    EXPECT_TRUE(queued().empty());
}

} // namespace admintest

namespace admintest {

// ---- versions ----

class Versions : public Admin
{
protected:
    fs::path logs = temp.path() / "logs";
    fs::path userCfg = temp.path() / "user.ucf";
    // The path follows from the client directory and the platform name 'MSCE' that SetUp defines
    // below. If one side changes, the other has to follow, or the key-ins look at a different
    // file.
    fs::path clientCfg = temp.path() / "client" / "Config" / "MSCE.cfg";

    void SetUp() override
    {
        Admin::SetUp();
        fs::create_directories(logs);
        fs::create_directories(clientCfg.parent_path());
        hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", (logs.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
        // An earlier test may have left the name of a log file in its own folder, so the name is
        // emptied after the new folder is defined.
        std::memset(gSettings.log.cLogFileW, 0, sizeof gSettings.log.cLogFileW);
        hostTesting::defineCfgVar(L"_USTN_USERCFG", userCfg.wstring().c_str(), CFGVAR_LEVEL_System);
        hostTesting::defineCfgVar(L"QUILLMARSH_CLIENT_DIR", (temp.path().wstring() + L"/client/").c_str(),
                                  CFGVAR_LEVEL_User);
        hostTesting::defineCfgVar(L"QUILLMARSH_CURRENT_PLATFORM", L"MSCE", CFGVAR_LEVEL_Application);
        // The version in use before a test enters another; entering 10.1 is therefore no change
        // and 10.3 is one.
        std::strcpy(gSettings.dialog.install.cClientVersionA, "10.1");
    }
    static void enterVersion(const wchar_t* version)
    {
        // Has to be pushed before the key-in, which opens the version dialog and waits for it.
        hostTesting::pushModalStep(ADMIN_DIALOGID_ClientVersion, [=](MSDialog*) {
            hostTesting::setItemValue(ADMIN_DIALOGID_ClientVersion, RTYPE_Text, ADMIN_ITEMID_NewVersion, version);
            hostTesting::pressButton(ADMIN_DIALOGID_ClientVersion, -3);
        });
    }
    // Joins the contents of all files in the log folder, so a test need not know what the log file
    // is called.
    std::string logText()
    {
        std::string text;
        for (const auto& entry : fs::directory_iterator(logs))
        {
            std::ifstream in(entry.path());
            text += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        return text;
    }
    // Returns value and level together, since a change must give the new value and also land at
    // the right level. The start value -99 stands out if no level is reported.
    static std::pair<std::wstring, int> clientVersion()
    {
        WString value;
        int level = -99;
        mdlSystem_getCfgVar(&value, L"_QUILLMARSH_CLIENT_VERSION");
        mdlSystem_getCfgVarLevel(&level, L"_QUILLMARSH_CLIENT_VERSION");
        return {value.c_str(), level};
    }
    static std::string slurp(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(Versions, TheServerSettingsShowTheServerVersionForAnUndefinedClientVersion)
{
    hostTesting::defineCfgVar(L"_QUILLMARSH_SERVER_VERSION", L"10.2", CFGVAR_LEVEL_User);
    // The 9.9 is a stale value. With no client version defined, it must give way to the server's
    // 10.2 in the settings and in both text items.
    std::strcpy(gSettings.dialog.install.cClientVersionA, "9.9");
    cmd_quillmarsh_settings_server(L"");
    EXPECT_STREQ("10.2", gSettings.dialog.install.cClientVersionA);
    EXPECT_EQ(L"10.2", itemText(ADMIN_DIALOGID_ServerSettings, 36438));
    EXPECT_EQ(L"10.2", itemText(ADMIN_DIALOGID_ServerSettings, 36439));
}

TEST_F(Versions, TheSameVersionTouchesNothing)
{
    // File, variable and entry all say 10.1, so the key-in must stop early: no change flag, no
    // message, and the same text in the file.
    std::ofstream(userCfg) << "_QUILLMARSH_CLIENT_VERSION = 10.1\n";
    hostTesting::defineCfgVar(L"_QUILLMARSH_CLIENT_VERSION", L"10.1", CFGVAR_LEVEL_User);
    enterVersion(L"10.1");
    cmd_quillmarsh_settings_upgradeclientversion(L"");
    EXPECT_FALSE(gSettings.dialog.install.bClientVersionChanged);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_EQ("_QUILLMARSH_CLIENT_VERSION = 10.1\n", slurp(userCfg));
}

TEST_F(Versions, AnApplicationLevelVersionIsRedefinedThere)
{
    // The variable is undefined in the first round and defined at application level in the second;
    // both must end with 10.3 at application level.
    for (bool defined : {false, true})
    {
        hostTesting::resetCfgVars();
        // The round before has left 10.3 in the settings and the variables, so the set-up is run
        // again to return to 10.1.
        Versions::SetUp();
        if (defined)
            hostTesting::defineCfgVar(L"_QUILLMARSH_CLIENT_VERSION", L"10.1", CFGVAR_LEVEL_Application);
        enterVersion(L"10.3");
        cmd_quillmarsh_settings_upgradeclientversion(L"");
        EXPECT_EQ((std::pair<std::wstring, int>{L"10.3", CFGVAR_LEVEL_Application}), clientVersion());
        EXPECT_STREQ("10.3", gSettings.dialog.install.cClientVersionA);
        EXPECT_TRUE(gSettings.dialog.install.bClientVersionChanged);
        // Cleared by hand, so that the second round has to set the flag itself.
        gSettings.dialog.install.bClientVersionChanged = false;
    }
}

TEST_F(Versions, AUserFileDefinitionIsRewrittenWhenTheUserAgrees)
{
    std::ofstream(userCfg) << "# user\n_QUILLMARSH_CLIENT_VERSION = 10.1\n";
    hostTesting::defineCfgVar(L"_QUILLMARSH_CLIENT_VERSION", L"10.1", CFGVAR_LEVEL_User);
    enterVersion(L"10.3");
    std::wstring title, message;
    // Keeps the title and message while the box is open, then presses OK without choosing. The
    // choice the box came with is the one that updates the user file.
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
        title = QXLIB_DIALOG_msgBoxState.title;
        message = QXLIB_DIALOG_msgBoxState.message;
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
    });
    cmd_quillmarsh_settings_upgradeclientversion(L"");

    EXPECT_EQ(L"Configuration File Options", title);
    EXPECT_EQ(L"WARNING: The configuration variable '_QUILLMARSH_CLIENT_VERSION' is currently set at the User level in "
              L"configuration file:\n\n '" + userCfg.wstring() +
                  L"'\n\nThe variable will need to be set in order to work for this workspace user. What do you wish "
                  L"to do?",
              message);
    // New version present and old one absent together show that the line was replaced and no
    // second definition was added.
    EXPECT_NE(std::string::npos, slurp(userCfg).find("10.3"));
    EXPECT_EQ(std::string::npos, slurp(userCfg).find("10.1"));
    // The running session must follow as well: the variable has the new value and is still at user
    // level.
    EXPECT_EQ((std::pair<std::wstring, int>{L"10.3", CFGVAR_LEVEL_User}), clientVersion());
    EXPECT_NE(std::string::npos,
              logText().find("User Config file '" + userCfg.string() + "' update to 10.3 successful."));
}

TEST_F(Versions, ADefinitionInTheClientFileIsTakenWithoutAQuestion)
{
    // The user file holds no definition of its own and merely includes the client file, which
    // does. The variable is still at user level, but the file to change is the client's, so the
    // user is not asked.
    std::ofstream(userCfg) << "%include " << clientCfg.string() << "\n";
    std::ofstream(clientCfg) << "_QUILLMARSH_CLIENT_VERSION = 10.1\n";
    hostTesting::defineCfgVar(L"_QUILLMARSH_CLIENT_VERSION", L"10.1", CFGVAR_LEVEL_User);
    enterVersion(L"10.3");
    cmd_quillmarsh_settings_upgradeclientversion(L"");

    EXPECT_EQ(0u, hostTesting::pendingAnswers());
    EXPECT_EQ((std::pair<std::wstring, int>{L"10.3", CFGVAR_LEVEL_User}), clientVersion());
    EXPECT_NE(std::string::npos, logText().find("update to 10.3 successful, originally set at level 6."));
    EXPECT_NE(std::string::npos, logText().find("Client version variable detected at level 6."));
    // No step was pushed for the radio box, so the events are searched to make sure that it did
    // not open.
    for (const auto& e : hostTesting::events())
        EXPECT_FALSE(e.kind == hostTesting::HostEvent::DialogOpened && e.number == QXLIB_DIALOGID_MsgBoxRadio);
}

} // namespace admintest

namespace admintest {

// ---- configuration views and editors ----

class Editors : public Admin
{
protected:
    void SetUp() override
    {
        Admin::SetUp();
        hostTesting::defineCfgVar(L"QUILLMARSH_SERVER_DIR", L"/srv/qm/", CFGVAR_LEVEL_Application);
        hostTesting::defineCfgVar(L"_QUILLMARSH_DOCS_DIR", L"/srv/qm/Docs/", CFGVAR_LEVEL_Application);
        // Two product variables, one of them with a leading underscore, and one foreign variable,
        // all at the same level, so that the name alone decides which of them a view lists.
        hostTesting::defineCfgVar(L"OTHER_VARIABLE", L"x", CFGVAR_LEVEL_Application);
    }
    // Pushes the answer to one radio box, with choices counted from 0, so it has to be called
    // before the key-in that opens the box.
    static void choose(int choice)
    {
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [choice](MSDialog*) {
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + choice,
                                      L"1");
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
        });
    }
    // the arguments of the one command line sent to the run-program key-in
    static std::vector<std::wstring> runProgramWords()
    {
        std::vector<Sent> sent = queued();
        EXPECT_EQ(1u, sent.size());
        // The expectation above records a failure but does not leave the function, so the size is
        // tested again before the first element is read.
        if (sent.size() != 1)
            return {};
        EXPECT_EQ(0x0306000000000000ULL, sent[0].number);
        std::vector<std::wstring> words;
        TChar line[2048], word[1024];
        qxTChar_fromwcs(line, sent[0].text.c_str(), 2047);
        // Splits the command line at blanks with the product's own tokenizer, so a quoted path
        // counts as one word.
        for (const TChar* p = line; *p;)
        {
            int used = qxStringToken_getTTokenExtN(word, p, TEXT(" "), TEXT(" "), nullptr, TEXT(" "), nullptr,
                                                   TEXT("\""), 0);
            if (used == 0)
                break;
            p += used;
            WChar wide[1024];
            qxTChar_towcs(wide, word, 1023);
            words.push_back(wide);
        }
        return words;
    }
    static std::string slurpAndRemove(const std::wstring& path)
    {
        std::ifstream in{fs::path(path)};
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Closed before it is removed, because Windows does not delete a file that is open this
        // way. Removing it keeps the generated file from staying behind.
        in.close();
        fs::remove(fs::path(path));
        return text;
    }
};

TEST_F(Editors, TheCurrentConfigurationIsShownFromAFileOfTheProductsVariables)
{
    const std::wstring editor = L"/srv/qm/bin\\Preferences.exe";
    // Opened as text, the generated file is the first word and has no prefix. In the preferences
    // program it is the second word, after 'DEFAULT:', with the program before it and the user
    // last.
    struct Case
    {
        const char*             name;
        std::function<void()>   run;
        int                     fileWord;      // the argument that holds the subset file
        std::wstring            prefix;        // before the file in that argument
        std::vector<const char*> listed, left;
    } cases[] = {
        {"as text", [] { cmd_quillmarsh_administration_viewcurrentconfig(L""); }, 0, L"",
         {"QUILLMARSH_SERVER_DIR", "_QUILLMARSH_DOCS_DIR"}, {"OTHER_VARIABLE"}},
        {"in the preferences", [] { cmd_quillmarsh_administration_viewcurrentsettings(L""); }, 1, L"DEFAULT:",
         {"QUILLMARSH_SERVER_DIR"}, {"OTHER_VARIABLE"}},
        {"chosen as text", [] { choose(1); cmd_quillmarsh_profile_viewconfigfile(L""); }, 0, L"",
         {"_QUILLMARSH_DOCS_DIR"}, {"OTHER_VARIABLE", "QUILLMARSH_SERVER_DIR"}},
        {"chosen in the preferences", [] { choose(0); cmd_quillmarsh_profile_viewconfigfile(L""); }, 1, L"DEFAULT:",
         {"_QUILLMARSH_DOCS_DIR"}, {"QUILLMARSH_SERVER_DIR"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The words are taken from exactly one queued command, so those of the case before have to
        // go.
        hostTesting::clearEvents();
        c.run();
        std::vector<std::wstring> words = runProgramWords();
        // Checked before indexing: a file expected as word 1 needs at least two words.
        ASSERT_GT(words.size(), size_t(c.fileWord));
        if (c.fileWord == 1)
        {
            EXPECT_EQ(editor, words[0]);
            EXPECT_EQ(L"USER:Ann Lee", words.back());
        }
        ASSERT_EQ(0u, words[c.fileWord].find(c.prefix));
        std::wstring file = words[c.fileWord].substr(c.prefix.size());
        EXPECT_EQ(L".cfg", fs::path(file).extension().wstring());
        std::string text = slurpAndRemove(file);
        for (const char* name : c.listed)
            EXPECT_NE(std::string::npos, text.find(name)) << name;
        // A name to be left out is searched for at the start of a line, because it may be part of
        // a longer name or of another variable's value: 'QUILLMARSH_SERVER_DIR' also occurs within
        // any name that merely adds to it.
        for (const char* name : c.left)
            EXPECT_EQ(std::string::npos, text.find(std::string("\n") + name)) << name;
    }
}

TEST_F(Editors, TheDisciplineConfigurationOpensOnlyWhenItExists)
{
    fs::path disciplines = temp.path() / "Disciplines";
    fs::create_directories(disciplines);
    hostTesting::defineCfgVar(L"_QUILLMARSH_DISCIPLINES_DIR", (disciplines.wstring() + L"/").c_str(),
                              CFGVAR_LEVEL_Application);
    // The file is named after the discipline ann is logged in to, which the base fixture sets to
    // 'Roads'.
    std::wstring file = disciplines.wstring() + L"/Roads.cfg";

    // Cancel declines the offer to create the file, so a second box reports it as missing and no
    // program is started.
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    cmd_quillmarsh_disciplines_edit_config(L"");
    EXPECT_EQ((std::vector<std::wstring>{
                  L"No existing configuration file has been found for discipline: 'Roads'\n\nDo you wish to create one "
                  L"now?",
                  L"WARNING: The config file:\n '" + file + L"'\ndoes not exist."}),
              boxTexts());
    EXPECT_TRUE(queued().empty());

    // Now that the file exists, the same key-in asks nothing and goes straight to the program.
    std::ofstream(fs::path(file)) << "# Roads\n";
    hostTesting::clearMessageBoxes();
    cmd_quillmarsh_disciplines_edit_config(L"");
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ((std::vector<std::wstring>{L"/srv/qm/bin\\Preferences.exe", L"DEFAULT:" + file, L"USER:Ann Lee"}),
              runProgramWords());
}

TEST_F(Editors, DataSourcesThroughTheProgramOrTheDisciplineManager)
{
    // The variable lists two folders. Only the part before the semicolon is passed on, and the
    // second argument is built from that same folder.
    hostTesting::defineCfgVar(L"_QUILLMARSH_FILEDSN_DIR", L"/srv/qm/DSN/;/other/", CFGVAR_LEVEL_Application);
    choose(0);
    cmd_quillmarsh_database_edit(L"");
    EXPECT_EQ((std::vector<std::wstring>{L"/srv/qm/bin\\Cressmere.exe", L"/srv/qm/DSN/", L"/srv/qm/DSN/../Database"}),
              runProgramWords());

    hostTesting::clearEvents();
    // The other choice starts no program; it queues a single command without text.
    choose(1);
    cmd_quillmarsh_database_edit(L"");
    EXPECT_EQ((std::vector<Sent>{{0x03150A0400000000ULL, L""}}), queued());
}

TEST_F(Editors, TheClientConfigurationFileOpensInTheEditor)
{
    fs::path client = temp.path() / "client";
    // The folder does not exist yet and the path has no separator at its end; the key-in must
    // create 'Config' below it and join the parts itself.
    std::strcpy(gSettings.dialog.install.cClientDirA, client.string().c_str());
    hostTesting::defineCfgVar(L"QUILLMARSH_CURRENT_PLATFORM", L"MSCE", CFGVAR_LEVEL_Application);
    gSettings.currentUser.iRights = USERS_RIGHT_Configure;
    cmd_quillmarsh_settings_edit_client(L"");
    EXPECT_TRUE(fs::is_directory(client / "Config"));
    std::vector<std::wstring> words = runProgramWords();
    ASSERT_EQ(1u, words.size());
    std::wstring file = words[0];
    // Separators are brought to one form, so the comparison does not depend on which one was put
    // between folder and file name.
    std::replace(file.begin(), file.end(), L'\\', L'/');
    EXPECT_EQ(client.wstring() + L"/Config/MSCE.cfg", file);

    // the administrator's key-in asks first
    hostTesting::clearEvents();
    gSettings.currentUser.iRights = USERS_RIGHT_Administrator;
    // Cancel at the question must start nothing. After OK the same file is expected as from the
    // key-in above.
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    cmd_quillmarsh_settings_clientcfg(L"");
    EXPECT_TRUE(queued().empty());
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    cmd_quillmarsh_settings_clientcfg(L"");
    EXPECT_EQ(words, runProgramWords());
}

} // namespace admintest

namespace admintest {

// ---- the user manager, folder pickers and documents ----

TEST_F(Admin, TheUserManagerOpensForTheRightsThatMayViewIt)
{
    // The last two rows differ only in whether users exist. With none the manager opens without a
    // login, as there is nobody to log in as; with some the login dialog comes first, and
    // cancelling it keeps the manager closed.
    struct Case
    {
        const char* name;
        bool        loggedIn;
        UInt32      rights;
        bool        users;
        bool        opens;
        const char* refusal;   // the privilege message's start, or null
    } cases[] = {
        {"administrator", true, USERS_RIGHT_Administrator, true, true, nullptr},
        {"viewer", true, USERS_RIGHT_UserManager, true, true, nullptr},
        {"neither", true, USERS_RIGHT_Report, true, false, "Administrator"},
        {"first users, nobody logged in", false, USERS_RIGHT_Administrator, false, true, nullptr},
        {"users exist, nobody logged in", false, USERS_RIGHT_Administrator, true, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A manager left open by the case before would be found again and pass for one this case
        // opened.
        if (MSDialog* db = mdlDialog_find(ADMIN_DIALOGID_UserManager, nullptr))
            mdlDialog_closeCommandQueue(db);
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        gSettings.login.bDisciplineLoggedIn = c.loggedIn;
        gSettings.currentUser.iRights = c.rights;
        std::strcpy(gSettings.config.cLockStandardNameA, "Main");   // no standards wizard before the login
        gSettings.config.bDisciplinesEnabled = 1;   // the login dialog lists the disciplines
        // The list from the case before goes first, so a row without users really has none.
        qxList_destroy(&gSettings.usersList);
        if (c.users)
        {
            gSettings.usersList = qxList_create(sizeof(UserProfile), 0, 0, 0);
            UserProfile u{};
            std::strcpy(u.cLoginA, "ann");
            qxList_insertAfterMemberIndex(gSettings.usersList, -1, 1, &u);
        }
        cmd_quillmarsh_database_users(L"");
        // The dialog is looked up instead of the events, so it must still be open once the key-in
        // has returned.
        EXPECT_EQ(c.opens, mdlDialog_find(ADMIN_DIALOGID_UserManager, nullptr) != nullptr);
        EXPECT_EQ(c.refusal != nullptr, !hostTesting::messageBoxes().empty());
        // without a login the login dialog is offered (and cancelled here)
        EXPECT_EQ(!c.loggedIn && c.users, dialogOpened(LOGINDIALOG_ID)) << "login dialog";
    }
    // TearDown looks only for the administration and About dialogs, so this one is closed here.
    if (MSDialog* db = mdlDialog_find(ADMIN_DIALOGID_UserManager, nullptr))
        mdlDialog_closeCommandQueue(db);
}

TEST_F(Admin, FolderPickersActOnlyInTheOpenClientSettings)
{
    std::strcpy(gSettings.dialog.install.cServerDirA, "/old/server/");
    // One answer serves two calls. The first must return without asking for a folder, since the
    // dialog is not open; the answer is then still there for the second.
    hostTesting::pushFileAnswer(L"/new/server/");
    cmd_quillmarsh_settings_browseserver(L"");
    EXPECT_STREQ("/old/server/", gSettings.dialog.install.cServerDirA);

    MSDialog* db = mdlDialog_open(0, ADMIN_DIALOGID_ClientSettings);
    ASSERT_NE(nullptr, db);
    cmd_quillmarsh_settings_browseserver(L"");
    EXPECT_STREQ("/new/server/", gSettings.dialog.install.cServerDirA);
    // The item must show the new folder too, so the key-in has to refresh the open dialog besides
    // changing the settings.
    EXPECT_EQ(L"/new/server/", itemText(ADMIN_DIALOGID_ClientSettings, 36441));
    EXPECT_EQ(L"Quillmarsh Server Path", hostTesting::lastFileChooser().title);
    mdlDialog_closeCommandQueue(db);
}

TEST_F(Admin, DocumentsAndPagesGoToTheirLaunchers)
{
    fs::path notes = temp.path() / "Release Notes.pdf";
    struct Case
    {
        const char*           name;
        std::function<void()> arrange;
        std::function<void()> run;
        std::vector<Sent>     sent;
        std::vector<std::wstring> keyins;
    } cases[] = {
        {"release notes", [&] {
             std::ofstream(notes) << "%PDF";
             hostTesting::defineCfgVar(L"_QUILLMARSH_README_FILE", notes.wstring().c_str(), CFGVAR_LEVEL_Application);
         },
         [] { cmd_quillmarsh_administration_help_releasenotes(L""); },
         {{0x030D000000000000ULL, L"\"" + notes.wstring() + L"\""}}, {}},
        {"release notes missing", [&] {
             hostTesting::defineCfgVar(L"_QUILLMARSH_README_FILE", L"/nowhere/notes.pdf", CFGVAR_LEVEL_Application);
         },
         [] { cmd_quillmarsh_administration_help_releasenotes(L""); }, {}, {}},
        {"website", [] {
             hostTesting::defineCfgVar(L"_QUILLMARSH_WEBSITE_URL", L"https://quillmarsh.example", CFGVAR_LEVEL_Application);
         },
         [] { cmd_quillmarsh_administration_help_website(L""); },
         {{0x0307000000000000ULL, L"https://quillmarsh.example"}}, {}},
        {"website undefined", [] {}, [] { cmd_quillmarsh_administration_help_website(L""); }, {}, {}},
        {"manual", [] {}, [] { cmd_quillmarsh_administration_help_manual(L""); }, {},
         {L"QUILLMARSH RUNFROMCACHE \"$(_QUILLMARSH_DOCS_DIR)Quillmarsh for MicroStation Reference Guide.pdf\""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The variables are cleared before arrange runs, so a row whose arrange is empty shows
        // what happens when its variable is undefined.
        hostTesting::resetCfgVars();
        hostTesting::clearEvents();
        c.arrange();
        c.run();
        EXPECT_EQ(c.sent, queued());
        // The manual goes out as a key-in and the other documents as queued commands, so each row
        // compares both lists; an empty list means that nothing may be sent that way.
        std::vector<std::wstring> keyins;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::KeyinSent)
                keyins.push_back(e.text);
        EXPECT_EQ(c.keyins, keyins);
    }
}

} // namespace admintest

namespace admintest {

TEST_F(Admin, AboutPagesRefreshTheStatusAndLinksOpenPages)
{
    cmd_quillmarsh_administration_help_about(L"");
    MSDialog* db = mdlDialog_find(ADMIN_DIALOGID_About, nullptr);
    ASSERT_NE(nullptr, db);
    // Changed while the dialog is open, so the line shown is out of date until the hook refreshes
    // it.
    gSettings.login.bDisciplineLoggedIn = false;
    auto send = [&](int type) {
        DialogItemMessage m = itemMessage(db, RTYPE_TabPageList, ABOUT_ITEMID_TabPages, type);
        aboutHooks_tabPageList(&m);
    };
    send(DITEM_MESSAGE_STATECHANGED);   // not a page shown: the text stays
    EXPECT_EQ(L"Logged in as: 'ann' to discipline: 'Roads'.", itemText(ADMIN_DIALOGID_About, ABOUT_ITEMID_Login));
    // The refresh needs this message first: the same state change that did nothing a moment ago
    // now updates the line.
    send(DITEM_MESSAGE_GETSTATE);
    send(DITEM_MESSAGE_STATECHANGED);
    EXPECT_EQ(L"<Not currently logged in>", itemText(ADMIN_DIALOGID_About, ABOUT_ITEMID_Login));

    // The link buttons have consecutive item numbers. Each press must queue one launch, which
    // gives the five commands counted below.
    for (Int32 id = ABOUT_ITEMID_FirstLink; id <= ABOUT_ITEMID_LastLink; ++id)
        ASSERT_TRUE(hostTesting::pressButton(ADMIN_DIALOGID_About, id));
    std::vector<Sent> sent = queued();
    ASSERT_EQ(5u, sent.size());
    for (const Sent& s : sent)
    {
        EXPECT_EQ(CMD_EXTERNAL_LAUNCH, s.number);
        EXPECT_EQ(0u, s.text.find(L"https://"));
    }
}

} // namespace admintest
