/* Tool services the whole add-in calls: the tolerance of size comparisons, the permission
   to edit features and the drawing scale in use. */
#pragma once
#include "DgnPlatform.h"

/* The error scale of size comparisons: the configured maximum error scale when above 0;
   else the minimum master-unit error scale when the maximum error UORs exceed that share of
   the model's UORs per master unit; else 0 (exact comparisons). */
double tools_getErrorScale(DgnModelRefP model);

/* Whether the current user may change features: the edit-standard right, and neither the
   manager's open-read-only option nor a read-only editor. */
bool tools_allowFeatureEdit();

/* ActiveScale when UseScale is on, else 1.0. */
double toolsDrawingScale_getEffective();
