/* File lists from ";"-list texts. */
#pragma once
#include "mdlStringList.h"
#include "qxTypes.h"

/* The host's file list of the text; -1 for a null or empty text. */
int qxFileList_fromString(StringListP* list, const TChar* text);
