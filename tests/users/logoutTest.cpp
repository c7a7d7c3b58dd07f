// Logging out: the product dialogs closed, the loaded tables emptied, the session ended with
// its variables, the users file read again and the login flags cleared.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureTables.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlSystem.h"
#include "qxDB.h"
#include "qxDBWin.h"
#include "qxList.h"
#include "server.h"
#include "users.h"

namespace {

namespace fs = std::filesystem;

// Each id here has a matching entry in kLogoutEntries. The test opens all four before logging out
// and looks for each one afterwards, so a new product dialog has to be added in both places.
const int kLoginDialogs[] = {1, 30, 32, 250};

const DialogBoxRsc     kFeatureTableEditor = {1, L"Feature Table Editor", 0, 0, {0, 0, 100, 100}, nullptr, 0};
const DialogBoxRsc     kConform = {30, L"Conform", 0, 0, {0, 0, 100, 100}, nullptr, 0};
const DialogBoxRsc     kReport = {32, L"Report", 0, 0, {0, 0, 100, 100}, nullptr, 0};
const DialogBoxRsc     kWatermarking = {250, L"Watermarking", 0, 0, {0, 0, 100, 100}, nullptr, 0};
const MdlResourceEntry kLogoutEntries[] = {{RTYPE_DialogBox, 1, &kFeatureTableEditor, sizeof kFeatureTableEditor},
                                           {RTYPE_DialogBox, 30, &kConform, sizeof kConform},
                                           {RTYPE_DialogBox, 32, &kReport, sizeof kReport},
                                           {RTYPE_DialogBox, 250, &kWatermarking, sizeof kWatermarking}};
// The count is written by hand and must follow the number of rows in kLogoutEntries.
const MdlResourceTable kLogoutResources = {kLogoutEntries, 4};

// A failed read comes back as "<undefined>", so a variable that was removed can be told from one
// that still exists with an empty value.
std::wstring logoutCfgVar(const wchar_t* name)
{
    WString v;
    return mdlSystem_getCfgVar(&v, name) == SUCCESS ? std::wstring(v) : L"<undefined>";
}

// The test works on the global gSettings, so TearDown has to undo the connection, the feature
// table, the users list and both login flags, even when an ASSERT has left a case halfway.
class Logout : public ::testing::Test
{
protected:
    qmtest::TempFolder temp{"logout"};
    MdlDescP           app = nullptr;

    void SetUp() override
    {
        app = hostTesting::attachApplication(L"LOGOUT", &kLogoutResources);
        // The reset comes before the two definitions below, which it would otherwise wipe out.
        hostTesting::resetCfgVars();
        hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", (temp.path() / "Log Files").wstring().c_str(), 6);
        hostTesting::defineCfgVar(L"QUILLMARSH_SERVER_DIR", (temp.path().wstring() + L"/").c_str(), 6);
    }
    void TearDown() override
    {
        qxDBWin_disconnectDatabase();
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.usersList);
        gSettings.login.bDatabaseConnected = gSettings.login.bDisciplineLoggedIn = false;
        hostTesting::unloadApplication(app, 0);
        hostTesting::resetCfgVars();
    }
};

TEST_F(Logout, EndsTheSessionOfEitherKindAndReadsTheUsersAgain)
{
    enum Session { Database, Discipline, None };
    struct Case
    {
        const char* what;
        Session     session;
        bool        usersFile;
    } cases[] = {
        {"database login", Database, true},
        {"discipline login", Discipline, false},
        {"not logged in", None, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All three variables are defined whatever the session, so the checks after the logout can
        // tell a variable that was removed from one that was left alone.
        for (const wchar_t* name :
             {L"QUILLMARSH_CURRENT_DATABASE", L"QUILLMARSH_CURRENT_DISCIPLINE", L"QUILLMARSH_CURRENT_USER"})
            ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, L"set", 6));
        if (c.session == Database)
        {
            std::wstring connect = L"DRIVER=SQLite3;Database=" + (temp.path() / "login.db").wstring() + L";";
            // Only the database case opens a real connection, to an SQLite file in the temporary
            // folder. The other two cases set nothing but the flags.
            ASSERT_EQ(0, qxDBWin_attachDatabaseW(connect.c_str()));
        }
        gSettings.login.bDatabaseConnected = c.session == Database;
        gSettings.login.bDisciplineLoggedIn = c.session == Discipline;
        for (int id : kLoginDialogs)
            ASSERT_NE(nullptr, mdlDialog_open(0, id));

        // a loaded table with one feature
        ASSERT_EQ(0, featureTable_initList(&gSettings, L"Roads"));
        // The root now has a child, so a null pFirstChild after the logout shows that the table
        // was emptied.
        ASSERT_NE(nullptr, feature_addNewUnderFeature(gSettings.featureForest, nullptr, gSettings.featureForest, 0));

        // the users list as the login found it; the file has changed since (an empty one, or gone)
        fs::remove_all(temp.path() / "Users");
        if (c.usersFile)
        {
            fs::create_directories(temp.path() / "Users");
            // The temporary stream creates an empty file and closes it at the end of this
            // statement, before the logout reads it.
            std::ofstream(temp.path() / "Users" / "Quillmarsh.pwl");
        }
        qxList_destroy(&gSettings.usersList);
        gSettings.usersList = qxList_create(sizeof(UserProfile), 0, 0, 0);
        // The stale user makes an old list visible: if the logout kept it, the size would be 1
        // instead of 0.
        UserProfile stale{};
        std::strcpy(stale.cLoginA, "gone");
        ASSERT_EQ(0, qxList_insertAfterMemberIndex(gSettings.usersList, -1, 1, &stale));

        // The call takes no argument, so which session it ends can depend only on the state
        // prepared above.
        server_disconnectDatabase();

        for (int id : kLoginDialogs)
            EXPECT_EQ(nullptr, mdlDialog_find(id, nullptr)) << "dialog " << id;
        ASSERT_NE(nullptr, gSettings.featureForest);   // emptied, and ready for the next table
        EXPECT_STREQ("Roads", gSettings.featureForest->dialog.cNameA);
        EXPECT_EQ(nullptr, gSettings.featureForest->pFirstChild);
        EXPECT_FALSE(qxDB_isConnected());
        // only the session's own variable goes, and the user
        EXPECT_EQ(c.session == Database ? L"<undefined>" : L"set", logoutCfgVar(L"QUILLMARSH_CURRENT_DATABASE"));
        // The condition tests for Database alone, so "not logged in" is expected to behave like a
        // discipline login: the discipline variable goes and the database variable stays "set".
        EXPECT_EQ(c.session == Database ? L"set" : L"<undefined>", logoutCfgVar(L"QUILLMARSH_CURRENT_DISCIPLINE"));
        EXPECT_EQ(L"<undefined>", logoutCfgVar(L"QUILLMARSH_CURRENT_USER"));
        if (c.usersFile)
        {
            // An empty users file gives a list without members, while a missing file leaves the
            // pointer null.
            ASSERT_NE(nullptr, gSettings.usersList);
            EXPECT_EQ(0, qxList_getSize(gSettings.usersList));
        }
        else
        {
            EXPECT_EQ(nullptr, gSettings.usersList);
        }
        EXPECT_FALSE(gSettings.login.bDatabaseConnected);
        EXPECT_FALSE(gSettings.login.bDisciplineLoggedIn);
    }
}

} // namespace
