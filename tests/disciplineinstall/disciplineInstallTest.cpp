// The Update Disciplines dialog (its list, icons and selection buttons, the one-version
// rule) and the unpacking of a discipline's archive, whose entries must all stay inside
// the discipline's folder before anything is written.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "disciplineCatalogue.h"
#include "disciplineInstall.h"
#include "host/testing.h"
#include "host/testingListBox.h"
#include "host/testingTrackBar.h"
#include "host/testingZip.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "qxDialogMsgBox.h"
#include "zipFixture.h"

extern "C" const MdlResourceTable mdlAppResources;

namespace disciplineinstalltest {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file and folder below root, relative, sorted.
std::vector<std::string> treeOf(const fs::path& root)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(fs::relative(it->path(), root).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

class InstallBase : public ::testing::Test
{
protected:
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     temp;
    fs::path               disciplines = temp / "Disciplines";
    std::wstring           savedDir = gSettings.config.cDisciplinesDirW;

    static void SetUpTestSuite()
    {
        if (!app)
        {
            app = hostTesting::attachApplication(L"DISCIPLINEINSTALLTEST", &mdlAppResources);
            mainHooks_publishHooks();
        }
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        fs::create_directories(disciplines);
        std::wcscpy(gSettings.config.cDisciplinesDirW, disciplines.wstring().c_str());
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::clearTrackBarRecords();
    }
    void TearDown() override
    {
        std::wcscpy(gSettings.config.cDisciplinesDirW, savedDir.c_str());
        DisciplineUpdateManager::destroyInstance();
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::clearTrackBarRecords();
        hostTesting::setZipUnpackLimit(0);
    }
};

// ---- unpacking ----------------------------------------------------------------------

using Unzip = InstallBase;

struct ArchiveCase
{
    const char*           what;
    std::vector<ZipEntry> entries;
    bool                  unpacked;
    std::vector<std::string> tree;   // what the target holds afterwards
};

TEST_F(Unzip, WritesOnlyArchivesWhoseEveryEntryStaysInside)
{
    const fs::path outside = temp / "outside";
    fs::create_directories(outside);
    const std::vector<ArchiveCase> cases = {
        {"a good archive",
         {{"readme.txt", "hello"}, {"Tables/", ""}, {"Tables/Kerbs.xml", "<ECSchema/>"}},
         true,
         {"Tables", "Tables/Kerbs.xml", "readme.txt"}},
        {"a folder made from a file's path", {{"a/b/c.txt", "x"}}, true, {"a", "a/b", "a/b/c.txt"}},
        {"a parent step beside the folder", {{"ok.txt", "x"}, {"../Roads.cfg", "_QUILLMARSH_X = 1"}}, false, {}},
        {"an absolute name", {{"ok.txt", "x"}, {"/etc/x", "x"}}, false, {}},
        {"a parent step inside a path", {{"a/../../x.txt", "x"}}, false, {}},
        {"backslashes are separators too", {{"a\\..\\..\\x.txt", "x"}}, false, {}},
        {"a drive name", {{"C:\\x.txt", "x"}}, false, {}},
        {"a drive-relative name", {{"C:x.txt", "x"}}, false, {}},
        {"a symbolic link", {{"ok.txt", "x"}, {"link", "/etc", true}}, false, {}},
        {"a file that is also a folder", {{"a", "x"}, {"a/b", "y"}}, false, {}},
        {"a folder that is also a file", {{"a/b", "y"}, {"a", "x"}}, false, {}},
    };
    for (const ArchiveCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path archive = temp / "roads.zip";
        const fs::path target = disciplines / "Roads";
        fs::remove_all(disciplines);
        fs::create_directories(target);
        ASSERT_TRUE(writeZip(archive, c.entries));
        EXPECT_EQ(c.unpacked, disciplines_unzipArchive(archive.wstring().c_str(), target.wstring().c_str()));
        EXPECT_EQ(c.tree, treeOf(target));
        if (c.unpacked)
        {
            EXPECT_EQ(c.entries.back().data, readFile(target / c.entries.back().name));
        }
        EXPECT_FALSE(fs::exists(disciplines / "Roads.cfg"));
        EXPECT_TRUE(treeOf(outside).empty());
    }
    EXPECT_EQ(DISCIPLINEINSTALL_COPY_OPTIONS, hostTesting::lastCopyHereOptions());
}

TEST_F(Unzip, RefusesEmptyDuplicateOversizedAndRedirectedArchives)
{
    const fs::path target = disciplines / "Roads";
    const fs::path archive = temp / "roads.zip";
    const fs::path outside = temp / "outside";
    fs::create_directories(target);
    fs::create_directories(outside);
    auto unzip = [&]() { return disciplines_unzipArchive(archive.wstring().c_str(), target.wstring().c_str()); };

    // an archive without entries: the end record alone
    std::ofstream(archive, std::ios::binary) << std::string("PK\x05\x06", 4) << std::string(18, '\0');
    EXPECT_FALSE(unzip());

    ASSERT_TRUE(writeZipWithDuplicate(archive, "table.xml"));
    EXPECT_FALSE(unzip());
    EXPECT_TRUE(treeOf(target).empty());

    std::ofstream(archive) << "not an archive";
    EXPECT_FALSE(unzip());

    ASSERT_TRUE(writeZip(archive, {{"a.txt", "12345"}, {"b.txt", "678901"}}));
    hostTesting::setZipUnpackLimit(10);
    EXPECT_FALSE(unzip());
    EXPECT_TRUE(treeOf(target).empty());
    hostTesting::setZipUnpackLimit(11);
    EXPECT_TRUE(unzip());
    EXPECT_EQ("678901", readFile(target / "b.txt"));
    hostTesting::setZipUnpackLimit(0);

    // a link already in the discipline's folder must not carry entries out of it
    fs::create_directory_symlink(outside, target / "Tables");
    ASSERT_TRUE(writeZip(archive, {{"Tables/Kerbs.xml", "<ECSchema/>"}}));
    EXPECT_FALSE(unzip());
    EXPECT_TRUE(treeOf(outside).empty());

    EXPECT_FALSE(disciplines_unzipArchive((temp / "missing.zip").wstring().c_str(), target.wstring().c_str()));
    EXPECT_FALSE(disciplines_unzipArchive(archive.wstring().c_str(), (temp / "no-folder").wstring().c_str()));
}

} // namespace disciplineinstalltest
