/* Test hook: records placed without the host's checks. Only tests call this. */
#pragma once
#include "DgnPlatform.h"

namespace hostTesting {

/* Replaces the record at the position with el's bytes (the same size in words) without the
   host's record checks, keeping the stored id and time: records written under another
   linkage-length rule. MDLERR_BADARG for another size or a bad position. */
StatusInt replaceRecordUnchecked(DgnModelRefP model, UInt32 filePos, const MSElement* el);

} // namespace hostTesting
