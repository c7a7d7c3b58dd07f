/*
 * Finds marker and watermark cells in libraries and models, and places marker cells carrying a
 * record of a watermark cell and user. The key-ins go through placeMarker, which checks login,
 * rights, libraries and existing markers before marker_placeCell1 lets the user pick a cell and
 * starts a placement command. From then on MicroStation calls the handlers, which share
 * s_placement and main_markerScale. A search is one MARKER_SEARCH holding names, start and result
 * addresses; markerWalk carries it through the models, scanModelCells scans each, and testCell
 * judges the cells.
 */
#include "marker.h"
#include <cmath>
#include <cwchar>
#include <memory>
#include "certify.h"
#include "conformDisplay.h"
#include "dialog.h"
#include "errorMsg.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "mainUtility.h"
#include "mdlCell.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlInput.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlParams.h"
#include "mdlState.h"
#include "mdlSystem.h"
#include "mdlTMatrix.h"
#include "mdlView.h"
#include "qxCell.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxElm.h"
#include "qxParams.h"
#include "qxScan.h"
#include "qxStringMatch.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include "server.h"
#include "tools.h"
#include "toolsServices.h"
#include "users.h"
#include "watermarkUserData.h"

/* at most maxChars characters of the text */
static void insertCut(UInt8** data, UInt64* size, const TChar* text, size_t maxChars)
{
    // The buffer limits maxChars to 127, which is also the longest field of the marker record.
    TChar cut[128] = {};
    qxTChar_copyN(cut, text, maxChars);
    cut[maxChars] = 0;
    qxData_insertString(data, size, cut);
}

/* the text into a field of maxChars + 1; a text that fits, as the caller checked */
static void copyWhole(TChar* field, const TChar* text, size_t maxChars)
{
    qxTChar_copyN(field, text ? text : TEXT(""), maxChars);
    field[maxChars] = 0;
}

// A null text fits because copyWhole stores it as an empty one.
static bool fitsIn(const TChar* text, size_t maxChars) { return !text || qxTChar_strlen(text) <= maxChars; }

#define MARKER_FLAG_BUILT   0x0001
#define MARKER_FLAG_KIND    0x0008
#define MARKER_FLAG_OPTION1 0x0010
#define MARKER_FLAG_OPTION2 0x0020

int marker_buildInfo(WATERMARK_MARKER_INFO* marker, const TChar* string1, const TChar* string2, const TChar* string3,
                     const TChar* string4, int kind, int option1, int option2)
{
    // Without a marker there is nothing to build, and that is reported as success.
    if (!marker)
        return QX_SUCCESS;
    /* a stored marker naming a cut cell or user would stand for another */
    if (!fitsIn(string1, 31) || !fitsIn(string2, 63) || !fitsIn(string3, 127) || !fitsIn(string4, 63))
        return QX_ERROR;
    // All lengths were checked before the first copy, so a refused call leaves the record as it
    // was.
    copyWhole(marker->string1, string1, 31);
    copyWhole(marker->string2, string2, 63);
    copyWhole(marker->string3, string3, 127);
    copyWhole(marker->string4, string4, 63);
    // Clearing the three bits first lets a record be rebuilt: a kind of 0 drops an earlier kind
    // bit, while flags outside these are kept. Starting from 0, kind 1 with option2 alone gives
    // 0x0001 + 0x0008 + 0x0020 = 0x0029.
    UInt16 flags = marker->markerFlags & UInt16(~(MARKER_FLAG_KIND | MARKER_FLAG_OPTION1 | MARKER_FLAG_OPTION2));
    flags |= MARKER_FLAG_BUILT;
    if (kind)
        flags |= MARKER_FLAG_KIND;
    if (option1)
        flags |= MARKER_FLAG_OPTION1;
    if (option2)
        flags |= MARKER_FLAG_OPTION2;
    marker->markerFlags = flags;
    return QX_SUCCESS;
}

int marker_buildUserLinkage(const WATERMARK_MARKER_INFO* marker, UInt8** linkage, int* bytes)
{
    // Missing arguments return success as well, with *linkage untouched, so the caller has to set
    // it to null beforehand and test it afterwards.
    if (!marker || !linkage || !bytes)
        return QX_SUCCESS;
    UInt8* data = nullptr;
    UInt64 size = 0;
    // The order of the inserts is the stored layout: four header words, the four strings, then the
    // flags. Changing it would make markers already in drawings unreadable to code that expects
    // this order.
    const UInt16 head[4] = {0, WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_MARKER, WATERMARK_VERSION_MARKER};
    for (UInt16 word : head)
        qxData_insertUnsignedShort(&data, &size, &word);
    // The limits are those of marker_buildInfo, so a record built there goes in whole. The cut
    // matters for a record filled in some other way.
    insertCut(&data, &size, marker->string1, 31);
    insertCut(&data, &size, marker->string2, 63);
    insertCut(&data, &size, marker->string3, 127);
    insertCut(&data, &size, marker->string4, 63);
    qxData_insertUnsignedShort(&data, &size, &marker->markerFlags);
    // data is the working buffer and is freed here whatever the status. The finished linkage
    // belongs to the caller, who frees it with dlmSystem_mdlFree.
    int status = watermarkUserData_finishLinkage(data, size, linkage, bytes);
    dlmSystem_mdlFree(data);
    return status;
}

#define MARKER_LIBRARY_CHARS 512    /* expanded library: at most 511 characters */
#define MARKER_NAME_CHARS    1024   /* expanded cell names and patterns: at most 1023 */
#define MARKER_CELL_CHARS    512    /* a chosen or found cell name */
#define MARKER_CELL_TYPE     2
#define MARKER_LOCK_ANNOTATION 520
#define MARKER_MODELFLAG_ANNOTATION 38
#define MARKER_REF_NOT_FOUND 6      /* boolean reference parameters */
#define MARKER_REF_ATTACHED  1

static const double kMarkerPi = 3.14159265358979323846;

static QXSTRING_WILDCARD_Level markerWildcards()
{
    return QXSTRING_WILDCARD_Level(gSettings.config.iWildcardType);
}

/* the text with its configuration variables expanded, at most chars - 1 characters */
static void expandInto(TChar* out, const TChar* text, size_t chars)
{
    // Clearing the first element makes a null or empty text give an empty result, which callers
    // test with out[0]. Setting the last one ends a text that filled the buffer. chars must be at
    // least 1.
    out[0] = 0;
    if (text && text[0])
        qxConfig_expandN(out, text, chars);
    out[chars - 1] = 0;
}

static void toWide(WChar* out, const TChar* text, size_t chars)
{
    qxTChar_towcs(out, text ? text : TEXT(""), chars - 1);
    out[chars - 1] = 0;
}

/* a box of the caller's kind with a text built in wide form; the answer */
static int markerTell(const wchar_t* text, int boxId, int icon, bool defaultYes)
{
    // Room for four units per wide character plus the terminator: a message of 20 characters gets
    // 81 units.
    std::unique_ptr<TChar[]> message(new TChar[std::wcslen(text) * 4 + 1]);
    qxTChar_fromwcs(message.get(), text, std::wcslen(text) * 4);
    message[std::wcslen(text) * 4] = 0;
    return errorMsg_logMessage(message.get(), boxId, icon, defaultYes);
}

bool marker_findLibCells(const TChar* markerCell, const TChar* watermarkCell, const TChar* cellLibrary, bool warn)
{
    TChar library[MARKER_LIBRARY_CHARS] = {};
    WChar wideLibrary[MARKER_LIBRARY_CHARS] = {};
    if (cellLibrary && cellLibrary[0])
    {
        // The library is expanded and attached before the search, so that its cells can be found.
        // The result of attaching is not tested; the search that follows decides.
        expandInto(library, cellLibrary, MARKER_LIBRARY_CHARS);
        toWide(wideLibrary, library, MARKER_LIBRARY_CHARS);
        qxCell_attachLibrary(nullptr, wideLibrary, nullptr, warn, false);
    }
    bool found = false;
    if (markerCell && markerCell[0])
    {
        TChar pattern[MARKER_NAME_CHARS];
        WChar widePattern[MARKER_NAME_CHARS], name[QXCELL_NAME_SIZE] = {};
        expandInto(pattern, markerCell, MARKER_NAME_CHARS);
        toWide(widePattern, pattern, MARKER_NAME_CHARS);
        DgnFileP holder = nullptr;
        // The configured marker name may hold wildcards, so the first matching cell is enough. Its
        // actual name is not handed back to the caller.
        found = qxCell_findCellWithWildcards(name, widePattern, &holder, nullptr, true, false, markerWildcards()) ==
                QX_SUCCESS;
        if (!found && warn)
        {
            std::wstring text = L"WARNING: The marker cell '" + std::wstring(widePattern) +
                                L"' could not be found in any of the cell libraries defined by 'MS_CELLLIST'.";
            markerTell(text.c_str(), MSGBOX_OK_97, MSGBOX_ICON_WARNING, true);
        }
    }
    // Without a marker name found is still false, so the function fails even when a watermark name
    // was given, and shows no warning. Without a watermark name, the marker cell alone decides.
    if (!watermarkCell || !watermarkCell[0] || !found)
        return found;

    if (wideLibrary[0])
        qxCell_attachLibrary(nullptr, wideLibrary, nullptr, warn, false);
    TChar name[MARKER_NAME_CHARS];
    WChar wideName[MARKER_NAME_CHARS];
    expandInto(name, watermarkCell, MARKER_NAME_CHARS);
    toWide(wideName, name, MARKER_NAME_CHARS);
    DgnFileP holder = nullptr;
    // The watermark cell is looked up by its plain name; wildcards are for the marker cell.
    if (qxCell_findCell(wideName, &holder, CELL_SEARCH_LISTS) == QX_SUCCESS)
        return true;
    if (warn)
    {
        std::wstring text = L"WARNING: The watermark cell '" + std::wstring(wideName) +
                            L"' could not be found in any of the cell libraries defined by 'MS_CELLLIST'.\n\n"
                            L"No watermark will be placed.";
        markerTell(text.c_str(), MSGBOX_OK_119, MSGBOX_ICON_WARNING, true);
    }
    return false;
}

/* ---- searching models for marker and watermark cells ---- */

/* the scan's element filter: cell headers only */
static int markerCellsOnly(ScanCriteria* criteria, DgnModelRefP model)
{
    qxScan_addElementTypeToScan(criteria, model, MARKER_CELL_TYPE);
    return 0;
}

/* The element and records a walk reads cells into: one set per walk, none per cell. */
struct MarkerScanRecords
{
    MSElement             element;
    WATERMARK_INFO        info{};
    WATERMARK_MARKER_INFO marker{};
};

/* A cell carrying a watermark record that reads whole (digest, dictionary versions). */
static bool carriesWatermark(const MSElement* el, UInt32 pos, DgnModelRefP model, MarkerScanRecords& records)
{
    // Only the returned status matters. The record is freed straight away because the same one is
    // filled again for the next cell of the walk; the marker and hash results are taken merely
    // because the call delivers them.
    int markerStatus = QX_ERROR, hashStatus = QX_SUCCESS;
    const int status = watermarkUserData_readElementLinkages(el, pos, &records.info, nullptr, &markerStatus, model,
                                                             &hashStatus);
    watermarkUserData_free(&records.info);
    return status == QX_SUCCESS;
}

/* The found cell, or 0: a marker when it matches the pattern, carries no watermark record
   and its marker record reads (or damaged markers are allowed); the watermark cell by name;
   with neither name, any cell carrying a valid watermark record. */
enum MarkerFound { MARKER_FOUND_None, MARKER_FOUND_Marker, MARKER_FOUND_Watermark };
static MarkerFound testCell(const MSElement* el, UInt32 pos, DgnModelRefP model, const MARKER_SEARCH& search,
                            MarkerScanRecords& records)
{
    WChar wideName[QXCELL_NAME_SIZE] = {};
    // A cell without a name is passed over even in a search for any watermark, so such a search
    // does not report nameless cells.
    if (qxCell_extractName(wideName, el) != QX_SUCCESS || !wideName[0])
        return MARKER_FOUND_None;
    TChar name[QXCELL_NAME_SIZE];
    qxTChar_fromwcs(name, wideName, QXCELL_NAME_SIZE - 1);
    name[QXCELL_NAME_SIZE - 1] = 0;
    const bool hasPattern = search.markerCell && search.markerCell[0];
    const bool hasWatermark = search.watermarkCell && search.watermarkCell[0];
    if (hasPattern)
    {
        bool matched = false;
        qxStringMatch_withWildcards(&matched, search.markerCell, name, markerWildcards(), false);
        // A watermark cell whose name happens to match the marker pattern is kept from being taken
        // for a marker.
        if (matched && !carriesWatermark(el, pos, model, records))
        {
            int markerStatus = QX_ERROR, hashStatus = QX_SUCCESS;
            watermarkUserData_readElementLinkages(el, pos, nullptr, &records.marker, &markerStatus, model,
                                                  &hashStatus);
            // Normally the marker record has to read correctly. With
            // bWatermarksAllowInvalidMarkers set, the matching name is enough.
            if (markerStatus == QX_SUCCESS || gSettings.config.bWatermarksAllowInvalidMarkers)
                return MARKER_FOUND_Marker;
        }
    }
    // Reached also when the pattern was given but the cell was no marker, so one scan looks for
    // both. The comparison ignores case, takes no wildcards and does not look at the cell's
    // watermark record.
    if (hasWatermark)
        return qxStringMatch_cmpNoCase(name, search.watermarkCell) == 0 ? MARKER_FOUND_Watermark : MARKER_FOUND_None;
    if (!hasPattern && carriesWatermark(el, pos, model, records))
        return MARKER_FOUND_Watermark;
    return MARKER_FOUND_None;
}

/* a reference that cannot be searched: missing, or not attached; a parameter the host
   does not know leaves the reference searched */
static bool referenceSkipped(DgnModelRefP model)
{
    // These starting values are the ones that mean "search it", so a parameter that is not filled
    // in does not exclude the reference.
    bool missing = false, attached = true;
    qxRefFile_getBooleanParams(&missing, MARKER_REF_NOT_FOUND, model);
    qxRefFile_getBooleanParams(&attached, MARKER_REF_ATTACHED, model);
    return missing || !attached;
}

static int scanModelCells(DgnModelRefP model, MARKER_SEARCH& search, MarkerScanRecords& records)
{
    // Returns 1 for a hit, 0 when the model has none or is passed over, and QX_ERROR after an
    // abort.
    const bool reference = mdlModelRef_isReference(model);
    if (reference && (!search.searchReferences || referenceSkipped(model)))
        return 0;
    // Two null names ask for any valid watermark. Names that are empty but not null do not count
    // here, so callers have to turn them into null.
    const bool lookForAny = !search.markerCell && !search.watermarkCell;
    if (!search.markerPos && !search.watermarkPos && !lookForAny)
        return 0;
    // A search without names can only yield a watermark, so it needs somewhere to put that
    // position.
    if (lookForAny && !search.watermarkPos)
        return 0;

    // Non-zero when a search goes on from an earlier result. The scan is given this position to
    // start from, and the loop skips the cell there, because otherwise the same cell would be
    // found again and again.
    const UInt32 after = search.startPos;
    wchar_t ignored[MARKER_NAME_CHARS] = L"";
    if (gSettings.config.cCheckIgnoredLevelsP)
        toWide(ignored, gSettings.config.cCheckIgnoredLevelsP, MARKER_NAME_CHARS);
    ScanCriteria* criteria = qxScan_createScanItem(model, nullptr, nullptr, ignored[0] ? ignored : nullptr, nullptr,
                                                   after, markerCellsOnly, false, markerWildcards(), true);
    if (!criteria)
        return 0;
    if (search.attributes)
        qxScan_addAttributeTest(criteria, model, search.attributes);
    // A reference's clip boundary matters only with iClipReference on and a boundary present. In
    // the active model, and in an unclipped reference, a cell counts wherever it lies.
    ClipVectorPtr clip;
    const bool clipped = reference && gSettings.dialog.report.iClipReference &&
                         mdlClip_getRefBoundary(&clip, model, 0) == SUCCESS;

    int result = 0;
    for (;;)
    {
        if (mainUtility_handleUserAbort(TEXT("Abort Marker cell verification ?"), gSettings.graphicsMode))
        {
            // The flag stops the report as a whole. The callers look for a result of 1, so to them
            // an aborted search is one without a hit.
            gSettings.dialog.report.biAbortReport = true;
            result = QX_ERROR;
            break;
        }
        // The buffer takes a single position, so each hit fills it and comes back as BUFF_FULL.
        // That lets the loop stop at the first suitable cell and ask about an abort between hits.
        unsigned found = 0, position = search.startPos;
        int count = 1;
        const int st = qxScan_scanByScanItem(criteria, &found, sizeof found, &count, &position);
        if (st == END_OF_DGN)
        {
            // The start position belongs to the start model alone. Resetting it at the end of that
            // model makes the next model in the walk be scanned from its beginning.
            search.startPos = 0;
            break;
        }
        if (st != BUFF_FULL)
            break;
        // Noted before any test, so it tells how far the scan came even when no cell qualified.
        search.lastPos = found;
        if (after && found == after)
            continue;   /* the start itself was found before */
        // The position is read again as a full element, because the linkages and the name are
        // needed. An element that cannot be read, or is no cell header, is passed over.
        if (mdlElement_read(&records.element, model, found) != SUCCESS ||
            records.element.ehdr.type != MARKER_CELL_TYPE)
            continue;
        if (clipped)
        {
            MSElementDescr* dscr = nullptr;
            // A cell whose descriptor cannot be read counts as inside, so it is still tested and
            // not silently lost. The descriptor is freed before the result is used, which covers
            // the continue as well.
            const bool inside = !mdlElmdscr_read(&dscr, found, model, 0, nullptr) ||
                                tools_isElemInsideClipArray(dscr, &clip, 1, true, model);
            mdlElmdscr_freeAll(&dscr);
            if (!inside)
                continue;
        }
        const MarkerFound kind = testCell(&records.element, found, model, search, records);
        if (kind == MARKER_FOUND_None)
            continue;
        // The kind found decides which pair of addresses is written. The walk ends with this hit,
        // so one search fills either the marker or the watermark pair, not both.
        UInt32* pos = kind == MARKER_FOUND_Marker ? search.markerPos : search.watermarkPos;
        DgnModelRefP* where = kind == MARKER_FOUND_Marker ? search.markerModel : search.watermarkModel;
        if (pos)
            *pos = found;
        if (where)
            *where = model;
        // Leaves the search ready to go on from this cell when the caller passes it in again.
        search.startPos = found;
        result = 1;
        break;
    }
    // Every exit from the loop is a break, so the criteria are released here on a hit, an abort
    // and the end of the model alike. Keep it so when adding one.
    qxScan_destroyScanItem(&criteria);
    return result;
}

/* one walk's records, reached by the walk's callback */
struct MarkerWalk
{
    MARKER_SEARCH*     search;
    MarkerScanRecords* records;
};

static int markerScanWith(DgnModelRefP model, MARKER_SEARCH* search, MarkerScanRecords& records)
{
    if (!model || !search)
        return 0;
    // Models that come before the start model in the walk are passed over. The flag belongs to the
    // caller and stays set once the model is reached, so all later models are searched. Without a
    // start model or a flag nothing is passed over.
    if (search->startModel && search->startReached && !*search->startReached)
    {
        if (!mdlModelRef_areSame(model, search->startModel))
            return 0;
        *search->startReached = true;
    }
    // Switched on just for the scan, so that the user can interrupt it, and off again before
    // returning to the walk.
    mdlSystem_extendedAbortEnable(true);
    const int result = scanModelCells(model, *search, records);
    mdlSystem_extendedAbortEnable(false);
    return result;
}

int marker_scanModel(DgnModelRefP model, MARKER_SEARCH* search)
{
    // Held on the heap, since MSElement has room for a complete element and is large for a stack
    // frame.
    std::unique_ptr<MarkerScanRecords> records(new MarkerScanRecords());
    return markerScanWith(model, search, *records);
}

static int markerWalkModel(DgnModelRefP model, va_list args)
{
    // The type taken here must be the one markerWalk passes as its last argument; a variable
    // argument list does not check it.
    MarkerWalk* walk = va_arg(args, MarkerWalk*);
    return markerScanWith(model, walk->search, *walk->records);
}

/* the active model and, with references, every reference below it */
static int markerWalk(MARKER_SEARCH& search, bool references)
{
    DgnModelRefP active = mdlModelRef_getActive();
    if (!active)
        return QX_ERROR;
    // One set of records serves all models of the walk. It lives until the walk returns, so the
    // plain pointer in MarkerWalk stays valid.
    std::unique_ptr<MarkerScanRecords> records(new MarkerScanRecords());
    MarkerWalk walk{&search, records.get()};
    return qxDgnFile_processRefModels(markerWalkModel, active, references ? 5 : 1, &walk);
}

bool marker_checkForMarkerCell(const TChar* markerCell, const TChar* watermarkCell, UInt32* markerPos,
                               DgnModelRefP* markerModel, UInt32* watermarkPos, DgnModelRefP* watermarkModel,
                               bool searchReferences)
{
    // The cells in the drawing bear plain names, so configuration variables are expanded before
    // comparing. The search points into these arrays, which is fine because it ends with this
    // function.
    TChar pattern[MARKER_NAME_CHARS], name[MARKER_NAME_CHARS];
    expandInto(pattern, markerCell, MARKER_NAME_CHARS);
    expandInto(name, watermarkCell, MARKER_NAME_CHARS);
    UInt32 foundMarker = 0, foundWatermark = 0;
    DgnModelRefP markerIn = nullptr, watermarkIn = nullptr;
    MARKER_SEARCH search{};
    // An empty name becomes null here. If both are empty, the search looks for any valid watermark
    // instead of matching nothing.
    search.markerCell = pattern[0] ? pattern : nullptr;
    search.watermarkCell = name[0] ? name : nullptr;
    // Local results are used because the scan needs addresses to write to, while the caller may
    // pass null for any of the four.
    search.markerPos = &foundMarker;
    search.markerModel = &markerIn;
    search.watermarkPos = &foundWatermark;
    search.watermarkModel = &watermarkIn;
    search.searchReferences = searchReferences;
    // Without a hit the caller's variables are left untouched, so they should be set beforehand.
    // After a hit, the kind that was not found comes back as position 0 and model null.
    if (markerWalk(search, true) != 1)
        return false;
    if (markerPos)
        *markerPos = foundMarker;
    if (markerModel)
        *markerModel = markerIn;
    if (watermarkPos)
        *watermarkPos = foundWatermark;
    if (watermarkModel)
        *watermarkModel = watermarkIn;
    return foundMarker != 0 || foundWatermark != 0;
}

int marker_findAnyWatermark(UInt32 startPos, DgnModelRefP startModel, bool includeReferences, UInt32* filePos,
                            DgnModelRefP* model, UInt32* lastPos, bool searchReferences)
{
    UInt32 found = 0;
    DgnModelRefP foundIn = nullptr;
    bool reached = false;
    MARKER_SEARCH search{};
    // No names are set, which makes this a search for any valid watermark. To list them all, a
    // caller passes the position and model of the last result as the next start.
    search.startPos = startPos;
    search.watermarkPos = &found;
    search.watermarkModel = &foundIn;
    search.startModel = startModel ? startModel : mdlModelRef_getActive();
    search.startReached = &reached;
    // References are searched only when both switches are on: includeReferences lets the walk
    // reach them, and searchReferences lets scanModelCells accept them.
    search.searchReferences = searchReferences;
    const int st = markerWalk(search, includeReferences);
    // Handed out before the result is tested, so the caller gets it after a failed search too.
    if (lastPos)
        *lastPos = search.lastPos;
    if (st != 1 || !found)
        return QX_ERROR;
    if (filePos)
        *filePos = found;
    if (model)
        *model = foundIn;
    return QX_SUCCESS;
}

/* ---- placing a marker cell ---- */

/* What the command hands to the placement's handlers. */
struct MarkerPlacement
{
    WChar           cellName[MARKER_CELL_CHARS];
    UInt8           kind, option1, option2;
    // Owned by the placement and kept in its original scale and position, as the pattern the
    // preview is copied from.
    MSElementDescr* cell;
};
static MarkerPlacement s_placement;
// Set through marker_waitForDataPoint when other code is waiting for the marker to be placed; the
// end of the placement then resumes that code.
static bool s_resumeAfterPlacement;

static void freePlacementCell()
{
    if (s_placement.cell)
        mdlElmdscr_freeAll(&s_placement.cell);
}

/* the view's rotation undone, then the active angle about z */
static void placementRotation(RotMatrix* rotation, int view)
{
    // Without a usable view rotation the cell is placed unrotated, apart from the active angle.
    if (mdlRMatrix_fromView(rotation, view, false) != SUCCESS)
        mdlRMatrix_getIdentity(rotation);
    double degrees = 0;
    qxParams_getActiveDouble(&degrees, ACTIVEPARAM_ANGLE);
    // The active angle is in degrees and the rotation takes radians: 90 becomes about 1.5708.
    mdlRMatrix_rotate(rotation, rotation, 0, 0, degrees * kMarkerPi / 180.0);
}

static void endPlacement()
{
    if (s_resumeAfterPlacement)
        mdlInput_sendResume(-1);
    else
        mdlState_startDefaultCommand();
}

static void markerPlacementDynamics(DPoint3d* point, int view, int drawMode)
{
    if (drawMode != DRAW_MODE_TempDraw || !s_placement.cell || !point)
        return;
    // The transform changes the descriptor it is given, so it works on a copy. Applied to the
    // stored cell, scale and offset would add up with each movement of the pointer.
    MSElementDescr* copy = nullptr;
    if (mdlElmdscr_duplicate(&copy, s_placement.cell) != SUCCESS)
        return;
    RotMatrix rotation;
    placementRotation(&rotation, view);
    Transform t;
    mdlTMatrix_getIdentity(&t);
    // Scale and rotation are built up first, and the point is then written straight into the
    // translation column. In this order the point itself is neither scaled nor rotated, and the
    // cell's origin lands on the pointer.
    mdlTMatrix_scale(&t, &t, main_markerScale, main_markerScale, main_markerScale);
    mdlTMatrix_rotateByRMatrix(&t, &t, &rotation);
    t.form3d[0][3] = point->x;
    t.form3d[1][3] = point->y;
    t.form3d[2][3] = point->z;
    if (mdlElmdscr_transform(&copy, &t) == SUCCESS)
        mdlElmdscr_display(copy, mdlModelRef_getActive(), drawMode);
    mdlElmdscr_freeAll(&copy);
}

/* the marker scale, less the model's annotation scale when the annotation lock applies */
static double placedScale()
{
    double scale = main_markerScale;
    DgnModelRefP active = mdlModelRef_getActive();
    if (mdlParams_getLock(MARKER_LOCK_ANNOTATION) && mdlModelRef_getModelFlag(active, MARKER_MODELFLAG_ANNOTATION))
    {
        // A marker scale of 100 with an annotation scale of 50 gives 2. An annotation scale of 1
        // or less changes nothing, which also rules out a division by 0.
        const double annotation = mdlModelRef_getEffectiveAnnotationScale(active);
        if (annotation > 1)
            scale /= annotation;
    }
    return scale;
}

/* the marker record of the user's watermark cell and name; QX_ERROR when either is longer
   than the record holds */
static int buildMarkerRecord(WATERMARK_MARKER_INFO* record)
{
    // The cell name is expanded before marker_buildInfo measures it, so the limit of 31 characters
    // applies to the expanded name and not to the configured text. The user's name may have 63.
    // The last two strings stay empty.
    TChar watermark[MARKER_NAME_CHARS], configured[MARKER_CELL_CHARS], user[128];
    qxData_textFromCp1252Field(configured, MARKER_CELL_CHARS, gSettings.currentUser.cWatermarkCellA,
                               sizeof gSettings.currentUser.cWatermarkCellA);
    expandInto(watermark, configured, MARKER_NAME_CHARS);
    qxData_textFromCp1252Field(user, 128, gSettings.currentUser.cFullNameA, sizeof gSettings.currentUser.cFullNameA);
    return marker_buildInfo(record, watermark, user, TEXT(""), TEXT(""), s_placement.kind, s_placement.option1,
                            s_placement.option2);
}

/* the marker record on the placed cell, which is locked */
static void attachMarkerRecord(MSElementDescr** cell, UInt32 pos, const WATERMARK_MARKER_INFO& record)
{
    UInt8* linkage = nullptr;
    int bytes = 0;
    if (marker_buildUserLinkage(&record, &linkage, &bytes) == QX_SUCCESS && linkage)
    {
        mdlElmdscr_appendAttributes(cell, bytes, linkage);   /* the stand-in counts bytes */
        dlmSystem_mdlFree(linkage);
    }
    // The cell is locked even if no record could be attached. Both changes exist only in the
    // descriptor until the rewrite, which therefore has to come last.
    const int locked = 1;
    qxElmdscr_setProperties(*cell, nullptr, nullptr, nullptr, &locked, nullptr, nullptr, nullptr, nullptr);
    mdlElmdscr_rewrite(*cell, nullptr, pos);
}

static void markerPlacementDataPoint(DPoint3d* point, int view)
{
    const double scale = placedScale();
    // Such a data point is ignored and the command stays active, so the user can give another.
    if (!point || !s_placement.cellName[0])
        return;
    RotMatrix rotation;
    placementRotation(&rotation, view);
    const DPoint3d scales = {scale, scale, scale};
    // The record is built before anything is written to the drawing, so a name that is too long
    // needs no cell to be removed again.
    WATERMARK_MARKER_INFO record{};
    if (buildMarkerRecord(&record) != QX_SUCCESS)
    {
        /* nothing placed: a marker without its whole record would certify another cell */
        mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Error,
                                L"ERROR: Can't place marker cell: the watermark cell name or the user's name is "
                                L"longer than a marker holds.",
                                nullptr, OUTPUTMESSAGE_ALERT_Balloon);
        endPlacement();
        return;
    }
    // Placing and rewriting both modify the drawing, so watermark handling stays blocked until the
    // record is on the cell. No return may be added before the unblock below.
    certify_blockWatermarks();
    // The result is used as the file position of the new cell; 0 or less means that nothing was
    // placed.
    const int placed = mdlCell_placeCell(point, &scales, s_placement.option2 != 0, &rotation, nullptr, 0, false, 0,
                                         0, s_placement.cellName, nullptr);
    if (placed <= 0)
        mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Error, L"ERROR: Can't place marker cell.", nullptr,
                                OUTPUTMESSAGE_ALERT_Balloon);
    else
    {
        MSElementDescr* cell = nullptr;
        if (mdlElmdscr_read(&cell, UInt32(placed), mdlModelRef_getActive(), 0, nullptr) && cell)
        {
            attachMarkerRecord(&cell, UInt32(placed), record);
            mdlElmdscr_freeAll(&cell);
        }
    }
    certify_unblockWatermarks();
    // One data point places one marker: the command ends here after success and failure alike.
    endPlacement();
}

static void markerPlacementReset()
{
    // Unlike endPlacement, a reset starts the default command in both cases, after resuming code
    // that waits.
    if (s_resumeAfterPlacement)
        mdlInput_sendResume(-1);
    mdlState_startDefaultCommand();
}

static void markerPlacementCleanup()
{
    // Run when the command is ended, also by another command, so the preview cell does not outlive
    // it.
    freePlacementCell();
    mdlState_startDefaultCommand();
}

void marker_placeCell1(const TChar* cellName, const TChar* cellLibrary, bool useScale, int kind, int option1,
                       int option2, double scale)
{
    if (!cellName || !cellLibrary)
        return;
    // Without the drawing scale the selector starts from 1.0, whatever scale the caller passed.
    if (!useScale)
        scale = 1.0;
    main_markerScale = scale;
    DPoint3d cellScale = {scale, scale, scale};

    TChar library[MARKER_LIBRARY_CHARS], pattern[MARKER_NAME_CHARS];
    expandInto(library, cellLibrary, MARKER_LIBRARY_CHARS);
    expandInto(pattern, cellName, MARKER_NAME_CHARS);
    // These buffers are filled with the configured names and also take the user's choice, so after
    // the selector they hold the cell to be placed.
    WChar chosenLibrary[256] = {}, chosen[MARKER_CELL_CHARS] = {};
    toWide(chosenLibrary, library, 256);
    toWide(chosen, pattern, MARKER_CELL_CHARS);
    qxCell_attachLibrary(nullptr, chosenLibrary, nullptr, false, false);

    DIALOG_CELLSELECTION selection{};
    selection.cellName = chosen;
    selection.library = chosenLibrary;
    selection.allowXScale = selection.allowYScale = selection.allowZScale = true;
    selection.drawingScaleMode = 2;
    selection.trueScale = option2 != 0;
    selection.scale = &cellScale;
    // Cancelling here leaves s_placement from an earlier placement untouched.
    if (dialog_getCellFromSelector(&selection) != QX_SUCCESS)
        return;

    // The selector may change the scale. The x value is used for all three axes, so a marker is
    // scaled evenly.
    main_markerScale = cellScale.x;
    // The old preview cell has to go before its pointer is overwritten below, or it would be lost.
    freePlacementCell();
    std::wcsncpy(s_placement.cellName, chosen, MARKER_CELL_CHARS - 1);
    s_placement.cellName[MARKER_CELL_CHARS - 1] = 0;
    s_placement.kind = UInt8(kind);
    s_placement.option1 = UInt8(option1 != 0);
    s_placement.option2 = UInt8(option2 != 0);
    // The cell is fetched before the command starts, because the preview needs it at the first
    // movement and a missing definition should not start a command at all.
    if (qxCell_getElmDscr(&s_placement.cell, s_placement.cellName, nullptr, nullptr, nullptr, 0, false, false,
                          option2 != 0) != QX_SUCCESS || !s_placement.cell)
    {
        s_placement.cell = nullptr;
        mdlOutput_printf(MSG_FIELD_PROMPT, L"Couldn't get Marker Cell definition");
        return;
    }
    // The preview and cleanup functions are set after the primitive command has been started,
    // since starting one resets the state functions of the command before it.
    mdlState_startPrimitive(markerPlacementDataPoint, markerPlacementReset, 0, 0);
    mdlState_setFunction(STATE_COMPLEX_DYNAMICS, reinterpret_cast<void*>(markerPlacementDynamics));
    mdlState_setFunction(STATE_COMMAND_CLEANUP, reinterpret_cast<void*>(markerPlacementCleanup));
    mdlOutput_printf(MSG_FIELD_PROMPT, L"Place Marker Cell");
}

/* ---- the key-ins ---- */

namespace {

struct MarkerCommand
{
    int         kind;              /* 0 certify, 1 signature */
    // The first right is required to place a marker. The two option rights refuse nothing; holding
    // them turns on option1 and option2.
    UInt32      right, option1Right, option2Right;
    const TChar* privilege;
    const wchar_t* markerWord;     /* "Certify" or "Signature" */
};

const MarkerCommand kCertifyMarker = {0, USERS_RIGHT_PlaceCertifyMarkers, USERS_RIGHT_TransientWatermark,
                                      USERS_RIGHT_CertifyMarkerTrueScale, TEXT("Place Marker Cells"), L"Certify"};
const MarkerCommand kSignatureMarker = {1, USERS_RIGHT_PlaceSignatureMarkers, USERS_RIGHT_TransientSignature,
                                        USERS_RIGHT_SignatureMarkerTrueScale, TEXT("Place Signature Marker Cells"),
                                        L"Signature"};

std::vector<TChar> fieldText(const char* field, size_t bytes)
{
    std::vector<TChar> out(bytes + 1, 0);
    qxData_textFromCp1252Field(out.data(), out.size(), field, bytes);
    return out;
}
// Takes the size from the argument, so it must be an array member of the profile. A pointer would
// give the size of the pointer.
#define MARKER_FIELD(field) fieldText(field, sizeof field)

/* The question when a marker or watermark is there already: false ends the command (the
   found cell shown). */
bool confirmAnother(const MarkerCommand& c, const TChar* markerCell, const TChar* watermarkCell)
{
    UInt32 markerPos = 0, watermarkPos = 0;
    DgnModelRefP markerModel = nullptr, watermarkModel = nullptr;
    if (!marker_checkForMarkerCell(markerCell, watermarkCell, &markerPos, &markerModel, &watermarkPos,
                                   &watermarkModel, gSettings.config.bCertifyCheckReferenceMarkerCells != 0))
        return true;
    // The search stops at its first hit, so exactly one of the positions is set after it
    // succeeded, and a non-zero marker position tells which kind it was.
    const bool isMarker = markerPos != 0;
    const UInt32 pos = isMarker ? markerPos : watermarkPos;
    DgnModelRefP model = isMarker ? markerModel : watermarkModel;

    wchar_t where[QXDGNFILE_DISPLAYNAME_SIZE + 32] = L"the master model";
    if (model)
        qxDgnFile_getModelNameBySlot(where, model);
    // The names are expanded again for the message, so it shows what was searched for. A marker
    // name with wildcards therefore appears as the pattern, not as the name of the cell found.
    WChar markerName[MARKER_NAME_CHARS], watermarkName[MARKER_NAME_CHARS];
    TChar expanded[MARKER_NAME_CHARS];
    expandInto(expanded, markerCell, MARKER_NAME_CHARS);
    toWide(markerName, expanded, MARKER_NAME_CHARS);
    expandInto(expanded, watermarkCell, MARKER_NAME_CHARS);
    toWide(watermarkName, expanded, MARKER_NAME_CHARS);
    std::wstring what;
    if (isMarker)
        what = std::wstring(c.markerWord) + L" Marker cell '" + markerName + L"'";
    else if (c.kind == 1)
        what = L"Signature cell '" + std::wstring(watermarkName) + L"'";
    else
        what = L"Certification Watermark cell '" + std::wstring(watermarkName) + L"'";
    const std::wstring question = L"A " + what + L" already exists in " + where +
                                  L".\n\nAre you sure you wish to place another " + c.markerWord + L" Marker cell?";
    if (markerTell(question.c_str(), MSGBOX_OKCANCEL_112, MSGBOX_ICON_QUESTION, false) == ACTIONBUTTON_OK)
        return true;
    MSElement el;
    // The search gives a file position, but showing the cell takes its element id, so the element
    // is read once more. If that fails, the command still ends, just without the display.
    if (pos && mdlElement_read(&el, model, pos) == SUCCESS)
    {
        DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
        conform_showUnmatched(mdlElement_getID(&el), model, nullptr, conform.bZoom, conform.dZoomFactor,
                              conform.dMinimumRange, conform.iWindow, conform.bSelect, conform.bHighlight, 5,
                              &conform.iTimerHandle, 0, 0);
    }
    return false;
}

void placeMarker(const MarkerCommand& c)
{
    // The profile used below is that of the logged-in user, so a failed or cancelled login ends
    // the command.
    if (!loginDialog_loggedIn() && server_openConnectDialog() != QX_SUCCESS)
        return;
    const double drawingScale = toolsDrawingScale_getEffective();
    const UserProfile& user = gSettings.currentUser;
    // Placing needs a single right, so a non-zero test is enough here.
    if (!(user.iRights & c.right))
    {
        errorMsg_noPrivilege(c.privilege);
        return;
    }
    const bool signature = c.kind == 1;
    const std::vector<TChar> markerCell = signature ? MARKER_FIELD(user.cSignatureMarkerCellA)
                                                    : MARKER_FIELD(user.cCertifyMarkerCellA);
    const std::vector<TChar> watermarkCell = signature ? MARKER_FIELD(user.cSignatureCellA)
                                                       : MARKER_FIELD(user.cWatermarkCellA);
    const std::vector<TChar> library = signature ? MARKER_FIELD(user.cSignatureCellLibA)
                                                 : MARKER_FIELD(user.cWatermarkCellLibA);
    // No watermark cell is passed, so only the marker cell has to exist in the libraries. The
    // watermark cell's name serves just to find one already in the drawing.
    if (!marker_findLibCells(markerCell.data(), nullptr, library.data(), true))
        return;
    if (!confirmAnother(c, markerCell.data(), watermarkCell.data()))
        return;
    marker_placeCell1(markerCell.data(), library.data(), gSettings.dialog.tools.drawingScale.UseScale, c.kind,
                      (user.iRights & c.option1Right) != 0, (user.iRights & c.option2Right) != 0, drawingScale);
}

} // namespace

void cmd_quillmarsh_watermark_placecertifymarker(const MSWChar* /*unparsed*/)
{
    placeMarker(kCertifyMarker);
}

void cmd_quillmarsh_watermark_placesignaturemarker(const MSWChar* /*unparsed*/)
{
    placeMarker(kSignatureMarker);
}

static bool s_markerCellsFound;

bool marker_testForMarkerCell(int value)
{
    // 0 and 1 set the state, and any other value only asks for it: after a call with 1, a call
    // with -1 returns true and changes nothing.
    if (value == 0 || value == 1)
        s_markerCellsFound = value == 1;
    return s_markerCellsFound;
}

bool marker_waitForDataPoint(int value)
{
    // Works like marker_testForMarkerCell. After a call with 1, the end of a placement sends a
    // resume instead of just starting the default command, until a call with 0 takes it back.
    if (value == 0 || value == 1)
        s_resumeAfterPlacement = value == 1;
    return s_resumeAfterPlacement;
}
