/* The data fields of a cell feature: editing their requirements and reading them from a
   cell in the drawing. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

struct QXLIB_SYMBOLOGYDIALOG;

/* the label of the cell option dialog that counts the required data fields */
#define FTEEDF_ITEM_Label 51006

/* Edits the data-field requirements of the settings, starting from text (the stored
   data-field text; null: none). 0 after OK, else QX_ERROR. Not available in this version:
   logs so and gives QX_ERROR. */
int fteEDF_editDataFields(QXLIB_SYMBOLOGYDIALOG* settings, const char* text);
/* Reads the data fields of the cell at the file position into the editor's working copy.
   0, else QX_ERROR. Not available in this version: logs so and gives QX_ERROR. */
int fteEDF_readDataFieldsFromCell(UInt32 filePosition, DgnModelRefP model);
/* Shows on label 51006 of the cell option dialog how many data fields the working copy's
   requirement string holds: "<No Data Fields Defined>", "One Mandatory Data Field" or
   "%d Mandatory Data Fields". Nothing while that dialog is not open. */
void fteEDF_updateLabel();
/* The items of a requirement string: ','-separated, '"' quoting a comma, blank items not
   counted. 0 for null. */
int fteEDF_countRequirements(const char* requirements);
