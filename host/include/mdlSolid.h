/* Solids and sheets. The stand-in keeps a body as a solid (type 19) or surface (type 18)
   record, on its own or as a direct component of a cell. */
#pragma once
#include "DgnPlatform.h"

/* a solid record, or a cell with one among its direct components; false for null */
bool mdlSolid_isSolidElement(const MSElementDescr* dscr, DgnModelRefP model);
/* the same with a surface record (a sheet body) */
bool mdlSolid_isSmartSheetElement(const MSElementDescr* dscr, DgnModelRefP model);

/* The solid modeller's bodies; the stand-in makes cones only. Sizes are master units. */
struct SolidBody;
/* A cone standing on the origin along z (then moved by the transform when given).
   MDLERR_BADARG for no output, a negative radius, two zero radii or a height <= 0. */
StatusInt mdlSolid_makeCone(SolidBody** body, double topRadius, double baseRadius, double height,
                            const Transform* transform);
void      mdlSolid_freeBody(SolidBody* body);
/* The body as a new cone element (type 23, 208 bytes) of the model (null: the active
   one), sizes in its units of resolution; level and symbology from the template. The
   wireframe and isoline arguments are not used. MDLERR_BADARG for a missing argument or
   a 2-D model. */
StatusInt mdlSolid_bodyToElement(MSElementDescr** out, const SolidBody* body, int wireframe, int isolines,
                                 const MSElement* templateEl, DgnModelRefP model);
/* A cone element's base and top centres and radii (UORs); every output may be null.
   MDLERR_BADARG for another type, MDLERR_BADELEMENT for a record shorter than a cone. */
StatusInt mdlCone_extract(DPoint3d* base, DPoint3d* top, double* baseRadius, double* topRadius, const MSElement* el);
