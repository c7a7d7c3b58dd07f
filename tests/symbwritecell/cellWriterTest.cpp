// The cell writer: the feature's cell built at the element's origin on its level, the old
// cell re-shaped or rebuilt, annotation scales, the Choose Cell dialog, and a named cell
// that no library gives.
#include <cmath>
#include "cellWriteFixture.h"

namespace cellwriter {

using cellwrite::CellWrite;

// Finds where the far end of the cell's line landed. Without a line string it returns NAN, which
// fails every EXPECT_NEAR, so a null or empty cell cannot pass for one at the origin.
DPoint3d placed(const MSElementDescr* d)
{
    DPoint3d p{NAN, NAN, NAN};
    for (const MSElementDescr* c = d ? d->h.firstElem : nullptr; c; c = c->h.next)
        if (mdlElement_getType(&c->el) == LINE_STRING_ELM)
        {
            DPoint3d pts[8];
            int n = 8;
            if (mdlLinear_extract(pts, &n, &c->el, nullptr) == SUCCESS)
                return pts[1];
        }
    return p;
}

// Checks each axis on its own and prints the label with it, which tells the cases of a table
// apart.
void expectPoint(DPoint3d want, DPoint3d got, const char* what)
{
    EXPECT_NEAR(want.x, got.x, 1e-6) << what;
    EXPECT_NEAR(want.y, got.y, 1e-6) << what;
    EXPECT_NEAR(want.z, got.z, 1e-6) << what;
}

// DOOR's line lies on LibA in the library, so finding Doors on the components shows that the
// feature's level replaced it. The three level modes have to give the same result.
TEST_F(CellWrite, FeatureCellIsBuiltAtTheElementOriginOnTheFeatureLevel)
{
    placeOld(L"WINDOW", {100, 50, 0});
    for (int levelMode : {0, QXSYMB_CELL_ABSOLUTE, QXSYMB_CELL_RELATIVE})
    {
        cellFeature("DOOR", "Doors");
        // The feature is not reset between rounds; cellFeature writes the same name and level
        // again and only this flag changes.
        feature.required.iCellFlags = levelMode;
        bool descriptor = false;
        // Only writeLevel and nameDiffers are true: the cell is replaced because of its name and
        // takes the feature's level.
        ASSERT_EQ(QXSYMB_WRITE_NEWDSCR_STOP, writeCell(true, false, true, false, &descriptor)) << levelMode;
        EXPECT_TRUE(descriptor);
        EXPECT_EQ(1, request.bWritten);
        EXPECT_EQ(L"DOOR", cellName(made));
        // The far vertex (10, 0, 0) moved by the old origin (100, 50, 0) gives (110, 50, 0).
        // WINDOW's width of 4 would give 104.
        expectPoint({110, 50, 0}, placed(made), "the library's (10,0,0) at the origin");
        // The level is read straight from the element's bytes 12 and 13, low byte first, so the
        // comparison holds for level ids below 65536.
        for (const MSElementDescr* c = made->h.firstElem; c; c = c->h.next)
            EXPECT_EQ(doors, UInt32(c->el.bytes[12] | c->el.bytes[13] << 8)) << levelMode;
        EXPECT_TRUE(boxes().empty());
    }
}

TEST_F(CellWrite, WithoutANameTheOldCellIsReshapedOrRebuilt)
{
    /* the record names DOOR while the old geometry is WINDOW's (far point 4 at scale 1), so a
       rebuild shows; a re-shape undoes the old scale before it applies the new one */
    const struct
    {
        const char* what;
        DPoint3d    oldScale;
        // Scaling by hand: WINDOW at 0.5 has its far point at 2; divided by 0.5 it is 4 again, and
        // times 2 it is 8. From scale 2 to scale 2 the point stays at 8, where scaling without the
        // undo would give 16.
        double      newScale;     // 0: the feature checks no scale
        bool        checksumDiffers;
        DPoint3d    far;
        bool        zeroRead;     // the element's scale reads as 0
    } cases[] = {
        {"every switch off: copied as it is", {1, 1, 1}, 0, false, {4, 0, 0}, false},
        {"every switch off at scale 2: keeps scale 2", {2, 2, 2}, 0, false, {8, 0, 0}, false},
        {"library checksum differs: rebuilt from its library", {1, 1, 1}, 0, true, {10, 0, 0}, false},
        {"old scale 2 to scale 2", {2, 2, 2}, 2, false, {8, 0, 0}, false},
        {"old scale 0.5 to scale 1", {0.5, 0.5, 0.5}, 1, false, {4, 0, 0}, false},
        {"old scale 0.5 to scale 2", {0.5, 0.5, 0.5}, 2, false, {8, 0, 0}, false},
        {"a zero old factor counts as 1", {1, 1, 1}, 2, false, {8, 0, 0}, true},
    };
    for (const auto& c : cases)
    {
        // placeOld stores over oldCell, so the cell of the previous case is freed first.
        mdlElmdscr_freeAll(&oldCell);
        placeOld(L"WINDOW", {0, 0, 0}, c.oldScale);
        // Comes after placeOld, which reads the true scale into element. With 0 counted as 1 the
        // result is 4 / 1 * 2 = 8.
        if (c.zeroRead)
            element.scale = {0, 0, 0};
        // A far point of 10 can now come only from building DOOR, and 4 or 8 only from the old
        // WINDOW geometry.
        std::strcpy(element.cCellNameA, "DOOR");
        // Clears the scale checks of the previous case. The request still points at this object,
        // so the new values reach the writer.
        feature = {};
        cellFeature(nullptr);
        bool scaleDiffers = c.newScale != 0;
        if (scaleDiffers)
        {
            feature.checks.iCellXScale = feature.checks.iCellYScale = feature.checks.iCellZScale = 1;
            feature.required.scale = {c.newScale, c.newScale, c.newScale};
        }
        request.bSilent = 1;
        // The request is shared by all cases, so the flag is put back before each call.
        request.bWritten = 1;
        ASSERT_EQ(QXSYMB_WRITE_NEWDSCR_STOP, writeCell(false, scaleDiffers, false, c.checksumDiffers)) << c.what;
        expectPoint(c.far, placed(made), c.what);
    }
}

// The model's annotation scale is 50 and DOOR's line is 10 long. An element scale of 100 divided
// by 50 gives 2 and a far point of 20; 0.1 times 50 gives 5 and a far point of 50; 3 stays 3 and
// gives 30.
TEST_F(CellWrite, AnnotationCellScaleFollowsTheModelAnnotationScale)
{
    ModelInfo info;
    ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, model));
    info.annotationScaleFlag = true;
    info.annotationScale = 50;
    ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(model, &info));
    placeOld(L"WINDOW", {0, 0, 0});
    const struct
    {
        const char* what;
        int         elementFlags, featureFlags;
        double      elementScale, far;
    } cases[] = {
        {"annotation cell to a plain feature: divided", QXSYMB_CELL_ANNOTATION, 0, 100, 20},
        {"plain cell to an annotation feature: multiplied", 0, QXSYMB_CELL_ANNOTATION, 0.1, 50},
        {"both plain: as it is", 0, 0, 3, 30},
    };
    for (const auto& c : cases)
    {
        feature = {};
        cellFeature("DOOR");
        feature.required.iCellFlags = c.featureFlags;
        // Overrides what placeOld read from the drawing. The placed WINDOW needs no matching
        // geometry, because a differing name makes the writer build DOOR anew from this record.
        element.iCellFlags = c.elementFlags;
        element.scale = {c.elementScale, c.elementScale, c.elementScale};
        ASSERT_EQ(QXSYMB_WRITE_NEWDSCR_STOP, writeCell(false, false, true, false)) << c.what;
        expectPoint({c.far, 0, 0}, placed(made), c.what);
    }
}

TEST_F(CellWrite, ChooseCellDialogOKBuildsTheChosenCellCancelWritesNothing)
{
    placeOld(L"WINDOW", {5, 5, 0});
    // No cell name in the feature, so the dialog starts from the old cell's name and allows any
    // cell, as the step checks.
    cellFeature(nullptr);
    request.bInteractive = 1;
    gSettings.dialog.conform.display.iPromptCellSettings = 1;   /* else WINDOW, found, needs no dialog */
    step(DIALOGID_ChooseCell, [&](MSDialog*) {
        EXPECT_STREQ("WINDOW", gSettings.dialog.conform.chooseCell.cCellNameA);
        EXPECT_EQ(1, gSettings.dialog.conform.chooseCell.presets.iAllowAnyCell);
        set(DIALOGID_ChooseCell, RTYPE_Text, CHOOSECELL_ITEM_CellName, L"DOOR");
        // All three factors are entered, as the dialog holds one for each axis. The far point
        // becomes 5 + 10 * 3 = 35.
        for (Int32 item : {CHOOSECELL_ITEM_XScale, CHOOSECELL_ITEM_YScale, CHOOSECELL_ITEM_ZScale})
            set(DIALOGID_ChooseCell, RTYPE_Text, item, L"3");
        press(DIALOGID_ChooseCell, ITEMID_OK);
    });
    ASSERT_EQ(QXSYMB_WRITE_NEWDSCR_STOP, writeCell(false, false, true, false));
    EXPECT_EQ(1, request.bCellChosen);
    EXPECT_EQ(L"DOOR", cellName(made));
    expectPoint({35, 5, 0}, placed(made), "scale 3 from the dialog");

    // Cleared by hand, so the 0 expected below tells of the cancelled run and not of the first
    // one.
    request.bCellChosen = 0;
    step(DIALOGID_ChooseCell, [](MSDialog*) { hostTesting::closeDialog(DIALOGID_ChooseCell, ACTIONBUTTON_CANCEL); });
    bool descriptor = true;
    // The helper has freed DOOR before this call, so the null made below shows that the cancelled
    // write left no cell behind.
    EXPECT_EQ(QXSYMB_WRITE_FAILED, writeCell(false, false, true, false, &descriptor));
    EXPECT_EQ(1, request.bCancelled);
    EXPECT_EQ(0, request.bWritten);
    EXPECT_EQ(0, request.bCellChosen);
    EXPECT_FALSE(descriptor);
    EXPECT_EQ(nullptr, made);
    EXPECT_TRUE(boxes().empty()) << "a cancelled dialog tells nothing";
}

// GHOST exists only in extra.cel, which is written but not attached. The tests differ in how, or
// whether, the writer is led to that library.
class MissingCell : public CellWrite
{
protected:
    std::wstring extra;
    void SetUp() override
    {
        // The base SetUp comes first: it creates the cells folder, opens the drawing and attaches
        // lib.cel, which holds the WINDOW placed below.
        CellWrite::SetUp();
        extra = (cells / "extra.cel").wstring();
        writeLibrary(extra, {{L"GHOST", nullptr, {}, 7}});
        placeOld(L"WINDOW", {0, 0, 0});
        cellFeature("GHOST");
    }
};

TEST_F(MissingCell, InteractiveAsksToBrowseAndCancelGivesUp)
{
    request.bInteractive = 1;
    // Answers the warning box. No dialog step is queued, because a refusal must not open Choose
    // Cell.
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(QXSYMB_WRITE_FAILED, writeCell(false, false, true, false));
    EXPECT_EQ(1, request.bCancelled);
    EXPECT_EQ(nullptr, made) << "the old cell is not passed off as GHOST";
    EXPECT_EQ(1, request.bMessageShown);
    auto shown = boxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(-112, Int64(shown[0].number));
    EXPECT_EQ(L"WARNING: Couldn't find cell 'GHOST' in any standard cell libraries.\n\nPress 'OK' to browse for it "
              L"manually or 'Cancel' to choose another feature.",
              shown[0].text);
    // The presets are filled in even though browsing was refused. They are the reverse of choosing
    // freely: any library may be picked, but the cell has to be GHOST.
    EXPECT_EQ(1, gSettings.dialog.conform.chooseCell.presets.iAllowAnyLib);
    EXPECT_EQ(0, gSettings.dialog.conform.chooseCell.presets.iAllowAnyCell);
    EXPECT_STREQ("GHOST", gSettings.dialog.conform.chooseCell.cCellNameA);
}

TEST_F(MissingCell, InteractiveBrowseFindsItInTheChosenLibrary)
{
    request.bInteractive = 1;
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    // The box is answered first and the dialog opens after it. Only the library is set, since the
    // cell name is already filled in with GHOST.
    step(DIALOGID_ChooseCell, [&](MSDialog*) {
        set(DIALOGID_ChooseCell, RTYPE_ComboBox, CHOOSECELL_ITEM_Libraries, extra);
        press(DIALOGID_ChooseCell, ITEMID_OK);
    });
    EXPECT_EQ(QXSYMB_WRITE_NEWDSCR_STOP, writeCell(false, false, true, false));
    EXPECT_EQ(L"GHOST", cellName(made));
    EXPECT_EQ(1, request.bCellChosen);
}

// SetUp cleared the Choose Cell settings, so the first call has no library to fall back on and
// fails without a message. The second finds GHOST through the library named there.
TEST_F(MissingCell, NotInteractiveTriesTheChooseCellLibraryOnce)
{
    EXPECT_EQ(QXSYMB_WRITE_FAILED, writeCell(false, false, true, false)) << "no library to try";
    EXPECT_EQ(nullptr, made);
    EXPECT_EQ(0, request.bWritten);
    EXPECT_TRUE(boxes().empty());

    request.bWritten = 1;
    // The setting holds narrow characters, so the path is converted, with 256 as the limit; the
    // temporary folder's path has to fit in it.
    qxMSWChar_toMonoN(gSettings.dialog.conform.chooseCell.cCellLibraryA, extra.c_str(), 256);
    EXPECT_EQ(QXSYMB_WRITE_NEWDSCR_STOP, writeCell(false, false, true, false));
    EXPECT_EQ(L"GHOST", cellName(made));
}

TEST_F(CellWrite, ACellThatCannotBeBuiltInteractivelyIsReported)
{
    /* the Choose Cell dialog names a cell no library holds, and browsing is refused */
    placeOld(L"WINDOW", {0, 0, 0});
    cellFeature(nullptr);
    request.bInteractive = 1;
    gSettings.dialog.conform.display.iPromptCellSettings = 1;
    step(DIALOGID_ChooseCell, [&](MSDialog*) {
        set(DIALOGID_ChooseCell, RTYPE_Text, CHOOSECELL_ITEM_CellName, L"NOSUCH");
        press(DIALOGID_ChooseCell, ITEMID_OK);
    });
    // Used by the box that comes up after the dialog, when NOSUCH is not found. The message must
    // name the cell typed in the dialog, not WINDOW.
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(QXSYMB_WRITE_FAILED, writeCell(false, false, true, false));
    auto shown = boxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE(std::wstring::npos, shown[0].text.find(L"'NOSUCH'"));
}

TEST_F(CellWrite, ARefusedMissingLevelFailsTheReplacementWhichGoesOn)
{
    placeOld(L"WINDOW", {0, 0, 0});
    request.bInteractive = 1;
    step(QXLIB_DIALOGID_MsgBoxRadio, [](MSDialog*) { press(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxCancel); });
    // The level Roof is not in the drawing. Refusing to create it gives 12 and clears bWritten,
    // yet the cell is still built, so a caller cannot tell failure from made alone.
    EXPECT_EQ(12, comSymbWrite_replaceCell(&made, oldCell, &request, L"DOOR", L"Roof", &element, &element.scale,
                                           nullptr, false, model, false, 0, 1, 3));
    EXPECT_EQ(0, request.bWritten);
    EXPECT_EQ(L"DOOR", cellName(made)) << "built all the same";
    LevelId roof = 0;
    EXPECT_NE(SUCCESS, mdlLevel_getIdFromName(&roof, model, LEVEL_NULL_ID, L"Roof"));

    /* not interactive: created without a question, and the cell put on it */
    mdlElmdscr_freeAll(&made);
    // replaceCell is called directly here, without the writeCell helper, so the test itself freed
    // made before this second call.
    request.bInteractive = 0;
    EXPECT_EQ(0, comSymbWrite_replaceCell(&made, oldCell, &request, L"DOOR", L"Roof", &element, &element.scale,
                                          nullptr, false, model, false, 0, 1, 3));
    ASSERT_EQ(SUCCESS, mdlLevel_getIdFromName(&roof, model, LEVEL_NULL_ID, L"Roof"));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(roof, UInt32(made->el.bytes[12] | made->el.bytes[13] << 8));
    // The level is checked on the header and on the first component, since each element carries
    // its own level.
    EXPECT_EQ(roof, UInt32(made->h.firstElem->el.bytes[12] | made->h.firstElem->el.bytes[13] << 8));
    EXPECT_EQ(QX_ERROR, comSymbWrite_replaceCell(nullptr, oldCell, &request, L"DOOR", nullptr, &element, nullptr,
                                                 nullptr, false, model, false, 0, 0, 3));
}

// Leaves out the element, the feature and the result pointer in turn. Each gives 4, and the
// descriptor flag stays false.
TEST_F(CellWrite, MissingArgumentsGiveFour)
{
    placeOld(L"WINDOW", {0, 0, 0});
    bool d = false;
    EXPECT_EQ(4, comSymbWrite_writeCell(nullptr, oldCell, &made, &d, &feature, model, &request, 0, 0, 0, 0));
    EXPECT_EQ(4, comSymbWrite_writeCell(&oldCell->el, oldCell, &made, &d, nullptr, model, &request, 0, 0, 0, 0));
    EXPECT_EQ(4, comSymbWrite_writeCell(&oldCell->el, oldCell, nullptr, &d, &feature, model, &request, 0, 0, 0, 0));
    EXPECT_FALSE(d);
}

} // namespace cellwriter
