/* Merging one feature's settings into another, so that the target accepts what either
   accepted: differing checked values widen the target's range strings or stop the check. */
#pragma once
#include "qxFeature.h"

/* Merges other into target (other is only read). Where both check an attribute and their
   values differ, allowRanges appends the other's value (and its own range) to the target's
   range string, else the target's check is dropped; the target keeps its required values.
   0 after merging; 32768 for a null argument or incompatible feature types (shapes count
   as linear by _QUILLMARSH_CHECK_SHAPESASLINEAR), the target unchanged. */
int featureMerge_mergeTwoFeatures(QXLIB_SYMBOLOGYDIALOG* target, const QXLIB_SYMBOLOGYDIALOG* other, bool allowRanges);
