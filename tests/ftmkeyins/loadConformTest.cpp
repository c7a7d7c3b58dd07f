// Loading tables by key-in starts conform checking again for the loaded names.
#include "common/conformRunFixture.h"
#include "cmdFtm.h"

namespace ftmkeyinstest {

class LoadForConform : public conformenginetest::CommandsRun
{
protected:
    DICTIONARY_SETTINGS_FEATURE savedFeature = gSettings.dialog.feature;
    void TearDown() override
    {
        gSettings.dialog.feature = savedFeature;
        CommandsRun::TearDown();
    }
};

TEST_F(LoadForConform, AKeyinLoadRestartsTheRunForTheNames)
{
    gSettings.conformRun.position.resumeFilePos = 1234;   // a run under way
    cmd_quillmarsh_ftm_load(L"ROADS,BUILDINGS");
    EXPECT_EQ(0u, gSettings.conformRun.position.resumeFilePos);
    EXPECT_STREQ("ROADS,BUILDINGS", gSettings.dialog.feature.cLastShortNameListA);
    MSWChar title[256] = L"";
    mdlWindow_titleGet(title, 255, conformDialog_get());
    EXPECT_NE(nullptr, std::wcsstr(title, L"ROADS")) << hostTesting::toUtf8(title);
}

} // namespace ftmkeyinstest
