/* The Tools dialog: the display options of the conform run, hiding the features the
   drawing does not use, and the feature list those options act on. */
#pragma once
#include "mdlDialog.h"
#include "mdlResource.h"

#define TOOLSDIALOG_ID 31
#define TOOLSDIALOG_HOOK_Items 0xa047

/* display-mode toggles (each turns its mode on and the other two off), the zoom toggle,
   hiding unused features, and the feature list */
#define TOOLSDIALOG_ITEM_Flash      35060
#define TOOLSDIALOG_ITEM_Highlight  35061
#define TOOLSDIALOG_ITEM_Select     35062
#define TOOLSDIALOG_ITEM_Zoom       35063
#define TOOLSDIALOG_ITEM_HideUnused 35064
#define TOOLSDIALOG_ITEM_List       36805

extern const MdlResourceEntry toolsDialog_resources[];
extern const int              toolsDialog_resourceCount;

/* The Tools dialog when it is open, else null. */
MSDialog* toolsDialog_getDialogP(void);
/* Its feature list while the dialog is open, else null. */
RawItemHdr* toolsDialog_getListBoxP(void);
/* Refills its feature list from the forest, keeping the selection; QX_ERROR without it. */
int toolsDialog_refreshListBox(void);

/* Hook of the dialog's items. */
void toolsDialog_itemHook(DialogItemMessage* message);
