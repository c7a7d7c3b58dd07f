// Driver tests, per-driver column types and data-source texts, without a server.
#include <csignal>
#include <cwchar>
#include <iterator>
#include <vector>
#include <sys/resource.h>
#include <fstream>
#include "dbFixture.h"
#include "common/qxDBWinHooks.h"
#include "common/tempFolder.h"

using namespace qmdb;

namespace {

// Lets a test choose the driver name that the driver checks look at, without any database. SetUp
// drops the connection an earlier test may have left open, each test then sets names through
// qxDBWinTesting_setDriverName, and TearDown sets the name once more so that a test's last choice
// does not reach the tests after it.
struct DriverName : ::testing::Test
{
    void SetUp() override { qxDBWin_disconnectDatabase(); }
    void TearDown() override { qxDBWinTesting_setDriverName(L""); }
};

TEST_F(DriverName, TestsSearchTheNameAsWritten)
{
    using Test = int (*)();
    // The field yes holds the one check that must accept the name; nullptr means that none may.
    // The search finds a word anywhere in the name but minds case: "my mySQL driver" is taken as
    // MySQL, while "MYSQL" is taken by no check. The closing bracket in the 3.51 name has no
    // opening one and must not matter.
    struct { const wchar_t* driver; Test yes; } cases[] = {
        {L"{SQL Server}", qxDBWin_driverIsMSSQL},
        {L"SQL Native Client", qxDBWin_driverIsMSSQL},
        {L"Microsoft Access Driver (*.mdb, *.accdb)", qxDBWin_driverIsMSAccess},
        {L"MySQL ODBC 3.51 Driver)", qxDBWin_driverIsMySQL},
        {L"my mySQL driver", qxDBWin_driverIsMySQL},
        {L"MYSQL", nullptr},
        {L"Oracle in OraClient11g", qxDBWin_driverIsOracle},
        {L"{PostgreSQL ANSI}", qxDBWin_driverIsPostgreSQL},
        {L"PostgreSQL Unicode", nullptr},
        {L"Informix-CLI 2.5 (32 Bit)", qxDBWin_driverIsInformix},
        {L"Sybase SQL Anywhere 5.0", qxDBWin_driverIsSybase},
        {L"", nullptr},
    };
    const Test all[] = {qxDBWin_driverIsAS400, qxDBWin_driverIsDBase, qxDBWin_driverIsInformix, qxDBWin_driverIsMSAccess,
                        qxDBWin_driverIsMSExcel, qxDBWin_driverIsMSParadox, qxDBWin_driverIsMSSQL, qxDBWin_driverIsMSText,
                        qxDBWin_driverIsMySQL, qxDBWin_driverIsOracle, qxDBWin_driverIsPostgreSQL, qxDBWin_driverIsSybase,
                        qxDBWin_driverIsVisualFoxPro};
    for (auto& c : cases)
    {
        qxDBWinTesting_setDriverName(c.driver);
        // Running all 13 checks on all 12 names also catches a check that accepts too much.
        // "Sybase SQL Anywhere 5.0" contains "SQL", for example, yet qxDBWin_driverIsMSSQL must
        // return 0 for it. Where yes is nullptr, no pointer compares equal, so 0 is expected
        // throughout.
        for (Test t : all)
            EXPECT_EQ(t == c.yes ? 1 : 0, t()) << hostTesting::toUtf8(c.driver);
    }
    char name[64];
    qxDBWinTesting_setDriverName(L"{SQL Server}");
    EXPECT_EQ(0, qxDBWin_getDriverName(name));
    EXPECT_STREQ("{SQL Server}", name);
    // A null buffer is answered with status 32768, the same value the escape functions give for a
    // null argument.
    EXPECT_EQ(32768, qxDBWin_getDriverName(nullptr));
}

/* The CREATE statement for one column on a driver, as traced before it is sent. */
std::wstring createdAs(const wchar_t* driver, Int16 type, Int16 precision, Int16 nullable,
                       const wchar_t* longText = nullptr, bool leadingSkipped = false)
{
    qxDBWinTesting_setDriverName(driver);
    MS_sqldaW d{};
    // The count has to be set before the allocation: the descriptor is otherwise zero, so this is
    // all the call has to size the arrays by that are filled below.
    d.numColumns = leadingSkipped ? 2 : 1;
    qxDBWin_allocateSQLDW(&d);
    int i = 0;
    if (leadingSkipped)
    {
        // Only a name and type 0 are given to the leading column. The column under test then moves
        // to index 1, which shows whether the comma is tied to the columns written or to the
        // index.
        d.name[0] = wcsdup(L"skipped");
        d.type[0] = 0;
        i = 1;
    }
    // Names are heap copies because qxDBWin_freeSQLDADescriptorW later releases the descriptor; a
    // string literal must not be put here.
    d.name[i] = wcsdup(L"c");
    d.type[i] = type;
    d.precision[i] = precision;
    // The scale is 2 for every case but shows only where the type uses it: type 2 with precision
    // 10 gives NUMERIC(10,2), while type 8 gives a plain DOUBLE or DOUBLE PRECISION.
    d.scale[i] = 2;
    d.isNullable[i] = nullable;
    // Clearing first means that the last trace entry can only come from the call below. Otherwise
    // a call that traced nothing would return the statement of the case before.
    hostTesting::clearDebugOutput();
    qxDBWin_createTableFromSqlData(L"t", &d, longText, nullptr);   // no connection: traced, then refused
    qxDBWin_freeSQLDADescriptorW(&d);
    const auto& out = hostTesting::debugOutput();
    // Calling back() on an empty container is undefined, so a marker text is returned instead,
    // which then fails the comparison with a readable message.
    return out.empty() ? L"<nothing traced>" : out.back();
}

TEST_F(DriverName, ColumnTypesFollowTheDriver)
{
    // Text of precision 300 gets the driver's long type, while 255 stays VARCHAR(255) even on
    // Oracle, where 300 gives VARCHAR2(300). A longText given by the caller replaces the long type
    // and carries no length, as in CLOB. Precision 0 gives a type without a length. On Access that
    // type depends on the code: 12 gives TEXT and -10 gives MEMO. A nullable of 0 adds NOT NULL,
    // but not for the Excel driver.
    struct { const wchar_t* driver; Int16 type, precision, nullable; const wchar_t* longText; const wchar_t* column; } cases[] = {
        {L"Oracle", 12, 300, 1, nullptr, L"c VARCHAR2(300)"},
        {L"Microsoft Access Driver (*.mdb)", 12, 300, 1, nullptr, L"c MEMO"},
        {L"SQL Server", -1, 300, 1, nullptr, L"c TEXT"},
        {L"MySQL ODBC 8.0", 12, 300, 1, nullptr, L"c LONGTEXT(300)"},
        {L"Informix-CLI 2.5 (32 Bit)", 12, 300, 1, nullptr, L"c LVARCHAR(300)"},
        {L"PostgreSQL ANSI", 12, 300, 1, nullptr, L"c VARCHAR(300)"},
        {L"Oracle", 12, 300, 1, L"CLOB", L"c CLOB"},
        {L"Microsoft Access Driver", -10, 300, 1, L"LONGCHAR", L"c LONGCHAR"},
        {L"PostgreSQL ANSI", 12, 0, 1, nullptr, L"c TEXT"},
        {L"Microsoft Access Driver", 12, 0, 1, nullptr, L"c TEXT"},
        {L"Microsoft Access Driver", -10, 0, 1, nullptr, L"c MEMO"},
        {L"Oracle", 12, 255, 0, nullptr, L"c VARCHAR(255) NOT NULL"},
        {L"Microsoft Excel Driver", -7, 1, 0, nullptr, L"c BIT"},
        {L"SQL Server", -7, 1, 0, nullptr, L"c BIT NOT NULL"},
        {L"Microsoft Excel Driver", 8, 15, 1, nullptr, L"c DOUBLE"},
        {L"", 8, 15, 1, nullptr, L"c DOUBLE PRECISION"},
        {L"", 2, 10, 1, nullptr, L"c NUMERIC(10,2)"},
        {L"", 91, 10, 1, nullptr, L"c DATE"},
        {L"", 92, 8, 1, nullptr, L"c TIME(8)"},
        {L"", 93, 19, 1, nullptr, L"c TIMESTAMP"},
        {L"", 1, 3, 1, nullptr, L"c CHAR(3)"},
    };
    for (auto& c : cases)
        EXPECT_EQ(L"SQL Create syntax: CREATE TABLE t (" + std::wstring(c.column) + L");\n",
                  createdAs(c.driver, c.type, c.precision, c.nullable, c.longText))
            << hostTesting::toUtf8(c.driver) << " type " << c.type;
    // a column without a type is left out, and leaves no separator behind
    EXPECT_EQ(L"SQL Create syntax: CREATE TABLE t (c INTEGER);\n", createdAs(L"", 4, 10, 1, nullptr, true));
}

TEST(Escape, QuotesDoubledLineFeedsDropped)
{
    // The escape functions are given no buffer size, and each quote becomes two characters. A
    // caller must therefore allow twice the input length plus the terminator. Here "it's\nok" has
    // 8 characters, gains one for the quote and loses the line feed, so 8 are written.
    wchar_t w[32];
    EXPECT_EQ(0, qxDBWin_escapeStringW(w, L"it's\nok"));
    EXPECT_STREQ(L"it''sok", w);
    char a[32];
    EXPECT_EQ(0, qxDBWin_escapeStringA(a, "''"));
    EXPECT_STREQ("''''", a);
    EXPECT_EQ(32768, qxDBWin_escapeStringW(nullptr, L"x"));
    EXPECT_EQ(32768, qxDBWin_escapeStringA(a, nullptr));
}

struct Templates : ::testing::Test
{
    // The order of these two members matters: dir is initialised from temp.path(), so temp has to
    // be constructed first.
    qmtest::TempFolder temp;
    fs::path           dir = temp.path();
    void SetUp() override
    {
        fs::create_directories(dir / "dsn");
        hostTesting::mapDrive(L'Q', dir.string());
    }
    void TearDown() override
    {
        hostTesting::mapDrive(L'Q', "");
    }
    void write(const char* name, const std::string& text)
    {
        // Binary mode keeps \r\n as given, which the template test depends on. The stream is a
        // temporary and closes at the end of the statement, so the file is complete before it is
        // read.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
};

TEST_F(Templates, ConnectStringFromATemplate)
{
    write("access.txt", "Driver={Microsoft Access Driver (*.mdb)};\r\nUID=admin;");
    // The buffer starts with text to show that the function replaces what is there and does not
    // append to it.
    wchar_t out[256] = L"old";
    EXPECT_EQ(0, qxDBWin_createJetConnectStr(out, 256, L"Q:\\access.txt", L"C:\\data\\a.mdb"));
    EXPECT_STREQ(L"Driver={Microsoft Access Driver (*.mdb)};\nUID=admin;DBQ=C:\\data\\a.mdb", out);

    // a string that does not fit is refused whole: a cut database path names another file
    write("short.txt", "A=1;");
    // The size counts the terminator. "A=1;DBQ=a.mdb" has 13 characters, so a size of 13 is
    // refused and 14 is just enough. The 400-character database gives 408 characters, which fit in
    // 1024 but not in 400.
    struct Case
    {
        const wchar_t* templateFile;
        std::wstring   database;
        int            size;
        int            status;
        std::wstring   connect;
    } cases[] = {
        {L"Q:\\access.txt", L"a.mdb", 11, 1, L""},
        {L"Q:\\short.txt", L"a.mdb", 13, 1, L""},
        {L"Q:\\short.txt", L"a.mdb", 14, 0, L"A=1;DBQ=a.mdb"},
        {L"Q:\\short.txt", std::wstring(400, L'p'), 1024, 0, L"A=1;DBQ=" + std::wstring(400, L'p')},
        {L"Q:\\short.txt", std::wstring(400, L'p'), 400, 1, L""},
    };
    for (const Case& c : cases)
    {
        // Eight spare characters filled with x lie behind the stated size. The check on
        // out[c.size] then shows a write just past the end, without the test itself reading
        // outside the vector.
        std::vector<wchar_t> out(size_t(c.size) + 8, L'x');
        EXPECT_EQ(c.status, qxDBWin_createJetConnectStr(out.data(), c.size, c.templateFile, c.database.c_str()))
            << c.size;
        EXPECT_EQ(c.connect, std::wstring(out.data())) << c.size;
        EXPECT_EQ(L'x', out[size_t(c.size)]) << c.size;
    }

    // Status 1 does not tell what the buffer holds. An empty template still gives the DBQ part, a
    // missing file clears the buffer, and a null template name leaves it untouched.
    write("empty.txt", "");
    EXPECT_EQ(1, qxDBWin_createJetConnectStr(out, 256, L"Q:\\empty.txt", L"a.mdb"));
    EXPECT_STREQ(L"DBQ=a.mdb", out);
    EXPECT_EQ(1, qxDBWin_createJetConnectStr(out, 256, L"Q:\\missing.txt", L"a.mdb"));
    EXPECT_STREQ(L"", out);
    wcscpy(out, L"kept");
    EXPECT_EQ(1, qxDBWin_createJetConnectStr(out, 256, nullptr, L"a.mdb"));
    EXPECT_STREQ(L"kept", out);
}

TEST_F(Templates, FileDsnBesideTheGivenPath)
{
    write("dsn.txt", "[ODBC]\nDRIVER=Microsoft Access Driver (*.mdb)");
    wchar_t out[512];
    // Only the folder of the third argument counts: "anything.mdb" is dropped and the file is
    // named test.dsn. The template has no final line feed, so one must be added before DBQ, as the
    // text check below shows.
    EXPECT_EQ(0, qxDBWin_createJetFileDSN(out, L"Q:\\dsn.txt", L"Q:\\dsn\\anything.mdb", L"C:\\db.mdb"));
    EXPECT_STREQ(L"FileDSN=Q:\\dsn\\test.dsn", out);
    std::ifstream in(dir / "dsn" / "test.dsn", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("[ODBC]\nDRIVER=Microsoft Access Driver (*.mdb)\nDBQ=C:\\db.mdb\n", text);

    // a folder name without a final separator: the file goes into the folder above
    EXPECT_EQ(0, qxDBWin_createJetFileDSN(out, L"Q:\\dsn.txt", L"Q:/dsn", L"C:\\db.mdb"));
    EXPECT_STREQ(L"FileDSN=Q:/test.dsn", out);
    EXPECT_TRUE(fs::exists(dir / "test.dsn"));

    // a write that fails part-way leaves the File DSN as it was and reports it
    // (the template itself is read through a copy, so it stays below the limit)
    const std::wstring longDatabase = L"C:\\" + std::wstring(4000, L'd') + L".mdb";
    // Read before the limit is lowered, this is the content from the first call; the second call
    // wrote to the folder above.
    const std::string before = [&] {
        std::ifstream was(dir / "dsn" / "test.dsn", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(was)), std::istreambuf_iterator<char>());
    }();
    rlimit unlimited{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &unlimited));
    rlimit limit = unlimited;
    // Only the soft limit is lowered, so it can be raised again without privileges. The database
    // path alone has 4007 characters, far more than 1024 bytes.
    limit.rlim_cur = 1024;
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Once ignored, the
    // write fails with an error that the function can report.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
    const int status = qxDBWin_createJetFileDSN(out, L"Q:\\dsn.txt", L"Q:\\dsn\\anything.mdb", longDatabase.c_str());
    // Limit and handler are restored before any check, so output written by a failing check is not
    // held to 1024 bytes.
    setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(1, status);
    std::ifstream after(dir / "dsn" / "test.dsn", std::ios::binary);
    EXPECT_EQ(before, std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()));
    EXPECT_FALSE(fs::exists(dir / "dsn" / "test.dsn.new"));

    write("empty.txt", "");
    EXPECT_EQ(1, qxDBWin_createJetFileDSN(out, L"Q:\\empty.txt", L"Q:\\dsn\\x", L"C:\\db.mdb"));
    EXPECT_EQ(1, qxDBWin_createJetFileDSN(out, L"Q:\\dsn.txt", L"Q:\\nofolder\\x", L"C:\\db.mdb"));
}

} // namespace
