/* Owns a descriptor chain for the length of a test. */
#pragma once
#include "mdlElmdscr.h"

namespace qmtest {

struct DescrChain
{
    MSElementDescr* d = nullptr;
    DescrChain() = default;
    explicit DescrChain(MSElementDescr* first) : d(first) {}
    ~DescrChain() { mdlElmdscr_freeAll(&d); }
    DescrChain(const DescrChain&) = delete;
    DescrChain& operator=(const DescrChain&) = delete;
    /* appends a descriptor, or makes it the chain when empty */
    void append(MSElementDescr* next)
    {
        if (d)
            mdlElmdscr_addToChain(d, next);
        else
            d = next;
    }
};

} // namespace qmtest
