/* Reading the product's configuration variables into the settings record. */
#pragma once
#include "mainSettings.h"

/* The texts and file lists of the configuration block that the record owns. */
#define COMCONFIG_OWNED_TEXTS 29
/* What the technical-support tool opens when _QUILLMARSH_TECHSUPPORT_URL is not set. */
#define COMCONFIG_TECHSUPPORT_URL "https://www.olvenna.com/support/quillmarsh"

/* Reads every product configuration variable into the record, in a fixed order (later
   values depend on earlier ones): settings.config, the log settings, the scan period's
   allow switch, the conform scan types, the report's add-all-models choice, the table
   order and the wildcard mode; derives the watermark cross's symbology; then narrows the
   supported element types by the check switches. The owned texts held before are released
   first. Always 0. */
int comConfig_getVariables(DICTIONARY_SETTINGS* settings);
/* Releases the owned texts and file lists and clears their references. Always 0. */
int comConfig_freeVariables(DICTIONARY_SETTINGS* settings);
/* Removes QUILLMARSH_DRAWING_SCALE from the host. Always 0. */
int comConfig_undefineVariables();

/* The eight attribute weightings (_QUILLMARSH_WEIGHTING_*): the low byte of each variable's
   integer value as a signed byte, 0 when the variable is not set. 0, or 0x8000 for null. */
int comConfig_getWeightings(DICTIONARY_SETTINGS* settings);

/* Makes sure the level exists in the active model, asking first when interactive (promptState
   may be null; its first byte is the "Do not show me again." answer). 0 when it exists or was
   created; 32768 for an empty name, when level creation is disabled or the user declines; the
   host's error when creating fails. */
int comConfig_createMissingLevel(const wchar_t* levelName, bool interactive, char* promptState);

/* ---- the scan period ---- */
/* Checks the first date (segment, mode, day, month, year; month and year against their upper
   bound only) and, when both are in use, the second with the operator and or-selector. The
   first failure is shown and switches the failing date off (the first switches both off).
   0 when the second date is valid and in use (it is switched on), else QX_ERROR. model and
   flag are not consulted. */
int comConfig_validateScanPeriodSettings(DICTIONARY_SETTINGS_PERIOD* period, DgnModelRefP model, int flag);
/* The windows (host times, milliseconds since 1970) of the first date and, when secondInUse,
   the second; each starts as [0, now]. Modes: 0 a fixed day, 1 the model's first control
   element, 2 today, 3-10 watermark times (3-6 certifications, 7-10 signatures: earliest and
   latest placed, earliest and latest invalidated). Segment 0 is before the moment, 1 after it.
   The dates are rewritten with the moment used. Operator 2 sets *joined and ends the first
   window where the second ends. Returns 0. */
int comConfig_getScanPeriodTimes(double* start1, double* end1, double* start2, double* end2, DgnModelRefP model,
                                 int segment1, int segment2, int mode1, int mode2, int op, int orSelector,
                                 DICTIONARY_SETTINGS_DATE* date1, DICTIONARY_SETTINGS_DATE* date2,
                                 bool secondInUse, bool* joined);
/* _QUILLMARSH_SCANPERIOD_VALUE (mode, day, month, year) then _QUILLMARSH_SCANPERIOD_SETTINGS
   (fourteen integers) into settings->dialog.conform.period; a defined, non-empty variable
   first switches both dates off, and a bad value leaves them off after a warning.
   0, or QX_ERROR for null. */
int comConfig_readScanPeriodVariables(DICTIONARY_SETTINGS* settings);

/* ---- small helpers ---- */
/* The name of a host configuration level: 0 "System", 1 "Application", 2 "Site",
   3 "Project", 6 "User", -2 "Predefined", -1 "System Environment" (name holds 32
   characters). 0; QX_ERROR for no name, or for another level, which is named "Unknown". */
int comConfig_setWSLevelName(TChar* name, int level);
/* The file the variable names, found along the host's search (path: MAXFILELENGTH
   characters); the search's status. An undefined variable gives QX_ERROR; with report on it is
   shown with the advice (box -119, or -97 without advice), and a missing file is reported
   with the description. No variable name or description: QX_ERROR at once. */
int comConfig_findFileByConfig(TChar* path, const TChar* variable, const TChar* description, const TChar* advice,
                               bool report);
/* Cuts the name at its last separator, again and again, until a level of that name exists in
   the model or its libraries; 0 with that name in found (512 characters), QX_ERROR when no
   separator is left. */
int comConfig_findDefinedLevelName(wchar_t* found, const wchar_t* levelName, wchar_t separator, DgnModelRefP model);
/* True when both texts have the same non-empty first ","-token (at most 767 characters),
   ignoring case. The second argument is not consulted. */
bool comConfig_compareFirstTokens(const TChar* a, const void* unused, const TChar* b);
/* The list boxes' sort comparison on one column (ascending: a against b, else b against a):
   strings that both read as numbers by value, other strings and display texts by character
   codes, longs by value; cells of different value types are equal; without a value type only
   the presence of a display text counts. An equal result is broken by the column sorted
   before this one. The two remembered columns are shared by every list box. */
struct ListModel;
struct ListRow;
int comConfig_compareListRows(ListModel* model, ListRow* a, ListRow* b, bool ascending, int column);
