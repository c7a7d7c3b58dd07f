/* Resource dialogs of the shell that are bound to the settings record: the text prompt
   (dialog 66), the Choose Cell dialog (dialog 49) and the range and level-map pickers. The
   application registers the entries with its resources. */
#pragma once
#include "mdlDialog.h"
#include "mdlResource.h"

#define DIALOGID_ChooseCell 49
#define DIALOGID_TextPrompt 66

/* the pickers' dialogs */
#define DIALOGID_LevelMap     33
#define DIALOGID_LevelNames   71
#define DIALOGID_ColourRanges 72
#define DIALOGID_StyleRanges  73
#define DIALOGID_WeightRanges 74
#define DIALOGID_FeatureTables 78
#define DIALOGID_LevelDialog  59003

/* the level lists of those dialogs */
#define LEVELMAP_ITEM_List     42220
#define LEVELNAMES_ITEM_List   36818
#define COLOURRANGES_ITEM_List 36819
#define WEIGHTRANGES_ITEM_List 36820
#define STYLERANGES_ITEM_List  36821
#define FEATURETABLES_ITEM_List 36810
#define LEVELDIALOG_ITEM_List  59800

/* the range texts (8-bit) and the level map */
#define COLOURRANGES_ITEM_Text 36831
#define STYLERANGES_ITEM_Text  36832
#define WEIGHTRANGES_ITEM_Text 36833
#define LEVELMAP_ITEM_Text     42221

/* the host's action buttons */
#define HOOKID_TextPrompt 0xa0b6   /* sets the prompt's title */

#define ITEMID_OK     (-3)
#define ITEMID_Cancel (-4)

/* Choose Cell (bound to gSettings.dialog.conform.chooseCell) */
#define CHOOSECELL_ITEM_Cells        36809   /* list box: name, description */
#define CHOOSECELL_ITEM_Libraries    38033   /* combo box */
#define CHOOSECELL_ITEM_Filter       36311
#define CHOOSECELL_ITEM_CellName     36312
#define CHOOSECELL_ITEM_XScale       36600
#define CHOOSECELL_ITEM_YScale       36603
#define CHOOSECELL_ITEM_ZScale       36604
#define CHOOSECELL_ITEM_DrawingScale 35311
#define CHOOSECELL_ITEM_TrueScale    59005
#define CHOOSECELL_ITEM_Browse       39905
#define CHOOSECELL_ITEM_ClearFilter  39945
#define CHOOSECELL_ITEM_Preview      40663
#define CHOOSECELL_ITEM_ScaleLock    40667

/* the text prompt (bound to gSettings.dialog.textPrompt) */
#define TEXTPROMPT_ITEM_Prompt   36720
#define TEXTPROMPT_ITEM_Text     36721
#define TEXTPROMPT_ITEM_Patterns 36722
#define TEXTPROMPT_ITEM_Help     36723
#define TEXTPROMPT_ITEM_Label1   36724   /* to 36728 */

extern const MdlResourceEntry dialogResources_entries[];
extern const int              dialogResources_entryCount;
