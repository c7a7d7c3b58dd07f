/*
 * Fills host list models from arrays, delimited lists, file names, string lists and design data,
 * then searches, joins, compares and prunes their rows and moves them to and from text files.
 * Array and delimited input share addItem, whose counter places one item after another across the
 * columns. The column join is a row walk: processRows hands each row to a callback together with
 * the caller's variable arguments. Export and import both leave quoting to the qxTextCells calls,
 * so separator, comment and quote have to agree between the two. Temporary lists and models
 * fetched from the host are destroyed by the function that fetched them.
 */
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>
#include "qxListModel.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlResource.h"
#include "mdlSystem.h"
#include "qxDgnFile.h"
#include "qxFileList.h"
#include "qxStringAsList.h"
#include "qxStringDynamic.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "qxTextCells.h"
#include "qxListModelCells.h"
#include "winCrt.h"

typedef std::basic_string<TChar> TString;


// Null gives an empty string. The buffer is sized for the worst case and then cut back to the
// converted length, so size() can be relied on.
static TString textOf(const wchar_t* text)
{
    size_t n = text ? wcslen(text) : 0;
    TString t(n * 4 + 1, TChar(0));   /* room for a multibyte form */
    if (text)
        qxTChar_fromwcs(t.data(), text, t.size() - 1);
    t.resize(qxTChar_strlen(t.c_str()));
    return t;
}


/* ---- cells and tree cells ------------------------------------------------------------- */

int qxListCell_getDisplayText(ListCell* cell, wchar_t** out)
{
    // Checking the cell here lets callers pass the result of a cell lookup straight in.
    if (!cell || !out)
        return QX_ERROR;
    *out = const_cast<wchar_t*>(mdlListCell_getDisplayText(cell));
    return *out ? QX_SUCCESS : QX_ERROR;
}

// Both pointers must be non-null; qxListObject_getStringInCell tests them before it calls. A cell
// without a string value sets *out to null and returns QX_ERROR.
int qxListCell_getStringValue(ListCell* cell, wchar_t** out)
{
    *out = const_cast<wchar_t*>(mdlListCell_getStringValue(cell));
    return *out ? QX_SUCCESS : QX_ERROR;
}

int qxListCell_getInfoField(ListCell* cell, int index, long long* out)
{
    if (!cell || !out)
        return QX_ERROR;
    Int64 v = 0;
    StatusInt st = mdlListCell_getInfoFieldInt64(cell, index, &v);
    // On failure *out keeps the caller's value, so a default set beforehand survives.
    if (st == SUCCESS)
        *out = v;
    return st;
}

int qxListCell_getValue(ListCell* cell, MSValueDescr* value)
{
    return cell && value ? mdlListCell_getValue(cell, value) : QX_ERROR;
}

int qxListCell_setInfoFieldInt64(ListCell* cell, int index, long long value)
{
    return cell ? mdlListCell_setInfoFieldInt64(cell, index, value) : QX_ERROR;
}

int qxTreeCell_getDisplayText(ListCell* cell, wchar_t** out)
{
    return qxListCell_getDisplayText(cell, out);
}

int qxTreeCell_getValue(ListCell* cell, MSValueDescr* value)
{
    return qxListCell_getValue(cell, value);
}

int qxTreeCell_getInfoFieldInt64(ListCell* cell, int index, long long* out)
{
    // Tree cells refuse a negative index before the host sees it; the list-cell form passes it on.
    return index < 0 ? QX_ERROR : qxListCell_getInfoField(cell, index, out);
}

int qxTreeNode_getValue(TreeNode* node, MSValueDescr* value)
{
    return node && value ? mdlTreeNode_getValue(node, value) : QX_ERROR;
}

/* ---- filling -------------------------------------------------------------------------- */

/* One item into the model: a new row when the counter is at 0, then the callback or the
   cell at the counter, then the counter wraps at the column count. */
static void addItem(ListModel* model, const wchar_t* item, int columns, QXLISTMODEL_CellFunc cellFunc, ListRow** row,
                    int* counter, bool display)
{
    // An empty item takes no cell and does not move the counter: "a", "", "b" in two columns
    // become one row holding a and b.
    if (!item || !*item)
        return;
    // Five items in two columns make three rows, the last with only its first cell set. The row
    // joins the model before its cells are filled, so an incomplete last row is kept too.
    if (*counter == 0)
    {
        *row = mdlListRow_create(model);
        mdlListModel_addRow(model, *row);
    }
    // The callback gets the counter itself and may move it on to skip columns. That is why the
    // wrap below tests for at least the column count rather than for equality.
    if (cellFunc)
        cellFunc(model, item, *row, counter);
    else
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(*row, *counter), item, display);
    if (++*counter >= columns)
        *counter = 0;
}

ListModel* qxListModel_createFromStringArray(wchar_t* strings[], int count, int columns, QXLISTMODEL_CellFunc cellFunc)
{
    ListModel* model = mdlListModel_create(columns);
    // Without input the caller still gets an empty model with the requested columns; null means
    // that the model could not be created.
    if (!model || !strings)
        return model;
    ListRow* row = nullptr;
    int counter = 0;
    for (int i = 0; i < count; ++i)
        addItem(model, strings[i], columns, cellFunc, &row, &counter, true);
    return model;
}

/* Shared by the list-model and list-object forms: the latter sets no display text. */
ListModel* qxListModel_fillFromStringAsList(const TChar* list, const TChar* leading, const TChar* trailing,
                                            const TChar* drop, const TChar* separators, const TChar* quotes,
                                            int columns, QXLISTMODEL_CellFunc cellFunc, bool display)
{
    ListModel* model = mdlListModel_create(columns);
    if (!model || !list)
        return model;
    ListRow* row = nullptr;
    int counter = 0;
    TChar item[256];
    for (const TChar* p = list; p && *p;)
    {
        // A token is limited to 255 characters, one less than the buffer. A result of 0 or less
        // has to end the loop, since p would otherwise stay where it is.
        int used = qxStringToken_getTTokenExtN(item, p, leading, trailing, drop, separators, nullptr, quotes, 255);
        if (used <= 0)
            break;
        addItem(model, qxListModel_wideOf(item).c_str(), columns, cellFunc, &row, &counter, display);
        p += used;
    }
    return model;
}

ListModel* qxListModel_createFromStringAsList(const TChar* list, const TChar* leading, const TChar* trailing,
                                              const TChar* drop, const TChar* separators, const TChar* quotes,
                                              int columns, QXLISTMODEL_CellFunc cellFunc)
{
    return qxListModel_fillFromStringAsList(list, leading, trailing, drop, separators, quotes, columns, cellFunc, true);
}

int qxListModel_createFromPath(ListModel** model, const TChar* spec, const wchar_t* noMatch, int listFlags,
                               bool nameOnly, int columns, int column)
{
    if (!model || !spec || !*spec)
        return QX_ERROR;
    // A model passed in is extended, not replaced; one is created only when *model is null, and it
    // then belongs to the caller.
    if (!*model)
        *model = mdlListModel_create(columns);
    if (!*model)
        return QX_ERROR;
    StringListP files = nullptr;
    qxFileList_fromStringExt(&files, spec, listFlags, !nameOnly, !nameOnly);
    long count = files ? mdlStringList_size(files) : 0;
    for (long i = 0; i < count; ++i)
    {
        MSWChar* name = nullptr;
        if (mdlStringList_getMember(&name, nullptr, files, i) != SUCCESS || !name || !*name)
            continue;
        // Names are cut at 256 characters before they go into the cell.
        std::wstring text(name, std::min<size_t>(wcslen(name), 256));
        ListRow* row = mdlListRow_create(*model);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, column), text.c_str(), true);
        mdlListModel_addRow(*model, row);
    }
    // The substitute row depends on the size of the file list, not on the rows added. Finding no
    // files is still QX_SUCCESS.
    if (count == 0 && noMatch)
    {
        ListRow* row = mdlListRow_create(*model);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, column), noMatch, true);
        mdlListModel_addRow(*model, row);
    }
    if (files)
        mdlStringList_destroy(files);
    return QX_SUCCESS;
}

// Appends the rows for a negative position, otherwise inserts them as a block. A source without
// rows is reported as QX_ERROR, and so is a null destination.
int qxListModel_copyRows(ListModel* destination, ListModel* source, int position)
{
    int count = mdlListModel_getRowCount(source);
    if (!destination || count == 0)
        return QX_ERROR;
    int st = QX_ERROR;
    for (int i = 0; i < count; ++i)
    {
        ListRow* copy = mdlListRow_copy(mdlListModel_getRowAtIndex(source, i), destination);
        // Adding i keeps the source order: three rows copied to position 2 land at 2, 3 and 4.
        // With a fixed position each row would push the previous one down and reverse the block.
        st = mdlListModel_insertRow(destination, copy, position < 0 ? -1 : position + i);
        // A copy the model did not take is still owned here. The loop goes on with the next row,
        // so the status returned is that of the last insertion alone.
        if (st != SUCCESS)
            mdlListRow_destroy(copy);
    }
    return st;
}

// Makes one row from each member first, first + step, and so on below end; a negative end means
// the whole list. With 10 members, step 3 and first 1, the members used are 1, 4 and 7.
int qxListModel_fromStringList(ListModel* model, StringListP list, int end, int step, int first, int column, int infoIndex)
{
    if (!model || !list || step <= 0)
        return QX_ERROR;
    if (end < 0)
        end = int(mdlStringList_size(list));
    bool hasInfo = mdlStringList_numInfoFields(list) > 0;
    for (int i = first < 0 ? 0 : first; i < end; i += step)
    {
        MSWChar* text = nullptr;
        InfoField* info = nullptr;
        // A failed lookup stops the fill, but the rows made so far stay and the result is still
        // QX_SUCCESS.
        if (mdlStringList_getMember(&text, &info, list, i) != SUCCESS)
            break;
        ListRow* row = mdlListRow_create(model);
        ListCell* cell = mdlListRow_getCellAtIndex(row, column);
        mdlListCell_setStringValue(cell, text, true);
        if (hasInfo && info && infoIndex >= 0 && infoIndex < mdlStringList_numInfoFields(list))
            mdlListCell_setInfoField(cell, i, Int32(info[infoIndex]));
        mdlListModel_addRow(model, row);
    }
    return QX_SUCCESS;
}

int qxListModel_getTagSets(ListModel* model, DgnModelRefP modelRef, int first)
{
    StringListP names = model ? mdlTagSet_getNameList(modelRef) : nullptr;
    if (!names)
        return QX_ERROR;
    int st = qxListModel_fromStringList(model, names, -1, 1, first, 0, 0);
    // The name list was created for this call, so it goes whether or not the rows could be made.
    mdlStringList_destroy(names);
    return st;
}

#if !QM_HOST_V8I   /* the 32-bit builds walk the styles by callback (V8i adapters) */
int qxListModel_getTextStyles(ListModel* model, DgnModelRefP modelRef, bool all, MSDialog* dialog)
{
    StringListP names = model ? mdlTextStyle_getNameList(modelRef, all ? 2 : 0) : nullptr;
    if (!names)
        return QX_ERROR;
    MdlDescP owner = dialog ? mdlSystem_getCurrMdlDesc() : nullptr;   /* the dialog's application */
    for (long i = 0, n = mdlStringList_size(names); i < n; ++i)
    {
        MSWChar* name = nullptr;
        mdlStringList_getMember(&name, nullptr, names, i);
        MSValueDescr key{};
        key.formatType = FMT_WSTRING;
        key.value.wStr = name;
        int row = 0, column = 0;
        // The null test has to come before the search, because the key points at name. A name
        // already in column 0 is skipped, so filling the same model twice adds no second row for a
        // style.
        if (!name || mdlListModel_search(&row, &column, model, &key, 0, 0) == SUCCESS)
            continue;
        ListRow* r = mdlListRow_create(model);
        ListCell* cell = mdlListRow_getCellAtIndex(r, 0);
        mdlListCell_setStringValue(cell, name, true);
        if (dialog)
            mdlListCell_setIcon(cell, RTYPE_Icon, -6306, owner);
        mdlListModel_addRow(model, r);
    }
    mdlStringList_destroy(names);
    return QX_SUCCESS;
}
#endif

int qxListModel_getFontNames(ListModel* model, bool unused, MSDialog* dialog, int columns)
{
    (void)unused;
    (void)dialog;
    // The host builds a model of its own; its rows are copied to the end of the caller's, and the
    // temporary is then destroyed with its rows. An empty font list therefore comes back as
    // QX_ERROR from the copy.
    ListModel* fonts = model ? mdlFont_createNameListModel(mdlModelRef_getActive(), columns) : nullptr;
    if (!fonts)
        return QX_ERROR;
    int st = qxListModel_copyRows(model, fonts, -1);
    mdlListModel_destroy(fonts, true);
    return st;
}

#if !QM_HOST_V8I
int qxListModel_getDimStyles(ListModel** model, DgnModelRefP modelRef, bool all, MSDialog* dialog)
{
    (void)dialog;
    if (!model)
        return QX_ERROR;
    // The old model is destroyed and *model gets a new one, unlike the other fills, which add
    // rows. A pointer to the old model kept elsewhere is invalid after this, and *model is null
    // when the host makes no list.
    mdlListModel_destroy(*model, true);
    *model = mdlDimStyle_createListModel(modelRef, all ? 2 : 0, DIMSTYLE_LIST_ID_IN_INFO | DIMSTYLE_LIST_SORTED);
    return *model ? QX_SUCCESS : QX_ERROR;
}
#endif

// Callback for qxDgnFile_processModels, adding one row per model. The ListModel pointer has to be
// the first variable argument, as qxListModel_getModelsFromDgn passes it.
int qxListModel_getModelNamesFunc(const ModelIndexItem* item, DgnModelRefP modelRef, va_list args)
{
    (void)modelRef;
    ListModel* model = va_arg(args, ListModel*);
    ListRow* row = item ? mdlListRow_create(model) : nullptr;
    if (!row)
        return QX_ERROR;
    int column = 0;
    // More than two columns give icon, name and description in 0, 1 and 2; otherwise name and
    // description start at column 0. The running column index covers both layouts.
    if (mdlListModel_getColumnCount(model) > 2)
        mdlListCell_setIcon(mdlListRow_getCellAtIndex(row, column++), RTYPE_Icon,
                            mdlModelItem_getType(item) != 0 ? -79 : -78, nullptr);
    MSWChar text[512] = L"";
    mdlModelItem_getName(text, 512, item);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, column++), text, true);
    // The buffer is emptied so that a description that cannot be read does not repeat the model's
    // name.
    text[0] = 0;
    mdlModelItem_getDescription(text, 512, item);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, column), text, true);
    return mdlListModel_addRow(model, row) == SUCCESS ? QX_SUCCESS : QX_ERROR;
}

int qxListModel_getModelsFromDgn(ListModel* model, const wchar_t* file)
{
    if (!model || !file)
        return QX_ERROR;
    int st = qxDgnFile_openDesignAndModel(file, nullptr);
    if (st != QX_SUCCESS)
        return st;
    // The active model is asked for only after the open has succeeded, so the order of these two
    // calls matters.
    return qxDgnFile_processModels(qxListModel_getModelNamesFunc, mdlModelRef_getActive(), model);
}

/* ---- searching ------------------------------------------------------------------------ */

/* -1 as a last row or column means the model's last */
static void clampBounds(ListModel* model, int* firstRow, int* lastRow, int* firstColumn, int* lastColumn)
{
    if (*firstRow < 0)
        *firstRow = 0;
    if (*firstColumn < 0)
        *firstColumn = 0;
    // An empty model gives -1 here, so loops up to and including lastRow do not run. A last row
    // beyond the model is not reduced.
    if (*lastRow < 0)
        *lastRow = mdlListModel_getRowCount(model) - 1;
    if (*lastColumn < 0)
        *lastColumn = mdlListModel_getColumnCount(model) - 1;
}

static bool sameText(const wchar_t* a, const wchar_t* b, bool caseSensitive)
{
    // A missing text matches nothing, not even another missing text.
    if (!a || !b)
        return false;
    return caseSensitive ? wcscmp(a, b) == 0 : _wcsicmp(a, b) == 0;
}

// Goes row by row and, within a row, column by column, and stops at the first hit. When both text
// and info are given, either one is enough. The outputs are written only on a hit, so they keep
// their old values when QX_ERROR is returned.
int qxListModel_search(ListModel* model, const wchar_t* text, long long* info, int infoIndex, int firstRow, int lastRow,
                       int firstColumn, int lastColumn, bool caseSensitive, int* row, int* column)
{
    if (!model || (!text && !info))
        return QX_ERROR;
    clampBounds(model, &firstRow, &lastRow, &firstColumn, &lastColumn);
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstColumn; c <= lastColumn; ++c)
        {
            ListCell* cell = qxListModel_cellAt(model, r, c);
            if (!cell)
                continue;
            Int64 field = 0;
            bool hit = text && (sameText(mdlListCell_getStringValue(cell), text, caseSensitive) ||
                                sameText(mdlListCell_getDisplayText(cell), text, caseSensitive));
            // The info field is read only when the text did not match; a field that cannot be read
            // is no match, whatever value is sought.
            if (!hit && info)
                hit = mdlListCell_getInfoFieldInt64(cell, infoIndex, &field) == SUCCESS && field == *info;
            if (hit)
            {
                if (row) *row = r;
                if (column) *column = c;
                return QX_SUCCESS;
            }
        }
    return QX_ERROR;
}

ListCell* qxListModel_findDoubleAsString(ListModel* model, double value, int firstRow, int firstColumn, int lastRow,
                                         int lastColumn, double tolerance)
{
    if (!model)
        return nullptr;
    clampBounds(model, &firstRow, &lastRow, &firstColumn, &lastColumn);
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstColumn; c <= lastColumn; ++c)
        {
            ListCell* cell = qxListModel_cellAt(model, r, c);
            const wchar_t* text = mdlListCell_getDisplayText(cell);
            wchar_t* end = nullptr;
            double number = text ? wcstod(text, &end) : 0;
            // end equals text when no number was read, which keeps words from matching 0. "12.5 m"
            // matches 12.5. The comparison is strict, so a tolerance of 0 finds nothing.
            if (text && end != text && std::fabs(number - value) < tolerance)
                return cell;
        }
    return nullptr;
}

// Keeps the rows whose text in column 0 is a member of the list and removes the others, including
// rows without display text. Returns the number of rows removed.
int qxListModel_deleteRowsByDisplayColumn(ListModel* model, const TChar* list, void* ignored, const TChar* separator,
                                          const TChar* quote, bool flag)
{
    (void)ignored;
    int removed = 0;
    // Running from the last row up keeps the indexes still to be visited valid: removing row 5
    // moves only the rows after it.
    for (int r = mdlListModel_getRowCount(model) - 1; r >= 0; --r)
    {
        const wchar_t* text = mdlListCell_getDisplayText(qxListModel_cellAt(model, r, 0));
        if (text && qxStringAsList_isMemberExt(list, textOf(text).c_str(), separator, TEXT(" "), quote, flag))
            continue;
        if (mdlListModel_removeRowAtIndex(model, r) == SUCCESS)
            ++removed;
    }
    return removed;
}

int qxListModel_setDisplayStringByRow(ListRow* row, const wchar_t* text, int column)
{
    ListCell* cell = mdlListRow_getCellAtIndex(row, column);
    return cell ? mdlListCell_setDisplayText(cell, text) : QX_ERROR;
}

int qxListModel_setDisplayStringByIndex(ListModel* model, const wchar_t* text, int row, int column)
{
    return qxListModel_setDisplayStringByRow(mdlListModel_getRowAtIndex(model, row), text, column);
}

/* ---- walks and the column join -------------------------------------------------------- */

static int processRows(QXLISTMODEL_RowFunc callback, ListModel* model, int firstRow, int lastRow, va_list args)
{
    if (!callback || !model)
        return QX_ERROR;
    if (lastRow < 0)
        lastRow = mdlListModel_getRowCount(model) - 1;
    for (int r = firstRow < 0 ? 0 : firstRow; r <= lastRow; ++r)
    {
        va_list each;
        // A callback uses up the argument list it reads, so each row gets a fresh copy; with a
        // shared one the second row would read past the arguments.
        va_copy(each, args);
        int st = callback(model, mdlListModel_getRowAtIndex(model, r), nullptr, each);
        va_end(each);
        // Any non-zero callback result ends the walk and becomes its result, so a callback can
        // stop early on purpose.
        if (st != 0)
            return st;
    }
    return QX_SUCCESS;
}

// The arguments after lastRow are passed on unchecked. Their number, order and types have to be
// exactly what the callback reads with va_arg.
int qxListModel_processMembersByRow(QXLISTMODEL_RowFunc callback, ListModel* model, int firstRow, int lastRow, ...)
{
    va_list args;
    va_start(args, lastRow);
    int st = processRows(callback, model, firstRow, lastRow, args);
    va_end(args);
    return st;
}

// Row callback that appends one cell's display text to a growing string. It reads output, column,
// separator, quote and replacement in that order, the order in which qxListModel_getColumnAsString
// passes them.
int qxListModel_addStringFromRow(ListModel* model, ListRow* row, void* unused, va_list args)
{
    (void)model;
    (void)unused;
    wchar_t** out = va_arg(args, wchar_t**);
    int column = va_arg(args, int);
    const wchar_t* separator = va_arg(args, const wchar_t*);
    const wchar_t* quote = va_arg(args, const wchar_t*);
    const wchar_t* replacement = va_arg(args, const wchar_t*);
    ListCell* cell = mdlListRow_getCellAtIndex(row, column);
    if (!cell)
        return QX_ERROR;   /* ends the walk */
    const wchar_t* text = mdlListCell_getDisplayText(cell);
    if (!text)
        return QX_SUCCESS;
    // A non-null *out marks that something was joined before, so the separator goes in front of
    // every text but the first. Adding the empty string starts the result. Cells without display
    // text have already returned and leave no separator.
    if (*out && separator)
        qxStringDynamic_addW(out, separator);
    else if (!*out)
        qxStringDynamic_addW(out, L"");
    // Only the separator's first character decides: with ", " the text "a,b" needs treatment and
    // "a b" does not. A quote is preferred to a replacement when both are given.
    bool holdsSeparator = separator && *separator && wcschr(text, separator[0]);
    if (holdsSeparator && quote && *quote)
    {
        qxStringDynamic_addW(out, quote);
        qxStringDynamic_addW(out, text);
        return qxStringDynamic_addW(out, quote);
    }
    if (holdsSeparator && replacement)
    {
        std::wstring replaced;
        for (const wchar_t* p = text; *p; ++p)
            if (wcschr(separator, *p))
                replaced += replacement;
            else
                replaced += *p;
        return qxStringDynamic_addW(out, replaced.c_str());
    }
    return qxStringDynamic_addW(out, text);
}

// Appends to *out, which has to be null or an existing dynamic string on entry. The walk's status
// is dropped, so a column the rows do not have still returns QX_SUCCESS and leaves *out as it was.
int qxListModel_getColumnAsString(wchar_t** out, ListModel* model, int column, const wchar_t* separator,
                                  const wchar_t* quote, const wchar_t* replacement)
{
    if (!out || !model)
        return QX_ERROR;
    qxListModel_processMembersByRow(qxListModel_addStringFromRow, model, 0, -1, out, column, separator, quote, replacement);
    return QX_SUCCESS;
}

/* ---- sorting -------------------------------------------------------------------------- */

template <typename N> static int compareNumbers(N a, N b)
{
    // The last branch is reached only by unordered values, a NaN on either side, which give 1.
    return a < b ? -1 : a > b ? 1 : a == b ? 0 : 1;
}

int qxListModel_sortByInternalValue(ListModel* model, ListRow* a, ListRow* b, bool ascending, int column)
{
    (void)model;
    // Descending order swaps the cells instead of negating the result, so the rules for missing
    // texts below are reversed as well.
    ListCell* first = mdlListRow_getCellAtIndex(ascending ? a : b, column);
    ListCell* second = mdlListRow_getCellAtIndex(ascending ? b : a, column);
    MSValueDescr va{}, vb{};
    if (mdlListCell_getValue(first, &va) != SUCCESS)
        va.formatType = 0;
    if (mdlListCell_getValue(second, &vb) != SUCCESS)
        vb.formatType = 0;
    // Values of different types have no common order and count as equal.
    if (va.formatType != vb.formatType)
        return 0;
    switch (va.formatType)
    {
    case FMT_SHORT: return compareNumbers(va.value.sVal, vb.value.sVal);
    case FMT_LONG: return compareNumbers(va.value.lVal, vb.value.lVal);
    case FMT_DOUBLE: return compareNumbers(va.value.dVal, vb.value.dVal);
    case FMT_WSTRING:
    {
        int c = wcscmp(va.value.wStr ? va.value.wStr : L"", vb.value.wStr ? vb.value.wStr : L"");
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    default: break;
    }
    const wchar_t* ta = mdlListCell_getDisplayText(first);
    const wchar_t* tb = mdlListCell_getDisplayText(second);
    // Reached for equal types without a case above. A cell without display text sorts after one
    // with text in ascending order, and two such cells are equal.
    if (!ta || !tb)
        return !ta && !tb ? 0 : !ta ? 1 : -1;
    int c = wcscmp(ta, tb);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

/* ---- level synchronisation ------------------------------------------------------------ */

int qxListModel_synchroniseByLevel(MSDialog* dialog, ListModel* model, DgnModelRefP modelRef, unsigned flags,
                                   unsigned* levelId)
{
    if (!dialog || !model)
        return QX_ERROR;
    // A missing or invalid level id becomes LEVEL_NULL_ID, so the host calls still run.
    LevelId level = levelId && mdlLevel_isValid(modelRef, *levelId) == SUCCESS ? *levelId : LEVEL_NULL_ID;
    // The set bits are handled in this order, not by value: flags 0x12 make a call for 2, then one
    // for 0x10, whose status is returned. If none of the four bits is set the result stays
    // QX_ERROR.
    static const unsigned order[] = {2, 0x10, 8, 4};
    int result = QX_ERROR, weight = QX_ERROR;
    for (unsigned attribute : order)
        if (flags & attribute)
        {
            result = mdlLevelList_synchListModel(dialog, model, modelRef, level, int(attribute));
            if (attribute == 4)
                weight = result;
        }
    return (flags & 4) ? weight : result;
}

/* ---- the list-box text file ----------------------------------------------------------- */

int qxListModel_exportToTextFileExt(QXTextFile* file, ListModel* model, const TChar* separator, int widths[],
                                    const TChar* comment, const TChar* quote)
{
    if (!file || !model)
        return QX_ERROR;
    if (!quote)
        quote = TEXT("\"");
    int columns = mdlListModel_getColumnCount(model);
    // The row loop ends only at a missing cell, and without columns no cell would be looked up, so
    // it would not end.
    if (columns <= 0)
        return QX_SUCCESS;
    bool withSeparator = separator && *separator;
    /* the whole text first, so a cell no line can carry leaves the file unwritten */
    TString text, piece;
    for (int r = 0;; ++r)
    {
        for (int c = 0; c < columns; ++c)
        {
            ListCell* cell = qxListModel_cellAt(model, r, c);
            // The first missing cell, normally column 0 of the row after the last, marks the end;
            // only then is the collected text written, in one call.
            if (!cell)
            {
                qxTextFile_putString(file, text.c_str(), 1);
                return QX_SUCCESS;
            }
            const wchar_t* shown = mdlListCell_getDisplayText(cell);
            if (!shown)
                shown = mdlListCell_getStringValue(cell);
            piece.clear();
            /* padded columns are read by people: blanks inside need no quotes there */
            const TChar* cellSeparator = withSeparator ? separator : widths ? TEXT("") : nullptr;
            // An empty cell has to keep its place. A separator or a fixed width does that with a
            // single blank; in lines divided by blanks alone it takes a pair of quotes.
            if (!shown)
                piece = withSeparator || widths ? TString(TEXT(" ")) : TString(2, quote[0]);
            else if (qxTextCells_append(&piece, textOf(shown).c_str(), cellSeparator, comment, quote) != QX_SUCCESS)
                return QX_ERROR;
            if (withSeparator)
            {
                if (c + 1 < columns)
                    piece += separator;
            }
            else
            {
                // With width 10, "abc" gets 7 blanks. A piece of 10 or more characters gets one,
                // which shifts the rest of that line. Without widths, or with a width of 0, one
                // blank follows each cell.
                size_t width = widths && widths[c] > 0 ? size_t(widths[c]) : 0;
                /* a cell as wide as its column still needs a blank before the next one */
                piece.append(piece.size() < width ? width - piece.size() : 1, TChar(' '));
            }
            text += piece;
        }
        text += TEXT("\r\n");   /* the list-box file's line end on every platform */
    }
}

// Reads lines until the file gives no more and turns each into a row of at most the given number
// of cells. Further cells on a line are ignored, and cells a short line lacks stay unset.
int qxListModel_importFromTextFile(QXTextFile* file, ListModel* model, int columns, const TChar* separator,
                                   const TChar* comment, int widths[], const TChar* quote, bool keepEmptyRows,
                                   bool displayText)
{
    if (!file || !model || columns <= 0)
        return QX_ERROR;
    if (!comment || !*comment)
        comment = TEXT("#");
    TChar* line = nullptr;
    TString cell;
    while (qxTextFile_getTStringP(file, &line) == QX_SUCCESS)
    {
        const TChar* start = line;
        while (*start == TChar(' ') || *start == TChar('\t'))
            ++start;
        // Blank lines and comment lines make no row even with keepEmptyRows; that flag concerns
        // lines whose cells all turn out empty. Only the first character of comment is compared
        // here.
        if (!*start || *start == comment[0])
        {
            qxTextFile_freeTString(&line);
            continue;
        }
        ListRow* row = mdlListRow_create(model);
        if (!row)
            break;
        bool any = false;
        const TChar* p = start;
        for (int c = 0; c < columns && qxTextCells_read(&p, &cell, separator, comment, quote); ++c)
        {
            // A width of 8 keeps at most 7 characters: a cell of 8 or more is cut to 7, a shorter
            // one is left alone. The cut comes before the empty test, so with width 1 every cell
            // counts as empty.
            if (widths && widths[c] > 0 && cell.size() >= size_t(widths[c]))
                cell.resize(size_t(widths[c]) - 1);
            if (cell.empty())
                continue;
            any = true;
            std::wstring w = qxListModel_wideOf(cell.c_str());
            ListCell* target = mdlListRow_getCellAtIndex(row, c);
            if (displayText)
                mdlListCell_setDisplayText(target, w.c_str());
            else
                mdlListCell_setStringValue(target, w.c_str(), false);
        }
        qxTextFile_freeTString(&line);
        // The row ends up either in the model, which then owns it, or destroyed; it was not added
        // earlier because only its cells show whether it is wanted.
        if (any || keepEmptyRows)
            mdlListModel_addRow(model, row);
        else
            mdlListRow_destroy(row);
    }
    // Frees the line still held when the loop was left because no row could be created.
    qxTextFile_freeTString(&line);
    return QX_SUCCESS;
}
