/* Branding the active design file with feature tables by name. */
#pragma once
#include "qxTypes.h"

/* Stores the brand of the tables of the comma list (any case; with the user's locked
   tables, only those that are also locked while _QUILLMARSH_ALLOWED_TABLE_NAMES is set)
   from the store of the discipline or database, with the standard's name. QX_ERROR when
   both the discipline and the database are null, the list is null, or no table of the
   store is named; else the brand record's status. */
int toolsBranding_brandDesign(const WChar* standardName, const WChar* disciplineName, const WChar* databaseName,
                              const char* tableNames);
