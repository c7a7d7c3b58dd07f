/* Extended user names and the network user functions, over the local user database. */
#pragma once
#include "winBase.h"

typedef DWORD NET_API_STATUS;
#define NERR_Success 0
#define MAX_PREFERRED_LENGTH ((DWORD)-1)
#define FILTER_NORMAL_ACCOUNT 0x0002

enum EXTENDED_NAME_FORMAT { NameUnknown = 0, NameSamCompatible = 2, NameDisplay = 3 };
/* NameDisplay fails with ERROR_NONE_MAPPED (local accounts are in no directory);
   NameSamCompatible is "computer\user". *size as GetComputerNameExW. */
BOOLEAN GetUserNameExW(EXTENDED_NAME_FORMAT format, wchar_t* buffer, DWORD* size);

struct WKSTA_USER_INFO_1
{
    wchar_t* wkui1_username;
    wchar_t* wkui1_logon_domain;
    wchar_t* wkui1_oth_domains;
    wchar_t* wkui1_logon_server;
};
struct USER_INFO_10
{
    wchar_t* usri10_name;
    wchar_t* usri10_comment;
    wchar_t* usri10_usr_comment;
    wchar_t* usri10_full_name;   /* the account's GECOS name */
};

/* Level 1. */
NET_API_STATUS NetWkstaUserGetInfo(wchar_t* reserved, DWORD level, unsigned char** buffer);
/* Level 10; a null or local server name reads the local user database, another server
   gives ERROR_BAD_NETPATH. */
NET_API_STATUS NetUserGetInfo(const wchar_t* server, const wchar_t* user, DWORD level, unsigned char** buffer);
/* Level 10, normal accounts (UID_MIN to UID_MAX of /etc/login.defs); ERROR_MORE_DATA while
   entries are left, *resume carrying on. */
NET_API_STATUS NetUserEnum(const wchar_t* server, DWORD level, DWORD filter, unsigned char** buffer, DWORD maxLength,
                           DWORD* entriesRead, DWORD* totalEntries, DWORD* resume);
NET_API_STATUS NetApiBufferFree(void* buffer);
