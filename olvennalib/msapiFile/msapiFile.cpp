#include <cstdio>
#include "mdlCnv.h"
#include "msapiFile.h"
#include "winCrt.h"
#include "ovStatus.h"

int msapiFile_readColourTableToRGBArray(unsigned char* rgb, const char* path)
{
    if (!rgb || !path)
        return OV_ERROR;
    wchar_t wide[257];
    mdlCnv_convertMultibyteToUnicode(path, -1, wide, 257);
    FILE* file = _wfopen(wide, L"rb");
    if (!file)
        return OV_ERROR;
    int status = 0;
    /* entry by entry: only an entry that yields nothing ends the table early */
    for (int i = 0; i < 256 && !status; ++i)
        if (std::fread(rgb + 3 * i, 1, 3, file) == 0)
            status = OV_ERROR;
    std::fclose(file);
    return status;
}
