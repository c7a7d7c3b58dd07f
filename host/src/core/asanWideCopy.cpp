/* Checked wide copies for the sanitizer build. AddressSanitizer intercepts memcpy and
   strcpy but not their wide forms, so an overflow through wmemcpy, wmemmove, wmemset,
   wcscpy or wcsncpy went unseen. These definitions take the C library's place for every
   program and add-in that loads the host, check the ranges read and written, and report
   a bad one as the sanitizer reports any other access. Other builds compile nothing. */
#if defined(__SANITIZE_ADDRESS__)
#undef _FORTIFY_SOURCE
#include <cstddef>
#include <cstring>
#include <sanitizer/asan_interface.h>
#include <wchar.h>

namespace {

/* reports the first poisoned byte of [p, p + bytes) as a read or write by the caller */
__attribute__((always_inline)) inline void check(const void* p, size_t bytes, bool write, void* pc, void* bp)
{
    if (!bytes)
        return;
    if (void* bad = __asan_region_is_poisoned(const_cast<void*>(p), bytes))
        __asan_report_error(pc, bp, bp, bad, write, bytes);
}

} // namespace

#define CALLER __builtin_return_address(0), __builtin_frame_address(0)

extern "C" {

wchar_t* wmemcpy(wchar_t* __restrict dest, const wchar_t* __restrict src, size_t n) noexcept
{
    check(src, n * sizeof(wchar_t), false, CALLER);
    check(dest, n * sizeof(wchar_t), true, CALLER);
    return static_cast<wchar_t*>(std::memcpy(dest, src, n * sizeof(wchar_t)));
}

wchar_t* wmemmove(wchar_t* dest, const wchar_t* src, size_t n) noexcept
{
    check(src, n * sizeof(wchar_t), false, CALLER);
    check(dest, n * sizeof(wchar_t), true, CALLER);
    return static_cast<wchar_t*>(std::memmove(dest, src, n * sizeof(wchar_t)));
}

wchar_t* wmemset(wchar_t* dest, wchar_t c, size_t n) noexcept
{
    check(dest, n * sizeof(wchar_t), true, CALLER);
    for (size_t i = 0; i < n; ++i)
        dest[i] = c;
    return dest;
}

wchar_t* wcscpy(wchar_t* __restrict dest, const wchar_t* __restrict src) noexcept
{
    size_t n = wcslen(src) + 1;   /* the sanitizer checks the read of src */
    check(dest, n * sizeof(wchar_t), true, CALLER);
    return static_cast<wchar_t*>(std::memcpy(dest, src, n * sizeof(wchar_t)));
}

wchar_t* wcsncpy(wchar_t* __restrict dest, const wchar_t* __restrict src, size_t n) noexcept
{
    size_t len = 0;
    while (len < n && src[len])
        ++len;
    check(src, (len < n ? len + 1 : len) * sizeof(wchar_t), false, CALLER);
    check(dest, n * sizeof(wchar_t), true, CALLER);
    std::memcpy(dest, src, len * sizeof(wchar_t));
    for (size_t i = len; i < n; ++i)
        dest[i] = 0;
    return dest;
}

} // extern "C"

#endif
