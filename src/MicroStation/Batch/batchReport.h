/* The report and certify run over the report's design-file list, and its unattended form
   after the automatic login of a non-graphical run. */
#pragma once
#include "mdlTypes.h"

/* The report and certify run: checks the user's rights, the output folders, the marker
   and watermark cells, the scan period and the views, creates the report tables, runs the
   batch loop with the report's per-model function, shows (unless quiet) and records the
   totals, and exports the report files; when the report tables cannot be made it logs
   why the report was not created and records, writes and exports nothing. quiet
   suppresses the summary box and the
   graphical questions that only inform. A scan period or fence clip switched off for the
   run is switched on again; certify mode is left off. The result of refreshing the Report
   dialog. */
int batch_report_generate(bool quiet);

/* The unattended run of a non-graphical start-up with a report job file (jobFile is only
   tested for null): clears the conform counters and runs the report, or the certify
   command in certify mode, between begin and end lines in the log. QX_ERROR for a null job
   file, an empty design-file list or a user without the Reporting right; the failure of a
   report that could not be created; else 0. */
int batch_runUnattended(const MSWChar* jobFile);
