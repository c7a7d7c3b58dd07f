/* Structural edits of the feature forest. */
#pragma once
#include "qxFeature.h"

/* Paste flags: before the anchor (or as a group's first children), beside a group anchor
   instead of into it. Callers pass 12 for after the anchor (or as its last children). */
#define FEATURE_PASTE_BEFORE 0x1
#define FEATURE_PASTE_BESIDE 0x2

/* Links chain (a record, its next siblings and their children) into the tree at anchor, or
   after the last top node without one; renumber renumbers the whole list. 0; 32768 for a
   null list; a null chain does nothing. */
int feature_pasteChainByFeature(QXLIB_SYMBOLOGYFEATURE* list, QXLIB_SYMBOLOGYFEATURE* chain,
                                QXLIB_SYMBOLOGYFEATURE* anchor, int pasteFlags, bool renumber);
/* the same with the anchor found by id; 0 when the list or chain is null */
int feature_pasteChainById(QXLIB_SYMBOLOGYFEATURE* list, QXLIB_SYMBOLOGYFEATURE* chain, int anchorId,
                           int pasteFlags, bool renumber);
