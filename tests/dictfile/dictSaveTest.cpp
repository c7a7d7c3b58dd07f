// Writing a dictionary file and reading its header: the stored layout, the two checksums,
// the flags line and the version texts.
#include <gtest/gtest.h>
#include "common/faultSweep.h"
#include <sys/resource.h>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>
#include "dictFixture.h"
#include "ftmIO.h"
#include "mainSettings.h"
#include "winCrt.h"

namespace dictsavetest {

using namespace dictfixture;
using foresttest::Forest;

// the text lines before the counts, and what follows them
struct Split
{
    std::vector<std::string> lines;   // 22 lines, line feeds kept
    // Both counts stay at -1 when the bytes end before 22 lines, so a header cut short cannot pass
    // for a table with 0 features.
    std::int32_t columns = -1, features = -1;
    std::string rest;
};

// Cuts a whole file into 22 lines, two 4-byte integers and, as one string in rest, the rows with
// the closing checksum. With fewer than 22 line feeds it returns early with the lines found so
// far, which is why the tests assert on lines.size() before they index into lines.
Split split(const std::string& bytes)
{
    Split s;
    size_t at = 0;
    while (s.lines.size() < 22)
    {
        const size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            return s;
        // The line feed stays on the line, so joining lines gives back the exact bytes the
        // checksum is taken over.
        s.lines.push_back(bytes.substr(at, end + 1 - at));
        at = end + 1;
    }
    auto readInt = [&](std::int32_t& v) {
        std::uint32_t u = 0;
        // The integers are stored low byte first, so the bytes are taken from the last to the
        // first: 0E 00 00 00 becomes 14.
        for (int i = 3; i >= 0; --i)
            u = u << 8 | std::uint8_t(bytes[at + size_t(i)]);
        v = std::int32_t(u);
        at += 4;
    };
    readInt(s.columns);
    readInt(s.features);
    s.rest = bytes.substr(at);
    return s;
}

class DictSave : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    std::filesystem::path file(const char* name = "t.dict") { return temp / name; }
};

// With no features there are no rows, so both checksums cover the same bytes and must agree,
// though one is stored as signed decimal on its own line and the other as hex at the very end.
TEST_F(DictSave, RootOnlyTableHoldsHeaderCountsAndFinalChecksumEqualToHeaderChecksum)
{
    Forest forest;
    Feature* root = forest.table("Kerbs");
    const FEATURE_TABLE_INFO info = tableInfo(root);
    ASSERT_EQ(0, fDict_saveDictionary(&info, wpath(file()).c_str(), "Acme Surveys", FDICT_FORMAT));

    const Split s = split(readBytes(file()));
    ASSERT_EQ(22u, s.lines.size());
    EXPECT_EQ("Quillmarsh V4 Quillmarsh : Version 8.01.69 MicroStation   (English);21\n", s.lines[0]);
    const std::vector<std::string> expected = {
        "Kerbs and edges\n", "Mon Jan  5 10:00:00 2026 by ann.\n", "Tue Jan  6 11:30:00 2026 by bob.\n",
        "Acme Surveys\n", "Feature\n", "Description\n", "Flags\n", "Type\n", "Id\n", "ParentId\n", "Match_Types\n",
        "Special_Flags\n", "ElmType_Info\n", "Extra_Info\n", "UserKeyin1\n", "UserKeyin2\n", "UserKeyin3\n",
        "UserKeyin4\n", "2.7\n", "VORNEL=False;codepage=.1252;decimal=.\n"};
    EXPECT_EQ(expected, std::vector<std::string>(s.lines.begin() + 1, s.lines.begin() + 21));

    std::string header;
    // The header checksum covers the first 21 lines with their line feeds, not the line that holds
    // it.
    for (size_t i = 0; i < 21; ++i)
        header += s.lines[i];
    const std::uint32_t crc = qxMath_calcCRC32(0, header.data(), header.size());
    // A checksum with its top bit set is stored as a negative number: 0xFFFFFFFE would read -2.
    EXPECT_EQ(std::to_string(std::int32_t(crc)) + "\n", s.lines[21]);   // signed decimal
    EXPECT_EQ(14, s.columns);
    EXPECT_EQ(0, s.features);
    char hex[16];
    // %x writes neither sign nor leading zeros, so 0x00AB12CD would end the file as ab12cd.
    std::snprintf(hex, sizeof hex, "%x", crc);
    EXPECT_EQ(hex, s.rest);   // no line feed after it
}

// The expected rows come from the row codec itself, so the checks are on their order, their place
// after the counts and the sum over them, not on what a single row says.
TEST_F(DictSave, RowsFollowTheCountsAndChainTheFinalChecksum)
{
    Forest forest;
    Feature* root = forest.table("Roads");
    Feature* group = Forest::group(root, "Edges");
    Feature* kerb = Forest::add(group, "Kerb");
    kerb->dialog.required.iElementType = 4;
    Forest::add(root, "Note", 0, QXFEATURE_TYPE_Note);
    forest.renumber();
    const FEATURE_TABLE_INFO info = tableInfo(root);
    // The mode outlives the save. Setting it to 1 beforehand makes the 2 read afterwards the
    // writer's doing, and the value returned here is handed back once that is checked.
    const int previousMode = ftmIO_isDBWrite(1);
    ASSERT_EQ(0, fDict_saveDictionary(&info, wpath(file()).c_str(), "", FDICT_FORMAT));
    EXPECT_EQ(2, ftmIO_isDBWrite(0));   // the writer leaves file mode on
    ftmIO_isDBWrite(previousMode);

    const Split s = split(readBytes(file()));
    ASSERT_EQ(22u, s.lines.size());
    EXPECT_EQ(3, s.features);
    // the rows as the row codec builds them, in walk order
    std::string rows;
    // A parent comes before its children and a whole group before its next sibling, so Kerb stands
    // between Edges and Note. The root gets no row and is not counted.
    for (Feature* f : {group, kerb, root->pFirstChild->pNext})
    {
        std::vector<std::string> lines;
        ftmIO_buildRowLines(f, lines);
        ASSERT_EQ(14u, lines.size());
        for (const auto& l : lines)
            rows += l + "\n";
    }
    ASSERT_GT(s.rest.size(), rows.size());
    EXPECT_EQ(rows, s.rest.substr(0, rows.size()));
    std::string header;
    for (size_t i = 0; i < 21; ++i)
        header += s.lines[i];
    // The closing checksum runs over header and rows as if they were joined; the checksum line and
    // the eight count bytes between them are left out.
    const std::string all = header + rows;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", qxMath_calcCRC32(0, all.data(), all.size()));
    EXPECT_EQ(hex, s.rest.substr(rows.size()));
}

// The header is read by line position, so a line feed inside one text would push the later lines
// down and the counts out of place. The writer therefore puts a blank for it.
TEST_F(DictSave, HeaderTextsStayOneLineEach)
{
    Forest forest;
    Feature* root = forest.table("T");
    FEATURE_TABLE_INFO info = tableInfo(root, "two\nlines");
    std::strcpy(info.cModifiedA, "Tue Jan  6 11:30:00 2026\n by bob.");
    ASSERT_EQ(0, fDict_saveDictionary(&info, wpath(file()).c_str(), "Acme", FDICT_FORMAT));
    const Split s = split(readBytes(file()));
    ASSERT_EQ(22u, s.lines.size());
    EXPECT_EQ("two lines\n", s.lines[1]);
    EXPECT_EQ("Tue Jan  6 11:30:00 2026  by bob.\n", s.lines[3]);
    EXPECT_EQ(14, s.columns);
}

TEST_F(DictSave, RefusedWithoutRecordPathOrWritableFile)
{
    Forest forest;
    const FEATURE_TABLE_INFO info = tableInfo(forest.table("T"));
    EXPECT_EQ(QX_ERROR, fDict_saveDictionary(nullptr, wpath(file()).c_str(), "", FDICT_FORMAT));
    EXPECT_EQ(QX_ERROR, fDict_saveDictionary(&info, nullptr, "", FDICT_FORMAT));
    EXPECT_EQ(QX_ERROR, fDict_saveDictionary(&info, wpath(temp / "missing" / "t.dict").c_str(), "", FDICT_FORMAT));
    EXPECT_EQ(QX_ERROR, fDict_writeColumn("no file open", nullptr));
}

// A save that fails part-way (the process's file-size limit reached while writing) or at
// the end (the old file held by another program) leaves the old file byte for byte, still
// loadable, and nothing beside it.
TEST_F(DictSave, AFailedSaveKeepsTheOldFile)
{
    Forest forest;
    Feature* root = forest.table("Kerbs");
    // 300 features bring the file over 8192 bytes, twice the 4096 limit set below, so a limited
    // save runs out of room while writing.
    for (int i = 0; i < 300; ++i)
        Forest::add(root, ("Kerb " + std::to_string(i)).c_str());
    forest.renumber();
    FEATURE_TABLE_INFO info = tableInfo(root);
    ASSERT_EQ(0, fDict_saveDictionary(&info, wpath(file()).c_str(), "Acme", FDICT_FORMAT));
    const std::string before = readBytes(file());
    ASSERT_GT(before.size(), 8192u);
    // The table now differs from the saved file in its rows and its header, so a save that got
    // through would show in the bytes.
    Forest::add(root, "Kerb added");
    std::strcpy(info.cDescrA, "changed");

    enum class Fault { SizeLimit, Held };
    for (Fault fault : {Fault::SizeLimit, Fault::Held})
    {
        SCOPED_TRACE(fault == Fault::SizeLimit ? "file-size limit" : "old file held");
        int status = 0;
        if (fault == Fault::SizeLimit)
        {
            rlimit saved{};
            ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
            rlimit small = saved;
            // Only the soft limit is lowered: an unprivileged process may raise it again, but no
            // higher than the hard limit, which therefore stays as it was.
            small.rlim_cur = 4096;
            // The default action of SIGXFSZ ends the process; ignored, it lets a write past the
            // limit return an error that the save can report.
            const auto handler = std::signal(SIGXFSZ, SIG_IGN);   // the write fails instead
            const bool limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
            // EXPECT and not ASSERT, since an ASSERT would leave the test before the signal
            // handler is put back.
            EXPECT_TRUE(limited);
            if (limited)
                status = fDict_saveDictionary(&info, wpath(file()).c_str(), "Acme", FDICT_FORMAT);
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, handler);
        }
        else
        {
            hostTesting::setFileHeld(file().wstring(), true);
            status = fDict_saveDictionary(&info, wpath(file()).c_str(), "Acme", FDICT_FORMAT);
            hostTesting::setFileHeld(file().wstring(), false);
        }
        EXPECT_EQ(QX_ERROR, status);
        EXPECT_TRUE(readBytes(file()) == before) << "the old file changed";
        // The one entry is the dictionary itself; a partly written file left beside it would make
        // two.
        EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(temp.path()),
                                   std::filesystem::directory_iterator()));

        Feature* loaded = featureTable_createList(L"Loaded");
        EXPECT_EQ(0, fDict_loadDictionary(loaded, 0, wpath(file()).c_str(), nullptr, nullptr, nullptr));
        int count = 0;
        for (Feature* f = loaded->pFirstChild; f; f = f->pNext)
            ++count;
        EXPECT_EQ(300, count);
        featureTable_destroyList(&loaded);
    }
    // without the fault the same save replaces the file
    ASSERT_EQ(0, fDict_saveDictionary(&info, wpath(file()).c_str(), "Acme", FDICT_FORMAT));
    EXPECT_TRUE(readBytes(file()) != before);
}

// The save swept over the stand-in's injected faults, over an existing file and as a new
// one: the new file whole, or the old one byte for byte with nothing beside it; ended at
// each call, the next save finds old or new and leaves nothing beside.
TEST_F(DictSave, EveryWriteOfASaveSurvivesItsFailureAndItsInterruption)
{
    Forest forest;
    Feature* root = forest.table("Kerbs");
    for (int i = 0; i < 300; ++i)
        Forest::add(root, ("Kerb " + std::to_string(i)).c_str());
    forest.renumber();
    FEATURE_TABLE_INFO info = tableInfo(root);
    ASSERT_EQ(0, fDict_saveDictionary(&info, wpath(file()).c_str(), "Acme", FDICT_FORMAT));
    const std::vector<std::filesystem::path> watched = {temp.path()};
    // The folder with the 300-feature file in it, the state the first job goes back to. The
    // feature added afterwards makes old and new content differ.
    const qmtest::Snapshot earlier = qmtest::snapshot(watched, false);
    Forest::add(root, "Kerb added");
    const auto save = [&] { return fDict_saveDictionary(&info, wpath(file()).c_str(), "Acme", FDICT_FORMAT) == 0; };
    // Each job has a step that sets up its starting state again and the save to run. The second
    // starts from an empty snapshot, so its save finds no old file.
    qmtest::SweepJob jobs[] = {
        {"over the old file", watched, [&] { qmtest::restore(watched, earlier); }, save},
        {"a new file", watched, [&] { qmtest::restore(watched, {}); }, save},
    };
    for (qmtest::SweepJob& job : jobs)
        qmtest::sweep(job);
}

// The writer reduces the record to one of two texts. Case does not matter, VORNEL= may be absent
// and what follows a semicolon is ignored, but the word must be TRUE as a whole: TRUEX gives
// False, as does an empty record.
TEST_F(DictSave, WriterVornelLine)
{
    struct Case
    {
        const char* record;
        const char* written;
    } cases[] = {
        {"TRUE", "VORNEL=True"},          {"true", "VORNEL=True"},  {"VORNEL=TRUE", "VORNEL=True"},
        {"vornel=true;x", "VORNEL=True"}, {"TRUEX", "VORNEL=False"}, {"VORNEL=False", "VORNEL=False"},
        {"", "VORNEL=False"},
    };
    Forest forest;
    Feature* root = forest.table("T");
    for (const Case& c : cases)
    {
        FEATURE_TABLE_INFO info = tableInfo(root);
        std::strcpy(info.cIsVORNELA, c.record);
        ASSERT_EQ(0, fDict_saveDictionary(&info, wpath(file()).c_str(), "", FDICT_FORMAT));
        const Split s = split(readBytes(file()));
        ASSERT_EQ(22u, s.lines.size());
        EXPECT_EQ(std::string(c.written) + ";codepage=.1252;decimal=.\n", s.lines[20]) << c.record;
    }
}

// A first field the reader recognises is handed on as stored, so TRUE stays TRUE; one it does not,
// such as x, becomes VORNEL=False. Field names match in either case, and a decimal mark counts
// only after a code page.
TEST_F(DictSave, ReaderFlagsLine)
{
    struct Case
    {
        const char* line;
        const char* vornel;
        const char* codePage;
        const char* decimal;
    } cases[] = {
        {"VORNEL=True;codepage=.1252;decimal=.", "VORNEL=True", ".1252", "."},
        {"TRUE;codepage=English_United States.437;decimal=,", "TRUE", "English_United States.437", ","},
        {"x;codepage=C", "VORNEL=False", "C", ""},
        {"vornel=trueish", "vornel=trueis", "", ""},   // the first field is cut at 13 characters
        {"VORNEL=False;decimal=,", "VORNEL=False", "", ""},   // no code page: nothing further is read
        {"VORNEL=True;CODEPAGE=de_DE.ISO-8859-1;DECIMAL=,", "VORNEL=True", "de_DE.ISO-8859-1", ","},
    };
    for (const Case& c : cases)
    {
        DictText t;
        t.header[19] = std::string(c.line) + "\n";
        writeBytes(file(), t.text());
        // The question marks show whether a field was written: a missing one has to come back as
        // an empty text. vornel has room for 13 characters and the terminator, so vornel=trueish,
        // 14 long, loses its h.
        char vornel[14] = "?", codePage[64] = "?", decimal[8] = "?", version[64] = "?";
        int format = 0, count = -1;
        UInt32 checksum = 0;
        ASSERT_EQ(0, fDict_getFileInfo(wpath(file()).c_str(), nullptr, nullptr, nullptr, nullptr, &format, version, &count,
                                       vornel, codePage, decimal, &checksum))
            << c.line;
        EXPECT_STREQ(c.vornel, vornel) << c.line;
        EXPECT_STREQ(c.codePage, codePage) << c.line;
        EXPECT_STREQ(c.decimal, decimal) << c.line;
        EXPECT_EQ(4, format);
        EXPECT_STREQ("1.0", version);
        EXPECT_EQ(0, count);
        EXPECT_EQ(t.headerCrc(), checksum);
    }
}

TEST_F(DictSave, FileInfoOfWrittenFileAndRefusals)
{
    Forest forest;
    Feature* root = forest.table("T");
    Forest::add(root, "A");
    Forest::add(root, "B");
    forest.renumber();
    const FEATURE_TABLE_INFO info = tableInfo(root);
    ASSERT_EQ(0, fDict_saveDictionary(&info, wpath(file()).c_str(), "Acme", FDICT_FORMAT));
    char descr[256], created[256], modified[256], product[256];
    int count = 0;
    ASSERT_EQ(0, fDict_getFileInfo(wpath(file()).c_str(), descr, created, modified, product, nullptr, nullptr, &count,
                                   nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ("Kerbs and edges", descr);
    EXPECT_STREQ("Mon Jan  5 10:00:00 2026 by ann.", created);
    EXPECT_STREQ("Tue Jan  6 11:30:00 2026 by bob.", modified);
    // The product line keeps its line feed; the three texts above come back without theirs.
    EXPECT_STREQ("Quillmarsh V4 Quillmarsh : Version 8.01.69 MicroStation   (English);21\n", product);
    EXPECT_EQ(2, count);

    // the header text through the open-file reader: lines 2 to 21, wide
    FILE* f = _wfopen(wpath(file()).c_str(), L"rb");
    ASSERT_NE(nullptr, f);
    // The reader allocates headerText and the caller releases it with std::free. Opening and
    // closing the stream is the caller's work too.
    wchar_t* headerText = nullptr;
    int lines = 0, columns = 0;
    EXPECT_EQ(0, fDict_readDictHeader(f, nullptr, nullptr, &columns, nullptr, &headerText, &lines, nullptr, nullptr,
                                      nullptr, nullptr, nullptr));
    std::fclose(f);
    ASSERT_NE(nullptr, headerText);
    EXPECT_EQ(20, lines);
    EXPECT_EQ(14, columns);
    EXPECT_EQ(0, std::wcsncmp(headerText, L"Kerbs and edges\nMon Jan", 23));
    std::free(headerText);

    // Each entry is a complete file content written over t.dict. Only the description is asked
    // for, yet a bad column count further on still makes the whole call fail.
    struct Bad
    {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"foreign first line", "Foo V4 Quillmarsh : Version 8.01.69;21\n"},
        {"header cut short", "Quillmarsh V4 Quillmarsh : Version 8.01.69;21\nDescr\n"},
        {"column count too large", [] {
             DictText t;
             t.columns = 25945;
             return t.text();
         }()},
        {"empty file", ""},
    };
    for (const Bad& b : bad)
    {
        writeBytes(file(), b.bytes);
        EXPECT_EQ(QX_ERROR, fDict_getFileInfo(wpath(file()).c_str(), descr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, nullptr))
            << b.what;
    }
    EXPECT_EQ(QX_ERROR, fDict_getFileInfo(wpath(temp / "none.dict").c_str(), descr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// A version is two whole numbers with a full stop between them. Leading blanks and whatever
// follows the second number are ignored, so 3.14.5 gives 3 and 14; a text without a second number
// is refused.
TEST(DictVersion, SplitAndBuild)
{
    struct Case
    {
        const char* text;
        int status, major, minor;
    } cases[] = {
        {"1.2", 0, 1, 2},     {"  3.14.5", 0, 3, 14}, {"10.0\n", 0, 10, 0}, {"-1.2", 0, -1, 2},
        {"7", QX_ERROR, 0, 0}, {"a.b", QX_ERROR, 0, 0}, {"1.", QX_ERROR, 0, 0}, {"", QX_ERROR, 0, 0},
    };
    for (const Case& c : cases)
    {
        int major = 0, minor = 0;
        EXPECT_EQ(c.status, fDict_splitDictVersion(c.text, &major, &minor)) << c.text;
        if (c.status == 0)
        {
            EXPECT_EQ(c.major, major) << c.text;
            EXPECT_EQ(c.minor, minor) << c.text;
        }
    }
    char text[64];
    // The minor part is a number of its own, not a decimal fraction, so 3 and 15 come after 3 and
    // 2.
    fDict_buildDictVersion(text, 3, 15);
    EXPECT_STREQ("3.15", text);
}

} // namespace dictsavetest
