/* Drafting a feature: what its key-in text cannot carry. */
#pragma once
#include "qxFeature.h"

/* Applies the settings no key-in carries (user-data watch, hatch options and the hatch's own
   colour, weight and style) to the host; 0 (also for null). */
int draft_setNonKeyinSettings(QXLIB_SYMBOLOGYDIALOG* settings);
/* draft_initialise and the rest of drafting */
#include "draft.h"
