/* Creating feature records: the constructor that links a new feature into a tree, features
   made from an element's symbology, and the defaults of a feature type. */
#pragma once
#include "qxFeature.h"
#include "qxSymbology.h"

/* A new zeroed record (flags, id after the neighbour, Linear) linked beside or under the
   neighbour, else into list; pasteMode 12 appends without renumbering, any other mode inserts
   first and renumbers. Null without memory; unlinked and without defaults when both the
   neighbour and the list are null. */
QXLIB_SYMBOLOGYFEATURE* feature_addNewExt(QXLIB_SYMBOLOGYFEATURE* list, const QXLIB_SYMBOLOGYDIALOG* dialog,
                                          QXLIB_SYMBOLOGYFEATURE* neighbour, int pasteMode, UInt32 flags);
QXLIB_SYMBOLOGYFEATURE* feature_addNew(QXLIB_SYMBOLOGYFEATURE* list, const QXLIB_SYMBOLOGYDIALOG* dialog,
                                       int neighbourId, UInt32 flags);
QXLIB_SYMBOLOGYFEATURE* feature_addNewUnderFeature(QXLIB_SYMBOLOGYFEATURE* list, const QXLIB_SYMBOLOGYDIALOG* dialog,
                                                   QXLIB_SYMBOLOGYFEATURE* parent, UInt32 flags);
/* The name a new feature takes when it has none or is auto-named, as feature_addNewExt gives it. */
void feature_nameNewFeature(QXLIB_SYMBOLOGYFEATURE* feature);

/* An auto-named feature of the element's type from its symbology record; a null record
   leaves the feature zeroed. Returns 0. */
int featureDefine_featureFromSymbology(QXLIB_SYMBOLOGYFEATURE* feature, const QXLIB_ELEMENTSYMBOLOGY* symbology);
/* The same feature without its key-in text (cKeyinA and cPlaceCommandA stay empty), for a
   feature only compared with elements and described: nothing else of it differs. */
int featureDefine_comparedFeatureFromSymbology(QXLIB_SYMBOLOGYFEATURE* feature,
                                               const QXLIB_ELEMENTSYMBOLOGY* symbology);
int featureDefine_dialogFromSymbology(QXLIB_SYMBOLOGYDIALOG* dialog, const QXLIB_ELEMENTSYMBOLOGY* symbology);

/* Gives the feature the defaults of its type; returns 0 (also for null). */
int feature_setDefaultOptions(QXLIB_SYMBOLOGYFEATURE* feature, bool checksFromValues, bool setTypeNames,
                              bool resetChecks, bool rebuildKeyin, bool fromActiveSettings, bool setElmTypeMask);
