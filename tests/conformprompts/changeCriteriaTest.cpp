// The change-criteria prompt (dialog 96): the feature is edited in the working copy and
// comes back only with OK, with its key-in text rebuilt.
#include <cstring>
#include <string>
#include "common/tempFolder.h"
#include "conformChangeCriteria.h"
#include "featureRecord.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainStartup.h"
#include "mdlCExpr.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"

namespace changecriteriatest {

class ChangeCriteria : public ::testing::Test
{
protected:
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     temp;
    QXLIB_SYMBOLOGYDIALOG  savedWorking = symbologyDialog;

    static void SetUpTestSuite()
    {
        if (app)
            return;
        app = hostTesting::attachApplication(L"CHANGECRITERIATEST", &mdlAppResources);
        ASSERT_EQ(SUCCESS, mainHooks_publishHooks());
    }

    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        DgnFileP file = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "plan.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    }

    void TearDown() override
    {
        symbologyDialog = savedWorking;
        mdlSystem_closeDesignFile();
    }

    /* a shape feature on level ROOF with an out-of-date key-in text */
    static QXLIB_SYMBOLOGYDIALOG roofShape()
    {
        QXLIB_SYMBOLOGYDIALOG d{};
        d.iType = QXFEATURE_TYPE_Shape;
        d.iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
        d.checks.iLevel = 1;
        std::strcpy(d.cNameA, "Roof");
        std::strcpy(d.required.cLevelNameA, "ROOF");
        std::strcpy(d.cKeyinA, "lv=OLD;\n");
        return d;
    }
};

TEST_F(ChangeCriteria, ATypeWithoutPagesShowsTitleAndText)
{
    QXLIB_SYMBOLOGYDIALOG text = roofShape();
    text.iType = QXFEATURE_TYPE_Text;
    std::wstring title, shown;
    hostTesting::pushModalStep(CHANGECRITERIA_DIALOGID, [&](MSDialog* db) {
        title.resize(256);
        mdlWindow_titleGet(title.data(), 256, db);
        title.resize(std::wcslen(title.c_str()));
        hostTesting::getItemValue(&shown, CHANGECRITERIA_DIALOGID, RTYPE_MLText, CHANGECRITERIA_ITEM_Text);
        EXPECT_EQ(QXFEATURE_TYPE_Text, symbologyDialog.iType) << "the working copy holds the feature";
        hostTesting::closeDialog(CHANGECRITERIA_DIALOGID, ACTIONBUTTON_CANCEL);
    });
    EXPECT_EQ(QX_ERROR, conformChangeCriteria_getSymbology(&text, L"Change Criteria: Roof", L"Choose what to write."));
    EXPECT_EQ(L"Change Criteria: Roof", title);
    EXPECT_EQ(L"Choose what to write.", shown);
}

TEST_F(ChangeCriteria, OkCopiesTheEditBackWithItsKeyinRebuilt)
{
    QXLIB_SYMBOLOGYDIALOG feature = roofShape();
    hostTesting::pushModalStep(CHANGECRITERIA_DIALOGID, [](MSDialog*) {
        std::strcpy(symbologyDialog.required.cLevelNameA, "WALLS");   // as an option page would
        hostTesting::closeDialog(CHANGECRITERIA_DIALOGID, ACTIONBUTTON_OK);
    });
    ASSERT_EQ(QX_SUCCESS, conformChangeCriteria_getSymbology(&feature, L"Change", L""));
    EXPECT_STREQ("WALLS", feature.required.cLevelNameA);
    EXPECT_STREQ("lv=WALLS;\n", feature.cKeyinA);
    EXPECT_STREQ("Roof", feature.cNameA);
}

TEST_F(ChangeCriteria, CancelAndBadArgumentsGiveTheError)
{
    QXLIB_SYMBOLOGYDIALOG feature = roofShape();
    hostTesting::pushModalStep(CHANGECRITERIA_DIALOGID, [](MSDialog*) {
        std::strcpy(symbologyDialog.required.cLevelNameA, "WALLS");
        hostTesting::closeDialog(CHANGECRITERIA_DIALOGID, ACTIONBUTTON_CANCEL);
    });
    EXPECT_EQ(QX_ERROR, conformChangeCriteria_getSymbology(&feature, L"Change", L""));
    EXPECT_STREQ("ROOF", feature.required.cLevelNameA) << "nothing comes back";
    EXPECT_STREQ("lv=OLD;\n", feature.cKeyinA);

    bool opened = false;
    hostTesting::pushModalStep(CHANGECRITERIA_DIALOGID, [&](MSDialog*) {
        opened = true;
        hostTesting::closeDialog(CHANGECRITERIA_DIALOGID, ACTIONBUTTON_OK);
    });
    EXPECT_EQ(QX_ERROR, conformChangeCriteria_getSymbology(&symbologyDialog, L"Change", L""));
    EXPECT_EQ(QX_ERROR, conformChangeCriteria_getSymbology(nullptr, L"Change", L""));
    EXPECT_FALSE(opened);
    hostTesting::clearScript();
}

} // namespace changecriteriatest
