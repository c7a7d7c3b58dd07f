/* Levels of elements, symbology and properties of descriptors, last-modified times. */
#include <algorithm>
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "qxElm.h"
#include "qxElmInternal.h"
#include "qxLevel.h"

/* types that carry no level worth reporting: cells count only through their components */
static bool skipsLowestLevel(int type)
{
    switch (type)
    {
    case 2: case 21: case 26: case 34: case 38: case 39: case 101: return true;
    default: return false;
    }
}

/* control and data records whose levels are not drawn */
static bool skipsUsedLevel(int type)
{
    return type == 21 || type == 26 || type == 38 || type == 39 || type == 101;
}

namespace {

struct Lowest
{
    QXELM_LevelCodeFunc codeOf;   /* null: the level ids themselves */
    void*               userData;
    bool                found = false;
    unsigned            value = 0;
    /* the level last asked and its answer: a cell's components mostly share one level, and
       the same id gives the same code within a walk */
    bool                asked = false, lastFound = false;
    unsigned            lastId = 0, lastCode = 0;

    void visit(const MSElementDescr* d)
    {
        /* the type from the header itself: read for every component of every cell */
        if (!skipsLowestLevel(d->el.ehdr.type))
        {
            const unsigned id = d->el.ehdr.level;
            unsigned       v = id;
            bool           known = true;
            if (codeOf)
            {
                if (!asked || id != lastId)
                {
                    lastCode = id;
                    lastFound = codeOf(&lastCode, id, userData);
                    lastId = id;
                    asked = true;
                }
                known = lastFound;
                v = lastCode;
            }
            if (known && (!found || v < value))
                found = true, value = v;
        }
        for (const MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
            visit(c);
    }
};

int lowestLevel(MSElementDescr* dscr, QXELM_LevelCodeFunc codeOf, void* userData)
{
    if (!dscr)
        return -1;
    Lowest own{codeOf, userData};
    own.visit(dscr);
    if (!own.found)
        for (const MSElementDescr* d = dscr->h.next; d; d = d->h.next)
            own.visit(d);
    return own.found ? int(own.value) : -1;
}

bool codeOfModel(unsigned* code, unsigned levelId, void* model)
{
    return qxLevel_getCodeFromId(code, static_cast<DgnModelRefP>(model), levelId) == QX_SUCCESS;
}

} // namespace

int qxElm_getLowestLevel(MSElementDescr* dscr, DgnModelRefP)
{
    return lowestLevel(dscr, nullptr, nullptr);
}

int qxElm_getLowestLevelCode(MSElementDescr* dscr, DgnModelRefP model)
{
    return lowestLevel(dscr, codeOfModel, model);
}

int qxElm_getLowestLevelCodeBy(MSElementDescr* dscr, QXELM_LevelCodeFunc codeOf, void* userData)
{
    return codeOf ? lowestLevel(dscr, codeOf, userData) : -1;
}

static int markUsedLevel(MSElement* el, void* mask, DgnModelRefP model, MSElementDescr*)
{
    unsigned code;
    if (!skipsUsedLevel(mdlElement_getType(el)) && qxLevel_getCodeFromId(&code, model, el->ehdr.level) == QX_SUCCESS)
        qxLevel_setLevelMask(code, static_cast<BitMask*>(mask), QXLEVEL_MASK_SET);
    return 0;
}

int qxElmdscr_getUsedLevels(BitMask* codeMask, MSElementDescr* dscr, DgnModelRefP model)
{
    if (!codeMask || !dscr)
        return QX_ERROR;
    return qxElm_modifyElementDescr(&dscr, model, 0, markUsedLevel, codeMask);
}

UInt32 qxElm_getFirstCompLevel(UInt32 filePos, DgnModelRefP model)
{
    MSElementDescr* whole = nullptr;
    if (!filePos || !mdlElmdscr_read(&whole, filePos, model, 0, nullptr) || !whole)
        return 0;
    /* the descriptor of that very position inside what was read */
    MSElementDescr* d = qxElmInternal::findDepthFirst(
        whole, [filePos](MSElementDescr* c) { return elementRef_getFilePos(c->h.elementRef) == filePos; });
    if (!d)
        d = whole;
    while (d->h.isHeader && d->h.firstElem)
        d = d->h.firstElem;
    UInt32 level = d->el.ehdr.level;
    mdlElmdscr_freeAll(&whole);
    return level;
}

int qxElm_setLevelMask(unsigned bit, BitMask* mask, int op)
{
    return qxLevel_setLevelMask(bit, mask, op);
}

/* ---- symbology and properties ---- */

/* the first component whose symbology stands for a solid: drawn, not a header or control record */
static const MSElementDescr* solidFace(const MSElementDescr* d)
{
    for (; d; d = d->h.next)
    {
        if (!skipsLowestLevel(mdlElement_getType(&d->el)) && !(d->el.hdr.dhdr.props & ELMPROP_INVISIBLE))
            return d;
        if (const MSElementDescr* inner = solidFace(d->h.firstElem))
            return inner;
    }
    return nullptr;
}

int qxElmdscr_getSymbology(UInt32* colour, UInt32* weight, Int32* style, MSElementDescr* dscr, DgnModelRefP model,
                           unsigned)
{
    if (!dscr)
        return QX_SUCCESS;
    const MSElementDescr* from = dscr;
    if (mdlElement_getType(&dscr->el) == CELL_HEADER_ELM && qxElm_isSolidElement(dscr, model))
        if (const MSElementDescr* face = solidFace(dscr->h.firstElem))
            from = face;
    mdlElement_getSymbology(colour, weight, style, &from->el);
    return QX_SUCCESS;
}

int qxElmdscr_setProperties(MSElementDescr* chain, const UInt32* level, const UInt32* ggroup, const int* elemClass,
                            const int* locked, const int* newElem, const int* modified, const int* viewIndependent,
                            const int* solidHole)
{
    /* the host's booleans are 0 or 1 */
    int flags[5];
    const int* given[5] = {locked, newElem, modified, viewIndependent, solidHole};
    const int* pass[5];
    for (int i = 0; i < 5; ++i)
    {
        flags[i] = given[i] && *given[i] ? 1 : 0;
        pass[i] = given[i] ? &flags[i] : nullptr;
    }
    return mdlElmdscr_setProperties(chain, level, ggroup, elemClass, pass[0], pass[1], pass[2], pass[3], pass[4]);
}

/* ---- last-modified times ---- */

static int latestTime(MSElement* el, void* time, DgnModelRefP, MSElementDescr*)
{
    qxElm_getModifiedFromElm(el, static_cast<double*>(time));
    return 0;
}

double qxElm_getLastModified(MSElementDescr* chain, DgnModelRefP model)
{
    double time = 0;
    if (chain)
        qxElm_modifyElementDescr(&chain, model, 0, latestTime, &time);
    return time;
}

int qxElm_getModifiedFromElm(const MSElement* el, double* time)
{
    if (!el || !time)
        return QX_ERROR;
    *time = std::max(*time, el->ehdr.lastModified);
    return QX_SUCCESS;
}

double qxElmdscr_getLastModifiedTime(const MSElementDescr* dscr)
{
    if (!dscr)
        return 0;
    if (mdlElement_getType(&dscr->el) != CELL_HEADER_ELM)
        return dscr->el.ehdr.lastModified;
    /* a cell's own header time changes with any write of the cell: its parts tell */
    double time = 0;
    for (const MSElementDescr* c = dscr->h.firstElem; c; c = c->h.next)
        time = std::max(time, c->el.ehdr.lastModified);
    return time;
}
