/* The change-criteria prompt (dialog 96): the user edits a copy of a feature's settings,
   for example which attributes a change shall write, on the option pages of its type. */
#pragma once
#include "mdlDialog.h"
#include "mdlResource.h"
#include "qxFeature.h"

#define CHANGECRITERIA_DIALOGID       96
#define CHANGECRITERIA_HOOK_Dialog    0xa125
#define CHANGECRITERIA_HOOK_TabPages  0xa126
#define CHANGECRITERIA_ITEM_TabPages  42324
#define CHANGECRITERIA_ITEM_Text      40426

/* Copies the settings into the editor's working copy, opens dialog 96 modally with the
   title and text and, on OK, rebuilds the working copy's key-in text and copies it back.
   0; QX_ERROR when cancelled, without settings, or when the settings are the working copy
   itself. */
int conformChangeCriteria_getSymbology(QXLIB_SYMBOLOGYDIALOG* settings, const MSWChar* title, const MSWChar* text);

void conformChangeCriteriaHooks_dialog(DialogMessage* message);
void conformChangeCriteriaHooks_tabPageList(DialogItemMessage* message);

extern const MdlResourceEntry conformChangeCriteria_resources[];
extern const int              conformChangeCriteria_resourceCount;
