/* The Conform dialog's previews and balloon help. Previews work on copies in memory,
   never on the design file. */
#include "conformPreview.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>
#include "comSymbCellCache.h"
#include "comSymbReadCell.h"
#include "conformDialog.h"
#include "conformDialogRows.h"
#include "dialog.h"
#include "featureCreate.h"
#include "featureForest.h"
#include "featureSymbField.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlFont.h"
#include "mdlModelRef.h"
#include "mdlTag.h"
#include "qxCell.h"
#include "qxData.h"
#include "qxElm.h"
#include "qxElmGeometry.h"
#include "qxTChar.h"
#include "qxText.h"
#include "toolsServices.h"
#include "toolsSet.h"

namespace conformpreview {

using Lines = std::vector<std::wstring>;

constexpr size_t kBalloonWidth = 70;   // characters a balloon line
constexpr size_t kBalloonPath = 250;   // characters of a path shown whole

/* a shared cell definition is never previewed nor explained */
bool atSharedCellDefinition()
{
    return gSettings.dialog.conform.elementSymbology.iElementType == SHAREDCELL_DEF_ELM;
}

std::wstring fullPath(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    // Builds the path in a fixed 1024-character buffer and converts it to wide text. A path longer
    // than kBalloonPath is cut and marked: 260 characters come back as the first 250 plus "...",
    // 253 in total.
    TChar path[1024] = {};
    feature_buildFullPathName(path, feature, true, false);
    // The string starts one character longer than the source so that the converted text stays
    // terminated. It is then shrunk to the first null, because the conversion may yield fewer wide
    // characters than the source has TChars.
    std::wstring out(qxTChar_strlen(path) + 1, L'\0');
    qxTChar_towcs(out.data(), path, out.size() - 1);
    out.resize(wcslen(out.c_str()));
    if (out.size() > kBalloonPath)
        out = out.substr(0, kBalloonPath) + L"...";
    return out;
}

void append(std::wstring& text, const std::wstring& part)
{
    // An empty part adds nothing, not even a line feed, so optional parts can be passed without a
    // test: "A", "" and "B" give "A" and "B" on two lines with no blank line between them.
    if (part.empty())
        return;
    if (!text.empty())
        text += L"\n";
    text += part;
}

/* the Full Path, Description and settings parts of a candidate's balloon; the description
   is left out when it repeats shownAs */
std::wstring candidateBalloon(int mode, const QXLIB_FLATFEATURE& candidate, const QXLIB_SYMBOLOGYFEATURE& feature,
                              const std::wstring& shownAs, const QXLIB_SYMBOLOGYDIALOG& settings, int heading)
{
    // The mode selects the parts: below 1 gives no balloon, 1 gives path and description, 2 gives
    // description and settings without the path, and 3 or more gives all three.
    if (mode < 1)
        return L"";
    std::wstring text;
    if (mode != 2)
        append(text, L"Full Path: " + fullPath(&feature));
    const std::wstring description = SYMB_FIELD_WIDE(candidate.dialog->cDescrA);
    if (!description.empty() && description != shownAs)
        append(text, L"Description: " + description);
    if (mode > 1)
        append(text, conformdialog::wrapLines(conformdialog::describe(settings, L"\n", true, heading),
                                              kBalloonWidth));
    return text;
}

QXLIB_FLATFEATURE* selectedCandidate(int row = -2)
{
    // A row of -2, the default, stands for the row now selected in the matches list; other values
    // go to candidateOfRow as they are. The result is null when the list cannot be reached, so
    // callers must test it.
    DialogItem* list = nullptr;
    ListModel*  model = nullptr;
    if (conformDialog_getMatchesPtrs(nullptr, &list, &model) != QX_SUCCESS)
        return nullptr;
    return conformdialog::candidateOfRow(model, row == -2 ? conformdialog::selectedRow(list->rawItemP) : row);
}

QXLIB_SYMBOLOGYFEATURE* featureOf(const QXLIB_FLATFEATURE* candidate)
{
    // Looks the feature up by id in the forest. A null candidate gives a null feature, so callers
    // need to test only the feature before they use both pointers.
    return candidate ? feature_getById(gSettings.featureForest, candidate->iId) : nullptr;
}

std::wstring rowText(int row)
{
    // Reads the first column of the row. The model pointer starts as null and is tested instead of
    // the call's result; a negative row or a cell without a string gives an empty text.
    ListModel* model = nullptr;
    conformDialog_getMatchesPtrs(nullptr, nullptr, &model);
    ListRow*       listRow = model && row >= 0 ? mdlListModel_getRowAtIndex(model, row) : nullptr;
    const MSWChar* text = listRow ? mdlListCell_getStringValue(mdlListRow_getCellAtIndex(listRow, 0)) : nullptr;
    return text ? text : L"";
}

std::wstring balloonText(const DialogItemMessage& message)
{
    // Rows of the matches list follow sListRowMode and the two preview items follow sPreviewMode,
    // so the balloons of the list and of the previews are set independently. An empty result means
    // there is nothing to explain.
    const DICTIONARY_SETTINGS_CONFORM_BALLOON& balloon = gSettings.dialog.conform.balloon;
    if (atSharedCellDefinition())
        return L"";
    switch (message.dialogItemP->id)
    {
    case CONFORMDIALOG_ITEM_Matches:
    {
        QXLIB_FLATFEATURE*      candidate = selectedCandidate(message.u.balloon.row);
        QXLIB_SYMBOLOGYFEATURE* feature = featureOf(candidate);
        if (!feature)
            return L"";
        // The row's own text is passed as shownAs, so a description the user already reads in the
        // list is not repeated. The settings described are the candidate's own, and the heading
        // argument rises from 0 to 2 at mode 3.
        return candidateBalloon(balloon.sListRowMode, *candidate, *feature, rowText(message.u.balloon.row),
                                *candidate->dialog, balloon.sListRowMode >= 3 ? 2 : 0);
    }
    case CONFORMDIALOG_ITEM_PreviewElement:
    {
        // This balloon consists of settings only, with no path or description, so mode 1 shows
        // nothing here although it does give a balloon on the change preview. A file position of 0
        // means there is no element to describe.
        if (balloon.sPreviewMode < 2 || gSettings.conformRun.position.unmatchedFilePos == 0)
            return L"";
        QXLIB_SYMBOLOGYFEATURE elementFeature{};
        featureDefine_featureFromSymbology(&elementFeature, &gSettings.dialog.conform.elementSymbology);
        conformDialog_setTogglesByFeature(&elementFeature.dialog, &gSettings.conformRun.feature);
        return conformdialog::wrapLines(
            conformdialog::describe(elementFeature.dialog, L"\n", true, balloon.sPreviewMode >= 3 ? 1 : 0),
            kBalloonWidth);
    }
    case CONFORMDIALOG_ITEM_PreviewChange:
    {
        QXLIB_FLATFEATURE*      candidate = selectedCandidate();
        QXLIB_SYMBOLOGYFEATURE* feature = featureOf(candidate);
        if (!feature)
            return L"";
        // Describes the run's feature and not the candidate's own settings, because drawChange
        // starts from that same feature; the balloon and the picture then speak of the same
        // change.
        return candidateBalloon(balloon.sPreviewMode, *candidate, *feature, SYMB_FIELD_WIDE(candidate->dialog->cNameA),
                                gSettings.conformRun.feature, 2);
    }
    default:
        return L"";
    }
}

/* ---- drawing ---- */

struct Dscr
{
    // Owned by this struct and freed when it goes out of scope, which covers the early returns in
    // the drawing functions. Copying is disabled because two owners would free the same chain
    // twice.
    MSElementDescr* p = nullptr;
    Dscr() = default;
    Dscr(const Dscr&) = delete;
    Dscr& operator=(const Dscr&) = delete;
    ~Dscr() { mdlElmdscr_freeAll(&p); }
};

/* the element, or a copy of the offending component inside it */
bool readElement(Dscr& out)
{
    const ConformPositionS& position = gSettings.conformRun.position;
    Dscr whole;
    if (!mdlElmdscr_read(&whole.p, position.unmatchedFilePos, position.unmatchedModel, 0, nullptr) || !whole.p)
        return false;
    // An element id of 0 means that no component is singled out, and the whole element is used.
    // The same happens when the id is not found inside the element or belongs to its head.
    MSElementDescr* part = position.unmatchedElementId ? qxElm_findByIDInElmDescr(whole.p, position.unmatchedElementId)
                                                       : nullptr;
    if (!part || part == whole.p)
    {
        out.p = whole.p;
        // Ownership has moved to out. Without this reset the destructor of whole would free the
        // chain that the caller is about to draw.
        whole.p = nullptr;
        return true;
    }
    // The component lies inside whole, which is freed on return, so the caller must receive a
    // duplicate and not the pointer itself.
    return mdlElmdscr_duplicate(&out.p, part) == SUCCESS && out.p;
}

double diagonal(const DRange3d& range)
{
    // Length of the range's space diagonal: extents of 3, 4 and 0 give 5. tooSmallOrEmpty compares
    // it with 1.
    const double dx = range.high.x - range.low.x, dy = range.high.y - range.low.y, dz = range.high.z - range.low.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

/* the texts of a text or a text node's lines, joined by line feeds */
std::wstring textOf(const MSElementDescr* dscr)
{
    // Takes the element itself when it is a text, then the text elements directly below it; deeper
    // levels are not visited. A text that cannot be extracted is skipped, so the result may be
    // empty.
    std::wstring out;
    auto one = [&](const MSElement& el) {
        WString text;
        if (mdlText_extract(&text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el) == SUCCESS)
            append(out, text.c_str());
    };
    if (mdlElement_getType(&dscr->el) == TEXT_ELM)
        one(dscr->el);
    for (const MSElementDescr* c = dscr->h.firstElem; c; c = c->h.next)
        if (mdlElement_getType(&c->el) == TEXT_ELM)
            one(c->el);
    return out;
}

/* a tag's value as text */
std::wstring tagTextOf(const MSElementDescr* dscr, DgnModelRefP model)
{
    // A failed extraction and a value type not listed below both give an empty text, which
    // tooSmallOrEmpty then shows as "(Empty Tag)".
    DgnTagValue value{};
    if (mdlTag_extract(nullptr, nullptr, nullptr, &value, nullptr, nullptr, nullptr, nullptr, nullptr, &dscr->el,
                       model) != SUCCESS)
        return L"";
    switch (value.type)
    {
    case MS_TAGTYPE_SINT:
        return std::to_wstring(value.shortValue);
    case MS_TAGTYPE_LINT:
        return std::to_wstring(value.longValue);
    case MS_TAGTYPE_DOUBLE:
        // Written with six decimals whatever the value: 2.5 becomes "2.500000".
        return std::to_wstring(value.doubleValue);
    case MS_TAGTYPE_CHAR:
    case MS_TAGTYPE_WCHAR:
        return value.stringValue;
    default:
        return L"";
    }
}

/* the placeholder's lines when the element cannot be shown as it is; none when it can */
Lines tooSmallOrEmpty(const MSElementDescr* dscr, DgnModelRefP model)
{
    DRange3d range{};
    // Tested first and for every element type. Extents of 0.5 in x, y and z have a diagonal of
    // about 0.87 and give the placeholder; 0.8 by 0.8 by 0 has about 1.13 and goes on to the tests
    // below.
    if (mdlElement_extractRange(&range, &dscr->el) == SUCCESS && diagonal(range) <= 1)
        return {L"Element", L"Too", L"Small"};
    const int type = mdlElement_getType(&dscr->el);
    if (type != TEXT_ELM && type != TEXT_NODE_ELM && type != ATTRIBUTE_ELM)
        return {};
    const std::wstring what = type == ATTRIBUTE_ELM ? L"Tag" : L"Text";
    const std::wstring text = type == ATTRIBUTE_ELM ? tagTextOf(dscr, model) : textOf(dscr);
    if (text.empty())
        return {L"(Empty " + what + L")"};
    // Width and height are tested separately because the diagonal hides a flat text: 500 long and
    // 1 high has a diagonal of about 500, yet there is no height to read. The text is quoted in
    // the placeholder, so its content can still be seen.
    if (range.high.x - range.low.x <= 1 || range.high.y - range.low.y <= 1)
        return {what, L"'" + text + L"'", L"Too", L"Small"};
    return {};
}

/* the descriptor fitted into the item */
bool drawFitted(MSDialog* db, const DialogItem& item, const MSElementDescr* dscr, DgnModelRefP model)
{
    // The drawing call takes a non-const descriptor, hence the cast. The item's rectangle is the
    // target area, and the 3D flag follows the model that is passed, so the model should be the
    // one the descriptor belongs to.
    return qxElm_drawToWindow(const_cast<MSElementDescr*>(dscr), model, db, &item.rect, false,
                              mdlModelRef_is3D(model), 0) == SUCCESS;
}

bool drawPlaceholder(MSDialog* db, const DialogItem& item, const Lines& lines)
{
    // Joins the lines, builds a text node from them in memory and draws it through drawFitted like
    // a real element. The node is freed on return, and false tells draw to clear the item.
    std::wstring text;
    for (const std::wstring& line : lines)
        append(text, line);
    // Capitals are applied to the joined text, so quoted cell names and element texts change too:
    // 'valve' is shown as 'VALVE'.
    for (wchar_t& c : text)
        c = wchar_t(std::towupper(c));
    // Text size, font and drawing all use the active model here, not the model of the unmatched
    // element, since the placeholder is no part of the design.
    DgnModelRefP  model = mdlModelRef_getActive();
    TextSizeParam size{};
    TextParamWide params{};
    DPoint3d      origin{};
    conformHooks_setPreviewTextParams(&size, &params, &origin, model);
    const RotMatrix identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Dscr node;
    if (qxTextNode_buildFromBuffer(&node.p, nullptr, text.c_str(), nullptr, &origin, &identity, &size, &params,
                                   nullptr) != 0 ||
        !node.p)
        return false;
    return drawFitted(db, item, node.p, model);
}

bool drawOrPlaceholder(MSDialog* db, const DialogItem& item, const MSElementDescr* dscr, DgnModelRefP model)
{
    // No lines means that the element can be drawn as it is. Both previews pass through here, so
    // they apply the same limits for small and empty elements.
    const Lines placeholder = tooSmallOrEmpty(dscr, model);
    return placeholder.empty() ? drawFitted(db, item, dscr, model) : drawPlaceholder(db, item, placeholder);
}

/* nothing to show: the background, and the texts that would explain the drawing emptied */
void clearPreview(MSDialog* db, const DialogItem& item)
{
    // Each preview has its own text item, which is emptied along with the picture. The difference
    // text compares the two sides, so it is emptied whichever preview is cleared.
    mdlWindow_rectFill(db, &item.rect, WINDOW_COLOR_BACKGROUND);
    conformdialog::setText(db, item.id == CONFORMDIALOG_ITEM_PreviewElement ? CONFORMDIALOG_ITEM_ElementText
                                                               : CONFORMDIALOG_ITEM_CandidateText,
            L"");
    conformdialog::setText(db, CONFORMDIALOG_ITEM_DiffText, L"");
}

/* 8-bit fields of different sizes, cut and terminated */
void copyField(char* to, size_t toBytes, const char* from, size_t fromBytes)
{
    // The length is bounded by the source size because a full field may have no terminator, and by
    // toBytes - 1 to leave room for one here: a 10-byte target takes at most 9 characters. toBytes
    // must be at least 1, or the subtraction wraps round.
    const size_t n = std::min(strnlen(from, fromBytes), toBytes - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

bool checksBoth(const QXLIB_SYMBOLOGYDIALOG& candidate)
{
    // True when the candidate fixes both the name and the library, so there is nothing left for
    // the user to choose. chooseCell then ignores the click, and a failed search is reported as
    // not found instead of asking for a click.
    return candidate.checks.iCellName && candidate.checks.iCellLibrary;
}

/* Gives a Cell candidate's copy the cell it previews; false (with the placeholder's lines)
   when the cell cannot be found. */
bool resolvePreviewCell(QXLIB_SYMBOLOGYDIALOG& copy, Lines& placeholder)
{
    // Dereferenced without a test: drawChange must have checked that a candidate is selected
    // before it calls this function.
    const QXLIB_SYMBOLOGYDIALOG& candidate = *selectedCandidate()->dialog;
    const DICTIONARY_SETTINGS_CHOOSECELL& chosen = gSettings.dialog.conform.chooseCell;
    const QXLIB_ELEMENTSYMBOLOGY& element = gSettings.dialog.conform.elementSymbology;
    QXLIB_ELEMENTSYMBOLOGY& r = copy.required;
    // The candidate leaves the name open, so the cell picked in chooseCell comes first and the
    // element's own cell name second. The name check is switched on only for a picked cell.
    if (!candidate.checks.iCellName)
    {
        if (chosen.cCellNameA[0])
        {
            copyField(r.cCellNameA, sizeof r.cCellNameA, chosen.cCellNameA, sizeof chosen.cCellNameA);
            copy.checks.iCellName = 1;
        }
        else
            copyField(r.cCellNameA, sizeof r.cCellNameA, element.cCellNameA, sizeof element.cCellNameA);
    }
    SYMB_FIELD_WIDE_VAR(name, r.cCellNameA);
    // With the library open, the one in which the wildcard search finds the name is preferred. The
    // library picked in chooseCell is used only when that search yields no library or no file name
    // for it.
    if (!candidate.checks.iCellLibrary)
    {
        WChar found[QXCELL_NAME_SIZE] = L"";
        DgnFileP library = nullptr;
        WChar    libraryPath[QXCELL_PATH_SIZE] = L"";
        if (qxCell_findCellWithWildcards(found, name.s, &library, nullptr, true, false,
                                         gSettings.config.iWildcardType) == 0 &&
            library && mdlDgnFileObj_getFileName(libraryPath, QXCELL_PATH_SIZE, library) == SUCCESS)
        {
            /* the field only when it holds the path exactly: whole, and every character
               in its code page */
            char  field[sizeof r.cCellLibraryA];
            WChar back[sizeof r.cCellLibraryA + 1];
            qxData_wideToCp1252Field(field, sizeof field, libraryPath);
            qxData_wideFromCp1252Field(back, sizeof back / sizeof back[0], field, sizeof field);
            // The length test comes first because it also keeps the comparison inside back. It is
            // strict so that the terminator fits in the field, and the count of length + 1 makes
            // the terminators match too, so a longer text cannot pass as equal.
            if (std::char_traits<WChar>::length(libraryPath) < sizeof field &&
                std::char_traits<WChar>::compare(back, libraryPath,
                                                 std::char_traits<WChar>::length(libraryPath) + 1) == 0)
            {
                std::memcpy(r.cCellLibraryA, field, sizeof field);
                copy.checks.iCellLibrary = 1;
            }
            /* else the field stays empty rather than naming no file: the library found
               stays attached, and the cell is looked up there */
        }
        else if (chosen.cCellLibraryA[0])
            copyField(r.cCellLibraryA, sizeof r.cCellLibraryA, chosen.cCellLibraryA, sizeof chosen.cCellLibraryA);
    }
    SYMB_FIELD_WIDE_VAR(library, r.cCellLibraryA);
    bool found = false;
    // With caching on, the cached lookup must both succeed and report the cell as found. Otherwise
    // a named library is attached first, while an empty library text skips this and searches what
    // is already attached.
    if (gSettings.config.bCellCaching)
    {
        int libraryFound = 0, cellFound = 0;
        found = comSymbMatch_findCellInLibraryCached(library.s, name.s, nullptr, &libraryFound, &cellFound, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, false, false, true,
                                                     false) == 0 &&
                cellFound;
    }
    else if (!library.s[0] || qxCell_attachLibrary(nullptr, library.s, nullptr, false, false) == 0)
    {
        WChar match[QXCELL_NAME_SIZE] = L"";
        // The exact name is tried first; the wildcard search runs only when that fails.
        found = qxCell_existsInLibrary(name.s) ||
                qxCell_findCellWithWildcards(match, name.s, nullptr, nullptr, false, false,
                                             gSettings.config.iWildcardType) == 0;
    }
    if (found)
    {
        UInt32 geometry = 0, levels = 0, fields = 0, components = 0;
        double modified = 0;
        // Replaces the checksums and counts in the copy with those of the cell just found, so that
        // they describe the previewed cell. If they cannot be read, the old values stay and the
        // preview still goes ahead.
        if (comSymb_readCellInfoFromLib(&geometry, &levels, &modified, &fields, &components, name.s, &element.origin,
                                        &element.scale, &element.rotMatrix, mdlModelRef_getActive(), 0, false,
                                        false, false) == 0)
        {
            r.iCellGeometryChecksum = geometry;
            r.iCellLevelChecksum = levels;
            r.iCellDataFieldCount = Int32(fields);
            r.iCellComponentCount = Int32(components);
        }
        return true;
    }
    const std::wstring quoted = L"'" + std::wstring(name.s) + L"'";
    // The size less 2 is the name without its quotes. VALVE has 5 characters and shares a line
    // with "Cell", while MANHOLE has 7 and gets a line of its own, which keeps the lines short and
    // the fitted text large.
    if (checksBoth(candidate))
        placeholder = quoted.size() - 2 <= 6 ? Lines{L"Cell " + quoted, L"not found"}
                                             : Lines{L"Cell", quoted, L"not found"};
    else
        placeholder = {L"Click here", L"to choose", L"preview cell"};
    return false;
}

bool drawChange(MSDialog* db, const DialogItem& item)
{
    if (!selectedCandidate())
        return drawPlaceholder(db, item, {L"No Replacement", L"Feature Selected"});
    // A copy, because the type and the cell fields are filled in below for this preview alone; the
    // run's feature must not take them over.
    QXLIB_SYMBOLOGYDIALOG copy = gSettings.conformRun.feature;
    QXLIB_ELEMENTSYMBOLOGY& element = gSettings.dialog.conform.elementSymbology;
    // A feature for any element takes the type of the element at hand. This must come before the
    // Cell test, or a cell element would skip resolvePreviewCell.
    if (copy.iType == QXFEATURE_TYPE_AnyElement)
        copy.iType = feature_getFeatureTypeBySym(&element);
    Lines placeholder;
    if (copy.iType == QXFEATURE_TYPE_Cell && !resolvePreviewCell(copy, placeholder))
        return drawPlaceholder(db, item, placeholder);
    Dscr changed;
    // Reads a fresh descriptor on every draw, since the next call rewrites it in memory to look
    // like the feature. A failure in either step returns false, and draw then clears the item.
    if (!readElement(changed))
        return false;
    DgnModelRefP model = gSettings.conformRun.position.unmatchedModel;
    // An effective drawing scale of 1 passes false for the flag in front of it; a scale of 50
    // passes true and 50.
    const double scale = toolsDrawingScale_getEffective();
    if (toolsSet_setElmdscrByFeature(&changed.p, 0, model, &copy, &element, scale != 1.0, scale, false,
                                     gSettings.dialog.conform.scanType.iFixRangesMode, nullptr, 1, nullptr) != 0)
        return false;
    return drawOrPlaceholder(db, item, changed.p, model);
}

void draw(MSDialog* db, const DialogItem& item)
{
    const ConformPositionS& position = gSettings.conformRun.position;
    // Both file positions must be set and the dialog must be open; otherwise there is no current
    // element, and either preview is cleared together with its texts.
    if (!conformDialog_get() || position.unmatchedFilePos == 0 || position.resumeFilePos == 0 ||
        atSharedCellDefinition())
        return clearPreview(db, item);
    bool drawn = false;
    if (item.id == CONFORMDIALOG_ITEM_PreviewElement)
    {
        Dscr element;
        drawn = readElement(element) && drawOrPlaceholder(db, item, element.p, position.unmatchedModel);
    }
    else
    {
        mdlWindow_rectFill(db, &item.rect, WINDOW_COLOR_BACKGROUND);
        drawn = drawChange(db, item);
    }
    // A placeholder counts as drawn, so the texts beside it stay. Only a failed read, change or
    // draw ends here and empties them.
    if (!drawn)
        clearPreview(db, item);
}

/* a click on the change preview of a Cell candidate that leaves name or library open */
void chooseCell(MSDialog* db, int itemIndex)
{
    QXLIB_FLATFEATURE* candidate = selectedCandidate();
    if (!candidate || candidate->dialog->iType != QXFEATURE_TYPE_Cell || checksBoth(*candidate->dialog))
        return;
    const QXLIB_SYMBOLOGYDIALOG& c = *candidate->dialog;
    // The selection points at these buffers, so they must outlive the selector call, and the
    // choice is read back from them afterwards. The name starts as the element's own cell; the
    // library starts empty unless the candidate fixes one.
    WChar name[512] = L"", library[256] = L"";
    qxData_wideFromCp1252Field(name, 512, gSettings.dialog.conform.elementSymbology.cCellNameA,
                               sizeof gSettings.dialog.conform.elementSymbology.cCellNameA);
    if (c.checks.iCellLibrary)
        qxData_wideFromCp1252Field(library, 256, c.required.cCellLibraryA, sizeof c.required.cCellLibraryA);
    // A local copy: whatever the selector writes through the pointer stays here and does not
    // change the candidate's scale.
    DPoint3d scale = c.required.scale;
    DIALOG_CELLSELECTION selection{};
    selection.cellName = name;
    selection.library = library;
    // The user may change just what the candidate does not check. A candidate that fixes the
    // library but not the name lets the user pick another cell from that library only.
    selection.allowAnyLibrary = !c.checks.iCellLibrary;
    selection.allowAnyCell = !c.checks.iCellName;
    selection.allowXScale = !c.checks.iCellXScale;
    selection.allowYScale = !c.checks.iCellYScale;
    selection.allowZScale = !c.checks.iCellZScale;
    selection.drawingScaleMode = c.required.iDraftScaleMode;
    selection.trueScale = c.required.iCellScaleMode != 0;
    selection.scale = &scale;
    DICTIONARY_SETTINGS_CHOOSECELL& chosen = gSettings.dialog.conform.chooseCell;
    if (dialog_getCellFromSelector(&selection) == QX_SUCCESS)
    {
        qxData_wideToCp1252Field(chosen.cCellNameA, sizeof chosen.cCellNameA, name);
        qxData_wideToCp1252Field(chosen.cCellLibraryA, sizeof chosen.cCellLibraryA, library);
    }
    else
        chosen.cCellNameA[0] = '\0';
    // Comes after the choice is stored, because the redraw runs resolvePreviewCell, which reads
    // it.
    mdlDialog_itemDrawEx(db, itemIndex, 0);
    conformDialog_updateDialog();
}

} // namespace conformpreview

void conformHooks_setPreviewTextParams(TextSizeParam* size, TextParamWide* params, DPoint3d* origin,
                                       DgnModelRefP model)
{
    // The text is 100 master units high, converted to the model's own units: at 10000 units per
    // master unit the height is 1000000 and the line spacing 1500000.
    const double height = 100 * mdlModelRef_getUorPerMaster(model);
    *size = TextSizeParam{height, height, 0, {}};
    *params = TextParamWide{};
    params->just = 7;   // centre-centre
    params->lineSpacing = 1.5 * height;
    UInt32         font = 0;
    DgnFontNumMap* fonts = DgnFontManager::GetDgnFontMapP(mdlModelRef_getDgnFile(model));
    // The font is set only when the file's font map gives a number for the default TrueType font;
    // otherwise the value from the cleared parameters stays.
    if (fonts && fonts->GetFontNumber(font, DgnFontManager::GetDefaultTrueTypeFont(), true) == SUCCESS)
        params->font = font;
    *origin = DPoint3d{0, 0, 0};
}

void conformHooks_balloon(DialogItemMessage* message)
{
    // Stored before the text is built, so the time is recorded even when the balloon turns out to
    // be empty.
    gSettings.dialog.conform.balloon.lastShowTime = message->u.balloon.time;
    std::wstring text = conformpreview::balloonText(*message);
    // Removes one closing line feed, which would otherwise add an empty line at the foot of the
    // balloon.
    if (!text.empty() && text.back() == L'\n')
        text.pop_back();
    mdlWindow_balloonShow(message->db, &message->u.balloon.pt, text.c_str());
}

void conformDialog_listBalloon(DialogItemMessage* message)
{
    conformHooks_balloon(message);
}

void conformHooks_generic(DialogItemMessage* message)
{
    DialogItem* item = message->dialogItemP;
    // The item is tested for null here because this line runs for every message, including types
    // the switch does not handle.
    const bool  preview = item && (item->id == CONFORMDIALOG_ITEM_PreviewElement ||
                                  item->id == CONFORMDIALOG_ITEM_PreviewChange);
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        item->attributes &= ~1u;
        break;
    case DITEM_MESSAGE_DRAW:
        if (preview)
            conformpreview::draw(message->db, *item);
        break;
    case DITEM_MESSAGE_BUTTON:
        // Acts on release, so one click opens the cell selector once and not for both the press
        // and the release.
        if (item->id == CONFORMDIALOG_ITEM_PreviewChange && message->u.button.buttonTrans == BUTTONTRANS_UP)
            conformpreview::chooseCell(message->db, message->itemIndex);
        break;
    case DITEM_MESSAGE_BALLOON:
        conformHooks_balloon(message);
        break;
    default:
        // Tells the dialog manager that the hook did not handle the message, so its default
        // handling applies.
        message->msgUnderstood = false;
        break;
    }
}
