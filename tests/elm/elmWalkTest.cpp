// Walking descriptors, finding components in them and counting them.
#include <cstring>
#include <string>
#include <vector>
#include "elmFixture.h"

using namespace elmtest;

namespace {

/* ids: cell 10 over lines 11, 12, 13; then the line 20 (id 12 again when a test asks) */
class ElmWalk : public dgntest::DgnFixture
{
protected:
    Chain chain;       // cell (3 lines), line
    Chain cellLast;    // line, cell (3 lines)

    void SetUp() override
    {
        DgnFixture::SetUp();
        chain.d = makeCell();
        chain.append(single(lineAt(9, LEVEL_DEFAULT_LEVEL_ID, 20).get()));
        cellLast.d = single(lineAt(9, LEVEL_DEFAULT_LEVEL_ID, 30).get());
        cellLast.append(makeCell());
    }
    static MSElementDescr* makeCell()
    {
        auto a = lineAt(1, LEVEL_DEFAULT_LEVEL_ID, 11), b = lineAt(2, LEVEL_DEFAULT_LEVEL_ID, 12),
             c = lineAt(3, LEVEL_DEFAULT_LEVEL_ID, 13);
        return cellOf({a.get(), b.get(), c.get()}, 10);
    }

    // Shared between a test and its callback: the test fills answers before the walk, and the
    // callback logs ids in seen and returns the scripted answers, so one table row can steer the
    // walk and check its path.
    struct Visit
    {
        std::vector<ElementId> seen;
        std::vector<int>       answers;   // answer i for call i, 0 past the end
        // The callback must push the id first, because the length of seen is the call number: on
        // the third call seen holds 3 ids and answers[2] is returned. Answers may be shorter than
        // the walk, the rest count as 0.
        int next()
        {
            size_t i = seen.size() - 1;
            return i < answers.size() ? answers[i] : 0;
        }
    };
    // The user pointer has to be a Visit. The element passed must be the one embedded in the
    // descriptor passed with it, not a copy.
    static int record(MSElement* el, void* user, DgnModelRefP, MSElementDescr* dscr)
    {
        EXPECT_EQ(&dscr->el, el);
        auto* v = static_cast<Visit*>(user);
        v->seen.push_back(mdlElement_getID(el));
        return v->next();
    }
    // The arguments are taken in the order the tests pass them after the callback, Visit* and then
    // MSElementDescr**; a change here needs the same change in each call. As this runs once per
    // visited element, the walk has to supply the list from its start every time.
    static int recordVA(MSElementDescr* dscr, DgnModelRefP, MSElementDescr* first, va_list args)
    {
        auto* v = va_arg(args, Visit*);
        auto** top = va_arg(args, MSElementDescr**);
        *top = first;
        v->seen.push_back(mdlElement_getID(&dscr->el));
        return v->next();
    }
};

TEST_F(ElmWalk, WalkResultsAndOrder)
{
    struct Case { bool cellLast; std::vector<int> answers; std::vector<ElementId> seen; int result; };
    const Case cases[] = {
        {false, {}, {10, 11, 12, 13, 20}, 0},
        {false, {1}, {10, 20}, 0},                         // 1 skips the header's components
        {true, {0, 1}, {30, 10}, 1},                       // ... and stays the result on the last one
        {false, {0, 0, 32768}, {10, 11, 12}, 32768},      // a component's error stops everything
        {false, {0, 1}, {10, 11}, 1},                      // a component's 1 is no skip: it stops
        {false, {7}, {10}, 7},
    };
    for (const Case& c : cases)
    {
        Visit v;
        v.answers = c.answers;
        MSElementDescr** walked = c.cellLast ? &cellLast.d : &chain.d;
        EXPECT_EQ(c.result, qxElm_modifyElementDescr(walked, model3d, 0, record, &v));
        EXPECT_EQ(c.seen, v.seen);
    }
    Visit v;
    // A chain pointer that holds null is an error, unlike a walk that visits everything and
    // returns 0.
    MSElementDescr* empty = nullptr;
    EXPECT_EQ(QX_ERROR, qxElm_modifyElementDescr(&empty, model3d, 0, record, &v));
    EXPECT_EQ(QX_ERROR, qxElm_modifyElementDescr(&chain.d, model3d, 0, nullptr, &v));
}

TEST_F(ElmWalk, ArgumentListWalkPassesHeadersOnlyWhenAsked)
{
    struct Case { int visitHeaders; std::vector<int> answers; std::vector<ElementId> seen; int result; };
    const Case cases[] = {
        {0, {}, {11, 12, 13, 20}, 0},
        {1, {}, {10, 11, 12, 13, 20}, 0},
        {1, {1}, {10, 20}, 0},
        {0, {5}, {11, 20}, 0},                 // a component's result ends only its own level
        {0, {0, 32768}, {11, 12}, 32768},     // ... unless it is the error
        {0, {0, 0, 0, 4}, {11, 12, 13, 20}, 4},
    };
    for (const Case& c : cases)
    {
        Visit v;
        v.answers = c.answers;
        MSElementDescr* top = nullptr;
        EXPECT_EQ(c.result, qxElm_modifyElementDescrV(&chain.d, model3d, c.visitHeaders, recordVA, &v, &top));
        EXPECT_EQ(c.seen, v.seen);
        EXPECT_EQ(chain.d, top);   // every call sees the chain's first descriptor
    }
}

TEST_F(ElmWalk, EmptyNestedHeaderEndsOnlyItsOwnBranch)
{
    // a cell 10 over [line 11, empty header 50, line 13], for an empty text node and an empty cell
    auto node = std::make_unique<MSElement>();
    DPoint3d origin{0, 0, 0};
    ASSERT_EQ(SUCCESS, mdlTextNode_create(node.get(), nullptr, &origin, nullptr, 0, 1.0));
    mdlElement_setID(node.get(), 50);
    struct Case { const char* nested; MSElementDescr* (*make)(const MSElement* node); };
    // The lambdas capture nothing, so that they convert to the plain function pointer in Case;
    // this is why the text node is handed in as an argument.
    const Case cases[] = {
        {"text node", [](const MSElement* n) { return single(n); }},
        {"cell", [](const MSElement*) { return cellOf({}, 50); }},
    };
    for (const Case& c : cases)
    {
        auto a = lineAt(1, LEVEL_DEFAULT_LEVEL_ID, 11), b = lineAt(3, LEVEL_DEFAULT_LEVEL_ID, 13);
        Chain cell(cellOf({a.get()}, 10));
        MSElementDescr* empty = c.make(node.get());
        // Without the header flag the nested element would be walked as a plain component, and the
        // case would no longer test an empty branch.
        ASSERT_TRUE(empty && empty->h.isHeader) << c.nested;
        ASSERT_EQ(SUCCESS, mdlElmdscr_appendDscr(cell.d, empty));
        ASSERT_EQ(SUCCESS, mdlElmdscr_appendElement(cell.d, b.get()));

        Visit v;
        EXPECT_EQ(0, qxElm_modifyElementDescr(&cell.d, model3d, 0, record, &v)) << c.nested;
        EXPECT_EQ((std::vector<ElementId>{10, 11, 50, 13}), v.seen) << c.nested;
        for (int visitHeaders : {0, 1})
        {
            Visit va;
            MSElementDescr* top = nullptr;
            EXPECT_EQ(0, qxElm_modifyElementDescrV(&cell.d, model3d, visitHeaders, recordVA, &va, &top)) << c.nested;
            const std::vector<ElementId> all{10, 11, 50, 13}, components{11, 13};
            // Without headers both 10 and 50 are left out, so the empty branch produces no call at
            // all.
            EXPECT_EQ(visitHeaders ? all : components, va.seen) << c.nested << " visitHeaders " << visitHeaders;
        }
    }
}

TEST_F(ElmWalk, FindingInADescriptor)
{
    // the trailing line takes the id of the cell's second line: the component comes first
    mdlElement_setID(&chain.d->h.next->el, 12);
    MSElementDescr* second = chain.d->h.firstElem->h.next;
    // The search goes down into a cell before moving on along the chain: 10, 11, then the
    // component 12, ahead of the trailing line with the same id. This call returns the descriptor,
    // the next one the element inside it.
    EXPECT_EQ(second, qxElm_findByIDInElmDescr(chain.d, 12));
    EXPECT_EQ(&second->el, qxElm_findFromUniqueId(chain.d, model3d, 12));
    EXPECT_EQ(chain.d, qxElm_findByIDInElmDescr(chain.d, 10));
    EXPECT_EQ(nullptr, qxElm_findByIDInElmDescr(chain.d, 99));
    EXPECT_EQ(nullptr, qxElm_findFromUniqueId(nullptr, model3d, 12));

    // This lookup goes by the element's address and not by its id or content.
    EXPECT_EQ(second, qxElm_findDescrFromElm(chain.d, &second->el));
    auto copy = std::make_unique<MSElement>();
    std::memcpy(copy.get(), &second->el, mdlElement_size(&second->el));
    EXPECT_EQ(nullptr, qxElm_findDescrFromElm(chain.d, copy.get()));   // the same bytes elsewhere are not it
}

TEST_F(ElmWalk, TypeFromAListInsideAComplexElement)
{
    // The pole comes first so that finding the line means passing a component of another type.
    auto pole = recordOf(BSPLINE_POLE_ELM, LEVEL_DEFAULT_LEVEL_ID, 41);
    auto line = lineAt(1, LEVEL_DEFAULT_LEVEL_ID, 42);
    Chain cell(cellOf({pole.get(), line.get()}, 40));
    const int lines[] = {LINE_ELM}, cells[] = {CELL_HEADER_ELM}, texts[] = {TEXT_ELM};
    EXPECT_EQ(&cell.d->h.firstElem->h.next->el, qxElm_findTypeFromArrayInComplex(cell.d, model3d, lines, 1));
    // The header is tested itself, not just its components.
    EXPECT_EQ(&cell.d->el, qxElm_findTypeFromArrayInComplex(cell.d, model3d, cells, 1));
    EXPECT_EQ(nullptr, qxElm_findTypeFromArrayInComplex(cell.d, model3d, texts, 1));
    EXPECT_EQ(nullptr, qxElm_findTypeFromArrayInComplex(cell.d, model3d, lines, 0));

    // a simple element answers for itself only, not for what follows it
    Chain simple(single(lineAt(5).get()));
    simple.append(single(pole.get()));
    const int poles[] = {BSPLINE_POLE_ELM};
    EXPECT_EQ(&simple.d->el, qxElm_findTypeFromArrayInComplex(simple.d, model3d, lines, 1));
    EXPECT_EQ(nullptr, qxElm_findTypeFromArrayInComplex(simple.d, model3d, poles, 1));
}

TEST_F(ElmWalk, BuildingChains)
{
    Chain built;
    EXPECT_EQ(QX_ERROR, qxElm_addElementToElmDescr(nullptr, lineAt(0).get()));
    // The failed calls leave the chain as it was, as the ids collected at the end show.
    EXPECT_EQ(QX_ERROR, qxElm_addElementToElmDescr(&built.d, nullptr));
    EXPECT_EQ(SUCCESS, qxElm_addElementToElmDescr(&built.d, lineAt(0, LEVEL_DEFAULT_LEVEL_ID, 1).get()));
    EXPECT_EQ(SUCCESS, qxElm_addElementToElmDescr(&built.d, lineAt(0, LEVEL_DEFAULT_LEVEL_ID, 2).get()));
    EXPECT_EQ(QX_SUCCESS, qxElm_addElmDescrToElmDescr(&built.d, makeCell()));
    EXPECT_EQ(QX_ERROR, qxElm_addElmDescrToElmDescr(&built.d, nullptr));
    std::vector<ElementId> ids;
    // Follows the top level only, so the appended cell counts once, as 10, and its three lines do
    // not appear.
    for (MSElementDescr* d = built.d; d; d = d->h.next)
        ids.push_back(mdlElement_getID(&d->el));
    EXPECT_EQ((std::vector<ElementId>{1, 2, 10}), ids);
}

TEST_F(ElmWalk, CountsAndSizes)
{
    EXPECT_EQ(4, qxElm_getComponentCount(chain.d, model3d, 0, false));
    EXPECT_EQ(5, qxElm_getComponentCount(chain.d, model3d, 0, true));
    EXPECT_EQ(0, qxElm_getComponentCount(nullptr, model3d, 0, true));

    UInt32 bytes = 0;
    // Two loops are enough because the cell holds only simple lines; a nested cell would need
    // recursion.
    for (MSElementDescr* d = chain.d; d; d = d->h.next)
    {
        bytes += mdlElement_size(&d->el);
        for (MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
            bytes += mdlElement_size(&c->el);
    }
    EXPECT_EQ(bytes, qxElm_getDynamicMemorySize(chain.d));
    EXPECT_EQ(0u, qxElm_getDynamicMemorySize(nullptr));

    // offsets in walk order below a header
    MSElementDescr* third = chain.d->h.firstElem->h.next->h.next;
    EXPECT_EQ(0, qxElmdscr_componentOffset(chain.d, chain.d, model3d));
    EXPECT_EQ(3, qxElmdscr_componentOffset(chain.d, third, model3d));
    EXPECT_EQ(-1, qxElmdscr_componentOffset(chain.d, chain.d->h.next, model3d));
    EXPECT_EQ(-1, qxElmdscr_componentOffset(nullptr, third, model3d));
}

} // namespace
