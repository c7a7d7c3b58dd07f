/* The add-in's entry point and start-up. */
#pragma once
#include "mdlTypes.h"

/* Reads the load arguments into gSettings: the run is non-graphical when the first
   argument after the application's path is exactly "MS_INITAPPS". */
void mainStartup_parseCommandLine(int argc, const MSWChar* argv[]);

/* Zero-fills gSettings, keeping only the log settings, and gives it its defaults: those a
   saved settings file may change, then the values of this run. Makes the dialogs' palette
   from the active colour table and copies the table, and loads the two lock icons from the
   open resources (mainStartup_freeDefaults frees both). appPath is the add-in's path
   as the host passed it (null: appPath and appDir stay empty). Each start-up log line takes
   *step and increments it; a null step logs nothing. Returns 0. */
int mainStartup_setDefaults(const MSWChar* appPath, Int32* step);

/* Frees what the defaults made for the run (the dialogs' palette, the lock icons); the
   unload calls it. */
void mainStartup_freeDefaults();
