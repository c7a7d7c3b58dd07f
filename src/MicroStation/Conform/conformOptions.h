/* Texts that describe a conform run's scan options: the classes scanned, the scan period and
   the one-sentence run description shown before a run. */
#pragma once
#include "DgnPlatform.h"
#include "mainSettings.h"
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
