/* A feature's settings as readable text: the labelled items of the full description,
   in their fixed order, and the short symbology description of batch processing.
   Neither changes the settings. Statuses: 0, or 0x8000 (QX_ERROR). */
#pragma once
#include "qxFeature.h"

/* Appends the full description to the growing string *text (the caller frees it).
   separator goes between items (", ", "; " or "\n"); lineBreakAt: cells only, a line
   break after the cell heading when it is shorter than this (0 never); brief leaves out
   the detail items; multiLine turns group breaks into line breaks; heading 0 none,
   1 the element type, 2 the feature type; actualSize/beforeScaling pick the size and
   scaled-line words; showRanges adds the range texts. 0x8000 for a null dialog (nothing
   appended) or when *text is still null at the end. */
int featureText_getFullDescription(wchar_t** text, const QXLIB_SYMBOLOGYDIALOG* dialog, const wchar_t* separator,
                                   int lineBreakAt, bool brief, bool multiLine, int heading, bool actualSize,
                                   bool beforeScaling, bool showRanges);

/* Writes the short description into text (room for FEATURETEXT_SHORT_MAX characters
   and the terminator). 0x8000 for a null text or feature. */
#define FEATURETEXT_SHORT_MAX 8191
int featureText_getSymbologyDescription(wchar_t* text, const QXLIB_SYMBOLOGYFEATURE* feature, bool withElementType,
                                        bool withFeatureType);
