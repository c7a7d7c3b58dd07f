/*
 * Keeps salted PBKDF2 digests of passwords in a text file beside the configured users file and
 * checks typed passwords against them. A check reads the file afresh, picks the entry whose login
 * and stored hash both equal the profile's, and derives a digest with that entry's own salt and
 * count. A new digest is either written to the file at once or held in memory until the user list
 * is saved, when held and filed entries are merged. Since the hash is part of the match, a profile
 * must carry its new hash before its digest is made.
 */
#include "passwordVerifier.h"
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "mainSettings.h"
#include "qxList.h"
#include "users.h"
#include "winCrt.h"

namespace {

// Both sizes are fixed by the file's lines: 16 salt bytes are read from exactly 32 hex digits and
// 32 digest bytes from 64, so another size would make the lines already kept unreadable.
constexpr size_t kSaltBytes = 16;
constexpr size_t kDigestBytes = 32;
/* a count read from the file is believed up to this much, so a damaged line cannot stall a login */
constexpr long kMostIterations = 10000000;

int sIterations = USERS_VERIFIER_DefaultIterations;

struct Entry
{
    std::string   login;
    UInt32        storedHash = 0;
    int           iterations = 0;
    unsigned char salt[kSaltBytes]{};
    unsigned char digest[kDigestBytes]{};
};

/* typed in the User Manager since its last save */
std::vector<Entry> sTyped;

std::string hexOf(const unsigned char* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i)
    {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// The length test comes first, so the index 2 * i + 1 stays inside the text. "a7" gives 10 << 4 |
// 7 = 167; upper-case digits are refused. On false, out may be partly filled.
bool bytesOf(const std::string& hex, unsigned char* out, size_t size)
{
    if (hex.size() != 2 * size)
        return false;
    auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    for (size_t i = 0; i < size; ++i)
    {
        int high = nibble(hex[2 * i]), low = nibble(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        out[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

bool derive(const char* password, const unsigned char* salt, int iterations, unsigned char* digest)
{
    return PKCS5_PBKDF2_HMAC(password, int(std::strlen(password)), salt, int(kSaltBytes), iterations, EVP_sha256(),
                             int(kDigestBytes), digest) == 1;
}

// A fresh random salt is drawn for each entry, so the same password typed twice gives two digests.
// On false the entry is half filled and has to be dropped.
bool makeEntry(Entry& entry, const UserProfile& profile, const char* typed)
{
    entry.login = profile.cLoginA;
    entry.storedHash = profile.iPasswordHash;
    entry.iterations = sIterations;
    return RAND_bytes(entry.salt, int(kSaltBytes)) == 1 && derive(typed, entry.salt, entry.iterations, entry.digest);
}

std::wstring verifierPath()
{
    WChar users[MAXFILELENGTH];
    users_getConfiguredFilePath(users, MAXFILELENGTH);
    /* no users file path, no verifier file: never a relative ".pwv" */
    if (!users[0])
        return std::wstring();
    std::wstring path = users;
    const size_t folder = path.find_last_of(L"/\\"), dot = path.rfind(L'.');
    if (dot != std::wstring::npos && (folder == std::wstring::npos || dot > folder))
        path.resize(dot);
    return path + L".pwv";
}

/* A line that does not read is left out. */
bool parse(const std::string& line, Entry& entry)
{
    std::vector<std::string> f(1);
    for (char c : line)
        if (c == ';')
            f.emplace_back();
        else if (c != '\r')
            f.back() += c;
    // Empty numbers are refused here because strtoul turns "" into 0 with end on the terminator,
    // which the test below would accept as a hash.
    if (f.size() != 5 || f[0].empty() || f[1].empty() || f[2].empty())
        return false;
    char* end = nullptr;
    const unsigned long hash = std::strtoul(f[1].c_str(), &end, 10);
    if (*end || hash > 0xFFFFFFFFul)
        return false;
    const long iterations = std::strtol(f[2].c_str(), &end, 10);
    if (*end || iterations < 1 || iterations > kMostIterations)
        return false;
    entry.login = f[0];
    entry.storedHash = UInt32(hash);
    entry.iterations = int(iterations);
    return bytesOf(f[3], entry.salt, kSaltBytes) && bytesOf(f[4], entry.digest, kDigestBytes);
}

std::vector<Entry> readEntries(const std::wstring& path)
{
    std::vector<Entry> entries;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return entries;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    std::fclose(file);
    size_t start = 0;
    while (start < text.size())
    {
        // A last line without a line end is read too: for "ab\ncd" the lines start at 0 and 3, and
        // start then becomes 6, past the size of 5.
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        Entry entry;
        if (parse(text.substr(start, end - start), entry))
            entries.push_back(entry);
        start = end + 1;
    }
    return entries;
}

bool writeEntries(const std::wstring& path, const std::vector<Entry>& entries)
{
    if (path.empty())
        return false;
    std::string text;
    for (const Entry& e : entries)
        text += e.login + ';' + std::to_string(e.storedHash) + ';' + std::to_string(e.iterations) + ';' +
                hexOf(e.salt, kSaltBytes) + ';' + hexOf(e.digest, kDigestBytes) + '\n';
    return users_replaceFileWhole(path.c_str(), text.data(), text.size());
}

// The result points into entries, so it holds only while that vector lives unchanged.
const Entry* entryFor(const std::vector<Entry>& entries, const UserProfile& profile)
{
    for (const Entry& e : entries)
        if (e.login == profile.cLoginA && e.storedHash == profile.iPasswordHash)
            return &e;
    return nullptr;
}

} // namespace

void users_setVerifierIterations(int iterations)
{
    sIterations = iterations > 0 ? iterations : USERS_VERIFIER_DefaultIterations;
}

int users_getVerifierIterations()
{
    return sIterations;
}

UsersVerifierResult users_checkVerifier(const UserProfile* profile, const char* typed)
{
    if (!profile || !typed || profile->iPasswordHash == 0)
        return USERS_VERIFIER_None;
    const std::vector<Entry> entries = readEntries(verifierPath());
    const Entry* entry = entryFor(entries, *profile);
    if (!entry)
        return USERS_VERIFIER_None;
    unsigned char digest[kDigestBytes];
    // A failed derivation counts as a mismatch, since None would leave the stored hash alone to
    // decide.
    if (!derive(typed, entry->salt, entry->iterations, digest))
        return USERS_VERIFIER_Mismatch;
    // CRYPTO_memcmp takes the same time wherever the first difference lies, so timing does not
    // tell how much of the digest agrees.
    return CRYPTO_memcmp(digest, entry->digest, kDigestBytes) == 0 ? USERS_VERIFIER_Match : USERS_VERIFIER_Mismatch;
}

int users_keepVerifier(const UserProfile* profile, const char* typed)
{
    if (!profile || !typed || !profile->cLoginA[0] || profile->iPasswordHash == 0)
        return QX_ERROR;
    Entry made;
    if (!makeEntry(made, *profile, typed))
        return QX_ERROR;
    const std::wstring path = verifierPath();
    std::vector<Entry> entries = readEntries(path);
    // Lines of this login go whatever hash they carry, so one made for an earlier password does
    // not stay beside the new one.
    std::erase_if(entries, [&made](const Entry& e) { return e.login == made.login; });
    entries.push_back(made);
    return writeEntries(path, entries) ? QX_SUCCESS : QX_ERROR;
}

void users_notePasswordTyped(const UserProfile* profile, const char* typed)
{
    if (!profile || !typed || !typed[0] || !profile->cLoginA[0])
        return;
    Entry made;
    if (!makeEntry(made, *profile, typed))
        return;
    std::erase_if(sTyped, [&made](const Entry& e) { return e.login == made.login; });
    sTyped.push_back(made);
}

void users_forgetTypedPasswords()
{
    sTyped.clear();
    sTyped.shrink_to_fit();
}

int users_writeVerifiers(QXLIB_LINKEDLISTNODE* list)
{
    const std::wstring path = verifierPath();
    const std::vector<Entry> kept = readEntries(path);
    std::vector<Entry> entries;
    const int count = qxList_getSize(list);
    for (int i = 1; i <= count; ++i)
    {
        const auto* profile = static_cast<const UserProfile*>(qxList_getMemberByIndex(list, i));
        if (!profile || profile->iPasswordHash == 0)
            continue;
        const Entry* entry = entryFor(sTyped, *profile);
        if (!entry)
            entry = entryFor(kept, *profile);
        /* one verifier a login: the first equal login is the one a login checks */
        if (entry && !entryFor(entries, *profile))
            entries.push_back(*entry);
    }
    // Cleared only now, because entry may point into sTyped while the loop runs; entries holds
    // copies. The typed ones are gone even if the write below fails.
    users_forgetTypedPasswords();
    /* nothing to keep and nothing kept: no file */
    if (entries.empty() && _waccess(path.c_str(), 0) != 0)
        return QX_SUCCESS;
    return writeEntries(path, entries) ? QX_SUCCESS : QX_ERROR;
}
