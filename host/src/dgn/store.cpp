/* The element store of a model: record slots in file-position order over one byte arena,
   the id index, and the writes (add, rewrite, delete) that every other call goes through. */
#include <algorithm>
#include "dgn/dgnEvents.h"
#include "dgn/dgnInternal.h"

using namespace dgn;

/* ---- id index ---- */

void IdIndex::clear()
{
    // With no keys at all, find and erase return early, and the next set allocates the table again
    // through grow.
    m_keys.clear();
    m_vals.clear();
    m_used = 0;
}

// Makes room for count ids with at least half the table empty. The size stays a power of two,
// which the index masks depend on: count 20 gives 64. It never shrinks the table.
void IdIndex::reserve(size_t count)
{
    size_t cap = 16;
    while (cap < count * 2)
        cap *= 2;
    if (cap <= m_keys.size())
        return;
    // After the swap these hold the old entries, which are set again one by one because their
    // places depend on the table size. Tombstones are left behind, so m_used starts again from 0.
    std::vector<ElementId> keys(cap, 0);
    std::vector<UInt32> vals(cap, 0);
    std::swap(keys, m_keys);
    std::swap(vals, m_vals);
    m_used = 0;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] && keys[i] != UINT64_MAX)
            set(keys[i], vals[i]);
}

// Asking for as many ids as there are places doubles the table: 64 places become 128.
void IdIndex::grow() { reserve(std::max<size_t>(16, m_keys.size())); }

// The multiplication spreads consecutive ids, and the callers mask the result down to the table
// size.
static inline size_t hashId(ElementId id) { return size_t((id * 0x9E3779B97F4A7C15ull) >> 17); }

void IdIndex::set(ElementId id, UInt32 slot)
{
    // Both values are markers in m_keys: 0 for a free place and UINT64_MAX for an erased one.
    if (!id || id == UINT64_MAX)
        return;
    // m_used counts erased places too. Keeping it to half the table guarantees a free place,
    // without which the probe loops would not end.
    if ((m_used + 1) * 2 > m_keys.size())
        grow();
    size_t mask = m_keys.size() - 1, i = hashId(id) & mask, tomb = SIZE_MAX;
    while (m_keys[i])
    {
        if (m_keys[i] == id)
        {
            m_vals[i] = slot;
            return;
        }
        // The first erased place is remembered but not taken yet, since the id may still follow
        // further along and would then be stored twice.
        if (m_keys[i] == UINT64_MAX && tomb == SIZE_MAX)
            tomb = i;
        i = (i + 1) & mask;
    }
    // An erased place is already counted in m_used, so only a free one raises it.
    if (tomb != SIZE_MAX)
        i = tomb;
    else
        ++m_used;
    m_keys[i] = id;
    m_vals[i] = slot;
}

// Probes from the hashed place past other ids and erased places until the first free one. *slot is
// written only when the id is found.
bool IdIndex::find(ElementId id, UInt32* slot) const
{
    if (m_keys.empty() || !id)
        return false;
    size_t mask = m_keys.size() - 1, i = hashId(id) & mask;
    while (m_keys[i])
    {
        if (m_keys[i] == id)
        {
            *slot = m_vals[i];
            return true;
        }
        i = (i + 1) & mask;
    }
    return false;
}

void IdIndex::erase(ElementId id)
{
    if (m_keys.empty() || !id)
        return;
    size_t mask = m_keys.size() - 1, i = hashId(id) & mask;
    while (m_keys[i])
    {
        if (m_keys[i] == id)
        {
            // Marked as erased and not set to 0, which would cut off ids that were placed further
            // along by the same probe.
            m_keys[i] = UINT64_MAX;
            return;
        }
        i = (i + 1) & mask;
    }
}

namespace {

/* parents of the slots [first, end) from the component counts of complex headers */
bool assignParents(DgnModel* m, size_t first, size_t end, std::string* error)
{
    // A complex header whose components are still being passed: its position, and how many records
    // below it are yet to come.
    struct Open { UInt32 pos; UInt32 left; };
    std::vector<Open> stack;
    for (size_t i = first; i < end; ++i)
    {
        ElementRefBase& s = m->slots[i];
        while (!stack.empty() && stack.back().left == 0)
            stack.pop_back();
        s.parentPos = stack.empty() ? 0 : stack.back().pos;
        // A component count covers all levels below, so each open header is reduced. Position 1
        // with count 3 and position 2 with count 1 give positions 1 to 4 the parents 0, 1, 2, 1.
        for (Open& o : stack)
            --o.left;
        const UInt8* rec = m->record(s);
        if (rd16(rec + 2) & ELMHDR_COMPLEX_HEADER)
        {
            // The count lies at byte 104 and takes 4 bytes, so a shorter record is treated as
            // having no components.
            UInt32 count = s.words * 2 >= 108 ? rd32(rec + 104) : 0;
            if (count > end - i - 1)
            {
                if (error)
                    *error = "position " + std::to_string(s.pos) + ": the complex element's component count runs past the end";
                return false;
            }
            if (count)
                stack.push_back({s.pos, count});
        }
    }
    return true;
}

// Despite the name, the model being written is searched as well. A deleted record does not count,
// which lets its id be used again.
bool liveElsewhere(DgnFile* f, ElementId id)
{
    if (!f)
        return false;
    auto check = [id](DgnModel* m) {
        UInt32 slot;
        return m && m->index.find(id, &slot) && !(rd16(m->record(m->slots[slot]) + 2) & ELMHDR_DELETED);
    };
    for (auto& m : f->models)
        if (check(m.get()))
            return true;
    return check(f->dictionary.get());
}

// Closes the undo group on whichever return is taken. rewriteRun's group encloses those of
// deleteRun and appendRun when it calls them.
struct GroupScope
{
    GroupScope() { mdlUndo_startGroup(); }
    ~GroupScope() { mdlUndo_endGroup(); }
};

// Copies the slot's bytes as they are now, so it has to be called before the record is changed.
SlotImage imageOf(DgnModel* m, UInt32 slot)
{
    const ElementRefBase& s = m->slots[slot];
    SlotImage img{m, slot, true, {}, s.parentPos};
    img.bytes.assign(m->record(s), m->record(s) + s.words * 2);
    return img;
}

} // namespace

namespace dgn {

UInt64 nextChangeCount()
{
    static UInt64 last;
    return ++last;
}

void indexRecord(DgnModel* m, UInt32 slot)
{
    const UInt8* rec = m->record(m->slots[slot]);
    if (!(rd16(rec + 2) & ELMHDR_DELETED))
        m->index.set(rd64(rec + 16), slot);
    if (rd16(rec) == ATTRIBUTE_ELM)
        indexTag(m, slot);
}

bool buildSlots(DgnModel* m, std::string* error)
{
    m->slots.clear();
    m->index.clear();
    UInt64 off = 0, size = m->arena.size();
    size_t count = 0;
    while (off < size)
    {
        const UInt8* rec = m->arena.data() + off;
        // Must pass before the length and the property word are read from the record below.
        if (const char* why = checkRecord(rec, size - off))
        {
            if (error)
                *error = "position " + std::to_string(m->slots.size() + 1) + " (byte " + std::to_string(off) + "): " + why;
            return false;
        }
        UInt32 words = rd32(rec + 4);
        bool d3 = (rd16(rec + 2) & ELMHDR_GRAPHIC) && (rd16(rec + 40) & ELMPROP_3D);
        if (words * 2 < mdlElement_fixedSize(rd16(rec), d3))
        {
            if (error)
                *error = "position " + std::to_string(m->slots.size() + 1) + " (byte " + std::to_string(off) +
                         "): the record is shorter than its type's fixed part";
            return false;
        }
        // Positions count from 1, slots from 0, and parent 0 means none. Two records of 50 words
        // get positions 1 and 2 at bytes 0 and 100. Capacity starts equal to the length.
        m->slots.push_back({m, UInt32(m->slots.size() + 1), 0, off, words, words});
        off += UInt64(words) * 2;
        ++count;
    }
    m->index.reserve(count);
    for (UInt32 i = 0; i < m->slots.size(); ++i)
    {
        indexRecord(m, i);
        ElementId id = rd64(m->record(m->slots[i]) + 16);
        // Deleted records count here too, so a new element cannot receive the id of any record in
        // the arena.
        if (m->file && id >= m->file->nextId)
            m->file->nextId = id + 1;
    }
    m->graphicCount = 0;
    m->graphicCountStale = false;
    m->changeCount = nextChangeCount();
    if (!assignParents(m, 0, m->slots.size(), error))
        return false;
    for (const ElementRefBase& s : m->slots)
        m->graphicCount += countsAsGraphic(m, s) ? 1 : 0;
    return true;
}

UInt32 runLength(DgnModel* m, UInt32 pos)
{
    ElementRefBase* s = m->slotAt(pos);
    if (!s)
        return 0;
    const UInt8* rec = m->record(*s);
    if (!(rd16(rec + 2) & ELMHDR_COMPLEX_HEADER) || s->words * 2 < 108)
        return 1;
    // The count includes nested components, so header plus count is the length of the entire run.
    return 1 + rd32(rec + 104);
}

UInt32 outermost(DgnModel* m, UInt32 pos)
{
    ElementRefBase* s = m->slotAt(pos);
    while (s && s->parentPos)
        s = m->slotAt(s->parentPos);
    return s ? s->pos : 0;
}

// Adds a header with its components, or a single element, at the end of the model. Returns the
// position of the first, or 0 when nothing was added.
UInt32 appendRun(DgnModel* m, const std::vector<const MSElement*>& run, bool)
{
    if (!m || run.empty())
        return 0;
    if (m->file && m->file->readOnly)
        return 0;
    // The entire run is checked before the first write, so a bad element cannot leave half a run
    // behind.
    for (const MSElement* el : run)
        if (checkRecord(el->bytes, MAX_ELEMENT_SIZE))
            return 0;
    GroupScope group;
    size_t first = m->slots.size();
    double now = nowMs();
    for (size_t k = 0; k < run.size(); ++k)
    {
        UInt32 bytes = recordBytes(run[k]->bytes);
        UInt64 off = m->arena.size();
        m->arena.insert(m->arena.end(), run[k]->bytes, run[k]->bytes + bytes);
        // Taken after the insert, which may move the arena and invalidate earlier pointers.
        UInt8* rec = m->arena.data() + off;
        UInt16 flags = UInt16(rd16(rec + 2) & ~ELMHDR_DELETED);
        // Only the first record stands on its own; those after it are marked as components,
        // whatever the caller had set.
        flags = k ? (flags | ELMHDR_COMPLEX) : (flags & ~ELMHDR_COMPLEX);
        wr16(rec + 2, flags);
        ElementId id = rd64(rec + 16);
        // A missing id, or one already in use by a live record, is replaced by a fresh one. Any
        // other is kept, and nextId moves past it.
        if (!id || liveElsewhere(m->file, id))
            id = m->file ? m->file->nextId++ : id;
        else if (m->file && id >= m->file->nextId)
            m->file->nextId = id + 1;
        wr64(rec + 16, id);
        wrDouble(rec + 24, now);
        UInt32 slot = UInt32(m->slots.size());
        m->slots.push_back({m, slot + 1, 0, off, bytes / 2, bytes / 2});
        txnRecord(SlotImage{m, slot, false, {}, 0});
    }
    assignParents(m, first, m->slots.size(), nullptr);
    for (size_t i = first; i < m->slots.size(); ++i)
    {
        m->graphicCount += countsAsGraphic(m, m->slots[i]) ? 1 : 0;
        indexRecord(m, UInt32(i));
        if (m->file)
            markLevelUsed(m->file, rd32(m->record(m->slots[i]) + 12));
    }
    // A separate pass, so that parents, index and counts of the full run are in place before the
    // first element is announced.
    for (size_t i = first; i < m->slots.size(); ++i)
        txnElementWritten(m, UInt32(i + 1), nullptr, m->record(m->slots[i]), dgnEvents::Add);
    return UInt32(first + 1);
}

// Only sets the deleted flag on the run; the bytes stay in the arena, so other records keep their
// offsets and positions.
bool deleteRun(DgnModel* m, UInt32 pos)
{
    UInt32 n = runLength(m, pos);
    if (!n || (m->file && m->file->readOnly))
        return false;
    ElementRefBase* s = m->slotAt(pos);
    if (rd16(m->record(*s) + 2) & ELMHDR_DELETED)
        return false;
    GroupScope group;
    std::vector<std::vector<UInt8>> old;
    for (UInt32 i = 0; i < n; ++i)
    {
        txnRecord(imageOf(m, pos - 1 + i));
        ElementRefBase& c = m->slots[pos - 1 + i];
        old.emplace_back(m->record(c), m->record(c) + c.words * 2);
        UInt8* rec = m->record(c);
        // Taken off while the record still has its old flags, to match what was added for it.
        m->graphicCount -= countsAsGraphic(m, c) ? 1 : 0;
        wr16(rec + 2, UInt16(rd16(rec + 2) | ELMHDR_DELETED));
    }
    for (UInt32 i = 0; i < n; ++i)
        txnElementWritten(m, pos + i, old[i].data(), nullptr, dgnEvents::Delete);
    return true;
}

// Replaces the run at pos and returns its position, which changes when the new run has to be
// appended. A component cannot be rewritten alone; the call has to name the outermost element.
UInt32 rewriteRun(DgnModel* m, UInt32 pos, const std::vector<const MSElement*>& run)
{
    UInt32 n = runLength(m, pos);
    if (!n || run.empty() || (m->file && m->file->readOnly) || m->slotAt(pos)->parentPos)
        return 0;
    if (rd16(m->record(*m->slotAt(pos)) + 2) & ELMHDR_DELETED)
        return 0;
    for (const MSElement* el : run)
        if (checkRecord(el->bytes, MAX_ELEMENT_SIZE))
            return 0;
    GroupScope group;
    bool inPlace = run.size() == n;
    // Capacity is the room first given to the record, not its present length. One made with 60
    // words and since cut to 40 still takes 55 in place.
    for (UInt32 i = 0; inPlace && i < n; ++i)
        inPlace = recordBytes(run[i]->bytes) / 2 <= m->slots[pos - 1 + i].capacity;
    if (!inPlace)
    {
        /* the old run stays as deleted records; the new one keeps its element ids */
        std::vector<ElementId> ids;
        for (UInt32 i = 0; i < n; ++i)
            ids.push_back(rd64(m->record(m->slots[pos - 1 + i]) + 16));
        // Deleting first frees the ids; otherwise appendRun would find them live and hand out new
        // ones.
        deleteRun(m, pos);
        std::vector<std::unique_ptr<UInt8[]>> copies;
        std::vector<const MSElement*> fixed;
        for (size_t k = 0; k < run.size(); ++k)
        {
            UInt32 bytes = recordBytes(run[k]->bytes);
            copies.emplace_back(new UInt8[bytes]);
            std::memcpy(copies.back().get(), run[k]->bytes, bytes);
            // Only elements that come without an id inherit one, by their place in the run. Those
            // beyond the old run's length get a fresh id in appendRun.
            if (!rd64(copies.back().get() + 16) && k < ids.size())
                wr64(copies.back().get() + 16, ids[k]);
            fixed.push_back(reinterpret_cast<const MSElement*>(copies.back().get()));
        }
        return appendRun(m, fixed, false);
    }
    double now = nowMs();
    std::vector<std::vector<UInt8>> old;
    for (UInt32 i = 0; i < n; ++i)
    {
        UInt32 slot = pos - 1 + i;
        ElementRefBase& s = m->slots[slot];
        m->graphicCount -= countsAsGraphic(m, s) ? 1 : 0;
        txnRecord(imageOf(m, slot));
        UInt8* rec = m->record(s);
        old.emplace_back(rec, rec + s.words * 2);
        ElementId id = rd64(rec + 16);
        UInt32 bytes = recordBytes(run[i]->bytes);
        std::memcpy(rec, run[i]->bytes, bytes);
        s.words = bytes / 2;
        UInt16 flags = UInt16(rd16(rec + 2) & ~ELMHDR_DELETED);
        wr16(rec + 2, i ? (flags | ELMHDR_COMPLEX) : (flags & ~ELMHDR_COMPLEX));
        ElementId nid = rd64(rec + 16);
        // A missing id, or one that another live record has, falls back to the old one. With a
        // genuinely new id the old entry leaves the index, and indexRecord enters the new one
        // below.
        if (!nid || (nid != id && liveElsewhere(m->file, nid)))
            wr64(rec + 16, id);
        else if (nid != id)
            m->index.erase(id);
        wrDouble(rec + 24, now);
        if (m->file)
            markLevelUsed(m->file, rd32(rec + 12));
    }
    // Needed even though positions stay, because the new headers may divide the same records
    // differently.
    assignParents(m, pos - 1, pos - 1 + n, nullptr);
    for (UInt32 i = 0; i < n; ++i)
    {
        m->graphicCount += countsAsGraphic(m, m->slots[pos - 1 + i]) ? 1 : 0;
        indexRecord(m, pos - 1 + i);
    }
    for (UInt32 i = 0; i < n; ++i)
        txnElementWritten(m, pos + i, old[i].data(), m->record(m->slots[pos - 1 + i]), dgnEvents::Modify);
    return pos;
}

} // namespace dgn
