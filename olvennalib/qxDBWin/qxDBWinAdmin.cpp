/* The ODBC data-source administrator with a chosen default File DSN folder. */
#include <cwchar>
#include <string>
#include "winBase.h"
#include "winRegistry.h"
#include "winUser.h"
#include "mdlCnv.h"
#include "qxDBWinInternal.h"

namespace {

// The code runs the ODBC data-source administrator with the caller's folder written into the
// registry value that names the default File DSN folder. The 8-bit entry point does the work: it
// saves and replaces the value, changes the current directory, shows the administrator, then puts
// directory and value back. The wide entry point converts its texts to 8 bits and calls the 8-bit
// one. The installer library is bound once for the process and kept in a static, which the step
// that shows the administrator reads.
const wchar_t kFileDsnKey[] = L"Software\\ODBC\\ODBC.INI\\ODBC File DSN";
const wchar_t kDefaultDir[] = L"DefaultDSNDir";

typedef BOOL (*ManageFunc)(HWND);
typedef SQLRETURN (*InstallerErrorFunc)(WORD, DWORD*, SQLWCHAR*, WORD, WORD*);

/* The installer is bound on first use; it may be missing. */
struct Installer
{
    ManageFunc         manage = nullptr;
    InstallerErrorFunc error = nullptr;
};

const Installer& installer()
{
    // The flag is set before the load is tried, so a missing library is looked for once and both
    // pointers then stay null. The library is not unloaded, because the pointers lead into it.
    static Installer bound;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        if (HMODULE lib = LoadLibraryW(L"odbccp32.dll"))
        {
            bound.manage = reinterpret_cast<ManageFunc>(GetProcAddress(lib, "SQLManageDataSources"));
            bound.error = reinterpret_cast<InstallerErrorFunc>(GetProcAddress(lib, "SQLInstallerErrorW"));
        }
    }
    return bound;
}

void runAdministrator(HWND parent)
{
    const Installer& inst = installer();
    // A missing installer ends the run silently; a message box follows only when the administrator
    // itself answers FALSE.
    if (!inst.manage || inst.manage(parent ? parent : GetDesktopWindow()))
        return;
    SQLWCHAR message[1024] = {0};
    WORD length = 0;
    DWORD code = 0;
    if (inst.error)
        inst.error(1, &code, message, 1023, &length);
    std::wstring text = dbw_fromSql(message, length);
    MessageBoxW(parent, text.c_str(), L"Quillmarsh", MB_OK);
}

std::wstring widen(const char* text)
{
    WString wide;
    wide.AssignA(text);
    return wide;
}

} // namespace

extern "C" int qxDBWin_openCressmereA(const char* defaultFolder, const char* workingFolder, void* parent)
{
    LONG status = ERROR_SUCCESS;
    std::wstring folder = defaultFolder ? widen(defaultFolder) : std::wstring();
    // The registry takes a size in bytes with the terminator: "C:\dsn" has 6 characters, so 7
    // units are written.
    const DWORD folderBytes = static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t));
    /* room for 256 characters, as the value holds on Windows */
    unsigned char saved[256 * sizeof(wchar_t)];
    DWORD savedSize = sizeof saved, savedType = REG_NONE;
    bool restore = false;

    HKEY key = nullptr;
    LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, kFileDsnKey, 0, KEY_ALL_ACCESS, &key);
    if (opened == ERROR_SUCCESS)
    {
        // savedSize goes in as the room and comes out as the bytes read. If the read fails, for
        // example because the value is missing or too long, nothing is replaced and that status is
        // returned unless a later step sets another.
        status = RegQueryValueExW(key, kDefaultDir, nullptr, &savedType, saved, &savedSize);
        if (status == ERROR_SUCCESS && defaultFolder)
        {
            status = RegSetValueExW(key, kDefaultDir, 0, savedType, reinterpret_cast<const unsigned char*>(folder.c_str()), folderBytes);
            // Set only once the old value has been both read and overwritten, so the step after
            // the run has a real value to put back.
            restore = status == ERROR_SUCCESS;
        }
        RegCloseKey(key);
    }
    else
    {
        status = opened;
        if (defaultFolder && RegCreateKeyExW(HKEY_CURRENT_USER, kFileDsnKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS)
        {
            status = RegSetValueExW(key, kDefaultDir, 0, REG_SZ, reinterpret_cast<const unsigned char*>(folder.c_str()), folderBytes);
            RegCloseKey(key);
        }
    }

    wchar_t previous[4096] = L"";
    // The call gives 0 on failure and the size it needs when the buffer is too small. In both
    // cases previous holds no usable path, hence the range test before going back.
    DWORD kept = workingFolder ? GetCurrentDirectoryW(4096, previous) : 0;
    if (workingFolder)
        SetCurrentDirectoryW(widen(workingFolder).c_str());
    runAdministrator(static_cast<HWND>(parent));
    if (kept > 0 && kept < 4096)
        SetCurrentDirectoryW(previous);   /* the caller's relative paths stay valid */

    if (restore)
    {
        // The key was closed before the administrator ran, so it is opened again. The saved type
        // and byte count go back with the bytes, and the status of this step replaces the earlier
        // one.
        LONG st = RegOpenKeyExW(HKEY_CURRENT_USER, kFileDsnKey, 0, KEY_ALL_ACCESS, &key);
        if (st == ERROR_SUCCESS)
        {
            st = RegSetValueExW(key, kDefaultDir, 0, savedType, saved, savedSize);
            RegCloseKey(key);
        }
        status = st;
    }
    return static_cast<int>(status);
}

extern "C" int qxDBWin_openCressmereW(const wchar_t* defaultFolder, const wchar_t* workingFolder, void* parent)
{
    std::string folder, working;
    // A null text stays null, so "no folder given" remains distinct from an empty one. The
    // returned pointer leads into out, which must live until the call below returns.
    auto narrow = [](const wchar_t* w, std::string& out) -> const char* {
        if (!w)
            return nullptr;
        // Four bytes per character and a terminator are reserved: "abc" gets 13. The count that
        // comes back includes the terminator, so 4 becomes a size of 3.
        out.resize(std::wcslen(w) * 4 + 1);
        int n = mdlCnv_convertUnicodeToMultibyte(w, -1, out.data(), static_cast<int>(out.size()));
        out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
        return out.c_str();
    };
    const char* f = narrow(defaultFolder, folder);
    const char* w = narrow(workingFolder, working);
    return qxDBWin_openCressmereA(f, w, parent);
}
