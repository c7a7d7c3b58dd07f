/* The cell-library cache: one text file per library in the per-user cache folder with
   each named cell's checksums and counts, read into memory once per file version. */
#include "comSymbCellCache.h"
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>
#include "comLog.h"
#include "comSymbMatchScore.h"
#include "comSymbRead.h"
#include "comSymbReadCell.h"
#include "fDict.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlCnv.h"
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "modelIndexItem.h"
#include "qxCell.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxFile.h"
#include "qxStringArray.h"
#include "qxSystem.h"
#include "qxTChar.h"
#include "qxTime.h"

namespace {
constexpr int LINE_CHARS = 1024;              /* a line is read up to 1023 characters */
// Longest name part comSymbMatch_makeCacheNameUnique accepts is 252 characters: it refuses a part
// of this length or more before it tries any number on it.
constexpr size_t MAX_NAME_PART = 253;
// The progress bar opens for a library of more than this many cells: one of 50 is cached without
// it, one of 51 with it.
constexpr int PROGRESS_MIN_CELLS = 50;

#if QM_HOST_V8I
// Goes into every cache header as SDKVersion and must match exactly on reading, so a cache written
// by the build for the other host is rebuilt and not mixed with this one's checksums.
const wchar_t* const SDK_VERSION = L"08.11.09.867";
#else
const wchar_t* const SDK_VERSION = L"10.16.00.80";
#endif
#define CACHE_LOG_SECTION TEXT("CellCache")
#define CACHE_EXTENSION   L"CELCache"

typedef std::basic_string<TChar> TString;

// The buffer allows four TChars per wide character, room for a multibyte TChar build. The result
// is taken back as a terminated string, so a text with an embedded null ends there.
TString toT(const std::wstring& w)
{
    std::vector<TChar> out(4 * w.size() + 1);
    qxTChar_fromwcs(out.data(), w.c_str(), out.size() - 1);
    return out.data();
}

std::wstring fromT(const TChar* t)
{
    std::vector<WChar> out(qxTChar_strlen(t) + 1);
    qxTChar_towcs(out.data(), t, out.size() - 1);
    return out.data();
}

/* ---- the file's 8-bit text: Windows-1252 ---- */

std::string toCp1252(const std::wstring& w)
{
    // One byte per character is enough here, because Windows-1252 has a single byte for each
    // character it knows.
    std::vector<char> field(w.size() + 1);
#if QX_WIDE_TEXT
    qxData_textToCp1252Field(field.data(), field.size(), w.c_str());
#else
    // A build with 8-bit TChars cannot hand wide text to the field conversion, so the text goes
    // through the system's multibyte form first, with up to four bytes per character.
    std::vector<char> multi(4 * w.size() + 1);
    mdlCnv_convertUnicodeToMultibyte(w.c_str(), -1, multi.data(), int(multi.size()));
    qxData_textToCp1252Field(field.data(), field.size(), multi.data());
#endif
    return field.data();
}

std::wstring fromCp1252(const char* bytes)
{
    size_t n = std::strlen(bytes);
    std::vector<TChar> t(4 * n + 1);
    qxData_textFromCp1252Field(t.data(), t.size(), bytes, n + 1);
    return fromT(t.data());
}

// Upper-cases character by character, so the length stays the same. Library paths, cell names and
// cache file names are compared in this form, and the keys of byName and of the library memo are
// stored in it; a lookup with an unfolded key would miss.
std::wstring fold(const std::wstring& s)
{
    std::wstring out(s);
    for (wchar_t& c : out)
        c = wchar_t(std::towupper(wint_t(c)));
    return out;
}

// Takes off spaces and tabs at both ends and leaves those inside. A text of nothing else gives an
// empty string, tested through the first position before the last one is used.
std::wstring trim(const std::wstring& s)
{
    size_t a = s.find_first_not_of(L" \t"), b = s.find_last_not_of(L" \t");
    return a == std::wstring::npos ? std::wstring() : s.substr(a, b - a + 1);
}

/* ---- lines ---- */

struct CellLine
{
    std::wstring name;
    UInt32 geometry = 0, level = 0, dataFields = 0, components = 0;
    double modified = 0;
};

/* A cell line read from the right: the last five fields are the numbers, the text before
   them and its ", " the name, so names holding "," stay whole. */
bool parseCellLine(CellLine* out, const std::wstring& line)
{
    // Example: "A,B, 1F, 2, 1000, 0, 3" gives the fields 3, 0, 1000, 2 and 1F from the right, and
    // what is left, "A,B", is the name. The name is not trimmed. A line with fewer than five
    // commas is refused before anything is written to out.
    size_t cut = line.size();
    std::wstring fields[5];
    for (int i = 4; i >= 0; --i)
    {
        // With cut at 0 the position cut - 1 would wrap to the largest value and search the whole
        // line again, so the search is skipped and the line refused.
        size_t comma = cut ? line.rfind(L',', cut - 1) : std::wstring::npos;
        if (comma == std::wstring::npos)
            return false;
        fields[i] = trim(line.substr(comma + 1, cut - comma - 1));
        cut = comma;
    }
    out->name = line.substr(0, cut);
    // The bases must match what comSymbMatch_cacheCellCallback writes: both checksums in
    // hexadecimal, the time and the two counts in decimal. Text that is not a number reads as 0
    // and does not refuse the line.
    out->geometry = UInt32(std::wcstoul(fields[0].c_str(), nullptr, 16));
    out->level = UInt32(std::wcstoul(fields[1].c_str(), nullptr, 16));
    out->modified = std::wcstod(fields[2].c_str(), nullptr);
    out->dataFields = UInt32(std::wcstoul(fields[3].c_str(), nullptr, 10));
    out->components = UInt32(std::wcstoul(fields[4].c_str(), nullptr, 10));
    return true;
}

bool readLine(std::wstring* line, FILE* f)
{
    char buffer[LINE_CHARS];
    if (!qxFile_readStringA(buffer, LINE_CHARS, f, false))
        return false;
    size_t n = std::strlen(buffer);
    // The cache is written with bare line feeds. A carriage return left by another writer would
    // otherwise stay on the last value of the header or line.
    if (n && buffer[n - 1] == '\r')
        buffer[n - 1] = 0;
    *line = fromCp1252(buffer);
    return true;
}

/* ---- the header ---- */

struct CacheHeader
{
    // The has flags tell a missing key from one whose value is 0. comSymbMatch_readCellCache needs
    // this for the library's date, time and size, and headerOptionsAreCurrent replaces missing
    // checksum flags by the defaults.
    bool hasEdf = false, hasStripWM = false, hasLibDate = false, hasLibTime = false, hasLibSize = false;
    bool hasFlags = false, hasEdfCount = false, hasVersion = false, hasCellCount = false, hasLibPath = false;
    bool hasHidden = false, hasSdk = false;
    long edf = 0, stripWM = 0, libDate = 0, libTime = 0, libSize = 0, version = 0, hidden = 0;
    UInt32 flags = 0;
    unsigned long cellCount = 0;
    std::wstring libPath, sdk;
    std::vector<UInt32> clearIds;
};

/* the separator outside double quotes splits */
std::vector<std::wstring> splitQuoted(const std::wstring& line, wchar_t separator)
{
    // The quotes stay in the pieces, so callers take them off. An empty line gives one empty
    // piece, never none, and an unclosed quote makes the rest of the line one piece. The same
    // split serves the header with a comma and the library lists with a semicolon.
    std::vector<std::wstring> out;
    std::wstring cur;
    bool quoted = false;
    for (wchar_t c : line)
    {
        if (c == L'"')
            quoted = !quoted;
        if (c == separator && !quoted)
        {
            out.push_back(cur);
            cur.clear();
        }
        else
            cur += c;
    }
    out.push_back(cur);
    return out;
}

// Reads the keys in the fixed order comSymbMatch_buildCellCache writes them. A missing key costs
// nothing: take leaves the position alone and the next key is tried on the same token. A token
// that fits none of the remaining keys stops the rest from being read, so a new key must be added
// here and in the writer at the same place.
void parseHeader(CacheHeader* h, const std::wstring& line)
{
    std::vector<std::wstring> tokens = splitQuoted(line, L',');
    size_t at = 0;
    /* a key is taken from the next token only when that token is longer than the key */
    auto take = [&](const wchar_t* key, std::wstring* value) {
        size_t k = std::wcslen(key);
        if (at >= tokens.size() || tokens[at].size() <= k || tokens[at].compare(0, k, key) != 0)
            return false;
        *value = tokens[at++].substr(k);
        return true;
    };
    std::wstring v;
    auto num = [&](const wchar_t* key, bool* has, long* out) {
        if ((*has = take(key, &v)))
            *out = std::wcstol(v.c_str(), nullptr, 10);
    };
    num(L"EDF=", &h->hasEdf, &h->edf);
    num(L"StripWM=", &h->hasStripWM, &h->stripWM);
    num(L"LibDate=", &h->hasLibDate, &h->libDate);
    num(L"LibTime=", &h->hasLibTime, &h->libTime);
    num(L"LibSize=", &h->hasLibSize, &h->libSize);
    // The flags are written as a signed number. One with the top bit set stands in the file with a
    // minus sign, and the conversion followed by the cut to 32 bits gives the same bits back.
    if ((h->hasFlags = take(L"ChecksumFlags=", &v)))
        h->flags = UInt32(std::wcstoul(v.c_str(), nullptr, 10));
    h->hasEdfCount = take(L"EDFCount=", &v);
    num(L"Version=", &h->hasVersion, &h->version);
    if ((h->hasCellCount = take(L"CellCount=", &v)))
        h->cellCount = std::wcstoul(v.c_str(), nullptr, 10);
    if ((h->hasLibPath = take(L"LibPath=", &v)))
    {
        // The path is written in double quotes so that a comma in a folder name does not split it;
        // the quotes go before it is compared with the library's path.
        if (v.size() >= 2 && v.front() == L'"' && v.back() == L'"')
            v = v.substr(1, v.size() - 2);
        h->libPath = v;
    }
    num(L"HiddenCells=", &h->hasHidden, &h->hidden);
    if ((h->hasSdk = take(L"SDKVersion=", &v)))
        h->sdk = v;
    // The ids are joined by "-": "12-40-7" gives 12, 40 and 7. A 0 or a text that is no number
    // ends the list. Without ids the value is empty and take refuses it, which holds up no other
    // key because this one is last.
    if (take(L"ClearModifyOnAttrib=", &v))
        for (const wchar_t* p = v.c_str(); *p;)
        {
            wchar_t* end = nullptr;
            unsigned long id = std::wcstoul(p, &end, 10);
            if (id == 0 || end == p)
                break;
            h->clearIds.push_back(UInt32(id));
            p = *end == L'-' ? end + 1 : end;
        }
}

/* the options the system would use now, with bit 9 the EDF flag */
void currentOptions(QXLIB_CHECKSUMOPTIONS* options, bool edf)
{
    comSymb_initCellChecksumOptions(options);
    options->flags = (options->flags & ~UInt32(biMatchEDFCount)) | (edf ? biMatchEDFCount : 0u);
}

// Compares the header with the options in force now. A header without flags is judged as if it
// held the default flags with the EDF bit asked for. The ids must agree in number and order, and
// the count is compared first so that the loop stays within both lists.
bool headerOptionsAreCurrent(const CacheHeader& h, bool edf)
{
    QXLIB_CHECKSUMOPTIONS now;
    currentOptions(&now, edf);
    UInt32 flags = h.flags;
    if (!h.hasFlags)
    {
        comSymbMatch_getDefaultCacheChecksumFlags(&flags);
        flags = (flags & ~UInt32(biMatchEDFCount)) | (edf ? biMatchEDFCount : 0u);
    }
    if (flags != now.flags || h.clearIds.size() != now.idCount)
        return false;
    for (size_t i = 0; i < h.clearIds.size(); ++i)
        if (h.clearIds[i] != now.attributeIds[i])
            return false;
    return true;
}

/* ---- a round of lookups: each question to the file system asked once ---- */

/* While a scan scope is open, or a candidate list's scores are made, the lookups ask the
   file system each thing once: the variables expanded, the cache folder, the library files
   of a list item, a file's state, whether a library is a design file, the fallback search,
   and the cache files read. What a cache built in the round changes is dropped. A later
   round asks again, so a library added or removed meanwhile is seen. */
struct RoundFacts
{
    unsigned long long                                    round = 0;
    std::map<std::wstring, std::wstring>                  variables;
    bool                                                  hasCacheFolder = false;
    std::wstring                                          cacheFolder;
    std::map<std::wstring, std::vector<std::wstring>>     files;
    std::map<std::wstring, std::pair<bool, findfileinfo>> infos;
    std::set<std::wstring>                                settledInfos;   /* of infos: found settled */
    std::map<std::wstring, std::pair<bool, findfileinfo>> folders;   /* the searched folders' state */
    std::map<std::wstring, bool>                          designFiles;
    std::map<std::wstring, bool>                          fallback;
    std::set<std::wstring>                                cachesRead;
    bool                                                  changed = false;   /* a cache built or rewritten */
};

RoundFacts& roundFacts()
{
    static RoundFacts facts;
    return facts;
}

/* the facts of the round the lookup being made belongs to; null outside one */
RoundFacts* gFacts = nullptr;

class InRound
{
public:
    // A different round number empties the facts; the same number goes on with them, so they
    // outlive this object and serve the later lookups of the round. The pointer that was in force
    // is kept and put back at the end, which lets scopes nest.
    explicit InRound(unsigned long long round)
    {
        RoundFacts& f = roundFacts();
        if (f.round != round)
        {
            f = RoundFacts{};
            f.round = round;
        }
        outer = gFacts;
        gFacts = &f;
    }
    ~InRound() { gFacts = outer; }
    // A copy would put the outer pointer back a second time, at a moment when another scope may be
    // in force.
    InRound(const InRound&) = delete;
    InRound& operator=(const InRound&) = delete;

private:
    RoundFacts* outer;
};

// Stores the negative answers too, so a missing file is also asked for once. The reference points
// into the map and stays valid while other keys are added, but not after the entry is erased or
// the facts are reset; the callers copy the value.
template <class Map, class Ask> auto& askOnce(Map* facts, const std::wstring& key, Ask ask)
{
    auto it = facts->find(key);
    if (it == facts->end())
        it = facts->emplace(key, ask()).first;
    return it->second;
}

// The path is the key exactly as given, so two spellings of one file are asked for separately.
// info is written even when the file is missing, and the return value alone tells whether it means
// anything.
bool fileInfo(const std::wstring& path, findfileinfo* info)
{
    auto ask = [&] {
        std::pair<bool, findfileinfo> r{false, {}};
        r.first = qxFile_getInfo(toT(path).c_str(), &r.second);
        return r;
    };
    const std::pair<bool, findfileinfo> r = gFacts ? askOnce(&gFacts->infos, path, ask) : ask();
    *info = r.second;
    return r.first;
}

/* a file built or rewritten in the round is asked again */
void changedInRound(const std::wstring& path)
{
    if (gFacts)
    {
        gFacts->infos.erase(path);
        gFacts->settledInfos.erase(path);
        // A file that comes or is replaced changes its folder's time, so the folder states of the
        // round no longer hold either.
        gFacts->folders.clear();
        gFacts->cachesRead.erase(path);
        // Makes lastRoundHolds refuse the round, so the next candidate list does not take over
        // answers found around a rewritten cache.
        gFacts->changed = true;
    }
}

/* ---- cache files held in memory: one per path, while the file stays as it was read ---- */

struct MemoryCache
{
    findfileinfo                          file;       /* the cache file when it was read */
    bool                                  trusted = false;   /* its time had settled then */
    bool                                  empty = false;
    CacheHeader                           header;
    std::vector<CellLine>                 lines;      /* the cell lines, in file order */
    // Counts all lines after the header, including those that could not be parsed, because it is
    // compared with the header's CellCount to tell a complete file from a cut one.
    size_t                                linesRead = 0;
    std::unordered_map<std::wstring, size_t> byName;  /* folded name: its first line */
};

std::map<std::wstring, MemoryCache>& memory()
{
    static std::map<std::wstring, MemoryCache> m;
    return m;
}

bool sameFile(const findfileinfo& a, const findfileinfo& b)
{
    return a.date == b.date && a.time == b.time && a.size == b.size;
}

/* File times have whole seconds: a file changed again within the second it was read in
   would look unchanged, so only what was read two seconds or more after its time is kept. */
bool settled(const findfileinfo& info)
{
    // Example: a file of second 100 read at second 101 is not settled, read at second 102 it is. A
    // file time ahead of the clock gives a negative difference and is not settled.
    return std::time(nullptr) - qxTime_getFromFileInfo(&info) >= 2;
}

void forget(const std::wstring& cachePath) { memory().erase(cachePath); }

/* the parsed file, read now unless the memory holds this version of it; null when it
   cannot be opened */
const MemoryCache* loadCache(const std::wstring& cachePath, const findfileinfo& info)
{
    // A copy read before its file had settled still serves the round that read it, so one round
    // sees one state. Outside that round it is read again on each call, until a read happens two
    // seconds or more after the file's time.
    auto it = memory().find(cachePath);
    if (it != memory().end() && sameFile(it->second.file, info) &&
        (it->second.trusted || (gFacts && gFacts->cachesRead.count(cachePath))))
        return &it->second;
    FILE* f = qxFile_fopen(toT(cachePath).c_str(), TEXT("rb"));
    if (!f)
    {
        forget(cachePath);
        return nullptr;
    }
    MemoryCache c;
    c.file = info;
    c.trusted = settled(info);
    std::wstring line;
    if (!readLine(&line, f))
        c.empty = true;
    else
    {
        parseHeader(&c.header, line);
        while (readLine(&line, f))
        {
            ++c.linesRead;
            CellLine cell;
            if (!parseCellLine(&cell, line))
                continue;
            // The index is taken before the line is added. emplace leaves an existing entry alone,
            // so of two names that differ only in case the first line answers, as in
            // comSymbMatch_findCellInCache and in the build.
            c.byName.emplace(fold(cell.name), c.lines.size());
            c.lines.push_back(cell);
        }
    }
    qxFile_fclose(f);
    // The parsed file replaces the old one only when reading is done. The returned pointer goes
    // into the map and is valid until this path is loaded again or forgotten, and building the
    // cache forgets it, so no caller may hold it across a build.
    MemoryCache& kept = memory()[cachePath];
    kept = std::move(c);
    if (gFacts)
        gFacts->cachesRead.insert(cachePath);
    return &kept;
}

/* The cache file that last answered for a library, while the library and the cache
   folder stay as they were: spares the folder listing and the candidate reads. */
struct LibraryMemo
{
    findfileinfo library;
    std::wstring cacheFolder;
    std::wstring cachePath;
};

std::map<std::wstring, LibraryMemo>& libraryMemo()
{
    static std::map<std::wstring, LibraryMemo> m;
    return m;
}

// The two options are part of the key because they lead to different caches of one library. With
// edf set and stripWM clear the key ends in "|10".
std::wstring memoKey(const std::wstring& libraryPath, bool edf, bool stripWM)
{
    return fold(libraryPath) + (edf ? L"|1" : L"|0") + (stripWM ? L"1" : L"0");
}

/* The library files of a list item, kept while every folder searched keeps its time (a
   folder's time changes when a file comes or goes): spares the search per lookup. */
struct ItemMemo
{
    std::vector<std::pair<std::wstring, findfileinfo>> folders;
    std::vector<std::wstring>                          paths;
};

std::map<std::wstring, ItemMemo>& itemMemo()
{
    static std::map<std::wstring, ItemMemo> m;
    return m;
}

bool askFolderInfo(const std::wstring& folder, findfileinfo* info)
{
    std::wstring f = folder;
    // The folder is looked up by its own name, which must not end in a separator. A single
    // separator is left, so that the root does not become an empty text.
    while (f.size() > 1 && (f.back() == L'/' || f.back() == L'\\'))
        f.pop_back();
    // A folder with a wildcard or an unexpanded variable has no single state to watch. Answering
    // false keeps searchLibraryFiles from remembering the item, and it is searched for again.
    if (f.empty() || f.find_first_of(L"*?$") != std::wstring::npos)
        return false;
    findfileinfo* records = nullptr;
    int count = 0;
    bool ok = qxFile_findFiles(&records, &count, toT(f).c_str(), QXFILE_FIND_FOLDERS) == QX_SUCCESS && count > 0;
    if (ok)
        *info = records[0];
    // The record list belongs to the caller of the search and is freed whether or not the folder
    // was found.
    if (records)
        dlmSystem_mdlFree(records);
    return ok;
}

/* the items of a list mostly search the same folders: each is asked once a round */
bool folderInfo(const std::wstring& folder, findfileinfo* info)
{
    auto ask = [&] {
        std::pair<bool, findfileinfo> r{false, {}};
        r.first = askFolderInfo(folder, &r.second);
        return r;
    };
    const std::pair<bool, findfileinfo> r = gFacts ? askOnce(&gFacts->folders, folder, ask) : ask();
    if (r.first)
        *info = r.second;
    return r.first;
}

std::wstring folderOf(const std::wstring& path)
{
    /* terminated, not cleared whole: a list's check asks this of every item */
    WChar device[MAXDEVICELENGTH], dir[MAXDIRLENGTH], joined[MAXFILELENGTH];
    device[0] = dir[0] = joined[0] = 0;
    mdlFile_parseName(path.c_str(), device, dir, nullptr, nullptr);
    mdlFile_buildName(joined, device, dir, nullptr, nullptr);
    return joined;
}

// An undefined variable and an empty one both give an empty text. The system's string is copied
// and then freed, so nothing here points into it.
std::wstring expandedVariable(const TChar* name)
{
    auto ask = [name] {
        TChar* v = qxSystem_getExpandedCfgVar(name);
        std::wstring out = v ? fromT(v) : std::wstring();
        if (v)
            dlmSystem_mdlFree(v);
        return out;
    };
    return gFacts ? askOnce(&gFacts->variables, fromT(name), ask) : ask();
}

std::vector<std::wstring> searchLibraryFiles(const std::wstring& entry);

/* The files of one list item in search order: an item holding a backslash is searched as
   it stands, any other along MS_CELL. */
std::vector<std::wstring> libraryFiles(const std::wstring& entry)
{
    return gFacts ? askOnce(&gFacts->files, entry, [&] { return searchLibraryFiles(entry); })
                  : searchLibraryFiles(entry);
}

// Finds the files of an item, or gives the remembered ones while every folder searched looks as it
// did. The memo outlives a round, unlike the facts that libraryFiles keeps in front of it.
std::vector<std::wstring> searchLibraryFiles(const std::wstring& entry)
{
    bool asGiven = entry.find(L'\\') != std::wstring::npos;
    std::wstring searchPath = asGiven ? std::wstring() : expandedVariable(TEXT("MS_CELL"));
    // The expanded search path is part of the key, so a changed MS_CELL finds no old entry. An
    // item holding a backslash does not depend on the variable, and its key ends at the line
    // break.
    std::wstring key = entry + L'\n' + searchPath;
    std::vector<std::wstring> watched;
    if (std::wstring folder = folderOf(entry); !folder.empty())
        watched.push_back(std::move(folder));
    for (std::wstring member : splitQuoted(searchPath, L';'))
    {
        member = trim(member);
        if (member.size() >= 2 && member.front() == L'"' && member.back() == L'"')
            member = member.substr(1, member.size() - 2);
        if (!member.empty())
            watched.push_back(member);
    }
    auto memo = itemMemo().find(key);
    if (memo != itemMemo().end())
    {
        // Once a folder differs, the rest are no longer asked for. The outdated entry is removed
        // at once, because the fresh result may turn out not to be worth keeping.
        bool same = true;
        for (const auto& [folder, info] : memo->second.folders)
        {
            findfileinfo now{};
            same = same && folderInfo(folder, &now) && sameFile(now, info);
        }
        if (same)
            return memo->second.paths;
        itemMemo().erase(memo);
    }
    ItemMemo fresh;
    // The folder states are taken before the search. A library that arrives while the search runs
    // then changes a time already noted, and the next check sees it; noted afterwards, that change
    // would be hidden. An unsettled or unreadable folder, or no folder at all, means the result is
    // used but not remembered.
    bool keep = !watched.empty();
    for (const std::wstring& folder : watched)
    {
        findfileinfo info{};
        keep = keep && folderInfo(folder, &info) && settled(info);
        fresh.folders.push_back({folder, info});
    }

    findfileinfo* records = nullptr;
    TChar** folders = nullptr;
    int count = 0;
    if (asGiven)
        qxFile_findFiles(&records, &count, toT(entry).c_str(), QXFILE_FIND_FILES);
    else
        qxFile_findFilesExt(&records, &folders, &count, TEXT("$(MS_CELL)"), toT(entry).c_str(), QXFILE_FIND_FILES);
    for (int i = 0; i < count; ++i)
    {
        // The records hold bare file names. The search along MS_CELL returns a folder for each
        // record, while an item searched as given has one folder for all, its own.
        std::wstring folder = folders ? fromT(folders[i]) : folderOf(entry);
        if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
            folder += L'/';
        fresh.paths.push_back(folder + records[i].name);
    }
    if (folders)
        qxStringArray_free(&folders, count);
    if (records)
        dlmSystem_mdlFree(records);
    if (keep)
        itemMemo()[key] = fresh;
    return fresh.paths;
}

/* The settings a cache's answers depend on besides its files: the checksum options its
   header must carry and whether hidden cells count. */
struct AnswerSettings
{
    QXLIB_CHECKSUMOPTIONS options{};
    bool                  hidden = false;
    bool operator==(const AnswerSettings& o) const
    {
        // Only the ids in use are compared, since what stands behind them in the array has no
        // meaning. The cap keeps a larger count from running past the array.
        return options.flags == o.options.flags && options.idCount == o.options.idCount && hidden == o.hidden &&
               std::equal(options.attributeIds, options.attributeIds + std::min<size_t>(options.idCount, QXLIB_CHECKSUM_MAX_IDS),
                          o.options.attributeIds);
    }
};

AnswerSettings answerSettings()
{
    AnswerSettings now;
    comSymb_initCellChecksumOptions(&now.options);
    now.hidden = gSettings.config.bCheckHiddenCells != 0;
    return now;
}

/* Whether the answers of the last round hold in the next: asks again each thing the last
   round asked the file system (variables, cache folder, library files of each item, the
   state of each file, the fallback search) and finds it as it was, every file's time settled
   (a file rewritten within its second would look the same), no cache built in the round,
   and the settings the caches depend on as they were. Either way the next round's facts are
   those asked now. */
bool lastRoundHolds(RoundFacts* next, const RoundFacts& last, const AnswerSettings& lastSettings)
{
    // With next in force, the helpers called below write their answers into it, which gives the
    // new round its first facts. Nothing may return before the outer pointer is put back at the
    // end.
    RoundFacts* outer = gFacts;
    gFacts = next;
    bool same = !last.changed && answerSettings() == lastSettings;
    for (auto it = last.variables.begin(); same && it != last.variables.end(); ++it)
        same = expandedVariable(toT(it->first).c_str()) == it->second;
    if (same && last.hasCacheFolder)
    {
        WChar cacheFolder[MAXFILELENGTH];
        cacheFolder[0] = 0;
        fDict_getCachePath(cacheFolder, nullptr, nullptr, nullptr, gSettings.login.Type, nullptr, nullptr, false);
        next->hasCacheFolder = true;
        next->cacheFolder = cacheFolder;
        same = next->cacheFolder == last.cacheFolder;
    }
    // Asking for an item again also asks for MS_CELL and for the folders it searches, so a library
    // added to one of them shows up here as a different list of paths.
    for (auto it = last.files.begin(); same && it != last.files.end(); ++it)
        same = libraryFiles(it->first) == it->second;
    for (auto it = last.infos.begin(); same && it != last.infos.end(); ++it)
    {
        findfileinfo now{};
        const bool   exists = fileInfo(it->first, &now);
        // A file that was missing must still be missing: a library or cache that has appeared
        // since could change an answer. For a missing file there is no state to compare.
        same = exists == it->second.first;
        if (!same || !exists)
            continue;
        /* a state found settled before stays settled while it is the same */
        same = sameFile(now, it->second.second) && (last.settledInfos.count(it->first) || settled(now));
        if (same)
            next->settledInfos.insert(it->first);
    }
    // This asks the system directly and not through the facts, so next has no entries of it until
    // the old ones are copied below.
    for (auto it = last.fallback.begin(); same && it != last.fallback.end(); ++it)
        same = (qxFile_find(nullptr, toT(it->first).c_str(), TEXT("MS_CELL"), TEXT(".CEL")) == QX_SUCCESS) ==
               it->second;
    if (same)
    {
        /* what depends on a file's content alone stands while the file does */
        next->designFiles = last.designFiles;
        next->fallback = last.fallback;
        next->cachesRead = last.cachesRead;
    }
    gFacts = outer;
    return same;
}

// Where a lookup's results go. found must point somewhere; the others may be null when the caller
// does not want them, and setValues leaves those out.
struct CellValues
{
    int*    found;
    UInt32* geometry;
    UInt32* level;
    double* modified;
    UInt32* dataFields;
    UInt32* components;
};

void setValues(const CellValues& out, const CellLine& line)
{
    *out.found = 1;
    if (out.geometry)
        *out.geometry = line.geometry;
    if (out.level)
        *out.level = line.level;
    if (out.modified)
        *out.modified = line.modified;
    if (out.dataFields)
        *out.dataFields = line.dataFields;
    if (out.components)
        *out.components = line.components;
}

// Decides what a cell that is not in the cache means. With CellCount 120 and 120 lines read the
// library has no such cell, and that is a success with found at 0. With 118 lines the file is
// incomplete, and the error makes the caller build it again.
int reportMissing(unsigned long cellCount, size_t linesRead, const wchar_t* cellName)
{
    if (linesRead == cellCount)
        return QX_SUCCESS;
    comLog_message(true, 1, TEXT("BSIERROR: !!!! Cell library count %d does not match cache cell count %d for cell '%s'."),
                   int(cellCount), int(linesRead), toT(cellName).c_str());
    return QX_ERROR;
}

/* ---- building ---- */

struct BuildContext
{
    // The state of one build, handed to comSymbMatch_cacheCellCallback for each model of the
    // library. The wanted name is held folded, and the lines gather here because the header before
    // them needs their final count.
    std::wstring          wanted;
    DgnModelRefP          model;
    QXLIB_CHECKSUMOPTIONS options;
    bool                  edf;
    std::string           lines;       /* the cell lines, 8-bit */
    unsigned long         count = 0;
    CellValues            out;
    MSDialog*             progress = nullptr;
    unsigned              total = 0;
    unsigned              done = 0;
    // Starts below any real percentage, so that 0 percent is drawn too.
    int                   percent = -1;
};

// The name without folder and extension. It is applied to libraries and to cache files alike,
// which is what lets findCellInLibraries compare the two.
std::wstring libraryFileName(const std::wstring& path)
{
    WChar name[MAXNAMELENGTH] = L"";
    mdlFile_parseName(path.c_str(), nullptr, nullptr, name, nullptr);
    return name;
}

} // namespace

int comSymbMatch_getDefaultCacheChecksumFlags(UInt32* flags)
{
    if (!flags)
        return QX_ERROR;
    *flags = QXCELLCACHE_DEFAULT_FLAGS;
    return QX_SUCCESS;
}

// Raises a number at the end of the name until no file has it: "parts" becomes "parts_1", then
// "parts_2", and "parts_07" becomes "parts_8". A path that is already free comes back as built.
// The buffer must hold MAXFILELENGTH characters and is written only on success. The name is not
// reserved, so the file should be made soon after.
int comSymbMatch_makeCacheNameUnique(wchar_t* cachePath)
{
    if (!cachePath)
        return QX_ERROR;
    WChar device[MAXDEVICELENGTH] = L"", folder[MAXDIRLENGTH] = L"", name[MAXNAMELENGTH] = L"",
          extension[MAXEXTENSIONLENGTH] = L"";
    mdlFile_parseName(cachePath, device, folder, name, extension);
    std::wstring part = name;
    if (part.size() >= MAX_NAME_PART)
        return QX_ERROR;
    /* the built name, or empty when the host would cut it to its path length */
    auto build = [&](const std::wstring& p) {
        // Adds up the length with the separators the host puts in: a colon after the device, a
        // slash after the folder and a dot before the extension, each only when missing. Device
        // "C", folder "\cache\", name "parts" and extension "CELCache" need 2 + 7 + 5 + 9 = 23
        // characters. The limit itself is refused, since the closing null needs a place.
        const size_t dev = std::wcslen(device), dir = std::wcslen(folder), ext = std::wcslen(extension);
        const size_t need = dev + (dev && device[dev - 1] != L':') + dir +
                            (dir && folder[dir - 1] != L'/' && folder[dir - 1] != L'\\') + p.size() +
                            (ext ? ext + (extension[0] != L'.') : 0);
        if (need >= MAXFILELENGTH)
            return std::wstring();
        WChar out[MAXFILELENGTH];
        mdlFile_buildName(out, device, folder, p.c_str(), extension);
        return std::wstring(out);
    };
    std::wstring path = build(part);
    while (!path.empty() && qxFile_exists(toT(path).c_str()))
    {
        size_t us = part.rfind(L'_');
        // Only digits right after the last underscore count as a number, and there must be at
        // least one: "a_b" becomes "a_b_1" and "a_" becomes "a__1".
        bool numbered = us != std::wstring::npos && us + 1 < part.size() &&
                        part.find_first_not_of(L"0123456789", us + 1) == std::wstring::npos;
        if (numbered)
            part = part.substr(0, us + 1) + std::to_wstring(std::wcstoul(part.c_str() + us + 1, nullptr, 10) + 1);
        else
            part += L"_1";
        path = build(part);
    }
    /* a free name too long for the path is refused: cut, it would name another cache */
    if (path.empty())
        return QX_ERROR;
    return qxTChar_copyWholeW(cachePath, MAXFILELENGTH, path.c_str()) == QX_SUCCESS ? QX_SUCCESS : QX_ERROR;
}

// Searches an open cache from the current position, which must be just after the header, because
// the lines read are compared with cellCount. Success with found at 0 means the cache is complete
// and has no such cell. The stream stays open, standing after the matching line or at the end.
int comSymbMatch_findCellInCache(int* found, UInt32* geometryChecksum, UInt32* levelChecksum, double* lastModified,
                                 UInt32* dataFieldCount, UInt32* componentCount, const wchar_t* cellName, FILE* cache,
                                 unsigned long cellCount)
{
    if (!found || !cellName || !cache)
        return QX_ERROR;
    *found = 0;
    std::wstring line;
    size_t linesRead = 0;
    while (readLine(&line, cache))
    {
        ++linesRead;
        CellLine cell;
        if (parseCellLine(&cell, line) && fold(cell.name) == fold(cellName))
        {
            setValues({found, geometryChecksum, levelChecksum, lastModified, dataFieldCount, componentCount}, cell);
            return QX_SUCCESS;
        }
    }
    return reportMissing(cellCount, linesRead, cellName);
}

// Answers from one cache file if it fits the library and the present settings. Success does not
// mean that the cell exists; found tells that. On failure usable at 1 with pathMatched at 0 tells
// the caller to try the next candidate, while usable at 0 tells it to replace this one.
// pathMatched is also read here, so the caller must start it at 0 and carry it from candidate to
// candidate.
int comSymbMatch_readCellCache(const wchar_t* cachePath, const wchar_t* libraryPath, const findfileinfo* libraryInfo,
                               int* rebuild, int* usable, int* pathMatched, const wchar_t* cellName, int* found,
                               UInt32* geometryChecksum, UInt32* levelChecksum, double* lastModified,
                               UInt32* dataFieldCount, UInt32* componentCount, bool edf, bool stripWM)
{
    if (!cachePath || !libraryPath || !libraryInfo || !rebuild || !usable || !pathMatched || !cellName || !found)
        return QX_ERROR;
    *usable = 1;
    TString cacheT = toT(cachePath);
    findfileinfo info{};
    if (!fileInfo(cachePath, &info))
        return QX_ERROR;
    // The cache must be strictly newer than the library. With equal dates and both times at 500 it
    // is refused, since the library may have changed later in that same second; a cache time of
    // 501 passes.
    if (info.date < libraryInfo->date || (info.date == libraryInfo->date && libraryInfo->time >= info.time))
    {
        comLog_message(true, 1, TEXT("Cell lib '%s' updated since cache was made. "), cacheT.c_str());
        *rebuild = 1;
        *usable = 0;
        return QX_ERROR;
    }
    const MemoryCache* c = loadCache(cachePath, info);
    if (!c)
        return QX_ERROR;
    if (c->empty)
    {
        *usable = 0;
        *rebuild = 1;
        return QX_ERROR;
    }
    const CacheHeader& h = c->header;
    if (!h.hasLibPath)
    {
        *rebuild = 1;
        *usable = 0;
        return QX_ERROR;
    }
    // Libraries of one file name in different folders share the start of their cache names, so the
    // stored path decides whose cache this is. usable stays at 1 here: the cache is sound, only
    // another library's.
    if (fold(h.libPath) != fold(libraryPath))
    {
        comLog_message(true, 1, TEXT("Cache '%s' rejected due to lib path/name differing: '%s' vs '%s'\n"),
                       cacheT.c_str(), toT(h.libPath).c_str(), toT(libraryPath).c_str());
        if (*pathMatched)
            comLog_message(true, 1, TEXT("Couldn't use cache file: '%s'. Bad version or settings."), cacheT.c_str());
        *rebuild = 1;
        return QX_ERROR;
    }
    *pathMatched = 1;
    // The library's date, time and size must equal the stored ones. That also catches a library
    // replaced by an older file, which the test for a newer cache lets through. The EDF choice is
    // compared as a bit of the checksum flags, and the EDFCount key is required only when the
    // caller wants the data field count.
    bool current = h.stripWM == (stripWM ? 1 : 0) && h.hasLibDate && h.libDate == long(libraryInfo->date) &&
                   h.hasLibTime && h.libTime == long(libraryInfo->time) && h.hasLibSize &&
                   h.libSize == long(libraryInfo->size) && h.version == QXCELLCACHE_VERSION &&
                   (!dataFieldCount || h.hasEdfCount) && h.hidden == (gSettings.config.bCheckHiddenCells ? 1 : 0) &&
                   headerOptionsAreCurrent(h, edf) && h.sdk == SDK_VERSION;
    if (!current)
    {
        *rebuild = 1;
        *usable = 0;
        return QX_ERROR;
    }
    *found = 0;
    int st;
    auto hit = c->byName.find(fold(cellName));
    if (hit != c->byName.end())
    {
        setValues({found, geometryChecksum, levelChecksum, lastModified, dataFieldCount, componentCount},
                  c->lines[hit->second]);
        st = QX_SUCCESS;
    }
    else
        st = reportMissing(h.cellCount, c->linesRead, cellName);
    if (st != QX_SUCCESS)
    {
        comLog_message(true, 1, TEXT("Cell lib '%s' returned error reading cache settings\n"), toT(libraryPath).c_str());
        *rebuild = 1;
        *usable = 0;
        return QX_ERROR;
    }
    *rebuild = 0;
    *usable = 1;
    return QX_SUCCESS;
}

// Runs for each model that qxDgnFile_processCells passes on, with the BuildContext as its one
// variable argument. It returns success even for a cell that cannot be loaded, so one bad cell
// does not end the build; such a cell gets no line and is not in the count, and the two still
// agree.
int comSymbMatch_cacheCellCallback(const wchar_t*, DgnFileP library, const ModelIndexItem* item, int, va_list args)
{
    BuildContext* ctx = va_arg(args, BuildContext*);
    if (!ctx || !item || mdlModelItem_getModelID(item) == 0)
        return QX_SUCCESS;
    WChar name[512] = L"";
    mdlModelItem_getName(name, 512, item);
    MSElementDescr* cell = nullptr;
    if (mdlCell_getElmDscrExtended(&cell, nullptr, nullptr, nullptr, nullptr, false, nullptr, nullptr, 0, 0, name,
                                   library, ctx->model) == SUCCESS && cell)
    {
        CellLine line;
        line.name = name;
        size_t len = line.name.size();
        // The name goes along only when it has 1 to 127 characters. A cell with a longer name is
        // still checksummed and cached, just without its name passed here.
        comSymb_checksumCell(cell, ctx->model, &line.geometry, &line.level, true, ctx->edf, L"Hash_CacheCellLibLevels",
                             L"Hash_CacheCellLibGeom", len && len < 128 ? name : nullptr, 35);
        comSymb_readLoadedCellValues(cell, ctx->model, &line.modified, &line.dataFields, &line.components);
        // The descriptor was loaded for this call and is freed here; everything needed from it is
        // in line by now.
        mdlElmdscr_freeAll(&cell);
        /* as the cache's lines are searched, so the first build answers as every later read */
        if (!*ctx->out.found && fold(line.name) == ctx->wanted)
            setValues(ctx->out, line);
        if (!line.name.empty())
        {
            // Must stay in the form parseCellLine takes apart. A cell "GATE" with checksums 31 and
            // 2, time 1000, no data fields and 3 components gives "GATE, 1F, 2, 1000, 0, 3". The
            // leading comma and blank belong to the format, because the name is put in front
            // unchanged.
            wchar_t numbers[128];
            std::swprintf(numbers, 128, L", %lX, %lX, %.0lf, %lu, %lu\n", (unsigned long)line.geometry,
                          (unsigned long)line.level, line.modified, (unsigned long)line.dataFields,
                          (unsigned long)line.components);
            ctx->lines += toCp1252(line.name + numbers);
            ++ctx->count;
        }
    }
    ++ctx->done;
    if (ctx->progress && ctx->total)
    {
        // The bar is redrawn only when the whole percentage changes. With 200 cells the third
        // gives 1.5, cut to 1 as for the second, and the fourth gives 2 and a redraw.
        int percent = int(100.0 * ctx->done / ctx->total);
        if (percent != ctx->percent)
        {
            ctx->percent = percent;
            mdlDialog_completionBarUpdate(ctx->progress, nullptr, percent);
        }
    }
    qxSystem_pumpMessages();
    return QX_SUCCESS;
}

// Makes the cache of one library and answers for the wanted cell on the way, so the file need not
// be read back. The library is walked once, the lines are kept in memory, and header and lines are
// written together before the temporary file takes the cache's place.
int comSymbMatch_buildCellCache(const wchar_t* cachePath, const wchar_t* libraryPath, const wchar_t* libraryName,
                                const findfileinfo* libraryInfo, bool edf, bool stripWM, const wchar_t* cellName,
                                int* found, UInt32* geometryChecksum, UInt32* levelChecksum, double* lastModified,
                                UInt32* dataFieldCount, UInt32* componentCount)
{
    if (!cachePath || !libraryPath || !libraryInfo || !found)
        return QX_ERROR;
    *found = 0;
    // The copy in memory and the round's facts go before the work starts, so they are gone even if
    // the build fails halfway.
    forget(cachePath);
    changedInRound(cachePath);
    /* written beside the old file and renamed over it: readers see the old cache or the new */
    TChar temporary[MAXFILELENGTH];
    TString cacheT = toT(cachePath);
    if (qxFile_getTemporaryFilename(temporary, cacheT.c_str(), TEXT("tmp")) != QX_SUCCESS)
        return QX_ERROR;
    FILE* f = qxFile_fopen(temporary, TEXT("wb"));
    if (!f)
    {
        qxFile_remove(temporary, 0, false, nullptr, nullptr);
        return QX_ERROR;
    }
    // The count and the walk below get the same choice, or the percentage would be measured
    // against a different set of cells. The header stores the setting as HiddenCells, and a change
    // of it makes the cache outdated.
    bool cellsOnly = !gSettings.config.bCheckHiddenCells;
    unsigned total = 0;
    qxDgnFile_countCells(&total, libraryPath, cellsOnly);
    // A library that cannot be opened ends the build before the old cache is touched; only the
    // temporary file is removed.
    if (!qxCell_getLibraryObject(libraryPath))
    {
        qxFile_fclose(f);
        qxFile_remove(temporary, 0, false, nullptr, nullptr);
        return QX_ERROR;
    }
    BuildContext ctx;
    ctx.wanted = fold(cellName ? cellName : L"");
    ctx.model = mdlModelRef_getActive();
    ctx.edf = edf;
    currentOptions(&ctx.options, edf);
    ctx.out = {found, geometryChecksum, levelChecksum, lastModified, dataFieldCount, componentCount};
    ctx.total = total;
    if (total > PROGRESS_MIN_CELLS)
    {
        wchar_t text[MAXFILELENGTH + 64];
        std::swprintf(text, std::size(text), L"Creating local cache for cell library '%ls'",
                      libraryName ? libraryName : libraryPath);
        ctx.progress = mdlDialog_completionBarOpen(text);
    }
    int st = qxDgnFile_processCells(comSymbMatch_cacheCellCallback, libraryPath, false, cellsOnly, &ctx);
    if (ctx.progress)
        mdlDialog_completionBarClose(ctx.progress);

    // Without any cell no header is written and the file stays empty. loadCache marks such a file
    // as empty, and comSymbMatch_readCellCache then asks for a rebuild.
    if (ctx.count)
    {
        std::wstring ids;
        for (UInt32 i = 0; i < ctx.options.idCount; ++i)
            ids += (i ? L"-" : L"") + std::to_wstring(ctx.options.attributeIds[i]);
        // Room for the path, the keys with their numbers and the ids, whose length is not fixed.
        // The header can be made only now, as CellCount is known after the last cell.
        std::vector<wchar_t> header(2 * MAXFILELENGTH + 512 + ids.size());
        std::swprintf(header.data(), header.size(),
                      L"EDF=%d,StripWM=%d,LibDate=%d,LibTime=%d,LibSize=%d,ChecksumFlags=%d,EDFCount=1,Version=%d,"
                      L"CellCount=%lu,LibPath=\"%ls\",HiddenCells=%d,SDKVersion=%ls,ClearModifyOnAttrib=%ls\n",
                      edf ? 1 : 0, stripWM ? 1 : 0, int(libraryInfo->date), int(libraryInfo->time),
                      int(libraryInfo->size), int(ctx.options.flags), QXCELLCACHE_VERSION, ctx.count, libraryPath,
                      gSettings.config.bCheckHiddenCells ? 1 : 0, SDK_VERSION, ids.c_str());
        std::string bytes = toCp1252(header.data()) + ctx.lines;
        qxFile_fwrite(bytes.data(), 1, bytes.size(), f);
    }
    // The rename depends on the flush, so a full disk leaves the old cache in place. The file is
    // closed before it, because Windows does not rename a file that this process still holds open
    // in the usual way.
    bool written = qxFile_fflush(f) == 0;
    qxFile_fclose(f);
    const bool renamed = written && qxFile_renameOver(temporary, cacheT.c_str()) == 0;
    // Needed a second time: a state asked for between the first call and the rename would be that
    // of the old file, and the next lookup would trust it.
    changedInRound(cachePath);
    if (!renamed)
    {
        qxFile_remove(temporary, 0, false, nullptr, nullptr);
        return QX_ERROR;
    }
    return st;
}

// Goes through the list's items, their files and each file's caches until the cell is found. For a
// library it tries the remembered cache, then the caches carrying its name, then builds one if
// create is set. The status is that of the last library tried, so success with cellFound at 0
// means that library lacks the cell; if no library file was met it is QX_ERROR.
static int findCellInLibraries(const wchar_t* libraries, const wchar_t* cellName, wchar_t* cachePath,
                               int* libraryFound, int* cellFound, UInt32* geometryChecksum, UInt32* levelChecksum,
                               double* lastModified, UInt32* dataFieldCount, UInt32* componentCount, bool edf,
                               bool stripWM, bool create, bool fallback)
{
    auto cellList = [] { return expandedVariable(TEXT("MS_CELLLIST")); };
    std::wstring list = libraries && *libraries ? std::wstring(libraries) : cellList();
    bool isFallback = false;
    auto foundAlongPath = [](const std::wstring& item) {
        auto ask = [&] { return qxFile_find(nullptr, toT(item).c_str(), TEXT("MS_CELL"), TEXT(".CEL")) == QX_SUCCESS; };
        return gFacts ? askOnce(&gFacts->fallback, item, ask) : ask();
    };
    // The fallback applies to a single library that is not found along MS_CELL. The whole
    // MS_CELLLIST is then searched, and libraryFound stays 0 even if the cell turns up, which
    // tells the caller that the library it named was not the source.
    if (fallback && list.find(L';') == std::wstring::npos && !foundAlongPath(trim(list)))
    {
        list = cellList();
        isFallback = true;
    }

    /* the section's messages are of level 1: below it the log file is not even opened */
    const bool logging = gSettings.log.iDebugLevel >= 1;
    if (logging)
        comLog_beginLog(CACHE_LOG_SECTION, 2);
    int libFound = 0, found = 0, status = QX_ERROR;
    WChar cacheFolder[MAXFILELENGTH] = L"";
    // The remembered folder came out of a buffer of the same length, both here and in
    // lastRoundHolds, so the plain copy fits.
    if (gFacts && gFacts->hasCacheFolder)
        std::wcscpy(cacheFolder, gFacts->cacheFolder.c_str());
    else
    {
        fDict_getCachePath(cacheFolder, nullptr, nullptr, nullptr, gSettings.login.Type, nullptr, nullptr, false);
        if (gFacts)
        {
            gFacts->hasCacheFolder = true;
            gFacts->cacheFolder = cacheFolder;
        }
    }
    auto isDesignFile = [](const std::wstring& path) {
        auto ask = [&] {
            TString t = toT(path);
            return qxFile_exists(t.c_str()) && qxFile_validDesignFile(t.c_str(), nullptr, false);
        };
        return gFacts ? askOnce(&gFacts->designFiles, path, ask) : ask();
    };
    for (const std::wstring& item : splitQuoted(list, L';'))
    {
        if (found)
            break;
        // An item counts only up to its first 255 characters. Blanks around it go first and then a
        // pair of quotes, so blanks inside the quotes stay part of the name.
        std::wstring entry = trim(item.substr(0, 255));
        if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
            entry = entry.substr(1, entry.size() - 2);
        if (entry.empty())
            continue;

        const std::vector<std::wstring> files = libraryFiles(entry);
        for (size_t i = 0; i < files.size() && !found; ++i)
        {
            const std::wstring& path = files[i];
            findfileinfo libInfo{};
            const std::wstring key = memoKey(path, edf, stripWM);
            auto memo = libraryMemo().find(key);
            // fileInfo stands first because libInfo is needed below even when nothing is
            // remembered: it is compared with the cache and written into a new header. A
            // remembered library that is unchanged has already been accepted as a design file, so
            // that test is skipped for it.
            bool known = fileInfo(path, &libInfo) && memo != libraryMemo().end() &&
                         sameFile(memo->second.library, libInfo) && memo->second.cacheFolder == cacheFolder;
            if (!known && !isDesignFile(path))
                continue;
            if (!isFallback)
                libFound = 1;
            // The short way: the cache that answered last time is read directly, without listing
            // the folder. If it no longer fits, the full search below runs and may choose another
            // file.
            if (known)
            {
                int rebuild = 0, usable = 0, pathMatched = 0;
                status = comSymbMatch_readCellCache(memo->second.cachePath.c_str(), path.c_str(), &libInfo, &rebuild,
                                                    &usable, &pathMatched, cellName, &found, geometryChecksum,
                                                    levelChecksum, lastModified, dataFieldCount, componentCount, edf,
                                                    stripWM);
                if (status == QX_SUCCESS)
                {
                    if (cachePath)
                    {
                        std::wcsncpy(cachePath, memo->second.cachePath.c_str(), MAXFILELENGTH - 1);
                        cachePath[MAXFILELENGTH - 1] = 0;
                    }
                    continue;
                }
            }
            // Forgotten before the search and set again only when a cache has answered, so a
            // failure leaves no outdated entry behind.
            libraryMemo().erase(key);
            fDict_getCachePath(cacheFolder, nullptr, nullptr, nullptr, gSettings.login.Type, nullptr, nullptr, true);
            qxFile_ensurePathExists(toT(cacheFolder).c_str(), true);
            std::wstring libName = libraryFileName(path);

            /* the caches of libraries of this file name: the plain name, "_n" and "." forms */
            std::vector<std::wstring> candidates;
            findfileinfo* caches = nullptr;
            int cacheCount = 0;
            qxFile_findFiles(&caches, &cacheCount,
                             toT(std::wstring(cacheFolder) + libName + L"*." CACHE_EXTENSION).c_str(), QXFILE_FIND_FILES);
            for (int c = 0; c < cacheCount; ++c)
            {
                std::wstring part = libraryFileName(caches[c].name);
                // The search pattern also finds longer names. For a library "parts" the caches
                // "parts", "parts_2" and "parts.x" are taken, while "partsbin", "parts_a" and
                // "parts_0" belong to other libraries or were not numbered here.
                if (part.size() < libName.size() || fold(part.substr(0, libName.size())) != fold(libName))
                    continue;
                std::wstring rest = part.substr(libName.size());
                bool numbered = rest.size() > 1 && rest[0] == L'_' &&
                                rest.find_first_not_of(L"0123456789", 1) == std::wstring::npos &&
                                std::wcstoul(rest.c_str() + 1, nullptr, 10) > 0;
                if (rest.empty() || rest[0] == L'.' || numbered)
                    candidates.push_back(std::wstring(cacheFolder) + caches[c].name);
            }
            if (caches)
                dlmSystem_mdlFree(caches);
            // Shorter names come first, then alphabetical order, which puts the plain name in
            // front and "parts_2" before "parts_10". The last candidate thus has the highest
            // number, and a new name is counted on from there.
            std::sort(candidates.begin(), candidates.end(), [](const std::wstring& a, const std::wstring& b) {
                return a.size() != b.size() ? a.size() < b.size() : a < b;
            });

            bool answered = false, lastWasOther = false;
            int pathMatched = 0;
            std::wstring target;
            for (const std::wstring& candidate : candidates)
            {
                int rebuild = 0, usable = 0;
                target = candidate;
                status = comSymbMatch_readCellCache(candidate.c_str(), path.c_str(), &libInfo, &rebuild, &usable,
                                                    &pathMatched, cellName, &found, geometryChecksum, levelChecksum,
                                                    lastModified, dataFieldCount, componentCount, edf, stripWM);
                if (status == QX_SUCCESS)
                {
                    answered = true;
                    break;
                }
                // Only a usable cache without a matching path leads on to the next candidate; it
                // is another library's or could not be opened. Any other refusal ends the loop
                // with target at this candidate, and the build then replaces that file instead of
                // adding one.
                lastWasOther = usable && !pathMatched;
                if (!lastWasOther)
                    break;
            }
            if (!answered)
            {
                // The status may still be that of an earlier library, for instance when there were
                // no candidates at all, so it is set here.
                if (!create)
                    status = QX_ERROR;
                else
                {
                    // No cache carries the library's name yet, so the plain name is free and no
                    // number is needed.
                    if (target.empty())
                        target = std::wstring(cacheFolder) + libName + L"." CACHE_EXTENSION;
                    /* a cache path cut to fit would be another library's cache */
                    WChar unique[MAXFILELENGTH];
                    if (qxTChar_copyWholeW(unique, MAXFILELENGTH, target.c_str()) != QX_SUCCESS ||
                        (lastWasOther && comSymbMatch_makeCacheNameUnique(unique) != QX_SUCCESS))
                        status = QX_ERROR;
                    else
                    {
                        target = unique;
                        // The name for the progress text is what follows the last slash. Without
                        // any slash the search gives the largest position, adding 1 makes it 0,
                        // and the whole path is used.
                        status = comSymbMatch_buildCellCache(
                            target.c_str(), path.c_str(), path.substr(path.find_last_of(L"/\\") + 1).c_str(),
                            &libInfo, edf, stripWM, cellName, &found, geometryChecksum, levelChecksum, lastModified,
                            dataFieldCount, componentCount);
                    }
                    answered = status == QX_SUCCESS;
                }
            }
            // libInfo is the library's state from before the cache was read or built, so a library
            // changed in the meantime no longer matches the entry and is searched for again.
            if (answered)
                libraryMemo()[key] = {libInfo, cacheFolder, target};
            if (answered && cachePath)
            {
                std::wcsncpy(cachePath, target.c_str(), MAXFILELENGTH - 1);
                cachePath[MAXFILELENGTH - 1] = 0;
            }
        }
    }
    if (logging)
        comLog_endLog(CACHE_LOG_SECTION, 2);
    if (libraryFound)
        *libraryFound = libFound;
    if (cellFound)
        *cellFound = found;
    return status;
}

namespace {

/* One lookup's arguments and what it gave; the callers start every output at 0. A lookup
   is found by views of its texts: a list's candidates ask again for the same ones. */
struct LookupView
{
    // The texts are borrowed. A view is good for searching while the caller's strings live, and
    // what is stored in the map is a LookupKey with its own copies.
    std::wstring_view libraries, cellName;
    unsigned          options;
};

struct LookupKey
{
    std::wstring libraries, cellName;
    unsigned     options;
    LookupView   view() const { return {libraries, cellName, options}; }
};

// Orders keys and views by the same three members, so the map can be searched with a view without
// building strings. Both must sort alike, or stored answers would not be found; a new member
// belongs in both structs and in this comparison. The texts are compared exactly, case included.
struct LookupLess
{
    using is_transparent = void;
    static LookupView view(const LookupKey& k) { return k.view(); }
    static LookupView view(const LookupView& v) { return v; }
    template <class A, class B> bool operator()(const A& a, const B& b) const
    {
        const LookupView x = view(a), y = view(b);
        return std::tie(x.libraries, x.cellName, x.options) < std::tie(y.libraries, y.cellName, y.options);
    }
};

struct LookupAnswer
{
    int    status = QX_ERROR;
    WChar  cachePath[MAXFILELENGTH] = L"";
    int    libraryFound = 0, cellFound = 0;
    UInt32 geometryChecksum = 0, levelChecksum = 0, dataFieldCount = 0, componentCount = 0;
    double lastModified = 0;
};

/* The lookups of one round (a scan, or a candidate list's scores): each answer is found
   once for the round. */
struct ScanLookups
{
    unsigned long long                serial = 0;
    // Returned as the lookup key. It does not change when a new list takes over the answers, so it
    // follows the answers and not the rounds.
    unsigned long long                generation = 0;   /* one more each time the answers are dropped */
    std::map<LookupKey, LookupAnswer, LookupLess> answers;
    AnswerSettings                    settings;   /* as the round began */
    bool                              settingsKnown = false;
};

/* the candidate lists' rounds: the newest list's, and the one of the candidate being
   scored (0: none) */
struct ListRounds
{
    unsigned serial = 0;
    unsigned inUse = 0;
};

ListRounds& listRounds()
{
    static ListRounds rounds;
    return rounds;
}

ScanLookups& scanLookups()
{
    static ScanLookups lookups;
    return lookups;
}

template <class T> void give(T* out, const T& value)
{
    if (out)
        *out = value;
}

}

// Makes the lookup directly when no round is open, else once per round and question. A repeated
// question gets the stored status and values, failures included, without touching the file system.
int comSymbMatch_findCellInLibraryCached(const wchar_t* libraries, const wchar_t* cellName, wchar_t* cachePath,
                                         int* libraryFound, int* cellFound, UInt32* geometryChecksum,
                                         UInt32* levelChecksum, double* lastModified, UInt32* dataFieldCount,
                                         UInt32* componentCount, bool edf, bool stripWM, bool create, bool fallback)
{
    if (!cellName)
        return QX_ERROR;
    // This call does more than test: it moves the stored answers to the round now open or drops
    // them. It must come before the answers are searched and before their serial is read.
    if (!comSymbMatch_getLookupKey())
        return findCellInLibraries(libraries, cellName, cachePath, libraryFound, cellFound, geometryChecksum,
                                   levelChecksum, lastModified, dataFieldCount, componentCount, edf, stripWM, create,
                                   fallback);
    ScanLookups& lookups = scanLookups();
    const unsigned long long serial = lookups.serial;
    // Packs the choices that can change an answer into bits: edf 1, stripWM 2, create 4, fallback
    // 8 and a wanted data field count 16. edf with create and the count gives 21. The count is
    // included because a cache without the EDFCount key serves only those who do not ask for it.
    const unsigned options = unsigned(edf) | unsigned(stripWM) << 1 | unsigned(create) << 2 | unsigned(fallback) << 3 |
                             unsigned(dataFieldCount != nullptr) << 4;
    // A null list and an empty one share a key, as both stand for MS_CELLLIST in
    // findCellInLibraries.
    const LookupView asked{libraries ? libraries : L"", cellName, options};
    auto             it = lookups.answers.find(asked);
    const bool       added = it == lookups.answers.end();
    if (added)
        it = lookups.answers.emplace(LookupKey{std::wstring(asked.libraries), std::wstring(asked.cellName), options},
                                     LookupAnswer{})
                 .first;
    LookupAnswer& a = it->second;
    if (added)
    {
        // Puts the facts of this round in force for the lookup, so that other cells of the same
        // libraries need not ask the file system again.
        InRound in(serial);
        a.status = findCellInLibraries(libraries, cellName, a.cachePath, &a.libraryFound, &a.cellFound,
                                       &a.geometryChecksum, &a.levelChecksum, &a.lastModified,
                                       dataFieldCount ? &a.dataFieldCount : nullptr, &a.componentCount, edf, stripWM,
                                       create, fallback);
    }
    // Without an answering cache the caller's text stays as it was, just as in the direct lookup.
    if (cachePath && a.cachePath[0])
        std::wcscpy(cachePath, a.cachePath);
    give(libraryFound, a.libraryFound);
    give(cellFound, a.cellFound);
    give(geometryChecksum, a.geometryChecksum);
    give(levelChecksum, a.levelChecksum);
    give(lastModified, a.lastModified);
    give(dataFieldCount, a.dataFieldCount);
    give(componentCount, a.componentCount);
    return a.status;
}

// Gives 0 when answers must not be kept, else a number that stays the same while earlier answers
// are valid. Calling it has an effect: the first call in a new round checks the old answers and
// keeps or clears them.
unsigned long long comSymbMatch_getLookupKey()
{
    /* outside a round, or with a log to write, every lookup is made */
    if (!comSymb_isMatchCaching() || gSettings.log.iDebugLevel >= 1)
        return 0;
    unsigned long long serial = 0;
    const ListRounds&  lists = listRounds();
    // An open scan comes before a list. The upper half of the serial is 1 for a scan and 2 for a
    // list, so scan 5 and list 5 are different rounds. A list counts only while it is the newest;
    // candidates of an older list are looked up afresh.
    if (const unsigned scan = comSymb_getScanScopeSerial())
        serial = 1ull << 32 | scan;
    else if (lists.inUse && lists.inUse == lists.serial)
        serial = 2ull << 32 | lists.serial;
    else
        return 0;
    ScanLookups& lookups = scanLookups();
    if (lookups.serial != serial)
    {
        /* a list after a list keeps the answers while nothing they came from changed: the
           lists of a run ask the same few cells of the same libraries */
        const bool listAfterList = serial >> 32 == 2 && lookups.serial >> 32 == 2;
        RoundFacts& facts = roundFacts();
        RoundFacts  next;
        // The facts gathered by the check must carry the new round's number, or the next InRound
        // would see a foreign round and empty them.
        next.round = serial;
        // The facts must belong to the round whose answers are held, since only then do they
        // describe what those answers came from. After a scan, or with no settings noted yet, the
        // answers are dropped without asking the file system anything.
        const bool keep = listAfterList && facts.round == lookups.serial && lookups.settingsKnown &&
                          lastRoundHolds(&next, facts, lookups.settings);
        // Taken over even when the answers are dropped: whatever the check asked for is the
        // present state and need not be asked again in this round.
        if (listAfterList)
            facts = std::move(next);
        lookups.serial = serial;
        lookups.settings = answerSettings();
        lookups.settingsKnown = true;
        if (!keep)
        {
            lookups.answers.clear();
            // Skips 0 when the counter wraps, because 0 means that no answers are kept.
            lookups.generation = lookups.generation + 1 ? lookups.generation + 1 : 1;
        }
    }
    return lookups.generation;
}

// Starts a new list's round and gives its number, never 0. The round is not in use until
// comSymbMatch_useLookupRound is called with it, and an older list's number stops counting from
// here on.
unsigned comSymbMatch_beginLookupRound()
{
    ListRounds& rounds = listRounds();
    rounds.serial = rounds.serial + 1 ? rounds.serial + 1 : 1;
    return rounds.serial;
}

// Returns the number that was in use, so the caller can put it back after scoring a candidate and
// calls can nest. 0 means that no list is in use.
unsigned comSymbMatch_useLookupRound(unsigned round)
{
    const unsigned before = listRounds().inUse;
    listRounds().inUse = round;
    return before;
}

// A key for values kept over an element scope or a candidate list. Unlike
// comSymbMatch_getLookupKey it leaves the stored answers alone, does not depend on the log level
// and changes with every list, even when the answers are carried over. The upper half again keeps
// the two kinds of scope apart, and 0 means that nothing may be kept.
unsigned long long comSymbMatch_getKeepingKey()
{
    if (const unsigned scope = comSymb_getElementScopeSerial())
        return 1ull << 32 | scope;
    const ListRounds& lists = listRounds();
    if (comSymb_isMatchCaching() && lists.inUse && lists.inUse == lists.serial)
        return 2ull << 32 | lists.inUse;
    return 0;
}
