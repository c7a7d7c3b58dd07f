/* Report job files. */
#pragma once
#include "qxTypes.h"

/* Reads the report job file named by the first blank-separated token of path (quotes
   removed) into the report settings; a null or empty path lets the user pick one. Not
   available in this version: logs so and gives QX_ERROR. */
int repFile_readReportJobFile(const MSWChar* path);
/* Sends every non-empty line of the key-in file named by the first token of path, one
   synchronised key-in at a time. Not available in this version: logs so and gives
   QX_ERROR. */
int repFile_executeKeyinFile(const MSWChar* path);
/* Writes the report's settings and design-file list as a report job file at path (null or
   empty: asked for). 0, or a failure status. */
int repFile_saveReportJobFileAs(const MSWChar* path);
