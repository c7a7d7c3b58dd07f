/* Windows code-page conversion over iconv. */
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <iconv.h>
#include <map>
#include <string>
#include <vector>
#include "winLocale.h"

namespace {

// Conversion runs through iconv with wchar_t as the target: a code page number becomes an iconv
// name, the name a cached descriptor, and MultiByteToWideChar collects the result in a vector
// before it touches the caller's buffer. A cached descriptor carries its shift state from one call
// to the next, so each conversion resets it first. IsValidCodePage uses the same cache, so asking
// about a page also opens it.
std::string iconvName(UINT codePage)
{
    switch (codePage)
    {
    case CP_UTF8: return "UTF-8";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 28603: return "ISO-8859-13";
    case 28605: return "ISO-8859-15";
    default: break;
    }
    // The last digit is the ISO 8859 part: 28592 - 28590 gives ISO-8859-2.
    if (codePage >= 28591 && codePage <= 28599)
        return "ISO-8859-" + std::to_string(codePage - 28590);
    return "CP" + std::to_string(codePage);
}

/* One converter a code page, opened on first use and kept until the process ends; none
   when iconv lacks it. */
struct Converters
{
    std::map<UINT, iconv_t> open;
    ~Converters()
    {
        for (auto& [codePage, cd] : open)
            if (cd != (iconv_t)-1)
                iconv_close(cd);
    }
};

iconv_t converter(UINT codePage)
{
    static Converters converters;
    auto found = converters.open.find(codePage);
    // A failed open is stored too, as (iconv_t)-1, so iconv is asked once for a page it lacks.
    if (found == converters.open.end())
        found = converters.open.emplace(codePage, iconv_open("WCHAR_T", iconvName(codePage).c_str())).first;
    return found->second;
}

} // namespace

int IsValidCodePage(UINT codePage)
{
    return codePage != 0 && converter(codePage) != (iconv_t)-1;
}

int MultiByteToWideChar(UINT codePage, unsigned long flags, const char* text, int bytes, wchar_t* wide, int chars)
{
    if (flags != 0 || !text || bytes < -1 || chars < 0 || (chars > 0 && !wide))
        return 0;
    iconv_t cd = codePage ? converter(codePage) : (iconv_t)-1;
    if (cd == (iconv_t)-1)
        return 0;
    // With -1 the terminator is converted and counted as well: "abc" gives length 4.
    const size_t length = bytes == -1 ? std::strlen(text) + 1 : size_t(bytes);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<wchar_t> out;
    char* in = const_cast<char*>(text);
    size_t left = length;
    wchar_t buffer[256];
    while (left > 0)
    {
        char* to = reinterpret_cast<char*>(buffer);
        size_t room = sizeof buffer;
        const size_t done = iconv(cd, &in, &left, &to, &room);
        out.insert(out.end(), buffer, reinterpret_cast<wchar_t*>(to));
        if (done != size_t(-1))
            continue;
        // The 256-character buffer is full; in and left have moved on, so the next round continues
        // from there.
        if (errno == E2BIG)
            continue;
        // an undefined or cut-off sequence: one replacement character, go on after its byte
        out.push_back(L'\uFFFD');
        ++in;
        --left;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    if (chars == 0)
        return int(out.size());
    // A buffer that is too small is left untouched.
    if (out.size() > size_t(chars))
        return 0;
    std::wmemcpy(wide, out.data(), out.size());
    return int(out.size());
}
