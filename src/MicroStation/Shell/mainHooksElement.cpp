/* The element-written callback: runs inside every element write of the host, the product's
   own included. It checks what a drafting command placed against the active feature, runs
   the feature's wait command and invalidates the watermarks an edit breaks. */
#include <cstdio>
#include <cstring>
#include "certify.h"
#include "comLog.h"
#include "comSymbWriteTags.h"
#include "featureActiveSettings.h"
#include "featureDraftChain.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "comSymbRead.h"
#include "draftState.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCallbacks.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "newHisto.h"
#include "qxTChar.h"
#include "toolsServices.h"
#include "watermark.h"
#include "watermarkRead.h"
#include "watermarkUserData.h"

#define ELEMENT_LOG_NAME     TEXT("mainHooks_elmDSPWritten")
// Longest log name copied, before ".log" is added. openLog's buffer holds 35 + 8 = 43 characters,
// so a full-length name still leaves room for the four of ".log" and the terminator.
#define ELEMENT_LOG_NAME_MAX 35
#define ELEMENT_LOG_LEVEL    2

#define MESSAGE_PRIORITY_DRAFTING 11
#define MESSAGE_OPEN_ALERT        2

#define CMD_FIND_VALID_WATERMARKS 0x0311130000000000ULL

#define TABLE_ELM        96    /* the host's table elements (level table, ...) */
#define MODEL_NAME_CHARS 512

namespace {

/* One call's state: the log and the result. */
struct Written
{
    // Stays null when the log level is off or the file does not open. The steps hand it to
    // comLog_print untested, so that function has to accept null.
    FILE*           log = nullptr;
    int             action;
    DgnModelRefP    model;
    UInt32          filePos;
    MSElementDescr* newDscr;
    MSElementDescr* oldDscr;
    MSElementDescr** outDscr;
    // Proceed unless a step decides otherwise: writeAttributes sets USE_OUT together with
    // *outDscr, and walkWatermarks sets CANCEL. The watermark step runs last, so a refusal there
    // replaces what drafting chose.
    int             result = ELMDSCR_TO_FILE_PROCEED;
    // Set by verifyDrafting as soon as the active feature is found, before the tests that may end
    // that step, so runWaitCommand can reuse it even when no comparison was made.
    QXLIB_SYMBOLOGYFEATURE* feature = nullptr;   /* the drafting feature of step 2 */
};

// Reads only the level; the null arguments are properties not asked for. The level starts at 0,
// which is returned if the call does not fill it in. For a table element this number tells which
// table it is, see LEVEL_TABLE_LEVEL.
int elementLevel(const MSElement* el)
{
    LevelId level = 0;
    mdlElement_getProperties(&level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, el);
    return int(level);
}

/* the level of a cell's first component, else the element's */
int displayLevel(const MSElementDescr* dscr)
{
    if (dscr->el.ehdr.type == CELL_HEADER_ELM && dscr->h.firstElem)
        return elementLevel(&dscr->h.firstElem->el);
    return elementLevel(&dscr->el);
}

// Opens the log for this one call; mainHooks_elmDSPWritten closes it at its end. The early returns
// leave the rest of the hook running, since logging has no influence on the result.
void openLog(Written& w)
{
    if (!comLog_isAtLevel(ELEMENT_LOG_LEVEL))
        return;
    TChar name[ELEMENT_LOG_NAME_MAX + 8];
    qxTChar_strncpy(name, ELEMENT_LOG_NAME, ELEMENT_LOG_NAME_MAX);
    name[ELEMENT_LOG_NAME_MAX] = 0;
    qxTChar_strcat(name, TEXT(".log"));
    w.log = comLog_openLogFile(ELEMENT_LOG_LEVEL, name);
    if (!w.log)
        return;
    // A delete has no new descriptor to describe, so the old one stands in. With neither, the log
    // stays open but gets no heading line.
    const MSElementDescr* dscr = w.newDscr ? w.newDscr : w.oldDscr;
    if (!dscr)
        return;
    const TChar* verb = w.action == ELMDSCR_TO_FILE_APPEND    ? TEXT("appended to")
                        : w.action == ELMDSCR_TO_FILE_REPLACE ? TEXT("replaced in")
                                                              : TEXT("deleted from");
    MSWChar modelName[MODEL_NAME_CHARS] = L"";
    mdlModelRef_getDisplayName(w.model, modelName, MODEL_NAME_CHARS);
    TChar name8[MODEL_NAME_CHARS];
    qxTChar_fromwcs(name8, modelName, MODEL_NAME_CHARS - 1);
    int type = dscr->el.ehdr.type;
    if (type == CELL_HEADER_ELM)
        comLog_print(w.log, TEXT("Element %s model: '%s' at filepos: %d. Element is a normal cell (type 2) on level: %d\n"),
                     verb, name8, int(w.filePos), displayLevel(dscr));
    else
        comLog_print(w.log, TEXT("Element %s model: '%s' at filepos: %d. Element is type: %d on level: %d\n"), verb,
                     name8, int(w.filePos), type, elementLevel(&dscr->el));
}

/* Sends the cancelled-drafting message with the differences: of the element written, or of
   the host's active settings. */
void reportCancelled(const QXLIB_SYMBOLOGYFEATURE* feature, const wchar_t* differences, bool activeSettings)
{
    wchar_t name[sizeof feature->dialog.cNameA];
    qxData_wideFromCp1252Field(name, sizeof name / sizeof *name, feature->dialog.cNameA, sizeof feature->dialog.cNameA);
    wchar_t brief[512];
    std::swprintf(brief, 512, L"Drafting of feature '%ls' cancelled", name);
    const wchar_t* format =
        activeSettings ? L"Drafting of feature '%ls' cancelled due to differences between the active symbology and the "
                         L"required symbology for this feature. The differences are:\n%ls"
                       : L"Drafting of feature '%ls' cancelled due to differences between the added element "
                         L"symbology and the required symbology of this feature. The differences are:\n%ls";
    // Room for the fixed text and the feature name plus the full list of differences: a list of
    // 200 characters gives a buffer of 1224. If the text still did not fit, swprintf would return
    // a negative number and the detail would be sent empty, not cut off. The caller keeps
    // ownership of differences, which may be null.
    size_t size = 1024 + (differences ? std::wcslen(differences) : 0);
    std::wstring detail(size, L'\0');
    int n = std::swprintf(detail.data(), size, format, name, differences ? differences : L"");
    detail.resize(n > 0 ? size_t(n) : 0);
    mdlOutput_messageCenter(MESSAGE_PRIORITY_DRAFTING, brief, detail.c_str(), MESSAGE_OPEN_ALERT);
}

/* The element against the feature; what differs goes into *differences. */
bool elementMatchesFeature(const QXLIB_SYMBOLOGYFEATURE* feature, const QXLIB_ELEMENTSYMBOLOGY* element,
                           DgnModelRefP model, wchar_t** differences, bool withAttributes = false)
{
    // Works on a copy because two checks may be switched off below; clearing them in the feature
    // itself would change the user's settings for every later comparison.
    QXLIB_SYMBOLOGYFEATURE copy = *feature;
    /* the attributes come with the write below; the element cannot carry them yet */
    if (!withAttributes)
    {
        copy.dialog.checks.iUserData = 0;
        copy.dialog.checks.iUserDataContents = 0;
    }
    // The drawing scale starts at 1.0 in case none is supplied. The scale list is optional, and
    // whether it is there is passed on as a flag beside the pointer.
    double scale = 1.0;
    const wchar_t* scales = nullptr;
    comSymb_getActiveScale(&scale, &scales);
    return feature_getSymbologyDifferences(&copy, element, false, gSettings.dialog.tools.drawingScale.UseScale, scale,
                                           comSymb_getGlobalErrorUors(), tools_getErrorScale(model), scales != nullptr,
                                           scales, differences, false, model);
}

/* The feature's attribute data: a user-data linkage whose whole contents it requires. Only
   such a linkage can be written as it stands. */
bool hasAttributeData(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    return feature->dialog.checks.iUserData && feature->dialog.checks.iUserDataContents;
}

bool writesAttributeData(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    // Attribute data with another match mode is not written. For such a feature writeAttributes
    // only logs that the data is required, and verifyDrafting drops the feature without a message
    // when the active settings differ.
    return hasAttributeData(feature) && feature->dialog.required.iUserDataMatchMode == QXSYMB_USERDATA_EQUALS;
}

bool isTextLike(const MSElement* el)
{
    return el->ehdr.type == TEXT_ELM || el->ehdr.type == TEXT_NODE_ELM;
}

/* A cell feature of the utility module's typed placement also places a type text, which
   never matches the cell's settings. */
bool isTypedCellText(const QXLIB_SYMBOLOGYFEATURE* feature, const MSElement* el)
{
    return feature->dialog.iType == QXFEATURE_TYPE_Cell && feature->dialog.iCellKind == QXFEATURE_CELLKIND_Typed &&
           isTextLike(el);
}

/* Step 2, both comparisons matched: the feature's attribute data onto a copy of the element,
   handed back to the host to write instead. */
void writeAttributes(Written& w, const QXLIB_ELEMENTSYMBOLOGY& symbology)
{
    // Runs only after verifyDrafting found both the active settings and the element matching, with
    // the user-data checks left out of the element comparison. What can still be lacking here is
    // the attribute data itself.
    if (!hasAttributeData(w.feature))
        return;
    comLog_print(w.log, TEXT("Active feature has required attribute data\n"));
    if (!writesAttributeData(w.feature))
        return;
    /* already written: the element carries the linkage as required */
    if (elementMatchesFeature(w.feature, &symbology, w.model, nullptr, true))
        return;
    comLog_print(w.log, TEXT("Attempting to add attributes to element\n"));
    MSElementDescr* copy = nullptr;
    // The host's descriptor is left untouched; the linkage goes onto a duplicate. If duplicating
    // or writing fails, the result stays PROCEED and the element is written without the
    // attributes.
    if (mdlElmdscr_duplicate(&copy, w.newDscr) != SUCCESS || !copy)
        return;
    comLog_print(w.log, TEXT("Element duplicated successfully\n"));
    if (comSymb_writeAttribsToElmDSP(&w.feature->dialog, &copy, true) != SUCCESS)
    {
        // The duplicate still belongs to this function on failure. Once it is stored in *outDscr
        // with USE_OUT, it is handed to the host and must not be freed here.
        mdlElmdscr_freeAll(&copy);
        return;
    }
    *w.outDscr = copy;
    w.result = ELMDSCR_TO_FILE_USE_OUT;
    comLog_print(w.log, TEXT("Attributes added successfully\n"));
    // In the verify-once mode a successful write ends the checking: the feature stays active, but
    // the next append leaves verifyDrafting at the verifyNextElement test.
    if (draft_state.verifyOnce)
        draft_state.verifyNextElement = false;
}

/* Step 2: what a drafting command appended, checked against the active feature. The cell
   overrides of drafting are not part of a feature's settings, so a cell never needs them. */
void verifyDrafting(Written& w)
{
    DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    MSElement* el = &w.newDscr->el;
    int type = el->ehdr.type;
    // An id of 0 or below means no feature is being drafted. Elements of unsupported types leave
    // here too, so they neither cancel the drafting nor receive attributes.
    if (draft.iActiveFeatureID <= 0 || !qxSymb_elmIsSupported(el, false, w.filePos, w.model, false))
        return;
    comLog_print(w.log, TEXT("Append element type %d, active drafting feature %d.\n"), type, draft.iActiveFeatureID);
    w.feature = feature_getById(gSettings.featureForest, draft.iActiveFeatureID);
    if (!w.feature)
        return;
    TChar name[256];
    qxTChar_frommbs(name, w.feature->dialog.cNameA, 255);
    comLog_print(w.log, TEXT("Append element type %d, active drafting feature name '%s'\n"), type, name);
    // A type text placed along with a typed cell would fail the comparison and switch the feature
    // off in the middle of a placement, so it is let through unchecked.
    if (!draft_state.verifyNextElement || isTypedCellText(w.feature, el))
        return;

    QXLIB_ELEMENTSYMBOLOGY symbology;
    std::memset(&symbology, 0, sizeof symbology);
    qxSymb_readFromElement(w.newDscr, el, w.filePos, w.model, &symbology);
    wchar_t* differences = nullptr;
    bool matched = false;
    // Two comparisons in order: first the host's active settings, then the element. Only when the
    // settings agree is the element looked at, so the message can tell the user which of the two
    // is off.
    if (featureSettings_compareActiveWithFeature(w.feature, nullptr, 0, w.model, true, nullptr, &differences))
    {
        // The same pointer is filled again by the element comparison. The first text has to be
        // freed before that or it would leak, and the pointer cleared so that the free below
        // cannot hit it twice.
        dlmSystem_mdlFree(differences);
        differences = nullptr;
        comLog_print(w.log, TEXT("Active settings match active feature\n"));
        matched = elementMatchesFeature(w.feature, &symbology, w.model, &differences);
        if (matched)
            comLog_print(w.log, TEXT("Active feature matches added element\n"));
        else
        {
            reportCancelled(w.feature, differences, false);
            comLog_print(w.log, TEXT("Active feature does not match added element\n"));
        }
    }
    else if (writesAttributeData(w.feature))
    {
        comLog_print(w.log, TEXT("Active settings does not match active feature\n"));
        reportCancelled(w.feature, differences, true);
    }
    dlmSystem_mdlFree(differences);
    if (matched)
    {
        writeAttributes(w, symbology);
        return;
    }
    // Any mismatch ends the drafting: id 0 makes later appends leave verifyDrafting at its first
    // test. Only the drafting is cancelled; w.result is not touched, so the element itself is
    // still written.
    draft.iActiveFeatureID = 0;
    draft_state.verifyNextElement = false;
    comLog_print(w.log, TEXT("Disabling active feature\n"));
}

bool isTableElement(const MSElementDescr* dscr)
{
    return dscr && (dscr->el.ehdr.type == TABLE_ELM || dscr->el.ehdr.type == SHAREDCELL_DEF_ELM);
}

/* Step 4: the feature's wait command after an append. */
void runWaitCommand(Written& w)
{
    // Runs when an append finds draft_state.postPlacePending set. The active settings are compared
    // again here, because verifyDrafting may have left before comparing them. No differences are
    // requested, as nothing is reported to the user.
    DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    comLog_print(w.log, TEXT("Quillmarsh Drafting wait command is active\n"));
    QXLIB_SYMBOLOGYFEATURE* feature = w.feature ? w.feature : feature_getById(gSettings.featureForest, draft.iActiveFeatureID);
    if (!feature || feature->dialog.iWaitCommandOff)
        return;
    MSElement* el = &w.newDscr->el;
    if (!qxSymb_elmIsSupported(el, false, w.filePos, w.model, false))
    {
        comLog_print(w.log, TEXT("Ignoring wait command for appended element of unspported type: %d, level: %d.\n"),
                     int(el->ehdr.type), elementLevel(el));
        return;
    }
    if (featureSettings_compareActiveWithFeature(feature, nullptr, 0, w.model, true, nullptr, nullptr))
    {
        TChar name[256];
        qxTChar_frommbs(name, feature->dialog.cNameA, 255);
        comLog_print(w.log, TEXT("Running wait command for feature '%s'. First chain has ID of %d.\n"), name,
                     draft_state.firstChainId);
        // The chain starts from draft_state.firstChainId. The action runs inside the host's write
        // callback, before the watermark check of the same element.
        featureDraft_runPostPlaceAction(feature, gSettings.featureForest, draft_state.firstChainId);
        return;
    }
    // Settings that differ normally switch the feature off, but a typed cell's text is placed with
    // settings of its own. It is skipped with the feature kept active, so the placement can go on.
    if (isTypedCellText(feature, el))
    {
        comLog_print(w.log, TEXT("ZRT Type text is ignored even though active settings are incorrect\n"));
        return;
    }
    comLog_print(w.log, TEXT("Disabling wait command, active settings are no longer active\n"));
    draft.iActiveFeatureID = 0;
}

/* ---- step 5: watermarks ---- */

#define CMD_HOST_CANCEL_WRITE   0x010B000000000000ULL
#define DEPENDENCY_LINKAGE_APP  10000
#define WATERMARK_STATE_CROSSED 2
#define ANSWER_APPROVE          ACTIONBUTTON_OK
#define LEVEL_TABLE_LEVEL       1

bool userLoggedIn()
{
    return gSettings.login.bDatabaseConnected || gSettings.login.bDisciplineLoggedIn;
}

// The sizes are compared first, so memcmp does not read past the end of the shorter element.
// *sameSize lets the caller tell a changed size from changed contents. Only the descriptor's own
// element is compared, not the components below it.
bool sameBytes(const MSElementDescr* a, const MSElementDescr* b, bool* sameSize)
{
    UInt32 size = mdlElement_size(&a->el);
    *sameSize = size == mdlElement_size(&b->el);
    return *sameSize && std::memcmp(&a->el, &b->el, size) == 0;
}

/* One invalidation question per write: what the user answered, and whether it was asked. */
struct Invalidation
{
    bool asked = false;
    // Starts as approved, so when the change cannot be blocked and the user is merely informed,
    // walkWatermarks goes on to reject the watermark.
    int  answer = ANSWER_APPROVE;
    // Cleared by coveredChangeNeedsAnswer for element types whose write cannot be stopped. This
    // must happen before askOnce, which picks its message box by it.
    bool canBeBlocked = true;
};

void askOnce(Written& w, Invalidation& inv, int number, const TChar* user)
{
    // The first affected watermark brings up the box; later ones in the same write reuse the
    // stored answer. With three affected watermarks the user sees one question, and the answer
    // holds for all three.
    if (inv.asked)
        return;
    inv.asked = true;
    if (inv.canBeBlocked)
    {
        inv.answer = mdlDialog_openMessageBox(MSGBOX_OKCANCEL_13,
                                              L"WARNING: This operation will invalidate the watermarks currently in "
                                              L"this design file.\n\nDo you wish to continue with this modification?",
                                              MSGBOX_ICON_WARNING);
        comLog_print(w.log, TEXT("%d) File modification / watermark invalidation was %s by user '%s'.\n"), number,
                     inv.answer == ANSWER_APPROVE ? TEXT("approved") : TEXT("blocked"), user);
        return;
    }
    mdlDialog_openMessageBox(MSGBOX_OK_119,
                             L"WARNING: The changes made will invalidate the existing watermarks in this model. You "
                             L"may be able to cancel these changes and revalidate the watermark by using the "
                             L"MicroStation 'Undo' command.\n\nTo avoid invalidating watermarks in this model in "
                             L"future, you may wish to either open the design file as read-only, or turn off the "
                             L"'Automatically Save Design Changes' toggle in the 'Operation' category of the Workspace "
                             L"Preferences dialog box.",
                             MSGBOX_ICON_WARNING);
    comLog_print(w.log, TEXT("%d) File modification / watermark invalidation could not be cancelled by user '%s'.\n"),
                 number, user);
}

/* Whether the change reaches the question (false: this watermark is left alone). */
bool coveredChangeNeedsAnswer(Written& w, Invalidation& inv, const MSElement* el, const WATERMARK_INFO& info, int n)
{
    comLog_print(w.log, TEXT("%d) Element is certifiable\n"), n);
    int type = el->ehdr.type;
    // A dimension may be rewritten without a real edit, so a replace is weighed in steps.
    // Identical bytes are ignored; a different size counts as a change. At equal size with
    // different bytes, a dimension with a dependency linkage is ignored unless this watermark's
    // checksum includes dependencies; without the linkage it counts as a change.
    if (type == DIMENSION_ELM && w.action == ELMDSCR_TO_FILE_REPLACE && w.oldDscr)
    {
        bool sameSize = false;
        if (sameBytes(w.newDscr, w.oldDscr, &sameSize))
        {
            comLog_print(w.log, TEXT("%d) Replaced element is a dimension identical to original element, change "
                                     "ignored.\n"), n);
            return false;
        }
        // A changed size is taken as a real edit at once, without looking at dependencies. No
        // dimension matches the type tests further down, so canBeBlocked keeps its value.
        if (!sameSize)
            return true;
        if (mdlDependency_getLinkage(nullptr, el, DEPENDENCY_LINKAGE_APP, 0) == SUCCESS)
        {
            if (!watermarkInfo_isChecksumDependencies(&info))
            {
                comLog_print(w.log, TEXT("%d) Replaced element is a dimension with dependencies, change ignored.\n"), n);
                return false;
            }
            comLog_print(w.log, TEXT("%d) Replaced element is a dimension with dependencies, but watermark doesn't "
                                     "ignore dependencies.\n"), n);
            return true;
        }
        comLog_print(w.log, TEXT("%d) Replaced element is a dimension with no dependencies.\n"), n);
    }
    int level = elementLevel(el);
    // For these kinds the question would be pointless, since the write goes ahead anyway. The
    // function still returns true, so the user gets the notice and the watermark is rejected.
    if (type >= 90 && type <= 94)
    {
        comLog_print(w.log, TEXT("%d) Element is raster, change cannot be blocked.\n"), n);
        inv.canBeBlocked = false;
    }
    else if (type == 100)
    {
        comLog_print(w.log, TEXT("%d) Element is reference attachment, change cannot be blocked.\n"), n);
        inv.canBeBlocked = false;
    }
    else if (type == TABLE_ELM && level == LEVEL_TABLE_LEVEL)
    {
        comLog_print(w.log, TEXT("%d) Element is level table, change cannot be blocked.\n"), n);
        inv.canBeBlocked = false;
    }
    else if (type == TABLE_ELM)
        comLog_print(w.log, TEXT("%d) Element is table element un level: %lu, change cannot be blocked.\n"), n,
                     (unsigned long)level);
    return true;
}

void walkWatermarks(Written& w, const MSElementDescr* dscr)
{
    const MSElement* el = &dscr->el;
    int type = el->ehdr.type;
    if (w.action == ELMDSCR_TO_FILE_DELETE)
        comLog_print(w.log, TEXT("Watermark event: delete element type: %d on level: %d at filepos: %d.\n"), type,
                     elementLevel(el), int(w.filePos));
    else
        comLog_print(w.log, TEXT("Watermark event: %s element type: %d on level: %d at filepos: %d.\n"),
                     w.action == ELMDSCR_TO_FILE_APPEND ? TEXT("append") : TEXT("replace"), type, elementLevel(el),
                     int(w.filePos));
    comLog_print(w.log, TEXT("Number of active watermarks: %d.\n"), watermark_numActive);

    TChar user[64];
    qxTChar_frommbs(user, gSettings.login.User, 63);
    Invalidation inv;
    bool cancelQueued = false;
    // The count is fixed before the loop because each rejection lowers watermark_numActive. With 3
    // active, rejecting the first makes it 2; a loop on the live count would then stop before the
    // third slot.
    int slots = watermark_numActive;
    for (int i = 0; i < slots && i < WATERMARK_ARRAY_MAX; ++i)
    {
        WATERMARK_ACTIVE& wm = watermark_active[i];
        // A slot with file position 0 holds no watermark; a successful rejection below leaves such
        // a slot behind instead of moving the others up.
        if (!wm.filePos)
            continue;
        int n = i + 1;
        const WATERMARK_INFO& info = wm.info;
        TChar markerCell[512] = TEXT(""), watermarkCell[512] = TEXT("");
        if (userLoggedIn())
        {
            // A signature and a certification watermark use different cells of the user's profile.
            // The names chosen here also go to the certifiable test below, so the choice affects
            // more than the log.
            bool signature = watermark_isDigitalSignature(&info);
            const UserProfile& profile = gSettings.currentUser;
            qxTChar_frommbs(markerCell, signature ? profile.cSignatureMarkerCellA : profile.cCertifyMarkerCellA, 511);
            qxTChar_frommbs(watermarkCell, signature ? profile.cSignatureCellA : profile.cWatermarkCellA, 511);
            comLog_print(w.log,
                         signature ? TEXT("%d) Digital signature cell '%s' found. User Marker cell: '%s', User "
                                          "Watermark cell: '%s'.\n")
                                   : TEXT("%d) Certification watermark cell '%s' found. User Marker cell: '%s', User "
                                          "Watermark cell: '%s'.\n"),
                         n, info.cellName, markerCell, watermarkCell);
        }
        else
            comLog_print(w.log, TEXT("%d) Active watermark found but user not logged in.\n"), n);

        // True when the written cell is itself a marker or a watermark. Such a cell may fall
        // outside what the watermark covers, yet changing it still has to raise the question.
        bool beingModified = type == CELL_HEADER_ELM && w.filePos && watermarkRead_isMarkerOrWatermark(w.filePos, w.model);
        if (beingModified)
            comLog_print(w.log, TEXT("%d) Watermark at filepos: %d is being modified.\n"), n, int(wm.filePos));

        bool covered = watermarkRead_elmIsCertifiable(
            el, w.filePos, w.model, (info.optionWord & 0x4) != 0, (info.optionWord & 0x2) != 0,
            watermarkInfo_isChecksumRasterFrames(&info), watermarkInfo_isChecksumRasterAttachments(&info),
            watermarkCell, markerCell, info.excludedCells, info.excludedLevels, info.ignoredLevels);
        if (covered)
        {
            if (!coveredChangeNeedsAnswer(w, inv, el, info, n))
                continue;
        }
        else
        {
            // A rewrite of this very watermark cell with identical bytes is no edit and is
            // ignored. Any other uncovered element matters only if it is a marker or watermark;
            // the rest go on to the next slot.
            if (type == CELL_HEADER_ELM && w.action == ELMDSCR_TO_FILE_REPLACE && w.oldDscr && w.filePos == wm.filePos)
            {
                bool sameSize = false;
                if (sameBytes(w.newDscr, w.oldDscr, &sameSize))
                {
                    comLog_print(w.log, TEXT("%d) Replacing watermark, change is ignored.\n"), n);
                    continue;
                }
                if (sameSize)
                    comLog_print(w.log, TEXT("%d) Replacing watermark with different watermark settings.\n"), n);
            }
            if (!beingModified)
                continue;
        }

        askOnce(w, inv, n, user);
        if (inv.answer == ANSWER_APPROVE)
        {
            comLog_print(w.log, TEXT("%d) Rejecting watermark at filepos: %d by user '%s'.\n"), n, int(wm.filePos),
                         user);
            // The call gets the address of a local copy, so the slot keeps its position if the
            // rejection fails. The slot is cleared and the count lowered only when it returns 0.
            UInt32 pos = wm.filePos;
            if (watermark_rejectWaterMark(&pos, nullptr, 0, nullptr, WATERMARK_STATE_CROSSED) == 0)
            {
                --watermark_numActive;
                wm.filePos = 0;
                comLog_print(w.log, TEXT("%d) Watermark rejected successfully.\n"), n);
            }
            else
                comLog_print(w.log, TEXT("%d) Watermark rejection failed.\n"), n);
            continue;
        }
        // Any answer other than OK cancels the write. The loop still goes on, but the stored
        // answer is reused, so the remaining affected watermarks are kept and logged without
        // another question.
        w.result = ELMDSCR_TO_FILE_CANCEL;
        /* one cancel of the host's write, however many watermarks the user kept */
        if (!cancelQueued)
            mdlDialog_cmdNumberQueue(false, CMD_HOST_CANCEL_WRITE, nullptr, nullptr);
        cancelQueued = true;
        comLog_print(w.log, TEXT("%d) Watermark rejection / file modification successfully cancelled by user.\n"), n);
    }
}

// The check needs three things: instant invalidation switched on, at least one active watermark,
// and no block on watermarks. Otherwise the write passes without a question and nothing is queued.
void checkWatermarks(Written& w)
{
    bool instant = gSettings.config.bWatermarksInstantInvalidate != 0;
    bool blocked = certify_isWatermarkBlocked();
    if (!instant || watermark_numActive <= 0 || blocked)
    {
        comLog_print(w.log, TEXT("Instant invalidation is %s. %d watermarks are active. Watermark blocking is %s.\n"),
                     instant ? TEXT("On") : TEXT("Off"), watermark_numActive, blocked ? TEXT("On") : TEXT("Off"));
        return;
    }
    comLog_print(w.log, TEXT("Instant invalidation is ON and %d watermarks are active. Certify blocking is OFF.\n"),
                 watermark_numActive);
    // For a delete the old element is what the watermark covered; for an append or replace it is
    // the new one that counts. Without the descriptor no watermark is examined, but the re-read is
    // still queued.
    const MSElementDescr* dscr = w.action == ELMDSCR_TO_FILE_DELETE ? w.oldDscr : w.newDscr;
    if (dscr)
        walkWatermarks(w, dscr);
    comLog_print(w.log, TEXT("Re-reading active watermarks.\n"));
    // Queued rather than run here, because the host has not yet finished writing the element. It
    // is queued whatever the user answered, and so follows rejections that left empty slots in the
    // array.
    mdlDialog_cmdNumberQueue(true, CMD_FIND_VALID_WATERMARKS, nullptr, nullptr);
}

} // namespace

// Control runs in a fixed order: drafting check, wait command, watermark check, with the Written
// record carrying feature and result between them. Drafting comes first because it finds the
// feature the wait command uses; watermarks come last so that a refusal decides the result. The
// early returns inside a step end only that step, so the log is closed on every path.
int mainHooks_elmDSPWritten(int action, DgnModelRefP model, UInt32 filePos, MSElementDescr* newDscr,
                            MSElementDescr* oldDscr, MSElementDescr** outDscr)
{
    Written w;
    w.action = action;
    w.model = model;
    w.filePos = filePos;
    w.newDscr = newDscr;
    w.oldDscr = oldDscr;
    w.outDscr = outDscr;
    openLog(w);

    // An append without a new descriptor is treated as no append, which lets verifyDrafting and
    // runWaitCommand use w.newDscr without testing it.
    bool append = action == ELMDSCR_TO_FILE_APPEND && newDscr;
    if (append)
    {
        if (newDscr->el.ehdr.type == CELL_HEADER_ELM || newDscr->el.ehdr.type == SHAREDCELL_DEF_ELM)
            if (newDscr->h.firstElem)
                comLog_print(w.log, TEXT("Append cell is type %d, level %d.\n"), int(newDscr->el.ehdr.type),
                             displayLevel(newDscr));
        verifyDrafting(w);
    }

    const MSElementDescr* table = append ? newDscr : oldDscr;
    // Table elements and shared cell definitions skip only the wait command, so that one written
    // along with a placement does not set it off. They still go through the watermark check below,
    // which has its own rule for the level table.
    if (isTableElement(table))
    {
        const TChar* format = action == ELMDSCR_TO_FILE_APPEND    ? TEXT("Ignoring append of element type %d on level %d\n")
                              : action == ELMDSCR_TO_FILE_REPLACE ? TEXT("Ignoring replace of element type %d on level %d\n")
                                                                  : TEXT("Ignoring delete of element type %d on level %d\n");
        comLog_print(w.log, format, int(table->el.ehdr.type), elementLevel(&table->el));
    }
    else if (append && draft_state.postPlacePending)
        runWaitCommand(w);

    checkWatermarks(w);

    newHisto_closeDialog();
    comLog_print(w.log, TEXT("Hook processing complete.\n"));
    comLog_closeLogFile(&w.log);
    return w.result;
}
