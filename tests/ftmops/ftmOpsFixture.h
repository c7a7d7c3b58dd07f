// The Manager's operations over the native store of tableload's fixture (ROADS and
// BUILDINGS in Standards/Roads), logged in as jo ("Jo Bloggs") with the edit, brand and
// modify-brand rights, and an active drawing for the brand records.
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "tableload/tableLoadFixture.h"
#include "dgnData.h"
#include "fileDict.h"
#include "ftm.h"
#include "ftmDialog.h"
#include "mdlCExpr.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "qxTChar.h"
#include "users.h"

extern "C" const MdlResourceTable mdlAppResources;

namespace ftmopstest {

namespace fs = std::filesystem;
using foresttest::Feature;

/* the version dialog needs the add-in's resources and the settings record published */
inline MdlDescP application()
{
    // The static is initialised once per process, by the first test that needs it. Later calls
    // return the same descriptor, so gSettings is published to the dialogs just once.
    static MdlDescP app = [] {
        MdlDescP attached = hostTesting::attachApplication(L"FTMOPSTEST", &mdlAppResources);
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
        return attached;
    }();
    return app;
}

class NativeStore : public tableloadtest::TableLoad
{
protected:

    // These copies are taken when the fixture object is built, so they hold the settings from
    // before SetUp changes them. TearDown writes them back.
    UserProfile                 savedUser = gSettings.currentUser;
    DICTIONARY_SETTINGS_FTM     savedFtm = gSettings.dialog.ftm;
    DICTIONARY_SETTINGS_FEATURE savedFeature = gSettings.dialog.feature;
    DICTIONARY_SETTINGS_CONFIG  savedConfig = gSettings.config;
    DgnFileP                    drawing = nullptr;

    void SetUp() override
    {
        TableLoad::SetUp();
        hostTesting::setCurrentApplication(application());
        gSettings.login.bDisciplineLoggedIn = true;
        std::strcpy(gSettings.currentUser.cLoginA, "jo");
        std::strcpy(gSettings.currentUser.cFullNameA, "Jo Bloggs");
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard | USERS_RIGHT_Brand | USERS_RIGHT_ModifyBranding;
        gSettings.dialog.ftm.iAutoIncrementRevision = 0;
        hostTesting::clearAnswers();
        // The drawing is made in the base fixture's dir and then set active, because branding
        // reads and writes the active design file.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&drawing, (dir / "drawing.dgn").wstring().c_str(), true));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(drawing, 0));
    }
    void TearDown() override
    {
        mdlSystem_closeDesignFile();
        file_freeForestCopy();
        // This has to come before savedFtm is copied back below. That assignment overwrites
        // pTableList, and a list still hanging there would be lost.
        qxList_destroy(&gSettings.dialog.ftm.pTableList);
        hostTesting::clearAnswers();
        gSettings.currentUser = savedUser;
        gSettings.dialog.ftm = savedFtm;
        gSettings.dialog.feature = savedFeature;
        gSettings.config = savedConfig;
        TableLoad::TearDown();
    }

    static void spill(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    static FEATURE_TABLE_INFO* record(const wchar_t* name) { return ftm_findTableByName(gSettings.tableList, name); }
    // Returns the texts of the boxes with this id, in the order shown. Boxes with another id are
    // passed over, so a test that must see no box at all checks messageBoxes() itself.
    static std::vector<std::wstring> boxTexts(int id)
    {
        std::vector<std::wstring> texts;
        for (const auto& box : hostTesting::messageBoxes())
            if (box.id == id)
                texts.push_back(box.text);
        return texts;
    }
    // Joins description, modified text and format number with bars, so one comparison covers three
    // header fields, as in "Rail|Mon by Jo.|4". Version and count go straight into the caller's
    // variables; a caller that leaves them out passes null on to the reader.
    static std::string header(const fs::path& path, char* version = nullptr, int* count = nullptr)
    {
        char descr[256] = "", created[256] = "", modified[256] = "";   // the reader fills 256 each
        int format = 0;
        fDict_getFileInfo(path.wstring().c_str(), descr, created, modified, nullptr, &format, version, count, nullptr,
                          nullptr, nullptr, nullptr);
        return std::string(descr) + "|" + modified + "|" + std::to_string(format);
    }
    /* the version the store's dictionary file of the table holds */
    std::string storedVersion(const char* table)
    {
        // The buffer starts empty, so an empty result means that the reader supplied no version.
        char version[64] = "";
        header(discipline / (std::string(table) + ".dict"), version);
        return version;
    }
    /* the chosen numbers typed into the version dialog, then OK */
    static void chooseVersion(int major, int minor)
    {
        // The step is queued here and runs when the version dialog opens, so this must be called
        // before the operation under test. The numbers are captured by value because the
        // parameters no longer exist by then.
        hostTesting::pushModalStep(FTM_DIALOGID_Version, [=](MSDialog*) {
            gSettings.dialog.ftm.selected.iMajorVersion = major;
            gSettings.dialog.ftm.selected.iMinorVersion = minor;
            std::string error;
            EXPECT_TRUE(hostTesting::pressButton(FTM_DIALOGID_Version, -3, &error)) << error;
        });
    }
};

} // namespace ftmopstest
