/* User names over the local user database (a passwd file): extended names, the logged-on
   user, user information and enumeration of the normal accounts. */
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <map>
#include <pwd.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "core/hostUtil.h"
#include "host/testingWin.h"
#include "winUsers.h"

namespace {

struct Account
{
    std::wstring name;
    std::wstring fullName;
    unsigned long uid;
};

// Both paths are opened anew at each call that needs them, so a change made by setUserDatabase
// holds from the next call on.
std::string gPasswd = "/etc/passwd";
std::string gLoginDefs = "/etc/login.defs";
// The most accounts NetUserEnum gives in one answer; 0 sets no limit.
unsigned    gPageSize = 0;

// Reads the whole file at each call and keeps its order. A file that cannot be opened gives an
// empty list, which callers see as no accounts.
std::vector<Account> readAccounts()
{
    std::vector<Account> out;
    std::ifstream in(gPasswd);
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string part;
        while (std::getline(ss, part, ':'))
            f.push_back(part);
        // Field 4 is read below, so a line needs at least five parts. Shorter lines, comments and
        // lines without a name are passed over.
        if (f.size() < 5 || f[0].empty() || f[0][0] == '#')
            continue;
        Account a;
        a.name = hostUtil::fromUtf8(f[0]);
        a.fullName = hostUtil::fromUtf8(f[4].substr(0, f[4].find(',')));   /* GECOS: the name comes first */
        a.uid = std::strtoul(f[2].c_str(), nullptr, 10);
        out.push_back(std::move(a));
    }
    return out;
}

// The defaults 1000 and 60000 stay for a missing file or an absent key. If a key comes twice, the
// later line wins.
void uidRange(unsigned long* low, unsigned long* high)
{
    *low = 1000;
    *high = 60000;
    std::ifstream in(gLoginDefs);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string key;
        unsigned long value;
        // A line counts only if its second word is a number, so "# some text" drops out here, as
        // does an empty line.
        if (fields >> key >> value)
        {
            if (key == "UID_MIN")
                *low = value;
            else if (key == "UID_MAX")
                *high = value;
        }
    }
}

// Asks for the effective user, then falls back to the USER variable, then to an empty name. The
// texts found points to lie in buf, so the name is converted before returning.
std::wstring currentUser()
{
    struct passwd pw, *found = nullptr;
    char buf[4096];
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found)
        return hostUtil::fromUtf8(found->pw_name);
    const char* user = std::getenv("USER");
    return hostUtil::fromUtf8(user ? user : "");
}

std::wstring computerName()
{
    wchar_t name[256];
    DWORD n = 256;
    return GetComputerNameExW(ComputerNameDnsHostname, name, &n) ? std::wstring(name) : std::wstring();
}

// A null or empty server means this machine. Leading slashes go first, so "\\HOST" is compared as
// "HOST", without regard to case.
bool isLocalServer(const wchar_t* server)
{
    if (!server || !*server)
        return true;
    std::wstring s = server;
    while (!s.empty() && (s[0] == L'\\' || s[0] == L'/'))
        s.erase(0, 1);
    return wcscasecmp(s.c_str(), computerName().c_str()) == 0 || wcscasecmp(s.c_str(), L"localhost") == 0;
}

/* Answers of the network functions keep their texts beside the records. */
struct Block
{
    // The records hold raw pointers into these strings. If the vector grew past its capacity the
    // strings would move and those pointers would dangle, so each user of keep() reserves the full
    // number of texts first.
    std::vector<std::wstring> texts;
    std::vector<unsigned char> records;
};
// Keyed by the address given to the caller, the one thing NetApiBufferFree gets back to find the
// whole block.
std::map<void*, Block*> gBlocks;

wchar_t* keep(Block* b, const std::wstring& text)
{
    b->texts.push_back(text);
    return b->texts.back().data();
}

// From here the block belongs to the caller until NetApiBufferFree. The records must not be
// resized afterwards, as their address is both the key and the caller's pointer.
unsigned char* hand(Block* b)
{
    gBlocks[b->records.data()] = b;
    return b->records.data();
}

// On success size becomes the length without the terminator, on a short buffer the length with it.
// A name of 5 characters needs a size of 6: with 5 the call fails and sets size to 6. A null
// buffer just asks for the size.
BOOLEAN copyName(const std::wstring& name, wchar_t* buffer, DWORD* size)
{
    if (!size)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!buffer || *size <= name.size())
    {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    hostUtil::copyOut(buffer, *size, name);
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}

} // namespace

BOOLEAN GetUserNameExW(EXTENDED_NAME_FORMAT format, wchar_t* buffer, DWORD* size)
{
    switch (format)
    {
    case NameSamCompatible:
        return copyName(computerName() + L"\\" + currentUser(), buffer, size);
    case NameDisplay:
        SetLastError(ERROR_NONE_MAPPED);   /* a local account is in no directory */
        return FALSE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

NET_API_STATUS NetWkstaUserGetInfo(wchar_t* /*reserved*/, DWORD level, unsigned char** buffer)
{
    if (!buffer)
        return ERROR_INVALID_PARAMETER;
    if (level != 1)
        return ERROR_INVALID_LEVEL;
    Block* b = new Block;
    b->texts.reserve(4);
    b->records.resize(sizeof(WKSTA_USER_INFO_1));
    // The initializers follow the field order of the structure: user, logon domain, other domains,
    // logon server. The computer name serves as domain and as server.
    WKSTA_USER_INFO_1 info{keep(b, currentUser()), keep(b, computerName()), keep(b, L""), keep(b, computerName())};
    std::memcpy(b->records.data(), &info, sizeof info);
    *buffer = hand(b);
    return NERR_Success;
}

NET_API_STATUS NetUserGetInfo(const wchar_t* server, const wchar_t* user, DWORD level, unsigned char** buffer)
{
    if (!buffer || !user)
        return ERROR_INVALID_PARAMETER;
    if (level != 10)
        return ERROR_INVALID_LEVEL;
    if (!isLocalServer(server))
        return ERROR_BAD_NETPATH;
    // Searches all accounts of the file, those outside the normal uid range included, unlike
    // NetUserEnum. The first match without regard to case is the answer.
    for (const Account& a : readAccounts())
        if (wcscasecmp(a.name.c_str(), user) == 0)
        {
            Block* b = new Block;
            b->texts.reserve(4);
            b->records.resize(sizeof(USER_INFO_10));
            // In field order: name, comment, user comment, full name. The two comments are left
            // empty.
            USER_INFO_10 info{keep(b, a.name), keep(b, L""), keep(b, L""), keep(b, a.fullName)};
            std::memcpy(b->records.data(), &info, sizeof info);
            *buffer = hand(b);
            return NERR_Success;
        }
    return 2221;   /* NERR_UserNotFound */
}

// Gives the normal accounts page by page. With 5 accounts and a page size of 2, the calls read 2,
// 2 and 1 entries, report totals of 5, 3 and 1, and set resume to 2, 4 and 0; the first two return
// ERROR_MORE_DATA.
NET_API_STATUS NetUserEnum(const wchar_t* server, DWORD level, DWORD /*filter*/, unsigned char** buffer, DWORD /*maxLength*/,
                           DWORD* entriesRead, DWORD* totalEntries, DWORD* resume)
{
    if (!buffer || !entriesRead || !totalEntries)
        return ERROR_INVALID_PARAMETER;
    *buffer = nullptr;
    *entriesRead = *totalEntries = 0;
    if (level != 10)
        return ERROR_INVALID_LEVEL;
    if (!isLocalServer(server))
        return ERROR_BAD_NETPATH;
    unsigned long low, high;
    uidRange(&low, &high);
    std::vector<Account> normal;
    for (Account& a : readAccounts())
        if (a.uid >= low && a.uid <= high)
            normal.push_back(std::move(a));
    // The resume value is an index into the filtered list, not a uid. One past the end gives a
    // count of 0, and without a resume pointer each call starts at the first account.
    size_t from = resume ? *resume : 0;
    size_t count = from < normal.size() ? normal.size() - from : 0;
    if (gPageSize && count > gPageSize)
        count = gPageSize;
    Block* b = new Block;
    // Four texts for each record, reserved in one go so that the pointers stored in earlier
    // records stay valid.
    b->texts.reserve(count * 4);
    // Room for one record even when there are no accounts, so that the block has a real address to
    // be registered and freed by.
    b->records.resize(std::max<size_t>(1, count) * sizeof(USER_INFO_10));
    for (size_t i = 0; i < count; ++i)
    {
        const Account& a = normal[from + i];
        USER_INFO_10 info{keep(b, a.name), keep(b, L""), keep(b, L""), keep(b, a.fullName)};
        std::memcpy(b->records.data() + i * sizeof info, &info, sizeof info);
    }
    *buffer = hand(b);
    *entriesRead = static_cast<DWORD>(count);
    *totalEntries = static_cast<DWORD>(normal.size() - std::min(from, normal.size()));
    bool more = from + count < normal.size();
    if (resume)
        *resume = more ? static_cast<DWORD>(from + count) : 0;
    return more ? ERROR_MORE_DATA : NERR_Success;
}

NET_API_STATUS NetApiBufferFree(void* buffer)
{
    // The map holds no null key, so a null buffer ends in the branch below and counts as freed,
    // while an unknown address is an error.
    auto it = gBlocks.find(buffer);
    if (it == gBlocks.end())
        return buffer ? ERROR_INVALID_PARAMETER : NERR_Success;
    delete it->second;
    gBlocks.erase(it);
    return NERR_Success;
}

namespace hostTesting {
// An empty path brings back the system's own file.
void setUserDatabase(const std::string& passwdFile, const std::string& loginDefsFile)
{
    gPasswd = passwdFile.empty() ? "/etc/passwd" : passwdFile;
    gLoginDefs = loginDefsFile.empty() ? "/etc/login.defs" : loginDefsFile;
}
void setUserEnumPageSize(unsigned entries) { gPageSize = entries; }
}
