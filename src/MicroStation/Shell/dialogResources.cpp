/*
 * Lays out the shell's modal dialogs as constant tables that the host reads as resources. Item
 * rows hold a position, a label, the settings field as a text path and a hook number; the boxes
 * point to the item arrays, and the exported entries point to the boxes. Data passes through the
 * settings record: the calling code fills the fields, the bound items show and change them, and
 * the caller reads them back after OK. Items without a path depend on their hook for content, and
 * the hook numbers are resolved by the table in mainHooks.cpp.
 */
#include "toolsEnterText.h"
#include "dialogResources.h"
#include "cellSettingsDialog.h"

// These prefixes join with the literal after them, so CC "scaleS.x" becomes
// "gSettings.dialog.conform.chooseCell.scaleS.x". The compiler sees only text: a field renamed in
// the settings record still builds here, but its item no longer finds it, so the paths must be
// changed by hand.
#define CC "gSettings.dialog.conform.chooseCell."
#define TP "gSettings.dialog.textPrompt."
#define PK "gSettings.dialog.pickers."
// Valid for true arrays only; given a pointer it would compile and yield a wrong count.
#define COUNT(items) int(sizeof(items) / sizeof(items[0]))

/* the library list comes first: its creation attaches the library the cell list shows */
#define CCH CELLSETTINGS_HOOK_Items
// The fields named here are those dialog_getCellFromSelector fills before the dialog opens and
// reads after OK. The cell list, the icons, the scale lock and the preview have no path, as they
// show no single field; their hooks do the work. The three scale items reach into the members of
// one point, so they are returned together as one scale.
static const DialogItemRsc chooseCellItems[] = {
    {RTYPE_ComboBox, CHOOSECELL_ITEM_Libraries, {6, 130, 220, 12}, L"Library:", CC "cCellLibraryA", CCH, 0, 0, nullptr, 0},
    {RTYPE_ListBox, CHOOSECELL_ITEM_Cells, {6, 6, 220, 120}, L"Cells", nullptr, CCH, 0, 0, nullptr, 0},
    {RTYPE_Text, CHOOSECELL_ITEM_Filter, {6, 146, 120, 12}, L"Filter:", CC "cFilterStringA", CCH, 0, 0, nullptr, 0},
    {RTYPE_IconCmd, CHOOSECELL_ITEM_ClearFilter, {130, 146, 12, 12}, nullptr, nullptr, CCH, 0, 0, nullptr, 0},
    {RTYPE_Text, CHOOSECELL_ITEM_CellName, {6, 162, 120, 12}, L"Cell:", CC "cCellNameA", CCH, 0, 0, nullptr, 0},
    {RTYPE_IconCmd, CHOOSECELL_ITEM_Browse, {130, 130, 12, 12}, nullptr, nullptr, CCH, 0, 0, nullptr, 0},
    {RTYPE_Text, CHOOSECELL_ITEM_XScale, {236, 6, 60, 12}, L"X Scale:", CC "scaleS.x", CCH, 0, 0, nullptr, 0},
    {RTYPE_Text, CHOOSECELL_ITEM_YScale, {236, 22, 60, 12}, L"Y Scale:", CC "scaleS.y", CCH, 0, 0, nullptr, 0},
    {RTYPE_Text, CHOOSECELL_ITEM_ZScale, {236, 38, 60, 12}, L"Z Scale:", CC "scaleS.z", CCH, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, CHOOSECELL_ITEM_DrawingScale, {236, 54, 100, 12}, L"Apply Drawing Scale",
     CC "iApplyDrawingScale", CCH, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, CHOOSECELL_ITEM_TrueScale, {236, 70, 100, 12}, L"True Scale", CC "iTrueScale", CCH, 0, 0,
     nullptr, 0},
    /* the scale lock; the option item hook draws it and keeps the scales together */
    {RTYPE_Generic, CHOOSECELL_ITEM_ScaleLock, {300, 6, 12, 44}, nullptr, nullptr, 0xa02a, 0, 0, nullptr, 0},
    {RTYPE_Generic, CHOOSECELL_ITEM_Preview, {236, 86, 100, 70}, nullptr, nullptr, CELLSETTINGS_HOOK_Preview, 0, 0,
     nullptr, 0},
    {RTYPE_PushButton, ITEMID_OK, {236, 162, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
};

// The field cText is bound twice, to the plain text item and to the combo box, and cPatterns is
// bound twice as well, so either item works on the same text. In the label rows the number added
// to the id and the index in the path must move together: TEXTPROMPT_ITEM_Label1 + 2 shows
// cLabels[2]. dialog_getTextModal fills exactly these five.
static const DialogItemRsc textPromptItems[] = {
    {RTYPE_Text, TEXTPROMPT_ITEM_Prompt, {6, 6, 300, 12}, nullptr, TP "cPrompt", 0, 0, 0, nullptr, 0},
    {RTYPE_Text, TEXTPROMPT_ITEM_Text, {6, 22, 300, 12}, nullptr, TP "cText", 0, 0, 0, nullptr, 0},
    {RTYPE_Text, TEXTPROMPT_ITEM_Patterns, {6, 38, 300, 12}, L"Format:", TP "cPatterns", 0, 0, 0, nullptr, 0},
    {RTYPE_MLText, TEXTPROMPT_ITEM_Help, {6, 54, 300, 48}, nullptr, TP "cHelp", 0, 0, 0, nullptr, 0},
    {RTYPE_Text, TEXTPROMPT_ITEM_Label1, {6, 106, 60, 12}, nullptr, TP "cLabels[0]", 0, 0, 0, nullptr, 0},
    {RTYPE_Text, TEXTPROMPT_ITEM_Label1 + 1, {66, 106, 60, 12}, nullptr, TP "cLabels[1]", 0, 0, 0, nullptr, 0},
    {RTYPE_Text, TEXTPROMPT_ITEM_Label1 + 2, {126, 106, 60, 12}, nullptr, TP "cLabels[2]", 0, 0, 0, nullptr, 0},
    {RTYPE_Text, TEXTPROMPT_ITEM_Label1 + 3, {186, 106, 60, 12}, nullptr, TP "cLabels[3]", 0, 0, 0, nullptr, 0},
    {RTYPE_Text, TEXTPROMPT_ITEM_Label1 + 4, {246, 106, 60, 12}, nullptr, TP "cLabels[4]", 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, ITEMID_OK, {80, 124, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, ITEMID_Cancel, {170, 124, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
    /* suggestions and templates, the prompt, the templates with their hints, the preview */
    {RTYPE_ComboBox, TOOLSENTERTEXT_ITEM_Combo, {6, 142, 300, 12}, nullptr, TP "cText", TOOLSENTERTEXT_HOOK_Combo, 0,
     0, nullptr, 0},
    {RTYPE_MLText, TOOLSENTERTEXT_ITEM_Prompt, {6, 158, 300, 24}, nullptr, nullptr, TOOLSENTERTEXT_HOOK_Prompt, 0, 0,
     nullptr, 0},
    {RTYPE_Text, 36406, {6, 186, 80, 12}, L"Templates:", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_MLText, 36652, {90, 186, 216, 24}, nullptr, TP "cPatterns", 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 34140, {6, 214, 60, 14}, L"Hints", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_MLText, 36420, {70, 214, 236, 24}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_GroupBox, 40354, {312, 6, 120, 120}, L"Preview", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_Generic, TOOLSENTERTEXT_ITEM_Preview, {318, 18, 108, 102}, nullptr, nullptr, TOOLSENTERTEXT_HOOK_Preview, 0,
     0, nullptr, 0},
};

/* the pickers' action buttons */
#define PICKER_BUTTONS(y)                                                                                     \
    {RTYPE_PushButton, ITEMID_OK, {60, y, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},         \
    {RTYPE_PushButton, ITEMID_Cancel, {140, y, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0}

// The list has a hook but no path, while the text below it is bound to the 8-bit field that
// dialog_getColourRanges reads after OK. A choice in the list therefore counts only once it stands
// in that text. The buttons start at 126 and are 14 high, so they end at 140, inside the box
// height of 146.
static const DialogItemRsc colourRangeItems[] = {
    {RTYPE_ListBox, COLOURRANGES_ITEM_List, {6, 6, 248, 96}, L"Colours", nullptr, 0xa073, 0, 0, nullptr, 0},
    {RTYPE_Text, COLOURRANGES_ITEM_Text, {6, 108, 248, 12}, L"Colours:", PK "cColourRangesA", 0, 0, 0, nullptr, 0},
    PICKER_BUTTONS(126),
};

// Same layout as the colours, with its own hook and field; dialog_getWeightRanges relies on the
// path naming cWeightRangesA.
static const DialogItemRsc weightRangeItems[] = {
    {RTYPE_ListBox, WEIGHTRANGES_ITEM_List, {6, 6, 248, 96}, L"Weights", nullptr, 0xa074, 0, 0, nullptr, 0},
    {RTYPE_Text, WEIGHTRANGES_ITEM_Text, {6, 108, 248, 12}, L"Weights:", PK "cWeightRangesA", 0, 0, 0, nullptr, 0},
    PICKER_BUTTONS(126),
};

// The path must stay on cStyleRangesA, the field dialog_getStyleRanges fills and reads.
static const DialogItemRsc styleRangeItems[] = {
    {RTYPE_ListBox, STYLERANGES_ITEM_List, {6, 6, 248, 96}, L"Styles", nullptr, 0xa075, 0, 0, nullptr, 0},
    {RTYPE_Text, STYLERANGES_ITEM_Text, {6, 108, 248, 12}, L"Styles:", PK "cStyleRangesA", 0, 0, 0, nullptr, 0},
    PICKER_BUTTONS(126),
};

// Unlike the three range texts, this one is bound to a field of wide characters, which
// dialog_getLevelMap copies back whole.
static const DialogItemRsc levelMapItems[] = {
    {RTYPE_ListBox, LEVELMAP_ITEM_List, {6, 6, 248, 96}, L"Levels", nullptr, 0xa049, 0, 0, nullptr, 0},
    {RTYPE_Text, LEVELMAP_ITEM_Text, {6, 108, 248, 12}, L"Levels:", PK "cLevelMap", 0, 0, 0, nullptr, 0},
    PICKER_BUTTONS(126),
};

/* the lists read their choice back into the growing texts themselves */
static const DialogItemRsc levelNameItems[] = {
    {RTYPE_ListBox, LEVELNAMES_ITEM_List, {6, 6, 248, 114}, L"Levels", nullptr, 0xa072, 0, 0, nullptr, 0},
    PICKER_BUTTONS(126),
};

// Without a text item the list can be 114 high instead of 96 and ends at 120, still above the
// buttons at 126. The tables chosen are kept in a growing text behind a pointer, not in a fixed
// field, so no item is bound to it.
static const DialogItemRsc featureTableItems[] = {
    {RTYPE_ListBox, FEATURETABLES_ITEM_List, {6, 6, 248, 114}, L"Feature Tables", nullptr, 0xa0f5, 0, 0, nullptr, 0},
    PICKER_BUTTONS(126),
};

// The order counts, because the entries below pick their box by index. The text prompt has an
// empty title here since its hook sets the title when the window is created, and a hook number of
// 0 means that the box has none.
static const DialogBoxRsc boxes[] = {
    {DIALOGID_ChooseCell, L"Choose Cell", CELLSETTINGS_HOOK_Dialog, 0, {0, 0, 344, 184}, chooseCellItems, COUNT(chooseCellItems)},
    {DIALOGID_TextPrompt, L"", TOOLSENTERTEXT_HOOK_Dialog, 0, {0, 0, 312, 144}, textPromptItems, COUNT(textPromptItems)},
    {DIALOGID_ColourRanges, L"Colour Ranges", 0, 0, {0, 0, 260, 146}, colourRangeItems, COUNT(colourRangeItems)},
    {DIALOGID_WeightRanges, L"Weight Ranges", 0, 0, {0, 0, 260, 146}, weightRangeItems, COUNT(weightRangeItems)},
    {DIALOGID_StyleRanges, L"Style Ranges", 0, 0, {0, 0, 260, 146}, styleRangeItems, COUNT(styleRangeItems)},
    {DIALOGID_LevelMap, L"Levels", 0, 0, {0, 0, 260, 146}, levelMapItems, COUNT(levelMapItems)},
    {DIALOGID_LevelNames, L"Select Levels", 0, 0, {0, 0, 260, 146}, levelNameItems, COUNT(levelNameItems)},
    {DIALOGID_FeatureTables, L"Feature Tables", 0, 0, {0, 0, 260, 146}, featureTableItems, COUNT(featureTableItems)},
};

// Each id must match the box at its index: a box inserted in the middle of the array shifts all
// later ones, and DIALOGID_LevelMap, say, would then open a different dialog. The size covers the
// box record alone; its items are reached through a pointer, which holds because the arrays are
// static and live as long as the module.
const MdlResourceEntry dialogResources_entries[] = {
    {RTYPE_DialogBox, DIALOGID_ChooseCell, &boxes[0], sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, DIALOGID_TextPrompt, &boxes[1], sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, DIALOGID_ColourRanges, &boxes[2], sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, DIALOGID_WeightRanges, &boxes[3], sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, DIALOGID_StyleRanges, &boxes[4], sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, DIALOGID_LevelMap, &boxes[5], sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, DIALOGID_LevelNames, &boxes[6], sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, DIALOGID_FeatureTables, &boxes[7], sizeof(DialogBoxRsc)},
};
// A constant at this level is private to its source file unless an extern declaration comes first,
// so the include of dialogResources.h is what lets other modules link to the table and its count.
const int dialogResources_entryCount = COUNT(dialogResources_entries);
