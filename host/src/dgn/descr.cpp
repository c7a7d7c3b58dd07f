/* Element descriptors, file access of elements, element refs, modify and XAttributes. */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include "dgn/dgnInternal.h"
#include "ui/callbacks.h"
#include "mdlParams.h"
#include "mdlScan.h"
#include "mdlModify.h"

using namespace dgn;

namespace {

// Builds, links, copies, reads and writes trees of element records. A model stores a complex
// element as a run of consecutive records, header first; readDescr turns a run into a tree, and
// runOf validates a tree and flattens it in the same order for appendRun or rewriteRun. File
// positions start at 1, and 0 stands for failure. The mdlElmdscr and mdlElement writes ask the
// applications through WriteGate, and the modify calls let a callback change what was read. A
// descriptor is allocated only as large as its record needs, so a longer record must go in through
// mdlElmdscr_replaceElement.
size_t descrBytes(UInt32 elementBytes)
{
    return offsetof(MSElementDescr, el) + std::max<UInt32>(elementBytes, sizeof(Elm_hdr) + sizeof(Disp_hdr));
}

// Frees d, everything below it and every later element of its chain. To free one element alone,
// cut its next link first, as modifyWalk does.
void freeOne(MSElementDescr* d)
{
    while (d)
    {
        MSElementDescr* next = d->h.next;
        MSElementDescr* child = d->h.firstElem;
        while (child)
        {
            MSElementDescr* n = child->h.next;
            // Without this cut the recursive call would free the siblings too, and the loop would
            // go on into freed memory.
            child->h.next = nullptr;
            freeOne(child);
            child = n;
        }
        std::free(d);
        d = next;
    }
}

MSElementDescr* lastOf(MSElementDescr* d)
{
    while (d && d->h.next)
        d = d->h.next;
    return d;
}

// The header takes over comp, which may be a whole chain: every link gets its myHeader set, and
// the chain is joined behind the last component.
void appendComponent(MSElementDescr* header, MSElementDescr* comp)
{
    header->h.isHeader = 1;
    for (MSElementDescr* c = comp; c; c = c->h.next)
        c->h.myHeader = header;
    if (!header->h.firstElem)
    {
        header->h.firstElem = comp;
        comp->h.previous = nullptr;
    }
    else
    {
        MSElementDescr* last = lastOf(header->h.firstElem);
        last->h.next = comp;
        comp->h.previous = last;
    }
}

/* appendComponent for one component when the caller knows the header's last one (null:
   none yet): a reader linking component after component does not walk the chain each time */
void appendComponentAfter(MSElementDescr* header, MSElementDescr* last, MSElementDescr* comp)
{
    if (!last)
    {
        appendComponent(header, comp);
        return;
    }
    header->h.isHeader = 1;
    // Only this one component is given its header, so comp must not bring a chain of its own.
    comp->h.myHeader = header;
    last->h.next = comp;
    comp->h.previous = last;
}

// Copies the record, the flags and the element reference, but not the links to neighbours or
// header. The copy therefore stands alone and still refers to the same stored element as the
// original.
MSElementDescr* copyTree(const MSElementDescr* in, bool withComponents)
{
    MSElementDescr* d = newDescr(&in->el);
    if (!d)
        return nullptr;
    d->h.isHeader = in->h.isHeader;
    d->h.isValid = in->h.isValid;
    d->h.dgnModelRef = in->h.dgnModelRef;
    d->h.elementRef = in->h.elementRef;
    if (withComponents)
    {
        MSElementDescr* last = nullptr;
        for (const MSElementDescr* c = in->h.firstElem; c; c = c->h.next)
        {
            MSElementDescr* copy = copyTree(c, true);
            appendComponentAfter(d, last, copy);
            last = copy;
        }
    }
    return d;
}

/* number of elements below a header, at every depth */
UInt32 countBelow(const MSElementDescr* d)
{
    UInt32 n = 0;
    // A header holding two lines and a nested header with three lines gives 2 + 1 + 3 = 6.
    for (const MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        n += 1 + countBelow(c);
    return n;
}

// Brings the stored flags, component count and range of a tree into line with its links. Needed
// after components are added or changed, because those steps leave the header's record as it was.
void validateTree(MSElementDescr* d, bool component)
{
    UInt8* p = d->el.bytes;
    UInt16 flags = rd16(p + 2);
    // The complex bit marks a component, so it is cleared on an outermost element, which may have
    // been a component before.
    flags = component ? (flags | ELMHDR_COMPLEX) : (flags & ~ELMHDR_COMPLEX);
    if (d->h.isHeader)
        flags |= ELMHDR_COMPLEX_HEADER;
    wr16(p + 2, flags);
    if (!d->h.isHeader)
        return;
    // The count is the 4 bytes at 104, so a record that ends before 108 has no place for it.
    if (recordBytes(p) >= 108)
        wr32(p + 104, countBelow(d));
    // Starts inverted, with low at plus infinity and high at minus infinity, so the first
    // component's range replaces both ends.
    DRange3d r{{HUGE_VAL, HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};
    bool any = false;
    for (MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
    {
        // Components go first, because a nested header must have its own new range before that
        // range is read here.
        validateTree(c, true);
        DRange3d cr;
        if (mdlElement_extractRange(&cr, &c->el) == SUCCESS)
        {
            any = true;
            r.low.x = std::fmin(r.low.x, cr.low.x), r.low.y = std::fmin(r.low.y, cr.low.y), r.low.z = std::fmin(r.low.z, cr.low.z);
            r.high.x = std::fmax(r.high.x, cr.high.x), r.high.y = std::fmax(r.high.y, cr.high.y), r.high.z = std::fmax(r.high.z, cr.high.z);
        }
    }
    // With no readable component range the inverted start values would be stored, so the old range
    // is kept. The range fills bytes 56 to 103.
    if (any && (flags & ELMHDR_GRAPHIC))
        std::memcpy(p + 56, &r, sizeof r);
    d->h.isValid = 1;
}

/* the descriptor's records for the store, validated */
std::vector<const MSElement*> runOf(MSElementDescr* d)
{
    // Changes the descriptor itself. The pointers returned lead into its records, so it must stay
    // alive and unchanged until the write is done.
    validateTree(d, false);
    std::vector<const MSElement*> run;
    flatten(d, run);
    return run;
}

// Visits the tree in the order flatten uses, header before components, so the n-th element visited
// gets the n-th position of the run. pos is shared by the whole recursion and ends one past the
// run.
void attachRefs(MSElementDescr* d, DgnModel* m, DgnModelRef* ref, UInt32& pos)
{
    d->h.elementRef = m->slotAt(pos);
    d->h.dgnModelRef = ref;
    ++pos;
    for (MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        attachRefs(c, m, ref, pos);
}

DgnModelRef* refFor(DgnModel* m, DgnModelRef* given) { return given ? given : &m->root; }

} // namespace

namespace dgn {

MSElementDescr* newDescrRaw(const UInt8* rec)
{
    // A null record is allowed and gives a descriptor whose record is all zeros.
    UInt32 bytes = rec ? recordBytes(rec) : 0;
    if (bytes > MAX_ELEMENT_SIZE)
        return nullptr;
    /* malloc, not calloc: glibc's calloc passes over the thread cache, so a descriptor freed
       a moment ago is not taken again and every scan of complex elements would walk onto
       fresh pages while other allocations take the freed ones; only what the record does
       not fill is cleared */
    const size_t size = descrBytes(bytes);
    auto*        d = static_cast<MSElementDescr*>(std::malloc(size));
    if (!d)
        return nullptr;
    // The links must start as null, since the chain and free functions follow them until they meet
    // null.
    std::memset(&d->h, 0, sizeof d->h);
    if (rec)
        std::memcpy(d->el.bytes, rec, bytes);
    std::memset(d->el.bytes + bytes, 0, size - offsetof(MSElementDescr, el) - bytes);
    return d;
}

MSElementDescr* newDescr(const MSElement* el) { return newDescrRaw(el ? el->bytes : nullptr); }

// Header first, then each component with everything below it: the order in which a run is stored.
void flatten(const MSElementDescr* d, std::vector<const MSElement*>& out)
{
    out.push_back(&d->el);
    for (const MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        flatten(c, out);
}

// Reads the run at pos as a tree. pos may be that of a nested header, in which case only its part
// of the run is read.
MSElementDescr* readDescr(DgnModel* m, DgnModelRef* ref, UInt32 pos)
{
    ElementRefBase* s = m->slotAt(pos);
    if (!s)
        return nullptr;
    MSElementDescr* d = newDescrRaw(m->record(*s));
    if (!d)
        return nullptr;
    d->h.elementRef = s;
    d->h.dgnModelRef = refFor(m, ref);
    d->h.isValid = 1;
    UInt32 n = runLength(m, pos);
    d->h.isHeader = (rd16(m->record(*s) + 2) & ELMHDR_COMPLEX_HEADER) != 0;
    MSElementDescr* last = nullptr;
    // runLength counts the header, so the components lie at pos + 1 to pos + n - 1. Each step
    // passes a component's whole run: with a nested header of run length 3 at 8, the next sibling
    // is at 11.
    for (UInt32 p = pos + 1; p < pos + n;)
    {
        MSElementDescr* c = readDescr(m, ref, p);
        if (!c)
            break;
        appendComponentAfter(d, last, c);
        last = c;
        p += runLength(m, p);
    }
    return d;
}

} // namespace dgn

/* ---- descriptors ---- */

StatusInt mdlElmdscr_new(MSElementDescr** out, MSElementDescr* header, const MSElement* el)
{
    // The record is checked before its stored length is used to size the allocation.
    if (!out || !el || checkRecord(el->bytes, MAX_ELEMENT_SIZE))
        return MDLERR_BADARG;
    *out = newDescr(el);
    if (!*out)
        return MDLERR_INSFMEMORY;
    (*out)->h.isHeader = (rd16(el->bytes + 2) & ELMHDR_COMPLEX_HEADER) != 0;
    // With a header given, the new descriptor belongs to it and is freed with it; the caller must
    // not free it separately.
    if (header)
        appendComponent(header, *out);
    return SUCCESS;
}

StatusInt mdlElmdscr_appendElement(MSElementDescr* header, const MSElement* el)
{
    MSElementDescr* d;
    if (!header)
        return MDLERR_BADARG;
    return mdlElmdscr_new(&d, header, el);
}

StatusInt mdlElmdscr_appendDscr(MSElementDescr* header, MSElementDescr* component)
{
    if (!header || !component)
        return MDLERR_BADARG;
    appendComponent(header, component);
    return SUCCESS;
}

// Joins dscr as siblings and not as components, so all its links take over the header of the
// chain, which may be null.
StatusInt mdlElmdscr_addToChain(MSElementDescr* chain, MSElementDescr* dscr)
{
    if (!chain || !dscr)
        return MDLERR_BADARG;
    MSElementDescr* last = lastOf(chain);
    last->h.next = dscr;
    dscr->h.previous = last;
    for (MSElementDescr* d = dscr; d; d = d->h.next)
        d->h.myHeader = chain->h.myHeader;
    return SUCCESS;
}

StatusInt mdlElmdscr_duplicate(MSElementDescr** out, const MSElementDescr* in)
{
    // Only the element itself and its components are copied; later elements of its chain are not.
    // mdlModify_elementDescr therefore duplicates link by link.
    if (!out || !in)
        return MDLERR_BADARG;
    *out = copyTree(in, true);
    return *out ? SUCCESS : MDLERR_INSFMEMORY;
}

StatusInt mdlElmdscr_duplicateSingle(MSElementDescr** out, const MSElementDescr* in)
{
    if (!out || !in)
        return MDLERR_BADARG;
    *out = copyTree(in, false);
    // The copy has no components, so the descriptor no longer counts as a header. The flags in its
    // record are left alone.
    if (!*out)
        return MDLERR_INSFMEMORY;
    (*out)->h.isHeader = 0;
    return SUCCESS;
}

void mdlElmdscr_freeAll(MSElementDescr** dscr)
{
    if (!dscr)
        return;
    freeOne(*dscr);
    *dscr = nullptr;
}

// Replaces the record and keeps links and components. The descriptor may move, so the caller must
// go on with the updated pointer and drop any other pointer to it.
StatusInt mdlElmdscr_replaceElement(MSElementDescr** dscr, const MSElement* el)
{
    if (!dscr || !*dscr || !el || checkRecord(el->bytes, MAX_ELEMENT_SIZE))
        return MDLERR_BADARG;
    MSElementDescr* old = *dscr;
    UInt32 bytes = recordBytes(el->bytes);
    // A record that is not longer fits into the present allocation, so the descriptor stays where
    // it is.
    if (bytes <= recordBytes(old->el.bytes))
    {
        std::memmove(&old->el, el, bytes);
        return SUCCESS;
    }
    // If realloc fails, the old descriptor remains valid and the caller still holds it.
    auto* d = static_cast<MSElementDescr*>(std::realloc(old, descrBytes(bytes)));
    if (!d)
        return MDLERR_INSFMEMORY;
    std::memmove(&d->el, el, bytes);
    if (d != old)
    {
        /* the links of neighbours, header and components follow the move */
        if (d->h.previous) d->h.previous->h.next = d;
        if (d->h.next) d->h.next->h.previous = d;
        if (d->h.myHeader && d->h.myHeader->h.firstElem == old) d->h.myHeader->h.firstElem = d;
        for (MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
            c->h.myHeader = d;
    }
    *dscr = d;
    return SUCCESS;
}

// Adds linkage data at the end of the record. The size must be even, because lengths are stored in
// 2-byte words.
StatusInt mdlElmdscr_appendAttributes(MSElementDescr** dscr, int bytes, const void* data)
{
    if (!dscr || !*dscr || !data || bytes <= 0 || bytes % 2)
        return MDLERR_BADARG;
    UInt32 size = recordBytes((*dscr)->el.bytes);
    if (size + bytes > MAX_ELEMENT_SIZE)
        return MDLERR_ELEMENTTOOLARGE;
    std::vector<UInt8> buf(size + bytes);
    std::memcpy(buf.data(), &(*dscr)->el, size);
    auto* el = reinterpret_cast<MSElement*>(buf.data());
    // An offset of 0 means no linkages so far, so they begin where the record used to end. Adding
    // 8 bytes to such a 120-byte record gives offset 60 and a length of 64 words.
    if (rd32(buf.data() + 8) == 0)
        wr32(buf.data() + 8, size / 2);
    std::memcpy(buf.data() + size, data, bytes);
    wr32(buf.data() + 4, (size + bytes) / 2);
    // The longer record is built in a buffer first, because the descriptor's own allocation has no
    // room for it.
    return mdlElmdscr_replaceElement(dscr, el);
}

StatusInt mdlElmdscr_validate(MSElementDescr* dscr, DgnModelRefP)
{
    if (!dscr)
        return MDLERR_BADARG;
    // An element with a header above it keeps its component mark even when it is validated by
    // itself.
    for (MSElementDescr* d = dscr; d; d = d->h.next)
        validateTree(d, d->h.myHeader != nullptr);
    return SUCCESS;
}

static void setPropsTree(MSElementDescr* d, const LevelId* level, const UInt32* gg, const int* cls, const int* locked,
                         const int* nw, const int* mod, const int* vi, const int* sh)
{
    // Null pointers are handed on as they are, and every component gets the same set as its
    // header.
    mdlElement_setProperties(&d->el, level, gg, cls, locked, nw, mod, vi, sh);
    for (MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        setPropsTree(c, level, gg, cls, locked, nw, mod, vi, sh);
}

StatusInt mdlElmdscr_setProperties(MSElementDescr* dscr, const LevelId* level, const UInt32* ggroup,
                                   const int* elemClass, const int* locked, const int* newElem,
                                   const int* modified, const int* viewIndependent, const int* solidHole)
{
    if (!dscr)
        return MDLERR_BADARG;
    setPropsTree(dscr, level, ggroup, elemClass, locked, newElem, modified, viewIndependent, solidHole);
    return SUCCESS;
}

// Reads the whole outermost element even when filePos is that of a component; readPos tells where
// it starts. Returns the bytes of all its records, or 0 when nothing was read, and the caller
// frees the descriptor.
UInt32 mdlElmdscr_read(MSElementDescr** out, UInt32 filePos, DgnModelRefP model, int, UInt32* readPos)
{
    DgnModel* m = modelOf(model);
    if (!out)
        return 0;
    *out = nullptr;
    if (!m || !m->slotAt(filePos))
        return 0;
    // A deleted element is refused after the output has been set to null.
    UInt32 top = outermost(m, filePos);
    if (rd16(m->record(*m->slotAt(top)) + 2) & ELMHDR_DELETED)
        return 0;
    *out = readDescr(m, model, top);
    if (!*out)
        return 0;
    if (readPos)
        *readPos = top;
    // This is the position mdlElement_getFilePos reports for FILEPOS_CURRENT.
    m->lastPos = top;
    UInt32 bytes = 0;
    // Each slot holds its length in 2-byte words: records of 96, 60 and 60 words give 432 bytes.
    for (UInt32 p = top, n = runLength(m, top); p < top + n; ++p)
        bytes += m->slotAt(p)->words * 2;
    return bytes;
}

UInt32 mdlElmdscr_readToMaster(MSElementDescr** out, UInt32 filePos, DgnModelRefP model, int expand, UInt32* readPos)
{
    /* attachments keep their elements in their own coordinates; a scale is not applied */
    return mdlElmdscr_read(out, filePos, model, expand, readPos);
}

/* Applications are asked before every write: go on, cancel, or write their descriptor
   instead. The gate owns that replacement. */
class WriteGate
{
public:
    WriteGate(int action, DgnModelRefP model, UInt32 filePos, MSElementDescr* newDscr, UInt32 oldPos)
    {
        // With no application listening, the old element is not read at all, and the gate lets the
        // write through.
        if (!hostCallbacks::wantsElementWrites())
            return;
        if (!model)
            model = mdlModelRef_getActive();
        MSElementDescr* old = nullptr;
        // Position 0 means there is no old element, as for an append.
        if (oldPos)
            mdlElmdscr_read(&old, oldPos, model, 0, nullptr);
        int r = hostCallbacks::elementAboutToBeWritten(action, model, filePos, newDscr, old, &replacement_);
        mdlElmdscr_freeAll(&old);
        cancelled_ = r == ELMDSCR_TO_FILE_CANCEL;
        // A descriptor left behind with any other answer is dropped, so a non-null replacement
        // always means that it is to be written.
        if (r != ELMDSCR_TO_FILE_USE_OUT)
            mdlElmdscr_freeAll(&replacement_);
    }
    ~WriteGate() { mdlElmdscr_freeAll(&replacement_); }
    WriteGate(const WriteGate&) = delete;
    WriteGate& operator=(const WriteGate&) = delete;

    bool            cancelled() const { return cancelled_; }
    // Still owned by the gate, so the gate must live until the write has copied the records.
    MSElementDescr* replacement() const { return replacement_; }

private:
    bool            cancelled_ = false;
    MSElementDescr* replacement_ = nullptr;
};

static StatusInt deleteGated(DgnModel* m, DgnModelRefP model, UInt32 top);

/* A one-element descriptor of a record, for asking about single-element writes. */
struct SingleDscr
{
    // Stays null when mdlElmdscr_new refuses the record.
    MSElementDescr* d = nullptr;
    explicit SingleDscr(const MSElement* el) { mdlElmdscr_new(&d, nullptr, el); }
    ~SingleDscr() { mdlElmdscr_freeAll(&d); }
};

// Appends the descriptor as a new element and returns its position, or 0 if the model is a
// reference, an application cancels or the write fails.
UInt32 mdlElmdscr_addByModelRef(MSElementDescr* dscr, DgnModelRefP model)
{
    DgnModel* m = modelOf(model);
    if (!dscr || !m || mdlModelRef_isReference(model))
        return 0;
    WriteGate gate(ELMDSCR_TO_FILE_APPEND, model, 0, dscr, 0);
    if (gate.cancelled())
        return 0;
    // Here the caller's descriptor is not tied to the written element, since something else was
    // written in its place.
    if (gate.replacement())
        return appendRun(m, runOf(gate.replacement()), true);
    UInt32 pos = appendRun(m, runOf(dscr), true);
    if (pos)
    {
        /* the descriptor now stands for the written element */
        UInt32 p = pos;
        attachRefs(dscr, m, refFor(m, model), p);
        std::vector<const MSElement*> run;
        flatten(dscr, run);
        // The first 32 bytes, with the element ID at 16, are copied back from the store. Positions
        // start at 1 and slots at 0, hence pos - 1 + i.
        for (size_t i = 0; i < run.size(); ++i)
            std::memcpy(const_cast<MSElement*>(run[i])->bytes, m->record(m->slots[pos - 1 + i]), 32);
    }
    return pos;
}

UInt32 mdlElmdscr_add(MSElementDescr* dscr) { return mdlElmdscr_addByModelRef(dscr, nullptr); }

UInt32 mdlElmdscr_rewriteByModelRef(MSElementDescr* newDscr, MSElementDescr*, UInt32 filePos, DgnModelRefP model)
{
    DgnModel* m = modelOf(model);
    if (!newDscr || !m || mdlModelRef_isReference(model))
        return 0;
    // A component's position leads to its outermost header, so the new descriptor replaces the
    // whole complex element.
    UInt32 top = outermost(m, filePos);
    WriteGate gate(ELMDSCR_TO_FILE_REPLACE, model, top, newDscr, top);
    if (gate.cancelled())
        return 0;
    return rewriteRun(m, top, runOf(gate.replacement() ? gate.replacement() : newDscr));
}

UInt32 mdlElmdscr_rewrite(MSElementDescr* newDscr, MSElementDescr* oldDscr, UInt32 filePos)
{
    // The old descriptor serves only to name the model.
    DgnModelRefP model = oldDscr && oldDscr->h.dgnModelRef ? oldDscr->h.dgnModelRef : nullptr;
    return mdlElmdscr_rewriteByModelRef(newDscr, oldDscr, filePos, model);
}

StatusInt mdlElmdscr_undoableDelete(MSElementDescr* dscr, UInt32 filePos, bool)
{
    DgnModel* m = modelOf(dscr ? dscr->h.dgnModelRef : nullptr);
    if (!m || mdlModelRef_isReference(dscr ? dscr->h.dgnModelRef : nullptr))
        return MDLERR_BADARG;
    // The descriptor names the model, while filePos decides what is deleted: the whole complex
    // element around it.
    return deleteGated(m, dscr->h.dgnModelRef, outermost(m, filePos));
}

/* A delete asks first; a replacement descriptor is written in place of the element. */
static StatusInt deleteGated(DgnModel* m, DgnModelRefP model, UInt32 top)
{
    if (!m->slotAt(top))
        return MDLERR_BADFILEPOS;
    WriteGate gate(ELMDSCR_TO_FILE_DELETE, model, top, nullptr, top);
    if (gate.cancelled())
        return MDLERR_WRITECANCELLED;
    if (gate.replacement())
        return rewriteRun(m, top, runOf(gate.replacement())) ? SUCCESS : MDLERR_BADFILEPOS;
    return deleteRun(m, top) ? SUCCESS : MDLERR_BADFILEPOS;
}

static int operationWalk(MSElementDescr* d, ElmdscrOperationFunc func, void* params, int op, UInt32& offset,
                         MSElementDescr* top)
{
    // The offset counts elements header first, as in the stored run. Any nonzero result from the
    // function ends the walk and is passed back.
    int st = func(d, params, op, offset++, top);
    if (st)
        return st;
    for (MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        if ((st = operationWalk(c, func, params, op, offset, top)))
            return st;
    return 0;
}

int mdlElmdscr_operation(MSElementDescr* dscr, ElmdscrOperationFunc func, void* params, int operation)
{
    if (!dscr || !func)
        return MDLERR_BADARG;
    UInt32 offset = 0;
    // Only ELMD_ALL goes on to the rest of the chain. The offset is not reset between its
    // elements, and the function is always given the head of the chain as top.
    for (MSElementDescr* d = dscr; d; d = operation == ELMD_ALL ? d->h.next : nullptr)
        if (int st = operationWalk(d, func, params, operation, offset, dscr))
            return st;
    return SUCCESS;
}

/* ---- single elements in the file ---- */

UInt32 mdlElement_addByModelRef(MSElement* el, DgnModelRefP model)
{
    DgnModel* m = modelOf(model);
    if (!el || !m || mdlModelRef_isReference(model))
        return 0;
    // Asked here as well as in the gate, so that no descriptor is built when nobody listens.
    if (hostCallbacks::wantsElementWrites())
    {
        SingleDscr single(el);
        WriteGate gate(ELMDSCR_TO_FILE_APPEND, model, 0, single.d, 0);
        if (gate.cancelled())
            return 0;
        if (gate.replacement())
            return appendRun(m, runOf(gate.replacement()), true);
    }
    // The record is written as a run of one.
    UInt32 pos = appendRun(m, {el}, true);
    if (pos)
        std::memcpy(el->bytes, m->record(m->slots[pos - 1]), 32);   /* id and time as written */
    return pos;
}

UInt32 mdlElement_add(MSElement* el) { return mdlElement_addByModelRef(el, nullptr); }

// Replaces one record. For a component the run around it is written again, and the result is the
// component's new position and not that of its header.
UInt32 mdlElement_rewriteByModelRef(MSElement* newEl, UInt32 filePos, DgnModelRefP model)
{
    DgnModel* m = modelOf(model);
    if (!newEl || !m || mdlModelRef_isReference(model))
        return 0;
    ElementRefBase* s = m->slotAt(filePos);
    if (!s)
        return 0;
    if (hostCallbacks::wantsElementWrites())
    {
        UInt32 top = outermost(m, filePos);
        SingleDscr single(newEl);
        WriteGate gate(ELMDSCR_TO_FILE_REPLACE, model, top, single.d, top);
        if (gate.cancelled())
            return 0;
        if (gate.replacement())
            return rewriteRun(m, top, runOf(gate.replacement()));
    }
    // A run of one with no parent is a simple element and needs no other records.
    if (runLength(m, filePos) == 1 && !s->parentPos)
        return rewriteRun(m, filePos, {newEl});
    /* one record of a complex element: the whole run is written with it replaced */
    UInt32 top = outermost(m, filePos);
    // The run is assembled from copies, so it does not point at the records that rewriteRun is
    // replacing. The copies must outlive that call.
    std::vector<std::vector<UInt8>> copies;
    std::vector<const MSElement*> run;
    for (UInt32 p = top, n = runLength(m, top); p < top + n; ++p)
    {
        ElementRefBase* c = m->slotAt(p);
        if (p == filePos)
            copies.emplace_back(newEl->bytes, newEl->bytes + recordBytes(newEl->bytes));
        else
            copies.emplace_back(m->record(*c), m->record(*c) + c->words * 2);
    }
    // The pointers are taken only after the last copy has been added, when the list no longer
    // grows.
    for (auto& c : copies)
        run.push_back(reinterpret_cast<const MSElement*>(c.data()));
    if (checkRecord(newEl->bytes, MAX_ELEMENT_SIZE))
        return 0;
    UInt32 newTop = rewriteRun(m, top, run);
    // The record keeps its place within the run: with top 10, filePos 12 and a new top of 40 the
    // result is 42.
    return newTop ? newTop + (filePos - top) : 0;
}

UInt32 mdlElement_rewrite(MSElement* newEl, const MSElement*, UInt32 filePos)
{
    return mdlElement_rewriteByModelRef(newEl, filePos, nullptr);
}

StatusInt mdlElement_deleteByModelRef(UInt32 filePos, DgnModelRefP model)
{
    DgnModel* m = modelOf(model);
    if (!m || mdlModelRef_isReference(model))
        return MDLERR_BADARG;
    return deleteGated(m, model, outermost(m, filePos));
}

StatusInt mdlElement_undoableDelete(const MSElement*, UInt32 filePos, bool)
{
    return mdlElement_deleteByModelRef(filePos, nullptr);
}

// Reads just the one record at filePos, without its components. Only the record's own length is
// written, so the rest of the caller's buffer keeps its contents.
StatusInt mdlElement_read(MSElement* el, DgnModelRefP model, UInt32 filePos)
{
    DgnModel* m = modelOf(model);
    if (!el || !m)
        return MDLERR_BADARG;
    ElementRefBase* s = m->slotAt(filePos);
    if (!s || (rd16(m->record(*s) + 2) & ELMHDR_DELETED))
        return MDLERR_BADFILEPOS;
    std::memcpy(el, m->record(*s), s->words * 2);
    m->lastPos = filePos;
    return SUCCESS;
}

UInt32 mdlElement_getFilePos(int kind, DgnModelRefP* model)
{
    DgnModel* m = modelOf(model ? *model : nullptr);
    if (!m)
        return 0;
    UInt32 n = UInt32(m->slots.size());
    switch (kind)
    {
    // Positions start at 1, so the place after the last of n records is n + 1.
    case FILEPOS_EOF: return n + 1;
    case FILEPOS_CURRENT: return m->lastPos;
    case FILEPOS_FIRST_ELE: return n ? 1 : 0;
    case FILEPOS_GRAPHICS_START:
        for (UInt32 p = 1; p <= n; ++p)
            if (rd16(m->record(m->slots[p - 1]) + 2) & ELMHDR_GRAPHIC)
                return p;
        // With no graphic record the start and the end are both n + 1, which makes the graphic
        // part empty.
        return n + 1;
    case FILEPOS_GRAPHICS_END:
        // The end is one past the last graphic record, so a loop from start runs while the
        // position is below it.
        for (UInt32 p = n; p >= 1; --p)
            if (rd16(m->record(m->slots[p - 1]) + 2) & ELMHDR_GRAPHIC)
                return p + 1;
        return n + 1;
    default: return 0;
    }
}

UInt32 mdlElement_getHeaderFilePos(UInt32 filePos, DgnModelRefP model)
{
    DgnModel* m = modelOf(model);
    ElementRefBase* s = m ? m->slotAt(filePos) : nullptr;
    // An outermost element has no header, and 0 says so.
    if (!s || !s->parentPos)
        return 0;
    return outermost(m, filePos);
}

/* ---- element refs ---- */

UInt32 elementRef_getFilePos(ElementRefP ref) { return ref ? ref->pos : 0; }
// The ID is read from the stored record on each call and is not kept in the ref.
ElementId elementRef_getElemID(ElementRefP ref) { return ref ? rd64(ref->model->record(*ref) + 16) : 0; }
ElementRefP elementRef_getParent(ElementRefP ref) { return ref && ref->parentPos ? ref->model->slotAt(ref->parentPos) : nullptr; }
ElementRefP elementRef_getOutermostParent(ElementRefP ref) { return ref ? ref->model->slotAt(outermost(ref->model, ref->pos)) : nullptr; }
// Counts the elements at every depth; the run includes the element itself, hence the minus 1.
UInt32 elementRef_getComponentCount(ElementRefP ref) { return ref ? runLength(ref->model, ref->pos) - 1 : 0; }
int elementRef_getElementType(ElementRefP ref) { return ref ? rd16(ref->model->record(*ref)) : 0; }
DgnModelP elementRef_getDgnModel(ElementRefP ref) { return ref ? ref->model : nullptr; }
// A null ref counts as deleted, so callers can test both with one call.
bool elementRef_isDeleted(ElementRefP ref) { return !ref || (rd16(ref->model->record(*ref) + 2) & ELMHDR_DELETED); }

UInt32 dgnModel_getElementCount(DgnModelP m, int kind)
{
    if (!m || kind != DGNMODEL_COUNT_GRAPHIC)
        return 0;
    // The count is kept until the model marks it stale, so repeated calls do not go through all
    // slots.
    if (m->graphicCountStale)
    {
        m->graphicCount = 0;
        for (const ElementRefBase& s : m->slots)
            m->graphicCount += countsAsGraphic(m, s) ? 1 : 0;
        m->graphicCountStale = false;
    }
    return m->graphicCount;
}

ElementRefP dgnModel_findElemByID(DgnModelP m, ElementId id)
{
    UInt32 slot;
    // The index gives a slot number starting at 0, not a file position.
    if (!m || !m->index.find(id, &slot))
        return nullptr;
    ElementRefBase* s = &m->slots[slot];
    // An ID can still be indexed after its element was deleted, so the record's flag decides.
    return elementRef_isDeleted(s) ? nullptr : s;
}

StatusInt dgnModel_getChangeCount(DgnModelP m, UInt64* count)
{
    if (!m || !count)
        return MDLERR_BADARG;
    *count = m->changeCount;
    return SUCCESS;
}

// Without exactMatch the search goes forward to the next element that is not deleted: with 5 and 6
// deleted and 7 live, asking for 5 gives 7. With exactMatch the same call gives null.
ElementRefP dgnModel_findElemByFilePos(DgnModelP m, UInt32 filePos, bool exactMatch)
{
    if (!m)
        return nullptr;
    for (UInt32 p = filePos; m->slotAt(p); ++p)
    {
        ElementRefBase* s = m->slotAt(p);
        if (!elementRef_isDeleted(s))
            return s;
        if (exactMatch)
            break;
    }
    return nullptr;
}

/* ---- modify ---- */

static UInt32 modifyOriginal(DgnModel* m, DgnModelRefP model, UInt32 filePos, int modifyFlags, ModifyFunc func,
                             void* params, int offsetForComplex);

// Runs the callback once on the outermost element, or over its components when type is
// MODIFY_ORIG. The results differ: MODIFY_ORIG returns a file position with 0 for none, while the
// other types return a status, where 0 is success.
StatusInt mdlModify_elementSingle(DgnModelRefP model, UInt32 filePos, int type, int modifyFlags, ModifyFunc func,
                                  void* params, int offsetForComplex)
{
    DgnModel* m = modelOf(model);
    if (type == MODIFY_ORIG)
        return m && func ? StatusInt(modifyOriginal(m, model, filePos, modifyFlags, func, params, offsetForComplex))
                         : 0;
    if (!m || !func)
        return MDLERR_BADARG;
    MSElementDescr* dscr = nullptr;
    if (!mdlElmdscr_read(&dscr, filePos, model, 0, nullptr))
        return MDLERR_BADFILEPOS;
    // filePos may be that of a component, so the position of the element actually read is used
    // from here on.
    UInt32 top = dscr->h.elementRef->pos;
    // The callback gets a full-size element, which gives it room to make the record longer; the
    // descriptor's own allocation has none to spare.
    std::unique_ptr<MSElement> copy(new MSElement);
    std::memcpy(copy.get(), &dscr->el, recordBytes(dscr->el.bytes));
    MSElementDescr* newDscr = nullptr;
    int r = func(copy.get(), params, refFor(m, model), dscr, &newDscr);
    StatusInt st = SUCCESS;
    // The bits are tried in a fixed order: a failure outweighs everything, and a new descriptor
    // outweighs a changed record.
    if (r & MODIFY_STATUS_FAIL)
        st = ERROR;
    else if ((r & MODIFY_STATUS_REPLACEDSCR) && newDscr)
        st = mdlElmdscr_rewriteByModelRef(newDscr, dscr, top, model) ? SUCCESS : ERROR;
    else if (r & MODIFY_STATUS_REPLACE)
    {
        if (dscr->h.isHeader)
        {
            /* the header changes, its components stay */
            st = mdlElmdscr_replaceElement(&dscr, copy.get());
            if (st == SUCCESS)
                st = mdlElmdscr_rewriteByModelRef(dscr, nullptr, top, model) ? SUCCESS : ERROR;
        }
        else
            st = rewriteRun(m, top, {copy.get()}) ? SUCCESS : ERROR;
    }
    else if (r & MODIFY_STATUS_DELETE)
        st = deleteRun(m, top) ? SUCCESS : ERROR;
    // A descriptor handed back by the callback is freed here on every path, so the callback must
    // not keep or free it.
    mdlElmdscr_freeAll(&newDscr);
    mdlElmdscr_freeAll(&dscr);
    return st;
}

namespace {

// Carries the callback and its settings through the recursion, together with the two flags that
// end it.
struct DescrWalk
{
    ModifyFunc   func;
    void*        params;
    DgnModelRefP model;
    bool         headers;
    // Ends the walk at every level; changes made up to then are kept.
    bool         stop = false;
    // Set together with stop. The callers then throw the changed descriptor away.
    bool         failed = false;
};

/* walks the descriptor at *slot (a chain link) and its components; replacements in place */
void modifyWalk(MSElementDescr** slot, DescrWalk& w)
{
    // Works on the address of the link and not on the element. When the first component is
    // replaced, its header's firstElem is thereby updated too.
    for (MSElementDescr** at = slot; *at && !w.stop;)
    {
        MSElementDescr* d = *at;
        // A header is shown when headers are wanted. One without components is shown in any case,
        // as nothing below it would be.
        bool visit = !d->h.isHeader || w.headers || !d->h.firstElem;
        if (visit)
        {
            std::unique_ptr<MSElement> copy(new MSElement);
            std::memcpy(copy.get(), &d->el, recordBytes(d->el.bytes));
            MSElementDescr* newDscr = nullptr;
            int r = w.func(copy.get(), w.params, w.model, d, &newDscr);
            if (r & MODIFY_STATUS_FAIL)
            {
                w.failed = w.stop = true;
                mdlElmdscr_freeAll(&newDscr);
                return;
            }
            if ((r & MODIFY_STATUS_REPLACEDSCR) && newDscr)
            {
                /* the new descriptor takes d's place in the chain */
                MSElementDescr* next = d->h.next;
                newDscr->h.previous = d->h.previous;
                newDscr->h.myHeader = d->h.myHeader;
                // The new descriptor may be a chain, so its last link is the one joined to what
                // followed d.
                MSElementDescr* last = lastOf(newDscr);
                last->h.next = next;
                if (next) next->h.previous = last;
                // freeOne would otherwise free the rest of the chain, which is still in use.
                d->h.next = nullptr;
                freeOne(d);
                *at = newDscr;
                d = newDscr;
            }
            else if (r & MODIFY_STATUS_REPLACE)
            {
                mdlElmdscr_replaceElement(at, copy.get());
                // The descriptor may have moved when its record grew, so d is taken again from the
                // link.
                d = *at;
            }
            if (r & MODIFY_STATUS_ABORT)
                w.stop = true;
        }
        // d is the element now in place, so the walk goes into the components of a replacement and
        // not of the element it replaced.
        if (!w.stop && d->h.firstElem)
            modifyWalk(&d->h.firstElem, w);
        at = &d->h.next;
    }
}

} // namespace

/* The callback of a modify-original call: counts the records in file order and hands on
   only what the call's mode lets the caller's callback see. */
struct OriginalWalk
{
    ModifyFunc func;
    void*      params;
    bool       onlyOne;
    // Counted from 0 at the outermost element: in a header with three lines, 2 is the second line.
    int        target;
    int        index = 0;
    bool       replaced = false;
    bool       aborted = false;
};

static int originalCallback(MSElement* el, void* p, DgnModelRefP model, MSElementDescr* dscr, MSElementDescr** out)
{
    OriginalWalk& w = *static_cast<OriginalWalk*>(p);
    // Counted before the test, so elements that are passed over still use up a number.
    const int at = w.index++;
    if (w.onlyOne && at != w.target)
        return MODIFY_STATUS_NOCHANGE;
    int r = w.func(el, w.params, model, dscr, out);
    if (r & (MODIFY_STATUS_REPLACE | MODIFY_STATUS_REPLACEDSCR))
        w.replaced = true;
    // Noted before the abort bit is added below, so only an abort asked for by the caller's own
    // callback counts as one.
    if (r & MODIFY_STATUS_ABORT)
        w.aborted = true;
    if (w.onlyOne)
        r |= MODIFY_STATUS_ABORT;   /* nothing after the one element */
    return r;
}

// Returns the element's position after the call, or 0 on failure, for a read-only file or a
// reference, and when the callback aborts without having replaced anything.
static UInt32 modifyOriginal(DgnModel* m, DgnModelRefP model, UInt32 filePos, int modifyFlags, ModifyFunc func,
                             void* params, int offsetForComplex)
{
    if ((m->file && m->file->readOnly) || mdlModelRef_isReference(model))
        return 0;
    MSElementDescr* dscr = nullptr;
    if (!mdlElmdscr_read(&dscr, filePos, model, 0, nullptr) || !dscr)
        return 0;
    const UInt32 top = dscr->h.elementRef->pos;
    OriginalWalk w{func, params, (modifyFlags & MODIFY_REQUEST_ONLYONE) != 0, offsetForComplex};
    /* headers are counted even when the caller's callback does not see them */
    const bool headers = w.onlyOne || (modifyFlags & MODIFY_REQUEST_HEADERS);
    DescrWalk walk{originalCallback, &w, refFor(m, model), headers};
    modifyWalk(&dscr, walk);
    UInt32 result = 0;
    if (walk.failed)
        result = 0;
    else if (w.replaced)
    {
        // The gate shows the descriptor to the applications before runOf validates it, so count
        // and range are brought up to date here.
        if (dscr->h.isHeader)
            mdlElmdscr_validate(dscr, model);
        // One rewrite covers all changes, however many elements the callback replaced.
        result = mdlElmdscr_rewriteByModelRef(dscr, nullptr, top, model);
    }
    else
        result = w.aborted ? 0 : top;
    mdlElmdscr_freeAll(&dscr);
    return result;
}

// Changes a descriptor in memory without writing to a file. On success the old chain is freed and
// replaced, so pointers into it no longer hold.
StatusInt mdlModify_elementDescr(MSElementDescr** dscr, DgnModelRefP model, int, int modifyFlags, ModifyFunc func,
                                 void* params, int)
{
    if (!dscr || !*dscr || !func)
        return MDLERR_BADARG;
    // The callback works on a copy, so after a failure the caller's descriptor is as it was.
    MSElementDescr* work = nullptr;
    if (mdlElmdscr_duplicate(&work, *dscr) != SUCCESS)
        return MDLERR_INSFMEMORY;
    for (MSElementDescr* d = (*dscr)->h.next; d; d = d->h.next)
    {
        MSElementDescr* c = nullptr;
        mdlElmdscr_duplicate(&c, d);
        mdlElmdscr_addToChain(work, c);
    }
    DescrWalk w{func, params, model ? model : (*dscr)->h.dgnModelRef, (modifyFlags & MODIFY_REQUEST_HEADERS) != 0};
    modifyWalk(&work, w);
    if (w.failed)
    {
        mdlElmdscr_freeAll(&work);
        return ERROR;
    }
    // The callback may have changed components, so the headers' counts and ranges are worked out
    // again.
    mdlElmdscr_validate(work, model);
    mdlElmdscr_freeAll(dscr);
    *dscr = work;
    return SUCCESS;
}

/* ---- XAttributes and the current transaction ---- */

struct EditElementHandle::Pending
{
    // One scheduled write or delete. The data is the handle's own copy, so the caller's buffer may
    // go once scheduling returns.
    struct Op { bool write; XAttributeHandlerId handler; UInt32 id; std::vector<UInt8> data; };
    std::vector<Op> ops;
};

// The lists are kept per element ID and not per position, so they do not depend on where a record
// lies. Without create, an element that has no list gives null.
static std::vector<XAttr>* xattrsOf(ElementRefP ref, bool create)
{
    if (!ref)
        return nullptr;
    ElementId id = elementRef_getElemID(ref);
    auto it = ref->model->xattrs.find(id);
    if (it == ref->model->xattrs.end())
        return create ? &ref->model->xattrs[id] : nullptr;
    return &it->second;
}

// An attribute is identified by the handler's two numbers and its ID together. The pointer leads
// into the list and holds only until the list is changed.
static XAttr* findXAttr(ElementRefP ref, XAttributeHandlerId h, UInt32 id)
{
    std::vector<XAttr>* list = xattrsOf(ref, false);
    if (!list)
        return nullptr;
    for (XAttr& x : *list)
        if (x.major == h.major && x.minor == h.minor && x.id == id)
            return &x;
    return nullptr;
}

XAttributeHandle::XAttributeHandle(ElementRefP ref, XAttributeHandlerId handler, UInt32 id)
    : m_ref(ref), m_handler(handler), m_id(id), m_valid(findXAttr(ref, handler, id) != nullptr)
{
}

// Looked up afresh on each call, so the handle follows later changes. An attribute without data
// gives null just as a missing one does.
const void* XAttributeHandle::PeekData() const
{
    XAttr* x = findXAttr(m_ref, m_handler, m_id);
    return x && !x->data.empty() ? x->data.data() : nullptr;
}

UInt32 XAttributeHandle::GetSize() const
{
    XAttr* x = findXAttr(m_ref, m_handler, m_id);
    return x ? UInt32(x->data.size()) : 0;
}

// Loads the whole outermost element, also when ref is a component. For a null or deleted ref the
// descriptor stays null, and the schedule functions refuse to work.
EditElementHandle::EditElementHandle(ElementRefP ref, DgnModelRefP model)
    : m_ref(ref), m_model(model), m_dscr(nullptr), m_pending(new Pending)
{
    if (ref && !elementRef_isDeleted(ref))
        m_dscr = readDescr(ref->model, model, outermost(ref->model, ref->pos));
}

EditElementHandle::~EditElementHandle()
{
    // Operations that were scheduled but not carried out by ReplaceElement are lost here.
    mdlElmdscr_freeAll(&m_dscr);
    delete m_pending;
}

// Nothing is stored yet: the operation waits for ITxn::ReplaceElement. Null data is accepted only
// with size 0.
StatusInt EditElementHandle::ScheduleWriteXAttribute(XAttributeHandlerId handler, UInt32 id, UInt32 size, const void* data)
{
    if (!m_dscr || (size && !data))
        return MDLERR_BADARG;
    m_pending->ops.push_back({true, handler, id, std::vector<UInt8>(static_cast<const UInt8*>(data),
                                                                    static_cast<const UInt8*>(data) + size)});
    return SUCCESS;
}

StatusInt EditElementHandle::ScheduleDeleteXAttribute(XAttributeHandlerId handler, UInt32 id)
{
    if (!m_dscr)
        return MDLERR_BADARG;
    m_pending->ops.push_back({false, handler, id, {}});
    return SUCCESS;
}

ITxnManager& ITxnManager::GetManager()
{
    static ITxnManager manager;
    return manager;
}

ITxn& ITxnManager::GetCurrentTxn()
{
    static ITxn txn;
    return txn;
}

// Writes the handle's descriptor in place of the element, then carries out the scheduled attribute
// operations in the order they were made. Returns the new position, or 0.
UInt32 ITxn::ReplaceElement(EditElementHandle& eh)
{
    ElementRefP ref = eh.GetElementRef();
    MSElementDescr* d = eh.GetElementDescrP();
    if (!ref || !d || mdlModelRef_isReference(eh.GetModelRef()))
        return 0;
    DgnModel* m = ref->model;
    if (m->file && m->file->readOnly)
        return 0;
    UInt32 pos = rewriteRun(m, outermost(m, ref->pos), runOf(d));
    // After a failed write the operations stay in the handle and can still be carried out by a
    // later call.
    if (!pos)
        return 0;
    // Looked up again, because the rewrite may have put the element at another position. The
    // attributes go to the outermost element of the run.
    ElementRefP now = m->slotAt(pos);
    for (auto& op : eh.GetPending()->ops)
    {
        std::vector<XAttr>& list = *xattrsOf(now, true);
        auto it = std::find_if(list.begin(), list.end(), [&](const XAttr& x) {
            return x.major == op.handler.major && x.minor == op.handler.minor && x.id == op.id;
        });
        // A write to an attribute that exists replaces its data, so the key stays unique; a delete
        // of one that does not exist is passed over.
        if (op.write && it != list.end())
            it->data = op.data;
        else if (op.write)
            list.push_back({op.handler.major, op.handler.minor, op.id, op.data});
        else if (it != list.end())
            list.erase(it);
    }
    // Cleared so that a second call with the same handle does not repeat them.
    eh.GetPending()->ops.clear();
    return pos;
}

// Takes effect at once, without a scheduled operation or a rewrite of the element.
StatusInt ITxn::DeleteXAttribute(XAttributeHandle& xattr)
{
    std::vector<XAttr>* list = xattrsOf(xattr.GetElementRef(), false);
    if (!list || !xattr.IsValid())
        return MDLERR_NOTFOUND;
    XAttributeHandlerId h = xattr.GetHandlerId();
    UInt32 id = xattr.GetId();
    list->erase(std::remove_if(list->begin(), list->end(),
                               [&](const XAttr& x) { return x.major == h.major && x.minor == h.minor && x.id == id; }),
                list->end());
    return SUCCESS;
}

StatusInt ITxn::AddXAttribute(ElementRefP ref, XAttributeHandlerId handler, UInt32 id, const void* data, UInt32 size)
{
    if (!ref || (size && !data) || elementRef_isDeleted(ref))
        return MDLERR_BADARG;
    // An attribute with the same handler and ID gets the new data in place of a second entry.
    XAttr* x = findXAttr(ref, handler, id);
    std::vector<UInt8> bytes(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
    if (x)
        x->data = std::move(bytes);
    else
        xattrsOf(ref, true)->push_back({handler.major, handler.minor, id, std::move(bytes)});
    return SUCCESS;
}

/* ---- modifying a graphic group ---- */

StatusInt mdlModify_elementMulti(DgnModelRefP model, UInt32 filePos, int type, int modifyFlags, ModifyFunc func,
                                 void* params, int offsetForComplex)
{
    if (!func)
        return MDLERR_BADARG;
    // A full-size element, since mdlElement_read copies as many bytes as the record holds.
    MSElement el;
    if (mdlElement_read(&el, model, filePos) != SUCCESS)
        return ERROR;
    UInt32 group = 0;
    mdlElement_getProperties(nullptr, &group, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el);
    // Without a group, or with the graphic group lock off, only the element itself is modified.
    // Only ERROR is passed on, because MODIFY_ORIG returns a position that would not read as a
    // success.
    if (!group || !mdlParams_getLock(LOCK_GraphicGroup))
        return mdlModify_elementSingle(model, filePos, type, modifyFlags, func, params, offsetForComplex) == ERROR
                   ? ERROR
                   : SUCCESS;
    /* the positions first: a callback that deletes or rewrites must not disturb the walk */
    std::vector<UInt32> positions;
    ScanCriteriaP criteria = mdlScanCriteria_create();
    mdlScanCriteria_setModel(criteria, model);
    mdlScanCriteria_setDrawnElements(criteria);
    mdlScanCriteria_setGraphicGroupTest(criteria, group);
    mdlScanCriteria_setReturnType(criteria, MSSCANCRIT_RETURN_FILEPOS, 0, false);
    // BUFF_FULL asks for another pass, and END_OF_DGN still brings a last batch, which is taken.
    // Any other status ends the search without using the buffer.
    for (int status = BUFF_FULL; status == BUFF_FULL;)
    {
        UInt32 buffer[64];
        int count = 64;
        UInt32 at = 0;
        status = mdlScanCriteria_scan(criteria, buffer, &count, &at);
        if (status != BUFF_FULL && status != END_OF_DGN)
            break;
        positions.insert(positions.end(), buffer, buffer + count);
    }
    mdlScanCriteria_free(criteria);
    // Results of the single calls are not looked at, so a member that cannot be modified does not
    // hold up the others.
    for (UInt32 pos : positions)
        mdlModify_elementSingle(model, pos, type, modifyFlags, func, params, offsetForComplex);
    return SUCCESS;
}
