/* Annotation scale of cells: an XAttribute of the cell, written through the current
   transaction. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

/* 0 and the scale when the element's handler reports one; QX_ERROR otherwise */
int    msapiCell_getAnnotationScale(double* scale, ElementRefP ref, DgnModelRefP model);
/* a cell: the scale written (flags bit 0 also sets the header's annotation flag); the
   element's new file position, 0 when nothing was written */
UInt32 msapiCell_setAnnotationScale(ElementRefP ref, DgnModelRefP model, UInt8 flags, double scale);
/* the new file position (QX_ERROR when the rewrite fails), or the current one when the cell
   has no scale */
UInt32 msapiCell_deleteAnnotationScale(ElementRefP ref, DgnModelRefP model);
/* deletes the scale of the element with that id; its file position (0 when not found) */
UInt32 msapiCell_deleteAnnotationScaleByElmId(UInt64 id, DgnModelRefP model);
