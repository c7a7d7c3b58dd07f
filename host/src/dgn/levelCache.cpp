/* Level caches: the level table of a model's design file seen as the host's cache, with the
   attached library levels when asked. Built over the table and the level iterator. */
#include <algorithm>
#include <cwctype>
#include <string>
#include "dgn/dgnInternal.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"

namespace {

/* the first level of the cache for which match holds */
template <class Match> StatusInt findLevel(LevelId* id, DgnModelRefP model, bool includeLibrary, Match match)
{
    // A null iterator is how a model that cannot be walked shows up here, and it is answered
    // before *id is written.
    LevelIterator* it = mdlLevelIterator_create(model);
    if (!it)
        return MDLERR_BADARG;
    mdlLevelIterator_setIncludeLibraryLevels(it, includeLibrary);
    // NOTFOUND stands until a level matches. The loop leaves by break and not by return, so the
    // iterator is freed on both outcomes, and *id keeps its old value when nothing matches.
    StatusInt st = MDLERR_NOTFOUND;
    for (LevelId l = mdlLevelIterator_getFirst(it); l != LEVEL_NULL_ID; l = mdlLevelIterator_getNext(it))
        if (match(l))
        {
            *id = l;
            st = SUCCESS;
            break;
        }
    mdlLevelIterator_free(&it);
    return st;
}

// Compares without regard to case, one character at a time. A level whose name cannot be read
// counts as no match, so the search goes on to the next one.
bool nameIs(DgnModelRefP model, LevelId id, const MSWChar* name)
{
    MSWChar have[512];
    if (mdlLevel_getName(have, 512, model, id) != SUCCESS)
        return false;
    size_t i = 0;
    for (; have[i] && name[i]; ++i)
        if (std::towlower(have[i]) != std::towlower(name[i]))
            return false;
    // The loop stops at the first terminator in either string, so they are equal only if both end
    // here. "Wall" against "WALLS" stops at i = 4 with 0 against 'S' and fails.
    return have[i] == name[i];
}

bool codeIs(DgnModelRefP model, LevelId id, UInt32 code)
{
    // Left unset on purpose: the && reads it only after mdlLevel_getCode has succeeded.
    UInt32 have;
    return mdlLevel_getCode(&have, model, id) == SUCCESS && have == code;
}

// Gives null when the model reference resolves to no model; inCache turns that into MDLERR_BADARG.
DgnFile* tableFileOf(DgnModelRefP model)
{
    DgnModel* m = dgn::modelOf(model);
    return m ? m->file : nullptr;
}

/* the cache holds the file's levels, and the library's when asked */
StatusInt inCache(DgnModelRefP model, LevelId id, bool includeLibrary)
{
    DgnFile* f = tableFileOf(model);
    if (!f)
        return MDLERR_BADARG;
    // The file's own table is asked first, and mdlLevel_isValid only when that misses and the
    // caller wants library levels. An id found only there is therefore NOTFOUND with
    // includeLibrary false.
    if (dgn::findLevel(f, id) || (includeLibrary && mdlLevel_isValid(model, id) == SUCCESS))
        return SUCCESS;
    return MDLERR_NOTFOUND;
}

// Serves both highest-value queries: with code set it compares level codes, otherwise the ids.
// Used levels with ids 3 and 9 and codes 40 and 12 give 40 for codes and 9 for ids. The result is
// 0 with SUCCESS when no level is used.
StatusInt highestUsed(UInt32* out, DgnModelRefP model, bool code)
{
    // No iterator is created for a null out, so the single test below covers both bad arguments
    // and leaves nothing to free.
    LevelIterator* it = out ? mdlLevelIterator_create(model) : nullptr;
    if (!it)
        return MDLERR_BADARG;
    *out = 0;
    for (LevelId l = mdlLevelIterator_getFirst(it); l != LEVEL_NULL_ID; l = mdlLevelIterator_getNext(it))
    {
        bool used = false;
        // Starts as the id, which is the answer in id mode; mdlLevel_getCode overwrites it in code
        // mode.
        UInt32 c = l;
        // The order matters: used is read only after its call succeeded, and a level whose code
        // cannot be read is skipped rather than counted by its id.
        if (mdlLevel_isUsed(&used, model, l) == SUCCESS && used && (!code || mdlLevel_getCode(&c, model, l) == SUCCESS))
            *out = std::max(*out, c);
    }
    mdlLevelIterator_free(&it);
    return SUCCESS;
}

} // namespace

StatusInt mdlLevelCache_getIdFromName(LevelId* id, DgnModelRefP model, const MSWChar* name, bool includeLibrary)
{
    if (!id || !name || !*name)
        return MDLERR_BADARG;
    // The file's table goes first, so a level in the file wins over a library level of the same
    // name, and the walk below is needed only on a miss.
    if (const LevelEntry* e = dgn::findLevelByName(tableFileOf(model), name))
    {
        *id = e->id;
        return SUCCESS;
    }
    return findLevel(id, model, includeLibrary, [&](LevelId l) { return nameIs(model, l, name); });
}

// There is no table shortcut as there is for names: the levels are walked, and if several share
// the code the first in iteration order is returned.
StatusInt mdlLevelCache_getIdFromCode(LevelId* id, DgnModelRefP model, UInt32 code, bool includeLibrary)
{
    if (!id)
        return MDLERR_BADARG;
    return findLevel(id, model, includeLibrary, [&](LevelId l) { return codeIs(model, l, code); });
}

StatusInt mdlLevelCache_getLevelCode(UInt32* code, DgnModelRefP model, LevelId id, bool includeLibrary)
{
    if (!code)
        return MDLERR_BADARG;
    // The membership test comes before the read, so a level outside the requested cache reports
    // the status of inCache and leaves *code untouched.
    StatusInt st = inCache(model, id, includeLibrary);
    return st == SUCCESS ? mdlLevel_getCode(code, model, id) : st;
}

StatusInt mdlLevelCache_getLevelName(MSWChar* out, int size, DgnModelRefP model, LevelId id, bool includeLibrary)
{
    if (!out || size <= 0)
        return MDLERR_BADARG;
    // Same gate as for codes; out is not written when the level is not in the cache.
    StatusInt st = inCache(model, id, includeLibrary);
    return st == SUCCESS ? mdlLevel_getName(out, size, model, id) : st;
}

StatusInt mdlLevelCache_getLevelDescription(MSWChar* out, int size, DgnModelRefP model, LevelId id,
                                            bool includeLibrary)
{
    if (!out || size <= 0)
        return MDLERR_BADARG;
    StatusInt st = inCache(model, id, includeLibrary);
    return st == SUCCESS ? mdlLevel_getDescription(out, size, model, id) : st;
}

StatusInt mdlLevelCache_getHighestUsedCode(UInt32* code, DgnModelRefP model) { return highestUsed(code, model, true); }

// Passing id straight to highestUsed relies on LevelId and UInt32 being the same type.
StatusInt mdlLevelCache_getHighestUsedId(LevelId* id, DgnModelRefP model) { return highestUsed(id, model, false); }

/* a file's cache is read through its dictionary model, which shares the file's table */
StatusInt mdlFileLevelCache_getIdFromName(LevelId* id, DgnFileP file, const MSWChar* name, bool includeLibrary)
{
    // A file without a dictionary model gives MDLERR_BADARG; the remaining arguments are checked
    // by the model version.
    DgnModelRefP dict = mdlDgnFileObj_getDictionaryModel(file);
    return dict ? mdlLevelCache_getIdFromName(id, dict, name, includeLibrary) : MDLERR_BADARG;
}

StatusInt mdlFileLevelCache_getIdFromCode(LevelId* id, DgnFileP file, UInt32 code, bool includeLibrary)
{
    DgnModelRefP dict = mdlDgnFileObj_getDictionaryModel(file);
    return dict ? mdlLevelCache_getIdFromCode(id, dict, code, includeLibrary) : MDLERR_BADARG;
}

StatusInt mdlFileLevelCache_getLevelName(MSWChar* out, int size, DgnFileP file, LevelId id, bool includeLibrary)
{
    DgnModelRefP dict = mdlDgnFileObj_getDictionaryModel(file);
    return dict ? mdlLevelCache_getLevelName(out, size, dict, id, includeLibrary) : MDLERR_BADARG;
}

StatusInt mdlLevelIterator_setIterateType(LevelIterator* it, int type)
{
    // Only the all-levels type is accepted, and nothing is stored in the iterator, so a successful
    // call does not alter the walk.
    return it && type == LEVEL_ITERATE_TYPE_ALL_LEVELS ? SUCCESS : MDLERR_BADARG;
}

StatusInt mdlFileLevelCache_getLevelCode(UInt32* code, DgnFileP file, LevelId id, bool includeLibrary)
{
    DgnModelRefP dict = mdlDgnFileObj_getDictionaryModel(file);
    return dict ? mdlLevelCache_getLevelCode(code, dict, id, includeLibrary) : MDLERR_BADARG;
}
