/*
 * Shows the unmatched element of a conform run in the view, blinks it on a timer and fills the
 * matches list with its candidates. conform_showUnmatched records the element in
 * gSettings.conformRun.position and starts the timer; conform_flashTimerCallback finds the element
 * again from its id at each tick. conform_clearDisplay needs the same record to undo selection,
 * highlight and timer, and empties it last. conform_showMatches also reads it: a non-zero
 * unmatchedFilePos lists candidates, zero lists pending global check rows or nothing. A stop must
 * therefore come before the list is refilled.
 */
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <string>
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformFunc.h"
#include "conformGlobal.h"
#include "featureCreate.h"
#include "featureRecord.h"
#include "featureText.h"
#include "comSymbRead.h"
#include "toolsDisplay.h"
#include "qxSymbology.h"
#include "featureTypes.h"
#include "flatList.h"
#include "mdlHeap.h"
#include "mdlListModel.h"
#include "qxData.h"
#include "qxList.h"
#include "qxTChar.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "mdlSystem.h"
#include "qxDgnModel.h"
#include "qxElm.h"
#include "qxLevel.h"
#include "qxView.h"

namespace {

constexpr Int32 kMessageBoxQuestion = -121;
constexpr Int32 kMessageBoxAlert = -79;
constexpr Int32 kAlertKeepButton = 34041;
constexpr int   kAnswerYes = 6;
constexpr int   kDrawHilite = DRAW_MODE_Hilite;

// Set by conform_showUnmatched when it starts a timer. With a negative flash count, keepsFlashing
// uses it to end the blinking once that dialog is closed.
int  sOwnerDialogId = 0;
bool sHiliteOn = false;   /* the blink's current state */

// A null model or id 0 gives null, so callers can pass an emptied position and test just the
// result.
ElementRefP findById(DgnModelRefP model, UInt64 id)
{
    if (!model || id == 0)
        return nullptr;
    return qxDgnModel_findElemByID(mdlModelRef_getDgnModel(model), id);
}

// Climbs to the header that has no parent, so a component nested in several cells yields the
// outermost cell; an element without a parent yields itself.
ElementRefP outermost(ElementRefP ref)
{
    while (ElementRefP parent = elementRef_getParent(ref))
        ref = parent;
    return ref;
}

// Draws the whole outermost element from a descriptor read for this one call and freed again. If
// the read fails, nothing is drawn.
void drawOutermost(ElementRefP ref, DgnModelRefP model, int drawMode)
{
    MSElementDescr* dscr = nullptr;
    if (mdlElmdscr_read(&dscr, elementRef_getFilePos(outermost(ref)), model, 0, nullptr) && dscr)
    {
        mdlElmdscr_display(dscr, model, drawMode);
        mdlElmdscr_freeAll(&dscr);
    }
}

void cancelFlash(UInt64 elementId, DgnModelRefP model)
{
    toolsDisplay_cancelTimer(&gSettings.dialog.conform.iTimerHandle, elementId, model);
}

/* the previews show the stop; they follow it when it ends */
void redrawPreviews()
{
    for (Int32 dialogId : {CONFORMDIALOG_ID_Differences, CONFORMDIALOG_ID})
    {
        MSDialog* db = mdlDialog_find(dialogId, nullptr);
        // A dialog that is not open gives a count of 0, so the loop is skipped for it.
        for (int i = 0, n = db ? mdlDialog_itemGetCount(db) : 0; i < n; ++i)
        {
            DialogItem* item = mdlDialog_itemGetByIndex(db, i);
            if (item && item->type == RTYPE_Generic &&
                (item->id == CONFORMDIALOG_ITEM_PreviewChange || item->id == CONFORMDIALOG_ITEM_PreviewElement))
                mdlDialog_itemDrawEx(db, i, 1);
        }
    }
}

/* "component of Cell 'name'" for a component whose header is a named cell */
std::wstring componentLabel(DgnModelRefP model, UInt32 headerFilePos)
{
    std::wstring label;
    MSElementDescr* header = nullptr;
    if (!mdlElmdscr_read(&header, headerFilePos, model, 0, nullptr) || !header)
        return label;
    QXLIB_ELEMENTSYMBOLOGY symbology{};
    if (qxSymb_readFromElement(header, &header->el, headerFilePos, model, &symbology) == QX_SUCCESS)
    {
        // One character longer than the source field, which leaves room for the terminator when
        // the name fills the field completely.
        WChar typeName[sizeof symbology.cElementTypeNameA + 1];
        qxData_wideFromCp1252Field(typeName, sizeof symbology.cElementTypeNameA + 1, symbology.cElementTypeNameA,
                                   sizeof symbology.cElementTypeNameA);
        label = std::wstring(L"component of ") + typeName;
        const int type = mdlElement_getType(&header->el);
        if ((type == CELL_HEADER_ELM || type == SHARED_CELL_ELM) && symbology.cCellNameA[0])
        {
            WChar cellName[sizeof symbology.cCellNameA + 1];
            qxData_wideFromCp1252Field(cellName, sizeof symbology.cCellNameA + 1, symbology.cCellNameA,
                                       sizeof symbology.cCellNameA);
            label += std::wstring(L" '") + cellName + L"'";
        }
    }
    mdlElmdscr_freeAll(&header);
    return label;
}

/* "Unmatched [invisible ]<type> <label>:\n<description>\nElement ID: <id>" */
void describeUnmatched(const MSElement& el, UInt64 elementId, const QXLIB_ELEMENTSYMBOLOGY* symbology,
                       const std::wstring& label)
{
    QXLIB_SYMBOLOGYFEATURE feature{};
    featureDefine_featureFromSymbology(&feature, symbology);
    if (feature.dialog.iType == QXFEATURE_TYPE_Cell)
    {
        /* so that the description shows the cell's scale */
        feature.dialog.checks.iCellXScale = 1;
        feature.dialog.checks.iCellYScale = 1;
    }
    wchar_t* description = nullptr;
    // The description is allocated by the callee and released below with dlmSystem_mdlFree; a null
    // result is shown as empty text.
    featureText_getFullDescription(&description, &feature.dialog, L"; ", 0, false, false, 0, false, false, false);
    WChar typeName[256] = L"";
    qxTChar_towcs(typeName, feature_getFeatureTypeName(feature.dialog.iType), 255);
    WChar id[32];
    swprintf(id, 32, L"%llu", static_cast<unsigned long long>(elementId));
    std::wstring text = std::wstring(L"Unmatched ") + (qxElm_isVisible(&el) ? L"" : L"invisible ") + typeName + L" " +
                        label + L":\n" + (description ? description : L"") + L"\nElement ID: " + id;
    dlmSystem_mdlFree(description);
    conformDialog_displayMLText(text.c_str());
}

// Asks only when the element's level is off in this view. Any answer but Yes leaves the level as
// it is, and conform_showUnmatched carries on with the element still not displayed.
void askLevelOn(const MSElement& el, DgnModelRefP model, int view)
{
    LevelId level = 0;
    mdlElement_getProperties(&level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el);
    if (qxLevel_isLevelDisplayed(model, view, level))
        return;
    MSWChar name[512] = L"";
    mdlLevel_getName(name, 512, model, level);
    MSWChar text[1024];
    swprintf(text, 1024, L"The element is on level '%ls', which is not currently displayed.\n\n"
                 L"Do you wish to turn this level on?", name);
    if (mdlDialog_openMessageBox(kMessageBoxQuestion, text, 2) == kAnswerYes)
        mdlView_setLevelDisplay(model, view, level, true);
}

// Windows the view on the element and warns when qxView_windowElement returns 1 or 2. Result 2
// keeps the preset point text; result 1 reports the size of the element against the minimum range.
void zoomTo(const MSElement& el, double zoomFactor, double minimumRange, int view)
{
    int result = qxView_windowElement(&el, zoomFactor, minimumRange, view, 0);
    if (result != 1 && result != 2)
        return;
    MSWChar detail[1024] = TOOLSDISPLAY_ZOOM_POINT;
    if (result == 1)
    {
        DRange3d range{};
        mdlElement_extractRange(&range, &el);
        // The depth counts for 3D elements only. A flat range of 3 by 4 gives sqrt(9 + 16 + 0) = 5
        // as the reported diagonal.
        double dz = mdlElement_is3D(&el) ? range.high.z - range.low.z : 0.0;
        double diagonal = std::sqrt(std::pow(range.high.x - range.low.x, 2) + std::pow(range.high.y - range.low.y, 2) +
                                    dz * dz);
        swprintf(detail, 1024, TOOLSDISPLAY_ZOOM_SMALL, diagonal, minimumRange);
    }
    mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Warning, TOOLSDISPLAY_ZOOM_BRIEF,
                            detail, OUTPUTMESSAGE_ALERT_Balloon);
}

// A count of 0 or more is ended by the countdown in the timer callback, so it passes here at once.
// A negative count lasts while the owner dialog is open, or while the alert box is open and has
// the keep button.
bool keepsFlashing()
{
    if (gSettings.dialog.tools.display.FlashTimes >= 0 || mdlDialog_find(sOwnerDialogId, nullptr))
        return true;
    MSDialog* alert = mdlDialog_find(kMessageBoxAlert, nullptr);
    return alert && mdlDialog_itemGetByTypeAndId(alert, RTYPE_PushButton, kAlertKeepButton, 0);
}

} // namespace

// Steps run in this order: level question, selection, zoom, highlight, timer, description. The
// level comes first so that the later steps work on a displayed element if the user agrees. The
// result is 0 even when the element cannot be found or read, so it tells the caller nothing about
// success.
int conform_showUnmatched(UInt64 elementId, DgnModelRefP model, const QXLIB_ELEMENTSYMBOLOGY* symbology,
                          bool zoom, double zoomFactor, double minimumRange, int view, bool select,
                          bool highlight, int flashCount, int* timerHandle, UInt32 headerFilePos,
                          int ownerDialogId)
{
    std::wstring label = L"Feature";
    ElementRefP ref = findById(model, elementId);
    if (!ref)
        return 0;
    UInt32 filePos = elementRef_getFilePos(ref);
    MSElement el;
    if (mdlElement_read(&el, model, filePos) != SUCCESS)
        return 0;

    askLevelOn(el, model, view);
    if (select && !mdlSelect_isElementSelected(filePos, model))
        mdlSelect_addElement(filePos, model, true);
    if (zoom)
    {
        // an element of a reference is windowed where its parent shows it
        MSElementDescr* moved = nullptr;
        Transform       toParent;
        // The transform is applied to a descriptor copy, not to the stored element. If any step of
        // this chain fails, the zoom falls back to the untransformed element.
        if (mdlModelRef_isReference(model) && mdlRefFile_getTransform(&toParent, model) == SUCCESS &&
            mdlElmdscr_read(&moved, filePos, model, 0, nullptr) && moved &&
            mdlElmdscr_transform(&moved, &toParent) == SUCCESS)
            zoomTo(moved->el, toolsDisplay_getZoomFactor(zoomFactor), minimumRange, view);
        else
            zoomTo(el, toolsDisplay_getZoomFactor(zoomFactor), minimumRange, view);
        mdlElmdscr_freeAll(&moved);
    }
    // The mark goes on the outermost element, so a component lights up its whole cell.
    // conform_clearDisplay looks up the same outermost element to remove it.
    if (highlight)
        qxElmRef_setPersistHilite(outermost(ref), model, true);

    // The position is recorded only when a timer handle is given, and conform_clearDisplay undoes
    // the display from that record. cancelFlash works on gSettings.dialog.conform.iTimerHandle, so
    // the pointer must refer to that handle for the flash to be cancelled there.
    if (timerHandle)
    {
        ConformPositionS& position = gSettings.conformRun.position;
        position.unmatchedModel = model;
        position.unmatchedElementId = elementId;
        position.unmatchedFilePos = filePos;
        position.headerFilePos = headerFilePos;
        gSettings.dialog.tools.display.FlashTimes = flashCount;
        sOwnerDialogId = ownerDialogId;
        // Without this, the timer of the previous element would go on ticking with its old id
        // beside the new one.
        if (*timerHandle > 0)
            mdlSystem_cancelTimer(*timerHandle);
        *timerHandle = 0;
        // The id itself travels in the pointer argument, so there is no memory to keep alive or
        // free for the callback.
        mdlSystem_setTimerFunction(timerHandle, CONFORM_FLASH_PERIOD, conform_flashTimerCallback,
                                   reinterpret_cast<void*>(static_cast<uintptr_t>(elementId)), true);
    }
    // Components are highlighted even when highlight is false. The label changes from "Feature" to
    // the header's description, and becomes empty if the header cannot be read.
    if (headerFilePos && elementRef_getParent(ref))
    {
        if (symbology)
            label = componentLabel(model, headerFilePos);
        qxElmRef_setPersistHilite(outermost(ref), model, true);
    }
    if (symbology)
        describeUnmatched(el, elementId, symbology, label);
    return 0;
}

// One tick of the blink. It first checks whether flashing may go on, then finds the element again
// by id, because it may have been changed or deleted since the last tick, then toggles the drawing
// and counts down.
void conform_flashTimerCallback(void* arg, int timerHandle)
{
    (void)timerHandle;
    UInt64 id = static_cast<UInt64>(reinterpret_cast<uintptr_t>(arg));
    bool ended = !keepsFlashing();
    if (ended)
    {
        // This empties the position, so the model read below is null and the tick ends in the
        // branch for a missing element.
        conform_stop(false);
        // Flashing can also end while the alert box is open without its keep button; the default
        // command is not started then.
        if (!mdlDialog_find(kMessageBoxAlert, nullptr))
            mdlState_startDefaultCommand();
    }
    if (id < 1)
    {
        conform_stop(true);
        return;
    }
    DgnModelRefP model = gSettings.conformRun.position.unmatchedModel;
    ElementRefP  ref = ended ? nullptr : findById(model, id);
    if (!ref)
    {
        // The stop must precede conform_showMatches: it zeroes unmatchedFilePos, and the list
        // would otherwise be filled again with candidates of the element that is gone.
        conform_stop(true);
        cancelFlash(0, nullptr);
        conform_showMatches();
        conformDialog_updateDialog();
        conformDialog_displayMLText(L"Invalid feature has been modified or removed. Press <Next> to continue.");
        return;
    }
    if (gSettings.dialog.conform.bFlash)
    {
        // The state is false after conform_clearDisplay, so the first tick for a new element draws
        // it highlighted and the second draws it normal.
        sHiliteOn = !sHiliteOn;
        drawOutermost(ref, model, sHiliteOn ? kDrawHilite : DRAW_MODE_Normal);
    }
    Int32& left = gSettings.dialog.tools.display.FlashTimes;
    // -1 blinks without a limit. A count of 3 goes to 2, 1, 0 and cancels the timer on the third
    // tick; a count of 0 cancels on the first.
    if (left != -1 && --left <= 0)
        cancelFlash(id, model);
}

// Undoes what conform_showUnmatched did, using the recorded position, and then empties it. A
// repeated call finds no model, so it merely resets the fields and redraws the previews.
void conform_clearDisplay(void)
{
    ConformPositionS& position = gSettings.conformRun.position;
    const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    if (DgnModelRefP model = position.unmatchedModel)
    {
        ElementRefP ref = findById(model, position.unmatchedElementId);
        if (position.unmatchedFilePos != 0)
        {
            // If the element's own position cannot be removed from the selection, the header's is
            // tried, since a component may be selected through its cell.
            if (conform.bSelect && SelectionSetManager::GetManager().IsActive() &&
                mdlSelect_removeElement(position.unmatchedFilePos, model, true) != SUCCESS && position.headerFilePos)
                mdlSelect_removeElement(position.headerFilePos, model, true);
            // Has to run before the id and model are zeroed below, as the cancel call takes both.
            if (gSettings.dialog.conform.iTimerHandle > 0)
                cancelFlash(position.unmatchedElementId, model);
            if (ref)
            {
                ElementRefP top = outermost(ref);
                // Two highlights are undone here: the persistent mark, and the blink's drawing,
                // which may have stopped on a highlighted tick.
                qxElmRef_setPersistHilite(top, model, false);
                drawOutermost(top, model, DRAW_MODE_Normal);
            }
        }
    }
    position.unmatchedFilePos = 0;
    position.headerFilePos = 0;
    position.unmatchedElementId = 0;
    position.unmatchedModel = nullptr;
    sHiliteOn = false;
    redrawPreviews();
}

void conform_stop(bool freeSelection)
{
    toolsDisplay_resetDisplay(freeSelection, true);
    conform_clearDisplay();
    gSettings.conformRun.position.headerFilePos = 0;
}

namespace conformmatches {

// Adapter that gives conformFunc_copyMatchesToListModel the untyped signature
// qxList_processMembers calls.
int addCandidateRow(void* member, void* listModel)
{
    conformFunc_copyMatchesToListModel(static_cast<QXLIB_FLATFEATURE*>(member), static_cast<ListModel*>(listModel));
    return 0;
}

/* "<...>" telling why no candidate is listed; empty when nothing is to be said */
std::wstring emptyListText(QXLIB_LINKEDLISTNODE* candidates)
{
    if (!candidates || qxList_getSize(candidates) == 0)
        return L"No Features Are Currently Loaded";
    const DICTIONARY_SETTINGS_CONFORM_FILTER& filter = gSettings.dialog.conform.filter;
    if (filter.biOn && filter.cFeatureStringA[0])
    {
        // With several bits set, the first test that fits decides: 0x6 reports level names,
        // because 0x4 is tested before 0x2. With none of the four set, the text is empty and
        // conform_showMatches adds no row.
        const Int32 kinds = gSettings.dialog.draft.iActiveFilter;
        if (kinds & 0x1)
            return L"No Matching Feature Names Found";
        if (kinds & 0x4)
            return L"No Matching Level Names Found";
        if (kinds & 0x2)
            return L"No Matching Feature Descriptions Found";
        if (kinds & 0x10)
            return L"No Matching Feature Groups Found";
        return {};
    }
    const int elementType = feature_getFeatureTypeBySym(&gSettings.dialog.conform.elementSymbology);
    int hidden = 0;
    FLATLIST_COUNTCONTEXT count = {QXFEATURE_FLAG_HiddenInShortMenu | QXFEATURE_FLAG_HiddenInDraft, elementType, &hidden};
    // Hidden features are counted only while iShowFeatures is zero. Otherwise the count stays 0
    // and the text says "No ..." rather than "No Visible ...".
    if (!filter.iShowFeatures)
        qxList_processMembers(candidates, reinterpret_cast<QXLIST_ProcessFunc>(flatListFunc_countMatches), &count);
    WChar typeName[256] = L"";
    qxTChar_towcs(typeName, feature_getFeatureTypeName(elementType), 255);
    // Large enough for the longest case: 255 characters of type name plus 41 of fixed text make
    // 296.
    WChar text[320];
    swprintf(text, 320, hidden ? L"No Visible %ls Features Are Currently Loaded" : L"No %ls Features Are Currently Loaded",
             typeName);
    return text;
}

} // namespace conformmatches

// Rebuilds the list from the run's current state and selects the first usable row. Does nothing
// when the dialog, the list item or its model is missing.
void conform_showMatches(void)
{
    MSDialog*   db = nullptr;
    DialogItem* item = nullptr;
    ListModel*  listModel = nullptr;
    if (conformDialog_getMatchesPtrs(&db, &item, &listModel) != QX_SUCCESS || !listModel)
        return;
    DICTIONARY_SETTINGS_CONFORMRUN& run = gSettings.conformRun;
    // Stays true while rows are replaced and deselected, and is cleared before the first row is
    // selected, so code testing the flag can tell the rebuild from a real selection.
    run.bListRefresh = true;
    mdlListModel_empty(listModel, true);
    if (run.position.unmatchedFilePos != 0)
    {
        qxList_processMembers(run.candidateList, conformmatches::addCandidateRow, listModel);
        if (mdlListModel_getRowCount(listModel) == 0)
        {
            std::wstring why = conformmatches::emptyListText(run.candidateList);
            if (!why.empty())
            {
                std::wstring row = L"<" + why + L">";
                TChar text[400] = {};
                qxTChar_fromwcs(text, row.c_str(), 399);
                conformFunc_copyOneStringToListModel(listModel, 0, text, TEXT(""), nullptr);
                // The explanation is no candidate; disabling its row makes the check at the end
                // leave it unselected.
                if (ListRow* last = mdlListModel_getRowAtIndex(listModel, 0))
                    mdlListRow_setEnabled(last, false);
            }
        }
    }
    else if (conform_isGlobalCheckPending())
        conform_addGlobalCheckRows(listModel);

    RawItemHdr* raw = item->rawItemP;
    mdlDialog_listBoxNRowsChangedRedraw(raw, true);
    mdlDialog_listBoxSetTopRow(raw, 0);
    const int rows = mdlListModel_getRowCount(listModel);
    const int lastColumn = mdlListModel_getColumnCount(listModel) - 1;
    // Clears the selection over all rows and columns. For an empty list the range would run from 0
    // to -1, hence the test.
    if (rows > 0)
        mdlDialog_listBoxSelectCells(raw, 0, rows - 1, 0, lastColumn, false, false);
    run.bListRefresh = false;
    ListRow* first = mdlListModel_getRowAtIndex(listModel, 0);
    if (first && mdlListRow_isEnabled(first))
        mdlDialog_listBoxSelectCells(raw, 0, 0, 0, lastColumn, true, true);
    mdlDialog_itemsSynch(db);
}

// Gives 0 until conform_showUnmatched has started a timer for a dialog, and again after
// conform_forgetOwnerDialog.
int conform_getOwnerDialogId(void)
{
    return sOwnerDialogId;
}

void conform_forgetOwnerDialog(void)
{
    sOwnerDialogId = 0;
}
