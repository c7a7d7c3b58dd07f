#include "mdlCnv.h"
#include "ovFile.h"
#include "winBase.h"

int ovFile_fileExists(const char* name)
{
    if (!name)
        return 0;
    wchar_t wide[4096];
    mdlCnv_convertMultibyteToUnicode(name, -1, wide, 4096);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(wide, &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(find);
    return 1;
}

int ovFile_isDeviceRemote(const wchar_t* root)
{
    if (!root || !*root)
        return 0;
    return GetDriveTypeW(root) == DRIVE_REMOTE ? 1 : 0;
}
