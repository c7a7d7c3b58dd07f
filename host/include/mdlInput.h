/* The host's key-in input queue. */
#pragma once
#include "mdlTypes.h"

/* Queues a key-in; the host runs it after the current command returns. */
StatusInt mdlInput_sendKeyin(const MSWChar* keyin, int literal, int position, const MSWChar* taskId);
/* Runs a key-in before returning. */
StatusInt mdlInput_sendSynchronizedKeyin(const MSWChar* keyin, int literal, int position, const MSWChar* taskId);
/* Asks the host to resume its input queue. */
StatusInt mdlInput_sendResume(int position);
