/* Sharing modes of the Windows C runtime, held as open-file-description locks so that
   other processes see them too. Native paths. */
#pragma once
#include <string>
#include <sys/types.h>

namespace crtShare {

/* Opens with open(2) flags and takes the _SH_DENYWR lock on the descriptor (a write lock
   when it may write, else a read lock) before anything is truncated. 0 with *fd, else
   the error number (EACCES when another open holds the file). */
int  openHeld(const std::string& native, int flags, mode_t mode, int* fd);
/* A failed open: sets errno to error and leaves for GetLastError what Windows would, a
   sharing violation when another open or program holds the file (sharing true), access
   denied for a refusal by permission, not found for a missing file. Returns error. */
int  failed(int error, bool sharing);
/* True when another open of the file (here or in another process) holds a lock that
   denies writing. */
bool writeRefused(const std::string& native);
/* True when Windows would refuse to delete the file: held by another program, open in
   this process other than through a writing stream that holds the file, or held by
   another process. */
bool removalRefused(const std::string& native);

} // namespace crtShare
