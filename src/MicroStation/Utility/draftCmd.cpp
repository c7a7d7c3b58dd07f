#include <cstring>
#include "draftCmd.h"
#include "mdlHeap.h"

static ZRT_DECSL_Defs s_decSL;

ZRT_DECSL_Defs* draftCmd_getURDSLDec()
{
    return &s_decSL;
}

void draftCmd_freeURDSLDec()
{
    dlmSystem_mdlFree(s_decSL.pColours);
    dlmSystem_mdlFree(s_decSL.pComponents);
    dlmSystem_mdlFree(s_decSL.pPBL);
    std::memset(&s_decSL, 0, sizeof s_decSL);
}
