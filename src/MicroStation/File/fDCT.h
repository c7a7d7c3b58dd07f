/* Legacy binary dictionaries (.dct) of the product's earlier generation: a 24-byte header
   of three (offset, count) pairs of little-endian 32-bit integers, then 168-byte feature
   records. Texts are Windows-1252. Statuses: QX_SUCCESS, or QX_ERROR. */
#pragma once
#include "fileImportReaders.h"
#include "qxFeature.h"
#include "qxTypes.h"

#define FDCT_HEADER_BYTES 24
#define FDCT_RECORD_BYTES 168
#define FDCT_SECTIONS     3

/* One record as read from the file; the fields the importer uses. */
struct FDCT_RECORD
{
    char   cNameA[81];       /* always terminated */
    char   cCellNameA[21];   /* always terminated */
    Int32  iElementType;
    Int32  iLevelCode;
    Int32  iColour;
    Int32  iWeight;
    Int32  iStyle;
    Int32  iFilled;
    Int32  iFillColour;
    Int32  iFont;
    Int32  iTextJustification;
    double dTextHeight;
    double dTextWidth;
    Int32  iInUse;           /* only 1 is imported */
};

/* Decodes the 168 bytes of one record. */
void fDCT_decodeRecord(FDCT_RECORD* record, const UInt8* bytes);

/* Fills cleared settings from one record: name, element and feature type, level (by its
   code in the active model), colour, weight, style as decimal text, fill, and the font,
   justification and sizes of a Text or the cell name of a Cell feature; then the key-in
   text. Names without a level or font in the active model stay empty. 0 (also for null). */
int fDCT_recordToFeature(QXLIB_SYMBOLOGYDIALOG* settings, const FDCT_RECORD* record);
