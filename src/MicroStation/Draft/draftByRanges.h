/* The Drafting menu's by-ranges dialog (dialog 101). */
#pragma once
#include "DgnPlatform.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "qxFeature.h"

#define DRAFT_DIALOGID_ByRanges 101

/* Items of dialog 101. */
#define DRAFT_BYRANGES_ITEM_Level            38101
#define DRAFT_BYRANGES_ITEM_Colour           38103
#define DRAFT_BYRANGES_ITEM_Style            38104
#define DRAFT_BYRANGES_ITEM_Weight           38105
#define DRAFT_BYRANGES_ITEM_DimStyle         38107
#define DRAFT_BYRANGES_ITEM_TextStyle        38108
#define DRAFT_BYRANGES_ITEM_Font             38109
#define DRAFT_BYRANGES_ITEM_Scale            38110
#define DRAFT_BYRANGES_ITEM_TextHeight       36612
#define DRAFT_BYRANGES_ITEM_TextWidth        36613
#define DRAFT_BYRANGES_ITEM_TextWidthHint    36614
#define DRAFT_BYRANGES_ITEM_TextHeightHint   36615
#define DRAFT_BYRANGES_ITEM_CellScaleX       36616
#define DRAFT_BYRANGES_ITEM_CellScaleY       36617
#define DRAFT_BYRANGES_ITEM_CellScaleZ       36618
#define DRAFT_BYRANGES_ITEM_CellScaleXHint   36620
#define DRAFT_BYRANGES_ITEM_CellScaleYHint   36621
#define DRAFT_BYRANGES_ITEM_CellScaleZHint   36622
#define DRAFT_BYRANGES_ITEM_ShowActualSize   35591
#define DRAFT_BYRANGES_ITEM_ApplyDrawingScale 59002
#define DRAFT_BYRANGES_ITEM_ScaleLock        (-13601)
#define DRAFT_BYRANGES_ITEM_Group            40660

#define DRAFT_BYRANGES_HOOK_Dialog   0xa07d
#define DRAFT_BYRANGES_HOOK_ComboBox 0xa05e
#define DRAFT_BYRANGES_HOOK_General  0xa05d

/* the text-colour key-in queued with a text feature's colour */
#define DRAFT_BYRANGES_CMD_TextColour 0x0701000000000000ULL
/* the icon of every row of the scale box */
#define DRAFT_BYRANGES_ICON_Scale 39915

/* The dialog's resource table, for the application's resources. */
extern const MdlResourceEntry draftByRanges_resources[];
extern const int draftByRanges_resourceCount;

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
/* Sets dialog 101 up for the active feature: the chosen values from its required ones, the
   shown sizes at the current factor, the hints, which items show and are enabled, the
   pickers for its level and the dialog's size. QX_ERROR when the dialog or the feature is
   missing (nothing changed); else 0. */
int draftByRangesHooks_initialiseFeature();
/* Rebuilds the level picker and, where ByLevel is in play, the colour, line-style and
   weight pickers of dialog 101 for the level (levelTableModel holds the level table), each
   limited to what the active feature allows. The picker builder's status; QX_ERROR without
   dialog 101 or an active feature. */
int draftByRangesHooks_rebuildV8SymbologyByLevel(DgnModelRefP model, DgnModelRefP levelTableModel, unsigned levelId,
                                                 const char* levelName);
/* Makes cTextFontNameA the active font and, unless the feature is of type Any Element, sends
   the shown height and then the shown width as key-ins. */
void draftByRangesHooks_resetActive(const QXLIB_SYMBOLOGYDIALOG* feature);
/* Sizes dialog db for the feature's type (dialog units): text, dimension and note 240 x 240;
   cells 240 x 156 (drawing-scale mode 1) or 240 x 204; others 222 x 90. */
void draftByRangesHooks_resize(MSDialog* db, const QXLIB_SYMBOLOGYDIALOG* feature);
/* Send "th=%lf" / "tw=%lf" (dimension: "dimension text height %lf" / "dimension text width
   %lf") in master units through the active feature's key-in sender. */
void draftByRanges_sendTextHeightCmd(double height, bool dimension);
void draftByRanges_sendTextWidthCmd(double width, bool dimension);
/* Sets cell (row, column) of the scale list to the scale text: its value the number, the
   active drawing scale (within 0.001) shown "%s (Active)" in font 3, every cell with the
   scale icon. A missing row at the end is added. 0; QX_ERROR for a null list or text, a
   text that is no number or a row beyond the end. */
int draftByRanges_insertMultiscaleStringToListModel(ListModel* list, const wchar_t* scaleText, int row, int column);
/* Rewrites the five hints "(%s)" with the feature's ranges times scale. */
void draftByRanges_updateHintsByScale(const QXLIB_SYMBOLOGYDIALOG* feature, double scale);
/* One hint: "(" + the range times scale + ")", the range cut after at most 56 characters
   with "..." appended when it is longer; empty for an empty range. distance: the range is
   a list of distances. Shared with the conform tool's prompt. */
void draftByRanges_formatHint(char* hint, size_t hintBytes, const char* range, size_t rangeBytes, double scale,
                              bool distance);

/* The hooks of dialog 101: the dialog (0xa07d), the combo boxes (0xa05e), the size texts and
   the toggles (0xa05d). */
void draftByRangesHooks_dialog(DialogMessage* message);
void draftByRangesHooks_comboBox(DialogItemMessage* message);
void draftByRangesHooks_general(DialogItemMessage* message);
