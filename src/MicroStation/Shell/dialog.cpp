/* File browsers, level-range texts, small list-box and text helpers, the focus tracker. */
#include "dialog.h"
#include <cwchar>
#include <string>
#include <vector>
#include "dialogListBox.h"
#include "draftDialog.h"
#include "featureListBox.h"
#include "featureSymbText.h"
#include "fteDialogAccess.h"
#include "mainSettings.h"
#include "mdlFile.h"
#include "mdlLevel.h"
#include "mdlSystem.h"
#include "mdlTcb.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"
#include "qxLevel.h"
#include "qxListBox.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "qxTextFile.h"
#include "qxTypes.h"

/* ---- file browsers ---- */

static void dialogBrowse_copyPath(MSWChar* out, const MSWChar* text)
{
    // wcsncpy writes no terminator when text fills the count, so the last element is set by hand.
    // out must hold MAXFILELENGTH characters, and a longer path is cut without an error.
    std::wcsncpy(out, text, MAXFILELENGTH - 1);
    out[MAXFILELENGTH - 1] = 0;
}

/* Runs the chooser on a copy so that a cancel leaves out as it was. */
static int dialogBrowse_run(MSWChar* out, FileOpenParams* params)
{
    MSWChar chosen[MAXFILELENGTH];
    // The chooser gets the caller's current path as its starting value, so out must hold a
    // terminated string on entry, even if it is an empty one.
    dialogBrowse_copyPath(chosen, out);
    if (qxDialog_requestSingleFileExt(chosen, params) != QX_SUCCESS)
        return QX_ERROR;
    dialogBrowse_copyPath(out, chosen);
    return QX_SUCCESS;
}

static std::wstring dialogBrowse_expanded(const MSWChar* expression)
{
    WString value;
    // When the expansion fails the expression itself is returned, so the browser still gets a text
    // to start from.
    if (msMacro_expandMacroExpression(&value, expression, 1) != SUCCESS)
        return expression;
    return value;
}

static std::wstring dialogBrowse_folderOf(const std::wstring& path)
{
    // The parts start out empty, so one that the parser leaves alone adds nothing to the rebuilt
    // folder.
    MSWChar device[MAXFILELENGTH] = L"", directory[MAXFILELENGTH] = L"", folder[MAXFILELENGTH] = L"";
    mdlFile_parseName(path.c_str(), device, directory, nullptr, nullptr);
    mdlFile_buildName(folder, device, directory, nullptr, nullptr);
    return folder;
}

int dialog_browseForAnyFile(MSWChar* out, const MSWChar* title, const MSWChar* filterList,
                            const MSWChar* defaultFilter, Int32 dialogId, int flags)
{
    if (!out)
        return QX_ERROR;
    // The braces clear the whole structure, so a field that is not set below is zero or null and
    // not stack garbage.
    FileOpenParams params{};
    params.openFlags = flags;
    params.defaultFilter = defaultFilter;
    params.filterList = filterList;
    params.title = title;
    params.dialogId = dialogId;
    return dialogBrowse_run(out, &params);
}

int dialog_browseForCellLibrary(MSWChar* out, bool attachName)
{
    if (!out)
        return QX_ERROR;
    /* the chooser has no field for a variable: its folder goes in as the start folder */
    std::wstring current = out[0] ? dialogBrowse_expanded(out) : std::wstring();
    // A current value decides the start folder by its own directory; the MS_CELL variable is used
    // only when out was empty or expanded to nothing.
    std::wstring start = current.empty() ? dialogBrowse_expanded(L"$(MS_CELL)") : dialogBrowse_folderOf(current);
    start = start.substr(0, start.find(L';'));
    MSWChar chosen[MAXFILELENGTH];
    // The expanded text goes into a local buffer, so a cancel leaves any variable expression in
    // out as the caller wrote it.
    dialogBrowse_copyPath(chosen, current.c_str());
    FileOpenParams params{};
    params.defaultFilter = L"*.cel";
    params.filterList = L"*.cel,MicroStation Cell Libraries [*.cel]";
    // params holds only a pointer into start, so start must stay alive and unmodified until the
    // chooser has returned.
    params.defaultDir = start.c_str();
    params.title = L"Find Cell Library";
    params.dialogId = -107;
    if (dialogBrowse_run(chosen, &params) != QX_SUCCESS)
        return QX_ERROR;
    if (attachName)
    {
        // The attach name replaces the chosen path only when the lookup succeeds with a name that
        // is not empty; otherwise the caller gets the full path.
        MSWChar name[MAXFILELENGTH] = L"";
        if (comSymb_getCellLibAttachName(name, chosen) == QX_SUCCESS && name[0])
            dialogBrowse_copyPath(chosen, name);
    }
    dialogBrowse_copyPath(out, chosen);
    return QX_SUCCESS;
}

int dialog_browseForDGNFile(MSWChar* out, const MSWChar* folder, bool shortName)
{
    if (!out)
        return QX_ERROR;
    FileOpenParams params{};
    params.defaultFilter = L"*.dgn";
    params.filterList = L"*.dgn,MicroStation Design Files [*.dgn],*.dwg,AutoCAD Drawing Files [*.dwg]";
    // The folder of the current value takes precedence over the folder argument. When both are
    // missing the start folder is an empty text, never a null pointer.
    std::wstring start = out[0] ? dialogBrowse_folderOf(out) : std::wstring(folder ? folder : L"");
    params.defaultDir = start.c_str();
    params.title = L"Find Design File";
    params.dialogId = -106;
    MSWChar chosen[MAXFILELENGTH];
    dialogBrowse_copyPath(chosen, out);
    if (dialogBrowse_run(chosen, &params) != QX_SUCCESS)
        return QX_ERROR;
    // A short name has a meaning only relative to a folder, so without one the full path is
    // returned even when shortName is set.
    if (shortName && folder && folder[0])
    {
        MSWChar name[MAXFILELENGTH] = L"", extension[MAXFILELENGTH] = L"", shortPath[MAXFILELENGTH] = L"";
        // The path is reduced to name and extension, then looked up in folder. The short form is
        // accepted only if that lookup ends at the very file chosen: with a.dgn both in folder and
        // elsewhere, choosing the other one keeps its full path.
        mdlFile_parseName(chosen, nullptr, nullptr, name, extension);
        mdlFile_buildName(shortPath, nullptr, nullptr, name, extension);
        WString found;
        if (mdlFile_find(&found, shortPath, folder, nullptr) == SUCCESS && found == chosen)
            dialogBrowse_copyPath(chosen, shortPath);
    }
    dialogBrowse_copyPath(out, chosen);
    return QX_SUCCESS;
}

int dialog_browseForTextOrCSVFile(MSWChar* out, const MSWChar* title, Int32 dialogId, int flags)
{
    return dialog_browseForAnyFile(out, title,
                                   L"*.csv, Comma Separated Values [*.CSV], *.txt, ASCII Text File [*.TXT]", L"*.csv",
                                   dialogId, flags);
}

/* ---- small helpers ---- */

bool dialog_checkIfReadOnly()
{
    return false;
}

int dialog_displayMLText(MSDialog* db, Int32 itemId, const MSWChar* text)
{
    // A null dialog or text also ends in a null item, so the single test below covers all three
    // failures.
    DialogItem* item = db && text ? mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, itemId, 0) : nullptr;
    if (!item)
        return QX_ERROR;
    mdlDialog_itemSetStringValue(db, item->itemIndex, text);
    mdlDialog_itemDrawEx(db, item->itemIndex, 1);
    return QX_SUCCESS;
}

int dialog_displayFocusMLText(MSDialog* db, const MSWChar* text)
{
    return dialog_displayMLText(db, DIALOG_FOCUSHELP_ITEM, text);
}

bool dialog_findMainWindows()
{
    for (Int32 id : {1, 30, 32})
        if (mdlDialog_find(id, nullptr))
            return true;
    return false;
}

RawItemHdr* dialog_getListBoxFromLevelList()
{
    // The order of the rows is the order of precedence when several of these dialogs are open.
    static const struct { Int32 dialog; UInt32 type; Int32 item; } kLists[] = {
        {DIALOGID_LevelMap, RTYPE_ListBox, LEVELMAP_ITEM_List},
        {DIALOGID_LevelNames, RTYPE_ListBox, LEVELNAMES_ITEM_List},
        {DIALOGID_ColourRanges, RTYPE_ListBox, COLOURRANGES_ITEM_List},
        {DIALOGID_WeightRanges, RTYPE_ListBox, WEIGHTRANGES_ITEM_List},
        {DIALOGID_LevelDialog, RTYPE_ListBox, LEVELDIALOG_ITEM_List},
    };
    for (const auto& list : kLists)
        if (MSDialog* db = mdlDialog_find(list.dialog, nullptr))
        {
            DialogItem* item = mdlDialog_itemGetByTypeAndId(db, list.type, list.item, 0);
            // The first open dialog settles the result: if its list item is not found the answer
            // is null, and the later dialogs are not tried.
            return item ? item->rawItemP : nullptr;
        }
    return nullptr;
}

/* The level codes of the model's own levels, displayed in the view or all (view -1). */
static int dialogLevel_codeText(std::wstring& text, DgnModelRefP model, int view, size_t size)
{
    // The mask belongs to this function and is destroyed at its end, so nothing between here and
    // there may return early.
    BitMask* codes = qxLevel_createLevelCodeMask(model, false, false, false);
    if (!codes)
        return QX_ERROR;
    LevelIterator* it = mdlLevelIterator_create(model);
    // Without an iterator the loop starts at LEVEL_NULL_ID and is skipped, leaving the mask as it
    // was created.
    for (LevelId id = it ? mdlLevelIterator_getFirst(it) : LEVEL_NULL_ID; id != LEVEL_NULL_ID;
         id = mdlLevelIterator_getNext(it))
    {
        UInt32 code = 0;
        // The view is tested first, so a view of -1 never reaches the display query. A level whose
        // code cannot be read is left out of the text.
        if ((view < 0 || qxLevel_isLevelDisplayed(model, view, id)) && mdlLevel_getCode(&code, model, id) == SUCCESS)
            qxLevel_setLevelMask(code, codes, QXLEVEL_MASK_SET);
    }
    mdlLevelIterator_free(&it);
    wchar_t* built = nullptr;
    // The limit leaves room for the terminator in the caller's buffer. A size of 0 would wrap
    // round to a huge limit here; dialog_levelStringSetByMode rejects it beforehand.
    int st = qxLevel_buildLevelCodeRangeString(&built, model, codes, false, size - 1, false, false);
    if (st == QX_SUCCESS)
        text = built;
    // The built string is a separate allocation; it is released only after text has taken its
    // copy, and on the failure path too.
    qxStringDynamic_freeW(&built);
    qxLevel_destroyLevelMask(&codes);
    return st;
}

// Walks the levels with the same iterator as dialogLevel_codeText but without a view or code test,
// so hidden levels count as well. Without an iterator the count is 0.
static int dialogLevel_count(DgnModelRefP model)
{
    int count = 0;
    LevelIterator* it = mdlLevelIterator_create(model);
    for (LevelId id = it ? mdlLevelIterator_getFirst(it) : LEVEL_NULL_ID; id != LEVEL_NULL_ID;
         id = mdlLevelIterator_getNext(it))
        ++count;
    mdlLevelIterator_free(&it);
    return count;
}

int dialog_levelStringSetByMode(DgnModelRefP model, MSWChar* out, int mode, const MSWChar* text, size_t size,
                                int* selected, int* total)
{
    if (!out || !model || size == 0 || mode < 0 || mode > 2 || (mode == 2 && !text))
        return QX_ERROR;
    // Working on an own copy lets the caller pass the same buffer as text and out in mode 2.
    std::wstring levels;
    if (mode == 2)
        levels = text;
    else if (dialogLevel_codeText(levels, model, mode == 0 ? tcb->lstvw : -1, size) != QX_SUCCESS)
        return QX_ERROR;
    // A text that does not fit is cut silently: with size 4, "1-10" arrives as "1-1". The selected
    // count below is taken from the uncut text.
    std::wcsncpy(out, levels.c_str(), size - 1);
    out[size - 1] = 0;
    if (selected)
    {
        /* numbers are counted as codes, the rest as names */
        std::vector<wchar_t> list(levels.begin(), levels.end());
        // The vector was filled from the string's iterators, which exclude the terminator, so it
        // is added for the checker.
        list.push_back(0);
        // Both counts are added up: three codes and one name give 4. A text the checker rejects
        // gives 0 selected, while the function itself still succeeds.
        int codes = 0, names = 0;
        *selected = qxLevel_checkLevelListString(list.data(), model, &codes, nullptr, &names, false, false, nullptr,
                                                 QXLEVEL_CHECK_MAX_ITEMS) == QX_SUCCESS ? codes + names : 0;
    }
    if (total)
        *total = dialogLevel_count(model);
    return QX_SUCCESS;
}

int dialog_listBoxImportTextFile(const MSWChar* path, RawItemHdr* listBox, const MSWChar* separators, int widths[],
                                 bool displayText)
{
    if (!path || !listBox || !separators)
        return QX_ERROR;
    // Four TChars are reserved for each wide character, plus a terminator: a path of 10 characters
    // gets 41 elements, of which 40 may be filled. The vectors start zeroed.
    std::vector<TChar> tPath(4 * std::wcslen(path) + 1), tSeparators(4 * std::wcslen(separators) + 1);
    qxTChar_fromwcs(tPath.data(), path, tPath.size() - 1);
    qxTChar_fromwcs(tSeparators.data(), separators, tSeparators.size() - 1);
    QXTextFile file{};
    if (qxTextFile_open(&file, tPath.data(), QXTEXTFILE_READ) != QX_SUCCESS)
        return QX_ERROR;
    // The status is kept rather than returned at once, so that the file is closed after a failed
    // import as well.
    int st = qxListBox_importFromTextFile(&file, listBox, tSeparators.data(), widths, displayText);
    qxTextFile_close(&file);
    return st;
}

void dialog_noListBoxRow(const MSWChar* what)
{
    std::wstring detail = what ? L" " + std::wstring(what) + L"." : L".";
    std::wstring text = L"Please select a listbox row" + detail + L" before continuing.";
    qxDialog_openMessageBox(-97, text.c_str(), 1);
}

int dialog_refreshAllFeatureListBoxes()
{
    // Stays QX_SUCCESS when the editor is not open and there is no list of its own to refill.
    int status = QX_SUCCESS;
    if (RawItemHdr* editor = fteDialog_getListBoxP())
    {
        // The editor's list is refilled through its stored filter text and type, so a refresh
        // keeps the filtering the user has set.
        const DICTIONARY_SETTINGS_FTE_FILTER& filter = gSettings.dialog.fte.filter;
        status = dialog_refreshFeatureListBox(editor, gSettings.featureForest, FEATURELIST_MODE_Editor,
                                              FEATURELIST_MASK_ALL, FEATURELIST_MASK_ALL, filter.cStringFilterA,
                                              filter.iFilterType, true, true, true, true);
    }
    /* each Drafting list from its own slot's root; none open is no failure */
    draftDialog_process(draftDialog_refreshListBox, nullptr, 0, nullptr);
    return status;
}

/* ---- the focus tracker ---- */

static Int32 s_lastFocusDialogId;

Int32 dialog_getLastFocusDialogId()
{
    return s_lastFocusDialogId;
}

// The comparison matters when another dialog has taken the focus meanwhile: closing the older one
// must not erase the newer id.
void dialog_forgetFocusDialog(Int32 dialogId)
{
    if (s_lastFocusDialogId == dialogId)
        s_lastFocusDialogId = 0;
}

// Only a gain of focus is recorded. Losing it changes nothing, so the id stays valid while a
// dialog without this hook has the focus, until dialog_forgetFocusDialog clears it.
void dialog_trackFocusHook(void* message)
{
    auto* m = static_cast<DialogMessage*>(message);
    if (m->messageType == DIALOG_MESSAGE_FOCUSIN)
        s_lastFocusDialogId = m->dialogId;
    else
        m->msgUnderstood = false;
}
