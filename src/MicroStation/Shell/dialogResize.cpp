/* Fitting a list box and its columns to a new dialog size. */
#include <algorithm>
#include <numeric>
#include <vector>
#include "dialog.h"
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "qxTypes.h"

/* the margins of the list and of its columns, and the row height to font height */
static const int    kListMargin = 12;
static const int    kColumnsMargin = 24;
static const int    kCellMargin = 12;
// A font 16 pixels high gives rows of 18.72 pixels.
static const double kRowToFont = 1.17;

// A list box keeps its cells either in a list model or in a string list, and the model is asked
// first. A missing row, cell or member gives null, which dialogResize_textWidth counts as width 0.
static const MSWChar* dialogResize_cellText(RawItemHdr* listBox, int row, int column)
{
    if (ListModel* model = mdlDialog_listBoxGetListModelP(listBox))
    {
        ListRow*  r = mdlListModel_getRowAtIndex(model, row);
        ListCell* c = r ? mdlListRow_getCellAtIndex(r, column) : nullptr;
        return c ? mdlListCell_getDisplayText(c) : nullptr;
    }
    if (StringList* list = mdlDialog_listBoxGetStrListP(listBox))
    {
        MSWChar* text = nullptr;
        long     columns = mdlDialog_listBoxGetNumColumns(listBox);
        // The string list is flat, row after row: with 3 columns, row 2 and column 1 are member 7.
        if (mdlStringList_getMember(&text, nullptr, list, long(row) * columns + column) == SUCCESS)
            return text;
    }
    return nullptr;
}

static int dialogResize_textWidth(MSDialog* db, const MSWChar* text)
{
    return text ? mdlDialog_toDCoord(db, mdlDialog_fontStringWidth(db, text)) : 0;
}

/* What each column wants: the average width of its shown cells with their margin, at
   least its heading. */
static std::vector<int> dialogResize_wantedWidths(MSDialog* db, RawItemHdr* listBox, int columns)
{
    // These start values describe an empty range, so if none is filled in, the row loop does not
    // run and the average below avoids dividing by zero.
    int top = 0, bottom = -1;
    mdlDialog_listBoxGetDisplayRange(&top, &bottom, nullptr, nullptr, listBox);
    std::vector<int> wanted(size_t(columns), 0);
    for (int c = 0; c < columns; ++c)
    {
        long sum = 0;
        for (int r = top; r <= bottom; ++r)
            sum += dialogResize_textWidth(db, dialogResize_cellText(listBox, r, c)) + kCellMargin;
        // Texts of 40, 60 and 110 become 52, 72 and 122 with their margins and average 82; a
        // heading of 90 would then win.
        int average = bottom >= top ? int(sum / (bottom - top + 1)) : 0;
        wanted[size_t(c)] = std::max(average, dialogResize_textWidth(db, mdlDialog_listBoxGetColumnTitle(listBox, c)));
    }
    return wanted;
}

/* Columns that want less than their equal share give the difference to those that want
   more, equally and never beyond what each wants; the rest is spread over all. */
static void dialogResize_shareWidths(std::vector<int>& widths, const std::vector<int>& wanted, int total)
{
    // The widths must come in equal and with at least one column, since the first stands for
    // everyone's share.
    const int share = widths[0];
    const long wantedSum = std::accumulate(wanted.begin(), wanted.end(), 0L);
    if (std::none_of(wanted.begin(), wanted.end(), [share](int w) { return w > share; }) && wantedSum <= total)
        return;
    int pool = 0;
    for (size_t i = 0; i < widths.size(); ++i)
        if (wanted[i] < share)
        {
            // With total 300 and wishes of 40, 90 and 200, the share is 100, the pool becomes 60 +
            // 10 = 70, and the third column ends at 170.
            pool += share - wanted[i];
            widths[i] = wanted[i];
        }
    // Each round gives every receiver at least one unit, so the pool shrinks and the loop ends.
    // Several rounds are needed because a column that reaches its wish leaves part of its portion
    // for the others.
    for (;;)
    {
        std::vector<size_t> receivers;
        for (size_t i = 0; i < widths.size(); ++i)
            if (widths[i] < wanted[i])
                receivers.push_back(i);
        int each = receivers.empty() ? 0 : pool / int(receivers.size());
        if (each == 0)
            break;
        for (size_t i : receivers)
        {
            int given = std::min(each, wanted[i] - widths[i]);
            widths[i] += given;
            pool -= given;
        }
    }
    // Wishes of 40, 60 and 120 in 300 leave 80, so each column gains 26 and 2 units stay unused.
    // The remainder of the first equal split also lands here.
    int rest = total - std::accumulate(widths.begin(), widths.end(), 0);
    if (rest > 0)
        for (int& w : widths)
            w += rest / int(widths.size());
}

int dialog_resizeListBox(MSDialog* db, RawItemHdr* listBox, int width, int height)
{
    if (!db)
        return QX_ERROR;
    if (!listBox)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DIALOG_DEFAULT_LISTBOX, 0);
        listBox = item ? item->rawItemP : nullptr;
    }
    if (!listBox || !listBox->itemP)
        return QX_ERROR;
    DialogItem* item = listBox->itemP;
    Sextent extent = item->extent;
    const int listWidth = std::max(1, width - extent.x - kListMargin);
    extent.width = Int16(listWidth);
    mdlDialog_itemSetExtent(db, item->itemIndex, &extent, false);
    const double rowHeight = kRowToFont * mdlDialog_toPixels(db, mdlDialog_fontGetHeight(db));
    // The cast drops a row that would show only in part: 370 pixels at 18.72 a row give 19. The
    // next line keeps at least one row in a dialog too low for any.
    const int rows = int((height - mdlDialog_toPixels(db, extent.y)) / rowHeight);
    mdlDialog_listBoxSetRowsShown(listBox, std::max(1, rows));
    const int columns = mdlDialog_listBoxGetNumColumns(listBox);
    // A list without columns is already done, and leaving here keeps the division by columns below
    // from a zero.
    if (columns < 1)
        return QX_SUCCESS;
    const int total = std::max(0, listWidth - kColumnsMargin);
    std::vector<int> widths(size_t(columns), total / columns);
    if (columns >= 2)
        dialogResize_shareWidths(widths, dialogResize_wantedWidths(db, listBox, columns), total);
    for (int c = 0; c < columns; ++c)
        mdlDialog_listBoxSetColumnWidth(listBox, c, widths[size_t(c)]);
    return QX_SUCCESS;
}
