/* The Windows registry: a key store per hive under the user's configuration folder. */
#pragma once
#include "winBase.h"

typedef struct HKEY__* HKEY;
typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT   ((HKEY)(uintptr_t)0x80000000)
#define HKEY_CURRENT_USER   ((HKEY)(uintptr_t)0x80000001)
#define HKEY_LOCAL_MACHINE  ((HKEY)(uintptr_t)0x80000002)
#define HKEY_USERS          ((HKEY)(uintptr_t)0x80000003)
#define HKEY_CURRENT_CONFIG ((HKEY)(uintptr_t)0x80000005)

#define KEY_QUERY_VALUE    0x0001
#define KEY_SET_VALUE      0x0002
#define KEY_READ           0x20019
#define KEY_WRITE          0x20006
#define KEY_ALL_ACCESS     0xF003F
#define KEY_WOW64_64KEY    0x0100
#define KEY_WOW64_32KEY    0x0200
#define REG_OPTION_NON_VOLATILE 0

#define REG_NONE      0
#define REG_SZ        1
#define REG_EXPAND_SZ 2
#define REG_BINARY    3
#define REG_DWORD     4
#define REG_MULTI_SZ  7
#define REG_QWORD     11

#define REG_CREATED_NEW_KEY     1
#define REG_OPENED_EXISTING_KEY 2

/* Results are Windows error codes (ERROR_SUCCESS). Key names ignore case; the 32-bit view
   of HKLM\SOFTWARE is its WOW6432Node subtree. */
LONG RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD reserved, wchar_t* className, DWORD options,
                     REGSAM access, void* security, HKEY* result, DWORD* disposition);
/* Data of REG_SZ values are wide characters with their terminator. ERROR_MORE_DATA (with
   the size needed) when *size is too small; a null data only asks type and size. */
LONG RegQueryValueExW(HKEY key, const wchar_t* name, DWORD* reserved, DWORD* type, unsigned char* data, DWORD* size);
LONG RegSetValueExW(HKEY key, const wchar_t* name, DWORD reserved, DWORD type, const unsigned char* data, DWORD size);
LONG RegDeleteValueW(HKEY key, const wchar_t* name);
LONG RegCloseKey(HKEY key);
