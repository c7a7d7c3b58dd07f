/* Model-wide checks of a conform run. */
#include "conformGlobal.h"
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformEngine.h"
#include "conformFunc.h"
#include "colourTable.h"
#include "comSymbMatchScore.h"
#include "comSymbRead.h"
#include "featureElmTypes.h"
#include "mdlColorTable.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlSelect.h"
#include "mdlSystem.h"
#include "qxCell.h"
#include "qxClip.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxStringAsList.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "reportLog.h"
#include "scan.h"
#include "toolsDrawingScale.h"

#define GLOBAL_CELLNAME_SIZE 511
#define GLOBAL_CELLLIB_SIZE  255
#define GLOBAL_PATTERN_SIZE  511
// Upper bound for the buffer that format grows by doubling from 4096 characters; eight doublings
// reach 1048576, which is this value.
#define GLOBAL_MESSAGE_LIMIT (1u << 20)

namespace conformglobal {

static const TChar kBlanks[] = TEXT(" \t");
static const TChar kSeparator[] = TEXT(";");
static const TChar kQuotes[] = TEXT("\"");

/* The checks in the order they run, which is also the order the ignore command follows. */
static const int kCheckOrder[] = {CONFORMCHECK_ModelName,     CONFORMCHECK_FileName,   CONFORMCHECK_ColourTable,
                                  CONFORMCHECK_SignatureCell, CONFORMCHECK_TitleBlock, CONFORMCHECK_BorderSheet,
                                  CONFORMCHECK_ScanBorder,    CONFORMCHECK_OutsideElements};

/* ---- small helpers ---- */

static std::wstring wide(const TChar* text)
{
    // A null text gives an empty string, so callers can hand over a setting that was not
    // configured. The buffer starts zeroed and has one place more than the conversion may fill,
    // which keeps the result terminated.
    if (!text)
        return std::wstring();
    std::vector<WChar> out(qxTChar_strlen(text) + 1);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

// The vector is sized for the worst case and not cut to the text: 10 characters give 41 places.
// Callers must use data() as terminated text and not take size() as its length.
static std::vector<TChar> tchars(const std::wstring& text)
{
    /* an 8-bit character may take several bytes */
    std::vector<TChar> out(text.size() * 4 + 1);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out;
}

static bool isSet(const TChar* text)
{
    return text && *text;
}

/* the messages hold configured lists, so they are not cut to a fixed size */
static std::wstring format(const wchar_t* pattern, ...)
{
    // vswprintf returns a negative number when the text does not fit and does not tell the size
    // needed, so the buffer is doubled and the call repeated.
    std::vector<wchar_t> out(4096);
    for (;;)
    {
        va_list args;
        // The argument list is used up by each attempt, so it has to be started and ended inside
        // the loop.
        va_start(args, pattern);
        int n = std::vswprintf(out.data(), out.size(), pattern, args);
        va_end(args);
        if (n >= 0)
            return std::wstring(out.data(), size_t(n));
        // A conversion error is negative as well and cannot be told from a short buffer; this
        // bound is what ends the loop then. What the buffer holds is returned, terminated by
        // force.
        if (out.size() >= GLOBAL_MESSAGE_LIMIT)
        {
            out.back() = L'\0';
            return out.data();
        }
        out.resize(out.size() * 2);
    }
}

/* Calls fn with each member of a ";" list, trimmed of blanks and tabs, double quotes as
   quotes, at most limit characters; an empty member ends the list. */
template <class Fn>
static void forEachMember(const TChar* list, int limit, Fn fn)
{
    // The limit leaves out the terminator, hence the extra place. The buffer is reused for the
    // next member, so fn must copy a member it wants to keep.
    std::vector<TChar> item(size_t(limit) + 1);
    // For the list A1; "B;2" ;;C fn gets A1, then B;2, and the empty third member ends the walk
    // before C. A null list makes no call.
    for (const TChar* p = list; p && *p;)
    {
        int used = qxStringToken_getTTokenExtN(item.data(), p, kBlanks, kBlanks, nullptr, kSeparator, nullptr,
                                               kQuotes, limit);
        // Stopping when no characters were used also keeps the loop from standing still on the
        // same position.
        if (used <= 0 || !item[0])
            break;
        p += used;
        // fn answers true to stop the walk and false to get the next member.
        if (fn(item.data()))
            break;
    }
}

static bool checkDone(const DICTIONARY_SETTINGS* settings, int check)
{
    // A non-zero flag means that the check passed or that it was ignored; the two are not told
    // apart.
    return settings->conformRun.checkFlags[check] != 0;
}

static void markDone(DICTIONARY_SETTINGS* settings, int check)
{
    settings->conformRun.checkFlags[check] = 1;
}

/* ---- the run's view of the model ---- */

struct GlobalModel
{
    DgnModelRefP           model = nullptr;
    bool                   isDefault = false;
    bool                   isSheet = false;
    bool                   useFence = false;
    QXP_Clip_Array_Struct* areas = nullptr;   /* the run's cache, never freed here */
};

// Gathers what the checks and the fix choices both need to know of the active model, so that both
// judge it by the same values. A null areas means that there are no border areas to test against.
static GlobalModel globalModel(const DICTIONARY_SETTINGS* settings)
{
    GlobalModel m;
    m.model = mdlModelRef_getActive();
    m.isDefault = mdlModelRef_isDefault(m.model);
    m.isSheet = mdlModelRef_isSheet(m.model);
    /* the walk itself takes the fence in the feature fence mode when one is defined */
    m.useFence = settings->dialog.conform.iClipFence != 0;
    m.areas = conform_getBorderAreas(m.model);
    return m;
}

/* ---- naming conventions ---- */

struct NamingCheck
{
    const TChar*   patterns;
    const TChar*   help;
    // With this off checkName passes a name without matching it, even when patterns are
    // configured.
    bool           prompt;
    bool           caseSensitive;
    const wchar_t* invalidText;     /* "%ls": the pattern */
    const wchar_t* wrongText;       /* "%ls": the name, then the help */
    const wchar_t* wrongShortText;  /* "%ls": the name */
};

// Added to the message for a name that does not match, but not to the one for an invalid
// expression, where choosing another name would not help.
static const wchar_t kChooseName[] = L"\n\nChoose a new name from the templates below:";

// A template: modelNaming puts the configured patterns, help and prompt switch into a copy. Model
// names are matched with case and file names without; addFixChoices passes the same two values
// when it scores the rows, so a change here has to be made there too.
static const NamingCheck kModelNaming = {
    nullptr, nullptr, false, true,
    L"The model naming convention contains an invalid regular expression:\n'%ls'\n\nThis needs to be corrected in the "
    L"current configuration file by the CAD administrator.",
    L"Invalid model name: '%ls'.\n\nThe model should have a name matching the convention:\n%ls.",
    L"Invalid model name: '%ls'."};

static const NamingCheck kFileNaming = {
    nullptr, nullptr, false, false,
    L"The file naming convention contains an invalid regular expression:\n'%ls'\n\nThis needs to be corrected in the "
    L"current configuration file by the CAD administrator.",
    L"Invalid design file name: '%ls'.\n\nThe design file should have a name matching the convention:\n%ls.",
    L"Invalid design file name: '%ls'."};

static NamingCheck modelNaming(const DICTIONARY_SETTINGS_CONFIG& c)
{
    // The copy points into the configuration and owns no text, so it must not outlive the settings
    // it was made from.
    NamingCheck n = kModelNaming;
    n.patterns = c.cConventionModelnameP;
    n.help = c.cConventionModelnameHelpStringP;
    n.prompt = c.bConventionModelnamePrompt != 0;
    return n;
}

static NamingCheck fileNaming(const DICTIONARY_SETTINGS_CONFIG& c)
{
    NamingCheck n = kFileNaming;
    n.patterns = c.cConventionFilenameP;
    n.help = c.cConventionFilenameHelpStringP;
    n.prompt = c.bConventionFilenamePrompt != 0;
    return n;
}

/* true when the name passes; otherwise message gets the text */
static bool checkName(const NamingCheck& n, const std::wstring& name, int level, std::wstring& message)
{
    if (!isSet(n.patterns) || !n.prompt)
        return true;
    std::vector<TChar> text = tchars(name);
    bool matched = false;
    const TChar* position = nullptr;
    // Two results matter here: the status tells whether the patterns could be read, matched
    // whether one of them fits. Success without a match is a wrong name, any other status an
    // invalid convention. After a failure position may point at the pattern where the walk
    // stopped.
    int status = qxStringAsList_matchWithWildcards(&matched, &position, n.patterns, text.data(), level, kBlanks,
                                                   kBlanks, nullptr, kSeparator, kQuotes, n.caseSensitive);
    if (status == QX_SUCCESS && matched)
        return true;
    if (status != QX_SUCCESS)
    {
        std::wstring pattern = wide(n.patterns);   // the whole list unless the walk says where it stopped
        TChar item[GLOBAL_PATTERN_SIZE + 1];
        // Cuts the one offending pattern out of the list for the message. Without a position, or
        // with nothing readable there, the whole list is shown.
        if (position &&
            qxStringToken_getTTokenExtN(item, position, kBlanks, kBlanks, nullptr, kSeparator, nullptr, kQuotes,
                                        GLOBAL_PATTERN_SIZE) > 0 &&
            item[0])
            pattern = wide(item);
        message = format(n.invalidText, pattern.c_str());
        return false;
    }
    message = isSet(n.help) ? format(n.wrongText, name.c_str(), wide(n.help).c_str())
                            : format(n.wrongShortText, name.c_str());
    message += kChooseName;
    return false;
}

struct Names
{
    bool         known = false;
    std::wstring file;    /* device, directory and name, no extension */
    std::wstring model;
};

// When the host cannot give the names, known stays false and both naming checks pass, as there is
// nothing to match.
static Names namesOf(DgnModelRefP model)
{
    Names names;
    wchar_t file[MAXFILELENGTH] = L"", modelName[MAXFILELENGTH] = L"";
    if (qxDgnFile_getFileNameAndModelName(file, modelName, model) != QX_SUCCESS)
        return names;
    wchar_t device[MAXFILELENGTH] = L"", directory[MAXFILELENGTH] = L"", name[MAXFILELENGTH] = L"";
    // Taking the path apart and rebuilding it without the extension turns C:\jobs\plan01.dgn into
    // C:\jobs\plan01. File patterns are therefore matched against device and directory as well,
    // not just the bare name.
    qxFile_parseNameW(file, device, directory, name, nullptr);
    wchar_t rebuilt[MAXFILELENGTH] = L"";
    qxFile_buildNameW(rebuilt, device, directory, name, nullptr);
    names.known = true;
    names.file = rebuilt;
    names.model = modelName;
    return names;
}

/* ---- colour table ---- */

static bool activeTableIsListed(const TChar* list, const unsigned char* active)
{
    bool found = false;
    int position = 0;
    // No score array is handed over, because only a yes or no is wanted; the walk ends at the
    // first file that matches. addFixChoices goes through the whole list with an array to get the
    // scores.
    COLOURTABLE_MatchContext context{active, nullptr, true};
    forEachMember(list, MAXFILELENGTH - 1, [&](const TChar* name) {
        found = colourTable_matchFile(name, position++, &context);
        return found;
    });
    return found;
}

static void colourTableFailure(const GlobalModel& m, std::wstring& message)
{
    message = L"The active colour table is incorrect.\n\n";
    // The sheet test comes first, so a sheet model in DWG work mode gets the sheet text. It goes
    // with addFixChoices, which offers no colour tables for a sheet model.
    if (m.isSheet)
        message += L"The active model is a Sheet model. You will need to conform a Design model to fix the colour "
                   L"table.";
    else if (mdlSystem_getWorkMode() == WORKMODE_DWG)
        message += L"The ability to change the active colour table is disabled in DWG work mode. You need to save "
                   L"the file in DGN format in order to fix the colour table.";
    else
        message += L"Choose a standard colour table to replace it with:";
}

/* ---- signature and title-block cells ---- */

struct CellCheck
{
    // signatureCells and titleBlockCells fill this record by position. The three switches have the
    // same type, as do the two lists and the three texts, so reordering fields here would still
    // compile and mix them up.
    bool           on, defaultModelOnly, allowOne;
    const TChar*   cells;
    const TChar*   libraries;
    const wchar_t* missingText;   /* "%ls": the cell list */
    const wchar_t* extraText;     /* "%d": the count */
    const wchar_t* kind;          /* in the instance rows */
};

static CellCheck signatureCells(const DICTIONARY_SETTINGS_CONFIG& c)
{
    return {c.bCheckSignatureCell != 0, c.bSignatureCellDefaultModel != 0, c.bSignatureCellAllowOne != 0,
            c.cSignatureCellCellsP, c.cSignatureCellCellLibsP,
            L"No valid Signature cell has been found in this model.\n\nAt least one Signature cell is required for "
            L"each model from these cells:\n\n%ls.\n\nPlease place a Signature cell in the model before continuing.",
            L"%d Signature cells have been found in this model, but only one is allowed.\n\nPlease delete the extra "
            L"Signature cells in the model before continuing.",
            L"Signature cell"};
}

static CellCheck titleBlockCells(const DICTIONARY_SETTINGS_CONFIG& c)
{
    return {c.bCheckTitleBlock != 0, c.bTitleBlockDefaultModel != 0, c.bTitleBlockAllowOne != 0,
            c.cTitleBlockCellsP, c.cTitleBlockCellLibsP,
            L"No valid Title Block cell has been found in this model.\n\nAt least one Title Block cell is required for "
            L"each model from these cells:\n\n%ls.\n\nPlease place a Title Block cell in the model before continuing.",
            L"%d Title Block cells have been found in this model, but only one is allowed.\n\nPlease delete the extra "
            L"Title Blocks in the model before continuing.",
            L"Title Block cell"};
}

static bool cellCheckApplies(const CellCheck& c, const GlobalModel& m)
{
    // Libraries are not asked for here: with cells configured but no library, the check still
    // applies, countCells finds nothing and the missing text is shown.
    return c.on && isSet(c.cells) && !(c.defaultModelOnly && !m.isDefault);
}

/* The placed instances of the configured cells: for each name, those of the first library
   that holds it. With allow-one the count stops at 2. */
static int countCells(const CellCheck& c, const GlobalModel& m, int level)
{
    // One counter serves all the configured names, so allow-one holds for the names together. With
    // one instance of A and one of B, the callback sets the counter to 1 for A, sees another
    // element id for B and sets it to 2.
    Int32 count = 0;
    forEachMember(c.cells, GLOBAL_CELLNAME_SIZE, [&](const TChar* cellName) {
        std::wstring name = wide(cellName);
        forEachMember(c.libraries, GLOBAL_CELLLIB_SIZE, [&](const TChar* library) {
            TChar found[MAXFILELENGTH] = {};
            // In this inner walk false means to try the next library. A library that is not found,
            // cannot be attached or does not hold the cell is passed over, not reported as an
            // error.
            if (qxFile_find(found, library, TEXT("MS_CELL"), TEXT(".CEL")) != QX_SUCCESS)
                return false;
            std::wstring path = wide(found);
            if (qxCell_attachLibrary(nullptr, path.c_str(), nullptr, false, false) != QX_SUCCESS)
                return false;
            WChar cell[MAXFILELENGTH] = L"";
            // Just the status of this search is used. The walk below gets the configured name,
            // wildcards included, and not the cell name that was found. The library has to be
            // attached first, since the search is given no path.
            if (qxCell_findCellWithWildcards(cell, name.c_str(), nullptr, nullptr, false, false, level) != QX_SUCCESS)
                return false;
            // The allow-one switch and the counter are the two extra arguments that
            // conformFunc_checkCellCountIsOne reads. With the switch off it counts every instance
            // it is called for; with it on it stops the walk at the second distinct one.
            conform_processCells(name.c_str(), path.c_str(), false, true, UInt8(c.allowOne),
                                 conformFunc_checkCellCountIsOne, m.model, &count, m.useFence, false, false, false, 0);
            // Ends the library walk, so that a cell held by several libraries is not counted once
            // for each of them.
            return true;
        });
        // Goes on to the next cell name, whatever was found for this one.
        return false;
    });
    return count;
}

// No instance gives the missing text, more than one the extra text if just one is allowed; three
// instances without allow-one pass. As the count stops at 2 with allow-one, the extra text says 2
// even when there are more.
static bool checkCells(const CellCheck& c, const GlobalModel& m, int level, std::wstring& message)
{
    if (!cellCheckApplies(c, m))
        return true;
    int count = countCells(c, m, level);
    if (count == 0)
        message = format(c.missingText, wide(c.cells).c_str());
    else if (count > 1 && c.allowOne)
        message = format(c.extraText, count);
    else
        return true;
    return false;
}

/* ---- border sheet, scan-border shapes, elements outside ---- */

static bool borderSheetApplies(const DICTIONARY_SETTINGS_CONFIG& c, const GlobalModel& m)
{
    return c.bCheckBorderSheets && isSet(c.cBorderSheetsP) && !(c.bBorderSheetsDefaultModel && !m.isDefault);
}

// The call is given the drawing-scale settings to fill, not just the model to read, which is why
// the settings cannot be const here or in runCheck.
static int attachedBorderSheets(DICTIONARY_SETTINGS* settings, const GlobalModel& m)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& scale = settings->dialog.tools.drawingScale;
    return toolsDrawingScale_readBorderRef(&scale.ScaleFromRef, scale.MultiScalesFromRef,
                                           settings->config.cBorderSheetsP, m.model);
}

// Without border areas there is no outside, so the check passes. The scan-border check runs
// earlier and is the one that reports an attached sheet without areas.
static bool outsideApplies(const DICTIONARY_SETTINGS_CONFIG& c, const GlobalModel& m)
{
    return c.bBorderSheetsDisallowOutside && !c.bBorderSheetsIgnoreOutside && isSet(c.cBorderSheetsPlotShapeP) &&
           m.areas;
}

static int countOutsideElements(const GlobalModel& m)
{
    unsigned first = 0, last = 0;
    qxDgnFile_getGraphicElmPos(m.model, &first, &last);
    int inside = 0, outside = 0;
    // The values after the message are the extra arguments of conform_tallyInsideElements and must
    // keep its order and types: inside counter, outside counter, log switch, report, report name.
    // The log switch is 0, so the two null pointers go unused.
    scan_processAllElements(conform_tallyInsideElements, nullptr, first, last, true, nullptr, m.model, 0, 0, nullptr,
                            nullptr, m.areas, nullptr, false, L"Scanning for elements outside the clipping region...",
                            &inside, &outside, 0, static_cast<void*>(nullptr), static_cast<const TChar*>(nullptr));
    return outside;
}

static std::wstring outsideText(int count, bool levelExclusions)
{
    std::wstring text = count == 1 ? std::wstring(L"Found 1 element outside the scan boundary.")
                                   : format(L"Found %d elements outside the scan boundary.", count);
    text += L"\n\n";
    // When level exclusions are configured, moving an element to an excluded level is offered as
    // the remedy instead of moving it within the border.
    if (levelExclusions)
        text += count == 1 ? L"This element should be deleted or moved to an excluded level."
                           : L"These elements should be deleted or moved to an excluded level.";
    else
        text += count == 1 ? L"This element should be deleted or moved within the scan border."
                           : L"These elements should be deleted or moved within the scan border.";
    return text;
}

/* ---- the checks ---- */

/* Runs one check; true when it passes (it is then marked done). */
static bool runCheck(int check, DICTIONARY_SETTINGS* settings, const GlobalModel& m, const Names& names,
                     std::wstring& message)
{
    const DICTIONARY_SETTINGS_CONFIG& c = settings->config;
    const int level = c.iWildcardType;
    switch (check)
    {
    case CONFORMCHECK_ModelName:
        return !names.known || checkName(modelNaming(c), names.model, level, message);
    case CONFORMCHECK_FileName:
        return !names.known || checkName(fileNaming(c), names.file, level, message);
    case CONFORMCHECK_ColourTable:
    {
        if (c.bAllowAnyColourTable || !isSet(c.cColourTablesP))
            return true;
        RgbColorDef active[256] = {};
        mdlColor_getColorTable(active, m.model);
        // The host fills 256 colour entries, which are handed on as plain bytes, the form in which
        // the match context takes the active table.
        if (activeTableIsListed(c.cColourTablesP, reinterpret_cast<const unsigned char*>(active)))
            return true;
        colourTableFailure(m, message);
        return false;
    }
    case CONFORMCHECK_SignatureCell:
        return checkCells(signatureCells(c), m, level, message);
    case CONFORMCHECK_TitleBlock:
        return checkCells(titleBlockCells(c), m, level, message);
    case CONFORMCHECK_BorderSheet:
        // The attached sheets are read only when the check applies, so a model outside its scope
        // leaves the drawing-scale settings alone.
        if (!borderSheetApplies(c, m) || attachedBorderSheets(settings, m) > 0)
            return true;
        message = L"No allowed border sheets are attached to the current model.\n\nChoose a standard border sheet "
                  L"from the list below:";
        return false;
    case CONFORMCHECK_ScanBorder:
        if (!c.bBorderSheetsPlotShapeExists || !isSet(c.cBorderSheetsPlotShapeP) || !isSet(c.cBorderSheetsP) ||
            (c.bBorderSheetsDefaultModel && !m.isDefault) || m.areas || attachedBorderSheets(settings, m) == 0)
            return true;   /* fails only for an attached sheet in which no scan area was found */
        message = L"No scan border shapes were detected in the standard border sheet.\n\nMake sure the correct border "
                  L"sheet is attached and that the administrator has defined the scan shape feature correctly.";
        return false;
    case CONFORMCHECK_OutsideElements:
    {
        if (!outsideApplies(c, m))
            return true;
        int outside = countOutsideElements(m);
        if (outside == 0)
            return true;
        message = outsideText(outside, isSet(c.cWatermarkLevelExclusionsP));
        return false;
    }
    default:
        // A check added to kCheckOrder without a case here would pass and be marked done without a
        // word.
        return true;
    }
}

// Runs the checks that are still open, up to the first failure. Passed ones are marked, so a later
// call takes up where this one stopped: if the model and file names pass and the colour table
// fails, the next call starts with the colour table. Null settings and a failed check both give
// QX_ERROR.
static int checkAll(DICTIONARY_SETTINGS* settings)
{
    if (!settings)
        return QX_ERROR;
    const GlobalModel m = globalModel(settings);
    const Names names = namesOf(m.model);
    std::wstring message;
    bool failed = false;
    for (int check : kCheckOrder)
    {
        if (checkDone(settings, check))
            continue;
        if (!runCheck(check, settings, m, names, message))
        {
            // The failed check is left unmarked. That makes it the first pending one, which is how
            // addFixChoices and conform_ignoreNextGlobalCheck know which check is meant.
            failed = true;
            break;
        }
        markDone(settings, check);
    }
    if (!failed)
        return 0;
    conformDialog_displayMLText(message.c_str());
    conform_showMatches();
    conformDialog_updateDialog();
    return QX_ERROR;
}

} // namespace conformglobal

int conform_checkGlobalSettings(DICTIONARY_SETTINGS* settings)
{
    return conformglobal::checkAll(settings);
}

// Marks one check as done without running it and returns its number. As it follows the order of
// the run, this is the check the run stopped at. QX_ERROR means that no check was left or that
// there were no settings.
int conform_ignoreNextGlobalCheck(DICTIONARY_SETTINGS* settings)
{
    if (!settings)
        return QX_ERROR;
    for (int check : conformglobal::kCheckOrder)
        if (!conformglobal::checkDone(settings, check))
        {
            conformglobal::markDone(settings, check);
            return check;
        }
    return QX_ERROR;
}

int conform_setGlobalSettings(DICTIONARY_SETTINGS* settings, int value)
{
    // Fills the whole flag array byte by byte, including the Started and FixApplied entries that
    // are not in kCheckOrder. After a clear no check counts as pending until Started is set again.
    if (settings)
        std::memset(settings->conformRun.checkFlags, value, sizeof settings->conformRun.checkFlags);
    return 0;
}

int conform_clearGlobalSettings(DICTIONARY_SETTINGS* settings)
{
    return conform_setGlobalSettings(settings, 0);
}

int conform_ignoreGlobalSettings(DICTIONARY_SETTINGS* settings)
{
    // With every flag set, a run skips all its checks and returns 0. FixApplied is set too, so no
    // fix rows are offered.
    return conform_setGlobalSettings(settings, 1);
}

namespace conformglobal {

/* ---- element-scan callbacks ---- */

/* Whether any simple part of the element lies inside the border areas; each part is tested
   alone, as the scan tests a simple element. */
static bool anyPartInside(const MSElementDescr* d, QXP_Clip_Array_Struct* areas, UInt32 top, DgnModelRefP model)
{
    // Goes through the siblings and, by recursion, through nested complex parts; the first part
    // found inside settles the answer for the whole element.
    for (; d; d = d->h.next)
    {
        if (d->h.firstElem)
        {
            if (anyPartInside(d->h.firstElem, areas, top, model))
                return true;
            continue;
        }
        // A header without parts has no geometry of its own to test here, so it does not count as
        // inside.
        if (d->h.isHeader)
            continue;
        // A fresh descriptor made from the element alone has no siblings attached, so the clip
        // test sees just this part. It has to be freed before the result is acted on, or the early
        // return would leak it.
        MSElementDescr* part = nullptr;
        if (mdlElmdscr_new(&part, nullptr, &d->el) != SUCCESS || !part)
            return true;   /* what cannot be tested is not taken for outside */
        const bool inside = qxClip_isElmDescrInsideAnyClipArray(part, areas, 0, top, model, false);
        mdlElmdscr_freeAll(&part);
        if (inside)
            return true;
    }
    return false;
}

/* An element the scan found outside, as the outside checks and fixes take it: a component
   stands for its complex element, which is met at its header and is outside only when no
   part of it is inside (a title block overhanging the border is inside). */
static bool supportedOutside(MSElementDescr** dscr, UInt32 filePos, DgnModelRefP model, bool inside)
{
    if (!dscr || !*dscr)
        return false;
    const UInt16 flags = (*dscr)->el.ehdr.flags;
    // Without this a complex element would be taken once for its header and again for its
    // components: a cell with five parts outside would count as six.
    if (flags & ELMHDR_COMPLEX)
        return false;
    // For a simple element the scan's own verdict is used, and nothing has to be read from the
    // file.
    if (!(*dscr)->h.firstElem && !(flags & ELMHDR_COMPLEX_HEADER))
        return !inside && qxSymb_elmIsSupported(&(*dscr)->el, false, filePos, model, false);
    if (!qxSymb_elmIsSupported(&(*dscr)->el, false, filePos, model, false))
        return false;
    // The whole element is read again from its file position, because the scan's descriptor may
    // hold the header without its parts. This descriptor is owned here and freed below on the one
    // path that follows a successful read; the areas belong to the run's cache and are not freed.
    MSElementDescr* whole = nullptr;
    UInt32 top = filePos;
    if (!mdlElmdscr_read(&whole, filePos, model, 0, &top) || !whole)
        return false;
    QXP_Clip_Array_Struct* areas = conform_getBorderAreas(model);
    /* a header without parts is tested as the scan tested it */
    const bool outside = whole->h.firstElem ? areas && !anyPartInside(whole->h.firstElem, areas, top, model) : !inside;
    mdlElmdscr_freeAll(&whole);
    return outside;
}

static void selectElement(MSElementDescr*, UInt32 filePos, DgnModelRefP model)
{
    mdlSelect_addElement(filePos, model, true);
}

static void deleteElement(MSElementDescr* dscr, UInt32 filePos, DgnModelRefP)
{
    mdlElmdscr_undoableDelete(dscr, filePos, true);
}

/* acts on a supported element outside the border and counts it (args: the counter) */
static int actOnOutside(MSElementDescr** dscr, UInt32 filePos, DgnModelRefP model, bool inside, va_list args,
                        void (*act)(MSElementDescr*, UInt32, DgnModelRefP))
{
    // The action is carried out even when no counter is given. The result is 0 in every case, so
    // the scan goes on after an element was selected or deleted.
    int* counter = va_arg(args, int*);
    if (!supportedOutside(dscr, filePos, model, inside))
        return 0;
    act(*dscr, filePos, model);
    if (counter)
        ++*counter;
    return 0;
}

} // namespace conformglobal

int conform_tallyInsideElements(MSElementDescr** dscr, UInt32 filePos, UInt64 elementId, DgnModelRefP model,
                                bool inside, UInt32, va_list args)
{
    // The extra arguments have to be read in the order countOutsideElements passes them. The
    // switch travels as an int, because a bool is promoted in a variable argument list.
    int* insideCount = va_arg(args, int*);
    int* outsideCount = va_arg(args, int*);
    bool log = va_arg(args, int) != 0;
    const TChar* report = va_arg(args, const TChar*);
    const TChar* reportName = va_arg(args, const TChar*);
    if (!dscr || !*dscr || !insideCount || !outsideCount)
        return 0;
    // The two counters do not add up to the number of elements scanned. Components and unsupported
    // elements that lie inside are counted here, while outside ones are left out, as is a complex
    // element that the scan put outside but that has a part inside.
    if (inside)
    {
        ++*insideCount;
        return 0;
    }
    if (!conformglobal::supportedOutside(dscr, filePos, model, inside))
        return 0;
    ++*outsideCount;
    if (log)
    {
        // The symbology is read for the report line alone, so a plain count is spared that work.
        QXLIB_ELEMENTSYMBOLOGY symbology{};
        qxSymb_readFromElement(*dscr, &(*dscr)->el, filePos, model, &symbology);
        reportLog_unmatchedFeature(report, reportName, &symbology, nullptr, filePos, elementId, model,
                                   TEXT("ELEMENT OUTSIDE BORDER SHAPE"), nullptr, 1, nullptr, nullptr,
                                   REPORTLOG_KIND_IndividualErrors);
    }
    return 0;
}

int conform_selectOutsideElements(MSElementDescr** dscr, UInt32 filePos, UInt64, DgnModelRefP model, bool inside,
                                  UInt32, va_list args)
{
    return conformglobal::actOnOutside(dscr, filePos, model, inside, args, conformglobal::selectElement);
}

int conform_deleteOutsideElements(MSElementDescr** dscr, UInt32 filePos, UInt64, DgnModelRefP model, bool inside,
                                  UInt32, va_list args)
{
    return conformglobal::actOnOutside(dscr, filePos, model, inside, args, conformglobal::deleteElement);
}

namespace conformglobal {

/* ---- fix choices ---- */

static int firstPendingCheck(const DICTIONARY_SETTINGS* settings)
{
    for (int check : kCheckOrder)
        if (!checkDone(settings, check))
            return check;
    // Callers test for a result of 0 or more, so the check numbers must not be negative.
    return -1;
}

} // namespace conformglobal

// Returns copies that outlive the walk. It splits the list as the checks do, so a position in the
// result is also the member's position in a score array. A null list gives an empty result, and an
// empty member cuts the rest off.
std::vector<std::wstring> conform_listMembers(const TChar* list, int limit)
{
    std::vector<std::wstring> out;
    conformglobal::forEachMember(list, limit, [&out](const TChar* member) {
        out.push_back(conformglobal::wide(member));
        return false;
    });
    return out;
}

int conform_firstPendingGlobalCheck(void)
{
    return conformglobal::firstPendingCheck(&gSettings);
}

bool conform_isGlobalCheckPending(void)
{
    // The Started flag is needed because cleared flags alone would look like a full set of pending
    // checks before a run has begun.
    return gSettings.conformRun.checkFlags[CONFORMCHECK_Started] && conformglobal::firstPendingCheck(&gSettings) >= 0;
}

namespace conformglobal {

/* the Conform dialog's filter text while its filter is on, else empty */
static std::vector<TChar> filterText()
{
    const DICTIONARY_SETTINGS_CONFORM_FILTER& filter = gSettings.dialog.conform.filter;
    // The zeroed buffer is the empty text that is returned while the filter is off. The record
    // field is passed with its size, and the extra place is for the terminator.
    std::vector<TChar> text(sizeof filter.cFeatureStringA + 1);
    if (filter.biOn)
        qxData_textFromCp1252Field(text.data(), text.size(), filter.cFeatureStringA, sizeof filter.cFeatureStringA);
    return text;
}

static void addRow(ListModel* listModel, const std::wstring& text)
{
    std::vector<TChar> row = tchars(text);
    conformFunc_copyOneStringToListModel(listModel, 0, row.data(), TEXT(""), nullptr);
}

// The row builders take a va_list, which cannot be made from a plain argument; this variadic step
// wraps the row record in one.
static int buildRow(QXSTRINGASLIST_MemberFunc builder, const TChar* list, const TChar* member, int index, ...)
{
    va_list args;
    va_start(args, index);
    const int status = builder(list, member, index, args);
    va_end(args);
    return status;
}

/* One row per member of the list as the checks and the fixes read it (trimmed, double
   quotes as quotes), so that a quoted name holding ";" or blanks is one row. */
static void addListRows(QXSTRINGASLIST_MemberFunc builder, const TChar* list, int limit, ConformRowBuilderS& rows)
{
    int index = 0;
    // The index goes up with each member whether or not its row was filtered out, so it keeps
    // pointing at the member's own score. A builder result other than 0 ends the list.
    forEachMember(list, limit, [&](const TChar* member) { return buildRow(builder, list, member, index++, &rows) != 0; });
}

/* one row per naming pattern, or per description when there are as many, with the pattern's
   score against the name */
static void addNamingRows(const TChar* patterns, const TChar* descriptions,
                          const std::wstring& name, bool caseSensitive, ConformRowBuilderS& rows)
{
    if (!isSet(patterns))
        return;
    std::vector<Int32> scores;
    forEachMember(patterns, GLOBAL_PATTERN_SIZE, [&](const TChar* pattern) {
        scores.push_back(comSymbMatch_getStringScore(wide(pattern).c_str(), name.c_str(), caseSensitive));
        return false;
    });
    // The scores live just until this method returns, so the rows that use them have to be added
    // before then.
    rows.scores = scores.data();
    // Descriptions replace patterns only when the counts agree, since a row finds its score by
    // position. Three patterns with three descriptions show the descriptions; with two
    // descriptions the patterns are shown.
    const bool byDescription =
        isSet(descriptions) && conform_listMembers(descriptions, GLOBAL_PATTERN_SIZE).size() == scores.size();
    addListRows(conformFunc_copyStringToListModel, byDescription ? descriptions : patterns, GLOBAL_PATTERN_SIZE, rows);
}

static void addCellRows(ListModel* listModel, const CellCheck& c, const GlobalModel& m, int level,
                        ConformRowBuilderS& rows)
{
    if (!cellCheckApplies(c, m))
        return;
    // Counts again rather than keeping the check's result, so the choices follow the cells that
    // are in the model now.
    const int count = countCells(c, m, level);
    if (count == 0)
    {
        // The row record keeps a bare pointer to the format, so the text must stay alive while the
        // rows are built; the pointer is reset before the text goes away.
        std::vector<TChar> rowFormat = tchars(L"Add cell '%s'");
        rows.format = rowFormat.data();
        addListRows(conformFunc_copyFormattedStringToListModel, c.cells, GLOBAL_CELLNAME_SIZE, rows);
        rows.format = nullptr;
    }
    else if (count > 1 && c.allowOne)
        for (const wchar_t* action : {L"Select", L"Delete"})
            for (const wchar_t* which : {L"1st", L"2nd"})
                addRow(listModel, format(L"%ls %ls %ls", action, which, c.kind));
}

static void addFixChoices(ListModel* listModel)
{
    DICTIONARY_SETTINGS* settings = &gSettings;
    // Once a fix has been applied no more choices are offered, until the flags are cleared.
    if (!listModel || settings->conformRun.checkFlags[CONFORMCHECK_FixApplied])
        return;
    const DICTIONARY_SETTINGS_CONFIG& c = settings->config;
    // Kept in a variable of its own because the row record points into it for as long as rows are
    // added.
    std::vector<TChar> filter = filterText();
    ConformRowBuilderS rows{nullptr, listModel, filter.data(), nullptr};
    const GlobalModel m = globalModel(settings);
    // Rows are made for the first pending check alone. The scan-border check has no case, as it
    // offers no choice, and neither has -1, when all checks are done.
    switch (firstPendingCheck(settings))
    {
    case CONFORMCHECK_ModelName:
        if (Names names = namesOf(m.model); names.known)
            addNamingRows(c.cConventionModelnameP, c.cConventionModelnameDescrP, names.model, true, rows);
        break;
    case CONFORMCHECK_FileName:
        if (Names names = namesOf(m.model); names.known)
            addNamingRows(c.cConventionFilenameP, c.cConventionFilenameDescrP, names.file, false, rows);
        break;
    case CONFORMCHECK_ColourTable:
    {
        if (m.isSheet || !isSet(c.cColourTablesP))
            break;
        const size_t count = conform_listMembers(c.cColourTablesP, MAXFILELENGTH - 1).size();
        // There is one score per member, counted with the same splitting and limit as the walk
        // below, so that position stays within the array. The minimum of one keeps the pointer
        // valid for an empty list.
        std::vector<Int32> scores(count > 0 ? count : 1);
        RgbColorDef active[256] = {};
        mdlColor_getColorTable(active, m.model);
        COLOURTABLE_MatchContext context{reinterpret_cast<const unsigned char*>(active), scores.data(), false};
        int position = 0;
        forEachMember(c.cColourTablesP, MAXFILELENGTH - 1, [&](const TChar* name) {
            colourTable_matchFile(name, position++, &context);
            return false;
        });
        rows.scores = scores.data();
        addListRows(conformFunc_copyStringToListModel, c.cColourTablesP, MAXFILELENGTH - 1, rows);
        break;
    }
    case CONFORMCHECK_SignatureCell:
        addCellRows(listModel, signatureCells(c), m, c.iWildcardType, rows);
        break;
    case CONFORMCHECK_TitleBlock:
        addCellRows(listModel, titleBlockCells(c), m, c.iWildcardType, rows);
        break;
    case CONFORMCHECK_BorderSheet:
        // The command row is added straight to the list, so it comes before the border sheets and
        // is not subject to the filter text.
        if (isSet(c.cPlaceBorderKeyinP))
            addRow(listModel, L"Place Border Command");
        if (isSet(c.cBorderSheetsP))
            addListRows(conformFunc_copyRefFileToListModel, c.cBorderSheetsP, MAXFILELENGTH - 1, rows);
        break;
    case CONFORMCHECK_OutsideElements:
        // The rows depend on the configuration and the border areas, not on a new element scan, so
        // they can appear even when no element lies outside.
        if (outsideApplies(c, m))
        {
            addRow(listModel, L"Select elements outside border");
            addRow(listModel, L"Delete elements outside border");
        }
        break;
    default:
        break;
    }
}

} // namespace conformglobal

void conform_addGlobalCheckRows(ListModel* listModel)
{
    conformglobal::addFixChoices(listModel);
}
