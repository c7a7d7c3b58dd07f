/* The cell writer: replaces an element by a cell of the cell libraries (the feature's, a
   chosen one or its own again) and carries the old cell's enter-data fields over. */
#pragma once
#include "DgnPlatform.h"
#include "comSymbWrite.h"
#include "qxList.h"

/* 20 when a new cell was built, 12 when none was, 4 for missing arguments or a built cell
   that was not accepted. *descriptorMade set on entry, cleared when no cell was built. */
int comSymbWrite_writeCell(MSElement* element, MSElementDescr* elementDescr, MSElementDescr** newDescr,
                           bool* descriptorMade, QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model,
                           QXLIB_SYMBOLOGYWRITE* request, bool writeLevel, bool scaleDiffers, bool nameDiffers,
                           bool libraryChecksumDiffers);

/* 0; 12 the user refused to create the level; 1 the cell's levels or data fields could not
   be set; the host's error of the copy; 32768 for a missing slot or element record; -1 a
   named cell that cannot be built. */
int comSymbWrite_replaceCell(MSElementDescr** newDescr, MSElementDescr* oldDescr, QXLIB_SYMBOLOGYWRITE* request,
                             const wchar_t* cellName, const wchar_t* levelName, QXLIB_ELEMENTSYMBOLOGY* element,
                             const DPoint3d* scale, const RotMatrix* rotation, bool shared, DgnModelRefP model,
                             bool trueScale, int levelMode, int checkLevel, int dataFieldWildcardLevel);

/* Carries the old fields' values into the new descriptor's texts. The host's status of the
   descriptor modification; 32768 for a missing argument or a cancelled prompt. */
int comSymbWrite_copyDataFields(MSElementDescr** newDescr, DgnModelRefP model, QXLIB_LINKEDLISTNODE* newFields,
                                QXLIB_LINKEDLISTNODE* oldFields, const wchar_t* requiredValues, int wildcardLevel);

/* Adds each text of the old cell whose fields are not all blank to the file as a stand-alone
   element. Status; 32768 for a null descriptor. */
int comSymbWrite_dropDataFields(MSElementDescr* oldDescr, DgnModelRefP model);
/* The same, but with pending non-null the texts are appended to *pending instead of being
   added (the writer adds them once the write has succeeded). */
int comSymbWrite_dropDataFieldsExt(MSElementDescr* oldDescr, DgnModelRefP model, MSElementDescr** pending);
