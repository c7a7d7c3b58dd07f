/* Symbology pickers of the feature table editor and of the dialogs that borrow them: the
   level, colour, weight and line-style lists, built against a level for their ByLevel rows. */
#pragma once
#include "DgnPlatform.h"
#include "mdlDialog.h"

/* Replaces the list of the combo box (combo, or the item comboId of db when null) with a
   new list of the kind (QXCOMBOBOX_*), listing the level's symbology where it has a ByLevel
   row; with build off the old list is only destroyed. QX_ERROR without a dialog or combo
   box, else the status of the list build. */
int fteHooks_buildV8SymbologyPickers(MSDialog* db, Int32 comboId, RawItemHdr* combo, DgnModelRefP model,
                                     unsigned kind, bool build, int columns, unsigned* levelId);
/* Rebuilds the editor's level picker and, where the working copy is ByLevel, its colour,
   line-style and weight pickers for the level. The status of the last rebuild; QX_ERROR
   while the editor is closed. */
int fteHooks_syncV8SymbologyByLevel(DgnModelRefP model, unsigned* levelId, bool rebuild);

/* ---- draft by ranges: names it borrows from the editor hooks ---- */
/* Re-synchronises a line-style picker (its raw item) to the level of the model and, when
   the style text is ByLevel, rewrites it as the level's style followed by "ByLevel" (at most
   64 characters). 0; QX_ERROR for a missing argument or a combo box without a list. */
int fteHooks_synchLineStyleByLevel(RawItemHdr* combo, char* lineStyle, const char* levelName, DgnModelRefP model);
