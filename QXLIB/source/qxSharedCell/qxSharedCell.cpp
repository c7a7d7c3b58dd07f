/*
 * Hands an element to the host's shared-cell extraction, after turning a null one away with
 * QX_ERROR.
 */
#include "qxSharedCell.h"

int qxSharedCell_extract(DPoint3d* origin, DPoint3d* shape, RotMatrix* rotation, DPoint3d* scale,
                         SCOverride* override, WChar* name, int nameSize, const MSElement* el, DgnModelRefP model)
{
    if (!el)
        return QX_ERROR;
    return mdlSharedCell_extract(origin, shape, rotation, scale, override, name, nameSize, el, model);
}
