/* Symbology value texts. */
#pragma once
#include "qxTypes.h"

/* A text means ByLevel (ByCell) when the word, sought without regard to case, begins it
   or first occurs at its end: "ByLevel", "(3) ByLevel", "ByLevel extra". Null is false. */
bool comSymb_isByLevel(const wchar_t* text);
bool comSymb_isByCell(const wchar_t* text);
