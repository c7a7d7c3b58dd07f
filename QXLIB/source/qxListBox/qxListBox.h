/* List boxes showing a host list model or string list: rows, selections (also as
   delimited text), enabled rows, column copies and list-box text files. */
#pragma once
#include <cstddef>
#include "qxTypes.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "qxTextFile.h"

/* Members / columns of a string list, the rows of a list model; 0 otherwise. */
int qxListBox_getNumRows(RawItemHdr* item);
/* The selected cells; 0 when none or on failure. */
int qxListBox_getNumSelections(RawItemHdr* item);
/* The rows shown and the first selected row (-1 when none); the status of the host's
   selection query, 0x8000 for a missing item or output. */
int qxListBox_getDisplay(long* firstRow, long* lastRow, long* selectedRow, RawItemHdr* item);
/* The row of the first selected cell of the dialog's list box, -1 when none or missing.
   text (may be null) points into the host's cell or member: a list model cell's string
   value, else its display text; info (may be null) gets up to count of its fields. */
int qxListBox_getSelection(MSDialog* dialog, int listBoxId, wchar_t** text, long long* info, size_t count);
/* The list-model cell the user is editing; null otherwise. */
ListCell* qxListBox_getEditedCell(MSDialog* dialog, int listBoxId);
/* The length of the longest text of the column (display texts of a list model); 0 when
   the column is not one of the box's; 0x8000 for a missing item. */
int qxListBox_getMaxColLength(RawItemHdr* item, int column);

/* Every cell selected; 0, or 0x8000 for a null item or when the host refuses. */
int qxListBox_selectAll(RawItemHdr* item);
/* The selection cleared; 0, or 0x8000 for a null item or when the host refuses. */
int qxListBox_selectNone(RawItemHdr* item);
/* Each row selected when its first cell was not, cleared otherwise; 0x8000 for a null
   item or a list without rows. */
int qxListBox_selectInvert(RawItemHdr* item);

/* Decides on a member of a column copy: text (at most 511 characters) and info fields are
   copies the filter may change; 0 keeps the member, anything else drops it. */
typedef int (*QXLISTBOX_ColumnFilter)(TChar* text, InfoField* infoFields, int numInfoFields, long memberIndex,
                                      void* userData);
/* A new string list (the caller's) of the members first, first + columns, ... of the
   dialog's list box with their info fields (at most 32); null when the dialog, item or
   string list is missing. */
StringListP qxListBox_copyColumn(MSDialog* dialog, int listBoxId, int first);
StringListP qxListBox_copyColumnExt(MSDialog* dialog, int listBoxId, int first, QXLISTBOX_ColumnFilter filter,
                                    void* userData);
/* Empties out, then appends the string-list members of the selected cells with their info
   fields; the status of the last copy, 0x8000 for a missing item, list or output. */
int qxListBox_copySelections(RawItemHdr* item, StringListP out);

/* The string-list members of the selected cells as a ", " list in out, which holds size
   characters with the terminator: a member that does not fit ends the list, cut at its
   last comma and ended by "...". The status of the last member lookup; 0x8000 when
   nothing is selected or an argument is missing. */
int qxListBox_getSelectionAsList(TChar* out, size_t size, RawItemHdr* item);
/* The texts of the selected cells (each at its column + columnOffset; -1: a list model's
   whole row, every cell a CSV field) as one new delimited list in *out, CSV fields with
   the separator (null: ",") and quote. With collapse, a selection of every row is
   "<ALL>" and none "<NONE>". The status of the last read or append; 0x8000 for a null
   output or item. */
int qxListBox_getSelectionAsListExt(TChar** out, RawItemHdr* item, int columnOffset, const TChar* separator,
                                    const TChar* quote, bool collapse);
/* qxListBox_setSelectionAsListExt without trimming, quotes or keywords. */
int qxListBox_setSelectionAsList(const TChar* list, RawItemHdr* item, int column, const TChar* separators);
/* Selects the rows a delimited list names: in the column, or with column -1 by all
   their columns in order (at most 16). With keywords, "<ALL>" and "<NONE>" select every
   row or none. The host's status of the last selection; 0x8000 for a null list or
   item, or when nothing was selected. */
int qxListBox_setSelectionAsListExt(const TChar* list, RawItemHdr* item, int column, const TChar* leading,
                                    const TChar* trailing, const TChar* separators, const TChar* quotes, bool keywords);
/* Enables or disables (without redrawing) every cell of each row whose cell in the column
   holds an item of the list. The status of the last change; 0x8000 when no row was found
   or an argument is missing. */
int qxListBox_setEnabledRowByList(RawItemHdr* item, const TChar* list, const TChar* separators, int column,
                                  bool enable);

/* List-box text files: "#" comments, cells quoted with '"'. */
int qxListBox_exportListModelToTextFile(QXTextFile* file, RawItemHdr* item, const TChar* separator, int widths[]);
int qxListBox_exportStringListToTextFile(QXTextFile* file, RawItemHdr* item, const TChar* separator, int widths[]);
/* Rows read into the box's list model (empty rows kept; displayText: the fields as display
   texts) or string list; then the box takes the new row count and shows row 0. The
   reader's status. */
int qxListBox_importFromTextFile(QXTextFile* file, RawItemHdr* item, const TChar* separator, int widths[],
                                 bool displayText);
