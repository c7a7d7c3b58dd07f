/* File searches over the host's finder, relative paths against path variables, shortened
   paths found again, and the existence tests built on searches. */
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "WString.h"
#include "mdlFile.h"
#include "mdlHeap.h"
#include "qxConfig.h"
#include "qxFile.h"
#include "qxFileList.h"
#include "qxStringDynamic.h"
#include "qxStringToken.h"
#include "qxTChar.h"

// Turns names, patterns, search paths and ";"-lists into queries for the host's mdlFile functions
// and converts the wide-character answers back to TChar text. Plain searches go through
// qxFile_findFiles; searches over several folders or with wildcard folders go through
// findInFolders and findInOneFolder, which call each other while filling a Found. The existence
// tests, the subfolder count and the list builder rest on qxFile_findFiles, and the lookups by
// variable and by shortened path use those tests on their candidates. Record blocks live on the
// host's heap and are released with dlmSystem_mdlFree; no state is kept between calls.
typedef std::basic_string<TChar> TString;
// Longest folder accepted from a variable's list. With its terminator it fills exactly the 256
// characters that the folder outputs below are written with, so the two numbers must change
// together.
static const int kMemberLength = 255;

static inline bool isSep(TChar c) { return c == TEXT('\\') || c == TEXT('/'); }

// The host's file functions take wide text in either build, so each path passes through here on
// its way out; a narrow build converts it by way of WString.
static std::wstring wideOf(const TString& text)
{
#if QX_WIDE_TEXT
    return text;
#else
    WString w;
    w.AssignA(text.c_str());
    return w;
#endif
}

static TString textOf(const MSWChar* text)
{
#if QX_WIDE_TEXT
    return text;
#else
    // One wide character can need several bytes, so four are reserved for each: a name of 10
    // characters gets 40 bytes and one for the terminator. The resize then trims the string to the
    // length the conversion reports.
    size_t n = std::wcslen(text) * 4;
    std::string out(n + 1, '\0');
    out.resize(qxTChar_fromwcs(out.data(), text, n));
    return out;
#endif
}

/* Copies at most size - 1 characters; size 0 copies nothing. */
static void copyOut(TChar* out, const TString& text, size_t size)
{
    if (out && size)
        qxTChar_copyN(out, text.c_str(), size - 1);
}

/* The whole text into out (size with the terminator), or false with out emptied: a path cut
   short names another file. No out: nothing to hold, true. */
static bool copyWholeOut(TChar* out, const TString& text, size_t size)
{
    if (!out)
        return true;
    if (qxTChar_copyWhole(out, size, text.c_str()) == QX_SUCCESS)
        return true;
    // With size 0 there is no room even for a terminator, so out must stay untouched.
    if (size)
        out[0] = 0;
    return false;
}

static bool isDotEntry(const MSWChar* name)
{
    // An empty name counts as a dot entry too, so callers that skip these also skip blank records.
    return !*name || std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

// Removes one separator at most: "a/b/" becomes "a/b", while "a/b//" keeps one.
static void stripTrailingSep(TString& path)
{
    if (!path.empty() && isSep(path.back()))
        path.pop_back();
}

/* The text's first ";"-token, blanks trimmed and double quotes removed. */
static TString firstToken(const TChar* text)
{
    // A token cannot be longer than the text it is taken from, so the text's length plus a
    // terminator is enough room. The resize below cuts the string at the terminator, without which
    // its size would still be that of the buffer.
    TString out(qxTChar_strlen(text) + 1, 0);
    qxStringToken_getTTokenN(out.data(), text, TEXT(" \t"), TEXT(" \t"), TEXT("\""), TEXT(";"), nullptr, 0);
    out.resize(qxTChar_strlen(out.c_str()));
    return out;
}

/* The non-empty members of a ";"-list: blanks trimmed, double quotes group. A member longer
   than limit is left out: cut, it would name another folder. */
static std::vector<TString> listMembers(const TChar* text, int limit)
{
    std::vector<TString> members;
    TString member(qxTChar_strlen(text) + 1, 0);
    const TChar* p = text;
    while (*p)
    {
        int used = qxStringToken_getTTokenExtN(member.data(), p, TEXT(" \t"), TEXT(" \t"), nullptr, TEXT(";"),
                                               nullptr, TEXT("\""), 0);
        // Without progress p would stay where it is and the loop would never end, so a count of
        // zero or less stops the split and keeps the members read so far.
        if (used <= 0)
            break;
        const size_t length = qxTChar_strlen(member.c_str());
        // The length is measured on the finished member, after blanks and quotes are gone. With a
        // limit of 255, a folder of 255 characters is kept and one of 256 is dropped.
        if (length && length <= static_cast<size_t>(limit))
            members.emplace_back(member.c_str(), length);
        p += used;
    }
    return members;
}

/* The expansion of both kinds of macro, split into its members. */
static int expandToMembers(std::vector<TString>& members, const TChar* text, int limit)
{
    TChar* expanded = nullptr;
    int status = qxConfig_expand(&expanded, text);
    if (status != 0)
        return status;
    // The members are copies, so the expanded text can be freed right after the split.
    members = listMembers(expanded, limit);
    qxConfig_free(expanded);
    /* members are searched by nested calls: one still holding a macro would recurse */
    std::erase_if(members, [](const TString& member) { return qxConfig_stringHasMacro(member.c_str()); });
    return 0;
}

/* Appends a block of records to the caller's block, which grows to hold them. */
static bool appendRecords(findfileinfo** records, int have, const findfileinfo* more, int count)
{
    // A null records means that the caller wants only the count, which is a success with nothing
    // to store.
    if (!records || count <= 0)
        return true;
    // The result goes into a separate pointer first: if growing fails, the caller's pointer is
    // unchanged and the records gathered so far can still be freed.
    void* grown = dlmSystem_mdlRealloc(*records, static_cast<size_t>(have + count) * sizeof(findfileinfo));
    if (!grown)
        return false;
    *records = static_cast<findfileinfo*>(grown);
    std::memcpy(*records + have, more, static_cast<size_t>(count) * sizeof(findfileinfo));
    return true;
}

// Splits a path into its four pieces on construction. The pieces are copied into arrays of the
// object, so pointers into them, such as dir in findInOneFolder, are valid only while the object
// lives. Device and directory are joined again elsewhere by plain concatenation, so the directory
// has to keep its own separators.
struct PathParts
{
    TChar device[MAXDEVICELENGTH], directory[MAXDIRLENGTH], name[MAXNAMELENGTH], extension[MAXEXTENSIONLENGTH];
    explicit PathParts(const TChar* path) { qxFile_parseName(path, device, directory, name, extension); }
};

// The reverse of PathParts. Callers pass null for a piece that is to be left out, for example the
// folder when only name and extension are wanted.
static TString buildPath(const TChar* device, const TChar* directory, const TChar* name, const TChar* extension)
{
    TChar out[MAXFILELENGTH];
    qxFile_buildName(out, device, directory, name, extension);
    return out;
}

/*---- finding ----*/

int qxFile_find(TChar* found, const TChar* name, const TChar* searchPath, const TChar* defaultExt)
{
    if (!name)
        return QX_ERROR;
    // A given defaultExt goes to the host as it is; otherwise the extension of the name itself is
    // used, and null is passed when that is empty.
    TString extension;
    if (defaultExt)
        extension = defaultExt;
    else
        extension = PathParts(name).extension;

    // The name as given stays in use if its macros cannot be expanded.
    TString sought = name;
    if (qxConfig_stringHasMacro(name))
    {
        TChar* expanded = nullptr;
        if (qxConfig_expand(&expanded, name) == 0)
        {
            sought = expanded;
            qxConfig_free(expanded);
        }
    }
    WString where;
    std::wstring path = searchPath ? wideOf(searchPath) : std::wstring();
    StatusInt status = mdlFile_find(&where, wideOf(sought).c_str(), searchPath ? path.c_str() : nullptr,
                                    extension.empty() ? nullptr : wideOf(extension).c_str());
    if (status == SUCCESS)
        return copyWholeOut(found, textOf(where.c_str()), MAXFILELENGTH) ? 0 : QX_ERROR;
    // A caller that names no default extension may be asking for a folder, so an existing
    // directory counts as found and is returned under the name as it was given.
    if (!defaultExt && qxFile_pathIsDirectory(name))
    {
        // When found and name are the same buffer the answer is already in place, and copying a
        // buffer onto itself is avoided.
        if (found && found != name)
            return copyWholeOut(found, name, MAXFILELENGTH) ? 0 : QX_ERROR;
        return 0;
    }
    return status;
}

// Searches for the first ";"-token of pattern. A token with macros is expanded and may become
// several members, each searched by a nested call and its records joined into one block that the
// caller frees. records may be null when only the count is wanted.
int qxFile_findFiles(findfileinfo** records, int* count, const TChar* pattern, int flags)
{
    if (!count || !pattern)
        return QX_ERROR;
    if (records)
        *records = nullptr;
    *count = 0;
    TString token = firstToken(pattern);

    if (qxConfig_stringHasMacro(token.c_str()))
    {
        std::vector<TString> members;
        int status = expandToMembers(members, token.c_str(), MAXFILELENGTH - 1);
        if (status != 0)
            return status;
        // Stands as the answer when the expansion leaves no member to search.
        status = QX_ERROR;
        for (const TString& member : members)
        {
            findfileinfo* block = nullptr;
            int found = 0;
            // The nested call resets its own outputs on entry, so each member gets a fresh block
            // and count; passing records and count directly would wipe what earlier members found.
            status = qxFile_findFiles(records ? &block : nullptr, &found, member.c_str(), flags);
            if (status == 0 && !appendRecords(records, *count, block, found))
                status = QX_ERROR;
            else if (status == 0)
                *count += found;
            dlmSystem_mdlFree(block);
        }
        // One member with a match is enough for success, even if others failed. With no match at
        // all, the status of the last member is returned.
        return *count > 0 ? 0 : status;
    }

    if (flags & QXFILE_FIND_FOLDERS)
        stripTrailingSep(token);
    return mdlFile_findFiles(records, count, wideOf(token).c_str(), flags);
}

/* Records and the folder each was found in. */
struct Found
{
    std::vector<findfileinfo> records;
    std::vector<TString> folders;
};

// Declared ahead because it and findInOneFolder call each other.
static int findInFolders(Found& out, const TChar* searchPath, const TChar* filePattern, int flags);

/* The pattern searched in one place; when nothing is found there and the folder part holds
   a wildcard, the folders matching it up to that level are searched one by one. */
static int findInOneFolder(Found& out, TString pattern, int flags)
{
    if (flags & QXFILE_FIND_FOLDERS)
        stripTrailingSep(pattern);
    // Taken after the separator is stripped, so that the parts describe the same pattern that the
    // host searches.
    PathParts parts(pattern.c_str());
    findfileinfo* block = nullptr;
    int count = 0;
    int status = mdlFile_findFiles(&block, &count, wideOf(pattern).c_str(), flags);
    if (status == SUCCESS && count > 0)
    {
        TString folder = TString(parts.device) + parts.directory;
        out.records.insert(out.records.end(), block, block + count);
        out.folders.insert(out.folders.end(), static_cast<size_t>(count), folder);
        dlmSystem_mdlFree(block);
        return 0;
    }
    dlmSystem_mdlFree(block);
    // A folder search ends here: the level-by-level walk below serves file searches only.
    if (flags & QXFILE_FIND_FOLDERS)
        return status;

    /* the first folder level holding a wildcard */
    const TChar* dir = parts.directory;
    size_t wild = qxTChar_strcspn(dir, TEXT("*?"));
    // Without a wildcard in the folder part there is nothing to spread over, so the first search's
    // status is final.
    if (!dir[wild])
        return status;
    size_t levelStart = wild, levelEnd = wild;
    while (levelStart > 0 && !isSep(dir[levelStart - 1]))
        --levelStart;
    while (dir[levelEnd] && !isSep(dir[levelEnd]))
        ++levelEnd;
    TString above = TString(parts.device) + TString(dir, levelStart);
    // Skips the separator after the level, because one is added behind each folder name found
    // below. A directory that ends with the wildcard level leaves only the file name.
    TString rest = buildPath(nullptr, dir[levelEnd] ? dir + levelEnd + 1 : nullptr, parts.name, parts.extension);
    TString levelPattern = above + TString(dir + levelStart, levelEnd - levelStart);

    findfileinfo* folders = nullptr;
    int folderCount = 0;
    if (mdlFile_findFiles(&folders, &folderCount, wideOf(levelPattern).c_str(), QXFILE_FIND_FOLDERS) != SUCCESS)
        return status;
    // Each nested call has a found folder name in place of this wildcard level, so a wildcard
    // further down is handled by the next call in the same way. All of them append to the same
    // out, which is why success is judged by its records and not by a single call.
    for (int i = 0; i < folderCount; i++)
        if (!isDotEntry(folders[i].name))
            findInFolders(out, nullptr, (above + textOf(folders[i].name) + TEXT("/") + rest).c_str(), flags);
    dlmSystem_mdlFree(folders);
    return out.records.empty() ? status : 0;
}

// Searches filePattern in each member of searchPath, or the one given alone when the other is
// null. Lists and macros are split first and each member comes back through this function; a
// single place ends in findInOneFolder.
static int findInFolders(Found& out, const TChar* searchPath, const TChar* filePattern, int flags)
{
    if (!searchPath && !filePattern)
        return QX_ERROR;
    if (searchPath && (qxTChar_strchr(searchPath, TEXT(';')) || qxConfig_stringHasMacro(searchPath)))
    {
        std::vector<TString> members;
        int status = expandToMembers(members, searchPath, MAXFILELENGTH - 1);
        if (status != 0)
            return status;
        for (const TString& member : members)
        {
            // Each member collects into its own Found, so that its records can be stored under the
            // member's text instead of the folders the nested search noted.
            Found inMember;
            // A member that fails is passed over, so one missing folder does not end the search
            // through the rest.
            if (findInFolders(inMember, member.c_str(), filePattern, flags) != 0)
                continue;
            out.records.insert(out.records.end(), inMember.records.begin(), inMember.records.end());
            out.folders.insert(out.folders.end(), inMember.records.size(), member);
        }
        return out.records.empty() ? QX_ERROR : 0;
    }

    /* a folder search drops the trailing separator of the finished pattern, so that the
       folder still completes a file pattern here */
    TString text = searchPath ? firstToken(searchPath) : TString(filePattern);
    TString pattern = text;
    if (filePattern && searchPath)
    {
        // The file pattern has priority and the search path fills its gaps. Device and directory
        // are taken together from one side, so a device is never paired with the other side's
        // folder. With "C:/data/" and "plan.txt" the result is "C:/data/plan.txt"; a name or
        // extension missing on both sides becomes "*".
        PathParts given(filePattern), from(text.c_str());
        bool hasFolder = given.device[0] || given.directory[0];
        pattern = buildPath(hasFolder ? given.device : from.device, hasFolder ? given.directory : from.directory,
                            given.name[0] ? given.name : from.name[0] ? from.name : TEXT("*"),
                            given.extension[0] ? given.extension : from.extension[0] ? from.extension : TEXT("*"));
    }
    return findInOneFolder(out, pattern, flags);
}

// Returns parallel arrays: folders[i] is the folder text for record i. The caller owns both and
// frees each folder string, then the folders array and the record block, as
// qxFile_findByCompactedPath does. Either output may be null, but count is required and stays 0 on
// failure.
int qxFile_findFilesExt(findfileinfo** records, TChar*** folders, int* count,
                        const TChar* searchPath, const TChar* filePattern, int flags)
{
    if (!count)
        return QX_ERROR;
    if (records)
        *records = nullptr;
    if (folders)
        *folders = nullptr;
    *count = 0;
    Found found;
    int status = findInFolders(found, searchPath, filePattern, flags);
    if (found.records.empty())
        return status ? status : QX_ERROR;

    int n = static_cast<int>(found.records.size());
    if (records && !appendRecords(records, 0, found.records.data(), n))
        return QX_ERROR;
    if (folders)
    {
        *folders = static_cast<TChar**>(dlmSystem_mdlCalloc(found.folders.size(), sizeof(TChar*)));
        // The records were already handed over at this point, so they are taken back; a failed
        // call leaves the caller nothing to free.
        if (!*folders)
        {
            if (records)
            {
                dlmSystem_mdlFree(*records);
                *records = nullptr;
            }
            return QX_ERROR;
        }
        for (size_t i = 0; i < found.folders.size(); i++)
            qxStringDynamic_add(&(*folders)[i], found.folders[i].c_str());
    }
    *count = n;
    return 0;
}

/*---- picking a record ----*/

static size_t trailingDigits(const TString& text)
{
    // Counts from the end and stops at the first character that is not a digit: "log0042" gives 4
    // and "log7a" gives 0.
    size_t n = 0;
    while (n < text.size() && text[text.size() - 1 - n] >= TEXT('0') && text[text.size() - 1 - n] <= TEXT('9'))
        ++n;
    return n;
}

static TString baseNameOf(const findfileinfo& record)
{
    TString name = textOf(record.name);
    // Only the last dot splits off the extension, so "a.b.txt" gives "a.b".
    size_t dot = name.find_last_of(TEXT('.'));
    return dot == TString::npos ? name : name.substr(0, dot);
}

// Picks the record whose number, starting at the wildcard's position in pattern, is highest. The
// result points into the caller's block and must not outlive it. Without a pattern, or when no
// name qualifies, it is the first record.
findfileinfo* qxFile_findHighestNumberFileInfo(findfileinfo* records, const TChar* pattern, int count)
{
    if (!records || count <= 0)
        return nullptr;
    findfileinfo* best = records;
    if (!pattern)
        return best;
    PathParts parts(pattern);
    // The wildcard's column is where the number has to begin. For "log*.txt" it is 3, so "log12"
    // has 2 characters from there on and both must be digits.
    size_t wild = qxTChar_strcspn(parts.name, TEXT("*?"));
    TString bestName = baseNameOf(*best);
    size_t bestRun = trailingDigits(bestName);
    for (int i = 0; i < count; i++)
    {
        TString name = baseNameOf(records[i]);
        if (name.size() <= wild)
            continue;
        size_t run = trailingDigits(name);
        if (run < name.size() - wild)
            continue;   /* not all digits from the wildcard on */
        /* equal runs compare as text, so no number overflows */
        if (run > bestRun || (run == bestRun && name.compare(name.size() - run, run, bestName, bestName.size() - bestRun, bestRun) > 0))
        {
            best = &records[i];
            bestName = name;
            bestRun = run;
        }
    }
    return best;
}

findfileinfo* qxFile_findOldestFileInfo(findfileinfo* records, int count)
{
    if (!records || count <= 0)
        return nullptr;
    findfileinfo* oldest = records;
    // The time decides only between equal dates. Both comparisons are strict, so among equal
    // records the first one stays.
    for (int i = 1; i < count; i++)
        if (records[i].date < oldest->date || (records[i].date == oldest->date && records[i].time < oldest->time))
            oldest = &records[i];
    return oldest;
}

/*---- relative paths ----*/

int qxFile_findRelativePathByVariable(TChar* relative, TChar* folder, const TChar* fullPath,
                                      const TChar* variable, bool checkFolders)
{
    if (!relative || !fullPath || !variable)
        return QX_ERROR;
    // Copied before relative is written, so both arguments may be the same buffer.
    TString full = fullPath;
    // Written up front, so an undefined variable leaves the full path in relative, provided it
    // fits, along with the error.
    copyWholeOut(relative, full, MAXFILELENGTH);
    TChar* value = qxConfig_getExpandedCfgVar(variable);
    if (!value)
        return QX_ERROR;
    std::vector<TString> folders = listMembers(value, kMemberLength);
    qxConfig_free(value);

    std::wstring wideFull = wideOf(full);
    TString best;
    bool found = false;
    for (const TString& candidate : folders)
    {
        if (checkFolders && !qxFile_dirExists(candidate.c_str()))
            continue;
        /* one more than the output holds: a path the host had to cut is seen as too long */
        WChar made[MAXFILELENGTH + 1];
        // A result equal to the full path means the host found nothing to shorten against this
        // folder, so it is treated like a failure.
        if (mdlFile_findRelativePath(made, MAXFILELENGTH + 1, wideFull.c_str(), wideOf(candidate).c_str()) != SUCCESS ||
            std::wcslen(made) >= MAXFILELENGTH || wideFull == made)
            continue;
        TString result = textOf(made);
        // The shortest result wins, and the earlier folder wins a tie. Of the results "a/x.txt"
        // with 7 characters and "x.txt" with 5, the second is kept along with its folder.
        if (!found || result.size() < best.size())
        {
            best = result;
            found = true;
            copyOut(folder, candidate, 256);
        }
    }
    copyOut(relative, best, MAXFILELENGTH);
    return found ? 0 : QX_ERROR;
}

int qxFile_resolveRelativePath(TChar* out, int size, const TChar* relative, const TChar* base)
{
    if (!out || !relative || !base || size <= 0)
        return QX_ERROR;
    /* one more than out holds: a path the host had to cut is seen as too long */
    std::vector<WChar> full(static_cast<size_t>(size) + 1);
    StatusInt status =
        mdlFile_resolveRelativePath(full.data(), size + 1, wideOf(relative).c_str(), wideOf(base).c_str());
    // Room for size 256 means a host buffer of 257. A result of 256 characters still fits there
    // but not in out, so the call fails and out is emptied; a result of 255 is copied whole.
    if (status == SUCCESS && !copyWholeOut(out, textOf(full.data()), static_cast<size_t>(size)))
        return QX_ERROR;
    return status;
}

// Tries the variable's folders in order and stops at the first under which the relative path names
// an existing file. The order of the list therefore decides, unlike in
// qxFile_findRelativePathByVariable, where the shortest result does.
int qxFile_resolveRelativePathByVariable(TChar* fullPath, TChar* folder, const TChar* relative, const TChar* variable)
{
    if (!fullPath || !relative || !variable)
        return QX_ERROR;
    TChar* value = qxConfig_getExpandedCfgVar(variable);
    if (!value)
        return QX_ERROR;
    std::vector<TString> folders = listMembers(value, kMemberLength);
    qxConfig_free(value);
    for (const TString& candidate : folders)
    {
        if (!qxFile_dirExists(candidate.c_str()))
            continue;
        // A resolved path longer than 255 characters makes the resolve call fail, and the next
        // folder is tried.
        TChar resolved[kMemberLength + 1];
        if (qxFile_resolveRelativePath(resolved, kMemberLength + 1, relative, candidate.c_str()) == 0 &&
            qxFile_exists(resolved))
        {
            copyOut(fullPath, resolved, MAXFILELENGTH);
            copyOut(folder, candidate, 256);
            return 0;
        }
    }
    return QX_ERROR;
}

/*---- shortened paths ----*/

static bool isElided(const TChar* part) { return qxTChar_strstr(part, TEXT("...")) != nullptr; }

/* A device, an absolute path, or a network path whose share exists. */
static bool isRooted(const TChar* path, const PathParts& parts)
{
    if (parts.device[0])
        return true;
    if (!isSep(path[0]))
        return false;
    if (!isSep(path[1]))
        return true;
    // For "//srv/pub/a/x.txt" server starts at "srv", share stands on the separator before "pub"
    // and end on the one after it, so "//srv/pub" is what gets tested. An empty server name or a
    // missing share is refused first.
    const TChar* server = path + 2;
    const TChar* share = server + qxTChar_strcspn(server, TEXT("\\/"));
    if (share == server || !*share)
        return false;
    const TChar* end = share + 1 + qxTChar_strcspn(share + 1, TEXT("\\/"));
    // A shortened share cannot be looked up by name, so such a path is refused before the disk is
    // asked.
    if (isElided(TString(path, end).c_str()))
        return false;
    return qxFile_dirExists(TString(path, end).c_str());
}

/* text matches pattern, where '*' stands for any run of characters, separators included,
   and either separator matches the other. */
static bool matchesAcross(const TChar* pattern, const TChar* text)
{
    // star is the pattern just after the last '*' and resume is where that '*' stopped taking
    // text. On a mismatch the '*' takes one more character and matching restarts there. With "a*b"
    // and "axbb" the first b uses up the pattern too early, so the star grows to "xb" and the last
    // b matches.
    const TChar *star = nullptr, *resume = nullptr;
    while (*text)
    {
        if (*pattern == TEXT('*'))
        {
            star = ++pattern;
            resume = text;
        }
        else if (*pattern && (*pattern == *text || (isSep(*pattern) && isSep(*text))))
            ++pattern, ++text;
        else if (star)
            pattern = star, text = ++resume;
        else
            return false;
    }
    // Stars left at the end may stand for nothing, so they do not spoil a match.
    while (*pattern == TEXT('*'))
        ++pattern;
    return !*pattern;
}

/* The first file below folder (ending in root's separator), at any depth, whose path
   after root matches rest: a folder's files before its subfolders. */
static bool findBelow(TString* found, const TString& root, const TString& folder, const TString& rest, int depth)
{
    const int kDeepest = 64;   /* a folder linked into itself ends here */
    findfileinfo* block = nullptr;
    int count = 0;
    if (depth > kDeepest || mdlFile_findFiles(&block, &count, wideOf(folder + TEXT("*")).c_str(), QXFILE_FIND_FILES) !=
                                SUCCESS)
        count = 0;
    // found doubles as the stop signal: once it is filled, the loops here and in the calling
    // levels end.
    for (int i = 0; i < count && found->empty(); i++)
    {
        TString path = folder + textOf(block[i].name);
        // A file search may also hand back folders, so these are filtered out by attribute. The
        // match looks only at the text after root, because rest was cut at the same place.
        if (!isDotEntry(block[i].name) && !(block[i].attributes & FILEATTR_DIRECTORY) &&
            matchesAcross(rest.c_str(), path.c_str() + root.size()))
            *found = path;
    }
    dlmSystem_mdlFree(block);
    block = nullptr;
    count = 0;
    if (!found->empty() || depth > kDeepest ||
        mdlFile_findFiles(&block, &count, wideOf(folder + TEXT("*")).c_str(), QXFILE_FIND_FOLDERS) != SUCCESS)
        count = 0;
    // Goes down with root's own separator at the end of each new folder, which keeps the condition
    // that folder ends in a separator. root stays the same at every depth, so the path compared
    // grows with each level.
    for (int i = 0; i < count && found->empty(); i++)
        if (!isDotEntry(block[i].name) && (block[i].attributes & FILEATTR_DIRECTORY))
            findBelow(found, root, folder + textOf(block[i].name) + root.back(), rest, depth + 1);
    dlmSystem_mdlFree(block);
    return !found->empty();
}

/* A shortened path whose "..." stands for several folders: the files below the folder
   that ends before the first "..." are matched with "..." spanning separators. */
static bool findAcrossFolders(TString* found, const TString& path)
{
    const size_t elided = path.find(TEXT("..."));
    if (elided == TString::npos)
        return false;
    size_t cut = elided;
    while (cut > 0 && !isSep(path[cut - 1]))
        --cut;
    // With no separator before the dots there is no known folder to start from.
    if (cut == 0)
        return false;
    TString pattern;
    for (size_t i = cut; i < path.size(); i++)
    {
        if (path.compare(i, 3, TEXT("...")) == 0)
        {
            pattern += TEXT('*');
            // Together with the loop's own step this moves past all three dots.
            i += 2;
        }
        else
            pattern += path[i];
    }
    const TString root = path.substr(0, cut);
    return findBelow(found, root, root, pattern, 0);
}

// First replaces each "..." by a '*' that the finder matches within one level, then checks the
// hits against the parts that were not shortened. If this gives no file, findAcrossFolders walks
// the tree with "..." spanning several folders. Only rooted paths are accepted.
int qxFile_findByCompactedPath(TChar* out, const TChar* shortened)
{
    if (!out || !shortened)
        return QX_ERROR;
    TString path = shortened;
    PathParts parts(path.c_str());
    if (!isRooted(path.c_str(), parts))
        return QX_ERROR;

    TString pattern;
    for (size_t i = 0; i < path.size(); i++)
    {
        if (path.compare(i, 3, TEXT("...")) == 0)
        {
            pattern += TEXT('*');
            i += 2;
        }
        else
            pattern += path[i];
    }

    findfileinfo* records = nullptr;
    TChar** folders = nullptr;
    int count = 0;
    if (qxFile_findFilesExt(&records, &folders, &count, nullptr, pattern.c_str(), QXFILE_FIND_FILES) != 0)
    {
        /* nothing one folder deep: "..." may stand for several folders */
        TString found;
        if (!findAcrossFolders(&found, path))
            return QX_ERROR;
        copyOut(out, found, MAXFILELENGTH);
        return 0;
    }
    // A part counts as given only when it is present and holds no "..."; only given parts are
    // compared with the hits.
    bool nameGiven = parts.name[0] && !isElided(parts.name);
    bool extensionGiven = parts.extension[0] && !isElided(parts.extension);
    bool folderGiven = !isElided(parts.directory);
    int status = QX_ERROR;
    // Runs from the last record to the first and ends at the first file confirmed to exist, so
    // later hits have priority.
    for (int i = count - 1; i >= 0 && status != 0; i--)
    {
        PathParts candidate(textOf(records[i].name).c_str());
        if ((nameGiven && qxTChar_strcmp(parts.name, candidate.name) != 0) ||
            (extensionGiven && qxTChar_strcmp(parts.extension, candidate.extension) != 0))
            continue;
        TString file = buildPath(nullptr, nullptr, candidate.name, candidate.extension);
        // A folder that was not shortened is taken as the caller wrote it; otherwise the folder
        // noted for this record completes the file name.
        TString built = folderGiven ? TString(parts.device) + parts.directory + file : TString(folders[i]) + file;
        if (qxFile_exists(built.c_str()))
        {
            copyOut(out, built, MAXFILELENGTH);
            status = 0;
        }
    }
    // The strings go first, since the array that holds their pointers is freed next.
    for (int i = 0; i < count; i++)
        qxStringDynamic_free(&folders[i]);
    dlmSystem_mdlFree(folders);
    dlmSystem_mdlFree(records);
    TString found;
    // Hits may have been found and still all rejected above, so the deeper search gets its turn
    // here as well.
    if (status != 0 && findAcrossFolders(&found, path))
    {
        copyOut(out, found, MAXFILELENGTH);
        status = 0;
    }
    return status;
}

/*---- existence ----*/

bool qxFile_matchProperties(const TChar* path, int flags)
{
    if (!path)
        return false;
    findfileinfo* records = nullptr;
    int count = 0;
    bool found = false;
    if (qxFile_findFiles(&records, &count, path, flags) == 0)
        for (int i = 0; i < count && !found; i++)
            found = !isDotEntry(records[i].name);
    dlmSystem_mdlFree(records);
    return found;
}

bool qxFile_exists(const TChar* path) { return path && qxFile_matchProperties(path, QXFILE_FIND_FILES); }

/* "X:/", "X:\\" or a lone separator */
static bool isRoot(const TString& path)
{
    // With a device the separator must be the third and last character, without one the only
    // character. The size is tested first, so an empty path is never indexed.
    size_t device = path.size() >= 2 && path[1] == TEXT(':') ? 2 : 0;
    return path.size() == device + 1 && isSep(path[device]);
}

bool qxFile_dirExists(const TChar* folder)
{
    if (!folder)
        return false;
    /* a search lists what is in a root, never the root itself */
    TString token = firstToken(folder);
    if (isRoot(token))
    {
        UInt32 attributes = 0;
        return mdlFile_getFileAttributes(wideOf(token).c_str(), &attributes) == SUCCESS &&
               (attributes & FILEATTR_DIRECTORY);
    }
    return qxFile_matchProperties(folder, QXFILE_FIND_FOLDERS);
}

/* the whole path is converted: a cut one would answer for another file */
bool qxFile_existsA(const char* path)
{
    if (!path)
        return false;
    const size_t n = std::strlen(path);
    // Converting n bytes yields at most n characters, and the extra zero element keeps the copy
    // terminated.
    std::vector<TChar> copy(n + 1, TChar(0));
    qxTChar_frommbs(copy.data(), path, n);
    return qxFile_exists(copy.data());
}

bool qxFile_existsW(const WChar* path)
{
    if (!path)
        return false;
    const size_t n = std::wcslen(path);
    std::vector<TChar> copy(n + 1, TChar(0));
    qxTChar_fromwcs(copy.data(), path, n);
    return qxFile_exists(copy.data());
}

// Returns 0 if the folder is already there. Otherwise create decides between an error and making
// it, and the result is then that of qxFile_mkdir.
int qxFile_ensurePathExists(const TChar* folder, bool create)
{
    if (!folder)
        return QX_ERROR;
    if (qxFile_dirExists(folder))
        return 0;
    if (!create)
        return QX_ERROR;
    TString path = folder;
    stripTrailingSep(path);
    return qxFile_mkdir(path.c_str());
}

int qxFile_countSubDirs(const TChar* folder)
{
    if (!folder)
        return 0;
    TString pattern = folder;
    if (!pattern.empty() && !isSep(pattern.back()))
        pattern += TEXT('/');
    pattern += TEXT('*');
    findfileinfo* records = nullptr;
    int count = 0, subDirs = 0;
    if (qxFile_findFiles(&records, &count, pattern.c_str(), QXFILE_FIND_FOLDERS) == 0)
        for (int i = 0; i < count; i++)
            subDirs += std::wcscmp(records[i].name, L".") != 0 && std::wcscmp(records[i].name, L"..") != 0;
    dlmSystem_mdlFree(records);
    return subDirs;
}

bool qxFile_getInfo(const TChar* path, findfileinfo* info)
{
    if (!path)
        return false;
    // Declared outside the block below because path may point to it until the search is over.
    TChar expanded[1024];
    if (qxConfig_stringHasMacro(path))
    {
        if (qxConfig_expandN(expanded, path, 1023) != 0)
            return false;
        path = expanded;
    }
    findfileinfo* records = nullptr;
    int count = 0;
    // Several matches are allowed; the first record is the one copied. info may be null for a
    // plain test and stays untouched when nothing is found.
    bool found = qxFile_findFiles(&records, &count, path, QXFILE_FIND_FILES) == 0 && count > 0;
    if (found && info)
        *info = records[0];
    dlmSystem_mdlFree(records);
    return found;
}

FILE* qxFile_openCreate(const TChar* path, const TChar* mode)
{
    if (!path || !*path || !mode)
        return nullptr;
    PathParts parts(path);
    // A bare file name has no folder to prepare and goes straight to the open.
    if (parts.directory[0])
    {
        TString folder = TString(parts.device) + parts.directory;
        if (!qxFile_dirExists(folder.c_str()))
        {
            stripTrailingSep(folder);
            if (qxFile_mkdir(folder.c_str()) != 0)
                return nullptr;
        }
    }
    return qxFile_fopen(path, TEXT("w"));
}

/*---- file lists ----*/

int qxFileList_fromStringExt(StringListP* list, const TChar* text, int flags, bool keepDirectory, bool keepExtension)
{
    if (!list || !text || !*text)
        return -1;
    *list = nullptr;
    int added = 0;
    std::vector<TString> items = listMembers(text, MAXFILELENGTH - 1);
    for (const TString& item : items)
    {
        findfileinfo* records = nullptr;
        int count = 0;
        if (qxFile_findFiles(&records, &count, item.c_str(), flags) != 0)
        {
            dlmSystem_mdlFree(records);
            continue;
        }
        PathParts where(item.c_str());
        for (int i = 0; i < count; i++)
        {
            // Created only when the first record turns up, so the caller's list stays null if no
            // item finds anything.
            if (!*list)
                *list = mdlStringList_create(0, 6);
            long index = 0;
            // Dot entries are tested before the insertion; the other way round, each would leave
            // an empty member in the list.
            if (isDotEntry(records[i].name) || mdlStringList_insertMember(&index, *list, -1, 1) != SUCCESS)
                continue;
            added++;
            PathParts entry(textOf(records[i].name).c_str());
            // The folder comes from the item as it was written, since the record supplies just the
            // name; with both keep flags off only the bare name is stored.
            TString name = buildPath(keepDirectory ? where.device : nullptr, keepDirectory ? where.directory : nullptr,
                                     entry.name, keepExtension ? entry.extension : nullptr);
            mdlStringList_setMember(*list, index, wideOf(name).c_str(), nullptr);
        }
        dlmSystem_mdlFree(records);
    }
    return added;
}
