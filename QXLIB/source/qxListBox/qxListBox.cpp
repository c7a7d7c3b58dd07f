#include <cwchar>
#include <string>
#include <vector>
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "qxListBox.h"
#include "qxListObject.h"
#include "qxStringDynamic.h"
#include "qxStringToken.h"
#include "qxTChar.h"

typedef std::basic_string<TChar> TString;

static const TChar* const allKeyword = TEXT("<ALL>");
static const TChar* const noneKeyword = TEXT("<NONE>");

/* The rows and columns the list box shows. */
struct Rows
{
    ListModel*  model;
    StringList* list;
    int         columns;
    int         count;
};

static Rows rowsOf(RawItemHdr* item)
{
    Rows r{mdlDialog_listBoxGetListModelP(item), mdlDialog_listBoxGetStrListP(item),
           mdlDialog_listBoxGetNumColumns(item), 0};
    if (r.columns < 1)
        r.columns = 1;
    if (r.model)
        r.count = mdlListModel_getRowCount(r.model);
    else if (r.list)
        r.count = int(mdlStringList_size(r.list) / r.columns);
    return r;
}

static TString fromWide(const MSWChar* text)
{
    if (!text)
        return TString();
    size_t n = wcslen(text) + 1;
    TString out(n * 4, TChar(0));
    qxTChar_fromwcs(out.data(), text, out.size() - 1);
    out.resize(qxTChar_strlen(out.c_str()));
    return out;
}

static int selectRows(RawItemHdr* item, bool select)
{
    if (!item)
        return QX_ERROR;
    Rows r = rowsOf(item);
    if (r.count == 0)
        return QX_SUCCESS;
    return mdlDialog_listBoxSelectCells(item, 0, r.count - 1, 0, r.columns - 1, select, true) == SUCCESS ? QX_SUCCESS
                                                                                                        : QX_ERROR;
}

int qxListBox_selectAll(RawItemHdr* item)
{
    return selectRows(item, true);
}

int qxListBox_selectNone(RawItemHdr* item)
{
    return selectRows(item, false);
}

int qxListBox_selectInvert(RawItemHdr* item)
{
    if (!item)
        return QX_ERROR;
    Rows r = rowsOf(item);
    if (r.count == 0)
        return QX_ERROR;
    for (int row = 0; row < r.count; ++row)
    {
        bool wasSelected = mdlDialog_listBoxCellIsSelected(item, row, 0);
        mdlDialog_listBoxSelectCells(item, row, row, 0, r.columns - 1, !wasSelected, true);
    }
    return QX_SUCCESS;
}

/* The text of a cell, display text for a list model; false when it cannot be read. */
static bool cellText(TString* text, const Rows& r, int row, int column)
{
    if (column < 0 || column >= r.columns)
        return false;
    if (r.model)
    {
        ListRow* lr = mdlListModel_getRowAtIndex(r.model, row);
        ListCell* cell = lr ? mdlListRow_getCellAtIndex(lr, column) : nullptr;
        const MSWChar* display = cell ? mdlListCell_getDisplayText(cell) : nullptr;
        if (!cell)
            return false;
        *text = fromWide(display);
        return true;
    }
    MSWChar* member = nullptr;
    if (!r.list || mdlStringList_getMember(&member, nullptr, r.list, long(row) * r.columns + column) != SUCCESS)
        return false;
    *text = fromWide(member);
    return true;
}

static int appendField(TChar** out, const TString& text, const TChar* separator, const TChar* quote)
{
    if (*out && **out && qxStringDynamic_add(out, separator) != QX_SUCCESS)
        return QX_ERROR;
    if (!*out && qxStringDynamic_add(out, TEXT("")) != QX_SUCCESS)
        return QX_ERROR;
    return qxStringToken_formatCSVExt(out, text.c_str(), separator, nullptr, quote, false);
}

int qxListBox_getSelectionAsListExt(TChar** out, RawItemHdr* item, int columnOffset, const TChar* separator,
                                    const TChar* quote, bool collapse)
{
    if (!out || !item)
        return QX_ERROR;
    *out = nullptr;
    if (!separator)
        separator = TEXT(",");
    Rows r = rowsOf(item);
    int status = QX_SUCCESS, count = 0, lastRow = -1;
    bool found = false;
    int row = -1, col = 0;
    TString text;
    while (mdlDialog_listBoxGetNextSelection(&found, &row, &col, item) == SUCCESS && found)
    {
        ++count;
        if (r.model && columnOffset == -1)
        {
            if (row == lastRow)   /* a row is written once, whichever of its cells are selected */
                continue;
            lastRow = row;
            TString line;
            for (int c = 0; c < r.columns; ++c)
            {
                if (!cellText(&text, r, row, c))
                {
                    status = QX_ERROR;
                    break;
                }
                TChar* field = nullptr;
                status = qxStringToken_formatCSVExt(&field, text.c_str(), separator, nullptr, quote, false);
                if (c > 0)
                    line += separator;
                if (field)
                    line += field;
                qxStringDynamic_free(&field);
                if (status != QX_SUCCESS)
                    break;
            }
            if (status == QX_SUCCESS)
            {
                if (*out && **out)
                    status = qxStringDynamic_add(out, separator);
                if (status == QX_SUCCESS)
                    status = qxStringDynamic_add(out, line.c_str());
            }
            continue;
        }
        if (!cellText(&text, r, row, col + columnOffset))
        {
            status = QX_ERROR;
            continue;
        }
        status = appendField(out, text, separator, quote);
        if (status != QX_SUCCESS)
            break;
    }
    if (collapse && (count == 0 || count == r.count))
    {
        qxStringDynamic_free(out);
        status = qxStringDynamic_add(out, count == 0 ? noneKeyword : allKeyword);
    }
    return status;
}

/* The first row from fromRow on whose cell in the column holds the text; -1 when none. */
static int findInColumn(const Rows& r, const TString& text, int column, int fromRow, bool numeric)
{
    if (r.model)
    {
        int row = qxListObject_searchForString(r.model, text.c_str(), fromRow, column, nullptr, numeric);
        return row >= 0 && row != MDLERR_NOTFOUND ? row : -1;
    }
    std::wstring key(text.size() + 1, L'\0');
    qxTChar_towcs(key.data(), text.c_str(), key.size() - 1);
    long found = 0;
    if (mdlStringList_searchByColumn(&found, r.list, key.c_str(), nullptr, long(fromRow) * r.columns, nullptr,
                                     r.columns, column) != SUCCESS)
        return -1;
    return int(found / r.columns);
}

#define QX_LISTBOX_MAXITEM  511
#define QX_LISTBOX_MAXCELL  63
#define QX_LISTBOX_MAXCOLS  16

int qxListBox_setSelectionAsListExt(const TChar* list, RawItemHdr* item, int column, const TChar* leading,
                                    const TChar* trailing, const TChar* separators, const TChar* quotes, bool keywords)
{
    if (!list || !item)
        return QX_ERROR;
    Rows r = rowsOf(item);
    if (!r.model && !r.list)
        return QX_ERROR;
    if (keywords && (qxTChar_strcmp(list, allKeyword) == 0 || qxTChar_strcmp(list, noneKeyword) == 0))
    {
        if (r.count == 0)
            return SUCCESS;
        int first = column < 0 ? 0 : column, last = column < 0 ? r.columns - 1 : column;
        return mdlDialog_listBoxSelectCells(item, 0, r.count - 1, first, last, list[1] == TEXT('A'), true);
    }
    /* the items of the list */
    std::vector<TString> items;
    TChar token[QX_LISTBOX_MAXITEM + 1];
    for (const TChar* p = list; *p;)
    {
        int used = qxStringToken_getTTokenExtN(token, p, leading, trailing, nullptr, separators, nullptr, quotes,
                                               QX_LISTBOX_MAXITEM);
        if (used <= 0)
            break;
        p += used;
        items.emplace_back(token);
    }
    int status = QX_ERROR;
    if (column < 0)
    {
        if (r.columns > QX_LISTBOX_MAXCOLS)
            return QX_ERROR;
        for (size_t g = 0; g + r.columns <= items.size(); g += r.columns)
        {
            int row = 0, c = 0;
            while (c < r.columns)
            {
                int found = findInColumn(r, items[g + c].substr(0, QX_LISTBOX_MAXCELL), c, row, false);
                if (found < 0)
                    break;
                if (c == 0 || found == row)
                {
                    row = found;
                    ++c;
                }
                else
                {
                    row = found;   /* a later row: its earlier columns must match too */
                    c = 0;
                }
            }
            if (c == r.columns)
                status = mdlDialog_listBoxSelectCells(item, row, row, 0, r.columns - 1, true, true);
        }
        return status;
    }
    for (const TString& text : items)
    {
        int row = findInColumn(r, text, column, 0, true);
        if (row >= 0)
            status = mdlDialog_listBoxSelectCells(item, row, row, column, column, true, true);
    }
    return status;
}
