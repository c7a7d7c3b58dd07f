/* The report commands: the key-in handlers the Report dialog's menus, buttons and hooks send
   (opening the dialog, running, certifying and deleting reports, job files, the design-file
   list and its selection, the prompt switches). Each is a thin entry into the module that
   does the work and runs on the host's thread. The reportCmd_* functions are the handlers'
   work on a given list and list box, which the handlers take from the open Report dialog.
   Statuses: QX_SUCCESS (0), QX_ERROR, or the called module's status. */
#pragma once
#include "DgnPlatform.h"
#include "mdlStringList.h"
#include "qxTypes.h"

struct RawItemHdr;

#define REPORTCMD_DIALOGID_Report     32
#define REPORTCMD_DIALOGID_Options    34
#define REPORTCMD_DIALOGID_SqlQueries 104
#define REPORTCMD_LISTBOXID_Files     36804
#define REPORTCMD_TABPAGESID          42321

/* the Report dialog, the run, certification and deletion */
void cmd_quillmarsh_report(const MSWChar* unparsed);
void cmd_quillmarsh_report_generate(const MSWChar* unparsed);
void cmd_quillmarsh_report_certify(const MSWChar* unparsed);
void cmd_quillmarsh_report_delete(const MSWChar* unparsed);

/* the File menu */
void cmd_quillmarsh_report_file_open(const MSWChar* unparsed);
void cmd_quillmarsh_report_file_openselecteddgn(const MSWChar* unparsed);
void cmd_quillmarsh_report_file_saveas(const MSWChar* unparsed);
void cmd_quillmarsh_report_file_findrefs(const MSWChar* unparsed);
void cmd_quillmarsh_report_file_explore(const MSWChar* unparsed);
void cmd_quillmarsh_report_file_exporttoxls(const MSWChar* unparsed);
void cmd_quillmarsh_report_file_addactivemodel(const MSWChar* unparsed);
void cmd_quillmarsh_report_file_selectdgns(const MSWChar* unparsed);
void cmd_quillmarsh_report_file_sqlqueries(const MSWChar* unparsed);

/* the Edit menu and the list box's pop-up menu */
void cmd_quillmarsh_report_edit_selectall(const MSWChar* unparsed);
void cmd_quillmarsh_report_edit_selectnone(const MSWChar* unparsed);
void cmd_quillmarsh_report_edit_selectinvert(const MSWChar* unparsed);
void cmd_quillmarsh_report_edit_setlevels(const MSWChar* unparsed);
void cmd_quillmarsh_report_edit_options(const MSWChar* unparsed);
void cmd_quillmarsh_report_edit_remove(const MSWChar* unparsed);
void cmd_quillmarsh_report_edit_removerefs(const MSWChar* unparsed);

/* the prompt switches: each flips its switch between 0 and 1 and refreshes the dialog */
void cmd_quillmarsh_report_prompt_continue(const MSWChar* unparsed);
void cmd_quillmarsh_report_prompt_overwritewms(const MSWChar* unparsed);
void cmd_quillmarsh_report_prompt_overwritereport(const MSWChar* unparsed);
void cmd_quillmarsh_report_prompt_multimarkers(const MSWChar* unparsed);
void cmd_quillmarsh_report_prompt_multiwms(const MSWChar* unparsed);
void cmd_quillmarsh_report_prompt_differingwmsettings(const MSWChar* unparsed);
void cmd_quillmarsh_report_prompt_differingfeaturetables(const MSWChar* unparsed);
void cmd_quillmarsh_report_prompt_georeferences(const MSWChar* unparsed);
void cmd_quillmarsh_report_prompt_differingrefnestlevel(const MSWChar* unparsed);
void cmd_quillmarsh_report_prompt_maxloggable(const MSWChar* unparsed);
void cmd_quillmarsh_report_prompt_reflimitexceeded(const MSWChar* unparsed);
void cmd_quillmarsh_report_prompt_scanperioddefined(const MSWChar* unparsed);

/* The crossing-elements switch: the host's fence overlap mode, which the clip tests of
   scans read (an element crossing the clip boundary counts as inside); flipped and the
   dialog refreshed. */
void reportDialog_toggleCrossingElements(const MSWChar* unparsed);

/* Verifies the watermark of the active model. */
void cmd_quillmarsh_tools_verifywatermark(const MSWChar* unparsed);

/* ---- the handlers' work ---- */

/* True when the argument asks for a silent run: "SILENT" in any letter case, blanks around
   it ignored. */
bool reportCmd_isSilent(const MSWChar* argument);

/* Deletes the report named by cUserReportNameA (database mode only): checks the reporting
   right and the ownership, asks in a graphical run, drops the nine tables, removes the
   index entry and makes the default report name the new one. QX_ERROR when refused, not
   confirmed or the owner cannot be read; the index removal's status otherwise. */
int reportCmd_deleteReport();

/* Deletes the selected rows of the list: a design-file row with its references, a
   reference row with the nested references below it; then the rows are fixed. With no
   selected row "No design files selected." is shown and QX_ERROR returned. */
int reportCmd_removeRows(StringListP list, RawItemHdr* listBox);
/* For each selected row, a design-file row loses all its reference rows and a reference
   row is deleted; then the rows are fixed. QX_ERROR for a null list or list box. */
int reportCmd_removeRefs(StringListP list, RawItemHdr* listBox);

/* Finds the references again of the design-file row named (null or empty: every selected
   design-file row, the active file and model opened again afterwards) on a copy of the
   list, which then becomes the report's list (shown in the list box when given); missing
   references are shown. "No design files selected." when the name is not a design-file
   row or no design-file row is selected (QX_ERROR, nothing changed). */
int reportCmd_findRefs(StringListP list, RawItemHdr* listBox, const MSWChar* displayName);

/* The display name (null or empty: the first selected row's) split into file and model,
   opened in the host: the open's status; QX_ERROR without a name. */
int reportCmd_openSelected(RawItemHdr* listBox, StringListP list, const MSWChar* displayName);

/* Queues the explorer command with the path (null or empty: the first selected row's design
   file, looked for where it was stored, on MS_RFDIR, then beside the active design file;
   when not found the active design file's folder). QX_ERROR when nothing can be named. */
int reportCmd_explore(RawItemHdr* listBox, StringListP list, const MSWChar* path);
