/* Default feature names built from a feature's type and checked settings, and the values
   picked in a by-ranges dialog copied into a feature's required values. */
#pragma once
#include "mainSettings.h"
#include "qxFeature.h"

/* The default name of the feature into out (at least maxLength + 1 units): the other
   application's name, the type head and the items of the checked settings; full adds the
   items only a full name shows. Cut to maxLength at blanks, never inside '...'. Fills an
   empty required cElementTypeNameA with the type's name (and hatches name their kind).
   Returns 0; 32768 for a null dialog or out. */
int featureSym_getDefaultName(QXLIB_SYMBOLOGYDIALOG* dialog, wchar_t* out, bool full, int maxLength);

/* Copies the picked level, colour, line style, weight, dimension and text styles and font
   into required, with the text sizes and cell scales brought from the section's shown
   scale to the active drawing scale. Returns 0; nothing done for a null argument. */
int featureSym_getSymbologyByRanges(QXLIB_ELEMENTSYMBOLOGY* required, const DICTIONARY_SETTINGS_BYRANGES* ranges);
