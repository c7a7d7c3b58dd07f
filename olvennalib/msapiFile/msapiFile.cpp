#include <cstdio>
#include <cstring>
#include <string>
#include "mdlCnv.h"
#include "msapiFile.h"
#include "winCrt.h"
#include "ovStatus.h"

int msapiFile_readColourTableToRGBArray(unsigned char* rgb, const char* path)
{
    if (!rgb || !path)
        return OV_ERROR;
    // the whole path: a cut one names another file
    std::wstring wide(std::strlen(path) + 1, L'\0');
    const int    written = mdlCnv_convertMultibyteToUnicode(path, -1, wide.data(), int(wide.size()));
    if (written <= 0 || size_t(written) > wide.size())
        return OV_ERROR;
    FILE* file = _wfopen(wide.c_str(), L"rb");
    if (!file)
        return OV_ERROR;
    /* all 256 entries or nothing: a short file leaves the caller's table as it was */
    unsigned char table[768];
    const bool    whole = std::fread(table, 1, sizeof table, file) == sizeof table;
    std::fclose(file);
    if (!whole)
        return OV_ERROR;
    std::memcpy(rgb, table, sizeof table);
    return 0;
}
