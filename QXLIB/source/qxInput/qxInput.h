/* Key-ins and keystrokes sent to the host's input queue. */
#pragma once
#include "mdlInput.h"
#include "qxTypes.h"

/* mdlInput_sendKeyinFrom with the literal flag made boolean; the host's status */
int qxInput_sendKeyinExtended(const TChar* keyin, int literal, int position, const TChar* taskId, int source);
/* queued as from a dialog, or run at once when synchronised; nothing for null or ""; 0 */
int qxInput_sendStringAsDialogCmd(const TChar* keyin, bool synchronised);
/* one keystroke message per character, in order, at the end of the queue; 0 */
int qxInput_sendStringAsKeystrokes(const TChar* text);
