/* Marker cells: the cells a user places where certification puts watermarks. */
#pragma once
#include "DgnPlatform.h"
#include "mdlScan.h"
#include "qxTypes.h"

struct WATERMARK_MARKER_INFO;
/* Fills the stored part of a marker record: the four strings of at most 31, 63, 127 and
   63 characters (null: empty), and in the flags word bit 0, bit 3 the kind (0 certify,
   1 signature), bits 4 and 5 the two placement options; its other bits are kept.
   A null record is ignored (0). QX_ERROR, the record unchanged, when a string is longer
   than its field holds; else 0. */
int marker_buildInfo(WATERMARK_MARKER_INFO* marker, const TChar* string1, const TChar* string2,
                     const TChar* string3, const TChar* string4, int kind, int option1, int option2);
/* The marker record as a sub-type 16 linkage in a new host block (freed by the caller).
   Null arguments give 0 and no linkage; QX_ERROR when it cannot be built. */
int marker_buildUserLinkage(const WATERMARK_MARKER_INFO* marker, UInt8** linkage, int* bytes);

/* Attaches the cell library (when given, expanded) and looks for the marker cell (an
   expanded wildcard pattern at the configured wildcard level) and then, when a watermark
   cell is named, for that cell by its exact name; warn shows a warning box for a cell not
   found. True when the marker cell was given and found and the watermark cell, when named,
   was found too. */
bool marker_findLibCells(const TChar* markerCell, const TChar* watermarkCell, const TChar* cellLibrary, bool warn);

/* Starts the interactive placement of a marker cell: the library is attached, the cell
   selector confirms the cell matching the pattern, and a primitive command places it at the
   next data point with its marker record (kind 0 certify, 1 signature; the two placement
   options; option 2 places at true scale). Without useScale the scale is 1. Nothing happens
   for a null name or library. */
void marker_placeCell1(const TChar* cellName, const TChar* cellLibrary, bool useScale, int kind, int option1,
                       int option2, double scale);

/* What one model walk looks for and what it found (marker_scanModel). */
struct MARKER_SEARCH
{
    const TChar*     markerCell;       /* wildcard pattern of marker cells, or null */
    const TChar*     watermarkCell;    /* name of the watermark cell, or null */
    UInt32           startPos;         /* in the first model searched: look after it; 0 at the next model */
    UInt32*          markerPos;        /* out, may be null */
    DgnModelRefP*    markerModel;
    UInt32*          watermarkPos;     /* out, may be null */
    DgnModelRefP*    watermarkModel;
    DgnModelRefP     startModel;       /* models met before this one are passed by; null: none */
    bool*            startReached;     /* set on meeting startModel */
    ExtendedAttrBuf* attributes;       /* an attribute test for the scan, or null */
    UInt32           lastPos;          /* the last position read */
    bool             searchReferences;
};
/* One model of the walk: 1 when a marker or watermark cell was found (positions and models
   written), QX_ERROR when the user aborted, else 0. */
int marker_scanModel(DgnModelRefP model, MARKER_SEARCH* search);

/* Looks for a marker cell matching the pattern or the watermark cell (names expanded) in the
   active model and, with searchReferences, its references. True when one was found; its
   position and model go to the outputs (each may be null; positions 0 when not found). */
bool marker_checkForMarkerCell(const TChar* markerCell, const TChar* watermarkCell, UInt32* markerPos,
                               DgnModelRefP* markerModel, UInt32* watermarkPos, DgnModelRefP* watermarkModel,
                               bool searchReferences);

/* The next cell carrying a valid watermark record after startPos in startModel (null: the
   active model), walking the active model and, with includeReferences, its references
   (searched only with searchReferences). QX_SUCCESS with its position and model; QX_ERROR
   when there is none. lastPos (may be null) receives the last position read. */
int marker_findAnyWatermark(UInt32 startPos, DgnModelRefP startModel, bool includeReferences, UInt32* filePos,
                            DgnModelRefP* model, UInt32* lastPos, bool searchReferences);

/* The marker-cells-found flag a report run sets before its rows and each certification
   reads: 0 clears it, 1 sets it, any other value leaves it. The flag. */
bool marker_testForMarkerCell(int value);

/* The resume-after-placement flag: set, a placement or reset resumes the interrupted command
   instead of starting the default command. 0 clears it, 1 sets it, any other value leaves
   it. The flag. */
bool marker_waitForDataPoint(int value);

/* The key-ins placing a certify marker (right 0x80) and a signature marker (right 0x10000). */
void cmd_quillmarsh_watermark_placecertifymarker(const MSWChar* unparsed);
void cmd_quillmarsh_watermark_placesignaturemarker(const MSWChar* unparsed);
