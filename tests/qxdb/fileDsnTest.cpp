// File DSN files: found by base name along a search path, keys read, replaced and added,
// and a copy made for another driver through the file dialog.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>
#include <gtest/gtest.h>
#include "common/faultSweep.h"
#include "host/testing.h"
#include "qxDB.h"
#include "common/hazardTexts.h"
#include "common/tempFolder.h"

namespace {

namespace fs = std::filesystem;

std::wstring wpath(const fs::path& p) { return hostTesting::fromUtf8(p.string()); }

class FileDsnTest : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    fs::path           folder = temp.path();
    std::string        savedTemp;
    bool               hadTemp = false;

    void SetUp() override
    {
        if (const char* t = std::getenv("TEMP"))
            hadTemp = true, savedTemp = t;
        fs::create_directories(folder / "tmp");
        // temporary files of the key replacement go to the test's own folder
        setenv("TEMP", (folder / "tmp").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    }

    void TearDown() override
    {
        // a TEMP left pointing into the removed folder fails every later temporary path
        if (hadTemp)
            setenv("TEMP", savedTemp.c_str(), 1);
        else
            unsetenv("TEMP");
    }

    fs::path write(const std::string& name, const std::string& text)
    {
        fs::path p = folder / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    static std::string read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(FileDsnTest, FindsByBaseNameIgnoringCaseAndExtension)
{
    write("a/Roads.txt", "x");
    write("b/Plans.dsn", "x");
    write("b/Roads.dsn", "x");
    std::wstring search = wpath(folder / "a") + L"/*.txt;" + wpath(folder / "b") + L"/*.dsn";
    struct Case
    {
        const wchar_t* name;
        int status;
        std::wstring path;
    } cases[] = {
        {L"PLANS", 0, wpath(folder / "b" / "Plans.dsn")},
        {L"roads", 0, wpath(folder / "a" / "Roads.txt")},   // first in the list, whatever its extension
        {L"Rivers", 32768, L"Rivers"},                 // not found: the name itself
    };
    for (const Case& c : cases)
    {
        wchar_t out[MAXFILELENGTH] = L"";
        EXPECT_EQ(c.status, qxDB_findFileDSN(out, c.name, search.c_str())) << hostTesting::toUtf8(c.name);
        EXPECT_EQ(c.path, std::wstring(out));
    }
    wchar_t out[MAXFILELENGTH] = L"";
    EXPECT_EQ(0, qxDB_findFileDSN(nullptr, L"plans", search.c_str()));
    EXPECT_EQ(32768, qxDB_findFileDSN(out, L"Plans", L""));
    EXPECT_STREQ(L"Plans", out);
    EXPECT_EQ(32768, qxDB_findFileDSN(out, nullptr, search.c_str()));
    EXPECT_EQ(32768, qxDB_findFileDSN(out, L"Plans", nullptr));
}

TEST_F(FileDsnTest, ReadsTheFirstOrLastValueOfAKey)
{
    fs::path dsn = write("x.dsn", "[ODBC]\r\n#DRIVER=commented\r\n  driver = first \r\nDBQ=\"/data/a b.mdb\" # where\r\n"
                                  "DRIVER=second\r\nEMPTY=\r\nDRIVERID=25\r\n");
    std::wstring path = wpath(dsn);
    struct Case
    {
        const wchar_t* key;
        bool lastWins;
        int status;
        const wchar_t* value;
    } cases[] = {
        {L"DRIVER", false, 0, L"first"},
        {L"Driver", true, 0, L"second"},
        {L"dbq", false, 0, L"/data/a b.mdb"},
        {L"EMPTY", false, 0, L""},
        {L"DriverId", false, 0, L"25"},
        {L"#DRIVER", false, 32768, L"unchanged"},
        {L"ODBC", false, 32768, L"unchanged"},
    };
    for (const Case& c : cases)
    {
        wchar_t out[64] = L"unchanged";
        EXPECT_EQ(c.status, qxDB_getKeyValueFromFileDSN(out, c.key, path.c_str(), 64, c.lastWins))
            << hostTesting::toUtf8(c.key);
        EXPECT_STREQ(c.value, out) << hostTesting::toUtf8(c.key);
    }
    // a value that does not fit fails and leaves the output alone
    wchar_t cut[4] = L"old";
    EXPECT_EQ(32768, qxDB_getKeyValueFromFileDSN(cut, L"DRIVER", path.c_str(), 4, false));
    EXPECT_STREQ(L"old", cut);
    wchar_t fits[6] = L"";
    EXPECT_EQ(0, qxDB_getKeyValueFromFileDSN(fits, L"DRIVER", path.c_str(), 6, false));
    EXPECT_STREQ(L"first", fits);
    EXPECT_EQ(32768, qxDB_getKeyValueFromFileDSN(cut, L"DRIVER", wpath(folder / "none.dsn").c_str(), 4, false));
}

TEST_F(FileDsnTest, ReplacesEveryLineOfTheKeyOrAppendsIt)
{
    fs::path dsn = write("x.dsn", "[ODBC]\n#DRIVER=old\nDriver=one\nDBQ=/a.mdb\nDRIVER = two\n");
    std::wstring path = wpath(dsn);
    bool found = false;
    EXPECT_EQ(0, qxDB_setKeyValueInFileDSN(&found, path.c_str(), L"DRIVER", L"new", false));
    EXPECT_TRUE(found);
    EXPECT_EQ("[ODBC]\n#DRIVER=old\nDRIVER=new\nDBQ=/a.mdb\nDRIVER=new\n", read(dsn));

    // a missing key without appending: the file is written back unchanged
    EXPECT_EQ(0, qxDB_setKeyValueInFileDSN(&found, path.c_str(), L"UID", L"me", false));
    EXPECT_FALSE(found);
    EXPECT_EQ("[ODBC]\n#DRIVER=old\nDRIVER=new\nDBQ=/a.mdb\nDRIVER=new\n", read(dsn));

    // appended: the key's own line feed leaves an empty line after it
    EXPECT_EQ(0, qxDB_setKeyValueInFileDSN(&found, path.c_str(), L"UID", L"me", true));
    EXPECT_TRUE(found);
    EXPECT_EQ("[ODBC]\n#DRIVER=old\nDRIVER=new\nDBQ=/a.mdb\nDRIVER=new\nUID=me\n\n", read(dsn));
    EXPECT_TRUE(fs::is_empty(folder / "tmp"));   // the temporary copy is gone

    // an empty file without appending writes nothing
    fs::path empty = write("empty.dsn", "");
    EXPECT_EQ(32768, qxDB_setKeyValueInFileDSN(&found, wpath(empty).c_str(), L"UID", L"me", false));
    EXPECT_FALSE(found);
    EXPECT_EQ("", read(empty));
    EXPECT_EQ(32768, qxDB_setKeyValueInFileDSN(nullptr, wpath(folder / "none.dsn").c_str(), L"UID", L"me", true));
    EXPECT_FALSE(fs::exists(folder / "none.dsn"));
}

// A key's change swept over the stand-in's injected faults: the changed file whole and
// success, or a failure with the old one byte for byte; ended at each call, the next
// change finds old or new and leaves nothing beside.
TEST_F(FileDsnTest, EveryWriteOfAChangeSurvivesItsFailureAndItsInterruption)
{
    const fs::path dsn = folder / "dsns" / "x.dsn";
    const std::vector<fs::path> watched = {folder / "dsns"};
    const auto change = [&] {
        bool found = false;
        return qxDB_setKeyValueInFileDSN(&found, wpath(dsn).c_str(), L"DRIVER", L"new", true) == 0;
    };
    qmtest::SweepJob job = {"a key replaced", watched,
                            [&] { qmtest::restore(watched, {{dsn.string(), "[ODBC]\nDRIVER=old\nDBQ=/a.mdb\n"}}); },
                            change};
    EXPECT_GT(qmtest::sweep(job), 1u);
}

// A value is the rest of its line ("#" inside it is text); what is written reads back the
// same, with quotes only where the reader needs them; other lines keep their bytes.
TEST_F(FileDsnTest, ValuesReadBackAsWrittenAndOtherLinesKeepTheirBytes)
{
    const std::string others = "[ODBC]\r\n# caf\xe9 notes\r\nUID=m\xfcller\r\nDBQ=old\r\n";
    fs::path          dsn = write("r.dsn", others);
    std::wstring      path = wpath(dsn);
    struct Case
    {
        const wchar_t* value;
        const char*    line;   // as the file holds it
    } cases[] = {
        {L"C:\\Proj#2\\plan.mdb", "DBQ=C:\\Proj#2\\plan.mdb"},
        {L"C:\\My Docs\\a;b.mdb", "DBQ=C:\\My Docs\\a;b.mdb"},
        {L" lead and trail ", "DBQ=\" lead and trail \""},
        {L"\"quoted\"", "DBQ=\"\"\"quoted\"\"\""},
        {L"Gr\u00f6\u00dfe", "DBQ=Gr\xc3\xb6\xc3\x9f" "e"},
        {L"", "DBQ="},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        bool found = false;
        ASSERT_EQ(0, qxDB_setKeyValueInFileDSN(&found, path.c_str(), L"DBQ", c.value, false));
        EXPECT_TRUE(found);
        EXPECT_EQ("[ODBC]\r\n# caf\xe9 notes\r\nUID=m\xfcller\r\n" + std::string(c.line) + "\r\n", read(dsn));
        wchar_t out[64] = L"";
        EXPECT_EQ(0, qxDB_getKeyValueFromFileDSN(out, L"DBQ", path.c_str(), 64, false));
        EXPECT_EQ(std::wstring(c.value), std::wstring(out));
    }
    // a value past the limit is refused, the file as it was
    const std::string before = read(dsn);
    EXPECT_EQ(32768, qxDB_setKeyValueInFileDSN(nullptr, path.c_str(), L"DBQ", std::wstring(1536, L'v').c_str(), false));
    EXPECT_EQ(before, read(dsn));
    EXPECT_EQ(0, qxDB_setKeyValueInFileDSN(nullptr, path.c_str(), L"DBQ", std::wstring(1535, L'v').c_str(), false));
    std::vector<wchar_t> longValue(1536);
    EXPECT_EQ(0, qxDB_getKeyValueFromFileDSN(longValue.data(), L"DBQ", path.c_str(), 1536, false));
    EXPECT_EQ(std::wstring(1535, L'v'), std::wstring(longValue.data()));
    EXPECT_EQ(1u, std::distance(fs::directory_iterator(folder), fs::directory_iterator()) - 1)
        << "no temporary file left beside the File DSN";
}

// Property: any value comes back from the File DSN it is set in, or the set refuses it and
// leaves the file as it was (a line break cannot be part of a line's value).
TEST_F(FileDsnTest, AnyValueComesBackOrIsRefused)
{
    fs::path     dsn = write("any.dsn", "[ODBC]\r\nDRIVER=x\r\n");
    std::wstring path = wpath(dsn);
    qmtest::HazardTexts texts(14);
    for (const std::wstring& value : texts.batch(200, true))
    {
        const std::string what = testing::PrintToString(value), before = read(dsn);
        const int status = qxDB_setKeyValueInFileDSN(nullptr, path.c_str(), L"DBQ", value.c_str(), true);
        if (value.find_first_of(L"\r\n") != std::wstring::npos)
        {
            EXPECT_EQ(32768, status) << what;
            EXPECT_EQ(before, read(dsn)) << what;
            continue;
        }
        ASSERT_EQ(0, status) << what;
        wchar_t out[64] = L"";
        EXPECT_EQ(0, qxDB_getKeyValueFromFileDSN(out, L"DBQ", path.c_str(), 64, false)) << what;
        EXPECT_EQ(value, out) << what;
        wchar_t driver[8] = L"";
        EXPECT_EQ(0, qxDB_getKeyValueFromFileDSN(driver, L"DRIVER", path.c_str(), 8, false)) << what;
        EXPECT_STREQ(L"x", driver) << what;
    }
}

// A search path longer than 1023 characters still reaches its last folder.
TEST_F(FileDsnTest, FindsInTheLastFolderOfALongSearchPath)
{
    std::wstring search;
    for (int i = 0; i < 40; ++i)
    {
        const fs::path sub = folder / ("folder-with-a-long-name-" + std::to_string(i));
        fs::create_directories(sub);
        search += wpath(sub) + L"/*.dsn;";
    }
    write("folder-with-a-long-name-39/Last.dsn", "[ODBC]\n");
    ASSERT_GT(search.size(), 1023u);
    wchar_t out[MAXFILELENGTH] = L"";
    EXPECT_EQ(0, qxDB_findFileDSN(out, L"Last", search.c_str()));
    EXPECT_EQ(wpath(folder / "folder-with-a-long-name-39" / "Last.dsn"), std::wstring(out));
}

TEST_F(FileDsnTest, RewritesACopyChosenInTheDialogForAnotherDriver)
{
    fs::path old = write("dsn/Jet.dsn", "[ODBC]\nDRIVER=Old\nDBQ=/a.mdb\n");
    std::wstring search = wpath(folder / "dsn") + L"/*.dsn";
    bool proceed = true;
    wchar_t newPath[MAXFILELENGTH] = L"";
    wchar_t connect[MAXFILELENGTH] = L"";

    // cancelled
    hostTesting::pushFileAnswer(L"");
    EXPECT_EQ(32768, qxDB_rewriteFileDSNDriver(&proceed, newPath, wpath(old).c_str(), connect, search.c_str(), L"New"));
    EXPECT_FALSE(proceed);
    const hostTesting::FileChooserRecord& chooser = hostTesting::lastFileChooser();
    EXPECT_EQ(wpath(folder / "dsn" / "Jet (ACE).dsn"), chooser.defaultFile);
    EXPECT_EQ(L"*.dsn", chooser.defaultFilter);
    EXPECT_EQ(L"Create New File Data Source Name (DSN)", chooser.title);
    EXPECT_EQ("[ODBC]\nDRIVER=Old\nDBQ=/a.mdb\n", read(old));

    // a new name without extension gets ".dsn"; the old file stays as it was
    hostTesting::pushFileAnswer(wpath(folder / "dsn" / "Copy"));
    EXPECT_EQ(0, qxDB_rewriteFileDSNDriver(&proceed, newPath, wpath(old).c_str(), connect, search.c_str(), L"New"));
    EXPECT_TRUE(proceed);
    fs::path copy = folder / "dsn" / "Copy.dsn";
    EXPECT_EQ(wpath(copy), std::wstring(newPath));
    EXPECT_EQ(L"DSN=" + wpath(copy), std::wstring(connect));
    EXPECT_EQ("[ODBC]\nDRIVER=New\nDBQ=/a.mdb\n", read(copy));
    EXPECT_EQ("[ODBC]\nDRIVER=Old\nDBQ=/a.mdb\n", read(old));

    // the old file itself chosen: rewritten in place
    hostTesting::pushFileAnswer(wpath(old));
    EXPECT_EQ(0, qxDB_rewriteFileDSNDriver(&proceed, newPath, wpath(old).c_str(), connect, search.c_str(), L"New"));
    EXPECT_EQ("[ODBC]\nDRIVER=New\nDBQ=/a.mdb\n", read(old));

    EXPECT_EQ(32768, qxDB_rewriteFileDSNDriver(nullptr, newPath, wpath(old).c_str(), connect, search.c_str(), L"New"));

    // the connection must name the whole path: "DSN=" and a path of 1020 characters pass
    // MAXFILELENGTH - 1 (swprintf failed and the rewrite went on with no connection)
    {
        std::wstring far = wpath(folder / "far");
        while (far.size() < 1020 - std::wcslen(L"/F.dsn"))
            far += far.size() % 100 == 0 ? L'/' : L'f';
        fs::create_directories(far);
        const std::wstring farDsn = far + L"/F.dsn";
        ASSERT_EQ(1020u, farDsn.size());
        std::ofstream(fs::path(farDsn), std::ios::binary) << "[ODBC]\nDRIVER=Old\n";
        std::wcscpy(connect, L"before");
        hostTesting::pushFileAnswer(farDsn);
        EXPECT_EQ(32768, qxDB_rewriteFileDSNDriver(&proceed, newPath, farDsn.c_str(), connect, search.c_str(), L"New"));
        EXPECT_FALSE(proceed);
        EXPECT_EQ(std::wstring(L"before"), std::wstring(connect));
        EXPECT_EQ("[ODBC]\nDRIVER=Old\n", read(fs::path(farDsn)));
    }

    // a File DSN without a DRIVER line: the copy names the new driver
    fs::path bare = write("dsn/Bare.dsn", "[ODBC]\nDBQ=/b.mdb\n");
    hostTesting::pushFileAnswer(wpath(folder / "dsn" / "BareCopy.dsn"));
    EXPECT_EQ(0, qxDB_rewriteFileDSNDriver(&proceed, newPath, wpath(bare).c_str(), connect, search.c_str(), L"New"));
    wchar_t driver[32] = L"";
    EXPECT_EQ(0, qxDB_getKeyValueFromFileDSN(driver, L"DRIVER", newPath, 32, false));
    EXPECT_STREQ(L"New", driver);
}

} // namespace
