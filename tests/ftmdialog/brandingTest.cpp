// Loading the brand of the active model: the standard, discipline or database it names,
// and what the user is told when some of it is not there.
#include "branding.h"
#include <fstream>
#include "qxTChar.h"
#include "ftmFixture.h"
#include "standard.h"

namespace ftmtest {

class BrandLoad : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        fs::create_directories(server / "Standards" / "Rail" / "Disciplines" / "Roads");
        fs::create_directories(disciplines / "Kerbs");
    }
    struct Outcome
    {
        int          status;
        bool         notAvailable;
        std::wstring text;   // the last box, or empty (an attach that fails shows its own first)
        int          boxId = 0;
        size_t       boxes = 0;
    };
    static Outcome load(bool showMessages = true)
    {
        hostTesting::clearMessageBoxes();
        Outcome out{};
        out.notAvailable = true;
        out.status = branding_loadFromModel(mdlModelRef_getActive(), false, true, showMessages, &out.notAvailable);
        const auto& boxes = hostTesting::messageBoxes();
        out.boxes = boxes.size();
        if (!boxes.empty())
        {
            out.text = boxes.back().text;
            out.boxId = boxes.back().id;
            EXPECT_EQ(MSGBOX_ICON_WARNING, boxes.back().icon);
        }
        return out;
    }
};

const wchar_t* const kCheck = L"\n\nPlease check you are in the correct Standard and Discipline for this model.";

TEST_F(BrandLoad, WhatIsNotAvailableIsReported)
{
    struct Case
    {
        const char*    name;
        const wchar_t *standard, *discipline, *database;   // null standard: no brand
        int            status;
        bool           notAvailable;
        std::wstring   text;
        bool           attachBox = false;   // the failed attach shows its own box first
        const char*    loginDiscipline = "Roads";   // the login's discipline after
    };
    const Case cases[] = {
        {"no brand", nullptr, nullptr, nullptr, QX_SUCCESS, false, L""},
        {"the login's own", L"Main", L"Roads", L"", QX_SUCCESS, false, L""},
        {"standard missing", L"Old", L"Roads", L"", QX_SUCCESS, true,
         std::wstring(L"This model was branded with a standard named 'Old'.\nThis standard is not available.") + kCheck},
        {"discipline missing", L"Main", L"Bridges", L"", QX_SUCCESS, true,
         std::wstring(L"This model was branded with a discipline named 'Bridges'.\nThis discipline is not available "
                      L"in the current standard.") +
             kCheck},
        {"both missing", L"Old", L"Bridges", L"", QX_SUCCESS, true,
         std::wstring(L"This model was branded with a standard named 'Old'.\nThis standard is not available.\n"
                      L"This model was branded with a discipline named 'Bridges'.\nThis discipline is not available "
                      L"in the current standard.") +
             kCheck},
        {"discipline folder that is there", L"Main", L"Kerbs", L"", QX_SUCCESS, false, L"", false, "Kerbs"},
        {"database that is neither a File DSN nor a discipline", L"Main", L"", L"NoSuchDB", QX_SUCCESS, true,
         std::wstring(L"This model was branded with a database named 'NoSuchDB'.\nThis database is not available in "
                      L"the current standard.") +
             kCheck, true},
        {"database equal to the discipline", L"Main", L"", L"Roads", QX_SUCCESS, false, L""},
        // a native discipline of that name is loaded instead of attaching a database: no attach box
        {"database naming a native discipline", L"Main", L"", L"Kerbs", QX_SUCCESS, false, L"", false, "Kerbs"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dgnData_deleteAllDisciplineDataInDGN();
        if (c.standard)
            brand(c.standard, c.discipline, c.database, L"ROADS");
        const Outcome out = load();
        EXPECT_EQ(c.status, out.status);
        EXPECT_EQ(c.notAvailable, out.notAvailable);
        EXPECT_EQ(c.text, out.text);
        EXPECT_EQ(c.text.empty() ? 0u : c.attachBox ? 2u : 1u, out.boxes);
        EXPECT_STREQ("Main", gSettings.login.cStandardA);
        EXPECT_STREQ(c.loginDiscipline, gSettings.login.Discipline);
        std::strcpy(gSettings.login.Discipline, "Roads");
    }
}

TEST_F(BrandLoad, DisciplineOutsideTheUsersLockIsNotLoaded)
{
    gSettings.currentUser.iRights = USERS_RIGHT_LockDisciplines;
    std::strcpy(gSettings.currentUser.cDisciplinesA, "Roads");
    brand(L"Main", L"Kerbs", L"", L"ROADS");
    const Outcome out = load();
    EXPECT_EQ(QX_ERROR, out.status);
    EXPECT_TRUE(out.notAvailable);
    EXPECT_EQ(MSGBOX_OK_97, out.boxId);
    EXPECT_EQ(L"ERROR: The discipline 'Kerbs' is not available for the current user.\n\nThe allowed disciplines "
              L"are: 'Roads'",
              out.text);
    EXPECT_STREQ("Roads", gSettings.login.Discipline);
}

TEST_F(BrandLoad, HintsFollowTheUsersRights)
{
    brand(L"Old", L"Roads", L"", L"ROADS");
    const std::wstring base =
        std::wstring(L"This model was branded with a standard named 'Old'.\nThis standard is not available.") + kCheck;
    const std::wstring unbrand = L"\n\nYou may wish to either unbrand or rebrand this model with a different set of "
                                 L"tables.";
    const std::wstring remap =
        L"\n\nAs an administrator, you can also remap branding from one standard to another when a standard, "
        L"discipline or table name has changed. See the configuration variable '_QUILLMARSH_BRANDING_RENAME_TABLES' "
        L"for more information.\n\n";
    const struct
    {
        UInt32       rights;
        int          boxId;
        std::wstring text;
    } cases[] = {
        {0, MSGBOX_OK_97, base},
        {USERS_RIGHT_ModifyBranding, MSGBOX_OK_97, base + unbrand},
        {USERS_RIGHT_Administrator, MSGBOX_OK_119, base + remap},
        {USERS_RIGHT_Administrator | USERS_RIGHT_ModifyBranding, MSGBOX_OK_119, base + unbrand + remap},
    };
    for (const auto& c : cases)
    {
        gSettings.currentUser.iRights = c.rights;
        const Outcome out = load();
        EXPECT_EQ(c.text, out.text) << c.rights;
        EXPECT_EQ(c.boxId, out.boxId) << c.rights;
    }
}

TEST_F(BrandLoad, ABrandedStandardThatExistsBecomesActive)
{
    brand(L"Rail", L"Roads", L"", L"ROADS");
    const Outcome out = load();
    EXPECT_EQ(QX_SUCCESS, out.status);
    EXPECT_FALSE(out.notAvailable);
    EXPECT_EQ(L"", out.text);
    EXPECT_STREQ("Rail", gSettings.login.cStandardA);
    // the disciplines folder follows the standard
    EXPECT_NE(std::wstring::npos, std::wstring(gSettings.config.cDisciplinesDirW).find(L"Rail"));
}

TEST_F(BrandLoad, QuietWhenAskedOrSwitchedOff)
{
    brand(L"Old", L"Bridges", L"", L"ROADS");
    Outcome out = load(false);
    EXPECT_TRUE(out.notAvailable);
    EXPECT_EQ(L"", out.text);

    // nobody logged in: the standard is still looked at, nobody is told
    gSettings.login.bDisciplineLoggedIn = false;
    out = load();
    EXPECT_TRUE(out.notAvailable);
    EXPECT_EQ(L"", out.text);
    gSettings.login.bDisciplineLoggedIn = true;

    readConfig({{L"_QUILLMARSH_BRANDING_DISABLE_AUTOLOAD", L"1"}});
    out = load();
    EXPECT_EQ(QX_SUCCESS, out.status);
    EXPECT_FALSE(out.notAvailable);
    EXPECT_EQ(L"", out.text);
}

TEST_F(BrandLoad, MakingAStandardActive)
{
    EXPECT_EQ(QX_ERROR, standard_setActive(nullptr));
    EXPECT_EQ(QX_ERROR, standard_setActive(L""));
    EXPECT_STREQ("Main", gSettings.login.cStandardA);

    auto standardVariable = [] {
        WString value;
        mdlSystem_getCfgVar(&value, L"QUILLMARSH_STANDARD_NAME");
        return std::wstring(value.c_str());
    };
    // a picker entry is remembered but never names the standard's folders
    for (const wchar_t* entry : {L"[New...]", L"[Edit...]"})
    {
        EXPECT_EQ(QX_SUCCESS, standard_setActive(entry));
        EXPECT_EQ(L"Main", standardVariable());
    }
    EXPECT_STREQ("[Edit...]", gSettings.login.cStandardA);

    hostTesting::defineCfgVar(L"_QUILLMARSH_FILEDSN_DIR", L"$(QUILLMARSH_SERVER_DIR)/Standards/$(QUILLMARSH_STANDARD_NAME)/*.dsn",
                              CFGVAR_LEVEL_User);
    std::ofstream(server / "Standards" / "Rail" / "Rail.dsn") << "DRIVER=SQLite3\n";
    EXPECT_EQ(QX_SUCCESS, standard_setActive(L"Rail"));
    EXPECT_STREQ("Rail", gSettings.login.cStandardA);
    EXPECT_EQ(L"Rail", standardVariable());
    EXPECT_NE(std::wstring::npos, std::wstring(gSettings.config.cDisciplinesDirW).find(L"Rail"));
    ASSERT_TRUE(gSettings.config.cFileDsnDirP);
    std::vector<WChar> fileDsns(qxTChar_strlen(gSettings.config.cFileDsnDirP) + 1);
    qxTChar_towcs(fileDsns.data(), gSettings.config.cFileDsnDirP, fileDsns.size() - 1);
    EXPECT_NE(std::wstring::npos, std::wstring(fileDsns.data()).find(L"Rail.dsn"));
}

} // namespace ftmtest
