/*
 * Creates scan criteria for a model and runs them over its elements. Both creating calls share one
 * routine that sets model, element types, return type, levels, start position and properties in
 * turn; they differ only in whether descriptors go to a callback or file positions come back.
 * Further tests can be added to the criteria before the scan. The processing loop fetches one file
 * position at a time, reads the element there and hands it to the caller's function, until the
 * end, a failure, an abort or a nonzero answer.
 */
#include <cwchar>
#include "comLog.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxDgnFile.h"
#include "qxLevel.h"
#include "qxMisc.h"
#include "qxScan.h"
#include "qxStringDynamic.h"
#include "qxTime.h"

#define SCAN_PROPERTY_BIT128 0x80

// Null and empty text both count as no filter.
static bool given(const wchar_t* text) { return text && *text; }

/* The position the host gives for the element read at position (a component reads as its
   outermost element); false when nothing can be read there. Asked of the element's refs, not
   read: a run resumed inside a large complex element comes here at every resume. */
static bool elementPosition(DgnModelRefP model, unsigned position, unsigned* readPos)
{
    // A null model stands for the active one.
    if (!model)
        model = mdlModelRef_getActive();
    // 0 means that there is no outer header, so the position itself is used.
    const UInt32 header = mdlElement_getHeaderFilePos(position, model);
    const UInt32 at = header ? header : position;
    if (!dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(model), at, true))
        return false;
    *readPos = at;
    return true;
}

/* A copy of the display mask sized for the model's levels, or null. */
static BitMask* displayClone(DgnModelRefP model)
{
    BitMask* mask = nullptr;
    BitMaskCP display = mdlLevelTable_getDisplayMask(model);
    // Without a display mask from the host a new one is made. Either call gives a nonzero status
    // on failure, which becomes null.
    if (display ? mdlBitMask_clone(&mask, display) : mdlBitMask_create(&mask, false))
        return nullptr;
    return mask;
}

/* Every level but the named ones, or null without names. */
static BitMask* exclusionMask(DgnModelRefP model, const wchar_t* excluded, QXSTRING_WILDCARD_Level wildcardLevel)
{
    if (!given(excluded))
        return nullptr;
    BitMask* mask = displayClone(model);
    if (!mask)
        return nullptr;
    qxLevel_buildIDMaskFromNames(excluded, mask, model, wildcardLevel);
    // Inverted so that the named levels are cleared and the others set: an AND with this mask then
    // takes the named levels out of another one.
    mdlBitMask_invertAll(mask);
    return mask;
}

/* The levels named by codes (preferred) or by names; a list naming no level gives an empty
   mask. */
static BitMask* inclusionMask(DgnModelRefP model, const wchar_t* codes, const wchar_t* names,
                              QXSTRING_WILDCARD_Level wildcardLevel)
{
    BitMask* mask = displayClone(model);
    if (!mask)
        return nullptr;
    // Codes win: when they are given, the names are not looked at.
    if (given(codes))
    {
        wchar_t* ids = nullptr;
        qxLevel_convertCodeToIDString(&ids, codes, model, wildcardLevel, true);
        // The conversion may leave ids null; an empty range string then stands in for it.
        qxLevel_buildMaskFromRangeString(ids ? ids : L"", mask, 1);
        qxStringDynamic_freeW(&ids);
    }
    else
        qxLevel_buildIDMaskFromNames(names, mask, model, wildcardLevel);
    return mask;
}

// Chooses the levels by precedence: the caller's mask, then codes, then names. Excluded names are
// taken out of whichever applies, or out of all levels when none does. With nothing given no level
// test is set.
static void setLevelTest(ScanCriteria* criteria, DgnModelRefP model, const wchar_t* codes, const wchar_t* names,
                         const wchar_t* excluded, BitMask* callerMask, QXSTRING_WILDCARD_Level wildcardLevel)
{
    BitMask* exclusion = exclusionMask(model, excluded, wildcardLevel);
    if (callerMask)
    {
        if (!exclusion)
        {
            // The caller's own mask goes with false, masks made here with true; those are handed
            // over to the criteria and not freed here.
            mdlScanCriteria_setLevelTest(criteria, callerMask, false);
            return;
        }
        // The result goes into the exclusion mask, so the caller's mask stays as it was. With
        // levels 1 to 5, a caller's mask of 1, 2, 3 and level 2 excluded, 1, 3, 4, 5 becomes 1, 3.
        mdlBitMask_operation(exclusion, callerMask, BITMASK_AND);
        mdlScanCriteria_setLevelTest(criteria, exclusion, true);
        return;
    }
    if (given(codes) || given(names))
    {
        BitMask* inclusion = inclusionMask(model, codes, names, wildcardLevel);
        if (exclusion && inclusion)
        {
            mdlBitMask_operation(exclusion, inclusion, BITMASK_AND);
            mdlBitMask_free(&inclusion);
        }
        // When both exist the combined result is in exclusion and inclusion is already freed, so
        // exclusion has to be preferred.
        mdlScanCriteria_setLevelTest(criteria, exclusion ? exclusion : inclusion, true);
        return;
    }
    if (exclusion)
        mdlScanCriteria_setLevelTest(criteria, exclusion, true);
}

/* Steps shared by both kinds of criteria; setReturn sets the return type. */
template <typename SetReturn>
static ScanCriteria* createCriteria(DgnModelRefP model, const wchar_t* codes, const wchar_t* names,
                                    const wchar_t* excluded, BitMask* levelMask, unsigned startPosition,
                                    QXSCAN_ElementTypeFunc typeFunc, QXSTRING_WILDCARD_Level wildcardLevel,
                                    bool keepPropertyBit128, SetReturn setReturn)
{
    ScanCriteria* criteria = mdlScanCriteria_create();
    if (!criteria)
        return nullptr;
    if (mdlScanCriteria_setModel(criteria, model) != SUCCESS)
    {
        mdlScanCriteria_free(criteria);
        return nullptr;
    }
    // Without a function the type test is cleared. Otherwise the function sets its own tests on
    // the criteria, and a nonzero answer from it adds the drawn elements.
    if (!typeFunc)
        mdlScanCriteria_clearElementTypeTest(criteria);
    else if (typeFunc(criteria, model))
        mdlScanCriteria_setDrawnElements(criteria);
    setReturn(criteria);
    setLevelTest(criteria, model, codes, names, excluded, levelMask, wildcardLevel);
    // 0 means no start position, and the scan begins where the host begins.
    if (startPosition)
    {
        // The answer can be ignored: startPosition is replaced only when the element is found,
        // otherwise the given value is used.
        elementPosition(model, startPosition, &startPosition);
        mdlScanCriteria_setStartFilePos(criteria, startPosition);
    }
    // Value 0 under this mask: elements with the bit set are passed over unless the caller wants
    // them.
    if (!keepPropertyBit128)
        mdlScanCriteria_setPropertiesTest(criteria, 0, SCAN_PROPERTY_BIT128);
    return criteria;
}

ScanCriteria* qxScan_createScanElmDSPIterator(DgnModelRefP model, const wchar_t* levelCodes, const wchar_t* levelNames,
                                              const wchar_t* excludedLevelNames, BitMask* levelMask,
                                              unsigned startPosition, QXSCAN_ElementTypeFunc typeFunc,
                                              QXSTRING_WILDCARD_Level wildcardLevel, bool keepPropertyBit128,
                                              PFScanElemDscrCallback callback, void* userData)
{
    // The function is called before createCriteria returns, so capturing the arguments by
    // reference holds.
    return createCriteria(model, levelCodes, levelNames, excludedLevelNames, levelMask, startPosition, typeFunc,
                          wildcardLevel, keepPropertyBit128, [&](ScanCriteria* criteria) {
                              mdlScanCriteria_setReturnType(criteria, MSSCANCRIT_ITERATE_ELMDSCR, 0, false);
                              mdlScanCriteria_setElmDscrCallback(criteria, callback, userData);
                          });
}

// Criteria from here suit qxScan_processElementsV, which expects file positions and not
// descriptors.
ScanCriteria* qxScan_createScanItem(DgnModelRefP model, const wchar_t* levelCodes, const wchar_t* levelNames,
                                    const wchar_t* excludedLevelNames, BitMask* levelMask, unsigned startPosition,
                                    QXSCAN_ElementTypeFunc typeFunc, bool returnFlag,
                                    QXSTRING_WILDCARD_Level wildcardLevel, bool keepPropertyBit128)
{
    return createCriteria(model, levelCodes, levelNames, excludedLevelNames, levelMask, startPosition, typeFunc,
                          wildcardLevel, keepPropertyBit128, [&](ScanCriteria* criteria) {
                              mdlScanCriteria_setReturnType(criteria, MSSCANCRIT_RETURN_FILEPOS, 1, returnFlag);
                          });
}

// The caller's pointer is cleared whatever status the host gives, so a second call finds null and
// returns QX_ERROR without freeing twice.
int qxScan_destroyScanItem(ScanCriteria** criteria)
{
    if (!criteria || !*criteria)
        return QX_ERROR;
    int st = mdlScanCriteria_free(*criteria);
    *criteria = nullptr;
    return st;
}

int qxScan_initialiseAtFilePos(ScanCriteria* criteria, DgnModelRefP model, unsigned* position)
{
    if (!criteria || !position)
        return QX_ERROR;
    // Already there: neither the lookup nor a new start is needed.
    if (mdlScanCriteria_getFilePos(criteria) == *position)
        return QX_SUCCESS;
    unsigned at = 0;
    // On failure both the caller's position and the criteria stay unchanged; on success the
    // position becomes that of the outermost element.
    if (!elementPosition(model, *position, &at))
        return QX_ERROR;
    *position = at;
    return mdlScanCriteria_setStartFilePos(criteria, at);
}

// The size argument is accepted but not used; the host is told the room through *bufferSize. Null
// criteria give QX_SUCCESS, not END_OF_DGN, so a loop waiting for the end must check them itself.
int qxScan_scanByScanItem(ScanCriteria* criteria, unsigned* buffer, int, int* bufferSize, unsigned* position)
{
    if (!criteria)
        return QX_SUCCESS;
    return mdlScanCriteria_scan(criteria, buffer, bufferSize, position);
}

/* The general log names the model and the position a scan could not read. */
static void logReadFailure(DgnModelRefP model, unsigned position)
{
    wchar_t name[QXDGNFILE_DISPLAYNAME_SIZE] = L"";
    // Without a name the message is still written, with an empty one.
    if (qxDgnFile_getDisplayName(name, model, true, true) != QX_SUCCESS)
        name[0] = 0;
    comLog_beginLog(TEXT("qxScan_processElementsV"), 1);
    comLog_message(true, 0, TEXT("Scan of '%ls' stopped: the element at file position %u could not be read"), name,
                   position);
    comLog_endLog(TEXT("qxScan_processElementsV"), 1);
}

// Writes the bar's text into the caller's buffer, because the same text is needed again for every
// update.
static MSDialog* openProgress(DgnModelRefP model, wchar_t* text, size_t size)
{
    if (mdlModelRef_isActiveModel(model))
        swprintf(text, size, L"Scanning Master File");
    else
    {
        wchar_t name[QXDGNFILE_DISPLAYNAME_SIZE] = L"";
        qxDgnFile_getDisplayName(name, model, false, true);
        swprintf(text, size, L"Scanning Reference Model: '%ls'", name);
    }
    return mdlDialog_completionBarOpen(text);
}

// The arguments after showProgress are passed on to func. Returns 0 at the end of the model,
// func's nonzero answer when it stops the scan, or QX_ERROR when an element cannot be read.
int qxScan_processElementsV(ScanCriteria* criteria, QXSCAN_ElementFunc func, bool allowAbort, bool showProgress, ...)
{
    if (!criteria || !func)
        return QX_ERROR;
    DgnModelRefP model = mdlScanCriteria_getModel(criteria);
    // The longer of the two texts puts 28 characters around the name, so 40 leaves room for them
    // and the terminator.
    wchar_t barText[QXDGNFILE_DISPLAYNAME_SIZE + 40];
    MSDialog* bar = nullptr;
    unsigned graphicStart = 0, graphicEnd = 0, shown = 0;
    if (showProgress)
    {
        bar = openProgress(model, barText, sizeof barText / sizeof barText[0]);
        // These limits turn a file position into a percentage, so they are asked for only when a
        // bar is shown.
        qxDgnFile_getGraphicElmPos(model, &graphicStart, &graphicEnd);
    }
    if (allowAbort)
        mdlSystem_extendedAbortEnable(true);

    va_list args;
    va_start(args, showProgress);
    int result = QX_ERROR;
    bool called = false;
    for (;;)
    {
        unsigned position = 0, found = 0;
        // Room for one position, so BUFF_FULL is the normal answer for an element found; the next
        // call goes on from there.
        int count = 1;
        int st = qxScan_scanByScanItem(criteria, &found, sizeof found, &count, &position);
        if (st == END_OF_DGN)
        {
            result = QX_SUCCESS;
            break;
        }
        if (st == MDLERR_BADELEMENT)
        {
            logReadFailure(model, position);
            result = QX_ERROR;
            break;
        }
        if (st != BUFF_FULL)
        {
            // Once func has run, result holds its last answer, which is 0, and is kept; before
            // that the scan counts as failed.
            if (!called)
                result = QX_ERROR;
            break;
        }
        // Asked before the element is read, so there is no descriptor to free on this way out. An
        // abort after at least one element returns 0.
        if (allowAbort && qxMisc_handleUserAbort(TEXT("Abort Scanning Design file ?"), true))
        {
            if (!called)
                result = QX_ERROR;
            break;
        }
        MSElementDescr* dscr = nullptr;
        UInt32 at = 0;
        // Unlike the status calls, 0 means failure here.
        if (!mdlElmdscr_readToMaster(&dscr, found, model, 0, &at))
        {
            logReadFailure(model, found);
            result = QX_ERROR;
            break;
        }
        va_list each;
        // func uses up the list it is given, so each call gets a fresh copy starting at the first
        // extra argument.
        va_copy(each, args);
        result = func(dscr, at, model, each);
        va_end(each);
        called = true;
        if (bar)
        {
            unsigned percent = qxDgnFile_getFilePercProgress(at, graphicStart, graphicEnd);
            // The bar is redrawn only when the percentage rises, so it does not move back.
            if (percent > shown)
            {
                shown = percent;
                mdlDialog_completionBarUpdate(bar, barText, int(percent));
            }
        }
        // The descriptor lives for one call only: func must neither free it nor keep a pointer to
        // it.
        mdlElmdscr_freeAll(&dscr);
        if (result)
            break;
    }
    // The loop is left by break and not by return, so the argument list is ended and the bar
    // closed on every way out.
    va_end(args);
    if (bar)
        mdlDialog_completionBarClose(bar);
    return result;
}

// To be called between creating the criteria and scanning. The model is not used here or in the
// other added tests.
int qxScan_addElementTypeToScan(ScanCriteria* criteria, DgnModelRefP, int type)
{
    return criteria ? mdlScanCriteria_addSingleElementTypeTest(criteria, type) : QX_ERROR;
}

int qxScan_addAttributeTest(ScanCriteria* criteria, DgnModelRefP, ExtendedAttrBuf* attributes)
{
    if (!criteria || !attributes)
        return QX_ERROR;
    return mdlScanCriteria_setAttributeTest(criteria, attributes, 0, 0);
}

int qxScan_addGraphicGroupTest(ScanCriteria* criteria, DgnModelRefP, int group)
{
    return criteria ? mdlScanCriteria_setGraphicGroupTest(criteria, UInt32(group)) : QX_ERROR;
}

int qxScan_addPeriodTest(ScanCriteria* criteria, DgnModelRefP, int mode, int year, int month, int day, int hour,
                         int minute, int second)
{
    if (!criteria)
        return QX_ERROR;
    double start = 0, end = 0;
    // If the settings give no valid period, no time test is set and the criteria stay as they
    // were.
    if (qxTime_getPeriodFromSettings(&start, &end, mode, year, month, day, hour, minute, second) != QX_SUCCESS)
        return QX_ERROR;
    return mdlScanCriteria_setTimeTest(criteria, start, end);
}
