// Starting the Drafting menu again after tables were loaded: nothing happens while no
// Drafting dialog is open; with one open it is closed and the menu built again, which
// fails for an empty forest.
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

TEST(DraftInitialise, ClosesTheOpenDialogsOnlyWhenOneIsOpen)
{
    static MdlDescP app = hostTesting::attachApplication(L"DRAFTINITTEST", &kResources);
    hostTesting::setCurrentApplication(app);
    qmtest::TempFolder logs;
    hostTesting::resetCfgVars();
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", logs.path().wstring().c_str(), 6));
    gSettings.log = DICTIONARY_SETTINGS_LOG{};
    QXLIB_SYMBOLOGYFEATURE* forest = gSettings.featureForest;
    gSettings.featureForest = nullptr;
    hostTesting::clearMessageBoxes();

    EXPECT_EQ(QX_ERROR, draft_initialise());
    EXPECT_EQ("", slurp(logs.path() / "General.log"));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    ASSERT_NE(nullptr, mdlDialog_open(0, kDrafting.id));
    EXPECT_EQ(QX_ERROR, draft_initialise());
    EXPECT_EQ(nullptr, mdlDialog_find(kDrafting.id, nullptr));   // closed, and nothing to build again

    gSettings.featureForest = forest;
    hostTesting::clearMessageBoxes();
    gSettings.log = DICTIONARY_SETTINGS_LOG{};
    hostTesting::resetCfgVars();
}

} // namespace draftinitialisetest
