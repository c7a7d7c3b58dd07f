/* The option item hook of the feature table editor, its option dialogs, the change-criteria
   prompt and the multi-set dialog, with the lock icons that the by-ranges dialogs and the
   cell presets share: keeps the working copy consistent while the user edits it, then
   commits it or refreshes the dialog that shows it. */
#include "fteHooks.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "comSymbMatchScore.h"
#include "conformByRanges.h"
#include "conformChangeCriteria.h"
#include "dialog.h"
#include "dialogListBox.h"
#include "featureElmTypes.h"
#include "draftByRanges.h"
#include "featureCreate.h"
#include "featureForest.h"
#include "featureKeyinBuild.h"
#include "featureKeyinParse.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureSymbText.h"
#include "featureTables.h"
#include "featureTypes.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "fteOptsHook.h"
#include "fteSet.h"
#include "fteTagValues.h"
#include "mainSettings.h"
#include "mdlColor.h"
#include "mdlDialog.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"
#include "qxDialogWindows.h"
#include "qxLevel.h"
#include "qxMisc.h"
#include "qxParams.h"
#include "qxStringFixed.h"
#include "qxTChar.h"
#include "qxTextFont.h"
#include "toolsServices.h"

namespace {

/* the lock icons */
constexpr Int32 kLockText = 40660, kLockCell = 40661, kLockPresets = 40667, kLockSpacing = 40675,
                kLockAngle = 40676;
/* dialogs the hook tells apart */
constexpr Int32 kDlgText = FTEDIALOG_OPTS_Text, kDlgNote = FTEDIALOG_OPTS_Note,
                kDlgDim = FTEDIALOG_OPTS_Dimension,
                kDlgCriteria = CHANGECRITERIA_DIALOGID, kDlgConformRanges = CONFORM_DIALOGID_ByRanges,
                kDlgDraftRanges = DRAFT_DIALOGID_ByRanges, kDlgPresets = 49;

/* run state, never saved: the hatch spacing and angle locks */
UInt8 s_hatchSpacingLock = 0, s_hatchAngleLock = 0;

// Both accessors return references into the one global working copy, symbologyDialog. A write
// through either is seen at once by everything that later draws, commits or refreshes from it, so
// code that needs the old value must copy it first.
QXLIB_SYMBOLOGYDIALOG&  itemsWorking() { return symbologyDialog; }
QXLIB_ELEMENTSYMBOLOGY& itemsRequired() { return symbologyDialog.required; }

// The bound is absolute, not relative to the size of the numbers: 2.5 and 2.5004 count as equal,
// and so do 0 and 0.0005.
bool itemsNear(double a, double b) { return std::fabs(a - b) < 0.001; }

double itemsUors()
{
    // The result is positive in each case. With no active model, or one that reports zero or less,
    // the factor is 1, so callers divide by it without a test of their own.
    DgnModelRefP model = mdlModelRef_getActive();
    const double uors = model ? mdlModelRef_getUorPerMaster(model) : 1.0;
    return uors > 0 ? uors : 1.0;
}

// Takes type before id like the other helpers here, while the library call wants the id first. The
// lock toggles use it to decide which of two linked fields keeps its value.
bool itemsFocused(MSDialog* db, UInt32 type, Int32 id) { return qxDialog_itemHasFocus(db, id, type); }

/* the feature selected in the editor, or null */
QXLIB_SYMBOLOGYFEATURE* itemsSelectedFeature()
{
    // A missing list box, a negative id and an unloaded forest all end in the same null, so
    // callers have one case to test.
    RawItemHdr* listBox = fteDialog_getListBoxP();
    const int   id = listBox ? featureListBox_getSelectedId(listBox, nullptr, nullptr, nullptr) : -1;
    return id >= 0 && gSettings.featureForest ? feature_getById(gSettings.featureForest, id) : nullptr;
}

/* the proportional switch of the feature a by-ranges dialog serves; false with none */
bool itemsByRangesProportional(Int32 dialogId)
{
    // The draft dialog names its feature by id in the forest. Any other dialog id falls through to
    // the conform lookup below, so kDlgDraftRanges is the one value that selects the draft
    // feature.
    if (dialogId == kDlgDraftRanges)
    {
        QXLIB_SYMBOLOGYFEATURE* f =
            gSettings.featureForest ? feature_getById(gSettings.featureForest, gSettings.dialog.draft.iActiveFeatureID)
                                    : nullptr;
        return f && f->dialog.checks.biScaleLock;
    }
    // The record is static, one buffer shared by all calls, and is cleared before each lookup so
    // that nothing of an earlier feature is read. The switch is looked at only after the lookup
    // has succeeded.
    static QXLIB_SYMBOLOGYDIALOG active;
    std::memset(&active, 0, sizeof active);
    return conformByRangesHooks_getActiveFeature(&active) == QX_SUCCESS && active.checks.biScaleLock;
}

bool itemsPresetsAllowed()
{
    // One permitted axis is enough here. itemsTogglePresetsLock tests each axis again before
    // writing, so an axis that is not allowed keeps its own scale.
    const DICTIONARY_SETTINGS_CHOOSECELL_PRESETS& p = gSettings.dialog.conform.chooseCell.presets;
    return p.iAllowXScale || p.iAllowYScale || p.iAllowZScale;
}

// An item that the dialog does not have is skipped silently. That lets the state-change code ask
// for a lock to be redrawn without knowing whether the current dialog shows it.
void itemsRedraw(MSDialog* db, UInt32 type, Int32 id)
{
    if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0))
        mdlDialog_itemDrawEx(db, item->itemIndex, 0);
}
void itemsRedrawLock(MSDialog* db, Int32 id) { itemsRedraw(db, RTYPE_Generic, id); }

// Where itemsRedraw repaints, this makes the item take its value again from the variable behind
// it, which is needed once code rather than the user has changed that variable.
void itemsSynchItem(MSDialog* db, UInt32 type, Int32 id)
{
    if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0))
        mdlDialog_itemSynch(db, item->itemIndex);
}

/* the text an item shows */
std::wstring itemsText(MSDialog* db, UInt32 type, Int32 id)
{
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
    if (!item)
        return std::wstring();
    // Sized for the longest text read here, the hexadecimal view of a full user data record: two
    // digits a byte and the terminator.
    std::wstring text(QXSYMB_USERDATA_MAX * 2 + 1, L'\0');
    int          format = 0;
    MSValueDescr value{};
    if (mdlDialog_itemGetValue(&format, &value, text.data(), db, item->itemIndex, int(text.size()) - 1) != SUCCESS)
        return std::wstring();
    // Built from c_str() so that the result ends at the first null. Returning the buffer itself
    // would keep its padding, and itemsUserDataFromView would then see each unedited text as
    // different.
    return text.c_str();
}

/* the whole-number value an item shows (a spin box, an option button) */
int itemsValue(MSDialog* db, UInt32 type, Int32 id, int otherwise)
{
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
    if (!item)
        return otherwise;
    int          format = 0;
    MSValueDescr value{};
    wchar_t      text[64] = L"";
    if (mdlDialog_itemGetValue(&format, &value, text, db, item->itemIndex, 63) != SUCCESS)
        return otherwise;
    if (format == FMT_LONG)
        return int(value.value.lVal);
    // An item without a long value is read from its text: 12.7 gives 12, the fraction being
    // dropped, and a text with no leading number gives the caller's fallback.
    wchar_t* end = nullptr;
    const double number = std::wcstod(text, &end);
    return end != text ? int(number) : otherwise;
}

/* ---- lock icons ---- */

bool itemsIsLock(Int32 id)
{
    // This test decides which items get lock creation, drawing and clicks in fteHooks_items. A new
    // lock id has to be added here and to the switches in itemsCreateLock, itemsLockState and
    // itemsToggleLock.
    return id == kLockText || id == kLockCell || id == kLockPresets || id == kLockSpacing || id == kLockAngle;
}

void itemsCreateLock(DialogItemMessage* m, Int32 id)
{
    m->dialogItemP->attributes &= ~UInt32(0x1);
    switch (id)
    {
    case kLockPresets:
        // With no axis allowed the lock would have nothing to tie together, so the icon is
        // disabled and the lock dropped. Otherwise a proportional feature forces the lock on, and
        // any other feature leaves it as it was last set.
        if (!itemsPresetsAllowed())
        {
            mdlDialog_itemSetEnabledState(m->db, m->itemIndex, false, false);
            gSettings.dialog.feature.iCellScaleLock = 0;
        }
        else if (itemsByRangesProportional(kDlgConformRanges))
            gSettings.dialog.feature.iCellScaleLock = 1;
        break;
    case kLockText:
        // A proportional feature forces the lock of its own by-ranges dialog on. In any other
        // dialog the text lock keeps its stored state.
        if (m->dialogId == kDlgConformRanges && itemsByRangesProportional(kDlgConformRanges))
            gSettings.dialog.conform.byRanges.iScaleLock = 1;
        else if (m->dialogId == kDlgDraftRanges && itemsByRangesProportional(kDlgDraftRanges))
            gSettings.dialog.draft.byRanges.iScaleLock = 1;
        break;
    case kLockSpacing:
        // The lock is not stored, so its first state is read off the values: spacings 2.5 and 2.5
        // start locked, 2.5 and 3 start unlocked.
        s_hatchSpacingLock = itemsNear(itemsRequired().dHatchSpacing, itemsRequired().dHatchSpacing2);
        break;
    // The remainder is the distance to the nearest multiple of 360, so a perpendicular pair gives
    // 0 even across the zero direction: 30 - 300 - 90 = -360 leaves 0 and locks, while angles 0
    // and 270 leave 180 and do not.
    case kLockAngle:
        /* angles compare round the circle: 30 is 300 + 90 */
        s_hatchAngleLock =
            std::fabs(std::remainder(itemsRequired().dHatchAngle2 - itemsRequired().dHatchAngle - 90.0, 360.0)) < 0.001;
        break;
    default:
        break;
    }
}

// Everything the drawing of one lock icon depends on: whether it is closed, whether there are
// values for it to tie together, whether the feature is proportional, and whether it is one of the
// locks drawn with a bracket.
struct LockState
{
    bool locked, applies, proportional, bracket;
};

// Works the state out afresh at each draw and changes nothing, so an icon cannot show a stale
// state. The bracket is set for the text, cell and presets locks but not for the two hatch locks.
// An unknown id gives an open lock that does not apply.
LockState itemsLockState(Int32 dialogId, Int32 id)
{
    const QXLIB_SYMBOLOGYCHECKS& c = itemsWorking().checks;
    LockState s{false, false, c.biScaleLock != 0, id == kLockText || id == kLockCell || id == kLockPresets};
    switch (id)
    {
    case kLockText:
        s.locked = gSettings.dialog.feature.iTextSizeLock != 0;
        if (dialogId == kDlgConformRanges || dialogId == kDlgDraftRanges)
        {
            // The two by-ranges dialogs have a lock and a proportional switch of their own, so
            // both values taken above from the shared settings and the working copy are replaced,
            // and the lock applies whatever size switches are on.
            s.applies = true;
            s.locked = (dialogId == kDlgConformRanges ? gSettings.dialog.conform.byRanges.iScaleLock
                                                      : gSettings.dialog.draft.byRanges.iScaleLock) != 0;
            s.proportional = itemsByRangesProportional(dialogId);
        }
        else if (dialogId == kDlgDim || (dialogId == kDlgCriteria && itemsWorking().iType == QXFEATURE_TYPE_Dimension))
            s.applies = c.iDimTextWidth && c.iDimTextHeight;
        else if (dialogId == kDlgText || dialogId == kDlgNote || dialogId == kDlgCriteria)
            s.applies = c.iTextWidth && c.iTextHeight;
        break;
    case kLockCell:
        s.locked = gSettings.dialog.feature.iCellScaleLock != 0;
        // Each comparison counts as 0 or 1, and a lock needs at least two scales to tie: X and Z
        // on give 1 + 0 + 1 = 2 and it applies, Y alone gives 1 and it does not.
        s.applies = (c.iCellXScale != 0) + (c.iCellYScale != 0) + (c.iCellZScale != 0) >= 2;
        break;
    case kLockPresets:
        // The presets lock and the cell lock share iCellScaleLock, so toggling one is also seen by
        // the other.
        s.locked = gSettings.dialog.feature.iCellScaleLock != 0;
        s.applies = dialogId == kDlgPresets;
        s.proportional = itemsByRangesProportional(kDlgConformRanges);
        break;
    case kLockSpacing:
        s.locked = s_hatchSpacingLock != 0;
        s.applies = c.biHatchSpacing && c.biHatchAngle;
        break;
    case kLockAngle:
        s.locked = s_hatchAngleLock != 0;
        s.applies = c.biHatchSpacing && c.biHatchAngle;
        break;
    default:
        break;
    }
    return s;
}

void itemsDrawLock(DialogItemMessage* m, Int32 id)
{
    // Without a palette there is no colour description to draw with, so the icon stays undrawn
    // until a later draw message finds one.
    if (!gSettings.colourPalette)
        return;
    const LockState s = itemsLockState(m->dialogId, id);
    qxDialog_drawLock(m->db, mdlColorPal_getColorDescr(gSettings.colourPalette, 0),
                      static_cast<const IconRsc*>(gSettings.dialog.feature.pUnlockedIcon),
                      static_cast<const IconRsc*>(gSettings.dialog.feature.pLockedIcon), m->dialogItemP, s.locked,
                      s.applies, s.proportional, s.bracket);
}

// Decides how a change is kept. In a multi-set dialog it stays in the working copy and is noted
// through itemsMark; elsewhere it may be committed to the feature forest.
bool itemsMultiSet(MSDialog* db) { return fteSet_isDialog(db); }

/* a lock's change is committed outside the multi-set dialogs and dialog 96 */
void itemsCommitLock(MSDialog* db, Int32 dialogId)
{
    if (!itemsMultiSet(db) && dialogId != kDlgCriteria)
        featureTable_commitChange(gSettings.featureForest);
}

// Three groups of dialogs share this icon and are tried in order: text sizes, dimension text
// sizes, by-ranges sizes. Dialog 96 is in the first two, so there the size switches decide, and
// the text pair wins when both pairs are on. A proportional feature refuses the click in each
// group.
void itemsToggleTextLock(MSDialog* db, Int32 dialogId)
{
    const QXLIB_SYMBOLOGYCHECKS& c = itemsWorking().checks;
    Int32& lock = gSettings.dialog.feature.iTextSizeLock;
    QXLIB_ELEMENTSYMBOLOGY& r = itemsRequired();
    if ((dialogId == kDlgText || dialogId == kDlgNote || dialogId == kDlgCriteria) && c.iTextWidth && c.iTextHeight &&
        !c.biScaleLock)
    {
        lock = !lock;
        // The field being typed in keeps its value. With width 3 and height 5, locking gives 3 by
        // 3 when the width has the focus and 5 by 5 otherwise. Opening the lock leaves both sizes
        // alone.
        if (lock && itemsFocused(db, RTYPE_Text, 36261))
            r.dTextHeight = r.dTextWidth;
        else if (lock)
            r.dTextWidth = r.dTextHeight;
        itemsCommitLock(db, dialogId);
    }
    else if ((dialogId == kDlgDim || dialogId == kDlgCriteria) && c.iDimTextWidth && c.iDimTextHeight &&
             !c.biScaleLock)
    {
        lock = !lock;
        // The same rule for the dimension sizes: the height wins unless the width field has the
        // focus.
        if (lock && itemsFocused(db, RTYPE_Text, 36297))
            r.dDimTextHeight = r.dDimTextWidth;
        else if (lock)
            r.dDimTextWidth = r.dDimTextHeight;
        itemsCommitLock(db, dialogId);
    }
    else if (dialogId == kDlgConformRanges || dialogId == kDlgDraftRanges)
    {
        // itemsCreateLock has forced this lock on for a proportional feature, so a click must not
        // open it.
        if (itemsByRangesProportional(dialogId))
            return;
        const bool conform = dialogId == kDlgConformRanges;
        // The references pick the settings of one of the two dialogs, so the steps below are
        // written once. They change those dialog settings and not the working copy, which is why
        // no commit follows.
        Int32&     rangeLock = conform ? gSettings.dialog.conform.byRanges.iScaleLock
                                       : gSettings.dialog.draft.byRanges.iScaleLock;
        double&    width = conform ? gSettings.dialog.conform.byRanges.dTextWidth
                                   : gSettings.dialog.draft.byRanges.dTextWidth;
        double&    height = conform ? gSettings.dialog.conform.byRanges.dTextHeight
                                    : gSettings.dialog.draft.byRanges.dTextHeight;
        rangeLock = !rangeLock;
        if (!rangeLock)
            return;
        const Int32 widthItem = conform ? 36633 : 36613;
        if (itemsFocused(db, RTYPE_Text, widthItem))
            height = width;
        else
            width = height;
        mdlDialog_itemsSynch(db);
    }
}

void itemsToggleCellLock(MSDialog* db, Int32 dialogId)
{
    // A proportional feature keeps its scales tied, so the click is ignored before the lock is
    // touched.
    if (itemsWorking().checks.biScaleLock)
        return;
    Int32& lock = gSettings.dialog.feature.iCellScaleLock;
    lock = !lock;
    if (!lock)
        return;
    DPoint3d& s = itemsRequired().scale;
    // The focused Y or Z field supplies the common scale, and X does in any other case: 1, 2, 3
    // with the focus on Y becomes 2, 2, 2. All three axes are written, including one whose switch
    // is off.
    const double v = itemsFocused(db, RTYPE_Text, 36268) ? s.y : itemsFocused(db, RTYPE_Text, 36269) ? s.z : s.x;
    s.x = s.y = s.z = v;
    itemsCommitLock(db, dialogId);
}

void itemsTogglePresetsLock(MSDialog* db)
{
    if (itemsWorking().checks.biScaleLock || !itemsPresetsAllowed())
        return;
    Int32& lock = gSettings.dialog.feature.iCellScaleLock;
    lock = !lock;
    if (!lock)
        return;
    DICTIONARY_SETTINGS_CHOOSECELL&         cell = gSettings.dialog.conform.chooseCell;
    DICTIONARY_SETTINGS_CHOOSECELL_PRESETS& p = cell.presets;
    // The source is chosen as in itemsToggleCellLock, but each axis is then written only if the
    // presets allow it: 1, 2, 3 with the focus on Y and Z not allowed becomes 2, 2, 3.
    const double v = itemsFocused(db, RTYPE_Text, 36603)   ? cell.scaleS.y
                     : itemsFocused(db, RTYPE_Text, 36604) ? cell.scaleS.z
                                                           : cell.scaleS.x;
    if (p.iAllowXScale)
        cell.scaleS.x = v;
    if (p.iAllowYScale)
        cell.scaleS.y = v;
    if (p.iAllowZScale)
        cell.scaleS.z = v;
    for (Int32 id : {36600, 36603, 36604})
        itemsSynchItem(db, RTYPE_Text, id);
}

// Brings an angle into the range from 0 to 360. fmod keeps the sign of its input, so a negative
// result is moved up by a full turn: -90 becomes 270, 450 becomes 90 and 360 becomes 0.
double itemsNormalAngle(double degrees)
{
    double a = std::fmod(degrees, 360.0);
    return a < 0 ? a + 360.0 : a;
}

// Each branch decides for itself whether the click is accepted. The synchronising and redrawing
// after the switch run either way, so fields and icon match the stored values even after a refused
// click.
void itemsToggleLock(DialogItemMessage* m, Int32 id)
{
    MSDialog* db = m->db;
    QXLIB_ELEMENTSYMBOLOGY& r = itemsRequired();
    switch (id)
    {
    case kLockText:
        itemsToggleTextLock(db, m->dialogId);
        break;
    case kLockCell:
        itemsToggleCellLock(db, m->dialogId);
        break;
    case kLockPresets:
        itemsTogglePresetsLock(db);
        break;
    case kLockSpacing:
        s_hatchSpacingLock = !s_hatchSpacingLock;
        if (s_hatchSpacingLock)
        {
            // The second spacing wins only while its own field has the focus. Spacings 4 and 6
            // become 4 and 4 when the lock is closed from elsewhere, and 6 and 6 from the second
            // field.
            if (itemsFocused(db, RTYPE_Text, 36711))
                r.dHatchSpacing = r.dHatchSpacing2;
            else
                r.dHatchSpacing2 = r.dHatchSpacing;
            itemsCommitLock(db, m->dialogId);
        }
        break;
    case kLockAngle:
        s_hatchAngleLock = !s_hatchAngleLock;
        if (s_hatchAngleLock)
        {
            // The rule is second = first + 90, solved for whichever angle is not being edited. A
            // focused second angle of 30 gives 30 - 90 = -60, normalised to 300; from the other
            // side a first angle of 300 gives 390, normalised to 30.
            if (itemsFocused(db, RTYPE_Text, 36713))
                r.dHatchAngle = itemsNormalAngle(r.dHatchAngle2 - 90.0);
            else
                r.dHatchAngle2 = itemsNormalAngle(r.dHatchAngle + 90.0);
            itemsCommitLock(db, m->dialogId);
        }
        break;
    default:
        break;
    }
    // A lock may have changed the partner of the field in use, so the items take their values
    // again before the icon is drawn with its new state.
    mdlDialog_itemsSynch(db);
    itemsRedrawLock(db, id);
}

/* ---- state changes ---- */

void itemsMark(MSDialog* db, int flag)
{
    // itemsRefresh hands these flags to fteSet_updateItems. Outside a multi-set dialog nothing is
    // recorded, so a caller need not test for one first.
    if (itemsMultiSet(db))
        gSettings.dialog.fte.multiSetFlags[flag] = 1;
}

void itemsActiveFont(char* field, size_t bytes)
{
    UInt32 font = 0;
    // The parameter query returns 0 on success. On any other result the field is left as the
    // caller found it, which is empty, since callers ask only for an empty font name.
    if (qxParams_getActiveUInteger(&font, ACTIVEPARAM_FONT) != 0)
        return;
    wchar_t name[256] = L"";
    qxText_getFontNameFromNum(name, int(font), mdlModelRef_getActive());
    qxData_wideToCp1252Field(field, bytes, name);
}

/* a size switch turned on with the value 0 takes the host's active value in master units */
void itemsActiveLength(double* value, int param)
{
    double length = 0;
    // Only an exact 0 counts as not set, so a size already entered is kept. An active length of
    // 2500 at 1000 UORs per master unit is stored as 2.5.
    if (*value == 0 && qxParams_getActiveDouble(&length, param) == 0)
        *value = length / itemsUors();
}

/* the text sizes edited in UORs */
void itemsSizeInUors(Int32 id)
{
    // The edited fields hold UORs and the record holds master units: 3000 at 1000 UORs per unit is
    // stored as 3. With the lock on, the partner size takes the converted value.
    const double uors = itemsUors();
    QXLIB_ELEMENTSYMBOLOGY& r = itemsRequired();
    const bool lock = gSettings.dialog.feature.iTextSizeLock != 0;
    switch (id)
    {
    case 36205:
        r.dTextHeight = gSettings.dialog.fte.text.dHeightUORs / uors;
        if (lock)
            r.dTextWidth = r.dTextHeight;
        break;
    case 36261:
        r.dTextWidth = gSettings.dialog.fte.text.dWidthUORs / uors;
        if (lock)
            r.dTextHeight = r.dTextWidth;
        break;
    case 36296:
        r.dDimTextHeight = gSettings.dialog.fte.dim.text.dHeightUORs / uors;
        if (lock)
            r.dDimTextWidth = r.dDimTextHeight;
        break;
    case 36297:
        r.dDimTextWidth = gSettings.dialog.fte.dim.text.dWidthUORs / uors;
        if (lock)
            r.dDimTextHeight = r.dDimTextWidth;
        break;
    default:
        return;
    }
    // With the lock on, a second size has changed in the record, so its UOR field would be out of
    // date. All four fields are worked out again from the record, whichever one was edited. With
    // the lock off only the edited field moved, and it already holds its value.
    if (lock)
    {
        gSettings.dialog.fte.text.dWidthUORs = r.dTextWidth * uors;
        gSettings.dialog.fte.text.dHeightUORs = r.dTextHeight * uors;
        gSettings.dialog.fte.dim.text.dWidthUORs = r.dDimTextWidth * uors;
        gSettings.dialog.fte.dim.text.dHeightUORs = r.dDimTextHeight * uors;
    }
}

/* A range list re-formatted; the current value is added with a message when the list
   leaves it out. */
void itemsCompleteRange(char* range, size_t size, double current, bool distance, const wchar_t* format)
{
    /* a normal form with no room stays as typed: nothing of it is dropped */
    qxStringFixed_listFormatDoubleRangeA(range, false, size);
    // An empty range gets no addition and no message.
    if (!range[0])
        return;
    // The matcher takes wide text while the field is in code page 1252. One byte there is one
    // character, so a buffer of as many characters as the field has bytes is large enough.
    std::wstring wide(size, L'\0');
    qxData_wideFromCp1252Field(wide.data(), wide.size(), range, size);
    DgnModelRefP model = mdlModelRef_getActive();
    // Sizes are kept in master units but compared in UORs, with the global tolerance; scales are
    // compared as they stand with a tolerance of 0. A height of 2.5 at 1000 UORs per unit is
    // looked up as 2500.
    const double value = distance ? current * itemsUors() : current;
    if (comSymb_matchOneDoubleInRange(value, wide.c_str(), distance ? comSymb_getGlobalErrorUors() : 0.0,
                                      tools_getErrorScale(model), model, nullptr, distance))
        return;
    // What is added is the value in master units, not the UOR figure used for the comparison. A
    // size of 2.5 is written as 2.5 and a scale of 2.5 as 2.500000.
    char added[64];
    std::snprintf(added, sizeof added, distance ? "%g" : "%lf", current);
    const std::string joined = std::string(range) + "," + added;
    // One byte is needed for the terminator, hence >= and not >: a field of 10 bytes takes at most
    // 9 characters. When the joined text does not fit, the range stays as entered instead of being
    // cut in the middle of a number.
    if (joined.size() >= size)
    {
        /* say so rather than promise an addition that cannot be made */
        qxDialog_openMessageBoxV(-97, MSGBOX_ICON_INFORMATION,
                                 L"The current value (%.3lf) is not contained in the range you have entered, and the "
                                 L"range has no room to add it. Shorten the range to include it.",
                                 current);
        return;
    }
    // The caller's format must hold exactly one conversion for a double, as the three messages
    // below do.
    qxDialog_openMessageBoxV(-97, MSGBOX_ICON_INFORMATION, format, current);
    std::memcpy(range, joined.c_str(), joined.size() + 1);
}

constexpr const wchar_t* kTextSizeAdded = L"The current text size (%.3lf) is not contained in the text size range you "
                                          L"have entered. It will now be automatically added.";
constexpr const wchar_t* kDimTextSizeAdded = L"The current dimension text size (%.3lf) is not contained in the text "
                                             L"size range you have entered. It will now be automatically added.";
constexpr const wchar_t* kCellScaleAdded = L"The current cell scale (%.3lf) is not contained in the scale range you "
                                           L"have entered. It will now be automatically added.";

void itemsTextRange(Int32 dialogId, Int32 id)
{
    QXLIB_ELEMENTSYMBOLOGY& r = itemsRequired();
    // Item 36308 edits the width range and 36309 the height range. The same two range fields serve
    // text and dimension sizes; what differs is the current size they are checked against and the
    // message shown.
    const bool width = id == 36308;
    const bool dim = dialogId == kDlgDim || (!width && dialogId == kDlgNote);
    char* range = width ? itemsWorking().cTextWidthRangeA : itemsWorking().cTextHeightRangeA;
    const size_t size = width ? sizeof itemsWorking().cTextWidthRangeA : sizeof itemsWorking().cTextHeightRangeA;
    const double current = dim ? (width ? r.dDimTextWidth : r.dDimTextHeight) : (width ? r.dTextWidth : r.dTextHeight);
    itemsCompleteRange(range, size, current, true, dim ? kDimTextSizeAdded : kTextSizeAdded);
}

void itemsScaleRange(Int32 id)
{
    // The three items have consecutive ids, so the subtraction gives the axis: 36610 gives 1,
    // which is Y. Any other id would index outside the arrays, so only 36609 to 36611 may be
    // passed.
    const int axis = id - 36609;
    QXLIB_SYMBOLOGYDIALOG& d = itemsWorking();
    char* ranges[] = {d.cCellXScaleRangeA, d.cCellYScaleRangeA, d.cCellZScaleRangeA};
    const double values[] = {itemsRequired().scale.x, itemsRequired().scale.y, itemsRequired().scale.z};
    itemsCompleteRange(ranges[axis], sizeof itemsWorking().cCellXScaleRangeA, values[axis], false, kCellScaleAdded);
}

/* numbers a name list may hold besides names (font numbers) */
constexpr int kNameListNumbers = 255;

/* a level list of numbers only, re-formatted within the active model's level codes */
void itemsLevelRange(char* range)
{
    // A list with any character besides digits, commas, hyphens and spaces is left as typed, since
    // it may hold level names: "1-5, 8" goes on, "1-5,Walls" does not.
    if (!range[0] || std::strspn(range, "0123456789,- ") != std::strlen(range))
        return;
    DgnModelRefP model = mdlModelRef_getActive();
    BitMask*     codes = model ? qxLevel_createLevelCodeMask(model, false, false, false) : nullptr;
    // The mask serves only for its size: 64 valid bits mean codes 0 to 63. The count has to be
    // taken before the mask is freed. Without a model or a mask the highest code is 0 and the list
    // is not re-formatted.
    const int    highest = codes ? int(mdlBitMask_getNumValidBits(codes)) - 1 : 0;
    qxLevel_destroyLevelMask(&codes);
    if (highest > 0)
        qxStringFixed_listFormatNumericRangeA(range, 0, highest);
}

/* ---- user data ---- */

void itemsUserDataViews(MSDialog* db)
{
    // Rebuilds both display fields from the bytes, which are the master copy. The length is
    // clamped for this purpose only, as the user can edit it: -1 is read as 0, and one beyond the
    // record as its full size, while the stored number stays.
    QXLIB_ELEMENTSYMBOLOGY& r = itemsRequired();
    const int length = r.iUserDataLength < 0 ? 0 : r.iUserDataLength > QXSYMB_USERDATA_MAX ? QXSYMB_USERDATA_MAX
                                                                                             : r.iUserDataLength;
    TChar hex[QXSYMB_USERDATA_MAX * 2 + 1];
    qxMisc_writeHexString(hex, r.cUserData, size_t(length));
    std::string hexA(sizeof hex, '\0');
    // The upper bound includes the terminator: three bytes copy indexes 0 to 6, six digits and the
    // closing null.
    for (size_t i = 0; i <= size_t(length) * 2; ++i)
        hexA[i] = char(hex[i]);
    // snprintf cuts the digits to the size of the settings field instead of running past it, so
    // for a long record this field shows only the beginning.
    std::snprintf(gSettings.dialog.fte.props.cUserDataHexA, sizeof gSettings.dialog.fte.props.cUserDataHexA, "%s",
                  hexA.c_str());
    char* text = gSettings.dialog.fte.props.cUserDataAsciiA;
    // Keeps index 255 free for the terminator. The bytes go in unchanged, so a zero byte among
    // them ends the text early for whoever reads it as a string.
    const int textLength = length < 255 ? length : 255;
    std::memcpy(text, r.cUserData, size_t(textLength));
    text[textLength] = '\0';
    mdlDialog_itemsSynch(db);
}

/* a 16-bit word of the current row into the bytes, low byte first */
void itemsUserDataWord(MSDialog* db, int word, int value)
{
    QXLIB_ELEMENTSYMBOLOGY& r = itemsRequired();
    // The spin box gives the row, or 0 when the dialog has none. A row is 16 bytes, eight words of
    // two bytes: row 2, word 3 starts at 2 * 16 + 3 * 2 = 38.
    const int row = itemsValue(db, RTYPE_SpinBox, 38662, 0);
    const int offset = row * 16 + word * 2;
    // Both bytes of the word must lie inside the record; otherwise nothing is written and the
    // views stay as they are.
    if (row < 0 || offset + 2 > QXSYMB_USERDATA_MAX)
        return;
    qxMisc_setByteArrayByOffset(r.cUserData, QXSYMB_USERDATA_MAX, value, word, row);
    // The length grows to take in the word but does not shrink: with a length of 10, a word
    // written at offset 38 makes it 40, while one at offset 4 leaves it at 10.
    if (r.iUserDataLength < offset + 2)
        r.iUserDataLength = offset + 2;
    itemsUserDataViews(db);
}

/* The bytes of a hex text, whole; false (the bytes untouched) for a text that is not hex
   or holds more bytes than the record. */
bool itemsUserDataStoreHex(MSDialog* db, const std::wstring& shown)
{
    // Two digits make a byte, so a longer text cannot fit the record. Refusing it here keeps it
    // away from the decoding into a buffer of fixed size.
    if (shown.size() > size_t(QXSYMB_USERDATA_MAX) * 2)
        return false;
    std::vector<TChar> hex(shown.begin(), shown.end());
    hex.push_back(0);
    // The test reads the original wide characters and not the copy, so a character that the copy's
    // type might alter cannot pass for a digit.
    for (wchar_t c : shown)
        if (c > 0x7F)
            return false;
    unsigned char bytes[QXSYMB_USERDATA_MAX + 1] = {};
    size_t        count = 0;
    // Decodes into a local buffer, so a text that fails half way leaves the record untouched.
    if (qxMisc_readHexString(bytes, hex.data(), &count) != QX_SUCCESS || count > QXSYMB_USERDATA_MAX)
        return false;
    QXLIB_ELEMENTSYMBOLOGY& r = itemsRequired();
    // The whole record is cleared before the copy; otherwise the tail of longer old data would
    // remain behind shorter new data.
    std::memset(r.cUserData, 0, sizeof r.cUserData);
    std::memcpy(r.cUserData, bytes, count);
    r.iUserDataLength = Int32(count);
    itemsUserDataViews(db);
    return true;
}

void itemsUserDataHex(MSDialog* db)
{
    // The wide buffer has a character for each byte of the field, so the conversion has room. A
    // text that itemsUserDataStoreHex refuses leaves the record as it was.
    WChar hex[sizeof gSettings.dialog.fte.props.cUserDataHexA];
    qxData_wideFromCp1252Field(hex, sizeof hex / sizeof *hex, gSettings.dialog.fte.props.cUserDataHexA,
                               sizeof gSettings.dialog.fte.props.cUserDataHexA);
    itemsUserDataStoreHex(db, hex);
}

void itemsUserDataText(MSDialog* db)
{
    QXLIB_ELEMENTSYMBOLOGY& r = itemsRequired();
    const char* text = gSettings.dialog.fte.props.cUserDataAsciiA;
    // The search for the terminator stops after 255 bytes, so the field need not hold one before
    // that. The length becomes that of the text, 3 for "abc", and the bytes beyond it are cleared.
    const size_t length = strnlen(text, 255);
    std::memset(r.cUserData, 0, sizeof r.cUserData);
    std::memcpy(r.cUserData, text, length);
    r.iUserDataLength = Int32(length);
    itemsUserDataViews(db);
}

/* The text item shows the bytes as text or hexadecimal by the entry type; only an edit
   (a shown form that differs from the working copy's) is taken back, so showing the view
   never turns bytes into the dots and cut hex of a display. */
void itemsUserDataFromView(MSDialog* db)
{
    QXLIB_ELEMENTSYMBOLOGY& r = itemsRequired();
    const int length = r.iUserDataLength < 0 ? 0 : r.iUserDataLength > QXSYMB_USERDATA_MAX ? QXSYMB_USERDATA_MAX
                                                                                             : r.iUserDataLength;
    static const char kHex[] = "0123456789ABCDEF";
    // Both forms are built from the record the way the view shows them. Bytes 41 and 0A give
    // "410A" in hexadecimal and "A." as text, with a dot for anything outside printable ASCII.
    std::wstring hex, text;
    for (int i = 0; i < length; ++i)
    {
        const UInt8 b = r.cUserData[i];
        hex += wchar_t(kHex[b >> 4]);
        hex += wchar_t(kHex[b & 0xF]);
        text += (b >= 0x20 && b < 0x7F) ? wchar_t(b) : L'.';
    }
    const std::wstring shown = itemsText(db, RTYPE_MLText, 40429);
    auto& props = gSettings.dialog.fte.props;
    if (props.iUserDataEntryType == 1)
    {
        // the shown text whole: the settings field holds only 127 bytes' digits
        if (shown != hex)
            itemsUserDataStoreHex(db, shown);
        return;
    }
    // The comparison is made in the dotted form. Without it, an untouched view of the bytes 41 0A
    // would be stored as 41 2E.
    if (shown == text)
        return;
    qxData_wideToCp1252Field(props.cUserDataAsciiA, sizeof props.cUserDataAsciiA, shown.c_str());
    itemsUserDataText(db);
}

/* ---- the row editor of the rules lists: the edited cell of list 59800 in dialog 59003 ---- */

ListCell* itemsEditedCell(ListRow** rowOut)
{
    // Each step can come up empty: the dialog may be closed, no cell may be in edit, or the row
    // may be gone. All of these give null, and the callers then do nothing.
    MSDialog*   box = mdlDialog_find(QXLIB_DIALOGID_MsgBoxListSelect, nullptr);
    DialogItem* list = box ? mdlDialog_itemGetByTypeAndId(box, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0) : nullptr;
    int         row = -1, col = -1;
    if (!list || mdlDialog_listBoxGetEditCell(&row, &col, list->rawItemP) != SUCCESS)
        return nullptr;
    ListModel* model = mdlDialog_listBoxGetListModelP(list->rawItemP);
    ListRow*   r = model ? mdlListModel_getRowAtIndex(model, row) : nullptr;
    // The row is handed out even when the column yields no cell, but is not written at all when
    // the list or the edited cell is missing, so callers start it at null.
    if (rowOut)
        *rowOut = r;
    return r ? mdlListRow_getCellAtIndex(r, col) : nullptr;
}

bool itemsIsRowEditor(Int32 id)
{
    // Item 36709 takes its start value from the row like the others, but itemsStateChanged does
    // not send it to itemsRowEditorChanged, so an edit there is not copied into the cell.
    return id == 36414 || id == FTE_ITEMID_TagValueText || id == 36709 || id == FTE_ITEMID_TagValueType ||
           id == FTE_ITEMID_TagValueDisplay || id == FTE_ITEMID_TagValueDisplayRepair;
}

/* the editor item starts from the edited cell */
void itemsRowEditorStart(Int32 id)
{
    ListRow*  row = nullptr;
    ListCell* cell = itemsEditedCell(&row);
    if (!cell)
        return;
    // A cell without a string counts as empty text, which gives the conversions below a valid
    // pointer in each case.
    const MSWChar* value = mdlListCell_getStringValue(cell);
    const MSWChar* text = value ? value : L"";
    DICTIONARY_SETTINGS_FTE& fte = gSettings.dialog.fte;
    switch (id)
    {
    case 36414:
        qxData_wideToCp1252Field(fte.cells.cDataFieldA, 128, text);
        break;
    case FTE_ITEMID_TagValueText:
        qxData_wideToCp1252Field(fte.tags.cSetMatchValueA, 128, text);
        break;
    case 36709:
    {
        // This value is not the text of the edited cell: it hangs on the row as application data.
        // A row without any gives an empty field.
        const MSWChar* required = static_cast<const MSWChar*>(mdlListRow_getAppData(row));
        qxData_wideToCp1252Field(fte.tags.cTemplateValueA, sizeof fte.tags.cTemplateValueA, required ? required : L"");
        break;
    }
    case FTE_ITEMID_TagValueType:
        fte.tags.iFormatType = fteDialog_getTagValueFieldTypeInt(text);
        break;
    // Reached by the two display items, the plain one and the repair one, which share one setting.
    default:
        fte.tags.iDisplayed = fteDialog_getTagValueFieldDisplayInt(text);
        break;
    }
}

/* the editor item's value goes back into the edited cell */
void itemsRowEditorChanged(MSDialog* db, Int32 dialogId, Int32 id)
{
    ListRow*  row = nullptr;
    ListCell* cell = itemsEditedCell(&row);
    if (!cell)
        return;
    DICTIONARY_SETTINGS_FTE& fte = gSettings.dialog.fte;
    wchar_t text[256] = L"";
    switch (id)
    {
    case 36414:
        qxData_wideFromCp1252Field(text, 256, fte.cells.cDataFieldA, sizeof fte.cells.cDataFieldA);
        break;
    case FTE_ITEMID_TagValueText:
    {
        // How a value is normalised depends on the type in another column of the same row: type 1
        // is re-formatted as whole numbers, type 2 as decimals, and any other type goes back as
        // typed. Empty values are not re-formatted.
        const MSWChar* typeText = mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, FTE_TAGVALUES_COL_TYPE));
        const int      type = fteDialog_getTagValueFieldTypeInt(typeText ? typeText : L"");
        char*          value = fte.tags.cSetMatchValueA;
        if (type == 1 && value[0])
            qxStringFixed_listFormatNumericRangeA(value, 0, 0);
        else if (type == 2 && value[0])
            qxStringFixed_listFormatDoubleRangeA(value, false, sizeof fte.tags.cSetMatchValueA);
        qxData_wideFromCp1252Field(text, 256, value, sizeof fte.tags.cSetMatchValueA);
        break;
    }
    case FTE_ITEMID_TagValueType:
        fteDialog_getTagValueFieldTypeName(text, fte.tags.iFormatType);
        break;
    case FTE_ITEMID_TagValueDisplay:
    case FTE_ITEMID_TagValueDisplayRepair:
        fteDialog_getTagValueFieldDisplayName(text, fte.tags.iDisplayed);
        break;
    default:
        // An id with no way back into the list must leave here, or the empty text would overwrite
        // the cell.
        return;
    }
    mdlListCell_setStringValue(cell, text, true);
    // When the tag value is edited in a dialog other than the list's own, the change completes
    // that dialog and OK is pressed on the user's behalf. In the list dialog itself this would
    // close the list after the first edit.
    if (id == FTE_ITEMID_TagValueText && dialogId != QXLIB_DIALOGID_MsgBoxListSelect)
        mdlDialog_actionButtonPress(db, ACTIONBUTTON_OK);
}

/* ---- feature-level actions, only with the permission ---- */

void itemsHide(MSDialog* db, Int32 id)
{
    // In a multi-set dialog only the fact of the change is noted, separately for the hide switch
    // and the hide mode; no feature is touched.
    if (itemsMultiSet(db))
    {
        itemsMark(db, id == 37060 ? FTESET_CHANGED_HideMode : FTESET_CHANGED_Hide);
        return;
    }
    // The feature is reached only from the editor itself and for a user who may edit. In any other
    // case the pointer is null and nothing happens.
    QXLIB_SYMBOLOGYFEATURE* f = fteDialog_isFTEDBP(db) && tools_allowFeatureEdit() ? itemsSelectedFeature() : nullptr;
    if (f)
        featureTable_setHidden(f, gSettings.dialog.fte.draft.iHide != 0, gSettings.dialog.fte.draft.iHiddenMode, false);
}

void itemsDropdown(MSDialog* db)
{
    if (itemsMultiSet(db))
    {
        itemsMark(db, FTESET_CHANGED_Dropdown);
        return;
    }
    if (!fteDialog_isFTEDBP(db) || !tools_allowFeatureEdit())
        return;
    RawItemHdr* listBox = fteDialog_getListBoxP();
    int selected = 0, lastRow = -1;
    // Walks the selected rows. The row number is both the starting point and the result, beginning
    // ahead of the first row at -1; when a call leaves it unchanged there is no further selection.
    // The earlier position starts at -2 so that the first test lets the loop begin.
    for (int row = -1, before = -2; listBox && row != before;)
    {
        before = row;
        featureListBox_getNextSelectedId(listBox, nullptr, nullptr, &row);
        if (row == before)
            break;
        if (QXLIB_SYMBOLOGYFEATURE* f = featureListBox_getFeatureByRow(listBox, row))
        {
            featureTable_setDropdown(f, gSettings.dialog.fte.iDropdown != 0, false);
            featureTable_setModifiedByFeature(gSettings.tableList, f, true);
        }
        ++selected;
        lastRow = row;
    }
    const DICTIONARY_SETTINGS_FTE_FILTER& filter = gSettings.dialog.fte.filter;
    // The list is refilled after the walk and not inside it, as refilling would disturb the rows
    // being stepped through.
    dialog_refreshFeatureListBox(listBox, gSettings.featureForest, FEATURELIST_MODE_Editor, FEATURELIST_MASK_ALL,
                                 FEATURELIST_MASK_ALL, filter.cStringFilterA, filter.iFilterType, true, true, true,
                                 true);
    // A single selection is put back by its row number after the refill. With several rows
    // selected nothing is reselected here.
    if (selected == 1)
        mdlDialog_listBoxSelectCells(listBox, lastRow, lastRow, 0, 0, true, true);
}

void itemsSeparateMenu(MSDialog* db)
{
    QXLIB_SYMBOLOGYFEATURE* f = fteDialog_isFTEDBP(db) && tools_allowFeatureEdit() ? itemsSelectedFeature() : nullptr;
    if (!f)
        return;
    // The switch is mirrored into one flag bit of the feature, and its other flags are kept.
    if (gSettings.dialog.fte.draft.iSeparateMenu)
        f->iFlags |= QXFEATURE_FLAG_SeparateMenu;
    else
        f->iFlags &= ~UInt32(QXFEATURE_FLAG_SeparateMenu);
}

void itemsTypeChanged()
{
    QXLIB_SYMBOLOGYFEATURE* f = tools_allowFeatureEdit() ? itemsSelectedFeature() : nullptr;
    if (!f)
        return;
    QXLIB_SYMBOLOGYDIALOG& d = f->dialog;
    // The new type goes into the feature's own record first, because the defaults set below work
    // on the feature and depend on its type.
    d.iType = itemsWorking().iType;
    if (d.iType == QXFEATURE_TYPE_Separator)
        std::strcpy(d.cNameA, " ");
    // Element types and the placement command belong to the old type, so they are emptied before
    // the defaults for the new one are filled in.
    std::memset(d.checks.iElmTypes, 0, sizeof d.checks.iElmTypes);
    d.required.iElementType = featureDefaults_getElmTypeFromFeatureType(d.iType);
    d.cPlaceCommandA[0] = '\0';
    feature_setDefaultOptions(f, false, true, false, true, false, true);
    featureTable_setModifiedByFeature(gSettings.tableList, f, true);
    // The defaults were written to the feature, so the working copy is replaced by the whole
    // record. Anything else still pending in the working copy is overwritten; only the type was
    // carried across.
    symbologyDialog = d;
}

void itemsKeyinChanged(MSDialog* db)
{
    const std::wstring text = itemsText(db, RTYPE_MLText, FTEDIALOG_ITEM_KeyinText);
    char stored[FEATUREKEYIN_MAX + 1] = "";
    qxData_wideToCp1252Field(stored, sizeof stored, text.c_str());
    // The text is parsed into the working copy before it is compared with the stored one, so this
    // runs even for an unchanged text. Only the storing and the commit below depend on a
    // difference.
    featureKeyin_getDialogFromKeyin(&symbologyDialog, text.c_str(), gSettings.config.bCheckShapesAsLinear != 0, true,
                                    false, nullptr, nullptr);
    if (std::strcmp(stored, itemsWorking().cKeyinA) == 0)
        return;
    // Copies the whole buffer, not just the text, so cKeyinA must have room for at least
    // FEATUREKEYIN_MAX + 1 bytes.
    std::memcpy(itemsWorking().cKeyinA, stored, sizeof stored);
    if (!itemsMultiSet(db))
        featureTable_commitChange(gSettings.featureForest);
}

/* the option items on a real state change */
void itemsStateChanged(DialogItemMessage* m, UInt32 type, Int32 id)
{
    // The new value is already in the working copy or the settings when this runs. The cases bring
    // what depends on it into line: first values for a switch just turned on, partners of locked
    // values, normal forms of typed lists. itemsRefresh commits or shows the result afterwards,
    // also for ids that have no case here.
    MSDialog* db = m->db;
    QXLIB_SYMBOLOGYDIALOG&  d = itemsWorking();
    QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    const bool multiSet = itemsMultiSet(db);
    switch (id)
    {
    case 35010:
    case 35011:
    case 35012:
    case 35013:
        // The flag for 35013 comes first, and those for 35010, 35011 and 35012 follow it at
        // offsets 1, 2 and 3.
        if (multiSet)
            itemsMark(db, FTESET_CHANGED_LevelCheck + (id == 35013 ? 0 : id - 35010 + 1));
        else if (id == 35013 && c.iLevel && !r.cLevelNameA[0])
        {
            // A level switch turned on without a name takes the name of the active level. If
            // either lookup fails, the name stays empty.
            UInt32  level = 0;
            wchar_t name[QXSYMB_LEVELNAME_MAXCHARS + 1] = L"";
            if (qxParams_getActiveUInteger(&level, ACTIVEPARAM_LEVEL) == 0 &&
                qxLevel_getNameFromId(name, level, mdlModelRef_getActive(), true, false) == QX_SUCCESS)
                qxData_wideToCp1252Field(r.cLevelNameA, QXSYMB_LEVELNAME_MAXCHARS + 1, name);
        }
        break;
    case 35014:
        // A font already chosen is kept; only an empty name is filled from the active font.
        if (c.iTextFont && !r.cFontNameA[0])
            itemsActiveFont(r.cFontNameA, sizeof r.cFontNameA);
        break;
    case 35015:
        if (c.iTextHeight)
            itemsActiveLength(&r.dTextHeight, ACTIVEPARAM_TEXTHEIGHT);
        // Whether the text lock applies depends on the height switch, so the icon is drawn again
        // whichever way the switch went.
        itemsRedrawLock(db, kLockText);
        break;
    case 35016:
        if (c.iTextWidth)
            itemsActiveLength(&r.dTextWidth, ACTIVEPARAM_TEXTWIDTH);
        break;
    case 35024:
        c.iElmTypes[34] = c.iElmTypes[35];
        break;
    case 35103:
        if (c.iLineSpacing)
            itemsActiveLength(&r.dLineSpacing, ACTIVEPARAM_LINESPACING);
        break;
    case 35107:
    case 37060:
        itemsHide(db, id);
        break;
    case 35108:
        itemsDropdown(db);
        break;
    case 35109:
        if (c.iTextStyle && !r.cTextStyleA[0])
        {
            wchar_t style[512] = L"";
            qxParams_getActiveWChar(style, 511, ACTIVEPARAM_TEXTSTYLE);
            // With no active style the placeholder is stored, so the name is not left empty while
            // its switch is on. The empty wide literal in front makes the joined literal wide.
            qxData_wideToCp1252Field(r.cTextStyleA, sizeof r.cTextStyleA, style[0] ? style : L"" QXSYMB_STYLE_NONE);
        }
        break;
    case 35236:
        if (c.iDimTextFont && !r.cDimTextFontA[0])
            itemsActiveFont(r.cDimTextFontA, sizeof r.cDimTextFontA);
        break;
    case 35254:
        // A justification of 0 is replaced by 2 when the switch goes on; one already chosen is
        // kept.
        if (c.iDimJustification && r.iDimTextJustification == 0)
            r.iDimTextJustification = 2;
        break;
    case 35261:
        if (!r.cModelNameA[0])
        {
            wchar_t name[1024] = L"";
            if (DgnModelRefP model = mdlModelRef_getActive())
                if (qxDgnFile_getDisplayName(name, model, false, false) == QX_SUCCESS)
                    qxData_wideToCp1252Field(r.cModelNameA, sizeof r.cModelNameA, name);
        }
        break;
    case 35262:
        itemsSeparateMenu(db);
        break;
    case 35318:
        // The selector file starts out as the cell library, provided that a library is set and no
        // selector file has been entered.
        if (d.biCellSelectorFile && !d.cCellSelectorFileA[0] && r.cCellLibraryA[0])
            std::snprintf(d.cCellSelectorFileA, sizeof d.cCellSelectorFileA, "%s", r.cCellLibraryA);
        break;
    case 35652:
    case 35654:
        itemsRedrawLock(db, kLockSpacing);
        itemsRedrawLock(db, kLockAngle);
        break;
    case 35663:
        // The switches depend on one another: without iPostPlace, iPostPlaceOrReset cannot stay
        // on, and turning iPostPlaceOrReset on clears iOnReset in the case below.
        if (!c.iPostPlace)
            c.iPostPlaceOrReset = 0;
        break;
    case 35671:
        if (c.iPostPlaceOrReset)
            c.iOnReset = 0;
        break;
    case 35670:
        // Values that must stay in proportion are made equal before their lock is closed. A cell
        // takes its Y scale for all axes, so 1, 2, 3 becomes 2, 2, 2; the text and dimension sizes
        // take the height for the width.
        if (d.iType == QXFEATURE_TYPE_Cell)
        {
            r.scale.x = r.scale.z = r.scale.y;
            gSettings.dialog.feature.iCellScaleLock = 1;
        }
        else if (d.iType == QXFEATURE_TYPE_Text)
        {
            r.dTextWidth = r.dTextHeight;
            gSettings.dialog.feature.iTextSizeLock = 1;
        }
        else if (d.iType == QXFEATURE_TYPE_Dimension || d.iType == QXFEATURE_TYPE_Note)
        {
            r.dDimTextWidth = r.dDimTextHeight;
            gSettings.dialog.feature.iTextSizeLock = 1;
        }
        itemsRedrawLock(db, kLockText);
        break;
    case 35238:
    case 35239:
        itemsRedrawLock(db, kLockText);
        break;
    case 36205:
    case 36261:
    case 36296:
    case 36297:
        itemsSizeInUors(id);
        break;
    case 36207:
        // The flag is cleared on the selected feature itself and not in the working copy, and only
        // for a user who may edit.
        if (tools_allowFeatureEdit())
            if (QXLIB_SYMBOLOGYFEATURE* f = itemsSelectedFeature())
                f->iFlags &= ~UInt32(QXFEATURE_FLAG_AutoNamed);
        break;
    case 36262:
        itemsLevelRange(d.cLevelRangeA);
        break;
    case 36654:
        qxStringFixed_listFormatAlphaNumericRangeA(d.cTextStyleRangeA, 0, kNameListNumbers, true, false,
                                                   int(sizeof d.cTextStyleRangeA));
        break;
    case 36655:
        qxStringFixed_listFormatAlphaNumericRangeA(d.cFontRangeA, 0, kNameListNumbers, true, false,
                                                   int(sizeof d.cFontRangeA));
        break;
    case 36656:
        qxStringFixed_listFormatAlphaNumericRangeA(d.cDimStyleRangeA, 0, kNameListNumbers, true, false,
                                                   int(sizeof d.cDimStyleRangeA));
        break;
    case 36263:
        // The limits are the numbers each list may hold: 0 to 256 for colours, 0 to 31 for weights
        // and 0 to 7 for styles, whose list may contain names as well.
        qxStringFixed_listFormatNumericRangeA(d.cColourRangeA, 0, 256);
        break;
    case 36264:
        qxStringFixed_listFormatNumericRangeA(d.cWeightRangeA, 0, 31);
        break;
    case 36265:
        qxStringFixed_listFormatAlphaNumericRangeA(d.cStyleRangeA, 0, 7, true, false, int(sizeof d.cStyleRangeA));
        break;
    case 36308:
    case 36309:
        itemsTextRange(m->dialogId, id);
        break;
    case 36609:
    case 36610:
    case 36611:
        itemsScaleRange(id);
        break;
    case 36267:
    case 36268:
    case 36269:
        // With the lock closed the edited axis is copied to the other two: typing 2 for Y over 1,
        // 1, 1 gives 2, 2, 2.
        if (gSettings.dialog.feature.iCellScaleLock)
        {
            const double v = id == 36267 ? r.scale.x : id == 36268 ? r.scale.y : r.scale.z;
            r.scale.x = r.scale.y = r.scale.z = v;
        }
        break;
    case 36700:
        r.dAngleX = itemsNormalAngle(r.dAngleX);
        break;
    case 36701:
        r.dAngleY = itemsNormalAngle(r.dAngleY);
        break;
    case 36702:
        r.dAngleZ = itemsNormalAngle(r.dAngleZ);
        break;
    case 36710:
    case 36711:
        if (s_hatchSpacingLock)
        {
            if (id == 36710)
                r.dHatchSpacing2 = r.dHatchSpacing;
            else
                r.dHatchSpacing = r.dHatchSpacing2;
        }
        break;
    case 36712:
    case 36713:
        // Both angles are brought into range before the lock is applied: a first angle typed as
        // 400 becomes 40, and a locked second angle then becomes 130.
        r.dHatchAngle = itemsNormalAngle(r.dHatchAngle);
        r.dHatchAngle2 = itemsNormalAngle(r.dHatchAngle2);
        if (s_hatchAngleLock)
        {
            if (id == 36712)
                r.dHatchAngle2 = itemsNormalAngle(r.dHatchAngle + 90.0);
            else
                r.dHatchAngle = itemsNormalAngle(r.dHatchAngle2 - 90.0);
        }
        break;
    case 36421:
        d.iUserDataType = comSymb_getUserDataTypeFromSig(r.iAttributeId);
        break;
    case 36422:
        itemsUserDataHex(db);
        break;
    case 36424:
    case 36425:
    case 36426:
    case 36427:
    case 36428:
    case 36429:
    case 36430:
    case 36431:
    {
        // the word as its view shows it: decimal for entry type 3, else hexadecimal; a text
        // that is not a whole 16-bit number changes nothing
        const std::wstring text = itemsText(db, RTYPE_Text, id);
        const bool         decimal = gSettings.dialog.fte.props.iUserDataEntryType == 3;
        wchar_t*           end = nullptr;
        const long         value = text.empty() ? 0 : std::wcstol(text.c_str(), &end, decimal ? 10 : 16);
        const bool         whole = !text.empty() && end && !*end;
        // The decimal view takes a word signed or unsigned, from -32768 to 65535, and the
        // hexadecimal view from 0 to FFFF. The eight items have consecutive ids, so 36427 is word
        // 3 of the current row.
        if (whole && value >= (decimal ? -32768L : 0L) && value <= 0xFFFFL)
            itemsUserDataWord(db, id - 36424, int(value));
        break;
    }
    case 37066:
        itemsUserDataWord(db, 4, itemsValue(db, RTYPE_OptionButton, 37066, 0));
        break;
    case 38665:
        itemsUserDataWord(db, 2, itemsValue(db, RTYPE_SpinBox, 38665, 0));
        break;
    case 38664:
        // When the spin box yields no number, the present length is passed as the fallback and so
        // stays as it is.
        r.iUserDataLength = itemsValue(db, RTYPE_SpinBox, 38664, r.iUserDataLength);
        break;
    case 40429:
        itemsUserDataFromView(db);
        break;
    case 37113:
        r.iThirdPartyType = comSymb_getThirdPartyType(r.iAttributeId);
        break;
    case 36718:
    case 36719:
        fteOptsHook_showCommandTextHint(db, id);
        break;
    case 37015:
        if (r.iGraphicCell && (r.iCellFlags & QXSYMB_CELL_RELATIVE))
            qxDialog_openMessageBox(-97,
                                    L"WARNING: In MicroStation v8 and above it is not recommended that graphic cells "
                                    L"are placed 'relative'; as some components may be placed on levels that don't "
                                    L"exist.",
                                    MSGBOX_ICON_WARNING);
        break;
    case 37016:
    case 37021:
    case 37123:
    case 37126:
    case 37187:
    case 37191:
    case 37218:
    case 38123:
    case 38124:
    case 38125:
        fteOptsHook_showFocusHelp(db, type, id);
        break;
    case 36414:
    case FTE_ITEMID_TagValueText:
    case FTE_ITEMID_TagValueType:
    case FTE_ITEMID_TagValueDisplay:
    case FTE_ITEMID_TagValueDisplayRepair:
        itemsRowEditorChanged(db, m->dialogId, id);
        break;
    case 37055:
        if (gSettings.dialog.feature.keyin.iPlacement == 0)
        {
            d.iCustomKeyinOrder = 0;
            gSettings.dialog.feature.keyin.dAtLine = 0;
        }
        else if (gSettings.dialog.feature.keyin.iPlacement == 2)
        {
            d.iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
        }
        else
        {
            gSettings.dialog.feature.keyin.dAtLine = 1;
            d.iCustomKeyinOrder = 1;
        }
        break;
    case 38659:
        // The line is held as a double and the order as a whole number, so a fraction is dropped:
        // 2.9 becomes 2.
        d.iCustomKeyinOrder = Int32(gSettings.dialog.feature.keyin.dAtLine);
        break;
    case 38000:
        itemsTypeChanged();
        break;
    case 38122:
    {
        const int command = d.biHatchPlaceCommand;
        r.biHatchType = UInt8(command <= 8 ? 0 : command <= 16 ? 1 : command <= 25 ? 2 : 3);
        break;
    }
    case 42103:
    {
        static const UInt8 commands[] = {1, 9, 17, 25};
        if (r.biHatchType < 4)
            d.biHatchPlaceCommand = commands[r.biHatchType];
        break;
    }
    default:
        break;
    }
}

/* the refresh after a real state change */
void itemsRefresh(MSDialog* db, UInt32 type, Int32 id)
{
    // The order of the tests matters. A multi-set dialog only refreshes its items; next, if dialog
    // 96 is open at all, even when the change came from another dialog, that one is refreshed;
    // only with neither is the working copy committed to the forest.
    if (itemsMultiSet(db))
        fteSet_updateItems(db, &symbologyDialog, gSettings.dialog.fte.multiSetFlags);
    else if (MSDialog* criteria = mdlDialog_find(CHANGECRITERIA_DIALOGID, nullptr))
        fteDialog_updateItems(criteria, false);
    else
        featureTable_commitChange(gSettings.featureForest);
    // For these items the help is shown again after each change and not just when they gain the
    // focus.
    if (id == 37114 || (id >= 37116 && id <= 37119) || (id >= 37188 && id <= 37190))
        fteOptsHook_showFocusHelp(db, type, id);
}

} // namespace

void fteHooks_items(DialogItemMessage* message)
{
    // A message may come without an item. Type and id are then 0, and the cases that need the item
    // itself test for it.
    DialogItem* item = message->dialogItemP;
    const UInt32 type = item ? item->type : 0;
    const Int32  id = item ? item->id : 0;
    // Set in advance and withdrawn only in the default case, so a message handled here counts as
    // understood even when its case finds nothing to do.
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (item && itemsIsLock(id))
            itemsCreateLock(message, id);
        else if (item && itemsIsRowEditor(id))
            itemsRowEditorStart(id);
        else if (id == 38664)
        {
            // The spin box starts with the stored length as decimal text; itemsStateChanged reads
            // the number back when the user changes it.
            const std::wstring count = std::to_wstring(itemsRequired().iUserDataLength);
            mdlDialog_itemSetStringValue(message->db, message->itemIndex, count.c_str());
        }
        break;
    case DITEM_MESSAGE_DRAW:
        if (item && itemsIsLock(id))
            itemsDrawLock(message, id);
        break;
    case DITEM_MESSAGE_BUTTON:
        // Acts on the release of the button alone. Reacting to the press as well would toggle the
        // lock twice in one click.
        if (item && itemsIsLock(id) && message->u.button.buttonTrans == BUTTONTRANS_UP)
            itemsToggleLock(message, id);
        break;
    case DITEM_MESSAGE_SETSTATE:
        // The key-in text is taken at this message; the other items are processed when their state
        // change arrives.
        if (id == FTEDIALOG_ITEM_KeyinText)
            itemsKeyinChanged(message->db);
        break;
    case DITEM_MESSAGE_VALUESET:
        mdlDialog_itemsSynch(message->db);
        break;
    case DITEM_MESSAGE_FOCUSIN:
        fteOptsHook_showFocusHelp(message->db, type, id);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // A state message without a real change is dropped, which avoids commits and repeated
        // warnings for values that stayed the same.
        if (!item || !message->u.stateChanged.reallyChanged)
            break;
        // The dependent values must be settled first. In the reverse order the commit would store
        // a locked partner or a typed list before it had been corrected.
        itemsStateChanged(message, type, id);
        itemsRefresh(message->db, type, id);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}
