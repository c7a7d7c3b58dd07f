/* Shell services: special folders and path helpers. */
#pragma once
#include "winBase.h"

#define CSIDL_APPDATA        0x001a   /* the user's roaming application data: $XDG_CONFIG_HOME */
#define CSIDL_WINDOWS        0x0024
#define CSIDL_SYSTEM         0x0025
#define CSIDL_PROGRAM_FILES  0x0026
#define CSIDL_COMMON_APPDATA 0x0023   /* the first folder of $XDG_DATA_DIRS */
#define SHGFP_TYPE_CURRENT   0

#define S_OK         ((HRESULT)0)
#define E_FAIL       ((HRESULT)0x80004005L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define SUCCEEDED(hr) ((HRESULT)(hr) >= 0)

/* path holds MAX_PATH characters. */
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, wchar_t* path);
/* Removes the last component (and a trailing separator); FALSE when nothing was removed. */
BOOL    PathRemoveFileSpecW(wchar_t* path);
