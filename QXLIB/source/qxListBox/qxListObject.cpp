/*
 * Puts a checked, TChar-based layer over the host's list models and carries list-box selections to
 * and from delimited text. The cell calls find their cell through qxListModel_cellAt and give
 * QX_ERROR when there is none; TChar text is widened before it reaches the host. Saving a
 * selection reads each selected cell through qxListObject_getStringInCell and quotes it as a CSV
 * cell; restoring one splits the list with the matching reader and finds the rows through
 * qxListObject_searchForString. Integer values read as text share one buffer, so a caller copies
 * them before the next read.
 */
#include <climits>
#include <cwchar>
#include <cwctype>
#include <string>
#include "qxListObject.h"
#include "qxListBox.h"
#include "qxStringAsList.h"
#include "qxStringDynamic.h"
#include "qxStringFixed.h"
#include "qxStringMatch.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "qxTextCells.h"
#include "qxListModelCells.h"

typedef std::basic_string<TChar> TString;



ListModel* qxListObject_create(int columns, void* ignored)
{
    (void)ignored;
    return mdlListModel_create(columns);
}

int qxListObject_destroy(ListModel* model)
{
    if (!model)
        return QX_ERROR;
    mdlListModel_destroy(model, true);
    return QX_SUCCESS;
}

int qxListObject_deleteAllRows(ListModel* model)
{
    return model ? mdlListModel_empty(model, true) : QX_ERROR;
}

ListModel* qxListObject_getFromListBox(RawItemHdr* item)
{
    return item ? mdlDialog_listBoxGetListModelP(item) : nullptr;
}

ListModel* qxListObject_getFromComboBox(RawItemHdr* item)
{
    return item ? mdlDialog_comboBoxGetListModelP(item) : nullptr;
}

int qxListObject_setForListBox(RawItemHdr* item, ListModel* model, int flag)
{
    return mdlDialog_listBoxSetListModelP(item, model, flag);
}

int qxListObject_getNumRows(ListModel* model, void* ignored)
{
    (void)ignored;
    return model ? mdlListModel_getRowCount(model) : 0;
}

int qxListObject_insertRow(ListModel* model, int* row, int position, int count)
{
    if (count <= 0)
        return QX_ERROR;
    ListRow* r = mdlListRow_create(model);
    if (!r)
        return QX_ERROR;
    // A position outside 0 to the row count means the end: with 4 rows, -1 and 9 both become 4, so
    // the caller gets the index really used.
    int at = position < 0 || position > mdlListModel_getRowCount(model) ? mdlListModel_getRowCount(model) : position;
    StatusInt st = mdlListModel_insertRow(model, r, at);
    if (st != SUCCESS)
    {
        // A refused row belongs to no model and would leak without this.
        mdlListRow_destroy(r);
        return st;
    }
    if (row)
        *row = at;
    return QX_SUCCESS;
}

int qxListObject_setStringInCell(ListModel* model, const TChar* text, int row, int column, void* ignored)
{
    (void)ignored;
    ListCell* cell = qxListModel_cellAt(model, row, column);
    if (!cell)
        return QX_ERROR;
    // The widened temporary lives until the call returns, which is long enough because the cell
    // keeps a copy.
    return mdlListCell_setStringValue(cell, text ? qxListModel_wideOf(text).c_str() : nullptr, false);
}

int qxListObject_insertStringAsDouble(ListModel* model, const TChar* text, int row, int* column)
{
    ListCell* cell = column && text ? qxListModel_cellAt(model, row, *column) : nullptr;
    if (!cell)
        return QX_ERROR;
    // Text after the number is kept only for display: "12.5 mm" stores 12.5 and shows "12.5 mm"; a
    // text without a number stores 0.
    std::wstring w = qxListModel_wideOf(text);
    mdlListCell_setDoubleValue(cell, wcstod(w.c_str(), nullptr));
    return mdlListCell_setDisplayText(cell, w.c_str());
}

int qxListObject_getInfoField(ListModel* model, long long* out, int index, int row, int column, void* ignored)
{
    (void)ignored;
    return qxListCell_getInfoField(qxListModel_cellAt(model, row, column), index, out);
}

int qxListObject_setInfoField(ListModel* model, int index, long long value, int row, int column, void* ignored)
{
    (void)ignored;
    ListCell* cell = qxListModel_cellAt(model, row, column);
    return cell ? mdlListCell_setInfoField(cell, index, Int32(value)) : QX_ERROR;
}

int qxListObject_getStringInCell(ListModel* model, wchar_t** out, int row, int column, void* ignored, bool displayText)
{
    (void)ignored;
    static wchar_t shared[32];   /* one host thread: callers copy before the next call */
    ListCell* cell = qxListModel_cellAt(model, row, column);
    if (!model || !out || !cell)
        return QX_ERROR;
    if (displayText)
        return qxListCell_getDisplayText(cell, out);
    // A cell without a string value leaves *out null here, and only then is its typed value
    // formatted as text.
    int st = qxListCell_getStringValue(cell, out);
    if (*out)
        return st;
    MSValueDescr value{};
    st = mdlListCell_getValue(cell, &value);
    if (st != SUCCESS)
        return st;
    // 32 characters hold the longest 64-bit number, 20 characters with its sign, and the
    // terminator.
    if (value.formatType == FMT_SHORT)
        swprintf(shared, 32, L"%d", int(value.value.sVal));
    else if (value.formatType == FMT_LONG)
        swprintf(shared, 32, L"%d", int(value.value.lVal));
    else if (value.formatType == FMT_INT64SLOT)
        swprintf(shared, 32, L"%lld", (long long)value.value.i64Val);
    else
        return QX_ERROR;
    *out = shared;
    return st;
}

int qxListObject_searchForString(ListModel* model, const TChar* text, int firstRow, int column, void* unused, bool numeric)
{
    (void)unused;
    if (!model || !text)
        return MDLERR_BADARG;
    std::wstring wide = qxListModel_wideOf(text);
    MSValueDescr key{};
    WChar* end = nullptr;
    // end stays null for an empty text or one that starts with a blank, so neither counts as a
    // number. "12" gives a long key; "12a" stops short of the terminator and is searched for as a
    // string.
    long number = wide.empty() || iswspace(wide[0]) ? 0 : wcstol(wide.c_str(), &end, 10);
    if (numeric && end && end != wide.c_str() && *end == 0)
    {
        key.formatType = FMT_LONG;
        key.value.lVal = Int32(number);
    }
    else
    {
        key.formatType = FMT_WSTRING;
        key.value.wStr = wide.c_str();
    }
    int row = -1, found = 0;
    // With a negative column the columns are tried in turn, so a match in column 0 at row 9 wins
    // over one in column 1 at row 2. A model without columns keeps this not-found status.
    StatusInt st = MDLERR_NOTFOUND;
    if (column >= 0)
        st = mdlListModel_search(&row, &found, model, &key, firstRow, column);
    else
        for (int c = 0, n = mdlListModel_getColumnCount(model); c < n && st != SUCCESS; ++c)
            st = mdlListModel_search(&row, &found, model, &key, firstRow, c);
    return st == SUCCESS ? row : st;
}

ListModel* qxListObject_createFromStringAsList(const TChar* list, const TChar* separators, const TChar* quote,
                                              void* ignored, int columns, QXLISTMODEL_CellFunc cellFunc)
{
    (void)ignored;
    return qxListModel_fillFromStringAsList(list, nullptr, nullptr, nullptr, separators, quote, columns, cellFunc, false);
}

int qxListObject_getListBoxSelectionAsDynamicList(wchar_t** out, RawItemHdr* listBox, bool collapse, bool compact,
                                                  int column, bool displayText)
{
    (void)displayText;   /* the selection is always read as shown */
    if (out)
        *out = nullptr;
    if (!out || !listBox)
        return QX_ERROR;
    ListModel* model = mdlDialog_listBoxGetListModelP(listBox);
    int rows = mdlListModel_getRowCount(model);
    if (collapse)
    {
        int selected = 0;
        for (int r = 0; r < rows; ++r)
            selected += mdlDialog_listBoxCellIsSelected(listBox, r, column) ? 1 : 0;
        // Zero is tested first, so a list box without rows gives "<NONE>" although its count also
        // equals the row count.
        if (selected == 0 || selected == rows)
        {
            qxStringDynamic_addW(out, selected == 0 ? L"<NONE>" : L"<ALL>");
            return QX_SUCCESS;
        }
    }
    /* cells quoted as the reader below takes them back */
    TString joined;
    int st = QX_SUCCESS;
    for (int r = 0; r < rows && st == QX_SUCCESS; ++r)
    {
        wchar_t* text = nullptr;
        if (!mdlDialog_listBoxCellIsSelected(listBox, r, column))
            continue;
        // A selected cell without display text fails here, which ends the loop and returns the
        // error with *out still null.
        st = qxListObject_getStringInCell(model, &text, r, column, nullptr, true);
        if (!text)
            continue;
        // Four units per wide character leave room for a multibyte form; c_str() below ends at the
        // terminator, so the spare room is not joined.
        TString t(wcslen(text) * 4 + 1, TChar(0));
        qxTChar_fromwcs(t.data(), text, t.size() - 1);
        if (!joined.empty())
            joined += TEXT(", ");
        st = qxTextCells_append(&joined, t.c_str(), TEXT(","), nullptr, TEXT("\""));
    }
    if (st != QX_SUCCESS)
        return st;
    TChar* list = nullptr;
    if (!joined.empty())
        qxStringDynamic_add(&list, joined.c_str());
    int low = 0, high = 0;
    // The compact form is written over the list in its own buffer, so the size passed is the
    // present length plus the terminator. A list with a negative low bound keeps its plain form.
    if (list && compact && qxStringAsList_isValidNumericRange(list, &low, &high) && low >= 0)
        qxStringFixed_listFormatAlphaNumericRange(list, 0, high + 1, true, false, int(qxTChar_strlen(list) + 1));
    if (list)
    {
        qxStringDynamic_addW(out, qxListModel_wideOf(list).c_str());
        qxStringDynamic_free(&list);
    }
    return st;
}

// Returns 1 for each attempt, even when the host refuses, so the caller's sum counts rows found
// while status keeps the host's answer to the last one.
static int selectRow(RawItemHdr* listBox, int row, int column, int* status)
{
    *status = mdlDialog_listBoxSelectCells(listBox, row, row, column, column, true, false);
    return 1;
}

int qxListObject_setListBoxSelectionFromDynamicList(RawItemHdr* listBox, const TChar* list, bool keywords,
                                                    bool numericRanges, void* ignored, int column)
{
    (void)ignored;
    if (!listBox || !list)
        return QX_ERROR;
    // A keyword counts only when it is the whole list; inside a longer list it is searched for
    // like other text.
    if (keywords && qxTChar_strcmp(list, TEXT("<ALL>")) == 0)
        return qxListBox_selectAll(listBox);
    if (keywords && qxTChar_strcmp(list, TEXT("<NONE>")) == 0)
        return qxListBox_selectNone(listBox);
    ListModel* model = mdlDialog_listBoxGetListModelP(listBox);
    int status = QX_ERROR, selected = 0;
    TString item;
    for (const TChar* p = list; qxTextCells_read(&p, &item, TEXT(","), nullptr, TEXT("\""));)
    {
        if (item.empty())
            continue;
        int low = INT_MIN, high = INT_MIN;
        bool isRange = false;
        // Only a real range is expanded: "3-5" looks for 3, 4 and 5 as numbers and takes the first
        // matching row of each. A single number is searched for as text below.
        if (numericRanges && qxStringMatch_isValidNumericRange(item.c_str(), false, &low, &high, &isRange) && isRange)
        {
            for (int n = low; n <= high; ++n)
            {
                TChar number[16];
                qxTChar_snprintf(number, 15, TEXT("%d"), n);
                int row = qxListObject_searchForString(model, number, 0, column, nullptr, true);
                if (row >= 0)
                    selected += selectRow(listBox, row, column, &status);
            }
            continue;
        }
        // Each search resumes one row below the last hit, so repeated texts are all selected: hits
        // at rows 2 and 5 mean searches from 0, 3 and 6.
        for (int row = qxListObject_searchForString(model, item.c_str(), 0, column, nullptr, false); row >= 0;
             row = qxListObject_searchForString(model, item.c_str(), row + 1, column, nullptr, false))
            selected += selectRow(listBox, row, column, &status);
    }
    return selected ? status : QX_ERROR;
}
