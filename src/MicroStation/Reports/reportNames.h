/* The list of known reports: a host list model of three text columns (report name, user,
   date) whose first cell's info field 0 holds the report number; a report's internal name
   (its number in decimal, from which its table names are made); default report and
   output-folder names from templates with macros. */
#pragma once
#include <cwchar>
#include "mdlListModel.h"
#include "qxTypes.h"

/* A new, empty list of reports (the caller destroys it). */
ListModel* reportNames_createModel();
/* Appends a row. QX_ERROR for a missing argument, else the last cell operation's status. */
int reportNames_addEntry(ListModel* model, const wchar_t* name, const wchar_t* user, const wchar_t* date, long number);
/* The row whose report name equals name: its user and date (each 256 characters) and
   number, each out optional. QX_ERROR when not found or for a missing argument. */
int reportNames_getEntryByName(ListModel* model, const wchar_t* name, wchar_t* outUser, wchar_t* outDate,
                               long* outNumber);
/* Rewrites the row whose report name equals name. QX_ERROR when not found. */
int reportNames_updateEntryByName(ListModel* model, const wchar_t* name, const wchar_t* user, const wchar_t* date,
                                  long number);
/* Row row's name, user and date (each 256 characters) and number, each out optional.
   QX_ERROR for a missing model or a row outside it. */
int reportNames_getEntryByRow(ListModel* model, wchar_t* outName, wchar_t* outUser, wchar_t* outDate,
                              long* outNumber, int row);

struct MSDialog;
/* The report dialog's report-name combo box. */
#define REPORTNAMES_COMBO_ID 38004
/* Rebuilds the list of reports of the reporting store (gSettings.dialog.report
   cDatabaseNameA): from its index, else from its information tables or files (the index is
   then made from them). An empty user report name becomes the first report's name, or
   "Untitled". The list replaces the combo box's (the old one freed); without a dialog it
   is freed. Nothing changes when neither source gives a list. */
void reportNames_buildReportNames(MSDialog* dialog);

/* The internal name (8-bit, 256 bytes): a number of 0 or more in decimal; with a negative
   number the name as given; with neither the next free number of the index (at least 1).
   QX_ERROR for a null out. */
int reportNames_getInternalName(char* out, const char* name, Int64 number);
/* cReportNameA from cUserReportNameA by the list (the combo box's): the number of the name
   (the name itself for a negative number), or the next free number for a name not listed.
   Nothing for an empty user name. QX_ERROR for a null model with a user name. */
int reportNames_updateReportNumFromName(ListModel* model);

/* The template (at most max bytes of it) with each of the macros $$USERFULLNAME$$,
   $$USERFIRSTNAME$$, $$USERINITIALS$$, $$CURRENTFILE$$ and $$CURRENTMODEL$$ replaced at its
   first occurrence; out holds max + 1 bytes. An empty template gives an empty out.
   QX_ERROR for a null argument. */
int reportNames_getDefaultReportName(char* out, const char* templateText, size_t max);
/* The same, then configuration-variable references ("$(X)") expanded. */
int reportNames_getDefaultReportOutputName(char* out, const char* templateText, size_t max);
