/* Level lookups: a level's name, id and code, in the model first and then, when asked, in
   the model's attached references. */
#include <cwchar>
#include <cwctype>
#include "mdlModelRef.h"
#include "qxData.h"
#include "qxLevel.h"
#include "qxLevelRefs.h"

// Translates between level names, ids and codes, and answers yes-or-no questions about levels.
// Lookups try the given model or its file first; with searchReferences set, they then walk the
// child references through qxLevelRefs_find, whose callback returns true on a hit and leaves the
// result in captured locals. Where a hit's code or name must be read afterwards, a holder variable
// remembers the model it came from, because the id has to be used with that model. Some functions
// write a fallback text or number even when they fail, so callers must check the status before
// treating the output as a level's data.
static const int kNameSize = 512;

// A null model stands for the active one, so the file-based lookups work without a model.
static DgnFileP fileOf(DgnModelRefP model)
{
    return mdlModelRef_getDgnFile(model ? model : mdlModelRef_getActive());
}

// The buffer must have room for kNameSize wide characters, since that is the bound handed to
// swprintf.
static void writeNumber(wchar_t* out, unsigned number)
{
    swprintf(out, kNameSize, L"%d", int(number));
}

// Compares without regard to case and over the full length; null is not the default name.
bool qxLevel_isDefaultName(const wchar_t* name)
{
    static const wchar_t kDefault[] = L"Default";
    if (!name)
        return false;
    size_t i = 0;
    for (; name[i] && kDefault[i]; ++i)
        if (std::towlower(name[i]) != std::towlower(kDefault[i]))
            return false;
    // The loop stops at the first terminator, so this is true only if both strings ended together:
    // "DEFAULT" matches, while "Def" leaves 0 against 'a' and "Defaults" leaves 's' against 0.
    return name[i] == kDefault[i];
}

// The buffer needs at least 8 wide characters, seven letters and the terminator.
int qxLevel_setDefaultName(wchar_t* name)
{
    if (!name)
        return QX_ERROR;
    wcscpy(name, L"Default");
    return QX_SUCCESS;
}

// On failure *id keeps its old value. The library flag applies to the model's own lookup only;
// references are asked without library levels.
int qxLevel_getIdFromName(unsigned* id, const wchar_t* name, DgnModelRefP model, bool includeLibrary,
                          bool searchReferences)
{
    if (!id || !name)
        return QX_ERROR;
    LevelId found;
    if (mdlLevelCache_getIdFromName(&found, model, name, includeLibrary) == SUCCESS ||
        (searchReferences && qxLevelRefs_find(model, MRITERATE_ChildRefs, [&](DgnModelRefP ref) {
             return mdlLevelCache_getIdFromName(&found, ref, name, false) == SUCCESS;
         })))
    {
        *id = found;
        return QX_SUCCESS;
    }
    return QX_ERROR;
}

// Like the lookup above but through the file's level cache, and it can report which model matched.
// Neither *id nor *foundIn is written on failure, and foundIn may be null.
int qxLevel_getIdFromNameExt(unsigned* id, const wchar_t* name, DgnModelRefP model, DgnModelRefP* foundIn,
                             bool includeLibrary, bool searchReferences)
{
    if (!id || !name)
        return QX_ERROR;
    LevelId found;
    DgnModelRefP holder = model;
    if (mdlFileLevelCache_getIdFromName(&found, fileOf(model), name, includeLibrary) != SUCCESS &&
        !(searchReferences && qxLevelRefs_find(model, MRITERATE_ChildRefs, [&](DgnModelRefP ref) {
              // Set before the test, so when the walk stops on a hit, holder is the reference that
              // matched.
              holder = ref;
              return mdlModelRef_isReference(ref) &&
                     mdlFileLevelCache_getIdFromName(&found, mdlModelRef_getDgnFile(ref), name, false) == SUCCESS;
          })))
        return QX_ERROR;
    *id = found;
    if (foundIn)
        *foundIn = holder;
    return QX_SUCCESS;
}

// An existing level of that name wins over reading the name as a number: if a level called "12"
// has code 40, the result is 40.
int qxLevel_getLevelCodeFromName(unsigned* code, const wchar_t* name, DgnModelRefP model, bool includeLibrary,
                                 bool searchReferences)
{
    if (!code || !name)
        return QX_ERROR;
    // An all-digit name leaves its value in *code even if the function then returns QX_ERROR: "12"
    // with no such level gives 12 and an error. Other names, the empty one included, leave 0.
    bool numeric = *name && wcsspn(name, L"0123456789") == wcslen(name);
    *code = numeric ? unsigned(wcstoul(name, nullptr, 10)) : 0;
    unsigned id;
    // The id found may belong to a reference, so the code is asked of the model that holds it, not
    // of the one passed in.
    DgnModelRefP holder = model;
    UInt32 found;
    if (qxLevel_getIdFromNameExt(&id, name, model, &holder, includeLibrary, searchReferences) == QX_SUCCESS &&
        mdlLevel_getCode(&found, holder, id) == SUCCESS)
    {
        *code = found;
        return QX_SUCCESS;
    }
    // The default level counts as found even if the lookup by name fails; its code is 0.
    if (qxLevel_isDefaultName(name))
    {
        *code = 0;
        return QX_SUCCESS;
    }
    return QX_ERROR;
}

#if !QM_HOST_V8I   /* the 32-bit builds ask the level library's model (V8i adapters) */
// Tries the model's own table, then its cache with library levels, then the references; || stops
// at the first success, so a later source cannot overwrite found.
int qxLevel_getCodeFromIdExt(unsigned* code, DgnModelRefP model, unsigned id, bool includeLibrary,
                             bool searchReferences)
{
    if (!code)
        return QX_ERROR;
    UInt32 found;
    if (mdlLevel_getCode(&found, model, id) == SUCCESS ||
        (includeLibrary && mdlLevelCache_getLevelCode(&found, model, id, true) == SUCCESS) ||
        (searchReferences && qxLevelRefs_find(model, MRITERATE_ChildRefs, [&](DgnModelRefP ref) {
             return mdlLevel_getCode(&found, ref, id) == SUCCESS;
         })))
    {
        *code = found;
        return QX_SUCCESS;
    }
    return QX_ERROR;
}
#endif

int qxLevel_getCodeFromId(unsigned* code, DgnModelRefP model, unsigned id)
{
    return qxLevel_getCodeFromIdExt(code, model, id, true, true);
}

#if !QM_HOST_V8I
// After the optional library and reference searches, the active model is tried whatever the flags
// say. A hit can therefore come from outside the given model and its references.
int qxLevel_getIdFromCode(unsigned* id, DgnModelRefP model, unsigned code, bool includeLibrary,
                          bool searchReferences)
{
    if (!id)
        return QX_ERROR;
    LevelId found;
    if (mdlLevel_getIdFromCode(&found, model, code) == SUCCESS ||
        (includeLibrary && mdlLevelCache_getIdFromCode(&found, model, code, true) == SUCCESS) ||
        (searchReferences && qxLevelRefs_find(model, MRITERATE_ChildRefs, [&](DgnModelRefP ref) {
             return mdlLevel_getIdFromCode(&found, ref, code) == SUCCESS;
         })) ||
        mdlLevel_getIdFromCode(&found, mdlModelRef_getActive(), code) == SUCCESS)
    {
        *id = found;
        return QX_SUCCESS;
    }
    return QX_ERROR;
}
#endif

// name must hold kNameSize wide characters. The default level's id is answered without a lookup.
int qxLevel_getNameFromId(wchar_t* name, unsigned id, DgnModelRefP model, bool includeLibrary, bool searchReferences)
{
    if (!name)
        return QX_ERROR;
    if (id == LEVEL_DEFAULT_LEVEL_ID)
        return qxLevel_setDefaultName(name);
    if (mdlFileLevelCache_getLevelName(name, kNameSize, fileOf(model), id, includeLibrary) == SUCCESS ||
        (searchReferences && qxLevelRefs_find(model, MRITERATE_ChildRefs, [&](DgnModelRefP ref) {
             return mdlLevel_getName(name, kNameSize, ref, id) == SUCCESS;
         })))
        return QX_SUCCESS;
    // On failure the buffer still gets the id as text, 37 as "37", for display. Code that needs a
    // real name must test the status.
    writeNumber(name, id);
    return QX_ERROR;
}

// Converts even on failure, because the wide lookup then supplies the id as text. name must have
// room for 512 bytes.
int qxLevel_getNameFromIdA(char* name, unsigned id, DgnModelRefP model, bool includeLibrary, bool searchReferences)
{
    if (!name)
        return QX_ERROR;
    wchar_t wide[kNameSize];
    int st = qxLevel_getNameFromId(wide, id, model, includeLibrary, searchReferences);
    /* the stored fields' form, whole: a name of 511 characters holds in 512 bytes */
    qxData_wideToZeroCp1252Field(name, kNameSize, wide);
    return st;
}

// Unlike the lookup by id, this leaves name untouched on failure: the text is built in a local
// buffer and copied only after both the id and the name were found.
int qxLevel_getNameFromLevelCode(wchar_t* name, unsigned code, DgnModelRefP model, bool includeLibrary,
                                 bool searchReferences)
{
    if (!name)
        return QX_ERROR;
    if (code == 0)
        return qxLevel_setDefaultName(name);
    wchar_t found[kNameSize];
    LevelId id;
    DgnModelRefP holder = model;
    if ((mdlLevelCache_getIdFromCode(&id, model, code, includeLibrary) == SUCCESS ||
         (searchReferences && qxLevelRefs_find(model, MRITERATE_ChildRefs, [&](DgnModelRefP ref) {
              // The name is read below with the id from this reference, so the reference must be
              // remembered along with it.
              holder = ref;
              return mdlLevelCache_getIdFromCode(&id, ref, code, false) == SUCCESS;
          }))) &&
        mdlLevel_getName(found, kNameSize, holder, id) == SUCCESS)
    {
        wcscpy(name, found);
        return QX_SUCCESS;
    }
    return QX_ERROR;
}

int qxLevel_getNameFromLevelCodeA(char* name, unsigned code, DgnModelRefP model, bool includeLibrary,
                                  bool searchReferences)
{
    if (!name)
        return QX_ERROR;
    wchar_t wide[kNameSize];
    int st = qxLevel_getNameFromLevelCode(wide, code, model, includeLibrary, searchReferences);
    // On failure wide was never filled, so it must not be converted; name then keeps its content.
    if (st == QX_SUCCESS)
        qxData_wideToZeroCp1252Field(name, kNameSize, wide);
    return st;
}

// Follows the name lookup by id: text needs kNameSize wide characters and receives the id as
// digits when no description is found.
int qxLevel_getDescriptionFromId(wchar_t* text, unsigned id, DgnModelRefP model, bool includeLibrary,
                                 bool searchReferences)
{
    if (!text)
        return QX_ERROR;
    if (mdlLevelCache_getLevelDescription(text, kNameSize, model, id, includeLibrary) == SUCCESS ||
        (searchReferences && qxLevelRefs_find(model, MRITERATE_ChildRefs, [&](DgnModelRefP ref) {
             return mdlLevel_getDescription(text, kNameSize, ref, id) == SUCCESS;
         })))
        return QX_SUCCESS;
    writeNumber(text, id);
    return QX_ERROR;
}

// The two flags come in the opposite order to the other lookups here, references before library;
// swapping them compiles silently. *out is written only on success.
int qxLevel_getModelRefFromLevelId(unsigned id, DgnModelRefP model, DgnModelRefP* out, bool searchReferences,
                                   bool includeLibrary)
{
    if (!out)
        return QX_ERROR;
    UInt32 code;
    bool fromLibrary = false;
    // The first query leaves the library out, so a level the model has itself yields the model;
    // only then are library levels considered, and a hit must also be confirmed as coming from the
    // library.
    if (mdlLevelCache_getLevelCode(&code, model, id, false) == SUCCESS)
        *out = model;
    else if (includeLibrary && mdlLevelCache_getLevelCode(&code, model, id, true) == SUCCESS &&
             mdlLevel_isFromLibrary(&fromLibrary, model, id) == SUCCESS && fromLibrary)
        /* library levels live in the cache of the model's file */
        *out = mdlDgnFileObj_getDictionaryModel(fileOf(model));
    else if (!searchReferences || !qxLevelRefs_find(model, MRITERATE_ChildRefs, [&](DgnModelRefP ref) {
                 if (mdlLevelCache_getLevelCode(&code, ref, id, false) != SUCCESS)
                     return false;
                 *out = ref;
                 return true;
             }))
        return QX_ERROR;
    return QX_SUCCESS;
}

// Covers the model and library levels, not references; callers that want those walk them
// themselves. The default name exists without a lookup and is reported as held by the active
// model.
bool qxLevel_nameExists(const wchar_t* name, DgnModelRefP model, DgnModelRefP* foundIn)
{
    if (!name)
        return false;
    LevelId id;
    DgnModelRefP holder = model;
    if (qxLevel_isDefaultName(name))
        holder = mdlModelRef_getActive();
    else if (mdlLevelCache_getIdFromName(&id, model, name, true) != SUCCESS)
        return false;
    if (foundIn)
        *foundIn = holder;
    return true;
}

// Null and empty names are rejected before the lookup. The default name is valid even if no level
// is found under it.
bool qxLevel_isValidLevelName(const wchar_t* name, DgnModelRefP model)
{
    unsigned id;
    return name && *name &&
           (qxLevel_getIdFromNameExt(&id, name, model, nullptr, true, true) == QX_SUCCESS ||
            qxLevel_isDefaultName(name));
}

// Inherits the final try in the active model from qxLevel_getIdFromCode, so a code known only
// there is valid too.
bool qxLevel_isValidLevelCode(unsigned code, DgnModelRefP model, bool includeLibrary, bool searchReferences)
{
    unsigned id;
    return qxLevel_getIdFromCode(&id, model, code, includeLibrary, searchReferences) == QX_SUCCESS;
}

// A failed query reads as not displayed.
bool qxLevel_isLevelDisplayed(DgnModelRefP model, int view, unsigned id)
{
    bool on = false;
    return mdlView_getLevelDisplay(&on, model, view, id, 1) == SUCCESS && on;
}

bool qxLevel_isNamedLevelDisplayed(DgnModelRefP model, int view, const wchar_t* name)
{
    unsigned id;
    return qxLevel_getIdFromNameExt(&id, name, model, nullptr, true, true) == QX_SUCCESS &&
           qxLevel_isLevelDisplayed(model, view, id);
}

int qxLevel_setLevelDisplayed(DgnModelRefP model, int view, unsigned id, bool on)
{
    return mdlView_setLevelDisplay(model, view, id, on);
}
