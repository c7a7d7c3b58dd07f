/* The Drafting dialogs' resources: dialogs 400 to 429, the item list they are built from,
   the Tools menu with its sub-menus and the pop-up menus. */
#pragma once
#include "mdlDialog.h"
#include "mdlResource.h"

extern const MdlResourceEntry draftDialog_resources[];
extern const int              draftDialog_resourceCount;

/* Inserts the Tools menu in front of the bar's menus and its sub-menus as cascades (a
   menu already there stays). The Tools menu, or null without a menu bar. */
MenuRef* draftDialogResources_insertToolsMenu(RawItemHdr* menuBar);
/* The type and id of the item at index of the Drafting item list; false past its end. */
bool draftDialogResources_getListItem(int index, UInt32* type, Int32* id);
