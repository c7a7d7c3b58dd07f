/* Associative regions: the region and pattern linkages on a cell header, the handler that
   owns such a cell, and the pattern read back. */
#include <memory>
#include <vector>
#include "dgn/dgnInternal.h"
#include "mdlRegion.h"
#include "host/testingRegion.h"

using namespace dgn;

// Builds region cells and reads their region and pattern linkages back. makeAssocRegion puts both
// linkages on a cell header and hangs copies of the boundaries under it; mdlElement_getHandler
// later recognises such a cell by its region linkage. Reading goes through linkageData, which
// guarantees a minimum length before fields are decoded. makeLinkage supplies the header and
// padding here and for the pattern code.
#define REGION_DATA_BYTES  16
#define PATTERN_DATA_BYTES 40   /* before the name */

namespace {

/* the linkage's data after its 4-byte header, or null when it is shorter than wanted */
const UInt8* linkageData(const MSElement* el, UInt16 id, UInt32 wanted, UInt32* available)
{
    const LinkageHeader* h = mdlLinkage_find(el, id);
    if (!h)
        return nullptr;
    UInt32 bytes = UInt32(mdlLinkage_getWords(h)) * 2;
    // The stored length includes the header, so a wanted size of 16 needs a linkage of at least 20
    // bytes.
    if (bytes < 4 + wanted)
        return nullptr;
    if (available)
        *available = bytes - 4;
    // Points into the element itself, so the result is valid only while the element exists and its
    // attributes are not changed.
    return reinterpret_cast<const UInt8*>(h) + 4;
}

class PlainHandler : public ElementHandler {};

class AssocRegionHandler : public ElementHandler, public IAssocRegionQuery
{
public:
    StatusInt GetParams(const MSElement* el, RegionParams& params) const override
    {
        if (mdlElement_getType(el) != CELL_HEADER_ELM)
            return MDLERR_BADARG;
        const UInt8* d = linkageData(el, LINKAGEID_AssocRegion, REGION_DATA_BYTES, nullptr);
        // Version and type are checked before params is written, so a rejected linkage leaves it
        // untouched. The type limit also keeps the cast below within the range up to
        // RegionType_Difference.
        if (!d || rd16(d) != REGION_LINKAGE_VERSION || rd16(d + 2) > RegionType_Difference)
            return MDLERR_BADARG;
        params.type = RegionType(rd16(d + 2));
        params.flags = rd32(d + 4);
        params.gap = rdDouble(d + 8);
        return SUCCESS;
    }
};

// Both handlers have no data members of their own here, so one shared instance serves all
// elements, and mdlElement_getHandler can return a reference that callers do not free.
PlainHandler       s_plain;
AssocRegionHandler s_region;

} // namespace

/* a whole linkage: header, data, zero padding to a whole word; empty when the data is
   longer than a linkage can hold */
std::vector<UInt8> dgn::makeLinkage(UInt16 id, const std::vector<UInt8>& data)
{
    LinkageHeader h{0, id};
    // The size test comes first so that the narrowing to int sees only bounded values. Adding 1
    // before halving rounds up: 5 data bytes give (4 + 5 + 1) / 2 = 5 words, which is 10 bytes
    // with one of padding.
    if (data.size() > MAX_ELEMENT_SIZE || mdlLinkage_setWords(&h, int((4 + data.size() + 1) / 2)) != SUCCESS)
        return {};
    std::vector<UInt8> out(size_t(mdlLinkage_getWords(&h)) * 2, 0);
    wr16(out.data(), h.wtf);
    wr16(out.data() + 2, h.primaryID);
    std::copy(data.begin(), data.end(), out.begin() + 4);
    return out;
}

namespace dgn { ElementHandler& cellHandler(); }   /* annotation.cpp */

ElementHandler& mdlElement_getHandler(const MSElement* el)
{
    // A null element gets the plain handler, as does anything that is not a cell header. The
    // region linkage decides between the two cell cases, whether or not its contents can be read.
    if (el && mdlElement_getType(el) == CELL_HEADER_ELM)
        return mdlLinkage_find(el, LINKAGEID_AssocRegion) ? s_region : dgn::cellHandler();
    return s_plain;
}

StatusInt mdlPattern_extractAssociative2(PatternParams* params, const MSElement* el, DgnModelRefP)
{
    RegionParams region;
    // The region is decoded only as a test: a pattern on an element that is not a readable region
    // gives MDLERR_BADARG, while a region without a readable pattern gives MDLERR_NOTFOUND.
    if (!params || !el || s_region.GetParams(el, region) != SUCCESS)
        return MDLERR_BADARG;
    UInt32 available = 0;
    const UInt8* d = linkageData(el, LINKAGEID_Pattern, PATTERN_DATA_BYTES, &available);
    if (!d || !readPatternData(params, d, available))
        return MDLERR_NOTFOUND;
    return SUCCESS;
}

namespace hostTesting {

StatusInt makeAssocRegion(MSElementDescr** out, const RegionParams& params, const PatternParams* pattern,
                          const MSElementDescr* boundaries, const MSWChar* cellName)
{
    if (!out || !boundaries)
        return MDLERR_BADARG;
    // Built before any descriptor exists, so an unusable pattern returns with nothing to free.
    std::vector<UInt8> patternLink;
    if (pattern && !patternLinkage(&patternLink, *pattern))
        return MDLERR_BADARG;

    // The element is only a template for mdlElmdscr_new, and unique_ptr releases it on every
    // return.
    auto header = std::make_unique<MSElement>();
    mdlCell_create(header.get(), cellName ? cellName : L"", nullptr, false);
    std::vector<UInt8> region(REGION_DATA_BYTES);
    wr16(region.data(), REGION_LINKAGE_VERSION);
    wr16(region.data() + 2, params.type);
    wr32(region.data() + 4, params.flags);
    wrDouble(region.data() + 8, params.gap);
    std::vector<UInt8> link = makeLinkage(LINKAGEID_AssocRegion, region);
    mdlElement_appendAttributes(header.get(), int(link.size()), link.data());
    if (pattern)
        mdlElement_appendAttributes(header.get(), int(patternLink.size()), patternLink.data());

    MSElementDescr* cell = nullptr;
    if (mdlElmdscr_new(&cell, nullptr, header.get()) != SUCCESS)
        return MDLERR_BADARG;
    // Each boundary in the chain is duplicated, so the caller keeps its own descriptors.
    for (const MSElementDescr* b = boundaries; b; b = b->h.next)
    {
        MSElementDescr* copy = nullptr;
        if (mdlElmdscr_duplicate(&copy, b) != SUCCESS || mdlElmdscr_appendDscr(cell, copy) != SUCCESS)
        {
            // The current copy is not yet part of the cell, so it is freed separately; freeing the
            // cell releases the copies attached so far. The caller's out is still unwritten at
            // this point.
            mdlElmdscr_freeAll(&copy);
            mdlElmdscr_freeAll(&cell);
            return MDLERR_BADARG;
        }
    }
    // Runs once all boundaries are attached, so it sees the complete cell.
    mdlElmdscr_validate(cell, nullptr);
    *out = cell;
    return SUCCESS;
}

} // namespace hostTesting
