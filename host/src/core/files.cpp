/* File names, searches and copies. Host paths take either separator and may start with
   a drive ("C:"), which names no folder on this machine and is dropped when the file
   system is reached. */
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "fault.h"
#include "hostUtil.h"
#include "mdlFile.h"
#include "mdlHeap.h"
#include "mdlSystem.h"

using hostUtil::isSeparator;

namespace {

// Takes paths apart and joins them, finds files by name or pattern, copies them, and converts
// between full and relative paths. Lookups by name go through statPath, which uses spelledOnDisk
// to find a name that differs from the disk only in case. mdlFileList_fromString expands its
// wildcards and folders through mdlFile_findFiles, and the two relative path calls share
// baseFolder and foldPath. Nothing is kept between calls; each one asks the disk anew.
struct Parts
{
    std::wstring device, directory, name, extension;
};

// Cuts at the device, the last separator and the last dot. "C:/a/b.tar.gz" gives device "C:",
// directory "/a/", name "b.tar" and extension "gz": the directory keeps its closing separator, and
// the dot belongs to neither side.
Parts split(const std::wstring& path)
{
    Parts p;
    size_t dev = hostUtil::deviceLength(path);
    p.device = path.substr(0, dev);
    std::wstring rest = path.substr(dev);
    size_t sep = rest.find_last_of(L"/\\");
    std::wstring file = rest;
    if (sep != std::wstring::npos)
    {
        p.directory = hostUtil::normalizeSeparators(rest.substr(0, sep + 1));
        file = rest.substr(sep + 1);
    }
    size_t dot = file.find_last_of(L'.');
    // The dots of "." and ".." are the name itself and start no extension.
    if (dot == std::wstring::npos || file == L"." || file == L"..")
        p.name = file;
    else
    {
        p.name = file.substr(0, dot);
        p.extension = file.substr(dot + 1);
    }
    return p;
}

bool sameNameNoCase(const std::string& a, const std::string& b)
{
    std::wstring x = hostUtil::fromUtf8(a), y = hostUtil::fromUtf8(b);
    // Sizes are compared first because std::equal takes the length of the second range from the
    // first.
    return x.size() == y.size() &&
           std::equal(x.begin(), x.end(), y.begin(), [](wchar_t c, wchar_t d) { return towlower(c) == towlower(d); });
}

/* The native path as the file system spells it: names the exact spelling misses are
   matched without case, as the host's platform does; empty when nothing matches. */
std::string spelledOnDisk(const std::string& native)
{
    struct stat st;
    // An empty path comes back as it is, so an empty result means "no match" only when the input
    // was not empty.
    if (native.empty() || ::stat(native.c_str(), &st) == 0)
        return native;
    // out grows by one part at a time, each spelled as found: for "/Data/Plan.txt" it may run "/",
    // "/data/", "/data/plan.txt". The lookup of each part therefore reads a folder already known
    // to exist.
    std::string out = native[0] == '/' ? "/" : "";
    for (size_t from = native[0] == '/' ? 1 : 0; from <= native.size();)
    {
        // Capped at the length, so the last part sets from to one past it and ends the loop.
        size_t slash = std::min(native.find('/', from), native.size());
        std::string part = native.substr(from, slash - from);
        from = slash + 1;
        if (part.empty())
            continue;
        std::string exact = out + part;
        if (::stat(exact.c_str(), &st) != 0)
        {
            // Only a part whose exact spelling fails costs a folder scan. When several entries
            // differ only in case, the first one readdir delivers wins.
            DIR* d = ::opendir(out.empty() ? "." : out.c_str());
            if (!d)
                return "";
            std::string match;
            while (struct dirent* e = ::readdir(d))
                if (sameNameNoCase(e->d_name, part))
                {
                    match = e->d_name;
                    break;
                }
            ::closedir(d);
            if (match.empty())
                return "";
            exact = out + match;
        }
        // The separator goes back where the input had one, so a trailing one survives while
        // doubled ones shrink to one.
        out = exact + (slash < native.size() ? "/" : "");
    }
    return out;
}

/* the path spelled as on disk: itself when it exists as written */
std::wstring onDisk(const std::wstring& path)
{
    std::string native = hostUtil::nativePath(path), real = spelledOnDisk(native);
    // A path that exists as written keeps its device and separators; a corrected one is the native
    // spelling.
    return real == native ? path : hostUtil::fromUtf8(real);
}

bool statPath(const std::wstring& path, struct stat* st)
{
    std::string native = spelledOnDisk(hostUtil::nativePath(path));
    return !native.empty() && ::stat(native.c_str(), st) == 0;
}

bool isFile(const std::wstring& path)
{
    struct stat st;
    return statPath(path, &st) && S_ISREG(st.st_mode);
}

std::wstring joinPath(const std::wstring& folder, const std::wstring& file)
{
    if (folder.empty())
        return file;
    std::wstring out = hostUtil::normalizeSeparators(folder);
    // A bare device such as "C:" gets no separator, since adding one would turn it into the root.
    if (!isSeparator(out.back()) && out.back() != L':')
        out += L'/';
    return out + file;
}

/* Members of a ";"-list: blanks trimmed, double quotes group and are removed. */
std::vector<std::wstring> splitList(const std::wstring& text)
{
    // The text a;"b;c"; ;d gives the members a, b;c and d: the quoted semicolon does not split,
    // and the blank member is dropped at the end.
    std::vector<std::wstring> items;
    std::wstring cur;
    bool quoted = false;
    for (MSWChar c : text)
    {
        if (c == L'"')
            quoted = !quoted;
        else if (c == L';' && !quoted)
        {
            items.push_back(hostUtil::trim(cur));
            cur.clear();
        }
        else
            cur += c;
    }
    items.push_back(hostUtil::trim(cur));
    items.erase(std::remove(items.begin(), items.end(), std::wstring()), items.end());
    return items;
}

std::wstring expandBoth(const std::wstring& text)
{
    WString out;
    // Text that cannot be expanded is used as written, so a bad macro shows up later as a file not
    // found.
    if (msMacro_expandMacroExpression(&out, text.c_str(), 1) != SUCCESS)
        return text;
    return out;
}

void fillInfo(findfileinfo& info, const std::wstring& name, const struct stat& st)
{
    std::memset(&info, 0, sizeof info);
    hostUtil::copyOut(info.name, 256, name);
    info.attributes = S_ISDIR(st.st_mode) ? FILEATTR_DIRECTORY : 0;
    // Read-only here means that no write bit is set for owner, group or others.
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        info.attributes |= FILEATTR_READONLY;
    struct tm t;
    time_t mt = st.st_mtime;
    localtime_r(&mt, &t);
    // Seconds, minutes and hours take one byte each from the low end: 14:30:05 is 5 + 30 * 256 +
    // 14 * 65536 = 925189. The date below is packed alike, with the year from bit 16 up.
    info.time = static_cast<UInt32>(t.tm_sec) | static_cast<UInt32>(t.tm_min) << 8 | static_cast<UInt32>(t.tm_hour) << 16;
    info.date = static_cast<UInt32>(t.tm_mday) | static_cast<UInt32>(t.tm_mon + 1) << 8 | static_cast<UInt32>(t.tm_year + 1900) << 16;
    // Sizes beyond 32 bits stop at the largest value instead of wrapping to a small one.
    info.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<UInt32>(st.st_size);
}

bool wanted(const struct stat& st, int flags)
{
    // The flag selects folders instead of files, not in addition to them; devices, sockets and the
    // like match neither way.
    return (flags & FF_FOLDERS) ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

} // namespace

void mdlFile_parseName(const MSWChar* path, MSWChar* device, MSWChar* directory, MSWChar* name, MSWChar* extension)
{
    Parts p = split(path ? path : L"");
    // Each buffer is filled up to its own MAX...LENGTH, so the caller's arrays must have those
    // sizes.
    hostUtil::copyOut(device, MAXDEVICELENGTH, p.device);
    hostUtil::copyOut(directory, MAXDIRLENGTH, p.directory);
    hostUtil::copyOut(name, MAXNAMELENGTH, p.name);
    hostUtil::copyOut(extension, MAXEXTENSIONLENGTH, p.extension);
}

void mdlFile_buildName(MSWChar* out, const MSWChar* device, const MSWChar* directory, const MSWChar* name, const MSWChar* extension)
{
    if (!out)
        return;
    // Missing marks are supplied: "C", "a", "b" and "txt" give "C:a/b.txt". The result is
    // assembled here before out is written, so out may be one of the input buffers.
    std::wstring s;
    if (device && *device)
    {
        s = device;
        if (s.back() != L':')
            s += L':';
    }
    if (directory && *directory)
    {
        std::wstring dir = hostUtil::normalizeSeparators(directory);
        s += dir;
        if (dir.back() != L'/')
            s += L'/';
    }
    if (name)
        s += name;
    if (extension && *extension)
    {
        if (*extension != L'.')
            s += L'.';
        s += extension;
    }
    hostUtil::copyOut(out, MAXFILELENGTH, s);
}

StatusInt mdlFile_quoteString(MSWChar* text, int maxChars)
{
    if (!text || maxChars <= 0)
        return MDLERR_BADARG;
    // Inner quotes are doubled: a"b becomes "a""b", six characters, so maxChars must be at least
    // 7.
    std::wstring quoted = L"\"";
    for (const MSWChar* c = text; *c; ++c)
    {
        if (*c == L'"')
            quoted += L'"';
        quoted += *c;
    }
    quoted += L'"';
    // Tested before anything is written, so a buffer that is too small keeps its text.
    if (quoted.size() + 1 > static_cast<size_t>(maxChars))
        return MDLERR_BADARG;
    std::wmemcpy(text, quoted.c_str(), quoted.size() + 1);
    return SUCCESS;
}

bool mdlFile_unquoteString(MSWChar* text)
{
    if (!text)
        return false;
    size_t len = wcslen(text), start = 0;
    bool removed = false;
    // Strips every enclosing pair, not just one. The length test keeps a lone quote from serving
    // as both ends; doubled quotes inside the text stay doubled.
    while (len - start >= 2 && text[start] == L'"' && text[len - 1] == L'"')
    {
        ++start;
        --len;
        removed = true;
    }
    if (removed)
    {
        // Source and target overlap in the same buffer, which memmove allows and memcpy does not.
        std::memmove(text, text + start, (len - start) * sizeof(MSWChar));
        text[len - start] = 0;
    }
    return removed;
}

StatusInt mdlFile_getFileAttributes(const MSWChar* path, UInt32* attributes)
{
    struct stat st;
    if (!path || !statPath(path, &st))
        return MDLERR_NOSUCHFILE;
    if (attributes)
    {
        *attributes = S_ISDIR(st.st_mode) ? FILEATTR_DIRECTORY : 0;
        if (::access(hostUtil::nativePath(path).c_str(), W_OK) != 0)
            *attributes |= FILEATTR_READONLY;
    }
    return SUCCESS;
}

StatusInt mdlFile_find(WString* found, const MSWChar* name, const MSWChar* pathList, const MSWChar* defaultExt)
{
    if (!name || !*name)
        return MDLERR_BADARG;
    // Expanded before the split, so a folder that comes from a macro counts as part of the name.
    std::wstring candidate = expandBoth(name);
    Parts p = split(candidate);
    if (p.extension.empty() && defaultExt && *defaultExt)
        candidate += (*defaultExt == L'.' ? L"" : L".") + std::wstring(defaultExt);
    auto hit = [&](const std::wstring& path) {
        if (!isFile(path))
            return false;
        // Written only on a hit; after a failed search the caller's string is unchanged.
        if (found)
            *found = onDisk(path);
        return true;
    };
    // A name that brings its own device or directory is tried there alone, and pathList is
    // ignored.
    if (!p.device.empty() || !p.directory.empty())
        return hit(hostUtil::normalizeSeparators(candidate)) ? SUCCESS : MDLERR_NOSUCHFILE;

    std::wstring folders;
    if (pathList && *pathList)
    {
        WString value;
        // A list without separators, semicolon, dollar or colon may be the name of a configuration
        // variable. If no such variable is defined, the same text is taken as a folder.
        bool isVariable = !wcspbrk(pathList, L";/\\$:") && mdlSystem_getCfgVar(&value, pathList) == SUCCESS;
        folders = expandBoth(isVariable ? std::wstring(value) : std::wstring(pathList));
    }
    // Folders are tried in list order and the first one holding the file wins.
    for (const std::wstring& folder : splitList(folders))
        if (hit(joinPath(folder, candidate)))
            return SUCCESS;
    // The name on its own is tried only when no list was given, so a list that misses does not
    // fall back on it.
    if ((!pathList || !*pathList) && hit(candidate))
        return SUCCESS;
    return MDLERR_NOSUCHFILE;
}

StatusInt mdlFile_findFiles(findfileinfo** list, int* count, const MSWChar* pattern, int flags)
{
    // Both outputs are cleared before the first return, so a caller finds null and 0 after a
    // failure.
    if (list)
        *list = nullptr;
    if (count)
        *count = 0;
    if (!pattern || !*pattern || !count)
        return MDLERR_BADARG;
    std::wstring pat = pattern;
    size_t dev = hostUtil::deviceLength(pat);
    size_t sep = pat.find_last_of(L"/\\");
    std::wstring folder = sep == std::wstring::npos || sep < dev ? pat.substr(0, dev) : pat.substr(0, sep + 1);
    std::wstring last = sep == std::wstring::npos || sep < dev ? pat.substr(dev) : pat.substr(sep + 1);
    if (last.empty())
        return MDLERR_NOSUCHFILE;
    if (last == L"*.*")
        last = L"*";   /* every name, with or without a dot */

    std::vector<findfileinfo> found;
    if (!hostUtil::hasWildcard(last))
    {
        struct stat st;
        if (statPath(pat, &st) && wanted(st, flags))
        {
            // The name is reported in the disk's spelling, which may differ in case from the
            // pattern.
            std::wstring real = onDisk(pat);
            size_t at = real.find_last_of(L"/\\");
            found.emplace_back();
            fillInfo(found.back(), at == std::wstring::npos ? real : real.substr(at + 1), st);
        }
    }
    else
    {
        std::string asWritten = hostUtil::nativePath(folder), dirPath = spelledOnDisk(asWritten);
        // Empty from a folder that was named means it was not found; empty because none was named
        // means the current folder, set just below.
        if (dirPath.empty() && !asWritten.empty())
            return MDLERR_NOSUCHFILE;
        if (dirPath.empty())
            dirPath = ".";
        DIR* d = ::opendir(dirPath.c_str());
        if (!d)
            return MDLERR_NOSUCHFILE;
        std::vector<std::wstring> names;
        while (struct dirent* e = ::readdir(d))
            names.push_back(hostUtil::fromUtf8(e->d_name));
        ::closedir(d);
        // readdir promises no order, so sorting makes the result repeatable.
        std::sort(names.begin(), names.end());
        for (const std::wstring& n : names)
        {
            /* "name.*" also finds "name" without an extension */
            bool bare = last.size() > 2 && !last.compare(last.size() - 2, 2, L".*") && n.find(L'.') == std::wstring::npos &&
                        hostUtil::wildcardMatchNoCase(last.substr(0, last.size() - 2).c_str(), n.c_str());
            if (!bare && !hostUtil::wildcardMatchNoCase(last.c_str(), n.c_str()))
                continue;
            struct stat st;
            // Entries that cannot be examined, such as links to nothing, are skipped without
            // failing the search. In a search for files this test also drops "." and "..", which
            // are folders.
            if (::stat((dirPath + "/" + hostUtil::toUtf8(n)).c_str(), &st) != 0 || !wanted(st, flags))
                continue;
            found.emplace_back();
            fillInfo(found.back(), n, st);
        }
    }
    if (found.empty())
        return MDLERR_NOSUCHFILE;
    *count = static_cast<int>(found.size());
    // A caller may pass no list and get only the count. Otherwise the entries go into one block
    // from dlmSystem_mdlMalloc that belongs to the caller.
    if (list)
    {
        *list = static_cast<findfileinfo*>(dlmSystem_mdlMalloc(found.size() * sizeof(findfileinfo)));
        if (!*list)
        {
            *count = 0;
            return MDLERR_INSFMEMORY;
        }
        std::memcpy(*list, found.data(), found.size() * sizeof(findfileinfo));
    }
    return SUCCESS;
}

int mdlFileList_fromString(StringListP* list, const MSWChar* text)
{
    if (!list)
        return 0;
    *list = nullptr;
    if (!text)
        return 0;
    std::vector<std::wstring> paths;
    // Items that match nothing are left out without an error, and a file matched by two items is
    // listed twice.
    for (const std::wstring& raw : splitList(text))
    {
        std::wstring item = expandBoth(raw);
        struct stat st;
        if (!item.empty() && !hostUtil::hasWildcard(item) && statPath(item, &st) && S_ISDIR(st.st_mode))
            item = joinPath(item, L"*");   /* a folder stands for the files in it */
        if (hostUtil::hasWildcard(item))
        {
            findfileinfo* infos = nullptr;
            int n = 0;
            if (mdlFile_findFiles(&infos, &n, item.c_str(), FF_FILES) == SUCCESS)
            {
                // The search returns bare names, so the device and directory of the pattern are
                // put back in front.
                Parts p = split(item);
                for (int i = 0; i < n; ++i)
                    paths.push_back(p.device + p.directory + infos[i].name);
            }
            dlmSystem_mdlFree(infos);
        }
        else if (isFile(item))
            paths.push_back(hostUtil::normalizeSeparators(item));
    }
    // With nothing found no list is created and *list stays null.
    if (paths.empty())
        return 0;
    *list = mdlStringList_create(static_cast<long>(paths.size()), 0);
    for (size_t i = 0; i < paths.size(); ++i)
        mdlStringList_setMember(*list, static_cast<long>(i), paths[i].c_str(), nullptr);
    return static_cast<int>(paths.size());
}

StatusInt mdlFile_copy(const MSWChar* destination, const MSWChar* source)
{
    if (!destination || !*destination || !source || !*source)
        return MDLERR_BADARG;
    // The source must be a regular file; a folder is refused as not found.
    if (!isFile(source))
        return MDLERR_NOSUCHFILE;
    if (hostUtil::heldByAnotherProgram(hostUtil::nativePath(source)) ||
        hostUtil::heldByAnotherProgram(hostUtil::nativePath(destination)))
        return MDLERR_CANNOTCOPY;
    if (hostFault::gArmed)
    {
        // The target is built only while faults are armed, so hit is called directly. A copy
        // counts as two calls, a Create and then a Write.
        const std::string target = hostUtil::nativePath(destination);
        if (hostFault::hit(hostFault::Create, target))
            return MDLERR_CANNOTCOPY;
        if (hostFault::hit(hostFault::Write, target))
        {
            /* the copy was begun: the target is left as a full disk leaves it, empty */
            if (FILE* emptied = std::fopen(target.c_str(), "wb"))
                std::fclose(emptied);
            return MDLERR_CANNOTCOPY;
        }
    }
    // With an error code copy_file reports failure here instead of throwing through the caller.
    std::error_code ec;
    std::filesystem::copy_file(hostUtil::nativePath(source), hostUtil::nativePath(destination),
                               std::filesystem::copy_options::overwrite_existing, ec);
    return ec ? MDLERR_CANNOTCOPY : SUCCESS;
}

/* Folds "." and ".." out of a path, keeping its device and leading separators. */
static std::wstring foldPath(const std::wstring& path)
{
    // "C:/a/./b/../c" becomes "C:/a/c". A separator at the end is lost, so callers that need one
    // add it again.
    size_t dev = hostUtil::deviceLength(path);
    std::wstring rest = hostUtil::normalizeSeparators(path.substr(dev));
    size_t lead = rest.find_first_not_of(L'/');
    // All leading separators are kept, so a path that starts with two still does.
    std::wstring root = rest.substr(0, lead == std::wstring::npos ? rest.size() : lead);
    std::vector<std::wstring> parts;
    size_t i = root.size();
    while (i <= rest.size())
    {
        size_t j = rest.find(L'/', i);
        std::wstring part = rest.substr(i, j == std::wstring::npos ? std::wstring::npos : j - i);
        if (part == L"..")
        {
            // ".." removes the named part before it. With none left it is dropped below a root but
            // kept in a relative path: "/../x" gives "/x", while "a/../../b" gives "../b".
            if (!parts.empty() && parts.back() != L"..")
                parts.pop_back();
            else if (root.empty())
                parts.push_back(part);
        }
        else if (!part.empty() && part != L".")
            parts.push_back(part);
        if (j == std::wstring::npos)
            break;
        i = j + 1;
    }
    std::wstring out = path.substr(0, dev) + root;
    for (size_t k = 0; k < parts.size(); ++k)
        out += (k ? L"/" : L"") + parts[k];
    return out;
}

static std::wstring baseFolder(const std::wstring& base)
{
    UInt32 attr = 0;
    // The base may be a folder or a file in it. A closing separator settles that without asking
    // the disk; otherwise only an existing folder counts as one, and the last part of anything
    // else is cut off as a file name.
    if ((!base.empty() && isSeparator(base.back())) ||
        (mdlFile_getFileAttributes(base.c_str(), &attr) == SUCCESS && (attr & FILEATTR_DIRECTORY)))
        return base;
    Parts p = split(base);
    return p.device + p.directory;
}

StatusInt mdlFile_resolveRelativePath(MSWChar* out, int maxChars, const MSWChar* relative, const MSWChar* base)
{
    if (!out || maxChars <= 0 || !relative || !base)
        return MDLERR_BADARG;
    std::wstring rel = relative;
    // A device alone makes the path absolute here, even without a separator after it.
    bool absolute = hostUtil::deviceLength(rel) || (!rel.empty() && isSeparator(rel[0]));
    // "../img/a.png" against the file "/p/doc/x.txt" joins to "/p/doc/../img/a.png", which folds
    // to "/p/img/a.png".
    std::wstring full = absolute ? rel : joinPath(baseFolder(base), rel);
    hostUtil::copyOut(out, static_cast<size_t>(maxChars), foldPath(full));
    return SUCCESS;
}

StatusInt mdlFile_findRelativePath(MSWChar* out, int maxChars, const MSWChar* fullPath, const MSWChar* base)
{
    if (!out || maxChars <= 0 || !fullPath || !base)
        return MDLERR_BADARG;
    std::wstring full = foldPath(fullPath);
    std::wstring folder = foldPath(baseFolder(base));
    // Without the separator "/a/bc/x" would pass as lying below "/a/b".
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    // The answer for a path outside the folder is the path as given, unfolded; no ".." steps are
    // built to reach it.
    std::wstring result = fullPath;
    // The path must be longer than the folder, which keeps the index below in range and the result
    // from being empty.
    if (!folder.empty() && full.size() > folder.size())
    {
        bool below = true;
        for (size_t i = 0; i < folder.size() && below; ++i)
            below = std::towlower(full[i]) == std::towlower(folder[i]);
        // With folder "/p/doc/", seven characters, "/P/doc/img/a.png" gives "img/a.png".
        if (below)
            result = full.substr(folder.size());
    }
    hostUtil::copyOut(out, static_cast<size_t>(maxChars), result);
    return SUCCESS;
}

StatusInt mdlFile_abbreviateName(MSWChar* out, const MSWChar* path, int maxLength)
{
    // Four is the least that holds the three dots and one character of the path; out needs room
    // for maxLength + 1.
    if (!out || !path || maxLength < 4)
        return MDLERR_BADARG;
    const std::wstring full = path;
    const size_t max = static_cast<size_t>(maxLength);
    std::wstring result = full;
    if (full.size() > max)
    {
        static const std::wstring dots = L"...";
        size_t sep = full.find_last_of(L"/\\");
        std::wstring tail = sep == std::wstring::npos ? std::wstring() : full.substr(sep);
        // "/projects/site/plan.txt" cut to 16 keeps the 9 characters of "/plan.txt" and 16 - 3 - 9
        // = 4 from the front: "/pro.../plan.txt". At 10 the file name no longer fits, so the last
        // 7 characters follow the dots: "...lan.txt".
        if (!tail.empty() && dots.size() + tail.size() < max)
            result = full.substr(0, max - dots.size() - tail.size()) + dots + tail;
        else
            result = dots + full.substr(full.size() - (max - dots.size()));
    }
    hostUtil::copyOut(out, max + 1, result);
    return SUCCESS;
}
