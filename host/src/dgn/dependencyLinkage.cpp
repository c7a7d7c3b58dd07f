/* Whether an element carries a dependency linkage of an application. */
#include "dgn/dgnInternal.h"
#include "mdlElement.h"

using namespace dgn;

// Walks the linkages behind a record's body, from the word offset at byte 8 to the record's end,
// looking for a dependency linkage with the given ID and value.
bool mdlDependency_hasLinkage(const MSElement* el, UInt16 appId, UInt16 appValue)
{
    if (!el)
        return false;
    UInt32 words = rd32(el->bytes + 4), attr = rd32(el->bytes + 8);
    if (attr == 0 || attr >= words)
        return false;
    UInt32 p = attr * 2, end = words * 2;
    while (p + 4 <= end)
    {
        auto* h = reinterpret_cast<const LinkageHeader*>(el->bytes + p);
        int words = mdlLinkage_getWords(h);
        // A zero length counts as 4 words, so the walk always moves on.
        UInt32 step = UInt32(words ? words : 4) * 2;
        if (h->primaryID == LINKAGEID_Dependency && p + 8 <= end && rd16(el->bytes + p + 4) == appId &&
            rd16(el->bytes + p + 6) == appValue)
            return true;
        p += step;
    }
    return false;
}
