/* The shell's own key-ins and the programs they start. Every handler takes the rest of
   the typed key-in. */
#pragma once
#include "mdlTypes.h"
#include "qxTypes.h"

#define COMMAND_NUMBER_RunProgram      0x0306000000000000ULL
#define COMMAND_NUMBER_LaunchExternal  0x0307000000000000ULL
/* the dialogs whose fence items follow the host's fence */
#define COMMAND_DIALOGID_FenceA         34
#define COMMAND_DIALOGID_FenceB         46
#define COMMAND_DIALOGID_FenceC         82
#define COMMAND_DIALOGID_ConformOptions 38

/* Starts the program that the configuration variable names: when the file exists, the
   product's folder variables go into the process environment and the run-program key-in
   is queued with the quoted path; 0. Otherwise QX_ERROR, with report after telling which
   of the variable or its file is missing. nameFlag is accepted and has no effect. */
int command_runFileFromConfig(const TChar* variable, bool report, bool nameFlag);

/* Queues the host's unload of this application. */
void command_unload(const MSWChar* unparsed);
/* Asks to switch automatic login (after a login when none is active); refused with a box
   while _QUILLMARSH_AUTOLOGIN_USERDEFINED is off. */
void command_toggleAutoLogin(const MSWChar* unparsed);
/* Switches the automatic start through the user's marker file and _USTN_FIRSTDGNFILE;
   "QUIET" (any word starting with Q) asks and tells nothing. Refused with a box (unless
   quiet) while the workspace locks or sets the variable above the application level, or
   QUILLMARSH_CLIENT_DIR is undefined. */
void command_toggleAutoStart(const MSWChar* unparsed);
/* Finds the script along _QUILLMARSH_SCRIPTS_DIR and sends "DOS \"<path>\""; a script not
   found, or a name or path holding a double quote, ";" or a control character, gets the
   not-found warning and nothing is sent. */
void command_runScript(const MSWChar* unparsed);
/* The command line through qxMisc_runProgram, not waiting or waiting for its end; its
   warning is shown. */
void command_runProgram(const MSWChar* unparsed);
void command_runProgramWait(const MSWChar* unparsed);
/* The expanded line through a batch file and the host's key-in, not waiting. */
void command_launchExternal(const MSWChar* unparsed);
void command_restartCurrentCommand(const MSWChar* unparsed);
/* Folder-open flags of every group of the loaded tables, then the feature lists redrawn;
   collapsing keeps a single table's root open. */
void command_collapseAllFolders(const MSWChar* unparsed);
void command_expandAllFolders(const MSWChar* unparsed);
/* The rows of the first open level list: all, none or inverted. */
void command_levelListSelectAll(const MSWChar* unparsed);
void command_levelListSelectNone(const MSWChar* unparsed);
void command_levelListSelectInvert(const MSWChar* unparsed);
/* The levels displayed in the active view of the active model become the level map's
   text; the level map dialog (33), when open, shows it. */
void command_levelListFromView(const MSWChar* unparsed);
/* Looks the named level up in the active model and reads its display in the conform view;
   nothing changes. */
void command_checkLevelDisplayed(const MSWChar* unparsed);
/* Selects the element with the id (32-bit decimal) or at the file position (decimal) in
   the first of the active model and its loaded references holding it, and windows the
   conform view to it (the zoom form to its whole descriptor). An empty argument does
   nothing. */
void command_selectElementById(const MSWChar* unparsed);
void command_selectElementByPosition(const MSWChar* unparsed);
void command_zoomElementByPosition(const MSWChar* unparsed);
/* Writes the variables matching the pattern ("*" when empty) to a chosen ".cfg" file and
   opens it. */
void command_exportConfiguration(const MSWChar* unparsed);
/* Offers the host's own command line (program and workspace options) for editing, then
   runs it with "-debug" and waits; afterwards offers the debug log ($(MS_TEMP)msdebug.txt)
   through the external-launch key-in. A program not found gets the run warning. */
void command_launchHostDebug(const MSWChar* unparsed);
/* Clears the host's temporary message while a fence exists, else (with the clipping
   fence on) tells that the clipping fence was cleared; then the fence items of the open
   dialogs 34, 46, 82 and 38 follow the fence and conform checking starts again with the
   loaded tables. */
void cmd_quillmarsh_setfencetoggle(const MSWChar* unparsed);
/* Clears the filter of the dialog that last had the focus: the feature table editor's, the
   Conform dialog's text filter, or the filter text of a Drafting dialog (its slot's filter
   too), whose list then shows every feature again. */
void command_clearFilter(const MSWChar* unparsed);
/* Runs the program of the line (variables expanded, blank-separated words, quotes group)
   from a copy in the "Launch" folder of the user's cache folder, copied when missing or
   older or of another size than the program: the run-program key-in is queued with the
   quoted copy and the other words. A program not found gets the run warning. */
void command_runLocalCopy(const MSWChar* unparsed);
