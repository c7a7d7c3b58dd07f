/* The element history graph dialog, and selecting by the conform scan period. */
#pragma once
#include "mdl.h"

#define NEWHISTO_DIALOGID 92

/* dialog 92: hooks, the chart item and the items bound to the histo settings */
#define NEWHISTO_HOOK_Dialog        0xA077
#define NEWHISTO_HOOK_Item          0xA078
#define NEWHISTO_ITEM_Chart         40668
#define NEWHISTO_ITEM_XScale        37280   /* iXMajorInterval */
#define NEWHISTO_ITEM_YScale        37281   /* iYInterval, shown */
#define NEWHISTO_ITEM_ChartType     37283   /* iChartType */
#define NEWHISTO_ITEM_AllModels     37284   /* iAllModels */
#define NEWHISTO_ITEM_ShowPeriod    35690   /* iShowScanPeriod */
#define NEWHISTO_ITEM_ShowWatermark 35691   /* iShowWatermarks */
#define NEWHISTO_ITEM_References    35709   /* iIncludeReferences */
#define NEWHISTO_ITEM_Created       36750
#define NEWHISTO_ITEM_Modified      36751
#define NEWHISTO_ITEM_FirstElement  36752
#define NEWHISTO_ITEM_LastElement   36753
#define NEWHISTO_ITEM_NotWritten    36754
#define NEWHISTO_ITEM_InPeriod      36755

/* More entries than this ask whether to sort only partly. */
#define NEWHISTO_LARGE_DATASET      500000

struct MSDialog;
struct MdlResourceEntry;
extern const MdlResourceEntry newHisto_resources[];
extern const int              newHisto_resourceCount;

/* Gathers and sorts the element list and opens the dialog with its texts. The key-in passes
   the histo settings' four fields, which the dialog's items show and each drawing of the
   chart writes. A sort the user abandons leaves the dialog closed. 0. */
int  newHisto_showDialog(int* chartType, int* xMajor, int* xMinor, int* yInterval);

/* Closes the history graph when it is open. */
void newHisto_closeDialog();

/* Draws the chart into the dialog's chart item (xMajor: the time-axis level, a floor going
   in and the level chosen coming out; xMinor receives the label code). Without a list it
   gathers and sorts first: then the sort's status (0, or QX_ERROR when abandoned), else
   QX_ERROR. Nothing without a dialog. allModels is what the callers hold in the settings;
   the gathering reads the settings themselves. */
int  newHisto_draw(MSDialog* dialog, int chartType, int* xMajor, int* xMinor, int allModels);

/* Fills the dialog's date texts, the not-written share and the element count. */
void histo_dialogUpdate(MSDialog* dialog);

/* 0 forbids drawing, 1 allows it, any other value only asks; the flag. */
int  newHisto_allowDraw(int mode);

/* Frees the element list; the next draw gathers again. */
void newHisto_releaseAll();

/* The active file's creation and last-save times as seconds since 1970 (local time);
   QX_ERROR when either cannot be converted. */
int  newHisto_getFileCreateAndModifiedTime(long long* created, long long* modified);

/* Adds to the selection set (select) or removes from it every visible graphic element of
   the active model whose modification time lies inside (inside) or outside the conform
   scan period. Nothing without an active period or a loaded model. The walk shows a
   completion bar, asks once after 22 seconds whether to go on, and stops at a confirmed
   abort; what was selected stays selected. */
void newHisto_selectWithinScanPeriod(bool select, bool inside);

struct DialogMessage;
struct DialogItemMessage;
void histoHooks_dialogHook(DialogMessage* message);
void histoHooks_itemHook(DialogItemMessage* message);

/* The key-in that opens the graph with the histo settings. */
void cmd_quillmarsh_tools_filehistory(const MSWChar* unparsed);
