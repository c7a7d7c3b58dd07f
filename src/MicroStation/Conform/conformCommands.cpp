/* The conform key-ins of run control: start, single, next, ignore, ignore all, add, match,
   the display and option toggles, and the steps every command that acts on the stopped
   element shares. */
#include "conformCommands.h"
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformEngine.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "qxData.h"
#include "toolsDisplay.h"

namespace {

DICTIONARY_SETTINGS_CONFORM& conformSettings()
{
    return gSettings.dialog.conform;
}

void zoomModeFromSettings()
{
    conformSettings().iZoomMode = conformSettings().bZoom ? 1 : 0;
}

/* The run's level string, wide: the first part of cLevelDescrA (the summary follows it). */
void runLevels(WChar* out, size_t size)
{
    const char* field = conformSettings().cLevelDescrA;
    qxData_wideFromCp1252Field(out, size, field, sizeof conformSettings().cLevelDescrA);
}

} // namespace

/* ---- the shared steps ------------------------------------------------------------------ */

void conformCommands_findNext(void)
{
    ListModel* matches = nullptr;
    conformDialog_getMatchesPtrs(nullptr, nullptr, &matches);
    DICTIONARY_SETTINGS_CONFORM& conform = conformSettings();
    toolsDisplay_clearDisplaySet(conform.iWindow, false, false);
    zoomModeFromSettings();
    const bool quiet = gSettings.conformRun.bQuietFind;
    WChar      levels[sizeof conform.cLevelDescrA + 1];
    runLevels(levels, sizeof conform.cLevelDescrA + 1);
    conform_findNextError(gSettings.featureForest, mdlModelRef_getActive(), &gSettings.conformRun.position, levels,
                          !quiet);
    if (matches && !quiet)
        conformDialog_updateDialog();
}

bool conformCommands_beginElementCommand(bool clearSelection)
{
    toolsDisplay_resetDisplay(false, true);
    zoomModeFromSettings();
    if (!conformDialog_get() || !gSettings.conformRun.position.unmatchedFilePos)
        return false;
    if (clearSelection && !conformSettings().iSelectionSet && SelectionSetManager::GetManager().IsActive())
        mdlSelect_freeAll();
    return true;
}

void conformCommands_endElementCommand(void)
{
    conformDialog_updateDialog();
    conform_showMatches();
    mdlState_startDefaultCommand();
}
