/* The conform tool's draft-by-ranges prompt: dialog 65 and its modal run. */
#include "conformByRanges.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include "byRangesShared.h"
#include "mdlDialog.h"
#include "draftByRanges.h"
#include "featureDefaultName.h"
#include "conformDialog.h"
#include "featureForest.h"
#include "flatList.h"
#include "mainSettings.h"
#include "comSymbMatch.h"
#include "comSymbMatchScore.h"
#include "featureElmTypes.h"
#include "featureTypes.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "conformEngine.h"
#include "featureSymbText.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxString.h"
#include "qxStringAsList.h"
#include "qxTChar.h"
#include "qxComboBox.h"
#include "qxLevel.h"
#include "qxStringMatch.h"
#include "fteSymbologyPickers.h"
#include "toolsServices.h"

// Runs the modal prompt that lets the user choose the values a draft-by-ranges feature leaves
// open, then hands them back as the feature's required symbology. Opening the prompt brings
// messages to two hooks, one for the pickers, the scale list and the drawing-scale icon, the other
// for the size fields and the actual-size toggle. Both fetch the current feature through
// servedFeature and edit one shared record, gSettings.dialog.conform.byRanges, which most items
// are bound to by access strings. Initialisation fills the record from the element and the feature
// before the user edits it. Sizes in the record are in units of resolution, and sOwnScale must
// always tell at which scale they are expressed.
#define BYRANGES "gSettings.dialog.conform.byRanges."
// An item without a hook; its access string alone moves the value. Both macros fix the item height
// at 12.
#define ITEM(type, id, x, y, w, label, access) ITEMH(type, id, x, y, w, label, access, 0)
#define ITEMH(type, id, x, y, w, label, access, hook) \
    {(type), (id), {(x), (y), (w), 12}, (label), (access), (hook), 0, 0, nullptr, 0}
#define COMBO CONFORM_BYRANGES_HOOK_ComboBox
#define GENERAL CONFORM_BYRANGES_HOOK_General

// The hook id of an item decides which handler gets its messages. The drawing-scale toggle carries
// the combo box hook although it is a toggle, because that hook runs scaleChanged for it as well
// as for the scale list. The order of items does not matter to the hooks, which find items by id.
static const DialogItemRsc byRangesItems[] = {
    ITEMH(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_Level, 90, 6, 180, L"Level:", BYRANGES "cDisplayLevelNameA", COMBO),
    ITEMH(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_Colour, 90, 22, 180, L"Colour:", BYRANGES "iColour", COMBO),
    ITEMH(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_Style, 90, 38, 180, L"Line Style:", BYRANGES "cLineStyleNameA", COMBO),
    ITEMH(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_Weight, 90, 54, 180, L"Weight:", BYRANGES "iWeight", COMBO),
    ITEMH(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_DimStyle, 90, 70, 180, L"Dimension Style:", BYRANGES "cDimStyleNameA", COMBO),
    ITEMH(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_TextStyle, 90, 86, 180, L"Text Style:", BYRANGES "cTextStyleNameA", COMBO),
    ITEMH(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_Font, 90, 102, 180, L"Font:", BYRANGES "cTextFontNameA", COMBO),
    ITEMH(RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_Scale, 90, 118, 180, L"Scale:", BYRANGES "dCurrentScale", COMBO),
    ITEMH(RTYPE_Text, CONFORM_BYRANGES_ITEM_TextHeight, 90, 134, 80, L"Text Height:", BYRANGES "dTextHeight", GENERAL),
    ITEM(RTYPE_Text, CONFORM_BYRANGES_ITEM_TextHeightHint, 176, 134, 120, nullptr, BYRANGES "cTextHeightHintA"),
    ITEMH(RTYPE_Text, CONFORM_BYRANGES_ITEM_TextWidth, 90, 150, 80, L"Text Width:", BYRANGES "dTextWidth", GENERAL),
    ITEM(RTYPE_Text, CONFORM_BYRANGES_ITEM_TextWidthHint, 176, 150, 120, nullptr, BYRANGES "cTextWidthHintA"),
    /* the cell scales have no access strings: the prompt's hooks move them */
    ITEMH(RTYPE_Text, CONFORM_BYRANGES_ITEM_CellScaleX, 90, 166, 80, L"Cell X Scale:", nullptr, GENERAL),
    ITEM(RTYPE_Text, CONFORM_BYRANGES_ITEM_CellScaleXHint, 176, 166, 120, nullptr, BYRANGES "cCellScaleXHintA"),
    ITEMH(RTYPE_Text, CONFORM_BYRANGES_ITEM_CellScaleY, 90, 182, 80, L"Cell Y Scale:", nullptr, GENERAL),
    ITEM(RTYPE_Text, CONFORM_BYRANGES_ITEM_CellScaleYHint, 176, 182, 120, nullptr, BYRANGES "cCellScaleYHintA"),
    ITEMH(RTYPE_Text, CONFORM_BYRANGES_ITEM_CellScaleZ, 90, 198, 80, L"Cell Z Scale:", nullptr, GENERAL),
    ITEM(RTYPE_Text, CONFORM_BYRANGES_ITEM_CellScaleZHint, 176, 198, 120, nullptr, BYRANGES "cCellScaleZHintA"),
    ITEMH(RTYPE_ToggleButton, CONFORM_BYRANGES_ITEM_ShowActualSize, 12, 214, 150, L"Show Actual Size",
         BYRANGES "iShowActualSize", GENERAL),
    ITEMH(RTYPE_ToggleButton, CONFORM_BYRANGES_ITEM_ApplyDrawingScale, 170, 214, 20, nullptr,
         "gSettings.dialog.conform.chooseCell.iApplyDrawingScale", COMBO),
    ITEM(RTYPE_ToggleButton, CONFORM_BYRANGES_ITEM_ScaleLock, 196, 214, 20, nullptr, BYRANGES "iScaleLock"),
    {RTYPE_Generic, CONFORM_BYRANGES_ITEM_Preview, {300, 6, 120, 120}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, CONFORM_BYRANGES_ITEM_OK, {90, 236, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, CONFORM_BYRANGES_ITEM_Cancel, {170, 236, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL,
     nullptr, 0},
};

// The item count comes from the array itself, so adding an item needs no second change here.
static const DialogBoxRsc byRangesDialog = {CONFORM_DIALOGID_ByRanges, L"Draft By Ranges", 0, 0, {0, 0, 430, 260},
                                            byRangesItems, int(sizeof byRangesItems / sizeof byRangesItems[0])};

// The entry count in conformByRanges_resourceCount is written by hand and has to follow this list.
const MdlResourceEntry conformByRanges_resources[] = {
    {RTYPE_DialogBox, CONFORM_DIALOGID_ByRanges, &byRangesDialog, sizeof(DialogBoxRsc)}};
const int conformByRanges_resourceCount = 1;

// Writes feature->required only after OK. A null feature, a failed open and Cancel give QX_ERROR
// and leave the feature as it was, so the caller can go on using it.
int conformDialog_getDraftByRangesSettings(QXLIB_SYMBOLOGYDIALOG* feature)
{
    if (!feature)
        return QX_ERROR;
    draftByRangesHooks_close();
    int action = 0;
    if (mdlDialog_openModal(&action, 0, CONFORM_DIALOGID_ByRanges) != SUCCESS || action != ACTIONBUTTON_OK)
        return QX_ERROR;
    // The hooks have kept the record up to date while the prompt was open, so the chosen values
    // are read from there and not from the dialog, which is gone by now.
    featureSym_getSymbologyByRanges(&feature->required, &gSettings.dialog.conform.byRanges);
    return 0;
}

// Does nothing when the prompt is not open. The close is queued and not carried out on the spot,
// so code after this call cannot count on the dialog being gone.
void conformByRangesHooks_close(void)
{
    if (MSDialog* db = mdlDialog_find(CONFORM_DIALOGID_ByRanges, nullptr))
        mdlDialog_closeCommandQueue(db);
}

namespace conformbyranges {

/* as conformByRangesHooks_getActiveFeature; found tells whether anything was copied */
int servedFeature(QXLIB_SYMBOLOGYDIALOG* out, bool* found)
{
    *found = false;
    // found is cleared before this test, so a caller may read it whatever status comes back.
    if (!out)
        return QX_ERROR;
    // Without the conform dialog there is no list of matches to look in, so the feature comes from
    // the forest by its remembered id. An id that is not in the forest still returns 0 with found
    // false, which is why callers test both results.
    if (!conformDialog_get())
    {
        if (QXLIB_SYMBOLOGYFEATURE* feature =
                feature_getById(gSettings.featureForest, gSettings.dialog.conform.ulByRangesFeatureId))
        {
            *out = feature->dialog;
            *found = true;
        }
        return 0;
    }
    MSDialog*   db = nullptr;
    DialogItem* listItem = nullptr;
    ListModel*  listModel = nullptr;
    // With the conform dialog open, the feature is the one selected in its list of matches. That
    // needs a current unmatched element as well as the list's pointers; otherwise out is not
    // touched.
    if (!gSettings.conformRun.position.unmatchedFilePos ||
        conformDialog_getMatchesPtrs(&db, &listItem, &listModel) != 0)
        return QX_ERROR;
    bool selected = false;
    // Row -1 starts the search before the first row, so the first selected row is the one used.
    int  row = -1, column = 0;
    if (mdlDialog_listBoxGetNextSelection(&selected, &row, &column, listItem->rawItemP) != SUCCESS || !selected)
        return QX_ERROR;
    ListRow* listRow = mdlListModel_getRowAtIndex(listModel, row);
    Int32    id = 0;
    // The row carries the candidate's id in info field 0 of its first cell. Looking the candidate
    // up by id keeps this independent of the order of rows in the list.
    if (!listRow || mdlListCell_getInfoField(mdlListRow_getCellAtIndex(listRow, 0), 0, &id) != SUCCESS)
        return QX_ERROR;
    QXLIB_FLATFEATURE* candidate = flatList_getMemberById(gSettings.conformRun.candidateList, id);
    if (!candidate)
        return QX_ERROR;
    *out = *candidate->dialog;
    *found = true;
    return 0;
}

} // namespace conformbyranges

// Returns 0 even when the forest holds no such feature; out is then unchanged, so a caller that
// must tell the cases apart has to prepare out beforehand.
int conformByRangesHooks_getActiveFeature(QXLIB_SYMBOLOGYDIALOG* out)
{
    bool found = false;
    return conformbyranges::servedFeature(out, &found);
}

// Any failure to find a feature counts as false. The configuration switch is tested first, so with
// it off no lookup is made.
bool conformByRangesHooks_isFeatureConformByRanges(void)
{
    if (!gSettings.config.bDraftByRanges)
        return false;
    auto feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    bool found = false;
    return conformbyranges::servedFeature(feature.get(), &found) == 0 && found && feature->checks.iDraftByRanges != 0;
}

namespace conformbyranges {

double sOwnScale = 1.0;   /* the scale the shown sizes are expressed at (1 without actual sizes) */

DICTIONARY_SETTINGS_BYRANGES& record() { return gSettings.dialog.conform.byRanges; }

using byranges::enable;
using byranges::forItem;
using byranges::multiScales;
using byranges::orList;
using byranges::scaledRange;
using byranges::show;
using byranges::uorsPerMaster;
using byranges::wide;

// The hint is taken as a reference to an array of 256 so that sizeof gives its real size; a plain
// pointer would not compile here.
void writeHint(char (&hint)[256], const char* range, size_t bytes, double scale, bool distance)
{
    /* the Drafting menu's rule, so both prompts cut a long range alike */
    draftByRanges_formatHint(hint, sizeof hint, range, bytes, scale, distance);
    // A feature without a range still shows a pair of brackets and not an empty field.
    if (!hint[0])
        std::snprintf(hint, sizeof hint, "()");
}

// fromMaster tells the unit of value: true for master units, as the features hold their sizes,
// false for units of resolution, as the record holds them. A wrong flag shows a size that is off
// by the factor uorsPerMaster.
std::wstring distanceText(double value, bool fromMaster)
{
    TChar text[128] = {};
    qxString_fromUors(text, value, fromMaster, -1);
    // The string starts as zeros with one character more than the text, so it is terminated
    // whatever the conversion writes. The resize then cuts it at the first terminator, so that
    // joining it to a message leaves no zero in the middle.
    std::wstring out(qxTChar_strlen(text) + 1, L'\0');
    qxTChar_towcs(out.data(), text, out.size() - 1);
    out.resize(wcslen(out.c_str()));
    return out;
}

// Goes by the feature's own type. A feature for any element gives false here even when the element
// at hand is a cell.
bool isCellWithoutDrawingScale(const QXLIB_SYMBOLOGYDIALOG& feature)
{
    return feature.iType == QXFEATURE_TYPE_Cell && !gSettings.dialog.conform.chooseCell.iApplyDrawingScale;
}

// Indexed by axis, 0 to 2 for X, Y and Z, the same order the arrays of checks, ranges and hints
// use below.
constexpr Int32 kCellItems[3] = {CONFORM_BYRANGES_ITEM_CellScaleX, CONFORM_BYRANGES_ITEM_CellScaleY,
                                 CONFORM_BYRANGES_ITEM_CellScaleZ};

// These wrappers tie the helpers shared with the other by-ranges prompt to this prompt's record
// and cell items. cellScale returns a reference, so assigning to it changes the record.
void scaleSizes(double factor) { byranges::scaleSizes(record(), factor); }
double& cellScale(int axis) { return byranges::cellScale(record().cellScalePtS, axis); }
void showCellScales(MSDialog* db) { byranges::showCellScales(db, record().cellScalePtS, kCellItems); }
bool readCellScale(MSDialog* db, int axis)
{
    return byranges::readCellScale(db, record().cellScalePtS, kCellItems, axis);
}

// The cell scales have no access strings, so synchronising the items would not refresh them; they
// are written to the dialog first. Call this after any change to the record, or the prompt goes on
// showing old values.
void synch(MSDialog* db)
{
    showCellScales(db);
    mdlDialog_itemsSynch(db);
}

/* text height (height true) or width typed into the prompt, checked against the feature */
void checkTextSize(const QXLIB_SYMBOLOGYDIALOG& feature, bool height)
{
    DICTIONARY_SETTINGS_BYRANGES& r = record();
    // A note feature also covers its linear elements; for those no text size is checked and the
    // record stays as it is.
    if (feature.iType == QXFEATURE_TYPE_Note &&
        feature_getFeatureTypeBySym(&gSettings.dialog.conform.elementSymbology) == QXFEATURE_TYPE_Linear)
        return;
    const QXLIB_SYMBOLOGYCHECKS& c = feature.checks;
    // A range takes precedence over a single required value. With neither flag set the feature
    // does not restrict this size.
    const bool   ranged = height ? c.iTextHeightRange != 0 : c.iTextWidthRange != 0;
    const bool   checked = ranged || (height ? c.iTextHeight : c.iTextWidth);
    if (!checked)
        return;
    const bool   dimension = feature.iType == QXFEATURE_TYPE_Dimension;
    // Dimensions keep their text sizes in fields of their own, so the feature's type decides which
    // pair is read.
    const double required = height ? (dimension ? feature.required.dDimTextHeight : feature.required.dTextHeight)
                                   : (dimension ? feature.required.dDimTextWidth : feature.required.dTextWidth);
    const char*  rangeA = height ? feature.cTextHeightRangeA : feature.cTextWidthRangeA;
    // An empty range makes the matcher compare with the required value alone. That happens without
    // the range flag, and also when the flag is set but the feature's range text is empty.
    const std::wstring range = ranged ? wide(rangeA, 256) : std::wstring();
    // A reference into the record: the assignment at the end replaces what the user typed.
    double&      value = height ? r.dTextHeight : r.dTextWidth;
    const double uors = uorsPerMaster();
    // A scale of zero or less counts as 1, which keeps the products and divisions by scale usable.
    const double scale = r.dCurrentScale > 0 ? r.dCurrentScale : 1.0;
    const wchar_t* multi = multiScales();
    DgnModelRefP model = mdlModelRef_getActive();
    // The record holds units of resolution and the feature master units, so the value is divided
    // first. With 1000 units per master unit, a typed size stored as 2500 is compared as 2.5. A
    // match leaves the record unchanged.
    if (comSymb_matchTwoDoublesInRangeWithMultiScale(value / uors, required, range.empty() ? nullptr : range.c_str(),
                                                     scale, multi, comSymb_getGlobalErrorUors(),
                                                     tools_getErrorScale(model), nullptr, false, nullptr, model))
        return;
    const wchar_t* what = height ? L"height" : L"width";
    std::wstring   message;
    int            kind = 0;
    if (!range.empty())
    {
        // The range is shown multiplied by the scale so that it can be compared with the entered
        // size. The text is built before the value is replaced, as it quotes the rejected entry.
        message = std::wstring(L"The text ") + what + L" '" + distanceText(value, false) +
                  L"' is not within the allowed range of:\n " +
                  orList(wide(scaledRange(rangeA, 256, scale, true).c_str(), 512));
        if (multi && r.iShowActualSize)
        {
            wchar_t tail[64];
            std::swprintf(tail, 64, L"\nat the current scale of %.3lf", scale);
            message += tail;
        }
        kind = 137;
    }
    else
    {
        message = std::wstring(L"The entered text ") + what + L" '" + distanceText(value, false) +
                  L"' does not match the required " + what + L" of '" + distanceText(required * scale, true) + L"'";
        message += multi ? std::wstring(L" at any of the allowed scales:\n ") + multi : std::wstring(L".");
        kind = 159;
    }
    // Limits the message to 511 characters, so a long range or scale list loses its end and not
    // its beginning.
    if (message.size() > 511)
        message.resize(511);
    qxDialog_openMessageBox(kind, message.c_str(), MSGBOX_ICON_WARNING);
    // A rejected entry becomes the required size at the current scale, also when a range was
    // checked. With a required 2.5, 1000 units per master unit and scale 10 the record gets 25000.
    value = required * uors * scale;
}

/* a cell scale typed into the prompt (axis 0 to 2), checked against the feature */
void checkCellScale(const QXLIB_SYMBOLOGYDIALOG& feature, int axis)
{
    const QXLIB_SYMBOLOGYCHECKS& c = feature.checks;
    // The three checks, ranges and required values are lined up by axis so that one routine serves
    // X, Y and Z. axis must be 0 to 2, as nothing here tests it.
    const Int32 checks[3] = {c.iCellXScale, c.iCellYScale, c.iCellZScale};
    const Int32 ranged[3] = {c.iCellXScaleRange, c.iCellYScaleRange, c.iCellZScaleRange};
    const char* ranges[3] = {feature.cCellXScaleRangeA, feature.cCellYScaleRangeA, feature.cCellZScaleRangeA};
    const double required[3] = {feature.required.scale.x, feature.required.scale.y, feature.required.scale.z};
    if (!checks[axis] && !ranged[axis])
        return;
    DICTIONARY_SETTINGS_BYRANGES& r = record();
    const double   scale = r.dCurrentScale > 0 ? r.dCurrentScale : 1.0;
    const wchar_t* multi = multiScales();
    const std::wstring range = ranged[axis] ? wide(ranges[axis], 256) : std::wstring();
    DgnModelRefP   model = mdlModelRef_getActive();
    double&        value = cellScale(axis);
    // Cell scales are plain factors, so unlike the text sizes they are compared without converting
    // units.
    if (comSymb_matchTwoDoublesInRangeWithMultiScale(value, required[axis], range.empty() ? nullptr : range.c_str(),
                                                     scale, multi, comSymb_getGlobalErrorUors(),
                                                     tools_getErrorScale(model), nullptr, false, nullptr, model))
        return;
    std::wstring allowed;
    // Passing false for the distance argument treats the members as factors; the text sizes pass
    // true.
    if (!range.empty())
        allowed = orList(wide(scaledRange(ranges[axis], 256, scale, false).c_str(), 512));
    else
    {
        wchar_t text[64];
        // Without a range the single required scale stands in as the allowed text: 1.5 is shown as
        // 1.500.
        std::swprintf(text, 64, L"%.3lf", required[axis]);
        allowed = text;
    }
    const wchar_t* names[3] = {L"X", L"Y", L"Z"};
    wchar_t        head[128];
    std::swprintf(head, 128, L"%lf", value);
    std::wstring message = std::wstring(L"The cell ") + names[axis] + L" scale '" + head +
                           L"' is not within the allowed range of '" + allowed + L"'.";
    if (axis == 0 && multi && r.iShowActualSize)
    {
        std::swprintf(head, 128, L"\nat the current scale of %.3lf", scale);
        message += head;
    }
    else if (axis != 0 && multi)
        message += std::wstring(L"\nat allowed scales of: ") + multi;
    if (message.size() > 511)
        message.resize(511);
    qxDialog_openMessageBox(-97, message.c_str(), MSGBOX_ICON_WARNING);
    // As with text sizes, a rejected scale is replaced by the required one at the current scale:
    // required 1.5 at scale 20 gives 30.
    value = required[axis] * scale;
}

} // namespace conformbyranges

// Call this whenever the scale of the shown sizes changes, with that same scale, or with 1 when
// actual sizes are off. It only fills the record; the dialog shows the new hints after the next
// synch.
void conformByRanges_updateHintsByScale(const QXLIB_SYMBOLOGYDIALOG* feature, double scale)
{
    if (!feature)
        return;
    using namespace conformbyranges;
    DICTIONARY_SETTINGS_BYRANGES& r = record();
    writeHint(r.cCellScaleXHintA, feature->cCellXScaleRangeA, sizeof feature->cCellXScaleRangeA, scale, false);
    writeHint(r.cCellScaleYHintA, feature->cCellYScaleRangeA, sizeof feature->cCellYScaleRangeA, scale, false);
    writeHint(r.cCellScaleZHintA, feature->cCellZScaleRangeA, sizeof feature->cCellZScaleRangeA, scale, false);
    // Text ranges are distances and the cell ranges above are factors, which the last argument
    // tells the formatter.
    writeHint(r.cTextHeightHintA, feature->cTextHeightRangeA, sizeof feature->cTextHeightRangeA, scale, true);
    writeHint(r.cTextWidthHintA, feature->cTextWidthRangeA, sizeof feature->cTextWidthRangeA, scale, true);
}

void conformByRangesHooks_general(DialogItemMessage* message)
{
    using namespace conformbyranges;
    message->msgUnderstood = true;
    const Int32 id = message->dialogItemP ? message->dialogItemP->id : 0;
    MSDialog*   db = message->db;
    // The picker hook runs the same initialisation when the level item is initialised, so it
    // happens for both items. It has to stay repeatable: it fills the record afresh from the
    // element and does not build on an earlier pass.
    if (message->messageType == DITEM_MESSAGE_INIT && id == CONFORM_BYRANGES_ITEM_TextWidth)
    {
        conformByRangesHooks_initializeFeature();
        return;
    }
    // Other messages are handed back as not understood, so that the dialog manager applies its
    // default handling.
    if (message->messageType != DITEM_MESSAGE_STATECHANGED)
    {
        message->msgUnderstood = false;
        return;
    }
    auto feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    bool found = false;
    // Without a feature there is nothing to check against, so the entry stands and the dialog is
    // not refreshed.
    if (servedFeature(feature.get(), &found) != 0 || !found)
        return;
    DICTIONARY_SETTINGS_BYRANGES& r = record();
    const double current = r.dCurrentScale > 0 ? r.dCurrentScale : 1.0;
    switch (id)
    {
    case CONFORM_BYRANGES_ITEM_ShowActualSize:
        if (!message->u.stateChanged.reallyChanged)
            break;
        // Rewrites the sizes for the new display. At scale 50 a size of 2.5 becomes 125 when
        // actual sizes go on, and 125 goes back to 2.5 when they go off. The test for a real
        // change above matters here: a repeated message would scale the sizes twice.
        scaleSizes(r.iShowActualSize && !isCellWithoutDrawingScale(*feature) ? current : 1.0 / current);
        // Has to change together with the sizes, since scaleChanged divides by it to find the
        // factor for the next scale.
        sOwnScale = r.iShowActualSize ? current : 1.0;
        conformByRanges_updateHintsByScale(feature.get(), r.iShowActualSize ? current : 1.0);
        break;
    case CONFORM_BYRANGES_ITEM_TextHeight:
    case CONFORM_BYRANGES_ITEM_TextWidth:
    {
        const bool height = id == CONFORM_BYRANGES_ITEM_TextHeight;
        checkTextSize(*feature, height);
        // The lock copies after the check, so the other size gets the accepted value: if a typed
        // height is refused and reset to 2.5, the width becomes 2.5 as well.
        if (r.iScaleLock)
            (height ? r.dTextWidth : r.dTextHeight) = height ? r.dTextHeight : r.dTextWidth;
        break;
    }
    case CONFORM_BYRANGES_ITEM_CellScaleX:
    case CONFORM_BYRANGES_ITEM_CellScaleY:
    case CONFORM_BYRANGES_ITEM_CellScaleZ:
    {
        // The axis is the distance from the X item's id, so the ids of the three cell scale items
        // must be consecutive and in the order X, Y, Z.
        const int axis = id - CONFORM_BYRANGES_ITEM_CellScaleX;
        // In a 2D model the Z scale is neither read nor checked.
        if (axis == 2 && !mdlModelRef_is3D(mdlModelRef_getActive()))
            break;
        // No access string moves the typed text, so it has to be read into the record before the
        // check can look at it.
        readCellScale(db, axis);
        checkCellScale(*feature, axis);
        // The lock makes all three scales equal to the checked one, again after a refused entry
        // has been replaced.
        if (r.iScaleLock)
            for (int other = 0; other < 3; ++other)
                cellScale(other) = cellScale(axis);
        break;
    }
    default:
        break;
    }
    synch(db);
}

namespace conformbyranges {

// The source may fill its field without a terminator, so its length is bounded by fromBytes. The
// result is terminated and cut to fit: ten characters into a field of eight bytes leave seven.
void copyField(char* to, size_t toBytes, const char* from, size_t fromBytes)
{
    std::snprintf(to, toBytes, "%.*s", int(strnlen(from, fromBytes)), from);
}
// Works with arrays only. With a pointer, sizeof would give the size of the pointer and cut the
// text to that.
#define COPY_FIELD(to, from) copyField(to, sizeof(to), from, sizeof(from))

// The limits are included: a difference equal to the tolerance still counts as near.
bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

/* whether the comma list of scales holds value within tolerance */
bool listHolds(const wchar_t* list, double value)
{
    // A null or empty list holds nothing. In "1, 50, 100" the value 50.005 is found, as it lies
    // within 0.01 of a member.
    for (const wchar_t* at = list; at && *at;)
    {
        wchar_t* end = nullptr;
        double   member = std::wcstod(at, &end);
        // Text that is not a number ends the search, so members after it are not looked at. It
        // also keeps the loop from standing still, as wcstod would not move on.
        if (end == at)
            return false;
        if (near(member, value, 0.01))
            return true;
        at = end;
        while (*at == L',' || *at == L' ')
            ++at;
    }
    return false;
}

RawItemHdr* comboOf(MSDialog* db, Int32 id)
{
    // Gives null when the dialog has no such item, so the raw pointer is not read through a null
    // item.
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, id, 0);
    return item ? item->rawItemP : nullptr;
}

/* the element's values, the sizes at scale 1 */
void presetFromElement(const QXLIB_ELEMENTSYMBOLOGY& el, double activeScale)
{
    DICTIONARY_SETTINGS_BYRANGES& r = record();
    // A scale of zero counts as 1, as the sizes are divided by it below.
    const double scale = activeScale != 0 ? activeScale : 1.0;
    const double uors = uorsPerMaster();
    const bool   dimension = el.iElementType == DIMENSION_ELM;
    // The values below are brought to scale 1, so the actual-size display has to start switched
    // off.
    r.iShowActualSize = 0;
    COPY_FIELD(r.cLevelNameA, el.cLevelNameA);
    r.iColour = Int32(el.iColour);
    std::wstring level = wide(el.cLevelNameA, sizeof el.cLevelNameA);
    COPY_FIELD(r.cLineStyleNameA, el.cLineStyleA);
    // A style of ByLevel is replaced by the name of the style the element's level gives. When the
    // level yields none, the ByLevel name copied above stays.
    if (comSymb_isByLevel(wide(el.cLineStyleA, sizeof el.cLineStyleA).c_str()))
    {
        char byLevel[sizeof r.cLineStyleNameA] = {};
        qxLevel_getStyleByLevelName(byLevel, L"ByLevel", level.c_str(), sizeof byLevel, mdlModelRef_getActive());
        if (byLevel[0])
            COPY_FIELD(r.cLineStyleNameA, byLevel);
    }
    r.iWeight = Int32(el.iWeight);
    COPY_FIELD(r.cDimStyleNameA, el.cDimStyleA);
    COPY_FIELD(r.cTextStyleNameA, el.cTextStyleA);
    // Turns the element's master units into units of resolution at scale 1. A text width of 25
    // drawn at scale 10, with 1000 units per master unit, gives 2500.
    r.dTextWidth = (dimension ? el.dDimTextWidth : el.dTextWidth) * uors / scale;
    r.dTextHeight = (dimension ? el.dDimTextHeight : el.dTextHeight) * uors / scale;
    if (dimension)
        COPY_FIELD(r.cTextFontNameA, el.cDimTextFontA);
    else
        COPY_FIELD(r.cTextFontNameA, el.cFontNameA);
    r.cellScalePtS.x = el.scale.x / scale;
    r.cellScalePtS.y = el.scale.y / scale;
    // An element whose Z scale is zero, within 0.01, takes the X scale, so the record does not
    // start with a flat cell.
    r.cellScalePtS.z = near(el.scale.z, 0, 0.01) ? r.cellScalePtS.x : el.scale.z / scale;
}

/* the feature's required values where the element differs */
void takeRequired(const QXLIB_SYMBOLOGYDIALOG& feature, const QXLIB_SYMBOLOGYCHECKS& differs, bool* textDiffers,
                  bool* cellDiffers)
{
    DICTIONARY_SETTINGS_BYRANGES& r = record();
    const QXLIB_ELEMENTSYMBOLOGY& q = feature.required;
    const double uors = uorsPerMaster();
    const bool   dimension = feature.iType == QXFEATURE_TYPE_Dimension;
    // Runs after the preset and overwrites just the values reported as different, so what already
    // conforms keeps the element's value. The required sizes are at scale 1 and need no division.
    if (differs.iLevel)
        COPY_FIELD(r.cLevelNameA, q.cLevelNameA);
    if (differs.iColour)
        r.iColour = Int32(q.iColour);
    if (differs.iStyle)
        COPY_FIELD(r.cLineStyleNameA, q.cLineStyleA);
    if (differs.iWeight)
        r.iWeight = Int32(q.iWeight);
    if (differs.iDimStyle)
        COPY_FIELD(r.cDimStyleNameA, q.cDimStyleA);
    if (differs.iTextStyle)
        COPY_FIELD(r.cTextStyleNameA, q.cTextStyleA);
    if (differs.iTextFont)
        COPY_FIELD(r.cTextFontNameA, q.cFontNameA);
    // The required height is converted from master units, the unit the feature uses, to the
    // record's units of resolution.
    if (differs.iTextHeight)
        r.dTextHeight = (dimension ? q.dDimTextHeight : q.dTextHeight) * uors;
    if (differs.iTextWidth)
        r.dTextWidth = (dimension ? q.dDimTextWidth : q.dTextWidth) * uors;
    if (differs.iCellXScale)
        r.cellScalePtS.x = q.scale.x;
    if (differs.iCellYScale)
        r.cellScalePtS.y = q.scale.y;
    if (differs.iCellZScale)
        r.cellScalePtS.z = q.scale.z;
    // Has to follow the single values: the width takes the height, and Y and Z take X, after a
    // required height or X scale has been put in.
    if (differs.biScaleLock)
    {
        r.dTextWidth = r.dTextHeight;
        r.cellScalePtS.y = r.cellScalePtS.z = r.cellScalePtS.x;
    }
    *textDiffers = differs.iTextHeight || differs.iTextWidth;
    *cellDiffers = differs.iCellXScale || differs.iCellYScale || differs.iCellZScale;
}

} // namespace conformbyranges

// Sets up the whole prompt for the served feature: first which items are shown and enabled, then
// the record's values, then the pickers and the scale. Without the dialog or a feature it changes
// nothing. The steps build on each other, as the match fills the flags and the level name that
// later steps read.
void conformByRangesHooks_initializeFeature(void)
{
    using namespace conformbyranges;
    MSDialog* db = mdlDialog_find(CONFORM_DIALOGID_ByRanges, nullptr);
    auto      feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    bool      found = false;
    if (!db || servedFeature(feature.get(), &found) != 0 || !found)
        return;
    DICTIONARY_SETTINGS_CONFORM&  conform = gSettings.dialog.conform;
    DICTIONARY_SETTINGS_BYRANGES& r = record();
    const QXLIB_ELEMENTSYMBOLOGY& element = conform.elementSymbology;
    const QXLIB_SYMBOLOGYCHECKS&  c = feature->checks;
    DgnModelRefP model = mdlModelRef_getActive();
    const bool   is3D = mdlModelRef_is3D(model);

    // A feature for any element has no type to lay the prompt out by, so the element's own type is
    // used.
    int type = feature->iType;
    if (type == QXFEATURE_TYPE_AnyElement)
        type = feature_getFeatureTypeBySym(&element);
    const bool textLike =
        type == QXFEATURE_TYPE_Text || type == QXFEATURE_TYPE_Dimension || type == QXFEATURE_TYPE_Note;
    const bool cell = type == QXFEATURE_TYPE_Cell;
    bool showText = false, showDim = false, scaleList = textLike || cell;
    if (textLike)
    {
        // When the feature prescribes the annotation scale lock, the lock is set to the prescribed
        // state and its toggle disabled, so the user cannot undo it here.
        if (c.iAnnotationScaleLock)
            mdlParams_setLock(520, feature->required.iAnnotationScaleLock != 0);
        enable(db, CONFORM_BYRANGES_ITEM_ScaleLock, !c.iAnnotationScaleLock);
        // A note is shown by what the element is: text elements get the text items, dimensions the
        // dimension items, and other elements neither of them nor the scale list.
        if (type == QXFEATURE_TYPE_Text)
            showText = true;
        else if (type == QXFEATURE_TYPE_Dimension)
            showDim = true;
        else if (element.iElementType == TEXT_ELM || element.iElementType == TEXT_NODE_ELM)
            showText = true;
        else if (element.iElementType == DIMENSION_ELM)
            showDim = true;
        else
            scaleList = false;
    }
    bool showApplyIcon = false;
    if (cell)
    {
        Int32& apply = conform.chooseCell.iApplyDrawingScale;
        // The draft scale mode decides on the drawing scale. Mode 1 switches it off and hides the
        // scale list, mode 2 leaves it to the user through the icon, and other modes switch it on.
        // apply refers to the shared setting, so the choice outlasts this call.
        switch (feature->required.iDraftScaleMode)
        {
        case 1:
            apply = 0;
            scaleList = false;
            break;
        case 2:
            showApplyIcon = true;
            if (!apply)
            {
                // Actual sizes mean nothing while the drawing scale is not applied, so they are
                // switched off with the scale list.
                r.iShowActualSize = 0;
                scaleList = false;
            }
            break;
        default:
            apply = 1;
            break;
        }
    }
    enable(db, CONFORM_BYRANGES_ITEM_ShowActualSize, !(cell && !conform.chooseCell.iApplyDrawingScale));

    double         activeScale = 1.0;
    const wchar_t* multi = nullptr;
    QXLIB_SYMBOLOGYCHECKS differs{};
    bool textDiffers = false, cellDiffers = false;
    // With a current unmatched element the order counts: the preset fills the record from the
    // element, the match finds what differs from the feature, and takeRequired corrects just that.
    // Without one the record keeps its values and no difference is reported.
    if (gSettings.conformRun.position.unmatchedFilePos)
    {
        comSymb_getActiveScale(&activeScale, &multi);
        presetFromElement(element, activeScale);
        // Ranges take part in the match only when they are allowed and the fix mode is 1.
        const bool useRanges = conform.scanType.iAllowRanges && conform.scanType.iFixRangesMode == 1;
        comSymb_match(feature.get(), &element, activeScale, comSymb_getGlobalErrorUors(), tools_getErrorScale(model),
                      multi, nullptr, useRanges, &differs, false, nullptr, model);
        takeRequired(*feature, differs, &textDiffers, &cellDiffers);
    }
    // Comes after takeRequired, which may have changed the level name that the display name is
    // made from.
    comSymb_setDisplayNameFromLevelName(comboOf(db, CONFORM_BYRANGES_ITEM_Level), r.cDisplayLevelNameA,
                                        r.cLevelNameA);

    // Sizes out of proportion are opened for editing even where the feature gives no range for
    // them.
    const bool nonProportional = differs.biScaleLock != 0;
    // A picker is enabled where the feature gives a range; a fixed value is shown but cannot be
    // changed.
    enable(db, CONFORM_BYRANGES_ITEM_Level, c.iLevelRange);
    enable(db, CONFORM_BYRANGES_ITEM_Colour, c.iColourRange);
    enable(db, CONFORM_BYRANGES_ITEM_Style, c.iStyleRange);
    enable(db, CONFORM_BYRANGES_ITEM_Weight, c.iWeightRange);
    enable(db, CONFORM_BYRANGES_ITEM_DimStyle, c.iDimStyleRange);
    show(db, CONFORM_BYRANGES_ITEM_DimStyle, showDim);
    for (Int32 id : {CONFORM_BYRANGES_ITEM_TextStyle, CONFORM_BYRANGES_ITEM_Font})
        show(db, id, showText || showDim);
    enable(db, CONFORM_BYRANGES_ITEM_TextStyle, c.iTextStyleRange);
    enable(db, CONFORM_BYRANGES_ITEM_Font, c.iFontRange);
    enable(db, CONFORM_BYRANGES_ITEM_TextHeight, c.iTextHeightRange || nonProportional);
    enable(db, CONFORM_BYRANGES_ITEM_TextWidth, c.iTextWidthRange || nonProportional);
    for (Int32 id : {CONFORM_BYRANGES_ITEM_TextHeight, CONFORM_BYRANGES_ITEM_TextWidth})
        show(db, id, textLike);
    show(db, CONFORM_BYRANGES_ITEM_TextHeightHint, textLike && c.iTextHeightRange);
    show(db, CONFORM_BYRANGES_ITEM_TextWidthHint, textLike && c.iTextWidthRange);
    const Int32 cellRanges[3] = {c.iCellXScaleRange, c.iCellYScaleRange, c.iCellZScaleRange};
    const Int32 cellHints[3] = {CONFORM_BYRANGES_ITEM_CellScaleXHint, CONFORM_BYRANGES_ITEM_CellScaleYHint,
                                CONFORM_BYRANGES_ITEM_CellScaleZHint};
    for (int axis = 0; axis < 3; ++axis)
    {
        // The Z scale and its hint appear only for cells in 3D models. A hint also needs a range
        // for its axis.
        const bool shown = cell && (axis < 2 || is3D);
        enable(db, kCellItems[axis], cellRanges[axis] || nonProportional);
        show(db, kCellItems[axis], shown);
        show(db, cellHints[axis], shown && cellRanges[axis]);
    }
    if (cell)
        forItem(db, CONFORM_BYRANGES_ITEM_Preview, [&](int i) {
            DialogItem* item = mdlDialog_itemGetByIndex(db, i);
            Sextent     extent = item->extent;
            // Only y of the preview's extent changes; x and the size stay as the resource or an
            // earlier pass left them.
            extent.y = Int16(is3D ? 99 : 94);
            mdlDialog_itemSetExtent(db, i, &extent, false);
        });
    enable(db, CONFORM_BYRANGES_ITEM_Preview, !c.biScaleLock);
    show(db, CONFORM_BYRANGES_ITEM_ShowActualSize, textLike || cell);
    show(db, CONFORM_BYRANGES_ITEM_ApplyDrawingScale, showApplyIcon);
    show(db, CONFORM_BYRANGES_ITEM_ScaleLock, textLike);
    show(db, CONFORM_BYRANGES_ITEM_Scale, scaleList);

    // The record now holds sizes at scale 1, so the hints have to be written at scale 1 too.
    conformByRanges_updateHintsByScale(feature.get(), 1.0);
    std::wstring level = wide(r.cLevelNameA, sizeof r.cLevelNameA);
    unsigned     levelId = 0;
    qxLevel_getIdFromName(&levelId, level.c_str(), model, true, true);
    conformByRangesHooks_rebuildV8SymbologyByLevel(model, levelId, r.cLevelNameA, feature.get());

    const double uors = uorsPerMaster();
    const bool   dimension = feature->iType == QXFEATURE_TYPE_Dimension;
    // When the text differs, takeRequired has already put in the required sizes. Otherwise the
    // element's size is replaced here by the exact required one, so a small deviation inside the
    // tolerance is not carried on.
    if (!textDiffers)
    {
        if (c.iTextHeight)
            r.dTextHeight = (dimension ? feature->required.dDimTextHeight : feature->required.dTextHeight) * uors;
        if (c.iTextWidth)
            r.dTextWidth = (dimension ? feature->required.dDimTextWidth : feature->required.dTextWidth) * uors;
    }
    if (!cellDiffers)
    {
        const Int32  checks[3] = {c.iCellXScale, c.iCellYScale, c.iCellZScale};
        const double required[3] = {feature->required.scale.x, feature->required.scale.y, feature->required.scale.z};
        // The first checked axis settles the current scale and ends the loop. A record scale of
        // 100 with a required 2 gives 50. When that axis requires 0 the scale is kept, as the
        // division is not possible, and the later axes are still not tried.
        for (int axis = 0; axis < 3; ++axis)
            if (checks[axis])
            {
                if (required[axis] != 0)
                    r.dCurrentScale = cellScale(axis) / required[axis];
                break;
            }
    }

    const double effective = toolsDrawingScale_getEffective();
    // The list of allowed scales was fetched above only for an unmatched element, so it is asked
    // for here otherwise.
    if (!multi)
        comSymb_getActiveScale(nullptr, &multi);
    // Without a list the drawing's effective scale is taken, and also when the list lacks the
    // current scale. A current scale that is listed but differs from the effective one is kept,
    // and actual sizes are switched on. With the list "1,50,100" and effective 100, a current 33
    // becomes 100, while 50 stays.
    if (!multi || !*multi)
        r.dCurrentScale = effective;
    else if (!listHolds(multi, r.dCurrentScale))
        r.dCurrentScale = effective;
    else if (!near(r.dCurrentScale, effective, 0.01))
        r.iShowActualSize = 1;
    synch(db);
}

namespace conformbyranges {

// Ties a combo box item to the kind of picker built in it, so one routine can build and take down
// all of them.
struct Picker
{
    Int32    id;
    unsigned kind;
};
// The order matters: the rebuild routines below use fixed positions, 0 for level, 1 for colour, 2
// for weight and 3 for style. Add new entries at the end.
constexpr Picker kPickers[] = {{CONFORM_BYRANGES_ITEM_Level, QXCOMBOBOX_LEVELNAMES},
                               {CONFORM_BYRANGES_ITEM_Colour, QXCOMBOBOX_COLOURS},
                               {CONFORM_BYRANGES_ITEM_Weight, QXCOMBOBOX_WEIGHTS},
                               {CONFORM_BYRANGES_ITEM_Style, QXCOMBOBOX_LINESTYLES},
                               {CONFORM_BYRANGES_ITEM_TextStyle, QXCOMBOBOX_TEXTSTYLES},
                               {CONFORM_BYRANGES_ITEM_Font, QXCOMBOBOX_FONTS},
                               {CONFORM_BYRANGES_ITEM_DimStyle, QXCOMBOBOX_DIMSTYLES}};

// Null means the item is not a symbology picker. The combo box hook depends on that to treat the
// scale list separately.
const Picker* pickerOf(Int32 id)
{
    for (const Picker& p : kPickers)
        if (p.id == id)
            return &p;
    return nullptr;
}

/* builds the picker for the level and keeps what the feature (may be null) allows */
int buildPicker(MSDialog* db, const Picker& picker, DgnModelRefP model, unsigned* levelId,
                const QXLIB_SYMBOLOGYDIALOG* feature)
{
    // Builds the full list first, as the filter works on a finished one. The status returned is
    // that of the build; the filter's outcome is not part of it.
    int status = fteHooks_buildV8SymbologyPickers(db, picker.id, nullptr, model, picker.kind, true, 1, levelId);
    if (feature)
        draftByRangesHooks_filterV8SymbologyPickers(db, picker.id, picker.kind, feature, record().cLevelNameA);
    return status;
}

bool mentionsByLevel(const char* range) { return qxStringMatch_findAStringI(range, "ByLevel") != nullptr; }

/* the level's id when the model holds the level */
bool levelIdOf(unsigned* id, const char* levelName, DgnModelRefP model)
{
    // The length includes the terminator, so the conversion sees a complete string.
    std::wstring name = wide(levelName, strlen(levelName) + 1);
    return !name.empty() && qxLevel_getIdFromName(id, name.c_str(), model, true, true) == QX_SUCCESS;
}

/* the by-level pickers (colour, style, weight) the feature draws from its level */
int rebuildByLevel(MSDialog* db, DgnModelRefP model, unsigned* levelId, const QXLIB_SYMBOLOGYDIALOG& feature)
{
    const QXLIB_ELEMENTSYMBOLOGY& q = feature.required;
    std::wstring style = wide(q.cLineStyleA, sizeof q.cLineStyleA);
    // The last picker rebuilt decides the status, so an earlier failure can be covered by a later
    // success. It stays 0 when nothing depends on the level.
    int status = 0;
    // A colour or weight of -1 stands for ByLevel. Such a picker depends on the level and must be
    // rebuilt when the level changes, as must one whose range mentions ByLevel.
    if (Int32(q.iColour) == -1 || mentionsByLevel(feature.cColourRangeA))
        status = buildPicker(db, kPickers[1], model, levelId, &feature);
    if (comSymb_isByLevel(style.c_str()) || mentionsByLevel(feature.cStyleRangeA))
        status = buildPicker(db, kPickers[3], model, levelId, &feature);
    if (Int32(q.iWeight) == -1 || mentionsByLevel(feature.cWeightRangeA))
        status = buildPicker(db, kPickers[2], model, levelId, &feature);
    return status;
}

/* a new scale in the scale list, or the drawing-scale icon switched */
void scaleChanged(MSDialog* db, const QXLIB_SYMBOLOGYDIALOG& feature, Int32 id)
{
    DICTIONARY_SETTINGS_BYRANGES& r = record();
    const Int32 apply = gSettings.dialog.conform.chooseCell.iApplyDrawingScale;
    if (isCellWithoutDrawingScale(feature))
        enable(db, CONFORM_BYRANGES_ITEM_ShowActualSize, false);
    // Switching the drawing scale off ends the actual-size display, and sOwnScale goes back to 1
    // with it, so the next change of scale does not start from an old factor.
    if (id == CONFORM_BYRANGES_ITEM_ApplyDrawingScale && !apply)
    {
        r.iShowActualSize = 0;
        sOwnScale = 1.0;
        show(db, CONFORM_BYRANGES_ITEM_Scale, false);
    }
    const double scale = r.dCurrentScale > 0 ? r.dCurrentScale : 1.0;
    if (r.iShowActualSize)
    {
        // The shown sizes already contain the previous scale, so only the ratio is applied: going
        // from 50 to 100 doubles them, and 125 becomes 250.
        scaleSizes(scale / (sOwnScale > 0 ? sOwnScale : 1.0));
        conformByRanges_updateHintsByScale(&feature, scale);
    }
    else
        conformByRanges_updateHintsByScale(&feature, 1.0);
    // Set after the sizes are rescaled, since the step above still needs the previous scale.
    sOwnScale = r.iShowActualSize ? scale : 1.0;
    // A size that was allowed at the old scale may not be at the new one, so the sizes are checked
    // again. Every refused value brings its own message and is replaced in the record.
    checkTextSize(feature, true);
    checkTextSize(feature, false);
    for (int axis = 0; axis < (mdlModelRef_is3D(mdlModelRef_getActive()) ? 3 : 2); ++axis)
        checkCellScale(feature, axis);
}

} // namespace conformbyranges

// Rebuilds the level picker and then those that depend on the level. levelName is not used: the
// filter reads the level name from the record, so that must be set before the call. Gives QX_ERROR
// without the open dialog or a feature.
int conformByRangesHooks_rebuildV8SymbologyByLevel(DgnModelRefP model, unsigned levelId, const char* levelName,
                                                  const QXLIB_SYMBOLOGYDIALOG* feature)
{
    using namespace conformbyranges;
    MSDialog* db = mdlDialog_find(CONFORM_DIALOGID_ByRanges, nullptr);
    if (!db || !feature)
        return QX_ERROR;
    (void)levelName;
    unsigned id = levelId;
    int      status = buildPicker(db, kPickers[0], model, &id, feature);
    // A failure in the pickers that depend on the level replaces the level picker's status;
    // otherwise the latter is returned.
    if (int byLevel = rebuildByLevel(db, model, &id, *feature))
        status = byLevel;
    return status;
}

// Handles the life of the pickers and the scale list, from creation to removal, and the choices
// made in them. The items are created before a feature need be known, so the result of the lookup
// is tested where it is used and does not end the hook.
void conformByRangesHooks_comboBox(DialogItemMessage* message)
{
    using namespace conformbyranges;
    message->msgUnderstood = true;
    MSDialog*    db = message->db;
    const Int32  id = message->dialogItemP ? message->dialogItemP->id : 0;
    RawItemHdr*  raw = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    DgnModelRefP model = mdlModelRef_getActive();
    DICTIONARY_SETTINGS_BYRANGES& r = record();
    auto feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    bool found = false;
    servedFeature(feature.get(), &found);
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (const Picker* picker = pickerOf(id))
        {
            unsigned level = 0;
            // The level picker is built without a level. The others get the record's level when
            // the model holds it, and null otherwise. Without a feature the lists stay unfiltered.
            const bool byLevel = picker->kind != QXCOMBOBOX_LEVELNAMES && levelIdOf(&level, r.cLevelNameA, model);
            buildPicker(db, *picker, model, byLevel ? &level : nullptr, found ? feature.get() : nullptr);
        }
        else if (id == CONFORM_BYRANGES_ITEM_Scale && raw)
        {
            // The list model made here is destroyed in the destroy message below, so both places
            // have to stay in step.
            mdlDialog_comboBoxSetListModelP(raw, conform_buildActiveScaleListModel());
            double scale = 1.0;
            comSymb_getActiveScale(&scale, nullptr);
            // Both start at the active scale, so the first change in the list is measured from
            // there.
            r.dCurrentScale = sOwnScale = scale;
        }
        break;
    case DITEM_MESSAGE_DESTROY:
        // The same routine that builds a picker takes it down when its build flag is false.
        if (pickerOf(id))
            fteHooks_buildV8SymbologyPickers(db, id, raw, model, pickerOf(id)->kind, false, 1, nullptr);
        else if (id == CONFORM_BYRANGES_ITEM_Scale && raw)
        {
            // The model is destroyed first and the combo box then cleared, so it does not keep a
            // pointer to freed memory.
            if (ListModel* list = mdlDialog_comboBoxGetListModelP(raw))
                mdlListModel_destroy(list, true);
            mdlDialog_comboBoxSetListModelP(raw, nullptr);
        }
        break;
    case DITEM_MESSAGE_INIT:
        // One item is enough to start the initialisation; the other combo boxes leave this message
        // to the default handling.
        if (id != CONFORM_BYRANGES_ITEM_Level)
            message->msgUnderstood = false;
        else
        {
            conformByRangesHooks_initializeFeature();
            // Initialisation may have changed the current scale, so sOwnScale is taken from it
            // afterwards.
            sOwnScale = r.dCurrentScale;
        }
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // Without a real change nothing is rebuilt or rescaled, and without a feature there is
        // nothing to filter or check by.
        if (!message->u.stateChanged.reallyChanged || !found)
            break;
        if (id == CONFORM_BYRANGES_ITEM_Level)
        {
            // The combo box changes the display name through its access string; the real level
            // name has to be derived from it before the level can be looked up.
            comSymb_setLevelNameFromDisplayName(raw, r.cLevelNameA, r.cDisplayLevelNameA);
            unsigned level = 0;
            // When the model does not hold the chosen level, the colour, style and weight pickers
            // keep their present lists.
            if (levelIdOf(&level, r.cLevelNameA, model))
                rebuildByLevel(db, model, &level, *feature);
        }
        else if (id == CONFORM_BYRANGES_ITEM_Scale || id == CONFORM_BYRANGES_ITEM_ApplyDrawingScale)
            scaleChanged(db, *feature, id);
        // The checks and the level change may have altered the record, so the dialog is refreshed
        // last.
        synch(db);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}
