/* The host's command state. */
#pragma once
#include "mdlTypes.h"

/* Ends the active command and starts the host's default command ("choose element").
   The stand-in records it as the host key-in "choose element" and does nothing else. */
void mdlState_startDefaultCommand();
