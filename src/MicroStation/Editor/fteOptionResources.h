/* The feature option dialogs (2 to 11 and 48) with their pages and items, and the
   text-style components dialog; the option pages of the change-criteria dialog (item lists
   56500 to 56506). */
#pragma once
#include "mdlResource.h"

extern const MdlResourceEntry fteOptionResources_entries[];
extern const int              fteOptionResources_entryCount;

/* the item lists of the change-criteria dialog's pages by feature type */
#define FTEOPTIONS_CRITERIA_Cell      56500
#define FTEOPTIONS_CRITERIA_Linear    56501   /* and shapes */
#define FTEOPTIONS_CRITERIA_Text      56502
#define FTEOPTIONS_CRITERIA_Dimension 56503
#define FTEOPTIONS_CRITERIA_Note      56504
#define FTEOPTIONS_CRITERIA_3DObject  56505
#define FTEOPTIONS_CRITERIA_Hatch     56506
