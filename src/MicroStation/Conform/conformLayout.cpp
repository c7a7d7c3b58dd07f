/* Layout of the Conform dialog and of its Differences window. */
#include <algorithm>
#include "conformDialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"

namespace conformlayout {

// Dialog units, as are the coordinates in the functions below once the resize has converted its
// pixels.
constexpr double kRowHeight = 13.8;   /* a list or text row, in dialog units */
constexpr int    kScoreWidth = 54;
constexpr int    kButtonInset = 84;

const Int32 kButtons[] = {CONFORMDIALOG_ITEM_Start,  CONFORMDIALOG_ITEM_Ignore, CONFORMDIALOG_ITEM_Change,
                          CONFORMDIALOG_ITEM_ChangeAll, CONFORMDIALOG_ITEM_Suggest, CONFORMDIALOG_ITEM_Match,
                          CONFORMDIALOG_ITEM_Next,   CONFORMDIALOG_ITEM_Delete, CONFORMDIALOG_ITEM_Certify,
                          CONFORMDIALOG_ITEM_Hide,   CONFORMDIALOG_ITEM_Zoom};

// Whole rows only: a space of 100 gives 7, since 100 / 13.8 is 7.2. A space that has gone negative
// in a small window gives 0.
int rowsIn(int space)
{
    return std::max(0, int(space / kRowHeight));
}

DialogItem* item(MSDialog* db, UInt32 type, Int32 id)
{
    return mdlDialog_itemGetByTypeAndId(db, type, id, 0);
}

// A null item is ignored, so callers can pass a lookup result untested. Negative sizes become 0
// before they are narrowed to 16 bits; x and y are taken as they come.
void place(MSDialog* db, DialogItem* it, int x, int y, int width, int height)
{
    if (!it)
        return;
    Sextent e{Int16(x), Int16(y), Int16(std::max(width, 0)), Int16(std::max(height, 0))};
    mdlDialog_itemSetExtent(db, it->itemIndex, &e, false);
}

void move(MSDialog* db, DialogItem* it, int x, int y)
{
    if (it)
        place(db, it, x, y, it->extent.width, it->extent.height);
}

/* the two halves of a preview area: outer and inner frames, preview, settings text */
struct Halves
{
    // Dialog units relative to the page or dialog that holds the items, except textRows, which is
    // a count. Both callers keep previewHeight 6 below innerHeight, which leaves 3 units above and
    // below the preview inside its frame.
    int top, halfWidth, height, innerHeight, previewHeight, textY, textRows;
};

void placeHalves(MSDialog* db, DialogItem* page, const Halves& h)
{
    // Each page and the Differences window use the same item ids, so a page's items must be looked
    // up through the page; null means the dialog's own items.
    auto on = [&](UInt32 type, Int32 id) {
        return page ? mdlDialog_tabPageItemGetByTypeAndId(page, type, id) : item(db, type, id);
    };
    // At a width of 342 both callers compute a halfWidth of 153: the left half spans 6 to 159, the
    // right one 177 to 330.
    const int lefts[2] = {6, h.halfWidth + 24};
    const Int32 outer[2] = {CONFORMDIALOG_ITEM_FrameOuterL, CONFORMDIALOG_ITEM_FrameOuterR};
    const Int32 inner[2] = {CONFORMDIALOG_ITEM_FrameInnerL, CONFORMDIALOG_ITEM_FrameInnerR};
    const Int32 preview[2] = {CONFORMDIALOG_ITEM_PreviewElement, CONFORMDIALOG_ITEM_PreviewChange};
    const Int32 text[2] = {CONFORMDIALOG_ITEM_ElementText, CONFORMDIALOG_ITEM_CandidateText};
    for (int i = 0; i < 2; ++i)
    {
        const int x = lefts[i];
        place(db, on(RTYPE_GroupBox, outer[i]), x, h.top, h.halfWidth, h.height);
        place(db, on(RTYPE_GroupBox, inner[i]), x + 6, h.top + 12, h.halfWidth - 24, h.innerHeight);
        place(db, on(RTYPE_Generic, preview[i]), x + 7, h.top + 15, h.halfWidth - 26, h.previewHeight);
        DialogItem* t = on(RTYPE_MLText, text[i]);
        place(db, t, x + 6, h.textY, h.halfWidth - 24, t ? t->extent.height : 0);
        // With no rows the text is collapsed to height 0 instead of being given a row count of 0.
        if (t && h.textRows > 0)
            mdlDialog_mlTextSetInfo(db, t->itemIndex, h.textRows);
        else if (t)
            place(db, t, x + 6, h.textY, h.halfWidth - 24, 0);
    }
}

/* the preview page list below the sash and the pages' items */
void placePages(MSDialog* db, int width, int height, int sashTop)
{
    DialogItem* list = item(db, RTYPE_TabPageList, CONFORMDIALOG_ITEM_PageList);
    if (!list)
        return;
    // The list starts 9 below the sash and ends 63 above the dialog's bottom edge, which leaves
    // the strip where the resize puts the difference text.
    const int listHeight = height - sashTop - 72;
    place(db, list, 6, sashTop + 9, width - 12, listHeight);
    const int pageHeight = listHeight - 20;
    const int m = pageHeight - 48;
    const int halfWidth = (width - 24) / 2 - 6;
    for (Int32 id : {CONFORMDIALOG_PAGE_First, CONFORMDIALOG_PAGE_Second, CONFORMDIALOG_PAGE_Third})
    {
        DialogItem* page = item(db, RTYPE_TabPage, id);
        place(db, page, 0, 20, width - 12, pageHeight);
        // Shares m between preview and settings text: none for text on the first page, nearly all
        // on the second, half on the third. With m at 164 the rooms are 0, 152 and 70, the
        // previews 140, 12 and 70, and the text rows 0, 11 and 5.
        const int room = id == CONFORMDIALOG_PAGE_First ? 0 : id == CONFORMDIALOG_PAGE_Second ? m - 12 : m / 2 - 12;
        const int previewHeight = std::max(m - room - 24, 12);
        Halves h{};
        h.top = 30;
        h.halfWidth = halfWidth;
        h.height = pageHeight - 14;
        h.innerHeight = previewHeight + 6;
        h.previewHeight = previewHeight;
        h.textY = h.top + 12 + h.innerHeight + 4;
        h.textRows = rowsIn(room);
        placeHalves(db, page, h);
    }
}

/* the scale combo, the list popups, the filter and its clear icon under the list */
void placeListRow(MSDialog* db, int listWidth, int y)
{
    DialogItem* combo = item(db, RTYPE_ComboBox, CONFORMDIALOG_ITEM_ScaleCombo);
    // Three layouts by list width. first and second are the x of the two popups; filterLess is the
    // part of the list width the filter does not get. At 246 the popups stand at 90 and 138, the
    // filter starts at 180 with a width of 54, and the clear icon follows at 234.
    int         first = 12, second = 60, filterLess = 120;
    if (listWidth > 269)
        first = 156, second = 204, filterLess = 258;
    else if (listWidth > 221)
        first = 90, second = 138, filterLess = 192;
    if (combo)
    {
        const bool shown = listWidth > 221;
        shown ? mdlDialog_itemShow(db, combo->itemIndex, false) : mdlDialog_itemHide(db, combo->itemIndex, false);
        mdlDialog_itemSetLabel(db, combo->itemIndex, listWidth > 269 ? L"Current Scale:" : L"");
        move(db, combo, listWidth > 269 ? 78 : 12, y);
    }
    move(db, item(db, RTYPE_OptionButton, CONFORMDIALOG_ITEM_ListOptions), first, y);
    move(db, item(db, RTYPE_OptionButton, CONFORMDIALOG_ITEM_ListShow), second, y);
    DialogItem* filter = item(db, RTYPE_Text, CONFORMDIALOG_ITEM_Filter);
    const int   filterX = second + 42, filterWidth = listWidth - filterLess;
    if (filter)
        place(db, filter, filterX, y, filterWidth, filter->extent.height);
    move(db, item(db, RTYPE_IconCmd, CONFORMDIALOG_ITEM_FilterClear), filterX + filterWidth, y);
}

} // namespace conformlayout

// Works from top to bottom, each step needing the one before: the sash bounds the list, the list's
// bottom sets the row under it, and that row sets the message. width and height arrive in pixels
// and are converted once.
void conformDialog_resize(MSDialog* db, int width, int height)
{
    using namespace conformlayout;
    if (!db)
        return;
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    const bool preview = conform.display.iDisplayPreview;
    width = std::max(width, 258);
    height = std::max(height, preview ? 444 : 324);
    const int w = mdlDialog_toDCoord(db, width), h = mdlDialog_toDCoord(db, height);

    DialogItem* sash = item(db, RTYPE_Generic, CONFORMDIALOG_ITEM_Sash);
    int         sashTop = sash ? sash->extent.y : conform.iSashMinHeight;
    // iSashMaxHeight counts up from the bottom edge, iSashMinHeight down from the top. With limits
    // of 300 and 200 and h at 444, the sash is first pulled up to 144 and then put at 200.
    if (preview)
    {
        // the top limit wins when the window is too low for both
        sashTop = std::max(std::min(sashTop, h - conform.iSashMaxHeight), conform.iSashMinHeight);
        place(db, sash, 6, sashTop, w - 12, sash ? sash->extent.height : 0);
    }

    // the list's own selection messages while it is re-laid are not a new choice
    gSettings.conformRun.bLayoutInProgress = true;
    const int   listWidth = w - 96;
    DialogItem* list = item(db, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches);
    int         listBottom = 16;
    if (list)
    {
        // The amounts subtracted stay free for the other items. Without a preview an h of 384
        // leaves 126, which is 9 rows.
        const int rows = rowsIn(preview ? sashTop - 174 : h - 258);
        place(db, list, list->extent.x, list->extent.y, listWidth, list->extent.height);
        mdlDialog_listBoxSetRowsShown(list->rawItemP, rows);
        mdlDialog_listBoxSetColumnWidth(list->rawItemP, 0, listWidth - kScoreWidth);
        mdlDialog_listBoxSetColumnWidth(list->rawItemP, 1, kScoreWidth);
        // Read back after the row count is set, so the items below follow the height the list has
        // by then.
        listBottom = list->extent.y + list->extent.height;
    }
    gSettings.conformRun.bLayoutInProgress = false;

    const int rowY = listBottom + 4;
    placeListRow(db, listWidth, rowY);
    DialogItem* message = item(db, RTYPE_MLText, CONFORMDIALOG_ITEM_Message);
    if (message)
        place(db, message, message->extent.x, rowY + 18, w - 96, message->extent.height);
    if (DialogItem* summary = item(db, RTYPE_MLText, CONFORMDIALOG_ITEM_Difference); summary && !preview)
    {
        mdlDialog_mlTextSetInfo(db, summary->itemIndex, 4);
        place(db, summary, 6, h - 66, w - 12, summary->extent.height);
        mdlDialog_mlTextScrollToRow(db, summary->itemIndex, 0);
    }
    for (Int32 id : kButtons)
        if (DialogItem* button = item(db, RTYPE_PushButton, id))
            move(db, button, w - kButtonInset, button->extent.y);

    DialogItem* pages = item(db, RTYPE_TabPageList, CONFORMDIALOG_ITEM_PageList);
    if (preview)
    {
        placePages(db, w, h, sashTop);
        if (pages)
            mdlDialog_itemShow(db, pages->itemIndex, false);
    }
    else if (pages)
        mdlDialog_itemHide(db, pages->itemIndex, false);
    if (DialogItem* diff = item(db, RTYPE_MLText, CONFORMDIALOG_ITEM_DiffText))
    {
        const int y = pages ? pages->extent.y + pages->extent.height : h - 36;
        place(db, diff, 12, y, w - 24, 30);
    }
}

// A stored size below the minimum is replaced by a default, not raised to the minimum: a width of
// 200 opens at 342, while 300 is kept.
void conformDialog_initSize(MSDialog* db)
{
    if (!db)
        return;
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    const bool preview = conform.display.iDisplayPreview;
    int        w = mdlDialog_toDCoord(db, conform.iLastWinWidth), h = mdlDialog_toDCoord(db, conform.iLastWinHeight);
    if (w < 258)
        w = 342;
    if (h < (preview ? 444 : 324))
        h = preview ? 504 : 384;
    BSIRect extent{};
    mdlWindow_extentGet(&extent, db);
    // The corner pixel belongs to the window, so a width of 400 pixels ends at origin + 399.
    extent.corner.x = extent.origin.x + mdlDialog_toPixels(db, w) - 1;
    extent.corner.y = extent.origin.y + mdlDialog_toPixels(db, h) - 1;
    mdlWindow_extentSet(db, &extent);
    conformDialog_resize(db, mdlDialog_toPixels(db, w), mdlDialog_toPixels(db, h));
}

void conformDiffsHooks_resize(MSDialog* db, int width, int height)
{
    using namespace conformlayout;
    if (!db)
        return;
    const int w = mdlDialog_toDCoord(db, width), h = mdlDialog_toDCoord(db, height);
    Halves    halves{};
    halves.top = 6;
    halves.halfWidth = (w - 24) / 2 - 6;
    // With h at 400 the outer frames run from 6 to 328, the inner ones end at 196 and the settings
    // texts start at 220, 108 above the outer frame's end.
    halves.height = h - 78;
    halves.innerHeight = h - 222;
    halves.previewHeight = halves.innerHeight - 6;
    halves.textY = halves.top + halves.height - 108;
    DialogItem* text = item(db, RTYPE_MLText, CONFORMDIALOG_ITEM_ElementText);
    // The left text's present height gives the row count for both halves. If that item is missing
    // the count is 0, which collapses the right text as well.
    halves.textRows = text ? text->extent.height / HOST_DIALOG_FONT_HEIGHT : 0;
    placeHalves(db, nullptr, halves);
    place(db, item(db, RTYPE_MLText, CONFORMDIALOG_ITEM_DiffText), 12, halves.top + halves.height + 36, w - 24, 54);
}
