/* Checksums over element descriptors: the walk over an element and its components with
   cells handled as the certified format wants them, associative regions by their pattern,
   and the names of the levels a cell's elements lie on. */
#pragma once
#include <cstdio>
#include "DgnPlatform.h"
#include "qxTypes.h"
#include "qxMathElmChecksum.h"

/* Adds every element of the descriptor chain to checksum (kind as for one element).
   Complex headers count through their components; under the reduced rule an associative
   region counts by its pattern alone and a point cell's components without symbology.
   QX_ERROR for a null descriptor or checksum, else the walk's result (0 when it ran). */
int qxMath_addCheckSumForElmDescr(MSElementDescr* dscr, DgnModelRefP model, bool wholeElement, UInt32* checksum,
                                  const QXLIB_CHECKSUMOPTIONS* options, int kind, FILE* hashLog);

/* The same as one qxMath_addCheckSumForElmDescr call for each of count checksums (distinct
   buffers), without a hash log, walking the descriptor and preparing each element once. */
int qxMath_addCheckSumsForElmDescr(MSElementDescr* dscr, DgnModelRefP model, bool wholeElement,
                                   UInt32* const* checksums, int count, const QXLIB_CHECKSUMOPTIONS* options, int kind);

/* Adds the region's pattern parameters, as one text, to checksum. flags must be given
   (the caller's QXLIB_CHECKSUMFLAGS) and wholeElement false, else nothing happens; nothing
   either when the element has no pattern. Always 0. */
int qxMath_addChecksumForAssociativeRegion(const MSElement* el, UInt32* checksum, bool wholeElement,
                                           const UInt32* flags, int kind);

/* Chains the names of the levels of the descriptor's graphic elements (type 26 and level
   0 left out) onto the CRC-32 in checksum. QX_ERROR for a null descriptor or checksum,
   else the walk's result. */
int qxMath_addChecksumForCellLevels(MSElementDescr* dscr, DgnModelRefP model, UInt32* checksum, FILE* hashLog);
