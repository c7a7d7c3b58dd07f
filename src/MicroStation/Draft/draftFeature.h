/* Drafting a feature: what its key-in text cannot carry, and starting the Drafting menu
   again. */
#pragma once
#include "qxFeature.h"

/* Applies the settings no key-in carries (user-data watch, hatch options and the hatch's own
   colour, weight and style) to the host; 0 (also for null). */
int draft_setNonKeyinSettings(QXLIB_SYMBOLOGYDIALOG* settings);

/* Closes the open Drafting dialogs and opens the Drafting menu again on the feature
   forest. QX_ERROR when no Drafting dialog is open. Reopening is not available in this
   version: with a Drafting dialog open it logs the line naming itself, changes nothing
   and returns QX_ERROR. */
int draft_initialise();
