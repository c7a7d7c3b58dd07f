/* The Drafting menu's by-ranges dialog: the user picks, within what the active feature
   allows, the values to draft with; each choice goes to the active settings at once. */
#include "draftByRanges.h"
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include "byRangesShared.h"
#include "comSymbMatchScore.h"
#include "draft.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureKeyinPlace.h"
#include "featureTypes.h"
#include "fteSymbologyPickers.h"
#include "mdlSystem.h"
#include "qxDialogMsgBox.h"
#include "qxDim.h"
#include "qxLevel.h"
#include "qxLineStyle.h"
#include "qxParams.h"
#include "qxString.h"
#include "qxStringMatch.h"
#include "qxTextFont.h"
#include "qxTextStyle.h"
#include "toolsServices.h"
#include "featureSymbText.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "qxComboBox.h"
#include "qxData.h"
#include "qxStringAsList.h"
#include "qxTChar.h"
#include "winCrt.h"

// Does nothing when the dialog is not open. An open one is closed through the command queue, not
// at once, so it may still be found right after this returns.
void draftByRangesHooks_close()
{
    if (MSDialog* db = mdlDialog_find(DRAFT_DIALOGID_ByRanges, nullptr))
        mdlDialog_closeCommandQueue(db);
}

// True when the configuration switch is on and the active feature itself asks for by-ranges
// drafting. An id of 0 or less, or one that finds no feature in the forest, counts as no.
bool draftByRangesHooks_isFeatureDraftByRanges()
{
    if (!gSettings.config.bDraftByRanges)
        return false;
    const int id = gSettings.dialog.draft.iActiveFeatureID;
    const QXLIB_SYMBOLOGYFEATURE* feature = id > 0 ? feature_getById(gSettings.featureForest, id) : nullptr;
    return feature && feature->dialog.checks.iDraftByRanges;
}

namespace draftbyranges {

using byranges::enable;
using byranges::forItem;
using byranges::multiScales;
using byranges::orList;
using byranges::scaledRange;
using byranges::show;
using byranges::uorsPerMaster;
using byranges::wide;

// Tells whether a value is a member of a comma-separated range list, with quotes as text
// delimiters. An empty list allows nothing here, so callers must treat "no range" separately.
bool inList(const std::wstring& list, const std::wstring& value, int wildcardLevel)
{
    if (list.empty() || value.empty())
        return false;
    // Four TChars are allowed for each wide character, plus one. The length passed on is one short
    // of the buffer, which leaves the last zero as terminator.
    std::basic_string<TChar> tList(list.size() * 4 + 1, 0), tValue(value.size() * 4 + 1, 0);
    qxTChar_fromwcs(tList.data(), list.c_str(), tList.size() - 1);
    qxTChar_fromwcs(tValue.data(), value.c_str(), tValue.size() - 1);
    return qxStringAsList_matchStringInAlphaNumericRange(tList.c_str(), tValue.c_str(), wildcardLevel, TEXT(" "),
                                                         TEXT(" "), nullptr, TEXT(","), TEXT("\""), nullptr, nullptr,
                                                         nullptr, false);
}

// Case is ignored. An empty first argument matches nothing, so a feature without a required value
// does not keep the rows that have no text.
bool same(const std::wstring& a, const std::wstring& b) { return !a.empty() && _wcsicmp(a.c_str(), b.c_str()) == 0; }

// Prefers what the user sees in the cell and falls back to its stored string. A missing cell gives
// an empty string, so callers need no null check.
std::wstring cellText(ListRow* row, int column)
{
    ListCell*      cell = mdlListRow_getCellAtIndex(row, column);
    const MSWChar* text = cell ? mdlListCell_getDisplayText(cell) : nullptr;
    if (!text || !*text)
        text = cell ? mdlListCell_getStringValue(cell) : nullptr;
    return text ? text : L"";
}

} // namespace draftbyranges

// Removes from an already built picker list the rows the feature does not permit. A row stays if
// it is a permitted ByLevel row, equals the required value or lies in the allowed range. Returns
// QX_ERROR when the combo, its list or the feature is missing or the kind is not handled, and
// leaves the list alone; otherwise 0, even if no row is left.
int draftByRangesHooks_filterV8SymbologyPickers(MSDialog* db, Int32 comboId, unsigned kind,
                                                const QXLIB_SYMBOLOGYDIALOG* feature, const char* levelName)
{
    using namespace draftbyranges;
    (void)levelName;
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, comboId, 0) : nullptr;
    ListModel*  list = item ? mdlDialog_comboBoxGetListModelP(item->rawItemP) : nullptr;
    if (!list || !feature)
        return QX_ERROR;
    const QXLIB_ELEMENTSYMBOLOGY& q = feature->required;
    std::wstring allowed, required;
    int          column = 0;
    // keepByLevel spares the ByLevel row from the range test. byCode makes levels be tested by
    // their code instead of their name.
    bool         keepByLevel = false, byCode = false;
    wchar_t      number[32];
    switch (kind)
    {
    case QXCOMBOBOX_LEVELNAMES:
        allowed = wide(feature->cLevelRangeA, sizeof feature->cLevelRangeA);
        required = wide(q.cLevelNameA, sizeof q.cLevelNameA);
        // A purely numeric level range cannot be compared with level names, so such a range
        // switches the test to level codes.
        byCode = qxStringAsList_isNumericRangeA(feature->cLevelRangeA, nullptr);
        break;
    case QXCOMBOBOX_COLOURS:
        allowed = wide(feature->cColourRangeA, sizeof feature->cColourRangeA);
        std::swprintf(number, 32, L"%d", Int32(q.iColour));
        required = number;
        // A colour of -1 stands for ByLevel. Weights and line styles below also accept a range
        // that itself says ByLevel, while colours look at the required value alone.
        keepByLevel = Int32(q.iColour) == -1;
        break;
    case QXCOMBOBOX_WEIGHTS:
        allowed = wide(feature->cWeightRangeA, sizeof feature->cWeightRangeA);
        std::swprintf(number, 32, L"%d", Int32(q.iWeight));
        required = number;
        keepByLevel = comSymb_isByLevel(allowed.c_str()) || Int32(q.iWeight) == -1;
        break;
    case QXCOMBOBOX_LINESTYLES:
        allowed = wide(feature->cStyleRangeA, sizeof feature->cStyleRangeA);
        required = wide(q.cLineStyleA, sizeof q.cLineStyleA);
        keepByLevel = comSymb_isByLevel(allowed.c_str()) || comSymb_isByLevel(required.c_str());
        break;
    case QXCOMBOBOX_TEXTSTYLES:
        allowed = wide(feature->cTextStyleRangeA, sizeof feature->cTextStyleRangeA);
        required = wide(q.cTextStyleA, sizeof q.cTextStyleA);
        break;
    case QXCOMBOBOX_FONTS:
        allowed = wide(feature->cFontRangeA, sizeof feature->cFontRangeA);
        required = wide(q.cFontNameA, sizeof q.cFontNameA);
        // Font names are read from the second column. The loop below falls back to the first
        // column where that one is empty.
        column = 1;
        break;
    case QXCOMBOBOX_DIMSTYLES:
        allowed = wide(feature->cDimStyleRangeA, sizeof feature->cDimStyleRangeA);
        required = wide(q.cDimStyleA, sizeof q.cDimStyleA);
        break;
    default:
        return QX_ERROR;
    }
    DgnModelRefP model = mdlModelRef_getActive();
    // Goes from the last row to the first, because removing a row moves the later ones down and a
    // forward walk would skip the row after each removal.
    for (int i = mdlListModel_getRowCount(list) - 1; i >= 0; --i)
    {
        ListRow*     row = mdlListModel_getRowAtIndex(list, i);
        std::wstring text = cellText(row, column);
        if (text.empty() && column)
            text = cellText(row, 0);
        if (comSymb_isByLevel(text.c_str()) && keepByLevel)
            continue;
        std::wstring tested = text;
        if (byCode)
        {
            Int32  id = 0;
            UInt32 code = 0;
            // The first cell's info field 0 carries the level id, from which the code is fetched.
            // A level with code 12 is then tested as "12". If either lookup fails, the name stays
            // the tested text.
            if (mdlListCell_getInfoField(mdlListRow_getCellAtIndex(row, 0), 0, &id) == SUCCESS &&
                mdlLevel_getCode(&code, model, LevelId(id)) == SUCCESS)
            {
                std::swprintf(number, 32, L"%u", code);
                tested = number;
            }
        }
        // The required value is compared with the row's text and not with the code, so a required
        // level stays listed by name even when the range is numeric and leaves its code out.
        if (same(text, required) || inList(allowed, tested, feature->iRangeWildcardLevel))
            continue;
        mdlListModel_removeRowAtIndex(list, i);
    }
    return 0;
}

/* ---- dialog 101 ---- */

#define DBR "gSettings.dialog.draft.byRanges."
// Makes one item row with a fixed height of 12 and the remaining fields zero. The access string
// ties the item to a settings field by name, so renaming that field means changing the string too.
#define DBR_ITEM(type, id, x, y, w, label, access, hook) \
    {(type), (id), {(x), (y), (w), 12}, (label), (access), (hook), 0, 0, nullptr, 0}
#define DBR_COMBO DRAFT_BYRANGES_HOOK_ComboBox
#define DBR_GENERAL DRAFT_BYRANGES_HOOK_General

// Some rows share the same space: the font picker sits at y 102 and the cell X scale at 104.
// draftByRangesHooks_initialiseFeature shows the font for text features and the cell scales for
// cells, so they do not appear together. A new item here needs its own show rule there.
static const DialogItemRsc draftByRangesItems[] = {
    DBR_ITEM(RTYPE_ComboBox, DRAFT_BYRANGES_ITEM_Level, 80, 6, 150, L"Level:", DBR "cDisplayLevelNameA", DBR_COMBO),
    DBR_ITEM(RTYPE_ComboBox, DRAFT_BYRANGES_ITEM_Colour, 80, 22, 150, L"Colour:", DBR "iColour", DBR_COMBO),
    DBR_ITEM(RTYPE_ComboBox, DRAFT_BYRANGES_ITEM_Style, 80, 38, 150, L"Line Style:", DBR "cLineStyleNameA", DBR_COMBO),
    DBR_ITEM(RTYPE_ComboBox, DRAFT_BYRANGES_ITEM_Weight, 80, 54, 150, L"Weight:", DBR "iWeight", DBR_COMBO),
    DBR_ITEM(RTYPE_ComboBox, DRAFT_BYRANGES_ITEM_DimStyle, 80, 70, 150, L"Dimension Style:", DBR "cDimStyleNameA",
             DBR_COMBO),
    DBR_ITEM(RTYPE_ComboBox, DRAFT_BYRANGES_ITEM_TextStyle, 80, 86, 150, L"Text Style:", DBR "cTextStyleNameA",
             DBR_COMBO),
    DBR_ITEM(RTYPE_ComboBox, DRAFT_BYRANGES_ITEM_Font, 80, 102, 150, L"Font:", DBR "cTextFontNameA", DBR_COMBO),
    {RTYPE_GroupBox, DRAFT_BYRANGES_ITEM_Group, {6, 118, 228, 100}, L"Size", nullptr, 0, 0, 0, nullptr, 0},
    DBR_ITEM(RTYPE_ComboBox, DRAFT_BYRANGES_ITEM_Scale, 80, 128, 100, L"Scale:", DBR "dCurrentScale", DBR_COMBO),
    DBR_ITEM(RTYPE_Text, DRAFT_BYRANGES_ITEM_TextHeight, 80, 144, 60, L"Text Height:", DBR "dTextHeight", DBR_GENERAL),
    DBR_ITEM(RTYPE_Text, DRAFT_BYRANGES_ITEM_TextHeightHint, 144, 144, 86, nullptr, DBR "cTextHeightHintA", 0),
    DBR_ITEM(RTYPE_Text, DRAFT_BYRANGES_ITEM_TextWidth, 80, 160, 60, L"Text Width:", DBR "dTextWidth", DBR_GENERAL),
    DBR_ITEM(RTYPE_Text, DRAFT_BYRANGES_ITEM_TextWidthHint, 144, 160, 86, nullptr, DBR "cTextWidthHintA", 0),
    /* the cell scales have no access strings: the hooks move them */
    DBR_ITEM(RTYPE_Text, DRAFT_BYRANGES_ITEM_CellScaleX, 80, 104, 60, L"Cell X Scale:", nullptr, DBR_GENERAL),
    DBR_ITEM(RTYPE_Text, DRAFT_BYRANGES_ITEM_CellScaleXHint, 144, 104, 86, nullptr, DBR "cCellScaleXHintA", 0),
    DBR_ITEM(RTYPE_Text, DRAFT_BYRANGES_ITEM_CellScaleY, 80, 118, 60, L"Cell Y Scale:", nullptr, DBR_GENERAL),
    DBR_ITEM(RTYPE_Text, DRAFT_BYRANGES_ITEM_CellScaleYHint, 144, 118, 86, nullptr, DBR "cCellScaleYHintA", 0),
    DBR_ITEM(RTYPE_Text, DRAFT_BYRANGES_ITEM_CellScaleZ, 80, 132, 60, L"Cell Z Scale:", nullptr, DBR_GENERAL),
    DBR_ITEM(RTYPE_Text, DRAFT_BYRANGES_ITEM_CellScaleZHint, 144, 132, 86, nullptr, DBR "cCellScaleZHintA", 0),
    DBR_ITEM(RTYPE_ToggleButton, DRAFT_BYRANGES_ITEM_ShowActualSize, 12, 194, 150, L"Show Actual Size",
             DBR "iShowActualSize", DBR_GENERAL),
    DBR_ITEM(RTYPE_ToggleButton, DRAFT_BYRANGES_ITEM_ApplyDrawingScale, 12, 210, 150, L"Apply Drawing Scale",
             "gSettings.dialog.draft.chooseCell.iApplyDrawingScale", DBR_GENERAL),
    DBR_ITEM(RTYPE_ToggleButton, DRAFT_BYRANGES_ITEM_ScaleLock, 200, 210, 20, nullptr, DBR "iScaleLock", 0),
};

static const DialogBoxRsc draftByRangesDialog = {
    DRAFT_DIALOGID_ByRanges, L"Draft By Ranges", DRAFT_BYRANGES_HOOK_Dialog, 0, {0, 0, 240, 240},
    draftByRangesItems,      int(sizeof draftByRangesItems / sizeof draftByRangesItems[0])};

const MdlResourceEntry draftByRanges_resources[] = {
    {RTYPE_DialogBox, DRAFT_DIALOGID_ByRanges, &draftByRangesDialog, sizeof(DialogBoxRsc)}};
// Has to equal the number of entries in draftByRanges_resources; it is not derived from the array.
const int draftByRanges_resourceCount = 1;

namespace draftbyranges {

// Longest range text a hint shows uncut. With "..." and the two brackets a hint can reach 56 + 3 +
// 2 = 61 characters, plus the terminator.
constexpr size_t kHintChars = 56;
/* the factor the shown sizes carry: the scale last taken into them, 1 without actual sizes */
double sFactor = 1.0;

// Gives the settings by reference, so whatever is written through it is what the dialog items'
// access strings read.
DICTIONARY_SETTINGS_DRAFT_BYRANGES& record() { return gSettings.dialog.draft.byRanges; }

// Looked up afresh by id on each call instead of being kept. Gives null for an id of 0 or less or
// one the forest does not know, and the hooks test for that.
QXLIB_SYMBOLOGYFEATURE* activeFeature()
{
    const int id = gSettings.dialog.draft.iActiveFeatureID;
    return id > 0 ? feature_getById(gSettings.featureForest, id) : nullptr;
}

bool isTextLike(int type)
{
    return type == QXFEATURE_TYPE_Text || type == QXFEATURE_TYPE_Dimension || type == QXFEATURE_TYPE_Note;
}
// AnyElement counts as a cell when the drawing-scale mode is worked out, but the tests for the
// Cell type alone leave it out, so it gets no cell-scale fields.
bool isCellLike(int type) { return type == QXFEATURE_TYPE_Cell || type == QXFEATURE_TYPE_AnyElement; }

// Changes the vertical position alone; left edge, width and height stay as they were.
void moveTo(MSDialog* db, Int32 id, int top)
{
    forItem(db, id, [&](int i) {
        Sextent extent = mdlDialog_itemGetByIndex(db, i)->extent;
        extent.y = Int16(top);
        mdlDialog_itemSetExtent(db, i, &extent, false);
    });
}

RawItemHdr* comboOf(MSDialog* db, Int32 id)
{
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, id, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

// The source may fill its array without a terminator, so its length is bounded first. The result
// is terminated and cut to fit the target.
void copyField(char* to, size_t toBytes, const char* from, size_t fromBytes)
{
    std::snprintf(to, toBytes, "%.*s", int(strnlen(from, fromBytes)), from);
}
// Both arguments must be real arrays: with a pointer, sizeof would give the pointer's size and the
// text would be cut.
#define DBR_COPY(to, from) copyField(to, sizeof(to), from, sizeof(from))

// Falls back to 1 for a scale of 0 or less, because callers divide by the result.
double activeScale()
{
    double scale = 1.0;
    comSymb_getActiveScale(&scale, nullptr);
    return scale > 0 ? scale : 1.0;
}

// The scale chosen in the dialog's scale box, which can differ from the model's active scale. It
// has the same fallback to 1, so ratios of the two stay finite.
double currentScale()
{
    const double scale = record().dCurrentScale;
    return scale > 0 ? scale : 1.0;
}

/* the factor shown sizes carry now */
double shownFactor() { return record().iShowActualSize ? currentScale() : 1.0; }

/* what a shown size is multiplied by (besides 1 / UORs) to become the value sent */
double sendMultiplier(const QXLIB_SYMBOLOGYDIALOG& feature)
{
    // The aim is the same value sent whichever way sizes are shown. With current scale 50 and
    // active scale 25, a text of 3 shown plainly is sent as 3 * 50 / 25 = 6; shown at actual size
    // it reads 150 and is sent as 150 / 25 = 6.
    const double active = activeScale();
    if (!record().iShowActualSize)
        return currentScale() / active;
    if (isTextLike(feature.iType))
        return 1.0 / active;
    if (feature.iType == QXFEATURE_TYPE_Cell)
    {
        // Cells divide by the active scale when the drawing scale applies: in mode 0, or in mode 2
        // with the toggle on. Otherwise an actual-size cell scale goes out as shown.
        const Int32 mode = feature.required.iDraftScaleMode;
        if (mode == 0 || (mode == 2 && gSettings.dialog.draft.chooseCell.iApplyDrawingScale))
            return 1.0 / active;
    }
    return 1.0;
}

/* "%lf" whatever the user's locale */
std::string fixed(double value)
{
    // std::to_chars ignores the locale, so 2.5 becomes "2.500000" and a key-in gets no decimal
    // comma.
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, r.ptr);
}

void sendKeyin(const std::string& keyin)
{
    // Every key-in goes out under the active feature's id, so that id must still be the wanted one
    // when this is called.
    draft_callFeatureKeyin(keyin.c_str(), gSettings.dialog.draft.iActiveFeatureID);
}

/* width and height (master units) in one key-in */
void sendBothSizes(double width, double height, bool dimension)
{
    if (dimension)
        sendKeyin("dimension text width " + fixed(width) + ";dimension text height " + fixed(height));
    else
        sendKeyin("tw=" + fixed(width) + ";th=" + fixed(height));
}

/* a master-unit size with at most six decimals, trailing zeros dropped */
std::wstring distanceText(double masterUnits)
{
    std::string text = fixed(masterUnits);
    // "2.500000" becomes "2.5". "3.000000" becomes "3." and loses its point below. "100.000000"
    // ends as "100", since the stripping stops at the point and does not reach the zeros before
    // it.
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return std::wstring(text.begin(), text.end());
}

// In axis order X, Y, Z, because the axis number used throughout indexes this array as well as the
// checks and ranges.
constexpr Int32 kCellItems[3] = {DRAFT_BYRANGES_ITEM_CellScaleX, DRAFT_BYRANGES_ITEM_CellScaleY,
                                 DRAFT_BYRANGES_ITEM_CellScaleZ};

void scaleSizes(double factor) { byranges::scaleSizes(record(), factor); }
double& cellScale(int axis) { return byranges::cellScale(record().cellScalePtS, axis); }
void showCellScales(MSDialog* db) { byranges::showCellScales(db, record().cellScalePtS, kCellItems); }
bool readCellScale(MSDialog* db, int axis)
{
    return byranges::readCellScale(db, record().cellScalePtS, kCellItems, axis);
}

void synch(MSDialog* db)
{
    // The cell-scale fields have no access strings, so synching the items cannot refresh them from
    // the settings; they are written by hand first.
    showCellScales(db);
    mdlDialog_itemsSynch(db);
}

/* the active cell-scale key-in for the shown scales times factor */
void sendCellScales(const QXLIB_SYMBOLOGYDIALOG& feature, double factor)
{
    const QXLIB_SYMBOLOGYCHECKS& c = feature.checks;
    const DPoint3d scales = record().cellScalePtS;
    wchar_t keyin[512] = L"";
    // The check flags choose which axes take part. If the result is empty there is nothing to send
    // and the function returns.
    featureKeyin_getActiveCellScaleKeyin(keyin, feature.iCellKind, &scales, 6, c.iCellXScale != 0,
                                         c.iCellYScale != 0, c.iCellZScale != 0, factor);
    if (!*keyin)
        return;
    std::string narrow;
    for (const wchar_t* at = keyin; *at; ++at)
        narrow += char(*at < 0x80 ? *at : '?');   /* numbers and key-in words only */
    sendKeyin(narrow);
}

struct Picker
{
    Int32    id;
    unsigned kind;
};
// The order matters: draftByRangesHooks_rebuildV8SymbologyByLevel takes entries 0 to 3 as level,
// colour, line style and weight. Add new pickers at the end.
constexpr Picker kPickers[] = {{DRAFT_BYRANGES_ITEM_Level, QXCOMBOBOX_LEVELNAMES},
                               {DRAFT_BYRANGES_ITEM_Colour, QXCOMBOBOX_COLOURS},
                               {DRAFT_BYRANGES_ITEM_Style, QXCOMBOBOX_LINESTYLES},
                               {DRAFT_BYRANGES_ITEM_Weight, QXCOMBOBOX_WEIGHTS},
                               {DRAFT_BYRANGES_ITEM_DimStyle, QXCOMBOBOX_DIMSTYLES},
                               {DRAFT_BYRANGES_ITEM_TextStyle, QXCOMBOBOX_TEXTSTYLES},
                               {DRAFT_BYRANGES_ITEM_Font, QXCOMBOBOX_FONTS}};

// Null means the combo box is not a symbology picker, which is how the combo hook comes to test
// for the scale box.
const Picker* pickerOf(Int32 id)
{
    for (const Picker& p : kPickers)
        if (p.id == id)
            return &p;
    return nullptr;
}

int buildPicker(MSDialog* db, const Picker& picker, DgnModelRefP model, unsigned* levelId,
                const QXLIB_SYMBOLOGYDIALOG* feature)
{
    // Builds the full list first and then cuts it down, since the filter works on finished rows.
    // Without a feature the list stays complete. The status returned is the builder's; the
    // filter's result is not passed on.
    const int status = fteHooks_buildV8SymbologyPickers(db, picker.id, nullptr, model, picker.kind, true, 1, levelId);
    if (feature)
        draftByRangesHooks_filterV8SymbologyPickers(db, picker.id, picker.kind, feature, record().cLevelNameA);
    return status;
}

// A search inside the text, so a range that lists ByLevel among other members counts too.
bool mentionsByLevel(const char* range) { return qxStringMatch_findAStringI(range, "ByLevel") != nullptr; }

// False for an empty or unknown level name. Callers start their id at 0 and test the result where
// it matters.
bool levelIdOf(unsigned* id, const char* levelName, DgnModelRefP model)
{
    const std::wstring name = wide(levelName, strnlen(levelName, 512));
    return !name.empty() && qxLevel_getIdFromName(id, name.c_str(), model, true, true) == QX_SUCCESS;
}

/* the chosen line style as the host's style text for the level */
void styleTextForLevel(const char* style, size_t bytes, const char* levelName)
{
    DICTIONARY_SETTINGS_DRAFT_BYRANGES& r = record();
    // The style is stored as given first, so it remains in place if it is not ByLevel or if the
    // level yields no style text.
    copyField(r.cLineStyleNameA, sizeof r.cLineStyleNameA, style, bytes);
    if (!comSymb_isByLevel(wide(style, bytes).c_str()))
        return;
    // Cleared so that a lookup that writes nothing is seen as empty below and does not replace the
    // stored style.
    char byLevel[sizeof r.cLineStyleNameA] = {};
    const std::wstring level = wide(levelName, strnlen(levelName, 512));
    qxLevel_getStyleByLevelName(byLevel, L"ByLevel", level.c_str(), sizeof byLevel, mdlModelRef_getActive());
    if (byLevel[0])
        DBR_COPY(r.cLineStyleNameA, byLevel);
}

void updateHints(const QXLIB_SYMBOLOGYDIALOG& feature, double factor)
{
    draftByRanges_updateHintsByScale(&feature, factor);
}

/* a new scale in the scale box, or the apply-drawing-scale toggle switched */
void scaleChanged(MSDialog* db, const QXLIB_SYMBOLOGYDIALOG& feature, bool fromToggle)
{
    DICTIONARY_SETTINGS_DRAFT_BYRANGES& r = record();
    const bool  cell = feature.iType == QXFEATURE_TYPE_Cell;
    const Int32 apply = gSettings.dialog.draft.chooseCell.iApplyDrawingScale;
    // The multiplier further down mirrors sendMultiplier: sizes are divided by the active scale,
    // except in the toggle-off case that follows.
    double      divisor = activeScale();
    if (fromToggle && cell && !apply)
    {
        // Switching the drawing scale off for a cell takes the active scale out of the sum. With
        // current scale 50 and a plain cell scale of 2, the value sent is 2 * 50 / 50 = 2. If
        // actual sizes were on (shown 100), the field goes back to 2 and 2 * 50 / 1 = 100 is sent.
        // The divisor must be read before iShowActualSize is cleared.
        divisor = r.iShowActualSize ? 1.0 : currentScale();
        r.iShowActualSize = 0;
        show(db, DRAFT_BYRANGES_ITEM_Scale, false);
    }
    // Has to come after iShowActualSize may have been cleared, because shownFactor depends on it.
    const double next = shownFactor();
    // The fields already carry sFactor, so they are multiplied by the ratio alone. With actual
    // sizes on, going from scale 25 to 50 doubles them. Without actual sizes both factors are 1
    // and nothing moves. sFactor must be updated right after, or the next change would scale from
    // the wrong base.
    scaleSizes(next / (sFactor > 0 ? sFactor : 1.0));
    sFactor = next;
    updateHints(feature, next);
    if (cell)
        enable(db, DRAFT_BYRANGES_ITEM_ShowActualSize, apply != 0);
    // At current scale 50 and active scale 25 this is 50 / 25 = 2 for plain sizes and 1 / 25 for
    // actual ones.
    const double multiplier = (r.iShowActualSize ? 1.0 : currentScale()) / divisor;
    const double uors = uorsPerMaster();
    // Text sizes are kept in UORs and divided here to give master units. Notes use the plain text
    // key-ins, and only dimensions the "dimension text" ones. Cell scales are pure factors and
    // need no unit conversion.
    if (feature.iType == QXFEATURE_TYPE_Text || feature.iType == QXFEATURE_TYPE_Note)
        sendBothSizes(r.dTextWidth * multiplier / uors, r.dTextHeight * multiplier / uors, false);
    else if (feature.iType == QXFEATURE_TYPE_Dimension)
        sendBothSizes(r.dTextWidth * multiplier / uors, r.dTextHeight * multiplier / uors, true);
    else if (cell)
        sendCellScales(feature, multiplier);
}

/* text height (height true) or width typed into the dialog */
void enteredTextSize(const QXLIB_SYMBOLOGYDIALOG& feature, bool height)
{
    // Checks a typed size against the feature, puts the required size back with a warning if it
    // does not fit, then sends the outcome as a key-in. Something valid is thus sent after a
    // refused entry too.
    DICTIONARY_SETTINGS_DRAFT_BYRANGES& r = record();
    const QXLIB_SYMBOLOGYCHECKS&        c = feature.checks;
    const QXLIB_ELEMENTSYMBOLOGY&       q = feature.required;
    const bool dimension = feature.iType == QXFEATURE_TYPE_Dimension;
    const bool required = dimension ? (height ? c.iDimTextHeight : c.iDimTextWidth)
                                    : (height ? c.iTextHeight : c.iTextWidth);
    // A size the feature does not check is left as typed, and no key-in is sent for it.
    if (!required)
        return;
    // Notes and dimensions take their required size from the dimension fields, though a note's
    // checks and key-ins are the text ones. draftByRangesHooks_initialiseFeature fills the fields
    // by the same split.
    const bool   sized = isTextLike(feature.iType) && feature.iType != QXFEATURE_TYPE_Text;
    const double requiredSize = height ? (sized ? q.dDimTextHeight : q.dTextHeight)
                                       : (sized ? q.dDimTextWidth : q.dTextWidth);
    const bool   ranged = height ? c.iTextHeightRange != 0 : c.iTextWidthRange != 0;
    const char*  rangeA = height ? feature.cTextHeightRangeA : feature.cTextWidthRangeA;
    const std::wstring range = ranged ? wide(rangeA, 256) : std::wstring();
    const double uors = uorsPerMaster();
    const double scale = currentScale();
    const double factor = sFactor > 0 ? sFactor : 1.0;
    const wchar_t* multi = multiScales();
    DgnModelRefP   model = mdlModelRef_getActive();
    // A reference into the settings, so that resetting it below also corrects what the dialog
    // shows.
    double&        value = height ? r.dTextHeight : r.dTextWidth;
    /* the size at the current scale, whatever factor the field shows it at */
    const double atScale = value / uors / factor * scale;
    // With 1000 UORs per master unit and current scale 50, a size of 3 is held as 3000 plain or
    // 150000 actual. Both come to 150 here: 3000 / 1000 / 1 * 50 and 150000 / 1000 / 50 * 50.
    // Without a range, null is passed and the required size is what counts.
    if (!comSymb_matchTwoDoublesInRangeWithMultiScale(atScale, requiredSize, range.empty() ? nullptr : range.c_str(),
                                                      scale, multi, comSymb_getGlobalErrorUors(),
                                                      tools_getErrorScale(model), nullptr, false, nullptr, model))
    {
        const wchar_t* what = height ? L"height" : L"width";
        const std::wstring entered = distanceText(value / uors);
        std::wstring message;
        int          box = -97;
        if (!range.empty())
        {
            message = std::wstring(L"The text ") + what + L" '" + entered + L"' is not within the allowed range of:\n " +
                      orList(wide(scaledRange(rangeA, 256, scale, true).c_str(), 512));
            if (multi)
                message += std::wstring(L"\nat allowed scales of: ") + multi;
            box = -119;
        }
        else
        {
            message = std::wstring(L"The entered text ") + what + L" '" + entered + L"' does not match the required " +
                      what + L" of '" + distanceText(requiredSize * factor) + L"'";
            message += multi ? std::wstring(L" at any of the allowed scales:\n ") + multi : std::wstring(L".");
        }
        qxDialog_openMessageBox(box, message.c_str(), MSGBOX_ICON_WARNING);
        // The required size is plain, so it is brought to UORs and to the factor the field is
        // shown at before it replaces the entry.
        value = uors * requiredSize * factor;
    }
    // Worked out after a possible reset, so a refused value does not reach the key-in.
    const double sent = value * sendMultiplier(feature) / uors;
    // With the lock on, height and width take the same value and travel in one key-in; otherwise
    // just the edited one is sent.
    if (r.iScaleLock)
    {
        r.dTextHeight = r.dTextWidth = value;
        sendBothSizes(sent, sent, dimension);
    }
    else if (height)
        draftByRanges_sendTextHeightCmd(sent, dimension);
    else
        draftByRanges_sendTextWidthCmd(sent, dimension);
}

/* a cell scale (axis 0 to 2) typed into the dialog */
void enteredCellScale(const QXLIB_SYMBOLOGYDIALOG& feature, int axis)
{
    // The counterpart of enteredTextSize for one axis. Cell scales are pure factors, so UORs play
    // no part except in the tolerance passed to the match.
    const QXLIB_SYMBOLOGYCHECKS& c = feature.checks;
    const Int32  checks[3] = {c.iCellXScale, c.iCellYScale, c.iCellZScale};
    const Int32  ranged[3] = {c.iCellXScaleRange, c.iCellYScaleRange, c.iCellZScaleRange};
    const char*  ranges[3] = {feature.cCellXScaleRangeA, feature.cCellYScaleRangeA, feature.cCellZScaleRangeA};
    const double required[3] = {feature.required.scale.x, feature.required.scale.y, feature.required.scale.z};
    if (!checks[axis])
        return;
    DICTIONARY_SETTINGS_DRAFT_BYRANGES& r = record();
    const double   scale = currentScale();
    const double   factor = sFactor > 0 ? sFactor : 1.0;
    const wchar_t* multi = multiScales();
    const std::wstring range = ranged[axis] ? wide(ranges[axis], 256) : std::wstring();
    DgnModelRefP   model = mdlModelRef_getActive();
    double&        value = cellScale(axis);
    // The shown factor is taken out and the current scale put in, as for text: a scale of 2 at
    // current scale 50 is tested as 100, whether the field shows 2 or 100.
    if (!comSymb_matchTwoDoublesInRangeWithMultiScale(value / factor * scale, required[axis],
                                                      range.empty() ? nullptr : range.c_str(), scale, multi,
                                                      comSymb_getGlobalErrorUors(), tools_getErrorScale(model),
                                                      nullptr, false, nullptr, model))
    {
        std::wstring allowed;
        // The range is scaled by the shown factor so that the limits in the message can be
        // compared with the number in the field.
        if (!range.empty())
            allowed = orList(wide(scaledRange(ranges[axis], 256, factor, false).c_str(), 512));
        else
        {
            wchar_t text[64];
            std::swprintf(text, 64, L"%.3lf", required[axis]);
            allowed = text;
        }
        const wchar_t* names[3] = {L"X", L"Y", L"Z"};
        wchar_t        number[128];
        std::swprintf(number, 128, L"%lf", value);
        std::wstring message = std::wstring(L"The cell ") + names[axis] + L" scale '" + number +
                               L"' is not within the allowed range of '" + allowed + L"'.";
        if (multi && r.iShowActualSize)
        {
            std::swprintf(number, 128, L"\nat the current scale of %.3lf", scale);
            message += number;
        }
        qxDialog_openMessageBox(-97, message.c_str(), MSGBOX_ICON_WARNING);
        // The required scale returns at the shown factor, so the field stays in step with the
        // other two axes.
        value = factor * required[axis];
    }
    // The lock copies the value to all three axes, after any reset, so they also share a corrected
    // value.
    if (r.iScaleLock)
        for (int other = 0; other < 3; ++other)
            cellScale(other) = value;
    // The key-in is built from all the stored scales, not just the edited one, with the feature's
    // checks choosing the axes.
    sendCellScales(feature, sendMultiplier(feature));
}

} // namespace draftbyranges

// Writes the range in brackets, scaled to the factor in use. A missing or empty range leaves an
// empty hint, which also clears the text of an earlier feature.
void draftByRanges_formatHint(char* hint, size_t hintBytes, const char* range, size_t rangeBytes, double scale,
                              bool distance)
{
    if (!hint || !hintBytes)
        return;
    *hint = 0;
    if (!range || !*range)
        return;
    std::string text = draftbyranges::scaledRange(range, rangeBytes, scale, distance);
    if (text.size() > draftbyranges::kHintChars)
    {
        /* cut at a member's end where one is close enough */
        const size_t at = text.rfind(',', draftbyranges::kHintChars);
        // The last comma at or before position 56 is the cut, however early it lies; without one
        // the text is cut at 56 characters. A 70-character range whose last such comma is at 50
        // gives 50 characters and "...".
        text = text.substr(0, at == std::string::npos ? draftbyranges::kHintChars : at) + "...";
    }
    std::snprintf(hint, hintBytes, "(%s)", text.c_str());
}

// All five hints are rewritten together, so the factor passed should be the one the fields carry.
// Cell ranges are treated as plain numbers and text ranges as distances, which is what the last
// argument selects.
void draftByRanges_updateHintsByScale(const QXLIB_SYMBOLOGYDIALOG* feature, double scale)
{
    if (!feature)
        return;
    DICTIONARY_SETTINGS_DRAFT_BYRANGES& r = draftbyranges::record();
    const QXLIB_SYMBOLOGYDIALOG& f = *feature;
    draftByRanges_formatHint(r.cCellScaleXHintA, sizeof r.cCellScaleXHintA, f.cCellXScaleRangeA,
                             sizeof f.cCellXScaleRangeA, scale, false);
    draftByRanges_formatHint(r.cCellScaleYHintA, sizeof r.cCellScaleYHintA, f.cCellYScaleRangeA,
                             sizeof f.cCellYScaleRangeA, scale, false);
    draftByRanges_formatHint(r.cCellScaleZHintA, sizeof r.cCellScaleZHintA, f.cCellZScaleRangeA,
                             sizeof f.cCellZScaleRangeA, scale, false);
    draftByRanges_formatHint(r.cTextHeightHintA, sizeof r.cTextHeightHintA, f.cTextHeightRangeA,
                             sizeof f.cTextHeightRangeA, scale, true);
    draftByRanges_formatHint(r.cTextWidthHintA, sizeof r.cTextWidthHintA, f.cTextWidthRangeA,
                             sizeof f.cTextWidthRangeA, scale, true);
}

// Expects the final value in master units, with scales already worked in by the caller; nothing is
// converted here.
void draftByRanges_sendTextHeightCmd(double height, bool dimension)
{
    draftbyranges::sendKeyin((dimension ? "dimension text height " : "th=") + draftbyranges::fixed(height));
}

void draftByRanges_sendTextWidthCmd(double width, bool dimension)
{
    draftbyranges::sendKeyin((dimension ? "dimension text width " : "tw=") + draftbyranges::fixed(width));
}

// Puts one scale into a list row. A row equal to the current count is appended, an existing one is
// overwritten. Text that does not start with a number is refused before any row is added, so a
// failed call of that kind leaves the list as it was.
int draftByRanges_insertMultiscaleStringToListModel(ListModel* list, const wchar_t* scaleText, int row, int column)
{
    if (!list || !scaleText || row < 0)
        return QX_ERROR;
    wchar_t*     end = nullptr;
    const double value = std::wcstod(scaleText, &end);
    if (end == scaleText)
        return QX_ERROR;
    ListRow* listRow = mdlListModel_getRowAtIndex(list, row);
    if (!listRow && row == mdlListModel_getRowCount(list))
    {
        listRow = mdlListRow_create(list);
        if (!listRow || mdlListModel_addRow(list, listRow) != SUCCESS)
            return QX_ERROR;
    }
    ListCell* cell = listRow ? mdlListRow_getCellAtIndex(listRow, column) : nullptr;
    if (!cell)
        return QX_ERROR;
    // Blanks around the text are dropped, so a member cut from "20, 50" shows as "50". It cannot
    // be empty here, because a number has been read from it.
    std::wstring text = scaleText;
    text.erase(0, text.find_first_not_of(L' '));
    text.erase(text.find_last_not_of(L' ') + 1);
    mdlListCell_setDoubleValue(cell, value);
    // The cell's value stays the bare number and only the display text gains the mark: with an
    // active scale of 50, "50" reads "50 (Active)". The tolerance lets a scale written with
    // rounded decimals still match.
    if (std::fabs(value - draftbyranges::activeScale()) < 0.001)
    {
        wchar_t shown[128];
        std::swprintf(shown, 128, L"%ls (%ls)", text.c_str(), L"Active");
        mdlListCell_setDisplayText(cell, shown);
        mdlListCell_setFont(cell, 3);
    }
    else
        mdlListCell_setDisplayText(cell, text.c_str());
    mdlListCell_setIcon(cell, RTYPE_Icon, DRAFT_BYRANGES_ICON_Scale, mdlSystem_getCurrMdlDesc());
    return 0;
}

void draftByRangesHooks_resize(MSDialog* db, const QXLIB_SYMBOLOGYDIALOG* feature)
{
    if (!db || !feature)
        return;
    // The smallest size serves features without size fields. Cells in mode 1 get less height, as
    // draftByRangesHooks_initialiseFeature hides the scale box and both toggles for them.
    int width = 222, height = 90;
    if (draftbyranges::isTextLike(feature->iType))
        width = height = 240;
    else if (feature->iType == QXFEATURE_TYPE_Cell)
    {
        width = 240;
        height = feature->required.iDraftScaleMode == 1 ? 156 : 204;
    }
    BSIRect extent{};
    mdlWindow_extentGet(&extent, db);
    // The corner is the last pixel inside the window, hence the -1: a width of 300 pixels from x
    // 10 ends at 309. The origin is kept, so the window does not jump.
    extent.corner = {extent.origin.x + mdlDialog_toPixels(db, width) - 1,
                     extent.origin.y + mdlDialog_toPixels(db, height) - 1};
    mdlWindow_extentSet(db, &extent);
}

// Sends the dialog's font and text sizes again. It is run after a text style has been made active,
// so that the values the user sees win over those that came with the style.
void draftByRangesHooks_resetActive(const QXLIB_SYMBOLOGYDIALOG* feature)
{
    using namespace draftbyranges;
    if (!feature)
        return;
    DICTIONARY_SETTINGS_DRAFT_BYRANGES& r = record();
    const std::wstring font = wide(r.cTextFontNameA, sizeof r.cTextFontNameA);
    if (!font.empty())
    {
        // A negative number means the font is unknown; the active font is then left alone.
        const int number = qxText_getFontNumFromName(font.c_str());
        if (number >= 0)
            qxParams_setActiveUInteger(unsigned(number), ACTIVEPARAM_FONT);
    }
    if (feature->iType == QXFEATURE_TYPE_AnyElement)
        return;
    const bool   dimension = feature->iType == QXFEATURE_TYPE_Dimension;
    // One factor turns the stored UOR sizes, as shown, into the master-unit values to send.
    const double k = sendMultiplier(*feature) / uorsPerMaster();
    draftByRanges_sendTextHeightCmd(r.dTextHeight * k, dimension);
    draftByRanges_sendTextWidthCmd(r.dTextWidth * k, dimension);
}

// Refills the pickers whose lists depend on the level. Level names are rebuilt each time, the
// others only when ByLevel is in play for them. QX_ERROR means no open dialog or no active
// feature; otherwise the status is that of the last picker rebuilt.
int draftByRangesHooks_rebuildV8SymbologyByLevel(DgnModelRefP model, DgnModelRefP levelTableModel, unsigned levelId,
                                                 const char* levelName)
{
    using namespace draftbyranges;
    MSDialog*               db = mdlDialog_find(DRAFT_DIALOGID_ByRanges, nullptr);
    QXLIB_SYMBOLOGYFEATURE* active = activeFeature();
    if (!db || !active)
        return QX_ERROR;
    const QXLIB_SYMBOLOGYDIALOG&        feature = active->dialog;
    DICTIONARY_SETTINGS_DRAFT_BYRANGES& r = record();
    // A local copy, because the builder takes the level id by pointer.
    unsigned id = levelId;
    /* the level names always come from the model that holds the level table */
    int status = buildPicker(db, kPickers[0], levelTableModel ? levelTableModel : model, nullptr, &feature);
    // The current value counts as well as the range, so a required ByLevel colour follows the
    // level even if the range does not mention it.
    if (Int32(r.iColour) == -1 || mentionsByLevel(feature.cColourRangeA))
        status = buildPicker(db, kPickers[1], model, &id, &feature);
    if (comSymb_isByLevel(wide(r.cLineStyleNameA, sizeof r.cLineStyleNameA).c_str()) ||
        comSymb_isByLevel(wide(feature.cStyleRangeA, sizeof feature.cStyleRangeA).c_str()))
    {
        status = buildPicker(db, kPickers[2], model, &id, &feature);
        if (levelName)
            fteHooks_synchLineStyleByLevel(comboOf(db, DRAFT_BYRANGES_ITEM_Style), r.cLineStyleNameA, levelName,
                                           model);
    }
    if (Int32(r.iWeight) == -1 || mentionsByLevel(feature.cWeightRangeA))
        status = buildPicker(db, kPickers[3], model, &id, &feature);
    return status;
}

// Loads the active feature into the settings and arranges the dialog for its type. The steps build
// on one another: the scale mode settles iShowActualSize, which sets the factor for the sizes and
// hints, and the pickers are rebuilt once the values they look at are stored. QX_ERROR without an
// open dialog or an active feature.
int draftByRangesHooks_initialiseFeature()
{
    using namespace draftbyranges;
    MSDialog*               db = mdlDialog_find(DRAFT_DIALOGID_ByRanges, nullptr);
    QXLIB_SYMBOLOGYFEATURE* active = activeFeature();
    if (!db || !active)
        return QX_ERROR;
    const QXLIB_SYMBOLOGYDIALOG&        f = active->dialog;
    const QXLIB_SYMBOLOGYCHECKS&        c = f.checks;
    const QXLIB_ELEMENTSYMBOLOGY&       q = f.required;
    DICTIONARY_SETTINGS_DRAFT_BYRANGES& r = record();
    Int32&       apply = gSettings.dialog.draft.chooseCell.iApplyDrawingScale;
    DgnModelRefP model = mdlModelRef_getActive();
    const int    type = f.iType;
    const bool   textLike = isTextLike(type);
    const bool   cell = type == QXFEATURE_TYPE_Cell;
    const Int32  mode = q.iDraftScaleMode;

    /* 1. the drawing scale of cells */
    bool scaleBox = textLike, actualToggle = textLike;
    if (isCellLike(type))
    {
        scaleBox = actualToggle = true;
        // Mode 1 takes the drawing scale out altogether. Clearing iShowActualSize here makes the
        // factor further down 1, so sizes appear plain.
        if (mode == 1)
        {
            apply = 0;
            r.iShowActualSize = 0;
            scaleBox = actualToggle = false;
        }
        else if (mode == 2)
        {
            // Mode 2 leaves the choice to the user's toggle. While it is off there is no scale to
            // choose, so the scale box is hidden.
            if (!apply)
            {
                r.iShowActualSize = 0;
                scaleBox = false;
            }
        }
        else
            apply = 1;
    }
    // A scale chosen earlier is kept; the active scale only fills in for one not yet set.
    if (r.dCurrentScale <= 0)
        r.dCurrentScale = activeScale();

    /* 2. the required values */
    DBR_COPY(r.cLevelNameA, q.cLevelNameA);
    comSymb_setDisplayNameFromLevelName(comboOf(db, DRAFT_BYRANGES_ITEM_Level), r.cDisplayLevelNameA, r.cLevelNameA);
    r.iColour = Int32(q.iColour);
    // Uses the level name, so it must follow the copy of cLevelNameA above.
    styleTextForLevel(q.cLineStyleA, sizeof q.cLineStyleA, r.cLevelNameA);
    r.iWeight = Int32(q.iWeight);
    DBR_COPY(r.cDimStyleNameA, q.cDimStyleA);
    DBR_COPY(r.cTextStyleNameA, q.cTextStyleA);
    if (type == QXFEATURE_TYPE_Text)
        DBR_COPY(r.cTextFontNameA, q.cFontNameA);
    // A picker without a range is disabled: it still shows the required value, but there is
    // nothing to choose from.
    enable(db, DRAFT_BYRANGES_ITEM_Level, c.iLevelRange);
    enable(db, DRAFT_BYRANGES_ITEM_Colour, c.iColourRange);
    enable(db, DRAFT_BYRANGES_ITEM_Style, c.iStyleRange);
    enable(db, DRAFT_BYRANGES_ITEM_Weight, c.iWeightRange);
    enable(db, DRAFT_BYRANGES_ITEM_DimStyle, c.iDimStyleRange);
    enable(db, DRAFT_BYRANGES_ITEM_TextStyle, c.iTextStyleRange);
    enable(db, DRAFT_BYRANGES_ITEM_Font, c.iFontRange);

    /* 3. the shown sizes at the factor */
    const double factor = shownFactor();
    // Must be the factor used for the sizes just below, because later changes rescale the fields
    // by the ratio to it.
    sFactor = factor;
    const double uors = uorsPerMaster();
    const bool   textSizes = type == QXFEATURE_TYPE_Text;
    // The feature holds plain master-unit sizes. At 1000 UORs and factor 50, a required 3 is
    // stored as 1000 * 3 * 50 = 150000.
    r.dTextHeight = uors * (textSizes ? q.dTextHeight : q.dDimTextHeight) * factor;
    r.dTextWidth = uors * (textSizes ? q.dTextWidth : q.dDimTextWidth) * factor;
    r.cellScalePtS = {q.scale.x * factor, q.scale.y * factor, q.scale.z * factor};
    // The feature's scale lock opens the size fields even where they have no range of their own.
    const bool locked = c.biScaleLock != 0;
    enable(db, DRAFT_BYRANGES_ITEM_TextHeight, c.iTextHeightRange || locked);
    enable(db, DRAFT_BYRANGES_ITEM_TextWidth, c.iTextWidthRange || locked);
    show(db, DRAFT_BYRANGES_ITEM_TextHeight, textLike);
    show(db, DRAFT_BYRANGES_ITEM_TextWidth, textLike);
    show(db, DRAFT_BYRANGES_ITEM_TextHeightHint, textLike && c.iTextHeightRange);
    show(db, DRAFT_BYRANGES_ITEM_TextWidthHint, textLike && c.iTextWidthRange);
    const Int32 cellRanges[3] = {c.iCellXScaleRange, c.iCellYScaleRange, c.iCellZScaleRange};
    const Int32 cellHints[3] = {DRAFT_BYRANGES_ITEM_CellScaleXHint, DRAFT_BYRANGES_ITEM_CellScaleYHint,
                                DRAFT_BYRANGES_ITEM_CellScaleZHint};
    for (int axis = 0; axis < 3; ++axis)
    {
        enable(db, kCellItems[axis], cellRanges[axis] || locked);
        show(db, kCellItems[axis], cell);
        show(db, cellHints[axis], cell && cellRanges[axis]);
    }

    /* 4. the hints */
    draftByRanges_updateHintsByScale(&f, factor);

    /* 5. cells keep their rows fixed */
    if (cell)
    {
        // Cells have fewer rows above the sizes, so the scale controls move up. The group frame
        // goes to 99 to enclose the cell X scale at 104, and the scale box at 177 still falls
        // inside its height of 100.
        moveTo(db, DRAFT_BYRANGES_ITEM_ShowActualSize, 150);
        moveTo(db, DRAFT_BYRANGES_ITEM_ApplyDrawingScale, 174);
        moveTo(db, DRAFT_BYRANGES_ITEM_ScaleLock, 174);
        moveTo(db, DRAFT_BYRANGES_ITEM_Scale, 177);
        moveTo(db, DRAFT_BYRANGES_ITEM_Group, 99);
    }

    /* 6. the rest by type */
    const bool sized = cell || textLike;
    const bool dimLike = type == QXFEATURE_TYPE_Dimension || type == QXFEATURE_TYPE_Note;
    show(db, DRAFT_BYRANGES_ITEM_DimStyle, dimLike);
    show(db, DRAFT_BYRANGES_ITEM_TextStyle, textLike);
    show(db, DRAFT_BYRANGES_ITEM_Font, type == QXFEATURE_TYPE_Text);
    show(db, DRAFT_BYRANGES_ITEM_Scale, scaleBox);
    show(db, DRAFT_BYRANGES_ITEM_ShowActualSize, actualToggle);
    // While the drawing scale is off, actual sizes have no meaning for a cell. scaleChanged keeps
    // to the same rule when the toggle is switched.
    if (cell)
        enable(db, DRAFT_BYRANGES_ITEM_ShowActualSize, apply != 0);
    show(db, DRAFT_BYRANGES_ITEM_Group, sized);
    enable(db, DRAFT_BYRANGES_ITEM_Group, !locked);
    show(db, DRAFT_BYRANGES_ITEM_ScaleLock, sized);
    enable(db, DRAFT_BYRANGES_ITEM_ScaleLock, !c.iAnnotationScaleLock);
    // Mode 0 forces the drawing scale on and mode 1 forces it off, so the toggle appears for other
    // modes and can be used in mode 2.
    show(db, DRAFT_BYRANGES_ITEM_ApplyDrawingScale, cell && mode != 0 && mode != 1);
    enable(db, DRAFT_BYRANGES_ITEM_ApplyDrawingScale, cell && mode == 2);

    /* 7. the pickers for the level, and the size */
    unsigned levelId = 0;
    // An unknown level leaves the id at 0, and the pickers are still rebuilt with that.
    levelIdOf(&levelId, r.cLevelNameA, model);
    draftByRangesHooks_rebuildV8SymbologyByLevel(model, model, levelId, r.cLevelNameA);
    draftByRangesHooks_resize(db, &f);
    // Comes last so that the items show all the settings and lists changed above in one go.
    synch(db);
    return 0;
}

void draftByRangesHooks_dialog(DialogMessage* message)
{
    using namespace draftbyranges;
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        // Sizes the window for the feature type as it is created. Without an active feature it
        // keeps the size given in the resource.
        if (QXLIB_SYMBOLOGYFEATURE* active = activeFeature())
            draftByRangesHooks_resize(message->db, &active->dialog);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

// Serves the symbology pickers and the scale box alike: it builds their lists on create, frees
// them on destroy, fills the whole dialog once on init, and applies a choice to the active
// settings on a state change. Other messages are marked as not understood.
void draftByRangesHooks_comboBox(DialogItemMessage* message)
{
    using namespace draftbyranges;
    message->msgUnderstood = true;
    MSDialog*    db = message->db;
    const Int32  id = message->dialogItemP ? message->dialogItemP->id : 0;
    RawItemHdr*  raw = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    DgnModelRefP model = mdlModelRef_getActive();
    DICTIONARY_SETTINGS_DRAFT_BYRANGES& r = record();
    QXLIB_SYMBOLOGYFEATURE* active = activeFeature();
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (const Picker* picker = pickerOf(id))
        {
            unsigned   level = 0;
            // The level picker itself is built without a level. The others get one if the stored
            // name resolves, and null otherwise.
            const bool byLevel = picker->kind != QXCOMBOBOX_LEVELNAMES && levelIdOf(&level, r.cLevelNameA, model);
            buildPicker(db, *picker, model, byLevel ? &level : nullptr, active ? &active->dialog : nullptr);
        }
        else if (id == DRAFT_BYRANGES_ITEM_Scale && raw)
        {
            ListModel*     list = mdlListModel_create(1);
            const wchar_t* multi = multiScales();
            // Each time the box is created the current scale starts again from the active one, so
            // a choice from an earlier opening does not carry over.
            r.dCurrentScale = activeScale();
            if (list && multi)
            {
                int row = 0;
                for (const wchar_t* at = multi; *at;)
                {
                    const wchar_t*     comma = std::wcschr(at, L',');
                    const std::wstring member(at, comma ? size_t(comma - at) : std::wcslen(at));
                    at = comma ? comma + 1 : at + member.size();
                    // The row moves on only after a successful insert, so a member that is not a
                    // number leaves no gap in the list.
                    if (draftByRanges_insertMultiscaleStringToListModel(list, member.c_str(), row, 0) == 0)
                        ++row;
                }
            }
            else if (list)
            {
                // With no multi-scale list the box offers a single row, the scale in force.
                wchar_t text[64];
                std::swprintf(text, 64, L"%.5lf", r.dCurrentScale);
                draftByRanges_insertMultiscaleStringToListModel(list, text, 0, 0);
            }
            mdlDialog_comboBoxSetListModelP(raw, list);
        }
        break;
    case DITEM_MESSAGE_DESTROY:
        if (const Picker* picker = pickerOf(id))
            fteHooks_buildV8SymbologyPickers(db, id, raw, model, picker->kind, false, 1, nullptr);
        else if (id == DRAFT_BYRANGES_ITEM_Scale && raw)
        {
            // The scale list was created by this hook, so it is destroyed here. The item's pointer
            // is then cleared so that it does not refer to the freed list.
            if (ListModel* list = mdlDialog_comboBoxGetListModelP(raw))
                mdlListModel_destroy(list, true);
            mdlDialog_comboBoxSetListModelP(raw, nullptr);
        }
        break;
    case DITEM_MESSAGE_INIT:
        // Runs for the level item alone, so the dialog is filled once per opening and not once per
        // combo box.
        if (id == DRAFT_BYRANGES_ITEM_Level)
            draftByRangesHooks_initialiseFeature();
        else
            message->msgUnderstood = false;
        break;
    case DITEM_MESSAGE_STATECHANGED:
    {
        if (!message->u.stateChanged.reallyChanged || !active)
            break;
        const QXLIB_SYMBOLOGYDIALOG& f = active->dialog;
        const bool dimension = f.iType == QXFEATURE_TYPE_Dimension;
        const bool dimLike = dimension || f.iType == QXFEATURE_TYPE_Note;
        switch (id)
        {
        case DRAFT_BYRANGES_ITEM_Level:
        {
            comSymb_setLevelNameFromDisplayName(raw, r.cLevelNameA, r.cDisplayLevelNameA);
            unsigned level = 0;
            // The break leaves the inner switch only, so synch below still runs.
            if (!levelIdOf(&level, r.cLevelNameA, model))
                break;   /* an unknown level leaves the active one */
            mdlLevel_setActiveByName(model, wide(r.cLevelNameA, sizeof r.cLevelNameA).c_str());
            if (dimLike)
                qxDim_setActiveDimLevel(LevelId(level), true);
            // Pickers showing ByLevel depend on the level, so they are refilled after it has
            // changed.
            draftByRangesHooks_rebuildV8SymbologyByLevel(model, model, level, r.cLevelNameA);
            break;
        }
        case DRAFT_BYRANGES_ITEM_Colour:
            // ByLevel is -1 here, and the cast passes it on as 4294967295, the same bits.
            qxParams_setActiveUInteger(unsigned(r.iColour), ACTIVEPARAM_COLOR);
            if (f.iType == QXFEATURE_TYPE_Text || f.iType == QXFEATURE_TYPE_Note)
                mdlDialog_cmdNumberQueue(0, DRAFT_BYRANGES_CMD_TextColour, std::to_wstring(r.iColour).c_str(),
                                         nullptr);
            else if (dimension)
                qxDim_setActiveDimColour(UInt32(r.iColour), true);
            break;
        case DRAFT_BYRANGES_ITEM_Style:
        {
            const std::wstring style = wide(r.cLineStyleNameA, sizeof r.cLineStyleNameA);
            std::basic_string<TChar> name(style.size() * 4 + 1, 0);
            qxTChar_fromwcs(name.data(), style.c_str(), name.size() - 1);
            // Custom styles are set by name, the others by number. A lookup that gives UInt32(-1)
            // changes nothing.
            if (qxSymb_isCustomLineStyle(style.c_str()))
                qxParams_setActiveTChar(name.c_str(), ACTIVEPARAM_LINESTYLENAME);
            else
            {
                const UInt32 number = qxLineStyle_getNumberFromName(name.c_str(), model, true);
                if (number != UInt32(-1))
                {
                    qxParams_setActiveInteger(Int32(number), ACTIVEPARAM_LINESTYLE);
                    if (dimension)
                        qxDim_setActiveDimLineStyle(Int32(number), true);
                }
            }
            break;
        }
        case DRAFT_BYRANGES_ITEM_Weight:
            qxParams_setActiveUInteger(unsigned(r.iWeight), ACTIVEPARAM_LINEWEIGHT);
            if (dimension)
                qxDim_setActiveDimWeight(UInt32(r.iWeight), true);
            break;
        case DRAFT_BYRANGES_ITEM_DimStyle:
            qxDim_setDimStyleByName(wide(r.cDimStyleNameA, sizeof r.cDimStyleNameA).c_str());
            break;
        case DRAFT_BYRANGES_ITEM_TextStyle:
        {
            // While a command type is active the choice is not applied to the active text style.
            if (gSettings.dialog.draft.iActiveCmdType)
                break;
            const std::wstring style = wide(r.cTextStyleNameA, sizeof r.cTextStyleNameA);
            if (dimension)
            {
                qxDim_setActiveTextStyle(style.c_str());
                break;
            }
            // Going through UInt32 stops the sign from spreading: with bit 31 set, a direct
            // widening would also set the upper 32 flags.
            const TextStyleOverrideFlags overrides{UInt64(UInt32(f.required.iTextStyleDifferences))};
            qxTextStyle_setActiveByName(style.c_str(), &overrides, model, true);
            /* the statements after the feature's own text-style statement */
            const std::string keyin(f.cKeyinA, strnlen(f.cKeyinA, sizeof f.cKeyinA));
            // In "textstyle active A;th=3;co=2" the search finds the statement and the next
            // semicolon ends it, so "th=3;co=2" is sent. A line break after the semicolon is
            // skipped, and an empty remainder is not sent.
            const char* at = qxStringMatch_findAStringI(keyin.c_str(), "textstyle active ");
            const char* semi = at ? std::strchr(at, ';') : nullptr;
            if (semi)
            {
                ++semi;
                if (*semi == '\r')
                    ++semi;
                if (*semi == '\n')
                    ++semi;
                if (*semi)
                    draft_callFeatureKeyin(semi, gSettings.dialog.draft.iActiveFeatureID);
            }
            // Has to follow the key-in, since the statements just sent may set sizes of their own
            // that the dialog's values should replace.
            draftByRangesHooks_resetActive(&f);
            break;
        }
        case DRAFT_BYRANGES_ITEM_Font:
        {
            const std::wstring font = wide(r.cTextFontNameA, sizeof r.cTextFontNameA);
            const int number = qxText_getFontNumFromName(font.c_str());
            if (number >= 0)
                qxParams_setActiveUInteger(unsigned(number), ACTIVEPARAM_FONT);
            break;
        }
        case DRAFT_BYRANGES_ITEM_Scale:
            scaleChanged(db, f, false);
            break;
        default:
            break;
        }
        // Reached by each item's case, so the items show values that a choice altered indirectly.
        synch(db);
        break;
    }
    default:
        message->msgUnderstood = false;
        break;
    }
}

// Handles the typed sizes and the toggles, and reacts to state changes only. By the time it runs,
// items with an access string have their new value in the settings; the cell scales have none and
// are read from their fields here.
void draftByRangesHooks_general(DialogItemMessage* message)
{
    using namespace draftbyranges;
    message->msgUnderstood = true;
    if (message->messageType != DITEM_MESSAGE_STATECHANGED)
    {
        message->msgUnderstood = false;
        return;
    }
    QXLIB_SYMBOLOGYFEATURE* active = activeFeature();
    MSDialog*   db = message->db;
    const Int32 id = message->dialogItemP ? message->dialogItemP->id : 0;
    if (!active || !db || !message->u.stateChanged.reallyChanged)
        return;
    const QXLIB_SYMBOLOGYDIALOG& f = active->dialog;
    DICTIONARY_SETTINGS_DRAFT_BYRANGES& r = record();
    switch (id)
    {
    case DRAFT_BYRANGES_ITEM_ShowActualSize:
    {
        // Changes how sizes are shown and sends no key-in. At current scale 50, switching on
        // multiplies the fields by 50 / 1 and switching off by 1 / 50, with the hints following at
        // the same factor.
        const double next = shownFactor();
        scaleSizes(next / (sFactor > 0 ? sFactor : 1.0));
        sFactor = next;
        draftByRanges_updateHintsByScale(&f, next);
        break;
    }
    case DRAFT_BYRANGES_ITEM_ApplyDrawingScale:
        scaleChanged(db, f, true);
        break;
    case DRAFT_BYRANGES_ITEM_TextHeight:
    case DRAFT_BYRANGES_ITEM_TextWidth:
        enteredTextSize(f, id == DRAFT_BYRANGES_ITEM_TextHeight);
        break;
    case DRAFT_BYRANGES_ITEM_CellScaleX:
    case DRAFT_BYRANGES_ITEM_CellScaleY:
    case DRAFT_BYRANGES_ITEM_CellScaleZ:
    {
        // Relies on the X, Y and Z item ids being consecutive and in that order.
        const int axis = id - DRAFT_BYRANGES_ITEM_CellScaleX;
        // A field that cannot be read is not checked or sent, and synch then writes the stored
        // scale back into it.
        if (readCellScale(db, axis))
            enteredCellScale(f, axis);
        break;
    }
    default:
        break;
    }
    (void)r;
    // Needed after the checks too: a refused entry has been reset in the settings, and this brings
    // the corrected value back to the screen.
    synch(db);
}
