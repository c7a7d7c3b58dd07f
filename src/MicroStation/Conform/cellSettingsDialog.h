/* The cell-settings prompt (dialog 49): the cell chooser with presets. It lists the cells of
   a library, limits the libraries, cells and scales to what the calling feature allows and
   checks typed cell scales against the allowed ranges. Its values live in
   gSettings.dialog.conform.chooseCell. */
#pragma once
#include "mdlDialog.h"
#include "mdlStringList.h"
#include "qxTypes.h"

#define CELLSETTINGS_HOOK_Items   0xa04f
#define CELLSETTINGS_HOOK_Preview 0xa050
#define CELLSETTINGS_HOOK_Dialog  0xa137

/* Dialog 49 when open, else null. */
MSDialog* cellSettingsDialog_find(void);

/* Fills the list with the library's cells (name, description) and removes the rows that
   fail: with a pattern, the name is matched against it at the wildcard level; with a filter
   text, a row not matched yet is kept when the text is in its name (columns bit 1) or
   description (bit 2), ignoring case, and removed when it is not in a chosen column. Rows
   nothing decided stay. QX_ERROR without a list or library; the listing's status when it
   fails. */
int cellSettingsDialog_filterCells(StringListP list, const TChar* library, const TChar* filter, int columns,
                                   const TChar* pattern, int wildcardLevel);

/* Attaches the library and fills the cell list with its filtered cells; when any cell may
   be chosen the first becomes the chosen cell; the chosen cell's row is selected. QX_ERROR
   (the list unchanged) when the library cannot be attached. */
int cellSettingsDialog_loadLibrary(MSDialog* db, const TChar* library);

/* Lists the active library's filtered cells again and selects the chosen cell: by name,
   then as a pattern; when any cell may be chosen and neither finds it, the cell sharing the
   longest beginning with it, else the first. */
void cellSettingsDialog_refreshCellList(MSDialog* db);

/* The libraries of MS_CELLLIST, each found along MS_CELL, without duplicates (any case): a
   new string list the caller destroys. */
StringListP cellSettingsDialog_libraryList(void);

void cellSettingsHooks_items(DialogItemMessage* message);
void cellSettingsHooks_preview(DialogItemMessage* message);
void cellSettingsHooks_dialog(DialogMessage* message);
