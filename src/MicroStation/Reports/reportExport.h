/* Report exports. */
#pragma once
#include "qxTypes.h"

/* The spreadsheet export of the report's tables to the workbook at path (null or empty:
   asked for). 0, or a failure status. */
int reportFile_exportToXLS(const MSWChar* path);
