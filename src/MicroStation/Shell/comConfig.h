/* Reading the product's configuration variables into the settings record. */
#pragma once
#include "mainSettings.h"

/* The eight attribute weightings (_QUILLMARSH_WEIGHTING_*): the low byte of each variable's
   integer value as a signed byte, 0 when the variable is not set. 0, or 0x8000 for null. */
int comConfig_getWeightings(DICTIONARY_SETTINGS* settings);
