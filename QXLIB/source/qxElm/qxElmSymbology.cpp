/*
 * Applies colour, weight, style, level and fill to a descriptor chain or to a single element. Both
 * ways lead through setOnChain; a single element is first wrapped in a scratch descriptor and
 * copied back afterwards. A null pointer for a value means that it stays as it is. Levels and
 * symbology are set by recursive walks over components and following descriptors, while fill
 * concerns the head of the chain, or the first component of a grouped hole.
 */
#include <cstring>
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlMline.h"
#include "qxElmGeometry.h"

namespace {

struct Symbology
{
    const UInt32* colour;
    const UInt32* weight;
    const Int32*  style;
};

// Cell headers keep their level, but the walk still goes down into their components.
void setLevel(MSElementDescr* d, const LevelId* level)
{
    for (; d; d = d->h.next)
    {
        if (mdlElement_getType(&d->el) != CELL_HEADER_ELM)
            mdlElement_setProperties(&d->el, level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        setLevel(d->h.firstElem, level);
    }
}

// A value and its use flag are set together. Flags are only added, so a null value leaves both the
// old value and its flag in place.
void put(MlineSymbology& s, const Symbology& with)
{
    if (with.colour)
        s.color = *with.colour, s.useFlags |= MLSYMB_USECOLOR;
    if (with.style)
        s.style = *with.style, s.useFlags |= MLSYMB_USESTYLE;
    if (with.weight)
        s.weight = *with.weight, s.useFlags |= MLSYMB_USEWEIGHT;
}

/* a multi-line shows its lines and caps, so they take the symbology */
void setMline(MSElement* el, const Symbology& with)
{
    int lines = 0;
    if (mdlMline_getInfo(nullptr, &lines, nullptr, el) != SUCCESS)
        return;
    for (int i = 0; i < lines; ++i)
    {
        // Read, change, write back: the parts of the line definition other than its symbology
        // survive.
        MlineProfile profile;
        if (mdlMline_getLineDef(&profile, el, i) == SUCCESS)
        {
            put(profile.symb, with);
            mdlMline_setLineDef(el, &profile, i);
        }
    }
    for (int cap : {MLCAP_ORG, MLCAP_END, MLCAP_MID})
    {
        MlineSymbology symb;
        if (mdlMline_getCapDef(&symb, el, cap) == SUCCESS)
        {
            put(symb, with);
            mdlMline_setCapDef(el, &symb, cap);
        }
    }
}

void setSymbology(MSElementDescr* d, const Symbology& with)
{
    for (; d; d = d->h.next)
    {
        switch (mdlElement_getType(&d->el))
        {
        // Poles and knots are left alone; the curve's other descriptors take the symbology.
        case BSPLINE_POLE_ELM: case BSPLINE_KNOT_ELM:
            break;
        case MULTILINE_ELM:
            setMline(&d->el, with);
            break;
        default:
            mdlElement_setSymbology(&d->el, with.colour, with.weight, with.style);
        }
        setSymbology(d->h.firstElem, with);
    }
}

void setOnChain(MSElementDescr** chain, const Symbology& with, const LevelId* level, const UInt32* fillColour,
                const int* fill)
{
    // Points at the link rather than the descriptor, so the fill colour below goes to whatever the
    // link holds after the fill calls.
    if (level)
        setLevel(*chain, level);
    /* fill belongs to a grouped hole's solid */
    MSElementDescr** filled = mdlElmdscr_isGroupedHole(*chain) ? &(*chain)->h.firstElem : chain;
    // Null leaves the fill alone, 0 strips it and any other value adds it.
    if (fill)
    {
        if (*fill)
            mdlElmdscr_addFill(filled, fillColour);
        else
            mdlElmdscr_stripFill(filled);
    }
    if (with.colour || with.weight || with.style)
        setSymbology(*chain, with);
    if (fillColour)
        mdlElement_setFillColor(&(*filled)->el, *fillColour);
}

} // namespace

// A non-empty chain takes precedence and el is then not touched. With neither a chain nor an
// element nothing is changed, and the result is still QX_SUCCESS.
int qxElm_setSymbology(MSElementDescr** chain, MSElement* el, const UInt32* colour, const UInt32* weight,
                       const Int32* style, const LevelId* level, const UInt32* fillColour, const int* fill)
{
    Symbology with{colour, weight, style};
    if (chain && *chain)
    {
        setOnChain(chain, with, level, fillColour, fill);
        return QX_SUCCESS;
    }
    MSElementDescr* scratch = nullptr;
    if (!el || mdlElmdscr_new(&scratch, nullptr, el) != SUCCESS)
        return QX_SUCCESS;
    setOnChain(&scratch, with, level, fillColour, fill);
    // The size is that of the changed element, not the one el had before, so the buffer behind el
    // must have room for any growth through a fill.
    std::memcpy(el, &scratch->el, mdlElement_size(&scratch->el));
    mdlElmdscr_freeAll(&scratch);
    return QX_SUCCESS;
}
