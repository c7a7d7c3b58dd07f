// What a model tells about itself: the header of a component, the graphic count, whether it
// is a sheet or the default model, a reference's transform; and the session's work mode.
#include <functional>
#include <set>
#include "host/testing.h"
#include "host/testingLevel.h"
#include "mdlTMatrix.h"
#include "test_dgn_fixture.h"

using namespace dgntest;

namespace {

// The fixture writes a fixed run of elements into the active model and keeps the positions the
// tests need. A header takes one position and its components take the ones right after it, so the
// tests reach a component by adding to its header's position. Changing the order or number of
// records in SetUp shifts those offsets and the expected counts.
class DgnPositions : public DgnFixture
{
protected:
    // The tests treat 0 as no position: an add that fails returns it, and an element with no
    // header above it reports it.
    UInt32 line = 0, cell = 0, inner = 0, sharedDef = 0, settings = 0, gone = 0;

    MSElement lineElement()
    {
        MSElement el;
        DPoint3d pts[2] = {{0, 0, 0}, {1, 1, 0}};
        mdlLine_create(&el, nullptr, pts);
        return el;
    }

    /* line, cell [line, inner cell [line, line], line], shared cell definition [line],
       a non-graphic record, a deleted line */
    void SetUp() override
    {
        DgnFixture::SetUp();
        DPoint3d o{0, 0, 0};
        MSElement el = lineElement();
        line = mdlElement_add(&el);

        MSElementDescr *outer = nullptr, *nested = nullptr, *def = nullptr;
        mdlCell_create(&el, L"Outer", &o, false);
        mdlElmdscr_new(&outer, nullptr, &el);
        el = lineElement();
        mdlElmdscr_appendElement(outer, &el);
        mdlCell_create(&el, L"Inner", &o, false);
        mdlElmdscr_new(&nested, nullptr, &el);
        el = lineElement();
        mdlElmdscr_appendElement(nested, &el);
        mdlElmdscr_appendElement(nested, &el);
        // Nested goes in whole, so its header and two lines take three positions in a row inside
        // outer.
        mdlElmdscr_appendDscr(outer, nested);
        el = lineElement();
        mdlElmdscr_appendElement(outer, &el);
        cell = mdlElmdscr_add(outer);
        // Nested is not freed by itself, because it has hung in outer's tree since appendDscr.
        mdlElmdscr_freeAll(&outer);
        // The outer header is at cell and its first line at cell + 1, so the inner header is at
        // cell + 2. The inner lines follow at inner + 1 and inner + 2, and the last line of the
        // outer cell is at inner + 3.
        inner = cell + 2;

        mdlSharedCellDef_create(&el, L"Def", &o);
        mdlElmdscr_new(&def, nullptr, &el);
        el = lineElement();
        mdlElmdscr_appendElement(def, &el);
        sharedDef = mdlElmdscr_add(def);
        mdlElmdscr_freeAll(&def);

        mdlElement_createRecord(&el, MICROSTATION_ELM, true, false);
        settings = mdlElement_add(&el);
        el = lineElement();
        gone = mdlElement_add(&el);
        // The deleted line is written last, so it shifts none of the positions kept above. It is
        // there to show that the graphic count leaves it out.
        mdlElement_undoableDelete(nullptr, gone, false);
    }
};

TEST_F(DgnPositions, AComponentLeadsToItsOutermostHeader)
{
    ASSERT_NE(0u, cell);
    // This proves the cell + 2 arithmetic of SetUp before the table relies on it. With another
    // layout the cases below would ask about the wrong records.
    ASSERT_EQ(CELL_HEADER_ELM, elementRef_getElementType(dgnModel_findElemByFilePos(
                                   mdlModelRef_getDgnModel(model3d), inner, true)));
    struct Case
    {
        const char* what;
        UInt32      pos;
        // The expected position is that of the outermost header, or 0 where the element is no
        // component. A line of the inner cell therefore expects cell, not inner.
        UInt32      header;
    } cases[] = {
        {"top-level line", line, 0},
        {"cell header", cell, 0},
        {"first component", cell + 1, cell},
        {"nested cell header", inner, cell},
        {"component of the nested cell", inner + 1, cell},
        {"last component", inner + 3, cell},
        {"component of a shared cell definition", sharedDef + 1, sharedDef},
        {"non-graphic record", settings, 0},
        {"position 0", 0, 0},
        {"end of file", mdlElement_getFilePos(FILEPOS_EOF, nullptr), 0},
    };
    for (const Case& c : cases)
    {
        // A null model must give the same answers as the active one, so both calls share one
        // expectation.
        EXPECT_EQ(c.header, mdlElement_getHeaderFilePos(c.pos, nullptr)) << c.what;
        EXPECT_EQ(c.header, mdlElement_getHeaderFilePos(c.pos, model3d)) << c.what;
    }
}

TEST_F(DgnPositions, PositionsAreThoseOfTheModelAsked)
{
    /* the other model holds a plain line where the active one has a component */
    MSElement el = lineElement();
    // The loop adds cell + 1 lines, enough for position cell + 1 to exist in the other model as
    // well.
    for (UInt32 p = 1; p <= cell + 1; ++p)
        mdlElement_addByModelRef(&el, model2d);
    EXPECT_EQ(0u, mdlElement_getHeaderFilePos(cell + 1, model2d));
    EXPECT_EQ(cell, mdlElement_getHeaderFilePos(cell + 1, model3d));
}

TEST_F(DgnPositions, GraphicCountTakesUndeletedTopLevelGraphicsOnly)
{
    /* line, outer cell and shared cell definition; not their components, the non-graphic
       record or the deleted line */
    DgnModelP m = mdlModelRef_getDgnModel(model3d);
    EXPECT_EQ(3u, dgnModel_getElementCount(m, DGNMODEL_COUNT_GRAPHIC));
    EXPECT_EQ(0u, dgnModel_getElementCount(mdlModelRef_getDgnModel(model2d), DGNMODEL_COUNT_GRAPHIC));
    // A null model counts as 0 instead of failing.
    EXPECT_EQ(0u, dgnModel_getElementCount(nullptr, DGNMODEL_COUNT_GRAPHIC));
    // These selectors must give 0 although the model does hold graphics, so an unknown selector
    // cannot be mistaken for the graphic count.
    for (int other : {0, 1, 3, 5})
        EXPECT_EQ(0u, dgnModel_getElementCount(m, other)) << other;
}

/* the graphic count by a walk over every position */
UInt32 walkedGraphicCount(DgnModelRefP model)
{
    DgnModelP m = mdlModelRef_getDgnModel(model);
    UInt32    n = 0;
    // Positions start at 1, and the end-of-file position is one past the last record, hence the
    // strict comparison.
    for (UInt32 p = 1; p < mdlElement_getFilePos(FILEPOS_EOF, &model); ++p)
    {
        ElementRefP ref = dgnModel_findElemByFilePos(m, p, true);
        MSElement   el;
        // The parent test drops components and the flag test drops non-graphic records. Nothing
        // here looks at ELMHDR_DELETED, so a deleted record has to fall out through the lookup or
        // the read.
        if (ref && !elementRef_getParent(ref) && mdlElement_read(&el, model, p) == SUCCESS &&
            (el.ehdr.flags & ELMHDR_GRAPHIC))
            ++n;
    }
    return n;
}

TEST_F(DgnPositions, GraphicCountFollowsEveryWriteUndoAndLoad)
{
    // The model is looked up at each call through the captured model3d, so the lambda still works
    // after the file is reopened and model3d is assigned anew.
    const auto count = [&] {
        return dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC);
    };
    MSElement el;
    UInt32    two = 0;
    /* writes of one undo group each, with the change each makes to the count */
    struct Write
    {
        const char*           what;
        int                   change;
        // ASSERT macros need a function returning void, and a failing one leaves just this lambda,
        // so the loop that runs the writes goes on.
        std::function<void()> run;
    } writes[] = {
        {"a line added", 1, [&] { el = lineElement(); line = mdlElement_add(&el); }},
        {"a cell of two lines added", 1, [&] {
             DPoint3d        o{0, 0, 0};
             MSElementDescr* d = nullptr;
             mdlCell_create(&el, L"Two", &o, false);
             mdlElmdscr_new(&d, nullptr, &el);
             el = lineElement();
             mdlElmdscr_appendElement(d, &el);
             mdlElmdscr_appendElement(d, &el);
             two = mdlElmdscr_add(d);
             mdlElmdscr_freeAll(&d);
         }},
        {"a line rewritten in place", 0, [&] {
             // A line of the same size fits where the old one was, so the rewrite must return the
             // position it was given.
             el = lineElement();
             ASSERT_EQ(line, mdlElement_rewrite(&el, nullptr, line));
         }},
        {"a line rewritten as a longer line string", 0, [&] {
             DPoint3d pts[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {3, 2, 0}};
             mdlLineString_create(&el, nullptr, pts, 6);
             // The longer record may end up at another position, so line takes the one returned.
             // Later steps would otherwise address the old record.
             line = mdlElement_rewrite(&el, nullptr, line);
             ASSERT_NE(0u, line);
         }},
        {"a cell deleted by its component", -1, [&] { ASSERT_EQ(SUCCESS, mdlElement_undoableDelete(nullptr, two + 1, false)); }},
    };
    // The first entry is the count before the writes, and counts[k + 1] is the count after
    // writes[k]. From the three graphics of SetUp the row becomes 3, 4, 5, 5, 5, 4.
    std::vector<UInt32> counts{count()};
    for (const Write& w : writes)
    {
        w.run();
        counts.push_back(count());
        // The walk reads the records themselves, so a count that is kept up incrementally and has
        // drifted shows here even when its change looks right.
        EXPECT_EQ(walkedGraphicCount(model3d), counts.back()) << w.what;
        // The casts to int are needed because a change can be -1, which would wrap in unsigned
        // arithmetic.
        EXPECT_EQ(int(counts[counts.size() - 2]) + w.change, int(counts.back())) << w.what;
    }
    // The test and decrement in one step let an unsigned k run from the last write down to 0.
    // Undoing writes[k] must bring back counts[k], the count from before that write.
    for (size_t k = std::size(writes); k-- > 0;)
    {
        // One undo must take back one whole write, the cell of three records included. A write
        // split over two undo groups would put the later comparisons out of step.
        ASSERT_EQ(SUCCESS, mdlUndo_undo());
        EXPECT_EQ(counts[k], count()) << "undone: " << writes[k].what;
        EXPECT_EQ(walkedGraphicCount(model3d), count()) << "undone: " << writes[k].what;
    }
    for (size_t k = 0; k < std::size(writes); ++k)
    {
        ASSERT_EQ(SUCCESS, mdlUndo_redo());
        // Redo runs forward again, so after writes[k] the count is the one recorded behind it,
        // counts[k + 1].
        EXPECT_EQ(counts[k + 1], count()) << "redone: " << writes[k].what;
        EXPECT_EQ(walkedGraphicCount(model3d), count()) << "redone: " << writes[k].what;
    }

    ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    mdlSystem_closeDesignFile();
    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path.c_str()));
    // Closing the file ends the old model reference, so model3d has to be fetched again before
    // count is used.
    model3d = mdlModelRef_getActive();
    EXPECT_EQ(counts.back(), count()) << "opened again";
    el = lineElement();
    ASSERT_NE(0u, mdlElement_add(&el));
    EXPECT_EQ(counts.back() + 1, count()) << "a line added after opening";
    /* bytes handed to a test may change the flags: counted afresh */
    hostTesting::recordBytes(model3d, line)[3] |= ELMHDR_DELETED >> 8;
    // The flags are a 16-bit field at byte 2 with the low byte first, so the upper half of
    // ELMHDR_DELETED goes into byte 3. The line just added and the one marked deleted cancel out,
    // which brings 5 back to 4.
    EXPECT_EQ(counts.back(), count()) << "deleted through the bytes";
    EXPECT_EQ(walkedGraphicCount(model3d), count());
}

/* Every write, undo, redo and load gives the model a number it never had, no other model has
   or had; reads, scans and refused writes leave it. */
TEST_F(DgnPositions, ChangeCountIsNewAfterEveryWriteUndoAndLoadOnly)
{
    const auto countOf = [](DgnModelRefP model) {
        UInt64 n = 0;
        // The lambda returns a value, so it has to use EXPECT; ASSERT compiles only where the
        // function returns void.
        EXPECT_EQ(SUCCESS, dgnModel_getChangeCount(mdlModelRef_getDgnModel(model), &n));
        return n;
    };
    // The set gathers the numbers of both models, so a later number is checked against the other
    // model's as well as against the model's own past.
    std::set<UInt64> seen{countOf(model3d), countOf(model2d)};
    EXPECT_EQ(2u, seen.size()) << "two models share a number";
    const auto isNew = [&](const char* what) {
        // insert reports false in second when the number is already in the set, so one call both
        // checks the number and records it.
        EXPECT_TRUE(seen.insert(countOf(model3d)).second) << what;
    };
    // This looks the number up without inserting it, so an unexpected new number fails here and
    // stays out of the set.
    const auto isSame = [&](const char* what) { EXPECT_EQ(1u, seen.count(countOf(model3d))) << what; };

    MSElement el = lineElement();
    struct Step
    {
        const char*           what;
        // Undo and redo count as changes too: the contents go back to an earlier state, but the
        // number must not.
        bool                  changes;
        std::function<void()> run;
    } steps[] = {
        {"a line added", true, [&] { el = lineElement(); line = mdlElement_add(&el); }},
        {"a component rewritten in place", true, [&] {
             MSElementDescr* d = nullptr;
             ASSERT_NE(0u, mdlElmdscr_read(&d, cell, model3d, 0, nullptr));
             MSElementDescr* copy = nullptr;
             // The change is made on a copy, because the rewrite takes the changed descriptor
             // together with the one that was read.
             ASSERT_EQ(SUCCESS, mdlElmdscr_duplicate(&copy, d));
             UInt32 colour = 4;
             mdlElement_setSymbology(&copy->h.firstElem->el, &colour, nullptr, nullptr);
             // A new colour leaves the size of the record alone, so the cell must stay at its
             // position.
             ASSERT_EQ(cell, mdlElmdscr_rewrite(copy, d, cell));
             mdlElmdscr_freeAll(&copy);
             mdlElmdscr_freeAll(&d);
         }},
        {"a line rewritten as a longer line string", true, [&] {
             DPoint3d pts[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {3, 2, 0}};
             mdlLineString_create(&el, nullptr, pts, 6);
             line = mdlElement_rewrite(&el, nullptr, line);
             ASSERT_NE(0u, line);
         }},
        {"a cell deleted by its component", true,
         [&] { ASSERT_EQ(SUCCESS, mdlElement_undoableDelete(nullptr, inner + 1, false)); }},
        {"undone", true, [&] { ASSERT_EQ(SUCCESS, mdlUndo_undo()); }},
        {"redone", true, [&] { ASSERT_EQ(SUCCESS, mdlUndo_redo()); }},
        {"an element and a descriptor read, a scan, the graphic count", false, [&] {
             MSElementDescr* d = nullptr;
             ASSERT_EQ(SUCCESS, mdlElement_read(&el, model3d, sharedDef));
             ASSERT_NE(0u, mdlElmdscr_read(&d, sharedDef + 1, model3d, 0, nullptr));
             mdlElmdscr_freeAll(&d);
             UInt32 found[8];
             int    n = 8;
             ScanCriteriaP c = mdlScanCriteria_create();
             mdlScanCriteria_setModel(c, model3d);
             mdlScanCriteria_scan(c, found, &n, nullptr);
             mdlScanCriteria_free(c);
             // The result is dropped on purpose; what matters is that asking for the count does
             // not move the change number.
             dgnModel_getElementCount(mdlModelRef_getDgnModel(model3d), DGNMODEL_COUNT_GRAPHIC);
         }},
        {"an add the read-only file refuses", false, [&] {
             hostTesting::setFileReadOnly(file, true);
             el = lineElement();
             EXPECT_EQ(0u, mdlElement_add(&el));
             // The file is made writable again inside the step, since the steps after it have to
             // write.
             hostTesting::setFileReadOnly(file, false);
         }},
        {"a line added to the other model", false, [&] {
             el = lineElement();
             ASSERT_NE(0u, mdlElement_addByModelRef(&el, model2d));
             // The number of model2d must change and goes into the set, after which the loop
             // checks that model3d kept its own.
             EXPECT_TRUE(seen.insert(countOf(model2d)).second) << "the other model's number";
         }},
        {"bytes handed to a test", true, [&] { hostTesting::recordBytes(model3d, line); }},
    };
    for (const Step& s : steps)
    {
        s.run();
        if (s.changes)
            isNew(s.what);
        else
            isSame(s.what);
    }
    ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    mdlSystem_closeDesignFile();
    ASSERT_EQ(SUCCESS, mdlSystem_newDesignFile(path.c_str()));
    model3d = mdlModelRef_getActive();
    // The set still holds the numbers from before the close, so numbering that starts over with
    // each load would fail here.
    isNew("opened again");

    // The 7 is a marker: a refused call must leave the caller's variable as it was.
    UInt64 n = 7;
    EXPECT_EQ(MDLERR_BADARG, dgnModel_getChangeCount(nullptr, &n));
    EXPECT_EQ(7u, n);
    EXPECT_EQ(MDLERR_BADARG, dgnModel_getChangeCount(mdlModelRef_getDgnModel(model3d), nullptr));
}

TEST_F(DgnFixture, SheetAndDefaultTestsFollowTheModelAndTheFile)
{
    ModelId sheetId;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&sheetId, file, L"Sheet", MODELTYPE_Sheet, false, false));
    DgnModelRefP sheet = nullptr, working = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&sheet, file, sheetId));
    // Id 0 gives a second reference to the same model that model3d refers to, so the two must
    // agree in both tests. It is freed at the end of the test.
    ASSERT_EQ(SUCCESS, mdlModelRef_createWorking(&working, file, 0, false, false));
    struct Case
    {
        const char*  what;
        DgnModelRefP model;
        bool         sheet, isDefault;
    } before[] = {
        {"active Default", model3d, false, true},
        {"working reference to Default", working, false, true},
        {"Plan", model2d, false, false},
        {"Sheet", sheet, true, false},
        {"null", nullptr, false, false},
    };
    for (const Case& c : before)
    {
        EXPECT_EQ(c.sheet, mdlModelRef_isSheet(c.model)) << c.what;
        EXPECT_EQ(c.isDefault, mdlModelRef_isDefault(c.model)) << c.what;
    }
    /* the default is the file's setting, not the model named "Default" or the first one */
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_setDefaultModelId(file, sheetId));
    EXPECT_TRUE(mdlModelRef_isDefault(sheet));
    EXPECT_FALSE(mdlModelRef_isDefault(model3d));
    // The working reference was made before the setting changed, so the answer has to come from
    // the file at the time of the call.
    EXPECT_FALSE(mdlModelRef_isDefault(working));
    mdlModelRef_freeWorking(working);
}

/* same.dgn keeps the master's units, fine.dgn has ten times as many storage units a master unit */
TEST_F(DgnFixture, AReferenceTransformScalesItsCoordinatesIntoTheParents)
{
    for (const char* name : {"same.dgn", "fine.dgn"})
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, wide(dir / name).c_str(), true));
        // The name is wrapped in a string because comparing two char pointers would compare
        // addresses.
        if (std::string(name) == "fine.dgn")
        {
            DgnModelRefP root = nullptr;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&root, f, 0));
            ModelInfo info;
            ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, root));
            info.uorPerSub *= 10;
            ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(root, &info));
        }
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        // Each file is saved and released before it is attached below by its name.
        mdlDgnFileObj_free(&f);
    }
    /* each attach reloads the model's references: take them once all are attached */
    ASSERT_EQ(SUCCESS, mdlRefFile_attach(nullptr, model3d, L"same.dgn", nullptr, L"S", nullptr, 2.5, 0));
    ASSERT_EQ(SUCCESS, mdlRefFile_attach(nullptr, model3d, L"fine.dgn", nullptr, L"F", nullptr, 2.0, 0));
    // No gone.dgn is created, yet attaching it must succeed and leave a reference whose file is
    // missing.
    ASSERT_EQ(SUCCESS, mdlRefFile_attach(nullptr, model3d, L"gone.dgn", nullptr, L"G", nullptr, 1.0, 0));
    std::vector<DgnModelRefP> refs;
    ModelRefIteratorP it = nullptr;
    ASSERT_EQ(SUCCESS, mdlModelRefIterator_create(&it, model3d, MRITERATE_PrimaryChildRefs, 0));
    for (DgnModelRefP r = mdlModelRefIterator_getFirst(it); r; r = mdlModelRefIterator_getNext(it))
        refs.push_back(r);
    mdlModelRefIterator_free(&it);
    ASSERT_EQ(3u, refs.size());
    // The indexes rely on the iterator giving the references in the order they were attached.
    DgnModelRefP same = refs[0], fine = refs[1], missing = refs[2];

    struct Case
    {
        const char*  what;
        DgnModelRefP ref;
        // This is where the point (2, 4, 6) of the reference must land. At scale 2.5 it becomes
        // (5, 10, 15); at scale 2 with units ten times finer the factor is 2 / 10, which gives
        // (0.4, 0.8, 1.2).
        DPoint3d     expected;
    } cases[] = {
        {"same units, scale 2.5", same, {5, 10, 15}},
        {"ten times finer units, scale 2", fine, {0.4, 0.8, 1.2}},
    };
    for (const Case& c : cases)
    {
        Transform t;
        ASSERT_EQ(SUCCESS, mdlRefFile_getTransform(&t, c.ref)) << c.what;
        DPoint3d p{2, 4, 6};
        mdlTMatrix_transformPoint(&p, &t);
        EXPECT_NEAR(c.expected.x, p.x, 1e-9) << c.what;
        EXPECT_NEAR(c.expected.y, p.y, 1e-9) << c.what;
        EXPECT_NEAR(c.expected.z, p.z, 1e-9) << c.what;
    }

    Transform t;
    // A valid reference without its file is reported as not found, while a model that is no
    // reference, or a null argument, is a bad argument.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlRefFile_getTransform(&t, missing));
    EXPECT_EQ(MDLERR_BADARG, mdlRefFile_getTransform(&t, model3d));
    EXPECT_EQ(MDLERR_BADARG, mdlRefFile_getTransform(&t, nullptr));
    EXPECT_EQ(MDLERR_BADARG, mdlRefFile_getTransform(nullptr, same));
}

TEST(HostWorkMode, NativeUntilSetToDwg)
{
    EXPECT_EQ(WORKMODE_NATIVE, mdlSystem_getWorkMode());
    hostTesting::setWorkMode(WORKMODE_DWG);
    EXPECT_EQ(WORKMODE_DWG, mdlSystem_getWorkMode());
    // The mode belongs to the session, so it is set back for the tests that run later in the same
    // process.
    hostTesting::setWorkMode(WORKMODE_NATIVE);
}

} // namespace
