/*
 * Drives the host's element scan for callers that give a callback, and sets up what such scans
 * look for. One loop reads each found element into a descriptor, passes it through the visibility,
 * clip and selection tests, hands it to the callback and frees it. Another loop leaves the
 * matching to the conformFind search and passes on the component it found. The element type
 * setters write the type test of a ScanCriteria, most of them replacing it, some adding to it.
 * Level names, wildcard type and scan toggles come from the global gSettings; the counters are
 * kept by the callers.
 */
#include <algorithm>
#include <cassert>
#include <cstring>
#include <cwchar>
#include <string>
#include "comSymbRead.h"
#include "conformFind.h"
#include "errorMsg.h"
#include "featureElmTypes.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlHeap.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlOutput.h"
#include "mdlSystem.h"
#include "mdlTcb.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxElm.h"
#include "qxScan.h"
#include "qxSelect.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "scan.h"
#include "toolsServices.h"

#define SCAN_INVISIBLE_BIT      0x80     /* of element byte 40 */
#define SCAN_MESSAGE_PRIORITY   11
#define SCAN_STATS_TEXT_SIZE    1024
#define SCAN_STATS_LINE_SIZE    256
#define SCAN_CELLNAME_CHARS     511      /* of the host's cell-name test */

/* ---- the driver ---------------------------------------------------------------------- */

std::wstring scan_ignoredLevelNames()
{
    const TChar* names = gSettings.config.cCheckIgnoredLevelsP;
    if (!names || !*names)
        return std::wstring();
    // Room for one wide character per source character plus a terminator; the second resize trims
    // the text to the count the conversion returns.
    std::wstring out(qxTChar_strlen(names) + 1, L'\0');
    out.resize(qxTChar_towcs(out.data(), names, out.size() - 1));
    return out;
}

static QXSTRING_WILDCARD_Level wildcardLevel()
{
    return QXSTRING_WILDCARD_Level(gSettings.config.iWildcardType);
}

/* The progress text with "%d" replaced by the percent and "%%" by "%", as printf would;
   without "%d" the text as given. Not handed to printf: the text may come from anywhere. */
static std::wstring progressLine(const wchar_t* text, unsigned percent)
{
    // This early return does no replacing at all, so a "%%" in a text without "%d" stays doubled.
    if (!wcsstr(text, L"%d"))
        return text;
    std::wstring line;
    // Just the first "%d" is replaced; a later one is copied as it stands. With percent 42, "%d%%
    // of %d" becomes "42% of %d".
    bool numbered = false;
    for (const wchar_t* c = text; *c; ++c)
        if (c[0] == L'%' && c[1] == L'%')
            line += *++c;
        else if (c[0] == L'%' && c[1] == L'd' && !numbered)
        {
            line += std::to_wstring(percent);
            numbered = true;
            ++c;
        }
        else
            line += *c;
    return line;
}

static bool userAborts()
{
    // Pending messages are handled first, so that a key press or click made during the scan can be
    // seen by the question that follows.
    mdlSystem_pumpMessages();
    return mainUtility_handleUserAbort(TEXT("Abort Scanning Design file ?"), gSettings.graphicsMode);
}

static void reportCorrupt(UInt32 position)
{
    // This reports and nothing more; the scan loop has to break by itself after the call.
    wchar_t brief[128], detail[512];
    swprintf(brief, 128, L"Found corrupt element at file position = %u", position);
    swprintf(detail, 512,
             L"The current scan has been aborted due to a corrupted element found at file position %u. Try closing "
             L"the design file and reopening to flush out corrupted elements.",
             position);
    mdlOutput_messageCenter(SCAN_MESSAGE_PRIORITY, brief, detail, false);
}

/* The position of the complex element the element belongs to; headerPos holds the last
   header's position on entry. */
static UInt32 complexHeaderPosition(const MSElement& el, UInt32 position, UInt32 headerPos)
{
    // The component flag is tested first, so a nested header, which carries both flags, gets the
    // position of the outer header. A simple element gives 0, which also clears the remembered
    // position for what follows.
    if (el.ehdr.flags & ELMHDR_COMPLEX)
        return headerPos;
    return (el.ehdr.flags & ELMHDR_COMPLEX_HEADER) ? position : 0;
}

namespace {

/* The driver's own completion bar, when it opened one. */
struct Progress
{
    // False when another bar was already open; update and the destructor then leave that bar
    // alone.
    bool           owned = false;
    const wchar_t* text = nullptr;
    UInt32         start = 0, span = 1;
    // The highest percent drawn so far. It starts at 0, so the bar is first redrawn at 1 percent
    // and does not move backwards.
    unsigned       shown = 0;

    Progress(const wchar_t* progressText, UInt32 from, UInt32 to, DgnModelRefP model) : text(progressText), start(from)
    {
        if (qxDialog_statusGetCompletionBarDBSP())
            return;
        qxDialog_statusOpenCompletionBar(TEXT("Scanning..."));
        owned = true;
        // a scan to the end of the model moves towards its last graphic element
        unsigned first = 0, last = 0;
        if (!to && qxDgnFile_getGraphicElmPos(model, &first, &last) == QX_SUCCESS)
            to = last;
        // At least 1, because update divides by it. When no end is known the span stays 1, and the
        // first position past start shows 100 percent.
        span = to > start ? to - start : 1;
    }

    void update(UInt32 position)
    {
        if (!owned || !text)
            return;
        // The positions are unsigned: a smaller one would wrap round in the subtraction below and
        // show as 100 percent.
        if (position < start)
            return;
        // The product is taken in 64 bits, since in 32 bits it would overflow from a distance of
        // about 43 million. With start 1000 and span 4000, position 2000 gives 1000 * 100 / 4000 =
        // 25. Positions past the end are held at 100.
        const unsigned percent = unsigned(std::min<UInt64>(100, UInt64(position - start) * 100u / span));
        if (percent <= shown)
            return;
        shown = percent;
        mdlDialog_completionBarUpdate(qxDialog_statusGetCompletionBarDBSP(), progressLine(text, percent).c_str(),
                                      int(percent));
    }

    ~Progress()
    {
        if (!owned)
            return;
        // The text is emptied at the last percent shown before the bar closes.
        mdlDialog_completionBarUpdate(qxDialog_statusGetCompletionBarDBSP(), L"", int(shown));
        qxDialog_statusCloseCompletionBar();
    }
};

} // namespace

/* The element's part inside the border clip, at the host's clip mode: false when none of it
   is inside. A cut that fails lets the whole element go on. */
static bool cutAtBorder(MSElementDescr** dscr, DgnModelRefP model, const ClipVectorPtr& borderClip)
{
    // Exactly one descriptor is left in *dscr on every path, so the caller frees once whatever the
    // outcome. A false result leaves the uncut element there.
    MSElementDescr* inside = nullptr;
    if (mdlClip_element(&inside, nullptr, *dscr, model, borderClip.get(), 0) != SUCCESS)
        return true;
    if (!inside)
        return false;
    const UInt32 size = mdlElement_size(&(*dscr)->el);
    // The sizes are compared before the bytes, so memcmp does not read past the shorter element. A
    // following element in the cut result counts as a change.
    const bool same = !inside->h.next && mdlElement_size(&inside->el) == size &&
                      std::memcmp(&inside->el, &(*dscr)->el, size) == 0;
    if (same)
        mdlElmdscr_freeAll(&inside);
    else
    {
        // The original is freed before its pointer is overwritten; the caller's variable now owns
        // the cut part.
        mdlElmdscr_freeAll(dscr);
        *dscr = inside;
    }
    return true;
}

/* Whether the element goes on to the callback, and whether it lies in the clip array. */
static bool passesClips(MSElementDescr** dscr, UInt32 position, UInt32 headerPos, DgnModelRefP model,
                        const ClipVectorPtr& fenceClip, const ClipVectorPtr& borderClip,
                        QXP_Clip_Array_Struct* clipArray, bool noClip, bool* inside)
{
    // The fence test comes first because it leaves the descriptor as it is, while the border cut
    // may replace it. The clip array is then tested against the element as cut.
    if (fenceClip.IsValid() &&
        !qxClip_isElemInside(*dscr, &fenceClip, (tcb->flags & TCB_FLAGS_FENCE_OVERLAP) != 0, nullptr, model))
        return false;
    if (borderClip.IsValid() && !noClip && !cutAtBorder(dscr, model, borderClip))
        return false;
    *inside = true;
    // Lying outside the array does not stop the element: the callback still runs and learns it
    // through inside. With a border clip and noClip set, neither the cut nor this test takes place
    // and inside stays true.
    if (clipArray && clipArray->count > 0 && !(borderClip.IsValid() && noClip))
        *inside = qxClip_isElmDescrInsideAnyClipArray(*dscr, clipArray, position, headerPos, model, false);
    return true;
}

int scan_processAllElements(ScanElementFunc callback, const wchar_t* levelNames, UInt32 start, UInt32 end,
                            bool returnComponents, ScanTypeFunc typeFunc, DgnModelRefP model, int selectionFilter,
                            int selectionInvert, ClipVectorPtr&& fenceIn, ClipVectorPtr&& borderIn,
                            QXP_Clip_Array_Struct* clipArray, void*, bool noClip, const wchar_t* progressText, ...)
{
    /* released when the call ends, whichever way */
    ClipVectorPtr fenceClip = std::move(fenceIn), borderClip = std::move(borderIn);
    mdlSystem_pumpMessages();
    mdlSystem_extendedAbortEnable(false);
    mdlSystem_extendedAbortEnable(true);
    int result = 0;
    {
        // The inner block makes the bar close and the level text go away before extended abort is
        // switched off at the end.
        Progress progress(progressText, start, end, model);
        // Kept in a variable of this block so that the text passed by pointer outlives the scan
        // item, which is destroyed further down.
        std::wstring ignored = scan_ignoredLevelNames();
        ScanCriteria* criteria =
            qxScan_createScanItem(model, nullptr, levelNames, ignored.c_str(), nullptr, start, typeFunc,
                                  returnComponents, wildcardLevel(), true);
        // This return comes before va_start, so no va_end is owed here.
        if (!criteria)
        {
            mdlSystem_extendedAbortEnable(false);
            return QX_ERROR;
        }
        va_list args;
        va_start(args, progressText);
        UInt32 position = start;
        UInt32 headerPos = 0;
        // Start 0 needs no positioning. When positioning at another start fails, the loop is
        // skipped and the call returns 0 after the usual cleanup.
        if (!start || qxScan_initialiseAtFilePos(criteria, model, &position) == QX_SUCCESS)
            for (;;)
            {
                // The buffer holds a single position, so each scan step yields one element and
                // BUFF_FULL is the status for "one found". Any other status ends the loop.
                unsigned found = 0;
                int count = 1;
                int st = qxScan_scanByScanItem(criteria, &found, sizeof found, &count, &position);
                /* the stand-in finds a corrupt record at the scan step rather than at the read */
                if (st == MDLERR_BADELEMENT)
                {
                    reportCorrupt(position);
                    break;
                }
                // The end is exclusive: an element found exactly at end is not visited.
                if (st != BUFF_FULL || (end && found >= end))
                    break;
                if (userAborts())
                    break;
                MSElementDescr* dscr = nullptr;
                // The read gets at by address. Progress, clips, selection and callback use at as
                // the read leaves it, while found serves the end test and the corrupt report.
                UInt32 at = found;
                bool read = mdlElmdscr_readToMaster(&dscr, found, model, 0, &at) != 0;
                progress.update(at);
                if (userAborts())
                {
                    // The question is asked a second time after the read, when a descriptor is
                    // already held and has to be freed before leaving.
                    mdlElmdscr_freeAll(&dscr);
                    break;
                }
                if (!read)
                {
                    reportCorrupt(found);
                    break;
                }
                // Updated before the visibility and clip tests, so that components still get the
                // right header position when their header itself is filtered out.
                headerPos = complexHeaderPosition(dscr->el, at, headerPos);
                /* invisible: the scan goes on behind it, so its components are never met */
                bool invisible = dscr->el.bytes[40] & SCAN_INVISIBLE_BIT;
                bool inside = true;
                bool pass = !invisible &&
                            passesClips(&dscr, at, headerPos, model, fenceClip, borderClip, clipArray, noClip, &inside);
                // With the filter on and selectionInvert 0, selected elements pass; with
                // selectionInvert set, the comparison turns round and unselected ones pass.
                if (pass && selectionFilter)
                    pass = qxSelect_isElementSelected(at, model) != (selectionInvert != 0);
                if (pass && callback)
                {
                    // A va_list that a callback has read from cannot be read again, so each call
                    // gets a fresh copy and finds the caller's arguments from the first one on.
                    va_list each;
                    va_copy(each, args);
                    result = callback(&dscr, at, mdlElement_getID(&dscr->el), model, inside, headerPos, each);
                    va_end(each);
                }
                // Frees what the variable holds now, which may be the cut part or a descriptor the
                // callback put there. Elements that did not pass are freed here too.
                mdlElmdscr_freeAll(&dscr);
                if (result)
                    break;
            }
        va_end(args);
        qxScan_destroyScanItem(&criteria);
    }
    mdlSystem_extendedAbortEnable(false);
    return result;
}

/* ---- element types ---------------------------------------------------------------------- */

#define SCAN_MASK_BYTES     32
// Room for types 1 to 128, against 256 for the full mask.
#define SCAN_MASK_BYTES_OLD 16

/* Clears the type test to an empty mask of bytes bytes: the host's result. */
static int clearTypeTest(ScanCriteria* criteria, int bytes)
{
    // The zero mask is 32 bytes long, so bytes must not be larger than that.
    UInt16 zero[SCAN_MASK_BYTES / 2] = {};
    return mdlScanCriteria_setElementTypeTest(criteria, zero, bytes);
}

static bool addTypes(ScanCriteria* criteria, DgnModelRefP model, std::initializer_list<int> types)
{
    // True when the host took at least one type; a refused type does not stop the rest from being
    // added.
    bool added = false;
    for (int type : types)
        added |= qxScan_addElementTypeToScan(criteria, model, type) == SUCCESS;
    return added;
}

static bool addFeatureTypeRow(ScanCriteria* criteria, DgnModelRefP model, int featureType, bool shapesAsLinear)
{
    switch (featureType)
    {
    case QXFEATURE_TYPE_Cell:
        return addTypes(criteria, model, {2, 35});
    case QXFEATURE_TYPE_Linear:
        // With shapesAsLinear the Shape row is appended to the linear types. Type 27 belongs to
        // both rows, so either feature type meets it.
        if (shapesAsLinear)
            return addTypes(criteria, model, {3, 4, 11, 12, 16, 27, 6, 14, 27, 15});
        return addTypes(criteria, model, {3, 4, 11, 12, 16, 27});
    case QXFEATURE_TYPE_Shape:
        return addTypes(criteria, model, {6, 14, 27, 15});
    case QXFEATURE_TYPE_Text:
        return addTypes(criteria, model, {17, 7});
    case QXFEATURE_TYPE_Dimension:
        return addTypes(criteria, model, {33});
    case QXFEATURE_TYPE_Note:
    case QXFEATURE_TYPE_Hatch:
        return addTypes(criteria, model, {2});
    case QXFEATURE_TYPE_3DObject:
        return addTypes(criteria, model, {2, 23, 18, 19, 24, 105});
    default:
        return false;
    }
}

int scan_addFeatureTypeElements(ScanCriteria* criteria, DgnModelRefP model, int featureType, bool shapesAsLinear)
{
    if (!criteria)
        return QX_ERROR;
    // A single feature type is added on top of what the criteria already hold; nothing is cleared
    // here, so callers wanting just these types clear first.
    if (featureType != QXFEATURE_TYPE_AnyElement)
        return addFeatureTypeRow(criteria, model, featureType, shapesAsLinear) ? QX_SUCCESS : QX_ERROR;
    bool added = false;
    // Hatch is left out of the list, but its one type, 2, comes in with Cell and Note.
    for (int type : {QXFEATURE_TYPE_Cell, QXFEATURE_TYPE_Linear, QXFEATURE_TYPE_Shape, QXFEATURE_TYPE_Text,
                     QXFEATURE_TYPE_Dimension, QXFEATURE_TYPE_Note, QXFEATURE_TYPE_3DObject})
        added |= addFeatureTypeRow(criteria, model, type, shapesAsLinear);
    return added ? QX_SUCCESS : QX_ERROR;
}

static bool shapesAsLinear() { return gSettings.config.bCheckShapesAsLinear != 0; }

int scan_setLastSavedElementTypes(ScanCriteria* criteria, DgnModelRefP model)
{
    // The test is emptied first because the steps below add to it. This result is returned when no
    // toggle is on.
    int cleared = clearTypeTest(criteria, SCAN_MASK_BYTES_OLD);
    addTypes(criteria, model, {2, 34});
    const DICTIONARY_SETTINGS_SCANTYPE& on = gSettings.dialog.conform.scanType;
    bool linear = shapesAsLinear();
    const struct
    {
        Int32 toggle;
        int   featureType;
    } rows[] = {{on.iLinear, QXFEATURE_TYPE_Linear}, {on.iShape, QXFEATURE_TYPE_Shape},
                {on.iText, QXFEATURE_TYPE_Text},     {on.iDim, QXFEATURE_TYPE_Dimension},
                {on.iCells, QXFEATURE_TYPE_Cell}};
    // Tells whether a toggle is on, not whether the host took its types: results of the adding
    // calls are not looked at.
    bool any = false;
    for (const auto& row : rows)
        if (row.toggle)
        {
            addFeatureTypeRow(criteria, model, row.featureType, linear);
            any = true;
        }
    if (on.iTags)
        addTypes(criteria, model, {37});
    // Type 2 was already asked for above, so these two toggles matter mainly for the return value.
    if (on.iHatch || on.iLeader)
        addTypes(criteria, model, {2});
    if (on.iSolid)
        addTypes(criteria, model, {2, 23, 18, 19, 24, 105});
    any |= on.iTags || on.iHatch || on.iLeader || on.iSolid;
    return any ? QX_SUCCESS : cleared;
}

int scan_buildTypeMaskFromFeature(UInt8* mask, int bytes, const Int32* elmTypes)
{
    if (!mask || bytes <= 0 || !elmTypes)
        return QX_ERROR;
    std::memset(mask, 0, size_t(bytes));
    bool any = false;
    /* the switches cover types 1 to QXFEATURE_ELMTYPES - 1 */
    for (int type = 1; type < QXFEATURE_ELMTYPES && (type - 1) / 8 < bytes; ++type)
        if (elmTypes[type])
        {
            // Type 17 gives 16 / 8 = 2 and 16 % 8 = 0, so bit 0 of byte 2. Types whose byte lies
            // past the mask end the loop and are dropped; a 16-byte mask stops after type 128.
            mask[(type - 1) / 8] |= UInt8(1u << ((type - 1) % 8));
            any = true;
        }
    return any ? QX_SUCCESS : QX_ERROR;
}

/* The host reads the mask as 16-bit words, bit t-1 of the little-endian bytes. */
static int setTypeMask(ScanCriteria* criteria, const UInt8* bytes)
{
    // Copied into real words rather than cast, which keeps the alignment right. All 32 bytes are
    // read, so a shorter mask must not be passed.
    UInt16 words[SCAN_MASK_BYTES / 2];
    std::memcpy(words, bytes, SCAN_MASK_BYTES);
    return mdlScanCriteria_setElementTypeTest(criteria, words, SCAN_MASK_BYTES);
}

int scan_setElementsByFeature(ScanCriteria* criteria, DgnModelRefP model, QXLIB_SYMBOLOGYFEATURE* feature)
{
    if (!criteria || !feature)
        return QX_ERROR;
    const QXLIB_SYMBOLOGYDIALOG& settings = feature->dialog;
    UInt8 mask[SCAN_MASK_BYTES];
    // The feature's own type switches win. With none on, or when the host answers QX_ERROR to the
    // mask, the types of the feature type are used instead.
    if (!featureTypeMask_isEmpty(settings.checks.iElmTypes) &&
        scan_buildTypeMaskFromFeature(mask, SCAN_MASK_BYTES, settings.checks.iElmTypes) == QX_SUCCESS)
    {
        int st = setTypeMask(criteria, mask);
        if (st != QX_ERROR)
            return st;
    }
    // The result returned is that of the clearing; a feature type without element types leaves the
    // test empty and is not reported as an error.
    int st = clearTypeTest(criteria, SCAN_MASK_BYTES);
    scan_addFeatureTypeElements(criteria, model, settings.iType, shapesAsLinear());
    // Type 37 is in none of the feature type rows, so it is added separately for text and for any
    // element.
    if (settings.iType == QXFEATURE_TYPE_Text || settings.iType == QXFEATURE_TYPE_AnyElement)
        addTypes(criteria, model, {37});
    return st;
}

/* Every type but those listed: the host's result. */
static int setAllTypesBut(ScanCriteria* criteria, std::initializer_list<int> left)
{
    if (!criteria)
        return QX_ERROR;
    UInt8 mask[SCAN_MASK_BYTES];
    // Starts with all 256 bits on and takes out the listed types, which must lie in 1 to 256. Type
    // 87 is bit 6 of byte 10, as 86 / 8 = 10 and 86 % 8 = 6.
    std::memset(mask, 0xFF, sizeof mask);
    for (int type : left)
        mask[(type - 1) / 8] &= UInt8(~(1u << ((type - 1) % 8)));
    return setTypeMask(criteria, mask);
}

int scan_setAllElementsExceptRaster(ScanCriteria* criteria)
{
    return setAllTypesBut(criteria, {RASTER_HDR, RASTER_COMP});
}

int scan_setAllElementsPlusSharedCellDefs(ScanCriteria* criteria)
{
    return setAllTypesBut(criteria, {});
}

int scan_setNormalCellsOnly(ScanCriteria* criteria, DgnModelRefP)
{
    if (!criteria)
        return QX_ERROR;
    // Without the clearing, types set earlier would stay in the scan beside the cell headers.
    clearTypeTest(criteria, SCAN_MASK_BYTES);
    return mdlScanCriteria_addSingleElementTypeTest(criteria, CELL_HEADER_ELM);
}

/* the settings scan_setGlobalDialog kept; lives for the process */
static QXLIB_SYMBOLOGYDIALOG savedDialog;

void scan_setGlobalDialog(QXLIB_SYMBOLOGYFEATURE* feature)
{
    if (feature)
        savedDialog = feature->dialog;
}

int scan_setByGlobalDialog(ScanCriteria* criteria, DgnModelRefP model)
{
    if (!criteria)
        return QX_ERROR;
    // The type test is not cleared, so these types join what the criteria already hold. The value
    // returned is that of the last addition alone.
    for (int type = 1; type < QXFEATURE_ELMTYPES; ++type)
        if (savedDialog.checks.iElmTypes[type])
            qxScan_addElementTypeToScan(criteria, model, type);
    return qxScan_addElementTypeToScan(criteria, model, CELL_HEADER_ELM);
}

/* slots of the text types (17, 7, 33 and 37 by default) */
static const int textSlots[] = {2, 3, 13, 14};

int scan_disableElmSearchTypes(Int32* types, bool checkCells, bool checkText, bool checkTags, bool checkSharedCellDefs,
                               bool check3dObjects)
{
    // Slots are only ever cleared, not switched on, so the caller fills all 22 entries beforehand.
    // The assert is gone in builds with NDEBUG, where a null list would be written through.
    assert(types);
    if (!checkCells)
        types[SCAN_SLOT_CELLS] = 0;
    if (!checkText)
        for (int slot : textSlots)
            types[slot] = 0;
    if (!checkTags)
        types[SCAN_SLOT_TAGS] = 0;
    if (!checkSharedCellDefs)
        types[SCAN_SLOT_SHAREDCELLDEF] = 0;
    if (!check3dObjects)
        for (int slot = SCAN_SLOT_3D_FIRST; slot < SCAN_SLOT_COUNT; ++slot)
            types[slot] = 0;
    return 0;
}

bool scan_modelTypeSupported(unsigned modelType)
{
    return modelType == 0 || modelType == 1 || modelType == 3;
}

int scanPeriod_getTimes(const DICTIONARY_SETTINGS* settings, Int32* start, Int32* end)
{
    // Null settings still count as success and leave both outputs untouched, so callers should
    // give them values beforehand.
    if (!settings)
        return QX_SUCCESS;
    const DICTIONARY_SETTINGS_PERIOD& period = settings->dialog.conform.period;
    double from = 0, to = 0;
    qxTime_getPeriodFromSettings(&from, &to, period.iSegment1, period.date1.iYear, period.date1.iMonth,
                                 period.date1.iDay, 0, 0, 0);
    // The division by 1000 gives seconds and the cast drops the fraction: 1500 becomes 1.
    if (start)
        *start = Int32(from / 1000);
    if (end)
        *end = Int32(to / 1000);
    return QX_SUCCESS;
}

/* ---- statistics --------------------------------------------------------------------------- */

int scan_clearStats(ScanStatisticsS* stats)
{
    if (!stats)
        return QX_ERROR;
    std::memset(stats->counts, 0, sizeof stats->counts);
    return QX_SUCCESS;
}

int scan_addStats(ScanStatisticsS* target, const ScanStatisticsS* source)
{
    if (!target || !source)
        return QX_ERROR;
    // Counters not listed, such as the file and skipped-file counts, keep the target's own values
    // and have to be counted there directly.
    for (int i : {0, 1, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14})
        target->counts[i] += source->counts[i];
    return QX_SUCCESS;
}

int scan_showStats(const ScanStatisticsS* stats, bool alwaysShowScanned)
{
    if (!stats)
        return QX_ERROR;
    static const struct
    {
        int          index;
        const TChar* format;
    } lines[] = {
        {SCAN_STAT_FOUND, TEXT("Total number of matched elements = %d")},
        {SCAN_STAT_CHANGED, TEXT("Total number of substitutions made = %d")},
        {SCAN_STAT_DELETED, TEXT("Total number of deleted elements = %d")},
        {SCAN_STAT_ERRORS, TEXT("Total number of errors = %d")},
        {SCAN_STAT_IMPORTED, TEXT("Total number of elements imported = %d")},
        {SCAN_STAT_EXPORTED, TEXT("Total number of elements exported = %d")},
        {SCAN_STAT_FILES, TEXT("Total number of processed files = %d")},
        {SCAN_STAT_SKIPPED, TEXT("Total number of skipped files = %d")},
    };
    // Zeroed, so that the length taken before each append and the emptiness test at the end work
    // even when no scanned line is written.
    TChar text[SCAN_STATS_TEXT_SIZE] = {};
    TChar line[SCAN_STATS_LINE_SIZE];
    if (stats->counts[SCAN_STAT_SCANNED] > 0 || alwaysShowScanned)
        qxTChar_snprintf(text, SCAN_STATS_TEXT_SIZE - 1, TEXT("Total number of elements scanned = %d"),
                         stats->counts[SCAN_STAT_SCANNED]);
    for (const auto& l : lines)
        if (stats->counts[l.index] > 0)
        {
            // Each line brings its own leading line break, written in front of the formatted text;
            // the size passed on is reduced to match.
            line[0] = TEXT('\n');
            qxTChar_snprintf(line + 1, SCAN_STATS_LINE_SIZE - 2, l.format, stats->counts[l.index]);
            // The bound is the room left less one for the terminator, so a summary that grows too
            // long is cut rather than overrun.
            qxTChar_strncat(text, line, SCAN_STATS_TEXT_SIZE - 1 - qxTChar_strlen(text));
        }
    if (!text[0])
        qxTChar_strcpy(text, TEXT("ERROR: Nothing was processed."));
    errorMsg_logMessage(text, -119, 1, true);
    return QX_SUCCESS;
}

/* ---- the elements matching one feature -------------------------------------------------- */

/* A Cell feature's plain cell name as the host's cell-name test. */
static void setCellNameTest(ScanCriteria* criteria, const QXLIB_SYMBOLOGYDIALOG& settings)
{
    // The host test is set just for a Cell feature with its name check on and a plain, non-empty
    // name. A wildcard pattern is not given to the host, and the search by feature has to sort
    // those elements out.
    const char* name = settings.required.cCellNameA;
    if (settings.iType != QXFEATURE_TYPE_Cell || !settings.checks.iCellName || !name[0] ||
        qxStringMatch_isRegExA(name, gSettings.config.iWildcardType))
        return;
    std::wstring wide = conformFind_wideOfField(name, sizeof settings.required.cCellNameA);
    if (wide.size() > SCAN_CELLNAME_CHARS)
        wide.resize(SCAN_CELLNAME_CHARS);
    mdlScanCriteria_setCellNameTest(criteria, wide.c_str());
}

/* Whether the found element also matches a feature of the other list. */
static bool matchesOther(QXLIB_SYMBOLOGYFEATURE* others, const QXLIB_ELEMENTSYMBOLOGY* sym,
                         const ConformGetNextErrorS& ctx, DgnModelRefP model)
{
    return comSymb_findMatchingFeatureAtScale(others, sym, ctx.allowRanges, ctx.errorTolerance, ctx.errorScale,
                                              model) != nullptr;
}

int scan_processMatchingFeatures(QXLIB_SYMBOLOGYFEATURE* feature, DgnModelRefP model, void*, bool useFence,
                                 bool useRefClip, bool, bool allowRanges, int selectionFilter, int selectionInvert,
                                 void*, ScanFeatureFunc callback, QXLIB_SYMBOLOGYFEATURE* otherFeatures,
                                 bool excludeOtherMatches, ...)
{
    if (!feature)
        return QX_ERROR;
    mdlSystem_pumpMessages();
    // Zeroed heap memory that the search context points to. It has to live until the iterator is
    // destroyed, and each return after this point frees it.
    QXLIB_ELEMENTSYMBOLOGY* sym =
        static_cast<QXLIB_ELEMENTSYMBOLOGY*>(dlmSystem_mdlCalloc(1, sizeof(QXLIB_ELEMENTSYMBOLOGY)));
    if (!sym)
        return QX_ERROR;
    // The context gets the addresses of both variables, so they must stay in place for the whole
    // loop; foundPos is then the position read from for each match.
    UInt32 resume = 0, foundPos = 0;
    ConformGetNextErrorS ctx{};
    conformFind_setActiveSearchParams(&ctx, model, feature, sym, &resume, 0, &foundPos, 0, 0, allowRanges, useFence,
                                      useRefClip, false, selectionFilter != 0, selectionInvert != 0, false,
                                      comSymb_getGlobalErrorUors(), tools_getErrorScale(model));
    /* a level taken as a range is left to the match */
    std::wstring levels = feature->dialog.checks.iLevelRange ? std::wstring() : conformFind_levelFilter(feature, false);
    std::wstring ignored = scan_ignoredLevelNames();
    ScanCriteria* iterator =
        qxScan_createScanElmDSPIterator(model, nullptr, levels.c_str(), ignored.c_str(), nullptr, 0, nullptr,
                                        wildcardLevel(), false, conformFind_scanCallbackFunc, &ctx);
    if (!iterator)
    {
        dlmSystem_mdlFree(sym);
        return QX_ERROR;
    }
    // This replaces the type test, so cell headers are added after it; in the other order type 2
    // could be lost again.
    scan_setElementsByFeature(iterator, model, feature);
    qxScan_addElementTypeToScan(iterator, model, CELL_HEADER_ELM);
    setCellNameTest(iterator, feature->dialog);

    va_list args;
    va_start(args, excludeOtherMatches);
    int result = 0;
    // The search begins at the first graphic element, as known once the context has been set up.
    resume = ctx.firstGraphicPos;
    while (!result && conformFind_elmByFeature(iterator, &resume, model) == BUFF_FULL)
    {
        // The context carries the id of the match. It is set back to 0 before the next step, so an
        // old id cannot be taken for a new match, and 0 ends the loop.
        UInt64 id = ctx.unmatchedElementId;
        if (!id)
            break;
        ctx.unmatchedElementId = 0;
        // sym still describes the current match at this point, which is why the other list is
        // checked before the next search step.
        if ((otherFeatures && excludeOtherMatches && matchesOther(otherFeatures, sym, ctx, model)) || !callback)
            continue;
        MSElementDescr* element = nullptr;
        // A match that cannot be read, or whose id is not found in the descriptor, is passed over
        // and the search goes on with result still 0.
        if (!mdlElmdscr_read(&element, foundPos, model, 0, nullptr))
            continue;
        MSElementDescr* component = qxElm_findByIDInElmDescr(element, id);
        if (component)
        {
            va_list each;
            va_copy(each, args);
            result = callback(feature, component, id, model, 0, each);
            va_end(each);
        }
        // The component was looked up within element and gets no free of its own, so the callback
        // must not keep the pointer after it returns.
        mdlElmdscr_freeAll(&element);
    }
    va_end(args);
    // The iterator was given the address of ctx, so it is destroyed while ctx and sym still exist.
    qxScan_destroyScanItem(&iterator);
    ctx.fenceClip = nullptr;
    dlmSystem_mdlFree(sym);
    return result;
}
