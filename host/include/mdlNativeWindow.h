/* The host's native windows. */
#pragma once
#include "mdlTypes.h"

/* The host's main window on the screen (0 the first); never null. */
void* mdlNativeWindow_getMainHandle(int screen);
/* Prepares the host's native-window support for the application named (its windows are
   grouped under that name). Headless, there is nothing to prepare: SUCCESS, or
   MDLERR_BADARG for a null or empty name. */
StatusInt mdlNativeWindow_initialize(const MSWChar* applicationName);
