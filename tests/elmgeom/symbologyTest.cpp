// Writing level, colour, weight, style and fill over chains, cells, multi-lines and single
// elements.
#include "elmGeomFixture.h"
#include "host/testingElmGeom.h"
#include "mdlMline.h"
#include "qxElmGeometry.h"
#include "qxTypes.h"

using namespace elmgeom;

namespace {

// Applies symbology to element chains or to one element, then reads it back through the small
// helpers here. Null arguments stand for values to leave alone, so each test passes just the ones
// it is about. The tests cover what a cell header, pole and knot records, a multi-line and a
// grouped hole accept. Descriptors are looked up again after a call, since the chain is passed by
// address and its elements can change size.
struct Symb { UInt32 colour, weight; Int32 style; LevelId level; };

// Gathers colour, weight, style and level from two getters. The record starts zeroed, so a value
// that a getter doesn't write reads as 0.
Symb symbOf(const MSElement* el)
{
    Symb s{};
    mdlElement_getSymbology(&s.colour, &s.weight, &s.style, el);
    mdlElement_getProperties(&s.level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, el);
    return s;
}

// Makes an L-shaped multi-line of two profiles with differing symbology. The profile at -5 has no
// use flags and the one at 5 has just the colour flag, which lets a test see which flags a call
// adds. The caller takes over the returned chain.
MSElementDescr* multiLine()
{
    MlineProfile lines[2] = {{-5, {1, 2, 3, 0}}, {5, {0, 0, 0, MLSYMB_USECOLOR}}};
    MlineSymbology caps[3] = {{0, 0, 9, 0}, {0, 0, 9, 0}, {0, 0, 9, 0}};
    DPoint3d pts[3] = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}};
    Element e;
    EXPECT_EQ(SUCCESS, hostTesting::makeMline(e.get(), lines, 2, caps, pts, 3, false, true));
    return descr(e.get());
}

// Returns 0xDEAD when the element has no fill colour to read, so a missing fill can't be mistaken
// for colour 0.
UInt32 fillColour(const MSElement* el)
{
    UInt32 c = 0xDEAD;
    return mdlElement_getFillColor(&c, el) == SUCCESS ? c : 0xDEAD;
}

} // namespace

TEST(ElmSetSymbology, LevelSkipsCellsAndColourSkipsPolesAndKnots)
{
    // The chain holds two top-level entries, the cell and the square, so the call has to walk both
    // along the chain and down into the cell.
    Chain chain(cell({line({0, 0, 0}, {1, 1, 0}), record(BSPLINE_POLE_ELM), record(BSPLINE_KNOT_ELM)}));
    chain.append(square(0, 0, 10));
    UInt32 colour = 5, weight = 3;
    Int32 style = 2;
    LevelId level = 70;
    EXPECT_EQ(QX_SUCCESS, qxElm_setSymbology(&chain.d, nullptr, &colour, &weight, &style, &level, nullptr, nullptr));

    MSElementDescr* header = chain.d;
    MSElementDescr* lineD = header->h.firstElem;
    MSElementDescr* pole = lineD->h.next;
    MSElementDescr* knot = pole->h.next;
    // The header keeps the default level although level 70 was given, yet it does take the colour.
    EXPECT_EQ(LevelId(LEVEL_DEFAULT_LEVEL_ID), symbOf(&header->el).level);
    EXPECT_EQ(5u, symbOf(&header->el).colour);
    // chain.d->h.next is the square that was appended after the cell.
    for (MSElementDescr* d : {lineD, chain.d->h.next})
    {
        Symb s = symbOf(&d->el);
        EXPECT_EQ(70u, s.level);
        EXPECT_EQ(5u, s.colour);
        EXPECT_EQ(3u, s.weight);
        EXPECT_EQ(2, s.style);
    }
    // Poles and knots follow the others to level 70, but their colour, weight and style stay 0.
    for (MSElementDescr* d : {pole, knot})
    {
        Symb s = symbOf(&d->el);
        EXPECT_EQ(70u, s.level);
        EXPECT_EQ(0u, s.colour);
        EXPECT_EQ(0u, s.weight);
        EXPECT_EQ(0, s.style);
    }
}

TEST(ElmSetSymbology, MultiLineTakesItOnItsLinesAndCaps)
{
    Chain chain(multiLine());
    UInt32 colour = 12, weight = 4;
    Int32 style = 3;
    EXPECT_EQ(QX_SUCCESS, qxElm_setSymbology(&chain.d, nullptr, &colour, &weight, &style, nullptr, nullptr, nullptr));
    EXPECT_EQ(0u, symbOf(&chain.d->el).colour);   /* the header is not what shows */
    // A profile's values come with flags that say which of them are in use, so writing colour,
    // weight and style has to set all three bits. The profile at -5 started with none.
    const UInt32 all = MLSYMB_USECOLOR | MLSYMB_USESTYLE | MLSYMB_USEWEIGHT;
    for (int i = 0; i < 2; ++i)
    {
        MlineProfile p;
        ASSERT_EQ(SUCCESS, mdlMline_getLineDef(&p, &chain.d->el, i));
        // The offsets must survive the rewrite of the profiles: -5 for index 0 and 5 for index 1.
        EXPECT_EQ(i ? 5.0 : -5.0, p.offset);
        EXPECT_EQ(12u, p.symb.color);
        EXPECT_EQ(4u, p.symb.weight);
        EXPECT_EQ(3, p.symb.style);
        EXPECT_EQ(all, p.symb.useFlags);
    }
    for (int cap : {MLCAP_ORG, MLCAP_END, MLCAP_MID})
    {
        MlineSymbology s;
        ASSERT_EQ(SUCCESS, mdlMline_getCapDef(&s, &chain.d->el, cap));
        EXPECT_EQ(12u, s.color);
        EXPECT_EQ(all, s.useFlags);
    }
    /* colour alone: the other values and their flags stay */
    Chain other(multiLine());
    ASSERT_EQ(QX_SUCCESS, qxElm_setSymbology(&other.d, nullptr, &colour, nullptr, nullptr, nullptr, nullptr, nullptr));
    MlineProfile p;
    ASSERT_EQ(SUCCESS, mdlMline_getLineDef(&p, &other.d->el, 0));
    // Profile 0 was built with weight 2 and no flags. Writing colour alone keeps the 2 and adds
    // just the colour bit.
    EXPECT_EQ(2u, p.symb.weight);
    EXPECT_EQ(UInt32(MLSYMB_USECOLOR), p.symb.useFlags);
}

TEST(ElmSetSymbology, FillGoesOnAGroupedHolesSolid)
{
    MSElementDescr* holed = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_createShapeWithHoles(&holed, square(0, 0, 100), square(40, 40, 20)));
    Chain chain(holed);
    // Size of the solid before it has a fill, kept to show at the end that removing the fill
    // leaves no bytes behind.
    const UInt32 bare = mdlElement_size(&chain.d->h.firstElem->el);
    int on = 1, off = 0;
    UInt32 fill = 7;
    EXPECT_EQ(QX_SUCCESS, qxElm_setSymbology(&chain.d, nullptr, nullptr, nullptr, nullptr, nullptr, &fill, &on));
    MSElementDescr* solid = chain.d->h.firstElem;
    // The first child is the solid and its next sibling the hole. Fill lands on the solid alone,
    // not on the header or the hole.
    EXPECT_FALSE(mdlElement_isFilled(&chain.d->el));
    EXPECT_EQ(7u, fillColour(&solid->el));
    EXPECT_FALSE(mdlElement_isFilled(&solid->h.next->el));
    EXPECT_EQ(SUCCESS, mdlElement_validate(&solid->el, 0));

    /* a fill colour alone recolours the fill */
    UInt32 again = 9;
    qxElm_setSymbology(&chain.d, nullptr, nullptr, nullptr, nullptr, nullptr, &again, nullptr);
    EXPECT_EQ(9u, fillColour(&chain.d->h.firstElem->el));

    // Switching fill off needs no colour. The solid must shrink back to the size noted in bare.
    qxElm_setSymbology(&chain.d, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &off);
    EXPECT_FALSE(mdlElement_isFilled(&chain.d->h.firstElem->el));
    EXPECT_EQ(bare, mdlElement_size(&chain.d->h.firstElem->el));
}

TEST(ElmSetSymbology, AnElementAloneIsChangedThroughACopy)
{
    Element e;
    DPoint3d pts[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlShape_create(e.get(), nullptr, pts, 5, 0));
    UInt32 before = mdlElement_size(e.get());
    UInt32 colour = 4;
    LevelId level = 66;
    int on = 1;
    // With a null chain the work is done on the element itself. Its size must grow, because the
    // fill is stored as extra data on the element.
    EXPECT_EQ(QX_SUCCESS, qxElm_setSymbology(nullptr, e.get(), &colour, nullptr, nullptr, &level, nullptr, &on));
    EXPECT_EQ(4u, symbOf(e.get()).colour);
    EXPECT_EQ(66u, symbOf(e.get()).level);
    EXPECT_GT(mdlElement_size(e.get()), before);
    /* the fill took the element's colour at the time: none was given */
    EXPECT_EQ(0u, fillColour(e.get()));
    // With neither a chain nor an element there is nothing to do, and that counts as success.
    EXPECT_EQ(QX_SUCCESS, qxElm_setSymbology(nullptr, nullptr, &colour, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST(ElmFill, OnlyClosedElementsTakeFill)
{
    Chain open(line({0, 0, 0}, {1, 0, 0}));
    UInt32 c = 3;
    EXPECT_EQ(MDLERR_BADARG, mdlElmdscr_addFill(&open.d, &c));
    // Recolouring looks for an existing fill, so its status differs from that of adding one to an
    // open element.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlElement_setFillColor(&open.d->el, 3));
    Chain closed(square(0, 0, 1));
    EXPECT_EQ(SUCCESS, mdlElmdscr_addFill(&closed.d, &c));
    // A null colour is accepted here as well. The 8 bytes read below belong to one fill; a second
    // one added beside it would make the total larger.
    EXPECT_EQ(SUCCESS, mdlElmdscr_addFill(&closed.d, nullptr));   /* replaces: one fill only */
    int bytes = 0;
    ASSERT_EQ(SUCCESS, mdlElement_extractAttributes(&bytes, nullptr, &closed.d->el));
    EXPECT_EQ(8, bytes);
}
