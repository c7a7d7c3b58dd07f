/* The Drafting menu's by-ranges dialog (dialog 101). */
#pragma once
#include "mdlDialog.h"
#include "qxFeature.h"

#define DRAFT_DIALOGID_ByRanges 101

/* Closes dialog 101 when it is open. */
void draftByRangesHooks_close();
/* Removes from the combo box's list (item comboId of db) the rows the feature does not
   allow for the picker kind (QXCOMBOBOX_LEVELNAMES .. QXCOMBOBOX_DIMSTYLES, not fills): a
   row stays when it is the required value or a member of the feature's allowed list. 0;
   QX_ERROR for an unknown kind or a missing dialog, combo box, list or feature. */
int draftByRangesHooks_filterV8SymbologyPickers(MSDialog* db, Int32 comboId, unsigned kind,
                                                const QXLIB_SYMBOLOGYDIALOG* feature, const char* levelName);
/* Whether the active feature (gSettings.dialog.draft.iActiveFeatureID in the forest) is
   drafted by ranges: _QUILLMARSH_DRAFT_BY_RANGES on and the feature's switch set. */
bool draftByRangesHooks_isFeatureDraftByRanges();
/* Sets dialog 101 up for the active feature; QX_ERROR when the dialog or the feature is
   missing. Dialog 101 does not exist in this version: logs the line naming itself and
   returns QX_ERROR. */
int draftByRangesHooks_initialiseFeature();
