/* The product's own records in a model: drawing scale (10), multi-scale text (12) and
   brand (18). Each is a string of tag-length-value items (tag byte, 16-bit little-endian
   length, value) kept as element data by the chunk layer (qxData).

   Texts are wide here and single-byte (Windows-1252) in the record: a text item's value is
   its length in bytes plus a zero byte. Records are written to and deleted from the active
   model; readers take any model reference (null: the active model). 0 or QX_ERROR. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

#define DGNDATA_RECORD_SCALE      10
#define DGNDATA_RECORD_MULTISCALE 12
#define DGNDATA_RECORD_BRAND      18

/* item tags */
#define DGNDATA_TAG_SCALE       1
#define DGNDATA_TAG_MULTISCALE  2
#define DGNDATA_TAG_DISCIPLINE  3
#define DGNDATA_TAG_DATABASE    4
#define DGNDATA_TAG_TABLENAMES  5
#define DGNDATA_TAG_VERSIONS    6
#define DGNDATA_TAG_DATES       7
#define DGNDATA_TAG_CHECKSUMS   8
#define DGNDATA_TAG_STANDARD    9

/* Record 10 (replacing the earlier one). */
void dgnData_storeDrawingScaleInDGN(double scale);
/* Record 12 (replacing the earlier one); a null text changes nothing. */
void dgnData_storeMultiScaleInDGN(const WChar* text);
/* Record 18 from the non-null values, in tag order 3 to 9; QX_ERROR with the earlier brand
   kept when all seven are null or a value is longer than a record holds, QX_ERROR too when
   the host refused a write. */
int  dgnData_storeDisciplineInDGN(const WChar* standard, const WChar* discipline, const WChar* database,
                                  const WChar* tableNames, const WChar* versions, const WChar* dates,
                                  const WChar* checksums);

/* QX_ERROR with the output untouched when the record or its item is missing. */
int  dgnData_readDrawingScaleFromDGN(double* scale, DgnModelRefP model);
/* text holds DGNDATA_MULTISCALE_MAX + 1 characters; a longer stored text (written by
   another program) is cut to DGNDATA_MULTISCALE_MAX. */
#define DGNDATA_MULTISCALE_MAX 255
int  dgnData_readMultiScaleFromDGN(WChar* text, DgnModelRefP model);
/* Each requested string is handed out as a new block of the host's heap (free it with
   dlmSystem_mdlFree); values not in the record leave their output as it was. With no string
   output at all: 0 when the model is branded. kind: 1 for a discipline brand, 0 for a
   database brand, else untouched. A damaged record ends the read with QX_ERROR, keeping
   the values read before the damage. */
int  dgnData_readDisciplineFromDGN(DgnModelRefP model, WChar** standard, WChar** discipline, WChar** database,
                                   WChar** tableNames, WChar** versions, WChar** dates, WChar** checksums,
                                   int* kind);

/* Remove every chunk of the record from the active model; always 0. */
int  dgnData_deleteDrawingScaleInDGN(void);
int  dgnData_deleteMultiScaleInDGN(void);
int  dgnData_deleteAllDisciplineDataInDGN(void);
