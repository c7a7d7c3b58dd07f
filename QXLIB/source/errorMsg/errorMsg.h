/* User messages. In a graphical run a host message box of the caller's kind, whose answer
   is returned; in a non-graphical run the text goes to "Error Messages.log" in the log
   folder (and to the table Log_BatchReport when feature tables are kept in a connected
   database) and the caller's default answer comes back: 3 for yes, 4 for no.
   Box ids and icon types are the host's (icons: 1 information, 2 question, 3 warning,
   4 critical). */
#pragma once
#include <cstdarg>
#include "qxTypes.h"

int errorMsg_logMessage(const TChar* text, int boxId, int iconType, bool defaultYes);
/* The formatted text, whole; 32768 for a null format. */
int errorMsg_logMessageVAList(int boxId, int iconType, bool defaultYes, const TChar* format, va_list args);
int errorMsg_logMessageV(int boxId, int iconType, bool defaultYes, const TChar* format, ...);

/* Fixed kinds; 32768 for a null text or format, else 0 (logInfoV: the answer). */
int errorMsg_logInfo(const TChar* text);
int errorMsg_logInfoV(const TChar* format, ...);
int errorMsg_logInfoLarge(const TChar* text);
int errorMsg_logInfoSmall(const TChar* text);
/* The database layer's error text for the statement and status. */
int errorMsg_logDBError(const WChar* sql, int status);
/* The missing privilege's name, or null for the general text. */
int errorMsg_noPrivilege(const TChar* privilege);

/* A retry loop's question after a failure, as the host message box of the caller's kind;
   its answer comes back (4, Cancel, gives up). A non-graphical run never waits for a
   person: there the box is shown for the loop's first question only; asked again, it is
   not shown, the question goes to the message log and 4 comes back. *asked counts the
   loop's questions and starts at 0; a null asked or text gives 4. */
int errorMsg_askRetry(int* asked, int boxId, int iconType, const WChar* text);

/* The text for a C runtime error number (the buffer holds 64 characters); 32768 with
   "Unknown file error." for a number without one. */
int errorMsg_getFromErrNo(TChar* buffer, int errNo);
