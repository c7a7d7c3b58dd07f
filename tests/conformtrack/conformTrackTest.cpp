// The conform tracking table: its name from the design file's path, its creation once per
// database, its rows, and design-file names that would break a statement built by pasting.
#include <cstring>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>
#include "db/dbFixture.h"
#include "conformTrack.h"
#include "mainSettings.h"
#include "mdl.h"
#include "mdlTcb.h"
#include "qxDB.h"

namespace conformtracktest {

using hostTesting::toUtf8;

// PostgreSQL is one database for every test process: names carry the process
const std::wstring kTag = L"p" + std::to_wstring(getpid());

// Runs each test once per database driver, on top of the database fixture. It supplies the
// settings under which tracking applies, a design file of a chosen path, and readers for the rows
// and message boxes that the tests compare.
class TrackTest : public qmdb::DbTest
{
protected:
    DgnFileP file = nullptr;

    void SetUp() override
    {
        qmdb::DbTest::SetUp();
        // A skip or fatal failure in the base only returns from the base, so it has to be asked
        // for here before the settings are changed.
        if (IsSkipped() || HasFatalFailure())
            return;
        gSettings.config.bReportTracking = 1;
        gSettings.login.Type = STORAGE_MODE_DATABASE;
        // The apostrophe makes every inserted row depend on the login being quoted properly.
        std::strcpy(gSettings.login.User, "o'hara");
        gSettings.graphicsMode = true;
        // An empty name lets kept() show whether this test's own run has set a table.
        gSettings.conformRun.cTrackingTableA[0] = 0;
        hostTesting::clearMessageBoxes();
    }

    void TearDown() override
    {
        // Null when the test was skipped or never activated a file.
        if (file)
            mdlSystem_closeDesignFile();
        gSettings.config.bReportTracking = 0;
        gSettings.login.Type = 0;
        gSettings.login.User[0] = 0;
        gSettings.graphicsMode = false;
        gSettings.conformRun.cTrackingTableA[0] = 0;
        // The settings are global to the process, so a symbology left here would name the feature
        // in another test's rows.
        gSettings.dialog.conform.elementSymbology = QXLIB_ELEMENTSYMBOLOGY{};
        hostTesting::setMessageBoxObserver(nullptr);
        hostTesting::clearMessageBoxes();
        qmdb::DbTest::TearDown();
    }

    // an active design file of that path, kept in memory only
    void activate(const std::wstring& path)
    {
        // A test may activate several paths in turn; the earlier file is closed before its handle
        // is overwritten.
        if (file)
            mdlSystem_closeDesignFile();
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, path.c_str(), true));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    }

    std::wstring kept() const { return qmdb::wide(gSettings.conformRun.cTrackingTableA); }

    // Makes an SQL identifier: the name goes between double quotes and each double quote inside is
    // doubled, so q"t becomes "q""t".
    static std::wstring quoted(const std::wstring& name)
    {
        std::wstring q = L"\"";
        for (wchar_t c : name)
            q += c == L'"' ? std::wstring(L"\"\"") : std::wstring(1, c);
        return q + L"\"";
    }

    // creates the run's table and drops it after the test
    int create()
    {
        int status = conform_createTrackingTable();
        // The name is noted whenever one was kept, whatever the status, so a table made before a
        // failure is dropped too. A second run in one test notes the same name twice.
        if (!kept().empty())
            tables.push_back(quoted(kept()));
        return status;
    }

    // The tests pick cells by position, so the column order is part of the contract: 0 is the
    // file, 1 the login, 2 the action, 3 and 4 the symbologies, 5 the feature and 6 the time.
    std::vector<std::vector<std::wstring>> trackRows()
    {
        return rows(L"SELECT Design_File, Login, Action, Original_Symbology, New_Symbology, Feature, Action_Date "
                    L"FROM " + quoted(kept()) + L";");
    }

    std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const hostTesting::MessageBoxRecord& box : hostTesting::messageBoxes())
            texts.push_back(toUtf8(box.text));
        return texts;
    }
};

// ---- the name and the table --------------------------------------------------------------

struct NameCase
{
    const char*  label;
    std::wstring path;
    std::wstring table;
};

// The name is Track_, the last folder, an underscore and the file name without its .dgn. In the
// cleaned case the blank of "my plan.v2" becomes an underscore and the inner dot becomes #, giving
// my_plan#v2.
TEST_P(TrackTest, TableIsNamedAfterFolderAndFileAndMadeOnce)
{
    const NameCase cases[] = {
        {"nested folders", L"/work/a/" + kTag + L"/x.dgn", L"Track_" + kTag + L"_x"},
        {"backslashes and a device", L"C:\\a\\" + kTag + L"\\x.dgn", L"Track_" + kTag + L"_x"},
        // the empty folder leaves two underscores
        {"root folder", L"/x" + kTag + L".dgn", L"Track__x" + kTag},
        {"cleaned", L"/work/" + kTag + L"/my plan.v2.dgn", L"Track_" + kTag + L"_my_plan#v2"},
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        activate(c.path);
        ASSERT_EQ(0, create()) << errorText(0);
        EXPECT_EQ(toUtf8(c.table), toUtf8(kept()));
        EXPECT_TRUE(qxDB_findTable(c.table.c_str()));
        EXPECT_TRUE(trackRows().empty());
    }
    EXPECT_TRUE(boxTexts().empty());
}

TEST_P(TrackTest, SecondRunAddsRowsToTheSameTable)
{
    activate(L"/work/" + kTag + L"/site.dgn");
    // The dialog's element symbology is where the Feature cell comes from; level Kerb set here is
    // found again below as lv='Kerb'.
    QXLIB_ELEMENTSYMBOLOGY& element = gSettings.dialog.conform.elementSymbology;
    element = QXLIB_ELEMENTSYMBOLOGY{};
    std::strcpy(element.cLevelNameA, "Kerb");
    element.iElementType = 3;
    element.iColour = 3;
    ASSERT_EQ(0, create());
    ASSERT_EQ(0, conform_trackEvent(L"Change", L"Level 'Kerb', Colour 3", L"Level 'Road', Colour 4"));

    // a new run finds the table and keeps its rows
    ASSERT_EQ(0, create());
    ASSERT_EQ(0, conform_trackEvent(L"Delete All (2)", L"", L"Level \"Bin\""));

    auto r = trackRows();
    ASSERT_EQ(2u, r.size());
    const std::string file = toUtf8(L"/work/" + kTag + L"/site.dgn");
    EXPECT_EQ(file, toUtf8(r[0][0]));
    EXPECT_EQ("o'hara", toUtf8(r[0][1]));
    EXPECT_EQ("Change", toUtf8(r[0][2]));
    EXPECT_EQ("Level 'Kerb', Colour 3", toUtf8(r[0][3]));
    EXPECT_EQ("Level 'Road', Colour 4", toUtf8(r[0][4]));
    // the name of the feature the element's symbology makes, its quotes kept
    EXPECT_NE(std::string::npos, toUtf8(r[0][5]).find("lv='Kerb'")) << toUtf8(r[0][5]);
    EXPECT_FALSE(r[0][6].empty());   // the time
    EXPECT_EQ("Delete All (2)", toUtf8(r[1][2]));
    EXPECT_EQ("", toUtf8(r[1][3]));
    EXPECT_EQ("Level \"Bin\"", toUtf8(r[1][4]));
    EXPECT_TRUE(boxTexts().empty());
}

TEST_P(TrackTest, LongTextsAreCut)
{
    activate(L"/work/" + kTag + L"/cut.dgn");
    ASSERT_EQ(0, create());
    // a quote doubled at the cut is dropped whole, never half of it
    const std::wstring before = std::wstring(510, L'a') + L"'b", after(600, L'c');
    ASSERT_EQ(0, conform_trackEvent(L"Change", before.c_str(), after.c_str()));
    auto r = trackRows();
    ASSERT_EQ(1u, r.size());
    // The limit is 511 characters. The a's fill 510, and the doubled quote would need places 511
    // and 512, so nothing of it is kept; the c's have no such pair and fill all 511.
    EXPECT_EQ(std::wstring(510, L'a'), r[0][3]);
    EXPECT_EQ(std::wstring(511, L'c'), r[0][4]);
}

// ---- tracking that does not apply ---------------------------------------------------------

TEST_P(TrackTest, NoTableAndNoRowWithoutDatabaseTracking)
{
    struct Case
    {
        const char* label;
        UInt8       tracking;
        Int32       storage;
    } const cases[] = {
        {"tracking off", 0, STORAGE_MODE_DATABASE},
        {"dictionary storage", 1, STORAGE_MODE_DICTIONARY},
    };
    activate(L"/work/" + kTag + L"/off.dgn");
    const std::wstring table = L"Track_" + kTag + L"_off";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Each case breaks just one of the two conditions, so either alone has to be enough to
        // stop tracking.
        gSettings.config.bReportTracking = c.tracking;
        gSettings.login.Type = c.storage;
        // Creating reports success when tracking does not apply, as there is nothing to do, while
        // adding a row reports QX_ERROR. Callers cannot take a zero from the first as proof that a
        // table exists.
        EXPECT_EQ(0, create());
        EXPECT_FALSE(qxDB_findTable(table.c_str()));
        EXPECT_EQ(QX_ERROR, conform_trackEvent(L"Add", L"a", L"b"));
    }

    // the row needs both: a table made with tracking on gets nothing from a native run
    gSettings.config.bReportTracking = 1;
    gSettings.login.Type = STORAGE_MODE_DATABASE;
    ASSERT_EQ(0, create());
    gSettings.login.Type = STORAGE_MODE_DICTIONARY;
    EXPECT_EQ(QX_ERROR, conform_trackEvent(L"Add", L"a", L"b"));
    gSettings.login.Type = STORAGE_MODE_DATABASE;
    EXPECT_TRUE(trackRows().empty());
    EXPECT_TRUE(boxTexts().empty());
}

// ---- design-file names that are outside input ----------------------------------------------

TEST_P(TrackTest, QuotesInTheNameStayInsideTheName)
{
    activate(L"/work/" + kTag + L"/q\"t.dgn");
    ASSERT_EQ(0, create()) << errorText(0);
    EXPECT_EQ(toUtf8(L"Track_" + kTag + L"_q\"t"), toUtf8(kept()));
    ASSERT_EQ(0, conform_trackEvent(L"Add", L"", L"x"));
    EXPECT_EQ(1u, trackRows().size());
}

TEST_P(TrackTest, StatementInTheFileNameMakesItsOwnTable)
{
    const std::wstring victim = L"y" + kTag;
    // Noted before the table is made, so it is dropped even if a later step of the test fails.
    tables.push_back(victim);
    exec(L"CREATE TABLE " + victim + L" (v INTEGER);");
    exec(L"INSERT INTO " + victim + L" (v) VALUES (7);");

    activate(L"/work/" + kTag + L"/x';DROP TABLE " + victim + L";--.dgn");
    ASSERT_EQ(0, create());
    // rfind from position 0 asks whether the name starts with this text. The apostrophe is gone
    // and the blanks are underscores, but the semicolon stays, so it is the quoting of the name
    // that keeps the statement from being split there.
    EXPECT_EQ(0u, toUtf8(kept()).rfind(toUtf8(L"Track_" + kTag + L"_x;DROP_TABLE_y"), 0)) << toUtf8(kept());
    // The same kind of text goes in as a cell value, which takes a different path into the
    // statement than the table name.
    const std::wstring symbology = L"a';DROP TABLE " + victim + L";--";
    ASSERT_EQ(0, conform_trackEvent(L"Drop", symbology.c_str(), L"b"));

    EXPECT_EQ(1u, trackRows().size());
    auto left = rows(L"SELECT v FROM " + victim + L";");
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(L"7", left[0][0]);
}

TEST_P(TrackTest, ControlCharacterInTheNameTurnsTrackingOff)
{
    activate(L"/work/" + kTag + L"/tab\there.dgn");
    // A tab is not cleaned away like a blank: the creation fails, shows one box and switches
    // tracking off for the run.
    EXPECT_EQ(QX_ERROR, create());
    EXPECT_EQ(0, gSettings.config.bReportTracking);
    EXPECT_FALSE(qxDB_findTable((L"Track_" + kTag + L"_tab\there").c_str()));
    auto boxes = boxTexts();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(0u, boxes[0].rfind("ERROR: Couldn't create tracking table:\n 'Track_", 0)) << boxes[0];
    EXPECT_EQ(QX_ERROR, conform_trackEvent(L"Add", L"a", L"b"));
}

TEST_P(TrackTest, FailedRowIsReportedWithPromptsHidden)
{
    activate(L"/work/" + kTag + L"/gone.dgn");
    ASSERT_EQ(0, create());
    // Dropped behind the program's back, so the name is still kept and tracking is still on when
    // the row is added.
    exec(L"DROP TABLE " + quoted(kept()) + L";");
    // The table is already gone, so the fixture must not try to drop it again.
    tables.clear();

    UInt32 flagsAtBox = 0;
    // The flags are sampled while the box is being reported. After the call they are cleared
    // again, so a look at them then could not show that they had been set.
    hostTesting::setMessageBoxObserver([&](const hostTesting::MessageBoxRecord&) { flagsAtBox = tcb->flags; });
    EXPECT_NE(0, conform_trackEvent(L"Add", L"a", L"b"));
    auto boxes = boxTexts();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(0u, boxes[0].rfind(toUtf8(L"ERROR: Couldn't update tracking table 'Track_" + kTag + L"_gone'"), 0))
        << boxes[0];
    const UInt32 hidden = TCB_FLAGS_NOPROMPT | TCB_FLAGS_NOMESSAGE;
    EXPECT_EQ(hidden, flagsAtBox & hidden);
    EXPECT_EQ(0u, tcb->flags & hidden);
    EXPECT_EQ(1, gSettings.config.bReportTracking);   // a failed row leaves tracking on
}

INSTANTIATE_TEST_SUITE_P(Drivers, TrackTest, QM_DB_DRIVERS, qmdb::driverLabel);

} // namespace conformtracktest
