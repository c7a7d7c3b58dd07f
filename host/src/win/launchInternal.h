/* The launcher's entries for the host's own "DOS" key-in. */
#pragma once
#include <string>

namespace hostShell {
/* Runs the command line as the batch runner runs a line, waiting for each program. */
void runCommandLineWaiting(const std::wstring& commandLine);
/* Records the command line as refused (ERROR_INVALID_PARAMETER); nothing is started. */
void refuseCommandLine(const std::wstring& commandLine);
}
