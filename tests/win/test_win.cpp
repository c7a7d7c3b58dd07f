// Windows helpers over the stand-in's Windows services: folders, registry, INI files,
// file times, names and users, and the ODBC data-source administrator.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <gtest/gtest.h>
#include "host/testingWin.h"
#include "ovDomain.h"
#include "ovFile.h"
#include "ovProfile.h"
#include "ovWinAPI.h"
#include "qxDBWin.h"
#include "qxWin32.h"
#include "winShell.h"
#include "winUser.h"
#include "common/tempFolder.h"

namespace fs = std::filesystem;

namespace {

// Widens byte by byte without decoding, which is right for ASCII text such as the paths and names
// used here.
std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Reads in binary so that carriage returns survive; the INI test compares the file's exact bytes.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every test gets its own folder and configuration home, so the registry and the INI
// files never reach the real one.
struct Win : ::testing::Test
{
    qmtest::TempFolder temp;
    // Initialised from temp, so it has to stay declared after it.
    fs::path           dir = temp.path();
    void SetUp() override
    {
        // The variable is set before the stores are reloaded, since the reload is what makes them
        // look in the new home.
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        hostTesting::reloadWindowsStores();
        hostTesting::clearWinMessageBoxes();
    }
    void TearDown() override
    {
        // Drops the registry and INI values held in memory, then takes back the user file and page
        // size that a test may have set. Drive mappings and special folders are not reset here, so
        // tests that change them undo it themselves.
        hostTesting::reloadWindowsStores();
        hostTesting::setUserDatabase("", "");
        hostTesting::setUserEnumPageSize(0);
    }
    // The relative part is joined as it is, so a backslash in it reaches the tested function
    // unchanged.
    std::wstring wpath(const std::string& rel) const { return W((dir / rel).string()); }
};

std::string currentUser()
{
    // Looks up the effective user. The record belongs to the C library, so the name is copied out;
    // a user without an entry gives an empty string.
    struct passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

} // namespace

TEST_F(Win, MakeDirectory)
{
    // One path that is already a folder and one that is a plain file, for the cases where the
    // target exists and where a parent can't be made.
    fs::create_directories(dir / "have");
    std::ofstream(dir / "file") << "x";
    // Missing parents are made along the way, either slash separates folders, and an existing
    // folder counts as success. A name without a parent folder is refused.
    struct Case
    {
        std::wstring path;
        int status;
        const char* made;   // a folder that must exist afterwards, or null
    } cases[] = {
        {wpath("a/b/c"), 0, "a/b/c"},
        {wpath("x\\y"), 0, "x/y"},
        {wpath("have"), 0, "have"},
        {L"bare", OVWINAPI_ERROR, nullptr},
        {L"", OVWINAPI_ERROR, nullptr},
        {wpath("file/sub"), EEXIST, nullptr},    // making the parent fails: the C runtime's error number
    };
    for (const Case& c : cases)
    {
        // The path is printed through fs::path because a narrow stream does not print wide strings
        // as text.
        EXPECT_EQ(c.status, ovWinAPI_makeDirectory(c.path.c_str())) << fs::path(c.path);
        if (c.made)
        {
            EXPECT_TRUE(fs::is_directory(dir / c.made));
        }
    }
    // A relative name would have been made in the current folder, outside the temporary one.
    EXPECT_FALSE(fs::exists("bare"));
    EXPECT_EQ(OVWINAPI_ERROR, ovWinAPI_makeDirectory(nullptr));
}

// A drive's root is never found by a file search; parents are made below it all the same.
TEST_F(Win, MakeDirectoryBelowAMappedDriveRoot)
{
    // Q: stands for the test's own folder, so Q:\m\n must appear as m/n below it.
    hostTesting::mapDrive(L'Q', dir.string());
    EXPECT_EQ(0, ovWinAPI_makeDirectory(L"Q:\\m\\n"));
    EXPECT_TRUE(fs::is_directory(dir / "m" / "n"));
    EXPECT_EQ(0, ovWinAPI_makeDirectory(L"Q:/top"));
    EXPECT_TRUE(fs::is_directory(dir / "top"));
    // The mapping is kept outside the fixture, so it is removed here.
    hostTesting::mapDrive(L'Q', "");
}

TEST_F(Win, ParentDir)
{
    struct Case
    {
        const wchar_t* path;
        int addSeparator;
        int status;
        const wchar_t* parent;
    } cases[] = {
        {L"C:\\a\\b", 1, 0, L"C:\\a/"},
        {L"C:\\a\\b", 0, 0, L"C:\\a"},
        {L"C:\\a", 0, 0, L"C:\\"},
        {L"C:\\", 0, OVWINAPI_ERROR, nullptr},
        {L"C:", 0, OVWINAPI_ERROR, nullptr},
        {L"/", 1, OVWINAPI_ERROR, nullptr},
        {L"/data/site.dgn", 0, 0, L"/data"},
        {L"name", 0, 0, L""},
    };
    for (const Case& c : cases)
    {
        wchar_t out[64];
        std::wcscpy(out, c.path);
        // Input and output are the same buffer, so this also checks that the function can work in
        // place.
        EXPECT_EQ(c.status, ovWinAPI_getParentDir(out, out, c.addSeparator)) << fs::path(c.path);
        // After a failure the content of the buffer is not checked, just the status.
        if (c.parent)
        {
            EXPECT_EQ(std::wstring(c.parent), out);
        }
    }
    wchar_t out[8];
    EXPECT_EQ(OVWINAPI_ERROR, ovWinAPI_getParentDir(nullptr, L"C:\\a", 0));
    EXPECT_EQ(OVWINAPI_ERROR, ovWinAPI_getParentDir(out, nullptr, 0));
}

TEST_F(Win, RegistryValues)
{
    // The same key and name get a value in each registry view. Windows keeps the 32-bit view of
    // SOFTWARE below WOW6432Node, so the text that comes back tells which view was read.
    const std::wstring key = L"SOFTWARE\\Quill\\Drivers";
    ASSERT_TRUE(hostTesting::setRegistryString(HKEY_LOCAL_MACHINE, key, L"Name", L"sixty-four"));
    ASSERT_TRUE(hostTesting::setRegistryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Quill\\Drivers", L"Name", L"thirty-two"));
    ASSERT_TRUE(hostTesting::setRegistryDword(HKEY_LOCAL_MACHINE, key, L"Count", 7));
    ASSERT_TRUE(hostTesting::setRegistryString(HKEY_CURRENT_USER, L"Software\\Quill", L"Long", L"abcdefgh"));

    struct Case
    {
        const wchar_t* hive;
        std::wstring key;
        const wchar_t* name;
        // The length counts the terminator: abcdefgh needs 9, and a length of 4 leaves abc. View 1
        // reads the 32-bit values, 2 the 64-bit ones, and 0 the view of the process.
        int length, view, status;
        const wchar_t* value;   // the output afterwards
    } cases[] = {
        {L"HKLM", key, L"Name", 64, 2, 0, L"sixty-four"},
        {L"HKLM", key, L"name", 64, 0, 0, L"sixty-four"},   // the process's own view is 64-bit; names ignore case
        {L"HKLM", key, L"Name", 64, 1, 0, L"thirty-two"},
        {L"HKLM", L"software\\quill\\drivers", L"Name", 64, 1, 0, L"thirty-two"},
        {L"hklm", key, L"Name", 64, 2, OVWINAPI_ERROR, L"unchanged"},
        {L"HKLM", key, L"Count", 64, 2, 0, L"unchanged"},   // not a string: not copied
        {L"HKLM", key, L"Missing", 64, 2, OVWINAPI_ERROR, L"unchanged"},
        {L"HKCU", key, L"Name", 64, 2, OVWINAPI_ERROR, L"unchanged"},   // hives are separate
        {L"HKCR", L"", L"Name", 64, 0, OVWINAPI_ERROR, L"unchanged"},
        {L"HKCU", L"Software\\Quill", L"Long", 4, 0, 0, L"abc"},        // cut and terminated
        {L"HKCU", L"Software\\Quill", L"Long", 9, 0, 0, L"abcdefgh"},
        {nullptr, key, L"Name", 64, 0, OVWINAPI_ERROR, L"unchanged"},
    };
    // The first pass reads the values as they were just set, the second after the reload at the
    // end of the loop, so both must agree.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const Case& c : cases)
        {
            wchar_t out[16];
            std::wcscpy(out, L"unchanged");
            // Remembers the character just behind the allowed length. With a length of 4 that is
            // the a of "unchanged", which must still stand after abc and its terminator are
            // written.
            wchar_t past = c.length < 16 ? out[c.length] : 0;
            EXPECT_EQ(c.status, ovWinAPI_readRegistryValue(out, c.hive, c.key.c_str(), c.name, c.length, c.view))
                << fs::path(c.key) << " " << fs::path(c.name) << " view " << c.view;
            EXPECT_EQ(std::wstring(c.value), out);
            if (c.length < 16)
            {
                EXPECT_EQ(past, out[c.length]);   // nothing past the length
            }
        }
        // a restart of the store reads the same values back from its files
        hostTesting::reloadWindowsStores();
    }
    // Each hive that was written has a file of its own.
    EXPECT_TRUE(fs::exists(dir / "config/qmhost/hklm.reg"));
    EXPECT_TRUE(fs::exists(dir / "config/qmhost/hkcu.reg"));
}

TEST_F(Win, ProfileStrings)
{
    fs::path ini = dir / "app.ini";
    std::string file = ini.string();
    // Sets up what the reads and writes must cope with: a comment, a blank after a value, a quoted
    // value, and the key Root in two sections.
    std::ofstream(ini) << "; settings\r\n[Paths]\r\nRoot = /data \r\nQuoted=\"a b\"\r\n\r\n[Other]\r\nRoot=x\r\n";
    // The three writes cover a new key in an existing section, a new section, and a new value for
    // an existing key. Two of them use other capitals than the file, and must still find their
    // place.
    EXPECT_EQ(0, ovProfile_writeProfileString("paths", "Log", "/var/log", file.c_str()));
    EXPECT_EQ(0, ovProfile_writeProfileString("New", "Key", "v", file.c_str()));
    EXPECT_EQ(0, ovProfile_writeProfileString("Other", "root", "y", file.c_str()));
    struct Case
    {
        const char* section;
        const char* key;
        // Counts the terminator, so a size of 5 cuts /var/log to /var.
        int size;
        const char* value;
    } cases[] = {
        {"Paths", "Root", 64, "/data"},
        {"PATHS", "root", 64, "/data"},
        {"Paths", "Quoted", 64, "a b"},
        {"Paths", "Log", 64, "/var/log"},
        {"Paths", "Log", 5, "/var"},
        {"Other", "Root", 64, "y"},
        {"New", "key", 64, "v"},
        {"Paths", "Missing", 64, "default"},
        {"Nowhere", "Root", 64, "default"},
    };
    for (const Case& c : cases)
    {
        char out[64] = "";
        // The result is the number of characters copied, also when the text was cut or the default
        // was used: 4 for /var, 7 for default.
        EXPECT_EQ(static_cast<int>(std::strlen(c.value)),
                  ovProfile_getProfileString(c.section, c.key, "default", out, c.size, file.c_str()));
        EXPECT_STREQ(c.value, out) << c.section << "/" << c.key;
    }
    // the first section keeps its comment and order
    std::string text = readFile(ini);
    // Position 0 means that the file starts with this text. Reading trims the blank and the
    // quotes, but the write leaves them in the file and puts Log after the section's last key,
    // before the empty line.
    EXPECT_EQ(0u, text.find("; settings\r\n[Paths]\r\nRoot = /data \r\nQuoted=\"a b\"\r\nLog=/var/log\r\n"));

    // In the Windows call a null value deletes the key and a null key the whole section. These
    // wrappers refuse both, and the file stays as it was.
    EXPECT_EQ(OVWINAPI_ERROR, ovProfile_writeProfileString("Paths", "Root", nullptr, file.c_str()));
    EXPECT_EQ(OVWINAPI_ERROR, ovProfile_writeProfileString("Paths", nullptr, "v", file.c_str()));
    EXPECT_EQ(text, readFile(ini));
    char out[8];
    EXPECT_EQ(OVWINAPI_ERROR, ovProfile_getProfileString("Paths", "Root", nullptr, out, 8, file.c_str()));

    // a bare file name lies in the Windows folder under the configuration folder
    EXPECT_EQ(0, ovProfile_writeProfileString("S", "K", "bare", "quill.ini"));
    EXPECT_TRUE(fs::exists(dir / "config/qmhost/windows/quill.ini"));
    char value[16] = "";
    // Reading with a bare name must resolve to the same folder as writing did; the small letters
    // match here too.
    EXPECT_EQ(4, ovProfile_getProfileString("s", "k", "", value, 16, "quill.ini"));
    EXPECT_STREQ("bare", value);
}

TEST_F(Win, FilesAndFolders)
{
    fs::create_directories(dir / "sub");
    // Taken just before and after the file is written, to bound the times read back.
    time_t before = time(nullptr);
    std::ofstream(dir / "sub/Site.dgn") << "x";
    time_t after = time(nullptr);
    // Plain names must match in case, a folder counts as found, and the wildcards work in the last
    // part of the path.
    struct Case
    {
        std::string path;
        bool found;
    } cases[] = {
        {"sub/Site.dgn", true}, {"sub/site.DGN", false}, {"sub/*.dgn", true}, {"sub/S?te.*", true},
        {"sub", true}, {"sub/*.txt", false}, {"missing/x", false},
    };
    for (const Case& c : cases)
    {
        std::string p = (dir / c.path).string();
        EXPECT_EQ(c.found ? 1 : 0, ovFile_fileExists(p.c_str())) << c.path;
        // Times are asked for the exact name and the patterns with an asterisk, so a pattern must
        // also lead to the times of the file it matches.
        if (c.path.find('*') != std::string::npos || c.path == "sub/Site.dgn")
        {
            int64_t created = 0, modified = 0;
            EXPECT_EQ(c.found ? 0 : OVWINAPI_ERROR, ovWinAPI_getFileTimes(W(p).c_str(), &created, &modified)) << c.path;
            if (c.found)
            {
                // The file system's clock and time() may differ by a tick.
                EXPECT_GE(modified, before - 1);
                EXPECT_LE(modified, after + 1);
                EXPECT_GE(created, before - 1);
                EXPECT_LE(created, modified);
            }
        }
    }
    std::wstring site = wpath("sub/Site.dgn");
    int64_t t = 0;
    // One of the two outputs may be null, as the next call shows, but not both.
    EXPECT_EQ(OVWINAPI_ERROR, ovWinAPI_getFileTimes(site.c_str(), nullptr, nullptr));
    EXPECT_EQ(0, ovWinAPI_getFileTimes(site.c_str(), nullptr, &t));
    EXPECT_EQ(0, ovFile_fileExists(nullptr));
    EXPECT_EQ(0, ovFile_isDeviceRemote(wpath("").c_str()));   // a local folder
    EXPECT_EQ(0, ovFile_isDeviceRemote(L""));

    char shortName[260] = "x";
    std::string longName = (dir / "sub/Site.dgn").string();
    // There are no short names on this file system, so the long path comes back unchanged.
    EXPECT_EQ(0, qxWin32_getShortPathName(longName.c_str(), shortName));
    EXPECT_EQ(longName, shortName);
    // 2 is the Windows error for a file that was not found. The earlier path is cleared from the
    // buffer and not left as a stale answer.
    EXPECT_EQ(2, qxWin32_getShortPathName((dir / "nothing").c_str(), shortName));
    EXPECT_STREQ("", shortName);
    EXPECT_EQ(OVWINAPI_ERROR, qxWin32_getShortPathName(nullptr, shortName));

    // the current folder, set and set back
    fs::path was = fs::current_path();
    // These two functions follow the Windows convention of nonzero for success, unlike the
    // neighbouring ones that return 0.
    EXPECT_NE(0, ovWinAPI_setCurrentDirA((dir / "sub").c_str()));
    // The current path has its symbolic links resolved, so the expected one is made canonical
    // before comparing.
    EXPECT_EQ(fs::canonical(dir / "sub"), fs::current_path());
    EXPECT_EQ(0, ovWinAPI_setCurrentDirW(wpath("missing").c_str()));
    // Returns to the starting folder before the temporary one is removed.
    EXPECT_NE(0, ovWinAPI_setCurrentDirW(W(was.string()).c_str()));
    EXPECT_EQ(was, fs::current_path());
}

// The native system folder is whole or none: a Windows folder too long for it left a folder
// cut inside "Sysnative" and reported success.
TEST_F(Win, ANativeSystemFolderLongerThanAPathHoldsIsRefused)
{
    // A slash and 248 letters make 249 characters; the 10 of \Sysnative bring it to 259, and the
    // terminator fills the buffer of 260. One more letter no longer fits.
    const std::string fits = "/" + std::string(MAX_PATH - 1 - 10 - 1, 'w');   // with "\Sysnative": 259
    struct Case
    {
        std::string windows;
        long        status;
        std::wstring path;
    } cases[] = {
        {fits, 0, W(fits) + L"\\Sysnative"},
        {fits + "w", OVWINAPI_ERROR, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.windows.size());
        hostTesting::setSpecialFolder(CSIDL_WINDOWS, c.windows);
        wchar_t out[MAX_PATH];
        // Marks the buffer, so the refused case shows that the output is emptied and not left as
        // it was.
        std::wcscpy(out, L"before");
        EXPECT_EQ(c.status, ovWinAPI_fileGetSystem32AppDataPath(out, 1));
        EXPECT_EQ(c.path, out);
    }
    // Takes the override away again, which the fixture does not do.
    hostTesting::setSpecialFolder(CSIDL_WINDOWS, "");
}

TEST_F(Win, SpecialFoldersAndEnvironment)
{
    // Two folders are listed; the first one is expected as the folder for all users.
    setenv("XDG_DATA_DIRS", "/srv/share:/usr/share", 1);
    hostTesting::setSpecialFolder(CSIDL_PROGRAM_FILES, "/opt/programs");
    struct Case
    {
        // The three functions share one signature, so a single loop can call them through this
        // pointer.
        long (*get)(wchar_t*);
        std::wstring expect;
    } cases[] = {
        {ovWinAPI_fileGetAllUsersAppDataPath, L"/srv/share"},
        {ovWinAPI_fileGetUserAppDataPath, wpath("config")},
        {ovWinAPI_fileGetProgramFilesPath, L"/opt/programs"},
    };
    for (const Case& c : cases)
    {
        wchar_t out[MAX_PATH] = L"";
        EXPECT_EQ(0, c.get(out));
        EXPECT_EQ(c.expect, out);
    }
    wchar_t out[MAX_PATH] = L"";
    EXPECT_EQ(0, ovWinAPI_fileGetSystem32AppDataPath(out, 0));
    EXPECT_EQ(wpath("config/qmhost/windows/system32"), out);
    // The second argument selects the native folder, which is formed by adding Sysnative to the
    // Windows folder.
    EXPECT_EQ(0, ovWinAPI_fileGetSystem32AppDataPath(out, 1));
    EXPECT_EQ(wpath("config/qmhost/windows") + L"\\Sysnative", out);
    // With the override gone, the function falls back to its own default, checked below.
    hostTesting::setSpecialFolder(CSIDL_PROGRAM_FILES, "");
    EXPECT_EQ(0, ovWinAPI_fileGetProgramFilesPath(out));
    EXPECT_EQ(std::wstring(L"/opt"), out);
    EXPECT_EQ(OVWINAPI_ERROR, ovWinAPI_fileGetUserAppDataPath(nullptr));
    // The environment outlives the test, so the variable is removed here.
    unsetenv("XDG_DATA_DIRS");

    // defined when the host was loaded, for the product's configuration
    EXPECT_NE(nullptr, std::getenv("APPDATA"));
    EXPECT_NE(nullptr, std::getenv("TEMP"));
}

TEST_F(Win, NamesAndUsers)
{
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    // The computer name is the host name up to its first dot. Without a dot, find gives npos and
    // substr keeps the whole name.
    std::string label = std::string(host).substr(0, std::string(host).find('.'));
    wchar_t wide[256];
    char narrow[256];
    EXPECT_EQ(0, ovWinAPI_getComputerNameW(wide));
    EXPECT_EQ(W(label), wide);
    EXPECT_EQ(0, ovWinAPI_getComputerNameA(narrow));
    EXPECT_EQ(label, narrow);

    // a local account has no directory name: the bare user name
    char login[256] = "";
    EXPECT_EQ(0, ovDomain_getCurrentLoginName(login, 256));
    EXPECT_EQ(currentUser(), login);
    EXPECT_EQ(0, ovDomain_getCurrentLoginName(nullptr, 256));

    // Accounts inside and outside the id range set below. Full names come with extra fields after
    // a comma, plain, and empty.
    std::ofstream(dir / "passwd") << "daemon:x:1:1:daemon:/usr/sbin:/bin/false\n"
                                     "ann:x:2001:2001:Ann Lee,Room 4,,:/home/ann:/bin/bash\n"
                                     "svc:x:1500:1500:Service:/srv:/bin/false\n"
                                     "bob:x:2002:2002::/home/bob:/bin/bash\n"
                                     "cy:x:2003:2003:Cy Young:/home/cy:/bin/bash\n"
                                     "nobody:x:65534:65534:nobody:/:/bin/false\n";
    // With 2000 to 60000 allowed, ann, bob and cy remain. The ids 1 and 1500 are too low and 65534
    // is too high.
    std::ofstream(dir / "login.defs") << "# accounts\nUID_MIN\t\t2000\nUID_MAX  60000\n";
    hostTesting::setUserDatabase((dir / "passwd").string(), (dir / "login.defs").string());
    // The list may arrive in pages. A size of 2 needs two pages for three users and a size of 1
    // needs three, so results must be joined across pages.
    for (unsigned page : {0u, 2u, 1u})
    {
        hostTesting::setUserEnumPageSize(page);
        char** logins = nullptr;
        char** names = nullptr;
        int count = -1;
        EXPECT_EQ(0, ovDomain_getAllUsers(nullptr, &logins, &names, &count));
        // An assert, because the lines below use the count to walk the arrays.
        ASSERT_EQ(3, count) << "page " << page;
        // Copies the entries first, as the arrays are released at the end of the round by
        // ovDomain_freeAllUsers, which needs the same count.
        std::vector<std::string> l(logins, logins + count), n(names, names + count);
        EXPECT_EQ(std::vector<std::string>({"ann", "bob", "cy"}), l);
        EXPECT_EQ(std::vector<std::string>({"Ann Lee", "", "Cy Young"}), n);
        ovDomain_freeAllUsers(logins, names, count);
    }
    char** logins = nullptr;
    int count = -1;
    // The computer's own name works like no name at all, and the output for full names may be left
    // out.
    EXPECT_EQ(0, ovDomain_getAllUsers(label.c_str(), &logins, nullptr, &count));
    EXPECT_EQ(3, count);
    ovDomain_freeAllUsers(logins, nullptr, count);
    // Another server succeeds with no users, and the array pointer is set to null, so there is
    // nothing to free.
    EXPECT_EQ(0, ovDomain_getAllUsers("\\\\otherserver", &logins, nullptr, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, logins);

    char full[256] = "";
    EXPECT_EQ(0, ovDomain_getUserFullName(nullptr, full, "ann"));
    EXPECT_STREQ("Ann Lee", full);
    // Marks the buffer, to tell an untouched output from one that was emptied.
    std::strcpy(full, "kept");
    EXPECT_EQ(0, ovDomain_getUserFullName(nullptr, full, "bob"));   // an empty full name changes nothing
    EXPECT_STREQ("kept", full);
    // the logged-on user is not in this database: the login name stays as the answer
    EXPECT_NE(0, ovDomain_getUserFullName(nullptr, full, nullptr));
    EXPECT_EQ(currentUser(), full);
}

TEST_F(Win, WindowSize)
{
    // The recorded positions are not cleared by the fixture, and the count below must start from
    // zero.
    hostTesting::clearWindowPositions();
    HWND window = GetDesktopWindow();
    EXPECT_EQ(0, ovWinAPI_resizeWindow(window, 640, 480));
    EXPECT_EQ(OVWINAPI_ERROR, ovWinAPI_resizeWindow(nullptr, 640, 480));
    // Two calls but one record: the null window was refused before anything was passed to the
    // window system.
    ASSERT_EQ(1u, hostTesting::windowPositions().size());
    const hostTesting::WindowPosRecord& r = hostTesting::windowPositions()[0];
    EXPECT_EQ(window, r.window);
    EXPECT_EQ(HWND_TOP, r.insertAfter);
    EXPECT_EQ(640, r.cx);
    EXPECT_EQ(480, r.cy);
    // SWP_NOMOVE makes the window system ignore the position, so the resize leaves the window
    // where it is.
    EXPECT_EQ(unsigned(SWP_NOMOVE | SWP_NOOWNERZORDER), r.flags);
}

TEST_F(Win, DataSourceAdministrator)
{
    const std::wstring key = L"Software\\ODBC\\ODBC.INI\\ODBC File DSN";
    auto defaultDir = [&]() {
        wchar_t out[256] = L"<none>";
        ovWinAPI_readRegistryValue(out, L"HKCU", key.c_str(), L"DefaultDSNDir", 256, 0);
        return std::wstring(out);
    };
    fs::create_directories(dir / "work");
    // Kept to check that the run gives the current folder back.
    fs::path was = fs::current_path();

    // without the key: it is made with the folder, which stays
    EXPECT_EQ(0, qxDBWin_openCressmereW(wpath("dsn").c_str(), nullptr, nullptr));
    EXPECT_EQ(wpath("dsn"), defaultDir());
    // One box comes up for each run, so the count below grows to 2 with the second one.
    ASSERT_EQ(1u, hostTesting::winMessageBoxes().size());   // no graphical administrator here
    EXPECT_EQ(L"Quillmarsh", hostTesting::winMessageBoxes()[0].title);
    EXPECT_FALSE(hostTesting::winMessageBoxes()[0].text.empty());
    EXPECT_EQ(unsigned(MB_OK), hostTesting::winMessageBoxes()[0].type);

    // an existing value is replaced for the run and restored; so is the current folder
    ASSERT_TRUE(hostTesting::setRegistryString(HKEY_CURRENT_USER, key, L"DefaultDSNDir", L"/old/dsn"));
    std::string other = (dir / "other").string();
    // The second argument is the folder to work in during the run, which is why the current folder
    // is compared afterwards.
    EXPECT_EQ(0, qxDBWin_openCressmereA(other.c_str(), (dir / "work").c_str(), GetDesktopWindow()));
    EXPECT_EQ(L"/old/dsn", defaultDir());
    EXPECT_EQ(was, fs::current_path());
    EXPECT_EQ(2u, hostTesting::winMessageBoxes().size());

    // no folder: the value is left alone
    EXPECT_EQ(0, qxDBWin_openCressmereA(nullptr, nullptr, nullptr));
    EXPECT_EQ(L"/old/dsn", defaultDir());
}
