/* The Tools toolbox: its key-ins, the display tool and its dialog, the display modes of
   the conform run, hiding unused features, the Find dialog with the border-sheet
   navigation, the pattern tester and bringing dialogs to the front. */
#pragma once
#include "mdlDialog.h"
#include "qxTypes.h"

/* The display tool's dialog and the Find dialog (which the scan-border window grows into). */
#define TOOLSTOOLBOX_DIALOGID_Display 46
#define TOOLSTOOLBOX_DIALOGID_Find    82
#define TOOLSTOOLBOX_HOOK_DisplayDialog 0xa0f2
#define TOOLSTOOLBOX_HOOK_PatternLevel  0xa0f1
#define TOOLSTOOLBOX_HOOK_FeatureTables 0xa0f5
#define TOOLSTOOLBOX_HOOK_ColourRanges  0xa073
#define TOOLSTOOLBOX_HOOK_WeightRanges  0xa074
#define TOOLSTOOLBOX_HOOK_StyleRanges   0xa075
#define TOOLSTOOLBOX_HOOK_LevelNames    0xa072
#define TOOLSTOOLBOX_HOOK_LevelMask     0xa049
#define TOOLSTOOLBOX_HOOK_FindButtons   0xa046

/* Find dialog items: the navigation buttons (first, previous, next, last share the id),
   the panels of the expanded and the shrunk form, and its size in dialog units. */
#define TOOLSTOOLBOX_ITEM_BorderButtons 42102
#define TOOLSTOOLBOX_ITEM_FindExpanded  34401
#define TOOLSTOOLBOX_ITEM_FindShrunk    34400
#define TOOLSTOOLBOX_FIND_WIDTH          330
#define TOOLSTOOLBOX_FIND_HEIGHT_EXPANDED 264
#define TOOLSTOOLBOX_FIND_HEIGHT_SHRUNK  108

/* Pattern tester items of the Tool Settings dialog. */
#define TOOLSTOOLBOX_ITEM_Pattern      40421
#define TOOLSTOOLBOX_ITEM_PatternText  40422
#define TOOLSTOOLBOX_ITEM_PatternHints 40423
#define TOOLSTOOLBOX_ITEM_PatternLevel 37177
#define TOOLSTOOLBOX_ITEM_PatternResult 40424
#define TOOLSTOOLBOX_ITEMLIST_PatternTester 37177

/* The border-sheet key-ins the Find dialog's navigation buttons send, in their order. */
#define TOOLSTOOLBOX_CMD_BorderFirst    0x03111E0100000000ULL
#define TOOLSTOOLBOX_CMD_BorderNext     0x03111E0200000000ULL
#define TOOLSTOOLBOX_CMD_BorderPrevious 0x03111E0300000000ULL
#define TOOLSTOOLBOX_CMD_BorderLast     0x03111E0400000000ULL

/* The display tool's end key-in, queued in front by its dialog's closing with "1". */
#define TOOLSTOOLBOX_CMD_DisplayEnd 0x0311040000000000ULL

#define TOOLSTOOLBOX_PELLOWIN_WARNING                                                                         \
    L"WARNING: Pellowin is currently loaded.\n\nPellowin's WYSIWYG functionality can interfere with Quillmarsh. " \
    L"You may wish to unload Pellowin, before continuing."
#define TOOLSTOOLBOX_SINGLECLICK_HELP                                                                          \
    L"In single-click drafting mode, you need to use the <CTRL> and/or <SHIFT> keys to select one or more "   \
    L"features for use with the 'Find Feature' and 'Filter Feature' tools."

extern const MdlResourceEntry toolsToolbox_resources[];
extern const int              toolsToolbox_resourceCount;

/* With no application "PELLOWIN" loaded 0. Otherwise by _PELLOWIN_WYSIWYG: undefined QX_ERROR;
   off 0; on QX_ERROR unless switchOff, when "WYSIWYG OFF" is sent to the host, the message
   centre tells so and 0 is returned. */
int toolsDisplay_checkForPellowin(bool switchOff);

/* Reads the pattern (40421) and text (40422) of the Tool Settings dialog and writes "Pass",
   the compiler's error text or "Fail" as the result, by the tester's wildcard level
   (0 to 3 the product's wildcards, 4 and 5 regular expressions, case-sensitive). */
void tools_matchRegex();

/* The find tool: the single-click help; the dialog it starts from remembered (the last
   tool's dialog, else the one of the editor's or a Drafting list, else the View Report
   dialog), the one before kept as its previous value; with a feature list or the View
   Report dialog a tool whose reset stops conform checking, else that stop at once. 0. */
int toolsFind_initialise();
/* Forgets the remembered find dialogs (and the last tool's dialog) that are no longer
   windows, so a dialog opened later at the same place is not taken for them. Every tool
   start calls it. */
void toolsFind_dropInvalidDialogs();

/* Lays the Find dialog out: navigation buttons by the sheet index, size and panels by
   biExpanded. Nothing without the dialog. */
void toolsFind_layout();

/* Hooks. */
void toolsToolbox_displayDialogHook(DialogMessage* message);
void toolsToolbox_patternLevelHook(DialogItemMessage* message);
/* The Find dialog's navigation buttons (first, previous, next, last, one id): each gets
   its border-sheet key-in when made. */
void toolsToolbox_findButtonsHook(DialogItemMessage* message);
/* The feature-table picker's list: filled from the store with the remembered tables
   selected and, for a user who cannot edit the standard but has locked tables, only those
   enabled; its selection goes back as a comma list; a double click presses OK. */
void toolsToolbox_featureTablesHook(DialogItemMessage* message);
/* The range pickers' lists: one row a number (colours 0 to 256, weights 0 to 31), the rows
   of the stored ranges selected; the selection goes back as merged ranges once the user
   changed it. The style list holds the host's styles of the model whose file holds the
   stored level (else the active model): the standard styles 0 to 7, which the ranges
   cover, then the file's named styles. */
void toolsToolbox_colourRangesHook(DialogItemMessage* message);
void toolsToolbox_weightRangesHook(DialogItemMessage* message);
void toolsToolbox_styleRangesHook(DialogItemMessage* message);
/* The level picker's list: the levels of the picker's model (four columns, the stored
   options' library, references and used-mark flags), the rows of the stored names selected;
   the chosen names go back as a comma list with the selected count, total and first row. */
void toolsToolbox_levelNamesHook(DialogItemMessage* message);
/* The level map's list: a copy of the active model's level display mask with the stored
   names applied (wildcard level 3), one row a level; on closing the mask goes back into
   the stored names. */
void toolsToolbox_levelMaskHook(DialogItemMessage* message);

/* Key-ins. */
void cmd_quillmarsh_dialog_tools(const MSWChar* unparsed);
void cmd_quillmarsh_tools_display(const MSWChar* unparsed);
void cmd_quillmarsh_tools_display_start(const MSWChar* unparsed);
void cmd_quillmarsh_tools_display_end(const MSWChar* unparsed);
void cmd_quillmarsh_tools_display_clear(const MSWChar* unparsed);
void cmd_quillmarsh_tools_hideunused_off(const MSWChar* unparsed);
void cmd_quillmarsh_tools_hideunused_on(const MSWChar* unparsed);
void cmd_quillmarsh_tools_find(const MSWChar* unparsed);
void cmd_quillmarsh_tools_find_first(const MSWChar* unparsed);
void cmd_quillmarsh_tools_find_next(const MSWChar* unparsed);
void cmd_quillmarsh_tools_find_expand(const MSWChar* unparsed);
void cmd_quillmarsh_tools_find_shrink(const MSWChar* unparsed);
void cmd_quillmarsh_tools_dialogstofront(const MSWChar* unparsed);
void cmd_quillmarsh_tools_displaymode_highlight(const MSWChar* unparsed);
void cmd_quillmarsh_tools_displaymode_flash(const MSWChar* unparsed);
void cmd_quillmarsh_tools_displaymode_select(const MSWChar* unparsed);
void cmd_quillmarsh_tools_border_first(const MSWChar* unparsed);
void cmd_quillmarsh_tools_border_next(const MSWChar* unparsed);
void cmd_quillmarsh_tools_border_previous(const MSWChar* unparsed);
void cmd_quillmarsh_tools_border_last(const MSWChar* unparsed);
void cmd_quillmarsh_tools_patterntest(const MSWChar* unparsed);
void cmd_quillmarsh_tools_patterntest_run(const MSWChar* unparsed);
