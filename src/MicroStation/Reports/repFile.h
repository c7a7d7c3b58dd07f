/* Report job files and key-in command files.

   A report job ("repjob") is line-oriented Windows-1252 text: comment lines start with
   '#', key lines are "KEY = VALUE" (keys without regard to case, blanks, tabs and double
   quotes around the value dropped), and "DGN = file[, model] ? levels" and
   " REF = id, display name ? levels" lines make the report's design-file list
   (reportFile.h). Lines are written ending in LF; CRLF is read as well. A file of any
   other extension read as a job is a plain design-file list: "file,levels" a line.

   A key-in command file ("cmd", "keyin") holds one host key-in a line; each is logged
   and run to completion before the next is read. It runs whatever it holds: it is an
   administrator's tool, trusted as the start-up job is.

   Statuses: QX_SUCCESS (0) or QX_ERROR, a file chooser's cancel status, or the
   status of a database attach or table load that failed. */
#pragma once
#include "qxTypes.h"

/* The batch user kinds a job names (gSettings.reportJob.iUserKind). */
#define REPFILE_USER_REPORT  0
#define REPFILE_USER_CERTIFY 1
#define REPFILE_USER_SIGNING 2

#define REPFILE_EXTENSION L"repjob"

/* Reads the job named by the first blank-separated token of path (double quotes
   removed; null or empty: the user picks one) into the report, scan, watermark and
   feature settings, the run state gSettings.reportJob and the design-file list, then
   applies its standard, feature store and tables, checks the built-in batch user's
   settings and settles the report name. A job that does not exist or cannot be opened
   changes nothing and gives QX_ERROR. A line whose value is longer than its setting or
   row keeps is not read (nor the references after such a design file), is named in an
   error and gives QX_ERROR. Otherwise the status of the last failing attach or table
   load, else 0. */
int repFile_readReportJobFile(const MSWChar* path);

/* Writes the current report as a job (null or empty path: the user picks one, the user
   report name proposed). The file is written beside the old and renamed over it; a path
   that does not exist yet is created. A path whose extension is not "repjob" is refused
   with QX_ERROR and left alone. */
int repFile_saveReportJobFileAs(const MSWChar* path);

/* Sends every non-empty line of the key-in file named by the first token of path as a
   synchronised key-in, in order, each logged in the general log. QX_ERROR when the file
   cannot be opened. */
int repFile_executeKeyinFile(const MSWChar* path);
/* Writes the report's settings and design-file list as a report job file at path (null or
   empty: asked for). 0, or a failure status. */
int repFile_saveReportJobFileAs(const MSWChar* path);
