/* System information and message pumping. */
#pragma once
#include "qxTypes.h"

/* The computer name into an 8-bit buffer of 256 bytes. */
int qxSystem_getComputerName(char* buffer);
/* Lets the host process pending window messages. */
int qxSystem_pumpMessages();
