/* Reading a feature's key-in text back into its settings: every recognised statement sets its
   check and value, the type may be derived from the statements, the rest is kept as the
   feature's own placement text. */
#pragma once
#include "qxFeature.h"
#include "qxSymbology.h"

/* Parses text (first 8191 characters) into dialog; only adds, never clears a check. Numbers
   map each character of decimalFrom to the one at the same place of decimalTo first (no
   mapping when either is null) and are then read in the "C" locale. Returns 0; 32768 for a
   null dialog or text. */
int featureKeyin_getDialogFromKeyin(QXLIB_SYMBOLOGYDIALOG* dialog, const wchar_t* text, bool shapesAsLinear,
                                    bool setElementTypes, bool deriveType, const wchar_t* decimalFrom,
                                    const wchar_t* decimalTo);
/* The same, without setting the element types or deriving the type, into a dialog whose
   text fields are zero after their texts (a record filled from zero): a text is written
   with its terminator, the old text's remainder cleared, the rest of the field untouched. */
int featureKeyin_fillDialogFromKeyin(QXLIB_SYMBOLOGYDIALOG* dialog, const wchar_t* text, bool shapesAsLinear,
                                     const wchar_t* decimalFrom, const wchar_t* decimalTo);
/* 2 centre-left and other "center" words, 4 centre-right, 1 left, 3 anything else; 0 for null */
int featureKeyin_getDimTextJustDialogFromKeyin(const wchar_t* word);
/* one "dimension symbol " statement into the symbol records; 0, 32768 for null arguments */
int featureKeyin_getDimSymbolDialogFromKeyin(QXLIB_SYMBOLOGYDIALOG* dialog, const wchar_t* statement);

/* Settings of a feature of featureType defined by an 8-bit key-in text (the stored form, in
   the build's code page): zeroed, typed, parsed without the type changing, and given the
   type's element types when none is accepted. 32768 for a null or empty text. */
int featureDefine_dialogFromKeyin(QXLIB_SYMBOLOGYDIALOG* settings, const char* keyin, int featureType,
                                  bool shapesAsLinear);
/* the same, keeping only the required values */
int featureDefine_symbologyFromKeyin(QXLIB_ELEMENTSYMBOLOGY* symbology, const char* keyin, int featureType,
                                     bool shapesAsLinear);
