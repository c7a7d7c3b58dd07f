/* Drafting a feature: the pick dispatcher and the key-in sender. */
#pragma once
#include "mdlDialog.h"
#include "qxFeature.h"

/* Drafts, conforms the selection to, or conform-changes to the feature (or the one of
   featureId under root when feature is null); the window's title shows what the pick did.
   0, or QX_ERROR on refusal. */
int draft_callByFeature(MSDialog* window, QXLIB_SYMBOLOGYFEATURE* root, QXLIB_SYMBOLOGYFEATURE* feature,
                        const char* featureName, const char* keyin, int featureId);
