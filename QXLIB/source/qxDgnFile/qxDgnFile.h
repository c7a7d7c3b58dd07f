/* Design files and models: units and their display accuracy. */
#pragma once
#include <cstdarg>
#include "DgnPlatform.h"
#include "qxTypes.h"

/* storage units per master unit of the active model */
double qxDgnFile_getUors();
/* the whole part of the decimal logarithm of qxDgnFile_getUors (0 without units) */
int    qxDgnFile_getNumDecPlaces();
/* Fills what is asked: the labels (at most 31 characters, empty when unreadable) and the
   two factors (1 when unreadable). The status of the model's unit lookup. */
int    qxDgnFile_getUnits(WChar* masterLabel, WChar* subLabel, double* uorPerSub, double* subPerMaster,
                          DgnModelRefP model, int unused = 0);
/* storage units per sub unit times sub units per master unit; 0 when unreadable */
double qxDgnFile_getUnitsByModel(DgnModelRefP model);
/* the active model's linear precision as decimal places: code c gives c - 100, c - 200
   or c - 300 (100 to 199, 200 to 299, 300 to 308); 4 for other codes or no model */
int    qxDgnFile_getUnitsAccuracy();
/* 0 to 7 places set the active model's linear precision to 100 + places; else nothing */
void   qxDgnFile_setUnitsAccuracy(int places);

/* Calls the callback for every model of the cell library's index that loads (with cellsOnly
   only for cells): file, library, item, running count, the further arguments. A non-zero
   result stops the walk and is returned; QX_ERROR for an empty path, a file that does not
   open or one without models. With reportError a failure shows a box naming the file. */
typedef int (*QXDGNFILE_CellFunc)(const wchar_t* file, DgnFileP library, const ModelIndexItem* item, int index,
                                  va_list args);
int    qxDgnFile_processCells(QXDGNFILE_CellFunc callback, const wchar_t* file, bool reportError, bool cellsOnly, ...);
