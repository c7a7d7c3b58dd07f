/*
 * Reads user names from the Windows network and security services and hands them out as 8-bit
 * text. ovDomain_getAllUsers pages through the accounts of a server and builds C-heap lists, which
 * ovDomain_freeAllUsers releases using the count it reported. The other two functions fill a
 * caller's buffer with one name and return 0 or the Windows error code.
 */
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include "WString.h"
#include "mdlCnv.h"
#include "ovDomain.h"
#include "winUsers.h"

namespace {

/* A C-heap 8-bit copy of the wide text, or null. */
char* narrowCopy(const wchar_t* text)
{
    if (!text)
        text = L"";
    // For "abc" the scratch buffer has 13 bytes, while the copy the caller keeps has only 4.
    size_t room = std::wcslen(text) * 4 + 1;   /* UTF-8 needs at most 4 bytes a character */
    char* scratch = static_cast<char*>(std::malloc(room));
    if (!scratch)
        return nullptr;
    int n = mdlCnv_convertUnicodeToMultibyte(text, -1, scratch, static_cast<int>(room));
    char* copy = static_cast<char*>(std::malloc(n > 0 ? static_cast<size_t>(n) : 1));   /* its own length + 1 */
    if (copy)
        std::memcpy(copy, scratch, n > 0 ? static_cast<size_t>(n) : 1);
    std::free(scratch);
    return copy;
}

// Resizes the list to count entries. A null list works as a first allocation, and on failure *list
// keeps the old block, so entries already taken stay reachable.
bool grow(char*** list, int count)
{
    char** grown = static_cast<char**>(std::realloc(*list, sizeof(char*) * static_cast<size_t>(count)));
    if (grown)
        *list = grown;
    return grown != nullptr;
}

} // namespace

int ovDomain_getAllUsers(const char* server, char*** loginNames, char*** fullNames, int* count)
{
    WString wideServer;
    if (server)
        wideServer.AssignA(server);
    // The lists must start as null because grow hands them to realloc.
    if (loginNames)
        *loginNames = nullptr;
    if (fullNames)
        *fullNames = nullptr;
    int taken = 0;
    // The enumeration position: 0 starts it, and each later call must pass back the value
    // NetUserEnum left here.
    DWORD resume = 0;
    NET_API_STATUS status;
    do
    {
        unsigned char* buffer = nullptr;
        DWORD read = 0, total = 0;
        status = NetUserEnum(server ? wideServer.c_str() : nullptr, 10, FILTER_NORMAL_ACCOUNT, &buffer,
                             MAX_PREFERRED_LENGTH, &read, &total, &resume);
        if ((status == NERR_Success || status == ERROR_MORE_DATA) && buffer)
        {
            const USER_INFO_10* users = reinterpret_cast<const USER_INFO_10*>(buffer);
            for (DWORD i = 0; i < read; ++i)
            {
                // taken rises only once each requested list has its entry, so a slot that was
                // grown but not filled is not counted.
                if ((loginNames && !grow(loginNames, taken + 1)) || (fullNames && !grow(fullNames, taken + 1)))
                    break;
                char* login = loginNames ? narrowCopy(users[i].usri10_name) : nullptr;
                char* full = fullNames ? narrowCopy(users[i].usri10_full_name) : nullptr;
                if ((loginNames && !login) || (fullNames && !full))
                {
                    // One of the two copies may have succeeded; freeing the null one is harmless.
                    std::free(login);
                    std::free(full);
                    break;
                }
                if (loginNames)
                    (*loginNames)[taken] = login;
                if (fullNames)
                    (*fullNames)[taken] = full;
                ++taken;
            }
        }
        if (buffer)
            NetApiBufferFree(buffer);
    } while (status == ERROR_MORE_DATA);
    if (count)
        *count = taken;
    return 0;
}

void ovDomain_freeAllUsers(char** loginNames, char** fullNames, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (loginNames)
            std::free(loginNames[i]);
        if (fullNames)
            std::free(fullNames[i]);
    }
    std::free(loginNames);
    std::free(fullNames);
}

int ovDomain_getCurrentLoginName(char* output, int size)
{
    if (!output)
        return 0;
    wchar_t name[1024];
    DWORD n = 1024;
    if (!GetUserNameExW(NameDisplay, name, &n))
    {
        DWORD error = GetLastError();
        if (error != ERROR_NONE_MAPPED)
            return static_cast<int>(error);
        // n carries the room in and a length out, so the first call may have changed it.
        n = 1024;
        if (!GetUserNameExW(NameSamCompatible, name, &n))
            return static_cast<int>(GetLastError());
        size_t len = std::wcslen(name);
        while (len > 0 && name[len - 1] == L'\\')
            name[--len] = 0;
        const wchar_t* last = std::wcsrchr(name, L'\\');
        if (last)
            std::wmemmove(name, last + 1, std::wcslen(last + 1) + 1);
    }
    mdlCnv_convertUnicodeToMultibyte(name, -1, output, size);
    return 0;
}

// The conversions are told that output holds 256 bytes, so the caller must provide that much.
int ovDomain_getUserFullName(const char* server, char* output, const char* user)
{
    if (!output)
        return 0;
    WString wideUser, wideServer;
    if (user)
        wideUser.AssignA(user);
    else
    {
        unsigned char* buffer = nullptr;
        if (NetWkstaUserGetInfo(nullptr, 1, &buffer) == NERR_Success && buffer)
        {
            wideUser = reinterpret_cast<const WKSTA_USER_INFO_1*>(buffer)->wkui1_username;
            NetApiBufferFree(buffer);
            // Written before the lookup, so the login name remains in output when the account has
            // no full name or the lookup fails.
            mdlCnv_convertUnicodeToMultibyte(wideUser.c_str(), -1, output, 256);
        }
    }
    if (server)
        wideServer.AssignA(server);
    unsigned char* buffer = nullptr;
    NET_API_STATUS status = NetUserGetInfo(server ? wideServer.c_str() : nullptr, wideUser.c_str(), 10, &buffer);
    if (status != NERR_Success)
        return static_cast<int>(status);
    const USER_INFO_10* info = reinterpret_cast<const USER_INFO_10*>(buffer);
    if (info->usri10_full_name && *info->usri10_full_name)
        mdlCnv_convertUnicodeToMultibyte(info->usri10_full_name, -1, output, 256);
    NetApiBufferFree(buffer);
    return 0;
}
