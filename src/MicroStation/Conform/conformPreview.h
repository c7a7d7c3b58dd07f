/* The Conform dialog's previews (items 40669 and 40670 in dialog 30 and the Differences
   window) and its balloon help (the matches list and the previews). */
#pragma once
#include "DgnPlatform.h"
#include "mdlDialog.h"
#include "mdlText.h"

/* The previews' hook (0xa086): create clears attribute bit 0, draw draws the element or
   its change, a click on the change of a Cell candidate opens the cell selector, and the
   balloon request shows the preview's balloon. */
void conformHooks_generic(DialogItemMessage* message);

/* The balloon of a row of the matches list or of a preview, built from the message's item
   and row, shown at the mouse; the message time is kept in balloon.lastShowTime. */
void conformHooks_balloon(DialogItemMessage* message);

/* The text of a placeholder: 100 master units high and wide, line spacing 1.5 heights,
   centre-centre, the active file's default TrueType font, at the design plane's centre. */
void conformHooks_setPreviewTextParams(TextSizeParam* size, TextParamWide* params, DPoint3d* origin,
                                       DgnModelRefP model);
