/* Shared by the qxElm sources only. */
#pragma once
#include "DgnPlatform.h"

namespace qxElmInternal {

/* depth first: the descriptor, its components, then the following descriptors; the first
   that matches */
template <class Match> MSElementDescr* findDepthFirst(MSElementDescr* d, const Match& match)
{
    for (; d; d = d->h.next)
    {
        if (match(d))
            return d;
        if (MSElementDescr* found = findDepthFirst(d->h.firstElem, match))
            return found;
    }
    return nullptr;
}

} // namespace qxElmInternal
