// Modify, rewrite, delete, undo and redo, and the events they fire.
#include "test_dgn_fixture.h"
#include "host/testing.h"

using namespace dgntest;

namespace {

// Drives the modify calls with one configurable callback and checks what reaches the file, what is
// returned and which events fire. Each test fills a Params with the status to return and the
// colour to set, passes it through the modify call, then reads colours or raw records back by file
// position. A position is not a lasting handle, because a replacement that outgrows its record
// moves the element, so tests that must follow one look it up by element ID. Fresh elements have
// colour 0, which makes any other colour proof of a write.
class DgnModify : public DgnFixture
{
protected:
    // The first three members steer the callback and are set by position, as in {result, 5, true};
    // calls is left out there and counts up from 0.
    struct Params
    {
        int result = 0;
        UInt32 color = 0;
        bool newDescr = false;
        int calls = 0;
    };

    static int callback(MSElement* el, void* p, DgnModelRefP, MSElementDescr* dscr, MSElementDescr** newDscr)
    {
        auto* params = static_cast<Params*>(p);
        ++params->calls;
        // The colour is set whatever the status will be, so the NOCHANGE and FAIL cases prove that
        // the edit is dropped and not merely never made.
        mdlElement_setSymbology(el, &params->color, nullptr, nullptr);
        if (params->newDescr)
        {
            /* a longer element: the old record cannot hold it */
            MSElementDescr* d = nullptr;
            mdlElmdscr_duplicate(&d, dscr);
            // 40 data words make a linkage of 4 + 2 * 40 = 84 bytes, enough to outgrow the record
            // of a plain line.
            std::vector<UInt8> link = userLinkage(0x77, 40, 1);
            mdlElmdscr_appendAttributes(&d, int(link.size()), link.data());
            // The copy was taken from dscr and not from el, so it gets the colour directly instead
            // of relying on the change made above.
            mdlElement_setSymbology(&d->el, &params->color, nullptr, nullptr);
            *newDscr = d;
        }
        return params->result;
    }

    /* a cell "C" of three lines, not in the file */
    static MSElementDescr* cellOfThreeLines()
    {
        // The one buffer serves the header and then each line, so each has to go into the
        // descriptor before the next create overwrites it. The caller frees the returned
        // descriptor.
        MSElement el;
        DPoint3d o{0, 0, 0};
        mdlCell_create(&el, L"C", &o, false);
        MSElementDescr* cell = nullptr;
        mdlElmdscr_new(&cell, nullptr, &el);
        for (int i = 0; i < 3; ++i)
        {
            DPoint3d pts[2] = {{0, 0, 0}, {double(i + 1), 0, 0}};
            mdlLine_create(&el, nullptr, pts);
            mdlElmdscr_appendElement(cell, &el);
        }
        return cell;
    }

    UInt32 colorAt(UInt32 pos)
    {
        MSElement el;
        // 999 is the answer for a position with no readable record; no test sets it as a colour,
        // so it can't be mistaken for one.
        UInt32 color = 999;
        if (mdlElement_read(&el, nullptr, pos) == SUCCESS)
            mdlElement_getSymbology(&color, nullptr, nullptr, &el);
        return color;
    }
};

TEST_F(DgnModify, ResultsOfTheCallbackDecideWhatIsWritten)
{
    struct Case { int result; bool newDescr; StatusInt status; bool changed; bool moved; };
    // ABORT doesn't cancel a replacement returned with it, while FAIL discards the new descriptor
    // even though the callback handed one over.
    Case cases[] = {
        {MODIFY_STATUS_NOCHANGE, false, SUCCESS, false, false},
        {MODIFY_STATUS_REPLACE, false, SUCCESS, true, false},
        {MODIFY_STATUS_REPLACEDSCR, true, SUCCESS, true, true},
        {MODIFY_STATUS_REPLACEDSCR | MODIFY_STATUS_ABORT, true, SUCCESS, true, true},
        {MODIFY_STATUS_FAIL | MODIFY_STATUS_ABORT, true, ERROR, false, false},
    };
    for (const Case& c : cases)
    {
        UInt32 pos = addLine({0, 0, 0}, {1, 1, 0});
        // The ID is taken before the modify call, since afterwards the old position may no longer
        // lead to the element.
        ElementId id = elementRef_getElemID(dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(model3d), pos, true));
        std::vector<UInt8> before = recordAt(model3d, pos);
        Params p{c.result, 5, c.newDescr};
        EXPECT_EQ(c.status, mdlModify_elementSingle(model3d, pos, 0, 0, callback, &p, 0)) << c.result;
        ElementRefP ref = dgnModel_findElemByID(mdlModelRef_getDgnModel(model3d), id);
        ASSERT_NE(nullptr, ref) << c.result;
        UInt32 now = elementRef_getFilePos(ref);
        EXPECT_EQ(c.moved, now != pos) << c.result;
        EXPECT_EQ(c.changed ? 5u : 0u, colorAt(now)) << c.result;
        if (!c.changed)
        {
            EXPECT_EQ(before, recordAt(model3d, pos)) << c.result;
        }
        if (c.moved)
        {
            EXPECT_EQ(999u, colorAt(pos)) << c.result;   // the old record is deleted
        }
    }
}

TEST_F(DgnModify, DescriptorModifyWalksComponentsAndStopsOrFailsAsTold)
{
    MSElementDescr* cell = cellOfThreeLines();
    auto colors = [](MSElementDescr* d) {
        std::vector<UInt32> out;
        // Follows only the direct children of the header; the header's own colour is not included.
        for (MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        {
            UInt32 v;
            mdlElement_getSymbology(&v, nullptr, nullptr, &c->el);
            out.push_back(v);
        }
        return out;
    };
    Params p{MODIFY_STATUS_REPLACE, 4};
    ASSERT_EQ(SUCCESS, mdlModify_elementDescr(&cell, model3d, 0, 0, callback, &p, 0));
    EXPECT_EQ(3, p.calls);                          // components only
    EXPECT_EQ((std::vector<UInt32>{4, 4, 4}), colors(cell));

    // The abort takes effect after the first line's replacement is kept, so that line turns 6 and
    // the other two stay 4.
    Params stop{MODIFY_STATUS_REPLACE | MODIFY_STATUS_ABORT, 6};
    ASSERT_EQ(SUCCESS, mdlModify_elementDescr(&cell, model3d, 0, 0, callback, &stop, 0));
    EXPECT_EQ((std::vector<UInt32>{6, 4, 4}), colors(cell));

    Params fail{MODIFY_STATUS_FAIL, 9};
    EXPECT_EQ(ERROR, mdlModify_elementDescr(&cell, model3d, 0, 0, callback, &fail, 0));
    EXPECT_EQ((std::vector<UInt32>{6, 4, 4}), colors(cell));   // nothing changed

    // With the headers requested the callback also sees the cell header, giving 1 + 3 = 4 calls.
    Params headers{MODIFY_STATUS_NOCHANGE, 0};
    mdlModify_elementDescr(&cell, model3d, 0, MODIFY_REQUEST_HEADERS, callback, &headers, 0);
    EXPECT_EQ(4, headers.calls);
    mdlElmdscr_freeAll(&cell);
}

TEST_F(DgnModify, UndoRestoresTheBytesAndFiresTheUndoCallback)
{
    UInt32 pos = addLine({0, 0, 0}, {1, 1, 0});
    std::vector<UInt8> before = recordAt(model3d, pos);
    std::vector<int> actions;
    std::vector<bool> undos;
    // Both observers capture local vectors by reference, so they have to be removed before the
    // test body ends.
    int w = hostTesting::observeChangeTrack([&](const MSElement* n, const MSElement* o, int action, DgnModelRefP, UInt32) {
        actions.push_back(action);
        if (action == 2)
        {
            EXPECT_TRUE(n && o);
        }
    });
    int u = hostTesting::observeUndoFinished([&](bool undo) { undos.push_back(undo); });

    Params p{MODIFY_STATUS_REPLACE, 5};
    ASSERT_EQ(SUCCESS, mdlModify_elementSingle(model3d, pos, 0, 0, callback, &p, 0));
    std::vector<UInt8> after = recordAt(model3d, pos);
    EXPECT_NE(before, after);
    // Checked before the first undo, so the list holds only the event of the modification itself.
    EXPECT_EQ((std::vector<int>{2}), actions);

    ASSERT_EQ(SUCCESS, mdlUndo_undo());
    EXPECT_EQ(before, recordAt(model3d, pos));
    ASSERT_EQ(SUCCESS, mdlUndo_redo());
    EXPECT_EQ(after, recordAt(model3d, pos));

    /* a rewrite that moves the element: one group, undone as one */
    Params grow{MODIFY_STATUS_REPLACEDSCR, 8, true};
    ASSERT_EQ(SUCCESS, mdlModify_elementSingle(model3d, pos, 0, 0, callback, &grow, 0));
    DgnModelP m = mdlModelRef_getDgnModel(model3d);
    // The ID comes from the saved bytes because the element has moved and its old position can't
    // be used to look it up.
    ElementId id = mdlElement_getID(reinterpret_cast<const MSElement*>(after.data()));
    EXPECT_NE(pos, elementRef_getFilePos(dgnModel_findElemByID(m, id)));
    ASSERT_EQ(SUCCESS, mdlUndo_undo());
    EXPECT_EQ(after, recordAt(model3d, pos));
    EXPECT_EQ(pos, elementRef_getFilePos(dgnModel_findElemByID(m, id)));
    // One entry for each step so far: undo gives true, redo false, and the undo of the move true
    // again.
    EXPECT_EQ((std::vector<bool>{true, false, true}), undos);

    /* an undone add leaves nothing to find */
    UInt32 added = addLine({0, 0, 0}, {2, 2, 0});
    ElementId addedId = elementRef_getElemID(dgnModel_findElemByFilePos(m, added, true));
    ASSERT_EQ(SUCCESS, mdlUndo_undo());
    EXPECT_EQ(nullptr, dgnModel_findElemByID(m, addedId));
    // recordAt gives an empty vector when the read fails, so this shows that the record is gone as
    // well as the ID.
    EXPECT_TRUE(recordAt(model3d, added).empty());
    hostTesting::removeDgnObserver(w);
    hostTesting::removeDgnObserver(u);
}

TEST_F(DgnModify, DeletesAndRewritesOfComplexElementsCoverTheirComponents)
{
    MSElement el;
    DPoint3d o{0, 0, 0};
    mdlCell_create(&el, L"C", &o, false);
    MSElementDescr* cell = nullptr;
    mdlElmdscr_new(&cell, nullptr, &el);
    DPoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
    mdlLine_create(&el, nullptr, pts);
    mdlElmdscr_appendElement(cell, &el);
    UInt32 pos = mdlElmdscr_add(cell);
    mdlElmdscr_freeAll(&cell);

    /* a component rewritten on its own keeps its place in the cell */
    MSElement comp;
    // The first component sits at the position right after its cell header, hence pos + 1.
    ASSERT_EQ(SUCCESS, mdlElement_read(&comp, nullptr, pos + 1));
    UInt32 color = 3;
    mdlElement_setSymbology(&comp, &color, nullptr, nullptr);
    EXPECT_EQ(pos + 1, mdlElement_rewrite(&comp, nullptr, pos + 1));
    EXPECT_EQ(3u, colorAt(pos + 1));

    MSElementDescr* d = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&d, pos, nullptr, 0, nullptr));
    // Deleting through the header's descriptor must take the component along, which both reads of
    // 999 below confirm.
    ASSERT_EQ(SUCCESS, mdlElmdscr_undoableDelete(d, pos, true));
    EXPECT_EQ(999u, colorAt(pos));
    EXPECT_EQ(999u, colorAt(pos + 1));
    mdlElmdscr_freeAll(&d);
    ASSERT_EQ(SUCCESS, mdlUndo_undo());
    // One undo reverses the delete alone: the line returns with the rewritten colour 3, not its
    // first colour 0.
    EXPECT_EQ(3u, colorAt(pos + 1));
}

TEST_F(DgnModify, ModifyOriginalGivesTheNewPositionOrZero)
{
    struct Case { int result; bool newDescr; bool written; bool moved; bool changed; };
    // NOCHANGE still returns the old position, so zero is kept for a bare ABORT or a FAIL. REPLACE
    // with ABORT counts as written.
    const Case cases[] = {
        {MODIFY_STATUS_NOCHANGE, false, true, false, false},
        {MODIFY_STATUS_REPLACE, false, true, false, true},
        {MODIFY_STATUS_REPLACEDSCR, true, true, true, true},
        {MODIFY_STATUS_REPLACE | MODIFY_STATUS_ABORT, false, true, false, true},
        {MODIFY_STATUS_ABORT, false, false, false, false},
        {MODIFY_STATUS_FAIL | MODIFY_STATUS_ABORT, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        UInt32 pos = addLine({0, 0, 0}, {1, 1, 0});
        Params p{c.result, 5, c.newDescr};
        UInt32 now = UInt32(mdlModify_elementSingle(model3d, pos, MODIFY_ORIG, MODIFY_REQUEST_ONLYONE, callback, &p, 0));
        EXPECT_EQ(1, p.calls) << c.result;
        EXPECT_EQ(c.written, now != 0) << c.result;
        if (now)
        {
            EXPECT_EQ(c.moved, now != pos) << c.result;
        }
        // When zero comes back there is no new position, so the colour is read at the old one,
        // where it must still be 0.
        EXPECT_EQ(c.changed ? 5u : 0u, colorAt(now ? now : pos)) << c.result;
    }

    /* a read-only file: nothing written, the callback is not asked */
    UInt32 pos = addLine({0, 0, 0}, {1, 1, 0});
    hostTesting::setFileReadOnly(file, true);
    Params p{MODIFY_STATUS_REPLACE, 5};
    EXPECT_EQ(0, mdlModify_elementSingle(model3d, pos, MODIFY_ORIG, MODIFY_REQUEST_ONLYONE, callback, &p, 0));
    EXPECT_EQ(0, p.calls);
    // Write access is restored here so that the fixture's teardown closes the file in its usual
    // state.
    hostTesting::setFileReadOnly(file, false);
    EXPECT_EQ(0u, colorAt(pos));
}

TEST_F(DgnModify, ModifyOriginalReachesComponentsByOffsetOrByWalk)
{
    auto makeCell = [&] {
        MSElementDescr* cell = cellOfThreeLines();
        UInt32 pos = mdlElmdscr_add(cell);
        mdlElmdscr_freeAll(&cell);
        return pos;
    };
    auto colours = [&](UInt32 pos) {
        return std::vector<UInt32>{colorAt(pos + 1), colorAt(pos + 2), colorAt(pos + 3)};
    };
    struct Case { int flags; int offset; int result; int calls; std::vector<UInt32> after; };
    // Offset 2 with ONLYONE reaches just the second line, giving {0, 7, 0}; offset 0 without it
    // walks all three. REPLACE with ABORT ends the walk after one call and keeps that change,
    // giving {7, 0, 0}.
    const Case cases[] = {
        {MODIFY_REQUEST_ONLYONE, 2, MODIFY_STATUS_REPLACE, 1, {0, 7, 0}},
        {0, 0, MODIFY_STATUS_REPLACE, 3, {7, 7, 7}},
        {MODIFY_REQUEST_HEADERS, 0, MODIFY_STATUS_NOCHANGE, 4, {0, 0, 0}},
        {0, 0, MODIFY_STATUS_REPLACE | MODIFY_STATUS_ABORT, 1, {7, 0, 0}},
        {0, 0, MODIFY_STATUS_FAIL, 1, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // A fresh cell for each case, so colours from an earlier case can't show up in this one.
        UInt32 pos = makeCell();
        Params p{c.result, 7};
        UInt32 now = UInt32(mdlModify_elementSingle(model3d, pos, MODIFY_ORIG, c.flags, callback, &p, c.offset));
        EXPECT_EQ(c.calls, p.calls) << c.flags << "/" << c.offset;
        // Success returns the position of the cell header, even when only a component was changed.
        EXPECT_EQ(c.result & MODIFY_STATUS_FAIL ? 0u : pos, now) << c.flags << "/" << c.offset;
        EXPECT_EQ(c.after, colours(pos)) << c.flags << "/" << c.offset;
    }
}

TEST_F(DgnModify, ModelRenameKeepsToTheHostsNames)
{
    struct Case { const wchar_t* name; StatusInt status; };
    // "plan" clashes with the fixture's model "Plan", so names are compared without regard to
    // case. The cases run in order on one model: "Default" is free again at the end because the
    // first case renamed it to "DES-01".
    const Case cases[] = {
        {L"DES-01", SUCCESS},  {L"", MDLERR_INVALIDMODELNAME},   {L"a/b", MDLERR_INVALIDMODELNAME},
        {L"a:b", MDLERR_INVALIDMODELNAME}, {L" lead", MDLERR_INVALIDMODELNAME}, {L"tab\there", MDLERR_INVALIDMODELNAME},
        {L"plan", MDLERR_FILEEXISTS},   {L"Default", SUCCESS},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.status, mdlModelRef_setModelName(model3d, c.name)) << hostTesting::toUtf8(c.name);
        MSWChar now[512] = L"";
        mdlModelRef_getModelName(model3d, now, 512);
        if (c.status == SUCCESS)
        {
            EXPECT_STREQ(c.name, now);
        }
    }
    hostTesting::setFileReadOnly(file, true);
    EXPECT_EQ(MDLERR_READONLY, mdlModelRef_setModelName(model3d, L"Other"));
    hostTesting::setFileReadOnly(file, false);
}

} // namespace
