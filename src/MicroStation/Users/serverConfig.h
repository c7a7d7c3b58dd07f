/* Reading the administration configuration of the server installation. */
#pragma once
#include "qxTypes.h"

/* Processes the administration file (copied from the template when it is missing) at the
   application level and the version file at the user level, logging each step with the
   running start-up step number (null: no numbered lines), then re-reads the product's
   variables. 0, QX_ERROR for a null file or when neither file is found or the copy fails, or
   the host's status of processing the administration file (the variables are not re-read
   then). */
int serverConfig_readAdminConfig(const wchar_t* configFile, const wchar_t* versionFile, const wchar_t* templateFile,
                                 Int32* step);
