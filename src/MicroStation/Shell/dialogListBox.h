/* The feature list boxes of the product's dialogs: which one a tool works on, and
   refilling one without losing its selection or scroll position. */
#pragma once
#include "mdlDialog.h"
#include "qxFeature.h"

/* list box of a Drafting dialog, and its tree */
#define DRAFTDIALOG_LISTBOX 36807
#define DRAFTDIALOG_TREE    57001
/* the owner a slot output names besides a Drafting slot (0 to 29) */
#define DIALOGLIST_OWNER_FTE  (-2)
#define DIALOGLIST_OWNER_NONE (-1)

/* The editor's list box (slot -2) while it is open, else list box 36807 of the first open
   Drafting dialog (slot = its index), else null (slot -1). slot may be null. */
RawItemHdr* dialog_getFTEorDraftListBox(int* slot);
/* The same for the dialog the last tool was started from (gSettings.dialog.pLastToolDialog):
   the editor's list box, or the Drafting dialog's tree 57001 when its slot shows a tree,
   else its list box 36807; null and -1 when none is recorded. */
RawItemHdr* dialog_getLastToolRawItemP(int* slot);
/* Refills the list box from the forest (featureListBox_update with these options), then
   reselects the rows of the features that were selected and scrolls back to the top row.
   0; 32768 without a list box (or a forest). */
int dialog_refreshFeatureListBox(RawItemHdr* listBox, QXLIB_SYMBOLOGYFEATURE* forest, int mode, UInt32 flagFilter,
                                 UInt32 typeMask, const char* filterText, int filterFields, bool showSeparateMenus,
                                 bool keepGroups, bool renumber, bool showDropdownContents);
