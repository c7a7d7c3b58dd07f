/*
 * Answers questions about element records and descriptors, gives their sizes and walks descriptor
 * chains with a callback. The predicates combine header flags, the element type and, for some
 * types, bytes or a handler's answer. The walks go along each chain by its next pointers and down
 * into the components of headers, and the callback's result steers them. They work on the
 * descriptors in place, so a callback must leave the current one and its links usable.
 */
#include <cstring>
#include <typeinfo>
#include "mdlCell.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlRegion.h"
#include "mdlSolid.h"
#include "qxElm.h"

static inline UInt16 flagsOf(const MSElement* el) { return el->ehdr.flags; }

/* ---- header bits and predicates ---- */

bool qxElm_getComplexFlag(const MSElement* el)
{
    return el && (flagsOf(el) & ELMHDR_COMPLEX);
}

bool qxElm_getComplexFlagFromElmHdr(const Elm_hdr* hdr)
{
    return hdr && (hdr->flags & ELMHDR_COMPLEX);
}

void qxElm_clearComplexFlag(MSElement* el)
{
    // The complement is computed as an int; the cast brings the mask back to the 16 bits of the
    // flags.
    if (el)
        el->ehdr.flags &= UInt16(~ELMHDR_COMPLEX);
}

bool qxElm_isComplexComponent(const MSElementDescr* dscr)
{
    return dscr && qxElm_getComplexFlag(&dscr->el);
}

// True for a header that itself sits under another header. The outermost header has no myHeader
// and gives false, although isHeader is set.
bool qxElm_isComplexHeader(const MSElementDescr* dscr)
{
    return dscr && dscr->h.isHeader && dscr->h.myHeader;
}

bool qxElm_isDeleted(const MSElement* el)
{
    return el && (flagsOf(el) & ELMHDR_DELETED);
}

// The graphic flag is tested first because the props word belongs to the display header, which a
// non-graphic element does not have.
bool qxElm_is3D(const MSElement* el, DgnModelRefP)
{
    return el && (flagsOf(el) & ELMHDR_GRAPHIC) && (el->hdr.dhdr.props & ELMPROP_3D);
}

bool qxElm_isVisibleType(int type)
{
    return type > 1 && type != 5 && type != 8 && type != 9 && type != 10 && type != 34;
}

// A null element counts as visible here, while most flag tests above give false for it.
bool qxElm_isVisible(const MSElement* el)
{
    return !el || qxElm_isVisibleOfType(el, mdlElement_getType(el));
}

// The caller supplies the type to save reading it again; it must be the type of el. A listed type
// is not enough, the graphic flag must be set as well.
bool qxElm_isVisibleOfType(const MSElement* el, int type)
{
    return !el || (qxElm_isVisibleType(type) && (flagsOf(el) & ELMHDR_GRAPHIC));
}

bool qxElm_isOpen(const MSElement* el)
{
    return !el || qxElm_isOpenOfType(el, mdlElement_getType(el));
}

bool qxElm_isOpenOfType(const MSElement* el, int type)
{
    if (!el)
        return true;
    switch (type)
    {
    case SHAPE_ELM: case CMPLX_SHAPE_ELM: case ELLIPSE_ELM: return false;
    case BSPLINE_CURVE_ELM:
    {
        // The word read below covers bytes 108 to 111, so a record under 112 bytes cannot hold it
        // and counts as open.
        if (mdlElement_size(el) < 112)
            return true;
        UInt32 word;
        std::memcpy(&word, el->bytes + 108, 4);
        // Bit 0x100 marks a closed curve: a word of 0x104 gives false, 0x004 gives true.
        return !(word & 0x100);
    }
    default: return true;
    }
}

// Shared cells and headers qualify whatever the switches say; dimensions and text without
// components qualify only when the caller asks for them.
bool qxElm_isDroppable(const MSElementDescr* dscr, bool dimensions, bool text)
{
    if (!dscr)
        return false;
    int type = mdlElement_getType(&dscr->el);
    return type == SHARED_CELL_ELM || dscr->h.isHeader || (dimensions && type == DIMENSION_ELM) ||
           (text && (type == TEXT_ELM || type == TEXT_NODE_ELM));
}

bool qxElm_isOrphanCell(const MSElement* el)
{
    if (!el || mdlElement_getType(el) != CELL_HEADER_ELM)
        return false;
    /* the name's first character alone, without the placement and transform a whole
       extraction works out; a record too short for its placement has no name either */
    if (mdlElement_size(el) < 144 + (mdlElement_is3D(el) ? 24u : 16u))
        return true;
    // Room for one character and the closing zero. The zero set beforehand makes an extraction
    // that writes nothing read as a missing name.
    MSWChar first[2];
    first[0] = 0;
    mdlCell_extractName(first, 2, el);
    return first[0] == 0;
}

/* The handler's region query. The cross-cast costs more than the rest of a cell's tests,
   and the host hands out a few handlers again and again: the answer for the last one is
   kept, by its address and its type (an object of the same type at the same address has
   its query at the same place). */
static IAssocRegionQuery* regionQueryOf(ElementHandler& handler)
{
    // Kept per thread, so the three values cannot be mixed by threads that ask at the same time. A
    // null answer is kept too, which spares the cast for cells whose handler has no region query.
    thread_local const ElementHandler* last = nullptr;
    thread_local const std::type_info* lastType = nullptr;
    thread_local IAssocRegionQuery*    lastQuery = nullptr;
    const std::type_info&              type = typeid(handler);
    if (&handler != last || &type != lastType)
    {
        lastQuery = dynamic_cast<IAssocRegionQuery*>(&handler);
        last = &handler;
        lastType = &type;
    }
    return lastQuery;
}

bool qxElm_isAssociativeRegion(const MSElement* el, DgnModelRefP)
{
    if (!el || mdlElement_getType(el) != CELL_HEADER_ELM)
        return false;
    IAssocRegionQuery* query = regionQueryOf(mdlElement_getHandler(el));
    RegionParams params;
    // Having the query interface is not enough: the element must also yield its parameters, which
    // are then discarded.
    return query && query->GetParams(el, params) == SUCCESS;
}

bool qxElm_isSmartSheetElement(const MSElementDescr* dscr, DgnModelRefP model)
{
    return dscr && model && mdlSolid_isSmartSheetElement(dscr, model);
}

bool qxElm_isSolidElement(const MSElementDescr* dscr, DgnModelRefP model)
{
    return dscr && model && mdlSolid_isSolidElement(dscr, model);
}

bool qxElm_isTagged(UInt64* id, const MSElement* el)
{
    if (id && el)
        *id = mdlElement_getID(el);
    return true;
}

int qxElm_getUniqueID(const MSElement* el, UInt64* id)
{
    if (!el || !id)
        return QX_ERROR;
    *id = mdlElement_getID(el);
    return QX_SUCCESS;
}

/* ---- record sizes ---- */

UInt32 qxElm_getMemorySize(const MSElement* el, bool larger)
{
    if (!el)
        return 0;
    // Fixed sizes by element type, where larger picks the bigger of two: type 17 gives 176 or 208.
    // Types listed with a single number, such as 21 with 136, ignore the switch, and other types
    // fall back to the record's actual size.
    switch (mdlElement_getType(el))
    {
    case 2: return larger ? 256 : 192;
    case 3: return larger ? 152 : 136;
    case 4: case 6: case 11: case 22: return larger ? 136 : 128;
    case 7: return larger ? 200 : 168;
    case 12: case 14: return 112;
    case 15: return larger ? 176 : 144;
    case 16: return larger ? 192 : 160;
    case 17: return larger ? 208 : 176;
    case 18: case 27: case 88: return 120;
    case 21: return 136;
    case 23: return 208;
    case 24: return 144;
    case 25: return 56;
    case 26: case 28: return 40;
    case 87: return 192;
    default: return mdlElement_size(el);
    }
}

// Callback for mdlElmdscr_operation: params points to the running total, and returning 0 lets the
// operation go on.
static int addSize(MSElementDescr* d, void* params, int, UInt32, MSElementDescr*)
{
    *static_cast<UInt32*>(params) += mdlElement_size(&d->el);
    return 0;
}

// Adds up the actual record sizes, not the fixed ones of qxElm_getMemorySize; a null descriptor
// gives 0.
UInt32 qxElm_getDynamicMemorySize(MSElementDescr* dscr)
{
    UInt32 total = 0;
    if (dscr)
        mdlElmdscr_operation(dscr, addSize, &total, ELMD_ALL);
    return total;
}

/* ---- walks ---- */

static int walk(MSElementDescr* first, DgnModelRefP model, QXELM_ModifyFunc func, void* userData)
{
    // Remains the result only when the chain is empty, since an element that is passed over or
    // accepted replaces it.
    int result = QX_ERROR;
    for (MSElementDescr* d = first; d; d = d->h.next)
    {
        int st = func(&d->el, userData, model, d);
        // A 1 from a header means that its components are not wanted, and the walk goes on with
        // its next sibling. From a plain element the same 1 is an ordinary non-zero answer and
        // ends the walk below.
        if (d->h.isHeader && st == 1)
        {
            result = 1;   /* its components are skipped */
            continue;
        }
        if (st)
            return st;
        /* a header without components ends only its own branch */
        if (d->h.isHeader && d->h.firstElem && (st = walk(d->h.firstElem, model, func, userData)) != 0)
            return st;
        result = 0;
    }
    return result;
}

int qxElm_modifyElementDescr(MSElementDescr** chain, DgnModelRefP model, int, QXELM_ModifyFunc func, void* userData)
{
    if (!chain || !func)
        return QX_ERROR;
    return walk(*chain, model, func, userData);
}

static int callVA(QXELM_ModifyVAFunc func, MSElementDescr* d, DgnModelRefP model, MSElementDescr* top, va_list args)
{
    // A va_list is used up by the function that reads it, so each call gets a fresh copy. Without
    // it the callback's second call would start reading after the arguments the first one took.
    va_list copy;
    va_copy(copy, args);
    int st = func(d, model, top, copy);
    va_end(copy);
    return st;
}

static int walkVA(MSElementDescr* first, DgnModelRefP model, int visitHeaders, QXELM_ModifyVAFunc func,
                  MSElementDescr* top, va_list args)
{
    int result = QX_ERROR;
    for (MSElementDescr* d = first; d; d = d->h.next)
    {
        // Plain elements go to the callback whatever visitHeaders says, and here a 1 has no
        // special meaning: a non-zero answer ends this level.
        if (!d->h.isHeader)
        {
            if (int st = callVA(func, d, model, top, args))
                return st;
            result = 0;
            continue;
        }
        // With visitHeaders 0 the headers are not handed to the callback, but their components
        // still are.
        if (visitHeaders)
        {
            int st = callVA(func, d, model, top, args);
            if (st == 1)
            {
                result = 1;
                continue;
            }
            if (st)
                return st;
        }
        if (d->h.firstElem && walkVA(d->h.firstElem, model, visitHeaders, func, top, args) == QX_ERROR)
            return QX_ERROR;
        result = 0;
    }
    return result;
}

int qxElm_modifyElementDescrVAList(MSElementDescr** chain, DgnModelRefP model, int visitHeaders,
                                   QXELM_ModifyVAFunc func, va_list args)
{
    if (!chain || !func)
        return QX_ERROR;
    // The start of the chain is passed a second time as top, so that the callback can reach the
    // whole structure from a nested component.
    return walkVA(*chain, model, visitHeaders, func, *chain, args);
}

// Wraps the variable arguments for the va_list form; func has to stay the last named parameter
// because va_start begins after it.
int qxElm_modifyElementDescrV(MSElementDescr** chain, DgnModelRefP model, int visitHeaders, QXELM_ModifyVAFunc func,
                              ...)
{
    va_list args;
    va_start(args, func);
    int st = qxElm_modifyElementDescrVAList(chain, model, visitHeaders, func, args);
    va_end(args);
    return st;
}
