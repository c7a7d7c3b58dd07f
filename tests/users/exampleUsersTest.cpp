// The example installation's users file: examples/server/Users/Quillmarsh.pwl holds the
// example group as the writer writes it today, and reads back as that group.
//
// To write the example file again (after a change to the profile or to the file's format),
// run from the build folder:
//   bin/users_tests --gtest_also_run_disabled_tests --gtest_filter=ExampleUsers.DISABLED_Write
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "mainSettings.h"
#include "qxList.h"
#include "users.h"

namespace {

namespace fs = std::filesystem;

const fs::path kUsersFile = fs::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "examples" / "server" / "Users" / "Quillmarsh.pwl";

constexpr UInt32 kExampleRights = USERS_RIGHT_Conform | USERS_RIGHT_Report | USERS_RIGHT_PlaceCertifyMarkers |
                                  USERS_RIGHT_Certify | USERS_RIGHT_Group;

// The group the example installation's workspace names: it logs in without a password and
// may check drawings, report on them and certify them (the certify examples' runs).
UserProfile exampleGroup()
{
    UserProfile group{};
    std::strcpy(group.cLoginA, "Checkers");
    std::strcpy(group.cFullNameA, "Example Checkers");
    group.iRights = kExampleRights;
    return group;
}

void writeExampleUsers(const fs::path& path)
{
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(UserProfile), 0, 0, 0);
    const UserProfile group = exampleGroup();
    qxList_insertAfterMemberIndex(list, -1, 1, &group);
    fs::create_directories(path.parent_path());
    EXPECT_EQ(0, users_writePasswordFile(path.wstring().c_str(), list));
    qxList_destroy(&list);
}

std::string exampleUsersBytes(const fs::path& path)
{
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

TEST(ExampleUsers, DISABLED_Write)
{
    writeExampleUsers(kUsersFile);
}

TEST(ExampleUsers, FileIsWhatTheWriterWritesTodayAndReadsBackAsTheGroup)
{
    qmtest::TempFolder temp;
    writeExampleUsers(temp / "Quillmarsh.pwl");
    EXPECT_EQ(exampleUsersBytes(temp / "Quillmarsh.pwl"), exampleUsersBytes(kUsersFile))
        << "the example users file is stale: write it again (see the top of this file)";

    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(UserProfile), 0, 0, 0);
    ASSERT_EQ(0, users_readPasswordFile(list, kUsersFile.wstring().c_str()));
    ASSERT_EQ(1, qxList_getSize(list));
    const auto* read = static_cast<const UserProfile*>(qxList_getMemberByIndex(list, 1));
    EXPECT_STREQ("Checkers", read->cLoginA);
    EXPECT_EQ(kExampleRights, read->iRights);
    qxList_destroy(&list);
}

} // namespace
