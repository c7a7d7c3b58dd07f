/*
 * Replaces each ctime-style time stamp with "T", so texts written at different times compare
 * equal.
 */
#include <regex>
#include <string>

namespace qmlog {

std::string untimed(const std::string& text)
{
    static const std::regex time("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
    return std::regex_replace(text, time, "T");
}

} // namespace qmlog
