/* The registry: one store per hive, kept in memory and written whole (atomically) to
   $XDG_CONFIG_HOME/qmhost/<hive>.reg on every change. Key and value names ignore case. */
#include <cstring>
#include <cwctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "core/hostUtil.h"
#include "host/testingWin.h"
#include "winInternal.h"
#include "winRegistry.h"

namespace {

// For string types the data leaves the terminator out: RegSetValueExW cuts it off and
// RegQueryValueExW adds it back, so the two must change together.
struct Value
{
    std::wstring               name;   /* as written */
    DWORD                      type = REG_NONE;
    std::vector<unsigned char> data;
};

struct Key
{
    // Stays empty for the root. In RegCreateKeyExW an empty path on any other entry marks it as
    // just inserted.
    std::wstring                  path;     /* as first written */
    std::map<std::wstring, Value> values;   /* by lower-case name */
};

struct Hive
{
    const char*                 file;
    bool                        loaded = false;
    // A flat map with no parent links: a nested key is just an entry whose path contains
    // backslashes.
    std::map<std::wstring, Key> keys;       /* by lower-case path; "" is the root */
};

// Holds a path, not a Key pointer, so a handle outlives a reload of its hive; openKey looks the
// key up again on each use.
struct Handle
{
    int          hive;
    std::wstring path;   /* lower case */
};

// The order must match the numbers hiveIndex returns; resolve also relies on hklm being 2.
Hive gHives[] = {{"hkcr", false, {}}, {"hkcu", false, {}}, {"hklm", false, {}}, {"hku", false, {}}, {"hkcc", false, {}}};

// A result of -1 means the key is not a predefined root, so callers take it for null or a pointer
// to a Handle.
int hiveIndex(HKEY key)
{
    switch (reinterpret_cast<uintptr_t>(key))
    {
    case 0x80000000: return 0;
    case 0x80000001: return 1;
    case 0x80000002: return 2;
    case 0x80000003: return 3;
    case 0x80000005: return 4;
    default: return -1;
    }
}

// Works one character at a time and so keeps the length; resolve needs this to use a position
// found in the lowered copy on the original.
std::wstring lower(std::wstring s)
{
    for (auto& c : s)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

/* Separators made single backslashes, none at either end. */
std::wstring cleanPath(const wchar_t* sub)
{
    // For example, "/Software//Foo/" becomes "Software\Foo". A null or empty sub gives an empty
    // path, which stands for the key itself.
    std::wstring out;
    for (const wchar_t* p = sub ? sub : L""; *p; ++p)
    {
        wchar_t c = *p == L'/' ? L'\\' : *p;
        if (c == L'\\' && (out.empty() || out.back() == L'\\'))
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == L'\\')
        out.pop_back();
    return out;
}

// Hex keeps spaces and line breaks out of the fields, which load splits at whitespace. Empty input
// becomes "-" because an empty field would vanish in that split and shift the ones after it; the
// root's path and an unnamed value both need this.
std::string hex(const std::string& bytes)
{
    static const char d[] = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps the table index in range for bytes above 127: 0xC3 gives d[12] and
    // d[3], "c3".
    for (unsigned char c : bytes)
        out += {d[c >> 4], d[c & 15]};
    return out.empty() ? "-" : out;
}

// Expects text written by hex: std::stoi throws on a pair that does not start with a hex digit.
std::string unhex(const std::string& text)
{
    std::string out;
    if (text == "-")
        return out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

/* Strings are kept in the file as UTF-8, other data as bytes. */
bool isText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

std::string fileOf(const Hive& h) { return hostWin::configFolder() + "/" + h.file + ".reg"; }

/* One line a key ("K path") followed by its values ("V type name data"), all fields hex. */
Hive& load(int index)
{
    Hive& h = gHives[index];
    if (h.loaded)
        return h;
    // Set before reading, so a hive with no file yet counts as loaded and simply holds the root.
    h.loaded = true;
    h.keys.clear();
    // The root entry must exist even without a file, or opening a predefined key with no subkey
    // would fail.
    h.keys[L""];
    std::ifstream in(fileOf(h));
    std::string line;
    Key* key = nullptr;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string kind, a, b, c;
        fields >> kind >> a;
        if (kind == "K")
        {
            std::wstring path = hostUtil::fromUtf8(unhex(a));
            // The pointer stays valid while more keys are added, since std::map does not move its
            // elements. The V lines that follow attach to this key.
            key = &h.keys[lower(path)];
            key->path = path;
        }
        else if (kind == "V" && key && (fields >> b >> c))
        {
            Value v;
            // Unlike the other fields, the type is plain decimal, as std::to_string writes it in
            // save.
            v.type = static_cast<DWORD>(std::stoul(a));
            v.name = hostUtil::fromUtf8(unhex(b));
            std::string bytes = unhex(c);
            if (isText(v.type))
            {
                // Widened to the host's wchar_t here and narrowed again in save, so the file does
                // not depend on the size of wchar_t.
                std::wstring text = hostUtil::fromUtf8(bytes);
                v.data.resize(text.size() * sizeof(wchar_t));
                std::memcpy(v.data.data(), text.data(), v.data.size());
            }
            else
                v.data.assign(bytes.begin(), bytes.end());
            key->values[lower(v.name)] = std::move(v);
        }
    }
    return h;
}

// Writes the hive as it stands in memory, so callers change the map first. Any failure to write is
// reported as ERROR_ACCESS_DENIED.
LONG save(const Hive& h)
{
    std::string out;
    for (const auto& [lowerPath, key] : h.keys)
    {
        out += "K " + hex(hostUtil::toUtf8(key.path)) + "\n";
        for (const auto& [lowerName, v] : key.values)
        {
            std::string bytes;
            if (isText(v.type))
                bytes = hostUtil::toUtf8(std::wstring(reinterpret_cast<const wchar_t*>(v.data.data()), v.data.size() / sizeof(wchar_t)));
            else
                bytes.assign(v.data.begin(), v.data.end());
            out += "V " + std::to_string(v.type) + " " + hex(hostUtil::toUtf8(v.name)) + " " + hex(bytes) + "\n";
        }
    }
    return hostWin::writeFileAtomically(fileOf(h), out) == 0 ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

/* A predefined root or an open key: its hive and lower-case path. */
bool decode(HKEY key, int* hive, std::wstring* path)
{
    int index = hiveIndex(key);
    path->clear();
    if (index < 0)
    {
        if (!key)
            return false;
        // Anything that is neither null nor a predefined root is read as a Handle from newHandle,
        // so it must still be open.
        const Handle* open = reinterpret_cast<const Handle*>(key);
        index = open->hive;
        *path = open->path;
    }
    *hive = index;
    return true;
}

/* The key's hive and path below it, with the view applied: the 32-bit view of
   HKLM\SOFTWARE is SOFTWARE\WOW6432Node. */
bool resolve(HKEY key, const wchar_t* sub, REGSAM access, int* hive, std::wstring* path)
{
    int index;
    std::wstring base;
    if (!decode(key, &index, &base))
        return false;
    std::wstring rest = cleanPath(sub);
    // The base from an open handle is already lower case, while the rest keeps the caller's
    // spelling, which RegCreateKeyExW stores for new keys.
    std::wstring full = base.empty() ? rest : rest.empty() ? base : base + L"\\" + rest;
    if (index == 2 && (access & KEY_WOW64_32KEY))
    {
        // "Software\Foo" becomes "Software\WOW6432Node\Foo": 8 is the length of "software". The
        // backslash in the prefix test keeps a key such as "SoftwareX" out. A path already below
        // WOW6432Node is left alone, so a subkey opened through a redirected handle is not
        // redirected twice.
        std::wstring l = lower(full);
        if (l == L"software" || l.rfind(L"software\\", 0) == 0)
            if (l.rfind(L"software\\wow6432node", 0) != 0)
                full.insert(8, L"\\WOW6432Node");
    }
    *hive = index;
    *path = full;
    return true;
}

// The caller owns the result and frees it with RegCloseKey. Opening a predefined root without a
// subkey also allocates one.
HKEY newHandle(int hive, const std::wstring& path)
{
    return reinterpret_cast<HKEY>(new Handle{hive, lower(path)});
}

// Loads the hive if needed and returns a pointer into its map, or null when the key no longer
// exists. Callers that go on to save ask for the hive index as well.
Key* openKey(HKEY key, int* hive)
{
    int index;
    std::wstring path;
    if (!decode(key, &index, &path))
        return nullptr;
    Hive& store = load(index);
    auto it = store.keys.find(path);
    if (it == store.keys.end())
        return nullptr;
    if (hive)
        *hive = index;
    return &it->second;
}

} // namespace

// The access mask only selects the 32-bit view here; no rights are checked. On failure the result
// is left untouched.
LONG RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD /*options*/, REGSAM access, HKEY* result)
{
    int hive;
    std::wstring path;
    if (!result || !resolve(key, subKey, access, &hive, &path))
        return ERROR_INVALID_HANDLE;
    Hive& h = load(hive);
    if (!h.keys.count(lower(path)))
        return ERROR_FILE_NOT_FOUND;
    *result = newHandle(hive, path);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD, wchar_t*, DWORD, REGSAM access, void*, HKEY* result,
                     DWORD* disposition)
{
    int hive;
    std::wstring path;
    if (!result || !resolve(key, subKey, access, &hive, &path))
        return ERROR_INVALID_HANDLE;
    Hive& h = load(hive);
    bool created = false;
    /* every missing key on the way is made */
    for (size_t at = 0; at <= path.size(); ++at)
        if (at == path.size() || path[at] == L'\\')
        {
            // For "A\B" the loop stops at 1 and at 3, giving "A" and then "A\B"; it runs to
            // path.size() inclusive so that the last part is made too. An empty path yields just
            // the root, which is never counted as created.
            std::wstring part = path.substr(0, at);
            Key& k = h.keys[lower(part)];
            if (k.path.empty() && !part.empty())
            {
                k.path = part;
                created = true;
            }
        }
    // Opening keys that all exist leaves the file unwritten.
    if (created)
    {
        LONG st = save(h);
        if (st != ERROR_SUCCESS)
            return st;
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = newHandle(hive, path);
    return ERROR_SUCCESS;
}

// With null data this only reports type and size, so a caller can ask for the size first. With a
// 4-byte wchar_t, the string "ab" needs 8 + 4 = 12 bytes; a smaller buffer gets ERROR_MORE_DATA
// and 12 in size. A null name means the value with the empty name.
LONG RegQueryValueExW(HKEY key, const wchar_t* name, DWORD*, DWORD* type, unsigned char* data, DWORD* size)
{
    Key* k = openKey(key, nullptr);
    if (!k)
        return ERROR_INVALID_HANDLE;
    auto it = k->values.find(lower(name ? name : L""));
    if (it == k->values.end())
        return ERROR_FILE_NOT_FOUND;
    const Value& v = it->second;
    /* strings come with their terminator, as Windows stores them */
    DWORD needed = static_cast<DWORD>(v.data.size() + (isText(v.type) ? sizeof(wchar_t) : 0));
    // Set before the buffer check, so the type is known even when ERROR_MORE_DATA is returned.
    if (type)
        *type = v.type;
    if (data)
    {
        if (!size || *size < needed)
        {
            if (size)
                *size = needed;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, v.data.data(), v.data.size());
        // Writes the terminator for strings; for other types the length is zero.
        std::memset(data + v.data.size(), 0, needed - v.data.size());
    }
    if (size)
        *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, const wchar_t* name, DWORD, DWORD type, const unsigned char* data, DWORD size)
{
    int hive = 0;
    Key* k = openKey(key, &hive);
    if (!k)
        return ERROR_INVALID_HANDLE;
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    Value v;
    v.name = name ? name : L"";
    v.type = type;
    v.data.assign(data, data + size);
    if (isText(type))
    {
        /* kept up to the terminator */
        std::wstring text(size / sizeof(wchar_t), L'\0');
        std::memcpy(text.data(), data, text.size() * sizeof(wchar_t));
        // Cuts at the first null character. Input without a terminator works too, because c_str()
        // supplies one. With a 4-byte wchar_t, "ab" passed with its terminator is 12 bytes, and 8
        // are kept.
        text.resize(std::wcslen(text.c_str()));
        v.data.resize(text.size() * sizeof(wchar_t));
        std::memcpy(v.data.data(), text.data(), v.data.size());
    }
    // Replaces the whole entry, so the name takes the spelling of the latest call.
    k->values[lower(v.name)] = std::move(v);
    // No load is needed, as openKey has already loaded this hive.
    return save(gHives[hive]);
}

LONG RegDeleteValueW(HKEY key, const wchar_t* name)
{
    int hive = 0;
    Key* k = openKey(key, &hive);
    if (!k)
        return ERROR_INVALID_HANDLE;
    // A missing value returns before save, so the file is not rewritten.
    if (!k->values.erase(lower(name ? name : L"")))
        return ERROR_FILE_NOT_FOUND;
    return save(gHives[hive]);
}

LONG RegCloseKey(HKEY key)
{
    // Predefined roots own no memory, so closing one does nothing.
    if (hiveIndex(key) >= 0)
        return ERROR_SUCCESS;
    if (!key)
        return ERROR_INVALID_HANDLE;
    delete reinterpret_cast<Handle*>(key);
    return ERROR_SUCCESS;
}

namespace hostTesting {

// Forgets the memory copy and leaves the files alone; the next use of a hive reads its file again.
// Key pointers from openKey do not survive this, but open handles do.
void reloadWindowsStores()
{
    for (Hive& h : gHives)
    {
        h.loaded = false;
        h.keys.clear();
    }
}

bool setRegistryValue(HKEY hive, const std::wstring& key, const std::wstring& name, DWORD type,
                      const void* data, size_t size)
{
    HKEY k = nullptr;
    // Without KEY_WOW64_32KEY, resolve does not redirect, so the value lands under exactly the key
    // given. If creation fails, k stays null and nothing is set or closed.
    bool ok = RegCreateKeyExW(hive, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &k, nullptr) == ERROR_SUCCESS &&
              RegSetValueExW(k, name.c_str(), 0, type, static_cast<const unsigned char*>(data), static_cast<DWORD>(size)) == ERROR_SUCCESS;
    if (k)
        RegCloseKey(k);
    return ok;
}

bool setRegistryString(HKEY hive, const std::wstring& key, const std::wstring& name, const std::wstring& value)
{
    // The size counts the terminator, as Windows callers do: "ab" is passed as 3 characters.
    return setRegistryValue(hive, key, name, REG_SZ, value.c_str(), (value.size() + 1) * sizeof(wchar_t));
}

bool setRegistryDword(HKEY hive, const std::wstring& key, const std::wstring& name, DWORD value)
{
    return setRegistryValue(hive, key, name, REG_DWORD, &value, sizeof value);
}

} // namespace hostTesting
