/* Marker cells: the cells a user places where certification puts watermarks. */
#pragma once
#include "qxTypes.h"

struct WATERMARK_MARKER_INFO;
/* Fills the stored part of a marker record: the four strings cut to 31, 63, 127 and 63
   characters (null: empty), and in the flags word bit 0, bit 3 the kind (0 certify,
   1 signature), bits 4 and 5 the two placement options; its other bits are kept.
   A null record is ignored. Always 0. */
int marker_buildInfo(WATERMARK_MARKER_INFO* marker, const TChar* string1, const TChar* string2,
                     const TChar* string3, const TChar* string4, int kind, int option1, int option2);
/* The marker record as a sub-type 16 linkage in a new host block (freed by the caller).
   Null arguments give 0 and no linkage; QX_ERROR when it cannot be built. */
int marker_buildUserLinkage(const WATERMARK_MARKER_INFO* marker, UInt8** linkage, int* bytes);

/* Attaches the cell library (when given) and looks for the marker cell (a wildcard
   pattern) and the watermark cell; warn shows a warning for a cell not found. Not
   available in this version: logs so and gives false. */
bool marker_findLibCells(const TChar* markerCell, const TChar* watermarkCell, const TChar* cellLibrary, bool warn);

/* The marker-cells-found flag a report run sets before its rows and each certification
   reads: 0 clears it, 1 sets it, any other value leaves it. The flag. */
bool marker_testForMarkerCell(int value);
