/* Lock files. Taking a lock makes the lock file exclusively and holds it (_SH_DENYWR)
   before writing it; a left-behind one is held before it is deleted, and a release
   deletes while still holding, so a lock file somebody else has just taken is never
   deleted as left behind. Only a sharing violation means somebody holds a lock file; a
   refusal by permission (another user's file) leaves it free to take over by name. */
#include <cerrno>
#include <string>
#include "winBase.h"
#include "winCrt.h"
#include "errorMsg.h"
#include "qxDialogMsgBox.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "qxFile.h"

typedef std::basic_string<TChar> TString;
static const int kLineChars = 1024;
static const size_t kPartsChars = 256;   /* the longest path the parts hold */

struct LockName
{
    TChar lock[MAXFILELENGTH];       /* the lock file */
    WChar lockW[MAXFILELENGTH];
    WChar fileW[MAXFILELENGTH];      /* the locked file, for messages */
};

/* Whether the parts hold the path whole: a longer path parses to nothing, and a file name
   of 256 characters is cut; either would give a lock another file shares (".lock" in the
   current folder). */
static bool partsHoldWhole(const TChar* path)
{
    const size_t n = qxTChar_strlen(path);
    if (n > kPartsChars)
        return false;
    size_t name = n >= 2 && path[1] == TEXT(':') ? 2 : 0, end = n;
    for (size_t i = name; i < n; ++i)
        if (path[i] == TEXT('/') || path[i] == TEXT('\\'))
            name = i + 1;
    for (size_t i = name; i < n; ++i)
        if (path[i] == TEXT('.'))
            end = i;
    return end - name < MAXNAMELENGTH;
}

/* false when the lock's name cannot be made whole */
static bool lockNameOf(LockName& n, const TChar* path)
{
    TChar device[MAXDEVICELENGTH], folder[MAXDIRLENGTH], name[MAXNAMELENGTH], extension[MAXEXTENSIONLENGTH];
    if (!partsHoldWhole(path) || qxFile_parseName(path, device, folder, name, extension) != 0 ||
        qxFile_buildName(n.lock, device, folder, name, TEXT("lock")) != 0)
        return false;
    qxTChar_towcs(n.lockW, n.lock, MAXFILELENGTH - 1);
    qxTChar_towcs(n.fileW, path, MAXFILELENGTH - 1);
    return true;
}

/* The next line's text after its prefix (not compared) into out. */
static void readValue(FILE* stream, size_t prefix, WChar* out)
{
    TChar line[kLineChars];
    line[0] = 0;
    if (!qxFile_readString(line, kLineChars, stream, false))
        line[0] = 0;
    if (out)
        qxTChar_towcs(out, qxTChar_strlen(line) > prefix ? line + prefix : TEXT(""), kLineChars - 1);
}

QXFILE_LOCKFILE_Status qxFile_checkLockFile(const TChar* path, WChar* user, WChar* computer, WChar* date)
{
    if (!path)
        return QXFILE_LOCKFILE_None;
    LockName n;
    if (!lockNameOf(n, path))
        return QXFILE_LOCKFILE_Locked;   /* no lock can be found: nobody may write */
    FILE* in = qxFile_fopen(n.lock, TEXT("r"));
    if (!in)
        return qxFile_exists(n.lock) ? QXFILE_LOCKFILE_Locked : QXFILE_LOCKFILE_None;
    readValue(in, 5, user);
    readValue(in, 9, computer);
    readValue(in, 5, date);
    qxFile_fclose(in);
    FILE* out = qxFile_fopen(n.lock, TEXT("a"));
    if (!out)
        return GetLastError() == ERROR_SHARING_VIOLATION ? QXFILE_LOCKFILE_Locked : QXFILE_LOCKFILE_Free;
    qxFile_fclose(out);
    return QXFILE_LOCKFILE_Free;
}

/* Deletes a lock file nobody holds, holding it meanwhile: when somebody takes it first
   the hold fails and nothing is deleted. */
static bool removeLeftBehind(const LockName& n)
{
    FILE* held = _wfsopen(n.lockW, L"a", _SH_DENYWR);
    if (!held && GetLastError() == ERROR_SHARING_VIOLATION)
        return false;
    bool removed = qxFile_remove(n.lock, QXFILE_FIND_FILES, false, nullptr, nullptr) == 0;
    if (held)
        qxFile_fclose(held);
    return removed;
}

/* Waits for the lock file to go: 3 when it has gone (or was removed as left behind),
   else 4 or the user's last answer. *asked counts the questions of the whole wait. */
static int awaitNoLockFile(const LockName& n, const TChar* path, bool interactive, int* asked)
{
    int decision = 3;
    while (qxFile_exists(n.lock))
    {
        WChar user[kLineChars] = L"", computer[kLineChars] = L"", date[kLineChars] = L"";
        QXFILE_LOCKFILE_Status status = qxFile_checkLockFile(path, user, computer, date);
        if (status == QXFILE_LOCKFILE_None)
            continue;
        if (status == QXFILE_LOCKFILE_Free)
        {
            if (removeLeftBehind(n))
                return 3;
            if (!interactive)
                return 4;
            decision = errorMsg_askRetry(asked, -100, 2,
                (L"WARNING: The file:\n '" + std::wstring(n.fileW) + L"'\nis currently locked by:\n\nUser: " + user +
                 L"\nOn computer: " + computer + L"\nat: " + date + L"\n\nDo you wish to retry?").c_str());
        }
        else
        {
            if (!interactive)
                return 4;
            decision = errorMsg_askRetry(asked, -112, 2,
                (L"WARNING: The file:\n '" + std::wstring(n.fileW) +
                 L"'\nis currently locked by another user.\n\nDo you wish to retry?").c_str());
        }
        if (decision == 4)
            break;
    }
    return decision;
}

FILE* qxFile_createLockFile(const TChar* path, const TChar* user, const TChar* computer, bool interactive)
{
    if (!path)
        return nullptr;
    LockName n;
    if (!lockNameOf(n, path))
    {
        if (interactive)
        {
            WChar fileW[MAXFILELENGTH];
            qxTChar_towcs(fileW, path, MAXFILELENGTH - 1);
            qxDialog_openMessageBoxV(-119, 4,
                L"WARNING: Could not create lock file for:\n '%s'\n\nThe path or file name is too long.", fileW);
        }
        return nullptr;
    }
    for (int asked = 0;;)
    {
        if (awaitNoLockFile(n, path, interactive, &asked) != 3)
            return nullptr;
        int fd = -1;
        int error = _wsopen_s(&fd, n.lockW, _O_CREAT | _O_EXCL | _O_WRONLY, _SH_DENYWR, _S_IREAD | _S_IWRITE);
        /* another run made it (or is removing it) between the check and here: check again */
        if (error == EEXIST || (error == EACCES && qxFile_exists(n.lock)))
            continue;
        FILE* stream = error == 0 ? _wfdopen(fd, L"w") : nullptr;
        if (!stream)
        {
            if (fd >= 0)
            {
                qxFile_remove(n.lock, QXFILE_FIND_FILES, false, nullptr, nullptr);
                _close(fd);
            }
            if (interactive)
                qxDialog_openMessageBoxV(-119, 4,
                    L"WARNING: Could not create lock file:\n '%s'\n\nCheck that the user has permission to write to "
                    L"this directory.",
                    n.fileW);
            return nullptr;
        }
        TString lines[3] = {
            TEXT("USER=") + TString(user ? user : TEXT("<UNKNOWN>")) + TEXT("\n"),
            TEXT("COMPUTER=") + TString(computer ? computer : TEXT("<UNKNOWN>")) + TEXT("\n"),
            TEXT("DATE=") + TString(qxMisc_getAsciiTime()),
        };
        for (const TString& line : lines)
            qxFile_writeString(line.c_str(), stream, false);
        qxFile_fflush(stream);
        return stream;
    }
}

int qxFile_deleteLockFile(FILE** stream, const TChar* path)
{
    if (!path)
        return QX_ERROR;
    LockName n;
    int status = QX_ERROR, asked = 0;
    if (!lockNameOf(n, path))
    {
        if (stream && *stream)
            qxFile_fclose(*stream);
        if (stream)
            *stream = nullptr;
        return status;
    }
    /* deleted while still held, then closed */
    while (qxFile_exists(n.lock))
    {
        if (qxFile_remove(n.lock, QXFILE_FIND_FILES, false, nullptr, nullptr) == 0)
        {
            status = 0;
            break;
        }
        int answer = errorMsg_askRetry(&asked, -112, 4,
            (L"WARNING: The lock file:\n '" + std::wstring(n.lockW) + L"'\ncould not be deleted.\n\nDo you wish to retry?")
                .c_str());
        if (answer == 4)
            break;
    }
    if (stream)
    {
        if (*stream)
            qxFile_fclose(*stream);
        *stream = nullptr;
    }
    return status;
}
