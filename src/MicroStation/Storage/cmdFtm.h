/* The Feature Table Manager's key-ins (command group 0x0312): creating, renaming, deleting,
   importing and exporting tables of the current store, branding, cache files, HTML reports,
   synchronising databases, the Manager's switches, and loading tables by name. Each handler
   is a host command handler under its command number and takes the rest of the key-in. */
#pragma once
#include "mdlSystem.h"
#include "qxTypes.h"

/* the host's choosers these key-ins open */
#define FTM_DIALOGID_ImportFiles  287
#define FTM_DIALOGID_ExportFolder (-28012)
#define FTM_DIALOGID_HtmlFolder   (-28035)

/* the editor's explorer key-in: opens the folder of its text */
#define FTM_COMMAND_Explorer 0x030F070000000000ULL

/* The Merge CSS question of the HTML reports, unless switched off ("Do not show me
   again."); the choice goes to gSettings.dialog.exportDialog.iHTMLMergeCSS. False when not
   answered with OK. */
bool ftm_askMergeCss();

void cmd_quillmarsh_ftm_create(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_delete(const MSWChar* unparsed);
/* Loads the tables named by the comma list, or without one lets the user choose them;
   the users of the loaded tables start again in both cases. */
void cmd_quillmarsh_ftm_load(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_cancel(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_modify(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_deletecache(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_explore(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_download(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_cleanmatchtypes(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_brand(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_unbrand(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_deleteallcaches(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_createfromdict(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_importdicts(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_exportselected(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_exportall(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_htmlselected(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_htmlalleach(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_htmlall(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_htmlselectedeach(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_synchronise(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_togglesuggested(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_togglemergecss(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_toggleconfirm(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_orderby_name(const MSWChar* unparsed);
void cmd_quillmarsh_ftm_orderby_description(const MSWChar* unparsed);
