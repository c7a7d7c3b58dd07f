/* The bilingual import: the batch output file read back record by record, each record's
   text replaced in place by a bilingual text carrying the record's two texts. A design
   file is opened once for the records that follow one another in it, and its graphic
   groups are found through one index built when it is first needed. */
#include "batchBilingual.h"
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <memory>
#include "batchActiveFile.h"
#include "draftText.h"
#include "errorMsg.h"
#include "featureActiveSettings.h"
#include "featureForest.h"
#include "featureKeyinParse.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlElement.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "mdlSelect.h"
#include "qxData.h"
#include "qxDB.h"
#include "qxDgnFile.h"
#include "qxScan.h"
#include "qxTChar.h"
#include "qxTextFile.h"
#include "scan.h"
#include "toolsDrawingScale.h"

namespace batchbilingual {

// Replaces bilingual texts in design files with the texts listed in an import file.
// batch_importBilingualText collects a record's fields through batchBilingual_readFields, over
// several lines if need be, and hands the complete record to placeRecord. The record travels in
// the global draftTextSettings, which is zeroed, filled from the line and then completed from the
// old text found in the drawing. When the first field changes, openDesign saves the drawing just
// worked on before it opens the next, and the group index starts afresh. The last drawing is saved
// before the starting file is opened again.
constexpr int    BOX_INFO = -97, BOX_QUESTION = -112, BOX_WARNING = -119;
constexpr int    ICON_CRITICAL = 4;
// A record's fields in order: design file with an optional model after '?', first text, second
// text, feature path, default feature name, graphic group and three coordinates. They are
// addressed as f[0] to f[8], so a change of order or count has to be followed wherever f is
// indexed.
constexpr size_t FIELD_COUNT = 9;
constexpr size_t FILE_FIELD_MAX = 255, NAME_FIELD_MAX = 255, NUMBER_FIELD_MAX = 63;
// The longest text without its terminator, so a field handed to storeText needs 512 bytes.
constexpr size_t TEXT_BYTES_MAX = 511;
constexpr int    FEATURE_TYPE_Dimension = 6;

// iNonGraphical wins: it makes the answer false even while graphicsMode is on.
bool graphical()
{
    return gSettings.graphicsMode && !gSettings.iNonGraphical;
}

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// Only spaces and tabs come off, so a carriage return at the end of a line stays, and the import
// loop has to test for a lone one itself. A text of blanks alone gives an empty string.
std::wstring trimmed(const std::wstring& text)
{
    size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The import compares the whole first field with this, model part included: 'a.dgn?One' and
// 'A.DGN?one' name the same open drawing, while another model after the '?' leads to a new
// opening.
bool sameNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i])))
            return false;
    return true;
}

// What became of a text in storeText. Cut is only warned about and the text is still placed;
// Foreign keeps the old text in the drawing and makes the import return an error.
enum class Stored { Whole, Cut, Foreign };

/* "\n" (two characters) back to a line break and "\\" to one backslash, as the export
   writes them; any other backslash stays as it stands (files of older exports). The text
   is cut to its stored size after that (Cut); Foreign when it holds a character that
   Windows-1252, the drawing's text, cannot hold. */
Stored storeText(char* field, const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
        // Both characters of a pair are consumed at once, which keeps an escaped backslash apart
        // from a following n: the four characters a, \, \, n become a, \, n and not a line break.
        // A backslash at the very end meets the zero in next and is copied as it is.
        if (text[i] == L'\\' && (next == L'n' || next == L'\\'))
        {
            out += next == L'n' ? L'\n' : L'\\';
            ++i;
        }
        else
            out += text[i];
    }
    // The size is measured after the pairs are resolved, so a text of 512 characters with one line
    // break written as two comes to 511 and is kept whole.
    const bool cut = out.size() > TEXT_BYTES_MAX;
    if (cut)
        out.resize(TEXT_BYTES_MAX);
    qxData_wideToCp1252Field(field, TEXT_BYTES_MAX + 1, out.c_str());
    WChar back[TEXT_BYTES_MAX + 1];
    // Converting the stored bytes back and comparing shows whether a character was lost on the
    // way. The comparison uses the text already cut, so a foreign character beyond the 511th gives
    // Cut, and Foreign outranks Cut when both apply.
    qxData_wideFromCp1252Field(back, std::size(back), field, TEXT_BYTES_MAX + 1);
    return out != back ? Stored::Foreign : cut ? Stored::Cut : Stored::Whole;
}

/* Saves the active drawing; an ERROR naming it when that fails. */
bool saveActive(ScanStatisticsS* statistics);

/* The active model's first element of each graphic group, by one scan of the model. */
struct GroupIndex
{
    // Graphic group number to the file position of the first element met in that group.
    std::map<UInt32, UInt32> firstOf;
    bool                     built = false;

    // Called for the scanned elements, with the map's address as its one extra argument. Group 0
    // means the element belongs to no group and is left out. emplace does not overwrite, so with
    // group 7 met at 400 and then at 460 the map keeps 400.
    static int note(MSElementDescr* dscr, unsigned filePos, DgnModelRefP, va_list args)
    {
        using Index = std::map<UInt32, UInt32>;
        Index* index = va_arg(args, Index*);
        UInt32 group = 0;
        if (dscr && mdlElement_getProperties(nullptr, &group, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             &dscr->el) == SUCCESS &&
            group)
            index->emplace(group, UInt32(filePos));
        return 0;
    }

    void build(DgnModelRefP model)
    {
        firstOf.clear();
        // Set before the scan, so a model without groups, or one whose scan item could not be
        // made, is not scanned again for the records that follow.
        built = true;
        ScanCriteria* scan = qxScan_createScanItem(model, nullptr, nullptr, nullptr, nullptr, 0,
                                                   scan_setLastSavedElementTypes, false, QXSTRING_WILDCARD_None, false);
        if (!scan)
            return;
        // The address must have exactly the type that note reads with va_arg; the compiler does
        // not check the two against each other.
        qxScan_processElementsV(scan, note, false, false, &firstOf);
        qxScan_destroyScanItem(&scan);
    }

    /* the group's first element, taken out of the index (its text is about to go) */
    UInt32 take(DgnModelRefP model, UInt32 group)
    {
        // The scan waits for the first record that needs it, so a drawing whose records are all
        // passed over is never scanned.
        if (!built)
            build(model);
        auto it = firstOf.find(group);
        if (it == firstOf.end())
            return 0;
        const UInt32 pos = it->second;
        // Erasing the entry makes a second record for the same group find nothing while this index
        // lives. Its position would point at a text that the first record is about to replace.
        firstOf.erase(it);
        return pos;
    }
};

using StartFile = BatchActiveFile;

// A null statistics pointer turns counting off, so callers need no test of their own.
void countStat(ScanStatisticsS* statistics, int counter, int by = 1)
{
    if (statistics)
        statistics->counts[counter] += by;
}

// Each half of the record is replaced only where its key-in is set; an empty key-in leaves that
// half as the caller had it. The half is zeroed before the key-in is read into it, so nothing of
// an earlier setting mixes in.
void settingsFromKeyins(DRAFT_BILINGUAL_TEXT* record)
{
    const bool shapes = gSettings.config.bCheckShapesAsLinear != 0;
    if (gSettings.config.cBilingualTextKeyin1A[0])
    {
        std::memset(&record->featureSettings1, 0, sizeof record->featureSettings1);
        featureDefine_dialogFromKeyin(&record->featureSettings1, gSettings.config.cBilingualTextKeyin1A,
                                      QXFEATURE_TYPE_Text, shapes);
    }
    if (gSettings.config.cBilingualTextKeyin2A[0])
    {
        std::memset(&record->featureSettings2, 0, sizeof record->featureSettings2);
        featureDefine_dialogFromKeyin(&record->featureSettings2, gSettings.config.cBilingualTextKeyin2A,
                                      QXFEATURE_TYPE_Text, shapes);
    }
}

// Opened lets the records be placed, Skip passes over the records of this file and goes on with
// the next one, and Stop and Fail both end the reading. Fail also sets the import's result to an
// error.
enum class OpenResult { Opened, Skip, Stop, Fail };

/* Opens the record's design file and model and readies it for placing. */
bool saveActive(ScanStatisticsS* statistics)
{
    if (mdlSystem_saveDesignFile() == SUCCESS)
        return true;
    // The name is asked of the host because the drawing being saved is the one opened for earlier
    // records, not the one the current record names.
    wchar_t active[MAXFILELENGTH] = L"";
    qxDgnFile_getActiveDgnName(active, true);
    errorMsg_logInfoV(TEXT("ERROR: The design file '%ls' could not be saved: its imported texts were not kept."),
                      active);
    countStat(statistics, SCAN_STAT_ERRORS);
    return false;
}

/* Opens the record's design file and model and readies it for placing; *saved false when
   the drawing before it could not be saved. */
OpenResult openDesign(const std::wstring& file, const std::wstring& model, const WChar* databaseName,
                      const WChar* fileDsnDirs, ScanStatisticsS* statistics, bool* saved)
{
    *saved = saveActive(statistics);
    if (qxDgnFile_openDesignAndModel(file.c_str(), model.empty() ? nullptr : model.c_str()) != QX_SUCCESS)
    {
        // The question names the model only when the record gave one. OK goes on with the batch
        // without this file; any other answer ends it.
        const int answer =
            model.empty()
                ? errorMsg_logMessageV(BOX_QUESTION, ICON_CRITICAL, true,
                                       TEXT("BSIERROR: Couldn't open design file:\n\n '%ls'\n\nContinue batch ")
                                       TEXT("operation?"),
                                       file.c_str())
                : errorMsg_logMessageV(BOX_QUESTION, ICON_CRITICAL, true,
                                       TEXT("BSIERROR: Couldn't open design file:\n '%ls'\nand model:\n '%ls'\n for ")
                                       TEXT("input.\n\nContinue batch operation?"),
                                       file.c_str(), model.c_str());
        return answer == ACTIONBUTTON_OK ? OpenResult::Skip : OpenResult::Stop;
    }
    if (gSettings.config.cBilingualTextInitialKeyinA[0])
    {
        // Held on the heap and needed only until featureSettings_setActive has taken the key-in's
        // dimension settings.
        auto dimension = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        featureDefine_dialogFromKeyin(dimension.get(), gSettings.config.cBilingualTextInitialKeyinA,
                                      FEATURE_TYPE_Dimension, gSettings.config.bCheckShapesAsLinear != 0);
        featureSettings_setActive(dimension.get(), false, 1.0);
    }
    // Only report type 0 needs the database. It is attached again only when no name was given or
    // that database is no longer active after the change of design file.
    if (gSettings.dialog.report.iType == 0 && !(databaseName && *databaseName && qxDB_isDBActive(databaseName)) &&
        qxDB_attachDatabase(databaseName ? databaseName : L"", fileDsnDirs) != QX_SUCCESS)
    {
        errorMsg_logMessage(TEXT("BSIERROR: Couldn't reattach to report database."), BOX_INFO, ICON_CRITICAL, true);
        return OpenResult::Fail;
    }
    double scale = 0;
    char   multi[256] = "";
    // A drawing without a scale counts as an error and works on with the default scale, unless the
    // configuration allows drawings to have none. In that case neither the count nor the scale is
    // touched.
    if (toolsDrawingScale_get(&scale, multi, gSettings.config.cBorderSheetsP, false, qxDgnFile_getActiveModel()) !=
            QX_SUCCESS &&
        !gSettings.config.bDrawingScaleAllowNone)
    {
        countStat(statistics, SCAN_STAT_ERRORS);
        gSettings.dialog.tools.drawingScale.ActiveScale = gSettings.dialog.feature.dDefaultScale;
    }
    return OpenResult::Opened;
}

/* Places one record's texts in place of its group's text. */
int placeRecord(const std::vector<std::wstring>& f, GroupIndex& index, ScanStatisticsS* statistics)
{
    DRAFT_BILINGUAL_TEXT& global = gSettings.dialog.tools.draftTextSettings;
    mdlSelect_freeAll();
    settingsFromKeyins(&global);
    DgnModelRefP model = qxDgnFile_getActiveModel();
    global.modelRef = model;

    // The lookup comes before the old text is read, because the position it returns is what
    // draftText_readAllElms and draftText_placeInstead both work from.
    const UInt32 pos = index.take(model, UInt32(global.GraphicGroup));
    if (!pos)
        return QX_SUCCESS;   /* nothing of the group here: the record is done */
    if (mainUtility_handleUserAbort(TEXT("Abort Scanning Design file ?"), graphical()))
    {
        gSettings.dialog.report.biAbortReport = true;
        return QX_SUCCESS;
    }

    // The old text is read into a record of its own, so the new strings already waiting in the
    // global one are not overwritten.
    auto local = std::make_unique<DRAFT_BILINGUAL_TEXT>();
    std::memset(local.get(), 0, sizeof *local);
    draftText_readAllElms(local.get(), pos, model);
    bool  justified = false;
    Int32 justification = 0;
    // The old justification is taken from the first text that is marked as defined by an element,
    // and from the second only when the first is not. With neither marked, the settings made below
    // stand.
    if (local->featureSettings1.iTagWildcardLevel == DRAFTTEXT_ELEMENT_DEFINED)
    {
        justified = true;
        justification = local->featureSettings1.required.iTextJustification;
    }
    else if (local->featureSettings2.iTagWildcardLevel == DRAFTTEXT_ELEMENT_DEFINED)
    {
        justified = true;
        justification = local->featureSettings2.required.iTextJustification;
    }
    // The old text's options and points go over those in the global record, including the point
    // parsed from the record's line, so the new text stands where the old one does in the drawing.
    global.DimToggle = local->DimToggle;
    global.FrameOpt = local->FrameOpt;
    global.LeaderToggle = local->LeaderToggle;
    global.NumPoints = local->NumPoints;
    global.Angle = local->Angle;
    global.PlaceOpt = local->PlaceOpt;
    global.pointsSA1 = local->pointsSA1;
    global.pointsSA2 = local->pointsSA2;
    global.ulFilePos = Int32(pos);

    auto feature = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    featureDefaults_getByName(feature.get(), f[4].c_str(), true, true);
    // Points either into feature or into the feature forest, so feature has to live until the
    // settings are made active.
    QXLIB_SYMBOLOGYDIALOG* settings = &feature->dialog;
    if (!f[3].empty())
    {
        // Four TChar are reserved for one wide character, plus the terminator: a path of 10
        // characters gets 41, of which 40 are offered to the conversion.
        std::vector<TChar> name(4 * f[3].size() + 1, 0);
        qxTChar_fromwcs(name.data(), f[3].c_str(), name.size() - 1);
        // A feature path that is not found counts as an error but does not stop the record: the
        // default feature named in f[4] is used instead.
        if (QXLIB_SYMBOLOGYFEATURE* loaded = feature_getByFullName(gSettings.featureForest, name.data(), true, true))
            settings = &loaded->dialog;
        else
            countStat(statistics, SCAN_STAT_ERRORS);
    }
    featureSettings_setActive(settings, false, 1.0);
    draftText_initialiseSettings();
    if (justified)
    {
        // Both texts get the same justification and the same mark, whichever of the two old texts
        // supplied it.
        global.featureSettings1.iTagWildcardLevel = global.featureSettings2.iTagWildcardLevel =
            DRAFTTEXT_ELEMENT_DEFINED;
        global.featureSettings1.required.iTextJustification = justification;
        global.featureSettings2.required.iTextJustification = justification;
    }
    /* the old text goes only once the new one is placed */
    int       deleted = 0;
    const int status = draftText_placeInstead(&global, 0, false, model, pos, true, &deleted);
    countStat(statistics, SCAN_STAT_DELETED, deleted);
    if (status == QX_SUCCESS)
        countStat(statistics, SCAN_STAT_IMPORTED);
    return status;
}

} // namespace batchbilingual

// Appends to what fields already holds, which lets a record run over several lines: five fields
// from one line and four from the next make up nine. A comma at the end of a line adds no empty
// field, while two commas in a row do. Once wanted is reached, the rest of the line is ignored.
void batchBilingual_readFields(const std::wstring& line, std::vector<std::wstring>& fields, size_t wanted)
{
    using namespace batchbilingual;
    size_t i = 0;
    const size_t n = line.size();
    while (fields.size() < wanted)
    {
        while (i < n && isBlank(line[i]))
            ++i;
        if (i >= n || line[i] == L'\r' || line[i] == L'\n')
            return;
        std::wstring value;
        if (line[i] == L'"')
        {
            for (++i; i < n; ++i)
            {
                if (line[i] == L'"')
                {
                    // A doubled quote gives one quote and the text goes on: "a""b" is read as a"b.
                    // Commas and blanks inside the quotes belong to the value.
                    if (i + 1 < n && line[i + 1] == L'"')
                    {
                        value += L'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += line[i];
            }
            // Whatever stands between the closing quote and the next comma is dropped.
            while (i < n && line[i] != L',' && line[i] != L'\r' && line[i] != L'\n')
                ++i;
        }
        else
        {
            while (i < n && line[i] != L',' && line[i] != L'\r' && line[i] != L'\n')
                value += line[i++];
            value = trimmed(value);
        }
        fields.push_back(value);
        if (i < n && line[i] == L',')
            ++i;
        else
            return;
    }
}

int batch_importBilingualText(const WChar* inputFile, const WChar* databaseName, const WChar* fileDsnDirs,
                              ScanStatisticsS* statistics)
{
    using namespace batchbilingual;
    StartFile start;
    start.remember();
    // The lock is switched on for the whole import and put back only if it was off before. Each
    // return after this point has to call restoreLock.
    const bool lockWasOn = mdlParams_getLock(DRAFTTEXT_LOCK_Modify);
    if (!lockWasOn)
        mdlParams_setLock(DRAFTTEXT_LOCK_Modify, true);
    const auto restoreLock = [lockWasOn] {
        if (!lockWasOn)
            mdlParams_setLock(DRAFTTEXT_LOCK_Modify, false);
    };

    QXTextFile         in{};
    const std::wstring path = inputFile ? inputFile : L"";
    std::vector<TChar> pathT(4 * path.size() + 1, 0);
    if (!path.empty())
        qxTChar_fromwcs(pathT.data(), path.c_str(), pathT.size() - 1);
    if (path.empty() || qxTextFile_open(&in, pathT.data(), QXTEXTFILE_READ) != QX_SUCCESS)
    {
        errorMsg_logMessageV(BOX_WARNING, ICON_CRITICAL, true,
                             TEXT("BSIERROR: Couldn't open file for input:\n\n '%ls'\n\nBatch operation aborted."),
                             path.c_str());
        restoreLock();
        return QX_ERROR;
    }

    // Holds the outcome of opening the current file and then of the last placement. It starts as
    // an error, so an input file without a complete record returns QX_ERROR.
    int                       s = QX_ERROR;
    bool                      stop = false, failed = false;
    std::wstring              previous;
    bool                      havePrevious = false;
    GroupIndex                index;
    std::vector<std::wstring> fields;
    TChar*                    raw = nullptr;
    while (!stop && qxTextFile_getTStringP(&in, &raw) == QX_SUCCESS)
    {
        std::wstring line;
        if (raw)
        {
            // The string read is copied into wide text at once, because it is freed just below.
            std::vector<WChar> wide(qxTChar_strlen(raw) + 1, 0);
            qxTChar_towcs(wide.data(), raw, wide.size() - 1);
            line = wide.data();
        }
        qxTextFile_freeTString(&raw);
        const std::wstring text = trimmed(line);
        // Blank lines and lines starting with '#' are passed over, also between two lines of one
        // record.
        if (text.empty() || text[0] == L'#' || text == L"\r")
            continue;
        batchBilingual_readFields(line, fields, FIELD_COUNT);
        if (fields.size() < FIELD_COUNT)
            continue;   /* the record goes on on the next line */

        std::vector<std::wstring> f;
        // Swapping takes the nine fields and leaves fields empty for the next record.
        f.swap(fields);
        f[0] = f[0].substr(0, FILE_FIELD_MAX);
        for (size_t k = 3; k <= 4; ++k)
            f[k] = f[k].substr(0, NAME_FIELD_MAX);
        for (size_t k = 5; k < FIELD_COUNT; ++k)
            f[k] = f[k].substr(0, NUMBER_FIELD_MAX);

        DRAFT_BILINGUAL_TEXT& global = gSettings.dialog.tools.draftTextSettings;
        // Zeroed for each record before the texts go in, so no text or option of the record before
        // remains.
        std::memset(&global, 0, sizeof global);
        const Stored first = storeText(global.String1, f[1]), second = storeText(global.String2, f[2]);
        global.GraphicGroup = Int32(std::wcstol(f[5].c_str(), nullptr, 10));
        global.pointsSA1 = {std::wcstod(f[6].c_str(), nullptr), std::wcstod(f[7].c_str(), nullptr),
                            std::wcstod(f[8].c_str(), nullptr)};

        if (!havePrevious || !sameNoCase(f[0], previous))
        {
            // Without a '?' find gives npos, and substr then takes the whole field as the file
            // name.
            const size_t       mark = f[0].find(L'?');
            const std::wstring file = trimmed(f[0].substr(0, mark));
            const std::wstring model = mark == std::wstring::npos ? std::wstring() : trimmed(f[0].substr(mark + 1));
            // The positions in the old index belong to the drawing that is about to be closed.
            index = GroupIndex();
            bool saved = true;
            const OpenResult opened = openDesign(file, model, databaseName, fileDsnDirs, statistics, &saved);
            failed = failed || !saved;
            switch (opened)
            {
            case OpenResult::Opened: s = QX_SUCCESS; break;
            case OpenResult::Skip: s = QX_ERROR; break;
            // continue leaves the switch and goes to the loop's condition, which sees stop before
            // another line is read.
            case OpenResult::Stop: stop = true; continue;
            case OpenResult::Fail:
                s = QX_ERROR;
                stop = true;
                continue;
            }
        }
        // Noted even when the file was skipped, so its other records do not bring the same
        // question up again.
        previous = f[0];
        havePrevious = true;
        if (s != QX_SUCCESS)
            continue;
        if (first == Stored::Foreign || second == Stored::Foreign)
        {
            /* the old text stays: placing it would store '?' for what the drawing cannot hold */
            errorMsg_logInfoV(TEXT("ERROR: The texts of graphic group %d in '%ls' hold characters a drawing's text ")
                              TEXT("cannot hold: the old text was kept."),
                              int(global.GraphicGroup), f[0].c_str());
            countStat(statistics, SCAN_STAT_ERRORS);
            failed = true;
            continue;
        }
        if (first == Stored::Cut || second == Stored::Cut)
            errorMsg_logInfoV(TEXT("WARNING: A text of graphic group %d in '%ls' was cut to %d characters."),
                              int(global.GraphicGroup), f[0].c_str(), int(TEXT_BYTES_MAX));
        s = placeRecord(f, index, statistics);
    }
    qxTextFile_close(&in);
    // The save stands first in the condition so that it runs even when an earlier record has
    // already failed.
    failed = !saveActive(statistics) || failed;
    start.reopen();
    restoreLock();
    return failed ? QX_ERROR : s;
}
