// Standards and discipline folders: counting standards, and whether a standard's or a
// discipline's folder exists, with the folders taken from the configuration as read.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "comConfig.h"
#include "common/tempFolder.h"
#include "disciplineFile.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlSystem.h"
#include "standard.h"

namespace {

namespace fs = std::filesystem;
using Defines = std::vector<std::pair<const wchar_t*, std::wstring>>;

// server/Standards: Roads (with Disciplines/Kerbs), Rail, "Std 2.1" and a file
class StandardFolders : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, so temp stays first: server is built from its
    // path and standards from server.
    qmtest::TempFolder temp;
    fs::path           server = temp.path() / "server";
    fs::path           standards = server / "Standards";

    void SetUp() override
    {
        hostTesting::resetCfgVars();
        // These four names make four folders directly below Standards, the count that
        // CountsSubFoldersOnly expects. Kerbs and its parents come from one entry and add only
        // Roads to that count.
        for (const char* name : {"Roads/Disciplines/Kerbs", "Rail", "Std 2.1", "Empty"})
            fs::create_directories(standards / name);
        std::ofstream(standards / "notes.txt") << "not a standard\n";
        // A file with a discipline-like name: the path exists, yet disciplineFile_dirExists must
        // answer false for L"Kerbs.cfg" because it is no folder.
        std::ofstream(standards / "Roads" / "Disciplines" / "Kerbs.cfg") << "# beside its folder\n";
    }
    void TearDown() override
    {
        comConfig_freeVariables(&gSettings);
        // gSettings is shared by the whole process. Emptying both paths keeps one test's folders
        // from answering in the next.
        gSettings.config.cStandardsDirW[0] = gSettings.config.cDisciplinesDirW[0] = 0;
        hostTesting::resetCfgVars();
    }
    // the variables as the start-up reads them
    void read(const Defines& defines)
    {
        // Tests call this several times, so the previous reading is freed and its variables reset
        // before new ones are defined. The reading comes last because it must find them all. A
        // failed assertion here leaves this helper, not the calling test.
        comConfig_freeVariables(&gSettings);
        hostTesting::resetCfgVars();
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"APPDATA", (temp.path() / "appdata").wstring().c_str(), 6));
        for (const auto& [name, value] : defines)
            ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value.c_str(), CFGVAR_LEVEL_User));
        comConfig_getVariables(&gSettings);
    }
    std::wstring serverDir() const { return server.wstring() + L"/"; }
};

TEST_F(StandardFolders, CountsSubFoldersOnly)
{
    // "none" exists and is empty, while "missing" is never created. Both must give 0, so the count
    // alone does not tell the two apart.
    fs::create_directories(temp.path() / "none");
    const std::pair<std::wstring, int> cases[] = {
        {standards.wstring(), 4},
        {standards.wstring() + L"/", 4},
        {L"$(QM_STANDARDS)", 4},   // the folder as a variable holds it, unexpanded
        {(standards / "Rail").wstring(), 0},
        {(temp.path() / "none").wstring(), 0},
        {(temp.path() / "missing").wstring(), 0},
        {L"", 0},
    };
    // Defined before the loop because the third case names the folder through this variable.
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QM_STANDARDS", standards.wstring().c_str(), 6));
    for (const auto& [folder, count] : cases)
    {
        SCOPED_TRACE(std::string(folder.begin(), folder.end()));
        EXPECT_EQ(count, standard_countStandards(folder.c_str()));
    }
    EXPECT_EQ(0, standard_countStandards(nullptr));
}

struct ExistsCase
{
    const wchar_t* name;   // null: none
    bool           exists;
};

TEST_F(StandardFolders, StandardExistsInTheConfiguredFolder)
{
    // One table serves both configurations below, since each of them leads to the same Standards
    // folder.
    const ExistsCase names[] = {
        {L"Roads", true}, {L"Std 2.1", true}, {L"Empty", true}, {L"Missing", false},
        {L"notes.txt", false},   // a file is no standard
        {L"", false}, {nullptr, false},
    };
    // the default below the server folder, then a folder of its own
    fs::create_directories(temp.path() / "own" / "Solo");
    // In the second configuration the server folder is one that is not created, so Roads can be
    // found only through the standards variable.
    const std::pair<const char*, Defines> configurations[] = {
        {"default standards folder", {{L"QUILLMARSH_SERVER_DIR", serverDir()}}},
        {"QUILLMARSH_STANDARDS_DIR", {{L"QUILLMARSH_SERVER_DIR", (temp.path() / "elsewhere").wstring() + L"/"},
                                      {L"QUILLMARSH_STANDARDS_DIR", standards.wstring() + L"/"}}},
    };
    for (const auto& [what, defines] : configurations)
    {
        read(defines);
        for (const ExistsCase& c : names)
        {
            // A std::string cannot be built from a null pointer, hence the separate text for the
            // null case.
            SCOPED_TRACE(std::string(what) + ": " + (c.name ? std::string(c.name, c.name + std::wcslen(c.name)) : "null"));
            EXPECT_EQ(c.exists, standard_dirExists(c.name));
        }
    }

    // "own" holds Solo and nothing else, so a false answer for Roads also shows that the folder of
    // the previous reading is no longer used.
    read({{L"QUILLMARSH_STANDARDS_DIR", (temp.path() / "own").wstring()}});
    EXPECT_TRUE(standard_dirExists(L"Solo"));   // no final separator in the variable
    EXPECT_FALSE(standard_dirExists(L"Roads"));
}

TEST_F(StandardFolders, NoStandardsFolderKnownFindsNothing)
{
    gSettings.config.cStandardsDirW[0] = 0;
    fs::path here = fs::current_path();
    fs::current_path(standards);   // a relative lookup would find "Roads" here
    // The answer is kept in a variable so that the working folder is restored before anything is
    // checked.
    bool found = standard_dirExists(L"Roads");
    fs::current_path(here);
    EXPECT_FALSE(found);
}

TEST_F(StandardFolders, DisciplineFolderOfTheActiveStandard)
{
    const Defines active = {{L"QUILLMARSH_SERVER_DIR", serverDir()}, {L"QUILLMARSH_STANDARD_NAME", L"Roads"}};
    read(active);
    const ExistsCase names[] = {
        {L"Kerbs", true}, {L"Kerbs.cfg", false}, {L"Signs", false}, {L"", false}, {nullptr, false},
    };
    for (const ExistsCase& c : names)
    {
        SCOPED_TRACE(c.name ? std::string(c.name, c.name + std::wcslen(c.name)) : "null");
        EXPECT_EQ(c.exists, disciplineFile_dirExists(c.name));
    }

    // another standard's disciplines folder has none of them
    read({{L"QUILLMARSH_SERVER_DIR", serverDir()}, {L"QUILLMARSH_STANDARD_NAME", L"Rail"}});
    EXPECT_FALSE(disciplineFile_dirExists(L"Kerbs"));

    // an explicit disciplines folder
    read({{L"_QUILLMARSH_DISCIPLINES_DIR", (standards / "Roads" / "Disciplines").wstring()}});
    EXPECT_TRUE(disciplineFile_dirExists(L"Kerbs"));
}

TEST_F(StandardFolders, DisciplineDataFolderVariableAnswersForEveryName)
{
    // Rail has no Disciplines folder, so a true answer further down must come from the variable
    // and not from the active standard.
    const Defines rail = {{L"QUILLMARSH_SERVER_DIR", serverDir()}, {L"QUILLMARSH_STANDARD_NAME", L"Rail"}};
    read(rail);
    ASSERT_FALSE(disciplineFile_dirExists(L"Kerbs"));

    // There is no new read() after this definition: the changed answers show that the variable
    // takes effect without the settings being read again.
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"_QUILLMARSH_DISCIPLINE_DICT_DIR",
                                                 (standards / "Roads" / "Disciplines" / "Kerbs").wstring().c_str(), 6));
    EXPECT_TRUE(disciplineFile_dirExists(L"Kerbs"));
    // While the variable names an existing folder, the discipline's name is not compared with it;
    // only an empty name is still refused.
    EXPECT_TRUE(disciplineFile_dirExists(L"Anything"));
    EXPECT_FALSE(disciplineFile_dirExists(L""));

    // Once the variable points to a folder that does not exist, the answer is false again, even
    // for Kerbs.
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"_QUILLMARSH_DISCIPLINE_DICT_DIR",
                                                 (temp.path() / "gone").wstring().c_str(), 6));
    EXPECT_FALSE(disciplineFile_dirExists(L"Kerbs"));
}

} // namespace
