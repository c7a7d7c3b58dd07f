/* Windows base services: the last error, file finding and times, drives, the current
   folder, short names, the computer name and run-time binding of libraries. */
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>
#include "core/fault.h"
#include "core/hostUtil.h"
#include "winBase.h"

namespace {

// One value for each thread, so a failure in one thread does not overwrite the error another is
// about to read.
thread_local DWORD gLastError = 0;

struct Found
{
    std::wstring name;
    std::string  native;
};

// The names are gathered once by FindFirstFileW; attributes, sizes and times are read only when an
// entry is handed out. FindClose frees the search.
struct Search
{
    std::vector<Found> entries;
    size_t             next = 0;
};

// One second after the start of 1970 gives 116444736010000000, split into two 32-bit halves. Times
// before 1970 come out right too: the negative seconds wrap as unsigned and the sum wraps back.
FILETIME fileTime(const struct timespec& t)
{
    /* 100 ns intervals between 1601 and 1970 */
    const unsigned long long epoch = 116444736000000000ULL;
    unsigned long long v = epoch + static_cast<unsigned long long>(t.tv_sec) * 10000000ULL + static_cast<unsigned long long>(t.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFF), static_cast<DWORD>(v >> 32)};
}

// Returns false before touching data when the file cannot be examined. statx follows links here,
// so a link whose target is missing fails as well.
bool fill(const Found& f, WIN32_FIND_DATAW* data)
{
    struct statx sx;
    if (statx(AT_FDCWD, f.native.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = S_ISDIR(sx.stx_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // READONLY takes the place of NORMAL. A folder keeps its DIRECTORY attribute whatever its
    // permissions are.
    if (access(f.native.c_str(), W_OK) != 0 && !S_ISDIR(sx.stx_mode))
        data->dwFileAttributes = FILE_ATTRIBUTE_READONLY;
    /* a symbolic link is a reparse point, as on the real system */
    struct stat link;
    // A second look by lstat is needed because statx followed the link: size, times and the folder
    // attribute above are those of the target.
    if (::lstat(f.native.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        data->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    auto ts = [](const struct statx_timestamp& t) { return timespec{t.tv_sec, static_cast<long>(t.tv_nsec)}; };
    data->ftLastWriteTime = fileTime(ts(sx.stx_mtime));
    data->ftLastAccessTime = fileTime(ts(sx.stx_atime));
    // Not every file system records a creation time. The mask tells whether this one did;
    // otherwise the last write time is given.
    data->ftCreationTime = (sx.stx_mask & STATX_BTIME) ? fileTime(ts(sx.stx_btime)) : data->ftLastWriteTime;
    // A size of 5 GiB, 0x140000000, becomes high 1 and low 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(sx.stx_size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(sx.stx_size & 0xFFFFFFFF);
    hostUtil::copyOut(data->cFileName, MAX_PATH, f.name);
    return true;
}

} // namespace

DWORD GetLastError() { return gLastError; }
void  SetLastError(DWORD error) { gLastError = error; }

// Splits the pattern into folder and last part, collects the matches, and lets FindNextFileW
// deliver the first. Wildcards are looked for in the last part alone. On success the caller owns
// the search and ends it with FindClose.
HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* data)
{
    if (!pattern || !data || !*pattern)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::wstring p = hostUtil::normalizeSeparators(pattern);
    size_t slash = p.rfind(L'/');
    std::wstring folder = slash == std::wstring::npos ? p.substr(0, hostUtil::deviceLength(p)) : p.substr(0, slash + 1);
    std::wstring last = p.substr(folder.size());
    Search* s = new Search;
    // A pattern ending in a separator leaves no name to look for.
    if (last.empty())
    {
        delete s;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!hostUtil::hasWildcard(last))
    {
        std::string native = hostUtil::nativePath(p);
        struct stat st;
        // A missing file simply leaves the list empty, and the common failure path below reports
        // it.
        if (::stat(native.c_str(), &st) == 0)
            s->entries.push_back({last, native});
    }
    else
    {
        std::string dir = hostUtil::nativePath(folder.empty() ? L"." : folder);
        if (DIR* d = ::opendir(dir.c_str()))
        {
            while (dirent* e = ::readdir(d))
            {
                std::wstring name = hostUtil::fromUtf8(e->d_name);
                // The entries "." and ".." are not filtered out, so a pattern of "*" returns them
                // and the caller has to pass over them.
                if (hostUtil::wildcardMatchNoCase(last.c_str(), name.c_str()))
                    s->entries.push_back({name, dir + (dir.back() == '/' ? "" : "/") + e->d_name});
            }
            ::closedir(d);
        }
        // readdir promises no order. Sorting makes the result repeatable; it goes by character
        // code, so "B" comes before "a".
        std::sort(s->entries.begin(), s->entries.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
    }
    if (FindNextFileW(reinterpret_cast<HANDLE>(s), data))
        return reinterpret_cast<HANDLE>(s);
    delete s;
    // Set after the failed FindNextFileW, which has left ERROR_NO_MORE_FILES; a search without a
    // first match reports ERROR_FILE_NOT_FOUND instead.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data)
{
    if (!find || find == INVALID_HANDLE_VALUE || !data)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Search* s = reinterpret_cast<Search*>(find);
    // The index moves on before the result of fill is known, so an entry that fails is not tried
    // again.
    while (s->next < s->entries.size())
        if (fill(s->entries[s->next++], data))   /* an entry gone meanwhile is passed over */
            return TRUE;
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

BOOL FindClose(HANDLE find)
{
    if (!find || find == INVALID_HANDLE_VALUE)
        return FALSE;
    delete reinterpret_cast<Search*>(find);
    return TRUE;
}

// Judges the file system that holds the path, so any path on it will do, not just its root. An
// empty or null path means the current folder.
unsigned GetDriveTypeW(const wchar_t* rootPath)
{
    std::string native = hostUtil::nativePath(rootPath && *rootPath ? rootPath : L".");
    struct statfs fs;
    if (::statfs(native.c_str(), &fs) != 0)
        return DRIVE_NO_ROOT_DIR;
    // f_type is signed on some platforms. The cast lets the numbers with the top bit set, such as
    // the CIFS one, compare equal.
    switch (static_cast<unsigned long>(fs.f_type))
    {
    case 0x6969:       /* NFS */
    case 0xFF534D42:   /* CIFS */
    case 0xFE534D42:   /* SMB2 */
    case 0x517B:       /* SMB */
    case 0x65735546:   /* FUSE (sshfs and the like) */
    case 0x564c:       /* NCP */
    case 0x7461636f:   /* OCFS2 */
    case 0x00C36400:   /* Ceph */
    case 0x47504653:   /* GPFS */
    case 0x01021997:   /* 9P */
        return DRIVE_REMOTE;
    default:
        return DRIVE_FIXED;
    }
}

BOOL MoveFileExW(const wchar_t* from, const wchar_t* to, DWORD flags)
{
    if (!from || !to || !*from || !*to)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string source = hostUtil::nativePath(from), target = hostUtil::nativePath(to);
    // rename would succeed on a file that another program has open, so the sharing violation
    // Windows reports has to be found beforehand.
    if (hostUtil::heldByAnotherProgram(source) || hostUtil::heldByAnotherProgram(target))
    {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    struct stat st;
    // rename replaces an existing target without asking, so the missing flag must be checked
    // first. lstat makes a link with no target count as existing too.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && ::lstat(target.c_str(), &st) == 0)
    {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // The injected failure comes after the checks and before rename, so the files stay untouched.
    // Testing gArmed first spares building the text in normal runs.
    if (hostFault::gArmed)
        if (hostFault::Action a = hostFault::hit(hostFault::Rename, source + " -> " + target))
        {
            SetLastError(static_cast<DWORD>(hostFault::winErrorOf(a)));
            return FALSE;
        }
    if (::rename(source.c_str(), target.c_str()) != 0)
    {
        // Any error but ENOENT becomes access denied. That includes a move to another file system,
        // which rename refuses and which is not turned into a copy.
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

// The replacement takes over the permissions, and where allowed the owner, of the old file and is
// then renamed over it. The target name thus goes from the old content to the new in one step. A
// backup name is refused as an invalid parameter.
BOOL ReplaceFileW(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup, DWORD, void*, void*)
{
    if (!replaced || !replacement || !*replaced || !*replacement || backup)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string target = hostUtil::nativePath(replaced), source = hostUtil::nativePath(replacement);
    if (hostUtil::heldByAnotherProgram(source) || hostUtil::heldByAnotherProgram(target))
    {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    struct stat old;
    // Unlike a move, a replacement needs an existing regular file as its target; a folder is
    // reported as not found.
    if (::stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode))
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (hostFault::gArmed)
        if (hostFault::Action a = hostFault::hit(hostFault::Rename, source + " -> " + target))
        {
            SetLastError(static_cast<DWORD>(hostFault::winErrorOf(a)));
            return FALSE;
        }
    // The mask removes the file type from st_mode: 0100644 becomes 0644. Doing this before the
    // rename keeps the new content from appearing under the target name with other permissions.
    if (::chmod(source.c_str(), old.st_mode & 07777) != 0)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    /* only a privileged process may give the file another owner; the permissions hold anyway */
    if (::chown(source.c_str(), old.st_uid, old.st_gid) != 0 && errno != EPERM)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::rename(source.c_str(), target.c_str()) != 0)
    {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

// The current folder belongs to the whole process, so this changes the meaning of relative paths
// in every thread.
BOOL SetCurrentDirectoryW(const wchar_t* path)
{
    if (!path)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (::chdir(hostUtil::nativePath(path).c_str()) != 0)
    {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

// Returns the length without the terminator when the path fits, and the size needed with it when
// not. For "/tmp" a size of 5 returns 4, while a size of 4 returns 5 and leaves the buffer alone.
DWORD GetCurrentDirectoryW(DWORD size, wchar_t* buffer)
{
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    std::wstring wide = hostUtil::fromUtf8(cwd);
    if (!buffer || size <= wide.size())
        return static_cast<DWORD>(wide.size() + 1);
    hostUtil::copyOut(buffer, size, wide);
    return static_cast<DWORD>(wide.size());
}

// The path must exist, but it is returned just as the caller wrote it. The result tells fitting
// from not fitting as in GetCurrentDirectoryW.
DWORD GetShortPathNameW(const wchar_t* longPath, wchar_t* shortPath, DWORD size)
{
    if (!longPath)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    struct stat st;
    if (::stat(hostUtil::nativePath(longPath).c_str(), &st) != 0)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    std::wstring path = longPath;   /* no 8.3 names here: the path is its own short form */
    if (!shortPath || size <= path.size())
        return static_cast<DWORD>(path.size() + 1);
    hostUtil::copyOut(shortPath, size, path);
    return static_cast<DWORD>(path.size());
}

// Whatever format is asked for, the answer is the host label: "pc1.lan" gives "pc1". Unlike the
// folder functions, the length comes back through size, with the terminator counted only on
// failure.
BOOL GetComputerNameExW(COMPUTER_NAME_FORMAT /*format*/, wchar_t* buffer, DWORD* size)
{
    if (!size)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char host[256] = "";
    // The array starts zeroed and its last byte is withheld, so the name stays terminated even if
    // gethostname cuts it.
    if (::gethostname(host, sizeof host - 1) != 0)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::wstring name = hostUtil::fromUtf8(host);
    name = name.substr(0, name.find(L'.'));   /* the host label without its domain */
    if (!buffer || *size <= name.size())
    {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    hostUtil::copyOut(buffer, *size, name);
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}

/* ---- libraries bound at run time ---- */

namespace {

struct Library
{
    const wchar_t* windowsName;
    const char*    native;
};
const Library kLibraries[] = {{L"odbccp32", "libodbcinst.so.2"}};

} // namespace

/* Libraries the stand-in provides itself: the mail system (mapi.cpp). */
HMODULE hostWin_builtinModule(const std::wstring& baseName);
bool    hostWin_isBuiltinModule(HMODULE module);
FARPROC hostWin_builtinProc(HMODULE module, const char* name);

// Reduces the name to its base: "C:\Windows\ODBCCP32.DLL" becomes "ODBCCP32". The folder plays no
// part in the choice. Modules provided by the program come first, then the table of native
// libraries.
HMODULE LoadLibraryW(const wchar_t* name)
{
    if (!name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::wstring base = name;
    size_t slash = base.find_last_of(L"/\\");
    if (slash != std::wstring::npos)
        base.erase(0, slash + 1);
    // The size test keeps a bare ".dll" from being cut to an empty name.
    if (base.size() > 4 && hostUtil::wildcardMatchNoCase(L"*.dll", base.c_str()))
        base.resize(base.size() - 4);
    if (HMODULE builtin = hostWin_builtinModule(base))
        return builtin;
    // Names outside the table are not passed to dlopen, so other libraries fail even if a file of
    // that name exists.
    for (const Library& lib : kLibraries)
        if (hostUtil::wildcardMatchNoCase(lib.windowsName, base.c_str()))
            if (void* handle = ::dlopen(lib.native, RTLD_NOW | RTLD_LOCAL))
                return static_cast<HMODULE>(handle);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

/* Installer functions whose Windows form differs from the library's own. */
FARPROC hostWin_installerProc(void* library, const char* name);

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A built-in module is no dlopen handle, so it has to be answered here and must not reach
    // dlsym.
    if (hostWin_isBuiltinModule(module))
    {
        FARPROC proc = hostWin_builtinProc(module, name);
        if (!proc)
            SetLastError(ERROR_PROC_NOT_FOUND);
        return proc;
    }
    // Asked before dlsym, since the library may export the same name in a form that does not fit
    // the Windows caller.
    if (FARPROC wrapped = hostWin_installerProc(module, name))
        return wrapped;
    if (void* sym = ::dlsym(module, name))
        return reinterpret_cast<FARPROC>(sym);
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE module)
{
    // Built-in modules were not opened by dlopen, so there is nothing to close.
    if (hostWin_isBuiltinModule(module))
        return TRUE;
    return module && ::dlclose(module) == 0 ? TRUE : FALSE;
}
