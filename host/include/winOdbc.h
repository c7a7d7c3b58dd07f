/* Windows services around ODBC that the driver manager shows on the desktop. */
#pragma once
#include "mdlTypes.h"

/* The driver manager's data-source selection dialog, proposing `initial` (or nothing).
   1 with the chosen connect string in `connect` (at most size - 1 characters, terminated);
   0 when the user cancelled, `connect` untouched. */
int winOdbc_selectDataSource(const MSWChar* initial, MSWChar* connect, int size);

/* Text for an attached debugger; nothing else reads it. */
void OutputDebugStringW(const MSWChar* text);

/* The stand-in's injected faults (host/README.md, "Faults"): asked before each ODBC
   statement that changes data (a run, a prepared run, a commit). True when it must fail
   as if the server refused it; the process may end here instead. */
bool winOdbc_failStatement(const MSWChar* sql);
