/* Building a feature's key-in text: the host statements its settings determine, in their
   fixed order, with the statements the user wrote kept at the feature's custom position.
   Statements are ended by ";\n"; inside a statement every double quote is doubled, and a
   statement holding ";" is written inside double quotes.
   The stored text is 8-bit (Windows-1252) of at most 8191 characters. Statuses: 0, or
   0x8000 (QX_ERROR). */
#pragma once
#include <cstddef>
#include <string>
#include "qxFeature.h"

/* longest stored key-in text, in characters */
#define FEATUREKEYIN_MAX 8191
/* room a caller gives featureKeyin_getTextKeyinFromDialog and ..._getDimensionKeyin...
   beyond the text already in its buffer */
#define FEATUREKEYIN_SECTION_MAX 8192
/* room for one terminator symbol's statements */
#define FEATUREKEYIN_SYMBOL_MAX 1200

/* Rebuilds keyin (8-bit, at most 8191 characters, a buffer of 8192 bytes, normally the
   dialog's own cKeyinA) from the dialog's settings, keeping the user's own statements.
   Also writes cPlaceCommandA (the generated placement statement) and, for a text feature
   with a case rule, upper- or lower-cases cTextA. 0x8000 for a null argument or no memory
   (keyin unchanged). */
int featureKeyin_getKeyinFromDialog(QXLIB_SYMBOLOGYDIALOG* dialog, char* keyin);
/* The same into a key-in buffer that is zero after its text (a record filled from zero):
   the new text and its terminator are written and the old text's remainder cleared, the
   zero rest of the buffer is not touched. */
int featureKeyin_getKeyinIntoZeroTail(QXLIB_SYMBOLOGYDIALOG* dialog, char* keyin);

/* Appends the dimension statements to text (room for FEATUREKEYIN_SECTION_MAX more);
   d is the decimals of lengths. */
int featureKeyin_getDimensionKeyinFromDialog(wchar_t* text, const QXLIB_SYMBOLOGYDIALOG* dialog, int d);
/* Appends the text statements to text (room for FEATUREKEYIN_SECTION_MAX more). */
int featureKeyin_getTextKeyinFromDialog(wchar_t* text, const QXLIB_SYMBOLOGYDIALOG* dialog, int d);
/* Writes the statements of one terminator symbol ("arrow", "stroke", ...) into out (room
   for FEATUREKEYIN_SYMBOL_MAX); nothing for a symbol type other than 0 to 2. 0; 0 with
   nothing written for a null argument. */
int featureKeyin_getDimSymbolKeyinFromDialog(wchar_t* out, const wchar_t* symbolWord,
                                             const QXLIB_TERMINATORSYMBOL* symbol);
/* The justification statement (1 left, 2 centerleft, 4 centerright, else right), at most
   size characters with the terminator. 0x8000 for a null out. */
int featureKeyin_getDimTextJustKeyinFromDialog(wchar_t* out, size_t size, int justification);
/* Inserts the user statements into text: order 0 before all statements, negative after
   all, n after the first n (after all when there are not more). Exactly one ";\n" stands
   at each join. text needs room for both texts and 4 more characters. 0x8000 when either
   is null or the user statements are empty (text unchanged). */
int featureKeyin_mergeCustomKeyin(wchar_t* text, const wchar_t* userStatements, int order);

/* One statement as the key-in text stores it (without its ";\n"): as it stands, the
   host's own quotes included; in double quotes as a whole, its quotes doubled, when it
   holds ";", begins with a double quote or leaves one open. The parser reads it back
   exactly. */
std::wstring featureKeyin_quoteStatement(const std::wstring& statement);
/* A name (level, font, text or dimension style, cell) as a statement's value: in double
   quotes, inner quotes doubled, when it holds a blank, a tab or a double quote, as the
   host takes it and so that the value reader takes it whole; otherwise the name itself. */
std::wstring featureKeyin_quoteName(const wchar_t* name);
