// What a shell command writes to its standard output, and its exit status (-1 when it could
// not be run or did not exit), for tests that run the runner or a script as a child.
#pragma once
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace qmtest {

inline std::string commandOutput(const std::string& command, int* status)
{
    std::string out;
    FILE*       p = popen(command.c_str(), "r");
    char        buf[512];
    while (p && fgets(buf, sizeof buf, p))
        out += buf;
    const int st = p ? pclose(p) : -1;
    if (status)
        *status = st != -1 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

} // namespace qmtest
