/* List models and tree models. */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "mdlListModel.h"
#include "mdlColor.h"
#include "mdlV8i.h"

// Keeps tables and trees of cells in memory for list controls. A list model owns the rows inserted
// into it, a tree model owns its root and through it every node, and both kinds of row hold one
// cell per column. A list row is created for a model first and belongs to the caller until it is
// inserted; a tree node is created already in place. Cells are reached by pointer and then read or
// changed by the same calls in lists and trees. A cell's display text is separate from its value,
// which may be a string or a number.
struct ListCell
{
    // The flag tells a cell without text from one whose text is empty; the getters return null
    // just for the former.
    bool         hasDisplay = false;
    std::wstring display;
    bool         hasString = false;
    std::wstring string;
    bool         hasMono = false;   /* an 8-bit string value (V8i builds) */
    std::string  mono;
    // Says where the number is: short, long and 64-bit values share i, a double uses d, and 0
    // means neither is valid.
    int          valueFormat = 0;   /* FMT_SHORT, FMT_LONG, FMT_INT64SLOT, FMT_DOUBLE, or 0 */
    Int64        i = 0;
    double       d = 0;
    // Slots are 64 bits wide so that the 32-bit and 64-bit accessors can share them.
    Int64        info[LISTCELL_NUM_INFOFIELDS] = {};
    UInt32       iconType = 0;
    Int32        iconId = 0;
    int          font = 0;
    bool         enabled = true;
    UInt32       editorType = 0;     /* the item that edits the cell in place; 0 none */
    Int32        editorId = 0;
    int          background = -1;    /* palette indexes; -1 the list's own */
    int          selectedBackground = -1;
    int          pixelIndent = 0;
    bool         hasTextColor = false;
    MSColorDescr textColor{};
    bool         hasIconColor = false;
    RgbColorDef  iconColor{};
};

struct ListRow
{
    // Set at creation and not changed afterwards; insertion checks it, so a row cannot enter
    // another model.
    ListModel*            model;
    std::vector<ListCell> cells;
    bool                  enabled = true;
    int                   status = 0;
    void*                 appData = nullptr;   /* the application's, freed through appDataFree */
    ListRowDataFreeFunc   appDataFree = nullptr;
    bool                  listed = false;   /* in its model's rows: a row is listed once */
    // Runs on every deletion, listed or not, and hands the callback a row whose cells and model
    // pointer are still usable.
    ~ListRow()
    {
        if (appDataFree)
            appDataFree(this, appData);
    }
};

struct ListModel
{
    int                   numColumns;
    // Owning pointers in display order; whoever takes one out must delete it.
    std::vector<ListRow*> rows;
};

struct TreeNode
{
    TreeModel*                             model;
    // Null for the root alone. It does not own the parent, which holds this node in its children.
    TreeNode*                              parent;
    bool                                   allowsChildren;
    bool                                   expanded = false;
    std::vector<ListCell>                  cells;
    // Held by pointer so that a TreeNode* given out stays valid when the vector grows or a sibling
    // is removed.
    std::vector<std::unique_ptr<TreeNode>> children;
};

struct TreeModel
{
    int                       numColumns;
    std::unique_ptr<TreeNode> root;
};

ListModel* mdlListModel_create(int numColumns)
{
    if (numColumns < 1)
        return nullptr;
    return new ListModel{numColumns, {}};
}

void mdlListModel_destroy(ListModel* model, bool destroyRows)
{
    (void)destroyRows;   /* rows belong to their model */
    if (!model)
        return;
    // Rows go before the model, because their free callbacks may still ask a row for its model.
    for (ListRow* r : model->rows)
        delete r;
    delete model;
}

int mdlListModel_getColumnCount(const ListModel* model) { return model ? model->numColumns : 0; }
int mdlListModel_getRowCount(const ListModel* model) { return model ? static_cast<int>(model->rows.size()) : 0; }

ListRow* mdlListModel_getRowAtIndex(const ListModel* model, int index)
{
    if (!model || index < 0 || index >= static_cast<int>(model->rows.size()))
        return nullptr;
    return model->rows[static_cast<size_t>(index)];
}

// A linear search by pointer, so a null or unlisted row gives -1.
int mdlListModel_getRowIndex(const ListModel* model, const ListRow* row)
{
    if (!model)
        return -1;
    auto it = std::find(model->rows.begin(), model->rows.end(), row);
    return it == model->rows.end() ? -1 : static_cast<int>(it - model->rows.begin());
}

StatusInt mdlListModel_insertRow(ListModel* model, ListRow* row, int index)
{
    // Refusing a listed row keeps one pointer from standing in the list twice, which would delete
    // it twice later.
    if (!model || !row || row->model != model || row->listed)
        return MDLERR_BADARG;
    // An index outside the list appends: with 3 rows, -1 and 7 both add at the end, as does 3
    // through the other branch, while 0 puts the row first.
    if (index < 0 || index > static_cast<int>(model->rows.size()))
        model->rows.push_back(row);
    else
        model->rows.insert(model->rows.begin() + index, row);
    row->listed = true;
    return SUCCESS;
}

StatusInt mdlListModel_addRow(ListModel* model, ListRow* row) { return mdlListModel_insertRow(model, row, -1); }

StatusInt mdlListModel_removeRowAtIndex(ListModel* model, int index)
{
    // The lookup also covers a null model and a bad index, which both come back as a null row.
    ListRow* row = mdlListModel_getRowAtIndex(model, index);
    if (!row)
        return MDLERR_INDEXOUTOFRANGE;
    // Erased before deletion, so a free callback that looks at the model no longer finds the row.
    model->rows.erase(model->rows.begin() + index);
    delete row;
    return SUCCESS;
}

StatusInt mdlListModel_empty(ListModel* model, bool destroyRows)
{
    (void)destroyRows;
    if (!model)
        return MDLERR_BADARG;
    for (ListRow* r : model->rows)
        delete r;
    model->rows.clear();
    return SUCCESS;
}

StatusInt mdlListModel_sortRows(ListModel* model, ListModelCompareFunc compare, int column, bool ascending)
{
    if (!model || !compare)
        return MDLERR_BADARG;
    // Stable, so rows that compare equal keep their order and sorting by one column and then
    // another nests the two. The direction is passed on to compare, which has to reverse its own
    // result for descending order; nothing is reversed here.
    std::stable_sort(model->rows.begin(), model->rows.end(),
                     [&](ListRow* a, ListRow* b) { return compare(model, a, b, ascending, column) < 0; });
    return SUCCESS;
}

static bool cellMatches(const ListCell& c, const MSValueDescr* key)
{
    if (key->formatType == FMT_WSTRING)
    {
        const MSWChar* k = key->value.wStr ? key->value.wStr : L"";
        // Either text may match, the value or the display, and the comparison is exact and
        // case-sensitive. A null key string was turned into an empty one, which matches a cell set
        // to empty text but not one without text.
        return (c.hasString && c.string == k) || (c.hasDisplay && c.display == k);
    }
    Int64 k = key->formatType == FMT_LONG ? key->value.lVal : key->formatType == FMT_SHORT ? key->value.sVal : key->value.i64Val;
    // Width does not matter: a short key of 5 finds a cell set to the long 5. The format test
    // keeps out empty, string and double cells, whose i would otherwise match by accident.
    return (c.valueFormat == FMT_SHORT || c.valueFormat == FMT_LONG || c.valueFormat == FMT_INT64SLOT) && c.i == k;
}

StatusInt mdlListModel_search(int* row, int* column, const ListModel* model, const MSValueDescr* key, int startRow, int searchColumn)
{
    if (!model || !key)
        return MDLERR_BADARG;
    // Goes row by row, so the first hit is the topmost one and, within it, the leftmost. A
    // negative start means row 0; to find the next hit, start again from the found row plus one.
    for (int r = std::max(startRow, 0); r < static_cast<int>(model->rows.size()); ++r)
    {
        const ListRow* lr = model->rows[static_cast<size_t>(r)];
        // A negative searchColumn tries every column; otherwise the loop starts there and the
        // break below ends it after one cell. A column past the last simply finds nothing.
        for (int c = searchColumn < 0 ? 0 : searchColumn; c < model->numColumns; ++c)
        {
            if (cellMatches(lr->cells[static_cast<size_t>(c)], key))
            {
                // Both outputs are optional and are left alone when nothing is found.
                if (row) *row = r;
                if (column) *column = c;
                return SUCCESS;
            }
            if (searchColumn >= 0)
                break;
        }
    }
    return MDLERR_NOTFOUND;
}

StatusInt mdlListModel_searchUsingFunction(int* row, int* column, const ListModel* model, ListModelSearchFunc match,
                                           int startRow, int searchColumn, void* userData)
{
    // Unlike mdlListModel_search, a column past the last is an error here, since the callback
    // would be given an index that has no cell.
    if (!model || !match || searchColumn >= model->numColumns)
        return MDLERR_BADARG;
    for (int r = std::max(startRow, 0); r < static_cast<int>(model->rows.size()); ++r)
    {
        const int first = searchColumn < 0 ? 0 : searchColumn;
        // One column makes first and last equal: searchColumn 2 visits just 2, and -1 in a
        // 3-column model visits 0 to 2.
        const int last = searchColumn < 0 ? model->numColumns - 1 : searchColumn;
        for (int c = first; c <= last; ++c)
        {
            if (match(model, r, c, userData))
            {
                if (row) *row = r;
                if (column) *column = c;
                return SUCCESS;
            }
        }
    }
    return MDLERR_NOTFOUND;
}

ListModel* mdlListModel_copy(const ListModel* model)
{
    if (!model)
        return nullptr;
    auto* copy = new ListModel{model->numColumns, {}};
    for (const ListRow* r : model->rows)
    {
        // The application data and its free function stay behind, at null in the copy; sharing
        // them would free the same data twice.
        copy->rows.push_back(new ListRow{copy, r->cells, r->enabled, r->status});
        // Set by hand because the row is pushed directly, without mdlListModel_insertRow; without
        // it the row could be destroyed while still in the copy.
        copy->rows.back()->listed = true;
    }
    return copy;
}

ListRow* mdlListRow_create(ListModel* model)
{
    if (!model)
        return nullptr;
    // The model does not record the new row, so until it is inserted the caller must release it
    // with mdlListRow_destroy.
    return new ListRow{model, std::vector<ListCell>(static_cast<size_t>(model->numColumns)), true};
}

void mdlListRow_destroy(ListRow* row)
{
    if (row && !row->listed)
        delete row;   /* a row in a model goes with the model */
}

ListCell* mdlListRow_getCellAtIndex(const ListRow* row, int index)
{
    if (!row || index < 0 || index >= static_cast<int>(row->cells.size()))
        return nullptr;
    // Gives a writable cell even from a const row. The pointer is into the row's own vector and
    // lasts as long as the row does.
    return const_cast<ListCell*>(&row->cells[static_cast<size_t>(index)]);
}

ListModel* mdlListRow_getListModel(const ListRow* row) { return row ? row->model : nullptr; }

ListRow* mdlListRow_copy(const ListRow* row, ListModel* model)
{
    // A null row or model gives null. The copy is made for the given model but not listed in it,
    // so the caller still has to insert or destroy it.
    ListRow* copy = row ? mdlListRow_create(model) : nullptr;
    if (copy)
    {
        // The models may differ in width: from 3 columns to 2 the third cell is dropped, and from
        // 2 to 3 the last stays at its defaults.
        for (size_t i = 0; i < copy->cells.size() && i < row->cells.size(); ++i)
            copy->cells[i] = row->cells[i];
        copy->status = row->status;
    }
    return copy;
}
StatusInt mdlListRow_setEnabled(ListRow* row, bool enabled)
{
    if (!row)
        return MDLERR_BADARG;
    row->enabled = enabled;
    return SUCCESS;
}
bool mdlListRow_isEnabled(const ListRow* row) { return row && row->enabled; }
StatusInt mdlListRow_setStatus(ListRow* row, int status)
{
    if (!row)
        return MDLERR_BADARG;
    row->status = status;
    return SUCCESS;
}
int mdlListRow_getStatus(const ListRow* row) { return row ? row->status : 0; }

StatusInt mdlListCell_setDisplayText(ListCell* cell, const MSWChar* text)
{
    if (!cell)
        return MDLERR_BADARG;
    // Null removes the text, whereas an empty string counts as text that is present. The value is
    // untouched.
    cell->hasDisplay = text != nullptr;
    cell->display = text ? text : L"";
    return SUCCESS;
}

const MSWChar* mdlListCell_getDisplayText(const ListCell* cell)
{
    return cell && cell->hasDisplay ? cell->display.c_str() : nullptr;
}

StatusInt mdlListCell_setStringValue(ListCell* cell, const MSWChar* text, bool alsoDisplay)
{
    if (!cell)
        return MDLERR_BADARG;
    cell->hasString = text != nullptr;
    cell->string = text ? text : L"";
    // A real string replaces an 8-bit or numeric value. Null just removes the string, so a number
    // already in the cell stays and is what mdlListCell_getValue then reports.
    if (text)
        cell->hasMono = false;
    if (text)
        cell->valueFormat = 0;
    // Null is passed on too and removes the display text.
    if (alsoDisplay)
        mdlListCell_setDisplayText(cell, text);
    return SUCCESS;
}

const MSWChar* mdlListCell_getStringValue(const ListCell* cell)
{
    return cell && cell->hasString ? cell->string.c_str() : nullptr;
}

static StatusInt setNumber(ListCell* cell, int format, Int64 i, double d)
{
    if (!cell)
        return MDLERR_BADARG;
    cell->valueFormat = format;
    cell->i = i;
    cell->d = d;
    // mdlListCell_getValue looks for a string first, so an old one left marked would hide the
    // number. The display text is not rebuilt from the number; the caller sets it.
    cell->hasString = false;
    return SUCCESS;
}

StatusInt mdlListCell_setShortValue(ListCell* cell, Int16 value) { return setNumber(cell, FMT_SHORT, value, 0); }
StatusInt mdlListCell_setLongValue(ListCell* cell, long value) { return setNumber(cell, FMT_LONG, value, 0); }
StatusInt mdlListCell_setInt64Value(ListCell* cell, Int64 value) { return setNumber(cell, FMT_INT64SLOT, value, 0); }
StatusInt mdlListCell_setDoubleValue(ListCell* cell, double value) { return setNumber(cell, FMT_DOUBLE, 0, value); }

StatusInt mdlListCell_getValue(const ListCell* cell, MSValueDescr* value)
{
    if (!cell || !value)
        return MDLERR_BADARG;
    // The tests go by precedence: string, then number, then 8-bit string. A cell with none of
    // these gives MDLERR_NOTFOUND and leaves value as it was.
    if (cell->hasString)
    {
        value->formatType = FMT_WSTRING;
        // Points into the cell without copying, so it is good until the string changes or the row
        // or node is deleted.
        value->value.wStr = cell->string.c_str();
    }
    else if (cell->valueFormat == FMT_SHORT)
    {
        value->formatType = FMT_SHORT;
        value->value.sVal = static_cast<Int16>(cell->i);
    }
    else if (cell->valueFormat == FMT_LONG)
    {
        value->formatType = FMT_LONG;
        value->value.lVal = static_cast<Int32>(cell->i);
    }
    else if (cell->valueFormat == FMT_INT64SLOT)
    {
        value->formatType = FMT_INT64SLOT;
        value->value.i64Val = cell->i;
    }
    else if (cell->valueFormat == FMT_DOUBLE)
    {
        value->formatType = FMT_DOUBLE;
        value->value.dVal = cell->d;
    }
#if QM_HOST_V8I
    else if (cell->hasMono)
    {
        // The pointer is to the cell's own text; the cast is there for the field's type, and the
        // text must not be written through it.
        value->formatType = FMT_STRING;
        value->value.pVal = const_cast<char*>(cell->mono.c_str());
    }
#endif
    else
        return MDLERR_NOTFOUND;
    return SUCCESS;
}

StatusInt mdlListCell_getLongValue(const ListCell* cell, long* value)
{
    // Any integer format will do, but a double is refused, not rounded. Setting a string resets
    // the format to 0, so the number is refused from then on.
    if (!cell || !value || (cell->valueFormat != FMT_SHORT && cell->valueFormat != FMT_LONG && cell->valueFormat != FMT_INT64SLOT))
        return MDLERR_BADARG;
    *value = static_cast<long>(cell->i);
    return SUCCESS;
}

StatusInt mdlListCell_getDoubleValue(const ListCell* cell, double* value)
{
    if (!cell || !value || cell->valueFormat != FMT_DOUBLE)
        return MDLERR_BADARG;
    *value = cell->d;
    return SUCCESS;
}

static bool infoIndex(const ListCell* cell, int index)
{
    // Shared guard of the four info field calls; the last usable index is LISTCELL_NUM_INFOFIELDS
    // - 1.
    return cell && index >= 0 && index < LISTCELL_NUM_INFOFIELDS;
}

StatusInt mdlListCell_setInfoField(ListCell* cell, int index, Int32 value)
{
    if (!infoIndex(cell, index))
        return MDLERR_BADARG;
    // Widening keeps the sign, so -1 stored here reads back as -1 through the 64-bit getter.
    cell->info[index] = value;
    return SUCCESS;
}

StatusInt mdlListCell_getInfoField(const ListCell* cell, int index, Int32* value)
{
    if (!infoIndex(cell, index) || !value)
        return MDLERR_BADARG;
    *value = static_cast<Int32>(cell->info[index]);
    return SUCCESS;
}

StatusInt mdlListCell_setInfoFieldInt64(ListCell* cell, int index, Int64 value)
{
    if (!infoIndex(cell, index))
        return MDLERR_BADARG;
    cell->info[index] = value;
    return SUCCESS;
}

StatusInt mdlListCell_getInfoFieldInt64(const ListCell* cell, int index, Int64* value)
{
    if (!infoIndex(cell, index) || !value)
        return MDLERR_BADARG;
    *value = cell->info[index];
    return SUCCESS;
}

StatusInt mdlListCell_setIcon(ListCell* cell, UInt32 iconType, Int32 iconId, MdlDescP owner)
{
    (void)owner;
    if (!cell)
        return MDLERR_BADARG;
    cell->iconType = iconType;
    cell->iconId = iconId;
    return SUCCESS;
}

StatusInt mdlListCell_setIconColor(ListCell* cell, const RgbColorDef* color)
{
    if (!cell)
        return MDLERR_BADARG;
    // Null takes the cell's own colour away, and mdlListCell_getIconColor then answers
    // MDLERR_NOTFOUND.
    cell->hasIconColor = color != nullptr;
    cell->iconColor = color ? *color : RgbColorDef{};
    return SUCCESS;
}

StatusInt mdlListCell_getIconColor(const ListCell* cell, RgbColorDef* color)
{
    if (!cell)
        return MDLERR_BADARG;
    if (!cell->hasIconColor)
        return MDLERR_NOTFOUND;
    // The output is optional, so passing null merely asks whether a colour is set.
    if (color)
        *color = cell->iconColor;
    return SUCCESS;
}

StatusInt mdlListCell_getIcon(const ListCell* cell, UInt32* iconType, Int32* iconId)
{
    if (!cell)
        return MDLERR_BADARG;
    // Each output may be null when the caller wants just one; a cell with no icon set gives 0 for
    // both.
    if (iconType) *iconType = cell->iconType;
    if (iconId) *iconId = cell->iconId;
    return SUCCESS;
}

StatusInt mdlListCell_setFont(ListCell* cell, int font)
{
    if (!cell)
        return MDLERR_BADARG;
    cell->font = font;
    return SUCCESS;
}
int mdlListCell_getFont(const ListCell* cell) { return cell ? cell->font : 0; }

StatusInt mdlListCell_setEnabled(ListCell* cell, bool enabled)
{
    if (!cell)
        return MDLERR_BADARG;
    cell->enabled = enabled;
    return SUCCESS;
}
bool mdlListCell_isEnabled(const ListCell* cell) { return cell && cell->enabled; }

/* ---- trees ---------------------------------------------------------------------------- */

TreeModel* mdlTreeModel_create(int numColumns)
{
    if (numColumns < 1)
        return nullptr;
    auto* m = new TreeModel{numColumns, nullptr};
    // The model has to exist first because the root points back to it. The root starts out
    // expanded and accepting children, and callers add the top-level rows beneath it.
    m->root.reset(new TreeNode{m, nullptr, true, true, std::vector<ListCell>(static_cast<size_t>(numColumns)), {}});
    return m;
}

void mdlTreeModel_destroy(TreeModel* model) { delete model; }
TreeNode* mdlTreeModel_getRootNode(const TreeModel* model) { return model ? model->root.get() : nullptr; }
int mdlTreeModel_getColumnCount(const TreeModel* model) { return model ? model->numColumns : 0; }

TreeNode* mdlTreeNode_addChild(TreeNode* parent, bool allowsChildren)
{
    // Whether a node may have children is fixed when it is created; a leaf returns null here.
    if (!parent || !parent->allowsChildren)
        return nullptr;
    // The new node takes its model and column count from the parent, so the whole tree has the
    // same number of cells per node. It is appended last and starts collapsed.
    parent->children.push_back(std::unique_ptr<TreeNode>(
        new TreeNode{parent->model, parent, allowsChildren, false, std::vector<ListCell>(static_cast<size_t>(parent->model->numColumns)), {}}));
    return parent->children.back().get();
}

StatusInt mdlTreeNode_removeChild(TreeNode* parent, TreeNode* child)
{
    if (!parent)
        return MDLERR_BADARG;
    auto& c = parent->children;
    // Looks at direct children only, so a grandchild or a null child gives MDLERR_NOTFOUND.
    auto it = std::find_if(c.begin(), c.end(), [child](const auto& p) { return p.get() == child; });
    if (it == c.end())
        return MDLERR_NOTFOUND;
    // Deletes the child and everything below it; node and cell pointers into that branch are dead
    // afterwards.
    c.erase(it);
    return SUCCESS;
}

int mdlTreeNode_getChildCount(const TreeNode* node) { return node ? static_cast<int>(node->children.size()) : 0; }

TreeNode* mdlTreeNode_getChildAtIndex(const TreeNode* node, int index)
{
    if (!node || index < 0 || index >= static_cast<int>(node->children.size()))
        return nullptr;
    return node->children[static_cast<size_t>(index)].get();
}

TreeNode* mdlTreeNode_getParent(const TreeNode* node) { return node ? node->parent : nullptr; }

ListCell* mdlTreeNode_getCellAtIndex(const TreeNode* node, int index)
{
    if (!node || index < 0 || index >= static_cast<int>(node->cells.size()))
        return nullptr;
    return const_cast<ListCell*>(&node->cells[static_cast<size_t>(index)]);
}

StatusInt mdlTreeNode_expand(TreeNode* node, bool expanded)
{
    // A node that cannot have children is refused, but one that merely has none yet may be
    // expanded, and children added later then show at once.
    if (!node || !node->allowsChildren)
        return MDLERR_BADARG;
    node->expanded = expanded;
    return SUCCESS;
}

bool mdlTreeNode_isExpanded(const TreeNode* node) { return node && node->expanded; }

StatusInt mdlTreeNode_getValue(const TreeNode* node, MSValueDescr* value)
{
    // The node's value is that of its first column, which exists because a model needs at least
    // one column.
    return node ? mdlListCell_getValue(&node->cells[0], value) : MDLERR_BADARG;
}

/* ---- row data, cell editors and cell backgrounds ---- */

StatusInt mdlListRow_setAppData(ListRow* row, void* data, ListRowDataFreeFunc freeFunc)
{
    if (!row)
        return MDLERR_BADARG;
    row->appData = data;
    // Called when the row is deleted. With null the data stays the application's to free.
    row->appDataFree = freeFunc;
    return SUCCESS;
}

void* mdlListRow_getAppData(const ListRow* row) { return row ? row->appData : nullptr; }

StatusInt mdlListCell_setEditor(ListCell* cell, UInt32 itemType, Int32 itemId)
{
    if (!cell)
        return MDLERR_BADARG;
    cell->editorType = itemType;
    cell->editorId = itemId;
    return SUCCESS;
}

StatusInt mdlListCell_getEditor(const ListCell* cell, UInt32* itemType, Int32* itemId)
{
    if (!cell)
        return MDLERR_BADARG;
    if (itemType)
        *itemType = cell->editorType;
    if (itemId)
        *itemId = cell->editorId;
    return SUCCESS;
}

StatusInt mdlListCell_setBackgroundColors(ListCell* cell, int background, int selectedBackground)
{
    if (!cell)
        return MDLERR_BADARG;
    cell->background = background;
    cell->selectedBackground = selectedBackground;
    return SUCCESS;
}

StatusInt mdlListCell_getBackgroundColors(const ListCell* cell, int* background, int* selectedBackground)
{
    if (!cell)
        return MDLERR_BADARG;
    if (background)
        *background = cell->background;
    if (selectedBackground)
        *selectedBackground = cell->selectedBackground;
    return SUCCESS;
}

/* ---- rows with a pixel indent and a text colour -------------------------------------- */

StatusInt mdlListCell_setPixelIndent(ListCell* cell, int pixels)
{
    if (!cell)
        return MDLERR_BADARG;
    // Negative indents become 0, so -5 is stored as 0.
    cell->pixelIndent = std::max(0, pixels);
    return SUCCESS;
}

int mdlListCell_getPixelIndent(const ListCell* cell) { return cell ? cell->pixelIndent : 0; }

StatusInt mdlListCell_setTextColor(ListCell* cell, const MSColorDescr* color)
{
    if (!cell)
        return MDLERR_BADARG;
    // Null drops the colour, and the getter then reports MDLERR_NOTFOUND instead of a default
    // colour.
    cell->hasTextColor = color != nullptr;
    cell->textColor = color ? *color : MSColorDescr{};
    return SUCCESS;
}

StatusInt mdlListCell_getTextColor(const ListCell* cell, MSColorDescr* color)
{
    if (!cell || !color)
        return MDLERR_BADARG;
    if (!cell->hasTextColor)
        return MDLERR_NOTFOUND;
    *color = cell->textColor;
    return SUCCESS;
}

/* Walks the shown nodes below node; row counts down to the one sought. */
static TreeNode* displayedNode(const TreeNode* node, int& row)
{
    for (const auto& child : node->children)
    {
        // The counter is shared by reference through the recursion, so nodes counted in a branch
        // stay counted after it returns. With A expanded over A1 and A2, then B, row 2 passes A at
        // 2 and A1 at 1 and returns A2 at 0.
        if (row-- == 0)
            return child.get();
        // A collapsed child counts itself but none of its descendants, even those that are
        // expanded.
        if (child->expanded)
            if (TreeNode* found = displayedNode(child.get(), row))
                return found;
    }
    return nullptr;
}

TreeNode* mdlTreeModel_getDisplayedNodeAtIndex(const TreeModel* model, int row)
{
    if (!model || row < 0)
        return nullptr;
    // Row 0 is the root's first child; the root itself is not a row. Past the last shown node the
    // result is null.
    return displayedNode(model->root.get(), row);
}

int mdlTreeModel_getDisplayedRowCount(const TreeModel* model)
{
    if (!model)
        return 0;
    int row = -1;   /* never reaches 0, so every shown node is counted */
    displayedNode(model->root.get(), row);
    // Each shown node lowers the counter by one: four nodes take it from -1 to -5, and -1 - (-5)
    // gives 4. An empty tree leaves -1 and gives 0.
    return -1 - row;
}

#if QM_HOST_V8I
/* ---- 8-bit string values of the V8i builds ---- */

StatusInt mdlListCell_setMonoStringValue(ListCell* cell, const char* text)
{
    if (!cell || !text)
        return MDLERR_BADARG;
    // The string and the number must go, since mdlListCell_getValue would find either before the
    // 8-bit text. Unlike the wide setter, null is refused and does not clear the cell.
    cell->hasString = false;
    cell->string.clear();
    cell->valueFormat = 0;
    cell->hasMono = true;
    cell->mono = text;
    return SUCCESS;
}

const char* mdlListCell_getMonoStringValue(const ListCell* cell)
{
    // Null when no 8-bit string is set. The pointer is into the cell and lasts until its text
    // changes or its row or node is deleted.
    return cell && cell->hasMono ? cell->mono.c_str() : nullptr;
}
#endif
