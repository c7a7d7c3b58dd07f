/* INI profile strings on real INI files, read and rewritten whole (UTF-8). */
#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "core/hostUtil.h"
#include "winInternal.h"
#include "winProfile.h"

namespace {

// Serves INI reads and writes by loading the whole file into a list of these records on each call,
// so nothing is cached in between. Each record pairs the original text with lower-case names for
// matching, which makes lookups ignore case while a rewrite keeps untouched lines as they were.
// Reading searches the list; writing builds a second list from it and replaces the file in a
// single step at the end. Both go through resolve and read first.
struct Line
{
    std::wstring text;
    std::wstring section;   /* the lower-case section it belongs to */
    std::wstring key;       /* lower-case key of a "key=value" line, else empty */
    bool         header = false;
};

std::wstring lower(std::wstring s)
{
    for (auto& c : s)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

/* A bare file name lies in the stand-in's Windows folder, as on Windows. */
std::string resolve(const wchar_t* file)
{
    std::wstring f = file;
    bool bare = hostUtil::deviceLength(f) == 0 && f.find_first_of(L"/\\") == std::wstring::npos;
    if (bare)
        return hostWin::windowsFolder() + "/" + hostUtil::toUtf8(f);
    return hostUtil::nativePath(f);
}

// Appends to the list. Both callers ignore the result, so a file that cannot be opened counts as
// an empty one.
bool read(const std::string& path, std::vector<Line>* lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string raw;
    std::wstring section;
    while (std::getline(in, raw))
    {
        // The CR is taken off because writing adds CR LF to every line; a file with bare LF ends
        // has CR LF after its first rewrite.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        Line l;
        l.text = hostUtil::fromUtf8(raw);
        std::wstring t = hostUtil::trim(l.text);
        // A header needs its closing bracket, and text behind that is ignored: "[ Main ] x" opens
        // section "main".
        if (!t.empty() && t.front() == L'[' && t.find(L']') != std::wstring::npos)
        {
            section = lower(hostUtil::trim(t.substr(1, t.find(L']') - 1)));
            l.header = true;
        }
        else if (!t.empty() && t.front() != L';' && t.find(L'=') != std::wstring::npos)
            l.key = lower(hostUtil::trim(t.substr(0, t.find(L'='))));
        // A header already carries its own section, so removing a section takes the header too.
        // Lines before the first header have an empty section.
        l.section = section;
        lines->push_back(std::move(l));
    }
    return true;
}

// Expects a line with '=', and splits at the first one, so the value may contain more. One
// matching pair of quotes is removed; a single quote character stays.
std::wstring valueOf(const Line& l)
{
    std::wstring v = hostUtil::trim(l.text.substr(l.text.find(L'=') + 1));
    if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

/* Copies a list of names, each terminated, ended by one more terminator; cut to fit. */
DWORD copyList(const std::vector<std::wstring>& names, wchar_t* out, DWORD size)
{
    // Too small for two terminators; with size 0 even the first place is left alone.
    if (size < 2)
    {
        if (size)
            out[0] = 0;
        return 0;
    }
    DWORD n = 0;
    for (const std::wstring& name : names)
    {
        for (wchar_t c : name)
        {
            // Keeps two places free for the terminators. "ab" and "c" in 8 places give a, b, 0, c,
            // 0, 0 and return 5; in 4 places they give a, b, 0, 0 and return 2.
            if (n + 2 >= size)
                break;
            out[n++] = c;
        }
        if (n + 2 >= size)
        {
            out[n] = out[n + 1] = 0;
            return size - 2;
        }
        out[n++] = 0;
    }
    out[n] = 0;
    return n;
}

} // namespace

DWORD GetPrivateProfileStringW(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                               wchar_t* out, DWORD size, const wchar_t* file)
{
    if (!out || size == 0)
        return 0;
    std::vector<Line> lines;
    if (file)
        read(resolve(file), &lines);
    // A null section lists the section names, a null key the keys of one section, both in the
    // spelling of the file.
    if (!section || !key)
    {
        std::vector<std::wstring> names;
        std::wstring want = section ? lower(section) : L"";
        for (const Line& l : lines)
        {
            if (!section && l.header)
            {
                std::wstring t = hostUtil::trim(l.text);
                names.push_back(hostUtil::trim(t.substr(1, t.find(L']') - 1)));
            }
            else if (section && !l.key.empty() && l.section == want)
                names.push_back(hostUtil::trim(l.text.substr(0, l.text.find(L'='))));
        }
        return copyList(names, out, size);
    }
    std::wstring value = defaultValue ? hostUtil::trim(defaultValue) : L"";
    std::wstring s = lower(section), k = lower(key);
    // The first match wins. A key that is present with nothing after '=' gives an empty text, not
    // the default.
    for (const Line& l : lines)
        if (l.section == s && l.key == k)
        {
            value = valueOf(l);
            break;
        }
    // Cut to leave room for the terminator, which the returned length does not count.
    DWORD n = static_cast<DWORD>(std::min<size_t>(value.size(), size - 1));
    std::wmemcpy(out, value.data(), n);
    out[n] = 0;
    return n;
}

// A null key removes the whole section and a null value removes the key.
BOOL WritePrivateProfileStringW(const wchar_t* section, const wchar_t* key, const wchar_t* value, const wchar_t* file)
{
    if (!section || !file)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path = resolve(file);
    std::vector<Line> lines;
    read(path, &lines);
    std::wstring s = lower(section);
    std::vector<Line> out;
    bool sectionSeen = false, written = false;
    size_t insertAt = std::string::npos;   /* after the section's last key line */
    for (const Line& l : lines)
    {
        bool inSection = l.section == s;
        if (inSection && !key)
            continue;   /* the whole section goes */
        if (inSection && l.header)
        {
            sectionSeen = true;
            // The header is pushed further down, hence the plus one: a section without keys takes
            // a new entry right below its header.
            insertAt = out.size() + 1;
        }
        // The first line with this key is replaced in place and later duplicates are dropped. With
        // a null value all of them go.
        if (inSection && !l.key.empty() && l.key == lower(key))
        {
            if (value && !written)
            {
                out.push_back({std::wstring(key) + L"=" + value, s, l.key, false});
                written = true;
                insertAt = out.size();
            }
            continue;
        }
        out.push_back(l);
        if (inSection && !l.key.empty())
            insertAt = out.size();
    }
    if (key && value && !written)
    {
        Line entry{std::wstring(key) + L"=" + value, s, lower(key), false};
        // Goes before any blank lines that close the section: with "[a]", "x=1" and a blank line,
        // the new entry gets index 2. sectionSeen guarantees that insertAt was set.
        if (sectionSeen)
            out.insert(out.begin() + static_cast<long>(insertAt), entry);
        else
        {
            out.push_back({L"[" + std::wstring(section) + L"]", s, L"", true});
            out.push_back(entry);
        }
    }
    std::string text;
    for (const Line& l : out)
        text += hostUtil::toUtf8(l.text) + "\r\n";
    int e = hostWin::writeFileAtomically(path, text);
    if (e)
    {
        // ENOENT is reported as a missing path, every other error as denied access.
        SetLastError(e == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}
