/* Change and change all. */
#include "conformChange.h"
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include "colourTable.h"
#include "comLog.h"
#include "comSymbMatch.h"
#include "comSymbRead.h"
#include "comSymbWrite.h"
#include "comSymbWriteTags.h"
#include "conformByRanges.h"
#include "conformCommands.h"
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformEngine.h"
#include "conformFind.h"
#include "conformFunc.h"
#include "conformGlobal.h"
#include "conformTrack.h"
#include "dialogText.h"
#include "featureCreate.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureTypes.h"
#include "flatList.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlElement.h"
#include "mdlColorTable.h"
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "mdlFence.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "msapiCell.h"
#include "qxCell.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxElm.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxInput.h"
#include "qxLevel.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "scan.h"
#include "toolsDisplay.h"
#include "toolsServices.h"

namespace conformchange {

/* the host primitive states' command names in the application's message list */
constexpr int MESSAGE_CHANGE = 2;
constexpr int MESSAGE_CHANGEALL = 3;
/* how often change all takes the same element back before it gives it up */
constexpr int REPEAT_LIMIT = 10;
/* the command logs are diagnostic logs */
constexpr int LOG_LEVEL = 2;
// Both limits are passed to conform_listMembers. The naming templates and their descriptions are
// split with the cell-name limit too, not just cell names.
constexpr int CELLNAME_LIMIT = 511;
constexpr int CELLLIB_LIMIT = 255;
// Characters without the terminator: fixColourTable allocates RESULT_LIMIT + 1, and newName cuts
// its help text to this length.
constexpr size_t RESULT_LIMIT = 511;
// Taken from the model-name field but used in newName for the file-name help document as well, so
// the two configuration fields must keep the same size.
constexpr size_t CONVENTION_HELPFILE_BYTES = sizeof DICTIONARY_SETTINGS_CONFIG::cConventionModelnameHelpFileA;


const wchar_t kReadOnly[] = L"WARNING: The element could not be rewritten. Please ensure that the active design "
                            L"file is not opened as read-only.";
const wchar_t kNotRewritten[] = L"WARNING: The element could not be rewritten. Continue with 'Change All'?";

/* ---- text ---- */

std::wstring wide(const TChar* text)
{
    if (!text)
        return std::wstring();
    // The vector starts zeroed and the count passed is one less than its size, which leaves room
    // for the terminator.
    std::vector<WChar> out(qxTChar_strlen(text) + 1);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

// The result owns its buffer. Callers that pass tchars(x).data() straight into a call rely on the
// temporary living until the end of that statement; a pointer kept longer would dangle.
std::vector<TChar> tchars(const std::wstring& text)
{
    std::vector<TChar> out(text.size() * 4 + 1);   // an 8-bit character may take several bytes
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out;
}

// Reads a fixed-size code page 1252 field. The buffer is one character longer than the field, so
// text that fills it to the last byte still has room for a terminator.
std::wstring fieldText(const char* field, size_t bytes)
{
    std::vector<WChar> out(bytes + 1);
    qxData_wideFromCp1252Field(out.data(), out.size(), field, bytes);
    return out.data();
}

std::wstring featureName(const QXLIB_SYMBOLOGYDIALOG& feature)
{
    return fieldText(feature.cNameA, sizeof feature.cNameA);
}

bool isSet(const TChar* text)
{
    return text && *text;
}

/* messages may hold configured lists, so they are not cut to a fixed size */
std::wstring vformat(const wchar_t* pattern, va_list args)
{
    std::vector<wchar_t> out(1024);
    for (;;)
    {
        // vswprintf consumes the argument list it is given, so each attempt works on a fresh copy
        // and args stays usable for the next, larger try.
        va_list copy;
        va_copy(copy, args);
        int n = std::vswprintf(out.data(), out.size(), pattern, copy);
        va_end(copy);
        if (n >= 0)
            return std::wstring(out.data(), size_t(n));
        // A negative result does not tell the length needed, so the buffer doubles and the text is
        // formatted again: 1024, 2048, 4096 characters and so on.
        out.resize(out.size() * 2);
    }
}

std::wstring format(const wchar_t* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    std::wstring text = vformat(pattern, args);
    va_end(args);
    return text;
}

// Compares character by character through towlower. The lengths are compared first, so the loop
// can index both strings with one counter.
bool sameNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

int box(int kind, const std::wstring& text)
{
    return mdlDialog_openMessageBox(kind, text.c_str(), MSGBOX_ICON_WARNING);
}

/* ---- the command logs ---- */

class CommandLog
{
public:
    // The file is opened for the lifetime of the object and closed by the destructor, whichever
    // way the command returns. Copying is disabled because two objects would close the same file.
    explicit CommandLog(const TChar* name) : file_(comLog_openLogFile(LOG_LEVEL, name)) {}
    ~CommandLog() { comLog_closeLogFile(&file_); }
    CommandLog(const CommandLog&) = delete;
    CommandLog& operator=(const CommandLog&) = delete;

    // Lends the handle without giving up ownership. changeAll stores it in its write request, so
    // the log must outlive that request.
    FILE* file() const { return file_; }
    /* one line: the time, "> " and the text */
    void line(const wchar_t* pattern, ...)
    {
        // Without an open file the line is dropped before any formatting, so commands can log
        // without testing for a file themselves.
        if (!file_)
            return;
        va_list args;
        va_start(args, pattern);
        std::wstring text = vformat(pattern, args);
        va_end(args);
        comLog_print(file_, TEXT("%s> %s"), qxMisc_getAsciiTime(), tchars(text).data());
    }

private:
    FILE* file_;
};

/* ---- the run ---- */

ConformPositionS& position()
{
    return gSettings.conformRun.position;
}

// Returns a reference into the scan statistics, so callers count by incrementing the result, as in
// ++stat(SCAN_STAT_CHANGED).
Int32& stat(int index)
{
    return gSettings.dialog.tools.scanStats.counts[index];
}

// A selection copied out of the list model. text and id mean something only while found is true;
// id is the key candidateOf looks up, and text is what the model-wide actions compare.
struct SelectedRow
{
    bool         found = false;
    std::wstring text;
    Int32        id = 0;
};

// Reads the first selected row of the matches list. A missing dialog item, no selection or a row
// without a first cell gives found == false, so callers need to test just that flag.
SelectedRow selectedRow()
{
    SelectedRow sel;
    DialogItem* item = nullptr;
    ListModel*  list = nullptr;
    if (conformDialog_getMatchesPtrs(nullptr, &item, &list) != 0 || !item || !list)
        return sel;
    bool found = false;
    int  row = -1, column = 0;
    if (mdlDialog_listBoxGetNextSelection(&found, &row, &column, item->rawItemP) != SUCCESS || !found)
        return sel;
    ListRow*  listRow = mdlListModel_getRowAtIndex(list, row);
    ListCell* cell = listRow ? mdlListRow_getCellAtIndex(listRow, 0) : nullptr;
    if (!cell)
        return sel;
    const MSWChar* text = mdlListCell_getStringValue(cell);
    sel.text = text ? text : L"";
    // The row's candidate id is kept in info field 0 of its first cell, apart from the text the
    // user sees.
    mdlListCell_getInfoField(cell, 0, &sel.id);
    sel.found = true;
    return sel;
}

// Resolves the row's id in the run's candidate list; null without a row or when the id is not in
// the list. The pointer leads to the list's own settings, so changeElement and changeAll copy them
// before prepareCopy alters sizes or ranges.
const QXLIB_SYMBOLOGYDIALOG* candidateOf(const SelectedRow& row)
{
    const QXLIB_FLATFEATURE* member =
        row.found ? flatList_getMemberById(gSettings.conformRun.candidateList, row.id) : nullptr;
    return member ? member->dialog : nullptr;
}

/* the end of a fix or an action: the message, the count of a fix, and the wait for next */
void finish(std::wstring message, bool fix)
{
    message += L"\n\nPress <Next> to continue.";
    conformDialog_displayMLText(message.c_str());
    // Only calls with fix set count towards the changed statistic. Selecting, placing and deleting
    // pass false; the deleting actions add to SCAN_STAT_DELETED themselves.
    if (fix)
        ++stat(SCAN_STAT_CHANGED);
    conform_clearDisplay();
    gSettings.conformRun.checkFlags[CONFORMCHECK_FixApplied] = 1;
}

/* the element position after the element (with its components) at pos */
UInt32 positionAfter(UInt32 pos, DgnModelRefP model)
{
    // Components take the positions directly after their header. A header at 100 with 3 components
    // gives 100 + 3 + 1 = 104. When no element is found at pos, pos comes back unchanged.
    ElementRefP ref = dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(model), pos, true);
    return ref ? pos + elementRef_getComponentCount(ref) + 1 : pos;
}

// Drops the user's selection before a change, except when the conform settings say to work on the
// selection set, which must then survive the command.
void clearSelectionUnlessScanned()
{
    if (!gSettings.dialog.conform.iSelectionSet && SelectionSetManager::GetManager().IsActive())
        mdlSelect_freeAll();
}

/* OK on the warning that the candidate does not cover the element's type */
bool typeSupported(const QXLIB_SYMBOLOGYDIALOG& candidate)
{
    const QXLIB_ELEMENTSYMBOLOGY& element = gSettings.dialog.conform.elementSymbology;
    const int type = element.iElementType;
    // The bounds test comes before the array access. Types outside 1 to QXFEATURE_ELMTYPES - 1
    // have no entry in iElmTypes and pass without a warning.
    if (type <= 0 || type >= QXFEATURE_ELMTYPES || candidate.checks.iElmTypes[type])
        return true;
    std::wstring text = format(
        L"WARNING: Feature '%ls' does not support element type '%ls'.\n\nIf this is the correct feature for this "
        L"element, then support for this element type will need to be added for this feature.\n\nPress 'OK' to "
        L"change the feature, or 'Cancel' if you wish to choose another feature.",
        featureName(candidate).c_str(),
        fieldText(element.cElementTypeNameA, sizeof element.cElementTypeNameA).c_str());
    return box(MSGBOX_OKCANCEL_112, text) == ACTIONBUTTON_OK;
}

// One range check is enough for prepareCopy to open the by-ranges prompt. A new kind of range has
// to be added here too, or a feature having just that one is written without asking.
bool hasRanges(const QXLIB_SYMBOLOGYCHECKS& c)
{
    return c.iLevelRange || c.iColourRange || c.iWeightRange || c.iStyleRange || c.iTextWidthRange ||
           c.iTextHeightRange || c.iTextStyleRange || c.iFontRange || c.iDimStyleRange || c.iCellXScaleRange ||
           c.iCellYScaleRange || c.iCellZScaleRange;
}

/* The candidate as it is written: ranges turned into values by the prompt when they apply
   (false when it was cancelled) and sizes at the drawing scale in use. Cells are scaled
   unless their drawing-scale mode says never, the same for change and change all. */
bool prepareCopy(QXLIB_SYMBOLOGYDIALOG* copy)
{
    // The prompt opens only if drafting by ranges is configured, the scan allows ranges and the
    // feature has one. It replaces the required values in copy and returns nonzero when it was not
    // confirmed, which ends the preparation.
    if (gSettings.config.bDraftByRanges && gSettings.dialog.conform.scanType.iAllowRanges &&
        hasRanges(copy->checks) && conformDialog_getDraftByRangesSettings(copy) != 0)
        return false;
    const DICTIONARY_SETTINGS_DRAWINGSCALE& drawing = gSettings.dialog.tools.drawingScale;
    // Scaling follows the prompt, so a size picked from a range is scaled in the same way as one
    // fixed by the feature.
    if (drawing.UseScale)
        qxSymb_applyDrawingScale(&copy->required, drawing.ActiveScale, true, true, true);
    return true;
}

// Fills the request that the write callbacks receive. It borrows copy and the global
// elementSymbology instead of copying them, so both must stay valid during the write. changeAll
// relies on this: reading the next element into conform.elementSymbology updates what the request
// shows.
void fillRequest(QXLIB_SYMBOLOGYWRITE* request, QXLIB_SYMBOLOGYDIALOG* copy)
{
    std::memset(request, 0, sizeof *request);
    const DICTIONARY_SETTINGS_SCANTYPE& scan = gSettings.dialog.conform.scanType;
    request->pFeature = copy;
    request->pElementSymbology = &gSettings.dialog.conform.elementSymbology;
    request->iFilePos = position().unmatchedFilePos;
    // Starts as written. Callers test this flag together with the position returned by the modify
    // call, since a position alone does not prove that the symbology was written.
    request->bWritten = 1;
    request->bInteractive = 1;
    // With ranges allowed the configured fix mode applies; without them the mode is fixed at 2.
    request->iWriteMode = UInt32(scan.iAllowRanges ? scan.iFixRangesMode : 2);
    request->iElementId = position().unmatchedElementId;
}

// Makes sure the changed element's level is displayed in the conform window. It does nothing when
// the feature does not check the level or when the level name gives no id in the model.
void switchLevelOn(const QXLIB_SYMBOLOGYDIALOG& candidate, DgnModelRefP model)
{
    if (!candidate.checks.iLevel)
        return;
    std::wstring name = fieldText(candidate.required.cLevelNameA, sizeof candidate.required.cLevelNameA);
    unsigned     id = 0;
    if (qxLevel_getIdFromNameExt(&id, name.c_str(), model, nullptr, true, true) == QX_SUCCESS)
        qxLevel_setLevelDisplayed(model, gSettings.dialog.conform.iWindow, id, true);
}

/* A cell's annotation scale after the write: set from the model or removed as the copy asks.
   The cell's new position. */
UInt32 applyAnnotationScale(UInt32 pos, DgnModelRefP model, const QXLIB_SYMBOLOGYDIALOG& copy)
{
    // Looks the element up again, because pos is the position after the write. Anything other than
    // a cell header is returned untouched.
    ElementRefP ref = dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(model), pos, true);
    if (!ref || elementRef_getElementType(ref) != CELL_HEADER_ELM)
        return pos;
    double     scale = 0;
    const bool hasScale = msapiCell_getAnnotationScale(&scale, ref, model) == 0;
    const double modelScale = qxDgnFile_getAnnotationScale(model, !gSettings.config.bDrawingScaleAnnoLock);
    // With the check on, the required state decides: wanted but absent is set, unwanted but
    // present is removed, and a cell already in the required state keeps its position because
    // nothing is rewritten.
    if (copy.checks.iAnnotationScale)
    {
        if (copy.required.iAnnotationScaleOn && !hasScale)
            return msapiCell_setAnnotationScale(ref, model, 1, modelScale);
        if (!copy.required.iAnnotationScaleOn && hasScale)
        {
            // A failed removal gives QX_ERROR, which is turned into 0 so that callers see one
            // failure value and do not take the error code for a file position.
            const UInt32 now = msapiCell_deleteAnnotationScale(ref, model);
            return now == UInt32(QX_ERROR) ? 0 : now;
        }
        return pos;
    }
    // Reached when the feature says nothing about annotation scale. A cell that is an annotation
    // cell but carries no scale still gets the model's.
    MSElement el;
    if (!hasScale && mdlElement_read(&el, model, pos) == SUCCESS && qxCell_isAnnotationCell(&el))
        return msapiCell_setAnnotationScale(ref, model, 1, modelScale);
    return pos;
}

/* The user-data attributes and (withTags) the tags of the feature on the written element.
   The element's position (0 when a rewrite failed); message gets a reason. */
UInt32 writeAttributesAndTags(UInt32 pos, DgnModelRefP model, QXLIB_SYMBOLOGYWRITE* request, bool withTags,
                              std::wstring* message)
{
    QXLIB_SYMBOLOGYDIALOG* copy = request->pFeature;
    wchar_t                text[1024] = L"";
    // pos is passed from step to step because each rewrite may move the element. The tag step must
    // start from the position that the attribute step returned.
    if (copy->checks.iUserData)
    {
        bool changed = false;
        pos = comSymb_writeApplyAttribsToHeader(pos, model, copy, &changed, text);
        if (text[0])
            *message = text;
    }
    // Tags are tried only if the attribute step left a valid position and no message, so the first
    // reason is the one reported and tags are not added after a failure.
    if (pos && withTags && message->empty())
    {
        bool cancelled = false;
        text[0] = 0;
        pos = comSymbWrite_applyTagsToHeader(pos, model, copy, request->pElementSymbology, &cancelled,
                                             request->bRepeatChoice != 0, request->bInteractive != 0, text);
        // Cancelling is recorded in the request, not in message, which lets changeElement end
        // quietly instead of showing an error box.
        if (cancelled)
            request->bCancelled = 1;
        if (text[0])
            *message = text;
    }
    return pos;
}

/* ---- change: the stopped element ---- */

void changeElement(const QXLIB_SYMBOLOGYDIALOG& candidate, const SelectedRow& row, CommandLog& log)
{
    DgnModelRefP model = mdlModelRef_getActive();
    const std::wstring name = featureName(candidate);
    log.line(L"User selected replacement feature '%ls' for Change.\n", name.c_str());
    if (!typeSupported(candidate))
        return;
    clearSelectionUnlessScanned();
    const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    // The tracked name joins the configured group name and the row's text, while the log line
    // above uses the candidate's own feature name.
    std::wstring feature = fieldText(conform.cGroupNameA, sizeof conform.cGroupNameA) + row.text;
    conform_trackEvent(L"Change", fieldText(conform.cDescrNameA, sizeof conform.cDescrNameA).c_str(),
                       feature.c_str());

    QXLIB_SYMBOLOGYDIALOG copy = candidate;
    // False after a cancelled ranges prompt. The element is then not looked up, ref stays null and
    // the write is skipped, but the undo group below is still opened and closed as a pair.
    const bool            written = prepareCopy(&copy);
    QXLIB_SYMBOLOGYWRITE  request;
    fillRequest(&request, &copy);
    mdlUndo_startGroup();
    ConformPositionS& at = position();
    log.line(L"Bad feature found at filepos: %u with Elem ID: %llu\n", at.unmatchedFilePos,
             (unsigned long long)at.unmatchedElementId);
    // The lookup goes by element id, while the write below goes by file position. A null result
    // leaves the model unchanged.
    ElementRefP ref = written ? dgnModel_findElemByID(mdlModelRef_getDgnModel(model), at.unmatchedElementId)
                              : nullptr;
    if (ref)
    {
        // the stop's highlight would be drawn over the rewritten element
        qxElmRef_setPersistHilite(qxElmRef_getTopParent(ref), model, false);
        MSElement el;
        const UInt32 current = at.unmatchedFilePos;
        mdlElement_read(&el, model, current);
        // A component is written through its header, which needs both the complex flag and a
        // header position from the stop. For a header at 200 and a component at 203, modifyPos is
        // 200 and offset is 3; bOnlyThisElement then limits the write to that component.
        const bool component = (el.ehdr.flags & ELMHDR_COMPLEX) && at.headerFilePos;
        UInt32 modifyPos = current, offset = 0;
        if (component)
        {
            modifyPos = at.headerFilePos;
            offset = current - modifyPos;
            request.bOnlyThisElement = 1;
            log.line(L"Fixing a complex component at filepos: %u, offset %u, Elem ID: %llu\n", current, offset,
                     (unsigned long long)at.unmatchedElementId);
        }
        else
            log.line(L"Fixing element at filepos: %u, Elem ID: %llu\n", current,
                     (unsigned long long)at.unmatchedElementId);
        // Has to be computed before the write: the old element's component count gives the next
        // position, and the write may move the element or change its size.
        const UInt32 after = positionAfter(modifyPos, model);
        UInt32       now = UInt32(mdlModify_elementSingle(model, modifyPos, MODIFY_ORIG, MODIFY_REQUEST_ONLYONE,
                                                          qxSymb_writeToElement, &request, int(offset)));
        // 0 means the modify call failed. The read-only warning is held back when the user
        // cancelled or a message was already shown, so one failure does not bring up two boxes.
        if (!now)
        {
            if (!request.bCancelled && !request.bMessageShown)
            {
                log.line(L"WARNING: Element was not written, modify failed.\n");
                box(MSGBOX_OK_97, kReadOnly);
            }
        }
        else if (request.bWritten)
        {
            // Annotation scale applies to a cell changed as a whole. A component's write skips
            // this block, and applyAnnotationScale may return yet another position for the steps
            // that follow.
            if (!component && mdlElement_read(&el, model, now) == SUCCESS &&
                mdlElement_getType(&el) == CELL_HEADER_ELM)
            {
                // A cell rewritten in place keeps its position, so the moved-element test further
                // down would not fire. The header and resume positions are set here to let Next go
                // on after the cell's components.
                if (now == current)
                {
                    at.headerFilePos = now;
                    at.resumeFilePos = after;
                }
                now = applyAnnotationScale(now, model, copy);
            }
            std::wstring message;
            if (now)
                now = writeAttributesAndTags(now, model, &request, true, &message);
            // Either a lost position or a reason in message counts as failure, and clearing
            // bWritten records it. A cancelled request skips the box and then also the success
            // branch, because of the conditions below.
            if (!request.bCancelled && (!now || !message.empty()))
            {
                request.bWritten = 0;
                box(MSGBOX_OK_119, message.empty() ? std::wstring(kReadOnly) : message);
            }
            else if (now && request.bWritten)
            {
                // The element was moved by the rewrite. The new position becomes the header
                // position, while the scan resumes after the place the old element occupied.
                if (now != modifyPos)
                {
                    at.headerFilePos = now;
                    at.resumeFilePos = after;
                }
                MSElement written;
                if (mdlElement_read(&written, model, now) == SUCCESS)
                    conform_validateWrittenElm(&written, now);
                conformDialog_displayMLText(
                    format(L"Feature changed to:\n '%ls'\n\nPress <Next> to continue", name.c_str()).c_str());
                ++stat(SCAN_STAT_CHANGED);
                conform_clearDisplay();
                // Uses the written copy and not the candidate, so a level picked in the ranges
                // prompt is the one switched on.
                switchLevelOn(copy, model);
            }
        }
    }
    mdlUndo_endGroup();
}

/* ---- change: the model-wide actions ---- */

struct Naming
{
    // patterns and descriptions are parallel lists: the description at index i stands for the
    // pattern at index i. newName depends on that order to turn a picked description back into its
    // template.
    const TChar*   patterns;
    const TChar*   descriptions;
    const TChar*   help;
    const char*    helpFile;            /* the configured help document, a 256-byte field */
    const wchar_t* title;
    const wchar_t* prompt;
    bool           caseSensitive;
    bool           alwaysAboveSimple;   /* regular-expression levels always prompt */
};

/* The new name for the row: the template, or what the user typed for it; false on Cancel. */
bool newName(const Naming& n, const std::wstring& rowText, const std::wstring& current, std::wstring* out)
{
    std::wstring templ = rowText;
    bool         fromDescription = false;
    if (isSet(n.descriptions))
    {
        // The matches list may show descriptions instead of templates. If the row equals the third
        // description, the third pattern becomes the template; a description without a pattern at
        // its index is ignored and the row text is used as it stands.
        std::vector<std::wstring> descr = conform_listMembers(n.descriptions, CELLNAME_LIMIT);
        std::vector<std::wstring> patterns = conform_listMembers(n.patterns, CELLNAME_LIMIT);
        for (size_t i = 0; i < descr.size(); ++i)
            if (descr[i] == rowText && i < patterns.size())
            {
                templ = patterns[i];
                fromDescription = true;
                break;
            }
    }
    const int level = gSettings.config.iWildcardType;
    std::vector<TChar> templT = tchars(templ);
    // With wildcards off the template is the new name as it stands. Otherwise the prompt opens
    // when the template contains a wildcard, or when alwaysAboveSimple is set and the configured
    // level is above Extended, whatever the template contains.
    const bool prompt = level != QXSTRING_WILDCARD_None &&
                        ((n.alwaysAboveSimple && level > QXSTRING_WILDCARD_Extended) ||
                         qxStringMatch_findFirstWildCard(templT.data(), level) != nullptr);
    if (!prompt)
    {
        *out = templ;
        return true;
    }
    std::wstring help;
    if (isSet(n.help))
    {
        // The configured help is one string with semicolons between its lines; they become line
        // breaks under the convention's title.
        std::wstring lines = wide(n.help);
        for (wchar_t& c : lines)
            if (c == L';')
                c = L'\n';
        help = std::wstring(n.title) + L":\n" + lines + L"\n\n";
    }
    if (fromDescription)
        help += L"Selected Template:\n" + rowText;
    if (help.size() > RESULT_LIMIT)
        help.resize(RESULT_LIMIT);
    TChar               fitted[512] = {};
    std::vector<TChar>  currentT = tchars(current);
    // Prefills the prompt by fitting the current name to the template, so the user edits a
    // proposal instead of starting from the bare pattern.
    qxStringMatch_replaceWithWildcards(currentT.data(), fitted, templT.data(), templT.data(), level, n.caseSensitive);
    wchar_t text[512] = L"";
    std::wstring fittedW = wide(fitted);
    // text is zeroed and at most 511 of its 512 characters are copied, so it stays terminated even
    // if the fitted name fills it.
    std::wcsncpy(text, fittedW.c_str(), 511);
    const std::wstring helpFile = fieldText(n.helpFile, CONVENTION_HELPFILE_BYTES);
    // The prompt structure borrows the text of templ, help and helpFile. These locals must stay
    // alive and unchanged until dialog_getTextModal returns.
    DIALOG_TEXTPROMPT  p{};
    p.title = n.title;
    p.prompt = n.prompt;
    p.patterns = templ.c_str();   // a ";" list of its own, as the configured lists are
    p.separator = L";";
    p.blanks = L" \t";
    p.wildcardLevel = level;
    p.caseSensitive = n.caseSensitive;
    p.validate = true;
    p.helpText = help.empty() ? nullptr : help.c_str();
    p.helpFile = helpFile.empty() ? nullptr : helpFile.c_str();
    // validate is set, so the prompt is given the template as well as the text. A nonzero result
    // is a cancel, and the caller's name is left unassigned.
    if (dialog_getTextModal(text, 511, &p) != 0)
        return false;
    *out = text;
    return true;
}

struct ModelFile
{
    DgnModelRefP model = nullptr;
    wchar_t      device[MAXFILELENGTH] = L"", directory[MAXFILELENGTH] = L"", name[MAXFILELENGTH] = L"",
            extension[MAXFILELENGTH] = L"";
};

ModelFile activeModelFile()
{
    ModelFile m;
    m.model = mdlModelRef_getActive();
    wchar_t file[MAXFILELENGTH] = L"";
    // If the model has no readable file name, the four parts stay empty strings; the model
    // reference is set in either case.
    if (mdlModelRef_getFileName(m.model, file, MAXFILELENGTH) == SUCCESS)
        qxFile_parseNameW(file, m.device, m.directory, m.name, m.extension);
    return m;
}

void renameModel(const SelectedRow& row, const ModelFile& m)
{
    if (row.text.empty())
        return;
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    // Model names are compared with case, and regular-expression levels bring up the prompt even
    // for a template without wildcards. renameFile passes false for both.
    const Naming n{c.cConventionModelnameP, c.cConventionModelnameDescrP, c.cConventionModelnameHelpStringP,
                   c.cConventionModelnameHelpFileA, L"Model Naming Convention", L"Enter the new Model Name", true,
                   true};
    MSWChar current[512] = L"";
    mdlModelRef_getModelName(m.model, current, 512);
    std::wstring name;
    if (!newName(n, row.text, current, &name))
        return;
    const StatusInt status = mdlModelRef_setModelName(m.model, name.c_str());
    // An invalid name gets its own message, because another name would help there; other failures
    // report a plain abort. Both return before the check flag is set.
    if (status == MDLERR_INVALIDMODELNAME)
    {
        box(MSGBOX_OK_119, format(L"ERROR: Could not rename the model to:\n '%ls'.\n\nThis is not a valid model name.",
                                  name.c_str()));
        return;
    }
    if (status != SUCCESS)
    {
        box(MSGBOX_OK_119, format(L"ERROR: Could not rename the model to:\n '%ls'.\n\nCommand aborted.", name.c_str()));
        return;
    }
    // Set after the rename has succeeded. A cancel or an error leaves the flag and the statistics
    // as they were.
    gSettings.conformRun.checkFlags[CONFORMCHECK_ModelName] = 1;
    finish(format(L"Active model name successfully changed to '%ls'.", name.c_str()), true);
}

void renameFile(const SelectedRow& row, const ModelFile& m, CommandLog& log)
{
    if (row.text.empty())
        return;
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    const Naming n{c.cConventionFilenameP, c.cConventionFilenameDescrP, c.cConventionFilenameHelpStringP,
                   c.cConventionFilenameHelpFileA, L"File Naming Convention", L"Enter the new Design File Name",
                   false, false};
    // The extension is joined back with its dot so that the prompt is prefilled with the whole
    // file name: "plan" and "dgn" give "plan.dgn". Without an extension no dot is added.
    std::wstring current = std::wstring(m.name) + (m.extension[0] ? std::wstring(L".") + m.extension : L"");
    std::wstring name;
    if (!newName(n, row.text, current, &name))
        return;
    const std::wstring failed =
        format(L"ERROR: Could not create design file named:\n '%ls'.\n\nCommand aborted.", name.c_str());
    // the name is saved beside the current file, so it may not lead anywhere else
    if (!conformChange_isPlainFileName(name.c_str()))
    {
        log.line(L"WARNING: the design file name '%ls' leads outside the current folder.\n", name.c_str());
        comLog_message(true, 0, TEXT("Change: refused the design file name '%s'."), tchars(name).data());
        box(MSGBOX_OK_119, failed);
        return;
    }
    wchar_t path[MAXFILELENGTH] = L"";
    // Device and directory come from the current file. No extension is passed because name is
    // expected to carry its own.
    qxFile_buildNameW(path, m.device, m.directory, name.c_str(), nullptr);
    if (qxDgnFile_saveAs(path, m.model, 2) != QX_SUCCESS)
    {
        box(MSGBOX_OK_119, failed);
        return;
    }
    gSettings.conformRun.checkFlags[CONFORMCHECK_FileName] = 1;
    finish(format(L"Active design file name successfully changed to '%ls'.", name.c_str()), true);
}

/* Sends a key-in naming something found in a file or a list; a name that could carry a second
   key-in is refused with a log line. */
bool sendNamed(const wchar_t* pattern, const std::wstring& name, CommandLog& log)
{
    // The test runs on the bare name, before it is put into pattern, since patterns may themselves
    // contain the semicolon that separates key-ins. False tells the caller to stop without
    // reporting success.
    if (!conformChange_isKeyinSafeName(name.c_str()))
    {
        log.line(L"WARNING: no key-in sent for the name '%ls'.\n", name.c_str());
        comLog_message(true, 0, TEXT("Change: no key-in sent for the name '%s'."), tchars(name).data());
        return false;
    }
    qxInput_sendStringAsDialogCmd(tchars(format(pattern, name.c_str())).data(), false);
    return true;
}

struct CellRows
{
    // Filled by position in actOnModel, so the order of the members matters. on enables the check,
    // defaultModelOnly limits it to the default model, and allowOne travels to the scan callbacks
    // as their byte argument.
    bool           on, defaultModelOnly, allowOne;
    const TChar*   cells;
    const TChar*   libraries;
    const wchar_t* kind;        /* in the rows: "Signature" or "Title Block" */
    const wchar_t* placeText;
    const wchar_t* missing;     /* "Signature Cells" or "Title Blocks" */
};

// Tells actOnCells how to go on after one cell name. Finished and Stop both end the command; they
// differ in whether a closing message has been shown.
enum class CellOutcome
{
    Finished,    /* the command is done */
    NextName,    /* go on with the next cell name */
    Stop,        /* stop without finishing */
};

CellOutcome actOnCell(const CellRows& c, const SelectedRow& row, const std::wstring& pattern,
                      const std::wstring& found, const std::wstring& library, std::wstring* last, CommandLog& log)
{
    DgnModelRefP model = mdlModelRef_getActive();
    const bool   useFence = gSettings.dialog.conform.iClipFence != 0;
    // Runs a callback over the placed instances of the configured pattern, shared cells included.
    // count reaches the callback through the pointer argument and starts at 0 for each walk, so
    // results of different cell names are not added up.
    auto walk = [&](ScanFeatureFunc callback) {
        Int32 count = 0;
        conform_processCells(pattern.c_str(), library.c_str(), false, true, UInt8(c.allowOne), callback, model, &count,
                             useFence, false, false, false, 0);
        return count;
    };
    // The row may show either the cell name that was found or the configured pattern, so both
    // spellings are accepted, ignoring case.
    if (sameNoCase(row.text, format(L"Add cell '%ls'", found.c_str())) ||
        sameNoCase(row.text, format(L"Add cell '%ls'", pattern.c_str())))
    {
        // Sends the name found in the library, not the pattern, because a pattern with wildcards
        // does not name a single cell to place.
        if (!sendNamed(L"ac=%ls;place cell icon", found, log))
            return CellOutcome::Stop;
        *last = c.placeText;
        finish(*last, false);
        return CellOutcome::Finished;
    }
    const std::wstring kind = c.kind;
    if (row.text == L"Select 1st " + kind + L" cell")
    {
        // A count of 1 means this name had an instance, and the command ends. Otherwise the
        // message is kept in last and the next configured name is tried.
        const Int32 count = walk(conformFunc_selectFirstElm);
        if (count == 1)
        {
            finish(L"One element selected.", false);
            return CellOutcome::Finished;
        }
        *last = format(L"%d elements selected.", int(count));
        return CellOutcome::NextName;
    }
    if (row.text == L"Select 2nd " + kind + L" cell")
    {
        // The second instance needs a count of at least 2. With one placed instance the count
        // stays below that, and the search moves on to the next name.
        if (walk(conformFunc_selectNextElm) >= 2)
        {
            finish(L"One element selected.", false);
            return CellOutcome::Finished;
        }
        *last = format(L"%d elements selected.", 0);
        return CellOutcome::NextName;
    }
    const bool first = row.text == L"Delete 1st " + kind + L" cell";
    if (first || row.text == L"Delete 2nd " + kind + L" cell")
    {
        // Success is judged differently for the two rows: deleting the first needs a count of
        // exactly 1, deleting the second a count of 2 or more. A count of 1 in the second case
        // means there was no further instance to delete.
        const Int32 count = walk(first ? conformFunc_deleteFirstElm : conformFunc_deleteNextElm);
        const bool  deleted = first ? count == 1 : count >= 2;
        if (deleted)
            ++stat(SCAN_STAT_DELETED);
        *last = deleted ? std::wstring(L"One element deleted.") : format(L"%d elements deleted.", 0);
        // one deletion per command: the second instance of the first name that has one
        if (first || deleted)
        {
            finish(*last, false);
            return CellOutcome::Finished;
        }
        return CellOutcome::NextName;
    }
    return CellOutcome::NextName;
}

void actOnCells(const CellRows& c, const SelectedRow& row, CommandLog& log)
{
    // Nothing happens when the check is off, no cells are configured, or the check is limited to
    // the default model and another model is active.
    if (!c.on || !isSet(c.cells) || (c.defaultModelOnly && !mdlModelRef_isDefault(mdlModelRef_getActive())))
        return;
    const int    level = gSettings.config.iWildcardType;
    bool         anyFound = false;
    std::wstring last;
    for (const std::wstring& pattern : conform_listMembers(c.cells, CELLNAME_LIMIT))
        for (const std::wstring& library : conform_listMembers(c.libraries, CELLLIB_LIMIT))
        {
            TChar found[MAXFILELENGTH] = {};
            // A library that cannot be found or attached, or that lacks the cell, is skipped in
            // favour of the next one. The order of the configured libraries therefore decides
            // which one supplies the cell.
            if (qxFile_find(found, tchars(library).data(), TEXT("MS_CELL"), TEXT(".CEL")) != QX_SUCCESS)
                continue;
            std::wstring path = wide(found);
            // Attaching comes before the cell search because the search call is given no library
            // path.
            if (qxCell_attachLibrary(nullptr, path.c_str(), nullptr, false, false) != QX_SUCCESS)
                continue;
            WChar cell[MAXFILELENGTH] = L"";
            if (qxCell_findCellWithWildcards(cell, pattern.c_str(), nullptr, nullptr, false, false, level) !=
                QX_SUCCESS)
                continue;
            anyFound = true;
            CellOutcome outcome = actOnCell(c, row, pattern, cell, path, &last, log);
            if (outcome != CellOutcome::NextName)
                return;
            // The first library with the cell settles this name. Leaving the inner loop keeps the
            // same pattern from being acted on again for a later library.
            break;
        }
    if (!anyFound)
    {
        // Shows the configured lists instead of an action result. It sets the display and the
        // fix-applied flag itself instead of calling finish, as there is no result to which the
        // prompt for Next would be added.
        conformDialog_displayMLText(
            format(L"None of the required %ls could be found.\n\nThe following cell libraries were searched:\n'%ls'"
                   L"\n\nThe following cells were looked for: '%ls'",
                   c.missing, wide(c.libraries).c_str(), wide(c.cells).c_str())
                .c_str());
        conform_clearDisplay();
        gSettings.conformRun.checkFlags[CONFORMCHECK_FixApplied] = 1;
        return;
    }
    // Reached when cells were found but no name finished the command; the message shown is the one
    // from the last name tried.
    finish(last, false);
}

void actOnBorderSheet(const SelectedRow& row, CommandLog& log)
{
    static const wchar_t kAttach[] = L"Attach Ref:";
    const size_t         head = std::wcslen(kAttach);
    // The length is tested before the head is cut out and compared, so shorter rows fall through
    // to the Place Border test.
    if (row.text.size() >= head && sameNoCase(row.text.substr(0, head), kAttach))
    {
        // the file is the first quoted text after the head: "Attach Ref: 'file'[, Model: 'model']"
        const size_t open = row.text.find(L'\'', head);
        // From "Attach Ref: 'plan.dgn', Model: 'A'" the quotes enclose plan.dgn, and the model
        // part is not used. A missing opening quote is carried into close, so one test covers both
        // quotes.
        const size_t close = open == std::wstring::npos ? open : row.text.find(L'\'', open + 1);
        if (close == std::wstring::npos)
            return;
        if (!sendNamed(L"reference attach %ls", row.text.substr(open + 1, close - open - 1), log))
            return;
        finish(format(L"Reference file '%ls' attached", row.text.substr(7).c_str()), true);
        return;
    }
    const TChar* keyin = gSettings.config.cPlaceBorderKeyinP;
    if (row.text == L"Place Border Command" && isSet(keyin))
    {
        qxInput_sendStringAsDialogCmd(keyin, false);
        finish(L"Place Border command completed.", true);
    }
}

void actOnOutsideElements(const SelectedRow& row, DgnModelRefP model)
{
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    QXP_Clip_Array_Struct*            areas = conform_getBorderAreas(model);
    // Acts only when elements outside the border are disallowed, not ignored, a plot shape is
    // configured and the model has border areas.
    if (!c.bBorderSheetsDisallowOutside || c.bBorderSheetsIgnoreOutside || !isSet(c.cBorderSheetsPlotShapeP) || !areas)
        return;
    const bool select = row.text == L"Select elements outside border";
    if (!select && row.text != L"Delete elements outside border")
        return;
    unsigned first = 0, last = 0;
    qxDgnFile_getGraphicElmPos(model, &first, &last);
    int count = 0;
    // Selecting and deleting share this scan over the model's graphic elements. The callback alone
    // differs; it gets the border areas and the address of count.
    scan_processAllElements(select ? conform_selectOutsideElements : conform_deleteOutsideElements, nullptr, first,
                            last, true, nullptr, model, 0, 0, nullptr, nullptr, areas, nullptr, false,
                            select ? L"Selecting elements outside the clipping region"
                                   : L"Deleting elements outside the clipping region",
                            &count);
    // Deletions go into the statistics by their full number. Selections are just shown in the
    // message, since they do not alter the model.
    if (!select)
        stat(SCAN_STAT_DELETED) += count;
    finish(format(select ? L"%d elements selected." : L"%d elements deleted.", count), false);
}

void fixColourTable(const SelectedRow& row, DgnModelRefP model)
{
    // The current colours are read before the standard table is attached, because
    // colourTable_attachStandard takes them as the previous table.
    RgbColorDef previous[256] = {};
    mdlColor_getColorTable(previous, model);
    // Sheet models are turned away with an explanation before anything is attached, and the check
    // flag stays as it was.
    if (mdlModelRef_isSheet(model))
    {
        conformDialog_displayMLText(L"The colour table cannot be corrected for sheet models. Open the default "
                                    L"design model to correct the colour table.");
        return;
    }
    bool attached = false;
    int  differing = 0, remapped = 0, models = 0;
    // A failed call, or one that reports nothing attached, ends without a message and without
    // marking the check. The counts are used only after a successful attach.
    if (colourTable_attachStandard(tchars(row.text).data(), reinterpret_cast<const unsigned char*>(previous),
                                   &attached, &differing, &remapped, &models) != 0 ||
        !attached)
        return;
    gSettings.conformRun.checkFlags[CONFORMCHECK_ColourTable] = 1;
    MSWChar result[RESULT_LIMIT + 1] = L"";
    colourTable_describeResult(result, RESULT_LIMIT + 1, differing, remapped, models);
    finish(result, true);
}

void actOnModel(const SelectedRow& row, CommandLog& log)
{
    const ModelFile                   m = activeModelFile();
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    // One command handles one pending check. cmd_quillmarsh_conform_change comes here when there
    // is no unmatched element, so the selected row belongs to a check on the model or file.
    switch (conform_firstPendingGlobalCheck())
    {
    case CONFORMCHECK_ModelName: renameModel(row, m); break;
    case CONFORMCHECK_FileName: renameFile(row, m, log); break;
    case CONFORMCHECK_ColourTable: fixColourTable(row, m.model); break;
    case CONFORMCHECK_SignatureCell:
        actOnCells({c.bCheckSignatureCell != 0, c.bSignatureCellDefaultModel != 0, c.bSignatureCellAllowOne != 0,
                    c.cSignatureCellCellsP, c.cSignatureCellCellLibsP, L"Signature",
                    L"Place the signature cell in the model.", L"Signature Cells"},
                   row, log);
        break;
    case CONFORMCHECK_TitleBlock:
        actOnCells({c.bCheckTitleBlock != 0, c.bTitleBlockDefaultModel != 0, c.bTitleBlockAllowOne != 0,
                    c.cTitleBlockCellsP, c.cTitleBlockCellLibsP, L"Title Block",
                    L"Place the title block cell in the model.", L"Title Blocks"},
                   row, log);
        break;
    case CONFORMCHECK_BorderSheet: actOnBorderSheet(row, log); break;
    case CONFORMCHECK_OutsideElements: actOnOutsideElements(row, m.model); break;
    default: break;   // scan border shapes: nothing to do
    }
}

/* ---- change all ---- */

/* the component of the descriptor with that id, or null */
MSElementDescr* findById(MSElementDescr* d, UInt64 id)
{
    // Searches depth first through the siblings of d and their components. The header itself can
    // be the match, which is how changeAll tells a whole element from a component.
    for (; d; d = d->h.next)
    {
        if (mdlElement_getID(&d->el) == id)
            return d;
        if (MSElementDescr* c = findById(d->h.firstElem, id))
            return c;
    }
    return nullptr;
}

// Counts at every depth but leaves out d itself. A header with two components, one of which holds
// three more, gives 2 + 3 = 5; null gives 0. changeAll adds 1 for the header to reach the next
// position.
UInt32 countComponents(const MSElementDescr* d)
{
    UInt32 n = 0;
    for (const MSElementDescr* c = d ? d->h.firstElem : nullptr; c; c = c->h.next)
        n += 1 + countComponents(c);
    return n;
}

/* Whether change all leaves the whole complex element alone because of its header; logs the
   conforming-header lines. */
bool skipForHeader(MSElementDescr* header, UInt32 pos, UInt64 id, DgnModelRefP model, CommandLog& log, bool ranges,
                   double scale, double tolerance, double errorScale)
{
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    const int                         type = mdlElement_getType(&header->el);
    WChar                             cellName[MAXFILELENGTH] = L"";
    if (type == CELL_HEADER_ELM)
        qxCell_extractName(cellName, &header->el);
    // A cell header without a name. It is exempt from the setting for unknown cells below and is
    // not matched against the features, so its components can be changed one by one.
    const bool orphan = type == CELL_HEADER_ELM && !cellName[0];
    // The configuration can exclude whole kinds of element. Returning true makes the caller resume
    // after the entire descriptor, not just after the component it found.
    if ((type == CELL_HEADER_ELM && !c.bCheckCells) || (type == SHAREDCELL_DEF_ELM && !c.bCheckSharedCellDef) ||
        (type == CELL_HEADER_ELM && !orphan && !c.bAllowUnknownConformingCells && !c.bCheckCellComponents))
        return true;
    if ((type == CMPLX_STRING_ELM || type == CMPLX_SHAPE_ELM || type == TEXT_NODE_ELM) && !c.bCheckComplexComponents)
        return true;
    // These types are left alone before any feature is looked up, whatever their symbology.
    for (int refused : {18, 19, 23, 24, 27, 105})
        if (type == refused)
            return true;
    if (orphan)
        return false;
    QXLIB_ELEMENTSYMBOLOGY symbology;
    // Cleared first, so fields that the reader does not fill cannot influence the match.
    std::memset(&symbology, 0, sizeof symbology);
    qxSymb_readFromElement(header, &header->el, pos, model, &symbology);
    // Looks for any feature in the forest that the header satisfies, not just the replacement.
    // Without one, the component is free to be changed.
    QXLIB_SYMBOLOGYFEATURE* match = qxSymb_findMatchingFeatureExt(
        gSettings.featureForest, &symbology, ranges, scale != 1.0, scale, tolerance, errorScale, false, nullptr, model);
    if (!match)
        return false;
    const std::wstring name = featureName(match->dialog);
    // A conforming cell header shields its components. For other complex elements the match is
    // just logged, and the function returns false so that the component is still changed.
    if (type == CELL_HEADER_ELM)
    {
        log.line(L"Found a non-conforming component that has a conforming cell header matching feature '%ls' at "
                 L"filepos %u, elmID %llu. Skipping the rest of the descriptor\n",
                 name.c_str(), pos, (unsigned long long)id);
        return true;
    }
    log.line(L"Found a non-conforming component that has a conforming header matching feature '%ls' at filepos %u, "
             L"elmID %llu.\n",
             name.c_str(), pos, (unsigned long long)id);
    return false;
}

void changeAll(const QXLIB_SYMBOLOGYDIALOG& candidate, CommandLog& log, UInt32 end)
{
    DgnModelRefP                      model = mdlModelRef_getActive();
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    DICTIONARY_SETTINGS_CONFORM&      conform = gSettings.dialog.conform;
    const DICTIONARY_SETTINGS_DRAWINGSCALE& drawing = gSettings.dialog.tools.drawingScale;
    const double scale = drawing.UseScale ? drawing.ActiveScale : 1.0;
    const std::wstring name = featureName(candidate);

    clearSelectionUnlessScanned();
    log.line(L"User selected replacement feature '%ls' for Change All.\n", name.c_str());
    if (!typeSupported(candidate))
        return;
    QXLIB_SYMBOLOGYDIALOG  copy = candidate;
    // Kept because the loop reads each located element into conform.elementSymbology. It also
    // describes the look that is searched for, and it is put back at the end.
    QXLIB_ELEMENTSYMBOLOGY saved = conform.elementSymbology;
    // Both early returns come before the undo group and the extended abort are opened, so there is
    // nothing to close or restore.
    if (!prepareCopy(&copy))
        return;
    Int32                changed = 0;
    QXLIB_SYMBOLOGYWRITE request;
    fillRequest(&request, &copy);
    // Gives the write callbacks the address of the local counter, so a pass over a whole
    // descriptor has a place to count the components it changes.
    request.piChangedCount = &changed;
    request.pLogFile = log.file();

    ConformPositionS& at = position();
    // The loop uses the shared position fields for the element in hand. The saved values put the
    // run back at the element where the user stopped.
    const UInt32 savedResume = at.resumeFilePos, savedPos = at.unmatchedFilePos;
    const UInt64 savedId = at.unmatchedElementId;
    // The stopped element has already been counted as unmatched and is among those to be changed,
    // so one is taken off before the changes are added at the end. With 5 unmatched and 3 changed,
    // the result is 4 + 3 = 7.
    const Int32  savedUnmatched = stat(SCAN_STAT_UNMATCHED) - 1;
    QXLIB_SYMBOLOGYFEATURE like;
    std::memset(&like, 0, sizeof like);
    // Turns the stopped element's symbology into a feature. Change all then searches for elements
    // that look like this one instead of for every nonconforming element.
    featureDefine_featureFromSymbology(&like, &saved);
    if (drawing.UseScale)
        qxSymb_applyDrawingScale(&like.dialog.required, drawing.ActiveScale, false, true, false);
    const std::wstring likeName = featureName(like.dialog);
    log.line(L"Last mismatching feature was found at filepos: %u with Element ID: %llu.\n", savedPos,
             (unsigned long long)savedId);

    // One group spans the whole loop, so the changes can be undone together. The group and the
    // extended abort are both closed after the loop, and for that reason the loop leaves by break
    // and not by return.
    mdlUndo_startGroup();
    mdlSystem_extendedAbortEnable(true);
    UInt32 resume = savedPos;
    MSElement stopped;
    // Read now, before the first write: afterwards the old position may no longer hold this
    // element. The answer is needed at the end to place the resume position.
    const bool stoppedAtCell =
        mdlElement_read(&stopped, model, savedPos) == SUCCESS && mdlElement_getType(&stopped) == CELL_HEADER_ELM;
    UInt64 lastFound = savedId;
    log.line(L"Starting scan for matching features at filepos: %u from Element ID: %llu.\n", resume,
             (unsigned long long)lastFound);
    const bool   ranges = conform.scanType.iAllowRanges != 0;
    // A fence setting without a defined fence is ignored, so the scan then covers the model.
    const bool   useFence = conform.iClipFence && mdlFence_isDefined();
    const bool   border = c.bBorderSheetsIgnoreOutside || c.bBorderSheetsDisallowOutside;
    const double tolerance = comSymb_getGlobalErrorUors();
    const double errorScale = tools_getErrorScale(model);
    // True at first, so that the element the user stopped at is itself found and changed. Later
    // turns set it true only after a successful write.
    bool         includeLast = true;
    UInt64       previous = 0;
    int          repeats = 0;
    for (;;)
    {
        UInt32 current = 0, header = 0, offset = 0;
        // Returns the element id, or 0 at the end of the range. current is the position of the
        // element to read as a descriptor, and offset leads from there to the component: 300 and 4
        // mean a component at 304. resume and lastFound carry the scan from one turn to the next.
        const UInt64 found =
            conformFind_byFeature(&like, nullptr, model, &resume, end, &current, &header, &lastFound, &offset, ranges,
                                  useFence, false, border, false, false, false, includeLast, tolerance, errorScale);
        if (!found)
            break;
        at.unmatchedFilePos = current;
        at.unmatchedElementId = found;
        const std::wstring parent = offset ? format(L" (parent: %u)", current) : std::wstring();
        log.line(L"Located matching bad feature at filepos: %u%ls, Element ID: %llu with description: '%ls' .\n",
                 current + offset, parent.c_str(), (unsigned long long)found, likeName.c_str());
        // The same id twice in a row means that the element still looks like the one searched for
        // after it was handled. The counter returns to 0 as soon as another element is found.
        if (found == previous)
        {
            ++repeats;
            log.line(L"WARNING: current element at filepos %u%ls, ID: %llu has been scanned %d times.\n",
                     current + offset, parent.c_str(), (unsigned long long)found, repeats);
            // The first find leaves the counter at 0, so the limit of 10 is passed on the twelfth
            // find in a row, when repeats reaches 11.
            if (repeats > REPEAT_LIMIT)
            {
                log.line(L"WARNING: cancelling retry of element at filepos %u, ID: %llu has been scanned %d times.\n",
                         current, (unsigned long long)found, repeats);
                if (!request.bCancelled && !request.bMessageShown &&
                    box(MSGBOX_YESNO_121, format(L"WARNING: The element with ID: %llu at file position %u could not "
                                                 L"be corrected. Continue with 'Change All'?",
                                                 (unsigned long long)found, current)) != ACTIONBUTTON_YES)
                {
                    // Cleared so that the test after the loop returns without announcing a
                    // successful change.
                    request.bWritten = 0;
                    break;
                }
                repeats = 0;
                // Steps over the element and its components and turns includeLast off; otherwise
                // the scan could return the same element again.
                resume = positionAfter(current, model);
                includeLast = false;
                continue;
            }
        }
        else
            repeats = 0;
        previous = found;

        MSElementDescr* dscr = nullptr;
        if (!mdlElmdscr_read(&dscr, current, model, 0, nullptr) || !dscr)
        {
            // An unreadable descriptor is passed over. There is nothing to free yet, and with
            // includeLast off the scan does not come back to this element.
            includeLast = false;
            continue;
        }
        // Points into dscr, so it must not be used after the descriptor is freed at the end of the
        // turn.
        MSElementDescr* component = findById(dscr, found);
        // Worked out while the descriptor still describes the unmodified element, for use as the
        // resume position after it has been rewritten or skipped.
        const UInt32    after = current + countComponents(dscr) + 1;
        bool            stop = false;
        includeLast = false;
        if (component)
        {
            const UInt32 componentPos = current + offset;
            // Refreshes the symbology that the write request points to, so the callback sees this
            // element's values and not those of the one before.
            qxSymb_readFromElement(component, &component->el, componentPos, model, &conform.elementSymbology);
            // The tests run in a fixed order: the element must still look like the stopped one,
            // must not already match the replacement, and must not sit under a header that
            // protects it. An element failing the first test is passed over without a log line.
            if (!feature_matchBySymbology(&like, &conform.elementSymbology, ranges, drawing.UseScale, scale, tolerance,
                                          errorScale, false, nullptr, nullptr, nullptr, model))
                ;
            else if (comSymb_match(&copy, &conform.elementSymbology, scale, tolerance, errorScale, nullptr, nullptr,
                                   ranges, nullptr, true, nullptr, model))
                log.line(L"Element at filepos %u, elmID %llu also matches the replacement feature "
                         L"'%ls'.Change skipped to avoid infinite loop.\n",
                         componentPos, (unsigned long long)found, name.c_str());
            else if (component != dscr &&
                     skipForHeader(dscr, current, found, model, log, ranges, scale, tolerance, errorScale))
                resume = after;
            else
            {
                if (ElementRefP ref = dgnModel_findElemByID(mdlModelRef_getDgnModel(model), found))
                    qxElmRef_setPersistHilite(qxElmRef_getTopParent(ref), model, false);
                request.iElementId = found;
                request.iFilePos = componentPos;
                UInt32 now = 0;
                // A component is changed by modifying its whole descriptor from the header, with
                // conform_writeSymOnMatch deciding for each element. An element found on its own
                // is written directly by qxSymb_writeToElement.
                const bool throughHeader = component != dscr;
                if (throughHeader)
                {
                    request.bOnlyThisElement = 0;
                    // Gives the callback the size of the job and a fresh progress counter, since
                    // one request serves the whole run.
                    request.iComponentCount = countComponents(dscr);
                    request.iComponentsDone = 0;
                    now = UInt32(mdlModify_elementSingle(model, current, MODIFY_ORIG, MODIFY_REQUEST_HEADERS,
                                                         conform_writeSymOnMatch, &request, 0));
                    if (request.iComponentCount > 100)
                        qxDialog_statusCloseCompletionBar();
                    if (now)
                    {
                        // The pass has dealt with the descriptor as a whole, so the scan goes on
                        // after it and does not visit its other components one by one.
                        at.headerFilePos = now;
                        resume = after;
                    }
                }
                else
                    now = UInt32(mdlModify_elementSingle(model, current, MODIFY_ORIG, MODIFY_REQUEST_ONLYONE,
                                                         qxSymb_writeToElement, &request, 0));
                if (now && request.bWritten)
                {
                    int type = copy.iType;
                    // A replacement that applies to any element has no type of its own, so the
                    // type is taken from the element's symbology to find out whether the cell
                    // steps below apply.
                    if (type == QXFEATURE_TYPE_AnyElement)
                        type = feature_getFeatureTypeBySym(&conform.elementSymbology);
                    // A cell rewritten in place would otherwise be walked again from its own
                    // position, so the scan is moved past its components.
                    if (type == QXFEATURE_TYPE_Cell && now == current)
                    {
                        at.headerFilePos = now;
                        resume = after;
                    }
                    // Stricter than changeElement: here the annotation scale is touched only if
                    // the feature checks it, so annotation cells are not given a scale as a side
                    // effect.
                    if (type == QXFEATURE_TYPE_Cell && copy.checks.iAnnotationScale)
                        now = applyAnnotationScale(now, model, copy);
                    std::wstring message;
                    if (now)
                        now = writeAttributesAndTags(now, model, &request, c.bCheckAttachedTags != 0, &message);
                    if (!now || !message.empty())
                    {
                        // With no reason given, the box has just an OK button; with one, the user
                        // can cancel. Any answer other than OK ends the loop after this turn.
                        const int answer =
                            message.empty() ? box(MSGBOX_OK_97, kNotRewritten)
                                            : box(MSGBOX_OKCANCEL_112, message + L"\n\nContinue with Change All?");
                        stop = answer != ACTIONBUTTON_OK;
                    }
                    else
                    {
                        // Counts direct writes only. For a pass through the header the request
                        // already gave the callback the address of changed, and counting here as
                        // well would add the element twice.
                        if (!throughHeader)
                        {
                            ++changed;
                            ++stat(SCAN_STAT_CHANGED);
                        }
                        // After the first success the tag step is told to repeat the earlier
                        // choice and not to ask, so the user answers once and not for every
                        // element.
                        request.bRepeatChoice = 1;
                        request.bInteractive = 0;
                        // Catches an element that moved and whose new position is not yet recorded
                        // as the header, as happens with direct writes. The scan then resumes
                        // after the old place.
                        if (now != current && now != at.headerFilePos)
                        {
                            at.headerFilePos = now;
                            resume = after;
                        }
                        MSElement written;
                        if (mdlElement_read(&written, model, now) == SUCCESS)
                            conform_validateWrittenElm(&written, now);
                        // Lets the scan look at the element just written once more. If it still
                        // matches, it comes back as a repeat, and the retry counter above keeps
                        // this from going on for ever.
                        includeLast = true;
                    }
                }
                else if (now)
                    stop = box(MSGBOX_YESNO_121, L"Continue with 'Change All'?") != ACTIONBUTTON_YES;
                else if (request.bCancelled || request.bMessageShown)
                    stop = true;
                else
                    stop = box(MSGBOX_YESNO_121, kNotRewritten) != ACTIONBUTTON_YES;
            }
        }
        // Frees the descriptor on every path that read one, including skipped elements and a
        // requested stop, because this line comes before the loop can be left.
        mdlElmdscr_freeAll(&dscr);
        // With no position to resume from, the remembered element is cleared as well, so the scan
        // does not look for a last element that no longer applies.
        if (!resume)
        {
            at.unmatchedFilePos = 0;
            at.unmatchedElementId = 0;
            lastFound = 0;
        }
        // The user is asked about an abort after an element has been finished, so a stop does not
        // interrupt a write. Changes made so far stay in the undo group.
        if (stop || mainUtility_handleUserAbort(TEXT("Abort Change-All operation?"), true))
            break;
    }
    mdlUndo_endGroup();
    mdlSystem_extendedAbortEnable(false);
    at.resumeFilePos = savedResume;
    at.unmatchedFilePos = savedPos;
    at.unmatchedElementId = savedId;
    // Replaces whatever the scan did to the counter while looking for elements: the result depends
    // on the saved number and the changes alone.
    stat(SCAN_STAT_UNMATCHED) = savedUnmatched + changed;
    conform.elementSymbology = saved;

    // The shared state has been restored by now, so a refused or failed last write leaves the
    // dialog at the stopped element without a success message.
    if (!request.bWritten)
        return;
    conform_clearDisplay();
    // Overrides the resume position restored above. The component count is taken from the cell as
    // it is after the change, which may differ from before.
    if (stoppedAtCell && savedPos)
        at.resumeFilePos = positionAfter(savedPos, model);
    std::wstring message = changed == 1
                               ? format(L"One feature changed to:\n '%ls'", name.c_str())
                               : format(L"%d features changed to: '%ls'", int(changed), name.c_str());
    switchLevelOn(copy, model);
    message += L"\n\nPress <Next> to continue.";
    conformDialog_displayMLText(message.c_str());
}

} // namespace conformchange

// Accepts a name that can stand inside a key-in as one piece. Null, empty text, a semicolon or a
// control character such as a line break is refused: "A-1" passes, "A;B" does not.
bool conformChange_isKeyinSafeName(const wchar_t* name)
{
    if (!name || !*name)
        return false;
    for (const wchar_t* p = name; *p; ++p)
        if (*p == L';' || std::iswcntrl(*p))
            return false;
    return true;
}

// Accepts a name without any folder part. A slash, backslash or colon is refused, as are two dots
// in a row anywhere: "plan.dgn" passes, while "sub/plan.dgn" and "a..b" do not.
bool conformChange_isPlainFileName(const wchar_t* name)
{
    return name && *name && !std::wcspbrk(name, L"/\\:") && !std::wcsstr(name, L"..");
}

// Runs Change for the selected row. A stopped element is changed to the row's candidate; without
// one the row is taken as an answer to a check on the model or file. A shared cell definition is
// left alone, and the command is ended on every path.
void cmd_quillmarsh_conform_change(const MSWChar*)
{
    bool& quiet = gSettings.conformRun.bQuietFind;
    // The earlier value is put back instead of false, so a quiet find that is already under way
    // keeps its setting.
    const bool wasQuiet = quiet;
    quiet = true;   // the display reset must not refresh the dialog
    toolsDisplay_resetDisplay(false, true);
    quiet = wasQuiet;
    gSettings.dialog.conform.iZoomMode = gSettings.dialog.conform.bZoom ? 1 : 0;
    conformchange::CommandLog log(TEXT("Conform Change Cmd.log"));
    mdlState_startPrimitive(nullptr, nullptr, conformchange::MESSAGE_CHANGE, 0);
    // Without an open dialog there is no list to read, and the default row, which counts as not
    // found, skips both kinds of change.
    conformchange::SelectedRow row = conformDialog_get() ? conformchange::selectedRow() : conformchange::SelectedRow{};
    if (row.found)
    {
        // A position of 0 means that the run did not stop at an element, which is what separates
        // model-wide checks from element changes.
        if (!conformchange::position().unmatchedFilePos)
            conformchange::actOnModel(row, log);
        else if (gSettings.dialog.conform.elementSymbology.iElementType != SHAREDCELL_DEF_ELM)
            if (const QXLIB_SYMBOLOGYDIALOG* candidate = conformchange::candidateOf(row))
                conformchange::changeElement(*candidate, row, log);
    }
    conformCommands_endElementCommand();
}

// Runs Change All for the selected candidate. It needs the dialog, a stopped element and a valid
// model that is not a reference; model-wide checks have no counterpart here.
void cmd_quillmarsh_conform_changeall(const MSWChar*)
{
    toolsDisplay_resetDisplay(true, false);
    gSettings.dialog.conform.iZoomMode = gSettings.dialog.conform.bZoom ? 1 : 0;
    DgnModelRefP model = mdlModelRef_getActive();
    unsigned     first = 0, end = 0;
    // end bounds the search in changeAll. It is taken once, before any element is rewritten.
    qxDgnFile_getGraphicElmPos(model, &first, &end);
    mdlState_startPrimitive(nullptr, nullptr, conformchange::MESSAGE_CHANGEALL, 0);
    conformchange::CommandLog log(TEXT("Conform Change All Cmd.log"));
    if (conformDialog_get() && conformchange::position().unmatchedFilePos && qxDgnFile_isValid(model) &&
        !qxDgnFile_isRefModel(model) &&
        gSettings.dialog.conform.elementSymbology.iElementType != SHAREDCELL_DEF_ELM)
    {
        conformchange::SelectedRow row = conformchange::selectedRow();
        // Null when no row is selected or the row is no candidate; the command then goes straight
        // to the cleanup below.
        if (const QXLIB_SYMBOLOGYDIALOG* candidate = conformchange::candidateOf(row))
            conformchange::changeAll(*candidate, log, end);
    }
    // These steps run whether or not anything was changed: the dialog and matches are refreshed
    // from the restored position, the display set is cleared, and the default command replaces the
    // primitive started above.
    conformDialog_updateDialog();
    conform_showMatches();
    toolsDisplay_clearDisplaySet(gSettings.dialog.conform.iWindow, true, true);
    mdlState_startDefaultCommand();
}
