/* Windows C runtime file functions over the host's path mapping. */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "core/fault.h"
#include "core/hostUtil.h"
#include "host/testingWin.h"
#include "win/crtShare.h"
#include "winCrt.h"

namespace {

/* Text-mode reading: the file's bytes with every CR LF pair made LF, in a temporary file
   written through its descriptor, so the stream handed out is unused and takes byte or
   wide reads alike. */
FILE* openTextForReading(const std::string& native)
{
    FILE* raw = std::fopen(native.c_str(), "rb");
    if (!raw)
        return nullptr;
    FILE* out = std::tmpfile();
    if (!out)
    {
        // fclose may change errno, so the error of tmpfile is kept across it.
        int e = errno;
        std::fclose(raw);
        errno = e;
        return nullptr;
    }
    int fd = fileno(out);
    char in[65536];
    std::string chunk;
    bool pendingCR = false, failed = false;
    size_t n;
    auto put = [&](const std::string& bytes) {
        // A short write goes on from where it stopped and an interrupted one is tried again.
        // Another error sets failed, which also ends the read loop below.
        for (size_t done = 0; done < bytes.size() && !failed;)
        {
            ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w < 0 && errno != EINTR)
                failed = true;
            else if (w > 0)
                done += static_cast<size_t>(w);
        }
    };
    while (!failed && (n = std::fread(in, 1, sizeof in, raw)) > 0)
    {
        chunk.clear();
        for (size_t i = 0; i < n; ++i)
        {
            // A CR is held back until the next byte is known, even when that byte comes with the
            // next read. CR LF gives LF; CR CR LF gives CR LF, because the second CR releases the
            // first.
            if (pendingCR && in[i] != '\n')
                chunk += '\r';
            pendingCR = in[i] == '\r';
            if (!pendingCR)
                chunk += in[i];
        }
        put(chunk);
    }
    // A CR as the last byte of the file has no LF to join, so it is still owed to the output.
    if (pendingCR)
        put("\r");
    failed = failed || std::ferror(raw);
    std::fclose(raw);
    // The bytes went through the descriptor and not the stream, so the stream's buffer is empty
    // and moving the descriptor back to 0 is enough to read from the start.
    if (failed || ::lseek(fd, 0, SEEK_SET) != 0)
    {
        std::fclose(out);
        errno = EIO;
        return nullptr;
    }
    return out;
}

// A null path becomes an empty one here, so callers that do not test for null still pass a valid
// string on.
std::string path(const wchar_t* p)
{
    return hostUtil::nativePath(p ? p : L"");
}

// The function object is empty until observeFileWrites sets it, and _wfopen tests for that before
// calling it.
std::function<void(const std::string&, long long)>& writeObserver()
{
    static std::function<void(const std::string&, long long)> observer;
    return observer;
}

} // namespace

namespace hostTesting {
void observeFileWrites(std::function<void(const std::string& path, long long sizeAtOpen)> observer)
{
    writeObserver() = std::move(observer);
}
}

// The mode is parsed in full before the file is touched. Then come the refusals, in order: a hold
// by another program, a sharing lock, an injected fault. The open itself is last because "w"
// destroys the old content.
FILE* _wfopen(const wchar_t* wpath, const wchar_t* wmode)
{
    if (!wpath || !*wpath || !wmode)
    {
        errno = EINVAL;
        return nullptr;
    }
    std::wstring mode = wmode;
    size_t comma = mode.find(L',');
    if (comma != std::wstring::npos)
    {
        // After a comma only a ccs= clause is accepted, in either case. It is then cut off and its
        // encoding ignored: "r, ccs=UTF-8" goes on as "r".
        std::wstring rest = hostUtil::trim(mode.substr(comma + 1));
        if (wcsncasecmp(rest.c_str(), L"ccs=", 4) != 0)
        {
            errno = EINVAL;
            return nullptr;
        }
        mode.erase(comma);
    }
    char access = 0;
    bool plus = false, binary = false;
    for (wchar_t c : mode)
    {
        switch (c)
        {
        case L'r': case L'w': case L'a':
            // Exactly one access letter is allowed: "rb" and "r+" pass, "rw" fails here.
            if (access) { errno = EINVAL; return nullptr; }
            access = static_cast<char>(c);
            break;
        case L'+': plus = true; break;
        case L'b': binary = true; break;
        // The later of b and t wins, and text is the default when neither is given.
        case L't': binary = false; break;
        case L' ': break;
        default: errno = EINVAL; return nullptr;
        }
    }
    if (!access)
    {
        errno = EINVAL;
        return nullptr;
    }
    if (hostUtil::heldByAnotherProgram(path(wpath)))
    {
        crtShare::failed(EACCES, true);
        return nullptr;
    }
    /* sharing: a file another open holds refuses writers, tested before "w" empties it */
    if ((access != 'r' || plus) && crtShare::writeRefused(path(wpath)))
    {
        crtShare::failed(EACCES, true);
        return nullptr;
    }
    const bool writing = access != 'r' || plus;
    if (writing && hostFault::gArmed)
        if (hostFault::Action a = hostFault::hit(hostFault::Create, path(wpath)))
        {
            crtShare::failed(hostFault::errnoOf(a), a == hostFault::Sharing);
            return nullptr;
        }
    FILE* stream;
    // Only plain text reading gets the converted copy. "r+" must have the real file, since writes
    // to a temporary copy would be lost.
    if (access == 'r' && !plus && !binary)
        stream = openTextForReading(path(wpath));
    else
    {
        /* writes leave bytes unchanged, so other text modes open the file as it is */
        std::string cmode(1, access);
        if (plus)
            cmode += '+';
        stream = std::fopen(path(wpath).c_str(), cmode.c_str());
        if (hostFault::gArmed)
            stream = hostFault::wrapWriting(stream, path(wpath), cmode.c_str());
    }
    if (!stream)
        crtShare::failed(errno, false);
    else if ((access != 'r' || plus) && writeObserver())
    {
        struct stat st;
        const std::string native = path(wpath);
        // The size is taken after the open, so a file opened with "w" has already been emptied and
        // reports 0, while "a" and "r+" report the bytes that were there. A failed stat also
        // counts as 0.
        writeObserver()(native, ::stat(native.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0);
    }
    return stream;
}

// The outcome is the return value, 0 or an error number, so callers need not read errno. Once fd
// itself is known to be non-null, *fd is -1 on every failure.
int _wsopen_s(int* fd, const wchar_t* p, int oflag, int shflag, int pmode)
{
    if (!fd)
        return EINVAL;
    *fd = -1;
    if (!p || !*p)
        return EINVAL;
    int flags = O_CLOEXEC;
    // With neither write bit set the open is for reading.
    switch (oflag & (_O_WRONLY | _O_RDWR))
    {
    case _O_WRONLY: flags |= O_WRONLY; break;
    case _O_RDWR:   flags |= O_RDWR; break;
    default:        flags |= O_RDONLY; break;
    }
    if (oflag & _O_APPEND) flags |= O_APPEND;
    if (oflag & _O_CREAT)  flags |= O_CREAT;
    if (oflag & _O_TRUNC)  flags |= O_TRUNC;
    if (oflag & _O_EXCL)   flags |= O_EXCL;
    if (oflag & _O_NOFOLLOW) flags |= O_NOFOLLOW;
    // These owner-only bits serve the plain open at the end: _S_IREAD | _S_IWRITE gives 0600
    // before the umask. A held open passes its own wider mode instead.
    mode_t mode = 0;
    if (pmode & _S_IREAD)  mode |= S_IRUSR;
    if (pmode & _S_IWRITE) mode |= S_IWUSR;
    if (hostUtil::heldByAnotherProgram(path(p)))
        return EACCES;
    if ((flags & O_ACCMODE) != O_RDONLY && hostFault::gArmed)
        if (hostFault::Action a = hostFault::hit(hostFault::Create, path(p)))
            return hostFault::errnoOf(a);
    /* sharing: _SH_DENYWR holds the file (readable by others, as the mode means to let
       them read it); other writers test the hold */
    if (shflag == _SH_DENYWR)
        return crtShare::openHeld(path(p), flags, (pmode & _S_IWRITE) ? 0666 : 0444, fd);
    // This open takes no lock that could collide with a holder's, so it has to ask. It asks before
    // ::open because O_TRUNC would empty the file at once.
    if ((flags & O_ACCMODE) != O_RDONLY && crtShare::writeRefused(path(p)))
        return EACCES;
    int opened = ::open(path(p).c_str(), flags, mode);
    if (opened < 0)
        return errno;
    *fd = opened;
    return 0;
}

int _close(int fd) { return ::close(fd); }

/* Windows refuses to delete a file that is open, here or in another program. */
int _wremove(const wchar_t* p)
{
    // The native path is worked out once, so the sharing test, the fault check and the removal all
    // act on the same name.
    std::string native = path(p);
    if (crtShare::removalRefused(native))   /* sharing: see crtShare.cpp */
    {
        errno = EACCES;
        return -1;
    }
    if (hostFault::Action a = hostFault::check(hostFault::Remove, native))
    {
        errno = hostFault::errnoOf(a);
        return -1;
    }
    return std::remove(native.c_str());
}

int _wrename(const wchar_t* from, const wchar_t* to)
{
    // Both ends are tested, because a program holding either name blocks the move.
    if (hostUtil::heldByAnotherProgram(path(from)) || hostUtil::heldByAnotherProgram(path(to)))
    {
        errno = EACCES;
        return -1;
    }
    /* Windows never renames over an existing file or folder; replacing is MoveFileExW's */
    struct stat st;
    // lstat does not follow links, so even a symbolic link that points nowhere counts as an
    // existing target. The test has to come first because std::rename would replace the target
    // silently.
    if (::lstat(path(to).c_str(), &st) == 0)
    {
        errno = EEXIST;
        return -1;
    }
    if (hostFault::gArmed)
        if (hostFault::Action a = hostFault::hit(hostFault::Rename, path(from) + " -> " + path(to)))
        {
            errno = hostFault::errnoOf(a);
            return -1;
        }
    return std::rename(path(from).c_str(), path(to).c_str());
}
// The answer is the host's native path widened to wchar_t, not a drive-letter path. The terminator
// counts towards maxLength: a path of 4 characters needs 5. When it does not fit, absPath is left
// unwritten.
wchar_t* _wfullpath(wchar_t* absPath, const wchar_t* relPath, size_t maxLength)
{
    if (!absPath || !relPath || !*relPath)
        return nullptr;
    std::wstring full = hostUtil::fromUtf8(path(relPath));
    if (full.size() + 1 > maxLength)
        return nullptr;
    std::wcscpy(absPath, full.c_str());
    return absPath;
}
int _wrmdir(const wchar_t* p)
{
    // An injected removal fault is reported through errno before the folder is touched, just as a
    // real refusal would be.
    if (hostFault::gArmed)
        if (hostFault::Action a = hostFault::hit(hostFault::Remove, path(p)))
        {
            errno = hostFault::errnoOf(a);
            return -1;
        }
    return ::rmdir(path(p).c_str());
}
int _wmkdir(const wchar_t* p)
{
    if (hostFault::gArmed)
        if (hostFault::Action a = hostFault::hit(hostFault::Folder, path(p)))
        {
            errno = hostFault::errnoOf(a);
            return -1;
        }
    // The umask takes its bits away from 0777, so 022 leaves 0755.
    return ::mkdir(path(p).c_str(), 0777);
}

// The new mode replaces all permission bits, so group and others lose theirs: _S_IREAD | _S_IWRITE
// gives 0600 for a file and 0700 for a folder.
int _wchmod(const wchar_t* p, int pmode)
{
    if (!p || !*p)
    {
        errno = EINVAL;
        return -1;
    }
    std::string native = path(p);
    struct stat st;
    if (::stat(native.c_str(), &st) != 0)
        return -1;
    mode_t mode = 0;
    // A folder needs its execute bit to be entered, so for folders reading brings it along.
    if (pmode & _S_IREAD)
        mode |= S_ISDIR(st.st_mode) ? S_IRUSR | S_IXUSR : S_IRUSR;
    if (pmode & _S_IWRITE)
        mode |= S_IWUSR;
    return ::chmod(native.c_str(), mode);
}

int _waccess(const wchar_t* p, int mode)
{
    // Windows uses 2 for writing and 4 for reading, and 0 tests existence alone; 6 asks for both
    // W_OK and R_OK.
    int m = F_OK;
    if (mode & 2) m |= W_OK;
    if (mode & 4) m |= R_OK;
    return ::access(path(p).c_str(), m) == 0 ? 0 : -1;
}

wchar_t* _wgetenv(const wchar_t* name)
{
    static std::map<std::wstring, std::wstring> values;
    if (!name)
        return nullptr;
    const char* v = std::getenv(hostUtil::toUtf8(name).c_str());
    if (!v)
        return nullptr;
    // Each name has its own slot, and map nodes do not move, so pointers returned for other names
    // stay good. Asking for the same name again overwrites the text behind the earlier pointer.
    std::wstring& slot = values[name];
    slot = hostUtil::fromUtf8(v);
    return slot.data();
}

int _putenv(const char* entry)
{
    // An entry without "=" or with nothing before it is refused.
    const char* eq = entry ? std::strchr(entry, '=') : nullptr;
    if (!eq || eq == entry)
        return -1;
    std::string name(entry, eq);
    // "NAME=" removes the variable, as on Windows, instead of leaving it set to an empty string.
    if (!eq[1])
        return unsetenv(name.c_str()) == 0 ? 0 : -1;
    // setenv copies name and value, so entry may be freed or changed after the call.
    return setenv(name.c_str(), eq + 1, 1) == 0 ? 0 : -1;
}

namespace hostTesting {
void mapDrive(wchar_t letter, const std::string& folder)
{
    hostUtil::mapDrive(letter, folder);
}
} // namespace hostTesting
