/* Highlighted elements: nothing is drawn, the set is kept for tests. */
#include <algorithm>
#include <vector>
#include "mdlLocate.h"
#include "host/testingElm.h"

namespace {

struct Hilites
{
    std::vector<hostTesting::Hilite> elements;
    // Counts the calls to clear, including those made when nothing was highlighted.
    int clears = 0;
};

Hilites& hilites()
{
    // Built on first use and then shared by all functions here.
    static Hilites h;
    return h;
}

} // namespace

StatusInt mdlLocate_hiliteElement(ElementRefP ref, DgnModelRefP model)
{
    if (!ref)
        return MDLERR_BADARG;
    auto& list = hilites().elements;
    // Only ref is compared, so highlighting an element again under another model adds nothing and
    // keeps the first model.
    if (std::none_of(list.begin(), list.end(), [&](const hostTesting::Hilite& h) { return h.ref == ref; }))
        list.push_back({ref, model});
    return SUCCESS;
}

void mdlLocate_clearHilited(bool)
{
    hilites().elements.clear();
    ++hilites().clears;
}

namespace hostTesting {

// Returns a copy, which a later clear does not affect.
std::vector<Hilite> hilitedElements() { return hilites().elements; }
int hiliteClearCount() { return hilites().clears; }

} // namespace hostTesting
