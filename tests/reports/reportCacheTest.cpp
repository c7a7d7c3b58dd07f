// The report cache file: started afresh with empty row sets, the row sets written back as
// range text and kept on disk, unsafe report names refused.
#include "common/tempFolder.h"
#include "mdlLevel.h"
#include "mdlSystem.h"
#include "reportFixture.h"

namespace {

using namespace reporttest;

class ReportCache : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    ReportSettings     settings{temp.path()};
    fs::path           cache = temp.path() / "cache";
    const int          savedType = gSettings.login.Type;

    void SetUp() override
    {
        hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", cache.wstring().c_str(), CFGVAR_LEVEL_User);
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
    }
    void TearDown() override
    {
        mdlSystem_deleteCfgVar(L"QUILLMARSH_CACHE_DIR");
        gSettings.login.Type = savedType;
    }

    /* the one report.xml below the cache folder, or empty */
    fs::path cacheFile()
    {
        for (const auto& entry : fs::recursive_directory_iterator(cache))
            if (entry.path().filename() == "report.xml")
                return entry.path();
        return {};
    }
};

TEST_F(ReportCache, CreateStartsAfreshAndDestroyKeepsTheRowSets)
{
    gSettings.dialog.report.cache.biModelModified = true;
    ASSERT_EQ(0, reportCache_create(const_cast<wchar_t*>(L"Weekly"), const_cast<wchar_t*>(L"Roads"),
                                    const_cast<wchar_t*>(L"jo")));
    const fs::path file = cacheFile();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ("Weekly", file.parent_path().filename().string());

    const DICTIONARY_SETTINGS_REPORT_CACHE& c = gSettings.dialog.report.cache;
    EXPECT_FALSE(c.biModelModified);
    EXPECT_NE(0, c.time.lastModelChange);
    EXPECT_EQ(c.time.lastModelChange, c.time.lastFeatureListReport);
    std::string text = readFile(file);
    for (const char* part : {"<Report_Cache", "ReportName=\"Weekly\"", "DatabaseName=\"Roads\"", "UserName=\"jo\"",
                             "ReportCreated=\"", "<ErrorList", "<ErrorSummary", "<FeatureSummary"})
        EXPECT_NE(std::string::npos, text.find(part)) << part;
    EXPECT_NE(std::string::npos, text.find("RowsDropped=\"\""));

    // rows 1-3 of the error list dropped, row 5 of the feature summary deleted
    for (UInt32 bit : {0u, 1u, 2u})
        mdlBitMask_setBit(c.rowMasks[0][0], bit, true);
    mdlBitMask_setBit(c.rowMasks[2][2], 4, true);
    ASSERT_EQ(0, reportCache_destroy(const_cast<wchar_t*>(L"Weekly"), const_cast<wchar_t*>(L"Roads"),
                                     const_cast<wchar_t*>(L"jo")));
    for (const auto& child : c.rowMasks)
        for (BitMaskP mask : child)
            EXPECT_EQ(nullptr, mask);
    text = readFile(file);
    EXPECT_NE(std::string::npos, text.find("RowsDropped=\"1-3\"")) << text;
    EXPECT_NE(std::string::npos, text.find("RowsDeleted=\"5\"")) << text;
    EXPECT_FALSE(fs::exists(file.string() + ".new"));

    // a second start replaces the file and its row sets
    ASSERT_EQ(0, reportCache_create(const_cast<wchar_t*>(L"Weekly"), const_cast<wchar_t*>(L"Roads"),
                                    const_cast<wchar_t*>(L"jo")));
    EXPECT_EQ(std::string::npos, readFile(file).find("1-3"));
    ASSERT_EQ(0, reportCache_destroy(const_cast<wchar_t*>(L"Weekly"), const_cast<wchar_t*>(L"Roads"),
                                     const_cast<wchar_t*>(L"jo")));
}

// A row set is written whole however long its text: cut at 2047 characters, a row number was
// cut in two and the rows read back were others.
TEST_F(ReportCache, ALongRowSetIsWrittenWhole)
{
    ASSERT_EQ(0, reportCache_create(const_cast<wchar_t*>(L"Weekly"), const_cast<wchar_t*>(L"Roads"),
                                    const_cast<wchar_t*>(L"jo")));
    const DICTIONARY_SETTINGS_REPORT_CACHE& c = gSettings.dialog.report.cache;
    std::string rows;
    for (UInt32 bit = 0; bit < 4000; bit += 2)   // rows 1, 3, ... 3999: about 9,000 characters
    {
        mdlBitMask_setBit(c.rowMasks[1][1], bit, true);
        rows += (rows.empty() ? "" : ",") + std::to_string(bit + 1);
    }
    ASSERT_EQ(0, reportCache_destroy(const_cast<wchar_t*>(L"Weekly"), const_cast<wchar_t*>(L"Roads"),
                                     const_cast<wchar_t*>(L"jo")));
    EXPECT_NE(std::string::npos, readFile(cacheFile()).find("RowsConformed=\"" + rows + "\""));
}

TEST_F(ReportCache, WhatCannotBeUsedFails)
{
    // names that would leave the cache folder, and no name
    for (const wchar_t* name : {L"..", L"a/b", L"", static_cast<const wchar_t*>(nullptr)})
    {
        EXPECT_NE(0, reportCache_create(const_cast<wchar_t*>(name), nullptr, nullptr));
        EXPECT_NE(0, reportCache_destroy(const_cast<wchar_t*>(name), nullptr, nullptr));
    }
    EXPECT_FALSE(fs::exists(temp.path() / "report.xml"));
    // no file to write the row sets into
    EXPECT_NE(0, reportCache_destroy(const_cast<wchar_t*>(L"Never"), nullptr, nullptr));
}

} // namespace
