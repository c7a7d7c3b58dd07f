/* The conform key-ins: what the user does with the element (or model-wide check) at which an
   interactive conform run stopped. Each handler is a host command handler under its command
   number, takes the rest of the key-in text and returns nothing. Change and change all live in
   conformChange.h. */
#pragma once
#include "mdlDialog.h"
#include "mdlSystem.h"

/* ---- run control (conformCommands.cpp) ---- */
void cmd_quillmarsh_conform_single(const MSWChar* unparsed);
void cmd_quillmarsh_conform_batch(const MSWChar* unparsed);
void cmd_quillmarsh_conform_start(const MSWChar* unparsed);
void cmd_quillmarsh_conform_ignore(const MSWChar* unparsed);
void cmd_quillmarsh_conform_add(const MSWChar* unparsed);
void cmd_quillmarsh_conform_match(const MSWChar* unparsed);
void cmd_quillmarsh_conform_next(const MSWChar* unparsed);
void cmd_quillmarsh_conform_levels(const MSWChar* unparsed);
void cmd_quillmarsh_conform_ignoreall(const MSWChar* unparsed);
void cmd_quillmarsh_conform_scanarea(const MSWChar* unparsed);
void cmd_quillmarsh_conform_zoom(const MSWChar* unparsed);
void cmd_quillmarsh_conform_findborder(const MSWChar* unparsed);
void cmd_quillmarsh_conform_showdiffs(const MSWChar* unparsed);
void cmd_quillmarsh_conform_mldimrepair(const MSWChar* unparsed);
void cmd_quillmarsh_conform_autofixtagvalues(const MSWChar* unparsed);
void cmd_quillmarsh_conform_prompt_cellsettings(const MSWChar* unparsed);
void cmd_quillmarsh_conform_prompt_colourtable(const MSWChar* unparsed);
void cmd_quillmarsh_conform_prompt_duplicatecells(const MSWChar* unparsed);
void cmd_quillmarsh_conform_prompt_dropcell(const MSWChar* unparsed);
void cmd_quillmarsh_dialog_displaypreview(const MSWChar* unparsed);
void cmd_quillmarsh_tools_selectinsideperiod(const MSWChar* unparsed);
void cmd_quillmarsh_tools_selectoutsideperiod(const MSWChar* unparsed);

/* ---- acting on the stopped element (conformCommandsElm.cpp) ---- */
void cmd_quillmarsh_conform_delete(const MSWChar* unparsed);
void cmd_quillmarsh_conform_deleteall(const MSWChar* unparsed);
void cmd_quillmarsh_conform_drop(const MSWChar* unparsed);
void cmd_quillmarsh_conform_dropall(const MSWChar* unparsed);
void cmd_quillmarsh_conform_select(const MSWChar* unparsed);
void cmd_quillmarsh_conform_selectall(const MSWChar* unparsed);

/* The resume step shared by next, delete all and drop all: clears the conform view's display
   set, runs conform_findNextError from the kept position (interactive unless the quiet-find
   flag is set) and refreshes the Conform dialog when its list exists and the flag is clear. */
void conformCommands_findNext(void);

/* The common prologue of the commands that act on the stopped element: ends the tools
   display mode, sets iZoomMode to bZoom; false (nothing more to do but the closing steps)
   unless the Conform dialog is open and the run stopped at an element. With clearSelection,
   empties an active selection set when iSelectionSet is 0. */
bool conformCommands_beginElementCommand(bool clearSelection);
/* The closing steps of those commands: refresh the Conform dialog, show the candidates and
   start the host's default command. */
void conformCommands_endElementCommand(void);

/* Windows the run-control key-ins open: the scan-area window, the add (suggest) prompt
   and the scan-border window. */
#define CONFORMCOMMANDS_DIALOGID_ScanArea   38
#define CONFORMCOMMANDS_DIALOGID_Suggest    79
#define CONFORMCOMMANDS_DIALOGID_FindBorder 82
#define CONFORMCOMMANDS_ITEM_SuggestName        36659
#define CONFORMCOMMANDS_ITEM_SuggestDescription 36660
#define CONFORMCOMMANDS_ITEM_SuggestLocation    36661
#define CONFORMCOMMANDS_ITEM_SuggestSymbology   40413
#define CONFORMCOMMANDS_ITEM_BorderText         40420
#define CONFORMCOMMANDS_HOOK_SuggestItems       0xa0f6
/* The tools' border-finding key-in queued after the scan-border window opens. */
#define CONFORMCOMMANDS_CMD_FindBorderTool      0x03111E0100000000ULL

extern const MdlResourceEntry conformCommands_resources[];
extern const int              conformCommands_resourceCount;

/* The add prompt's text items (hook 0xa0f6): shown from the suggestion being edited when
   initialised, written back into it when changed. */
void conformCommands_suggestItemsHook(DialogItemMessage* message);
