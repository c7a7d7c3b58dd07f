/* List boxes showing a host list model or string list: selections as delimited text. */
#pragma once
#include "qxTypes.h"
#include "mdlDialog.h"

/* Every cell selected; 0, or 0x8000 for a null item or when the host refuses. */
int qxListBox_selectAll(RawItemHdr* item);
/* The selection cleared; 0, or 0x8000 for a null item or when the host refuses. */
int qxListBox_selectNone(RawItemHdr* item);
/* Each row selected when its first cell was not, cleared otherwise; 0x8000 for a null
   item or a list without rows. */
int qxListBox_selectInvert(RawItemHdr* item);
/* The texts of the selected cells (each at its column + columnOffset; -1: a list model's
   whole row, every cell a CSV field) as one new delimited list in *out, CSV fields with
   the separator (null: ",") and quote. With collapse, a selection of as many cells as
   there are rows is "<ALL>" and none "<NONE>". The status of the last read or append;
   0x8000 for a null output or item. */
int qxListBox_getSelectionAsListExt(TChar** out, RawItemHdr* item, int columnOffset, const TChar* separator,
                                    const TChar* quote, bool collapse);
/* Selects the rows a delimited list names: in the column, or with column -1 by all
   their columns in order (at most 16). With keywords, "<ALL>" and "<NONE>" select every
   row or none. The host's status of the last selection; 0x8000 for a null list or
   item, or when nothing was selected. */
int qxListBox_setSelectionAsListExt(const TChar* list, RawItemHdr* item, int column, const TChar* leading,
                                    const TChar* trailing, const TChar* separators, const TChar* quotes, bool keywords);
