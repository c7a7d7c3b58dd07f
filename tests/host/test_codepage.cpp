// Windows code-page conversion: single-byte and UTF-8 text to wide text, undefined bytes,
// the size query and unknown code pages.
#include <cwchar>
#include <string>
#include <gtest/gtest.h>
#include "winLocale.h"

namespace {

std::wstring convert(UINT codePage, const std::string& bytes)
{
    const int needed = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring wide(size_t(needed), L'\0');
    EXPECT_EQ(needed, MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), wide.data(), needed));
    return wide;
}

TEST(WinCodePage, BytesToWideText)
{
    struct Case
    {
        UINT         codePage;
        std::string  bytes;
        std::wstring wide;
    } cases[] = {
        {437, "caf\x82", L"caf\u00e9"},
        {1252, "\x80 \xe9", L"\u20ac \u00e9"},
        {CP_UTF8, "caf\xc3\xa9", L"caf\u00e9"},
        {CP_UTF8, "a\xff" "b", L"a\ufffdb"},           // not UTF-8: replaced, the rest read
        {CP_UTF8, "a\xc3", L"a\ufffd"},                 // cut inside a character
        {28605, "\xa4", L"\u20ac"},                     // ISO-8859-15's euro sign
        {20866, "\xc1", L"\u0430"},                     // KOI8-R
        {437, "", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.wide, convert(c.codePage, c.bytes)) << c.codePage << " " << c.bytes;
}

TEST(WinCodePage, TerminatorSizesAndUnknownCodePages)
{
    wchar_t wide[8];
    EXPECT_EQ(4, MultiByteToWideChar(437, 0, "ab\x82", -1, wide, 8));   // with its terminator
    EXPECT_STREQ(L"ab\u00e9", wide);
    EXPECT_EQ(0, MultiByteToWideChar(437, 0, "abcdef", 6, wide, 3));    // too small
    EXPECT_EQ(0, MultiByteToWideChar(437, 1, "a", 1, wide, 8));        // flags
    EXPECT_TRUE(IsValidCodePage(437));
    EXPECT_TRUE(IsValidCodePage(CP_UTF8));
    EXPECT_FALSE(IsValidCodePage(99999));
    EXPECT_FALSE(IsValidCodePage(0));
    EXPECT_EQ(0, MultiByteToWideChar(99999, 0, "a", 1, wide, 8));
}

} // namespace
