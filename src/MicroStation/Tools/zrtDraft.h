/* The utility-company module's key-ins and tools: decorative street lights placed as cells
   carrying ZRT IDs, the active cell with a type letter, removing ZRT IDs, the URD project and
   report dialogs and the version box. Status 0 or QX_ERROR unless a function says otherwise. */
#pragma once
#include "DgnPlatform.h"
#include "mdlDialog.h"
#include "qxTypes.h"

struct ZRT_DECSL_Defs;

/* dialogs, hook and items */
#define ZRTDRAFT_DIALOGID_NewProject     105
#define ZRTDRAFT_DIALOGID_Report         106
#define ZRTDRAFT_HOOK_ToolSettings       0xa12e
#define ZRTDRAFT_ITEM_BrowseProject      34502
#define ZRTDRAFT_ITEM_BrowseReport       34503
#define ZRTDRAFT_ITEM_CreateProject      34504
#define ZRTDRAFT_ITEM_ViewReport         34505
#define ZRTDRAFT_ITEM_ExportReport       34506
#define ZRTDRAFT_ITEM_ProjectFile        36765
#define ZRTDRAFT_ITEM_ReportFile         36766
#define ZRTDRAFT_ITEM_ReportText         40171
#define ZRTDRAFT_ITEM_ReportCSV          40172
#define ZRTDRAFT_ITEM_RemoveOne          40173
#define ZRTDRAFT_ITEM_RemoveSelection    40174
#define ZRTDRAFT_ITEM_RemoveFence        40175
#define ZRTDRAFT_ITEM_RemoveModel        40176
#define ZRTDRAFT_ITEM_Pole               37220
#define ZRTDRAFT_ITEM_Bracket            37221
#define ZRTDRAFT_ITEM_Luminaire          37222
#define ZRTDRAFT_ITEM_PoleColour         37223
#define ZRTDRAFT_ITEM_BracketColour      37224
#define ZRTDRAFT_ITEM_LuminaireColour    37225
#define ZRTDRAFT_ITEM_TypeLetter         37726
/* the tool-settings item lists of the three tools */
#define ZRTDRAFT_ITEMLIST_StreetLight    37220
#define ZRTDRAFT_ITEMLIST_RemoveID       40173
#define ZRTDRAFT_ITEMLIST_CellWithType   37726

/* remove-ID scopes (gSettings.dialog.draft.zrt.iRemoveIDMode) */
#define ZRTDRAFT_REMOVE_OneElement   0
#define ZRTDRAFT_REMOVE_SelectionSet 1
#define ZRTDRAFT_REMOVE_Fence        2
#define ZRTDRAFT_REMOVE_Model        3

/* ---- the ZRT ID linkage on elements ---- */
/* Deletes every ZRT ID linkage (id 31575) from the descriptor and rewrites the element at
   filePos of the active model (*dscr null: it is read from there first). QX_ERROR when the
   element is missing or the rewrite fails. */
int zrtDraft_deleteZRTUDA(MSElementDescr** dscr, UInt32 filePos);

/* ---- key-ins ---- */
void cmd_zrtce_about(const MSWChar* unparsed);
void cmd_zrtce_decstreetlight_place(const MSWChar* unparsed);
void cmd_zrtce_decstreetlight_definitions(const MSWChar* unparsed);
void cmd_zrtce_decstreetlight_validation(const MSWChar* unparsed);
void cmd_zrtce_project_new(const MSWChar* unparsed);
void cmd_zrtce_project_save(const MSWChar* unparsed);
void cmd_zrtce_project_create(const MSWChar* unparsed);
void cmd_zrtce_removeid(const MSWChar* unparsed);
void cmd_zrtce_place_cellwithtype(const MSWChar* unparsed);

/* ---- remove-ID tool ---- */
void zrtDraft_removeIDAccept(DPoint3d* point, int view);
/* Scan callback: deletes the element's ZRT IDs; the first argument behind the progress text
   counts the elements changed (int*). */
int  zrtDraft_removeIDScanCallback(MSElementDescr** dscr, UInt32 filePos, UInt64 elementId, DgnModelRefP model,
                                   bool inside, UInt32 headerPos, va_list args);
/* Accepts only elements carrying a ZRT ID. */
int  zrtDraft_removeIDLocateFilter(int action, MSElement* element, DgnModelRefP model, UInt32 filePos,
                                   DPoint3d* point, int view);
void zrtDraft_resetRemoveID(void);

/* ---- street lights ---- */
void draftCmd_placeDSLCellAccept(DPoint3d* point, int view);
void draftCmd_placeDSLCellUpdate(DPoint3d* point, int view, int drawMode);
void draftCmd_rotateDSLCellReset(void);
void draftCmd_placeCellReset(void);
/* Fills the tool settings' option buttons from the combinations and corrects the choice. */
void draftCmd_updateDecSLDialog(void);
/* The street light's cell at point (rotated about the first point when rotate and
   pending), its name (512 characters) into name. quiet: no message for a missing cell. */
int  fileZRTControl_createDecSLCell(MSElementDescr** cell, WChar* name, ZRT_DECSL_Defs* defs, DPoint3d* point,
                                    DPoint3d* firstPoint, bool rotate, bool pending, int view, bool quiet);

/* ---- cell with a type letter ---- */
/* The letter of type (1 "A" to 26 "Z") beside the cell's range (high x, low y, the point's z);
   streetLight: the street lights' text standard, else font 27 and 2.5 master units. */
int  zrtDraft_buildTypeLetterText(MSElementDescr** text, MSElementDescr* cell, const DPoint3d* point, int type,
                                  int view, bool streetLight);
int  zrtDraft_getTypedCell(MSElementDescr** cell, const DPoint3d* point, int view, bool quiet);
void zrtDraft_placeCellWithTypeAccept(DPoint3d* point, int view);
void zrtDraft_placeCellWithTypeUpdate(DPoint3d* point, int view, int drawMode);

/* ---- URD project and report dialogs ---- */
void zrtDraft_browseProjectFile(MSDialog* db);
void zrtDraft_createProject(MSDialog* db);
void zrtDraft_browseReportFile(MSDialog* db);
void zrtDraft_exportReport(MSDialog* db);
void zrtDraft_viewReport(MSDialog* db);
const WChar* zrtDraft_getGlobalTextOutputFileName();
void         zrtDraft_setGlobalTextOutputFileName(const WChar* name);

/* Dialog hook 0xa12e of the tool settings and dialogs 105 and 106. */
void zrtDraftHooks_toolSettings(DialogItemMessage* message);

/* The module's dialogs and tool-settings item lists. */
extern const MdlResourceEntry zrtDraft_resources[];
extern const int              zrtDraft_resourceCount;
