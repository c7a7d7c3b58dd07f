// Cell libraries written through the stand-in into a temporary folder, with MS_CELL
// pointing at its "cells" folder.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "host/testing.h"
#include "host/testingCell.h"
#include "host/testingDgn.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "mdlSystem.h"
#include "qxTChar.h"
#include "qxTypes.h"
#include "common/tempFolder.h"

namespace celltest {

namespace fs = std::filesystem;
typedef std::basic_string<TChar> TString;

inline TString T(const std::wstring& w)
{
    std::vector<TChar> out(4 * w.size() + 1);
    qxTChar_fromwcs(out.data(), w.c_str(), out.size() - 1);
    return out.data();
}

/* a model of a library: cells carry the cell mark; each gets a line string */
struct ModelSpec
{
    const wchar_t* name;
    bool           cell;
    const wchar_t* description = L"";
};

class CellFiles : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    fs::path           dir = temp.path(), cells;

    void SetUp() override
    {
        cells = dir / "cells";
        fs::create_directories(cells);
        hostTesting::resetCfgVars();
        hostTesting::defineCfgVar(L"MS_CELL", (cells.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
        hostTesting::clearMessageBoxes();
    }

    void TearDown() override
    {
        hostTesting::closeCellLibraries();
        mdlSystem_closeDesignFile();
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
    }

    /* a library file; the "Default" model of a new file comes first and is no cell */
    void writeLibrary(const fs::path& path, const std::vector<ModelSpec>& models)
    {
        fs::create_directories(path.parent_path());
        writeLibraryAt(path.wstring(), models);
    }

    /* the same at a wide path whose folder exists (a path the C locale cannot convert) */
    void writeLibraryAt(const std::wstring& path, const std::vector<ModelSpec>& models)
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.c_str(), true));
        for (const ModelSpec& m : models)
        {
            ModelId id = 0;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, m.name, MODELTYPE_Normal, true, m.cell));
            DgnModelRefP ref = nullptr;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, id));
            ModelInfo info;
            ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, ref));
            wcsncpy(info.description, m.description, 511);
            ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(ref, &info));
            DPoint3d pts[3] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
            MSElement el;
            ASSERT_EQ(SUCCESS, mdlLineString_create(&el, nullptr, pts, 3));
            ASSERT_NE(0u, mdlElement_addByModelRef(&el, ref));
        }
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }

    void writeText(const fs::path& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    /* the active design file, where placed cells and shared definitions go */
    void openDrawing()
    {
        const std::wstring path = (dir / "drawing.dgn").wstring();
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.c_str(), true));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
        ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path.c_str()));
    }

    static std::wstring activeLibraryParam()
    {
        WString v;
        ActiveParams::GetValue(v, ACTIVEPARAM_CELLLIB);
        return v;
    }
};

} // namespace celltest
