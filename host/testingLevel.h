/* Test hooks of host capabilities, the work mode and level creation. Only tests call these. */
#pragma once
#include "mdlTypes.h"

namespace hostTesting {

/* Switches a capability (mdlSystem_capabilityIsEnabled) on or off; resetCapabilities turns
   every one on again. */
void setCapability(int capability, bool enabled);
void resetCapabilities();
/* The mode mdlSystem_getWorkMode reports until set again (WORKMODE_NATIVE at start). */
void setWorkMode(int mode);
/* The next mdlLevel_create fails with this status (0 clears it). */
void failNextLevelCreate(StatusInt status);

} // namespace hostTesting
