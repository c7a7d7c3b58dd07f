/* The actions that run after a feature was drafted: post-place and on-reset chains. */
#pragma once
#include "qxFeature.h"

/* Runs the feature's post-place action when iPostPlace is set: 0 the host's default
   command, 1 cPostPlaceA as a key-in, 2 the draft command for the feature named in
   cPostPlaceA, 3 the draft command for the feature of restartId (> 0) in forest.
   Returns 0; 32768 when restarting and no feature has restartId (the error is shown)
   or for a null feature. */
int featureDraft_runPostPlaceAction(const QXLIB_SYMBOLOGYFEATURE* feature, QXLIB_SYMBOLOGYFEATURE* forest,
                                    int restartId);
/* The same with iOnReset, iOnResetMode and cOnResetA. */
int featureDraft_runOnResetAction(const QXLIB_SYMBOLOGYFEATURE* feature, QXLIB_SYMBOLOGYFEATURE* forest,
                                  int restartId);
/* Follows mode-2 post-place chains while the next feature exists; the last feature
   reached (feature itself without a chain or for a null forest). A chain leading back
   to a visited feature stops before the repeat. */
QXLIB_SYMBOLOGYFEATURE* featureDraft_findLastChainedFeature(QXLIB_SYMBOLOGYFEATURE* forest,
                                                            QXLIB_SYMBOLOGYFEATURE* feature);
