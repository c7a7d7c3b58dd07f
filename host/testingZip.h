/* Test hooks of the Shell's zip folders. Only tests call these; product code never does. */
#pragma once
#include <cstdint>

namespace hostTesting {

/* The most bytes one CopyHere of an archive writes in all (0 restores the default,
   512 MiB); a larger archive is refused before anything is written. */
void setZipUnpackLimit(uint64_t bytes);
/* The option flags of the last CopyHere, -1 before any. */
long lastCopyHereOptions();
/* How many CopyHere calls of a whole archive reached the unpacking so far. */
long copyHereCalls();

} // namespace hostTesting
