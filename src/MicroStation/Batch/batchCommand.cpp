/* The per-model work of the Batch Process pages. The Commands page changes something of
   the whole model; the Search/Replace page walks the model's matching elements once, from
   its start to the end position it had when the pass began (an element rewritten at the
   end is not met again), changing or exporting each, and writes what it did into three
   report lists. */
#include "batchCommand.h"
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <type_traits>
#include <set>
#include <string>
#include <vector>
#include "conformFind.h"
#include "draftText.h"
#include "errorMsg.h"
#include "featureCreate.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "featureTypes.h"
#include "ftm.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlFence.h"
#include "mdlFile.h"
#include "mdlInput.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "outputFile.h"
#include "qxData.h"
#include "qxDB.h"
#include "qxDgnFile.h"
#include "qxDgnModel.h"
#include "qxDialog.h"
#include "qxElm.h"
#include "qxFileSearch.h"
#include "qxList.h"
#include "qxStringMatchWildcards.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "qxTextFile.h"
#include "reportLog.h"
#include "reportScan.h"
#include "reportTables.h"
#include "scan.h"
#include "substDialog.h"
#include "toolsBranding.h"
#include "toolsDrawingScale.h"
#include "toolsServices.h"
#include "toolsSet.h"

namespace batchcmd {

// Carries out the batch's work on one model at a time. commandFunc_processModelsFunc runs either a
// search pass or one command, saves the active design, and only then writes the report rows. In a
// search pass conformFind_byFeature fills the shared element symbology, and processFound hands the
// element to commandFunc_searchReplaceElement or exportBilingual, which add rows to the lists in
// ModelPass. Counts collect in the global scanStats, which searchPass clears at its start and adds
// to the caller's statistics at its end. commandFunc_openXLSFileFromSeed stands apart: it copies a
// template workbook and queues a command for it.
constexpr int    BOX_QUESTION = -100, BOX_LONGINFO = -120;
constexpr int    ICON_CRITICAL = 4;
constexpr int    KEYIN_MAX = 255;
// The longest single key-in taken from a ';' list; the token buffer has one element more for the
// terminator.
constexpr int    QUOTED_NAME_MAX = 258;
constexpr UInt64 CMD_RUN_PROGRAM = 0x0306000000000000ULL;
// Stands in the two match reports for an exported element that fits no feature of the forest.
constexpr const char* UNKNOWN_FEATURE = "***UNKNOWN***";

// The numbers are compared with the page's iCommandType, so an entry put in the middle would shift
// the meaning of those after it. COMMAND_Keyin, for instance, is 6 only because six entries stand
// before it.
enum CommandType
{
    COMMAND_SetScale = 0,
    COMMAND_DeleteScale,
    COMMAND_SetMultiScale,
    COMMAND_DeleteMultiScale,
    COMMAND_Brand,
    COMMAND_Unbrand,
    COMMAND_Keyin,
    COMMAND_KeyinFile,
    COMMAND_VbaMacro,
    COMMAND_BasicMacro
};

// Compared with the page's iReplaceWithAction. processFound sends Text and Bilingual to the
// replacement and Export to the export.
enum ReplaceAction
{
    REPLACE_Text = 0,
    REPLACE_Cells = 1,
    REPLACE_Bilingual = 2,
    REPLACE_Export = 7
};

// The search action under which the bilingual replacement may run.
constexpr int SEARCH_Text = 0;
/* the bilingual replacement keeps words of at least this many letters apart */
constexpr int BILINGUAL_REPLACE_MODE = 3;

// Decides whether completion bars are shown and whether the abort check runs as graphical;
// iNonGraphical overrides graphicsMode.
bool graphical()
{
    return gSettings.graphicsMode && !gSettings.iNonGraphical;
}

// Windows-1252 holds one character in one byte, so bytes + 1 wide characters are enough for a full
// field and its terminator.
std::wstring wideOfField(const char* field, size_t bytes)
{
    std::vector<WChar> out(bytes + 1, 0);
    qxData_wideFromCp1252Field(out.data(), out.size(), field, bytes);
    return out.data();
}

// A null text gives an empty string, so report names may be passed on without a test.
std::wstring wideOfT(const TChar* text)
{
    if (!text)
        return std::wstring();
    std::vector<WChar> out(qxTChar_strlen(text) + 1, 0);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

// Reserves four TChar for each wide character and one for the terminator. The buffer is zeroed and
// its last element is never offered to the conversion, so an empty text comes out as a valid empty
// string.
std::vector<TChar> tcharOf(const std::wstring& text)
{
    std::vector<TChar> out(4 * text.size() + 1, 0);
    if (!text.empty())
        qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out;
}

// The loop ends at the first difference or where one text ends. The last comparison then tells
// equal texts from a mere beginning: for 'ab' and 'abc' it compares the terminator with 'c' and
// gives false. Neither pointer may be null.
bool sameTextNoCase(const WChar* a, const WChar* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::towlower(wint_t(*a)) != std::towlower(wint_t(*b)))
            return false;
    return *a == *b;
}

void count(ScanStatisticsS& stats, int counter)
{
    stats.counts[counter] += 1;
}

/* ---- the Commands page ---- */

void sendKeyin(const std::wstring& keyin, int literal)
{
    mdlInput_sendSynchronizedKeyin(keyin.c_str(), literal, -1, nullptr);
}

/* A text with ';' is several key-ins, each sent alone in order; a text without one is sent
   exactly as it is. */
void sendKeyins(const char* text)
{
    if (!std::strchr(text, ';'))
    {
        sendKeyin(wideOfField(text, std::strlen(text)), 0);
        return;
    }
    char token[KEYIN_MAX + 1];
    for (const char* p = text; *p;)
    {
        const int used = qxStringToken_getATokenExtN(token, p, " \t", " \t", nullptr, ";", nullptr, "\"", KEYIN_MAX);
        // Without this the loop would never end, since p moves on only by what the tokenizer used.
        if (used <= 0)
            break;
        p += used;
        // An empty piece between two separators is not sent as a key-in.
        if (token[0])
            sendKeyin(wideOfField(token, std::strlen(token)), 0);
    }
}

/* A key-in file: the name is stored and sent with exactly one pair of quotes. A name that
   holds a quote of its own cannot be quoted and is not sent. */
void runKeyinFile(char* field, size_t fieldBytes)
{
    std::wstring name = wideOfField(field, fieldBytes);
    // The field keeps the quoted name after the first run, so the next model finds quotes already
    // there. Pairs come off until none is left, which keeps the stored name at exactly one pair
    // however many models are processed.
    while (name.size() >= 2 && name.front() == L'"' && name.back() == L'"')
        name = name.substr(1, name.size() - 2);
    // After the pairs are gone, a remaining quote is one inside the name or a single one at an
    // end; both are refused, as is a name that was nothing but quotes.
    if (name.empty() || name.find(L'"') != std::wstring::npos)
        return;
    // Quoting is done in place, so the buffer has room beyond the name for the two quotes and the
    // terminator.
    std::vector<WChar> quoted(name.size() + QUOTED_NAME_MAX + 3, 0);
    std::wcscpy(quoted.data(), name.c_str());
#if defined(QM_HOST_MSV8I)
    if (mdlFile_quoteString(quoted.data(), QUOTED_NAME_MAX) != SUCCESS)
        return;
#else
    if (commandFunc_quoteString(quoted.data(), quoted.size()) != QX_SUCCESS)
        return;
#endif
    if (qxData_wideToCp1252Field(field, fieldBytes, quoted.data()) + 1 < std::wcslen(quoted.data()) + 1)
        return;   /* cut: the stored name would not be the one sent */
    // The leading '@' makes the host read key-ins from the named file.
    sendKeyin(L"@" + std::wstring(quoted.data()), 1);
}

/* ---- the Search/Replace page ---- */

/* What one model's pass shares with its elements. */
struct ModelPass
{
    DgnModelRefP                model = nullptr;
    const WChar*                designFile = nullptr;
    // Belongs to the caller and is only written to here; null when there is nothing to export to,
    // and processFound then exports nothing.
    QXTextFile*                 output = nullptr;
    QXLIB_LINKEDLISTNODE*       searchReplace = nullptr;
    QXLIB_LINKEDLISTNODE*       matchSummary = nullptr;
    QXLIB_LINKEDLISTNODE*       matchList = nullptr;
    // Groups already met in this model, whether their export worked or not.
    std::set<UInt32>            exportedGroups;
    // The search feature's name as the page shows it, written into the report rows of changed
    // elements.
    std::wstring                searchText;
    // Borrowed from searchPass, which owns the record and sets this back to null before it
    // returns. The pass itself lives on until its lists are logged.
    DRAFT_BILINGUAL_TEXT*       record = nullptr;
    // Matching tolerances of the model, fetched once by searchPass and used for the search as well
    // as for naming exported elements.
    double                      tolerance = 0, errorScale = 1;
    bool                        ranges = false;

    // The pass owns its three lists, and the rows are gone once it ends, so logPass has to run
    // before that. Hand the pass on by reference: a copy would destroy the same lists a second
    // time.
    ~ModelPass()
    {
        report_destroyList(&searchReplace);
        report_destroyList(&matchSummary);
        report_destroyList(&matchList);
    }
};

/* Exports the bilingual text group of the element once per model. A group with a text
   longer than the record holds is not exported but counted as an error and logged: the
   import would put the cut or empty text back in its place. */
void exportBilingual(ModelPass& pass, MSElementDescr* element, UInt32 filePos, UInt64 elementId,
                     QXLIB_ELEMENTSYMBOLOGY* symbology)
{
    if (!draftText_isBilingualText(&element->el))
        return;
    UInt32 group = 0;
    mdlElement_getProperties(nullptr, &group, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &element->el);
    // Several elements of one group can match the search, but the whole group is exported at the
    // first of them. The group is entered before its texts are read, so one that cannot be
    // exported is counted and logged once and not again for its other elements.
    if (group == 0 || !pass.exportedGroups.insert(group).second)
        return;
    // The record is shared by the whole pass and must not carry over anything from the group
    // before.
    std::memset(pass.record, 0, sizeof *pass.record);
    if (draftText_readAllElms(pass.record, filePos, pass.model) != QX_SUCCESS)
    {
        errorMsg_logInfoV(TEXT("ERROR: The bilingual text of graphic group %u at %u in '%ls' was not exported: one ")
                              TEXT("of its texts is longer than the %d characters an exported text holds."),
                          unsigned(group), unsigned(filePos), pass.designFile ? pass.designFile : L"",
                          DRAFTTEXT_CAPACITY - 1);
        count(gSettings.dialog.tools.scanStats, SCAN_STAT_ERRORS);
        return;
    }
    count(gSettings.dialog.tools.scanStats, SCAN_STAT_EXPORTED);

    const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    // The feature is looked up by the symbology that the search has just filled in for this
    // element.
    QXLIB_SYMBOLOGYFEATURE* matched = comSymb_findMatchingFeatureAtScale(
        gSettings.featureForest, symbology, pass.ranges, pass.tolerance, pass.errorScale, pass.model);
    TChar featurePath[1024] = TEXT("");
    WChar symbologyName[255] = L"";
    if (matched)
    {
        feature_buildFullPathName(featurePath, matched, true, true);
        featureDefaults_getName(matched, symbologyName, false);
    }
    else
    {
        // No feature of the forest fits, so a temporary one is built from the element's symbology
        // to get a default name. featurePath stays empty in this case.
        auto own = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
        featureDefine_featureFromSymbology(own.get(), symbology);
        featureDefaults_getName(own.get(), symbologyName, false);
    }
    std::vector<TChar> symbologyT = tcharOf(symbologyName);
    outputFile_exportElmdscr(element, featurePath, symbologyT.data(), int(group), &pass.record->pointsSA1, pass.output,
                             pass.designFile, filePos, pass.model, pass.record);

    /* whole: the list refuses a name longer than a report column, never cut */
    std::string entryName(4 * std::size(featurePath), '\0');
    // The string was sized for the longest conversion and is now shortened to what was really
    // written; otherwise the name would carry trailing zeros.
    if (matched)
        entryName.resize(qxData_textToCp1252Field(entryName.data(), entryName.size(), featurePath));
    else
        entryName = UNKNOWN_FEATURE;
    // The rows show the first text, or the second where the first is empty.
    const char* shown = pass.record->String1[0] ? pass.record->String1 : pass.record->String2;
    const std::wstring text = wideOfField(shown, std::strlen(shown));
    // The same element goes into all three lists. This one gets no feature name, while the two
    // match lists carry the path or the unknown mark.
    report_addFeatureToList(pass.searchReplace, symbology, nullptr, filePos, elementId, pass.model, 1,
                            REPORT_TABLE_SearchReplace, scale.UseScale, scale.ActiveScale, text.c_str(), nullptr);
    report_addFeatureToList(pass.matchSummary, symbology, entryName.c_str(), filePos, elementId, pass.model, 1,
                            REPORT_TABLE_MatchSummary, scale.UseScale, scale.ActiveScale, text.c_str(), nullptr);
    report_addFeatureToList(pass.matchList, symbology, entryName.c_str(), filePos, elementId, pass.model, 1,
                            REPORT_TABLE_MatchList, scale.UseScale, scale.ActiveScale, text.c_str(), nullptr);
}

/* One found element: read, located by its id, and handed to the page's action. */
void processFound(ModelPass& pass, UInt32 filePos, UInt64 elementId, QXLIB_SYMBOLOGYDIALOG* replacement)
{
    MSElementDescr* dscr = nullptr;
    if (!mdlElmdscr_read(&dscr, filePos, pass.model, 0, nullptr) || !dscr)
        return;
    // The match can lie inside a complex element, whose descriptor is read as a whole from
    // filePos. The id picks out the part that matched, and the result points into dscr.
    MSElementDescr* element = qxElm_findByIDInElmDescr(dscr, elementId);
    // Filled by conformFind_byFeature for the match just found. This function therefore has to run
    // before the next search call, which uses the same structure again.
    QXLIB_ELEMENTSYMBOLOGY* symbology = &gSettings.dialog.conform.elementSymbology;
    if (element && qxSymb_elmIsSupported(&element->el, false, filePos, pass.model, false))
    {
        const DICTIONARY_SETTINGS_BATCH_COMMANDS& c = gSettings.dialog.batchProcess.commands;
        ScanStatisticsS& stats = gSettings.dialog.tools.scanStats;
        ConformPositionS& position = gSettings.conformRun.position;
        // The counters passed here are those of the global scanStats, and
        // commandFunc_searchReplaceElement recognizes the changed counter by its address.
        if (c.iReplaceWithAction == REPLACE_Text || c.iReplaceWithAction == REPLACE_Bilingual)
            commandFunc_searchReplaceElement(
                element, symbology, replacement, filePos, &position.resumeFilePos, &position.unmatchedFilePos,
                &position.headerFilePos, pass.model, substDialog_getListModel(false), c.substitutions.iWildcards,
                &stats.counts[SCAN_STAT_CHANGED], &stats.counts[SCAN_STAT_IGNORED], &stats.counts[SCAN_STAT_ERRORS],
                c.iSubstitutions != 0, c.iSearchForMatch, c.iReplaceWithMatch, c.iSearchForAction,
                c.iReplaceWithAction, gSettings.dialog.batchProcess.biPreview,
                gSettings.dialog.conform.scanType.iFixRangesMode, pass.searchReplace, pass.matchSummary,
                pass.matchList, pass.searchText.c_str());
        else if (c.iReplaceWithAction == REPLACE_Export && pass.output)
            exportBilingual(pass, element, filePos, elementId, symbology);
    }
    // Reached for unsupported elements and ids that were not found as well, so the descriptor is
    // released on each path after a successful read. element must not be used after it.
    mdlElmdscr_freeAll(&dscr);
}

/* The string of the element that substitutions act on, by its feature type: a cell's name
   or a text's string; false for any other type. */
bool substitutedString(const QXLIB_ELEMENTSYMBOLOGY* symbology, int* type, TChar* out, size_t size)
{
    *type = feature_getFeatureTypeBySym(symbology);
    if (*type == QXFEATURE_TYPE_Cell)
        qxData_textFromCp1252Field(out, size, symbology->cCellNameA, sizeof symbology->cCellNameA);
    else if (*type == QXFEATURE_TYPE_Text)
        qxData_textFromCp1252Field(out, size, symbology->cTextA, sizeof symbology->cTextA);
    else
        return false;
    return true;
}

/* A substitution row's text as the matcher takes it: the row's own text where the build's
   text is wide, a converted copy in buffer otherwise. */
template <class C> const C* rowText(const MSWChar* text, std::vector<C>& buffer)
{
    // Decided at compile time, so only the branch for the build's character type has to compile.
    // Where the types are the same, buffer stays empty and nothing is copied.
    if constexpr (std::is_same_v<C, MSWChar>)
        return text;
    else
    {
        // The pointer returned points into buffer, so the caller must keep the buffer as long as
        // it uses the text.
        buffer = tcharOf(text);
        return buffer.data();
    }
}

/* The display text of a row's column, or null. */
const MSWChar* columnText(ListRow* row, int column)
{
    // A missing row, a missing cell and an empty text all give null, so the caller has one test
    // for a row that is not filled in.
    ListCell* cell = row ? mdlListRow_getCellAtIndex(row, column) : nullptr;
    const MSWChar* text = cell ? mdlListCell_getDisplayText(cell) : nullptr;
    return text && *text ? text : nullptr;
}

/* A substitution row's switches as the dialog keeps them: the cell's value ("1"/"0" for
   the enabled and case columns, the level for the wildcard column), or its shown text. */
const MSWChar* switchText(ListRow* row, int column)
{
    ListCell* cell = row ? mdlListRow_getCellAtIndex(row, column) : nullptr;
    const MSWChar* text = cell ? mdlListCell_getStringValue(cell) : nullptr;
    // The shown text is used only when the cell has no value of its own.
    if ((!text || !*text) && cell)
        text = mdlListCell_getDisplayText(cell);
    return text && *text ? text : nullptr;
}

/* How one row matches: the user switched a row off with "0" in its first column; its own
   wildcard level and case switch apply, the page's level and a case-sensitive match where
   a row has none. */
struct RowRule
{
    // Rows are on unless switched off; an empty first column leaves a row enabled.
    bool enabled = true;
    int  wildcardLevel = 0;
    bool caseSensitive = true;
};

RowRule rowRule(ListRow* row, int pageWildcardLevel)
{
    RowRule rule;
    rule.wildcardLevel = pageWildcardLevel;
    // Only the first character counts: '0' switches the row off and anything else leaves it on.
    if (const MSWChar* on = switchText(row, 0))
        rule.enabled = on[0] != L'0';
    if (const MSWChar* level = switchText(row, 3))
    {
        MSWChar* end = nullptr;
        const long value = std::wcstol(level, &end, 10);
        // end stays at the start of the text when no digit was read, so a cell with a word in it
        // keeps the page's level while '2' sets level 2.
        if (end != level)
            rule.wildcardLevel = int(value);
    }
    if (const MSWChar* exact = switchText(row, 4))
        rule.caseSensitive = exact[0] != L'0';
    return rule;
}

} // namespace batchcmd

/* ---------------------------------------------------------------------------------------- */

int commandFunc_callProcessFunctionV(BATCH_ProcessModelFunc func, DgnModelRefP model, ...)
{
    // Takes exactly one extra argument, which has to be a BATCH_PROCESS_Args pointer because
    // va_arg cannot check it. func gets the address of the local copy: changes to the structure
    // reach the caller, a changed pointer does not.
    if (!func)
        return QX_ERROR;
    va_list args;
    va_start(args, model);
    BATCH_PROCESS_Args* context = va_arg(args, BATCH_PROCESS_Args*);
    va_end(args);
    return func(model, &context);
}

// Quotes a name in place. capacity counts the whole buffer in characters, terminator included. A
// name already holding a quote is refused and left as it was.
int commandFunc_quoteString(WChar* text, size_t capacity)
{
    if (!text)
        return QX_ERROR;
    const size_t length = std::wcslen(text);
    // Two quotes and the terminator are added, so a name of 2 characters needs a buffer of 5.
    if (length + 3 > capacity || std::wcschr(text, L'"'))
        return QX_ERROR;
    // Source and target overlap, which memmove allows. The text has to move before the opening
    // quote is written, or its first character would be lost.
    std::wmemmove(text + 1, text, length);
    text[0] = L'"';
    text[length + 1] = L'"';
    text[length + 2] = 0;
    return QX_SUCCESS;
}

// Looks the element up in the model by the id it carries, so the caller may pass a copy read
// earlier. Null when either argument is null.
ElementRefP commandFunc_findElementById(const MSElement* element, DgnModelRefP model)
{
    if (!element || !model)
        return nullptr;
    return qxDgnModel_findElemByID(qxDgnModel_getFromModelRef(model), mdlElement_getID(element));
}

int commandFunc_processModelAction(DgnModelRefP /*model*/, ...)
{
    using namespace batchcmd;
    DICTIONARY_SETTINGS_BATCH_COMMANDS& c = gSettings.dialog.batchProcess.commands;
    // Points into the settings themselves, so what runKeyinFile writes back is still there for the
    // next model.
    char*                               text = c.cCommandFileA;
    const std::wstring                  wide = wideOfField(text, sizeof c.cCommandFileA);
    // One text field serves the commands: as a number for the scale, as a name for macros and
    // files, as the key-in itself. Commands that delete something do not read it.
    switch (c.iCommandType)
    {
    case COMMAND_SetScale:
    {
        // atof reads the leading number and ignores what follows it: '50 m' gives 50.
        const double scale = std::atof(text);
        toolsDrawingScale_setScale(scale, true);
        toolsDrawingScale_save(scale);
        break;
    }
    case COMMAND_DeleteScale:
        toolsDrawingScale_deleteScale();
        break;
    case COMMAND_SetMultiScale:
        toolsDrawingScale_saveMultiScale(wide.c_str());
        break;
    case COMMAND_DeleteMultiScale:
        toolsDrawingscale_deleteMultiscale();
        break;
    case COMMAND_Brand:
    {
        const DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
        const std::wstring standard = wideOfField(login.cStandardA, sizeof login.cStandardA);
        const std::wstring discipline = wideOfField(login.Discipline, sizeof login.Discipline);
        const std::wstring database = wideOfField(login.cDatabaseNameA, sizeof login.cDatabaseNameA);
        // A login to the dictionary brands the design with its discipline, any other login with
        // its database name. The one that does not apply is passed as null.
        const bool         native = login.Type == STORAGE_MODE_DICTIONARY;
        toolsBranding_brandDesign(standard.c_str(), native ? discipline.c_str() : nullptr,
                                  native ? nullptr : database.c_str(), text);
        break;
    }
    case COMMAND_Unbrand:
        ftm_unbrandAll();
        break;
    case COMMAND_Keyin:
        sendKeyins(text);
        break;
    case COMMAND_KeyinFile:
        runKeyinFile(text, sizeof c.cCommandFileA);
        break;
    case COMMAND_VbaMacro:
        // Sent as one literal key-in, so a ';' in the macro's name or arguments does not split it
        // as it would under COMMAND_Keyin.
        sendKeyin(L"vba run " + wide, 1);
        break;
#if defined(QM_HOST_MSV8I)
    // Handled only on this host; in other builds the same setting falls to the default branch and
    // does nothing.
    case COMMAND_BasicMacro:
        sendKeyin(L"macro " + wide, 1);
        break;
#endif
    default:
        break;
    }
    return QX_SUCCESS;
}

// Writes one list through report_logFeatureFunc, which gets the context for each member.
// progressFormat has to hold one integer place, for the number of rows. reportName may be null and
// then counts as an empty name.
int commandFunc_logFeatureList(QXLIB_LINKEDLISTNODE* list, const TChar* reportName, const TChar* userReportName,
                               const WChar* designFile, int kind, DgnModelRefP model, const TChar* progressFormat)
{
    using namespace batchcmd;
    if (!list || !userReportName || !progressFormat)
        return QX_ERROR;
    DICTIONARY_SETTINGS_REPORT& settings = gSettings.dialog.report;
    // The number of rows goes into the shared report settings before the limit is checked, and
    // from there into the writer's context and the bar's title.
    settings.iNumEntries = qxList_getSize(list);
    settings.bResetCounter = true;
    const std::wstring userReport = wideOfT(userReportName);
    // Checked before the writer is set up, so a refused list leaves no report begun by this
    // function.
    if (report_checkMaxLoggable(list, userReport.c_str()) != QX_SUCCESS)
        return QX_ERROR;
    REPORT_WRITER_Context context{};
    const std::wstring report = wideOfT(reportName);
    if (report_setWriterContext(&context, report.c_str(), designFile, int(settings.iNumEntries)) != QX_SUCCESS)
        return QX_ERROR;
    // Set after report_setWriterContext has succeeded; the kind tells which of the report tables
    // the rows belong to.
    context.kind = kind;
    context.model = model;
    const bool bar = graphical();
    if (bar)   // the caller's title is shown whole, however long
        qxDialog_statusOpenCompletionBar(qxTChar_formatString(progressFormat, int(settings.iNumEntries)).c_str());
    qxList_processMembers(list, report_logFeatureFunc, &context);
    if (bar)
        qxDialog_statusCloseCompletionBar();
    return QX_SUCCESS;
}

// Works in three steps: find the new string, write the element, add the report rows. With
// substitutions on, the first enabled row that matches and can be applied supplies the string.
// Without them, a text may be turned into a bilingual one. The write runs when a string was found
// or searchMatch is set, and not in a preview. Rows are added only for an element that was really
// changed.
int commandFunc_searchReplaceElement(MSElementDescr* element, QXLIB_ELEMENTSYMBOLOGY* symbology,
                                     QXLIB_SYMBOLOGYDIALOG* replacement, UInt32 filePos, UInt32* resumePos,
                                     UInt32* /*currentPos*/, UInt32* /*headerPos*/, DgnModelRefP model,
                                     ListModel* substitutions, int wildcardLevel, int* substitutionCounter,
                                     int* /*ignoredCounter*/, int* errorCounter, bool substitutionsOn,
                                     int searchMatch, int /*replaceMatch*/, int searchAction, int replaceAction,
                                     bool preview, int fixRangesMode, QXLIB_LINKEDLISTNODE* searchReplaceList,
                                     QXLIB_LINKEDLISTNODE* matchSummaryList, QXLIB_LINKEDLISTNODE* matchList,
                                     const WChar* searchFeatureText)
{
    using namespace batchcmd;
    if (!element || !symbology || !replacement)
        return QX_ERROR;
    // Stays an error until a substitution succeeds, which is how the write below tells that there
    // is a new string.
    int  result = QX_ERROR;
    bool changed = false, countedByWriter = false;
    /* the replacement is written from a copy: a substitution names the new string in it */
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG> work;
    // These point at the substitution row's texts for the report and stay null when no row was
    // applied.
    const MSWChar*                         rowSearch = nullptr;
    const MSWChar*                         rowReplace = nullptr;
    const UInt64                           elementId = mdlElement_getID(&element->el);

    if (substitutionsOn && substitutions)
    {
        int   type = -1;
        TChar own[512] = TEXT("");
        // Only cell names and texts have a string to substitute; for other types the rows are not
        // looked at.
        if (substitutedString(symbology, &type, own, 512))
        {
            const int rows = mdlListModel_getRowCount(substitutions);
            for (int i = 0; i < rows; ++i)
            {
                ListRow*       row = mdlListModel_getRowAtIndex(substitutions, i);
                const MSWChar* search = columnText(row, 1);
                const MSWChar* replace = columnText(row, 2);
                const RowRule  rule = rowRule(row, wildcardLevel);
                // A row lacking either text is passed over, so a row with an empty replacement
                // does not delete the string.
                if (!search || !replace || !rule.enabled)
                    continue;
                std::vector<TChar> searchBuffer, replaceBuffer;
                const TChar*       searchT = rowText(search, searchBuffer);
                bool               matched = false;
                // A failed comparison is treated like a row that does not match, and the next row
                // gets its turn.
                if (qxStringMatch_withWildcards(&matched, searchT, own, rule.wildcardLevel, rule.caseSensitive) !=
                        QX_SUCCESS ||
                    !matched)
                    continue;
                TChar out[512] = TEXT("");
                result = qxStringMatch_replaceWithWildcards(own, out, searchT, rowText(replace, replaceBuffer),
                                                            rule.wildcardLevel, rule.caseSensitive);
                // The row matched but its replacement could not be formed, so the search goes on
                // with the next row.
                if (result != QX_SUCCESS)
                    continue;
                rowSearch = search;
                rowReplace = replace;
                /* the new string is the element's own kind: a copy of the record writes it as such */
                work = std::make_unique<QXLIB_SYMBOLOGYDIALOG>(*replacement);
                work->iType = type;
                const bool cell = type == QXFEATURE_TYPE_Cell;
                char*      field = cell ? work->required.cCellNameA : work->required.cTextA;
                const size_t fieldBytes = cell ? sizeof work->required.cCellNameA : sizeof work->required.cTextA;
                // The conversion returns how many characters it stored. Fewer than out holds means
                // the string was cut: one of 300 characters in a field of 256 bytes would come
                // back as 255.
                if (qxData_textToCp1252Field(field, fieldBytes, out) < qxTChar_strlen(out))
                {
                    /* cut, the element would get another string: it is left as it is */
                    errorMsg_logInfoV(TEXT("ERROR: The new %s '%") QX_PRI_T TEXT("' is %d characters long, and ")
                                          TEXT("one holds at most %d: the element at %u was left as it was."),
                                      cell ? TEXT("cell name") : TEXT("text"), out, int(qxTChar_strlen(out)),
                                      int(fieldBytes - 1), unsigned(filePos));
                    if (errorCounter)
                        ++*errorCounter;
                    // Leaves before the write and before the report rows; the copy in work is
                    // dropped with the function.
                    return QX_ERROR;
                }
                // The checks tell the writer which part of the record applies: the cell name for a
                // cell, the text string for a text.
                if (cell)
                    work->checks.iCellName = 1;
                else
                {
                    /* the new string, written as it is */
                    work->checks.iTextString = 1;
                    work->checks.iTextMatch = 1;
                    work->iTextWildcardLevel = 0;
                }
                // The first row that works ends the search, so the order of the rows decides when
                // several match the same string.
                break;
            }
        }
    }
    else if (!substitutionsOn && searchAction == SEARCH_Text && replaceAction == REPLACE_Bilingual &&
             !draftText_isBilingualText(&element->el) && !preview)
    {
        // Reached only with substitutions off and for an element that is not bilingual yet, so a
        // text is not wrapped a second time.
        const int status = draftText_replaceWithBilingualText(
            &gSettings.dialog.tools.draftTextSettings, filePos, model, replacement,
            gSettings.dialog.batchProcess.commands.iWholeWordsOnly != 0, BILINGUAL_REPLACE_MODE);
        if (status == QX_SUCCESS)
            changed = true;
        else
            result = status;
    }

    if (!preview && (result == QX_SUCCESS || searchMatch != 0))
    {
        bool                                    written = false;
        const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
        // The copy carrying the new string is used when a substitution made one, otherwise the
        // page's replacement as it stands.
        QXLIB_SYMBOLOGYDIALOG*                  record = work ? work.get() : replacement;
        /* silent: a batch writes without asking, nor makes levels */
        const UInt32 newPos = toolsSet_setElementByFeature(record, symbology, scale.UseScale, scale.ActiveScale,
                                                           resumePos, filePos, elementId, nullptr, nullptr, false,
                                                           fixRangesMode, &written, 1, nullptr, 0, nullptr);
        /* an error is a write that failed, not every write: the info row reports it */
        if (newPos == 0 && !written && errorCounter)
            ++*errorCounter;
        /* the writer counts what it writes in the run's counter already */
        countedByWriter =
            written && substitutionCounter == &gSettings.dialog.tools.scanStats.counts[SCAN_STAT_CHANGED];
        changed = changed || written;
    }

    if (changed)
    {
        if (substitutionCounter && !countedByWriter)
            ++*substitutionCounter;
        const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
        /* whole: the list refuses a name longer than a report column, never cut */
        std::string name(searchFeatureText ? std::wcslen(searchFeatureText) + 1 : 1, '\0');
        if (searchFeatureText)
            name.resize(qxData_wideToCp1252Field(name.data(), name.size(), searchFeatureText));
        // The same row goes into the three lists with the kind of its own report table; the
        // symbology is the one found before the change.
        report_addFeatureToList(searchReplaceList, symbology, name.c_str(), filePos, elementId, model, 1,
                                REPORT_TABLE_SearchReplace, scale.UseScale, scale.ActiveScale, rowSearch, rowReplace);
        report_addFeatureToList(matchSummaryList, symbology, name.c_str(), filePos, elementId, model, 1,
                                REPORT_TABLE_MatchSummary, scale.UseScale, scale.ActiveScale, rowSearch, rowReplace);
        report_addFeatureToList(matchList, symbology, name.c_str(), filePos, elementId, model, 1,
                                REPORT_TABLE_MatchList, scale.UseScale, scale.ActiveScale, rowSearch, rowReplace);
    }
    return result;
}

namespace batchcmd {

/* One model's search and replace; its report rows are left in pass's lists. */
void searchPass(ModelPass& pass, DgnModelRefP model, UInt32* errors, UInt32* passed, bool* abort,
                const WChar* designFile, QXTextFile* outputFile, ScanStatisticsS* statistics)
{
    // One record for the whole pass, allocated here and lent to pass until the end of this
    // function.
    auto record = std::make_unique<DRAFT_BILINGUAL_TEXT>();
    std::memset(record.get(), 0, sizeof *record);
    pass.model = model;
    pass.designFile = designFile;
    pass.output = outputFile;
    pass.record = record.get();
    // Created here and destroyed by the pass's destructor, so one pass object must not go through
    // this function twice.
    pass.searchReplace = qxList_create(sizeof(REPORT_LIST_Entry), 0, 0, 0);
    pass.matchSummary = qxList_create(sizeof(REPORT_LIST_Entry), 0, 0, 0);
    pass.matchList = qxList_create(sizeof(REPORT_LIST_Entry), 0, 0, 0);

    unsigned first = 0, end = 0;
    // end is taken before anything is written and marks the limit of the pass; elements rewritten
    // during the pass are placed at or after it.
    qxDgnFile_getGraphicElmPos(model, &first, &end);
    draftText_initialiseSettings();
    if (gSettings.config.cBilingualTextInitialKeyinA[0])
    {
        const std::wstring keyin = wideOfField(gSettings.config.cBilingualTextInitialKeyinA,
                                               sizeof gSettings.config.cBilingualTextInitialKeyinA);
        mdlInput_sendKeyin(keyin.c_str(), 0, -1, nullptr);
    }
    const bool bar = graphical();
    if (bar)
    {
        // The active model shows a fixed title, any other model the file name it was loaded from.
        if (qxDgnFile_isActiveModel(model))
            qxDialog_statusOpenCompletionBar(TEXT("Scanning Master File"));
        else
        {
            WChar name[QXDGNFILE_MODELNAME_SIZE] = L"", file[QXDGNFILE_FILENAME_SIZE] = L"";
            qxDgnFile_getFileNameAndModelName(file, name, model);
            qxDialog_statusOpenCompletionBar(
                qxTChar_formatString(TEXT("Scanning Reference Model: '%ls'"), file).c_str());
        }
    }

    // The counters start from zero for this model, so that the sums taken at the end hold this
    // model's work alone.
    scan_clearStats(&gSettings.dialog.tools.scanStats);
    auto search = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    // The page's search settings become a feature of their own, so the scale applied next changes
    // this copy and not the dialog's values.
    featureDefine_featureFromDialog(search.get(), &gSettings.dialog.tools.searchFeature);
    const DICTIONARY_SETTINGS_DRAWINGSCALE& drawing = gSettings.dialog.tools.drawingScale;
    if (drawing.UseScale)
        qxSymb_applyDrawingScale(&search->dialog.required, drawing.ActiveScale, true,
                                 search->dialog.checks.iAnnotationCell != 0, false);
    pass.searchText = wideOfField(gSettings.dialog.batchProcess.commands.cSearchFeatureNameA,
                                  sizeof gSettings.dialog.batchProcess.commands.cSearchFeatureNameA);

    const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    const DICTIONARY_SETTINGS_CONFIG&  config = gSettings.config;
    pass.ranges = conform.scanType.iAllowRanges != 0;
    pass.tolerance = comSymb_getGlobalErrorUors();
    pass.errorScale = tools_getErrorScale(model);
    // The fence limits the search only when the option is on and a fence is really defined; an
    // option left on without a fence searches the whole model.
    const bool useFence = conform.iClipFence && mdlFence_isDefined();
    const bool border = config.bBorderSheetsIgnoreOutside || config.bBorderSheetsDisallowOutside;
    const bool selection = conform.iSelectionSet != 0, invert = conform.iSelectionSetInvert != 0;

    /* every match of the model once: each search goes on after the element just processed,
       and stops at the end the model had when the pass began */
    ConformPositionS& position = gSettings.conformRun.position;
    // The search's cursor. These variables are handed back to conformFind_byFeature at each turn
    // and must not be reset inside the loop, or the search would start over.
    UInt32 resume = 0, current = 0, header = 0, offset = 0;
    UInt64 lastId = 0;
    bool   aborted = false;
    for (;;)
    {
        const UInt64 id = conformFind_byFeature(search.get(), &gSettings.dialog.conform.elementSymbology, model,
                                                &resume, end, &current, &header, &lastId, &offset, pass.ranges,
                                                useFence, false, border, selection, invert, false, false,
                                                pass.tolerance, pass.errorScale);
        if (!id || current >= end)
            break;   /* past the end the model had: only rewritten elements lie there */
        if (conformFind_aborted())
        {
            aborted = true;
            break;
        }
        // The element functions get these shared positions, while the loop goes on from its own
        // variables.
        position.resumeFilePos = resume;
        position.unmatchedFilePos = current;
        position.headerFilePos = header;
        processFound(pass, current, id, &gSettings.dialog.tools.replaceFeature);
        // Asked after an element is finished, so an abort does not leave one half done. What was
        // changed up to then stays counted and listed.
        if (mainUtility_handleUserAbort(TEXT("Abort Report Generation ?"), bar))
        {
            aborted = true;
            break;
        }
    }
    // Only ever set to true: an abort noted for an earlier model is not cleared by this one.
    if (aborted && abort)
        *abort = true;

    ScanStatisticsS& stats = gSettings.dialog.tools.scanStats;
    // Added once at the end, also after an abort; the errors and passed values below are this
    // model's alone.
    if (statistics)
        scan_addStats(statistics, &stats);
    if (errors)
        *errors = UInt32(stats.counts[SCAN_STAT_ERRORS]);
    if (passed)
        *passed = UInt32(stats.counts[SCAN_STAT_EXPORTED]);
    if (bar)
        qxDialog_statusCloseCompletionBar();
    // The record is freed on return, while the caller still uses pass to write the lists.
    pass.record = nullptr;
}

// Writes the three lists one after another: summary, match list, then search and replace. Each
// goes through the same writer with its own table kind and title.
void logPass(const ModelPass& pass, const TChar* reportName, const TChar* userReportName)
{
    commandFunc_logFeatureList(pass.matchSummary, reportName, userReportName, pass.designFile,
                               REPORT_TABLE_MatchSummary, pass.model,
                               TEXT("Writing %d entries to Match Summary Report"));
    commandFunc_logFeatureList(pass.matchList, reportName, userReportName, pass.designFile, REPORT_TABLE_MatchList,
                               pass.model, TEXT("Writing %d entries to Match List Report"));
    commandFunc_logFeatureList(pass.searchReplace, reportName, userReportName, pass.designFile,
                               REPORT_TABLE_SearchReplace, pass.model,
                               TEXT("Writing %d entries to Search / Replace Report"));
}

} // namespace batchcmd

int commandFunc_searchReplaceModel(DgnModelRefP model, const TChar* reportName, const TChar* userReportName,
                                   int* /*errorCounter*/, UInt32* errors, UInt32* passed, bool* abort,
                                   const WChar* designFile, const WChar* /*levels*/, QXTextFile* outputFile,
                                   ScanStatisticsS* statistics)
{
    using namespace batchcmd;
    // Has to outlive logPass, which reads the lists it owns.
    ModelPass pass;
    searchPass(pass, model, errors, passed, abort, designFile, outputFile, statistics);
    /* rows the writer refuses are errors of this model too */
    int& refused = gSettings.dialog.tools.scanStats.counts[SCAN_STAT_ERRORS];
    // searchPass has already added the pass's errors to the caller's sums, so only those from
    // logging may follow. With 2 before and 5 after logging, 3 are added.
    const int before = refused;
    logPass(pass, reportName, userReportName);
    if (statistics)
        statistics->counts[SCAN_STAT_ERRORS] += refused - before;
    if (errors)
        *errors += UInt32(refused - before);
    return QX_SUCCESS;
}

int commandFunc_processModelsFunc(DgnModelRefP model, BATCH_PROCESS_Args** args)
{
    using namespace batchcmd;
    // Without a context there is nothing to do, and the function returns success.
    BATCH_PROCESS_Args* context = args ? *args : nullptr;
    if (!context)
        return QX_SUCCESS;
    // Each model starts without a resume position left over from the one before.
    gSettings.conformRun.position.resumeFilePos = 0;
    const DICTIONARY_SETTINGS_BATCH_COMMANDS& c = gSettings.dialog.batchProcess.commands;
    // A file other than the master is a reference and is worked on only when the page asks for it.
    // The names are compared without regard to case.
    if (!sameTextNoCase(context->cFileName, context->cMasterFileName) && !c.iProcessReferenceFiles)
        return QX_SUCCESS;

    DICTIONARY_SETTINGS_DRAWINGSCALE& drawing = gSettings.dialog.tools.drawingScale;
    // A scale that could not be read, or one of 0, is replaced by the default before the search or
    // a command uses it.
    if (context->iScaleStatus == UInt32(QX_ERROR) || drawing.ActiveScale == 0)
        drawing.ActiveScale = gSettings.dialog.feature.dDefaultScale;

    int       result = QX_SUCCESS;
    // The count before this model's work, kept so that a failed save can take back this model's
    // changes and no others: with 10 before and 14 after, it goes back to 10.
    const int changedBefore = context->pStatistics ? context->pStatistics->counts[SCAN_STAT_CHANGED] : 0;
    // Declared outside the branch because its rows are written only after the design file has been
    // saved.
    ModelPass search;
    // The search has priority: when both flags are set, only the search runs.
    if (context->bSearchRun)
        searchPass(search, model, &context->iNumErrors, &context->iNumPassed, &context->bAbort, context->cDesignFile,
                   context->pOutputFile, context->pStatistics);
    else if (context->bCommandsRun)
        result = commandFunc_processModelAction(model, context);
    /* the host keeps a file's changes until it is saved: each file's work is kept before
       the batch opens the next */
    if ((context->bSearchRun || context->bCommandsRun) && qxDgnFile_isActiveModel(model) &&
        !gSettings.dialog.batchProcess.biPreview && mdlSystem_saveDesignFile() != SUCCESS)
    {
        // Reached only for the active model outside a preview; reference models and previews are
        // not saved. A failed save also skips the report rows through the else below.
        errorMsg_logInfoV(TEXT("ERROR: The design file '%ls' could not be saved: its changes were not kept."),
                          context->cFileName);
        if (context->pStatistics)
        {
            /* what was not kept was not changed */
            context->pStatistics->counts[SCAN_STAT_CHANGED] = changedBefore;
            count(*context->pStatistics, SCAN_STAT_ERRORS);
        }
        result = QX_ERROR;
    }
    /* the rows tell of changes: only those kept are reported */
    else if (context->bSearchRun)
        logPass(search, context->cReport, context->cReportName);

    // As in the import, a report of type 0 needs its database, which opening another design may
    // have left inactive. The model counts as skipped when it cannot be attached.
    if (gSettings.dialog.report.iType == 0 &&
        !(context->cReportDatabase[0] && qxDB_isDBActive(context->cReportDatabase)) &&
        qxDB_attachDatabase(context->cReportDatabase, context->cReportDsnDir) != QX_SUCCESS)
    {
        if (context->pStatistics)
            count(*context->pStatistics, SCAN_STAT_SKIPPED);
        result = QX_ERROR;
    }
    // A model that failed in its work, its save or its database is not entered in the report as a
    // design file.
    if (result != QX_ERROR)
    {
        const std::wstring multi = wideOfField(drawing.MultiScales, sizeof drawing.MultiScales);
        report_logDesignFile(context, model, mdlModelRef_getActive(), drawing.ActiveScale, multi.c_str(), 0);
    }
    // An abort by the user is returned as an error even when the work done so far succeeded.
    if (context->bAbort)
        return QX_ERROR;
    return result;
}

int commandFunc_openXLSFileFromSeed(const WChar* outputFile, const WChar* templateFile)
{
    using namespace batchcmd;
    if (!outputFile || !*outputFile || !templateFile || !*templateFile)
        return QX_ERROR;
    std::wstring workbook = outputFile;
    const size_t slash = workbook.find_last_of(L"/\\");
    const size_t dot = workbook.rfind(L'.');
    // A dot counts as the start of an extension only after the last separator: 'a.b/list.txt'
    // becomes 'a.b/list.xls', while 'a.b/list' keeps its folder and becomes 'a.b/list.xls' too.
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
        workbook.resize(dot);
    workbook += L".xls";

    std::vector<TChar> templateT = tcharOf(templateFile);
    // Checked before the copy, because a missing template cannot be cured by trying again and gets
    // a message of its own.
    if (!qxFile_matchProperties(templateT.data(), 0))
    {
        errorMsg_logMessageV(BOX_LONGINFO, ICON_CRITICAL, true,
                             TEXT("ERROR: Couldn't find the template Excel file:\n '%ls'\n\nCheck the Administrator's ")
                             TEXT("configuration file and make sure the correct path has been entered for the ")
                             TEXT("variable: '_QUILLMARSH_BILINGUAL_TEXT_TEMPLATE_FILE'."),
                             templateFile);
        return QX_ERROR;
    }
    int status;
    int asked = 0;
    // The target comes first in this call. The copy is tried again as long as the user answers OK,
    // which gives time to close a workbook still open in Excel; any other answer returns the
    // host's status.
    while ((status = mdlFile_copy(workbook.c_str(), templateFile)) != SUCCESS)
    {
        WChar text[3 * MAXFILELENGTH];
        std::swprintf(text, std::size(text),
                      L"ERROR: Couldn't copy the template Excel file:\n\n '%ls'\n\nto the new location:\n\n '%ls'\n\n"
                      L"Check that the destination file is not already currently open in Excel.\n\nClick 'OK' to "
                      L"try again.",
                      templateFile, workbook.c_str());
        if (errorMsg_askRetry(&asked, BOX_QUESTION, ICON_CRITICAL, text) != ACTIONBUTTON_OK)
            return status;
    }
    // The name is quoted in place so that a path with blanks reaches the queued command as one
    // argument; the extra room is for the quotes.
    std::vector<WChar> quoted(workbook.size() + QUOTED_NAME_MAX + 3, 0);
    std::wcscpy(quoted.data(), workbook.c_str());
    if (mdlFile_quoteString(quoted.data(), QUOTED_NAME_MAX) != SUCCESS)
        return QX_ERROR;
    // The command is only queued, so success means the workbook was copied and the command handed
    // over, not that the program is already running.
    mdlDialog_cmdNumberQueue(false, CMD_RUN_PROGRAM, quoted.data(), nullptr);
    return QX_SUCCESS;
}
