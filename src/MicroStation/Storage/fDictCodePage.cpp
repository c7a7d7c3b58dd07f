/* The 8-bit texts of a dictionary file in the code page its header names. The loader reads
   them through the host's conversion and never switches the process locale. */
#include "fDictFile.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include "comLog.h"
#include "qxData.h"
#include "winCrt.h"
#include "winLocale.h"

// Turns the code-page name of a dictionary header into a Windows code page number and converts the
// file's 8-bit texts with it. The caller looks the number up once and passes it to the
// conversions, which all end in fDictFile_toWideInto. Windows-1252 serves both for names that give
// no usable number and for texts the host fails to convert.
#define FDICT_CODEPAGE_DEFAULT 1252

namespace {

bool allDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

/* a POSIX charset name as a Windows code page; 0 when not known */
UInt32 charsetCodePage(std::string charset)
{
    std::string name;
    for (char c : charset)
        if (c != '-' && c != '_')
            name += char(std::toupper(static_cast<unsigned char>(c)));
    if (name == "UTF8")
        return CP_UTF8;
    if (name == "ASCII" || name == "ANSIX3.41968" || name == "USASCII")
        return 20127;
    if (name == "KOI8R")
        return 20866;
    if (name.compare(0, 7, "ISO8859") == 0 && allDigits(name.substr(7)))
    {
        // "ISO-8859-15" arrives here as "ISO885915", so part is 15 and the result 28605. Parts
        // outside the accepted ones give 0, which the caller turns into the default.
        const int part = std::atoi(name.c_str() + 7);
        if (part >= 1 && part <= 9)
            return UInt32(28590 + part);
        if (part == 13 || part == 15)
            return UInt32(28590 + part);
        return 0;
    }
    for (const char* prefix : {"CP", "WINDOWS"})
    {
        const size_t n = std::strlen(prefix);
        // "CP1251" and "windows-1251" both give 1251.
        if (name.compare(0, n, prefix) == 0 && allDigits(name.substr(n)))
            return UInt32(std::atoi(name.c_str() + n));
    }
    return 0;
}

} // namespace

UInt32 fDictFile_codePageOf(const std::string& name, bool logUnknown)
{
    if (name.empty() || name == "C" || name == "POSIX")
        return FDICT_CODEPAGE_DEFAULT;
    UInt32 codePage = 0;
    // "English_United States.1252" leaves the digits 1252, and "de_DE.ISO-8859-15@euro" leaves
    // "ISO-8859-15" for the charset lookup. A name without a dot keeps 0 and falls to the default.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
    {
        std::string tail = name.substr(dot + 1);
        tail = tail.substr(0, tail.find('@'));   // a POSIX modifier ("@euro")
        codePage = allDigits(tail) ? UInt32(std::strtoul(tail.c_str(), nullptr, 10)) : charsetCodePage(tail);
    }
    // A number can be well formed and still not be installed on this host, where converting with
    // it would fail.
    if (codePage && IsValidCodePage(codePage))
        return codePage;
    if (logUnknown)
        comLog_message(true, 0, TEXT("Dictionary file code page '%") QX_PRI_A TEXT("' not known: read as %d"),
                       name.c_str(), FDICT_CODEPAGE_DEFAULT);
    return FDICT_CODEPAGE_DEFAULT;
}

void fDictFile_toWideInto(const std::string& bytes, UInt32 codePage, std::wstring& wide)
{
    wide.clear();
    if (bytes.empty())
        return;
    if (codePage != FDICT_CODEPAGE_DEFAULT)
    {
        // The first call only measures; the second must fill exactly that many characters, else
        // the text is read as 1252 below.
        const int needed = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
        wide.resize(size_t(needed > 0 ? needed : 0));
        if (needed > 0 && MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), wide.data(), needed) == needed)
        {
            // Cut at the first null character, if there is one; without one, find gives npos and
            // the size stays.
            wide.resize(std::min(wide.size(), wide.find(L'\0')));
            return;
        }
    }
    // the record's own code page, read without the host
    wide.resize(bytes.size() + 1);
    // A 1252 byte becomes one wide character, so the bytes plus a terminator fit; the returned
    // length then drops the spare room.
    wide.resize(qxData_wideFromCp1252Field(wide.data(), wide.size(), bytes.data(), bytes.size()));
}

std::wstring fDictFile_toWide(const std::string& bytes, UInt32 codePage)
{
    std::wstring wide;
    fDictFile_toWideInto(bytes, codePage, wide);
    return wide;
}

void fDictFile_toRecordText(char* field, size_t size, const std::string& bytes, UInt32 codePage)
{
    qxData_wideToCp1252Field(field, size, fDictFile_toWide(bytes, codePage).c_str());
}
