/* The candidate list: flat copies of the features that could apply to an unmatched
   element, each with its score for that element. */
#pragma once
#include "qxFeature.h"
#include "qxSymbology.h"

/* One candidate: a copy of the feature's settings and flags, its score for the current
   element, its id and its parent group's settings (null without a parent). */
struct QXLIB_FLATFEATURE
{
    QXLIB_SYMBOLOGYDIALOG  dialog;
    UInt32                 iFlags;
    QXLIB_MATCHSCORE       score;
    Int32                  iId;
    QXLIB_SYMBOLOGYDIALOG* pParentDialog;
};

/* Score methods 0 and 1: one match or one mismatch per checked attribute of the member's
   settings against the element, no partial scores; iScore becomes 0. A group, or a member
   whose type does not suit the element, scores all zero; null arguments leave it as it
   is. Always 0 (a list-member callback). */
int flatListFunc_getMatchScore(QXLIB_FLATFEATURE* member, const QXLIB_ELEMENTSYMBOLOGY* element);
