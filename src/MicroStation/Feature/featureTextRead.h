/* Reading a feature back from its full description (the text featureText.h writes), and
   reading one dimension terminator symbol text. Statuses: 0, or 0x8000 (QX_ERROR). */
#pragma once
#include "qxFeature.h"

/* Reads the labelled items of text into dialog: each item it knows switches its check on
   and stores its value; other items are skipped. separator is what the items were
   joined with (";" for texts written with "; ", "\n" for line breaks). While
   cellItemsSetType holds (an "Element type" or "Feature Type" item ends it) the cell items
   make the feature a Cell. clearFirst zeroes the whole record first. reserved is unused.
   0x8000 for a null dialog, else 0. */
int featureText_getFeatureByFullDescription(QXLIB_SYMBOLOGYDIALOG* dialog, const wchar_t* text,
                                            const wchar_t* separator, int reserved, bool cellItemsSetType,
                                            bool clearFirst);

/* "Default", "Symbol 'c' font: n" or "Cell 'name'" into symbol (kind, character, font,
   cell name). 0 when read; 0x8000 for null arguments or a text of none of these forms
   (a "Symbol" text without its character or font keeps the kind it set). */
int featureText_getTerminatorSymbolByDescription(QXLIB_TERMINATORSYMBOL* symbol, const wchar_t* text);
