// Writing a Hatch feature onto the pattern of a closed element.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "comSymbWriteText.h"
#include "host/testingPattern.h"
#include "host/testingScan.h"
#include "host/test_dgn_fixture.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlPattern.h"
#include "mdlTcb.h"
#include "mdlView.h"
#include "../common/unitsFixture.h"

namespace writehatch {

constexpr double PI = 3.14159265358979323846;
constexpr double UORS = 1000.0;

/* a view rotation other than the top view: 30 degrees about z */
RotMatrix turnedView()
{
    RotMatrix r;
    // PI / 6 is 30 degrees. A rotation that is not the identity lets expectRotation tell a turned
    // pattern from an unturned one.
    mdlRMatrix_rotate(&r, nullptr, 0, 0, PI / 6);
    return r;
}

/* an owned descriptor; the host may move it when it grows, so calls take &p */
struct Dscr
{
    MSElementDescr* p = nullptr;
    Dscr() = default;
    explicit Dscr(MSElementDescr* d) : p(d) {}
    // The source is left null, so only one holder frees the descriptor. Declaring the moves also
    // removes the implicit copies, which would free it twice.
    Dscr(Dscr&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
    // Swaps instead of freeing: the descriptor held before is released when the source holder is
    // destroyed.
    Dscr& operator=(Dscr&& o) noexcept
    {
        std::swap(p, o.p);
        return *this;
    }
    ~Dscr() { mdlElmdscr_freeAll(&p); }
    MSElementDescr* operator->() const { return p; }
    MSElementDescr* get() const { return p; }
    explicit operator bool() const { return p != nullptr; }
    // Frees the held descriptor before taking d, so d must not be the pointer already held.
    // Without an argument it just empties the holder.
    void reset(MSElementDescr* d = nullptr)
    {
        mdlElmdscr_freeAll(&p);
        p = d;
    }
};

// Wraps one element in a descriptor of its own, with no model given; the returned holder owns it.
Dscr lone(const MSElement& el)
{
    MSElementDescr* d = nullptr;
    EXPECT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &el));
    return Dscr(d);
}

MSElement shape()
{
    MSElement el;
    // The fifth point repeats the first, which closes the outline.
    DPoint3d pts[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    EXPECT_EQ(SUCCESS, mdlShape_create(&el, nullptr, pts, 5, 0));
    return el;
}

// Closed and open curves differ only in the 0x100 bit at offset 108. The writer and the host's
// pattern calls accept the closed one and turn the open one down.
MSElement spline(bool closed)
{
    MSElement el;
    EXPECT_EQ(SUCCESS, mdlElement_createRecord(&el, BSPLINE_CURVE_ELM, true, true));
    UInt32 flags = closed ? 0x100 : 0;
    std::memcpy(el.bytes + 108, &flags, 4);
    return el;
}

MSElement line()
{
    MSElement el;
    DPoint3d pts[2] = {{0, 0, 0}, {10, 0, 0}};
    EXPECT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
    return el;
}

/* the element's own pattern: a cross-hatch 3 and 1.5 master units apart at 45 and 135 degrees */
PatternParams crossHatch(UInt32 modifiers = 0x1 | 0x2 | 0x4 | 0x8)
{
    PatternParams p{};
    // 0x1 and 0x4 stand for the two spacings, 0x2 and 0x8 for the two angles. The values below are
    // filled in whatever the bits say, so a case with only 0x1 still expects 1.5 and 135 degrees
    // to come back.
    p.modifiers = modifiers;
    p.space1 = 3 * UORS;
    p.space2 = 1.5 * UORS;
    p.angle1 = PI / 4;
    p.angle2 = 3 * PI / 4;
    return p;
}

PatternParams areaPattern(const wchar_t* cell)
{
    PatternParams p{};
    // Adds up to 0x34. The first spacing and both angles have no bit and stay zero, which is why
    // the area pattern case expects 0 for them even after a spacing write.
    p.modifiers = 0x4 | 0x10 | 0x20;
    p.SetCellName(cell);
    p.space2 = 2 * UORS;
    p.scale = 1.0;
    return p;
}

class WriteHatch : public dgntest::DgnFixture
{
protected:
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG>  feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> element = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    QXLIB_SYMBOLOGYWRITE                    request{};

    void SetUp() override
    {
        DgnFixture::SetUp();
        unitstest::setUnits(UORS);
        // Both structures are zeroed first, so a test switches on just the checks it names; the
        // feature's type and name have to be set after this.
        std::memset(feature.get(), 0, sizeof *feature);
        std::memset(element.get(), 0, sizeof *element);
        feature->iType = QXFEATURE_TYPE_Hatch;
        std::strcpy(feature->cNameA, "Hatched area");
        request.pFeature = feature.get();
        request.pElementSymbology = element.get();
        request.bWritten = 1;
        hostTesting::resetViews();
        RotMatrix view = turnedView();
        ASSERT_TRUE(hostTesting::setView(2, true, &view, nullptr));
        // Selects the view opened above as the current one. The number has to match, because
        // closing this view makes the writer give up.
        tcb->lstvw = 2;
    }

    void TearDown() override
    {
        tcb->lstvw = 0;
        hostTesting::resetViews();
        DgnFixture::TearDown();
    }

    /* the writer over a lone descriptor of el; the new descriptor, if any, in out */
    int write(const MSElement& el, Dscr* out, bool* made = nullptr)
    {
        // The source descriptor lives only for this call, so a test that needs to look at the
        // source afterwards calls comSymb_writeHatch itself.
        Dscr d = lone(el);
        MSElementDescr* fresh = nullptr;
        bool descriptorMade = false;
        int status = comSymb_writeHatch(&fresh, d.get(), &descriptorMade, mdlElement_getType(&el), feature.get(),
                                        model3d, &request);
        // The pointer and the flag must tell the same story, both on a write and on a refusal.
        EXPECT_EQ(fresh != nullptr, descriptorMade);
        if (made)
            *made = descriptorMade;
        // Ownership passes to out, which frees any earlier result. A refused write resets it to
        // null, so a holder used for several writes cannot show a stale descriptor.
        if (out)
            out->reset(fresh);
        else
            mdlElmdscr_freeAll(&fresh);
        return status;
    }

    // Reads the pattern at the given index, counted from 0. A failed read is reported as a test
    // failure and yields zeroed params.
    static PatternParams patternOf(const Dscr& d, int index = 0)
    {
        PatternParams p{};
        EXPECT_EQ(SUCCESS, mdlPattern_extractAssociative(&p, &d->el, nullptr, index));
        return p;
    }
};

// Compares cell by cell within 1e-12, so a rounding difference in the last digits does not fail
// the test.
void expectRotation(const RotMatrix& want, const RotMatrix& got, const char* what)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(want.form3d[i][j], got.form3d[i][j], 1e-12) << what << " [" << i << "][" << j << "]";
}

TEST_F(WriteHatch, CheckedValuesGoOntoACopyTurnedToTheCurrentView)
{
    struct Case
    {
        const char*   what;
        MSElement     el;
        PatternParams pattern;
        // Kept apart from the element's own type because the required type decides how many values
        // are taken: a required plain hatch on a cross-hatched element changes the first spacing
        // or angle only.
        int           requiredType;         /* the feature's hatch type */
        int           elementType;          /* the element's, as read */
        // A plain function pointer, so the lambdas in the table cannot capture anything; each sets
        // its check on the structure passed in.
        void (*check)(QXLIB_SYMBOLOGYCHECKS&);
        // 20 means that a new descriptor was made, 1 that there was nothing to write. The columns
        // after it are not looked at for 1.
        int           status;
        UInt32        modifiers;            /* of the new pattern */
        double        space1, space2;       /* master units */
        double        angle1, angle2;       /* degrees */
    } cases[] = {
        {"closed B-spline, cross-hatch spacing", spline(true), crossHatch(), QXSYMB_HATCH_CROSSHATCH,
         QXSYMB_HATCH_CROSSHATCH, [](QXLIB_SYMBOLOGYCHECKS& c) { c.biHatchSpacing = 1; }, 20, 0xF, 4, 2, 45, 135},
        {"a plain hatch does not take the second spacing", shape(), crossHatch(), QXSYMB_HATCH_HATCH,
         QXSYMB_HATCH_CROSSHATCH, [](QXLIB_SYMBOLOGYCHECKS& c) { c.biHatchSpacing = 1; }, 20, 0xF, 4, 1.5, 45, 135},
        {"area pattern takes the second spacing", shape(), areaPattern(L"BRICK"), QXSYMB_HATCH_AREAPATTERN,
         QXSYMB_HATCH_AREAPATTERN, [](QXLIB_SYMBOLOGYCHECKS& c) { c.biHatchSpacing = 1; }, 20, 0x34, 0, 2, 0, 0},
        {"angles: both for a cross-hatch", shape(), crossHatch(), QXSYMB_HATCH_CROSSHATCH, QXSYMB_HATCH_CROSSHATCH,
         [](QXLIB_SYMBOLOGYCHECKS& c) { c.biHatchAngle = 1; }, 20, 0xF, 3, 1.5, 60, 150},
        {"angles: the first only for a plain hatch", shape(), crossHatch(), QXSYMB_HATCH_HATCH,
         QXSYMB_HATCH_CROSSHATCH, [](QXLIB_SYMBOLOGYCHECKS& c) { c.biHatchAngle = 1; }, 20, 0xF, 3, 1.5, 60, 135},
        {"no angle modifier: angles untouched, nothing else to do", shape(), crossHatch(0x1 | 0x4),
         QXSYMB_HATCH_CROSSHATCH, QXSYMB_HATCH_CROSSHATCH, [](QXLIB_SYMBOLOGYCHECKS& c) { c.biHatchAngle = 1; }, 1,
         0, 0, 0, 0, 0},
        {"no spacing modifiers: nothing to do", shape(), crossHatch(0x2 | 0x8), QXSYMB_HATCH_CROSSHATCH,
         QXSYMB_HATCH_CROSSHATCH, [](QXLIB_SYMBOLOGYCHECKS& c) { c.biHatchSpacing = 1; }, 1, 0, 0, 0, 0, 0},
        {"colour sets its modifier", shape(), crossHatch(0x1), QXSYMB_HATCH_HATCH, QXSYMB_HATCH_HATCH,
         [](QXLIB_SYMBOLOGYCHECKS& c) { c.biHatchColour = 1; }, 20, 0x201, 3, 1.5, 45, 135},
        {"weight sets its modifier", shape(), crossHatch(0x1), QXSYMB_HATCH_HATCH, QXSYMB_HATCH_HATCH,
         [](QXLIB_SYMBOLOGYCHECKS& c) { c.biHatchWeight = 1; }, 20, 0x101, 3, 1.5, 45, 135},
        {"open B-spline", spline(false), crossHatch(), QXSYMB_HATCH_CROSSHATCH, QXSYMB_HATCH_CROSSHATCH,
         [](QXLIB_SYMBOLOGYCHECKS& c) { c.biHatchSpacing = 1; }, 1, 0, 0, 0, 0, 0},
        {"a line is no hatch", line(), crossHatch(), QXSYMB_HATCH_CROSSHATCH, QXSYMB_HATCH_CROSSHATCH,
         [](QXLIB_SYMBOLOGYCHECKS& c) { c.biHatchSpacing = 1; }, 1, 0, 0, 0, 0, 0},
    };
    for (Case& c : cases)
    {
        // The feature is shared by all cases, so the checks of the preceding one must go before
        // this one sets its own.
        std::memset(&feature->checks, 0, sizeof feature->checks);
        c.check(feature->checks);
        feature->required.biHatchType = UInt8(c.requiredType);
        // Every case gets the full set of required values, and only the checked ones may reach the
        // pattern. With the spacing checked, 3 and 1.5 become 4 and 2 while the angles stay at 45
        // and 135.
        feature->required.dHatchSpacing = 4;
        feature->required.dHatchSpacing2 = 2;
        feature->required.dHatchAngle = 60;
        feature->required.dHatchAngle2 = 150;
        feature->required.iPatternColour = 5;
        feature->required.iPatternWeight = 3;
        element->biHatchType = UInt8(c.elementType);
        // The testing helper also puts patterns on the open curve and the line, which
        // mdlPattern_addAssociative refuses. So those cases test the writer's own look at the
        // element, not a missing pattern.
        ASSERT_EQ(SUCCESS, hostTesting::addPattern(&c.el, c.pattern)) << c.what;

        Dscr out;
        EXPECT_EQ(c.status, write(c.el, &out)) << c.what;
        if (c.status != 20)
        {
            EXPECT_FALSE(out) << c.what;
            continue;
        }
        ASSERT_TRUE(out) << c.what;
        PatternParams p = patternOf(out);
        // Colour and weight add their bit to those present, 0x1 becoming 0x201 or 0x101. Spacings
        // and angles are written only where their bit is already set.
        EXPECT_EQ(c.modifiers, p.modifiers) << c.what;
        EXPECT_NEAR(c.space1 * UORS, p.space1, 1e-9) << c.what;
        EXPECT_NEAR(c.space2 * UORS, p.space2, 1e-9) << c.what;
        // The feature gives degrees and the pattern holds radians: 60 becomes PI / 3.
        EXPECT_NEAR(c.angle1 * PI / 180, p.angle1, 1e-12) << c.what;
        EXPECT_NEAR(c.angle2 * PI / 180, p.angle2, 1e-12) << c.what;
        EXPECT_EQ((c.modifiers & 0x200) ? 5u : 0u, p.color) << c.what;
        EXPECT_EQ((c.modifiers & 0x100) ? 3u : 0u, p.weight) << c.what;
        // Holds for each case that writes, even when colour or weight is the only value checked.
        expectRotation(turnedView(), p.rotMatrix, c.what);
        /* the old pattern is replaced, not joined */
        EXPECT_EQ(MDLERR_NOTFOUND, mdlPattern_extractAssociative(nullptr, &out->el, nullptr, 1)) << c.what;
    }
}

TEST_F(WriteHatch, CellScaleAndStyleOfAnAreaPattern)
{
    // The feature names its line style, while the pattern holds a number. The entry must exist
    // before the write so that "Dash" can be found as 8.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 8, L"Dash", nullptr, 0));
    feature->checks.biPatternCell = feature->checks.biPatternScale = feature->checks.biHatchStyle = 1;
    std::strcpy(feature->required.cPatternCellA, "TILE");
    std::strcpy(feature->required.cPatternStyleA, "Dash");
    feature->required.dPatternScale = 2.5;
    element->biHatchType = QXSYMB_HATCH_AREAPATTERN;

    MSElement el = shape();
    ASSERT_EQ(SUCCESS, hostTesting::addPattern(&el, areaPattern(L"BRICK")));
    Dscr out;
    ASSERT_EQ(20, write(el, &out));
    PatternParams p = patternOf(out);
    EXPECT_STREQ(L"TILE", p.cellName);
    EXPECT_DOUBLE_EQ(2.5, p.scale);
    EXPECT_EQ(8, p.style);
    // The style adds 0x80 to the area pattern's 0x34, giving 0xB4; cell and scale use bits that
    // were already there.
    EXPECT_EQ(0x34u | 0x80u, p.modifiers);

    /* a pattern without a cell keeps having none; the scale still applies */
    MSElement unnamed = shape();
    ASSERT_EQ(SUCCESS, hostTesting::addPattern(&unnamed, areaPattern(L"")));
    // Leaves cell and scale checked, so the required TILE is still offered to a pattern that has
    // no cell name.
    feature->checks.biHatchStyle = 0;
    ASSERT_EQ(20, write(unnamed, &out));
    p = patternOf(out);
    EXPECT_STREQ(L"", p.cellName);
    EXPECT_DOUBLE_EQ(2.5, p.scale);

    /* an empty required cell leaves the element's, and without the scale modifier nothing is left to do */
    feature->required.cPatternCellA[0] = 0;
    MSElement cellOnly = shape();
    PatternParams named = areaPattern(L"BRICK");
    // Replaces 0x34, dropping 0x4 and 0x10. The scale is still checked but has no bit to apply to,
    // and the cell name is empty, so the write ends with 1.
    named.modifiers = 0x20;
    ASSERT_EQ(SUCCESS, hostTesting::addPattern(&cellOnly, named));
    EXPECT_EQ(1, write(cellOnly, &out));
    EXPECT_FALSE(out);
}

TEST_F(WriteHatch, TheElementItselfIsLeftAsItWas)
{
    feature->checks.biHatchColour = 1;
    feature->required.iPatternColour = 9;
    element->biHatchType = QXSYMB_HATCH_HATCH;

    /* every pattern of the element goes; the chain after the element is neither copied nor lost */
    MSElement el = shape();
    ASSERT_EQ(SUCCESS, hostTesting::addPattern(&el, crossHatch(0x1)));
    ASSERT_EQ(SUCCESS, hostTesting::addPattern(&el, areaPattern(L"SECOND")));
    Dscr d = lone(el), next = lone(line());
    // Linked by hand while each holder still owns its own descriptor, so the link has to be undone
    // before either is destroyed.
    d->h.next = next.get();
    next->h.previous = d.get();
    // A byte copy of the source element, patterns included, to show later that the writer worked
    // on a copy.
    const std::vector<UInt8> before = dgntest::bytesOf(d->el);

    MSElementDescr* fresh = nullptr;
    bool made = false;
    int status = comSymb_writeHatch(&fresh, d.get(), &made, SHAPE_ELM, feature.get(), model3d, &request);
    // The link is saved for the check below and then cut on both sides, ahead of the first ASSERT.
    // An early return with the chain intact would let one holder free a descriptor that the other
    // frees again.
    MSElementDescr* after = d->h.next;
    d->h.next = nullptr;
    next->h.previous = nullptr;
    Dscr out(fresh);
    ASSERT_EQ(20, status);
    EXPECT_TRUE(made);
    EXPECT_EQ(nullptr, out->h.next);
    EXPECT_EQ(next.get(), after);
    EXPECT_EQ(before, dgntest::bytesOf(d->el));
    EXPECT_EQ(9u, patternOf(out).color);
    // The source had two patterns and the result has one, so the second is removed as well and not
    // moved up.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlPattern_extractAssociative(nullptr, &out->el, nullptr, 1));
}

TEST_F(WriteHatch, NothingIsWrittenWithoutWhatItNeeds)
{
    feature->checks.biHatchColour = 1;
    MSElement patterned = shape();
    ASSERT_EQ(SUCCESS, hostTesting::addPattern(&patterned, crossHatch(0x1)));
    Dscr d = lone(patterned);
    // Shared by all the calls below. Both must still be at their starting values at the end, which
    // shows that no refusal made a descriptor.
    MSElementDescr* fresh = nullptr;
    bool made = false;

    /* missing arguments */
    EXPECT_EQ(1, comSymb_writeHatch(nullptr, d.get(), &made, SHAPE_ELM, feature.get(), model3d, &request));
    // Each of these calls leaves out one argument and keeps the rest valid, so the status can be
    // put down to that argument.
    EXPECT_EQ(1, comSymb_writeHatch(&fresh, nullptr, &made, SHAPE_ELM, feature.get(), model3d, &request));
    EXPECT_EQ(1, comSymb_writeHatch(&fresh, d.get(), nullptr, SHAPE_ELM, feature.get(), model3d, &request));
    EXPECT_EQ(1, comSymb_writeHatch(&fresh, d.get(), &made, SHAPE_ELM, nullptr, model3d, &request));
    EXPECT_EQ(1, comSymb_writeHatch(&fresh, d.get(), &made, SHAPE_ELM, feature.get(), model3d, nullptr));
    /* an element without a pattern */
    Dscr plain = lone(shape());
    EXPECT_EQ(1, comSymb_writeHatch(&fresh, plain.get(), &made, SHAPE_ELM, feature.get(), model3d, &request));
    /* the current view closed: the pattern cannot be turned to it */
    ASSERT_TRUE(hostTesting::setView(2, false, nullptr, nullptr));
    EXPECT_EQ(1, comSymb_writeHatch(&fresh, d.get(), &made, SHAPE_ELM, feature.get(), model3d, &request));
    /* a hatch type the host does not know */
    ASSERT_TRUE(hostTesting::setView(2, true, nullptr, nullptr));
    // The view was opened again just above, so the hatch type is the only reason left for the
    // refusal.
    element->biHatchType = QXSYMB_HATCH_LINEARPATTERN;
    EXPECT_EQ(1, comSymb_writeHatch(&fresh, d.get(), &made, SHAPE_ELM, feature.get(), model3d, &request));
    EXPECT_EQ(nullptr, fresh);
    EXPECT_FALSE(made);
    /* the element's own pattern is untouched */
    EXPECT_EQ(0u, patternOf(d).color);
}

/* ---- the host's pattern edits ---- */

TEST_F(WriteHatch, HostDeletesAndAddsPatterns)
{
    MSElement el = shape();
    ASSERT_EQ(SUCCESS, hostTesting::addPattern(&el, areaPattern(L"ONE")));
    ASSERT_EQ(SUCCESS, hostTesting::addPattern(&el, areaPattern(L"TWO")));
    ASSERT_EQ(SUCCESS, hostTesting::addPattern(&el, areaPattern(L"THREE")));
    Dscr d = lone(el);
    // Size with three patterns, to show that a deletion really shortens the element.
    const UInt32 size = mdlElement_size(&d->el);

    // Removes TWO, and THREE moves down from index 2 to 1. Indexes are therefore good only until
    // the next deletion.
    ASSERT_EQ(SUCCESS, mdlPattern_deleteAssociative(&d.p, 1));
    EXPECT_STREQ(L"ONE", patternOf(d, 0).cellName);
    EXPECT_STREQ(L"THREE", patternOf(d, 1).cellName);
    EXPECT_LT(mdlElement_size(&d->el), size);
    // Two patterns are left, at 0 and 1, so 2 is simply not found. Below that, -1 stands for all
    // patterns and -2 is a bad argument.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlPattern_deleteAssociative(&d.p, 2));
    EXPECT_EQ(MDLERR_BADARG, mdlPattern_deleteAssociative(&d.p, -2));
    EXPECT_EQ(MDLERR_BADARG, mdlPattern_deleteAssociative(nullptr, -1));
    ASSERT_EQ(SUCCESS, mdlPattern_deleteAssociative(&d.p, -1));
    EXPECT_EQ(MDLERR_NOTFOUND, mdlPattern_extractAssociative(nullptr, &d->el, nullptr, 0));
    // Deleting all patterns when there are none reports not found rather than success.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlPattern_deleteAssociative(&d.p, -1));
    const MSElement bare = shape();
    // With its last pattern gone, the element is back to the size of a shape that never had one.
    EXPECT_EQ(mdlElement_size(&bare), mdlElement_size(&d->el));

    /* added back with its orientation; the identity adds nothing to the linkage */
    PatternParamsPtr p = PatternParams::Create();
    p->SetModifiers(0x1);
    p->SetPrimarySpacing(500);
    const RotMatrix view = turnedView();
    p->SetOrientation(view);
    ASSERT_EQ(SUCCESS, mdlPattern_addAssociative(&d.p, p.get(), 0));
    PatternParams back = patternOf(d);
    EXPECT_DOUBLE_EQ(500, back.space1);
    expectRotation(view, back.GetOrientation(), "turned");
    const UInt32 turnedSize = mdlElement_size(&d->el);
    ASSERT_EQ(SUCCESS, mdlPattern_deleteAssociative(&d.p, 0));
    // Copies the fresh params by value, since the temporary pointer is gone after this statement.
    // No orientation is set, so it keeps the identity.
    PatternParams plain = *PatternParams::Create();
    plain.SetPrimarySpacing(500);
    ASSERT_EQ(SUCCESS, mdlPattern_addAssociative(&d.p, &plain, 0));
    // 72 bytes are nine doubles of 8 bytes, a full 3 by 3 matrix. It is stored only when the
    // orientation is not the identity, and reading back without it gives the identity.
    EXPECT_EQ(turnedSize - 72, mdlElement_size(&d->el));
    RotMatrix identity;
    mdlRMatrix_getIdentity(&identity);
    expectRotation(identity, patternOf(d).GetOrientation(), "identity");

    /* what cannot carry a pattern, and what the host does not know */
    Dscr openCurve = lone(spline(false)), straight = lone(line());
    EXPECT_EQ(MDLERR_BADELEMENT, mdlPattern_addAssociative(&openCurve.p, p.get(), 0));
    EXPECT_EQ(MDLERR_BADELEMENT, mdlPattern_addAssociative(&straight.p, p.get(), 0));
    // The last argument is accepted as 0, 1 and 2 in this test, and 3 is refused although element
    // and pattern are valid.
    EXPECT_EQ(MDLERR_BADARG, mdlPattern_addAssociative(&d.p, p.get(), 3));
    EXPECT_EQ(MDLERR_BADARG, mdlPattern_addAssociative(&d.p, nullptr, 0));
    Dscr closedCurve = lone(spline(true));
    EXPECT_EQ(SUCCESS, mdlPattern_addAssociative(&closedCurve.p, p.get(), 1));

    /* an orientation takes room from the cell name one linkage can hold */
    Dscr roomy = lone(shape());
    // 178 characters is the longest name that fits beside the turned orientation still set in p;
    // one more is refused.
    std::wstring name(178, L'n');
    p->SetCellName(name.c_str());
    EXPECT_EQ(SUCCESS, mdlPattern_addAssociative(&roomy.p, p.get(), 2));
    EXPECT_EQ(name, patternOf(roomy).cellName);
    name += L'n';
    p->SetCellName(name.c_str());
    EXPECT_EQ(MDLERR_BADARG, mdlPattern_addAssociative(&roomy.p, p.get(), 2));
    // The identity takes no room, so the same 179 characters now fit. The first pattern is still
    // on the element, so it was not what made the call above fail.
    p->SetOrientation(identity);
    EXPECT_EQ(SUCCESS, mdlPattern_addAssociative(&roomy.p, p.get(), 2));
}

} // namespace writehatch
