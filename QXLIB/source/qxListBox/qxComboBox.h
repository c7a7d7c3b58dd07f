/* Combo boxes: symbology lists kept in line with a level, and histories of entered
   texts kept in a resource file. */
#pragma once
#include "qxTypes.h"
#include "mdlDialog.h"

/* List kinds of qxComboBox_setListModel; the first one set is built. */
#define QXCOMBOBOX_LEVELNAMES  0x1
#define QXCOMBOBOX_COLOURS     0x2
#define QXCOMBOBOX_WEIGHTS     0x4
#define QXCOMBOBOX_LINESTYLES  0x8
#define QXCOMBOBOX_FILLS       0x10
#define QXCOMBOBOX_TEXTSTYLES  0x20
#define QXCOMBOBOX_FONTS       0x40
#define QXCOMBOBOX_DIMSTYLES   0x80

/* Destroys the combo's list model and, with create, gives it a new one of the kind (flags)
   and columns, listing a valid level's symbology where the kind has a ByLevel row. The
   host's status of the hand-over, or the filling status; without create 0, or 0x8000
   when there was no list. 0x8000 for a missing dialog or item. */
int qxComboBox_setListModel(MSDialog* dialog, RawItemHdr* combo, DgnModelRefP model, unsigned flags, bool create,
                            int columns, unsigned* levelId);
/* qxListModel_synchroniseByLevel on the combo's list model, then the item is redrawn;
   0x8000 for a missing dialog, item, model or list model. */
int qxComboBox_synchroniseByLevel(MSDialog* dialog, RawItemHdr* combo, DgnModelRefP model, unsigned flags,
                                  unsigned* levelId);
/* The history with the id from the resource file (an empty one when the file or list is
   missing), an empty entry first, handed to the combo box, which owns it from then on.
   The host's status; 0x8000 for a missing item or file name. */
int qxComboBox_loadStringListFromRscFile(const TChar* rscFile, RawItemHdr* combo, unsigned id);
/* Writes the combo's history (the first 19 entries and the last, none empty) with the id
   to the resource file and destroys it. Nothing happens when the file cannot be opened
   for writing (0x8000). The status of the write; 0x8000 without a history. */
int qxComboBox_saveStringListToRscFile(const TChar* rscFile, RawItemHdr* combo, unsigned id);
/* The display text of the combo's current row in the column (list model, or the display
   cell of a tree model's node), or the string list's member at the current index; the
   text stays the host's. 0x8000 when none. */
int qxComboBox_getSelectedDisplayText(RawItemHdr* combo, wchar_t** out, int column);
