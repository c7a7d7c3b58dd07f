/* The data fields of a cell feature: editing their requirements and reading them from a
   cell in the drawing. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

struct QXLIB_SYMBOLOGYDIALOG;

/* Edits the data-field requirements of the settings, starting from text (the stored
   data-field text; null: none). 0 after OK, else QX_ERROR. Not available in this version:
   logs so and gives QX_ERROR. */
int fteEDF_editDataFields(QXLIB_SYMBOLOGYDIALOG* settings, const char* text);
/* Reads the data fields of the cell at the file position into the editor's working copy.
   0, else QX_ERROR. Not available in this version: logs so and gives QX_ERROR. */
int fteEDF_readDataFieldsFromCell(UInt32 filePosition, DgnModelRefP model);
