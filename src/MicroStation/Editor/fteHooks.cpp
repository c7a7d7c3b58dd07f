/* The feature table editor's hooks: the dialog with its table locks, the feature list,
   the tab pages, the filter text, the select buttons, the multi-set dialog and the VORNEL
   status entry of its menu. */
#include "fteHooks.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>
#include "conformDisplay.h"
#include "dialog.h"
#include "dialogClose.h"
#include "dialogListBox.h"
#include "draftDialog.h"
#include "errorMsg.h"
#include "featureForest.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "fileDict.h"
#include "fteCommands.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "fteOptsHook.h"
#include "fteResources.h"
#include "fteSet.h"
#include "fteSymbologyPickers.h"
#include "comSymbRead.h"
#include "featureSymbText.h"
#include "mdlDimStyle.h"
#include "mdlFont.h"
#include "mdlText.h"
#include "mdlTextStyle.h"
#include "qxComboBox.h"
#include "login.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlDataObject.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlSelect.h"
#include "menu.h"
#include "qxColour.h"
#include "qxConfig.h"
#include "qxDgnFile.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxLevel.h"
#include "qxList.h"
#include "qxListModel.h"
#include "qxStringDynamic.h"
#include "qxStringTruncate.h"
#include "qxSystem.h"
#include "qxTChar.h"
#include "toolsServices.h"

namespace {

/* the smallest editor, in dialog units */
constexpr int kFteMinWidth = 372;
constexpr int kFteMinHeight = 420;
/* the create message's interest bits the editor asks for */
constexpr UInt32 kFteInterests = 0x18248;
/* a resize the host asks for without a new layout */
constexpr int kFteResizeNoLayout = 4;
/* the tag pages an option dialog loads when attached tags are checked */
constexpr Int32 kFteTagPagesList = 56311;
constexpr Int32 kFteSelectAll = 34065;
constexpr Int32 kFteSelectNone = 34066;
constexpr Int32 kFteFilterText = 36434;
constexpr Int32 kFteClearFilterIcon = 39966;
/* control keys of the list, by their code modulo 32 */
constexpr int kFteKeyCopy = 3;
// The modulo folds the forms of one key together: Ctrl+V as 22, 'V' as 86 and 'v' as 118 all leave
// 22.
constexpr int kFteKeyPaste = 22;
constexpr int kFteKeyCut = 24;

// Result of building a lock path. The path is to be used only while ok is true; otherwise the
// buffer may hold nothing useful.
struct FteTableLockPath
{
    TChar path[MAXFILELENGTH] = {};
    bool  ok = false;
};

/* the dictionary the table's lock file lies beside */
FteTableLockPath fteHooksLockPath(const FEATURE_TABLE_INFO& info)
{
    // Built afresh for both taking and releasing a lock, so both sides arrive at the same path
    // from the table's short name.
    FteTableLockPath p;
    p.ok = featureTable_getDictionaryPath(p.path, info.cShortNameA, L"dict", nullptr) == QX_SUCCESS;
    return p;
}

// Turns a Windows-1252 field of a fixed size into a wide string. The buffer is one character
// longer than the field, so a field filled to its last byte still has room for the terminator.
std::wstring fteHooksWide(const char* field, size_t bytes)
{
    std::vector<WChar> text(bytes + 1);
    qxData_wideFromCp1252Field(text.data(), text.size(), field, bytes);
    return text.data();
}

// The index counts from 1, as both lock loops do. The member may be null, and the callers test for
// it.
FEATURE_TABLE_INFO* fteHooksTable(int index)
{
    return static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, index));
}

// Locks belong to dictionary storage only; in another storage mode, or with no table list loaded,
// the editor opens without taking any.
bool fteHooksLocking()
{
    return gSettings.login.Type == STORAGE_MODE_DICTIONARY && gSettings.tableList;
}

/* Releases the lock files the editor holds; a lock that cannot be removed is reported. */
void fteHooksUnlockTables()
{
    // Storage mode and edit rights are not asked here: a non-null pLockFile is the one sign that a
    // lock is held, so locks are released even if those settings changed since.
    if (!gSettings.tableList)
        return;
    for (int i = 1; i <= qxList_getSize(gSettings.tableList); ++i)
    {
        FEATURE_TABLE_INFO* info = fteHooksTable(i);
        if (!info || !info->pLockFile)
            continue;
        FteTableLockPath p = fteHooksLockPath(*info);
        // the stream is let go of even when the file cannot be removed
        if (!p.ok || qxFile_deleteLockFile(&info->pLockFile, p.path) != QX_SUCCESS)
        {
            const std::wstring text = L"WARNING: Could not remove the exclusive lock on table '" +
                                      fteHooksWide(info->cShortNameA, sizeof info->cShortNameA) +
                                      L"'.\n\nThis probably means another user is currently editing the table.";
            // Four elements per wide character leave room for a multibyte encoding. For 200
            // characters that is 801 elements, of which 800 are offered to the conversion, so the
            // last one stays zero as terminator.
            std::vector<TChar> shown(text.size() * 4 + 1);
            qxTChar_fromwcs(shown.data(), text.c_str(), shown.size() - 1);
            errorMsg_logMessage(shown.data(), MSGBOX_OK_119, MSGBOX_ICON_WARNING, true);
        }
    }
}

/* Takes the lock file of every loaded table. A table somebody else holds makes the editor
   read-only, or with Cancel abandons the opening: false, and the locks taken for this
   opening are released again so that nobody is shut out by them. */
bool fteHooksLockTables()
{
    // A user who may not edit takes no locks and so shuts nobody out; the opening still goes on.
    if (!fteHooksLocking() || !tools_allowFeatureEdit())
        return true;
    const bool interactive = !gSettings.iNonGraphical;

    for (int i = 1; i <= qxList_getSize(gSettings.tableList); ++i)
    {
        FEATURE_TABLE_INFO* info = fteHooksTable(i);
        // A table whose lock is already held is passed over, so that the editor does not run into
        // its own lock file.
        if (!info || info->pLockFile)
            continue;
        FteTableLockPath p = fteHooksLockPath(*info);
        if (p.ok)
            info->pLockFile = login_createLockFile(p.path, interactive);
        // A path that could not be built and a lock that was refused both leave pLockFile null and
        // are treated alike from here on.
        if (info->pLockFile)
            continue;
        DICTIONARY_SETTINGS_FTE& fte = gSettings.dialog.fte;
        // The question is put for each table that fails. Once it is suppressed, or in a
        // non-graphical session, the code goes straight on to read-only.
        if (!fte.bSuppressLockWarning && interactive)
        {
            const std::wstring text = L"WARNING: Could not get an exclusive lock for table '" +
                                      fteHooksWide(info->cShortNameA, sizeof info->cShortNameA) +
                                      L"'.\n\nThis probably means another user is currently editing the table. "
                                      L"The Feature Table Editor will now open in read-only mode.";
            bool suppress = false;
            const int action = mdlDialog_openChoiceBox(MSGBOX_OKCANCEL_TOGGLE_1304, L"Feature Table Locked",
                                                       text.c_str(), nullptr, nullptr,
                                                       L"Do not show this message in the future.", &suppress,
                                                       MSGBOX_ICON_WARNING);
            // The tick is stored before the answer is looked at, so it counts even when the user
            // presses Cancel.
            if (suppress)
                fte.bSuppressLockWarning = true;
            if (action == ACTIONBUTTON_CANCEL)
            {
                fteHooksUnlockTables();
                return false;
            }
        }
        // The loop goes on after this, so the remaining tables are still locked although the
        // editor is already read-only. One failing table is enough to make the whole editor
        // read-only.
        const UInt8 readOnly = 1;
        fteDialog_openedReadOnly(&readOnly);
        fte.bLockReadOnly = true;
    }
    return true;
}

// Runs at the dialog's init message: items, last window size, menu, then the locks. The locks come
// last because a Cancel there closes a dialog that is already built.
void fteHooksOpened(MSDialog* db)
{
    bool vornel = false;
    qxConfig_getBoolean(TEXT("_QUILLMARSH_SUPPORT_VORNEL"), &vornel);
    if (RawItemHdr* box = fteDialog_getListBoxP())
    {
        bool found = false;
        // A row and column of -1 start the search before the first cell; the call then moves them
        // to the selected cell it finds.
        int row = -1, col = -1;
        mdlDialog_listBoxGetNextSelection(&found, &row, &col, box);
        const QXLIB_SYMBOLOGYFEATURE* feature = found ? featureListBox_getFeatureByRow(box, row) : nullptr;
        if (feature && !feature_isGroup(feature))
            fteDialog_updateItems(db, true);
    }
    const DICTIONARY_SETTINGS_FTE& fte = gSettings.dialog.fte;
    // Sizes of zero mean that none has been remembered yet, and the window keeps the size it was
    // created with.
    if (fte.iLastWinWidth > 0 && fte.iLastWinHeight > 0)
    {
        BSIRect extent{};
        mdlWindow_extentGet(&extent, db);
        // The corner is inclusive, hence the minus one: an origin of 100 and a width of 400 give a
        // corner at 499, which is again 400 pixels.
        extent.corner.x = extent.origin.x + fte.iLastWinWidth - 1;
        extent.corner.y = extent.origin.y + fte.iLastWinHeight - 1;
        mdlWindow_extentSet(db, &extent);
        // Setting the extent sizes the window; this call lays the items out for the same width and
        // height.
        fteDialog_resize(db, fte.iLastWinWidth, fte.iLastWinHeight);
    }
    mdlDialog_itemsSynch(db);
    if (vornel)
    {
        fteResources_insertMenus(db);   // the entry goes into the Report menu
        // Must follow the insertion of the menus: it looks the VORNEL menu up in the menu bar and
        // returns without doing anything when the menu is not there.
        fteHooks_insertVORNELStatusMenuItem();
    }
    // The close goes through the command queue because the dialog is still inside its own init
    // message at this point.
    if (!fteHooksLockTables())
        mdlDialog_closeCommandQueue(db);
}

/* The close request: unsaved changes first; only when they are settled does the editor go. */
void fteHooksClosing(DialogMessage* message)
{
    MSDialog* db = message->db;
    // Nothing has been released yet when this fails, so a cancelled close leaves the editor
    // running with its locks, filter and selection as they were.
    if (!file_fileClose(false))
    {
        message->u.beforeDestroy.cancel = true;
        return;
    }
    fteHooksUnlockTables();
    // Cleared with the locks, so that the next opening works its read-only state out from the
    // locks it gets then.
    gSettings.dialog.fte.bLockReadOnly = false;
    dialog_closeAllWindows(false, false);
    // A conformance run started from this dialog must not outlive it. The id is cleared before the
    // run is stopped; a run belonging to another dialog is left alone.
    if (gSettings.conformRun.runningDialogId == FTEDIALOG_ID)
    {
        gSettings.conformRun.runningDialogId = 0;
        conform_stop(true);
    }
    dialog_forgetFocusDialog(FTEDIALOG_ID);
    // The filter text lives in the settings and would come back at the next opening; it is kept
    // only when the option to save it is on.
    if (!gSettings.dialog.draft.iSaveFilterString)
        gSettings.dialog.fte.filter.cStringFilterA[0] = 0;
    // The flag is set by the select-all button. Without it the selection set is left as it is, so
    // elements the user picked before closing stay selected.
    if (gSettings.dialog.fte.bSelectedElements)
    {
        gSettings.dialog.fte.bSelectedElements = false;
        mdlSelect_freeAll();
    }
    mdlDialog_itemsSynch(db);
}

void fteHooksWindowMoving(DialogMessage* message)
{
    // Left without setting handled, so the host applies its own size and the remembered size does
    // not change.
    if (message->u.windowMoving.whichCorners == kFteResizeNoLayout)
        return;
    MSDialog* db = message->db;
    // Width and height are references into the message: the limits applied below are thereby also
    // what the host reads back.
    int& width = message->u.windowMoving.newWidth;
    int& height = message->u.windowMoving.newHeight;
    // The minimum is in dialog units and the request in pixels, so it is converted first. If 372
    // units came to 558 pixels, a request for 500 would become 558.
    width = std::max(width, mdlDialog_toPixels(db, kFteMinWidth));
    height = std::max(height, mdlDialog_toPixels(db, kFteMinHeight));
    fteDialog_resize(db, width, height);
    // The limited size is remembered, not the requested one; fteHooksOpened restores it at the
    // next opening.
    gSettings.dialog.fte.iLastWinWidth = width;
    gSettings.dialog.fte.iLastWinHeight = height;
    message->u.windowMoving.handled = true;
}

/* the focus help of the item that got the focus */
void fteHooksFocusHelp(DialogItemMessage* message)
{
    // A message without an item has no type and id to look help up by, so nothing is shown.
    if (const DialogItem* item = message->dialogItemP)
        fteOptsHook_showFocusHelp(message->db, item->type, item->id);
}

/* ---- the feature list ---- */

void fteHooksFillList(RawItemHdr* box)
{
    // Rebuilds the rows from the feature forest with the current filter. Creation, opening or
    // closing a folder and a changed filter text all come through here.
    const DICTIONARY_SETTINGS_FTE_FILTER& filter = gSettings.dialog.fte.filter;
    dialog_refreshFeatureListBox(box, gSettings.featureForest, FEATURELIST_MODE_Editor, FEATURELIST_MASK_ALL,
                                 FEATURELIST_MASK_ALL, filter.cStringFilterA, filter.iFilterType, true, true, true,
                                 true);
}

void fteHooksDoubleClick(DialogItemMessage* message)
{
    RawItemHdr* box = message->dialogItemP->rawItemP;
    bool found = false;
    int row = -1, col = -1;
    mdlDialog_listBoxGetNextSelection(&found, &row, &col, box);
    QXLIB_SYMBOLOGYFEATURE* feature = found ? featureListBox_getFeatureByRow(box, row) : nullptr;
    if (!feature)
        return;
    // A group opens or closes in place; a feature queues the command that shows its options.
    if (feature_isGroup(feature))
    {
        // The exclusive or turns an open folder into a closed one and back. The flag lies in the
        // feature, not in the list box, so the rows do not change until the list is filled again.
        feature->iFlags ^= QXFEATURE_FLAG_FolderOpen;
        fteHooksFillList(box);
        // The draft dialog's list is refreshed too, because the folder flag is part of the feature
        // itself and not of this list box.
        draftDialog_process(draftDialog_refreshListBox, nullptr, 0, nullptr);
    }
    else
        mdlDialog_cmdNumberQueue(1, FTECOMMANDS_CMD_ShowOptions, L"", nullptr);
    mdlDialog_itemsSynch(message->db);
}

// Copy, paste and cut are not run here but queued by command number, so they take the same path as
// other uses of these commands.
void fteHooksKey(DialogItemMessage* message)
{
    UInt64 command = 0;
    switch (message->u.keystroke.keystroke % 32)
    {
    case kFteKeyCopy:
        command = FTECOMMANDS_CMD_CopyRows;
        break;
    case kFteKeyPaste:
        command = FTECOMMANDS_CMD_PasteRows;
        break;
    case kFteKeyCut:
        command = FTECOMMANDS_CMD_CutRows;
        break;
    default:
        // Any other key is handed back as not understood, which leaves it to the host's own
        // handling.
        message->msgUnderstood = false;
        return;
    }
    mdlDialog_cmdNumberQueue(1, command, L"", nullptr);
}

/* The full path of the row under the pointer and, in mode 3, its description. */
void fteHooksBalloon(DialogItemMessage* message)
{
    const Int16 mode = gSettings.dialog.fte.balloon.sListRowMode;
    // Below 1 the balloon is off. Mode 2 shows it only while a filter text is set; mode 1 and the
    // modes above 2 show it regardless of the filter.
    if (mode < 1 || (mode == 2 && !gSettings.dialog.fte.filter.cStringFilterA[0]))
        return;
    // The row comes from the pointer position in the message, so the balloon can describe a row
    // that is not selected.
    const QXLIB_SYMBOLOGYFEATURE* feature =
        featureListBox_getFeatureByRow(message->dialogItemP->rawItemP, message->u.balloon.row);
    if (!feature)
        return;
    TChar* path = nullptr;
    if (feature_buildFullPathNameExt(&path, feature, true, false) != QX_SUCCESS || !path)
        return;
    TChar shown[256] = {};
    // A long path is shortened in the middle, at a dot, so that its beginning and its end stay
    // readable. A result of 0 means this did not work; the path is then simply cut at 255
    // characters, and the zeroed buffer supplies the terminator.
    if (qxStringTruncate_atSeparator(shown, path, TEXT("..."), TEXT('.'), 256, nullptr, 0,
                                     QXSTRING_TRUNCATE_Middle) == 0)
        qxTChar_strncpy(shown, path, 255);
    // The path was allocated for this call and is released as soon as the shortened copy exists.
    qxStringDynamic_free(&path);
    WChar shownW[256 * 4] = {};
    qxTChar_towcs(shownW, shown, 256 * 4 - 1);
    std::wstring text = L"Full Path: " + std::wstring(shownW);
    const QXLIB_SYMBOLOGYDIALOG& d = feature->dialog;
    // The description is added only when it says more than the name: an empty one, or one equal to
    // the name, is left out.
    if (mode == 3 && d.cDescrA[0] && std::strncmp(d.cDescrA, d.cNameA, sizeof d.cDescrA) != 0)
        text += L"\nDescription: " + fteHooksWide(d.cDescrA, sizeof d.cDescrA);
    mdlWindow_balloonShow(message->db, &message->u.balloon.pt, text.c_str());
}

/* A drag from the list carries its selected cells; the drag may copy, move and scroll. */
constexpr UInt32 kFteDragEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_SCROLL;

// Handles both ends of a drag. The start collects the selected cells into a record and wraps it in
// a data object; the end frees the record and the object again.
void fteHooksDrag(DialogItemMessage* message)
{
    auto& drag = message->u.drag;
    if (drag.phase == DRAG_PHASE_END)
    {
        // The record can be reached only through the data object, so it is fetched and deleted
        // before the object is freed.
        auto* record = static_cast<FTE_DRAG_RECORD*>(
            mdlDataObject_getAppData(nullptr, drag.dataObject, gSettings.clipboardFormatFte));
        if (record)
        {
            // The cell array and the record are two allocations. The array goes first, since the
            // only pointer to it is in the record.
            delete[] record->cells;
            delete record;
        }
        mdlDataObject_free(drag.dataObject);
        drag.dataObject = nullptr;
        return;
    }
    RawItemHdr* box = message->dialogItemP->rawItemP;
    std::vector<FTE_DRAG_CELL> cells;
    bool found = false;
    int row = -1, col = -1;
    // Each call moves row and col on to the next selected cell, so one row can contribute several
    // entries, one per selected column.
    while (mdlDialog_listBoxGetNextSelection(&found, &row, &col, box) == SUCCESS && found)
        cells.push_back({row, col});
    if (cells.empty())
        return;   // nothing to drag
    // The record also names the dialog and the list item the drag comes from. It refers to the
    // cells by pointer, so the array has to stay alive until the end phase.
    auto* record = new FTE_DRAG_RECORD{new FTE_DRAG_CELL[cells.size()], int(cells.size()), message->dialogId,
                                       message->dialogItemP->id};
    std::copy(cells.begin(), cells.end(), record->cells);
    // The size covers the record alone, not the cells it points to; the format therefore makes
    // sense only inside this process.
    drag.dataObject = mdlDataObject_create(gSettings.clipboardFormatFte, record, sizeof *record);
    if (!drag.dataObject)
    {
        // Without a data object the end phase could not find the record again, so it is deleted
        // here.
        delete[] record->cells;
        delete record;
        return;
    }
    drag.effects = kFteDragEffects;
}

/* Dragged rows move below the row they are dropped on: cut, the target selected, paste. */
void fteHooksDrop(DialogItemMessage* message)
{
    auto& drop = message->u.drop;
    // Only data in the editor's own clipboard format is taken; anything else leaves before an
    // effect is set.
    drop.accepted = mdlDataObject_hasFormat(drop.dataObject, gSettings.clipboardFormatFte);
    if (!drop.accepted)
        return;
    drop.effect = DROPEFFECT_MOVE;
    // Earlier phases only report that a drop would be accepted and as a move. The rows are changed
    // in the drop phase alone.
    if (drop.phase != DROP_PHASE_DROP)
        return;
    RawItemHdr* box = message->dialogItemP->rawItemP;
    const int rows = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(box));
    if (rows == 0)
        return;
    // The drop index is turned into the row above the gap. With 10 rows, 5 gives row 4 and 0 stays
    // 0, while 14 gives 13 and is then brought back to the last row, 9. A negative index also ends
    // at the last row.
    int target = drop.dropIndex > 0 ? drop.dropIndex - 1 : drop.dropIndex;
    if (target < 0 || target >= rows)
        target = rows - 1;
    // The cut comes first because it needs the dragged rows to be still selected; the next calls
    // replace that selection.
    fte_cutRows(L"");
    // Clears the whole selection, so that the target is the only selected row when the paste looks
    // for its place. INT_MAX as last column covers however many columns the list has.
    mdlDialog_listBoxSelectCells(box, 0, rows - 1, 0, INT_MAX, false, false);
    mdlDialog_listBoxSelectCells(box, target, target, 0, INT_MAX, true, false);
    fte_pasteRows(L"");
    mdlDialog_listBoxSelectCells(box, target, target, 0, INT_MAX, true, true);
}

/* The working copy's level when it names one of the active model's levels. */
bool fteHooksWorkingLevel(unsigned* levelId)
{
    // Returns true only when the name is found for the active model; levelId should not be relied
    // on otherwise, which is why the callers start it at 0.
    const std::wstring level = fteHooksWide(symbologyDialog.required.cLevelNameA, QXSYMB_LEVELNAME_MAXCHARS);
    return qxLevel_getIdFromNameExt(levelId, level.c_str(), mdlModelRef_getActive(), nullptr, true, true) ==
           QX_SUCCESS;
}

void fteHooksListChanged(DialogItemMessage* message)
{
    MSDialog* db = message->db;
    RawItemHdr* box = message->dialogItemP->rawItemP;
    fteDialog_updateItems(db, true);
    bool found = false;
    int row = -1, col = -1;
    mdlDialog_listBoxGetNextSelection(&found, &row, &col, box);
    const QXLIB_SYMBOLOGYFEATURE* feature = found ? featureListBox_getFeatureByRow(box, row) : nullptr;
    bool more = false;
    int next = row, nextCol = col;
    if (found)
        mdlDialog_listBoxGetNextSelection(&more, &next, &nextCol, box);
    // With cells (4,0), (4,1) and (4,2) selected the loop runs out and more is false: one row.
    // With (4,0) and (6,0) it stops at row 6 with more still true: several rows.
    while (more && next == row)   // further columns of the same row
        mdlDialog_listBoxGetNextSelection(&more, &next, &nextCol, box);
    // The by-level step applies to one single feature in an open model; for a group, several rows
    // or no model the update above is all that happens.
    if (feature && !feature_isGroup(feature) && !more && mdlModelRef_getActive())
    {
        if (symbologyDialog.checks.iLevel)
        {
            unsigned levelId = 0;
            const bool resolved = fteHooksWorkingLevel(&levelId);
            // A null level id tells the pickers that the feature's level name was not found in the
            // model.
            fteHooks_syncV8SymbologyByLevel(mdlModelRef_getActive(), resolved ? &levelId : nullptr, true);
        }
        // Repeated because the by-level step may have changed what the items have to show.
        fteDialog_updateItems(db, true);
    }
    mdlDialog_itemsSynch(db);
}

// Returns the place in the settings, not the value, so that fteHooks_tabPageList can both read and
// store the page through it. Null means that no page is remembered for the dialog.
Int32* fteHooksLastTabPage(Int32 dialogId)
{
    DICTIONARY_SETTINGS_FTE& fte = gSettings.dialog.fte;
    switch (dialogId)
    {
    case 2:
        return &fte.iLastCellTabPage;
    case 3:
        return &fte.iLastTextTabPage;
    case 4:
    // Dialogs 4 and 8 share one remembered page, so changing it in one changes it for the other.
    case 8:
        return &fte.iLastLinearTabPage;
    case 5:
        return &fte.iLastShapeTabPage;
    case 6:
        return &fte.iLastLeaderTabPage;
    case 7:
        return &fte.iLastSolidTabPage;
    case 10:
        return &fte.iLastHatchTabPage;
    case 11:
        return &fte.iLastAllTypesTabPage;
    case 48:
        return &fte.iLastDimTabPage;
    default:
        return nullptr;
    }
}

} // namespace

/* ---- the dialog ---- */

void fteHooks_dialog(DialogMessage* message)
{
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        // Added with an or, so interests already present in the message are kept.
        message->u.create.interests |= kFteInterests;
        break;
    case DIALOG_MESSAGE_INIT:
        fteHooksOpened(message->db);
        break;
    // Accepted without work: the layout is done while the window is being sized, in the
    // window-moving message.
    case DIALOG_MESSAGE_RESIZE:
        break;
    case DIALOG_MESSAGE_FOCUSIN:
        dialog_trackFocusHook(message);
        // Set again after the call, since the focus hook is given the same message and may have
        // changed the flag.
        message->msgUnderstood = true;
        break;
    case DIALOG_MESSAGE_BEFOREDESTROY:
        fteHooksClosing(message);
        break;
    case DIALOG_MESSAGE_PREBUTTON:
        // A press of the reset button over the list opens the popup menu, and only for users who
        // may edit.
        if (tools_allowFeatureEdit() && message->u.preButton.buttonTrans == BUTTONTRANS_DOWN &&
            message->u.preButton.buttonNumber == RESET_BUTTON)
        {
            DialogItem* list = mdlDialog_itemGetByTypeAndId(message->db, RTYPE_ListBox, FTEDIALOG_LISTBOX, 0);
            const Point2d& pt = message->u.preButton.pt;
            // Both corners count as inside, so a press exactly on the list's edge opens the menu
            // as well.
            if (list && pt.x >= list->rect.origin.x && pt.x <= list->rect.corner.x && pt.y >= list->rect.origin.y &&
                pt.y <= list->rect.corner.y)
                mdlDialog_popupMenuOpen(message->db, FTEDIALOG_ITEM_PopupMenuBar, &pt);
        }
        break;
    case DIALOG_MESSAGE_WINDOWMOVING:
        fteHooksWindowMoving(message);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void fteHooks_listBox(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    // The cases below work on the raw list box, so a message that has none is handed back as not
    // understood.
    RawItemHdr* box = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    if (!box)
    {
        message->msgUnderstood = false;
        return;
    }
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        // The list is filled from the forest, so an untitled one is made first when no table has
        // been loaded.
        if (!gSettings.featureForest)
            featureTable_initList(&gSettings, L"Untitled");
        fteHooksFillList(box);
        // Selects the first cell, so the editor starts with a current row when the list has one.
        mdlDialog_listBoxSelectCells(box, 0, 0, 0, 0, true, false);
        break;
    case DITEM_MESSAGE_DESTROY:
        if (ListModel* model = mdlDialog_listBoxGetListModelP(box))
        {
            // The model is taken out of the list box before it is destroyed, so the box is not
            // left pointing at freed memory.
            mdlDialog_listBoxSetListModelP(box, nullptr, 1);
            mdlListModel_destroy(model, true);
        }
        break;
    case DITEM_MESSAGE_BUTTON:
        // Acts on the release of the second click, not on its press.
        if (message->u.button.buttonTrans == BUTTONTRANS_UP && message->u.button.clicked == 2)
            fteHooksDoubleClick(message);
        break;
    case DITEM_MESSAGE_KEYPRESS:
        fteHooksKey(message);
        break;
    case DITEM_MESSAGE_FOCUSIN:
        fteHooksFocusHelp(message);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (message->u.stateChanged.reallyChanged)
            fteHooksListChanged(message);
        break;
    case DITEM_MESSAGE_BALLOON:
        fteHooksBalloon(message);
        break;
    case DITEM_MESSAGE_DRAG:
        fteHooksDrag(message);
        break;
    case DITEM_MESSAGE_DROP:
        fteHooksDrop(message);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

/* ---- tab pages, filter, buttons ---- */

void fteHooks_tabPageList(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    Int32* last = fteHooksLastTabPage(message->dialogId);
    DICTIONARY_SETTINGS_FTE& fte = gSettings.dialog.fte;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_INIT:
    {
        // Marks the pages as ready: page numbers arriving in a set-state message before this
        // point, or after the destroy message, are not remembered.
        fte.bTabPagesLoaded = true;
        bool tags = false;
        qxConfig_getBoolean(TEXT("_QUILLMARSH_CHECK_ATTACHED_TAGS"), &tags);
        if (!tags)
            break;
        // The number of tag pages is not known here; they are loaded by rising index until one
        // fails. The work is in the loop's condition, so the body is empty.
        for (int i = 0; mdlDialog_itemListLoadItem(message->db, kFteTagPagesList, i) == SUCCESS; ++i)
        {
        }
        // The remembered page is set again after loading, as it may be one of the pages just
        // added. Page 0 is not set.
        if (last && *last > 0 && message->dialogItemP)
        {
            MSValueDescr value{};
            value.formatType = FMT_LONG;
            value.value.lVal = *last;
            mdlDialog_itemSetValue(nullptr, FMT_LONG, &value, nullptr, message->db, message->itemIndex);
        }
        break;
    }
    case DITEM_MESSAGE_SETSTATE:
        // Guarded so that page changes made while the dialog is built or torn down do not
        // overwrite the user's last page.
        if (fte.bTabPagesLoaded && last)
            *last = message->u.value.value.value.lVal;
        break;
    case DITEM_MESSAGE_GETSTATE:
        if (last)
        {
            message->u.value.value.formatType = FMT_LONG;
            message->u.value.value.value.lVal = *last;
        }
        message->u.value.hookHandled = true;
        break;
    case DITEM_MESSAGE_DESTROY:
        fte.bTabPagesLoaded = false;
        break;
    case DITEM_MESSAGE_STATECHANGED:
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void fteHooks_text(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    MSDialog* db = message->db;
    DICTIONARY_SETTINGS_FTE_FILTER& filter = gSettings.dialog.fte.filter;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_KEYSTROKE:
        // Pushes the typed text into the item's state with each key instead of waiting for the
        // field to lose the focus, so that the list can follow the typing.
        mdlDialog_itemSetState(nullptr, db, message->itemIndex);
        break;
    case DITEM_MESSAGE_FOCUSIN:
        fteHooksFocusHelp(message);
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:
        // The draft dialog's active filter is kept equal to the editor's here, and with filter
        // type 0 the text field is disabled.
        gSettings.dialog.draft.iActiveFilter = filter.iFilterType;
        mdlDialog_itemSetEnabledState(db, message->itemIndex, filter.iFilterType != 0, true);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (message->u.stateChanged.reallyChanged)
        {
            // The state change has already stored the new text in the settings, from which the
            // list is filled.
            if (RawItemHdr* box = fteDialog_getListBoxP())
                fteHooksFillList(box);
            // The clear button is available only while there is a text to clear.
            if (DialogItem* clear = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, kFteClearFilterIcon, 0))
                mdlDialog_itemSetEnabledState(db, clear->itemIndex, filter.cStringFilterA[0] != 0, true);
        }
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void fteHooks_selectButton(DialogItemMessage* message)
{
    // Both buttons share this hook and act on the button's release; the press and all other
    // messages are handed back.
    if (message->messageType != DITEM_MESSAGE_BUTTON || message->u.button.buttonTrans != BUTTONTRANS_UP ||
        !message->dialogItemP)
    {
        message->msgUnderstood = false;
        return;
    }
    message->msgUnderstood = true;
    if (message->dialogItemP->id == kFteSelectAll)
    {
        mdlSelect_allElements();
        // Tells fteHooksClosing that the selection set was filled from the editor and has to be
        // emptied when it closes.
        gSettings.dialog.fte.bSelectedElements = true;
    }
    else if (message->dialogItemP->id == kFteSelectNone)
        mdlSelect_freeAll();
}

// Brings the pickers in line with the level after a value has really changed. Unlike
// fteHooksListChanged, it skips the by-level step when the level name is not found, but updates
// the items either way.
void fteHooks_stateChanged(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        break;
    case DITEM_MESSAGE_FOCUSIN:
        fteHooksFocusHelp(message);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (message->u.stateChanged.reallyChanged && mdlModelRef_getActive())
        {
            unsigned levelId = 0;
            if (fteHooksWorkingLevel(&levelId))
                fteHooks_syncV8SymbologyByLevel(mdlModelRef_getActive(), &levelId, true);
            fteDialog_updateItems(message->db, true);
        }
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void fteHooks_setDialog(DialogMessage* message)
{
    message->msgUnderstood = true;
    // The flags passed are the same marks that fteHooksComboChanged sets for values changed in the
    // multi-set dialog.
    if (message->messageType == DIALOG_MESSAGE_INIT)
        fteSet_updateItems(message->db, &symbologyDialog, gSettings.dialog.fte.multiSetFlags);
    else if (message->messageType != DIALOG_MESSAGE_DESTROY)
        message->msgUnderstood = false;
}

// A real change is committed to the feature forest at once; the items need no separate
// confirmation.
void fteHooks_textStyleAdvanced(DialogItemMessage* message)
{
    if (message->messageType == DITEM_MESSAGE_STATECHANGED)
    {
        message->msgUnderstood = true;
        if (message->u.stateChanged.reallyChanged)
            featureTable_commitChange(gSettings.featureForest);
    }
    else
        message->msgUnderstood = false;
}

/* ---- the VORNEL status entry ---- */

namespace {

// Finds the menu through the open editor and also hands back the menu bar, which inserting an
// entry needs. Without an editor or menu bar both results are null, so callers test the menu
// before using either.
MenuRef* fteHooksVORNELMenu(RawItemHdr** bar)
{
    MSDialog* editor = fteDialog_getDBP();
    DialogItem* item = editor ? mdlDialog_itemGetByTypeAndId(editor, RTYPE_MenuBar, FTEDIALOG_ITEM_MenuBar, 0) : nullptr;
    *bar = item ? item->rawItemP : nullptr;
    return *bar ? mdlDialog_menuBarFindMenu(*bar, RTYPE_PulldownMenu, FTEHOOKS_MENU_VORNEL) : nullptr;
}

} // namespace

void fteHooks_insertVORNELStatusMenuItem()
{
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit())
        return;
    RawItemHdr* bar = nullptr;
    MenuRef*    menu = fteHooksVORNELMenu(&bar);
    // An entry that is already there ends the call, so calling this twice adds neither a second
    // entry nor a second separator.
    if (!menu || mdlDialog_menuBarFindItem(menu, FTEHOOKS_MENUITEM_VORNELStatus) >= 0)
        return;
    // Position -1 appends, so the separator has to be inserted before the entry it stands above.
    dialogMenu_insertMenuItem(bar, menu, -1, TEXT("-"), 0, 0, 0, nullptr, 0, 0, 0);
    if (dialogMenu_insertMenuItem(bar, menu, -1, TEXT("~VORNEL Status"), FTEHOOKS_MENUITEM_VORNELStatus, 0, 0,
                                  TEXT("QUILLMARSH VORNEL"), 0, 0, 0) != QX_SUCCESS)
        return;
    // The entry was appended, so its index is looked up by id before the mark can be set.
    const int index = mdlDialog_menuBarFindItem(menu, FTEHOOKS_MENUITEM_VORNELStatus);
    mdlDialog_textPDMItemSetMark(menu, index, gSettings.dialog.ftm.selected.iIsVORNEL ? 2 : 1);
}

// Switches the table's VORNEL state and keeps its flag, its text and the menu mark in step.
// MDLERR_NOTFOUND means that the entry is not in the menu.
int fteHooks_processVORNELMenu()
{
    RawItemHdr* bar = nullptr;
    MenuRef*    menu = fteHooksVORNELMenu(&bar);
    const int   index = menu ? mdlDialog_menuBarFindItem(menu, FTEHOOKS_MENUITEM_VORNELStatus) : -1;
    if (index < 0)
        return MDLERR_NOTFOUND;
    // Without a login or edit rights nothing is switched, yet the call counts as a success.
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit())
        return QX_SUCCESS;
    DICTIONARY_SETTINGS_FTM_SELECTED& table = gSettings.dialog.ftm.selected;
    table.iIsVORNEL = !table.iIsVORNEL;
    // The text repeats the flag and must change with it. The longer form, "VORNEL=False", needs 13
    // bytes with its terminator.
    std::strcpy(table.cIsVORNELA, table.iIsVORNEL ? "VORNEL=True" : "VORNEL=False");
    mdlDialog_textPDMItemSetMark(menu, index, table.iIsVORNEL ? 2 : 1);
    // Marks the table's record as changed; this function itself does not save it.
    table.biModified = true;
    return QX_SUCCESS;
}

/* ---- the symbology combo boxes ---- */

namespace {

struct FteComboKind
{
    Int32    id;
    // Kinds are bit values: fteHooks_comboBox tests several at once with a mask.
    unsigned kind;
};
// Maps each symbology combo box to what it lists. A new combo box needs an entry here, or
// fteHooks_comboBox hands its messages back.
constexpr FteComboKind kFteCombos[] = {
    {38007, QXCOMBOBOX_LEVELNAMES}, {38008, QXCOMBOBOX_COLOURS},    {38014, QXCOMBOBOX_COLOURS},
    {38019, QXCOMBOBOX_COLOURS},    {38022, QXCOMBOBOX_COLOURS},    {38025, QXCOMBOBOX_COLOURS},
    {38009, QXCOMBOBOX_WEIGHTS},    {38020, QXCOMBOBOX_WEIGHTS},    {38023, QXCOMBOBOX_WEIGHTS},
    {38026, QXCOMBOBOX_WEIGHTS},    {38010, QXCOMBOBOX_LINESTYLES}, {38021, QXCOMBOBOX_LINESTYLES},
    {38024, QXCOMBOBOX_LINESTYLES}, {38011, QXCOMBOBOX_FILLS},      {38012, QXCOMBOBOX_TEXTSTYLES},
    {38001, QXCOMBOBOX_FONTS},      {38017, QXCOMBOBOX_FONTS},      {38013, QXCOMBOBOX_DIMSTYLES},
};
// The ids from here on name the combo boxes that need steps of their own beyond what their kind
// gives them.
constexpr Int32 kFteComboLevel = 38007;
constexpr Int32 kFteComboColour = 38008;
constexpr Int32 kFteComboWeight = 38009;
constexpr Int32 kFteComboStyle = 38010;
constexpr Int32 kFteComboExtStyle = 38021;
constexpr Int32 kFteComboTermStyle = 38024;
constexpr Int32 kFteComboTextStyle = 38012;
constexpr Int32 kFteComboDimStyle = 38013;
// Not in kFteCombos: this box lists models and is dealt with before the table is searched.
constexpr Int32 kFteComboModelName = 38111;
// fteHooksReadDimStyle compares with a wide literal of the same wording, so the two have to be
// changed together.
constexpr const char* kFteNoDimStyle = "Style (none)";
/* the multi-set dialog and its value change marks */
constexpr Int32 kFteSetDialog = 55;
constexpr int kFteSetMarkLevel = 31;
constexpr int kFteSetMarkColour = 32;
constexpr int kFteSetMarkWeight = 33;
constexpr int kFteSetMarkStyle = 34;

// 0 means that the id is not a symbology combo box; no entry of the table may therefore use 0 as
// its kind.
unsigned fteHooksComboKind(Int32 id)
{
    for (const FteComboKind& c : kFteCombos)
        if (c.id == id)
            return c.kind;
    return 0;
}

/* the model the working copy's level lies in, and its id when the name resolves */
DgnModelRefP fteHooksLevelModel(unsigned* levelId, bool* resolved)
{
    DgnModelRefP active = mdlModelRef_getActive();
    DgnModelRefP foundIn = nullptr;
    const std::wstring level = fteHooksWide(symbologyDialog.required.cLevelNameA, QXSYMB_LEVELNAME_MAXCHARS);
    *resolved = active && qxLevel_getIdFromNameExt(levelId, level.c_str(), active, &foundIn, true, true) == QX_SUCCESS;
    // The level can be found in a model other than the active one; that model is then returned. In
    // all other cases it is the active model, which is null when none is open.
    return *resolved && foundIn ? foundIn : active;
}

// The field's size is taken from its array type, so it cannot be passed wrongly. It accepts arrays
// only, not pointers to char.
template <size_t N> void fteHooksSetField(char (&field)[N], const std::wstring& text)
{
    qxData_wideToCp1252Field(field, N, text.c_str());
}

/* The named text style of the active model into the working copy's text values. */
void fteHooksReadTextStyle()
{
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    const std::wstring name = fteHooksWide(r.cTextStyleA, sizeof r.cTextStyleA);
    DgnModelRefP model = mdlModelRef_getActive();
    MdlTextStyle* style = nullptr;
    UInt32 styleId = 0;
    // Lowered for the comparison alone, so that "None" and "NONE" also count as no style; the
    // lookup uses the name as written.
    std::wstring lower = name;
    for (wchar_t& c : lower)
        c = wchar_t(std::towlower(c));
    // Leaves before anything is changed: without a model, a name or a matching style the text
    // values of the working copy stay as they are.
    if (!model || name.empty() || lower == L"none" ||
        mdlTextStyle_getByName(&style, &styleId, name.c_str(), model, true) != SUCCESS)
        return;
    const double uors = mdlModelRef_getUorPerMaster(model);
    UInt32 font = 0, colour = 0, colourFlag = 0, spacingType = 0;
    double width = 0, height = 0, slant = 0;
    // The style gives a font number while the feature keeps a name. When the number leads to no
    // font, the old name stays.
    if (mdlTextStyle_getProperty(&font, style, TextStyle_Font) == SUCCESS)
        if (DgnFontCP f = DgnFontManager::GetFontByNumber(font, mdlModelRef_getDgnFile(model)))
            fteHooksSetField(r.cFontNameA, f->GetName());
    /* the style holds storage units; the feature holds master units */
    if (uors > 0 && mdlTextStyle_getProperty(&width, style, TextStyle_Width) == SUCCESS)
        r.dTextWidth = width / uors;
    // With 1000 storage units to the master unit, a height of 2500 becomes 2.5. The test on uors
    // keeps a zero factor out of the division.
    if (uors > 0 && mdlTextStyle_getProperty(&height, style, TextStyle_Height) == SUCCESS)
        r.dTextHeight = height / uors;
    if (mdlTextStyle_getProperty(&spacingType, style, TextStyle_LineSpacingType) == SUCCESS)
        r.iLineSpacingType = Int32(spacingType);
    TextParamWide params{};
    // The line spacing is taken from the style's text parameters, which are looked up by id, so it
    // also needs a styleId other than 0.
    if (styleId && uors > 0 &&
        mdlTextStyle_getTextParamWideFromStyle(&params, nullptr, nullptr, nullptr, styleId, model, false) == SUCCESS)
        r.dLineSpacing = params.lineSpacing / uors;
    // A slant that cannot be read becomes 0, whereas width and height keep their earlier values in
    // that case.
    r.dSlant = mdlTextStyle_getProperty(&slant, style, TextStyle_Slant) == SUCCESS ? slant : 0;
    // The style's colour counts only when its colour flag is set as well; a colour value without
    // the flag is ignored.
    const bool hasColour = mdlTextStyle_getProperty(&colourFlag, style, TextStyle_ColorFlag) == SUCCESS &&
                           colourFlag && mdlTextStyle_getProperty(&colour, style, TextStyle_Color) == SUCCESS;
    r.iTextColourDiffers = hasColour ? 1 : 0;
    // Without a colour of its own the text takes the element's colour, and iTextColourDiffers says
    // which of the two applies.
    r.iTextColour = hasColour ? Int32(colour) : Int32(r.iColour);
    // The style belongs to this function once the lookup has succeeded. There is no return between
    // the lookup and this line, and one added there would have to free it too.
    mdlTextStyle_free(style);
}

void fteHooksReadDimStyle()
{
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    const std::wstring name = fteHooksWide(r.cDimStyleA, sizeof r.cDimStyleA);
    DgnModelRefP model = mdlModelRef_getActive();
    // An empty name, the placeholder itself and a missing model all end with the placeholder in
    // the working copy.
    if (name.empty() || name == L"Style (none)" || !model)
    {
        std::strcpy(r.cDimStyleA, kFteNoDimStyle);
        return;
    }
    // The smart pointer releases the style by itself. A name that the design file does not know
    // leaves the working copy unchanged.
    if (DimensionStylePtr style = DimensionStyle::GetByName(name.c_str(), mdlModelRef_getDgnFile(model)))
        comSymb_readFromDimStyle(&r, style.get(), model, comSymb_readModelUnits(model), nullptr);
}

/* 8-bit values a combo box writes into the working copy, for the ones read back by hand */
void fteHooksComboChanged(DialogItemMessage* message, Int32 id)
{
    MSDialog* db = message->db;
    RawItemHdr* raw = message->dialogItemP->rawItemP;
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    const bool multiSet = mdlDialog_getDialogId(db) == kFteSetDialog;
    UInt8 unused[36] = {};
    // Outside the multi-set dialog the marks go into an array that is thrown away, so the cases
    // below can set them without asking which dialog is open.
    UInt8* marks = multiSet ? gSettings.dialog.fte.multiSetFlags : unused;
    switch (id)
    {
    case kFteComboLevel:
    {
        wchar_t* shown = nullptr;
        if (qxComboBox_getSelectedDisplayText(raw, &shown, 0) == QX_SUCCESS && shown)
        {
            char display[QXSYMB_LEVELNAME_MAXCHARS + 1] = "";
            qxData_wideToCp1252Field(display, sizeof display, shown);
            // The combo box shows a display name, which is turned back into the level's own name
            // before it goes into the working copy.
            comSymb_setLevelNameFromDisplayName(raw, r.cLevelNameA, display);
        }
        // Set even when the text could not be read, since the mark records that the user changed
        // the box.
        marks[kFteSetMarkLevel] = 1;
        break;
    }
    case kFteComboColour:
    {
        unsigned levelId = 0, colour = 0;
        bool resolved = false;
        DgnModelRefP model = fteHooksLevelModel(&levelId, &resolved);
        RgbColorDef rgb{};
        // The value is converted with the level and its model at hand; level 0 stands in when the
        // name is not found. On failure the old colour and its RGB parts stay together unchanged.
        if (qxColour_comboValueToElementColour(&colour, &rgb, raw, resolved ? levelId : 0, model) == QX_SUCCESS)
        {
            r.iColour = colour;
            r.rgbColour[0] = rgb.red, r.rgbColour[1] = rgb.green, r.rgbColour[2] = rgb.blue;
        }
        marks[kFteSetMarkColour] = 1;
        // Sends a synchronize message round the items, on which the colour box shows the working
        // copy's colour through fteHooksShowColour.
        mdlDialog_itemsSynch(db);
        break;
    }
    case kFteComboWeight:
        marks[kFteSetMarkWeight] = 1;
        break;
    case kFteComboStyle:
        marks[kFteSetMarkStyle] = 1;
        break;
    case kFteComboTextStyle:
        fteHooksReadTextStyle();
        break;
    case kFteComboDimStyle:
        fteHooksReadDimStyle();
        break;
    default:
        break;
    }
    // The multi-set dialog only gathers its marked values and refreshes its items; in the other
    // dialogs the change is committed to the forest at once.
    if (multiSet)
        fteSet_updateItems(db, &symbologyDialog, marks);
    else
        featureTable_commitChange(gSettings.featureForest);
}

// Runs after a value has been put into a combo box and matches it to the level's symbology.
// Features whose level is not checked are left alone.
void fteHooksComboByLevel(DialogItemMessage* message, Int32 id)
{
    if (!symbologyDialog.checks.iLevel)
        return;
    unsigned levelId = 0;
    bool resolved = false;
    DgnModelRefP model = fteHooksLevelModel(&levelId, &resolved);
    RawItemHdr* raw = message->dialogItemP->rawItemP;
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    switch (id)
    {
    case kFteComboColour:
    case kFteComboWeight:
        // Colour and weight are matched by level id and so need a resolved level. The line style
        // cases below pass the level's name and run without one.
        if (resolved)
            qxComboBox_synchroniseByLevel(message->db, raw, model, fteHooksComboKind(id), &levelId);
        break;
    case kFteComboStyle:
        fteHooks_synchLineStyleByLevel(raw, r.cLineStyleA, r.cLevelNameA, model);
        break;
    case kFteComboExtStyle:
        fteHooks_synchLineStyleByLevel(raw, r.cDimExtensionStyleA, r.cLevelNameA, model);
        break;
    case kFteComboTermStyle:
        fteHooks_synchLineStyleByLevel(raw, r.cDimTerminatorStyleA, r.cLevelNameA, model);
        break;
    default:
        break;
    }
}

/* The colour combo shows the working copy's colour. */
void fteHooksShowColour(DialogItemMessage* message)
{
    const QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    RgbColorDef rgb = {r.rgbColour[0], r.rgbColour[1], r.rgbColour[2]};
    unsigned value = 0;
    // When the colour has no counterpart in the combo box, the box keeps the value it shows.
    if (qxColour_elementColourToComboValue(&value, &rgb, r.iColour, message->dialogItemP->rawItemP,
                                           mdlModelRef_getActive()) != QX_SUCCESS)
        return;
    MSValueDescr v{};
    v.formatType = FMT_LONG;
    v.value.lVal = Int32(value);
    mdlDialog_itemSetValue(nullptr, FMT_LONG, &v, nullptr, message->db, message->itemIndex);
}

/* The design/model name: the models of the active design file to choose from, and the
   active file and model for a feature that names none yet. */
void fteHooksModelName(DialogItemMessage* message)
{
    RawItemHdr* raw = message->dialogItemP->rawItemP;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
    {
        DgnModelRefP active = mdlModelRef_getActive();
        wchar_t file[QXDGNFILE_DISPLAYNAME_SIZE] = {};
        // The list is created before it is known whether there is a file to read, so the combo box
        // gets a list, possibly an empty one, in every case.
        ListModel* models = mdlListModel_create(1);
        if (active && mdlModelRef_getFileName(active, file, QXDGNFILE_DISPLAYNAME_SIZE) == SUCCESS)
            qxListModel_getModelsFromDgn(models, file);
        mdlDialog_comboBoxSetListModelP(raw, models);
        char& first = symbologyDialog.required.cModelNameA[0];
        wchar_t shown[QXDGNFILE_DISPLAYNAME_SIZE] = {};
        // Filled in only while the name is empty; a name the feature already has is not
        // overwritten.
        if (!first && active && qxDgnFile_getDisplayName(shown, active, false, false) == QX_SUCCESS)
            fteHooksSetField(symbologyDialog.required.cModelNameA, shown);
        break;
    }
    case DITEM_MESSAGE_DESTROY:
        if (ListModel* models = mdlDialog_comboBoxGetListModelP(raw))
        {
            // Detached first and destroyed afterwards, the same order as for the feature list.
            mdlDialog_comboBoxSetListModelP(raw, nullptr);
            mdlListModel_destroy(models, true);
        }
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

} // namespace

void fteHooks_comboBox(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    DialogItem* item = message->dialogItemP;
    const Int32 id = item ? item->id : 0;
    // Tested before the kind lookup, which would return 0 for this id and hand the message back.
    if (id == kFteComboModelName)
    {
        fteHooksModelName(message);
        return;
    }
    const unsigned kind = fteHooksComboKind(id);
    if (!kind)
    {
        message->msgUnderstood = false;
        return;
    }
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
    {
        unsigned levelId = 0;
        bool resolved = false;
        DgnModelRefP model = fteHooksLevelModel(&levelId, &resolved);
        // Text styles, dimension styles and level names are listed from the active model, even
        // when the working copy's level was found in another one. Colours, weights, line styles,
        // fills and fonts keep the level's model.
        if (kind & (QXCOMBOBOX_TEXTSTYLES | QXCOMBOBOX_DIMSTYLES | QXCOMBOBOX_LEVELNAMES))
            model = mdlModelRef_getActive();
        fteHooks_buildV8SymbologyPickers(message->db, id, item->rawItemP, model, kind, true,
                                         kind == QXCOMBOBOX_FONTS ? 2 : 1, resolved ? &levelId : nullptr);
        break;
    }
    case DITEM_MESSAGE_DESTROY:
        // Goes through the same function as the creation, with the flag that was true there now
        // false, so the two calls belong together for each combo box.
        fteHooks_buildV8SymbologyPickers(message->db, id, item->rawItemP, mdlModelRef_getActive(), kind, false, 1,
                                         nullptr);
        break;
    case DITEM_MESSAGE_VALUESET:
        fteHooksComboByLevel(message, id);
        break;
    case DITEM_MESSAGE_FOCUSIN:
        fteHooksFocusHelp(message);
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:
        // Only the element colour is written back by hand here; the other boxes need no step on
        // this message.
        if (id == kFteComboColour)
            fteHooksShowColour(message);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (message->u.stateChanged.reallyChanged)
            fteHooksComboChanged(message, id);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}
