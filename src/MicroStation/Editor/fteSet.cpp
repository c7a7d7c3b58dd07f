#include "fteSet.h"
#include "fteDialog.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "qxDialog.h"

MSDialog* fteSet_getDialog()
{
    return mdlDialog_find(FTESET_DIALOGID, nullptr);
}

bool fteSet_isDialog(MSDialog* dialog)
{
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
    for (const auto& m : marks)
        fteSet_setItemHighlight(dialog, m.type, m.id, flags[m.differs] && !flags[m.changed]);

    const QXLIB_SYMBOLOGYCHECKS& c = settings->checks;
    const Int32 toggles[] = {FTEDIALOG_ITEM_LevelCheck, FTEDIALOG_ITEM_ColourCheck, FTEDIALOG_ITEM_WeightCheck,
                             FTEDIALOG_ITEM_StyleCheck};
    const Int32 combos[] = {FTEDIALOG_ITEM_Level, FTEDIALOG_ITEM_Colour, FTEDIALOG_ITEM_Weight, FTEDIALOG_ITEM_Style};
    const bool  checks[] = {c.iLevel != 0, c.iColour != 0, c.iWeight != 0, c.iStyle != 0};
    for (int row = 0; row < 4; ++row)
    {
        qxDialog_itemVisible(dialog, toggles[row], RTYPE_ToggleButton, flags[row] != 0);
        qxDialog_itemVisible(dialog, combos[row], RTYPE_ComboBox, flags[row] && checks[row]);
    }
    qxDialog_itemVisible(dialog, FTEDIALOG_ITEM_DraftBox, RTYPE_GroupBox,
                         flags[FTESET_ROW_Hide] || flags[FTESET_ROW_HideMode]);
    qxDialog_itemVisible(dialog, FTEDIALOG_ITEM_Hide, RTYPE_ToggleButton, flags[FTESET_ROW_Hide] != 0);
    qxDialog_itemVisible(dialog, FTEDIALOG_ITEM_HideMode, RTYPE_OptionButton, flags[FTESET_ROW_HideMode] != 0);
    qxDialog_itemEnable(dialog, FTEDIALOG_ITEM_HideMode, RTYPE_OptionButton, gSettings.dialog.fte.draft.iHide != 0);
    mdlDialog_itemsSynch(dialog);
    return QX_SUCCESS;
}

int fteSet_getSymbology(QXLIB_SYMBOLOGYDIALOG* /*settings*/, FTE_MULTISET_FLAGS /*flags*/)
{
    mainUtility_logNotAvailable(TEXT("fteSet_getSymbology"));
    return QX_ERROR;
}

int fteSet_multiSetSymbology(QXLIB_SYMBOLOGYFEATURE* /*forest*/, FTE_MULTISET_FLAGS /*switches*/)
{
    mainUtility_logNotAvailable(TEXT("fteSet_multiSetSymbology"));
    return QX_ERROR;
}
