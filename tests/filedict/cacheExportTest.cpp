// Cache copies of tables and exporting a table to its discipline folder.
#include <gtest/gtest.h>
#include <regex>
#include "common/faultSweep.h"
#include "fileDictFixture.h"
#include "fDict.h"
#include "fileDict.h"
#include "featureRecord.h"
#include "mathEncode.h"
#include "qxList.h"

namespace cacheexporttest {

using filedicttest::DisciplineFolder;
namespace fs = std::filesystem;

using CacheCopies = DisciplineFolder;

TEST_F(CacheCopies, CacheFileOfTheDisciplineUnderThePlatformAndVersionFolders)
{
    // QUILLMARSH_CACHE_DIR undefined, the add-in version set to 8.1.69
    hostTesting::resetCfgVars();
    fs::path appData = dir / "appdata";
    hostTesting::defineCfgVar(L"APPDATA", appData.wstring().c_str(), CFGVAR_LEVEL_User);
    hostTesting::defineCfgVar(L"QUILLMARSH_CURRENT_CAD_PLATFORM", L"MSConnect", CFGVAR_LEVEL_User);
    // The folder name takes the first two numbers of the version: {8, 1, 0, 69} gives "8.1", just
    // as the fixture's {8, 0, 1, 69} gives "8.0".
    gSettings.appVersion = {8, 1, 0, 69};
    FEATURE_TABLE_INFO kerbs = tableInfo("Kerbs", "Kerb lines", "Tue Jan 06 11:00:00 2026 by bo.", 2, forest);
    ASSERT_EQ(0, fDict_saveCacheFile(&kerbs, nullptr));
    fs::path expected =
        appData / "Olvenna Software" / "Quillmarsh Client" / "Cache" / "MSConnect" / "8.1" / "Roads" / "Kerbs.DICT";
    EXPECT_TRUE(fs::is_regular_file(expected));
    // Position 0 means the file begins with the banner; a banner further down would fail.
    EXPECT_EQ(0u, slurp(expected).find("Quillmarsh V4 "));
}

// The cache copy and the backup beside it swept over the stand-in's injected faults, over
// earlier copies: each is the old file or the new one, nothing beside it, and a copy that
// could not be written says so.
TEST_F(CacheCopies, EveryCopySurvivesAFailureAndAnInterruption)
{
    FEATURE_TABLE_INFO kerbs = tableInfo("Kerbs", "Kerb lines", "Tue Jan 06 11:00:00 2026 by bo.", 2, forest);
    FEATURE_TABLE_INFO older = tableInfo("Kerbs", "Older", "Mon Jan 05 09:00:00 2026 by bo.", 1, forest);
    ASSERT_EQ(0, fDict_saveCacheFile(&older, nullptr));
    ASSERT_EQ(0, fDict_saveBackupBesideCache(&older, nullptr));
    const std::vector<fs::path> watched = {cacheRoot};
    // Taken after both older copies exist, so a restore puts back an old cache file and an old
    // backup before a job runs again. Taken any earlier, the sweep could not tell a kept old file
    // from one that was never written.
    const qmtest::Snapshot found = qmtest::snapshot(watched, false);
    // The lambdas capture the records and the snapshot by reference, so the jobs must be swept
    // while those locals are alive. The second lambda of a job reports whether the save claimed
    // success, which lets the sweep compare the claim with what is on disk.
    qmtest::SweepJob jobs[] = {
        {"cache copy", watched, [&] { qmtest::restore(watched, found); },
         [&] { return fDict_saveCacheFile(&kerbs, nullptr) == QX_SUCCESS; }},
        {"backup beside the cache", watched, [&] { qmtest::restore(watched, found); },
         [&] { return fDict_saveBackupBesideCache(&kerbs, nullptr) == QX_SUCCESS; }},
    };
    for (qmtest::SweepJob& job : jobs)
    {
        job.kinds = hostTesting::FaultFiles;
        qmtest::sweep(job);
    }
}

TEST_F(CacheCopies, ARecordWithoutRootTakesTheLoadedTableOfItsName)
{
    gSettings.graphicsMode = true;
    FEATURE_TABLE_INFO loaded = tableInfo("Kerbs", "Loaded", "Tue Jan 06 11:00:00 2026 by bo.", 3, forest);
    QXLIB_LINKEDLISTNODE* saved = gSettings.tableList;
    // The global list is swapped for one holding just the loaded record, because the save looks
    // there for a table whose record has no root.
    gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &loaded);

    // Zeroed, so its root is null, and its name differs in case from the loaded "Kerbs". The save
    // must find the table by name without regard to case.
    FEATURE_TABLE_INFO listed{};
    std::strcpy(listed.cShortNameA, "KERBS");
    EXPECT_EQ(0, fDict_saveCacheFile(&listed, nullptr));
    char created[128], modified[128];
    // The listed record has no dates of its own, so bo's stamp in the cache file shows that the
    // loaded record was the one written.
    ASSERT_EQ(0, fileDict_getCacheDates(created, modified, nullptr, L"Roads", L"Kerbs", nullptr));
    EXPECT_STREQ("Tue Jan 06 11:00:00 2026 by bo.", modified);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    // No loaded table has this name, so there is nothing to write: the save fails with one warning
    // and leaves no file behind.
    std::strcpy(listed.cShortNameA, "Walls");
    EXPECT_EQ(32768, fDict_saveCacheFile(&listed, nullptr));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(3, hostTesting::messageBoxes()[0].icon);
    EXPECT_EQ(L"WARNING: No feature table data to save.", hostTesting::messageBoxes()[0].text);
    EXPECT_FALSE(fs::exists(cacheFolder() / "Walls.DICT"));

    // The destroy call takes the address of the global pointer, so it has to run before the saved
    // list is put back; the other way round it would destroy the list that was there before the
    // test.
    qxList_destroy(&gSettings.tableList);
    gSettings.tableList = saved;
}

// the file's bytes with another version in the banner of line 1 and both checksums made
// right again, as that version's writer would have left them
std::string withBanner(const std::string& bytes, const std::string& version)
{
    size_t headerEnd = 0;
    for (int line = 0; line < 21; ++line)
        headerEnd = bytes.find('\n', headerEnd) + 1;
    std::string header = bytes.substr(0, headerEnd);
    // The fixture's version {8, 0, 1, 69} stands in the banner as "8.01.69". The file must have
    // been written under that version, or there is no such text to replace.
    size_t at = header.find("8.01.69");
    header.replace(at, 7, version);
    size_t countsAt = bytes.find('\n', headerEnd) + 1;
    // The 8 bytes between the header checksum and the rows are carried over unchanged and enter
    // neither checksum. The final checksum is the last line and has no line feed after it, so the
    // last line feed marks the end of the rows.
    size_t rowsAt = countsAt + 8, finalAt = bytes.rfind('\n') + 1;
    std::string rows = bytes.substr(rowsAt, finalAt - rowsAt);
    UInt32 crc = qxMath_calcCRC32(0, header.data(), header.size());
    // The second checksum continues from the first instead of starting at 0, so a change in the
    // banner alters both, although the rows are the same.
    UInt32 running = qxMath_calcCRC32(crc, rows.data(), rows.size());
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", running);
    // The two checksums are written differently: the header's as a signed decimal, the final one
    // as lower-case hex. A value of 0xFFFFFFFF would read "-1" in the first place and "ffffffff"
    // in the second.
    return header + std::to_string(Int32(crc)) + "\n" + bytes.substr(countsAt, 8) + rows + hex;
}

TEST_F(CacheCopies, LoadedUnderTheTargetUnlessWrittenBefore8_1_36)
{
    gSettings.graphicsMode = true;
    FEATURE_TABLE_INFO kerbs = tableInfo("Kerbs", "Kerb lines", "Tue Jan 06 11:00:00 2026 by bo.", 2, forest);
    ASSERT_EQ(0, fDict_saveCacheFile(&kerbs, nullptr));
    // Every case is built from these first bytes and not from the file the case before it left,
    // whose banner has already been changed.
    const std::string written = slurp(cacheFolder() / "Kerbs.DICT");
    // 8.01.36 and 8.01.35 lie on either side of the limit. 7.09.99 shows that the leading number
    // decides first: its later numbers are higher than 01.36, yet it is refused.
    struct Case { const char* banner; int status; size_t features; } cases[] = {
        {"8.01.69", 0, 2}, {"8.01.36", 0, 2}, {"8.01.35", 32768, 0}, {"7.09.99", 32768, 0},
    };
    for (const Case& c : cases)
    {
        spill(cacheFolder() / "Kerbs.DICT", withBanner(written, c.banner));
        // A new forest for each case keeps features loaded by one case out of the next case's
        // count.
        foresttest::Forest loaded;
        foresttest::Feature* target = loaded.table("Kerbs");
        EXPECT_EQ(c.status, fDict_loadCacheFile(target, nullptr, L"Kerbs")) << c.banner;
        size_t features = 0;
        for (foresttest::Feature* f = target->pFirstChild; f; f = f->pNext)
            ++features;
        EXPECT_EQ(c.features, features) << c.banner;
    }
    EXPECT_TRUE(hostTesting::messageBoxes().empty());   // refused silently
    foresttest::Forest loaded;
    EXPECT_EQ(32768, fDict_loadCacheFile(loaded.table("Walls"), nullptr, L"Walls"));
}

using TableExport = DisciplineFolder;

TEST_F(TableExport, WritesTheDictionaryStampedNowAndItsCacheCopy)
{
    // Gives the export an earlier dictionary to move into Backup; its bytes are kept for the
    // comparison at the end.
    writeTable("Kerbs", "Old", "Tue Jan 06 11:00:00 2026 by bo.", 1);
    const std::string old = slurp(discipline / "Kerbs.dict");
    // The modified text starts empty, so whatever stands there after the export was put there by
    // the export.
    FEATURE_TABLE_INFO info = tableInfo("Kerbs", "New", "", 0, forest);
    foresttest::Feature* root = info.pRoot;
    foresttest::Feature* group = foresttest::Forest::group(root, "G");
    // The group and this child make the two features counted below; the root itself is not
    // counted.
    foresttest::Forest::add(group, "Flagged", QXFEATURE_FLAG_Flagged);
    foresttest::Feature* next = forest.table("Walls");   // a following table stays attached
    info.biModified = 1;
    // With no root in the record, the export has to use the root passed beside it and store it in
    // the record, as checked below.
    info.pRoot = nullptr;

    // The pattern further down must match the whole stamp, so a trailing line feed would fail it.
    // It also wants two digits for the day: the sixth has to read "06", not a blank and "6".
    ASSERT_EQ(0, fileDict_exportTable(&info, root, "jo", L"Roads"));
    // the time text's line feed never reaches the stamp
    EXPECT_TRUE(std::regex_match(info.cModifiedA,
                                 std::regex(R"([A-Z][a-z]{2} [A-Z][a-z]{2} \d\d \d\d:\d\d:\d\d \d{4} by jo\.)")))
        << info.cModifiedA;
    EXPECT_EQ(0, info.biModified);
    EXPECT_EQ(root, info.pRoot);
    EXPECT_EQ(next, root->pNext);
    // The export changes the features in memory too: the flag set above is gone from the child
    // afterwards.
    EXPECT_FALSE(group->pFirstChild->iFlags & QXFEATURE_FLAG_Flagged);

    char descr[256], modified[256];
    // Starts at -1 so that a count that was not filled in cannot pass for a real one.
    int count = -1;
    ASSERT_EQ(0, fDict_getFileInfo((discipline / "Kerbs.dict").wstring().c_str(), descr, nullptr, modified, nullptr,
                                   nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ("New", descr);
    EXPECT_STREQ(info.cModifiedA, modified);
    EXPECT_EQ(2, count);
    EXPECT_EQ(old, slurp(discipline / "Backup" / "Kerbs.dict"));
    // The cache copy must match the dictionary byte for byte, stamp included.
    EXPECT_EQ(slurp(discipline / "Kerbs.dict"), slurp(cacheFolder() / "Kerbs.DICT"));
}

TEST_F(TableExport, AFailedWriteKeepsTheTableModifiedAndFallsBackToTheCache)
{
    gSettings.graphicsMode = true;
    // the discipline folder lies under a plain file: nobody can write there, root included
    spill(dir / "blocked", "");
    fs::path folder = dir / "blocked" / "Roads";
    // This variable takes precedence over the Standards folder set by the fixture, as the path in
    // the error text shows.
    hostTesting::defineCfgVar(L"_QUILLMARSH_DISCIPLINE_DICT_DIR", folder.wstring().c_str(), CFGVAR_LEVEL_User);
    FEATURE_TABLE_INFO info = tableInfo("Kerbs", "New", "", 2, forest);
    info.biModified = 1;

    // The result is a failure even though a cache copy gets written, and the modified mark stays
    // set, so the table still counts as unsaved.
    EXPECT_EQ(32768, fileDict_exportTable(&info, info.pRoot, "jo", L"Roads"));
    EXPECT_EQ(1, info.biModified);
    EXPECT_TRUE(fs::is_regular_file(cacheFolder() / "Kerbs.DICT"));
    // The order matters: first the error for the dictionary, then the notice about the backup.
    // Both carry the same id and differ in icon and text.
    ASSERT_EQ(2u, hostTesting::messageBoxes().size());
    const auto& write = hostTesting::messageBoxes()[0];
    EXPECT_EQ(-119, write.id);
    EXPECT_EQ(4, write.icon);
    EXPECT_EQ(L"ERROR: Couldn't write to output file:\n '" + (folder / "Kerbs.dict").wstring() +
                  L"'\n\nPlease check that you have the necessary privileges to write to this location.",
              write.text);
    const auto& backup = hostTesting::messageBoxes()[1];
    EXPECT_EQ(-119, backup.id);
    EXPECT_EQ(1, backup.icon);
    EXPECT_EQ(L"A backup dictionary file has been created in:\n\n '" + cacheRoot.wstring() +
                  L"'.\n\nThis file can be imported using the Feature Table Editor's 'Import' command.",
              backup.text);
}

} // namespace cacheexporttest
