/* Element drawing: nothing is drawn; every call is recorded. */
#include <string>
#include "dgn/dgnInternal.h"
#include "host/testingElmGeom.h"
#include "ui/ui.h"

namespace {

// The list is a function-local static, built on the first call and kept until exit. Callers get a
// reference, so appending and clearing act on this one list.
std::vector<hostTesting::ElementDisplay>& displays()
{
    static std::vector<hostTesting::ElementDisplay> all;
    return all;
}

std::vector<hostTesting::WindowDrawing>& drawings()
{
    static std::vector<hostTesting::WindowDrawing> all;
    return all;
}

// Walks the descriptor depth first, storing a parent before its children. The record bytes are
// copied, so the drawing can still be read after the descriptor is gone. Texts are added only when
// extraction succeeds, so their positions do not match those of the records.
void keep(hostTesting::WindowDrawing& w, const MSElementDescr* d)
{
    const UInt8* bytes = reinterpret_cast<const UInt8*>(&d->el);
    w.records.emplace_back(bytes, bytes + mdlElement_size(&d->el));
    WString text;
    if (mdlElement_getType(&d->el) == TEXT_ELM &&
        mdlText_extract(&text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &d->el) == SUCCESS)
        w.texts.emplace_back(text.c_str());
    // Only the children's sibling chain is followed. Siblings of the descriptor first passed in
    // are not stored, which matches what elementsOf counts.
    for (const MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        keep(w, c);
}

// Counts the descriptor itself plus its descendants, so a header with two simple children gives 3.
// The argument must not be null.
UInt32 elementsOf(const MSElementDescr* d)
{
    UInt32 n = 1;
    for (const MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        n += elementsOf(c);
    return n;
}

std::wstring number(double v)
{
    std::wstring s = std::to_wstring(v);
    // to_wstring writes six decimals: 2.500000 becomes 2.5, and 100.000000 becomes 100. and then
    // loses its point. The zeros before the point survive because the point stops the search.
    s.erase(s.find_last_not_of(L'0') + 1);
    if (!s.empty() && s.back() == L'.')
        s.pop_back();
    return s;
}

} // namespace

void mdlElmdscr_display(const MSElementDescr* dscr, DgnModelRefP model, int drawMode)
{
    if (!dscr)
        return;
    displays().push_back({drawMode, elementsOf(dscr), mdlElement_getID(&dscr->el), model});
    hostUi::recordDynamicsDrawing(dscr, drawMode);
    hostUi::record(hostTesting::HostEvent::Drawing, L"element", L"views, mode " + std::to_wstring(drawMode));
}

StatusInt mdlElmdscr_displayToWindow(MSWindow* window, const BSIRect* rect, const ViewFlags* flags,
                                     const MSElementDescr* dscr, const RotMatrix* rotation, const DPoint3d* origin,
                                     const DPoint3d* extent, bool threeD, int colour)
{
    // Flags and rotation are the only optional pointers. The check comes before any recording, so
    // a refused call leaves no trace in the lists.
    if (!window || !mdlWindow_isValid(window) || !rect || !dscr || !origin || !extent)
        return MDLERR_BADARG;
    hostTesting::WindowDrawing w{};
    w.dialogId = mdlDialog_getDialogId(window);
    w.rect = *rect;
    if (flags)
        w.flags = *flags;
    // A missing rotation is stored as identity, and the raster call below receives this stored
    // matrix, so it gets a real one either way.
    w.rotation = rotation ? *rotation : RotMatrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    w.origin = *origin;
    w.extent = *extent;
    w.threeD = threeD;
    w.colour = colour;
    w.elements = elementsOf(dscr);
    keep(w, dscr);
    drawings().push_back(w);
    hostUi::rasterElements(window, rect, dscr, &w.rotation, origin, extent, colour);
    std::wstring where = std::to_wstring(rect->origin.x) + L"," + std::to_wstring(rect->origin.y) + L" " +
                         std::to_wstring(rect->corner.x) + L"," + std::to_wstring(rect->corner.y) + L" window " +
                         number(origin->x) + L"," + number(origin->y) + L" size " + number(extent->x) + L"," +
                         number(extent->y);
    hostUi::record(hostTesting::HostEvent::Drawing, L"element", where,
                   static_cast<UInt64>(static_cast<Int64>(w.dialogId)));
    return SUCCESS;
}

namespace hostTesting {

const std::vector<ElementDisplay>& elementDisplays() { return displays(); }
const std::vector<WindowDrawing>& windowDrawings() { return drawings(); }

// Empties both lists in place. References to the vectors stay valid, but references to their
// entries do not.
void clearElementDrawings()
{
    displays().clear();
    drawings().clear();
}

} // namespace hostTesting
