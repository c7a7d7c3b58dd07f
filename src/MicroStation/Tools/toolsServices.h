/* Tool services the whole add-in calls: the tolerance of size comparisons and the drawing
   scale in use. */
#pragma once
#include "DgnPlatform.h"

/* The error scale of size comparisons: the configured maximum error scale when above 0;
   else the minimum master-unit error scale when the maximum error UORs exceed that share of
   the model's UORs per master unit; else 0 (exact comparisons). */
double tools_getErrorScale(DgnModelRefP model);

/* ActiveScale when UseScale is on, else 1.0. */
double toolsDrawingScale_getEffective();
