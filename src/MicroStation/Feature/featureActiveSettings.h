/* Moving a feature's settings to and from the host's active settings, and checking that the
   active settings meet a feature. */
#pragma once
#include "DgnPlatform.h"
#include "qxFeature.h"
#include "qxSymbology.h"

/* Applies the checked settings of dialog to the active settings; with applyScale the lengths
   the drafting scale governs are multiplied by factor. Returns 0 when every setting made
   succeeded, else the first failing host status (each failure is logged); 32768 for null. */
int featureSettings_setActive(QXLIB_SYMBOLOGYDIALOG* dialog, bool applyScale, double factor);
/* Reads the active settings into the feature's required values; readSymbology includes
   level, colour, weight and style (from the active dimension settings for host element type
   33). 0 for a group; 32768 for null; else the status of reading the active fill colour. */
int feature_getActiveSettings(QXLIB_SYMBOLOGYFEATURE* feature, bool readSymbology, int hostElementType);
/* true when the active settings meet the feature; differences and differencesText (each may
   be null) as the matcher gives them. A null model means the active model. */
bool featureSettings_compareActiveWithFeature(QXLIB_SYMBOLOGYFEATURE* feature, MSElementDescr* element,
                                              int filePosition, DgnModelRefP model, bool ignoreUserData,
                                              QXLIB_SYMBOLOGYCHECKS* differences, wchar_t** differencesText);
