/* Drafting a feature: the pick dispatcher (place, conform to the selection, conform change),
   the statement sender, the conform-to-selection tool, drafting by id and the Drafting
   menu's open command. */
#pragma once
#include "DgnPlatform.h"
#include "mdlDialog.h"
#include "qxFeature.h"

/* the key-in of draftCmd_draftFeatureById */
#define DRAFT_CMD_DraftFeatureById 0x030A000000000000ULL
/* the key-in of draftDialog_openDraftingMenu */
#define DRAFT_CMD_OpenDraftingMenu 0x0304000000000000ULL

/* gSettings.dialog.draft.iActiveCmdType */
#define DRAFT_CMDTYPE_Place             0
#define DRAFT_CMDTYPE_ConformSelection  1
#define DRAFT_CMDTYPE_ConformChange     4

/* Input sources of the sent statements: every statement, and the first "place text". */
#define DRAFT_KEYIN_SOURCE          418
#define DRAFT_KEYIN_SOURCE_LITERAL  400

/* A pick of a feature (or, without one, of the id under root): a separator is refused; while
   the Conform dialog shows an unmatched element the feature is selected among its matches;
   with a selection set (Conform dialog closed) a tool starts that changes the selected
   elements to the feature; otherwise the key-in text is sent. window (may be null) shows the
   action in its title. A feature outside its model template shows the template warning.
   0; QX_ERROR for a separator, an unknown feature, a refused model, a failed send or match
   (a refused model while conforming a selection gives 0). name and keyin are 8-bit text. */
int draft_callByFeature(MSDialog* window, QXLIB_SYMBOLOGYFEATURE* root, QXLIB_SYMBOLOGYFEATURE* feature,
                        const char* name, const char* keyin, int id);
/* Sends the key-in text's statements to the host's input queue in order, rewritten for the
   drawing scale, the annotation scale, colour names, quoted names and the text placement
   method of the feature with id in the forest. 0; QX_ERROR for a null or empty text. */
int draft_callFeatureKeyin(const char* keyin, int id);
/* Selects the feature's candidate in the open Conform dialog. QX_ERROR when the dialog is
   not open, else conformDialog_selectMatchingFeature's result. */
int draft_matchConformFeature(QXLIB_SYMBOLOGYFEATURE* feature);
/* The conform-to-selection tool: a data point changes the selected elements to the active
   feature and ends the tool; a reset ends it (title "Drafting Menu", conform run stopped,
   default command). */
void draft_dataFunc(DPoint3d* point, int view);
void draft_resetFunc();
/* Handler of DRAFT_CMD_DraftFeatureById: sends the key-in text of the feature whose decimal
   id is the argument; nothing for 0, no argument or an unknown id. */
void draftCmd_draftFeatureById(const MSWChar* unparsed);
/* Closes the open Drafting dialogs and opens the Drafting menu again on the feature forest.
   QX_ERROR when no Drafting dialog is open or the menu does not open again; else 0. */
int draft_initialise();
/* Callback of draft_modifyFeatureList: non-zero stops the walk. */
typedef int (*DraftModifyFeatureFunc)(QXLIB_SYMBOLOGYFEATURE* feature, void* userData);
/* Walks first and its siblings depth first, skipping features hidden in the current menu
   mode or flagged 0x20 and descending only into shown ones. userData (may be null) is an
   array whose fifth 64-bit word is a counter restored after each sibling. The feature the
   callback stopped at, or null. */
QXLIB_SYMBOLOGYFEATURE* draft_modifyFeatureList(QXLIB_SYMBOLOGYFEATURE* first, DraftModifyFeatureFunc callback,
                                                void* userData);
/* Handler of DRAFT_CMD_OpenDraftingMenu: with an argument drafts the feature of that full
   name; without one checks the login and the drafting right, then opens the Drafting menu. */
void draftDialog_openDraftingMenu(const MSWChar* unparsed);
