/* Post-place and on-reset actions after drafting, and following post-place chains. */
#include "featureDraftChain.h"
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>
#include "featureForest.h"
#include "featureSymbField.h"
#include "mdlDialog.h"
#include "mdlInput.h"
#include "mdlOutput.h"
#include "mdlState.h"
#include "mdlSystem.h"
#include "qxData.h"
#include "qxStringDynamic.h"

/* the Drafting menu's draft command: its text is the full name of the feature to draft */
#define CMD_DRAFT_FEATURE 0x0304000000000000ULL

// Carries out what a feature asks for after it is placed or after a reset, and finds where a chain
// of post-place features ends. The two public run functions pick their own check, mode and text
// from the feature and pass them to runAction, which resolves restarts through the forest. Key-ins
// and draft commands are only queued, so success does not mean they have run.
// featureDraft_findLastChainedFeature follows the same post-place links but queues nothing.
static void queueDraftCommand(const wchar_t* fullName)
{
    mdlDialog_cmdNumberQueue(0, CMD_DRAFT_FEATURE, fullName, nullptr);
}

/* Restarts the chain at its first feature; false when that feature is gone. */
static bool restartChain(QXLIB_SYMBOLOGYFEATURE* forest, int restartId)
{
    const QXLIB_SYMBOLOGYFEATURE* first = feature_getById(forest, restartId);
    if (!first)
    {
        wchar_t message[96];
        std::swprintf(message, sizeof message / sizeof *message, L"ERROR: Can't restart feature chain: %d.", restartId);
        mdlOutput_error(message);
        return false;
    }
    // Filled by the path builder and released here once the wide copy exists; a null name is
    // treated as empty text.
    char* name = nullptr;
    feature_buildFullPathNameAExt(&name, first, true, true);
    const size_t length = name ? std::strlen(name) : 0;
    std::vector<wchar_t> wide(length + 1);
    symbText_fromField(wide.data(), wide.size(), name ? name : "", length + 1);
    qxStringDynamic_freeA(&name);
    queueDraftCommand(wide.data());
    return true;
}

// An unchecked action is a success with nothing done. Past the null test, only a restart whose
// first feature is gone returns an error. Taking text as an array reference keeps sizeof at 254.
static int runAction(const QXLIB_SYMBOLOGYFEATURE* feature, QXLIB_SYMBOLOGYFEATURE* forest, int restartId,
                     bool set, int mode, const char (&text)[254])
{
    if (!feature)
        return QX_ERROR;
    if (!set)
        return QX_SUCCESS;
    // One more than the field, so text filling all 254 bytes still gets its final zero.
    wchar_t wide[sizeof text + 1];
    switch (mode)
    {
    case QXFEATURE_POSTPLACE_Default:
        mdlState_startDefaultCommand();
        break;
    case QXFEATURE_POSTPLACE_Keyin:
        /* a host key-in from the tables, queued as our own task's input: never a shell */
        symbText_fromField(wide, sizeof wide / sizeof *wide, text, sizeof text);
        mdlInput_sendKeyinFrom(wide, 0, INPUTQ_EOQ, mdlSystem_getMdlTaskID(nullptr), FROM_APPLICATION);
        break;
    case QXFEATURE_POSTPLACE_Feature:
        symbText_fromField(wide, sizeof wide / sizeof *wide, text, sizeof text);
        queueDraftCommand(wide);
        break;
    case QXFEATURE_POSTPLACE_Restart:
        // An id of zero or less means there is no chain to restart, and that counts as success.
        if (restartId > 0 && !restartChain(forest, restartId))
            return QX_ERROR;
        break;
    default:
        break;
    }
    return QX_SUCCESS;
}

int featureDraft_runPostPlaceAction(const QXLIB_SYMBOLOGYFEATURE* feature, QXLIB_SYMBOLOGYFEATURE* forest,
                                    int restartId)
{
    // Tested here as well as in runAction, because the dialog is reached through the pointer
    // before that call.
    if (!feature)
        return QX_ERROR;
    const QXLIB_SYMBOLOGYDIALOG& d = feature->dialog;
    return runAction(feature, forest, restartId, d.checks.iPostPlace != 0, d.iPostPlaceMode, d.cPostPlaceA);
}

int featureDraft_runOnResetAction(const QXLIB_SYMBOLOGYFEATURE* feature, QXLIB_SYMBOLOGYFEATURE* forest,
                                  int restartId)
{
    if (!feature)
        return QX_ERROR;
    const QXLIB_SYMBOLOGYDIALOG& d = feature->dialog;
    return runAction(feature, forest, restartId, d.checks.iOnReset != 0, d.iOnResetMode, d.cOnResetA);
}

QXLIB_SYMBOLOGYFEATURE* featureDraft_findLastChainedFeature(QXLIB_SYMBOLOGYFEATURE* forest,
                                                            QXLIB_SYMBOLOGYFEATURE* feature)
{
    if (!forest || !feature)
        return feature;
    /* tables are edited by hand: a chain may lead back to a feature already passed */
    std::vector<const QXLIB_SYMBOLOGYFEATURE*> visited{feature};
    QXLIB_SYMBOLOGYFEATURE* last = feature;
    for (;;)
    {
        const QXLIB_SYMBOLOGYDIALOG& d = last->dialog;
        // The chain ends at a feature whose post-place action is unchecked, is of another mode or
        // names no feature.
        if (!d.checks.iPostPlace || d.iPostPlaceMode != QXFEATURE_POSTPLACE_Feature || !d.cPostPlaceA[0])
            return last;
        TChar name[4 * sizeof d.cPostPlaceA];   /* room for multibyte text */
        qxData_textFromCp1252Field(name, sizeof name / sizeof *name, d.cPostPlaceA, sizeof d.cPostPlaceA);
        QXLIB_SYMBOLOGYFEATURE* next = feature_getByFullName(forest, name, true, true);
        // A name that is not found ends the chain at the current feature, and so does a loop: A to
        // B to C and back to A returns C.
        if (!next || std::find(visited.begin(), visited.end(), next) != visited.end())
            return last;
        visited.push_back(next);
        last = next;
    }
}
