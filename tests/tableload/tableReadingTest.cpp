// What a run without a person learns from loading a table: a table that does not load is
// one ERROR naming it and why, and a table that loads with rows the reader could not read
// as written is one WARNING listing each such row and field.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "tableLoadFixture.h"

namespace tableloadtest {

// Runs each test with graphics mode off and reads the message log back from disk, so that a test
// can compare what a load wrote there.
class TableReading : public TableLoad
{
protected:
    void SetUp() override
    {
        TableLoad::SetUp();
        // Set after the base SetUp, so nothing that it stores in gSettings can replace these two
        // values.
        gSettings.graphicsMode = false;
        gSettings.iNonGraphical = 1;
    }
    void TearDown() override
    {
        // The log file lies in dir, so its handle is closed before the base teardown gets its
        // turn.
        if (gSettings.log.pMessageLog)
            std::fclose(gSettings.log.pMessageLog);
        gSettings.iNonGraphical = 0;
        TableLoad::TearDown();
    }
    std::string messageLog() const
    {
        // slurp opens the file separately and cannot see text still held in this stream's buffer.
        // Without the flush the newest messages could be missing from the result.
        if (gSettings.log.pMessageLog)
            std::fflush(gSettings.log.pMessageLog);
        return slurp(dir / "Error Messages.log");
    }
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    static size_t count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    // Gives the four bytes low byte first, so 14 becomes 0E 00 00 00. The braces build the string
    // from single characters, which keeps the zero bytes that a C string would end at.
    static std::string int32(std::int32_t v)
    {
        const auto u = std::uint32_t(v);
        return std::string{char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
    }
};

TEST_F(TableReading, ATableThatDoesNotLoadIsOneErrorNamingItAndWhy)
{
    const std::string intact = slurp(discipline / "ROADS.dict");
    // the counts follow the header checksum line; ROADS holds 4 features
    const size_t counts = intact.find('\n', intact.find("decimal=.\n") + 10) + 1;
    // Two 32-bit numbers stand here: the fields in a row, then the feature count. The check stops
    // the test if the offset is wrong, before withCount overwrites bytes at counts + 4.
    ASSERT_EQ(int32(14) + int32(4), intact.substr(counts, 8));
    // Works on a copy and swaps four bytes for four, so everything after the count keeps its
    // place.
    auto withCount = [&](std::int32_t n) { return std::string(intact).replace(counts + 4, 4, int32(n)); };
    // Each case is the intact text with one edit. Erasing the 12 bytes of "Kerb Dashed" and its
    // newline takes out exactly one line, cutting after the last newline drops the checksum behind
    // it, and "THE" for "The" changes the header but not its length.
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* why;
    } const cases[] = {
        {"count too high", withCount(5), "in row 5 of the 5 its feature count gives"},
        {"a feature one line short", std::string(intact).erase(intact.find("Kerb Dashed\n"), 12),
         "it ends at line 78, in row 4 of the 4 its feature count gives"},
        {"count too low", withCount(3), "its feature count 3 is lower than its rows"},
        {"final checksum missing", intact.substr(0, intact.rfind('\n') + 1),
         "it lacks the final checksum it needs"},
        {"header changed", std::string(intact).replace(intact.find("The ROADS table"), 3, "THE"),
         "its header checksum does not match"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The temporary stream is destroyed at the end of this statement, so the file is complete
        // and closed before load reads it. Binary mode keeps the count bytes and newlines as they
        // are.
        std::ofstream(discipline / "ROADS.dict", std::ios::binary) << c.bytes;
        // Without this, a cache copy from an earlier load could be used instead of the dictionary
        // just written.
        fs::remove_all(dir / "cache");
        // All cases append to one log. Its length before the load marks where this case's messages
        // begin.
        const size_t before = messageLog().size();
        EXPECT_NE(0, load("ROADS", true));
        const std::string log = messageLog().substr(before);
        EXPECT_EQ(1u, count(log, "ERROR: Feature table 'ROADS' was not loaded from")) << log;
        EXPECT_NE(std::string::npos, log.find(c.why)) << log;
    }

    // a damaged cache copy is rebuilt from an intact dictionary: the table loads, no ERROR
    std::ofstream(discipline / "ROADS.dict", std::ios::binary) << intact;
    fs::remove_all(dir / "cache");
    ASSERT_EQ(0, load("ROADS", true));
    std::string cache = slurp(cachePath(L"ROADS"));
    ASSERT_FALSE(cache.empty());
    // Keeps half of the cache plus 40 bytes: 540 of 1000, for instance. A cache of 80 bytes or
    // fewer would stay whole.
    std::ofstream(cachePath(L"ROADS"), std::ios::binary) << cache.substr(0, cache.size() / 2 + 40);
    const size_t before = messageLog().size();
    EXPECT_EQ(0, load("ROADS", true));
    // The first entry of walk() is the table itself, so one is taken off to leave the 4 features.
    EXPECT_EQ(4u, walk().size() - 1);
    EXPECT_EQ(std::string::npos, messageLog().find("ERROR: Feature table", before)) << messageLog();
}

TEST_F(TableReading, LooselyReadRowsAreListedInOneWarning)
{
    // a 4.00.16 table (no final checksum) written by hand, its header checksum "0"
    std::string text = "Quillmarsh V4 Quillmarsh : Version 4.00.16 MicroStation   (English);21\n"
                       "Walls by hand\nMon Dec 14 09:00:00 2026 by me.\nMon Dec 14 09:00:00 2026 by me.\nMe\n"
                       "Feature\nDescription\nFlags\nType\nId\nParentId\nMatch_Types\nSpecial_Flags\nElmType_Info\n"
                       "Extra_Info\nUserKeyin1\nUserKeyin2\nUserKeyin3\nUserKeyin4\n1.0\n"
                       "VORNEL=False;codepage=.1252;decimal=.\n0\n" +
                       int32(14) + int32(5);
    auto row = [&](std::vector<std::string> fields) {
        fields.resize(14);
        for (const std::string& f : fields)
            text += f + "\n";
    };
    // rows start at line 23, fourteen lines each
    row({"Walls", "", "8", "0", "1", "0"});                                             // 23
    // Three misreadings in one row: the Type, the colour and the weight. The level is read as
    // written.
    row({"Outer", "", "0", "abc", "2", "1", "3", "16", "", "", "lv=Walls;co=grene;wt=three"});   // 37
    row({"Inner", "", "0", "3", "3", "1", "3;4", "16", "UDS=0001;Colour=3;", "range:lv=WALLS;lvl=X;co=3;regex=0;;cko:3",
         "lvl=Walls;co=2;wt=1"});                                                                 // 51
    row({"Stray", "", "0", "3", "4", "9", "3", "16", "", "", "lv=Walls"});              // 65
    // ParentId 3 is Inner, which exists but is not a group, so this row ends up under Inner's own
    // parent, Walls.
    row({"Beside", "", "0", "3", "5", "3", "3", "16", "", "", "lv=Walls"});             // 79
    row({"Beyond", "", "0", "3", "6", "1", "3", "16", "", "", "lv=Walls"});             // 93, past the count
    std::ofstream(discipline / "WALLS.dict", std::ios::binary) << text;

    ASSERT_EQ(0, load("WALLS"));
    // what the Parts load is loaded as before: five features, the sixth row dropped
    EXPECT_EQ((std::vector<std::string>{"WALLS 0", "Walls 1", "Outer 2", "Inner 3", "Beside 4", "Stray 5"}), walk());
    // Numbers here follow the order of the walk, not the Id field: Beside has Id 5 in its row but
    // is number 4, because Stray moves to the end.
    Feature* beside = feature_getById(gSettings.featureForest, 4);
    ASSERT_NE(nullptr, beside);
    EXPECT_STREQ("Walls", beside->pParent->dialog.cNameA);   // beside Inner, the feature it names
    const std::string log = messageLog();
    EXPECT_EQ(1u, count(log, "WARNING: Feature table 'WALLS' was loaded from")) << log;
    const char* const notes[] = {
        "line 40, Type \"abc\": not a number; taken as 0",
        "line 57, Match_Types \"3;4\": not a list of element types such as \"3,4\"; taken as \"\"",
        "line 47, key-in \"co=grene\": \"grene\" could not be read as a colour; taken as colour 0",
        "line 47, key-in \"wt=three\": \"three\" is not a weight; taken as weight 0",
        "line 61, key-in \"lvl=Walls\": \"lvl=\" is no feature attribute",
        "line 59, ElmType_Info \"Colour=3\": \"Colour\" is not a known key; ignored",
        ("line 60, Extra_Info range item \"lvl=X\": not a range the reader knows; it and the range items after it "
         "were ignored"),
        "line 70, ParentId \"9\": no row before it has that Id; the feature was put at the table's top level",
        "line 84, ParentId \"3\": names a feature that is no group",
        "line 93: the feature count is 5, lower than the rows the file holds; the 14 lines from here on were not read",
    };
    for (const char* note : notes)
        EXPECT_NE(std::string::npos, log.find(note)) << note << "\n" << log;
    // the rows read as written are not named
    EXPECT_EQ(std::string::npos, log.find("line 26")) << log;
    // Inner's key-in and ElmType_Info do have notes, but a note quotes just the item that failed,
    // so the good items beside it must not appear.
    EXPECT_EQ(std::string::npos, log.find("co=2")) << log;
    EXPECT_EQ(std::string::npos, log.find("UDS")) << log;
    EXPECT_EQ(std::string::npos, log.find("ERROR")) << log;
}

} // namespace tableloadtest
