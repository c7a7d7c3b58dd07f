// A file-system path from wide text, encoded as UTF-8 without the process's locale (the C++
// library's global locale cannot convert letters outside ASCII).
#pragma once
#include <filesystem>
#include <string>

namespace qmtest {

inline std::string utf8(const std::wstring& wide)
{
    std::string out;
    for (wchar_t w : wide)
    {
        const auto c = static_cast<char32_t>(w);
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        else
            out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                    char(0x80 | (c & 0x3F))};
    }
    return out;
}

inline std::filesystem::path utf8Path(const std::wstring& wide)
{
    return std::filesystem::path(utf8(wide));
}

} // namespace qmtest
