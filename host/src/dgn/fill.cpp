/* Fill of closed elements: a linkage holding the fill colour. */
#include "dgn/dgnInternal.h"

using namespace dgn;

namespace {

// Reads, writes, adds and strips the linkage that marks a closed element as filled and holds its
// fill colour. The linkage is four 16-bit words long, with the colour as a 32-bit value at byte 4,
// and both colour accessors check that length before they touch it. Adding deletes the old linkage
// before it appends the new one.
const int FILL_WORDS = 4;

UInt8* fillOf(MSElement* el) { return const_cast<UInt8*>(reinterpret_cast<const UInt8*>(findLinkage(el->bytes, LINKAGEID_Fill))); }

} // namespace

bool mdlElmdscr_isClosed(const MSElementDescr* dscr)
{
    if (!dscr)
        return false;
    switch (mdlElement_getType(&dscr->el))
    {
    case SHAPE_ELM: case CMPLX_SHAPE_ELM: case ELLIPSE_ELM:
        return true;
    case BSPLINE_CURVE_ELM:
        // A B-spline curve is closed when bit 0x100 of the 32-bit word at byte 108 is set; the
        // size test comes first because that word ends at byte 112.
        return mdlElement_size(&dscr->el) >= 112 && (rd32(dscr->el.bytes + 108) & 0x100);
    default:
        return false;
    }
}

bool mdlElement_isFilled(const MSElement* el) { return el && findLinkage(el->bytes, LINKAGEID_Fill); }

StatusInt mdlElement_getFillColor(UInt32* color, const MSElement* el)
{
    if (!color || !el)
        return MDLERR_BADARG;
    auto* p = reinterpret_cast<const UInt8*>(findLinkage(el->bytes, LINKAGEID_Fill));
    if (!p || mdlLinkage_getWords(reinterpret_cast<const LinkageHeader*>(p)) < FILL_WORDS)
        return MDLERR_NOTFOUND;
    *color = rd32(p + 4);
    return SUCCESS;
}

StatusInt mdlElement_setFillColor(MSElement* el, UInt32 color)
{
    if (!el)
        return MDLERR_BADARG;
    UInt8* p = fillOf(el);
    if (!p || mdlLinkage_getWords(reinterpret_cast<const LinkageHeader*>(p)) < FILL_WORDS)
        return MDLERR_NOTFOUND;
    wr32(p + 4, color);
    return SUCCESS;
}

StatusInt mdlElmdscr_addFill(MSElementDescr** dscr, const UInt32* fillColor)
{
    if (!dscr || !mdlElmdscr_isClosed(*dscr))
        return MDLERR_BADARG;
    UInt8 linkage[2 * FILL_WORDS] = {};
    auto* h = reinterpret_cast<LinkageHeader*>(linkage);
    mdlLinkage_setWords(h, FILL_WORDS);
    h->primaryID = LINKAGEID_Fill;
    // With no colour given, the fill takes the 32-bit value at byte 52 of the element's own
    // record.
    wr32(linkage + 4, fillColor ? *fillColor : rd32((*dscr)->el.bytes + 52));
    mdlLinkage_deleteUsingDescr(dscr, LINKAGEID_Fill);
    return mdlElmdscr_appendAttributes(dscr, sizeof linkage, linkage);
}

StatusInt mdlElmdscr_stripFill(MSElementDescr** dscr)
{
    if (!dscr || !*dscr)
        return MDLERR_BADARG;
    mdlLinkage_deleteUsingDescr(dscr, LINKAGEID_Fill);
    return SUCCESS;
}
