// A numeric locale with a decimal comma, made for a test with the system's localedef.
#pragma once
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qmtest {

// Writes the locale "xx_COMMA.UTF-8" into the folder; true when the machine could make it
// (LOCPATH must name the folder while a locale of that name is set).
inline bool makeCommaLocale(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path source = folder / "comma.src";
    FILE*                       f = std::fopen(source.c_str(), "w");
    if (!f)
        return false;
    std::fputs("LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n", f);
    std::fclose(f);
    const std::string command = "localedef -c -i '" + source.string() + "' -f UTF-8 '" +
                                (folder / "xx_COMMA.UTF-8").string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());
    return std::filesystem::exists(folder / "xx_COMMA.UTF-8");
}

} // namespace qmtest
