/*
 * Reads, sets and copies the selection, texts and contents of a list box, whichever store stands
 * behind it: a list model, or a flat string list in which a cell is member row * columns + column.
 * Most operations begin with rowsOf, which takes the store and its size once, and then work on
 * that snapshot. Selected cells are visited through nextSelection, started with row -1 and column
 * 0 and repeated until it returns false. Selections leave as delimited text and come back by
 * splitting such text and looking up rows with equal cells. The copying functions need a string
 * list, while the edited cell exists only for a list model.
 */
#include <algorithm>
#include <cstdarg>
#include <cwchar>
#include <string>
#include <vector>
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "qxListBox.h"
#include "qxListModel.h"
#include "qxListObject.h"
#include "qxStringDynamic.h"
#include "qxStringFixed.h"
#include "qxStringList.h"
#include "qxStringToken.h"
#include "qxStringTruncate.h"
#include "qxTChar.h"

typedef std::basic_string<TChar> TString;

// Written by qxListBox_getSelectionAsListExt and recognised by qxListBox_setSelectionAsListExt,
// which tells the two apart by their second character; changed keywords must still differ there.
static const TChar* const allKeyword = TEXT("<ALL>");
static const TChar* const noneKeyword = TEXT("<NONE>");
// Export and import use the same comment and quote marks, so an exported file can be read back.
static const TChar* const textFileComment = TEXT("#");
static const TChar* const textFileQuote = TEXT("\"");

// The longest text a column filter is shown; without a filter texts are copied whole.
#define QX_LISTBOX_MAXITEM    511
// Selecting by whole rows is refused for a box with more columns than this.
#define QX_LISTBOX_MAXCOLS    16
// Size of the info array handed to a column filter; further fields of the source are not copied.
#define QX_LISTBOX_MAXINFO    32

/* The rows and columns the list box shows. */
struct Rows
{
    ListModel*  model;
    StringList* list;
    int         columns;
    int         count;
};

// A list model takes precedence over a string list, and with neither the count is 0. For a string
// list only complete rows count: 10 members in 3 columns give 3 rows. The result does not follow
// later changes, so it must be taken again after rows were added or removed.
static Rows rowsOf(RawItemHdr* item)
{
    Rows r{mdlDialog_listBoxGetListModelP(item), mdlDialog_listBoxGetStrListP(item),
           mdlDialog_listBoxGetNumColumns(item), 0};
    // Keeps the division below from dividing by zero.
    if (r.columns < 1)
        r.columns = 1;
    if (r.model)
        r.count = mdlListModel_getRowCount(r.model);
    else if (r.list)
        r.count = int(mdlStringList_size(r.list) / r.columns);
    return r;
}

// Null for a missing dialog, a missing item or an item without raw data; callers test only this
// one result.
static RawItemHdr* listBoxOf(MSDialog* dialog, int listBoxId)
{
    DialogItem* di = dialog ? mdlDialog_itemGetByTypeAndId(dialog, RTYPE_ListBox, listBoxId, 0) : nullptr;
    return di ? di->rawItemP : nullptr;
}

static ListCell* modelCell(ListModel* model, int row, int column)
{
    ListRow* r = mdlListModel_getRowAtIndex(model, row);
    return r ? mdlListRow_getCellAtIndex(r, column) : nullptr;
}

// Four TChars are reserved for each wide character, since a narrow build may need several bytes
// for one. "abc" gets a buffer of 16, which is then cut to its real length. Null gives an empty
// string.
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

/* Walks the selected cells in the host's order; false at the end. */
static bool nextSelection(RawItemHdr* item, int* row, int* col)
{
    // The call can succeed without finding anything, so both results are tested. Row and column
    // carry the position of the walk, and the caller must not change them between calls.
    bool found = false;
    return mdlDialog_listBoxGetNextSelection(&found, row, col, item) == SUCCESS && found;
}

int qxListBox_getNumRows(RawItemHdr* item)
{
    return item ? rowsOf(item).count : 0;
}

// Counts cells, not rows: a selected row of three columns can add 3. A null item gives 0.
int qxListBox_getNumSelections(RawItemHdr* item)
{
    int count = 0, row = -1, col = 0;
    while (item && nextSelection(item, &row, &col))
        ++count;
    return count;
}

int qxListBox_getDisplay(long* firstRow, long* lastRow, long* selectedRow, RawItemHdr* item)
{
    if (!firstRow || !lastRow || !selectedRow || !item)
        return QX_ERROR;
    int top = 0, bottom = -1;
    if (mdlDialog_listBoxGetDisplayRange(&top, &bottom, nullptr, nullptr, item) != SUCCESS)
        return QX_ERROR;
    *firstRow = top;
    *lastRow = bottom;
    // The display range has already been stored here, so it is valid even when this query fails.
    // The status returned is the host's own for the selection, and the row is -1 when nothing is
    // selected.
    bool found = false;
    int row = -1, col = 0;
    StatusInt status = mdlDialog_listBoxGetNextSelection(&found, &row, &col, item);
    *selectedRow = status == SUCCESS && found ? row : -1;
    return status;
}

// Reports the first selected cell and returns its row, or -1 when there is none. The text pointer
// comes from the host and is passed on without a copy, so it must not be freed or kept past a
// change of the list.
int qxListBox_getSelection(MSDialog* dialog, int listBoxId, wchar_t** text, long long* info, size_t count)
{
    RawItemHdr* item = listBoxOf(dialog, listBoxId);
    int row = -1, col = 0;
    if (!item || !nextSelection(item, &row, &col))
        return -1;
    Rows r = rowsOf(item);
    if (r.model)
    {
        ListCell* cell = modelCell(r.model, row, col);
        if (text)
        {
            // The string value is preferred and the display text used only when that is null; an
            // empty string value is returned as it is.
            const MSWChar* value = cell ? mdlListCell_getStringValue(cell) : nullptr;
            *text = const_cast<wchar_t*>(value ? value : cell ? mdlListCell_getDisplayText(cell) : nullptr);
        }
        // Stops at the first field that cannot be read; the remaining entries of info keep what
        // the caller had in them.
        for (size_t i = 0; cell && info && i < count && i < LISTCELL_NUM_INFOFIELDS; ++i)
        {
            Int64 v = 0;
            if (mdlListCell_getInfoFieldInt64(cell, int(i), &v) != SUCCESS)
                break;
            info[i] = v;
        }
        return row;
    }
    MSWChar* member = nullptr;
    InfoField* fields = nullptr;
    // In a box of 3 columns, row 2 and column 1 lead to member 2 * 3 + 1 = 7.
    if (r.list && mdlStringList_getMember(&member, &fields, r.list, long(row) * r.columns + col) == SUCCESS)
    {
        if (text)
            *text = member;
        // The negative case is raised to 0 before the conversion, since a negative number would
        // become a huge size_t.
        size_t n = std::min(count, size_t(std::max(0L, mdlStringList_numInfoFields(r.list))));
        for (size_t i = 0; info && fields && i < n; ++i)
            info[i] = fields[i];
    }
    else if (text)
        *text = nullptr;
    return row;
}

// Null when the box has no list model or no cell is being edited.
ListCell* qxListBox_getEditedCell(MSDialog* dialog, int listBoxId)
{
    RawItemHdr* item = listBoxOf(dialog, listBoxId);
    ListModel* model = item ? mdlDialog_listBoxGetListModelP(item) : nullptr;
    int row = -1, col = -1;
    if (!model || mdlDialog_listBoxGetEditCell(&row, &col, item) != SUCCESS)
        return nullptr;
    return modelCell(model, row, col);
}

// Lengths are in wide characters without the terminator, and for a list model they are those of
// the display text. A column out of range gives 0, but a missing item gives QX_ERROR, a positive
// number that must be told apart from a length.
int qxListBox_getMaxColLength(RawItemHdr* item, int column)
{
    if (!item)
        return QX_ERROR;
    Rows r = rowsOf(item);
    if (column < 0 || column >= r.columns)
        return 0;
    size_t longest = 0;
    for (int row = 0; row < r.count; ++row)
    {
        const MSWChar* text = nullptr;
        if (r.model)
        {
            ListCell* cell = modelCell(r.model, row, column);
            text = cell ? mdlListCell_getDisplayText(cell) : nullptr;
        }
        else
        {
            // The string list needs no null test: rows are counted only when one of the two stores
            // exists.
            MSWChar* member = nullptr;
            if (mdlStringList_getMember(&member, nullptr, r.list, long(row) * r.columns + column) == SUCCESS)
                text = member;
        }
        if (text)
            longest = std::max(longest, wcslen(text));
    }
    return int(longest);
}

// An empty box is a success and returns early, because its last row would be -1.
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

// Works by rows, and unlike selecting all or none it returns QX_ERROR for an empty box.
int qxListBox_selectInvert(RawItemHdr* item)
{
    if (!item)
        return QX_ERROR;
    Rows r = rowsOf(item);
    if (r.count == 0)
        return QX_ERROR;
    for (int row = 0; row < r.count; ++row)
    {
        // The first column decides for the whole row: when only another cell of the row was
        // selected, the entire row becomes selected.
        bool wasSelected = mdlDialog_listBoxCellIsSelected(item, row, 0);
        mdlDialog_listBoxSelectCells(item, row, row, 0, r.columns - 1, !wasSelected, true);
    }
    return QX_SUCCESS;
}

/*---- copies into string lists ----*/

StringListP qxListBox_copyColumn(MSDialog* dialog, int listBoxId, int first)
{
    return qxListBox_copyColumnExt(dialog, listBoxId, first, nullptr, nullptr);
}

// The start is a member index from which the walk steps a row at a time: with 3 columns, 1 visits
// members 1, 4, 7, and 4 leaves out the first row. The caller gets a new list to destroy; null
// means a missing source, a negative start or a failed copy.
StringListP qxListBox_copyColumnExt(MSDialog* dialog, int listBoxId, int first, QXLISTBOX_ColumnFilter filter,
                                    void* userData)
{
    RawItemHdr* item = listBoxOf(dialog, listBoxId);
    StringListP source = item ? mdlDialog_listBoxGetStrListP(item) : nullptr;
    if (!source || first < 0)
        return nullptr;
    Rows r = rowsOf(item);
    long numInfo = std::min<long>(std::max(0L, mdlStringList_numInfoFields(source)), QX_LISTBOX_MAXINFO);
    StringListP copy = mdlStringList_create(0, numInfo);
    if (!copy)
        return nullptr;
    InfoField info[QX_LISTBOX_MAXINFO];
    TChar text[QX_LISTBOX_MAXITEM + 1];
    for (long index = first, size = mdlStringList_size(source); index < size; index += r.columns)
    {
        MSWChar* member = nullptr;
        InfoField* fields = nullptr;
        if (mdlStringList_getMember(&member, &fields, source, index) != SUCCESS)
            continue;
        // The filter works on this copy, so what it changes reaches the new list and not the
        // source. Missing fields become 0.
        for (long i = 0; i < numInfo; ++i)
            info[i] = fields ? fields[i] : 0;
        std::wstring kept = member ? member : L"";
        if (filter)
        {
            qxTChar_fromwcs(text, kept.c_str(), QX_LISTBOX_MAXITEM);
            // Non-zero leaves the member out.
            if (filter(text, info, int(numInfo), index, userData) != 0)
                continue;
            // Converted back because the filter may have rewritten the text in place.
            kept.assign(QX_LISTBOX_MAXITEM * 2 + 1, L'\0');
            qxTChar_towcs(kept.data(), text, kept.size() - 1);
            kept.resize(wcslen(kept.c_str()));
        }
        long at = 0;
        // Insertion at -1 appends, and the index of the new member comes back for the call that
        // fills it.
        if (mdlStringList_insertMember(&at, copy, -1, 1) != SUCCESS ||
            mdlStringList_setMember(copy, at, kept.c_str(), numInfo ? info : nullptr) != SUCCESS)
        {
            // The caller gets a complete copy or none.
            mdlStringList_destroy(copy);
            return nullptr;
        }
    }
    return copy;
}

int qxListBox_copySelections(RawItemHdr* item, StringListP out)
{
    StringListP source = item ? mdlDialog_listBoxGetStrListP(item) : nullptr;
    if (!source || !out)
        return QX_ERROR;
    long size = mdlStringList_size(out);
    // The old contents go before anything is copied, so the target ends empty when nothing is
    // selected, and the status is then success.
    if (size > 0 && mdlStringList_deleteMember(out, 0, size) != SUCCESS)
        return QX_ERROR;
    Rows r = rowsOf(item);
    long numInfo = std::min(mdlStringList_numInfoFields(source), mdlStringList_numInfoFields(out));
    // Sized for the target, which may have more fields than the source: with 1 against 3, the last
    // two are written as 0 for each member.
    std::vector<InfoField> info(size_t(std::max(0L, mdlStringList_numInfoFields(out))), 0);
    int status = QX_SUCCESS, row = -1, col = 0;
    while (nextSelection(item, &row, &col))
    {
        MSWChar* member = nullptr;
        InfoField* fields = nullptr;
        status = mdlStringList_getMember(&member, &fields, source, long(row) * r.columns + col);
        // An unreadable member is passed over and the walk goes on; the status returned is that of
        // the last cell visited.
        if (status != SUCCESS)
            continue;
        for (long i = 0; i < numInfo; ++i)
            info[size_t(i)] = fields ? fields[i] : 0;
        long at = 0;
        status = mdlStringList_insertMember(&at, out, -1, 1);
        if (status == SUCCESS)
            status = mdlStringList_setMember(out, at, member, info.empty() ? nullptr : info.data());
    }
    return status;
}

/*---- selections as delimited lists ----*/

/* Appends one member to the fixed list, never past the array's size. */
static int appendMember(TChar* out, size_t size, const TChar* format, ...)
{
    va_list args;
    va_start(args, format);
    // The separator is two characters long, which qxListBox_getSelectionAsList counts on when it
    // works out the room.
    int status = qxStringFixed_listAppendSizedV(out, size, TEXT(", "), true, format, args);
    va_end(args);
    return status;
}

// The truncation function must match the width of TChar, so the choice is made when compiling.
static int cutAtLastComma(TChar* text, int maxLength)
{
#if QX_WIDE_TEXT
    return qxStringTruncate_atRightSeparator(text, L',', maxLength);
#else
    return qxStringTruncate_atRightSeparatorA(text, ',', maxLength);
#endif
}

// Serves string lists; over a list model each selected cell gives QX_ERROR and the text stays
// empty. It is also QX_ERROR when nothing is selected.
int qxListBox_getSelectionAsList(TChar* out, size_t size, RawItemHdr* item)
{
    if (!out || size == 0 || !item)
        return QX_ERROR;
    *out = 0;
    Rows r = rowsOf(item);
    int status = QX_ERROR, row = -1, col = 0;
    while (nextSelection(item, &row, &col))
    {
        MSWChar* member = nullptr;
        status = r.list ? mdlStringList_getMember(&member, nullptr, r.list, long(row) * r.columns + col) : QX_ERROR;
        if (status != SUCCESS)
            continue;
        TString text = fromWide(member);
        // With 10 characters written and a member of 5, the array must hold 10 + 2 + 5 + 1 = 18.
        // The first member that does not fit ends the walk, and the status is still that of
        // reading it, so a shortened list also returns success.
        size_t length = qxTChar_strlen(out);
        /* the separator, the member and the terminator must all fit */
        if (length + (length ? 2 : 0) + text.size() + 1 > size)
        {
            cutAtLastComma(out, int(length) - 1);
            break;
        }
        appendMember(out, size, TEXT(QX_FMT_T), text.c_str());
    }
    return status;
}

/* The text of a cell, display text for a list model; false when it cannot be read. */
static bool cellText(TString* text, const Rows& r, int row, int column)
{
    // Needed for string lists above all: a column past the end would otherwise be read as a cell
    // of the next row.
    if (column < 0 || column >= r.columns)
        return false;
    if (r.model)
    {
        ListCell* cell = modelCell(r.model, row, column);
        if (!cell)
            return false;
        *text = fromWide(mdlListCell_getDisplayText(cell));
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
    // A separator goes in front only when the list already holds text, so the first field gets
    // none.
    if (*out && **out && qxStringDynamic_add(out, separator) != QX_SUCCESS)
        return QX_ERROR;
    if (!*out && qxStringDynamic_add(out, TEXT("")) != QX_SUCCESS)
        return QX_ERROR;
    return qxStringToken_formatCSVExt(out, text.c_str(), separator, nullptr, quote, false);
}

// Builds a dynamic string that the caller frees. The offset is added to the column of each
// selected cell; for a list model -1 instead asks for all columns of each selected row.
int qxListBox_getSelectionAsListExt(TChar** out, RawItemHdr* item, int columnOffset, const TChar* separator,
                                    const TChar* quote, bool collapse)
{
    if (!out || !item)
        return QX_ERROR;
    *out = nullptr;
    if (!separator)
        separator = TEXT(",");
    Rows r = rowsOf(item);
    int status = QX_SUCCESS, cells = 0, rows = 0, lastRow = -1;
    int row = -1, col = 0;
    TString text;
    while (nextSelection(item, &row, &col))
    {
        ++cells;
        // Compares with the previous cell only, so it counts on the host reporting the cells of
        // one row together.
        bool newRow = row != lastRow;
        rows += newRow;
        lastRow = row;
        if (r.model && columnOffset == -1)
        {
            if (!newRow)   /* a row is written once, whichever of its cells are selected */
                continue;
            TString line;
            for (int c = 0; c < r.columns; ++c)
            {
                if (!cellText(&text, r, row, c))
                {
                    status = QX_ERROR;
                    break;
                }
                TChar* field = nullptr;
                // Each field is formatted into a string of its own and freed in the same pass,
                // before a failure can leave the loop.
                status = qxStringToken_formatCSVExt(&field, text.c_str(), separator, nullptr, quote, false);
                // Decided by the column number and not by the text so far, so an empty first
                // column still keeps its place.
                if (c > 0)
                    line += separator;
                if (field)
                    line += field;
                qxStringDynamic_free(&field);
                if (status != QX_SUCCESS)
                    break;
            }
            // A row with a failed cell is dropped whole, and the walk continues with the next one.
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
            // An unreadable cell is skipped, whereas a failed append below ends the walk.
            status = QX_ERROR;
            continue;
        }
        status = appendField(out, text, separator, quote);
        if (status != QX_SUCCESS)
            break;
    }
    /* every row, not every cell: a box selecting whole rows reports each of their cells */
    if (collapse && (cells == 0 || rows == r.count))
    {
        // The text built so far is replaced, and so is its status. With 4 rows of 3 columns all
        // selected, 12 cells but 4 rows are counted, which equals the row count and gives "<ALL>".
        // An empty box gives "<NONE>", since the test for no cells comes first.
        qxStringDynamic_free(out);
        status = qxStringDynamic_add(out, cells == 0 ? noneKeyword : allKeyword);
    }
    return status;
}

/* The first row from fromRow on whose cell in the column holds the text; -1 when none. */
static int findInColumn(const Rows& r, const TString& text, int column, int fromRow, bool numeric)
{
    if (r.model)
    {
        // The numeric option has an effect only here; the string list search below does not use
        // it.
        int row = qxListObject_searchForString(r.model, text.c_str(), fromRow, column, nullptr, numeric);
        return row >= 0 && row != MDLERR_NOTFOUND ? row : -1;
    }
    std::wstring key(text.size() + 1, L'\0');
    qxTChar_towcs(key.data(), text.c_str(), key.size() - 1);
    long found = 0;
    // The search starts at the first member of fromRow and yields a member index: 7 in a box of 3
    // columns is row 2.
    if (!r.list || mdlStringList_searchByColumn(&found, r.list, key.c_str(), nullptr, long(fromRow) * r.columns,
                                                nullptr, r.columns, column) != SUCCESS)
        return -1;
    return int(found / r.columns);
}

/* The items of a delimited list, whole. */
static std::vector<TString> splitList(const TChar* list, const TChar* leading, const TChar* trailing,
                                      const TChar* separators, const TChar* quotes)
{
    std::vector<TString> items;
    size_t length = qxTChar_strlen(list);
    // As long as the entire list, so that no single item can be cut.
    TString token(length + 1, TChar(0));
    for (const TChar* p = list; *p;)
    {
        int used = qxStringToken_getTTokenExtN(token.data(), p, leading, trailing, nullptr, separators, nullptr, quotes,
                                               int(length));
        // Without this an item that uses up no characters would keep the loop running forever.
        if (used <= 0)
            break;
        p += used;
        // Built from the terminated text, as the buffer itself keeps its full length and would not
        // compare equal to a cell.
        items.emplace_back(token.c_str());
    }
    return items;
}

/* The first row not yet taken whose cells from the first column on are the texts, whole;
   -1 when none. */
static int findRowByText(const Rows& r, const TString* texts, int first, int count, std::vector<bool>& taken)
{
    TString cell;
    for (int row = 0; row < r.count; ++row)
    {
        // With rows A, B, A the list "A,A" selects rows 0 and 2; without this mark both items
        // would find row 0.
        if (taken[size_t(row)])
            continue;
        int c = 0;
        // Cells must be equal in full, case included. A column outside the box cannot be read and
        // so matches nothing.
        while (c < count && cellText(&cell, r, row, first + c) && cell == texts[c])
            ++c;
        if (c == count)
        {
            taken[size_t(row)] = true;
            return row;
        }
    }
    return -1;
}

// The keywords are off here, so "<ALL>" is looked up like an ordinary cell text.
int qxListBox_setSelectionAsList(const TChar* list, RawItemHdr* item, int column, const TChar* separators)
{
    return qxListBox_setSelectionAsListExt(list, item, column, nullptr, nullptr, separators, nullptr, false);
}

// Apart from the keywords this only adds to the selection, so a caller who wants to replace it
// clears it first. Texts without a matching row are passed over; the status is that of the last
// selection made, or QX_ERROR when no row matched.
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
        // The second character is 'A' in one keyword and 'N' in the other, so this selects for the
        // first and deselects for the second.
        return mdlDialog_listBoxSelectCells(item, 0, r.count - 1, first, last, list[1] == TEXT('A'), true);
    }
    std::vector<TString> items = splitList(list, leading, trailing, separators, quotes);
    /* each item names one row, so repeated texts select as many rows as were stored */
    std::vector<bool> taken(size_t(r.count), false);
    int status = QX_ERROR;
    if (column < 0)
    {
        if (r.columns > QX_LISTBOX_MAXCOLS)
            return QX_ERROR;
        // The items are taken in groups of one row: with 3 columns and 7 items, groups start at 0
        // and 3 and the seventh item is ignored.
        for (size_t g = 0; g + r.columns <= items.size(); g += r.columns)
        {
            int row = findRowByText(r, &items[g], 0, r.columns, taken);
            if (row >= 0)
                status = mdlDialog_listBoxSelectCells(item, row, row, 0, r.columns - 1, true, true);
        }
        return status;
    }
    for (const TString& text : items)
    {
        // Only the cell in this column is selected, not its whole row.
        int row = findRowByText(r, &text, column, 1, taken);
        if (row >= 0)
            status = mdlDialog_listBoxSelectCells(item, row, row, column, column, true, true);
    }
    return status;
}

int qxListBox_setEnabledRowByList(RawItemHdr* item, const TChar* list, const TChar* separators, int column,
                                  bool enable)
{
    if (!item || !list)
        return QX_ERROR;
    Rows r = rowsOf(item);
    if ((!r.model && !r.list) || column < 0 || column >= r.columns)
        return QX_ERROR;
    int status = QX_ERROR;
    for (const TString& text : splitList(list, nullptr, nullptr, separators, nullptr))
    {
        // Each search starts at row 0 again, so a repeated text finds the same row, unlike the
        // selection above. The match is made in one column but the whole row is enabled or
        // disabled.
        int row = findInColumn(r, text, column, 0, true);
        if (row >= 0)
            status = mdlDialog_listBoxEnableCells(item, row, row, 0, r.columns - 1, enable, false);
    }
    return status;
}

/*---- list-box text files ----*/

int qxListBox_exportListModelToTextFile(QXTextFile* file, RawItemHdr* item, const TChar* separator, int widths[])
{
    ListModel* model = item ? mdlDialog_listBoxGetListModelP(item) : nullptr;
    if (!file || !model)
        return QX_ERROR;
    return qxListModel_exportToTextFileExt(file, model, separator, widths, textFileComment, textFileQuote);
}

int qxListBox_exportStringListToTextFile(QXTextFile* file, RawItemHdr* item, const TChar* separator, int widths[])
{
    StringListP list = item ? mdlDialog_listBoxGetStrListP(item) : nullptr;
    if (!file || !list)
        return QX_ERROR;
    // A string list does not know its columns, so their number has to come from the box.
    return qxStringList_exportToTextFileExt(file, list, rowsOf(item).columns, separator, widths, textFileComment,
                                            textFileQuote);
}

int qxListBox_importFromTextFile(QXTextFile* file, RawItemHdr* item, const TChar* separator, int widths[],
                                 bool displayText)
{
    if (!file || !item)
        return QX_ERROR;
    Rows r = rowsOf(item);
    int status;
    // The display text option reaches only the list model; a string list has a single text per
    // member.
    if (r.model)
        status = qxListModel_importFromTextFile(file, r.model, r.columns, separator, textFileComment, widths,
                                                textFileQuote, true, displayText);
    else if (r.list)
        status = qxStringList_importFromTextFile(file, r.list, r.columns, separator, textFileComment, widths,
                                                 textFileQuote, true);
    else
        return QX_ERROR;
    // Done even after a failed import, since rows may have been added before it failed. The host
    // learns of the new row count before the box is scrolled to the top.
    mdlDialog_listBoxNRowsChangedRedraw(item, false);
    mdlDialog_listBoxSetTopRow(item, 0);
    return status;
}
