/* Interim body of the macro-specification parser. */
#include "mdlVBA.h"

StatusInt mdlVBA_parseMacroSpecification(MSWChar* /*projectName*/, MSWChar* /*moduleName*/, MSWChar* /*macroName*/,
                                         MSWChar* /*arguments*/, const MSWChar* /*specification*/)
{
    return MDLERR_BADARG;
}
