// A feature written onto one element of the commands' drawing: the plain element, a
// component inside a cell, types that do not take the feature, and the drawing scale.
#include <cstring>
#include <filesystem>
#include <memory>
#include "featureEdit.h"
#include "mdlText.h"
#include "msapiCell.h"
#include "host/testingCell.h"
#include "qxCell.h"
#include "qxDgnFile.h"
#include "qxElm.h"
#include "viewRepFixture.h"
#include "toolsSet.h"

namespace viewrepactionstest {
namespace {

// the View Report fixture only for the application it attaches: every suite here shares it
class WriteToElement : public ViewRep
{
public:
    // Colour is the one checked setting, so a write with this feature should leave level, weight
    // and style as they are.
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG> linear(UInt32 colour)
    {
        auto s = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        s->iType = QXFEATURE_TYPE_Linear;
        s->required.iColour = colour;
        s->checks.iColour = 1;
        return s;
    }
    // Goes by element id and looks up the position afresh, because rewriting an element can give
    // it a new file position.
    UInt32 colourOf(UInt64 id)
    {
        UInt32 pos = 0;
        EXPECT_EQ(QX_SUCCESS, qxElm_getFilePosFromElmIDAndModel(&pos, id, model));
        MSElement el;
        EXPECT_EQ(SUCCESS, mdlElement_read(&el, model, pos));
        UInt32 colour = 0;
        mdlElement_getSymbology(&colour, nullptr, nullptr, &el);
        return colour;
    }
};

TEST_F(WriteToElement, PlainElementsTakeTheFeatureOthersAreLeftAlone)
{
    // The ids are taken before any write, while the fixture's positions still hold.
    const UInt64 heavyId = idAt(heavy), labelId = idAt(label);
    auto         red = linear(5);
    // The third argument selects a component by its id; 0 means the element at the position
    // itself. A result of 0 means written, and 1 below means not taken.
    EXPECT_EQ(0, feature_writeToElement(red.get(), heavy, 0, model, false));
    EXPECT_EQ(5u, colourOf(heavyId));
    EXPECT_EQ(1, count(SCAN_STAT_CHANGED));

    // a text does not take a linear feature; nothing at all at position 0
    EXPECT_EQ(1, feature_writeToElement(red.get(), label, 0, model, false));
    EXPECT_NE(5u, colourOf(labelId));
    EXPECT_EQ(1, feature_writeToElement(red.get(), 0, 0, model, false));
    // Still 1 after the two refused writes: they neither count as changes nor bring up a message.
    EXPECT_EQ(1, count(SCAN_STAT_CHANGED));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(WriteToElement, AComponentIsRewrittenInsideItsCell)
{
    // a cell whose two lines differ in colour
    const UInt32 cell = addCell(L"gate", doors, {lineElm(doors, 0, 0), lineElm(doors, 1, 0, 50)});
    // Components are numbered from 1 here. Their ids let each line be found again after the cell
    // has been rewritten.
    const UInt64 first = componentId(cell, 1), second = componentId(cell, 2);
    auto         red = linear(5);
    // The position is that of the cell and the id that of the line inside it, so both are needed
    // to reach the component.
    ASSERT_EQ(0, feature_writeToElement(red.get(), cell, first, model, false));
    EXPECT_EQ(5u, colourOf(first));
    EXPECT_EQ(1u, colourOf(second)) << "the other component keeps its colour";
    UInt32 pos = 0;
    ASSERT_EQ(QX_SUCCESS, qxElm_getFilePosFromElmIDAndModel(&pos, first, model));
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, model, pos));
    // The flag marks an element as part of a complex one. Had the line been written back as a
    // separate element, its colour would be right but this flag would be missing.
    EXPECT_TRUE(qxElm_getComplexFlag(&el)) << "still inside the cell";
    // A component has its own counter, so the plain one must stay at 0.
    EXPECT_EQ(1, count(SCAN_STAT_COMPLEXCHANGED));
    EXPECT_EQ(0, count(SCAN_STAT_CHANGED));
    // Compared with a freshly constructed position: writing a single element must not leave its
    // place behind as the run's current one.
    EXPECT_EQ(ConformPositionS{}.unmatchedFilePos, position().unmatchedFilePos) << "the run's position is kept";
}

TEST_F(WriteToElement, TheDrawingScaleScalesTheWriteNotTheFeature)
{
    const double uors = qxDgnFile_getUnitsByModel(model);
    auto         text = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    text->iType = QXFEATURE_TYPE_Text;
    text->required.dTextHeight = text->required.dTextWidth = 2;
    text->checks.iTextHeight = text->checks.iTextWidth = 1;
    // With a scale of 50 the text height of 2 is written as 2 * 50 = 100 master units, which times
    // uors gives the stored height expected at the end.
    gSettings.dialog.tools.drawingScale.UseScale = true;
    gSettings.dialog.tools.drawingScale.ActiveScale = 50;
    const UInt64 labelId = idAt(label);

    ASSERT_EQ(0, feature_writeToElement(text.get(), label, 0, model, false));
    // The scaling has to be done on a copy. If the caller's feature were changed, a second write
    // with it would scale again, from 100 to 5000.
    EXPECT_DOUBLE_EQ(2.0, text->required.dTextHeight) << "the caller's feature is unchanged";
    UInt32 pos = 0;
    ASSERT_EQ(QX_SUCCESS, qxElm_getFilePosFromElmIDAndModel(&pos, labelId, model));
    MSElementDescr* written = nullptr;
    // The descriptor read here belongs to the test. The size is copied out of it before it is
    // freed.
    ASSERT_TRUE(mdlElmdscr_read(&written, pos, model, 0, nullptr));
    TextSizeParam size{};
    TextParamWide params{};
    mdlText_extract(nullptr, nullptr, nullptr, nullptr, &size, &params, nullptr, &written->el);
    mdlElmdscr_freeAll(&written);
    EXPECT_NEAR(100 * uors, size.height, 1e-6);
}

} // namespace
} // namespace viewrepactionstest

namespace viewrepactionstest {
namespace {

TEST_F(WriteToElement, ACellFeatureSettlesTheCellsAnnotationScale)
{
    // a library holding the cell "gate": the writer takes the feature's cell from it
    const std::filesystem::path library = dir / "gates.cel";
    {
        // f lives in its own block, and the file is saved and released before the library is
        // attached under its path.
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, library.wstring().c_str(), true));
        ModelId      modelId = 0;
        DgnModelRefP ref = nullptr;
        // The model's name is the cell's name, so it has to match both the "gate" given to addCell
        // and the feature's cCellNameA.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&modelId, f, L"gate", MODELTYPE_Normal, true, true));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, modelId));
        MSElement el = lineElm(LEVEL_DEFAULT_LEVEL_ID, 0, 0);
        ASSERT_NE(0u, mdlElement_addByModelRef(&el, ref));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }
    ASSERT_EQ(QX_SUCCESS, qxCell_attachLibrary(nullptr, library.wstring().c_str(), nullptr, false, false));
    const struct
    {
        const char* what;
        bool        scaledBefore;
        Int32       option;
        bool        scaledAfter;
    } cases[] = {
        {"option on gives a cell without one the model's scale", false, 1, true},
        {"option on keeps a cell's scale", true, 1, true},
        {"option off takes it away", true, 0, false},
    };
    // Tells whether the cell has an annotation scale at all; the value read is ignored. It takes
    // an id because the write may move the cell.
    auto annotated = [this](UInt64 id) {
        UInt32 pos = 0;
        EXPECT_EQ(QX_SUCCESS, qxElm_getFilePosFromElmIDAndModel(&pos, id, model));
        double scale = 0;
        ElementRefP ref = dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(model), pos, true);
        return msapiCell_getAnnotationScale(&scale, ref, model) == 0;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UInt32 cell = addCell(L"gate", doors, {lineElm(doors, 0, 0), lineElm(doors, 0, 0, 50)});
        if (c.scaledBefore)
        {
            // Setting the scale returns the cell's position, or 0 on failure. It replaces the old
            // position, and the id below is taken from the new one.
            cell = msapiCell_setAnnotationScale(dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(model), cell, true),
                                                model, 1, 2.0);
            ASSERT_NE(0u, cell);
        }
        const UInt64 id = idAt(cell);
        // Makes sure the starting state is the one the case describes; otherwise "keeps" and
        // "takes away" would prove nothing.
        ASSERT_EQ(c.scaledBefore, annotated(id));
        auto feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        feature->iType = QXFEATURE_TYPE_Cell;
        std::strcpy(feature->required.cCellNameA, "gate");
        feature->checks.iCellName = 1;
        feature->checks.iElmTypes[CELL_HEADER_ELM] = 1;   // a normal cell, not a shared one
        // The check makes the option count in both directions: with the check on, an option of 0
        // removes the scale instead of leaving it alone.
        feature->checks.iAnnotationScale = 1;
        feature->required.iAnnotationScaleOn = c.option;
        ASSERT_EQ(0, feature_writeToElement(feature.get(), cell, 0, model, false));
        EXPECT_EQ(c.scaledAfter, annotated(id));
    }
    // Attached libraries belong to the host and not to this test, so they are closed here to keep
    // later tests from finding "gate".
    hostTesting::closeCellLibraries();
}

} // namespace
} // namespace viewrepactionstest
