/* Lookups the element checksums lean on: line-style names and the dependency linkage
   (element colours as RGB are in src/ui/colors.cpp). */
#include <cstring>
#include "dgn/dgnInternal.h"
#include "mdlElement.h"
#include "mdlLineStyle.h"
#include "mdlModelRef.h"

using namespace dgn;

// Answers two questions from stored data: the name of a line style in a model's file, and whether
// a record carries a dependency linkage with a given application ID and value. Both leave their
// input unchanged and treat missing data as a plain negative result.
StatusInt mdlLineStyle_nameFromNumber(MSWChar* name, int size, Int32 style, DgnModelRefP model)
{
    if (!name || size <= 0)
        return MDLERR_BADARG;
    name[0] = 0;
    DgnModel* m = modelOf(model);
    const MSWChar* found = m ? LineStyleManager::GetNameFromNumber(style, m->file) : nullptr;
    if (!found)
        return MDLERR_BADARG;
    // wcsncpy adds no terminator when the name fills the buffer, so the last place is set by hand.
    std::wcsncpy(name, found, size_t(size) - 1);
    name[size - 1] = 0;
    return SUCCESS;
}

bool mdlDependency_hasLinkage(const MSElement* el, UInt16 appId, UInt16 appValue)
{
    if (!el)
        return false;
    UInt32 words = rd32(el->bytes + 4), attr = rd32(el->bytes + 8);
    if (attr == 0 || attr >= words)
        return false;
    // Offsets are stored in 2-byte words: attr 60 and words 64 give bytes 120 to 128.
    UInt32 p = attr * 2, end = words * 2;
    while (p + 4 <= end)
    {
        auto* h = reinterpret_cast<const LinkageHeader*>(el->bytes + p);
        int words = mdlLinkage_getWords(h);
        // A linkage of length 0 would stop the walk from advancing, so it counts as 4 words.
        UInt32 step = UInt32(words ? words : 4) * 2;
        if (h->primaryID == LINKAGEID_Dependency && p + 8 <= end && rd16(el->bytes + p + 4) == appId &&
            rd16(el->bytes + p + 6) == appValue)
            return true;
        p += step;
    }
    return false;
}
