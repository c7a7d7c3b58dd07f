/* The user's locale, read from the environment as a Linux session sets it. */
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <string>
#include "host/testingWin.h"
#include "winLocale.h"

namespace {

std::optional<std::wstring>& forcedSeparator()
{
    static std::optional<std::wstring> separator;
    return separator;
}

/* The radix character of a named locale, "." when the locale is unknown here. */
std::wstring radixOf(const std::string& name)
{
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, name.c_str(), (locale_t)0);
    if (!loc)
        return L".";
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    std::wstring out;
    if (radix && *radix)
    {
        locale_t old = uselocale(loc);
        std::mbstate_t state{};
        wchar_t wide[8];
        const char* src = radix;
        size_t n = std::mbsrtowcs(wide, &src, 7, &state);
        if (n != static_cast<size_t>(-1))
            out.assign(wide, n);
        uselocale(old);
    }
    freelocale(loc);
    return out.empty() ? L"." : out;
}

/* Locale names seldom change within a session; the last one is kept with its answer. */
std::wstring userDecimalSeparator()
{
    if (forcedSeparator())
        return *forcedSeparator();
    const char* name = std::getenv("LC_NUMERIC");
    if (!name || !*name)
        name = std::getenv("LANG");
    if (!name || !*name)
        return L".";
    static std::string lastName;
    static std::wstring lastRadix;
    if (lastRadix.empty() || lastName != name)
    {
        lastName = name;
        lastRadix = radixOf(lastName);
    }
    return lastRadix;
}

} // namespace

int GetLocaleInfoW(LCID locale, LCTYPE type, wchar_t* data, int size)
{
    (void)locale;   /* every locale id reads as the user's */
    if (type != LOCALE_SDECIMAL)
        return 0;
    std::wstring value = userDecimalSeparator();
    if (value.size() > 3)
        value.resize(3);
    int needed = static_cast<int>(value.size()) + 1;
    if (size == 0)
        return needed;
    if (!data || size < needed)
        return 0;
    std::wmemcpy(data, value.c_str(), value.size() + 1);
    return needed;
}

namespace hostTesting {
void setDecimalSeparator(std::optional<std::wstring> separator)
{
    forcedSeparator() = std::move(separator);
}
}
