/* The conform tracking table: with report tracking on and the feature tables in a
   database, every change the conform commands make to a design file becomes one row of
   a table of the connected database, one table per design file ("Track_<folder>_<name>",
   cleaned as a table name). The design file's name is outside input, so the table name
   is refused when it holds a control character and is otherwise always sent quoted with
   the driver's identifier quote character. */
#pragma once
#include "qxTypes.h"

/* The run's tracking table (gSettings.conformRun.cTrackingTableA) for the active design
   file, created when the database lacks it. Nothing is done with tracking off or in
   dictionary storage. On failure tracking is switched off until the configuration is read
   again and the error is reported. 0, or the database status (QX_ERROR for a name that
   cannot be used or a driver without identifier quoting). The caller hides the host's
   prompts around it. */
int conform_createTrackingTable(void);

/* One row: the action as given (the commands' fixed texts), the symbology texts before
   and after the change, the active design file, the login, the time and the name of the
   feature made from the element's symbology (gSettings.dialog.conform.elementSymbology).
   QX_ERROR with tracking off or in dictionary storage, else the database status (0 success);
   a failure is reported and the caller goes on. */
int conform_trackEvent(const WChar* action, const WChar* originalSymbology, const WChar* newSymbology);
