// Header bits and predicates, record sizes, levels and level masks, symbology and times.
#include <cstring>
#include <vector>
#include "elmFixture.h"
#include "mdlSolid.h"
#include "qxLevel.h"

using namespace elmtest;

namespace {

// Checks what can be read from or written to element headers and descriptors in memory, without
// adding the elements to the drawing. The tests build lines, bare records and small cells with the
// fixture helpers, set single bits or fields by hand, and compare the answers of the qxElm
// functions with tables of expected values. The model serves mainly to turn level ids into level
// codes. Many cases use values that differ for every candidate, so that a wrong choice shows in
// the result.
class ElmHeader : public dgntest::DgnFixture
{
};

TEST_F(ElmHeader, Predicates)
{
    auto line = lineAt(0);
    auto shape = recordOf(SHAPE_ELM), ellipse = recordOf(ELLIPSE_ELM), complexShape = recordOf(CMPLX_SHAPE_ELM);
    auto openCurve = recordOf(BSPLINE_CURVE_ELM), closedCurve = recordOf(BSPLINE_CURVE_ELM);
    // The low byte of the word comes first in memory, so bit 0 of byte 109 is bit 8 of the word at
    // 108. This one bit is all that separates the closed curve from the open one.
    closedCurve->bytes[109] |= 0x1;                      // bit 8 of the word at 108
    auto group = recordOf(GROUP_DATA_ELM), sharedDef = recordOf(SHAREDCELL_DEF_ELM);
    auto hidden = lineAt(0);
    // Only the graphic bit is taken away, so the line stays open but stops being visible.
    hidden->ehdr.flags &= UInt16(~ELMHDR_GRAPHIC);
    struct Case { const MSElement* el; bool open, visible; };
    // Open and visible are independent answers: a shape is closed and visible, a group is open and
    // not visible. A null element counts as both open and visible, so callers get true for it.
    const Case cases[] = {
        {nullptr, true, true},           {line.get(), true, true},          {shape.get(), false, true},
        {ellipse.get(), false, true},    {complexShape.get(), false, true}, {openCurve.get(), true, true},
        {closedCurve.get(), false, true}, {group.get(), true, false},       {sharedDef.get(), true, false},
        {hidden.get(), true, false},
    };
    for (const Case& c : cases)
    {
        // Shown when a case fails; -1 stands for the null element, which has no type to read.
        int type = c.el ? mdlElement_getType(c.el) : -1;
        EXPECT_EQ(c.open, qxElm_isOpen(c.el)) << type;
        EXPECT_EQ(c.visible, qxElm_isVisible(c.el)) << type;
    }

    // droppable: (dimensions, text) asked for
    auto text = recordOf(TEXT_ELM), node = recordOf(TEXT_NODE_ELM), dim = recordOf(DIMENSION_ELM);
    auto shared = recordOf(SHARED_CELL_ELM);
    Chain cell(cellOf({line.get()})), plain(single(line.get())), textD(single(text.get())), nodeD(single(node.get())),
        dimD(single(dim.get())), sharedD(single(shared.get()));
    struct Drop { const MSElementDescr* d; bool none, dims, texts; };
    // Cells and shared cells can be dropped whatever is asked for. A dimension needs the first
    // switch, text and text nodes need the second, and a plain line or null is never droppable.
    const Drop drops[] = {
        {cell.d, true, true, true},     {sharedD.d, true, true, true}, {dimD.d, false, true, false},
        {textD.d, false, false, true},  {nodeD.d, false, false, true}, {plain.d, false, false, false},
        {nullptr, false, false, false},
    };
    for (const Drop& c : drops)
    {
        int type = c.d ? mdlElement_getType(&c.d->el) : -1;
        EXPECT_EQ(c.none, qxElm_isDroppable(c.d, false, false)) << type;
        EXPECT_EQ(c.dims, qxElm_isDroppable(c.d, true, false)) << type;
        EXPECT_EQ(c.texts, qxElm_isDroppable(c.d, false, true)) << type;
    }
}

TEST_F(ElmHeader, HeaderBits)
{
    auto line = lineAt(0, LEVEL_DEFAULT_LEVEL_ID, 77);
    Chain cell(cellOf({line.get()}));
    Chain nested(cellOf({}));
    mdlElmdscr_appendDscr(cell.d, nested.d);
    // The empty cell now belongs to the outer cell's chain, so nested lets go of it and only one
    // Chain is left holding it.
    nested.d = nullptr;
    mdlElmdscr_validate(cell.d, model3d);
    MSElementDescr* comp = cell.d->h.firstElem;
    // The second component, after the line: the empty cell appended above. Being both a header and
    // a component, it is the one element here that counts as a complex header; the outer cell and
    // the line each lack one half.
    MSElementDescr* inner = comp->h.next;
    EXPECT_TRUE(qxElm_isComplexComponent(comp));
    EXPECT_TRUE(qxElm_getComplexFlagFromElmHdr(&comp->el.ehdr));
    EXPECT_FALSE(qxElm_isComplexComponent(cell.d));
    // a header inside another header
    EXPECT_TRUE(qxElm_isComplexHeader(inner));
    EXPECT_FALSE(qxElm_isComplexHeader(cell.d));
    EXPECT_FALSE(qxElm_isComplexHeader(comp));
    qxElm_clearComplexFlag(&comp->el);
    EXPECT_FALSE(qxElm_getComplexFlag(&comp->el));

    EXPECT_TRUE(qxElm_is3D(line.get(), model3d));
    // Works on a copy, because the original line is still needed as an element that is 3D and not
    // deleted.
    auto flat = std::make_unique<MSElement>(*line);
    flat->hdr.dhdr.props &= UInt16(~ELMPROP_3D);
    EXPECT_FALSE(qxElm_is3D(flat.get(), model3d));
    EXPECT_FALSE(qxElm_isDeleted(line.get()));
    flat->ehdr.flags |= ELMHDR_DELETED;
    EXPECT_TRUE(qxElm_isDeleted(flat.get()));

    UInt64 id = 0;
    EXPECT_EQ(QX_SUCCESS, qxElm_getUniqueID(line.get(), &id));
    EXPECT_EQ(77u, id);
    EXPECT_EQ(QX_ERROR, qxElm_getUniqueID(nullptr, &id));
    id = 0;
    EXPECT_TRUE(qxElm_isTagged(&id, line.get()));
    EXPECT_EQ(77u, id);
    // Null is answered with true as well, so the result alone does not tell a caller that there
    // was an element.
    EXPECT_TRUE(qxElm_isTagged(&id, nullptr));

    auto unnamed = std::make_unique<MSElement>();
    mdlCell_create(unnamed.get(), L"", nullptr, false);
    // An orphan cell is one with an empty name. The cell named DOOR is not one, and neither is a
    // line, which is no cell at all.
    EXPECT_TRUE(qxElm_isOrphanCell(unnamed.get()));
    EXPECT_FALSE(qxElm_isOrphanCell(&cell.d->el));
    EXPECT_FALSE(qxElm_isOrphanCell(line.get()));
}

TEST_F(ElmHeader, MemorySizeByType)
{
    // The larger size is expected when the second argument is true, the smaller when it is false.
    // For type 12 both are 112, so the switch makes no difference there.
    struct Case { int type; UInt32 larger, smaller; };
    for (Case c : {Case{2, 256, 192}, Case{17, 208, 176}, Case{12, 112, 112}})
    {
        auto el = recordOf(c.type);
        EXPECT_EQ(c.larger, qxElm_getMemorySize(el.get(), true)) << c.type;
        EXPECT_EQ(c.smaller, qxElm_getMemorySize(el.get(), false)) << c.type;
    }
    auto group = recordOf(GROUP_DATA_ELM);
    // For this type the expected value is the element's own size rather than a fixed number.
    EXPECT_EQ(mdlElement_size(group.get()), qxElm_getMemorySize(group.get(), true));
}

/* A cell's lowest level code whatever the order of its components' levels: repeated, taking
   turns, or a level the model does not have (no code) before, between or after the others. */
TEST_F(ElmHeader, LowestLevelCodeOverComponentsInAnyOrder)
{
    LevelId walls = 0, doors = 0;
    // Walls is created first but has the higher code, 30 against 20. The lowest code therefore
    // belongs to the level that was created last.
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Walls", 30, &walls));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Doors", 20, &doors));
    const LevelId none = 999999;   // no level of the model
    struct Case
    {
        std::vector<LevelId> levels;
        int                  code;
    };
    // An id without a code is passed over and does not count as lowest: none, walls, none gives
    // 30. Only when no component has a code is the answer -1. The repeats and alternations make
    // sure that a level seen before, or one following a gap, does not upset the minimum.
    const Case cases[] = {
        {{doors, doors, walls, walls, doors}, 20}, {{walls, walls, doors}, 20}, {{walls, doors, walls}, 20},
        {{none, walls, none}, 30},                 {{walls, none}, 30},         {{none, none}, -1},
        {{none, doors, walls}, 20},                {{doors, none, doors}, 20},
    };
    for (const Case& c : cases)
    {
        // Owns the lines while parts holds bare pointers to them. It has to live at least until
        // cellOf has copied the elements into the cell.
        std::vector<std::unique_ptr<MSElement>> lines;
        std::vector<const MSElement*>           parts;
        for (LevelId level : c.levels)
        {
            lines.push_back(lineAt(0, level));
            parts.push_back(lines.back().get());
        }
        Chain cell(cellOf(parts));
        // Spells out the order of levels so that a failing case can be recognised in the output.
        std::string what;
        for (LevelId level : c.levels)
            what += (level == walls ? "walls " : level == doors ? "doors " : "none ");
        EXPECT_EQ(c.code, qxElm_getLowestLevelCode(cell.d, model3d)) << what;
    }
}

TEST_F(ElmHeader, LowestLevels)
{
    LevelId walls = 0, doors = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Walls", 30, &walls));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Doors", 20, &doors));
    // The ids rise while the codes fall: Walls has the lower id, Doors the lower code of 20.
    // Without this the tests below could not tell a comparison of ids from one of codes.
    ASSERT_LT(walls, doors);
    auto pole = recordOf(BSPLINE_POLE_ELM), knot = recordOf(BSPLINE_KNOT_ELM);
    auto onWalls = lineAt(0, walls), onDoors = lineAt(0, doors);

    // a cell of poles and knots only, last in its chain: nothing follows it
    Chain bspline(cellOf({pole.get(), knot.get()}));
    // Poles and knots are skipped, so this cell offers no level at all and the search runs on to
    // the next element of the chain. With none there it must end with -1.
    EXPECT_EQ(-1, qxElm_getLowestLevel(bspline.d, model3d));
    EXPECT_EQ(-1, qxElm_getLowestLevelCode(bspline.d, model3d));
    // ... and with an element after it, that one gives the level
    bspline.append(single(onDoors.get()));
    EXPECT_EQ(int(doors), qxElm_getLowestLevel(bspline.d, model3d));

    // the cell's own level is not looked at; codes are compared as codes
    Chain cell(cellOf({onDoors.get(), onWalls.get()}));
    cell.d->el.ehdr.level = LEVEL_DEFAULT_LEVEL_ID;
    // A line on the default level, whose code is 0, follows the cell. The results stay at Walls
    // and 20, so once the cell's components have given a level, the element after it is not
    // counted.
    cell.append(single(lineAt(0, LEVEL_DEFAULT_LEVEL_ID).get()));
    EXPECT_EQ(int(walls), qxElm_getLowestLevel(cell.d, model3d));
    EXPECT_EQ(20, qxElm_getLowestLevelCode(cell.d, model3d));
    EXPECT_EQ(-1, qxElm_getLowestLevel(nullptr, model3d));

    // used levels by code over the whole chain, poles and knots left out
    BitMask* mask = nullptr;
    ASSERT_EQ(SUCCESS, mdlBitMask_create(&mask, false));
    Chain used(cellOf({pole.get(), onWalls.get()}));
    // Here the header's own level does count, unlike in the search for the lowest one: Doors sets
    // bit 20 and the line on Walls sets bit 30.
    used.d->el.ehdr.level = doors;
    EXPECT_EQ(0, qxElmdscr_getUsedLevels(mask, used.d, model3d));
    EXPECT_TRUE(mdlBitMask_testBit(mask, 30));
    EXPECT_TRUE(mdlBitMask_testBit(mask, 20));
    EXPECT_FALSE(mdlBitMask_testBit(mask, 0));   // the poles' default level
    EXPECT_EQ(QX_ERROR, qxElmdscr_getUsedLevels(nullptr, used.d, model3d));
    mdlBitMask_free(&mask);
}

TEST_F(ElmHeader, LevelMaskOperations)
{
    BitMask* mask = nullptr;
    ASSERT_EQ(SUCCESS, mdlBitMask_create(&mask, false));
    struct Step { unsigned bit; int op; int result; };
    // The steps share one mask, so their order matters. As the results show, 3 sets a bit, 4
    // clears it, 5 flips it and 6 tests it. For the whole mask, 1 sets everything, 2 clears
    // everything, 7 inverts and 8 asks whether anything is set. A test that finds nothing answers
    // QX_ERROR. Bit 7, for example, is flipped on, found, flipped off and not found, and the
    // inversion then turns it and bit 40 on.
    const Step steps[] = {
        {0, 8, QX_ERROR},      // nothing set
        {40, 3, 0},            // set grows the mask
        {40, 6, 0},   {39, 6, QX_ERROR}, {0, 8, 0},
        {40, 4, 0},   {40, 6, QX_ERROR},
        {7, 5, 0},    {7, 6, 0},  {7, 5, 0}, {7, 6, QX_ERROR},
        {0, 7, 0},    {7, 6, 0},  {40, 6, 0},   // invert all
        {0, 2, 0},    {0, 8, QX_ERROR},
        {0, 1, SUCCESS}, {12, 6, 0},
    };
    for (const Step& s : steps)
        EXPECT_EQ(s.result, qxElm_setLevelMask(s.bit, mask, s.op)) << s.bit << " op " << s.op;
    EXPECT_GE(mdlBitMask_getNumValidBits(mask), 40u);
    EXPECT_EQ(QX_ERROR, qxElm_setLevelMask(1, nullptr, 3));
    mdlBitMask_free(&mask);
}

TEST_F(ElmHeader, SymbologyOfSolidsComesFromTheirFirstDrawnPart)
{
    auto body = recordOf(SOLID_ELM);
    // The body is invisible and must be passed over, as must the pole after it. The colours are 9
    // for the body, 8 for the pole, 5 for the face and 1 for the cell, so the colour returned
    // names the part it came from.
    body->hdr.dhdr.props |= ELMPROP_INVISIBLE;
    body->hdr.dhdr.color = 9;
    auto pole = recordOf(BSPLINE_POLE_ELM);
    pole->hdr.dhdr.color = 8;
    auto face = lineAt(0);
    UInt32 colour = 5, weight = 3;
    Int32 style = 2;
    mdlElement_setSymbology(face.get(), &colour, &weight, &style);
    Chain solid(cellOf({body.get(), pole.get(), face.get()}));
    UInt32 cellColour = 1;
    mdlElement_setSymbology(&solid.d->el, &cellColour, nullptr, nullptr);
    // Stops the test if the cell is not taken for a solid, since the checks below would then be
    // about an ordinary cell.
    ASSERT_TRUE(mdlSolid_isSolidElement(solid.d, model3d));

    UInt32 c = 0, w = 0;
    Int32 s = 0;
    EXPECT_EQ(0, qxElmdscr_getSymbology(&c, &w, &s, solid.d, model3d, 0));
    EXPECT_EQ(5u, c);
    EXPECT_EQ(3u, w);
    EXPECT_EQ(2, s);

    // any other cell gives its own
    Chain cell(cellOf({face.get()}));
    // The same face in a cell without a solid body: now the header's colour 1 is returned and the
    // face's 5 is ignored.
    mdlElement_setSymbology(&cell.d->el, &cellColour, nullptr, nullptr);
    EXPECT_EQ(0, qxElmdscr_getSymbology(&c, &w, &s, cell.d, model3d, 0));
    EXPECT_EQ(1u, c);
    // A null descriptor also returns 0, so success does not mean that the values were filled in.
    EXPECT_EQ(0, qxElmdscr_getSymbology(&c, &w, &s, nullptr, model3d, 0));

    EXPECT_TRUE(qxElm_isSolidElement(solid.d, model3d));
    // Without a model the same descriptor is not recognised as a solid.
    EXPECT_FALSE(qxElm_isSolidElement(solid.d, nullptr));
    EXPECT_FALSE(qxElm_isSmartSheetElement(solid.d, model3d));
}

TEST_F(ElmHeader, PropertiesTakeTheHostsBooleans)
{
    // The temporary line lives until the end of this statement, long enough for cellOf to copy it.
    Chain cell(cellOf({lineAt(0).get()}));
    LevelId level = 70;
    // Any non-zero number has to count as true, hence 5 and not 1. The 0 asks for the property to
    // be switched off.
    int locked = 5, viewIndependent = 0;
    EXPECT_EQ(SUCCESS, qxElmdscr_setProperties(cell.d, &level, nullptr, nullptr, &locked, nullptr, nullptr,
                                               &viewIndependent, nullptr));
    // The properties must reach the component as well as the header.
    for (MSElementDescr* d : {cell.d, cell.d->h.firstElem})
    {
        EXPECT_EQ(70u, d->el.ehdr.level);
        EXPECT_TRUE(d->el.ehdr.flags & ELMHDR_LOCKED);
        EXPECT_FALSE(d->el.hdr.dhdr.props & ELMPROP_VIEWINDEPENDENT);
    }
}

TEST_F(ElmHeader, LastModifiedTimes)
{
    auto a = lineAt(0), b = lineAt(1), after = lineAt(2);
    a->ehdr.lastModified = 500;
    b->ehdr.lastModified = 700;
    after->ehdr.lastModified = 900;
    Chain chain(cellOf({a.get(), b.get()}));
    // Later than both components, so the 700 below can only come from the components and not from
    // the latest time overall.
    chain.d->el.ehdr.lastModified = 800;
    EXPECT_EQ(700, qxElmdscr_getLastModifiedTime(chain.d));   // the header's own time is not used
    chain.append(single(after.get()));
    // This call goes along the whole chain and finds the 900 of the line after the cell. The other
    // one stays with the descriptor it is given, and for a simple element that is the element's
    // own time.
    EXPECT_EQ(900, qxElm_getLastModified(chain.d, model3d));
    EXPECT_EQ(900, qxElmdscr_getLastModifiedTime(chain.d->h.next));
    EXPECT_EQ(0, qxElmdscr_getLastModifiedTime(nullptr));
    EXPECT_EQ(0, qxElm_getLastModified(nullptr, model3d));

    // The time passed in is a running maximum: 500 leaves the 600 alone, 700 replaces it. It can
    // thus be carried from element to element, but needs a starting value.
    double time = 600;
    EXPECT_EQ(0, qxElm_getModifiedFromElm(a.get(), &time));
    EXPECT_EQ(600, time);
    EXPECT_EQ(0, qxElm_getModifiedFromElm(b.get(), &time));
    EXPECT_EQ(700, time);
}

} // namespace
