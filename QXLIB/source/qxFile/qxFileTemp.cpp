/* Temporary files, shortest paths, copying and deleting, the retry open and the waits. */
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "WString.h"
#include "mdlFile.h"
#include "mdlHeap.h"
#include "mdlSystem.h"
#include "winBase.h"
#include "winCrt.h"
#include "winProcess.h"
#include "ovWinAPI.h"
#include "qxConfig.h"
#include "errorMsg.h"
#include "qxDialogMsgBox.h"
#include "qxStringMatch.h"
#include "qxStringMatchWildcards.h"
#include "qxStringToken.h"
#include "qxSystem.h"
#include "qxTChar.h"
#include "qxFile.h"

typedef std::basic_string<TChar> TString;
static const UInt32 kPollTicks = 12;
static const int    kTempNumbers = 100;

static inline bool isSep(TChar c) { return c == TEXT('\\') || c == TEXT('/'); }

#if QX_WIDE_TEXT
static std::wstring wideOf(const TChar* text) { return text ? text : L""; }
static TString tOfWide(const WChar* text) { return text; }
#else
static std::wstring wideOf(const TChar* text)
{
    WString w;
    w.AssignA(text ? text : "");
    return w.c_str();
}
static TString tOfWide(const WChar* text)
{
    std::string out(std::wcslen(text) * 4 + 1, '\0');
    qxTChar_fromwcs(out.data(), text, out.size() - 1);
    out.resize(std::strlen(out.c_str()));
    return out;
}
#endif

/* The whole path (MAXFILELENGTH with the terminator), or false with out empty: a cut path
   would name another file. */
static bool putPath(TChar* out, const TString& path)
{
    if (qxTChar_copyWhole(out, MAXFILELENGTH, path.c_str()) == QX_SUCCESS)
        return true;
    out[0] = 0;
    return false;
}

static TString withSeparator(TString folder)
{
    if (!folder.empty() && !isSep(folder.back()))
        folder += TEXT('/');
    return folder;
}

static TString withoutSeparator(TString folder)
{
    while (folder.size() > 1 && isSep(folder.back()))
        folder.pop_back();
    return folder;
}

struct PathParts
{
    TChar device[MAXDEVICELENGTH], directory[MAXDIRLENGTH], name[MAXNAMELENGTH], extension[MAXEXTENSIONLENGTH];
    TString folder() const { return TString(device) + directory; }
    TString fileName() const { return extension[0] ? TString(name) + TEXT('.') + extension : TString(name); }
};

/* the longest path qxFile_parseName splits */
const size_t kSplitChars = 256;

static void split(PathParts& parts, const TChar* path)
{
    qxFile_parseName(path, parts.device, parts.directory, parts.name, parts.extension);
}

/* The text with its configuration variables expanded when it holds any. */
static TString expanded(const TChar* text)
{
    if (!qxConfig_stringHasMacro(text))
        return text;
    TChar* value = nullptr;
    if (qxConfig_expand(&value, text) != 0 || !value)
        return text;
    TString out = value;
    qxConfig_free(value);
    return out;
}

static bool isDotEntry(const findfileinfo& entry)
{
    return !std::wcscmp(entry.name, L".") || !std::wcscmp(entry.name, L"..");
}

/*---- temporary folder and names ----*/

/* The expanded folder of the first defined of TEMP, TMP and MS_TMP, with a separator. */
static bool temporaryFolder(TString& folder)
{
    static const TChar* const names[] = {TEXT("TEMP"), TEXT("TMP"), TEXT("MS_TMP")};
    for (const TChar* name : names)
    {
        if (!qxConfig_exists(name))
            continue;
        TChar value[MAXFILELENGTH];
        TString macro = TString(TEXT("$(")) + name + TEXT(")");
        if (qxConfig_expandN(value, macro.c_str(), MAXFILELENGTH - 1) != 0)
            return false;
        folder = withSeparator(value);
        return true;
    }
    return false;
}

int qxFile_getTempFolder(TChar* out, const TChar* fileName, const TChar* subFolder, bool mustBeWritable)
{
    if (!out)
        return QX_ERROR;
    TString folder;
    if (!temporaryFolder(folder))
        return QX_ERROR;
    if (subFolder)
        folder = withSeparator(folder + subFolder);
    if (!putPath(out, fileName ? folder + fileName : folder))
        return QX_ERROR;
    if (!mustBeWritable)
        return 0;
    if (fileName)
    {
        FILE* created = qxFile_openCreate(out, TEXT("w"));
        if (!created)
            return QX_ERROR;
        qxFile_fclose(created);
        return 0;
    }
    return _waccess(wideOf(folder.c_str()).c_str(), 2) == 0 ? 0 : QX_ERROR;
}

/* Names this process claimed, with the creation time that tells the file from a later
   one of the same name; only these are ever deleted to free a name. */
struct OwnTemporaryFile
{
    std::wstring path;
    FILETIME     created;
};

static std::vector<OwnTemporaryFile>& ownTemporaryFiles()
{
    static std::vector<OwnTemporaryFile> own;
    return own;
}

static bool creationTime(const std::wstring& path, FILETIME& created)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    created = data.ftCreationTime;
    return true;
}

static std::wstring temporaryName(const TString& place, int number, const TString& extension)
{
    TChar name[16];
    qxTChar_sprintf(name, TEXT("_QX_%03d"), number);
    TString path = place + name;
    if (!extension.empty())
        path += TEXT('.') + extension;
    return wideOf(path.c_str());
}

/* Creates the first free name exclusively (owner read and write only). 0 when one was
   claimed; 1 when all are taken; 32768 when the place cannot take files. */
static int claimFreeName(std::wstring& claimed, const TString& place, const TString& extension)
{
    for (int n = 0; n < kTempNumbers; n++)
    {
        std::wstring path = temporaryName(place, n, extension);
        int fd = -1;
        int error = _wsopen_s(&fd, path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _SH_DENYNO,
                              _S_IREAD | _S_IWRITE);
        if (error == 0)
        {
            _close(fd);
            OwnTemporaryFile own = {path, {}};
            if (creationTime(path, own.created))
                ownTemporaryFiles().push_back(own);
            claimed = path;
            return 0;
        }
        if (error != EEXIST && error != EACCES)
            return QX_ERROR;
    }
    return 1;
}

/* Deletes this process's own names of the place that it no longer holds open (the
   delete of an open file is refused). A name whose file is gone, or is another file
   now, is forgotten. */
static void releaseOwnNames(const TString& place, const TString& extension)
{
    std::vector<OwnTemporaryFile>& own = ownTemporaryFiles();
    for (int n = 0; n < kTempNumbers; n++)
    {
        std::wstring path = temporaryName(place, n, extension);
        for (size_t i = 0; i < own.size(); i++)
        {
            if (own[i].path != path)
                continue;
            FILETIME now;
            bool same = creationTime(path, now) && now.dwLowDateTime == own[i].created.dwLowDateTime &&
                        now.dwHighDateTime == own[i].created.dwHighDateTime;
            if (!same || _wremove(path.c_str()) == 0)
                own.erase(own.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
}

int qxFile_getTemporaryFilename(TChar* out, const TChar* pathTemplate, const TChar* extension)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    TString ext = extension ? extension : TEXT("tmp");
    TString place;
    bool placed = false;
    if (pathTemplate)
    {
        TChar value[MAXFILELENGTH];
        if (qxConfig_expandN(value, pathTemplate, MAXFILELENGTH - 1) == 0)
        {
            /* a template past what a path splits into gives no folder: refused, never a
               name in whatever the current folder is */
            if (qxTChar_strlen(value) > kSplitChars)
                return QX_ERROR;
            PathParts parts;
            split(parts, value);
            place = parts.folder();
            if (!extension)
                ext = parts.extension;
            placed = true;
        }
    }
    if (!placed && !temporaryFolder(place))
        return QX_ERROR;

    std::wstring claimed;
    int status = claimFreeName(claimed, place, ext);
    if (status == 1)
    {
        releaseOwnNames(place, ext);
        status = claimFreeName(claimed, place, ext);
    }
    if (status != 0)
        return QX_ERROR;
    if (!putPath(out, tOfWide(claimed.c_str())))
    {
        /* a name the caller cannot be given is not kept */
        std::vector<OwnTemporaryFile>& own = ownTemporaryFiles();
        std::erase_if(own, [&claimed](const OwnTemporaryFile& o) { return o.path == claimed; });
        _wremove(claimed.c_str());
        return QX_ERROR;
    }
    return 0;
}

/*---- names beside a file for its new content ----*/

/* A name beside a file is "<name>.~qx<process>-<n>.<computer>.tmp": its file's name (at
   most kBesideNameChars of it), the process and computer that claimed it, so that a later
   save of the file can tell a name of a process that has ended from one still in use. */
static const wchar_t kBesideMark[] = L".~qx";
static const size_t  kBesideNameChars = 64;
static const size_t  kComputerChars = 24;

/* The computer's name as a name beside carries it: letters, digits and '-' (anything
   else '_'); a long one is cut and ends in a hash of the whole, so two long names that
   share their start stay apart. Empty when the computer has no name. */
static const std::wstring& computerPart()
{
    static const std::wstring part = [] {
        wchar_t name[256] = L"";
        if (ovWinAPI_getComputerNameW(name) != 0)
            return std::wstring();
        std::wstring out;
        UInt32 hash = 2166136261u;
        for (const wchar_t* c = name; *c; c++)
        {
            wchar_t folded = *c >= L'A' && *c <= L'Z' ? static_cast<wchar_t>(*c - L'A' + L'a') : *c;
            hash = (hash ^ static_cast<UInt32>(folded)) * 16777619u;
            bool plain = (folded >= L'a' && folded <= L'z') || (folded >= L'0' && folded <= L'9') || folded == L'-';
            out += plain ? *c : L'_';
        }
        if (out.size() > kComputerChars)
        {
            wchar_t tail[16];
            std::swprintf(tail, 16, L"%08x", hash);
            out = out.substr(0, kComputerChars - 8) + tail;
        }
        return out;
    }();
    return part;
}

/* The folder (with its separator, or empty) and the part of the file's name that the
   names beside it start with; false for a path without a name. */
static bool besideParts(const std::wstring& path, std::wstring& folder, std::wstring& name)
{
    size_t cut = path.find_last_of(L"/\\");
    folder = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
    name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    if (name.size() > kBesideNameChars)
        name.resize(kBesideNameChars);
    return !name.empty();
}

static std::wstring besideName(const std::wstring& folder, const std::wstring& name, DWORD process, int number)
{
    wchar_t owner[32];
    std::swprintf(owner, 32, L"%lu-%d.", static_cast<unsigned long>(process), number);
    return folder + name + kBesideMark + owner + computerPart() + L".tmp";
}

/* The number (at most ten digits, 32 bits) at text[at...]; at moves past it. */
static bool readNumber(const std::wstring& text, size_t& at, unsigned long long& value)
{
    size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= L'0' && text[at] <= L'9' && at - start < 10)
        value = value * 10 + static_cast<unsigned>(text[at++] - L'0');
    return at > start && value <= 0xFFFFFFFFull;
}

/* The process of a name beside the file named name (any file when name is empty), when
   that name is one and this computer's; false for any other file. */
static bool besideOwner(const std::wstring& entry, const std::wstring& name, DWORD& process)
{
    const std::wstring& computer = computerPart();
    size_t mark = entry.rfind(kBesideMark);
    if (computer.empty() || mark == std::wstring::npos || mark == 0)
        return false;
    if (!name.empty() && (mark != name.size() || _wcsnicmp(entry.c_str(), name.c_str(), name.size()) != 0))
        return false;
    size_t at = mark + std::wcslen(kBesideMark);
    unsigned long long id = 0, number = 0;
    if (!readNumber(entry, at, id) || at >= entry.size() || entry[at++] != L'-' || !readNumber(entry, at, number) ||
        at >= entry.size() || entry[at++] != L'.')
        return false;
    std::wstring rest = entry.substr(at);
    std::wstring expected = computer + L".tmp";
    if (rest.size() != expected.size() || _wcsicmp(rest.c_str(), expected.c_str()) != 0)
        return false;
    process = static_cast<DWORD>(id);
    return true;
}

static bool processRuns(DWORD process)
{
    HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!handle)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    bool runs = !GetExitCodeProcess(handle, &code) || code == STILL_ACTIVE;
    CloseHandle(handle);
    return runs;
}

/* Deletes the names beside the file (beside any file of the folder when name is empty)
   that processes of this computer which no longer run left behind (a save cut short).
   Names of this process, of processes still running and of other computers stay. */
static void removeLeftBehind(const std::wstring& folder, const std::wstring& name)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*" + kBesideMark + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::wstring> ended;
    const DWORD self = GetCurrentProcessId();
    do
    {
        DWORD process = 0;
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && besideOwner(data.cFileName, name, process) &&
            process != self && !processRuns(process))
            ended.push_back(folder + data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    for (const std::wstring& path : ended)
        _wremove(path.c_str());
}

/* Creates the first free name beside the file of this process exclusively: readable by
   its owner only, or (asNewFile) with the permissions of any file the process makes. */
static int claimBeside(std::wstring& claimed, const std::wstring& folder, const std::wstring& name, bool asNewFile)
{
    const DWORD self = GetCurrentProcessId();
    for (int n = 0; n < kTempNumbers; n++)
    {
        std::wstring path = besideName(folder, name, self, n);
        if (path.size() >= MAXFILELENGTH)
            return QX_ERROR;
        int fd = -1;
        int error = _wsopen_s(&fd, path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
                              asNewFile ? _SH_DENYWR : _SH_DENYNO, _S_IREAD | _S_IWRITE);
        if (error == 0)
        {
            _close(fd);
            claimed = path;
            return 0;
        }
        if (error != EEXIST)
            return QX_ERROR;
    }
    return QX_ERROR;
}

int qxFile_getTemporaryBesideW(WChar* out, const WChar* path)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    std::wstring folder, name;
    if (!path || !besideParts(path, folder, name))
        return QX_ERROR;
    removeLeftBehind(folder, name);
    std::wstring claimed;
    if (claimBeside(claimed, folder, name, false) != 0)
        return QX_ERROR;
    std::wcscpy(out, claimed.c_str());
    return 0;
}

int qxFile_removeTemporariesLeftBehindW(const WChar* folder)
{
    if (!folder || !folder[0])
        return QX_ERROR;
    std::wstring in = folder;
    if (in.back() != L'/' && in.back() != L'\\')
        in += L'/';
    removeLeftBehind(in, std::wstring());
    return 0;
}

int qxFile_getTemporaryBeside(TChar* out, const TChar* path)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    if (!path)
        return QX_ERROR;
    WChar wide[MAXFILELENGTH];
    int status = qxFile_getTemporaryBesideW(wide, wideOf(path).c_str());
    if (status == 0)
        putPath(out, tOfWide(wide));
    return status;
}

int qxFile_replaceWithTemporaryW(const WChar* path, const WChar* temporary, bool privateWhenNew)
{
    if (!path || !temporary || !path[0] || !temporary[0])
        return QX_ERROR;
    if (_waccess(path, 0) == 0)
        return ReplaceFileW(path, temporary, nullptr, 0, nullptr, nullptr) ? 0 : QX_ERROR;
    if (privateWhenNew)
        return MoveFileExW(temporary, path, 0) ? 0 : QX_ERROR;
    /* a new file gets the permissions a file the process makes has: the content first
       takes them from such a file made under another name beside, and only then, whole,
       the file's name, so an empty file never stands where there was none */
    std::wstring folder, name, madeNew;
    if (!besideParts(path, folder, name) || claimBeside(madeNew, folder, name, true) != 0)
        return QX_ERROR;
    if (ReplaceFileW(madeNew.c_str(), temporary, nullptr, 0, nullptr, nullptr) &&
        MoveFileExW(madeNew.c_str(), path, 0))
        return 0;
    _wremove(madeNew.c_str());
    return QX_ERROR;
}

int qxFile_renameOverW(const WChar* from, const WChar* path)
{
    if (!from || !path || !from[0] || !path[0])
        return QX_ERROR;
    if (MoveFileExW(from, path, MOVEFILE_REPLACE_EXISTING))
        return 0;
    /* callers name the reason as they would for a plain rename */
    const DWORD error = GetLastError();
    errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT
            : error == ERROR_DISK_FULL                                     ? ENOSPC
                                                                           : EACCES;
    return QX_ERROR;
}

int qxFile_renameOver(const TChar* from, const TChar* path)
{
    if (!from || !path)
        return QX_ERROR;
    return qxFile_renameOverW(wideOf(from).c_str(), wideOf(path).c_str());
}

static void toT(TChar* out, const WChar* text) { qxTChar_fromwcs(out, text, MAXFILELENGTH - 1); }
static void toT(TChar* out, const char* text) { qxTChar_frommbs(out, text, MAXFILELENGTH - 1); }
static void fromT(WChar* out, const TChar* text) { qxTChar_towcs(out, text, MAXFILELENGTH - 1); }
static void fromT(char* out, const TChar* text) { qxTChar_tombs(out, text, MAXFILELENGTH - 1); }

/* The 8-bit and wide forms: a template or extension too long for a path is refused, never
   cut into another folder's name (one character is one character across the widths). */
template <class Ch>
static int temporaryFilenameOf(Ch* out, const Ch* pathTemplate, const Ch* extension)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    const auto fits = [](const Ch* text) { return !text || std::char_traits<Ch>::length(text) < MAXFILELENGTH; };
    if (!fits(pathTemplate) || !fits(extension))
        return QX_ERROR;
    TChar tOut[MAXFILELENGTH], tTemplate[MAXFILELENGTH], tExtension[MAXFILELENGTH];
    if (pathTemplate)
        toT(tTemplate, pathTemplate);
    if (extension)
        toT(tExtension, extension);
    int status = qxFile_getTemporaryFilename(tOut, pathTemplate ? tTemplate : nullptr, extension ? tExtension : nullptr);
    if (status == 0)
        fromT(out, tOut);
    return status;
}

int qxFile_getTemporaryFilenameW(WChar* out, const WChar* pathTemplate, const WChar* extension)
{
    return temporaryFilenameOf(out, pathTemplate, extension);
}

int qxFile_getTemporaryFilenameA(char* out, const char* pathTemplate, const char* extension)
{
    return temporaryFilenameOf(out, pathTemplate, extension);
}

/*---- shortest path ----*/

static bool samePathNoCase(const TString& a, const TString& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (!(isSep(a[i]) && isSep(b[i])) && qxStringMatch_cmpNoCaseN(&a[i], &b[i], 1) != 0)
            return false;
    return true;
}

int qxFile_getShortestPath(TChar* out, const TChar* fullPath, const TChar* searchPath)
{
    if (!out || !fullPath)
        return QX_ERROR;
    PathParts parts;
    split(parts, fullPath);
    TString bare = parts.fileName();
    TString full = fullPath;
    TChar* folders = nullptr;
    if (searchPath && qxConfig_expand(&folders, searchPath) == 0 && folders)
    {
        TString list = folders;
        qxConfig_free(folders);
        TString folder(list.size() + 1, TEXT('\0'));
        for (size_t at = 0; at < list.size();)
        {
            int used = qxStringToken_getTToken(folder.data(), list.c_str() + at, TEXT(" \t"), TEXT(" \t"), TEXT("\""),
                                               TEXT(";"), nullptr);
            if (used <= 0)
                break;
            at += static_cast<size_t>(used);
            if (!folder[0])
                continue;
            TString candidate = withSeparator(folder.c_str()) + bare;
            if (qxFile_exists(candidate.c_str()) && samePathNoCase(candidate, full))
            {
                putPath(out, bare);
                return 0;
            }
        }
    }
    putPath(out, full);
    return QX_ERROR;
}

/*---- the retry open ----*/

FILE* qxFile_fopenWithRetry(const TChar* path, const TChar* mode)
{
    if (!path || !mode)
        return nullptr;
    for (int asked = 0;;)
    {
        if (FILE* stream = qxFile_fopen(path, mode))
            return stream;
        int answer = errorMsg_askRetry(&asked, -13, 3,
            (L"WARNING: Couldn't write to output file:\n '" + wideOf(path) +
             L"'\n\nPlease check that you have the necessary privileges to write to this location, and that no other "
             L"user has this file locked.\n\nDo you wish to retry?").c_str());
        if (answer == 4)
            return nullptr;
    }
}

/*---- copying ----*/

struct CopyCounters
{
    int* copied;
    int* made;
    int* cancelled;
};

static int makeFolder(const TString& folder, int* made)
{
    int status = qxFile_mkdir(withoutSeparator(folder).c_str());
    if (status == 0)
        (*made)++;
    return status;
}

/* mdlFile_copy, asking the user again while it fails. 0, 32768, or 1 when cancelled. */
static int copyOneFile(const TString& destination, const TString& source, bool interactive, const CopyCounters& c)
{
    std::wstring wDestination = wideOf(destination.c_str()), wSource = wideOf(source.c_str());
    int asked = 0;
    while (mdlFile_copy(wDestination.c_str(), wSource.c_str()) != SUCCESS)
    {
        if (!interactive)
            return QX_ERROR;
        int answer = errorMsg_askRetry(&asked, -100, 2,
            (L"WARNING: Could not copy local file:\n '" + wSource + L"'\nto this location:\n '" + wDestination +
             L"'\n\nMake sure that no other program (e.g. MicroStation) is currently using this file and press 'OK' "
             L"to try again.").c_str());
        if (answer == 4)
        {
            (*c.cancelled)++;
            return 1;
        }
    }
    (*c.copied)++;
    return 0;
}

int qxFile_copyExt(const TChar* destination, const TChar* source, int flags, bool interactive,
                   int* filesCopied, int* foldersMade, int* copiesCancelled)
{
    if (!destination || !source)
        return QX_ERROR;
    int localCopied = 0, localMade = 0, localCancelled = 0;
    CopyCounters c = {filesCopied ? filesCopied : &localCopied, foldersMade ? foldersMade : &localMade,
                      copiesCancelled ? copiesCancelled : &localCancelled};

    /* a path past what splits has no folder part: the copy would read or write the
       current folder's files */
    if (expanded(source).size() > kSplitChars || expanded(destination).size() > kSplitChars)
        return QX_ERROR;
    findfileinfo* entries = nullptr;
    int count = 0;
    if (qxFile_findFiles(&entries, &count, source, flags) != 0 || count <= 0)
    {
        if (entries)
            dlmSystem_mdlFree(entries);
        if (interactive)
            qxDialog_openMessageBoxV(-119, 3, L"WARNING: Couldn't find source files for copy operation:\n\n '%s'",
                                     wideOf(source).c_str());
        return QX_ERROR;
    }

    TString sourcePath = expanded(source);
    TString destinationPath = expanded(destination);
    /* an existing folder named without its separator is still a folder to copy into */
    if (qxFile_dirExists(destinationPath.c_str()))
        destinationPath = withSeparator(destinationPath);
    PathParts src, dst;
    split(src, sourcePath.c_str());
    split(dst, destinationPath.c_str());
    bool wildcards = qxStringMatch_findFirstWildCard(source, 3) != nullptr;
    bool destinationNamesFolder = !dst.name[0] && !dst.extension[0];

    int status = QX_ERROR;
    for (int i = 0; i < count; i++)
    {
        const findfileinfo& entry = entries[i];
        if (isDotEntry(entry))
            continue;
        TString entryName = tOfWide(entry.name);
        TString from = src.name[0] ? src.folder() + entryName : src.folder();
        TString to = destinationPath;
        bool toFolder = false;
        if (wildcards)
        {
            to = dst.folder() + entryName;
            if (entry.attributes & FILEATTR_DIRECTORY)
            {
                to = withSeparator(to);
                toFolder = true;
            }
        }

        bool fromFolder = qxFile_dirExists(from.c_str());
        if (qxFile_dirExists(to.c_str()))
        {
            to = withSeparator(to);
            toFolder = true;
        }
        else if (fromFolder && !qxFile_exists(to.c_str()))
        {
            status = makeFolder(to, c.made);
            to = withSeparator(to);
            toFolder = status == 0;
        }

        if (fromFolder)
        {
            if (!toFolder)
                continue;
            /* a wildcard's destination already carries the entry's name */
            TString tree = wildcards ? to : withSeparator(to + entryName);
            if (!qxFile_dirExists(tree.c_str()))
                makeFolder(tree, c.made);
            int cancelledBefore = *c.cancelled;
            TString fromFolderPath = withSeparator(from);
            qxFile_copyExt(tree.c_str(), (fromFolderPath + TEXT("*")).c_str(), QXFILE_FIND_FOLDERS, interactive,
                           c.copied, c.made, c.cancelled);
            if (*c.cancelled == cancelledBefore)
                status = qxFile_copyExt(tree.c_str(), (fromFolderPath + TEXT("*.*")).c_str(), QXFILE_FIND_FILES,
                                        interactive, c.copied, c.made, c.cancelled);
            if (*c.cancelled != cancelledBefore)
            {
                status = QX_ERROR;
                break;
            }
            continue;
        }

        if (count == 1 && !wildcards)
        {
            from = sourcePath;
            if (toFolder || destinationNamesFolder)
            {
                TString folder = dst.folder();
                qxFile_ensurePathExists(folder.c_str(), true);
                to = folder + src.fileName();
            }
            else if (!qxFile_dirExists(dst.folder().c_str()))
                makeFolder(dst.folder(), c.made);
        }
        else if (toFolder)
            to = withSeparator(to) + entryName;
        TString unquoted(from.size() + 1, TEXT('\0'));
        qxStringToken_getTToken(unquoted.data(), from.c_str(), nullptr, nullptr, TEXT("\""), nullptr, nullptr);

        status = copyOneFile(to, unquoted.c_str(), interactive, c);
        if (status == 1)
        {
            status = QX_ERROR;
            break;
        }
    }
    dlmSystem_mdlFree(entries);
    return status;
}

int qxFile_copy(const TChar* destination, const TChar* source, int flags, bool interactive)
{
    return qxFile_copyExt(destination, source, flags, interactive, nullptr, nullptr, nullptr);
}

/*---- deleting ----*/

static int removeFile(const TString& path, bool interactive)
{
    std::wstring wPath = wideOf(path.c_str());
    int asked = 0;
    while (_wremove(wPath.c_str()) != 0)
    {
        if (!interactive)
            return QX_ERROR;
        int answer = errorMsg_askRetry(&asked, -112, 3,
            (L"WARNING: The file:\n '" + wPath +
             L"'\ncould not be deleted. Check your login privileges and ensure no other user has locked this file."
             L"\n\nRetry?").c_str());
        if (answer == 4)
            return QX_ERROR;
    }
    return 0;
}

int qxFile_remove(const TChar* path, int flags, bool interactive, int* filesDeleted, int* foldersDeleted)
{
    if (!path)
        return QX_ERROR;
    int localFiles = 0, localFolders = 0;
    int* files = filesDeleted ? filesDeleted : &localFiles;
    int* folders = foldersDeleted ? foldersDeleted : &localFolders;
    /* a path past what splits has no folder part: its entries would be taken for the
       current folder's */
    if (qxTChar_strlen(path) > kSplitChars)
        return QX_ERROR;
    PathParts parts;
    split(parts, path);
    findfileinfo* entries = nullptr;
    int count = 0;
    if (qxFile_findFiles(&entries, &count, path, flags) != 0 || count <= 0)
    {
        if (entries)
            dlmSystem_mdlFree(entries);
        return QX_ERROR;
    }
    int status = 0;
    for (int i = count - 1; i >= 0; i--)
    {
        const findfileinfo& entry = entries[i];
        if (isDotEntry(entry))
            continue;
        bool entryIsFolder = (entry.attributes & FILEATTR_DIRECTORY) != 0;
        TString entryPath = !parts.name[0] && entryIsFolder ? TString(path) : parts.folder() + tOfWide(entry.name);
        if ((flags & QXFILE_FIND_FOLDERS) && qxFile_dirExists(entryPath.c_str()))
        {
            TString inside = withSeparator(entryPath);
            qxFile_remove((inside + TEXT("*.*")).c_str(), QXFILE_FIND_FILES, interactive, files, folders);
            qxFile_remove((inside + TEXT("*")).c_str(), QXFILE_FIND_FOLDERS, interactive, files, folders);
            status = _wrmdir(wideOf(withoutSeparator(entryPath).c_str()).c_str()) == 0 ? 0 : QX_ERROR;
            if (status == 0)
                (*folders)++;
        }
        else if (qxFile_exists(entryPath.c_str()))
        {
            if (removeFile(entryPath, interactive) == 0)
                (*files)++;
            else
                status = QX_ERROR;
        }
    }
    dlmSystem_mdlFree(entries);
    return status;
}

/*---- waits ----*/

int qxFile_waitForCreation(const TChar* path, UInt32 timeout)
{
    if (!path)
        return QX_ERROR;
    UInt32 start = mdlSystem_getTicks();
    for (;;)
    {
        if (!qxFile_exists(path))
            mdlSystem_pauseTicks(kPollTicks);
        if (qxFile_exists(path))
            return 0;
        if (mdlSystem_getTicks() - start >= timeout)
            return QX_ERROR;
        qxSystem_pumpMessages();
    }
}

static void noteChange(const MSWChar*, int, void* userData)
{
    *static_cast<bool*>(userData) = true;
}

int qxFile_waitForChange(const TChar* path, UInt32 timeout)
{
    if (!path)
        return QX_ERROR;
    /* the watched path holds 255 characters, and one more shows a longer path: cut, it
       would watch another file */
    MSWChar watched[257];
    qxTChar_toMSWideChar(watched, path, 256);
    if (std::wcslen(watched) > 255)
        return QX_ERROR;
    MdlFileWatchListP list = mdlFile_createWatchList();
    if (!list)
        return QX_ERROR;
    mdlFile_updateWatchList(list, watched);
    bool changed = false;
    UInt32 start = mdlSystem_getTicks();
    while (mdlSystem_getTicks() - start < timeout)
    {
        if (mdlFile_getWatchedFileChanges(list, noteChange, &changed) != 0)
            break;
        mdlSystem_pauseTicks(kPollTicks);
    }
    mdlFile_freeWatchList(list);
    return changed ? 0 : QX_ERROR;
}
