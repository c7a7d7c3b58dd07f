/* Reading an element's symbology into an element-symbology record: general symbology,
   properties, linkages, tags, fill and range, then by element type the cell, text,
   dimension or hatch details. The readers only read. Statuses: 0 success, 32768 (0x8000)
   failure or a missing argument, otherwise the host's status. Texts are 8-bit
   (Windows-1252), cut to their fields. */
#pragma once
#include "DgnPlatform.h"
#include "mdlDimStyle.h"
#include "mdlLineStyle.h"
#include "qxSymbology.h"
#include "qxTypes.h"

struct QXLIB_SYMBOLOGYFEATURE;

/* Options of qxSymb_readFromElementExt. */
#define QXSYMB_READ_ALL            0x0000
/* A named cell's geometry and level checksums are left 0: for callers that know no loaded
   feature checks them (the first-match search of a scan). */
#define QXSYMB_READ_NOCELLCHECKSUMS 0x0001
/* Rotation angles (dAngleX, dAngleY, dAngleZ) of cells and texts left 0. */
#define QXSYMB_READ_NOANGLES        0x0002
/* A cell's enter-data fields (count and list) left empty. */
#define QXSYMB_READ_NODATAFIELDS    0x0004
/* Only one of a named cell's checksums left 0: the level checksum, or the geometry one. */
#define QXSYMB_READ_NOCELLLEVELCHECKSUM    0x0008
#define QXSYMB_READ_NOCELLGEOMETRYCHECKSUM 0x0010
/* A text's, text node's or tag's own values left empty: its characters, font, sizes and text
   style (cTextA, cFontNameA, biFontType, dTextWidth, dTextHeight, cTextStyleA,
   iTextStyleDifferences), and with QXSYMB_READ_NOANGLES a text's rotation (rotMatrix); its
   colour, placement, parameters, spacing, slant and justification are read. */
#define QXSYMB_READ_NOTEXTVALUES           0x0020
/* A cell header's origin, scale and rotation (rotMatrix) left 0, and so its angles; its name
   and the status of its extraction are read. */
#define QXSYMB_READ_NOCELLPLACEMENT        0x0040
/* The record is all zeros already (its caller cleared what its last read set): the reader
   does not clear it again. */
#define QXSYMB_READ_ZEROED                 0x0080

/* While a scan scope is open, the reader works out the values of a model that every element
   shares (its units, display name, level names by id, level ids by code and codes by id,
   fonts' types and names by number and the RGB of its colour-map entries) once; scopes
   nest, the outermost one's end drops them. Open one around a scan in which models are
   not renamed, their units, colour maps and fonts not changed and their levels not
   renamed or recoded. The display name and the level names of the model read last outlive
   the scope (a run resumed at each stop opens one per resume): the next scope checks them
   against the host's file, model and level names once before using them; the level names
   are taken up unchecked instead by the scopes of a run resumed at its stops (the same
   forest scope serial, comSymb_getForestScopeSerial) while the level events are heard.
   A scope over a forest also decides whether cells are checksummed: only when a feature of
   the forest checks a cell's library or level checksum, and then only the checksums checked
   (the others are left 0, as with QXSYMB_READ_NOCELLCHECKSUMS). The outermost scope
   decides; without a forest, or outside a scope, the checksums are read. Cell-library
   lookups are kept for the scope as well (comSymbMatch_findCellInLibraryCached): libraries
   are not edited during a scan.
   Over a forest the reader also leaves out the tags, the dimension and annotation-scale
   values, the hatch, the rotation angles, the cells' enter-data fields, a cell header's
   placement (QXSYMB_READ_NOCELLPLACEMENT), memory size and component count, the line-style
   parameters (dLineStyleScale then 1) and a text's own values (QXSYMB_READ_NOTEXTVALUES)
   when no feature of the forest compares them (the hatch is read while patterns are
   checked, as candidate lists type a hatched shape by it), and the element type's name
   (but a cell's, text's and B-spline shape's), the range of all but cells whose placement
   is read and the lock,
   new, modified, view-independent and solid-hole flags, which no comparison reads;
   what is left out holds no meaning, and its status is success. The record's texts are
   not cleared past their first byte, nor the user data past its length: after them they
   hold another element's bytes. So a record read in such a scope serves first matches,
   candidate lists and scores over that forest only: read in a scope without a forest for
   anything else. */
void comSymb_beginScanScope();
void comSymb_beginScanScopeOver(QXLIB_SYMBOLOGYFEATURE* forest);
void comSymb_endScanScope();
/* Whether a scan scope keeps the values above now (not while caching is switched off for
   a comparison). In such a scope an element read with its file position is the element
   stored there, not a modified copy. */
bool comSymb_keepsScanValues();
/* A text into a text field of the record being read, cut to fit: with zeros after it to the
   field's end (as std::strncpy, or symbText_toField for wide text), but in a scan scope over
   a forest, whose texts matter only up to their terminator, the text and its terminator
   alone. */
void comSymb_putTextField(char* field, size_t bytes, const char* text);
void comSymb_putWideTextField(char* field, size_t bytes, const wchar_t* text);
/* 0 outside a scan scope, else a number that differs for each outermost scope */
unsigned comSymb_getScanScopeSerial();
/* 0 unless a scan scope keeps the values above; else, with the model's values opened for
   the scope, a number that changes whenever the level names kept stop holding */
unsigned comSymb_getKeptNamesEpoch(DgnModelRefP model);
/* heard: the caller hears the host's level and reference events and calls
   comSymb_dropKeptLevelNames at each (the add-in, once its callbacks are set). Not heard
   (the start), the level names kept are checked in each scope, so code that renames levels
   without events, or with nobody hearing them, still reads fresh names. */
void comSymb_setLevelEventsHeard(bool heard);
/* Drops the level names kept past a scope; at a level, level-library or reference change. */
void comSymb_dropKeptLevelNames();
/* The level's name (or number) as qxLevel_getNameFromIdA writes it with library levels and
   references searched, into a field of bytes bytes; in a scan scope once per level. */
void comSymb_readLevelNameFromId(char* field, size_t bytes, LevelId level, DgnModelRefP model);
/* The id of the level of the code as qxLevel_getIdFromCode finds it with library levels
   and references searched (false when none); in a scan scope once per code. */
bool comSymb_readLevelIdFromCode(LevelId* level, unsigned code, DgnModelRefP model);
/* The lowest level code of the descriptor's elements as qxElm_getLowestLevelCode finds it
   (-1 for none); in a scan scope each level's code once. */
int comSymb_readLowestLevelCode(MSElementDescr* descriptor, DgnModelRefP model);
/* The name of the level of the descriptor's lowest level code (of id 0 for none, or a null
   descriptor), as the three readers above give it. */
void comSymb_readLowestLevelName(char* field, size_t bytes, MSElementDescr* descriptor, DgnModelRefP model);
/* The font's type as qxText_getFontTypeFromNum gives it, and its name as
   qxText_getFontNameFromNumAndModel gives it for that type into a field of bytes bytes;
   in a scan scope once per font. */
UInt8 comSymb_readFontFromNumber(char* field, size_t bytes, int font, DgnModelRefP model);
/* Storage units per master unit of the model; in a scan scope once per model. */
double comSymb_readModelUnits(DgnModelRefP model);
/* Whether a feature of the forest (from forest, in walk order) checks a cell checksum. */
bool comSymb_forestChecksCells(QXLIB_SYMBOLOGYFEATURE* forest);
class ComSymbScanScope
{
public:
    ComSymbScanScope() { comSymb_beginScanScope(); }
    explicit ComSymbScanScope(QXLIB_SYMBOLOGYFEATURE* forest) { comSymb_beginScanScopeOver(forest); }
    ~ComSymbScanScope() { comSymb_endScanScope(); }
    ComSymbScanScope(const ComSymbScanScope&) = delete;
    ComSymbScanScope& operator=(const ComSymbScanScope&) = delete;
};

/* descriptor may be null; element is the descriptor's own element or a copy; filePosition
   0 when unknown. 32768 for a null element or record, else the type reader's status. */
int qxSymb_readFromElement(MSElementDescr* descriptor, MSElement* element, UInt32 filePosition, DgnModelRefP model,
                           QXLIB_ELEMENTSYMBOLOGY* out);
/* The same with QXSYMB_READ_* options; QXSYMB_READ_ALL is qxSymb_readFromElement. */
int qxSymb_readFromElementExt(MSElementDescr* descriptor, MSElement* element, UInt32 filePosition,
                              DgnModelRefP model, QXLIB_ELEMENTSYMBOLOGY* out, UInt32 options);
/* qxSymb_readFromElementExt of the facts' element (featureTypes.h) for the walk that read
   them: what they hold is not read again. */
struct ComSymbElementFacts;
int comSymb_readFromElementFacts(const ComSymbElementFacts& facts, UInt32 filePosition, DgnModelRefP model,
                                 QXLIB_ELEMENTSYMBOLOGY* out, UInt32 options);
/* qxSymb_readFromElementExt reading the whole record, as outside a scan scope, inside a
   scope over a forest too: the model's values, level names and fonts the scope keeps
   serve it. */
int comSymb_readWholeFromElement(MSElementDescr* descriptor, MSElement* element, UInt32 filePosition,
                                 DgnModelRefP model, QXLIB_ELEMENTSYMBOLOGY* out, UInt32 options);

/* The checksums of a cell (type 2) read with QXSYMB_READ_NOCELLCHECKSUMS, read now into
   its record as qxSymb_readFromElementExt with options would have read them (the scan
   scope's choice of checksums holds). 0; QX_ERROR for a null record or another type. */
int comSymb_readCellChecksums(MSElementDescr* descriptor, DgnModelRefP model, QXLIB_ELEMENTSYMBOLOGY* out,
                              UInt32 options);

/* Colour, RGB (three bytes; needs the colour), weight, line-style text (64 bytes),
   line-style parameters and scale of the descriptor's element; every output may be null.
   0; 32768 for a null descriptor. */
int comSymb_readSymbologyFromElm(UInt32* colour, UInt8* rgb, UInt32* weight, char* lineStyle,
                                 LineStyleParams* lineStyleParams, double* lineStyleScale,
                                 MSElementDescr* descriptor, UInt32 filePosition, DgnModelRefP model);

/* out holds 64 bytes; "Element Type %d" and 32768 for a type not in the table. */
int comSymb_readElmTypeName(char* out, int elementType);
/* 0 and the type, or 32768 (type untouched) for a name no rule fits. */
int comSymb_readElmTypeFromName(int* elementType, const char* name);

/* Types 1, 2, 34, 35. 0 or a host status; 32768 for a null record or another type. */
int comSymb_readCellFromElm(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, MSElement* element,
                            UInt32 filePosition, DgnModelRefP model);
/* The same with QXSYMB_READ_* options (QXSYMB_READ_NOCELLCHECKSUMS leaves the checksums 0,
   QXSYMB_READ_NOCELLLEVELCHECKSUM or QXSYMB_READ_NOCELLGEOMETRYCHECKSUM one of them,
   QXSYMB_READ_NOANGLES the angles, QXSYMB_READ_NODATAFIELDS the enter-data fields). */
int comSymb_readCellFromElmExt(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, MSElement* element,
                               UInt32 filePosition, DgnModelRefP model, UInt32 options);
/* The same with the descriptor's facts read already (facts->descriptor is descriptor, and
   element its own). */
int comSymb_readCellFromElmFacts(QXLIB_ELEMENTSYMBOLOGY* out, const ComSymbElementFacts& facts,
                                 UInt32 filePosition, DgnModelRefP model, UInt32 options);
/* Types 7, 17, 37; units = storage units per master unit. 0 or the host's extraction
   status; 32768 for a null record or another type. */
int comSymb_readTextFromElm(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, MSElement* element,
                            DgnModelRefP model, double units);
/* The same with QXSYMB_READ_* options (QXSYMB_READ_NOANGLES leaves the angles 0). */
int comSymb_readTextFromElmExt(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, MSElement* element,
                               DgnModelRefP model, double units, UInt32 options);
/* Type 33. 0; 32768 for a null record or a dimension without a named style. */
int comSymb_readDimensionFromElm(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, MSElement* element,
                                 DgnModelRefP model);
/* The dimension kind (host dimension parameter 7) and its name (64 bytes). 0. */
int comSymb_readDimensionKind(int* dimType, char* name, MSElement* element);
/* The dimension values of a style; element (may be null) is the dimension read. 0;
   32768 for a null record or style. */
int comSymb_readFromDimStyle(QXLIB_ELEMENTSYMBOLOGY* out, const DimensionStyle* style, DgnModelRefP model,
                             double units, MSElement* element);
/* 0 when the element carries a pattern (its values read), 32768 otherwise. */
int comSymb_readHatchFromElm(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, MSElement* element,
                             DgnModelRefP model, double units);
/* A note cell's components, later ones overwriting earlier ones. 0. */
int comSymb_readLeaderFromCell(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, MSElement* element,
                               UInt32 filePosition, DgnModelRefP model);
/* One component of a note. 0 or the status of the text or dimension reader. */
int comSymb_readLeader(QXLIB_ELEMENTSYMBOLOGY* out, MSElementDescr* descriptor, MSElement* component,
                       UInt32 filePosition, DgnModelRefP model);
/* dAngleX, dAngleY, dAngleZ in degrees from rotMatrix, only when it is a pure rotation
   with a uniform scale (else they stay as they were). */
void comSymb_readAnglesFromRotation(QXLIB_ELEMENTSYMBOLOGY* out);
