#include "mdlElement.h"
#include "mdlRegion.h"
#include "qxElm.h"

static inline UInt16 flagsOf(const MSElement* el) { return el->ehdr.flags; }

bool qxElm_getComplexFlag(const MSElement* el)
{
    return el && (flagsOf(el) & ELMHDR_COMPLEX);
}

UInt32 qxElm_getMemorySize(const MSElement* el, bool larger)
{
    if (!el)
        return 0;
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

bool qxElm_hasAttributeIdInList(const MSElement* el, const UInt32* ids, int count)
{
    if (!el || !ids || count <= 0 || el->ehdr.attrOffset == 0)
        return false;
    UInt32 end = mdlElement_size(el);
    for (UInt32 p = el->ehdr.attrOffset * 2; p + 4 <= end;)
    {
        auto* linkage = reinterpret_cast<const LinkageHeader*>(el->bytes + p);
        for (int i = 0; i < count; ++i)
            if (ids[i] == linkage->primaryID)
                return true;
        int words = mdlLinkage_getWords(linkage);
        p += UInt32(words ? words : 4) * 2;
    }
    return false;
}

bool qxElm_isAssociativeRegion(const MSElement* el, DgnModelRefP)
{
    if (!el || mdlElement_getType(el) != CELL_HEADER_ELM)
        return false;
    auto* query = dynamic_cast<IAssocRegionQuery*>(&mdlElement_getHandler(el));
    RegionParams params;
    return query && query->GetParams(el, params) == SUCCESS;
}

bool qxElm_isVisibleType(int type)
{
    return type > 1 && type != 5 && type != 8 && type != 9 && type != 10 && type != 34;
}

bool qxElm_isVisible(const MSElement* el)
{
    return !el || (qxElm_isVisibleType(mdlElement_getType(el)) && (flagsOf(el) & ELMHDR_GRAPHIC));
}

static int walk(MSElementDescr* first, DgnModelRefP model, QXELM_ModifyFunc func, void* userData)
{
    int result = QX_ERROR;
    for (MSElementDescr* d = first; d; d = d->h.next)
    {
        int st = func(&d->el, userData, model, d);
        if (d->h.isHeader && st == 1)
        {
            result = 1;   /* its components are skipped */
            continue;
        }
        if (st)
            return st;
        if (d->h.isHeader && (st = walk(d->h.firstElem, model, func, userData)) != 0)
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
