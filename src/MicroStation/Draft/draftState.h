/* What a drafting command leaves for the host callbacks: whether the next element written
   is to be checked against the active feature, the pending post-place and on-reset actions,
   and where the last elements added and modified lie. */
#pragma once
#include "DgnPlatform.h"

struct DRAFT_STATE
{
    bool verifyNextElement;   /* check the next element appended against the active feature */
    bool verifyOnce;          /* ...and stop after attributes were written once */
    bool postPlacePending;    /* run the feature's post-place action after the next element */
    bool onResetPending;      /* run its on-reset action at the next reset */
    int  firstChainId;        /* the feature that started a post-place chain */
    int  nextChainId;         /* the feature a chain drafts next */
    Int16 watchSymbology;     /* the symbology-changed callback is registered for drafting */
};
extern DRAFT_STATE draft_state;

/* Feature types that keep positions of their own: Cell, Linear, Text. */
#define DRAFT_LAST_TYPES 4

struct DRAFT_LASTELEMENT
{
    UInt32       lastAdded, lastModified;
    UInt32       lastAddedByType[DRAFT_LAST_TYPES], lastModifiedByType[DRAFT_LAST_TYPES];
    DgnModelRefP model;
};
extern DRAFT_LASTELEMENT draft_lastElement;

/* Forgets the drafting chain: both chain ids, both waits and the last elements' positions
   and model. Every new pick of a feature does it; the verify flags stay. */
void draftState_clearChain();
