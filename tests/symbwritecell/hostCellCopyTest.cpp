// The stand-in's share for cell replacement: transforms, replacing a descriptor in its
// header, copying with a copy context, and fixing a placed cell's component levels.
#include <cmath>
#include "cellWriteFixture.h"
#include "mdlCopyContext.h"
#include "mdlParams.h"
#include "mdlTMatrix.h"
#include "mdlView.h"

namespace hostcellcopy {

using cellwrite::CellWrite;

// The id is put together from three bytes, lowest first: 0x34, 0x12, 0x00 in bytes 12 to 14 give
// 0x1234. Byte 15 is not read, so an id of 2^24 or more would not compare equal to its full value.
LevelId levelOf(const MSElementDescr* d) { return d->el.bytes[12] | d->el.bytes[13] << 8 | d->el.bytes[14] << 16; }

TEST(HostTransforms, InverseAndTransformsAboutAPoint)
{
    RotMatrix r, inv;
    mdlRMatrix_rotate(&r, nullptr, 0.3, -0.2, 1.1);
    ASSERT_TRUE(mdlRMatrix_getInverse(&inv, &r));
    Transform t;
    mdlTMatrix_getIdentity(&t);
    // Rotation, scale, inverse scale and inverse rotation must cancel in exactly this order. The
    // factors pair up as 2 * 0.5, 3 * 1/3 and 4 * 0.25; they differ per axis, so an undo step
    // applied on the wrong side would leave a skewed matrix.
    mdlTMatrix_rotateByRMatrix(&t, &t, &r);
    mdlTMatrix_scale(&t, &t, 2, 3, 4);
    mdlTMatrix_scale(&t, &t, 0.5, 1.0 / 3, 0.25);
    mdlTMatrix_rotateByRMatrix(&t, &t, &inv);
    // With the matrix back at identity, a transform about (5, 6, 7) must leave (1, 2, 3) where it
    // is. An origin taken as a plain shift would give (6, 8, 10).
    DPoint3d o{5, 6, 7}, p{1, 2, 3};
    mdlTMatrix_setOrigin(&t, &o);
    mdlTMatrix_transformPoint(&p, &t);
    EXPECT_NEAR(1, p.x, 1e-9);
    EXPECT_NEAR(2, p.y, 1e-9);
    EXPECT_NEAR(3, p.z, 1e-9);

    mdlTMatrix_getIdentity(&t);
    mdlTMatrix_scale(&t, &t, 2, 2, 2);
    mdlTMatrix_setOrigin(&t, &o);
    // One unit from the origin point in x, scaled by 2: 5 + (6 - 5) * 2 = 7. Scaling first and
    // shifting afterwards would give 17.
    DPoint3d q{6, 6, 7};
    mdlTMatrix_transformPoint(&q, &t);
    EXPECT_NEAR(7, q.x, 1e-9) << "scaled about the origin point";

    // An all-zero matrix has no inverse. The 1.0 in the first entry shows that the failing call
    // still writes its output instead of leaving the earlier inverse there.
    RotMatrix singular{};
    EXPECT_FALSE(mdlRMatrix_getInverse(&inv, &singular));
    EXPECT_EQ(1.0, inv.form3d[0][0]);
}

TEST_F(CellWrite, ReplaceDscrTakesTheOldPlaceWhateverTheSize)
{
    MSElementDescr* cell = build(L"TITLE");
    ASSERT_NE(nullptr, cell);
    // The second component has a neighbour on both sides, so the replacement has to mend links in
    // both directions as well as the link to the header.
    MSElementDescr* second = cell->h.firstElem->h.next;
    MSElement el;
    textElement(&el, {L"a much longer text than the field's", {}});
    MSElementDescr* bigger = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&bigger, nullptr, &el));
    // The call moves the caller's pointer on to the replacement. From here on bigger hangs in the
    // cell and goes with it in the freeAll below, so it is not freed on its own.
    ASSERT_EQ(SUCCESS, mdlElmdscr_replaceDscr(&second, bigger));
    EXPECT_EQ(bigger, second);
    EXPECT_EQ(bigger, cell->h.firstElem->h.next);
    EXPECT_EQ(cell, bigger->h.myHeader);
    EXPECT_TRUE(qxElm_getComplexFlag(&bigger->el));
    ASSERT_NE(nullptr, bigger->h.next);
    EXPECT_EQ(bigger, bigger->h.next->h.previous);
    EXPECT_EQ(MDLERR_BADARG, mdlElmdscr_replaceDscr(&second, nullptr));
    mdlElmdscr_freeAll(&cell);
}

TEST_F(CellWrite, CopyContextMapsLevelsByNameAndMakesNewGraphicGroups)
{
    DgnFileP lib = qxCell_getLibraryObject((cells / "lib.cel").wstring().c_str());
    ASSERT_NE(nullptr, lib);
    ModelId id = 0;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_findModelIDByName(lib, &id, L"DOOR"));
    DgnModelRefP source = nullptr;
    ASSERT_EQ(SUCCESS, mdlModelRef_createWorking(&source, lib, id, false, false));
    MSElementDescr* cell = nullptr;
    DPoint3d origin{0, 0, 0}, scale{1, 1, 1};
    ASSERT_EQ(SUCCESS, mdlCell_getElmDscr(&cell, nullptr, &origin, &scale, false, nullptr, nullptr, 7, 0, L"DOOR",
                                          nullptr));
    // All components share one old group, so the copy can show that a single new group is made for
    // them and not one per component.
    for (MSElementDescr* c = cell->h.firstElem; c; c = c->h.next)
        c->el.bytes[32] = 7;   /* graphic group 7 */
    // Read before the copy, because the new group is expected to be the next number after this
    // one.
    UInt32 before = mdlParams_getActiveGraphicGroup();
    CopyContextP context = nullptr;
    ASSERT_EQ(SUCCESS, mdlCopyContext_create(&context));
    EXPECT_EQ(MDLERR_BADARG, mdlCopyContext_setLevelHandling(context, 3));
    ASSERT_EQ(SUCCESS, mdlCopyContext_setLevelHandling(context, COPYCONTEXT_LEVEL_ByName));
    mdlCopyContext_setNewGraphicGroups(context, true);
    mdlCopyContext_setWriteElements(context, false);
    ASSERT_EQ(SUCCESS, mdlElmdscr_copy(&cell, source, model, context));
    // The level is looked up by name in the drawing, as its id there need not be the one it has in
    // the library.
    LevelId libA = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_getIdFromName(&libA, model, LEVEL_NULL_ID, L"LibA")) << "copied into the drawing";
    EXPECT_EQ(libA, levelOf(cell->h.firstElem));
    UInt32 group = cell->h.firstElem->el.bytes[32] | cell->h.firstElem->el.bytes[33] << 8;
    EXPECT_NE(7u, group);
    EXPECT_EQ(before + 1, group) << "one new group for the one old group";
    EXPECT_EQ(model, cell->h.dgnModelRef);
    mdlCopyContext_free(&context);
    EXPECT_EQ(nullptr, context);
    // The working model is given back only after the copy has been made from it.
    mdlModelRef_freeWorking(source);
    mdlElmdscr_freeAll(&cell);
}

TEST_F(CellWrite, FixLevelsAbsoluteRelativeAndMissing)
{
    /* a cell whose components lie on codes 20 (Doors) and 21 (Walls) */
    MSElementDescr* cell = build(L"TITLE");
    ASSERT_NE(nullptr, cell);
    MSElementDescr* a = cell->h.firstElem;
    MSElementDescr* b = a->h.next;
    // Writes the id lowest byte first, the order in which levelOf reads it.
    auto put = [](MSElementDescr* d, LevelId id) {
        for (int i = 0; i < 4; ++i)
            d->el.bytes[12 + i] = UInt8(id >> (8 * i));
    };
    LevelId high = 0, next = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"High", 40, &high));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"High2", 41, &next));
    // Doors is used twice, so two components on one level must also end up on one level.
    put(a, doors), put(b, walls), put(b->h.next, doors);
    // With true the codes keep their distances: 20 goes to 40, and 21 goes to 40 + (21 - 20) = 41.
    EXPECT_EQ(SUCCESS, mdlCell_fixLevels(cell, model, high, true, nullptr));
    EXPECT_EQ(high, levelOf(a)) << "code 20 re-based at 40";
    EXPECT_EQ(next, levelOf(b)) << "code 21 one above it";
    EXPECT_EQ(high, levelOf(b->h.next));
    // The components are now on 40 and 41. Based at 41, the second would need 42, and the whole
    // call is refused before the first component is moved.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlCell_fixLevels(cell, model, next, true, nullptr)) << "code 42 is missing";
    EXPECT_EQ(high, levelOf(a)) << "nothing changed";
    // With false the distances are dropped and the components go to the given level itself.
    EXPECT_EQ(SUCCESS, mdlCell_fixLevels(cell, model, walls, false, nullptr));
    EXPECT_EQ(walls, levelOf(a));
    EXPECT_EQ(walls, levelOf(b));
    EXPECT_EQ(MDLERR_NOTFOUND, mdlCell_fixLevels(cell, model, 999, false, nullptr));
    mdlElmdscr_freeAll(&cell);
}

} // namespace hostcellcopy
