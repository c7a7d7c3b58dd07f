/* Streams over descriptors of the Windows C runtime's low-level opens. */
#include <cstdio>
#include <string>
#include "winCrt.h"

FILE* _wfdopen(int fd, const wchar_t* mode)
{
    if (fd < 0 || !mode)
        return nullptr;
    std::string m;
    for (const wchar_t* c = mode; *c && *c != L','; ++c)
        if (*c == L'r' || *c == L'w' || *c == L'a' || *c == L'+')
            m += char(*c);
    return m.empty() ? nullptr : ::fdopen(fd, m.c_str());
}
