/* Texts that describe a conform run's scan options: the classes scanned, the scan period and
   the one-sentence run description shown before a run. */
#pragma once
#include "DgnPlatform.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "qxTypes.h"

/* The description holds this many characters with the terminator. */
#define CONFORMOPTIONS_DESCRIBE_SIZE 1024
/* The period texts hold this many characters with the terminator. */
#define CONFORMOPTIONS_PERIOD_SIZE 256

/* "Conforming <classes> features on <levels> <area or period> at active scale <scale>.", and
   the alternative scales on a second line when they are allowed; from gSettings, the active
   model, the fence and the scan borders. out holds CONFORMOPTIONS_DESCRIBE_SIZE. Always 0. */
int conformDialog_describeRun(WChar* out);

/* The comma list of the classes the settings scan ("Cells, Linear, ..."), empty for none;
   cells, text and tags only where their configuration value allows them. 0, or QX_ERROR for
   a missing argument. */
int conformDialog_describeScanTypes(TChar* out, const DICTIONARY_SETTINGS* settings);

/* The scan period text (CONFORMOPTIONS_PERIOD_SIZE), empty with the first period off. The
   dates are worked out for the modes on the model and written back. Always 0. */
int conformDialog_describeScanPeriod(TChar* out, DgnModelRefP model, int segment1, int segment2, int mode1,
                                     int mode2, int op, int orSelector, DICTIONARY_SETTINGS_DATE* date1,
                                     DICTIONARY_SETTINGS_DATE* date2, bool firstOn, bool secondOn);

/* One end of a period: the mode's phrase for before or after, then the time text ("%s (%s)"
   for today); a mode outside 0 to 10 writes an empty text. Always 0. */
int conformDialog_describePeriodPoint(TChar* out, bool after, int mode, const TChar* timeText);

/* ---- the scan options page (hook 0xa043 on every item) ---- */
#define CONFORMOPTIONS_HOOK_Items           0xa043
#define CONFORMOPTIONS_ITEM_SetLevels       34045
#define CONFORMOPTIONS_ITEM_ShowBorder      34078
#define CONFORMOPTIONS_ITEM_FileHistory     34472
#define CONFORMOPTIONS_ITEM_PeriodButton1   34470
#define CONFORMOPTIONS_ITEM_PeriodButton2   34471
#define CONFORMOPTIONS_ITEM_Period1         35065
#define CONFORMOPTIONS_ITEM_Period2         35066
#define CONFORMOPTIONS_ITEM_ScanBorders     35077
#define CONFORMOPTIONS_ITEM_Toggle35106     35106
#define CONFORMOPTIONS_ITEM_AllowRanges     35210
#define CONFORMOPTIONS_ITEM_SelectionSet    35287
#define CONFORMOPTIONS_ITEM_ScalePerFile    35371
#define CONFORMOPTIONS_ITEM_Linear          35550   /* the classes run to 35558 */
#define CONFORMOPTIONS_ITEM_Shapes          35551
#define CONFORMOPTIONS_ITEM_Text            35552
#define CONFORMOPTIONS_ITEM_Cells           35553
#define CONFORMOPTIONS_ITEM_Dimensions      35554
#define CONFORMOPTIONS_ITEM_Tags            35555
#define CONFORMOPTIONS_ITEM_Leaders         35556
#define CONFORMOPTIONS_ITEM_Hatches         35557
#define CONFORMOPTIONS_ITEM_Solids          35558
#define CONFORMOPTIONS_ITEM_AllClasses      35559
#define CONFORMOPTIONS_ITEM_Levels          36244
#define CONFORMOPTIONS_ITEM_DrawingScale    36247
#define CONFORMOPTIONS_ITEM_BorderName      36248
#define CONFORMOPTIONS_ITEM_RestrictSort    36257
#define CONFORMOPTIONS_ITEM_Day1            36741
#define CONFORMOPTIONS_ITEM_Day2            36742
#define CONFORMOPTIONS_ITEM_Year1           36743
#define CONFORMOPTIONS_ITEM_Year2           36744
#define CONFORMOPTIONS_ITEM_DefaultLevels   37073
#define CONFORMOPTIONS_ITEM_ListChoice      37075   /* re-fills the matches list */
#define CONFORMOPTIONS_ITEM_FixRanges       37077
#define CONFORMOPTIONS_ITEM_Segment1        37270
#define CONFORMOPTIONS_ITEM_Segment2        37272
#define CONFORMOPTIONS_ITEM_Month1          37273
#define CONFORMOPTIONS_ITEM_Month2          37274
#define CONFORMOPTIONS_ITEM_Mode1           37275
#define CONFORMOPTIONS_ITEM_Mode2           37276
#define CONFORMOPTIONS_ITEM_Operator        37277
#define CONFORMOPTIONS_ITEM_WhichPeriod     37278
#define CONFORMOPTIONS_ITEM_ActiveScale     39915
#define CONFORMOPTIONS_ITEM_DateGroup1      40308
#define CONFORMOPTIONS_ITEM_ReportPages     42316   /* the report dialog's page list */
#define CONFORMOPTIONS_TOOLS_ITEM_SelectMode 35062  /* the Tools dialog's toggle that clashes with a selection-set scan */

/* The item hook of the options page (0xa043): focus help texts, the string filter, and the
   reactions to changed options. */
void conformHooks_items(DialogItemMessage* message);
/* Enables, shows and corrects the options items of the dialog from the settings. Always 0. */
int conformDialog_updateScanAreaItems(MSDialog* db);
