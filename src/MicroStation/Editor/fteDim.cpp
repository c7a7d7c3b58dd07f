/* The dimension and note option dialog: value items shown while their attribute is
   checked, range toggles usable only with their base attribute, the text size lock and
   the terminator symbol items by terminator type. */
#include "fteDim.h"
#include <cmath>
#include "featureRecord.h"
#include "mainSettings.h"
#include "mdlDialog.h"

namespace {

using Checks = QXLIB_SYMBOLOGYCHECKS;

/* sizes this close count as equal for the size lock */
constexpr double kFteDimSizeTolerance = 0.001;

// Runs apply on each item that carries the id, not just the first, since the loop goes on after a
// match. An id the dialog does not have is simply no work, so callers need not test for it.
template <typename F>
void fteDimForItem(MSDialog* db, Int32 id, F&& apply)
{
    // The count is read once, so apply may show, hide, enable or draw items but must not add or
    // remove any.
    const int count = mdlDialog_itemGetCount(db);
    for (int i = 0; i < count; ++i)
        if (DialogItem* item = mdlDialog_itemGetByIndex(db, i); item && item->id == id)
            apply(item);
}

// Takes the check or switch value as a bool: any nonzero value shows the items, zero hides them.
void fteDimShow(MSDialog* db, Int32 id, bool shown)
{
    fteDimForItem(db, id, [&](DialogItem* item) {
        shown ? mdlDialog_itemShow(db, item->itemIndex, false) : mdlDialog_itemHide(db, item->itemIndex, false);
    });
}

void fteDimEnable(MSDialog* db, Int32 id, bool enabled)
{
    fteDimForItem(db, id,
                  [&](DialogItem* item) { mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false); });
}

// Keeps a range switch from staying on while its base attribute is off. An enabled item leaves sw
// as it is; a disabled one sets it to 0 in the working copy, and the range value items shown by
// that switch are then hidden.
void fteDimEnableOrClear(MSDialog* db, Int32 id, bool enabled, Int32& sw)
{
    fteDimEnable(db, id, enabled);
    if (!enabled)
        sw = 0;
}

/* the value items each dimension check shows */
struct FteDimValueItem
{
    // A pointer to a member, so one table serves whatever Checks object it is applied to with
    // c.*check.
    Int32 Checks::*check;
    Int32          item;
};
// One row ties one check to one item id. A further value item that follows a single check needs
// only a row here; items that depend on more than one value are handled in fteDim_updateDialog.
const FteDimValueItem kFteDimValueItems[] = {
    {&Checks::iDimStackOffset, 36283},     {&Checks::iDimExtensionLines, 37180}, {&Checks::iDimExtColour, 38019},
    {&Checks::iDimExtWeight, 38020},       {&Checks::iDimExtStyle, 38021},       {&Checks::iDimExtOffset, 36284},
    {&Checks::iDimExtExtension, 36285},    {&Checks::iDimTerminatorFit, 37027},  {&Checks::iDimArrowHead, 37028},
    {&Checks::iDimTermWidth, 36289},       {&Checks::iDimTermHeight, 36290},     {&Checks::iDimMinLeader, 36291},
    {&Checks::iDimTermColour, 38022},      {&Checks::iDimTermWeight, 38023},     {&Checks::iDimTermStyle, 38024},
    {&Checks::iDimSymArrow, 37181},        {&Checks::iDimSymStroke, 37182},      {&Checks::iDimSymOrigin, 37183},
    {&Checks::iDimSymDot, 37184},          {&Checks::iDimSymNote, 37185},        {&Checks::iDimTextOrient, 37031},
    {&Checks::iDimJustification, 37032},   {&Checks::iDimTextFrame, 37033},      {&Checks::iDimNotesFrame, 37024},
    {&Checks::iDimLeftMargin, 36381},      {&Checks::iDimLowerMargin, 36382},    {&Checks::iDimTextFont, 38017},
    {&Checks::iDimTextColour, 38025},      {&Checks::iDimTextWeight, 38026},     {&Checks::iDimTextWidth, 36297},
    {&Checks::iDimTextHeight, 36296},      {&Checks::iDimTextLocation, 37112},   {&Checks::iDimAnnotationScale, 37193},
    {&Checks::iLevel, 38007},              {&Checks::iColour, 38008},            {&Checks::iStyle, 38010},
    {&Checks::iWeight, 38009},             {&Checks::iDimStyle, 38013},          {&Checks::iTextStyle, 38012},
};

/* each terminator: its check, its symbol and the character, font and cell items */
struct FteDimTerminator
{
    // While this check is off the terminator counts as having no type, whatever its symbol holds.
    Int32 Checks::*check;
    QXLIB_TERMINATORSYMBOL QXLIB_ELEMENTSYMBOLOGY::*symbol;
    Int32 character, font, cell;
};
// The three ids of a row run in the order character, font, cell, matching the struct; swapping
// them would show the wrong items for a type.
const FteDimTerminator kFteDimTerminators[] = {
    {&Checks::iDimSymArrow, &QXLIB_ELEMENTSYMBOLOGY::dimArrowSymbol, 36670, 36671, 36672},
    {&Checks::iDimSymStroke, &QXLIB_ELEMENTSYMBOLOGY::dimStrokeSymbol, 36673, 36674, 36675},
    {&Checks::iDimSymOrigin, &QXLIB_ELEMENTSYMBOLOGY::dimOriginSymbol, 36676, 36677, 36678},
    {&Checks::iDimSymDot, &QXLIB_ELEMENTSYMBOLOGY::dimDotSymbol, 36679, 36680, 36681},
    {&Checks::iDimSymNote, &QXLIB_ELEMENTSYMBOLOGY::dimNoteSymbol, 36682, 36683, 36684},
};
/* terminator types */
constexpr Int32 kFteDimTermSymbol = 1;
constexpr Int32 kFteDimTermCell = 2;

// Both checks must be on, otherwise one of the sizes is not in use and cannot be compared. With a
// tolerance of 0.001, 2.5 and 2.5004 count as equal, 2.5 and 2.502 do not.
bool fteDimSameSize(Int32 widthCheck, Int32 heightCheck, double width, double height)
{
    return widthCheck && heightCheck && std::fabs(width - height) <= kFteDimSizeTolerance;
}

} // namespace

// The steps depend on their order: range switches are cleared first, then the items they control
// are shown or hidden, then the lock is worked out and the items are synchronized with the values.
void fteDim_updateDialog(MSDialog* dialog)
{
    if (!dialog)
        return;
    // References into the shared working copy, so each assignment through c or r below changes the
    // feature being edited and not a local copy.
    QXLIB_SYMBOLOGYDIALOG&  d = symbologyDialog;
    Checks&                 c = d.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    const bool dimension = d.iType == QXFEATURE_TYPE_Dimension;
    const bool note = d.iType == QXFEATURE_TYPE_Note;

    fteDimEnableOrClear(dialog, 35346, c.iDimStyle, c.iDimStyleRange);
    // A dimension has its own text size checks, while a note uses the general ones. For a note
    // only the height range is adjusted here; the text style, font and width range switches keep
    // their values.
    if (dimension)
    {
        fteDimEnableOrClear(dialog, 35344, c.iTextStyle, c.iTextStyleRange);
        fteDimEnableOrClear(dialog, 35345, c.iTextFont, c.iFontRange);
        // With biScaleLock on, either size check is enough for both ranges. Example: width check
        // 0, height check 1 and lock 1 enable the width range; with lock 0 the same checks disable
        // it and set iTextWidthRange to 0.
        fteDimEnableOrClear(dialog, 35274, c.iDimTextWidth || (c.biScaleLock && c.iDimTextHeight), c.iTextWidthRange);
        fteDimEnableOrClear(dialog, 35275, c.iDimTextHeight || (c.biScaleLock && c.iDimTextWidth),
                            c.iTextHeightRange);
    }
    else if (note)
        fteDimEnableOrClear(dialog, 35275, c.iTextHeight || c.biScaleLock, c.iTextHeightRange);

    // Must follow the clearing above, or the value items of a range that has just been switched
    // off would stay visible.
    fteDimShow(dialog, 36656, c.iDimStyleRange);
    fteDimShow(dialog, 34152, c.iDimStyleRange);
    fteDimShow(dialog, 36654, c.iTextStyleRange);
    fteDimShow(dialog, 34151, c.iTextStyleRange);
    fteDimShow(dialog, 36655, c.iFontRange);
    fteDimShow(dialog, 36308, c.iTextWidthRange);
    fteDimShow(dialog, 36309, c.iTextHeightRange);

    // Derived anew on each call from the checks and sizes, so an earlier 1 does not survive once
    // the sizes differ or a check goes off.
    Int32& lock = gSettings.dialog.feature.iTextSizeLock;
    lock = 0;
    if (dimension && fteDimSameSize(c.iDimTextWidth, c.iDimTextHeight, r.dDimTextWidth, r.dDimTextHeight))
        lock = 1;
    else if (note && fteDimSameSize(c.iTextWidth, c.iTextHeight, r.dTextWidth, r.dTextHeight))
        lock = 1;
    fteDimForItem(dialog, 40660, [&](DialogItem* item) { mdlDialog_itemDrawEx(dialog, item->itemIndex, 0); });
    mdlDialog_itemsSynch(dialog);

    for (Int32 id : {35010, 35011, 35012, 35013, 35222, 35223, 35224, 35230, 35232, 35233, 35234, 35235, 35236,
                     35238, 35239, 35245, 35246, 35247, 35248, 35249, 35250, 35251, 35252, 35253, 35254, 35255,
                     35302, 35303})
        fteDimEnable(dialog, id, true);
    // Unlike the list above, this item is usable only while biDimPlaceCommand is 0.
    fteDimEnable(dialog, 36410, d.biDimPlaceCommand == 0);

    for (const FteDimValueItem& v : kFteDimValueItems)
        fteDimShow(dialog, v.item, c.*v.check != 0);
    // Needs two conditions, the check and the value itself, which is why it is not a row of the
    // table.
    fteDimShow(dialog, 36685, c.iDimAnnotationScale && r.bDimAnnotationScale);

    bool anyCell = false;
    for (const FteDimTerminator& t : kFteDimTerminators)
    {
        // An unchecked terminator gets type 0, which equals neither constant, so its three items
        // are all hidden. Type 1 shows character and font, type 2 shows only the cell.
        const Int32 type = c.*t.check ? (r.*t.symbol).iType : 0;
        anyCell = anyCell || type == kFteDimTermCell;
        fteDimShow(dialog, t.character, type == kFteDimTermSymbol);
        fteDimShow(dialog, t.font, type == kFteDimTermSymbol);
        fteDimShow(dialog, t.cell, type == kFteDimTermCell);
    }
    // One checked terminator of the cell type is enough. If the arrow is a cell and the dot a
    // symbol, the item is enabled; with no cell at all it is disabled and the uniform scale is
    // cleared.
    fteDimEnable(dialog, 35390, anyCell);
    if (!anyCell)
        r.bDimSymbolUniformScale = 0;
}
