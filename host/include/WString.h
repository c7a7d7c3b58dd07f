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
    /* 8-bit text in the host's code page; null gives the empty string. */
    WString& AssignA(const char* text);
    /* UTF-8 text; null gives the empty string. */
    WString& AssignUtf8(const char* text);
};

/* The host's 8-bit string class: text in the host's code page. */
class AString : public std::string
{
public:
    using std::string::string;
    AString() = default;
    AString(const std::string& s) : std::string(s) {}
    explicit AString(const wchar_t* text) { Assign(text); }
    AString& Assign(const wchar_t* text);           /* null gives the empty string */
    const char* GetCP() const { return c_str(); }
    bool IsEmpty() const { return empty(); }
};

/* The host's UTF-8 string class. */
class Utf8String : public std::string
{
public:
    using std::string::string;
    Utf8String() = default;
    Utf8String(const std::string& s) : std::string(s) {}
    explicit Utf8String(const wchar_t* text) { Assign(text); }
    Utf8String& Assign(const wchar_t* text);        /* null gives the empty string */
    const char* GetUtf8CP() const { return c_str(); }
    bool IsEmpty() const { return empty(); }
};
