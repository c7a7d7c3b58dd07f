/* The database or discipline session of the logged-in user. */
#pragma once

/* Logs out: closes the product dialogs, empties the loaded tables (keeping the first
   table's name for the next), disconnects a database session, undefines the session's
   database or discipline variable and the current user, reads the users file again and
   clears the login flags. Never fails. */
void server_disconnectDatabase();
