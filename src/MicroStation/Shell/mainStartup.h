/* The add-in's entry point and start-up. */
#pragma once
#include "mdlTypes.h"

/* Reads the load arguments (argv[0] the add-in's path, argv[1] the host's load context)
   into gSettings. Only with arguments after the load context: the certification flag is
   cleared, the run is non-graphical when the load context is exactly "MS_INITAPPS", and
   each argument is taken in order: "-ij" + path (any case) the start-up job, "-il" + path
   QUILLMARSH_LOG_FILE at the user level, "-icertify"... the certification flag; any other
   text names a design file, opened when it is one (never the host's own program). A name
   of no file is ignored. Returns 0. */
int mainStartup_parseCommandLine(int argc, const MSWChar* argv[]);

/* The start-up job path of the last load ("-ij"), or empty. */
const MSWChar* mainStartup_getStartupJob();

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
