/* The format a design file was made from. */
#include "dgnInternal.h"
#include "host/testingDgn.h"

int mdlDgnFileObj_getOriginalFormat(DgnFileP file)
{
    return file ? file->originalFormat : DGNFILE_FORMAT_INVALID;
}

void hostTesting::setOriginalFormat(DgnFileP file, int format)
{
    if (file)
        file->originalFormat = format;
}
