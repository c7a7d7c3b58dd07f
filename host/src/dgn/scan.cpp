/* Scans: a walk of a model's record slots with the criteria's tests. */
#include <algorithm>
#include <bit>
#include <bitset>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include "dgn/dgnInternal.h"
#include <cwchar>
#include <string>
#include <vector>
#include "mdlCell.h"
#include "mdlScan.h"
#include "host/testingScan.h"
#include "mdlSystem.h"

using namespace dgn;

// Walks a model's slots by position, tests each record, and hands the ones that pass to the caller
// as positions in a buffer or as descriptors to a callback. The setters only store tests; a record
// must pass all that are switched on. The criteria also hold the place in the walk, so calling the
// scan again after a full buffer, an abort or a callback's stop goes on from there. A model must
// be set before scanning, and setting it rewinds the walk.
struct ScanCriteria
{
    DgnModelRef* model = nullptr;
    bool         typeTest = false;
    // Indexed by the type number itself, so bit 0 stays unused. The set is empty whenever typeTest
    // is off.
    std::bitset<256> types;
    bool         drawnOnly = false;
    BitMaskP     levels = nullptr;
    // True when these criteria must free the mask, on replacement or when they are freed
    // themselves.
    bool         ownsLevels = false;
    UInt32       next = 1;             /* the position the next step starts at */
    bool         propsTest = false;
    UInt16       propsValue = 0, propsMask = 0;
    bool         groupTest = false;
    UInt32       group = 0;
    bool         timeTest = false;
    double       start = 0, end = 0;
    bool         attrTest = false;
    ExtendedAttrBuf attrs{};
    int          returnType = MSSCANCRIT_RETURN_FILEPOS;
    PFScanElemDscrCallback callback = nullptr;
    void*        userData = nullptr;
    bool         abortTest = false;
    std::wstring cellName;             /* empty: no cell-name test */
};

namespace {

bool passes(const ScanCriteria* c, const UInt8* rec)
{
    UInt16 type = rd16(rec), flags = rd16(rec + 2);
    // Records with either flag never pass, whatever tests are set.
    if (flags & (ELMHDR_DELETED | ELMHDR_COMPLEX))
        return false;
    // The type is a 16-bit value from the record, and bitset::test throws past the last bit, so
    // the range check has to come first.
    if (c->typeTest && (type >= 256 || !c->types.test(type)))
        return false;
    if (c->drawnOnly && !(flags & ELMHDR_GRAPHIC))
        return false;
    if (c->levels)
    {
        // Level n is bit n - 1 of the mask. Level 0 has no bit and fails, which also keeps the
        // subtraction from wrapping.
        UInt32 level = rd32(rec + 12);
        if (level == 0 || !mdlBitMask_testBit(c->levels, level - 1))
            return false;
    }
    // Both sides are masked, so value bits outside the mask do not matter. With mask 6 and value
    // 7, a record holding 2 fails (2 against 6) and one holding 14 passes.
    if (c->propsTest && (rd16(rec + 40) & c->propsMask) != (c->propsValue & c->propsMask))
        return false;
    if (c->groupTest && rd32(rec + 32) != c->group)
        return false;
    if (c->timeTest)
    {
        double t = rdDouble(rec + 24);
        // Written as a negated "inside" test so that a NaN time fails too. Both ends of the
        // interval are included.
        if (!(t >= c->start && t <= c->end))
            return false;
    }
    // Only cell headers are held to the name; records of other types pass here unless the type
    // test has excluded them.
    if (!c->cellName.empty() && type == CELL_HEADER_ELM)
    {
        /* records in the arena are not aligned for MSElement */
        MSElement cellHeader;
        std::memcpy(&cellHeader, rec, std::min<size_t>(recordBytes(rec), sizeof cellHeader));
        MSWChar name[256] = L"";
        mdlCell_extractName(name, 256, &cellHeader);
        if (wcscasecmp(name, c->cellName.c_str()) != 0)
            return false;
    }
    if (c->attrTest)
    {
        bool any = false;
        // One matching linkage is enough; the ids are alternatives, not a list that must all be
        // present.
        for (UInt32 i = 0; i < c->attrs.count && !any; ++i)
            any = findLinkage(rec, c->attrs.linkageIds[i]) != nullptr;
        if (!any)
            return false;
    }
    return true;
}

} // namespace

ScanCriteriaP mdlScanCriteria_create() { return new ScanCriteria; }

StatusInt mdlScanCriteria_free(ScanCriteriaP c)
{
    if (!c)
        return MDLERR_BADARG;
    if (c->ownsLevels)
        mdlBitMask_free(&c->levels);
    delete c;
    return SUCCESS;
}

StatusInt mdlScanCriteria_setModel(ScanCriteriaP c, DgnModelRefP model)
{
    if (!c || !model || !model->model)
        return MDLERR_BADARG;
    c->model = model;
    // The walk starts over here, so a start position has to be set after the model, not before.
    c->next = 1;
    return SUCCESS;
}

DgnModelRefP mdlScanCriteria_getModel(ScanCriteriaP c) { return c ? c->model : nullptr; }

StatusInt mdlScanCriteria_setElementTypeTest(ScanCriteriaP c, const UInt16* typeMask, int bytes)
{
    if (!c || !typeMask || bytes <= 0)
        return MDLERR_BADARG;
    // A new mask replaces the earlier types, including those added one at a time.
    c->types.reset();
    /* bit 0 stands for type 1; a 32-byte mask's last bit (type 256) names no type here.
       Only the set bits are visited: a conform run sets a mask at every resume. */
    const int bits = std::min(bytes * 8, 255);
    // Each 16-bit word is emptied from its lowest set bit up, m &= m - 1 clearing the bit just
    // handled. For example, value 2 in word 1 gives b = 16 + 1 = 17, which is type 18.
    for (int w = 0; w * 16 < bits; ++w)
        for (UInt32 m = typeMask[w]; m; m &= m - 1)
        {
            const int b = w * 16 + std::countr_zero(m);
            // Drops bits past the given byte count, and keeps b + 1 within 255, inside the bitset.
            if (b < bits)
                c->types.set(size_t(b + 1));
        }
    c->typeTest = true;
    return SUCCESS;
}

StatusInt mdlScanCriteria_clearElementTypeTest(ScanCriteriaP c)
{
    if (!c)
        return MDLERR_BADARG;
    c->typeTest = false;
    c->types.reset();
    return SUCCESS;
}

StatusInt mdlScanCriteria_addSingleElementTypeTest(ScanCriteriaP c, int type)
{
    if (!c || type < 1 || type > 255)
        return MDLERR_BADARG;
    // Adds to the types already set. After a clear the set is empty, so the first call then leaves
    // a test for this type alone.
    c->typeTest = true;
    c->types.set(type);
    return SUCCESS;
}

StatusInt mdlScanCriteria_setDrawnElements(ScanCriteriaP c)
{
    if (!c)
        return MDLERR_BADARG;
    c->drawnOnly = true;
    return SUCCESS;
}

StatusInt mdlScanCriteria_setLevelTest(ScanCriteriaP c, BitMaskP mask, bool owned)
{
    if (!c)
        return MDLERR_BADARG;
    // Passing the same mask again must not free it, since it is stored once more just below.
    if (c->ownsLevels && c->levels != mask)
        mdlBitMask_free(&c->levels);
    c->levels = mask;
    // A null mask switches the level test off. Passing the held mask again with owned false hands
    // the duty to free it back to the caller.
    c->ownsLevels = mask && owned;
    return SUCCESS;
}

StatusInt mdlScanCriteria_setStartFilePos(ScanCriteriaP c, UInt32 filePos)
{
    if (!c)
        return MDLERR_BADARG;
    // Positions count from 1, so 0 is taken as the beginning.
    c->next = filePos ? filePos : 1;
    return SUCCESS;
}

// Gives the position the next scan starts at: one past the last element delivered, or the element
// itself after an abort or a bad record.
UInt32 mdlScanCriteria_getFilePos(ScanCriteriaP c) { return c ? c->next : 0; }

StatusInt mdlScanCriteria_setPropertiesTest(ScanCriteriaP c, UInt16 value, UInt16 mask)
{
    if (!c)
        return MDLERR_BADARG;
    // A zero mask would let every record through, so it switches the test off.
    c->propsTest = mask != 0;
    c->propsValue = value;
    c->propsMask = mask;
    return SUCCESS;
}

StatusInt mdlScanCriteria_setGraphicGroupTest(ScanCriteriaP c, UInt32 group)
{
    if (!c)
        return MDLERR_BADARG;
    // Group 0 is a real test here: it passes only records whose group field is 0.
    c->groupTest = true;
    c->group = group;
    return SUCCESS;
}

StatusInt mdlScanCriteria_setTimeTest(ScanCriteriaP c, double startMs, double endMs)
{
    // The negated comparison also refuses a NaN at either end, not just a reversed interval.
    if (!c || !(startMs <= endMs))
        return MDLERR_BADARG;
    c->timeTest = true;
    c->start = startMs;
    c->end = endMs;
    return SUCCESS;
}

StatusInt mdlScanCriteria_setAttributeTest(ScanCriteriaP c, const ExtendedAttrBuf* attrs, int, int)
{
    // The limit of 16 bounds the loop over the ids in passes(). A count of 0 is accepted and
    // switches the test off.
    if (!c || !attrs || attrs->count > 16)
        return MDLERR_BADARG;
    c->attrTest = attrs->count != 0;
    c->attrs = *attrs;
    return SUCCESS;
}

StatusInt mdlScanCriteria_setReturnType(ScanCriteriaP c, int returnType, int, bool)
{
    if (!c || (returnType != MSSCANCRIT_RETURN_FILEPOS && returnType != MSSCANCRIT_ITERATE_ELMDSCR))
        return MDLERR_BADARG;
    c->returnType = returnType;
    return SUCCESS;
}

StatusInt mdlScanCriteria_setElmDscrCallback(ScanCriteriaP c, PFScanElemDscrCallback callback, void* userData)
{
    if (!c)
        return MDLERR_BADARG;
    c->callback = callback;
    c->userData = userData;
    return SUCCESS;
}

StatusInt mdlScanCriteria_setCellNameTest(ScanCriteriaP c, const MSWChar* cellName)
{
    if (!c)
        return MDLERR_BADARG;
    c->cellName = cellName ? cellName : L"";
    return SUCCESS;
}

namespace hostTesting {

std::vector<int> scanElementTypes(ScanCriteriaP c)
{
    std::vector<int> types;
    if (c && c->typeTest)
        for (int t = 1; t < 256; ++t)
            if (c->types.test(size_t(t)))
                types.push_back(t);
    return types;
}

// Tells a type test that names no type, which passes nothing, from no test at all;
// scanElementTypes returns an empty list for both.
bool scanHasTypeTest(ScanCriteriaP c) { return c && c->typeTest; }

std::wstring scanCellName(ScanCriteriaP c) { return c ? c->cellName : std::wstring(); }

} // namespace hostTesting

StatusInt mdlScanCriteria_setExtendedAbortTest(ScanCriteriaP c, bool on)
{
    if (!c)
        return MDLERR_BADARG;
    c->abortTest = on;
    return SUCCESS;
}

namespace {
/* The descriptor each running scan reuses for its simple elements, one per nesting depth,
   kept from scan to scan: a run resumed at every stop scans again each time, and a new
   descriptor has a whole element's room to zero. */
struct ReusedDescriptors
{
    std::vector<MSElementDescr*> byDepth;
    size_t                       depth = 0;
    ~ReusedDescriptors()
    {
        for (MSElementDescr* d : byDepth)
            std::free(d);
    }
};
thread_local ReusedDescriptors tReused;

struct ScanDepth
{
    // Each running scan takes its own index, so a scan started inside a callback does not
    // overwrite the element the outer callback is still reading. The destructor gives the index
    // back on every way out of the scan.
    size_t at = tReused.depth++;
    ~ScanDepth() { --tReused.depth; }
    MSElementDescr* descriptor()
    {
        if (tReused.byDepth.size() <= at)
            tReused.byDepth.resize(at + 1, nullptr);
        MSElementDescr*& d = tReused.byDepth[at];
        // Allocated at the first use of this depth and then kept for the thread. The room runs
        // from the start of the descriptor to a full-sized element; after a failed allocation the
        // entry stays null and the next call tries again.
        if (!d)
            d = static_cast<MSElementDescr*>(std::calloc(1, offsetof(MSElementDescr, el) + MAX_ELEMENT_SIZE));
        return d;
    }
};
} // namespace

int mdlScanCriteria_scan(ScanCriteriaP c, UInt32* buffer, int* bufferSize, UInt32* filePos)
{
    if (!c || !c->model || !c->model->model)
        return MDLERR_BADARG;
    DgnModel* m = c->model->model;
    bool positions = c->returnType == MSSCANCRIT_RETURN_FILEPOS;
    // In this mode bufferSize is the room in entries on the way in and the number of positions
    // found on the way out.
    if (positions && (!buffer || !bufferSize || *bufferSize <= 0))
        return MDLERR_BADARG;
    if (!positions && !c->callback)
        return MDLERR_BADARG;
    int capacity = positions ? *bufferSize : 0, count = 0;
    if (positions)
        *bufferSize = 0;
    /* one descriptor, reused for every simple element */
    ScanDepth       depth;
    MSElementDescr* reuse = nullptr;
    int result = END_OF_DGN;
    const UInt64 arenaSize = m->arena.size();
    // The slot count is read again at each step, so slots that a callback appends are walked as
    // well.
    while (c->next <= m->slots.size())
    {
        UInt32 pos = c->next;
        const ElementRefBase& s = m->slots[pos - 1];
        const UInt8* rec = m->record(s);
        // Slot lengths are in 16-bit words, hence the doubling. The limit is also cut to what the
        // arena holds after the offset: 50 words with 80 bytes left give 80, not 100.
        if (const char* why = checkRecord(rec, std::min<UInt64>(UInt64(s.words) * 2, arenaSize - s.offset)))
        {
            // The position is not advanced, so another scan stops at the same record until the
            // caller moves the start past it.
            setLastError("position " + std::to_string(pos) + ": " + why);
            if (filePos)
                *filePos = pos;
            result = MDLERR_BADELEMENT;
            break;
        }
        if (!passes(c, rec))
        {
            ++c->next;
            continue;
        }
        // Asked only for records that passed, and before the position moves on, so a resumed scan
        // still delivers this element.
        if (c->abortTest && mdlSystem_extendedAbortRequested())
        {
            result = MDLERR_SCANABORTED;
            break;
        }
        // Moved on before delivery: a stop at this element resumes after it, and a start position
        // set by the callback is not overwritten.
        c->next = pos + 1;
        if (filePos)
            *filePos = pos;
        if (positions)
        {
            buffer[count++] = pos;
            *bufferSize = count;
            // A full buffer is reported even if nothing follows; the next call then returns
            // END_OF_DGN with a count of 0.
            if (count == capacity)
            {
                result = BUFF_FULL;
                break;
            }
            continue;
        }
        MSElementDescr* d;
        // An element with components gets a descriptor of its own, freed after the callback; a
        // simple one goes into the reused descriptor.
        bool complex = runLength(m, pos) > 1 || (rd16(rec + 2) & ELMHDR_COMPLEX_HEADER);
        if (complex)
            d = readDescr(m, c->model, pos);
        else
        {
            if (!reuse)
                reuse = depth.descriptor();
            if (!reuse)
                break;
            // Only the record's own bytes are written, so those behind it may still be from a
            // longer, earlier element.
            std::memcpy(&reuse->el, rec, recordBytes(rec));
            // Clears whatever the previous callback left in the header before the fields are set
            // again.
            reuse->h = {};
            reuse->h.dgnModelRef = c->model;
            reuse->h.elementRef = &m->slots[pos - 1];
            reuse->h.isValid = 1;
            d = reuse;
        }
        m->lastPos = pos;
        int r = c->callback(d, c->userData, c);
        // The reused descriptor stays with the thread and is overwritten by the next simple
        // element, so a callback must not keep or free it.
        if (complex)
            mdlElmdscr_freeAll(&d);
        // Any nonzero value stops the walk and becomes the scan's result.
        if (r)
        {
            result = r;
            break;
        }
    }
    return result;
}
