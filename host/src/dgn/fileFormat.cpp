/* The format a design file was made from. */
#include "dgnInternal.h"
#include "host/testingDgn.h"

int mdlDgnFileObj_getOriginalFormat(DgnFileP file)
{
    if (!file)
        return DGNFILE_FORMAT_INVALID;
    return file->v7Format ? DGNFILE_FORMAT_V7 : file->originalFormat;
}

void hostTesting::setOriginalFormat(DgnFileP file, int format)
{
    if (!file)
        return;
    /* the old-format mark is the one form of the V7 origin, so a save keeps it */
    file->v7Format = format == DGNFILE_FORMAT_V7;
    file->originalFormat = format == DGNFILE_FORMAT_V7 ? DGNFILE_FORMAT_V8 : format;
}
