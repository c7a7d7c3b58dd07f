/* The cell handler: a cell answers for its annotation scale, an XAttribute of the element. */
#include <cstring>
#include "dgn/dgnInternal.h"
#include "mdlAnnotation.h"

namespace {

// Reads a cell header's annotation scale from its attribute and serves it through one handler
// object, which the accessor at the end hands out by reference.
class CellHandler : public ElementHandler, public IAnnotationHandler
{
public:
    bool HasAnnotationScale(double* scale, const EditElementHandle& element) const override
    {
        const MSElement* el = element.GetElementCP();
        if (!el || mdlElement_getType(el) != CELL_HEADER_ELM)
            return false;
        XAttributeHandle x(element.GetElementRef(),
                           XAttributeHandlerId(XATTRIBUTEID_AnnotationScaleMajor, XATTRIBUTEID_AnnotationScaleMinor),
                           ANNOTATIONSCALE_XATTR_ID);
        // The size has to match one double exactly, because the copy below reads that many bytes.
        if (!x.IsValid() || x.GetSize() != sizeof(double))
            return false;
        // A null pointer turns the call into a presence test.
        if (scale)
            std::memcpy(scale, x.PeekData(), sizeof(double));
        return true;
    }
};

} // namespace

namespace dgn {

ElementHandler& cellHandler()
{
    static CellHandler handler;
    return handler;
}

} // namespace dgn
