/*
 * Certifies one design file by checksumming its master model and references, then placing,
 * rejecting or judging watermarks. certify_processFile opens the drawing, gathers the settings
 * into a CERTIFY_RUN and walks the models with certify_checksumModelFunc, which gives each counted
 * model a slot and runs scanElement over its elements. The scan collects watermarks, markers,
 * counts and checksums; placeAll, failWithErrors and verifyAll turn these into status rows held in
 * FileRun. The walk has to end before a record is built or judged, and the rows are written only
 * after the drawing is saved and the previous one reopened.
 */
#include "certify.h"
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include "winCrt.h"
#include "batchArgs.h"
#include "comLog.h"
#include "errorMsg.h"
#include "ftm.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "marker.h"
#include "mdlCell.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlInput.h"
#include "mdlModelRef.h"
#include "mdlScan.h"
#include "mdlSystem.h"
#include "qxCell.h"
#include "qxConfig.h"
#include "qxDgnFile.h"
#include "qxElm.h"
#include "qxFile.h"
#include "qxList.h"
#include "qxMathElmDscrChecksum.h"
#include "qxMisc.h"
#include "qxStringAsList.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include "reportLog.h"
#include "reportRun.h"
#include "watermark.h"
#include "watermarkRead.h"

// A flag and not a count: where two blocks overlap, the first unblock lifts both. Keep blocked
// stretches from nesting.
static bool s_watermarksBlocked;

void certify_blockWatermarks()
{
    s_watermarksBlocked = true;
}

void certify_unblockWatermarks()
{
    s_watermarksBlocked = false;
}

bool certify_isWatermarkBlocked()
{
    return s_watermarksBlocked;
}

namespace certifyengine {

// Includes the closing zero, so conversions into a buffer of this size are given one place less.
constexpr int kNameChars = 512;
// The longest text format can return, closing zero included; long lists of cells in a message
// share this room.
constexpr int kTextChars = 4096;
constexpr UInt32 kDefaultClearId = 22224;
// States kept in a watermark record. failWithErrors rejects with kStateErrors and judge asks for
// kStateModified; judge compares the whole value and does not test bits, so the states are not to
// be combined.
constexpr int kStateValid = 1, kStateModified = 2, kStateErrors = 4;
constexpr int kReferenceWalk = 5;          /* the model, then every reference */
constexpr int kGeoreferenced = 31;         /* attachment method of a reprojected reference */
constexpr int kHiddenModelFlag = 1;

// Null gives an empty string. The wide text is given as many places as the source has units plus a
// zero, then cut back to what the conversion wrote, because several units may make up one wide
// character.
std::wstring wideOfT(const TChar* text)
{
    if (!text)
        return {};
    size_t n = 0;
    while (text[n])
        ++n;
    std::wstring out(n + 1, L'\0');
    qxTChar_towcs(out.data(), text, n + 1);
    out.resize(std::wcslen(out.c_str()));
    return out;
}

// Four places for each wide character leave room for multi-byte text: three characters get 13
// places. The vector is zero-filled and the conversion is told of one place less, so the result
// stays ended, and an empty text gives a vector of one zero.
std::vector<TChar> tOfWide(const std::wstring& text)
{
    std::vector<TChar> out(text.size() * 4 + 1, 0);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out;
}

// Each byte goes through unsigned char before it is widened; a plain char above 127 could
// otherwise turn negative and become another character. Null is taken as an empty text.
std::wstring wideOfA(const char* text)
{
    std::vector<TChar> t(std::strlen(text ? text : "") + 1, 0);
    for (size_t i = 0; text && text[i]; ++i)
        t[i] = TChar(static_cast<unsigned char>(text[i]));
    return wideOfT(t.data());
}

// A text that does not fit makes vswprintf return a negative count. The last place is then set to
// zero so that the string built from the buffer has an end; the caller gets no sign that anything
// was cut.
std::wstring format(const wchar_t* f, ...)
{
    wchar_t buffer[kTextChars];
    va_list args;
    va_start(args, f);
    int n = std::vswprintf(buffer, kTextChars, f, args);
    va_end(args);
    if (n < 0)
        buffer[kTextChars - 1] = 0;
    return buffer;
}

void logLine(const std::wstring& text)
{
    // The text is handed over as an argument of "%s" and not as the format itself, since drawing
    // and cell names may hold percent signs.
    comLog_message(true, 0, TEXT("%s"), tOfWide(text).data());
}

// Expands configuration variables in a name from the user profile. Null and empty both give an
// empty string, which sameName and matchesPattern then take as matching nothing.
std::wstring expandName(const char* configured)
{
    if (!configured || !configured[0])
        return {};
    char expanded[kNameChars] = "";
    qxConfig_expandNA(expanded, configured, kNameChars);
    return wideOfA(expanded);
}

// Two empty names are not the same name: an unset watermark cell must not match a cell whose name
// came out empty. Case is ignored.
bool sameName(const std::wstring& a, const std::wstring& b)
{
    return !a.empty() && a.size() == b.size() && _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// An empty pattern or name gives false without asking the matcher, so a run with no marker cell
// configured has no matching markers.
bool matchesPattern(const std::wstring& name, const std::wstring& pattern)
{
    if (pattern.empty() || name.empty())
        return false;
    bool matched = false;
    qxStringMatch_withWildcards(&matched, tOfWide(pattern).data(), tOfWide(name).data(),
                                gSettings.config.iWildcardType, false);
    return matched;
}

/* a cell name in a ',' or ';' separated list, members quoted with '"', any case */
bool inList(const TChar* name, const std::vector<TChar>& list)
{
    // An empty list converts to a single zero, so the size and first-character tests turn it away
    // before the list parser is called.
    return list.size() > 1 && list[0] && name[0] &&
           qxStringAsList_isMemberExt(list.data(), name, TEXT(",;"), TEXT(" "), TEXT("\""), true);
}

/* The members of a ',' or ';' separated list, quotes taken off. */
std::vector<std::wstring> listMembers(const std::wstring& list)
{
    // A quote only switches the quoted state and is dropped, so separators between quotes stay in
    // the member. Outer blanks are trimmed and empty members left out: the text A; "B,C" ,,D gives
    // A, then B,C, then D. The last member has no separator after it, hence the flush after the
    // loop.
    std::vector<std::wstring> out;
    std::wstring member;
    bool quoted = false;
    auto flush = [&] {
        size_t b = member.find_first_not_of(L' '), e = member.find_last_not_of(L' ');
        if (b != std::wstring::npos)
            out.push_back(member.substr(b, e - b + 1));
        member.clear();
    };
    for (wchar_t c : list)
    {
        if (c == L'"')
            quoted = !quoted;
        else if (!quoted && (c == L',' || c == L';'))
            flush();
        else
            member += c;
    }
    flush();
    return out;
}

// Each member is tried as a wildcard pattern and then as a plain name, so that a member holding
// wildcard characters still equals itself. The arguments are not interchangeable: only the list
// side is read as a pattern.
bool listHas(const std::vector<std::wstring>& list, const std::wstring& name)
{
    for (const auto& m : list)
        if (matchesPattern(name, m) || sameName(name, m))
            return true;
    return false;
}

/* ---- the per-model scan ---- */

struct ModelScan
{
    // Borrowed: the run belongs to certify_processFile, and the slot is an entry of the run's own
    // array. The scan writes its results straight into both.
    CERTIFY_RUN*          run;
    CERTIFY_SLOT*         slot;
    DgnModelRefP          model;
    // active marks the master model and not a reference. With checksummed false, the scan only
    // looks for watermark and marker cells and leaves the counts and sums alone.
    bool                  active, checksummed;
    QXLIB_CHECKSUMOPTIONS options;
    FILE*                 hashLog;
    // Converted once for the model from the run's wide strings, as scanElement needs them in this
    // form for cell after cell. They must not change during the scan, because the answers kept in
    // listed depend on them.
    std::vector<TChar>    stored, current, combined, watermarkCell, markerCell, excludedLevels, ignoredLevels;
    std::wstring          displayName;
    std::unique_ptr<WATERMARK_INFO> info;   /* one record buffer for the model's cells */
    TChar                 cellName[kNameChars];
    /* a cell name's answers from the marker pattern, the configured cell names and the three
       exclusion lists, which stay as they are for the scan: matching and parsing them again
       for every cell cost more than the cell's checksum */
    struct NameHash
    {
        using is_transparent = void;
        // Together with equal_to<>, this lets the map be searched by a string_view of cellName, so
        // a string is built only when a new name is added.
        size_t operator()(std::basic_string_view<TChar> v) const { return std::hash<std::basic_string_view<TChar>>{}(v); }
    };
    struct Listed
    {
        bool named;                       /* matches the marker pattern */
        bool watermarkName, markerName;   /* is the configured watermark or marker cell */
        bool listsRead, stored, current;  /* the exclusion lists, read when first asked */
    };
    std::unordered_map<std::basic_string<TChar>, Listed, NameHash, std::equal_to<>> listed;
};

/* The element into the asked checksums: its simple elements in file order, complex
   components included; a complex header (a cell's too) adds nothing itself. */
void addChecksums(ModelScan& s, MSElementDescr* d, bool intoA, bool intoB)
{
    /* the sums take the same bytes, so each element is prepared once for all of them;
       the hash log shows B alone */
    UInt32* sums[4];
    // checksumA leaves out the cells of the current list, checksumB those of the stored list; C
    // and D follow the same split and are summed only for runs that set withCD. A placed record
    // takes its sums from A, and a later check compares them with B.
    int n = 0;
    if (intoA && s.run->withA)
        sums[n++] = &s.slot->checksumA;
    // With a hash log open, B is left out of the shared call and summed on its own below, as the
    // log is to list the elements of that one checksum.
    if (intoB && !s.hashLog)
        sums[n++] = &s.slot->checksumB;
    /* the stand-in reads references without an attachment transform: in master
       coordinates they are the same bytes */
    if (s.run->withCD && intoA)
        sums[n++] = &s.slot->checksumC;
    if (s.run->withCD && intoB)
        sums[n++] = &s.slot->checksumD;
    if (n)
        qxMath_addCheckSumsForElmDescr(d, s.model, true, sums, n, &s.options, QXMATH_CHECKSUM_CRC32);
    if (intoB && s.hashLog)
        qxMath_addCheckSumForElmDescr(d, s.model, true, &s.slot->checksumB, &s.options, QXMATH_CHECKSUM_CRC32,
                                      s.hashLog);
}

// Counts direct components only: a complex component counts as one, whatever it holds itself.
int componentCount(const MSElementDescr* dscr)
{
    int n = 0;
    for (const MSElementDescr* c = dscr->h.firstElem; c; c = c->h.next)
        ++n;
    return n;
}

// Positions past CERTIFY_MAX_EXCLUDED are dropped, while the slot's own counters go on. The list
// may therefore be shorter than the count reported beside it.
void keepPosition(UInt32* list, int* count, UInt32 pos)
{
    if (*count < CERTIFY_MAX_EXCLUDED)
        list[(*count)++] = pos;
}

// Called for each element of a model. A cell is first sorted into watermark, marker or plain cell;
// most watermarks and markers leave early, being kept in the run's lists without entering the
// sums. What remains is tested for the exclusion lists, then for whether it takes part at all, and
// only then counted and added to the checksums. A return of 1 is kept for the user's abort.
int scanElement(MSElementDescr* dscr, void* userData, ScanCriteriaP)
{
    ModelScan& s = *static_cast<ModelScan*>(userData);
    CERTIFY_RUN& run = *s.run;
    mdlSystem_pumpMessages();
    if (qxMisc_handleUserAbort(TEXT("Abort WaterMark validation ?"), true))
    {
        run.aborted = true;
        return 1;
    }
    const MSElement& el = dscr->el;
    // The position identifies the cell later on, when placeOne or deleteCell reads it again; an
    // element without a reference gets 0.
    const UInt32 pos = dscr->h.elementRef ? elementRef_getFilePos(dscr->h.elementRef) : 0;
    bool matchStored = false, matchCurrent = false, marker = false;
    const TChar* markerName = s.markerCell.data();
    auto known = s.listed.end();
    if (el.ehdr.type == CELL_HEADER_ELM)
    {
        wchar_t name[kNameChars];
        name[0] = 0;
        mdlCell_extractName(name, kNameChars, &el);
        WATERMARK_INFO* info = s.info.get();
        WATERMARK_MARKER_INFO record{};
        int markerStatus = QX_ERROR, hashStatus = QX_SUCCESS;
        // One call reads both kinds of record: the return value tells of a watermark, and
        // markerStatus tells on its own whether the cell carries marker linkages.
        const bool isWatermark = watermarkUserData_readElementLinkages(&el, pos, info, &record, &markerStatus,
                                                                       s.model, &hashStatus) == QX_SUCCESS;
        DPoint3d origin{};
        mdlCell_extract(&origin, nullptr, nullptr, nullptr, nullptr, 0, &el);
        qxTChar_fromwcs(s.cellName, name, kNameChars - 1);
        s.cellName[kNameChars - 1] = 0;
        auto takeWatermark = [&] {
            /* a failed self-hash has set the record's tampered flag already */
            watermarkInfo_setAsRead(info, nullptr, s.cellName, pos, s.model, &origin, &origin);
            run.watermarks.push_back(*info);
            // The run's copy holds the digest pointer from here on and certify_freeRun releases
            // it. Without this line, the next use of the shared buffer and the run would both free
            // the same digest.
            info->digest = nullptr;   /* the list owns it now */
        };
        auto takeMarker = [&] {
            watermarkInfo_markerSetAsRead(&record, s.cellName, pos, s.model, &origin, &origin);
            run.markers.push_back(record);
        };
        known = s.listed.find(std::basic_string_view<TChar>(s.cellName));
        // The name answers are worked out once and kept. The exclusion lists are not read yet,
        // because watermark and marker cells do not ask for them.
        if (known == s.listed.end())
        {
            ModelScan::Listed answers{};
            if (s.markerCell[0])
                qxStringMatch_withWildcards(&answers.named, s.markerCell.data(), s.cellName,
                                            gSettings.config.iWildcardType, false);
            answers.watermarkName = watermarkRead_isConfiguredCellName(s.cellName, s.watermarkCell.data());
            answers.markerName = watermarkRead_isConfiguredCellName(s.cellName, s.markerCell.data());
            known = s.listed.emplace(s.cellName, answers).first;
        }
        const bool named = known->second.named;
        // The configured watermark cell of the master model is settled before the marker pattern
        // is looked at, so a wide pattern that also covers its name makes no difference.
        if (s.active && isWatermark && sameName(name, run.watermarkCell))
        {
            takeWatermark();
            return 0;
        }
        // The marker pattern may also cover cells that carry a watermark record. Those are kept as
        // watermarks, in references too, unlike the branch for other names below, which keeps a
        // reference's watermarks out of the run.
        if (named)
        {
            if (isWatermark)
            {
                takeWatermark();
                return 0;
            }
            if (markerStatus != QX_SUCCESS)
            {
                if (gSettings.config.bWatermarksAllowInvalidMarkers)
                {
                    logLine(format(L"WARNING: Marker cell '%ls' detected at filepos %d in model ' %ls' that is missing "
                                   L"correct linkages",
                                   name, int(pos), s.displayName.c_str()));
                    run.invalidMarkers.push_back(name);
                    takeMarker();
                    return 0;
                }
                markerName = nullptr;   /* checksummed like any element */
            }
            else
            {
                takeMarker();
                /* a marker of the active model gives way to the watermark being placed, so
                   counting it would fail the first check of every certified drawing */
                if (run.options.markersLeftOut || (run.place && s.active))
                    return 0;
                // A marker that is to be counted skips the certifiable test below, and is summed
                // like any other element.
                marker = true;
            }
        }
        else if (isWatermark)
        {
            if (s.active)
                takeWatermark();
            else
                watermarkUserData_free(info);
            return 0;
        }
        else if (markerStatus == QX_SUCCESS)
            takeMarker();
        else
        {
            // The lists are parsed only for plain cells and once for each name. The combined list
            // counts as part of the current one, so a placing run also leaves out the cells that
            // existing watermarks exclude.
            ModelScan::Listed& answers = known->second;
            if (!answers.listsRead)
            {
                answers.stored = inList(s.cellName, s.stored);
                answers.current = inList(s.cellName, s.current) || inList(s.cellName, s.combined);
                answers.listsRead = true;
            }
            matchStored = answers.stored;
            matchCurrent = answers.current;
        }
        // The shared record buffer is emptied before the next cell is read into it; after
        // takeWatermark there is no digest left in it to release.
        watermarkUserData_free(info);
    }
    // References that are not part of the certification end here: their markers and watermarks
    // have been looked at, but nothing is counted.
    if (!s.checksummed)
        return 0;
    /* the configured names only where the cell has one of them: the check compares them
       with nothing else, and its answer for this name is kept */
    const TChar* watermarkName = s.watermarkCell.data();
    if (known != s.listed.end())
    {
        if (!known->second.watermarkName)
            watermarkName = nullptr;
        if (!known->second.markerName)
            markerName = nullptr;
    }
    const bool takesPart =
        marker || watermarkRead_storedElmIsCertifiable(
                      &el, pos, s.model, run.options.designSettings, run.options.references,
                      !run.options.rasterFramesIgnored, !run.options.rasterAttachmentsIgnored, watermarkName,
                      markerName, s.stored.data(), s.excludedLevels.data(), s.ignoredLevels.data());
    // Counted before the takesPart test, so a listed cell enters these totals even when it is not
    // certifiable.
    if (matchStored)
    {
        ++s.slot->excludedStored;
        keepPosition(run.excludedPos, &run.excludedPosCount, pos);
    }
    if (matchCurrent)
    {
        ++s.slot->matchingCurrent;
        keepPosition(run.matchingPos, &run.matchingPosCount, pos);
    }
    // One cell on both lists raises excludedStored, matchingCurrent and matchingAny by one each.
    // matchingAny is therefore not the sum of the other two, and the master comparison needs it
    // separately.
    if (matchStored || matchCurrent)
        ++s.slot->matchingAny;
    if (!takesPart)
        return 0;
    /* a cell matching an exclusion list is counted all the same: the lists only keep it
       out of the checksums they stand for */
    if (run.changedAfter && el.ehdr.lastModified / 1000.0 > double(run.changedAfter))
    {
        ++run.changedElements;
        if (run.changes)
        {
            // lastChange remembers the end of the list between calls, so the changes of all models
            // go into one list.
            REPORT_LIST_ELEMENT member{pos, s.model};
            qxList_appendMember(run.changes, &run.lastChange, &member);
        }
    }
    const bool orphan = el.ehdr.type == CELL_HEADER_ELM && qxElm_isOrphanCell(&el);
    // An orphan cell of three components adds 3 to count and 1 to countCellsOnce; other elements
    // add 1 to both. Both totals are kept because a record says which way it was counted, and
    // judge picks the matching one.
    s.slot->count += orphan ? componentCount(dscr) : 1;
    s.slot->countCellsOnce += 1;
    if (s.hashLog)
        comLog_print(s.hashLog, TEXT("Checksum at filepos %d\n"), int(pos));
    // The arguments cross over: a cell on the current list stays out of the first group of sums,
    // one on the stored list out of the second. Swapping them would fail drawings whose two lists
    // differ.
    addChecksums(s, dscr, !matchCurrent, !matchStored);
    return 0;
}

/* The reference's attachment lies in the certified file (not a reference of a reference). */
bool attachedToCertifiedFile(DgnModelRefP model, const std::wstring& certified)
{
    // A model without a parent, or a parent whose file name cannot be read, counts as attached
    // directly, so in doubt the reference is certified and not left out. The test compares files:
    // a reference attached in another model of the certified file also passes.
    DgnModelRefP parent = mdlModelRef_getParent(model);
    if (!parent)
        return true;
    wchar_t file[QXDGNFILE_FILENAME_SIZE] = L"";
    if (mdlModelRef_getFileName(parent, file, QXDGNFILE_FILENAME_SIZE) != SUCCESS)
        return true;
    return _wcsicmp(file, certified.c_str()) == 0;
}

/* The reference is left out; the reason is logged. */
bool skipReference(CERTIFY_RUN& run, DgnModelRefP model, const std::wstring& file, const std::wstring& name,
                   QXLIB_CHECKSUMOPTIONS* options)
{
    // The master model has no nesting limit to pass, as this is called for references alone. A
    // negative depth means no limit; with a depth of 1, a reference at level 2 is left out. A
    // model skipped here is counted neither as hidden nor as reprojected.
    const int level = qxRefFile_getNestLevel(model);
    if (run.nestingDepth >= 0 && level > run.nestingDepth)
    {
        logLine(format(L"File '%ls:%ls skipped due to nesting level %d\n", file.c_str(), name.c_str(), level));
        return true;
    }
    // Hidden models are counted even when the setting lets them take part, so the total does not
    // depend on ignoreHidden.
    const bool hidden = mdlModelRef_getModelFlag(model, kHiddenModelFlag) != 0;
    if (hidden)
        ++run.hiddenModels;
    if (hidden && run.options.ignoreHidden)
    {
        logLine(format(L"File '%ls:%ls skipped due to extractions being ignored via config setting\n", file.c_str(),
                       name.c_str()));
        return true;
    }
    if (qxDgnFile_getRefAttachmentMethod(model) == kGeoreferenced)
    {
        wchar_t display[QXDGNFILE_DISPLAYNAME_SIZE] = L"";
        mdlModelRef_getDisplayName(model, display, QXDGNFILE_DISPLAYNAME_SIZE);
        if (!run.reprojected.empty())
            run.reprojected += L", ";
        // Listed before ignoreGeorefs is asked, because the report names reprojected references
        // whether they were left out or not. The slot named is the next free one, which the model
        // takes if it is kept.
        run.reprojected += format(L"Slot %d: %ls", run.slots, display);
        // These options are the model's own copy, so the changed flags end with this reference and
        // the other models keep those of the run.
        options->flags = (options->flags & ~UInt32(biMatchUnique | biMatchModifyDate)) | biClearCoords;
        if (run.options.ignoreGeorefs)
        {
            logLine(format(L"File '%ls:%ls skipped due to georeferencing\n", file.c_str(), name.c_str()));
            return true;
        }
    }
    if (!gSettings.config.bWatermarksRecursiveRefs && !attachedToCertifiedFile(model, run.certifiedFile))
    {
        logLine(format(L"File '%ls:%ls skipped due to checksumming reference from a reference\n", file.c_str(),
                       name.c_str()));
        return true;
    }
    return false;
}

// Opens a log only at log level 2. The name tells placing from checking and a failed run from a
// passed one, then is made fit for a file name and cut to 35 characters. Null means no log, and
// the scan tests for that.
FILE* openHashLog(const CERTIFY_RUN& run, const std::wstring& display)
{
    if (!comLog_isAtLevel(2))
        return nullptr;
    std::wstring name = format(L"Hash_Certify_%ls_%ls_%ls", run.place ? L"Place" : L"Check",
                               run.failedRun ? L"Fail" : L"Pass", display.c_str());
    std::vector<TChar> raw = tOfWide(name), safe(raw.size() + 1, 0);
    qxFile_sanitiseName(safe.data(), raw.data(), TEXT('_'));
    if (std::char_traits<TChar>::length(safe.data()) > 35)
        safe[35] = 0;
    FILE* log = nullptr;
    return qxMath_openHashLog(safe.data(), &log) ? log : nullptr;
}

} // namespace certifyengine

// Releases what each record owns, then empties the list, so a second call finds nothing to free.
// Null is accepted.
void certify_freeRun(CERTIFY_RUN* run)
{
    if (!run)
        return;
    for (WATERMARK_INFO& w : run->watermarks)
        watermarkUserData_free(&w);
    run->watermarks.clear();
}

// Handles one model of the walk. Skipped references return QX_SUCCESS and take no slot; a full
// slot table, an abort or a failed scan returns 1. The extra argument must be a plain CERTIFY_RUN
// pointer, because va_arg reads it as exactly that type.
int certify_checksumModelFunc(DgnModelRefP model, va_list args)
{
    using namespace certifyengine;
    CERTIFY_RUN* run = va_arg(args, CERTIFY_RUN*);
    if (!run || !model)
        return QX_ERROR;
    wchar_t file[QXDGNFILE_FILENAME_SIZE] = L"", name[QXDGNFILE_MODELNAME_SIZE] = L"";
    qxDgnFile_getFileNameAndModelName(file, name, model);
    const bool reference = mdlModelRef_isReference(model);
    ModelScan s{};
    s.run = run;
    s.model = model;
    s.options = run->checksum;
    // Asked before the slot limit, so references that are left out do not use up the room for
    // those that count.
    if (reference && skipReference(*run, model, file, name, &s.options))
        return QX_SUCCESS;
    if (run->slots >= CERTIFY_SLOTS)
    {
        run->limitReached = true;
        return 1;
    }
    // run->slots stays at this index during the scan and is raised afterwards. The master model is
    // walked first and so gets slot 0, which judge relies on.
    const int index = run->slots;
    wchar_t display[QXDGNFILE_DISPLAYNAME_SIZE] = L"";
    mdlModelRef_getDisplayName(model, display, QXDGNFILE_DISPLAYNAME_SIZE);
    s.displayName = display;
    s.slot = &run->slot[index];
    *s.slot = CERTIFY_SLOT{};
    run->slotModel[index] = model;
    s.active = !reference;
    s.checksummed = !reference || run->options.references;
    s.stored = tOfWide(run->storedExclusions);
    s.current = tOfWide(run->currentExclusions);
    s.combined = tOfWide(run->combinedExclusions);
    s.watermarkCell = tOfWide(run->watermarkCell);
    s.markerCell = tOfWide(run->markerCell);
    s.excludedLevels = tOfWide(run->excludedLevels);
    s.ignoredLevels = tOfWide(run->ignoredLevels);
    // Kept on the heap and reused for all cells of the model, as one record is needed for each
    // cell only while it is being read.
    s.info = std::make_unique<WATERMARK_INFO>();
    s.hashLog = openHashLog(*run, display);
    if (s.hashLog)
        comLog_print(s.hashLog, TEXT("Processing DGN/model: '%s'. Flags: %d. Reference index: %d\n"),
                     tOfWide(display).data(), int(s.options.flags), index);

    const bool progress = run->place || watermark_numActive > 0;
    std::wstring bar = format(progress ? L"Checking integrity of Model: '%ls'" : L"Watermark Report on: '%ls'", display);
    MSDialog* completion = mdlDialog_completionBarOpen(bar.c_str());
    logLine(format(L"Scan model: '%ls'", display));

    ScanCriteriaP criteria = mdlScanCriteria_create();
    int status = END_OF_DGN;
    if (criteria && mdlScanCriteria_setModel(criteria, model) == SUCCESS)
    {
        // Watermarks and markers are cells, so for a reference outside the certification other
        // element types need not be fetched.
        if (!s.checksummed)
            mdlScanCriteria_addSingleElementTypeTest(criteria, CELL_HEADER_ELM);   /* markers only */
        mdlScanCriteria_setReturnType(criteria, MSSCANCRIT_ITERATE_ELMDSCR, 0, false);
        // The callback gets the address of the local scan state, which stays valid because the
        // scan ends before this function returns.
        mdlScanCriteria_setElmDscrCallback(criteria, scanElement, &s);
        UInt32 at = 0;
        int    got = 0;
        status = mdlScanCriteria_scan(criteria, nullptr, &got, &at);
    }
    if (criteria)
        mdlScanCriteria_free(criteria);
    if (completion)
        mdlDialog_completionBarClose(completion);
    if (s.hashLog)
        qxMath_closeHashLog(&s.hashLog);

    run->slots = index + 1;
    logLine(format(L"[%d] Elements: %d. Checksum: %08X", index, s.slot->count, s.slot->checksumB));
    // Tested before the scan status: the abort ends the scan through the callback's return value,
    // and that must be reported as the user's doing and not as a scan error.
    if (run->aborted)
    {
        logLine(L"USER ABORTED");
        if (run->reportText)
            *run->reportText += L"USER ABORTED";
        return 1;
    }
    if (status != END_OF_DGN && status != SUCCESS)
    {
        if (status != MDLERR_BADELEMENT)
            logLine(format(L"unknown status error = %d\n", status));
        run->scanFailed = true;
        return 1;
    }
    return QX_SUCCESS;
}

/* ---- options ---- */

void watermark_setCurrentChecksumFlags(QXLIB_CHECKSUMOPTIONS* options)
{
    // Only the two font settings come from the configuration; the other flags are fixed here, so
    // that runs made without options of their own are summed alike.
    if (!options)
        return;
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    watermark_setChecksumFlags(options, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, c.bWatermarksCheckFontNums,
                               c.bWatermarksCheckFontNames, 0, 0, 0, 0, 0, 0, 0);
}

void watermark_setCurrentChecksumOptions(QXLIB_CHECKSUMOPTIONS* options)
{
    if (!options)
        return;
    // Without configured attribute ids, a single default id is used. Its address may be passed on,
    // as the constant has static storage and outlives the call.
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    if (c.iClearByAttribCount > 0)
        watermark_setChecksumOptions(options, c.clearByAttribIds, c.iClearByAttribCount, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    else
        watermark_setChecksumOptions(options, &certifyengine::kDefaultClearId, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0);
    watermark_setCurrentChecksumFlags(options);
}

/* ---- the master comparison ---- */

bool certify_getWatermarkStatusText(bool valid, int selfHashStatus, int /*watermarkCount*/, WATERMARK_INFO* record,
                                    const WATERMARK_INFO* /*watermarks*/, const CERTIFY_MASTER_COUNTS* m,
                                    std::wstring* reportText, bool detail, int changedElements)
{
    using namespace certifyengine;
    if (!record || !m)
        return false;
    // The tests run from the strictest match to the widest and the first that fits decides, so
    // their order also decides which note the report shows. An empty statement means accepted
    // without a note. Null record or counts give false.
    record->runFlags |= 1u;
    const Int32  n = record->masterElementCount;
    const UInt32 s = record->masterChecksum;
    const bool   sBD = s == m->B || s == m->D, sAC = s == m->A || s == m->C;
    const wchar_t* note = nullptr;
    bool accepted = true, undetermined = false;
    if (n == m->a && sBD)
        ;
    else if (n == m->o && sBD)
        note = L"Watermark allowed when orphan cell components are checked but not counted\n";
    else if ((n == m->a + m->y - m->x || n == m->y + m->o - m->x || n == m->a + m->y || n == m->y + m->o ||
              n == m->a + m->c + m->x || n == m->c + m->x + m->o) &&
             sBD)
        ;
    else if ((n == m->a + m->c || n == m->c + m->o) && sAC)
        note = L"Watermark allowed when checked with currently configured exclusion cells\n";
    else if ((n == m->a + m->x || n == m->x + m->o) && sBD)
        note = L"Watermark allowed when currently configured exclusion cells are ignored\n";
    else if ((n == m->a + m->x || n == m->x + m->o) && sAC)
        note = L"Watermark allowed when watermark exclusion cells are ignored\n";
    else if (n == m->a + m->y - m->x && record->productVersion[0] &&
             watermark_isVersionEqualOrLower(record, TEXT("8.00.81")) && changedElements == 0 && s != m->B)
    {
        // Reached only when the count fits but the checksum equals neither m->B nor m->D. The
        // watermark is accepted for now, and the bit set in runFlags makes judge report it as
        // UNDETERMINED and not as CERTIFIED.
        undetermined = true;
        record->runFlags |= 2u;
    }
    else
        accepted = false;
    // Callers that want only the verdict stop here; the record's runFlags have been updated by
    // then.
    if (!detail || !reportText)
        return accepted;
    if (note)
        *reportText += note;
    if (undetermined)
    {
        *reportText += format(L"\r\n%ls %ls\r\n", L"This watermark was placed with", L"MicroStation V8i or earlier.");
        *reportText += format(L"%ls\r\n",
                              L"The checksum for this model does not match the watermark, indicating the file may "
                              L"have been modified.\r\nThis watermark will need to be checked in MicroStation V8i or "
                              L"earlier to determine whether the file has been modified.\r\n");
    }
    // The unmodified text needs all four conditions: a count and checksum that fit can still
    // belong to a record already invalidated, one with a failed self-hash, or one whose result is
    // undetermined.
    if (accepted && valid && selfHashStatus == QX_SUCCESS && !undetermined)
    {
        std::time_t at = std::time_t(record->certificationTime);
        char when[64] = "";
        std::strftime(when, sizeof when, "%c", std::localtime(&at));
        *reportText += format(watermark_isDigitalSignature(record) ? L"This file is unmodified since signing on:\n %ls\n"
                                                                   : L"This file is unmodified since certification on:\n %ls\n",
                              wideOfA(when).c_str());
    }
    return accepted;
}

/* ---- change lists ---- */

int certify_countModelChanges(QXLIB_LINKEDLISTNODE* changes, DgnModelRefP model, Int64* first, Int64* last)
{
    // A null list counts as no changes and leaves first and last as they were, so callers set them
    // to 0 beforehand. judge passes null for both where only the number matters.
    int count = 0;
    if (changes)
        qxList_processMembersV(reportFunc_tallyMatchingModel, changes, &count, model, first, last);
    return count;
}

int certify_countAdditions(QXLIB_LINKEDLISTNODE* changes, DgnModelRefP model, UInt32 filePos)
{
    int count = 0;
    if (changes)
        qxList_processMembersV(reportFunc_tallyAdditions, changes, &count, filePos, model);
    return count;
}

// The configured key-ins may be unset, so null and empty text send nothing. Anything else is put
// at the end of the input queue as if it came from a dialog.
void certify_sendKeyin(const TChar* keyin)
{
    if (!keyin || !keyin[0])
        return;
    mdlInput_sendKeyinFrom(certifyengine::wideOfT(keyin).c_str(), 0, INPUTQ_EOQ, nullptr, FROM_DIALOG);
}

/* ---- one design file ---- */

namespace certifyengine {

/* Keeps the product's own watermark edits from the element-written callback while it
   lives; every way out of a run clears the flag. */
struct BlockWatermarks
{
    BlockWatermarks() { certify_blockWatermarks(); }
    ~BlockWatermarks() { certify_unblockWatermarks(); }
};

// What one run gathers for its output: the rows for the report file and the text for the caller.
// It is built as an aggregate, so the first members must stay in this order: report, design file,
// text.
struct FileRun
{
    BATCH_PROCESS_Args* report;
    std::wstring        designFile;
    std::wstring        text;
    CERTIFY_RUN*        run = nullptr;
    int                 skipped = 0;
    bool                changed = false;   /* a watermark placed or crossed in the drawing */

    /* The report's rows wait for the end of the run: a drawing whose watermark changes
       could not be saved reports that alone, not watermarks it does not hold. */
    struct Row
    {
        std::wstring                    status;
        std::unique_ptr<WATERMARK_INFO> record;   /* the fields a row shows; no digest */
    };
    std::vector<Row> rows{};

    // Logged at once, but queued for the report. Without report arguments the log line is all
    // there is.
    void status(const std::wstring& st, const WATERMARK_INFO* w = nullptr)
    {
        logLine(st);
        if (!report)
            return;
        Row row{st, nullptr};
        if (w)
        {
            // The row shows the record as it is at this moment; later changes to the state do not
            // reach it. The copy's digest is cleared because that memory belongs to the original.
            row.record = std::make_unique<WATERMARK_INFO>(*w);
            row.record->digest = nullptr;
        }
        rows.push_back(std::move(row));
    }
    // The rows are cleared once written, so calling this again does not repeat them. Each way out
    // that has queued rows must call it, or they are lost.
    void writeRows()
    {
        for (const Row& row : rows)
            report_logCertification(wideOfT(report->cReport).c_str(), designFile.c_str(), row.status.c_str(),
                                    row.record.get());
        rows.clear();
    }
};

/* An OK/Cancel question with "Do not show this message in the future."; a ticked toggle
   answers it from then on. A non-graphical run continues with a note. */
bool askToContinue(const wchar_t* title, const std::wstring& text, Int32* disabled)
{
    // A question switched off earlier counts as a yes, so the callers go on exactly as after OK.
    if (disabled && *disabled)
        return true;
    if (!gSettings.graphicsMode)
    {
        errorMsg_logMessage(tOfWide(text).data(), MSGBOX_OK_97, MSGBOX_ICON_INFORMATION, true);
        return true;
    }
    bool dontShow = false;
    int answer = mdlDialog_openChoiceBox(MSGBOX_OKCANCEL_TOGGLE_1304, title, text.c_str(), nullptr, nullptr,
                                         L"Do not show this message in the future.", &dontShow, MSGBOX_ICON_WARNING);
    if (dontShow && disabled)
        *disabled = 1;
    return answer == ACTIONBUTTON_OK;
}

void showMessage(const std::wstring& text, int icon)
{
    // Without graphics the critical and warning icons are replaced by the information one.
    errorMsg_logMessage(tOfWide(text).data(), MSGBOX_OK_97, gSettings.graphicsMode ? icon : MSGBOX_ICON_INFORMATION,
                        true);
}

bool isCertification(const WATERMARK_INFO& w)
{
    return !watermark_isDigitalSignature(&w);
}

std::wstring cellNameOf(const WATERMARK_INFO& w)
{
    return wideOfT(w.cellName);
}

// Turns seconds into local time in the form of the current locale, for the report text.
std::wstring timeText(UInt32 seconds)
{
    std::time_t at = std::time_t(seconds);
    char when[64] = "";
    std::strftime(when, sizeof when, "%c", std::localtime(&at));
    return wideOfA(when);
}

/* 0 goes on, 1 stops placing (logged), 2 cancelled (logged). */
int checkDifferingSettings(FileRun& f, const WATERMARK_INFO& w)
{
    CERTIFY_RUN& run = *f.run;
    DICTIONARY_SETTINGS_PROMPTS_DISABLED& off = gSettings.dialog.prompts.disabled;
    if (w.refNestingDepth != -1 && w.refNestingDepth != run.nestingDepth)
    {
        std::wstring text =
            format(L"WARNING: The current reference nesting depth is set to %d, which does not match the nesting depth "
                   L"of %d in one or more existing watermarks.\n\nThe new watermark will inherit the existing "
                   L"watermark's nesting depth in order to avoid invalidating it. This may result in a different number "
                   L"of reference files being certified than are currently displayed in the list-box.",
                   run.nestingDepth, int(w.refNestingDepth)) +
            L"\n\n" + L"Do you wish to continue with certification?";
        if (!askToContinue(L"Certification Alert", text, &off.iDifferingNestingLevel))
        {
            f.status(L"USER CANCELLED CERTIFY");
            return 2;
        }
        f.status(L"DIFFERING WATERMARK SETTINGS");
        run.nestingDepth = w.refNestingDepth;
        return 0;
    }
    // The lists are compared as parsed members and not as text, so order, quotes and blanks make
    // no difference. Each side may hold wildcards for the other: A* in the current list covers A1
    // in the watermark's.
    const std::vector<std::wstring> stored = listMembers(wideOfT(w.excludedCells)),
                                    current = listMembers(run.currentExclusions);
    std::wstring missing, extra;
    int missingCount = 0, extraCount = 0;
    for (const auto& m : stored)
        if (!listHas(current, m))
            missing += (missingCount++ ? L"\n" : L"") + m;
    for (const auto& m : current)
        if (!listHas(stored, m))
            extra += (extraCount++ ? L"\n" : L"") + m;
    // A difference in the lists only warns and ends the check with 0. When both directions differ,
    // the missing cells are shown and the extra ones are not, because the first message is the one
    // that names cells open to invalidation.
    if (missingCount || extraCount)
    {
        if (missingCount)
            showMessage(format(L"WARNING: The current exclusion cell list is missing %d of the excluded cells in one or "
                               L"more existing valid watermarks. The missing cells will need to be added to the current "
                               L"exclusion cell list to avoid watermark invalidation if one of those cells in the model "
                               L"is modified. The cells missing from the current exclusion cell list (defined by the "
                               L"confiuration variable %ls) are:\n\n%ls",
                               missingCount, L"_QUILLMARSH_WATERMARK_CELL_EXCLUSIONS", missing.c_str()),
                        MSGBOX_ICON_WARNING);
        else
            showMessage(format(L"WARNING: The current exclusion cell list has %d excluded cells that are not currently "
                               L"excluded in one or more existing valid watermarks. Any changes made to instances of "
                               L"these cells in the model will cause previous watermarks to invalidate. The list of "
                               L"cells affected is below:\n\n%ls",
                               extraCount, extra.c_str()),
                        MSGBOX_ICON_WARNING);
        return 0;
    }
    const UInt32 flags = run.checksum.flags;
    const WATERMARK_CERTIFY_OPTIONS& o = run.options;
    // Each row pairs what the watermark recorded with what this run would do. The raster rows use
    // == because one side says checked and the other ignored: a watermark that checks frames
    // (true) against a run that ignores them (true) differs. The archive flag is negative too,
    // hence its negation.
    const struct
    {
        bool           differs;
        const wchar_t* what;
    } settings[] = {
        {((w.optionWord & 0x4) != 0) != o.designSettings, L"Meta-Data (colour table, working units, etc)"},
        {((w.optionWord & 0x2) != 0) != o.references, L"Reference File Data"},
        {((w.optionWord & 0x40) != 0) != o.referenceClipping, L"Reference File Clipping"},
        {watermarkInfo_isChecksumMarkers(&w) != o.markersLeftOut, L"Marker Cell Checksums"},   // true: left out
        {watermarkInfo_isChecksumArchive(&w) != !(flags & biDontChecksumArchive), L"Archive settings in MicroStation XM"},
        {watermarkInfo_isChecksumRasterFrames(&w) == o.rasterFramesIgnored, L"Raster frame settings in MicroStation XM"},
        {watermarkInfo_isChecksumRasterAttachments(&w) == o.rasterAttachmentsIgnored,
         L"Raster image checking settings in MicroStation XM"},
        {watermarkInfo_isChecksumFontName(&w) != ((flags & biMatchFontName) != 0), L"Text font name checking"},
        {watermarkInfo_isChecksumFontNum(&w) != ((flags & biMatchFontNum) != 0), L"Text font number checking"},
        {watermarkInfo_isClearCustomLineStyle(&w) != ((flags & biClearCustomLineStyle) != 0) ||
             watermarkInfo_isClearCustomLineStyleName(&w) != ((flags & biClearCustomLineStyleName) != 0),
         L"Custom Line-Style checking"},
    };
    // Only the first difference is put to the user; after a yes the remaining rows are not looked
    // at.
    for (const auto& setting : settings)
    {
        if (!setting.differs)
            continue;
        std::wstring text = format(L"WARNING: The current certify settings for checking of %ls does not match the "
                                   L"corresponding settings in one or more existing watermarks.",
                                   setting.what);
        // With this setting there is no question to answer: placing stops with 1, which placeAll
        // treats as a regular end without an error.
        if (gSettings.config.bCertifyNoDifferingStgs)
        {
            showMessage(text + L"\n\n" + L"Certification cannot continue as it will invalidate the existing watermarks.",
                        MSGBOX_ICON_CRITICAL);
            f.status(L"DIFFERING WATERMARK SETTINGS");
            return 1;
        }
        text += L"\n\n" + std::wstring(L"Continuing with certification may invalidate existing watermarks.") + L"\n\n" +
                L"Do you wish to continue with certification?";
        if (!askToContinue(L"Certification Alert", text, &off.iDifferingWMSettings))
        {
            f.status(L"USER CANCELLED CERTIFY");
            return 2;
        }
        f.status(L"DIFFERING WATERMARK SETTINGS");
        return 0;
    }
    return 0;
}

/* the loaded tables' versions whole, as far as their builder goes */
std::wstring currentDictVersions()
{
    std::vector<wchar_t> text(2048, L'\0');
    ftm_getCurrentDictVersions(text.data(), int(text.size()));
    return text.data();
}

/* The new record from the walk's slots. */
/* an unset configuration list is an empty one */
const TChar* orEmpty(const TChar* list)
{
    return list ? list : TEXT("");
}

bool buildRecord(WATERMARK_INFO* rec, const CERTIFY_RUN& run, const UserProfile* user, const TChar* featureTables,
                 UInt32 expiryTime, const DICTIONARY_SETTINGS_PERIOD* period)
{
    // Only the first run.slots entries are filled, and that number goes along with the arrays, so
    // the rest is not read.
    Int32  counts[CERTIFY_SLOTS];
    UInt32 checksums[CERTIFY_SLOTS];
    for (int i = 0; i < run.slots; ++i)
    {
        counts[i] = run.slot[i].count;
        // Checksum A is stored because it left out the current and combined lists, the same cells
        // whose list is written into the record. A later check reads that list back as its stored
        // exclusions, and so its checksum B covers the same elements.
        checksums[i] = run.slot[i].checksumA;
    }
    const std::wstring  dict = currentDictVersions();
    const std::wstring& exclusions = run.combinedExclusions.empty() ? run.currentExclusions : run.combinedExclusions;
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    WATERMARK_CERTIFY_OPTIONS o = run.options;
    // The stored counts come from count, which includes the components of orphan cells, so the
    // record has to say so whatever the run's options hold. The change is made on a copy.
    o.countOrphanCellComps = true;
    // The first failing step ends the chain and gives false. The steps all fill the same record,
    // and the caller releases it even when it is only partly built.
    return waterMarkInfo_build1(rec, counts, checksums, tOfWide(wideOfA(user ? user->cFullNameA : "")).data(),
                                featureTables, tOfWide(exclusions).data(), tOfWide(dict).data(), run.slots,
                                kStateValid) == QX_SUCCESS &&
           waterMarkInfo_buildExtraInfo(rec, 0, expiryTime, period, run.nestingDepth) == QX_SUCCESS &&
           waterMarkInfo_build2(rec, &o, run.checksum.flags) == QX_SUCCESS &&
           waterMarkInfo_buildLevelExceptions(rec, orEmpty(c.cWatermarkLevelExclusionsP)) == QX_SUCCESS &&
           waterMarkInfo_buildIgnoredLevels(rec, orEmpty(c.cCheckIgnoredLevelsP)) == QX_SUCCESS &&
           waterMarkInfo_buildIgnoredRefFiles(rec, orEmpty(c.cReportIgnoredRefFilesP)) == QX_SUCCESS &&
           waterMarkInfo_buildClearModifyAttribs(rec, run.checksum.attributeIds, int(run.checksum.idCount)) ==
               QX_SUCCESS;
}

/* The rotation of the cell at filePos; false (logged) when the cell cannot be read or its
   placement taken from it: no watermark goes where its marker's place is not known. */
bool rotationOf(FileRun& f, UInt32 filePos, DgnModelRefP model, RotMatrix* rotation)
{
    MSElementDescr* cell = nullptr;
    if (!mdlElmdscr_read(&cell, filePos, model, 0, nullptr) || !cell)
    {
        mdlElmdscr_freeAll(&cell);
        f.status(L"ERROR READING CELL");
        return false;
    }
    // Only the rotation is asked for, as the origin is already known from the scan. The descriptor
    // is freed before the result is tested, so both outcomes release it.
    const bool extracted = mdlCell_extract(nullptr, nullptr, rotation, nullptr, nullptr, 0, &cell->el) == SUCCESS;
    mdlElmdscr_freeAll(&cell);
    if (!extracted)
        f.status(L"ERROR EXTRACTING CELL");
    return extracted;
}

void deleteCell(UInt32 filePos, DgnModelRefP model)
{
    // The descriptor is freed whether or not the cell could be read; a cell that cannot be read is
    // left where it is, without a status row.
    MSElementDescr* cell = nullptr;
    if (mdlElmdscr_read(&cell, filePos, model, 0, nullptr) && cell)
        mdlElmdscr_undoableDelete(cell, filePos, true);
    mdlElmdscr_freeAll(&cell);
}

/* Places one watermark; false (logged) when the host refused. */
bool placeOne(FileRun& f, WATERMARK_INFO* rec, const DPoint3d& origin, UInt32 filePos, DgnModelRefP model)
{
    CERTIFY_RUN& run = *f.run;
    RotMatrix rotation{};
    // The rotation is read first, while the old cell is still there: the new watermark takes over
    // its angle, and the cell is deleted further down.
    if (!rotationOf(f, filePos, model, &rotation))
        return false;
    WChar placedIn[QXDGNFILE_FILENAME_SIZE] = L"";
    if (watermark_placeWaterMark(placedIn, tOfWide(run.watermarkCell).data(), nullptr, &origin, 1.0, rec,
                                 run.options.trueScale, &rotation) != QX_SUCCESS)
    {
        f.status(L"ERROR PLACING WATERMARK");
        return false;
    }
    // Makes certify_processFile save the drawing at the end, even if a later watermark fails.
    f.changed = true;
    // The old marker or watermark goes only after the new one is in place, so a refused placement
    // leaves the drawing as it was. Cells in references are not deleted.
    if (model == mdlModelRef_getActive())
        deleteCell(filePos, model);
    certify_sendKeyin(gSettings.config.cCertifyPostwatermarkKeyinP);
    f.status(L"CERTIFIED", rec);
    return true;
}

int failWithErrors(FileRun& f, bool place, const TChar* featureTables, int* failed);

int placeAll(FileRun& f, bool replaceWatermarks, const UserProfile* user, const TChar* featureTables,
             UInt32 expiryTime, const DICTIONARY_SETTINGS_PERIOD* period)
{
    // All checks come before the first change: a failed run, lists too long for the record,
    // several markers or watermarks, differing settings and a record that cannot be built end the
    // call with nothing placed. After that, markers get their watermarks first and existing
    // watermarks are replaced second.
    CERTIFY_RUN& run = *f.run;
    if (run.failedRun)
    {
        /* nothing is placed; the valid watermarks fail with the drawing */
        int failed = 0;
        const int status = failWithErrors(f, true, featureTables, &failed);
        // failWithErrors has already written this status for each watermark it failed, so the row
        // is added only for a drawing that had none.
        if (!failed && status == QX_SUCCESS)
            f.status(L"FAILED: ERRORS FOUND");
        return status;
    }
    /* checksum A left out every cell of the list; a list cut to the record's field would
       leave out fewer when verified, and the unchanged drawing would fail */
    const std::wstring& exclusions = run.combinedExclusions.empty() ? run.currentExclusions : run.combinedExclusions;
    // Measured after conversion, because the record's field holds converted characters and these
    // can be more than the wide ones: a name of 10 wide characters may need more than 10 places.
    const size_t        stored = std::char_traits<TChar>::length(tOfWide(exclusions).data());
    const size_t        room = WATERMARK_EXCLUSION_LIST_CHARS;
    if (stored > room)
    {
        showMessage(format(L"ERROR: Certification failure - the exclusion cell list is %d characters long (defined by "
                           L"the configuration variable %ls%ls), and a watermark holds only %d.\n\nPlease shorten "
                           L"the list.",
                           int(stored), L"_QUILLMARSH_WATERMARK_CELL_EXCLUSIONS",
                           run.combinedExclusions.empty() ? L"" : L" with the cells of the existing watermarks",
                           int(room)),
                    MSGBOX_ICON_CRITICAL);
        f.status(L"EXCLUSION CELL LIST TOO LONG");
        return QX_ERROR;
    }
    /* the user and the tables' versions whole: a record naming another user or versions
       cut would certify what was not checked */
    const size_t userChars = std::char_traits<TChar>::length(tOfWide(wideOfA(user ? user->cFullNameA : "")).data());
    if (userChars > WATERMARK_USER_CHARS)
    {
        showMessage(format(L"ERROR: Certification failure - the user's full name is %d characters long, and a "
                           L"watermark holds only %d.\n\nPlease shorten the name.",
                           int(userChars), int(WATERMARK_USER_CHARS)),
                    MSGBOX_ICON_CRITICAL);
        f.status(L"USER NAME TOO LONG");
        return QX_ERROR;
    }
    const size_t versionChars = std::char_traits<TChar>::length(tOfWide(currentDictVersions()).data());
    if (versionChars > WATERMARK_DICT_VERSIONS_CHARS)
    {
        showMessage(format(L"ERROR: Certification failure - the versions of the loaded feature tables are %d "
                           L"characters long, and a watermark holds only %d.\n\nPlease load fewer tables.",
                           int(versionChars), int(WATERMARK_DICT_VERSIONS_CHARS)),
                    MSGBOX_ICON_CRITICAL);
        f.status(L"FEATURE TABLE VERSIONS TOO LONG");
        return QX_ERROR;
    }
    /* the loaded tables as the record keeps them: a cut list would not hold the tables of
       a later run, which would then differ from the certified ones */
    const size_t tables = std::char_traits<TChar>::length(orEmpty(featureTables));
    if (tables > WATERMARK_FEATURE_TABLES_CHARS)
    {
        showMessage(format(L"ERROR: Certification failure - the names of the loaded feature tables are %d characters "
                           L"long, and a watermark holds only %d.\n\nPlease load fewer tables.",
                           int(tables), int(WATERMARK_FEATURE_TABLES_CHARS)),
                    MSGBOX_ICON_CRITICAL);
        f.status(L"FEATURE TABLE LIST TOO LONG");
        return QX_ERROR;
    }
    /* the level and reference lists the record keeps, each as configured: a cut list
       would be another list when the watermark is read */
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    // One row for each list the record keeps. An unset list counts as empty and passes; the first
    // one that is too long stops the placing and names the variable to shorten.
    const struct
    {
        const TChar*   list;
        const wchar_t* what;
        const wchar_t* variable;
        const wchar_t* status;
    } lists[] = {
        {c.cWatermarkLevelExclusionsP, L"excluded level list", L"_QUILLMARSH_WATERMARK_LEVEL_EXCLUSIONS",
         L"EXCLUDED LEVEL LIST TOO LONG"},
        {c.cCheckIgnoredLevelsP, L"ignored level list", L"_QUILLMARSH_CHECK_IGNORED_LEVELS",
         L"IGNORED LEVEL LIST TOO LONG"},
        {c.cReportIgnoredRefFilesP, L"ignored reference file list", L"_QUILLMARSH_REPORT_IGNORED_REFFILES",
         L"IGNORED REFERENCE FILE LIST TOO LONG"},
    };
    for (const auto& l : lists)
    {
        const size_t length = std::char_traits<TChar>::length(orEmpty(l.list));
        if (length <= WATERMARK_LIST_CHARS)
            continue;
        showMessage(format(L"ERROR: Certification failure - the %ls is %d characters long (defined by the "
                           L"configuration variable %ls), and a watermark holds only %d.\n\nPlease shorten the list.",
                           l.what, int(length), l.variable, int(WATERMARK_LIST_CHARS)),
                    MSGBOX_ICON_CRITICAL);
        f.status(l.status);
        return QX_ERROR;
    }
    DICTIONARY_SETTINGS_PROMPTS_DISABLED& off = gSettings.dialog.prompts.disabled;
    // Points into run.markers, so that list must not grow or shrink while these pointers are in
    // use.
    std::vector<const WATERMARK_MARKER_INFO*> markers;
    for (const auto& m : run.markers)
        if (matchesPattern(wideOfT(m.cellName), run.markerCell))
            markers.push_back(&m);
    int named = 0;
    // Only watermarks of the master model are counted, as those in references are not replaced.
    for (const auto& w : run.watermarks)
        named += w.model == run.root && sameName(cellNameOf(w), run.watermarkCell);
    if (markers.size() > 1)
    {
        if (!askToContinue(L"Multiple Marker Cells Found",
                           format(L"There are %d matching marker cells found in the current model and attached "
                                  L"reference files. Continuing with certification will place a watermark for each of "
                                  L"these markers.\n\nDo you wish to continue with certification?",
                                  int(markers.size())),
                           &off.iMultipleMarkers))
        {
            f.status(L"USER CANCELLED CERTIFY");
            return QX_ERROR;
        }
        f.status(L"MULTIPLE MARKER CELLS");
    }
    if (named > 1)
    {
        if (!askToContinue(L"Multiple Watermark Cells Found",
                           format(L"There are %d matching watermark cells found in the current model. Continuing with "
                                  L"certification will replace all of these watermarks\n\nDo you wish to continue with "
                                  L"certification?",
                                  named),
                           &off.iMultipleWatermarks))
        {
            f.status(L"USER CANCELLED CERTIFY");
            return QX_ERROR;
        }
        f.status(L"MULTIPLE WATERMARK CELLS");
    }
    for (const auto& w : run.watermarks)
    {
        // Compares only the valid certifications that will stay in the drawing. Watermarks under
        // the configured cell name are to be replaced and signatures are not certifications, so
        // their settings do not matter here.
        if (w.model != run.root || !watermarkInfo_isSetValid(&w) || !isCertification(w) ||
            sameName(cellNameOf(w), run.watermarkCell))
            continue;
        int differing = checkDifferingSettings(f, w);
        if (differing == 1)
            return QX_SUCCESS;
        if (differing == 2)
            return QX_ERROR;
    }

    auto rec = std::make_unique<WATERMARK_INFO>();
    struct Release
    {
        WATERMARK_INFO* info;
        // Releases the record's contents on each return below. It is declared after rec and so
        // runs before rec frees the structure itself.
        ~Release() { watermarkUserData_free(info); }
    } release{rec.get()};
    if (!buildRecord(rec.get(), run, user, featureTables, expiryTime, period))
    {
        f.status(L"ERROR PLACING WATERMARK");
        return QX_ERROR;
    }
    BlockWatermarks block;
    for (const WATERMARK_MARKER_INFO* m : markers)
    {
        // A marker in a reference stays after its watermark is placed, because placeOne deletes
        // only in the active model. Without this test, each further run would add another
        // watermark at the same point. The origins are compared exactly.
        if (m->model != run.root)
        {
            bool taken = false;
            for (const auto& w : run.watermarks)
                taken |= w.model == run.root && w.origin.x == m->origin.x && w.origin.y == m->origin.y &&
                         w.origin.z == m->origin.z;
            if (taken)
                continue;
        }
        if (!placeOne(f, rec.get(), m->origin, m->filePos, m->model))
            return QX_ERROR;
    }
    for (const auto& w : run.watermarks)
    {
        // Without replacement, each watermark found is counted as skipped and gets its row; the
        // markers above have been certified all the same.
        if (!replaceWatermarks)
        {
            ++f.skipped;
            f.status(L"WATERMARK SKIPPED BY SETTINGS");
            continue;
        }
        if (!sameName(cellNameOf(w), run.watermarkCell))
        {
            if (w.model == run.root)
            {
                ++f.skipped;
                f.status(format(L"WATERMARK %ls SKIPPED", cellNameOf(w).c_str()));
            }
            continue;
        }
        // The new watermark takes the origin and rotation of the old one, which placeOne then
        // deletes.
        if (w.model == run.root && !placeOne(f, rec.get(), w.origin, w.filePos, w.model))
            return QX_ERROR;
    }
    return QX_SUCCESS;
}

/* The current feature tables are all among the watermark's. */
bool tablesAreSubset(const std::wstring& current, const WATERMARK_INFO& w)
{
    // Works one way only: with A,B certified, a run with A passes and a run with A,C does not. An
    // empty current list passes. Names are compared without regard to case and without wildcards.
    const std::vector<std::wstring> certified = listMembers(wideOfT(w.featureTables));
    for (const auto& t : listMembers(current))
    {
        bool found = false;
        for (const auto& c : certified)
            found |= sameName(t, c);
        if (!found)
            return false;
    }
    return true;
}

int rejectWith(FileRun& f, WATERMARK_INFO& w, int state)
{
    // The call gets a copy of the position because it may write a new one. The record takes over
    // state and position only on success, so after a failure it still describes the cell in the
    // drawing.
    UInt32 pos = w.filePos;
    if (watermark_rejectWaterMark(&pos, nullptr, 1.0, nullptr, state) != QX_SUCCESS)
    {
        f.status(L"ERROR REJECTING WATERMARK", &w);
        return QX_ERROR;
    }
    w.state = Int16(state);
    w.filePos = pos;
    f.changed = true;
    return QX_SUCCESS;
}

/* Conformance errors were found: the valid watermarks of the active model fail. */
int failWithErrors(FileRun& f, bool place, const TChar* featureTables, int* failed)
{
    CERTIFY_RUN& run = *f.run;
    *failed = 0;
    for (auto& w : run.watermarks)
    {
        // Watermarks in references, those already invalid and digital signatures are left as they
        // are.
        if (w.model != run.root || !watermarkInfo_isSetValid(&w) || !isCertification(w))
            continue;
        const std::wstring current = wideOfT(featureTables);
        if (!tablesAreSubset(current, w))
        {
            if (!askToContinue(L"Certification Alert",
                               format(L"WARNING: This design file was certified with Feature Tables:\n'%ls'.\n\nYou "
                                      L"are currently reporting with Feature Tables:\n'%ls'.\n\nDo you wish to "
                                      L"continue?",
                                      wideOfT(w.featureTables).c_str(), current.c_str()),
                               &gSettings.dialog.prompts.disabled.iDifferingFeatureTables))
            {
                f.status(L"USER CANCELLED CERTIFY");
                return QX_ERROR;
            }
            f.status(L"DIFFERING FEATURE TABLES", &w);
        }
        // A placing run crosses the watermark in any case, a checking run only with
        // bWatermarksConform set. The FAILED row and the count come either way.
        if ((place || gSettings.config.bWatermarksConform) && rejectWith(f, w, kStateErrors) != QX_SUCCESS)
            return QX_ERROR;
        f.status(L"FAILED: ERRORS FOUND", &w);
        ++*failed;
    }
    return QX_SUCCESS;
}

/* The outcome of one watermark; the state it is rejected with (0: kept). */
std::wstring judge(FileRun& f, WATERMARK_INFO& w, int* newState)
{
    // The order of the tests decides the verdict: first the master model, then the number,
    // elements and checksum of the references, then the record's own hash, and last the state
    // stored earlier. Only a failure found in this run sets newState; one read from the record
    // leaves it 0, as that watermark is already crossed.
    CERTIFY_RUN& run = *f.run;
    std::wstring& text = f.text;
    const bool signature = watermark_isDigitalSignature(&w);
    const bool valid = watermarkInfo_isSetValid(&w);
    Int64 first = 0, last = 0;
    const int changed = certify_countModelChanges(run.changes, w.model, &first, &last);
    *newState = 0;

    const CERTIFY_SLOT& m = run.slot[0];
    // Filled by position, so this order must follow the member order of CERTIFY_MASTER_COUNTS.
    CERTIFY_MASTER_COUNTS counts{m.count, m.countCellsOnce, m.excludedStored, m.matchingCurrent, m.matchingAny,
                                 m.checksumA, m.checksumB, m.checksumC, m.checksumD};
    // A watermark found in a reference is not compared with slot 0, which holds the master model's
    // sums. accepted then stays true and later tests decide.
    const bool master = run.slots > 0 && w.model == run.slotModel[0];
    bool accepted = true;
    if (master)
    {
        accepted = certify_getWatermarkStatusText(valid, w.tampered ? QX_ERROR : QX_SUCCESS,
                                                  int(run.watermarks.size()), &w, run.watermarks.data(), &counts,
                                                  &text, true, run.changedElements);
        const bool orphans = watermarkInfo_isCountOrphanCellComps(&w);
        text += format(orphans ? L"Master elements scanned: %d (%d %ls)\n"
                               : L"Master elements scanned excl. orphan cells: %d (%d %ls)\n",
                       orphans ? m.count : m.countCellsOnce, int(w.masterElementCount),
                       signature ? L"signed" : L"certified");
        text += format(L"Master elements excluded from %ls: %d\n", signature ? L"signing" : L"certification",
                       m.excludedStored);
        if (m.matchingCurrent)
            text += format(L"Master elements matching current exclusion cell list: %d\n", m.matchingCurrent);
        text += format(L"Master watermark checksum: '%08X'\n", w.masterChecksum);
        text += format(L"Calculated model checksum: '%08X'\n", m.checksumB);
    }

    // References are compared only if both this run and the watermark include them; otherwise one
    // side has no sums to compare.
    const bool refs = run.options.references && (w.optionWord & 0x2);
    Int64  total = 0, totalOnce = 0, refExcluded = 0, refMatching = 0;
    int    refChanged = 0;
    UInt32 sumB = 0, sumD = 0;
    for (int i = 1; i < run.slots; ++i)
    {
        total += run.slot[i].count;
        totalOnce += run.slot[i].countCellsOnce;
        refExcluded += run.slot[i].excludedStored;
        refMatching += run.slot[i].matchingCurrent;
        if (refs)
            refChanged += certify_countModelChanges(run.changes, run.slotModel[i], nullptr, nullptr);
        // The references' checksums are added up without regard to overflow: the sum wraps at 32
        // bits, so FFFFFFFF and 2 give 1. Addition makes the result independent of the order in
        // which the references are walked.
        sumB += run.slot[i].checksumB;
        sumD += run.slot[i].checksumD;
        if (refs)
            logLine(format(L"[%d] Ref elements: %d, Checksum: %08X", i, run.slot[i].count, run.slot[i].checksumB));
    }
    if (refs)
    {
        logLine(format(L"Final Ref Config Checksum: %08X. Final Watermark Ref Checksum: %08X", sumB, w.refChecksum));
        if (run.slots <= 1)
            text += L"No reference files are attached\n";
        else
        {
            const bool orphans = watermarkInfo_isCountOrphanCellComps(&w);
            text += format(orphans ? L"Number of reference elements scanned: %d (%d %ls)\n"
                                   : L"Number of reference elements scanned excl. orphan cells: %d (%d %ls)\n",
                           int(orphans ? total : totalOnce), int(w.refElementTotal),
                           signature ? L"signed" : L"certified");
            text += format(L"Number of reference elements excluded from %ls: %d\n",
                           signature ? L"signing" : L"certification", int(refExcluded));
            text += format(L"Number of reference elements matching current exclusion cell list: %d\n",
                           int(refMatching));
            text += format(L"Watermark Reference files checksum: '%08X'\n", w.refChecksum);
            text += format(L"Calculated Reference files checksum: '%08X'\n", sumB);
        }
        if (!run.options.checkUndisplayedRefs)
            text += L"Reference files not displayed are ignored\n";
        if (!run.reprojected.empty())
            text += format(run.options.ignoreGeorefs
                               ? L"\nThe following reprojected reference files have been excluded from certification:\n'%ls'\n\n"
                               : L"\nThe following reference files have been reprojected from their original location:\n'%ls'\n\n",
                           run.reprojected.c_str());
    }

    // A mismatch counts as a modification only if both sides treated the design settings alike.
    // Otherwise a different set of elements was scanned, and the user is told to change the toggle
    // while the watermark is kept.
    const bool designSame = ((w.optionWord & 0x4) != 0) == run.options.designSettings;
    if (!accepted && designSame)
    {
        *newState = kStateModified;
        // The scan's total is chosen by how the record was counted. With 120 scanned and 118
        // recorded, diff is 2 and the status reads FAILED: 2 ELEMENT(s) ADDED TO MASTER FILE. A
        // diff of 0 means that only the checksum differs, so elements were modified.
        const int diff = (watermarkInfo_isCountOrphanCellComps(&w) ? m.count : m.countCellsOnce) - w.masterElementCount;
        text += format(L"This watermark was stamped on %ls\n", timeText(w.certificationTime).c_str());
        if (first)
            text += format(L"The first element change was made on:\n %ls\n", timeText(UInt32(first)).c_str());
        if (last)
            text += format(L"The last element change was made on:\n %ls\n", timeText(UInt32(last)).c_str());
        /* a watermark crossed earlier keeps the time; a valid one is crossed after this */
        text += !valid && w.invalidationTime
                    ? format(L"This watermark was invalidated on:\n %ls\n", timeText(w.invalidationTime).c_str())
                    : std::wstring(L"This watermark has been invalidated\n");
        if (diff)
        {
            const wchar_t* how = diff > 0 ? L"added to" : L"deleted from";
            text += std::abs(diff) == 1 ? format(L"1 element was %ls the master model\n", how)
                                        : format(L"%d elements were %ls the master model\n", std::abs(diff), how);
            return format(L"FAILED: %d ELEMENT(s) %ls MASTER FILE", std::abs(diff),
                          diff > 0 ? L"ADDED TO" : L"DELETED FROM");
        }
        if (changed == 1)
            text += L"1 element was modified in the master model\n";
        else if (changed > 1)
            text += format(L"%d elements were modified in the master model\n", changed);
        return L"FAILED: MASTER FILE MODIFIED";
    }
    if (!accepted)
    {
        showMessage(format(L"WARNING: This watermark was created with the 'Certify Design Settings' toggle %ls; however "
                           L"this toggle is currently turned %ls in the Advanced Settings dialog box.\n\nSince these two "
                           L"methods scan a different number of elements, the watermark may appear to be invalid even "
                           L"though it is not. Please change this setting so the correct value can be determined.",
                           (w.optionWord & 0x4) ? L"ON" : L"OFF", run.options.designSettings ? L"ON" : L"OFF"),
                    MSGBOX_ICON_WARNING);
        return L"FAILED: DIFFERING SCAN SETTINGS";
    }
    if (refs)
    {
        // run.slots includes the master model. With 4 slots against a modelCount of 3, one
        // reference was attached; a negative difference means detached. This is tested before the
        // elements, whose totals would differ as a consequence.
        const int models = run.slots - int(w.modelCount);
        if (models)
        {
            *newState = kStateModified;
            const wchar_t* how = models > 0 ? L"ATTACHED" : L"DETACHED";
            const wchar_t* lower = models > 0 ? L"attached" : L"detached";
            text += std::abs(models) == 1 ? format(L"1 reference file was %ls\n", lower)
                                          : format(L"%d reference files were %ls\n", std::abs(models), lower);
            return format(L"FAILED: %d REF(s) %ls", std::abs(models), how);
        }
        // Either way of counting orphan cells may match the record; the difference shown is taken
        // from the full total.
        if (total != w.refElementTotal && totalOnce != w.refElementTotal)
        {
            *newState = kStateModified;
            const int diff = int(total - w.refElementTotal);
            const wchar_t* lower = diff > 0 ? L"added to" : L"deleted from";
            text += std::abs(diff) == 1 ? format(L"1 element was %ls the reference files\n", lower)
                                        : format(L"%d elements were %ls the reference files\n", std::abs(diff), lower);
            return format(L"FAILED: %d ELEMENT(s) %ls REF FILES", std::abs(diff), diff > 0 ? L"ADDED TO" : L"DELETED FROM");
        }
        // The second sum is accepted only for runs that computed checksum D, as it would otherwise
        // be a sum of unused values.
        if (sumB != w.refChecksum && !(run.withCD && sumD == w.refChecksum))
        {
            *newState = kStateModified;
            text += refChanged == 1 ? std::wstring(L"Watermark invalidated by one modified element in a reference file\n")
                    : refChanged > 1
                        ? format(L"Watermark invalidated by %d element modifications to reference files\n", refChanged)
                        : std::wstring(L"Watermark invalidated by modifications to reference files\n");
            return L"FAILED: ONE OR MORE REFS MODIFIED";
        }
    }
    // Comes after the content tests, so a drawing that was also modified is reported as modified
    // and not as tampered with.
    if (w.tampered)
    {
        *newState = kStateModified;
        text += L"Watermark has been tampered with";
        return L"FAILED: TAMPERED WATERMARK";
    }
    if (valid)
        return (w.runFlags & 2u) ? L"UNDETERMINED" : L"CERTIFIED";
    // The content matches, but an earlier run crossed the watermark. Its stored state tells why:
    // modified, another nonzero state for a failed conformance report, or 0 for an unknown reason.
    if (w.state == kStateModified)
    {
        text += changed ? format(L"Watermark invalidated by changes to %d elements in the master model.\n", changed)
                        : std::wstring(L"Watermark invalidated by non-graphical changes or deletions from the master file");
        return refs ? L"FAILED: ONE OR MORE REFS MODIFIED" : L"FAILED: MASTER FILE MODIFIED";
    }
    if (w.state != 0)
    {
        text += L"Watermark invalidated by a failed conformance report";
        return L"FAILED: ERRORS FOUND";
    }
    text += L"Watermark invalid";
    return L"FAILED: WATERMARK INVALID";
}

int verifyAll(FileRun& f, UInt32 filePos, DgnModelRefP model)
{
    CERTIFY_RUN& run = *f.run;
    for (auto& w : run.watermarks)
    {
        // A filePos of 0 judges all watermarks found. Otherwise only the one at that position is
        // judged, and a model, if given, has to match as well, since positions can repeat between
        // files.
        if (filePos && (w.filePos != filePos || (model && w.model != model)))
            continue;
        int newState = 0;
        const bool wasValid = watermarkInfo_isSetValid(&w);
        std::wstring status = judge(f, w, &newState);
        // A watermark is crossed once, when it was valid until now and lies in the master model.
        // rejectWith writes its own row when it fails; on success the row below shows the new
        // state.
        if (wasValid && newState && w.model == run.root && rejectWith(f, w, newState) != QX_SUCCESS)
            return QX_ERROR;
        f.status(status, &w);
    }
    return QX_SUCCESS;
}

} // namespace certifyengine

// Runs in fixed order: open the drawing, gather the settings, check the watermark cell, read the
// valid watermarks, walk the models, then place or judge, save, and return to the previous
// drawing. A drawing that cannot be found is reported as MISSING DGN with QX_SUCCESS, so a batch
// can go on. The count pointers may be null; reportText, if given, must hold
// CERTIFY_REPORT_TEXT_CHARS characters.
int certify_processFile(const WChar* designFile, const WChar* compareFile, BATCH_PROCESS_Args* report,
                        TChar* reportText, UInt32 filePos, DgnModelRefP model, const UserProfile* user,
                        const TChar* featureTables, const CERTIFY_RUN_SETTINGS* settings,
                        const TChar* storedExclusions, bool place, bool verify, bool replaceWatermarks,
                        const WATERMARK_CERTIFY_OPTIONS* options, int nestingDepth,
                        const QXLIB_CHECKSUMOPTIONS* checksumOptions, UInt32 expiryTime,
                        const DICTIONARY_SETTINGS_PERIOD* period, QXLIB_LINKEDLISTNODE* changes, int* watermarkCount,
                        int* skippedCount, int* markerCount)
{
    using namespace certifyengine;
    // The outputs are cleared before the first return, so the caller does not read old counts
    // after an early end.
    for (int* count : {watermarkCount, skippedCount, markerCount})
        if (count)
            *count = 0;
    if (reportText)
        reportText[0] = 0;
    if (!designFile)
        return QX_ERROR;
    struct ClearBlock
    {
        ~ClearBlock() { certify_unblockWatermarks(); }
    } clearBlock;

    FileRun f{report, designFile, {}};
    logLine(format(L"Certify on file with display name '%ls'", designFile));
    wchar_t file[QXDGNFILE_DISPLAYNAME_SIZE] = L"", modelName[QXDGNFILE_MODELNAME_SIZE] = L"",
            logical[QXDGNFILE_DISPLAYNAME_SIZE] = L"";
    // compareFile, when given, is the drawing that is opened and certified, while log and report
    // rows go on naming designFile.
    const WChar* named = compareFile && compareFile[0] ? compareFile : designFile;
    if (qxDgnFile_parseDisplayName(named, file, modelName, logical) != QX_SUCCESS)
    {
        /* a cut name would certify another drawing */
        logLine(format(L"ERROR: The display name '%ls' names no drawing, or a file or model name longer than a "
                       L"name holds.",
                       named));
        f.status(L"MISSING DGN");
        f.writeRows();
        return QX_SUCCESS;
    }
    wchar_t previous[QXDGNFILE_DISPLAYNAME_SIZE] = L"";
    // Noted before another drawing is opened, to come back to it at the end. A drawing that is
    // already active is not opened again, and then nothing has to be restored.
    qxDgnFile_getActiveDgnName(previous, true);
    const bool opened = file[0] && !qxDgnFile_isActive(file, modelName);
    if (opened && qxDgnFile_openDesignAndModel(file, modelName[0] ? modelName : nullptr) != SUCCESS)
    {
        f.status(L"MISSING DGN");
        f.writeRows();
        return QX_SUCCESS;
    }

    auto run = std::make_unique<CERTIFY_RUN>();
    struct FreeRun
    {
        CERTIFY_RUN* run;
        // Declared after run, so the records are released before the structure that holds them.
        ~FreeRun() { certify_freeRun(run); }
    } freeRun{run.get()};
    f.run = run.get();
    // Taken only after the drawing has been opened; before that, the active model would be the
    // previous drawing's.
    run->root = mdlModelRef_getActive();
    wchar_t active[QXDGNFILE_DISPLAYNAME_SIZE] = L"";
    mdlModelRef_getFileName(run->root, active, QXDGNFILE_DISPLAYNAME_SIZE);
    run->certifiedFile = active;
    if (options)
        run->options = *options;
    const bool signature = run->options.digitalSignature;
    run->markerCell = expandName(user ? (signature ? user->cSignatureMarkerCellA : user->cCertifyMarkerCellA) : "");
    run->watermarkCell = expandName(user ? (signature ? user->cSignatureCellA : user->cWatermarkCellA) : "");
    run->nestingDepth = nestingDepth;
    if (checksumOptions)
        run->checksum = *checksumOptions;
    else
        watermark_setCurrentChecksumOptions(&run->checksum);
    run->place = place;
    // Errors already counted in the report make this a failed run: placeAll then places nothing,
    // and valid watermarks are failed.
    run->failedRun = report && report->iNumErrors > 0;
    run->currentExclusions = wideOfT(settings ? settings->exclusionCells : nullptr);
    run->ignoredLevels = wideOfT(settings ? settings->ignoredLevels : nullptr);
    run->excludedLevels = wideOfT(gSettings.config.cWatermarkLevelExclusionsP);
    run->storedExclusions = wideOfT(storedExclusions);
    run->changes = changes;
    run->lastChange = nullptr;
    // Points into f, which is declared before run and so outlives it. The model walk adds its
    // abort note through this pointer.
    run->reportText = &f.text;

    /* the watermark cell must exist before anything is placed */
    bool cellMissing = false;
    if (place)
    {
        const char* library = user ? (signature ? user->cSignatureCellLibA : user->cWatermarkCellLibA) : "";
        const std::wstring lib = expandName(library);
        if (!lib.empty())
            qxCell_attachLibrary(nullptr, lib.c_str(), nullptr, false, false);
        BlockWatermarks block;
        /* only whether a library holds it: its path is not wanted, so a long one does not fail */
        if (run->watermarkCell.empty() || (qxCell_findCell(run->watermarkCell.c_str(), nullptr, 0) != QX_SUCCESS &&
                                           qxCell_findCellInStdLibs(nullptr, run->watermarkCell.c_str()) != QX_SUCCESS))
        {
            /* the library named for the run is the one to blame when it is not there */
            if (!lib.empty() && _waccess(lib.c_str(), 0) != 0)
                showMessage(format(L"ERROR: Certification failure - the WaterMark cell library '%ls' does not exist, so "
                                   L"the WaterMark cell '%ls' could not be found.\n\nPlease check the cell library "
                                   L"named for the run (WaterMarkCellLibrary).",
                                   lib.c_str(), run->watermarkCell.c_str()),
                            MSGBOX_ICON_CRITICAL);
            else
                showMessage(format(L"ERROR: Certification failure - the WaterMark cell '%ls' could not be found in any cell "
                                   L"libraries defined by 'MS_CELLLIST'.\n\nPlease check that you have the correct cell "
                                   L"library installed.",
                                   run->watermarkCell.c_str()),
                            MSGBOX_ICON_CRITICAL);
            f.status(L"MISSING WATERMARK LIB CELL");
            cellMissing = true;
            // Placing is given up but the run goes on: the models are still walked, and markers
            // and watermarks are still counted and reported. cellMissing then keeps the watermarks
            // from being judged or failed.
            place = false;
            run->place = false;
        }
    }

    watermarkRead_findValidWatermarks();
    // The most recent valid watermark supplies the lists and the date for the check. Entries
    // without a file position are passed over, and on equal times the earlier entry stays.
    const WATERMARK_INFO* newest = nullptr;
    for (int i = 0; i < watermark_numActive && i < WATERMARK_ARRAY_MAX; ++i)
        if (watermark_active[i].filePos &&
            (!newest || watermark_active[i].info.certificationTime > newest->certificationTime))
            newest = &watermark_active[i].info;
    if (newest)
    {
        // Null means that the caller has no list and the watermark's is used; an empty list from
        // the caller is kept as it is. For the two level lists, a configured one goes before the
        // watermark's.
        if (!storedExclusions)
            run->storedExclusions = wideOfT(newest->excludedCells);
        if (run->excludedLevels.empty())
            run->excludedLevels = wideOfT(newest->excludedLevels);
        if (run->ignoredLevels.empty())
            run->ignoredLevels = wideOfT(newest->ignoredLevels);
        run->changedAfter = newest->certificationTime;
    }
    if (place)
    {
        certify_sendKeyin(gSettings.config.cCertifyPrewatermarkKeyinP);
        /* the current list as it is configured, then the cells of the valid watermarks
           it lacks; a list that gains nothing stays empty and the current one is stored */
        std::vector<std::wstring> combined = listMembers(run->currentExclusions);
        std::wstring              added;
        for (int i = 0; i < watermark_numActive && i < WATERMARK_ARRAY_MAX; ++i)
            for (const auto& cell : listMembers(wideOfT(watermark_active[i].info.excludedCells)))
                if (!listHas(combined, cell))
                {
                    combined.push_back(cell);
                    // Quotes were taken off by listMembers, so a member holding a separator needs
                    // them again. With A configured and A;"B;C" in a watermark, only B;C is added
                    // and the combined list becomes A,"B;C".
                    const bool quote = cell.find_first_of(L",;") != std::wstring::npos;
                    added += (added.empty() ? L"" : L",") + (quote ? L"\"" + cell + L"\"" : cell);
                }
        if (!added.empty())
            run->combinedExclusions = run->currentExclusions.empty() ? added : run->currentExclusions + L"," + added;
    }
    else
    {
        /* older watermarks took fewer lists into account */
        if (newest && watermark_isVersionEqualOrLower(newest, TEXT("7.0.21")))
        {
            run->storedExclusions.clear();
            run->excludedLevels.clear();
        }
        /* such a watermark stored no ignored-level list of its own; the configured
           levels stay out of the scan all the same */
        if (newest && watermark_isVersionEqualOrLower(newest, TEXT("7.1.22")))
            run->ignoredLevels = wideOfT(gSettings.config.cCheckIgnoredLevelsP);
        // The extra sums cost time, so a check computes them only if some valid watermark is old
        // enough to need them. One of version 6.04.05 turns on C and D, one of 6.04.04 turns on A
        // as well.
        run->withA = run->withCD = false;
        for (int i = 0; i < watermark_numActive && i < WATERMARK_ARRAY_MAX; ++i)
        {
            run->withA |= watermark_isVersionEqualOrLower(&watermark_active[i].info, TEXT("6.04.04"));
            run->withCD |= watermark_isVersionEqualOrLower(&watermark_active[i].info, TEXT("6.04.05"));
        }
    }

    int result = QX_SUCCESS;
    // The host's abort handling is on only for the walk and is turned off again before anything is
    // placed or crossed.
    mdlSystem_extendedAbortEnable(true);
    qxDgnFile_processRefModels(certify_checksumModelFunc, run->root, kReferenceWalk, run.get());
    mdlSystem_extendedAbortEnable(false);
    if (run->aborted)
    {
        f.status(L"USER ABORTED");
        result = QX_ERROR;
    }
    else
    {
        // The slots filled up to the limit stay valid. A check goes on with them after the status
        // row, and only a placing run asks the user first.
        if (run->limitReached)
        {
            f.status(L"EXCEEDED 255 REFS LIMITATION");
            wchar_t display[QXDGNFILE_DISPLAYNAME_SIZE] = L"";
            mdlModelRef_getDisplayName(run->root, display, QXDGNFILE_DISPLAYNAME_SIZE);
            if (place && !askToContinue(L"Exceeded Reference File Limitation",
                                        format(L"The model:\n '%ls'\ncontains more than 255 reference files.\n"
                                               L"Quillmarsh watermarks can only certify the contents of the first 255 "
                                               L"files. Changes to references above this will be ignored.\n\nContinue "
                                               L"with certification?",
                                               display),
                                        &gSettings.dialog.prompts.disabled.iExceeded255Refs))
            {
                f.status(L"USER CANCELLED CERTIFY");
                result = QX_ERROR;
            }
        }
        if (result == QX_SUCCESS)
        {
            for (const auto& name : run->invalidMarkers)
                f.status(format(L"INVALID MARKER CELL '%ls'", name.c_str()));
            int matching = 0;
            for (const auto& m : run->markers)
                matching += matchesPattern(wideOfT(m.cellName), run->markerCell);
            // True when markers exist but none matches the configured name, or when there are
            // neither markers nor watermarks. A drawing with only watermarks is not counted, as it
            // can be certified again by replacing them.
            const bool noMarker = (!run->markers.empty() && !matching) || (run->markers.empty() && run->watermarks.empty());
            if (!run->markers.empty() && !matching)
                f.status(format(L"MISSING MARKER CELL '%ls'", run->markerCell.c_str()));
            if (run->markers.empty() && run->watermarks.empty())
                f.status(L"MISSING MARKER CELL");
            if (!place && verify && run->watermarks.empty() && matching)
                f.status(L"NO WATERMARK");
            f.text += format(L"Total found marker cells: %d\n", int(run->markers.size()));
            f.text += format(L"Total found watermarks: %d\n\n", int(run->watermarks.size()));
            f.text += L"Watermark details...\n";
            if (place)
                result = placeAll(f, replaceWatermarks, user, featureTables, expiryTime, period);
            /* a drawing asked to be certified that has no marker to certify at is not certified:
               the run did not do its work for it */
            if (place && noMarker && result == QX_SUCCESS)
            {
                errorMsg_logInfoV(TEXT("ERROR: The design file '%ls' was not certified: it holds no marker cell '%ls'."),
                                  designFile, run->markerCell.c_str());
                result = QX_ERROR;
            }
            else if (!cellMissing && run->failedRun)
            {
                int failed = 0;
                result = failWithErrors(f, false, featureTables, &failed);
            }
            else if (!cellMissing && verify)
                result = verifyAll(f, filePos, model);
        }
    }
    // Given out after an abort or an error as well, with whatever had been collected until then.
    if (watermarkCount)
        *watermarkCount = int(run->watermarks.size());
    if (markerCount)
        *markerCount = int(run->markers.size());
    if (skippedCount)
        *skippedCount = f.skipped;
    /* the host keeps a drawing's changes until it is saved: the watermarks placed or
       crossed here are kept before another drawing is opened */
    if (f.changed && mdlSystem_saveDesignFile() != SUCCESS)
    {
        f.rows.clear();
        f.status(L"ERROR SAVING DGN");
        errorMsg_logInfoV(TEXT("ERROR: The design file '%ls' could not be saved: its watermarks were not kept."),
                          designFile);
        result = QX_ERROR;
    }
    // Only when this function opened the drawing. A failure adds a row but leaves the result
    // alone, as the work on the drawing itself is done.
    if (opened && previous[0] && qxDgnFile_openDesignAndModel(previous, nullptr) != SUCCESS)
        f.status(format(L"RESTORE DGN %ls FAILED", previous));
    // Comes after saving and restoring, so that rows from both steps are included.
    f.writeRows();
    if (reportText)
    {
        // A longer report is cut to the caller's buffer. The last place is set to zero in any
        // case, because the converted text can fill all the places before it.
        std::wstring text = f.text.substr(0, CERTIFY_REPORT_TEXT_CHARS - 1);
        qxTChar_fromwcs(reportText, text.c_str(), CERTIFY_REPORT_TEXT_CHARS - 1);
        reportText[CERTIFY_REPORT_TEXT_CHARS - 1] = 0;
    }
    return result;
}
