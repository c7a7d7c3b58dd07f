/* The element-scan driver: which element types a conform scan searches. */
#pragma once
#include "mdlTypes.h"

/* Slots of the supported-type list (22 entries, see gDefaultSupportedElementTypes) that
   belong to each checked class. */
#define SCAN_SLOT_CELLS          1
#define SCAN_SLOT_TAGS           14
#define SCAN_SLOT_SHAREDCELLDEF  15
#define SCAN_SLOT_3D_FIRST       16
#define SCAN_SLOT_COUNT          22

/* Clears to 0 the slots of the list whose class is switched off: cells the 2nd; text the
   3rd, 4th, 14th and 15th; tags the 15th; shared cell definitions the 16th; 3D objects the
   17th to 22nd. The list holds 22 entries. Always 0. */
int scan_disableElmSearchTypes(Int32* types, bool checkCells, bool checkText, bool checkTags, bool checkSharedCellDefs,
                               bool check3dObjects);
