#include "hostUtil.h"
#include "WString.h"

WString& WString::AssignA(const char* text)
{
    assign(hostUtil::fromUtf8(text));
    return *this;
}

/* The 8-bit code page is UTF-8 too; text that is not UTF-8 still reads byte by byte. */
WString& WString::AssignUtf8(const char* text)
{
    assign(hostUtil::fromUtf8(text));
    return *this;
}

AString& AString::Assign(const wchar_t* text)
{
    assign(hostUtil::toUtf8(text));
    return *this;
}

Utf8String& Utf8String::Assign(const wchar_t* text)
{
    assign(hostUtil::toUtf8(text));
    return *this;
}
