/* Annotation scale of elements. A cell's annotation scale is kept as an 8-byte XAttribute
   (a double) of handler 22274/0, id 0; the handler the host gives every cell answers
   IAnnotationHandler (reached by dynamic_cast on mdlElement_getHandler). */
#pragma once
#include "DgnPlatform.h"
#include "mdlRegion.h"

#define XATTRIBUTEID_AnnotationScaleMajor 22274
#define XATTRIBUTEID_AnnotationScaleMinor 0
#define ANNOTATIONSCALE_XATTR_ID          0

class IAnnotationHandler
{
public:
    virtual ~IAnnotationHandler() = default;
    /* true and the scale (scale may be null) when the element carries an annotation scale
       of 8 bytes; false otherwise */
    virtual bool HasAnnotationScale(double* scale, const EditElementHandle& element) const = 0;
};
