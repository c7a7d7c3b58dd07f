/*
 * Starts programs through the Windows shell and quotes paths for command lines. A launch goes
 * either straight to the program or, with a console, through cmd.exe with the program placed in
 * its parameters. quotedPath is the shared quoting rule, used for console launches and by both
 * public quoting functions, except where one quotes component by component.
 */
#include <cstring>
#include <cwchar>
#include <string>
#include "ovLaunch.h"
#include "ovStringList.h"
#include "winShellExec.h"
#include "ovStatus.h"

namespace {
const size_t kMaxParameters = 1023;
// FormatMessageW is given this many characters, so a caller's errorText must have room for 256.
const DWORD  kErrorTextSize = 256;
/* the shell hands the request over before returning, the program runs on its own */
const DWORD  kLaunchMask = SEE_MASK_NOASYNC | SEE_MASK_ASYNCOK;

/* A path holding a blank as one double-quoted argument, its own quotes dropped (they
   cannot be part of a file name); any other path as it is. */
template <typename C> std::basic_string<C> quotedPath(const C* path)
{
    std::basic_string<C> text = path;
    if (text.find(C(' ')) == text.npos)
        return text;
    // A path that already has quotes does not get a second pair: "C:\a b" comes out unchanged.
    // Without a blank the quotes stay, as the return above comes first.
    std::erase(text, C('"'));
    return C('"') + text + C('"');
}

std::wstring composeParameters(const wchar_t* format, const wchar_t* program, const wchar_t* arguments)
{
    std::wstring text = format;
    text += L" ";
    text += quotedPath(program);
    text += L" ";
    text += arguments ? arguments : L"";
    // The cut falls at the end, so long arguments lose their tail first.
    if (text.size() > kMaxParameters)
        text.resize(kMaxParameters);
    return text;
}

} // namespace

int qxFile_launchApplication(const wchar_t* program, const wchar_t* arguments, int console, int wait, int /*flag*/,
                             HWND parent, wchar_t* errorText)
{
    if (!program)
        return OV_ERROR;
    /* a waiting helper is never taken from the current folder: anything could lie there */
    const wchar_t* file = program;
    const wchar_t* parameters = arguments;
    // Declared outside the block because parameters points into its buffer until ShellExecuteExW
    // has run.
    std::wstring composed;
    if (console)
    {
        file = L"cmd.exe";
        // /K keeps the console open after the program ends, /C closes it; without a console, wait
        // has no effect.
        composed = composeParameters(wait ? L"/K" : L"/C", program, arguments);
        parameters = composed.c_str();
    }

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = kLaunchMask;
    info.hwnd = parent;
    info.lpVerb = L"open";
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = nullptr;
    info.nShow = console ? SW_SHOWNORMAL : SW_HIDE;
    if (ShellExecuteExW(&info))
        return 0;

    // Fetched before FormatMessageW, which could replace the thread's last error.
    DWORD error = GetLastError();
    if (errorText)
    {
        errorText[0] = 0;
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), errorText, kErrorTextSize, nullptr);
    }
    return static_cast<int>(error);
}

int qxFile_quotePathA(char* out, const char* path, int perComponent)
{
    if (!out || !path || !*path)
        return OV_ERROR;
    std::string result;
    if (!perComponent)
        result = quotedPath(path);
    else
    {
        char component[MAX_PATH + 1];
        const char* p = path;
        while (int used = ovString_getTokenSizedA(component, p, nullptr, nullptr, nullptr, "\\", nullptr, MAX_PATH))
        {
            p += used;
            if (component[0] && std::strchr(component, ' '))
                result += std::string("\"") + component + "\"";
            else
                result += component;
            result += '\\';
        }
        // Drops the separator added after the last component.
        if (!result.empty())
            result.pop_back();
    }
    std::memcpy(out, result.c_str(), result.size() + 1);
    return 0;
}

int qxFile_quotePathW(wchar_t* out, size_t outChars, const wchar_t* path)
{
    if (!out || !path || !*path)
        return OV_ERROR;
    std::wstring result = quotedPath(path);
    // Room for the closing null is needed: a b becomes 5 characters with its quotes, so outChars 5
    // is refused and 6 is enough.
    if (result.size() >= outChars)
        return OV_ERROR;
    std::wmemcpy(out, result.c_str(), result.size() + 1);
    return 0;
}
