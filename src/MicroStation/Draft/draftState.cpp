#include "draftState.h"

DRAFT_STATE       draft_state;
DRAFT_LASTELEMENT draft_lastElement;
