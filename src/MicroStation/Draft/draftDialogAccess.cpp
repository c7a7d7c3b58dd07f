/* Access to the Drafting dialogs' settings slots. */
#include "draftDialogAccess.h"
#include "mainSettings.h"

// Looks up filter settings that belong to one dialog by slot index. The per-slot accessors go
// through slotOf, which turns an index outside 0 to DRAFT_DIALOG_SLOTS - 1 into null. The pointers
// they return lie inside gSettings, so a write through one changes the live settings.
static DRAFT_DIALOG_SETTINGS* slotOf(int index)
{
    if (index < 0 || index >= DRAFT_DIALOG_SLOTS)
        return nullptr;
    return &gSettings.dialog.draft.dialog[index];
}

bool draftDialog_isDraftMenuType()
{
    return gSettings.dialog.draft.iActiveMenuType == 0;
}

UInt32* draftDialog_getFlagFilterP(int index)
{
    DRAFT_DIALOG_SETTINGS* slot = slotOf(index);
    return slot ? &slot->ulFeatureFlagMask : nullptr;
}

UInt32* draftDialog_getFeatureTypeMaskP(int index)
{
    DRAFT_DIALOG_SETTINGS* slot = slotOf(index);
    return slot ? &slot->ulFeatureTypeMask : nullptr;
}

char* draftDialog_getFilterString(int index)
{
    DRAFT_DIALOG_SETTINGS* slot = slotOf(index);
    return slot && slot->cStringFilterA[0] ? slot->cStringFilterA : nullptr;
}

int draftDialog_getFilterMode(int index)
{
    DRAFT_DIALOG_SETTINGS* slot = slotOf(index);
    return slot ? slot->iActiveFilter : 0;
}
