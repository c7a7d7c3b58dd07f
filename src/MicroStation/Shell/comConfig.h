/* Reading the product's configuration variables into the settings record. */
#pragma once
#include "mainSettings.h"

/* The eight attribute weightings (_QUILLMARSH_WEIGHTING_*): the low byte of each variable's
   integer value as a signed byte, 0 when the variable is not set. 0, or 0x8000 for null. */
int comConfig_getWeightings(DICTIONARY_SETTINGS* settings);

/* Makes sure the level exists in the active model, asking first when interactive (promptState
   may be null; its first byte is the "Do not show me again." answer). 0 when it exists or was
   created; 32768 for an empty name, when level creation is disabled or the user declines; the
   host's error when creating fails. */
int comConfig_createMissingLevel(const wchar_t* levelName, bool interactive, char* promptState);
