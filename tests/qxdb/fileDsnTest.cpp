// File DSN files: found by base name along a search path, keys read, replaced and added,
// and a copy made for another driver through the file dialog.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "qxDB.h"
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
    wchar_t cut[4] = L"";
    EXPECT_EQ(0, qxDB_getKeyValueFromFileDSN(cut, L"DRIVER", path.c_str(), 4, false));
    EXPECT_STREQ(L"fir", cut);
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
}

} // namespace
