/* Placement of cell components, shared between the cell and shared-cell sources. */
#pragma once
#include "dgn/cellInternal.h"

namespace dgn {

/* brings a placed cell's components back to the cell's own coordinates (the inverse of
   the header's origin and transform) */
StatusInt unplaceDescr(MSElementDescr* d, const MSElement* cell);
/* every element of the chain (components too) through the transform's rotation, scale and
   translation, ranges moved with them; MDLERR_BADELEMENT (nothing changed) for a type that
   cannot be moved */
StatusInt transformChain(MSElementDescr* chain, const Transform& transform);
/* a cell header's rotation and scale from its transform; outputs may be null;
   MDLERR_BADELEMENT for a record too short to hold it */
StatusInt cellTransform(RotMatrix* rotation, DPoint3d* scale, const MSElement* cell);
/* a rotation stored as a quaternion (3-D, 32 bytes) or an angle (2-D, 8 bytes) */
void      writeRotation(UInt8* p, const RotMatrix* rotation, bool d3);
void      readRotation(RotMatrix* rotation, const UInt8* p, bool d3);
/* origin at 144, shape from the range, name: the fields cells and shared cells share;
   MDLERR_BADELEMENT for a record too short to hold them */
StatusInt extractPlacement(DPoint3d* origin, DPoint3d* shape, MSWChar* name, int nameSize, const MSElement* el);

} // namespace dgn
