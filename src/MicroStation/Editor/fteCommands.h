/* The feature table editor's commands: opening the editor, inserting, deleting, copying,
   cutting, pasting, merging, moving and sorting rows, undoing every change since the
   editor opened, removing duplicates, and saving or exporting the loaded tables. Each
   handler runs from the command queue under its command number and takes the rest of the
   key-in. Copy, cut and paste keep their marks in the tree (the flagged mark and the
   clipboard mode of the settings), never on the system clipboard. */
#pragma once
#include "mdlSystem.h"
#include "qxFeature.h"
#include "qxTypes.h"

struct QXLIB_LINKEDLISTNODE;

#define FTECOMMANDS_CMD_OpenEditor          0x0312030000000000ULL
#define FTECOMMANDS_CMD_InsertFeature       0x0310010000000000ULL
#define FTECOMMANDS_CMD_InsertGroup         0x0310020000000000ULL
#define FTECOMMANDS_CMD_DeleteRows          0x0310030000000000ULL
#define FTECOMMANDS_CMD_SaveChanges         0x0310040000000000ULL
#define FTECOMMANDS_CMD_ShowOptions         0x0310050000000000ULL
#define FTECOMMANDS_CMD_CutRows             0x0310070000000000ULL
#define FTECOMMANDS_CMD_CopyRows            0x0310080000000000ULL
#define FTECOMMANDS_CMD_PasteRows           0x0310090000000000ULL
#define FTECOMMANDS_CMD_MoveUp              0x03100B0000000000ULL
#define FTECOMMANDS_CMD_MoveDown            0x03100C0000000000ULL
#define FTECOMMANDS_CMD_MoveTop             0x03100D0000000000ULL
#define FTECOMMANDS_CMD_MoveBottom          0x03100E0000000000ULL
#define FTECOMMANDS_CMD_MergeRows           0x0310260000000000ULL
#define FTECOMMANDS_CMD_Nothing1            0x0310290000000000ULL
#define FTECOMMANDS_CMD_UndoAll             0x03102A0000000000ULL
#define FTECOMMANDS_CMD_Nothing2            0x03102B0000000000ULL
#define FTECOMMANDS_CMD_Nothing3            0x03102C0000000000ULL
#define FTECOMMANDS_CMD_DeleteAllRows       0x0312070000000000ULL
#define FTECOMMANDS_CMD_SortRows            0x0312090000000000ULL
#define FTECOMMANDS_CMD_ExportSelection     0x030F030000000000ULL
#define FTECOMMANDS_CMD_RemoveDuplicates    0x030F040000000000ULL
#define FTECOMMANDS_CMD_ImportXmlDictionary 0x030F080F00000000ULL
#define FTECOMMANDS_CMD_ExportDictionaries  0x030F090100000000ULL
#define FTECOMMANDS_CMD_ToggleMergePrompt   0x030F090301000000ULL
#define FTECOMMANDS_CMD_ExportXmlDictionaries 0x030F090400000000ULL
#define FTECOMMANDS_CMD_VornelMenu          0x030C000000000000ULL
#define FTECOMMANDS_CMD_ExportAllTables     0x0314040000000000ULL
#define FTECOMMANDS_CMD_ExportHTMLReport    0x0314070000000000ULL
#define FTECOMMANDS_CMD_ToggleCellLevelCheck 0x031C040000000000ULL

/* Opens the editor (dialog 1); an argument starting with "1" asks for it read-only. Offers
   the login first; without the edit or view right tells the missing "View Feature Tables"
   privilege. An open editor of the state asked for comes to the front, one of the other
   state closes. Read-only when asked, or while other main windows or a Drafting menu are
   open; otherwise the table check of the manager runs first and the editor stays closed
   when it fails. A user who may not edit gets no edit menus. Whatever happened, the forest
   is copied as the backup that undo-all restores, and renumbered. */
void fte_openEditor(const MSWChar* unparsed);

/* The row commands. Each clears the editor's filter and needs the edit right; each ends
   by refreshing the feature lists, the editor's items and the host's default command. */
/* A new feature (group) at the first selected row: the last child of a group, else right
   after the feature. */
void fte_insertFeature(const MSWChar* unparsed);
void fte_insertGroup(const MSWChar* unparsed);
/* Deletes the selected rows' features, asking per feature that another chains to; a
   summary tells what the chains kept and cleared. Table roots stay. */
void fte_deleteRows(const MSWChar* unparsed);
/* Empties the only loaded table, after the usual offer to export its changes; refused with
   a message while several tables are loaded. */
void fte_deleteAllRows(const MSWChar* unparsed);
/* Flag the selected rows' features with everything below them for a paste; cut stops at
   the first selected table root. */
void fte_copyRows(const MSWChar* unparsed);
void fte_cutRows(const MSWChar* unparsed);
/* Pastes copies of the flagged features at the first selected row; after a cut the
   originals go and the chains that named them follow them. */
void fte_pasteRows(const MSWChar* unparsed);
/* fte_mergeSelectedFeatures with its questions */
void fte_mergeRows(const MSWChar* unparsed);
/* the selected rows within their groups: up, down, to the top, to the bottom */
void fte_moveRowsUp(const MSWChar* unparsed);
void fte_moveRowsDown(const MSWChar* unparsed);
void fte_moveRowsTop(const MSWChar* unparsed);
void fte_moveRowsBottom(const MSWChar* unparsed);
/* Sorts as the sort dialog (52) says, once it ended with OK. */
void fte_sortRows(const MSWChar* unparsed);
/* Puts back the forest copied when the editor opened, once the user agrees. */
void fte_undoAllChanges(const MSWChar* unparsed);
/* Removes the duplicates the user agrees to (or every duplicate named twice alike). */
void fte_removeDuplicateFeatures(const MSWChar* unparsed);
/* Saves the loaded tables as dictionary files chosen by the user (one file, or a folder
   for several). */
void fte_exportDictionaries(const MSWChar* unparsed);
/* Saves the selected rows as a new dictionary file. */
void fte_exportSelection(const MSWChar* unparsed);
void fte_exportXmlDictionaries(const MSWChar* unparsed);
/* The mapping checks, then every loaded table to its store. */
void fte_exportAllTables(const MSWChar* unparsed);
/* The HTML report of the loaded tables, after the offer to export changed tables first. */
void fte_exportHTMLReport(const MSWChar* unparsed);
void fte_toggleMergeDictionariesPrompt(const MSWChar* unparsed);
void fte_toggleCellLevelCheck(const MSWChar* unparsed);
/* the editor commands other modules carry out */
void fte_forwardSaveChanges(const MSWChar* unparsed);
void fte_forwardShowOptions(const MSWChar* unparsed);
void fte_forwardImportXmlDictionary(const MSWChar* unparsed);
void fte_forwardVORNELMenu(const MSWChar* unparsed);
/* menu entries that do nothing */
void fte_doNothing(const MSWChar* unparsed);

/* Writes each table of the list as a dictionary file: with firstOnly only the first, to
   path; otherwise a single table to path, several each as "<name>.dict" in path's folder.
   Without a path: the first table's name in _QUILLMARSH_DICT_DIR. A table without a root is
   told and passed over; a failed write asks to retry. Only a table written is marked
   unmodified. Needs a login and the edit right. Always 0. */
int fte_fileSaveActive(QXLIB_LINKEDLISTNODE* tableList, const MSWChar* path, bool firstOnly);

/* Merges every later selected feature of a compatible type into the first one selected and
   deletes it; groups are passed over. With prompt the user confirms first and is told
   what was merged and what was skipped. 0 when at least one was merged, else QX_ERROR. */
int fte_mergeSelectedFeatures(QXLIB_SYMBOLOGYFEATURE* forest, QXLIB_LINKEDLISTNODE* tableList, bool prompt);
