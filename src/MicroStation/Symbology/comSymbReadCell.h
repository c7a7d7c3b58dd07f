/* A cell's definition values as the cell matcher compares them: the checksum options,
   the geometry and level checksums of a placed cell, and the values of a library cell. */
#pragma once
#include "DgnPlatform.h"
#include "qxMathElmChecksum.h"
#include "qxTypes.h"

/* The options every cell checksum uses, from the settings record. 0. */
int comSymb_initCellChecksumOptions(QXLIB_CHECKSUMOPTIONS* options);

/* Geometry and level checksums of a cell descriptor (its siblings left out). 0 always. */
int comSymb_readCellChecksumsFromDgn(MSElementDescr* cell, DgnModelRefP model, UInt32* geometryChecksum,
                                     UInt32* levelChecksum, bool ignoreTags, bool matchDataFieldCount,
                                     const wchar_t* cellName, bool unnamedCell);

/* The values of a cell of the attached cell libraries. 0, or the status of the cell
   search or of the host's cell loading; 32768 for a null name or no output among the
   first four. */
int comSymb_readCellInfoFromLib(UInt32* geometryChecksum, UInt32* levelChecksum, double* lastModified,
                                UInt32* dataFieldCount, UInt32* componentCount, const wchar_t* cellName,
                                const DPoint3d* origin, const DPoint3d* scale, const RotMatrix* rotation,
                                DgnModelRefP model, UInt32 graphicGroup, bool shared, bool ignoreTags,
                                bool matchDataFieldCount);

/* Level and geometry checksums (either may be null) of a loaded cell with the cell options
   and the two flags, each with its hash log at log level 2: "<prefix>_<name>" made
   file-safe and cut to limit characters (0: uncut), or the bare prefix for a null name;
   then ".log". A 2D model's cell is checksummed on a 3D copy (none when it cannot be made). */
void comSymb_checksumCell(MSElementDescr* cell, DgnModelRefP model, UInt32* geometryChecksum, UInt32* levelChecksum,
                          bool ignoreTags, bool matchDataFieldCount, const wchar_t* levelLogPrefix,
                          const wchar_t* geometryLogPrefix, const wchar_t* logName, size_t limit);

/* A loaded cell's latest modification time, its number of texts with enter-data fields
   and its header's component count (0 when the header carries none). */
void comSymb_readLoadedCellValues(MSElementDescr* cell, DgnModelRefP model, double* lastModified,
                                  UInt32* dataFieldCount, UInt32* componentCount);
