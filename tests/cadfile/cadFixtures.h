// Small CAD files for the tests: a temporary folder, stand-in design files, byte fixtures
// (version 7 files, drawing and exchange-file heads, colour tables) and FILETIMEs.
#pragma once
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "host/testingWin.h"
#include "mdlModelRef.h"
#include "qxTypes.h"
#include "winStorage.h"
#include "common/tempFolder.h"

namespace cadtest {

namespace fs = std::filesystem;
typedef std::basic_string<TChar> TString;

// Follows QX_WIDE_TEXT so the result matches the TChar parameters of the qxFile calls. It returns
// by value, so the pointer from T(p).c_str() lasts only until the end of the full expression; the
// tests use it directly as a call argument.
inline TString T(const fs::path& p)
{
#if QX_WIDE_TEXT
    return p.wstring();
#else
    return p.string();
#endif
}

inline void writeBytes(const fs::path& p, const std::vector<unsigned char>& bytes)
{
    // Binary mode keeps line ends and control bytes exactly as given, which the exchange-file
    // heads depend on.
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void writeText(const fs::path& p, const std::string& text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
}

/* a version 7 file: level byte, type byte, word count, then the counted words */
inline std::vector<unsigned char> v7File(unsigned char first, unsigned char type, int words)
{
    // The size is 4 header bytes plus 2 per word: 766 words give 1536 bytes, with the count stored
    // low byte first as FE 02. With 0 words only the 4 header bytes remain, so callers may index
    // further only after asking for enough words.
    std::vector<unsigned char> b(4 + 2 * size_t(words), 0);
    b[0] = first;
    b[1] = type;
    b[2] = (unsigned char)(words & 0xFF);
    b[3] = (unsigned char)((words >> 8) & 0xFF);
    return b;
}

/* a stand-in design file saved to disk */
inline void saveDesignFile(const fs::path& p, const wchar_t* title = nullptr)
{
    DgnFileP f = nullptr;
    // A failed ASSERT leaves only this helper, not its caller.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, p.wstring().c_str(), true));
    if (title)
        mdlDgnFileObj_setProperty(f, DGNPROP_Title, title);
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
    mdlDgnFileObj_free(&f);
}

/* the FILETIME of a local time */
inline uint64_t localFiletime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    struct tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day;
    // With tm_isdst at -1, mktime works out itself whether daylight saving applies on that date.
    t.tm_hour = hour, t.tm_min = minute, t.tm_sec = second, t.tm_isdst = -1;
    return uint64_t(std::mktime(&t)) * 10000000ull + 116444736000000000ull + uint64_t(ms) * 10000ull;
}

inline uint64_t utcFiletime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    struct tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day;
    t.tm_hour = hour, t.tm_min = minute, t.tm_sec = second;
    // Seconds since 1970 become 100-nanosecond units counted from 1601: 250 ms after the start of
    // 1970 gives 116444736002500000. timegm reads the fields as UTC, so the machine's time zone
    // has no effect.
    return uint64_t(timegm(&t)) * 10000000ull + 116444736000000000ull + uint64_t(ms) * 10000ull;
}

inline hostTesting::DocProperty timeProp(uint32_t id, uint64_t filetime)
{
    hostTesting::DocProperty p;
    p.id = id, p.type = VT_FILETIME, p.filetime = filetime;
    return p;
}

inline hostTesting::DocProperty textProp(uint32_t id, const std::wstring& text, const std::wstring& name = L"")
{
    hostTesting::DocProperty p;
    p.id = id, p.type = VT_LPWSTR, p.text = text, p.name = name;
    return p;
}

class CadFiles : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    // Initialised from temp, so it must stay declared after it.
    fs::path           dir = temp.path();
};

} // namespace cadtest
