// Clip arrays, inside tests, zooming to clipped areas and clips through the host fence.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "common/descrChain.h"
#include "host/testing.h"
#include "host/testingElmGeom.h"
#include "host/testingFence.h"
#include "host/testingDlg.h"
#include "host/testingScan.h"
#include "host/test_dgn_fixture.h"
#include "mdl.h"
#include "mdlCell.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlFence.h"
#include "mdlTcb.h"
#include "mdlText.h"
#include "mdlView.h"
#include "qxClip.h"
#include "common/tempFolder.h"

namespace {

MSElement lineElm(DPoint3d a, DPoint3d b)
{
    MSElement el;
    DPoint3d pts[2] = {a, b};
    mdlLine_create(&el, nullptr, pts);
    return el;
}

// The fifth point repeats the first, so the outline is closed. Reading the vertices back gives
// five points, starting at (x0, y0) and running through (x1, y0), and the expected outlines in
// later tests use that same order.
MSElement boxShape(double x0, double y0, double x1, double y1)
{
    MSElement el;
    DPoint3d pts[5] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
    mdlShape_create(&el, nullptr, pts, 5, 0);
    return el;
}

/* a B-spline pole record of no stroke: the host sees only its range */
MSElement poleAt(double x0, double y0, double x1, double y1)
{
    MSElement el;
    // Clearing 112 bytes covers the whole record, because elementSize counts 16-bit words and 56
    // words are 112 bytes. The rest of the MSElement stays uninitialised, so the two sizes have to
    // change together.
    std::memset(&el, 0, 112);
    el.ehdr.type = BSPLINE_POLE_ELM;
    el.ehdr.flags = ELMHDR_GRAPHIC;
    el.ehdr.elementSize = 56;
    el.hdr.dhdr.range = {{x0, y0, 0}, {x1, y1, 0}};
    return el;
}

using Dscr = qmtest::DescrChain;

// Makes a one-element descriptor from a copy of the record. The result is a raw pointer, so
// callers hand it to a Dscr holder straight away or through a table or a local.
MSElementDescr* single(const MSElement& el)
{
    MSElementDescr* d = nullptr;
    mdlElmdscr_new(&d, nullptr, &el);
    return d;
}

// Drops z and turns the points into pairs, which a vector comparison can match exactly and gtest
// can print when two outlines differ.
std::vector<std::pair<double, double>> xyOf(const std::vector<DPoint3d>& pts)
{
    std::vector<std::pair<double, double>> xy;
    for (const DPoint3d& p : pts)
        xy.emplace_back(p.x, p.y);
    return xy;
}

/* A two-dimensional active drawing with the border square (0,0)-(100,100) written to it. */
class Clip : public ::testing::Test
{
protected:
    // temp has to stay declared before dir: members are initialised in declaration order, and dir
    // takes its value from temp.path().
    qmtest::TempFolder    temp;
    std::filesystem::path dir = temp.path();
    DgnFileP              file = nullptr;
    DgnModelRefP          model = nullptr;
    UInt32                borderPos = 0;
    ElementId             borderId = 0;
    // Value-initialised to a null block and a count of 0, so TearDown can free it even in a test
    // that adds no entry.
    QXP_Clip_Array_Struct array{};

    void SetUp() override
    {
        std::wstring path = dgntest::wide(dir / "plan.dgn");
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, path.c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
        // Fence, views, events and drawing records live in the host and not in the fixture. They
        // are emptied here so that the counts a test checks start from zero, whatever ran before
        // it.
        hostTesting::resetFence();
        hostTesting::resetViews();
        hostTesting::clearViewRecords();
        hostTesting::clearEvents();
        hostTesting::clearElementDrawings();
        tcb->lstvw = 0;
        MSElement border = boxShape(0, 0, 100, 100);
        borderPos = mdlElement_addByModelRef(&border, model);
        ASSERT_NE(0u, borderPos);
        // The id is read after the add, because it is the add that gives the new element its id
        // and writes it into the local record.
        borderId = mdlElement_getID(&border);
    }

    void TearDown() override
    {
        // The array is released while the design file is still open, since its entries carry model
        // references that belong to that file.
        qxClip_freeClipArray(&array);
        hostTesting::resetFence();
        mdlSystem_closeDesignFile();
    }

    /* the border as the scan-border search would add it */
    void addBorderEntry()
    {
        Dscr border;
        ASSERT_NE(0u, mdlElmdscr_read(&border.d, borderPos, model, 0, nullptr));
        ASSERT_EQ(0, qxClip_addElmToClipArray(&array, border.d, false));
        // The add leaves the position at 0, so the identity of the border is filled in by hand.
        // The reference is taken after the add because growing the array can move the whole block,
        // which would leave an earlier reference dangling.
        QXP_Clip_Array_Entry& e = array.entries[array.count - 1];
        e.elementId = borderId;
        e.filePos = borderPos;
        e.modelRef = model;
    }

    // Returns copies in the order the events were recorded, so the result stays usable after
    // clearEvents.
    std::vector<hostTesting::HostEvent> messageCentre()
    {
        std::vector<hostTesting::HostEvent> found;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::MessageCentre)
                found.push_back(e);
        return found;
    }
};

// An element can count as inside in two ways: by being the border itself, known by its id or its
// position, or by lying in the clip area. The cases keep the two apart by placing the identity
// candidates far outside the square, where geometry alone would reject them.
TEST_F(Clip, AnyClipArrayFindsTheBorderItselfAndElementsInItsArea)
{
    addBorderEntry();
    ASSERT_EQ(1, array.count);
    ASSERT_TRUE(array.entries[0].clip.IsValid());

    /* a component of the border's complex element: another id, the complex-component bit */
    MSElement component = lineElm({500, 500, 0}, {600, 500, 0});
    // With borderId + 1000 the id cannot match, and at x 500 to 600 the line is far from the area.
    // A true result can therefore come only from the complex bit together with a key equal to the
    // entry's filePos.
    component.ehdr.flags |= ELMHDR_COMPLEX;
    mdlElement_setID(&component, borderId + 1000);
    MSElement self = boxShape(400, 400, 401, 401);   /* outside the area, the border's id */
    mdlElement_setID(&self, borderId);
    // Same coordinates as the component but without the complex bit. Passing borderPos as its key
    // must still give false, which shows that the key alone is not enough.
    MSElement farLine = lineElm({500, 500, 0}, {600, 500, 0});

    struct Case
    {
        const char*      what;
        const MSElement* el;
        UInt32           key;
        bool             sameModel;
        bool             acceptOverlap;
        bool             inside;
    };
    MSElement inside = lineElm({10, 10, 0}, {90, 90, 0});
    // Starts inside at x 50 and leaves through the edge at x 100, so its result depends on
    // acceptOverlap alone.
    MSElement crossing = lineElm({50, 50, 0}, {150, 50, 0});
    const Case cases[] = {
        {"the border's own id", &self, 0, true, false, true},
        {"the border's id in another model", &self, 0, false, false, false},
        {"a component keyed by the border's position", &component, borderPos, true, false, true},
        {"the same component without a key", &component, 0, true, false, false},
        {"the key of another position", &component, borderPos + 1, true, false, false},
        {"a plain element keyed by the border's position", &farLine, borderPos, true, false, false},
        {"inside", &inside, 0, true, false, true},
        {"crossing, overlap not accepted", &crossing, 0, true, false, false},
        {"crossing, overlap accepted", &crossing, 0, true, true, true},
        {"outside", &farLine, 0, true, true, false},
    };
    // A second model of the same file supplies a different model reference. The border's id must
    // not match there, because an element id identifies an element only together with its model.
    ModelId otherId;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&otherId, file, L"Other", MODELTYPE_Normal, false, false));
    DgnModelRefP other = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&other, file, otherId));
    for (const Case& c : cases)
    {
        Dscr d(single(*c.el));
        EXPECT_EQ(c.inside, qxClip_isElmDescrInsideAnyClipArray(d.d, &array, 0, c.key, c.sameModel ? model : other,
                                                                c.acceptOverlap))
            << c.what;
    }

    /* an entry of unknown position matches no unkeyed component */
    QXP_Clip_Array_Entry unknown{};
    // filePos stays 0 here and the key passed below is also 0. The two are equal, yet they must
    // not count as a match, because 0 means that no position is known. The clip is null too, so
    // geometry cannot rescue the result.
    unknown.elementId = borderId;
    unknown.modelRef = model;
    // The block is a local variable, so this array is for reading and must not go to
    // qxClip_freeClipArray.
    QXP_Clip_Array_Struct unknownOnly{&unknown, 1};
    Dscr part(single(component));
    EXPECT_FALSE(qxClip_isElmDescrInsideAnyClipArray(part.d, &unknownOnly, 0, 0, model, true));

    Dscr in(single(inside));
    // A null descriptor, a null array and an empty array all answer false. This function has no
    // error status, unlike the add and free calls, which return 0x8000 for null arguments.
    EXPECT_FALSE(qxClip_isElmDescrInsideAnyClipArray(nullptr, &array, 0, 0, model, true));
    EXPECT_FALSE(qxClip_isElmDescrInsideAnyClipArray(in.d, nullptr, 0, 0, model, true));
    QXP_Clip_Array_Struct empty{};
    EXPECT_FALSE(qxClip_isElmDescrInsideAnyClipArray(in.d, &empty, 0, 0, model, true));
}

/* a 3-D copy of a 2-D element of this drawing */
MSElementDescr* solidOf(const MSElement& el, DgnModelRefP model)
{
    Dscr flat(single(el));
    MSElementDescr* solid = nullptr;
    // EXPECT stands here because a gtest ASSERT can be used only in a function that returns void.
    // If the conversion yields null, the test using the result stops at its own check of solid.d.
    EXPECT_EQ(SUCCESS, mdlElmdscr_convertTo3D(&solid, flat.d, model));
    return solid;
}

/* a 3-D arc record: a type without a 2-D form here, seen by its range */
MSElement solidArcWithin(double x0, double y0, double x1, double y1)
{
    MSElement el;
    mdlElement_createRecord(&el, ARC_ELM, true, true);
    // The z extent from -5 to 5 makes this a real volume around the drawing plane, while the
    // verdicts in the cases differ only by x and y.
    el.hdr.dhdr.range = {{x0, y0, -5}, {x1, y1, 5}};
    return el;
}

TEST_F(Clip, ThreeDimensionalElementsAreTestedInTheirTwoDimensionalFormOrByRange)
{
    addBorderEntry();
    MSElement text, farText;
    DPoint3d at{20, 20, 0}, far{300, 300, 0};
    ASSERT_EQ(SUCCESS, mdlText_create(&text, nullptr, L"North", &at, nullptr, 5, 5, 0, 0));
    ASSERT_EQ(SUCCESS, mdlText_create(&farText, nullptr, L"North", &far, nullptr, 5, 5, 0, 0));
    // The descriptors are created when the table is built and passed to a Dscr in the loop, so the
    // table can be walked only once.
    struct Case
    {
        const char*     what;
        MSElementDescr* solid;
        bool            inside;
    } cases[] = {
        {"a line inside", solidOf(lineElm({10, 10, 0}, {90, 90, 0}), model), true},
        {"a line outside", solidOf(lineElm({110, 10, 0}, {190, 90, 0}), model), false},
        {"a text inside", solidOf(text, model), true},
        {"a text outside", solidOf(farText, model), false},
        {"an element without a 2-D form, its range inside", single(solidArcWithin(10, 10, 30, 30)), true},
        {"an element without a 2-D form, its range outside", single(solidArcWithin(300, 300, 330, 330)), false},
        {"an element without a 2-D form, its range crossing", single(solidArcWithin(90, 90, 130, 130)), false},
    };
    // Overlap is not accepted in this loop. That is why the range from (90,90) to (130,130) is
    // rejected although its low corner lies within the 100 by 100 square.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Dscr solid(c.solid);
        ASSERT_TRUE(solid.d && mdlElement_is3D(&solid.d->el));
        // The flattening has to work on a copy. Comparing the bytes before and after catches a
        // conversion made in place, which would silently turn the caller's 3-D element into a 2-D
        // one.
        const std::vector<UInt8> before = dgntest::bytesOf(solid.d->el);
        EXPECT_EQ(c.inside, qxClip_isElmDescrInsideAnyClipArray(solid.d, &array, 0, 0, model, false));
        EXPECT_EQ(before, dgntest::bytesOf(solid.d->el));   // the caller's element is left as it was
    }
}

TEST_F(Clip, SingleClipTestSetsOverlapOnlyWhenInside)
{
    addBorderEntry();
    struct Case
    {
        MSElement el;
        bool      accept;
        bool      inside;
        bool      overlap;   // afterwards, starting from true
    };
    // The line from (10,10) to (90,90) lies wholly inside, so the flag goes from true to false.
    // The line from x 50 to 150 is accepted with overlap and leaves it true. On a false return the
    // flag carries no information, so a caller must look at the return value first.
    const Case cases[] = {
        {lineElm({10, 10, 0}, {90, 90, 0}), false, true, false},
        {lineElm({50, 50, 0}, {150, 50, 0}), true, true, true},
        {lineElm({50, 50, 0}, {150, 50, 0}), false, false, true},   // outside: flag untouched
        {lineElm({-50, 50, 0}, {150, 50, 0}), true, true, true},    // both ends out, crossing twice
        {lineElm({200, 200, 0}, {300, 300, 0}), true, false, true},
    };
    for (const Case& c : cases)
    {
        Dscr d(single(c.el));
        // Starting from true makes the clearing visible: with false as the start, the wholly
        // inside case would pass even if the function wrote nothing.
        bool overlap = true;
        EXPECT_EQ(c.inside, qxClip_isElemInside(d.d, &array.entries[0].clip, c.accept, &overlap, model));
        EXPECT_EQ(c.overlap, overlap);
    }
    /* an entry serves as a held clip */
    Dscr in(single(lineElm({10, 10, 0}, {90, 90, 0})));
    // The cast works only while clip is the first member of QXP_Clip_Array_Entry, so that the
    // address of an entry is also the address of its clip pointer. A field placed before it would
    // break such callers. The null overlap argument shows that the flag is optional.
    EXPECT_TRUE(qxClip_isElemInside(in.d, reinterpret_cast<const ClipVectorPtr*>(&array.entries[0]), false, nullptr, model));
    EXPECT_FALSE(qxClip_isElemInside(in.d, nullptr, true, nullptr, model));
    EXPECT_FALSE(qxClip_isElemInside(nullptr, &array.entries[0].clip, true, nullptr, model));
}

TEST_F(Clip, CellIsInsideWhenOnlyPolesAndKnotsLieOutside)
{
    addBorderEntry();
    // Builds a cell from its header record, appends the parts in order and marks the descriptor as
    // a header, so that the parts are found as components below it.
    auto cellOf = [](const std::vector<MSElement>& parts) {
        MSElement header;
        mdlCell_create(&header, L"TREE", nullptr, false);
        MSElementDescr* d = nullptr;
        mdlElmdscr_new(&d, nullptr, &header);
        for (const MSElement& p : parts)
            mdlElmdscr_appendElement(d, &p);
        d->h.isHeader = 1;
        return d;
    };
    // Reuses the pole record with another type. Its range starts at 300, far outside, so the cell
    // passes only if knots are skipped as well as poles.
    MSElement knot = poleAt(300, 300, 310, 310);
    knot.ehdr.type = BSPLINE_KNOT_ELM;
    struct Case
    {
        const char*            what;
        std::vector<MSElement> parts;
        bool                   whollyInside;
        bool                   inside;
    };
    // The last two rows have the same parts and differ only in whollyInside: the line from x 50 to
    // 150 fails the strict question and passes the lenient one. In the row before them the second
    // line lies wholly outside, and even the lenient question rejects the cell.
    const Case cases[] = {
        {"poles and knots outside", {lineElm({10, 10, 0}, {20, 20, 0}), poleAt(300, 300, 400, 400), knot}, true, true},
        {"a line outside", {lineElm({10, 10, 0}, {20, 20, 0}), lineElm({300, 300, 0}, {400, 400, 0})}, false, false},
        {"a crossing line, wholly inside asked", {lineElm({10, 10, 0}, {20, 20, 0}), lineElm({50, 50, 0}, {150, 50, 0})}, true, false},
        {"a crossing line, overlap allowed", {lineElm({10, 10, 0}, {20, 20, 0}), lineElm({50, 50, 0}, {150, 50, 0})}, false, true},
    };
    for (const Case& c : cases)
    {
        Dscr cell;
        cell.d = cellOf(c.parts);
        bool overlap = false;
        EXPECT_EQ(c.inside, qxClip_isCellInside(cell.d, &array.entries[0].clip, c.whollyInside, &overlap, model, false))
            << c.what;
    }
}

TEST_F(Clip, ZoomFitsTheReadableEntriesAndReportsSmallAreas)
{
    // Both ends coincide, so the range has no extent at all and takes the separate message for a
    // point.
    MSElement point = lineElm({30, 30, 0}, {30, 30, 0});
    UInt32 pointPos = mdlElement_addByModelRef(&point, model);
    ElementId pointId = mdlElement_getID(&point);

    auto entry = [&](UInt32 pos, ElementId id) {
        // The clip stays null, so the zoom has to get its area from the element read back by
        // position and id, not from a stored clip.
        QXP_Clip_Array_Entry e{};
        e.filePos = pos;
        e.elementId = id;
        e.modelRef = model;
        return e;
    };
    const std::wstring small = L"Clipping area too small to zoom in to.";
    struct Case
    {
        const char*                       what;
        std::vector<QXP_Clip_Array_Entry> entries;
        double                            threshold;
        std::wstring                      brief, detail;
        DRange3d                          fitted;   // with zoom 0: the area itself
    };
    // The border's diagonal is the root of 100² + 100², about 141.4, reported as 141. Against a
    // threshold of 1000 that is too small, so the fitted range grows from the low corner to
    // (1000,1000). The point grows by its threshold of 1 in the same way, from (30,30) to (31,31).
    // Entries with an unreadable position, position 0 or a wrong id are passed over and do not
    // spoil the later ones.
    const Case cases[] = {
        {"unreadable first entry", {entry(9999, 1), entry(borderPos, borderId)}, 1, L"", L"", {{0, 0, 0}, {100, 100, 0}}},
        {"no border of that id first", {entry(borderPos, 77777), entry(0, borderId), entry(borderPos, borderId)}, 1, L"", L"",
         {{0, 0, 0}, {100, 100, 0}}},
        {"a point", {entry(pointPos, pointId)}, 1, small,
         L"The clipping area is currently set to an infinitely small point. You can not zoom in further.",
         {{30, 30, 0}, {31, 31, 0}}},
        {"below the threshold", {entry(borderPos, borderId)}, 1000, small,
         L"The clipping area has a range of 141 UORs, but the minimum zoom threshold is currently set to 1000. To see "
         L"the area closer, decrease the minimum zoom threshold in the Display options.",
         {{0, 0, 0}, {1000, 1000, 0}}},
        {"two entries united", {entry(pointPos, pointId), entry(borderPos, borderId)}, 1, L"", L"",
         {{0, 0, 0}, {100, 100, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // View 2 is closed before each case, so finding it active afterwards proves that the zoom
        // opened it.
        hostTesting::setView(2, false, nullptr, nullptr);
        hostTesting::clearViewRecords();
        hostTesting::clearEvents();
        // The block belongs to a const table and the cast only satisfies the struct's pointer
        // type. The zoom must not write to the entries.
        QXP_Clip_Array_Struct zoomed{const_cast<QXP_Clip_Array_Entry*>(c.entries.data()), int(c.entries.size())};
        EXPECT_EQ(0, qxClip_zoomToClipArray(&zoomed, 0, c.threshold, 2));
        hostTesting::ViewRecord v = hostTesting::viewRecord(2);
        EXPECT_TRUE(mdlView_isActive(2));
        EXPECT_EQ(1, v.fits);
        EXPECT_EQ(1, v.updates);
        EXPECT_DOUBLE_EQ(c.fitted.low.x, v.fitRange.low.x);
        EXPECT_DOUBLE_EQ(c.fitted.low.y, v.fitRange.low.y);
        EXPECT_DOUBLE_EQ(c.fitted.high.x, v.fitRange.high.x);
        EXPECT_DOUBLE_EQ(c.fitted.high.y, v.fitRange.high.y);
        auto msgs = messageCentre();
        // One message goes out for every successful zoom, also when the area is large enough. In
        // that case both texts are empty.
        ASSERT_EQ(1u, msgs.size());
        EXPECT_EQ(11u, msgs[0].number);
        EXPECT_EQ(0, msgs[0].value);
        EXPECT_EQ(c.brief, msgs[0].text);
        EXPECT_EQ(c.detail, msgs[0].detail);
    }

    /* nothing readable: the view is left as it is and nothing is said */
    hostTesting::setView(2, false, nullptr, nullptr);
    hostTesting::clearViewRecords();
    hostTesting::clearEvents();
    QXP_Clip_Array_Entry none[] = {entry(9999, 1), entry(0, borderId)};
    QXP_Clip_Array_Struct unreadable{none, 2};
    EXPECT_EQ(0, qxClip_zoomToClipArray(&unreadable, 0, 1, 2));
    EXPECT_FALSE(mdlView_isActive(2));
    EXPECT_EQ(0, hostTesting::viewRecord(2).fits);
    EXPECT_TRUE(messageCentre().empty());
    // A null array is accepted quietly and returns 0, not the 0x8000 that the array's add and free
    // calls give.
    EXPECT_EQ(0, qxClip_zoomToClipArray(nullptr, 0, 1, 2));
}

TEST_F(Clip, ViewFlagsForClippedResults)
{
    // Bits 4, 5, 12 and 13 of the first word, together 0x3030. They have to be on while clipped
    // results are shown.
    const UInt32 wanted = (1u << 4) | (1u << 5) | (1u << 12) | (1u << 13);
    struct Case
    {
        ViewFlags before;
        bool      changed;
        ViewFlags during;
    };
    // In the second row the first word 0x102 becomes 0x3130: the wanted bits come on, 0x2 goes off
    // and the unrelated 0x100 stays. In the second word 0x1001 becomes 0x1, so 0x1000 goes off.
    // The third word passes through unchanged in all rows.
    const Case cases[] = {
        {{{0, 0, 7}}, true, {{wanted, 0, 7}}},
        {{{0x2u | 0x100u, 0x1000u | 0x1u, 0}}, true, {{wanted | 0x100u, 0x1u, 0}}},
        {{{wanted | 0x40u, 0x2u, 9}}, false, {{wanted | 0x40u, 0x2u, 9}}},   // already so: nothing changes
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(hostTesting::setView(1, true, nullptr, &c.before));
        hostTesting::clearViewRecords();
        // The return value tells whether the flags had to change, and the view is updated only in
        // that case. A view that already has the right flags is not redrawn.
        EXPECT_EQ(c.changed, qxClip_setViewParamsForClip(1, true));
        ViewFlags now{};
        mdlView_getFlags(&now, 1);
        EXPECT_EQ(0, std::memcmp(&c.during, &now, sizeof now));
        EXPECT_EQ(c.changed ? 1 : 0, hostTesting::viewRecord(1).updates);

        // Switching off puts back the flags kept by the preceding call with true, so the two calls
        // belong together as a pair. It returns false even when it restores something, and the
        // update count of 2 is what shows the second redraw.
        EXPECT_FALSE(qxClip_setViewParamsForClip(1, false));
        mdlView_getFlags(&now, 1);
        EXPECT_EQ(0, std::memcmp(&c.before, &now, sizeof now));
        EXPECT_EQ(c.changed ? 2 : 0, hostTesting::viewRecord(1).updates);
    }
}

TEST_F(Clip, ClipRegionFromElementsRestoresAnEarlierFence)
{
    /* the user's fence: view 3, outside mode, a square elsewhere */
    MSElement userFence = boxShape(500, 500, 600, 600);
    ASSERT_EQ(SUCCESS, mdlFence_fromShape(&userFence));
    tcb->fenceView = 3;
    tcb->fenceFlags |= TCB_FENCE_OUTSIDE;
    // The last view differs from the fence's view 3, so a restore that took the view from lstvw
    // would give 1 and be caught.
    tcb->lstvw = 1;
    std::vector<DPoint3d> userPoints;
    FenceManager::GetManager().GetFencePoints(userPoints);

    struct Case
    {
        const char*                            what;
        MSElement                              el;
        bool                                   outside;
        std::vector<std::pair<double, double>> outline;
    };
    // A closed shape gives its own vertices. The open line from (10,20) to (40,60) encloses
    // nothing, so the clip becomes the rectangle of its range, closed by a fifth point.
    const Case cases[] = {
        {"a shape", boxShape(0, 0, 100, 50), false, {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}},
        {"a shape, outside", boxShape(0, 0, 100, 50), true, {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}},
        {"an open line: its range", lineElm({10, 20, 0}, {40, 60, 0}), false, {{10, 20}, {40, 20}, {40, 60}, {10, 60}, {10, 20}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the count of 1 below means that this one call displayed the
        // element once.
        hostTesting::clearElementDrawings();
        Dscr d(single(c.el));
        ClipVectorPtr clip;
        EXPECT_EQ(0, qxElm_getClipRegion(d.d, &clip, c.outside));
        ASSERT_TRUE(clip.IsValid());
        EXPECT_EQ(c.outline, xyOf(clip->GetPoints()));
        EXPECT_EQ(c.outside, clip->IsOutside());
        EXPECT_EQ(1u, hostTesting::elementDisplays().size());

        EXPECT_TRUE(mdlFence_isDefined());
        EXPECT_EQ(3, tcb->fenceView);
        // The user's outside mode has to survive even when the clip was asked for as inside,
        // because the clip is made through the same host fence and its settings.
        EXPECT_TRUE(tcb->fenceFlags & TCB_FENCE_OUTSIDE);
        std::vector<DPoint3d> now;
        FenceManager::GetManager().GetFencePoints(now);
        EXPECT_EQ(xyOf(userPoints), xyOf(now));
    }

    /* without an earlier fence none is left behind */
    mdlFence_clear(true);
    Dscr d(single(boxShape(0, 0, 10, 10)));
    ClipVectorPtr clip;
    EXPECT_EQ(0, qxElm_getClipRegion(d.d, &clip, false));
    EXPECT_TRUE(clip.IsValid());
    EXPECT_FALSE(mdlFence_isDefined());
    // A null element or a null result pointer gives 0x8000.
    EXPECT_EQ(0x8000, qxElm_getClipRegion(nullptr, &clip, false));
    EXPECT_EQ(0x8000, qxElm_getClipRegion(d.d, nullptr, false));
}

TEST_F(Clip, ActiveFenceAsShape)
{
    MSElement out;
    // Only the element header is cleared. That is enough for the type to read 0 if the call writes
    // nothing, and the rest of the record is not looked at in that case.
    std::memset(&out, 0, sizeof out.ehdr);
    qxElm_setElmFromActiveFence(&out);
    EXPECT_EQ(0, mdlElement_getType(&out));   // no fence: nothing written

    auto verticesOf = [](const MSElement& el) {
        // The extraction is given no limit, so the buffer has to be large enough beforehand. The
        // shapes read here have five vertices, well below 64.
        std::vector<DPoint3d> pts(64);
        int n = 0;
        mdlLinear_extract(pts.data(), &n, &el, nullptr);
        pts.resize(size_t(n));
        return xyOf(pts);
    };
    const std::vector<std::pair<double, double>> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};

    Dscr byElement(single(boxShape(0, 0, 100, 100)));
    // A fence defined by an element and one defined by points are held differently, and
    // IsDefinedByElem tells them apart. Both have to end as the same kind of shape, so each route
    // is set up and asserted before the call.
    ASSERT_EQ(SUCCESS, FenceManager::GetManager().DefineByElement(byElement.d, FenceManager::GetManager().GetFenceViewport()));
    ASSERT_TRUE(FenceManager::GetManager().IsDefinedByElem());
    qxElm_setElmFromActiveFence(&out);
    EXPECT_EQ(SHAPE_ELM, mdlElement_getType(&out));
    EXPECT_EQ(square, verticesOf(out));

    MSElement byPoints = boxShape(5, 5, 50, 50);
    ASSERT_EQ(SUCCESS, mdlFence_fromShape(&byPoints));
    ASSERT_FALSE(FenceManager::GetManager().IsDefinedByElem());
    qxElm_setElmFromActiveFence(&out);
    EXPECT_EQ(verticesOf(byPoints), verticesOf(out));
}

TEST_F(Clip, ArrayGrowsAndFrees)
{
    addBorderEntry();
    Dscr line(single(lineElm({10, 20, 0}, {40, 60, 0})));
    // The second add makes the array grow, with true asking for an outside clip. The first entry's
    // id, position and clip must survive the move to the larger block.
    EXPECT_EQ(0, qxClip_addElmToClipArray(&array, line.d, true));
    ASSERT_EQ(2, array.count);
    ClipVectorPtr kept = array.entries[0].clip;   // a holder of its own outlives the array
    EXPECT_EQ(borderId, array.entries[0].elementId);   // moved with the block
    EXPECT_TRUE(array.entries[1].clip->IsOutside());
    EXPECT_EQ(0u, array.entries[1].filePos);

    EXPECT_EQ(0, qxClip_freeClipArray(&array));
    EXPECT_EQ(nullptr, array.entries);
    EXPECT_EQ(0, array.count);
    // The clip is reference counted. Freeing the array drops the array's share, and the outline
    // with its five points lives on through kept.
    EXPECT_EQ(5u, kept->GetPoints().size());
    EXPECT_EQ(0, qxClip_freeClipArray(&array));   // freeing an empty array is harmless

    EXPECT_EQ(0x8000, qxClip_freeClipArray(nullptr));
    EXPECT_EQ(0x8000, qxClip_addElmToClipArray(nullptr, line.d, false));
    EXPECT_EQ(0x8000, qxClip_addElmToClipArray(&array, nullptr, false));
    // The rejected adds must not leave a half-made entry behind, so the count stays 0.
    EXPECT_EQ(0, array.count);
    EXPECT_EQ(0, qxClip_free(&kept));
    EXPECT_EQ(0x8000, qxClip_free(nullptr));
}

TEST_F(Clip, ReferenceBoundaryComesFromTheHost)
{
    ClipVectorPtr clip;
    // With no boundary set for the model, the host's own error code comes back and not the
    // library's 0x8000.
    EXPECT_EQ(MDLERR_NOTFOUND, qxClip_getRefBoundary(&clip, model, 0));
    hostTesting::setRefBoundary(model, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    EXPECT_EQ(SUCCESS, qxClip_getRefBoundary(&clip, model, 0));
    ASSERT_TRUE(clip.IsValid());
    EXPECT_EQ(4u, clip->GetPoints().size());   // closed by the host
}

} // namespace

namespace {

/* The 2-D flattening the any-clip test relies on undoes the host's 3-D conversion byte for byte. */
TEST_F(Clip, TwoDimensionalFormRoundTrips)
{
    MSElement cellHeader;
    DPoint3d origin{7, 8, 0};
    mdlCell_create(&cellHeader, L"TREE", &origin, false);
    MSElement shape = boxShape(1, 2, 30, 40);
    MSElementDescr* cell = nullptr;
    mdlElmdscr_new(&cell, nullptr, &cellHeader);
    mdlElmdscr_appendElement(cell, &shape);
    Dscr cellD;
    cellD.d = cell;
    Dscr line(single(lineElm({1, 2, 0}, {3, 4, 0})));
    // The loop borrows both descriptors; line and cellD stay their holders. The plain line checks
    // a single record and the cell checks a header with a component below it.
    for (MSElementDescr* flat : {line.d, cellD.d})
    {
        Dscr solid, back;
        ASSERT_EQ(SUCCESS, mdlElmdscr_convertTo3D(&solid.d, flat, model));
        ASSERT_EQ(SUCCESS, mdlElmdscr_convertTo2D(&back.d, solid.d, model));
        EXPECT_EQ(dgntest::bytesOf(flat->el), dgntest::bytesOf(back.d->el));
        // Both sides must agree on having a component before its bytes are compared. The cell has
        // just one part, so the first component is all there is to check.
        ASSERT_EQ(flat->h.firstElem != nullptr, back.d->h.firstElem != nullptr);
        if (flat->h.firstElem)
        {
            EXPECT_EQ(dgntest::bytesOf(flat->h.firstElem->el), dgntest::bytesOf(back.d->h.firstElem->el));
        }
    }
    MSElement arc;
    DPoint3d centre{0, 0, 0};
    // A 2-D arc cannot be converted up, which is why solidArcWithin builds its 3-D record
    // directly. A refused conversion has to leave the output pointer null.
    ASSERT_EQ(SUCCESS, mdlArc_create(&arc, nullptr, &centre, 5, 5, nullptr, 0, 1));
    Dscr none, flatArc(single(arc));
    EXPECT_EQ(MDLERR_BADELEMENT, mdlElmdscr_convertTo3D(&none.d, flatArc.d, model));   // no 3-D layout here
    EXPECT_EQ(nullptr, none.d);
}

/* Texts and text nodes go between the layouts with their characters, fields and linkages;
   the angle becomes a turn about z and back. */
TEST_F(Clip, TextsTurnBetweenTheLayouts)
{
    const double angle = 0.5;
    // A counter-clockwise turn of 0.5 radians about z. The third row and column are those of the
    // identity, so a 2-D angle can hold the whole rotation.
    const RotMatrix turned{{{std::cos(angle), -std::sin(angle), 0}, {std::sin(angle), std::cos(angle), 0}, {0, 0, 1}}};
    DPoint3d at{12, 34, 0};
    MSElement text;
    TextSizeParam size{2, 3, 0, {}};
    TextParamWide params{};
    TextEDField field{1, 2, 0};
    TextEDParam fields{1, &field};
    ASSERT_EQ(SUCCESS, mdlText_create(&text, nullptr, L"Gate 7", &at, &turned, &size, &params, &fields, model));
    const std::vector<UInt8> linkage = dgntest::userLinkage(0x1234, 2, 0xAB);
    ASSERT_EQ(SUCCESS, mdlElement_appendAttributes(&text, int(linkage.size()), linkage.data()));
    MSElement node;
    ASSERT_EQ(SUCCESS, mdlTextNode_create(&node, nullptr, &at, &turned, 0, 1.5));
    MSElementDescr* nodeD = single(node);
    mdlElmdscr_appendElement(nodeD, &text);
    Dscr nodeHold(nodeD);

    /* what each layout must give back: origin and rotation, and a text's characters and fields */
    auto check = [&](const MSElement& el, bool threeD) {
        ASSERT_EQ(threeD, mdlElement_is3D(&el));
        DPoint3d o{};
        RotMatrix r{};
        if (mdlElement_getType(&el) == TEXT_ELM)
        {
            WString chars;
            TextEDParam ed{};
            ASSERT_EQ(SUCCESS, mdlText_extract(&chars, &o, nullptr, &r, nullptr, nullptr, &ed, &el));
            EXPECT_EQ(std::wstring(L"Gate 7"), std::wstring(chars.c_str()));
            ASSERT_EQ(1, ed.numEDFields);
            EXPECT_EQ(2, ed.edField[0].len);
            // The extraction allocates the field list and the caller has to release it with the
            // host's own free function.
            dlmSystem_mdlFree(ed.edField);
        }
        else
            ASSERT_EQ(SUCCESS, mdlTextNode_extractWide(&o, &r, nullptr, nullptr, &el, model));
        EXPECT_EQ(12.0, o.x);
        EXPECT_EQ(34.0, o.y);
        EXPECT_EQ(0.0, o.z);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(turned.form3d[row][col], r.form3d[row][col], 1e-12) << row << "," << col;
    };
    // First the text alone, then the node that contains it. The text is borrowed from the node's
    // chain, and nodeHold keeps both.
    for (MSElementDescr* flat : {nodeD->h.firstElem, nodeD})
    {
        SCOPED_TRACE(mdlElement_getType(&flat->el));
        Dscr solid, back;
        ASSERT_EQ(SUCCESS, mdlElmdscr_convertTo3D(&solid.d, flat, model));
        ASSERT_EQ(SUCCESS, mdlElmdscr_convertTo2D(&back.d, solid.d, model));
        // Three parallel lists: index 0 is the element itself and index 1, for the node, the text
        // below it. This way a component is held to the same checks as its header.
        std::vector<const MSElementDescr*> was{flat}, mid{solid.d}, is{back.d};
        if (flat->h.firstElem)
            was.push_back(flat->h.firstElem), mid.push_back(solid.d->h.firstElem), is.push_back(back.d->h.firstElem);
        for (size_t i = 0; i < was.size(); ++i)
        {
            ASSERT_TRUE(mid[i] && is[i]);
            check(mid[i]->el, true);
            check(is[i]->el, false);
            /* but for the angle's last bits, the 2-D record comes back byte for byte */
            std::vector<UInt8> a = dgntest::bytesOf(was[i]->el), b = dgntest::bytesOf(is[i]->el);
            ASSERT_EQ(a.size(), b.size());
            // The eight bytes at offset 144 hold the angle as a double and are blanked on both
            // sides. The angle itself has already been checked through the matrix above, and the
            // sizes are compared first so that the offsets mean the same in both.
            std::memset(a.data() + 144, 0, 8), std::memset(b.data() + 144, 0, 8);
            EXPECT_EQ(a, b);
        }
    }
}

} // namespace
