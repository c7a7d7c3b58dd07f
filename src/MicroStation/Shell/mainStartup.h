/* The add-in's entry point and start-up. */
#pragma once
#include "mdlResource.h"
#include "mdlTypes.h"

/* The marker cell scale, published with the settings record. */
extern double main_markerScale;

/* The add-in's resources as the host registers them at load. */
extern "C" const MdlResourceTable mdlAppResources;

/* The host's entry point: the numbered start-up sequence, logged in the general log's
   "Quillmarsh Startup Log" section. 0, or QX_ERROR for a fatal start-up error (no
   resource file; the client configuration declined in a non-graphical run), the reason
   then also on the host's error output. */
extern "C" int MdlMain(int argc, const MSWChar* argv[]);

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

/* Looks for a loaded application of the product's earlier name and lets the user keep one
   of the two (a non-graphical run keeps this one). The unload of the one given up is
   queued. 0 when this copy goes on loading, QX_ERROR when it is to be unloaded. */
int mainStartup_checkOtherCopyLoaded();

/* Closes the add-in's own resource file that the start-up opened; the unload calls it. */
void mainStartup_closeResourceFile();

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
