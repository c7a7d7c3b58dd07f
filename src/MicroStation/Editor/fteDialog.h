/* The feature table editor's dialog: its option dialogs, its read-only state and the
   ranges test of its use-ranges toggle. */
#pragma once
#include "qxFeature.h"
#include "qxTypes.h"

/* Opens the option dialog of the working copy's type for the selected feature. Not
   available in this version: logs the line naming itself and returns QX_ERROR. */
int fteDialog_showOptions();

struct MSDialog;
/* Recomputes the items of the editor, an option dialog or a prompt showing option pages
   for the working copy (with reload, refreshed from the selected feature first). Not
   available in this version: logs the line naming itself and changes nothing. */
void fteDialog_updateItems(MSDialog* dialog, bool reload);

/* Whether the editor was opened read-only (a table's lock could not be taken). With a
   value, stores it first. */
bool fteDialog_openedReadOnly(const UInt8* value);

/* Whether any range check that the feature type uses is on: level, colour, weight or
   style for every type; also the cell scale ranges for Cell; font, text width, text
   height and text style for Text; text width, text height, text style and dimension
   style for Dimension and Note. False for null. */
bool fteDialog_anyRangesOn(const QXLIB_SYMBOLOGYDIALOG* settings);

/* Clears the editor's list filter. Always QX_ERROR for now. */
int fteDialog_clearFilter();

/* Stores the working copy into the selected feature and marks its table modified. Not
   available in this version: logs the line naming itself and returns QX_ERROR. */
int fteDialog_saveChanges();

/* Marks and enables the editor's menus by the prompt switches and rights. Not available in
   this version: logs the line naming itself and returns QX_ERROR. */
int fteDialog_updateMenuBar(MSDialog* dialog);
/* The open feature options dialog of the editor, or null. */
MSDialog* fteDialog_getFeatureOptions();

/* Chooses the working copy's cell from its library. Not available in this version: logs
   the line naming itself and returns QX_ERROR. */
int fteDialog_browseCell();

/* ---- owned by the editor dialog's layout; declared here until it lands ---- */
/* Lays the editor out for a new size in pixels. 0; nothing happens without its list. */
int fteDialog_resize(MSDialog* dialog, int width, int height);
/* The first open option dialog of the editor, or null; tabPageId (may be null) receives
   the active page of its tab list. */
MSDialog* fteDialog_getFeatureOptions(int* tabPageId);
