/* Thin host calls on fonts, the active text style and design-file names. */
#pragma once
#include "mdlFont.h"
#include "qxTypes.h"

/* the name when the font exists and is installed (else untouched); always QX_ERROR */
int msapiText_getFontNameFromNumAndModel(WChar* name, int number, DgnModelRefP model);
/* the number of the file's font of that name, any kind; 0, else QX_ERROR */
int msapiText_getFontNumFromNameAndModel(int* number, const WChar* name, DgnModelRefP model);
/* the target file's number of the source file's font of that number (added to the target
   when missing); the host's status, QX_ERROR when the source has no such font */
int msapiText_getFontNumFromOtherModel(int* number, int sourceNumber, DgnModelRefP source, DgnModelRefP target);
/* the file's name, at most 255 characters; always QX_ERROR */
int msapiDgnFile_getFileNameFromDgnFileP(WChar* name, DgnFileP file);

/* the line-spacing type of the active text style; 0 without one */
int msapiText_getActiveLineSpacingType();
/* the host's status; QX_ERROR without an active text style */
int msapiText_setActiveLineSpacingType(int type);
/* the slant (degrees) into the active text style; always 0 */
int msapiText_setActiveSlant(double slant);
