/* The host's active parameters by number. */
#pragma once
#include "qxTypes.h"

/* A text parameter (15 active cell name, 66 active cell library), at most size
   characters and the terminator; the host's status, QX_ERROR for a null output. */
int qxParams_getActiveTChar(TChar* text, int size, int param);
