/* Copying element descriptors between models with a copy context. */
#pragma once
#include "DgnPlatform.h"

typedef struct CopyContext* CopyContextP;

/* level handling of a copy */
#define COPYCONTEXT_LEVEL_KeepIds 1   /* level ids stay as they are */
#define COPYCONTEXT_LEVEL_ByName  4   /* levels matched by name; a level the destination lacks is
                                         copied from the source's table */

StatusInt mdlCopyContext_create(CopyContextP* context);
void      mdlCopyContext_free(CopyContextP* context);
/* MDLERR_BADARG for another mode or a null context */
StatusInt mdlCopyContext_setLevelHandling(CopyContextP context, int mode);
/* every graphic group of the copy (other than 0) mapped to a new one of the session */
StatusInt mdlCopyContext_setNewGraphicGroups(CopyContextP context, bool on);
/* text nodes get new node numbers (the stand-in's text nodes carry none: kept only) */
StatusInt mdlCopyContext_setNewNodes(CopyContextP context, bool on);
/* the source model is the descriptor's own model reference when it has one */
StatusInt mdlCopyContext_setModelFromDescr(CopyContextP context, bool on);
/* off: the copy is only made ready for the destination, nothing is added */
StatusInt mdlCopyContext_setWriteElements(CopyContextP context, bool on);

/* Copies the descriptor (and its components) from source (null: none, levels stay) into
   destination (null: the active model) with the context's handling; with writing on the
   copy is added and *dscr holds the written elements. A null context keeps level ids and
   writes. MDLERR_BADARG for a null descriptor; the level copy's status when a level cannot
   be copied (nothing changed). */
StatusInt mdlElmdscr_copy(MSElementDescr** dscr, DgnModelRefP source, DgnModelRefP destination, CopyContextP context);
