/* The Conform dialog's services for the conform run. */
#include "conformDialog.h"
#include "conformDialogRows.h"
#include "conformByRanges.h"
#include "conformDisplay.h"
#include "conformOptions.h"
#include "mdlDialog.h"
#include <cstddef>
#include <cstring>
#include <string>
#include "comSymbMatch.h"
#include "conformGlobal.h"
#include "featureCreate.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureText.h"
#include "flatList.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlListModel.h"
#include "qxData.h"
#include "qxElm.h"
#include "qxTChar.h"
#include "toolsServices.h"
#include "users.h"

// Lays out the Conform dialog and its menus as resource tables, and keeps the open dialog in step
// with the conform run. A refresh starts in conformDialog_updateDialog: it takes the selected row
// of the matches list, reads the element at the stop, has the candidate described and compared
// with it, and then sets texts, buttons and menus. The run's position, the candidate list and the
// working copy live in gSettings, where the conform commands use them too. The descriptions are
// stored in the conform settings before they are shown. A refresh that is called while another is
// running returns at once.
#define CONFORM_ACCESS "gSettings.dialog.conform."
// The buttons share one column, 78 by 14 at x 258, and the rows are 16 apart: Start at 16, Next at
// 32, Ignore at 48.
#define CONFORM_BUTTON(id, y, label) {RTYPE_PushButton, (id), {258, (y), 78, 14}, (label), nullptr, 0, 0, 0, nullptr, 0}
// Each page gets its own set of these eight items under the same ids, with the page as parent. A
// lookup by id alone is therefore ambiguous, and forItems is used to reach all of them.
#define CONFORM_PAGE_ITEMS(page)                                                                                   \
    {RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameOuterL, {6, 30, 159, 150}, L"Element", nullptr, 0, 0, 0, nullptr, page}, \
    {RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameOuterR, {171, 30, 159, 150}, L"Feature", nullptr, 0, 0, 0, nullptr, page}, \
    {RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameInnerL, {12, 42, 135, 90}, nullptr, nullptr, 0, 0, 0, nullptr, page},   \
    {RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameInnerR, {177, 42, 135, 90}, nullptr, nullptr, 0, 0, 0, nullptr, page},  \
    {RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewElement, {13, 45, 133, 84}, nullptr, nullptr, CONFORMDIALOG_HOOK_Generic, \
     0, 0, nullptr, page},                                                                                          \
    {RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewChange, {178, 45, 133, 84}, nullptr, nullptr, CONFORMDIALOG_HOOK_Generic, \
     0, 0, nullptr, page},                                                                                          \
    {RTYPE_MLText, CONFORMDIALOG_ITEM_ElementText, {12, 136, 135, 40}, nullptr, nullptr, 0, 0, 0, nullptr, page},   \
    {RTYPE_MLText, CONFORMDIALOG_ITEM_CandidateText, {177, 136, 135, 40}, nullptr, nullptr, 0, 0, 0, nullptr, page}

namespace conformdialog {

// Holds just the terminator, so the scale box has no entries from the resource.
const MSWChar* const kScaleOptions[] = {nullptr};
const MSWChar* const kListOptions[] = {L"Name", L"Score", nullptr};
const MSWChar* const kListShow[] = {L"All", L"Compatible", nullptr};

// The last value of a row is its parent: the pages belong to the page list and the repeated items
// to their page, while 0 puts an item directly in the dialog. The filter text is tied to its
// setting by a name in a string, so renaming that setting means changing the string too.
const DialogItemRsc kItems[] = {
    {RTYPE_MenuBar, CONFORMDIALOG_ITEM_MenuBar, {0, 0, 342, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, {6, 16, 246, 140}, nullptr, nullptr, CONFORMDIALOG_HOOK_ListBox, 0, 0,
     nullptr, 0},
    {RTYPE_ComboBox, CONFORMDIALOG_ITEM_ScaleCombo, {78, 160, 72, 12}, L"Current Scale:", nullptr,
     CONFORMDIALOG_HOOK_ComboBox, 0, 0, kScaleOptions, 0},
    {RTYPE_OptionButton, CONFORMDIALOG_ITEM_ListOptions, {156, 160, 42, 12}, nullptr, nullptr, 0, 0, 0, kListOptions, 0},
    {RTYPE_OptionButton, CONFORMDIALOG_ITEM_ListShow, {204, 160, 42, 12}, nullptr, nullptr, 0, 0, 0, kListShow, 0},
    {RTYPE_Text, CONFORMDIALOG_ITEM_Filter, {288, 160, 30, 12}, nullptr, CONFORM_ACCESS "filter.cFeatureStringA", 0, 0, 0,
     nullptr, 0},
    {RTYPE_IconCmd, CONFORMDIALOG_ITEM_FilterClear, {320, 160, 12, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_MLText, CONFORMDIALOG_ITEM_Message, {6, 178, 246, 60}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_MLText, CONFORMDIALOG_ITEM_Difference, {6, 438, 330, 56}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Start, 16, L"Start"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Next, 32, L"Next"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Ignore, 48, L"Ignore"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Change, 64, L"Change"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_ChangeAll, 80, L"Change All"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Delete, 96, L"Delete"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Match, 112, L"Match"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Suggest, 128, L"Add"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Certify, 144, L"Certify"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Hide, 160, L"Hide >>"),
    CONFORM_BUTTON(CONFORMDIALOG_ITEM_Zoom, 176, L"Zoom In >>"),
    {RTYPE_Generic, CONFORMDIALOG_ITEM_Sash, {6, 242, 330, 4}, nullptr, nullptr, CONFORMDIALOG_HOOK_Sash, 0, 0, nullptr, 0},
    {RTYPE_TabPageList, CONFORMDIALOG_ITEM_PageList, {6, 251, 330, 184}, nullptr, nullptr, CONFORMDIALOG_HOOK_TabPageList,
     0, CONFORMDIALOG_PAGE_First, nullptr, 0},
    {RTYPE_TabPage, CONFORMDIALOG_PAGE_First, {0, 20, 330, 164}, L"Preview", nullptr, 0, 0, 0, nullptr,
     CONFORMDIALOG_ITEM_PageList},
    {RTYPE_TabPage, CONFORMDIALOG_PAGE_Second, {0, 20, 330, 164}, L"Settings", nullptr, 0, 0, 0, nullptr,
     CONFORMDIALOG_ITEM_PageList},
    {RTYPE_TabPage, CONFORMDIALOG_PAGE_Third, {0, 20, 330, 164}, L"Both", nullptr, 0, 0, 0, nullptr,
     CONFORMDIALOG_ITEM_PageList},
    CONFORM_PAGE_ITEMS(CONFORMDIALOG_PAGE_First),
    CONFORM_PAGE_ITEMS(CONFORMDIALOG_PAGE_Second),
    CONFORM_PAGE_ITEMS(CONFORMDIALOG_PAGE_Third),
    {RTYPE_MLText, CONFORMDIALOG_ITEM_DiffText, {6, 438, 330, 30}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// The item count is worked out from the table, so a row can be added to kItems without touching
// this line.
const DialogBoxRsc kDialog = {CONFORMDIALOG_ID, L"Conform", CONFORMDIALOG_HOOK_Dialog, 0, {0, 0, 342, 504}, kItems,
                              int(sizeof kItems / sizeof kItems[0])};

// updateMenus finds these entries by the ids given here, so the two tables must be changed
// together. It leaves Ignore All out, so a refresh does not alter that entry's state.
const MenuItemRsc kCommandItems[] = {
    {33690, L"Add Feature...", 0x03180A0000000000ULL},
    {33691, L"Change All", 0x0318080000000000ULL},
    {33692, L"Delete", 0x0318110000000000ULL},
    {33693, L"Delete All", 0x0318120000000000ULL},
    {33694, L"Drop Cell", 0x0318130000000000ULL},
    {33695, L"Drop All Cells", 0x0318140000000000ULL},
    {33696, L"Ignore All", 0x03180E0000000000ULL},
    {33697, L"Select", 0x03181D0000000000ULL},
    {33698, L"Select All", 0x03181E0000000000ULL},
};
// These are on/off options: updateMenus marks each one from its setting, found by the same id.
const MenuItemRsc kOptionItems[] = {
    {33740, L"Prompt For Colour Table Changes", 0x03181D0200000000ULL},
    {33741, L"Prompt For Cell Settings", 0x03181D0100000000ULL},
    {33742, L"Prompt For Local Style Definitions", 0},
    {33743, L"Prompt Before Dropping Cells", 0x03181D0500000000ULL},
    {33790, L"Display Preview", 0x031A090000000000ULL},
    {33791, L"Prompt For Duplicate Cell Libraries", 0x03181D0300000000ULL},
    {33792, L"Repair Multi-line Dimensions", 0x03181B0000000000ULL},
    {33793, L"Fix Tag Values", 0x03181C0000000000ULL},
};

} // namespace conformdialog

const MdlResourceEntry conformDialog_resources[] = {
    {RTYPE_DialogBox, CONFORMDIALOG_ID, &conformdialog::kDialog, sizeof(DialogBoxRsc)}};
const int conformDialog_resourceCount = 1;

const PulldownMenuRsc conformDialog_menus[] = {
    {CONFORMDIALOG_MENU_Commands, L"Commands", conformdialog::kCommandItems,
     int(sizeof conformdialog::kCommandItems / sizeof conformdialog::kCommandItems[0])},
    {CONFORMDIALOG_MENU_Options, L"Options", conformdialog::kOptionItems,
     int(sizeof conformdialog::kOptionItems / sizeof conformdialog::kOptionItems[0])},
};
// updateMenus runs through the menu table up to this number, so a third menu would not be inserted
// until it is raised.
const int conformDialog_menuCount = 2;

// The dialog is looked up on each call and no pointer is kept, so a closed dialog shows up as null
// and not as a stale address.
MSDialog* conformDialog_get(void)
{
    return mdlDialog_find(CONFORMDIALOG_ID, nullptr);
}

// Each result pointer may be null when the caller does not need it. They are written only once the
// list has been found; on QX_ERROR the caller's variables keep their values.
int conformDialog_getMatchesPtrs(MSDialog** dialog, DialogItem** listItem, ListModel** listModel)
{
    MSDialog* db = conformDialog_get();
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, 0) : nullptr;
    if (!item)
        return QX_ERROR;
    if (dialog)
        *dialog = db;
    if (listItem)
        *listItem = item;
    if (listModel)
        *listModel = mdlDialog_listBoxGetListModelP(item->rawItemP);
    return 0;
}

// A null text or a closed dialog makes this do nothing, so the conform commands can report through
// it without checking first.
void conformDialog_displayMLText(const WChar* text)
{
    MSDialog* db = text ? conformDialog_get() : nullptr;
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, CONFORMDIALOG_ITEM_Message, 0) : nullptr;
    if (!item)
        return;
    mdlDialog_itemSetStringValue(db, item->itemIndex, text);
    mdlDialog_itemsSynch(db);
}

void conformDialog_initialiseMLText(void)
{
    WChar description[CONFORMOPTIONS_DESCRIBE_SIZE];
    conformDialog_describeRun(description);
    // The fixed opening, with its two line ends, takes 25 characters. The 32 extra places hold it,
    // and the description's own size already covers the terminator.
    WChar text[CONFORMOPTIONS_DESCRIBE_SIZE + 32];
    swprintf(text, sizeof text / sizeof text[0], L"Press <Start> to begin.\n\n%ls", description);
    conformDialog_displayMLText(text);
}

namespace conformdialog {

/* the dimension-style switches a Note candidate leaves out for a line, shape or text:
   35 switch slots from the stack offset on */
constexpr size_t kDimStyleBlock = 35 * sizeof(Int32);
// The clearing below writes through one member into those after it. A field added, moved or
// removed within the run changes the distance from 35 switches, and the build stops instead of
// clearing the wrong ones.
static_assert(offsetof(QXLIB_SYMBOLOGYCHECKS, biHatchSpacing) - offsetof(QXLIB_SYMBOLOGYCHECKS, iDimStackOffset) ==
                  kDimStyleBlock,
              "the dimension-style switches run from the stack offset to the hatch switches");

// Clears from the stack offset up to, but not including, biHatchSpacing; the switches outside that
// run keep their values.
void clearDimStyleChecks(QXLIB_SYMBOLOGYCHECKS& checks)
{
    std::memset(&checks.iDimStackOffset, 0, kDimStyleBlock);
}

// Set while a refresh runs. Setting and synchronising items can lead back into the refresh, and
// without this flag the calls could nest.
bool sUpdating = false;

/* every item of the id: the preview pages repeat theirs */
template <typename F>
void forItems(MSDialog* db, Int32 id, F apply)
{
    // Goes through the whole dialog, as a lookup by type and id would return a single item and
    // leave the copies on the other pages unchanged. An id that is absent does nothing.
    for (int i = 0, n = mdlDialog_itemGetCount(db); i < n; ++i)
        if (DialogItem* item = mdlDialog_itemGetByIndex(db, i); item && item->id == id)
            apply(i);
}

void enable(MSDialog* db, Int32 id, bool on)
{
    forItems(db, id, [&](int i) { mdlDialog_itemSetEnabledState(db, i, on, false); });
}

void show(MSDialog* db, Int32 id, bool on)
{
    forItems(db, id, [&](int i) { on ? mdlDialog_itemShow(db, i, false) : mdlDialog_itemHide(db, i, false); });
}

void setLabel(MSDialog* db, Int32 id, const WChar* label)
{
    forItems(db, id, [&](int i) { mdlDialog_itemSetLabel(db, i, label); });
}

void setText(MSDialog* db, Int32 id, const WChar* text)
{
    forItems(db, id, [&](int i) { mdlDialog_itemSetStringValue(db, i, text); });
}

// The buffer is filled with zeros and has one place more than the field, so a field that is full
// still ends properly. The result is cut at the first zero.
std::wstring fieldText(const char* field, size_t bytes)
{
    std::wstring out(bytes + 1, L'\0');
    qxData_wideFromCp1252Field(out.data(), out.size(), field, bytes);
    out.resize(wcslen(out.c_str()));
    return out;
}

/* the text up to the last cut character within limit characters, when longer */
std::wstring cutAtLast(std::wstring text, wchar_t cut, size_t limit)
{
    if (text.size() <= limit)
        return text;
    // With limit 10 and a comma as the cut, "red,green,blue" has its last comma within reach at
    // index 9 and becomes "red,green". Without such a comma the first 10 characters are kept.
    size_t at = text.rfind(cut, limit);
    return text.substr(0, at == std::wstring::npos ? limit : at);
}

// The host's text is copied and then freed, so callers own an ordinary string. When no text comes
// back the result is empty.
std::wstring describe(const QXLIB_SYMBOLOGYDIALOG& settings, const wchar_t* separator, bool multiLine, int heading)
{
    wchar_t* text = nullptr;
    featureText_getFullDescription(&text, &settings, separator, 0, false, multiLine, heading, false, false, false);
    std::wstring out = text ? text : L"";
    dlmSystem_mdlFree(text);
    return out;
}

/* lines longer than width broken at their last blank within it (else at width) */
std::wstring wrapLines(const std::wstring& text, size_t width)
{
    std::wstring out;
    size_t start = 0;
    // The test includes the end position, so a text that ends in a line break gets its empty last
    // line and the break is kept.
    while (start <= text.size())
    {
        size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        while (line.size() > width)
        {
            // With width 10, "level walls only" breaks at the blank at index 5, and "walls only",
            // exactly 10 long, stays whole. A blank at index width also counts, since the line
            // before it just fits. A leading blank is refused because it would give an empty line.
            size_t cut = line.rfind(L' ', width);
            if (cut == std::wstring::npos || cut == 0)
                cut = width;
            out += line.substr(0, cut) + L"\n";
            // A blank at the break is swallowed. After a hard break at width the next character
            // belongs to the text and must stay.
            line.erase(0, line[cut] == L' ' ? cut + 1 : cut);
        }
        out += line;
        if (end == std::wstring::npos)
            break;
        out += L"\n";
        start = end + 1;
    }
    return out;
}

/* the selected row of the matches list; -1 when none */
int selectedRow(RawItemHdr* list)
{
    bool found = false;
    // Starting from row -1 makes the search begin before the first row, so row 0 can be found too.
    int  row = -1, column = 0;
    if (!list || mdlDialog_listBoxGetNextSelection(&found, &row, &column, list) != SUCCESS || !found)
        return -1;
    return row;
}

QXLIB_FLATFEATURE* candidateOfRow(ListModel* model, int row)
{
    // The first cell of a row carries the candidate's id, and the candidate is found by that id,
    // not by row number, so the order of the rows doesn't matter. No row, no model or no id gives
    // null.
    ListRow* listRow = row >= 0 && model ? mdlListModel_getRowAtIndex(model, row) : nullptr;
    Int32    id = 0;
    if (!listRow || mdlListCell_getInfoField(mdlListRow_getCellAtIndex(listRow, 0), 0, &id) != SUCCESS)
        return nullptr;
    return flatList_getMemberById(gSettings.conformRun.candidateList, id);
}

/* the selected candidate's settings as the change would apply them */
void rebuildWorkingCopy(const QXLIB_SYMBOLOGYDIALOG& candidate, const QXLIB_SYMBOLOGYDIALOG& elementFeature)
{
    QXLIB_SYMBOLOGYDIALOG& copy = gSettings.conformRun.feature;
    // The candidate is copied whole and only the copy's switches change below, so the list keeps
    // the feature as it was defined.
    copy = candidate;
    QXLIB_SYMBOLOGYCHECKS& checks = copy.checks;
    const int elementType = elementFeature.required.iElementType;
    // A locked scale switches on all three axes, so none of them is left out of the change.
    if ((candidate.iType == QXFEATURE_TYPE_Cell || elementFeature.iType == QXFEATURE_TYPE_Cell) &&
        candidate.checks.biScaleLock)
        checks.iCellXScale = checks.iCellYScale = checks.iCellZScale = 1;
    // A note candidate on an element that is not a dimension loses the text size and
    // dimension-style switches. On a text element the font and the other text switches stay as the
    // candidate has them; on a line they are cleared as well.
    if (candidate.iType == QXFEATURE_TYPE_Note && elementType != DIMENSION_ELM)
    {
        checks.iTextWidth = checks.iTextHeight = 0;
        clearDimStyleChecks(checks);
        if (elementType != TEXT_ELM && elementType != TEXT_NODE_ELM)
            checks.iTextFont = checks.iTextStyle = checks.iTextColour = checks.iLineSpacing = checks.iTextString =
                checks.iTextCase = checks.iTextMatch = checks.iTextJust = checks.iTextSlant = checks.iFlipText = 0;
    }
}

/* what the unmatched element is, read at its position */
struct ElementFacts
{
    // These values also stand for an element that could not be read, which leaves the delete and
    // drop entries of the menu disabled.
    bool read = false, whole = false, isCell = false;
    int  type = 0;
};

ElementFacts readElement(const ConformPositionS& position)
{
    ElementFacts facts;
    MSElementDescr* dscr = nullptr;
    if (!mdlElmdscr_read(&dscr, position.unmatchedFilePos, position.unmatchedModel, 0, nullptr) || !dscr)
        return facts;
    // The position may lead to a complex element while the stop is one of its components. The id
    // finds that component; without an id, or when it isn't found, the facts describe the top
    // element.
    MSElementDescr* hit = position.unmatchedElementId ? qxElm_findByIDInElmDescr(dscr, position.unmatchedElementId)
                                                      : nullptr;
    if (!hit)
        hit = dscr;
    facts.read = true;
    // True when the stop is the top element itself and not a component; the Delete and Delete All
    // entries depend on it.
    facts.whole = hit == dscr;
    facts.type = mdlElement_getType(&hit->el);
    facts.isCell = facts.type == CELL_HEADER_ELM || facts.type == SHARED_CELL_ELM;
    // The found element lies inside this descriptor, so the facts are taken before it is freed.
    mdlElmdscr_freeAll(&dscr);
    return facts;
}

/* the selected candidate's parent groups, description and difference, and the two page texts */
void describeCandidate(MSDialog* db, const QXLIB_FLATFEATURE& candidate, const QXLIB_SYMBOLOGYFEATURE& feature,
                       bool elementRead)
{
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    const QXLIB_ELEMENTSYMBOLOGY& element = conform.elementSymbology;

    TChar path[1024] = {};
    if (feature.pParent)
        feature_buildFullPathName(path, feature.pParent, true, false);
    // The array is as long as the path plus a terminator and is then cut to what was converted. A
    // feature without a parent leaves the path empty, and so the group text too.
    std::wstring groups(qxTChar_strlen(path) + 1, L'\0');
    qxTChar_towcs(groups.data(), path, groups.size() - 1);
    groups.resize(wcslen(groups.c_str()));
    // A path of 300 characters is shortened to 251 plus three dots, 254 in all, so the field shows
    // that something was left out.
    if (groups.size() >= 256)
        groups = groups.substr(0, 251) + L"...";
    qxData_wideToCp1252Field(conform.cGroupNameA, sizeof conform.cGroupNameA, groups.c_str());

    // the description shows the sizes the element would get at the drawing scale in use
    QXLIB_SYMBOLOGYDIALOG scaled = feature.dialog;
    double drawingScale = toolsDrawingScale_getEffective();
    if (drawingScale != 1.0)
        qxSymb_applyDrawingScale(&scaled.required, drawingScale, true, scaled.checks.iAnnotationCell != 0, false);
    std::wstring description = cutAtLast(describe(scaled, L";", false, 0), L',', 250);
    // The delete and drop commands send this field along with their tracking events, so changing
    // its content changes those events too.
    qxData_wideToCp1252Field(conform.cDescrNameA, sizeof conform.cDescrNameA, description.c_str());

    QXLIB_SYMBOLOGYFEATURE elementFeature{};
    featureDefine_featureFromSymbology(&elementFeature, &element);
    // The element's feature takes over the candidate's switches, adjusted by type, so that both
    // descriptions cover the same properties and can be compared side by side.
    conformDialog_setTogglesByFeature(&elementFeature.dialog, candidate.dialog);
    // The working copy is rebuilt once after the candidate changes. Later refreshes with the same
    // candidate leave it alone, so whatever has been set in it since is kept.
    if (gSettings.conformRun.bCandidateChanged)
    {
        gSettings.conformRun.bCandidateChanged = false;
        rebuildWorkingCopy(*candidate.dialog, elementFeature.dialog);
    }
    if (mdlDialog_itemGetByTypeAndId(db, RTYPE_TabPageList, CONFORMDIALOG_ITEM_PageList, 0))
    {
        constexpr size_t kPageWidth = 70;
        setText(db, CONFORMDIALOG_ITEM_ElementText,
                wrapLines(describe(elementFeature.dialog, L"\n", true, 1), kPageWidth).c_str());
        // The right-hand text comes from the working copy, not from the candidate itself, so it
        // shows what a change would apply.
        if (elementRead)
            setText(db, CONFORMDIALOG_ITEM_CandidateText,
                    wrapLines(describe(gSettings.conformRun.feature, L"\n", true, 2), kPageWidth).c_str());
    }

    DgnModelRefP   model = gSettings.conformRun.position.unmatchedModel;
    const wchar_t* multiScales = nullptr;
    comSymb_getActiveScale(nullptr, &multiScales);
    wchar_t* differences = nullptr;
    // The match is run for its list of differences; its result is not used here. A null list is
    // treated as empty.
    comSymb_match(&feature.dialog, &element, toolsDrawingScale_getEffective(), comSymb_getGlobalErrorUors(),
                  tools_getErrorScale(model), multiScales, &differences, conform.scanType.iAllowRanges != 0, nullptr,
                  false, nullptr, model);
    // Cut at a semicolon within the limit, so the last difference shown is a complete one where
    // possible.
    std::wstring difference = cutAtLast(differences ? differences : L"", L';', 250);
    dlmSystem_mdlFree(differences);
    qxData_wideToCp1252Field(conform.cDifferenceA, sizeof conform.cDifferenceA, difference.c_str());

    WChar summary[1024];
    // The texts are read back from the stored fields, so the summary shows them as shortened and
    // converted to the code page.
    swprintf(summary, 1024, L"Difference:       %ls\nParent Groups: '%ls'\nDescription:     %ls",
             fieldText(conform.cDifferenceA, sizeof conform.cDifferenceA).c_str(),
             fieldText(conform.cGroupNameA, sizeof conform.cGroupNameA).c_str(),
             fieldText(conform.cDescrNameA, sizeof conform.cDescrNameA).c_str());
    setText(db, CONFORMDIALOG_ITEM_Difference, summary);
    setText(db, CONFORMDIALOG_ITEM_DiffText, fieldText(conform.cDifferenceA, sizeof conform.cDifferenceA).c_str());
}

// Flags below CONFORMCHECK_FileName are not looked at. One check still open keeps the Ignore
// button available when no element is at hand.
bool allChecksDone()
{
    for (int i = CONFORMCHECK_FileName; i < CONFORM_CHECK_FLAGS; ++i)
        if (!gSettings.conformRun.checkFlags[i])
            return false;
    return true;
}

void updateMenus(MSDialog* db, bool suggest, bool changeAll, const ElementFacts& facts, bool present)
{
    DialogItem* bar = mdlDialog_itemGetByTypeAndId(db, RTYPE_MenuBar, CONFORMDIALOG_ITEM_MenuBar, 0);
    if (!bar)
        return;
    RawItemHdr* raw = bar->rawItemP;
    for (int i = 0; i < conformDialog_menuCount; ++i)
        if (!mdlDialog_menuBarFindMenu(raw, RTYPE_PulldownMenu, conformDialog_menus[i].id))
            mdlDialog_menuBarInsertMenu(raw, &conformDialog_menus[i], -1);
    if (MenuRef* menu = mdlDialog_menuBarFindMenu(raw, RTYPE_PulldownMenu, CONFORMDIALOG_MENU_Commands))
    {
        // Delete needs a top element and drop needs a cell, while Select works on any stop. A
        // component therefore keeps Select but loses Delete.
        const std::pair<Int32, bool> entries[] = {
            {33690, suggest},      {33691, changeAll},    {33692, facts.whole}, {33693, facts.whole},
            {33694, facts.isCell}, {33695, facts.isCell}, {33697, present},     {33698, present}};
        for (const auto& [id, on] : entries)
            mdlDialog_textPDMItemSetEnabled(menu, mdlDialog_menuBarFindItem(menu, id), on);
    }
    if (MenuRef* menu = mdlDialog_menuBarFindMenu(raw, RTYPE_PulldownMenu, CONFORMDIALOG_MENU_Options))
    {
        const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
        const auto& prompts = gSettings.dialog.prompts.enabled;
        const std::pair<Int32, bool> marks[] = {{33741, conform.display.iPromptCellSettings != 0},
                                                {33740, prompts.iColourTableChanged != 0},
                                                {33743, prompts.iDropCell != 0},
                                                {33742, prompts.iLocalStyleDef != 0},
                                                {33790, conform.display.iDisplayPreview},
                                                {33791, conform.display.biPromptDuplicateCellLibs},
                                                {33792, conform.iAttemptMultiLineDimRepair != 0},
                                                {33793, conform.iAutoFixTagValues != 0}};
        // The mark state is 2 for an option that is on and 1 for one that is off.
        for (const auto& [id, on] : marks)
            mdlDialog_textPDMItemSetMark(menu, mdlDialog_menuBarFindItem(menu, id), on ? 2 : 1);
    }
}

} // namespace conformdialog

void conformDialog_setTogglesByFeature(QXLIB_SYMBOLOGYDIALOG* elementFeature, const QXLIB_SYMBOLOGYDIALOG* candidate)
{
    if (!elementFeature || !candidate)
        return;
    QXLIB_SYMBOLOGYCHECKS& checks = elementFeature->checks;
    // All switches come from the candidate first; the cases below then correct the few that depend
    // on the element's own type, so this copy has to stay ahead of them.
    checks = candidate->checks;
    const bool proportional = candidate->checks.biScaleLock != 0;
    switch (elementFeature->iType)
    {
    case QXFEATURE_TYPE_Cell:
        // For a cell the library is left out and the name is always included, whatever the
        // candidate says.
        checks.iCellLibrary = 0;
        checks.iCellName = 1;
        if (proportional)
            checks.iCellXScale = checks.iCellYScale = checks.iCellZScale = 1;
        break;
    case QXFEATURE_TYPE_Text:
        // Line spacing is switched on only for text nodes.
        if (elementFeature->required.iElementType == TEXT_NODE_ELM || elementFeature->required.bTextNode)
            checks.iLineSpacing = 1;
        if (proportional)
            checks.iTextWidth = checks.iTextHeight = 1;
        break;
    default:
        break;
    }
    const int type = elementFeature->iType;
    // The same block is cleared as in the working copy, but here it depends on the type of the
    // element's feature and not on its element type.
    if (candidate->iType == QXFEATURE_TYPE_Note &&
        (type == QXFEATURE_TYPE_Linear || type == QXFEATURE_TYPE_Shape || type == QXFEATURE_TYPE_Text))
        conformdialog::clearDimStyleChecks(checks);
}

void conformDialog_updateDialog(void)
{
    MSDialog*   db = nullptr;
    DialogItem* listItem = nullptr;
    ListModel*  listModel = nullptr;
    // Nothing happens when a refresh is already running or the dialog has no matches list, for
    // example because it is closed.
    if (conformdialog::sUpdating || conformDialog_getMatchesPtrs(&db, &listItem, &listModel) != QX_SUCCESS)
        return;
    // There is no return between this line and the one that clears the flag. A return added in
    // between must clear it, or the dialog would never be refreshed again.
    conformdialog::sUpdating = true;
    using namespace conformdialog;
    const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    const DICTIONARY_SETTINGS_CONFORMRUN& run = gSettings.conformRun;
    const UInt32 rights = gSettings.currentUser.iRights;
    const int    row = selectedRow(listItem->rawItemP);
    const bool   element = run.position.unmatchedFilePos != 0;
    const bool   preview = conform.display.iDisplayPreview;

    ElementFacts facts;
    // All start as false, so before a run has begun the buttons that depend on them are off.
    bool changes = false, present = false, suggest = false, ignore = false, next = false;
    if (element)
    {
        facts = readElement(run.position);
        QXLIB_FLATFEATURE*      candidate = candidateOfRow(listModel, row);
        QXLIB_SYMBOLOGYFEATURE* feature =
            candidate ? feature_getById(gSettings.featureForest, candidate->iId) : nullptr;
        // A row may be selected while its feature is no longer found by id; then the earlier texts
        // stay, but the buttons are still set from the row.
        if (candidate && feature)
            describeCandidate(db, *candidate, *feature, facts.read);
        // A shared cell definition can't be changed from here, even with a candidate selected.
        changes = row >= 0 && facts.type != SHAREDCELL_DEF_ELM;
        present = true;
        suggest = (rights & USERS_RIGHT_SuggestFeature) != 0;
        ignore = next = true;
    }
    else if (run.checkFlags[CONFORMCHECK_Started])
    {
        // No element is at hand, so the texts left from the last one are emptied before the
        // model-wide checks decide the buttons.
        for (Int32 id : {CONFORMDIALOG_ITEM_Difference, CONFORMDIALOG_ITEM_ElementText, CONFORMDIALOG_ITEM_CandidateText})
            setText(db, id, L"");
        // With a position to resume from, or a fix just applied, Next is the only way on.
        // Otherwise a check is waiting: a selected row allows Change, and Ignore stays until all
        // checks are done.
        if (run.position.resumeFilePos != 0 || run.checkFlags[CONFORMCHECK_FixApplied])
            next = true;
        else
        {
            changes = row >= 0;
            ignore = !allChecksDone();
        }
    }

    // The labels name what a press will do next, so they show the opposite of the present mode.
    setLabel(db, CONFORMDIALOG_ITEM_Hide, conform.iHideMode ? L"Show >>" : L"Hide >>");
    setLabel(db, CONFORMDIALOG_ITEM_Zoom, conform.iZoomMode ? L"Zoom Out >>" : L"Zoom In >>");

    show(db, CONFORMDIALOG_ITEM_Suggest, suggest);
    // The difference text is used only when the preview is off, and then needs an element or a
    // pending model-wide check to describe.
    show(db, CONFORMDIALOG_ITEM_Difference, !preview && (element || conform_isGlobalCheckPending()));
    for (Int32 id : {CONFORMDIALOG_ITEM_Sash, CONFORMDIALOG_ITEM_FrameOuterL, CONFORMDIALOG_ITEM_FrameOuterR,
                     CONFORMDIALOG_ITEM_FrameInnerL, CONFORMDIALOG_ITEM_FrameInnerR, CONFORMDIALOG_ITEM_PreviewElement,
                     CONFORMDIALOG_ITEM_PreviewChange, CONFORMDIALOG_ITEM_ElementText,
                     CONFORMDIALOG_ITEM_CandidateText})
        show(db, id, preview);
    show(db, CONFORMDIALOG_ITEM_Certify, (rights & USERS_RIGHT_Certify) != 0);
    // Certifying is held back while the run stands at an unmatched element.
    enable(db, CONFORMDIALOG_ITEM_Certify, !element);

    enable(db, CONFORMDIALOG_ITEM_Ignore, ignore);
    for (Int32 id : {CONFORMDIALOG_ITEM_Delete, CONFORMDIALOG_ITEM_Hide, CONFORMDIALOG_ITEM_Zoom})
        enable(db, id, present);
    enable(db, CONFORMDIALOG_ITEM_Change, changes);
    // Change All needs an element to compare others with, so a model-wide check offers Change
    // alone.
    enable(db, CONFORMDIALOG_ITEM_ChangeAll, changes && element);
    enable(db, CONFORMDIALOG_ITEM_Next, next);
    enable(db, CONFORMDIALOG_ITEM_ListShow, true);
    enable(db, CONFORMDIALOG_ITEM_Filter, conform.filter.biOn && gSettings.dialog.draft.iActiveFilter);
    // Clearing needs a filter text to clear as well as the filter being on.
    enable(db, CONFORMDIALOG_ITEM_FilterClear, conform.filter.biOn && conform.filter.cFeatureStringA[0]);

    // The layout is redone at the last window size once it is settled which items are shown.
    conformDialog_resize(db, conform.iLastWinWidth, conform.iLastWinHeight);
    if (!conformByRangesHooks_isFeatureConformByRanges())
        conformByRangesHooks_close();

    updateMenus(db, suggest, changes && element, facts, present);
    // Synchronising comes while the flag is still set, so a refresh it may cause is turned away.
    mdlDialog_itemsSynch(db);
    conformdialog::sUpdating = false;
}
