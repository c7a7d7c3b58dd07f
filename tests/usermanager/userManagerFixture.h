// The User Manager open on a users list of the test's making, with the users file in a
// temporary folder and "ann" logged in as an administrator.
#pragma once
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "admin.h"
#include "host/testing.h"
#include "host/testingDlg.h"
#include "host/testingWin.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mathEncode.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "qxDialogMsgBox.h"
#include "qxList.h"
#include "userManager.h"
#include "users.h"

// Declared at global scope because the table is defined elsewhere; SetUpTestSuite attaches the
// test application with it.
extern "C" const MdlResourceTable mdlAppResources;

namespace usermanagertest {

namespace fs = std::filesystem;

// Default rights for profile(), without the administrator and user manager rights that SetUp gives
// to ann.
constexpr UInt32 kUserRights = USERS_RIGHT_Conform | USERS_RIGHT_Report;

// Builds a record from zeroed memory. The names are copied without a length check, so they must
// fit their fields. A null or empty password leaves both hashes and the length at zero.
inline UserProfile profile(const char* login, const char* fullName = "A Person", UInt32 rights = kUserRights,
                           const char* password = "secret")
{
    UserProfile u{};
    std::strcpy(u.cLoginA, login);
    std::strcpy(u.cFullNameA, fullName);
    u.iRights = rights;
    if (password && *password)
    {
        // Hash and confirmation are set alike, as for a password that was typed the same way
        // twice.
        u.iPasswordHash = u.iConfirmHash = qxMath_encodeAString(password);
        u.ulPasswordLength = std::strlen(password);
    }
    return u;
}

// The settings are global, so the member initialisers copy them when the fixture is constructed,
// before SetUp changes anything, and TearDown puts them back. A test fills the list with open()
// and then works through the static helpers, which look up the dialog on each call.
class UserManagerTest : public ::testing::Test
{
protected:
    // Shared by every test class derived from this one, so the application is attached once per
    // process.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     temp;
    fs::path               usersFile = temp / "users.pwl";
    DICTIONARY_SETTINGS_LOGIN        login = gSettings.login;
    UserProfile                      user = gSettings.currentUser;
    DICTIONARY_SETTINGS_USERMANAGER  users = gSettings.dialog.users;
    DICTIONARY_SETTINGS_CONFIG       config = gSettings.config;
    bool                             graphics = gSettings.graphicsMode;

    static void SetUpTestSuite()
    {
        // Runs again for each derived suite; the check prevents a second attach and a second
        // publishing of gSettings.
        if (!app)
        {
            app = hostTesting::attachApplication(L"USERMANAGERTEST", &mdlAppResources);
            mainHooks_publishHooks();
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
        }
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        // Must come before the definitions below, which it would otherwise wipe.
        hostTesting::resetCfgVars();
        hostTesting::defineCfgVar(L"_QUILLMARSH_USERS_FILE", usersFile.wstring().c_str(), CFGVAR_LEVEL_User);
        gSettings.login = DICTIONARY_SETTINGS_LOGIN{};
        std::strcpy(gSettings.login.User, "ann");
        std::strcpy(gSettings.login.cDatabaseNameA, "RoadsDb");
        std::strcpy(gSettings.login.Discipline, "Roads");
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser = profile("ann", "Ann Lee", USERS_RIGHT_Administrator | USERS_RIGHT_UserManager);
        gSettings.dialog.users = DICTIONARY_SETTINGS_USERMANAGER{};
        // the discipline combo lists the folders of an empty disciplines folder
        fs::create_directories(temp / "Disciplines");
        // The slash is added because the joined path does not end in one.
        hostTesting::defineCfgVar(L"_QUILLMARSH_DISCIPLINES_DIR", ((temp / "Disciplines").wstring() + L"/").c_str(),
                                  CFGVAR_LEVEL_User);
        gSettings.config.bDisciplinesEnabled = 1;
        gSettings.config.bDatabasesEnabled = 1;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        // Boxes, events and answers are kept by the host between tests, so leftovers would be
        // counted in this one.
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        hostTesting::clearAnswers();
    }
    void TearDown() override
    {
        // The order matters: the dialog's closing is queued, scripts and answers are dropped so
        // they cannot act on it, and the queue is run before the list and the settings under the
        // dialog are taken away.
        if (MSDialog* db = usersDialog_getDialogP())
            mdlDialog_closeCommandQueue(db);
        qxDialogMsgBox_closeAll();
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::runQueue();
        qxList_destroy(&gSettings.usersList);
        gSettings.login = login;
        gSettings.currentUser = user;
        gSettings.dialog.users = users;
        gSettings.config = config;
        gSettings.graphicsMode = graphics;
        hostTesting::resetCfgVars();
    }

    /* the users list in memory, then the dialog opened on it as the users key-in opens it */
    void open(const std::vector<UserProfile>& profiles)
    {
        qxList_destroy(&gSettings.usersList);
        gSettings.usersList = qxList_create(sizeof(UserProfile), 0, 0, 0);
        for (const UserProfile& p : profiles)
            qxList_insertAfterMemberIndex(gSettings.usersList, -1, 1, &p);
        cmd_quillmarsh_database_users(L"");
        // A failure here leaves only open(); the calling test carries on unless it checks for a
        // fatal failure itself.
        ASSERT_NE(nullptr, usersDialog_getDialogP());
        // Discards what the opening itself caused, so a test sees only its own events and boxes.
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
    }
    static MSDialog* dialog() { return usersDialog_getDialogP(); }
    // Searches the open dialog by item id and returns null when the dialog is closed or has no
    // such item.
    static DialogItem* item(Int32 id)
    {
        MSDialog* db = dialog();
        for (int i = 0; db && i < mdlDialog_itemGetCount(db); ++i)
            if (DialogItem* it = mdlDialog_itemGetByIndex(db, i); it && it->id == id)
                return it;
        return nullptr;
    }
    static UInt32 typeOf(Int32 id)
    {
        DialogItem* it = item(id);
        return it ? it->type : 0;
    }
    static RawItemHdr* listBox()
    {
        DialogItem* it = item(USERSDIALOG_ITEM_List);
        return it ? it->rawItemP : nullptr;
    }
    // Row and column start at -1 so that the search begins before the first cell. Only the first
    // selected row is reported, and -1 means none.
    static int selectedRow()
    {
        bool found = false;
        int row = -1, col = -1;
        mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox());
        return found ? row : -1;
    }
    static std::vector<std::wstring> column(int c)
    {
        std::vector<std::wstring> out;
        ListModel* model = mdlDialog_listBoxGetListModelP(listBox());
        for (int row = 0; model && row < mdlListModel_getRowCount(model); ++row)
        {
            // A cell without text becomes an empty string, so positions in the result still match
            // the row numbers.
            const MSWChar* text =
                mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, row), c));
            out.push_back(text ? text : L"");
        }
        return out;
    }
    static bool enabled(Int32 id)
    {
        DialogItem* it = item(id);
        // A missing item is recorded as a failure and then reads as false, so a test expecting
        // false cannot pass on a wrong id.
        EXPECT_NE(nullptr, it) << id;
        return it && mdlDialog_itemGetEnabledState(dialog(), it->itemIndex);
    }
    static bool visible(Int32 id)
    {
        DialogItem* it = item(id);
        EXPECT_NE(nullptr, it) << id;
        return it && mdlDialog_itemIsVisible(dialog(), it->itemIndex);
    }
    static std::wstring value(Int32 id)
    {
        std::wstring v;
        hostTesting::getItemValue(&v, USERSDIALOG_ID, typeOf(id), id);
        return v;
    }
    static bool set(Int32 id, const std::wstring& v)
    {
        std::string error;
        // The host's own error text goes into the failure message; the test continues and can use
        // the returned flag.
        const bool ok = hostTesting::setItemValue(USERSDIALOG_ID, typeOf(id), id, v, &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    static bool select(int row)
    {
        std::string error;
        const bool ok = hostTesting::selectRow(USERSDIALOG_ID, RTYPE_ListBox, USERSDIALOG_ITEM_List, row, false, &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    // Returns a copy, so it does not follow later changes to the list. An index without a member
    // gives a blank profile, recognisable by its empty login.
    static UserProfile at(int index)
    {
        auto* p = static_cast<UserProfile*>(qxList_getMemberByIndex(gSettings.usersList, index));
        return p ? *p : UserProfile{};
    }
    static std::vector<std::wstring> boxTexts()
    {
        std::vector<std::wstring> texts;
        for (const auto& box : hostTesting::messageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    // Numbers of the queued commands in the order recorded; other kinds of event are skipped.
    // After open() the record starts empty.
    static std::vector<UInt64> queued()
    {
        std::vector<UInt64> out;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued)
                out.push_back(e.number);
        return out;
    }
};

} // namespace usermanagertest
