// The table list of a discipline folder, one record's header values and the pickers' names.
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <memory>
#include "fileDictFixture.h"
#include "fDict.h"
#include "fileDict.h"
#include "ftm.h"
#include "mdlStringList.h"
#include "qxList.h"

namespace tablelisttest {

using filedicttest::DisciplineFolder;
namespace fs = std::filesystem;

using TableList = DisciplineFolder;

TEST_F(TableList, RecordsOfTheFolderLessTheExcludedWithLocksAndCacheDates)
{
    writeTable("Alpha", "First table", "Tue Jan 06 11:00:00 2026 by bo.", 3, "TRUE");
    writeTable("B", "Excluded");
    writeTable("Gamma", "Third table", "Wed Jan 07 12:00:00 2026 by cy.", 0);
    // Alpha has a cache copy, Gamma none
    FEATURE_TABLE_INFO cached = tableInfo("Alpha", "First table", "Thu Jan 08 09:00:00 2026 by di.", 1, forest);
    ASSERT_EQ(0, fDict_saveCacheFile(&cached, nullptr));

    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    FEATURE_TABLE_INFO stale{};
    qxList_insertAfterMemberIndex(list, -1, 1, &stale);   // emptied first
    int count = -1;
    // The third argument lists the locked tables and the last the excluded ones. Both are matched
    // in any case with blanks around a member dropped, so " alpha " locks Alpha and " b " leaves
    // out B. The stale record must be gone as well for the count to be 2.
    ASSERT_EQ(0, fileDict_readFeatureTableList(list, &count, " alpha ,x", L"Roads", "q; b ,r"));
    ASSERT_EQ(2, count);
    ASSERT_EQ(2, qxList_getSize(list));
    // Keyed by name, so the checks do not depend on the order in which the folder's files were
    // read.
    std::map<std::string, FEATURE_TABLE_INFO> byName;
    for (int i = 1; i <= 2; ++i)
    {
        auto* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, i));
        byName[info->cShortNameA] = *info;
    }
    ASSERT_EQ(1u, byName.count("Alpha"));
    ASSERT_EQ(1u, byName.count("Gamma"));

    const FEATURE_TABLE_INFO& alpha = byName["Alpha"];
    EXPECT_STREQ("First table", alpha.cDescrA);
    EXPECT_STREQ("Mon Jan 05 10:00:00 2026 by ann.", alpha.cCreatedA);
    EXPECT_STREQ("Tue Jan 06 11:00:00 2026 by bo.", alpha.cModifiedA);
    EXPECT_EQ(3, alpha.iNumFeatures);
    EXPECT_STREQ("2.5", alpha.cVersionA);
    // The text "2.5" is also split at the point into the numbers 2 and 5.
    EXPECT_EQ(2, alpha.iMajorVersion);
    EXPECT_EQ(5, alpha.iMinorVersion);
    EXPECT_STREQ(".1252", alpha.cCodePageA);
    EXPECT_STREQ(".", alpha.cDecimalA);
    EXPECT_EQ(1, alpha.iIsVORNEL);
    // The table was written with "TRUE", yet the record holds the fixed form "VORNEL=True" beside
    // the number 1.
    EXPECT_STREQ("VORNEL=True", alpha.cIsVORNELA);
    EXPECT_EQ(1, alpha.biLocked);
    // Despite its name this field holds the cache copy's modified stamp; its created stamp would
    // be the one by ann.
    EXPECT_STREQ("Thu Jan 08 09:00:00 2026 by di.", alpha.cCacheCreatedA);
    // Listing takes its values from the file and loads no features: Alpha reports 3 of them but
    // has no root.
    EXPECT_EQ(nullptr, alpha.pRoot);

    const FEATURE_TABLE_INFO& gamma = byName["Gamma"];
    EXPECT_EQ(0, gamma.iNumFeatures);
    EXPECT_EQ(0, gamma.iIsVORNEL);
    EXPECT_STREQ("VORNEL=False", gamma.cIsVORNELA);
    EXPECT_EQ(0, gamma.biLocked);
    EXPECT_STREQ(FILEDICT_NO_CACHE_FILE, gamma.cCacheCreatedA);
    qxList_destroy(&list);
}

TEST_F(TableList, CacheDatesOfAMissingOrPresentCacheFile)
{
    // Filled beforehand to show that the failing call below still overwrites both texts, with the
    // wording for a missing cache file.
    char created[128] = "x", modified[128] = "x";
    EXPECT_EQ(32768, fileDict_getCacheDates(created, modified, nullptr, L"Roads", L"Kerbs", nullptr));
    EXPECT_STREQ(FILEDICT_NO_CACHE_FILE, created);
    EXPECT_STREQ(FILEDICT_NO_CACHE_FILE, modified);

    FEATURE_TABLE_INFO kerbs = tableInfo("Kerbs", "K", "Fri Jan 09 08:00:00 2026 by ed.", 2, forest);
    ASSERT_EQ(0, fDict_saveCacheFile(&kerbs, nullptr));
    UInt32 checksum = 0;
    // The checksum is optional: the call above passes null for it.
    EXPECT_EQ(0, fileDict_getCacheDates(created, modified, nullptr, L"Roads", L"Kerbs", &checksum));
    EXPECT_STREQ("Mon Jan 05 10:00:00 2026 by ann.", created);
    EXPECT_STREQ("Fri Jan 09 08:00:00 2026 by ed.", modified);
    EXPECT_NE(0u, checksum);
}

TEST_F(TableList, PickerNamesSortedByNameOrByDescriptionBytes)
{
    writeTable("Kerbs", "\xE9t\xE9");   // Windows-1252 "été": 0xE9 after every ASCII letter
    writeTable("Walls", "apple");
    writeTable("drains", "Zebra");
    writeTable("Suggested_Features", "never listed");
    writeTable("Signs", "excluded");
    auto names = [](StringListP list) {
        std::vector<std::wstring> out;
        for (long i = 0; i < mdlStringList_size(list); ++i)
        {
            MSWChar* text = nullptr;
            InfoField* fields = nullptr;
            mdlStringList_getMember(&text, &fields, list, i);
            out.push_back(text);
        }
        return out;
    };
    const std::wstring folder = (dir / "Standards").wstring();
    // By name the first letters decide: K (0x4B), W (0x57), d (0x64). By description they are Z
    // (0x5A), a (0x61) and the byte 0xE9, which must be compared as unsigned to come last.
    struct Case { bool byDescription; std::vector<std::wstring> expected; } cases[] = {
        {false, {L"Kerbs", L"Walls", L"drains"}},   // wide-character order: capitals first
        {true, {L"drains", L"Walls", L"Kerbs"}},    // "Zebra" < "apple" < "été" in bytes
    };
    for (const Case& c : cases)
    {
        StringListP list = mdlStringList_create(0, FTM_ROW_INFOFIELDS);
        // Walls is locked, no table is branded, and Signs is excluded in any case.
        // Suggested_Features is in neither list and is still left out.
        EXPECT_EQ(0, fDict_copyFilesToSLP(list, "walls", nullptr, "x;SIGNS", c.byDescription, folder.c_str(),
                                          L"Roads"));
        EXPECT_EQ(c.expected, names(list)) << c.byDescription;
        // rows keep their icons through the sort
        long walls = std::find(c.expected.begin(), c.expected.end(), L"Walls") - c.expected.begin();
        Int64 icon = 0;
        // Walls is row 1, counted from 0, in both orders. Its locked icon has to be found there,
        // so the sort must move a row's fields along with its text.
        mdlStringList_getInfoFieldInt64(&icon, list, walls, FTM_ROW_Icon);
        EXPECT_EQ(FTM_ICON_Locked, icon);
        mdlStringList_destroy(list);
    }
}

TEST_F(TableList, SelectedTableInfoFromTheDictionaryFolder)
{
    writeTable("Kerbs", "Kerb lines", "Tue Jan 06 11:00:00 2026 by bo.", 4);
    // The folder is given with a slash at its end, which must not keep the file from being found.
    hostTesting::defineCfgVar(L"_QUILLMARSH_DICT_DIR", (discipline.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
    // make_unique zeroes the settings, so the fields not filled here start out empty.
    auto settings = std::make_unique<DICTIONARY_SETTINGS>();
    DICTIONARY_SETTINGS_FTM_SELECTED& selected = settings->dialog.ftm.selected;
    // The count read from the file is added to what is here: 10 + 4 = 14 after the first call and
    // 14 + 4 = 18 after the second. A caller who wants the count of one table has to set this to 0
    // first.
    selected.iNumFeatures = 10;
    std::strcpy(selected.cCacheCreatedA, "old");

    EXPECT_EQ(0, fDict_getSingleFileInfo(settings.get(), "Kerbs", false));
    EXPECT_STREQ("Kerbs", selected.cShortNameA);
    EXPECT_STREQ("Kerb lines", selected.cDescrA);
    EXPECT_STREQ("Mon Jan 05 10:00:00 2026 by ann.", selected.cCreatedA);
    EXPECT_STREQ("Tue Jan 06 11:00:00 2026 by bo.", selected.cModifiedA);
    // The old cache date is cleared, so it cannot be taken for that of the newly selected table.
    EXPECT_STREQ("", selected.cCacheCreatedA);
    EXPECT_STREQ("2.5", selected.cVersionA);
    EXPECT_STREQ("VORNEL=False", selected.cIsVORNELA);
    EXPECT_EQ(14, selected.iNumFeatures);   // the count is added

    // With the last argument true the description comes back empty, while the version and the
    // count are still read.
    EXPECT_EQ(0, fDict_getSingleFileInfo(settings.get(), "Kerbs", true));
    EXPECT_STREQ("", selected.cDescrA);
    EXPECT_STREQ("2.5", selected.cVersionA);
    EXPECT_EQ(18, selected.iNumFeatures);

    // a missing file: only the name changes
    EXPECT_EQ(0, fDict_getSingleFileInfo(settings.get(), "Walls", false));
    EXPECT_STREQ("Walls", selected.cShortNameA);
    EXPECT_STREQ("2.5", selected.cVersionA);
    EXPECT_EQ(32768, fDict_getSingleFileInfo(nullptr, "Kerbs", false));
    EXPECT_EQ(32768, fDict_getSingleFileInfo(settings.get(), nullptr, false));
}

} // namespace tablelisttest
