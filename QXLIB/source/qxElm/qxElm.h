/* Elements and element descriptors: walks, finding descriptors and element refs, header
   bits and predicates, attribute linkages, levels, symbology and properties, record sizes,
   complex elements and component offsets. */
#pragma once
#include <cstdarg>
#include "DgnPlatform.h"
#include "qxTypes.h"

/* the walk's callback: (element of the descriptor, user data, model, descriptor) */
typedef int (*QXELM_ModifyFunc)(MSElement* el, void* userData, DgnModelRefP model, MSElementDescr* dscr);
/* the argument-list walk's callback: (descriptor, model, the chain's first descriptor, the
   caller's arguments; each call gets its own copy of them) */
typedef int (*QXELM_ModifyVAFunc)(MSElementDescr* dscr, DgnModelRefP model, MSElementDescr* first, va_list args);

/* ---- walks ---- */
/* Calls func for every descriptor of the chain and, depth first, for the components of a
   header unless its call returned 1. Another non-zero result ends the walk and is
   returned, as is a non-zero result of a header's component walk; 0 when the walk ends,
   1 when its last descriptor was a header that returned 1, QX_ERROR for an empty chain.
   A header without components (an empty cell or text node) ends only its own branch. */
int    qxElm_modifyElementDescr(MSElementDescr** chain, DgnModelRefP model, int unused, QXELM_ModifyFunc func,
                                void* userData);
/* The same over descriptors with an argument list. Headers reach func only when
   visitHeaders is non-zero (1 then skips their components); a component walk ends the
   walk only with QX_ERROR; a non-header's non-zero result ends the walk at its level. */
int    qxElm_modifyElementDescrVAList(MSElementDescr** chain, DgnModelRefP model, int visitHeaders,
                                      QXELM_ModifyVAFunc func, va_list args);
int    qxElm_modifyElementDescrV(MSElementDescr** chain, DgnModelRefP model, int visitHeaders,
                                 QXELM_ModifyVAFunc func, ...);

/* ---- building and finding descriptors ---- */
/* a descriptor of the element appended to the chain (or made the chain); the host's status */
int             qxElm_addElementToElmDescr(MSElementDescr** chain, const MSElement* el);
int             qxElm_addElmDescrToElmDescr(MSElementDescr** chain, MSElementDescr* dscr);
/* depth first: itself, its components, then the following descriptors */
MSElementDescr* qxElm_findByIDInElmDescr(MSElementDescr* dscr, UInt64 id);
MSElementDescr* qxElm_findDescrFromElm(MSElementDescr* dscr, const MSElement* el);
/* the element of that id in walk order; null when none */
MSElement*      qxElm_findFromUniqueId(MSElementDescr* dscr, DgnModelRefP model, UInt64 id);
/* a complex element: its first element (in walk order) of a listed type; otherwise the
   element itself when its type is listed */
MSElement*      qxElm_findTypeFromArrayInComplex(MSElementDescr* dscr, DgnModelRefP model, const int* types,
                                                 int count);
/* a new descriptor of the element (a complex component as a single copy); null on failure */
MSElementDescr* qxElm_getElmdscrFromElemRef(ElementRefP ref, DgnModelRefP model);
int             qxElm_getFilePosFromElmIDAndModel(UInt32* filePos, UInt64 id, DgnModelRefP model);

/* ---- element refs ---- */
/* null model: the active one */
int         qxElmRef_getFromIDAndModel(ElementRefP* ref, UInt64 id, DgnModelRefP model);
ElementRefP qxElmRef_getTopParent(ElementRefP ref);
/* off clears every highlight */
int         qxElmRef_setPersistHilite(ElementRefP ref, DgnModelRefP model, bool on);

/* ---- header bits and predicates ---- */
/* bit 14 of the header flags: a component of a complex element; false for null */
bool   qxElm_getComplexFlag(const MSElement* el);
bool   qxElm_getComplexFlagFromElmHdr(const Elm_hdr* hdr);
void   qxElm_clearComplexFlag(MSElement* el);
bool   qxElm_isComplexComponent(const MSElementDescr* dscr);
/* a header descriptor that itself lies inside another header */
bool   qxElm_isComplexHeader(const MSElementDescr* dscr);
bool   qxElm_isDeleted(const MSElement* el);
bool   qxElm_is3D(const MSElement* el, DgnModelRefP model);
/* above 1 and none of 5, 8, 9, 10 and 34 */
bool   qxElm_isVisibleType(int type);
/* a visible type with the graphic bit set; true for null */
bool   qxElm_isVisible(const MSElement* el);
/* the same of an element whose type (mdlElement_getType) the caller has at hand */
bool   qxElm_isVisibleOfType(const MSElement* el, int type);
/* true for null; shapes, complex shapes, ellipses and closed B-spline curves are closed */
bool   qxElm_isOpen(const MSElement* el);
bool   qxElm_isOpenOfType(const MSElement* el, int type);
bool   qxElm_isDroppable(const MSElementDescr* dscr, bool dimensions, bool text);
/* a cell without a name */
bool   qxElm_isOrphanCell(const MSElement* el);
/* a cell the host's associative-region handler owns and whose region parameters it
   can read; false for null */
bool   qxElm_isAssociativeRegion(const MSElement* el, DgnModelRefP model);
bool   qxElm_isSmartSheetElement(const MSElementDescr* dscr, DgnModelRefP model);
bool   qxElm_isSolidElement(const MSElementDescr* dscr, DgnModelRefP model);
/* always true; the element's id into *id */
bool   qxElm_isTagged(UInt64* id, const MSElement* el);
int    qxElm_getUniqueID(const MSElement* el, UInt64* id);

/* ---- attribute linkages (walks never leave the element) ---- */
bool        qxElm_hasAttributes(const MSElement* el);
/* The walk every linkage reader shares. *at: a byte offset, 0 to start at the attribute
   offset. The next whole linkage and its length in bytes (0 for an unset length, which is
   stepped as 4 words), *at moved past it; null at the end, and for a linkage that would run
   past the element's size (the walk ends there). */
const LinkageHeader* qxElm_nextLinkage(const MSElement* el, UInt32* at, UInt32* bytes);
/* one of the element's linkages has an id of the list */
bool        qxElm_hasAttributeIdInList(const MSElement* el, const UInt32* ids, int count);
bool        qxElm_hasAttributeId(const MSElement* el, UInt32 id);
int         qxElm_getAttributeIdList(const MSElement* el, UInt32* ids, int capacity, int* count);
/* the first linkage of the id with a non-zero length: its header (withHeader) or its data;
   *bytes the whole linkage's length */
const void* qxElm_getAttributePtrById(int* bytes, const MSElement* el, UInt32 id, bool withHeader);
/* copies the linkage's data (at most maximum bytes when not 0); *bytes the whole length */
int         qxElm_readAttributeById(void* buffer, int* bytes, int maximum, const MSElement* el, UInt32 id);

/* ---- levels ---- */
/* level ids; -1 when no element qualifies */
int    qxElm_getLowestLevel(MSElementDescr* dscr, DgnModelRefP model);
int    qxElm_getLowestLevelCode(MSElementDescr* dscr, DgnModelRefP model);
/* the same with each element's code asked of codeOf (false: it has none), for a caller
   that keeps the codes of the levels it met */
typedef bool (*QXELM_LevelCodeFunc)(unsigned* code, unsigned levelId, void* userData);
int    qxElm_getLowestLevelCodeBy(MSElementDescr* dscr, QXELM_LevelCodeFunc codeOf, void* userData);
int    qxElmdscr_getUsedLevels(BitMask* codeMask, MSElementDescr* dscr, DgnModelRefP model);
UInt32 qxElm_getFirstCompLevel(UInt32 filePos, DgnModelRefP model);
/* ops as qxLevel_setLevelMask */
int    qxElm_setLevelMask(unsigned bit, BitMask* mask, int op);

/* ---- symbology, properties, times and sizes ---- */
int    qxElmdscr_getSymbology(UInt32* colour, UInt32* weight, Int32* style, MSElementDescr* dscr, DgnModelRefP model,
                              unsigned unused);
int    qxElmdscr_setProperties(MSElementDescr* chain, const UInt32* level, const UInt32* ggroup, const int* elemClass,
                               const int* locked, const int* newElem, const int* modified,
                               const int* viewIndependent, const int* solidHole);
double qxElm_getLastModified(MSElementDescr* chain, DgnModelRefP model);
int    qxElm_getModifiedFromElm(const MSElement* el, double* time);
double qxElmdscr_getLastModifiedTime(const MSElementDescr* dscr);
/* the fixed record size of the element's type (3-D with larger), else the element's own
   size; 0 for null */
UInt32 qxElm_getMemorySize(const MSElement* el, bool larger);
UInt32 qxElm_getDynamicMemorySize(MSElementDescr* dscr);

/* ---- complex elements and component offsets ---- */
int    qxElm_getComponentCount(MSElementDescr* chain, DgnModelRefP model, int unused, bool withFollowing);
/* Adds every component of the chain, at any depth, as a simple element (its component bit
   cleared; the headers, left empty, are not added), then deletes the complex element at
   filePos undoably; the walk's status. When a component cannot be added (32768) or the
   complex element cannot be deleted (the host's status), the components already added are
   deleted again and the complex element stays. */
int    qxElm_dropComplex(MSElementDescr* chain, UInt32 filePos);
int    qxElmdscr_componentOffset(MSElementDescr* header, MSElementDescr* component, DgnModelRefP model);
/* *map from the host's heap: the ids of the header and its components in walk order */
int    qxElmdscr_buildOffsetFromIDMap(MSElementDescr* header, UInt64** map, int* count, DgnModelRefP model);
int    qxElmdscr_getOffsetFromIDMap(UInt64 id, const UInt64* map, int count, int start);
int    qxElmdscr_freeOffsetFromIDMap(UInt64** map, int* count);
