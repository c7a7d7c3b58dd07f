/* List models and tree models: rows of cells with display text, a typed value, info
   fields, an icon and a font. A model owns its rows, a row its cells. */
#pragma once
#include "mdlTypes.h"
#include "mdlDialog.h"
#include "DgnPlatform.h"

struct ListModel;
struct ListRow;
struct ListCell;
struct TreeModel;
struct TreeNode;

#define LISTCELL_NUM_INFOFIELDS 8

ListModel* mdlListModel_create(int numColumns);
/* Destroys the model; with destroyRows its rows too (rows are always the model's). */
void       mdlListModel_destroy(ListModel* model, bool destroyRows);
int        mdlListModel_getColumnCount(const ListModel* model);
int        mdlListModel_getRowCount(const ListModel* model);
ListRow*   mdlListModel_getRowAtIndex(const ListModel* model, int index);
int        mdlListModel_getRowIndex(const ListModel* model, const ListRow* row);   /* -1: not in it */
/* Inserts a row made for this model before index (-1: at the end). */
StatusInt  mdlListModel_insertRow(ListModel* model, ListRow* row, int index);
StatusInt  mdlListModel_addRow(ListModel* model, ListRow* row);
/* Removes and destroys the row. */
StatusInt  mdlListModel_removeRowAtIndex(ListModel* model, int index);
StatusInt  mdlListModel_empty(ListModel* model, bool destroyRows);
/* Sorts rows with the comparison (model, a, b, ascending, column): negative puts a first. */
typedef int (*ListModelCompareFunc)(ListModel* model, ListRow* a, ListRow* b, bool ascending, int column);
StatusInt  mdlListModel_sortRows(ListModel* model, ListModelCompareFunc compare, int column, bool ascending);
/* Searches cells of one column (-1: every column) from startRow: a wide string value
   (FMT_WSTRING) equal to the string value or display text, or a number equal to the
   cell's integer value. 0 with the row and column, MDLERR_NOTFOUND when none. */
StatusInt  mdlListModel_search(int* row, int* column, const ListModel* model, const MSValueDescr* key, int startRow, int searchColumn);
/* Calls match for each row from startRow on (column: searchColumn, or each column when -1)
   until it answers true: 0 with that row and column, MDLERR_NOTFOUND when none does. */
typedef bool (*ListModelSearchFunc)(const ListModel* model, int row, int column, void* userData);
StatusInt  mdlListModel_searchUsingFunction(int* row, int* column, const ListModel* model, ListModelSearchFunc match,
                                            int startRow, int searchColumn, void* userData);
ListModel* mdlListModel_copy(const ListModel* model);

ListRow*   mdlListRow_create(ListModel* model);
void       mdlListRow_destroy(ListRow* row);
ListCell*  mdlListRow_getCellAtIndex(const ListRow* row, int index);
ListModel* mdlListRow_getListModel(const ListRow* row);
/* A new row for model holding copies of the row's cells (as many as model has columns);
   insert it like a created row. */
ListRow*   mdlListRow_copy(const ListRow* row, ListModel* model);
StatusInt  mdlListRow_setEnabled(ListRow* row, bool enabled);
bool       mdlListRow_isEnabled(const ListRow* row);
/* A row's status word (0 for a new row), kept for the application and copied with the row;
   the headless list box does not act on it. MDLERR_BADARG for no row; get: 0. */
StatusInt  mdlListRow_setStatus(ListRow* row, int status);
int        mdlListRow_getStatus(const ListRow* row);

/* Texts are copied; getters return pointers valid until the cell changes (null when none). */
StatusInt      mdlListCell_setDisplayText(ListCell* cell, const MSWChar* text);
const MSWChar* mdlListCell_getDisplayText(const ListCell* cell);
StatusInt      mdlListCell_setStringValue(ListCell* cell, const MSWChar* text, bool alsoDisplay);
const MSWChar* mdlListCell_getStringValue(const ListCell* cell);
StatusInt      mdlListCell_setLongValue(ListCell* cell, long value);
StatusInt      mdlListCell_setInt64Value(ListCell* cell, Int64 value);
StatusInt      mdlListCell_setDoubleValue(ListCell* cell, double value);
/* The typed value; MDLERR_NOTFOUND when the cell holds none. */
StatusInt      mdlListCell_getValue(const ListCell* cell, MSValueDescr* value);
StatusInt      mdlListCell_getLongValue(const ListCell* cell, long* value);
StatusInt      mdlListCell_getDoubleValue(const ListCell* cell, double* value);
StatusInt      mdlListCell_setInfoField(ListCell* cell, int index, Int32 value);
StatusInt      mdlListCell_getInfoField(const ListCell* cell, int index, Int32* value);
StatusInt      mdlListCell_setInfoFieldInt64(ListCell* cell, int index, Int64 value);
StatusInt      mdlListCell_getInfoFieldInt64(const ListCell* cell, int index, Int64* value);
StatusInt      mdlListCell_setIcon(ListCell* cell, UInt32 iconType, Int32 iconId, MdlDescP owner);
StatusInt      mdlListCell_getIcon(const ListCell* cell, UInt32* iconType, Int32* iconId);
StatusInt      mdlListCell_setFont(ListCell* cell, int font);
int            mdlListCell_getFont(const ListCell* cell);
StatusInt      mdlListCell_setEnabled(ListCell* cell, bool enabled);
bool           mdlListCell_isEnabled(const ListCell* cell);

/* Tree models: a root node whose children form the visible tree; each node has a row of
   cells like a list row. */
TreeModel* mdlTreeModel_create(int numColumns);
void       mdlTreeModel_destroy(TreeModel* model);
TreeNode*  mdlTreeModel_getRootNode(const TreeModel* model);
int        mdlTreeModel_getColumnCount(const TreeModel* model);
/* A new node appended to parent's children; null for a null parent (a node does not know
   its tree without one: pass mdlTreeModel_getRootNode for the top level) or a parent that
   allows no children. */
TreeNode*  mdlTreeNode_addChild(TreeNode* parent, bool allowsChildren);
StatusInt  mdlTreeNode_removeChild(TreeNode* parent, TreeNode* child);   /* destroys it */
int        mdlTreeNode_getChildCount(const TreeNode* node);
TreeNode*  mdlTreeNode_getChildAtIndex(const TreeNode* node, int index);
TreeNode*  mdlTreeNode_getParent(const TreeNode* node);
ListCell*  mdlTreeNode_getCellAtIndex(const TreeNode* node, int index);
StatusInt  mdlTreeNode_expand(TreeNode* node, bool expanded);
bool       mdlTreeNode_isExpanded(const TreeNode* node);
StatusInt  mdlTreeNode_getValue(const TreeNode* node, MSValueDescr* value);

/* Short values (FMT_SHORT); the search compares them like the other integers. */
StatusInt      mdlListCell_setShortValue(ListCell* cell, Int16 value);

/* Lists the host fills from a model's file (null model: the active one). String lists
   and list models returned are new and the caller's. */
/* The file's tag-set names in table order; null when there is no file. */
StringList* mdlTagSet_getNameList(DgnModelRefP model);
/* Text-style names: kind 0 the file's, 2 also those of the DGN libraries not yet listed. */
StringList* mdlTextStyle_getNameList(DgnModelRefP model, int kind);
/* One row per font of the file's font table: the name as display text and string value
   in column 0, the font number as long value in column 1 (when there is one). */
ListModel*  mdlFont_createNameListModel(DgnModelRefP model, int numColumns);
/* One column, one row per dimension style (kind 0 the file's, 2 also the DGN libraries'):
   the name as display text and string value. Options: 2 the style id in info field 0,
   16 rows sorted by name. */
#define DIMSTYLE_LIST_ID_IN_INFO  2
#define DIMSTYLE_LIST_SORTED      16
ListModel*  mdlDimStyle_createListModel(DgnModelRefP model, int kind, int options);
/* Level-list synchronisation of a symbology list model: row 0 (made when the model is
   empty) is the ByLevel row; its cell in column 0 keeps "ByLevel" and the long value -1
   and takes the level's value in the attribute's info field (colour 2 -> 0, line style
   8 -> 1, weight 4 -> 2, fill 0x10 -> 3; 0 for LEVEL_NULL_ID), as the real host draws the
   level's symbology beside "ByLevel". MDLERR_BADARG for a missing dialog or model or an
   unknown attribute; MDLERR_NOTFOUND for a level the file does not have. */
StatusInt   mdlLevelList_synchListModel(MSDialog* dialog, ListModel* model, DgnModelRefP modelRef, LevelId level, int attribute);
/* Level lists: appends the rows a symbology combo box lists to the model (column 0:
   display text and long value). options and flags are the host's display words; the
   stand-in lists:
   LEVELLIST_NAMES: every level of the file in table order (name as display text and
     string value, the level id in info field 0);
   LEVELLIST_COLORS, LEVELLIST_FILLS: "ByLevel" (-1), "ByCell" (-2), "0" to "255"; with
     LEVELLIST_WITH_TRUECOLORS in flags then each extended true colour of the file as
     "(r,g,b)" with its element colour;
   LEVELLIST_LINESTYLES: "0" to "7", then the file's named line styles (name, number);
   LEVELLIST_WEIGHTS: "ByLevel" (-1), "ByCell" (-2), "0" to "31".
   MDLERR_BADARG for a missing list model or another attribute, MDLERR_NOMODEL when the
   model has no design file. */
#define LEVELLIST_NAMES            1
#define LEVELLIST_COLORS           2
#define LEVELLIST_WEIGHTS          4
#define LEVELLIST_LINESTYLES       8
#define LEVELLIST_FILLS            0x10
#define LEVELLIST_WITH_TRUECOLORS  0x1000
StatusInt   mdlLevelList_populateListModel(ListModel* model, DgnModelRefP modelRef, int attribute, UInt32 options,
                                           UInt32 flags);

/* Application data of a row and the function the host calls with it when the row is
   destroyed (with its model, removed or emptied); null: none. Copies of a row carry none. */
typedef void (*ListRowDataFreeFunc)(ListRow* row, void* data);
StatusInt mdlListRow_setAppData(ListRow* row, void* data, ListRowDataFreeFunc freeFunc);
void*     mdlListRow_getAppData(const ListRow* row);
/* The dialog item (type and id) that edits a cell in place; 0 and 0: none. */
StatusInt mdlListCell_setEditor(ListCell* cell, UInt32 itemType, Int32 itemId);
StatusInt mdlListCell_getEditor(const ListCell* cell, UInt32* itemType, Int32* itemId);
/* A cell's background as indexes into the dialog's colour palette, plain and selected;
   -1 the list's own (the start value). */
StatusInt mdlListCell_setBackgroundColors(ListCell* cell, int background, int selectedBackground);
StatusInt mdlListCell_getBackgroundColors(const ListCell* cell, int* background, int* selectedBackground);

/* ==== Rows with a pixel indent and a text colour ======================================== */
struct MSColorDescr;
/* The cell's text starts this many pixels in (0 until set; a negative value counts as 0). */
StatusInt mdlListCell_setPixelIndent(ListCell* cell, int pixels);
int       mdlListCell_getPixelIndent(const ListCell* cell);
/* The colour the cell's text is drawn in (a copy is kept); null restores the list's
   default colour. */
StatusInt mdlListCell_setTextColor(ListCell* cell, const MSColorDescr* color);
/* The cell's own text colour; MDLERR_NOTFOUND while it has the list's default. */
StatusInt mdlListCell_getTextColor(const ListCell* cell, MSColorDescr* color);
/* The colour a cell's icon is drawn in (a copy is kept; recorded, the headless list draws
   nothing); null restores the icon's own colours. get: MDLERR_NOTFOUND while it has none. */
struct RgbColorDef;
StatusInt mdlListCell_setIconColor(ListCell* cell, const RgbColorDef* color);
StatusInt mdlListCell_getIconColor(const ListCell* cell, RgbColorDef* color);
/* The nodes a tree item shows, in display order: each child of the root, followed by
   its own shown nodes while it is expanded. Null past the last; 0 rows for no model. */
TreeNode* mdlTreeModel_getDisplayedNodeAtIndex(const TreeModel* model, int row);
int       mdlTreeModel_getDisplayedRowCount(const TreeModel* model);
