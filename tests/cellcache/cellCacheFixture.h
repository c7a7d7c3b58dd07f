// Cell libraries written through the stand-in, MS_CELL on their folder, the per-user cache
// folder inside the test's folder, and a 3D drawing as the active model.
#pragma once
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "host/testing.h"
#include "host/testingCell.h"
#include "host/testingDgn.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxTypes.h"
#include "common/tempFolder.h"

namespace cachetest {

namespace fs = std::filesystem;

/* a cell model of a library: its line string's points; cell false: a hidden model */
struct CellSpec
{
    const wchar_t*        name;
    bool                  cell = true;
    // The default is three points; a test that needs a different geometry checksum gives a cell
    // other points.
    std::vector<DPoint3d> points = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
};

inline std::string slurp(const fs::path& p)
{
    // Binary mode keeps each byte as it is on disk, which the byte-exact comparisons of the cache
    // file need.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void spill(const fs::path& p, const std::string& text)
{
    // Opening for output empties an existing file, so text replaces the old content instead of
    // being added to it.
    std::ofstream out(p, std::ios::binary);
    out << text;
}

/* the file's modification time moved by seconds from now */
inline void setAge(const fs::path& p, int secondsFromNow)
{
    fs::last_write_time(p, fs::file_time_type::clock::now() + std::chrono::seconds(secondsFromNow));
}

// The settings are global to the program, so the fixture saves them before each test and puts them
// back after it. The folders are new for each test, and no cache is there at the start.
class CacheFiles : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    // dir is initialised from temp, so temp has to stay declared above it; cells and cacheRoot
    // stay empty until SetUp.
    fs::path           dir = temp.path(), cells, cacheRoot;
    DICTIONARY_SETTINGS_CONFIG savedConfig;
    VersionNumber savedVersion;
    DICTIONARY_SETTINGS_LOGIN savedLogin;

    void SetUp() override
    {
        cells = dir / "cells";
        cacheRoot = dir / "cache";
        fs::create_directories(cells);
        hostTesting::resetCfgVars();
        hostTesting::defineCfgVar(L"MS_CELL", (cells.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
        hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", cacheRoot.wstring().c_str(), CFGVAR_LEVEL_User);
        // The copies are taken before the first change below, or TearDown would put back the
        // values of the test instead of the earlier ones.
        savedConfig = gSettings.config;
        savedVersion = gSettings.appVersion;
        savedLogin = gSettings.login;
        // The first two numbers name the version folder of the cache, "8.0", and the discipline
        // names the folder inside it. cacheFolder() spells out the same path, so the two must
        // change together.
        gSettings.appVersion = {8, 0, 1, 69};
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        std::strcpy(gSettings.login.Discipline, "Roads");
        gSettings.config.bCheckHiddenCells = 0;
        gSettings.config.bWatermarksCheckFontNums = 0;
        gSettings.config.bWatermarksCheckFontNames = 0;
        // The id ends up in the header of a cache as ClearModifyOnAttrib=22224, and a cache with
        // another id there is rebuilt.
        gSettings.config.clearByAttribIds[0] = 22224;   // as the start-up leaves it
        gSettings.config.iClearByAttribCount = 1;
        openDrawing();
    }

    void TearDown() override
    {
        // Libraries and drawing are closed here because temp is destroyed only after TearDown, and
        // their files lie in its folder.
        hostTesting::closeCellLibraries();
        mdlSystem_closeDesignFile();
        hostTesting::resetCfgVars();
        gSettings.config = savedConfig;
        gSettings.appVersion = savedVersion;
        gSettings.login = savedLogin;
    }

    /* the cache folder of the login above */
    fs::path cacheFolder() const { return cacheRoot / "8.0" / "Roads"; }

    /* a library written anew, its time set an hour back so a cache made now is younger */
    void writeLibrary(const fs::path& path, const std::vector<CellSpec>& specs, bool threeD = true)
    {
        // An earlier lookup may have left the library open in the host, so it is closed before its
        // file is removed and written again.
        hostTesting::closeCellLibraries();
        fs::create_directories(path.parent_path());
        fs::remove(path);
        DgnFileP f = nullptr;
        // A failed ASSERT leaves only this function, not the test that called it; the test then
        // goes on with a library that is absent or half written.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.wstring().c_str(), threeD));
        for (const CellSpec& c : specs)
        {
            ModelId id = 0;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, c.name, MODELTYPE_Normal, threeD, c.cell));
            DgnModelRefP ref = nullptr;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, id));
            MSElement el;
            ASSERT_EQ(SUCCESS, mdlLineString_create(&el, nullptr, c.points.data(), int(c.points.size())));
            ASSERT_NE(0u, mdlElement_addByModelRef(&el, ref));
        }
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
        // The time is set last, since saving the file would move it to now again.
        setAge(path, -3600);
    }

    void openDrawing(bool threeD = true)
    {
        mdlSystem_closeDesignFile();
        // The 2D and the 3D drawing have their own file names, so one test can open both without
        // writing over the first.
        const std::wstring path = (dir / (threeD ? "drawing.dgn" : "drawing2d.dgn")).wstring();
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.c_str(), threeD));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
        ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path.c_str()));
    }
};

} // namespace cachetest
