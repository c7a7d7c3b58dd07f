/* The launcher: ShellExecuteExW over argument vectors, the batch runner, the system's
   message texts and COM initialisation. Nothing is handed to a shell: every command line
   is split by the Windows rule into an argument vector and spawned as it is. */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "core/hostUtil.h"
#include "host/testingLaunch.h"
#include "launchInternal.h"
#include "winShellExec.h"

// Turns a request to open a file, or a command line, into a list of argument vectors and then
// starts them in order. Planning is recursive: a line names a file, a file may be a command
// interpreter or a batch file holding further lines, and all of them append to the same list of
// steps. ShellExecuteExW starts the first step itself, so that its failure can be returned, and
// leaves the rest to a detached thread, while runCommandLineWaiting runs the whole list on the
// caller's thread. Both consult one shared Launcher, whose flags decide whether steps are started
// and whether the request is kept for a test to read.
extern char** environ;

namespace {

using Argv = std::vector<std::string>;

/* Batch files calling batch files stop at this depth (a file calling itself ends). */
const int kMaxBatchDepth = 8;

// Process-wide state of the launcher. It has no lock; the background threads touch none of it.
struct Launcher
{
    // Planning still takes place, with its file lookups and errors; only the starting of programs
    // is left out.
    bool                                   recordOnly = false;
    bool                                   recording = false;   /* only while a test reads them */
    std::vector<hostTesting::LaunchRecord> records;
};

// A function-local static is built on first use, so the order in which other files' globals are
// built does not matter.
Launcher& launcher()
{
    static Launcher l;
    return l;
}

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

/* The Windows command-line rule: blanks separate, double quotes group (and are dropped),
   nothing else is special. *firstEnd receives where the first argument ends. */
std::vector<std::wstring> splitCommandLine(const std::wstring& text, size_t* firstEnd = nullptr)
{
    // An unclosed quote runs to the end of the text and makes one argument of it.
    std::vector<std::wstring> out;
    std::wstring cur;
    // inToken is kept apart from cur being empty, so that a pair of quotes with nothing between
    // them still gives an empty argument.
    bool quoted = false, inToken = false;
    // The loop goes one past the last character: the L'\0' supplied there closes the last argument
    // without a second copy of the closing code.
    for (size_t i = 0; i <= text.size(); ++i)
    {
        wchar_t c = i < text.size() ? text[i] : L'\0';
        if (c == L'\0' || (isBlank(c) && !quoted))
        {
            if (inToken)
            {
                out.push_back(cur);
                // An index into the original text, quotes included: for "a b" c with its quotes
                // the first argument is a b and *firstEnd is 5, the blank before c.
                if (out.size() == 1 && firstEnd)
                    *firstEnd = i;
                cur.clear();
                inToken = false;
            }
            continue;
        }
        inToken = true;
        if (c == L'"')
            quoted = !quoted;
        else
            cur += c;
    }
    // With no argument at all, the end of the text is given, so a caller's substr yields an empty
    // rest.
    if (out.empty() && firstEnd)
        *firstEnd = text.size();
    return out;
}

std::wstring lower(std::wstring s)
{
    for (auto& c : s)
        c = static_cast<wchar_t>(towlower(c));
    return s;
}

bool hasFolder(const std::wstring& name)
{
    // A name for which deviceLength is not zero counts as having a folder even without a
    // separator, and so skips the PATH lookup in planFile.
    return name.find_first_of(L"/\\") != std::wstring::npos || hostUtil::deviceLength(name) > 0;
}

bool endsWithNoCase(const std::wstring& s, const wchar_t* tail)
{
    size_t n = wcslen(tail);
    // The length is compared first, since otherwise the pointer could start before the string.
    return s.size() >= n && wcscasecmp(s.c_str() + s.size() - n, tail) == 0;
}

bool isExecutableFile(const std::string& path)
{
    struct stat st;
    // The regular-file test is needed because folders usually carry the execute permission too.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

/* A bare program name along PATH ("x.exe" is also looked for as "x"); never the
   current folder. */
std::string searchPath(const std::wstring& name)
{
    const char* path = getenv("PATH");
    // The full name is tried in every folder of PATH before the shortened one, so an x.exe late in
    // PATH wins over an x early in it.
    std::vector<std::string> names{hostUtil::toUtf8(name)};
    if (endsWithNoCase(name, L".exe"))
        names.push_back(hostUtil::toUtf8(name.substr(0, name.size() - 4)));
    for (const std::string& n : names)
    {
        // The default applies when PATH is unset; a PATH that is set but empty finds nothing.
        std::string dirs = path ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= dirs.size())
        {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos)
                end = dirs.size();
            std::string dir = dirs.substr(start, end - start);
            // An empty PATH entry conventionally means the current folder, so it is skipped.
            if (!dir.empty())
            {
                std::string candidate = dir + "/" + n;
                if (isExecutableFile(candidate))
                    return candidate;
            }
            start = end + 1;
        }
    }
    return std::string();
}

std::string parentFolder(const std::string& path)
{
    // "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives ".".
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string homeFolder()
{
    const char* home = getenv("HOME");
    return home && *home ? home : "/";
}

// Declared ahead because planLine and planFile call each other.
DWORD planFile(const std::wstring& file, const std::wstring& parameters, int depth, std::vector<Argv>& steps);

/* One command line: its first argument is the program, the rest its parameters. */
DWORD planLine(const std::wstring& line, int depth, std::vector<Argv>& steps)
{
    size_t firstEnd = 0;
    std::vector<std::wstring> words = splitCommandLine(line, &firstEnd);
    // A blank line plans nothing and counts as success.
    if (words.empty())
        return ERROR_SUCCESS;
    // The rest is passed on unsplit, quotes included, because planFile may have to read it as
    // another command line. From cmd /c "a b.exe" x, planFile receives /c "a b.exe" x, drops the
    // /c, and planLine then finds the program a b.exe with the parameter x.
    return planFile(words[0], line.substr(firstEnd), depth, steps);
}

/* "explorer" [/E,] [/SELECT,] [path]: the folder, or the folder holding the selected
   file, opened with the desktop's opener (which cannot select). */
void planExplorer(const std::wstring& parameters, std::vector<Argv>& steps)
{
    std::wstring rest = hostUtil::trim(parameters);
    bool select = false;
    // Switches are taken off the front until neither matches, so they may come in either order or
    // be repeated.
    for (;;)
    {
        if (rest.size() >= 3 && wcsncasecmp(rest.c_str(), L"/e,", 3) == 0)
            rest.erase(0, 3);
        else if (rest.size() >= 8 && wcsncasecmp(rest.c_str(), L"/select,", 8) == 0)
        {
            rest.erase(0, 8);
            select = true;
        }
        else
            break;
    }
    // Splitting after the switches are gone lets a quoted path follow /select, directly; the
    // quotes are dropped here.
    std::vector<std::wstring> words = splitCommandLine(rest);
    std::string target = words.empty() ? homeFolder() : hostUtil::nativePath(words[0]);
    if (select)
        target = parentFolder(target);
    // The target is not checked for existence, so planFile reports success for any explorer
    // request.
    steps.push_back({"xdg-open", target});
}

/* The lines of a batch file after "@echo off": each is a command line of its own. */
DWORD planBatch(const std::string& native, int depth, std::vector<Argv>& steps)
{
    std::ifstream in(native, std::ios::binary);
    if (!in)
        return ERROR_ACCESS_DENIED;
    // The caller's file has depth 0 and its lines are planned at depth 1, so files at depths 0 to
    // 7 are read. A file that runs one program and then calls itself therefore gives eight steps.
    if (depth >= kMaxBatchDepth)
        return ERROR_SUCCESS;
    std::string raw;
    while (std::getline(in, raw))
    {
        // The file is read in binary, so a line ending in CR LF still carries its CR here.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        std::wstring line = hostUtil::trim(hostUtil::fromUtf8(raw));
        if (!line.empty() && line[0] == L'@')
            line = hostUtil::trim(line.substr(1));
        // The lower-case copy serves the comparisons only; the line itself keeps its case for
        // paths and arguments.
        std::wstring low = lower(line);
        // "rem" must stand alone or be followed by a blank, so that a program such as remove.exe
        // is not taken for a remark. Lines not matched here are looked up as programs, even if
        // they name a built-in command of cmd.
        if (line.empty() || low == L"echo off" || low == L"rem" || low.rfind(L"rem ", 0) == 0 || low.rfind(L"::", 0) == 0)
            continue;
        /* as cmd does, a line whose program is missing is passed over */
        planLine(line, depth + 1, steps);
    }
    return ERROR_SUCCESS;
}

DWORD planFile(const std::wstring& file, const std::wstring& parameters, int depth, std::vector<Argv>& steps)
{
    std::wstring low = lower(file);
    // Only the bare name is special; a cmd.exe given with a folder is handled like any other file.
    if (!hasFolder(file) && (low == L"cmd.exe" || low == L"cmd"))
    {
        size_t firstEnd = 0;
        std::vector<std::wstring> words = splitCommandLine(parameters, &firstEnd);
        if (words.empty() || (lower(words[0]) != L"/c" && lower(words[0]) != L"/k"))
            return ERROR_NOT_SUPPORTED;   /* no console to keep open here */
        // The depth stays the same, yet nested cmd /c calls end, because each round takes text off
        // the line.
        return planLine(parameters.substr(firstEnd), depth, steps);
    }
    if (!hasFolder(file) && (low == L"explorer.exe" || low == L"explorer"))
    {
        planExplorer(parameters, steps);
        return ERROR_SUCCESS;
    }

    std::string native;
    // Both branches below must leave st describing native, since the choice of action afterwards
    // reads it.
    struct stat st;
    if (hasFolder(file))
    {
        native = hostUtil::nativePath(file);
        if (stat(native.c_str(), &st) != 0)
            return ERROR_FILE_NOT_FOUND;
    }
    else
    {
        /* documents and folders of the current folder open; programs (batch files too)
           come from PATH only, so nothing planted in the current folder runs */
        std::string local = hostUtil::toUtf8(file);
        bool batch = endsWithNoCase(file, L".bat") || endsWithNoCase(file, L".cmd");
        // An executable file in the current folder fails this test and goes on to the PATH lookup,
        // while a folder or a file without execute permission is opened from here.
        if (!batch && stat(local.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || !isExecutableFile(local)))
            native = local;
        else
        {
            native = searchPath(file);
            // searchPath has already examined the file, but this stat is what fills st.
            if (native.empty() || stat(native.c_str(), &st) != 0)
                return ERROR_FILE_NOT_FOUND;
        }
    }

    // The order matters: the batch test comes before the executable one, so a batch file with
    // execute permission is read line by line and not started as a program.
    if (S_ISDIR(st.st_mode))
        steps.push_back({"xdg-open", native});
    else if (endsWithNoCase(file, L".bat") || endsWithNoCase(file, L".cmd"))
        return planBatch(native, depth, steps);
    else if (isExecutableFile(native))
    {
        Argv argv{native};
        for (const std::wstring& w : splitCommandLine(parameters))
            argv.push_back(hostUtil::toUtf8(w));
        steps.push_back(std::move(argv));
    }
    else
        steps.push_back({"xdg-open", native});
    return ERROR_SUCCESS;
}

/* Starts one program with standard input from /dev/null; 0 or an errno value. */
int spawn(const Argv& argv, pid_t* pid, const std::string& folder)
{
    // The pointers refer to the strings inside argv, which must stay unchanged until the spawn
    // call returns.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // The argument array must end with a null pointer.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The folder change happens in the child, so the current folder of this process, shared by its
    // threads, stays as it is.
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // A name without a slash, such as xdg-open, is looked up along PATH by this call. The error is
    // its return value, not errno.
    int rc = posix_spawnp(pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

void waitFor(pid_t pid)
{
    int status;
    // A signal may interrupt the wait, which is then repeated; any other failure ends it. The exit
    // status is dropped, but waiting also keeps an ended child from staying behind as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
}

/* The remaining steps run one after the other once the first has ended. */
void runInBackground(pid_t first, std::vector<Argv> rest, std::string folder)
{
    // The detached thread may outlive the caller, so everything it uses is captured by value.
    std::thread([first, rest = std::move(rest), folder = std::move(folder)] {
        // The first process is waited for even when no steps remain, so that it is reaped.
        waitFor(first);
        for (const Argv& argv : rest)
        {
            pid_t pid;
            // A step that cannot be started is passed over and the next one runs; nobody is told,
            // as the request has already returned.
            if (spawn(argv, &pid, folder) == 0)
                waitFor(pid);
        }
    }).detach();
}

DWORD errorOfSpawn(int rc, const Argv& argv)
{
    // When the opener itself is missing, no document can be opened, which is reported as a missing
    // association.
    if (rc == ENOENT)
        return argv[0] == "xdg-open" ? ERROR_NO_ASSOCIATION : ERROR_FILE_NOT_FOUND;
    return rc == EACCES ? ERROR_ACCESS_DENIED : ERROR_NOT_ENOUGH_MEMORY;
}

struct MessageText
{
    DWORD          code;
    const wchar_t* text;
};
// The texts have no line end, which FormatMessageW adds. A code missing from this table gives
// ERROR_MR_MID_NOT_FOUND there.
const MessageText kMessages[] = {
    {ERROR_SUCCESS, L"The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, L"The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, L"The system cannot find the path specified."},
    {ERROR_ACCESS_DENIED, L"Access is denied."},
    {ERROR_INVALID_HANDLE, L"The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, L"Not enough memory resources are available to process this command."},
    {ERROR_NOT_SUPPORTED, L"The request is not supported."},
    {ERROR_INVALID_PARAMETER, L"The parameter is incorrect."},
    {ERROR_INSUFFICIENT_BUFFER, L"The data area passed to a system call is too small."},
    {ERROR_MOD_NOT_FOUND, L"The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, L"The specified procedure could not be found."},
    {ERROR_NO_ASSOCIATION, L"No application is associated with the specified file for this operation."},
};

} // namespace

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info)
{
    // A request refused here is not recorded, and hInstApp and hProcess keep their values.
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW) || !info->lpFile)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // No later path fills this in, so a caller gets no process to wait on.
    info->hProcess = nullptr;
    hostTesting::LaunchRecord rec{L"open", info->lpFile, info->lpParameters ? info->lpParameters : L"", info->nShow, {}, 0};
    DWORD error = ERROR_SUCCESS;
    // A null or empty verb means open; another verb is refused before any planning.
    if (info->lpVerb && *info->lpVerb && wcscasecmp(info->lpVerb, L"open") != 0)
        error = ERROR_NO_ASSOCIATION;
    else
        error = planFile(rec.file, rec.parameters, 0, rec.commands);

    Launcher& l = launcher();
    // An empty plan is a success with nothing to start, for example a batch file holding only
    // remarks.
    if (error == ERROR_SUCCESS && !l.recordOnly && !rec.commands.empty())
    {
        std::string folder = info->lpDirectory && *info->lpDirectory ? hostUtil::nativePath(info->lpDirectory) : std::string();
        pid_t pid;
        // Started on the caller's thread so that its failure becomes the result of the request.
        int rc = spawn(rec.commands[0], &pid, folder);
        if (rc != 0)
            error = errorOfSpawn(rc, rec.commands[0]);
        else
            runInBackground(pid, std::vector<Argv>(rec.commands.begin() + 1, rec.commands.end()), folder);
    }
    // The record keeps the plain error code, before it is mapped for hInstApp below.
    rec.error = error;
    if (l.recording)
        l.records.push_back(std::move(rec));
    if (error != ERROR_SUCCESS)
    {
        // Values up to 32 in hInstApp mean failure, so larger codes cannot be stored as they are:
        // ERROR_ACCESS_DENIED (5) passes unchanged, while ERROR_NOT_SUPPORTED (50) becomes
        // SE_ERR_NOASSOC. The exact code remains available through GetLastError.
        DWORD code = error == ERROR_FILE_NOT_FOUND ? SE_ERR_FNF : error == ERROR_NO_ASSOCIATION ? SE_ERR_NOASSOC : error;
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(code <= 32 ? code : SE_ERR_NOASSOC));
        SetLastError(error);
        return FALSE;
    }
    // Any value above 32 tells the caller of success.
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(42));
    return TRUE;
}

DWORD FormatMessageW(DWORD flags, const void* /*source*/, DWORD messageId, DWORD /*languageId*/,
                     wchar_t* buffer, DWORD size, va_list* /*arguments*/)
{
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (const MessageText& m : kMessages)
    {
        if (m.code != messageId)
            continue;
        std::wstring text = std::wstring(m.text) + L"\r\n";
        // size counts characters including the terminator. "Access is denied." has 17, the line
        // end makes 19, so a size of 20 is needed and 19 is returned. A smaller buffer is left
        // untouched.
        if (text.size() + 1 > size)
        {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        wcscpy(buffer, text.c_str());
        return static_cast<DWORD>(text.size());
    }
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
}

HRESULT CoInitializeEx(void* /*reserved*/, DWORD /*coInit*/)
{
    // Kept for each thread, as COM is initialised per thread. A repeated call gives S_FALSE, which
    // still passes a SUCCEEDED test.
    thread_local bool initialised = false;
    bool again = initialised;
    initialised = true;
    return again ? S_FALSE : S_OK;
}

namespace hostShell {

void runCommandLineWaiting(const std::wstring& commandLine)
{
    hostTesting::LaunchRecord rec{L"DOS", commandLine, L"", SW_SHOWNORMAL, {}, 0};
    // A planning error goes into the record only, since nothing is returned; the list is then
    // empty and nothing starts.
    rec.error = planLine(commandLine, 0, rec.commands);
    Launcher& l = launcher();
    if (!l.recordOnly)
        for (const Argv& argv : rec.commands)
        {
            pid_t pid;
            // The empty folder leaves the program in the current folder of this process. Each step
            // ends before the next starts, and one that cannot be started is passed over.
            if (spawn(argv, &pid, std::string()) == 0)
                waitFor(pid);
        }
    if (l.recording)
        l.records.push_back(std::move(rec));
}

// Leaves a trace of a command line that was turned down, with no commands, and starts nothing.
void refuseCommandLine(const std::wstring& commandLine)
{
    Launcher& l = launcher();
    if (l.recording)
        l.records.push_back({L"DOS", commandLine, L"", SW_SHOWNORMAL, {}, ERROR_INVALID_PARAMETER});
}

} // namespace hostShell

namespace hostTesting {
void setLaunchRecordOnly(bool recordOnly) { launcher().recordOnly = recordOnly; }
void setLaunchRecording(bool on)
{
    // Turning recording off also drops what was recorded, so records must be read before that.
    launcher().recording = on;
    if (!on)
        launcher().records.clear();
}
// This is the live list, not a copy: later requests and clearing change what the caller sees.
const std::vector<LaunchRecord>& launches() { return launcher().records; }
void clearLaunches() { launcher().records.clear(); }
}
