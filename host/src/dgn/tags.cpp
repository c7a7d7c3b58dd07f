/* Tags: tag-set definitions in the file's tag-set table and tag elements (type 37).

   A set is one table entry (id, name, data): u16 version 1, u16 count, the report name,
   then per tag u16 id, u16 properties, name, prompt and the default value; a text is a u16
   count of UTF-16 units and the units; a value is its u16 type and, by type, a text (1),
   i16 (3), i32 (4), a double (5) or nothing (6).

   A tag element is a graphic record of a fixed 248 bytes: u32 set id 104, u16 tag id 108,
   u16 value type 110, u64 target element id 112, u32 font 120, u16 justification 124, u16
   value length 126 (UTF-16 units of a text), width 128, height 136, origin 144, the
   rotation's nine doubles 168, the number value 240 (i16, i32 or double); the text value's
   units follow at 248. Display off is the invisible property bit. */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include "core/hostUtil.h"
#include "dgn/namedTables.h"
#include "mdlTag.h"

using namespace dgn;

namespace {

// Stores tag-set definitions as packed table entries and tag elements as raw records that name
// their set and tag by id. Set data goes out through Writer and comes back through Reader, which
// must agree field by field. The public functions resolve the model, decode a fresh SetDef for
// each call and work on that copy, so a change to a set counts only once it is encoded again and
// handed to the table. A set has to exist before one of its tags can be created or extracted.
// Finding the tags of an element goes through the model's tagTargets index, which indexTag fills
// and mdlTag_getElementTags checks against the records.
const UInt32 kTagFixed = 248;
const UInt16 kSetVersion = 1;

// Both end codes and every code between them pass, so the test depends on the numeric order of the
// type constants.
bool validType(int type)
{
    return type >= MS_TAGTYPE_CHAR && type <= MS_TAGTYPE_WCHAR;
}

bool isText(int type) { return type == MS_TAGTYPE_CHAR || type == MS_TAGTYPE_WCHAR; }

// Null counts as empty, and at most max units are looked at, so the text needs no terminator
// within them. Callers that must refuse a long name pass the limit plus one: a result above the
// limit then means too long.
size_t boundedLength(const MSWChar* text, size_t max) { return text ? wcsnlen(text, max) : 0; }

// Compares without regard to case, so "Room" equals "ROOM". The loop stops at the first
// terminator, and the last test requires both strings to end there: "Room" and "Room1" differ.
// Neither pointer may be null.
bool sameName(const MSWChar* a, const MSWChar* b)
{
    size_t i = 0;
    for (; a[i] && b[i]; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return !a[i] && !b[i];
}

/* ---- the set's table entry ---- */

struct Writer
{
    std::vector<UInt8> out;
    // Low byte first whatever the host's byte order: 0x0102 goes out as 02 01.
    void u16(UInt16 v) { out.push_back(UInt8(v)), out.push_back(UInt8(v >> 8)); }
    void raw(const void* p, size_t n) { out.insert(out.end(), (const UInt8*)p, (const UInt8*)p + n); }
    // Text beyond max units is cut without an error, and null is written as a count of zero.
    void text(const MSWChar* t, size_t max)
    {
        size_t n = boundedLength(t, max);
        u16(UInt16(n));
        // A character above 0xFFFF does not fit one unit. It becomes a single '?', which keeps the
        // number of units equal to the count already written.
        for (size_t i = 0; i < n; ++i)
            u16(UInt16(t[i] > 0xFFFF ? L'?' : t[i]));
    }
    // The value carries no length besides a text's own count, so Reader::value must consume
    // exactly the same bytes for each type, or all later tags in the entry would be read from the
    // wrong place.
    void value(const DgnTagValue& v)
    {
        u16(UInt16(v.type));
        UInt8 b[8];
        switch (v.type)
        {
        case MS_TAGTYPE_CHAR:
        case MS_TAGTYPE_WCHAR: text(v.stringValue, TAG_STRING_MAX); break;
        case MS_TAGTYPE_SINT: wr16(b, UInt16(v.shortValue)), raw(b, 2); break;
        case MS_TAGTYPE_LINT: wr32(b, UInt32(v.longValue)), raw(b, 4); break;
        case MS_TAGTYPE_DOUBLE: wrDouble(b, v.doubleValue), raw(b, 8); break;
        default: break;
        }
    }
};

// A bounds-checked cursor over bytes it does not own, so the vector must outlive it. Failure is
// sticky: after one short read, ok stays false and later reads give zero or leave their output
// alone. A caller can therefore make several reads and test ok once.
struct Reader
{
    const std::vector<UInt8>& in;
    size_t at = 0;
    bool   ok = true;
    // Only tests; the caller moves the cursor itself after a successful read.
    bool need(size_t n) { return ok = ok && at + n <= in.size(); }
    UInt16 u16()
    {
        if (!need(2))
            return 0;
        at += 2;
        return rd16(in.data() + at - 2);
    }
    // The output needs room for max units and a terminator. A stored count above max is a failure
    // here, not a cut, and nothing is written to the output then.
    void text(MSWChar* out, size_t max)
    {
        size_t n = u16();
        if (n > max || !need(2 * n))
        {
            ok = false;
            return;
        }
        for (size_t i = 0; i < n; ++i)
            out[i] = rd16(in.data() + at + 2 * i);
        out[n] = 0;
        at += 2 * n;
    }
    void value(DgnTagValue& v)
    {
        v.type = u16();
        switch (v.type)
        {
        case MS_TAGTYPE_CHAR:
        case MS_TAGTYPE_WCHAR: text(v.stringValue, TAG_STRING_MAX); break;
        case MS_TAGTYPE_SINT: v.shortValue = Int16(u16()); break;
        case MS_TAGTYPE_LINT:
            if (need(4))
                v.longValue = Int32(rd32(in.data() + at)), at += 4;
            break;
        case MS_TAGTYPE_DOUBLE:
            if (need(8))
                v.doubleValue = rdDouble(in.data() + at), at += 8;
            break;
        case MS_TAGTYPE_BINARY: break;
        // An unknown type has no known length, so the position of whatever follows can't be worked
        // out and the whole read fails.
        default: ok = false;
        }
    }
};

// A decoded copy of one table entry. Pointers returned by tagNamed point into tags, so they last
// only as long as this object and its vector stay unchanged.
struct SetDef
{
    UInt32 id = 0;
    std::wstring name;
    // Holds the 511 units that encodeSet and decodeSet allow, plus the terminator.
    MSWChar report[512] = {};
    std::vector<DgnTagDefinition> tags;
};

// The order of the writes is the stored format and is mirrored in decodeSet, so the two must
// change together. The tag count is narrowed to 16 bits, which is why mdlTag_createSetDef refuses
// more than 0xFFFF tags.
std::vector<UInt8> encodeSet(const MSWChar* report, const std::vector<DgnTagDefinition>& tags)
{
    Writer w;
    w.u16(kSetVersion);
    w.u16(UInt16(tags.size()));
    w.text(report, 511);
    for (const DgnTagDefinition& d : tags)
    {
        w.u16(d.id);
        w.u16(d.propsMask);
        w.text(d.name, TAG_NAME_MAX);
        w.text(d.prompt, TAG_PROMPT_MAX);
        w.value(d.value);
    }
    return w.out;
}

// On false the output may be partly filled, so it may be used only after true. The id and name
// come from the table entry itself, not from its data bytes.
bool decodeSet(SetDef& out, const TableEntry& e)
{
    Reader r{e.data};
    if (r.u16() != kSetVersion)
        return false;
    size_t count = r.u16();
    r.text(out.report, 511);
    out.tags.assign(count, DgnTagDefinition{});
    for (DgnTagDefinition& d : out.tags)
    {
        d.id = r.u16();
        d.propsMask = r.u16();
        r.text(d.name, TAG_NAME_MAX);
        r.text(d.prompt, TAG_PROMPT_MAX);
        r.value(d.value);
        // Tested for each tag so that a large count in a short entry stops at the first missing
        // tag.
        if (!r.ok)
            return false;
    }
    out.id = e.id;
    out.name = e.name;
    // With a count of zero the loop never runs, so this is where a failed read of the count or
    // report name shows.
    return r.ok;
}

DgnFile* fileOf(DgnModelRefP model)
{
    DgnModel* m = modelOf(model);
    return m ? m->file : nullptr;
}

// False stands both for a missing entry and for one that can't be decoded; callers report either
// as not found.
bool findSet(SetDef& out, DgnFile* file, const MSWChar* setName)
{
    const TableEntry* e = findNamedEntry(file, DGNTABLE_TagSet, setName);
    return e && decodeSet(out, *e);
}

bool findSetById(SetDef& out, DgnFile* file, UInt32 id)
{
    const TableEntry* e = findNumberedEntry(file, DGNTABLE_TagSet, id);
    return e && decodeSet(out, *e);
}

// Takes the first match. Names within a set made by mdlTag_createSetDef are unique without regard
// to case, so there is no second one to miss.
const DgnTagDefinition* tagNamed(const SetDef& set, const MSWChar* tagName)
{
    for (const DgnTagDefinition& d : set.tags)
        if (sameName(d.name, tagName))
            return &d;
    return nullptr;
}

/* ---- tag elements ---- */

bool isTagRecord(const UInt8* rec, UInt32 bytes)
{
    // The size is tested first, because the fixed tag fields may be read only when all 248 bytes
    // are there.
    return bytes >= kTagFixed && rd16(rec) == ATTRIBUTE_ELM && (rd16(rec + 2) & ELMHDR_GRAPHIC);
}

/* the characters a tag shows, for its range */
size_t shownLength(const DgnTagValue& v)
{
    // Numbers are formatted only to count their characters: -120 gives 4 and 2.5 gives 3. A
    // negative result from swprintf is turned into 0 before the cast, which would otherwise make
    // it a huge size.
    wchar_t buf[64];
    switch (v.type)
    {
    case MS_TAGTYPE_CHAR:
    case MS_TAGTYPE_WCHAR: return boundedLength(v.stringValue, TAG_STRING_MAX);
    case MS_TAGTYPE_SINT: return size_t(std::max(0, std::swprintf(buf, 64, L"%d", int(v.shortValue))));
    case MS_TAGTYPE_LINT: return size_t(std::max(0, std::swprintf(buf, 64, L"%d", int(v.longValue))));
    case MS_TAGTYPE_DOUBLE: return size_t(std::max(0, std::swprintf(buf, 64, L"%g", v.doubleValue)));
    default: return 0;
    }
}

} // namespace

namespace dgn {

// Lists the slot under the id of the element the tag is attached to. It only adds: a tag that
// later points elsewhere stays in its old list too, so readers of the index must check each record
// again.
void indexTag(DgnModel* m, UInt32 slot)
{
    const UInt8* rec = m->record(m->slots[slot]);
    if (!isTagRecord(rec, recordBytes(rec)))
        return;
    std::vector<UInt32>& slots = m->tagTargets[rd64(rec + 112)];
    // Indexing the same slot twice must not list the tag twice.
    if (std::find(slots.begin(), slots.end(), slot) == slots.end())
        slots.push_back(slot);
}

} // namespace dgn

/* ---- set definitions ---- */

StatusInt mdlTag_createSetDef(const MSWChar* setName, const MSWChar* reportName, const DgnTagDefinition* tagDefs,
                              int numTagDefs, DgnModelRefP model)
{
    // One unit more than the limit is scanned, so a name of exactly TAG_NAME_MAX passes and a
    // longer one is refused instead of cut. A null name gives 0 and is refused too.
    size_t nameLength = boundedLength(setName, TAG_NAME_MAX + 1);
    if (!nameLength || nameLength > TAG_NAME_MAX || !tagDefs || numTagDefs <= 0 || numTagDefs > 0xFFFF)
        return MDLERR_BADARG;
    DgnFile* file = fileOf(model);
    if (!file)
        return MDLERR_NOMODEL;
    if (file->readOnly)
        return MDLERR_READONLY;
    if (findNamedEntry(file, DGNTABLE_TagSet, setName))
        return MDLERR_FILEEXISTS;
    // Ids are assigned in a copy, leaving the caller's array as it was.
    std::vector<DgnTagDefinition> tags(tagDefs, tagDefs + numTagDefs);
    for (size_t i = 0; i < tags.size(); ++i)
    {
        DgnTagDefinition& d = tags[i];
        size_t n = boundedLength(d.name, TAG_NAME_MAX + 1);
        if (!n || n > TAG_NAME_MAX || !validType(d.value.type))
            return MDLERR_BADARG;
        // Comparing with the earlier tags alone covers each pair once. "Size" and "SIZE" clash,
        // since lookups by name ignore case.
        for (size_t k = 0; k < i; ++k)
            if (sameName(tags[k].name, d.name))
                return MDLERR_BADARG;
        // Any id the caller set is replaced by the position counted from 1. The limit of 0xFFFF
        // tags lets the last id still fit in 16 bits.
        d.id = UInt16(i + 1);
    }
    // The new set gets one more than the highest id in use: 1, 2 and 7 give 8, and an empty table
    // gives 1. Gaps are not filled.
    UInt32 id = 1;
    if (file->tables.count(DGNTABLE_TagSet))
        for (const TableEntry& e : file->tables[DGNTABLE_TagSet])
            id = std::max(id, e.id + 1);
    std::vector<UInt8> data = encodeSet(reportName, tags);
    return mdlDgnFileObj_addTableEntry(file, DGNTABLE_TagSet, id, setName, data.data(), UInt32(data.size()));
}

// On success the caller owns the array and hands it back to mdlTag_freeTagDefs. All outputs stay
// untouched on failure.
StatusInt mdlTag_getSetDef(DgnTagDefinition** tagDefs, int* numTagDefs, MSWChar* reportName, const MSWChar* setName,
                           DgnModelRefP model)
{
    if (!tagDefs || !numTagDefs || !setName)
        return MDLERR_BADARG;
    SetDef set;
    if (!findSet(set, fileOf(model), setName))
        return MDLERR_NOTFOUND;
    // Allocated with the C allocator because mdlTag_freeTagDefs releases it with std::free.
    auto* block = static_cast<DgnTagDefinition*>(std::calloc(set.tags.size(), sizeof(DgnTagDefinition)));
    if (!block)
        return MDLERR_INSFMEMORY;
    std::copy(set.tags.begin(), set.tags.end(), block);
    *tagDefs = block;
    *numTagDefs = int(set.tags.size());
    // No buffer size is passed in, so the caller's buffer must hold 512 units: up to 511 of text
    // and the terminator.
    if (reportName)
        std::wmemcpy(reportName, set.report, wcslen(set.report) + 1);
    return SUCCESS;
}

void mdlTag_freeTagDefs(DgnTagDefinition* tagDefs, int)
{
    std::free(tagDefs);
}

StatusInt mdlTag_getTagDef(DgnTagDefinition* tagDef, const MSWChar* setName, const MSWChar* tagName, DgnModelRefP model)
{
    if (!tagDef || !setName || !tagName)
        return MDLERR_BADARG;
    SetDef set;
    const DgnTagDefinition* d = findSet(set, fileOf(model), setName) ? tagNamed(set, tagName) : nullptr;
    if (!d)
        return MDLERR_NOTFOUND;
    *tagDef = *d;
    return SUCCESS;
}

// Reads the whole set, replaces one definition and encodes everything again. Only the properties,
// prompt and default value come from the caller.
StatusInt mdlTag_setTagDef(const DgnTagDefinition* tagDef, const MSWChar* setName, const MSWChar* tagName,
                           DgnModelRefP model)
{
    if (!tagDef || !setName || !tagName || !validType(tagDef->value.type))
        return MDLERR_BADARG;
    DgnFile* file = fileOf(model);
    SetDef set;
    if (!findSet(set, file, setName))
        return MDLERR_NOTFOUND;
    auto it = std::find_if(set.tags.begin(), set.tags.end(), [&](const DgnTagDefinition& d) { return sameName(d.name, tagName); });
    if (it == set.tags.end())
        return MDLERR_NOTFOUND;
    if (file->readOnly)
        return MDLERR_READONLY;
    DgnTagDefinition changed = *tagDef;
    // The stored name is kept, so this call can't rename a tag into a clash with another one.
    std::wmemcpy(changed.name, it->name, TAG_NAME_MAX + 1);
    // Tag elements refer to their tag by this id, so it has to survive the change.
    changed.id = it->id;
    *it = changed;
    std::vector<UInt8> data = encodeSet(set.report, set.tags);
    return mdlDgnFileObj_addTableEntry(file, DGNTABLE_TagSet, set.id, set.name.c_str(), data.data(), UInt32(data.size()));
}

/* ---- tag elements ---- */

StatusInt mdlTag_create(MSElement* tagEl, const MSElement* templateEl, const MSWChar* setName, const MSWChar* tagName,
                        const DgnTagValue* value, ElementId target, const DPoint3d* origin, const RotMatrix* rotation,
                        const TextSizeParam* size, const TextParamWide* params, const bool* displayed,
                        DgnModelRefP model)
{
    if (!tagEl || !setName || !tagName || !origin)
        return MDLERR_BADARG;
    DgnModel* m = modelOf(model);
    if (!m || !m->file)
        return MDLERR_NOMODEL;
    SetDef set;
    const DgnTagDefinition* def = findSet(set, m->file, setName) ? tagNamed(set, tagName) : nullptr;
    if (!def)
        return MDLERR_NOTFOUND;
    // Without a value the tag takes the default from its definition. A given value must have
    // exactly the defined type; even the two text types are not interchangeable.
    const DgnTagValue& v = value ? *value : def->value;
    if (v.type != def->value.type)
        return MDLERR_BADARG;
    // Longer text is cut at TAG_STRING_MAX. Five units give a record of 248 + 10 = 258 bytes; a
    // number always gives 248.
    size_t units = isText(v.type) ? boundedLength(v.stringValue, TAG_STRING_MAX) : 0;
    UInt32 bytes = kTagFixed + UInt32(2 * units);

    UInt8 head[104] = {};
    // Copied before the output is cleared, so the template may be the same element as the output.
    // Without a template the header stays zero.
    if (templateEl)
        std::memcpy(head, templateEl->bytes, 104);
    std::memset(tagEl->bytes, 0, bytes);
    UInt8* p = tagEl->bytes;
    wr16(p, ATTRIBUTE_ELM);
    wr16(p + 2, ELMHDR_GRAPHIC);
    // Sizes are in 16-bit words. The attribute offset below equals the record size, meaning that
    // no attributes follow.
    wr32(p + 4, bytes / 2);
    wr32(p + 8, bytes / 2);
    wr32(p + 12, templateEl ? rd32(head + 12) : LEVEL_DEFAULT_LEVEL_ID);
    if (templateEl)
    {
        std::memcpy(p + 32, head + 32, 8);      /* graphic group, priority */
        std::memcpy(p + 44, head + 44, 12);     /* style, weight, colour */
    }
    // An explicit flag from the caller wins over the display property of the definition.
    bool shown = displayed ? *displayed : !(def->propsMask & TAG_PROP_DISPLAY_OFF);
    // Only the class bits are taken from the template; dimension and visibility are set afresh for
    // this model and tag.
    UInt16 props = UInt16(rd16(head + 40) & ELMPROP_CLASS_MASK);
    if (m->is3D)
        props |= ELMPROP_3D;
    if (!shown)
        props |= ELMPROP_INVISIBLE;
    wr16(p + 40, props);

    wr32(p + 104, set.id);
    wr16(p + 108, def->id);
    wr16(p + 110, UInt16(v.type));
    wr64(p + 112, target);
    wr32(p + 120, params ? params->font : 0);
    wr16(p + 124, UInt16(params ? params->just : 0));
    wr16(p + 126, UInt16(units));
    double width = size ? size->width : 1.0, height = size ? size->height : 1.0;
    wrDouble(p + 128, width);
    wrDouble(p + 136, height);
    wrDouble(p + 144, origin->x), wrDouble(p + 152, origin->y), wrDouble(p + 160, origin->z);
    RotMatrix identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const RotMatrix& r = rotation ? *rotation : identity;
    // Stored row by row: i = 5 is row 1, column 2, at offset 208. mdlTag_extract uses the same
    // order.
    for (int i = 0; i < 9; ++i)
        wrDouble(p + 168 + 8 * i, r.form3d[i / 3][i % 3]);
    switch (v.type)
    {
    case MS_TAGTYPE_SINT: wr16(p + 240, UInt16(v.shortValue)); break;
    case MS_TAGTYPE_LINT: wr32(p + 240, UInt32(v.longValue)); break;
    case MS_TAGTYPE_DOUBLE: wrDouble(p + 240, v.doubleValue); break;
    // Text has nothing at 240; its units are written after the fixed part below.
    default: break;
    }
    for (size_t i = 0; i < units; ++i)
        wr16(p + kTagFixed + 2 * i, UInt16(v.stringValue[i] > 0xFFFF ? L'?' : v.stringValue[i]));

    /* the range of the text it shows, unrotated as a text's */
    double len = double(std::max<size_t>(1, shownLength(v)));
    // A width of 2 and five characters starting at x = 10 reach x = 20. Empty text counts as one
    // character, so the range keeps some width.
    double low[3] = {origin->x, origin->y, origin->z}, high[3] = {origin->x + width * len, origin->y + height, origin->z};
    // Ordered by min and max because a negative width or height would swap the corners.
    for (int i = 0; i < 3; ++i)
        wrDouble(p + 56 + 8 * i, std::min(low[i], high[i])), wrDouble(p + 80 + 8 * i, std::max(low[i], high[i]));
    return SUCCESS;
}

// An element without tags is a success with a null chain and a count of zero.
StatusInt mdlTag_getElementTags(MSElementDescr** tags, int* numTags, const MSElement* element, DgnModelRefP model)
{
    if (!tags || !numTags || !element)
        return MDLERR_BADARG;
    *tags = nullptr;
    *numTags = 0;
    DgnModel* m = modelOf(model);
    if (!m)
        return MDLERR_BADARG;
    ElementId id = mdlElement_getID(element);
    auto it = id ? m->tagTargets.find(id) : m->tagTargets.end();
    if (it == m->tagTargets.end())
        return SUCCESS;
    /* an index entry may be stale: a tag since deleted or rewritten for another element */
    std::vector<UInt32> live;
    for (UInt32 slot : it->second)
    {
        const UInt8* rec = m->record(m->slots[slot]);
        if (!(rd16(rec + 2) & ELMHDR_DELETED) && isTagRecord(rec, recordBytes(rec)) && rd64(rec + 112) == id)
            live.push_back(slot);
    }
    // The index holds slots in the order they were added; sorting returns the tags in slot order.
    std::sort(live.begin(), live.end());
    MSElementDescr* chain = nullptr;
    for (UInt32 slot : live)
    {
        MSElementDescr* d = readDescr(m, model, slot + 1);
        // A tag that can't be read is left out of the count too, which covers only the descriptors
        // put in the chain.
        if (!d)
            continue;
        if (chain)
            mdlElmdscr_addToChain(chain, d);
        else
            chain = d;
        ++*numTags;
    }
    *tags = chain;
    return SUCCESS;
}

// Every output may be null. All checks and the set lookup come before the first output is written,
// so a failure leaves the outputs alone. The set must be found even if only the geometry is
// wanted.
StatusInt mdlTag_extract(MSWChar* setName, MSWChar* tagName, bool* displayed, DgnTagValue* value, DPoint3d* origin,
                         RotMatrix* rotation, TextSizeParam* size, TextParamWide* params, ElementId* target,
                         const MSElement* tagEl, DgnModelRefP model)
{
    if (!tagEl || mdlElement_getType(tagEl) != ATTRIBUTE_ELM)
        return MDLERR_BADARG;
    const UInt8* p = tagEl->bytes;
    UInt32 bytes = recordBytes(p);
    if (!isTagRecord(p, bytes))
        return MDLERR_BADELEMENT;
    // The body ends where the attributes start, or at the record's end when there are none. An
    // offset of 129 words in a 270-byte record gives 258.
    UInt32 attr = rd32(p + 8), end = attr && attr * 2 < bytes ? attr * 2 : bytes;
    int type = rd16(p + 110);
    UInt32 units = rd16(p + 126);
    // The first limit keeps the units within the value's text buffer, the second keeps attribute
    // bytes from being read as characters. The count matters for text types only.
    if ((isText(type) && (units > TAG_STRING_MAX || kTagFixed + 2 * units > end)) || !validType(type))
        return MDLERR_BADELEMENT;
    SetDef set;
    const DgnTagDefinition* def = nullptr;
    if (findSetById(set, fileOf(model), rd32(p + 104)))
        for (const DgnTagDefinition& d : set.tags)
            if (d.id == rd16(p + 108))
                def = &d;
    if (!def)
        return MDLERR_NOTFOUND;

    if (setName)
        hostUtil::copyOut(setName, TAG_NAME_MAX + 1, set.name);
    // Copies the full array, so the caller's buffer needs TAG_NAME_MAX + 1 characters whatever the
    // name's length.
    if (tagName)
        std::wmemcpy(tagName, def->name, TAG_NAME_MAX + 1);
    if (displayed)
        *displayed = !(rd16(p + 40) & ELMPROP_INVISIBLE);
    if (value)
    {
        *value = DgnTagValue{};
        value->type = type;
        switch (type)
        {
        case MS_TAGTYPE_CHAR:
        case MS_TAGTYPE_WCHAR:
            // The loop writes no terminator; it relies on the value having been reset just before.
            for (UInt32 i = 0; i < units; ++i)
                value->stringValue[i] = rd16(p + kTagFixed + 2 * i);
            break;
        case MS_TAGTYPE_SINT: value->shortValue = Int16(rd16(p + 240)); break;
        case MS_TAGTYPE_LINT: value->longValue = Int32(rd32(p + 240)); break;
        case MS_TAGTYPE_DOUBLE: value->doubleValue = rdDouble(p + 240); break;
        default: break;
        }
    }
    if (origin)
        *origin = {rdDouble(p + 144), rdDouble(p + 152), rdDouble(p + 160)};
    if (rotation)
        for (int i = 0; i < 9; ++i)
            rotation->form3d[i / 3][i % 3] = rdDouble(p + 168 + 8 * i);
    if (size)
    {
        *size = TextSizeParam{};
        size->width = rdDouble(p + 128);
        size->height = rdDouble(p + 136);
    }
    // The record holds only font and justification, so the other parameters come back as defaults.
    if (params)
    {
        *params = TextParamWide{};
        params->font = rd32(p + 120);
        params->just = rd16(p + 124);
    }
    if (target)
        *target = rd64(p + 112);
    return SUCCESS;
}

StatusInt mdlAssoc_stripTag(MSElement* element)
{
    return element ? SUCCESS : MDLERR_BADARG;
}
