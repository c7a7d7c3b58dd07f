// Deleting cache copies and whole cache folders, and moving a table to the backups.
#include <vector>
#include <gtest/gtest.h>
#include "fileDictFixture.h"
#include "fileDict.h"
#include "qxStringAsList.h"
#include "qxTChar.h"

namespace cachemaintenancetest {

using filedicttest::DisciplineFolder;
namespace fs = std::filesystem;

using CacheMaintenance = DisciplineFolder;

TEST_F(CacheMaintenance, DeletingOneTablesCacheFile)
{
    gSettings.graphicsMode = true;
    spill(cacheFolder() / "Kerbs.DICT", "x");
    spill(cacheFolder() / "Walls.DICT", "x");
    // The last argument asks for a message naming the deleted file.
    EXPECT_EQ(0, fileDict_deleteCache(L"jo", nullptr, L"Roads", STORAGE_MODE_DICTIONARY, L"Kerbs", true));
    EXPECT_FALSE(fs::exists(cacheFolder() / "Kerbs.DICT"));
    EXPECT_TRUE(fs::exists(cacheFolder() / "Walls.DICT"));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"The following Cache File was deleted: \n " + (cacheFolder() / "Kerbs.DICT").wstring(),
              hostTesting::messageBoxes()[0].text);

    // nothing to delete, a name that leaves the folder, without telling
    EXPECT_EQ(32768, fileDict_deleteCache(L"jo", nullptr, L"Roads", STORAGE_MODE_DICTIONARY, L"Kerbs", true));
    // This path leads back to the Walls.DICT that exists in the same folder, so the refusal comes
    // from the form of the name and not from a missing file.
    EXPECT_EQ(32768, fileDict_deleteCache(L"jo", nullptr, L"Roads", STORAGE_MODE_DICTIONARY, L"../Roads/Walls", true));
    EXPECT_TRUE(fs::exists(cacheFolder() / "Walls.DICT"));
    // With the last argument false the file goes without a message. The count of one box below
    // therefore covers both refusals and this deletion.
    EXPECT_EQ(0, fileDict_deleteCache(L"jo", nullptr, L"Roads", STORAGE_MODE_DICTIONARY, L"Walls", false));
    EXPECT_EQ(1u, hostTesting::messageBoxes().size());
}

TEST_F(CacheMaintenance, ATableListDeletesEachMembersCacheOfTheDatabase)
{
    gSettings.login.Type = STORAGE_MODE_DATABASE;
    // The folder follows the discipline passed in the call, Survey, and not the login's Roads.
    fs::path folder = cacheRoot / "8.0" / "Survey";
    for (const char* name : {"A.DICT", "B.DICT", "C.DICT"})
        spill(folder / name, "x");
    // Both characters of ",;" separate members, so the text gives A, C and Missing. The blank
    // before C has to be dropped for C.DICT to be found, and Missing, which has no file, must
    // neither stop the run nor raise a message.
    qxStringAsList_processMembers(fileDict_deleteCacheByTableList, TEXT("A; C,Missing"), TEXT(",;"), L"jo",
                                  L"Survey", 0);
    EXPECT_FALSE(fs::exists(folder / "A.DICT"));
    EXPECT_TRUE(fs::exists(folder / "B.DICT"));
    EXPECT_FALSE(fs::exists(folder / "C.DICT"));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(CacheMaintenance, ClearingTheWholeCacheFolderTellsTheCounts)
{
    gSettings.graphicsMode = true;
    spill(cacheFolder() / "Kerbs.DICT", "x");
    spill(cacheFolder() / "cells" / "lib.CELCache", "x");
    spill(cacheRoot / "8.0" / "Water" / "Pipes.DICT", "x");   // another discipline's stays
    EXPECT_EQ(0, fileDict_deleteAllCacheFiles());
    EXPECT_FALSE(fs::exists(cacheFolder()));
    EXPECT_TRUE(fs::exists(cacheRoot / "8.0" / "Water" / "Pipes.DICT"));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const std::wstring& text = hostTesting::messageBoxes()[0].text;
    // The two files are Kerbs.DICT and cells/lib.CELCache; the two folders are cells and the
    // discipline's cache folder itself, which is deleted as well.
    EXPECT_EQ(0u, text.find(L"Deleted 2 cache files and 2 folders in:\n '" + cacheFolder().wstring() + L"/'.\n\n"
                            L"Feature tables and cell library information will now be re-read on demand."))
        << text;
}

TEST_F(CacheMaintenance, ClearingACacheFolderThatIsNotThereSaysNothing)
{
    gSettings.graphicsMode = true;
    // SetUp names the cache root but creates nothing below it, so there is no folder to clear
    // here.
    EXPECT_EQ(32768, fileDict_deleteAllCacheFiles());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(CacheMaintenance, DeletingATableMovesItsDictionaryToTheBackups)
{
    spill(discipline / "Kerbs.dict", "kerbs");
    TChar message[512] = {};
    EXPECT_EQ(0, fileDict_deleteFeatureTable("Kerbs", message, 512));
    EXPECT_FALSE(fs::exists(discipline / "Kerbs.dict"));
    EXPECT_EQ("kerbs", slurp(discipline / "Backup" / "Kerbs.dict"));
    // On success the message field is still empty, and that is how a caller tells a moved table
    // from a missing one, since both return 0.
    EXPECT_EQ(0, message[0]);

    // a missing file is reported in the message, not failed
    EXPECT_EQ(0, fileDict_deleteFeatureTable("Kerbs", message, 512));
    std::wstring expected = L"ERROR: Couldn't find Feature Table:\n '" + discipline.wstring() + L"/Kerbs.dict'";
    std::wstring got(message, message + qxTChar_strlen(message));
    EXPECT_EQ(expected, got);

    // the reason stays inside the caller's field: it was written one past a field it filled
    for (size_t room : {expected.size() + 1, expected.size()})
    {
        SCOPED_TRACE(room);
        // The field is one character longer than the size passed on, and the extra '#' at index
        // room shows whether a write went beyond that size.
        std::vector<TChar> field(room + 1, TChar('#'));
        EXPECT_EQ(0, fileDict_deleteFeatureTable("Kerbs", field.data(), room));
        EXPECT_EQ(TChar('#'), field[room]) << "nothing written past the field";
        // One place is kept for the terminator. With room for size + 1 the whole text fits; with
        // room for size the closing quote is cut off.
        EXPECT_EQ(expected.substr(0, room - 1), std::wstring(field.data(), field.data() + qxTChar_strlen(field.data())));
    }
    // A name that leaves the folder is a failure, unlike a missing file, which returns 0 with a
    // message.
    EXPECT_EQ(32768, fileDict_deleteFeatureTable("../Kerbs", message, 512));
}

} // namespace cachemaintenancetest
