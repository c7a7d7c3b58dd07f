/* The conform key-ins that act on the element at which the run stopped: delete it, drop it
   (a cell or shared cell) or select it, or do the same to every unmatched element like it. The
   "all" forms of delete and drop walk the rest of the model through the resume step without
   showing anything and then put the run's position back, so the next key-in continues after
   the element where they started. */
#include <memory>
#include <string>
#include "comSymbRead.h"
#include "conformCommands.h"
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformTrack.h"
#include "errorMsg.h"
#include "featureCreate.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureText.h"
#include "mainSettings.h"
#include "mdlCell.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlState.h"
#include "mdlSystem.h"
#include "qxData.h"
#include "qxElm.h"
#include "qxSelect.h"
#include "qxTChar.h"
#include "scan.h"
#include "toolsSelect.h"
#include "toolsServices.h"

/* the command names of the add-in's command list */
#define MSGID_CMD_DELETE     4
#define MSGID_CMD_DELETEALL  5
#define MSGID_CMD_DROP       6
#define MSGID_CMD_DROPALL    7

// Only the Delete All question is cut to this length; the Drop All question passes 0 and shows the
// whole description.
#define DESCRIPTION_CHARS    511

/* named, not anonymous: the area is compiled as one unit with the other conform commands */
namespace conformelm {

DICTIONARY_SETTINGS_CONFORM& conformSettings()
{
    return gSettings.dialog.conform;
}

// This is the live position, not a copy. The loops below keep it as pos and rely on seeing the new
// file position after each quietFindNext; a copy would hold them at the first stop.
ConformPositionS& runPosition()
{
    return gSettings.conformRun.position;
}

Int32& statistic(int index)
{
    return gSettings.dialog.tools.scanStats.counts[index];
}

// A stop that names no model is taken to lie in the active one, so reads, drops and scans here
// have a model to work on.
DgnModelRefP stoppedModel()
{
    return runPosition().unmatchedModel ? runPosition().unmatchedModel : mdlModelRef_getActive();
}

// False when the element can't be read at the stop. The command bodies then return without a
// message and leave the statistics alone.
bool readCurrent(MSElement* el)
{
    return mdlElement_read(el, stoppedModel(), runPosition().unmatchedFilePos) == SUCCESS;
}

/* a component of a complex element that the run reached inside its header */
bool isComplexComponent(const MSElement& el)
{
    // The flag alone is not enough: deleteCurrent reads the header at headerFilePos, so a
    // component counts as one only when that position is known.
    return (el.ehdr.flags & ELMHDR_COMPLEX) && runPosition().headerFilePos != 0;
}

/* A message box (or, in a non-graphical run, the log) of a wide text; the answer. */
int tellUser(const std::wstring& text, int boxId, int icon, bool defaultYes)
{
    // Questions pass defaultYes as false and plain notices pass true. The callers compare the
    // answer with ACTIONBUTTON_OK, so any other answer counts as a refusal.
    std::basic_string<TChar> shown(text.size() + 1, TChar(0));
    shown.resize(qxTChar_fromwcs(shown.data(), text.c_str(), text.size()));
    return errorMsg_logMessage(shown.c_str(), boxId, icon, defaultYes);
}

// The field has a fixed size, so its length is passed along. Code page 1252 gives one wide
// character per byte, so bytes + 1 leaves room for a full field and the terminator.
std::wstring fieldText(const char* field, size_t bytes)
{
    std::wstring text(bytes + 1, L'\0');
    text.resize(qxData_wideFromCp1252Field(text.data(), text.size(), field, bytes));
    return text;
}

// The event carries cDescrNameA, which the Conform dialog last filled from the selected candidate.
// The bodies call this before the closing steps refresh the dialog, while the text still belongs
// to the stop that was acted on.
void track(const std::wstring& action)
{
    const DICTIONARY_SETTINGS_CONFORM& conform = conformSettings();
    conform_trackEvent(action.c_str(), fieldText(conform.cDescrNameA, sizeof conform.cDescrNameA).c_str(), L"");
}

/* The feature made from the stopped element's symbology, described with separator and cut
   to maxChars (0: whole). */
std::wstring describedFeature(QXLIB_SYMBOLOGYFEATURE* feature, const wchar_t* separator, bool multiLine,
                              size_t maxChars)
{
    // The feature is a result too: the "all" commands keep it as the fixed pattern for stopMatches
    // after this text has been shown in the question.
    featureDefine_featureFromSymbology(feature, &conformSettings().elementSymbology);
    wchar_t* text = nullptr;
    featureText_getFullDescription(&text, &feature->dialog, separator, 0, false, multiLine, 0, false, false, false);
    std::wstring described = text ? text : L"";
    // The text comes from the host's heap, so it is copied first and then released through the
    // host's own free.
    dlmSystem_mdlFree(text);
    if (maxChars && described.size() > maxChars)
        described.resize(maxChars);
    return described;
}

/* Whether the symbology the resume step read at the current stop matches the feature. */
bool stopMatches(const QXLIB_SYMBOLOGYFEATURE& feature, DgnModelRefP model)
{
    // Nothing is read from the model here; the comparison uses the symbology kept in the settings.
    // A stop must therefore be tested before the next quietFindNext replaces that symbology.
    return feature_matchBySymbology(&feature, &conformSettings().elementSymbology, false, false, 1.0,
                                    comSymb_getGlobalErrorUors(), tools_getErrorScale(model), false, nullptr, nullptr,
                                    nullptr, model);
}

/* How a shared cell is dropped, asked when the prompt is on; false when the user cancelled. */
bool askSharedCellDrop()
{
    DICTIONARY_SETTINGS_CONFORM& conform = conformSettings();
    Int32& prompt = gSettings.dialog.prompts.enabled.iDropCell;
    // With the prompt off, the action kept from an earlier answer applies and the command goes
    // ahead.
    if (!prompt)
        return true;
    // The position in this list is the value stored in iDefaultDropCellAction: 0 leaves a normal
    // cell, 1 goes on to its components. Reordering the texts would change what dropSharedCell
    // does.
    static const MSWChar* const choices[] = {L"Drop to a Normal Cell (type 2)", L"Drop to primitive element components",
                                             nullptr};
    int  choice = conform.change.iDefaultDropCellAction;
    bool dontShow = false;
    const int answer = mdlDialog_openChoiceBox(
        MSGBOX_RADIO_TOGGLE_1302, L"Drop Shared Cell?",
        L"This element is a shared cell instance (type 35). How would you like to drop it?", choices, &choice,
        L"Do not show me again.", &dontShow, MSGBOX_ICON_QUESTION);
    if (answer != ACTIONBUTTON_OK)
        return false;
    // The choice and the "do not show" toggle are stored only after OK, so a cancelled box leaves
    // both settings as they were.
    conform.change.iDefaultDropCellAction = choice;
    prompt = dontShow ? 0 : 1;
    return true;
}

/* Drops the shared-cell instance at filePos by iDefaultDropCellAction: the host's normal cell
   takes the instance's place (0), and is then dropped to its components (1). False when the
   host could not make or write the cell (nothing changed). */
bool dropSharedCell(MSElementDescr* instance, UInt32 filePos, DgnModelRefP model)
{
    MSElementDescr* cell = nullptr;
    if (mdlSharedCell_drop(&cell, instance, model) != SUCCESS)
        return false;
    // The rewrite returns the position at which the cell now stands, or 0 on failure. The
    // descriptor is freed before that result is tested, so both outcomes release it.
    const UInt32 cellPos = mdlElmdscr_rewrite(cell, instance, filePos);
    mdlElmdscr_freeAll(&cell);
    if (!cellPos)
        return false;
    if (conformSettings().change.iDefaultDropCellAction != 1)
        return true;
    // The cell is read again at cellPos because the second drop needs the descriptor of what is
    // now in the file, and that need not lie at the instance's old position.
    MSElementDescr* written = nullptr;
    if (!mdlElmdscr_read(&written, cellPos, model, 0, nullptr) || !written)
        return false;
    qxElm_dropComplex(written, cellPos);
    mdlElmdscr_freeAll(&written);
    return true;
}

/* What the "all" loops change and put back. */
struct SavedRun
{
    // Both members are copied when the object is made, so it must be created before the first
    // quietFindNext moves the position and overwrites the symbology.
    ConformPositionS                        position = runPosition();
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> symbology =
        std::make_unique<QXLIB_ELEMENTSYMBOLOGY>(conformSettings().elementSymbology);

    // No destructor does this: a loop that ends must reach the call. The loops leave only by their
    // condition or by break, so they get here after a failure as well.
    void restore() const
    {
        runPosition() = position;
        conformSettings().elementSymbology = *symbology;
    }
};

/* The resume step without display, as the loops take it. */
void quietFindNext()
{
    // The flag is up for this one call only. If it stayed set, a later Next key-in would also run
    // without display and leave the dialog unrefreshed.
    gSettings.conformRun.bQuietFind = true;
    conformCommands_findNext();
    gSettings.conformRun.bQuietFind = false;
}

/* ---- the commands' bodies (after the common prologue) ----------------------------------- */

void deleteCurrent()
{
    ConformPositionS& pos = runPosition();
    MSElement         el;
    if (!readCurrent(&el))
        return;
    // On this path only the header is dropped. Once that is done the function returns with the
    // element still in the model, and neither the deleted count nor the event is written.
    if (isComplexComponent(el))
    {
        if (tellUser(L"WARNING: This element is a component of a complex header. The complex header must be dropped "
                     L"before the element can be deleted.\n\nDo you wish to drop the complex element now?",
                     -112, MSGBOX_ICON_WARNING, false) != ACTIONBUTTON_OK)
            return;
        MSElementDescr* header = nullptr;
        if (mdlElmdscr_read(&header, pos.headerFilePos, stoppedModel(), 0, nullptr) && header)
        {
            // The command is named as a drop here, since that is the change about to be made.
            mdlState_startPrimitive(nullptr, nullptr, MSGID_CMD_DROP, 0);
            qxElm_dropComplex(header, pos.headerFilePos);
            mdlElmdscr_freeAll(&header);
            return;
        }
    }
    mdlState_startPrimitive(nullptr, nullptr, MSGID_CMD_DELETE, 0);
    // A failed delete returns before the event, the undo mark and the count, so the statistics
    // hold only deletes that were carried out.
    if (mdlElement_undoableDelete(&el, pos.unmatchedFilePos, true) != SUCCESS)
    {
        tellUser(L"ERROR: Couldn't delete element.", -97, MSGBOX_ICON_CRITICAL, true);
        return;
    }
    track(L"Delete");
    mdlUndo_mark();
    conformDialog_displayMLText(L"Feature deleted:\n\nPress <Next> to continue");
    ++statistic(SCAN_STAT_DELETED);
    conform_clearDisplay();
}

void deleteAllLikeCurrent()
{
    ConformPositionS& pos = runPosition();
    MSElement         el;
    if (!readCurrent(&el))
        return;
    // The loop below skips components too, so starting from one is refused before the user is
    // asked anything.
    if (isComplexComponent(el))
    {
        tellUser(L"WARNING: This element is a component of a complex header. The 'Delete All' command does not "
                 L"support complex headers, you must delete each one individually.",
                 -97, MSGBOX_ICON_WARNING, true);
        return;
    }
    // The pattern is taken from the starting element once. It can't be rebuilt inside the loop,
    // because the resume step replaces the symbology it is made from.
    QXLIB_SYMBOLOGYFEATURE feature{};
    const std::wstring     described = describedFeature(&feature, L"; ", false, DESCRIPTION_CHARS);
    if (tellUser(L"WARNING: This will delete all elements in the design file that match the symbology:\n'" + described +
                     L"'\n\nAre you sure you wish to delete all of these elements?",
                 -112, MSGBOX_ICON_WARNING, false) != ACTIONBUTTON_OK)
        return;

    mdlState_startPrimitive(nullptr, nullptr, MSGID_CMD_DELETEALL, 0);
    // This count already includes the starting element. With 10 here and 4 elements deleted, the
    // total ends as 10 + 4 - 1 = 13: the starting one was counted before and three are new. Stops
    // that did not match are left out.
    const Int32    unmatched = statistic(SCAN_STAT_UNMATCHED);
    const SavedRun saved;
    // The mark goes into the undo buffer before the first delete, so that undoing back to it takes
    // in the whole run.
    mdlUndo_mark();
    mdlSystem_extendedAbortEnable(true);
    int deleted = 0;
    // The position becomes 0 when the resume step finds no further stop. Each pass has to end with
    // quietFindNext, also for an element it skipped, or the loop would stay at the same stop.
    while (pos.unmatchedFilePos)
    {
        MSElement current;
        // The resume step stops at unmatched elements of other kinds too, so each one is tested
        // against the pattern. On the first pass the settings still hold the starting element's
        // symbology.
        if (mdlElement_read(&current, stoppedModel(), pos.unmatchedFilePos) == SUCCESS &&
            !isComplexComponent(current) && stopMatches(feature, stoppedModel()))
        {
            // A failure ends the loop, but the earlier deletes stand: the code after the loop
            // still restores the position and reports how many were deleted.
            if (mdlElement_undoableDelete(&current, pos.unmatchedFilePos, true) != SUCCESS)
            {
                tellUser(L"ERROR: Couldn't delete element.\n\nAborting 'Delete All'.", -97, MSGBOX_ICON_CRITICAL, true);
                break;
            }
            ++statistic(SCAN_STAT_DELETED);
            ++deleted;
        }
        quietFindNext();
    }
    mdlSystem_extendedAbortEnable(false);
    // The position goes back to the starting element, although it may be deleted by now; the next
    // search only needs the place to go on from.
    saved.restore();
    /* every element the loop stopped at was counted once more as unmatched */
    statistic(SCAN_STAT_UNMATCHED) = unmatched + deleted - 1;

    track(L"Delete All (" + std::to_wstring(deleted) + L")");
    conformDialog_displayMLText(deleted == 1 ? L"1 element deleted:\n\nPress <Next> to continue"
                                             : (std::to_wstring(deleted) + L" elements deleted.").c_str());
    conform_clearDisplay();
}

void dropCurrent()
{
    ConformPositionS& pos = runPosition();
    MSElement         el;
    if (!readCurrent(&el))
        return;
    // Only cells and shared cells can be dropped. For other types the command ends here without a
    // message.
    const int type = mdlElement_getType(&el);
    if (type != CELL_HEADER_ELM && type != SHARED_CELL_ELM)
        return;
    MSElementDescr* dscr = nullptr;
    if (!mdlElmdscr_read(&dscr, pos.unmatchedFilePos, stoppedModel(), 0, nullptr) || !dscr)
        return;
    mdlState_startPrimitive(nullptr, nullptr, MSGID_CMD_DROP, 0);
    bool dropped = true;
    // The question comes first in the condition, so a cancel leaves the instance untouched. The
    // drop of a normal cell gives no result to test, and dropped stays true for it.
    if (type == SHARED_CELL_ELM)
        dropped = askSharedCellDrop() && dropSharedCell(dscr, pos.unmatchedFilePos, stoppedModel());
    else
        qxElm_dropComplex(dscr, pos.unmatchedFilePos);
    // Freed before the result is tested, so a cancelled or failed drop releases the descriptor as
    // well.
    mdlElmdscr_freeAll(&dscr);
    if (!dropped)
        return;
    track(L"Drop");
    mdlUndo_mark();
    conformDialog_displayMLText(L"Feature dropped:\n\nPress <Next> to continue");
    ++statistic(SCAN_STAT_DROPPED);
    conform_clearDisplay();
}

void dropAllLikeCurrent()
{
    ConformPositionS& pos = runPosition();
    MSElement         el;
    if (!readCurrent(&el))
        return;
    const int              firstType = mdlElement_getType(&el);
    const bool             cellLike = firstType == CELL_HEADER_ELM || firstType == SHARED_CELL_ELM;
    QXLIB_SYMBOLOGYFEATURE feature{};
    if (cellLike)
    {
        const std::wstring described = describedFeature(&feature, L"\n", true, 0);
        if (tellUser(L"WARNING: This will drop all elements in the design file that match the symbology:\n'" +
                         described + L"'\n\nAre you sure you wish to drop all of these elements?",
                     -112, MSGBOX_ICON_WARNING, false) != ACTIONBUTTON_OK)
            return;
        // The user is asked once, before the loop, and the same answer then applies to each shared
        // cell that is dropped.
        if (firstType == SHARED_CELL_ELM && !askSharedCellDrop())
            return;
    }

    mdlState_startPrimitive(nullptr, nullptr, MSGID_CMD_DROPALL, 0);
    // The starting element is taken off at once and comes back through the dropped count: from 10
    // this gives 9, and with 3 drops the final total is 12.
    const Int32    unmatched = statistic(SCAN_STAT_UNMATCHED) - 1;
    const SavedRun saved;
    mdlUndo_mark();
    mdlSystem_extendedAbortEnable(true);
    // The end-of-file query takes the address of the model reference, so it needs a variable of
    // its own.
    DgnModelRefP model = stoppedModel();
    /* drops append elements and move rewritten ones to the end: those are not visited */
    const UInt32 end = mdlElement_getFilePos(FILEPOS_EOF, &model);
    int          dropped = 0;
    // With the noted end at 5000, a stop at 4996 is handled and one at 5000 ends the loop. Without
    // that limit, cells which a drop wrote to the end could be dropped in their turn.
    while (pos.unmatchedFilePos)
    {
        // Reset to null on each pass, because the free further down also runs when no descriptor
        // was read.
        MSElementDescr* dscr = nullptr;
        // The type must equal the starting one, so a run begun at a normal cell leaves shared
        // cells alone even if the symbology matches, and the other way round.
        if (cellLike && mdlElmdscr_read(&dscr, pos.unmatchedFilePos, stoppedModel(), 1, nullptr) && dscr &&
            mdlElement_getType(&dscr->el) == firstType && stopMatches(feature, stoppedModel()))
        {
            bool done = true;
            if (firstType == CELL_HEADER_ELM)
                qxElm_dropComplex(dscr, pos.unmatchedFilePos);
            else
                done = dropSharedCell(dscr, pos.unmatchedFilePos, stoppedModel());
            // A shared cell that could not be dropped is passed over and not counted; the loop
            // goes on to the next stop.
            if (done)
            {
                ++statistic(SCAN_STAT_DROPPED);
                ++dropped;
            }
        }
        mdlElmdscr_freeAll(&dscr);
        quietFindNext();
        /* the first appended element lies at the noted end itself */
        if (pos.unmatchedFilePos >= end)
            break;
    }
    mdlSystem_extendedAbortEnable(false);
    saved.restore();
    statistic(SCAN_STAT_UNMATCHED) = unmatched + dropped;

    track(L"Drop All (" + std::to_wstring(dropped) + L")");
    conformDialog_displayMLText(dropped == 1 ? L"1 element dropped:\n\nPress <Next> to continue"
                                             : (std::to_wstring(dropped) +
                                                L" elements dropped:\n\nPress <Next> to continue").c_str());
    conform_clearDisplay();
}

void reportComponentsSelected(int count)
{
    const std::wstring text = count == 1 ? std::wstring(L"One complex component element selected")
                                         : std::to_wstring(count) + L" complex component elements selected";
    mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Info, text.c_str(), nullptr, OUTPUTMESSAGE_ALERT_None);
}

void selectCurrent()
{
    MSElement el;
    if (!readCurrent(&el))
        return;
    // The warning comes before the selection changes, so a refusal adds nothing to the selection
    // set.
    const bool component = isComplexComponent(el);
    if (component &&
        tellUser(L"WARNING: The selected element is a component of a complex element. In MicroStation, selecting a "
                 L"complex component will also select the parent element.\nDo you wish to continue?",
                 -13, MSGBOX_ICON_QUESTION, false) != ACTIONBUTTON_OK)
        return;
    qxSelect_addElement(runPosition().unmatchedFilePos, stoppedModel(), true);
    if (component)
        reportComponentsSelected(1);
    else
        mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Info, L"One element selected.", nullptr,
                                OUTPUTMESSAGE_ALERT_None);
}

void selectAllLikeCurrent()
{
    MSElement el;
    if (!readCurrent(&el))
        return;
    const DICTIONARY_SETTINGS_CONFORM&      conform = conformSettings();
    const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    QXLIB_SYMBOLOGYFEATURE                  feature{};
    // This command does not walk the stops. It turns the symbology into a feature and scans the
    // model for it, so the run's position and symbology stay as they are and need no restoring.
    featureDefine_featureFromSymbology(&feature, &conform.elementSymbology);
    // The scale goes into the local feature only, so the stored symbology keeps its unscaled
    // values.
    if (scale.UseScale)
        qxSymb_applyDrawingScale(&feature.dialog.required, scale.ActiveScale, false,
                                 conform.chooseCell.iApplyDrawingScale != 0, false);
    const bool border = gSettings.config.bBorderSheetsIgnoreOutside || gSettings.config.bBorderSheetsDisallowOutside;
    Int32      components = 0;
    // The scan hands this object to tools_selectMatchingElement, and the number of components
    // comes back through the pointer. Both locals must outlive the scan.
    ToolsSelectMatchingS selecting{true, &components};
    scan_processMatchingFeatures(&feature, stoppedModel(), nullptr, conform.iClipFence != 0,
                                 gSettings.dialog.report.iClipReference != 0, border,
                                 conform.scanType.iAllowRanges != 0, 0, 0, nullptr, tools_selectMatchingElement,
                                 nullptr, false, &selecting);
    if (components > 0)
        reportComponentsSelected(components);
}

/* The common prologue, the body when there is a stop to act on, and the closing steps. */
void actOnStop(void (*body)())
{
    // The closing steps run even when the prologue refuses or the body gives up early, so the
    // dialog is refreshed and the default command started after each of these key-ins.
    if (conformCommands_beginElementCommand(true))
        body();
    conformCommands_endElementCommand();
}

} // namespace conformelm

/* ---- the key-ins ------------------------------------------------------------------------- */

void cmd_quillmarsh_conform_delete(const MSWChar*)
{
    conformelm::actOnStop(conformelm::deleteCurrent);
}

void cmd_quillmarsh_conform_deleteall(const MSWChar*)
{
    conformelm::actOnStop(conformelm::deleteAllLikeCurrent);
}

void cmd_quillmarsh_conform_drop(const MSWChar*)
{
    conformelm::actOnStop(conformelm::dropCurrent);
}

void cmd_quillmarsh_conform_dropall(const MSWChar*)
{
    conformelm::actOnStop(conformelm::dropAllLikeCurrent);
}

void cmd_quillmarsh_conform_select(const MSWChar*)
{
    conformelm::actOnStop(conformelm::selectCurrent);
}

void cmd_quillmarsh_conform_selectall(const MSWChar*)
{
    conformelm::actOnStop(conformelm::selectAllLikeCurrent);
}
