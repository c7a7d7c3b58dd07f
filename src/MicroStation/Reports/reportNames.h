/* The list of known reports: a host list model of three text columns (report name, user,
   date) whose first cell's info field 0 holds the report number. */
#pragma once
#include <cwchar>
#include "mdlListModel.h"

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

struct MSDialog;
/* Rebuilds the list of reports of the current reporting store for the dialog (null: none).
   Not available in this version: logs so. */
void reportNames_buildReportNames(MSDialog* dialog);
