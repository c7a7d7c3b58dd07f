// Loading the brand of the active model: the standard, discipline or database it names,
// and what the user is told when some of it is not there; rewriting it by rename rules.
#include "branding.h"
#include <fstream>
#include <sstream>
#include "mdlCallbacks.h"
#include "mdlElmdscr.h"
#include "qxTChar.h"
#include "ftmFixture.h"
#include "standard.h"

namespace ftmtest {

// Gives the brand tests a second standard, Rail, with a Roads discipline of its own, and a second
// discipline folder, Kerbs, beside those of the base fixture. Tests store a brand in the active
// model, call load() and compare the Outcome and the login afterwards.
class BrandLoad : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        fs::create_directories(server / "Standards" / "Rail" / "Disciplines" / "Roads");
        fs::create_directories(disciplines / "Kerbs");
    }
    // What one load returned and showed. When several boxes appear, text and boxId belong to the
    // last one, while boxes counts them all.
    struct Outcome
    {
        int          status;
        bool         notAvailable;
        std::wstring text;   // the last box, or empty (an attach that fails shows its own first)
        int          boxId = 0;
        size_t       boxes = 0;
    };
    // Clears the recorded boxes first, so an Outcome holds those of its own load and no earlier
    // ones.
    static Outcome load(bool showMessages = true)
    {
        hostTesting::clearMessageBoxes();
        Outcome out{};
        // Preset to true, so that a false in the Outcome can only come from the function having
        // written it.
        out.notAvailable = true;
        out.status = branding_loadFromModel(mdlModelRef_getActive(), false, true, showMessages, &out.notAvailable);
        const auto& boxes = hostTesting::messageBoxes();
        out.boxes = boxes.size();
        if (!boxes.empty())
        {
            out.text = boxes.back().text;
            out.boxId = boxes.back().id;
            // Checked here so that it holds for every test that loads through this helper: the
            // last box is a warning, whatever its id.
            EXPECT_EQ(MSGBOX_ICON_WARNING, boxes.back().icon);
        }
        return out;
    }
};

// Ends each report on a missing name, once, even when both the standard and the discipline are
// missing.
const wchar_t* const kCheck = L"\n\nPlease check you are in the correct Standard and Discipline for this model.";

// A name that is missing is no error: the load still returns QX_SUCCESS, sets notAvailable and
// leaves the login as it was. The login's discipline changes only where the brand names another
// one whose folder exists, Kerbs, be it as discipline or as database.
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
        // names from the file that would leave the folders are not looked up at all
        {"discipline outside the folders", L"Main", L"../x", L"", QX_SUCCESS, true,
         std::wstring(L"This model was branded with a discipline named '../x'.\nThis discipline is not available "
                      L"in the current standard.") +
             kCheck},
        {"database outside the folders", L"Main", L"", L"../Kerbs", QX_SUCCESS, true,
         std::wstring(L"This model was branded with a database named '../Kerbs'.\nThis database is not available in "
                      L"the current standard.") +
             kCheck},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes the brand of the case before. With a null standard none is stored after this,
        // which is the state the first case needs.
        dgnData_deleteAllDisciplineDataInDGN();
        if (c.standard)
            brand(c.standard, c.discipline, c.database, L"ROADS");
        const Outcome out = load();
        EXPECT_EQ(c.status, out.status);
        EXPECT_EQ(c.notAvailable, out.notAvailable);
        EXPECT_EQ(c.text, out.text);
        // No text expected means no box, otherwise there is one. NoSuchDB gives two: the failed
        // attach reports first, then the load.
        EXPECT_EQ(c.text.empty() ? 0u : c.attachBox ? 2u : 1u, out.boxes);
        // No case may change the standard, not even those whose brand names the missing 'Old'.
        EXPECT_STREQ("Main", gSettings.login.cStandardA);
        EXPECT_STREQ(c.loginDiscipline, gSettings.login.Discipline);
        // Two cases leave Kerbs in the login; each case has to start from Roads.
        std::strcpy(gSettings.login.Discipline, "Roads");
    }
}

// The Kerbs folder exists, so it is the user's lock alone that stops the load. Unlike a missing
// discipline this is an error, and the box lists what the user may open.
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

// The login keeps a brand's discipline of up to 127 characters: a longer one is not loaded
// rather than kept cut, which would name another discipline.
TEST_F(BrandLoad, ADisciplineTheLoginCannotKeepWholeIsNotLoaded)
{
    // The two sides of the limit: 127 characters and the closing zero fill 128 places, while 128
    // characters would need 129.
    for (size_t length : {size_t(127), size_t(128)})
    {
        SCOPED_TRACE(length);
        const std::wstring name(length, L'k');
        // The folder is created for both lengths, so the longer name is turned down for its length
        // and not because it is missing.
        fs::create_directories(disciplines / name);
        dgnData_deleteAllDisciplineDataInDGN();
        brand(L"Main", name.c_str(), L"", L"ROADS");
        // Without messages: this test looks at the status and the login only.
        const Outcome out = load(false);
        if (length == 127)
        {
            EXPECT_EQ(QX_SUCCESS, out.status);
            EXPECT_FALSE(out.notAvailable);
            EXPECT_EQ(std::string(name.begin(), name.end()), gSettings.login.Discipline);
        }
        else
        {
            EXPECT_EQ(QX_ERROR, out.status);
            EXPECT_TRUE(out.notAvailable);
            EXPECT_STREQ("Roads", gSettings.login.Discipline);
        }
        std::strcpy(gSettings.login.Discipline, "Roads");
    }
}

// The same missing standard is reported to four kinds of user. The hint on unbranding comes with
// the modify-branding right, the one on remapping with the administrator right, and in that order
// when both apply. The administrator right alone decides which box is used.
TEST_F(BrandLoad, HintsFollowTheUsersRights)
{
    // Stored once for all four loads, since a load that finds the standard missing changes neither
    // the brand nor the login.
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

// Here the brand differs from the login in its standard only. As Rail exists, the login moves to
// it instead of reporting anything, and Roads is then looked up among Rail's disciplines.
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

// Three ways to get no box from a brand of which nothing exists. In the first two the caller still
// learns through notAvailable that something is missing; with autoload switched off the brand
// counts as fine.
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
    // Logged in again, so that the silence below is due to the configuration variable and not to
    // the missing login.
    gSettings.login.bDisciplineLoggedIn = true;

    readConfig({{L"_QUILLMARSH_BRANDING_DISABLE_AUTOLOAD", L"1"}});
    out = load();
    EXPECT_EQ(QX_SUCCESS, out.status);
    // Although 'Old' and 'Bridges' are still missing: the flag was preset to true, so the function
    // has to clear it even when it loads nothing.
    EXPECT_FALSE(out.notAvailable);
    EXPECT_EQ(L"", out.text);
}

// Null and empty names are refused and leave the login alone. A real name has to reach the login,
// the configuration variable and both folder settings that depend on it.
TEST_F(BrandLoad, MakingAStandardActive)
{
    EXPECT_EQ(QX_ERROR, standard_setActive(nullptr));
    EXPECT_EQ(QX_ERROR, standard_setActive(L""));
    EXPECT_STREQ("Main", gSettings.login.cStandardA);

    // Reads the variable anew on each call, since the paths built from it are only right if it
    // changes together with the login.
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
    // The login keeps the last entry picked, although the variable still says Main.
    EXPECT_STREQ("[Edit...]", gSettings.login.cStandardA);

    // The pattern contains the standard's name, so it leads to Rail's folder only if it is
    // expanded after the variable has been set.
    hostTesting::defineCfgVar(L"_QUILLMARSH_FILEDSN_DIR", L"$(QUILLMARSH_SERVER_DIR)/Standards/$(QUILLMARSH_STANDARD_NAME)/*.dsn",
                              CFGVAR_LEVEL_User);
    // Gives the pattern a file to find; the temporary stream closes at once, so the file is there
    // before the standard changes.
    std::ofstream(server / "Standards" / "Rail" / "Rail.dsn") << "DRIVER=SQLite3\n";
    EXPECT_EQ(QX_SUCCESS, standard_setActive(L"Rail"));
    EXPECT_STREQ("Rail", gSettings.login.cStandardA);
    EXPECT_EQ(L"Rail", standardVariable());
    EXPECT_NE(std::wstring::npos, std::wstring(gSettings.config.cDisciplinesDirW).find(L"Rail"));
    ASSERT_TRUE(gSettings.config.cFileDsnDirP);
    // One element longer than the text and filled with zeros: the conversion is told of one
    // element less, which leaves the end mark in place.
    std::vector<WChar> fileDsns(qxTChar_strlen(gSettings.config.cFileDsnDirP) + 1);
    qxTChar_towcs(fileDsns.data(), gSettings.config.cFileDsnDirP, fileDsns.size() - 1);
    EXPECT_NE(std::wstring::npos, std::wstring(fileDsns.data()).find(L"Rail.dsn"));
}

// Adds what a rename needs to the load fixture: a user with both branding rights, the full log and
// the tables SIGNS and HIGHWAYS in the discipline.
class BrandRename : public BrandLoad
{
protected:
    void SetUp() override
    {
        BrandLoad::SetUp();
        gSettings.currentUser.iRights = USERS_RIGHT_Brand | USERS_RIGHT_ModifyBranding;
        gSettings.log.iDebugLevel = 2;
        // ROADS is left out on purpose. A rename keeps just the tables the discipline has, so
        // ROADS drops out of a brand while these two can stay.
        writeTable("SIGNS");
        writeTable("HIGHWAYS");
        // Starts each test without a log, so that text found later, or a log that is not there,
        // says something about this test.
        fs::remove(logPath());
    }
    void TearDown() override
    {
        gSettings.log.iDebugLevel = 0;
        BrandLoad::TearDown();
    }
    fs::path logPath() const { return dir / "Branding Renamed.log"; }
    // A log that was never written gives empty text, so tests can search it without first asking
    // whether it exists.
    std::string logText() const
    {
        std::ifstream in(logPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // standard|discipline|database|tables, or "none"
    static std::wstring brandText()
    {
        // All start as null, because a read that finds no brand may leave them so, and they are
        // still passed to the release below.
        WChar *standard = nullptr, *discipline = nullptr, *database = nullptr, *tables = nullptr;
        int status = dgnData_readDisciplineFromDGN(mdlModelRef_getActive(), &standard, &discipline, &database, &tables,
                                                   nullptr, nullptr, nullptr, nullptr);
        std::wstring text = L"none";
        if (status == QX_SUCCESS)
        {
            text.clear();
            // A null prints as "-" and an empty text as nothing, so the two can be told apart: a
            // brand with no database and an empty table list reads "Old|Roads|-|".
            for (WChar* value : {standard, discipline, database, tables})
                text += std::wstring(value ? value : L"-") + (value == tables ? L"" : L"|");
        }
        // The strings belong to the caller and are released whatever the status was, after their
        // text has been copied.
        for (WChar* value : {standard, discipline, database, tables})
            dlmSystem_mdlFree(value);
        return text;
    }
};

// A rule reads from:to, each side a table or standard.discipline.table. With ROADS:HIGHWAYS the
// list 'ROADS,SIGNS' loses ROADS and gains HIGHWAYS. A rewritten brand carries the logged-in
// standard, whatever the rule names; a rule that does not match, or leaves no table the discipline
// has, changes nothing and returns QX_ERROR.
TEST_F(BrandRename, RulesRewriteTheBrandWithTheLoggedInDisciplinesTables)
{
    struct Case
    {
        const char*    name;
        const wchar_t* rules;
        const wchar_t* standard;   // of the brand before; its discipline is Roads
        const wchar_t* tables;
        int            status;
        std::wstring   after;      // the brand after
        const char*    logLine;    // a line the log holds (after the time and "> ")
    };
    // The list without a space after its comma is the one stored at first; a rewritten list has ",
    // ". So this text also shows that the brand was not written again with the same tables.
    const std::wstring untouchedOld = L"Old|Roads|-|ROADS,SIGNS";
    const Case cases[] = {
        {"one table renamed", L"ROADS:HIGHWAYS", L"Main", L"ROADS,SIGNS", QX_SUCCESS, L"Main|Roads|-|HIGHWAYS, SIGNS",
         "> Rebranded model: '"},
        {"the logged-in standard replaces the brand's", L"Old.Roads.ROADS : Main.Roads.HIGHWAYS", L"Old",
         L"ROADS,SIGNS", QX_SUCCESS, L"Main|Roads|-|HIGHWAYS, SIGNS",
         "> Search for 'Old.Roads.ROADS' and replace with 'Main.Roads.HIGHWAYS'.\n"},
        {"wildcards on the from side", L"O?d.R*.RO*:HIGHWAYS", L"Old", L"ROADS,SIGNS", QX_SUCCESS,
         L"Main|Roads|-|HIGHWAYS, SIGNS", "> Remove table: 'ROADS' from 'ROADS,SIGNS'.\n"},
        {"every table: those the discipline has are kept", L"*:*", L"Old", L"ROADS,SIGNS", QX_SUCCESS,
         L"Main|Roads|-|SIGNS", "> Match all tables with 'ROADS,SIGNS'.\n"},
        {"another standard", L"OldStd.*.*:New.Roads.X", L"Old", L"ROADS,SIGNS", QX_ERROR, untouchedOld,
         "> Branding rename not for standard: 'OldStd'\n"},
        {"another discipline", L"Old.Bridges.ROADS:HIGHWAYS", L"Old", L"ROADS,SIGNS", QX_ERROR, untouchedOld,
         "> Branding rename not for discipline/database: 'Bridges'\n"},
        {"a table the brand lacks", L"KERBS:HIGHWAYS", L"Old", L"ROADS,SIGNS", QX_ERROR, untouchedOld,
         "> Match discipline/database for '' with 'Roads'.\n"},
        {"a result the discipline has none of", L"ROADS:NOWHERE", L"Old", L"ROADS", QX_ERROR, L"Old|Roads|-|ROADS",
         "> After adding table: 'NOWHERE' Result: 'NOWHERE'.\n"},
        {"a brand without tables stays so", L"*:*", L"Old", L"", QX_ERROR, L"Old|Roads|-|", "> Match all tables with ''.\n"},
        {"one quoted rule of several applies", L"\"KERBS:X\";ROADS:HIGHWAYS,bad,:Y", L"Old", L"ROADS,SIGNS",
         QX_SUCCESS, L"Main|Roads|-|HIGHWAYS, SIGNS", "> Rebranded model: '"},
        {"switched off", L"0ROADS:HIGHWAYS", L"Old", L"ROADS,SIGNS", QX_ERROR, untouchedOld, ""},
        {"no rules", L"", L"Old", L"ROADS,SIGNS", QX_ERROR, untouchedOld, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dgnData_deleteAllDisciplineDataInDGN();
        // The log grows from call to call, so a line left by an earlier case could satisfy the
        // search below.
        fs::remove(logPath());
        // The null database is what reads back as "-" in the expected texts.
        brand(c.standard, L"Roads", nullptr, c.tables);
        EXPECT_EQ(c.status, branding_renameTables(c.rules, L"Roads"));
        EXPECT_EQ(c.after, brandText());
        const std::string log = logText();
        // An empty logLine is found in any text, even an empty one. The two cases that use it rest
        // on the status, the brand and the search for 'Rebranded'.
        EXPECT_NE(std::string::npos, log.find(c.logLine)) << log;
        // The table list is what follows the last bar: 'Main|Roads|-|HIGHWAYS, SIGNS' gives
        // 'HIGHWAYS, SIGNS', and the log has to name exactly these tables.
        if (c.status == QX_SUCCESS)
            EXPECT_NE(std::string::npos,
                      log.find("' with standard: 'Main', discipline: 'Roads', tables: '" +
                               hostTesting::toUtf8(c.after.substr(c.after.rfind(L'|') + 1)) + "'.\n"))
                << log;
        else
            EXPECT_EQ(std::string::npos, log.find("Rebranded")) << log;
    }
}

// At level 1 the log holds each search and each finished rewrite. Why a rule did not match and how
// the table list changed are left to level 2, which the fixture sets for the other tests.
TEST_F(BrandRename, TheLogKeepsTheDetailToTheDebugLevel)
{
    brand(L"Old", L"Roads", nullptr, L"ROADS,SIGNS");
    gSettings.log.iDebugLevel = 1;
    // This rule fails for its standard and the next one succeeds, so the one log shows both
    // outcomes at the same level.
    EXPECT_EQ(QX_ERROR, branding_renameTables(L"OldStd.*.*:X", L"Roads"));
    EXPECT_EQ(QX_SUCCESS, branding_renameTables(L"ROADS:HIGHWAYS", L"Roads"));
    const std::string log = logText();
    // A right side with just a table is logged with its standard and discipline empty, hence
    // '..X'.
    EXPECT_NE(std::string::npos, log.find("> Search for 'OldStd.*.*' and replace with '..X'.\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("not for standard")) << log;
    EXPECT_EQ(std::string::npos, log.find("Remove table")) << log;
    EXPECT_NE(std::string::npos, log.find("> Rebranded model: '")) << log;
}

// The rule *:* fits every brand and succeeds in the table above, so each refusal here comes from
// the condition that its case takes away.
TEST_F(BrandRename, NothingIsRewrittenWithoutBothRightsALoginOrABrand)
{
    const struct
    {
        const char* name;
        UInt32      rights;
        bool        loggedIn;
        bool        branded;
    } cases[] = {
        {"brand right only", USERS_RIGHT_Brand, true, true},
        {"modify-branding right only", USERS_RIGHT_ModifyBranding, true, true},
        {"nobody logged in", USERS_RIGHT_Brand | USERS_RIGHT_ModifyBranding, false, true},
        {"no brand", USERS_RIGHT_Brand | USERS_RIGHT_ModifyBranding, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        dgnData_deleteAllDisciplineDataInDGN();
        if (c.branded)
            brand(L"Old", L"Roads", nullptr, L"ROADS,SIGNS");
        gSettings.currentUser.iRights = c.rights;
        gSettings.login.bDisciplineLoggedIn = c.loggedIn;
        EXPECT_EQ(QX_ERROR, branding_renameTables(L"*:*", L"Roads"));
        EXPECT_EQ(c.branded ? L"Old|Roads|-|ROADS,SIGNS" : L"none", brandText());
        // The next case stores its brand under a normal login, so the flag is put back at the end
        // of each round.
        gSettings.login.bDisciplineLoggedIn = true;
    }
    // Even at debug level 2 there is no log file: the conditions are tested before anything is
    // written.
    EXPECT_FALSE(fs::exists(logPath()));
}

// a host application that refuses the next new elements
int refusedAppends = 0;
// Other actions pass without being counted. Each refused append uses up one refusal, so with the
// counter at 1 the first new element is turned away and later ones are accepted.
int refuseNewElements(int action, DgnModelRefP, UInt32, MSElementDescr*, MSElementDescr*, MSElementDescr**)
{
    if (action != ELMDSCR_TO_FILE_APPEND || refusedAppends == 0)
        return ELMDSCR_TO_FILE_PROCEED;
    --refusedAppends;
    return ELMDSCR_TO_FILE_CANCEL;
}

// The rewrite fails while storing the new brand, after the rule has matched. Both with and without
// an undo group of the caller, the model has to end up with the old brand whole and the log must
// not claim a rewrite.
TEST_F(BrandRename, AStoreThatFailsKeepsTheOldBrand)
{
    // inside a caller's open undo group the rewrite cannot be undone yet
    for (bool callersGroup : {false, true})
    {
        SCOPED_TRACE(callersGroup);
        dgnData_deleteAllDisciplineDataInDGN();
        brand(L"Old", L"Roads", nullptr, L"ROADS,SIGNS");
        MdlDescP refuser = hostTesting::attachApplication(L"REFUSER", nullptr);
        SystemCallback::SetElmDscrToFileFunction(refuseNewElements);
        refusedAppends = 1;
        if (callersGroup)
            mdlUndo_startGroup();
        // The status is kept and checked only after the undo group is closed and the extra
        // application is gone, so the checks run in the normal state.
        const int status = branding_renameTables(L"ROADS:HIGHWAYS", L"Roads");
        if (callersGroup)
            mdlUndo_endGroup();
        // Unloaded in each round, as the next one attaches it afresh; the fixture's own
        // application then has to be made current again by hand.
        hostTesting::unloadApplication(refuser, 0);
        hostTesting::setCurrentApplication(app());
        EXPECT_EQ(QX_ERROR, status);
        EXPECT_EQ(L"Old|Roads|-|ROADS,SIGNS", brandText());
        EXPECT_EQ(std::string::npos, logText().find("Rebranded"));
    }
}

// The brand names the missing standard 'Old', which would be reported if the load looked at it
// first. The rule turns it into a brand of Main, so the load finds everything and shows the
// rewrite in the model.
TEST_F(BrandRename, LoadingAppliesTheConfiguredRulesFirst)
{
    readConfig({{L"_QUILLMARSH_BRANDING_RENAME_TABLES", L"Old.*.ROADS:HIGHWAYS"}});
    brand(L"Old", L"Roads", nullptr, L"ROADS,SIGNS");
    const Outcome out = load();
    EXPECT_EQ(QX_SUCCESS, out.status);
    EXPECT_FALSE(out.notAvailable);   // the rewritten brand names the logged-in standard
    EXPECT_EQ(L"Main|Roads|-|HIGHWAYS, SIGNS", brandText());
}

} // namespace ftmtest
