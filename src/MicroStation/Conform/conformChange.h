/* Change and change all: the conform key-ins that fix what a run stopped at. Change writes
   the candidate selected in the Conform dialog onto the stopped element, or carries out the
   selected fix of a model-wide check; change all writes the candidate onto every element of
   the model that looks like the stopped one. Both leave the run where it was, so that the
   next key-in goes on after the stop. */
#pragma once
#include "mdlSystem.h"

void cmd_quillmarsh_conform_change(const MSWChar* unparsed);
void cmd_quillmarsh_conform_changeall(const MSWChar* unparsed);

/* Whether a name found in a library or a configured list may be sent inside a key-in: false
   for null, empty, or a name holding ";" (which would start a second key-in) or a control
   character. */
bool conformChange_isKeyinSafeName(const wchar_t* name);

/* Whether a typed design-file name stays a plain name in the current folder: false for null,
   empty, or a name holding "/", "\", ":" or "..". */
bool conformChange_isPlainFileName(const wchar_t* name);
