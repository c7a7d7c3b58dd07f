/* Which driver the connection runs on, and data-source texts built from template files. */
#include <cstdio>
#include <cstring>
#include <cwchar>
#include "winBase.h"
#include "winCrt.h"
#include "qxDBWinInternal.h"

// The code answers which driver the connection uses and builds Jet connect strings and File DSN
// files from a template. The yes/no tests are made by one macro and look for fixed texts inside
// the driver name kept in the shared connection state; the search minds upper and lower case, and
// an empty name matches none of them. The testing hooks overwrite that state directly, so later
// tests answer for the name they set. Both Jet functions read the template through one helper and
// add the database path after it as a DBQ entry.
bool dbw_driverContains(const wchar_t* const* texts)
{
    const std::wstring& name = dbw_connection().driverName;
    for (; *texts; ++texts)
        if (name.find(*texts) != std::wstring::npos)
            return true;
    return false;
}

// The null pointer after the given texts ends the list; the search loop has no other stop.
#define QXDBWIN_DRIVER_TEST(function, ...)                                    \
    extern "C" int function(void)                                             \
    {                                                                         \
        static const wchar_t* const texts[] = {__VA_ARGS__, nullptr};         \
        return dbw_driverContains(texts) ? 1 : 0;                             \
    }

// A text may stand anywhere in the name: "Microsoft Access Driver (*.mdb)" counts as Access.
// "PostgreSQL Unicode" does not count as PostgreSQL here, since the text looked for is "PostgreSQL
// ANSI".
QXDBWIN_DRIVER_TEST(qxDBWin_driverIsAS400, L"Client Access ODBC Driver (32-bit)")
QXDBWIN_DRIVER_TEST(qxDBWin_driverIsDBase, L"Microsoft dBASE Driver")
QXDBWIN_DRIVER_TEST(qxDBWin_driverIsInformix, L"INFORMIX 3.30 32 BIT", L"Informix-CLI 2.5 (32 Bit)")
QXDBWIN_DRIVER_TEST(qxDBWin_driverIsMSAccess, L"Microsoft Access Driver")
QXDBWIN_DRIVER_TEST(qxDBWin_driverIsMSExcel, L"Microsoft Excel Driver")
QXDBWIN_DRIVER_TEST(qxDBWin_driverIsMSParadox, L"Microsoft Paradox Driver")
QXDBWIN_DRIVER_TEST(qxDBWin_driverIsMSSQL, L"SQL Native Client", L"SQL Server")
QXDBWIN_DRIVER_TEST(qxDBWin_driverIsMSText, L"Microsoft Text Driver")
QXDBWIN_DRIVER_TEST(qxDBWin_driverIsMySQL, L"MySQL ODBC", L"MySQL ODBC 3.51 Driver)", L"mySQL")
QXDBWIN_DRIVER_TEST(qxDBWin_driverIsOracle, L"Oracle")
QXDBWIN_DRIVER_TEST(qxDBWin_driverIsPostgreSQL, L"PostgreSQL ANSI")
QXDBWIN_DRIVER_TEST(qxDBWin_driverIsSybase, L"Sybase System 11", L"SYBASE ASE ODBC Driver",
                    L"INTERSOLV 3.10 32-BIT Sybase", L"Sybase SQL Anywhere 5.0")
QXDBWIN_DRIVER_TEST(qxDBWin_driverIsVisualFoxPro, L"Microsoft Visual FoxPro Driver")

extern "C" int qxDBWin_getDriverName(char* name)
{
    // No size is passed, so the caller's buffer must hold the whole 8-bit name and its terminator.
    const std::wstring& driver = dbw_connection().driverName;
    if (!name || driver.empty())
        return QXDBWIN_ERROR;
    std::string a = dbw_toA(driver);
    std::memcpy(name, a.c_str(), a.size() + 1);
    return 0;
}

/* What a driver would have answered, set by the tests (their support declares these). */
extern "C" void qxDBWinTesting_setDriverName(const wchar_t* name)
{
    // Null empties the name, after which the driver tests answer 0 and qxDBWin_getDriverName
    // fails.
    dbw_connection().driverName = name ? name : L"";
}

extern "C" void qxDBWinTesting_setCompletedConnectString(const wchar_t* text)
{
    dbw_connection().completed = text ? text : L"";
}

/* The whole template, read as text in pieces as they come; false when it cannot be opened.
   Files hold 8-bit text: bytes are read and converted once. */
static bool readTemplate(const wchar_t* path, std::wstring& text)
{
    FILE* file = _wfopen(path, L"rt");
    if (!file)
        return false;
    std::string bytes;
    char piece[100];
    // Each read gives at most 99 bytes, so a longer line arrives in several pieces and is joined
    // again here. Converting piece by piece could cut a multi-byte character in two.
    while (std::fgets(piece, sizeof piece, file))
        bytes += piece;
    std::fclose(file);
    text = dbw_fromA(bytes.c_str());
    return true;
}

extern "C" int qxDBWin_createJetConnectStr(wchar_t* connect, int size, const wchar_t* templateFile, const wchar_t* database)
{
    if (!connect || !templateFile || !database || size <= 0)
        return 1;
    connect[0] = 0;
    std::wstring text;
    if (!readTemplate(templateFile, text))
        return 1;
    // the whole string or none: a cut database path names another file
    const std::wstring out = text + L"DBQ=" + database;
    // One place is kept for the terminator: a size of 10 takes at most 9 characters. DBQ= follows
    // the template text directly, so the template has to end with its own separator.
    if (out.size() > static_cast<size_t>(size - 1))
        return 1;
    std::wmemcpy(connect, out.c_str(), out.size() + 1);
    return text.empty() ? 1 : 0;
}

extern "C" int qxDBWin_createJetFileDSN(wchar_t* connect, const wchar_t* templateFile, const wchar_t* dsnLocation, const wchar_t* database)
{
    if (!connect || !templateFile || !database)
        return 1;
    connect[0] = 0;
    std::wstring text;
    if (!readTemplate(templateFile, text) || text.empty())
        return 1;
    std::wstring path = dsnLocation ? dsnLocation : L"";
    // Only the folder part of dsnLocation is used: "C:\dsn\my.dsn" gives "C:\dsn\test.dsn".
    // Without a slash nothing is left of it and the file goes to the current directory.
    size_t slash = path.find_last_of(L"\\/");
    path.erase(slash == std::wstring::npos ? 0 : slash + 1);
    path += L"test.dsn";
    // written beside and put in place whole: a failed write leaves the old File DSN
    const std::wstring fresh = path + L".new";
    FILE*              file = _wfopen(fresh.c_str(), L"wt");
    if (!file)
        return 1;
    std::string bytes = dbw_toA(text + L"\nDBQ=" + database + L"\n");
    bool        written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first in the condition so that the file is closed even after a short write.
    // Its result counts too, because buffered bytes may fail to reach the disk only then.
    written = std::fclose(file) == 0 && written;
    if (!written || !MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
    {
        _wremove(fresh.c_str());
        return 1;
    }
    // "FileDSN=" has 8 characters, so with the terminator the text takes the path length plus 9;
    // connect must have that room.
    std::swprintf(connect, path.size() + 9, L"FileDSN=%ls", path.c_str());
    return 0;
}
