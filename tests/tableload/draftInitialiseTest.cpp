// Starting the Drafting menu again after tables were loaded: nothing to do and nothing
// logged while no Drafting dialog is open; with one open, reopening is not available yet.
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include "../common/tempFolder.h"
#include "draftDialog.h"
#include "draftFeature.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlDialog.h"

namespace draftinitialisetest {

const DialogBoxRsc kDrafting = {DRAFTDIALOG_FIRST_ID + 1, L"Drafting", 0, 0, {0, 0, 300, 200}, nullptr, 0};
const MdlResourceEntry kEntries[] = {{RTYPE_DialogBox, kDrafting.id, &kDrafting, sizeof kDrafting}};
const MdlResourceTable kResources = {kEntries, 1};

std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DraftInitialise, LogsItselfOnlyWithADraftingDialogOpen)
{
    static MdlDescP app = hostTesting::attachApplication(L"DRAFTINITTEST", &kResources);
    hostTesting::setCurrentApplication(app);
    qmtest::TempFolder logs;
    hostTesting::resetCfgVars();
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", logs.path().wstring().c_str(), 6));
    gSettings.log = DICTIONARY_SETTINGS_LOG{};
    const std::string line = "draft_initialise: not available in this version";

    EXPECT_EQ(QX_ERROR, draft_initialise());
    EXPECT_EQ(std::string::npos, slurp(logs.path() / "General.log").find(line));

    MSDialog* drafting = mdlDialog_open(0, kDrafting.id);
    ASSERT_NE(nullptr, drafting);
    EXPECT_EQ(QX_ERROR, draft_initialise());
    EXPECT_NE(std::string::npos, slurp(logs.path() / "General.log").find(line));
    EXPECT_EQ(drafting, mdlDialog_find(kDrafting.id, nullptr));   // nothing closed

    hostTesting::closeDialog(kDrafting.id, 4);
    gSettings.log = DICTIONARY_SETTINGS_LOG{};
    hostTesting::resetCfgVars();
}

} // namespace draftinitialisetest
