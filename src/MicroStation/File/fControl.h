/* Enforcer control files (.ctl): the rules file of another drawing-standards checker, read
   into groups and features. The command body is fControl_importControlFile (fileImport.h);
   the reader, fControl_readControlFile, is declared with the other readers in
   fileImportReaders.h. */
#pragma once
#include "fileImportReaders.h"

/* longest line read; the rest of a longer line is dropped */
#define FCONTROL_LINE_MAX 512
