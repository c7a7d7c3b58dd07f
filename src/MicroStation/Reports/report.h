/* Report tables: their default query. */
#pragma once
#include "DgnPlatform.h"

/* Characters of the default query with its terminator; a query buffer holds at least this. */
#define REPORT_DEFAULT_SQL_SIZE 23

/* Writes the default query "SELECT * FROM <TABLE>;" into a buffer of at least
   REPORT_DEFAULT_SQL_SIZE bytes, then re-synchronises the report options dialogs that are
   open. */
void report_defaultSQL(char* buffer);

