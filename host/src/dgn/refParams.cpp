/* Reference-attachment lookups beyond the basic kinds. */
#include "mdlModelRef.h"

StatusInt mdlRefFile_getCMTStringParameters(MSWChar* out, int size, int param, DgnModelRefP ref)
{
    return mdlRefFile_getStringParameters(out, size, param, ref);
}
