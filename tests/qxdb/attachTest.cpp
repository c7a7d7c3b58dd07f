// The database layer: attaching by data-source name and through File DSNs found along a
// search path, the Access checks of a File DSN, descriptions and connect-string parameters.
#include <cstdio>
#include <cwctype>
#include <fstream>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include "../db/dbFixture.h"
#include "host/testing.h"
#include "host/testingWin.h"
#include "mainSettings.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxDB.h"
#include "qxTChar.h"
#include "common/qxDBWinHooks.h"
#include "common/tempFolder.h"

namespace {

using namespace qmdb;

const wchar_t* const kAce = L"Microsoft Access Driver (*.mdb, *.accdb)";

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::wstring w(const fs::path& p) { return wide(p.string()); }

std::vector<std::wstring> members(StringListP list)
{
    std::vector<std::wstring> out;
    for (long i = 0; list && i < mdlStringList_size(list); ++i)
    {
        MSWChar* text = nullptr;
        mdlStringList_getMember(&text, nullptr, list, i);
        out.push_back(text ? text : L"");
    }
    return out;
}

class AttachTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        qxDBWin_disconnectDatabase();
        setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
    }

    void TearDown() override
    {
        unsetenv("ODBCINI");
        DbTest::TearDown();
    }

    /* The SQLite driver keeps what it reads from a data source's odbc.ini section for good
       and is unloaded at the disconnect; that is its own business, not a leak of ours. */
    static int attachByName(const wchar_t* name)
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler driverAllocations;
#endif
        return qxDB_attachDatabase(name, nullptr);
    }

    /* The driver's keys as "key=value" lines: the File DSN form or the odbc.ini form. */
    std::string keys(bool odbcIni) const
    {
        if (GetParam() == Driver::SQLite)
            return std::string(odbcIni ? "Driver" : "DRIVER") + "=SQLite3\nDatabase=" + (folder / "test.db").string() + "\n";
        std::string driver = GetParam() == Driver::PgAnsi ? "PostgreSQL ANSI" : "PostgreSQL Unicode";
        auto get = [](const char* name) { return std::string(env(name) ? env(name) : ""); };
        if (odbcIni)
            return "Driver=" + driver + "\nServername=" + get("QM_PG_HOST") + "\nPort=" + get("QM_PG_PORT") +
                   "\nDatabase=" + get("QM_PG_DATABASE") + "\nUsername=" + get("QM_PG_USER") +
                   "\nPassword=" + get("QM_PG_PASSWORD") + "\n";
        return "DRIVER=" + driver + "\nSERVER=" + get("QM_PG_HOST") + "\nPORT=" + get("QM_PG_PORT") +
               "\nDATABASE=" + get("QM_PG_DATABASE") + "\nUID=" + get("QM_PG_USER") + "\nPWD=" + get("QM_PG_PASSWORD") + "\n";
    }

    /* A data-source name of this test alone: the drivers keep what they read for a name
       for good, so a name used again would be answered from another test's settings. */
    static std::wstring dataSource(const wchar_t* stem) { return uniqueName(stem); }
    static std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
    static std::wstring upper(std::wstring text)
    {
        for (wchar_t& c : text)
            c = towupper(c);
        return text;
    }

    static bool sameIgnoringCase(const std::wstring& a, const std::wstring& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                                  [](wchar_t x, wchar_t y) { return towlower(x) == towlower(y); });
    }
};

TEST_P(AttachTest, AttachesADataSourceOfOdbcIniByName)
{
    const std::wstring dsn = dataSource(L"dsn");
    writeFile(folder / "odbc.ini", "[" + narrow(dsn) + "]\n" + keys(true));
    ASSERT_EQ(0, attachByName(dsn.c_str()));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    wchar_t attach[256] = L"";
    EXPECT_EQ(0, qxDB_getActiveFileDSNPath(attach));
    EXPECT_EQ(L"DSN=" + dsn, std::wstring(attach));

    // a rows round trip through the thin wrappers
    std::wstring t = uniqueName(L"rows");
    tables.push_back(t);
    ASSERT_EQ(0, qxDB_processSQL((L"CREATE TABLE " + t + L" (a INTEGER, b VARCHAR(20))").c_str()));
    ASSERT_EQ(0, qxDB_processSQL((L"INSERT INTO " + t + L" VALUES (7, 'x')").c_str()));
    EXPECT_TRUE(qxDB_findTable(t.c_str()));
    UInt16 id = 0;
    ASSERT_EQ(0, qxDB_openCursorWithID(&id, (L"SELECT a, b FROM " + t).c_str()));
    MS_sqldaW row{};
    ASSERT_EQ(0, qxDB_fetchRowByID(&row, id));
    EXPECT_STREQ(L"7", row.value[0]);
    EXPECT_STREQ(L"x", row.value[1]);
    EXPECT_EQ(1, qxDB_fetchRowByID(&row, id));
    EXPECT_EQ(1, qxDB_fetchRowByID(nullptr, id));
    EXPECT_EQ(0, qxDB_freeSQLDADescriptor(&row));
    EXPECT_EQ(0, qxDB_closeCursorByID(id));
    cursorsUsedBefore() = true;
    EXPECT_EQ(32768, qxDB_processSQL(L""));

    // the 8-bit form hands back the active name when it differs from the one given
    char name[256] = "";
    std::snprintf(name, sizeof name, "%s", narrow(dsn).c_str());
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler driverAllocations;
#endif
        ASSERT_EQ(0, qxDB_attachDatabaseA(name, ""));
    }
    EXPECT_EQ("DSN=" + narrow(dsn), std::string(name));
}

// An attach that fails leaves the session it replaced open, so a login that holds it is
// still connected: an unknown name, a File DSN missing from its path, a name that cannot
// be quoted.
TEST_P(AttachTest, AFailedAttachKeepsTheOpenSession)
{
    const std::wstring dsn = dataSource(L"kept");
    writeFile(folder / "odbc.ini", "[" + narrow(dsn) + "]\n" + keys(true));
    ASSERT_EQ(0, attachByName(dsn.c_str()));
    const std::wstring missingPath = w(folder / "dsn") + L"/*.dsn";
    struct Case
    {
        const wchar_t* name;
        const wchar_t* path;
    } cases[] = {{L"qm_nowhere", nullptr}, {L"Plans", missingPath.c_str()}, {L"qm{x}", nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(c.name));
        {
#if defined(__SANITIZE_ADDRESS__)
            __lsan::ScopedDisabler driverAllocations;
#endif
            EXPECT_NE(0, qxDB_attachDatabase(c.name, c.path));
        }
        EXPECT_TRUE(qxDB_isConnected());
        EXPECT_TRUE(qxDB_isDBActive((L"DSN=" + dsn).c_str()));
        wchar_t error[512] = L"";
        EXPECT_TRUE(qxDB_isReadable(error));
    }
}

TEST_P(AttachTest, DescribesTheDatabaseAndATablesColumns)
{
    const std::wstring dsn = dataSource(L"plans");
    writeFile(folder / "odbc.ini", "[" + narrow(dsn) + "]\n" + keys(true));
    ASSERT_EQ(0, attachByName(dsn.c_str()));
    EXPECT_TRUE(qxDB_isDBActive((L"dsn=" + upper(dsn)).c_str()));   // the active name is the whole attach text
    EXPECT_FALSE(qxDB_isDBActive(L"Roads"));
    EXPECT_FALSE(qxDB_isDBActive(L""));

    std::wstring t = uniqueName(L"cols");
    tables.push_back(t);
    ASSERT_EQ(0, qxDB_processSQL((L"CREATE TABLE " + t + L" (alpha INTEGER, beta INTEGER, gam INTEGER)").c_str()));
    StringListP list = nullptr;
    ASSERT_EQ(0, qxDB_describeDatabase(&list));
    bool listed = false;
    for (const std::wstring& n : members(list))
        listed = listed || sameIgnoringCase(n, t);
    EXPECT_TRUE(listed);
    mdlStringList_destroy(list);
    wchar_t error[512] = L"";
    EXPECT_TRUE(qxDB_isReadable(error));

    // a column is listed when its name occurs in the filter text
    StringListP columns = mdlStringList_create(0, 0);
    EXPECT_EQ(0, qxStringList_createFromDBTable(columns, L"ALPHA,gamma", t.c_str()));
    EXPECT_EQ((std::vector<std::wstring>{L"alpha", L"gam"}), members(columns));
    mdlStringList_destroy(columns);

    qxDB_disconnectDatabase();
    EXPECT_FALSE(qxDB_isReadable(error));
    EXPECT_EQ(0u, std::wstring(error).find(L"ERROR: Could not read from the active database.\n"));
    EXPECT_EQ(32768, qxDB_getActiveDatabase(error));
}

TEST_P(AttachTest, DescribesATableWithASpaceInItsOwnQuoting)
{
    // SQLite takes the bracketed name, PostgreSQL the double-quoted one; a quote inside
    // the name is doubled in its quoting
    std::wstring stem = uniqueName(L"a");
    std::wstring name = stem + L" b\"c";
    std::wstring quoted = L"\"" + stem + L" b\"\"c\"";
    const std::wstring dsn = dataSource(L"dsn");
    writeFile(folder / "odbc.ini", "[" + narrow(dsn) + "]\n" + keys(true));
    ASSERT_EQ(0, attachByName(dsn.c_str()));
    tables.push_back(quoted);
    ASSERT_EQ(0, qxDB_processSQL((L"CREATE TABLE " + quoted + L" (x INTEGER)").c_str()));
    MS_sqldaW columns{};
    ASSERT_EQ(0, qxDB_describeTable(&columns, name.c_str()));
    ASSERT_EQ(1, columns.numColumns);
    EXPECT_STREQ(L"x", columns.name[0]);
    qxDB_freeSQLDADescriptor(&columns);

    // a failing description says so in its box and gives the status
    StringListP list = mdlStringList_create(0, 0);
    EXPECT_NE(0, qxStringList_createFromDBTable(list, nullptr, L"no such table"));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(4, hostTesting::messageBoxes()[0].icon);
    EXPECT_NE(std::wstring::npos,
              hostTesting::messageBoxes()[0].text.find(L"ERROR: Retreiving data from table: 'no such table' failed."));
    EXPECT_EQ(0, mdlStringList_size(list));
    mdlStringList_destroy(list);
}

INSTANTIATE_TEST_SUITE_P(Drivers, AttachTest, QM_DB_DRIVERS, driverLabel);

/* "FileDSN=" through the driver manager, which reads the File DSN itself. */
class FileDsnAttachTest : public AttachTest
{
protected:
    std::string fileDsn() const { return fileDsnText(GetParam(), folder / "test.db"); }
};

TEST_P(FileDsnAttachTest, AttachesAFileDSNFoundAlongTheSearchPath)
{
    // the File DSN's folder holds ';', so its path goes between braces
    const std::wstring plans = dataSource(L"Plans");
    fs::path dsn = folder / "dsn;files" / (narrow(plans) + ".dsn");
    writeFile(dsn, fileDsn());
    writeFile(folder / "other" / "Roads.dsn", "[ODBC]\nDRIVER=none\n");
    std::wstring search = L"\"" + w(folder / "other") + L"/*.dsn\";\"" + w(folder / "dsn;files") + L"/*.dsn\"";

    ASSERT_EQ(0, qxDB_attachDatabase(upper(plans).c_str(), search.c_str()));
    wchar_t attach[256] = L"";
    EXPECT_EQ(0, qxDB_getActiveFileDSNPath(attach));
    EXPECT_EQ(L"FileDSN={" + w(dsn) + L"}", std::wstring(attach));
    wchar_t name[256] = L"";
    EXPECT_EQ(0, qxDB_getActiveDatabase(name));
    EXPECT_EQ(plans, std::wstring(name));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    // the connection is live (a name of this process and driver: the server is shared)
    std::wstring probe = L"filedsn_probe_" + std::to_wstring(getpid()) + L"_" + std::to_wstring(int(GetParam()));
    EXPECT_EQ(0, qxDB_processSQL((L"CREATE TABLE " + probe + L" (a INTEGER)").c_str()));
    EXPECT_TRUE(qxDB_findTable(probe.c_str()));
    EXPECT_EQ(0, qxDB_processSQL((L"DROP TABLE " + probe).c_str()));
}

INSTANTIATE_TEST_SUITE_P(Drivers, FileDsnAttachTest, QM_DB_DRIVERS, driverLabel);

/* Attaches without a database server: failures, the search path and the Access checks. */
class AttachFailureTest : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    fs::path           folder = temp.path();

    void SetUp() override
    {
        // the registry store and the File DSN dialog's files live in the test's folder
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
        writeFile(folder / "odbc.ini", "");
        hostTesting::reloadWindowsStores();
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        qxDBWin_disconnectDatabase();
    }

    void TearDown() override
    {
        qxDBWin_disconnectDatabase();
        unsetenv("ODBCINI");
        hostTesting::reloadWindowsStores();
    }

    void installAce()
    {
        ASSERT_TRUE(hostTesting::setRegistryString(HKEY_LOCAL_MACHINE,
                                                   L"SOFTWARE\\ODBC\\ODBCINST.INI\\Microsoft Access Driver (*.mdb, *.accdb)",
                                                   L"Driver", L"ACEODBC.DLL"));
    }

    std::wstring search() const { return w(folder / "dsn") + L"/*.dsn"; }

    static const std::vector<hostTesting::MessageBoxRecord>& boxes() { return hostTesting::messageBoxes(); }
};

TEST_F(AttachFailureTest, FailingAttachesShowTheAttachBox)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* text;
        bool odbcError;   // the driver manager refused: a negative status, no server text
    } cases[] = {
        {L"qm_nowhere", L"ERROR: Couldn't attach to database:\n'qm_nowhere'.", true},
        {L"qm{x}", L"ERROR: Couldn't attach to database:\n'qm{x}'.", false},   // cannot be quoted
        {nullptr, L"ERROR: Couldn't attach to database - no database name has been defined.", false},
    };
    for (const Case& c : cases)
    {
        hostTesting::clearMessageBoxes();
        int status = qxDB_attachDatabase(c.name, nullptr);
        if (c.odbcError)
            EXPECT_LT(status, 0);
        else
            EXPECT_EQ(32768, status);
        EXPECT_FALSE(qxDB_isConnected());
        ASSERT_EQ(1u, boxes().size());
        EXPECT_EQ(-119, boxes()[0].id);
        EXPECT_EQ(3, boxes()[0].icon);
        EXPECT_EQ(0u, boxes()[0].text.find(c.text));
        if (c.odbcError)
            EXPECT_EQ(std::wstring(c.text), boxes()[0].text);   // no server text under ODBC codes
        else
            EXPECT_NE(std::wstring::npos, boxes()[0].text.find(L"\n\nThe database server returned the following error "));
    }
}

TEST_F(AttachFailureTest, ASearchPathWithoutTheFileDSNWarnsAndStops)
{
    writeFile(folder / "dsn" / "Other.dsn", "[ODBC]\nDRIVER=SQLite3\n");
    std::wstring path = search();
    EXPECT_EQ(32768, qxDB_attachDatabase(L"Plans", path.c_str()));
    EXPECT_FALSE(qxDB_isConnected());
    ASSERT_EQ(1u, boxes().size());   // the warning alone: no attach was tried
    EXPECT_EQ(-120, boxes()[0].id);
    EXPECT_EQ(3, boxes()[0].icon);
    EXPECT_EQ(L"WARNING: The requested File DSN: \n 'Plans'\ncould not be located in the defined search path:\n\n '" +
                  path + L"'.\n\nCheck your Quillmarsh configuration to ensure the variable '_QUILLMARSH_FILEDSN_DIR' "
                         L"has been defined to the correct location.",
              boxes()[0].text);

    char name[256] = "Plans";
    EXPECT_EQ(32768, qxDB_attachDatabaseA(name, hostTesting::toUtf8(path).c_str()));
    EXPECT_EQ(32768, qxDB_attachDatabaseA(name, nullptr));

    // a report run searches the report File DSN folder: the warning names its variable
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"_QUILLMARSH_REPORT_FILEDSN_DIR", (w(folder / "dsn") + L"/").c_str(), 6));
    TChar* reportPath = qxConfig_getExpandedCfgVarFileList(TEXT("_QUILLMARSH_REPORT_FILEDSN_DIR"), true);
    ASSERT_NE(nullptr, reportPath);
    WChar wide[1024];
    qxTChar_towcs(wide, reportPath, 1023);
    qxConfig_free(reportPath);
    hostTesting::clearMessageBoxes();
    EXPECT_EQ(32768, qxDB_attachDatabase(L"Plans", wide));
    ASSERT_EQ(1u, boxes().size());
    EXPECT_NE(std::wstring::npos, boxes()[0].text.find(L"the variable '_QUILLMARSH_REPORT_FILEDSN_DIR' has been defined"))
        << boxes()[0].text;
    mdlSystem_deleteCfgVar(L"_QUILLMARSH_REPORT_FILEDSN_DIR");
}

TEST_F(AttachFailureTest, ANonGraphicalRunSaysAnUnreachableDatabaseOnce)
{
    const std::wstring path = search();
    const std::wstring plans = uniqueName(L"Plans"), other = uniqueName(L"Other");
    const Int32 graphical = gSettings.iNonGraphical;
    auto attach = [](const std::wstring& name, const std::wstring& where) {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler driverAllocations;   // the SQLite driver keeps what it read
#endif
        return qxDB_attachDatabase(name.c_str(), where.c_str());
    };
    auto boxIds = [] {
        std::vector<int> ids;
        for (const auto& box : boxes())
            ids.push_back(box.id);
        hostTesting::clearMessageBoxes();
        return ids;
    };

    gSettings.iNonGraphical = 1;
    // every stage still tries and fails; only the first says so
    EXPECT_EQ(32768, attach(plans, path));
    EXPECT_EQ(32768, attach(plans, path));
    EXPECT_EQ(std::vector<int>{-120}, boxIds());
    EXPECT_EQ(32768, attach(other, path));          // another database is said once too
    EXPECT_EQ(32768, attach(plans, path + L";"));   // as is another search
    EXPECT_EQ((std::vector<int>{-120, -120}), boxIds());
    EXPECT_LT(attach(plans, L""), 0);               // by name: the attach box, once
    EXPECT_LT(attach(plans, L""), 0);
    EXPECT_EQ(std::vector<int>{-119}, boxIds());

    // a success forgets the failure: failing again later is said again
    writeFile(folder / "dsn" / (hostTesting::toUtf8(plans) + ".dsn"), "[ODBC]\nDRIVER=SQLite3\nDatabase=" + (folder / "p.db").string() + "\n");
    ASSERT_EQ(QX_SUCCESS, attach(plans, path));
    qxDBWin_disconnectDatabase();
    fs::remove(folder / "dsn" / (hostTesting::toUtf8(plans) + ".dsn"));
    EXPECT_EQ(32768, attach(plans, path));
    EXPECT_EQ(std::vector<int>{-120}, boxIds());

    // a user at a screen is told every time
    gSettings.iNonGraphical = 0;
    EXPECT_EQ(32768, attach(other, path));
    EXPECT_EQ(32768, attach(other, path));
    EXPECT_EQ((std::vector<int>{-120, -120}), boxIds());
    gSettings.iNonGraphical = graphical;
}

TEST_F(AttachFailureTest, TheOlderAccessDriverWithoutTheNewerOneIsExplainedThenTried)
{
    writeFile(folder / "dsn" / "Jet.dsn", "[ODBC]\nDRIVER=MICROSOFT ACCESS DRIVER (*.MDB)\nDBQ=/nowhere/a.mdb\n");
    int status = qxDB_attachDatabase(L"jet", search().c_str());
    EXPECT_LT(status, 0);   // the driver is missing here
    ASSERT_EQ(2u, boxes().size());
    EXPECT_EQ(-120, boxes()[0].id);
    EXPECT_EQ(3, boxes()[0].icon);
    EXPECT_EQ(0u, boxes()[0].text.find(L"WARNING: This File DSN has been configured to use the older 32-bit only "
                                       L"Access JET ODBC drivers"));
    EXPECT_NE(std::wstring::npos, boxes()[0].text.find(L"and then modify this File DSN to use the newer drivers."));
    EXPECT_EQ(-119, boxes()[1].id);
}

TEST_F(AttachFailureTest, TheOlderAccessDriverIsRewrittenForTheNewerOneOnRequest)
{
    installAce();
    fs::path old = folder / "dsn" / "Jet.dsn";
    writeFile(old, "[ODBC]\nDRIVER=Microsoft Access Driver (*.mdb)\nDBQ=/nowhere/a.mdb\n");

    // declined: nothing is written and nothing attached
    hostTesting::pushAnswer(4);
    EXPECT_EQ(32768, qxDB_attachDatabase(L"Jet", search().c_str()));
    ASSERT_EQ(1u, boxes().size());
    EXPECT_EQ(-112, boxes()[0].id);
    EXPECT_EQ(2, boxes()[0].icon);
    EXPECT_NE(std::wstring::npos, boxes()[0].text.find(L"Do you want Quillmarsh to automatically create a new File DSN"));

    // accepted: the copy chosen in the dialog names the newer driver and is the one attached
    hostTesting::clearMessageBoxes();
    fs::path copy = folder / "dsn" / "Jet (ACE).dsn";
    hostTesting::pushAnswer(3);
    hostTesting::pushFileAnswer(w(copy));
    EXPECT_LT(qxDB_attachDatabase(L"Jet", search().c_str()), 0);   // the newer driver is missing here
    EXPECT_EQ(w(copy), hostTesting::lastFileChooser().defaultFile);
    EXPECT_EQ(L"Create New File Data Source Name (DSN)", hostTesting::lastFileChooser().title);
    EXPECT_EQ("[ODBC]\nDRIVER=Microsoft Access Driver (*.mdb, *.accdb)\nDBQ=/nowhere/a.mdb\n", readFile(copy));
    EXPECT_EQ("[ODBC]\nDRIVER=Microsoft Access Driver (*.mdb)\nDBQ=/nowhere/a.mdb\n", readFile(old));
    ASSERT_EQ(2u, boxes().size());
    EXPECT_EQ(-112, boxes()[0].id);
    EXPECT_EQ(-119, boxes()[1].id);
}

TEST_F(AttachFailureTest, TheNewerAccessDriverChecksItsInstallationAndDatabase)
{
    writeFile(folder / "dsn" / "Ace.dsn",
              "[ODBC]\nDRIVER=" + hostTesting::toUtf8(kAce) + "\nDBQ=" + (folder / "missing.accdb").string() + "\n");

    // not installed: explained, then tried
    EXPECT_LT(qxDB_attachDatabase(L"ace", search().c_str()), 0);
    ASSERT_EQ(2u, boxes().size());
    EXPECT_EQ(-100, boxes()[0].id);
    EXPECT_EQ(0u, boxes()[0].text.find(L"WARNING: This File DSN has been configured to use the new Access 2007+ ACE "
                                       L"ODBC drivers, however the ACE drivers are not installed on this computer."));
    EXPECT_EQ(-119, boxes()[1].id);

    // installed, its database missing: the question, and Cancel stops the attach
    installAce();
    hostTesting::clearMessageBoxes();
    hostTesting::pushAnswer(4);
    EXPECT_EQ(32768, qxDB_attachDatabase(L"ace", search().c_str()));
    ASSERT_EQ(1u, boxes().size());
    EXPECT_EQ(-100, boxes()[0].id);
    EXPECT_EQ(3, boxes()[0].icon);
    EXPECT_EQ(L"WARNING: The active FileDSN located at:\n '" + w(folder / "dsn" / "Ace.dsn") +
                  L"'\n\npoints to a database that could not be found:\n '" + w(folder / "missing.accdb") +
                  L"'\n\nTry to connect anyway?",
              boxes()[0].text);
}

TEST_F(AttachFailureTest, ConnectStringParametersNeedTheWholeKey)
{
    ASSERT_EQ(0, qxDBWin_attachDatabaseW(sqliteConnect(folder / "p.db").c_str()));
    qxDBWinTesting_setCompletedConnectString(L"DriverId=25;DRIVER={x}; DBQ = C:\\data\\a.mdb ;UID=");
    struct Case
    {
        const wchar_t* key;
        int status;
        const wchar_t* value;
    } cases[] = {
        {L"DRIVER", 0, L"{x}"},
        {L"driverid", 0, L"25"},
        {L"DBQ", 0, L"C:\\data\\a.mdb "},
        {L"UID", 0, L""},
        {L"PWD", 32768, L""},
        {L"Driver Id", 32768, L""},
    };
    for (const Case& c : cases)
    {
        wchar_t out[64] = L"junk";
        EXPECT_EQ(c.status, qxDB_getDSNParameterA(out, c.key, 64)) << hostTesting::toUtf8(c.key);
        EXPECT_STREQ(c.value, out) << hostTesting::toUtf8(c.key);
    }
    wchar_t cut[3] = L"";
    EXPECT_EQ(0, qxDB_getDSNParameterA(cut, L"DRIVER", 3));
    EXPECT_STREQ(L"{x", cut);
    wchar_t driver[64] = L"";
    EXPECT_EQ(0, qxDB_getDatabaseDriverName(driver, 64));
    EXPECT_STREQ(L"{x}", driver);

    wchar_t whole[16] = L"";
    EXPECT_EQ(0, qxDB_getConnectString(whole, 16));
    EXPECT_STREQ(L"DriverId=25;DRI", whole);

    qxDBWin_disconnectDatabase();
    wchar_t out[64] = L"junk";
    EXPECT_EQ(32768, qxDB_getDSNParameterA(out, L"DRIVER", 64));
    EXPECT_STREQ(L"", out);
}

TEST_F(AttachFailureTest, ErrorTextsAddTheServerTextForPositiveStatusesOnly)
{
    wchar_t out[512];
    qxDB_getErrorText(out, L"Heading", 512, -1);
    EXPECT_STREQ(L"Heading", out);
    qxDB_getErrorText(out, nullptr, 512, 32768);
    EXPECT_EQ(0u, std::wstring(out).find(L"\n\nThe database server returned the following error "));
    qxDB_getErrorText(out, L"Heading", 512, 12345);   // nothing recorded under it
    EXPECT_STREQ(L"Heading\n\nThe database server returned the following error code: 12345.", out);
    qxDB_getErrorText(out, L"Heading", 5, 12345);
    EXPECT_STREQ(L"Head", out);

    hostTesting::clearMessageBoxes();
    qxDB_showError(nullptr, 1);
    EXPECT_TRUE(boxes().empty());
    qxDB_showError(L"Could not.", -5);
    ASSERT_EQ(1u, boxes().size());
    EXPECT_EQ(-120, boxes()[0].id);
    EXPECT_EQ(L"Could not.", boxes()[0].text);
}

} // namespace
