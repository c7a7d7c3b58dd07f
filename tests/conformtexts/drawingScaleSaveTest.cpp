// Saving the drawing scale into the design file and the drawing-scale dialog's items that
// follow the scale's source.
#include <cstring>
#include <string>
#include "common/tempFolder.h"
#include "dgnData.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "toolsDrawingScale.h"

namespace drawingscalesave {

// Checks that saving a drawing scale stores it in the design file, makes it active and announces
// it, and that the dialog follows the source of the scale. The constants describe a small dialog
// that is attached to a test application, so mdlDialog_open can find it by its id. Each test gets
// a new design file with no stored scale and a cleared drawing-scale structure. Both
// toolsDrawingScale_save and toolsDrawingScale_updateDialog read and change that structure in
// gSettings, so the tests set its fields before a call and check them after it.
#define BUTTON(id) {RTYPE_PushButton, (id), {10, 10, 60, 14}, L"b", nullptr, 0, 0, 0, nullptr, 0}
// The tests look buttons up by these ids: 34073 is enabled when the scale can be saved, 34075 when
// a stored one can be deleted.
const DialogItemRsc kItems[] = {
    BUTTON(34073), BUTTON(34074), BUTTON(34075), BUTTON(34076),
    {RTYPE_ComboBox, 38054, {10, 30, 80, 12}, L"Scale:", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_Text, 36305, {10, 50, 80, 12}, L"Scales:", nullptr, 0, 0, 0, nullptr, 0},
};
// The size is in dialog units, and the item count follows from the array, so a new item needs no
// other change here.
const DialogBoxRsc     kDialog = {TOOLSDRAWINGSCALE_DIALOGID, L"Drawing Scale", 0, 0, {0, 0, 378, 99}, kItems,
                                  int(sizeof kItems / sizeof kItems[0])};
const MdlResourceEntry kEntries[] = {{RTYPE_DialogBox, TOOLSDRAWINGSCALE_DIALOGID, &kDialog, sizeof kDialog}};
// The entry count is written by hand and must grow with kEntries. The tables point to one another,
// so they have to live as long as the application does.
const MdlResourceTable kResources = {kEntries, 1};

class DrawingScaleSave : public ::testing::Test
{
protected:
    static inline MdlDescP          app = nullptr;
    qmtest::TempFolder              temp;
    DICTIONARY_SETTINGS_DRAWINGSCALE saved{};
    char                            savedCommand[256] = {};

    static void SetUpTestSuite()
    {
        if (!app)
            app = hostTesting::attachApplication(L"DRAWINGSCALESAVE", &kResources);
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        saved = gSettings.dialog.tools.drawingScale;
        // Copies as many bytes as savedCommand has, here and in TearDown, so the array must not be
        // larger than the settings field.
        std::memcpy(savedCommand, gSettings.config.cDrawingScaleCommandA, sizeof savedCommand);
        gSettings.dialog.tools.drawingScale = DICTIONARY_SETTINGS_DRAWINGSCALE{};
        // Clearing the structure left the active scale at 0; the tests start from 1.
        gSettings.dialog.tools.drawingScale.ActiveScale = 1;
        DgnFileP file = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "scale.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        hostTesting::clearKeyins();
    }
    void TearDown() override
    {
        // A dialog is closed before the settings are restored and the file is closed. Tests that
        // opened none get null here and skip this.
        if (MSDialog* db = mdlDialog_find(TOOLSDRAWINGSCALE_DIALOGID, nullptr))
            mdlDialog_closeCommandQueue(db);
        gSettings.dialog.tools.drawingScale = saved;
        std::memcpy(gSettings.config.cDrawingScaleCommandA, savedCommand, sizeof savedCommand);
        mdlSystem_closeDesignFile();
    }
    // A missing item counts as disabled. The cases below expect each of the two buttons enabled
    // once, which also shows that both exist.
    static bool enabled(MSDialog* db, Int32 id)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, id, 0);
        return item && mdlDialog_itemGetEnabledState(db, item->itemIndex);
    }
};

TEST_F(DrawingScaleSave, OnlyAScaleAboveZeroIsStoredMadeActiveAndAnnounced)
{
    std::strcpy(gSettings.config.cDrawingScaleCommandA, "update all");
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    // A refused scale must leave no trace: no record in the file, the scale still not in use and
    // no command sent.
    for (double refused : {0.0, -2.0})
    {
        EXPECT_EQ(QX_ERROR, toolsDrawingScale_save(refused)) << refused;
        double stored = 0;
        EXPECT_EQ(QX_ERROR, dgnData_readDrawingScaleFromDGN(&stored, nullptr)) << refused;
        EXPECT_EQ(0, ds.UseScale) << refused;
    }
    EXPECT_TRUE(hostTesting::keyins().empty());

    // Starts as a border sheet's scale, so the 0 expected after saving shows that the file has
    // become the source.
    ds.DrawingScaleSource = 2;
    ASSERT_EQ(0, toolsDrawingScale_save(2.5));
    double stored = 0;
    ASSERT_EQ(0, dgnData_readDrawingScaleFromDGN(&stored, nullptr));
    EXPECT_DOUBLE_EQ(2.5, stored);
    EXPECT_EQ(0, ds.DrawingScaleSource);
    EXPECT_DOUBLE_EQ(2.5, ds.ScaleFromDgn);
    EXPECT_EQ(1, ds.UseScale);
    EXPECT_DOUBLE_EQ(2.5, ds.ActiveScale);
    // Compared as a number, so the count of decimals in this text is left open.
    EXPECT_EQ(2.5, std::atof(ds.cActiveScale));
    WString published;
    ASSERT_EQ(SUCCESS, mdlSystem_getCfgVar(&published, L"QUILLMARSH_DRAWING_SCALE"));
    EXPECT_STREQ(L"2.50000", published.c_str());
    // Stops the test unless exactly one command was sent, so the index below is valid.
    ASSERT_EQ(1u, hostTesting::keyins().size());
    EXPECT_EQ(L"update all", hostTesting::keyins()[0].keyin);
}

// Save is offered for a typed scale with nothing stored, delete for a stored one, and neither for
// a border sheet's scale, which does not come from the file.
TEST_F(DrawingScaleSave, TheDialogOffersSaveOrDeleteByWhereTheScaleCameFrom)
{
    EXPECT_EQ(QX_ERROR, toolsDrawingScale_updateDialog(nullptr));
    MSDialog* db = mdlDialog_open(0, TOOLSDRAWINGSCALE_DIALOGID);
    ASSERT_NE(nullptr, db);
    ASSERT_EQ(db, toolsDrawingScale_getDialog());
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    struct Case
    {
        const char* what;
        int         source;
        double      fromDgn;
        bool        save, remove;
    } cases[] = {
        {"typed scale, nothing stored", 0, 0, true, false},
        {"scale stored in the file", 0, 4, false, true},
        {"scale of a border sheet", 2, 0, false, false},
    };
    for (const Case& c : cases)
    {
        // All fields are set again in each round because the update may change them: with source 2
        // it replaces the active 3 by the sheet's 6. That case must stay last for the check after
        // the loop.
        ds.UseScale = 1;
        ds.ActiveScale = 3;
        ds.ScaleFromRef = 6;
        ds.DrawingScaleSource = c.source;
        ds.ScaleFromDgn = c.fromDgn;
        ASSERT_EQ(0, toolsDrawingScale_updateDialog(db)) << c.what;
        EXPECT_EQ(c.save, enabled(db, 34073)) << c.what;
        EXPECT_EQ(c.remove, enabled(db, 34075)) << c.what;
    }
    EXPECT_DOUBLE_EQ(6, ds.ActiveScale);   // the border sheet's scale became active

    ds.MultiScale = 0;
    ds.ExpandedMenu = false;
    toolsDrawingScale_updateDialog(db);
    BSIRect extent{};
    mdlWindow_extentGet(&extent, db);
    // The window is measured in pixels and the resource in dialog units, so the expected size is
    // converted first. The expanded menu changes the height from 99 to 282 units.
    EXPECT_EQ(mdlDialog_toPixels(db, 378), extent.corner.x - extent.origin.x);
    EXPECT_EQ(mdlDialog_toPixels(db, 99), extent.corner.y - extent.origin.y);
    ds.ExpandedMenu = true;
    toolsDrawingScale_updateDialog(db);
    mdlWindow_extentGet(&extent, db);
    EXPECT_EQ(mdlDialog_toPixels(db, 282), extent.corner.y - extent.origin.y);
}

} // namespace drawingscalesave
