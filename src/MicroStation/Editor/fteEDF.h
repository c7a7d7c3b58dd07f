/* The data fields of a cell feature: editing their requirements and reading them from a
   cell in the drawing. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

struct QXLIB_SYMBOLOGYDIALOG;

/* the label of the cell option dialog that counts the required data fields */
#define FTEEDF_ITEM_Label 51006
/* the in-place editor of a match string */
#define FTEEDF_ITEM_MatchEditor 36414

/* the requirements list: the field's label and its match string (info field 0: the
   field's length) */
#define FTEEDF_COLUMNS   2
#define FTEEDF_COL_Label 0
#define FTEEDF_COL_Match 1

#define FTEEDF_REQUIREMENT_CHARS 1023   /* the stored requirement string */
#define FTEEDF_LABEL_CHARS       255
#define FTEEDF_VALUE_CHARS       511    /* a stored value read back */
#define FTEEDF_MATCH_CHARS       255    /* a match string written */

struct ListModel;

/* Chooses the feature's cell (found by name under the cell-name check, else from the cell
   selector; a chosen name is stored) and, under the data-fields check, edits the requirements
   of its fields starting from text (the stored requirements; null: the cell's current
   contents). 0 after OK (or with the check off), else QX_ERROR. */
int fteEDF_editDataFields(QXLIB_SYMBOLOGYDIALOG* settings, const char* text);
/* Edits the requirements of the editor's working copy from the current contents of the cell
   at the file position and saves them. A cell of another name or library than the feature's
   is refused with a warning and the locate is queued again. 0 after OK, else QX_ERROR. */
int fteEDF_readDataFieldsFromCell(UInt32 filePosition, DgnModelRefP model);
/* Appends one row per data field of the cell: its label and its match string, from
   requirements (item n=value; no item: "*") or, when null, from the field's contents.
   0; QX_ERROR for a missing argument or a cell without data fields. */
int fteEDF_setListModelFromCellAndString(ListModel* model, MSElementDescr* cell, const MSWChar* requirements);
/* Shows the rows for editing; after OK out (maxLength + 1 characters) holds the rows'
   requirements as a comma list, cut to maxLength with a warning. 0 after OK; QX_ERROR after
   Cancel (out unchanged) or for a missing argument. */
int fteEDF_showDataFieldsDialog(ListModel* model, MSWChar* out, int maxLength);
/* Shows on label 51006 of the cell option dialog how many data fields the working copy's
   requirement string holds: "<No Data Fields Defined>", "One Mandatory Data Field" or
   "%d Mandatory Data Fields". Nothing while that dialog is not open. */
void fteEDF_updateLabel();
/* The items of a list separated by separator (one inside double quotes does not separate;
   blank items are not counted); 0 for null. */
int fteEDF_countQuotedItems(const char* text, char separator);
/* The items of a requirement string: ','-separated, '"' quoting a comma, blank items not
   counted. 0 for null. */
int fteEDF_countRequirements(const char* requirements);
