/* List models: cell accessors, filling models from texts, folders and host lists,
   searching, sorting, joining a column and the list-box text file. */
#pragma once
#include <cstdarg>
#include "qxTypes.h"
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "modelIndexItem.h"
#include "qxTextFile.h"

/* Cell and tree accessors: 0x8000 for a null cell or output unless told. */
int qxListCell_getDisplayText(ListCell* cell, wchar_t** out);      /* out nulled when the host fails */
int qxListCell_getStringValue(ListCell* cell, wchar_t** out);      /* no null check */
int qxListCell_getInfoField(ListCell* cell, int index, long long* out);
int qxListCell_getValue(ListCell* cell, MSValueDescr* value);
int qxListCell_setInfoFieldInt64(ListCell* cell, int index, long long value);
int qxTreeCell_getDisplayText(ListCell* cell, wchar_t** out);
int qxTreeCell_getValue(ListCell* cell, MSValueDescr* value);
int qxTreeCell_getInfoFieldInt64(ListCell* cell, int index, long long* out);   /* index >= 0 */
int qxTreeNode_getValue(TreeNode* node, MSValueDescr* value);

/* Cell callback of the fillers: (model, item, row, pointer to the column counter). */
typedef int (*QXLISTMODEL_CellFunc)(ListModel* model, const wchar_t* item, ListRow* row, int* column);
/* Row callback of the walks: (model, row, 0, the caller's further arguments). */
typedef int (*QXLISTMODEL_RowFunc)(ListModel* model, ListRow* row, void* unused, va_list args);

ListModel* qxListModel_createFromStringArray(wchar_t* strings[], int count, int columns, QXLISTMODEL_CellFunc cellFunc);
ListModel* qxListModel_createFromStringAsList(const TChar* list, const TChar* leading, const TChar* trailing,
                                              const TChar* drop, const TChar* separators, const TChar* quotes,
                                              int columns, QXLISTMODEL_CellFunc cellFunc);
int qxListModel_createFromPath(ListModel** model, const TChar* spec, const wchar_t* noMatch, int listFlags,
                               bool nameOnly, int columns, int column);
int qxListModel_copyRows(ListModel* destination, ListModel* source, int position);
int qxListModel_fromStringList(ListModel* model, StringListP list, int end, int step, int first, int column, int infoIndex);
int qxListModel_getTagSets(ListModel* model, DgnModelRefP modelRef, int first);
int qxListModel_getTextStyles(ListModel* model, DgnModelRefP modelRef, bool all, MSDialog* dialog);
int qxListModel_getFontNames(ListModel* model, bool unused, MSDialog* dialog, int columns);
int qxListModel_getDimStyles(ListModel** model, DgnModelRefP modelRef, bool all, MSDialog* dialog);
int qxListModel_getModelsFromDgn(ListModel* model, const wchar_t* file);
/* Further arguments: the list model. */
int qxListModel_getModelNamesFunc(const ModelIndexItem* item, DgnModelRefP modelRef, va_list args);
int qxListModel_search(ListModel* model, const wchar_t* text, long long* info, int infoIndex, int firstRow, int lastRow,
                       int firstColumn, int lastColumn, bool caseSensitive, int* row, int* column);
ListCell* qxListModel_findDoubleAsString(ListModel* model, double value, int firstRow, int firstColumn, int lastRow,
                                         int lastColumn, double tolerance);
int qxListModel_deleteRowsByDisplayColumn(ListModel* model, const TChar* list, void* ignored, const TChar* separator,
                                          const TChar* quote, bool flag);
int qxListModel_setDisplayStringByIndex(ListModel* model, const wchar_t* text, int row, int column);
int qxListModel_setDisplayStringByRow(ListRow* row, const wchar_t* text, int column);
int qxListModel_processMembersByRow(QXLISTMODEL_RowFunc callback, ListModel* model, int firstRow, int lastRow, ...);
/* Further arguments: the output (wchar_t**), the column (int), the separator, the quote
   and the replacement (const wchar_t*). */
int qxListModel_addStringFromRow(ListModel* model, ListRow* row, void* unused, va_list args);
int qxListModel_getColumnAsString(wchar_t** out, ListModel* model, int column, const wchar_t* separator,
                                  const wchar_t* quote, const wchar_t* replacement);
int qxListModel_sortByInternalValue(ListModel* model, ListRow* a, ListRow* b, bool ascending, int column);
int qxListModel_synchroniseByLevel(MSDialog* dialog, ListModel* model, DgnModelRefP modelRef, unsigned flags,
                                   unsigned* levelId);
int qxListModel_exportToTextFileExt(QXTextFile* file, ListModel* model, const TChar* separator, int widths[],
                                    const TChar* comment, const TChar* quote);
int qxListModel_importFromTextFile(QXTextFile* file, ListModel* model, int columns, const TChar* separator,
                                   const TChar* comment, int widths[], const TChar* quote, bool keepEmptyRows,
                                   bool displayText);

/* The filler of qxListModel_createFromStringAsList; display false leaves the display
   texts unset (the list-object form). */
ListModel* qxListModel_fillFromStringAsList(const TChar* list, const TChar* leading, const TChar* trailing,
                                            const TChar* drop, const TChar* separators, const TChar* quotes,
                                            int columns, QXLISTMODEL_CellFunc cellFunc, bool display);
