/* List objects: the host list models that list boxes and combo boxes show. */
#pragma once
#include "qxTypes.h"
#include "mdlListModel.h"
#include "qxListModel.h"

ListModel* qxListObject_create(int columns, void* ignored);
int        qxListObject_destroy(ListModel* model);          /* with its rows; 0x8000 for null */
int        qxListObject_deleteAllRows(ListModel* model);    /* 0x8000 for null */
ListModel* qxListObject_getFromListBox(RawItemHdr* item);
ListModel* qxListObject_getFromComboBox(RawItemHdr* item);
/* Hands the model to the list box (flag: the columns it shows); the host's status. */
int        qxListObject_setForListBox(RawItemHdr* item, ListModel* model, int flag);
int        qxListObject_getNumRows(ListModel* model, void* ignored);   /* 0 for null */
/* A new row at the position (-1: the end), its index in *row; 0, the host's negative
   result, or 0x8000 when count <= 0 or no row can be made. */
int        qxListObject_insertRow(ListModel* model, int* row, int position, int count);
/* The cell's string value (a copy). */
int        qxListObject_setStringInCell(ListModel* model, const TChar* text, int row, int column, void* ignored);
/* The text's number as the cell's double value and the text as its display text. */
int        qxListObject_insertStringAsDouble(ListModel* model, const TChar* text, int row, int* column);
int        qxListObject_getInfoField(ListModel* model, long long* out, int index, int row, int column, void* ignored);
/* Stores the value as the cell's 32-bit information field. */
int        qxListObject_setInfoField(ListModel* model, int index, long long value, int row, int column, void* ignored);
/* With displayText the display text; else the string value, or an integer value written
   into one buffer shared by all calls (valid until the next call: copy it). The status
   of the last lookup; 0x8000 for a missing model, output or cell. */
int        qxListObject_getStringInCell(ListModel* model, wchar_t** out, int row, int column, void* ignored, bool displayText);
/* The first row from firstRow on whose cell in the column (-1: each column in turn from
   0) holds the text: as a number when numeric is set and the text is an integer, else as
   a wide string. The row, or the host's non-zero search status (negative: no match). */
int        qxListObject_searchForString(ListModel* model, const TChar* text, int firstRow, int column, void* unused, bool numeric);
/* A new model filled from the delimited list: string values only. */
ListModel* qxListObject_createFromStringAsList(const TChar* list, const TChar* separators, const TChar* quote,
                                              void* ignored, int columns, QXLISTMODEL_CellFunc cellFunc);
/* The list box's selected cells in the column as one new CSV list in *out ("<ALL>" or
   "<NONE>" with collapse; the compact range form with compact). 0x8000 for a missing
   output or list box. */
int        qxListObject_getListBoxSelectionAsDynamicList(wchar_t** out, RawItemHdr* listBox, bool collapse, bool compact,
                                                         int column, bool displayText);
/* Selects the rows the list names in the column ("<ALL>"/"<NONE>" with keywords; "a-b"
   ranges with numericRanges); the status of the last selection, 0x8000 when none. */
int        qxListObject_setListBoxSelectionFromDynamicList(RawItemHdr* listBox, const TChar* list, bool keywords,
                                                           bool numericRanges, void* ignored, int column);
