/* The conform key-ins of run control: start, single, next, ignore, ignore all, add, match,
   the display and option toggles, and the steps every command that acts on the stopped
   element shares. */
#include "conformCommands.h"
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <utility>
#include <vector>
#include "clipBorder.h"
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformEngine.h"
#include "conformGlobal.h"
#include "conformMatch.h"
#include "conformOptions.h"
#include "conformTrack.h"
#include "dialog.h"
#include "dialogClose.h"
#include "draftFeature.h"
#include "errorMsg.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureSymbText.h"
#include "featureText.h"
#include "flatList.h"
#include "ftm.h"
#include "login.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlFence.h"
#include "mdlInput.h"
#include "mdlLocate.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "mdlSystem.h"
#include "mdlView.h"
#include "qxClip.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxFeatureTable.h"
#include "qxList.h"
#include "qxStringDynamic.h"
#include "qxStringTruncate.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "qxView.h"
#include "server.h"
#include "toolsDisplay.h"
#include "toolsDrawingScale.h"
#include "toolsLocate.h"
#include "toolsServices.h"
#include "users.h"

namespace {

DICTIONARY_SETTINGS_CONFORM& cmdConformSettings()
{
    return gSettings.dialog.conform;
}

// cmd_quillmarsh_conform_zoom flips iZoomMode and leaves bZoom alone, so calling this drops such a
// toggle and goes back to what bZoom says.
void cmdZoomModeFromSettings()
{
    cmdConformSettings().iZoomMode = cmdConformSettings().bZoom ? 1 : 0;
}

/* The run's level string, wide. */
void cmdRunLevels(WChar* out, size_t size)
{
    const char* field = cmdConformSettings().cLevelDescrA;
    qxData_wideFromCp1252Field(out, size, field, sizeof cmdConformSettings().cLevelDescrA);
}

DgnModelRefP cmdActiveModel()
{
    return mdlModelRef_getActive();
}

/* The forest's features as candidates of no particular element; a run's first stop
   replaces them. */
void cmdRebuildCandidates()
{
    // The list is built from the forest's features, so it has to be rebuilt whenever features are
    // added to or deleted from the forest. The old list is released first, as the next line
    // overwrites the only pointer to it used here.
    flatList_destroyList(&gSettings.conformRun.candidateList);
    gSettings.conformRun.candidateList = flatList_createKeptList(gSettings.featureForest, -1);
}

/* Resumes the run from its kept position, interactively, and refreshes the dialog. */
void cmdResumeRun()
{
    DICTIONARY_SETTINGS_CONFORM& conform = cmdConformSettings();
    // Windows-1252 is a single-byte code page, so a field of n bytes gives at most n wide
    // characters; the extra element holds the terminator.
    WChar                        levels[sizeof conform.cLevelDescrA + 1];
    cmdRunLevels(levels, sizeof conform.cLevelDescrA + 1);
    // The extended abort is switched on for the scan alone. An early return added between the two
    // calls would leave it on.
    mdlSystem_extendedAbortEnable(true);
    conform_findNextError(gSettings.featureForest, cmdActiveModel(), &gSettings.conformRun.position, levels, true);
    mdlSystem_extendedAbortEnable(false);
    conformDialog_updateDialog();
}

// One flag still at zero gives false. Flags below CONFORMCHECK_FileName are not looked at, so they
// cannot hold back the answer. Ignore all uses this to choose between a new run and passing over
// the next check.
bool cmdAllChecksDone()
{
    const UInt8* flags = gSettings.conformRun.checkFlags;
    for (int check = CONFORMCHECK_FileName; check < CONFORM_CHECK_FLAGS; ++check)
        if (!flags[check])
            return false;
    return true;
}

/* Divides the sizes by the active drawing scale when one is in use (cells too), so that a
   feature made from an element holds the sizes of scale 1. */
void cmdRemoveDrawingScale(QXLIB_ELEMENTSYMBOLOGY* symbology)
{
    // The argument is changed in place. The add command therefore passes a copy and the ignore
    // list passes its new feature's settings, so the stopped element's own symbology keeps its
    // sizes.
    const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    if (scale.UseScale)
        qxSymb_applyDrawingScale(symbology, scale.ActiveScale, false, true, false);
}

/* The run's "Ignore List <time>" group at the end of the last loaded table, made once per
   run; null when it cannot be made. */
QXLIB_SYMBOLOGYFEATURE* cmdIgnoreListGroup()
{
    DICTIONARY_SETTINGS_CONFORMRUN& run = gSettings.conformRun;
    // A negative id means that the run has no group yet; zero counts as a real id. Start and
    // single put it back to -1, after which the next ignore all makes a new group.
    if (run.ignoreGroupId >= 0)
        return feature_getById(gSettings.featureForest, run.ignoreGroupId);
    // Walks the top-level siblings to the last one. The pointer ends up null only when the forest
    // is empty, and then there is nothing to hang the group under.
    QXLIB_SYMBOLOGYFEATURE* lastTable = gSettings.featureForest;
    while (lastTable && lastTable->pNext)
        lastTable = lastTable->pNext;
    if (!lastTable)
        return nullptr;
    auto group = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::snprintf(group->cNameA, 255, "Ignore List %s", qxMisc_getAsciiTimeA());
    // The Flagged bit ties the group to its run: cmd_quillmarsh_conform_start deletes the features
    // that carry it before a new run begins.
    QXLIB_SYMBOLOGYFEATURE* made = feature_addNewUnderFeature(
        gSettings.featureForest, group.get(), lastTable,
        QXFEATURE_FLAG_Group | QXFEATURE_FLAG_FolderOpen | QXFEATURE_FLAG_Flagged);
    if (!made)
        return nullptr;
    // Ids are brought up to date before iId is read. Keep this order, since later calls find the
    // group by the number kept here.
    featureTable_addListIds(gSettings.featureForest);
    run.ignoreGroupId = made->iId;
    return made;
}

/* Files a feature made from the stopped element under the run's ignore list. */
void cmdAddToIgnoreList()
{
    QXLIB_SYMBOLOGYFEATURE* group = cmdIgnoreListGroup();
    if (!group)
        return;
    // The feature is a scratch record, freed on return; its dialog settings are what is handed to
    // the forest.
    auto element = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    featureDefine_featureFromSymbology(element.get(), &cmdConformSettings().elementSymbology);
    cmdRemoveDrawingScale(&element->dialog.required);
    // Flagged like its group, so it is removed when the next run starts. The list boxes are
    // redrawn only when the feature was really added.
    if (feature_addNewUnderFeature(gSettings.featureForest, &element->dialog, group,
                                   QXFEATURE_FLAG_AutoNamed | QXFEATURE_FLAG_Flagged))
        dialog_refreshAllFeatureListBoxes();
}

/* The fence's outline windowed in the view; false when there is no outline or it is too
   small to zoom to. */
bool cmdWindowFence(double factor, double minimum, int view)
{
    MSElement               outline;
    FenceManager&           fence = FenceManager::GetManager();
    std::vector<DPoint3d>   points;
    // The fence's own element is preferred. Failing that, a shape is built from its points, which
    // takes at least three: two points are turned down before mdlShape_create is tried.
    if (fence.GetFenceElem(&outline) != SUCCESS)
    {
        if (fence.GetFencePoints(points) != SUCCESS || points.size() < 3 ||
            mdlShape_create(&outline, nullptr, points.data(), int(points.size()), 0) != SUCCESS)
            return false;
    }
    // 1: below the minimum range, 2: a point
    const int result = qxView_windowElement(&outline, factor, minimum, view, 0);
    // Any other result counts as zoomed. On false the zoom command shows a message and fits the
    // whole view instead.
    return result != 1 && result != 2;
}

/* The suggestion the add prompt edits while it is open. */
CONFORM_SUGGESTION* sCmdSuggestion;

// Works on the setting itself through the reference and for flags of different types. Any nonzero
// value goes to 0, and 0 goes to 1.
template <typename Flag> void cmdFlipAndRefresh(Flag& flag)
{
    flag = flag ? 0 : 1;
    conformDialog_updateDialog();
}

} // namespace

/* ---- the shared steps ------------------------------------------------------------------ */

void conformCommands_findNext(void)
{
    // The matches list tells whether the dialog has its list. Without one the search still runs,
    // but the dialog is not refreshed.
    ListModel* matches = nullptr;
    conformDialog_getMatchesPtrs(nullptr, nullptr, &matches);
    DICTIONARY_SETTINGS_CONFORM& conform = cmdConformSettings();
    // The display of the last stop is cleared before the search, which may show a new one.
    toolsDisplay_clearDisplaySet(conform.iWindow, false, false);
    cmdZoomModeFromSettings();
    // A quiet find turns off both the interactive flag of the search and the refresh after it.
    const bool quiet = gSettings.conformRun.bQuietFind;
    WChar      levels[sizeof conform.cLevelDescrA + 1];
    cmdRunLevels(levels, sizeof conform.cLevelDescrA + 1);
    conform_findNextError(gSettings.featureForest, mdlModelRef_getActive(), &gSettings.conformRun.position, levels,
                          !quiet);
    if (matches && !quiet)
        conformDialog_updateDialog();
}

// True means that the dialog is open and the run stands at an element, which a caller needs before
// it touches the stop. The display reset and the zoom mode are done even when the answer is false.
bool conformCommands_beginElementCommand(bool clearSelection)
{
    toolsDisplay_resetDisplay(false, true);
    cmdZoomModeFromSettings();
    if (!conformDialog_get() || !gSettings.conformRun.position.unmatchedFilePos)
        return false;
    // The selection is kept when the run scans the selection set, as freeing it would take away
    // the elements still to be scanned.
    if (clearSelection && !cmdConformSettings().iSelectionSet && SelectionSetManager::GetManager().IsActive())
        mdlSelect_freeAll();
    return true;
}

// The closing half of conformCommands_beginElementCommand. The add command does the first two
// steps itself and does not go back to the default command.
void conformCommands_endElementCommand(void)
{
    conformDialog_updateDialog();
    conform_showMatches();
    mdlState_startDefaultCommand();
}

/* ---- run control ------------------------------------------------------------------------ */

void cmd_quillmarsh_conform_start(const MSWChar*)
{
    // Without a login nothing has been touched yet, so a run in progress stays as it was.
    if (!login_requireLogin())
        return;
    DICTIONARY_SETTINGS_CONFORMRUN& run = gSettings.conformRun;
    feature_promptMultiDeleteFlag(0, true);
    // Two passes, one for each flag. The second removes the former run's ignore list, whose group
    // and features are Flagged; without it, elements ignored in that run could still match in this
    // one.
    featureList_deleteAndClearByFlag(gSettings.featureForest, QXFEATURE_FLAG_Temporary);
    featureList_deleteAndClearByFlag(gSettings.featureForest, QXFEATURE_FLAG_Flagged);
    // The group with the old id has just been deleted, so the id must not be looked up again.
    run.ignoreGroupId = -1;
    dialog_refreshAllFeatureListBoxes();
    // Comes after the deletions, so that no candidate refers to a feature that is gone.
    cmdRebuildCandidates();
    conform_stop(true);
    conformDialog_initialiseMLText();
    conform_clearGlobalSettings(&gSettings);
    // Set after the settings are cleared and before the scan begins. The ignore command reads it
    // to tell a started run from one that has not begun.
    run.checkFlags[CONFORMCHECK_Started] = 1;
    // the model-wide checks run from the start of the run's first scan (unless the fence
    // is the scan area), so they are not run here a second time
    conform_start(cmdActiveModel());
}

void cmd_quillmarsh_conform_batch(const MSWChar*) {}

void cmd_quillmarsh_conform_next(const MSWChar*)
{
    mdlSystem_extendedAbortEnable(true);
    // Lowered before the search, so that what it recorded at the last stop does not carry over to
    // the next.
    gSettings.conformRun.checkFlags[CONFORMCHECK_FixApplied] = 0;
    conformCommands_findNext();
    mdlSystem_extendedAbortEnable(false);
}

void cmd_quillmarsh_conform_single(const MSWChar* unparsed)
{
    if (!loginDialog_loggedIn() && server_openConnectDialog() != QX_SUCCESS)
        return;
    // No argument, or text that does not begin with a number, gives 0, which means a fresh start
    // with table load and set-up. "4096" gives 4096, and both are skipped.
    const UInt32 position = unparsed ? UInt32(std::wcstoul(unparsed, nullptr, 10)) : 0;

    DICTIONARY_SETTINGS_CONFORMRUN& run = gSettings.conformRun;
    conform_stop(false);
    conform_clearGlobalSettings(&gSettings);
    run.ignoreGroupId = -1;
    run.bFeaturesAdded = false;
    // Set after the clearing call. A position other than zero makes a following ignore resume from
    // there instead of starting a new run.
    run.position.resumeFilePos = position;
    // An open dialog is only brought forward. The run state has been reset by now, but tables,
    // levels and scale are not loaded again.
    if (MSDialog* open = conformDialog_get())
    {
        mdlWindow_toFront(open);
        return;
    }

    dialog_closeAllWindows(true, false);
    if (!position)
    {
        // draft_initialise runs whether or not the table loaded; the result is tested only after
        // it. On failure the dialog is not opened.
        const int loaded = ftm_checkFeatureTable(nullptr, false, true, true, false, 0, 0, true, false);
        draft_initialise();
        if (loaded != QX_SUCCESS)
            return;
    }
    if (gSettings.currentUser.iRights & USERS_RIGHT_Conform)
    {
        MSDialog* db = mdlDialog_open(0, CONFORMDIALOG_ID);
        if (db)
        {
            DICTIONARY_SETTINGS_CONFORM& conform = cmdConformSettings();
            MSWChar                      levels[768] = L"";
            MSWChar                      given[sizeof conform.cLevelDescrA] = L"";
            // strnlen limits the read to the field, so a level string that fills it without a
            // terminator is not overrun.
            qxData_wideFromCp1252Field(given, sizeof conform.cLevelDescrA, conform.cLevelDescrA,
                                       strnlen(conform.cLevelDescrA, sizeof conform.cLevelDescrA));
            // the record's field has no room behind the level string for its summary
            if (dialog_levelStringSetByMode(cmdActiveModel(), levels, conform.iDefaultLevelMode, given, 768, nullptr,
                                            nullptr) == QX_SUCCESS)
            {
                // whole members only: a code cut short names another level
                qxStringTruncate_atRightSeparatorExt(levels, L"", L',', int(sizeof conform.cLevelDescrA - 1), L"\"");
                // One byte is kept for the terminator. In a field of 8 bytes, 7 characters would
                // fit, so "10,11,12" would be stored as "10,11" and not as "10,11,1", which names
                // level 1.
                qxData_wideToCp1252Field(conform.cLevelDescrA, sizeof conform.cLevelDescrA, levels);
            }
            DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
            // The prompt is the fallback for a model whose drawing scale could not be found.
            if (toolsDrawingScale_get(&scale.ActiveScale, scale.MultiScales, gSettings.config.cBorderSheetsP, false,
                                      cmdActiveModel()) != QX_SUCCESS)
                toolsDrawingScale_checkForScalePrompt();
        }
    }
    else
        errorMsg_noPrivilege(TEXT("Conform"));
    // A given position skips this set-up, just as it skipped the table load above.
    if (!position)
        conform_initialise(nullptr);
}

// Passes over the stop this once: nothing is filed in the ignore list, so a similar element can
// stop the run again. Ignore all is the lasting form.
void cmd_quillmarsh_conform_ignore(const MSWChar*)
{
    DICTIONARY_SETTINGS_CONFORMRUN& run = gSettings.conformRun;
    // The display goes first, while the position still names the stopped element. Zeroing the
    // position then makes conformCommands_beginElementCommand refuse until there is a new stop.
    conform_clearDisplay();
    run.position.unmatchedFilePos = 0;
    run.position.unmatchedElementId = 0;
    toolsDisplay_clearDisplaySet(cmdConformSettings().iWindow, true, true);
    toolsDisplay_resetDisplay(true, true);
    // With neither a position to resume from nor a started run there is nothing to ignore, so the
    // key-in acts as start. Such a call is not counted as ignored.
    if (!run.position.resumeFilePos && !run.checkFlags[CONFORMCHECK_Started])
    {
        cmd_quillmarsh_conform_start(nullptr);
        return;
    }
    ++gSettings.dialog.tools.scanStats.counts[SCAN_STAT_IGNORED];
    conform_ignoreNextGlobalCheck(&gSettings);
    cmdResumeRun();
}

// The stopped element is turned into a feature under the run's ignore group. The resumed scan is
// given the whole forest, this group included, so elements like it can find a match there.
void cmd_quillmarsh_conform_ignoreall(const MSWChar*)
{
    DICTIONARY_SETTINGS_CONFORMRUN& run = gSettings.conformRun;
    toolsDisplay_resetDisplay(true, true);
    toolsDisplay_clearDisplaySet(cmdConformSettings().iWindow, true, true);
    cmdZoomModeFromSettings();
    // Only a stop at an element is counted and filed. At a model-wide check there is no element to
    // make a feature from.
    if (run.position.unmatchedFilePos)
    {
        conform_clearDisplay();
        ++gSettings.dialog.tools.scanStats.counts[SCAN_STAT_IGNORED];
        run.position.unmatchedFilePos = 0;
        run.position.unmatchedElementId = 0;
        cmdAddToIgnoreList();
    }
    // No position yet means that the scan has not got into the elements. If every check is already
    // done, the key-in starts a new run; otherwise it passes over the next check and goes on.
    if (!run.position.resumeFilePos)
    {
        if (cmdAllChecksDone())
        {
            cmd_quillmarsh_conform_start(nullptr);
            return;
        }
        conform_ignoreNextGlobalCheck(&gSettings);
    }
    cmdResumeRun();
}

/* ---- acting on the stop ---------------------------------------------------------------- */

void cmd_quillmarsh_conform_add(const MSWChar*)
{
    // False keeps the user's selection. The begin step is called first, so the display is reset
    // even for a user without the right to suggest features.
    if (!conformCommands_beginElementCommand(false) || !(gSettings.currentUser.iRights & USERS_RIGHT_SuggestFeature))
        return;
    // A copy, because the scale is taken out in place and the settings' elementSymbology must go
    // on describing the element as drawn.
    auto symbology = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>(cmdConformSettings().elementSymbology);
    cmdRemoveDrawingScale(symbology.get());
    auto working = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    featureDefine_featureFromSymbology(working.get(), symbology.get());

    auto suggestion = std::make_unique<CONFORM_SUGGESTION>();
    qxData_wideFromCp1252Field(suggestion->name, 256, working->dialog.cNameA, sizeof working->dialog.cNameA);
    // The first proposal for the location is the table at index 1; when the list has no such
    // member, the field is left as created.
    if (const auto* first = static_cast<const FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, 1)))
        qxData_wideFromCp1252Field(suggestion->tableName, 256, first->cShortNameA, sizeof first->cShortNameA);
    // The callee allocates the text and this function frees it below; a null result skips the
    // whole block.
    wchar_t* text = nullptr;
    featureText_getFullDescription(&text, &working->dialog, L";", 0, false, false, 0, false, false, false);
    if (text)
    {
        // whole settings only: cut at the last separator that fits
        if (std::wcslen(text) > 511)
        {
            // For example, with 600 characters and separators at 498 and 530, the text is first
            // ended at 511, then at 498, the last separator still in it. Without any separator the
            // 511 characters stay.
            text[511] = 0;
            if (wchar_t* cut = std::wcsrchr(text, L';'))
                *cut = 0;
        }
        std::wcsncpy(suggestion->featureText, text, 511);
        // the record's text is 8-bit in the stored tables
        char narrow[512];
        // Converted to Windows-1252 and back, so that the prompt shows the text as it can be
        // stored: a character the code page does not have is changed here, in the user's sight,
        // and not later.
        qxData_wideToCp1252Field(narrow, sizeof narrow, suggestion->featureText);
        qxData_wideFromCp1252Field(suggestion->featureText, 512, narrow, sizeof narrow);
        qxStringDynamic_freeW(&text);
    }
    WChar model[1024] = L"";
    // The length must stay below the array's size, not equal it, since the terminator needs the
    // last element. The plain wcscpy further down relies on this test.
    if (qxDgnFile_getDisplayName(model, cmdActiveModel(), false, false) != QX_SUCCESS ||
        std::wcslen(model) >= sizeof suggestion->modelName / sizeof suggestion->modelName[0])
    {
        /* the model's group would be named by a cut or empty name (a name not even the
           display name holds fails) */
        conformDialog_displayMLText(L"Feature not added: the model's name is longer than a group's name holds");
        return;
    }
    std::wcscpy(suggestion->modelName, model);
    const UserProfile& user = gSettings.currentUser;
    qxData_wideFromCp1252Field(suggestion->loginName, 256, user.cLoginA, sizeof user.cLoginA);
    qxData_wideFromCp1252Field(suggestion->fullName, 256, user.cFullNameA, sizeof user.cFullNameA);

    // The prompt's item hook reaches the record through this pointer. It is valid only while the
    // modal dialog runs, as the record belongs to this function, and is nulled before anything
    // else can use it.
    sCmdSuggestion = suggestion.get();
    int action = 0;
    const bool ok = mdlDialog_openModal(&action, 0, CONFORMCOMMANDS_DIALOGID_Suggest) == SUCCESS &&
                    action == ACTIONBUTTON_OK;
    sCmdSuggestion = nullptr;
    // On cancel the forest, the tables and the statistics have not been touched, and the local
    // records are freed on return.
    if (!ok)
        return;

    WChar source[sizeof gSettings.login.cDatabaseNameA];
    qxData_wideFromCp1252Field(source, sizeof gSettings.login.cDatabaseNameA, gSettings.login.cDatabaseNameA,
                               sizeof gSettings.login.cDatabaseNameA);
    // The table list and the forest are passed by address, so either head pointer may change. The
    // steps below read gSettings.featureForest afresh instead of using an older copy.
    if (conformDialog_addSuggestedFeature(suggestion.get(), &gSettings.tableList, source, &gSettings.featureForest,
                                          &working->dialog) != QX_SUCCESS)
    {
        // A name of at most 255 characters and the fixed text stay well below 512; swprintf would
        // fail on a longer result instead of cutting it.
        WChar message[512];
        std::swprintf(message, 512, L"Feature not added:\n '%ls'", suggestion->name);
        conformDialog_displayMLText(message);
        return;
    }
    // Ids are assigned before the candidates are rebuilt, so that the list is made from features
    // already numbered.
    featureTable_addListIds(gSettings.featureForest);
    cmdRebuildCandidates();

    WChar message[512];
    std::swprintf(message, 512, L"Feature added to table:\n '%ls'\n\nPress <Next> to continue", suggestion->name);
    conformDialog_displayMLText(message);
    ++gSettings.dialog.tools.scanStats.counts[SCAN_STAT_ADDED];
    // Count, flag and tracking follow a successful add only; the refusals above return before
    // them.
    gSettings.conformRun.bFeaturesAdded = true;
    conform_trackEvent(L"Add", L"", L"");
    dialog_refreshAllFeatureListBoxes();
    // Only the display is cleared. The stop's position is left as it is, so the run stays here
    // until the user goes on.
    conform_clearDisplay();
    conformDialog_updateDialog();
    conform_showMatches();
}

// Runs when the user resets during the match command: the command starts over and waits for
// another element.
static void cmdMatchReset()
{
    mdlState_restartCurrentCommand();
}

void cmd_quillmarsh_conform_match(const MSWChar*)
{
    // One data point completes the pick and goes to conformDialog_matchCallback; the selection set
    // is not used as input.
    mdlState_startModifyCommand(cmdMatchReset, conformDialog_matchCallback, nullptr, nullptr, nullptr, 0, 0, false, 1);
    mdlLocate_init();
    // Comes after mdlLocate_init, so that initialising the locate logic does not undo the choice
    // of element types.
    toolsLocate_setSearchType(gSettings.supportedElementTypes, QX_SUPPORTED_ELEMENT_TYPES, false, false);
}

/* ---- the run's options ------------------------------------------------------------------ */

void cmd_quillmarsh_conform_levels(const MSWChar*)
{
    DICTIONARY_SETTINGS_CONFORM& conform = cmdConformSettings();
    // Owned here: seeded with the current levels, possibly replaced by the level dialog, and freed
    // on every path.
    MSWChar*                     levels = nullptr;
    MSWChar                      given[sizeof conform.cLevelDescrA] = L"";
    qxData_wideFromCp1252Field(given, sizeof conform.cLevelDescrA, conform.cLevelDescrA,
                               strnlen(conform.cLevelDescrA, sizeof conform.cLevelDescrA));
    qxStringDynamic_addW(&levels, given);
    // When the dialog fails or is cancelled, the stored level string is left alone, but the set-up
    // and the refresh below still run.
    if (dialog_getLevelNames(&levels, cmdActiveModel(), nullptr, nullptr, nullptr) == QX_SUCCESS && levels)
    {
        // the record's field has no room behind the level string for its summary
        // numbers in the run's text are level codes
        comSymb_levelStringClipToSize(levels, cmdActiveModel(), sizeof conform.cLevelDescrA - 1, false, true, true);
        qxData_wideToCp1252Field(conform.cLevelDescrA, sizeof conform.cLevelDescrA, levels);
    }
    qxStringDynamic_freeW(&levels);
    conform_initialise(nullptr);
    // The scan area dialog may be open beside this one. Its items show the same settings, so they
    // have to be read again.
    if (MSDialog* scanArea = mdlDialog_find(CONFORMCOMMANDS_DIALOGID_ScanArea, nullptr))
        mdlDialog_itemsSynch(scanArea);
}

void cmd_quillmarsh_conform_scanarea(const MSWChar*)
{
    // At most one scan area dialog is opened from here; a second key-in brings the first one
    // forward.
    if (MSDialog* open = mdlDialog_find(CONFORMCOMMANDS_DIALOGID_ScanArea, nullptr))
    {
        mdlWindow_toFront(open);
        return;
    }
    conformDialog_updateScanAreaItems(mdlDialog_open(0, CONFORMCOMMANDS_DIALOGID_ScanArea));
}

void cmd_quillmarsh_conform_zoom(const MSWChar*)
{
    DICTIONARY_SETTINGS_CONFORM&      conform = cmdConformSettings();
    const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    const ConformPositionS&           pos = gSettings.conformRun.position;
    // Only the current mode is flipped, not bZoom, so the toggle lasts until a command copies
    // bZoom over it again.
    conform.iZoomMode = conform.iZoomMode ? 0 : 1;

    // Zeroed because the array is freed at the end even when no search has filled it.
    QXP_Clip_Array_Struct borders{};
    bool                  bordersFound = false;
    // Borders are looked for only when a plot shape is configured and one of the two options about
    // elements outside it is on.
    if (config.cBorderSheetsPlotShapeP && *config.cBorderSheetsPlotShapeP &&
        (config.bBorderSheetsIgnoreOutside || config.bBorderSheetsDisallowOutside))
        bordersFound = clipBorder_findAll(&borders, config.cBorderSheetsPlotShapeP, config.cBorderSheetsP,
                                          config.bBorderSheetsPlotShapeExists != 0, nullptr) == QX_SUCCESS;

    // The view is widened only on the way out of zoom and with a stop to show. A usable fence
    // comes first, then the borders, and last the fit of all models. A fence that cannot be zoomed
    // to goes straight to the fit, without trying the borders.
    if (pos.unmatchedFilePos && !conform.iZoomMode)
    {
        const double factor = toolsDisplay_getZoomFactor(conform.dZoomFactor);
        bool         zoomed = false;
        if (conform.iClipFence && mdlFence_isDefined())
        {
            zoomed = cmdWindowFence(factor, conform.dMinimumRange, conform.iWindow);
            if (!zoomed)
                mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Info, L"Can not zoom to fence limits.",
                                        L"Can not zoom to fence limits.", OUTPUTMESSAGE_ALERT_None);
        }
        else if (bordersFound)
            zoomed = qxClip_zoomToClipArray(&borders, factor, conform.dMinimumRange, conform.iWindow) == QX_SUCCESS;
        if (!zoomed)
        {
            qxView_fitAllModels(conform.iWindow);
            mdlView_updateSingle(conform.iWindow);
        }
    }
    // Runs for both directions and comes after the view has been set, so that the element is shown
    // in the new mode.
    conform_showUnmatched(pos.unmatchedElementId, pos.unmatchedModel, &conform.elementSymbology, conform.iZoomMode != 0,
                          conform.dZoomFactor, conform.dMinimumRange, conform.iWindow, conform.bSelect,
                          conform.bHighlight, -1, &conform.iTimerHandle, pos.headerFilePos, CONFORMDIALOG_ID);
    clipBorder_freeClipArray(&borders);
    conformDialog_updateDialog();
}

void cmd_quillmarsh_conform_findborder(const MSWChar*)
{
    const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    QXP_Clip_Array_Struct             borders{};
    WChar                             message[CLIPBORDER_MESSAGE_SIZE] = L"";
    // Unlike the zoom command, this one asks for the reason of a failure, because the user has to
    // be told why no border was found.
    if (clipBorder_findAll(&borders, config.cBorderSheetsPlotShapeP, config.cBorderSheetsP,
                           config.bBorderSheetsPlotShapeExists != 0, message) != QX_SUCCESS)
    {
        TChar text[CLIPBORDER_MESSAGE_SIZE];
        qxTChar_fromwcs(text, message, CLIPBORDER_MESSAGE_SIZE - 1);
        errorMsg_logMessage(text, -119, MSGBOX_ICON_WARNING, false);
    }
    else
    {
        mdlDialog_open(0, CONFORMCOMMANDS_DIALOGID_FindBorder);
        // Queued at the end of the input queue, so the tool starts after this key-in has returned,
        // with its dialog already open.
        mdlInput_sendCommand(CONFORMCOMMANDS_CMD_FindBorderTool, L"", INPUTQ_EOQ, nullptr, true);
    }
    clipBorder_freeClipArray(&borders);
}

void cmd_quillmarsh_conform_showdiffs(const MSWChar*)
{
    mdlDialog_open(0, CONFORMDIALOG_ID_Differences);
}

void cmd_quillmarsh_conform_mldimrepair(const MSWChar*)
{
    Int32&     repair = cmdConformSettings().iAttemptMultiLineDimRepair;
    // Taken before the next line changes the value. From 0 the option becomes 1 and the warning is
    // shown; from 1 it becomes 0 without one.
    const bool switchingOn = repair != 1;
    repair = repair ? 0 : 1;
    if (switchingOn)
        errorMsg_logMessage(
            TEXT("WARNING: The current Bentley API for repairing multi-line dimensions has been shown to be unstable ")
                TEXT("and may crash Quillmarsh during the Conform Change or Change-Preview rendering.\n\nThis option ")
                TEXT("should be used under advisement that it may cause MicroStation instability. If a crash can be ")
                TEXT("replicated, then this option should be disabled from the Conform Options menu."),
            -120, MSGBOX_ICON_WARNING, false);
    conformDialog_updateDialog();
}

void cmd_quillmarsh_conform_autofixtagvalues(const MSWChar*)
{
    cmdFlipAndRefresh(cmdConformSettings().iAutoFixTagValues);
}

void cmd_quillmarsh_conform_prompt_cellsettings(const MSWChar*)
{
    cmdFlipAndRefresh(cmdConformSettings().display.iPromptCellSettings);
}

void cmd_quillmarsh_conform_prompt_colourtable(const MSWChar*)
{
    // This flag and iDropCell are kept with the general dialog prompts; the other toggles here
    // change the Conform settings.
    cmdFlipAndRefresh(gSettings.dialog.prompts.enabled.iColourTableChanged);
}

void cmd_quillmarsh_conform_prompt_duplicatecells(const MSWChar*)
{
    cmdFlipAndRefresh(cmdConformSettings().display.biPromptDuplicateCellLibs);
}

void cmd_quillmarsh_conform_prompt_dropcell(const MSWChar*)
{
    cmdFlipAndRefresh(gSettings.dialog.prompts.enabled.iDropCell);
}

void cmd_quillmarsh_dialog_displaypreview(const MSWChar*)
{
    // A reference, so the tests below see the value after the flip.
    bool& preview = cmdConformSettings().display.iDisplayPreview;
    cmdFlipAndRefresh(preview);
    MSDialog* db = conformDialog_get();
    // With the dialog closed the setting is changed all the same; there is just nothing to redraw
    // or resize.
    if (!db)
        return;
    // On switching off, the matches list and the difference text are redrawn before the dialog is
    // resized. An item that is not found is skipped.
    if (!preview)
        for (auto [type, id] : {std::pair<UInt32, Int32>{RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches},
                                {RTYPE_MLText, CONFORMDIALOG_ITEM_Difference}})
            if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0))
                mdlDialog_itemDrawEx(db, item->itemIndex, 0);
    conformDialog_initSize(db);
}

/* ---- the windows ------------------------------------------------------------------------ */

namespace {

// Maps a prompt item to its text in the open suggestion and gives the size in characters,
// terminator included. Null, with the size left alone, when no prompt is open or the id is another
// item's.
WChar* cmdSuggestionField(Int32 itemId, size_t* size)
{
    if (!sCmdSuggestion)
        return nullptr;
    switch (itemId)
    {
    // These sizes must agree with the arrays of CONFORM_SUGGESTION, as the hook uses them as the
    // limit for what it writes.
    case CONFORMCOMMANDS_ITEM_SuggestName: *size = 256; return sCmdSuggestion->name;
    case CONFORMCOMMANDS_ITEM_SuggestDescription: *size = 256; return sCmdSuggestion->description;
    case CONFORMCOMMANDS_ITEM_SuggestLocation: *size = 256; return sCmdSuggestion->tableName;
    case CONFORMCOMMANDS_ITEM_SuggestSymbology: *size = 512; return sCmdSuggestion->featureText;
    default: return nullptr;
    }
}

// The literal is joined with the member's name, for example to
// "gSettings.dialog.conform.scanType.iLinear". The compiler does not check the path inside the
// string, so renaming a member means changing it here too.
#define SCAN_AREA "gSettings.dialog.conform."
#define SCAN_ITEM(type, id, x, y, w, label, access)                                                                \
    {(type), (id), {(x), (y), (w), 12}, (label), (access), CONFORMOPTIONS_HOOK_Items, 0, 0, nullptr, 0}
// Items have no access string, because the suggestion is a local record of the add command; the
// hook moves the text instead. Starting at 90 leaves room for the labels on the left.
#define SUGGEST_ITEM(type, id, y, h, label)                                                                        \
    {(type), (id), {90, (y), 240, (h)}, (label), nullptr, CONFORMCOMMANDS_HOOK_SuggestItems, 0, 0, nullptr, 0}

// The closing null marks the end, as the item is given no count.
const MSWChar* const kCmdLevelModes[] = {L"View", L"All", L"Chosen", nullptr};

// Toggles stand in columns at 12, 100 and 188, with rows 14 apart. The entries with a null access
// string have no variable behind them and depend on their hook.
const DialogItemRsc kCmdScanAreaItems[] = {
    SCAN_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_Linear, 12, 6, 80, L"Linear", SCAN_AREA "scanType.iLinear"),
    SCAN_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_Shapes, 12, 20, 80, L"Shapes", SCAN_AREA "scanType.iShape"),
    SCAN_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_Text, 12, 34, 80, L"Text", SCAN_AREA "scanType.iText"),
    SCAN_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_Cells, 12, 48, 80, L"Cells", SCAN_AREA "scanType.iCells"),
    SCAN_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_Dimensions, 100, 6, 80, L"Dimensions", SCAN_AREA "scanType.iDim"),
    SCAN_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_Tags, 100, 20, 80, L"Tags", SCAN_AREA "scanType.iTags"),
    SCAN_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_Leaders, 100, 34, 80, L"Leaders", SCAN_AREA "scanType.iLeader"),
    SCAN_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_Hatches, 100, 48, 80, L"Hatches", SCAN_AREA "scanType.iHatch"),
    SCAN_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_Solids, 188, 6, 80, L"3D Objects", SCAN_AREA "scanType.iSolid"),
    SCAN_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_AllClasses, 188, 20, 80, L"All", SCAN_AREA "scanType.iToggleAll"),
    {RTYPE_OptionButton, CONFORMOPTIONS_ITEM_DefaultLevels, {90, 68, 100, 12}, L"Levels:", SCAN_AREA "iDefaultLevelMode",
     CONFORMOPTIONS_HOOK_Items, 0, 0, kCmdLevelModes, 0},
    SCAN_ITEM(RTYPE_PushButton, CONFORMOPTIONS_ITEM_SetLevels, 200, 68, 60, L"Set...", nullptr),
    SCAN_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_SelectionSet, 12, 86, 200, L"Scan Selection Set",
              SCAN_AREA "iSelectionSet"),
    SCAN_ITEM(RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_AllowRanges, 12, 100, 200, L"Allow Ranges",
              SCAN_AREA "scanType.iAllowRanges"),
    SCAN_ITEM(RTYPE_Text, CONFORMOPTIONS_ITEM_BorderName, 90, 118, 170, L"Scan Border:", nullptr),
    SCAN_ITEM(RTYPE_PushButton, CONFORMOPTIONS_ITEM_ShowBorder, 268, 118, 40, L"Show", nullptr),
};
// The item count is worked out from the array, so an added item needs no second edit.
const DialogBoxRsc kCmdScanArea = {CONFORMCOMMANDS_DIALOGID_ScanArea, L"Conform Scan Area", 0, 0, {0, 0, 320, 140},
                                kCmdScanAreaItems, int(sizeof kCmdScanAreaItems / sizeof kCmdScanAreaItems[0])};

const DialogItemRsc kCmdSuggestItems[] = {
    SUGGEST_ITEM(RTYPE_Text, CONFORMCOMMANDS_ITEM_SuggestName, 6, 12, L"Name:"),
    SUGGEST_ITEM(RTYPE_Text, CONFORMCOMMANDS_ITEM_SuggestDescription, 22, 12, L"Description:"),
    SUGGEST_ITEM(RTYPE_Text, CONFORMCOMMANDS_ITEM_SuggestLocation, 38, 12, L"Location:"),
    SUGGEST_ITEM(RTYPE_MLText, CONFORMCOMMANDS_ITEM_SuggestSymbology, 54, 60, L"Symbology:"),
    {RTYPE_PushButton, 1, {90, 122, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, 2, {170, 122, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
};
const DialogBoxRsc kCmdSuggest = {CONFORMCOMMANDS_DIALOGID_Suggest, L"Suggest Feature", 0, 0, {0, 0, 340, 144},
                               kCmdSuggestItems, int(sizeof kCmdSuggestItems / sizeof kCmdSuggestItems[0])};

/* The Find dialog: the sheet found, the navigation buttons (first, previous, next, last
   share one id; their hook gives each its border-sheet key-in) and the element's text in
   the expanded part. */
const DialogItemRsc kCmdBorderItems[] = {
    {RTYPE_Text, 34402, {60, 6, 260, 12}, L"Feature:", "gSettings.dialog.feature.find.cFeatureNameA", 0, 0, 0,
     nullptr, 0},
    {RTYPE_Text, 34403, {60, 20, 260, 12}, L"Description:", "gSettings.dialog.feature.find.cFeatureDescriptionA", 0,
     0, 0, nullptr, 0},
    {RTYPE_Text, 34404, {60, 34, 260, 12}, L"Groups:", "gSettings.dialog.feature.find.cFeatureGroupsA", 0, 0, 0,
     nullptr, 0},
    {RTYPE_PushButton, 42102, {6, 52, 24, 14}, L"|<", nullptr, 0xa046, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 42102, {32, 52, 24, 14}, L"<", nullptr, 0xa046, 0, 0, nullptr, 0},
    {RTYPE_Text, 34405, {60, 52, 100, 12}, L"", "gSettings.dialog.feature.find.cDisplayStringA", 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 42102, {164, 52, 24, 14}, L">", nullptr, 0xa046, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 42102, {190, 52, 24, 14}, L">|", nullptr, 0xa046, 0, 0, nullptr, 0},
    {RTYPE_GroupBox, 34400, {6, 70, 318, 30}, L"", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_GroupBox, 34401, {6, 70, 318, 188}, L"Element", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_MLText, CONFORMCOMMANDS_ITEM_BorderText, {12, 82, 306, 170}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
};
// The height takes in the expanded part: the Element box begins at 70 and is 188 high, so it ends
// at 258 of 264.
const DialogBoxRsc kCmdBorder = {CONFORMCOMMANDS_DIALOGID_FindBorder, L"Find", 0, 0, {0, 0, 330, 264},
                              kCmdBorderItems, int(sizeof kCmdBorderItems / sizeof kCmdBorderItems[0])};

} // namespace

// The entries point at the static structures above, so these must keep their addresses as long as
// the dialogs can be opened.
const MdlResourceEntry conformCommands_resources[] = {
    {RTYPE_DialogBox, CONFORMCOMMANDS_DIALOGID_ScanArea, &kCmdScanArea, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, CONFORMCOMMANDS_DIALOGID_Suggest, &kCmdSuggest, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, CONFORMCOMMANDS_DIALOGID_FindBorder, &kCmdBorder, sizeof(DialogBoxRsc)},
};
const int conformCommands_resourceCount = int(sizeof conformCommands_resources / sizeof conformCommands_resources[0]);

// Carries text between the suggestion and the prompt's items. Each edit is written at once, so the
// add command finds the final values in its record when the dialog closes.
void conformCommands_suggestItemsHook(DialogItemMessage* message)
{
    size_t size = 0;
    WChar* field = message->dialogItemP ? cmdSuggestionField(message->dialogItemP->id, &size) : nullptr;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_INIT:
        // Fills the item with the proposed value before the user sees it.
        if (field)
            mdlDialog_itemSetValue(nullptr, 0, nullptr, field, message->db, message->itemIndex);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (field)
            mdlDialog_itemGetValue(nullptr, nullptr, field, message->db, message->itemIndex, int(size) - 1);
        break;
    default:
        // Tells MicroStation that the message was not handled here, so that its default handling
        // applies.
        message->msgUnderstood = false;
        break;
    }
}
#undef SCAN_AREA
#undef SCAN_ITEM
#undef SUGGEST_ITEM
