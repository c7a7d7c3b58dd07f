/* The login state as every command that needs a login tests it. */
#pragma once

/* True while a native discipline is logged in or a database is connected. */
bool loginDialog_loggedIn();

struct MSDialog;
/* Rebuilds the login dialog's standards combo with the list of standards (extra text as
   for the standard list). Not available in this version: logs so and gives QX_ERROR. */
int loginDialog_buildStandardsCombo(MSDialog* db, const wchar_t* extra);
