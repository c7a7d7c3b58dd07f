// Disciplines of a standard: the names that may become folders, the list of native folders
// and File DSNs every discipline combo shows, and loading a discipline with its lock and its
// configuration file.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "comConfig.h"
#include "disciplineFile.h"
#include "disciplines.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxDialogMsgBox.h"
#include "qxList.h"
#include "standard.h"
#include "users.h"

namespace disciplinestest {

namespace fs = std::filesystem;

// a path as the host reads it: either separator, doubled ones as one
std::wstring slashed(std::wstring path)
{
    // Backslashes are replaced before normalising because lexically_normal merges only what the
    // platform counts as separators, and on POSIX a backslash is an ordinary character.
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    // Normalising keeps a trailing separator, so an expected folder has to end in one exactly when
    // the tested code's result does.
    return fs::path(path).lexically_normal().wstring();
}

// An undefined variable gives a marker text, which keeps it apart from one that is defined as
// empty.
std::wstring cfgVar(const wchar_t* name)
{
    WString value;
    return mdlSystem_getCfgVar(&value, name) == SUCCESS ? std::wstring(value) : L"<undefined>";
}

// one row of the list model: name, storage type text and the name's icon
struct Row
{
    std::wstring name, type;
    Int32        icon;
    // The defaulted comparison covers all three fields, so comparing two vectors of rows also
    // checks icons, row count and order.
    bool operator==(const Row&) const = default;
};

// server/Standards/Main/Disciplines holding the folders a test makes, and a DSN folder
class Disciplines : public ::testing::Test
{
protected:
    // The paths are initialised in declaration order, each from the one before it, so temp must
    // stay first and server ahead of disciplines.
    qmtest::TempFolder         temp;
    fs::path                   server = temp / "server";
    fs::path                   disciplines = server / "Standards" / "Main" / "Disciplines";
    fs::path                   dsn = temp / "dsn";
    // These copies are taken when the fixture is constructed, before SetUp overwrites the global
    // settings, and TearDown writes them back.
    DICTIONARY_SETTINGS_LOGIN  savedLogin = gSettings.login;
    UserProfile                savedUser = gSettings.currentUser;
    bool                       savedGraphics = gSettings.graphicsMode;
    // Tests pass its address to disciplines_buildListModel, often several times in a row, and
    // TearDown destroys whatever the last call left here.
    ListModel*                 model = nullptr;
    static inline MdlDescP     app = nullptr;

    static void SetUpTestSuite()
    {
        // The table is static because its address is handed to the application, which outlives
        // this function.
        static const MdlResourceTable resources = {QXLIB_DIALOG_msgBoxResources, QXLIB_DIALOG_msgBoxResourceCount};
        // The application is attached once per process: the static pointer survives from test to
        // test, and also when the suite is repeated in one run.
        if (!app)
            app = hostTesting::attachApplication(L"DISCIPLINESTEST", &resources);
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        fs::create_directories(disciplines);
        fs::create_directories(dsn);
        // The order matters: old variables go first, then the server, standard and log folders are
        // defined, and only then does readConfig copy the variables into gSettings.
        hostTesting::resetCfgVars();
        // The value ends in a slash because other values append to it directly, as
        // "$(QUILLMARSH_SERVER_DIR)Mine" does in a later test.
        hostTesting::defineCfgVar(L"QUILLMARSH_SERVER_DIR", (server.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
        hostTesting::defineCfgVar(L"QUILLMARSH_STANDARD_NAME", L"Main", CFGVAR_LEVEL_Application);
        hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", (temp / "log").wstring().c_str(), CFGVAR_LEVEL_User);
        readConfig();
        // Login and user start zeroed, so a test sets just the fields it depends on, and no rights
        // bit is on by accident.
        gSettings.login = DICTIONARY_SETTINGS_LOGIN{};
        gSettings.currentUser = UserProfile{};
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
    }
    void TearDown() override
    {
        mdlListModel_destroy(model, true);
        // The variables are freed while gSettings.config still holds them; zeroing the structure
        // first would lose what there is to free.
        comConfig_freeVariables(&gSettings);
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};
        gSettings.login = savedLogin;
        gSettings.currentUser = savedUser;
        gSettings.graphicsMode = savedGraphics;
        gSettings.disciplineCfgFileA[0] = 0;
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        hostTesting::resetCfgVars();
    }
    // Tests call this again after defining variables, since gSettings keeps the values of the last
    // read and does not follow a later definition by itself. Without arguments it only reads
    // again.
    static void readConfig(const std::vector<std::pair<const wchar_t*, std::wstring>>& defines = {})
    {
        for (const auto& [name, value] : defines)
            hostTesting::defineCfgVar(name, value.c_str(), CFGVAR_LEVEL_User);
        // Freeing, zeroing and reading in this order leaves no value of an earlier read behind in
        // the structure.
        comConfig_freeVariables(&gSettings);
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};
        comConfig_getVariables(&gSettings);
    }
    // name.cfg in the disciplines folder as the settings hold it
    static std::wstring cfgPath(const wchar_t* name)
    {
        // The folder comes from the settings and not from the fixture's path, because messages are
        // compared character by character and must have the same spelling and separators. Nothing
        // is put between folder and name, so the setting has to end in a separator.
        return std::wstring(gSettings.config.cDisciplinesDirW) + name + L".cfg";
    }
    std::string folderA() const { return disciplines.string() + "/"; }

    std::vector<Row> rows() const
    {
        // A null model gives no rows, so a test can compare against an empty list without checking
        // the pointer first.
        std::vector<Row> out;
        for (int i = 0; model && i < mdlListModel_getRowCount(model); ++i)
        {
            ListRow*  row = mdlListModel_getRowAtIndex(model, i);
            ListCell* name = mdlListRow_getCellAtIndex(row, 0);
            UInt32    iconType = 0;
            Int32     icon = 0;
            mdlListCell_getIcon(name, &iconType, &icon);
            // A non-fatal check is needed here: the ASSERT macros return without a value and do
            // not compile in a function that returns one.
            EXPECT_EQ(RTYPE_Icon, iconType);
            const MSWChar* type = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(row, 1));
            // A type cell without text is stored as empty, because building a wstring from a null
            // pointer is undefined.
            out.push_back({mdlListCell_getDisplayText(name), type ? type : L"", icon});
        }
        return out;
    }
};

const Row native(const wchar_t* name) { return {name, L"Native", DISCIPLINES_ICON_NATIVE}; }
const Row database(const wchar_t* name) { return {name, L"Database", DISCIPLINES_ICON_DATABASE}; }

// Each case builds its folders and File DSNs on disk, then checks the rows, the active name
// written back and its storage type, 1 for native and 0 for a File DSN.
TEST_F(Disciplines, ListNativeFoldersThenFileDsnsAndFindTheActiveOne)
{
    // activeIn is what the name buffer holds before the call and activeOut what it holds after. A
    // name that is found keeps the caller's spelling: "roads" stays "roads" although the row says
    // Roads. An empty name is replaced, and with Rail as folder and Alpha and Beta as File DSNs it
    // becomes Alpha, so a File DSN comes before a native folder there. The lock "Roads, Rail"
    // drops Sea and Harbour, and the blank after its comma does not count.
    struct Case
    {
        const char*               name;
        std::vector<const char*>  folders, dsns;
        const char*               locked;
        const char*               activeIn;
        std::vector<Row>          rows;
        const char*               activeOut;
        int                       type;
    } cases[] = {
        {"one native folder becomes the active one", {"Roads"}, {}, "", "Other", {native(L"Roads")}, "Roads", 1},
        {"the active name is found whatever its case", {"Rail", "Roads"}, {}, "", "roads",
         {native(L"Rail"), native(L"Roads")}, "roads", 1},
        {"an empty active name takes the first File DSN", {"Rail"}, {"Alpha", "Beta"}, "", "",
         {native(L"Rail"), database(L"Alpha"), database(L"Beta")}, "Alpha", 0},
        {"a File DSN that is the active one", {"Roads"}, {"Harbour"}, "", "harbour",
         {native(L"Roads"), database(L"Harbour")}, "harbour", 0},
        {"a folder and a File DSN of one name: the folder wins", {"Roads"}, {"Roads"}, "", "Roads",
         {native(L"Roads"), database(L"Roads")}, "Roads", 1},
        {"a lock keeps its members only", {"Rail", "Roads", "Sea"}, {"Harbour", "Rail"}, "Roads, Rail", "Rail",
         {native(L"Rail"), native(L"Roads"), database(L"Rail")}, "Rail", 1},
        {"no sub-folder with a lock: one row holds the list", {}, {}, "Roads,Rail", "", {native(L"Roads,Rail")},
         "Roads,Rail", 1},
        {"no folder and no File DSN", {}, {}, "", "Roads", {}, "Roads", -5},
        // a dot is part of a folder's name: "Roads.2024" is not the discipline Roads
        {"folders by their whole names", {"Roads", "Roads.2024"}, {}, "", "Roads.2024",
         {native(L"Roads"), native(L"Roads.2024")}, "Roads.2024", 1},
        {"an install's scratch folders are no disciplines",
         {"Roads", "~Roads.unpacking", "~Roads.replaced.7", "~0123abcd.new", "~0123abcd.old", "~Notes"}, {}, "",
         "Roads", {native(L"Roads"), native(L"~Notes")}, "Roads", 1},
        {"nothing but scratch folders with a lock: the list's row", {"~Roads.unpacking"}, {}, "Roads", "",
         {native(L"Roads")}, "Roads", 1},
    };
    // The model is not destroyed between cases, so each call after the first receives the model of
    // the case before and has to replace its rows.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both folders are emptied first, otherwise the folders and File DSNs of the previous case
        // would show up as extra rows.
        fs::remove_all(disciplines);
        fs::remove_all(dsn);
        fs::create_directories(disciplines);
        fs::create_directories(dsn);
        for (const char* folder : c.folders)
            fs::create_directories(disciplines / folder);
        for (const char* file : c.dsns)
            std::ofstream(dsn / (std::string(file) + ".dsn")) << "[ODBC]\n";
        // neither a deleted File DSN nor another file is a discipline
        std::ofstream(dsn / "Old.renamed") << "[ODBC]\n";
        std::ofstream(dsn / "notes.txt") << "notes\n";

        // The buffer goes in with the wanted name and comes back with the chosen one, so it needs
        // room for a name longer than the one passed.
        char active[256] = {};
        std::strcpy(active, c.activeIn);
        // The value is neither 0 nor 1, so a storage type that was really found can be told apart;
        // the case without any row expects -5 after the call too.
        int type = -5;
        // Here the DSN folder ends in a slash, while the next test passes it without one; both
        // forms must find the files.
        const std::wstring dsnPath = dsn.wstring() + L"/";
        EXPECT_EQ(0, disciplines_buildListModel(&model, folderA().c_str(), c.locked, active, &type,
                                                DISCIPLINES_NO_DISCIPLINE_A, dsnPath.c_str()));
        EXPECT_EQ(c.rows, rows());
        EXPECT_STREQ(c.activeOut, active);
        EXPECT_EQ(c.type, type);
        // The type is also read back from the row alone, by its index, and must agree with the
        // text in the type column.
        for (int i = 0; i < int(c.rows.size()); ++i)
            EXPECT_EQ(c.rows[i].type == L"Native" ? 1 : 0, disciplines_getStorageTypeFromListModelRow(model, i));
    }
}

TEST_F(Disciplines, StorageKindsSwitchedOff)
{
    // One folder and one File DSN exist throughout, so a row that is absent below was left out
    // because of a switch or an empty path, not because there was nothing to find.
    fs::create_directories(disciplines / "Roads");
    std::ofstream(dsn / "Harbour.dsn") << "[ODBC]\n";
    const std::wstring dsnPath = dsn.wstring();
    char active[256] = "";

    gSettings.config.bDisciplinesEnabled = 0;
    EXPECT_EQ(0, disciplines_buildListModel(&model, folderA().c_str(), "", active, nullptr, nullptr, dsnPath.c_str()));
    EXPECT_EQ(std::vector<Row>{database(L"Harbour")}, rows());
    // no disciplines folder: no native rows, not the working folder's sub-folders
    gSettings.config.bDisciplinesEnabled = 1;
    // The working folder is moved to where Roads is a sub-folder: if an empty path were taken as
    // the working folder, Roads would appear as a native row. The status is kept and the old
    // folder restored before anything is checked.
    const fs::path here = fs::current_path();
    fs::current_path(disciplines);
    const int status = disciplines_buildListModel(&model, "", "", active, nullptr, nullptr, dsnPath.c_str());
    fs::current_path(here);
    EXPECT_EQ(0, status);
    EXPECT_EQ(std::vector<Row>{database(L"Harbour")}, rows());

    gSettings.config.bDisciplinesEnabled = 1;
    gSettings.config.bDatabasesEnabled = 0;
    EXPECT_EQ(0, disciplines_buildListModel(&model, folderA().c_str(), "", active, nullptr, nullptr, dsnPath.c_str()));
    EXPECT_EQ(std::vector<Row>{native(L"Roads")}, rows());
    // One enabled kind is enough to build a list, so none of the calls up to here may have shown a
    // message.
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    gSettings.config.bDisciplinesEnabled = 0;
    // With both kinds off the call fails, and the model left by the previous call must be gone:
    // the pointer is expected to be null, not stale.
    EXPECT_EQ(32768,
              disciplines_buildListModel(&model, folderA().c_str(), "", active, nullptr, nullptr, dsnPath.c_str()));
    EXPECT_EQ(nullptr, model);
    // This has to be fatal, because the next line takes the first box and would read past the end
    // of an empty list.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const auto& box = hostTesting::messageBoxes()[0];
    // The load test expects the same id for a different message, so the id alone does not identify
    // this one and the text is compared as well.
    EXPECT_EQ(-119, box.id);
    EXPECT_EQ(4, box.icon);
    EXPECT_EQ(L"Both disciplines and databases have been disabled in the active configuration. At least one of the "
              L"following variables should be set to '1':\n_QUILLMARSH_DISCIPLINES_ENABLED\n"
              L"_QUILLMARSH_DATABASES_ENABLED\n\nPlease check your global configuration file and restart MicroStion.",
              box.text);
}

TEST_F(Disciplines, StorageTypeFromItsText)
{
    // Only the exact text "Database" gives 0. Another case, another text, an empty one and null
    // all count as native.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"Database", 0}, {L"database", 1}, {L"Native", 1}, {L"", 1}, {nullptr, 1},
    };
    for (const auto& [text, type] : cases)
        EXPECT_EQ(type, disciplines_getStorageTypeFromName(text)) << (text ? text : L"null");
    EXPECT_EQ(-1, disciplines_getStorageTypeFromListModelRow(nullptr, 0));
    // The model has two columns and one row whose cells were given no text, so index 0 tests a
    // missing text and index 1 a row past the end. Both give -1, unlike the text function, which
    // takes null as native.
    model = mdlListModel_create(2);
    mdlListModel_addRow(model, mdlListRow_create(model));
    EXPECT_EQ(-1, disciplines_getStorageTypeFromListModelRow(model, 0));   // a cell without text
    EXPECT_EQ(-1, disciplines_getStorageTypeFromListModelRow(model, 1));
}

// A name that would leave the folder it is joined to names no folder, though ".." and a
// sub-folder "a/b" both exist here.
TEST_F(Disciplines, NamesThatCannotBeOneFolderNameNoFolder)
{
    // The nested folders really exist under both roots, so a lookup that merely joined "a/b" to
    // its root would succeed. A refusal therefore comes from the name and not from a missing
    // folder.
    fs::create_directories(disciplines / "a" / "b");
    fs::create_directories(disciplines / "Roads 2.0");
    fs::create_directories(server / "Standards" / "a" / "b");
    // standard_dirExists is tested against this root, so it is pointed at the folder that holds
    // Main and a/b.
    std::wcscpy(gSettings.config.cStandardsDirW, (server / "Standards").wstring().c_str());
    // Device names count up to the first dot, whatever their case and with blanks before the dot:
    // "con.txt" and "AUX .dgn" are refused. Only the whole stem counts, so "COM10.xml", "CONSOLE"
    // and "NULL.xml" are allowed. A dot inside or in front is fine, one at the end is not.
    const struct
    {
        const wchar_t* name;
        bool           safe;
    } cases[] = {
        {L"Roads 2.0", true}, {L"Caf\u00e9", true}, {L"", false},     {L".", false},      {L"..", false},
        {L"a/b", false},      {L"a\\b", false},     {L"a:b", false},  {L"tab\there", false}, {L"what?", false},
        {L"a*", false},       {nullptr, false},
        // Windows takes these as another name or as a device
        {L"roadlines.xml.", false}, {L"roadlines.xml ", false}, {L"NUL", false}, {L"con.txt", false},
        {L"COM1.xml", false}, {L"lpt9", false}, {L"AUX .dgn", false}, {L"COM10.xml", true}, {L"CONSOLE", true},
        {L"NULL.xml", true}, {L"a.b.c", true}, {L".hidden", true},
    };
    for (const auto& c : cases)
    {
        // PrintToString makes the tab and the non-ASCII letter readable in a failure message, and
        // null is handled apart because no wstring can be built from it.
        SCOPED_TRACE(c.name ? testing::PrintToString(std::wstring(c.name)) : "null");
        EXPECT_EQ(c.safe, disciplines_isSafeName(c.name));
        // Most of the allowed names have no folder here, so the checks below apply to refused
        // names only.
        if (c.safe)
            continue;
        EXPECT_FALSE(disciplineFile_dirExists(c.name));
        EXPECT_FALSE(standard_dirExists(c.name));
        // The buffer starts with a text, so finding it empty proves that the refusal cleared it
        // and did not just leave it alone.
        wchar_t folder[MAXDIRLENGTH] = L"old";
        EXPECT_EQ(32768, disciplines_getActiveDir(folder, disciplines.wstring().c_str(), c.name));
        EXPECT_STREQ(L"", folder);
    }
    // These confirm that both lookups find a folder that exists, so the refusals above are not
    // simply functions that answer false to everything.
    EXPECT_TRUE(disciplineFile_dirExists(L"Roads 2.0"));
    EXPECT_TRUE(standard_dirExists(L"Main"));

    // the path builders of the logged-in discipline make nothing for such a name
    std::strcpy(gSettings.login.Discipline, "..");
    wchar_t path[MAXFILELENGTH] = L"old";
    EXPECT_EQ(32768, disciplineFile_buildFileName(path, L"Msg_Inbox_bob", L"message"));
    EXPECT_STREQ(L"", path);
    EXPECT_FALSE(disciplineFile_find(L"Main", nullptr));
    std::strcpy(gSettings.dialog.report.cDatabaseNameA, "../..");
    EXPECT_EQ(32768, disciplineFile_buildReportFileName(path, L"Report_1", L"xml", false));
    EXPECT_STREQ(L"", path);
    // TearDown restores the login and the user but not gSettings.dialog, so the report's name is
    // cleared here before another test sees it.
    gSettings.dialog.report.cDatabaseNameA[0] = 0;
}

TEST_F(Disciplines, ActiveDataFolderIsTheConfiguredOneOrTheJoinedName)
{
    wchar_t folder[MAXDIRLENGTH] = {};
    EXPECT_EQ(32768, disciplines_getActiveDir(nullptr, L"S", L"D"));
    EXPECT_EQ(0, disciplines_getActiveDir(folder, L"C:\\Standards", L"Roads"));
    EXPECT_STREQ(L"C:\\Standards\\Roads", folder);
    // A base that already ends in a backslash must not get a second one, so both spellings give
    // the same folder.
    EXPECT_EQ(0, disciplines_getActiveDir(folder, L"C:\\Standards\\", L"Roads"));
    EXPECT_STREQ(L"C:\\Standards\\Roads", folder);
    // Once this variable is defined its value is returned as it stands, trailing backslash
    // included, and neither the standard's folder nor the discipline name takes part. The check is
    // fatal because the next two depend on the definition.
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(DISCIPLINES_DICT_DIR_VAR, L"D:\\Dicts\\", CFGVAR_LEVEL_User));
    EXPECT_EQ(0, disciplines_getActiveDir(folder, L"C:\\Standards", L"Roads"));
    EXPECT_STREQ(L"D:\\Dicts\\", folder);
}

// A joined folder out cannot hold is refused with out empty: a cut folder names another
// discipline's folder or none.
TEST_F(Disciplines, AJoinedFolderLongerThanItsBufferIsRefused)
{
    // The base is MAXDIRLENGTH - 17 characters long: three for the drive and the rest filler. With
    // a separator and a name of 15 the path has MAXDIRLENGTH - 1 characters and just fits with its
    // terminator; a name of 16 is one too many.
    const std::wstring base = L"C:\\" + std::wstring(MAXDIRLENGTH - 20, L's');
    const struct
    {
        size_t name;   // the discipline name's length
        int    status;
    } cases[] = {{MAXDIRLENGTH - 2 - base.size(), 0}, {MAXDIRLENGTH - 1 - base.size(), 32768}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::wstring name(c.name, L'R');
        // The buffer is one element longer than the function may use, and that last element must
        // still be L'x' afterwards, which shows that nothing was written past the limit.
        wchar_t folder[MAXDIRLENGTH + 1];
        std::wmemset(folder, L'x', MAXDIRLENGTH + 1);
        EXPECT_EQ(c.status, disciplines_getActiveDir(folder, base.c_str(), name.c_str()));
        EXPECT_EQ(c.status == 0 ? base + L"\\" + name : std::wstring(), std::wstring(folder));
        EXPECT_EQ(L'x', folder[MAXDIRLENGTH]);
    }
}

TEST_F(Disciplines, BrowsingFolderFromTheVariableOrTheEditedUsersStandard)
{
    wchar_t folder[MAXDIRLENGTH] = {};
    mdlSystem_deleteCfgVar(L"_QUILLMARSH_DISCIPLINES_DIR");   // the start-up defines its default
    // The standard comes from the user being edited, not from the configured name Main, so the
    // expected path contains Acme.
    std::strcpy(gSettings.login.editUser.cStandardsA, "Acme");
    EXPECT_EQ(0, disciplines_getDefaultDir(folder));
    EXPECT_EQ((server / "Standards" / "Acme" / "Disciplines").wstring() + L"/",
              slashed(folder));

    // The standard's name becomes a folder in the path, so a name that would climb out is refused,
    // and the Acme path from the call before must be cleared.
    std::strcpy(gSettings.login.editUser.cStandardsA, "..");
    EXPECT_EQ(32768, disciplines_getDefaultDir(folder));
    EXPECT_STREQ(L"", folder);

    // The value has quotes around it and another variable inside; the result must have lost the
    // quotes and have the server folder put in. The edited user's standard is still ".." here, so
    // success also shows that a defined variable makes the standard irrelevant.
    hostTesting::defineCfgVar(L"_QUILLMARSH_DISCIPLINES_DIR", L"\"$(QUILLMARSH_SERVER_DIR)Mine\"", CFGVAR_LEVEL_User);
    EXPECT_EQ(0, disciplines_getDefaultDir(folder));
    EXPECT_EQ((server / "Mine").wstring(), slashed(folder));
    EXPECT_EQ(32768, disciplines_getDefaultDir(nullptr));
    gSettings.login.editUser = UserProfile{};
}

TEST_F(Disciplines, ReportFilesInTheReportingDisciplineOrTheTemporaryFolder)
{
    // SetUp has already read the configuration, so the new folders reach gSettings only through
    // the readConfig call below.
    hostTesting::defineCfgVar(L"_QUILLMARSH_REPORT_DISCIPLINES_DIR", (temp / "reports").wstring().c_str(),
                              CFGVAR_LEVEL_User);
    hostTesting::defineCfgVar(L"TEMP", (temp / "tmp").wstring().c_str(), CFGVAR_LEVEL_User);
    readConfig();
    std::strcpy(gSettings.dialog.report.cDatabaseNameA, "Audit");
    wchar_t path[MAXFILELENGTH] = {};
    EXPECT_EQ(0, disciplineFile_buildReportFileName(path, L"Report_7", L"xml", false));
    EXPECT_EQ((temp / "reports" / "Audit" / "Report_7.xml").wstring(), fs::path(path).lexically_normal().wstring());
    EXPECT_EQ(32768, disciplineFile_buildReportFileName(path, nullptr, L"xml", false));
    // The last argument chooses the root: false gives the reporting disciplines folder, true the
    // temporary one. The report's discipline name is a folder in both.
    EXPECT_EQ(0, disciplineFile_buildReportFileName(path, L"Report_7", L"xml", true));
    const std::wstring temporary = slashed(path);
    // Only the end of the temporary path is compared, so the test does not depend on which folder
    // the temporary root turns out to be.
    const std::wstring tail = L"/Olvenna Software/Reports/Audit/Report_7.xml";
    // Without this fatal check a shorter path would make the unsigned subtraction below wrap
    // around, and substr would throw.
    ASSERT_GT(temporary.size(), tail.size());
    EXPECT_EQ(tail, temporary.substr(temporary.size() - tail.size()));
    gSettings.dialog.report.cDatabaseNameA[0] = 0;
}

TEST_F(Disciplines, ListEntriesMatchTheirNameExactly)
{
    QXLIB_LINKEDLISTNODE* names = qxList_create(16, 0, 0, 0);
    // One buffer serves both insertions, so the test relies on the list keeping its own copy:
    // "Roads" must still be found after the buffer has been overwritten.
    char entry[16] = "Roads";
    qxList_insertAfterMemberIndex(names, -1, 1, entry);
    std::strcpy(entry, "Caf\xe9");   // Windows-1252
    qxList_insertAfterMemberIndex(names, -1, 1, entry);
    EXPECT_TRUE(disciplineFile_getUnique("Roads", names));
    EXPECT_TRUE(disciplineFile_getUnique("Caf\xe9", names));
    // The narrow name is Windows-1252 and the other one wide, so byte 0xE9 has to be converted to
    // U+00E9 before they are compared.
    EXPECT_TRUE(disciplineFile_matchName("Caf\xe9", L"Caf\u00e9"));
    // Case counts here, unlike in the lock and in the search for the active discipline, where
    // "roads" finds Roads.
    EXPECT_FALSE(disciplineFile_getUnique("roads", names));
    EXPECT_FALSE(disciplineFile_getUnique("Rail", names));
    EXPECT_FALSE(disciplineFile_getUnique(nullptr, names));
    EXPECT_FALSE(disciplineFile_getUnique("Roads", nullptr));
    qxList_destroy(&names);
}

TEST_F(Disciplines, LoadingChecksTheLockAndReadsTheConfigurationFile)
{
    // The three disciplines differ in their configuration file: Roads has none, Rail a valid one
    // and Sea one that cannot be parsed.
    for (const char* name : {"Roads", "Rail", "Sea"})
        fs::create_directories(disciplines / name);
    std::ofstream(disciplines / "Rail.cfg") << "_QUILLMARSH_WILDCARD_TYPE = 1\n";
    std::ofstream(disciplines / "Sea.cfg") << "this is not a definition\n";
    // The profile starts zeroed, so the lock is the only right this user has.
    UserProfile locked{};
    locked.iRights = USERS_RIGHT_LockDisciplines;
    std::strcpy(locked.cDisciplinesA, "Roads,Rail");
    UserProfile free{};
    std::strcpy(free.cDisciplinesA, "Roads");   // no lock bit: the list means nothing

    const std::wstring notAllowed = L"ERROR: The discipline 'Sea' is not available for the current user.\n\n"
                                    L"The allowed disciplines are: 'Roads,Rail'";
    const std::wstring badCfg = L"WARNING: Error parsing Discipline file:\n '" + cfgPath(L"Sea") +
                                L"'\n\nPlease check the syntax of the file to ensure that there are no formatting "
                                L"errors.\n\nUsing default settings.";
    // A refused load must leave the current discipline at "Before", while a successful one stores
    // the name as the caller wrote it, "roads" included. A broken configuration file is only a
    // warning: Sea still loads with status 0 and default settings.
    struct Case
    {
        const char*    name;
        const wchar_t* discipline;
        UserProfile*   user;
        int            status;
        std::wstring   current;   // QUILLMARSH_CURRENT_DISCIPLINE after
        int            boxId;
        std::wstring   box;
        int            wildcard;
    } cases[] = {
        {"no discipline", DISCIPLINES_NO_DISCIPLINE, &free, 32768, L"Before", 0, L"", 0},
        {"outside the lock", L"Sea", &locked, 32768, L"Before", -97, notAllowed, 0},
        {"a name that is not one folder", L"..", &free, 32768, L"Before", 0, L"", 0},
        {"inside the lock, with a configuration file", L"Rail", &locked, 0, L"Rail", 0, L"", 1},
        {"lock members compared without case", L"roads", &locked, 0, L"roads", 0, L"", 0},
        {"without the lock bit", L"Sea", &free, 0, L"Sea", -119, badCfg, 0},
        {"no user", L"Roads", nullptr, 32768, L"Before", 0, L"", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Rail.cfg sets this variable to 1, so every case first defines it as 0 and reads it in. A
        // 1 afterwards then comes from the load, and the case after Rail is not affected by it.
        hostTesting::defineCfgVar(L"_QUILLMARSH_WILDCARD_TYPE", L"0", CFGVAR_LEVEL_Application);
        readConfig();
        // Cleared after the configuration is read, so the boxes counted below are those of the
        // load alone.
        hostTesting::clearMessageBoxes();
        hostTesting::defineCfgVar(DISCIPLINES_CURRENT_VAR, L"Before", CFGVAR_LEVEL_User);
        EXPECT_EQ(c.status, disciplines_load(c.discipline, c.user));
        EXPECT_EQ(c.current, cfgVar(DISCIPLINES_CURRENT_VAR));
        const auto& boxes = hostTesting::messageBoxes();
        // The count is checked fatally because the first box is read next.
        ASSERT_EQ(c.box.empty() ? 0u : 1u, boxes.size());
        if (!c.box.empty())
        {
            EXPECT_EQ(c.boxId, boxes[0].id);
            EXPECT_EQ(c.box, boxes[0].text);
            EXPECT_EQ(3, boxes[0].icon);
        }
        EXPECT_EQ(c.wildcard, gSettings.config.iWildcardType);
    }
    // The last successful load was Sea; the case without a user comes after it and is refused, so
    // the path must survive a refusal. Reordering the cases changes what is expected here. The
    // narrow path is widened byte by byte, which is right for ASCII paths.
    EXPECT_EQ(cfgPath(L"Sea"), std::wstring(gSettings.disciplineCfgFileA, gSettings.disciplineCfgFileA +
                                                                          std::strlen(gSettings.disciplineCfgFileA)));
}

// The weightings follow every load, also of a discipline without a configuration file.
TEST_F(Disciplines, LoadingReadsTheWeightingsAgain)
{
    fs::create_directories(disciplines / "Roads");
    UserProfile user{};
    // The variable is defined after SetUp has read the configuration, so the settings do not know
    // the 7 yet.
    hostTesting::defineCfgVar(L"_QUILLMARSH_WEIGHTING_COLOUR", L"7", CFGVAR_LEVEL_User);
    // Zeroing all weightings makes sure that the 7 checked below was read by the load and is no
    // leftover.
    std::fill(std::begin(gSettings.config.weighting), std::end(gSettings.config.weighting), 0);
    ASSERT_EQ(0, disciplines_load(L"Roads", &user));
    EXPECT_EQ(7, gSettings.config.weighting[QXWEIGHTING_COLOUR]);
}

// A missing configuration file: only an administrator with the prompt on is offered to
// create one, and only where the administration configuration file exists.
TEST_F(Disciplines, MissingConfigurationFileOffersCreationToAdministrators)
{
    // Roads gets no configuration file and the administration file exists in every case, so
    // rights, prompt switch and graphics mode alone decide whether the question appears.
    fs::create_directories(disciplines / "Roads");
    fs::create_directories(server / "Config");
    std::ofstream(server / "Config" / "Global Configuration.cfg") << "# administration\n";
    const std::wstring folder = disciplines.wstring();
    struct Case
    {
        const char* name;
        UInt32      rights;
        Int32       disabled;
        bool        graphical;
        bool        asked;
    } cases[] = {
        {"a user", USERS_RIGHT_Conform, 0, true, false},
        {"an administrator", USERS_RIGHT_Administrator, 0, true, true},
        {"an administrator who switched the prompt off", USERS_RIGHT_Administrator, 1, true, false},
        {"an administrator in a non-graphical run", USERS_RIGHT_Administrator, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gSettings.currentUser.iRights = c.rights;
        gSettings.dialog.prompts.disabled.iCreateNewDisciplineConfig = c.disabled;
        gSettings.graphicsMode = c.graphical;
        std::wstring title, message;
        int asked = 0;
        // A case that is not asked leaves its scripted step unused; without clearing, that step
        // would answer the next case's dialog and write to variables that no longer exist.
        hostTesting::clearScript();
        // The step runs while the dialog is open, so title and message are copied from the shared
        // dialog state there. Pressing Cancel closes the dialog without creating a file, which
        // leaves the file missing for the cases that follow.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
            ++asked;
            title = QXLIB_DIALOG_msgBoxState.title;
            message = QXLIB_DIALOG_msgBoxState.message;
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxCancel);
        });
        // The status is the same whether the user was asked and cancelled or was not asked at all,
        // so only the counter tells the cases apart.
        EXPECT_EQ(32768, disciplineFile_processCfgFile(folder.c_str(), L"Roads"));
        EXPECT_EQ(c.asked ? 1 : 0, asked);
        if (c.asked)
        {
            EXPECT_EQ(L"Quillmarsh Discipline", title);
            // A position of 0 means that the message begins with this text; what follows it is
            // left open.
            EXPECT_EQ(0u, message.find(L"WARNING: The discipline 'Roads' does not have a configuration file to "
                                       L"load.\n\n"));
        }
    }
    // The last case is not asked either, so its step is still waiting, and it refers to variables
    // that ended with the loop.
    hostTesting::clearScript();
    gSettings.dialog.prompts.disabled.iCreateNewDisciplineConfig = 0;
}

} // namespace disciplinestest
