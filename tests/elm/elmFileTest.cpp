// Elements written to the drawing: element refs, highlighting, dropping complex elements,
// the component id map and the annotation scale of cells.
#include <cstring>
#include <vector>
#include "elmFixture.h"
#include "host/testingElm.h"
#include "mdlCallbacks.h"
#include "mdlSystem.h"
#include "msapiCell.h"

using namespace elmtest;

namespace {

// Checks what happens to elements once they are stored in a drawing, with a cell of three lines
// that SetUp writes before each test. The tests reach that cell by file position, through element
// refs or as a descriptor read back into memory. They then change it by highlighting, dropping or
// scaling, and look at the drawing again. Positions count on from the header, so the components
// are at cellPos + 1 to cellPos + 3. A position or ref taken before a change may be out of date
// after it, which is why several tests fetch them again.
class ElmFile : public dgntest::DgnFixture
{
protected:
    LevelId walls = 0;
    UInt32  cellPos = 0;

    // The base fixture goes first because the level and the cell both need its model3d. A failed
    // ASSERT here makes the test framework skip the test body, so no test runs with cellPos still
    // 0.
    void SetUp() override
    {
        DgnFixture::SetUp();
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Walls", 30, &walls));
        // Only the first line lies on Walls, the others keep the default level. The first
        // component's level can therefore be told apart from that of the rest.
        auto a = lineAt(1, walls), b = lineAt(2), c = lineAt(3);
        Chain cell(cellOf({a.get(), b.get(), c.get()}));
        cellPos = mdlElmdscr_add(cell.d);
        ASSERT_NE(0u, cellPos);
    }
    // Gives null when nothing was read, since d starts out null. The callers hand the result to a
    // Chain.
    MSElementDescr* read(UInt32 pos)
    {
        MSElementDescr* d = nullptr;
        mdlElmdscr_read(&d, pos, model3d, 0, nullptr);
        return d;
    }
    // A ref belongs to the element at that position at the time of the call, so ask again after an
    // element has been rewritten.
    ElementRefP refAt(UInt32 pos) { return dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(model3d), pos, true); }
    // The position where the next added element will go. Taken before a drop, it is the position
    // of the first element the drop writes. The model ref is copied because the call wants its
    // address, and model3d itself should stay as it is.
    UInt32 eof()
    {
        DgnModelRefP m = model3d;
        return mdlElement_getFilePos(FILEPOS_EOF, &m);
    }
};

TEST_F(ElmFile, ElementRefsOfComponents)
{
    // With the header at cellPos and the first line at cellPos + 1, cellPos + 2 is the second of
    // the three lines.
    ElementRefP header = refAt(cellPos), second = refAt(cellPos + 2);
    ASSERT_TRUE(header && second);
    EXPECT_EQ(header, qxElmRef_getTopParent(second));
    EXPECT_EQ(header, qxElmRef_getTopParent(header));

    // a component comes as a single copy of itself, a header with its components
    Chain comp(qxElm_getElmdscrFromElemRef(second, model3d));
    ASSERT_NE(nullptr, comp.d);
    EXPECT_EQ(elementRef_getElemID(second), mdlElement_getID(&comp.d->el));
    EXPECT_EQ(nullptr, comp.d->h.firstElem);
    EXPECT_FALSE(comp.d->h.isHeader);
    Chain whole(qxElm_getElmdscrFromElemRef(header, model3d));
    ASSERT_NE(nullptr, whole.d);
    // The count includes the header: 1 + 3 lines = 4.
    EXPECT_EQ(4, qxElm_getComponentCount(whole.d, model3d, 0, false));
    EXPECT_EQ(nullptr, qxElm_getElmdscrFromElemRef(nullptr, model3d));

    // by id
    UInt32 pos = 0;
    EXPECT_EQ(QX_SUCCESS, qxElm_getFilePosFromElmIDAndModel(&pos, elementRef_getElemID(second), model3d));
    EXPECT_EQ(cellPos + 2, pos);
    EXPECT_EQ(QX_ERROR, qxElm_getFilePosFromElmIDAndModel(&pos, 99999, model3d));
    // The lookup of a position needs a model, while the lookup of a ref just below finds the same
    // element with a null one.
    EXPECT_EQ(QX_ERROR, qxElm_getFilePosFromElmIDAndModel(&pos, elementRef_getElemID(second), nullptr));
    ElementRefP found = nullptr;
    EXPECT_EQ(QX_SUCCESS, qxElmRef_getFromIDAndModel(&found, elementRef_getElemID(second), nullptr));
    EXPECT_EQ(second, found);
    EXPECT_EQ(QX_ERROR, qxElmRef_getFromIDAndModel(&found, 99999, model3d));

    // the first element below the headers
    EXPECT_EQ(walls, qxElm_getFirstCompLevel(cellPos, model3d));
    EXPECT_EQ(0u, qxElm_getFirstCompLevel(0, model3d));
}

TEST_F(ElmFile, PersistentHighlight)
{
    ElementRefP header = refAt(cellPos), comp = refAt(cellPos + 1);
    // The host's count runs on, so the value is kept here and only the difference is tested at the
    // end.
    int clears = hostTesting::hiliteClearCount();
    EXPECT_EQ(QX_SUCCESS, qxElmRef_setPersistHilite(header, model3d, true));
    ASSERT_EQ(1u, hostTesting::hilitedElements().size());
    EXPECT_EQ(header, hostTesting::hilitedElements()[0].ref);
    // A component cannot be highlighted by itself, and a null ref is refused even when switching
    // off. Neither call changes the list, which still holds the header alone.
    EXPECT_EQ(QX_ERROR, qxElmRef_setPersistHilite(comp, model3d, true));
    EXPECT_EQ(QX_ERROR, qxElmRef_setPersistHilite(nullptr, model3d, false));
    EXPECT_EQ(1u, hostTesting::hilitedElements().size());
    EXPECT_EQ(QX_SUCCESS, qxElmRef_setPersistHilite(header, model3d, false));
    EXPECT_TRUE(hostTesting::hilitedElements().empty());
    // One clear for the one successful switch-off; the refused call with the null ref adds none.
    EXPECT_EQ(clears + 1, hostTesting::hiliteClearCount());
}

TEST_F(ElmFile, DropComplexAddsEveryComponentAndDeletesTheWholeUndoably)
{
    Chain cell(read(cellPos));
    // Must be taken before the drop, as the new elements are found by counting from here.
    UInt32 firstNew = eof();
    EXPECT_EQ(0, qxElm_dropComplex(cell.d, cellPos));
    ASSERT_EQ(firstNew + 3, eof());   // the header, left empty, is not added
    auto el = std::make_unique<MSElement>();
    std::vector<int> types;
    for (UInt32 p = firstNew; p < firstNew + 3; ++p)
    {
        ASSERT_EQ(SUCCESS, mdlElement_read(el.get(), model3d, p));
        types.push_back(mdlElement_getType(el.get()));
        // Components now stand alone, so the bit that ties an element to a complex one has to be
        // gone.
        EXPECT_FALSE(el->ehdr.flags & ELMHDR_COMPLEX) << p;
    }
    EXPECT_EQ((std::vector<int>{LINE_ELM, LINE_ELM, LINE_ELM}), types);
    // The old header can no longer be read at its position. One undo is enough to bring it back,
    // so the adds and the delete form a single step for the user.
    EXPECT_NE(SUCCESS, mdlElement_read(el.get(), model3d, cellPos));

    ASSERT_EQ(SUCCESS, mdlUndo_undo());
    EXPECT_EQ(SUCCESS, mdlElement_read(el.get(), model3d, cellPos));
    EXPECT_EQ(QX_ERROR, qxElm_dropComplex(nullptr, cellPos));
}

// An application that lets a number of new elements through, then refuses the rest.
int appendsAllowed = 0;
// The counter is tested before it goes down. With appendsAllowed at 1, the first append sees 1 and
// proceeds, the second sees 0 and is cancelled. Other actions pass without using up the count, so
// only the adding of components is refused.
int refuseLaterAppends(int action, DgnModelRefP, UInt32, MSElementDescr*, MSElementDescr*, MSElementDescr**)
{
    if (action != ELMDSCR_TO_FILE_APPEND)
        return ELMDSCR_TO_FILE_PROCEED;
    return appendsAllowed-- > 0 ? ELMDSCR_TO_FILE_PROCEED : ELMDSCR_TO_FILE_CANCEL;
}

TEST_F(ElmFile, ADropWhoseComponentIsRefusedKeepsTheComplexElement)
{
    // Taken once before the loop: every round must leave the drawing with this same count, or
    // components from a refused drop have stayed behind.
    const UInt32 before = dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC);
    for (int allowed : {0, 1, 2})   // the first, second or last component refused
    {
        SCOPED_TRACE(allowed);
        // Remembered so that the test can make it current again once the refuser is unloaded.
        MdlDescP previous = mdlSystem_getCurrMdlDesc();
        MdlDescP refuser = hostTesting::attachApplication(L"REFUSER", nullptr);
        SystemCallback::SetElmDscrToFileFunction(refuseLaterAppends);
        // Set anew in each round, because the callback counts it down and the last round may have
        // left it below zero.
        appendsAllowed = allowed;
        Chain cell(read(cellPos));
        EXPECT_EQ(QX_ERROR, qxElm_dropComplex(cell.d, cellPos));
        hostTesting::unloadApplication(refuser, 0);
        hostTesting::setCurrentApplication(previous);

        // the cell is whole and nothing else was left in the drawing
        Chain still(read(cellPos));
        // With 2 allowed, two lines were already accepted when the third was refused. The cell
        // must still read back with its header and three lines, and the element count shows that
        // those two lines are gone again.
        ASSERT_NE(nullptr, still.d);
        EXPECT_EQ(4, qxElm_getComponentCount(still.d, model3d, 0, false));
        EXPECT_EQ(before, dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC));
    }
}

TEST_F(ElmFile, DroppedHeadersKeepNoComponents)
{
    // a cell [line, empty text node, line]: the lines stand alone, neither header is added
    // back, and a line written after them is no one's component
    auto node = std::make_unique<MSElement>();
    DPoint3d origin{0, 0, 0};
    ASSERT_EQ(SUCCESS, mdlTextNode_create(node.get(), nullptr, &origin, nullptr, 0, 1.0));
    auto a = lineAt(1), b = lineAt(2);
    Chain built(cellOf({a.get()}));
    // The text node is a header with no components of its own, placed between the lines so that
    // the drop meets an empty header in the middle of its work.
    ASSERT_EQ(SUCCESS, mdlElmdscr_appendElement(built.d, node.get()));
    ASSERT_EQ(SUCCESS, mdlElmdscr_appendElement(built.d, b.get()));
    UInt32 pos = mdlElmdscr_add(built.d);
    ASSERT_NE(0u, pos);

    Chain cell(read(pos));
    UInt32 firstNew = eof();
    EXPECT_EQ(0, qxElm_dropComplex(cell.d, pos));
    auto line = lineAt(5);
    ASSERT_NE(0u, mdlElement_add(line.get()));
    // Two lines from the drop and the one added afterwards make 3. A cell or node header written
    // back would make it more.
    ASSERT_EQ(firstNew + 3, eof());

    auto el = std::make_unique<MSElement>();
    std::vector<int> types;
    for (UInt32 p = firstNew; p < eof(); ++p)
    {
        ASSERT_EQ(SUCCESS, mdlElement_read(el.get(), model3d, p));
        types.push_back(mdlElement_getType(el.get()));
        // Both bits matter: a leftover component bit ties the line to something before it, a
        // leftover header bit lets it claim what follows. Reading each position as a descriptor
        // and asking for its top parent test the same thing from the outside.
        EXPECT_FALSE(el->ehdr.flags & (ELMHDR_COMPLEX | ELMHDR_COMPLEX_HEADER)) << p;
        Chain alone(read(p));
        ASSERT_NE(nullptr, alone.d) << p;
        EXPECT_EQ(mdlElement_getID(el.get()), mdlElement_getID(&alone.d->el)) << p;
        EXPECT_EQ(nullptr, alone.d->h.firstElem) << p;
        EXPECT_EQ(refAt(p), qxElmRef_getTopParent(refAt(p))) << p;
    }
    EXPECT_EQ((std::vector<int>{LINE_ELM, LINE_ELM, LINE_ELM}), types);
}

TEST_F(ElmFile, ComponentIdMap)
{
    Chain cell(read(cellPos));
    UInt64* map = nullptr;
    int count = 0;
    ASSERT_EQ(0, qxElmdscr_buildOffsetFromIDMap(cell.d, &map, &count, model3d));
    ASSERT_EQ(4, count);
    std::vector<UInt64> ids;
    // The map holds ids in file order with the header at index 0, so refs at successive positions
    // give the expected list.
    for (int i = 0; i < 4; ++i)
        ids.push_back(elementRef_getElemID(refAt(cellPos + UInt32(i))));
    EXPECT_EQ(ids, std::vector<UInt64>(map, map + count));

    struct Case { UInt64 id; int start, offset; };
    // The start is where the search begins, but the result counts from the beginning of the map:
    // ids[3] sought from 1 gives 3. The search does not wrap round, so ids[1] sought from 2 is not
    // found. Not found is 0 too, the same answer as for the header, so a caller cannot tell the
    // two apart by the result.
    for (Case c : {Case{ids[0], 0, 0}, Case{ids[2], 0, 2}, Case{ids[3], 1, 3}, Case{ids[1], 2, 0},
                   Case{99999, 0, 0}, Case{0, 0, 0}})
        EXPECT_EQ(c.offset, qxElmdscr_getOffsetFromIDMap(c.id, map, count, c.start)) << c.id;
    EXPECT_EQ(0, qxElmdscr_getOffsetFromIDMap(ids[2], nullptr, count, 0));

    // Freeing also resets the caller's pointer and count, which lets the failed build below be
    // checked for leaving map null.
    EXPECT_EQ(QX_SUCCESS, qxElmdscr_freeOffsetFromIDMap(&map, &count));
    EXPECT_EQ(nullptr, map);
    EXPECT_EQ(0, count);
    EXPECT_EQ(QX_ERROR, qxElmdscr_freeOffsetFromIDMap(nullptr, &count));

    // a simple element has no map
    Chain line(single(lineAt(0).get()));
    EXPECT_EQ(QX_ERROR, qxElmdscr_buildOffsetFromIDMap(line.d, &map, &count, model3d));
    EXPECT_EQ(nullptr, map);
}

TEST_F(ElmFile, AnnotationScaleRoundTrip)
{
    ElementRefP cell = refAt(cellPos);
    double scale = 0;
    EXPECT_EQ(QX_ERROR, msapiCell_getAnnotationScale(&scale, cell, model3d));

    // Setting a scale returns the position of the cell, and the ref is fetched again from it
    // before anything else is asked.
    UInt32 pos = msapiCell_setAnnotationScale(cell, model3d, 0, 2.5);
    ASSERT_NE(0u, pos);
    cell = refAt(pos);
    EXPECT_EQ(QX_SUCCESS, msapiCell_getAnnotationScale(&scale, cell, model3d));
    EXPECT_EQ(2.5, scale);
    XAttributeHandle stored(cell, XAttributeHandlerId(22274, 0), 0);
    ASSERT_TRUE(stored.IsValid());
    // The attribute on the cell holds 8 bytes, the size of one double.
    EXPECT_EQ(8u, stored.GetSize());

    // the flags' bit 0 marks the header itself
    auto el = std::make_unique<MSElement>();
    ASSERT_EQ(SUCCESS, mdlElement_read(el.get(), model3d, pos));
    EXPECT_EQ(0, el->buf[55] & 1);
    // The first call passed 0 and left the bit clear. Passing 1 sets it and replaces the earlier
    // scale of 2.5 with 4.0.
    pos = msapiCell_setAnnotationScale(cell, model3d, 1, 4.0);
    cell = refAt(pos);
    ASSERT_EQ(SUCCESS, mdlElement_read(el.get(), model3d, pos));
    EXPECT_EQ(1, el->buf[55] & 1);
    EXPECT_EQ(QX_SUCCESS, msapiCell_getAnnotationScale(&scale, cell, model3d));
    EXPECT_EQ(4.0, scale);

    pos = msapiCell_deleteAnnotationScale(cell, model3d);
    ASSERT_NE(0u, pos);
    // A failure could come back as 0 or as QX_ERROR turned into an unsigned number, so both are
    // ruled out before the value is used as a position.
    ASSERT_NE(UInt32(QX_ERROR), pos);
    cell = refAt(pos);
    EXPECT_EQ(QX_ERROR, msapiCell_getAnnotationScale(&scale, cell, model3d));
    // nothing left to delete: the position as it is
    EXPECT_EQ(pos, msapiCell_deleteAnnotationScale(cell, model3d));

    // by id, deleted at once
    pos = msapiCell_setAnnotationScale(cell, model3d, 0, 3.0);
    cell = refAt(pos);
    // The position returned is the one the cell already had, so the ref taken before the call is
    // used again below. An id that is not in the model gives 0.
    EXPECT_EQ(pos, msapiCell_deleteAnnotationScaleByElmId(elementRef_getElemID(cell), model3d));
    EXPECT_EQ(QX_ERROR, msapiCell_getAnnotationScale(&scale, cell, model3d));
    EXPECT_EQ(0u, msapiCell_deleteAnnotationScaleByElmId(99999, model3d));

    // only cells take a scale
    ElementRefP line = refAt(addLine({0, 0, 0}, {1, 0, 0}));
    // A line is refused with 0 when setting and with QX_ERROR when asking, so the two calls report
    // failure differently.
    EXPECT_EQ(0u, msapiCell_setAnnotationScale(line, model3d, 0, 2.0));
    EXPECT_EQ(QX_ERROR, msapiCell_getAnnotationScale(&scale, line, model3d));
    EXPECT_EQ(QX_ERROR, msapiCell_getAnnotationScale(&scale, nullptr, model3d));
}

} // namespace
