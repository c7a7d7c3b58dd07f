/* Dimension elements: segment texts, the named style's name, applying a style record, and
   the lookup of an element by id. */
#include <cwchar>
#include "dgn/dimInternal.h"
#include "mdlDim.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"

using namespace dgn;

// Reads texts and style names from dimension records and applies styles to them. The text and name
// lookups first ask dimensionArea whether the record is readable; the texts are then gathered from
// its linkages, the name through the style id in the record. Applying a style is handed to
// DimensionHandler, and the element lookup goes from id to position to a read of the record.
struct DimStringsAccess
{
    static std::wstring& text(DimStrings& s, int part) { return s.m_text[part]; }
};

const MSWChar* DimStrings::GetString(int partType) const
{
    return partType >= 0 && partType < 8 ? m_text[partType].c_str() : L"";
}

StatusInt mdlDim_getStrings(DimStrings* strings, const MSElement* dim, int segment)
{
    UInt32 start, end;
    if (!strings || !dimensionArea(dim, &start, &end))
        return MDLERR_BADARG;
    if (segment < 0 || segment >= mdlDim_getNumberOfSegments(dim))
        return MDLERR_NOTFOUND;
    *strings = DimStrings();
    const UInt8* rec = dim->bytes;
    // nextLinkage moves at past the linkage it returns, so at - l is that linkage's length. A text
    // claiming more units than fit is skipped, and a part met twice keeps its last text.
    for (UInt32 at = start, l; (l = nextLinkage(rec, &at, end, LINKAGEID_DimSegmentText, 14)) != 0;)
    {
        UInt32 count = rd16(rec + l + 12), part = rd16(rec + l + 6);
        if (rd16(rec + l + 4) != segment || part >= 8 || 14 + 2 * count > at - l)
            continue;
        std::wstring& text = DimStringsAccess::text(*strings, int(part));
        text.clear();
        for (UInt32 i = 0; i < count; ++i)
            text.push_back(wchar_t(rd16(rec + l + 14 + 2 * i)));
    }
    return SUCCESS;
}

StatusInt mdlDim_getDimStyleName(MSWChar* name, int maxChars, const MSElement* dim, DgnModelRefP model)
{
    UInt32 start, end;
    if (!name || maxChars < 1 || !dimensionArea(dim, &start, &end))
        return MDLERR_BADARG;
    // A link of 0, or one the file's table lacks, yields no style.
    DimensionStylePtr style = DimensionStyle::GetByID(styleLink(dim), fileOf(model));
    if (!style)
        return MDLERR_NOTFOUND;
    std::wcsncpy(name, style->GetName(), size_t(maxChars));
    name[maxChars] = 0;
    return SUCCESS;
}

StatusInt mdlDim_applyDimStyle(MSElementDescr** dscr, const DimensionStyle* style, DgnModelRefP)
{
    if (!dscr || !*dscr || !style)
        return MDLERR_BADARG;
    DimensionHandler* handler = DimensionHandler::GetFor(&(*dscr)->el);
    return handler ? handler->ApplyDimensionStyle(dscr, *style, true) : MDLERR_BADARG;
}

StatusInt mdlAssoc_getElement(MSElement* el, UInt32* filePos, ElementId id, DgnModelRefP model)
{
    if (!el)
        return MDLERR_BADARG;
    // The same ref serves the search and the read, so the position belongs to the model being
    // read.
    DgnModelRefP ref = model ? model : mdlModelRef_getActive();
    ElementRefP found = dgnModel_findElemByID(mdlModelRef_getDgnModel(ref), id);
    if (!found)
        return MDLERR_NOTFOUND;
    UInt32 pos = found->pos;
    if (mdlElement_read(el, ref, pos) != SUCCESS)
        return MDLERR_NOTFOUND;
    if (filePos)
        *filePos = pos;
    return SUCCESS;
}
