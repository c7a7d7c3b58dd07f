/* The shell's side of the host's callbacks: the dialog-hook table, the watermark block
   flag and the unload. */
#pragma once
#include "DgnPlatform.h"
#include "mdlCallbacks.h"
#include "mdlDialog.h"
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

/* Dialog hook ids of the Conform dialog's fence items. */
#define HOOKID_ToggleUseFence 0xa03d
#define HOOKID_ToolsFenceMode 0xa10e

/* Design file opened (reason 1: the block flag cleared, the new model's tables and state)
   or closed and anything else (the block flag set, the file's state dropped). */
void mainHooks_newDesignFile(const MSWChar* fileName, int reason);
/* The table loader behind the design-file and model callbacks: reason 0 drops the state of
   the closed file; reason 1 renews conform checking, drawing scale, watermark work and the
   tables of the active model; other reasons do nothing. */
void mainHooks_loadModelTables(const MSWChar* fileName, int reason);
/* Another model became active (change type 5) while the block flag is clear: as an opening. */
void mainHooks_modelChanged(DgnModelRefP model, int changeType);
void mainHooks_levelChange(DgnModelRefP model, UInt32 levelId, int changeType);
/* Reference events: the border-sheet scale questions and the Conform scan-area items. All 0. */
int  mainHooks_refAttached(DgnModelRefP model);
int  mainHooks_refDetached(DgnModelRefP model, const MSWChar* fileName);
int  mainHooks_refModified(DgnModelRefP oldAttachment, DgnModelRefP attachment);
/* Queues the fence toggle while the fence hook is enabled. */
void mainHooks_systemFenceChanged();
void mainHooks_colourTableChanged();
/* Fills gSettings.colourTable from the active model's colour table in the product's layout
   (mainSettings_colourTablePosition); the start-up and both callbacks use it. False, the copy
   left as it was, when the host gives no table. */
bool mainHooks_readColourTable();
/* A new workspace or workset while logged in: the settings file again and, under a lock, a
   new login. */
void mainHooks_workspaceChanged();
/* A changed drawing scale after undo or redo restarts conform checking. */
void mainHooks_undoCommand(bool isUndo);
/* Keeps where the last element added (action 4) or modified (action 3) lies. */
void mainHooks_changeTrackChanged(MSElementDescr* newDscr, MSElementDescr* oldDscr, const ChangeTrackInfo* info,
                                  bool* cantBeUndone);
/* Resets (input type 515) run the pending post-place and on-reset actions. 0. */
int  mainHooks_monitorFunc(const Inputq_element* element);
/* Key-ins pass unchanged: 0. */
int  mainHooks_preprocessKeyin(const MSWChar* keyin);
int  mainHooks_compressDesignFile(const MSWChar* fileName, int compressType);
/* Registered by drafting commands; nothing to do. */
void mainHooks_symbologyChanged();
/* Before an element is written: drafting checks and watermark invalidation. 0 proceed, 1
   cancel, 2 write *outDscr instead. */
int  mainHooks_elmDSPWritten(int action, DgnModelRefP model, UInt32 filePos, MSElementDescr* newDscr,
                             MSElementDescr* oldDscr, MSElementDescr** outDscr);

/* Enables the fence items of the dialog by the host's fence; whether a fence exists. */
bool mainHooks_findFenceButtons(MSDialog* db);
void mainHooks_toggleUseFence(DialogItemMessage* message);
void mainHooks_toolsFenceMode(DialogItemMessage* message);
