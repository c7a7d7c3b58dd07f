/* The add-in's entry point and start-up. */
#pragma once
#include "mdlTypes.h"

/* Reads the load arguments into gSettings: the run is non-graphical when the first
   argument after the application's path is exactly "MS_INITAPPS". */
void mainStartup_parseCommandLine(int argc, const MSWChar* argv[]);
