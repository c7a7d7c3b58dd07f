/* Level tables and bit masks. A design file has one level table that all its models share. */
#pragma once
#include "DgnPlatform.h"

/* ---- bit masks ----
   A mask holds at most 2^24 bits (level numbers 0 to 16777215, library levels among them):
   growing one further (ensureCapacity, setBit, operation) is refused with MDLERR_BADARG and
   leaves it as it was. Whole-mask operations work a word at a time. */
StatusInt mdlBitMask_create(BitMaskP* out, bool defaultValue);
StatusInt mdlBitMask_free(BitMaskP* mask);
StatusInt mdlBitMask_clone(BitMaskP* out, BitMaskCP source);
UInt32    mdlBitMask_getNumValidBits(BitMaskCP mask);
StatusInt mdlBitMask_ensureCapacity(BitMaskP mask, UInt32 numBits);   /* grows with the default value */
StatusInt mdlBitMask_setBit(BitMaskP mask, UInt32 bit, bool value);
bool      mdlBitMask_testBit(BitMaskCP mask, UInt32 bit);
StatusInt mdlBitMask_invertBit(BitMaskP mask, UInt32 bit);
StatusInt mdlBitMask_setAll(BitMaskP mask);
StatusInt mdlBitMask_clearAll(BitMaskP mask);
StatusInt mdlBitMask_invertAll(BitMaskP mask);
bool      mdlBitMask_anyBitSet(BitMaskCP mask);
#define BITMASK_OR  1
#define BITMASK_AND 2   /* intersection */
#define BITMASK_XOR 3
#define BITMASK_ANDNOT 4
/* mask = mask op other over mask's valid bits, mask first grown to other's */
StatusInt mdlBitMask_operation(BitMaskP mask, BitMaskCP other, int operation);
/* the set bits as "a-b,c", each number bit + base; "" for no bit */
StatusInt mdlBitMask_getAsString(BitMaskCP mask, WString* out, UInt32 base);

/* ---- levels ---- */
StatusInt mdlLevel_create(DgnModelRefP model, const MSWChar* name, UInt32 code, LevelId* id);
StatusInt mdlLevel_delete(DgnModelRefP model, LevelId id);
StatusInt mdlLevel_isValid(DgnModelRefP model, LevelId id);               /* SUCCESS when valid */
StatusInt mdlLevel_isValidByName(DgnModelRefP model, const MSWChar* name);
StatusInt mdlLevel_getName(MSWChar* out, int size, DgnModelRefP model, LevelId id);
StatusInt mdlLevel_setName(DgnModelRefP model, LevelId id, const MSWChar* name);
StatusInt mdlLevel_getCode(UInt32* code, DgnModelRefP model, LevelId id);
StatusInt mdlLevel_setCode(DgnModelRefP model, LevelId id, UInt32 code);
StatusInt mdlLevel_getDescription(MSWChar* out, int size, DgnModelRefP model, LevelId id);
StatusInt mdlLevel_setDescription(DgnModelRefP model, LevelId id, const MSWChar* text);
StatusInt mdlLevel_getIdFromName(LevelId* id, DgnModelRefP model, LevelId parent, const MSWChar* name);
/* makes the named level of the model's table the active level (ACTIVEPARAM_LEVEL); the
   level-not-found status for a name the table lacks, MDLERR_BADARG for a null or empty name */
StatusInt mdlLevel_setActiveByName(DgnModelRefP model, const MSWChar* name);
StatusInt mdlLevel_getIdFromCode(LevelId* id, DgnModelRefP model, UInt32 code);
StatusInt mdlLevel_getSymbology(UInt32* color, Int32* style, UInt32* weight, DgnModelRefP model, LevelId id);
StatusInt mdlLevel_setSymbology(DgnModelRefP model, LevelId id, const UInt32* color, const Int32* style,
                                const UInt32* weight);
StatusInt mdlLevel_isUsed(bool* used, DgnModelRefP model, LevelId id);
StatusInt mdlLevel_isFromLibrary(bool* fromLibrary, DgnModelRefP model, LevelId id);
StatusInt mdlLevel_getHighestLevelCode(UInt32* code, DgnModelRefP model);
StatusInt mdlLevel_getHighestLevelId(LevelId* id, DgnModelRefP model);
StatusInt mdlLevel_getDisplay(bool* on, DgnModelRefP model, LevelId id);
StatusInt mdlLevel_setDisplay(DgnModelRefP model, LevelId id, bool on);
/* copies a level of another model's table (a new name when given); its id in the target */
StatusInt mdlLevel_copyLevel(LevelId* newId, DgnModelRefP target, DgnModelRefP source, LevelId sourceId,
                             const MSWChar* newName);
StatusInt mdlLevelTable_rewrite(DgnModelRefP model);
/* bit id - 1 set for every displayed level, sized to the highest id; owned by the table */
BitMaskCP mdlLevelTable_getDisplayMask(DgnModelRefP model);

/* per-view level display, views 0 to 7 */
StatusInt mdlView_getLevelDisplay(bool* on, DgnModelRefP model, int view, LevelId id, int kind);
StatusInt mdlView_setLevelDisplay(DgnModelRefP model, int view, LevelId id, bool on);

/* levels of attached DGN libraries: read from a design file's table, kept as library levels */
StatusInt mdlLevelLibrary_attach(const MSWChar* libraryFile);
StatusInt mdlLevelLibrary_detachAll();

/* level iteration: ids in table order; library levels only when asked */
struct LevelIterator;
LevelIterator* mdlLevelIterator_create(DgnModelRefP model);
void      mdlLevelIterator_setIncludeLibraryLevels(LevelIterator* it, bool include);
LevelId   mdlLevelIterator_getFirst(LevelIterator* it);     /* LEVEL_NULL_ID at the end */
LevelId   mdlLevelIterator_getNext(LevelIterator* it);
void      mdlLevelIterator_free(LevelIterator** it);

/* ---- level caches ----
   The model's level cache and its design file's level cache: the file's level table, plus the
   attached library levels only when includeLibrary is set. Names compare without regard to
   case. SUCCESS, MDLERR_NOTFOUND, or MDLERR_BADARG for a missing argument. */
StatusInt mdlLevelCache_getIdFromName(LevelId* id, DgnModelRefP model, const MSWChar* name, bool includeLibrary);
StatusInt mdlLevelCache_getIdFromCode(LevelId* id, DgnModelRefP model, UInt32 code, bool includeLibrary);
StatusInt mdlLevelCache_getLevelCode(UInt32* code, DgnModelRefP model, LevelId id, bool includeLibrary);
StatusInt mdlLevelCache_getLevelName(MSWChar* out, int size, DgnModelRefP model, LevelId id, bool includeLibrary);
StatusInt mdlLevelCache_getLevelDescription(MSWChar* out, int size, DgnModelRefP model, LevelId id,
                                            bool includeLibrary);
/* the highest code (id) of a level that elements use; 0 when none is used */
StatusInt mdlLevelCache_getHighestUsedCode(UInt32* code, DgnModelRefP model);
StatusInt mdlLevelCache_getHighestUsedId(LevelId* id, DgnModelRefP model);
StatusInt mdlFileLevelCache_getIdFromName(LevelId* id, DgnFileP file, const MSWChar* name, bool includeLibrary);
StatusInt mdlFileLevelCache_getIdFromCode(LevelId* id, DgnFileP file, UInt32 code, bool includeLibrary);
StatusInt mdlFileLevelCache_getLevelName(MSWChar* out, int size, DgnFileP file, LevelId id, bool includeLibrary);
StatusInt mdlFileLevelCache_getLevelCode(UInt32* code, DgnFileP file, LevelId id, bool includeLibrary);
/* iteration types: 1 every level of the table (the only one the stand-in has) */
#define LEVEL_ITERATE_TYPE_ALL_LEVELS 1
StatusInt mdlLevelIterator_setIterateType(LevelIterator* it, int type);

/* The line style that elements drawn ByLevel on the level take; MDLERR_NOTFOUND for no
   such level, MDLERR_BADARG for a null output. */
StatusInt mdlLevel_getElementStyle(Int32* style, DgnModelRefP model, LevelId id);

/* ---- level errors ----
   mdlLevel_create refuses with MDLERR_CAPABILITYRESTRICTION while capability 530 is off. */
#define MDLERR_CAPABILITYRESTRICTION (-4001)
/* The host's text for a level error (cut to size - 1 characters); every status has one. */
StatusInt mdlLevel_getErrorMessage(MSWChar* out, int size, StatusInt error);
