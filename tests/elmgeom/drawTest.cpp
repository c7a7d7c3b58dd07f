// Drawing descriptors into dialog windows and the views: what the host was asked to draw.
#include <cstdlib>
#include <filesystem>
#include "elmGeomFixture.h"
#include "host/testing.h"
#include "host/testingCell.h"
#include "mdlCell.h"
#include "mdlModelRef.h"
#include "host/testingElmGeom.h"
#include "host/testingScan.h"
#include "mdlDialog.h"
#include "mdlView.h"
#include "qxElmGeometry.h"
#include "qxTypes.h"
#include "common/tempFolder.h"

using namespace elmgeom;

namespace {

// Draws descriptors and named cells into a dialog window and compares what the host recorded: the
// window's origin and extent, its view flags and the number of elements. The Draw fixture attaches
// an application whose resource table holds this dialog, opens it as 610 and clears the recordings
// before and after each test. Tests then call qxElm_drawToWindow or qxElm_drawCellToWindow and
// read windowDrawings(). The last test records a plain element display and needs no dialog.
const DialogBoxRsc kPreview = {610, L"Preview", 0, 0, {0, 0, 200, 200}, nullptr, 0};
const MdlResourceEntry kEntries[] = {{RTYPE_DialogBox, 610, &kPreview, sizeof kPreview}};
// The count must match the number of entries above.
const MdlResourceTable kResources = {kEntries, 1};

class Draw : public ::testing::Test
{
protected:
    MdlDescP app = nullptr;
    MSDialog* db = nullptr;
    BSIRect rect{{4, 6}, {104, 86}};

    void SetUp() override
    {
        // The application has to come first, since its resources are where dialog 610 is defined.
        app = hostTesting::attachApplication(L"ELMGEOMTEST", &kResources);
        db = mdlDialog_open(0, 610);
        // A failure here skips the test body, so no test runs with a null dialog; TearDown still
        // runs.
        ASSERT_NE(nullptr, db);
        hostTesting::clearElementDrawings();
    }
    void TearDown() override
    {
        hostTesting::unloadApplication(app, 0);
        hostTesting::clearElementDrawings();
    }
};

} // namespace

TEST_F(Draw, APointSizedElementGetsAWindowOf10Point5AroundIt)
{
    Chain d(line({5, 7, 0}, {5, 7, 0}));
    EXPECT_EQ(SUCCESS, qxElm_drawToWindow(d.d, nullptr, db, &rect, false, true, 0));
    ASSERT_EQ(1u, hostTesting::windowDrawings().size());
    const auto& w = hostTesting::windowDrawings()[0];
    EXPECT_EQ(610, w.dialogId);
    EXPECT_EQ(4, w.rect.origin.x);
    EXPECT_EQ(86, w.rect.corner.y);
    // The range of a point is zero, yet the window is 10.5 in each direction, which equals 10
    // grown by five percent. Half of it, 5.25, lies on either side of the point, so x starts at
    // -0.25 and y at 1.75.
    EXPECT_DOUBLE_EQ(10.5, w.extent.x);
    EXPECT_DOUBLE_EQ(10.5, w.extent.y);
    EXPECT_DOUBLE_EQ(10.5, w.extent.z);
    EXPECT_DOUBLE_EQ(5 - 5.25, w.origin.x);
    EXPECT_DOUBLE_EQ(7 - 5.25, w.origin.y);
    EXPECT_DOUBLE_EQ(-5.25, w.origin.z);
    EXPECT_FALSE(w.threeD);   /* the 3-D request draws the same top view */
    EXPECT_EQ(-1, w.colour);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(i == j ? 1.0 : 0.0, w.rotation.form3d[i][j]);
}

TEST_F(Draw, LargeRangesGrowByFivePercent)
{
    Chain d(square(100, 200, 40));
    // The line pulls the range down to the origin. The square alone spans 40, but together they
    // span 0 to 140 and 0 to 240, so the test also shows that the whole chain is measured.
    d.append(line({0, 0, 0}, {1, 1, 0}));
    ASSERT_EQ(SUCCESS, qxElm_drawToWindow(d.d, nullptr, db, &rect, false, false, 0));
    const auto& w = hostTesting::windowDrawings().back();
    EXPECT_DOUBLE_EQ(1.05 * 140, w.extent.x);
    EXPECT_DOUBLE_EQ(1.05 * 240, w.extent.y);
    // The window stays centred on the range: the middle is 70 and half the extent 73.5, so x
    // starts at -3.5; for y it is 120 less 126, or -6.
    EXPECT_DOUBLE_EQ(70 - 0.525 * 140, w.origin.x);
    EXPECT_DOUBLE_EQ(120 - 0.525 * 240, w.origin.y);
}

TEST_F(Draw, ViewFlagsCarryThePreviewSwitches)
{
    const UInt32 preview0 = 1u << 4 | 1u << 6 | 1u << 7 | 1u << 12 | 1u << 13, preview1 = 1u << 18 | 1u << 19;
    Chain l(line({0, 0, 0}, {1, 1, 0}));
    Element node;
    DPoint3d origin{0, 0, 0};
    ASSERT_EQ(SUCCESS, mdlTextNode_create(node.get(), nullptr, &origin, nullptr, 1, 2.0));
    Chain emptyNode(descr(node.get()));
    // These bits overlap none of the preview bits, so a view whose flags were overwritten instead
    // of combined would show up.
    ViewFlags own{{0x1, 0x2, 0x4}};
    ASSERT_TRUE(hostTesting::setView(1, true, nullptr, &own));
    ASSERT_TRUE(hostTesting::setView(2, false, nullptr, nullptr));
    struct { MSElementDescr* d; int view; UInt32 word0; UInt32 word1; UInt32 word2; } cases[] = {
        {l.d, 0, preview0, preview1, 0},                     /* an open view without flags */
        {l.d, 1, preview0 | 0x1, preview1 | 0x2, 0x4},       /* the view's own flags stay */
        {l.d, 2, preview0 | 1u << 3 | 1u << 16, preview1, 0},   /* a closed view */
        {l.d, 9, preview0 | 1u << 3 | 1u << 16, preview1, 0},   /* no such view */
        {emptyNode.d, 0, preview0 | 1u << 5, preview1, 0},   /* a text node without texts */
    };
    for (auto& c : cases)
    {
        ASSERT_EQ(SUCCESS, qxElm_drawToWindow(c.d, nullptr, db, &rect, false, false, c.view));
        // Each case adds one drawing to the record, so the latest is the one just made.
        const ViewFlags& f = hostTesting::windowDrawings().back().flags;
        EXPECT_EQ(c.word0, f.words[0]) << c.view;
        EXPECT_EQ(c.word1, f.words[1]) << c.view;
        EXPECT_EQ(c.word2, f.words[2]) << c.view;
    }
    // TearDown clears the drawings but not the views, so views 1 and 2 are put back here.
    hostTesting::resetViews();
}

TEST_F(Draw, MissingDialogOrDescriptor)
{
    Chain l(line({0, 0, 0}, {1, 1, 0}));
    EXPECT_EQ(QX_ERROR, qxElm_drawToWindow(nullptr, nullptr, db, &rect, false, false, 0));
    EXPECT_EQ(QX_ERROR, qxElm_drawToWindow(l.d, nullptr, nullptr, &rect, false, false, 0));
    // With neither a descriptor nor a cell name there is nothing to draw.
    EXPECT_EQ(QX_ERROR, qxElm_drawCellToWindow(nullptr, db, &rect, nullptr, nullptr, nullptr, nullptr, false, false, 0));
    EXPECT_EQ(QX_ERROR, qxElm_drawCellToWindow(l.d, nullptr, &rect, L"X", nullptr, nullptr, nullptr, false, false, 0));
    /* no library holds the cell: the builder's status */
    EXPECT_NE(QX_SUCCESS, qxElm_drawCellToWindow(nullptr, db, &rect, L"NOSUCH", nullptr, nullptr, nullptr, false, false, 0));
    // None of the failed calls above may have drawn anything.
    EXPECT_TRUE(hostTesting::windowDrawings().empty());
    /* a descriptor is drawn as it is */
    EXPECT_EQ(SUCCESS, qxElm_drawCellToWindow(l.d, db, &rect, L"ignored", nullptr, nullptr, nullptr, false, false, 0));
    EXPECT_EQ(1u, hostTesting::windowDrawings().size());
}

TEST_F(Draw, ANamedCellIsBuiltScaledAndDrawn)
{
    namespace fs = std::filesystem;
    qmtest::TempFolder temp;
    const fs::path&    dir = temp.path();
    DgnFileP lib = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&lib, (dir / "doors.cel").wstring().c_str(), true));
    ModelId id = 0;
    DgnModelRefP model = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, lib, L"DOOR", MODELTYPE_Normal, true, true));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&model, lib, id));
    Element e;
    // The outline is 10 wide and 5 high, the basis of the extents expected below.
    DPoint3d pts[3] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
    ASSERT_EQ(SUCCESS, mdlLineString_create(e.get(), nullptr, pts, 3));
    ASSERT_NE(0u, mdlElement_addByModelRef(e.get(), model));
    // The cell is attached by its file path later, so it must be saved to disk before the file
    // object is freed.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(lib));
    mdlDgnFileObj_free(&lib);
    DgnFileP drawing = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&drawing, (dir / "plan.dgn").wstring().c_str(), true));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(drawing));
    mdlDgnFileObj_free(&drawing);
    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile((dir / "plan.dgn").wstring().c_str()));
    ASSERT_EQ(SUCCESS, mdlCell_attachLibrary(nullptr, (dir / "doors.cel").wstring().c_str(), nullptr, false));

    DPoint3d scale{2, 2, 2}, where{500, 500, 0};
    EXPECT_EQ(SUCCESS, qxElm_drawCellToWindow(nullptr, db, &rect, L"DOOR", &where, nullptr, &scale, false, false, 0));
    ASSERT_EQ(1u, hostTesting::windowDrawings().size());
    const auto& w = hostTesting::windowDrawings()[0];
    EXPECT_EQ(2u, w.elements);   /* the header and its line string, at the origin */
    // Scaled by 2 the cell is 20 by 10, and five percent more gives 21 by 10.5. The origin follows
    // from the middle (10, 5) and comes to (-0.5, -0.25); the requested place at 500, 500 has no
    // effect on it.
    EXPECT_DOUBLE_EQ(21, w.extent.x);
    EXPECT_DOUBLE_EQ(10.5, w.extent.y);
    EXPECT_DOUBLE_EQ(10 - 10.5, w.origin.x);
    EXPECT_DOUBLE_EQ(5 - 5.25, w.origin.y);

    // Both files lie in the temporary folder, which goes out of scope right after, so they are
    // closed first.
    hostTesting::closeCellLibraries();
    mdlSystem_closeDesignFile();
}

TEST(ElmDisplay, IsRecordedWithItsMode)
{
    // This test does not use the Draw fixture and has to clear the recordings itself, before and
    // after.
    hostTesting::clearElementDrawings();
    Chain c(cell({line({0, 0, 0}, {1, 1, 0}), line({0, 0, 0}, {2, 1, 0})}));
    EXPECT_EQ(QX_SUCCESS, qxElmdscr_display(c.d, nullptr, 2));
    EXPECT_EQ(QX_ERROR, qxElmdscr_display(nullptr, nullptr, 0));
    // The call with a null descriptor records nothing, so one entry remains; its 3 elements are
    // the cell header and two lines.
    ASSERT_EQ(1u, hostTesting::elementDisplays().size());
    EXPECT_EQ(2, hostTesting::elementDisplays()[0].drawMode);
    EXPECT_EQ(3u, hostTesting::elementDisplays()[0].elements);
    hostTesting::clearElementDrawings();
}
