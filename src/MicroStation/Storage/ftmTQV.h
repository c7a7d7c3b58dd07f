/* The installed-version record of a standards store: which product versions have been
   used with it. The database table (TQV_Version) of a database login, or the file
   "TQV_Version.xml" in the folder of a discipline login. */
#pragma once
#include "mainSettings.h"

/* The running product's version. */
#define FTM_TQV_PRODUCT_VERSION L"8.01.69"

/* Called once after a login with the table name and the logged-in user. Creates the
   record on first use; a newer running product tells (revision) or asks (major or minor
   upgrade) and appends a row; an older one warns when the configuration asks for it. Only
   a user with right 0x1 is told, asked or warned, and only then is a row appended.
   0 when the record was read (and possibly extended); QX_ERROR when no store is logged in or
   the record could not be created or read; else the status of the last statement. */
int ftm_updateTQVVersionTable(const char* tableName, const UserProfile* userProfile);
