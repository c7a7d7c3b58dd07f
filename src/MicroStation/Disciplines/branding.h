/* The brand of a model (design-file record 18): loading the standard, discipline or
   database it names, and remapping it after names changed. */
#pragma once
#include "DgnPlatform.h"

/* Makes the brand of the active model current: its standard, its discipline (native) or
   its database (File DSN), and connects the database layer when a database login has no
   connection yet. model and option are not consulted. With renameTables the rename rules
   of _QUILLMARSH_BRANDING_RENAME_TABLES are applied first; with showMessages a logged-in
   user is told what the brand names that is not available. Returns 0, or the status of
   the discipline load or connection that failed. *notAvailable (when given) is set false
   on entry and true when some part of the brand is not available. */
int branding_loadFromModel(DgnModelRefP model, bool option, bool renameTables, bool showMessages,
                           bool* notAvailable);

/* Rewrites the brand of the active model by the rename rules; 0 when a rule rewrote it.
   Not available in this version: logs so and gives QX_ERROR. */
int branding_renameTables(const wchar_t* rules, const wchar_t* currentDiscipline);
