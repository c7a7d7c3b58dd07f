/* Watermark cells as drawing elements: which cells carry watermark or marker records. */
#pragma once
#include "DgnPlatform.h"

/* True when the element at filePos of the model carries a watermark info or marker record
   (a legacy watermark linkage counts). */
bool watermarkRead_isMarkerOrWatermark(unsigned filePosition, DgnModelRefP model);
