/* The feature option commands of the feature table editor: pickers over the active model's
   levels, symbology, styles, fonts and tags, the tag-value and string-pattern editors, the
   chained feature, the feature to match, the VBA project, the cell library, the cell data
   fields and the template feature. Each writes one field of the editor's working copy
   (symbologyDialog) and then synchronises the open change-criteria dialog (96) or has the
   editor save the working copy into the selected feature. */
#pragma once
#include "DgnPlatform.h"
#include "mdlTypes.h"

struct DPoint3d;

/* Command numbers of the option dialogs' buttons. */
#define FTEOPTIONS_CMD_PickLevels            0x0310110000000000ULL
#define FTEOPTIONS_CMD_PickColourRanges      0x0310120000000000ULL
#define FTEOPTIONS_CMD_PickWeightRanges      0x0310130000000000ULL
#define FTEOPTIONS_CMD_PickStyleRanges       0x0310140000000000ULL
#define FTEOPTIONS_CMD_PickTextStyles        0x0310150000000000ULL
#define FTEOPTIONS_CMD_PickDimensionStyles   0x0310160000000000ULL
#define FTEOPTIONS_CMD_PickFonts             0x0310170000000000ULL
#define FTEOPTIONS_CMD_TextStyleComponents   0x0310100000000000ULL
#define FTEOPTIONS_CMD_PickAllowedTags       0x0310200000000000ULL
#define FTEOPTIONS_CMD_PickTagSets           0x0310210000000000ULL
#define FTEOPTIONS_CMD_ReadTags              0x0310220000000000ULL
#define FTEOPTIONS_CMD_PickFeatureToMatch    0x0310230000000000ULL
#define FTEOPTIONS_CMD_PickVBAProject        0x0310240000000000ULL
#define FTEOPTIONS_CMD_EditTagValues         0x0310250000000000ULL
#define FTEOPTIONS_CMD_PickChainedFeature    0x0310270000000000ULL
#define FTEOPTIONS_CMD_EditStringPatterns    0x0310280000000000ULL
#define FTEOPTIONS_CMD_MultiSetSymbology     0x03101a0000000000ULL
#define FTEOPTIONS_CMD_ApplyTemplateFeature  0x03101b0000000000ULL
#define FTEOPTIONS_CMD_EditDataFieldsText    0x03101c0000000000ULL
#define FTEOPTIONS_CMD_ReadDataFieldsFromCell 0x03101d0000000000ULL
#define FTEOPTIONS_CMD_EditDataFields        0x03101e0000000000ULL
#define FTEOPTIONS_CMD_BrowseCell            0x031c010000000000ULL
#define FTEOPTIONS_CMD_FindCellLibrary       0x031c020000000000ULL
#define FTEOPTIONS_CMD_ReadUserDataAttribute 0x031c030000000000ULL
/* the buttons of the string-pattern list (the shared box 59007, list 59800) */
#define FTEOPTIONS_CMD_NewStringPattern      0x0326010100000000ULL
#define FTEOPTIONS_CMD_DeleteStringPattern   0x0326010200000000ULL
#define FTEOPTIONS_CMD_ModifyStringPattern   0x0326010300000000ULL

/* The option dialogs' button that sends the chained feature to the first field. */
#define FTEOPTIONS_ITEM_ChainedFeatureFirst 34498
/* The text-style components dialog and the option dialogs it opens from. */
#define FTEOPTIONS_DIALOGID_TextStyleComponents 15
#define FTEOPTIONS_DIALOGID_TextOptions         3
#define FTEOPTIONS_DIALOGID_NoteOptions         6

/* Characters the fields keep; lists longer than these are cut at their last whole member. */
#define FTEOPTIONS_LIST_CHARS      255
#define FTEOPTIONS_TAGVALUES_CHARS 511
#define FTEOPTIONS_CHAINED_CHARS   254

/* Range pickers over the active model; they need an open options dialog. A cancelled
   picker changes nothing. */
void fte_pickLevels(const MSWChar* unparsed);
void fte_pickColourRanges(const MSWChar* unparsed);
void fte_pickWeightRanges(const MSWChar* unparsed);
void fte_pickStyleRanges(const MSWChar* unparsed);
void fte_pickDimensionStyles(const MSWChar* unparsed);
void fte_pickFonts(const MSWChar* unparsed);
void fte_pickTextStyles(const MSWChar* unparsed);
/* Opens the text-style components dialog for the working text style while an option
   dialog of a text or note feature is open and dialog 96 is not. */
void fte_showTextStyleComponents(const MSWChar* unparsed);

/* Tags; each needs the edit right. */
void fte_pickTagSets(const MSWChar* unparsed);
void fte_pickAllowedTags(const MSWChar* unparsed);
void fte_editTagValues(const MSWChar* unparsed);

/* The allowed string patterns of the working copy (a '`' list) in the shared editable
   list; needs an open options dialog. */
void fte_editStringPatterns(const MSWChar* unparsed);
/* The list's buttons: each needs a login and the Administrator right and works on the
   open list. */
void fte_newStringPattern(const MSWChar* unparsed);
void fte_deleteStringPattern(const MSWChar* unparsed);
void fte_modifyStringPattern(const MSWChar* unparsed);

void fte_pickChainedFeature(const MSWChar* unparsed);
void fte_pickFeatureToMatch(const MSWChar* unparsed);
void fte_pickVBAProject(const MSWChar* unparsed);
void fte_findCellLibrary(const MSWChar* unparsed);
/* Forwards to the editor's cell browser. */
void fteOptions_browseCell(const MSWChar* unparsed);
void fte_editDataFieldsText(const MSWChar* unparsed);
void fte_editDataFields(const MSWChar* unparsed);
void fte_readTags(const MSWChar* unparsed);
void fte_readUserDataAttribute(const MSWChar* unparsed);
void fte_multiSetSymbology(const MSWChar* unparsed);
/* Copies a chosen template feature's options onto the features of the editor's selected
   rows (at least two), after the user agrees. */
void fte_applyTemplateFeature(const MSWChar* unparsed);

/* Reading the data fields of a located cell. */
void fte_readDataFieldsFromCell(const MSWChar* unparsed);
/* Starts the modify command that locates one cell header. */
void fte_startCellLocate();
/* The command's accept function: reads the located cell's data fields. */
void fte_readDataFieldsAccept(DPoint3d* point, int view);
/* The pre-locate filter (host LocateFunc_PreLocate): accepts an unlocked cell header only,
   and what the host asks for another purpose than locating. */
int  fte_locateCellFilter(int action, MSElement* element, DgnModelRefP model, UInt32 filePos, DPoint3d* point,
                          int view);
