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

/* Rewrites the brand of the active model by the rename rules ("from:to" separated by ','
   or ';', each side "standard.discipline.table", "discipline.table" or "table"; '?' and
   '*' on the from side), for a logged-in user with the brand and modify-branding rights.
   The new brand takes the logged-in standard and discipline and those tables of the
   result that the logged-in discipline has. Each rule's decisions go to
   "Branding Renamed.log". 0 when a rule rewrote the brand, else the last rule's status
   (QX_ERROR when none applied or the rules are empty or start with '0'). A failed store
   keeps the old brand. */
int branding_renameTables(const wchar_t* rules, const wchar_t* currentDiscipline);
