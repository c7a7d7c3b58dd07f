/* Injected faults of the stand-in's writing calls. Every call that creates or opens a
   file for writing, writes, flushes, renames, removes, makes a folder or runs an ODBC
   statement asks here first; a test (hostTesting::armFaults) or QM_FAULT arms it. Off,
   the question is one test of a flag that is always false. */
#pragma once
#include <cstdio>
#include <string>

namespace hostFault {

enum Kind { Create, Write, Flush, Rename, Remove, Folder, Statement, KindCount };
/* What an injected fault makes a call fail with. */
enum Action { None, DiskFull, AccessDenied, Sharing };

extern bool gArmed;

/* Counts the call and answers None, or the failure to give; ends the process (_exit)
   when that was asked for this call. `what` names the file or statement. */
Action hit(Kind kind, const std::string& what);
/* For a name already at hand; where it must be built, test gArmed first. */
inline Action check(Kind kind, const std::string& what)
{
    return __builtin_expect(gArmed, false) ? hit(kind, what) : None;
}
int           errnoOf(Action action);     /* ENOSPC, EACCES */
unsigned long winErrorOf(Action action);  /* ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION */

/* A stream opened for writing, as the caller gets it: while armed, one whose every
   transfer to the file (a full buffer, a flush, the close) is a counted Write; else the
   stream itself. Null stays null. */
FILE* wrapWriting(FILE* stream, const std::string& native, const char* mode);
/* fopen for writing behind a counted Create, the stream wrapped: null with errno set on
   an injected or real failure. */
FILE* openWriting(const std::string& native, const char* mode);

} // namespace hostFault
