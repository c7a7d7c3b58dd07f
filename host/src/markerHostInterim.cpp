/* Interim cell placement until the full one lands: the cell as mdlCell_getElmDscr builds it,
   added to the active model and drawn. baseLevel and classMap are not applied. */
#include "mdlCell.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"

int mdlCell_placeCell(const DPoint3d* origin, const DPoint3d* scale, bool trueScale, const RotMatrix* rotation,
                      const short*, UInt32 ggroup, bool, UInt32, int, const MSWChar* cellName, DgnFileP library)
{
    if (!cellName || !cellName[0])
        return MDLERR_BADARG;
    if (!mdlModelRef_getActive())
        return MDLERR_NOMODEL;
    MSElementDescr* cell = nullptr;
    StatusInt st = mdlCell_getElmDscr(&cell, nullptr, origin, scale, trueScale, rotation, nullptr, ggroup, 0,
                                      cellName, library);
    if (st != SUCCESS)
        return st;
    const UInt32 pos = mdlElmdscr_add(cell);
    if (pos)
        mdlElmdscr_display(cell, mdlModelRef_getActive(), DRAW_MODE_Normal);
    mdlElmdscr_freeAll(&cell);
    return pos ? int(pos) : MDLERR_WRITECANCELLED;
}
