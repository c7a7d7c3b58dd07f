/* Bit masks and level tables. */
#include <algorithm>
#include <bit>
#include <cwctype>
#include "core/hostUtil.h"
#include "dgn/dgnInternal.h"
#include "ui/callbacks.h"
#include "mdlParams.h"
#include "mdlSystem.h"

using namespace dgn;

// Keeps growable bit masks, and the level table of a design file with the levels of attached
// libraries beside it. A mask stores its valid bits in 64-bit words and answers a default value
// past them; unused bits of the last word are kept clear so that whole words can be tested. File
// levels are found through an index by id, name and code that is extended on demand, so removing
// an entry or changing a key must drop it. Creating, deleting, copying or displaying a level drops
// the cached display mask.
struct BitMask
{
    std::vector<UInt64> words;
    UInt32 bits = 0;
    bool   defaultValue = false;
};

namespace {

/* 2^24 bits (2 MB): the level numbers a mask holds, far more levels than any file holds
   (library levels included); a larger capacity is a caller's mistake or a damaged id,
   refused rather than allocated */
const size_t kMaxMaskBits = size_t(1) << 24;

const UInt64 kAllBits = ~UInt64(0);

/* the word of bits 64 i to 64 i + 63 as testBit reads them: past the valid bits, the
   mask's default */
UInt64 wordAt(const BitMask* m, size_t i)
{
    UInt64 w = i < m->words.size() ? m->words[i] : 0;
    if (m->defaultValue)
    {
        // With 70 valid bits and a true default, word 1 keeps its bits 0 to 5 and reads 1 in bits
        // 6 to 63, while word 2 reads as all ones.
        const size_t first = i * 64;
        if (m->bits <= first)
            w = kAllBits;
        else if (m->bits < first + 64)
            w |= kAllBits << (m->bits - first);
    }
    return w;
}

/* the first bit from `from` on whose value is `value`; m->bits when there is none */
UInt32 nextBit(const BitMask* m, UInt32 from, bool value)
{
    for (size_t i = from / 64; i < m->words.size(); ++i)
    {
        UInt64 w = value ? m->words[i] : ~m->words[i];
        // Bits below the starting point are masked off in the first word only; later words are
        // searched whole.
        if (i == from / 64)
            w &= kAllBits << (from % 64);
        if (w)
        {
            UInt64 bit = i * 64 + UInt64(std::countr_zero(w));
            // A search for a clear bit inverts the word, so the unused bits at its end look like
            // matches; the comparison turns such a match into the answer for none.
            return bit < m->bits ? UInt32(bit) : m->bits;
        }
    }
    return m->bits;
}

// With 70 valid bits the second word is cut to its lower 6 bits. A multiple of 64 is left alone,
// because its last word is full and the mask computed here would be 0.
void clearTail(BitMask* m)
{
    if (m->bits % 64 && !m->words.empty())
        m->words.back() &= (UInt64(1) << (m->bits % 64)) - 1;
}

/* false for a capacity beyond kMaxMaskBits */
bool resize(BitMask* m, size_t bits)
{
    if (bits > kMaxMaskBits)
        return false;
    // Masks do not shrink: a smaller size succeeds and changes nothing.
    if (bits <= m->bits)
        return true;
    size_t from = m->bits;
    m->words.resize((bits + 63) / 64, 0);
    if (m->defaultValue)
    {
        for (; from < bits && from % 64; ++from)
            m->words[from / 64] |= UInt64(1) << (from % 64);
        std::fill(m->words.begin() + ptrdiff_t(from / 64), m->words.end(), ~UInt64(0));
    }
    m->bits = UInt32(bits);
    clearTail(m);
    return true;
}

bool sameNoCase(const std::wstring& a, const MSWChar* b)
{
    size_t n = wcslen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

DgnFile* fileOf(DgnModelRefP model)
{
    DgnModel* m = modelOf(model);
    return m ? m->file : nullptr;
}

LevelEntry* levelOf(DgnModelRefP model, LevelId id)
{
    return findLevel(fileOf(model), id);
}

/* below the masks' capacity, so a mask holds library levels too */
const LevelId kLibraryLevelBase = 0x800000;

/* library levels attached to the session, kept apart from any file's table */
std::vector<LevelEntry>& libraryLevels()
{
    static std::vector<LevelEntry> levels;
    return levels;
}

// A level of the file wins over a library level with the same id. The getters look here, while the
// setters use levelOf and so do not reach library levels.
LevelEntry* findAny(DgnModelRefP model, LevelId id)
{
    if (LevelEntry* e = levelOf(model, id))
        return e;
    for (LevelEntry& e : libraryLevels())
        if (e.id == id)
            return &e;
    return nullptr;
}

// The mask is built again by the next mdlLevelTable_getDisplayMask; a pointer that call returned
// before is dead from here on.
void invalidateMask(DgnFile* f)
{
    if (f)
        f->displayMask.reset();
}

} // namespace

/* ---- bit masks ---- */

StatusInt mdlBitMask_create(BitMaskP* out, bool defaultValue)
{
    if (!out)
        return MDLERR_BADARG;
    *out = new BitMask;
    (*out)->defaultValue = defaultValue;
    return SUCCESS;
}

StatusInt mdlBitMask_free(BitMaskP* mask)
{
    if (!mask || !*mask)
        return MDLERR_BADARG;
    // The caller's pointer is nulled as well, so a second call with it returns MDLERR_BADARG
    // instead of deleting twice.
    delete *mask;
    *mask = nullptr;
    return SUCCESS;
}

StatusInt mdlBitMask_clone(BitMaskP* out, BitMaskCP source)
{
    if (!out || !source)
        return MDLERR_BADARG;
    *out = new BitMask(*source);
    return SUCCESS;
}

UInt32 mdlBitMask_getNumValidBits(BitMaskCP mask) { return mask ? mask->bits : 0; }

StatusInt mdlBitMask_ensureCapacity(BitMaskP mask, UInt32 numBits)
{
    if (!mask)
        return MDLERR_BADARG;
    return resize(mask, numBits) ? SUCCESS : MDLERR_BADARG;
}

StatusInt mdlBitMask_setBit(BitMaskP mask, UInt32 bit, bool value)
{
    // The bit number is widened before 1 is added, so on a 64-bit build the highest number does
    // not wrap to 0 but runs into the capacity limit.
    if (!mask || !resize(mask, size_t(bit) + 1))
        return MDLERR_BADARG;
    if (value)
        mask->words[bit / 64] |= UInt64(1) << (bit % 64);
    else
        mask->words[bit / 64] &= ~(UInt64(1) << (bit % 64));
    return SUCCESS;
}

bool mdlBitMask_testBit(BitMaskCP mask, UInt32 bit)
{
    if (!mask)
        return false;
    if (bit >= mask->bits)
        return mask->defaultValue;
    return (mask->words[bit / 64] >> (bit % 64)) & 1;
}

// A bit past the valid ones starts from the default: with a true default, inverting bit 100 of an
// empty mask grows it to 101 bits and leaves bit 100 clear.
StatusInt mdlBitMask_invertBit(BitMaskP mask, UInt32 bit)
{
    return mdlBitMask_setBit(mask, bit, !mdlBitMask_testBit(mask, bit));
}

// Sets the valid bits only and neither grows the mask nor changes the default, so bits past the
// end answer as before.
StatusInt mdlBitMask_setAll(BitMaskP mask)
{
    if (!mask)
        return MDLERR_BADARG;
    std::fill(mask->words.begin(), mask->words.end(), ~UInt64(0));
    clearTail(mask);
    return SUCCESS;
}

StatusInt mdlBitMask_clearAll(BitMaskP mask)
{
    if (!mask)
        return MDLERR_BADARG;
    std::fill(mask->words.begin(), mask->words.end(), 0);
    return SUCCESS;
}

StatusInt mdlBitMask_invertAll(BitMaskP mask)
{
    if (!mask)
        return MDLERR_BADARG;
    for (UInt64& w : mask->words)
        w = ~w;
    clearTail(mask);
    return SUCCESS;
}

bool mdlBitMask_anyBitSet(BitMaskCP mask)
{
    return mask && std::any_of(mask->words.begin(), mask->words.end(), [](UInt64 w) { return w != 0; });
}

StatusInt mdlBitMask_operation(BitMaskP mask, BitMaskCP other, int operation)
{
    if (!mask || !other || operation < BITMASK_OR || operation > BITMASK_ANDNOT)
        return MDLERR_BADARG;
    // The mask first grows to the other's length so that all valid bits of the other take part.
    // Where the other is the shorter one, wordAt supplies its default.
    if (!resize(mask, other->bits))
        return MDLERR_BADARG;
    /* a word at a time: masks hold millions of bits */
    for (size_t i = 0; i < mask->words.size(); ++i)
    {
        UInt64& a = mask->words[i];
        const UInt64 o = wordAt(other, i);
        // For 1100 and 1010 the results are 1110 for OR, 1000 for AND, 0110 for XOR and 0100 for
        // the last case, which removes the other's bits.
        a = operation == BITMASK_OR ? (a | o) : operation == BITMASK_AND ? (a & o)
          : operation == BITMASK_XOR ? (a ^ o) : (a & ~o);
    }
    clearTail(mask);
    return SUCCESS;
}

// Writes runs of set bits as ranges, with base added to each number: bits 0, 1, 2 and 5 with a
// base of 1 give "1-3,6". Only valid bits are listed, so a true default past the end does not
// show.
StatusInt mdlBitMask_getAsString(BitMaskCP mask, WString* out, UInt32 base)
{
    if (!mask || !out)
        return MDLERR_BADARG;
    out->clear();
    for (UInt32 b = nextBit(mask, 0, true); b < mask->bits; b = nextBit(mask, b, true))
    {
        // nextBit returns the valid count when no clear bit follows, so a run up to the end gets
        // the last valid bit as its end.
        UInt32 e = nextBit(mask, b, false) - 1;
        if (!out->empty())
            *out += L",";
        *out += std::to_wstring(UInt64(b) + base);
        if (e > b)
            *out += L"-" + std::to_wstring(UInt64(e) + base);
        if (e + 1 >= mask->bits)
            break;
        b = e + 1;
    }
    return SUCCESS;
}

/* ---- levels ---- */

namespace dgn {

static std::wstring loweredLevelName(const MSWChar* name)
{
    std::wstring s = name;
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(c));
    return s;
}

/* The first entry keeps a key, as a walk of the table would find it. Entries are only
   appended outside this file; removals and renames here drop the index. */
static LevelIndex& levelIndexOf(DgnFile* f)
{
    LevelIndex& x = f->levelIndex;
    // An index that counts more entries than the table has is out of date and is built anew.
    if (x.indexed > f->levels.size())
        dropLevelIndex(f);
    // Only entries appended since the last call are added, so repeated lookups do not walk the
    // whole table again.
    for (; x.indexed < f->levels.size(); ++x.indexed)
    {
        x.byId.emplace(f->levels[x.indexed].id, x.indexed);
        x.byName.emplace(loweredLevelName(f->levels[x.indexed].name.c_str()), x.indexed);
        x.byCode.emplace(f->levels[x.indexed].code, x.indexed);
    }
    return x;
}

// The count must go back to 0 together with the maps; otherwise levelIndexOf would take the old
// entries as indexed and lookups would miss them.
void dropLevelIndex(DgnFile* f)
{
    f->levelIndex.byId.clear();
    f->levelIndex.byName.clear();
    f->levelIndex.byCode.clear();
    f->levelIndex.indexed = 0;
}

bool levelIsSound(const LevelEntry& e)
{
    return e.id < kFirstCorruptLevelValue && e.code < kFirstCorruptLevelValue;
}

// The result points into the file's vector of levels, so it holds only until a level is added or
// removed.
LevelEntry* findLevel(DgnFile* f, LevelId id)
{
    if (!f)
        return nullptr;
    const LevelIndex& x = levelIndexOf(f);
    auto it = x.byId.find(id);
    return it == x.byId.end() ? nullptr : &f->levels[it->second];
}

LevelEntry* findLevelByName(DgnFile* f, const MSWChar* name)
{
    if (!f || !name)
        return nullptr;
    const LevelIndex& x = levelIndexOf(f);
    auto it = x.byName.find(loweredLevelName(name));
    return it == x.byName.end() ? nullptr : &f->levels[it->second];
}

static LevelEntry* findLevelByCode(DgnFile* f, UInt32 code)
{
    if (!f)
        return nullptr;
    const LevelIndex& x = levelIndexOf(f);
    auto it = x.byCode.find(code);
    return it == x.byCode.end() ? nullptr : &f->levels[it->second];
}

// A level marked here can no longer be removed by mdlLevel_delete.
void markLevelUsed(DgnFile* f, LevelId id)
{
    if (LevelEntry* e = findLevel(f, id))
        e->used = true;
}

} // namespace dgn

namespace dgn { StatusInt takeLevelCreateFailure(); }   /* levelErrors.cpp */

// Adds a level to the model's own file; reference models are refused. The new id is one above the
// highest in the table, counting from the default level. The code is the given one, refused when
// another entry has it, or one above the highest: codes up to 90 give 91.
StatusInt mdlLevel_create(DgnModelRefP model, const MSWChar* name, UInt32 code, LevelId* id)
{
    DgnFile* f = fileOf(model);
    if (!f || !name || !*name || wcslen(name) > 511 || mdlModelRef_isReference(model))
        return MDLERR_BADARG;
    if (!mdlSystem_capabilityIsEnabled(CAPABILITY_LEVEL_CREATE))
        return MDLERR_CAPABILITYRESTRICTION;
    // A pending forced failure is returned before the table is searched or changed.
    if (StatusInt forced = dgn::takeLevelCreateFailure())
        return forced;
    LevelId existing;
    if (mdlLevel_getIdFromName(&existing, model, LEVEL_NULL_ID, name) == SUCCESS)
        return MDLERR_FILEEXISTS;
    LevelId nextId = LEVEL_DEFAULT_LEVEL_ID;
    UInt32 nextCode = 0;
    for (const LevelEntry& e : f->levels)
    {
        nextId = std::max(nextId, e.id);
        nextCode = std::max(nextCode, e.code);
        if (code != LEVEL_NULL_CODE && e.code == code)
            return MDLERR_FILEEXISTS;
    }
    LevelEntry e;
    e.id = nextId + 1;
    e.code = code == LEVEL_NULL_CODE ? nextCode + 1 : code;
    e.name = name;
    // The index need not be dropped for an append, since levelIndexOf picks up entries past its
    // count. The append may move the vector, however, so pointers to entries obtained earlier are
    // dead.
    f->levels.push_back(e);
    invalidateMask(f);
    if (id)
        *id = e.id;
    hostCallbacks::levelChanged(model, e.id, LEVEL_CHANGE_CREATE);
    return SUCCESS;
}

StatusInt mdlLevel_delete(DgnModelRefP model, LevelId id)
{
    DgnFile* f = fileOf(model);
    LevelEntry* e = findLevel(f, id);
    // Besides an unknown id, the default level and a level marked as used are refused.
    if (!e || id == LEVEL_DEFAULT_LEVEL_ID || e->used)
        return MDLERR_BADARG;
    // Erasing moves the later entries down by one, which makes the positions in the index wrong,
    // so it is dropped next. The entry pointer is stale too, so the callback gets the id.
    f->levels.erase(f->levels.begin() + (e - f->levels.data()));
    dgn::dropLevelIndex(f);
    invalidateMask(f);
    hostCallbacks::levelChanged(model, id, LEVEL_CHANGE_DELETE);
    return SUCCESS;
}

StatusInt mdlLevel_isValid(DgnModelRefP model, LevelId id) { return findAny(model, id) ? SUCCESS : MDLERR_NOTFOUND; }

StatusInt mdlLevel_isValidByName(DgnModelRefP model, const MSWChar* name)
{
    LevelId id;
    return mdlLevel_getIdFromName(&id, model, LEVEL_NULL_ID, name);
}

StatusInt mdlLevel_setActiveByName(DgnModelRefP model, const MSWChar* name)
{
    if (!name || !*name)
        return MDLERR_BADARG;
    LevelId id;
    StatusInt status = mdlLevel_getIdFromName(&id, model, LEVEL_NULL_ID, name);
    if (status != SUCCESS)
        return status;
    return ActiveParams::SetValue(UInt32(id), ACTIVEPARAM_LEVEL);
}

static StatusInt copyText(MSWChar* out, int size, DgnModelRefP model, LevelId id, std::wstring LevelEntry::*text)
{
    LevelEntry* e = findAny(model, id);
    // A missing buffer gives MDLERR_BADARG, while an unknown level, or a buffer with a size of 0
    // or less, gives MDLERR_NOTFOUND.
    if (!out || size <= 0 || !e)
        return out ? MDLERR_NOTFOUND : MDLERR_BADARG;
    hostUtil::copyOut(out, size_t(size), e->*text);
    return SUCCESS;
}

StatusInt mdlLevel_getName(MSWChar* out, int size, DgnModelRefP model, LevelId id)
{
    return copyText(out, size, model, id, &LevelEntry::name);
}

StatusInt mdlLevel_setName(DgnModelRefP model, LevelId id, const MSWChar* name)
{
    LevelEntry* e = levelOf(model, id);
    LevelId other;
    if (!e || !name || !*name || wcslen(name) > 511)
        return MDLERR_BADARG;
    // Finding the level itself is no clash, which allows a change of case alone, as names are
    // compared without case.
    if (mdlLevel_getIdFromName(&other, model, LEVEL_NULL_ID, name) == SUCCESS && other != id)
        return MDLERR_FILEEXISTS;
    e->name = name;
    // The index still has the old name as its key, so without this the new name would not be
    // found.
    dgn::dropLevelIndex(fileOf(model));
    hostCallbacks::levelChanged(model, id, LEVEL_CHANGE_ATTRIBUTE);
    return SUCCESS;
}

StatusInt mdlLevel_getCode(UInt32* code, DgnModelRefP model, LevelId id)
{
    LevelEntry* e = findAny(model, id);
    if (!code || !e)
        return code ? MDLERR_NOTFOUND : MDLERR_BADARG;
    *code = e->code;
    return SUCCESS;
}

StatusInt mdlLevel_setCode(DgnModelRefP model, LevelId id, UInt32 code)
{
    LevelEntry* e = levelOf(model, id);
    LevelId other;
    if (!e)
        return MDLERR_BADARG;
    // Setting a level's present code again is allowed, since the search then finds the level
    // itself.
    if (mdlLevel_getIdFromCode(&other, model, code) == SUCCESS && other != id)
        return MDLERR_FILEEXISTS;
    e->code = code;
    dgn::dropLevelIndex(fileOf(model));
    hostCallbacks::levelChanged(model, id, LEVEL_CHANGE_ATTRIBUTE);
    return SUCCESS;
}

StatusInt mdlLevel_getDescription(MSWChar* out, int size, DgnModelRefP model, LevelId id)
{
    return copyText(out, size, model, id, &LevelEntry::description);
}

StatusInt mdlLevel_setDescription(DgnModelRefP model, LevelId id, const MSWChar* text)
{
    LevelEntry* e = levelOf(model, id);
    if (!e || (text && wcslen(text) > 511))
        return MDLERR_BADARG;
    // Null text empties the description. The description is no key of the index, so nothing is
    // dropped here.
    e->description = text ? text : L"";
    hostCallbacks::levelChanged(model, id, LEVEL_CHANGE_ATTRIBUTE);
    return SUCCESS;
}

/* the file's table first, then the library levels */
StatusInt mdlLevel_getIdFromName(LevelId* id, DgnModelRefP model, LevelId, const MSWChar* name)
{
    if (!id || !name || !*name)
        return MDLERR_BADARG;
    if (const LevelEntry* e = findLevelByName(fileOf(model), name))
    {
        *id = e->id;
        return SUCCESS;
    }
    for (const LevelEntry& e : libraryLevels())
        if (sameNoCase(e.name, name))
        {
            *id = e.id;
            return SUCCESS;
        }
    return MDLERR_NOTFOUND;
}

StatusInt mdlLevel_getIdFromCode(LevelId* id, DgnModelRefP model, UInt32 code)
{
    if (!id)
        return MDLERR_BADARG;
    if (const LevelEntry* e = findLevelByCode(fileOf(model), code))
    {
        *id = e->id;
        return SUCCESS;
    }
    for (const LevelEntry& e : libraryLevels())
        if (e.code == code)
        {
            *id = e.id;
            return SUCCESS;
        }
    return MDLERR_NOTFOUND;
}

// A null output is skipped, so a caller can ask for one value alone, as mdlLevel_getElementStyle
// does.
StatusInt mdlLevel_getSymbology(UInt32* color, Int32* style, UInt32* weight, DgnModelRefP model, LevelId id)
{
    LevelEntry* e = findAny(model, id);
    if (!e)
        return MDLERR_NOTFOUND;
    if (color) *color = e->color;
    if (style) *style = e->style;
    if (weight) *weight = e->weight;
    return SUCCESS;
}

// A null argument leaves that attribute as it is. Library levels are not found here and give
// MDLERR_NOTFOUND.
StatusInt mdlLevel_setSymbology(DgnModelRefP model, LevelId id, const UInt32* color, const Int32* style, const UInt32* weight)
{
    LevelEntry* e = levelOf(model, id);
    if (!e)
        return MDLERR_NOTFOUND;
    if (color) e->color = *color;
    if (style) e->style = *style;
    if (weight) e->weight = *weight;
    hostCallbacks::levelChanged(model, id, LEVEL_CHANGE_ATTRIBUTE);
    return SUCCESS;
}

static StatusInt readFlag(bool* out, DgnModelRefP model, LevelId id, bool LevelEntry::*flag)
{
    LevelEntry* e = findAny(model, id);
    // A null output is reported as MDLERR_NOTFOUND as well, unlike in copyText and
    // mdlLevel_getCode.
    if (!out || !e)
        return MDLERR_NOTFOUND;
    *out = e->*flag;
    return SUCCESS;
}

// Looks at the file's own table only, so library levels do not count; an empty table gives 0.
static StatusInt highest(UInt32* out, DgnModelRefP model, UInt32 LevelEntry::*field)
{
    DgnFile* f = fileOf(model);
    if (!out || !f)
        return MDLERR_BADARG;
    *out = 0;
    for (const LevelEntry& e : f->levels)
        *out = std::max(*out, e.*field);
    return SUCCESS;
}

StatusInt mdlLevel_isUsed(bool* used, DgnModelRefP model, LevelId id)
{
    return readFlag(used, model, id, &LevelEntry::used);
}

StatusInt mdlLevel_isFromLibrary(bool* fromLibrary, DgnModelRefP model, LevelId id)
{
    return readFlag(fromLibrary, model, id, &LevelEntry::fromLibrary);
}

StatusInt mdlLevel_getHighestLevelCode(UInt32* code, DgnModelRefP model)
{
    return highest(code, model, &LevelEntry::code);
}

StatusInt mdlLevel_getHighestLevelId(LevelId* id, DgnModelRefP model)
{
    return highest(id, model, &LevelEntry::id);
}

StatusInt mdlLevel_getDisplay(bool* on, DgnModelRefP model, LevelId id)
{
    return readFlag(on, model, id, &LevelEntry::displayed);
}

StatusInt mdlLevel_setDisplay(DgnModelRefP model, LevelId id, bool on)
{
    LevelEntry* e = levelOf(model, id);
    if (!e)
        return MDLERR_NOTFOUND;
    e->displayed = on;
    invalidateMask(fileOf(model));
    hostCallbacks::levelChanged(model, id, LEVEL_CHANGE_ATTRIBUTE);
    return SUCCESS;
}

StatusInt mdlLevel_copyLevel(LevelId* newId, DgnModelRefP target, DgnModelRefP source, LevelId sourceId,
                             const MSWChar* newName)
{
    LevelEntry* src = findAny(source, sourceId);
    DgnFile* f = fileOf(target);
    if (!src || !f || mdlModelRef_isReference(target))
        return MDLERR_BADARG;
    // The entry is copied by value before the level is created, because the append there may move
    // the table and leave src pointing at freed memory.
    LevelEntry copy = *src;
    if (newName && *newName)
        copy.name = newName;
    LevelId existing;
    if (mdlLevel_getIdFromName(&existing, target, LEVEL_NULL_ID, copy.name.c_str()) == SUCCESS &&
        findLevel(f, existing))
        return MDLERR_FILEEXISTS;
    StatusInt st = mdlLevel_create(target, copy.name.c_str(), LEVEL_NULL_CODE, &existing);
    if (st != SUCCESS)
        return st;
    // The lookup comes after the creation, so the pointer belongs to the table as it now stands.
    // The new id is saved first, because assigning the copy overwrites it.
    LevelEntry* e = findLevel(f, existing);
    UInt32 wantCode = copy.code, id = e->id;
    LevelId clash;
    *e = copy;
    e->id = id;
    e->used = false;
    e->fromLibrary = false;
    dgn::dropLevelIndex(f);   /* the entry's code changed */
    // The new entry is the last in the table and the index keeps the first holder of a code, so an
    // older level with the same code shows up here under another id.
    if (mdlLevel_getIdFromCode(&clash, target, wantCode) == SUCCESS && clash != id && findLevel(f, clash))
    {
        // The entry's own code is the output and is zeroed first, so its old value drops out and
        // the new code is one above the highest of the others.
        mdlLevel_getHighestLevelCode(&e->code, target), ++e->code;
        dgn::dropLevelIndex(f);
    }
    if (newId)
        *newId = id;
    invalidateMask(f);
    return SUCCESS;
}

StatusInt mdlLevelTable_rewrite(DgnModelRefP model)
{
    /* the table lives in the file object and is written when the file is saved */
    return fileOf(model) && !mdlModelRef_isReference(model) ? SUCCESS : MDLERR_BADARG;
}

static void freeMask(BitMask* m) { delete m; }

// The file owns the mask and keeps it until a level is created, deleted, copied or its display
// changes, so callers must neither free it nor hold on to it past such a change.
BitMaskCP mdlLevelTable_getDisplayMask(DgnModelRefP model)
{
    DgnFile* f = fileOf(model);
    if (!f)
        return nullptr;
    if (!f->displayMask)
    {
        auto* mask = new BitMask;
        LevelId hi = 0;
        mdlLevel_getHighestLevelId(&hi, model);
        // Sizing by the highest id makes hidden levels at the end valid bits too. Level n is bit n
        // - 1: with levels 1, 2 and 5, of which 2 is hidden, there are 5 valid bits and bits 0 and
        // 4 are set.
        resize(mask, hi);
        // An id of 0 has no bit and is passed over, as subtracting 1 from it would wrap round.
        for (const LevelEntry& e : f->levels)
            if (e.displayed && e.id)
                mdlBitMask_setBit(mask, e.id - 1, true);
        f->displayMask = std::unique_ptr<BitMask, void (*)(BitMask*)>(mask, freeMask);
    }
    return f->displayMask.get();
}

// A level shows in a view when its displayed flag is set and the view's bit in viewOff is clear.
// Views run from 0 to 7, so a viewOff of 5 hides the level in views 0 and 2. The last argument is
// ignored.
StatusInt mdlView_getLevelDisplay(bool* on, DgnModelRefP model, int view, LevelId id, int)
{
    LevelEntry* e = findAny(model, id);
    if (!on || !e || view < 0 || view > 7)
        return MDLERR_BADARG;
    *on = e->displayed && !(e->viewOff & (1 << view));
    return SUCCESS;
}

StatusInt mdlView_setLevelDisplay(DgnModelRefP model, int view, LevelId id, bool on)
{
    LevelEntry* e = levelOf(model, id);
    if (!e || view < 0 || view > 7)
        return MDLERR_BADARG;
    // The display mask is built from the displayed flag alone, so a change for one view leaves the
    // cached mask valid.
    e->viewOff = UInt8(on ? (e->viewOff & ~(1 << view)) : (e->viewOff | (1 << view)));
    return SUCCESS;
}

std::vector<DgnFile*>& dgn::levelLibraryFiles()
{
    static std::vector<DgnFile*> files;
    return files;
}

StatusInt mdlLevelLibrary_attach(const MSWChar* libraryFile)
{
    DgnFile* lib = nullptr;
    StatusInt st = mdlDgnFileObj_open(&lib, libraryFile, true);
    if (st != SUCCESS)
        return st;
    // Each entry is taken by value, so the changes below do not reach the library file's own
    // table.
    for (LevelEntry e : lib->levels)
    {
        if (e.id == LEVEL_DEFAULT_LEVEL_ID)
            continue;
        e.fromLibrary = true;
        e.used = false;
        /* library levels get ids of their own, above any file's */
        e.id = kLibraryLevelBase + LevelId(libraryLevels().size());
        // A name already held, from this library or an earlier one, is skipped and the first entry
        // stays. Ids come from the count of levels held, so a skipped level uses none up: the
        // first is 0x800000, the next one kept 0x800001.
        bool known = std::any_of(libraryLevels().begin(), libraryLevels().end(),
                                 [&](const LevelEntry& l) { return l.name == e.name; });
        if (!known)
            libraryLevels().push_back(e);
    }
    /* kept open: the 32-bit level lookups ask for the library's own model */
    levelLibraryFiles().push_back(lib);
    return SUCCESS;
}

// Drops the session's copies and frees the files that attaching kept open, so pointers to either
// are dead afterwards. Ids given to library levels start again at the base on the next attach.
StatusInt mdlLevelLibrary_detachAll()
{
    libraryLevels().clear();
    for (DgnFile*& lib : levelLibraryFiles())
        mdlDgnFileObj_free(&lib);
    levelLibraryFiles().clear();
    return SUCCESS;
}

// Holds ids copied when the iterator is made, so later additions and removals neither disturb a
// walk nor show up in it. An id handed out may therefore belong to a level that has since been
// deleted. The position next runs through fileIds and then on into libIds.
struct LevelIterator
{
    std::vector<LevelId> fileIds, libIds;
    bool   includeLibrary = false;
    size_t next = 0;
};

LevelIterator* mdlLevelIterator_create(DgnModelRefP model)
{
    DgnFile* f = fileOf(model);
    if (!f)
        return nullptr;
    auto* it = new LevelIterator;
    for (const LevelEntry& e : f->levels)
        it->fileIds.push_back(e.id);
    // A library level whose id the file also has is left out, so that the id does not come up
    // twice.
    for (const LevelEntry& e : libraryLevels())
        if (!findLevel(f, e.id))
            it->libIds.push_back(e.id);
    return it;
}

// The library ids are collected in either case and the flag is read at each step, so it can be set
// after the iterator is made.
void mdlLevelIterator_setIncludeLibraryLevels(LevelIterator* it, bool include)
{
    if (it)
        it->includeLibrary = include;
}

LevelId mdlLevelIterator_getFirst(LevelIterator* it)
{
    if (!it)
        return LEVEL_NULL_ID;
    // Rewinding here lets one iterator be walked again.
    it->next = 0;
    return mdlLevelIterator_getNext(it);
}

LevelId mdlLevelIterator_getNext(LevelIterator* it)
{
    if (!it)
        return LEVEL_NULL_ID;
    size_t i = it->next++;
    if (i < it->fileIds.size())
        return it->fileIds[i];
    // Past the file's ids the position becomes an index into the library ids: with 3 file ids,
    // position 4 is library id 1. After the last id, further calls go on returning LEVEL_NULL_ID.
    i -= it->fileIds.size();
    return it->includeLibrary && i < it->libIds.size() ? it->libIds[i] : LEVEL_NULL_ID;
}

void mdlLevelIterator_free(LevelIterator** it)
{
    if (it)
    {
        delete *it;
        *it = nullptr;
    }
}

// The style pointer is checked here because mdlLevel_getSymbology takes a null one as not wanted
// and would report success.
StatusInt mdlLevel_getElementStyle(Int32* style, DgnModelRefP model, LevelId id)
{
    if (!style)
        return MDLERR_BADARG;
    return mdlLevel_getSymbology(nullptr, style, nullptr, model, id);
}
