// File searches, picking records, relative and shortened paths, existence tests and file
// lists, over a temporary folder reached as drive Q:.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "streams/streamFixture.h"
#include "host/testing.h"
#include "mdlHeap.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "qxFile.h"
#include "qxFileList.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"

namespace {

typedef std::basic_string<TChar> TString;

// Converts char by char, which suits the ASCII paths used here; it does not decode UTF-8.
TString T(const std::string& text) { return TString(text.begin(), text.end()); }

// Narrows the wide names of the records for comparison with literals. With a count of 0 the
// pointer is not read, so a failed search may pass null.
std::vector<std::string> namesOf(const findfileinfo* records, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; i++)
        names.emplace_back(records[i].name, records[i].name + std::wcslen(records[i].name));
    return names;
}

typedef std::vector<std::string> Names;

// Q:/a/x.txt, Q:/a/y.txt, Q:/b/z.dat, Q:/proj/plan.dgn, Q:/proj/sub/plan.dgn
struct Search : DriveQTest
{
    // The same small tree is written for each test, and the expected names, orders and folder
    // counts below depend on it. A test that needs more files adds them itself.
    void SetUp() override
    {
        DriveQTest::SetUp();
        for (const char* folder : {"a", "b", "proj/sub"})
            std::filesystem::create_directories(dir / folder);
        for (const char* file : {"a/x.txt", "a/y.txt", "b/z.dat", "proj/plan.dgn", "proj/sub/plan.dgn"})
            write(file, "data");
    }
    // Variables are kept by the host and not by the drive, so without the reset a definition would
    // reach the next test.
    void TearDown() override
    {
        hostTesting::resetCfgVars();
        DriveQTest::TearDown();
    }
    // A failed assertion in here leaves just this helper and the calling test runs on, so the
    // failures that follow may stem from the missing variable.
    void define(const wchar_t* name, const wchar_t* value)
    {
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value, CFGVAR_LEVEL_User));
    }
};

} // namespace

TEST_F(Search, FindFilesByPatternFolderAndVariable)
{
    define(L"QMTEST_PATS", L"Q:/a/*.txt;Q:/b/*.txt");
    define(L"QMTEST_NONE", L"Q:/b/*.txt;Q:/missing/*.txt");
    // Each pattern may be quoted, use either slash, differ in case from the files or be a variable
    // holding a list. A list succeeds when one member matches, and gives MDLERR_NOSUCHFILE when
    // none does. A path ending in a separator matches nothing unless folders are asked for.
    struct Case
    {
        const char* pattern;
        int flags;
        int status;
        Names names;
    } cases[] = {
        {"Q:/a/*.txt", 0, 0, {"x.txt", "y.txt"}},
        {"\"Q:\\a\\*.TXT\"", 0, 0, {"x.txt", "y.txt"}},
        {"$(QMTEST_PATS)", 0, 0, {"x.txt", "y.txt"}},   // the second member matches nothing
        {"Q:/a/", QXFILE_FIND_FOLDERS, 0, {"a"}},       // a folder pattern finds the folder itself
        {"Q:\\proj\\sub\\", QXFILE_FIND_FOLDERS, 0, {"sub"}},
        {"Q:/a/", 0, MDLERR_NOSUCHFILE, {}},
        {"Q:/b/*.txt", 0, MDLERR_NOSUCHFILE, {}},
        {"$(QMTEST_NONE)", 0, MDLERR_NOSUCHFILE, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        // The search allocates the records and the caller frees them. They start as null because
        // namesOf and the free also run for the rows that find nothing.
        findfileinfo* records = nullptr;
        int count = 0;
        EXPECT_EQ(c.status, qxFile_findFiles(&records, &count, T(c.pattern).c_str(), c.flags));
        EXPECT_EQ(c.names, namesOf(records, count));
        dlmSystem_mdlFree(records);

        // Passing null for the records asks for the count alone, and the status and count must
        // agree with the full search.
        int countOnly = 0;
        EXPECT_EQ(c.status, qxFile_findFiles(nullptr, &countOnly, T(c.pattern).c_str(), c.flags));
        EXPECT_EQ(count, countOnly);
    }
    // A wrong call gives 32768, which differs from the MDLERR_NOSUCHFILE of a search that ran and
    // found nothing. At least one of the two outputs must be given.
    int count = 0;
    EXPECT_EQ(32768, qxFile_findFiles(nullptr, &count, nullptr, 0));
    EXPECT_EQ(32768, qxFile_findFiles(nullptr, nullptr, T("Q:/a/*").c_str(), 0));
}

TEST_F(Search, FindFilesExtAlongPathListsAndFolderWildcards)
{
    define(L"QMTEST_DIRS", L"Q:/b/;\"Q:/a/\"");
    // Results come in the order of the search path, so QMTEST_DIRS, with b before a, gives z.dat
    // first. folders runs parallel to names and repeats a folder for each file found in it.
    // Without a pattern the search path carries its own, and without a search path the pattern
    // must name the folder, whose parts may hold wildcards too.
    struct Case
    {
        const char* searchPath;
        const char* pattern;
        Names names;
        Names folders;
    } cases[] = {
        {"Q:/b/;Q:/a/", "*.txt", {"x.txt", "y.txt"}, {"Q:/a/", "Q:/a/"}},
        {"$(QMTEST_DIRS)", "*", {"z.dat", "x.txt", "y.txt"}, {"Q:/b/", "Q:/a/", "Q:/a/"}},
        {"Q:/a/", "x", {"x.txt"}, {"Q:/a/"}},                 // extension completed with "*"
        {"Q:/a/*.txt", nullptr, {"x.txt", "y.txt"}, {"Q:/a/", "Q:/a/"}},
        {"Q:/proj/", "Q:/b/*.dat", {"z.dat"}, {"Q:/b/"}},     // a pattern with a folder keeps it
        {nullptr, "Q:/*/plan.dgn", {"plan.dgn"}, {"Q:/proj/"}},
        {nullptr, "Q:/pr*/s*/*.dgn", {"plan.dgn"}, {"Q:/proj/sub/"}},
        {"Q:/b/;Q:/missing/", "*.txt", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.searchPath ? c.searchPath : "-") + " " + (c.pattern ? c.pattern : "-"));
        findfileinfo* records = nullptr;
        TChar** folders = nullptr;
        int count = 0;
        int status = qxFile_findFilesExt(&records, &folders, &count, c.searchPath ? T(c.searchPath).c_str() : nullptr,
                                         c.pattern ? T(c.pattern).c_str() : nullptr, 0);
        // Here any nonzero status counts as failure; the exact code is not checked.
        EXPECT_EQ(c.names.empty(), status != 0);
        EXPECT_EQ(c.names, namesOf(records, count));
        Names gotFolders;
        for (int i = 0; i < count; i++)
        {
            // Copied out before the free below, since each folder text is its own allocation. The
            // texts are released one by one and the array after them; freeing the array first
            // would lose the pointers.
            gotFolders.emplace_back(folders[i], folders[i] + qxTChar_strlen(folders[i]));
            qxStringDynamic_free(&folders[i]);
        }
        EXPECT_EQ(c.folders, gotFolders);
        dlmSystem_mdlFree(folders);
        dlmSystem_mdlFree(records);
    }
}

TEST_F(Search, FindAlongPathsAndFolders)
{
    define(L"QMTEST_DIRS", L"Q:/b/;Q:/a/");
    // The search path may be a bare variable name, a $(...) reference or a list, and its folders
    // are tried in order: y.txt is not in Q:/b/ and so is found in Q:/a/. An extension is accepted
    // with or without its dot, and giving one rules out the match of a folder as itself.
    struct Case
    {
        const char* name;
        const char* searchPath;
        const char* extension;
        int status;
        const char* found;
    } cases[] = {
        {"Q:/a", nullptr, nullptr, 0, "Q:/a"},           // an existing folder is found as itself
        {"Q:/a", nullptr, "txt", MDLERR_NOSUCHFILE, ""},
        {"y.txt", "QMTEST_DIRS", nullptr, 0, "Q:/a/y.txt"},
        {"x", "Q:/b/;Q:/a/", ".txt", 0, "Q:/a/x.txt"},
        {"z.dat", "$(QMTEST_DIRS)", nullptr, 0, "Q:/b/z.dat"},
        {"missing.txt", "QMTEST_DIRS", nullptr, MDLERR_NOSUCHFILE, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TChar found[MAXFILELENGTH] = {};
        EXPECT_EQ(c.status, qxFile_find(found, T(c.name).c_str(), c.searchPath ? T(c.searchPath).c_str() : nullptr,
                                        c.extension ? T(c.extension).c_str() : nullptr));
        EXPECT_EQ(T(c.found), TString(found));
    }
    EXPECT_EQ(32768, qxFile_find(nullptr, nullptr, nullptr, nullptr));
}

// A found path is given whole or not at all: cut at the buffer, it named another file.
TEST_F(Search, AFoundPathLongerThanItsBufferIsRefused)
{
    // Q:/ and four folders of 200 characters: 807 characters before a file's name
    std::string deep = "Q:/";
    // The same folder as deep, but as a real path on disk: deep is what the searches are given,
    // native is what the files are made with.
    std::filesystem::path native = dir;
    for (int i = 0; i < 4; ++i)
    {
        const std::string folder(200, char('d' + i));
        deep += folder + "/";
        native /= folder;
    }
    std::filesystem::create_directories(native);
    // deep has 807 characters, so names of 216 and 217 bring the path to 1023, which fits a buffer
    // of 1024 with the terminator, and to 1024, which does not. Spreading the length over several
    // folders keeps each single name short enough for common file systems.
    const std::string fits(1023 - deep.size(), 'f'), over(1024 - deep.size(), 'f');
    for (const std::string* name : {&fits, &over})
        std::ofstream(native / *name) << "data";
    // The folders have the same lengths as the files but another letter, so that the two kinds do
    // not collide in the one parent.
    const std::string folderFits = deep + std::string(1023 - deep.size(), 'g');
    const std::string folderOver = deep + std::string(1024 - deep.size(), 'g');
    std::filesystem::create_directories(native / std::string(1023 - deep.size(), 'g'));
    std::filesystem::create_directories(native / std::string(1024 - deep.size(), 'g'));
    struct Case
    {
        std::string name, searchPath;
        int         status;
        std::string found;
    } cases[] = {
        {fits, deep, 0, deep + fits},
        {over, deep, 32768, ""},
        {folderFits, "", 0, folderFits},   // a folder found as itself
        {folderOver, "", 32768, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name.size());
        TChar found[MAXFILELENGTH];
        // A path that is found but does not fit must empty the buffer, so it starts with text. Its
        // status is 32768 and not MDLERR_NOSUCHFILE, which lets a caller tell the two failures
        // apart.
        qxTChar_strcpy(found, TEXT("before"));
        EXPECT_EQ(c.status, qxFile_find(found, T(c.name).c_str(),
                                        c.searchPath.empty() ? nullptr : T(c.searchPath).c_str(), nullptr));
        EXPECT_EQ(T(c.found), TString(found));
        // The null output also proves that the two overlong entries exist, so their refusal above
        // comes from the buffer and not from the search.
        EXPECT_EQ(0, qxFile_find(nullptr, T(c.name).c_str(), c.searchPath.empty() ? nullptr : T(c.searchPath).c_str(),
                                 nullptr));   // nothing to hold: found whatever its length
    }
}

TEST(FileRecords, HighestNumberAndOldest)
{
    // Builds records in memory with just the name set; the other fields are zero, and no disk is
    // involved.
    auto records = [](const Names& names) {
        std::vector<findfileinfo> out(names.size());
        for (size_t i = 0; i < names.size(); i++)
        {
            std::wstring w(names[i].begin(), names[i].end());
            std::wcscpy(out[i].name, w.c_str());
        }
        return out;
    };
    // The digits are those that stand where the pattern has its '*', and the folder and extension
    // of the pattern may be present or not. name_10 beats name_9, which text order would reverse.
    // name_0010 beats name_99 although 10 is less than 99, because the number of digits is
    // compared before their values.
    struct Case
    {
        Names names;
        const char* pattern;
        const char* highest;
    } cases[] = {
        {{"name_2.bak", "name_10.bak", "name_9.bak"}, "name_*", "name_10.bak"},
        {{"name_2.bak", "name_10.bak", "name_9.bak"}, "Q:/b/name_*.bak", "name_10.bak"},
        {{"name_a.bak", "name_b.bak"}, "name_*", "name_a.bak"},      // none numeric: the first
        {{"name_x", "name_0010", "name_99"}, "name_*", "name_0010"},  // the longer run of digits wins
        {{"name_1x2", "name_7"}, "name_*", "name_7"},                 // not all digits after the wildcard
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        std::vector<findfileinfo> list = records(c.names);
        findfileinfo* best = qxFile_findHighestNumberFileInfo(list.data(), T(c.pattern).c_str(), static_cast<int>(list.size()));
        // The result points into the list passed in, so it is not freed and is valid as long as
        // list is.
        ASSERT_NE(nullptr, best);
        EXPECT_EQ(c.highest, namesOf(best, 1)[0]);
    }
    EXPECT_EQ(nullptr, qxFile_findHighestNumberFileInfo(nullptr, T("a*").c_str(), 3));

    // Packs the largest unit into the highest bits, so that comparing two values as plain integers
    // puts them in order of time: 1 March 2024 becomes 0x07E80301. Hours, minutes and seconds are
    // packed the same way.
    auto date = [](UInt32 y, UInt32 m, UInt32 d) { return d | m << 8 | y << 16; };
    auto time = [](UInt32 h, UInt32 m, UInt32 s) { return s | m << 8 | h << 16; };
    std::vector<findfileinfo> list = records({"b1", "b2", "b3", "b4"});
    // Entries 1 and 2 share the oldest date, so the time decides between them: 9:59:59 is
    // 0x093B3B, less than 0x0A0000 for 10:00:00, and entry 2 is the oldest.
    UInt32 dates[] = {date(2024, 3, 1), date(2023, 12, 31), date(2023, 12, 31), date(2024, 1, 1)};
    UInt32 times[] = {time(0, 0, 0), time(10, 0, 0), time(9, 59, 59), time(0, 0, 0)};
    for (int i = 0; i < 4; i++)
    {
        list[i].date = dates[i];
        list[i].time = times[i];
    }
    EXPECT_EQ(&list[2], qxFile_findOldestFileInfo(list.data(), 4));
    list[1].time = list[2].time;   // equals: the first of them
    EXPECT_EQ(&list[1], qxFile_findOldestFileInfo(list.data(), 4));
    EXPECT_EQ(nullptr, qxFile_findOldestFileInfo(nullptr, 4));
}

TEST_F(Search, RelativePathsByVariable)
{
    // The blank after the semicolon belongs to the test: it must not become part of the second
    // folder.
    define(L"QMTEST_BOTH", L"Q:/proj/; Q:/proj/sub/");
    define(L"QMTEST_REVERSED", L"Q:/proj/sub/;Q:/proj/");
    define(L"QMTEST_GONE", L"Q:/gone/;Q:/b/");
    // For Q:/proj/sub/plan.dgn both folders of the variable are prefixes, giving sub/plan.dgn and
    // plan.dgn, and the result must not depend on their order. With check set, a folder that does
    // not exist is not used; without it the match is made on the text alone, so Q:/gone/ serves.
    struct Case
    {
        const wchar_t* variable;
        const char* full;
        bool check;
        int status;
        const char* relative;
        const char* folder;
    } cases[] = {
        {L"QMTEST_BOTH", "Q:/proj/sub/plan.dgn", true, 0, "plan.dgn", "Q:/proj/sub/"},   // the shorter wins
        {L"QMTEST_REVERSED", "Q:/proj/sub/plan.dgn", true, 0, "plan.dgn", "Q:/proj/sub/"},
        {L"QMTEST_BOTH", "Q:/proj/plan.dgn", true, 0, "plan.dgn", "Q:/proj/"},
        {L"QMTEST_GONE", "Q:/gone/x.dgn", true, 32768, "", ""},                            // skipped unchecked folder
        {L"QMTEST_GONE", "Q:/gone/x.dgn", false, 0, "x.dgn", "Q:/gone/"},
        {L"QMTEST_BOTH", "Q:/a/x.txt", true, 32768, "", ""},
        {L"QMTEST_UNDEFINED", "Q:/a/x.txt", true, 32768, "Q:/a/x.txt", ""},              // keeps the full path
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.full);
        TChar relative[MAXFILELENGTH] = {}, folder[256] = {};
        std::wstring w(c.variable);
        EXPECT_EQ(c.status, qxFile_findRelativePathByVariable(relative, folder, T(c.full).c_str(),
                                                              T(std::string(w.begin(), w.end())).c_str(), c.check));
        EXPECT_EQ(T(c.relative), TString(relative));
        EXPECT_EQ(T(c.folder), TString(folder));
    }

    // The folders are tried in turn until the file exists: Q:/gone/ and Q:/a/ have no plan.dgn,
    // Q:/proj/sub/ has.
    define(L"QMTEST_SEARCH", L"Q:/gone/;Q:/a/;Q:/proj/sub/");
    TChar full[MAXFILELENGTH] = {}, folder[256] = {};
    EXPECT_EQ(0, qxFile_resolveRelativePathByVariable(full, folder, T("plan.dgn").c_str(), T("QMTEST_SEARCH").c_str()));
    EXPECT_EQ(T("Q:/proj/sub/plan.dgn"), TString(full));
    EXPECT_EQ(T("Q:/proj/sub/"), TString(folder));
    // The folder output may be null, and the ".." is worked out of the path that comes back.
    EXPECT_EQ(0, qxFile_resolveRelativePathByVariable(full, nullptr, T("../b/z.dat").c_str(), T("QMTEST_SEARCH").c_str()));
    EXPECT_EQ(T("Q:/b/z.dat"), TString(full));
    // No match in a defined variable and a variable that is not defined give the same status.
    EXPECT_EQ(32768, qxFile_resolveRelativePathByVariable(full, folder, T("none.dgn").c_str(), T("QMTEST_SEARCH").c_str()));
    EXPECT_EQ(32768, qxFile_resolveRelativePathByVariable(full, folder, T("plan.dgn").c_str(), T("QMTEST_UNDEFINED").c_str()));
}

// Paths and folders are whole or left out: a folder of the variable cut to 255 characters is
// another folder, and a path the host cut to the output is another path.
TEST_F(Search, RelativePathsByVariableAreWholeOrRefused)
{
    const std::string d252(252, 'd');   // "Q:/" and it: a folder path of 255 characters
    std::filesystem::create_directories(dir / d252 / "sub");
    write((d252 + "/sub/plan.dgn").c_str(), "data");
    const std::string below(1023, 'p');       // the most a relative path out holds
    // The folder part is 8 characters, and 1015 more make 1023.
    const std::string full1023 = "Q:/proj/" + std::string(1015, 'p');
    // The folder output holds 256, so a folder of 255 characters is the longest usable one. Adding
    // "/sub/" makes 260, and such a folder is passed over and not cut, which lets a later, shorter
    // folder of the same variable serve with a longer relative path. The length of the full path
    // does not matter by itself: 1031 characters are accepted as long as the relative part is at
    // most 1023.
    struct Case
    {
        const char* what;
        std::string value;   // the variable's value; empty: undefined
        std::string full;
        bool        check;
        int         status;
        std::string relative, folder;
    } cases[] = {
        {"folder of 255", "Q:/" + d252, "Q:/" + d252 + "/sub/plan.dgn", true, 0, "sub/plan.dgn", "Q:/" + d252},
        {"folder of 260", "Q:/" + d252 + "/sub/", "Q:/" + d252 + "/sub/plan.dgn", false, 32768, "", ""},
        {"the long folder left out, the next taken", "Q:/" + d252 + "/sub/;Q:/" + d252,
         "Q:/" + d252 + "/sub/plan.dgn", false, 0, "sub/plan.dgn", "Q:/" + d252},
        {"relative of 1023", "Q:/proj/", "Q:/proj/" + below, false, 0, below, "Q:/proj/"},
        {"relative of 1024", "Q:/proj/", "Q:/proj/" + below + "p", false, 32768, "", ""},
        {"full path of 1100 outside", "Q:/proj/", "Q:/a/" + std::string(1095, 'f'), false, 32768, "", ""},
        {"undefined, full path of 1023 kept", "", full1023, true, 32768, full1023, ""},
        {"undefined, full path of 1024 not cut", "", full1023 + "p", true, 32768, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Without this a row with an empty value would still see the definition of the row before
        // it.
        hostTesting::resetCfgVars();
        if (!c.value.empty())
            define(L"QMTEST_LONG", std::wstring(c.value.begin(), c.value.end()).c_str());
        TChar relative[MAXFILELENGTH], folder[256];
        // Filled with text and no terminator, so an empty relative path can come just from the
        // call writing one. The folder starts empty, so its check shows that nothing was put
        // there.
        std::fill(std::begin(relative), std::end(relative), TChar('x'));
        std::fill(std::begin(folder), std::end(folder), TChar(0));
        EXPECT_EQ(c.status,
                  qxFile_findRelativePathByVariable(relative, folder, T(c.full).c_str(), T("QMTEST_LONG").c_str(), c.check));
        EXPECT_EQ(T(c.relative), TString(relative));
        EXPECT_EQ(T(c.folder), TString(folder));
    }

    // resolving "../b/z.dat" against the folder's first 255 characters found Q:/b/z.dat
    struct Resolve
    {
        std::string value;
        int         status;
        std::string full, folder;
    } resolves[] = {
        {"Q:/" + d252, 0, "Q:/b/z.dat", "Q:/" + d252},
        {"Q:/" + d252 + "/sub", 32768, "", ""},
    };
    for (const Resolve& r : resolves)
    {
        SCOPED_TRACE(r.value.size());
        // Each row starts with no variables, so the folder of the row before it cannot take part
        // in the search.
        hostTesting::resetCfgVars();
        define(L"QMTEST_LONG", std::wstring(r.value.begin(), r.value.end()).c_str());
        TChar full[MAXFILELENGTH] = {}, folder[256] = {};
        EXPECT_EQ(r.status, qxFile_resolveRelativePathByVariable(full, folder, T("../b/z.dat").c_str(), T("QMTEST_LONG").c_str()));
        EXPECT_EQ(T(r.full), TString(full));
        EXPECT_EQ(T(r.folder), TString(folder));
    }
}

// A resolved path is whole or refused: the host cut it to the caller's size and the cut path
// came back with status 0.
TEST_F(Search, AResolvedPathLongerThanItsBufferIsRefused)
{
    // The size is passed by the caller here, so a small one tests the limit without long paths.
    // With the 5 characters of Q:/a/, a name of 58 gives 63 and fits beside the terminator; 59
    // gives 64 and does not.
    const int size = 64;
    struct Case
    {
        std::string relative;
        int         status;
    } cases[] = {
        {std::string(size - 1 - 5, 'r'), 0},   // "Q:/a/" and the name: 63 characters
        {std::string(size - 5, 'r'), 32768},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.relative.size());
        // Eight elements more than the size the call is told, so that a small overrun stays inside
        // the array.
        TChar out[size + 8];
        qxTChar_strcpy(out, TEXT("before"));
        // No file of this name is made, yet the first row succeeds: the path is resolved as text,
        // without a look for the file.
        EXPECT_EQ(c.status, qxFile_resolveRelativePath(out, size, T(c.relative).c_str(), T("Q:/a/").c_str()));
        EXPECT_EQ(c.status == 0 ? T("Q:/a/" + c.relative) : TString(), TString(out));
    }
}

TEST_F(Search, ShortenedPathsFoundAgain)
{
    // The real path of the temporary folder, for the rows that reach the files without the Q:
    // drive.
    std::string root = dir.string();
    // The dots stand for folders or for part of a name. When two files fit, as plan.dgn does in
    // proj and in proj/sub, the one nearer the start is taken. In pl....dgn the first three dots
    // are the gap and the fourth belongs to the extension. In pr.../z the gap covers the end of
    // proj and the folders x and y below it.
    struct Case
    {
        std::string shortened;
        int status;
        std::string found;
    } cases[] = {
        {"Q:/.../plan.dgn", 0, "Q:/proj/plan.dgn"},
        {"Q:\\proj\\...\\plan.dgn", 0, "Q:/proj/sub/plan.dgn"},
        {"Q:/proj/sub/pl....dgn", 0, "Q:/proj/sub/plan.dgn"},   // an elided name takes the file's
        {"Q:/.../PLAN.dgn", 32768, ""},                          // a given name must match exactly
        {"Q:/.../plan.dwg", 32768, ""},
        {".../plan.dgn", 32768, ""},                             // not rooted
        {root + "/.../plan.dgn", 0, root + "/proj/plan.dgn"},     // an absolute path is rooted
        {"/" + root + "/.../plan.dgn", 0, "/" + root + "/proj/plan.dgn"},   // a network path whose share exists
        {"//qm-no-such-server/share/.../plan.dgn", 32768, ""},
        // "..." standing for several folders, or for the end of one and more below it
        {"Q:/.../road.dgn", 0, "Q:/proj/sub/deep/road.dgn"},
        {"Q:/proj/.../deep/road.dgn", 0, "Q:/proj/sub/deep/road.dgn"},
        {"Q:/pr.../z/long name.dgn", 0, "Q:/proj/x/y/z/long name.dgn"},
        {"Q:/.../ROAD.dgn", 32768, ""},
        {"Q:/proj/.../other/road.dgn", 32768, ""},
    };
    // Made for this test alone, so that the folder counts in the other tests stay as they are.
    // They must be on disk before the loop, since the last rows search for them.
    std::filesystem::create_directories(dir / "proj/sub/deep");
    std::filesystem::create_directories(dir / "proj/x/y/z");
    write("proj/sub/deep/road.dgn", "data");
    write("proj/x/y/z/long name.dgn", "data");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shortened);
        TChar path[MAXFILELENGTH];
        qxTChar_strcpy(path, T(c.shortened).c_str());
        // Input and output are the same buffer, so a failed search has to leave the shortened text
        // as it was; the next check compares it with that text.
        EXPECT_EQ(c.status, qxFile_findByCompactedPath(path, path));
        EXPECT_EQ(T(c.status == 0 ? c.found : c.shortened), TString(path));
    }
    EXPECT_EQ(32768, qxFile_findByCompactedPath(nullptr, T("Q:/.../plan.dgn").c_str()));
}

TEST_F(Search, ExistenceAndFolders)
{
    define(L"QMTEST_ROOT", L"Q:/a/");
    // A pattern counts as a file when something matches it, and a variable in the path is expanded
    // first. Empty text is neither file nor folder.
    struct Case
    {
        const char* path;
        bool file, folder;
    } cases[] = {
        {"Q:/a/x.txt", true, false},
        {"Q:\\a\\x.txt", true, false},
        {"Q:/a", false, true},
        {"Q:/a/", false, true},
        {"Q:/a/*.txt", true, false},
        {"$(QMTEST_ROOT)x.txt", true, false},
        {"Q:/a/none.txt", false, false},
        {"", false, false},
        {"Q:/", false, true},      // drive roots: the finder lists what is in them, never them
        {"Q:\\", false, true},
        {"C:\\", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // The three forms of the existence test take the same text in different character types
        // and must agree on it.
        EXPECT_EQ(c.file, qxFile_exists(T(c.path).c_str()));
        EXPECT_EQ(c.folder, qxFile_dirExists(T(c.path).c_str()));
        EXPECT_EQ(c.file, qxFile_existsA(c.path));
        std::wstring w(c.path, c.path + std::strlen(c.path));
        EXPECT_EQ(c.file, qxFile_existsW(w.c_str()));
    }
    EXPECT_FALSE(qxFile_exists(nullptr));
    EXPECT_FALSE(qxFile_dirExists(nullptr));

    // The second argument says whether missing folders may be made. With false the call just
    // reports, and the next lines check that its refusal of Q:/new/deep/ made nothing.
    EXPECT_EQ(0, qxFile_ensurePathExists(T("Q:/a/").c_str(), false));
    EXPECT_EQ(32768, qxFile_ensurePathExists(T("Q:/new/deep/").c_str(), false));
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
    EXPECT_EQ(0, qxFile_ensurePathExists(T("Q:\\new\\deep\\").c_str(), true));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "new/deep"));
    EXPECT_EQ(0, qxFile_ensurePathExists(T("Q:/").c_str(), false));

    // The count goes one level down and leaves files out. It relies on the folder new made a few
    // lines above, so moving these lines up would change the 4 to 3.
    EXPECT_EQ(4, qxFile_countSubDirs(T("Q:/").c_str()));   // a, b, new, proj
    EXPECT_EQ(1, qxFile_countSubDirs(T("Q:/proj").c_str()));
    EXPECT_EQ(0, qxFile_countSubDirs(T("Q:/a/").c_str()));
    EXPECT_EQ(0, qxFile_countSubDirs(nullptr));

    findfileinfo info = {};
    // Replaces the four bytes from the set-up with 12, so the size checked below must come from
    // this file as it is now on disk.
    write("b/z.dat", "twelve bytes");
    // The ${...} form of a variable is expanded too, and the ".." after it leads from Q:/a/ to
    // Q:/b/z.dat. With a null record the call serves as a plain test of existence.
    EXPECT_TRUE(qxFile_getInfo(T("${QMTEST_ROOT}../b/z.dat").c_str(), &info));
    EXPECT_EQ(12u, info.size);
    EXPECT_EQ(0u, info.attributes & FILEATTR_DIRECTORY);
    EXPECT_TRUE(qxFile_getInfo(T("Q:/b/z.dat").c_str(), nullptr));
    EXPECT_FALSE(qxFile_getInfo(T("Q:/b/none").c_str(), &info));

    // Both missing folders are made on the way to the file. That cannot work for empty text, or
    // where a file such as z.dat stands in place of a folder; the result is then null.
    FILE* made = qxFile_openCreate(T("Q:/out/deeper/new.txt").c_str(), T("w").c_str());
    ASSERT_NE(nullptr, made);
    qxFile_fclose(made);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "out/deeper/new.txt"));
    EXPECT_EQ(nullptr, qxFile_openCreate(T("").c_str(), T("w").c_str()));
    EXPECT_EQ(nullptr, qxFile_openCreate(T("Q:/b/z.dat/sub/x.txt").c_str(), T("w").c_str()));   // a file in the way
}

TEST_F(Search, FileListsFromListTexts)
{
    // Holds a blank after a semicolon, a member that matches nothing, an empty member and a path
    // with backslashes. None of these may fail the list or add a member, so three files remain,
    // with their folders written with '/'.
    const char* text = "Q:/a/*.txt; Q:/missing/*.txt;;Q:\\b\\z.dat";
    struct Case
    {
        bool keepDirectory, keepExtension;
        Names members;
    } cases[] = {
        {false, false, {"x", "y", "z"}},
        {false, true, {"x.txt", "y.txt", "z.dat"}},
        {true, true, {"Q:/a/x.txt", "Q:/a/y.txt", "Q:/b/z.dat"}},
        {true, false, {"Q:/a/x", "Q:/a/y", "Q:/b/z"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.members[0]);
        StringListP list = nullptr;
        // Returns the number of members. The next lines use the list, so a wrong count ends the
        // test here.
        ASSERT_EQ(3, qxFileList_fromStringExt(&list, T(text).c_str(), 0, c.keepDirectory, c.keepExtension));
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(6, mdlStringList_numInfoFields(list));
        Names members;
        for (long i = 0; i < mdlStringList_size(list); i++)
        {
            // Points to text reached through the list, so it is copied into members before the
            // list is destroyed.
            MSWChar* member = nullptr;
            mdlStringList_getMember(&member, nullptr, list, i);
            members.emplace_back(member, member + std::wcslen(member));
        }
        EXPECT_EQ(c.members, members);
        mdlStringList_destroy(list);
    }

    // A marker that is not null and must not be read: it shows that a search with no match sets
    // the caller's pointer to null itself. No match gives 0, while empty text or no place for the
    // list gives -1.
    StringListP list = reinterpret_cast<StringListP>(1);
    EXPECT_EQ(0, qxFileList_fromStringExt(&list, T("Q:/missing/*").c_str(), 0, true, true));
    EXPECT_EQ(nullptr, list);
    EXPECT_EQ(-1, qxFileList_fromStringExt(&list, T("").c_str(), 0, true, true));
    EXPECT_EQ(-1, qxFileList_fromStringExt(nullptr, T("Q:/a/*").c_str(), 0, true, true));

    // a folder search lists sub-folders by name, never "." or ".."
    ASSERT_EQ(1, qxFileList_fromStringExt(&list, T("Q:/proj/*").c_str(), QXFILE_FIND_FOLDERS, false, false));
    // The file plan.dgn lies in the same folder and is not listed, so the one member has to be the
    // sub-folder.
    MSWChar* member = nullptr;
    mdlStringList_getMember(&member, nullptr, list, 0);
    EXPECT_STREQ(L"sub", member);
    mdlStringList_destroy(list);
}
