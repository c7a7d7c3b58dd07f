/* Difference texts of the symbology matchers: one item appended to a caller's growing wide
   list. For the matchers' own sources only. */
#pragma once
#include <cwchar>
#include "qxStringDynamic.h"
#include "qxTypes.h"

/* Difference texts start with a capital, so only the separator rule of the list remains.
   A null list is not written. */
static inline void appendDifference(wchar_t** list, const wchar_t* item)
{
    if (!list)
        return;
#if QX_WIDE_TEXT
    qxStringDynamic_listAppendV(list, TEXT("%s"), item);
#else
    size_t n = *list ? std::wcslen(*list) : 0;
    if (n && (*list)[n - 1] != L'\n')
        qxStringDynamic_addW(list, L", ");
    qxStringDynamic_addW(list, item);
#endif
}
