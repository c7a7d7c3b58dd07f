// User messages of a batch run in the connected database's Log_BatchReport, on every driver.
#include <fcntl.h>
#include <sys/file.h>
#include <cstring>
#include <string>
#include "../db/dbFixture.h"
#include "../log/logFixture.h"
#include "errorMsg.h"

namespace {

// The table's name is fixed, so runs against the shared PostgreSQL database take turns.
class BatchTableTest : public qmdb::DbTest, protected qmlog::LogFolder
{
protected:
    int lock = -1;

    void SetUp() override
    {
        openLogFolder();
        if (GetParam() != qmdb::Driver::SQLite && qmdb::env("QM_PG_HOST"))
        {
            std::string path = (qmdb::fs::temp_directory_path() / ("qm_batchreport_" + std::string(qmdb::env("QM_PG_PORT") ? qmdb::env("QM_PG_PORT") : "") + ".lock")).string();
            lock = open(path.c_str(), O_CREAT | O_RDWR, 0600);
            ASSERT_GE(lock, 0);
            ASSERT_EQ(0, flock(lock, LOCK_EX));
        }
        qmdb::DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        tables.push_back(L"Log_BatchReport");
        qxDBWin_processSQLW(L"DROP TABLE Log_BatchReport;");   // a run that died left it
        gSettings.iNonGraphical = 1;
        gSettings.graphicsMode = false;
        gSettings.login.Type = STORAGE_MODE_DATABASE;
        std::strcpy(gSettings.currentUser.cLoginA, "\xc3\xa9o'neill");   // Windows-1252, though it reads as UTF-8 too
    }

    void TearDown() override
    {
        qmdb::DbTest::TearDown();
        if (lock >= 0)
            close(lock);   // releases the turn
        gSettings.iNonGraphical = 0;
        gSettings.login.Type = 0;
        gSettings.currentUser = UserProfile{};
        closeLogFolder();
    }

    std::string messageLog() const
    {
        if (gSettings.log.pMessageLog)
            std::fflush(gSettings.log.pMessageLog);
        return qmlog::untimed(qmlog::readFile(LogFolder::folder / "Error Messages.log"));
    }
};

TEST_P(BatchTableTest, MessagesAreNumberedRowsWithTheirTextIntact)
{
    std::basic_string<TChar> longText(600, TEXT('m'));
    longText[0] = TEXT('\'');
    longText[254] = TEXT('\'');   // the last kept character: its doubling must not be cut
    EXPECT_EQ(4, errorMsg_logMessage(TEXT("Level 'Roads' missing\nin model 2"), -120, 3, false));
    EXPECT_EQ(3, errorMsg_logMessage(longText.c_str(), -119, 1, true));

    auto r = rows(L"SELECT Report_Number, User_Name, Action_Date, Description FROM Log_BatchReport ORDER BY Report_Number");
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ(L"1", r[0][0]);
    EXPECT_EQ(L"\u00c3\u00a9o'neill", r[0][1]);
    EXPECT_EQ("T", qmlog::untimed(hostTesting::toUtf8(r[0][2])));
    EXPECT_EQ(L"Level 'Roads' missingin model 2", r[0][3]);
    EXPECT_EQ(L"2", r[1][0]);
    std::wstring kept = L"'" + std::wstring(253, L'm') + L"'";
    EXPECT_EQ(kept, r[1][3]);
    // the message log holds every message whole
    EXPECT_EQ("T> Level 'Roads' missing in model 2\nT> " + qmlog::utf8(longText.c_str()) + "\n", messageLog());
}

TEST_P(BatchTableTest, FailuresOfTheTableGoOnlyToTheMessageLog)
{
    exec(L"CREATE TABLE Log_BatchReport (Other INTEGER);");   // not the batch layout: the insert fails
    hostTesting::clearMessageBoxes();
    EXPECT_EQ(3, errorMsg_logMessage(TEXT("Check failed"), -120, 3, true));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_EQ("T> Check failed\nT> BSIERROR: Couldn't create batch report log table 'Log_BatchReport'\n", messageLog());
}

TEST_P(BatchTableTest, DictionaryStorageLeavesTheDatabaseAlone)
{
    gSettings.login.Type = STORAGE_MODE_DICTIONARY;
    EXPECT_EQ(3, errorMsg_logMessage(TEXT("Only in the file"), -119, 1, true));
    EXPECT_FALSE(qxDBWin_findTableW(L"Log_BatchReport"));
    EXPECT_EQ("T> Only in the file\n", messageLog());
}

INSTANTIATE_TEST_SUITE_P(Drivers, BatchTableTest, QM_DB_DRIVERS, qmdb::driverLabel);

} // namespace
