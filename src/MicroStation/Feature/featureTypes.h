/* Feature types from host element types and elements, and which feature types and element
   types go together. Feature types are QXFEATURE_TYPE_*; element types the host's. */
#pragma once
#include "DgnPlatform.h"
#include "qxFeature.h"

/* The feature type an element of the host type stands for; open matters for B-spline
   curves (27) only. Shapes count as linear when _QUILLMARSH_CHECK_SHAPESASLINEAR is on.
   Types without a feature of their own give Command (4). */
int  feature_getFeatureType(int elementType, bool open);
/* The feature type of an element: that of its host type, refined for cells (note, 3D
   object, hatch) and patterned closed shapes (hatch). Command (4) for null. */
int  feature_getFeatureTypeByElm(MSElementDescr* element, UInt32 filePosition, DgnModelRefP model);
/* The same rules on an element-symbology record (cell flags, name, linkage ids, fill and
   hatch as read), which is only read. Command (4) for null. */
int  feature_getFeatureTypeBySym(const QXLIB_ELEMENTSYMBOLOGY* element);
/* Whether elements of feature type b may serve a feature of type a. */
bool feature_typesAreCompatible(int a, int b, bool shapesAsLinear);
/* Whether a feature of the type may check elements of the host type. */
bool feature_allowElmTypeByFeatureType(int elementType, int featureType, bool open, bool shapesAsLinear);
/* A graphic (not point) cell or cell header: element type 1, 2, 34 or 35 read as graphic.
   False for null. */
bool feature_isGfxCell(const QXLIB_ELEMENTSYMBOLOGY* element);
