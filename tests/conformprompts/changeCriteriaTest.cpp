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
#include "qxTabPage.h"

namespace changecriteriatest {

// Fixture for a prompt that works on the global symbologyDialog. Each test gets a fresh design
// file in its own temporary folder, queues a modal step that looks at or edits the global, and
// then calls the prompt.
class ChangeCriteria : public ::testing::Test
{
protected:
    // Attached once for the whole suite; each SetUp makes it the current application again.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     temp;
    // Copied when the fixture is built, before a test can open the prompt, and put back in
    // TearDown, because the prompt loads the feature into this global.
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

    // The design file is closed here, while the temp folder still exists: GoogleTest destroys the
    // fixture and its members only after TearDown.
    void TearDown() override
    {
        symbologyDialog = savedWorking;
        mdlSystem_closeDesignFile();
    }

    /* a shape feature on level ROOF with an out-of-date key-in text */
    static QXLIB_SYMBOLOGYDIALOG roofShape()
    {
        // Everything starts at zero, so level is the only check that is on.
        QXLIB_SYMBOLOGYDIALOG d{};
        d.iType = QXFEATURE_TYPE_Shape;
        d.iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
        d.checks.iLevel = 1;
        std::strcpy(d.cNameA, "Roof");
        std::strcpy(d.required.cLevelNameA, "ROOF");
        // Deliberately disagrees with level ROOF. A rebuilt text can thus be told from an
        // untouched one: OK must replace it and Cancel must leave it.
        std::strcpy(d.cKeyinA, "lv=OLD;\n");
        return d;
    }
};

TEST_F(ChangeCriteria, ATypeWithoutPagesShowsTitleAndText)
{
    QXLIB_SYMBOLOGYDIALOG text = roofShape();
    text.iType = QXFEATURE_TYPE_Command;
    std::wstring title, shown;
    hostTesting::pushModalStep(CHANGECRITERIA_DIALOGID, [&](MSDialog* db) {
        title.resize(256);
        mdlWindow_titleGet(title.data(), 256, db);
        // The title arrives as a terminated string in a 256-character buffer. Without cutting it
        // at the terminator, the comparison below would include the unused rest and fail.
        title.resize(std::wcslen(title.c_str()));
        hostTesting::getItemValue(&shown, CHANGECRITERIA_DIALOGID, RTYPE_MLText, CHANGECRITERIA_ITEM_Text);
        EXPECT_EQ(QXFEATURE_TYPE_Command, symbologyDialog.iType) << "the working copy holds the feature";
        EXPECT_EQ(0, mdlDialog_tabPageListGetPageCount(
                         mdlDialog_itemGetByTypeAndId(db, RTYPE_TabPageList, CHANGECRITERIA_ITEM_TabPages, 0)->rawItemP));
        hostTesting::closeDialog(CHANGECRITERIA_DIALOGID, ACTIONBUTTON_CANCEL);
    });
    // The step cancels, hence the error status. The title and text were read while the dialog was
    // open and are checked after it has closed.
    EXPECT_EQ(QX_ERROR, conformChangeCriteria_getSymbology(&text, L"Change Criteria: Roof", L"Choose what to write."));
    EXPECT_EQ(L"Change Criteria: Roof", title);
    EXPECT_EQ(L"Choose what to write.", shown);
}

TEST_F(ChangeCriteria, EachTypeGetsTheEditorsPagesAndTheirRules)
{
    // For each type, pages is the expected number of tab pages and first the index of the one
    // active on opening. A Note, for example, gets 8 pages and opens at index 6.
    const struct
    {
        int type;
        int pages, first;
    } cases[] = {
        {QXFEATURE_TYPE_Cell, 5, 2},      {QXFEATURE_TYPE_Linear, 5, 2}, {QXFEATURE_TYPE_Shape, 5, 2},
        {QXFEATURE_TYPE_Text, 5, 1},      {QXFEATURE_TYPE_Dimension, 7, 6}, {QXFEATURE_TYPE_Note, 8, 6},
        {QXFEATURE_TYPE_Hatch, 6, 1},     {QXFEATURE_TYPE_3DObject, 4, 2},
    };
    for (const auto& c : cases)
    {
        QXLIB_SYMBOLOGYDIALOG feature = roofShape();
        feature.iType = c.type;
        feature.checks.iColour = 0;
        feature.checks.iColourRange = 1;   // a range without its colour cannot apply
        // The counterpart to the colour range: roofShape has the level check on, so this range is
        // valid and must stay both shown and set.
        feature.checks.iLevelRange = 1;
        // Each result starts at a value the checks below reject, so a step that did not run cannot
        // pass.
        bool colourRangeShown = true, levelRangeShown = false;
        int  pages = -1, first = -1;
        hostTesting::pushModalStep(CHANGECRITERIA_DIALOGID, [&](MSDialog* db) {
            DialogItem* tabs = mdlDialog_itemGetByTypeAndId(db, RTYPE_TabPageList, CHANGECRITERIA_ITEM_TabPages, 0);
            pages = mdlDialog_tabPageListGetPageCount(tabs->rawItemP);
            first = qxTabPage_getActiveTabPageIndex(db, CHANGECRITERIA_ITEM_TabPages);
            colourRangeShown = mdlDialog_itemIsVisible(db, mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, 36263, 0)->itemIndex);
            levelRangeShown = mdlDialog_itemIsVisible(db, mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, 36262, 0)->itemIndex);
            hostTesting::closeDialog(CHANGECRITERIA_DIALOGID, ACTIONBUTTON_OK);
        });
        ASSERT_EQ(QX_SUCCESS, conformChangeCriteria_getSymbology(&feature, L"Change Criteria", L"")) << c.type;
        EXPECT_EQ(c.pages, pages) << c.type;
        EXPECT_EQ(c.first, first) << c.type;
        EXPECT_FALSE(colourRangeShown) << c.type;
        EXPECT_TRUE(levelRangeShown) << c.type;
        // The range without its colour is not just hidden: OK brings it back cleared to 0, while
        // the level range comes back as 1.
        EXPECT_EQ(0, feature.checks.iColourRange) << c.type;
        EXPECT_EQ(1, feature.checks.iLevelRange) << c.type;
    }
}

TEST_F(ChangeCriteria, OkCopiesTheEditBackWithItsKeyinRebuilt)
{
    QXLIB_SYMBOLOGYDIALOG feature = roofShape();
    hostTesting::pushModalStep(CHANGECRITERIA_DIALOGID, [](MSDialog*) {
        // Changes the working copy directly. The caller's feature must receive WALLS only through
        // the copy made on OK.
        std::strcpy(symbologyDialog.required.cLevelNameA, "WALLS");   // as an option page would
        hostTesting::closeDialog(CHANGECRITERIA_DIALOGID, ACTIONBUTTON_OK);
    });
    ASSERT_EQ(QX_SUCCESS, conformChangeCriteria_getSymbology(&feature, L"Change", L""));
    EXPECT_STREQ("WALLS", feature.required.cLevelNameA);
    // The text follows the edited level, not the old text or the original ROOF, while the
    // feature's name comes back unchanged.
    EXPECT_STREQ("lv=WALLS;\n", feature.cKeyinA);
    EXPECT_STREQ("Roof", feature.cNameA);
}

TEST_F(ChangeCriteria, CancelAndBadArgumentsGiveTheError)
{
    QXLIB_SYMBOLOGYDIALOG feature = roofShape();
    hostTesting::pushModalStep(CHANGECRITERIA_DIALOGID, [](MSDialog*) {
        // The same edit as in the OK test, so that the cancel button is what makes the difference:
        // the level stays ROOF and the key-in text is not rebuilt either.
        std::strcpy(symbologyDialog.required.cLevelNameA, "WALLS");
        hostTesting::closeDialog(CHANGECRITERIA_DIALOGID, ACTIONBUTTON_CANCEL);
    });
    EXPECT_EQ(QX_ERROR, conformChangeCriteria_getSymbology(&feature, L"Change", L""));
    EXPECT_STREQ("ROOF", feature.required.cLevelNameA) << "nothing comes back";
    EXPECT_STREQ("lv=OLD;\n", feature.cKeyinA);

    bool opened = false;
    // This step should not run. It records an opening and would close the dialog, so a call that
    // wrongly opened it would fail the check instead of waiting for input.
    hostTesting::pushModalStep(CHANGECRITERIA_DIALOGID, [&](MSDialog*) {
        opened = true;
        hostTesting::closeDialog(CHANGECRITERIA_DIALOGID, ACTIONBUTTON_OK);
    });
    // The working copy itself is refused as the feature, and so is null, both before any dialog
    // opens.
    EXPECT_EQ(QX_ERROR, conformChangeCriteria_getSymbology(&symbologyDialog, L"Change", L""));
    EXPECT_EQ(QX_ERROR, conformChangeCriteria_getSymbology(nullptr, L"Change", L""));
    EXPECT_FALSE(opened);
    // The queued step was not used up, so it has to be removed here, or it would still be waiting
    // when a later test opens a dialog.
    hostTesting::clearScript();
}

} // namespace changecriteriatest
