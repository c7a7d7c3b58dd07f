/* Find and select: the elements of the active model that match the features selected in a
   feature list box go into the host selection set, or out of it. */
#pragma once
#include <cstdarg>
#include "DgnPlatform.h"
#include "mdlScan.h"

struct QXLIB_SYMBOLOGYFEATURE;
struct RawItemHdr;

/* One scan over the active model for every selected row (a group: every feature below it).
   0 when the search ran; QX_ERROR without a model or list box, when the scan could not be
   made, or when the user aborted. */
int fte_findAndSelectByListBox(RawItemHdr* listBox, bool useRanges, bool select);
/* Selects (select set) or deselects every match of the feature in the model with the scan,
   whose search context must already be set for it. 0; QX_ERROR for a missing feature or
   scan or when the user asked to abort. useRanges is carried by the search context. */
int fte_findAndSelectOneFeature(QXLIB_SYMBOLOGYFEATURE* feature, ScanCriteria* scan, DgnModelRefP model,
                                bool useRanges, bool select);
/* The same with ScanCriteria*, DgnModelRefP, int useRanges, int select following. */
int fte_findAndSelectOneFeatureV(QXLIB_SYMBOLOGYFEATURE* feature, ...);
/* Walk form: sets the running search's context for the feature first. QX_ERROR without a
   feature, arguments or scan. */
int fte_findAndSelectOneFeatureVAList(QXLIB_SYMBOLOGYFEATURE* feature, va_list args);
