/* Report job files. */
#pragma once
#include "qxTypes.h"

/* Reads the report job file named by the first blank-separated token of path (quotes
   removed) into the report settings; a null or empty path lets the user pick one. Not
   available in this version: logs so and gives QX_ERROR. */
int repFile_readReportJobFile(const MSWChar* path);
