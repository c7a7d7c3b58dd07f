/* The option pages' rules: each page of the feature option dialogs shows, hides, enables
   and disables its items for the working copy, and clears the switches that cannot apply.
   Items are found by id whatever their type, so one rule serves every dialog that carries
   the item (an item a dialog lacks is skipped). */
#include "fteOptionPages.h"
#include <cstdio>
#include <cstring>
#include <string>
#include "conformChangeCriteria.h"
#include "featureElmTypes.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "fteDim.h"
#include "fteEDF.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "qxDialog.h"
#include "qxTabPage.h"

namespace {

using Checks = QXLIB_SYMBOLOGYCHECKS;

// Brings the open option dialogs into line with symbologyDialog, the working copy that the page
// rules share. fteOptionPages_update first works out what the text style and fill leave free, then
// runs the button, text, style-component, cell, geometry and common rules in that order. The rules
// also write back: a switch whose base criterion is off is cleared, and the items that depend on
// it are shown or hidden afterwards, so the order of statements matters. Dialogs are found by id,
// and a page whose dialog is not open is skipped. The any-element dialog, when open, takes the
// text, cell, shape and hatch rules together.
template <typename F>
void optPgForItem(MSDialog* db, Int32 id, F&& apply)
{
    // A null dialog turns the helpers built on this one into no-ops, so they need no test of their
    // own.
    if (!db)
        return;
    const int count = mdlDialog_itemGetCount(db);
    // The loop does not stop at the first match, because an id can occur more than once in a
    // dialog; optPgCommonItems relies on this for the two sub-items of 34498.
    for (int i = 0; i < count; ++i)
        if (DialogItem* item = mdlDialog_itemGetByIndex(db, i); item && item->id == id)
            apply(item);
}

void optPgShow(MSDialog* db, Int32 id, bool shown)
{
    optPgForItem(db, id, [&](DialogItem* item) {
        shown ? mdlDialog_itemShow(db, item->itemIndex, false) : mdlDialog_itemHide(db, item->itemIndex, false);
    });
}

void optPgEnable(MSDialog* db, Int32 id, bool enabled)
{
    optPgForItem(db, id, [&](DialogItem* item) { mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false); });
}

void optPgShowAll(MSDialog* db, std::initializer_list<Int32> ids, bool shown)
{
    for (Int32 id : ids)
        optPgShow(db, id, shown);
}

void optPgEnableAll(MSDialog* db, std::initializer_list<Int32> ids, bool enabled)
{
    for (Int32 id : ids)
        optPgEnable(db, id, enabled);
}

void optPgLabel(MSDialog* db, Int32 id, const MSWChar* label)
{
    optPgForItem(db, id, [&](DialogItem* item) { mdlDialog_itemSetLabel(db, item->itemIndex, label); });
}

void optPgRedraw(MSDialog* db, Int32 id)
{
    optPgForItem(db, id, [&](DialogItem* item) { mdlDialog_itemDrawEx(db, item->itemIndex, 0); });
}

/* a switch is cleared when the item that sets it cannot apply */
void optPgEnableOrClear(MSDialog* db, Int32 id, bool enabled, Int32& sw)
{
    // sw refers to a switch in the working copy and is cleared even when the dialog lacks the
    // item. Call this before showing anything that depends on sw, so that those items vanish in
    // the same pass.
    optPgEnable(db, id, enabled);
    if (!enabled)
        sw = 0;
}

MSDialog* optPgFind(Int32 id)
{
    return mdlDialog_find(id, nullptr);
}

/* What the working copy's text style and fill leave the user free to set. */
struct OptPgAllowed
{
    // The text items start out free, so feature types other than text and note are not restricted
    // by a text style. The flags in the next line start off and have to be earned.
    bool font = true, size = true, spacing = true, slant = true;
    bool override = false, overrideShown = false, fillColour = false, styleComponents = false;
};

// Reads the working copy without changing it. The result is a snapshot: switches that the page
// rules clear afterwards do not alter it.
OptPgAllowed optPgAllowed(const QXLIB_SYMBOLOGYDIALOG& d)
{
    const Checks& c = d.checks;
    OptPgAllowed a;
    const bool text = d.iType == QXFEATURE_TYPE_Text || d.iType == QXFEATURE_TYPE_Note;
    /* a switch that is on keeps its own item usable */
    if (text)
    {
        a.font = comSymb_allowTextFont(&d) || c.iTextFont;
        a.size = comSymb_allowTextSize(&d) || c.iTextWidth || c.iTextHeight;
        a.spacing = comSymb_allowTextSpacing(&d) || c.iLineSpacing;
        a.slant = comSymb_allowTextSlant(&d) || c.iTextSlant;
    }
    // For types other than text and note the colour switch alone decides; for those two the text
    // style must also permit an override.
    a.override = c.iColour && (!text || comSymb_allowColourOverride(&d));
    a.overrideShown = a.override && c.iTextColour;
    a.fillColour = c.iFill && d.required.iFilled == 1;
    // Three conditions must hold: the style switch is on, the style is not the "none" entry, and
    // the feature differs from it. If one of them fails, optPgStyleComponents closes its dialog.
    a.styleComponents = c.iTextStyle && !comSymb_textStyleIsNoneA(d.required.cTextStyleA) &&
                        d.required.iTextStyleDifferences != 0;
    return a;
}

/* 1: the button and wildcard level that belong to the active page */
void optPgTabButton(MSDialog* o, int tabPage, const Checks& c)
{
    // Pages not listed here keep the button visible and leave 37021 as it is, because wildcard
    // stays false.
    bool shown = true;
    bool wildcard = false;
    if (tabPage == 42590)
        shown = c.iTextString != 0;
    else if (tabPage == 42597)
        shown = c.biTagValues != 0, wildcard = true;
    else if (tabPage == 42511)
        shown = c.iDataFields != 0, wildcard = true;
    optPgShow(o, 34208, shown);
    if (wildcard)
        optPgShow(o, 37021, shown);
}

/* 2: the text page */
void optPgTextPage(MSDialog* t, bool criteriaOpen, const OptPgAllowed& a)
{
    QXLIB_SYMBOLOGYDIALOG& d = symbologyDialog;
    Checks&                c = d.checks;
    // An offset, an origin or a text string forces the place command to 2 whatever it was before.
    // A case rule does so only when the switch is on and a case is chosen. Item 36410 further down
    // needs command 3, so it is disabled in these cases.
    if (c.iTextOffset || d.iTextOrigin || c.iTextString || (c.iTextCase && d.iTextCase))
        d.biTextPlaceCommand = 2;

    // Visibility follows the switch, while usability follows the snapshot in a. Item 35014 is only
    // enabled or disabled here, not hidden.
    optPgShowAll(t, {36204, 38001}, c.iTextFont);
    optPgEnableAll(t, {36204, 38001, 35014}, a.font);
    optPgShow(t, 36261, c.iTextWidth);
    optPgShow(t, 36205, c.iTextHeight);
    optPgEnableAll(t, {36261, 36205, 35015, 35016, 37124}, a.size);
    optPgShowAll(t, {36255, 37007}, c.iLineSpacing);
    optPgEnableAll(t, {36255, 37007, 35103}, a.spacing);
    optPgShow(t, 36700, c.iXAngle);
    optPgShow(t, 36701, c.iYAngle);
    optPgShow(t, 36702, c.iAngle);
    optPgShow(t, 37022, c.iTextCase);
    // An angle criterion rules out flipped text: with iAngle on, the item is disabled and
    // iFlipText is cleared.
    optPgEnableOrClear(t, 35674, !c.iAngle, c.iFlipText);
    // The four range switches are settled here, before the range fields below are shown by them,
    // so a range whose base criterion has just been turned off disappears at once.
    optPgEnableOrClear(t, 35344, c.iTextStyle, c.iTextStyleRange);
    optPgEnableOrClear(t, 35345, c.iTextFont, c.iFontRange);
    // Under the scale lock one dimension carries the other. With iTextWidth 0, iTextHeight 1 and
    // biScaleLock 1 the width range stays usable; without the lock it would be disabled and
    // cleared.
    optPgEnableOrClear(t, 35274, c.iTextWidth || (c.iTextHeight && c.biScaleLock), c.iTextWidthRange);
    optPgEnableOrClear(t, 35275, c.iTextHeight || (c.iTextWidth && c.biScaleLock), c.iTextHeightRange);
    optPgShowAll(t, {36654, 34151}, c.iTextStyleRange);
    optPgShowAll(t, {36655, 34153}, c.iFontRange);
    optPgShow(t, 36308, c.iTextWidthRange);
    optPgShow(t, 36309, c.iTextHeightRange);
    optPgShowAll(t, {37120, 36405, 34508, 37021}, c.iTextString);
    optPgEnableAll(t, {37120, 36405, 34508}, c.iTextString);
    // An offset is kept only together with an origin, so the switch is dropped before the offset
    // items below are shown by it.
    if (!d.iTextOrigin)
        c.iTextOffset = 0;
    optPgShowAll(t, {36780, 36781}, c.iTextOffset);
    optPgEnable(t, 35675, d.iTextOrigin != 0);
    optPgShow(t, 36411, c.iTextSlant);
    optPgEnableAll(t, {36411, 35312}, a.slant);
    optPgEnable(t, 36410, d.biTextPlaceCommand == 3);
    // The item is hidden while the change-criteria dialog is open, even if the text style switch
    // is on.
    optPgShow(t, 34052, c.iTextStyle && !criteriaOpen);
    optPgEnable(t, 34052, a.styleComponents);
    optPgShowAll(t, {37011, 38014}, a.overrideShown);
    // The item can be visible yet locked: it shows once the text colour switch is on, but can be
    // edited only when the required text colour is marked as different.
    optPgEnable(t, 38014, a.override && d.required.iTextColourDiffers);
    optPgEnable(t, 35120, a.override);
    optPgShow(t, 37012, false);
    optPgShow(t, 38012, c.iTextStyle);
    optPgEnable(t, 38012, c.iTextStyle);

    // The lock is derived afresh on each pass by exact comparison. Width 2.5 with height 2.5 gives
    // 1; 2.5 with 3.0 gives 0, and so does either switch being off. Item 40660 is redrawn
    // afterwards to show the new state.
    gSettings.dialog.feature.iTextSizeLock =
        c.iTextWidth && c.iTextHeight && d.required.dTextWidth == d.required.dTextHeight ? 1 : 0;
    optPgRedraw(t, 40660);
    // The synchronisation comes last, so the items pick up the working copy after the switches
    // above have been settled.
    mdlDialog_itemsSynch(t);
}

/* 3: the components of the text style */
void optPgStyleComponents(const OptPgAllowed& a)
{
    MSDialog* db = optPgFind(FTEOPTIONS_DIALOG_StyleComponents);
    if (!db)
        return;
    if (!a.styleComponents)
    {
        // The dialog pointer must not be used after the close, hence the return straight after it.
        mdlWindow_close(db, 0);
        return;
    }
    SymbFieldWide<512> style(symbologyDialog.required.cTextStyleA, sizeof symbologyDialog.required.cTextStyleA);
    std::wstring       title = L"Components of Text Style: '" + std::wstring(style.s) + L"'";
    mdlWindow_titleSet(db, title.c_str());
    mdlDialog_itemsSynch(db);
}

/* 4: the cell page */
void optPgCellPage(MSDialog* cell)
{
    QXLIB_SYMBOLOGYDIALOG&  d = symbologyDialog;
    Checks&                 c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    const bool anyScale = c.iCellXScale || c.iCellYScale || c.iCellZScale;
    const bool anyAngle = c.iXAngle || c.iYAngle || c.iAngle;
    UInt8&     mode = d.biPlaceCellInteractive;
    // Scale criteria alone call for mode 1, angle criteria alone for mode 2, and both together for
    // mode 3, which also turns iPlaceCellInteractive on. An existing mode 3 is kept because it
    // covers either: scale only with mode 3 stays 3, while scale only with mode 2 becomes 1. With
    // neither, the mode is untouched.
    if (anyScale)
    {
        if (anyAngle)
            c.iPlaceCellInteractive = 1, mode = 3;
        else if (mode != 3)
            mode = 1;
    }
    else if (anyAngle && mode != 3)
        mode = 2;

    optPgShow(cell, 37217, c.iPlaceCellInteractive);
    optPgShowAll(cell, {36266, 39944}, c.iCellName);
    optPgShow(cell, 36267, c.iCellXScale);
    optPgShow(cell, 36268, c.iCellYScale);
    optPgShow(cell, 36269, c.iCellZScale);
    optPgShow(cell, 36412, c.iCellLibraryDate);
    optPgShow(cell, 36700, c.iXAngle);
    optPgShow(cell, 36701, c.iYAngle);
    optPgShow(cell, 36702, c.iAngle);
    optPgShow(cell, 37014, c.iCellType);
    optPgShowAll(cell, {36303, 39905}, c.iCellLibrary);
    optPgShow(cell, 37116, anyScale);
    optPgShowAll(cell, {35341, 35342}, true);
    optPgShow(cell, 37188, c.iAnnotationScale);
    optPgShow(cell, 37190, c.iAnnotationCell);
    // Here the scale lock alone keeps a range usable, unlike the text page, where the other
    // dimension must be on as well.
    optPgEnableOrClear(cell, 35325, c.iCellXScale || c.biScaleLock, c.iCellXScaleRange);
    optPgEnableOrClear(cell, 35326, c.iCellYScale || c.biScaleLock, c.iCellYScaleRange);
    optPgEnableOrClear(cell, 35327, c.iCellZScale || c.biScaleLock, c.iCellZScaleRange);
    optPgShowAll(cell, {36609, 51003}, c.iCellXScaleRange);
    optPgShowAll(cell, {36610, 51004}, c.iCellYScaleRange);
    optPgShowAll(cell, {36611, 51005}, c.iCellZScaleRange);
    // The selector file belongs to cell mode 1 only. In other modes the flag is cleared first, and
    // the two items below are hidden.
    if (d.biChooseCellMode != 1)
        d.biCellSelectorFile = 0;
    optPgShow(cell, 35318, d.biChooseCellMode == 1);
    optPgShow(cell, 36413, d.biChooseCellMode == 1 && d.biCellSelectorFile);
    optPgShowAll(cell, {51006, 34200, 34201, 39005}, c.iDataFields);

    if (anyScale)
    {
        RawItemHdr* list = fteDialog_getTreeOrListBoxP();
        // The lock is taken from the feature selected in the list, not from the working copy, and
        // keeps its old value when there is no list or no selection. A scale of 2, 2, 2 gives 1;
        // 2, 2, 1 gives 0.
        if (const QXLIB_SYMBOLOGYFEATURE* f = list ? featureListBox_getSelectedFeature(list, nullptr) : nullptr)
        {
            const DPoint3d& s = f->dialog.required.scale;
            gSettings.dialog.feature.iCellScaleLock = s.x == s.y && s.y == s.z ? 1 : 0;
        }
        optPgRedraw(cell, 40661);
    }

    // option is a reference, so resetting it changes the working copy directly. Mode 4 is kept
    // only for compound cells, and modes 1 and 3 only for the other kinds; a mode that does not
    // suit the current kind falls back to 0.
    UInt8& option = d.biChooseCellMode;
    if (d.iCellKind == QXFEATURE_CELLKIND_Active)
    {
        optPgEnable(cell, 37015, true);
        if (option == 4)
            option = 0;
    }
    else
    {
        optPgEnable(cell, 37015, false);
        // Kinds other than active are held to absolute. Setting one bit and clearing the other in
        // a single step keeps the two from being on together and preserves the remaining flags.
        // The checksum rule below reads the absolute bit, so this has to come first.
        r.iCellFlags = (r.iCellFlags | QXSYMB_CELL_ABSOLUTE) & ~QXSYMB_CELL_RELATIVE;
        const bool compound = d.iCellKind == QXFEATURE_CELLKIND_Compound;
        if ((compound && (option == 1 || option == 3)) || (!compound && option == 4))
            option = 0;
    }
    // The buttons disabled here are the modes that the block above resets, so the user cannot pick
    // a mode that the next update would undo.
    optPgForItem(cell, 37016, [&](DialogItem* item) {
        const bool compound = d.iCellKind == QXFEATURE_CELLKIND_Compound;
        mdlDialog_optionButtonSetEnabled(item->rawItemP, 1, !compound);
        mdlDialog_optionButtonSetEnabled(item->rawItemP, 3, !compound);
        mdlDialog_optionButtonSetEnabled(item->rawItemP, 4, compound);
    });
    // A checksum needs the absolute flag. It is also ruled out when the cell type is a criterion
    // and iGraphicCell is 0; in both cases iCellLevelChecksum is cleared.
    const bool noChecksum = (c.iCellType && r.iGraphicCell == 0) || !(r.iCellFlags & QXSYMB_CELL_ABSOLUTE);
    optPgEnableOrClear(cell, 35271, !noChecksum, c.iCellLevelChecksum);

    fteEDF_updateLabel();
    mdlDialog_itemsSynch(cell);
}

/* the fill items of the linear (dialog 8), shape and hatch pages */
void optPgFillRules(MSDialog* db, bool linearShapes, const OptPgAllowed& a)
{
    const QXLIB_SYMBOLOGYDIALOG& d = symbologyDialog;
    // The colour value needs its own switch as well as a required fill, whereas 35045 needs only
    // the fill, so it can be used before a colour is chosen.
    optPgShow(db, 38011, a.fillColour && d.checks.iFillColour);
    optPgShow(db, 38003, d.checks.iFill);
    optPgEnable(db, 35045, a.fillColour);
    // These five items are locked only while a fill is required. With iFill on and iFilled 0 they
    // stay usable.
    if (linearShapes)
        optPgEnableAll(db, {35017, 35018, 35019, 35020, 35022}, !(d.checks.iFill && d.required.iFilled == 1));
}

/* the hatch page: the hatch kind chooses which spacings, angles and pattern items apply */
void optPgHatchRules(MSDialog* h)
{
    QXLIB_SYMBOLOGYDIALOG& d = symbologyDialog;
    Checks&                c = d.checks;
    const int              kind = d.required.biHatchType;
    // Symbology starts on and the rest off, so a kind outside the cases below shows no spacing,
    // angle or pattern items but keeps its colour, style and weight.
    bool symbology = true, spacing1 = false, spacing2 = false, angle1 = false, angle2 = false;
    bool patternCell = false, patternScale = false, library = false;
    switch (kind)
    {
    case QXSYMB_HATCH_HATCH:
    case QXSYMB_HATCH_CROSSHATCH:
        // Plain and crossed hatching use no pattern cell, so these switches are cleared in the
        // working copy and not merely hidden.
        c.biPatternCell = c.biPatternScale = 0;
        c.iCellLibrary = 0;
        spacing1 = c.biHatchSpacing, angle1 = c.biHatchAngle;
        // Crossed hatching shows a second spacing and angle under the same two switches as the
        // first. With biHatchSpacing on and biHatchAngle off, both spacings and 40675 appear, but
        // no angle.
        if (kind == QXSYMB_HATCH_CROSSHATCH)
            spacing2 = c.biHatchSpacing, angle2 = c.biHatchAngle;
        optPgShowAll(h, {35656, 35657, 35661, 35750, 37215}, false);
        optPgLabel(h, 35652, L"Hatch Spacing");
        optPgShowAll(h, {35652, 35654}, true);
        break;
    case QXSYMB_HATCH_AREAPATTERN:
        // An area pattern has a row and a column spacing but a single angle, so 36713 and 40676
        // stay hidden.
        spacing1 = spacing2 = c.biHatchSpacing;
        angle1 = c.biHatchAngle;
        patternCell = c.biPatternCell, patternScale = c.biPatternScale, library = c.iCellLibrary;
        optPgShow(h, 37215, false);
        optPgLabel(h, 35652, L"Row / Column Spacing");
        optPgShowAll(h, {35750, 35661, 35652, 35656, 35657, 35654}, true);
        break;
    case QXSYMB_HATCH_LINEARPATTERN:
        // A linear pattern takes neither spacing nor angle, so both switches are cleared. Turning
        // symbology off hides the colour, style and weight items but leaves their switches set.
        c.biHatchSpacing = c.biHatchAngle = 0;
        symbology = false;
        patternCell = c.biPatternCell, patternScale = c.biPatternScale, library = c.iCellLibrary;
        optPgShowAll(h, {35652, 35654}, false);
        optPgShowAll(h, {35750, 35656, 35657, 37215, 35661}, true);
        break;
    default:
        break;
    }
    optPgShow(h, 36710, spacing1);
    optPgShow(h, 36711, spacing2);
    optPgShow(h, 40675, spacing1 && spacing2);
    optPgShow(h, 36712, angle1);
    optPgShow(h, 36713, angle2);
    optPgShow(h, 40676, angle1 && angle2);
    optPgShowAll(h, {36714, 39944}, patternCell);
    optPgShow(h, 36715, patternScale);
    optPgShowAll(h, {36303, 39905}, library);
    optPgShowAll(h, {35650, 35651, 35660}, kind != QXSYMB_HATCH_LINEARPATTERN);
    optPgShowAll(h, {40355, 35010, 35012, 35011}, symbology);
    optPgShow(h, 38008, symbology && c.biHatchColour);
    optPgShow(h, 38010, symbology && c.biHatchStyle);
    optPgShow(h, 38009, symbology && c.biHatchWeight);
}

/* 5: the linear, shape, hatch, dimension, note and 3D object pages */
void optPgGeometryPages(const OptPgAllowed& a)
{
    const QXLIB_SYMBOLOGYDIALOG& d = symbologyDialog;
    // The any-element dialog stands in for both the shape and the hatch page; when it is open,
    // both blocks below work on that one dialog.
    MSDialog* any = optPgFind(FTEDIALOG_OPTS_AnyElement);
    MSDialog* shape = any ? any : optPgFind(FTEDIALOG_OPTS_Shape);
    MSDialog* hatch = any ? any : optPgFind(FTEDIALOG_OPTS_Hatch);
    if (shape || hatch)
    {
        if (shape)
        {
            optPgFillRules(shape, false, a);
            optPgEnable(shape, 36410, d.biShapePlaceCommand == 0);
        }
        if (hatch)
        {
            optPgFillRules(hatch, false, a);
            optPgHatchRules(hatch);
            optPgEnable(hatch, 36410, d.biHatchPlaceCommand == 0);
        }
        // Once a shape or hatch page has been served, the remaining dialogs are not looked up. The
        // chain below likewise serves only the first dialog it finds.
        return;
    }
    // The linear-shapes dialog takes precedence over the plain linear one, and only it gets the
    // fill rules.
    MSDialog* linearShapes = optPgFind(FTEDIALOG_OPTS_LinearShapes);
    MSDialog* linear = linearShapes ? linearShapes : optPgFind(FTEDIALOG_OPTS_Linear);
    if (linear)
    {
        if (linearShapes)
            optPgFillRules(linearShapes, true, a);
        optPgEnable(linear, 36410, d.biLinearPlaceCommand == 0);
    }
    else if (MSDialog* dim = optPgFind(FTEDIALOG_OPTS_Dimension))
        fteDim_updateDialog(dim);
    else if (MSDialog* note = optPgFind(FTEDIALOG_OPTS_Note))
    {
        optPgEnable(note, 36410, d.biNotePlaceCommand == 0);
        fteDim_updateDialog(note);
    }
    else if (MSDialog* solid = optPgFind(FTEDIALOG_OPTS_3DObject))
        optPgEnable(solid, 36410, d.bi3DPlaceCommand == 0);
}

/* the user data's word fields: hexadecimal for entry type 2, decimal for 3 */
void optPgWordFormats(MSDialog* o, int entryType)
{
    // Other entry types leave the formats alone; optPgUserData hides the word fields for them.
    if (entryType != 2 && entryType != 3)
        return;
    // The h modifier limits the display to 16 bits. The word 255 shows as 00FF for type 2 and 0255
    // for type 3, and 65535 shows as FFFF or, being signed in decimal, as -001.
    const MSWChar* display = entryType == 2 ? L"%04hX" : L"%04hd";
    const MSWChar* internal = entryType == 2 ? L"%x" : L"%d";
    for (Int32 id = 36424; id <= 36431; ++id)
        optPgForItem(o, id, [&](DialogItem* item) {
            mdlDialog_textSetInfo(item->rawItemP, nullptr, display, internal, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, false);
        });
}

/* the row of the word view the user data's spin box shows */
int optPgUserDataRow(MSDialog* o)
{
    // Row 0 is the answer when the spin box is missing or cannot be read, and also when its text
    // is negative or not a number.
    int row = 0;
    optPgForItem(o, 38662, [&](DialogItem* item) {
        MSValueDescr value = {};
        int          format = 0;
        MSWChar      text[32] = {};
        if (mdlDialog_itemGetValue(&format, &value, text, o, item->itemIndex, 31) == SUCCESS)
            row = int(wcstol(text, nullptr, 10));
    });
    return row < 0 ? 0 : row;
}

void optPgUserData(MSDialog* o)
{
    QXLIB_SYMBOLOGYDIALOG&  d = symbologyDialog;
    Checks&                 c = d.checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    const int  kind = d.iUserDataType;
    const int  entry = gSettings.dialog.fte.props.iUserDataEntryType;
    const bool words = entry == 2 || entry == 3;
    optPgWordFormats(o, entry);

    // A row is 16 bytes, or eight words, and rows is the index of the last row, not their number:
    // 16 bytes give 0, and 17 to 32 bytes give 1.
    const int rows = (r.iUserDataLength - 1) / 16;
    optPgForItem(o, 38662, [&](DialogItem* item) {
        const std::wstring maximum = std::to_wstring(rows < 0 ? 0 : rows);
        const bool         set = true;
        mdlDialog_textSetInfo(item->rawItemP, nullptr, nullptr, nullptr, nullptr, maximum.c_str(), nullptr, &set,
                              nullptr, nullptr, false);
    });
    // With a single row there is nothing to step through, so the spin box is disabled.
    optPgEnable(o, 38662, rows > 0);

    // The contents criterion cannot stand without the user data criterion. It is cleared before
    // contents is read from it, since that flag drives the visibility rules below.
    if (!c.iUserData)
        c.iUserDataContents = 0;
    const bool contents = c.iUserDataContents != 0;
    optPgShowAll(o, {39949, 36421, 37113}, c.iUserData);
    optPgShow(o, 38664, contents);
    optPgShow(o, 40429, contents && !words);
    optPgEnableAll(o, {40429, 38664}, kind != 4);
    for (Int32 id = 36424; id <= 36431; ++id)
        optPgShow(o, id, contents && words);
    optPgShow(o, 38662, contents && words && kind != 4);
    optPgShowAll(o, {36423, 37114, 37216}, contents);
    optPgShowAll(o, {38665, 37066}, contents && kind == 4);
    optPgEnable(o, 35322, c.iUserData);
    optPgEnable(o, 36421, kind == 0);
    optPgEnable(o, 35260, c.iLineStyleScale);
    const int row = optPgUserDataRow(o);
    const int wordCount = r.iUserDataLength / 2;
    // A field is usable only if its word lies within the data. With 20 bytes wordCount is 10, so
    // row 0 enables all eight fields and row 1 only the first two, words 8 and 9.
    for (int i = 0; i < 8; ++i)
        optPgEnable(o, 36424 + i, kind != 4 && words && row * 8 + i < wordCount);
}

/* wait and reset commands: the text names a key-in (mode 1) or a feature (mode 2) */
void optPgCommandText(MSDialog* o, Int32 id, bool on, int mode)
{
    // Restart takes no text, so the item is hidden. A feature name is shown but locked, and only a
    // key-in can be typed.
    optPgShow(o, id, on && mode != QXFEATURE_POSTPLACE_Restart);
    optPgLabel(o, id, mode == QXFEATURE_POSTPLACE_Feature ? L"Feature: " : L"Keyin: ");
    optPgEnable(o, id, mode == QXFEATURE_POSTPLACE_Keyin);
}

void optPgTagSummary()
{
    const QXLIB_SYMBOLOGYDIALOG& d = symbologyDialog;
    char* summary = gSettings.dialog.fte.tags.cMatchValueSummaryA;
    const size_t size = sizeof gSettings.dialog.fte.tags.cMatchValueSummaryA;
    // The rules are counted only while the tag value switch is on, so a list left behind in the
    // working copy reads as no rows. The caller synchronises its items after this has filled the
    // settings buffer.
    const int rules = d.checks.biTagValues ? fteOptionPages_countTagRules(d.required.cTagValuesA) : 0;
    if (rules == 0)
        snprintf(summary, size, "%s", "<No Rows Defined>");
    else if (rules == 1)
        snprintf(summary, size, "%s", "One tag value defined");
    else
        snprintf(summary, size, "%d %s", rules, "tag values defined");
}

/* 6: the items every option dialog (and the change-criteria dialog) shares */
void optPgCommonItems(MSDialog* o)
{
    QXLIB_SYMBOLOGYDIALOG& d = symbologyDialog;
    Checks&                c = d.checks;
    // A range cannot outlive its base criterion. These four are cleared before the range items are
    // shown by them and before fteDialog_anyRangesOn inspects the working copy.
    if (!c.iLevel)
        c.iLevelRange = 0;
    if (!c.iColour)
        c.iColourRange = 0;
    if (!c.iWeight)
        c.iWeightRange = 0;
    if (!c.iStyle)
        c.iStyleRange = 0;
    optPgEnable(o, 35122, c.iLevel);
    optPgEnable(o, 35123, c.iColour);
    optPgEnable(o, 35124, c.iWeight);
    optPgEnable(o, 35125, c.iStyle);
    optPgShowAll(o, {36262, 34060}, c.iLevelRange);
    optPgShowAll(o, {36263, 34061}, c.iColourRange);
    optPgShowAll(o, {36264, 34062}, c.iWeightRange);
    optPgShowAll(o, {36265, 34063}, c.iStyleRange);
    optPgShow(o, 35305, gSettings.config.bDraftByRanges && fteDialog_getDBP());
    // Drafting by ranges needs at least one range. Without one the switch is cleared, even when
    // the line above has hidden the item.
    optPgEnableOrClear(o, 35305, fteDialog_anyRangesOn(&d), c.iDraftByRanges);

    SymbFieldWide<64> style(d.required.cLineStyleA, sizeof d.required.cLineStyleA);
    // A style scale applies only to a custom line style. It is settled before optPgUserData and
    // item 36300 read it, and the drawing-scale flag falls with it.
    optPgEnableOrClear(o, 35258, c.iStyle && qxSymb_isCustomLineStyle(style.s), c.iLineStyleScale);
    if (!c.iLineStyleScale)
        d.required.iLineStyleScaleByDrawingScale = 0;

    optPgUserData(o);
    optPgShow(o, 38111, c.iModelName);
    // Two fields share the maximum size, and biMaxSizeByMemory picks between them, so at most one
    // is visible.
    optPgShow(o, 38661, c.iMaxSize && !c.biMaxSizeByMemory);
    optPgShow(o, 38660, c.iMaxSize && c.biMaxSizeByMemory);
    optPgShow(o, 37115, c.iMaxSize);
    optPgRedraw(o, 38661);
    optPgRedraw(o, 38660);
    optPgShow(o, 37051, c.iClass);
    optPgShow(o, 36300, c.iLineStyleScale);
    optPgShow(o, 36302, c.iGraphicGroup);

    optPgEnable(o, 35672, !c.iPostPlaceOrReset);
    optPgShowAll(o, {38124, 35671, 38123}, c.iPostPlace);
    optPgCommandText(o, 36718, c.iPostPlace, d.iPostPlaceMode);
    optPgShow(o, 38125, c.iOnReset);
    optPgCommandText(o, 36719, c.iOnReset, d.iOnResetMode);
    /* the next-feature button: one sub-item for the wait command, the next for reset */
    int sub = 0;
    // sub rises in item order, so the dialog must list the wait sub-item before the reset one;
    // swapped, each button would follow the other command.
    optPgForItem(o, 34498, [&](DialogItem* item) {
        const bool shown = sub == 0 ? c.iPostPlace && d.iPostPlaceMode == QXFEATURE_POSTPLACE_Feature
                                    : c.iOnReset && d.iOnResetMode == QXFEATURE_POSTPLACE_Feature;
        shown ? mdlDialog_itemShow(o, item->itemIndex, false) : mdlDialog_itemHide(o, item->itemIndex, false);
        ++sub;
    });
    optPgShow(o, 38659, gSettings.dialog.feature.keyin.iPlacement == 1);

    optPgTagSummary();
    optPgShowAll(o, {37194, 38663}, c.biTagCount);
    // Tags and tag values depend on tag sets, so both are dropped before their items are shown
    // below.
    if (!c.biTagSets)
        c.biTags = c.biTagValues = 0;
    optPgShowAll(o, {36703, 34203}, c.biTagSets);
    optPgEnableAll(o, {35542, 35545}, c.biTagSets);
    optPgShowAll(o, {36704, 34204}, c.biTags);
    optPgShowAll(o, {36705, 39083, 34207}, c.biTagValues);
    optPgShowAll(o, {36706, 34205}, c.biTagSymbology);
    optPgShowAll(o, {36707, 34206}, c.biTagMacro);
    const bool cell = d.iType == QXFEATURE_TYPE_Cell;
    optPgShowAll(o, {40328, 35025}, cell);
    optPgShow(o, 37118, cell && c.iCellTags);
    // This item is hidden for a cell only when cell tags are a criterion and biCellTagsRequired is
    // 0. With the criterion off it stays visible, although 37118 does not.
    optPgShow(o, 37119, cell && !(c.iCellTags && d.biCellTagsRequired == 0));
    mdlDialog_itemsSynch(o);
}

} // namespace

// Rules in the list are separated by semicolons; optPgTagSummary turns the count into its message.
int fteOptionPages_countTagRules(const char* rules)
{
    return fteEDF_countQuotedItems(rules, ';');
}

// Either dialog may be null. The options dialog is preferred for the button and the shared items,
// and the criteria dialog takes its place when there is none. With both null, the page dialogs
// found by id are still updated.
void fteOptionPages_update(MSDialog* options, int tabPage, MSDialog* criteria)
{
    const OptPgAllowed a = optPgAllowed(symbologyDialog);
    MSDialog*          o = options ? options : criteria;
    if (o)
    {
        int page = tabPage;
        // tabPage describes the options dialog, so when only the criteria dialog is given its own
        // tab control is asked for the active page.
        if (!options)
            page = qxTabPage_getActiveTabPageId(criteria, CHANGECRITERIA_ITEM_TabPages);
        optPgTabButton(o, page, symbologyDialog.checks);
    }

    MSDialog* any = optPgFind(FTEDIALOG_OPTS_AnyElement);
    // The text rules go to the first dialog found: any-element, then note, then text.
    MSDialog* text = any ? any : optPgFind(FTEDIALOG_OPTS_Note);
    if (!text)
        text = optPgFind(FTEDIALOG_OPTS_Text);
    if (text)
        optPgTextPage(text, criteria != nullptr, a);
    // This runs even when no text page is open, so a components dialog that no longer applies is
    // still closed.
    optPgStyleComponents(a);

    if (MSDialog* cell = any ? any : optPgFind(FTEDIALOG_OPTS_Cell))
        optPgCellPage(cell);

    optPgGeometryPages(a);

    // The shared items come last, so their closing synchronisation shows the switches as the page
    // rules left them.
    if (o)
        optPgCommonItems(o);
}
