/* Special folders over the XDG folders, and the environment the product reads at load. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "core/fault.h"
#include "core/hostUtil.h"
#include "host/testingWin.h"
#include "winInternal.h"
#include "winShell.h"

namespace {

// Windows special folders are resolved to native paths by folderOf, which looks first in the
// overrides from setSpecialFolder and then at the XDG variables or a fixed default.
// SHGetFolderPathW and windowsFolder both ask it, and configFolder is the base of the Windows
// folder and what lies under it. APPDATA and TEMP are filled in while the program loads.
// makeFolders and writeFileAtomically do the disk work and ask hostFault before steps that a test
// may make fail.
std::map<int, std::string>& overrides()
{
    static std::map<int, std::string> folders;
    return folders;
}

// An unset variable and an empty one look alike to callers, and both lead to the default.
std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string userConfigHome()
{
    std::string home = env("XDG_CONFIG_HOME");
    if (home.empty())
        home = env("HOME") + "/.config";
    return home;
}

std::string folderOf(int csidl)
{
    auto it = overrides().find(csidl);
    if (it != overrides().end())
        return it->second;
    switch (csidl)
    {
    case CSIDL_APPDATA:
        return userConfigHome();
    case CSIDL_COMMON_APPDATA:
    {
        std::string dirs = env("XDG_DATA_DIRS");
        // "/a:/b" gives "/a"; without a colon find returns npos and the whole text is kept. A
        // leading colon gives an empty first entry, hence the default.
        std::string first = dirs.substr(0, dirs.find(':'));
        return first.empty() ? "/usr/local/share" : first;
    }
    case CSIDL_PROGRAM_FILES:
        return "/opt";
    case CSIDL_WINDOWS:
        return hostWin::configFolder() + "/windows";
    case CSIDL_SYSTEM:
        // Going through folderOf lets an override of the Windows folder move system32 with it.
        return folderOf(CSIDL_WINDOWS) + "/system32";
    default:
        // An empty path means the id is unknown; SHGetFolderPathW turns it into E_INVALIDARG.
        return "";
    }
}

/* The product reads APPDATA and TEMP as configuration variables. */
struct DefineAtLoad
{
    DefineAtLoad()
    {
        // A value that is already set is kept, even an empty one.
        if (!std::getenv("APPDATA"))
            setenv("APPDATA", userConfigHome().c_str(), 0);
        if (!std::getenv("TEMP"))
        {
            std::string tmp = env("TMPDIR");
            setenv("TEMP", tmp.empty() ? "/tmp" : tmp.c_str(), 0);
        }
    }
} gDefineAtLoad;

} // namespace

namespace hostWin {

std::string configFolder()
{
    return userConfigHome() + "/qmhost";
}

} // namespace hostWin

namespace hostTesting {
std::string hostConfigFolder() { return hostWin::configFolder(); }
}

namespace hostWin {

std::string windowsFolder()
{
    std::string folder = folderOf(CSIDL_WINDOWS);
    makeFolders(folder);
    return folder;
}

bool makeFolders(const std::string& path)
{
    // Starting at 1 skips the root: "/a/b" handles "/a" and then "/a/b", parents before children.
    for (size_t at = 1; at <= path.size(); ++at)
        if (at == path.size() || path[at] == '/')
        {
            std::string part = path.substr(0, at);
            struct stat there;
            if (::stat(part.c_str(), &there) == 0)
                continue;
            if (hostFault::Action a = hostFault::check(hostFault::Folder, part))
            {
                errno = hostFault::errnoOf(a);
                return false;
            }
            // EEXIST is no failure, since another process may have made the folder after the stat.
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
    struct stat st;
    // An existing file in the folder's place passes the loop, so the end result is tested for
    // being a folder.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The content goes to a temporary file in the same folder, which rename then puts in place in one
// step, so a reader sees the old file or the new one whole. The process id keeps the temporaries
// of two processes apart. Returns 0 or an error number.
int writeFileAtomically(const std::string& path, const std::string& content)
{
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && !makeFolders(path.substr(0, slash)))
        return errno ? errno : EIO;
    std::string temp = path + ".new" + std::to_string(::getpid());
    if (hostFault::Action a = hostFault::check(hostFault::Create, temp))
        return hostFault::errnoOf(a);
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return errno;
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // Faults are asked for only while ok holds, so an injected error does not replace an earlier
    // real one.
    if (hostFault::Action a = ok ? hostFault::check(hostFault::Write, temp) : hostFault::None)
        ok = false, errno = hostFault::errnoOf(a);
    ok = std::fflush(f) == 0 && ok;
    if (hostFault::Action a = ok ? hostFault::check(hostFault::Flush, temp) : hostFault::None)
        ok = false, errno = hostFault::errnoOf(a);
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = ok && ::fsync(fileno(f)) == 0;
    // Saved before fclose, which can change errno.
    int e = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || (hostFault::gArmed && hostFault::hit(hostFault::Rename, temp + " -> " + path)) ||
        std::rename(temp.c_str(), path.c_str()) != 0)
    {
        e = e ? e : errno;
        // No temporary file is left behind, and the file at path keeps its old content.
        std::remove(temp.c_str());
        return e ? e : EIO;
    }
    return 0;
}

} // namespace hostWin

HRESULT SHGetFolderPathW(HWND /*owner*/, int folder, HANDLE /*token*/, DWORD /*flags*/, wchar_t* path)
{
    if (!path)
        return E_INVALIDARG;
    // The id is the low byte; flag bits above it, such as CSIDL_FLAG_CREATE, are dropped, so no
    // folder is made here.
    std::string native = folderOf(folder & 0xFF);
    if (native.empty())
        return E_INVALIDARG;
    std::wstring wide = hostUtil::fromUtf8(native);
    // MAX_PATH includes the terminator, so 259 characters is the longest path that fits.
    if (wide.size() >= MAX_PATH)
        return E_FAIL;
    hostUtil::copyOut(path, MAX_PATH, wide);
    return S_OK;
}

BOOL PathRemoveFileSpecW(wchar_t* path)
{
    if (!path)
        return FALSE;
    std::wstring p = path;
    size_t dev = hostUtil::deviceLength(p);
    if (p.size() >= 2 && hostUtil::isSeparator(p[0]) && hostUtil::isSeparator(p[1]))
        return FALSE;   /* a network root is not taken apart */
    size_t last = std::wstring::npos;
    // With dev 2, "C:\a\b" has its last separator at 4 and is cut to "C:\a". "C:\a" has it at 2,
    // equal to dev, and is cut at 3 to keep "C:\" intact.
    for (size_t i = dev; i < p.size(); ++i)
        if (hostUtil::isSeparator(p[i]))
            last = i;
    size_t cut;
    if (last == std::wstring::npos)
        cut = dev;                          /* "C:name" and "name" */
    else if (last == dev)
        cut = p.size() > dev + 1 ? dev + 1 : std::wstring::npos;   /* keep the root's separator */
    else
        cut = last;
    // Nothing is left to remove, so the path stays as it is: "C:" with dev 2 would be cut at its
    // own end.
    if (cut == std::wstring::npos || cut >= p.size())
        return FALSE;
    path[cut] = 0;
    return TRUE;
}

namespace hostTesting {
void setSpecialFolder(int csidl, const std::string& folder)
{
    // An empty folder takes the override away and brings the default back.
    if (folder.empty())
        overrides().erase(csidl);
    else
        overrides()[csidl] = folder;
}
}
