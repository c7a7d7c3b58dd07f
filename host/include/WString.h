/* The host's string classes. */
#pragma once
#include <string>
#include <wchar.h>

/* The host's wide string class (reference-free value type). */
class WString : public std::wstring
{
public:
    using std::wstring::wstring;
    WString() = default;
    WString(const std::wstring& s) : std::wstring(s) {}
    WString(std::wstring&& s) : std::wstring(std::move(s)) {}
    const wchar_t* GetWCharCP() const { return c_str(); }
    bool IsEmpty() const { return empty(); }
    void Clear() { clear(); }
};

