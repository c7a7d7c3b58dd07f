// Document properties of version 8 design files, the design-file test and colour tables
// of the maker library.
#include <cstring>
#include <regex>
#include "cadFixtures.h"
#include "histo.h"
#include "host/testingDgnFile.h"
#include "msapiFile.h"
#include "ovFile.h"
#include "qxFile.h"

using namespace cadtest;
using hostTesting::DocProperty;
using hostTesting::DocPropertySets;

namespace {

// Fixture of the property tests. The tests write property sets into files under the fixture's
// folder and read them back as text through getProp.
struct DocProps : CadFiles
{
    // Gives the text that histo_getV8Prop leaves in the buffer, and its return value through
    // found. A caller needs both, since an empty text can belong to a property that exists.
    std::string getProp(const fs::path& file, const char* name, int* found)
    {
        char value[HISTO_VALUE_SIZE];
        // The fill leaves no terminator in the buffer, so an empty text for a missing property
        // shows that the call itself wrote one.
        std::memset(value, 'x', sizeof value);
        *found = histo_getV8Prop(file.string().c_str(), name, value);
        return value;
    }
};

TEST_F(DocProps, V8DesignFileIsToldFromOtherFiles)
{
    saveDesignFile(dir / "site.dgn");
    // A compound file with a summary property but no drawing: the container format alone must not
    // count as a design file.
    ASSERT_TRUE(hostTesting::writeDocumentProperties((dir / "letter.doc").wstring(),
                                                     {{textProp(2, L"A letter")}, {}, {}}));
    // Here only the extension fits, so the answer has to come from the contents.
    writeText(dir / "notes.dgn", "not a drawing\n");
    struct { const char* file; int expected; } cases[] = {
        {"site.dgn", 1}, {"letter.doc", 0}, {"notes.dgn", 0}, {"missing.dgn", 0}};
    for (auto& c : cases)
        EXPECT_EQ(c.expected, ovFile_isV8Dgn((dir / c.file).string().c_str())) << c.file;
    EXPECT_EQ(0, ovFile_isV8Dgn(nullptr));
}

TEST_F(DocProps, CreatedIsLocalTimeAndNamesMatchExactly)
{
    fs::path file = dir / "site.dgn";
    saveDesignFile(file);
    DocPropertySets sets;
    // Ids 2 and 12 of the summary set are read back as "Title" and "Created", and id 15 of the
    // document summary set as "Company".
    sets.summary = {textProp(2, L"Site plan"), timeProp(12, localFiletime(2019, 3, 21, 14, 5, 33, 0))};
    sets.documentSummary = {textProp(15, L"Marsh & Co")};
    ASSERT_TRUE(hostTesting::writeDocumentProperties(file.wstring(), sets));
    ASSERT_EQ(1, ovFile_isV8Dgn(file.string().c_str())) << "the rewrite keeps the design file";

    int found = -1;
    // The time text is hour:minute:second:millisecond day/month/year without padding, so
    // 14:05:33.000 on 21 March 2019 gives "14:5:33:0 21/3/2019".
    EXPECT_EQ("14:5:33:0 21/3/2019", getProp(file, "Created", &found));
    EXPECT_EQ(1, found);
    EXPECT_EQ("Site plan", getProp(file, "Title", &found));
    EXPECT_EQ("Marsh & Co", getProp(file, "Company", &found));
    EXPECT_EQ(1, found);
    // The same name in lower case is not found, so names are compared with case.
    EXPECT_EQ("", getProp(file, "created", &found));
    EXPECT_EQ(0, found);
}

TEST_F(DocProps, TimesAreConvertedToTheLocalZone)
{
    const char* old = std::getenv("TZ");
    // The text is copied because setenv may invalidate what getenv returned; afterwards old only
    // tells whether TZ was set at all.
    std::string saved = old ? old : "";
    // In a POSIX zone text the sign is reversed: CET-1 lies one hour east of UTC. Summer time runs
    // from the last Sunday of March to the last Sunday of October, so 21 March 2019 is still
    // winter: 13:05:33 UTC reads as 14:5:33. On 3 June 2021, 12:05:09.250 UTC reads as 14:5:9:250.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    fs::path file = dir / "site.dgn";
    saveDesignFile(file);
    DocPropertySets sets;
    sets.summary = {timeProp(12, utcFiletime(2019, 3, 21, 13, 5, 33, 0)),      // winter: +1
                    timeProp(13, utcFiletime(2021, 6, 3, 12, 5, 9, 250))};     // summer: +2
    // The result is only stored here. An ASSERT would leave the test at once, and the changed zone
    // would stay set for the tests that follow.
    bool written = hostTesting::writeDocumentProperties(file.wstring(), sets);
    int found = 0;
    std::string created = getProp(file, "Created", &found);
    std::string saved13 = getProp(file, "Last Saved", &found);
    if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
    ASSERT_TRUE(written);
    EXPECT_EQ("14:5:33:0 21/3/2019", created);
    EXPECT_EQ("14:5:9:250 3/6/2021", saved13);
}

TEST_F(DocProps, TheHostsOwnPropertySetsRead)
{
    // written by the stand-in's own save, not by the fixture writer
    fs::path file = dir / "site.dgn";
    DgnFileP f = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, file.wstring().c_str(), true));
    mdlDgnFileObj_setProperty(f, DGNPROP_Author, L"J\u00f6rg");
    mdlDgnFileObj_setProperty(f, DGNPROP_Manager, L"Ada");
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
    mdlDgnFileObj_free(&f);
    int found = 0;
    // Texts come back as UTF-8: U+00F6 becomes the two bytes C3 B6.
    EXPECT_EQ("J\xc3\xb6rg", getProp(file, "Author", &found));
    EXPECT_EQ("Ada", getProp(file, "Manager", &found));
    EXPECT_EQ(1, found);
    // The test sets no creation time, so this one comes from the save and depends on the clock.
    // Only its form is checked: milliseconds of 0 and a year from 2000 to 2099.
    EXPECT_TRUE(std::regex_match(getProp(file, "Created", &found),
                                 std::regex(R"(\d+:\d+:\d+:0 \d+/\d+/20\d\d)")));
}

TEST_F(DocProps, UserDefinedPropertiesByStoredNameAndValueTexts)
{
    fs::path file = dir / "site.dgn";
    saveDesignFile(file);
    // Makes a property without a value; the caller fills in the member that suits the type through
    // u.back(). "Draft" is left as made and must read as FALSE.
    auto prop = [](uint32_t id, const wchar_t* name, uint16_t type) {
        DocProperty p;
        p.id = id, p.name = name, p.type = type;
        return p;
    };
    DocPropertySets sets;
    std::vector<DocProperty>& u = sets.userDefined;
    // Ids start at 2 because a user-defined set reserves 0 for its dictionary of names and 1 for
    // the code page.
    u.push_back(textProp(2, L"R-17", L"Project No"));
    u.push_back(prop(3, L"Sheets", VT_I2)), u.back().number = -5;
    u.push_back(prop(4, L"Area", VT_I4)), u.back().number = 70000;
    u.push_back(prop(5, L"Scale", VT_R8)), u.back().real = 2.5;
    u.push_back(prop(6, L"Ratio", VT_R4)), u.back().real = 0.25;
    u.push_back(prop(7, L"Checked", VT_BOOL)), u.back().number = 1;
    u.push_back(prop(8, L"Draft", VT_BOOL));
    u.push_back(prop(9, L"Office", VT_LPSTR)), u.back().textA = "K\xc3\xb6ln";
    u.push_back(prop(10, L"Code", VT_BSTR)), u.back().textA = "B7";
    u.push_back(prop(11, L"Stamp", VT_BLOB)), u.back().bytes = {1, 2, 3};
    u.push_back(prop(12, L"Preview", VT_CF)), u.back().bytes = {9, 9};
    u.push_back(prop(13, L"Nothing", VT_EMPTY));
    // VT_I8 is type 20, hence the 0x00000014 in the expected text: a type without a conversion is
    // named by its number in eight hex digits.
    u.push_back(prop(14, L"Big", VT_I8)), u.back().bytes = {1, 0, 0, 0, 0, 0, 0, 0};
    // The array and by-reference flags decide the text on their own; the VT_I4 beneath them does
    // not show in it.
    u.push_back(prop(15, L"List", VT_ARRAY | VT_I4));
    u.push_back(prop(16, L"Ref", VT_BYREF | VT_I4));
    ASSERT_TRUE(hostTesting::writeDocumentProperties(file.wstring(), sets));

    // Reals are written with six decimals. Types that cannot be shown as text give a note in
    // brackets and still count as found, as does "Nothing", whose text is empty.
    struct { const char* name; const char* text; } cases[] = {
        {"Project No", "R-17"}, {"Sheets", "-5"}, {"Area", "70000"}, {"Scale", "2.500000"},
        {"Ratio", "0.250000"}, {"Checked", "TRUE"}, {"Draft", "FALSE"}, {"Office", "K\xc3\xb6ln"},
        {"Code", "B7"}, {"Stamp", "(VT_BLOB)"}, {"Preview", "(Clipboard format)"}, {"Nothing", ""},
        {"Big", "(Unhandled type: 0x00000014)"}, {"List", "(Array)"}, {"Ref", "(ByRef)"}};
    for (auto& c : cases)
    {
        int found = 0;
        EXPECT_EQ(c.text, getProp(file, c.name, &found)) << c.name;
        EXPECT_EQ(1, found) << c.name;
    }
    int found = -1;
    EXPECT_EQ("", getProp(file, "project no", &found));
    EXPECT_EQ(0, found);
}

TEST_F(DocProps, LongValuesAreCutTo1023Bytes)
{
    fs::path file = dir / "site.dgn";
    saveDesignFile(file);
    DocPropertySets sets;
    sets.summary = {textProp(6, std::wstring(2000, L'c'))};   // "Comments"
    DocProperty a;
    a.id = 2, a.name = L"Remarks", a.type = VT_LPSTR, a.textA = std::string(2000, 'n');
    // 1500 characters of two UTF-8 bytes each make 3000 bytes, well past the limit.
    DocProperty accented = textProp(3, std::wstring(1500, L'\u00e9'), L"Accents");
    sets.userDefined = {a, accented};
    ASSERT_TRUE(hostTesting::writeDocumentProperties(file.wstring(), sets));
    int found = 0;
    EXPECT_EQ(std::string(1023, 'c'), getProp(file, "Comments", &found));
    EXPECT_EQ(std::string(1023, 'n'), getProp(file, "Remarks", &found));
    // two bytes a character: cut before the character that would not fit
    std::string cut = getProp(file, "Accents", &found);
    // 1023 bytes hold 511 whole characters, which is 1022 bytes; the odd byte left over must not
    // receive half a character.
    EXPECT_EQ(1022u, cut.size());
    EXPECT_EQ(0, std::memcmp(cut.data(), "\xc3\xa9", 2));
}

TEST_F(DocProps, FilesThatCannotBeOpenedAreReported)
{
    writeText(dir / "notes.txt", "plain text\n");
    struct { const char* file; const char* printed; } cases[] = {
        {"notes.txt", "Not a compound file.\n"}, {"missing.dgn", "File not found.\n"}};
    for (auto& c : cases)
    {
        int found = -1;
        // The reason for a failed open is printed to standard output and not returned, so it has
        // to be captured.
        testing::internal::CaptureStdout();
        std::string value = getProp(dir / c.file, "Title", &found);
        std::fflush(stdout);
        EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout()) << c.file;
        EXPECT_EQ(0, found);
        EXPECT_EQ("", value);
    }
    // a compound file without property sets is no error: nothing is found
    ASSERT_TRUE(hostTesting::writeDocumentProperties((dir / "empty.doc").wstring(), {}));
    int found = -1;
    testing::internal::CaptureStdout();
    getProp(dir / "empty.doc", "Title", &found);
    std::fflush(stdout);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0, found);
}

TEST_F(DocProps, DamagedSummaryStreamsFailCleanly)
{
    fs::path file = dir / "site.dgn";
    saveDesignFile(file, L"Site plan");
    const std::string stream = "\005SummaryInformation";
    std::vector<UInt8> good;
    ASSERT_TRUE(hostTesting::readCompoundStream(file.wstring(), stream, good));
    // Reads a little-endian 32-bit number, the byte order of property-set streams; wr32 below is
    // its counterpart.
    auto rd32 = [](const std::vector<UInt8>& b, size_t at) {
        return UInt32(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | UInt32(b[at + 3]) << 24);
    };
    auto wr32 = [](std::vector<UInt8>& b, size_t at, UInt32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = UInt8(v >> (8 * i));
    };
    ASSERT_GE(good.size(), 48u);
    // The stream header takes 28 bytes and the first section's format id 16, so the section's
    // offset stands at byte 44. The check for 48 bytes above makes this read possible.
    const size_t section = rd32(good, 44);
    ASSERT_LT(section + 8, good.size());
    /* the entry (id, offset) of a property in the section */
    auto entryOf = [&](UInt32 id) {
        for (UInt32 i = 0; i < rd32(good, section + 4); ++i)
            if (rd32(good, section + 8 + 8 * i) == id)
                return section + 8 + 8 * i;
        // ADD_FAILURE does not end the test, so the lambda still has to return some position.
        ADD_FAILURE() << "no property " << id;
        return section;
    };
    const size_t codePage = entryOf(1), title = entryOf(2), created = entryOf(12);
    const UInt32 end = UInt32(good.size());

    // Each row overwrites the number at one position, or cuts the stream when cutTo is not 0; a
    // row with both at 0 damages the title's length. The offsets just below 2^32 would slip past a
    // bounds check that adds in 32 bits: 0xFFFFFFFC + 4 wraps to 0.
    struct { const char* damage; size_t at; UInt32 value; size_t cutTo; } cases[] = {
        {"code-page offset -6", codePage + 4, 0xFFFFFFFA, 0},
        {"code-page offset -4", codePage + 4, 0xFFFFFFFC, 0},
        {"code-page offset -1", codePage + 4, 0xFFFFFFFF, 0},
        {"title offset -4", title + 4, 0xFFFFFFFC, 0},
        {"created offset past the end", created + 4, end, 0},
        {"section at the last byte", 44, end - 1, 0},
        {"section three bytes before the end", 44, end - 3, 0},
        {"section offset -1", 44, 0xFFFFFFFF, 0},
        {"section count far too big", section + 4, 0x7FFFFFFF, 0},
        {"title length -1", 0, 0, 0},
        {"cut inside the header", 0, 0, 30},
        {"cut inside the section's entries", 0, 0, section + 12},
        {"cut before the last value", 0, 0, good.size() - 2},
    };
    for (auto& c : cases)
    {
        std::vector<UInt8> bad = good;
        // The last branch reaches the title's length through its entry: the value starts with a
        // four-byte type, and the length follows it.
        if (c.cutTo)
            bad.resize(c.cutTo);
        else if (c.at)
            wr32(bad, c.at, c.value);
        else
            wr32(bad, section + rd32(good, title + 4) + 4, 0xFFFFFFFF);
        ASSERT_TRUE(hostTesting::writeCompoundStream(file.wstring(), stream, bad)) << c.damage;
        int found = -1;
        // "Created" is asked for even where only the title or the code page is damaged, so one bad
        // value makes the whole set unreadable.
        EXPECT_EQ("", getProp(file, "Created", &found)) << c.damage;
        EXPECT_EQ(0, found) << c.damage;
        int y = -1, mo, d, h, mi, s, ms;
        EXPECT_EQ(0, qxFile_getFileCreationTime(T(file).c_str(), &y, &mo, &d, &h, &mi, &s, &ms)) << c.damage;
    }
    // the undamaged stream still reads
    ASSERT_TRUE(hostTesting::writeCompoundStream(file.wstring(), stream, good));
    int found = 0;
    EXPECT_EQ("Site plan", getProp(file, "Title", &found));
    EXPECT_EQ(1, found);
}

TEST_F(DocProps, ColourTableFiles)
{
    // 256 colours of three bytes each.
    std::vector<unsigned char> table(768);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = (unsigned char)(i * 7);
    writeBytes(dir / "full.tbl", table);
    std::vector<unsigned char> longer = table;
    // Bytes after the 768th are ignored, so this file must read like the exact one.
    longer.insert(longer.end(), 32, 0xEE);
    writeBytes(dir / "longer.tbl", longer);
    writeBytes(dir / "short.tbl", std::vector<unsigned char>(table.begin(), table.begin() + 300));

    unsigned char rgb[768];
    for (const char* name : {"full.tbl", "longer.tbl"})
    {
        std::memset(rgb, 0, sizeof rgb);
        EXPECT_EQ(0, msapiFile_readColourTableToRGBArray(rgb, (dir / name).string().c_str())) << name;
        EXPECT_EQ(0, std::memcmp(rgb, table.data(), 768)) << name;
    }
    // a table short of its last entry, or of one byte of it, is refused and leaves rgb alone
    for (size_t size : {300, 766, 767})
    {
        writeBytes(dir / "short.tbl", std::vector<unsigned char>(table.begin(), table.begin() + size));
        std::memset(rgb, 0xAB, sizeof rgb);
        EXPECT_EQ(32768, msapiFile_readColourTableToRGBArray(rgb, (dir / "short.tbl").string().c_str())) << size;
        EXPECT_EQ(std::vector<unsigned char>(768, 0xAB), std::vector<unsigned char>(rgb, rgb + 768)) << size;
    }
    // A missing file, a null buffer and a null path all give the same error value as a short
    // table.
    EXPECT_EQ(32768, msapiFile_readColourTableToRGBArray(rgb, (dir / "missing.tbl").string().c_str()));
    EXPECT_EQ(32768, msapiFile_readColourTableToRGBArray(nullptr, (dir / "full.tbl").string().c_str()));
    EXPECT_EQ(32768, msapiFile_readColourTableToRGBArray(rgb, nullptr));

    // a path past 256 characters is read whole, not cut onto a neighbouring file
    const std::string longPath = (dir / std::string(250, 'd') / "colours.tbl").string();
    // The length has to exceed 257 for a cut at 256 characters to name a different file; the
    // folder name stays within the usual limit of 255 for one path component.
    ASSERT_GT(longPath.size(), 257u);
    fs::create_directories(fs::path(longPath).parent_path());
    writeBytes(longPath, table);
    // This file lies exactly where a path cut to 256 characters would lead. It is a full table of
    // other colours, so a reader that cut the path would report success and only the comparison
    // below would show it.
    writeBytes(longPath.substr(0, 256), std::vector<unsigned char>(768, 0x11));
    std::memset(rgb, 0, sizeof rgb);
    EXPECT_EQ(0, msapiFile_readColourTableToRGBArray(rgb, longPath.c_str()));
    EXPECT_EQ(0, std::memcmp(rgb, table.data(), 768));
}

TEST_F(DocProps, V8DesignFileUnderALongPath)
{
    const fs::path folder = dir / std::string(250, 'p');
    fs::create_directories(folder);
    saveDesignFile(folder / "site.dgn");
    // Guards the test itself: with a shorter path, the check below would prove nothing about long
    // ones.
    ASSERT_GT((folder / "site.dgn").string().size(), 257u);
    EXPECT_EQ(1, ovFile_isV8Dgn((folder / "site.dgn").string().c_str()));
}

} // namespace
