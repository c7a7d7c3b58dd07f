/* The shell's side of the host's callbacks: the dialog-hook table, the watermark block
   flag and the unload. */
#pragma once
#include "DgnPlatform.h"
#include "mdlTypes.h"

/* Publishes the dialog-hook table to the host; the host's status. */
int  mainHooks_publishHooks();

/* While set, the host callbacks start no watermark work. */
void mainHooks_setBlockUpdateWatermarksFromHooks(bool block);
bool mainHooks_checkBlockUpdateWatermarksFromHooks();

/* The host's unload callback: closes the product's windows, frees what the record holds,
   saves the settings file, logs out, closes the logs, removes the product's variables and
   menu, closes the resource file and gives the host its default command back. Ignores the
   reason; returns false. */
bool mainHooks_unload(int reason);

/* Host events the add-in registers for and has nothing to do on. */
void mainHooks_reload();
void mainHooks_dgnCacheFill(DgnModelRefP model);
void mainHooks_dgnCacheFilled(DgnModelRefP model);
