/* Interim bodies of the macro checks. */
#include "mdlVBA.h"

StatusInt mdlVBA_parseMacroSpecification(const MSWChar* /*specification*/, MSWChar* /*project*/,
                                         MSWChar* /*module*/, MSWChar* /*macro*/, MSWChar* /*arguments*/)
{
    return MDLERR_BADARG;
}

#if defined(QM_HOST_V8I)
StatusInt mdlBasic_getMacroInfo(const MSWChar* /*name*/, MSWChar* /*fullPath*/)
{
    return MDLERR_BADARG;
}
#endif
