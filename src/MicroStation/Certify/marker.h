/* Marker cells: the cells a user places where certification puts watermarks. */
#pragma once
#include "qxTypes.h"

struct WATERMARK_MARKER_INFO;
/* The marker record as a sub-type 16 linkage in a new host block (freed by the caller).
   Null arguments give 0 and no linkage; QX_ERROR when it cannot be built. */
int marker_buildUserLinkage(const WATERMARK_MARKER_INFO* marker, UInt8** linkage, int* bytes);
