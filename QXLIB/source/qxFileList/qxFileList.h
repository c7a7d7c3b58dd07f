/* File lists from ";"-list texts. */
#pragma once
#include "mdlStringList.h"
#include "qxTypes.h"

/* The host's file list of the text; -1 for a null or empty text. */
int qxFileList_fromString(StringListP* list, const TChar* text);
/* One member per entry found for each ";" item of the text with the search flags, named
   by its name, with device and folder when keepDirectory, with its extension when
   keepExtension; the number added, -1 for a null argument or empty text. */
int qxFileList_fromStringExt(StringListP* list, const TChar* text, int flags, bool keepDirectory, bool keepExtension);
