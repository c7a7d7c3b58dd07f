// A plan with three references: the border sheets A1 (scale 50) and A2 (scale 100) and a
// detail (scale 7) between them.
#pragma once
#include <cstdio>
#include <string>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxDgnFile.h"

namespace borderplan {

class BorderSheetPlan : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    DgnModelRefP       plan = nullptr;

    // Creates, saves and releases a drawing, so that it exists on disk before it is attached. A
    // failed ASSERT leaves just this helper, not SetUp.
    void makeFile(const char* name)
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, (temp.path() / name).wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }
    void SetUp() override
    {
        makeFile("A1-sheet.dgn");
        makeFile("A2-sheet.dgn");
        makeFile("detail.dgn");
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, (temp.path() / "plan.dgn").wstring().c_str(), false));
        // The plan must be active before its model is fetched. The file is not freed here;
        // TearDown closes it as the active design file.
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(f, 0));
        plan = mdlModelRef_getActive();
        DgnModelRefP ref = nullptr;
        // The attach order puts the detail between the two sheets. ref is overwritten each time
        // and not kept.
        ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, plan, L"A1-sheet.dgn", nullptr, L"S1", nullptr, 50.0, 0));
        ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, plan, L"detail.dgn", nullptr, L"D", nullptr, 7.0, 0));
        ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, plan, L"A2-sheet.dgn", nullptr, L"S2", nullptr, 100.0, 0));
    }
    void TearDown() override { mdlSystem_closeDesignFile(); }

    // Formats with two decimals more than the current setting: with 2 places, 50 becomes
    // "50.0000". The setting is read at each call.
    static std::string scaleText(double v)
    {
        char s[64];
        snprintf(s, sizeof s, "%.*lf", qxDgnFile_getNumDecPlaces() + 2, v);
        return s;
    }
};

} // namespace borderplan
