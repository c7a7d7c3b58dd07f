// File names, searches, copies and relative paths.
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mdlFile.h"
#include "mdlHeap.h"
#include "mdlSystem.h"
#include "common/tempFolder.h"

namespace fs = std::filesystem;

namespace {

// Owns one temporary folder for a test and hands out paths inside it. Members are initialised in
// the order they are declared, so temp must stay above path, which reads its location from temp.
struct TempDir
{
    qmtest::TempFolder temp;
    fs::path           path = temp.path();
    // Joins a relative name to the folder and widens it for the mdlFile calls. An absolute rel
    // would replace the folder instead of extending it, because that is how path's / operator
    // works.
    std::wstring w(const std::string& rel = "") const { return hostTesting::fromUtf8((path / rel).string()); }
    // Creates the parent folders first, since an ofstream does not create them and would fail
    // without a word. The stream is a temporary, so the content is flushed and the file closed
    // before the function returns. The default content makes a file of one byte.
    void file(const std::string& rel, const std::string& content = "x") const
    {
        fs::create_directories((path / rel).parent_path());
        std::ofstream(path / rel) << content;
    }
};

TEST(FileNames, ParseAndBuildRoundTrip)
{
    // The first column is the input, the next four are its expected parts, and the last is what
    // the parts build again. Only the last dot splits off an extension, so "archive.tar.gz" gives
    // "archive.tar" and "gz", and a dot in a folder name, as in "/a.b/c", gives none. Backslashes
    // come back as forward slashes, which is why rebuilt can differ from path.
    struct Case { const wchar_t* path; const wchar_t* dev; const wchar_t* dir; const wchar_t* name; const wchar_t* ext; const wchar_t* rebuilt; } cases[] = {
        {L"dir/sub/name.ext", L"", L"dir/sub/", L"name", L"ext", L"dir/sub/name.ext"},
        {L"C:\\dir\\name.ext", L"C:", L"/dir/", L"name", L"ext", L"C:/dir/name.ext"},
        {L"C:name.ext", L"C:", L"", L"name", L"ext", L"C:name.ext"},
        {L"/a.b/c", L"", L"/a.b/", L"c", L"", L"/a.b/c"},
        {L"archive.tar.gz", L"", L"", L"archive.tar", L"gz", L"archive.tar.gz"},
        {L"\\\\server\\share\\f.dgn", L"", L"//server/share/", L"f", L"dgn", L"//server/share/f.dgn"},
        {L"folder/", L"", L"folder/", L"", L"", L"folder/"},
    };
    for (const Case& c : cases)
    {
        MSWChar dev[MAXDEVICELENGTH], dir[MAXDIRLENGTH], name[MAXNAMELENGTH], ext[MAXEXTENSIONLENGTH], out[MAXFILELENGTH];
        mdlFile_parseName(c.path, dev, dir, name, ext);
        SCOPED_TRACE(hostTesting::toUtf8(c.path));
        EXPECT_STREQ(c.dev, dev);
        EXPECT_STREQ(c.dir, dir);
        EXPECT_STREQ(c.name, name);
        EXPECT_STREQ(c.ext, ext);
        // Builds from the parts just parsed, whose extension has lost its dot. The dot must come
        // back for "name" and "ext", but none may be added for "folder/", where both are empty.
        mdlFile_buildName(out, dev, dir, name, ext);
        EXPECT_STREQ(c.rebuilt, out);
    }
    MSWChar out[MAXFILELENGTH];
    mdlFile_buildName(out, L"D", L"data", L"plan", L".dgn");   // device colon and separator added once
    EXPECT_STREQ(L"D:data/plan.dgn", out);
    mdlFile_parseName(L"a/b.c", nullptr, nullptr, out, nullptr);  // outputs may be null
    EXPECT_STREQ(L"b", out);
}

TEST(FileNames, UnquoteRemovesEveryLevel)
{
    // Quotes go in pairs while both ends carry one, so two levels around a b are removed in one
    // call. A lone quote has no partner and stays, a pair with nothing inside leaves an empty
    // string and still counts as removed, and a"b" stays because it does not start with a quote.
    struct Case { const wchar_t* in; const wchar_t* out; bool removed; } cases[] = {
        {L"\"\"a b\"\"", L"a b", true}, {L"\"x\"", L"x", true}, {L"\"", L"\"", false},
        {L"\"\"", L"", true}, {L"a\"b\"", L"a\"b\"", false},
    };
    for (const Case& c : cases)
    {
        // The call edits its argument in place, so the literal has to be copied into a writable
        // buffer first.
        MSWChar buf[32];
        wcscpy(buf, c.in);
        EXPECT_EQ(c.removed, mdlFile_unquoteString(buf));
        EXPECT_STREQ(c.out, buf);
    }
}

TEST(FileSearch, FindFilesMatchesPatternsAndFillsRecords)
{
    TempDir t;
    t.file("plans/A1.dgn", "12345");
    t.file("plans/b2.DGN");
    t.file("plans/notes.txt");
    t.file("plans/README");
    fs::create_directories(t.path / "plans/sub.dgn");

    findfileinfo* list = nullptr;
    int count = 0;
    ASSERT_EQ(SUCCESS, mdlFile_findFiles(&list, &count, (t.w("plans") + L"\\*.dgn").c_str(), FF_FILES));
    ASSERT_EQ(2, count);   // case ignored; the folder sub.dgn is not a file
    EXPECT_STREQ(L"A1.dgn", list[0].name);
    EXPECT_STREQ(L"b2.DGN", list[1].name);
    // The content "12345" was written without a line end, hence five bytes.
    EXPECT_EQ(5u, list[0].size);
    EXPECT_EQ(0u, list[0].attributes & FILEATTR_DIRECTORY);
    // The date is packed: the upper 16 bits are compared with a year, and the next line takes bits
    // 8 to 15 as a number that starts at 1.
    EXPECT_GE(list[0].date >> 16, 2020u);
    EXPECT_GE((list[0].date >> 8) & 0xFF, 1u);
    // The records belong to the caller and are freed before list is used for the next search.
    dlmSystem_mdlFree(list);

    // A null list asks for the count alone, so there is nothing to free here. The four are A1.dgn,
    // b2.DGN, notes.txt and README; the folder sub.dgn is left out by FF_FILES.
    ASSERT_EQ(SUCCESS, mdlFile_findFiles(nullptr, &count, (t.w("plans") + L"/*.*").c_str(), FF_FILES));
    EXPECT_EQ(4, count);   // "*.*" includes README

    ASSERT_EQ(SUCCESS, mdlFile_findFiles(&list, &count, (t.w("plans") + L"/*").c_str(), FF_FOLDERS));
    ASSERT_EQ(3, count);   // ".", ".." and sub.dgn
    EXPECT_STREQ(L"sub.dgn", list[2].name);
    EXPECT_EQ(FILEATTR_DIRECTORY, list[2].attributes & FILEATTR_DIRECTORY);
    dlmSystem_mdlFree(list);

    ASSERT_EQ(SUCCESS, mdlFile_findFiles(&list, &count, t.w("plans").c_str(), FF_FOLDERS));
    EXPECT_EQ(1, count);   // a folder named without a wildcard finds itself
    dlmSystem_mdlFree(list);

    // list still holds the address freed above and count is still 1, so the null and the 0 checked
    // below must have been set by the failing call.
    EXPECT_EQ(MDLERR_NOSUCHFILE, mdlFile_findFiles(&list, &count, (t.w("plans") + L"/*.xyz").c_str(), FF_FILES));
    EXPECT_EQ(nullptr, list);
    EXPECT_EQ(0, count);
}

TEST(FileSearch, FindAlongPathListOrVariable)
{
    TempDir t;
    t.file("one/other.cfg");
    t.file("two/target.cfg");
    // The second folder is in quotes, which must be dropped before the name is joined to it. The
    // first folder lacks target.cfg, so the search has to go on past it.
    std::wstring list = t.w("one") + L";\"" + t.w("two") + L"\"";
    WString found;
    ASSERT_EQ(SUCCESS, mdlFile_find(&found, L"target", list.c_str(), L"cfg"));
    EXPECT_EQ(t.w("two") + L"/target.cfg", std::wstring(found));

    // The third argument of mdlFile_find may be the list itself or the name of a variable that
    // holds it. Here the name already has its extension, so none is passed.
    hostTesting::defineCfgVar(L"QM_SEARCH", list.c_str(), 6);
    ASSERT_EQ(SUCCESS, mdlFile_find(&found, L"target.cfg", L"QM_SEARCH", nullptr));
    EXPECT_EQ(t.w("two") + L"/target.cfg", std::wstring(found));
    EXPECT_EQ(MDLERR_NOSUCHFILE, mdlFile_find(&found, L"target", L"QM_SEARCH", L"txt"));
    // a name with a folder is looked up as given
    EXPECT_EQ(SUCCESS, mdlFile_find(&found, (t.w("one") + L"\\other").c_str(), nullptr, L"cfg"));
    // The variable lives outside this test's own objects, so it is removed here to keep it from
    // later tests.
    hostTesting::resetCfgVars();
}

TEST(FileSearch, NamesTheExactSpellingMissesAreFoundWithoutCase)
{
    TempDir t;
    t.file("Lib/Doors.cel");
    t.file("Lib/windows.CEL");
    fs::create_directories(t.path / "Lib/sub");
    // An empty found means that the search must fail, and an empty list is passed as a null
    // pointer. The expected paths carry the spelling on disk, not the one asked for. In the third
    // row the folder itself is misspelled as "lib", so folders are matched without case too. The
    // extension works with or without its dot.
    struct { std::wstring name, list; const wchar_t* ext; std::wstring found; } finds[] = {
        {L"Doors", t.w("Lib"), L".CEL", t.w("Lib") + L"/Doors.cel"},
        {L"WINDOWS.cel", t.w("Lib"), nullptr, t.w("Lib") + L"/windows.CEL"},
        {t.w("lib") + L"/doors", L"", L"cel", t.w("Lib") + L"/Doors.cel"},
        {L"gates", t.w("Lib"), L".CEL", L""},
    };
    for (auto& c : finds)
    {
        WString found;
        EXPECT_EQ(c.found.empty() ? MDLERR_NOSUCHFILE : SUCCESS, mdlFile_find(&found, c.name.c_str(), c.list.empty() ? nullptr : c.list.c_str(), c.ext))
            << hostTesting::toUtf8(c.name);
        if (!c.found.empty())
        {
            EXPECT_EQ(c.found, std::wstring(found)) << hostTesting::toUtf8(c.name);
        }
    }
    // An empty names stands for a search that must end with MDLERR_NOSUCHFILE.
    struct { std::wstring pattern; int flags; std::vector<std::wstring> names; } lists[] = {
        {t.w("Lib") + L"/sub.*", FF_FOLDERS, {L"sub"}},           // "name.*" finds a name without a dot
        {t.w("lib") + L"/*.cel", FF_FILES, {L"Doors.cel", L"windows.CEL"}},
        {t.w("LIB") + L"/DOORS.CEL", FF_FILES, {L"Doors.cel"}},
        {t.w("lib") + L"/nothing.*", FF_FILES, {}},
    };
    for (auto& c : lists)
    {
        findfileinfo* list = nullptr;
        int count = 0;
        StatusInt st = mdlFile_findFiles(&list, &count, c.pattern.c_str(), c.flags);
        EXPECT_EQ(c.names.empty() ? MDLERR_NOSUCHFILE : SUCCESS, st) << hostTesting::toUtf8(c.pattern);
        std::vector<std::wstring> names;
        // After a failed search count is 0, so names stays empty and equals the expected empty
        // list.
        for (int i = 0; i < count; ++i)
            names.push_back(list[i].name);
        EXPECT_EQ(c.names, names) << hostTesting::toUtf8(c.pattern);
        dlmSystem_mdlFree(list);
    }
}

TEST(FileSearch, FileListAttributesCopyAndRelativePaths)
{
    TempDir t;
    t.file("d/a.dgn");
    t.file("d/b.dgn");
    t.file("d/c.txt", "copy me");

    StringListP list = nullptr;
    // The wildcard gives a.dgn and b.dgn, the blank after the semicolon is skipped, and the
    // missing file is dropped without an error, which leaves three members.
    std::wstring text = t.w("d") + L"/*.dgn; " + t.w("d/c.txt") + L";" + t.w("d/missing.txt");
    EXPECT_EQ(3, mdlFileList_fromString(&list, text.c_str()));
    ASSERT_NE(nullptr, list);
    MSWChar* m = nullptr;
    // Index 2 is the third member: entries keep the order of the text, so c.txt follows the two
    // wildcard matches.
    mdlStringList_getMember(&m, nullptr, list, 2);
    EXPECT_EQ(t.w("d/c.txt"), std::wstring(m));
    mdlStringList_destroy(list);
    // a folder, with or without its separator, stands for its files
    for (const std::wstring& folder : {t.w("d"), t.w("d") + L"/"})
    {
        EXPECT_EQ(3, mdlFileList_fromString(&list, folder.c_str()));
        mdlStringList_destroy(list);
    }
    // list still points at the list destroyed in the loop, so the null below shows that the call
    // resets it when nothing matches.
    EXPECT_EQ(0, mdlFileList_fromString(&list, L"/nowhere/*.dgn"));
    EXPECT_EQ(nullptr, list);

    UInt32 attr = 0;
    EXPECT_EQ(SUCCESS, mdlFile_getFileAttributes(t.w("d").c_str(), &attr));
    EXPECT_EQ(FILEATTR_DIRECTORY, attr & FILEATTR_DIRECTORY);
    EXPECT_EQ(MDLERR_NOSUCHFILE, mdlFile_getFileAttributes(t.w("nothing").c_str(), &attr));

    // The target comes first and the source second, here and in the failing copy below.
    EXPECT_EQ(SUCCESS, mdlFile_copy(t.w("d/copy.txt").c_str(), t.w("d/c.txt").c_str()));
    std::ifstream in(t.path / "d/copy.txt");
    std::string s;
    std::getline(in, s);
    EXPECT_EQ("copy me", s);
    EXPECT_EQ(MDLERR_NOSUCHFILE, mdlFile_copy(t.w("d/x").c_str(), t.w("d/none").c_str()));

    MSWChar out[MAXFILELENGTH];
    // The file name a.dgn is dropped from the base, ".." then climbs from plans to proj, and
    // refs/r.dgn is added.
    mdlFile_resolveRelativePath(out, MAXFILELENGTH, L"..\\refs\\r.dgn", L"C:\\proj\\plans\\a.dgn");
    EXPECT_STREQ(L"C:/proj/refs/r.dgn", out);
    // The trailing separator marks the whole base as a folder, so plans is kept.
    mdlFile_resolveRelativePath(out, MAXFILELENGTH, L"./x.dgn", L"/proj/plans/");
    EXPECT_STREQ(L"/proj/plans/x.dgn", out);
    // The base is compared without regard to case or kind of slash, but the result keeps the
    // file's own spelling, "Plans".
    mdlFile_findRelativePath(out, MAXFILELENGTH, L"C:\\Proj\\Plans\\a.dgn", L"c:/proj/");
    EXPECT_STREQ(L"Plans/a.dgn", out);
    // A file outside the base comes back whole rather than as a path with "..".
    mdlFile_findRelativePath(out, MAXFILELENGTH, L"/other/a.dgn", L"/proj/");
    EXPECT_STREQ(L"/other/a.dgn", out);
    // The size counts the terminating null, so 8 leaves room for seven characters: the slash and
    // "abcdef".
    mdlFile_resolveRelativePath(out, 8, L"abcdefghij", L"/");
    EXPECT_STREQ(L"/abcdef", out);   // cut to the output's size
}

} // namespace
