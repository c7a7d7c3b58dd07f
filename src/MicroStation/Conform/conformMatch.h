/* The Conform dialog's match key-in: the user points at an element and the candidate it
   matches is selected in the matches list. */
#pragma once
#include "DgnPlatform.h"
#include "qxFeature.h"
#include "qxList.h"
#include "qxSymbology.h"

/* Selects and scrolls to the top the matches-list row of the feature's candidate. Shows
   "The chosen feature must be a <type> feature." (box -97, the unmatched element's type)
   and returns QX_ERROR when the feature is no candidate or the two elements' feature types
   are not compatible; else 0. */
int conformDialog_selectMatchingFeature(QXLIB_LINKEDLISTNODE* candidates, const QXLIB_SYMBOLOGYFEATURE* feature,
                                        const QXLIB_ELEMENTSYMBOLOGY* located,
                                        const QXLIB_ELEMENTSYMBOLOGY* unmatched, bool shapesAsLinear);
/* The data point of the match key-in's locate tool: the located element goes to
   conformDialog_matchLocatedElement with the feature forest and the run's candidates. */
void conformDialog_matchCallback(DPoint3d* point, int view);
/* Finds the first feature the element matches and selects its candidate; no match shows
   "This element does not match any entries in the loaded Feature Tables." (box -97). The
   tool then locates again. 0 when a row was selected, else QX_ERROR (also for an element
   that cannot be read or is not checked). */
int conformDialog_matchLocatedElement(QXLIB_SYMBOLOGYFEATURE* root, QXLIB_LINKEDLISTNODE* candidates, UInt32 filePos,
                                      DgnModelRefP model);
