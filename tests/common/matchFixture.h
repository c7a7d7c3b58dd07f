// What the matcher tests share: one matcher call's outcome, and a zeroed feature and
// element in an active drawing of their own.
#pragma once
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxDgnFile.h"
#include "qxFeature.h"
#include "qxStringDynamic.h"
#include "qxSymbology.h"
#include "common/tempFolder.h"

namespace matchtest {

struct Outcome
{
    bool                  match = false;
    std::wstring          text;
    QXLIB_MATCHSCORE      score{};
    QXLIB_SYMBOLOGYCHECKS flags{};
};

// Runs call(list, flags, score) -> bool and keeps what it wrote.
template <class Call>
Outcome collect(Call call)
{
    Outcome  out;
    wchar_t* list = nullptr;
    out.match = call(&list, &out.flags, &out.score);
    out.text = list ? list : L"";
    qxStringDynamic_freeW(&list);
    return out;
}

// A zeroed feature and element in an active drawing in a folder of the test's own;
// weightings 0 while the test runs.
class MatchDrawing : public ::testing::Test
{
protected:
    qmtest::TempFolder                      temp;
    std::filesystem::path                   dir = temp.path();
    DgnFileP                                file = nullptr;
    DgnModelRefP                            model = nullptr;
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG>  feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> element = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    QXLIB_SYMBOLOGYCHECKS&                  checks = feature->checks;
    QXLIB_ELEMENTSYMBOLOGY&                 required = feature->required;
    QXLIB_ELEMENTSYMBOLOGY&                 elm = *element;

    void SetUp() override
    {
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (dir / "drawing.dgn").wstring().c_str(), true));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
        std::memset(gSettings.config.weighting, 0, sizeof gSettings.config.weighting);
    }
    void TearDown() override
    {
        std::memset(gSettings.config.weighting, 0, sizeof gSettings.config.weighting);
        mdlSystem_closeDesignFile();
    }
};

}
