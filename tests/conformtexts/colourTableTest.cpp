// Colour tables compared entry by entry, and with the standard tables found as files.
#include <array>
#include <fstream>
#include "colourTable.h"
#include "common/tempFolder.h"
#include "host/testing.h"
#include "mdlModelRef.h"

namespace {

using Table = std::array<unsigned char, 768>;

// Entry i is the grey (i, i, i), stored as three bytes from 3 * i, so each of the 256 entries is
// different.
Table ramp()
{
    Table t{};
    for (int i = 0; i < 256; ++i)
        t[3 * i] = t[3 * i + 1] = t[3 * i + 2] = static_cast<unsigned char>(i);
    return t;
}

// Flips all bits of the first byte of each listed entry, which always changes it: 5 becomes 250.
// The table is taken by value, so the caller's stays as it was.
Table withEntries(Table t, std::initializer_list<int> entries)
{
    for (int i : entries)
        t[3 * i] = static_cast<unsigned char>(t[3 * i] ^ 0xFF);
    return t;
}

class ColourTable : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    DgnFileP           file = nullptr;
    ModelId            sheet = 0;

    void SetUp() override
    {
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "plan.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&sheet, file, L"Sheet", MODELTYPE_Sheet, false, false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    }
    void TearDown() override
    {
        // Removes the project data variable that a test may have defined, so it does not reach the
        // next test.
        hostTesting::resetCfgVars();
        mdlSystem_closeDesignFile();
    }

    void writeTable(const char* name, const Table& t)
    {
        // Binary mode keeps the 768 bytes as they are; text mode on Windows would expand each byte
        // of value 10.
        std::ofstream out(temp.path() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(t.data()), t.size());
    }
};

TEST_F(ColourTable, CompareSkipsTheBackgroundAndOnSheetsTheFirstEntry)
{
    const Table base = ramp();
    const struct
    {
        const char* what;
        Table       other;
        bool        sheetModel, stopAtFirst, same;
        int         differences;
    } cases[] = {
        {"identical", base, false, false, true, 0},
        {"background differs", withEntries(base, {255}), false, false, true, 0},
        {"three differ", withEntries(base, {5, 7, 254}), false, false, false, 3},
        {"stop at the first", withEntries(base, {5, 7, 254}), false, true, false, 1},
        {"entry 0 on a design model", withEntries(base, {0}), false, false, false, 1},
        {"entry 0 on a sheet", withEntries(base, {0}), true, false, true, 0},
    };
    for (const auto& c : cases)
    {
        // The comparison has no parameter for the kind of model, so the test picks it through the
        // active model.
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, c.sheetModel ? sheet : 0));
        // -1 is no possible count, so the check also proves that the function writes a 0.
        int differences = -1;
        EXPECT_EQ(c.same, colourTable_compare(base.data(), c.other.data(), 256, &differences, nullptr, c.stopAtFirst))
            << c.what;
        EXPECT_EQ(c.differences, differences) << c.what;
    }
}

TEST_F(ColourTable, ScoreIsTheSumOverTheEntryCount)
{
    const Table base = ramp();
    int         score = -1;
    EXPECT_TRUE(colourTable_compare(base.data(), base.data(), 256, nullptr, &score, false));
    // 25500 / 256 is 99.6, cut to 99, so even identical tables do not reach 100.
    EXPECT_EQ(255 * 100 / 256, score);   // the background is not summed but still counted

    Table black{};
    // With a count of 4, entry 3 is the background. Entry 0 gives 100, and entries 1 and 2 give 67
    // each with one channel of three fully off: 234 / 4 = 58.
    EXPECT_FALSE(colourTable_compare(black.data(), withEntries(black, {1, 2}).data(), 4, nullptr, &score, false));
    EXPECT_EQ((100 + 67 + 67) / 4, score);
}

TEST_F(ColourTable, MatchFileFindsTheTableAlongTheProjectData)
{
    const Table base = ramp();
    writeTable("standard.tbl", base);
    writeTable("other.tbl", Table{});
    std::filesystem::path dir = temp.path();
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"_USTN_PROJECTDATA", (dir.wstring() + L"/").c_str(), 6));

    // The second argument of colourTable_matchFile picks the slot. A slot still at -1 afterwards
    // means that no score was written.
    int scores[3] = {-1, -1, -1};
    COLOURTABLE_MatchContext context{base.data(), scores, false};
    // The name works without its extension here and with it in the next call.
    EXPECT_TRUE(colourTable_matchFile(TEXT("standard"), 0, &context));
    EXPECT_FALSE(colourTable_matchFile(TEXT("other.tbl"), 1, &context));
    EXPECT_FALSE(colourTable_matchFile(TEXT("missing"), 2, &context));
    EXPECT_EQ(99, scores[0]);
    EXPECT_GT(scores[0], scores[1]);
    EXPECT_EQ(-1, scores[2]);

    // a file too short to be a table
    std::ofstream(dir / "short.tbl") << "abc";
    // The temporary stream above closes at the end of its statement, so the three bytes are on
    // disk before this call.
    EXPECT_FALSE(colourTable_matchFile(TEXT("short"), 2, &context));
}

} // namespace
