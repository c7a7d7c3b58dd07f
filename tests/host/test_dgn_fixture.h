// Fixture for the design-file tests: a temporary folder and an active drawing built through
// the host's own calls.
#pragma once
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "host/testingDgn.h"
#include "mdl.h"
#include "common/tempFolder.h"

namespace dgntest {

inline std::wstring wide(const std::filesystem::path& p) { return p.wstring(); }

inline std::vector<UInt8> bytesOf(const MSElement& el)
{
    return std::vector<UInt8>(el.bytes, el.bytes + mdlElement_size(&el));
}

inline std::vector<UInt8> recordAt(DgnModelRefP model, UInt32 pos)
{
    MSElement el;
    if (mdlElement_read(&el, model, pos) != SUCCESS)
        return {};
    return bytesOf(el);
}

/* a user linkage of the given id with n data words */
inline std::vector<UInt8> userLinkage(UInt16 id, int dataWords, UInt8 fill)
{
    std::vector<UInt8> l(4 + 2 * dataWords, fill);
    auto* h = reinterpret_cast<LinkageHeader*>(l.data());
    h->wtf = LINKAGE_USER_BIT;
    h->primaryID = id;
    mdlLinkage_setWords(h, 2 + dataWords);
    return l;
}

/* An active design file with the 3-D model "Default" and the 2-D model "Plan". */
class DgnFixture : public ::testing::Test
{
protected:
    qmtest::TempFolder    temp;
    std::filesystem::path dir = temp.path();
    std::wstring          path;
    DgnFileP              file = nullptr;
    DgnModelRefP          model3d = nullptr;
    DgnModelRefP          model2d = nullptr;

    void SetUp() override
    {
        path = wide(dir / "drawing.dgn");
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, path.c_str(), true));
        ModelId plan;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&plan, file, L"Plan", MODELTYPE_Normal, false, false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model3d = mdlModelRef_getActive();
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&model2d, file, plan));
    }

    void TearDown() override { mdlSystem_closeDesignFile(); }

    UInt32 addLine(DPoint3d a, DPoint3d b, LevelId level = LEVEL_DEFAULT_LEVEL_ID, DgnModelRefP model = nullptr)
    {
        MSElement el;
        DPoint3d pts[2] = {a, b};
        EXPECT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        return mdlElement_addByModelRef(&el, model);
    }
};

} // namespace dgntest
