/* The database or discipline session of the logged-in user. */
#pragma once

/* Logs out: closes the product dialogs, flushes the loaded tables, ends the session and
   undefines the current database, discipline and user variables. Never fails. */
void server_disconnectDatabase();
