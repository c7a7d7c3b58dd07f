// The cell-library cache: the file's bytes, names for libraries of one file name, the
// rebuild rules, names holding ",", the replace-by-rename write, and the cache folder.
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include "cellCacheFixture.h"
#include "comSymbCellCache.h"
#include "comSymbReadCell.h"
#include "fDict.h"
#include "qxFile.h"
#include "qxTChar.h"

using namespace cachetest;

namespace {

typedef std::basic_string<TChar> TString;

TString T(const std::wstring& w)
{
    // Four units for each wide character leave room for the longest UTF-8 form, and one more for
    // the end. The conversion is told of one unit less than the size, so the last one stays zero.
    std::vector<TChar> out(4 * w.size() + 1);
    qxTChar_fromwcs(out.data(), w.c_str(), out.size() - 1);
    return out.data();
}

std::string narrow(const std::wstring& w)
{
    // Each wide character is cut to one char, which is right for ASCII only; the test folder's
    // path must hold nothing else.
    return std::string(w.begin(), w.end());
}

/* one lookup's outputs */
struct Lookup
{
    // The three results start at -1, a value that the tests never expect, so an output that the
    // call leaves unset does not pass for a 0 or a 1.
    int      status = -1;
    int      libraryFound = -1;
    int      cellFound = -1;
    UInt32   geometry = 0, level = 0, dataFields = 0, components = 0;
    double   modified = 0;
    wchar_t  cachePath[MAXFILELENGTH] = L"";
};

// A new Lookup is filled on each call, so no value of an earlier search can show up in a later
// one. With create false, only a cache that is already there can answer.
Lookup lookup(const wchar_t* libraries, const wchar_t* cell, bool create = true)
{
    Lookup r;
    r.status = comSymbMatch_findCellInLibraryCached(libraries, cell, r.cachePath, &r.libraryFound, &r.cellFound,
                                                    &r.geometry, &r.level, &r.modified, &r.dataFields, &r.components,
                                                    false, false, create, false);
    return r;
}

/* the flags that the cell options give with the settings of the fixture */
constexpr UInt32 kCellFlags = biDontChecksumArchive | biFullTextLength | biIgnoreTags | biClearCoords |
                              biClearCustomLineStyle | biClearCustomLineStyleName | biClearHighColour |
                              biMatchRGBColour | biClearEDFColour | biClearModTimeOnAllDepLinks;

// WINDOW gets four points where DOOR has the default three, so that their geometry checksums
// differ and a mixed-up line would be noticed.
struct TwoCells : CacheFiles
{
    fs::path lib;
    fs::file_time_type libStamp;
    void SetUp() override
    {
        CacheFiles::SetUp();
        lib = cells / "two.cel";
        writeLibrary(lib, {{L"DOOR"}, {L"WINDOW", true, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}}});
        // The stamp is read back from the disk, not computed, so RebuildRules can later restore
        // exactly the time that a kept cache has in its header.
        libStamp = fs::last_write_time(lib);
    }
    fs::path cacheFile() const { return cacheFolder() / "two.CELCache"; }
};

TEST_F(TwoCells, HeaderAndCellLinesAreByteExact)
{
    Lookup r = lookup(L"two.cel", L"DOOR");
    ASSERT_EQ(0, r.status);
    EXPECT_EQ(1, r.libraryFound);
    EXPECT_EQ(1, r.cellFound);
    EXPECT_EQ(cacheFile(), fs::path(r.cachePath));
    Lookup w = lookup(L"two.cel", L"window");   // any case finds the line
    ASSERT_EQ(0, w.status);
    EXPECT_EQ(1, w.cellFound);

    findfileinfo info{};
    // Date, time and size are asked for through the program's own file function, so they come in
    // the same form as in the header.
    ASSERT_TRUE(qxFile_getInfo(T(lib.wstring()).c_str(), &info));
    char expected[4096];
    // The checksums and times are those the lookups returned, so the test fixes the layout and the
    // agreement of file and outputs, not particular checksums. Geometry and level are in
    // upper-case hex, the time has no decimals, and data fields and components close the line.
    std::snprintf(expected, sizeof expected,
                  "EDF=0,StripWM=0,LibDate=%d,LibTime=%d,LibSize=%d,ChecksumFlags=%d,EDFCount=1,Version=80131,"
                  "CellCount=2,LibPath=\"%s\",HiddenCells=0,SDKVersion=%s,ClearModifyOnAttrib=22224\n"
                  "DOOR, %X, %X, %.0f, 0, 1\n"
                  "WINDOW, %X, %X, %.0f, 0, 1\n",
                  int(info.date), int(info.time), int(info.size), int(kCellFlags), narrow(lib.wstring()).c_str(),
#if QM_HOST_V8I
                  "08.11.09.867",
#else
                  "10.16.00.80",
#endif
                  r.geometry, r.level, r.modified, w.geometry, w.level, w.modified);
    EXPECT_EQ(std::string(expected), slurp(cacheFile()));
    EXPECT_NE(r.geometry, w.geometry);
    EXPECT_GT(r.modified, 0);
    EXPECT_EQ(1u, r.components);

    // nothing but the cache in the folder: the temporary file was renamed over it
    int files = 0;
    // A regular file adds 1 and a folder 0, so a temporary file left behind would make the sum 2.
    for (auto& e : fs::directory_iterator(cacheFolder()))
        files += e.is_regular_file();
    EXPECT_EQ(1, files);
}

TEST_F(TwoCells, AbsentCellIsAnAnswerAndMissingLibraryIsNot)
{
    // Status 0 means that the question was answered, also when the answer is no; callers have to
    // look at cellFound as well. A library that is not found gives 32768 instead.
    Lookup r = lookup(L"two.cel", L"GHOST");
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(1, r.libraryFound);
    EXPECT_EQ(0, r.cellFound);

    Lookup none = lookup(L"nowhere.cel", L"DOOR");
    EXPECT_EQ(32768, none.status);
    EXPECT_EQ(0, none.libraryFound);
    EXPECT_EQ(0, none.cellFound);

    // without the create flag no cache is made
    fs::remove_all(cacheRoot);
    // The cache left by the first lookup was removed above, otherwise it would answer and the flag
    // would make no difference.
    Lookup nocreate = lookup(L"two.cel", L"DOOR", false);
    EXPECT_EQ(32768, nocreate.status);
    EXPECT_FALSE(fs::exists(cacheFile()));
}

/* A kept cache answers with its own values; a rebuild answers with the library's. The
   cache's DOOR line is given a false level checksum to tell the two apart. */
TEST_F(TwoCells, RebuildRules)
{
    Lookup first = lookup(L"two.cel", L"DOOR");
    ASSERT_EQ(0, first.status);
    const std::string good = slurp(cacheFile());
    char doorLine[128];
    // The text ends after the level and its comma, so the replacement changes the level and leaves
    // the time and the counts of the line as they are.
    std::snprintf(doorLine, sizeof doorLine, "DOOR, %X, %X,", first.geometry, first.level);
    ASSERT_NE(std::string::npos, good.find(doorLine));
    std::string marked = good;
    char markedLine[128];
    std::snprintf(markedLine, sizeof markedLine, "DOOR, %X, ABC,", first.geometry);
    marked.replace(marked.find(doorLine), std::strlen(doorLine), markedLine);
    // The header goes on saying two cells while only the DOOR line is left, as in a file that was
    // cut short.
    std::string lineLess = marked.substr(0, marked.find("WINDOW"));   // CellCount=2 over one line

    struct Case
    {
        const char*    what;
        std::string    cache;
        // The change runs after library time and cache file have been set up, so it is the only
        // difference from the kept state.
        std::function<void()> change;
        const wchar_t* cell;
        // The two cases with a differing count show the order of the checks: a cell that is found
        // in the lines is answered at once, and the count matters only when the search reaches the
        // end without it.
        bool           rebuilt;
    } cases[] = {
        {"kept", marked, [] {}, L"DOOR", false},
        {"library touched", marked, [&] { setAge(lib, 5); }, L"DOOR", true},
        {"hidden cells toggled", marked, [&] { gSettings.config.bCheckHiddenCells = 1; }, L"DOOR", true},
        {"count differs, cell present", lineLess, [] {}, L"DOOR", false},
        {"count differs, cell absent", lineLess, [] {}, L"GHOST", true},
        {"font numbers now checked", marked, [&] { gSettings.config.bWatermarksCheckFontNums = 1; }, L"DOOR", true},
        {"cleared ids differ", marked, [&] { gSettings.config.clearByAttribIds[0] = 1; }, L"DOOR", true},
        {"empty file", "", [] {}, L"DOOR", true},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DICTIONARY_SETTINGS_CONFIG config = gSettings.config;
        // This takes back the new time that the "library touched" case gave the library; without
        // it each later case would be rebuilt for that reason alone.
        fs::last_write_time(lib, libStamp);
        spill(cacheFile(), c.cache);
        c.change();
        Lookup r = lookup(L"two.cel", c.cell);
        EXPECT_EQ(0, r.status);
        std::string now = slurp(cacheFile());
        // A rebuild shows in the bytes: the marked level ABC gives way to the real one, the cut
        // file gets its second line, and the empty file is filled.
        EXPECT_EQ(c.rebuilt, now != c.cache);
        if (std::wcscmp(c.cell, L"DOOR") == 0)
        {
            // Only DOOR has a level to compare; GHOST is in neither the cache nor the library.
            EXPECT_EQ(c.rebuilt ? first.level : 0xABCu, r.level);
        }
        if (c.rebuilt)
        {
            EXPECT_EQ(std::string::npos, now.find(markedLine));
        }
        // The settings are put back for each case, so a toggled option does not reach the next
        // one.
        gSettings.config = config;
    }
    // the header follows the hidden-cells setting
    spill(cacheFile(), marked);
    gSettings.config.bCheckHiddenCells = 1;
    lookup(L"two.cel", L"DOOR");
    EXPECT_NE(std::string::npos, slurp(cacheFile()).find(",HiddenCells=1,"));
}

TEST_F(TwoCells, HashLogsAtLogLevelTwo)
{
    fs::path logs = dir / "logs";
    fs::create_directories(logs);
    hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", logs.wstring().c_str(), CFGVAR_LEVEL_User);
    // The fixture does not save the log settings, so the test does so itself and restores them
    // before its checks.
    const DICTIONARY_SETTINGS_LOG saved = gSettings.log;
    std::memset(gSettings.log.cLogFileW, 0, sizeof gSettings.log.cLogFileW);
    gSettings.log.iDebugLevel = 2;
    lookup(L"two.cel", L"DOOR");
    // Building the cache goes through the whole library, so the log for WINDOW comes from the
    // first lookup, at level 2. The second lookup, at level 1, finds the cache made.
    gSettings.log.iDebugLevel = 1;
    lookup(L"two.cel", L"WINDOW");
    gSettings.log = saved;
    EXPECT_TRUE(fs::exists(logs / "Hash_CacheCellLibLevels_DOOR.log"));
    EXPECT_TRUE(fs::exists(logs / "Hash_CacheCellLibGeom_WINDOW.log"));
    EXPECT_FALSE(fs::exists(logs / "Hash_CacheCellLibGeom_WINDOW_.log"));
}

/* Settled files are kept in memory; a changed file is read again, a library that comes
   into a searched folder is found. */
TEST_F(TwoCells, MemoryFollowsTheFiles)
{
    Lookup first = lookup(L"two.cel", L"DOOR");
    ASSERT_EQ(0, first.status);
    std::string text = slurp(cacheFile());
    char doorLine[128], markedLine[128];
    std::snprintf(doorLine, sizeof doorLine, "DOOR, %X, %X,", first.geometry, first.level);
    std::snprintf(markedLine, sizeof markedLine, "DOOR, %X, ABC,", first.geometry);
    std::string marked = text;
    marked.replace(marked.find(doorLine), std::strlen(doorLine), markedLine);
    for (int round = 0; round < 2; ++round)
    {
        spill(cacheFile(), round ? text : marked);
        // Both times lie in the past, so the file counts as settled, yet it is still younger than
        // the library, which is an hour old. The second round gets the older time, so a reader
        // that looked only for newer files would miss the change.
        setAge(cacheFile(), round ? -20 : -10);
        // The first lookup of a round has to notice the changed file; the next two must give the
        // same level when the answer comes from memory.
        for (int again = 0; again < 3; ++again)
            EXPECT_EQ(round ? first.level : 0xABCu, lookup(L"two.cel", L"DOOR").level);
    }

    // The folder's time is moved back so that its state counts as settled and the failed search
    // may be remembered.
    fs::last_write_time(cells, fs::file_time_type::clock::now() - std::chrono::seconds(30));
    EXPECT_EQ(0, lookup(L"late.cel", L"LATE").libraryFound);
    EXPECT_EQ(0, lookup(L"late.cel", L"LATE").libraryFound);
    // Writing the library changes the time of its folder, and that has to make the remembered
    // failure void.
    writeLibrary(cells / "late.cel", {{L"LATE"}});
    Lookup late = lookup(L"late.cel", L"LATE");
    EXPECT_EQ(1, late.libraryFound);
    EXPECT_EQ(1, late.cellFound);
}

TEST_F(CacheFiles, LibrariesOfOneFileNameGetNumberedCaches)
{
    writeLibrary(cells / "a" / "lib.cel", {{L"ALPHA"}});
    writeLibrary(cells / "b" / "lib.cel", {{L"BETA"}});
    // The folders are searched in the order given, so a's library is met first and takes the plain
    // cache name.
    hostTesting::defineCfgVar(L"MS_CELL", ((cells / "a").wstring() + L"/;" + (cells / "b").wstring() + L"/").c_str(),
                              CFGVAR_LEVEL_User);
    Lookup beta = lookup(L"lib.cel", L"BETA");   // a's cache is made, then b's beside it
    ASSERT_EQ(0, beta.status);
    EXPECT_EQ(1, beta.cellFound);
    EXPECT_EQ(cacheFolder() / "lib_1.CELCache", fs::path(beta.cachePath));
    ASSERT_TRUE(fs::exists(cacheFolder() / "lib.CELCache"));
    // The library path in the header tells the two caches apart; the file name alone cannot.
    EXPECT_NE(std::string::npos, slurp(cacheFolder() / "lib.CELCache").find("/a/lib.cel\""));
    EXPECT_NE(std::string::npos, slurp(cacheFolder() / "lib_1.CELCache").find("/b/lib.cel\""));

    // both answer again without being made anew
    const std::string a = slurp(cacheFolder() / "lib.CELCache"), b = slurp(cacheFolder() / "lib_1.CELCache");
    Lookup alpha = lookup(L"lib.cel", L"ALPHA");
    EXPECT_EQ(1, alpha.cellFound);
    EXPECT_EQ(cacheFolder() / "lib.CELCache", fs::path(alpha.cachePath));
    Lookup again = lookup(L"lib.cel", L"BETA");
    EXPECT_EQ(1, again.cellFound);
    EXPECT_EQ(cacheFolder() / "lib_1.CELCache", fs::path(again.cachePath));
    EXPECT_EQ(a, slurp(cacheFolder() / "lib.CELCache"));
    EXPECT_EQ(b, slurp(cacheFolder() / "lib_1.CELCache"));
}

TEST_F(CacheFiles, MakeCacheNameUniqueAndDefaultFlags)
{
    fs::create_directories(dir / "c");
    for (const char* taken : {"lib.CELCache", "lib_1.CELCache", "x_9.CELCache"})
        spill(dir / "c" / taken, "");
    // A number at the end of a taken name is counted up, so x_9 becomes x_10 and not x_9_1. The
    // limit holds for the name without its extension: 252 characters pass, 253 give 32768 and
    // leave the buffer as it was.
    struct { std::string name; int status; std::string result; } cases[] = {
        {"lib", 0, "lib_2"},          // lib and lib_1 are taken
        {"free", 0, "free"},
        {"x_9", 0, "x_10"},
        {std::string(252, 'n'), 0, std::string(252, 'n')},
        {std::string(253, 'n'), 32768, std::string(253, 'n')},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name.substr(0, 10));
        std::wstring path = (dir / "c" / (c.name + ".CELCache")).wstring();
        wchar_t buffer[MAXFILELENGTH];
        std::wcscpy(buffer, path.c_str());
        EXPECT_EQ(c.status, comSymbMatch_makeCacheNameUnique(buffer));
        EXPECT_EQ((dir / "c" / (c.result + ".CELCache")).wstring(), std::wstring(buffer));
    }
    EXPECT_EQ(32768, comSymbMatch_makeCacheNameUnique(nullptr));

    // the free name must fit the path whole: "lib.CELCache" taken in a folder where "lib_1"
    // is one character too many, and where it just fits
    for (size_t spare : {size_t(1), size_t(2)})
    {
        SCOPED_TRACE(spare);
        std::wstring folder = (dir / ("d" + std::to_string(spare))).wstring();
        // "/lib_1.CELCache" has 15 characters. With a spare of 2 the folder is 15 short of
        // MAXFILELENGTH - 1, so the new path fills the buffer with its end mark; with a spare of 1
        // it is one character longer.
        const size_t target = MAXFILELENGTH - 1 - std::wcslen(L"/lib_1.CELCache") + (spare == 1 ? 1 : 0);
        // A slash at each hundredth character splits the long path into folders, because file
        // systems limit the length of a single name.
        while (folder.size() < target)
            folder += folder.size() % 100 == 0 ? L'/' : L'f';
        fs::create_directories(folder);
        const std::wstring taken = folder + L"/lib.CELCache";
        spill(taken, "");
        wchar_t buffer[MAXFILELENGTH];
        std::wcscpy(buffer, taken.c_str());
        const bool fits = spare == 2;
        EXPECT_EQ(fits ? 0 : 32768, comSymbMatch_makeCacheNameUnique(buffer));
        // On failure the buffer must still hold the taken path, not a cut or half-changed one.
        EXPECT_EQ(fits ? folder + L"/lib_1.CELCache" : taken, std::wstring(buffer));
    }

    UInt32 flags = 0;
    EXPECT_EQ(0, comSymbMatch_getDefaultCacheChecksumFlags(&flags));
    EXPECT_EQ(1328u, flags);
}

/* A name holding "," is read from the right: "A" does not take the line of "A,B". */
TEST_F(CacheFiles, NamesHoldingCommasAreComparedWhole)
{
    fs::path lib = cells / "comma.cel";
    // The second name looks like a cell line itself: read from the left it would give a cell C
    // with values after it. A line ends in five values, so the name is whatever stands before the
    // last five.
    writeLibrary(lib, {{L"A,B"}, {L"C, D, 1, 2, 3, 4, 5"}, {L"CAF\u00C9"}});
    // This lookup makes the cache; the repeated one below has it to read.
    Lookup a = lookup(L"comma.cel", L"A");
    EXPECT_EQ(0, a.status);
    EXPECT_EQ(0, a.cellFound);
    EXPECT_EQ(0, lookup(L"comma.cel", L"A").cellFound);   // read from the file this time
    Lookup ab = lookup(L"comma.cel", L"A,B");
    EXPECT_EQ(1, ab.cellFound);
    EXPECT_EQ(1u, ab.components);
    Lookup cd = lookup(L"comma.cel", L"C, D, 1, 2, 3, 4, 5");
    EXPECT_EQ(1, cd.cellFound);
    EXPECT_EQ(0, lookup(L"comma.cel", L"C").cellFound);
    // the file is Windows-1252: one byte for the accented letter, read back as it was
    EXPECT_NE(std::string::npos, slurp(cacheFolder() / "comma.CELCache").find("\nCAF\xC9, "));
    // The lower-case accented letter finds the upper-case one, so ignoring case is not limited to
    // ASCII.
    EXPECT_EQ(1, lookup(L"comma.cel", L"caf\u00E9").cellFound);

    // the line reader alone, over an open file after its header
    fs::path file = dir / "lines.txt";
    // The first line begins with "A," as well but belongs to the name "A,B"; the values 5 and 6 of
    // the second line show which one was taken.
    spill(file, "A,B, 1F, 2E, 1000, 3, 7\nA, 5, 6, 2000, 0, 1\n");
    FILE* f = qxFile_fopen(T(file.wstring()).c_str(), TEXT("rb"));
    ASSERT_NE(nullptr, f);
    int found = 0;
    UInt32 g = 0, l = 0, d = 0, n = 0;
    double m = 0;
    EXPECT_EQ(0, comSymbMatch_findCellInCache(&found, &g, &l, &m, &d, &n, L"a", f, 2));
    EXPECT_EQ(1, found);
    EXPECT_EQ(5u, g);
    EXPECT_EQ(6u, l);
    EXPECT_EQ(2000.0, m);
    EXPECT_EQ(1u, n);
    qxFile_fclose(f);
    // The file is opened again because the first search moved the reading position.
    f = qxFile_fopen(T(file.wstring()).c_str(), TEXT("rb"));
    // B is only the tail of "A,B" and so does not match. The end comes after two lines where three
    // were announced, which gives 32768 and not a plain "not found"; found goes from 1 back to 0.
    EXPECT_EQ(32768, comSymbMatch_findCellInCache(&found, &g, &l, &m, &d, &n, L"B", f, 3));
    EXPECT_EQ(0, found);
    qxFile_fclose(f);
}

/* A reader holding the old file keeps reading it whole; a taken temporary name is left alone. */
TEST_F(TwoCells, RebuildReplacesTheFileByRename)
{
    ASSERT_EQ(0, lookup(L"two.cel", L"DOOR").status);
    const std::string old = slurp(cacheFile());
    // The stream is opened before the rebuild and read after it. Had the cache been written in
    // place, the reader would see new or mixed content.
    std::ifstream reader(cacheFile(), std::ios::binary);
    const std::string foreign = "another program's file";
    spill(cacheFolder() / "_QX_000.tmp", foreign);

    setAge(lib, 5);   // touched: rebuilt at the next lookup
    ASSERT_EQ(0, lookup(L"two.cel", L"DOOR").status);
    std::stringstream held;
    held << reader.rdbuf();
    EXPECT_EQ(old, held.str());
    // The new time of the library is in the header, so the rebuilt file differs although the cells
    // are the same.
    EXPECT_NE(old, slurp(cacheFile()));
    EXPECT_EQ(foreign, slurp(cacheFolder() / "_QX_000.tmp"));
    int files = 0;
    for (auto& e : fs::directory_iterator(cacheFolder()))
        files += e.is_regular_file();
    // The two files are the cache and the foreign file; the rebuild had to use another temporary
    // name and leave nothing under it.
    EXPECT_EQ(2, files);
}

TEST_F(CacheFiles, HiddenModelsAreCachedOnlyWhenAsked)
{
    writeLibrary(cells / "hid.cel", {{L"SHOWN"}, {L"SECRET", false}});
    EXPECT_EQ(0, lookup(L"hid.cel", L"SECRET").cellFound);
    EXPECT_EQ(std::string::npos, slurp(cacheFolder() / "hid.CELCache").find("SECRET"));
    // The cache made above says HiddenCells=0, so the changed setting alone makes the next lookup
    // rebuild it, this time with SECRET.
    gSettings.config.bCheckHiddenCells = 1;
    Lookup r = lookup(L"hid.cel", L"SECRET");
    EXPECT_EQ(1, r.cellFound);
    EXPECT_EQ(1u, r.components);
    EXPECT_NE(std::string::npos, slurp(cacheFolder() / "hid.CELCache").find("\nSECRET, "));
}

/* ---- the cache folder ---- */

TEST_F(CacheFiles, CachePathFollowsTheVariableOrTheApplicationDataFolder)
{
    wchar_t path[MAXFILELENGTH];
    // dictionary store: the discipline's folder; not there until made
    EXPECT_NE(0, fDict_getCachePath(path, L"user", L"db", L"Roads", STORAGE_MODE_DICTIONARY, nullptr, nullptr, false));
    // The path is filled in even when the result is not zero, so a caller can learn where the
    // folder would be.
    EXPECT_EQ(cacheFolder().wstring() + L"/", std::wstring(path));
    EXPECT_FALSE(fs::exists(cacheFolder()));
    EXPECT_EQ(0, fDict_getCachePath(path, L"user", L"db", L"Roads", STORAGE_MODE_DICTIONARY, nullptr, nullptr, true));
    EXPECT_TRUE(fs::is_directory(cacheFolder()));
    // a table's file: non-zero until it exists
    EXPECT_NE(0, fDict_getCachePath(path, L"user", L"db", L"Roads", STORAGE_MODE_DICTIONARY, L"Main", L"DICT", true));
    // The create flag makes folders only: the path of the table's file is given, but the file has
    // to be written by someone else.
    EXPECT_EQ((cacheFolder() / "Main.DICT").wstring(), std::wstring(path));
    spill(cacheFolder() / "Main.DICT", "x");
    EXPECT_EQ(0, fDict_getCachePath(path, L"user", L"db", L"Roads", STORAGE_MODE_DICTIONARY, L"Main", L"DICT", false));
    // database store: the database's folder
    EXPECT_EQ(0, fDict_getCachePath(path, L"user", L"Survey", L"Roads", STORAGE_MODE_DATABASE, nullptr, nullptr, true));
    EXPECT_EQ((cacheRoot / "8.0" / "Survey").wstring() + L"/", std::wstring(path));

    // names from outside stay single folders of the cache
    EXPECT_NE(0, fDict_getCachePath(path, L"user", L"db", L"../../x", STORAGE_MODE_DICTIONARY, L"..", nullptr, false));
    // Each slash in a name becomes "_", which turns "../../x" into the single folder ".._.._x",
    // and a name of just ".." becomes "_". Without an extension no dot is added.
    EXPECT_EQ((cacheRoot / "8.0" / ".._.._x" / "_").wstring(), std::wstring(path));

    // without the variable: the application-data folder and the host platform
    hostTesting::resetCfgVars();
    fs::path appData = dir / "appdata";
    hostTesting::defineCfgVar(L"APPDATA", appData.wstring().c_str(), CFGVAR_LEVEL_User);
    hostTesting::defineCfgVar(L"QUILLMARSH_CURRENT_CAD_PLATFORM", L"MSConnect", CFGVAR_LEVEL_User);
    // Only the first two numbers go into the path, so this version gives the folder "10.2".
    gSettings.appVersion = {10, 2, 0, 0};
    EXPECT_EQ(0, fDict_getCachePath(path, L"user", L"db", L"Roads", STORAGE_MODE_DICTIONARY, nullptr, nullptr, true));
    fs::path expected = appData / "Olvenna Software" / "Quillmarsh Client" / "Cache" / "MSConnect" / "10.2" / "Roads";
    EXPECT_EQ(expected.wstring() + L"/", std::wstring(path));
    EXPECT_TRUE(fs::is_directory(expected));
}

TEST_F(CacheFiles, LoginNamesAreWindows1252InTheCachePath)
{
    struct Case
    {
        int            mode;
        // The pointer leads into the global login settings, so each case writes its name where the
        // cache path reads it.
        char*          field;
        // The strings are split before an "e" because a hex escape takes in all the hex digits
        // that follow it.
        const char*    stored;   // Windows-1252
        const char*    folder;   // on disk (UTF-8)
    } cases[] = {
        {STORAGE_MODE_DICTIONARY, gSettings.login.Discipline, "Stra\xdf" "e", "Stra\xc3\x9f" "e"},
        {STORAGE_MODE_DICTIONARY, gSettings.login.Discipline, "\xd8", "\xc3\x98"},
        {STORAGE_MODE_DATABASE, gSettings.login.cDatabaseNameA, "\xd8stra \x80", "\xc3\x98stra \xe2\x82\xac"},
        // bytes that also read as UTF-8 ("\u00c3\u00a9t\u00e9", not "\u00e9t\u00e9")
        {STORAGE_MODE_DICTIONARY, gSettings.login.Discipline, "\xc3\xa9t\xe9", "\xc3\x83\xc2\xa9t\xc3\xa9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        std::strcpy(c.field, c.stored);
        wchar_t path[MAXFILELENGTH];
        // The names are passed as null, so they come from the login: the discipline or the
        // database name, depending on the mode.
        EXPECT_EQ(0, fDict_getCachePath(path, nullptr, nullptr, nullptr, c.mode, nullptr, nullptr, true));
        fs::path folder = cacheRoot / "8.0" / c.folder;
        EXPECT_EQ(folder.string() + "/", hostTesting::toUtf8(path));
        EXPECT_TRUE(fs::is_directory(folder));
    }

    // the cell cache of that login is written there and read back
    gSettings.login.Type = STORAGE_MODE_DICTIONARY;
    // The loop left another name in the discipline, so it is set again before the lookups use it.
    std::strcpy(gSettings.login.Discipline, "Stra\xdf" "e");
    writeLibrary(cells / "n.cel", {{L"A"}});
    EXPECT_EQ(1, lookup(L"n.cel", L"A").cellFound);
    EXPECT_TRUE(fs::exists(cacheRoot / "8.0" / "Stra\xc3\x9f" "e" / "n.CELCache"));
    // The first lookup wrote the cache; this one has to find it again under the same accented
    // folder name.
    EXPECT_EQ(1, lookup(L"n.cel", L"A").cellFound);
}

} // namespace
