/*
 * Sets the level, colour, weight, line style and hiding of several selected features in one pass
 * through a modal dialog. fteSet_multiSetSymbology marks the selected features, seeds the global
 * working copy symbologyDialog from one of them, and runs a compare walk that records which
 * attributes differ. The dialog edits the working copy and the drafting settings, and after OK an
 * apply walk writes only the attributes marked as changed. One byte array carries the shown rows,
 * the differences and the change marks through all of these steps, so it must be cleared before
 * comparing and left alone between the dialog and the apply walk.
 */
#include "fteSet.h"
#include "fteDialog.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "qxDialog.h"
#include <cstring>
#include <vector>
#include "comSymbMatchScore.h"
#include "dialog.h"
#include "dialogResources.h"
#include "featureDefaultName.h"
#include "featureForest.h"
#include "featureKeyinBuild.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "featureTables.h"
#include "fteDialogAccess.h"
#include "fteHooks.h"
#include "qxData.h"

MSDialog* fteSet_getDialog()
{
    return mdlDialog_find(FTESET_DIALOGID, nullptr);
}

bool fteSet_isDialog(MSDialog* dialog)
{
    // The null test comes first because the lookup also gives null while dialog 55 is closed, and
    // two nulls would otherwise compare equal.
    return dialog && dialog == fteSet_getDialog();
}

void fteSet_setItemHighlight(MSDialog* dialog, UInt32 itemType, Int32 itemId, bool on)
{
    DialogItem* item = dialog ? mdlDialog_itemGetByTypeAndId(dialog, itemType, itemId, 0) : nullptr;
    if (!item || !gSettings.colourPalette)
        return;
    mdlDialog_itemSetTextColor(dialog, item->itemIndex, mdlColorPal_getColorDescr(gSettings.colourPalette, on ? 4 : 0));
}

int fteSet_updateItems(MSDialog* dialog, QXLIB_SYMBOLOGYDIALOG* settings, FTE_MULTISET_FLAGS flags)
{
    if (!dialog || !settings || !flags)
        return QX_ERROR;
    // Ties each item to two flag indexes: one set when the selected features disagree on its
    // value, one set when the user has changed it.
    struct
    {
        UInt32 type;
        Int32  id;
        int    differs, changed;
    } const marks[] = {
        {RTYPE_ToggleButton, FTEDIALOG_ITEM_LevelCheck, 12, 24}, {RTYPE_ToggleButton, FTEDIALOG_ITEM_ColourCheck, 13, 25},
        {RTYPE_ToggleButton, FTEDIALOG_ITEM_WeightCheck, 14, 26}, {RTYPE_ToggleButton, FTEDIALOG_ITEM_StyleCheck, 15, 27},
        {RTYPE_ToggleButton, FTEDIALOG_ITEM_Hide, 16, 28},        {RTYPE_ToggleButton, FTEDIALOG_ITEM_Dropdown, 16, 30},
        {RTYPE_ComboBox, FTEDIALOG_ITEM_Level, 19, 31},           {RTYPE_ComboBox, FTEDIALOG_ITEM_Colour, 20, 32},
        {RTYPE_ComboBox, FTEDIALOG_ITEM_Style, 22, 34},           {RTYPE_ComboBox, FTEDIALOG_ITEM_Weight, 21, 33},
        {RTYPE_OptionButton, FTEDIALOG_ITEM_HideMode, 23, 35},
    };
    // The highlight warns of a mixed value until the user decides it. With flags[13] = 1 and
    // flags[25] = 0 the colour toggle is highlighted; once flags[25] is 1 every feature will get
    // the same colour check, so the next refresh puts the normal colour back.
    for (const auto& m : marks)
        fteSet_setItemHighlight(dialog, m.type, m.id, flags[m.differs] && !flags[m.changed]);

    const QXLIB_SYMBOLOGYCHECKS& c = settings->checks;
    // The three arrays share the order of flags 0 to 3 (level, colour, weight, style), so one row
    // number serves the flag, the toggle, the combo box and the check. Reordering one array alone
    // would show the wrong items.
    const Int32 toggles[] = {FTEDIALOG_ITEM_LevelCheck, FTEDIALOG_ITEM_ColourCheck, FTEDIALOG_ITEM_WeightCheck,
                             FTEDIALOG_ITEM_StyleCheck};
    const Int32 combos[] = {FTEDIALOG_ITEM_Level, FTEDIALOG_ITEM_Colour, FTEDIALOG_ITEM_Weight, FTEDIALOG_ITEM_Style};
    const bool  checks[] = {c.iLevel != 0, c.iColour != 0, c.iWeight != 0, c.iStyle != 0};
    for (int row = 0; row < 4; ++row)
    {
        qxDialog_itemVisible(dialog, toggles[row], RTYPE_ToggleButton, flags[row] != 0);
        // A picker needs both its row and its check: with the weight row shown but iWeight 0, the
        // toggle appears without its combo box.
        qxDialog_itemVisible(dialog, combos[row], RTYPE_ComboBox, flags[row] && checks[row]);
    }
    // The frame stays as long as either of the two items inside it is shown.
    qxDialog_itemVisible(dialog, FTEDIALOG_ITEM_DraftBox, RTYPE_GroupBox,
                         flags[FTESET_ROW_Hide] || flags[FTESET_ROW_HideMode]);
    qxDialog_itemVisible(dialog, FTEDIALOG_ITEM_Hide, RTYPE_ToggleButton, flags[FTESET_ROW_Hide] != 0);
    qxDialog_itemVisible(dialog, FTEDIALOG_ITEM_HideMode, RTYPE_OptionButton, flags[FTESET_ROW_HideMode] != 0);
    // The mode can be chosen only while hiding is on. It follows the drafting setting and not the
    // flags, so switching Hide must be followed by a refresh.
    qxDialog_itemEnable(dialog, FTEDIALOG_ITEM_HideMode, RTYPE_OptionButton, gSettings.dialog.fte.draft.iHide != 0);
    mdlDialog_itemsSynch(dialog);
    return QX_SUCCESS;
}

int fteSet_getSymbology(QXLIB_SYMBOLOGYDIALOG* settings, FTE_MULTISET_FLAGS flags)
{
    if (!settings || !flags)
        return QX_ERROR;
    // The dialog's hooks work on the flags held in the settings, so the caller's array is copied
    // there before the dialog opens and copied back only after OK. On cancel or a failed open the
    // caller's flags keep their values.
    UInt8* shared = gSettings.dialog.fte.multiSetFlags;
    std::memcpy(shared, flags, FTE_MULTISET_FLAG_COUNT);
    int action = 0;
    if (mdlDialog_openModal(&action, 0, FTESET_DIALOGID) != SUCCESS || action != ACTIONBUTTON_OK)
        return QX_ERROR;
    // The dialog edits the global working copy directly, so a caller that passed that very object
    // already has the result. This also means that cancelling does not undo edits made in the
    // global.
    if (settings != &symbologyDialog)
        *settings = symbologyDialog;
    std::memcpy(flags, shared, FTE_MULTISET_FLAG_COUNT);
    return QX_SUCCESS;
}

namespace {

/* what the compare and apply walks work against */
struct FteSetWalk
{
    // Both pointers are borrowed. The same record serves the walk before the dialog and the walk
    // after it, so the second one sees the edited values and the new change marks without being
    // refilled.
    const QXLIB_SYMBOLOGYDIALOG* working;
    UInt8*                       flags;
};

bool fteSetIsPlain(const QXLIB_SYMBOLOGYFEATURE* f)
{
    // Groups and Separators take no part in the symbology steps; only their hiding is compared and
    // set.
    return !feature_isGroup(f) && f->dialog.iType != QXFEATURE_TYPE_Separator;
}

std::wstring fteSetWide(const char* field, size_t bytes)
{
    // A field may fill all its bytes without a terminator, so the buffer has one element more for
    // the closing zero.
    std::vector<WChar> text(bytes + 1);
    qxData_wideFromCp1252Field(text.data(), text.size(), field, bytes);
    return text.data();
}

/* the feature flags a hidden mode stands for */
UInt32 fteSetHideModeFlag(int mode)
{
    // A mode outside the three gives 0, which equals the masked flags of a feature that has no
    // hidden bit set.
    return mode == FEATURETABLE_HIDE_ShortMenu ? QXFEATURE_FLAG_HiddenInShortMenu
           : mode == FEATURETABLE_HIDE_Draft   ? QXFEATURE_FLAG_HiddenInDraft
           : mode == FEATURETABLE_HIDE_DraftAndConform ? QXFEATURE_FLAG_HiddenInDraftAndConform
                                                       : 0;
}

} // namespace

int fteSetFunc_findFirstSettable(QXLIB_SYMBOLOGYFEATURE* feature, void*)
{
    // Answering 1 ends the walk at this feature, which the caller then uses to seed the working
    // copy.
    return feature && fteSetIsPlain(feature) ? 1 : 0;
}

int fteSetFunc_compareFeature(QXLIB_SYMBOLOGYFEATURE* feature, void* userData)
{
    // Flags are only ever raised here, never lowered, so after the walk a flag tells whether at
    // least one feature differs from the working copy. The caller clears them beforehand, and the
    // answer is 0 each time so that every selected feature is visited.
    auto* walk = static_cast<FteSetWalk*>(userData);
    if (!feature || !walk || !walk->working || !walk->flags)
        return 0;
    UInt8* flags = walk->flags;
    const DICTIONARY_SETTINGS_FTE_DRAFT& draft = gSettings.dialog.fte.draft;
    const bool hidden = (feature->iFlags & QXFEATURE_FLAG_Hidden) != 0;
    // Hiding is compared with the drafting settings and not with the working copy, and before the
    // plain test, so groups and Separators count too. With iHide 1, one visible feature is enough
    // to set flag 16.
    if (hidden != (draft.iHide != 0))
        flags[FTESET_DIFFERS_Hide] = 1;
    if ((feature->iFlags & QXFEATURE_FLAG_Hidden) != fteSetHideModeFlag(draft.iHiddenMode))
        flags[FTESET_DIFFERS_HideMode] = 1;
    if (!fteSetIsPlain(feature))
        return 0;

    const QXLIB_SYMBOLOGYCHECKS&  fc = feature->dialog.checks;
    const QXLIB_SYMBOLOGYCHECKS&  wc = walk->working->checks;
    const QXLIB_ELEMENTSYMBOLOGY& fr = feature->dialog.required;
    const QXLIB_ELEMENTSYMBOLOGY& wr = walk->working->required;
    // Checks are compared as on or off, so two different non-zero values count as equal.
    if ((fc.iLevel != 0) != (wc.iLevel != 0))
        flags[FTESET_DIFFERS_LevelCheck] = 1;
    if ((fc.iColour != 0) != (wc.iColour != 0))
        flags[FTESET_DIFFERS_LevelCheck + 1] = 1;
    if ((fc.iWeight != 0) != (wc.iWeight != 0))
        flags[FTESET_DIFFERS_LevelCheck + 2] = 1;
    if ((fc.iStyle != 0) != (wc.iStyle != 0))
        flags[FTESET_DIFFERS_LevelCheck + 3] = 1;
    // The size bounds the comparison because a name that fills the field has no terminator.
    if (std::strncmp(fr.cLevelNameA, wr.cLevelNameA, sizeof fr.cLevelNameA) != 0)
        flags[FTESET_DIFFERS_Level] = 1;
    if (fr.iColour != wr.iColour)
        flags[FTESET_DIFFERS_Level + 1] = 1;
    if (fr.iWeight != wr.iWeight)
        flags[FTESET_DIFFERS_Level + 2] = 1;
    // Styles go through the style matcher on wide copies instead of a byte comparison, so what
    // counts as the same style is decided there.
    if (!comSymbMatch_matchStyles(fteSetWide(fr.cLineStyleA, sizeof fr.cLineStyleA).c_str(),
                                  fteSetWide(wr.cLineStyleA, sizeof wr.cLineStyleA).c_str()))
        flags[FTESET_DIFFERS_Level + 3] = 1;
    return 0;
}

int fteSetFunc_applyToFeature(QXLIB_SYMBOLOGYFEATURE* feature, void* userData)
{
    auto* walk = static_cast<FteSetWalk*>(userData);
    if (!feature || !walk || !walk->working || !walk->flags)
        return 0;
    UInt8* flags = walk->flags;
    const DICTIONARY_SETTINGS_FTE_DRAFT& draft = gSettings.dialog.fte.draft;
    // Done before the plain test so that hiding also reaches groups and Separators, which the
    // symbology steps below leave out.
    if (flags[FTESET_CHANGED_Hide])
        featureTable_setHidden(feature, draft.iHide != 0, draft.iHiddenMode, false);
    if (!fteSetIsPlain(feature))
        return 0;

    QXLIB_SYMBOLOGYCHECKS&        fc = feature->dialog.checks;
    const QXLIB_SYMBOLOGYCHECKS&  wc = walk->working->checks;
    QXLIB_ELEMENTSYMBOLOGY&       fr = feature->dialog.required;
    const QXLIB_ELEMENTSYMBOLOGY& wr = walk->working->required;
    /* a switched check brings its value with it, for this feature and every later one */
    struct
    {
        Int32&       to;
        const Int32& from;
    } const checks[] = {{fc.iLevel, wc.iLevel}, {fc.iColour, wc.iColour}, {fc.iWeight, wc.iWeight},
                        {fc.iStyle, wc.iStyle}};
    // Example: with flags[25] set, i = 1 copies the colour check and sets flags[32], so the colour
    // below is copied as well, even if the user never touched its picker. This loop must therefore
    // run before the value tests.
    for (int i = 0; i < 4; ++i)
        if (flags[FTESET_CHANGED_LevelCheck + i])
        {
            checks[i].to = checks[i].from;
            flags[FTESET_CHANGED_Level + i] = 1;
        }
    if (flags[FTESET_CHANGED_Level])
        std::memcpy(fr.cLevelNameA, wr.cLevelNameA, sizeof fr.cLevelNameA);
    if (flags[FTESET_CHANGED_Level + 1])
    {
        // The colour number and its RGB bytes describe one colour and have to be copied together.
        fr.iColour = wr.iColour;
        std::memcpy(fr.rgbColour, wr.rgbColour, sizeof fr.rgbColour);
    }
    if (flags[FTESET_CHANGED_Level + 2])
        fr.iWeight = wr.iWeight;
    if (flags[FTESET_CHANGED_Level + 3])
        std::memcpy(fr.cLineStyleA, wr.cLineStyleA, sizeof fr.cLineStyleA);

    // The key-in is derived from the checks and values, so it is rebuilt only after all of them
    // are in place.
    featureKeyin_getKeyinFromDialog(&feature->dialog, feature->dialog.cKeyinA);
    // Only automatically named features get a new name; a name typed by the user stays. If no
    // default name can be made, the old one is kept.
    if (feature->iFlags & QXFEATURE_FLAG_AutoNamed)
    {
        wchar_t name[sizeof feature->dialog.cNameA];
        if (featureSym_getDefaultName(&feature->dialog, name, true, 254) == QX_SUCCESS)
            symbText_toField(feature->dialog.cNameA, sizeof feature->dialog.cNameA, name);
    }
    return 0;
}

int fteSet_multiSetSymbology(QXLIB_SYMBOLOGYFEATURE* forest, FTE_MULTISET_FLAGS switches)
{
    MSDialog*   editor = fteDialog_getDBP();
    RawItemHdr* listBox = editor ? fteDialog_getListBoxP() : nullptr;
    if (!forest || !switches || !listBox || featureListBox_getSelectedId(listBox, nullptr, nullptr, nullptr) < 0)
        return QX_ERROR;
    // Clears flags 6 to 35 and keeps the row switches 0 to 5. A change mark left from an earlier
    // run would otherwise be applied without the user having touched that item.
    for (int i = FTESET_ROW_HideMode + 1; i < FTE_MULTISET_FLAG_COUNT; ++i)
        switches[i] = 0;

    // Carries the rows selected in the list over to the features' selected flag. All the walks
    // below pick their features by that flag, so this has to come first.
    featureListBox_getSelections(forest, listBox, true, true);
    if (QXLIB_SYMBOLOGYFEATURE* first = featureTable_modifyFeaturesByFlag(forest, fteSetFunc_findFirstSettable,
                                                                          nullptr, false, QXFEATURE_FLAG_Selected))
    {
        DialogItem* level = mdlDialog_itemGetByTypeAndId(editor, RTYPE_ComboBox, FTEDIALOG_ITEM_Level, 0);
        char display[sizeof first->dialog.required.cLevelNameA] = {};
        comSymb_setDisplayNameFromLevelName(level ? level->rawItemP : nullptr, display,
                                            first->dialog.required.cLevelNameA);
        // The first plain feature supplies the values the dialog opens with and the others are
        // compared against. If the selection holds no such feature, the working copy keeps its
        // earlier contents.
        symbologyDialog = first->dialog;
    }
    FteSetWalk walk = {&symbologyDialog, switches};
    featureTable_modifyFeaturesByFlag(forest, fteSetFunc_compareFeature, &walk, false, QXFEATURE_FLAG_Selected);

    int status = fteSet_getSymbology(&symbologyDialog, switches);
    if (status == QX_SUCCESS)
    {
        // Reached only after OK, so cancelling leaves the features' attributes as they were.
        featureTable_modifyFeaturesByFlag(forest, fteSetFunc_applyToFeature, &walk, false, QXFEATURE_FLAG_Selected);
        FeatureTableModifiedArgs modified = {gSettings.tableList, true};
        // Marking the tables as modified needs the table list; without one the features are still
        // changed and the forest is still noted as changed.
        if (modified.list)
            featureTable_modifyFeaturesByFlag(forest, featureFunc_setModifiedTable, &modified, false,
                                              QXFEATURE_FLAG_Selected);
        feature_noteForestChanged();
    }

    // Runs after cancel too. The refresh comes before the selection is put back, and the list box
    // is fetched again instead of relying on the earlier pointer.
    dialog_refreshAllFeatureListBoxes();
    if (RawItemHdr* box = fteDialog_getListBoxP())
    {
        featureListBox_setSelections(forest, box, true);
        const int id = featureListBox_getSelectedId(box, nullptr, nullptr, nullptr);
        // The editor's items are updated only when a row is selected and its id still leads to a
        // feature in this forest.
        if (id >= 0 && feature_getById(forest, id))
            fteDialog_updateItems(fteDialog_getDBP(), true);
    }
    return status;
}

/* ---- dialog 55 ---- */

namespace {

#define FTESET_ITEM_HOOK 0xa02a   /* the editor's option item hook keeps the change marks */
#define FTESET_SYM       "symbologyDialog."
#define FTESET_DRAFT     "gSettings.dialog.fte.draft."
const MSWChar* const kFteSetRscHideModes[] = {L"In short menu", L"In all draft menus", L"In draft and conform", nullptr};
// Toggles and the option button are bound by access strings that name global variables, so
// renaming one of those variables means changing the string too. The combo boxes have no access
// string and depend on their hook for their values. The item ids are the ones fteSet_updateItems
// looks up.
const DialogItemRsc kFteSetDialogItems[] = {
    {RTYPE_ToggleButton, FTEDIALOG_ITEM_LevelCheck, {6, 6, 50, 12}, L"Level", FTESET_SYM "checks.iLevel",
     FTESET_ITEM_HOOK, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, FTEDIALOG_ITEM_Level, {60, 6, 200, 12}, nullptr, nullptr, FTEHOOKS_HOOK_ComboBox, 0, 0, nullptr,
     0},
    {RTYPE_ToggleButton, FTEDIALOG_ITEM_ColourCheck, {6, 22, 50, 12}, L"Colour", FTESET_SYM "checks.iColour",
     FTESET_ITEM_HOOK, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, FTEDIALOG_ITEM_Colour, {60, 22, 200, 12}, nullptr, nullptr, FTEHOOKS_HOOK_ComboBox, 0, 0,
     nullptr, 0},
    {RTYPE_ToggleButton, FTEDIALOG_ITEM_WeightCheck, {6, 38, 50, 12}, L"Weight", FTESET_SYM "checks.iWeight",
     FTESET_ITEM_HOOK, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, FTEDIALOG_ITEM_Weight, {60, 38, 200, 12}, nullptr, nullptr, FTEHOOKS_HOOK_ComboBox, 0, 0,
     nullptr, 0},
    {RTYPE_ToggleButton, FTEDIALOG_ITEM_StyleCheck, {6, 54, 50, 12}, L"Style", FTESET_SYM "checks.iStyle",
     FTESET_ITEM_HOOK, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, FTEDIALOG_ITEM_Style, {60, 54, 200, 12}, nullptr, nullptr, FTEHOOKS_HOOK_ComboBox, 0, 0, nullptr,
     0},
    {RTYPE_GroupBox, FTEDIALOG_ITEM_DraftBox, {6, 72, 254, 30}, L"Drafting", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, FTEDIALOG_ITEM_Hide, {12, 84, 50, 12}, L"Hide", FTESET_DRAFT "iHide", FTESET_ITEM_HOOK, 0, 0,
     nullptr, 0},
    {RTYPE_OptionButton, FTEDIALOG_ITEM_HideMode, {66, 84, 150, 12}, nullptr, FTESET_DRAFT "iHiddenMode",
     FTESET_ITEM_HOOK, 0, 0, kFteSetRscHideModes, 0},
    {RTYPE_PushButton, ITEMID_OK, {60, 110, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, ITEMID_Cancel, {146, 110, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
};
#undef FTESET_DRAFT
#undef FTESET_SYM
#undef FTESET_ITEM_HOOK
// The item count comes from the array size, so an item added above is picked up without further
// change.
const DialogBoxRsc kFteSetDialogRsc = {FTESET_DIALOGID, L"Set Symbology", FTEHOOKS_HOOK_SetDialog, 0, {0, 0, 266, 130},
                                    kFteSetDialogItems, int(sizeof kFteSetDialogItems / sizeof kFteSetDialogItems[0])};

} // namespace

const MdlResourceEntry fteSet_resources[] = {
    {RTYPE_DialogBox, FTESET_DIALOGID, &kFteSetDialogRsc, sizeof(DialogBoxRsc)},
};
const int fteSet_resourceCount = int(sizeof fteSet_resources / sizeof fteSet_resources[0]);
