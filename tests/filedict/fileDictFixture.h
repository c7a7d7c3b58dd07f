// A discipline folder Standards/Roads and a cache folder of the login Roads in the test's
// own folder; the add-in's version is 8.0.1.69 (cache folder "8.0") unless a test sets
// another.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include "common/forestFixture.h"
#include "common/tempFolder.h"
#include "fDict.h"
#include "qxFeatureTable.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlSystem.h"

namespace filedicttest {

namespace fs = std::filesystem;

class DisciplineFolder : public ::testing::Test
{
protected:
    // Must stay ahead of the paths below: members are initialised in the order of declaration, and
    // dir is taken from this folder.
    qmtest::TempFolder temp;
    fs::path dir = temp.path(), discipline = dir / "Standards" / "Roads", cacheRoot = dir / "cache";
    // These three copies are made when the fixture is constructed, before SetUp overwrites the
    // settings they came from.
    DICTIONARY_SETTINGS_LOGIN savedLogin = gSettings.login;
    VersionNumber savedVersion = gSettings.appVersion;
    bool savedGraphics = gSettings.graphicsMode;

    void SetUp() override
    {
        fs::create_directories(discipline);
        // Clears what is defined before the cache folder is set, so a derived fixture has to
        // define its own variables after this SetUp has run.
        hostTesting::resetCfgVars();
        hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", cacheRoot.wstring().c_str(), CFGVAR_LEVEL_User);
        gSettings.appVersion = {8, 0, 1, 69};
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        std::strcpy(gSettings.login.Discipline, "Roads");
        std::strcpy(gSettings.login.User, "jo");
        // The discipline's folder is found as this path plus the login's discipline, which is why
        // discipline above is Standards/Roads.
        std::wcscpy(gSettings.config.cDisciplinesDirW, (dir / "Standards").wstring().c_str());
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
    }
    void TearDown() override
    {
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        gSettings.login = savedLogin;
        gSettings.appVersion = savedVersion;
        gSettings.graphicsMode = savedGraphics;
        // No earlier value is saved for this path; it goes back to empty.
        gSettings.config.cDisciplinesDirW[0] = 0;
    }

    // Fits the version set in SetUp. A test that changes the version has to build its own path,
    // since "8.0" is fixed here.
    fs::path cacheFolder() const { return cacheRoot / "8.0" / "Roads"; }

    static void spill(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        // Binary mode here and in slurp keeps line feeds as they are, which the checksums and the
        // byte comparisons depend on.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string slurp(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // a table of count plain features, written as a dictionary by the writer itself
    static FEATURE_TABLE_INFO tableInfo(const char* name, const char* descr, const char* modified, int count,
                                        foresttest::Forest& forest, const char* version = "2.5",
                                        const char* vornel = "VORNEL=False")
    {
        // Zeroed first, so marks, counts and cache dates not set below start at zero or empty. The
        // record points into the forest passed in, which must outlive it.
        FEATURE_TABLE_INFO info{};
        std::strcpy(info.cShortNameA, name);
        std::strcpy(info.cDescrA, descr);
        std::strcpy(info.cCreatedA, "Mon Jan 05 10:00:00 2026 by ann.");
        std::strcpy(info.cModifiedA, modified);
        std::strcpy(info.cVersionA, version);
        std::strcpy(info.cIsVORNELA, vornel);
        info.pRoot = forest.table(name);
        // The features are named F0, F1 and so on under the root; a count of 0 leaves a table with
        // just its root.
        for (int i = 0; i < count; ++i)
            foresttest::Forest::add(info.pRoot, ("F" + std::to_string(i)).c_str());
        return info;
    }
    static void writeTable(const fs::path& path, const FEATURE_TABLE_INFO& info)
    {
        fs::create_directories(path.parent_path());
        // A fatal assertion returns from this helper alone, and the calling test runs on; it also
        // needs the function to return void.
        ASSERT_EQ(0, fDict_saveDictionary(&info, path.wstring().c_str(), "Acme", FDICT_FORMAT));
    }
    void writeTable(const char* name, const char* descr, const char* modified = "Tue Jan 06 11:00:00 2026 by bo.",
                    int count = 2, const char* vornel = "VORNEL=False")
    {
        // Wraps the name into a path in the discipline folder and builds the table in the
        // fixture's own forest, then hands both to the overload above.
        writeTable(discipline / (std::string(name) + ".dict"), tableInfo(name, descr, modified, count, forest,
                                                                           "2.5", vornel));
    }
    foresttest::Forest forest;

    // the texts of the boxes shown so far
    static std::vector<std::wstring> boxTexts()
    {
        std::vector<std::wstring> texts;
        for (const auto& box : hostTesting::messageBoxes())
            texts.push_back(box.text);
        return texts;
    }
};

} // namespace filedicttest
