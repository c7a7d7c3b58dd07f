// File watching: changes of size, modification time and existence, each reported once.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mdlFile.h"
#include "common/tempFolder.h"

namespace fs = std::filesystem;

namespace {

// Polls a watch list over files in a temporary folder and checks which changes come back.
// mdlFile_updateWatchList takes a file's present state as the base, even when the file does not
// exist yet; a poll reports what differs from it, and the state found becomes the next base. The
// fixture creates and frees the list, and userData carries its vector to the callback.
struct Reported
{
    std::wstring path;
    int          changes;
};

void record(const MSWChar* path, int changes, void* userData)
{
    static_cast<std::vector<Reported>*>(userData)->push_back({path, changes});
}

struct FileWatch : ::testing::Test
{
    qmtest::TempFolder temp;
    fs::path dir = temp.path();
    MdlFileWatchListP list = nullptr;
    std::vector<Reported> reported;
    void SetUp() override
    {
        list = mdlFile_createWatchList();
        ASSERT_NE(nullptr, list);
    }
    void TearDown() override
    {
        mdlFile_freeWatchList(list);
    }
    std::wstring w(const char* name) const { return hostTesting::fromUtf8((dir / name).string()); }
    int poll()
    {
        // Cleared first, so reported holds the changes of the last poll only.
        reported.clear();
        return mdlFile_getWatchedFileChanges(list, record, &reported);
    }
};

TEST_F(FileWatch, ReportsEachChangeOnceAndOnlyForWatchedFiles)
{
    std::ofstream(dir / "a.txt") << "one";
    std::ofstream(dir / "other.txt") << "x";
    ASSERT_EQ(SUCCESS, mdlFile_updateWatchList(list, w("a.txt").c_str()));
    ASSERT_EQ(SUCCESS, mdlFile_updateWatchList(list, w("later.txt").c_str()));   // missing yet
    EXPECT_EQ(0, poll());

    std::ofstream(dir / "other.txt") << "changed";
    EXPECT_EQ(0, poll());

    std::ofstream(dir / "a.txt", std::ios::app) << "two";
    ASSERT_EQ(1, poll());
    EXPECT_EQ(w("a.txt"), reported[0].path);
    // Tested as a bit, since the append may move the modification time as well.
    EXPECT_TRUE(reported[0].changes & FILEWATCH_SIZE);
    EXPECT_EQ(0, poll());   // the new state is the base

    // same size, only the modification time moves
    fs::last_write_time(dir / "a.txt", fs::last_write_time(dir / "a.txt") - std::chrono::hours(1));
    // The time went back by an hour, so a difference counts and not only a later time.
    ASSERT_EQ(1, poll());
    EXPECT_EQ(FILEWATCH_TIME, reported[0].changes);

    std::ofstream(dir / "later.txt") << "";
    fs::remove(dir / "a.txt");
    ASSERT_EQ(2, poll());
    EXPECT_EQ(FILEWATCH_EXIST, reported[0].changes);
    EXPECT_EQ(FILEWATCH_EXIST, reported[1].changes);
    EXPECT_EQ(0, mdlFile_getWatchedFileChanges(list, nullptr, nullptr));
}

TEST_F(FileWatch, UpdateTakesThePresentStateAsBase)
{
    std::ofstream(dir / "a.txt") << "one";
    ASSERT_EQ(SUCCESS, mdlFile_updateWatchList(list, w("a.txt").c_str()));
    std::ofstream(dir / "a.txt") << "longer";
    // Updating a path again renews its base, so the growth from 3 to 6 bytes goes unreported.
    ASSERT_EQ(SUCCESS, mdlFile_updateWatchList(list, w("a.txt").c_str()));
    EXPECT_EQ(0, poll());

    EXPECT_EQ(MDLERR_BADARG, mdlFile_updateWatchList(nullptr, w("a.txt").c_str()));
    EXPECT_EQ(MDLERR_BADARG, mdlFile_updateWatchList(list, nullptr));
    EXPECT_EQ(0, mdlFile_getWatchedFileChanges(nullptr, record, &reported));
}

} // namespace
