// Paths, folders, user-typed names and copy names.
#include <filesystem>
#include <set>
#include <string>
#include "streams/streamFixture.h"
#include "WString.h"
#include "mdlStringList.h"
#include "qxTChar.h"
#include "qxFile.h"
#include "qxFileList.h"

namespace {

typedef std::basic_string<TChar> TString;

// Goes through unsigned char so that a byte of 0x80 or more is not sign-extended when TChar is
// wider than char. Bytes are copied one to one and nothing is decoded, so non-ASCII text has to be
// built another way, as accented does below.
TString T(const char* text)
{
    TString out;
    for (; *text; text++)
        out += static_cast<TChar>(static_cast<unsigned char>(*text));
    return out;
}

struct Parts
{
    TChar device[MAXDEVICELENGTH], directory[MAXDIRLENGTH], name[MAXNAMELENGTH], extension[MAXEXTENSIONLENGTH];
};

// Drops the status of the split, so a refused path shows to callers just as empty parts.
Parts parse(const TString& path)
{
    // Left uninitialised: a test that expects an empty part after a refusal relies on the split
    // having written a terminator there.
    Parts p;
    qxFile_parseName(path.c_str(), p.device, p.directory, p.name, p.extension);
    return p;
}

TEST(FilePaths, ParseNameQuotesAndLongLists)
{
    Parts plain = parse(T("C:\\a\\b.dgn"));
    EXPECT_EQ(T("C:"), plain.device);
    EXPECT_EQ(T("b"), TString(plain.name));
    EXPECT_EQ(T("dgn"), TString(plain.extension));

    // One pair of quotes around the whole path must not end up in the device or the extension, so
    // the parts have to equal those of the unquoted path.
    Parts quoted = parse(T("\"C:\\a\\b.dgn\""));
    EXPECT_EQ(TString(plain.device), quoted.device);
    EXPECT_EQ(TString(plain.directory), quoted.directory);
    EXPECT_EQ(TString(plain.name), quoted.name);
    EXPECT_EQ(TString(plain.extension), quoted.extension);

    // The first member with its semicolon is 11 characters, and 289 more make 300. The length of
    // the whole list must not count against the limits, because the split reads just the member
    // before the semicolon.
    TString list = T("C:\\a\\b.dgn;") + TString(289, TChar('x'));
    ASSERT_EQ(300u, list.size());
    Parts first = parse(list);
    EXPECT_EQ(T("b"), TString(first.name));
    EXPECT_EQ(TString(plain.directory), first.directory);

    // Here the 300 characters are a single path with a 297-character name. The short device "C:"
    // would fit by itself, yet it must come back empty too, because one part that does not fit
    // refuses the whole split.
    Parts none = parse(T("C:\\") + TString(297, TChar('y')));
    EXPECT_EQ(T(""), TString(none.device));
    EXPECT_EQ(T(""), TString(none.name));
}

// A name outside ASCII takes two bytes a character in the 8-bit form: each part arrives
// whole or the split fails with every part empty, never cut into another file's name.
TEST(FilePaths, ParsedPartsAreWholeOrRefused)
{
    // Gives a name of count accented letters in the build's own text form: count units when TChar
    // is wide, twice as many bytes otherwise. The size of the result, not count, therefore decides
    // whether the name fits.
    auto accented = [](size_t count) {
#if QX_WIDE_TEXT
        return TString(count, TChar(0xE9));
#else
        TString out;
        for (size_t i = 0; i < count; ++i)
            out += "\xC3\xA9";
        return out;
#endif
    };
    for (size_t count : {size_t(100), size_t(127), size_t(128), size_t(200)})
    {
        SCOPED_TRACE(count);
        const TString name = accented(count);
        // Strictly less, since the buffer also holds the terminator.
        const bool fits = name.size() < MAXNAMELENGTH;
        Parts p;
        const int status =
            qxFile_parseName((T("C:\\plans\\") + name + T(".dgn")).c_str(), p.device, p.directory, p.name, p.extension);
        EXPECT_EQ(fits ? 0 : 32768, status);
        EXPECT_EQ(fits ? name : T(""), TString(p.name));
        EXPECT_EQ(fits ? T("dgn") : T(""), TString(p.extension));
        EXPECT_EQ(fits ? T("C:") : T(""), TString(p.device));

        // The 8-bit entry point takes UTF-8 in both builds, so its limit is tested apart from the
        // one above. 127 letters are 254 bytes and fit in 256 with the terminator; 128 letters are
        // 256 bytes and are refused.
        std::string utf8;
        for (size_t i = 0; i < count; ++i)
            utf8 += "\xC3\xA9";
        const bool fitsA = utf8.size() < 256;
        char nameA[256], extensionA[256];
        // The device and directory are not asked for, which null pointers allow; the two parts
        // that are asked for must still be set on success and emptied on refusal.
        EXPECT_EQ(fitsA ? 0 : 32768, qxFile_parseNameA(("/plans/" + utf8 + ".dgn").c_str(), nullptr, nullptr, nameA,
                                                        extensionA));
        EXPECT_EQ(fitsA ? utf8 : "", std::string(nameA));
        EXPECT_EQ(fitsA ? "dgn" : "", std::string(extensionA));
    }
}

TEST(FilePaths, BuildNameDropsQuotesAroundTheFolder)
{
    TChar out[MAXFILELENGTH];
    // The quotes on both sides of the folder go, its backslashes become '/', and the dot before
    // the extension is added. The parts C:, ""\data\"", plan and dgn give C:/data/plan.dgn.
    ASSERT_EQ(0, qxFile_buildName(out, T("C:").c_str(), T("\"\"\\data\\\"\"").c_str(), T("plan").c_str(), T("dgn").c_str()));
    EXPECT_EQ(T("C:/data/plan.dgn"), TString(out));
    char outA[256];
    ASSERT_EQ(0, qxFile_buildNameA(outA, nullptr, "/data/", "plan", "dgn"));
    EXPECT_STREQ("/data/plan.dgn", outA);
}

// A joined path is whole or refused: the host cut it at its buffer, and the cut path named
// another file with status 0.
TEST(FilePaths, BuiltNamesFitWholeOrAreRefused)
{
    const std::string folder = "/" + std::string(900, 'd') + "/";   // 902 characters
    // The name length in each row brings the total to 1023, the most a 1024-character buffer holds
    // with its terminator, or to one more. Without a device it is 902 + 117 + 4 = 1023. With
    // device "C" the folder loses its last '/', so 2 + 901 + 1 = 904, and 904 + 115 + 4 = 1023.
    // The extension is given with and without its dot, and both count as 4.
    struct Case
    {
        const char* device;
        std::string directory, name;
        const char* extension;
        bool        fits;
    } cases[] = {
        {nullptr, folder, std::string(1023 - 902 - 4, 'n'), "dgn", true},    // 1023
        {nullptr, folder, std::string(1024 - 902 - 4, 'n'), "dgn", false},
        {"C", folder.substr(0, 901), std::string(1023 - 904 - 4, 'n'), ".dgn", true},   // ':' and '/' added
        {"C", folder.substr(0, 901), std::string(1024 - 904 - 4, 'n'), ".dgn", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name.size());
        TChar out[MAXFILELENGTH];
        // Filled beforehand so that an empty result after a refusal proves the call cleared the
        // buffer and did not merely leave it alone.
        qxTChar_strcpy(out, T("before").c_str());
        EXPECT_EQ(c.fits ? 0 : 32768, qxFile_buildName(out, c.device ? T(c.device).c_str() : nullptr,
                                                       T(c.directory.c_str()).c_str(), T(c.name.c_str()).c_str(),
                                                       T(c.extension).c_str()));
        const TString got = out;
        EXPECT_EQ(c.fits ? 1023u : 0u, got.size());
        // The text after the last '/' is compared over the length of the name, which shows that
        // the name was not shortened to make room for the extension.
        if (c.fits)
            EXPECT_EQ(T(c.name.c_str()), got.substr(got.rfind(TChar('/')) + 1, c.name.size()));
    }
    // The 8-bit form has a smaller buffer of 256: "/data/" is 6 and ".dgn" is 4, so a name of 245
    // gives 255 and fits, while 246 gives 256 and is refused.
    struct CaseA
    {
        std::string name;
        bool        fits;
    } casesA[] = {{std::string(255 - 6 - 4, 'n'), true}, {std::string(256 - 6 - 4, 'n'), false}};
    for (const CaseA& c : casesA)
    {
        char outA[256] = "before";
        EXPECT_EQ(c.fits ? 0 : 32768, qxFile_buildNameA(outA, nullptr, "/data/", c.name.c_str(), "dgn"));
        EXPECT_EQ(c.fits ? "/data/" + c.name + ".dgn" : std::string(), outA);
    }
}

TEST(FilePaths, SeparatorsAndParents)
{
    TChar path[64];
    // For this pair of functions 32768 also means there was nothing to change: a path that already
    // ends in a separator, or has none to strip, comes back as it was. Either slash counts as a
    // separator, but the one added is '/', even after backslashes.
    qxTChar_strcpy(path, T("C:\\temp").c_str());
    EXPECT_EQ(0, qxFile_ensureLastDirSeparator(path));
    EXPECT_EQ(T("C:\\temp/"), TString(path));
    qxTChar_strcpy(path, T("C:\\temp\\").c_str());
    EXPECT_EQ(32768, qxFile_ensureLastDirSeparator(path));
    EXPECT_EQ(T("C:\\temp\\"), TString(path));
    EXPECT_EQ(0, qxFile_stripLastDirSeparator(path));
    EXPECT_EQ(T("C:\\temp"), TString(path));
    EXPECT_EQ(32768, qxFile_stripLastDirSeparator(path));

    // The last argument keeps the separator at the end of the parent. A separator that ends the
    // input is passed over first, so /a/b/ gives /a and not /a/b. A bare name has no parent: the
    // status is 32768 and the output holds the name itself.
    TChar parent[64];
    EXPECT_EQ(0, qxFile_getParentDir(parent, T("C:\\a\\b\\c.txt").c_str(), false));
    EXPECT_EQ(T("C:\\a\\b"), TString(parent));
    EXPECT_EQ(0, qxFile_getParentDir(parent, T("C:\\a\\b\\c.txt").c_str(), true));
    EXPECT_EQ(T("C:\\a\\b\\"), TString(parent));
    EXPECT_EQ(0, qxFile_getParentDir(parent, T("/a/b/").c_str(), false));
    EXPECT_EQ(T("/a"), TString(parent));
    EXPECT_EQ(32768, qxFile_getParentDir(parent, T("plan.dgn").c_str(), false));
    EXPECT_EQ(T("plan.dgn"), TString(parent));

    // Either slash makes a path, but a drive colon alone does not. A lone quote character counts
    // as quoted, while an opening quote with no closing one does not.
    EXPECT_TRUE(qxFile_hasPath(T("a/b").c_str()));
    EXPECT_TRUE(qxFile_hasPath(T("a\\b").c_str()));
    EXPECT_FALSE(qxFile_hasPath(T("C:b").c_str()));
    EXPECT_TRUE(qxFile_isQuoted(T("\"").c_str()));
    EXPECT_FALSE(qxFile_isQuoted(T("\"a").c_str()));

    TChar joined[16];
    EXPECT_EQ(0, qxFile_appendPaths(joined, T("C:/a").c_str(), T("b").c_str(), true, 16));
    EXPECT_EQ(T("C:/a/b/"), TString(joined));
}

TEST(FilePaths, AppendedPathsFitWholeOrAreRefused)
{
    // "C:/a" + '/' + the second part (+ '/') in a field of 16 with the terminator
    const struct { const char* second; bool finalSeparator; const char* joined; } cases[] = {
        {"verylongna", false, "C:/a/verylongna"},  // 15 characters: fits exactly
        {"verylongnam", false, nullptr},           // one over: refused, not cut
        {"verylongn", true, "C:/a/verylongn/"},
        {"verylongna", true, nullptr},             // the final separator does not fit
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.second);
        // One element longer than the size passed on, with a terminator in the extra place, so
        // that the text can be read even if the call writes nothing. The '#' filling shows that a
        // refusal leaves the output untouched, unlike qxFile_buildName, which empties it.
        TChar joined[17];
        for (TChar& ch : joined)
            ch = TChar('#');
        joined[16] = 0;
        const TString before(joined, 16);
        EXPECT_EQ(c.joined ? 0 : 32768,
                  qxFile_appendPaths(joined, T("C:/a").c_str(), T(c.second).c_str(), c.finalSeparator, 16));
        EXPECT_EQ(c.joined ? T(c.joined) : before, TString(joined));
        // in place: the first path is the output
        TChar inPlace[16];
        // With the output also being the first input, a refusal must be decided before anything is
        // written, or C:/a would be lost.
        qxTChar_strcpy(inPlace, T("C:/a").c_str());
        EXPECT_EQ(c.joined ? 0 : 32768, qxFile_appendPaths(inPlace, inPlace, T(c.second).c_str(), c.finalSeparator, 16));
        EXPECT_EQ(T(c.joined ? c.joined : "C:/a"), TString(inPlace));
    }
}

TEST(FilePaths, NamesTypedByUsers)
{
    // A reserved word is matched as a whole name, so com1 is refused and com10 is not. Where two
    // characters are forbidden, as in a/b*, the message names the '/'.
    const struct { const char* name; bool valid; const char* message; } cases[] = {
        {"", false, "Windows file names cannot be empty."},
        {"com1", false, "Windows file names cannot match the reserved keyword: 'com1'"},
        {"report.", false, "Windows file names cannot end with a dot '.' character."},
        {"report ", false, "Windows file names cannot end with a space ' ' character."},
        {"a*b", false, "Windows file names cannot contain the character '*'."},
        {"a/b*", false, "Windows file names cannot contain the character '/'."},
        {"com10", true, "unchanged"},
        {"plan.dgn", true, "unchanged"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TChar message[128];
        // A valid name must leave the message buffer alone, which the text "unchanged" in the last
        // two rows checks.
        qxTChar_strcpy(message, T("unchanged").c_str());
        EXPECT_EQ(c.valid, qxFile_nameIsValidForWindows(T(c.name).c_str(), message, 128));
        EXPECT_EQ(T(c.message), TString(message));
    }
    // 256 characters are too many, and a caller that wants no message may pass null with a size of
    // 0.
    TString tooLong(256, TChar('n'));
    EXPECT_FALSE(qxFile_nameIsValidForWindows(tooLong.c_str(), nullptr, 0));

    // Dots are replaced as well as blanks, so a full file name would lose its extension here. An
    // overlong name is cut to 255 characters with status 0, where the path functions above refuse.
    TChar clean[300];
    EXPECT_EQ(0, qxFile_sanitiseName(clean, T("my file.1").c_str(), TChar('_')));
    EXPECT_EQ(T("my_file_1"), TString(clean));
    EXPECT_EQ(0, qxFile_sanitiseName(clean, TString(280, TChar('a')).c_str(), TChar('_')));
    EXPECT_EQ(255u, qxTChar_strlen(clean));
}

// Callback for the copy-name search: nonzero means the candidate is in use, and the search must
// try another. The void pointer carries the set, and the lookup is case-sensitive.
int isTaken(const TChar* candidate, void* taken)
{
    return static_cast<std::set<TString>*>(taken)->count(candidate) ? 1 : 0;
}

// The source name is never offered back, even when nothing is taken. A name that is already a copy
// has its number carried on, so 3 leads to 4, and a lower-case "copy of" is recognised but written
// with a capital. The last row expects two spaces before Plan, so tidying that text would break
// the test.
TEST(FilePaths, CopyNames)
{
    const struct { const char* name; std::set<std::string> taken; const char* expected; } cases[] = {
        {"Plan", {}, "Copy of Plan"},
        {"Plan", {"Copy of Plan"}, "Copy (2) of Plan"},
        {"Copy (3) of Plan", {"Copy (3) of Plan"}, "Copy (4) of Plan"},
        {"copy of Plan", {"copy of Plan"}, "Copy (2) of Plan"},
        {"Copy (7 Plan", {"Copy (7 Plan"}, "Copy (8) of  Plan"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::set<TString> taken;
        for (const auto& t : c.taken)
            taken.insert(T(t.c_str()));
        TChar out[128];
        EXPECT_EQ(0, qxFile_getUniqueCopyFileName(out, T(c.name).c_str(), isTaken, &taken));
        EXPECT_EQ(T(c.expected), TString(out));
    }
}

struct FileFolders : DriveQTest
{
};

TEST_F(FileFolders, MacroFoldersMadeAndRemoved)
{
    TString deep = T("Q:\\one\\two\\three");
    // Three missing levels are made by one call, and a repeated call on the existing folder also
    // succeeds. Removal is stricter: a folder that is already gone gives 32768.
    EXPECT_EQ(0, qxFile_VBAMakeDirectory(deep.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "one" / "two" / "three"));
    EXPECT_TRUE(qxFile_pathIsDirectory(deep.c_str()));
    EXPECT_EQ(0, qxFile_VBAMakeDirectory(deep.c_str()));

    EXPECT_EQ(0, qxFile_VBARemoveDirectory(deep.c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir / "one" / "two" / "three"));
    EXPECT_EQ(32768, qxFile_VBARemoveDirectory(deep.c_str()));

    TChar name[64];
    EXPECT_EQ(0, qxFile_getParentDirName(name, T("Q:\\one\\two\\").c_str()));
    EXPECT_EQ(T("two"), TString(name));
    // The file has to exist before the next call: for a path without a closing separator the
    // function looks at the disk, and the missing none.dgn below is refused.
    write("one/two/plan.dgn", "x");
    EXPECT_EQ(0, qxFile_getParentDirName(name, T("Q:/one/two/plan.dgn").c_str()));
    EXPECT_EQ(T("two"), TString(name));
    EXPECT_EQ(32768, qxFile_getParentDirName(name, T("Q:/one/none.dgn").c_str()));
}

TEST_F(FileFolders, MacroFoldersRefuseQuotesAndLineBreaks)
{
    // A witness for the second string below. Read as VBA, its quote would close the literal and
    // the rest would run RmDir on Q:\keep, so the folder must still stand at the end.
    std::filesystem::create_directories(dir / "keep");
    for (const char* folder : {"Q:\\a\"b", "Q:\\x\" : RmDir \"Q:\\keep", "Q:\\line\nbreak"})
    {
        SCOPED_TRACE(folder);
        EXPECT_EQ(32768, qxFile_VBAMakeDirectory(T(folder).c_str()));
        EXPECT_EQ(32768, qxFile_VBARemoveDirectory(T(folder).c_str()));
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "keep"));
    // One entry, the folder keep, shows that none of the refused names left a folder behind.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

TEST_F(FileFolders, MkdirAndFileLists)
{
    EXPECT_EQ(32768, qxFile_mkdir(nullptr));
    std::filesystem::create_directories(dir / "m");
    // The folder m exists and the two levels below it do not, so both have to be made by the one
    // call.
    EXPECT_EQ(0, qxFile_mkdir(T("Q:\\m\\n\\o").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "m" / "n" / "o"));

    write("a.dgn", "a");
    write("b.dgn", "b");
    // Empty text gives -1, which is distinct from a count. A member that matches no file is
    // skipped without failing the list, so three members give 2. The caller owns the list and
    // destroys it.
    StringListP list = nullptr;
    EXPECT_EQ(-1, qxFileList_fromString(&list, T("").c_str()));
    EXPECT_EQ(2, qxFileList_fromString(&list, T("Q:\\a.dgn;Q:/b.dgn;Q:/missing.dgn").c_str()));
    mdlStringList_destroy(list);
}

}  // namespace
