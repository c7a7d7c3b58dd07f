/* The settings record's description for the host's C-expression publication. The
   application puts these entries among its resources; then
       mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings)
   publishes the whole record. The entries hold every record type the settings record nests,
   the feature records included. */
#pragma once
#include "mdlResource.h"

/* ids of the entries' RTYPE_CExprType resources, consecutive from here */
#define MAINSETTINGS_RESOURCE_ID_FIRST 100

extern const MdlResourceEntry mainSettings_resources[];
extern const int              mainSettings_resourceCount;
