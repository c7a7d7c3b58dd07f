/* The one transaction manager: every record write is kept in the open group so that the
   group can be undone and redone; the events fire from here. */
#include <algorithm>
#include <deque>
#include "dgn/dgnEvents.h"
#include "dgn/dgnInternal.h"

using namespace dgn;

namespace {

// Keeps the history of record writes per slot and replays it backwards for undo or forwards for
// redo. A write hands its old image to txnRecord, which adds it to the newest group;
// txnElementWritten then marks the model changed and tells the handlers. mdlUndo_endGroup adds the
// end images that redo needs. The undo and redo lists, the nesting depth and the replay flag sit
// in one shared Manager, while the handlers sit in three lists under a common handle counter.
struct Image
{
    bool   live = false;               /* false: the slot did not exist yet */
    std::vector<UInt8> bytes;
    UInt32 parentPos = 0;
};

// Holds the model as a bare pointer and does not own it, so txnForgetModel has to run before a
// model is destroyed.
struct Change
{
    DgnModel* model;
    UInt32    slot;
    Image     before, after;
};

struct Group { std::vector<Change> changes; };

/* groups kept for undo; older ones are dropped */
const size_t kMaxGroups = 256;

struct Manager
{
    /* the oldest group goes when the history is full: a deque drops it without moving the rest */
    std::deque<Group> undo, redo;
    int  depth = 0;                    /* open mdlUndo_startGroup calls */
    // Set while undo or redo writes images back, so that openGroup refuses to record and the
    // replay does not enter the history.
    bool replaying = false;
};

Manager& mgr()
{
    static Manager m;
    return m;
}

template <class H> struct Handlers
{
    std::vector<std::pair<int, H>> list;
};
int gNextHandle = 1;
Handlers<dgnEvents::ElementWritten> gWritten;
Handlers<dgnEvents::ChangeTrack>    gChange;
Handlers<dgnEvents::UndoFinished>   gUndo;

Image capture(DgnModel* m, UInt32 slot)
{
    // A slot past the end gives an image with live still false, which apply later takes as "not
    // there before the write".
    Image img;
    if (slot < m->slots.size())
    {
        const ElementRefBase& s = m->slots[slot];
        img.live = true;
        // The length is held in 16-bit words, hence the factor 2 for bytes.
        img.bytes.assign(m->record(s), m->record(s) + s.words * 2);
        img.parentPos = s.parentPos;
    }
    return img;
}

void apply(DgnModel* m, UInt32 slot, const Image& img)
{
    if (m->file)
        m->file->changed = true;
    m->changeCount = nextChangeCount();
    ElementRefBase& s = m->slots[slot];
    UInt8* rec = m->record(s);
    ElementId oldId = rd64(rec + 16);
    // The old record leaves the count before its bytes are overwritten, and the new one joins
    // after; a slot that ends up deleted here is not added back.
    m->graphicCount -= countsAsGraphic(m, s) ? 1 : 0;
    if (!img.live)
    {
        /* the slot was appended by the write: it stays, deleted */
        wr16(rec + 2, UInt16(rd16(rec + 2) | ELMHDR_DELETED));
        // The id is dropped only while the index still points at this slot; an entry that leads to
        // another slot stays.
        UInt32 at;
        if (m->index.find(oldId, &at) && at == slot)
            m->index.erase(oldId);
        return;
    }
    std::memcpy(rec, img.bytes.data(), img.bytes.size());
    s.words = UInt32(img.bytes.size() / 2);
    s.parentPos = img.parentPos;
    m->graphicCount += countsAsGraphic(m, s) ? 1 : 0;
    indexRecord(m, slot);
}

// Gives the group that takes the next change, or null during a replay. With an empty history it
// creates a group, so a write needs no earlier mdlUndo_startGroup.
Group* openGroup()
{
    Manager& g = mgr();
    if (g.replaying)
        return nullptr;
    if (g.undo.empty())
        g.undo.emplace_back();
    return &g.undo.back();
}

} // namespace

namespace dgn {

void txnRecord(SlotImage&& before)
{
    Group* grp = openGroup();
    if (!grp)
        return;
    Change c{before.model, before.slot, {}, {}};
    c.before.live = before.existed;
    c.before.bytes = std::move(before.bytes);
    c.before.parentPos = before.parentPos;
    grp->changes.push_back(std::move(c));
    // A new write makes the undone groups obsolete, since their images no longer follow from the
    // current state.
    mgr().redo.clear();
}

void txnElementWritten(DgnModel* m, UInt32 pos, const UInt8* oldRec, const UInt8* newRec, int action)
{
    m->lastPos = pos;
    m->changeCount = nextChangeCount();
    if (m->file)
        m->file->changed = true;
    // The model's position, count and changed flag are already set above; only the copying is
    // skipped when nobody listens.
    if (gWritten.list.empty() && gChange.list.empty())
        return;
    /* handlers get aligned copies: records in the arena lie on any even byte */
    auto aligned = [](const UInt8* rec, std::vector<UInt64>& buf) -> const MSElement* {
        if (!rec)
            return nullptr;
        // Rounded up to whole 8-byte units plus 13 zeroed ones: a 100-byte record gets 13 + 13 =
        // 26 units, or 208 bytes. The buffers die with this call, so a handler must copy what it
        // wants to keep.
        buf.assign((recordBytes(rec) + 7) / 8 + 13, 0);
        std::memcpy(buf.data(), rec, recordBytes(rec));
        return reinterpret_cast<const MSElement*>(buf.data());
    };
    std::vector<UInt64> nbuf, obuf;
    const MSElement* nel = aligned(newRec, nbuf);
    const MSElement* oel = aligned(oldRec, obuf);
    DgnModelRefP ref = &m->root;
    // Without a new record the handlers get the old one; the change-track handlers get both, and
    // either may be null.
    dgnEvents::fireElementWritten(ref, pos, nel ? nel : oel, action);
    dgnEvents::fireChangeTrack(nel, oel, action, ref, pos);
}

} // namespace dgn

void dgn::txnForgetModel(DgnModel* m)
{
    Manager& g = mgr();
    // Both lists are swept, but the groups themselves stay, possibly empty; mdlUndo_undo skips
    // empty ones.
    for (auto* list : {&g.undo, &g.redo})
        for (Group& grp : *list)
            grp.changes.erase(std::remove_if(grp.changes.begin(), grp.changes.end(),
                                             [m](const Change& c) { return c.model == m; }),
                              grp.changes.end());
}

StatusInt mdlUndo_startGroup()
{
    Manager& g = mgr();
    // Only the outermost call opens a group; nested calls just raise the depth and share it.
    if (g.depth++ == 0)
        g.undo.emplace_back();
    return SUCCESS;
}

StatusInt mdlUndo_endGroup()
{
    Manager& g = mgr();
    if (g.depth == 0)
        return ERROR;
    // Inner ends only lower the depth; the work below waits for the outermost one.
    if (--g.depth || g.undo.empty())
        return SUCCESS;
    if (g.undo.size() > kMaxGroups)
        g.undo.erase(g.undo.begin(), g.undo.begin() + (g.undo.size() - kMaxGroups));
    if (g.undo.back().changes.empty())
        g.undo.pop_back();
    else
        for (Change& c : g.undo.back().changes)   /* redo restores the group's end state */
            c.after = capture(c.model, c.slot);
    return SUCCESS;
}

// Starts a new group without raising the depth, so it needs no matching end. Inside an open group
// it does nothing, which keeps that group a single undo step.
StatusInt mdlUndo_mark()
{
    Manager& g = mgr();
    if (g.depth == 0)
        g.undo.emplace_back();
    return SUCCESS;
}

StatusInt mdlUndo_undo()
{
    Manager& g = mgr();
    while (!g.undo.empty() && g.undo.back().changes.empty())
        g.undo.pop_back();
    if (g.undo.empty() || g.depth)
        return ERROR;
    Group grp = std::move(g.undo.back());
    g.undo.pop_back();
    g.replaying = true;
    // Newest first, so that a slot written several times ends with its earliest image: for A to B
    // to C, first B, then A.
    for (auto it = grp.changes.rbegin(); it != grp.changes.rend(); ++it)
        apply(it->model, it->slot, it->before);
    g.replaying = false;
    g.redo.push_back(std::move(grp));
    // Fired once the group is on the redo list and the replay flag is down, so handlers see the
    // finished state.
    dgnEvents::fireUndoFinished(true);
    return SUCCESS;
}

StatusInt mdlUndo_redo()
{
    Manager& g = mgr();
    if (g.redo.empty() || g.depth)
        return ERROR;
    Group grp = std::move(g.redo.back());
    g.redo.pop_back();
    g.replaying = true;
    // Oldest first, the reverse of undo, so slots come back in the order in which they were
    // written.
    for (Change& c : grp.changes)
        apply(c.model, c.slot, c.after);
    g.replaying = false;
    g.undo.push_back(std::move(grp));
    dgnEvents::fireUndoFinished(false);
    return SUCCESS;
}

namespace dgnEvents {

// One counter serves all three lists, so a handle is unique among them and remove needs no hint
// about the kind.
int onElementWritten(ElementWritten h) { gWritten.list.emplace_back(gNextHandle, std::move(h)); return gNextHandle++; }
int onChangeTrack(ChangeTrack h) { gChange.list.emplace_back(gNextHandle, std::move(h)); return gNextHandle++; }
int onUndoFinished(UndoFinished h) { gUndo.list.emplace_back(gNextHandle, std::move(h)); return gNextHandle++; }

void remove(int handle)
{
    auto drop = [handle](auto& l) {
        l.erase(std::remove_if(l.begin(), l.end(), [handle](const auto& p) { return p.first == handle; }), l.end());
    };
    drop(gWritten.list), drop(gChange.list), drop(gUndo.list);
}

// The handle counter runs on, so a handle from before the clearing cannot match a later handler.
void clear()
{
    gWritten.list.clear(), gChange.list.clear(), gUndo.list.clear();
}

void fireElementWritten(DgnModelRefP model, UInt32 pos, const MSElement* el, int action)
{
    // Runs in order of registration. A handler must not add to or remove from this list meanwhile,
    // as that would invalidate the loop's iterators.
    for (auto& h : gWritten.list)
        h.second(model, pos, el, action);
}

void fireChangeTrack(const MSElement* n, const MSElement* o, int action, DgnModelRefP model, UInt32 pos)
{
    for (auto& h : gChange.list)
        h.second(n, o, action, model, pos);
}

void fireUndoFinished(bool undo)
{
    for (auto& h : gUndo.list)
        h.second(undo);
}

} // namespace dgnEvents
