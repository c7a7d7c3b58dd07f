/* The host's verdict on a design file: it opens as one. */
#include "mdlFileValid.h"
#include "mdlModelRef.h"

BoolInt mdlFile_validDesignFile(const MSWChar* fileName)
{
    if (!fileName)
        return 0;
    DgnFileP file = nullptr;
    if (mdlDgnFileObj_open(&file, fileName, true) != SUCCESS)
        return 0;
    mdlDgnFileObj_free(&file);
    return 1;
}
