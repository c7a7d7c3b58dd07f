/* Fonts by number and by name. Product font types: 0 resource fonts, 1 SHX, 2 TrueType. */
#pragma once
#include "mdlFont.h"
#include "qxTypes.h"

/* the font of that number in the model's file; null when none */
DgnFontCP qxText_getFontByNumber(int number, DgnModelRefP model);
/* the font exists in the model's file and is installed on this system */
bool qxText_fontExists(int number, DgnModelRefP model);
/* With an active model and a font of that number in the model's file: its name and 0;
   otherwise the number ("%d") and QX_ERROR. The buffer must hold the font's name. */
int qxText_getFontNameFromNum(WChar* name, int number, DgnModelRefP model);
int qxText_getFontNameFromNumA(char* name, int number, DgnModelRefP model);
/* As qxText_getFontNameFromNum, the number also for a font without a name; type is not
   used. */
int qxText_getFontNameFromNumAndModel(WChar* name, int number, int type, DgnModelRefP model);
/* The name of the font of *number; without one, a font named name gives its number (1 or
   more) to *number, else *number is written into name. Always QX_ERROR. */
int qxText_getFontNameFromNumExt(char* name, int* number, DgnModelRefP model);
/* The number of the font of that name and type (-1 any) in the model's file; failing that,
   with trySystemFonts, of the installed font of that name, numbered in the file (added to
   it when add is set). 0, the host's status, or QX_ERROR. */
int qxText_getFontNumFromNameAndModel(int* number, const WChar* name, int type, DgnModelRefP model,
                                      bool trySystemFonts, bool add);
/* The lookup above in the active model, any type, system fonts added; failing that a
   numeric name's value; -1 otherwise. */
int qxText_getFontNumFromName(const WChar* name);
/* The lookup with the type; -1 when it fails. */
int qxText_getFontNumFromNameExt(const WChar* name, int type);
int qxText_getFontTypeFromDgnFontType(DgnFontType hostType);
/* the product type of the font of that number; 0 when there is none */
int qxText_getFontTypeFromNum(int number, DgnModelRefP model);
/* 0 for 0 to 255, 1 for 256 to 1023, 2 for 1024 to 65535; QX_ERROR outside */
int qxText_getFontGroupByNumber(int* group, int number);
/* The number in target of the font that has that number in source (same name and type;
   system fonts allowed and added); -1 when it cannot be resolved. */
int qxText_resolveFontNumFromNumAndModel(int number, DgnModelRefP source, DgnModelRefP target);
