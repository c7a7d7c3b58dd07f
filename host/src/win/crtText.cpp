/* The C runtime's text, time and locale functions as Windows names them, over glibc. */
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <strings.h>
#include "winCrt.h"

// Windows text, time and locale calls are passed on to their glibc counterparts with the arguments
// and results adapted. _wsetlocale works in two modes: it normally changes the locale of the whole
// process, but after _configthreadlocale has turned per-thread mode on it changes a locale owned
// by the calling thread. That locale lives in tl, and a non-null handle there is what marks the
// mode as on.
struct qmCrtLocale
{
    locale_t handle;
};

namespace crtText {

// 0 marks an unknown category; callers answer null for it or skip it.
int categoryMask(int category)
{
    switch (category)
    {
    case LC_ALL: return LC_ALL_MASK;
    case LC_COLLATE: return LC_COLLATE_MASK;
    case LC_CTYPE: return LC_CTYPE_MASK;
    case LC_MONETARY: return LC_MONETARY_MASK;
    case LC_NUMERIC: return LC_NUMERIC_MASK;
    case LC_TIME: return LC_TIME_MASK;
    default: return 0;
    }
}

/* this thread's own locale while per-thread mode is on, with the names set through it */
struct ThreadLocale
{
    locale_t handle = static_cast<locale_t>(0);
    // The category number is the index, so LC_ALL + 1 slots are needed. Numbers that are no
    // category keep an empty name.
    std::string names[LC_ALL + 1];
    // _wsetlocale returns a pointer into this string, so its answer lasts until the thread's next
    // call.
    std::wstring answer;
};
thread_local ThreadLocale tl;

std::wstring widen(const char* text)
{
    std::wstring out;
    // The step through unsigned char keeps a byte such as 0xE9 at 0xE9; a signed char would widen
    // to a negative value.
    for (const char* p = text; *p; ++p)
        out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    return out;
}

} // namespace crtText

int _wcsicmp(const wchar_t* a, const wchar_t* b) { return wcscasecmp(a, b); }
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n) { return wcsncasecmp(a, b, n); }
int _stricmp(const char* a, const char* b) { return strcasecmp(a, b); }
int _strnicmp(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n); }

errno_t localtime_s(struct tm* result, const time_t* time)
{
    if (!result)
        return EINVAL;
    if (!time || !localtime_r(time, result))
    {
        // All bytes 0xff make each int field -1, so a failed result cannot pass for a date.
        std::memset(result, 0xff, sizeof *result);
        return EINVAL;
    }
    return 0;
}

_locale_t _create_locale(int category, const char* name)
{
    int mask = crtText::categoryMask(category);
    if (!mask || !name)
        return nullptr;
    // With no base locale, categories outside the mask are those of "C".
    locale_t handle = newlocale(mask, name, static_cast<locale_t>(0));
    if (!handle)
        return nullptr;
    return new qmCrtLocale{handle};
}

void _free_locale(_locale_t locale)
{
    if (!locale)
        return;
    freelocale(locale->handle);
    delete locale;
}

double _wcstod_l(const wchar_t* text, wchar_t** end, _locale_t locale)
{
    // A null locale means the one currently in force.
    return locale ? wcstod_l(text, end, locale->handle) : std::wcstod(text, end);
}

int _configthreadlocale(int mode)
{
    using crtText::tl;
    // The mode before the call is the answer, so passing 0 only asks.
    int before = tl.handle ? _ENABLE_PER_THREAD_LOCALE : _DISABLE_PER_THREAD_LOCALE;
    if (mode == _ENABLE_PER_THREAD_LOCALE && !tl.handle)
    {
        // The thread starts from a copy of the global locale, so turning the mode on changes no
        // behaviour by itself. If the copy fails, the mode stays off.
        locale_t copy = duplocale(LC_GLOBAL_LOCALE);
        if (!copy)
            return -1;
        tl.handle = copy;
        for (int c = 0; c <= LC_ALL; ++c)
        {
            const char* name = crtText::categoryMask(c) ? std::setlocale(c, nullptr) : nullptr;
            tl.names[c] = name ? name : "";
        }
        uselocale(tl.handle);
    }
    else if (mode == _DISABLE_PER_THREAD_LOCALE && tl.handle)
    {
        // The thread must leave its locale before the handle is freed, or it would go on using
        // freed memory.
        uselocale(LC_GLOBAL_LOCALE);
        freelocale(tl.handle);
        tl.handle = static_cast<locale_t>(0);
    }
    else if (mode != 0 && mode != _ENABLE_PER_THREAD_LOCALE && mode != _DISABLE_PER_THREAD_LOCALE)
        return -1;
    return before;
}

wchar_t* _wsetlocale(int category, const wchar_t* name)
{
    using crtText::tl;
    int mask = crtText::categoryMask(category);
    if (!mask)
        return nullptr;
    std::string narrow;
    if (name)
        for (const wchar_t* p = name; *p; ++p)
        {
            if (*p > 0x7f)
                return nullptr;   // locale names are ASCII
            narrow.push_back(static_cast<char>(*p));
        }
    if (!tl.handle)
    {
        const char* result = std::setlocale(category, name ? narrow.c_str() : nullptr);
        if (!result)
            return nullptr;
        /* the user's default keeps the host's UTF-8 text whatever the environment names */
        if (name && narrow.empty() && (mask & LC_CTYPE_MASK) && std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0 &&
            !std::setlocale(LC_CTYPE, "C.UTF-8"))
            std::setlocale(LC_CTYPE, "C.utf8");
        // The name is read again because LC_CTYPE may just have changed, and a later setlocale
        // call can invalidate the earlier pointer.
        result = std::setlocale(category, nullptr);
        tl.answer = crtText::widen(result);
        return tl.answer.data();
    }
    if (name)
    {
        // On success newlocale takes over the old handle, which must not be used or freed again;
        // only the returned one counts.
        locale_t changed = newlocale(mask, narrow.c_str(), tl.handle);
        if (!changed)
            return nullptr;   // the thread's locale is left as it was
        tl.handle = changed;
        uselocale(tl.handle);
        // LC_ALL sets all categories at once, so each slot gets the same name.
        if (category == LC_ALL)
            for (auto& n : tl.names)
                n = narrow;
        else
            tl.names[category] = narrow;
    }
    tl.answer = crtText::widen(tl.names[category].c_str());
    return tl.answer.data();
}
