/* Shared cells. */
#pragma once
#include "mdlCell.h"
#include "qxTypes.h"

/* The host's reading of a shared-cell instance (or definition); QX_ERROR for a null element. */
int qxSharedCell_extract(DPoint3d* origin, DPoint3d* shape, RotMatrix* rotation, DPoint3d* scale,
                         SCOverride* override, WChar* name, int nameSize, const MSElement* el, DgnModelRefP model);
