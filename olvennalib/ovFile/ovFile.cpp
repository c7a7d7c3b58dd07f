/*
 * Answers yes-or-no questions about files and drives through Windows file searches, drive types
 * and structured storage. A file that cannot be opened gives the same 0 as one of another kind.
 * The 8-bit design-file test only converts its path and leaves the work to the wide one.
 */
#include <cstring>
#include <string>
#include "mdlCnv.h"
#include "ovFile.h"
#include "winBase.h"
#include "winStorage.h"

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
    // GetDriveTypeW expects a root with its trailing backslash, such as X:\.
    return GetDriveTypeW(root) == DRIVE_REMOTE ? 1 : 0;
}

int ovFile_isV8Dgn(const char* path)
{
    if (!path)
        return 0;
    // the whole path: a cut one names another file
    std::wstring wide(std::strlen(path) + 1, L'\0');
    const int    written = mdlCnv_convertMultibyteToUnicode(path, -1, wide.data(), int(wide.size()));
    if (written <= 0 || size_t(written) > wide.size())
        return 0;
    return ovFile_isV8DgnW(wide.c_str());
}

int ovFile_isV8DgnW(const wchar_t* path)
{
    if (!path)
        return 0;
    IStorage* storage = nullptr;
    // Denying writers makes the open fail, and the answer 0, while another program has the file
    // open for writing.
    if (FAILED(StgOpenStorage(path, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &storage)))
        return 0;
    int found = 0;
    IEnumSTATSTG* elements = nullptr;
    if (SUCCEEDED(storage->EnumElements(0, nullptr, 0, &elements)))
    {
        STATSTG element;
        ULONG fetched = 0;
        while (elements->Next(1, &element, &fetched) == S_OK && fetched == 1)
        {
            // A stream of this name does not count. The loop runs on after a match, and each name
            // is freed.
            if (element.type == STGTY_STORAGE && element.pwcsName && !wcscmp(element.pwcsName, L"Dgn-Md"))
                found = 1;
            CoTaskMemFree(element.pwcsName);
        }
        elements->Release();
    }
    storage->Release();
    return found;
}
