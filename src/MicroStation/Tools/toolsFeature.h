/* The feature picker (dialog 64): a modal list of the feature forest from which the user
   chooses features or groups; the chosen ones carry the selected flag afterwards. */
#pragma once
#include "mdlDialog.h"
#include "mdlResource.h"
#include "qxFeature.h"

#define TOOLSFEATURE_DIALOGID        64
#define TOOLSFEATURE_HOOK_ListBox    0xa0f3
#define TOOLSFEATURE_HOOK_FilterText 0xa0f4
#define TOOLSFEATURE_ITEM_ListBox    36817
#define TOOLSFEATURE_ITEM_FilterText 36667
#define TOOLSFEATURE_ITEM_ClearFilter 39966
/* characters of the filter text, without the terminator */
#define TOOLSFEATURE_FILTER_CHARS 31

/* Opens the picker modally over root (the forest when null or the forest itself) and
   leaves the chosen features flagged QXFEATURE_FLAG_Selected. listMode is a
   FEATURELIST_MODE_*; a null type or flag filter filters nothing; filterText (in/out, at
   most TOOLSFEATURE_FILTER_CHARS) and filterMode (in/out; null: the one remembered from the
   last OK) may be null; the display flags are the list's show-separate-menus,
   keep-groups-when-filtering and show-dropdown-contents switches. 0 when the user pressed
   OK; QX_ERROR otherwise, and at once in a non-graphical run. */
int toolsFeature_selectFeature(QXLIB_SYMBOLOGYFEATURE* root, const MSWChar* title, bool allowFeatures,
                               bool allowGroups, bool oneSelection, int listMode, const int* typeFilter,
                               const UInt32* flagFilter, MSWChar* filterText, int* filterMode,
                               bool showSeparateMenus, bool keepGroups, bool showDropdownContents);
/* The first feature of the tree that carries the selected flag, or null; with a settings
   record the feature's settings are copied into it. */
QXLIB_SYMBOLOGYFEATURE* toolsFeature_getNextSelected(QXLIB_SYMBOLOGYDIALOG* settings, QXLIB_SYMBOLOGYFEATURE* root);
/* Enables the picker's OK button only when its selected rows suit the open picker: at
   least one, exactly one in one-selection mode, no group unless groups are allowed and
   no feature unless features are allowed. Rows whose feature is not in the forest are
   skipped. Always 0. */
int toolsDialog_updateFeatureSelect(MSDialog* db, RawItemHdr* listBox);

/* The picker's clear-filter action (its clear button and the clear-filter key-in): empties
   the filter text, the picker's and its text item's, synchronises the dialog, refills the
   list with the picker's options and disables the clear button. Always 0; nothing for a
   null dialog. */
int toolsFeature_clearFilter(MSDialog* db);

void toolsFeatureHooks_listBox(DialogItemMessage* message);
/* The hook of the filter text and of the clear button. */
void toolsFeatureHooks_filterText(DialogItemMessage* message);

extern const MdlResourceEntry toolsFeature_resources[];
extern const int              toolsFeature_resourceCount;
