/* Line styles by number and by name, ByLevel and ByCell included. */
#pragma once
#include "mdlLineStyle.h"
#include "qxTypes.h"

/* the longest style name the product keeps; name buffers hold one character more */
#define QXLINESTYLE_NAME_MAX 64

/* "ByLevel", "ByCell", the digit of a standard style, or a custom style's name from the
   model's file (0); the number ("%d") and QX_ERROR when the file has no such style;
   QX_ERROR for a null output. */
int qxLineStyle_getNameFromNumber(WChar* name, UInt32 number, DgnModelRefP model);
int qxLineStyle_getNameFromNumberA(char* name, UInt32 number, DgnModelRefP model);
/* STYLE_BYLEVEL / STYLE_BYCELL for ByLevel and ByCell texts, the value of a text that starts
   with a digit 1 to 7, else the host's lookup (searchLibraries passed on); (unsigned)-1 for
   null or an unknown name. */
UInt32 qxLineStyle_getNumberFromName(const TChar* name, DgnModelRefP model, bool searchLibraries);
/* true when the text begins or ends with the word "ByLevel" ("ByCell"), case ignored */
bool   qxLineStyle_isByLevel(const WChar* text);
bool   qxLineStyle_isByCell(const WChar* text);
/* "(name) ByLevel" for a standard level style, "name  ByLevel" for a custom one, within
   size - 1 characters (a custom name is shortened, the word ByLevel is kept whole); plain
   "ByLevel" and the failing status when the level's style cannot
   be read (in the model, then in the model owning the level; null is the active model). */
int    qxLineStyle_getByLevelText(WChar* out, size_t size, unsigned levelId, DgnModelRefP model);
bool   qxLineStyle_isContinuous(const TChar* name);
/* the host's mdlLineStyle_nameQuery (info may be null); QX_ERROR for a null name */
int    qxLineStyle_nameQuery(LineStyleNameInfo* info, const WChar* name, DgnModelRefP model, int option);
