/* Enforcer control files (.ctl): the rules file of another drawing-standards checker, read
   into groups and features. The command body is fControl_importControlFile (fileImport.h);
   the reader, fControl_readControlFile, is declared with the other readers in
   fileImportReaders.h. */
#pragma once
#include "fileImportReaders.h"

/* longest line read; the rest of a longer line is dropped */
#define FCONTROL_LINE_MAX 512

struct QXLIB_SYMBOLOGYDIALOG;

/* One feature line (without its line end, comment already cut) into cleared settings:
   fields before the first ':' and the description after it. flags receives 0x40 when the
   description asks for the short menu to hide it, else 0. */
void fControl_readFeatureLine(QXLIB_SYMBOLOGYDIALOG* settings, const char* line, bool shapesAsLinear,
                              UInt32* flags);
