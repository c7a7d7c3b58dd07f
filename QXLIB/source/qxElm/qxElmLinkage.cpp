/* Attribute linkages of an element. Every walk stays inside the element: a linkage that
   would end past the element's size ends the walk, so a damaged record cannot be read
   beyond its end. */
#include <algorithm>
#include <cstring>
#include "mdlElement.h"
#include "qxElm.h"

namespace {

/* Steps over the linkages in order (qxElm_nextLinkage). */
struct LinkageWalk
{
    const MSElement* el;
    UInt32 at;

    explicit LinkageWalk(const MSElement* e) : el(e), at(0) {}
    /* the next whole linkage and its length in bytes; null at the end */
    const LinkageHeader* next(UInt32* bytes) { return qxElm_nextLinkage(el, &at, bytes); }
};

/* the first linkage of the id with a non-zero length */
const LinkageHeader* findLinkage(const MSElement* el, UInt32 id, UInt32* bytes)
{
    LinkageWalk walk(el);
    UInt32 length;
    while (const LinkageHeader* linkage = walk.next(&length))
        if (linkage->primaryID == id && length)
        {
            *bytes = length;
            return linkage;
        }
    return nullptr;
}

} // namespace

const LinkageHeader* qxElm_nextLinkage(const MSElement* el, UInt32* at, UInt32* bytes)
{
    if (!el || !at || el->ehdr.attrOffset == 0)
        return nullptr;
    UInt32 end = mdlElement_size(el);
    if (*at == 0)
        *at = el->ehdr.attrOffset * 2;
    if (*at + 4 > end)
        return nullptr;
    auto* linkage = reinterpret_cast<const LinkageHeader*>(el->bytes + *at);
    int words = mdlLinkage_getWords(linkage);
    UInt32 length = UInt32(words) * 2;
    /* an unset length steps 4 words so a walk never stalls on it */
    UInt32 step = words ? length : 8;
    if (*at + step > end)
    {
        *at = end;
        return nullptr;
    }
    *at += step;
    if (bytes)
        *bytes = length;
    return linkage;
}

bool qxElm_hasAttributes(const MSElement* el)
{
    return el && el->ehdr.attrOffset != 0 && el->ehdr.attrOffset * 2 < mdlElement_size(el);
}

bool qxElm_hasAttributeIdInList(const MSElement* el, const UInt32* ids, int count)
{
    if (!el || !ids || count <= 0)
        return false;
    LinkageWalk walk(el);
    UInt32 length;
    while (const LinkageHeader* linkage = walk.next(&length))
        if (std::find(ids, ids + count, UInt32(linkage->primaryID)) != ids + count)
            return true;
    return false;
}

bool qxElm_hasAttributeId(const MSElement* el, UInt32 id)
{
    return qxElm_hasAttributeIdInList(el, &id, 1);
}

int qxElm_getAttributeIdList(const MSElement* el, UInt32* ids, int capacity, int* count)
{
    if (count)
        *count = 0;
    if (!el || !ids || capacity <= 0 || el->ehdr.attrOffset == 0)
        return QX_ERROR;
    LinkageWalk walk(el);
    UInt32 length;
    int n = 0;
    while (n < capacity)
    {
        const LinkageHeader* linkage = walk.next(&length);
        if (!linkage)
            break;
        ids[n++] = linkage->primaryID;
    }
    if (count)
        *count = n;
    return n ? QX_SUCCESS : QX_ERROR;
}

const void* qxElm_getAttributePtrById(int* bytes, const MSElement* el, UInt32 id, bool withHeader)
{
    UInt32 length = 0;
    const LinkageHeader* linkage = findLinkage(el, id, &length);
    if (!linkage)
        return nullptr;
    if (bytes)
        *bytes = int(length);
    return withHeader ? static_cast<const void*>(linkage) : reinterpret_cast<const UInt8*>(linkage) + 4;
}

int qxElm_readAttributeById(void* buffer, int* bytes, int maximum, const MSElement* el, UInt32 id)
{
    int length = 0;
    auto* data = static_cast<const UInt8*>(qxElm_getAttributePtrById(&length, el, id, false));
    if (!data)
        return QX_ERROR;
    /* the data is the linkage less its header */
    int copy = length - 4;
    if (maximum > 0)
        copy = std::min(copy, maximum);
    bool done = false;
    if (buffer && copy > 0)
    {
        std::memcpy(buffer, data, size_t(copy));
        done = true;
    }
    if (bytes)
    {
        *bytes = length;
        done = true;
    }
    return done ? QX_SUCCESS : QX_ERROR;
}
