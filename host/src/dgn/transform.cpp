/* Moving descriptors through a transform. */
#include "dgn/cellElement.h"

StatusInt mdlElmdscr_transform(MSElementDescr** dscr, const Transform* transform)
{
    if (!dscr || !*dscr || !transform)
        return MDLERR_BADARG;
    return dgn::transformChain(*dscr, *transform);
}
