/* The cell selector (dialog 100): opening it for a feature, its layout, the grid of
   previews, its hooks and key-ins. */
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include "cellSettingsDialog.h"
#include "dialogResources.h"
#include "draftChooseCell.h"
#include "errorMsg.h"
#include "featureForest.h"
#include "featureKeyinPlace.h"
#include "mainSettings.h"
#include "mdlColor.h"
#include "mdlDialogScroll.h"
#include "mdlHeap.h"
#include "mdlInput.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "mdlResource.h"
#include "mdlSystem.h"
#include "qxCell.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxElmGeometry.h"
#include "qxFile.h"
#include "qxFeature.h"
#include "qxTChar.h"
#include "toolsServices.h"

/* ---- resources ---- */

#define DCC "gSettings.dialog.draft.chooseCell."
// Builds an item with a placeholder extent of 60 by 12 at the origin, because
// draftChooseCellHooks_resize sets the real positions. Items that need a radio value or a list of
// choices can't use it and are written out in full.
#define DCC_ITEM(type, id, label, access, hook) {(type), (id), {0, 0, 60, 12}, (label), (access), (hook), 0, 0, nullptr, 0}

// The null ends the list. The order must match kSizes in draftChooseCellHooks_comboBox, which
// turns the chosen index back into pixels: index 2 is "64" here and 64 there.
static const MSWChar* const kChooseCellSizes[] = {L"32", L"48", L"64", L"96", L"128", nullptr};

// An access string ties an item to a field of the settings record, so mdlDialog_itemsSynch can
// refresh it; items with nullptr there are served by their hooks. The List and Grid buttons share
// iCellSelectorMode and differ in their value, 0 and 1. The two Match toggles have no access
// string because each stands for one bit of iActiveFilter.
static const DialogItemRsc chooseCellSelectorItems[] = {
    DCC_ITEM(RTYPE_ComboBox, DRAFTCHOOSECELL_ITEM_Library, L"Cell Library:", DCC "cCellLibraryA",
             DRAFTCHOOSECELL_HOOK_ComboBox),
    DCC_ITEM(RTYPE_PushButton, DRAFTCHOOSECELL_ITEM_Browse, L"Browse...", nullptr, DRAFTCHOOSECELL_HOOK_ComboBox),
    DCC_ITEM(RTYPE_PushButton, DRAFTCHOOSECELL_ITEM_ClearCacheBtn, L"Clear Cache", nullptr,
             DRAFTCHOOSECELL_HOOK_ComboBox),
    DCC_ITEM(RTYPE_PushButton, DRAFTCHOOSECELL_ITEM_LibraryPopup, L"...", nullptr, DRAFTCHOOSECELL_HOOK_ComboBox),
    DCC_ITEM(RTYPE_Text, DRAFTCHOOSECELL_ITEM_FilterText, L"Filter:", DCC "cFilterStringA",
             DRAFTCHOOSECELL_HOOK_ComboBox),
    DCC_ITEM(RTYPE_ComboBox, DRAFTCHOOSECELL_ITEM_FilterHistory, nullptr, nullptr, DRAFTCHOOSECELL_HOOK_ComboBox),
    DCC_ITEM(RTYPE_PushButton, DRAFTCHOOSECELL_ITEM_ClearFilter, nullptr, nullptr, DRAFTCHOOSECELL_HOOK_Icon),
    DCC_ITEM(RTYPE_PushButton, DRAFTCHOOSECELL_ITEM_FilterPopup, L"...", nullptr, DRAFTCHOOSECELL_HOOK_ComboBox),
    DCC_ITEM(RTYPE_ToggleButton, DRAFTCHOOSECELL_ITEM_ApplyScale, L"Apply Drawing Scale", DCC "iApplyDrawingScale",
             DRAFTCHOOSECELL_HOOK_ComboBox),
    DCC_ITEM(RTYPE_ToggleButton, DRAFTCHOOSECELL_ITEM_PlaceOption, L"True Scale", DCC "iTrueScale",
             DRAFTCHOOSECELL_HOOK_ComboBox),
    DCC_ITEM(RTYPE_ListBox, DRAFTCHOOSECELL_ITEM_List, nullptr, nullptr, DRAFTCHOOSECELL_HOOK_ComboBox),
    DCC_ITEM(RTYPE_Generic, DRAFTCHOOSECELL_ITEM_Sash, nullptr, nullptr, DRAFTCHOOSECELL_HOOK_Sash),
    DCC_ITEM(RTYPE_GroupBox, DRAFTCHOOSECELL_ITEM_PreviewFrame, L"Preview", nullptr, 0),
    DCC_ITEM(RTYPE_Generic, DRAFTCHOOSECELL_ITEM_Preview, nullptr, nullptr, DRAFTCHOOSECELL_HOOK_Generic),
    DCC_ITEM(RTYPE_Text, DRAFTCHOOSECELL_ITEM_Description, nullptr, DCC "cCellDescrA", 0),
    DCC_ITEM(RTYPE_Text, DRAFTCHOOSECELL_ITEM_MoreText, nullptr, DCC "cCellNameA", 0),
    DCC_ITEM(RTYPE_Text, DRAFTCHOOSECELL_ITEM_CellSize, L"Cell Size:", DCC "iUserCellSize",
             DRAFTCHOOSECELL_HOOK_ComboBox),
    {RTYPE_OptionButton, DRAFTCHOOSECELL_ITEM_CellSizeChoice, {0, 0, 60, 12}, L"Size:", nullptr,
     DRAFTCHOOSECELL_HOOK_ComboBox, 0, 0, kChooseCellSizes, 0},
    {RTYPE_RadioButton, DRAFTCHOOSECELL_ITEM_ModeList, {0, 0, 60, 12}, L"List", DCC "iCellSelectorMode",
     DRAFTCHOOSECELL_HOOK_ComboBox, 0, 0, nullptr, 0},
    {RTYPE_RadioButton, DRAFTCHOOSECELL_ITEM_ModeGrid, {0, 0, 60, 12}, L"Grid", DCC "iCellSelectorMode",
     DRAFTCHOOSECELL_HOOK_ComboBox, 0, 1, nullptr, 0},
    DCC_ITEM(RTYPE_ToggleButton, DRAFTCHOOSECELL_ITEM_ShowFilter, L"Show Filter", DCC "iShowFilter",
             DRAFTCHOOSECELL_HOOK_ComboBox),
    DCC_ITEM(RTYPE_ToggleButton, DRAFTCHOOSECELL_ITEM_ShowLibrary, L"Show Cell Library", DCC "iShowCellLib",
             DRAFTCHOOSECELL_HOOK_ComboBox),
    DCC_ITEM(RTYPE_ToggleButton, DRAFTCHOOSECELL_ITEM_MatchNames, L"Match Names", nullptr,
             DRAFTCHOOSECELL_HOOK_ComboBox),
    DCC_ITEM(RTYPE_ToggleButton, DRAFTCHOOSECELL_ITEM_MatchDescr, L"Match Descriptions", nullptr,
             DRAFTCHOOSECELL_HOOK_ComboBox),
};

// The 420 by 240 size is in dialog units and is repeated in the INIT case of
// draftChooseCellHooks_dialog, which uses it when no earlier window size is stored. The item count
// follows from the array, so items can be added without touching this.
static const DialogBoxRsc chooseCellSelectorDialog = {
    DRAFTCHOOSECELL_DIALOG_ID, L"Quillmarsh Cell Selector", DRAFTCHOOSECELL_HOOK_Dialog, 0, {0, 0, 420, 240},
    chooseCellSelectorItems,   int(sizeof chooseCellSelectorItems / sizeof chooseCellSelectorItems[0])};

/* the hidden window previews are drawn in: 128 pixels each way */
static const DialogBoxRsc chooseCellRenderDialog = {DRAFTCHOOSECELL_DIALOG_Render, L"Cell Render", 0, 0,
                                                    {0, 0, 64, 64}, nullptr, 0};

// Template for one grid cell. draftChooseCell_drawMultipleCells loads another copy whenever it
// runs out of items, so many items in the window can share this id, and the 32 by 32 extent is
// replaced at once.
static const DialogItemRsc chooseCellGridItem[] = {
    {RTYPE_Generic, DRAFTCHOOSECELL_ITEM_GridCell, {0, 0, 32, 32}, nullptr, nullptr, DRAFTCHOOSECELL_HOOK_Generic, 0,
     0, nullptr, 0}};
// Kept out of the dialog's own item list and loaded the first time the grid has more rows than
// fit. Code that looks up the scroll bar must therefore accept that it does not exist yet.
static const DialogItemRsc chooseCellScrollItem[] = {
    {RTYPE_ScrollBar, DRAFTCHOOSECELL_ITEM_ScrollBar, {0, 0, 12, 60}, nullptr, nullptr, DRAFTCHOOSECELL_HOOK_Generic,
     0, 0, nullptr, 0}};
static const DialogItemListRsc chooseCellGridList = {chooseCellGridItem, 1};
static const DialogItemListRsc chooseCellScrollList = {chooseCellScrollItem, 1};

// The entries carry command numbers, so a choice runs through the same commands as the buttons and
// toggles do. Showing and hiding are separate commands, not one toggle, which makes repeating one
// harmless to the flag.
static const MenuItemRsc chooseCellPopupItems[] = {
    {1, L"Show Cell Library", DRAFTCHOOSECELL_CMD_ShowLibrary},
    {2, L"Hide Cell Library", DRAFTCHOOSECELL_CMD_HideLibrary},
    {3, L"Show Filter", DRAFTCHOOSECELL_CMD_ShowFilter},
    {4, L"Hide Filter", DRAFTCHOOSECELL_CMD_HideFilter},
    {5, L"Clear Cache", DRAFTCHOOSECELL_CMD_ClearCache},
};
static const PulldownMenuRsc chooseCellPopup = {DRAFTCHOOSECELL_POPUP_Menu, L"", chooseCellPopupItems,
                                                int(sizeof chooseCellPopupItems / sizeof chooseCellPopupItems[0])};

// Table through which the dialogs, loadable item lists and menu are found by type and id. A new
// resource has to be entered here as well as defined above; the count below follows by itself.
const MdlResourceEntry draftChooseCell_resources[] = {
    {RTYPE_DialogBox, DRAFTCHOOSECELL_DIALOG_ID, &chooseCellSelectorDialog, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, DRAFTCHOOSECELL_DIALOG_Render, &chooseCellRenderDialog, sizeof(DialogBoxRsc)},
    {RTYPE_DItemList, DRAFTCHOOSECELL_ITEMLIST_Grid, &chooseCellGridList, sizeof(DialogItemListRsc)},
    {RTYPE_DItemList, DRAFTCHOOSECELL_ITEMLIST_ScrollBar, &chooseCellScrollList, sizeof(DialogItemListRsc)},
    {RTYPE_PopupMenu, DRAFTCHOOSECELL_POPUP_Menu, &chooseCellPopup, sizeof(PulldownMenuRsc)},
};
const int draftChooseCell_resourceCount = int(sizeof draftChooseCell_resources / sizeof draftChooseCell_resources[0]);

/* ---- helpers ---- */

namespace {

/* the rows hidden while the window is too small for them */
bool s_rowsHiddenBySize;
/* grid drawing is not re-entered (drawing an item can call back into it) */
bool s_gridRunning;
/* the grid item of the cell last clicked, -1 none */
int s_lastGridItem = -1;

// Returns a reference to the live settings, so an assignment through it is seen at once by the
// other hooks and by items that are synchronised afterwards.
DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& ccRecord() { return gSettings.dialog.draft.chooseCell; }

template <size_t N>
std::wstring ccWide(const char (&field)[N])
{
    // One unit larger than the field and zeroed, so a field filled to its last byte still has room
    // for a terminator.
    WChar out[N + 1] = {};
    qxData_wideFromCp1252Field(out, N + 1, field, N);
    return out;
}

template <size_t N>
void ccSet(char (&field)[N], const std::wstring& text)
{
    // Keeps at most N - 1 characters, leaving the last byte for the terminator: a field of 8 bytes
    // takes 7 characters. Longer text is cut without notice, so callers for whom a cut value would
    // be wrong must check the length first.
    qxData_wideToCp1252Field(field, N, text.substr(0, N - 1).c_str());
}

/* The active library's path into active. False when none is attached, or, said in a
   warning, when its path is longer than the dialog's record holds: a cut path would name
   another library. */
bool ccActiveLibrary(WChar (&active)[QXCELL_PATH_SIZE])
{
    // Success with an empty path still counts as no library.
    if (qxCell_getActiveLibrary(active) == QX_SUCCESS)
        return active[0] != 0;
    // The first call fails both when nothing is attached and when the path does not fit. Asking
    // again with the larger buffer tells the two apart: success here means that a library is
    // attached and its path is too long, which is the case that gets the warning.
    WChar whole[MAXFILELENGTH] = L"";
    if (qxCell_getActiveLibraryN(whole, MAXFILELENGTH) == QX_SUCCESS)
        qxDialog_openMessageBoxV(MSGBOX_OK_97, MSGBOX_ICON_WARNING,
                                 L"The path of the active cell library is longer than %d characters:\n '%ls'\n\n"
                                 L"Please choose a cell library on a shorter path.",
                                 QXCELL_PATH_SIZE - 1, whole);
    return false;
}

std::basic_string<TChar> ccToT(const std::wstring& w)
{
    // Allows four units for each wide character plus a terminator, so 10 characters get 41. The
    // vector starts zeroed and the conversion is told one less than its size, which keeps the last
    // unit as the end mark.
    std::vector<TChar> out(4 * w.size() + 1);
    qxTChar_fromwcs(out.data(), w.c_str(), out.size() - 1);
    return out.data();
}

std::wstring ccLower(std::wstring s)
{
    // Folds one character at a time with the C locale's rules. It serves comparisons of cell names
    // and library paths; the folded text is not stored or shown.
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(c));
    return s;
}

DialogItem* ccItem(MSDialog* db, UInt32 type, Int32 id)
{
    // Accepts a null dialog and then returns null, so callers can chain it after a failed lookup.
    // The search starts at index 0.
    return db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr;
}

/* every item of the id, whatever its type */
DialogItem* ccAnyItem(MSDialog* db, Int32 id)
{
    // Stops at the first match in index order. Where several items share an id, as the grid cells
    // do, ccShow walks the whole dialog instead.
    for (int i = 0, n = mdlDialog_itemGetCount(db); i < n; ++i)
        if (DialogItem* it = mdlDialog_itemGetByIndex(db, i); it && it->id == id)
            return it;
    return nullptr;
}

void ccShow(MSDialog* db, Int32 id, bool show)
{
    // Goes on after a match, so one call reaches all items with the id, including each loaded grid
    // cell.
    for (int i = 0, n = mdlDialog_itemGetCount(db); i < n; ++i)
        if (DialogItem* it = mdlDialog_itemGetByIndex(db, i); it && it->id == id)
        {
            if (show)
                mdlDialog_itemShow(db, i, false);
            else
                mdlDialog_itemHide(db, i, false);
        }
}

void ccEnable(MSDialog* db, Int32 id, bool enabled)
{
    if (DialogItem* it = ccAnyItem(db, id))
        mdlDialog_itemSetEnabledState(db, it->itemIndex, enabled, false);
}

void ccPlace(MSDialog* db, Int32 id, int x, int y, int width, int height)
{
    // A missing item is skipped, which lets the layout place the scroll bar before it has been
    // loaded.
    if (DialogItem* it = ccAnyItem(db, id))
    {
        // Width and height are raised to at least 1 because the layout's subtractions can go
        // negative in a narrow window: with w = 70 and the sash at 60, the preview's width is 70 -
        // 60 - 18 = -8.
        const Sextent e{Int16(x), Int16(y), Int16(std::max(1, width)), Int16(std::max(1, height))};
        mdlDialog_itemSetExtent(db, it->itemIndex, &e, false);
    }
}

StringListP ccList(MSDialog* db)
{
    // The list belongs to the list box and is destroyed in that item's DESTROY message, so callers
    // must not free it or keep it. It holds two members for each row: the cell's name at 2 * row
    // and its description at 2 * row + 1.
    DialogItem* it = ccItem(db, RTYPE_ListBox, DRAFTCHOOSECELL_ITEM_List);
    return it ? mdlDialog_listBoxGetStrListP(it->rawItemP) : nullptr;
}

std::wstring ccMember(StringListP list, long index)
{
    MSWChar* text = nullptr;
    InfoField* info = nullptr;
    // A missing list, a failed lookup and a null member all give an empty string, so callers test
    // for emptiness and not for an error. The text is copied into the result and does not depend
    // on the list afterwards.
    if (!list || mdlStringList_getMember(&text, &info, list, index) != SUCCESS || !text)
        return std::wstring();
    return text;
}

std::wstring ccChosenLibrary() { return ccWide(ccRecord().cCellLibraryA); }

/* the active feature when it is a cell feature */
QXLIB_SYMBOLOGYFEATURE* ccActiveFeature()
{
    // Ids of 0 or less mean no active feature; the dialog key-in stores -1 for that.
    const int id = gSettings.dialog.draft.iActiveFeatureID;
    return id > 0 ? feature_getById(gSettings.featureForest, id) : nullptr;
}

bool ccMayChoose(const std::wstring& cell)
{
    // When the feature fixes its cell, only that name passes, compared without regard to case. The
    // grid uses this to decide between a coloured and a grey picture.
    return ccRecord().presets.iAllowAnyCell || ccLower(cell) == ccLower(ccWide(ccRecord().cCellNameA));
}

/* the window's size in pixels */
void ccWindowSize(MSDialog* db, int* width, int* height)
{
    BSIRect extent{};
    // The corner is inclusive, so 1 is added: a window from 0 to 419 is 420 pixels wide.
    mdlWindow_extentGet(&extent, db);
    *width = extent.corner.x - extent.origin.x + 1;
    *height = extent.corner.y - extent.origin.y + 1;
}

void ccRelayout(MSDialog* db)
{
    // Lays the window out again at its present size, for changes of content that do not come from
    // a resize.
    int width = 0, height = 0;
    ccWindowSize(db, &width, &height);
    draftChooseCellHooks_resize(db, width, height);
}

void ccDrawGrid(MSDialog* db)
{
    // Does nothing in list mode, so handlers may call it after any change without checking the
    // mode.
    if (!db || ccRecord().iCellSelectorMode != 1)
        return;
    // The list box is hidden in grid mode, but its rectangle still marks out the grid's area. The
    // layout therefore has to run before this when the window or the rows above have changed.
    DialogItem* list = ccItem(db, RTYPE_ListBox, DRAFTCHOOSECELL_ITEM_List);
    if (list)
        draftChooseCell_drawMultipleCells(db, &list->rect);
}

void ccRedrawPreview(MSDialog* db)
{
    // Draws the item through the host, which leads back to the draw case of
    // draftChooseCellHooks_generic.
    if (DialogItem* it = ccItem(db, RTYPE_Generic, DRAFTCHOOSECELL_ITEM_Preview))
        mdlDialog_itemDrawEx(db, it->itemIndex, 0);
}

/* the grid cell's list row, kept in the item's user data (row + 1) */
int ccGridCell(const DialogItem* it)
{
    // Storing row + 1 keeps row 0 apart from an unset pointer: row 0 is stored as 1, while a null
    // pointer reads back as -1, no cell.
    return it && it->rawItemP ? int(reinterpret_cast<intptr_t>(it->rawItemP->userDataP)) - 1 : -1;
}

/* fills the list with the library's cells (the active one when none is chosen) */
void ccFillList(MSDialog* db)
{
    DialogItem* item = ccItem(db, RTYPE_ListBox, DRAFTCHOOSECELL_ITEM_List);
    StringListP list = item ? mdlDialog_listBoxGetStrListP(item->rawItemP) : nullptr;
    if (!list)
        return;
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    // Images are looked up by list row. After a refill the same row can hold another cell, so the
    // old images have to go before the list is built.
    draftChooseCell_freeAllImages();
    const std::wstring filter = ccWide(s.cFilterStringA);
    draftChooseCellHooks_buildCells(list, ccToT(ccChosenLibrary()).c_str(), ccToT(filter).c_str(),
                                    s.iActiveFilter);
    // Two members make one row, so 20 members are 10 cells.
    s.iNumCells = int(mdlStringList_size(list) / 2);
    // The string list was changed behind the list box's back, so the box must be told to count its
    // rows again.
    mdlDialog_listBoxNRowsChangedRedraw(item->rawItemP, true);
}

} // namespace

/* ---- the list and the selection ---- */

MSDialog* draftChooseCellHooks_getDialog(StringListP* list)
{
    // Looks the dialog up each time, as it may have been closed since the last call. With the
    // dialog closed both the result and the list are null.
    MSDialog* db = mdlDialog_find(DRAFTCHOOSECELL_DIALOG_ID, nullptr);
    if (list)
        *list = db ? ccList(db) : nullptr;
    return db;
}

// Selects the row of the wanted cell and keeps the record in step with it. cellName is read and,
// when the cell is not in the list and anyCell is set, overwritten with the first row's name. If
// anyCell is false and the name is missing, neither the texts nor the selection change. Both
// buffers must take 255 bytes.
void draftChooseCellHooks_getSelection(MSDialog* db, char* cellName, char* description, bool anyCell)
{
    DialogItem* item = ccItem(db, RTYPE_ListBox, DRAFTCHOOSECELL_ITEM_List);
    StringListP list = item ? mdlDialog_listBoxGetStrListP(item->rawItemP) : nullptr;
    if (!list || !cellName)
        return;
    const long rows = mdlStringList_size(list) / 2;
    WChar wanted[256] = L"";
    qxData_wideFromCp1252Field(wanted, 256, cellName, 255);
    long found = -1;
    // Compares without regard to case and stops at the first match, so of two equal names the
    // upper row is taken.
    for (long row = 0; row < rows && found < 0; ++row)
        if (ccLower(ccMember(list, 2 * row)) == ccLower(wanted))
            found = row;
    if (found >= 0)
    {
        bool selected = false;
        int  row = -1, column = 0;
        // The search for a selected row starts at -1, before the first one. This early return
        // happens only when the wanted cell is in the list, and it leaves the description as it
        // was too.
        if (anyCell && mdlDialog_listBoxGetNextSelection(&selected, &row, &column, item->rawItemP) == SUCCESS &&
            selected)
            return;   /* the user's row stays */
        // Clears columns 0 and 1 of all rows before selecting one row, otherwise the earlier row
        // would stay highlighted beside the new one.
        mdlDialog_listBoxSelectCells(item->rawItemP, 0, int(rows - 1), 0, 1, false, false);
        mdlDialog_listBoxSelectCells(item->rawItemP, int(found), int(found), 0, 1, true, false);
        mdlDialog_listBoxSetTopRow(item->rawItemP, int(found));
        if (description)
            qxData_wideToCp1252Field(description, 255, ccMember(list, 2 * found + 1).substr(0, 254).c_str());
        return;
    }
    // The wanted cell is not here, for instance after a change of library or filter. With a free
    // choice the first row takes its place, and its name and description are written back so that
    // the record matches what is highlighted.
    if (anyCell && rows > 0)
    {
        qxData_wideToCp1252Field(cellName, 255, ccMember(list, 0).substr(0, 254).c_str());
        if (description)
            qxData_wideToCp1252Field(description, 255, ccMember(list, 1).substr(0, 254).c_str());
        mdlDialog_listBoxSelectCells(item->rawItemP, 0, int(rows - 1), 0, 1, false, false);
        mdlDialog_listBoxSelectCells(item->rawItemP, 0, 0, 0, 1, true, false);
        mdlDialog_listBoxSetTopRow(item->rawItemP, 0);
    }
}

// Attaches a library and rebuilds the list from it. The failure paths after the null check also
// refill the list, from whatever library the record names, so the window does not keep rows from
// before the call.
int draftChooseCellHooks_updateCellLib(MSDialog* db, const TChar* library)
{
    if (!db)
        return QX_ERROR;
    if (!library || !*library)
    {
        ccFillList(db);
        return QX_ERROR;
    }
    // One unit more than the text and zeroed, with the conversion limited to one less, so the wide
    // path is terminated.
    std::vector<WChar> wide(qxTChar_strlen(library) + 1);
    qxTChar_towcs(wide.data(), library, wide.size() - 1);
    WChar before[MAXFILELENGTH] = L"";
    // Remembered in the larger buffer so that the previous library can be attached again if the
    // new one proves unusable below.
    const bool hadLibrary = qxCell_getActiveLibraryN(before, MAXFILELENGTH) == QX_SUCCESS;
    if (qxCell_attachLibrary(nullptr, wide.data(), nullptr, false, false) != QX_SUCCESS)
    {
        ccFillList(db);   /* a library that cannot be read lists nothing */
        return QX_ERROR;
    }
    WChar attached[QXCELL_PATH_SIZE] = L"";
    // The attach has succeeded, but the path may not fit the record. Going on would leave the host
    // on a library the record cannot name, so the earlier one is put back, or the new one detached
    // when there was none.
    if (!ccActiveLibrary(attached))
    {
        /* said; the library the dialog had stays */
        if (!hadLibrary || qxCell_attachLibrary(nullptr, before, nullptr, false, false) != QX_SUCCESS)
            qxCell_detachLibrary();
        ccFillList(db);
        return QX_ERROR;
    }
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    if (attached[0])
        ccSet(s.cCellLibraryA, attached);
    ccFillList(db);
    StringListP list = ccList(db);
    // At least 2 members means at least one cell. With a free choice the new library's first cell
    // becomes the chosen one; a name fixed by the feature is left alone.
    if (s.presets.iAllowAnyCell && list && mdlStringList_size(list) >= 2)
    {
        ccSet(s.cCellNameA, ccMember(list, 0));
        ccSet(s.cCellDescrA, ccMember(list, 1));
    }
    // Passes false because the name is already settled: either it was just taken from row 0, or
    // the feature fixes it and no other cell may replace it.
    draftChooseCellHooks_getSelection(db, s.cCellNameA, s.cCellDescrA, false);
    return list ? QX_SUCCESS : QX_ERROR;
}

void draftChooseCellHooks_updateListBox(MSDialog* db)
{
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    // Without a library in the record, the host's active one is adopted.
    if (!s.cCellLibraryA[0])
    {
        WChar active[QXCELL_PATH_SIZE] = L"";
        if (!ccActiveLibrary(active))
        {
            // This can run inside the list's own create message, so the file dialog is queued as a
            // command and not opened here. The list stays as it is until a library has been
            // chosen.
            mdlDialog_cmdNumberQueue(0, DRAFTCHOOSECELL_CMD_Browse, nullptr, nullptr);
            return;
        }
        ccSet(s.cCellLibraryA, active);
    }
    // The list must be filled before the selection is made, since the selection searches its rows.
    ccFillList(db);
    draftChooseCellHooks_getSelection(db, s.cCellNameA, s.cCellDescrA, s.presets.iAllowAnyCell != 0);
}

void draftChooseCellHooks_updateDialog(MSDialog* db)
{
    if (!db)
        return;
    const DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    // Copies the record into the items first; the enabling below then follows the same record.
    mdlDialog_itemsSynch(db);
    const bool anyCell = s.presets.iAllowAnyCell != 0, anyLib = s.presets.iAllowAnyLib != 0;
    ccEnable(db, DRAFTCHOOSECELL_ITEM_List, anyCell);
    ccEnable(db, DRAFTCHOOSECELL_ITEM_Description, anyCell);
    ccEnable(db, DRAFTCHOOSECELL_ITEM_Library, anyLib);
    ccEnable(db, DRAFTCHOOSECELL_ITEM_Browse, anyLib);
    // The toggle is free only in mode 2. In modes 0 and 1 draftChooseCell_openDialog sets it to on
    // and off itself, and the user may not change it.
    ccEnable(db, DRAFTCHOOSECELL_ITEM_ApplyScale, s.presets.iDrawingScaleMode == 2);
    ccEnable(db, DRAFTCHOOSECELL_ITEM_CellSize, s.iCellSelectorMode == 1);
}

/* ---- placement ---- */

void draftChooseCellHooks_startCellPlacement(int featureId)
{
    // Placement is started by key-ins, in this order: the active scale is set directly, one key-in
    // makes the cell active, a second starts the placing command, and a queued command gives the
    // focus back to the selector.
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    const QXLIB_SYMBOLOGYFEATURE* feature =
        featureId > 0 ? feature_getById(gSettings.featureForest, featureId) : nullptr;
    const std::wstring name = ccWide(s.cCellNameA);
    // One unsuitable character stops the whole placement. The name is not cleaned up, as a changed
    // name would refer to a different cell.
    for (wchar_t c : name)
        if (c == L';' || std::iswcntrl(c))
        {
            /* it would run as a statement of its own */
            errorMsg_logMessage(TEXT("Cell name holds a separator or control character; placement not started"), 0,
                                MSGBOX_ICON_WARNING, false);
            return;
        }
    // These defaults hold when there is no feature: kind 0, placement 0, not rotated, and the
    // active scale untouched.
    int kind = 0, placement = 0;
    bool rotated = false;
    if (feature)
    {
        const QXLIB_SYMBOLOGYDIALOG&  f = feature->dialog;
        const QXLIB_ELEMENTSYMBOLOGY& r = f.required;
        kind = f.iCellKind;
        // Absolute is tested first and wins when both flags are set: 1 is absolute, 2 relative and
        // 0 neither.
        placement = (r.iCellFlags & QXSYMB_CELL_ABSOLUTE) ? 1 : (r.iCellFlags & QXSYMB_CELL_RELATIVE) ? 2 : 0;
        /* a NaN angle compares unequal to 0, so it counts as rotated */
        rotated = (f.checks.iXAngle && r.dAngleX != 0) || (f.checks.iYAngle && r.dAngleY != 0);
        // The active scale is replaced only when the feature controls the X or Z scale; otherwise
        // the user's own scale stays in force.
        if (f.checks.iCellXScale || f.checks.iCellZScale)
        {
            DPoint3d scale = r.scale;
            // A drawing scale of 0 is ignored, since multiplying by it would shrink the cell to
            // nothing. With a feature scale of 2 and a drawing scale of 50, the active scale
            // becomes 100 on each axis that has 2.
            const double drawing = toolsDrawingScale_getEffective();
            if (s.iApplyDrawingScale && drawing != 0)
                scale = {scale.x * drawing, scale.y * drawing, scale.z * drawing};
            ActiveParams::SetValue(scale, ACTIVEPARAM_SCALE);
        }
    }
    wchar_t keyin[1024] = L"";
    // If this key-in cannot be built it is skipped, and the placing key-in below is still sent,
    // for whichever cell is active.
    if (featureKeyin_getActiveCellKeyin(keyin, kind, placement, name.c_str()) == QX_SUCCESS && keyin[0])
        mdlInput_sendKeyinFrom(keyin, 0, INPUTQ_EOQ, nullptr, DRAFTCHOOSECELL_KEYIN_SOURCE);
    // Emptied so that the first key-in is not sent a second time if the next call writes nothing.
    keyin[0] = 0;
    featureKeyin_getPlaceCellKeyin(keyin, kind, placement, rotated, false);
    if (keyin[0])
        mdlInput_sendKeyinFrom(keyin, 0, INPUTQ_EOQ, nullptr, DRAFTCHOOSECELL_KEYIN_SOURCE);
    mdlDialog_cmdNumberQueue(0, DRAFTCHOOSECELL_CMD_Focus, nullptr, nullptr);
}

/* ---- opening ---- */

namespace {

/* the host's active library into the record; false (browse queued) when there is none */
bool ccTakeActiveLibrary()
{
    // The host's active library is preferred to the one in the record. The record's is kept only
    // when the host gives none that can be used, and Browse is queued when both are missing.
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    WChar active[QXCELL_PATH_SIZE] = L"";
    if (ccActiveLibrary(active))
    {
        ccSet(s.cCellLibraryA, active);
        return true;
    }
    if (s.cCellLibraryA[0])
        return true;
    mdlDialog_cmdNumberQueue(0, DRAFTCHOOSECELL_CMD_Browse, nullptr, nullptr);
    return false;
}

} // namespace

// Opens the selector or brings an open one up to date. The feature's settings become presets in
// the record: a library or cell name it fixes is taken from it and locked, and the rest is left to
// the user. Null, or a feature that is not a cell feature, unlocks everything. Fails when no
// library is known or the window cannot be opened.
int draftChooseCell_openDialog(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    // Taken before the record changes, because it is compared with the new library further down to
    // decide whether the list and images are out of date.
    const std::wstring before = ccChosenLibrary();
    const bool cellFeature = feature && feature->dialog.iType == QXFEATURE_TYPE_Cell;
    bool haveLibrary = true;
    if (!cellFeature)
    {
        s.presets.iAllowAnyLib = 1;
        s.presets.iAllowAnyCell = 1;
        s.presets.iDrawingScaleMode = 2;
        s.iShowCellLib = 1;
        // An empty name makes a newly created list start from the host's active cell. In a window
        // that is already open, the selection below falls back to the first row.
        s.cCellNameA[0] = 0;
        haveLibrary = ccTakeActiveLibrary();
    }
    else
    {
        const QXLIB_SYMBOLOGYDIALOG&  f = feature->dialog;
        const QXLIB_ELEMENTSYMBOLOGY& r = f.required;
        // A name required by the feature is the reverse of a free choice.
        s.presets.iAllowAnyCell = f.checks.iCellName ? 0 : 1;
        s.presets.iDrawingScaleMode = r.iCellScaleMode;
        // Mode 0 forces the drawing scale on and mode 1 forces it off. Other modes keep the user's
        // last setting.
        if (r.iCellScaleMode == 0)
            s.iApplyDrawingScale = 1;
        else if (r.iCellScaleMode == 1)
            s.iApplyDrawingScale = 0;
        if (f.checks.iCellLibrary && r.cCellLibraryA[0])
        {
            s.presets.iAllowAnyLib = 0;
            // Receives the path that was actually attached, which is preferred for the record. If
            // the attach fails, the feature's own text is stored, so the window still names the
            // library it wants.
            WChar attached[MAXFILELENGTH] = L"";
            if (qxCell_attachLibrary(attached, ccWide(r.cCellLibraryA).c_str(), nullptr, false, false) ==
                    QX_SUCCESS &&
                attached[0])
                ccSet(s.cCellLibraryA, attached);
            else
                ccSet(s.cCellLibraryA, ccWide(r.cCellLibraryA));
        }
        else
        {
            s.presets.iAllowAnyLib = 1;
            haveLibrary = ccTakeActiveLibrary();
        }
        if (f.checks.iCellName)
            ccSet(s.cCellNameA, ccWide(r.cCellNameA));
    }
    // The file dialog has already been queued at this point, so there is nothing to show yet.
    if (!haveLibrary)
        return QX_ERROR;
    // Compared without regard to case, so a different spelling of the same path does not cause a
    // reload.
    const bool changed = ccLower(before) != ccLower(ccChosenLibrary());
    MSDialog*  db = mdlDialog_find(DRAFTCHOOSECELL_DIALOG_ID, nullptr);
    if (db)
    {
        // The open window takes over the new presets before the library change rebuilds its list.
        draftChooseCellHooks_updateDialog(db);
        if (changed)
            draftChooseCell_libraryChanged(db);
    }
    else
    {
        // With the window closed only the images can be stale; the list is built by the item's
        // create message during the opening.
        if (changed)
            draftChooseCell_freeAllImages();
        db = mdlDialog_open(0, DRAFTCHOOSECELL_DIALOG_ID);
        if (!db)
            return QX_ERROR;
    }
    // The selection comes first because it may write another name into the record, and the
    // placement reads the name from there.
    draftChooseCellHooks_getSelection(db, s.cCellNameA, s.cCellDescrA, s.presets.iAllowAnyCell != 0);
    draftChooseCellHooks_startCellPlacement(feature ? feature->iId : -1);
    // Synchronised again because the selection may have changed the name and description since the
    // items were last filled.
    draftChooseCellHooks_updateDialog(db);
    ccDrawGrid(db);
    return QX_SUCCESS;
}

/* ---- layout ---- */

void draftChooseCell_setDisplayedItems(MSDialog* db)
{
    if (!db)
        return;
    // Decides only which items are visible; draftChooseCellHooks_resize gives them their places.
    // The two use the same flags and widths, so a change to a condition in one needs the same
    // change in the other.
    const DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    int width = 0, height = 0;
    ccWindowSize(db, &width, &height);
    const int  w = mdlDialog_toDCoord(db, width);
    // A row shows only if the user wants it and the window is large enough. The user's flag is not
    // altered by a small window, so the row returns when the window grows.
    const bool library = s.iShowCellLib && !s_rowsHiddenBySize, filter = s.iShowFilter && !s_rowsHiddenBySize;
    ccShow(db, DRAFTCHOOSECELL_ITEM_Library, library);
    // Above 161 units the layout keeps 84 units free for these two buttons. At 161 or less the
    // buttons go and the library box gets their room.
    ccShow(db, DRAFTCHOOSECELL_ITEM_Browse, library && w > 161);
    ccShow(db, DRAFTCHOOSECELL_ITEM_ClearCacheBtn, library && w > 161);
    ccShow(db, DRAFTCHOOSECELL_ITEM_LibraryPopup, library);
    // At w = 180 the filter's clear button is shown but its pop-up button is not, as that one
    // needs 210.
    ccShow(db, DRAFTCHOOSECELL_ITEM_FilterPopup, filter && w >= 210);
    ccShow(db, DRAFTCHOOSECELL_ITEM_ClearFilter, filter && w > 161);
    ccShow(db, DRAFTCHOOSECELL_ITEM_ApplyScale, filter);
    ccShow(db, DRAFTCHOOSECELL_ITEM_FilterText, filter);
    ccShow(db, DRAFTCHOOSECELL_ITEM_FilterHistory, filter);
    // The items below belong to list mode. The list box is hidden in grid mode but goes on
    // supplying the grid's rows and area.
    const bool list = s.iCellSelectorMode == 0;
    for (Int32 id : {DRAFTCHOOSECELL_ITEM_List, DRAFTCHOOSECELL_ITEM_Sash, DRAFTCHOOSECELL_ITEM_PreviewFrame,
                     DRAFTCHOOSECELL_ITEM_Preview, DRAFTCHOOSECELL_ITEM_Description, DRAFTCHOOSECELL_ITEM_MoreText})
        ccShow(db, id, list);
    /* the host keeps loaded items: the grid's are hidden rather than freed; in grid mode
       the grid drawing shows the ones it uses */
    if (list)
    {
        ccShow(db, DRAFTCHOOSECELL_ITEM_GridCell, false);
        ccShow(db, DRAFTCHOOSECELL_ITEM_ScrollBar, false);
    }
    /* settings items live in the pop-up menu, not on the window */
    for (Int32 id : {DRAFTCHOOSECELL_ITEM_CellSizeChoice, DRAFTCHOOSECELL_ITEM_ModeList, DRAFTCHOOSECELL_ITEM_ModeGrid,
                     DRAFTCHOOSECELL_ITEM_ShowFilter, DRAFTCHOOSECELL_ITEM_ShowLibrary, DRAFTCHOOSECELL_ITEM_MatchNames,
                     DRAFTCHOOSECELL_ITEM_MatchDescr, DRAFTCHOOSECELL_ITEM_PlaceOption})
        ccShow(db, id, false);
    ccShow(db, DRAFTCHOOSECELL_ITEM_CellSize, !list);
}

void draftChooseCellHooks_resize(MSDialog* db, int width, int height)
{
    if (!db)
        return;
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    // The layout works in dialog units, while the caller passes pixels.
    const int  w = mdlDialog_toDCoord(db, width), h = mdlDialog_toDCoord(db, height);
    // Must be the same conditions as in draftChooseCell_setDisplayedItems, or room would be kept
    // for hidden rows or taken from visible ones.
    const bool library = s.iShowCellLib && !s_rowsHiddenBySize, filter = s.iShowFilter && !s_rowsHiddenBySize;
    int y = 4;
    if (library)
    {
        // In a narrow window the label is dropped and the box moves from 70 to 4 to use its room.
        const bool labelled = w > 209;
        if (DialogItem* it = ccItem(db, RTYPE_ComboBox, DRAFTCHOOSECELL_ITEM_Library))
            mdlDialog_itemSetLabel(db, it->itemIndex, labelled ? L"Cell Library:" : L"");
        // At w = 420, left is 70 and buttons 84, so the box is 420 - 70 - 84 - 20 = 246 wide and
        // ends at 316. Browse then stands at 320, Clear Cache at 360 and the pop-up button at 404.
        const int left = labelled ? 70 : 4, buttons = w > 161 ? 84 : 0;
        ccPlace(db, DRAFTCHOOSECELL_ITEM_Library, left, y, w - left - buttons - 20, 12);
        ccPlace(db, DRAFTCHOOSECELL_ITEM_Browse, w - buttons - 16, y, 40, 12);
        ccPlace(db, DRAFTCHOOSECELL_ITEM_ClearCacheBtn, w - 60, y, 40, 12);
        ccPlace(db, DRAFTCHOOSECELL_ITEM_LibraryPopup, w - 16, y, 12, 12);
        // Each visible row takes 28 units. With both rows shown the list starts at 4 + 28 + 28 =
        // 60.
        y += 28;
    }
    if (filter)
    {
        // Below w = 220 the box stops shrinking at 20 units, and the minimum positions of the next
        // items, 62, 76 and 90, keep them in order to its right. At w = 420 it is 220 wide, and
        // the history button stands at 262.
        ccPlace(db, DRAFTCHOOSECELL_ITEM_FilterText, 40, y, std::max(20, w - 200), 12);
        ccPlace(db, DRAFTCHOOSECELL_ITEM_FilterHistory, std::max(62, w - 158), y, 12, 12);
        ccPlace(db, DRAFTCHOOSECELL_ITEM_ClearFilter, std::max(76, w - 144), y, 12, 12);
        ccPlace(db, DRAFTCHOOSECELL_ITEM_ApplyScale, std::max(90, w - 128), y, 110, 12);
        ccPlace(db, DRAFTCHOOSECELL_ITEM_FilterPopup, w - 16, y, 12, 12);
        y += 28;
    }
    // Room that a hidden row gives up goes to the list. At h = 240 with both rows shown there are
    // (240 - 70) / 14 = 12 list rows; with both hidden, (240 + 56 - 70) / 14 = 16. At least one
    // row is kept.
    const int rows = std::max(1, (h + (library ? 0 : 28) + (filter ? 0 : 28) - 70) / 14);
    DialogItem* list = ccItem(db, RTYPE_ListBox, DRAFTCHOOSECELL_ITEM_List);
    if (s.iCellSelectorMode == 0)
    {
        s.iSashMinX = 60;
        s.iSashMaxX = w - 96;
        // Starts from the last dragged position, or from the middle if there is none. std::clamp
        // needs its upper limit to be no lower than its lower one, hence the inner max: at w = 120
        // the computed maximum is 24, and 60 is used. The stored position is not changed, so a
        // wider window gets it back.
        const int sash = std::clamp(s.iSashLastX > 0 ? s.iSashLastX : w / 2, s.iSashMinX,
                                    std::max(s.iSashMinX, s.iSashMaxX));
        const int listWidth = sash - 6;
        ccPlace(db, DRAFTCHOOSECELL_ITEM_List, 4, y, listWidth, rows * HOST_LIST_ROW_HEIGHT);
        if (list)
        {
            mdlDialog_listBoxSetRowsShown(list->rawItemP, rows);
            // The name gets a third of the list but at least 60, and the description the rest less
            // 24 units. For a width of 204 the columns are 68 and 112.
            const int name = std::max(listWidth / 3, 60);
            mdlDialog_listBoxSetColumnWidth(list->rawItemP, 0, name);
            mdlDialog_listBoxSetColumnWidth(list->rawItemP, 1, std::max(0, listWidth - name - 24));
        }
        // The right side is measured from the list's bottom edge, to end level with it. From top
        // 60 with 12 rows, bottom is 228: the frame is 136 high, the description stands at 200 and
        // the name at 214.
        const int top = y, bottom = y + rows * 14;
        ccPlace(db, DRAFTCHOOSECELL_ITEM_Sash, sash, top, 4, bottom - top);
        ccPlace(db, DRAFTCHOOSECELL_ITEM_PreviewFrame, sash + 6, top, w - sash - 10, bottom - top - 32);
        ccPlace(db, DRAFTCHOOSECELL_ITEM_Preview, sash + 10, top + 12, w - sash - 18, bottom - top - 48);
        ccPlace(db, DRAFTCHOOSECELL_ITEM_Description, sash + 6, bottom - 28, w - sash - 10, 12);
        ccPlace(db, DRAFTCHOOSECELL_ITEM_MoreText, sash + 6, bottom - 14, w - sash - 10, 12);
    }
    else
    {
        /* the grid covers the list's area; the scroll bar sits at the right edge */
        ccPlace(db, DRAFTCHOOSECELL_ITEM_List, 4, y, w - 24, std::max(1, h - 10 - y));
        // Has an effect only once the scroll bar has been loaded. The first time,
        // draftChooseCell_drawMultipleCells places it.
        ccPlace(db, DRAFTCHOOSECELL_ITEM_ScrollBar, w - 16, y, 12, std::max(1, h - 10 - y));
        // Stands near the bottom edge but never above the grid's top, however low the window is.
        ccPlace(db, DRAFTCHOOSECELL_ITEM_CellSize, 4, std::max(y, h - 8), 60, 12);
    }
}

/* ---- drawing ---- */

namespace {

/* standard views 1 (top), 7 (isometric), 5 (right) and 4 (front) as cell rotations */
const RotMatrix kStandardViews[4] = {
    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {{{0.707107, -0.707107, 0}, {0.408248, 0.408248, 0.816497}, {-0.577350, -0.577350, 0.577350}}},
    {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
    {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
};

void ccBevel(MSWindow* window, const BSIRect& r, bool sunk)
{
    /* menu colours: 7 white, 8 dark grey */
    const Point2d topLeft[3] = {{r.origin.x, r.corner.y}, {r.origin.x, r.origin.y}, {r.corner.x, r.origin.y}};
    // Each polyline has three points, so two lines cover the four edges. Swapping the light and
    // dark colours turns a raised edge into a sunk one.
    const Point2d bottomRight[3] = {{r.corner.x, r.origin.y}, {r.corner.x, r.corner.y}, {r.origin.x, r.corner.y}};
    mdlWindow_lineStyleSet(window, sunk ? 8 : 7);
    mdlWindow_lineDraw(window, topLeft, 3);
    mdlWindow_lineStyleSet(window, sunk ? 7 : 8);
    mdlWindow_lineDraw(window, bottomRight, 3);
}

BSIRect ccPixels(MSDialog* db, const BSIRect& r)
{
    // Corners are inclusive, so the unit after the corner is converted and one pixel taken off. At
    // 2 pixels a unit, 0 to 31 becomes 0 to 63; converting 31 directly would give 62 and lose the
    // last column.
    return {{mdlDialog_toPixels(db, r.origin.x), mdlDialog_toPixels(db, r.origin.y)},
            {mdlDialog_toPixels(db, r.corner.x + 1) - 1, mdlDialog_toPixels(db, r.corner.y + 1) - 1}};
}

/* the render dialog and completion bar of one grid drawing */
struct GridRender
{
    // Both windows are opened by draftChooseCell_renderCell when first needed, so a grid whose
    // images are all cached opens neither. total starts at 1 so that it can serve as a divisor for
    // a single render.
    MSDialog* window = nullptr;
    MSDialog* bar = nullptr;
    int       done = 0, total = 1;
};
// Set only while the grid is being drawn, and points at a local of that function. It must be null
// again before that function returns; null tells draftChooseCell_renderCell to open and close
// windows of its own.
GridRender* s_render;

} // namespace

void draftChooseCell_drawCellDetail(MSWindow* window, const BSIRect* rect, const WChar* cell, bool fourViews,
                                    bool clearBackground)
{
    // An empty name returns before the background is cleared, so the area keeps what it showed.
    if (!window || !rect || !cell || !*cell)
        return;
    if (clearBackground)
        mdlWindow_rectFill(window, rect, WINDOW_COLOR_BACKGROUND);
    const int view = ccRecord().iViewNum;
    const DgnModelRefP model = mdlModelRef_getActive();
    const bool threeD = model && mdlModelRef_is3D(model);
    if (!fourViews)
    {
        // Two pixels are left free on each side, which keeps the cell clear of the edge lines.
        const BSIRect inset{{rect->origin.x + 2, rect->origin.y + 2}, {rect->corner.x - 2, rect->corner.y - 2}};
        qxElm_drawCellToWindow(nullptr, window, &inset, cell, nullptr, nullptr, nullptr, false, threeD, view);
        return;
    }
    // The middle pixel belongs to the first half: an area from 0 to 127 splits into 0 to 63 and 64
    // to 127, with no pixel shared between quarters.
    const int midX = (rect->origin.x + rect->corner.x) / 2, midY = (rect->origin.y + rect->corner.y) / 2;
    const BSIRect quarters[4] = {{{rect->origin.x, rect->origin.y}, {midX, midY}},
                                 {{midX + 1, rect->origin.y}, {rect->corner.x, midY}},
                                 {{rect->origin.x, midY + 1}, {midX, rect->corner.y}},
                                 {{midX + 1, midY + 1}, {rect->corner.x, rect->corner.y}}};
    for (int q = 0; q < 4; ++q)
    {
        const BSIRect inset{{quarters[q].origin.x + 2, quarters[q].origin.y + 2},
                            {quarters[q].corner.x - 2, quarters[q].corner.y - 2}};
        qxElm_drawCellToWindow(nullptr, window, &inset, cell, nullptr, &kStandardViews[q], nullptr, false, threeD,
                               view);
        // Set again for each quarter, after the cell has been drawn, so the frame does not depend
        // on the line style the drawing leaves behind.
        mdlWindow_lineStyleSet(window, 8);
        mdlWindow_rectDraw(window, &quarters[q]);
    }
}

// Renders one cell in the hidden window and reads its pixels back. During a grid drawing the
// window and progress bar are shared through s_render; on its own it opens both and closes them
// again. It is passed to draftChooseCell_makeImage as the rendering callback.
int draftChooseCell_renderCell(UInt8** rgb, Point2d* size, const WChar* /*library*/, const WChar* cell)
{
    if (!rgb || !size || !cell)
        return QX_ERROR;
    GridRender  local;
    GridRender& r = s_render ? *s_render : local;
    if (!r.bar)
        r.bar = mdlDialog_completionBarOpen(L"Creating Initial Image Cache...");
    if (!r.window)
        r.window = mdlDialog_create(0, DRAFTCHOOSECELL_DIALOG_Render);
    int status = QX_ERROR;
    if (r.window)
    {
        const BSIRect area{{0, 0}, {DRAFTCHOOSECELL_RENDER_PIXELS - 1, DRAFTCHOOSECELL_RENDER_PIXELS - 1}};
        // The window is used for one cell after another, so the previous picture is wiped first.
        mdlWindow_rectFill(r.window, &area, 0);
        draftChooseCell_drawCellDetail(r.window, &area, cell, false, false);
        status = mdlWindow_rgbDataGet(rgb, size, r.window, &area) == SUCCESS ? QX_SUCCESS : QX_ERROR;
    }
    // Failed renders count as well, so the bar still moves on.
    ++r.done;
    // With 5 of 20 done this gives 25. The limits cover a total of 0 and more renders than were
    // announced.
    if (r.bar)
        mdlDialog_completionBarUpdate(r.bar, nullptr, std::min(100, 100 * r.done / std::max(1, r.total)));
    // Only windows opened by this call are closed here; shared ones are left to the grid drawing.
    if (&r == &local)
    {
        if (r.window)
            mdlWindow_close(r.window, 0);
        if (r.bar)
            mdlDialog_completionBarClose(r.bar);
    }
    return status;
}

// Paints one grid item: the cached image if there is one, otherwise the cell itself, otherwise
// plain background. The edge goes on last. Cells the user may not choose are shown in grey when an
// image exists and left blank when none does.
int draftChooseCell_redrawSingleCellIcon(MSWindow* window, DialogItem* gridItem)
{
    if (!window || !gridItem || gridItem->id != DRAFTCHOOSECELL_ITEM_GridCell)
        return QX_ERROR;
    // An item with no cell gives -1; its name then comes back empty and colour is false.
    const int cell = ccGridCell(gridItem);
    StringListP list = ccList(window);
    const std::wstring name = ccMember(list, 2L * cell);
    const BSIRect rect = ccPixels(window, gridItem->rect);
    const bool colour = cell >= 0 && ccMayChoose(name);
    if (const DraftCellImage* image = draftChooseCell_getImage(cell))
    {
        const size_t plane = size_t(image->size.x) * image->size.y;
        // Works on a copy, because the greying below changes the pixels and the cached image has
        // to keep its colours.
        std::vector<UInt8> pixels(image->rgb, image->rgb + plane * 3);
        if (!colour)
        {
            /* grey from the three planes of each row */
            for (int y = 0; y < image->size.y; ++y)
            {
                // A row holds all its red bytes, then all green, then all blue. With a width of
                // 128 a row is 384 bytes long, and pixel x has its parts at x, 128 + x and 256 +
                // x.
                UInt8* row = pixels.data() + size_t(y) * image->size.x * 3;
                for (int x = 0; x < image->size.x; ++x)
                {
                    const int r = row[x], g = row[image->size.x + x], b = row[2 * image->size.x + x];
                    // The weights add up to 100, so the result stays within a byte: red 200, green
                    // 100 and blue 50 give (6000 + 5900 + 550) / 100 = 124.
                    const UInt8 grey = UInt8((r * 30 + g * 59 + b * 11) / 100);
                    row[x] = row[image->size.x + x] = row[2 * image->size.x + x] = grey;
                }
            }
        }
        // The image is drawn at its own size from the item's top left corner, without scaling, and
        // clipped to the item.
        const BSIRect at{rect.origin, {rect.origin.x + image->size.x - 1, rect.origin.y + image->size.y - 1}};
        mdlWindow_rgbDataDrawClipped(window, &at, pixels.data(), image->size.x, image->size.y, &rect);
    }
    else if (colour && !name.empty())
        draftChooseCell_drawCellDetail(window, &rect, name.c_str(), false, true);
    else
        mdlWindow_rectFill(window, &rect, WINDOW_COLOR_BACKGROUND);
    // The item last clicked is drawn sunk, so s_lastGridItem has to be updated before a redraw is
    // asked for.
    ccBevel(window, rect, gridItem->itemIndex == s_lastGridItem);
    return QX_SUCCESS;
}

// Lays the list's cells out as a grid over listRect, given in dialog units. Only the visible part
// gets items: existing ones are reused, new ones are loaded when they run out and spare ones are
// hidden. Missing images are rendered on the way. A call made while one is running returns
// QX_ERROR and draws nothing.
int draftChooseCell_drawMultipleCells(MSDialog* db, const BSIRect* listRect)
{
    if (!db || !listRect || s_gridRunning)
        return QX_ERROR;
    // From here on the function has to run to its end, where the flag is cleared. An early return
    // in between would block later grid drawings.
    s_gridRunning = true;
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    if (s.iUserCellSize <= 0)
        s.iUserCellSize = 64;
    s.cellPixSizeS[0] = s.cellPixSizeS[1] = s.iUserCellSize;
    // The user's size is in pixels and the grid is laid out in units: at 2 pixels a unit, 64
    // pixels are 32 units.
    const int cellSize = std::max(1, mdlDialog_toDCoord(db, s.iUserCellSize));
    const int areaWidth = listRect->corner.x - listRect->origin.x + 1;
    const int areaHeight = listRect->corner.y - listRect->origin.y + 1;
    // Cells stand 3 units apart. An area 396 wide with cells of 32 gives (396 + 6) / 35 = 11
    // columns, and there is at least one even in a very narrow window.
    const int columns = std::max(1, (areaWidth + 6) / (cellSize + 3));
    // The 12 units added let a last row count that falls just short of fitting: a height of 170
    // gives (170 + 12) / 35 = 5 rows, which take 172.
    const int visibleRows = std::max(1, (areaHeight + 12) / (cellSize + 3));
    StringListP list = ccList(db);
    const int cells = list ? int(mdlStringList_size(list) / 2) : 0;
    // Rounded up so that a part-filled last row counts: 25 cells in 11 columns make 3 rows. An
    // empty list makes 0.
    const int totalRows = (cells + columns - 1) / columns;

    DialogItem* bar = ccItem(db, RTYPE_ScrollBar, DRAFTCHOOSECELL_ITEM_ScrollBar);
    // Everything fits, so an old scroll position must be dropped, or the first rows would be left
    // out with no bar to bring them back.
    if (totalRows <= visibleRows)
    {
        s.iScrollBarYPos = 0;
        ccShow(db, DRAFTCHOOSECELL_ITEM_ScrollBar, false);
    }
    else
    {
        const int last = totalRows - visibleRows;
        // The position may come from a longer list or a smaller window. With 10 rows of which 5
        // are visible, the top row can be 0 to 5.
        s.iScrollBarYPos = std::clamp(s.iScrollBarYPos, 0, last);
        if (!bar && mdlDialog_itemListLoadItem(db, DRAFTCHOOSECELL_ITEMLIST_ScrollBar, 0) == SUCCESS)
            bar = ccItem(db, RTYPE_ScrollBar, DRAFTCHOOSECELL_ITEM_ScrollBar);
        if (bar)
        {
            const int zero = 0, step = 1;
            // The bar counts whole grid rows. Its value is the row shown at the top and its page
            // size is the number of visible rows.
            mdlDialog_scrollBarSetInfo(bar->rawItemP, &zero, &last, &step, &visibleRows, &s.iScrollBarYPos, true);
            const Sextent e{Int16(listRect->corner.x + 4), Int16(listRect->origin.y), 12, Int16(areaHeight)};
            mdlDialog_itemSetExtent(db, bar->itemIndex, &e, false);
            mdlDialog_itemShow(db, bar->itemIndex, false);
        }
    }

    // iScrollBarYPos is a row number: at row 2 with 11 columns and 5 visible rows, cells 22 to 76
    // are drawn if the list has that many.
    const int first = s.iScrollBarYPos * columns, end = std::min(cells, first + visibleRows * columns);
    GridRender render;
    render.total = std::max(1, end - first);
    // Lets the renders made in the loop share one window and one progress bar.
    s_render = &render;
    const std::wstring library = ccChosenLibrary();
    int used = 0, from = 0;
    for (int cell = first; cell < end; ++cell, ++used)
    {
        // The search goes on from the item after the last one used, so each cell gets an item of
        // its own, taken in index order.
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, DRAFTCHOOSECELL_ITEM_GridCell, from);
        if (!item)
        {
            // No item is left to reuse, so another is loaded from the template. If that fails the
            // loop ends, and the cells drawn so far stay on show.
            if (mdlDialog_itemListLoadItem(db, DRAFTCHOOSECELL_ITEMLIST_Grid, 0) != SUCCESS)
                break;
            item = mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, DRAFTCHOOSECELL_ITEM_GridCell, from);
            if (!item)
                break;
        }
        from = item->itemIndex + 1;
        // The slot counts from the first visible cell. Slot 13 in 11 columns is column 2, row 1,
        // so with cells of 32 units it lies 70 across and 35 down from the list's corner.
        const int slot = cell - first, column = slot % columns, row = slot / columns;
        const Sextent e{Int16(listRect->origin.x + column * (cellSize + 3)),
                        Int16(listRect->origin.y + row * (cellSize + 3)), Int16(cellSize), Int16(cellSize)};
        mdlDialog_itemSetExtent(db, item->itemIndex, &e, false);
        // Items are reused for other cells after scrolling, so the link to the list row is renewed
        // each time, and before the redraw that reads it through ccGridCell.
        item->rawItemP->userDataP = reinterpret_cast<void*>(intptr_t(cell) + 1);
        mdlDialog_itemShow(db, item->itemIndex, false);
        const std::wstring name = ccMember(list, 2L * cell);
        // Only cells without a cached image are rendered, so scrolling back to rows seen before
        // costs no new rendering.
        if (!draftChooseCell_getImage(cell) && !name.empty())
            draftChooseCell_makeImage(cell, library.c_str(), name.c_str(), draftChooseCell_renderCell);
        draftChooseCell_redrawSingleCellIcon(db, item);
    }
    /* grid items not used this time */
    for (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, DRAFTCHOOSECELL_ITEM_GridCell, from); item;
         item = mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, DRAFTCHOOSECELL_ITEM_GridCell, item->itemIndex + 1))
    {
        // With the pointer cleared, ccGridCell gives -1, and a leftover item no longer stands for
        // a cell.
        item->rawItemP->userDataP = nullptr;
        mdlDialog_itemHide(db, item->itemIndex, false);
    }
    // render is a local, so the shared pointer must not outlive this call.
    s_render = nullptr;
    if (render.window)
        mdlWindow_close(render.window, 0);
    if (render.bar)
        mdlDialog_completionBarClose(render.bar);
    // The render window and the progress bar may have come up in front of the selector.
    mdlWindow_toFront(db);
    s_gridRunning = false;
    return QX_SUCCESS;
}

/* ---- hooks ---- */

void draftChooseCellHooks_dialog(DialogMessage* message)
{
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    MSDialog* db = message->db;
    // Assumed for the cases below; a case that leaves the message to the host sets it back to
    // false.
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        // The bits are added to the attributes the window already has, so the host's own stay set.
        mdlDialog_attributesSet(db, mdlDialog_attributesGet(db) | 0x478248);
        mdlDialog_setCacheName(db, L"QuillmarshDraftCellSelector");
        mdlWindow_setDockable(db, true);
        // Asks for the docked-extent message that is answered further down.
        message->u.create.interests |= DIALOG_INTEREST_DockedExtent;
        break;
    case DIALOG_MESSAGE_INIT:
    {
        // The stored size is that of the last floating window, in pixels. On first use it is not
        // positive, and the size from the dialog resource is taken instead.
        int width = s.iLastWinWidth, height = s.iLastWinHeight;
        if (width <= 0 || height <= 0)
        {
            width = mdlDialog_toPixels(db, 420);
            height = mdlDialog_toPixels(db, 240);
        }
        BSIRect extent{};
        mdlWindow_extentGet(&extent, db);
        // The corner is inclusive, hence the -1. The origin the host chose is kept.
        extent.corner = {extent.origin.x + width - 1, extent.origin.y + height - 1};
        mdlWindow_extentSet(db, &extent);
        draftChooseCell_setDisplayedItems(db);
        ccRelayout(db);
        break;
    }
    case DIALOG_MESSAGE_WINDOWMOVING:
    {
        int minWidth = 0, minHeight = 0;
        if (s.iCellSelectorMode == 1)
        {
            // Leaves room for at least one grid cell plus 36 units of border and scroll bar. At 2
            // pixels a unit and cells of 64 pixels that is 72 + 64 = 136 each way.
            minWidth = minHeight = mdlDialog_toPixels(db, 36) + s.iUserCellSize;
        }
        else if (s.iCellSelectorMode == 0)
        {
            minWidth = 500;
            minHeight = 300;
        }
        else
        {
            minWidth = 120;
            minHeight = 60;
        }
        // References into the message: the host reads the corrected size from there.
        int& w = message->u.windowMoving.newWidth;
        int& h = message->u.windowMoving.newHeight;
        w = std::max(w, minWidth);
        h = std::max(h, minHeight);
        if (s.iCellSelectorMode == 0)
        {
            /* whole list rows */
            const int row = mdlDialog_toPixels(db, 14);
            // Rounds down to the minimum plus whole rows. With rows of 28 pixels, 350 gives a
            // remainder of 50 % 28 = 22 and becomes 328. The height was raised to the minimum just
            // before, so the remainder is not negative.
            h -= (h - minHeight) % row;
        }
        message->u.windowMoving.handled = true;
        break;
    }
    case DIALOG_MESSAGE_RESIZE:
    {
        const BSIRect& r = message->u.resize.newContent;
        const int width = r.corner.x - r.origin.x + 1, height = r.corner.y - r.origin.y + 1;
        // Docked sizes are imposed by the docking and are not stored, so the window gets its own
        // size back when it floats again.
        if (mdlWindow_dockStateGet(db) == WINDOW_DOCKSTATE_FLOATING)
        {
            s.iLastWinWidth = width;
            s.iLastWinHeight = height;
        }
        const bool small = mdlDialog_toDCoord(db, width) < 72 || mdlDialog_toDCoord(db, height) < 72;
        // Visibility changes only when the limit is crossed. The flag has to be set first, because
        // both draftChooseCell_setDisplayedItems and the layout read it.
        if (small != s_rowsHiddenBySize)
        {
            s_rowsHiddenBySize = small;
            draftChooseCell_setDisplayedItems(db);
        }
        // The layout sets the list's rectangle, which the grid drawing then fills.
        draftChooseCellHooks_resize(db, width, height);
        ccDrawGrid(db);
        break;
    }
    case DIALOG_MESSAGE_DOCKEDEXTENT:
        if (message->u.dockedExtent.dockPosition != 0 && s.iCellSelectorMode == 0)
        {
            // The docked window changes to the grid, and the user is told. The mode is set before
            // the calls below, which all depend on it.
            s.iCellSelectorMode = 1;
            qxDialog_openMessageBox(MSGBOX_OK_97, DRAFTCHOOSECELL_DOCKED_MESSAGE, MSGBOX_ICON_INFORMATION);
            draftChooseCell_setDisplayedItems(db);
            ccRelayout(db);
            ccDrawGrid(db);
        }
        message->u.dockedExtent.dockExtentX = s.iLastWinWidth;
        message->u.dockedExtent.dockExtentY = s.iLastWinHeight;
        break;
    case DIALOG_MESSAGE_MOUSEWHEEL:
    {
        DialogItem* bar = ccItem(db, RTYPE_ScrollBar, DRAFTCHOOSECELL_ITEM_ScrollBar);
        int minimum = 0, maximum = 0, step = 1;
        // The wheel acts only in grid mode and with a visible bar. Without one all cells fit and
        // there is nothing to scroll.
        if (s.iCellSelectorMode != 1 || !bar || !mdlDialog_itemIsVisible(db, bar->itemIndex) ||
            mdlDialog_scrollBarGetInfo(&minimum, &maximum, &step, nullptr, nullptr, bar->rawItemP) != SUCCESS)
            break;
        const int increment = message->u.mouseWheel.scrollIncrement > 0 ? message->u.mouseWheel.scrollIncrement : step;
        // One notch of 120 away from the user gives -1 and moves up by one increment. The result
        // is kept within the bar's range, so turning on at either end changes nothing.
        const int next = std::clamp(s.iScrollBarYPos + (message->u.mouseWheel.wheelDelta / -120) * increment, minimum,
                                    maximum);
        if (next != s.iScrollBarYPos)
        {
            s.iScrollBarYPos = next;
            ccDrawGrid(db);
        }
        break;
    }
    case DIALOG_MESSAGE_BUTTON:
    {
        const ButtonEvent& b = message->u.button;
        // Only the release of the reset button is dealt with here; other buttons and transitions
        // go back to the host.
        if (b.buttonNumber != RESET_BUTTON || !(b.buttonTrans & BUTTONTRANS_UP))
        {
            message->msgUnderstood = false;
            break;
        }
        const int index = mdlDialog_findItemIndex(db, &b.pt);
        DialogItem* it = index >= 0 ? mdlDialog_itemGetByIndex(db, index) : nullptr;
        if (it && (it->id == DRAFTCHOOSECELL_ITEM_List || it->id == DRAFTCHOOSECELL_ITEM_GridCell))
            mdlDialog_popupMenuOpen(db, DRAFTCHOOSECELL_POPUP_Menu, &b.pt);
        break;
    }
    case DIALOG_MESSAGE_DESTROY:
        // The images and these flags live outside the window, so they are reset for the next
        // opening, when the item indexes may mean something else.
        draftChooseCell_freeAllImages();
        s_lastGridItem = -1;
        s_rowsHiddenBySize = false;
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

namespace {

void ccChooseRow(MSDialog* db, DialogItem* list)
{
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    StringListP strings = mdlDialog_listBoxGetStrListP(list->rawItemP);
    // Searching from row -1 finds the first selected row. With none selected nothing happens, so
    // clearing a selection does not start a placement.
    bool found = false;
    int  row = -1, column = 0;
    if (!strings || mdlDialog_listBoxGetNextSelection(&found, &row, &column, list->rawItemP) != SUCCESS || !found)
        return;
    // When the feature fixes the cell the record keeps its name, and the click only starts the
    // placement of that cell again.
    if (s.presets.iAllowAnyCell)
    {
        ccSet(s.cCellNameA, ccMember(strings, 2L * row));
        ccSet(s.cCellDescrA, ccMember(strings, 2L * row + 1));
    }
    draftChooseCellHooks_startCellPlacement(gSettings.dialog.draft.iActiveFeatureID);
    // The name and description fields show the record, so they are refreshed here, and the preview
    // is drawn from the new name.
    mdlDialog_itemsSynch(db);
    ccRedrawPreview(db);
}

/* the filter history: the newest first, no entry twice, at most this many */
constexpr long kFilterHistory = 12;

StringListP ccHistory(MSDialog* db, RawItemHdr** raw)
{
    // raw is optional and comes back null together with the list when the item is missing.
    DialogItem* it = ccItem(db, RTYPE_ComboBox, DRAFTCHOOSECELL_ITEM_FilterHistory);
    if (raw)
        *raw = it ? it->rawItemP : nullptr;
    return it ? mdlDialog_comboBoxGetStrListP(it->rawItemP) : nullptr;
}

void ccRememberFilter(MSDialog* db)
{
    StringListP history = ccHistory(db, nullptr);
    const std::wstring filter = ccWide(ccRecord().cFilterStringA);
    if (!history || filter.empty())
        return;
    // Runs from the end, because deleting a member moves the later ones down and would make a
    // forward loop skip one. Case matters here: "bolt" and "Bolt" are two entries.
    for (long i = mdlStringList_size(history) - 1; i >= 0; --i)
        if (ccMember(history, i) == filter)
            mdlStringList_deleteMember(history, i, 1);
    long at = 0;
    if (mdlStringList_insertMember(&at, history, 0, 1) == SUCCESS)
        mdlStringList_setMember(history, at, filter.c_str(), nullptr);
    // With 13 entries after the insertion, the one at index 12, the oldest, is removed.
    if (const long count = mdlStringList_size(history); count > kFilterHistory)
        mdlStringList_deleteMember(history, kFilterHistory, count - kFilterHistory);
}

// Takes over a new grid cell size. 0 means that the size item has already written the record
// through its access string. The grid itself is redrawn by the caller.
void ccCellSizeChanged(MSDialog* db, int pixels)
{
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    if (pixels > 0)
        s.iUserCellSize = pixels;
    s.cellPixSizeS[0] = s.cellPixSizeS[1] = s.iUserCellSize;
    // Cached images are painted at their own size, so those made for another cell size have to be
    // rendered again.
    draftChooseCell_freeAllImages();
    draftChooseCell_setDisplayedItems(db);
    ccRelayout(db);
}

} // namespace

void draftChooseCellHooks_comboBox(DialogItemMessage* message)
{
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    MSDialog*   db = message->db;
    DialogItem* item = message->dialogItemP;
    // Without an item the id is 0.
    const Int32 id = item ? item->id : 0;
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (id == DRAFTCHOOSECELL_ITEM_List)
        {
            // Each opening starts without a filter, and this has to happen before the list is
            // filled below.
            s.cFilterStringA[0] = 0;
            draftChooseCell_freeAllImages();
            // With no cell chosen yet, the host's active cell is taken. updateListBox then looks
            // for it and selects it if the library has it.
            if (!s.cCellNameA[0])
            {
                WString active;
                ActiveParams::GetValue(active, ACTIVEPARAM_CELLNAME);
                ccSet(s.cCellNameA, active.c_str());
            }
            if (StringListP list = mdlStringList_create(0, 1))
            {
                // Two columns, name and description. The empty list must be attached before
                // updateListBox, which fetches it back from the item.
                mdlDialog_listBoxSetStrListP(item->rawItemP, list, 2);
                draftChooseCellHooks_updateListBox(db);
            }
        }
        else if (id == DRAFTCHOOSECELL_ITEM_Library)
        {
            if (StringListP libraries = cellSettingsDialog_libraryList())
                mdlDialog_comboBoxSetStrListP(item->rawItemP, libraries, 1);
        }
        else if (id == DRAFTCHOOSECELL_ITEM_FilterHistory)
        {
            StringListP   history = nullptr;
            RscFileHandle file = 0;
            // The history is kept in the user's preference file, under the item's own id, and
            // written back when the item is destroyed.
            if (mdlDialog_userPrefFileOpen(&file, RSC_READONLY) == SUCCESS)
            {
                history = mdlResource_loadStringList(file, DRAFTCHOOSECELL_ITEM_FilterHistory);
                mdlResource_closeFile(file);
            }
            // No file or no saved history, as on first use: begin with an empty list so that
            // filters can still be remembered.
            if (!history)
                history = mdlStringList_create(0, 1);
            if (history)
                mdlDialog_comboBoxSetStrListP(item->rawItemP, history, 1);
        }
        break;
    case DITEM_MESSAGE_INIT:
        // Settings kept per library and cell are read here and written when the item is destroyed,
        // both only if the user asked for that and a library is known.
        if (id == DRAFTCHOOSECELL_ITEM_Library && s.iSaveSettingsUnique && s.cCellLibraryA[0])
            draftChooseCell_loadSettings(ccChosenLibrary().c_str(), ccWide(s.cCellNameA).c_str());
        break;
    case DITEM_MESSAGE_DESTROY:
        if (id == DRAFTCHOOSECELL_ITEM_List)
        {
            StringListP list = mdlDialog_listBoxGetStrListP(item->rawItemP);
            // The list is taken off the item before it is destroyed, so the item is not left
            // holding a freed list.
            mdlDialog_listBoxSetStrListP(item->rawItemP, nullptr, 2);
            mdlStringList_destroy(list);
        }
        else if (id == DRAFTCHOOSECELL_ITEM_Library)
        {
            if (s.iSaveSettingsUnique && s.cCellLibraryA[0])
                draftChooseCell_saveSettings(ccChosenLibrary().c_str(), ccWide(s.cCellNameA).c_str());
            StringListP list = mdlDialog_comboBoxGetStrListP(item->rawItemP);
            mdlDialog_comboBoxSetStrListP(item->rawItemP, nullptr, 1);
            mdlStringList_destroy(list);
        }
        else if (id == DRAFTCHOOSECELL_ITEM_FilterHistory)
        {
            StringListP   history = mdlDialog_comboBoxGetStrListP(item->rawItemP);
            RscFileHandle file = 0;
            // An empty history is not written, so an earlier saved one stays in the file.
            if (history && mdlStringList_size(history) > 0 &&
                mdlDialog_userPrefFileOpen(&file, RSC_READWRITE) == SUCCESS)
            {
                mdlResource_addStringList(file, DRAFTCHOOSECELL_ITEM_FilterHistory, history);
                mdlResource_closeFile(file);
            }
            mdlDialog_comboBoxSetStrListP(item->rawItemP, nullptr, 1);
            mdlStringList_destroy(history);
        }
        break;
    case DITEM_MESSAGE_BUTTON:
        // Buttons act on release only; otherwise one click would count for both the press and the
        // release.
        if (message->u.button.buttonTrans != BUTTONTRANS_UP)
            break;
        // A double click starts the placement again even if the row did not change. It is tested
        // before the reset button, so it comes first for either button.
        if (id == DRAFTCHOOSECELL_ITEM_List && message->u.button.clicked >= 2)
            draftChooseCellHooks_startCellPlacement(gSettings.dialog.draft.iActiveFeatureID);
        else if (id == DRAFTCHOOSECELL_ITEM_List && message->u.button.buttonNumber == RESET_BUTTON)
            mdlDialog_popupMenuOpen(db, DRAFTCHOOSECELL_POPUP_Menu, &message->u.button.pt);
        else if (id == DRAFTCHOOSECELL_ITEM_Browse)
            mdlDialog_cmdNumberQueue(0, DRAFTCHOOSECELL_CMD_Browse, nullptr, nullptr);
        else if (id == DRAFTCHOOSECELL_ITEM_ClearCacheBtn)
            mdlDialog_cmdNumberQueue(0, DRAFTCHOOSECELL_CMD_ClearCache, nullptr, nullptr);
        else if (id == DRAFTCHOOSECELL_ITEM_FilterPopup || id == DRAFTCHOOSECELL_ITEM_LibraryPopup)
        {
            // Opens the menu at the lower left corner of the button, as if it dropped down from
            // it.
            const Point2d at{item->rect.origin.x, item->rect.corner.y};
            mdlDialog_popupMenuOpen(db, DRAFTCHOOSECELL_POPUP_Menu, &at);
        }
        break;
    case DITEM_MESSAGE_KEYSTROKE:
        // Keys in the other items are left to the host.
        if (id != DRAFTCHOOSECELL_ITEM_FilterText)
        {
            message->msgUnderstood = false;
            break;
        }
        /* each key refilters, as a change does */
        mdlDialog_itemSetState(nullptr, db, message->itemIndex);
        // The typed text has just been put into the record, which is where the refill reads the
        // filter from.
        draftChooseCellHooks_updateListBox(db);
        ccDrawGrid(db);
        break;
    case DITEM_MESSAGE_STATECHANGED:
    {
        const bool changed = message->u.stateChanged.reallyChanged != 0;
        switch (id)
        {
        case DRAFTCHOOSECELL_ITEM_List:
            ccChooseRow(db, item);
            break;
        case DRAFTCHOOSECELL_ITEM_ApplyScale:
        case DRAFTCHOOSECELL_ITEM_PlaceOption:
            draftChooseCellHooks_startCellPlacement(gSettings.dialog.draft.iActiveFeatureID);
            break;
        case DRAFTCHOOSECELL_ITEM_Library:
            if (changed)
                draftChooseCell_libraryChanged(db);
            break;
        case DRAFTCHOOSECELL_ITEM_CellSize:
            if (changed)
                ccCellSizeChanged(db, 0);
            break;
        case DRAFTCHOOSECELL_ITEM_CellSizeChoice:
        {
            MSValueDescr value{};
            int          format = 0;
            mdlDialog_itemGetValue(&format, &value, nullptr, db, message->itemIndex, 0);
            const int index = value.value.lVal;
            // In the same order as kChooseCellSizes, whose index arrives here. An index outside 0
            // to 4 is ignored.
            static const int kSizes[] = {32, 48, 64, 96, 128};
            if (index >= 0 && index < 5)
                ccCellSizeChanged(db, kSizes[index]);
            break;
        }
        case DRAFTCHOOSECELL_ITEM_ModeList:
        case DRAFTCHOOSECELL_ITEM_ModeGrid:
            draftChooseCell_setDisplayedItems(db);
            ccRelayout(db);
            break;
        case DRAFTCHOOSECELL_ITEM_ShowFilter:
            // The toggle has already changed the flag through its access string, so the flag tells
            // which way it went. The command then sets the same value again and does the layout.
            mdlDialog_cmdNumberQueue(0, s.iShowFilter ? DRAFTCHOOSECELL_CMD_ShowFilter : DRAFTCHOOSECELL_CMD_HideFilter,
                                     nullptr, nullptr);
            break;
        case DRAFTCHOOSECELL_ITEM_ShowLibrary:
            mdlDialog_cmdNumberQueue(
                0, s.iShowCellLib ? DRAFTCHOOSECELL_CMD_ShowLibrary : DRAFTCHOOSECELL_CMD_HideLibrary, nullptr,
                nullptr);
            break;
        case DRAFTCHOOSECELL_ITEM_MatchNames:
        case DRAFTCHOOSECELL_ITEM_MatchDescr:
        {
            MSValueDescr value{};
            int          format = 0;
            mdlDialog_itemGetValue(&format, &value, nullptr, db, message->itemIndex, 0);
            // Bit 1 stands for names and bit 2 for descriptions. With both on the value is 3, and
            // switching names off leaves 2.
            const int bit = id == DRAFTCHOOSECELL_ITEM_MatchNames ? 1 : 2;
            s.iActiveFilter = value.value.lVal ? (s.iActiveFilter | bit) : (s.iActiveFilter & ~bit);
            // The two toggles can also belong to the other cell dialog, which refreshes a list of
            // its own.
            if (mdlDialog_getDialogId(db) == DIALOGID_ChooseCell)
                cellSettingsDialog_refreshCellList(db);
            else
                draftChooseCellHooks_updateListBox(db);
            break;
        }
        case DRAFTCHOOSECELL_ITEM_FilterText:
            // Remembered here, when the text is committed, and not in the keystroke case, so
            // half-typed filters do not fill the history.
            ccRememberFilter(db);
            draftChooseCellHooks_updateListBox(db);
            break;
        case DRAFTCHOOSECELL_ITEM_FilterHistory:
        {
            RawItemHdr* raw = nullptr;
            StringListP history = ccHistory(db, &raw);
            // Without a chosen row there is no filter to take over.
            const int   row = raw ? mdlDialog_comboBoxGetIndex(raw) : -1;
            if (!history || row < 0)
                break;
            // The record is set first and the text item is then synchronised from it, so the box
            // and the filter agree.
            ccSet(s.cFilterStringA, ccMember(history, row));
            if (DialogItem* text = ccItem(db, RTYPE_Text, DRAFTCHOOSECELL_ITEM_FilterText))
                mdlDialog_itemSynch(db, text->itemIndex);
            draftChooseCellHooks_updateListBox(db);
            break;
        }
        default:
            break;
        }
        // Reached by all the cases of the inner switch, since their breaks leave only that switch.
        // In list mode the call returns at once.
        ccDrawGrid(db);
        break;
    }
    default:
        message->msgUnderstood = false;
        break;
    }
}

void draftChooseCellHooks_generic(DialogItemMessage* message)
{
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    MSDialog*   db = message->db;
    DialogItem* item = message->dialogItemP;
    const Int32 id = item ? item->id : 0;
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_DRAW:
        if (id == DRAFTCHOOSECELL_ITEM_GridCell)
            draftChooseCell_redrawSingleCellIcon(db, item);
        else if (id == DRAFTCHOOSECELL_ITEM_Preview && s.cCellNameA[0])
            draftChooseCell_drawCellDetail(db, &item->rect, ccWide(s.cCellNameA).c_str(), false, true);
        break;
    case DITEM_MESSAGE_BUTTON:
    {
        // The other items that use this hook, the preview and the scroll bar, take no action on a
        // click.
        if (id != DRAFTCHOOSECELL_ITEM_GridCell || message->u.button.buttonTrans != BUTTONTRANS_UP)
            break;
        if (message->u.button.buttonNumber == RESET_BUTTON)
        {
            mdlDialog_popupMenuOpen(db, DRAFTCHOOSECELL_POPUP_Menu, &message->u.button.pt);
            break;
        }
        if (s.presets.iAllowAnyCell)
        {
            StringListP list = ccList(db);
            const int   cell = ccGridCell(item);
            if (cell >= 0 && list)
            {
                ccSet(s.cCellNameA, ccMember(list, 2L * cell));
                ccSet(s.cCellDescrA, ccMember(list, 2L * cell + 1));
                // The new index is stored before either item is redrawn, because the redraw
                // compares against it: the old item then comes out raised and the new one sunk.
                const int previous = s_lastGridItem;
                s_lastGridItem = item->itemIndex;
                if (DialogItem* before = previous >= 0 ? mdlDialog_itemGetByIndex(db, previous) : nullptr;
                    before && before->id == DRAFTCHOOSECELL_ITEM_GridCell)
                    draftChooseCell_redrawSingleCellIcon(db, before);   /* raised again */
                draftChooseCell_redrawSingleCellIcon(db, item);         /* sunk */
            }
        }
        // Also runs when the feature fixes the cell; the click then places that cell, whichever
        // picture was hit.
        draftChooseCellHooks_startCellPlacement(gSettings.dialog.draft.iActiveFeatureID);
        break;
    }
    case DITEM_MESSAGE_BALLOON:
    {
        std::wstring name, description;
        if (id == DRAFTCHOOSECELL_ITEM_Preview)
        {
            name = ccWide(s.cCellNameA);
            description = ccWide(s.cCellDescrA);
        }
        else if (id == DRAFTCHOOSECELL_ITEM_GridCell)
        {
            StringListP list = ccList(db);
            const int   cell = ccGridCell(item);
            // A grid item without a cell has nothing to tell, so no balloon appears.
            if (cell < 0)
                break;
            name = ccMember(list, 2L * cell);
            description = ccMember(list, 2L * cell + 1);
        }
        else
        {
            message->msgUnderstood = false;
            break;
        }
        std::wstring text = L"Cell Name: " + name + L"\nDescription: " + description;
        QXLIB_SYMBOLOGYFEATURE* feature = ccActiveFeature();
        // The extra line explains a grey picture: the feature fixes its cell and this is another
        // one.
        if (!s.presets.iAllowAnyCell && feature && ccLower(name) != ccLower(ccWide(s.cCellNameA)))
        {
            char path[1024] = "";
            feature_buildFullPathNameA(path, feature, true, false);
            // Limits the path to 767 characters before it goes into the balloon.
            path[767] = 0;
            WChar wide[1024] = L"";
            qxData_wideFromCp1252Field(wide, 1024, path, sizeof path);
            text += L"\nCell name not allowed for feature: '" + std::wstring(wide) + L"'";
        }
        mdlWindow_balloonShow(db, &message->u.balloon.pt, text.c_str());
        break;
    }
    case DITEM_MESSAGE_STATECHANGED:
        if (id == DRAFTCHOOSECELL_ITEM_ScrollBar)
        {
            int value = 0;
            mdlDialog_scrollBarGetInfo(nullptr, nullptr, nullptr, nullptr, &value, item->rawItemP);
            // The bar's value is the grid row at the top, so it is stored unchanged and the grid
            // is drawn from there.
            s.iScrollBarYPos = value;
            ccDrawGrid(db);
        }
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void draftChooseCellHooks_icon(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    // Anything but a button release goes back to the host, including the request to draw, so the
    // host paints the icon.
    if (message->messageType != DITEM_MESSAGE_BUTTON || message->u.button.buttonTrans != BUTTONTRANS_UP)
    {
        message->msgUnderstood = false;
        return;
    }
    // Recorded before the command is queued, since the command runs later and has no message to
    // tell it which dialog was clicked.
    ccRecord().iLastFilterDialogId = message->dialogId;
    mdlDialog_cmdNumberQueue(0, DRAFTCHOOSECELL_CMD_ClearFilter, nullptr, nullptr);
}

void draftChooseCellHooks_sash(DialogItemMessage* message)
{
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    message->msgUnderstood = true;
    if (message->messageType != DITEM_MESSAGE_BUTTON)
    {
        message->msgUnderstood = false;
        return;
    }
    /* the sash moves across: the drag's end is its new left edge (dialog units) */
    MSDialog* db = message->db;
    int width = 0, height = 0;
    ccWindowSize(db, &width, &height);
    // The maximum is held at 60 or more, because std::clamp needs its limits in order even in a
    // very narrow window. At w = 420 it is 325.
    const int maximum = std::max(60, mdlDialog_toDCoord(db, width) - 95);
    const int at = std::clamp(message->u.sash.end, 60, maximum);
    const int before = s.iSashLastX;
    s.iSashLastX = at;
    // The layout is skipped only when the result equals both the stored position and the drag's
    // start. In other cases it puts the sash and both sides where the limited position says.
    if (at != before || at != message->u.sash.start)
        ccRelayout(db);
}

/* ---- key-ins ---- */

void cmd_quillmarsh_draftcmd_selectcell_relayout(const MSWChar* /*unparsed*/)
{
    // Does nothing when the selector has been closed between the queueing of the command and its
    // run.
    MSDialog* db = draftChooseCellHooks_getDialog(nullptr);
    if (!db)
        return;
    ccDrawGrid(db);
    draftChooseCell_setDisplayedItems(db);
    ccRelayout(db);
}

void cmd_quillmarsh_draftcmd_selectcell_dialog(const MSWChar* unparsed)
{
    int id = -1;
    if (unparsed)
    {
        wchar_t* end = nullptr;
        // Reads leading digits and ignores what follows them. Text without a number, 0 and
        // negative numbers all leave the id at -1, no feature.
        const long value = std::wcstol(unparsed, &end, 10);
        if (end != unparsed && value > 0)
            id = int(value);
    }
    // Stored even when it is -1, because later clicks in the window start their placement from
    // this id.
    gSettings.dialog.draft.iActiveFeatureID = id;
    draftChooseCell_openDialog(id > 0 ? feature_getById(gSettings.featureForest, id) : nullptr);
}

void cmd_quillmarsh_draftcmd_selectcell_focus(const MSWChar* /*unparsed*/)
{
    MSDialog* db = draftChooseCellHooks_getDialog(nullptr);
    if (!db)
        return;
    mdlWindow_toFront(db);
    // Passes the keyboard to the list, so the user can go on choosing after a placement has been
    // started.
    if (DialogItem* list = ccItem(db, RTYPE_ListBox, DRAFTCHOOSECELL_ITEM_List))
        mdlDialog_focusItemIndexSet(db, list->itemIndex, true);
}

void cmd_quillmarsh_draftcmd_selectcell_browse(const MSWChar* /*unparsed*/)
{
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& s = ccRecord();
    // The start folder is looked for in this order: the record's library, the host's active
    // library, then the first folder of MS_CELL.
    std::wstring folder = ccChosenLibrary();
    if (folder.empty())
    {
        WChar active[MAXFILELENGTH] = L"";
        if (qxCell_getActiveLibraryN(active, MAXFILELENGTH) == QX_SUCCESS)
            folder = active;
    }
    if (!folder.empty())
    {
        // Keeps what stands before the last slash of either kind. A bare file name has no folder
        // and leads on to MS_CELL.
        const size_t slash = folder.find_last_of(L"/\\");
        folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
    }
    if (folder.empty())
    {
        WString cells;
        if (mdlSystem_getCfgVar(&cells, L"MS_CELL") == SUCCESS)
        {
            folder = cells.c_str();
            // MS_CELL can list several folders separated by semicolons, and only the first is
            // used. Without a semicolon the whole text stays.
            folder = folder.substr(0, folder.find(L';'));
        }
    }
    FileOpenParams params{};
    params.defaultFile = L"*.cel";
    params.defaultFilter = L"*.cel";
    params.filterList = L"*.cel,MicroStation Cell Libraries [*.cel]";
    // Points into folder, which must neither change nor go out of scope until the file dialog has
    // returned.
    params.defaultDir = folder.c_str();
    params.title = L"Find Cell Library";
    WChar chosen[MAXFILELENGTH] = L"";
    // Cancelling leaves the record and the window as they were.
    if (mdlDialog_fileOpenExt(chosen, &params) != SUCCESS || !chosen[0])
        return;
    ccSet(s.cCellLibraryA, chosen);
    draftChooseCell_libraryChanged(draftChooseCellHooks_getDialog(nullptr));
}

/* A part of the selector shown or hidden: a hidden part's items go before the layout
   gives its room away, a shown part's after the layout has made room for them. */
static void ccShowPart(Int32& flag, bool show)
{
    // Set through the reference into the settings record, and before the check for a window: with
    // the selector closed the choice still counts for the next opening.
    flag = show ? 1 : 0;
    MSDialog* db = draftChooseCellHooks_getDialog(nullptr);
    if (!db)
        return;
    if (!show)
        draftChooseCell_setDisplayedItems(db);
    ccRelayout(db);
    // Comes after the layout, which has moved the list's rectangle up or down and with it the
    // grid's area.
    ccDrawGrid(db);
    if (show)
        draftChooseCell_setDisplayedItems(db);
}

void cmd_quillmarsh_draftcmd_selectcell_showlibrary(const MSWChar* /*unparsed*/)
{
    ccShowPart(ccRecord().iShowCellLib, true);
}

void cmd_quillmarsh_draftcmd_selectcell_hidelibrary(const MSWChar* /*unparsed*/)
{
    ccShowPart(ccRecord().iShowCellLib, false);
}

void cmd_quillmarsh_draftcmd_selectcell_hidefilter(const MSWChar* /*unparsed*/)
{
    ccShowPart(ccRecord().iShowFilter, false);
}

void cmd_quillmarsh_draftcmd_selectcell_showfilter(const MSWChar* /*unparsed*/)
{
    ccShowPart(ccRecord().iShowFilter, true);
}

/* the list, layout, placement and grid half of a library change (the settings half is in
   draftChooseCell.cpp) */
void draftChooseCell_libraryChangedDialog(MSDialog* db)
{
    // A library can be chosen while the selector is closed; then there is nothing to update here.
    if (!db)
        return;
    draftChooseCell_setDisplayedItems(db);
    // A docked window's size belongs to its dock, so it is laid out by a queued command and not by
    // changing its extent.
    if (mdlWindow_dockStateGet(db) != WINDOW_DOCKSTATE_FLOATING)
        mdlDialog_cmdNumberQueue(0, DRAFTCHOOSECELL_CMD_Relayout, nullptr, nullptr);
    else
    {
        BSIRect extent{};
        mdlWindow_extentGet(&extent, db);
        // Widens the floating window by one pixel, so that the resize handler lays out the items
        // and draws the grid for the new library.
        ++extent.corner.x;
        mdlWindow_extentSet(db, &extent);
    }
    // Starts placement again, as the record may name another cell after the change of library.
    draftChooseCellHooks_startCellPlacement(gSettings.dialog.draft.iActiveFeatureID);
}
