/* Streams over descriptors of the Windows C runtime's low-level opens. */
#include <cstdio>
#include <string>
#include "core/fault.h"
#include "winCrt.h"

// Puts a stdio stream over an already open descriptor, keeping only r, w, a and + from the part of
// the mode before a comma: "rb, ccs=UTF-8" opens as "r".
FILE* _wfdopen(int fd, const wchar_t* mode)
{
    if (fd < 0 || !mode)
        return nullptr;
    std::string m;
    for (const wchar_t* c = mode; *c && *c != L','; ++c)
        if (*c == L'r' || *c == L'w' || *c == L'a' || *c == L'+')
            m += char(*c);
    if (m.empty())
        return nullptr;
    FILE* stream = ::fdopen(fd, m.c_str());
    // Reading streams have no writes to fail.
    if (m != "r" && hostFault::gArmed)
        stream = hostFault::wrapWriting(stream, "descriptor " + std::to_string(fd), m.c_str());
    return stream;
}
