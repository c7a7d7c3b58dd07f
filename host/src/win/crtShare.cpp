/* Sharing modes of the Windows C runtime. _SH_DENYWR is an open-file-description lock
   (F_OFD_SETLK) on the descriptor, so it lasts as long as the stream and another process
   sees it: writers and removals test for it and fail with EACCES, as a sharing violation
   does on Windows. */
#include "win/crtShare.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "core/hostUtil.h"
#include "winBase.h"
#include "winCrt.h"

namespace {

// openHeld takes the lock that denies writing, and writeRefused and removalRefused tell other
// callers whether such a lock stands in their way. _wfsopen turns a C mode into open flags, gets a
// locked descriptor from openHeld and wraps it in a stream. Files are compared by device and inode
// instead of by name, because a name can pass to another file while a descriptor stays on the old
// one.
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/* The descriptor's own open-file-description write lock, as /proc lists it. */
bool holdsWriteLock(const char* fdName)
{
    std::string info = std::string("/proc/self/fdinfo/") + fdName;
    FILE* in = std::fopen(info.c_str(), "r");
    if (!in)
        return false;
    char line[256];
    bool holds = false;
    // Each lock has a line of its own, so "OFDLCK" and "WRITE" must stand on the same one; a read
    // lock or an ordinary process lock does not count.
    while (!holds && std::fgets(line, sizeof line, in))
        holds = std::strncmp(line, "lock:", 5) == 0 && std::strstr(line, "OFDLCK") && std::strstr(line, "WRITE");
    std::fclose(in);
    return holds;
}

} // namespace

namespace crtShare {

int failed(int error, bool sharing)
{
    // sharing outranks the error number: EACCES with sharing set is a sharing violation, without
    // it access denied. errno is set last, so it holds error on return whatever SetLastError does.
    SetLastError(sharing                               ? ERROR_SHARING_VIOLATION
                 : error == ENOENT                     ? ERROR_FILE_NOT_FOUND
                 : error == ENOTDIR                    ? ERROR_PATH_NOT_FOUND
                 : error == EACCES || error == EPERM   ? ERROR_ACCESS_DENIED
                                                       : ERROR_INVALID_PARAMETER);
    errno = error;
    return error;
}

int openHeld(const std::string& native, int flags, mode_t mode, int* fd)
{
    *fd = -1;
    bool truncate = (flags & O_TRUNC) != 0;
    // O_TRUNC is held back for ftruncate below, since open(2) would empty the file before the lock
    // is known to be granted.
    flags = (flags & ~O_TRUNC) | O_CLOEXEC;
    /* The name can be removed (and made again) between the open and the lock by whoever
       held it; a lock on a file that lost its name holds nothing, so open again. */
    for (int attempt = 0; attempt < 16; attempt++)
    {
        int opened = ::open(native.c_str(), flags, mode);
        if (opened < 0)
            return failed(errno, false);
        // Zeroing matters: an open-file-description lock needs l_pid 0, and l_len 0 covers the
        // file to its end however far it grows.
        struct flock lock = {};
        // fcntl grants a read lock only on a readable descriptor and a write lock only on a
        // writable one. Read locks do not conflict, so several readers can hold the file at once.
        lock.l_type = (flags & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(opened, F_OFD_SETLK, &lock) != 0)
        {
            int e = errno;
            ::close(opened);
            // Either number can mean a conflicting lock; anything else is a real failure.
            return e == EAGAIN || e == EACCES ? failed(EACCES, true) : failed(e, false);
        }
        struct stat held, named;
        // If the name was removed and made again after the open, held and named differ in inode
        // and the lock guards a nameless file. The descriptor is then closed and the next attempt
        // opens the new file.
        if (::fstat(opened, &held) == 0 && ::stat(native.c_str(), &named) == 0 && sameFile(held, named))
        {
            if (truncate && ::ftruncate(opened, 0) != 0)
            {
                int e = errno;
                ::close(opened);
                return e;
            }
            *fd = opened;
            return 0;
        }
        ::close(opened);
    }
    return failed(EACCES, true);
}

// F_OFD_GETLK asks whether a write lock could be placed, without placing it; l_type turns to
// F_UNLCK if it could. A read or a write lock elsewhere blocks it. The probe has its own open file
// description, so locks held in this process count too. A file that cannot be opened, such as a
// missing one, is not refused.
bool writeRefused(const std::string& native)
{
    // O_NONBLOCK keeps the probe from waiting on a pipe with no other end.
    int probe = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (probe < 0)
        probe = ::open(native.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (probe < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    bool held = ::fcntl(probe, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(probe);
    return held;
}

bool removalRefused(const std::string& native)
{
    if (hostUtil::heldByAnotherProgram(native))
        return true;
    struct stat target;
    if (::stat(native.c_str(), &target) != 0)
        return false;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return false;
    bool holder = false, openHere = false;
    while (dirent* e = ::readdir(fds))
    {
        if (e->d_name[0] == '.')
            continue;
        struct stat st;
        std::string link = std::string("/proc/self/fd/") + e->d_name;
        // stat follows the link to the file actually open, so the match holds even if it was
        // opened under another name.
        if (::stat(link.c_str(), &st) != 0 || !sameFile(st, target))
            continue;
        if (holdsWriteLock(e->d_name))
            holder = true;
        else
            openHere = true;
    }
    ::closedir(fds);
    // One descriptor without the lock is enough to refuse, even when another descriptor here holds
    // it.
    if (openHere)
        return true;
    // With a holder here the probe would find this process's own lock and refuse wrongly, so it is
    // skipped.
    return !holder && writeRefused(native);
}

} // namespace crtShare

FILE* _wfsopen(const wchar_t* path, const wchar_t* mode, int shflag)
{
    if (shflag == _SH_DENYNO)
        return _wfopen(path, mode);
    if (shflag != _SH_DENYWR || !path || !*path || !mode)
    {
        errno = EINVAL;
        return nullptr;
    }
    char access = 0;
    bool plus = false;
    // b and t are accepted but change nothing: the stream delivers the file's bytes as they are.
    for (const wchar_t* c = mode; *c && *c != L','; c++)
    {
        if (*c == L'r' || *c == L'w' || *c == L'a')
        {
            if (access)
            {
                errno = EINVAL;
                return nullptr;
            }
            access = static_cast<char>(*c);
        }
        else if (*c == L'+')
            plus = true;
        else if (*c != L'b' && *c != L't' && *c != L' ')
        {
            errno = EINVAL;
            return nullptr;
        }
    }
    if (!access)
    {
        errno = EINVAL;
        return nullptr;
    }
    // O_CREAT belongs to w and a alone: "r+" gives O_RDWR and needs an existing file, "a+" gives
    // O_RDWR | O_CREAT.
    int flags = access == 'r' ? (plus ? O_RDWR : O_RDONLY) : (plus ? O_RDWR : O_WRONLY) | O_CREAT;
    if (access == 'w')
        flags |= O_TRUNC;
    if (access == 'a')
        flags |= O_APPEND;
    std::string native = hostUtil::nativePath(path);
    if (hostUtil::heldByAnotherProgram(native))
    {
        crtShare::failed(EACCES, true);
        return nullptr;
    }
    int fd;
    if (crtShare::openHeld(native, flags, 0666, &fd))
        return nullptr;
    std::string cmode(1, access);
    if (plus)
        cmode += '+';
    FILE* stream = ::fdopen(fd, cmode.c_str());
    if (!stream)
    {
        // The descriptor is still this function's to close, and close may change errno.
        int e = errno;
        ::close(fd);
        errno = e;
    }
    return stream;
}
