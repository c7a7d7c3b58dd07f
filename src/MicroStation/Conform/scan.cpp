#include <cassert>
#include "scan.h"

/* slots of the text types (17, 7, 33 and 37 by default) */
static const int textSlots[] = {2, 3, 13, 14};

int scan_disableElmSearchTypes(Int32* types, bool checkCells, bool checkText, bool checkTags, bool checkSharedCellDefs,
                               bool check3dObjects)
{
    assert(types);
    if (!checkCells)
        types[SCAN_SLOT_CELLS] = 0;
    if (!checkText)
        for (int slot : textSlots)
            types[slot] = 0;
    if (!checkTags)
        types[SCAN_SLOT_TAGS] = 0;
    if (!checkSharedCellDefs)
        types[SCAN_SLOT_SHAREDCELLDEF] = 0;
    if (!check3dObjects)
        for (int slot = SCAN_SLOT_3D_FIRST; slot < SCAN_SLOT_COUNT; ++slot)
            types[slot] = 0;
    return 0;
}
