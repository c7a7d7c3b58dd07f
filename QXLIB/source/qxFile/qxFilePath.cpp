/* Paths and folders: splitting and building names through the host, separators, parent
   folders, folders made through the macro language, user-typed names and copy names. */
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <algorithm>
#include <string>
#include "mdlCnv.h"
#include "mdlFile.h"
#include "mdlVBA.h"
#include "ovWinAPI.h"
#include "qxTChar.h"
#include "qxString.h"
#include "qxStringAsList.h"
#include "qxFile.h"
static inline bool isSep(TChar c) { return c == TEXT('\\') || c == TEXT('/'); }

// A maxBytes of 0 means no limit. One wide character for each byte, plus the terminator, is room
// enough, because a multibyte character does not widen to more characters than it has bytes.
static std::wstring wideOfA(const char* text, size_t maxBytes = 0)
{
    size_t n = std::strlen(text);
    if (maxBytes && n > maxBytes)
        n = maxBytes;
    std::wstring out(n + 1, L'\0');
    int w = mdlCnv_convertMultibyteToUnicode(text, static_cast<int>(n), out.data(), static_cast<int>(out.size()));
    // The count is taken to include the terminator: 4 leaves three characters. A failed conversion
    // gives an empty string.
    out.resize(w > 0 ? static_cast<size_t>(w - 1) : 0);
    return out;
}

[[maybe_unused]] static void narrowOut(char* out, const WChar* text, int size)
{
    if (out)
        mdlCnv_convertUnicodeToMultibyte(text, -1, out, size);
}

#if QX_WIDE_TEXT
static std::wstring wideOf(const TChar* text) { return text; }
// wcsncpy writes no terminator when the text fills the buffer, so the last element is set by hand;
// size must be at least 1.
[[maybe_unused]] static void tOut(TChar* out, const WChar* text, size_t size) { if (out) { std::wcsncpy(out, text, size - 1); out[size - 1] = 0; } }
#else
static std::wstring wideOf(const TChar* text) { return wideOfA(text); }
static void tOut(TChar* out, const WChar* text, size_t size) { narrowOut(out, text, static_cast<int>(size)); }
#endif

/*---- names ----*/

/* The wide path into an 8-bit buffer of size bytes whole, or false with out emptied. */
static bool narrowWhole(char* out, const WChar* text, size_t size)
{
    // Four bytes for each wide character and a terminator, so that the conversion is not what cuts
    // the text and the true length can be compared with size.
    std::string bytes(4 * std::wcslen(text) + 1, '\0');
    const int n = mdlCnv_convertUnicodeToMultibyte(text, -1, bytes.data(), int(bytes.size()));
    // n counts the terminator: 255 bytes of text give 256 and just fit a field of 256.
    if (n <= 0 || size_t(n) > size)
    {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, bytes.data(), size_t(n));
    return true;
}

/* Each given part whole in its 8-bit field (size bytes each), or every given output
   emptied: a name cut short names another file. */
static int narrowParts(char* const out[4], const WChar* const part[4], const size_t size[4])
{
    // A null output is skipped. One part that does not fit also clears those already written, so
    // the caller cannot join parts of a failed split.
    for (int i = 0; i < 4; ++i)
        if (out[i] && !narrowWhole(out[i], part[i], size[i]))
        {
            for (int j = 0; j < 4; ++j)
                if (out[j])
                    *out[j] = 0;
            return QX_ERROR;
        }
    return 0;
}

int qxFile_parseNameW(const WChar* path, WChar* device, WChar* directory, WChar* name, WChar* extension)
{
    // Clearing the outputs would wipe a path that shares a buffer with one of them. Such a call
    // returns 0 and changes nothing; as every other way out also gives 0, a refused path shows
    // only as empty parts.
    if (path && (path == device || path == directory || path == name || path == extension))
        return 0;
    for (WChar* out : {device, directory, name, extension})
        if (out)
            *out = 0;
    if (!path)
        return 0;
    size_t n = std::wcslen(path);
    std::wstring part;
    if (n <= 256)
    {
        part = path;
        if (n >= 2 && path[0] == L'"' && path[n - 1] == L'"')
        {
            // The host takes the quotes off in place, so it gets a writable copy; 256 characters
            // and the terminator fit.
            WChar copy[258];
            std::wcsncpy(copy, path, 257);
            copy[257] = 0;
            mdlFile_unquoteString(copy);
            part = copy;
        }
    }
    else
    {
        // Over 256 characters the text is taken as a list and its first entry is parsed: with a
        // ';' at index 40, the first 40 characters. Without a ';' below index 256 the parts stay
        // empty. Quotes are not removed on this way.
        const WChar* semi = std::wcschr(path, L';');
        if (!semi || semi - path >= 256)
            return 0;
        part.assign(path, semi);
    }
    mdlFile_parseName(part.c_str(), device, directory, name, extension);
    return 0;
}

int qxFile_parseNameA(const char* path, char* device, char* directory, char* name, char* extension)
{
    // Cleared before path is read, so path must not be one of the outputs here.
    for (char* out : {device, directory, name, extension})
        if (out)
            *out = 0;
    if (!path)
        return 0;
    WChar dev[MAXDEVICELENGTH], dir[MAXDIRLENGTH], nam[MAXNAMELENGTH], ext[MAXEXTENSIONLENGTH];
    // Goes straight to the host, without the length limit, the quote removal and the list handling
    // of qxFile_parseNameW.
    mdlFile_parseName(wideOfA(path).c_str(), dev, dir, nam, ext);
    char* const out[4] = {device, directory, name, extension};
    const WChar* const part[4] = {dev, dir, nam, ext};
    // Each output that is given must be a buffer of at least 256 bytes.
    const size_t size[4] = {256, 256, 256, 256};
    return narrowParts(out, part, size);
}

int qxFile_parseName(const TChar* path, TChar* device, TChar* directory, TChar* name, TChar* extension)
{
#if QX_WIDE_TEXT
    return qxFile_parseNameW(path, device, directory, name, extension);
#else
    if (path && (path == device || path == directory || path == name || path == extension))
        return 0;
    WChar dev[MAXDEVICELENGTH], dir[MAXDIRLENGTH], nam[MAXNAMELENGTH], ext[MAXEXTENSIONLENGTH];
    // The temporary wide path lasts until the call has returned. A null path leaves four empty
    // parts, which narrowParts then copies out like others.
    qxFile_parseNameW(path ? wideOf(path).c_str() : nullptr, dev, dir, nam, ext);
    TChar* const out[4] = {device, directory, name, extension};
    const WChar* const part[4] = {dev, dir, nam, ext};
    const size_t size[4] = {MAXDEVICELENGTH, MAXDIRLENGTH, MAXNAMELENGTH, MAXEXTENSIONLENGTH};
    return narrowParts(out, part, size);
#endif
}

/* The length of the path mdlFile_buildName joins from the parts (it adds the ':' after a
   device, the separator after a folder and the dot before an extension when missing). */
static size_t joinedLength(const WChar* device, const WChar* directory, const WChar* name, const WChar* extension)
{
    // "C", "a/b", "x" and "lock" give 2 + 4 + 1 + 5 = 12, the length of C:a/b/x.lock.
    size_t n = 0;
    if (device && *device)
    {
        const size_t d = std::wcslen(device);
        n += d + (device[d - 1] == L':' ? 0 : 1);
    }
    if (directory && *directory)
    {
        const size_t d = std::wcslen(directory);
        n += d + (directory[d - 1] == L'/' || directory[d - 1] == L'\\' ? 0 : 1);
    }
    if (name)
        n += std::wcslen(name);
    if (extension && *extension)
        n += std::wcslen(extension) + (*extension == L'.' ? 0 : 1);
    return n;
}

int qxFile_buildNameW(WChar* out, const WChar* device, const WChar* directory, const WChar* name, const WChar* extension)
{
    if (!out)
        return QX_ERROR;
    std::wstring dir;
    if (directory && directory[0] == L'"')
    {
        // Unquoted in a copy, as the caller's folder is const. dir is declared outside the block
        // because directory points into it until the host call.
        std::wstring copy = directory;
        mdlFile_unquoteString(copy.data());
        // Through c_str(), so that dir ends at the new terminator and not at the copy's old
        // length.
        dir = copy.c_str();
        directory = dir.c_str();
    }
    /* the host cuts the joined path to its buffer: a path cut short names another file */
    if (joinedLength(device, directory, name, extension) > MAXFILELENGTH - 1)
    {
        out[0] = 0;
        return QX_ERROR;
    }
    mdlFile_buildName(out, device, directory, name, extension);
    return 0;
}

int qxFile_buildNameA(char* out, const char* device, const char* directory, const char* name, const char* extension)
{
    if (!out)
        return QX_ERROR;
    // A null part becomes an empty string here, while qxFile_buildName passes null on. The
    // temporaries last until the whole condition below has been evaluated.
    auto w = [](const char* s) { return s ? wideOfA(s) : std::wstring(); };
    WChar built[MAXFILELENGTH];
    // Two limits apply: the joined path must fit MAXFILELENGTH wide characters, and its 8-bit form
    // 256 bytes with the terminator. Past either one, out is emptied.
    if (qxFile_buildNameW(built, w(device).c_str(), w(directory).c_str(), w(name).c_str(), w(extension).c_str()) != 0 ||
        !narrowWhole(out, built, 256))
    {
        out[0] = 0;
        return QX_ERROR;
    }
    return 0;
}

int qxFile_buildName(TChar* out, const TChar* device, const TChar* directory, const TChar* name, const TChar* extension)
{
#if QX_WIDE_TEXT
    return qxFile_buildNameW(out, device, directory, name, extension);
#else
    if (!out)
        return QX_ERROR;
    auto w = [](const char* s) { return s ? wideOfA(s) : std::wstring(); };
    WChar built[MAXFILELENGTH];
    if (qxFile_buildNameW(built, device ? w(device).c_str() : nullptr, directory ? w(directory).c_str() : nullptr,
                          name ? w(name).c_str() : nullptr, extension ? w(extension).c_str() : nullptr) != 0 ||
        !narrowWhole(out, built, MAXFILELENGTH))
    {
        out[0] = 0;
        return QX_ERROR;
    }
    return 0;
#endif
}

int qxFile_appendPaths(TChar* out, const TChar* first, const TChar* second, bool addFinalSeparator, size_t size)
{
    if (!out || size < 2)
        return QX_ERROR;
    /* built whole first: a path that does not fit is refused, never cut into another path */
    std::basic_string<TChar> joined = first ? first : TEXT("");
    // "a" and "b" give "a/b", or "a/b/" with the final separator; a null first gives "/b". Both
    // inputs are copied before out is written, so out may be one of them.
    joined += TEXT('/');
    if (second)
        joined += second;
    if (addFinalSeparator)
        joined += TEXT('/');
    return qxTChar_copyWhole(out, size, joined.c_str()) == QX_SUCCESS ? 0 : QX_ERROR;
}

// The buffer needs room for one more character, as no size is passed. QX_ERROR also means that the
// path already ends with a separator and is unchanged, so callers can't read it as a plain
// failure.
int qxFile_ensureLastDirSeparator(TChar* path)
{
    if (!path || !*path)
        return QX_ERROR;
    size_t n = qxTChar_strlen(path);
    if (isSep(path[n - 1]))
        return QX_ERROR;
    path[n] = TEXT('/');
    path[n + 1] = 0;
    return 0;
}

// The same contract for 8-bit text: one spare byte, and QX_ERROR when a separator is already
// there.
int qxFile_ensureLastDirSeparatorA(char* path)
{
    if (!path || !*path)
        return QX_ERROR;
    size_t n = std::strlen(path);
    if (path[n - 1] == '\\' || path[n - 1] == '/')
        return QX_ERROR;
    path[n] = '/';
    path[n + 1] = 0;
    return 0;
}

// QX_ERROR also stands for nothing to strip, with the path unchanged. "C:/" becomes "C:" and "/"
// becomes empty.
int qxFile_stripLastDirSeparator(TChar* path)
{
    if (!path || !*path)
        return QX_ERROR;
    size_t n = qxTChar_strlen(path);
    if (!isSep(path[n - 1]))
        return QX_ERROR;
    path[n - 1] = 0;
    return 0;
}

static bool attributesOf(const TChar* path, UInt32* attributes)
{
    *attributes = 0;
    // False means that the attributes could not be read; true with 0 is an existing path without
    // attributes. The callers tell the two apart.
    return mdlFile_getFileAttributes(wideOf(path).c_str(), attributes) == 0;
}

static TChar* lastSep(TChar* text)
{
    // Null when the text has no separator; otherwise a pointer into the caller's text, valid until
    // that text is changed.
    TChar* found = nullptr;
    for (; *text; text++)
        if (isSep(*text))
            found = text;
    return found;
}

int qxFile_getParentDir(TChar* out, const TChar* path, bool keepSeparator)
{
    if (!out || !path)
        return QX_ERROR;
    std::basic_string<TChar> copy = path;
    UInt32 attributes;
    // A closing separator is dropped before the search, or "a/b/" would give "a/b" instead of "a".
    // It stays only on a path whose attributes were read and are 0.
    if ((!attributesOf(path, &attributes) || attributes != 0) && !copy.empty() && isSep(copy.back()))
        copy.pop_back();
    int status = QX_ERROR;
    TChar* sep = lastSep(copy.data());
    if (sep)
    {
        // The length is worked out from sep before resize changes the text. keepSeparator makes
        // "a/b" give "a/" instead of "a".
        copy.resize(static_cast<size_t>(sep - copy.data()) + (keepSeparator ? 1 : 0));
        status = 0;
    }
    // Written from the copy, so out may be path itself. Without a separator out receives the whole
    // text, with QX_ERROR, so it must hold as much as path does.
    std::memmove(out, copy.c_str(), (copy.size() + 1) * sizeof(TChar));
    return status;
}

int qxFile_getParentDirName(TChar* out, const TChar* path)
{
    if (!out || !path)
        return QX_ERROR;
    UInt32 attributes;
    // The path has to exist, because its attributes choose between the two cases below.
    if (!attributesOf(path, &attributes))
        return QX_ERROR;
    std::basic_string<TChar> folder;
    // Nonzero attributes make the path itself the folder to be named, so "p/a" gives "a". With 0
    // its parent is named, so "p/a/x.txt" gives "a" too.
    if (attributes != 0)
    {
        folder.assign(path, std::min<size_t>(qxTChar_strlen(path), 255));
        if (!folder.empty() && isSep(folder.back()))
            folder.pop_back();
    }
    else
    {
        folder.resize(qxTChar_strlen(path) + 1);
        int status = qxFile_getParentDir(folder.data(), path, false);
        if (status)
            return status;
        // Cut to the text that was written; the string was sized for the longest result.
        folder.resize(qxTChar_strlen(folder.c_str()));
    }
    // The name is what follows the last separator, so a folder such as "a" on its own gives
    // QX_ERROR.
    TChar* sep = lastSep(folder.data());
    if (!sep)
        return QX_ERROR;
    std::memmove(out, sep + 1, (qxTChar_strlen(sep + 1) + 1) * sizeof(TChar));
    return 0;
}

bool qxFile_hasPath(const TChar* path)
{
    if (!path)
        return false;
    for (; *path; path++)
        if (isSep(*path))
            return true;
    return false;
}

bool qxFile_isQuoted(const TChar* path)
{
    if (!path || !*path)
        return false;
    return path[0] == TEXT('"') && path[qxTChar_strlen(path) - 1] == TEXT('"');
}

bool qxFile_unquote(TChar* path)
{
    if (!path)
        return false;
#if QX_WIDE_TEXT
    return mdlFile_unquoteString(path);
#else
    std::wstring w = wideOf(path);
    if (!mdlFile_unquoteString(w.data()))
        return false;
    // Removing quotes does not lengthen the text, so its old length plus the terminator is a
    // sufficient limit.
    tOut(path, w.c_str(), std::strlen(path) + 1);
    return true;
#endif
}

/*---- folders ----*/

bool qxFile_pathIsDirectory(const TChar* path)
{
    UInt32 attributes;
    return path && *path && attributesOf(path, &attributes) && (attributes & FILEATTR_DIRECTORY);
}

int qxFile_mkdir(const TChar* folder)
{
    if (!folder)
        return QX_ERROR;
    return ovWinAPI_makeDirectory(wideOf(folder).c_str());
}

/* The folder goes into a string literal unescaped, so a quote or line break could end the
   literal and run another statement. */
static bool fitsMacroLiteral(const TChar* folder)
{
    for (; *folder; folder++)
        if (*folder == TEXT('"') || *folder == TEXT('\n') || *folder == TEXT('\r'))
            return false;
    return true;
}

static int runFolderLine(const wchar_t* format, const TChar* folder)
{
    std::wstring w = wideOf(folder);
    std::wstring line = format;
    // Replaced as text and not formatted, so a '%' in the folder's name stays as it is. The format
    // must contain "%s", or replace throws.
    line.replace(line.find(L"%s"), 2, w);
    return mdlVBA_executeLine(line.c_str());
}

// Makes missing parents first by calling itself, then goes round again. With only "a" there,
// "a/b/c" first makes "a/b", then itself; the next pass finds the folder and returns 0.
int qxFile_VBAMakeDirectory(const TChar* folder)
{
    if (!folder || !*folder || !fitsMacroLiteral(folder))
        return QX_ERROR;
    std::basic_string<TChar> parent(qxTChar_strlen(folder) + 1, TEXT('\0'));
    for (;;)
    {
        // Fails for a folder without a separator, which is why a bare name gives QX_ERROR even
        // when that folder exists.
        if (qxFile_getParentDir(parent.data(), folder, false))
            return QX_ERROR;
        int status;
        if (qxFile_pathIsDirectory(parent.c_str()))
        {
            if (qxFile_pathIsDirectory(folder))
                return 0;
            status = runFolderLine(L"MKDIR \"%s\"", folder);
        }
        else if (parent[0])
            status = qxFile_VBAMakeDirectory(parent.c_str());
        else
            return QX_ERROR;
        if (status)
            return status;
    }
}

int qxFile_VBARemoveDirectory(const TChar* folder)
{
    if (!folder || !fitsMacroLiteral(folder) || !qxFile_pathIsDirectory(folder))
        return QX_ERROR;
    return runFolderLine(L"RmDir \"%s\"", folder);
}

/*---- names typed by users ----*/

const TChar* qxFile_containsIllegalChars(const TChar* name)
{
    static const TChar set[] = TEXT("\\/:?%*\"<>|");
    if (!name)
        return nullptr;
    // Searched in the order of the set, not of the name: for "a?b\c" the result points to the
    // backslash. It points into name, and a null name gives null like a name without such
    // characters.
    for (const TChar* c = set; *c; c++)
        if (const TChar* found = qxTChar_strchr(name, *c))
            return found;
    return nullptr;
}

bool qxFile_nameIsValidForWindows(const TChar* name, TChar* message, size_t size)
{
    if (!name)
        return false;
    // Writes the reason if there is a buffer for it and gives false, so each test can return it
    // directly. A valid name leaves message untouched.
    auto fail = [&](const TChar* format, auto... args) {
        if (message && size)
            qxTChar_snprintf(message, size - 1, format, args...);
        return false;
    };
    size_t n = qxTChar_strlen(name);
    // Must come before the tests of the last character, which index n - 1.
    if (n == 0)
        return fail(TEXT("Windows file names cannot be empty."));
    if (n >= 256)
        return fail(TEXT("Windows file names must be less than 256 characters."));
    if (const TChar* bad = qxFile_containsIllegalChars(name))
        return fail(TEXT("Windows file names cannot contain the character '%c'."), *bad);
    if (name[n - 1] == TEXT(' '))
        return fail(TEXT("Windows file names cannot end with a space ' ' character."));
    if (name[n - 1] == TEXT('.'))
        return fail(TEXT("Windows file names cannot end with a dot '.' character."));
    if (qxStringAsList_isMember(TEXT("CON,PRN,AUX,NUL,COM1,COM2,COM3,COM4,COM5,COM6,COM7,COM8,COM9,")
                                TEXT("LPT1,LPT2,LPT3,LPT4,LPT5,LPT6,LPT7,LPT8,LPT9"),
                                name, TEXT(","), TEXT(""), true))
        return fail(TEXT("Windows file names cannot match the reserved keyword: '%s'"), name);
    return true;
}

int qxFile_sanitiseName(TChar* out, const TChar* name, TChar replacement)
{
    if (!out || !name)
        return QX_ERROR;
    const TChar with[2] = {replacement, 0};
    // The set includes the dot and the space, so an extension's dot is not spared. The replacement
    // is at most one character, so the text cannot outgrow the work buffer it is edited in.
    std::basic_string<TChar> work = name;
    int status = qxString_replaceChars(work.data(), work.c_str(), TEXT("\\/?%*:|\"<>. "), with, false);
    qxTChar_copyN(out, work.c_str(), 255);
    return status;
}

static bool startsNoCase(const TChar* text, const TChar* prefix)
{
    // Text shorter than the prefix fails at its terminator, before anything past it is read.
    for (; *prefix; text++, prefix++)
        if (!*text || std::towlower(static_cast<wint_t>(*text)) != std::towlower(static_cast<wint_t>(*prefix)))
            return false;
    return true;
}

// "plan" is tried as "Copy of plan", then "Copy (2) of plan", "Copy (3) of plan" and so on until
// taken says no. No size is passed: out must have room for the longest name this can reach.
int qxFile_getUniqueCopyFileName(TChar* out, const TChar* name, QXFILE_CopyNameTakenFunc taken, void* userData)
{
    if (!out || !name || !taken)
        return QX_ERROR;
    std::basic_string<TChar> base, candidate;
    long number = 1;
    if (startsNoCase(name, TEXT("Copy of ")))
    {
        // 8 is the length of "Copy of ". The name is tried unchanged first; if it is taken, "Copy
        // (2) of " goes before the base instead of a second "Copy of ".
        base = name + 8;
        candidate = name;
    }
    else if (startsNoCase(name, TEXT("Copy (")))
    {
        TChar* end = nullptr;
#if QX_WIDE_TEXT
        number = std::wcstol(name + 6, &end, 10);
#else
        number = std::strtol(name + 6, &end, 10);
#endif
        // "Copy (4) of plan" gives 4 and "plan", so the next try is "Copy (5) of plan". Without
        // digits the number is 0 and end is just after the bracket.
        const TChar* of = qxTChar_strstr(end, TEXT(") of "));
        base = of ? of + 5 : end;   // no ") of ": the rest after the number
        candidate = name;
    }
    else
    {
        base = name;
        candidate = std::basic_string<TChar>(TEXT("Copy of ")) + name;
    }
    while (taken(candidate.c_str(), userData))
    {
        number++;
        // The fixed text takes 11 characters and a long at most 20, so 39 are enough.
        TChar head[40];
        qxTChar_snprintf(head, 39, TEXT("Copy (%ld) of "), number);
        candidate = head + base;
    }
    // name has been copied into base and candidate by now, so out may be the same buffer.
    std::memmove(out, candidate.c_str(), (candidate.size() + 1) * sizeof(TChar));
    return 0;
}
