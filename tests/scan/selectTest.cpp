// The selection set by position and model, by element ref, and many at once.
#include "mdlSelect.h"
#include "qxModelRef.h"
#include "qxSelect.h"
#include "scanFixture.h"

using namespace scantest;

namespace {

using Selection = std::vector<std::pair<DgnModelRefP, UInt32>>;

class SelectTest : public ScanDrawing
{
};

TEST_F(SelectTest, ByPositionAndModel)
{
    EXPECT_EQ(0, qxSelect_addElement(onLevel[0], model, true));
    EXPECT_EQ(0, qxSelect_addElement(refLine, ref, false));
    // Adding an element a second time succeeds but leaves the set as it is, so the comparison
    // below finds it once.
    EXPECT_EQ(0, qxSelect_addElement(onLevel[0], model, false));          // once only
    EXPECT_EQ(0, qxSelect_addElement(component, model, false));           // the whole cell
    // The selection keeps the order of adding, and the component's position has been replaced by
    // that of its cell.
    EXPECT_EQ((Selection{{model, onLevel[0]}, {ref, refLine}, {model, cell}}), hostTesting::selection());
    EXPECT_TRUE(qxSelect_isElementSelected(onLevel[0], model));
    // The second component counts as selected through its cell, although it was neither added
    // itself nor listed.
    EXPECT_TRUE(qxSelect_isElementSelected(cell + 2, model));
    EXPECT_TRUE(qxSelect_isElementSelected(refLine, ref));
    EXPECT_FALSE(qxSelect_isElementSelected(onLevel[1], model));

    // No element has this position, so the call reports failure and adds nothing.
    EXPECT_NE(0, qxSelect_addElement(9999, model, false));
    EXPECT_NE(0, qxSelect_removeElement(onLevel[1], model, false));       // not selected
    EXPECT_EQ(0, qxSelect_removeElement(onLevel[0], model, false));
    EXPECT_EQ((Selection{{ref, refLine}, {model, cell}}), hostTesting::selection());
}

TEST_F(SelectTest, ByElementRef)
{
    DgnModelP m = qxModelRef_getModelP(model);
    ElementRefP line = dgnModel_findElemByFilePos(m, onLevel[2], true);
    ElementRefP part = dgnModel_findElemByFilePos(m, component, true);
    // Fatal, because a null ref would make the checks below fail for another reason: adding null
    // is an error of its own, tested at the end.
    ASSERT_NE(nullptr, line);
    EXPECT_FALSE(qxSelect_isSelectedByElementRef(line, model));
    EXPECT_EQ(0, qxSelect_addByElementRef(line, model, false));
    EXPECT_EQ(0, qxSelect_addByElementRef(part, model, false));
    EXPECT_TRUE(qxSelect_isSelectedByElementRef(line, model));
    EXPECT_TRUE(qxSelect_isElementSelected(cell, model));                // one set for both kinds of call
    // Added by ref and removed by position: the ref query afterwards has to see the change, and
    // removing the line again by ref has to fail.
    EXPECT_EQ(0, qxSelect_removeElement(onLevel[2], model, false));
    EXPECT_FALSE(qxSelect_isSelectedByElementRef(line, model));
    EXPECT_NE(0, qxSelect_removeByElementRef(line, model, false));
    // The ref of one component takes the whole cell out, which leaves the set empty and no longer
    // active.
    EXPECT_EQ(0, qxSelect_removeByElementRef(part, model, false));
    EXPECT_FALSE(SelectionSetManager::GetManager().IsActive());
    EXPECT_NE(0, qxSelect_addByElementRef(nullptr, model, false));
}

TEST_F(SelectTest, ManyAtOnce)
{
    // Positions and models are paired by index, so refLine belongs to ref and the two others to
    // the drawing.
    unsigned positions[] = {onLevel[0], refLine, onLevel[3]};
    DgnModelRefP models[] = {model, ref, model};
    // Selected beforehand to show that the calls below add to the set or take from it and do not
    // replace it.
    qxSelect_addElement(onLevel[1], model, false);
    const Selection before = hostTesting::selection();
    EXPECT_EQ(QX_ERROR, qxSelect_setElements(positions, models, 0, true));
    EXPECT_EQ(QX_ERROR, qxSelect_setElements(positions, models, -1, true));
    EXPECT_EQ(QX_ERROR, qxSelect_setElements(nullptr, models, 3, true));
    EXPECT_EQ(QX_ERROR, qxSelect_setElements(positions, nullptr, 3, true));
    // Zero, a negative count and either missing array are refused before anything changes.
    EXPECT_EQ(before, hostTesting::selection());

    EXPECT_EQ(0, qxSelect_setElements(positions, models, 3, true));
    EXPECT_EQ((Selection{{model, onLevel[1]}, {model, onLevel[0]}, {ref, refLine}, {model, onLevel[3]}}),
              hostTesting::selection());
    // False removes the listed pairs. The count of 2 covers the first and the reference's line, so
    // the third pair stays selected beside the earlier one.
    EXPECT_EQ(0, qxSelect_setElements(positions, models, 2, false));
    EXPECT_EQ((Selection{{model, onLevel[1]}, {model, onLevel[3]}}), hostTesting::selection());
}

TEST_F(SelectTest, ClosingTheFileEmptiesTheSelection)
{
    qxSelect_addElement(onLevel[0], model, false);
    qxSelect_addElement(refLine, ref, false);
    mdlSystem_closeDesignFile();
    // The reference's line goes as well, so closing the drawing also drops entries that belong to
    // its attachments.
    EXPECT_TRUE(hostTesting::selection().empty());
    EXPECT_FALSE(SelectionSetManager::GetManager().IsActive());
}

TEST_F(SelectTest, ModelReferences)
{
    EXPECT_EQ(nullptr, qxModelRef_getModelP(nullptr));
    EXPECT_EQ(mdlModelRef_getDgnModel(model), qxModelRef_getModelP(model));
    EXPECT_NE(nullptr, qxModelRef_getModelP(ref));
    EXPECT_FALSE(qxModelRef_isReadOnly(model));
    EXPECT_TRUE(qxModelRef_isReadOnly(ref));
    // A missing model counts as read-only, so a caller that asks before writing is told not to.
    EXPECT_TRUE(qxModelRef_isReadOnly(nullptr));
}

} // namespace
