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
   line-style and weight pickers for the level, then every symbology picker of the open
   option dialog. The status of the last rebuild; QX_ERROR while neither is open. */
int fteHooks_syncV8SymbologyByLevel(DgnModelRefP model, unsigned* levelId, bool rebuild);
/* Keeps a line-style picker in line with the named level (8 bits): its list is synchronised
   to the level when the name resolves (level library and references searched too); a
   ByLevel styleText (64 bytes) becomes the level's style text with "ByLevel" and the
   picker shows its first row. 0; QX_ERROR for a missing argument or a picker without a
   list. */
int fteHooks_synchLineStyleByLevel(RawItemHdr* combo, char* styleText, const char* levelName, DgnModelRefP model);
