#include "mdlModelRef.h"
#include "qxDgnFile.h"

int qxRefFile_getBooleanParams(bool* out, int param, DgnModelRefP ref)
{
    return mdlRefFile_getBooleanParameters(out, param, ref);
}

int qxRefFile_getIntegerParams(int* out, int param, DgnModelRefP ref)
{
    return mdlRefFile_getIntegerParameters(out, param, ref);
}

int qxRefFile_getInt64Params(Int64* out, int param, DgnModelRefP ref)
{
    return mdlRefFile_getInt64Parameters(out, param, ref);
}

int qxRefFile_getDoubleParams(double* out, int param, DgnModelRefP ref)
{
    return mdlRefFile_getDoubleParameters(out, param, ref);
}

int qxRefFile_getStringParams(wchar_t* out, int size, int param, DgnModelRefP ref)
{
    return mdlRefFile_getStringParameters(out, size, param, ref);
}

int qxRefFile_getCMTStringParams(wchar_t* out, int size, int param, DgnModelRefP ref)
{
    return mdlRefFile_getCMTStringParameters(out, size, param, ref);
}

int qxRefFile_getNestLevel(DgnModelRefP ref)
{
    int level = 0;
    if (!mdlModelRef_isReference(ref))
        return 0;
    for (DgnModelRefP p = mdlModelRef_getParent(ref); p && mdlModelRef_isReference(p); p = mdlModelRef_getParent(p))
        ++level;
    return level;
}

int qxDgnFile_getRefAttachmentMethod(DgnModelRefP ref)
{
    int method = 0;
    if (!mdlModelRef_isReference(ref) || mdlRefFile_getIntegerParameters(&method, REFERENCE_ATTACHMETHOD, ref) != SUCCESS)
        return 0;
    return method;
}

/* the host keeps no display type, hidden-line cache method or projection for attachments */
int qxDgnFile_getRefDisplayType(DgnModelRefP) { return 0; }
int qxRefFile_getHiddenLineCacheMethod(DgnModelRefP) { return 0; }
#if !QM_HOST_V8I   /* the 32-bit builds read the coordinates through the V8i adapters */
int qxDgnFile_getProjectionName(wchar_t*, DgnModelRefP) { return QX_ERROR; }
#endif
