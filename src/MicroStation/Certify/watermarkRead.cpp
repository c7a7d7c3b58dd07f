/*
 * Decides whether a cell carries watermark or marker records, whether an element takes part in a
 * watermark's checksums, and which watermarks a model holds. The record tests and both collectors
 * depend on the linkage readers of watermarkUserData, and the certifiable test calls the record
 * tests for cells that the configured names have not already ruled out. One collector hands the
 * caller an allocated array, while the other scans the active model and refills a fixed table.
 * When that table is the shared watermark_active, the combined option flags are recomputed after
 * the refill, so they depend on the table and its count being up to date.
 */
#include "watermarkRead.h"
#include <cwchar>
#include <memory>
#include "comSymbMatchScore.h"
#include "mdlElement.h"
#include "mdlHeap.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlView.h"
#include "mainUtility.h"
#include "qxConfig.h"
#include "mdlElmdscr.h"
#include "mdlTag.h"
#include "qxElm.h"
#include "qxStringAsList.h"
#include "qxStringMatch.h"
#include "qxTChar.h"
#include "mdlScan.h"
#include "marker.h"
#include "watermark.h"
#include "watermarkUserData.h"

// Either kind of record is enough. The hash status is received but not consulted, so a cell whose
// hash does not match still counts as long as its linkages read.
bool watermarkRead_isMarkerOrWatermark(unsigned filePosition, DgnModelRefP model)
{
    /* without records every present sub-type counts as read: no digest or hash work */
    int markerStatus = QX_ERROR, hashStatus = QX_SUCCESS;
    // markerStatus starts as QX_ERROR, so a reader that returns without setting it reports no
    // marker.
    int infoStatus = watermarkUserData_readLinkages(filePosition, nullptr, nullptr, &markerStatus, model, &hashStatus);
    return infoStatus == QX_SUCCESS || markerStatus == QX_SUCCESS;
}

bool watermarkRead_isMarkerOrWatermarkElement(const MSElement* element, unsigned filePosition, DgnModelRefP model)
{
    // The same starting values as in the test by file position, so both forms answer alike for an
    // element that matches its stored record.
    int markerStatus = QX_ERROR, hashStatus = QX_SUCCESS;
    int infoStatus = watermarkUserData_readElementLinkages(element, filePosition, nullptr, nullptr, &markerStatus,
                                                           model, &hashStatus);
    return infoStatus == QX_SUCCESS || markerStatus == QX_SUCCESS;
}

/* Calls visit with the file position of each cell of the model, in file order, until it
   returns false. */
template <class Visit> static void forEachCell(DgnModelRefP model, Visit visit)
{
    // The criteria object belongs to this function. The loop leaves by break, so a visit that
    // stops early still reaches the free at the end.
    ScanCriteriaP criteria = mdlScanCriteria_create();
    if (!criteria)
        return;
    if (mdlScanCriteria_setModel(criteria, model) == SUCCESS)
    {
        mdlScanCriteria_addSingleElementTypeTest(criteria, CELL_HEADER_ELM);
        mdlScanCriteria_setReturnType(criteria, MSSCANCRIT_RETURN_FILEPOS, 1, false);
        for (;;)
        {
            // pos has room for one position, so BUFF_FULL is the normal sign that more cells
            // remain and the scan must be called again.
            UInt32 pos = 0, at = 0;
            int got = 1;
            int st = mdlScanCriteria_scan(criteria, &pos, &got, &at);
            // The position is handed on before the status is tested. A cell delivered by the call
            // that also ends the scan would otherwise be lost.
            if (got > 0 && !visit(pos))
                break;
            if (st != BUFF_FULL)
                break;
        }
    }
    mdlScanCriteria_free(criteria);
}

// The caller owns the array whenever *records is not null, even if the result is QX_ERROR. With
// two records of which only the second is invalid, the call returns QX_ERROR with a count of 2,
// and the array still has to be released.
int watermarkRead_array(WATERMARK_INFO** records, int* count, DgnModelRefP model, int /*searchFlag*/)
{
    if (!records || !count)
        return QX_ERROR;
    *records = nullptr;
    *count = 0;
    // The full capacity is allocated up front and zeroed, so the slots behind the last record stay
    // empty and only the first *count may be used.
    WATERMARK_INFO* found =
        static_cast<WATERMARK_INFO*>(dlmSystem_mdlCalloc(WATERMARK_ARRAY_MAX, sizeof(WATERMARK_INFO)));
    if (!found)
        return QX_ERROR;
    /* a reference is reached through the active model's walk and left at its end */
    const bool reference = !mdlModelRef_isActiveModel(model);
    int n = 0;
    UInt32 after = 0;
    while (n < WATERMARK_ARRAY_MAX)
    {
        UInt32 pos = 0;
        DgnModelRefP in = nullptr;
        if (marker_findAnyWatermark(after, model, reference, &pos, &in, nullptr, reference) != QX_SUCCESS ||
            !mdlModelRef_areSame(in, model))
            break;
        // The search moves on before the read is tried. A hit that does not read is therefore
        // passed over and cannot be found again without end.
        after = pos;
        int markerStatus = QX_ERROR, hashStatus = QX_SUCCESS;
        // n grows only on success. A failed read releases what it left in the slot, and the next
        // hit is read into the same slot, so the array has no gaps.
        if (watermarkUserData_readLinkages(pos, &found[n], nullptr, &markerStatus, model, &hashStatus) == QX_SUCCESS)
            ++n;
        else
            watermarkUserData_free(&found[n]);
    }
    if (n == 0)
    {
        dlmSystem_mdlFree(found);
        return QX_ERROR;
    }
    *records = found;
    *count = n;
    return watermarkInfo_isSetValid(&found[n - 1]) ? QX_SUCCESS : QX_ERROR;
}

void watermarkRead_freeArray(WATERMARK_INFO* records, int count)
{
    if (!records)
        return;
    // Each record's own memory has to go before the array that holds the pointers to it.
    for (int i = 0; i < count; ++i)
        watermarkUserData_free(&records[i]);
    dlmSystem_mdlFree(records);
}

// A rebuild resets the count but does not clear the slots, so entries from watermark_numActive
// onwards may be left from an earlier rebuild and must not be read.
WATERMARK_ACTIVE          watermark_active[WATERMARK_ARRAY_MAX];
int                       watermark_numActive;
WATERMARK_ACTIVE_SETTINGS watermark_activeSettings;

// Starts from all false and ORs in each counted watermark. Option word 0x13 has bits 0, 1 and 4
// and sets references and transient; 0x16 lacks bit 0 and adds nothing, although bits 1, 2 and 4
// are set.
void watermarkRead_getActiveWMSettings()
{
    watermark_activeSettings = {};
    for (int i = 0; i < watermark_numActive && i < WATERMARK_ARRAY_MAX; i++)
    {
        UInt16 options = watermark_active[i].info.optionWord;
        // A rejected watermark keeps its slot with position 0, so its options must no longer
        // count.
        if (!watermark_active[i].filePos || !(options & 0x1))
            continue;
        watermark_activeSettings.references |= (options & 0x2) != 0;
        watermark_activeSettings.designSettings |= (options & 0x4) != 0;
        watermark_activeSettings.transient |= (options & 0x10) != 0;
    }
}

#define WATERMARK_NAME_CHARS 512
#define REFERENCE_LEVEL      9   /* type 5 on this level: a reference attachment */

// A null or empty range matches no level. The range is cut at 511 characters, and the terminator
// is set by hand in case the conversion fills the buffer.
static bool onLevelIn(const TChar* range, const wchar_t* levelName, DgnModelRefP model)
{
    if (!range || !range[0])
        return false;
    wchar_t wide[WATERMARK_NAME_CHARS];
    qxTChar_towcs(wide, range, WATERMARK_NAME_CHARS - 1);
    wide[WATERMARK_NAME_CHARS - 1] = 0;
    return comSymb_matchLevelInRangeString(wide, levelName, model);
}

/* the cell's name equals the configured one after expansion, in any case */
static bool isNamed(const TChar* name, const TChar* configured)
{
    // Without this test an unset configuration would compare equal to a cell that has no name.
    if (!configured || !configured[0])
        return false;
    TChar expanded[WATERMARK_NAME_CHARS];
    /* a plain ASCII name without a macro is its own expansion: the configuration is not
       looked up again for every cell of a run */
    bool plain = !qxConfig_stringHasMacro(configured);
    // The cast turns a negative character into a large number, so where TChar is signed,
    // characters above 0x7f also fail the test and go through the expansion.
    for (const TChar* c = configured; plain && *c; ++c)
        plain = static_cast<unsigned>(*c) < 0x80;
    if (plain)
    {
        /* copied to its end only: a padded copy wrote the whole buffer for every cell */
        size_t n = 0;
        for (; n < WATERMARK_NAME_CHARS - 1 && configured[n]; ++n)
            expanded[n] = configured[n];
        expanded[n] = 0;
    }
    else
        qxConfig_expandN(expanded, configured, WATERMARK_NAME_CHARS);
    return qxStringMatch_cmpNoCase(name, expanded) == 0;
}

bool watermarkRead_isConfiguredCellName(const TChar* name, const TChar* configured)
{
    return name && isNamed(name, configured);
}

/* a cell name in a ',' or ';' separated list, members quoted with '"', any case */
static bool inCellList(const wchar_t* cellName, const TChar* list)
{
    if (!list || !list[0] || !cellName[0])
        return false;
    TChar name[WATERMARK_NAME_CHARS];
    qxTChar_fromwcs(name, cellName, WATERMARK_NAME_CHARS - 1);
    name[WATERMARK_NAME_CHARS - 1] = 0;
    return qxStringAsList_isMemberExt(list, name, TEXT(",;"), TEXT(" "), TEXT("\""), true);
}

/* The element a tag is attached to (null when none is found): the caller frees it. */
static MSElementDescr* tagTarget(const MSElement* tag, DgnModelRefP model)
{
    // A target id left at 0 is treated like a failed extraction: the tag has no target, and the
    // caller judges it by its own level.
    ElementId target = 0;
    if (mdlTag_extract(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &target, tag, model) !=
            SUCCESS ||
        !target)
        return nullptr;
    ElementRefP ref = dgnModel_findElemByID(mdlModelRef_getDgnModel(model), target);
    MSElementDescr* dscr = nullptr;
    if (!ref || mdlElmdscr_read(&dscr, elementRef_getFilePos(ref), model, 0, nullptr) == 0)
        return nullptr;
    return dscr;
}

/* stored: the element is the record at filePos, so a cell's records are read from it */
static bool elmIsCertifiable(const MSElement* element, UInt32 filePos, DgnModelRefP model, bool designSettings,
                             bool references, bool rasterFrames, bool rasterAttachments, const TChar* watermarkCell,
                             const TChar* markerCell, const TChar* exclusionCells, const TChar* excludedLevels,
                             const TChar* ignoredLevels, bool stored)
{
    if (!element)
        return false;
    // level stays the element's own and decides types 5 and 96 below, while nameLevel is used only
    // for the level lists. For a tag on level 12 whose target's lowest level is 3, the lists are
    // asked about level 3.
    LevelId level = 0;
    mdlElement_getProperties(&level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, element);
    /* a tag stands on the lowest level of its target, and with a cell of the exclusion list */
    LevelId nameLevel = level;
    if (element->ehdr.type == ATTRIBUTE_ELM)
    {
        MSElementDescr* target = tagTarget(element, model);
        if (target)
        {
            int lowest = qxElm_getLowestLevel(target, model);
            // A negative result means no level was found, and the tag's own level stands.
            if (lowest >= 0)
                nameLevel = LevelId(lowest);
            wchar_t name[WATERMARK_NAME_CHARS] = L"";
            bool excludedCell = target->el.ehdr.type == CELL_HEADER_ELM &&
                                mdlCell_extractName(name, WATERMARK_NAME_CHARS, &target->el) == SUCCESS &&
                                inCellList(name, exclusionCells);
            // The name has already been compared, so the descriptor can be freed here, ahead of
            // the early return that would otherwise leak it.
            mdlElmdscr_freeAll(&target);
            if (excludedCell)
                return false;
        }
    }
    /* the level's name only where a level list asks for it */
    if ((excludedLevels && excludedLevels[0]) || (ignoredLevels && ignoredLevels[0]))
    {
        wchar_t levelName[WATERMARK_NAME_CHARS];
        // Emptied first, so a failed lookup compares an empty name and not stack contents.
        levelName[0] = 0;
        mdlLevel_getName(levelName, WATERMARK_NAME_CHARS, model, nameLevel);
        if (onLevelIn(excludedLevels, levelName, model) || onLevelIn(ignoredLevels, levelName, model))
            return false;
    }

    int type = element->ehdr.type;
    switch (type)
    {
    case CELL_HEADER_ELM:
    {
        wchar_t name[WATERMARK_NAME_CHARS];
        name[0] = 0;
        mdlCell_extractName(name, WATERMARK_NAME_CHARS, element);
        TChar named[WATERMARK_NAME_CHARS];
        qxTChar_fromwcs(named, name, WATERMARK_NAME_CHARS - 1);
        named[WATERMARK_NAME_CHARS - 1] = 0;
        // The names are compared first, so the linkages are read only for cells that are neither
        // configured cell. A watermark placed under another name is still caught by its records.
        if (isNamed(named, watermarkCell) || isNamed(named, markerCell))
            return false;
        // Reading in place is right only when the element in hand is the record at filePos;
        // otherwise the records are fetched from the file.
        return stored ? !watermarkRead_isMarkerOrWatermarkElement(element, filePos, model)
                      : !watermarkRead_isMarkerOrWatermark(filePos, model);
    }
    case GROUP_DATA_ELM:
        // With references off and designSettings on, a type 5 element on level 9 stays out, while
        // one on level 10 takes part.
        return level == REFERENCE_LEVEL ? references : designSettings;
    case 100:
        return references;
    case 10:
        return designSettings;
    case SHAREDCELL_DEF_ELM:
    case SHARED_CELL_ELM:
        return true;
    case 87: case 88: case 90: case 91:
        return rasterAttachments;
    case 92: case 93: case 94:
        return rasterFrames;
    case 96:
        return designSettings && level != 2 && level != 5 && level != 6;
    case 8: case 9: case 38: case 39: case 44: case 66: case 95: case 97: case 98: case 99: case 101: case 102:
    case 103: case 105: case 106: case 107: case 108: case 110: case 111:
        return false;
    // A type not listed above takes part, so a type that must stay out of the checksums needs its
    // own case.
    default:
        return true;
    }
}

bool watermarkRead_elmIsCertifiable(const MSElement* element, UInt32 filePos, DgnModelRefP model, bool designSettings,
                                    bool references, bool rasterFrames, bool rasterAttachments,
                                    const TChar* watermarkCell, const TChar* markerCell,
                                    const TChar* exclusionCells, const TChar* excludedLevels,
                                    const TChar* ignoredLevels)
{
    return elmIsCertifiable(element, filePos, model, designSettings, references, rasterFrames, rasterAttachments,
                            watermarkCell, markerCell, exclusionCells, excludedLevels, ignoredLevels, false);
}

bool watermarkRead_storedElmIsCertifiable(const MSElement* element, UInt32 filePos, DgnModelRefP model,
                                          bool designSettings, bool references, bool rasterFrames,
                                          bool rasterAttachments, const TChar* watermarkCell, const TChar* markerCell,
                                          const TChar* exclusionCells, const TChar* excludedLevels,
                                          const TChar* ignoredLevels)
{
    return elmIsCertifiable(element, filePos, model, designSettings, references, rasterFrames, rasterAttachments,
                            watermarkCell, markerCell, exclusionCells, excludedLevels, ignoredLevels, true);
}

#define WATERMARK_STATE_CROSSED 2

// Both texts print WATERMARK_ARRAY_MAX, so they follow a change of the limit.
static void warnTooMany()
{
    wchar_t brief[128], detail[512];
    std::swprintf(brief, 128, L"Warning: More than %d watermarks in the current model.", WATERMARK_ARRAY_MAX);
    std::swprintf(detail, 512,
                  L"Quillmarsh instant watermark invalidation only supports %d watermarks per model, as more than "
                  L"this can seriously impair performance. Watermarks in excess of this limit are not guaranteed to "
                  L"be valid after changes are made to the model. To fully verify all watermarks, run a Watermark "
                  L"Report in the Quillmarsh Batch Processor.",
                  WATERMARK_ARRAY_MAX);
    mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Warning, brief, detail, OUTPUTMESSAGE_ALERT_None);
}

int watermarkRead_findValidWatermarks(WATERMARK_ACTIVE* table, int* count, bool refreshTransient, int /*searchFlag*/)
{
    if (!table || !count)
        return QX_ERROR;
    // Happens before the scan, so the transient watermarks are gone even when no valid one is
    // found.
    if (refreshTransient)
        watermark_destroyTransientElmDescr(&watermark_transient);
    *count = 0;
    DgnModelRefP model = mdlModelRef_getActive();
    // One record serves all cells in turn, and it is freed after each read, failed ones included.
    auto info = std::make_unique<WATERMARK_INFO>();
    bool recrossed = false;
    forEachCell(model, [&](UInt32 pos) {
        int markerStatus = QX_ERROR, hashStatus = QX_SUCCESS;
        int status = watermarkUserData_readLinkages(pos, info.get(), nullptr, &markerStatus, model, &hashStatus);
        // Released before the copy into the table, so no slot owns a digest. The validity test and
        // the copy below still use the record's fields, so the release must leave those in place.
        watermarkUserData_free(info.get());
        if (status != QX_SUCCESS)
            return true;
        // An invalid watermark whose hash still holds has its cross intact and is only skipped;
        // rewriting it would gain nothing.
        if (!watermarkInfo_isSetValid(info.get()))
        {
            /* an invalidated watermark whose cross was edited away is crossed again */
            if (hashStatus != QX_SUCCESS)
                recrossed |= watermark_rejectWaterMark(&pos, nullptr, 0, nullptr, WATERMARK_STATE_CROSSED) == 0;
            return true;
        }
        // *count is both the next free slot and the number filled, so skipped cells leave no gaps.
        // The scan stops once it reaches 8, so the last index written is 7.
        WATERMARK_ACTIVE& slot = table[(*count)++];
        slot.info = *info;
        slot.filePos = pos;
        if (*count < WATERMARK_ARRAY_MAX)
            return true;
        warnTooMany();
        return false;
    });
    // The views are redrawn once after the scan, however many watermarks were crossed again.
    if (recrossed)
        watermark_updateAllViews();
    // The settings are computed over watermark_numActive, so a caller that passes watermark_active
    // must pass the address of that count with it.
    if (table == watermark_active)
        watermarkRead_getActiveWMSettings();
    return *count > 0 ? QX_SUCCESS : QX_ERROR;
}

int watermarkRead_findValidWatermarks()
{
    return watermarkRead_findValidWatermarks(watermark_active, &watermark_numActive, true, 0);
}
