/* Reading the product's configuration variables into the settings record. */
#pragma once
#include "mainSettings.h"

/* The texts and file lists of the configuration block that the record owns. */
#define COMCONFIG_OWNED_TEXTS 29
/* What the technical-support tool opens when _QUILLMARSH_TECHSUPPORT_URL is not set. */
#define COMCONFIG_TECHSUPPORT_URL "https://www.olvenna.com/support/quillmarsh"

/* Reads every product configuration variable into the record, in a fixed order (later
   values depend on earlier ones): settings.config, the log settings, the scan period's
   allow switch, the conform scan types, the report's add-all-models choice, the table
   order and the wildcard mode; then narrows the supported element types by the check
   switches. The owned texts held before are released first. Always 0. */
int comConfig_getVariables(DICTIONARY_SETTINGS* settings);
/* Releases the owned texts and file lists and clears their references. Always 0. */
int comConfig_freeVariables(DICTIONARY_SETTINGS* settings);
/* Removes QUILLMARSH_DRAWING_SCALE from the host. Always 0. */
int comConfig_undefineVariables();

/* The eight attribute weightings (_QUILLMARSH_WEIGHTING_*): the low byte of each variable's
   integer value as a signed byte, 0 when the variable is not set. 0, or 0x8000 for null. */
int comConfig_getWeightings(DICTIONARY_SETTINGS* settings);

/* Makes sure the level exists in the active model, asking first when interactive (promptState
   may be null; its first byte is the "Do not show me again." answer). 0 when it exists or was
   created; 32768 for an empty name, when level creation is disabled or the user declines; the
   host's error when creating fails. */
int comConfig_createMissingLevel(const wchar_t* levelName, bool interactive, char* promptState);
