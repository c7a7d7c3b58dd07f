/* Levels: names, ids and codes of levels, level bit masks, and the two text forms of a set
   of levels (range strings "1-3,5" and name lists "Walls,Door*"). Code masks hold bit n for
   code n; id masks hold bit n for id n + 1. Returned strings come from the host's heap;
   free them with qxStringDynamic_freeW. */
#pragma once
#include <cstddef>
#include "DgnPlatform.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "qxStringMatchWildcards.h"
#include "qxTypes.h"

/* ops of qxLevel_setLevelMask */
#define QXLEVEL_MASK_SETALL    1
#define QXLEVEL_MASK_CLEARALL  2
#define QXLEVEL_MASK_SET       3
#define QXLEVEL_MASK_CLEAR     4
#define QXLEVEL_MASK_INVERT    5
#define QXLEVEL_MASK_TEST      6
#define QXLEVEL_MASK_INVERTALL 7
#define QXLEVEL_MASK_ANY       8

/* masks */
int      qxLevel_setLevelMask(unsigned index, BitMask* mask, int op);
BitMask* qxLevel_createLevelCodeMask(DgnModelRefP model, bool value, bool unused, bool includeReferences);
BitMask* qxLevel_createLevelIDMask(DgnModelRefP model, bool value, bool unused, bool includeReferences);
int      qxLevel_destroyLevelMask(BitMask** mask);

/* range strings: each number is bit + base; a number below the base sets nothing. A number
   past the highest the host's masks hold refuses the list: QX_ERROR and a message-centre
   error, the items before it set */
int qxLevel_buildMaskFromRangeString(const wchar_t* text, BitMask* mask, int base);
int qxLevel_buildRangeStringFromMask(wchar_t** out, BitMask* mask, int base);
int qxLevel_buildLevelCodeRangeString(wchar_t** out, DgnModelRefP model, BitMask* codeMask, bool collapse,
                                      size_t maxLength, bool flag, bool includeReferences);
int qxLevel_buildLevelIDRangeString(wchar_t** out, DgnModelRefP model, BitMask* idMask, bool collapse,
                                    size_t maxLength, bool unused1, bool unused2);

/* name lists */
int qxLevel_buildCodeMaskFromNames(const wchar_t* list, BitMask* mask, DgnModelRefP model,
                                   QXSTRING_WILDCARD_Level wildcardLevel);
int qxLevel_buildIDMaskFromNames(const wchar_t* list, BitMask* mask, DgnModelRefP model,
                                 QXSTRING_WILDCARD_Level wildcardLevel);
int qxLevel_buildNamesFromCodeMask(wchar_t** out, BitMask* codeMask, DgnModelRefP model, bool keepNumbers);
int qxLevel_buildNamesFromIDMask(wchar_t** out, BitMask* idMask, DgnModelRefP model, bool keepNumbers);
int qxLevel_setLevelCodesFromWildcardName(BitMask* codeMask, const wchar_t* pattern, DgnModelRefP model,
                                          bool includeLibrary, bool searchReferences,
                                          QXSTRING_WILDCARD_Level wildcardLevel);
int qxLevel_setLevelIdsFromWildcardName(BitMask* idMask, const wchar_t* pattern, DgnModelRefP model,
                                        bool includeLibrary, bool searchReferences,
                                        QXSTRING_WILDCARD_Level wildcardLevel);
/* numbers that name no level are left out */
int qxLevel_convertCodeToIDString(wchar_t** out, const wchar_t* list, DgnModelRefP model,
                                  QXSTRING_WILDCARD_Level wildcardLevel, bool codesToIds);
/* the items (numbers of a range one each) a level list check reads at most */
#define QXLEVEL_CHECK_MAX_ITEMS 100
int qxLevel_checkLevelListString(wchar_t* list, DgnModelRefP model, int* validCodes, int* validIds,
                                 int* existingNames, bool includeLibrary, bool searchReferences, size_t* itemsRead,
                                 size_t maxItems);
/* always 32768; out holds the summary */
int qxLevel_getUserSummaryString(char* out, const char* list, size_t outSize, int selected, int total);

/* lookups; names hold 512 characters */
int  qxLevel_getIdFromName(unsigned* id, const wchar_t* name, DgnModelRefP model, bool includeLibrary,
                           bool searchReferences);
int  qxLevel_getIdFromNameExt(unsigned* id, const wchar_t* name, DgnModelRefP model, DgnModelRefP* foundIn,
                              bool includeLibrary, bool searchReferences);
int  qxLevel_getLevelCodeFromName(unsigned* code, const wchar_t* name, DgnModelRefP model, bool includeLibrary,
                                  bool searchReferences);
int  qxLevel_getCodeFromIdExt(unsigned* code, DgnModelRefP model, unsigned id, bool includeLibrary,
                              bool searchReferences);
int  qxLevel_getCodeFromId(unsigned* code, DgnModelRefP model, unsigned id);
int  qxLevel_getIdFromCode(unsigned* id, DgnModelRefP model, unsigned code, bool includeLibrary,
                           bool searchReferences);
int  qxLevel_getNameFromId(wchar_t* name, unsigned id, DgnModelRefP model, bool includeLibrary,
                           bool searchReferences);
/* The 8-bit forms write the name as a stored field holds it (Windows-1252, whole in 512 bytes). */
int  qxLevel_getNameFromIdA(char* name, unsigned id, DgnModelRefP model, bool includeLibrary, bool searchReferences);
int  qxLevel_getNameFromLevelCode(wchar_t* name, unsigned code, DgnModelRefP model, bool includeLibrary,
                                  bool searchReferences);
int  qxLevel_getNameFromLevelCodeA(char* name, unsigned code, DgnModelRefP model, bool includeLibrary,
                                   bool searchReferences);
int  qxLevel_getDescriptionFromId(wchar_t* text, unsigned id, DgnModelRefP model, bool includeLibrary,
                                  bool searchReferences);
int  qxLevel_getModelRefFromLevelId(unsigned id, DgnModelRefP model, DgnModelRefP* out, bool searchReferences,
                                    bool includeLibrary);
bool qxLevel_nameExists(const wchar_t* name, DgnModelRefP model, DgnModelRefP* foundIn);
bool qxLevel_isValidLevelName(const wchar_t* name, DgnModelRefP model);
bool qxLevel_isValidLevelCode(unsigned code, DgnModelRefP model, bool includeLibrary, bool searchReferences);
bool qxLevel_isDefaultName(const wchar_t* name);
int  qxLevel_setDefaultName(wchar_t* name);

/* display and lists */
bool qxLevel_isLevelDisplayed(DgnModelRefP model, int view, unsigned id);
bool qxLevel_isNamedLevelDisplayed(DgnModelRefP model, int view, const wchar_t* name);
int  qxLevel_setLevelDisplayed(DgnModelRefP model, int view, unsigned id, bool on);
/* columns: name; 2: description; 3+: code, description; 4: used mark */
ListModel* qxLevel_createLevelList(DgnModelRefP model, int columns, bool includeLibrary, bool includeReferences,
                                   bool markUsed, int* rows);

/* The element line style of the named level (style 0 when there is no such level) as
   display text in 8 bits, at most size bytes with the terminator: a standard style as
   "(n) suffix" (QX_ERROR), a custom style as "name  suffix" (0; a name too long for size
   is shortened, the suffix kept whole), or that lookup's status
   and no text when the custom style has no name. QX_ERROR for a null output or level name. */
int qxLevel_getStyleByLevelName(char* out, const wchar_t* suffix, const wchar_t* levelName, size_t size,
                                DgnModelRefP model);
