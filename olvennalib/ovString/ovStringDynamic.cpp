/*
 * Grows and frees heap strings through the address of the caller's pointer. Formatted text is
 * first built in a separate string and then takes the same append path as plain text. An append
 * reallocates to the exact new length, so other copies of the old pointer must not be used
 * afterwards.
 */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include "ovStringDynamic.h"
#include "ovStatus.h"

namespace {
template <class C> int add(C** handle, const C* text)
{
    if (!handle || !text)
        return OV_ERROR;
    size_t have = *handle ? std::char_traits<C>::length(*handle) : 0;
    size_t more = std::char_traits<C>::length(text);
    // text may lie inside the string itself, which the realloc can move: keep its offset
    const bool   inside = *handle && std::greater_equal<const C*>()(text, *handle) &&
                        std::less_equal<const C*>()(text, *handle + have);
    const size_t offset = inside ? size_t(text - *handle) : 0;
    C* grown = static_cast<C*>(std::realloc(*handle, (have + more + 1) * sizeof(C)));
    if (!grown)
        return OV_ERROR;   /* the caller's text stays as it was */
    // A text inside the string ends at the terminator where the copy begins, so the areas overlap:
    // adding offset 1 of "abc" moves indexes 1-3 to 3-5 and gives "abcbc".
    std::memmove(grown + have, inside ? grown + offset : text, (more + 1) * sizeof(C));
    *handle = grown;
    return 0;
}

template <class C> int release(C** handle)
{
    if (!handle || !*handle)
        return OV_ERROR;
    // With the pointer cleared, a second call returns OV_ERROR instead of freeing twice.
    std::free(*handle);
    *handle = nullptr;
    return 0;
}

} // namespace

int ovStringDynamic_addA(char** handle, const char* text) { return add(handle, text); }
int ovStringDynamic_addW(wchar_t** handle, const wchar_t* text) { return add(handle, text); }
int ovStringDynamic_freeA(char** handle) { return release(handle); }
int ovStringDynamic_freeW(wchar_t** handle) { return release(handle); }

int ovStringDynamic_addV(char** handle, const char* format, ...)
{
    if (!handle || !format)
        return OV_ERROR;
    /* the whole formatted text is added, however long: measured first, then formatted */
    va_list args, copy;
    va_start(args, format);
    // Measuring uses up a va_list, so the formatting pass needs its own.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    // A format that yields no text also ends here, with the handle untouched.
    if (n <= 0)
        return OV_ERROR;
    return ovStringDynamic_addA(handle, text.c_str());
}
