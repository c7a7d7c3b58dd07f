/* Locating elements for the product's modify tools: which element types may be located,
   the pre-locate filters, and the tools that relate a located element (or the selection
   set) to the loaded feature tables: identify, add, find, read a watermark, and the
   one-element pick the editor reads tags and user data with. */
#pragma once
#include "DgnPlatform.h"
#include "qxFeature.h"
#include "qxSymbology.h"

/* command numbers the tools queue */
#define TOOLSLOCATE_CMD_Locate   0x0311010000000000ULL
#define TOOLSLOCATE_CMD_Find     0x0311050000000000ULL
#define TOOLSLOCATE_CMD_Add      0x03111B0100000000ULL
#define TOOLSLOCATE_CMD_Identify 0x03111B0200000000ULL
#define TOOLSLOCATE_CMD_Match    0x03111B0300000000ULL

/* gSettings.dialog.feature.iLocateMode */
#define TOOLSLOCATE_MODE_Identify  0
#define TOOLSLOCATE_MODE_Add       1
#define TOOLSLOCATE_MODE_Find      3
#define TOOLSLOCATE_MODE_Watermark 4

/* elements in a selection set from which a run shows its completion bar */
#define TOOLSLOCATE_BAR_FROM 41

/* What a locate tool does with one element: (forest root, file position, model, single:
   the element was picked, not taken from the selection set) -> 0 to go on, else stop. */
typedef int (*ToolsLocateFunc)(QXLIB_SYMBOLOGYFEATURE* forest, UInt32 filePos, DgnModelRefP model, bool single);
/* The one-element pick's callback: (settings record, element symbology, file position,
   model) -> status. */
typedef int (*ToolsLocateOneElmFunc)(void* settings, QXLIB_ELEMENTSYMBOLOGY* symbology, UInt32 filePos,
                                     DgnModelRefP model);

/* Key-ins: the tool of the current locate mode; identify; add (mode 1, then the locate
   key-in queued); find (mode 3, then the locate key-in queued). Each returns 0. */
int  toolsLocate_locate();
int  toolsLocate_identify();
int  toolsLocate_add();
int  toolsLocate_find();
void cmd_quillmarsh_tools_locate(const MSWChar* unparsed);
void cmd_quillmarsh_tools_match_add(const MSWChar* unparsed);
void cmd_quillmarsh_tools_match_identify(const MSWChar* unparsed);
void cmd_quillmarsh_tools_match_find(const MSWChar* unparsed);

/* The data point of the locate tools: the current locate function over the selection set
   (single false; a completion bar from TOOLSLOCATE_BAR_FROM elements, the abort key asked
   about), else over the located element (single true); then the tool's list shows its
   selected row and locating restarts. */
void locate_acceptFunc(DPoint3d* point, int view);

/* The match function of the current locate mode: identify (selects the matching
   feature's row), add (a new feature from an element that matches none), or set the
   selected feature from the element. 0 to go on; QX_ERROR to stop (no feature selected,
   Cancel, the abort key answered Yes); identify with drafting gives the draft's status. */
int toolsLocate_matchElement(QXLIB_SYMBOLOGYFEATURE* forest, UInt32 filePos, DgnModelRefP model, bool single);

/* A feature made from an element's symbology, as the match and Set tools make it: the
   symbology (divided by the drawing scale while it is used) as required values, the
   element's feature type, the type's default checks and element types, auto-named. */
void toolsLocate_featureFromElement(QXLIB_SYMBOLOGYFEATURE* out, QXLIB_ELEMENTSYMBOLOGY* symbology);

void            toolsLocate_setLocateFuncP(ToolsLocateFunc function);
ToolsLocateFunc toolsLocate_getLocateFuncP();

/* Starts a pick of one element: its data point reads the element and, when it is
   supported and selectable, hands its symbology to callback with settings. true. */
bool toolsLocate_selectOneElm(ToolsLocateOneElmFunc callback, void* settings, int promptNumber);
/* The pick's data point: the callback's status, QX_ERROR when the element is not read or
   not supported; the default command starts after it. */
int  toolsLocate_readOneElement(DPoint3d* point, int view);

/* Picks an element for the editor's settings: its tags, or its user-data attribute. 0. */
int toolsLocate_readTags(QXLIB_SYMBOLOGYDIALOG* settings);
int toolsLocate_readUserDataAttribute(QXLIB_SYMBOLOGYDIALOG* settings);
/* The pick callbacks of the two (settings is a QXLIB_SYMBOLOGYDIALOG). */
int toolsLocate_readTagsCallback(void* settings, QXLIB_ELEMENTSYMBOLOGY* symbology, UInt32 filePos,
                                 DgnModelRefP model);
int toolsLocate_readUserDataCallback(void* settings, QXLIB_ELEMENTSYMBOLOGY* symbology, UInt32 filePos,
                                     DgnModelRefP model);

/* Locked elements may not be located; only the count types of the array may (the host's
   search mask); installs toolsLocate_preLocateFilter with the two switches. */
void toolsLocate_setSearchType(const int* types, int count, bool allowOrphanCells, bool skipSelectable);
/* Clears the cell and/or shared-cell entry of the cell search mask (they stay cleared),
   forbids locked elements, searches the cell mask and, unless cellSearch, installs
   toolsLocate_cellPreLocateFilter. */
void toolsLocate_setForCellSearch(bool keepCells, bool keepSharedCells, bool cellSearch);

/* The standard pre-locate filter (host LocateFunc_PreLocate): accepts what the host asks for
   another purpose than locating and what cannot be read; rejects orphan cells unless they
   are allowed and, unless that test is skipped, elements that cannot be selected. */
int toolsLocate_preLocateFilter(int action, MSElement* element, DgnModelRefP model, UInt32 filePos,
                                DPoint3d* point, int view);
/* The cell filter: for locating, accepts only cells and shared cells that are not orphan
   cells; anything asked for another purpose or unreadable is accepted. */
int toolsLocate_cellPreLocateFilter(int action, MSElement* element, DgnModelRefP model, UInt32 filePos,
                                    DPoint3d* point, int view);
