/* Windows processes over the process table: a handle only names the id, and the state
   is read when asked. */
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include "win/kernelObject.h"
#include "winProcess.h"

namespace {

struct ProcessObject : KernelObject
{
    pid_t id;
    explicit ProcessObject(pid_t i) : id(i) {}
};

/* The state letter of /proc/<id>/stat, or 0 when there is none. */
char processState(pid_t id)
{
    std::string stat = "/proc/" + std::to_string(id) + "/stat";
    FILE* in = std::fopen(stat.c_str(), "r");
    if (!in)
        return 0;
    char line[512] = "";
    size_t n = std::fread(line, 1, sizeof line - 1, in);
    std::fclose(in);
    line[n] = 0;
    /* the name in parentheses may hold anything: the state follows its last ')' */
    std::string text(line);
    size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : 0;
}

} // namespace

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

HANDLE OpenProcess(DWORD /*access*/, BOOL /*inheritHandle*/, DWORD processId)
{
    pid_t id = static_cast<pid_t>(processId);
    if (id <= 0 || static_cast<DWORD>(id) != processId)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (::kill(id, 0) != 0)
    {
        SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<KernelObject*>(new ProcessObject(id));
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode)
{
    auto* object = process ? dynamic_cast<ProcessObject*>(static_cast<KernelObject*>(process)) : nullptr;
    if (!object || !exitCode)
    {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    char state = processState(object->id);
    *exitCode = state && state != 'Z' && state != 'X' ? STILL_ACTIVE : 0;
    return TRUE;
}
