/* Host windows. */
#pragma once
#include "qxTypes.h"
#include "mdlDialog.h"

/* Closes the window through the host (the window is gone afterwards); the host's status. */
int qxWindow_close(MSWindow* window);
