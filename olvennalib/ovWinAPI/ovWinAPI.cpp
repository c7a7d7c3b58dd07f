/*
 * Wraps Windows shell, file, window and registry calls in functions that fill caller buffers and
 * return a status, zero for success except in the two that set the current directory. Special
 * folders go through one helper, and folder creation recurses up the path until it meets an
 * existing folder or a root. No state is kept between calls, and search and registry handles are
 * closed before the results are judged. Apart from the registry read, no output size is passed in,
 * so callers must provide the capacity the header states.
 */
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>
#include "mdlCnv.h"
#include "ovWinAPI.h"
#include "winBase.h"
#include "winCrt.h"
#include "winRegistry.h"
#include "winShell.h"
#include "winUser.h"

namespace {

long specialFolder(wchar_t* path, int csidl)
{
    if (!path)
        return OVWINAPI_ERROR;
    // The shell writes to a local buffer, so a failing call leaves the caller's text as it was.
    wchar_t found[MAX_PATH];
    HRESULT hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, found);
    if (SUCCEEDED(hr))
        std::wcscpy(path, found);
    return hr;
}

bool isFolder(const wchar_t* path)
{
    // The search reads the directory entry without opening the folder itself. A missing path and a
    // plain file both give false.
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path, &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int64_t unixTime(const FILETIME& t)
{
    // FILETIME counts 100-nanosecond ticks since 1601, and 11644473600 seconds lie between 1601
    // and 1970. 116444736000000000 ticks give 11644473600 seconds and so 0; earlier times come out
    // negative.
    uint64_t v = (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return static_cast<int64_t>(v / 10000000ULL) - 11644473600LL;
}

} // namespace

long ovWinAPI_fileGetAllUsersAppDataPath(wchar_t* path) { return specialFolder(path, CSIDL_COMMON_APPDATA); }
long ovWinAPI_fileGetUserAppDataPath(wchar_t* path) { return specialFolder(path, CSIDL_APPDATA); }
long ovWinAPI_fileGetProgramFilesPath(wchar_t* path) { return specialFolder(path, CSIDL_PROGRAM_FILES); }

long ovWinAPI_fileGetSystem32AppDataPath(wchar_t* path, int native)
{
    if (!path)
        return OVWINAPI_ERROR;
    if (!native)
        return specialFolder(path, CSIDL_SYSTEM);
    // Sysnative is the alias through which a 32-bit process on 64-bit Windows reaches the real
    // System32 folder.
    wchar_t windows[MAX_PATH + 16];
    long hr = specialFolder(windows, CSIDL_WINDOWS);
    /* a folder cut short is another folder: none rather than part of one */
    if (hr == 0 && std::swprintf(path, MAX_PATH, L"%ls\\Sysnative", windows) < 0)
    {
        path[0] = 0;
        return OVWINAPI_ERROR;
    }
    return hr;
}

int ovWinAPI_getComputerNameW(wchar_t* name)
{
    if (!name)
        return OVWINAPI_ERROR;
    // The size counts the terminator and stays within the 256 characters callers provide.
    DWORD size = 255;
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size))
    {
        name[0] = 0;
        return static_cast<int>(GetLastError());
    }
    return 0;
}

int ovWinAPI_getComputerNameA(char* name)
{
    if (!name)
        return OVWINAPI_ERROR;
    wchar_t wide[256];
    int status = ovWinAPI_getComputerNameW(wide);
    // Emptied before the status is tested, so a failed query still leaves a terminated text.
    name[0] = 0;
    if (status == 0)
        mdlCnv_convertUnicodeToMultibyte(wide, -1, name, 256);
    return status;
}

int ovWinAPI_getParentDir(wchar_t* output, const wchar_t* path, int addSeparator)
{
    if (!output || !path)
        return OVWINAPI_ERROR;
    // PathRemoveFileSpecW edits in place, hence the copy; it is skipped for the same buffer
    // because wcscpy must not overlap.
    if (output != path)
        std::wcscpy(output, path);
    if (!PathRemoveFileSpecW(output))
        return OVWINAPI_ERROR;
    // At least one character was removed by now, so the separator fits wherever the path did.
    if (addSeparator)
        std::wcscat(output, L"/");
    return 0;
}

int ovWinAPI_makeDirectory(const wchar_t* path)
{
    if (!path || !*path)
        return OVWINAPI_ERROR;
    static const size_t kWork = 4096;
    // Leaves room for the terminator when the path is copied into parent.
    if (std::wcslen(path) >= kWork)
        return OVWINAPI_ERROR;
    wchar_t parent[kWork];
    if (ovWinAPI_getParentDir(parent, path, 0) != 0)
        return OVWINAPI_ERROR;
    // A relative path therefore needs its first folder to exist: for "a\b" with "a" missing, the
    // recursive call gets "a" and ends here.
    if (!parent[0])
        return OVWINAPI_ERROR;   /* a bare name: no folder to make it in */
    /* A root ("Q:\\", "Q:", "/") is never found by a file search and cannot be made, so
       it is not tested: a missing one lets _wmkdir fail below. */
    std::wstring grandParent = parent;
    bool parentIsRoot = ovWinAPI_getParentDir(grandParent.data(), grandParent.data(), 0) != 0;
    // With only the root present, "Q:\a\b" recurses for "Q:\a", whose parent is a root, makes
    // that, then makes "b". Each call gets a shorter path, so the recursion ends.
    if (!parentIsRoot && !isFolder(parent))
    {
        int status = ovWinAPI_makeDirectory(parent);
        if (status != 0)
            return status;
    }
    // An existing folder counts as success, where _wmkdir would fail. A file of that name still
    // fails below with the runtime's errno.
    if (isFolder(path))
        return 0;
    if (_wmkdir(path) != 0)
        return errno;
    return 0;
}

int ovWinAPI_setCurrentDirA(const char* path)
{
    if (!path)
        return SetCurrentDirectoryW(nullptr);
    wchar_t wide[4096];
    mdlCnv_convertMultibyteToUnicode(path, -1, wide, 4096);
    return SetCurrentDirectoryW(wide);
}

int ovWinAPI_setCurrentDirW(const wchar_t* path)
{
    return SetCurrentDirectoryW(path);
}

int ovWinAPI_resizeWindow(void* window, int width, int height)
{
    if (!window)
        return OVWINAPI_ERROR;
    // SWP_NOMOVE makes the 0, 0 position ignored.
    return SetWindowPos(static_cast<HWND>(window), HWND_TOP, 0, 0, width, height, SWP_NOMOVE | SWP_NOOWNERZORDER) ? 0
                                                                                                               : OVWINAPI_ERROR;
}

int ovWinAPI_getFileTimes(const wchar_t* path, int64_t* created, int64_t* modified)
{
    if (!path || (!created && !modified))
        return OVWINAPI_ERROR;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path, &data);
    if (find == INVALID_HANDLE_VALUE)
        return OVWINAPI_ERROR;
    FindClose(find);
    if (created)
        *created = unixTime(data.ftCreationTime);
    if (modified)
        *modified = unixTime(data.ftLastWriteTime);
    return 0;
}

int ovWinAPI_readRegistryValue(wchar_t* output, const wchar_t* hive, const wchar_t* key, const wchar_t* name,
                               int length, int view)
{
    static const struct { const wchar_t* name; HKEY root; } hives[] = {
        {L"HKCR", HKEY_CLASSES_ROOT}, {L"HKCC", HKEY_CURRENT_CONFIG}, {L"HKCU", HKEY_CURRENT_USER},
        {L"HKLM", HKEY_LOCAL_MACHINE}, {L"HKU", HKEY_USERS}};
    if (!output || !hive)
        return OVWINAPI_ERROR;
    HKEY root = nullptr;
    for (const auto& h : hives)
        if (std::wcscmp(hive, h.name) == 0)   /* exact, case-sensitive */
            root = h.root;
    if (!root)
        return OVWINAPI_ERROR;
    // The view flag picks the registry half on 64-bit Windows, whatever the bitness of this
    // process.
    REGSAM access = KEY_READ | (view == 1 ? KEY_WOW64_32KEY : view == 2 ? KEY_WOW64_64KEY : 0);
    HKEY open = nullptr;
    if (RegOpenKeyExW(root, key, 0, access, &open) != ERROR_SUCCESS)
        return OVWINAPI_ERROR;
    // A value of more than 1000 bytes makes the query fail, so it gives 32768 rather than a
    // shortened text.
    unsigned char data[1000];
    DWORD size = sizeof data, type = REG_NONE;
    LONG st = RegQueryValueExW(open, name, nullptr, &type, data, &size);
    RegCloseKey(open);
    if (st != ERROR_SUCCESS)
        return OVWINAPI_ERROR;
    // Other types also return 0 but leave output untouched, so a caller that must tell them apart
    // should set output beforehand.
    if (type == REG_SZ && length > 0)
    {
        /* the value need not be terminated within its size; neither may it overrun output */
        size_t chars = size / sizeof(wchar_t), n = 0;
        // Copied to a wchar_t array because the byte buffer need not be aligned for wide
        // characters.
        wchar_t text[sizeof data / sizeof(wchar_t)];
        std::memcpy(text, data, chars * sizeof(wchar_t));
        // Stops at the data's end, the output's limit or a terminator, whichever comes first:
        // "abcdef" with length 4 gives "abc", and length 1 gives an empty text.
        while (n < chars && n < static_cast<size_t>(length - 1) && text[n])
            ++n;
        std::wmemcpy(output, text, n);
        output[n] = 0;
    }
    return 0;
}
