/* Shared by the module's readers: a value cut to its reader's size. */
#pragma once
#include <cstddef>
#include "qxTypes.h"

/* Logs once a variable (or expression) whose value of length characters its reader cut
   to size; QXCONFIG_VALUE_CUT. */
int qxConfig_valueCut(const TChar* name, size_t length, size_t size);
