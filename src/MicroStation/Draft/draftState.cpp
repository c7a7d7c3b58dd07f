/*
 * Holds the two shared drafting records and resets the chain part of them together.
 */
#include "draftState.h"

DRAFT_STATE       draft_state;
DRAFT_LASTELEMENT draft_lastElement;

void draftState_clearChain()
{
    draft_state.firstChainId = 0;
    draft_state.nextChainId = 0;
    draft_state.postPlacePending = false;
    draft_state.onResetPending = false;
    draft_lastElement = DRAFT_LASTELEMENT{};
}
