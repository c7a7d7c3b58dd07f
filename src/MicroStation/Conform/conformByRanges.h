/* The conform tool's draft-by-ranges prompt (dialog 65): the user picks, within what a
   feature allows, the values written onto an element. */
#pragma once
#include "DgnPlatform.h"
#include "mdlDialog.h"
#include "mdlResource.h"
#include "qxFeature.h"

#define CONFORM_DIALOGID_ByRanges 65

/* Items of dialog 65. */
#define CONFORM_BYRANGES_ITEM_DimStyle      38090
#define CONFORM_BYRANGES_ITEM_TextStyle     38091
#define CONFORM_BYRANGES_ITEM_Font          38092
#define CONFORM_BYRANGES_ITEM_Level         38093
#define CONFORM_BYRANGES_ITEM_Colour        38094
#define CONFORM_BYRANGES_ITEM_Style         38095
#define CONFORM_BYRANGES_ITEM_Weight        38096
#define CONFORM_BYRANGES_ITEM_Scale         38097
#define CONFORM_BYRANGES_ITEM_TextHeight    36632
#define CONFORM_BYRANGES_ITEM_TextWidth     36633
#define CONFORM_BYRANGES_ITEM_TextWidthHint 36634
#define CONFORM_BYRANGES_ITEM_TextHeightHint 36635
#define CONFORM_BYRANGES_ITEM_CellScaleX    36636
#define CONFORM_BYRANGES_ITEM_CellScaleY    36637
#define CONFORM_BYRANGES_ITEM_CellScaleZ    36638
#define CONFORM_BYRANGES_ITEM_CellScaleXHint 36639
#define CONFORM_BYRANGES_ITEM_CellScaleYHint 36640
#define CONFORM_BYRANGES_ITEM_CellScaleZHint 36641
#define CONFORM_BYRANGES_ITEM_ShowActualSize 35590
#define CONFORM_BYRANGES_ITEM_ApplyDrawingScale 59001
#define CONFORM_BYRANGES_ITEM_ScaleLock     (-13601)
#define CONFORM_BYRANGES_ITEM_Preview       40660
#define CONFORM_BYRANGES_ITEM_OK            1
#define CONFORM_BYRANGES_ITEM_Cancel        2

/* The dialog's resource table, for the application's resources. */
extern const MdlResourceEntry conformByRanges_resources[];
extern const int conformByRanges_resourceCount;

/* Closes the Drafting menu's by-ranges dialog and runs dialog 65 modally; on OK the picked
   values (gSettings.dialog.conform.byRanges) become the feature's required values: 0.
   32768 for a null feature or when the prompt was not confirmed. */
int conformDialog_getDraftByRangesSettings(QXLIB_SYMBOLOGYDIALOG* feature);

/* Closes dialog 65 when it is open. */
void conformByRangesHooks_close(void);
/* The feature the prompt serves, its settings copied to out: with the Conform dialog open,
   the candidate selected for the unmatched element (QX_ERROR without an unmatched element,
   a selected row or the candidate); with it closed, the feature with id
   gSettings.dialog.conform.ulByRangesFeatureId (0 and nothing copied when there is none). */
int conformByRangesHooks_getActiveFeature(QXLIB_SYMBOLOGYDIALOG* out);
/* _QUILLMARSH_DRAFT_BY_RANGES on and the served feature drafts by ranges. */
bool conformByRangesHooks_isFeatureConformByRanges(void);
/* Presets the prompt from the unmatched element and the served feature and arranges its
   items; nothing while dialog 65 is closed or no feature is served. */
void conformByRangesHooks_initializeFeature(void);
/* Rewrites the five hints "(%s)" with the feature's ranges times scale. */
void conformByRanges_updateHintsByScale(const QXLIB_SYMBOLOGYDIALOG* feature, double scale);

#define CONFORM_BYRANGES_HOOK_General  0xa064
#define CONFORM_BYRANGES_HOOK_ComboBox 0xa065
/* The hooks of dialog 65: the size texts and the show-actual-size toggle (0xa064), the
   symbology and scale lists and the drawing-scale icon (0xa065). */
void conformByRangesHooks_general(DialogItemMessage* message);
void conformByRangesHooks_comboBox(DialogItemMessage* message);
/* Rebuilds the level picker for the model and level and, where the feature draws them from
   its level, the colour, line-style and weight pickers, each limited to the feature's
   ranges. The picker builder's status; QX_ERROR while dialog 65 is closed or without a
   feature. */
int conformByRangesHooks_rebuildV8SymbologyByLevel(DgnModelRefP model, unsigned levelId, const char* levelName,
                                                  const QXLIB_SYMBOLOGYDIALOG* feature);
