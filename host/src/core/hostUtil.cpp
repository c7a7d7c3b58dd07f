/*
 * Converts text between wide characters, UTF-8 and Windows-1252, turns host paths into Linux
 * paths, and tells whether a file counts as in use. Wide text goes through one encoder that writes
 * into a caller's buffer; the string forms first count the bytes it will write, so the count and
 * the encoder must agree on the length of each character. Path translation looks drives up in a
 * table that lives as long as the process, so a drive has to be mapped before its paths are
 * resolved. The in-use checks compare canonical native paths with a set of held names and with
 * this process's open descriptors.
 */
#include "hostUtil.h"
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hostUtil {

size_t toUtf8(char* out, const wchar_t* text, size_t length)
{
    char* p = out;
    size_t i = 0;
    while (i < length)
    {
#if defined(__SSE2__)
        /* most texts are ASCII: eight characters a step while they are */
        static_assert(sizeof(wchar_t) == 4, "UTF-32 wide text");
        // Nothing is stored until all eight characters pass, so a mixed group is left whole to the
        // code below, which encodes one character and then tries eight again.
        while (i + 8 <= length)
        {
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 4));
            /* any bit above the low seven (a negative wchar_t too) ends the run */
            const __m128i high = _mm_and_si128(_mm_or_si128(lo, hi), _mm_set1_epi32(~0x7F));
            // A lane equals zero only when both its characters are below 0x80, and 0xFFFF means
            // all four lanes did. One U+00E9 among the eight keeps bit 7 set and ends the run.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(high, _mm_setzero_si128())) != 0xFFFF)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p),
                             _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128()));
            p += 8;
            i += 8;
        }
#endif
        // The fast loop may have used up the text exactly; without this test the next read would
        // pass its end.
        if (i == length)
            break;
        // Unsigned from here on: a negative wchar_t becomes a huge value, which the range test
        // below turns into U+FFFD.
        char32_t c = static_cast<char32_t>(text[i++]);
        if (c < 0x80)
        {
            *p++ = static_cast<char>(c);
            continue;
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        // The lead byte tells the length and each later byte carries six bits: U+00E9 becomes C3
        // A9, and U+20AC becomes E2 82 AC.
        if (c < 0x800)
        {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            *p++ = static_cast<char>(0xE0 | (c >> 12));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            *p++ = static_cast<char>(0xF0 | (c >> 18));
            *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return static_cast<size_t>(p - out);
}

/* Sized first, so the text is allocated once at its length. */
static std::string utf8Of(const wchar_t* text, size_t length)
{
    // One byte a character, then the extra ones: "a" and U+20AC start at 2, gain 2 and end at 4.
    // The encoder checks no bounds, so a count below what it writes would overrun the string.
    size_t bytes = length;
    for (size_t i = 0; i < length; ++i)
    {
        char32_t c = static_cast<char32_t>(text[i]);
        if (c >= 0x80)
            bytes += c < 0x800 ? 1 : c < 0x10000 || c > 0x10FFFF ? 2 : 3;   /* U+FFFD has 3 bytes */
    }
    std::string out(bytes, '\0');
    toUtf8(out.data(), text, length);
    return out;
}

std::string toUtf8(const std::wstring& text)
{
    return utf8Of(text.data(), text.size());
}

std::string toUtf8(const MSWChar* text)
{
    return text ? utf8Of(text, std::wcslen(text)) : std::string();
}

/* Windows-1252 characters 0x80 to 0x9F; the rest of the page is Latin-1. */
static const wchar_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

wchar_t fromCp1252(unsigned char b)
{
    return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : static_cast<wchar_t>(b);
}

unsigned char toCp1252(wchar_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    // The index gives the byte: U+2122 is entry 25, so 0x99. Entries that hold their own code,
    // such as 0x81, come back as the same byte.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    return '?';
}

/* UTF-8; a byte that does not start a valid sequence is read as Windows-1252, so 8-bit
   text written by Windows programs still reads. */
std::wstring fromUtf8(const std::string& text)
{
    std::wstring out;
    // Each step uses at least one byte and adds one character, so the result never outgrows this.
    out.reserve(text.size());
    size_t i = 0, n = text.size();
    while (i < n)
    {
        unsigned char b = static_cast<unsigned char>(text[i]);
        char32_t c;
        size_t extra;
        if (b < 0x80) { c = b; extra = 0; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
        else { out += fromCp1252(b); ++i; continue; }
        bool bad = false;
        for (size_t k = 1; k <= extra; ++k)
        {
            // A sequence cut off by the end of the text is as bad as one with a wrong following
            // byte.
            if (i + k >= n || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) { bad = true; break; }
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (!bad && ((extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
                     (c >= 0xD800 && c <= 0xDFFF)))
            bad = true;   /* overlong forms and surrogates are not UTF-8 */
        // Only the first byte is used up, so those after it get their own chance: E9 20 reads as
        // U+00E9 and a space, not as one broken character.
        if (bad) { out += fromCp1252(b); ++i; continue; }
        out += static_cast<wchar_t>(c);
        i += extra + 1;
    }
    return out;
}

std::wstring fromUtf8(const char* text)
{
    return text ? fromUtf8(std::string(text)) : std::wstring();
}

size_t deviceLength(const std::wstring& path)
{
    if (path.size() >= 2 && path[1] == L':' && std::iswalpha(path[0]))
        return 2;
    return 0;
}

std::wstring normalizeSeparators(std::wstring path)
{
    for (auto& c : path)
        if (c == L'\\')
            c = L'/';
    return path;
}

namespace {
std::map<wchar_t, std::string>& driveTable()
{
    static std::map<wchar_t, std::string> drives;
    return drives;
}

std::string temporaryFolder()
{
    const char* t = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return t && *t ? t : "/tmp";
}
} // namespace

void mapDrive(wchar_t letter, const std::string& folder)
{
    // Upper case here and in nativePath, so that "d:" and "D:" find the same entry.
    wchar_t key = static_cast<wchar_t>(std::towupper(letter));
    if (folder.empty())
        driveTable().erase(key);
    else
        driveTable()[key] = folder;
}

std::string nativePath(const std::wstring& path)
{
    size_t dev = deviceLength(path);
    std::wstring rest = normalizeSeparators(path.substr(dev));
    if (dev)
    {
        // Tested before the drive table, so mapping C does not move C:\temp. The character after
        // the name decides: C:\temp\a goes to the temporary folder, C:\temperature does not.
        wchar_t letter = static_cast<wchar_t>(std::towupper(path[0]));
        /* the fixed Windows folder C:\temp is this machine's temporary folder */
        if (letter == L'C' && rest.size() >= 5 && wcsncasecmp(rest.c_str(), L"/temp", 5) == 0 &&
            (rest.size() == 5 || rest[5] == L'/'))
            return temporaryFolder() + toUtf8(rest.substr(5));
        auto it = driveTable().find(letter);
        if (it != driveTable().end())
        {
            // Exactly one slash joins the two parts: with D mapped to "/data/", both D:\a and D:a
            // give /data/a.
            std::string root = it->second;
            if (!root.empty() && root.back() == '/')
                root.pop_back();
            return root + (rest.empty() || rest[0] == L'/' ? "" : "/") + toUtf8(rest);
        }
    }
    // With no mapping the device is simply dropped: D:\a becomes /a, but D:a becomes the relative
    // path a.
    return toUtf8(rest);
}

bool hasWildcard(const std::wstring& text)
{
    return text.find_first_of(L"*?") != std::wstring::npos;
}

bool wildcardMatchNoCase(const MSWChar* p, const MSWChar* t)
{
    // The last '*' seen and the text position where its match currently ends. Only the last one is
    // needed, as an earlier '*' gains nothing by taking more.
    const MSWChar* star = nullptr;
    const MSWChar* retry = nullptr;
    while (*t)
    {
        if (*p == L'*')
        {
            star = p++;
            retry = t;
        }
        else if (*p == L'?' || (*p && std::towlower(*p) == std::towlower(*t)))
        {
            ++p;
            ++t;
        }
        else if (star)
        {
            // Let the '*' take one more character and try the rest again: "a*c" on "abcc" first
            // ends the '*' before the first c, finds text left over, and then matches with the
            // last c.
            p = star + 1;
            t = ++retry;
        }
        else
            return false;
    }
    while (*p == L'*')
        ++p;
    return *p == 0;
}

void copyOut(MSWChar* out, size_t max, const std::wstring& text)
{
    if (!out || max == 0)
        return;
    // A max of 0 has returned already, so max - 1 cannot wrap.
    size_t n = text.size() < max - 1 ? text.size() : max - 1;
    text.copy(out, n);
    out[n] = 0;
}

std::wstring trim(const std::wstring& text)
{
    size_t b = text.find_first_not_of(L" \t\r\n");
    if (b == std::wstring::npos)
        return std::wstring();
    size_t e = text.find_last_not_of(L" \t\r\n");
    return text.substr(b, e - b + 1);
}

} // namespace hostUtil

/* ---- files in use ---------------------------------------------------------------- */
#include <dirent.h>
#include <filesystem>
#include <set>
#include <unistd.h>
#include "host/testingWin.h"

namespace {
std::set<std::string>& heldFiles()
{
    static std::set<std::string> held;
    return held;
}

std::string canonicalOf(const std::string& native)
{
    // Resolves links in the part of the path that exists and keeps the rest, so a file not yet
    // created has a name too; on an error the path is compared as given.
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(native, ec);
    return ec ? native : p.string();
}
} // namespace

namespace hostUtil {
bool heldByAnotherProgram(const std::string& native)
{
    return !heldFiles().empty() && heldFiles().count(canonicalOf(native));
}

bool inUse(const std::string& native)
{
    if (heldByAnotherProgram(native))
        return true;
    // The kernel reports descriptors by resolved path, so the name asked about must be resolved
    // before the two are compared.
    std::string wanted = canonicalOf(native);
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return false;
    bool open = false;
    char target[4096];
    while (dirent* e = ::readdir(fds))
    {
        std::string link = std::string("/proc/self/fd/") + e->d_name;
        ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        // readlink writes no terminator, so the comparison takes its length. The "." and ".."
        // entries are not links, fail with -1 and are passed over.
        if (n > 0 && wanted.compare(0, std::string::npos, target, static_cast<size_t>(n)) == 0)
        {
            open = true;
            break;
        }
    }
    ::closedir(fds);
    return open;
}
} // namespace hostUtil

namespace hostTesting {
void setFileHeld(const std::wstring& path, bool held)
{
    std::string key = canonicalOf(hostUtil::nativePath(path));
    if (held)
        heldFiles().insert(key);
    else
        heldFiles().erase(key);
}
} // namespace hostTesting
