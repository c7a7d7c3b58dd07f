/* Batch runs over the batch design-file list. */
#pragma once
#include "mdlTypes.h"

/* The unattended run of a non-graphical start-up with a report job file (jobFile is only
   tested for null). Not available in this version: logs so and gives QX_ERROR. */
int batch_runUnattended(const MSWChar* jobFile);

/* The report and certify run over the report's design-file list (quiet: no summary box).
   Not available in this version: logs so and gives QX_ERROR. */
int batch_report_generate(bool quiet);
