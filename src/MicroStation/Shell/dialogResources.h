/* Resource dialogs of the shell that are bound to the settings record: the text prompt
   (dialog 66) and the Choose Cell dialog (dialog 49). The application registers the
   entries with its resources. */
#pragma once
#include "mdlDialog.h"
#include "mdlResource.h"

#define DIALOGID_ChooseCell 49
#define DIALOGID_TextPrompt 66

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

/* the text prompt (bound to gSettings.dialog.textPrompt) */
#define TEXTPROMPT_ITEM_Prompt   36720
#define TEXTPROMPT_ITEM_Text     36721
#define TEXTPROMPT_ITEM_Patterns 36722
#define TEXTPROMPT_ITEM_Help     36723
#define TEXTPROMPT_ITEM_Label1   36724   /* to 36728 */

extern const MdlResourceEntry dialogResources_entries[];
extern const int              dialogResources_entryCount;
